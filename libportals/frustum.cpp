// Frustum construction, polygon classification and clipping.
//
// These run for every portal of every frame: they rebuild planes in place and
// clip through reused buffers so that nothing is allocated once warm.
#include "libportals/frustum.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    // A point where an outline's edge crosses a plane is moved this far
    // along that plane's normal so that it tests as inside the plane it lies
    // on: an edge found entering the volume then really reaches into it.
    const float kEdgeNudge = 0.02f;

    // tan(fov / 180 * 3.141596). A camera's field of view seldom changes, so
    // the last one's tangent is kept: every pass starts with it.
    float FieldOfViewTangent(float fov)
    {
        thread_local float lastFov = 0.0f;
        thread_local float lastTangent = 0.0f;
        if (std::memcmp(&fov, &lastFov, sizeof(float)) != 0 || lastTangent == 0.0f)
        {
            lastTangent = std::tan(fov / 180.0f * 3.141596f);
            lastFov = fov;
        }
        return lastTangent;
    }
}

namespace
{
    bool IsFinite(const Plane& plane)
    {
        return std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz) && std::isfinite(plane.d);
    }

    // Three points that span less than this share of the square on their
    // longer side are all but in line, or one side is all but nothing: the
    // plane through them is left to the rounding.
    const float kThinCorner = 1e-3f;

    // Twice the area of the triangle a, b, c over the square of its longer
    // side at b; 0 for a repeated point.
    float CornerSpan(const XVector& a, const XVector& b, const XVector& c)
    {
        const XVector ba = a - b, bc = c - b;
        const float longer = std::max(Dot(ba, ba), Dot(bc, bc));
        return longer > 0.0f ? Length(Cross(bc, ba)) / longer : 0.0f;
    }

    // An outline edge shorter than this times its distance from the eye
    // (a tenth of a milliradian seen from there) makes no plane of a volume.
    const float kShortEdge = 1e-4f;
}

void Frustum::FromPolygon(const XVector& eye, const PointList& outline)
{
    assert(outline.size() >= 3);
    m_Planes.clear();
    const size_t n = outline.size();
    Plane plane;
    // A clip through a vertex that lies on the clipping plane leaves that
    // vertex twice, a rounding apart, and an outline can start on a straight
    // side: three such points give a plane that can point anywhere, even
    // backwards. The outline's plane then comes from the three points in a
    // row that span the largest triangle.
    size_t first = 0;
    if (!(CornerSpan(outline[0], outline[1], outline[2]) >= kThinCorner))
    {
        float best = -1.0f;
        for (size_t i = 0; i < n; ++i)
        {
            const XVector& b = outline[(i + 1) % n];
            const float span = Length(Cross(outline[(i + 2) % n] - b, outline[i] - b));
            if (span > best)
            {
                best = span;
                first = i;
            }
        }
    }
    plane.FromPoints(outline[first], outline[(first + 1) % n], outline[(first + 2) % n]);
    m_Planes.push_back(plane);
    for (size_t i = 0; i < n; ++i)
    {
        const XVector& from = outline[i];
        const XVector& to = outline[i + 1 < n ? i + 1 : 0];
        // An edge of no length, or one in line with the eye, bounds nothing;
        // nor does one so short seen from the eye that the plane through it
        // turns with the rounding of its ends (a clip that passed through a
        // corner leaves the corner twice, a rounding apart): leaving it out
        // widens the volume by less than the edge itself.
        const XVector along = to - from, away = from - eye;
        if (SamePosition(from, to) || Dot(along, along) < kShortEdge * kShortEdge * Dot(away, away))
            continue;
        if (i + 1 < n)
            plane.FromPoints(to, eye, from);
        else
            plane.FromPoints(from, to, eye); // the closing edge, as it has always been built
        if (IsFinite(plane))
            m_Planes.push_back(plane);
    }
}

void Frustum::FromCamera(PointList& nearRectangle, const XVector& eye, const XVector& forward, const XVector& up,
                         float aspect, float fov, float nearDistance)
{
    // The angle factor is a little larger than pi and the tangent is taken of
    // the full field-of-view angle, not of half of it: the culling volume is
    // deliberately wider than the picture the projection draws (90 by about
    // 53 degrees for the default 45-degree camera).
    const float h = FieldOfViewTangent(fov) * nearDistance;
    const XVector centre = eye + forward * nearDistance;
    const XVector side = Normalise(Cross(up, forward)) * h / aspect;
    const XVector vertical = ((up * 0.5f) * h) / aspect;
    const XVector left = centre + side;
    const XVector right = centre - side;

    nearRectangle.clear();
    nearRectangle.push_back(left + vertical);
    nearRectangle.push_back(right + vertical);
    nearRectangle.push_back(right - vertical);
    nearRectangle.push_back(left - vertical);
    FromPolygon(eye, nearRectangle);
}

PassCounters g_PassCounters;

