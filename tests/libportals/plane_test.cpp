// Plane: signed distance, construction from three points, ray and segment
// intersection, and the one-plane polygon split.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "libportals/plane.h"
#include "points.h"

using namespace testkit;

namespace
{
    // Sets the four coefficients exactly as given, with no normalising, so a case can pick the
    // signed distance n·p + d directly: (1, 0, 0, -1) gives -1 at the origin and +1 at x = 2.
    Plane MakePlane(float nx, float ny, float nz, float d)
    {
        Plane plane;
        plane.nx = nx;
        plane.ny = ny;
        plane.nz = nz;
        plane.d = d;
        return plane;
    }

    // The split written out step by step, to compare the real one against.
    PointList ReferenceSplit(const Plane& plane, const PointList& in)
    {
        PointList out;
        const size_t n = in.size();
        // A strict comparison, so a vertex lying on the plane counts as outside, as the real split
        // must also treat it.
        auto positive = [&](size_t i) { return plane.Distance(in[i]) > 0.0f; };
        if (n == 0)
        {
            return out;
        }
        // Vertex 0 is emitted before any crossing, so the output keeps the input's starting point
        // whenever that point survives.
        if (positive(0))
        {
            out.push_back(in[0]);
        }
        // Walks each edge (i - 1, i): entering the positive side emits the crossing and then the
        // vertex, leaving emits only the crossing, and staying outside emits nothing. The positive
        // endpoint is always passed first to IntersectSegment, so the reference rounds the same
        // way the real split does.
        for (size_t i = 1; i < n; ++i)
        {
            if (positive(i))
            {
                if (!positive(i - 1))
                {
                    out.push_back(plane.IntersectSegment(in[i], in[i - 1]));
                }
                out.push_back(in[i]);
            }
            else if (positive(i - 1))
            {
                out.push_back(plane.IntersectSegment(in[i - 1], in[i]));
            }
        }
        // The closing edge (n - 1, 0) is handled last. Entering at vertex 0 appends that crossing
        // at the end, after the vertices already kept, which keeps the list in cyclic order. Only
        // one of these two closing branches can fire.
        if (!positive(n - 1) && positive(0))
        {
            out.push_back(plane.IntersectSegment(in[0], in[n - 1]));
        }
        // Leaving across the closing edge adds the exit crossing as the final point.
        if (!positive(0) && positive(n - 1))
        {
            out.push_back(plane.IntersectSegment(in[n - 1], in[0]));
        }
        return out;
    }
}

TEST(Plane, DefaultIsAllZeros)
{
    // A default plane has distance 0 everywhere, so Split would treat every vertex as outside it.
    const Plane plane;
    EXPECT_EQ(0.0f, plane.nx);
    EXPECT_EQ(0.0f, plane.ny);
    EXPECT_EQ(0.0f, plane.nz);
    EXPECT_EQ(0.0f, plane.d);
    EXPECT_EQ(0.0f, plane.Distance(P(3, 4, 5)));
}

TEST(Plane, FromPointsGivesTheCounterClockwiseNormal)
{
    struct Case
    {
        XVector a, b, c;
        XVector normal;
        float d;
    } cases[] = {
        // Counter-clockwise seen from +z.
        {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), 0.0f},
        // The same triangle the other way round faces -z.
        {P(0, 1, 0), P(1, 0, 0), P(0, 0, 0), P(0, 0, -1), 0.0f},
        // A floor at y = 2 wound counter-clockwise seen from above; long edges
        // still give a unit normal.
        {P(0, 2, 0), P(0, 2, 10), P(10, 2, 10), P(0, 1, 0), -2.0f},
        // A wall at x = 3, counter-clockwise seen from +x.
        {P(3, 0, 0), P(3, 1, 0), P(3, 1, 1), P(1, 0, 0), -3.0f},
    };
    for (const Case& c : cases)
    {
        Plane plane;
        // The normal comes out of unit length, on the side from which a, b, c run
        // counter-clockwise, with d = -n·a. For the floor case n = (0, 1, 0) and a = (0, 2, 0)
        // give d = -2.
        plane.FromPoints(c.a, c.b, c.c);
        EXPECT_NEAR(c.normal.x, plane.nx, 1e-6f);
        EXPECT_NEAR(c.normal.y, plane.ny, 1e-6f);
        EXPECT_NEAR(c.normal.z, plane.nz, 1e-6f);
        EXPECT_NEAR(c.d, plane.d, 1e-6f);
        EXPECT_NEAR(0.0f, plane.Distance(c.a), 1e-5f);
        EXPECT_NEAR(0.0f, plane.Distance(c.c), 1e-5f);
        // GetNormal returns a point-style vector with w = 1, the same form P builds.
        EXPECT_EQ(1.0f, plane.GetNormal().w);
    }
}

TEST(Plane, FromPointsOnDegenerateTrianglesHasNoFiniteNormal)
{
    const XVector degenerate[][3] = {
        {P(1, 1, 1), P(1, 1, 1), P(2, 3, 4)}, // repeated point
        {P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)}, // on a line
    };
    for (const auto& t : degenerate)
    {
        Plane plane;
        plane.FromPoints(t[0], t[1], t[2]);
        // A repeated point or three points on a line leave a zero cross product, and the
        // normalising makes at least one component non-finite. Callers must reject such triangles
        // themselves.
        EXPECT_FALSE(std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz));
    }
}

