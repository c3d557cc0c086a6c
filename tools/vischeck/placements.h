// quorlin-vischeck's placements: seeded random camera placements inside the
// cells of a level, of the kinds a walking camera takes.
//
// Half of them stand in the open, at eye height above a cell's floor (its
// lowest corner), keeping a clearance from every wall and opening. The rest
// stand where a walking camera comes to rest against the level: near a wall
// (from the camera's radius, where settling holds it, out to the open
// placements' clearance), in a corner between two walls as near, and in a
// doorway, on the plane of an opening anywhere inside its outline (half of
// them by a jamb), where the wall pieces around it do not hold the camera
// back. A cell where a number of random tries all fail is too small for the
// eye and is not picked again for that kind. The numbers are taken from the
// generator's raw output by hand: the standard distributions differ between
// libraries, and a seed must name the same placements everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "objects/placement.h"

class Cell;
struct Polygon;

namespace Vischeck
{
    // An open placement keeps this distance from every wall and opening of
    // its cell; a placement by a wall or in a corner keeps the camera's
    // radius from every wall and opening, and comes nearer than this to one
    // wall (or two).
    const float kClearance = 0.3f;

    // Distance of the point from the nearest wall or opening of its cell
    // (negative outside, by as much as it lies beyond the furthest plane).
    float Clearance(const Cell& cell, const XVector& point);

    // Where a placement stands, in the order the placements cycle through.
    enum PlacementKind
    {
        PLACED_OPEN,
        PLACED_BY_WALL,
        PLACED_IN_CORNER,
        PLACED_IN_DOORWAY,
        PLACEMENT_KINDS
    };
    // "in the open", "by a wall", "in a corner", "in a doorway".
    const char* PlacementKindName(PlacementKind kind);

    class RandomPlacements
    {
    public:
        RandomPlacements(const std::vector<Cell>& cells, uint32_t seed);

        // The next placement and its kind; false when no cell has room for
        // the eye in the open. A kind no cell has room for (a level without
        // openings has no doorway) gives an open placement instead.
        bool Next(Placement& placement, PlacementKind& kind);
        // Cells found too small for the eye in the open so far.
        size_t SmallCount() const { return m_nSmall[PLACED_OPEN]; }

    private:
        float Unit() { return float(m_Engine() >> 8) * (1.0f / 16777216.0f); }
        size_t Index(size_t count) { return size_t((uint64_t(m_Engine()) * count) >> 32); }
        // The kind of the next placement: half in the open, then by a wall,
        // in a corner and in a doorway in turn.
        PlacementKind KindOf(uint64_t number) const;
        // A placement of the kind in a random cell; false when no cell has
        // room for it.
        bool NextOf(PlacementKind kind, Placement& placement);
        // A placement of the kind in the cell; false when its tries run out.
        bool FindIn(PlacementKind kind, size_t index, Placement& placement);
        bool FindOpen(const Cell& cell, Placement& placement);
        bool FindByWalls(const Cell& cell, int walls, Placement& placement);
        bool FindInDoorway(const Cell& cell, Placement& placement);

        const std::vector<Cell>& m_Cells;
        std::mt19937 m_Engine;
        uint64_t m_nCount = 0;
        std::vector<char> m_TooSmall[PLACEMENT_KINDS];
        size_t m_nSmall[PLACEMENT_KINDS] = {};
    };
}
