// VisibleSet: what one visibility pass found.
//
// The cells entered, in the order entered; the objects seen in them, sorted
// by address, each once; the corners of the views through the openings of
// the eye's own cell, which the overview draws as rays; and how many times
// the pass walked a cell. Every live set is listed, sorted by address, in
// PointerRegistry<VisibleSet>, so that an object can ask whether any viewer
// saw it, and withdraw itself from every set when it goes. The buffers are
// reused from pass to pass: a warm pass allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "libmath/vector.h"
#include "libutil/libutil.h"

class Cell;
class SceneObject;

class VisibleSet : public PointerRegistry<VisibleSet>
{
public:
    VisibleSet() : PointerRegistry<VisibleSet>(this) {}

    // Empties the set for a new pass, keeping the buffers.
    void Clear()
    {
        m_Cells.clear();
        m_Objects.clear();
        m_ViewPoints.clear();
        m_nCellWalks = 0;
    }

    // Linear searches, as a viewer's callers ask them.
    bool HasCell(const Cell* cell) const;
    bool HasObject(const SceneObject* object) const;

    std::vector<Cell*> m_Cells;           // in the order entered
    std::vector<SceneObject*> m_Objects;  // sorted by address, each once
    std::vector<XVector> m_ViewPoints;    // corners of the views through the eye cell's openings
    size_t m_nCellWalks = 0;              // cells walked, the eye's own cell included
};
