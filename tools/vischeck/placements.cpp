// quorlin-vischeck's placements (see placements.h).
#include "tools/vischeck/placements.h"

#include <algorithm>
#include <cmath>

#include "objects/viewer.h"
#include "world/cell.h"
#include "world/portal.h"

namespace
{
    // Random points tried in a cell before it counts as too small for a kind.
    const int kTriesPerCell = 64;
    // A wall whose normal is at least this upright is a floor or a ceiling,
    // not a wall the camera walks along.
    const float kFloorNormal = 0.7f;
    // Two walls this near parallel make no corner.
    const float kParallel = 0.95f;
    // A wall this near an opening's plane, and facing its way, is one of the
    // pieces around the opening.
    const float kInPlane = 1e-3f;
}

const char* Vischeck::PlacementKindName(PlacementKind kind)
{
    switch (kind)
    {
    case PLACED_OPEN:
        return "in the open";
    case PLACED_BY_WALL:
        return "by a wall";
    case PLACED_IN_CORNER:
        return "in a corner";
    case PLACED_IN_DOORWAY:
        return "in a doorway";
    case PLACEMENT_KINDS:
        break;
    }
    return "unknown";
}

float Vischeck::Clearance(const Cell& cell, const XVector& point)
{
    float nearest = INFINITY;
    for (const Polygon& polygon : cell.m_Polygons)
        nearest = std::min(nearest, polygon.m_Plane.Distance(point));
    for (const Portal* portal : cell.m_Portals)
        nearest = std::min(nearest, portal->GetPlane().Distance(point));
    return nearest;
}

Vischeck::RandomPlacements::RandomPlacements(const std::vector<Cell>& cells, uint32_t seed)
    : m_Cells(cells), m_Engine(seed)
{
    for (std::vector<char>& tooSmall : m_TooSmall)
        tooSmall.assign(cells.size(), 0);
}

Vischeck::PlacementKind Vischeck::RandomPlacements::KindOf(uint64_t number) const
{
    static const PlacementKind kCycle[8] = {PLACED_OPEN,    PLACED_OPEN,    PLACED_OPEN,      PLACED_OPEN,
                                            PLACED_BY_WALL, PLACED_BY_WALL, PLACED_IN_CORNER, PLACED_IN_DOORWAY};
    return kCycle[number % 8];
}

bool Vischeck::RandomPlacements::Next(Placement& placement, PlacementKind& kind)
{
    kind = KindOf(m_nCount++);
    if (kind != PLACED_OPEN && NextOf(kind, placement))
        return true;
    kind = PLACED_OPEN;
    return NextOf(kind, placement);
}

bool Vischeck::RandomPlacements::NextOf(PlacementKind kind, Placement& placement)
{
    std::vector<char>& tooSmall = m_TooSmall[kind];
    while (m_nSmall[kind] < m_Cells.size())
    {
        const size_t cell = Index(m_Cells.size());
        if (tooSmall[cell])
            continue;
        if (FindIn(kind, cell, placement))
            return true;
        tooSmall[cell] = 1;
        ++m_nSmall[kind];
    }
    return false;
}

bool Vischeck::RandomPlacements::FindIn(PlacementKind kind, size_t index, Placement& placement)
{
    const Cell& cell = m_Cells[index];
    if (cell.m_Vertices.empty())
        return false;
    bool found = false;
    switch (kind)
    {
    case PLACED_OPEN:
    case PLACEMENT_KINDS:
        found = FindOpen(cell, placement);
        break;
    case PLACED_BY_WALL:
        found = FindByWalls(cell, 1, placement);
        break;
    case PLACED_IN_CORNER:
        found = FindByWalls(cell, 2, placement);
        break;
    case PLACED_IN_DOORWAY:
        found = FindInDoorway(cell, placement);
        break;
    }
    if (!found)
        return false;
    placement.m_nCell = index;
    placement.m_fYaw = Placements::Yaw([this]() { return Unit(); });
    return true;
}

bool Vischeck::RandomPlacements::FindOpen(const Cell& cell, Placement& placement)
{
    XVector low, high;
    Placements::Bounds(cell, low, high);
    auto unit = [this]() { return Unit(); };
    for (int i = 0; i < kTriesPerCell; ++i)
    {
        const XVector point = Placements::PointIn(low, high, 0.0f, Placements::kEyeHeight, unit);
        if (Clearance(cell, point) >= kClearance)
        {
            placement.m_vPosition = point;
            return true;
        }
    }
    return false;
}

