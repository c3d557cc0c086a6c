// Numbers given as words on a command line: the whole word or nothing, and
// a refused word leaves the value as it was.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "libutil/argnumber.h"

TEST(ParseFloat, TakesOnlyAWholeFiniteNumber)
{
    struct Case
    {
        const char* text;
        bool read;
        float value; // what is left in the value, which starts at 7
    } cases[] = {
        {"1.5", true, 1.5f},   {"-3", true, -3.0f},  {"2e3", true, 2000.0f}, {"  4", true, 4.0f},
        {"0x10", true, 16.0f}, {"", false, 7.0f},    {"1.5x", false, 7.0f},  {"4 ", false, 7.0f},
        {"x", false, 7.0f},    {"inf", false, 7.0f}, {"-inf", false, 7.0f},  {"nan", false, 7.0f},
        {"1e39", false, 7.0f}, {"--1", false, 7.0f}, {"-", false, 7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        float value = 7.0f;
        EXPECT_EQ(c.read, ParseFloat(c.text, value));
        EXPECT_EQ(c.value, value);
    }
}

TEST(ParseLong, TakesOnlyAWholeDecimalNumberInItsRange)
{
    const std::string aboveLong = std::to_string(LONG_MAX) + "0";
    struct Case
    {
        const char* text;
        long low, high;
        bool read;
        long value; // what is left in the value, which starts at 7
    } cases[] = {
        {"1", 1, 10, true, 1},
        {"10", 1, 10, true, 10},
        {"0", 1, 10, false, 7},
        {"11", 1, 10, false, 7},
        {"-5", -5, 5, true, -5},
        {"010", 0, 100, true, 10}, // decimal, not octal
        {"0x10", 0, 100, false, 7},
        {"2.0", 0, 100, false, 7},
        {"", 0, 100, false, 7},
        {"5 ", 0, 100, false, 7},
        {"4294967295", 0, 0xffffffffL, true, 4294967295L},
        {aboveLong.c_str(), LONG_MIN, LONG_MAX, false, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        long value = 7;
        EXPECT_EQ(c.read, ParseLong(c.text, c.low, c.high, value));
        EXPECT_EQ(c.value, value);
    }
}
