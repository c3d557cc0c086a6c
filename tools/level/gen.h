// quorlin-level gen: the level generator (box rooms joined by doorways).
#pragma once

// Runs the command; argv[0] is the command's name. Answers the exit status:
// 0 written, 1 the level could not be written, 2 a usage error.
int RunGen(int argc, char** argv);
