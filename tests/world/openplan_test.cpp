// Open-plan levels: openings that meet at a corner, cells with no wall at
// all, and neighbours side by side in one plane.
//
// Every opening of these levels must link, and every portal must be one the
// camera and the traversal can use: flat, its plane facing into its cell from
// the cell's boundary, its first three points a corner, and its twin the same
// opening seen from the other side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "levelfixtures.h"
#include "points.h"
#include "tempfiles.h"
#include "support/levels.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/openplan.h"
#include "world/portal.h"

using namespace levelfixtures;
using namespace testkit;

namespace
{
    const float kTolerance = 1e-3f;

    std::vector<Cell> Build(const BoxLevel& level)
    {
        std::vector<Cell> cells;
        std::string error;
        EXPECT_TRUE(testlevel::Build(level, cells, error)) << error;
        return cells;
    }


    bool SamePoint(const XVector& a, const XVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    // Everything the camera and the traversal rely on, for every portal.
    void ExpectSoundPortals(const std::vector<Cell>& cells, const BoxLevel& level)
    {
        for (size_t c = 0; c < cells.size(); ++c)
        {
            const Cell& cell = cells[c];
            for (size_t k = 0; k < cell.m_Portals.size(); ++k)
            {
                const Portal& portal = *cell.m_Portals[k];
                SCOPED_TRACE(level.m_Cells[c].m_Name + " opening " + std::to_string(k + 1));
                ASSERT_GE(portal.m_Vertices.size(), 3u);
                EXPECT_EQ(portal.m_pCell, &cell);
                const Plane plane = portal.GetPlane();
                ASSERT_TRUE(std::isfinite(plane.nx) && std::isfinite(plane.d)) << "the first three points are a corner";
                const XVector in = portal.m_Vertices[0] - portal.m_Vertices[1];
                const XVector out = portal.m_Vertices[2] - portal.m_Vertices[1];
                EXPECT_GE(Length(Cross(in, out)), 1e-3f * Length(in) * Length(out)) << "a clear corner";
                for (const XVector& p : portal.m_Vertices)
                    EXPECT_NEAR(plane.Distance(p), 0.0f, kTolerance) << "flat";
                // Facing into the cell, from its boundary.
                float nearest = HUGE_VALF;
                for (const XVector& v : cell.m_Vertices)
                {
                    EXPECT_GE(plane.Distance(v), -kTolerance) << "the cell lies in front";
                    nearest = std::min(nearest, plane.Distance(v));
                }
                EXPECT_NEAR(nearest, 0.0f, kTolerance) << "the opening lies on the cell's boundary";
                // Neither floor nor ceiling is an opening in these levels.
                EXPECT_LT(std::fabs(plane.ny), 0.5f);

                ASSERT_NE(portal.m_pTwin, nullptr) << "linked";
                const Portal& twin = *portal.m_pTwin;
                EXPECT_EQ(twin.m_pTwin, &portal);
                EXPECT_NE(twin.m_pCell, &cell);
                ASSERT_EQ(twin.m_Vertices.size(), portal.m_Vertices.size());
                for (const XVector& p : portal.m_Vertices)
                {
                    EXPECT_TRUE(std::any_of(twin.m_Vertices.begin(), twin.m_Vertices.end(),
                                            [&p](const XVector& q) { return SamePoint(p, q); }))
                        << "the twin has the same corners: " << p.x << " " << p.y << " " << p.z;
                }
                EXPECT_NEAR(Dot(twin.GetPlane().GetNormal(), plane.GetNormal()), -1.0f, 1e-5f) << "seen from behind";
            }
        }
    }

    // The outward directions of a cell's openings (minus their planes'
    // normals), sorted, for comparing with a table.
    std::vector<std::string> Facing(const Cell& cell)
    {
        std::vector<std::string> facing;
        for (const Portal* portal : cell.m_Portals)
        {
            const XVector n = portal->GetPlane().GetNormal();
            facing.push_back(n.x < -0.5f ? "east" : n.x > 0.5f ? "west" : n.z < -0.5f ? "south" : n.z > 0.5f ? "north"
                                                                                                              : "other");
        }
        std::sort(facing.begin(), facing.end());
        return facing;
    }
}

TEST(OpenPlan, OpeningsMeetingAtACornerAreTwoFlatOpenings)
{
    // Room A opens its whole east wall onto B and its whole north wall onto
    // C: the rims run into one loop through two planes.
    BoxLevel level;
    const size_t a = level.AddCell("a", 0, 8, 0, 6, 0, 8);
    const size_t b = level.AddCell("b", 8, 16, 0, 6, 0, 8);
    const size_t c = level.AddCell("c", 0, 8, 0, 6, -8, 0);
    std::string error;
    ASSERT_TRUE(level.Connect(a, b, 0, 8, 0, 6, error)) << error;
    ASSERT_TRUE(level.Connect(a, c, 0, 8, 0, 6, error)) << error;
    const std::vector<Cell> cells = Build(level);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(Facing(cells[a]), (std::vector<std::string>{"east", "north"}));
    EXPECT_EQ(cells[a].m_Portals[0]->GetLinkedCell() == &cells[b] ? 1 : 0,
              cells[a].m_Portals[1]->GetLinkedCell() == &cells[c] ? 1 : 0);
    ExpectSoundPortals(cells, level);
}

TEST(OpenPlan, ACellWithOnlyAFloorAndACeilingOpensOnItsFourSides)
{
    const BoxLevel level = MakeOpenHallLevel(3, 3);
    const std::vector<Cell> cells = Build(level);
    const struct
    {
        const char* m_szCell;
        std::vector<std::string> m_Facing;
    } cases[] = {
        {"hall_1_1", {"east", "north", "south", "west"}}, // no wall at all
        {"hall_0_0", {"east", "north"}},                  // a corner: two walls
        {"hall_1_0", {"east", "north", "west"}},          // a side: one wall
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCell);
        const Cell& cell = cells[testlevel::CellIndex(level, c.m_szCell)];
        EXPECT_EQ(Facing(cell), c.m_Facing);
        for (const Portal* portal : cell.m_Portals)
            EXPECT_EQ(portal->m_Vertices.size(), 4u) << "a side of the box, corner to corner";
    }
    const Cell& inner = cells[testlevel::CellIndex(level, "hall_1_1")];
    ASSERT_EQ(inner.m_Polygons.size(), 2u) << "the fixture's inner cell has no wall";
    ExpectSoundPortals(cells, level);
}

