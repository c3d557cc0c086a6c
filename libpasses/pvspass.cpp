// PvsPass (see pvspass.h).
#include "libpasses/pvspass.h"

#include <algorithm>
#include <cassert>

#include "objects/sceneobject.h"
#include "world/cell.h"
#include "world/levelvisibility.h"
#include "libutil/quote.h"

// Each plane is tested against one corner only, so a box outside the volume across two planes at
// once can still pass, but a box that meets the volume is never dropped.
bool PvsPass::BoxMeetsVolume(const XVector& low, const XVector& high, const Frustum& volume)
{
    // The corner farthest along each plane's normal is the box's last point
    // inside that plane: if even it lies behind, the whole box does.
    for (const Plane& plane : volume.m_Planes)
    {
        // For a plane whose normal is (1, -1, 0), the corner taken is (high.x, low.y, high.z).
        const XVector corner(plane.nx >= 0.0f ? high.x : low.x, plane.ny >= 0.0f ? high.y : low.y,
                             plane.nz >= 0.0f ? high.z : low.z, 1.0f);
        if (plane.Distance(corner) < 0.0f)
            return false;
    }
    return true;
}

bool PvsPass::TakeLevel(Cell& cell)
{
    // A level without visibility returns false, and Run then lists the eye's cell alone.
    if (!cell.m_pVisibility)
        return false;
    // The cells live in one list that is never resized once built, so the
    // first lies m_nCell places before any.
    Cell* first = &cell - cell.m_nCell;
    // The boxes are kept only while both the visibility and the cell list are the same ones; a
    // change in either rebuilds them all.
    if (cell.m_pVisibility == m_pLevel && first == m_pCells)
        return true;
    m_pLevel = cell.m_pVisibility;
    m_pCells = first;
    // The cluster table has one entry per cell, so i numbers the cells and their boxes alike.
    const size_t count = m_pLevel->m_CellClusters.size();
    assert(cell.m_nCell < count && "a cell's place lies in the level its visibility numbers");
    m_Boxes.assign(count, Box());
    for (size_t i = 0; i < count; ++i)
    {
        Box& box = m_Boxes[i];
        const std::vector<XVector>& corners = m_pCells[i].m_Vertices;
        // A cell without corners draws nothing: a point will do for it.
        box.m_vLow = box.m_vHigh = corners.empty() ? XVector(0.0f, 0.0f, 0.0f, 1.0f) : corners[0];
        for (const XVector& p : corners)
        {
            box.m_vLow = XVector(std::min(box.m_vLow.x, p.x), std::min(box.m_vLow.y, p.y),
                                 std::min(box.m_vLow.z, p.z), 1.0f);
            box.m_vHigh = XVector(std::max(box.m_vHigh.x, p.x), std::max(box.m_vHigh.y, p.y),
                                  std::max(box.m_vHigh.z, p.z), 1.0f);
        }
    }
    return true;
}

void PvsPass::AddListed(const Cell& cell, const Frustum& volume, uint64_t stamp, VisibleSet& visible)
{
    const LevelVisibility& level = *m_pLevel;
    // A negative cluster means the eye's cell has none, and the test below then lets every cell
    // through.
    const int32_t from = level.m_CellClusters[cell.m_nCell];
    const size_t count = level.m_CellClusters.size();
    for (size_t i = 0; i < count; ++i)
    {
        Cell& other = m_pCells[i];
        // A stamped cell is already listed, such as the eye's cell, which Run stamps before
        // calling.
        if (other.m_nPassStamp == stamp)
            continue;
        // Outside the clusters the eye sees the whole level.
        if (from >= 0 && !level.Sees(from, level.m_CellClusters[i]))
            continue;
        const Box& box = m_Boxes[i];
        // Only a cell whose box passes BoxMeetsVolume is kept, along with those of its objects
        // inside the volume.
        if (BoxMeetsVolume(box.m_vLow, box.m_vHigh, volume))
            Keep(other, volume, stamp, visible);
    }
}

void PvsPass::Keep(Cell& cell, const Frustum& volume, uint64_t stamp, VisibleSet& visible)
{
    // The stamp goes on first, so any later AddListed with the same stamp skips this cell. Unlike
    // StartIn, the camera object is not left out here.
    cell.m_nPassStamp = stamp;
    visible.m_Cells.push_back(&cell);
    ++visible.m_nCellWalks;
    for (SceneObject* object : cell.m_Objects)
    {
        if (object->IsInFrustum(volume))
            visible.m_Objects.push_back(object);
    }
}

void PvsPass::Run(const PassView& view, Cell* start, VisibleSet& visible)
{
    assert(start);
    PassSteps::StartIn(view, start, visible);
    if (TakeLevel(*start))
    {
        // A new stamp each run means stamps left on cells by earlier passes never match.
        const uint64_t stamp = PassSteps::NewStamp();
        start->m_nPassStamp = stamp;
        AddListed(*start, view.m_Volume, stamp, visible);
    }
    PassSteps::SortObjects(visible);
}

void PvsPass::VisitCell(const PassView& view, const Frustum& volume, Cell* cell, VisibleSet& visible)
{
    assert(cell);
    (void)view;
    // Every cell visible already lists takes the new stamp, so neither cell nor AddListed lists a
    // cell again; view is not used.
    const uint64_t stamp = PassSteps::NewStamp();
    for (const Cell* listed : visible.m_Cells)
        listed->m_nPassStamp = stamp;
    if (cell->m_nPassStamp != stamp)
        Keep(*cell, volume, stamp, visible);
    // When the level has no visibility, cell itself is still kept, but nothing else is added.
    if (TakeLevel(*cell))
        AddListed(*cell, volume, stamp, visible);
}

std::string PassLevelFault(VisibilityPass pass, const std::vector<Cell>& cells, const std::string& levelName)
{
    // The result is empty for every pass but Pvs. For Pvs it is empty only when the first cell
    // carries visibility, and an empty cell list gets the message.
    if (pass != VisibilityPass::Pvs || (!cells.empty() && cells[0].m_pVisibility))
        return std::string();
    return QuoteText(levelName) +
           ": --pass pvs needs the map's own visibility, which only a level imported from a BSP map carries";
}
