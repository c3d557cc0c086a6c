// The shipped level and the generator's levels: they load, every portal has
// its twin, every cell is convex with its walls facing in, the start point is
// well inside the first cell, every cell and doorway can be walked at the
// start's eye height, the cell graph is connected and has loops, and a
// straight line from the start passes through a row of doorways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "support/levels.h"
#include "objects/viewer.h"
#include "points.h"
#include "tempfiles.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

using namespace testkit;

namespace
{
    const char* const kShippedLevel = testlevel::kShippedFile;
    const XVector kStart = Viewer::StartPoint();

    // Loads a level; the printed lines are returned.
    std::string Load(const char* path, std::vector<Cell>& cells)
    {
        std::ostringstream printed;
        testing::internal::CaptureStderr();
        const bool loaded = LoadLevel(path, cells, &printed);
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_TRUE(loaded);
        return printed.str();
    }

    XVector Centroid(const Cell& cell)
    {
        XVector sum(0, 0, 0, 1);
        for (const XVector& v : cell.m_Vertices)
        {
            sum += v;
        }
        return sum / float(cell.m_Vertices.size());
    }

    size_t IndexOf(const std::vector<Cell>& cells, const Cell* cell) { return size_t(cell - cells.data()); }

    // Whether a point on a portal's plane lies inside its outline, by at
    // least margin from every edge.
    bool InsideOutline(const Portal& portal, const XVector& point, float margin)
    {
        const XVector normal = portal.GetPlane().GetNormal();
        const PointList& v = portal.m_Vertices;
        for (size_t i = 0; i < v.size(); ++i)
        {
            const XVector edge = Normalise(v[(i + 1) % v.size()] - v[i]);
            // The outline runs clockwise seen from the side the normal points
            // to, so the interior lies to the right of each edge: edge x normal.
            const XVector inward = Cross(edge, normal);
            if (Dot(point - v[i], inward) < margin)
            {
                return false;
            }
        }
        return true;
    }

    // Follows a straight line from a point in a cell through the level and
    // counts the portals it passes through before it meets a wall or ends.
    int PortalsAlongLine(const Cell* cell, XVector point, const XVector& direction, float length)
    {
        int crossed = 0;
        float travelled = 0.0f;
        while (cell && crossed < 100)
        {
            float exit = INFINITY;
            auto consider = [&](const Plane& plane) {
                const float towards = Dot(plane.GetNormal(), direction);
                if (towards < -1e-6f)
                {
                    exit = std::min(exit, -plane.Distance(point) / towards);
                }
            };
            for (const Polygon& wall : cell->m_Polygons)
            {
                consider(wall.m_Plane);
            }
            for (const Portal* portal : cell->m_Portals)
            {
                consider(portal->GetPlane());
            }
            if (travelled + exit > length)
            {
                break;
            }
            const XVector hit = point + direction * exit;
            const Portal* through = nullptr;
            for (const Portal* portal : cell->m_Portals)
            {
                if (std::fabs(portal->GetPlane().Distance(hit)) < 1e-3f && InsideOutline(*portal, hit, 0.05f))
                {
                    through = portal;
                }
            }
            if (!through)
            {
                break; // a wall
            }
            ++crossed;
            travelled += exit;
            point = hit;
            cell = through->GetLinkedCell();
        }
        return crossed;
    }

    // Union-find over cell indices, to see whether a portal pair closes a loop.
    size_t Root(std::vector<size_t>& parent, size_t i)
    {
        while (parent[i] != i)
        {
            i = parent[i] = parent[parent[i]];
        }
        return i;
    }

    struct GraphFacts
    {
        size_t openings = 0;
        size_t loops = 0;
        size_t reachable = 0;
    };

    GraphFacts Graph(const std::vector<Cell>& cells)
    {
        GraphFacts facts;
        std::vector<size_t> parent(cells.size());
        std::iota(parent.begin(), parent.end(), 0);
        for (size_t i = 0; i < cells.size(); ++i)
        {
            for (const Portal* portal : cells[i].m_Portals)
            {
                const size_t k = IndexOf(cells, portal->GetLinkedCell());
                if (k <= i)
                {
                    continue; // each opening once
                }
                ++facts.openings;
                const size_t a = Root(parent, i), b = Root(parent, k);
                if (a == b)
                {
                    ++facts.loops;
                }
                parent[a] = b;
            }
        }
        for (size_t i = 0; i < cells.size(); ++i)
        {
            facts.reachable += Root(parent, i) == Root(parent, 0) ? 1 : 0;
        }
        return facts;
    }

