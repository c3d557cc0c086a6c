// Open-plan openings: what the level build does where a space is divided into
// convex cells that open on several sides.
//
// The rim loops of a cell's open edges are its openings while every opening
// is a hole with walls around it. Two cases break that rule, and a third
// breaks the pairing of openings by their centres:
//
// - Two openings that meet at an edge no face has (an L of rooms, each open
//   onto the next) run into one loop through two planes: a bent rim.
// - A cell with only a floor and a ceiling leaves the two faces' outlines as
//   its rims, where there is no opening at all: its openings are its sides.
// - Neighbours side by side in one plane (a gallery one step up along a hall
//   cut into other cells) face parts of each other, so no opening has a twin
//   of its own shape.
//
// For the first two, a cell's openings are found plane by plane: a convex
// cell's boundary is made of its planes, and an opening is the part of one
// such plane that none of the cell's faces in it covers. For the third, the
// openings still without a twin are taken plane by plane, and where openings
// of cells on the two sides of one plane overlap, each overlap becomes a
// linked pair of portals. The overlaps and the uncovered parts are worked
// out as 2D polygons in the plane with Boost.Geometry.
//
// Levels whose rims are flat holes that all pair by their centres never
// reach this code, so they build exactly as before.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "libportals/plane.h"
#include "world/edgelist.h"

class Cell;
class Portal;
struct MeshRecord;

// Points closer than this to a plane lie in it; overlaps thinner than this
// are no openings. A thousandth of a unit, as the level checker's.
constexpr double kOpenPlanTolerance = 1e-3;

// The sine of the angle at outline[(i + 1) % n] between its neighbours on the
// closed outline: near 0 where three points all but lie in line, so that the
// plane through them turns with the next rounding.
float CornerSine(const PointList& outline, size_t i);

// Whether the rim loops that the chain search made into portals (outlines
// as the portals hold them) call for the plane-by-plane search: a loop that
// is not flat (a point more than the tolerance off the plane of its Newell
// normal), a flat loop with corners of the cell on both sides of its plane,
// a loop through one point twice (openings that touch at a corner), or the
// outline of one of the cell's own faces (its very corners) with the cell in
// front of it instead of behind.
bool RimsNeedPlanes(const MeshRecord& record, const Portal* const* first, const Portal* const* last);

// The openings of a convex cell found plane by plane from its rim edges (the
// edges one face uses), appended to portals as new portals: one per uncovered
// part of each plane that a rim edge leaves open, flat, clockwise seen from
// inside, starting at a corner. False, with nothing appended, when the cell
// is too large or too broken for the search (then its rim loops stand).
bool FindPlaneOpenings(const MeshRecord& record, const std::vector<Edge>& rim, std::vector<Portal*>& portals);

// After the centres are matched: pairs the flat openings that found no twin
// with the overlapping openings of other cells on the other side of the same
// plane. Each overlap becomes a portal of each of the two cells, linked to
// each other (one "FoundMatch" line per pair on pProgress when given), in
// place of the opening it was cut from; what no overlap covers stays an
// opening without a twin. Portals in linking order: the portals of cell i are
// portals[firstOfCell[i]] up to portals[firstOfCell[i + 1]].
void LinkSideBySide(std::vector<Cell>& cells, const std::vector<Portal*>& portals,
                    const std::vector<size_t>& firstOfCell, std::ostream* pProgress);
