// quorlin-vischeck's placements: seeded random camera placements inside the
// cells of a level.
//
// Each placement picks a cell at random, then a point of it at eye height
// above its floor (its lowest corner) that keeps a clearance from every wall
// and opening of the cell, so that the camera's own settling step (which
// holds it its radius off the walls) leaves it where it was put. A cell where
// a number of random points all fail is too small for the eye and is not
// picked again. The numbers are taken from the generator's raw output by
// hand: the standard distributions differ between libraries, and a seed must
// name the same placements everywhere.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "objects/placement.h"

class Cell;

namespace Vischeck
{
    // A placement keeps this distance from every wall and opening of its cell.
    const float kClearance = 0.3f;

    // Distance of the point from the nearest wall or opening of its cell
    // (negative outside, by as much as it lies beyond the furthest plane).
    float Clearance(const Cell& cell, const XVector& point);

    class RandomPlacements
    {
    public:
        RandomPlacements(const std::vector<Cell>& cells, uint32_t seed);

        // The next placement; false when no cell has room for the eye.
        bool Next(Placement& placement);
        // Cells found too small for the eye so far.
        size_t SmallCount() const { return m_nSmall; }

    private:
        float Unit() { return float(m_Engine() >> 8) * (1.0f / 16777216.0f); }
        size_t Index(size_t count) { return size_t((uint64_t(m_Engine()) * count) >> 32); }
        // A placement in the cell; false when its tries run out.
        bool FindIn(size_t index, Placement& placement);

        const std::vector<Cell>& m_Cells;
        std::mt19937 m_Engine;
        std::vector<char> m_TooSmall;
        size_t m_nSmall = 0;
    };
}
