// Frustum: construction through an outline and from a camera, containment,
// classification of outlines and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "libportals/frustum.h"
#include "points.h"

using namespace testkit;

namespace
{
    const XVector kEye = P(0, 0, 0);

    // The square |x|, |y| <= 1 at z = -1, clockwise seen from the eye at the
    // origin looking down -z: the pyramid |x|, |y| <= -z beyond z = -1.
    const PointList kWindow = {P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), P(-1, -1, -1)};

    PointList Square(float cx, float cy, float z, float halfX, float halfY)
    {
        return {P(cx - halfX, cy + halfY, z), P(cx + halfX, cy + halfY, z), P(cx + halfX, cy - halfY, z),
                P(cx - halfX, cy - halfY, z)};
    }

}

TEST(Frustum, EmptyContainsEverything)
{
    const Frustum frustum;
    EXPECT_EQ(0u, frustum.GetPlaneCount());
    EXPECT_TRUE(frustum.Contains(P(1e6f, -1e6f, 3)));
    EXPECT_TRUE(frustum.ContainsSphere(P(-1e6f, 0, 0), 0.0f));
}

TEST(Frustum, FromPolygonHasTheOutlinePlaneFirstAndOnePlanePerEdge)
{
    const PointList triangle = {P(-1, 1, -1), P(1, 1, -1), P(0, -1, -1)};
    const Frustum throughTriangle(kEye, triangle);
    EXPECT_EQ(4u, throughTriangle.GetPlaneCount());

    Frustum frustum;
    frustum.FromPolygon(kEye, triangle); // replaces, does not append
    frustum.FromPolygon(kEye, kWindow);
    ASSERT_EQ(5u, frustum.GetPlaneCount());
    // The outline's plane faces away from the eye; the edge planes pass
    // through the eye and face into the volume.
    EXPECT_PRED_FORMAT3(NearPoint, frustum.m_Planes[0].GetNormal(), P(0, 0, -1), 1e-6f);
    EXPECT_NEAR(-1.0f, frustum.m_Planes[0].d, 1e-6f);
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_NEAR(0.0f, frustum.m_Planes[i].Distance(kEye), 1e-6f);
        EXPECT_GT(frustum.m_Planes[i].Distance(P(0, 0, -2)), 0.0f);
    }
    // Top, right, bottom, left in outline order.
    EXPECT_LT(frustum.m_Planes[1].Distance(P(0, 3, -2)), 0.0f);
    EXPECT_LT(frustum.m_Planes[2].Distance(P(3, 0, -2)), 0.0f);
    EXPECT_LT(frustum.m_Planes[3].Distance(P(0, -3, -2)), 0.0f);
    EXPECT_LT(frustum.m_Planes[4].Distance(P(-3, 0, -2)), 0.0f);

    const Frustum copy = frustum;
    frustum.m_Planes.clear();
    EXPECT_EQ(5u, copy.GetPlaneCount());
}

TEST(Frustum, FromPolygonOfAClipThatPassedThroughACorner)
{
    // Clipping through a corner that lies on the clipping plane leaves the
    // corner twice, or twice a rounding apart. The volume must stay the one
    // through the clean outline: no plane that is not a number, none from an
    // edge of no length, and the outline's plane facing the same way
    // whichever corner the outline starts at.
    const XVector a = P(-1, 1, -1), b = P(1, 1, -1), c = P(1, -1, -1), d = P(-1, -1, -1);
    const XVector bNudged = P(1, 1 - 4.7e-7f, -1);
    const struct
    {
        const char* m_szCase;
        PointList m_Outline;
    } cases[] = {
        {"a corner twice", {a, b, b, c, d}},
        {"a corner twice, a rounding apart", {a, b, bNudged, c, d}},
        {"starting at the corner a rounding apart", {b, bNudged, c, d, a}},
        {"starting on a straight side", {P(0, 1, -1), b, c, d, a}},
    };
    const Frustum clean(kEye, PointList{a, b, c, d});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        const Frustum frustum(kEye, c.m_Outline);
        EXPECT_GE(frustum.GetPlaneCount(), 5u);
        for (const Plane& plane : frustum.m_Planes)
            EXPECT_TRUE(std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz));
        EXPECT_PRED_FORMAT3(NearPoint, frustum.m_Planes[0].GetNormal(), clean.m_Planes[0].GetNormal(), 1e-5f);
        for (const XVector& inside : {P(0, 0, -2), P(0.9f, 0.9f, -1.5f), P(-0.9f, -0.9f, -3)})
            EXPECT_TRUE(frustum.Contains(inside));
        for (const XVector& outside : {P(0, 0, -0.5f), P(1.2f, 0, -1.1f), P(0, 2.5f, -2)})
            EXPECT_FALSE(frustum.Contains(outside));
    }
}

