// quorlin-level gen: the shipped level is exactly what the generator writes,
// and the command answers its usage like every program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/level/gen.h"

namespace
{
    // Runs the command with its words, keeping what it prints.
    int Gen(std::vector<std::string> words, std::string& out, std::string& err)
    {
        // RunGen reads its first argument as the program's own name, so "gen" goes in front and
        // the options start at argv[1].
        words.insert(words.begin(), "gen");
        // Each pointer aims into a string in the local copy of words. That vector is not resized
        // after this point, so the pointers stay valid through the RunGen call.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        // The trailing null matches the argv[argc] == nullptr that main receives.
        argv.push_back(nullptr);
        // Both streams are captured before the call and read straight after it, so out and err
        // hold only this run's text.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunGen(int(words.size()), argv.data());
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }
}

TEST(Gen, ShippedLevelIsTheGeneratorsOutput)
{
    // Binary mode keeps the file's line endings as they are, so the comparison is byte for byte.
    std::ifstream in(std::string(QUORLIN_SOURCE_DIR) + "/levels/TestLevel.mod", std::ios::binary);
    std::stringstream shipped;
    shipped << in.rdbuf();
    std::string out, err;
    ASSERT_EQ(0, Gen({"--shipped"}, out, err)) << err;
    EXPECT_EQ(shipped.str(), out) << "regenerate with: quorlin-level gen --shipped > levels/TestLevel.mod";
    EXPECT_EQ("", err);

    // Adding --map must leave the level on stdout unchanged and put the map text on stderr.
    ASSERT_EQ(0, Gen({"--shipped", "--map"}, out, err));
    EXPECT_EQ(shipped.str(), out);
    EXPECT_NE(std::string::npos, err.find("Top-down map"));
}

TEST(Gen, UsageOnStdoutForHelpAndOnStderrForMistakes)
{
    std::string out, err;
    EXPECT_EQ(0, Gen({"--help"}, out, err));
    // A find result of 0 means the usage text starts at the very first byte of stdout.
    EXPECT_EQ(0u, out.find("usage: quorlin-level gen --shipped"));
    EXPECT_EQ("", err);

    // Each case is an empty command line, a grid size outside 1 to 400, a negative seed, a grid
    // with one number, two level choices at once, or an unknown option.
    const std::vector<std::vector<std::string>> mistakes = {{},
                                                            {"--grid", "0", "3"},
                                                            {"--grid", "401", "1"},
                                                            {"--shuffle", "-1", "--grid", "2", "2"},
                                                            {"--grid", "2"},
                                                            {"--shipped", "--grid", "2", "2"},
                                                            {"--bogus"}};
    for (const std::vector<std::string>& words : mistakes)
    {
        EXPECT_EQ(2, Gen(words, out, err));
        EXPECT_EQ("", out);
        EXPECT_EQ(0u, err.find("usage: quorlin-level gen"));
    }
    EXPECT_EQ(0, Gen({"--grid", "2", "3"}, out, err));
    size_t rooms = 0;
    // The leading newline makes each match the start of a record line. The search resumes at at +
    // 1, so a match is not counted twice.
    for (size_t at = out.find("\nMESH room"); at != std::string::npos; at = out.find("\nMESH room", at + 1))
        ++rooms;
    EXPECT_EQ(6u, rooms);
}

// A mistake on the command line is named in the last line, after the usage.
TEST(Gen, MistakesSayWhatWasWrong)
{
    const struct
    {
        std::vector<std::string> m_Words;
        const char* m_szReason;
    } cases[] = {
        {{"--grid", "0", "1"}, "--grid wants two whole numbers from 1 to 400, not '0' '1'"},
        {{"--staggered", "2", "x"}, "--staggered wants two whole numbers from 1 to 400, not '2' 'x'"},
        {{"--grid", "2"}, "--grid wants two numbers, N and M"},
        {{"--shape", "nope"}, "no shape 'nope'; the shapes are window "},
        {{"--shape"}, "--shape wants a name: window "},
        {{"--shipped", "--shape", "window"}, "only one of --shipped, --grid, --staggered, --shape and --map-only"},
        {{"--shuffle", "x", "--shipped"}, "--shuffle wants a whole number from 0 to 4294967295, not 'x'"},
        {{"--shipped", "--shuffle"}, "--shuffle wants a seed"},
        {{"--bogus"}, "unexpected '--bogus'"},
        {{"--map"}, "no level asked for: --shipped, --grid N M, --staggered N M, --shape NAME or --map-only"},
    };
    for (const auto& c : cases)
    {
        std::string out, err;
        EXPECT_EQ(2, Gen(c.m_Words, out, err));
        // err ends in a newline. Searching back from size() - 2 skips it and lands on the newline
        // before the last line, and + 1 steps to that line's start. With a one-line err, rfind
        // gives npos and + 1 wraps to 0.
        const size_t last = err.rfind('\n', err.size() - 2) + 1;
        // The match must begin exactly at the last line's start, not just anywhere within it.
        EXPECT_EQ(last, err.find("quorlin-level gen: " + std::string(c.m_szReason), last)) << err;
    }
}

// A shuffled grid holds the same records in another order, the same for the
// same seed; a staggered grid has the same cells as the plain one.
TEST(Gen, ShuffledAndStaggeredGridsKeepTheirCells)
{
    // at + 6 skips the newline and "MESH ", and the length runs up to the next newline, so each
    // entry is the rest of that record line.
    auto records = [](const std::string& level) {
        std::vector<std::string> names;
        for (size_t at = level.find("\nMESH "); at != std::string::npos; at = level.find("\nMESH ", at + 1))
            names.push_back(level.substr(at + 6, level.find('\n', at + 1) - at - 6));
        return names;
    };
    std::string plain, shuffled, again, staggered, err;
    ASSERT_EQ(0, Gen({"--grid", "3", "3"}, plain, err)) << err;
    ASSERT_EQ(0, Gen({"--grid", "3", "3", "--shuffle", "11"}, shuffled, err)) << err;
    // The seed comes before the grid here, so this checks that option order does not change the
    // output.
    ASSERT_EQ(0, Gen({"--shuffle", "11", "--grid", "3", "3"}, again, err)) << err;
    ASSERT_EQ(0, Gen({"--staggered", "3", "3"}, staggered, err)) << err;
    EXPECT_EQ(shuffled, again);
    // Shuffling must change the order. Sorting both lists below shows the records themselves are
    // the same set.
    EXPECT_NE(records(shuffled), records(plain));
    std::vector<std::string> a = records(shuffled), b = records(plain);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // The records are named the same and come in the same order, yet the full text differs.
    EXPECT_EQ(records(staggered), records(plain));
    EXPECT_NE(staggered, plain) << "the doorways moved";
}