    // Checks that hold for every level the generator makes.
    void ExpectSoundLevel(const std::vector<Cell>& cells, const std::string& printed)
    {
        size_t portals = 0;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            SCOPED_TRACE("cell " + std::to_string(i));
            const Cell& cell = cells[i];
            const XVector centroid = Centroid(cell);
            for (const Polygon& wall : cell.m_Polygons)
            {
                EXPECT_GT(wall.m_Plane.Distance(centroid), 0.1f);
                for (const XVector& v : cell.m_Vertices)
                {
                    EXPECT_GT(wall.m_Plane.Distance(v), -1e-4f); // convex
                }
            }
            // The camera walks at the start's eye height: every cell and
            // every opening leaves it headroom.
            float top = -INFINITY;
            for (const XVector& v : cell.m_Vertices)
            {
                top = std::max(top, v.y);
            }
            EXPECT_GE(top, kStart.y + 0.5f);
            for (const Portal* portal : cell.m_Portals)
            {
                ++portals;
                float low = INFINITY, high = -INFINITY;
                for (const XVector& v : portal->m_Vertices)
                {
                    low = std::min(low, v.y);
                    high = std::max(high, v.y);
                }
                EXPECT_LT(low, kStart.y);
                EXPECT_GE(high, kStart.y + 0.5f);
                EXPECT_EQ(4u, portal->m_Vertices.size());
                EXPECT_EQ(&cell, portal->m_pCell);
                ASSERT_NE(nullptr, portal->m_pTwin);
                EXPECT_EQ(portal, portal->m_pTwin->m_pTwin);
                EXPECT_NE(&cell, portal->GetLinkedCell());
                EXPECT_LT(Length(portal->GetCentre() - portal->m_pTwin->GetCentre()), 1e-5f);
                EXPECT_GT(portal->GetPlane().Distance(centroid), 0.1f);
                // Twins face opposite ways.
                EXPECT_NEAR(-1.0f, Dot(portal->GetPlane().GetNormal(), portal->m_pTwin->GetPlane().GetNormal()), 1e-5f);
            }
        }
        size_t matches = 0;
        for (size_t at = printed.find("FoundMatch"); at != std::string::npos; at = printed.find("FoundMatch", at + 1))
        {
            ++matches;
        }
        EXPECT_EQ(portals / 2, matches);
        EXPECT_EQ(cells.size(), Graph(cells).reachable);
    }
}

TEST(TestLevel, ShippedLevelIsSound)
{
    std::vector<Cell> cells;
    const std::string printed = Load(kShippedLevel, cells);
    ASSERT_GE(cells.size(), 12u);
    ExpectSoundLevel(cells, printed);

    const GraphFacts graph = Graph(cells);
    EXPECT_GE(graph.loops, 1u);
    EXPECT_EQ(17u, graph.openings);

    // The start point is inside the first cell, at least 1 unit from every
    // wall and opening.
    EXPECT_TRUE(cells[0].IsClear(kStart, 1.0f));
    for (const Portal* portal : cells[0].m_Portals)
    {
        EXPECT_GE(portal->GetPlane().Distance(kStart), 1.0f);
    }
}

TEST(TestLevel, EveryGeneratedLevelMarksTheTestBedsStartPoint)
{
    // The map's '@' is where the program's camera starts.
    BoxLevel shape;
    for (const char* name : {"window", "wide-row", "mixed"})
    {
        ASSERT_TRUE(MakeShapeLevel(name, shape)) << name;
        EXPECT_PRED_FORMAT2(SamePoint, shape.m_vStart, Viewer::StartPoint()) << name;
    }
    for (const BoxLevel& level : {MakeTestLevel(), MakeGridLevel(2, 3), MakeStaggeredGridLevel(3, 2)})
        EXPECT_PRED_FORMAT2(SamePoint, level.m_vStart, Viewer::StartPoint());
}

TEST(TestLevel, ShippedLevelHasLongSightLines)
{
    std::vector<Cell> cells;
    Load(kShippedLevel, cells);
    ASSERT_FALSE(cells.empty());
    // Straight ahead of the start (facing -z): four doorways in a row, then
    // the far wall of the great hall.
    EXPECT_EQ(4, PortalsAlongLine(&cells[0], kStart, P(0, 0, -1), 100.0f));
    // Looking back south from the start: the window onto the garden.
    EXPECT_EQ(1, PortalsAlongLine(&cells[0], kStart, P(0, 0, 1), 100.0f));
    // West to east below the door tops: low room, west corridor, hall, east
    // corridor, gallery.
    EXPECT_EQ(4, PortalsAlongLine(&cells[9], P(-22, 1.5f, 5), P(1, 0, 0), 100.0f));
    // At eye height the side doors (3.5 high) let the view on east; above
    // their tops the hall's wall stops it.
    EXPECT_EQ(2, PortalsAlongLine(&cells[0], P(-5, 3.2f, 5), P(1, 0, 0), 100.0f));
    EXPECT_EQ(0, PortalsAlongLine(&cells[0], P(-5, 3.7f, 5), P(1, 0, 0), 100.0f));
    // A line that ends before the first doorway crosses nothing.
    EXPECT_EQ(0, PortalsAlongLine(&cells[0], kStart, P(0, 0, -1), 3.0f));
}

