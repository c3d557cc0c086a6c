// Argument binder: capture rules, getter defaults and truncations, result
// counting and release, driven through a real interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "libluabinder/luabinder.h"

namespace
{
    // What the probe function read back from its capture.
    struct Reading
    {
        // Starts at -1 so a Reading that Probe never touched can be told apart from a failed
        // capture, which stores 0. Probe overwrites it straight away with the result of
        // LB_GetArgs.
        int captured = -1;
        // Stays -1 when the capture holds no entries, because Probe copies the first entry's kind
        // only when g_nArgs is above zero.
        int32_t kind = -1;
        int8_t c = 0;
        int32_t i = 0;
        int16_t s = 0;
        int32_t l = 0;
        float f = 0.0f;
        double d = 0.0;
        std::string text;
        bool hasText = false;
    };

    // Argument count that Probe demands from LB_GetArgs. SetUp puts it back to 1, and one script
    // case raises it to 2 to force a failed capture.
    int g_nExpected = 1;
    Reading g_Reading;

    // Captures g_nExpected arguments, reads argument 1 with every getter and
    // returns with the capture released.
    int Probe(lua_State* L)
    {
        // Cleared first so that a failed capture, which returns before any getter runs, leaves no
        // values from an earlier call.
        g_Reading = Reading();
        g_Reading.captured = LB_GetArgs(L, g_nExpected);
        // A failed capture returns zero results to the script, and the select('#') check in the
        // script case relies on that.
        if (!g_Reading.captured)
            return 0;
        if (g_nArgs > 0)
            g_Reading.kind = g_aArgs[0].kind;
        g_Reading.c = LB_GetChar(0);
        g_Reading.i = LB_GetInt(0);
        g_Reading.s = LB_GetShort(0);
        g_Reading.l = LB_GetLong(0);
        g_Reading.f = LB_GetFloat(0);
        g_Reading.d = LB_GetDouble(0);
        const char* text = LB_GetString(0);
        g_Reading.hasText = text != nullptr;
        if (text)
            g_Reading.text = text;
        // LB_Return releases the capture and hands back the push count. Probe pushes nothing, so
        // scripts get no results from it.
        return LB_Return();
    }

    // Pushes one result of each kind without capturing anything first.
    int PushAll(lua_State* L)
    {
        // A nonzero value such as 2 reaches the script as true. Every push here adds to g_nReturns
        // even with no capture held, so the count reaches 8.
        LB_PushBool(L, 2);
        LB_PushChar(L, -5);
        LB_PushInt(L, -70000);
        LB_PushShort(L, -300);
        LB_PushLong(L, 123456);
        LB_PushFloat(L, 0.5f);
        LB_PushDouble(L, 2.25);
        LB_PushString(L, "text");
        // Returns the number of pushes since the counter was last reset, and SetUp sets it to
        // zero.
        return g_nReturns;
    }

    class BinderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            L = LuaCompat_NewState();
            ASSERT_NE(L, nullptr);
            // The state must be set before LB_Register; the death case shows that registering
            // without one aborts.
            LB_SetState(L);
            LB_Register("Probe", Probe);
            g_nExpected = 1;
            // Cleared here because releasing a capture leaves the counter as it is; only a new
            // capture resets it.
            g_nReturns = 0;
        }

        void TearDown() override
        {
            // Releases any capture a case left held before the state closes. It then clears the
            // binder's state so no later call reaches the closed one.
            LB_FreeArgs();
            lua_close(L);
            LB_SetState(nullptr);
        }

        // Runs a chunk; the error text, or "" when it ran.
        std::string Run(const std::string& code)
        {
            // A load failure and a run failure both leave their error object on top of the stack,
            // and messages carry the chunk name "test".
            if (luaL_loadbuffer(L, code.data(), code.size(), "test") == 0 && lua_pcall(L, 0, 0, 0) == 0)
                return "";
            std::string error = lua_tostring(L, -1);
            // Popping the message keeps the stack at the same level between several Run calls in
            // one case.
            lua_pop(L, 1);
            return error;
        }

        lua_State* L = nullptr;
    };
}

