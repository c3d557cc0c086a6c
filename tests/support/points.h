// Points in tests: P(x, y, z) writes a point, and four comparisons check
// points and point lists with the actual value first. They are GoogleTest
// predicate-formatters, so a failure prints both sides in full:
//
//     EXPECT_PRED_FORMAT2(SamePoint, camera.m_vPosition, P(-5, 3, 5));
//     EXPECT_PRED_FORMAT3(NearPoints, corners, expectedCorners, 1e-5f);
//
// Every comparison takes all four components, w included.
#pragma once

#include "libmath/vector.h"

#include <gtest/gtest.h>

#include <vector>

namespace testkit
{
    inline XVector P(float x, float y, float z) { return XVector(x, y, z, 1.0f); }

    // The same bits in every component: a NaN matches the same NaN, and -0
    // differs from 0. For results that must not move at all.
    testing::AssertionResult SamePoint(const char* pActualText, const char* pExpectedText, const XVector& actual,
                                       const XVector& expected);

    // Every component within `tolerance` of the expected one.
    testing::AssertionResult NearPoint(const char* pActualText, const char* pExpectedText, const char* pToleranceText,
                                       const XVector& actual, const XVector& expected, float tolerance);

    // The same number of points, each compared as by SamePoint or NearPoint;
    // a failure names the first point that differs.
    testing::AssertionResult SamePoints(const char* pActualText, const char* pExpectedText,
                                        const std::vector<XVector>& actual, const std::vector<XVector>& expected);
    testing::AssertionResult NearPoints(const char* pActualText, const char* pExpectedText, const char* pToleranceText,
                                        const std::vector<XVector>& actual, const std::vector<XVector>& expected,
                                        float tolerance);
}
