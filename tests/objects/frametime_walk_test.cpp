// A move at any frame time goes as far as the same move in short frames.
//
// A step is held its own length off every wall, the floor and the ceiling
// among them. Near the floor or the ceiling, or near a wall, a step of an
// ordinary frame (16 ms: 0.16 units of walk) was held back for good, and the
// camera stood still while the way ahead was open.
#include "levelfixture.h"
#include "points.h"
#include "support/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace testkit;

namespace
{
    // Walks for `seconds` at `frameTime` per frame, as the program's frame
    // step moves the camera: forward by the walk speed times the frame time,
    // then settles.
    void Walk(Camera& camera, float seconds, float frameTime, float direction = 1.0f)
    {
        const int frames = int(std::lround(seconds / frameTime));
        for (int i = 0; i < frames; ++i)
        {
            camera.MoveForward(direction * Viewer::kWalkSpeed * frameTime);
            camera.UpdateCell();
        }
    }
}

TEST(FrameTimeWalk, NearTheFloorTheCeilingAndAWallAStepGoesAsFarAsShortFramesGo)
{
    std::vector<Cell> cells;
    ASSERT_TRUE(testlevel::LoadShipped(cells));
    // The hall: floor y = 0, ceiling y = 6, its west wall x = -9.
    const struct
    {
        const char* m_szCase;
        XVector m_vStart;
        float m_fYaw;
    } cases[] = {
        {"just above the floor", P(-5, 0.056f, 7), 0.0f},
        {"just below the ceiling", P(-5, 5.944f, 7), 0.0f},
        {"along the west wall, a radius off it", P(-8.94f, 3, 8), 0.0f},
        {"head on toward the west wall", P(-7, 3, 8), 90.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        XVector ends[2];
        const float frameTimes[2] = {0.002f, 0.016f};
        for (int k = 0; k < 2; ++k)
        {
            fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], c.m_vStart, c.m_fYaw);
            Walk(*camera, 0.4f, frameTimes[k]);
            ends[k] = camera->GetPosition();
            EXPECT_EQ(camera->GetCell(), &cells[0]);
        }
        EXPECT_GT(Length(ends[1] - c.m_vStart), 0.5f * Length(ends[0] - c.m_vStart)) << "16 ms frames moved";
        EXPECT_NEAR(ends[1].x, ends[0].x, 0.1f);
        EXPECT_NEAR(ends[1].z, ends[0].z, 0.1f);
        EXPECT_EQ(ends[1].y, c.m_vStart.y) << "the walk keeps its height";
        EXPECT_GE(ends[1].x, -9.0f + Viewer::kRadius - 1e-4f) << "off the wall";
    }
}
