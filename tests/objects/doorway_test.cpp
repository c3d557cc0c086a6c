// Walking through doorways cut into walls, and along such walls.
//
// A doorway smaller than its wall leaves the wall in pieces that lie in the
// plane of the opening. The camera must pass through the doorway at any
// steady frame time, walk on through a second doorway in line with the first,
// and slide along a wall with a doorway in it as it slides along a plain wall.
#include "levelfixture.h"
#include "support/levels.h"

#include "world/boxlevel.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
    // Walks `steps` steps of `step` units along the camera's facing
    // direction, settling each as a frame does.
    void Walk(Camera& camera, int steps, float step)
    {
        for (int i = 0; i < steps; ++i)
        {
            camera.MoveForward(step);
            camera.UpdateCell();
        }
    }

    // Builds the cells of a box level and links their portals, as the level
    // build does for a level file.
    class BoxRooms : public ::testing::Test
    {
    protected:
        void Build(const BoxLevel& level)
        {
            std::string error;
            ASSERT_TRUE(testlevel::Build(level, m_Cells, error)) << error;
        }

        std::vector<Cell> m_Cells;
    };

    // Two rooms, south (z 0..10) and north (z -10..0), 10 wide and 4 high,
    // joined by a door 2 wide and 2.5 high in the middle of the shared wall.
    class TwoRooms : public BoxRooms
    {
    protected:
        void SetUp() override
        {
            BoxLevel level;
            level.AddCell("south", 0, 10, 0, 4, 0, 10);
            level.AddCell("north", 0, 10, 0, 4, -10, 0);
            std::string error;
            ASSERT_TRUE(level.Connect(0, 1, 4, 6, 0, 2.5f, error)) << error;
            Build(level);
            ASSERT_EQ(m_Cells[0].m_Portals.size(), 1u);
            ASSERT_GT(m_Cells[0].m_Polygons.size(), 6u) << "the shared wall is cut around the door";
        }
    };

    // Three rooms in a row along -z, joined by two doors on one line: walking
    // through the first door, the camera also stands in line with the second.
    class ThreeRoomsInARow : public BoxRooms
    {
    protected:
        void SetUp() override
        {
            BoxLevel level;
            level.AddCell("south", 0, 10, 0, 4, 0, 10);
            level.AddCell("middle", 0, 10, 0, 4, -10, 0);
            level.AddCell("north", 0, 10, 0, 4, -20, -10);
            std::string error;
            // The far door first, so that it comes first in the middle
            // room's portal list.
            ASSERT_TRUE(level.Connect(1, 2, 4, 6, 0, 2.5f, error)) << error;
            ASSERT_TRUE(level.Connect(0, 1, 4, 6, 0, 2.5f, error)) << error;
            Build(level);
            ASSERT_EQ(m_Cells[1].m_Portals.size(), 2u);
        }
    };
}

TEST_F(TwoRooms, WalkingStraightThroughTheDoorChangesCellAtAnySteadyStep)
{
    for (float radius : {0.0f, 0.05f})
        for (float step : {0.005f, 0.02f, 0.05f, 0.2f})
        {
            fixture::CameraPtr camera = fixture::MakeCamera(&m_Cells[0], XVector(5, 1.5f, 5, 1), 0.0f);
            camera->SetRadius(radius);
            Walk(*camera, int(8.0f / step), step);
            EXPECT_EQ(camera->GetCell(), &m_Cells[1]) << "step " << step << " radius " << radius;
            EXPECT_LT(camera->GetPosition().z, -2.0f) << "step " << step << " radius " << radius;
        }
}

TEST_F(TwoRooms, TheCameraKeepsItsRadiusOffTheWalls)
{
    // Small steps at 45 degrees into the west wall (x = 0), then on into the
    // north-west corner: the camera stays at least its radius from both.
    for (float step : {0.002f, 0.01f, 0.04f})
    {
        fixture::CameraPtr camera = fixture::MakeCamera(&m_Cells[0], XVector(2, 1.5f, 5, 1), 135.0f);
        camera->SetRadius(0.05f);
        Walk(*camera, int(6.0f / step), step);
        EXPECT_GE(camera->GetPosition().x, 0.05f - 1e-5f) << "step " << step;
        camera->m_Angles.Y() = 45.0f;
        Walk(*camera, int(12.0f / step), step);
        EXPECT_GE(camera->GetPosition().x, 0.05f - 1e-5f) << "step " << step;
        EXPECT_GE(camera->GetPosition().z, 0.05f - 1e-5f) << "step " << step;
        EXPECT_EQ(camera->GetCell(), &m_Cells[0]);
    }
}

TEST_F(TwoRooms, ADiagonalWalkIntoTheDoorPassesToo)
{
    // From the south-west, heading north-east (yaw -20 degrees) at the door.
    fixture::CameraPtr camera = fixture::MakeCamera(&m_Cells[0], XVector(3.8f, 1.5f, 5, 1), -20.0f);
    Walk(*camera, 400, 0.02f);
    EXPECT_EQ(camera->GetCell(), &m_Cells[1]);
}

