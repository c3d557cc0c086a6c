// Render parts from scripts: the four methods, RenderAll with overrides, and
// a pass whose override scripts change the render list under it.
#include <gtest/gtest.h>

#include "libcomponents/renderparts.h"
#include "scriptfixture.h"

class RenderPartsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // calls: the node names the override functions received, in order.
        ASSERT_EQ(Run("calls = {}\n"
                      "function mark(name) calls[#calls + 1] = name end\n"
                      "function counts(...)\n"
                      "  local r = {}\n"
                      "  for i, n in ipairs({...}) do r[i] = tostring(RenderCount(n)) end\n"
                      "  return table.concat(r, ',')\n"
                      "end\n"),
                  "");
    }

    // The cast is unchecked, so this is only for nodes created as Ball.
    BallNode* Ball(const char* name) { return static_cast<BallNode*>(FindNodeByName(name)); }
};

// An override replaces drawing, so a's count stays 0 while b counts 1. Traced over the later
// passes: the override set directly on b passes "someone else" to mark. Clearing a's override with
// '' lets a draw again. The passes add a, someone else, then someone else, and end with both
// counts at 1.
TEST_F(RenderPartsTest, OverrideReplacesRenderUntilRemoved)
{
    ASSERT_EQ(Run("CreateNode(Ball, 'a') CreateNode(Ball, 'b') CreateNode(Lamp, 'l')"), "");
    ASSERT_EQ(Run("IRender.SetOveride('a', 'mark') RenderAll()"), "");
    EXPECT_EQ(Eval("counts('a', 'b'), join(calls)"), "0,1,a");
    // The override carries the node name it was given, not the part's.
    ASSERT_EQ(Run("IRender.SetOveride('a', 'mark') IRender.SetOveride('b', 'mark')"), "");
    Ball("b")->SetOveride("someone else", "mark");
    ASSERT_EQ(Run("RenderAll() IRender.SetOveride('a', '') RenderAll()"), "");
    EXPECT_EQ(Eval("counts('a', 'b'), join(calls)"), "1,1,a,a,someone else,someone else");
}

// RenderAll follows g_RenderList and ignores m_bEnabled. a, flagged on but off the list, stays at
// 0. b, flagged off but listed, draws. Enable appends, so the list ends as a then b.
TEST_F(RenderPartsTest, ListMembershipNotTheFlagDecides)
{
    ASSERT_EQ(Run("CreateNode(Ball, 'a') CreateNode(Ball, 'b') IRender.Disable('a')"), "");
    Ball("a")->m_bEnabled = 1;
    Ball("b")->m_bEnabled = 0;
    ASSERT_EQ(Run("RenderAll()"), "");
    EXPECT_EQ(Eval("counts('a', 'b')"), "0,1");
    ASSERT_EQ(Run("IRender.Disable('b') IRender.Enable('a') IRender.Enable('b') RenderAll()"), "");
    EXPECT_EQ(Eval("counts('a', 'b')"), "1,2");
    EXPECT_EQ(g_RenderList, (std::vector<IRender*>{Ball("a"), Ball("b")}));
}

// IRender.Render counts one draw per call and never calls the override, so calls stays empty.
TEST_F(RenderPartsTest, RenderMethodIgnoresTheOverride)
{
    ASSERT_EQ(Run("CreateNode(Ball, 'a') IRender.SetOveride('a', 'mark') IRender.Render('a') IRender.Render('a')"), "");
    EXPECT_EQ(Eval("counts('a'), #calls"), "2,0");
}

// Names reach the methods as text, so 7 and 7.0 both find the node "7". Disable takes its part off
// the render list and Enable puts it back.
TEST_F(RenderPartsTest, MethodsFindNodesByNameText)
{
    ASSERT_EQ(Run("CreateNode(Ball, 7) IRender.Disable(7)"), "");
    EXPECT_TRUE(g_RenderList.empty());
    ASSERT_EQ(Run("IRender.Enable(7.0)"), ""); // the text of 7.0 is "7"
    EXPECT_EQ(g_RenderList.size(), 1u);
    ASSERT_EQ(Run("IRender.SetOveride(7, 'mark') RenderAll()"), "");
    EXPECT_EQ(Eval("join(calls)"), "7");
}

