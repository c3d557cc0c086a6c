// Camera motion: settling each frame's move against the camera's cell, by
// crossing into the cell behind a portal it has passed, or by holding it off
// the walls and sliding it along them; a long move is settled in short steps.
#include "objects/camera.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "world/cell.h"
#include "world/portal.h"

namespace
{
    // The longest step settled in one go. The settling handles a step that
    // stays in the camera's cell or passes one opening into the next; a
    // frame's move longer than this (a stalled frame, a long replayed frame
    // time) is settled as a row of such steps, as that many short frames
    // would have moved. Half a unit is one frame's walk at 20 frames per
    // second, and far less than the shipped level's rooms and passages are
    // deep; frames shorter than that are settled exactly as before.
    const float kLongestSettleStep = 0.5f;
    // Bounds the work of one frame: a move longer than this many steps (far
    // beyond the far plane) is cut short where the steps end.
    const int kMostSettleSteps = 4096;
    // The shortest step a blocked step is settled again in (see SettleStep).
    const float kShortestSettleStep = 0.01f;
}

void Camera::UpdateCell()
{
    assert(m_pCell);

    const XVector move = m_vPosition - m_vPrevPosition;
    const float length = Length(move);
    if (!std::isfinite(length))
    {
        m_vPosition = m_vPrevPosition;
        return;
    }
    if (length <= kLongestSettleStep)
    {
        SettleStep();
        return;
    }

    const float steps = std::ceil(length / kLongestSettleStep);
    const int count = steps < float(kMostSettleSteps) ? int(steps) : kMostSettleSteps;
    const XVector step = steps < float(kMostSettleSteps) ? move / steps : move * (kLongestSettleStep / length);
    for (int i = 0; i < count; ++i)
    {
        m_vPosition = m_vPrevPosition + step;
        SettleStep();
    }
}

void Camera::SettleStep()
{
    const Crossing crossing = CrossPortals();
    if (crossing == Crossing::Refused)
        return;

    // The clearance margin is the length of the attempted move (a fast step is
    // held further off the walls than a slow one) and never less than the
    // camera's radius: nearer to a wall than its near plane, the camera would
    // see through the wall.
    const float length = Length(m_vPosition - m_vPrevPosition);
    const float margin = std::max(length, m_fRadius);
    if (crossing == Crossing::Crossed || (crossing == Crossing::InCell && IsClearAt(m_vPosition, margin)))
    {
        m_vPrevPosition = m_vPosition;
        return;
    }
    const XVector from = m_vPrevPosition;
    const XVector move = m_vPosition - from;
    SlideAlongWall(margin);

    // A step longer than the camera's radius is held its own length off
    // every wall, the floor and the ceiling among them, though it runs along
    // them: near the floor a walk at an ordinary frame rate would not move at
    // all. Where that leaves the camera standing, the step is settled again
    // as steps of the radius (of a hundredth of a unit for a camera without
    // one), as short frames would have moved it.
    const float shortStep = std::max(m_fRadius, kShortestSettleStep);
    if (length > shortStep && SamePosition(m_vPrevPosition, from))
    {
        const int count = int(std::ceil(length / shortStep));
        const XVector step = move / float(count);
        for (int i = 0; i < count; ++i)
        {
            m_vPosition = m_vPrevPosition + step;
            SettleStep();
        }
    }
}

