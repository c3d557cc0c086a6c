// Whether a face is convex (see faceshape.h).
#include "tools/level/faceshape.h"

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
