// Pass: a walk of the cell graph through the portals that fills a visible
// set, and the view it walks with.
//
// A pass is a tracer apart from the viewer: it is handed the view (the eye,
// its facing and up directions, the projection and the near distance, and
// the view volume built from them) and the eye's cell, and fills a visible
// set; its tables, queues and scratch are its own and kept from pass to
// pass, so that a warm pass allocates nothing. Each kind of pass lives in a
// file of its own (designedpass.h, exactpass.h, pvspass.h); MakePass makes
// one by its kind.
#pragma once

#include <cstdint>
#include <memory>

#include "libmath/vector.h"
#include "libpasses/visibleset.h"
#include "libportals/frustum.h"
#include "world/portal.h"

class Cell;

// The view a pass walks with.
struct PassView
{
    XVector m_vEye;
    XVector m_vForward;
    XVector m_vUp;
    float m_fFov = 45.0f;   // degrees, the projection's vertical angle
    float m_fAspect = 1.0f; // the picture's width over its height
    float m_fNear = 0.05f;  // the near plane's distance along the facing direction
    // The culling volume (Frustum::FromCamera) and its near rectangle.
    Frustum m_Volume;
    PointList m_NearRectangle;

    // Takes the eye and projection and builds the volume; the buffers are
    // reused.
    void Set(const XVector& eye, const XVector& forward, const XVector& up, float fov, float aspect, float nearDistance)
    {
        m_vEye = eye;
        m_vForward = forward;
        m_vUp = up;
        m_fFov = fov;
        m_fAspect = aspect;
        m_fNear = nearDistance;
        m_Volume.FromCamera(m_NearRectangle, eye, forward, up, aspect, fov, nearDistance);
    }
};

class Pass
{
public:
    virtual ~Pass() = default;

    virtual VisibilityPass Kind() const = 0;

    // Empties visible and fills it from the view in start, the eye's cell.
    virtual void Run(const PassView& view, Cell* start, VisibleSet& visible) = 0;

    // Walks on from cell with volume, adding to visible: what the cells it
    // already lists were entered by stays. A pass that enters cells by the
    // picture rather than by volume walks cell with all of the picture.
    virtual void VisitCell(const PassView& view, const Frustum& volume, Cell* cell, VisibleSet& visible) = 0;
};

std::unique_ptr<Pass> MakePass(VisibilityPass kind);

namespace PassSteps
{
    // The steps every pass starts with: empties visible, lists the objects
    // of the eye's cell in the view volume (not the viewer itself) and the
    // cell itself, walked once.
    void StartIn(const PassView& view, Cell* start, VisibleSet& visible);
    // The cell behind a portal of the eye's own cell, and the volume seen
    // through the portal with the corners of that view (Portal::ViewThrough);
    // null, with nothing looked at, for an opening with no cell behind it,
    // which shows nothing and adds no rays.
    Cell* LookThrough(const PassView& view, const Portal& portal, VisibilityPass kind, Frustum& through,
                      PointList& corners);
    // A pass number no cell holds yet (Cell::m_nPassStamp).
    uint64_t NewStamp();
    // The last step: the objects sorted by address, each once (a cell
    // walked on several paths lists an object again).
    void SortObjects(VisibleSet& visible);
}
