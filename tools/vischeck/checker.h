// quorlin-vischeck's comparison: the pass's cells against the depth-tested
// truth, at one placement.
//
// The checker runs the pass exactly as the shell's camera does, then draws
// the frame twice with the camera's view: every cell (the truth) and only the
// cells the pass entered (what the shell shows). A pixel of the truth whose
// cell the pass did not enter is a miss, the shell shows a hole or a wrong
// wall there, unless drawing the cells in the other order shows an entered
// cell there or it is a crack one pixel wide between faces of entered cells.
// An entered cell that owns no pixel is waste: drawn for nothing, harmless
// but a cost. Every missed cell is attributed to a cause.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/placement.h"
#include "tools/vischeck/pictures.h"
#include "tools/vischeck/rays.h"
#include "world/portal.h"

class Camera;
class Cell;

namespace Vischeck
{
    // Why the pass missed a cell. The grazing rule (a portal of the camera's
    // own cell that some corner rays run away from is seen through whole or
    // not at all) is the pass's own approximation, and a cell behind a
    // missed cell is lost with it; any other miss points at the traversal.
    enum MissCause
    {
        MISS_GRAZING,
        MISS_BEHIND_MISSED,
        MISS_UNEXPLAINED
    };

    // What one placement shows.
    struct Measure
    {
        size_t m_nEntered = 0;
        size_t m_nVisible = 0;  // cells owning at least one pixel of the truth
        size_t m_nReached = 0;  // cells the picture's rays pass through (rays.h), when counted
        size_t m_nWasted = 0;   // entered cells owning none
        uint64_t m_nMissed = 0; // pixels whose cell the pass did not enter
        // Pixels whose cell was entered yet the pass picture shows something
        // else there. Walls cut into pieces around a doorway meet the floor
        // and ceiling at T-junctions, whose single-pixel cracks the
        // rasteriser may open in one picture and not the other; more than a
        // handful would be a fault of the drawing itself.
        uint64_t m_nMismatched = 0;
        // Missed pixels of cells that neither the grazing rule nor a missed
        // cell in front explains.
        uint64_t m_nUnexplained = 0;
        std::vector<size_t> m_MissedCells;
    };

    // One level with a camera set up as the shell's, and the pictures of one
    // placement.
    class Checker
    {
    public:
        // With rays, each placement also counts the cells the picture's rays
        // reach (Measure::m_nReached).
        Checker(std::vector<Cell>& cells, VisibilityPass pass, bool rays = true);
        ~Checker();
        Checker(const Checker&) = delete;
        Checker& operator=(const Checker&) = delete;

        // Runs the pass at the placement and compares its picture with the
        // truth.
        Measure Run(const Placement& placement);

        // Why the pass missed the cell, from the placement just run: the
        // corner rays' class at a portal of the camera's own cell that opens
        // into it (with the two numbers the grazing rule tests), or else the
        // facing test at a portal of an entered cell that opens into it. The
        // text, when asked for, says which.
        MissCause ExplainMiss(size_t cell, std::string* text) const;

        // Writes the placement's truth and pass pictures as the shell would
        // light them, each cell in its palette colour, the missed pixels of
        // the pass picture in magenta, to stem-truth.ppm and stem-pass.ppm.
        bool SavePictures(const Placement& placement, const std::string& stem);

    private:
        bool IsMissed(size_t pixel) const;
        bool IsEnteredCode(uint32_t code) const { return code != 0 && m_Entered[code - 1]; }
        // Counts the placement's pixels into the measure, cell by cell.
        void Compare(Measure& measure);
        size_t IndexOf(const Cell* cell) const;

        std::vector<Cell>& m_Cells;
        std::unique_ptr<Camera> m_pCamera;
        std::unique_ptr<CellPictures> m_pPictures;
        std::unique_ptr<RayCells> m_pRays;
        std::vector<char> m_Reached;
        std::vector<uint32_t> m_Truth;
        std::vector<uint32_t> m_TruthReversed;
        std::vector<uint32_t> m_Shown;
        std::vector<char> m_Entered;
        std::vector<uint64_t> m_PixelCounts;  // truth pixels per cell code
        std::vector<uint64_t> m_MissedCounts; // missed pixels per cell code
    };
}
