// Cells and portals: drawing, the wall tests, and the portal queries, on the
// unit cube with its x = 1 face open.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <type_traits>
#include <utility>

#include "glrecord.h"
#include "points.h"
#include "world/cell.h"
#include "world/portal.h"

using namespace testkit;

namespace
{
    Polygon Wall(const Cell& cell, std::vector<uint16_t> indices)
    {
        Polygon polygon;
        polygon.m_Indices = indices;
        polygon.m_Plane.FromPoints(cell.m_Vertices[indices[0]], cell.m_Vertices[indices[1]],
                                   cell.m_Vertices[indices[2]]);
        return polygon;
    }

    // Floor, ceiling, back (z = 0), front (z = 1), left (x = 0).
    Cell OpenCube()
    {
        Cell cell;
        cell.m_Vertices = {P(0, 0, 0), P(0, 0, 1), P(1, 0, 1), P(1, 0, 0),
                           P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1)};
        for (const auto& indices :
             std::vector<std::vector<uint16_t>>{{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 5, 4}, {1, 7, 6, 2}, {0, 4, 7, 1}})
        {
            cell.m_Polygons.push_back(Wall(cell, indices));
        }
        return cell;
    }

    // One wall of normal (1, 0, 0) at x = 0.
    Cell SingleWall()
    {
        Cell cell;
        cell.m_Vertices = {P(0, 0, 0), P(0, 1, 0), P(0, 1, 1)};
        cell.m_Polygons.push_back(Wall(cell, {0, 1, 2}));
        return cell;
    }
}

TEST(Cell, UnitCubeWallsFaceInward)
{
    const Cell cube = OpenCube();
    const XVector normals[] = {P(0, 1, 0), P(0, -1, 0), P(0, 0, 1), P(0, 0, -1), P(1, 0, 0)};
    ASSERT_EQ(5u, cube.m_Polygons.size());
    for (size_t i = 0; i < 5; ++i)
    {
        const Plane& plane = cube.m_Polygons[i].m_Plane;
        EXPECT_PRED_FORMAT3(NearPoint, plane.GetNormal(), normals[i], 1e-6f) << "wall " << i;
        EXPECT_NEAR(0.5f, plane.Distance(P(0.5f, 0.5f, 0.5f)), 1e-6f) << "wall " << i;
    }
}

TEST(Cell, IsClearAcceptsADistanceEqualToTheMargin)
{
    const Cell cube = OpenCube();
    EXPECT_TRUE(cube.IsClear(P(0.5f, 0.5f, 0.5f), 0.5f));
    EXPECT_FALSE(cube.IsClear(P(0.5f, 0.5f, 0.5f), 0.6f));
    EXPECT_TRUE(cube.IsClear(P(0.5f, 0.5f, 0.5f), 0.0f));
    // The open side has no wall: only the four walls around it count.
    EXPECT_TRUE(cube.IsClear(P(5.0f, 0.5f, 0.5f), 0.5f));
    EXPECT_FALSE(cube.IsClear(P(0.5f, 0.5f, -0.1f), 0.0f));
}

TEST(Cell, SlideAlongOneWallAndStopInACorner)
{
    const Cell wall = SingleWall();
    struct Case
    {
        XVector direction;
        XVector added;
    } cases[] = {
        {P(-1, 0, -1), P(0, 0, -1)}, // the part along the wall
        {P(-1, 0, 0), P(0, 0, 0)},   // straight into it: nothing
        {P(0.5f, 7, 2), P(0, 0, 2)}, // y plays no part
    };
    for (const Case& c : cases)
    {
        XVector accumulator(1, 2, 3, 4);
        EXPECT_FALSE(wall.Slide(P(0.05f, 0.5f, 0.5f), c.direction, accumulator, 0.1f));
        EXPECT_PRED_FORMAT3(NearPoint, accumulator, XVector(1 + c.added.x, 2, 3 + c.added.z, 4), 1e-6f);
    }

    XVector untouched(0, 0, 0, 1);
    EXPECT_TRUE(wall.Slide(P(0.5f, 0.5f, 0.5f), P(-1, 0, -1), untouched, 0.1f));
    EXPECT_EQ(0.0f, untouched.z);

    // Near the cube's floor and left wall: the floor (first) adds nothing
    // along x and z, the left wall zeroes x and z.
    const Cell cube = OpenCube();
    XVector corner(5, 6, 7, 1);
    EXPECT_FALSE(cube.Slide(P(0.05f, 0.05f, 0.5f), P(-1, 0, -1), corner, 0.1f));
    EXPECT_PRED_FORMAT2(SamePoint, corner, P(0, 6, 0));
}

