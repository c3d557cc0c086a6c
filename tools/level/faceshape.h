// Whether a face is convex, as the test bed needs each face to be: it draws a
// face as one polygon, which OpenGL fills right only when it is convex. The
// importer cuts faces that are not, the check names them, and vischeck
// refuses a level that has one.
#pragma once

#include <vector>

#include "libmath/vector.h"

struct ConcaveCornerFound
{
    long m_nAt = -1;       // position in the outline, -1 for a convex face
    double m_fDepth = 0.0; // how far it lies beyond the line of its neighbours
};

// The corner of the outline that lies deepest inside the line joining its two
// neighbours, seen from the side its area normal (Newell's: the whole
// outline's) points to; only a corner more than tolerance inside counts.
// Corners on a straight side (as T-junction splits leave) are not concave.
ConcaveCornerFound ConcaveCorner(const std::vector<XVector>& outline, double tolerance);

// How far a corner of a cell may lie behind the plane of one of its walls,
// taken from the wall's first three points a, b, c, and still count as in
// front: the tolerance, and more where the plane is known less well than
// that. A level file holds floats, and a wall a fraction of a unit wide far
// from the origin has a plane that its corners' rounding turns, which moves
// it by that turn times the reach (the cell's size) at its far side.
double WallSlack(const XVector& a, const XVector& b, const XVector& c, double reach, double tolerance);

// The length of the diagonal of the box around the points.
double Reach(const std::vector<XVector>& points);
