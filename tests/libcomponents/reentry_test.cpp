// Script code that runs inside a native script function: __index
// metamethods met by RenderAll's lookup, and __gc finalizers that the
// collector runs whenever a native function allocates (pushing a name,
// turning a number into text). Such code deletes nodes, renames overrides
// and raises errors while the function is still at work. Under the sanitizer
// build each case here was a use after free, a wild read or a leak.
#include <gtest/gtest.h>

#include "libcomponents/renderparts.h"
#include "scriptfixture.h"

class ReentryTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // trap(f): a garbage object whose finalizer runs f. With the pause at
        // 0 the collector takes a step at every allocation, so the finalizer
        // runs inside whatever native function allocates next.
        ASSERT_EQ(Run("function trap(f)\n"
                      "  local p = newproxy(true)\n"
                      "  getmetatable(p).__gc = f\n"
                      "end\n"
                      "function eager() collectgarbage('setpause', 0) collectgarbage('setstepmul', 100) end\n"
                      "function relaxed() collectgarbage('setpause', 200) collectgarbage('setstepmul', 200) end\n"
                      "function delete_all() for _, n in ipairs(ListNodes()) do DeleteNode(n) end end\n"),
                  "");
    }

    void TearDown() override
    {
        EXPECT_EQ(g_pRenderPasses, nullptr);
        EXPECT_EQ(lua_gettop(L), 0);
        ScriptTest::TearDown();
    }

    // Runs RenderAll and returns what it wrote on standard error.
    std::string RenderAllErrors()
    {
        testing::internal::CaptureStderr();
        std::string result = Run("RenderAll()");
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, "");
        return errors;
    }
};

