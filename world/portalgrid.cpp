// Spatial hash of portal centres (see portalgrid.h).
//
// Why a quarter unit and at most eight grid cells: the computed distance
// is below LINK_DISTANCE only if every coordinate differs by less than
// LINK_DISTANCE plus a few float roundings, which is under 0.4 grid cells.
// A centre at fraction f of its grid cell along an axis can therefore only
// have partners in the next cell down (when f < 0.5) or up (when f >= 0.5).
// Scaling by 4 is exact, so the cell and fraction of a centre carry no
// rounding of their own.
#include "world/portalgrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
    constexpr double CELLS_PER_UNIT = 4.0;
    // Far beyond any real level; coordinates past it share the last cell,
    // where floats are so far apart that only equal ones are near.
    constexpr double CELL_LIMIT = 4611686018427387904.0;  // 2^62

    bool IsFinite(const XVector& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    // The grid cell along one axis, and the side of it to search next to.
    int64_t CellOf(float coordinate, int64_t& neighbour)
    {
        const double u = double(coordinate) * CELLS_PER_UNIT;
        double cell = std::floor(u);
        const double fraction = u - cell;
        cell = std::min(std::max(cell, -CELL_LIMIT), CELL_LIMIT);
        neighbour = fraction < 0.5 ? -1 : 1;
        return int64_t(cell);
    }

    size_t HashKey(int64_t x, int64_t y, int64_t z, size_t mask)
    {
        uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h >> 31);
        return size_t(h ^ (h >> 32)) & mask;
    }
}

bool AreNear(const XVector& a, const XVector& b)
{
    return Length(a - b) < LINK_DISTANCE;
}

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
    int64_t unused;
    return Key{CellOf(centre.x, unused), CellOf(centre.y, unused), CellOf(centre.z, unused)};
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

    m_Order.reserve(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
    {
        if (i == 0 || !(keyed[i].first == keyed[i - 1].first))
        {
            m_Runs.push_back(Run{keyed[i].first, uint32_t(i), uint32_t(i)});
        }
        m_Order.push_back(keyed[i].second);
        m_Runs.back().end = uint32_t(i + 1);
    }

    size_t slots = 16;
    while (slots < 2 * m_Runs.size())
    {
        slots *= 2;
    }
    m_Slots.assign(slots, 0u);
    const size_t mask = slots - 1;
    for (size_t r = 0; r < m_Runs.size(); ++r)
    {
        const Key& key = m_Runs[r].key;
        size_t slot = HashKey(key.x, key.y, key.z, mask);
        while (m_Slots[slot] != 0)
        {
            slot = (slot + 1) & mask;
        }
        m_Slots[slot] = uint32_t(r + 1);
    }
}

const PortalGrid::Run* PortalGrid::Find(const Key& key) const
{
    const size_t mask = m_Slots.size() - 1;
    for (size_t slot = HashKey(key.x, key.y, key.z, mask); m_Slots[slot] != 0; slot = (slot + 1) & mask)
    {
        const Run& run = m_Runs[m_Slots[slot] - 1];
        if (run.key == key)
        {
            return &run;
        }
    }
    return nullptr;
}

size_t PortalGrid::FirstNearIn(const Run& run, const XVector& centre, size_t first, size_t best) const
{
    const uint32_t* begin = m_Order.data() + run.begin;
    const uint32_t* end = m_Order.data() + run.end;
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
    int64_t step[3];
    const int64_t cell[3] = {CellOf(centre.x, step[0]), CellOf(centre.y, step[1]), CellOf(centre.z, step[2])};
    size_t best = NOT_FOUND;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Key key{cell[0] + ((corner & 1) ? step[0] : 0), cell[1] + ((corner & 2) ? step[1] : 0),
                      cell[2] + ((corner & 4) ? step[2] : 0)};
        if (const Run* run = Find(key))
        {
            best = FirstNearIn(*run, centre, first, best);
        }
    }
    return best;
}
