// Level build: edge counting, portal outlines from rim edges, and portal
// linking, with the exact progress lines on the stream given.
#include <gtest/gtest.h>

#include <sstream>

#include "levelfixtures.h"
#include "world/cell.h"
#include "points.h"
#include "tempfiles.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

using namespace levelfixtures;
using namespace testkit;

namespace
{
    // Loads a level file, returning the progress lines printed.
    std::string Load(const std::string& text, std::vector<Cell>& cells)
    {
        const TempFile file(text);
        std::ostringstream printed;
        EXPECT_TRUE(LoadLevel(file.Path(), cells, &printed));
        return printed.str();
    }

    // A cell holding one hand-made portal per given centre.
    void AddPortals(std::vector<Cell>& cells, size_t cell, std::initializer_list<XVector> centres)
    {
        for (const XVector& centre : centres)
        {
            Portal* portal = new Portal;
            portal->m_Vertices.push_back(centre);
            cells[cell].m_Portals.push_back(portal);
        }
    }

    // Links hand-made portals; returns the printed lines.
    std::string Link(std::vector<Cell>& cells)
    {
        std::ostringstream printed;
        LinkPortals(cells, &printed);
        return printed.str();
    }
}

TEST(LevelBuild, AddEdgeCountsUndirectedEdges)
{
    EdgeList list;
    AddEdge(1, 2, list);
    AddEdge(2, 3, list);
    AddEdge(2, 1, list);
    AddEdge(1, 2, list);
    const std::vector<Edge>& edges = list.Edges();
    ASSERT_EQ(2u, edges.size());
    EXPECT_EQ(1, edges[0].m_nFrom);
    EXPECT_EQ(2, edges[0].m_nTo);
    EXPECT_EQ(3, edges[0].m_nUses);
    EXPECT_EQ(1, edges[1].m_nUses);
}

TEST(LevelBuild, UnitCubeOpenAtXOne)
{
    std::vector<Cell> cells;
    const std::string printed = Load(CubeRecord(ALL_FACES & ~RIGHT), cells);
    EXPECT_EQ("\nEDGES At start 12\nEDGES At end 4\n", printed);
    ASSERT_EQ(1u, cells.size());
    const Cell& cube = cells[0];
    EXPECT_EQ(8u, cube.m_Vertices.size());
    ASSERT_EQ(5u, cube.m_Polygons.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 3, 5, 4}), cube.m_Polygons[2].m_Indices);
    ASSERT_EQ(1u, cube.m_Portals.size());

    const Portal& portal = *cube.m_Portals[0];
    EXPECT_PRED_FORMAT2(SamePoints, portal.m_Vertices, PointList({P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1)}));
    const XVector centre = portal.GetCentre();
    EXPECT_PRED_FORMAT3(NearPoint, centre, P(1, 0.5f, 0.5f), 1e-6f);
    const Plane plane = portal.GetPlane();
    EXPECT_NEAR(-1.0f, plane.nx, 1e-6f);
    EXPECT_NEAR(1.0f, plane.d, 1e-6f);
    EXPECT_EQ(&cells[0], portal.m_pCell);
    EXPECT_EQ(nullptr, portal.m_pTwin);
}

TEST(LevelBuild, ClosedCubeHasNoPortal)
{
    std::vector<Cell> cells;
    EXPECT_EQ("\nEDGES At start 12\nEDGES At end 0\n", Load(CubeRecord(ALL_FACES), cells));
    ASSERT_EQ(1u, cells.size());
    EXPECT_TRUE(cells[0].m_Portals.empty());
}

TEST(LevelBuild, TwoOpeningsGiveTwoPortalsInTheOrderTheirRimsWereFirstEntered)
{
    // Open at x = 0 and x = 1: the floor's first side entered runs along
    // x = 0, so that opening comes first.
    std::vector<Cell> cells;
    EXPECT_EQ("\nEDGES At start 12\nEDGES At end 8\n", Load(CubeRecord(FLOOR | CEILING | BACK | FRONT), cells));
    ASSERT_EQ(2u, cells[0].m_Portals.size());
    const Portal& first = *cells[0].m_Portals[0];
    const Portal& second = *cells[0].m_Portals[1];
    EXPECT_FLOAT_EQ(0.0f, first.GetCentre().x);
    EXPECT_FLOAT_EQ(1.0f, second.GetCentre().x);
    // Both planes face into the cell; the two openings of one cell are not
    // linked to each other even though nothing else is near.
    EXPECT_NEAR(1.0f, first.GetPlane().nx, 1e-6f);
    EXPECT_NEAR(-1.0f, second.GetPlane().nx, 1e-6f);
    EXPECT_EQ(nullptr, first.m_pTwin);
    EXPECT_EQ(nullptr, second.m_pTwin);
}

TEST(LevelBuild, TwoCubesLinkOnce)
{
    std::vector<Cell> cells;
    const std::string printed =
        Load(CubeRecord(ALL_FACES & ~RIGHT, 0.0f, "first") + CubeRecord(ALL_FACES & ~LEFT, 1.0f, "second"), cells);
    EXPECT_EQ("\nEDGES At start 12\nEDGES At end 4\n\nEDGES At start 12\nEDGES At end 4\nFoundMatch\n", printed);
    ASSERT_EQ(2u, cells.size());
    ASSERT_EQ(1u, cells[0].m_Portals.size());
    ASSERT_EQ(1u, cells[1].m_Portals.size());
    const Portal& a = *cells[0].m_Portals[0];
    const Portal& b = *cells[1].m_Portals[0];
    EXPECT_EQ(&b, a.m_pTwin);
    EXPECT_EQ(&a, b.m_pTwin);
    EXPECT_EQ(&cells[1], a.GetLinkedCell());
    EXPECT_EQ(&cells[0], b.GetLinkedCell());
    // Each outline runs clockwise seen from its own cell.
    EXPECT_NEAR(-1.0f, a.GetPlane().nx, 1e-6f);
    EXPECT_NEAR(1.0f, b.GetPlane().nx, 1e-6f);
}

