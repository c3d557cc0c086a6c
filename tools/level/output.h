// Standard output that never reached its file.
//
// A level, an OBJ scene or a report written into a full disk, /dev/full or a
// closed file looks on the screen just like one written whole, and the
// programs' statuses said all was well. So every program beside the test bed
// ends its output by asking whether everything it wrote reached standard
// output, and a program whose output was lost says so and fails. The
// question covers both ways of writing there, std::cout and stdout.
#pragma once

// True when everything written to standard output so far has been written
// out; otherwise one line on standard error ("PROGRAM: standard output cannot
// be written: REASON", program being e.g. "quorlin-level check") and false.
// The line is written once, however often the question is asked.
bool OutputWritten(const char* program);