TEST_F(ReentryTest, RenderAllLookupThatDeletesTheNode)
{
    struct Case
    {
        const char* setup;    // gives the override of 'a' a lookup that deletes 'a'
        const char* function; // the override's function name
        const char* errors;   // what RenderAll reports
    } cases[] = {
        // A table in the qualified name answers through __index.
        {"Lib = setmetatable({}, {__index = function() DeleteNode('a') return function(n) drawn = n end end})",
         "Lib.draw", ""},
        {"Lib = setmetatable({}, {__index = function() DeleteNode('a') end})", "Lib.draw",
         "RenderAll: no function Lib.draw for node a\n"},
        // The globals table answers a name it lacks through __index.
        {"setmetatable(_G, {__index = function(t, k) if k == 'missing' then DeleteNode('a') end end})", "missing",
         "RenderAll: no function missing for node a\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setup);
        ASSERT_EQ(Run("setmetatable(_G, nil) CreateNode(Ball, 'a') CreateNode(Ball, 'b')"), "");
        ASSERT_EQ(Run(c.setup), "");
        ASSERT_EQ(Run(std::string("IRender.SetOveride('a', '") + c.function + "')"), "");
        EXPECT_EQ(RenderAllErrors(), c.errors);
        EXPECT_EQ(Eval("NodeExists('a'), RenderCount('b')"), "false,1");
        ASSERT_EQ(Run("setmetatable(_G, nil) DeleteNode('b')"), "");
    }
    EXPECT_EQ(Eval("drawn"), "a");
}

TEST_F(ReentryTest, RenderAllLookupThatShortensTheOverride)
{
    // While Lib.longer_name.draw is looked up, the override becomes x: the
    // lookup goes on with the name it started with, and the next pass uses x.
    ASSERT_EQ(Run("CreateNode(Ball, 'a')\n"
                  "drawn = {}\n"
                  "function x(n) drawn[#drawn + 1] = 'x:' .. n end\n"
                  "Lib = setmetatable({}, {__index = function()\n"
                  "  IRender.SetOveride('a', 'x')\n"
                  "  return {draw = function(n) drawn[#drawn + 1] = 'lib:' .. n end}\n"
                  "end})\n"
                  "IRender.SetOveride('a', 'Lib.longer_name.draw')\n"),
              "");
    EXPECT_EQ(RenderAllErrors(), "");
    EXPECT_EQ(RenderAllErrors(), "");
    EXPECT_EQ(Eval("join(drawn)"), "lib:a,x:a");
}

TEST_F(ReentryTest, ListNodesWhileAFinalizerDeletesTheNodes)
{
    // The listing shows the nodes as they were when it began, in name order,
    // even when a finalizer run by one of its pushes deletes them all.
    ASSERT_EQ(Run("function refill() for i = 1, 300 do if not NodeExists('n' .. i) then CreateNode(Ball, 'n' .. i) end "
                  "end end\n"
                  "hits = 0\n"
                  "for round = 1, 40 do\n"
                  "  refill() trap(delete_all) eager()\n"
                  "  local listed = ListNodes(Ball)\n"
                  "  relaxed()\n"
                  "  for i = 2, #listed do assert(listed[i - 1] < listed[i]) end\n"
                  "  if #listed == 300 and not NodeExists(listed[1]) then hits = hits + 1 end\n"
                  "end\n"),
              "");
    EXPECT_NE(Eval("hits"), "0");
}

TEST_F(ReentryTest, SetOverideWhoseNumberTextDeletesTheNode)
{
    // Turning 12 into the function name "12" allocates; the finalizer that
    // allocation runs deletes the node, which then gets no override.
    ASSERT_EQ(Run("hits = 0\n"
                  "for i = 1, 2000 do\n"
                  "  if not NodeExists('a') then CreateNode(Ball, 'a') end\n"
                  "  trap(function() if NodeExists('a') then DeleteNode('a') end end)\n"
                  "  eager()\n"
                  "  local existed = NodeExists('a')\n"
                  "  IRender.SetOveride('a', 12 + i)\n"
                  "  relaxed()\n"
                  "  if existed and not NodeExists('a') then hits = hits + 1 end\n"
                  "end\n"),
              "");
    EXPECT_NE(Eval("hits"), "0");
    BallNode* ball = static_cast<BallNode*>(FindNodeByName("a"));
    if (ball && ball->m_pOverride)
    {
        EXPECT_EQ(ball->m_pOverride->m_Function, "2012");
    }
}

TEST_F(ReentryTest, FinalizerErrorsReachTheScriptThroughEveryFunction)
{
    // The error a finalizer raises inside ListNodes or CreateNode reaches the
    // script's pcall unchanged, and the function's own objects are released
    // (the sanitizer build checks for leaks).
    struct Case
    {
        const char* call;
    } cases[] = {
        {"ListNodes(Ball, 'Lamp')"},
        {"ListNodes()"},
        {"ListNodes({Ball})"},
        {"CreateNode(Ball, 'a rather long name that no string keeps inside itself'), "
         "CreateNode(Ball, 'a rather long name that no string keeps inside itself'), "
         "CreateNode(Lamp, 'another rather long name that no string keeps inside itself')"},
    };
    ASSERT_EQ(Run("for i = 1, 50 do CreateNode(Ball, 'n' .. i) end"), "");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Only pcall itself runs outside the protected round: it allocates
        // nothing, so no finalizer can raise its error there. Where the
        // collector's steps fall moves with the addresses tables hash, so
        // the first round whose error comes out of the function differs from
        // run to run (500 rounds were sometimes too few): after 500 the
        // rounds go on until one has, up to 5000.
        ASSERT_EQ(Run(std::string("function attempt() return pcall(function() return ") + c.call + " end) end\n" +
                      "function round()\n"
                      "  trap(function() error('finalizer failed', 0) end)\n"
                      "  eager()\n"
                      "  local ok, err = attempt()\n"
                      "  if not ok and err == 'finalizer failed' then errors = errors + 1 end\n"
                      "end\n"
                      "errors = 0\n"
                      "for i = 1, 5000 do pcall(round) if i >= 500 and errors > 0 then break end end\n"
                      "pcall(relaxed)\n"
                      "while not pcall(collectgarbage) do end\n"),
                  "");
        EXPECT_NE(Eval("errors"), "0");
    }
}

TEST_F(ReentryTest, FinalizersThatRunTheScriptLayerDuringAPass)
{
    // Finalizers run by the pass's own allocations delete, create and list
    // nodes and start passes of their own.
    ASSERT_EQ(Run("for i = 1, 30 do CreateNode(Ball, 'n' .. i) IRender.SetOveride('n' .. i, 'draw') end\n"
                  "function draw(n) local t = {n, n .. n} end\n"
                  "for round = 1, 100 do\n"
                  "  trap(function() DeleteNode('n' .. round % 30) CreateNode(Ball) RenderAll() ListNodes() end)\n"
                  "  eager() RenderAll() relaxed()\n"
                  "  collectgarbage()\n"
                  "end\n"),
              "");
}