TEST(TestLevel, ShippedFileIsWhatTheGeneratorWrites)
{
    std::ifstream in(kShippedLevel);
    ASSERT_TRUE(in) << kShippedLevel;
    std::stringstream shipped;
    shipped << in.rdbuf();
    std::ostringstream generated;
    std::string error;
    ASSERT_TRUE(MakeTestLevel().Write(generated, error)) << error;
    EXPECT_EQ(generated.str(), shipped.str()) << "regenerate with: quorlin-level gen --shipped > levels/TestLevel.mod";
}

TEST(TestLevel, GeneratedFacesStartAtThreeNonCollinearPoints)
{
    const BoxLevel level = MakeTestLevel();
    for (size_t i = 0; i < level.m_Cells.size(); ++i)
    {
        MeshRecord record;
        std::string error;
        ASSERT_TRUE(level.MakeMesh(i, record, error)) << error;
        for (const MeshFace& face : record.m_Faces)
        {
            const XVector& a = record.m_Vertices[face.m_pIndices[0]];
            const XVector& b = record.m_Vertices[face.m_pIndices[1]];
            const XVector& c = record.m_Vertices[face.m_pIndices[2]];
            EXPECT_GT(Length(Cross(c - b, a - b)), 1e-3f) << level.m_Cells[i].m_Name;
        }
    }
}

TEST(TestLevel, GridLevelsAreSound)
{
    struct Case
    {
        int columns, rows;
        size_t loops;
    } cases[] = {{1, 1, 0}, {3, 1, 0}, {2, 2, 1}, {4, 3, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        std::ostringstream text;
        std::string error;
        ASSERT_TRUE(MakeGridLevel(c.columns, c.rows).Write(text, error)) << error;
        const TempFile file(text.str(), "grid.mod");
        std::vector<Cell> cells;
        const std::string printed = Load(file.Path(), cells);
        const size_t rooms = size_t(c.columns * c.rows);
        const size_t corridors = size_t(c.columns * (c.rows - 1) + (c.columns - 1) * c.rows);
        ASSERT_EQ(rooms + corridors, cells.size());
        ExpectSoundLevel(cells, printed);
        EXPECT_EQ(c.loops, Graph(cells).loops);
        EXPECT_TRUE(cells[0].IsClear(kStart, 1.0f));
    }
}

TEST(TestLevel, GeneratorRefusesOpeningsItCannotMesh)
{
    BoxLevel level;
    const size_t a = level.AddCell("a", 0, 4, 0, 3, 0, 4);
    const size_t b = level.AddCell("b", 4, 8, 0, 3, 0, 4);
    const size_t far = level.AddCell("far", 20, 24, 0, 3, 0, 4);
    std::string error;
    EXPECT_FALSE(level.Connect(a, far, 1, 2, 0, 2, error));
    EXPECT_NE(std::string::npos, error.find("share no wall")) << error;
    EXPECT_FALSE(level.Connect(a, b, 3, 5, 0, 2, error)); // leaves the wall
    EXPECT_NE(std::string::npos, error.find("leaves the wall")) << error;

    // Openings in one wall may touch but not overlap.
    ASSERT_TRUE(level.Connect(a, b, 0, 2, 0, 2, error)) << error;
    ASSERT_TRUE(level.Connect(a, b, 1.5f, 3, 0, 2, error)) << error;
    MeshRecord record;
    EXPECT_FALSE(level.MakeMesh(a, record, error));
    EXPECT_NE(std::string::npos, error.find("two openings in one wall overlap")) << error;
}

TEST(TestLevel, OpeningsMayTouchTheWallsSidesAndEachOther)
{
    // A door against the wall's side, a window touching it, and a whole-width
    // opening above a sill: each wall still leaves one rim per opening, and
    // every opening links.
    BoxLevel level;
    const size_t a = level.AddCell("a", 0, 4, 0, 3, 0, 4);
    const size_t b = level.AddCell("b", 4, 8, 0, 3, 0, 4);
    const size_t c = level.AddCell("c", 0, 4, 0, 3, -4, 0);
    std::string error;
    ASSERT_TRUE(level.Connect(a, b, 0, 1, 0, 2, error)) << error;
    ASSERT_TRUE(level.Connect(a, b, 1, 2.5f, 1, 2.5f, error)) << error;
    ASSERT_TRUE(level.Connect(a, c, 0, 4, 1, 3, error)) << error;
    std::ostringstream text;
    ASSERT_TRUE(level.Write(text, error)) << error;
    const TempFile file(text.str());
    std::vector<Cell> cells;
    ASSERT_TRUE(LoadLevel(file.Path(), cells));
    for (const Cell& cell : cells)
    {
        for (const Portal* portal : cell.m_Portals)
            EXPECT_NE(portal->m_pTwin, nullptr) << "an opening of " << (&cell - cells.data());
    }
}
