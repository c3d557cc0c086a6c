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

// Where a polygon outline lies against a frustum (Frustum::Classify).
enum class OutlineClass
{
    Outside,     // no part of the outline lies in the volume
    Inside,      // every vertex lies in the volume
    Straddling,  // some vertices lie in the volume and some do not
    EdgeThrough, // every vertex lies outside, but an edge passes through the volume
    Surrounds,   // every vertex lies outside and no edge enters, yet the outline surrounds the volume's cross-section
};

// A volume seen through a polygon has the polygon's plane and at least three
// edge planes: anything with fewer planes stands for "nothing is seen".
const size_t kPolygonVolumePlanes = 4;

// Writes the outline clipped by each plane of [first, last) in turn, keeping
// the positive side of each (Plane::Split); empty once nothing is left. The
// output may be the outline itself, and its buffer is reused: no allocation
// once it and the routine's own scratch lists have grown.
void ClipOutline(PointList& out, const PointList& outline, const Plane* first, const Plane* last);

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

    // Where the outline lies (see frustum.cpp); an outline whose class is
    // not Outside may still leave nothing after clipping. The outline must
    // not be empty.
    OutlineClass Classify(const PointList& outline) const;

    // The outline clipped by every plane except the first: the first is the
    // plane of the polygon the frustum was built through, and clipping by it
    // would cut away the very polygon being looked through.
    void Clip(PointList& out, const PointList& outline) const;

    // The outline clipped by every plane, the first (the camera's near plane
    // for a camera's volume) included: the part of it that lies in the volume.
    void ClipWhole(PointList& out, const PointList& outline) const;

    size_t GetPlaneCount() const { return m_Planes.size(); }

private:
    // Classify for a volume of more planes than a bit mask holds, one plane
    // at a time (the outline already counted as classified).
    OutlineClass ClassifyPlaneByPlane(const PointList& outline) const;
    // The last step of both: whether what is left after clipping by every
    // plane still makes a polygon.
    OutlineClass SurroundsOrOutside(const PointList& outline) const;
};
