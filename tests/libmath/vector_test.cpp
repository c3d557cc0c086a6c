// XVector: construction, the w rules, double-precision forms and the
// geometric operations.
#include "libmath/vector.h"

#include "points.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testkit;

TEST(XVector, ConstructionForms)
{
    // A default vector is a point at the origin with w 1.
    EXPECT_PRED_FORMAT2(SamePoint, XVector(), XVector(0, 0, 0, 1));
    EXPECT_PRED_FORMAT2(SamePoint, XVector(1, 2, 3, 0), XVector(1, 2, 3, 0));

    const float af[] = {4, 5, 6, 9};
    // The float-array form reads three values and sets w to 1, ignoring the 9.
    EXPECT_PRED_FORMAT2(SamePoint, XVector(af), XVector(4, 5, 6, 1));

    // Each double is rounded once to single precision.
    const double ad[] = {0.1, 0.2, 1e-50};
    // 1e-50 is too small for single precision and rounds to 0.
    EXPECT_PRED_FORMAT2(SamePoint, XVector(ad), XVector(0.1f, 0.2f, 0.0f, 1));

    XVector copy(XVector(4, 5, 6, 0));
    EXPECT_PRED_FORMAT2(SamePoint, copy, XVector(4, 5, 6, 0));

    XVector set(1, 1, 1, 1);
    set.Set(7, 8, 9, 0);
    EXPECT_PRED_FORMAT2(SamePoint, set, XVector(7, 8, 9, 0));
}

TEST(XVector, NewVectorsHaveWOne)
{
    const XVector a(1, 2, 3, 5), b(1, 1, 1, 7);
    // Results of arithmetic, products, Cross and Normalise all carry w 1 whatever the operands' w
    // is (5, 7 or 0).
    EXPECT_PRED_FORMAT2(SamePoint, a + b, XVector(2, 3, 4, 1));
    EXPECT_PRED_FORMAT2(SamePoint, a - b, XVector(0, 1, 2, 1));
    EXPECT_PRED_FORMAT2(SamePoint, a * 2.0f, XVector(2, 4, 6, 1));
    EXPECT_PRED_FORMAT2(SamePoint, 2.0f * a, XVector(2, 4, 6, 1));
    EXPECT_PRED_FORMAT2(SamePoint, a * 2.0, XVector(2, 4, 6, 1));
    EXPECT_PRED_FORMAT2(SamePoint, a / 2.0f, XVector(0.5f, 1, 1.5f, 1));
    EXPECT_PRED_FORMAT2(SamePoint, Cross(XVector(1, 0, 0, 0), XVector(0, 1, 0, 0)), XVector(0, 0, 1, 1));
    EXPECT_PRED_FORMAT2(SamePoint, Normalise(XVector(0, 3, 4, 0)), XVector(0, 0.6f, 0.8f, 1));
}

TEST(XVector, AssignmentAndCompoundKeepTargetW)
{
    XVector v(0, 0, 0, 0);
    v = XVector(1, 2, 3, 1);
    // Assignment and compound operators copy only x, y and z, so the target keeps its w of 0.
    EXPECT_PRED_FORMAT2(SamePoint, v, XVector(1, 2, 3, 0));

    v += XVector(1, 1, 1, 5);
    EXPECT_PRED_FORMAT2(SamePoint, v, XVector(2, 3, 4, 0));

    v /= 2.0f;
    EXPECT_PRED_FORMAT2(SamePoint, v, XVector(1, 1.5f, 2, 0));

    XVector& self = v;
    // Self-assignment must leave every component as it was.
    v = self;
    EXPECT_PRED_FORMAT2(SamePoint, v, XVector(1, 1.5f, 2, 0));
}

TEST(XVector, DoubleFactorIsMultipliedInDoubleThenRounded)
{
    const XVector v(3, 7, 10, 1);
    const XVector r = v * 0.3;
    // Each component is the double product rounded once, for example float(3.0 * 0.3).
    EXPECT_PRED_FORMAT2(SamePoint, r, XVector(float(3.0 * 0.3), float(7.0 * 0.3), float(10.0 * 0.3), 1));
    // The single-precision product differs: the factor is not rounded first.
    EXPECT_NE(r.x, 3.0f * 0.3f);
    EXPECT_NE(r.y, 7.0f * 0.3f);
}

TEST(XVector, DotLengthIgnoreW)
{
    // Only x, y and z count: 4 + 10 + 18 = 32, and the 3-4-5 triangle gives 5.
    EXPECT_EQ(Dot(XVector(1, 2, 3, 9), XVector(4, 5, 6, 9)), 32.0f);
    EXPECT_EQ(Length(XVector(3, 4, 0, 9)), 5.0f);
    // Callable through ordinary lookup as well.
    EXPECT_EQ(::Length(XVector(0, 0, 2, 1)), 2.0f);
}

TEST(XVector, CrossIsRightHanded)
{
    // y × z = x and z × x = y, while reversing the operands flips the sign: y × x = -z.
    EXPECT_PRED_FORMAT2(SamePoint, Cross(XVector(0, 1, 0, 1), XVector(0, 0, 1, 1)), XVector(1, 0, 0, 1));
    EXPECT_PRED_FORMAT2(SamePoint, Cross(XVector(0, 0, 1, 1), XVector(1, 0, 0, 1)), XVector(0, 1, 0, 1));
    EXPECT_PRED_FORMAT2(SamePoint, Cross(XVector(0, 1, 0, 1), XVector(1, 0, 0, 1)), XVector(0, 0, -1, 1));
}

TEST(XVector, NormaliseInPlaceSetsWAndReturnsItself)
{
    XVector v(0, 3, 4, 0);
    XVector& r = v.Normalise();
    EXPECT_EQ(&r, &v);
    EXPECT_PRED_FORMAT2(SamePoint, v, XVector(0, 0.6f, 0.8f, 1));
}

TEST(XVector, DegenerateInputsFollowIeee)
{
    XVector zero(0, 0, 0, 1);
    zero.Normalise();
    // A zero-length vector divides by zero, so its components are not finite.
    EXPECT_FALSE(std::isfinite(zero.x));
    EXPECT_FALSE(std::isfinite(zero.y));
    EXPECT_FALSE(std::isfinite(zero.z));

    // Division by 0.0f gives +inf for 1, -inf for -1, and NaN for 0.
    const XVector q = XVector(1, -1, 0, 1) / 0.0f;
    EXPECT_EQ(q.x, INFINITY);
    EXPECT_EQ(q.y, -INFINITY);
    EXPECT_TRUE(std::isnan(q.z));
}
