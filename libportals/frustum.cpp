// Frustum construction, polygon classification and clipping.
//
// These run for every portal of every frame: they rebuild planes in place and
// clip through reused buffers so that nothing is allocated once warm.
#include "libportals/frustum.h"

#include <cassert>
#include <cmath>

void Frustum::FromPolygon(const XVector& eye, const PointList& outline)
{
    assert(outline.size() >= 3);
    m_Planes.clear();
    const size_t n = outline.size();
    Plane plane;
    plane.FromPoints(outline[0], outline[1], outline[2]);
    m_Planes.push_back(plane);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        plane.FromPoints(outline[i + 1], eye, outline[i]);
        m_Planes.push_back(plane);
    }
    plane.FromPoints(outline[n - 1], outline[0], eye);
    m_Planes.push_back(plane);
}

void Frustum::FromCamera(PointList& nearRectangle, const XVector& eye, const XVector& forward, const XVector& up,
                         float aspect, float fov, float nearDistance)
{
    // The angle factor is a little larger than pi and the tangent is taken of
    // the full field-of-view angle, not of half of it: the culling volume is
    // deliberately wider than the picture the projection draws (90 by about
    // 53 degrees for the default 45-degree camera).
    const float h = std::tan(fov / 180.0f * 3.141596f) * nearDistance;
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

int Frustum::Classify(const PointList& outline) const
{
    CountOutlineClassified();
    int classify = -1;
    for (const XVector& vertex : outline)
    {
        const int state = Contains(vertex) ? INSIDE : OUTSIDE;
        if (classify == -1)
        {
            classify = state;
        }
        else if (state != classify)
        {
            return STRADDLING;
        }
    }
    assert(classify != -1);
    if (classify == INSIDE)
    {
        return INSIDE;
    }

    // Every vertex is outside, yet an edge may still pass through the volume.
    // Each crossing point is nudged 0.02 along the crossed plane's normal so
    // that it tests as inside that plane; if it is then inside all the others
    // too, the edge enters the volume.
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i)
    {
        const XVector& vertex = outline[i];
        const XVector& next = outline[(i + 1) % n];
        for (const Plane& plane : m_Planes)
        {
            const bool vertexOut = plane.Distance(vertex) < 0.0f;
            const bool nextOut = plane.Distance(next) < 0.0f;
            if (vertexOut != nextOut)
            {
                const XVector crossing = plane.IntersectSegment(vertex, next) + plane.GetNormal() * 0.02f;
                if (Contains(crossing))
                {
                    return INSIDE;
                }
            }
        }
    }
    return OUTSIDE;
}

void Frustum::Clip(PointList& out, const PointList& outline) const
{
    // Ping-pong between the output and one scratch list per thread; swapping
    // keeps both buffers' capacity, so a warm clip allocates nothing.
    thread_local PointList scratch;
    if (&out != &outline)
    {
        out.assign(outline.begin(), outline.end());
    }
    for (size_t i = 1; i < m_Planes.size(); ++i)
    {
        m_Planes[i].Split(scratch, out);
        out.swap(scratch);
    }
}