// Missing nodes and nodes without a render part (the Lamp) are skipped with no result and no
// error.
TEST_F(RenderPartsTest, UnknownNodesAndNodesWithoutAPartAreIgnored)
{
    ASSERT_EQ(Run("CreateNode(Lamp, 'l')"), "");
    for (const char* call : {"IRender.Render('nobody')", "IRender.Enable('l')", "IRender.Disable('nobody')",
                             "IRender.SetOveride('l', 'mark')"})
    {
        SCOPED_TRACE(call);
        EXPECT_EQ(Eval(std::string("select('#', ") + call + ")"), "0");
    }
    EXPECT_TRUE(g_RenderList.empty());
}

// Each method raises its own fixed text for a wrong count or a wrong argument type. Render's and
// Enable's texts name IUpdate. The colon form passes IRender as an extra first argument, making
// two. No failed call leaves an override or a draw behind.
TEST_F(RenderPartsTest, WrongArgumentsRaiseEachMethodsText)
{
    const char* render = "error: [ERROR] Incorrect number of args for IUpdate::Update";
    const char* enable = "error: [ERROR] Incorrect number of args for IUpdate::RenderEnable";
    const char* disable = "error: [ERROR] Incorrect number of args for IRender::RenderDisable";
    const char* setOveride = "error: [ERROR] Incorrect number of args for IRender::RenderSetOveride";
    struct Case
    {
        const char* call;
        const char* error;
    } cases[] = {
        {"IRender.Render()", render},
        {"IRender.Render('a', 'b')", render},
        {"IRender.Render({})", render},
        {"IRender.Enable()", enable},
        {"IRender.Enable(nil)", enable},
        {"IRender:Enable('a')", enable},
        {"IRender.Disable()", disable},
        {"IRender.Disable(true)", disable},
        {"IRender.SetOveride('a')", setOveride},
        {"IRender.SetOveride('a', 'b', 'c')", setOveride},
        {"IRender.SetOveride('a', {})", setOveride},
        {"IRender.SetOveride(nil, 'mark')", setOveride},
    };
    ASSERT_EQ(Run("CreateNode(Ball, 'a')"), "");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Eval(c.call), c.error);
    }
    EXPECT_EQ(Ball("a")->m_pOverride, nullptr);
    EXPECT_EQ(Ball("a")->m_nRenderCount, 0);
}

// Node names and function names are only used for lookup, never compiled. The quoted name reaches
// mark unchanged, the code-like function name is reported as missing, and pwned stays nil.
TEST_F(RenderPartsTest, NodeNamesAndFunctionNamesNeverRunAsCode)
{
    const char* name = "x\"); pwned = true; --";
    ASSERT_EQ(Run(std::string("CreateNode(Ball, [[") + name + "]]) IRender.SetOveride([[" + name + "]], 'mark')"), "");
    ASSERT_EQ(Run("CreateNode(Ball, 'y') IRender.SetOveride('y', 'mark(\"y\") pwned = true --')"), "");
    testing::internal::CaptureStderr();
    ASSERT_EQ(Run("RenderAll()"), "");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Eval("pwned, #calls"), "nil,1");
    EXPECT_EQ(Eval("calls[1]"), name);
    EXPECT_EQ(errors, "RenderAll: no function mark(\"y\") pwned = true -- for node y\n");
}

