// Pass (see pass.h): the kinds by name, and the steps every pass shares.
#include "libpasses/pass.h"

#include <algorithm>
#include <functional>

#include "libpasses/designedpass.h"
#include "libpasses/exactpass.h"
#include "libpasses/pvspass.h"
#include "objects/sceneobject.h"
#include "world/cell.h"

// Any kind other than Exact or Pvs, whatever its value, gets a DesignedPass.
std::unique_ptr<Pass> MakePass(VisibilityPass kind)
{
    if (kind == VisibilityPass::Exact)
        return std::unique_ptr<Pass>(new ExactPass());
    if (kind == VisibilityPass::Pvs)
        return std::unique_ptr<Pass>(new PvsPass());
    return std::unique_ptr<Pass>(new DesignedPass());
}

void PassSteps::StartIn(const PassView& view, Cell* start, VisibleSet& visible)
{
    visible.Clear();
    // Each object of the eye's cell is tested against the whole view volume, and the viewer's own
    // camera object is left out by its type.
    for (SceneObject* object : start->m_Objects)
    {
        if (object->m_nType != OBJ_CAMERA && object->IsInFrustum(view.m_Volume))
            visible.m_Objects.push_back(object);
    }
    visible.m_Cells.push_back(start);
    // The eye's cell is the only cell listed so far and counts as one walk; each pass adds its own
    // walks to this.
    visible.m_nCellWalks = 1;
}

Cell* PassSteps::LookThrough(const PassView& view, const Portal& portal, VisibilityPass kind, Frustum& through,
                             PointList& corners)
{
    Cell* next = portal.GetLinkedCell();
    // With no cell behind the portal the call returns before clearing corners or filling through,
    // so both keep what they held before.
    if (!next)
        return nullptr;
    corners.clear();
    portal.ViewThrough(view.m_vEye, view.m_NearRectangle, corners, view.m_Volume, through, kind);
    return next;
}

uint64_t PassSteps::NewStamp()
{
    // One counter serves every pass, so no two calls return the same stamp; the first stamp
    // returned is 1.
    static uint64_t s_nLast = 0;
    return ++s_nLast;
}

void PassSteps::SortObjects(VisibleSet& visible)
{
    std::vector<SceneObject*>& objects = visible.m_Objects;
    // Sorting by address puts repeats side by side, which std::unique needs since it drops only
    // adjacent duplicates; erase trims the leftover tail.
    std::sort(objects.begin(), objects.end(), std::less<SceneObject*>());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}
