// The visibility pass runs every frame: once its buffers have grown to the
// level's needs, a pass must not allocate at all.
#include "levelfixture.h"
#include "support/levels.h"

#include "allocations.h"
#include "world/levelbuild.h"

#include <gtest/gtest.h>

#include <random>

TEST(VisibilityPass, AWarmPassAllocatesNothing)
{
    std::vector<Cell> cells;
    ASSERT_TRUE(testlevel::LoadShipped(cells));
    fixture::WindowSize window(Viewer::kWindowSize, Viewer::kWindowSize);

    // Placements all over the level, each facing a random way.
    struct Placement
    {
        Cell* cell;
        XVector position;
        float yaw;
    };
    std::vector<Placement> placements;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (Cell& cell : cells)
    {
        XVector lo = cell.m_Vertices[0], hi = cell.m_Vertices[0];
        for (const XVector& v : cell.m_Vertices)
        {
            lo = XVector(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z), 1.0f);
            hi = XVector(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z), 1.0f);
        }
        for (int i = 0; i < 10; ++i)
        {
            const XVector p(lo.x + 0.2f + unit(random) * (hi.x - lo.x - 0.4f), lo.y + 1.5f,
                            lo.z + 0.2f + unit(random) * (hi.z - lo.z - 0.4f), 1.0f);
            placements.push_back({&cell, p, unit(random) * 360.0f});
        }
    }

    for (VisibilityPass pass : {VisibilityPass::Designed, VisibilityPass::Exact})
    {
        fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], Viewer::StartPoint(), Viewer::kStartYaw);
        camera->SetPass(pass);
        size_t entered = 0;
        size_t allocations = 0;
        for (int round = 0; round < 2; ++round)
        {
            // The first round warms the buffers up; the second must not allocate.
            Allocations::Start();
            for (const Placement& p : placements)
            {
                camera->PlaceAt(p.cell, p.position, p.yaw);
                camera->UpdateVisibility();
                entered += camera->m_VisitedCells.size();
            }
            allocations = Allocations::Stop();
        }
        EXPECT_GT(entered, 2 * placements.size()) << "the passes look through portals";
        EXPECT_EQ(allocations, 0u) << VisibilityPassName(pass) << " pass";
    }
}
