// The visibility pass runs every frame: once its buffers have grown to the
// level's needs, a pass must not allocate at all.
#include "levelfixture.h"
#include "support/levels.h"

#include "allocations.h"
#include "objects/placement.h"
#include "world/boxlevel.h"
#include "world/levelbuild.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

TEST(VisibilityPass, AWarmPassAllocatesNothing)
{
    // The shipped level, and an open hall, where the exact pass keeps marks
    // for many cells and openings and walks cells again.
    std::vector<Cell> shipped, hall;
    ASSERT_TRUE(testlevel::LoadShipped(shipped));
    std::string error;
    ASSERT_TRUE(testlevel::Build(MakeOpenHallLevel(8, 8), hall, error)) << error;
    fixture::WindowSize window(Viewer::kWindowSize, Viewer::kWindowSize);

    for (std::vector<Cell>* level : {&shipped, &hall})
    {
        std::vector<Cell>& cells = *level;
        // Placements all over the level, each facing a random way.
        std::vector<Placement> placements;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto next = [&]() { return unit(random); };
        for (size_t c = 0; c < cells.size(); ++c)
        {
            XVector low, high;
            Placements::Bounds(cells[c], low, high);
            for (int i = 0; i < 10; ++i)
                placements.push_back(Placements::InBox(c, low, high, 0.2f, next));
        }

        for (VisibilityPass pass : {VisibilityPass::Designed, VisibilityPass::Exact})
        {
            const std::string where =
                std::string(VisibilityPassName(pass)) + " pass, " + (level == &hall ? "open hall" : "shipped level");
            fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], Viewer::StartPoint(), Viewer::kStartYaw);
            camera->SetPass(pass);
            size_t entered = 0;
            size_t allocations = 0;
            for (int round = 0; round < 2; ++round)
            {
                // The first round warms the buffers up; the second must not
                // allocate.
                Allocations::Start();
                for (const Placement& p : placements)
                {
                    camera->PlaceAt(&cells[p.m_nCell], p.m_vPosition, p.m_fYaw);
                    camera->UpdateVisibility();
                    entered += camera->m_VisitedCells.size();
                }
                allocations = Allocations::Stop();
            }
            EXPECT_GT(entered, 2 * placements.size()) << "the passes look through portals, " << where;
            EXPECT_EQ(allocations, 0u) << where;
        }
    }
}
