// Convex pieces through CGAL's partition (see convexpieces.h).
#include "tools/level/convexpieces.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Partition_traits_2.h>
#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/partition_2.h>
#include <CGAL/property_map.h>

#include <iterator>
#include <list>

namespace
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    // The polygon holds positions in the outline; the points are looked up
    // through the map, so every piece names the outline's own corners.
    using Traits = CGAL::Partition_traits_2<Kernel, CGAL::Pointer_property_map<Kernel::Point_2>::type>;
    using IndexPolygon = Traits::Polygon_2;
}

bool ConvexPieces(const std::vector<FlatPoint>& outline, std::vector<std::vector<size_t>>& pieces)
{
    pieces.clear();
    if (outline.size() < 3)
        return false;
    std::vector<Kernel::Point_2> points;
    points.reserve(outline.size());
    for (const FlatPoint& p : outline)
        points.emplace_back(p.x, p.y);

    // The partition's preconditions: a simple polygon, counter-clockwise.
    // Its predicates are exact, so the answer holds for the numbers given.
    if (!CGAL::is_simple_2(points.begin(), points.end(), Kernel()) ||
        CGAL::orientation_2(points.begin(), points.end(), Kernel()) != CGAL::COUNTERCLOCKWISE)
        return false;

    const Traits traits(CGAL::make_property_map(points));
    IndexPolygon polygon;
    for (size_t i = 0; i < points.size(); ++i)
        polygon.push_back(i);
    std::list<IndexPolygon> parts;
    try
    {
        CGAL::optimal_convex_partition_2(polygon.vertices_begin(), polygon.vertices_end(),
                                         std::back_inserter(parts), traits);
    }
    catch (const CGAL::Failure_exception&)
    {
        return false; // a check of CGAL's own failed: the face stays whole
    }
    for (const IndexPolygon& part : parts)
        pieces.emplace_back(part.vertices_begin(), part.vertices_end());
    return true;
}
