// Names from a level file reach a terminal, a JSON document and an SVG plan:
// whatever bytes a name holds (terminal escapes, bytes that are no UTF-8, a
// megabyte of text), what goes out is bounded, holds no control character
// and is valid UTF-8, and an ordinary name comes out as it is.
#include <gtest/gtest.h>

#include <codecvt>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "leveltest.h"
#include "tools/level/check.h"
#include "tools/level/map.h"
#include "tools/level/printable.h"

namespace
{
    // The fixture's two cells, west and east, renamed.
    std::string Renamed(const std::string& west, const std::string& east)
    {
        std::string text = leveltest::ReadFile(leveltest::FixturePath("unlinked.mod"));
        text.replace(text.find("MESH west"), 9, "MESH " + west);
        text.replace(text.find("MESH east"), 9, "MESH " + east);
        return text;
    }

    // What a terminal, an XML reader or a JSON reader can take: valid UTF-8
    // (as the standard library's converter reads it), no control character
    // but the line ends, no line longer than limit bytes.
    ::testing::AssertionResult Printable(const std::string& text, size_t limit)
    {
        try
        {
            std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t>().from_bytes(text);
        }
        catch (const std::range_error&)
        {
            return ::testing::AssertionFailure() << "not UTF-8";
        }
        size_t line = 0;
        for (unsigned char c : text)
        {
            if ((c < 0x20 && c != '\n') || c == 0x7F)
                return ::testing::AssertionFailure() << "control character " << int(c);
            line = c == '\n' ? 0 : line + 1;
            if (line > limit)
                return ::testing::AssertionFailure() << "a line longer than " << limit << " bytes";
        }
        return ::testing::AssertionSuccess();
    }

    struct NameCase
    {
        const char* m_szWhat;
        std::string m_Name;
        std::string m_Shown; // how check shows it, or empty for a name cut short
    };

    const NameCase kNames[] = {
        {"escapes", "\x1b]0;pwned\x07\x1b[31mred", "\\x1B]0;pwned\\x07\\x1B[31mred"},
        {"no UTF-8", "w\xff\xc3st\xc2\x9b", "w\\xFF\\xC3st\\xC2\\x9B"},
        {"UTF-8", "h\xc3\xa4ll\xe2\x82\xac", "h\xc3\xa4ll\xe2\x82\xac"},
        {"a megabyte", std::string(1 << 20, 'n'), ""},
    };
}

TEST(Names, PrintableTextKeepsUtf8AndWritesTheRestAsBytes)
{
    const struct
    {
        std::string m_Text, m_Shown;
    } cases[] = {
        {"west", "west"},
        {"caf\xc3\xa9 \xf0\x9f\x9a\xaa", "caf\xc3\xa9 \xf0\x9f\x9a\xaa"},
        {"a\tb\x7f", "a\\x09b\\x7F"},
        {"\xc2\x85next line", "\\xC2\\x85next line"},
        {"\xc0\xaf overlong", "\\xC0\\xAF overlong"},
        {"\xed\xa0\x80 surrogate", "\\xED\\xA0\\x80 surrogate"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},
        {"\xf4\x90\x80\x80 too high", "\\xF4\\x90\\x80\\x80 too high"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.m_Text), c.m_Shown);
    const std::string cut = PrintableText(std::string(5000, 'x'));
    EXPECT_EQ(cut, std::string(200, 'x') + "... [cut: 5000 bytes in all]");
}

TEST(Names, CheckShowsEveryNamePrintableAndBounded)
{
    for (const NameCase& c : kNames)
    {
        SCOPED_TRACE(c.m_szWhat);
        const std::string level = Renamed(c.m_Name, "east");
        for (bool json : {false, true})
        {
            std::ostringstream out;
            EXPECT_EQ(CHECK_FAULTS, CheckLevelText(level, "renamed.mod", out, json));
            EXPECT_TRUE(Printable(out.str(), 1000)) << out.str().substr(0, 2000);
            if (c.m_Shown.empty())
                continue;
            // JSON writes the backslash of each \xHH as two.
            std::string inJson;
            for (char ch : c.m_Shown)
                inJson += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            EXPECT_NE(out.str().find(json ? "\"name\": \"" + inJson + "\"" : "cell 1 '" + c.m_Shown + "'"),
                      std::string::npos)
                << out.str();
        }
    }
    std::ostringstream out;
    CheckLevelText(Renamed("west", "east"), "\xff.mod", out, true);
    EXPECT_TRUE(Printable(out.str(), 1000)) << out.str();
    EXPECT_EQ(out.str().find("{\"file\": \"\\\\xFF.mod\""), 0u) << out.str();
}

TEST(Names, ThePlanIsXmlWhateverTheNames)
{
    for (const NameCase& c : kNames)
    {
        SCOPED_TRACE(c.m_szWhat);
        const std::string level = leveltest::WriteScratch("renamed.mod", Renamed(c.m_Name, c.m_Name + "2"));
        const std::string svg = leveltest::ScratchPath("renamed.svg");
        const leveltest::Run run = leveltest::RunCommand(RunMap, {"map", level, "--out", svg});
        ASSERT_EQ(run.m_nStatus, 0) << run.m_Err;
        const std::string plan = leveltest::ReadFile(svg);
        EXPECT_TRUE(Printable(plan, 2000)) << plan.substr(0, 2000);
        if (!c.m_Shown.empty())
        {
            EXPECT_NE(plan.find(">" + c.m_Shown + "</text>"), std::string::npos) << plan;
        }
    }
}