// A cell deletes its portals (a leak or a second delete shows under the
// sanitizers); a copy would delete them twice, and the list grows by moving.
static_assert(!std::is_copy_constructible<Cell>::value && !std::is_copy_assignable<Cell>::value,
              "a copy would share the portals");
static_assert(std::is_nothrow_move_constructible<Cell>::value, "the cell list grows by moving");

TEST(Cell, AMoveHandsThePortalsOverAndLeavesNone)
{
    Cell first = OpenCube();
    first.m_Portals.push_back(new Portal);
    Portal* const portal = first.m_Portals[0];

    Cell second(std::move(first));
    EXPECT_TRUE(first.m_Portals.empty());
    EXPECT_EQ(second.m_Portals, std::vector<Portal*>{portal});
    EXPECT_EQ(second.m_Polygons.size(), 5u);

    // The cell moved onto gives up its own portal.
    Cell third = OpenCube();
    third.m_Portals.push_back(new Portal);
    third = std::move(second);
    EXPECT_TRUE(second.m_Portals.empty());
    EXPECT_EQ(third.m_Portals, std::vector<Portal*>{portal});

    std::vector<Cell> cells(1);
    cells[0] = std::move(third);
    cells.resize(100);
    EXPECT_EQ(cells[0].m_Portals, std::vector<Portal*>{portal});
}

TEST(Cell, DrawMakesOnePolygonPerWallWithItsNormal)
{
    Cell cell;
    cell.m_Vertices = {P(0, 0, 0), P(0, 0, 1), P(1, 0, 1), P(1, 0, 0), P(0, 1, 0)};
    cell.m_Polygons.push_back(Wall(cell, {0, 1, 2, 3}));
    cell.m_Polygons.push_back(Wall(cell, {0, 3, 4}));
    glrecord::Reset();
    cell.Draw();
    using glrecord::Call;
    const Plane& floor = cell.m_Polygons[0].m_Plane;
    const Plane& back = cell.m_Polygons[1].m_Plane;
    EXPECT_EQ(1.0f, floor.ny);
    EXPECT_EQ(1.0f, back.nz);
    const std::vector<std::string> expected = {
        Call("glBegin", {GL_POLYGON}),
        Call("glNormal3f", {floor.nx, floor.ny, floor.nz}),
        Call("glVertex3f", {0, 0, 0}),
        Call("glVertex3f", {0, 0, 1}),
        Call("glVertex3f", {1, 0, 1}),
        Call("glVertex3f", {1, 0, 0}),
        Call("glEnd"),
        Call("glBegin", {GL_POLYGON}),
        Call("glNormal3f", {back.nx, back.ny, back.nz}),
        Call("glVertex3f", {0, 0, 0}),
        Call("glVertex3f", {1, 0, 0}),
        Call("glVertex3f", {0, 1, 0}),
        Call("glEnd"),
    };
    EXPECT_EQ(expected, glrecord::Texts());

    glrecord::Reset();
    Cell().Draw();
    EXPECT_TRUE(glrecord::Calls().empty());
}

TEST(Portal, CentrePlaneAndLinkedCell)
{
    Portal portal;
    portal.m_Vertices = {P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1)};
    const XVector centre = portal.GetCentre();
    EXPECT_PRED_FORMAT3(NearPoint, centre, P(1, 0.5f, 0.5f), 1e-6f);
    EXPECT_EQ(1.0f, centre.w);

    const Plane plane = portal.GetPlane();
    EXPECT_NEAR(-1.0f, plane.nx, 1e-6f);
    EXPECT_NEAR(0.0f, plane.ny, 1e-6f);
    EXPECT_NEAR(0.0f, plane.nz, 1e-6f);
    EXPECT_NEAR(1.0f, plane.d, 1e-6f);
    EXPECT_NEAR(0.5f, plane.Distance(P(0.5f, 0.5f, 0.5f)), 1e-6f);
    EXPECT_NEAR(-0.1f, plane.Distance(P(1.1f, 0.5f, 0.5f)), 1e-6f);

    EXPECT_EQ(nullptr, portal.m_pCell);
    EXPECT_EQ(nullptr, portal.GetLinkedCell());
    Cell other;
    Portal twin;
    twin.m_pCell = &other;
    portal.m_pTwin = &twin;
    EXPECT_EQ(&other, portal.GetLinkedCell());
}
