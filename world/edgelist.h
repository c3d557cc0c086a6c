// EdgeList: the undirected edges of one cell, each with the number of face
// sides that use it.
//
// The level build enters every side of every face and keeps the edges that
// exactly one face uses (the rims of the openings). Edges stay in the order
// in which they were first entered, with the direction in which they were
// first met, because the openings are later found and ordered from that list.
// A lookup by vertex pair beside the list keeps entering a side equally cheap
// however many edges the cell already has, so one cell of tens of thousands
// of vertices builds in linear time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One undirected edge of a cell, with the number of face sides that use it.
struct Edge
{
    int32_t m_nFrom;
    int32_t m_nTo;
    int32_t m_nUses;
};

class EdgeList
{
public:
    // expectedEdges sizes the lookup up front; the list grows past it if need be.
    explicit EdgeList(size_t expectedEdges = 0);

    // Counts the undirected edge a-b: one more use of the edge that already
    // joins a and b (in either direction), or a new edge a-b with one use at
    // the end of the list.
    void Add(int32_t a, int32_t b);

    // The edges in the order they were first entered.
    const std::vector<Edge>& Edges() const { return m_Edges; }

    // Hands over the edges and leaves the list empty.
    std::vector<Edge> Release();

private:
    // Slots hold an edge's place in m_Edges plus one; 0 marks a free slot.
    // At most half the slots are taken, so every probe ends at a free one.
    size_t Slot(int32_t a, int32_t b) const;
    void Grow();

    std::vector<Edge> m_Edges;
    std::vector<uint32_t> m_Slots;
};

// Counts the undirected edge a-b in the list (see EdgeList::Add).
void AddEdge(int32_t a, int32_t b, EdgeList& edges);
