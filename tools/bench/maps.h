// Maps: the maps of WAD files imported, built and looked through, map by map.
//
//   quorlin-bench maps WAD|PK3|BSP... [--json]
//
// Every map of each file goes through the WAD import of quorlin-level, in
// this process (the import's library, as the tool runs it, without writing
// the level out); its cells are built and linked, and the camera runs both
// passes, the designed and the exact one, from the same seeded placements
// that the levels report makes: a cell picked at random, a point in its box
// half a unit off its sides at eye height above its floor, a random yaw. A
// map's cell is a convex piece, not always a box, so a point that is not
// half a unit inside every side of the piece is drawn again (a box cell's
// first point always is, so the placements of a box level are the levels
// report's own); a cell where none is found after a few draws is too small
// for the eye and not picked again. Each pass is timed as the levels report
// times it. The shipped level is measured the same way in the same run, so
// that a map's pass time per cell entered can be judged against it.
// Quake III maps, from .pk3 archives or lone .bsp files, go through the BSP
// import the same way; a map that carries its own visibility (a BSP import)
// has the pvs pass timed too, its figures after the others on its row.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class Cell;
struct Placement;

// One pass's figures on a level.
struct MapPassRow
{
    double m_fPassMedianNs = 0.0; // a pass after one from the same placement
    double m_fCellsPerPass = 0.0; // cells entered
    double m_fCulled = 0.0;       // 1 - entered / cells
    double m_fAllocationsPerPass = 0.0;
};

struct MapRow
{
    std::string m_Wad; // the file's name, without its folder
    std::string m_Map;
    std::string m_Refused;    // why the map gives no figures; empty when measured
    bool m_bImported = false; // false for the shipped level, which is built from its records
    size_t m_nCells = 0;
    size_t m_nPortals = 0; // linked pairs
    double m_fImportMs = 0.0;
    double m_fBuildMs = 0.0; // building the cells and linking the portals
    MapPassRow m_Designed, m_Exact;
    // The pvs pass, measured only on a level that carries the map's own
    // visibility (an import of a BSP map): rows of other maps stay as they were.
    bool m_bPvs = false;
    MapPassRow m_Pvs;
};

// What the rows add up to. Ratios are 0 and their maps empty when no map was
// measured.
struct MapsSummary
{
    size_t m_nMaps = 0;                   // rows, measured or not
    size_t m_nRefused = 0;                // rows without figures
    double m_fMeanCulled[2] = {0.0, 0.0}; // designed, exact
    // A map's pass median per cell entered over the shipped level's, the
    // highest of all maps, per pass.
    double m_fWorstPerCell[2] = {0.0, 0.0};
    std::string m_WorstPerCellMap[2];
    // The exact pass's median over the designed pass's, the highest.
    double m_fWorstExactOverDesigned = 0.0;
    std::string m_WorstExactOverDesignedMap;
    double m_fMostAllocationsPerPass = 0.0;
};

// Placements in the cells, count of them, as the levels report makes them
// (see above); fewer, down to none, only when every cell is too small.
std::vector<Placement> MakeCellPlacements(const std::vector<Cell>& cells, size_t count);

// Times both passes over the built and linked cells from count placements,
// rounds runs after a warm one, and the pvs pass when the cells carry the
// map's visibility; fills the row's cells, portals and passes.
// False, with the reason in m_Refused, when no cell is large enough to stand in.
bool MeasureCells(std::vector<Cell>& cells, size_t count, int rounds, MapRow& row);

// Imports, builds and measures map name of the WAD at path. False, with the
// import's one line in m_Refused, when the import refuses the map.
bool MeasureMap(const std::string& path, const std::string& name, size_t count, int rounds, MapRow& row);

// The shipped level, built from its records and measured the same way.
bool MeasureShippedLevel(size_t count, int rounds, MapRow& row);

MapsSummary SummarizeMaps(const MapRow& shipped, const std::vector<MapRow>& rows);

void WriteMapsHeader(FILE* out);
void WriteMapsRow(FILE* out, const MapRow& row);
void WriteMapsSummary(FILE* out, const MapsSummary& summary);
void WriteMapsJson(FILE* out, const MapRow& shipped, const std::vector<MapRow>& rows, const MapsSummary& summary);

// The subcommand: arguments after "maps". 0 when every map was measured, 1
// when the import refused one or more (their rows say so), 2 on a wrong
// command line or a file that is no readable WAD (one line says why).
int RunMapsCommand(int argc, char** argv);
