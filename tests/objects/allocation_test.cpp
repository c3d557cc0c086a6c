// The visibility pass runs every frame: once its buffers have grown to the
// level's needs, a pass must not allocate at all.
#include "levelfixture.h"
#include "support/levels.h"

#include "allocations.h"
#include "objects/placement.h"
#include "world/boxlevel.h"
#include "world/levelbuild.h"
#include "world/levelvisibility.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
    // Placements all over the level, each facing a random way; passes from
    // each, twice. Answers the second round's allocations and counts the
    // cells entered.
    size_t AllocationsOfWarmPasses(std::vector<Cell>& cells, VisibilityPass pass, size_t& entered,
                                   size_t& placementCount)
    {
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
        placementCount = placements.size();

        fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], Viewer::StartPoint(), Viewer::kStartYaw);
        camera->SetPass(pass);
        entered = 0;
        size_t allocations = 0;
        for (int round = 0; round < 2; ++round)
        {
            // The first round warms the buffers up; the second must not allocate.
            Allocations::Start();
            for (const Placement& p : placements)
            {
                camera->PlaceAt(&cells[p.m_nCell], p.m_vPosition, p.m_fYaw);
                camera->UpdateVisibility();
                entered += camera->m_VisitedCells.size();
            }
            allocations = Allocations::Stop();
        }
        return allocations;
    }
}

TEST(VisibilityPass, AWarmPassAllocatesNothing)
{
    // The open hall has many paths to most cells: the exact pass keeps marks
    // of many cells and openings and walks cells again.
    fixture::WindowSize window(Viewer::kWindowSize, Viewer::kWindowSize);
    for (const char* level : {"shipped", "open-plan", "open hall"})
    {
        std::vector<Cell> cells;
        if (std::string(level) == "shipped")
            ASSERT_TRUE(testlevel::LoadShipped(cells));
        else
        {
            std::string error;
            const BoxLevel box = std::string(level) == "open-plan" ? MakeOpenPlanLevel() : MakeOpenHallLevel(8, 8);
            ASSERT_TRUE(testlevel::Build(box, cells, error)) << error;
        }
        // The pvs pass reads a visibility in which every cell is a cluster
        // of its own and sees every other.
        LevelVisibility everyCell;
        everyCell.m_nClusters = int32_t(cells.size());
        everyCell.m_nRowBytes = (everyCell.m_nClusters + 7) / 8;
        everyCell.m_Rows.assign(cells.size() * size_t(everyCell.m_nRowBytes), 0xff);
        for (size_t c = 0; c < cells.size(); ++c)
            everyCell.m_CellClusters.push_back(int32_t(c));
        AttachVisibility(cells, everyCell);
        for (VisibilityPass pass : {VisibilityPass::Designed, VisibilityPass::Exact, VisibilityPass::Pvs})
        {
            size_t entered = 0, placements = 0;
            const size_t allocations = AllocationsOfWarmPasses(cells, pass, entered, placements);
            EXPECT_GT(entered, 2 * placements) << level << ": the passes look through portals";
            EXPECT_EQ(allocations, 0u) << level << ", " << VisibilityPassName(pass) << " pass";
        }
    }
}
