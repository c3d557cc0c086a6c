// VisibleSet (see visibleset.h).
#include "libpasses/visibleset.h"

#include <algorithm>

// Both searches compare addresses only, in time linear in the list's length; the sorted order of
// m_Objects goes unused.
bool VisibleSet::HasCell(const Cell* cell) const
{
    return std::find(m_Cells.begin(), m_Cells.end(), cell) != m_Cells.end();
}

bool VisibleSet::HasObject(const SceneObject* object) const
{
    return std::find(m_Objects.begin(), m_Objects.end(), object) != m_Objects.end();
}
