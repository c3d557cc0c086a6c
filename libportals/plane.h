// Plane and PointList: the oriented plane and convex polygon outline of the
// visibility geometry.
//
// A plane is a normal (nx, ny, nz) and a distance term d; the signed distance
// of a point p is n.p + d, and the side the normal points to (positive
// distance) is the inside of every volume built from planes. A PointList is
// the outline of a convex polygon: each point joins the next, the last joins
// the first. Both are small value types used on the per-frame hot path, so
// nothing here allocates unless an output list has to grow.
#pragma once

#include <cassert>
#include <vector>

#include "libmath/vector.h"
#include "libportals/passcounters.h"

using PointList = std::vector<XVector>;

struct Plane
{
    float nx = 0.0f, ny = 0.0f, nz = 0.0f, d = 0.0f;

    // Signed distance: positive on the side the normal points to.
    float Distance(const XVector& p) const
    {
        CountPlaneDistance();
        return UncountedDistance(p);
    }
    // The same, left out of the pass counters: for a viewer's own measures
    // outside the pass (how near its walls stand), which the counters'
    // figures of a pass's work must not take in.
    float UncountedDistance(const XVector& p) const { return nx * p.x + ny * p.y + nz * p.z + d; }

    XVector GetNormal() const { return XVector(nx, ny, nz, 1.0f); }

    // The right-hand normal of the triangle a -> b -> c: seen from the side
    // the normal points to, a, b, c run counter-clockwise. Collinear or
    // repeated points give a zero cross product and so a non-finite plane;
    // callers fed from outside input check the result.
    void FromPoints(const XVector& a, const XVector& b, const XVector& c)
    {
        const XVector n = Normalise(Cross(c - b, a - b));
        nx = n.x;
        ny = n.y;
        nz = n.z;
        d = -Dot(n, a);
    }

    // The parameter t at which origin + t * direction lies on the plane. A
    // direction parallel to the plane divides by zero and gives an infinite or
    // NaN parameter; callers that can meet one compare the result, and every
    // comparison with NaN is false.
    float RayDistance(const XVector& origin, const XVector& direction) const
    {
        const XVector n = GetNormal();
        return -(Dot(n, origin) + d) / Dot(n, direction);
    }

    // Where the line through a and b meets the plane; meant for segments
    // whose ends lie on different sides.
    XVector IntersectSegment(const XVector& a, const XVector& b) const
    {
        const XVector u = Normalise(b - a);
        return a + u * RayDistance(a, u);
    }

    // Sutherland-Hodgman against this plane: writes the part of the polygon
    // strictly on the positive side (a vertex on the plane counts as outside)
    // into the output, keeping the input's cyclic order. The output is empty
    // when no vertex is positive. The positive end of a crossing edge is
    // always passed to IntersectSegment first, so a shared edge of two
    // neighbouring polygons is cut at the same point. The output's buffer is
    // reused: no allocation once it has enough capacity.
    void Split(PointList& out, const PointList& in) const
    {
        assert(&out != &in);
        out.clear();
        const size_t n = in.size();
        if (n == 0)
        {
            return;
        }
        // The first point's side is needed again to close the outline: one
        // distance is taken per point and counted as the method asks for it.
        CountPlaneDistances(n + 1);
        const bool firstPositive = UncountedDistance(in[0]) > 0.0f;
        bool previousPositive = firstPositive;
        if (previousPositive)
        {
            out.push_back(in[0]);
        }
        for (size_t i = 1; i < n; ++i)
        {
            const bool positive = UncountedDistance(in[i]) > 0.0f;
            if (positive)
            {
                if (!previousPositive)
                {
                    out.push_back(IntersectSegment(in[i], in[i - 1]));
                }
                out.push_back(in[i]);
            }
            else if (previousPositive)
            {
                out.push_back(IntersectSegment(in[i - 1], in[i]));
            }
            previousPositive = positive;
        }
        if (!previousPositive && firstPositive)
        {
            out.push_back(IntersectSegment(in[0], in[n - 1]));
        }
        else if (previousPositive && !firstPositive)
        {
            out.push_back(IntersectSegment(in[n - 1], in[0]));
        }
    }
};
