// PortalGrid: the portals' centres in a spatial hash, to find the partner of
// a portal without comparing it with every portal of the level.
//
// The linking rule pairs a portal with the first portal, in cell order and
// then portal order, among those of later cells whose centre lies less than
// LINK_DISTANCE away. The grid answers exactly that question: every centre
// near enough lies in the grid cell of the portal's own centre or in one of
// the neighbouring cells that a margin wider than LINK_DISTANCE reaches, and
// each candidate found there is decided by the same distance test, in the
// same single precision, as a comparison with every portal would be. Centres
// that are not finite are near nothing and are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "libmath/vector.h"

// Portals whose centres lie closer than this cover the same opening.
constexpr float LINK_DISTANCE = 0.1f;

// The linking distance test, the one every caller must use so that all agree.
bool AreNear(const XVector& a, const XVector& b);

class PortalGrid
{
public:
    // centres[i] is the centre of portal i in linking order; the grid keeps a
    // reference to them, so they must outlive it and not change.
    explicit PortalGrid(const std::vector<XVector>& centres);

    // The lowest i >= first with AreNear(centre, centres[i]), or NOT_FOUND.
    size_t FirstNear(const XVector& centre, size_t first) const;

    static constexpr size_t NOT_FOUND = size_t(-1);

private:
    struct Key
    {
        int64_t x, y, z;
        bool operator==(const Key& other) const { return x == other.x && y == other.y && z == other.z; }
        bool operator<(const Key& other) const;
    };

    // The portals of one grid cell: m_Order[m_nBegin, m_nEnd), in linking
    // order. A slot of the lookup with m_nEnd 0 is free.
    struct Run
    {
        Key m_Key;
        uint32_t m_nBegin, m_nEnd;
    };

    static Key KeyOf(const XVector& centre);
    const Run* Find(const Key& key) const;
    // Lowest i >= first in the run with AreNear, if it is below best.
    size_t FirstNearIn(const Run& run, const XVector& centre, size_t first, size_t best) const;

    const std::vector<XVector>& m_Centres;
    std::vector<uint32_t> m_Order; // portal numbers grouped by grid cell
    std::vector<Run> m_Slots;      // open addressing, at most half full
};