TEST(OpenPlan, ACellOpenAllRoundBetweenAStepAndALintelOpensOnItsFourSides)
{
    // A sunken room open on every side above a step and below a lintel, as
    // game maps have them: the edges of its wall pieces make two flat rings
    // right through the room, neither of which is an opening.
    BoxLevel level;
    const size_t pit = level.AddCell("pit", 0, 4, 0, 6, 0, 4);
    const size_t around[] = {level.AddCell("east", 4, 8, 0, 6, 0, 4), level.AddCell("west", -4, 0, 0, 6, 0, 4),
                             level.AddCell("north", 0, 4, 0, 6, -4, 0), level.AddCell("south", 0, 4, 0, 6, 4, 8)};
    std::string error;
    for (size_t side : around)
        ASSERT_TRUE(level.Connect(pit, side, 0, 4, 1, 5, error)) << error;
    const std::vector<Cell> cells = Build(level);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(Facing(cells[pit]), (std::vector<std::string>{"east", "north", "south", "west"}));
    for (const Portal* portal : cells[pit].m_Portals)
    {
        for (const XVector& p : portal->m_Vertices)
            EXPECT_TRUE(p.y == 1.0f || p.y == 5.0f) << "the band between step and lintel";
    }
    ExpectSoundPortals(cells, level);
}

TEST(OpenPlan, ARimWhoseAreaCancelsOutIsFoundPlaneByPlane)
{
    // Open on three sides from floor to ceiling (the south side on half its
    // length) and above a step on the fourth: the rim is one loop through
    // four planes whose Newell normal vanishes, so no plane is its own.
    BoxLevel level;
    const size_t room = level.AddCell("room", 0, 8, 0, 8, 0, 4);
    const size_t west = level.AddCell("west", -4, 0, 0, 8, 0, 4);
    const size_t east = level.AddCell("east", 8, 12, 0, 8, 0, 4);
    const size_t south = level.AddCell("south", 0, 8, 0, 8, 4, 8);
    const size_t north = level.AddCell("north", 0, 8, 0, 8, -4, 0);
    std::string error;
    ASSERT_TRUE(level.Connect(room, west, 0, 4, 0, 8, error)) << error;
    ASSERT_TRUE(level.Connect(room, east, 0, 4, 0, 8, error)) << error;
    ASSERT_TRUE(level.Connect(room, south, 0, 4, 0, 8, error)) << error;
    ASSERT_TRUE(level.Connect(room, north, 0, 8, 4, 8, error)) << error;
    const std::vector<Cell> cells = Build(level);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(Facing(cells[room]), (std::vector<std::string>{"east", "north", "south", "west"}));
    ExpectSoundPortals(cells, level);
}

