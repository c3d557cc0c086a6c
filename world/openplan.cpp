// Open-plan openings (see openplan.h): openings found plane by plane, and
// openings of neighbours side by side in one plane cut where they overlap.
//
// Geometry is worked in double precision. A plane's points are mapped to 2D
// coordinates along two unit axes of the plane (for a plane along the level's
// axes these are the level's own coordinates, unchanged), and every point the
// polygon operations hand back that is one of the input points is taken back
// as that very point, so that two cells building the same opening get the
// same numbers.
#include "world/openplan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <unordered_map>
#include <utility>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>

#include "world/cell.h"
#include "world/levelfile.h"
#include "world/portal.h"

namespace bg = boost::geometry;

float CornerSine(const PointList& outline, size_t i)
{
    const size_t n = outline.size();
    const XVector& corner = outline[(i + 1) % n];
    const XVector in = outline[i] - corner, out = outline[(i + 2) % n] - corner;
    const float lengths = Length(in) * Length(out);
    return lengths > 0.0f ? Length(Cross(in, out)) / lengths : 0.0f;
}

namespace
{
    // The plane-by-plane search costs the cell's corners times its rim
    // edges; beyond this many corners a cell keeps its rim loops.
    const size_t kMaxCorners = 4096;
    // Nor is a cell's convexity tested past this many face-corner pairs.
    const double kMaxConvexityTests = 4e6;
    // Openings on two sides of one plane: their outlines lie in each other's
    // planes, whose normals (taken from outlines of a few float corners,
    // some short) agree to this cosine. Offsets of such planes differ by the
    // normals' disagreement times the distance from the origin, so the
    // candidates of an opening are sought this far along the offsets.
    const double kSameSide = 0.999;
    const double kPlaneOffsetWindow = 1.0;
    // An overlap or an uncovered part smaller than this (square units) is no
    // opening: a sliver the camera, 0.05 in radius, could never pass.
    const double kMinOpeningArea = 1e-4;

    struct Vec
    {
        double x = 0.0, y = 0.0, z = 0.0;

        Vec() = default;
        Vec(double px, double py, double pz) : x(px), y(py), z(pz) {}
        explicit Vec(const XVector& v) : x(v.x), y(v.y), z(v.z) {}
        Vec operator-(const Vec& o) const { return Vec(x - o.x, y - o.y, z - o.z); }
        Vec operator+(const Vec& o) const { return Vec(x + o.x, y + o.y, z + o.z); }
        Vec operator*(double s) const { return Vec(x * s, y * s, z * s); }
    };

