// quorlin-vischeck's report: one level measured at its placements, and what
// the tool writes of it.
//
// One summary line per level goes to standard output: the cells entered,
// visible and wasted per placement, the share of placements and of pixels
// missed, and the worst placement with the --at arguments that measure it
// again. --list adds a line per placement with misses, and --save-worst
// writes the worst placement's two pictures as PPM files. Doubts about the
// measurement itself (pixels of entered cells drawn differently, cells too
// small for the eye) go to standard error.
#pragma once

#include <string>
#include <vector>

#include "tools/vischeck/options.h"

class Cell;

namespace Vischeck
{
    // A point this far outside a wall of its cell still counts as in it.
    const float kOnWall = 1e-4f;

    // False after one line on standard error when the level has nothing to
    // measure, or a wall that is not convex (its picture would be wrong), or
    // --at names no cell of it, or a point outside that cell.
    bool CanMeasure(const Options& options, const std::string& name, const std::vector<Cell>& cells);

    // Measures one level; prints its summary line. False after one line on
    // standard error when the level cannot be measured.
    bool CheckLevel(const Options& options, const std::string& name, std::vector<Cell>& cells);
}
