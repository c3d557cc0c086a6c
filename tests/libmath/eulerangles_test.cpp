// XEulerAngles: the six rotation orders, angle access and the invalid-order
// assertion.
#include "libmath/eulerangles.h"

#include "points.h"

#include <gtest/gtest.h>

#include <string>

using namespace testkit;

namespace
{
    // Each of the six orders, so the loops below cover every branch of AsMatrix.
    const RotationOrder ALL_ORDERS[] = {XYZ, XZY, YXZ, YZX, ZXY, ZYX};

    // Angles are in degrees and are set one by one through the setters on an object built with the
    // chosen order.
    XEulerAngles Angles(float x, float y, float z, RotationOrder order)
    {
        XEulerAngles a(order);
        a.SetX(x);
        a.SetY(y);
        a.SetZ(z);
        return a;
    }

    // An eps of 0 demands exact equality, which the zero-angle case uses: a cosine of 0 must give
    // exactly 1 and a sine exactly 0.
    void ExpectSameMatrix(const XMatrix& a, const XMatrix& b, float eps)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
    }

    // EXPECT_DEATH reads its message as a regular expression. Backslashes are put before the
    // metacharacters so the assertion text, with its brackets and quotes, matches literally.
    std::string EscapeRegex(const std::string& text)
    {
        std::string escaped;
        for (char c : text)
        {
            if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos)
                escaped += '\\';
            escaped += c;
        }
        return escaped;
    }
}

TEST(XEulerAngles, ConstructionAndAccess)
{
    // By default the order is XYZ and all three angles are 0.
    const XEulerAngles byDefault;
    EXPECT_EQ(byDefault.order, XYZ);
    EXPECT_EQ(byDefault.GetX(), 0.0f);
    EXPECT_EQ(byDefault.GetY(), 0.0f);
    EXPECT_EQ(byDefault.GetZ(), 0.0f);

    XEulerAngles a(ZYX);
    EXPECT_EQ(a.order, ZYX);
    a.SetX(10);
    a.SetY(20);
    a.SetZ(30);
    // X(), Y() and Z() return writable references, so Y becomes 20 + 5 = 25, X is overwritten with
    // -1 and Z becomes 30 * 2 = 60.
    a.Y() += 5;
    a.X() = -1;
    a.Z() *= 2;
    EXPECT_EQ(a.GetX(), -1.0f);
    EXPECT_EQ(a.GetY(), 25.0f);
    EXPECT_EQ(a.GetZ(), 60.0f);
}

TEST(XEulerAngles, ZeroAnglesGiveIdentityForEveryOrder)
{
    for (RotationOrder order : ALL_ORDERS)
        ExpectSameMatrix(XEulerAngles(order).AsMatrix(), XMatrix(), 0);
}

TEST(XEulerAngles, YawOf30TurnsForwardLeftForEveryOrder)
{
    for (RotationOrder order : ALL_ORDERS)
    {
        // A yaw of 30 degrees about y sends forward (0, 0, -1) to (-sin 30, 0, -cos 30) = (-0.5,
        // 0, -0.866025) and leaves up alone, whatever the order.
        SCOPED_TRACE(order);
        const XMatrix r = Angles(0, 30, 0, order).AsMatrix();
        EXPECT_PRED_FORMAT3(NearPoint, r * P(0, 0, -1), P(-0.5f, 0, -0.866025f), 1e-6f);
        EXPECT_PRED_FORMAT3(NearPoint, r * P(0, 1, 0), P(0, 1, 0), 1e-6f);
    }
}

struct OrderCase
{
    RotationOrder order;
    XVector forward; // image of (0, 0, -1)
    XVector up;      // image of (0, 1, 0)
};

class XEulerAnglesOrder : public testing::TestWithParam<OrderCase>
{
};