TEST(Frustum, FromCameraFollowsEveryChangeOfTheFieldOfView)
{
    // The rectangle's half width is tan(fov / 180 * 3.141596) times the near
    // distance, the fov taken anew on every call: 45 degrees gives about 1,
    // 30 about 1/sqrt(3), 60 about sqrt(3).
    struct Case
    {
        float fov, halfWidth;
    } cases[] = {{45.0f, 1.0f}, {30.0f, 0.57735f}, {30.0f, 0.57735f}, {60.0f, 1.73206f}, {45.0f, 1.0f}};
    for (const Case& c : cases)
    {
        Frustum frustum;
        PointList corners;
        frustum.FromCamera(corners, P(0, 0, 0), P(0, 0, -1), P(0, 1, 0), 1.0f, c.fov, 1.0f);
        ASSERT_EQ(4u, corners.size());
        EXPECT_NEAR(corners[1].x, c.halfWidth, 1e-4f) << "fov " << c.fov;
        EXPECT_NEAR(corners[1].y, c.halfWidth / 2.0f, 1e-4f) << "fov " << c.fov;
    }
}

TEST(Frustum, FromCameraCornersForFov45Aspect1)
{
    // At 45 degrees the tangent (with the factor 3.141596) is 1 to within 2
    // parts in a million: the rectangle's half width is the near distance
    // over the aspect, and its half height half of that.
    struct Case
    {
        XVector eye;
        float aspect, nearDistance;
        PointList corners; // top-left, top-right, bottom-right, bottom-left
    } cases[] = {
        {P(0, 0, 0), 1.0f, 1.0f, {P(-1, 0.5f, -1), P(1, 0.5f, -1), P(1, -0.5f, -1), P(-1, -0.5f, -1)}},
        {P(-5, 3, 5),
         1.0f,
         0.05f,
         {P(-5.05f, 3.025f, 4.95f), P(-4.95f, 3.025f, 4.95f), P(-4.95f, 2.975f, 4.95f), P(-5.05f, 2.975f, 4.95f)}},
        {P(2, -1, 0),
         2.0f,
         0.5f,
         {P(1.75f, -0.875f, -0.5f), P(2.25f, -0.875f, -0.5f), P(2.25f, -1.125f, -0.5f), P(1.75f, -1.125f, -0.5f)}},
    };
    for (const Case& c : cases)
    {
        Frustum frustum;
        PointList corners = {P(7, 7, 7)};
        frustum.FromCamera(corners, c.eye, P(0, 0, -1), P(0, 1, 0), c.aspect, 45.0f, c.nearDistance);
        EXPECT_PRED_FORMAT3(NearPoints, corners, c.corners, 1e-5f);
        ASSERT_EQ(5u, frustum.GetPlaneCount());
        EXPECT_PRED_FORMAT3(NearPoint, frustum.m_Planes[0].GetNormal(), P(0, 0, -1), 1e-6f);
    }

    // Aspect 1: 90 degrees wide and half as high at any depth, nothing
    // before the near plane.
    Frustum view;
    PointList corners;
    view.FromCamera(corners, kEye, P(0, 0, -1), P(0, 1, 0), 1.0f, 45.0f, 0.05f);
    EXPECT_TRUE(view.Contains(P(-9.99f, 0, -10)));
    EXPECT_TRUE(view.Contains(P(9.99f, 4.99f, -10)));
    EXPECT_FALSE(view.Contains(P(10.01f, 0, -10)));
    EXPECT_FALSE(view.Contains(P(0, 5.01f, -10)));
    EXPECT_FALSE(view.Contains(P(0, 0, -0.04f)));
    EXPECT_FALSE(view.Contains(P(0, 0, 10)));

    // Turned to face +x: the first corner is on the facing direction's left.
    view.FromCamera(corners, kEye, P(1, 0, 0), P(0, 1, 0), 1.0f, 45.0f, 1.0f);
    EXPECT_PRED_FORMAT3(NearPoint, corners[0], P(1, 0.5f, -1), 1e-5f);
    EXPECT_TRUE(view.Contains(P(10, 0, 0)));
    EXPECT_FALSE(view.Contains(P(-10, 0, 0)));
}