TEST(Plane, RayDistanceAndIntersectSegment)
{
    const Plane floor = MakePlane(0, 1, 0, -2); // y = 2, facing up
    // The result is t = -(n·o + d) / (n·dir). Here n·o + d = 3 and n·dir = -1, giving 3. Doubling
    // dir halves t to 1.5, and pointing the ray away gives -3.
    EXPECT_FLOAT_EQ(3.0f, floor.RayDistance(P(0, 5, 0), P(0, -1, 0)));
    EXPECT_FLOAT_EQ(1.5f, floor.RayDistance(P(0, 5, 0), P(0, -2, 0)));
    EXPECT_FLOAT_EQ(-3.0f, floor.RayDistance(P(0, 5, 0), P(0, 1, 0)));
    // Parallel rays give no finite parameter.
    EXPECT_FALSE(std::isfinite(floor.RayDistance(P(0, 5, 0), P(1, 0, 0))));

    // The end distances are +2 and -2, so the crossing is the midpoint (2, 2, 3).
    const XVector hit = floor.IntersectSegment(P(1, 4, 1), P(3, 0, 5));
    EXPECT_NEAR(2.0f, hit.x, 1e-5f);
    EXPECT_NEAR(2.0f, hit.y, 1e-5f);
    EXPECT_NEAR(3.0f, hit.z, 1e-5f);
    EXPECT_EQ(1.0f, hit.w);
}

TEST(Plane, SplitKeepsThePositiveSideInCyclicOrder)
{
    const Plane xAboveOne = MakePlane(1, 0, 0, -1); // positive where x > 1
    const PointList square = {P(0, 0, 0), P(2, 0, 0), P(2, 2, 0), P(0, 2, 0)};
    const float s = 1.0f / std::sqrt(2.0f);
    struct Case
    {
        const char* name;
        Plane plane;
        PointList in;
        PointList expected;
    } cases[] = {
        {"two vertices positive", xAboveOne, square, {P(1, 0, 0), P(2, 0, 0), P(2, 2, 0), P(1, 2, 0)}},
        {"first vertex positive: the closing crossing goes last",
         MakePlane(-1, 0, 0, 1),
         square,
         {P(0, 0, 0), P(1, 0, 0), P(1, 2, 0), P(0, 2, 0)}},
        // A diagonal cut keeps the corner (2, 2) and the points where x + y = 3.
        {"one vertex positive", MakePlane(s, s, 0, -3 * s), square, {P(2, 1, 0), P(2, 2, 0), P(1, 2, 0)}},
        {"all positive: unchanged", MakePlane(0, 0, 1, 1), square, square},
        {"none positive: empty", MakePlane(0, 0, -1, -1), square, {}},
        {"touching at one vertex only: empty", MakePlane(-1, -1, 0, 0), square, {}},
        {"vertices on the plane count as outside", MakePlane(1, 0, 0, -2), square, {}},
        {"empty input", xAboveOne, {}, {}},
    };
    // The same buffer is reused across every case.
    PointList out;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stale points are planted to prove that Split replaces the output rather than appending
        // to it.
        out.assign(5, P(9, 9, 9)); // stale content must go
        c.plane.Split(out, c.in);
        EXPECT_PRED_FORMAT3(NearPoints, out, c.expected, 1e-5f);
    }
}

TEST(Plane, SplitMatchesTheStepByStepVersionOnRandomPolygons)
{
    // A fixed seed makes every trial repeatable, so a failing trial number can be rerun.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    PointList in, out;
    for (int trial = 0; trial < 500; ++trial)
    {
        // Convex polygons: points on a circle in random planes.
        const int n = 3 + trial % 6;
        const XVector centre = P(coordinate(random), coordinate(random), coordinate(random));
        in.clear();
        for (int i = 0; i < n; ++i)
        {
            const float angle = 6.2831853f * float(i) / float(n);
            // Points on a radius-2 circle whose z rises 0.25 per unit of x lie in one plane, which
            // keeps each polygon planar and convex for n from 3 to 8.
            in.push_back(centre + P(std::cos(angle) * 2.0f, std::sin(angle) * 2.0f, 0.5f * std::cos(angle)));
        }
        Plane plane;
        plane.FromPoints(P(coordinate(random), coordinate(random), coordinate(random)),
                         P(coordinate(random), coordinate(random), coordinate(random)),
                         P(coordinate(random), coordinate(random), coordinate(random)));
        plane.Split(out, in);
        const PointList expected = ReferenceSplit(plane, in);
        // The real split must match the reference on every trial, point for point and in the same
        // order.
        ASSERT_PRED_FORMAT2(SamePoints, out, expected) << "trial " << trial;
    }
}

TEST(Plane, SplitReusesTheOutputBuffer)
{
    const Plane plane = MakePlane(1, 0, 0, -1);
    const PointList square = {P(0, 0, 0), P(2, 0, 0), P(2, 2, 0), P(0, 2, 0)};
    PointList out;
    // With a capacity of 16 reserved, a four-point result must fit without Split reallocating, so
    // the data pointer must stay the same.
    out.reserve(16);
    const XVector* buffer = out.data();
    for (int i = 0; i < 3; ++i)
    {
        plane.Split(out, square);
        EXPECT_EQ(buffer, out.data());
        EXPECT_EQ(4u, out.size());
    }
}
