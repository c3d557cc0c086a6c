// The test bed's command line: a level, --start with or without a yaw,
// --help, GLUT's own options handed on, and mistakes refused with a reason.
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    // One row of the table: the words after the program name, the outcome expected, and the
    // options the parse must leave. For COMMAND_ERROR rows only the outcome and m_Error are
    // compared, so their other fields are left zero or empty.
    struct Case
    {
        std::vector<std::string> m_Words;
        CommandLine m_nExpected;
        std::string m_Level;
        bool m_bStart;
        float m_fX, m_fY, m_fZ, m_fYaw;
        // GLUT's own options in the order they must reach options.m_GlutArgs, each value kept
        // after its flag, e.g. "-display", ":7".
        std::vector<std::string> m_Glut;
        std::string m_Error; // a part of the reason, for COMMAND_ERROR
    };

    // Builds an argc/argv pair the way main receives it and hands it to ParseCommandLine.
    CommandLine Parse(std::vector<std::string> words, ShellOptions& options, std::string& error)
    {
        // argv[0] is the program's name, so the table's words begin at argv[1].
        words.insert(words.begin(), "quorlin");
        std::vector<char*> argv;
        // Each word is taken by non-const reference so &word[0] is a writable char*. words must
        // not change after this loop, or these pointers could dangle.
        for (std::string& word : words)
            argv.push_back(&word[0]);
        // argv[argc] is null, as it is for main.
        argv.push_back(nullptr);
        // argc counts the program name: {"--help"} gives argc 2.
        return ParseCommandLine(int(words.size()), argv.data(), options, error);
    }
}

TEST(CommandLine, Table)
{
    const Case cases[] = {
        {{}, COMMAND_RUN, "", false, 0, 0, 0, 0, {}, ""},
        {{"levels/a.mod"}, COMMAND_RUN, "levels/a.mod", false, 0, 0, 0, 0, {}, ""},
        {{"--start", "1", "2.5", "-3"}, COMMAND_RUN, "", true, 1, 2.5f, -3, 0, {}, ""},
        {{"--start", "1", "2", "3", "90", "a.mod"}, COMMAND_RUN, "a.mod", true, 1, 2, 3, 90, {}, ""},
        // A word after Z that is no number is the level.
        {{"--start", "1", "2", "3", "a.mod"}, COMMAND_RUN, "a.mod", true, 1, 2, 3, 0, {}, ""},
        {{"a.mod", "-display", ":7", "-iconic", "--start", "0", "0", "0"},
         COMMAND_RUN,
         "a.mod",
         true,
         0,
         0,
         0,
         0,
         {"-display", ":7", "-iconic"},
         ""},
        {{"--help"}, COMMAND_HELP, "", false, 0, 0, 0, 0, {}, ""},
        {{"a.mod", "--help"}, COMMAND_HELP, "a.mod", false, 0, 0, 0, 0, {}, ""},
        {{"--bogus"}, COMMAND_ERROR, "", false, 0, 0, 0, 0, {}, "unknown option '--bogus'"},
        {{"-h"}, COMMAND_ERROR, "", false, 0, 0, 0, 0, {}, "unknown option '-h'"},
        {{"a.mod", "b.mod"}, COMMAND_ERROR, "a.mod", false, 0, 0, 0, 0, {}, "one level at a time: 'a.mod' and 'b.mod'"},
        {{"--start", "1", "2"}, COMMAND_ERROR, "", false, 0, 0, 0, 0, {}, "--start wants three numbers"},
        {{"--start", "1", "x", "3"}, COMMAND_ERROR, "", false, 0, 0, 0, 0, {}, "--start wants three numbers"},
        {{"--start", "1", "2", "inf"},
         COMMAND_ERROR,
         "",
         false,
         0,
         0,
         0,
         0,
         {},
         "numbers X Y Z, and a yaw in degrees after them if you like: 'inf' is not a finite number"},
        // A yaw meant as a number but not a finite one is refused, not
        // taken for a second level.
        {{"a.mod", "--start", "4", "3", "-4", "nan"},
         COMMAND_ERROR,
         "",
         false,
         0,
         0,
         0,
         0,
         {},
         "--start: the yaw 'nan' is not a finite number of degrees"},
        {{"--start", "4", "3", "-4", "1e40", "a.mod"},
         COMMAND_ERROR,
         "",
         false,
         0,
         0,
         0,
         0,
         {},
         "--start: the yaw '1e40' is not a finite number of degrees"},
        {{"-display"}, COMMAND_ERROR, "", false, 0, 0, 0, 0, {}, "-display wants a value"},
        {{"--pass"}, COMMAND_ERROR, "", false, 0, 0, 0, 0, {}, "--pass wants designed, exact or pvs"},
        {{"--pass", "fast"}, COMMAND_ERROR, "", false, 0, 0, 0, 0, {}, "--pass wants designed, exact or pvs"},
    };
    // Every case gets fresh options and a fresh error, so nothing carries over between rows.
    for (const Case& c : cases)
    {
        std::string words;
        for (const std::string& word : c.m_Words)
            words += word + " ";
        // Names the failing row in gtest's output by its words joined with spaces, e.g. "--start 1
        // 2 ".
        SCOPED_TRACE(words);
        ShellOptions options;
        std::string error;
        EXPECT_EQ(c.m_nExpected, Parse(c.m_Words, options, error));
        if (c.m_nExpected == COMMAND_ERROR)
        {
            // A substring match, so the row need hold only the telling part of the message. The
            // options are not checked on error.
            EXPECT_NE(std::string::npos, error.find(c.m_Error)) << error;
            continue;
        }
        EXPECT_EQ(c.m_Level, options.m_LevelFile);
        EXPECT_EQ(c.m_bStart, options.m_bStart);
        // Exact float comparison holds because every expected value, such as 2.5 or -3, is exactly
        // representable.
        EXPECT_EQ(c.m_fX, options.m_fStartX);
        EXPECT_EQ(c.m_fY, options.m_fStartY);
        EXPECT_EQ(c.m_fZ, options.m_fStartZ);
        EXPECT_EQ(c.m_fYaw, options.m_fStartYaw);
        EXPECT_EQ(c.m_Glut, options.m_GlutArgs);
    }
}

