// Edge list with a lookup by vertex pair (see edgelist.h).
#include "world/edgelist.h"

#include <cassert>
#include <utility>

namespace
{
    // The same key for a-b and b-a.
    uint64_t PairKey(int32_t a, int32_t b)
    {
        // The smaller number, compared as unsigned, goes in the low half: 7-3 and 3-7 both give (7
        // << 32) | 3.
        const uint32_t lo = uint32_t(a) < uint32_t(b) ? uint32_t(a) : uint32_t(b);
        const uint32_t hi = uint32_t(a) < uint32_t(b) ? uint32_t(b) : uint32_t(a);
        return (uint64_t(hi) << 32) | lo;
    }

    // Fibonacci hashing: neighbouring vertex numbers land far apart.
    size_t Hash(uint64_t key, size_t mask) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask; }

    size_t SlotCountFor(size_t edges)
    {
        // A power of two, so that size minus one masks a hash; at least twice the edges and never
        // below 16: 20 edges give 16, 32, then 64.
        size_t count = 16;
        while (count < 2 * edges)
        {
            count *= 2;
        }
        return count;
    }
}

EdgeList::EdgeList(size_t expectedEdges) : m_Slots(SlotCountFor(expectedEdges), 0u) { m_Edges.reserve(expectedEdges); }

size_t EdgeList::Slot(int32_t a, int32_t b) const
{
    const uint64_t key = PairKey(a, b);
    const size_t mask = m_Slots.size() - 1;
    size_t slot = Hash(key, mask);
    // Linear probing that wraps through the mask; it stops at this pair's slot or at the first
    // free one, where the pair would go.
    while (m_Slots[slot] != 0)
    {
        const Edge& edge = m_Edges[m_Slots[slot] - 1];
        if (PairKey(edge.m_nFrom, edge.m_nTo) == key)
        {
            break;
        }
        slot = (slot + 1) & mask;
    }
    return slot;
}

void EdgeList::Grow()
{
    m_Slots.assign(m_Slots.size() * 2, 0u);
    for (size_t i = 0; i < m_Edges.size(); ++i)
    {
        m_Slots[Slot(m_Edges[i].m_nFrom, m_Edges[i].m_nTo)] = uint32_t(i + 1);
    }
}

void EdgeList::Add(int32_t a, int32_t b)
{
    size_t slot = Slot(a, b);
    if (m_Slots[slot] != 0)
    {
        ++m_Edges[m_Slots[slot] - 1].m_nUses;
        return;
    }
    assert(m_Edges.size() < UINT32_MAX);
    m_Edges.push_back(Edge{a, b, 1});
    // Over half full: Grow rehashes every edge, the new one included, into the doubled table, so
    // the slot found above no longer holds and is not written.
    if (2 * m_Edges.size() > m_Slots.size())
    {
        Grow();
        return;
    }
    m_Slots[slot] = uint32_t(m_Edges.size());
}

std::vector<Edge> EdgeList::Release()
{
    std::vector<Edge> edges;
    edges.swap(m_Edges);
    // The slots are emptied but keep their count, so the list can be filled again at the same
    // size.
    m_Slots.assign(m_Slots.size(), 0u);
    return edges;
}

void AddEdge(int32_t a, int32_t b, EdgeList& edges) { edges.Add(a, b); }
