// The level check's point tree answers as a literal scan of every point
// does, ties included, on random points of every spread: scattered, on a few
// planes, on a grid where many distances tie.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tools/level/pointtree.h"

namespace
{
    using Place = PointTree::Place;

    double Distance(const Place& a, const Place& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    // Points of three kinds: anywhere in a box, on the six walls of a box,
    // on a whole-number grid (many equal distances).
    std::vector<Place> Points(int kind, size_t count, std::mt19937& random)
    {
        // Points lie in -10..10, the same bounds as the walls that kind 1 pins one coordinate to.
        std::uniform_real_distribution<double> unit(-10.0, 10.0);
        std::uniform_int_distribution<int> step(-4, 4), wall(0, 5);
        std::vector<Place> points;
        for (size_t i = 0; i < count; ++i)
        {
            Place p{unit(random), unit(random), unit(random)};
            if (kind == 1)
            {
                // w in 0..5 picks the axis by w / 2 and the side by w % 2; for example, w = 3 sets
                // p.y to 10.0.
                const int w = wall(random);
                (w / 2 == 0 ? p.x : w / 2 == 1 ? p.y : p.z) = w % 2 ? 10.0 : -10.0;
            }
            else if (kind == 2)
                p = {double(step(random)), double(step(random)), double(step(random))};
            points.push_back(p);
        }
        return points;
    }
}

TEST(PointTree, AnswersAsTheLiteralScan)
{
    // A fixed seed makes every run draw the same points and queries.
    std::mt19937 random(5);
    // Queries reach out to ±12, so some lie outside the cloud of points.
    std::uniform_real_distribution<double> unit(-12.0, 12.0);
    for (int kind = 0; kind < 3; ++kind)
    {
        for (size_t count : {0u, 1u, 7u, 100u, 2000u})
        {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(count) + " points");
            const std::vector<Place> points = Points(kind, count, random);
            const PointTree tree(points);
            for (int q = 0; q < 200; ++q)
            {
                // Grid queries stay on the grid so that many distances tie with it.
                const Place p = kind == 2 ? Points(2, 1, random)[0] : Place{unit(random), unit(random), unit(random)};
                // Nearest, leaving out every third point.
                auto accept = [&](size_t i) { return i % 3 != size_t(q % 3); };
                // The value count means no point was accepted. That is the answer for an empty
                // tree, and found is then expected to equal HUGE_VAL.
                size_t nearest = count;
                double best = HUGE_VAL;
                for (size_t i = 0; i < count; ++i)
                {
                    // The strict < keeps the lowest index among tied distances, and the tree must
                    // pick that same index.
                    if (accept(i) && Distance(points[i], p) < best)
                    {
                        best = Distance(points[i], p);
                        nearest = i;
                    }
                }
                double found = 0.0;
                EXPECT_EQ(tree.Nearest(p, [&](size_t i) { return Distance(points[i], p); }, accept, found), nearest);
                EXPECT_EQ(found, best);

                // The box around p.
                const double r = std::fabs(unit(random)) / 3.0;
                std::vector<size_t> inBox, scanned;
                // The scan collects indices in ascending order with inclusive bounds, and InBox
                // must return the same list.
                for (size_t i = 0; i < count; ++i)
                {
                    const Place& o = points[i];
                    if (std::fabs(o.x - p.x) <= r && std::fabs(o.y - p.y) <= r && std::fabs(o.z - p.z) <= r)
                        scanned.push_back(i);
                }
                tree.InBox({p.x - r, p.y - r, p.z - r}, {p.x + r, p.y + r, p.z + r}, inBox);
                EXPECT_EQ(inBox, scanned);

                // A plane through p, both ways round.
                const Place n = {unit(random), unit(random), unit(random)};
                const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                // Normalising the normal makes value the signed distance from the plane through p.
                const double a = n.x / length, b = n.y / length, c = n.z / length;
                const double d = -(a * p.x + b * p.y + c * p.z);
                auto value = [&](size_t i) { return a * points[i].x + b * points[i].y + c * points[i].z + d; };
                // Odd q uses a margin of zero and even q uses 1e-3, so both the bare sign and a
                // small band are checked.
                const double margin = q % 2 ? 0.0 : 1e-3;
                // Both extremes start at 0, so a side with no point beyond the margin gives 0, and
                // lowAt then stays count.
                double lowest = 0.0, highest = 0.0;
                size_t lowAt = count;
                for (size_t i = 0; i < count; ++i)
                {
                    if (value(i) < -margin && value(i) < lowest)
                    {
                        lowest = value(i);
                        lowAt = i;
                    }
                    if (value(i) > margin)
                        highest = std::fmax(highest, value(i));
                }
                size_t at = 0;
                // Lowest returns the value and sets at to its index, while Highest returns only
                // the value.
                EXPECT_EQ(tree.Lowest(a, b, c, d, margin, value, at), lowest);
                EXPECT_EQ(at, lowAt);
                EXPECT_EQ(tree.Highest(a, b, c, d, margin, value), highest);
            }
        }
    }
}
