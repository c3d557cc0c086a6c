// Node base and render parts: the render list, overrides, and interface
// lookup through component nodes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "libcomponents/node.h"
#include "scriptfixture.h"

namespace
{
    // Builds a vector from a braced list so that EXPECT_EQ can compare it with g_RenderList in
    // order.
    std::vector<IRender*> Listed(std::initializer_list<IRender*> parts) { return std::vector<IRender*>(parts); }
}

TEST(RenderListTest, NewPartIsListedOnceAndEnableDoesNotRepeatIt)
{
    // The list must start empty, because the parts in each test are locals that remove themselves
    // when destroyed.
    ASSERT_TRUE(g_RenderList.empty());
    IRender a;
    IRender b;
    // A new part starts enabled and without an override.
    EXPECT_EQ(a.m_bEnabled, 1);
    EXPECT_EQ(a.m_pOverride, nullptr);
    a.Enable();
    // Construction alone listed both parts in order, and Enable on the already listed a does not
    // add it again.
    EXPECT_EQ(g_RenderList, Listed({&a, &b}));
}

TEST(RenderListTest, DisableThenEnableMovesThePartToTheEnd)
{
    IRender a, b, c;
    b.Disable();
    EXPECT_EQ(b.m_bEnabled, 0);
    EXPECT_EQ(g_RenderList, Listed({&a, &c}));
    // A second Disable on an unlisted part leaves the list as it was.
    b.Disable();
    EXPECT_EQ(g_RenderList, Listed({&a, &c}));
    b.Enable();
    EXPECT_EQ(b.m_bEnabled, 1);
    // Enabling again appends the part after the ones already listed.
    EXPECT_EQ(g_RenderList, Listed({&a, &c, &b}));
}

TEST(RenderListTest, DestroyingAPartUnlistsItOnlyIfListed)
{
    IRender a;
    {
        IRender enabled;
        EXPECT_EQ(g_RenderList, Listed({&a, &enabled}));
    }
    EXPECT_EQ(g_RenderList, Listed({&a}));
    {
        IRender disabled;
        disabled.Disable();
    }
    // Destroying a disabled part leaves the listed parts untouched.
    EXPECT_EQ(g_RenderList, Listed({&a}));
}

TEST(RenderOverrideTest, SecondSetReplacesBothStringsAndEmptyFunctionRemoves)
{
    IRender part;
    // An empty function name creates no override.
    part.SetOveride("", "");
    EXPECT_EQ(part.m_pOverride, nullptr);
    part.SetOveride("node", "draw");
    ASSERT_NE(part.m_pOverride, nullptr);
    RenderOverride* first = part.m_pOverride;
    part.SetOveride("other", "paint");
    // A second set reuses the same override object and replaces both strings.
    EXPECT_EQ(part.m_pOverride, first);
    EXPECT_EQ(part.m_pOverride->m_Node, "other");
    EXPECT_EQ(part.m_pOverride->m_Function, "paint");
    // Its own strings as arguments.
    part.SetOveride(part.m_pOverride->m_Function, part.m_pOverride->m_Node);
    EXPECT_EQ(part.m_pOverride->m_Node, "paint");
    EXPECT_EQ(part.m_pOverride->m_Function, "other");
    // An empty function removes the override even when the node name is not empty.
    part.SetOveride("other", "");
    EXPECT_EQ(part.m_pOverride, nullptr);
    // A part destroyed with an override frees it (checked by the leak checker).
    part.SetOveride("node", "draw");
}

TEST(NodeTest, NodeWithoutComponentsAnswersFalseAndNullsTheOutPointer)
{
    Node node;
    EXPECT_TRUE(node.m_Components.empty());
    for (int identifier : {int(IID_RENDER), int(IID_GAME_ENTITY), 0, -1})
    {
        // out is preset to a non-null value so the test can see QueryInterface clear it on
        // failure.
        void* out = &node;
        EXPECT_FALSE(node.QueryInterface(identifier, &out));
        EXPECT_EQ(out, nullptr);
    }
}

using NodeComponentTest = ScriptTest;

TEST_F(NodeComponentTest, ComponentsAreAskedInOrderById)
{
    ASSERT_EQ(Run("CreateNode(Lamp, 'plain') CreateNode(Ball, 'ball')"), "");
    Node* plain = FindNodeByName("plain");
    Node* ball = FindNodeByName("ball");
    ASSERT_TRUE(plain && ball);

    Node owner;
    // An unknown id, a node without the interface, then one with it.
    owner.m_Components = {9999, plain->m_nId, ball->m_nId};
    void* out = nullptr;
    ASSERT_TRUE(owner.QueryInterface(IID_RENDER, &out));
    // The search skips the unknown id and the Lamp, and stops at the Ball, returning its interface
    // part.
    EXPECT_EQ(out, static_cast<IRender*>(static_cast<BallNode*>(ball)));
    ASSERT_TRUE(owner.QueryInterface(IID_GAME_ENTITY, &out));
    EXPECT_EQ(out, static_cast<IGameEntity*>(static_cast<BallNode*>(ball)));

    // Once the component is deleted its id leads nowhere.
    ASSERT_EQ(Run("DeleteNode('ball')"), "");
    // Preset again so the failed query must write null.
    out = &owner;
    EXPECT_FALSE(owner.QueryInterface(IID_RENDER, &out));
    EXPECT_EQ(out, nullptr);
}
