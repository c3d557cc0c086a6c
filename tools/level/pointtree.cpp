// A fixed set of points, indexed for the level check (see pointtree.h).
#include "tools/level/pointtree.h"

#include <algorithm>

// m_Order starts as 0..n-1. m_fScale is the largest absolute coordinate, which feeds Slack. An
// empty set builds no nodes, so every question then returns at once.
PointTree::PointTree(const std::vector<Place>& points) : m_Points(points), m_Order(points.size())
{
    for (size_t i = 0; i < m_Order.size(); ++i)
    {
        m_Order[i] = i;
        m_fScale = std::max({m_fScale, std::fabs(points[i].x), std::fabs(points[i].y), std::fabs(points[i].z)});
    }
    if (!points.empty())
    {
        m_Nodes.reserve(2 * points.size() / kLeafSize + 1);
        Build(0, points.size());
    }
}

// A node is appended before its children, so every child has a larger index than its parent. The
// root is 0, no child is ever 0, and m_nLeft == 0 therefore marks a leaf.
size_t PointTree::Build(size_t begin, size_t end)
{
    const size_t at = m_Nodes.size();
    m_Nodes.emplace_back();
    Place low = m_Points[m_Order[begin]], high = low;
    for (size_t k = begin + 1; k < end; ++k)
    {
        const Place& p = m_Points[m_Order[k]];
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    m_Nodes[at].m_Low = low;
    m_Nodes[at].m_High = high;
    m_Nodes[at].m_nBegin = begin;
    m_Nodes[at].m_nEnd = end;
    if (end - begin <= kLeafSize)
        return at;

    const double sx = high.x - low.x, sy = high.y - low.y, sz = high.z - low.z;
    // The split is along the widest side, with ties going to x and then y. nth_element puts the
    // median at `middle`; for example, 20 points split into 10 and 10, and each of those into
    // leaves of 5.
    const int axis = sx >= sy && sx >= sz ? 0 : sy >= sz ? 1 : 2;
    auto coordinate = [&](size_t i) { return axis == 0 ? m_Points[i].x : axis == 1 ? m_Points[i].y : m_Points[i].z; };
    const size_t middle = begin + (end - begin) / 2;
    std::nth_element(m_Order.begin() + long(begin), m_Order.begin() + long(middle), m_Order.begin() + long(end),
                     [&](size_t a, size_t b) { return coordinate(a) < coordinate(b); });
    const size_t left = Build(begin, middle);
    const size_t right = Build(middle, end);
    m_Nodes[at].m_nLeft = left;
    m_Nodes[at].m_nRight = right;
    return at;
}

void PointTree::InBox(const Place& low, const Place& high, std::vector<size_t>& indices) const
{
    indices.clear();
    if (m_Nodes.empty())
        return;
    std::vector<size_t> stack(1, 0);
    while (!stack.empty())
    {
        const Node& node = m_Nodes[stack.back()];
        stack.pop_back();
        // A node whose box misses the query box on any axis cannot hold an answer, so it is
        // skipped along with all its points.
        if (node.m_Low.x > high.x || node.m_High.x < low.x || node.m_Low.y > high.y || node.m_High.y < low.y ||
            node.m_Low.z > high.z || node.m_High.z < low.z)
            continue;
        if (node.m_nLeft == 0)
        {
            for (size_t k = node.m_nBegin; k < node.m_nEnd; ++k)
            {
                const Place& p = m_Points[m_Order[k]];
                if (p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z)
                    indices.push_back(m_Order[k]);
            }
            continue;
        }
        stack.push_back(node.m_nRight);
        stack.push_back(node.m_nLeft);
    }
    // Nodes are visited in tree order, not index order, so the result is sorted to give increasing
    // indices.
    std::sort(indices.begin(), indices.end());
}
