// quorlin-level export: a level as a Wavefront OBJ scene.
//
// One object per cell, named after its record, with the cell's own vertices
// and faces, so that the level opens in a 3D modelling tool. Faces are
// written counter-clockwise seen from outside their cell, as those tools
// expect of a closed solid (the level file winds them the other way); import
// turns them back, so export then import gives the same cells. A face of more
// corners than the OBJ reader takes (255) is written as convex pieces of its
// own plane, which import reads back as walls of the same cell. The map's own
// visibility, which OBJ has no place for, is left out, with a line on
// standard error that says so.
#pragma once

#include <ostream>

#include "world/levelfile.h"

// Writes the level model as OBJ. Vertex numbers run across the whole file.
void WriteObj(std::ostream& out, const LevelModel& model);

// quorlin-level export FILE: the OBJ on standard output; 2 when the level
// cannot be read or the OBJ cannot be written.
int RunExport(int argc, char** argv);
