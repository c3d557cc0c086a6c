// BoxLevel: levels built from axis-aligned boxes joined by rectangular
// openings, and their writer to the level model file format.
//
// Each box is one convex cell with a floor, a ceiling and four walls (west
// x = x0, east x = x1, north z = z0, south z = z1; y is up). Two boxes that
// touch along a wall can be joined by an opening in that wall. A wall with
// openings is cut into rectangles around them, and every rectangle also gets
// the vertices of its neighbours that lie on its edges, so that each inner
// edge is used by exactly two faces and only the openings' rims are left
// open: the level build finds exactly one four-cornered portal per opening.
// Both boxes of an opening build its corners from the same numbers, so the
// two copies agree exactly. Faces are wound counter-clockwise seen from
// inside and start at three non-collinear vertices.
//
// An opening may fill the whole wall of a box (the end of a corridor), reach
// the floor (a door), the ceiling and the wall's sides. Openings in one wall
// may touch (a wall facing several neighbours side by side) but not overlap.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "libmath/vector.h"

struct MeshRecord;

enum BoxWall
{
    WALL_WEST = 0,
    WALL_EAST = 1,
    WALL_NORTH = 2,
    WALL_SOUTH = 3
};

// An opening in one wall: [m_fU0, m_fU1] along the wall (z for west and east
// walls, x for north and south walls) and [m_fY0, m_fY1] in height.
struct BoxOpening
{
    BoxWall m_nWall;
    float m_fU0, m_fU1, m_fY0, m_fY1;
};

struct BoxCell
{
    std::string m_Name;
    float m_fX0, m_fX1, m_fY0, m_fY1, m_fZ0, m_fZ1;
    std::vector<BoxOpening> m_Openings;
};

class BoxLevel
{
public:
    std::vector<BoxCell> m_Cells;
    // The test bed's start point (Viewer::StartPoint, which a test holds this
    // to), marked on the map; the levels made here hold it in their first cell.
    XVector m_vStart = XVector(-5.0f, 3.0f, 5.0f, 1.0f);

    size_t AddCell(const std::string& name, float x0, float x1, float y0, float y1, float z0, float z1);

    // Opens [u0, u1] x [y0, y1] in the wall that cells a and b share. False
    // (with a reason) when they share no wall or the opening leaves it.
    bool Connect(size_t a, size_t b, float u0, float u1, float y0, float y1, std::string& error);

    // The mesh record of one cell. False (with a reason) when its openings
    // break the placement rules above.
    bool MakeMesh(size_t cell, MeshRecord& record, std::string& error) const;

    // Writes the whole level in the level model file format.
    bool Write(std::ostream& out, std::string& error) const;

    // Puts the cells, and so the file's records, in a random order drawn from
    // seed (the same seed, the same order, on every machine). The level stays
    // the same: openings belong to walls, not to record numbers. The start
    // point stays where it is, and need not be in the first cell any more.
    void ShuffleCells(uint32_t seed);

    // A top-down map, one character per world unit: '#' walls, ' ' doors,
    // ':' raised openings, '@' the start point, cell numbers at the cells'
    // north-west corners; north (-z) is up. A legend lists the cells.
    std::string DrawMap() const;
};

// The shipped level: 16 rooms and corridors, two loops, a sight line through
// four doorways straight ahead of the start point (-5, 3, 5).
BoxLevel MakeTestLevel();

// columns x rows rooms of 8 x 8 units, 12 units apart, each joined to its
// east and north neighbours by a corridor; the first room holds the start
// point (-5, 3, 5) and the rows run north (-z). Records come in neighbour
// order: the rooms row by row, then each room's corridors. 3 n^2 - 2 n cells
// for n x n rooms: 96 for 6, 9,976 for 58, 100,101 for 183.
BoxLevel MakeGridLevel(int columns, int rows);

// MakeGridLevel with each corridor's doorways moved 2 units to one side of
// the middle, or the other, or left there, as a fixed hash of its room picks:
// doorways in a row seldom line up, so the views stay short however large the
// grid, as in a built level. The same cells in the same order.
BoxLevel MakeStaggeredGridLevel(int columns, int rows);

// Levels whose openings differ in size and height, for measuring the
// visibility pass where a later opening can look larger than the one it is
// seen through. Every one holds the start point (-5, 3, 5) in its first cell.

// Three rooms in a row going north: a 1 x 1 window at eye height from the
// first room into the second, and a 5 x 5 opening from the second into the
// third, so the window looks through the larger opening onto the far wall.
// The first room's floor is 1.5 up: an eye 1.5 above it is level with the
// window, as is the start point's.
BoxLevel MakeWindowLevel();

// rows rows of length boxes 4 wide, each open over its whole east and west
// walls onto the next; the start point stands 0.45 from the first box's east
// opening.
BoxLevel MakeWideRowLevel(int rows, int length);

// columns x rows rooms of 8 x 8 sharing their walls, of seeded random
// heights, each joined to its east and north neighbour by a seeded random
// opening: a small door, a raised window, a wide arch, a whole-wall opening
// (east and west walls only, where the two rooms are of one height) or none.
BoxLevel MakeMixedLevel(int columns, int rows, unsigned seed);

// Open-plan levels: spaces divided into convex cells that open onto each
// other on several sides, so that openings meet at corners, cells have no
// walls at all, and neighbours face each other side by side in one plane.

// columns x rows cells of 4 x 4, 6 high, each open over its whole sides onto
// its neighbours: the inner cells have only a floor and a ceiling. The first
// cell holds the start point; the rows run north (-z).
BoxLevel MakeOpenHallLevel(int columns, int rows);

// An L of three rooms (the first open onto both others, the two openings
// meeting at a corner), and behind a door an L-shaped room in two cells; north
// of them a hall of cells open on every side with
// a column, its north row one step below a gallery of two long cells split in
// the middle of a hall cell; along the hall's east side a corridor beside a
// flight of steps, each step its own cell.
BoxLevel MakeOpenPlanLevel();

// The shapes above by name ("window", "wide-row", "mixed", "open-plan",
// "open-hall-8", "open-hall-24"), as the generator's --shape mode and the
// tests make them; false for an unknown name. ShapeNames lists the names, separated by spaces.
bool MakeShapeLevel(const std::string& name, BoxLevel& level);
const char* ShapeNames();
