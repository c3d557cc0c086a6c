// The test bed's command line:
//
//   quorlin [LEVEL] [--start X Y Z [YAW]] [--pass designed|exact|pvs] [--help] [GLUT's own options]
//
// Every option is one row of a table (name, arguments, reader, help line), so
// the usage lists exactly what is read and a new option is one more row.
// GLUT's own options (-display, -geometry, ...) are rows too: they are handed
// to GLUT and nothing else is, so GLUT never sees a level's name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "world/portal.h"

struct ShellOptions
{
    // The level file; empty for the shell's "TestLevel.mod" in the working folder.
    std::string m_LevelFile;
    // --start: the camera's start point and yaw in degrees (0 faces north,
    // -z; 90 west).
    bool m_bStart = false;
    float m_fStartX = 0.0f, m_fStartY = 0.0f, m_fStartZ = 0.0f, m_fStartYaw = 0.0f;
    // --pass: the visibility pass the camera runs.
    VisibilityPass m_Pass = VisibilityPass::Designed;
    bool m_bHelp = false;
    // GLUT's options with their values, in the order given.
    std::vector<std::string> m_GlutArgs;
};

enum CommandLine
{
    COMMAND_RUN,
    COMMAND_HELP,  // --help: print the usage on standard output, exit 0
    COMMAND_ERROR, // print the reason and the usage on standard error, exit 2
};

// Reads argv[1..argc-1] into options; on COMMAND_ERROR error holds one line.
CommandLine ParseCommandLine(int argc, char** argv, ShellOptions& options, std::string& error);

// Reads --start from words[0] (the option's name) on, count words being
// left: X Y Z, and the next word as the yaw when it is a number. Answers the
// words used, or -1 with a one-line reason (a word meant as a number that
// is not a finite one, nan or 1e40, is named).
int ParseStart(char** words, int count, ShellOptions& options, std::string& error);

// The usage: the command line, every option, every key and mouse action.
void PrintUsage(FILE* out);
