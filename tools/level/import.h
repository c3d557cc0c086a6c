// quorlin-level import: a level from a Wavefront OBJ scene.
//
// Every 3D modelling tool exports OBJ. Each object ("o") or group ("g") of
// the scene becomes one cell, in file order; its faces become the cell's
// walls and the vertices they use become the cell's own vertices (OBJ numbers
// vertices across the whole file). Three things a level needs and a modelling
// tool does not guarantee are put right here:
//   - winding: tools wind a solid's faces counter-clockwise seen from
//     outside, and users flip some by hand; a cell is convex, so its centre
//     tells which way is in, and every face is wound to face into its cell;
//   - the start corner: the wall's plane is built from a face's first three
//     corners, so each face starts at a corner where they are not on one line;
//   - convex faces: the test bed draws a face as one polygon, so a face that
//     is not convex (a wall cut round a door by a Boolean difference) is cut
//     into convex pieces in its plane (convexpieces.h); which way a face is
//     wound is judged from its whole outline, not from its first corners;
//   - faces of no area (all corners on one line) are left out, each with a
//     line naming it;
//   - T-junctions: walls cut around a door leave corners of one piece lying
//     on an edge of another; such an edge is split at those corners, so that
//     every inner edge is used by two faces and the door's rim closes.
// Corners at exactly the same position within one object are one vertex.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

struct MeshRecord;
class XVector;

// What the import changed, for the user.
struct ImportReport
{
    size_t m_nCells = 0;
    size_t m_nFaces = 0;
    size_t m_nTurned = 0;    // faces wound the other way, now facing in
    size_t m_nRestarted = 0; // faces now starting at another corner
    size_t m_nSplits = 0;    // corners inserted into edges at T-junctions
    size_t m_nCut = 0;       // faces that were not convex, cut into pieces
    size_t m_nPieces = 0;    // the convex pieces they became
    // One line for each face of no area left out, naming its OBJ line.
    std::vector<std::string> m_Dropped;
};

// Reads an OBJ scene into one mesh record per object or group. False on input
// that gives no level (unreadable OBJ, a coordinate that is not a decimal
// number as OBJ writes it or not a finite one, a vertex with fewer than three
// coordinates, a face with fewer than 3 corners or with a vertex the file
// does not have, a cell with too many vertices, no faces
// at all); error then holds one line naming the OBJ file's line, and the
// object and the face at fault.
bool ImportObj(std::istream& in, std::vector<MeshRecord>& records, ImportReport& report, std::string& error);

// Whether the angle at b of the corners a, b, c is far enough from a straight
// line for a wall's plane: a face must have three such corners in a row to
// be imported, and it starts at them.
bool CornersSpanPlane(const XVector& a, const XVector& b, const XVector& c);

// Writes the records as a level file, with a comment heading.
void WriteImportedLevel(std::ostream& out, const std::vector<MeshRecord>& records);

// quorlin-level import SCENE.obj: the level on standard output, what was
// changed and the level check's findings on standard error. 0 when the level
// is sound, 1 when the check finds faults, 2 when the OBJ gives no level or
// the level cannot be written.
int RunImport(int argc, char** argv);