TEST_P(XEulerAnglesOrder, NinetyNinetyZeroDependsOnOrder)
{
    const OrderCase& c = GetParam();
    // The last letter of the name turns first. XYZ, XZY and ZXY turn about y before x: forward
    // goes to (-1, 0, 0) and stays there, and up stays at (0, 1, 0) and then goes to (0, 0, 1).
    // The other three orders turn about x first: forward goes to (0, 1, 0), and up goes to (0, 0,
    // 1) and then to (1, 0, 0).
    const XMatrix r = Angles(90, 90, 0, c.order).AsMatrix();
    EXPECT_PRED_FORMAT3(NearPoint, r * P(0, 0, -1), c.forward, 1e-6f);
    EXPECT_PRED_FORMAT3(NearPoint, r * P(0, 1, 0), c.up, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, XEulerAnglesOrder,
                         testing::Values(OrderCase{XYZ, XVector(-1, 0, 0, 1), XVector(0, 0, 1, 1)},
                                         OrderCase{XZY, XVector(-1, 0, 0, 1), XVector(0, 0, 1, 1)},
                                         OrderCase{ZXY, XVector(-1, 0, 0, 1), XVector(0, 0, 1, 1)},
                                         OrderCase{YXZ, XVector(0, 1, 0, 1), XVector(1, 0, 0, 1)},
                                         OrderCase{YZX, XVector(0, 1, 0, 1), XVector(1, 0, 0, 1)},
                                         OrderCase{ZYX, XVector(0, 1, 0, 1), XVector(1, 0, 0, 1)}));

TEST(XEulerAngles, EachAngleTurnsAboutItsOwnAxis)
{
    // Quarter turns, right-handed: about x, y goes to z; about y, z goes to
    // x; about z, x goes to y. With one angle set the order makes no
    // difference.
    struct Case
    {
        float x, y, z;
        XVector from, to;
    };
    const Case cases[] = {
        {90, 0, 0, P(0, 1, 0), P(0, 0, 1)},   {90, 0, 0, P(0, 0, 1), P(0, -1, 0)},  {90, 0, 0, P(1, 0, 0), P(1, 0, 0)},
        {0, 90, 0, P(0, 0, 1), P(1, 0, 0)},   {0, 90, 0, P(1, 0, 0), P(0, 0, -1)},  {0, 90, 0, P(0, 1, 0), P(0, 1, 0)},
        {0, 0, 90, P(1, 0, 0), P(0, 1, 0)},   {0, 0, 90, P(0, 1, 0), P(-1, 0, 0)},  {0, 0, 90, P(0, 0, 1), P(0, 0, 1)},
        {0, 0, -90, P(1, 0, 0), P(0, -1, 0)}, {180, 0, 0, P(0, 1, 0), P(0, -1, 0)},
    };
    // With only one angle nonzero in each case, every order must give the same image. This covers
    // -90 about z, which sends x to -y, and 180 about x, which flips y.
    for (RotationOrder order : ALL_ORDERS)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "order " << order << ", angles " << c.x << " " << c.y << " " << c.z);
            EXPECT_PRED_FORMAT3(NearPoint, Angles(c.x, c.y, c.z, order).AsMatrix() * c.from, c.to, 1e-6f);
        }
    }
}

TEST(XEulerAngles, EachOrderComposesInTheOrderItsNameSpells)
{
    // A quarter turn on each axis gives a different turn for every order.
    // The name reads as a product applied to a column vector, so its last
    // letter turns first: for XYZ the x axis goes to y about z, stays there
    // about y, and goes to z about x.
    struct Case
    {
        RotationOrder order;
        XVector xAxis, yAxis; // where (1, 0, 0) and (0, 1, 0) end up
    };
    const Case cases[] = {
        {XYZ, P(0, 0, 1), P(0, -1, 0)}, {XZY, P(0, 1, 0), P(-1, 0, 0)}, {YXZ, P(1, 0, 0), P(0, 0, 1)},
        {YZX, P(0, 1, 0), P(1, 0, 0)},  {ZXY, P(-1, 0, 0), P(0, 0, 1)}, {ZYX, P(0, 0, -1), P(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        // Traced for ZYX: x stays put about x, goes to (0, 0, -1) about y, and is unmoved about z,
        // giving the expected xAxis.
        const XMatrix r = Angles(90, 90, 90, c.order).AsMatrix();
        EXPECT_PRED_FORMAT3(NearPoint, r * P(1, 0, 0), c.xAxis, 1e-6f);
        EXPECT_PRED_FORMAT3(NearPoint, r * P(0, 1, 0), c.yAxis, 1e-6f);
    }
}

TEST(XEulerAngles, FullTurnsAreUsedAsGiven)
{
    for (RotationOrder order : ALL_ORDERS)
    {
        SCOPED_TRACE(order);
        // Angles are not wrapped into a range: the getters return 360 and -720 as stored. The
        // matrices match identity only to 1e-5 because single-precision sine and cosine of whole
        // turns are not exact.
        ExpectSameMatrix(Angles(360, 360, 360, order).AsMatrix(), XMatrix(), 1e-5f);
        ExpectSameMatrix(Angles(-720, -720, -720, order).AsMatrix(), XMatrix(), 1e-5f);
        XEulerAngles a = Angles(360, -720, 0, order);
        EXPECT_EQ(a.GetX(), 360.0f);
        EXPECT_EQ(a.GetY(), -720.0f);
    }
}

TEST(XEulerAnglesDeathTest, InvalidOrderAsserts)
{
    const std::string message = EscapeRegex("0 && \"[XEulerAngles::AsMatrix] Invalid rotation order!\"");
    for (int order : {6, -1})
    {
        // 6 and -1 lie outside the six enumerators, so AsMatrix reaches its assertion.
        const XEulerAngles a(static_cast<RotationOrder>(order));
        EXPECT_DEATH(a.AsMatrix(), message);
    }
}