TEST(LevelBuild, LinkingDistanceIsBelowOneTenth)
{
    struct Case
    {
        float offset;
        bool linked;
    } cases[] = {{0.0f, true}, {0.09f, true}, {0.1f, false}, {0.5f, false}};
    for (const Case& c : cases)
    {
        std::vector<Cell> cells(2);
        AddPortals(cells, 0, {P(0, 1, 2)});
        AddPortals(cells, 1, {P(c.offset, 1, 2)});
        EXPECT_EQ(c.linked ? "FoundMatch\n" : "", Link(cells)) << c.offset;
        EXPECT_EQ(c.linked, cells[0].m_Portals[0]->m_pTwin == cells[1].m_Portals[0]) << c.offset;
        EXPECT_EQ(&cells[1], cells[1].m_Portals[0]->m_pCell);
    }
}

TEST(LevelBuild, FirstPartnerWinsAndOnlyLaterCellsAreSearched)
{
    // Cell 0 has two portals at the same place: they never pair with each
    // other. Its first takes the first partner in cell 1; cell 2's portal
    // stays alone because its only near portals are already linked or in
    // earlier cells.
    std::vector<Cell> cells(3);
    AddPortals(cells, 0, {P(0, 0, 0)});
    AddPortals(cells, 1, {P(0, 0, 0.01f), P(0, 0, 0.02f)});
    AddPortals(cells, 2, {P(9, 9, 9)});
    EXPECT_EQ("FoundMatch\n", Link(cells));
    Portal* p0 = cells[0].m_Portals[0];
    EXPECT_EQ(cells[1].m_Portals[0], p0->m_pTwin);
    EXPECT_EQ(p0, cells[1].m_Portals[0]->m_pTwin);
    EXPECT_EQ(nullptr, cells[1].m_Portals[1]->m_pTwin);

    std::vector<Cell> same(1);
    AddPortals(same, 0, {P(0, 0, 0), P(0, 0, 0)});
    EXPECT_EQ("", Link(same));
    EXPECT_EQ(nullptr, same[0].m_Portals[0]->m_pTwin);
}

TEST(LevelBuild, ALaterMatchReplacesALink)
{
    // P (cell 0) and R (cell 1) are 0.12 apart; Q (cell 2) is near both. P
    // takes Q first; R, still unlinked, then takes Q over. P keeps pointing
    // at Q.
    std::vector<Cell> cells(3);
    AddPortals(cells, 0, {P(0, 0, 0)});
    AddPortals(cells, 1, {P(0.12f, 0, 0)});
    AddPortals(cells, 2, {P(0.06f, 0, 0)});
    EXPECT_EQ("FoundMatch\nFoundMatch\n", Link(cells));
    Portal* p = cells[0].m_Portals[0];
    Portal* r = cells[1].m_Portals[0];
    Portal* q = cells[2].m_Portals[0];
    EXPECT_EQ(q, p->m_pTwin);
    EXPECT_EQ(q, r->m_pTwin);
    EXPECT_EQ(r, q->m_pTwin);
    EXPECT_EQ(&cells[2], q->m_pCell);
}

TEST(LevelBuild, HighIndexIsCutTo16BitsOnlyInThePolygon)
{
    MeshRecord record;
    record.m_Vertices.assign(65538, P(0, 0, 0));
    record.m_Vertices[1] = P(0, 0, 5); // what the cut index would pick
    record.m_Vertices[2] = P(1, 0, 0);
    record.m_Vertices[3] = P(0, 1, 0);
    record.m_Vertices[65537] = P(0, 0, 0);
    MeshFace face;
    SetCount(face, 3);
    face.m_pIndices[0] = 65537;
    face.m_pIndices[1] = 2;
    face.m_pIndices[2] = 3;
    record.m_Faces.push_back(std::move(face));

    Cell cell;
    std::ostringstream printed;
    BuildCell(record, cell, &printed);
    EXPECT_EQ("\nEDGES At start 3\nEDGES At end 3\n", printed.str());
    ASSERT_EQ(1u, cell.m_Polygons.size());
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3}), cell.m_Polygons[0].m_Indices);
    // The plane comes from vertex 65537 at the origin, not vertex 1.
    EXPECT_NEAR(1.0f, cell.m_Polygons[0].m_Plane.nz, 1e-6f);
    EXPECT_NEAR(0.0f, cell.m_Polygons[0].m_Plane.d, 1e-6f);
    // So do the edges: the rim passes through the origin.
    ASSERT_EQ(1u, cell.m_Portals.size());
    bool hasOrigin = false;
    for (const XVector& p : cell.m_Portals[0]->m_Vertices)
    {
        EXPECT_NE(5.0f, p.z);
        hasOrigin = hasOrigin || (p.x == 0 && p.y == 0 && p.z == 0);
    }
    EXPECT_TRUE(hasOrigin);
}
