// Levels for the tests, loaded and built as the program does but quietly:
// the shipped level file, and the generated box levels built straight from
// their mesh records. Level text of a test's own goes through LoadLevel on a
// file of the test's, which is quiet unless given a stream.
#pragma once

#include <string>
#include <vector>

#include "world/boxlevel.h"
#include "world/cell.h"

namespace testlevel
{
    // The level file shipped with the program.
    extern const char* const kShippedFile;

    // Loads the shipped level into cells; false when it does not load.
    bool LoadShipped(std::vector<Cell>& cells);

    // Builds the cells of a box level from its mesh records and links their
    // portals, as the loader does for its file. False, with the reason, when
    // a cell's record cannot be made; cells is then empty.
    bool Build(const BoxLevel& level, std::vector<Cell>& cells, std::string& error);

    // The place of the box level's cell of that name; the level's cell count
    // (and a test failure) when there is none.
    size_t CellIndex(const BoxLevel& level, const std::string& name);
}
