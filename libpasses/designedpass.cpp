// DesignedPass (see designedpass.h).
#include "libpasses/designedpass.h"

#include <cassert>

#include "objects/sceneobject.h"
#include "world/cell.h"
#include "world/portal.h"

void DesignedPass::Run(const PassView& view, Cell* start, VisibleSet& visible)
{
    PassSteps::StartIn(view, start, visible);
    m_nStamp = PassSteps::NewStamp();
    start->m_nPassStamp = m_nStamp;
    m_bRunning = true;
    // The portals of the eye's own cell start from where the view's corner
    // rays meet the portal; deeper portals are classified against the volume
    // that reached them (VisitCell).
    for (const Portal* portal : start->m_Portals)
    {
        Cell* next = PassSteps::LookThrough(view, *portal, VisibilityPass::Designed, m_PortalView, m_ViewPoints);
        if (!next || m_PortalView.GetPlaneCount() < kPolygonVolumePlanes)
            continue;
        visible.m_ViewPoints.insert(visible.m_ViewPoints.end(), m_ViewPoints.begin(), m_ViewPoints.end());
        VisitCell(view, m_PortalView, next, visible);
    }
    m_bRunning = false;
    PassSteps::SortObjects(visible);
}

void DesignedPass::VisitCell(const PassView& view, const Frustum& volume, Cell* cell, VisibleSet& visible)
{
    assert(cell);
    if (m_nDepth == 0 && !m_bRunning)
    {
        // Walked on from outside a pass: what is listed counts as entered.
        m_nStamp = PassSteps::NewStamp();
        for (const Cell* listed : visible.m_Cells)
            listed->m_nPassStamp = m_nStamp;
    }
    if (cell->m_nPassStamp == m_nStamp)
        return;
    cell->m_nPassStamp = m_nStamp;
    visible.m_Cells.push_back(cell);
    ++visible.m_nCellWalks;

    for (SceneObject* object : cell->m_Objects)
    {
        if (object->IsInFrustum(volume))
            visible.m_Objects.push_back(object);
    }

    // The facing direction is fixed for the whole walk: take it once at the
    // outermost call.
    if (m_nDepth == 0)
        m_vForward = view.m_vForward;
    if (m_nDepth == m_VisitFrames.size())
        m_VisitFrames.emplace_back();
    VisitFrame& frame = m_VisitFrames[m_nDepth];
    ++m_nDepth;

    for (const Portal* portal : cell->m_Portals)
    {
        // A cell that would return at once is skipped first: the way back to
        // the cell just left is one such, and the test is cheaper than the
        // portal's plane.
        Cell* next = portal->GetLinkedCell();
        if (!next || next->m_nPassStamp == m_nStamp)
            continue;
        // The facing direction is taken at every depth: a portal whose
        // normal runs clearly along it opens back toward the camera.
        if (!portal->Faces(m_vForward))
            continue;

        switch (volume.Classify(portal->m_Vertices))
        {
        case OutlineClass::Inside:
        case OutlineClass::EdgeThrough:
            // An edge through the volume is taken as the whole outline in
            // view: more than is seen, never less.
            frame.m_Through.FromPolygon(view.m_vEye, portal->m_Vertices);
            break;
        case OutlineClass::Straddling:
        case OutlineClass::Surrounds:
            volume.Clip(frame.m_Clipped, portal->m_Vertices);
            // A clip that degenerates below a triangle leaves no opening.
            if (frame.m_Clipped.size() < 3)
                continue;
            frame.m_Through.FromPolygon(view.m_vEye, frame.m_Clipped);
            break;
        case OutlineClass::Outside:
            continue;
        }
        VisitCell(view, frame.m_Through, next, visible);
    }

    --m_nDepth;
}
