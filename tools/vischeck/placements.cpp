// quorlin-vischeck's placements (see placements.h).
#include "tools/vischeck/placements.h"

#include <algorithm>
#include <cmath>

#include "world/cell.h"
#include "world/portal.h"

namespace
{
    // Random points tried in a cell before it counts as too small for the eye.
    const int kTriesPerCell = 64;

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
    : m_Cells(cells), m_Engine(seed), m_TooSmall(cells.size(), 0)
{
}

bool Vischeck::RandomPlacements::Next(Placement& placement)
{
    while (m_nSmall < m_Cells.size())
    {
        const size_t cell = Index(m_Cells.size());
        if (m_TooSmall[cell])
            continue;
        if (FindIn(cell, placement))
            return true;
        m_TooSmall[cell] = 1;
        ++m_nSmall;
    }
    return false;
}

bool Vischeck::RandomPlacements::FindIn(size_t index, Placement& placement)
{
    const Cell& cell = m_Cells[index];
    if (cell.m_Vertices.empty())
        return false;
    XVector low, high;
    Placements::Bounds(cell, low, high);
    auto unit = [this]() { return Unit(); };
    for (int i = 0; i < kTriesPerCell; ++i)
    {
        const XVector point = Placements::PointIn(low, high, 0.0f, Placements::kEyeHeight, unit);
        if (Clearance(cell, point) >= kClearance)
        {
            placement.m_nCell = index;
            placement.m_vPosition = point;
            placement.m_fYaw = Placements::Yaw(unit);
            return true;
        }
    }
    return false;
}
