// Cell and Polygon: the convex rooms of the level.
//
// A cell keeps its own vertex positions, its walls as polygons that carry
// their planes, its openings into neighbouring cells as portals, and the
// objects that are inside it now. Walls are wound counter-clockwise seen from
// inside, so every wall plane's normal points into the cell and a point
// inside the cell has a distance of at least 0 to all of them. Cells live by
// value in one list that is never resized after the level build, because
// portals, objects and cameras point into it. A cell owns its portals: they
// go with it, and a cell is moved, never copied, so that no two cells hold
// the same portal. It does not own the objects its list points to.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "libmath/vector.h"
#include "libportals/plane.h"

class SceneObject;
class Portal;
struct LevelVisibility;

struct Polygon
{
    // Indices into the owning cell's m_Vertices, counter-clockwise seen from
    // inside the cell.
    std::vector<uint16_t> m_Indices;
    // Built from the first three vertices; its normal points into the cell.
    Plane m_Plane;
};

class Cell
{
public:
    Cell() = default;
    // Deletes the portals.
    ~Cell();
    // The new cell takes the portals over and the moved-from one holds none.
    // A portal's m_pCell is not changed: cells are moved only while the list
    // is sized, before the portals are linked.
    Cell(Cell&& other) noexcept;
    Cell& operator=(Cell&& other) noexcept;
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    std::vector<XVector> m_Vertices;
    std::vector<Polygon> m_Polygons;
    std::vector<Portal*> m_Portals;
    std::vector<SceneObject*> m_Objects;
    // The number of the last visibility pass that entered the cell (a frame
    // stamp): a pass asks whether it has entered a cell with one compare,
    // not a search of the cells it listed, and starts with a number no cell
    // holds, so that nothing is cleared between passes. Numbers are never
    // used twice (64 bits do not wrap).
    mutable uint64_t m_nPassStamp = 0;
    // The level's own visibility between clusters of cells, when its file
    // carries one (a map imported from a BSP): one table shared by all the
    // level's cells, so that a pass handed only the eye's cell reaches it;
    // null otherwise. m_nCell is the cell's place in the level's list, which
    // the table's per-cell list follows (AttachVisibility sets both).
    std::shared_ptr<const LevelVisibility> m_pVisibility;
    uint32_t m_nCell = 0;
    // Where a pass that keeps more of a cell than its stamp keeps it: the
    // place in that pass's own table, good while the stamp is the pass's.
    mutable uint32_t m_nPassSlot = 0;

    // Draws every wall as one filled polygon with its plane's normal (which
    // faces into the cell, so the level is lit from inside). Sets no colour
    // or material: the current state applies.
    void Draw() const;

    // True when the point is at least margin away from every wall plane.
    // Portal planes are not tested. Walls lying in the plane `opening`, when
    // one is given, are left out: the point stands in a doorway cut into them.
    bool IsClear(const XVector& point, float margin, const Plane* opening = nullptr) const;

    // Adds to the accumulator's x and z the part of the direction that runs
    // along the one wall closer than margin (the wall's horizontal tangent,
    // not normalised). True when no wall is that close; false with one wall,
    // and false with x and z of the accumulator zeroed when a second wall is
    // that close (a corner: no slide). y and w are never changed. A wall cut
    // into pieces around a doorway is one wall: pieces lying in the plane of
    // one already met add nothing more. Walls in the plane `opening` are left
    // out, as for IsClear.
    bool Slide(const XVector& point, const XVector& direction, XVector& accumulator, float margin,
               const Plane* opening = nullptr) const;

private:
    void DeletePortals();
};
