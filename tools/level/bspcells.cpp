// A Quake III map's cells (see bspcells.h).
#include "tools/level/bspcells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "world/levelfile.h"

namespace
{
    using Point = std::array<double, 3>;
    using Winding = std::vector<Point>;

    Point operator+(const Point& a, const Point& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
    Point operator-(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
    Point operator*(const Point& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
    double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    Point Cross(const Point& a, const Point& b)
    {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }
    double Length(const Point& a) { return std::sqrt(Dot(a, a)); }

    // Points this close to a plane lie in it. The planes are the file's
    // floats taken as exact, and the corners are worked out in doubles, so
    // this only has to cover the doubles' rounding.
    constexpr double kOnPlane = 1e-6;

    // A leaf with less volume than this (cubic map units) is no cell.
    constexpr double kSmallestVolume = 1e-3;

    // A wall narrower than this (map units) is a sliver: its plane, from
    // three float corners, could face anywhere, and no one sees it.
    constexpr double kSliverWidth = 0.05;

    // A corner this near an edge of its cell, and farther than this from
    // its ends, lies on it: the level check's tolerance (a thousandth of a
    // level unit).
    constexpr double kEdgeTolerance = 16e-3;

    // The least sine of the angle at a face's second corner: the level check
    // wants 1e-3 of the floats written, and this leaves room for rounding.
    constexpr double kStartSine = 2e-3;

    // Splits w by the plane: front keeps n . p >= d, back the rest. Points
    // within kOnPlane go to both.
    void Split(const Winding& w, const Point& n, double d, Winding& front, Winding& back)
    {
        front.clear();
        back.clear();
        const size_t count = w.size();
        std::vector<double> dist(count);
        bool anyFront = false, anyBack = false;
        for (size_t i = 0; i < count; ++i)
        {
            dist[i] = Dot(n, w[i]) - d;
            if (dist[i] > kOnPlane)
                anyFront = true;
            else if (dist[i] < -kOnPlane)
                anyBack = true;
        }
        if (!anyBack)
        {
            if (anyFront)
                front = w;
            return;
        }
        if (!anyFront)
        {
            back = w;
            return;
        }
        for (size_t i = 0; i < count; ++i)
        {
            const Point& p = w[i];
            const Point& q = w[(i + 1) % count];
            const double dp = dist[i], dq = dist[(i + 1) % count];
            if (dp >= -kOnPlane)
                front.push_back(p);
            if (dp <= kOnPlane)
                back.push_back(p);
            if ((dp > kOnPlane && dq < -kOnPlane) || (dp < -kOnPlane && dq > kOnPlane))
            {
                const double t = dp / (dp - dq);
                Point mid = p + (q - p) * t;
                // Keep the axis the plane is square to exact.
                for (int a = 0; a < 3; ++a)
                {
                    if (n[a] == 1)
                        mid[a] = d;
                    else if (n[a] == -1)
                        mid[a] = -d;
                }
                front.push_back(mid);
                back.push_back(mid);
            }
        }
        if (front.size() < 3)
            front.clear();
        if (back.size() < 3)
            back.clear();
    }

    // A square on the plane, far larger than any map.
    Winding BaseWinding(const Point& n, double d)
    {
        Point up = std::fabs(n[2]) < 0.9 ? Point{0, 0, 1} : Point{1, 0, 0};
        Point u = Cross(up, n);
        u = u * (1 / Length(u));
        Point v = Cross(n, u);
        const Point centre = n * d;
        const double size = 1 << 20;
        return {centre - u * size - v * size, centre + u * size - v * size, centre + u * size + v * size,
                centre - u * size + v * size};
    }

    // The narrowest width of a convex polygon: over its edges, the farthest
    // corner from the edge's line.
    double Width(const Winding& w, const Point& n)
    {
        double narrowest = HUGE_VAL;
        for (size_t i = 0; i < w.size(); ++i)
        {
            const Point edge = w[(i + 1) % w.size()] - w[i];
            const double length = Length(edge);
            if (length < 1e-9)
                continue;
            const Point across = Cross(n, edge) * (1 / length);
            double widest = 0;
            for (const Point& p : w)
                widest = std::max(widest, std::fabs(Dot(across, p - w[i])));
            narrowest = std::min(narrowest, widest);
        }
        return narrowest;
    }

    // A polygon between two spaces of the tree: sides[0] in front of its
    // plane, sides[1] behind. A space is a node, a leaf (nodes + leaf) or
    // the outside (-1).
    struct TreePortal
    {
        Point m_Normal;
        double m_fDistance;
        Winding m_Winding;
        std::array<int32_t, 2> m_Sides;
    };

    class Portalizer
    {
    public:
        explicit Portalizer(const BspFile& bsp) : m_Bsp(bsp), m_nNodes(int32_t(bsp.m_Nodes.size()))
        {
            m_Spaces.resize(bsp.m_Nodes.size() + bsp.m_Leaves.size());
        }

        int32_t Space(int32_t child) const { return child >= 0 ? child : m_nNodes + (-child - 1); }

        void Run(const Point& mins, const Point& maxs)
        {
            if (m_Bsp.m_Nodes.empty())
                return;
            // The box round the world, its faces facing out.
            for (int a = 0; a < 3; ++a)
            {
                for (int s = 0; s < 2; ++s)
                {
                    Point n{0, 0, 0};
                    n[a] = s == 0 ? 1 : -1;
                    const double d = s == 0 ? maxs[a] : -mins[a];
                    Winding w = BaseWinding(n, d);
                    for (int b = 0; b < 3; ++b)
                    {
                        if (b == a)
                            continue;
                        for (int t = 0; t < 2; ++t)
                        {
                            Point m{0, 0, 0};
                            m[b] = t == 0 ? -1 : 1;
                            Winding f, k;
                            Split(w, m, t == 0 ? -maxs[b] : mins[b], f, k);
                            w = f;
                        }
                    }
                    // Inside the box is behind the face's plane.
                    AddPortal(n, d, std::move(w), -1, 0);
                }
            }
            std::vector<int32_t> stack{0};
            while (!stack.empty())
            {
                const int32_t node = stack.back();
                stack.pop_back();
                MakeNodePortal(node);
                SplitNodePortals(node);
                for (int32_t child : m_Bsp.m_Nodes[size_t(node)].m_Children)
                {
                    if (child >= 0)
                        stack.push_back(child);
                }
            }
        }

        const std::vector<int32_t>& PortalsOf(int32_t space) const { return m_Spaces[size_t(space)]; }
        const TreePortal& Portal(int32_t i) const { return m_Portals[size_t(i)]; }
        int32_t Nodes() const { return m_nNodes; }

    private:
        void AddPortal(const Point& n, double d, Winding w, int32_t front, int32_t back)
        {
            const int32_t index = int32_t(m_Portals.size());
            m_Portals.push_back({n, d, std::move(w), {front, back}});
            for (int32_t space : {front, back})
            {
                if (space >= 0)
                    m_Spaces[size_t(space)].push_back(index);
            }
        }

        Point NodeNormal(int32_t node, double& d) const
        {
            const BspPlane& plane = m_Bsp.m_Planes[size_t(m_Bsp.m_Nodes[size_t(node)].m_nPlane)];
            d = plane.m_fDistance;
            return {plane.m_Normal[0], plane.m_Normal[1], plane.m_Normal[2]};
        }

        void MakeNodePortal(int32_t node)
        {
            double d;
            const Point n = NodeNormal(node, d);
            Winding w = BaseWinding(n, d), front, back;
            for (int32_t index : m_Spaces[size_t(node)])
            {
                const TreePortal& p = m_Portals[size_t(index)];
                // The node's space lies on its own side of the portal.
                if (p.m_Sides[0] == node)
                    Split(w, p.m_Normal, p.m_fDistance, front, back), w.swap(front);
                else
                    Split(w, p.m_Normal, p.m_fDistance, front, back), w.swap(back);
                if (w.empty())
                    return;
            }
            const auto& children = m_Bsp.m_Nodes[size_t(node)].m_Children;
            AddPortal(n, d, std::move(w), Space(children[0]), Space(children[1]));
        }

        void Replace(int32_t space, int32_t from, int32_t to)
        {
            std::vector<int32_t>& list = m_Spaces[size_t(space)];
            list.erase(std::remove(list.begin(), list.end(), from), list.end());
            if (to >= 0)
                list.push_back(to);
        }

        void SplitNodePortals(int32_t node)
        {
            double d;
            const Point n = NodeNormal(node, d);
            const auto& children = m_Bsp.m_Nodes[size_t(node)].m_Children;
            const int32_t frontChild = Space(children[0]), backChild = Space(children[1]);
            std::vector<int32_t> list;
            list.swap(m_Spaces[size_t(node)]);
            Winding front, back;
            for (int32_t index : list)
            {
                // The portal made on this node's plane is already its
                // children's.
                TreePortal& p = m_Portals[size_t(index)];
                const int s = p.m_Sides[0] == node ? 0 : 1;
                const int32_t other = p.m_Sides[1 - s];
                Split(p.m_Winding, n, d, front, back);
                if (front.empty() && back.empty())
                {
                    // In the node's plane: the node's space is on one side
                    // of the portal, and so is one child.
                    const double along = Dot(p.m_Normal, n) * (s == 0 ? 1 : -1);
                    const int32_t child = along > 0 ? frontChild : backChild;
                    p.m_Sides[size_t(s)] = child;
                    m_Spaces[size_t(child)].push_back(index);
                    continue;
                }
                if (back.empty())
                {
                    p.m_Sides[size_t(s)] = frontChild;
                    m_Spaces[size_t(frontChild)].push_back(index);
                    continue;
                }
                if (front.empty())
                {
                    p.m_Sides[size_t(s)] = backChild;
                    m_Spaces[size_t(backChild)].push_back(index);
                    continue;
                }
                p.m_Winding = front;
                p.m_Sides[size_t(s)] = frontChild;
                m_Spaces[size_t(frontChild)].push_back(index);
                std::array<int32_t, 2> sides = p.m_Sides;
                sides[size_t(s)] = backChild;
                const Point pn = p.m_Normal;
                const double pd = p.m_fDistance;
                // p may move with the list's growth from here on.
                const int32_t added = int32_t(m_Portals.size());
                m_Portals.push_back({pn, pd, back, sides});
                m_Spaces[size_t(backChild)].push_back(added);
                if (other >= 0)
                    m_Spaces[size_t(other)].push_back(added);
            }
        }

        const BspFile& m_Bsp;
        const int32_t m_nNodes;
        std::vector<TreePortal> m_Portals;
        // The portals round each node and leaf.
        std::vector<std::vector<int32_t>> m_Spaces;
    };

    // Corners within kWeldDistance of one another, as one: the first of them
    // stands for all.
    class Welder
    {
    public:
        int32_t Add(const Point& p, size_t& welded)
        {
            const int64_t key[3] = {Cell(p[0]), Cell(p[1]), Cell(p[2])};
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz)
                    {
                        auto found = m_Grid.find(Key(key[0] + dx, key[1] + dy, key[2] + dz));
                        if (found == m_Grid.end())
                            continue;
                        for (int32_t index : found->second)
                        {
                            const Point e = m_Points[size_t(index)] - p;
                            if (Dot(e, e) <= kWeldDistance * kWeldDistance)
                            {
                                if (Dot(e, e) > 0)
                                    ++welded;
                                return index;
                            }
                        }
                    }
            const int32_t index = int32_t(m_Points.size());
            m_Points.push_back(p);
            m_Grid[Key(key[0], key[1], key[2])].push_back(index);
            return index;
        }
        const Point& At(int32_t index) const { return m_Points[size_t(index)]; }

    private:
        static int64_t Cell(double v) { return int64_t(std::floor(v / (2 * kWeldDistance))); }
        static uint64_t Key(int64_t x, int64_t y, int64_t z)
        {
            return (uint64_t(x) * 73856093u) ^ (uint64_t(y) * 19349663u) ^ (uint64_t(z) * 83492791u);
        }
        std::vector<Point> m_Points;
        std::unordered_map<uint64_t, std::vector<int32_t>> m_Grid;
    };

    // Drops repeated corners, then, the straightest first, every corner that
    // lies within the edge tolerance of the line through its neighbours:
    // the same corners come out whichever way round the outline is given.
    void Straighten(std::vector<int32_t>& outline, const Welder& welder)
    {
        std::vector<int32_t> kept;
        for (int32_t c : outline)
        {
            if (kept.empty() || kept.back() != c)
                kept.push_back(c);
        }
        while (kept.size() > 1 && kept.front() == kept.back())
            kept.pop_back();
        while (kept.size() >= 3)
        {
            size_t straightest = 0;
            double least = HUGE_VAL;
            const size_t n = kept.size();
            for (size_t i = 0; i < n; ++i)
            {
                const Point a = welder.At(kept[(i + n - 1) % n]), p = welder.At(kept[i]), b = welder.At(kept[(i + 1) % n]);
                const Point line = b - a;
                const double length2 = Dot(line, line);
                double off;
                if (length2 <= 0)
                    off = 0;
                else
                {
                    const Point across = Cross(p - a, line);
                    off = std::sqrt(Dot(across, across) / length2);
                }
                if (off < least)
                {
                    least = off;
                    straightest = i;
                }
            }
            if (least > kEdgeTolerance)
                break;
            kept.erase(kept.begin() + long(straightest));
        }
        if (kept.size() < 3)
            kept.clear();
        outline.swap(kept);
    }

    // Two corners a few hundredths apart can each lie on an edge from the
    // other, and the splits then fold the outline back on itself at one:
    // that tip, where the outline turns back within the edge tolerance of
    // the line through its neighbours, goes.
    void RemoveSpikes(std::vector<int32_t>& outline, const Welder& welder)
    {
        for (size_t i = 0; outline.size() >= 3 && i < outline.size();)
        {
            const size_t n = outline.size();
            const Point a = welder.At(outline[(i + n - 1) % n]), p = welder.At(outline[i]),
                        b = welder.At(outline[(i + 1) % n]);
            const Point in = p - a, out = b - p, line = b - a;
            const double length2 = Dot(line, line);
            const Point across = Cross(p - a, line);
            const bool near = length2 > 0 && Dot(across, across) <= kEdgeTolerance * kEdgeTolerance * length2;
            if (Dot(in, out) < 0 && near)
            {
                outline.erase(outline.begin() + long(i));
                i = i > 0 ? i - 1 : 0;
            }
            else
                ++i;
        }
    }

    bool ParsePoint(const std::string& text, Point& p)
    {
        return std::sscanf(text.c_str(), "%lf %lf %lf", &p[0], &p[1], &p[2]) == 3 && std::isfinite(p[0]) &&
               std::isfinite(p[1]) && std::isfinite(p[2]);
    }

    struct Start
    {
        Point m_Origin;
        double m_fAngle = 0;
    };

    // The players' starts: the deathmatch starts, then the player start, then
    // the teams' starts, each in file order.
    std::vector<Start> Starts(const std::vector<BspEntity>& entities)
    {
        std::vector<Start> kinds[3];
        for (const BspEntity& entity : entities)
        {
            const std::string* name = entity.Find("classname");
            const std::string* origin = entity.Find("origin");
            if (!name || !origin)
                continue;
            int kind;
            if (*name == "info_player_deathmatch")
                kind = 0;
            else if (*name == "info_player_start")
                kind = 1;
            else if (name->rfind("team_CTF_", 0) == 0 &&
                     (name->find("player") != std::string::npos || name->find("spawn") != std::string::npos))
                kind = 2;
            else
                continue;
            Start start;
            if (!ParsePoint(*origin, start.m_Origin))
                continue;
            if (const std::string* angle = entity.Find("angle"))
                std::sscanf(angle->c_str(), "%lf", &start.m_fAngle);
            else if (const std::string* angles = entity.Find("angles"))
                std::sscanf(angles->c_str(), "%*f %lf", &start.m_fAngle);
            if (!std::isfinite(start.m_fAngle) || std::fabs(start.m_fAngle) > 1e6)
                start.m_fAngle = 0;
            kinds[kind].push_back(start);
        }
        std::vector<Start> starts;
        for (const auto& kind : kinds)
            starts.insert(starts.end(), kind.begin(), kind.end());
        return starts;
    }

    // Where a wall's outline starts: its plane comes from its first three
    // float corners, so at the largest of the triangles whose angle at the
    // second corner is wide enough; the outline's size when none is.
    size_t WallStart(const std::vector<XVector>& points)
    {
        const size_t n = points.size();
        size_t best = n;
        double largest = 0;
        for (size_t i = 0; i < n; ++i)
        {
            const XVector &a = points[i], &b = points[(i + 1) % n], &c = points[(i + 2) % n];
            const Point u{double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
            const Point v{double(c.x) - b.x, double(c.y) - b.y, double(c.z) - b.z};
            const double area = Length(Cross(u, v));
            if (area > largest && area >= kStartSine * Length(u) * Length(v))
            {
                largest = area;
                best = i;
            }
        }
        return best;
    }

    XVector LevelPoint(const Point& p)
    {
        return XVector(float(p[0] / 16), float(p[2] / 16), float(-p[1] / 16), 1.0f);
    }

    // A piece of a leaf's boundary: a polygon wound to face into the leaf.
    struct Piece
    {
        Winding m_Winding;
        Point m_Inward;
        bool m_bOpening;
    };

    // The convex hull of the points in the plane facing inward, wound
    // counter-clockwise seen from inside.
    Winding Hull(const std::vector<Point>& points, const Point& inward)
    {
        Point up = std::fabs(inward[2]) < 0.9 ? Point{0, 0, 1} : Point{1, 0, 0};
        Point u = Cross(up, inward);
        u = u * (1 / Length(u));
        const Point v = Cross(inward, u);
        // The chain needs its first point to be a corner: coordinates that
        // differ in their last bits (a corner that two pieces worked out each
        // their own way) would sort a point along a side first, and the
        // corner then looks like a point on a line. On a grid of a millionth
        // of a map unit they are equal.
        const auto grid = [](double x) { return std::round(x * 1e6) / 1e6; };
        std::vector<std::pair<std::array<double, 2>, size_t>> flat;
        for (size_t i = 0; i < points.size(); ++i)
            flat.push_back({{grid(Dot(points[i], u)), grid(Dot(points[i], v))}, i});
        std::sort(flat.begin(), flat.end());
        auto cross = [](const std::array<double, 2>& o, const std::array<double, 2>& a,
                         const std::array<double, 2>& b) {
            return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
        };
        std::vector<size_t> hull(2 * flat.size() + 1);
        size_t k = 0;
        for (size_t i = 0; i < flat.size(); ++i)
        {
            while (k >= 2 && cross(flat[hull[k - 2]].first, flat[hull[k - 1]].first, flat[i].first) <= 1e-9)
                --k;
            hull[k++] = i;
        }
        for (size_t i = flat.size() - 1, t = k + 1; i-- > 0;)
        {
            while (k >= t && cross(flat[hull[k - 2]].first, flat[hull[k - 1]].first, flat[i].first) <= 1e-9)
                --k;
            hull[k++] = i;
        }
        Winding result;
        for (size_t i = 0; i + 1 < k; ++i)
            result.push_back(points[flat[hull[i]].second]);
        return result;
    }

    // Winds w to face along inward (counter-clockwise seen from inside).
    void FaceInward(Winding& w, const Point& inward)
    {
        Point sum{0, 0, 0};
        for (size_t i = 0; i < w.size(); ++i)
            sum = sum + Cross(w[i], w[(i + 1) % w.size()]);
        if (Dot(sum, inward) < 0)
            std::reverse(w.begin(), w.end());
    }

    double Volume(const std::vector<Piece>& pieces)
    {
        // The divergence theorem over the closed boundary, faces wound
        // inward, so the sum comes out negative.
        double volume = 0;
        for (const Piece& piece : pieces)
        {
            const Winding& w = piece.m_Winding;
            for (size_t i = 1; i + 1 < w.size(); ++i)
                volume -= Dot(w[0], Cross(w[i], w[i + 1])) / 6;
        }
        return volume;
    }
}

bool MakeBspCells(const BspFile& bsp, std::vector<MeshRecord>& records, BspCellsReport& report, std::string& error)
{
    records.clear();
    report = BspCellsReport();
    if (bsp.m_Nodes.empty() || bsp.m_Models.empty())
    {
        error = "the map has no world tree";
        return false;
    }
    report.m_nBrushModels = bsp.m_Models.size() - 1;
    const BspModel& world = bsp.m_Models[0];
    const double margin = 64;
    const Point mins{world.m_Mins[0] - margin, world.m_Mins[1] - margin, world.m_Mins[2] - margin};
    const Point maxs{world.m_Maxs[0] + margin, world.m_Maxs[1] + margin, world.m_Maxs[2] + margin};
    for (int a = 0; a < 3; ++a)
    {
        if (!(mins[a] < maxs[a]) || !std::isfinite(mins[a]) || !std::isfinite(maxs[a]) || maxs[a] - mins[a] > 1e6)
        {
            error = "the world's bounds are empty or out of reach";
            return false;
        }
    }
    Portalizer tree(bsp);
    tree.Run(mins, maxs);

    const int32_t nNodes = tree.Nodes();
    const size_t nLeaves = bsp.m_Leaves.size();
    auto isOpenLeaf = [&](int32_t space) {
        return space >= nNodes && bsp.m_Leaves[size_t(space - nNodes)].m_nCluster >= 0;
    };
    // The leaves of the tree from node 0, and each one's volume.
    std::vector<double> volume(nLeaves, 0);
    std::vector<bool> inTree(nLeaves, false);
    for (size_t leaf = 0; leaf < nLeaves; ++leaf)
    {
        const int32_t space = nNodes + int32_t(leaf);
        if (!isOpenLeaf(space) || tree.PortalsOf(space).empty())
            continue;
        std::vector<Piece> pieces;
        for (int32_t index : tree.PortalsOf(space))
        {
            const TreePortal& p = tree.Portal(index);
            pieces.push_back({p.m_Winding, p.m_Sides[0] == space ? p.m_Normal : p.m_Normal * -1, false});
            FaceInward(pieces.back().m_Winding, pieces.back().m_Inward);
        }
        // A sliver's sum can come out a rounding below zero.
        volume[leaf] = std::max(0.0, Volume(pieces));
        inTree[leaf] = true;
        ++report.m_nLeaves;
    }

    // Which openings are passable: both sides open leaves big enough, and
    // the polygon wide enough.
    auto otherSide = [&](const TreePortal& p, int32_t space) { return p.m_Sides[0] == space ? p.m_Sides[1] : p.m_Sides[0]; };
    auto usable = [&](int32_t space) {
        return isOpenLeaf(space) && inTree[size_t(space - nNodes)] && volume[size_t(space - nNodes)] >= kSmallestVolume;
    };
    auto passable = [&](const TreePortal& p) {
        return p.m_Sides[0] >= 0 && p.m_Sides[1] >= 0 && usable(p.m_Sides[0]) && usable(p.m_Sides[1]) &&
               Width(p.m_Winding, p.m_Normal) >= kThinOpening;
    };

    // Flood from the starts.
    std::vector<BspEntity> entities;
    std::string entityError;
    ParseBspEntities(bsp.m_Entities, entities, entityError);
    const std::vector<Start> starts = Starts(entities);
    std::vector<bool> kept(nLeaves, false);
    std::vector<int32_t> queue;
    // The eye stands 26 map units above a start's origin, as the game puts
    // it; both points' leaves are the playing space.
    const Point eyeHeight{0, 0, 26};
    for (const Start& start : starts)
    {
        for (const Point& at : {start.m_Origin, start.m_Origin + eyeHeight})
        {
            const int32_t leaf = BspLeafAt(bsp, at);
            if (!usable(nNodes + leaf) || kept[size_t(leaf)])
                continue;
            kept[size_t(leaf)] = true;
            queue.push_back(leaf);
        }
    }
    if (queue.empty())
    {
        error = starts.empty() ? "the map has no player start" : "no player start stands in an open leaf";
        return false;
    }
    for (size_t head = 0; head < queue.size(); ++head)
    {
        const int32_t space = nNodes + queue[head];
        for (int32_t index : tree.PortalsOf(space))
        {
            const TreePortal& p = tree.Portal(index);
            const int32_t other = otherSide(p, space);
            if (!passable(p) || kept[size_t(other - nNodes)])
                continue;
            kept[size_t(other - nNodes)] = true;
            queue.push_back(other - nNodes);
        }
    }
    // The start: the first whose eye stands in a kept leaf a camera fits
    // in (a leaf's walls at least a little more than the camera's radius, 0.8
    // map units, away), or else the first whose eye is in a kept leaf.
    int32_t startLeaf = -1;
    const Start* pStart = nullptr;
    for (int pass = 0; pass < 2 && startLeaf < 0; ++pass)
    {
        for (const Start& start : starts)
        {
            const Point eye = start.m_Origin + eyeHeight;
            const int32_t leaf = BspLeafAt(bsp, eye);
            if (!kept[size_t(leaf)])
                continue;
            double clearance = HUGE_VAL;
            const int32_t space = nNodes + leaf;
            for (int32_t index : tree.PortalsOf(space))
            {
                const TreePortal& p = tree.Portal(index);
                const int32_t other = otherSide(p, space);
                if (isOpenLeaf(other) && kept[size_t(other - nNodes)] && passable(p))
                    continue;
                clearance = std::min(clearance, std::fabs(Dot(p.m_Normal, eye) - p.m_fDistance));
            }
            if (pass == 0 && clearance < 1.0)
                continue;
            startLeaf = leaf;
            pStart = &start;
            break;
        }
    }
    if (startLeaf < 0)
    {
        error = "no player start's eye stands in a leaf the starts reach";
        return false;
    }
    {
        const XVector at = LevelPoint(pStart->m_Origin + eyeHeight);
        report.m_bStart = true;
        report.m_fStart[0] = at.x, report.m_fStart[1] = at.y, report.m_fStart[2] = at.z;
        double yaw = std::fmod(pStart->m_fAngle - 90, 360);
        if (yaw < 0)
            yaw += 360;
        report.m_fYaw = float(yaw);
    }
    for (size_t leaf = 0; leaf < nLeaves; ++leaf)
    {
        if (!inTree[leaf])
            continue;
        if (kept[leaf])
        {
            report.m_fVolume += volume[leaf];
            continue;
        }
        // Left out though an opening leads there: too small to be a cell.
        bool reached = false;
        for (int32_t index : tree.PortalsOf(nNodes + int32_t(leaf)))
        {
            const TreePortal& p = tree.Portal(index);
            const int32_t other = otherSide(p, nNodes + int32_t(leaf));
            reached = reached || (isOpenLeaf(other) && kept[size_t(other - nNodes)]);
        }
        if (reached && volume[leaf] < kSmallestVolume)
        {
            ++report.m_nSmall;
            report.m_fVolume += volume[leaf];
            report.m_fLeftOutVolume += volume[leaf];
        }
        else
            ++report.m_nOutside;
    }

    // Cells in leaf order, the start's first.
    std::vector<int32_t> order;
    order.push_back(startLeaf);
    for (size_t leaf = 0; leaf < nLeaves; ++leaf)
    {
        if (kept[leaf] && int32_t(leaf) != startLeaf)
            order.push_back(int32_t(leaf));
    }

    // Every kept leaf's pieces, welded, walls of a plane without openings
    // made one face.
    Welder welder;
    records.resize(order.size());
    for (size_t r = 0; r < order.size(); ++r)
    {
        const int32_t leaf = order[r];
        const int32_t space = nNodes + leaf;
        std::vector<Piece> pieces;
        for (int32_t index : tree.PortalsOf(space))
        {
            const TreePortal& p = tree.Portal(index);
            const int32_t other = otherSide(p, space);
            const bool keptOther = isOpenLeaf(other) && kept[size_t(other - nNodes)];
            const bool opening = keptOther && passable(p);
            if (keptOther && !opening && space < other)
                ++report.m_nThin;
            if (opening && space < other)
                ++report.m_nOpenings;
            Piece piece{p.m_Winding, p.m_Sides[0] == space ? p.m_Normal : p.m_Normal * -1, opening};
            FaceInward(piece.m_Winding, piece.m_Inward);
            pieces.push_back(std::move(piece));
        }
        // Group by plane: pieces whose inward normals and distances agree.
        std::vector<int32_t> group(pieces.size(), -1);
        int32_t groups = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            if (group[i] >= 0)
                continue;
            group[i] = groups;
            const double di = Dot(pieces[i].m_Inward, pieces[i].m_Winding[0]);
            for (size_t j = i + 1; j < pieces.size(); ++j)
            {
                if (group[j] < 0 && Dot(pieces[i].m_Inward, pieces[j].m_Inward) > 1 - 1e-12 &&
                    std::fabs(Dot(pieces[i].m_Inward, pieces[j].m_Winding[0]) - di) < 1e-4)
                    group[j] = groups;
            }
            ++groups;
        }
        std::vector<std::vector<int32_t>> faces, openings; // welded corner indices
        std::vector<int32_t> corners;
        auto weld = [&](const Winding& w, bool wall) {
            std::vector<int32_t> out;
            for (const Point& p : w)
                out.push_back(welder.Add(p, report.m_nWelded));
            Straighten(out, welder);
            if (wall && !out.empty())
            {
                Winding welded;
                for (int32_t c : out)
                    welded.push_back(welder.At(c));
                Point normal{0, 0, 0};
                for (size_t i = 0; i < welded.size(); ++i)
                    normal = normal + Cross(welded[i], welded[(i + 1) % welded.size()]);
                const double length = Length(normal);
                if (length <= 0 || Width(welded, normal * (1 / length)) < kSliverWidth)
                {
                    ++report.m_nSlivers;
                    out.clear();
                }
            }
            corners.insert(corners.end(), out.begin(), out.end());
            return out;
        };
        for (int32_t g = 0; g < groups; ++g)
        {
            bool anyOpening = false;
            std::vector<Point> points;
            Point inward{0, 0, 0};
            for (size_t i = 0; i < pieces.size(); ++i)
            {
                if (group[i] != g)
                    continue;
                anyOpening = anyOpening || pieces[i].m_bOpening;
                points.insert(points.end(), pieces[i].m_Winding.begin(), pieces[i].m_Winding.end());
                inward = pieces[i].m_Inward;
            }
            if (!anyOpening)
            {
                std::vector<int32_t> face = weld(Hull(points, inward), true);
                if (face.size() >= 3)
                    faces.push_back(std::move(face));
                continue;
            }
            for (size_t i = 0; i < pieces.size(); ++i)
            {
                if (group[i] != g)
                    continue;
                std::vector<int32_t> face = weld(pieces[i].m_Winding, !pieces[i].m_bOpening);
                if (face.size() >= 3)
                    (pieces[i].m_bOpening ? openings : faces).push_back(std::move(face));
                else if (pieces[i].m_bOpening)
                    ++report.m_nLostOpenings;
            }
        }
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());

        // T-junctions: every edge split at the cell's corners on it.
        MeshRecord& record = records[r];
        record.m_Name = "leaf" + std::to_string(leaf);
        std::unordered_map<int32_t, uint32_t> local;
        for (std::vector<int32_t>& face : faces)
        {
            // Each corner goes into the one edge it lies nearest, once.
            struct OnEdge
            {
                size_t m_nEdge;
                double m_fAlong, m_fOff;
            };
            std::unordered_map<int32_t, OnEdge> on;
            for (size_t i = 0; i < face.size(); ++i)
            {
                const int32_t a = face[i], b = face[(i + 1) % face.size()];
                const Point pa = welder.At(a), edge = welder.At(b) - pa;
                const double length2 = Dot(edge, edge);
                const double length = std::sqrt(length2);
                for (int32_t c : corners)
                {
                    if (std::find(face.begin(), face.end(), c) != face.end())
                        continue;
                    const Point pc = welder.At(c) - pa;
                    const double t = Dot(pc, edge) / length2;
                    if (t * length <= kEdgeTolerance || (1 - t) * length <= kEdgeTolerance)
                        continue;
                    const Point off = pc - edge * t;
                    const double distance = Length(off);
                    if (distance > kEdgeTolerance)
                        continue;
                    auto found = on.emplace(c, OnEdge{i, t, distance});
                    if (!found.second && distance < found.first->second.m_fOff)
                        found.first->second = OnEdge{i, t, distance};
                }
            }
            std::vector<std::vector<std::pair<double, int32_t>>> inEdge(face.size());
            for (const auto& c : on)
                inEdge[c.second.m_nEdge].push_back({c.second.m_fAlong, c.first});
            std::vector<int32_t> split;
            for (size_t i = 0; i < face.size(); ++i)
            {
                split.push_back(face[i]);
                std::sort(inEdge[i].begin(), inEdge[i].end());
                for (const auto& c : inEdge[i])
                    split.push_back(c.second);
                report.m_nSplits += inEdge[i].size();
            }
            RemoveSpikes(split, welder);
            if (split.size() < 3)
            {
                ++report.m_nDroppedFaces;
                continue;
            }
            std::vector<XVector> points;
            for (int32_t c : split)
                points.push_back(LevelPoint(welder.At(c)));
            const size_t n = split.size();
            const size_t start = WallStart(points);
            if (start == n)
            {
                ++report.m_nDroppedFaces;
                continue;
            }
            std::rotate(split.begin(), split.begin() + long(start), split.end());
            MeshFace meshFace;
            SetCount(meshFace, uint32_t(n));
            for (size_t i = 0; i < n; ++i)
            {
                auto found = local.emplace(split[i], uint32_t(record.m_Vertices.size()));
                if (found.second)
                    record.m_Vertices.push_back(LevelPoint(welder.At(split[i])));
                meshFace.m_pIndices[i] = found.first->second;
            }
            record.m_Faces.push_back(std::move(meshFace));
        }
        // The openings as they are: both sides list the same corners.
        for (const std::vector<int32_t>& opening : openings)
        {
            MeshFace meshFace;
            SetCount(meshFace, uint32_t(opening.size()));
            for (size_t i = 0; i < opening.size(); ++i)
            {
                auto found = local.emplace(opening[i], uint32_t(record.m_Vertices.size()));
                if (found.second)
                    record.m_Vertices.push_back(LevelPoint(welder.At(opening[i])));
                meshFace.m_pIndices[i] = found.first->second;
            }
            record.m_Openings.push_back(std::move(meshFace));
        }
        report.m_nFaces += record.m_Faces.size();
        report.m_Leaves.push_back(leaf);
        report.m_Clusters.push_back(bsp.m_Leaves[size_t(leaf)].m_nCluster);
    }
    report.m_nCells = records.size();
    return true;
}
