// Camera placements (see placement.h).
#include "objects/placement.h"

#include <algorithm>
#include <cassert>

#include "world/cell.h"

void Placements::Bounds(const Cell& cell, XVector& low, XVector& high)
{
    assert(!cell.m_Vertices.empty() && "a cell with vertices");
    // Both corners start at the first vertex, so the box spans only real vertices; a cell with one
    // vertex gives low equal to high.
    low = high = cell.m_Vertices[0];
    for (const XVector& v : cell.m_Vertices)
    {
        // Each corner is rebuilt component by component with w fixed at 1: low (1, 3, 4) meeting
        // vertex (2, 0, 5) becomes (1, 0, 4).
        low = XVector(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z), 1.0f);
        high = XVector(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z), 1.0f);
    }
}
