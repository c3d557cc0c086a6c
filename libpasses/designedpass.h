// DesignedPass: the depth-first walk through the portals with a narrowing
// volume, as the test bed was designed.
//
// The portals of the eye's own cell start from where the view's corner rays
// meet them (Portal::ViewThrough); deeper portals are classified against the
// volume that reached them and clipped to it. A cell is entered once, by the
// first path that reaches it in depth-first order, which is also the walk's
// only guard against cycles; a deeper portal is looked through only when it
// faces against the facing direction.
#pragma once

#include <cstddef>
#include <deque>

#include "libpasses/pass.h"

class DesignedPass : public Pass
{
public:
    VisibilityPass Kind() const override { return VisibilityPass::Designed; }
    void Run(const PassView& view, Cell* start, VisibleSet& visible) override;
    // Enters cell (listed once per pass) with the volume that reaches it and
    // follows the portals that volume sees.
    void VisitCell(const PassView& view, const Frustum& volume, Cell* cell, VisibleSet& visible) override;

private:
    // One frame per recursion depth, kept between passes; a deque keeps the
    // earlier frames in place while deeper ones are added.
    struct VisitFrame
    {
        Frustum m_Through;   // the volume handed to the next cell
        PointList m_Clipped; // the portal outline clipped to the current volume
    };
    std::deque<VisitFrame> m_VisitFrames;
    size_t m_nDepth = 0;
    bool m_bRunning = false; // within Run, not a walk started from outside
    uint64_t m_nStamp = 0;   // this walk's number: the cells it entered hold it
    XVector m_vForward; // the facing direction, taken at the outermost call
    Frustum m_PortalView;  // the volume through one portal of the eye's own cell
    PointList m_ViewPoints; // the corners of that view
};
