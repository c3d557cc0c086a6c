// Where the camera starts.
//
// The usual start point (-5, 3, 5), facing north, suits the shipped level,
// whose first cell holds it. Another level's first cell may not: the camera
// would stand outside every wall and see nothing. So without a start point
// of its own the camera then starts at the first cell's centre, at the usual
// eye height above its floor, and says so; a start point given on the command
// line starts the camera in the cell that holds it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "libmath/vector.h"
#include "objects/viewer.h"

class Cell;
struct ShellOptions;

struct StartPlace
{
    size_t m_nCell = 0;
    XVector m_vPosition = Viewer::StartPoint();
    float m_fYaw = 0.0f;
};

// True when the point lies on the inner side of every wall and every opening
// of the (convex) cell, or on one of them.
bool CellHolds(const Cell& cell, const XVector& point);

// Chooses the start for the level (which has at least one cell). With
// options.m_bStart the given point and yaw, in the first cell that holds the
// point; false with a one-line reason when none does. Otherwise the usual
// start point when the first cell holds it; if not, that cell's centre at
// the usual eye height above its floor (lower in a cell too low for it),
// with one line for the user in note. note is empty when there is nothing to
// say.
bool ChooseStart(const std::vector<Cell>& cells, const ShellOptions& options, StartPlace& place, std::string& note,
                 std::string& error);

// The openings no opening of another cell is paired with: the camera sees
// nothing through them and cannot pass. What quorlin-level check calls an
// unlinked opening.
size_t CountUnlinkedOpenings(const std::vector<Cell>& cells);

// The line that tells the user of them (how many, and the command that says
// why), for the level file levelFile; empty when count is 0.
std::string UnlinkedOpeningsNote(const std::string& levelFile, size_t count);

// The file beside a recording that says which start it was made from, so
// that a replay elsewhere (quorlin-bench timedemo) starts there too: the
// recording's name with ".start" after it ("poo.rpy.start"), holding one
// line, either the test bed's --start as it was read (X Y Z YAW, each exact
// to the bit) or "none" for a run without one.
std::string StartFileName(const std::string& replayFile);
// Writes it for options (m_bStart and the four numbers); false with a
// one-line reason.
bool WriteStartFile(const std::string& replayFile, const ShellOptions& options, std::string& error);

enum StartFileState
{
    START_FILE_MISSING, // no such file
    START_FILE_READ,    // read into options: m_bStart, and the numbers when set
    START_FILE_BAD,     // error says why
};
// Reads the file beside replayFile into options (only m_bStart and the four
// numbers change). The file is outside input: a few hundred bytes at the
// most are read, and anything but the one line is refused.
StartFileState ReadStartFile(const std::string& replayFile, ShellOptions& options, std::string& error);

// The words of a start as the command line takes them: "--start X Y Z YAW",
// or "none".
std::string StartWords(const ShellOptions& options);
