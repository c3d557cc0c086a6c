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
#include <cstring>

#include "libportals/frustum.h"

namespace
{
    // Factor for a corner ray that never meets the portal's plane: the hit is
    // put far out along the ray instead, well past any cell of a level.
    const double kMissedRayReach = 1000.0;

    // A deeper portal whose normal runs this far along the facing direction
    // opens away from the camera, so the designed pass does not look through it.
    const double kFacingLimit = 0.3;

    // Where the view grazes a portal of the camera's own cell, the designed
    // pass looks through the whole portal when the portal turns toward the
    // camera by this much at least (its normal's part along the facing
    // direction stays below the limit)...
    const float kGrazingFacingLimit = 0.2f;
    // ... and its centre lies more than this far ahead of the eye, so that
    // the camera is not merely standing in the opening looking across it.
    const float kGrazingCentreAhead = 0.45f;
}

const char* VisibilityPassName(VisibilityPass pass)
{
    switch (pass)
    {
    case VisibilityPass::Exact:
        return "exact";
    case VisibilityPass::Pvs:
        return "pvs";
    case VisibilityPass::Designed:
        break;
    }
    return "designed";
}

bool ParseVisibilityPass(const char* text, VisibilityPass& pass)
{
    for (VisibilityPass candidate : {VisibilityPass::Designed, VisibilityPass::Exact, VisibilityPass::Pvs})
    {
        if (std::strcmp(text, VisibilityPassName(candidate)) == 0)
        {
            pass = candidate;
            return true;
        }
    }
    return false;
}

void Portal::KeepShape() const
{
    assert(m_Vertices.size() >= 3);
    m_KeptPlane = GetPlane();
    m_vKeptCentre = GetCentre();
    const XVector normal = m_KeptPlane.GetNormal();
    m_KeptPrism.clear();
    for (size_t i = 0; i < m_Vertices.size(); ++i)
        m_KeptPrism.push_back(PrismSide(i, normal));
    m_bShapeKept = true;
}

bool Portal::Faces(const XVector& direction) const
{
    return double(Dot(direction, GetKeptPlane().GetNormal())) < kFacingLimit;
}

bool Portal::IsSeenFromFront(const XVector& eye) const { return GetKeptPlane().Distance(eye) > 0.0f; }

Plane Portal::PrismSide(size_t i, const XVector& normal) const
{
    const XVector& to = m_Vertices[i + 1 < m_Vertices.size() ? i + 1 : 0];
    Plane side;
    side.FromPoints(m_Vertices[i], to, to + normal);
    return side;
}

bool Portal::Surrounds(const XVector& point) const
{
    for (const Plane& side : GetKeptPrism())
    {
        if (side.Distance(point) < 0.0f)
            return false;
    }
    return true;
}

ViewClass Portal::ClassifyView(const XVector& eye, const PointList& nearRectangle, PointList& hits,
                               Frustum& prism) const
{
    assert(m_Vertices.size() >= 3);
    const Plane& plane = GetKeptPlane();
    const XVector normal = plane.GetNormal();

    prism.m_Planes.clear();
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
        return ViewClass::AllRaysAway;
    if (someAway)
        return ViewClass::SomeRaysAway;

    // Only hits on the plane are measured against the prism; a view that
    // runs away from the portal never needs it.
    const std::vector<Plane>& sides = GetKeptPrism();
    prism.m_Planes.assign(sides.begin(), sides.end());

    // A hit is outside the opening when it lies behind some prism plane that
    // its ray from the eye runs against.
    int state = -1; // 0 outside, 1 inside, as the first hit finds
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
        const int hitState = outside ? 0 : 1;
        if (state == -1)
            state = hitState;
        else if (state != hitState)
            return ViewClass::HitsInsideAndOutside;
    }
    if (state == 1)
    {
        hits = nearRectangle;
        return ViewClass::AllHitsInside;
    }
    return ViewClass::AllHitsOutside;
}

Frustum Portal::ViewThrough(const XVector& eye, const PointList& nearRectangle, PointList& viewPoints,
                            const Frustum& cameraFrustum, VisibilityPass pass) const
{
    Frustum through;
    ViewThrough(eye, nearRectangle, viewPoints, cameraFrustum, through, pass);
    return through;
}

void Portal::ThroughOutline(const XVector& eye, const PointList& outline, PointList& viewPoints, Frustum& through)
{
    // Fewer than 3 points enclose nothing (and cannot make a volume).
    if (outline.size() < 3)
    {
        through.m_Planes.clear();
        return;
    }
    viewPoints = outline;
    through.FromPolygon(eye, outline);
}

void Portal::ViewThrough(const XVector& eye, const PointList& nearRectangle, PointList& viewPoints,
                         const Frustum& cameraFrustum, Frustum& through, VisibilityPass pass) const
{
    // Scratch lists reused from call to call, so that a warm pass allocates
    // nothing.
    thread_local Frustum prism;
    thread_local PointList hits;
    thread_local PointList clipped;

    switch (ClassifyView(eye, nearRectangle, hits, prism))
    {
    case ViewClass::AllHitsInside:
        // The whole view passes through the portal: the camera's own volume.
        ThroughOutline(eye, hits, viewPoints, through);
        return;

    case ViewClass::AllHitsOutside:
        // The footprint misses the opening, or surrounds it.
        switch (cameraFrustum.Classify(m_Vertices))
        {
        case OutlineClass::Inside:
        case OutlineClass::EdgeThrough:
            ThroughOutline(eye, m_Vertices, viewPoints, through);
            return;
        case OutlineClass::Straddling:
        case OutlineClass::Surrounds:
            break; // to the clip step
        case OutlineClass::Outside:
            through.m_Planes.clear();
            return;
        }
        break;

    case ViewClass::HitsInsideAndOutside:
        break; // to the clip step

    case ViewClass::SomeRaysAway:
    {
        // So close to the portal that some corner rays miss its plane. The
        // designed pass sees through the whole portal when it faces the
        // camera and its centre lies clearly ahead (no view points then).
        // Otherwise, and always in the exact pass, the part of the portal
        // inside the camera's own volume is seen: the volume only ever grows
        // by what is visible. The designed pass cuts the portal at the near
        // plane as well. The exact pass keeps the part nearer than the near
        // plane too: rays that cross the opening there are seen further on.
        // The volume's side planes all pass through the eye and meet ahead
        // of it, so they keep nothing behind the eye.
        assert(cameraFrustum.GetPlaneCount() > 0);
        const XVector facing = cameraFrustum.m_Planes[0].GetNormal();
        const XVector normal = GetKeptPlane().GetNormal();
        if (pass == VisibilityPass::Designed && Dot(normal, facing) < kGrazingFacingLimit &&
            Dot(GetKeptCentre() - eye, facing) > kGrazingCentreAhead)
        {
            through.FromPolygon(eye, m_Vertices);
            return;
        }
        if (pass == VisibilityPass::Exact)
            cameraFrustum.Clip(clipped, m_Vertices);
        else
            cameraFrustum.ClipWhole(clipped, m_Vertices);
        ThroughOutline(eye, clipped, viewPoints, through);
        return;
    }

    case ViewClass::AllRaysAway:
        through.m_Planes.clear();
        return;
    }

    // Clip step: keep the part of the view's footprint on the portal's plane
    // that lies inside the opening.
    ClipOutline(clipped, hits, prism.m_Planes.data(), prism.m_Planes.data() + prism.m_Planes.size());
    ThroughOutline(eye, clipped, viewPoints, through);
}
