// quorlin-level import FILE.wad: a level from one map of a WAD file.
//
//   quorlin-level import FILE.wad --map NAME > level.mod
//   quorlin-level import FILE.wad --list
//
// The map's convex floor pieces come from GL nodes: those the file holds for
// the map, or else those Debian's libglbsp builds. glbsp is a tested node
// builder that closes every piece and pairs each seg with its partner across,
// which is what the cells need; the map's own nodes leave the sides along
// partition lines out. glbsp reads and writes files only, so the map is
// copied into a WAD of its own in a private temporary folder and the nodes
// are read back from the GWA file glbsp writes beside it; the folder goes
// when the import ends. The cells are made as wadcells.h says, written as
// the OBJ import writes its level, and checked by the level check.
#pragma once

#include <string>
#include <vector>

#include "tools/level/wadcells.h"
#include "tools/level/wadfile.h"

struct MeshRecord;

// Whether the file at path starts as a WAD does (IWAD or PWAD).
bool IsWadPath(const char* path);

// Builds GL nodes for the map read into map with glbsp and reads them into
// map. False, with one line in error, when glbsp fails or its output cannot
// be read.
bool BuildGlNodes(const WadFile& wad, WadMap& map, std::string& error);

// Reads map name of the WAD at path, its GL nodes (the file's own, or built)
// and makes its cells; seconds receives the time taken. False with a reason.
bool ImportWadMap(const std::string& path, const std::string& name, std::vector<MeshRecord>& records,
                  WadCellsReport& report, double& seconds, std::string& error);

// The summary line of an import (no line end): cells, pieces left out and
// their share of the floor area, time, and --start X Y Z YAW for the camera.
std::string WadImportSummary(const std::string& path, const std::string& name, const WadCellsReport& report,
                             double seconds);

// quorlin-level import FILE.wad ...; argv[0] is the command's name. 0 when the
// level is sound, 1 when the check finds faults, 2 when the file or the map
// cannot be read.
int RunWadImport(int argc, char** argv);
