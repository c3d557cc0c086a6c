// Portal: an opening from one cell into a neighbouring cell.
//
// The outline holds copies of the owning cell's vertex positions and runs
// clockwise seen from inside that cell, so the plane built from its first
// three points in reverse order faces into the cell: a point with a negative
// distance to it has passed through the opening. Portals are made on the
// heap by the level build, belong to the cell that lists them, and are
// paired with the portal of the neighbouring cell that covers the same
// opening (the twin).
//
// The traversal operations (Faces, IsSeenFromFront, ClassifyView,
// ViewThrough) and the choice of pass belong to the visibility module and are
// defined in world/portal.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "libportals/frustum.h"
#include "libportals/plane.h"

class Cell;

// Where the corner rays of the camera's near rectangle meet a portal's plane
// (Portal::ClassifyView).
enum class ViewClass
{
    AllRaysAway,          // every corner ray runs away from the portal's plane
    AllHitsInside,        // every corner ray meets the plane inside the opening
    AllHitsOutside,       // every corner ray meets the plane outside the opening
    HitsInsideAndOutside, // every corner ray meets the plane, some inside the opening and some outside
    SomeRaysAway,         // some corner rays run away from the plane and some meet it (the view grazes it)
};

// Which pass the camera runs. The designed pass approximates where the view
// grazes a portal of the camera's own cell and decides by the facing
// direction whether a deeper portal can be looked through; the exact pass
// clips the grazed portal by the camera's volume, decides by the side of the
// portal the eye lies on, and walks a cell again when a second path reaches
// it, so that it misses nothing the camera's volume holds. The pvs pass
// walks no portals: it takes the cells the level's own visibility lists for
// the eye's cell (a map imported from a BSP carries one) and keeps those
// whose bounds meet the view volume.
enum class VisibilityPass
{
    Designed,
    Exact,
    Pvs,
};

// "designed", "exact" or "pvs".
const char* VisibilityPassName(VisibilityPass pass);
// Reads a pass name; false for any other text.
bool ParseVisibilityPass(const char* text, VisibilityPass& pass);

class Portal
{
public:
    PointList m_Vertices;
    Cell* m_pCell = nullptr;
    Portal* m_pTwin = nullptr;
    // As a cell's (Cell::m_nPassStamp, m_nPassSlot): the last pass that
    // looked at the portal, and where that pass keeps what it found.
    mutable uint64_t m_nPassStamp = 0;
    mutable uint32_t m_nPassSlot = 0;

    // The mean of the outline's points. The outline must not be empty.
    XVector GetCentre() const
    {
        XVector centre(0.0f, 0.0f, 0.0f, 1.0f);
        for (const XVector& p : m_Vertices)
        {
            centre += p;
        }
        centre /= float(m_Vertices.size());
        centre.w = 1.0f;
        return centre;
    }

    // The portal's plane, normal into the owning cell; computed anew on every
    // call, for the level build, which still reshapes outlines. The outline
    // must have at least 3 points.
    Plane GetPlane() const
    {
        Plane plane;
        plane.FromPoints(m_Vertices[2], m_Vertices[1], m_Vertices[0]);
        return plane;
    }

    // The same plane, worked out at the first call and kept with the portal,
    // as are its centre and its prism (PrismSide): the passes ask for them at
    // every visit, and an outline no longer changes once it is looked
    // through.
    const Plane& GetKeptPlane() const
    {
        if (!m_bShapeKept)
            KeepShape();
        return m_KeptPlane;
    }
    const XVector& GetKeptCentre() const
    {
        if (!m_bShapeKept)
            KeepShape();
        return m_vKeptCentre;
    }
    const std::vector<Plane>& GetKeptPrism() const
    {
        if (!m_bShapeKept)
            KeepShape();
        return m_KeptPrism;
    }

    // The cell behind the opening, or null for a portal without a twin.
    Cell* GetLinkedCell() const { return m_pTwin ? m_pTwin->m_pCell : nullptr; }

    // True unless the portal's normal runs along the facing direction by
    // the facing limit or more (the designed pass's test for deeper portals).
    bool Faces(const XVector& direction) const;
    // True when the eye lies strictly on the owning cell's side of the
    // portal's plane, the only side from which the opening can be looked
    // through (the exact pass's test for deeper portals).
    bool IsSeenFromFront(const XVector& eye) const;
    // True when the point lies within the opening's outline seen along the
    // portal's normal (inside its prism), on either side of its plane.
    bool Surrounds(const XVector& point) const;
    // Where the near rectangle's corner rays from the eye meet the portal's
    // plane: the hits (the near rectangle itself for AllHitsInside, a far
    // point along a ray that runs away), the portal's prism (left empty when
    // a ray runs away), and the class.
    ViewClass ClassifyView(const XVector& eye, const PointList& nearRectangle, PointList& hits, Frustum& prism) const;
    // The volume seen from the eye through this portal of the camera's own
    // cell, with the corner points of that view; fewer than
    // kPolygonVolumePlanes planes means nothing is seen through it.
    Frustum ViewThrough(const XVector& eye, const PointList& nearRectangle, PointList& viewPoints,
                        const Frustum& cameraFrustum, VisibilityPass pass = VisibilityPass::Designed) const;
    // The same, written into `through`, whose storage is reused.
    void ViewThrough(const XVector& eye, const PointList& nearRectangle, PointList& viewPoints,
                     const Frustum& cameraFrustum, Frustum& through,
                     VisibilityPass pass = VisibilityPass::Designed) const;

private:
    void KeepShape() const;
    mutable bool m_bShapeKept = false;
    mutable Plane m_KeptPlane;
    mutable XVector m_vKeptCentre;
    mutable std::vector<Plane> m_KeptPrism;

    // The prism plane through outline edge i (to the next point): it contains
    // the edge and the portal's normal, and its normal points into the opening.
    Plane PrismSide(size_t i, const XVector& normal) const;
    // The volume from the eye through outline, with outline as the view
    // points; nothing (and no points) when it has fewer than 3 points.
    static void ThroughOutline(const XVector& eye, const PointList& outline, PointList& viewPoints, Frustum& through);
};
