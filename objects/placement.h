// Camera placements: where the tools and the tests stand the camera to
// measure a visibility pass.
//
// A placement is a cell of the level, a point in it and a yaw. Random ones
// stand at eye height above the floor of a box (a box level's cell, or the
// box a cell's vertices span), a margin off its sides, facing any way. The
// numbers come from the caller's source of uniform numbers in [0, 1): the
// benchmarks and tests draw them through the standard library, the vischeck
// tool by hand, and each keeps its seeds naming the same placements. The
// draws are taken in a fixed order, z before x and the yaw last, for the same
// reason.
#pragma once

#include <cstddef>

#include "libmath/vector.h"

class Cell;

struct Placement
{
    size_t m_nCell = 0; // index in the level's cells
    XVector m_vPosition;
    float m_fYaw = 0.0f; // degrees
};

namespace Placements
{
    // The eye stands this high above the floor of its cell.
    const float kEyeHeight = 1.5f;

    // The box a cell's vertices span (lowest corner and highest); the cell
    // must have vertices.
    void Bounds(const Cell& cell, XVector& low, XVector& high);

    // The point a uniform number unit picks from low to high, margin inside
    // both ends.
    inline float Across(float low, float high, float margin, float unit)
    {
        return low + margin + unit * (high - low - 2.0f * margin);
    }

    // A random point height above the box's floor, margin inside its sides;
    // unit() gives the next uniform number.
    template <class Unit>
    XVector PointIn(const XVector& low, const XVector& high, float margin, float height, Unit&& unit)
    {
        const float z = Across(low.z, high.z, margin, unit());
        const float x = Across(low.x, high.x, margin, unit());
        return XVector(x, low.y + height, z, 1.0f);
    }

    // A random facing, in degrees.
    template <class Unit>
    float Yaw(Unit&& unit)
    {
        return unit() * 360.0f;
    }

    // A random placement in cell number cell, whose box runs from low to
    // high: at eye height, margin off the sides, facing any way.
    template <class Unit>
    Placement InBox(size_t cell, const XVector& low, const XVector& high, float margin, Unit&& unit)
    {
        Placement placement;
        placement.m_nCell = cell;
        placement.m_vPosition = PointIn(low, high, margin, kEyeHeight, unit);
        placement.m_fYaw = Yaw(unit);
        return placement;
    }
}
