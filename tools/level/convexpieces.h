// Convex pieces of a polygon that is not convex, in its own plane.
//
// The test bed draws a face as one polygon, which OpenGL fills right only
// when it is convex, and builds the wall's plane from its first three
// corners. A face that is not convex (a wall cut round a door by a Boolean
// difference, a floor notched) is cut into convex pieces along diagonals
// between its own corners: the pieces share the face's edges and bring no new
// points. CGAL's optimal convex partition (Greene's: the fewest pieces) does
// the cutting, in a few milliseconds for a face of 255 corners; its headers
// are slow to compile, so only convexpieces.cpp includes them.
#pragma once

#include <cstddef>
#include <vector>

// A point of the outline seen in the face's plane.
struct FlatPoint
{
    double x = 0.0, y = 0.0;
};

// Cuts the simple polygon whose corners, counter-clockwise, are outline into
// convex pieces, each a list of positions in outline, counter-clockwise.
// False, with no pieces, when the outline is not a simple polygon (its sides
// cross or touch) or is wound clockwise.
bool ConvexPieces(const std::vector<FlatPoint>& outline, std::vector<std::vector<size_t>>& pieces);
