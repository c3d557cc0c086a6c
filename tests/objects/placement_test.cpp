// Camera placements: where in the box a placement lands, and the order in
// which it takes its numbers, which the tools' and tests' seeds rely on.
#include <gtest/gtest.h>

#include <vector>

#include "objects/placement.h"
#include "world/cell.h"

namespace
{
    // Hands out the given numbers in turn, and counts them.
    struct ScriptedUnit
    {
        std::vector<float> numbers;
        size_t taken = 0;
        // at() throws once more numbers are taken than were scripted, so overdrawing fails the
        // test.
        float operator()() { return numbers.at(taken++); }
    };
}

TEST(Placements, TakeZThenXThenTheYaw)
{
    const XVector low(-4.0f, 2.0f, 10.0f, 1.0f), high(4.0f, 6.0f, 14.0f, 1.0f);
    // The three numbers feed z, x and yaw, in that order.
    ScriptedUnit unit{{0.25f, 0.75f, 0.5f}};
    const Placement placement = Placements::InBox(3, low, high, 0.5f, unit);
    EXPECT_EQ(3u, unit.taken);
    EXPECT_EQ(3u, placement.m_nCell);
    // z is 10 + 0.5 margin = 10.5, plus 0.25 of the span 4 - 2 * 0.5 = 3, which gives 11.25. x is
    // -3.5 plus 0.75 of 7, which gives 1.75.
    EXPECT_FLOAT_EQ(10.5f + 0.25f * 3.0f, placement.m_vPosition.z);
    EXPECT_FLOAT_EQ(-3.5f + 0.75f * 7.0f, placement.m_vPosition.x);
    // y is drawn from no number: it is low.y plus the eye height.
    EXPECT_EQ(2.0f + Placements::kEyeHeight, placement.m_vPosition.y);
    EXPECT_EQ(1.0f, placement.m_vPosition.w);
    // The third number, 0.5, gives a yaw of 180.
    EXPECT_FLOAT_EQ(180.0f, placement.m_fYaw);
}

TEST(Placements, StayTheMarginInsideTheBoxAtEitherEndOfTheRange)
{
    const XVector low(0.0f, -1.0f, 0.0f, 1.0f), high(2.0f, 3.0f, 6.0f, 1.0f);
    struct Case
    {
        float unit;
        float x, z;
    } cases[] = {{0.0f, 0.3f, 0.3f}, {0.5f, 1.0f, 3.0f}, {0.99999994f, 1.7f, 5.7f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unit);
        // PointIn takes two numbers, one each for z and x, so both get the same value.
        ScriptedUnit unit{{c.unit, c.unit}};
        const XVector point = Placements::PointIn(low, high, 0.3f, 1.0f, unit);
        EXPECT_NEAR(c.x, point.x, 1e-6f);
        EXPECT_NEAR(c.z, point.z, 1e-6f);
        // With low.y of -1, the y of 0 matches low.y plus the 1.0 passed in.
        EXPECT_EQ(0.0f, point.y);
    }
}

TEST(Placements, BoundsSpanEveryVertexOfTheCell)
{
    Cell cell;
    cell.m_Vertices = {XVector(1.0f, 0.0f, -2.0f, 1.0f), XVector(-3.0f, 5.0f, 4.0f, 1.0f),
                       XVector(2.0f, -1.0f, 0.0f, 1.0f)};
    XVector low, high;
    Placements::Bounds(cell, low, high);
    // Each bound comes from a different vertex: low.x from the second vertex, low.y from the third
    // and low.z from the first.
    EXPECT_EQ(-3.0f, low.x);
    EXPECT_EQ(-1.0f, low.y);
    EXPECT_EQ(-2.0f, low.z);
    EXPECT_EQ(2.0f, high.x);
    EXPECT_EQ(5.0f, high.y);
    EXPECT_EQ(4.0f, high.z);
}