TEST(CommandLine, UsageListsEveryOptionKeyAndMouseAction)
{
    char* text = nullptr;
    size_t size = 0;
    // POSIX open_memstream collects PrintUsage's output in memory. text and size are valid only
    // after fclose, and text is released with free.
    FILE* out = open_memstream(&text, &size);
    ASSERT_NE(nullptr, out);
    PrintUsage(out);
    std::fclose(out);
    const std::string usage(text, size);
    std::free(text);
    // Position 0 means the usage line opens the text.
    EXPECT_EQ(0u, usage.find("usage: quorlin [LEVEL] [--start X Y Z [YAW]] [--pass designed|exact|pvs] [--help] "
                             "[GLUT options]\n"));
    // The leading spaces in the key entries, e.g. "  w / s ", match the key rows rather than
    // letters inside other words.
    for (const char* words : {"--start X Y Z [YAW]", "--pass designed|exact|pvs", "--help", "-display DISPLAY",
                              "-geometry WxH+X+Y", "  w / s ", "  a / d ", "  q / e ", "  c ", "  r ", "  l ", "  p ",
                              "left drag", "middle drag", "left + middle drag", "right click"})
        EXPECT_NE(std::string::npos, usage.find(words)) << words;
}

// With no --pass, the pass is Designed; "--pass exact" followed by a level shows the level may
// come after it.
TEST(CommandLine, PassChoosesTheVisibilityPass)
{
    const struct
    {
        std::vector<std::string> m_Words;
        VisibilityPass m_Expected;
    } cases[] = {
        {{}, VisibilityPass::Designed},
        {{"--pass", "designed"}, VisibilityPass::Designed},
        {{"--pass", "exact", "a.mod"}, VisibilityPass::Exact},
        {{"--pass", "pvs"}, VisibilityPass::Pvs},
    };
    for (const auto& c : cases)
    {
        ShellOptions options;
        std::string error;
        // ASSERT stops this test at the first refused command line and prints the reason.
        ASSERT_EQ(COMMAND_RUN, Parse(c.m_Words, options, error)) << error;
        EXPECT_EQ(c.m_Expected, options.m_Pass);
    }
}
