// A Quake III map's cells: the non-solid leaves of its world tree.
//
// The tree is portalized as map compilers do it: the world's box around the
// root, then at every node a polygon on its plane, cut down to the node's
// space by the portals already round it, links its two children, and the
// node's portals are split by its plane between the children. Every polygon
// is made once and shared by the two leaves on its sides, so both sides of an
// opening are the very same corners. Where a leaf faces a solid leaf (or the
// box) it has a wall; where it faces another kept leaf, an opening, which the
// level file leaves out of the faces for the level build to find.
//
// Kept are the leaves reached through openings from the players' starts (the
// map's void and sealed pockets are not), less those too small to be a cell:
// a leaf of almost no volume is left out and its neighbours see a wall there.
// An opening narrower than kThinOpening map units is a wall on both sides:
// the map's compiler left exactly those out of its own visibility, and no
// player passes them.
//
// The level file holds floats and the build pairs an opening's rim edges by
// their corners, so corners within kWeldDistance of each other are one
// corner (the map's corners where nearly parallel planes meet are known only
// to about that), every face's edges are split at the corners of its cell
// that lie on them (a T-junction splits an edge on one side and not on the
// other), and a wall of a plane that holds no opening is one face.
//
// Axes and scale, as for WAD maps: one level unit is 16 map units; the map's
// x is the level's x, its z (up) the level's y, its y the level's -z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/level/bspfile.h"

struct MeshRecord;

constexpr double kThinOpening = 0.36; // map units
constexpr double kWeldDistance = 0.01; // map units

struct BspCellsReport
{
    size_t m_nLeaves = 0;        // non-solid leaves of the world tree
    size_t m_nCells = 0;         // kept
    size_t m_nOutside = 0;       // not reached from a start
    size_t m_nSmall = 0;         // reached, but too small to be a cell
    size_t m_nOpenings = 0;      // openings between kept cells (each counted once)
    size_t m_nThin = 0;          // openings too thin to pass, made walls
    size_t m_nFaces = 0;
    size_t m_nDroppedFaces = 0;  // faces left with no plane once welded
    size_t m_nSlivers = 0;       // walls narrower than a twentieth of a map unit, left out
    size_t m_nLostOpenings = 0;  // opening sides left with under 3 corners once welded
    size_t m_nSplits = 0;        // corners put into edges at T-junctions
    size_t m_nWelded = 0;        // corners welded to a nearby one
    size_t m_nBrushModels = 0;   // doors, lifts, platforms: left out
    double m_fVolume = 0;        // of the leaves reached, cubic map units
    double m_fLeftOutVolume = 0; // of those left out
    // The start: the eye where the game puts it, in level units, and the test
    // bed's yaw (0 faces north, 90 west).
    bool m_bStart = false;
    float m_fStart[3] = {0, 0, 0};
    float m_fYaw = 0;
    // Each record's leaf and cluster (-1: none).
    std::vector<int32_t> m_Leaves;
    std::vector<int32_t> m_Clusters;
};

// Makes one mesh record per kept leaf, the leaf holding the start first.
// False, with one line in error, when the map gives no cell.
bool MakeBspCells(const BspFile& bsp, std::vector<MeshRecord>& records, BspCellsReport& report, std::string& error);