TEST(OpenPlan, ASliverThinnerThanThePairingDistanceLinksEachSideToItsNeighbour)
{
    // A strip a sixteenth wide between two rooms, open on both sides, as a
    // map's node builder leaves them: both of its sides lie within the
    // pairing distance of either room's opening, with the same outline.
    for (bool roomsFirst : {true, false})
    {
        SCOPED_TRACE(roomsFirst ? "rooms first" : "strip first");
        BoxLevel level;
        size_t west, strip, east;
        if (roomsFirst)
        {
            west = level.AddCell("west", 0, 4, 0, 4, 0, 4);
            east = level.AddCell("east", 4.0625f, 8, 0, 4, 0, 4);
            strip = level.AddCell("strip", 4, 4.0625f, 0, 4, 0, 4);
        }
        else
        {
            strip = level.AddCell("strip", 4, 4.0625f, 0, 4, 0, 4);
            west = level.AddCell("west", 0, 4, 0, 4, 0, 4);
            east = level.AddCell("east", 4.0625f, 8, 0, 4, 0, 4);
        }
        std::string error;
        ASSERT_TRUE(level.Connect(west, strip, 0, 4, 0, 4, error)) << error;
        ASSERT_TRUE(level.Connect(strip, east, 0, 4, 0, 4, error)) << error;
        const std::vector<Cell> cells = Build(level);
        ASSERT_EQ(cells.size(), 3u);
        ASSERT_EQ(cells[west].m_Portals.size(), 1u);
        ASSERT_EQ(cells[east].m_Portals.size(), 1u);
        EXPECT_EQ(cells[west].m_Portals[0]->GetLinkedCell(), &cells[strip]);
        EXPECT_EQ(cells[east].m_Portals[0]->GetLinkedCell(), &cells[strip]);
        ExpectSoundPortals(cells, level);
    }
}

