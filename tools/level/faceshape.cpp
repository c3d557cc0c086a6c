// Whether a face is convex (see faceshape.h).
#include "tools/level/faceshape.h"

#include <algorithm>
#include <cmath>

namespace
{
    struct Vec
    {
        double x, y, z;
    };
    Vec Of(const XVector& v) { return {v.x, v.y, v.z}; }
    Vec Minus(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
    double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}

ConcaveCornerFound ConcaveCorner(const std::vector<XVector>& outline, double tolerance)
{
    ConcaveCornerFound found;
    const size_t n = outline.size();
    Vec normal{0.0, 0.0, 0.0};
    for (size_t i = 0; i < n; ++i)
    {
        const Vec p = Of(outline[i]), q = Of(outline[(i + 1) % n]);
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
    }
    const double area = std::sqrt(Dot(normal, normal));
    if (n < 4 || !(area > 0.0) || !std::isfinite(area))
        return found; // a triangle, or no area to turn in
    const Vec unit{normal.x / area, normal.y / area, normal.z / area};
    double deepest = tolerance;
    for (size_t i = 0; i < n; ++i)
    {
        const Vec a = Of(outline[(i + n - 1) % n]), b = Of(outline[i]), c = Of(outline[(i + 1) % n]);
        const Vec chord = Minus(c, a);
        const double length = std::sqrt(Dot(chord, chord));
        if (!(length > 0.0))
            continue;
        // Counter-clockwise seen from the normal, a convex corner lies to
        // the right of the chord from the corner before to the one after.
        const double inside = Dot(Cross(chord, Minus(b, a)), unit) / length;
        if (inside > deepest)
        {
            deepest = inside;
            found.m_nAt = long(i);
            found.m_fDepth = inside;
        }
    }
    return found;
}

double WallSlack(const XVector& a, const XVector& b, const XVector& c, double reach, double tolerance)
{
    // Each coordinate is within half a float step of the value meant, a
    // step being 2^-23 of its size; the plane turns by about the moves
    // over the two edges' lengths. Counted four times over.
    const double size = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y),
                                  std::fabs(b.z), std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    const Vec ab = Minus(Of(b), Of(a)), bc = Minus(Of(c), Of(b));
    const double abLength = std::sqrt(Dot(ab, ab)), bcLength = std::sqrt(Dot(bc, bc));
    if (!(abLength > 0.0 && bcLength > 0.0))
        return tolerance;
    const double turn = 4.0 * std::ldexp(size, -24) * (1.0 / abLength + 1.0 / bcLength);
    return tolerance + turn * reach;
}

double Reach(const std::vector<XVector>& points)
{
    if (points.empty())
        return 0.0;
    Vec low = Of(points[0]), high = low;
    for (const XVector& v : points)
    {
        low = {std::min(low.x, double(v.x)), std::min(low.y, double(v.y)), std::min(low.z, double(v.z))};
        high = {std::max(high.x, double(v.x)), std::max(high.y, double(v.y)), std::max(high.z, double(v.z))};
    }
    const Vec diagonal = Minus(high, low);
    return std::sqrt(Dot(diagonal, diagonal));
}
