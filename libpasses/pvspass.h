// PvsPass: the cells the level's own visibility lists for the eye's cell,
// those of them whose bounds meet the view volume, as the engines of the
// Quake III family draw from a map's precomputed visibility.
//
// No portal is walked: the eye's cell's cluster's row names the clusters it
// may see (LevelVisibility), and each cell of those is kept when the box
// around its corners is not wholly outside one plane of the view volume. The
// eye's cell comes first, as every pass lists it, then the kept cells in the
// level's order. An eye cell without a cluster sees through the whole level,
// as those engines draw everything from outside the map's clusters; a cell
// without a cluster is seen from no other. A level whose file carries no
// visibility leaves the eye's cell alone. The pass adds no view points: it
// looks through no opening. The boxes are the pass's own, built the first
// time it meets the level.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "libpasses/pass.h"

struct LevelVisibility;

class PvsPass : public Pass
{
public:
    VisibilityPass Kind() const override { return VisibilityPass::Pvs; }
    void Run(const PassView& view, Cell* start, VisibleSet& visible) override;
    // Adds cell and the cells its cluster's row lists whose boxes meet
    // volume, each not listed yet.
    void VisitCell(const PassView& view, const Frustum& volume, Cell* cell, VisibleSet& visible) override;

    // Whether the box from low to high is not wholly outside one plane of
    // volume (a volume without planes holds everything).
    static bool BoxMeetsVolume(const XVector& low, const XVector& high, const Frustum& volume);

private:
    struct Box
    {
        XVector m_vLow, m_vHigh;
    };
    // Takes the level of cell: its visibility and its cells' boxes, built
    // again only when the level is another. False when the level carries no
    // visibility.
    bool TakeLevel(Cell& cell);
    // Lists the cells the row of cell's cluster names whose boxes meet
    // volume and that do not hold the stamp yet, with their objects in
    // volume; each listed cell takes the stamp.
    void AddListed(const Cell& cell, const Frustum& volume, uint64_t stamp, VisibleSet& visible);
    // Lists cell with its objects in volume, and gives it the stamp.
    static void Keep(Cell& cell, const Frustum& volume, uint64_t stamp, VisibleSet& visible);

    // Held so that a level let go cannot leave its address to the next one,
    // whose boxes would then be taken for its own.
    std::shared_ptr<const LevelVisibility> m_pLevel;
    Cell* m_pCells = nullptr; // the level's first cell
    std::vector<Box> m_Boxes; // by cell
};

// Empty when pass can run on the level of cells (named levelName in the
// message); otherwise the one line that says why not: the pvs pass needs the
// level's own visibility. The tools that take --pass refuse the level with
// it, with status 2, as they refuse a wrong command line.
std::string PassLevelFault(VisibilityPass pass, const std::vector<Cell>& cells, const std::string& levelName);
