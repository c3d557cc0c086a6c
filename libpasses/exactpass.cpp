// ExactPass (see exactpass.h).
#include "libpasses/exactpass.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "objects/sceneobject.h"
#include "world/cell.h"
#include "world/portal.h"

namespace
{
    // An eye this near the plane of an opening of its cell, inside its
    // outline, stands in the opening: a hundredth of a unit is hundreds of
    // float steps at the coordinates of the largest maps, where the eye's
    // side of the plane and the outline's picture are no longer sure.
    const float kStandsInOpening = 0.01f;
}

void ExactPass::Run(const PassView& view, Cell* start, VisibleSet& visible)
{
    PassSteps::StartIn(view, start, visible);
    StartWalk(view, visible);
    for (const Portal* portal : start->m_Portals)
    {
        Cell* next = PassSteps::LookThrough(view, *portal, VisibilityPass::Exact, m_PortalView, m_ViewPoints);
        if (!next)
            continue;
        // An eye standing in the opening, on its plane or a float's breadth
        // off it, sees through it every ray that leaves the cell on that
        // side: there the outline's picture is lost in rounding, and the
        // whole picture goes through the opening instead.
        const float distance = portal->GetKeptPlane().Distance(view.m_vEye);
        const bool inOpening = distance < kStandsInOpening && portal->Surrounds(view.m_vEye);
        if (m_PortalView.GetPlaneCount() < kPolygonVolumePlanes && !inOpening)
            continue;
        visible.m_ViewPoints.insert(visible.m_ViewPoints.end(), m_ViewPoints.begin(), m_ViewPoints.end());
        // Each portal of the eye's own cell is looked through once, and only
        // from here: no deeper walk can face it, the eye being inside. The
        // eye is ahead of every portal of its cell, but in the gap before a
        // twin, where all of the picture may lie beyond.
        ViewRect rect;
        if (inOpening || !(distance > 0.0f && PortalRect(view, *portal, distance, rect)))
            rect = m_WholeView;
        rect.Cut(m_WholeView);
        if (!rect.IsEmpty())
            GatherCell(next, rect, 0.0f);
    }
    WalkGathered(view, visible);
    PassSteps::SortObjects(visible);
}

void ExactPass::VisitCell(const PassView& view, const Frustum&, Cell* cell, VisibleSet& visible)
{
    assert(cell);
    const bool outermost = m_GatherQueue.empty();
    if (outermost)
        StartWalk(view, visible);
    GatherCell(cell, m_WholeView, 0.0f);
    if (outermost)
        WalkGathered(view, visible);
}

// The exact pass.
//
// The designed pass enters a cell once, by the first path that reaches it,
// and so loses what other paths would show; in an open hall, where every
// cell is reached on many paths, it can lose most of the picture. Walking
// every path instead shows everything, but the paths to a far cell of an
// open hall grow exponentially with its size.
//
// This pass walks each cell with all that every path reaching it brings at
// once, as a rectangle of the picture: each portal covers a rectangle of it
// (around where its outline falls), and walking a cell with a rectangle, the
// pass gathers for the cell behind each portal the part of the portal's
// rectangle inside the walking one, into the rectangle around all that the
// cell was brought so far. A ray that is seen comes from the eye through
// every opening on its way, so whichever path brings it gathers it. The
// cells gathered wait in a queue and are walked nearest first (by the
// portal that brought them), so that most paths to a cell have gathered
// into it before it is walked. A path that brings more after that queues
// the cell again, with the rectangle around all of it; after kGatheredWalks
// walks the cell is walked once more with the whole picture, which holds
// whatever any path can bring, and is done.
//
// A rectangle is wider than the outlines that make it, so the pass enters
// some cells that no ray reaches, but it narrows at every portal on the
// way, and a cell is walked about once however many paths reach it.
namespace
{
    // Walks a cell with a rectangle that later paths widened at most this
    // many times, before walking it with the whole picture.
    const uint8_t kGatheredWalks = 2;
}

void ExactPass::StartWalk(const PassView& view, const VisibleSet& visible)
{
    // Cells and portals hold stamps of their own kind each: one number
    // serves both tables.
    const uint64_t stamp = PassSteps::NewStamp();
    m_CellMarks.StartPass(stamp);
    m_OpeningMarks.StartPass(stamp);
    m_GatherQueue.clear();
    for (const Cell* cell : visible.m_Cells)
        m_CellMarks.Find(cell).m_bEntered = true;

    // The picture's axes as the view volume has them (FromCamera): its near
    // rectangle's left is along up x forward.
    m_vForward = view.m_vForward;
    m_vUp = view.m_vUp;
    m_vLeft = Normalise(Cross(m_vUp, m_vForward));
    const PointList& nearRectangle = view.m_NearRectangle;
    for (size_t i = 0; i < nearRectangle.size(); ++i)
    {
        const XVector ray = nearRectangle[i] - view.m_vEye;
        const float ahead = Dot(ray, m_vForward);
        const ViewRect corner = {Dot(ray, m_vLeft) / ahead, Dot(ray, m_vLeft) / ahead, Dot(ray, m_vUp) / ahead,
                                 Dot(ray, m_vUp) / ahead};
        if (i == 0)
            m_WholeView = corner;
        else
            m_WholeView.Join(corner);
    }
    const float slope = std::max(std::fabs(m_WholeView.m_fLeft), std::fabs(m_WholeView.m_fRight));
    const float rise = std::max(std::fabs(m_WholeView.m_fTop), std::fabs(m_WholeView.m_fBottom));
    m_fCrossingShare = 0.9f / std::sqrt(1.0f + slope * slope + rise * rise);
}

