// quorlin-level check: what is wrong with a level, cell by cell.
//
// The level is read and built by the test bed's own reader and level build,
// with hooks that go on past every fault the loader would stop at and tell
// what it would pass over in silence; the findings of tools/level/findings.h
// come on top. The output is one line per finding, naming the cell (record
// number from 1, and name) and what is wrong, then one summary line; or, with
// json, one JSON document holding the same.
#pragma once

#include <ostream>
#include <string>

// Exit statuses of the check.
enum CheckStatus
{
    CHECK_SOUND = 0,
    CHECK_FAULTS = 1,
    CHECK_UNREADABLE = 2, // the file cannot be opened or holds no record
};

// Checks a level given as its text; name stands for the file in messages.
// Writes the findings and the summary to out and answers the CheckStatus.
int CheckLevelText(const std::string& text, const std::string& name, std::ostream& out, bool json);

// The same for a file.
int CheckLevelFile(const std::string& path, std::ostream& out, bool json);

// Runs the command; argv[0] is the command's name. Answers the CheckStatus,
// or 2 for a usage error or a report that cannot be written.
int RunCheck(int argc, char** argv);