TEST(OpenPlan, NeighboursSideBySideInOnePlaneAreCutWhereTheyMeet)
{
    // Two hall cells, 4 wide, along the south side of a gallery one step up
    // made of two cells split in the middle of the second hall cell.
    BoxLevel level;
    const size_t west = level.AddCell("hall_west", 0, 4, 0, 6, 0, 4);
    const size_t east = level.AddCell("hall_east", 4, 8, 0, 6, 0, 4);
    const size_t galleryWest = level.AddCell("gallery_west", 0, 6, 1, 6, -4, 0);
    const size_t galleryEast = level.AddCell("gallery_east", 6, 10, 1, 6, -4, 0);
    std::string error;
    ASSERT_TRUE(level.Connect(west, east, 0, 4, 0, 6, error)) << error;
    ASSERT_TRUE(level.Connect(galleryWest, galleryEast, -4, 0, 1, 6, error)) << error;
    ASSERT_TRUE(level.Connect(west, galleryWest, 0, 4, 1, 6, error)) << error;
    ASSERT_TRUE(level.Connect(east, galleryWest, 4, 6, 1, 6, error)) << error;
    ASSERT_TRUE(level.Connect(east, galleryEast, 6, 8, 1, 6, error)) << error;
    const std::vector<Cell> cells = Build(level);

    const struct
    {
        const char* m_szCell;
        std::vector<const char*> m_NorthTwins; // the cells behind its north (hall) or south (gallery) side
    } cases[] = {
        {"hall_west", {"gallery_west"}},
        {"hall_east", {"gallery_west", "gallery_east"}},
        {"gallery_west", {"hall_west", "hall_east"}},
        {"gallery_east", {"hall_east"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCell);
        const Cell& cell = cells[testlevel::CellIndex(level, c.m_szCell)];
        std::vector<std::string> behind, expected(c.m_NorthTwins.begin(), c.m_NorthTwins.end());
        for (const Portal* portal : cell.m_Portals)
        {
            if (std::fabs(portal->GetPlane().nz) > 0.5f)
                behind.push_back(level.m_Cells[size_t(portal->GetLinkedCell() - cells.data())].m_Name);
        }
        std::sort(behind.begin(), behind.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(behind, expected);
    }
    // The hall cells keep the step below their openings: a riser wall in
    // the plane, and the openings start at its top.
    for (const Portal* portal : cells[east].m_Portals)
    {
        if (std::fabs(portal->GetPlane().nz) > 0.5f)
        {
            for (const XVector& p : portal->m_Vertices)
                EXPECT_GE(p.y, 1.0f);
        }
    }
    ExpectSoundPortals(cells, level);
}

TEST(OpenPlan, TheOpenPlanShapesLinkEveryOpening)
{
    for (const char* name : {"open-plan", "open-hall-8"})
    {
        SCOPED_TRACE(name);
        BoxLevel level;
        ASSERT_TRUE(MakeShapeLevel(name, level));
        const std::vector<Cell> cells = Build(level);
        ExpectSoundPortals(cells, level);
    }
}

TEST(OpenPlan, AnOpeningPartlyFacingNothingKeepsThatPartUnlinked)
{
    // B is half as deep as A's east side: the overlap links, the rest of A's
    // side stays an opening without a twin.
    BoxLevel level;
    const size_t a = level.AddCell("a", 0, 4, 0, 6, 0, 8);
    const size_t b = level.AddCell("b", 4, 8, 0, 6, 0, 4);
    std::string error;
    ASSERT_TRUE(level.Connect(a, b, 0, 4, 0, 6, error)) << error;
    BoxCell& wide = level.m_Cells[a];
    wide.m_Openings.back().m_fU1 = 8; // A's whole east wall, which B covers only half of
    const std::vector<Cell> cells = Build(level);
    ASSERT_EQ(cells[a].m_Portals.size(), 2u);
    EXPECT_EQ(cells[a].m_Portals[0]->GetLinkedCell(), &cells[b]);
    EXPECT_EQ(cells[a].m_Portals[1]->m_pTwin, nullptr);
    for (const XVector& p : cells[a].m_Portals[1]->m_Vertices)
        EXPECT_GE(p.z, 4.0f) << "the part no neighbour faces";
}

TEST(OpenPlan, AnOpeningWithAPointOnItsSideLoadsAndLinks)
{
    // A cut across the door's side puts a point in the middle of one side of
    // the west cell's opening, where its back wall meets it, and the rim
    // starts there: three points in a row. The east cell's opening has no
    // such point, so the two centres lie a tenth of a unit apart, too far to
    // pair: the overlap links them.
    const std::string west =
        "MESH west\n VERTICES 9\n NORMALS 0\n TEXCOORDS 0\n FACES 5\n POSITIONS\n"
        "  0 0 0\n  0 0 1\n  1 0 1\n  1 0 0\n  0 1 0\n  1 1 0\n  1 1 1\n  0 1 1\n  1 0.5 0\n"
        " NORMALLIST\n TEXCOORDLIST\n"
        " FACE 4 MATERIAL 0  0 0 0  1 0 0  2 0 0  3 0 0\n"
        " FACE 5 MATERIAL 0  0 0 0  3 0 0  8 0 0  5 0 0  4 0 0\n"
        " FACE 4 MATERIAL 0  4 0 0  5 0 0  6 0 0  7 0 0\n"
        " FACE 4 MATERIAL 0  1 0 0  7 0 0  6 0 0  2 0 0\n"
        " FACE 4 MATERIAL 0  0 0 0  4 0 0  7 0 0  1 0 0\n";
    LevelModel model;
    std::string error;
    {
        const TempFile file(west);
        ASSERT_TRUE(ReadLevelModel(file.Path(), model, error)) << error;
    }
    std::vector<Portal*> loops;
    FindPortals(*model[0], loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_FALSE(std::isfinite(loops[0]->GetPlane().nx)) << "the fixture's rim starts on a straight side";
    for (Portal* portal : loops)
        delete portal;

    const TempFile file(west + CubeRecord(ALL_FACES & ~LEFT, 1.0f, "east"));
    std::vector<Cell> cells;
    ASSERT_TRUE(LoadLevel(file.Path(), cells));
    ASSERT_EQ(cells[0].m_Portals.size(), 1u);
    const Portal& opening = *cells[0].m_Portals[0];
    EXPECT_PRED_FORMAT3(NearPoint, opening.GetPlane().GetNormal(), P(-1, 0, 0), 1e-6f);
    EXPECT_EQ(opening.GetLinkedCell(), &cells[1]);
    ASSERT_EQ(cells[1].m_Portals.size(), 1u);
    EXPECT_EQ(cells[1].m_Portals[0]->GetLinkedCell(), &cells[0]);
}

TEST(OpenPlan, TwoOpeningsInOneWallTouchingAtACornerLinkEachToItsNeighbour)
{
    // The room's west wall is open on its lower south quarter and its upper
    // north quarter, whose corners meet in the wall's middle: the rim edges
    // run into one loop through that point twice.
    BoxLevel level;
    const size_t room = level.AddCell("room", 0, 4, 0, 4, 0, 4);
    const size_t low = level.AddCell("low", -4, 0, 0, 4, 0, 2);
    const size_t high = level.AddCell("high", -4, 0, 0, 4, 2, 4);
    std::string error;
    ASSERT_TRUE(level.Connect(room, low, 0, 2, 0, 2, error)) << error;
    ASSERT_TRUE(level.Connect(room, high, 2, 4, 2, 4, error)) << error;
    const std::vector<Cell> cells = Build(level);
    ASSERT_EQ(cells[room].m_Portals.size(), 2u);
    EXPECT_EQ(cells[low].m_Portals.at(0)->GetLinkedCell(), &cells[room]);
    EXPECT_EQ(cells[high].m_Portals.at(0)->GetLinkedCell(), &cells[room]);
    ExpectSoundPortals(cells, level);
}

namespace
{
    // Wall pieces of one side of a prism: (low, high) heights, none where
    // the side is open all the way.
    using Pieces = std::vector<std::pair<float, float>>;

    // An upright prism over a convex outline in the plan (x, z), from y0 to
    // y1, with the wall pieces of side i (from corner i to the next) in
    // sides[i]. Each corner's column has a point at every height a piece
    // beside it starts or ends, and the faces carry them (no T-junctions);
    // every face is wound counter-clockwise seen from inside.
    MeshRecord Prism(const std::vector<std::pair<float, float>>& plan, float y0, float y1,
                     const std::vector<Pieces>& sides)
    {
        const size_t n = plan.size();
        std::vector<std::vector<float>> heights(n, std::vector<float>{y0, y1});
        for (size_t i = 0; i < n; ++i)
        {
            for (const auto& piece : sides[i])
            {
                for (size_t corner : {i, (i + 1) % n})
                {
                    heights[corner].push_back(piece.first);
                    heights[corner].push_back(piece.second);
                }
            }
        }
        MeshRecord record;
        std::vector<std::vector<uint32_t>> column(n);
        for (size_t i = 0; i < n; ++i)
        {
            std::sort(heights[i].begin(), heights[i].end());
            heights[i].erase(std::unique(heights[i].begin(), heights[i].end()), heights[i].end());
            for (float y : heights[i])
            {
                column[i].push_back(uint32_t(record.m_Vertices.size()));
                record.m_Vertices.push_back(P(plan[i].first, y, plan[i].second));
            }
        }
        XVector centre = P(0, 0, 0);
        for (const XVector& v : record.m_Vertices)
            centre = centre + v * (1.0f / float(record.m_Vertices.size()));
        const auto addFace = [&record, &centre](std::vector<uint32_t> corners) {
            XVector normal = P(0, 0, 0);
            for (size_t k = 0; k < corners.size(); ++k)
            {
                const XVector& a = record.m_Vertices[corners[k]];
                const XVector& b = record.m_Vertices[corners[(k + 1) % corners.size()]];
                normal = normal + Cross(a, b);
            }
            if (Dot(normal, centre - record.m_Vertices[corners[0]]) < 0.0f)
                std::reverse(corners.begin(), corners.end());
            MeshFace face;
            face.m_nCount = uint32_t(corners.size());
            face.m_pIndices.reset(new uint32_t[corners.size()]);
            std::copy(corners.begin(), corners.end(), face.m_pIndices.get());
            record.m_Faces.push_back(std::move(face));
        };
        std::vector<uint32_t> floor, ceiling;
        for (size_t i = 0; i < n; ++i)
        {
            floor.push_back(column[i].front());
            ceiling.push_back(column[i].back());
        }
        addFace(floor);
        addFace(ceiling);
        const auto at = [&](size_t corner, float y) {
            const size_t k = size_t(std::find(heights[corner].begin(), heights[corner].end(), y) - heights[corner].begin());
            return column[corner][k];
        };
        for (size_t i = 0; i < n; ++i)
        {
            const size_t j = (i + 1) % n;
            for (const auto& piece : sides[i])
            {
                // Along the bottom, up the far column, back along the top,
                // down the near column, through every point on the way.
                std::vector<uint32_t> corners;
                for (float y : heights[j])
                    if (y >= piece.first && y <= piece.second)
                        corners.push_back(at(j, y));
                for (auto y = heights[i].rbegin(); y != heights[i].rend(); ++y)
                    if (*y >= piece.first && *y <= piece.second)
                        corners.push_back(at(i, *y));
                addFace(corners);
            }
        }
        return record;
    }
}

TEST(OpenPlan, AWallPieceAcrossASlantedSideSplitsItsOpeningInTwo)
{
    // A side running diagonally across the plan, its last corner a rounding
    // off its line (as a map's corners are), has a wall from floor to ceiling
    // in its middle, and meets the open side after it at a corner: the
    // openings are found plane by plane, and the slanted side's are the two
    // parts either side of the wall, with no sliver joining them along the top.
    const std::vector<std::pair<float, float>> plan = {{33.5f, 134.0f},        {35.5f, 132.0f},
                                                       {37.0f, 130.5f},        {38.1666641f, 129.3333321f},
                                                       {40.0f, 131.0f},        {38.0f, 136.0f}};
    const Pieces wall = {{-1.5f, 9.0f}}, open;
    const MeshRecord record = Prism(plan, -1.5f, 9.0f, {open, wall, open, open, wall, wall});
    std::vector<Portal*> portals;
    FindOpenings(record, portals);
    std::vector<std::vector<XVector>> slanted;
    for (const Portal* portal : portals)
    {
        const XVector n = portal->GetPlane().GetNormal();
        if (std::fabs(n.x - n.z) < 0.01f)
            slanted.push_back(portal->m_Vertices);
        delete portal;
    }
    ASSERT_EQ(slanted.size(), 2u);
    for (const std::vector<XVector>& outline : slanted)
    {
        EXPECT_EQ(outline.size(), 4u);
        float low = HUGE_VALF, high = -HUGE_VALF;
        for (const XVector& p : outline)
            low = std::min(low, p.x), high = std::max(high, p.x);
        EXPECT_TRUE((low == 33.5f && high == 35.5f) || (low == 37.0f && high == 38.1666641f)) << low << " to " << high;
    }
}

TEST(OpenPlan, ALongSlantedSideUnderLintelsOpensBelowThemAllAlongIt)
{
    // A side running diagonally across the plan in nine pieces, far from the
    // origin so that its corners lie a float's rounding off its line, has a
    // lintel over each piece and is open below them. At its far end a low
    // step starts the next side, open above. The openings are found plane by
    // plane there, and a plane found from the short first piece and the
    // step's top corner, 12 along and only 0.5 up, leans enough to lose the
    // far lintels' tops: the opening must be the strip below all of them.
    std::vector<std::pair<float, float>> plan;
    for (float x : {0.0f, 1.25f, 2.0f, 3.5f, 4.25f, 5.75f, 6.5f, 9.6f, 11.4f, 12.0f})
        plan.emplace_back(x, 130.0f + 5.0f * x / 12.0f);
    plan.emplace_back(19.0f, 123.0f);
    plan.emplace_back(0.0f, 117.0f);
    const Pieces lintel = {{-0.5f, 5.5f}}, step = {{-6.0f, -5.5f}}, wall = {{-6.0f, 5.5f}}, sill = {{-6.0f, -0.5f}};
    std::vector<Pieces> sides(plan.size(), lintel);
    sides[plan.size() - 3] = step;
    sides[plan.size() - 2] = wall;
    sides[plan.size() - 1] = sill;
    const MeshRecord record = Prism(plan, -6.0f, 5.5f, sides);
    std::vector<Portal*> portals;
    FindOpenings(record, portals);
    std::vector<std::vector<XVector>> slanted;
    for (const Portal* portal : portals)
    {
        const XVector n = portal->GetPlane().GetNormal();
        if (std::fabs(n.x * 12.0f + n.z * 5.0f) < 0.1f)
            slanted.push_back(portal->m_Vertices);
        delete portal;
    }
    ASSERT_EQ(slanted.size(), 1u);
    EXPECT_EQ(slanted[0].size(), 4u);
    for (const XVector& p : slanted[0])
        EXPECT_LE(p.y, -0.5f) << "below the lintels: " << p.x << " " << p.y << " " << p.z;
}

TEST(OpenPlan, ANarrowWallFarFromTheOriginIsTrustedOnlyAsFarAsItsRoundingAllows)
{
    // A cell open on its slanted west side and on its north side, the west
    // side broken by a step 0.044 wide whose far corner lies three float
    // steps (at 200) off the side's line, as a map's split corners do. The
    // step's plane turns by that over its width and puts the cell's far
    // corners behind it; 200 from the origin that is the floats' rounding,
    // and the openings are still found plane by plane, with no sliver along
    // the bend and no plane from the step's across the cell. Near the
    // origin, where floats are finer, the same bend is the cell's own: it is
    // not convex and keeps its rim loop.
    const float bend = 3.0f * (std::nextafter(200.0f, 1e9f) - 200.0f);
    for (const bool far : {true, false})
    {
        SCOPED_TRACE(far ? "far from the origin" : "near the origin");
        const float west = far ? -200.0f : 0.0f, south = far ? 179.5f : 0.0f;
        const float dx = 13.0f / 20.8177f, dz = 16.25f / 20.8177f;
        const float x1 = west + 6.0f * dx, z1 = south + 6.0f * dz;
        const std::vector<std::pair<float, float>> plan = {{west, south},
                                                           {x1, z1},
                                                           {x1 + 0.044f * dx + bend, z1 + 0.044f * dz},
                                                           {west + 13.0f, south + 16.25f},
                                                           {west + 20.0f, south + 16.25f},
                                                           {west + 20.0f, south}};
        const Pieces step = {{0.0f, 0.5f}}, wall = {{0.0f, 8.0f}}, open;
        const MeshRecord record = Prism(plan, 0.0f, 8.0f, {open, step, open, open, wall, wall});

        // The step's plane from its first three points has the cell's far
        // corners more than a thousandth behind it.
        const MeshFace& face = record.m_Faces[2];
        Plane plane;
        plane.FromPoints(record.m_Vertices[face.m_pIndices[2]], record.m_Vertices[face.m_pIndices[1]],
                         record.m_Vertices[face.m_pIndices[0]]);
        float lowest = 0.0f;
        for (const XVector& v : record.m_Vertices)
            lowest = std::min(lowest, plane.Distance(v));
        ASSERT_LT(lowest, -2e-3f);

        std::vector<Portal*> portals;
        FindOpenings(record, portals);
        const size_t found = portals.size();
        float bent = 0.0f;
        for (const Portal* portal : portals)
        {
            for (const XVector& p : portal->m_Vertices)
                bent = std::max(bent, std::fabs(portal->GetPlane().Distance(p)));
            delete portal;
        }
        if (far)
        {
            EXPECT_EQ(found, 2u) << "the west side round the step, and the north side";
            EXPECT_LE(bent, 1e-3f) << "every opening flat";
        }
        else
            EXPECT_GT(bent, 1.0f) << "the rim loop, bent round the corner";
    }
}

TEST(OpenPlan, ALoopThroughOnePointTwiceIsFoundPlaneByPlaneHoweverLong)
{
    // Two squares in the plane x = 0 touching at the corner (0, 2, 2), walked
    // as one loop through that corner twice, with each side cut into `cuts`
    // pieces: a few points, and more than the pair-by-pair search takes.
    const MeshRecord cell = Prism({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, 0.0f, 4.0f,
                                  {{{0.0f, 4.0f}}, {{0.0f, 4.0f}}, {{0.0f, 4.0f}}, {}});
    for (int cuts : {1, 6})
    {
        SCOPED_TRACE(std::to_string(cuts) + " pieces a side");
        PointList loop;
        const auto side = [&loop, cuts](float y0, float z0, float y1, float z1) {
            for (int k = 0; k < cuts; ++k)
            {
                const float t = float(k) / float(cuts);
                loop.push_back(P(0.0f, y0 + (y1 - y0) * t, z0 + (z1 - z0) * t));
            }
        };
        side(0, 0, 2, 0), side(2, 0, 2, 2), side(2, 2, 4, 2), side(4, 2, 4, 4);
        side(4, 4, 2, 4), side(2, 4, 2, 2), side(2, 2, 0, 2), side(0, 2, 0, 0);
        Portal portal;
        portal.m_Vertices = loop;
        const Portal* portals[] = {&portal};
        EXPECT_TRUE(RimsNeedPlanes(cell, portals, portals + 1));
    }
}