    double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    Vec Cross(const Vec& a, const Vec& b)
    {
        return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
    bool IsFinite(const Vec& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

    // A plane as the build keeps it here: unit normal into the cell, and d so
    // that Dot(n, p) + d is the signed distance of p.
    struct Flat
    {
        Vec m_vNormal;
        double m_fD = 0.0;

        double Distance(const Vec& p) const { return Dot(m_vNormal, p) + m_fD; }
    };

    // Newell's normal of a closed outline: the right-hand normal of the whole
    // outline, its length twice the area; sound however the outline starts.
    template <typename PointAt>
    Vec NewellNormal(size_t count, PointAt at)
    {
        Vec n;
        for (size_t i = 0; i < count; ++i)
        {
            const Vec a = at(i), b = at(i + 1 < count ? i + 1 : 0);
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        return n;
    }

    // The plane of an outline with the right-hand normal of its winding;
    // false when the outline encloses no area or is not finite.
    template <typename PointAt>
    bool OutlinePlane(size_t count, PointAt at, Flat& plane)
    {
        const Vec n = NewellNormal(count, at);
        const double length = Length(n);
        if (!(length > 0.0) || !std::isfinite(length))
            return false;
        plane.m_vNormal = n * (1.0 / length);
        Vec centre;
        for (size_t i = 0; i < count; ++i)
            centre = centre + at(i);
        centre = centre * (1.0 / double(count));
        plane.m_fD = -Dot(plane.m_vNormal, centre);
        return IsFinite(centre) && std::isfinite(plane.m_fD);
    }

    // How far a point may lie behind the plane of a face (OutlinePlane) and
    // still count as in front: the tolerance, and more where the plane is
    // known less well than that. The file holds floats: each coordinate is
    // within half a float step (2^-24 of its size) of the value meant, and
    // such moves turn a polygon's Newell normal by up to about their size
    // times its perimeter over its area (for a w by h rectangle, over w and
    // over h). A wall a fraction of a unit wide far from the origin turns
    // enough to move its plane by more than the tolerance at the cell's far
    // side, reach away. Counted four times over.
    template <typename PointAt>
    double PlaneSlack(size_t count, PointAt at, double reach)
    {
        double size = 0.0, perimeter = 0.0;
        for (size_t i = 0; i < count; ++i)
        {
            const Vec a = at(i), b = at(i + 1 < count ? i + 1 : 0);
            size = std::max({size, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
            perimeter += Length(b - a);
        }
        const double area = 0.5 * Length(NewellNormal(count, at));
        if (!(area > 0.0))
            return kOpenPlanTolerance;
        return kOpenPlanTolerance + 4.0 * std::ldexp(size, -24) * perimeter / area * reach;
    }

    // The plane of three points of an outline that span a wide triangle:
    // the first, the one farthest from it, and the one farthest from the
    // line through those two. For an outline whose Newell normal vanishes,
    // as a loop bent through several planes can have. False when all its
    // points lie in one line.
    template <typename PointAt>
    bool WidestPlane(size_t count, PointAt at, Flat& plane)
    {
        if (count < 3)
            return false;
        const Vec a = at(0);
        Vec b = a;
        for (size_t i = 1; i < count; ++i)
        {
            if (Length(at(i) - a) > Length(b - a))
                b = at(i);
        }
        Vec n;
        for (size_t i = 1; i < count; ++i)
        {
            const Vec across = Cross(b - a, at(i) - a);
            if (Length(across) > Length(n))
                n = across;
        }
        const double length = Length(n);
        if (!(length > kOpenPlanTolerance * Length(b - a)) || !std::isfinite(length))
            return false;
        plane.m_vNormal = n * (1.0 / length);
        plane.m_fD = -Dot(plane.m_vNormal, a);
        return true;
    }

    // The plane found from a short edge turns with the roundings of its
    // points, enough to lose the far corners of a long side: the plane is
    // taken again from the three corners lying in it that span the widest
    // triangle, facing the same way; corners within the tolerance of the
    // plane lie in it. inPlane is scratch, kept by the caller across a
    // cell's edges.
    void SpanWidest(const std::vector<Vec>& corners, std::vector<Vec>& inPlane, Flat& plane, double tolerance)
    {
        inPlane.clear();
        for (const Vec& corner : corners)
        {
            if (std::fabs(plane.Distance(corner)) <= tolerance)
                inPlane.push_back(corner);
        }
        Flat wide;
        if (!WidestPlane(inPlane.size(), [&inPlane](size_t i) { return inPlane[i]; }, wide))
            return;
        if (Dot(wide.m_vNormal, plane.m_vNormal) < 0.0)
        {
            wide.m_vNormal = wide.m_vNormal * -1.0;
            wide.m_fD = -wide.m_fD;
        }
        plane = wide;
    }

    using Point2 = bg::model::d2::point_xy<double>;
    // Outer rings clockwise, closed (the last point repeats the first).
    using Polygon2 = bg::model::polygon<Point2>;
    using Multi2 = bg::model::multi_polygon<Polygon2>;

    // A plane whose normal's y is under this is an upright wall.
    constexpr double kUpright = 1e-4;

    // 2D coordinates in a plane: two unit axes u, v with Cross(u, v) along
    // the plane's normal, so that an outline clockwise seen from the side the
    // normal points to is clockwise in (u, v). Along a level axis the axes
    // are the level's own, so the coordinates are exact; in an upright plane
    // v is the level's up.
    struct PlaneAxes
    {
        Vec m_vU, m_vV, m_vOrigin;

        explicit PlaneAxes(const Flat& plane)
        {
            const Vec& n = plane.m_vNormal;
            const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
            Vec helper = ax <= ay && ax <= az ? Vec(1, 0, 0) : (ay <= az ? Vec(0, 1, 0) : Vec(0, 0, 1));
            if (ax == 1.0 || ay == 1.0 || az == 1.0)
            {
                // n is an axis: u and v are the other two, in right-hand order.
                m_vU = ax == 1.0 ? Vec(0, 1, 0) : (ay == 1.0 ? Vec(0, 0, 1) : Vec(1, 0, 0));
                m_vV = Cross(n, m_vU);
            }
            else if (ay < kUpright)
            {
                // An upright wall whose normal leans a rounding off the
                // level: u runs level and v is up itself, so that points of
                // one height get one v and a wall's top edge lies exactly on
                // the side's top (leaning axes leave a sliver between them).
                m_vU = Vec(n.z, 0, -n.x);
                m_vU = m_vU * (1.0 / Length(m_vU));
                m_vV = Vec(0, 1, 0);
            }
            else
            {
                m_vU = Cross(helper, n);
                m_vU = m_vU * (1.0 / Length(m_vU));
                m_vV = Cross(n, m_vU);
            }
            m_vOrigin = n * -plane.m_fD;
        }

        Point2 To2D(const Vec& p) const { return Point2(Dot(p - m_vOrigin, m_vU), Dot(p - m_vOrigin, m_vV)); }
        Vec To3D(const Point2& p) const { return m_vOrigin + m_vU * p.x() + m_vV * p.y(); }
    };

    // Points of one plane with their 2D coordinates, to give back the very
    // point for every 2D point that the polygon operations copied.
    class PlanePoints
    {
    public:
        explicit PlanePoints(const PlaneAxes& axes) : m_Axes(axes) {}

        Point2 Add(const XVector& p)
        {
            const Point2 q = m_Axes.To2D(Vec(p));
            m_Points.emplace_back(q, p);
            return q;
        }

        XVector Back(const Point2& q) const
        {
            for (const std::pair<Point2, XVector>& known : m_Points)
            {
                if (known.first.x() == q.x() && known.first.y() == q.y())
                    return known.second;
            }
            const Vec p = m_Axes.To3D(q);
            return XVector(float(p.x), float(p.y), float(p.z), 1.0f);
        }

    private:
        const PlaneAxes& m_Axes;
        std::vector<std::pair<Point2, XVector>> m_Points;
    };

    // Whether every point of the outline lies within the tolerance of the
    // plane of the three starting at start.
    bool FlatFrom(const PointList& outline, size_t start)
    {
        const size_t n = outline.size();
        const Vec a(outline[start]), b(outline[(start + 1) % n]), c(outline[(start + 2) % n]);
        const Vec normal = Cross(c - b, a - b);
        const double length = Length(normal);
        if (!(length > 0.0))
            return false;
        return std::all_of(outline.begin(), outline.end(), [&](const XVector& p) {
            return std::fabs(Dot(normal, Vec(p) - a)) <= kOpenPlanTolerance * length;
        });
    }

    // Turns an outline to start at its sharpest corner (the largest sine of
    // the angle there between its sides), so that its first three points
    // give its plane well: an outline worked out in a plane comes back with
    // its points a rounding off, and a point on a straight side can stay.
    // A sharp corner between sides a fraction of a unit long (a notch for a
    // narrow step far from the origin) can still give a plane that the
    // rounding of its points turns off the rest: the outline then starts at
    // the corner whose sides span the widest triangle.
    void StartAtSharpestCorner(PointList& outline)
    {
        const size_t n = outline.size();
        float best = -1.0f;
        size_t start = 0;
        for (size_t i = 0; i < n; ++i)
        {
            const float sine = CornerSine(outline, i);
            if (sine > best)
            {
                best = sine;
                start = i;
            }
        }
        if (n > 3 && !FlatFrom(outline, start))
        {
            double widest = -1.0;
            for (size_t i = 0; i < n; ++i)
            {
                const Vec corner(outline[(i + 1) % n]);
                const double span = Length(Cross(Vec(outline[i]) - corner, Vec(outline[(i + 2) % n]) - corner));
                if (span > widest)
                {
                    widest = span;
                    start = i;
                }
            }
        }
        std::rotate(outline.begin(), outline.begin() + std::ptrdiff_t(start), outline.end());
    }

    // The ring's corners as 3D points: closing point, repeated points and
    // points on a straight side dropped, so that any three in a row span the
    // plane. Empty when fewer than three corners are left.
    PointList Corners(const Polygon2::ring_type& ring, const PlanePoints& points)
    {
        std::vector<Point2> p(ring.begin(), ring.end());
        if (p.size() > 1 && bg::equals(p.front(), p.back()))
            p.pop_back();
        bool changed = true;
        while (changed && p.size() >= 3)
        {
            changed = false;
            for (size_t i = 0; i < p.size() && p.size() >= 3; ++i)
            {
                const Point2& a = p[(i + p.size() - 1) % p.size()];
                const Point2& b = p[i];
                const Point2& c = p[(i + 1) % p.size()];
                const double abx = b.x() - a.x(), aby = b.y() - a.y(), bcx = c.x() - b.x(), bcy = c.y() - b.y();
                const double ab = std::hypot(abx, aby), bc = std::hypot(bcx, bcy);
                // A repeated point, or one whose sides run straight on.
                const double turn = std::fabs(abx * bcy - aby * bcx);
                if (ab <= 1e-9 || turn <= 1e-7 * ab * bc)
                {
                    p.erase(p.begin() + std::ptrdiff_t(i));
                    changed = true;
                    --i;
                }
            }
        }
        PointList corners;
        if (p.size() < 3)
            return corners;
        corners.reserve(p.size());
        for (const Point2& q : p)
            corners.push_back(points.Back(q));
        StartAtSharpestCorner(corners);
        return corners;
    }

    // The ring of a face (counter-clockwise seen from inside, so
    // counter-clockwise in the plane's axes), as a clockwise polygon.
    Polygon2 FacePolygon(const MeshFace& face, const std::vector<XVector>& vertices, PlanePoints& points)
    {
        Polygon2 polygon;
        for (uint32_t k = face.m_nCount; k-- > 0;)
            polygon.outer().push_back(points.Add(vertices[face.m_pIndices[k]]));
        bg::correct(polygon);
        return polygon;
    }

    // Which plane of the convex cell a rim edge leaves open. The edge a-b
    // borders the face of plane `face` on one side; on the other side the
    // cell's boundary goes on either in the same plane (a hole in a wall:
    // some corner lies in the plane beyond the edge) or in the next plane met
    // turning about the edge from the open side into the cell. Corners within
    // faceSlack of the face's plane lie in it.
    bool OpenPlane(const Vec& a, const Vec& b, const Flat& face, double faceSlack, const Vec& faceCentre,
                   const std::vector<Vec>& corners, const Vec& cellCentre, Flat& plane, Vec& through)
    {
        const Vec along = b - a;
        const double length = Length(along);
        if (!(length > 0.0))
            return false;
        const Vec u = along * (1.0 / length);
        // The direction in the face's plane, across the edge, away from the face.
        Vec out = Cross(face.m_vNormal, u);
        if (Dot(faceCentre - a, out) > 0.0)
            out = out * -1.0;
        double bestAngle = HUGE_VAL;
        const Vec* best = nullptr;
        for (const Vec& w : corners)
        {
            const Vec r = w - a;
            const double x = Dot(r, out), y = Dot(r, face.m_vNormal);
            if (std::fabs(y) <= faceSlack)
            {
                if (x > kOpenPlanTolerance)
                {
                    plane = face;
                    through = w;
                    return true;
                }
                continue;
            }
            if (y < 0.0)
                continue; // the cell is not convex here; its other corners decide
            const double angle = std::atan2(y, x);
            if (angle < bestAngle)
            {
                bestAngle = angle;
                best = &w;
            }
        }
        if (!best)
            return false;
        Vec n = Cross(u, *best - a);
        const double nLength = Length(n);
        if (!(nLength > 0.0))
            return false;
        n = n * (1.0 / nLength);
        if (Dot(n, cellCentre - a) < 0.0)
            n = n * -1.0;
        plane.m_vNormal = n;
        plane.m_fD = -Dot(n, a);
        through = *best;
        return true;
    }

    // Appends a new portal for each part of `area` big enough to be an
    // opening; its outline runs clockwise in the axes, so clockwise seen from
    // the side the plane's normal points to.
    void AddOutlines(const Multi2& area, const PlanePoints& points, std::vector<PointList>& outlines)
    {
        for (const Polygon2& part : area)
        {
            // Too small, or too thin: a sliver under a thousandth wide (a
            // float step's bend in a side far from the origin leaves one
            // along it) opens onto nothing either.
            const double size = std::fabs(bg::area(part));
            if (size < kMinOpeningArea || 2.0 * size < kOpenPlanTolerance * bg::perimeter(part))
                continue;
            PointList corners = Corners(part.outer(), points);
            if (!corners.empty())
                outlines.push_back(std::move(corners));
        }
    }
}

namespace
{
    // Whether the outline has the very corners of one of the record's faces.
    bool IsFaceOutline(const MeshRecord& record, const PointList& outline)
    {
        for (const MeshFace& face : record.m_Faces)
        {
            if (face.m_nCount != outline.size())
                continue;
            bool all = true;
            for (uint32_t k = 0; k < face.m_nCount && all; ++k)
            {
                const XVector& corner = record.m_Vertices[face.m_pIndices[k]];
                all = std::any_of(outline.begin(), outline.end(),
                                  [&corner](const XVector& p) { return SamePosition(p, corner); });
            }
            if (all)
                return true;
        }
        return false;
    }

    // Whether some point comes twice in the outline: pair by pair for the
    // few points of most outlines, sorted for long ones.
    bool PassesTwice(const PointList& outline)
    {
        const size_t kPairwise = 32;
        if (outline.size() <= kPairwise)
        {
            for (size_t i = 0; i < outline.size(); ++i)
            {
                for (size_t j = i + 1; j < outline.size(); ++j)
                {
                    if (SamePosition(outline[i], outline[j]))
                        return true;
                }
            }
            return false;
        }
        std::vector<XVector> sorted(outline.begin(), outline.end());
        for (const XVector& p : sorted)
        {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return false; // no order to sort by
        }
        const auto before = [](const XVector& a, const XVector& b) {
            return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
        };
        std::sort(sorted.begin(), sorted.end(), before);
        for (size_t i = 1; i < sorted.size(); ++i)
        {
            if (SamePosition(sorted[i - 1], sorted[i]))
                return true;
        }
        return false;
    }
}

bool RimsNeedPlanes(const MeshRecord& record, const Portal* const* first, const Portal* const* last)
{
    if (first == last)
        return false;
    // The cell's middle: the mean of its faces' corners (a corner shared by
    // several faces counts several times; any point well inside will do).
    Vec centre;
    size_t count = 0;
    for (const MeshFace& face : record.m_Faces)
    {
        for (uint32_t k = 0; k < face.m_nCount; ++k)
            centre = centre + Vec(record.m_Vertices[face.m_pIndices[k]]);
        count += face.m_nCount;
    }
    if (count == 0)
        return false;
    centre = centre * (1.0 / double(count));
    // Whether the cell has corners on both sides of plane.
    const auto cutsThrough = [&record](const Flat& plane) {
        bool before = false, behind = false;
        for (const MeshFace& face : record.m_Faces)
        {
            for (uint32_t k = 0; k < face.m_nCount; ++k)
            {
                const double distance = plane.Distance(Vec(record.m_Vertices[face.m_pIndices[k]]));
                before = before || distance > kOpenPlanTolerance;
                behind = behind || distance < -kOpenPlanTolerance;
            }
        }
        return before && behind;
    };
    for (const Portal* const* it = first; it != last; ++it)
    {
        const PointList& outline = (*it)->m_Vertices;
        if (outline.size() < 3)
            continue;
        // A loop through one point twice is two openings that touch there.
        if (PassesTwice(outline))
            return true;
        Flat plane;
        const auto at = [&outline](size_t i) { return Vec(outline[i]); };
        if (!OutlinePlane(outline.size(), at, plane) && !WidestPlane(outline.size(), at, plane))
            continue; // all in one line
        for (const XVector& p : outline)
        {
            if (std::fabs(plane.Distance(Vec(p))) > kOpenPlanTolerance)
                return true;
        }
        // The openings of a convex cell lie on its boundary. A flat loop
        // through its middle is made of the edges of wall pieces all round
        // a cell open on every side between a step and a lintel.
        if (cutsThrough(plane))
            return true;
        // A portal's outline runs clockwise seen from inside, so its
        // right-hand normal points out of the cell: the cell lies behind it.
        // A loop with the cell in front of it may be a face's own outline.
        if (plane.Distance(centre) > kOpenPlanTolerance && IsFaceOutline(record, outline))
            return true;
    }
    return false;
}

bool FindPlaneOpenings(const MeshRecord& record, const std::vector<Edge>& rim, std::vector<Portal*>& portals)
{
    const std::vector<XVector>& vertices = record.m_Vertices;
    // The corners: the vertices the faces use.
    std::vector<char> used(vertices.size(), 0);
    std::vector<Vec> corners;
    Vec cellCentre;
    for (const MeshFace& face : record.m_Faces)
    {
        for (uint32_t k = 0; k < face.m_nCount; ++k)
        {
            const uint32_t index = face.m_pIndices[k];
            if (used[index])
                continue;
            used[index] = 1;
            corners.push_back(Vec(vertices[index]));
            if (!IsFinite(corners.back()) || corners.size() > kMaxCorners)
                return false;
            cellCentre = cellCentre + corners.back();
        }
    }
    if (corners.size() < 4)
        return false;
    cellCentre = cellCentre * (1.0 / double(corners.size()));

    // Each face's plane, normal into the cell (faces run counter-clockwise
    // seen from inside), and its middle.
    const size_t faceCount = record.m_Faces.size();
    std::vector<Flat> facePlanes(faceCount);
    std::vector<Vec> faceCentres(faceCount);
    std::vector<char> faceFlat(faceCount, 0);
    for (size_t f = 0; f < faceCount; ++f)
    {
        const MeshFace& face = record.m_Faces[f];
        const auto at = [&](size_t k) { return Vec(vertices[face.m_pIndices[k]]); };
        if (!OutlinePlane(face.m_nCount, at, facePlanes[f]))
            continue;
        faceFlat[f] = 1;
        for (uint32_t k = 0; k < face.m_nCount; ++k)
            faceCentres[f] = faceCentres[f] + at(k);
        faceCentres[f] = faceCentres[f] * (1.0 / double(face.m_nCount));
    }

    // The search is for convex cells: every corner on or in front of every
    // face. Anything else keeps its rim loops, and the checker says why.
    if (double(faceCount) * double(corners.size()) > kMaxConvexityTests)
        return false;
    // A cell that passes only with each face's slack (PlaneSlack) has a
    // narrow face far from the origin: its corners lie in that face's plane
    // within the slack, not the tolerance, all through the search.
    std::vector<double> faceSlack(faceCount, kOpenPlanTolerance);
    const auto convex = [&]() {
        for (size_t f = 0; f < faceCount; ++f)
        {
            for (const Vec& corner : corners)
            {
                if (faceFlat[f] && facePlanes[f].Distance(corner) < -faceSlack[f])
                    return false;
            }
        }
        return true;
    };
    if (!convex())
    {
        Vec low = corners[0], high = corners[0];
        for (const Vec& corner : corners)
        {
            low = Vec(std::min(low.x, corner.x), std::min(low.y, corner.y), std::min(low.z, corner.z));
            high = Vec(std::max(high.x, corner.x), std::max(high.y, corner.y), std::max(high.z, corner.z));
        }
        const double reach = Length(high - low);
        for (size_t f = 0; f < faceCount; ++f)
        {
            const MeshFace& face = record.m_Faces[f];
            faceSlack[f] = PlaneSlack(face.m_nCount, [&](size_t k) { return Vec(vertices[face.m_pIndices[k]]); }, reach);
        }
        if (!convex())
            return false;
    }

    // The face that uses each rim edge: a rim edge has exactly one.
    std::unordered_map<uint64_t, uint32_t> owner;
    owner.reserve(rim.size() * 2);
    const auto key = [](int32_t a, int32_t b) {
        const uint32_t lo = uint32_t(std::min(a, b)), hi = uint32_t(std::max(a, b));
        return (uint64_t(lo) << 32) | hi;
    };
    for (const Edge& edge : rim)
        owner.emplace(key(edge.m_nFrom, edge.m_nTo), UINT32_MAX);
    for (size_t f = 0; f < faceCount; ++f)
    {
        const MeshFace& face = record.m_Faces[f];
        for (uint32_t k = 0; k < face.m_nCount; ++k)
        {
            const uint32_t a = face.m_pIndices[k], b = face.m_pIndices[k + 1 < face.m_nCount ? k + 1 : 0];
            const auto it = owner.find(key(int32_t(a), int32_t(b)));
            if (it != owner.end())
                it->second = uint32_t(f);
        }
    }

    // The planes the rim edges leave open, in the order of their first edge.
    std::vector<Flat> openPlanes;
    std::vector<Vec> inPlane;
    for (const Edge& edge : rim)
    {
        const uint32_t f = owner[key(edge.m_nFrom, edge.m_nTo)];
        if (f == UINT32_MAX || !faceFlat[f])
            return false;
        Flat plane;
        Vec through;
        const Vec a(vertices[uint32_t(edge.m_nFrom)]), b(vertices[uint32_t(edge.m_nTo)]);
        if (!OpenPlane(a, b, facePlanes[f], faceSlack[f], faceCentres[f], corners, cellCentre, plane, through))
            return false;
        SpanWidest(corners, inPlane, plane, faceSlack[f]);
        // The same side of the cell found from another of its rim edges:
        // the points that give this plane lie in that one. (Planes through
        // short edges can turn by more than any fixed angle from each other.)
        const auto sameSide = [&](const Flat& p) {
            return Dot(p.m_vNormal, plane.m_vNormal) > 0.9 && std::fabs(p.Distance(a)) <= kOpenPlanTolerance &&
                   std::fabs(p.Distance(b)) <= kOpenPlanTolerance &&
                   std::fabs(p.Distance(through)) <= kOpenPlanTolerance;
        };
        if (std::none_of(openPlanes.begin(), openPlanes.end(), sameSide))
            openPlanes.push_back(plane);
    }

    // In each such plane: the cell's side there (the hull of its corners in
    // the plane) less the faces lying in it.
    std::vector<PointList> outlines;
    try
    {
        for (const Flat& plane : openPlanes)
        {
            const PlaneAxes axes(plane);
            PlanePoints points(axes);
            bg::model::multi_point<Point2> inPlane;
            for (const MeshFace& face : record.m_Faces)
            {
                for (uint32_t k = 0; k < face.m_nCount; ++k)
                {
                    const XVector& v = vertices[face.m_pIndices[k]];
                    if (std::fabs(plane.Distance(Vec(v))) <= kOpenPlanTolerance)
                        inPlane.push_back(points.Add(v));
                }
            }
            Polygon2 side;
            bg::convex_hull(inPlane, side);
            Multi2 open;
            open.push_back(side);
            for (size_t f = 0; f < faceCount; ++f)
            {
                const MeshFace& face = record.m_Faces[f];
                bool lies = faceFlat[f] != 0;
                for (uint32_t k = 0; k < face.m_nCount && lies; ++k)
                    lies = std::fabs(plane.Distance(Vec(vertices[face.m_pIndices[k]]))) <= kOpenPlanTolerance;
                if (!lies)
                    continue;
                Multi2 rest;
                bg::difference(open, FacePolygon(face, vertices, points), rest);
                open.swap(rest);
            }
            AddOutlines(open, points, outlines);
        }
    }
    catch (const std::exception&)
    {
        return false; // input the polygon operations cannot take: keep the rim loops
    }
    if (outlines.empty())
        return false;
    for (PointList& outline : outlines)
    {
        Portal* portal = new Portal;
        portal->m_Vertices.swap(outline);
        portals.push_back(portal);
    }
    return true;
}

namespace
{
    // An opening without a twin, as the side-by-side search holds it: its
    // plane turned to face one fixed side of space (m_bFlipped when that is
    // the far side from its cell), so that the openings of both sides of a
    // plane share one plane, and its bounds.
    struct Loose
    {
        size_t m_nPortal; // in linking order
        size_t m_nCell;
        Flat m_Plane;
        bool m_bFlipped;
        Vec m_vLow, m_vHigh;
        double m_fArea; // its plane is the surer the larger it is
    };

    // Which side of space a plane faces: the side of two directions in no
    // line with the level's axes or their diagonals, the second where the
    // plane runs nearly along the first.
    bool FacesBack(const Vec& normal)
    {
        const double first = Dot(normal, Vec(0.5773, 0.6211, 0.5301));
        if (std::fabs(first) > 0.2)
            return first < 0.0;
        return Dot(normal, Vec(0.7071, -0.3035, -0.6387)) < 0.0;
    }

    bool MakeLoose(const Portal& portal, size_t index, size_t cell, Loose& loose)
    {
        const PointList& outline = portal.m_Vertices;
        if (outline.size() < 3)
            return false;
        Flat plane;
        // Clockwise seen from inside: the right-hand normal points out.
        const auto at = [&outline](size_t i) { return Vec(outline[i]); };
        if (!OutlinePlane(outline.size(), at, plane))
            return false;
        loose.m_fArea = Length(NewellNormal(outline.size(), at));
        plane.m_vNormal = plane.m_vNormal * -1.0;
        plane.m_fD = -plane.m_fD;
        loose.m_vLow = loose.m_vHigh = Vec(outline[0]);
        for (const XVector& p : outline)
        {
            if (std::fabs(plane.Distance(Vec(p))) > kOpenPlanTolerance)
                return false; // not flat: no plane to share
            loose.m_vLow = Vec(std::min(loose.m_vLow.x, double(p.x)), std::min(loose.m_vLow.y, double(p.y)),
                               std::min(loose.m_vLow.z, double(p.z)));
            loose.m_vHigh = Vec(std::max(loose.m_vHigh.x, double(p.x)), std::max(loose.m_vHigh.y, double(p.y)),
                                std::max(loose.m_vHigh.z, double(p.z)));
        }
        loose.m_bFlipped = FacesBack(plane.m_vNormal);
        if (loose.m_bFlipped)
        {
            plane.m_vNormal = plane.m_vNormal * -1.0;
            plane.m_fD = -plane.m_fD;
        }
        loose.m_Plane = plane;
        loose.m_nPortal = index;
        loose.m_nCell = cell;
        return true;
    }

    // Whether every point of the outline lies in the plane.
    bool LiesIn(const PointList& outline, const Flat& plane)
    {
        for (const XVector& p : outline)
        {
            if (std::fabs(plane.Distance(Vec(p))) > kOpenPlanTolerance)
                return false;
        }
        return true;
    }

    bool BoundsMeet(const Loose& a, const Loose& b)
    {
        const double t = kOpenPlanTolerance;
        return a.m_vLow.x <= b.m_vHigh.x + t && b.m_vLow.x <= a.m_vHigh.x + t && a.m_vLow.y <= b.m_vHigh.y + t &&
               b.m_vLow.y <= a.m_vHigh.y + t && a.m_vLow.z <= b.m_vHigh.z + t && b.m_vLow.z <= a.m_vHigh.z + t;
    }

    // The outline in the plane's axes as a polygon; false when it is not a
    // simple polygon the overlap can be taken of.
    bool OutlinePolygon(const PointList& outline, PlanePoints& points, Polygon2& polygon)
    {
        polygon.clear();
        for (const XVector& p : outline)
            polygon.outer().push_back(points.Add(p));
        bg::correct(polygon);
        return bg::is_valid(polygon);
    }

    // One overlap of two openings: the new portal of each side.
    struct Overlap
    {
        size_t m_nOther; // the other side's original, in linking order
        Portal* m_pPiece;
    };
}

void LinkSideBySide(std::vector<Cell>& cells, const std::vector<Portal*>& portals,
                    const std::vector<size_t>& firstOfCell, std::ostream* pProgress)
{
    std::vector<Loose> loose;
    for (size_t c = 0; c < cells.size(); ++c)
    {
        for (size_t p = firstOfCell[c]; p < firstOfCell[c + 1]; ++p)
        {
            Loose candidate;
            if (!portals[p]->m_pTwin && MakeLoose(*portals[p], p, c, candidate))
                loose.push_back(candidate);
        }
    }
    if (loose.size() < 2)
        return;
    // By the planes' offsets: an opening's candidates follow it within the
    // tolerance.
    std::sort(loose.begin(), loose.end(), [](const Loose& a, const Loose& b) {
        if (a.m_Plane.m_fD != b.m_Plane.m_fD)
            return a.m_Plane.m_fD > b.m_Plane.m_fD;
        return a.m_nPortal < b.m_nPortal;
    });

    std::unordered_map<size_t, std::vector<Overlap>> pieces; // by original, in linking order
    for (size_t i = 0; i < loose.size(); ++i)
    {
        const Loose& a = loose[i];
        for (size_t j = i + 1; j < loose.size(); ++j)
        {
            const Loose& b = loose[j];
            if (a.m_Plane.m_fD - b.m_Plane.m_fD > kPlaneOffsetWindow)
                break;
            if (a.m_bFlipped == b.m_bFlipped || a.m_nCell == b.m_nCell ||
                Dot(a.m_Plane.m_vNormal, b.m_Plane.m_vNormal) < kSameSide || !BoundsMeet(a, b))
                continue;
            // The smaller outline lies in the larger one's plane: the plane
            // of a sliver of an opening, taken from its short float edges,
            // turns too far to hold a long outline within the tolerance.
            const Loose& wide = a.m_fArea >= b.m_fArea ? a : b;
            const Loose& narrow = a.m_fArea >= b.m_fArea ? b : a;
            if (!LiesIn(portals[narrow.m_nPortal]->m_Vertices, wide.m_Plane))
                continue;
            // The earlier opening in linking order owns the axes, so the pair
            // is cut the same way whichever was met first.
            const Loose& first = a.m_nPortal < b.m_nPortal ? a : b;
            const Loose& second = a.m_nPortal < b.m_nPortal ? b : a;
            Flat own = first.m_Plane; // facing into the first's cell
            if (first.m_bFlipped)
            {
                own.m_vNormal = own.m_vNormal * -1.0;
                own.m_fD = -own.m_fD;
            }
            const PlaneAxes axes(own);
            PlanePoints points(axes);
            Polygon2 p, q;
            std::vector<PointList> outlines;
            try
            {
                if (!OutlinePolygon(portals[first.m_nPortal]->m_Vertices, points, p) ||
                    !OutlinePolygon(portals[second.m_nPortal]->m_Vertices, points, q))
                    continue;
                Multi2 both;
                bg::intersection(p, q, both);
                AddOutlines(both, points, outlines);
            }
            catch (const std::exception&)
            {
                continue;
            }
            for (PointList& outline : outlines)
            {
                // Clockwise seen from inside the first cell; the second cell
                // sees it from behind, so its copy runs the other way.
                Portal* mine = new Portal;
                Portal* theirs = new Portal;
                theirs->m_Vertices.assign(outline.rbegin(), outline.rend());
                StartAtSharpestCorner(theirs->m_Vertices);
                mine->m_Vertices.swap(outline);
                mine->m_pTwin = theirs;
                theirs->m_pTwin = mine;
                pieces[first.m_nPortal].push_back(Overlap{second.m_nPortal, mine});
                pieces[second.m_nPortal].push_back(Overlap{first.m_nPortal, theirs});
                if (pProgress)
                    *pProgress << "FoundMatch" << std::endl;
            }
        }
    }
    if (pieces.empty())
        return;

    // Each opening that overlapped gives way to its pieces, in the order of
    // the openings they overlap, then to whatever part of it none covers.
    for (size_t c = 0; c < cells.size(); ++c)
    {
        std::vector<Portal*>& list = cells[c].m_Portals;
        std::vector<Portal*> rebuilt;
        bool changed = false;
        for (size_t p = firstOfCell[c]; p < firstOfCell[c + 1]; ++p)
        {
            Portal* original = portals[p];
            const auto it = pieces.find(p);
            if (it == pieces.end())
            {
                rebuilt.push_back(original);
                continue;
            }
            changed = true;
            std::vector<Overlap>& made = it->second;
            std::stable_sort(made.begin(), made.end(),
                             [](const Overlap& a, const Overlap& b) { return a.m_nOther < b.m_nOther; });
            for (const Overlap& overlap : made)
            {
                overlap.m_pPiece->m_pCell = &cells[c];
                rebuilt.push_back(overlap.m_pPiece);
            }
            // The part of the opening that no overlap covers has no twin.
            Loose self;
            if (MakeLoose(*original, p, c, self))
            {
                Flat own = self.m_Plane;
                if (self.m_bFlipped)
                {
                    own.m_vNormal = own.m_vNormal * -1.0;
                    own.m_fD = -own.m_fD;
                }
                const PlaneAxes axes(own);
                PlanePoints points(axes);
                std::vector<PointList> outlines;
                try
                {
                    // Pieces that cover the opening's whole area leave
                    // nothing, whatever the rounding of their corners; a
                    // piece the polygon operations cannot take leaves no
                    // part that could be told from rounding either.
                    Polygon2 whole;
                    std::vector<Polygon2> taken(made.size());
                    bool sound = OutlinePolygon(original->m_Vertices, points, whole);
                    double covered = 0.0;
                    for (size_t k = 0; k < made.size() && sound; ++k)
                    {
                        sound = OutlinePolygon(made[k].m_pPiece->m_Vertices, points, taken[k]);
                        covered += std::fabs(bg::area(taken[k]));
                    }
                    if (sound && std::fabs(bg::area(whole)) - covered > kMinOpeningArea)
                    {
                        Multi2 rest;
                        rest.push_back(whole);
                        for (const Polygon2& piece : taken)
                        {
                            Multi2 less;
                            bg::difference(rest, piece, less);
                            rest.swap(less);
                        }
                        AddOutlines(rest, points, outlines);
                    }
                }
                catch (const std::exception&)
                {
                    outlines.clear();
                }
                for (PointList& outline : outlines)
                {
                    Portal* left = new Portal;
                    left->m_Vertices.swap(outline);
                    left->m_pCell = &cells[c];
                    rebuilt.push_back(left);
                }
            }
            delete original;
        }
        if (changed)
            list.swap(rebuilt);
    }
}
