// quorlin-level import of Quake III maps: a level from a .bsp file, or from
// one map of a .pk3 archive (a zip file of maps/NAME.bsp entries).
//
//   quorlin-level import FILE.pk3 --map NAME > level.mod
//   quorlin-level import FILE.pk3 --list
//   quorlin-level import FILE.bsp > level.mod
//
// The cells are made as bspcells.h says; after them the level carries each
// cell's cluster and the map's own visibility rows, for the pass that draws
// from them. The level is then checked by the level check.
#pragma once

#include <string>
#include <vector>

#include "tools/level/bspcells.h"
#include "world/levelvisibility.h"

struct MeshRecord;

// Whether the file at path starts as a BSP file or a zip archive does.
bool IsBspOrPk3Path(const char* path);

// Reads map name (empty for a .bsp file) of the file at path and makes its
// cells; seconds receives the time taken. False with one line in error.
bool ImportBspMap(const std::string& path, const std::string& name, std::vector<MeshRecord>& records,
                  BspFile& bsp, BspCellsReport& report, double& seconds, std::string& error);

// Each cell's cluster and the map's own rows, as the level carries them: a
// map without visibility data has no rows, and every cluster sees every other.
LevelVisibility BspLevelVisibility(const BspFile& bsp, const BspCellsReport& report);

// The level file's text: the title, the mesh records, the visibility record.
std::string BspLevelText(const std::string& name, const std::vector<MeshRecord>& records, const BspFile& bsp,
                         const BspCellsReport& report);

// The summary line of an import (no line end), ending with --start X Y Z YAW.
std::string BspImportSummary(const std::string& path, const std::string& name, const BspCellsReport& report,
                             double seconds);

// quorlin-level import FILE.pk3|FILE.bsp ...; argv[0] is the command's name.
// 0 when the level is sound, 1 when the check finds faults, 2 when the file
// or the map cannot be read.
int RunBspImport(int argc, char** argv);
