// Portal: an opening from one cell into a neighbouring cell.
//
// The outline holds copies of the owning cell's vertex positions and runs
// clockwise seen from inside that cell, so the plane built from its first
// three points in reverse order faces into the cell: a point with a negative
// distance to it has passed through the opening. Portals are made on the
// heap by the level build and paired with the portal of the neighbouring
// cell that covers the same opening (the twin).
//
// The traversal operations (Faces, ClassifyView, ViewThrough) belong to the
// visibility module and are defined in libportals/portal.cpp.
#pragma once

#include "libportals/frustum.h"
#include "libportals/plane.h"
#include "world/cell.h"

// Where the corner rays of the camera's near rectangle meet a portal's plane.
enum ViewClass
{
    VIEW_BEHIND = 0,
    VIEW_INSIDE = 1,
    VIEW_OUTSIDE = 2,
    VIEW_PARTIAL = 3,
    VIEW_GRAZING = 4
};

class Portal
{
public:
    PointList m_Vertices;
    Cell* m_pCell = nullptr;
    Portal* m_pTwin = nullptr;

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
    // call. The outline must have at least 3 points.
    Plane GetPlane() const
    {
        Plane plane;
        plane.FromPoints(m_Vertices[2], m_Vertices[1], m_Vertices[0]);
        return plane;
    }

    // The cell behind the opening, or null for a portal without a twin.
    Cell* GetLinkedCell() const { return m_pTwin ? m_pTwin->m_pCell : nullptr; }

    bool Faces(const XVector& direction) const;
    // True when the point lies within the opening's outline seen along the
    // portal's normal (inside its prism), on either side of its plane.
    bool Surrounds(const XVector& point) const;
    int ClassifyView(const XVector& eye, const PointList& nearRectangle, PointList& hits, Frustum& prism) const;
    Frustum ViewThrough(const XVector& eye, const PointList& nearRectangle, PointList& viewPoints,
                        const Frustum& cameraFrustum) const;
    // The same, written into `through`, whose storage is reused.
    void ViewThrough(const XVector& eye, const PointList& nearRectangle, PointList& viewPoints,
                     const Frustum& cameraFrustum, Frustum& through) const;

private:
    // The prism plane through outline edge i (to the next point): it contains
    // the edge and the portal's normal, and its normal points into the opening.
    Plane PrismSide(size_t i, const XVector& normal) const;
};