TEST(Frustum, ContainsCountsBoundariesAsInside)
{
    const Frustum frustum(kEye, kWindow);
    EXPECT_TRUE(frustum.Contains(P(0, 0, -1))); // on the outline's plane
    EXPECT_TRUE(frustum.Contains(P(2, 0, -2))); // on the right plane
    EXPECT_TRUE(frustum.Contains(P(2, 2, -2))); // on an edge of the volume
    EXPECT_FALSE(frustum.Contains(P(0, 0, -0.9f)));
    EXPECT_FALSE(frustum.Contains(P(2.1f, 0, -2)));

    Plane xPositive;
    xPositive.nx = 1.0f;
    Frustum halfSpace;
    halfSpace.m_Planes.push_back(xPositive);
    EXPECT_TRUE(halfSpace.ContainsSphere(P(-1, 0, 0), 1.0f)); // just touching
    EXPECT_FALSE(halfSpace.ContainsSphere(P(-1, 0, 0), 0.99f));
    EXPECT_TRUE(halfSpace.ContainsSphere(P(5, 0, 0), 0.0f));
}

TEST(Frustum, ClassifyTable)
{
    const Frustum frustum(kEye, kWindow); // cross-section |x|, |y| <= 5 at z = -5
    struct Case
    {
        const char* name;
        PointList outline;
        OutlineClass expected;
    } cases[] = {
        {"inside", Square(0, 0, -5, 1, 1), OutlineClass::Inside},
        {"one corner outside", Square(4.5f, 0, -5, 1, 1), OutlineClass::Straddling},
        {"only the last corner disagrees",
         {P(0, 0, -5), P(1, 0, -5), P(1, 1, -5), P(9, 1, -5)},
         OutlineClass::Straddling},
        {"far to the side", Square(30, 0, -5, 1, 1), OutlineClass::Outside},
        {"behind the outline's plane", Square(0, 0, -0.5f, 0.1f, 0.1f), OutlineClass::Outside},
        {"corners outside, an edge passes through", Square(0, 0.5f, -5, 20, 0.5f), OutlineClass::EdgeThrough},
        {"surrounds the cross-section", Square(0, 0, -5, 20, 20), OutlineClass::Surrounds},
        {"surrounds it off centre, no edge near it", Square(8, -3, -5, 20, 9), OutlineClass::Surrounds},
        {"surrounds it, tilted",
         {P(-30, 30, -3), P(30, 30, -9), P(30, -30, -9), P(-30, -30, -3)},
         OutlineClass::Surrounds},
        // Around the volume's axis, but on the eye's side of the outline
        // the volume was built through: nothing of it is in the volume.
        {"surrounds the axis in front of the outline's plane", Square(0, 0, -0.5f, 20, 20), OutlineClass::Outside},
        // No plane has all four corners behind it, yet the outline misses
        // the volume: it lies across the corner beyond the top-right edge.
        {"across a corner of the cross-section",
         {P(4, 9, -5), P(9, 4, -5), P(12, 12, -5), P(6, 14, -5)},
         OutlineClass::Outside},
        {"a single point inside", {P(0, 0, -3)}, OutlineClass::Inside},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, frustum.Classify(c.outline)) << c.name;
    }
}

TEST(Frustum, ASurroundingOutlineClipsToTheCrossSection)
{
    // What the traversal does with a surrounding outline: the clip keeps
    // exactly the volume's cross-section, |x|, |y| <= 5 at z = -5.
    const Frustum frustum(kEye, kWindow);
    const PointList outline = Square(8, -3, -5, 20, 9);
    ASSERT_EQ(OutlineClass::Surrounds, frustum.Classify(outline));
    PointList out;
    frustum.Clip(out, outline);
    ASSERT_EQ(4u, out.size());
    for (const XVector& p : out)
    {
        EXPECT_NEAR(5.0f, std::fabs(p.x), 1e-4f);
        EXPECT_NEAR(5.0f, std::fabs(p.y), 1e-4f);
    }
}

TEST(FrustumDeathTest, ClassifyOfAnEmptyOutlineIsAProgrammingError)
{
    const Frustum frustum(kEye, kWindow);
    EXPECT_DEATH(frustum.Classify(PointList()), "classify != -1");
}

