// The rules a level is checked against (see findings.h).
#include "tools/level/findings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "tools/level/faceshape.h"
#include "tools/level/pointtree.h"
#include "tools/level/printable.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/portal.h"
#include "objects/viewer.h"

namespace
{
    // A thousandth of a unit: the camera's radius is fifty times that.
    const double kTolerance = 1e-3;
    // Below this sine of the angle at the middle point, three points make a
    // plane that the next rounding can turn anywhere.
    const double kCollinearSine = 1e-3;
    // Beyond this distance from the origin a float's steps are 0.002 or
    // coarser: more than a twenty-fifth of the camera's radius, so walking,
    // the wall tests and the near plane start to jitter.
    const double kHugeCoordinate = 16384.0;

    struct Point
    {
        double x = 0.0, y = 0.0, z = 0.0;

        Point() = default;
        explicit Point(const XVector& v) : x(v.x), y(v.y), z(v.z) {}
        Point(double px, double py, double pz) : x(px), y(py), z(pz) {}
        Point operator-(const Point& o) const { return Point(x - o.x, y - o.y, z - o.z); }
        Point operator+(const Point& o) const { return Point(x + o.x, y + o.y, z + o.z); }
        Point operator*(double s) const { return Point(x * s, y * s, z * s); }
    };

    double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    Point Cross(const Point& a, const Point& b)
    {
        return Point(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    double Length(const Point& a) { return std::sqrt(Dot(a, a)); }

    PointTree::Place Place(const Point& p) { return {p.x, p.y, p.z}; }

    std::string Text(const Point& p) { return "(" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + ")"; }

    // The plane through a, b, c with the normal cross(c - b, a - b), as the
    // level build makes a wall's plane; valid is false for collinear points,
    // and sine tells how far from collinear they are.
    struct Flat
    {
        Point m_vNormal;
        double m_fOffset = 0.0;
        double m_fSine = 0.0;
        bool m_bValid = false;

        Flat(const Point& a, const Point& b, const Point& c)
        {
            const Point ba = a - b, bc = c - b;
            const Point n = Cross(bc, ba);
            const double length = Length(n), lengths = Length(ba) * Length(bc);
            m_fSine = lengths > 0.0 ? length / lengths : 0.0;
            m_bValid = length > 0.0;
            if (m_bValid)
            {
                m_vNormal = n * (1.0 / length);
                m_fOffset = -Dot(m_vNormal, a);
            }
        }
        double Distance(const Point& p) const { return Dot(m_vNormal, p) + m_fOffset; }
    };

    // Distance from p to the segment a-b, and where along it (0 at a, 1 at b).
    double SegmentDistance(const Point& p, const Point& a, const Point& b, double& along)
    {
        const Point ab = b - a;
        const double length2 = Dot(ab, ab);
        along = length2 > 0.0 ? Dot(p - a, ab) / length2 : 0.0;
        const double t = std::min(1.0, std::max(0.0, along));
        return Length(p - (a + ab * t));
    }

    // Distance from p to the nearest side of the closed outline.
    double OutlineDistance(const Point& p, const PointList& outline)
    {
        double best = HUGE_VAL, along = 0.0;
        for (size_t i = 0; i < outline.size(); ++i)
        {
            const Point a(outline[i]), b(outline[(i + 1) % outline.size()]);
            best = std::min(best, SegmentDistance(p, a, b, along));
        }
        return best;
    }

    // The largest clearance, up to cap, that a point of the box [low, high]
    // keeps from every plane (n, offset): the most t with n.p + offset >= t
    // for all of them, a linear programme in p and t. It is solved by the
    // simplex method on a compact tableau from start, a point of the box
    // that no plane has behind it (t = 0 there). Bland's rule keeps it from
    // cycling; a run that does not end in its step budget answers cap, which
    // says nothing against the cell.
    double DeepestClearance(const std::vector<std::pair<Point, double>>& planes, const Point& low, const Point& high,
                            const Point& start, double cap)
    {
        // Variables: the move from start as positive and negative parts
        // (x+, y+, z+, x-, y-, z-) and t; each row reads
        // slack = b - sum(a * variable), every variable and slack >= 0.
        const size_t n = 7;
        std::vector<std::vector<double>> rows;
        std::vector<double> b;
        auto row = [&](const Point& direction, double tCoefficient, double limit) {
            rows.push_back({direction.x, direction.y, direction.z, -direction.x, -direction.y, -direction.z,
                            tCoefficient});
            b.push_back(std::max(0.0, limit));
        };
        // n.(start + move) + offset >= t: -n.move + t <= n.start + offset.
        for (const auto& plane : planes)
            row(plane.first * -1.0, 1.0, Dot(plane.first, start) + plane.second);
        const Point axes[3] = {Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)};
        for (const Point& axis : axes)
        {
            row(axis, 0.0, Dot(axis, high - start));
            row(axis * -1.0, 0.0, Dot(axis, start - low));
        }
        row(Point(), 1.0, cap);

        // Labels: 0..n-1 the variables, n.. the slacks of the rows.
        std::vector<size_t> basic(rows.size()), free(n);
        for (size_t i = 0; i < rows.size(); ++i)
            basic[i] = n + i;
        for (size_t j = 0; j < n; ++j)
            free[j] = j;
        std::vector<double> gain(n, 0.0); // objective: t
        gain[6] = 1.0;
        double value = 0.0;
        const double eps = 1e-12;
        for (size_t step = 0; step < 50 + 10 * rows.size(); ++step)
        {
            size_t enter = n;
            for (size_t j = 0; j < n; ++j)
                if (gain[j] > eps && (enter == n || free[j] < free[enter]))
                    enter = j;
            if (enter == n)
                return value;
            size_t leave = rows.size();
            double ratio = HUGE_VAL;
            for (size_t i = 0; i < rows.size(); ++i)
            {
                if (rows[i][enter] <= eps)
                    continue;
                const double r = b[i] / rows[i][enter];
                if (r < ratio - eps || (r <= ratio + eps && leave < rows.size() && basic[i] < basic[leave]))
                {
                    ratio = std::min(ratio, r);
                    leave = i;
                }
            }
            if (leave == rows.size())
                return cap; // unbounded: the cap's own row prevents it
            const double pivot = rows[leave][enter];
            std::vector<double>& pr = rows[leave];
            for (size_t j = 0; j < n; ++j)
                pr[j] = j == enter ? 1.0 / pivot : pr[j] / pivot;
            b[leave] /= pivot;
            for (size_t i = 0; i < rows.size(); ++i)
            {
                if (i == leave || rows[i][enter] == 0.0)
                    continue;
                const double factor = rows[i][enter];
                for (size_t j = 0; j < n; ++j)
                    rows[i][j] = j == enter ? -factor * pr[j] : rows[i][j] - factor * pr[j];
                b[i] = std::max(0.0, b[i] - factor * b[leave]);
            }
            const double factor = gain[enter];
            for (size_t j = 0; j < n; ++j)
                gain[j] = j == enter ? -factor * pr[j] : gain[j] - factor * pr[j];
            value += factor * b[leave];
            std::swap(basic[leave], free[enter]);
        }
        return cap;
    }

    class Rules
    {
    public:
        Rules(const CheckedLevel& level, FindingList& findings)
            : m_Model(*level.m_pModel), m_Cells(*level.m_pCells), m_Edges(*level.m_pEdges),
              m_Incomplete(level.m_Incomplete), m_Findings(findings)
        {
            for (size_t c = 0; c < m_Cells.size(); ++c)
            {
                for (size_t k = 0; k < m_Cells[c].m_Portals.size(); ++k)
                {
                    const Portal* portal = m_Cells[c].m_Portals[k];
                    m_Openings[portal] = std::make_pair(c, k);
                    m_CentrePortals.push_back(portal);
                    m_CentreCells.push_back(c);
                    m_Centres.push_back(Point(portal->GetCentre()));
                    if (portal->m_pTwin)
                        m_Claimants[portal->m_pTwin].push_back(portal);
                }
            }
            std::vector<PointTree::Place> places;
            for (const Point& centre : m_Centres)
                places.push_back(Place(centre));
            m_CentreTree = PointTree(places);
        }

        void Run()
        {
            for (size_t r = 0; r < m_Model.size(); ++r)
            {
                const MeshRecord& record = *m_Model[r];
                if (record.m_Faces.empty() && record.m_Openings.empty() && !m_Incomplete[r])
                    Add(r, "no-faces", "the record has no faces: the cell is empty, and nothing can link to it");
                RepeatedRecord(r);
                HugeCoordinate(r);
                if (record.m_Faces.empty())
                {
                    // A cell of a map's tree can be open all round.
                    if (!record.m_Openings.empty() && !m_Incomplete[r])
                        Openings(r);
                    continue;
                }
                const std::vector<uint32_t> corners = Corners(r);
                std::vector<PointTree::Place> places;
                for (uint32_t index : corners)
                    places.push_back(Place(Vertex(r, index)));
                const PointTree tree(places);
                Faces(r, corners, tree);
                ConvexFaces(r);
                Edges(r, corners, tree);
                // The test bed starts the camera in the first cell, which
                // holds it for good when too thin for it. A thin cell further
                // on (a map's sliver beside a wall) is walked past: the camera
                // keeps its radius off the wall and never stands in it.
                if (r == 0 && !m_Incomplete[r])
                    Thin(r, corners);
                if (!m_Incomplete[r])
                    Openings(r);
            }
        }

    private:
        const LevelModel& m_Model;
        const std::vector<Cell>& m_Cells;
        const std::vector<CellEdges>& m_Edges;
        const std::vector<bool>& m_Incomplete;
        FindingList& m_Findings;
        std::map<const Portal*, std::pair<size_t, size_t>> m_Openings;   // portal -> (cell, index)
        std::map<const Portal*, std::vector<const Portal*>> m_Claimants; // portal -> those naming it their twin
        std::unordered_map<size_t, std::vector<size_t>> m_RecordsByHash;
        // Every opening's centre, in cell order, and their tree.
        std::vector<const Portal*> m_CentrePortals;
        std::vector<size_t> m_CentreCells;
        std::vector<Point> m_Centres;
        PointTree m_CentreTree{std::vector<PointTree::Place>()};

        void Add(size_t record, const char* kind, const std::string& text)
        {
            Finding finding;
            finding.m_nRecord = long(record);
            finding.m_Kind = kind;
            finding.m_Text = text;
            m_Findings.Add(finding);
        }

        std::string Opening(const Portal* portal) const
        {
            const std::pair<size_t, size_t>& at = m_Openings.at(portal);
            return CellName(m_Model, at.first) + " opening " + std::to_string(at.second + 1);
        }

        Point Vertex(size_t record, uint32_t index) const { return Point(m_Model[record]->m_Vertices[index]); }

        // The vertices the faces use: the cell's corners.
        std::vector<uint32_t> Corners(size_t record) const
        {
            std::set<uint32_t> used;
            for (const MeshFace& face : m_Model[record]->m_Faces)
                used.insert(face.m_pIndices.get(), face.m_pIndices.get() + face.m_nCount);
            // A cell that lists its openings has corners where only they meet.
            for (const MeshFace& opening : m_Model[record]->m_Openings)
                used.insert(opening.m_pIndices.get(), opening.m_pIndices.get() + opening.m_nCount);
            return std::vector<uint32_t>(used.begin(), used.end());
        }

        static bool SameRecord(const MeshRecord& a, const MeshRecord& b)
        {
            if (a.m_Vertices.size() != b.m_Vertices.size() || a.m_Faces.size() != b.m_Faces.size())
                return false;
            for (size_t i = 0; i < a.m_Vertices.size(); ++i)
            {
                const XVector &p = a.m_Vertices[i], &q = b.m_Vertices[i];
                if (p.x != q.x || p.y != q.y || p.z != q.z)
                    return false;
            }
            for (size_t f = 0; f < a.m_Faces.size(); ++f)
            {
                const MeshFace &p = a.m_Faces[f], &q = b.m_Faces[f];
                if (p.m_nCount != q.m_nCount ||
                    !std::equal(p.m_pIndices.get(), p.m_pIndices.get() + p.m_nCount, q.m_pIndices.get()))
                    return false;
            }
            return true;
        }

        // A copied record: a doorway between the original and its neighbour
        // may link into the copy instead, which nothing else joins.
        void RepeatedRecord(size_t r)
        {
            const MeshRecord& record = *m_Model[r];
            if (record.m_Vertices.empty())
                return;
            size_t hash = std::hash<size_t>()(record.m_Vertices.size() * 31 + record.m_Faces.size());
            for (const XVector& v : record.m_Vertices)
                hash = hash * 1000003u ^ std::hash<float>()(v.x) ^ (std::hash<float>()(v.y) << 1) ^
                       (std::hash<float>()(v.z) << 2);
            std::vector<size_t>& same = m_RecordsByHash[hash];
            for (size_t earlier : same)
            {
                if (SameRecord(*m_Model[earlier], record))
                {
                    Add(r, "repeated-record",
                        "the record repeats " + CellName(m_Model, earlier) +
                            " (the same vertices and faces): a doorway of the original may lead into the copy");
                    return;
                }
            }
            same.push_back(r);
        }

        void HugeCoordinate(size_t r)
        {
            const std::vector<XVector>& vertices = m_Model[r]->m_Vertices;
            size_t worst = 0;
            double largest = 0.0;
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                const double size =
                    std::max({std::fabs(vertices[i].x), std::fabs(vertices[i].y), std::fabs(vertices[i].z)});
                if (size > largest)
                {
                    largest = size;
                    worst = i;
                }
            }
            if (largest > kHugeCoordinate)
                Add(r, "huge-coordinate",
                    "vertex " + std::to_string(worst) + " " + Text(Point(vertices[worst])) + " lies " +
                        Number(largest) + " out along an axis; beyond " + Number(kHugeCoordinate) +
                        " a float's steps are too coarse for the camera (radius 0.05) to walk and see there");
        }

        // Winding and convexity from each wall's plane and the cell's
        // corners: in a convex cell every corner lies on the plane or on its
        // inner side; all of them behind it means the wall is wound the wrong
        // way, some on each side means the plane cuts the cell.
        void Faces(size_t r, const std::vector<uint32_t>& corners, const PointTree& tree)
        {
            const MeshRecord& record = *m_Model[r];
            double deepest = 0.0;
            std::string cut;
            std::vector<XVector> points;
            for (uint32_t index : corners)
                points.push_back(record.m_Vertices[index]);
            const double reach = Reach(points);
            for (size_t f = 0; f < record.m_Faces.size(); ++f)
            {
                const MeshFace& face = record.m_Faces[f];
                const std::string name = "face " + std::to_string(f + 1);
                const Flat plane(Vertex(r, face.m_pIndices[0]), Vertex(r, face.m_pIndices[1]),
                                 Vertex(r, face.m_pIndices[2]));
                if (!plane.m_bValid)
                    continue; // the reader has said so
                if (plane.m_fSine < kCollinearSine)
                {
                    Add(r, "collinear-face",
                        name + ": its first three points are all but collinear, so its wall's plane can point anywhere "
                               "(start the face at a corner)");
                    continue;
                }
                // Only a corner more than the tolerance behind or in front
                // of the plane says anything, and the one in front only when
                // one lies behind.
                const Point& n = plane.m_vNormal;
                auto distance = [&](size_t i) { return plane.Distance(Vertex(r, corners[i])); };
                const double slack =
                    WallSlack(record.m_Vertices[face.m_pIndices[0]], record.m_Vertices[face.m_pIndices[1]],
                              record.m_Vertices[face.m_pIndices[2]], reach, kTolerance);
                size_t lowAt = 0;
                const double lowest = tree.Lowest(n.x, n.y, n.z, plane.m_fOffset, slack, distance, lowAt);
                const double highest =
                    lowest < -slack ? tree.Highest(n.x, n.y, n.z, plane.m_fOffset, slack, distance) : 0.0;
                const uint32_t low = lowAt < corners.size() ? corners[lowAt] : 0;
                if (lowest < -slack && highest > slack)
                {
                    const double depth = std::min(-lowest, highest);
                    if (depth > deepest)
                    {
                        deepest = depth;
                        cut = "the plane of " + name + " cuts it, with vertex " + std::to_string(low) + " " +
                              Text(Vertex(r, low)) + " " + Number(-lowest) + " behind it and others up to " +
                              Number(highest) + " in front";
                    }
                }
                else if (lowest < -slack)
                    Add(r, "wrong-winding",
                        name + " is wound the wrong way: its normal faces out of the cell (list its points the other "
                               "way round, counter-clockwise seen from inside)");
            }
            if (!cut.empty())
                Add(r, "not-convex", "the cell is not convex: " + cut);
        }

        // The test bed draws each face as one polygon, which OpenGL fills
        // right only when it is convex: a face that is not is drawn over
        // its own doorway, or leaves a hole.
        void ConvexFaces(size_t r)
        {
            const MeshRecord& record = *m_Model[r];
            std::vector<XVector> outline;
            for (size_t f = 0; f < record.m_Faces.size(); ++f)
            {
                const MeshFace& face = record.m_Faces[f];
                outline.clear();
                for (uint32_t i = 0; i < face.m_nCount; ++i)
                    outline.push_back(record.m_Vertices[face.m_pIndices[i]]);
                const ConcaveCornerFound concave = ConcaveCorner(outline, kTolerance);
                if (concave.m_nAt < 0)
                    continue;
                const uint32_t index = face.m_pIndices[size_t(concave.m_nAt)];
                Add(r, "not-convex-face",
                    "face " + std::to_string(f + 1) + " is not convex: its corner at vertex " + std::to_string(index) +
                        " " + Text(Vertex(r, index)) + " lies " + Number(concave.m_fDepth) +
                        " inside the line of its neighbours, and the test bed draws a face as one polygon, filled "
                        "right only when convex (cut the face into convex pieces; quorlin-level import does)");
            }
        }

        // A cell the camera cannot stand in: settling holds it its radius off
        // every wall, and no point of the cell is that far from all of them.
        void Thin(size_t r, const std::vector<uint32_t>& corners)
        {
            const double radius = Viewer::kRadius;
            Point low(HUGE_VAL, HUGE_VAL, HUGE_VAL), high(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL), centre;
            for (uint32_t index : corners)
            {
                const Point v = Vertex(r, index);
                low = Point(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
                high = Point(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
                centre = centre + v * (1.0 / double(corners.size()));
            }
            std::vector<std::pair<Point, double>> walls;
            double nearest = HUGE_VAL;
            for (const Polygon& polygon : m_Cells[r].m_Polygons)
            {
                const Plane& plane = polygon.m_Plane;
                const Point normal(plane.nx, plane.ny, plane.nz);
                const double length = Length(normal);
                if (!(length > 0.5) || !std::isfinite(length) || !std::isfinite(plane.d))
                    return; // the reader or the face rules have said so
                walls.push_back(std::make_pair(normal * (1.0 / length), double(plane.d) / length));
                nearest = std::min(nearest, Dot(walls.back().first, centre) + walls.back().second);
            }
            // The centre of the corners clear of every wall by the radius
            // (nearly every cell) settles it; behind a wall, the cell is
            // wound wrong or not convex, which the face rules tell.
            if (walls.empty() || nearest >= radius || nearest < -kTolerance)
                return;
            const double deepest = DeepestClearance(walls, low, high, centre, radius);
            if (deepest < radius - 1e-4)
                Add(r, "too-thin",
                    "the cell is too thin for the camera: no point in it is the camera's radius (" + Number(radius) +
                        ") from every wall, floor and ceiling, so the camera cannot stand in it (the most any point "
                        "keeps is " +
                        Number(std::max(0.0, deepest)) + ")");
        }

        void Edges(size_t r, const std::vector<uint32_t>& corners, const PointTree& tree)
        {
            const std::vector<Edge>& edges = m_Edges[r].m_Edges;
            std::vector<size_t> near;
            for (const Edge& edge : edges)
            {
                const Point a = Vertex(r, uint32_t(edge.m_nFrom)), b = Vertex(r, uint32_t(edge.m_nTo));
                const std::string name = "edge " + std::to_string(edge.m_nFrom) + "-" + std::to_string(edge.m_nTo) +
                                         " " + Text(a) + "-" + Text(b);
                if (edge.m_nUses >= 3)
                    Add(r, "overused-edge",
                        name + " is used by " + std::to_string(edge.m_nUses) +
                            " faces; an edge of a closed cell is used by two, of an opening's rim by one");
                const double length = Length(b - a);
                // Only a corner in the edge's box, grown by the tolerance, can
                // lie on the edge.
                const double grow = kTolerance * (1.0 + 1e-6);
                tree.InBox({std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::min(a.z, b.z) - grow},
                           {std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow, std::max(a.z, b.z) + grow}, near);
                for (size_t at : near)
                {
                    const uint32_t index = corners[at];
                    const Point p = Vertex(r, index);
                    double along = 0.0;
                    if (int32_t(index) == edge.m_nFrom || int32_t(index) == edge.m_nTo ||
                        SegmentDistance(p, a, b, along) > kTolerance || along * length <= kTolerance ||
                        (1.0 - along) * length <= kTolerance)
                        continue;
                    Add(r, "t-junction",
                        "vertex " + std::to_string(index) + " " + Text(p) + " lies on " + name +
                            " but the faces along that edge do not pass through it (a T-junction): split the edge "
                            "there, or the opening search sees the edge's two sides as different edges");
                }
            }
        }

        void Openings(size_t r)
        {
            const Cell& cell = m_Cells[r];
            const std::vector<std::vector<Edge>>& rims = m_Edges[r].m_Rims;
            for (size_t k = 0; k < cell.m_Portals.size(); ++k)
            {
                const Portal& portal = *cell.m_Portals[k];
                const std::string name = "opening " + std::to_string(k + 1);
                if (k < rims.size())
                    Rim(r, name, rims[k]);
                std::string reason;
                if (!CheckPortal(portal, reason))
                {
                    Add(r, "loader", name + ": " + reason);
                    continue;
                }
                Shape(r, name, portal);
                Twin(r, name, portal);
            }
        }

        // The chain search collects rim edges that meet end to start; a rim
        // that closes into one loop ends where it began and passes each
        // corner once.
        void Rim(size_t r, const std::string& name, const std::vector<Edge>& rim)
        {
            std::set<int32_t> starts;
            for (size_t i = 0; i < rim.size(); ++i)
            {
                const Edge& edge = rim[i];
                const Edge& next = rim[(i + 1) % rim.size()];
                if (edge.m_nTo != next.m_nFrom)
                {
                    Add(r, "open-rim",
                        name + ": its " + std::to_string(rim.size()) +
                            (rim.size() == 1 ? " rim edge does" : " rim edges do") +
                            " not close into one loop: the rim breaks off at vertex " + std::to_string(edge.m_nTo) +
                            " " + Text(Vertex(r, uint32_t(edge.m_nTo))) + " (a face is missing or one too many there)");
                    return;
                }
                if (!starts.insert(edge.m_nFrom).second)
                {
                    Add(r, "open-rim",
                        name + ": its rim passes vertex " + std::to_string(edge.m_nFrom) + " " +
                            Text(Vertex(r, uint32_t(edge.m_nFrom))) +
                            " twice: two openings touch there and were taken for one");
                    return;
                }
            }
        }

        void Shape(size_t r, const std::string& name, const Portal& portal)
        {
            const PointList& outline = portal.m_Vertices;
            const Flat plane{Point(outline[2]), Point(outline[1]), Point(outline[0])};
            if (plane.m_fSine < kCollinearSine)
            {
                Add(r, "collinear-opening",
                    name + ": its first three points " + Text(Point(outline[0])) + ", " + Text(Point(outline[1])) +
                        ", " + Text(Point(outline[2])) +
                        " are all but collinear, so the view through it can point anywhere");
                return;
            }
            double worst = kTolerance;
            size_t at = 0;
            for (size_t i = 3; i < outline.size(); ++i)
            {
                const double d = std::fabs(plane.Distance(Point(outline[i])));
                if (d > worst)
                {
                    worst = d;
                    at = i;
                }
            }
            if (at != 0)
                Add(r, "bent-opening",
                    name + " is not flat: its point " + Text(Point(outline[at])) + " lies " + Number(worst) +
                        " off the plane of its first three points");
        }

        void Twin(size_t r, const std::string& name, const Portal& portal)
        {
            const Point centre(portal.GetCentre());
            if (!portal.m_pTwin)
            {
                // The first of the nearest in cell order, as a scan of every
                // other cell's openings finds it.
                double best = HUGE_VAL;
                const size_t at = m_CentreTree.Nearest(
                    Place(centre), [&](size_t i) { return Length(m_Centres[i] - centre); },
                    [&](size_t i) { return m_CentreCells[i] != r; }, best);
                const Portal* nearest = at < m_CentrePortals.size() ? m_CentrePortals[at] : nullptr;
                std::string text = name + " at " + Text(centre) +
                                   " has no twin (no opening of a later cell has its centre within 0.1)";
                if (nearest)
                    text += ": the nearest is " + Number(best) + " away from " + Opening(nearest) + " at " +
                            Text(Point(nearest->GetCentre()));
                else
                    text += ": no other cell has an opening";
                Add(r, "unlinked-opening", text);
                return;
            }

            // Linking lets a later claimant take a twin over, so of several
            // portals naming this one their twin only one is linked back.
            const std::vector<const Portal*>& claimants = m_Claimants[&portal];
            if (claimants.size() >= 2)
            {
                std::string text = name + " is claimed as twin by " + std::to_string(claimants.size()) + " openings:";
                for (size_t i = 0; i < claimants.size(); ++i)
                    text += std::string(i == 0 ? " " : " and ") + Opening(claimants[i]) + " (" +
                            Number(Length(Point(claimants[i]->GetCentre()) - centre)) + " away)";
                text += "; it leads back to " + Opening(portal.m_pTwin) + " only";
                Add(r, "shared-twin", text);
            }

            // Each linked pair once, from the earlier cell.
            const Portal& twin = *portal.m_pTwin;
            if (twin.m_pTwin != &portal || m_Openings.at(&twin).first < r)
                return;
            double worst = kTolerance;
            std::string where;
            for (int side = 0; side < 2; ++side)
            {
                const PointList& from = side == 0 ? portal.m_Vertices : twin.m_Vertices;
                const PointList& to = side == 0 ? twin.m_Vertices : portal.m_Vertices;
                for (const XVector& p : from)
                {
                    const double d = OutlineDistance(Point(p), to);
                    if (d > worst)
                    {
                        worst = d;
                        where = (side == 0 ? "its point " : "the twin's point ") + Text(Point(p)) + " lies " +
                                Number(d) + (side == 0 ? " from the twin's outline" : " from its outline");
                    }
                }
            }
            if (!where.empty())
                Add(r, "twin-shape",
                    name + " and its twin, " + Opening(&twin) + ", differ in shape: " + where +
                        " (both cells must build the opening from the same corners)");
        }
    };
}

std::string CellName(const LevelModel& model, size_t record)
{
    return "cell " + std::to_string(record + 1) + " '" + PrintableText(model[record]->m_Name) + "'";
}

std::string Number(double value)
{
    char text[64];
    if (std::fabs(value) >= 1e9)
        std::snprintf(text, sizeof text, "%g", value);
    else
    {
        std::snprintf(text, sizeof text, "%.3f", value);
        std::string s = text;
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s == "-0" ? "0" : s;
    }
    return text;
}

void FindingList::Add(Finding finding)
{
    ++m_nCount;
    if (finding.m_nRecord >= 0)
    {
        if (size_t(finding.m_nRecord) >= m_AtFault.size())
            m_AtFault.resize(size_t(finding.m_nRecord) + 1, false);
        m_AtFault[size_t(finding.m_nRecord)] = true;
    }
    if (m_Kept.size() < kKeptFindings)
        m_Kept.push_back(std::move(finding));
}

size_t FindingList::CellsAtFault() const { return size_t(std::count(m_AtFault.begin(), m_AtFault.end(), true)); }

void FindFaults(const CheckedLevel& level, FindingList& findings) { Rules(level, findings).Run(); }