OutlineClass Frustum::Classify(const PointList& outline) const
{
    CountOutlineClassified();
    const size_t n = outline.size();
    const size_t m = m_Planes.size();
    if (m > 64)
        return ClassifyPlaneByPlane(outline);
    // Only the side of each vertex of each plane counts here, so each
    // distance is taken once, into a bit per vertex and plane (set: behind)
    // that the three steps below all read; the counters are given the
    // distances each step asks for, as if it took them itself. A vertex is
    // first taken only up to the first plane it lies behind, which is all
    // that places it outside: the rest is needed only when every vertex is.
    thread_local std::vector<uint64_t> behind;
    thread_local std::vector<uint8_t> taken;
    behind.resize(n);
    taken.resize(n);
    uint64_t asked = 0;
    int classify = -1; // 0 outside, 1 inside, as the first vertex finds
    for (size_t v = 0; v < n; ++v)
    {
        size_t p = 0;
        while (p < m && !(m_Planes[p].UncountedDistance(outline[v]) < 0.0f))
            ++p;
        const int state = p == m ? 1 : 0;
        behind[v] = p == m ? 0 : uint64_t(1) << p;
        taken[v] = uint8_t(p);
        asked += p < m ? p + 1 : m;
        if (classify == -1)
        {
            classify = state;
        }
        else if (state != classify)
        {
            CountPlaneDistances(asked);
            return OutlineClass::Straddling;
        }
    }
    assert(classify != -1);
    if (classify == 1)
    {
        CountPlaneDistances(asked);
        return OutlineClass::Inside;
    }
    for (size_t v = 0; v < n; ++v)
    {
        uint64_t bits = behind[v];
        for (size_t p = size_t(taken[v]) + 1; p < m; ++p)
            bits |= uint64_t(m_Planes[p].UncountedDistance(outline[v]) < 0.0f) << p;
        behind[v] = bits;
    }

    // Every vertex is outside, yet an edge may still pass through the volume
    // where its ends lie on different sides of a plane.
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = i + 1 < n ? i + 1 : 0;
        for (uint64_t across = behind[i] ^ behind[j]; across; across &= across - 1)
        {
            const size_t p = size_t(__builtin_ctzll(across));
            const Plane& plane = m_Planes[p];
            const XVector crossing = plane.IntersectSegment(outline[i], outline[j]) + plane.GetNormal() * kEdgeNudge;
            if (Contains(crossing))
            {
                CountPlaneDistances(asked + 2 * (p + 1));
                return OutlineClass::EdgeThrough;
            }
        }
        asked += 2 * m;
    }

    // Neither a vertex nor an edge lies in the volume, yet the outline can
    // still surround the volume's whole cross-section: a large opening seen
    // through a small one. Most outlines lie wholly behind one plane, which
    // settles it cheaply; the rest are clipped by every plane.
    uint64_t allBehind = ~uint64_t(0);
    for (size_t v = 0; v < n; ++v)
        allBehind &= behind[v];
    const size_t settling = allBehind ? size_t(__builtin_ctzll(allBehind)) : m;
    for (size_t p = 0; p < settling; ++p)
    {
        size_t v = 0;
        while ((behind[v] >> p) & 1)
            ++v;
        asked += v + 1;
    }
    if (settling < m)
    {
        CountPlaneDistances(asked + n);
        return OutlineClass::Outside;
    }
    CountPlaneDistances(asked);
    return SurroundsOrOutside(outline);
}

OutlineClass Frustum::ClassifyPlaneByPlane(const PointList& outline) const
{
    int classify = -1;
    for (const XVector& vertex : outline)
    {
        const int state = Contains(vertex) ? 1 : 0;
        if (classify == -1)
            classify = state;
        else if (state != classify)
            return OutlineClass::Straddling;
    }
    assert(classify != -1);
    if (classify == 1)
        return OutlineClass::Inside;
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i)
    {
        const XVector& vertex = outline[i];
        const XVector& next = outline[i + 1 < n ? i + 1 : 0];
        for (const Plane& plane : m_Planes)
        {
            const bool vertexOut = plane.Distance(vertex) < 0.0f;
            const bool nextOut = plane.Distance(next) < 0.0f;
            if (vertexOut != nextOut)
            {
                const XVector crossing = plane.IntersectSegment(vertex, next) + plane.GetNormal() * kEdgeNudge;
                if (Contains(crossing))
                    return OutlineClass::EdgeThrough;
            }
        }
    }
    for (const Plane& plane : m_Planes)
    {
        bool allBehind = true;
        for (const XVector& vertex : outline)
        {
            if (!(plane.Distance(vertex) < 0.0f))
            {
                allBehind = false;
                break;
            }
        }
        if (allBehind)
            return OutlineClass::Outside;
    }
    return SurroundsOrOutside(outline);
}

OutlineClass Frustum::SurroundsOrOutside(const PointList& outline) const
{
    thread_local PointList inside;
    ClipWhole(inside, outline);
    return inside.size() >= 3 ? OutlineClass::Surrounds : OutlineClass::Outside;
}

void ClipOutline(PointList& out, const PointList& outline, const Plane* first, const Plane* last)
{
    // Two scratch lists per thread take turns between the planes, and the
    // last plane writes into the caller's buffer, which keeps its capacity:
    // a warm clip allocates nothing and copies no outline whole.
    thread_local PointList work;
    thread_local PointList next;
    const PointList* from = &outline;
    if (&out == &outline)
    {
        if (first == last)
            return;
        work.assign(outline.begin(), outline.end());
        from = &work;
    }
    else if (first == last)
    {
        out.assign(outline.begin(), outline.end());
        return;
    }
    for (const Plane* plane = first; plane != last; ++plane)
    {
        if (from->empty())
        {
            out.clear();
            return;
        }
        PointList* to = plane + 1 == last ? &out : (from == &work ? &next : &work);
        plane->Split(*to, *from);
        from = to;
    }
}

void Frustum::Clip(PointList& out, const PointList& outline) const
{
    if (m_Planes.empty())
    {
        if (&out != &outline)
            out.assign(outline.begin(), outline.end());
        return;
    }
    ClipOutline(out, outline, m_Planes.data() + 1, m_Planes.data() + m_Planes.size());
}

void Frustum::ClipWhole(PointList& out, const PointList& outline) const
{
    ClipOutline(out, outline, m_Planes.data(), m_Planes.data() + m_Planes.size());
}