TEST(FrustumDeathTest, OutlinesOfFewerThanThreePointsAndAliasedSplitsAreProgrammingErrors)
{
    Frustum frustum;
    EXPECT_DEATH(frustum.FromPolygon(kEye, {P(0, 0, -1), P(1, 0, -1)}), "outline.size\\(\\) >= 3");
    PointList outline = kWindow;
    EXPECT_DEATH(Frustum(kEye, kWindow).m_Planes[1].Split(outline, outline), "&out != &in");
}

TEST(Frustum, ClipUsesEveryPlaneButTheFirst)
{
    const Frustum frustum(kEye, kWindow);
    PointList out;

    // In front of the outline's plane: only the edge planes cut.
    frustum.Clip(out, Square(0, 0, -0.5f, 0.1f, 0.1f));
    EXPECT_EQ(4u, out.size());

    // A large square at z = -2 is cut down to the cross-section |x|, |y| <= 2.
    frustum.Clip(out, Square(0, 0, -2, 10, 10));
    ASSERT_EQ(4u, out.size());
    for (const XVector& p : out)
    {
        EXPECT_NEAR(2.0f, std::fabs(p.x), 1e-4f);
        EXPECT_NEAR(2.0f, std::fabs(p.y), 1e-4f);
        EXPECT_NEAR(-2.0f, p.z, 1e-6f);
    }

    frustum.Clip(out, Square(30, 0, -2, 1, 1));
    EXPECT_TRUE(out.empty());

    // The output may be the input.
    PointList inPlace = Square(0, 0, -2, 10, 1);
    frustum.Clip(inPlace, inPlace);
    EXPECT_EQ(4u, inPlace.size());
}

TEST(Frustum, ClipWholeAlsoUsesTheFirstPlane)
{
    const Frustum frustum(kEye, kWindow);
    struct Case
    {
        const char* name;
        PointList outline;
        size_t clip, clipWhole; // points left by Clip and by ClipWhole
    } cases[] = {
        {"beyond the outline's plane", Square(0, 0, -2, 10, 10), 4, 4},
        {"in front of the outline's plane", Square(0, 0, -0.5f, 0.1f, 0.1f), 4, 0},
        {"far to the side", Square(30, 0, -2, 1, 1), 0, 0},
    };
    PointList out;
    for (const Case& c : cases)
    {
        frustum.Clip(out, c.outline);
        EXPECT_EQ(c.clip, out.size()) << c.name;
        frustum.ClipWhole(out, c.outline);
        EXPECT_EQ(c.clipWhole, out.size()) << c.name;
    }

    // A square across the outline's plane keeps its part beyond it.
    const PointList across = {P(-0.5f, 0, -0.5f), P(0.5f, 0, -0.5f), P(0.5f, 0, -1.5f), P(-0.5f, 0, -1.5f)};
    frustum.ClipWhole(out, across);
    ASSERT_EQ(4u, out.size());
    for (const XVector& p : out)
        EXPECT_LE(p.z, -1.0f + 1e-5f);
}

TEST(Frustum, ClipMatchesSuccessiveSplitsAndReusesBuffers)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
    const Frustum frustum(kEye, kWindow);
    PointList out, work, next;
    for (int trial = 0; trial < 300; ++trial)
    {
        const PointList outline = Square(coordinate(random), coordinate(random), -2.0f - std::fabs(coordinate(random)),
                                         0.2f + std::fabs(coordinate(random)), 0.2f + std::fabs(coordinate(random)));
        frustum.Clip(out, outline);
        work = outline;
        for (size_t i = 1; i < frustum.m_Planes.size(); ++i)
        {
            frustum.m_Planes[i].Split(next, work);
            work.swap(next);
        }
        ASSERT_PRED_FORMAT2(SamePoints, out, work) << "trial " << trial;
    }

    // Once warm, clipping through an even number of planes hands the caller
    // its own buffer back: nothing is allocated.
    out.reserve(32);
    frustum.Clip(out, Square(0, 0, -2, 10, 10));
    const XVector* buffer = out.data();
    const size_t capacity = out.capacity();
    for (int i = 0; i < 5; ++i)
    {
        frustum.Clip(out, Square(0.5f, 0, -2, 10, 10));
        EXPECT_EQ(buffer, out.data());
        EXPECT_EQ(capacity, out.capacity());
    }
}
