// Point comparisons for tests: each takes all four components and, on a
// failure, prints both sides with enough digits to tell any two floats apart.
#include "points.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace testkit
{
    namespace
    {
        std::string Text(float value)
        {
            char text[32];
            // Nine significant digits are enough to round-trip any float, so two different finite
            // floats never print alike. For example, 1e-5f prints as 9.99999975e-06.
            std::snprintf(text, sizeof text, "%.9g", double(value));
            return text;
        }

        std::string Text(const XVector& v)
        {
            // w is printed as well, since every comparison checks it.
            return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ", " + Text(v.w) + ")";
        }

        std::string Text(const std::vector<XVector>& points)
        {
            std::string text = "{";
            for (size_t i = 0; i < points.size(); ++i)
                text += (i ? ", " : "") + Text(points[i]);
            return text + "}";
        }

        bool SameBits(float a, float b)
        {
            uint32_t bitsA, bitsB;
            // The bits are read with memcpy rather than a pointer cast, which keeps within the
            // aliasing rules. Comparing bits instead of using == is what lets NaN equal NaN and
            // keeps -0 apart from 0.
            std::memcpy(&bitsA, &a, sizeof bitsA);
            std::memcpy(&bitsB, &b, sizeof bitsB);
            return bitsA == bitsB;
        }

        bool Same(const XVector& a, const XVector& b)
        {
            return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
        }

        // Written so that a NaN on either side is never near.
        bool Near(const XVector& a, const XVector& b, float tolerance)
        {
            // Each test is written as a true "<=" and not as a negated ">". A NaN difference makes
            // fabs NaN, and any comparison with NaN is false.
            return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
                   std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
        }

        // Match is any callable taking two points: the function Same, or a lambda that carries the
        // tolerance into Near. pHow goes straight after the two expression texts in the message.
        template <typename Match>
        testing::AssertionResult ComparePoints(const char* pActualText, const char* pExpectedText, const char* pHow,
                                               const std::vector<XVector>& actual, const std::vector<XVector>& expected,
                                               Match match)
        {
            std::string why;
            // When the sizes differ, no points are compared, and only the two counts are reported.
            if (actual.size() != expected.size())
            {
                why = std::to_string(actual.size()) + " points where " + std::to_string(expected.size()) +
                      " were expected";
            }
            else
            {
                // The loop stops as soon as why is set, so only the first differing index is
                // named, even if later points differ too.
                for (size_t i = 0; i < actual.size() && why.empty(); ++i)
                {
                    if (!match(actual[i], expected[i]))
                        why = "point " + std::to_string(i) + " differs";
                }
            }
            if (why.empty())
                return testing::AssertionSuccess();
            // Both lists are printed in full, so a failure shows every point and not only the
            // first bad one.
            return testing::AssertionFailure()
                   << pActualText << " and " << pExpectedText << pHow << ": " << why << "\n  actual:   " << Text(actual)
                   << "\n  expected: " << Text(expected);
        }
    }

    testing::AssertionResult SamePoint(const char* pActualText, const char* pExpectedText, const XVector& actual,
                                       const XVector& expected)
    {
        if (Same(actual, expected))
            return testing::AssertionSuccess();
        // Both points are printed with all four components.
        return testing::AssertionFailure() << pActualText << " and " << pExpectedText << " differ"
                                           << "\n  actual:   " << Text(actual) << "\n  expected: " << Text(expected);
    }

    testing::AssertionResult NearPoint(const char* pActualText, const char* pExpectedText, const char* pToleranceText,
                                       const XVector& actual, const XVector& expected, float tolerance)
    {
        if (Near(actual, expected, tolerance))
            return testing::AssertionSuccess();
        // The tolerance appears both as written in the test and as its float value, for example
        // "1e-5f (9.99999975e-06)".
        return testing::AssertionFailure()
               << pActualText << " is not within " << pToleranceText << " (" << Text(tolerance) << ") of "
               << pExpectedText << "\n  actual:   " << Text(actual) << "\n  expected: " << Text(expected);
    }

    testing::AssertionResult SamePoints(const char* pActualText, const char* pExpectedText,
                                        const std::vector<XVector>& actual, const std::vector<XVector>& expected)
    {
        // Same is passed as a function and decays to a function pointer, which fills the Match
        // parameter.
        return ComparePoints(pActualText, pExpectedText, " are not the same", actual, expected, Same);
    }

    testing::AssertionResult NearPoints(const char* pActualText, const char* pExpectedText, const char* pToleranceText,
                                        const std::vector<XVector>& actual, const std::vector<XVector>& expected,
                                        float tolerance)
    {
        // how lives until ComparePoints returns, and ComparePoints has copied pHow into the
        // message by then, so passing c_str() is enough.
        const std::string how = std::string(" are not within ") + pToleranceText;
        return ComparePoints(pActualText, pExpectedText, how.c_str(), actual, expected,
                             [tolerance](const XVector& a, const XVector& b) { return Near(a, b, tolerance); });
    }
}
