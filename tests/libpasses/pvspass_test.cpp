// The pvs pass: the cells the level's own visibility lists for the eye's
// cell, kept where their boxes meet the view volume, on three unit cubes in
// a row along x (a, b, c), the eye in a looking along +x.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libpasses/pass.h"
#include "libpasses/pvspass.h"
#include "objects/sceneobject.h"
#include "tempfiles.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfixtures.h"
#include "world/levelvisibility.h"

using namespace levelfixtures;

namespace
{
    std::string ThreeCells()
    {
        return CubeRecord(ALL_FACES & ~RIGHT, 0.0f, "a") + CubeRecord(ALL_FACES & ~(LEFT | RIGHT), 1.0f, "b") +
               CubeRecord(ALL_FACES & ~LEFT, 2.0f, "c");
    }

    // The eye in the middle of a, looking along +x or -x.
    PassView ViewAlong(float x)
    {
        PassView view;
        view.Set(XVector(0.5f, 0.5f, 0.5f, 1.0f), XVector(x, 0.0f, 0.0f, 0.0f), XVector(0.0f, 1.0f, 0.0f, 0.0f), 45.0f,
                 1.0f, 0.05f);
        return view;
    }

    std::string Names(const std::vector<Cell>& cells, const VisibleSet& visible)
    {
        std::string names;
        for (const Cell* cell : visible.m_Cells)
            names += char('a' + (cell - cells.data()));
        return names;
    }

    // The three cells with the record given (none: without one).
    void Load(const std::string& record, std::vector<Cell>& cells)
    {
        const testkit::TempFile file(ThreeCells() + record);
        ASSERT_TRUE(LoadLevel(file.Path(), cells));
    }
}

TEST(PvsPass, TheRowAndTheViewVolumeBothChooseTheCells)
{
    // Rows of one byte, bits 0 (a), 1 (b) and 2 (c) of each.
    const struct
    {
        const char* name;
        std::string record;
        float facing;
        const char* expected;
    } cases[] = {
        // The view volume takes c through b, as the designed pass does, but
        // a's row leaves it out.
        {"the row hides c", "CLUSTERS 3 3 1 0 1 2 03 07 07", 1.0f, "ab"},
        {"the row lists all", "CLUSTERS 3 3 1 0 1 2 07 07 07", 1.0f, "abc"},
        // b and c are listed, but lie behind the eye.
        {"the volume culls what is listed", "CLUSTERS 3 3 1 0 1 2 07 07 07", -1.0f, "a"},
        {"no rows: every cluster sees every other", "CLUSTERS 3 3 0 0 1 2", 1.0f, "abc"},
        {"a cell without a cluster is seen from none", "CLUSTERS 3 3 1 0 1 -1 07 07 07", 1.0f, "ab"},
        {"an eye without a cluster sees the whole level", "CLUSTERS 3 3 1 -1 1 2 00 00 00", 1.0f, "abc"},
        {"one cluster of two cells", "CLUSTERS 3 2 1 0 1 1 01 03", 1.0f, "a"},
        {"a level without the record: the eye's cell", "", 1.0f, "a"},
    };
    std::unique_ptr<Pass> designed = MakePass(VisibilityPass::Designed);
    std::unique_ptr<Pass> pvs = MakePass(VisibilityPass::Pvs);
    ASSERT_EQ(VisibilityPass::Pvs, pvs->Kind());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Cell> cells;
        Load(c.record, cells);
        const PassView view = ViewAlong(c.facing);
        VisibleSet visible;
        pvs->Run(view, &cells[0], visible);
        EXPECT_EQ(c.expected, Names(cells, visible));
        EXPECT_EQ(visible.m_Cells.size(), visible.m_nCellWalks);
        EXPECT_TRUE(visible.m_ViewPoints.empty());
        designed->Run(view, &cells[0], visible);
        EXPECT_EQ(c.facing > 0 ? "abc" : "a", Names(cells, visible)) << "the designed pass";
    }
}

TEST(PvsPass, ObjectsOfTheKeptCellsInTheVolumeAreVisible)
{
    std::vector<Cell> cells;
    Load("CLUSTERS 3 3 1 0 1 2 03 07 07", cells);
    // In b ahead of the eye, in b above the picture, and in c, which the row hides.
    const XVector places[3] = {XVector(1.5f, 0.5f, 0.5f, 1.0f), XVector(1.1f, 0.99f, 0.5f, 1.0f),
                               XVector(2.5f, 0.5f, 0.5f, 1.0f)};
    std::vector<std::unique_ptr<SceneObject>> objects;
    for (int i = 0; i < 3; ++i)
    {
        Cell& home = cells[i < 2 ? 1 : 2];
        objects.emplace_back(new SceneObject(&home));
        objects.back()->GetObjectType() = OBJ_POINT;
        objects.back()->GetPosition() = places[i];
    }
    std::unique_ptr<Pass> pvs = MakePass(VisibilityPass::Pvs);
    VisibleSet visible;
    pvs->Run(ViewAlong(1.0f), &cells[0], visible);
    ASSERT_EQ(1u, visible.m_Objects.size());
    EXPECT_EQ(objects[0].get(), visible.m_Objects[0]);
    for (int i = 0; i < 3; ++i)
        UnlistObject(cells[i < 2 ? 1 : 2], objects[size_t(i)].get());
}

TEST(PvsPass, TheBoxTestKeepsWhatAnyCornerOfTheVolumeMayHold)
{
    const PassView view = ViewAlong(1.0f);
    const struct
    {
        XVector low, high;
        bool meets;
    } cases[] = {
        {XVector(1, 0, 0, 1), XVector(2, 1, 1, 1), true},          // ahead
        {XVector(-2, 0, 0, 1), XVector(-1, 1, 1, 1), false},       // behind
        {XVector(2, 5, 0, 1), XVector(3, 6, 1, 1), false},         // ahead, far above the picture
        {XVector(0.4f, 0.4f, 0.4f, 1), XVector(0.6f, 0.6f, 0.6f, 1), true}, // around the eye
        {XVector(2, 0.5f, 0.5f, 1), XVector(2, 0.5f, 0.5f, 1), true}, // a point ahead
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.meets, PvsPass::BoxMeetsVolume(c.low, c.high, view.m_Volume)) << c.low.x << " " << c.low.y;
    EXPECT_TRUE(PvsPass::BoxMeetsVolume(cases[1].low, cases[1].high, Frustum())) << "no planes hold everything";
}

TEST(PvsPass, ALevelWithoutTheRecordIsRefusedInOneLine)
{
    std::vector<Cell> cells;
    Load("", cells);
    EXPECT_EQ("", PassLevelFault(VisibilityPass::Designed, cells, "plain.mod"));
    EXPECT_EQ("plain.mod: --pass pvs needs the map's own visibility, which only a level imported from a BSP map "
              "carries",
              PassLevelFault(VisibilityPass::Pvs, cells, "plain.mod"));
    std::vector<Cell> carrying;
    Load("CLUSTERS 3 1 0 0 0 0", carrying);
    EXPECT_EQ("", PassLevelFault(VisibilityPass::Pvs, carrying, "bsp.mod"));
}
