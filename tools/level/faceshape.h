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