TEST_F(BinderTest, CaptureConvertsOnceAndGettersTruncate)
{
    // Each integer getter keeps only the low bits of the truncated number. For 300, char gives 300
    // - 256 = 44. For 70000, char gives 70000 mod 256 = 112 and short gives 70000 - 65536 = 4464.
    // The value 2^31 + 5 = 2147483653 wraps to 2147483653 - 2^32 = -2147483643 as an int, while
    // char and short keep 5. The value 1e300 reads as 0. Numeric strings capture as numbers and
    // booleans as 1 or 0; nil, tables, functions and coroutines capture as ARG_NONE.
    struct Case
    {
        const char* argument;
        int32_t kind;
        int c, i, s;
        double d;
        const char* text; // null: LB_GetString gives null
    } cases[] = {
        {"3.7", ARG_NUMBER, 3, 3, 3, 3.7, nullptr},
        {"-3.7", ARG_NUMBER, -3, -3, -3, -3.7, nullptr},
        {"300.0", ARG_NUMBER, 44, 300, 300, 300.0, nullptr},
        {"70000", ARG_NUMBER, 112, 70000, 4464, 70000.0, nullptr},
        {"2^31 + 5", ARG_NUMBER, 5, -2147483643, 5, 2147483653.0, nullptr},
        {"-2^32 - 1", ARG_NUMBER, -1, -1, -1, -4294967297.0, nullptr},
        {"1e300", ARG_NUMBER, 0, 0, 0, 1e300, nullptr},
        {"'12'", ARG_NUMBER, 12, 12, 12, 12.0, nullptr},
        {"' 0x10 '", ARG_NUMBER, 16, 16, 16, 16.0, nullptr},
        {"'abc'", ARG_STRING, 0, 0, 0, 0.0, "abc"},
        {"''", ARG_STRING, 0, 0, 0, 0.0, ""},
        {"true", ARG_NUMBER, 1, 1, 1, 1.0, nullptr},
        {"false", ARG_NUMBER, 0, 0, 0, 0.0, nullptr},
        {"nil", ARG_NONE, 0, 0, 0, 0.0, nullptr},
        {"{}", ARG_NONE, 0, 0, 0, 0.0, nullptr},
        {"print", ARG_NONE, 0, 0, 0, 0.0, nullptr},
        {"coroutine.create(function() end)", ARG_NONE, 0, 0, 0, 0.0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        ASSERT_EQ(Run(std::string("Probe(") + c.argument + ")"), "");
        EXPECT_EQ(g_Reading.captured, 1);
        EXPECT_EQ(g_Reading.kind, c.kind);
        EXPECT_EQ(g_Reading.c, c.c);
        EXPECT_EQ(g_Reading.i, c.i);
        EXPECT_EQ(g_Reading.l, c.i);
        EXPECT_EQ(g_Reading.s, c.s);
        EXPECT_EQ(g_Reading.d, c.d);
        // The float getter must match the captured double rounded once to float; for example, 3.7
        // gives 3.7f.
        EXPECT_EQ(g_Reading.f, static_cast<float>(c.d));
        EXPECT_EQ(g_Reading.hasText, c.text != nullptr);
        if (c.text)
        {
            EXPECT_EQ(g_Reading.text, c.text);
        }
    }
}

// Not-a-number and both infinities read as 0 in every integer getter, just as the out-of-range
// 1e300 does.
TEST_F(BinderTest, NaNAndInfinityReadAsZeroIntegers)
{
    for (const char* argument : {"0/0", "1/0", "-1/0"})
    {
        SCOPED_TRACE(argument);
        ASSERT_EQ(Run(std::string("Probe(") + argument + ")"), "");
        EXPECT_EQ(g_Reading.i, 0);
        EXPECT_EQ(g_Reading.c, 0);
        EXPECT_EQ(g_Reading.s, 0);
    }
}

TEST_F(BinderTest, EntriesOfMixedArgumentsKeepTheirPositions)
{
    // Values are pushed straight onto the stack and captured outside a script call. LB_GetArgs
    // checks the count against the whole stack, and index 0 is its bottom.
    lua_pushnumber(L, 3.7);
    lua_pushstring(L, "abc");
    lua_pushboolean(L, 1);
    lua_pushnil(L);
    ASSERT_EQ(LB_GetArgs(L, 4), 1);
    EXPECT_EQ(g_nArgs, 4);
    EXPECT_EQ(LB_GetInt(0), 3);
    EXPECT_EQ(LB_GetFloat(0), 3.7f);
    // A captured number has no string form and a captured string has no numeric value, so the
    // getter of the other kind gives its default.
    EXPECT_EQ(LB_GetString(0), nullptr);
    EXPECT_STREQ(LB_GetString(1), "abc");
    EXPECT_EQ(LB_GetInt(1), 0);
    EXPECT_EQ(LB_GetDouble(2), 1.0);
    EXPECT_EQ(LB_GetDouble(3), 0.0);
    EXPECT_EQ(LB_GetString(3), nullptr);
    // Negative and past-the-end indexes give the defaults instead of failing.
    for (int index : {-1, 4, 1000})
    {
        EXPECT_EQ(LB_GetInt(index), 0);
        EXPECT_EQ(LB_GetDouble(index), 0.0);
        EXPECT_EQ(LB_GetString(index), nullptr);
    }
    // With nothing pushed the result count is 0, and the release empties both the entry array and
    // its count.
    EXPECT_EQ(LB_Return(), 0);
    EXPECT_EQ(g_aArgs, nullptr);
    EXPECT_EQ(g_nArgs, 0);
}

TEST_F(BinderTest, WrongCountPrintsAndChangesNothing)
{
    // A capture still held, and a counter with pushes in it.
    lua_pushstring(L, "held");
    ASSERT_EQ(LB_GetArgs(L, 1), 1);
    LB_PushInt(L, 1);
    // The capture holds "held" and the counter holds 1. Clearing the stack afterwards leaves the
    // captured copy untouched.
    lua_settop(L, 0);
    // Kept to show that the failed captures neither free nor replace the array.
    LB_Arg* held = g_aArgs;

    // Wrong counts on both sides of 1: an empty stack and a stack of two values.
    for (int count : {0, 2})
    {
        SCOPED_TRACE(count);
        for (int i = 0; i < count; ++i)
            lua_pushnumber(L, i);
        testing::internal::CaptureStdout();
        EXPECT_EQ(LB_GetArgs(L, 1), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] Incorrect Number of arguments specified\n");
        EXPECT_EQ(g_aArgs, held);
        EXPECT_EQ(g_nArgs, 1);
        EXPECT_EQ(g_nReturns, 1);
        EXPECT_STREQ(LB_GetString(0), "held");
        // Empties the stack so the next count starts from nothing.
        lua_settop(L, 0);
    }
}

TEST_F(BinderTest, NoArgumentsCaptureAndReturnCountsPushes)
{
    // A zero-argument capture on an empty stack succeeds with no entries, so every index reads the
    // default.
    ASSERT_EQ(LB_GetArgs(L, 0), 1);
    EXPECT_EQ(g_nArgs, 0);
    EXPECT_EQ(g_nReturns, 0);
    EXPECT_EQ(LB_GetInt(0), 0);
    LB_PushInt(L, 7);
    LB_PushString(L, "seven");
    // The result count is the two pushes made after the capture.
    EXPECT_EQ(LB_Return(), 2);
    EXPECT_EQ(g_aArgs, nullptr);
    // Release leaves the counter; only a capture resets it.
    EXPECT_EQ(g_nReturns, 2);
    LB_FreeArgs();
    EXPECT_EQ(g_nReturns, 2);
}

TEST_F(BinderTest, SecondCaptureReleasesTheFirst)
{
    // Under the leak checker the strings of the first capture must not leak.
    lua_pushstring(L, "first");
    lua_pushstring(L, "also first");
    ASSERT_EQ(LB_GetArgs(L, 2), 1);
    LB_PushBool(L, 1);
    lua_settop(L, 0);
    lua_pushstring(L, "second");
    // The second capture frees the first capture's two strings and resets the counter from
    // PushBool's 1 to 0.
    ASSERT_EQ(LB_GetArgs(L, 1), 1);
    EXPECT_EQ(g_nArgs, 1);
    EXPECT_EQ(g_nReturns, 0);
    EXPECT_STREQ(LB_GetString(0), "second");
    // Index 1 was valid in the first capture but lies past the second capture's single entry.
    EXPECT_EQ(LB_GetString(1), nullptr);
}

TEST_F(BinderTest, CapturedStringIsACopy)
{
    lua_pushstring(L, "original");
    ASSERT_EQ(LB_GetArgs(L, 1), 1);
    lua_settop(L, 0);
    // A full collection after the stack is cleared can reclaim the Lua string. Text that can still
    // be read therefore means the capture owns its own copy.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_STREQ(LB_GetString(0), "original");
    EXPECT_NE(LB_GetString(0), nullptr);
}

TEST_F(BinderTest, PushesReachTheScriptAndCountOutsideACapture)
{
    LB_Register("PushAll", PushAll);
    ASSERT_EQ(Run("local r = {PushAll()}\n"
                  "assert(#r == 8)\n"
                  "assert(r[1] == true and r[2] == -5 and r[3] == -70000 and r[4] == -300)\n"
                  "assert(r[5] == 123456 and r[6] == 0.5 and r[7] == 2.25 and r[8] == 'text')\n"),
              "");
    // Eight pushes were counted even though no capture was taken before them.
    EXPECT_EQ(g_nReturns, 8);
}

TEST_F(BinderTest, ProbeReturnsItsPushCountThroughAScript)
{
    // With two arguments demanded, Probe(1) fails, prints the message and gives the script zero
    // results. Probe(1, 2) succeeds, and its LB_Return leaves no capture held.
    g_nExpected = 2;
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run("assert(select('#', Probe(1)) == 0)"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] Incorrect Number of arguments specified\n");
    EXPECT_EQ(g_Reading.captured, 0);
    ASSERT_EQ(Run("Probe(1, 2)"), "");
    EXPECT_EQ(g_Reading.captured, 1);
    EXPECT_EQ(g_aArgs, nullptr);
}

TEST_F(BinderTest, RegisterReplacesAnEarlierFunction)
{
    LB_Register("Twice", PushAll);
    // The later registration replaces the earlier one, so Twice returns Probe's zero results and
    // not PushAll's eight.
    LB_Register("Twice", Probe);
    ASSERT_EQ(Run("assert(select('#', Twice('x')) == 0)"), "");
    EXPECT_EQ(g_Reading.text, "x");
}

TEST_F(BinderTest, RegisterTableDefinesMethodFields)
{
    // The {nullptr, nullptr} entry ends the list.
    static const LuaMethod methods[] = {{"Probe", Probe}, {"PushAll", PushAll}, {nullptr, nullptr}};
    LB_RegisterTable("Tools", methods);
    ASSERT_EQ(Run("assert(type(Tools) == 'table')\n"
                  "assert(type(Tools.Probe) == 'function')\n"
                  "assert(select('#', Tools.PushAll()) == 8)\n"
                  "Tools.Probe('y')\n"),
              "");
    EXPECT_EQ(g_Reading.text, "y");
}

TEST_F(BinderTest, ReportErrorPrintsTheMessageLineAndPops)
{
    lua_pushnumber(L, 1);
    lua_pushstring(L, "broken");
    testing::internal::CaptureStderr();
    // The string on top is printed with a newline and popped. A non-string object prints a fixed
    // message instead and is popped as well, so only the number pushed first remains.
    LuaCompat_ReportError(L);
    lua_newtable(L);
    LuaCompat_ReportError(L);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "broken\n(error object is not a string)\n");
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST(BinderDeathTest, RegisterWithoutAStateIsAProgrammingError)
{
    // Without a state, registering aborts, and the output must name g_pLuaState.
    LB_SetState(nullptr);
    EXPECT_DEATH(LB_Register("Probe", Probe), "g_pLuaState");
}
