// The cells the picture's rays reach (quorlin-vischeck's floor for a pass):
// the blocks that follow only the corners of a block whose rays all leave
// through the same faces count what following every pixel's ray counts, on
// shapes where openings meet at corners, windows look onto larger openings
// and doorways are cut into walls; and no pass that misses nothing enters
// fewer.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "levels.h"
#include "objects/camera.h"
#include "objects/placement.h"
#include "objects/viewer.h"
#include "tools/vischeck/rays.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/portal.h"

namespace
{
    // A small picture keeps the literal count quick; the blocks still split
    // down to single pixels.
    const int kPicture = 96;
}

TEST(RayCells, TheBlocksCountWhatEveryPixelsRayCounts)
{
    for (const char* shape : {"open-plan", "mixed", "window", "wide-row"})
    {
        BoxLevel box;
        ASSERT_TRUE(MakeShapeLevel(shape, box));
        std::vector<Cell> cells;
        std::string error;
        ASSERT_TRUE(testlevel::Build(box, cells, error)) << error;
        Camera camera(&cells[0]);
        Viewer::SetUp(camera);
        Vischeck::RayCells blocks(cells, kPicture), literal(cells, kPicture);
        literal.SetEveryPixel(true);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        size_t reachedBeyond = 0;
        for (int trial = 0; trial < 40; ++trial)
        {
            const size_t index = random() % cells.size();
            XVector low, high;
            Placements::Bounds(cells[index], low, high);
            const Placement placement = Placements::InBox(index, low, high, 0.3f, [&]() { return unit(random); });
            camera.PlaceAt(&cells[index], placement.m_vPosition, placement.m_fYaw);
            camera.SetPass(VisibilityPass::Exact);
            camera.UpdateVisibility();
            std::vector<char> fromBlocks, fromPixels;
            const size_t count = blocks.Trace(camera, fromBlocks);
            ASSERT_EQ(count, literal.Trace(camera, fromPixels)) << shape << ", trial " << trial;
            ASSERT_EQ(fromBlocks, fromPixels) << shape << ", trial " << trial;
            // The exact pass misses nothing: it enters every cell reached.
            for (size_t c = 0; c < cells.size(); ++c)
            {
                if (fromBlocks[c])
                    EXPECT_TRUE(camera.HasVisitedCell(&cells[c])) << shape << ", trial " << trial << ", cell " << c;
            }
            reachedBeyond += count > 1 ? 1 : 0;
        }
        // The views reach past their own cells, or nothing was compared.
        EXPECT_GT(reachedBeyond, 10u) << shape;
        UnlistObject(cells[0], &camera);
    }
}