Camera::Crossing Camera::CrossPortals()
{
    // A negative distance to a portal's plane (its normal points into this
    // cell) means the camera has passed through it, when the step met the
    // plane inside the opening; the first such portal decides.
    Crossing crossing = Crossing::InCell;
    for (const Portal* portal : m_pCell->m_Portals)
    {
        const Plane plane = portal->GetPlane();
        const float distance = plane.Distance(m_vPosition);
        if (distance < 0.0f)
        {
            // Having come through the twin into the gap between the two, the
            // camera stands in this opening until it has passed the twin's
            // plane again.
            const float before = plane.Distance(m_vPrevPosition);
            if (before <= 0.0f && !IsPast(*portal, distance, m_vPosition))
                continue;
            crossing = Crossing::Behind;
            // A long step (a slow frame) can pass the portal's plane beside
            // the opening, through the wall around it: only a step that meets
            // the plane inside the opening goes through.
            if (before > 0.0f)
            {
                const float along = before / (before - distance);
                const XVector meets = m_vPrevPosition + (m_vPosition - m_vPrevPosition) * along;
                if (!portal->Surrounds(meets))
                    continue;
            }
            Cell* next = portal->GetLinkedCell();
            if (!next)
            {
                // An opening with no cell behind it: refuse the move outright,
                // as if the camera had walked into a solid wall head on.
                m_vPosition = m_vPrevPosition;
                return Crossing::Refused;
            }
            // The camera passes only where it fits in the cell behind: a
            // step through the edge of an opening can end inside the wall
            // beside it. Otherwise the step is settled in this cell.
            Cell* from = m_pCell;
            m_pCell = next;
            if (IsClearAt(m_vPosition, m_fRadius))
                return Crossing::Crossed;
            // Walking along a wall that runs on into the cell behind (up or
            // down steps beside it), the step leans into that wall as it did
            // into this cell's, where it slid: it slides along the walls of
            // the cell behind as well, and crosses where the slid step ends
            // past the opening and clear. Refused, the camera would stand
            // before the opening for good.
            const XVector slid = SlidInCell(m_fRadius);
            if (plane.Distance(slid) < 0.0f && IsClearAt(slid, m_fRadius) && IsInsidePortals(slid))
            {
                m_vPosition = slid;
                return Crossing::Crossed;
            }
            m_pCell = from;
            return Crossing::Behind;
        }
    }
    return crossing;
}

XVector Camera::SlidInCell(float margin) const
{
    Plane doorway;
    const Plane* opening = FindOpening(m_vPosition, margin, doorway);
    XVector slide(0.0f, 0.0f, 0.0f, 1.0f);
    m_pCell->Slide(m_vPosition, GetForward(), slide, margin, opening);
    return m_vPrevPosition + slide * Length(m_vPosition - m_vPrevPosition);
}

void Camera::SlideAlongWall(float margin)
{
    // Slide from the last accepted position along the wall, in the direction
    // of the part of the facing direction that runs along it. Two walls within
    // the margin give no slide at all. The slid position is accepted in turn
    // when it keeps the camera's radius off every wall and stays inside the
    // cell: measured again from the old position, the slide would shrink to a
    // standstill within a few frames.
    const XVector slid = SlidInCell(margin);
    if (IsClearAt(slid, m_fRadius) && IsInsidePortals(slid))
        m_vPrevPosition = slid;
    m_vPosition = m_vPrevPosition;
}

const Plane* Camera::FindOpening(const XVector& point, float margin, Plane& doorway) const
{
    // A doorway is cut into a wall, and the wall's pieces lie in the plane of
    // the opening: a camera walking through the doorway comes within the
    // margin of that plane before it passes it. Standing in the opening means
    // within the margin of its plane as well as inside its outline: a doorway
    // further along the same line surrounds the camera too.
    for (const Portal* portal : m_pCell->m_Portals)
    {
        doorway = portal->GetPlane();
        const float distance = doorway.Distance(point);
        if (!IsPast(*portal, distance, point) && distance < margin && portal->Surrounds(point))
            return &doorway;
    }
    return nullptr;
}

bool Camera::IsClearAt(const XVector& point, float margin) const
{
    // While the camera stands in an opening, the wall pieces around it do not
    // hold it back.
    if (m_pCell->IsClear(point, margin))
        return true;
    Plane doorway;
    const Plane* opening = FindOpening(point, margin, doorway);
    return opening && m_pCell->IsClear(point, margin, opening);
}

bool Camera::IsInsidePortals(const XVector& point) const
{
    for (const Portal* portal : m_pCell->m_Portals)
    {
        if (IsPast(*portal, portal->GetPlane().Distance(point), point))
            return false;
    }
    return true;
}

bool Camera::IsPast(const Portal& portal, float distance, const XVector& point)
{
    // Openings are paired when their centres are near, not only when they
    // coincide: a level can leave a thin gap between the two, which belongs
    // to neither cell. A point behind both planes is in it, not past.
    return distance < 0.0f && !(portal.m_pTwin && portal.m_pTwin->GetPlane().Distance(point) < 0.0f);
}

