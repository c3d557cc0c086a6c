// XEulerAngles: the six rotation orders, angle access and the invalid-order
// assertion.
#include "libmath/eulerangles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    const RotationOrder ALL_ORDERS[] = {XYZ, XZY, YXZ, YZX, ZXY, ZYX};

    XEulerAngles Angles(float x, float y, float z, RotationOrder order)
    {
        XEulerAngles a(order);
        a.SetX(x);
        a.SetY(y);
        a.SetZ(z);
        return a;
    }

    void ExpectNear(const XVector& v, float x, float y, float z, float eps = 1e-6f)
    {
        EXPECT_NEAR(v.x, x, eps);
        EXPECT_NEAR(v.y, y, eps);
        EXPECT_NEAR(v.z, z, eps);
        EXPECT_NEAR(v.w, 1.0f, eps);
    }

    void ExpectSameMatrix(const XMatrix& a, const XMatrix& b, float eps)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
    }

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
        SCOPED_TRACE(order);
        const XMatrix r = Angles(0, 30, 0, order).AsMatrix();
        ExpectNear(r * XVector(0, 0, -1, 1), -0.5f, 0, -0.866025f);
        ExpectNear(r * XVector(0, 1, 0, 1), 0, 1, 0);
    }
}

struct OrderCase
{
    RotationOrder order;
    XVector forward;    // image of (0, 0, -1)
    XVector up;         // image of (0, 1, 0)
};

class XEulerAnglesOrder : public testing::TestWithParam<OrderCase>
{
};

TEST_P(XEulerAnglesOrder, NinetyNinetyZeroDependsOnOrder)
{
    const OrderCase& c = GetParam();
    const XMatrix r = Angles(90, 90, 0, c.order).AsMatrix();
    ExpectNear(r * XVector(0, 0, -1, 1), c.forward.x, c.forward.y, c.forward.z);
    ExpectNear(r * XVector(0, 1, 0, 1), c.up.x, c.up.y, c.up.z);
}

INSTANTIATE_TEST_SUITE_P(Cases, XEulerAnglesOrder,
    testing::Values(OrderCase{XYZ, XVector(-1, 0, 0, 1), XVector(0, 0, 1, 1)},
                    OrderCase{XZY, XVector(-1, 0, 0, 1), XVector(0, 0, 1, 1)},
                    OrderCase{ZXY, XVector(-1, 0, 0, 1), XVector(0, 0, 1, 1)},
                    OrderCase{YXZ, XVector(0, 1, 0, 1), XVector(1, 0, 0, 1)},
                    OrderCase{YZX, XVector(0, 1, 0, 1), XVector(1, 0, 0, 1)},
                    OrderCase{ZYX, XVector(0, 1, 0, 1), XVector(1, 0, 0, 1)}));

TEST(XEulerAngles, EachOrderComposesInTheOrderItsNameSpells)
{
    // Distinct angles on all three axes separate every order from the others.
    const float x = 20, y = -35, z = 50;
    XMatrix rx, ry, rz;
    rx.RotateX(x);
    ry.RotateY(y);
    rz.RotateZ(z);
    struct Case
    {
        RotationOrder order;
        XMatrix expected;
    };
    const Case cases[] = {
        {XYZ, rx * ry * rz}, {XZY, rx * rz * ry}, {YXZ, ry * rx * rz},
        {YZX, ry * rz * rx}, {ZXY, rz * rx * ry}, {ZYX, rz * ry * rx},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        ExpectSameMatrix(Angles(x, y, z, c.order).AsMatrix(), c.expected, 1e-6f);
    }
}

TEST(XEulerAngles, FullTurnsAreUsedAsGiven)
{
    for (RotationOrder order : ALL_ORDERS)
    {
        SCOPED_TRACE(order);
        ExpectSameMatrix(Angles(360, 360, 360, order).AsMatrix(), XMatrix(), 1e-5f);
        ExpectSameMatrix(Angles(-720, -720, -720, order).AsMatrix(), XMatrix(), 1e-5f);
        XEulerAngles a = Angles(360, -720, 0, order);
        EXPECT_EQ(a.GetX(), 360.0f);
        EXPECT_EQ(a.GetY(), -720.0f);
    }
}

TEST(XEulerAnglesDeathTest, InvalidOrderAsserts)
{
    const std::string message =
        EscapeRegex("0 && \"[XEulerAngles::AsMatrix] Invalid rotation order!\"");
    for (int order : {6, -1})
    {
        const XEulerAngles a(static_cast<RotationOrder>(order));
        EXPECT_DEATH(a.AsMatrix(), message);
    }
}
