// Frustum: a convex volume bounded by planes whose positive side is inside.
//
// Two kinds are built: the camera's view volume (FromCamera) and the volume
// seen from an eye point through a polygon outline such as a portal
// (FromPolygon). Either way the plane through the polygon (the near plane)
// comes first and one plane per outline edge follows; no far plane is built.
// A frustum without planes contains everything. It is a value type: copies
// own their planes, and rebuilding one in place reuses its plane buffer.
#pragma once

#include <cstddef>
#include <vector>

#include "libportals/plane.h"

// Results of Frustum::Classify.
enum
{
    OUTSIDE = 0,
    INSIDE = 1,
    STRADDLING = 2
};

class Frustum
{
public:
    std::vector<Plane> m_Planes;

    Frustum() = default;
    Frustum(const XVector& eye, const PointList& outline) { FromPolygon(eye, outline); }

    // The volume seen from the eye through the outline (at least 3 points,
    // clockwise as seen from the eye so that every normal points inward):
    // the outline's own plane, then one plane per edge through the eye.
    void FromPolygon(const XVector& eye, const PointList& outline);

    // The camera's culling volume and the four corners of its near rectangle
    // (top-left, top-right, bottom-right, bottom-left as seen from the eye).
    void FromCamera(PointList& nearRectangle, const XVector& eye, const XVector& forward, const XVector& up,
                    float aspect, float fov, float nearDistance);

    // A point on a plane counts as inside.
    bool Contains(const XVector& p) const
    {
        for (const Plane& plane : m_Planes)
        {
            if (plane.Distance(p) < 0.0f)
            {
                return false;
            }
        }
        return true;
    }

    // Conservative: true unless the sphere lies wholly outside one plane.
    bool ContainsSphere(const XVector& centre, float radius) const
    {
        for (const Plane& plane : m_Planes)
        {
            if (plane.Distance(centre) < -radius)
            {
                return false;
            }
        }
        return true;
    }

    // OUTSIDE, INSIDE or STRADDLING (see frustum.cpp). The outline must not
    // be empty.
    int Classify(const PointList& outline) const;

    // The outline clipped by every plane except the first: the first is the
    // plane of the polygon the frustum was built through, and clipping by it
    // would cut away the very polygon being looked through.
    void Clip(PointList& out, const PointList& outline) const;

    size_t GetPlaneCount() const { return m_Planes.size(); }
};
