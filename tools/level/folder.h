// Folders named where a file is wanted.
//
// A folder opens like a file on this system and then reads as nothing, or
// fails part way, so a folder given as a level or an OBJ scene was reported
// by what its content lacked ("holds no faces", "could not be read to its
// end"). The tools ask first and say what it is.
#pragma once

#include <string>

// True, after one line on standard error ("PROGRAM: PATH: is a directory"),
// when path names a folder.
bool RefuseFolder(const char* program, const std::string& path);
