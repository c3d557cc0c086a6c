// Number extraction against >> itself: on every text, the same values, the
// same characters taken and the same stream state, failures included.
#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <random>
#include <sstream>

#include "world/textnumbers.h"

namespace
{
    // Compares bit patterns rather than using ==, so -0 and 0 count as different, and two NaNs
    // with the same bits count as equal.
    template <typename T>
    bool SameValue(T a, T b)
    {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    // Reads numbers of type T from the text both ways until either fails,
    // and compares after every read.
    template <typename T>
    void ExpectSameReads(const std::string& text)
    {
        std::istringstream expected(text), actual(text);
        // Both streams get the classic locale, so neither read depends on the global locale's
        // decimal point or digit grouping.
        expected.imbue(std::locale::classic());
        actual.imbue(std::locale::classic());
        for (int n = 0; n < 100; ++n)
        {
            // Both sides start from 7, so a failed read that stores something, such as 0 or the
            // type's limit, must store the same thing on both sides.
            T want = T(7), got = T(7);
            const bool wantOk = bool(expected >> want);
            const bool gotOk = ReadNumber(actual, got);
            ASSERT_EQ(wantOk, gotOk) << "read " << n << " of \"" << text << "\"";
            // The whole state is compared, eofbit included: "1" sets eofbit along with the value,
            // while "1 " does not.
            ASSERT_EQ(expected.rdstate(), actual.rdstate()) << "read " << n << " of \"" << text << "\"";
            if (wantOk)
            {
                ASSERT_TRUE(SameValue(want, got)) << want << " and " << got << " from \"" << text << "\"";
            }
            // Clearing comes first because tellg returns -1 on a failed stream, which would hide a
            // difference in how far each reader got.
            expected.clear();
            actual.clear();
            // Whatever is left must be the same text.
            ASSERT_EQ(expected.tellg(), actual.tellg()) << "read " << n << " of \"" << text << "\"";
            if (expected.peek() == EOF)
            {
                break;
            }
            // After a failed read, one character is skipped so text such as "-" or "abc" is passed
            // over instead of failing again; the cap of 100 reads bounds the loop.
            if (!wantOk)
            {
                expected.ignore();
                actual.ignore();
            }
        }
    }

    void ExpectSameReadsOfEveryType(const std::string& text)
    {
        ExpectSameReads<float>(text);
        ExpectSameReads<double>(text);
        ExpectSameReads<int32_t>(text);
        ExpectSameReads<uint32_t>(text);
    }
}

TEST(TextNumbers, SameAsExtractionOnChosenTexts)
{
    // clang-format off
    const char* const texts[] = {
        "", "   ", "1", " 1 ", "-1", "+1", "-", "+", ".", "-.", ".5", "5.", "1.5.2", "1e", "1e+", "1e-", "1e5",
        "1E5", "1e+5", "1e-5x", "e5", ".e5", "0.e1", "00012", "-0", "-0.0", "0x1p3", "0x10", "1..2", "1e5e5",
        "1e5.5", "3.4028235e38", "3.5e38", "-3.5e38", "1e-50", "1e-400", "1e400", "2147483647", "2147483648",
        "-2147483648", "-2147483649", "4294967295", "4294967296", "-4294967295", "99999999999999999999999", "18446744073709551617", "-18446744073709551616",
        "0.1 0.2\t0.3\n-4\v5\f6\r7", "12abc 5", "inf", "nan", "1,5", "  \n", "7 ", "1.17549435e-38",
        "1.4e-45", "7e-46", "0.000000000000000000000000000000000000000000000000000000000000000000000000000001",
        "123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890",
        "\xc2\xa0" "5", "-+1", "+-1", "--1", "1-2", "1+2",
    };
    // clang-format on
    for (const char* text : texts)
    {
        ExpectSameReadsOfEveryType(text);
    }
}

TEST(TextNumbers, SameAsExtractionOnRandomTexts)
{
    // Zeros, ones and dots appear more than once to weight them, and the upper bound sizeof
    // alphabet - 2 leaves out the terminating null; seed 17 gives every run the same 3000 texts.
    const char alphabet[] = "0123456789000111+-..eEx \n\t";
    std::mt19937 random(17);
    std::uniform_int_distribution<size_t> letter(0, sizeof alphabet - 2), length(0, 40);
    for (int trial = 0; trial < 3000; ++trial)
    {
        std::string text(length(random), ' ');
        for (char& c : text)
        {
            c = alphabet[letter(random)];
        }
        ExpectSameReadsOfEveryType(text);
        // An ASSERT inside the helper returns only from the helper, so the test checks here to
        // stop at the first mismatching text.
        if (HasFatalFailure())
        {
            return;
        }
    }
}

TEST(TextNumbers, FailsOnAStreamThatIsNotGood)
{
    std::istringstream in("5");
    // An already failed stream must make ReadNumber report failure and stay failed, without taking
    // the 5.
    in.setstate(std::ios::failbit);
    float value = 0;
    EXPECT_FALSE(ReadNumber(in, value));
    EXPECT_TRUE(in.fail());
}