bool Vischeck::RandomPlacements::FindByWalls(const Cell& cell, int walls, Placement& placement)
{
    XVector low, high;
    Placements::Bounds(cell, low, high);
    auto unit = [this]() { return Unit(); };
    const auto isUpright = [](const Polygon& wall) { return std::fabs(wall.m_Plane.ny) < kFloorNormal; };
    // The upright wall nearest the point, other than one nearly parallel to
    // `other`; null when there is none.
    const auto nearest = [&](const XVector& point, const Plane* other) {
        const Plane* found = nullptr;
        float distance = INFINITY;
        for (const Polygon& wall : cell.m_Polygons)
        {
            if (!isUpright(wall) ||
                (other && std::fabs(Dot(wall.m_Plane.GetNormal(), other->GetNormal())) > kParallel))
                continue;
            const float d = wall.m_Plane.Distance(point);
            if (d < distance)
            {
                distance = d;
                found = &wall.m_Plane;
            }
        }
        return found;
    };
    const float radius = Viewer::kRadius;
    for (int i = 0; i < kTriesPerCell; ++i)
    {
        XVector point = Placements::PointIn(low, high, 0.0f, Placements::kEyeHeight, unit);
        if (!(Clearance(cell, point) >= 0.0f))
            continue;
        // Up to the nearest wall, to a distance from the radius to the open
        // placements' clearance; for a corner, then along that wall up to
        // the nearest wall across it.
        const Plane* first = nearest(point, nullptr);
        if (!first)
            return false;
        const float firstTarget = radius + (kClearance - radius) * Unit();
        point = point - first->GetNormal() * (first->Distance(point) - firstTarget);
        if (walls == 2)
        {
            const Plane* second = nearest(point, first);
            if (!second)
                return false;
            const XVector along = second->GetNormal() - first->GetNormal() * Dot(first->GetNormal(), second->GetNormal());
            const float rate = Dot(along, second->GetNormal());
            const float secondTarget = radius + (kClearance - radius) * Unit();
            point = point - along * ((second->Distance(point) - secondTarget) / rate);
        }
        point.w = 1.0f;
        int near = 0;
        for (const Polygon& wall : cell.m_Polygons)
            near += wall.m_Plane.Distance(point) < kClearance ? 1 : 0;
        if (near >= walls && Clearance(cell, point) >= radius)
        {
            placement.m_vPosition = point;
            return true;
        }
    }
    return false;
}

bool Vischeck::RandomPlacements::FindInDoorway(const Cell& cell, Placement& placement)
{
    std::vector<const Portal*> openings;
    for (const Portal* portal : cell.m_Portals)
    {
        if (portal->GetLinkedCell())
            openings.push_back(portal);
    }
    if (openings.empty())
        return false;
    for (int i = 0; i < kTriesPerCell; ++i)
    {
        const Portal& portal = *openings[Index(openings.size())];
        const PointList& outline = portal.m_Vertices;
        const XVector centre = portal.GetCentre();
        // Half by a jamb: a point of an edge, moved into the opening by up
        // to the open placements' clearance; the rest anywhere inside, as a
        // mix of a point of an edge and the centre.
        const size_t edge = Index(outline.size());
        const XVector& a = outline[edge];
        const XVector& b = outline[edge + 1 < outline.size() ? edge + 1 : 0];
        const XVector onEdge = a + (b - a) * Unit();
        const float across = Length(centre - onEdge);
        const float share = (m_Engine() & 1) ? std::min(1.0f, kClearance * Unit() / std::max(across, 1e-6f)) : Unit();
        XVector point = onEdge + (centre - onEdge) * share;
        point.w = 1.0f;
        // Clear of the walls other than the pieces around the opening by
        // the camera's radius, as settling holds a camera in a doorway.
        const Plane plane = portal.GetPlane();
        bool clear = true;
        for (const Polygon& wall : cell.m_Polygons)
        {
            const bool inPlane = std::fabs(wall.m_Plane.Distance(portal.m_Vertices[0])) < kInPlane &&
                                 Dot(wall.m_Plane.GetNormal(), plane.GetNormal()) > 1.0f - kInPlane;
            if (wall.m_Plane.Distance(point) < (inPlane ? -kInPlane : Viewer::kRadius))
                clear = false;
        }
        for (const Portal* other : cell.m_Portals)
        {
            if (other != &portal && other->GetPlane().Distance(point) < Viewer::kRadius)
                clear = false;
        }
        if (clear)
        {
            placement.m_vPosition = point;
            return true;
        }
    }
    return false;
}
