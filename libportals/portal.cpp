// Portal traversal operations: which way a portal faces, where the camera's
// corner rays meet it, and the volume seen through a portal of the camera's
// own cell.
//
// A portal's plane normal points into the cell that owns it, and its prism
// (one plane per outline edge, perpendicular to the portal) has its normals
// pointing into the opening, so a point of the portal's plane lies inside the
// opening when it is on the positive side of every prism plane.
#include "world/portal.h"

#include <cassert>
#include <utility>

#include "libportals/frustum.h"

namespace
{
    // Factor for a corner ray that never meets the portal's plane: the hit is
    // put far out along the ray instead.
    const double kMissedRayReach = 1000.0;
}

bool Portal::Faces(const XVector& direction) const
{
    // Passes when the portal's normal runs against the direction, across it,
    // or only slightly along it.
    return double(Dot(direction, GetPlane().GetNormal())) < 0.3;
}

Plane Portal::PrismSide(size_t i, const XVector& normal) const
{
    const XVector& to = m_Vertices[(i + 1) % m_Vertices.size()];
    Plane side;
    side.FromPoints(m_Vertices[i], to, to + normal);
    return side;
}

bool Portal::Surrounds(const XVector& point) const
{
    const XVector normal = GetPlane().GetNormal();
    for (size_t i = 0; i < m_Vertices.size(); ++i)
    {
        if (PrismSide(i, normal).Distance(point) < 0.0f)
            return false;
    }
    return true;
}

int Portal::ClassifyView(const XVector& eye, const PointList& nearRectangle, PointList& hits, Frustum& prism) const
{
    assert(m_Vertices.size() >= 3);
    const Plane plane = GetPlane();
    const XVector normal = plane.GetNormal();

    prism.m_Planes.clear();
    for (size_t i = 0; i < m_Vertices.size(); ++i)
        prism.m_Planes.push_back(PrismSide(i, normal));

    hits.clear();
    bool allAway = true;
    bool someAway = false;
    for (const XVector& corner : nearRectangle)
    {
        XVector ray = corner - eye;
        // The portal's normal points back at an eye in front of it, so a ray
        // toward the plane has a negative dot product. A ray parallel to the
        // plane never meets it and counts as running away, like one that
        // points away: no division by zero reaches the hit.
        if (!(Dot(ray, normal) < 0.0f))
        {
            someAway = true;
            hits.push_back(eye + ray * kMissedRayReach);
        }
        else
        {
            allAway = false;
            ray.Normalise();
            hits.push_back(eye + ray * plane.RayDistance(eye, ray));
        }
    }
    if (allAway)
        return VIEW_BEHIND;
    if (someAway)
        return VIEW_GRAZING;

    // A hit is outside the opening when it lies behind some prism plane that
    // its ray from the eye runs against.
    int state = -1;
    for (const XVector& hit : hits)
    {
        bool outside = false;
        for (const Plane& side : prism.m_Planes)
        {
            if (Dot(hit - eye, side.GetNormal()) < 0.0f && side.Distance(hit) < 0.0f)
            {
                outside = true;
                break;
            }
        }
        const int hitState = outside ? VIEW_OUTSIDE : VIEW_INSIDE;
        if (state == -1)
            state = hitState;
        else if (state != hitState)
            return VIEW_PARTIAL;
    }
    if (state == VIEW_INSIDE)
    {
        hits = nearRectangle;
        return VIEW_INSIDE;
    }
    return VIEW_OUTSIDE;
}

Frustum Portal::ViewThrough(const XVector& eye, const PointList& nearRectangle, PointList& viewPoints,
                            const Frustum& cameraFrustum) const
{
    Frustum through;
    ViewThrough(eye, nearRectangle, viewPoints, cameraFrustum, through);
    return through;
}

void Portal::ViewThrough(const XVector& eye, const PointList& nearRectangle, PointList& viewPoints,
                         const Frustum& cameraFrustum, Frustum& through) const
{
    // Scratch lists reused from call to call, so that a warm pass allocates
    // nothing.
    thread_local Frustum prism;
    thread_local PointList hits;
    thread_local PointList clipped;
    thread_local PointList scratch;

    switch (ClassifyView(eye, nearRectangle, hits, prism))
    {
    case VIEW_INSIDE:
        // The whole view passes through the portal: the camera's own volume.
        viewPoints = hits;
        through.FromPolygon(eye, hits);
        return;

    case VIEW_OUTSIDE:
        switch (cameraFrustum.Classify(m_Vertices))
        {
        case INSIDE:
            viewPoints = m_Vertices;
            through.FromPolygon(eye, m_Vertices);
            return;
        case STRADDLING:
            break;
        default:
            through.m_Planes.clear();
            return;
        }
        break;

    case VIEW_PARTIAL:
        break;

    case VIEW_GRAZING:
    {
        // So close to the portal that some corner rays miss its plane: see
        // through the whole portal only if it faces the camera and its centre
        // lies clearly ahead, else not at all this frame.
        assert(cameraFrustum.GetPlaneCount() > 0);
        const XVector facing = cameraFrustum.m_Planes[0].GetNormal();
        const XVector normal = GetPlane().GetNormal();
        if (Dot(normal, facing) < 0.2f && Dot(GetCentre() - eye, facing) > 0.45f)
            through.FromPolygon(eye, m_Vertices);
        else
            through.m_Planes.clear();
        return;
    }

    default:
        through.m_Planes.clear();
        return;
    }

    // Keep the part of the view's footprint on the portal's plane that lies
    // inside the opening.
    clipped = hits;
    for (const Plane& side : prism.m_Planes)
    {
        if (clipped.empty())
            break;
        side.Split(scratch, clipped);
        std::swap(clipped, scratch);
    }
    // Fewer than 3 points enclose nothing (and cannot make a volume).
    if (clipped.size() < 3)
    {
        through.m_Planes.clear();
        return;
    }
    viewPoints = clipped;
    through.FromPolygon(eye, clipped);
}