TEST_F(TwoRooms, AWallWithADoorInItIsSlidAlongLikeAPlainWall)
{
    // Heading north-west into the shared wall west of the door: the camera
    // ends at the wall and slides west along it, as it does along the plain
    // west wall when heading south-west into it.
    const struct
    {
        XVector start;
        float yaw;
        int axis; // 0: slides along x, 2: along z
        float towards;
    } cases[] = {
        {XVector(3.0f, 1.5f, 2.0f, 1), 45.0f, 0, -1.0f}, // into the cut wall
        {XVector(2.0f, 1.5f, 5.0f, 1), 135.0f, 2, 1.0f}, // into the plain west wall
    };
    for (const auto& c : cases)
    {
        fixture::CameraPtr camera = fixture::MakeCamera(&m_Cells[0], c.start, c.yaw);
        Walk(*camera, 200, 0.02f);
        const XVector& p = camera->GetPosition();
        const float moved = c.axis == 0 ? p.x - c.start.x : p.z - c.start.z;
        EXPECT_GT(moved * c.towards, 1.0f) << "yaw " << c.yaw;
        EXPECT_EQ(camera->GetCell(), &m_Cells[0]);
        EXPECT_TRUE(m_Cells[0].IsClear(p, 0.0f)) << "the camera stays inside its cell";
    }
}

TEST_F(TwoRooms, ALongStepCrossesOnlyThroughTheOpening)
{
    // One slow frame's step of a whole unit north from just south of the
    // shared wall: through the door it changes cell, beside the door (through
    // the wall) it does not, and the camera stays in front of the wall.
    const struct
    {
        float x;
        bool crosses;
    } cases[] = {
        {5.0f, true}, // the door spans x 4..6
        {4.3f, true},
        {3.0f, false}, // the wall west of the door
        {8.0f, false}, // the wall east of the door
    };
    for (const auto& c : cases)
    {
        fixture::CameraPtr camera = fixture::MakeCamera(&m_Cells[0], XVector(c.x, 1.5f, 0.3f, 1), 0.0f);
        camera->SetRadius(0.05f);
        camera->MoveForward(1.0f);
        camera->UpdateCell();
        EXPECT_EQ(camera->GetCell(), &m_Cells[c.crosses ? 1 : 0]) << "x " << c.x;
        if (!c.crosses)
        {
            EXPECT_GE(camera->GetPosition().z, 0.0f) << "x " << c.x;
        }
    }
}

TEST_F(ThreeRoomsInARow, WalkingOnThroughTwoDoorsInLineNeverStalls)
{
    // Just past the first door, the door ahead surrounds the camera as well;
    // only the one it stands in lets it past the wall pieces around it.
    for (float step : {0.005f, 0.0148f, 0.03f, 0.2f})
    {
        fixture::CameraPtr camera = fixture::MakeCamera(&m_Cells[0], XVector(5, 1.5f, 5, 1), 0.0f);
        camera->SetRadius(0.05f);
        Walk(*camera, int(26.0f / step), step);
        EXPECT_EQ(camera->GetCell(), &m_Cells[2]) << "step " << step;
        EXPECT_LT(camera->GetPosition().z, -19.0f) << "step " << step;
    }
}

TEST(ShippedLevel, TheSightLineFromTheStartCanBeWalked)
{
    // Straight ahead from the start point, through four doorways in a row, to
    // the far wall of the great hall (z = -31), at frame rates from slow to
    // very fast.
    std::vector<Cell> cells;
    ASSERT_TRUE(testlevel::LoadShipped(cells));
    for (float step : {0.002f, 0.0148f, 0.05f, 0.15f})
    {
        fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], Viewer::StartPoint(), 0.0f);
        camera->SetRadius(0.05f);
        Walk(*camera, int(40.0f / step), step);
        EXPECT_EQ(camera->GetCell(), &cells[4]) << "step " << step;
        EXPECT_LT(camera->GetPosition().z, -30.0f) << "step " << step;
    }
}

namespace
{
    // Random turns and steps of random length (slow and fast frames), from
    // the start point: after every settled step the camera is inside the cell
    // it says it is in, on the inner side of every wall and every portal.
    // Answers the number of cells the walks reached.
    size_t WalkAtRandom(std::vector<Cell>& cells, const XVector& start)
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::set<const Cell*> reached;
        for (int run = 0; run < 20; ++run)
        {
            fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], start, 0.0f);
            camera->SetRadius(0.05f);
            float turn = 0.0f;
            for (int i = 0; i < 5000; ++i)
            {
                if (unit(random) < 0.02f)
                    turn = (unit(random) - 0.5f) * 6.0f;
                camera->m_Angles.Y() += turn;
                camera->MoveForward(0.002f + unit(random) * unit(random) * 0.2f);
                camera->UpdateCell();

                const Cell* cell = camera->GetCell();
                const XVector& p = camera->GetPosition();
                reached.insert(cell);
                bool inside = true;
                for (const Polygon& wall : cell->m_Polygons)
                    inside = inside && wall.m_Plane.Distance(p) >= -1e-4f;
                for (const Portal* portal : cell->m_Portals)
                    inside = inside && portal->GetPlane().Distance(p) >= -1e-4f;
                if (!inside)
                {
                    ADD_FAILURE() << "outside cell " << (cell - cells.data()) << " at (" << p.x << ", " << p.z
                                  << "), walk " << run << " step " << i;
                    return reached.size();
                }
            }
        }
        return reached.size();
    }
}

TEST(ShippedLevel, RandomWalksNeverLeaveTheCameraOutsideItsCell)
{
    std::vector<Cell> cells;
    ASSERT_TRUE(testlevel::LoadShipped(cells));
    EXPECT_GE(WalkAtRandom(cells, Viewer::StartPoint()), 10u) << "the walks go through doorways";
}

TEST_F(BoxRooms, RandomWalksInAGridNeverLeaveTheCameraOutsideItsCell)
{
    Build(MakeGridLevel(3, 3));
    EXPECT_GE(WalkAtRandom(m_Cells, Viewer::StartPoint()), 12u) << "the walks go through doorways";
}