bool ExactPass::PortalRect(const PassView& view, const Portal& portal, float distance, ViewRect& rect) const
{
    // A ray of the picture runs at most its widest angle off ahead, so it
    // crosses the portal's plane, distance away, at least this far ahead:
    // the part of the outline nearer than that holds none of the picture
    // and is cut away before the rest is taken down to the picture.
    const float cut = m_fCrossingShare * distance;
    if (!(cut > 0.0f))
        return false;
    bool bAny = false;
    const auto take = [&](const XVector& ray, float ahead) {
        const float left = Dot(ray, m_vLeft) / ahead, up = Dot(ray, m_vUp) / ahead;
        if (!bAny)
            rect = {left, left, up, up};
        else
            rect.Join({left, left, up, up});
        bAny = true;
    };
    // Each point's ray from the eye and its distance ahead are taken once
    // and carried to the next edge, which starts where this one ends.
    const PointList& outline = portal.m_Vertices;
    const size_t n = outline.size();
    if (n == 0)
        return false;
    const XVector firstRay = outline[0] - view.m_vEye;
    const float firstAhead = Dot(firstRay, m_vForward);
    XVector rayA = firstRay;
    float aheadA = firstAhead;
    for (size_t i = 0; i < n; ++i)
    {
        const XVector& a = outline[i];
        const bool closing = i + 1 == n;
        const XVector& b = outline[closing ? 0 : i + 1];
        const XVector rayB = closing ? firstRay : b - view.m_vEye;
        const float aheadB = closing ? firstAhead : Dot(rayB, m_vForward);
        if (aheadA >= cut)
            take(rayA, aheadA);
        if ((aheadA >= cut) != (aheadB >= cut))
            take(a + (b - a) * ((cut - aheadA) / (aheadB - aheadA)) - view.m_vEye, cut);
        rayA = rayB;
        aheadA = aheadB;
    }
    return bAny;
}

void ExactPass::GatherCell(Cell* cell, const ViewRect& rect, float distance)
{
    CellMark& mark = m_CellMarks.Find(cell);
    if (mark.m_bFinal)
        return;
    if (!mark.m_bGathered)
    {
        mark.m_bGathered = true;
        mark.m_Gathered = rect;
    }
    else if (mark.m_Gathered.Holds(rect))
        return;
    else
        mark.m_Gathered.Join(rect);
    if (mark.m_nWalks >= kGatheredWalks)
    {
        // Walked often enough: once more with the whole picture, and done.
        mark.m_Gathered = m_WholeView;
        mark.m_bFinal = true;
    }
    // Queued already, it is queued again only to come nearer the front.
    if (!mark.m_bQueued || distance < mark.m_fQueued)
    {
        mark.m_bQueued = true;
        mark.m_fQueued = distance;
        m_GatherQueue.push_back({distance, cell});
        std::push_heap(m_GatherQueue.begin(), m_GatherQueue.end(), QueuedCell::Farther());
    }
}

void ExactPass::WalkGathered(const PassView& view, VisibleSet& visible)
{
    while (!m_GatherQueue.empty())
    {
        std::pop_heap(m_GatherQueue.begin(), m_GatherQueue.end(), QueuedCell::Farther());
        Cell* cell = m_GatherQueue.back().m_pCell;
        m_GatherQueue.pop_back();
        CellMark& mark = m_CellMarks.Find(cell);
        if (!mark.m_bQueued)
            continue;
        mark.m_bQueued = false;
        ++mark.m_nWalks;
        const ViewRect rect = mark.m_Gathered;
        WalkCell(view, cell, rect, visible);
    }
}

void ExactPass::WalkCell(const PassView& view, Cell* cell, const ViewRect& rect, VisibleSet& visible)
{
    {
        CellMark& mark = m_CellMarks.Find(cell);
        if (!mark.m_bEntered)
        {
            mark.m_bEntered = true;
            visible.m_Cells.push_back(cell);
        }
    }
    ++visible.m_nCellWalks;

    if (!cell->m_Objects.empty())
    {
        // The rectangle's volume, its corners on the near plane.
        m_RectCorners.clear();
        const auto corner = [this, &view](float left, float up) {
            return view.m_vEye + (m_vForward + m_vLeft * left + m_vUp * up) * view.m_fNear;
        };
        m_RectCorners.push_back(corner(rect.m_fLeft, rect.m_fTop));
        m_RectCorners.push_back(corner(rect.m_fRight, rect.m_fTop));
        m_RectCorners.push_back(corner(rect.m_fRight, rect.m_fBottom));
        m_RectCorners.push_back(corner(rect.m_fLeft, rect.m_fBottom));
        m_RectView.FromPolygon(view.m_vEye, m_RectCorners);
        for (SceneObject* object : cell->m_Objects)
        {
            if (object->IsInFrustum(m_RectView))
                visible.m_Objects.push_back(object);
        }
    }

    for (const Portal* portal : cell->m_Portals)
    {
        Cell* next = portal->GetLinkedCell();
        if (!next)
            continue;
        // Where the portal lies in the picture is asked once a pass: the eye
        // stands still for the whole of it. Only from the eye's side of its
        // plane can it be looked through; the way back to the cell just left
        // is behind the eye, so it goes here too.
        OpeningMark& opening = m_OpeningMarks.Find(portal);
        if (opening.m_nSeen < 0)
        {
            opening.m_fDistance = portal->GetKeptPlane().Distance(view.m_vEye);
            opening.m_nSeen =
                opening.m_fDistance > 0.0f && PortalRect(view, *portal, opening.m_fDistance, opening.m_Rect);
        }
        if (opening.m_nSeen == 0)
            continue;
        ViewRect through = opening.m_Rect;
        through.Cut(rect);
        if (!through.IsEmpty())
            GatherCell(next, through, opening.m_fDistance);
    }
}