// Each failure writes one line to standard error: a raised error, a value that is not a function,
// or a missing name. The failing node is not counted as drawn, the pass goes on to d, and the
// stack is left empty.
TEST_F(RenderPartsTest, FailingOverrideIsReportedAndThePassGoesOn)
{
    ASSERT_EQ(Run("function broken(name) error('cannot draw ' .. name, 0) end\n"
                  "not_a_function = 3\n"
                  "for _, n in ipairs({'a', 'b', 'c', 'd'}) do CreateNode(Ball, n) end\n"
                  "IRender.SetOveride('a', 'broken') IRender.SetOveride('b', 'not_a_function')\n"
                  "IRender.SetOveride('c', 'missing')\n"),
              "");
    testing::internal::CaptureStderr();
    ASSERT_EQ(Run("RenderAll()"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot draw a\n"
                                                      "attempt to call a number value\n"
                                                      "RenderAll: no function missing for node c\n");
    EXPECT_EQ(Eval("counts('a', 'b', 'c', 'd')"), "0,0,0,1");
    EXPECT_EQ(lua_gettop(L), 0);
}

// Traced: list a,b,c,f,g (d disabled). meddle removes b and c and appends e and d, so this pass
// skips b and c, calls vanish for f, and draws g. e and d, added during the pass, wait for the
// next one. There they draw once while g reaches 2.
TEST_F(RenderPartsTest, OverridesThatChangeTheListDuringThePass)
{
    // a deletes b, disables c, creates e and enables d (listed before the pass
    // started, but disabled); f deletes its own node.
    ASSERT_EQ(Run("function meddle(name)\n"
                  "  mark(name)\n"
                  "  DeleteNode('b') IRender.Disable('c') CreateNode(Ball, 'e') IRender.Enable('d')\n"
                  "end\n"
                  "function vanish(name) mark(name) DeleteNode(name) end\n"
                  "for _, n in ipairs({'a', 'b', 'c', 'd', 'f', 'g'}) do CreateNode(Ball, n) end\n"
                  "IRender.Disable('d')\n"
                  "IRender.SetOveride('a', 'meddle') IRender.SetOveride('f', 'vanish')\n"),
              "");
    ASSERT_EQ(Run("RenderAll()"), "");
    EXPECT_EQ(Eval("join(calls), counts('c', 'd', 'e', 'g'), NodeExists('b'), NodeExists('f')"),
              "a,f,0,0,0,1,false,false");
    ASSERT_EQ(Run("calls = {} RenderAll()"), "");
    EXPECT_EQ(Eval("join(calls), counts('c', 'd', 'e', 'g')"), "a,0,1,1,2");
}

// The override restarts RenderAll without limit until the interpreter's stack overflow error. That
// error is reported like any other override failure, b is still drawn, and the stack ends empty.
TEST_F(RenderPartsTest, OverrideCallingRenderAllEndsInAReportedError)
{
    ASSERT_EQ(Run("function again(name) RenderAll() end CreateNode(Ball, 'a') CreateNode(Ball, 'b')"
                  "IRender.SetOveride('a', 'again')"),
              "");
    testing::internal::CaptureStderr();
    ASSERT_EQ(Run("RenderAll()"), "");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("stack overflow"), std::string::npos) << errors;
    EXPECT_GT(Ball("b")->m_nRenderCount, 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

// A node without a render part and an unknown name both give null.
TEST_F(RenderPartsTest, GetRenderPart)
{
    ASSERT_EQ(Run("CreateNode(Ball, 'a') CreateNode(Lamp, 'l')"), "");
    EXPECT_EQ(GetRenderPart("a"), static_cast<IRender*>(Ball("a")));
    EXPECT_EQ(GetRenderPart("l"), nullptr);
    EXPECT_EQ(GetRenderPart("nobody"), nullptr);
}

// Traced: outer calls mark for a, then runs a nested pass. There a is called again, b draws,
// killer deletes b and creates n, and d draws. Back in the outer pass, b is skipped, killer finds
// no b, and d draws a second time. n is never drawn, and no pass stays registered afterwards.
TEST_F(RenderPartsTest, PartDeletedInANestedPassIsSkippedByTheOuterPass)
{
    // a starts a nested pass once; in it c deletes b and creates n, which may
    // take b's address. Neither pass may draw n or reach b again.
    ASSERT_EQ(Run("nested = false\n"
                  "function outer(name) mark(name) if not nested then nested = true RenderAll() end end\n"
                  "function killer(name)\n"
                  "  mark(name)\n"
                  "  if NodeExists('b') then DeleteNode('b') CreateNode(Ball, 'n') end\n"
                  "end\n"
                  "for _, n in ipairs({'a', 'b', 'c', 'd'}) do CreateNode(Ball, n) end\n"
                  "IRender.SetOveride('a', 'outer') IRender.SetOveride('c', 'killer')\n"
                  "RenderAll()\n"),
              "");
    EXPECT_EQ(Eval("join(calls), counts('n', 'd'), NodeExists('b')"), "a,a,c,c,0,2,false");
    EXPECT_EQ(g_pRenderPasses, nullptr);
}
