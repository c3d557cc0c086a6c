// Spatial hash of portal centres (see portalgrid.h).
//
// Why the margin is enough: the computed distance is below LINK_DISTANCE
// only if every coordinate differs by less than LINK_DISTANCE plus a few
// float roundings (each difference, square, sum and root rounds by a factor
// of at most 1 + 2^-24), well under NEAR_EDGE. So a partner can only lie in
// the next grid cell along an axis when the centre is within NEAR_EDGE of
// that side. Grid cells one unit wide keep most searches to the centre's own
// cell, since portals of different openings lie further apart than that;
// the cell and the fraction of a coordinate are exact, as a float converts to
// double without rounding and floor is exact.
#include "world/portalgrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
    // Both must be exact binary fractions; NEAR_EDGE must exceed
    // LINK_DISTANCE by more than its float rounding.
    constexpr double CELL_SIZE = 1.0;
    constexpr double NEAR_EDGE = 0.125;
    // Far beyond any real level; coordinates past it share the last cell,
    // where floats are so far apart that only equal ones are near.
    constexpr double CELL_LIMIT = 4611686018427387904.0; // 2^62

    bool IsFinite(const XVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    // The grid cell along one axis; lower and upper say whether a partner
    // may lie in the cell below or above.
    int64_t CellOf(float coordinate, bool& lower, bool& upper)
    {
        const double u = double(coordinate) / CELL_SIZE;
        const double cell = std::floor(u);
        const double fraction = u - cell;
        lower = fraction * CELL_SIZE < NEAR_EDGE;
        upper = (1.0 - fraction) * CELL_SIZE < NEAR_EDGE;
        return int64_t(std::min(std::max(cell, -CELL_LIMIT), CELL_LIMIT));
    }

    size_t HashKey(int64_t x, int64_t y, int64_t z, size_t mask)
    {
        uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h >> 31);
        return size_t(h ^ (h >> 32)) & mask;
    }
}

bool AreNear(const XVector& a, const XVector& b) { return Length(a - b) < LINK_DISTANCE; }

bool PortalGrid::Key::operator<(const Key& other) const
{
    if (x != other.x)
        return x < other.x;
    if (y != other.y)
        return y < other.y;
    return z < other.z;
}

PortalGrid::Key PortalGrid::KeyOf(const XVector& centre)
{
    bool lower, upper;
    return Key{CellOf(centre.x, lower, upper), CellOf(centre.y, lower, upper), CellOf(centre.z, lower, upper)};
}

PortalGrid::PortalGrid(const std::vector<XVector>& centres) : m_Centres(centres)
{
    assert(centres.size() < UINT32_MAX);
    std::vector<std::pair<Key, uint32_t>> keyed;
    keyed.reserve(centres.size());
    for (size_t i = 0; i < centres.size(); ++i)
    {
        if (IsFinite(centres[i]))
        {
            keyed.push_back({KeyOf(centres[i]), uint32_t(i)});
        }
    }
    // Sorting by portal number too keeps each run in linking order.
    std::sort(keyed.begin(), keyed.end(), [](const std::pair<Key, uint32_t>& a, const std::pair<Key, uint32_t>& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    });

    std::vector<Run> runs;
    m_Order.reserve(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
    {
        if (i == 0 || !(keyed[i].first == keyed[i - 1].first))
        {
            runs.push_back(Run{keyed[i].first, uint32_t(i), uint32_t(i)});
        }
        m_Order.push_back(keyed[i].second);
        runs.back().m_nEnd = uint32_t(i + 1);
    }

    size_t slots = 16;
    while (slots < 2 * runs.size())
    {
        slots *= 2;
    }
    m_Slots.assign(slots, Run{Key{0, 0, 0}, 0, 0});
    const size_t mask = slots - 1;
    for (const Run& run : runs)
    {
        size_t slot = HashKey(run.m_Key.x, run.m_Key.y, run.m_Key.z, mask);
        while (m_Slots[slot].m_nEnd != 0)
        {
            slot = (slot + 1) & mask;
        }
        m_Slots[slot] = run;
    }
}

const PortalGrid::Run* PortalGrid::Find(const Key& key) const
{
    const size_t mask = m_Slots.size() - 1;
    for (size_t slot = HashKey(key.x, key.y, key.z, mask); m_Slots[slot].m_nEnd != 0; slot = (slot + 1) & mask)
    {
        if (m_Slots[slot].m_Key == key)
        {
            return &m_Slots[slot];
        }
    }
    return nullptr;
}

size_t PortalGrid::FirstNearIn(const Run& run, const XVector& centre, size_t first, size_t best) const
{
    const uint32_t* begin = m_Order.data() + run.m_nBegin;
    const uint32_t* end = m_Order.data() + run.m_nEnd;
    for (const uint32_t* it = std::lower_bound(begin, end, first); it != end && *it < best; ++it)
    {
        if (AreNear(centre, m_Centres[*it]))
        {
            return *it;
        }
    }
    return best;
}

size_t PortalGrid::FirstNear(const XVector& centre, size_t first) const
{
    if (!IsFinite(centre))
    {
        return NOT_FOUND;
    }
    bool lower[3], upper[3];
    const int64_t cell[3] = {CellOf(centre.x, lower[0], upper[0]), CellOf(centre.y, lower[1], upper[1]),
                             CellOf(centre.z, lower[2], upper[2])};
    size_t best = NOT_FOUND;
    for (int64_t dx = lower[0] ? -1 : 0; dx <= (upper[0] ? 1 : 0); ++dx)
    {
        for (int64_t dy = lower[1] ? -1 : 0; dy <= (upper[1] ? 1 : 0); ++dy)
        {
            for (int64_t dz = lower[2] ? -1 : 0; dz <= (upper[2] ? 1 : 0); ++dz)
            {
                if (const Run* run = Find(Key{cell[0] + dx, cell[1] + dy, cell[2] + dz}))
                {
                    best = FirstNearIn(*run, centre, first, best);
                }
            }
        }
    }
    return best;
}
