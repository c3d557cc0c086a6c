// A fixed set of points, indexed for the level check's questions about them.
//
// The check asks, for every opening without a twin, which opening of another
// cell has the nearest centre; for every edge of a cell, which corners lie
// near it; and for every wall, which corner lies furthest behind and in front
// of its plane. Asked of every point each time, those questions made the
// check quadratic: minutes for a grid of ten thousand cells, seconds for one
// cell of twenty thousand faces. The tree splits the points at the median of
// their widest axis, level by level, and keeps each part's bounding box; a
// question skips every part whose box cannot hold a better answer.
//
// Each answer is the literal scan's answer, ties included: the tree computes
// a point's value with the caller's own function, and a part is skipped only
// when its box is worse than the best so far by more than rounding can
// explain, so a point that ties is always looked at and the lowest index
// wins as it did in the scan.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

class PointTree
{
public:
    struct Place
    {
        double x = 0.0, y = 0.0, z = 0.0;
    };

    // The points; a point's index is its place in the vector.
    explicit PointTree(const std::vector<Place>& points);

    // The point nearest to p (least distance(i), the Euclidean distance to p
    // as the caller computes it; of equal distances the least index) among
    // those accept(i) takes; the point count when there is none.
    template <class Distance, class Accept>
    size_t Nearest(const Place& p, const Distance& distance, const Accept& accept, double& best) const;

    // The indices of the points inside the box (its bounds included), in
    // increasing order, into indices.
    void InBox(const Place& low, const Place& high, std::vector<size_t>& indices) const;

    // The least value(i) below -margin, value(i) being a x + b y + c z + d
    // as the caller computes it, and at lowestAt the least index of those
    // that give it; 0 and the point count when no value is below -margin.
    template <class Value>
    double Lowest(double a, double b, double c, double d, double margin, const Value& value, size_t& lowestAt) const;

    // The greatest value(i) above margin, or 0 when none is above it.
    template <class Value>
    double Highest(double a, double b, double c, double d, double margin, const Value& value) const;

private:
    struct Node
    {
        Place m_Low, m_High; // the bounding box of the node's points
        size_t m_nBegin = 0, m_nEnd = 0;
        size_t m_nLeft = 0, m_nRight = 0; // child nodes, 0 for a leaf
    };
    static const size_t kLeafSize = 8;

    size_t Build(size_t begin, size_t end);
    // Visits every point of each node whose box may reach the bar on
    // a x + b y + c z + d; bar() may rise as the visits go.
    template <class Bar, class Visit>
    void Search(double a, double b, double c, double d, const Bar& bar, const Visit& visit) const;
    // The rounding a value of this size may carry, and more.
    double Slack(double value) const { return 1e-9 * (std::fabs(value) + m_fScale); }

    std::vector<Place> m_Points;
    std::vector<size_t> m_Order; // point indices, each node's a run of it
    std::vector<Node> m_Nodes;   // the root first
    double m_fScale = 0.0;       // the largest coordinate's size
};

template <class Distance, class Accept>
size_t PointTree::Nearest(const Place& p, const Distance& distance, const Accept& accept, double& best) const
{
    size_t found = m_Points.size();
    best = HUGE_VAL;
    if (m_Nodes.empty())
        return found;
    // The box's distance from p, at most the distance of any point in it.
    auto near = [&](const Node& node) {
        const double dx = std::fmax(0.0, std::fmax(node.m_Low.x - p.x, p.x - node.m_High.x));
        const double dy = std::fmax(0.0, std::fmax(node.m_Low.y - p.y, p.y - node.m_High.y));
        const double dz = std::fmax(0.0, std::fmax(node.m_Low.z - p.z, p.z - node.m_High.z));
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        return d - Slack(d);
    };
    std::vector<size_t> stack(1, 0);
    while (!stack.empty())
    {
        const Node& node = m_Nodes[stack.back()];
        stack.pop_back();
        if (near(node) > best)
            continue;
        if (node.m_nLeft == 0)
        {
            for (size_t k = node.m_nBegin; k < node.m_nEnd; ++k)
            {
                const size_t i = m_Order[k];
                if (!accept(i))
                    continue;
                const double d = distance(i);
                if (d < best || (d == best && i < found))
                {
                    best = d;
                    found = i;
                }
            }
            continue;
        }
        // The nearer child first, so that the best so far falls early.
        const bool leftFirst = near(m_Nodes[node.m_nLeft]) <= near(m_Nodes[node.m_nRight]);
        stack.push_back(leftFirst ? node.m_nRight : node.m_nLeft);
        stack.push_back(leftFirst ? node.m_nLeft : node.m_nRight);
    }
    return found;
}

template <class Value>
double PointTree::Lowest(double a, double b, double c, double d, double margin, const Value& value,
                         size_t& lowestAt) const
{
    // The greatest of -value, with the ties kept at the least index.
    double lowest = 0.0;
    lowestAt = m_Points.size();
    Search(
        -a, -b, -c, -d, [&]() { return std::fmax(-lowest, margin); },
        [&](size_t i) {
            const double v = value(i);
            if (v < -margin && (v < lowest || (v == lowest && i < lowestAt)))
            {
                lowest = v;
                lowestAt = i;
            }
        });
    return lowest;
}

template <class Value>
double PointTree::Highest(double a, double b, double c, double d, double margin, const Value& value) const
{
    double highest = 0.0;
    Search(
        a, b, c, d, [&]() { return std::fmax(highest, margin); },
        [&](size_t i) {
            const double v = value(i);
            if (v > margin)
                highest = std::fmax(highest, v);
        });
    return highest;
}

template <class Bar, class Visit>
void PointTree::Search(double a, double b, double c, double d, const Bar& bar, const Visit& visit) const
{
    if (m_Nodes.empty())
        return;
    // The greatest of a x + b y + c z + d over a node's box.
    auto most = [&](const Node& node) {
        const Place& lo = node.m_Low;
        const Place& hi = node.m_High;
        const double m = (a < 0 ? a * lo.x : a * hi.x) + (b < 0 ? b * lo.y : b * hi.y) +
                         (c < 0 ? c * lo.z : c * hi.z) + d;
        return m + Slack(m);
    };
    std::vector<size_t> stack(1, 0);
    while (!stack.empty())
    {
        const Node& node = m_Nodes[stack.back()];
        stack.pop_back();
        // A box whose best falls short of the bar cannot change the answer;
        // one that reaches it may hold a tie.
        if (most(node) < bar())
            continue;
        if (node.m_nLeft == 0)
        {
            for (size_t k = node.m_nBegin; k < node.m_nEnd; ++k)
                visit(m_Order[k]);
            continue;
        }
        // The more promising child is searched first, so that the bar rises
        // early and the other is often skipped.
        const bool leftFirst = most(m_Nodes[node.m_nLeft]) >= most(m_Nodes[node.m_nRight]);
        stack.push_back(leftFirst ? node.m_nRight : node.m_nLeft);
        stack.push_back(leftFirst ? node.m_nLeft : node.m_nRight);
    }
}
