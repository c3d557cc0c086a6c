// A WAD map's cells: each convex floor piece (GL subsector) of the map as one
// cell, its polygon extruded from its sector's floor to its ceiling.
//
// A seg with no partner runs along a one-sided line: a wall the full height
// of the cell. A seg with a partner faces a neighbouring piece; the opening
// there is the height both pieces share, with a wall piece below it where the
// neighbour's floor is higher (a step, a sill) and one above it where the
// neighbour's ceiling is lower (a lintel). Pieces that share no height (a
// closed door) see a wall. The level build finds the openings as the edges
// no second face uses, so every face carries the corners of the faces beside
// it in the cell: a side face takes every height any opening or wall piece
// ends at on its vertical edges, and the floor and ceiling every corner.
//
// Axes and scale: one level unit is 16 map units; the map's x is the level's
// x, its height the level's y and its y (north) the level's -z, so the plan
// keeps north up. Segs run clockwise round their piece (the piece on their
// right); faces run counter-clockwise seen from inside.
//
// Real maps have slivers and corners that almost coincide. Corners closer
// than 1/128 map unit are one; a piece left with fewer than 3 corners, almost
// no area or width, a corner outside the line of a side by more than rounding,
// or segs that do not close is left out and counted, and its neighbours see a
// wall there. So is a cell that the level build could not use as written: a
// face whose plane, from float corners, cuts the cell, or an opening whose
// outline starts on three points in a line in every face order tried (the
// build starts an outline where the faces first enter its rim). Pieces of a
// sector whose ceiling is not above its floor (a closed door) are left out
// too, counted apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/level/wadfile.h"

struct MeshRecord;

struct WadCellsReport
{
    size_t m_nPieces = 0;
    size_t m_nCells = 0;
    size_t m_nFaces = 0;
    size_t m_nOpenings = 0; // segs with an opening into a neighbouring cell
    size_t m_nClosed = 0;   // pieces of closed sectors
    size_t m_nLeftOut = 0;  // pieces left out as faulty
    size_t m_nStraight = 0; // corners dropped: repeats, and nearly straight corners between walls
    double m_fArea = 0;     // floor area of every piece, square map units
    double m_fLeftOutArea = 0;
    // Player 1's start: the camera placement 3 units above the floor of its
    // cell, which comes first; the test bed's yaw (0 faces north, 90 west).
    bool m_bStart = false;
    float m_fStart[3] = {0, 0, 0};
    float m_fYaw = 0;
    // The map puts player 1 in no piece kept: the start is the centre of the
    // piece whose centre is nearest to where the map puts it (m_fMapStart,
    // map units).
    bool m_bStartMoved = false;
    float m_fMapStart[2] = {0, 0};
};

// Makes one mesh record per piece kept, the piece holding player 1's start
// first. False, with one line in error, when no piece gives a cell.
bool MakeWadCells(const WadMap& map, std::vector<MeshRecord>& records, WadCellsReport& report, std::string& error);
