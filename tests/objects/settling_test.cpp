// Settling that does not depend on the frame rate: one long frame's move
// comes out as many short frames' would, and a crossing between two paired
// openings that leave a thin gap between them does not depend on the step.
#include "levelfixture.h"
#include "support/levels.h"
#include "points.h"
#include "world/boxlevel.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace testkit;

namespace
{
    // Whether the point is inside the cell: on the inner side of every wall
    // and every opening.
    bool Contains(const Cell& cell, const XVector& point)
    {
        for (const Polygon& wall : cell.m_Polygons)
        {
            if (wall.m_Plane.Distance(point) < 0.0f)
                return false;
        }
        for (const Portal* portal : cell.m_Portals)
        {
            if (portal->GetPlane().Distance(point) < 0.0f)
                return false;
        }
        return true;
    }

    // Walks `distance` along the facing direction in frames of `step`,
    // settling each as a frame does.
    void Walk(Camera& camera, float distance, float step)
    {
        const int frames = int(std::lround(distance / step));
        for (int i = 0; i < frames; ++i)
        {
            camera.MoveForward(step);
            camera.UpdateCell();
        }
    }

    class LongFrame : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(testlevel::LoadShipped(m_Cells)); }

        std::vector<Cell> m_Cells;
    };
}

TEST_F(LongFrame, OneLongFrameEndsWhereManyShortFramesEnd)
{
    // From the start point straight ahead lies a sight line through four
    // doorways; sideways the hall's walls are near. A 3-second stall with a
    // key held is one frame of 30 units (and a replayed frame time of 59 s
    // one of 590).
    const struct
    {
        const char* name;
        float yaw;
        float distance;
    } cases[] = {
        {"through the doorways ahead", 0.0f, 30.0f},
        {"the whole way ahead and on into the far wall", 0.0f, 590.0f},
        {"into the hall's side wall", 90.0f, 30.0f},
        {"backwards into the hall's south wall", 0.0f, -30.0f},
        {"at an angle, sliding along walls", 30.0f, 30.0f},
    };
    for (const auto& c : cases)
    {
        fixture::CameraPtr once = fixture::MakeCamera(&m_Cells[0], P(-5, 3, 5), c.yaw);
        once->MoveForward(c.distance);
        once->UpdateCell();

        fixture::CameraPtr often = fixture::MakeCamera(&m_Cells[0], P(-5, 3, 5), c.yaw);
        Walk(*often, c.distance, c.distance > 0 ? 0.05f : -0.05f);

        const XVector& at = once->GetPosition();
        EXPECT_TRUE(Contains(*once->GetCell(), at))
            << c.name << ": the camera at " << at.x << " " << at.y << " " << at.z << " is outside its cell";
        EXPECT_EQ(once->GetCell(), often->GetCell()) << c.name;
        // A long frame's steps are held their own length off the walls, the
        // short frames' only the radius: the two may end that far apart.
        EXPECT_LT(Length(at - often->GetPosition()), 1.0f) << c.name;
        EXPECT_EQ(at.x, once->m_vPrevPosition.x) << c.name << ": the move is settled";
    }
}

TEST_F(LongFrame, AMoveWithNoLengthOrNoEndIsRefused)
{
    for (float distance : {INFINITY, NAN, 1e30f})
    {
        fixture::CameraPtr camera = fixture::MakeCamera(&m_Cells[0], P(-5, 3, 5), 0.0f);
        camera->MoveForward(distance);
        camera->UpdateCell();
        const XVector& at = camera->GetPosition();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << distance;
        EXPECT_TRUE(Contains(*camera->GetCell(), at)) << distance;
    }
}

// Two rooms along -z, 4 wide and 4 high, joined by a door 2 wide and 2.5
// high; the north room is moved 0.09 further north, so the two copies of the
// door are paired across a gap (the level build pairs openings whose centres
// lie less than 0.1 apart). South: z 0..4; north: z -4.09..-0.09.
class PairedAcrossAGap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BoxLevel level;
        level.AddCell("south", 0, 4, 0, 4, 0, 4);
        level.AddCell("north", 0, 4, 0, 4, -4, 0);
        std::string error;
        ASSERT_TRUE(level.Connect(0, 1, 1, 3, 0, 2.5f, error)) << error;
        m_Cells.resize(2);
        for (size_t i = 0; i < m_Cells.size(); ++i)
        {
            MeshRecord record;
            ASSERT_TRUE(level.MakeMesh(i, record, error)) << error;
            if (i == 1)
            {
                for (XVector& v : record.m_Vertices)
                    v.z -= 0.09f;
            }
            BuildCell(record, m_Cells[i]);
        }
        LinkPortals(m_Cells);
        ASSERT_EQ(m_Cells[0].m_Portals.size(), 1u);
        ASSERT_EQ(m_Cells[0].m_Portals[0]->GetLinkedCell(), &m_Cells[1]);
    }

    Cell* GetCell(size_t i) { return &m_Cells[i]; }

    std::vector<Cell> m_Cells;
};

TEST_F(PairedAcrossAGap, TheCrossingDoesNotDependOnTheStep)
{
    for (float step : {0.001f, 0.01f, 0.04f, 0.08f, 0.2f, 0.5f})
    {
        const std::string name = "step " + std::to_string(step);
        fixture::CameraPtr camera = fixture::MakeCamera(GetCell(0), P(2, 2, 2), 0.0f);
        Walk(*camera, 4.0f, step);
        EXPECT_EQ(camera->GetCell(), GetCell(1)) << name;
        EXPECT_LT(camera->GetPosition().z, -1.5f) << name;

        // And back again, walking backwards.
        Walk(*camera, -4.0f, -step);
        EXPECT_EQ(camera->GetCell(), GetCell(0)) << name;
        EXPECT_GT(camera->GetPosition().z, 1.5f) << name;
    }
}

TEST_F(PairedAcrossAGap, TheGapHoldsOnlyWithinTheOpening)
{
    // Standing in the gap, the camera cannot leave it sideways past the
    // door's edges (x 1..3): the walls around the door hold it.
    fixture::CameraPtr camera = fixture::MakeCamera(GetCell(0), P(2, 2, 0.2f), 0.0f);
    Walk(*camera, 0.25f, 0.01f);
    ASSERT_LT(camera->GetPosition().z, 0.0f);
    ASSERT_GT(camera->GetPosition().z, -0.09f);
    camera->m_Angles.SetY(90.0f);
    Walk(*camera, 5.0f, 0.01f);
    EXPECT_GE(camera->GetPosition().x, 1.0f - 0.02f);
    EXPECT_LT(camera->GetPosition().z, 0.0f);
    camera->m_Angles.SetY(-90.0f);
    Walk(*camera, 10.0f, 0.01f);
    EXPECT_LE(camera->GetPosition().x, 3.0f + 0.02f);
    EXPECT_LT(camera->GetPosition().z, 0.0f);
}
