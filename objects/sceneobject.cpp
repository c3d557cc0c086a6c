// Scene objects: cell registration and unlisting, frustum tests by type,
// visibility as the viewers last saw it, and the sphere's drawing.
#include "objects/sceneobject.h"

#include <GL/glut.h>

#include <algorithm>
#include <cassert>
#include <functional>

#include "libpasses/visibleset.h"
#include "world/cell.h"

SceneObject::SceneObject(Cell* cell) : m_pCell(cell)
{
    assert(cell);
    std::vector<SceneObject*>& objects = cell->m_Objects;
    objects.push_back(this);
    std::sort(objects.begin(), objects.end(), std::less<SceneObject*>());
}

SceneObject::~SceneObject()
{
    // A dying camera's own visible set has already gone (a member dies
    // before the bases), so only live sets are touched here.
    for (VisibleSet* set : PointerRegistry<VisibleSet>::ms_Pointers)
    {
        std::vector<SceneObject*>& visible = set->m_Objects;
        visible.erase(std::remove(visible.begin(), visible.end(), this), visible.end());
    }
}

void UnlistObject(Cell& home, SceneObject* object)
{
    std::vector<SceneObject*>& objects = home.m_Objects;
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
}

bool SceneObject::IsVisible()
{
    for (const VisibleSet* set : PointerRegistry<VisibleSet>::ms_Pointers)
    {
        if (set->HasObject(this))
            return true;
    }
    return false;
}

int32_t SceneObject::GetType() { return ENTITY_OBJECT; }

Sphere::Sphere(Cell* cell, const XVector& position) : SceneObject(cell)
{
    m_nType = OBJ_SPHERE;
    m_vPosition = position; // x, y, z only: w stays 1
    m_fRadius = 0.5f;
}

bool Sphere::QueryInterface(int identifier, void** out)
{
    if (identifier == IID_RENDER)
    {
        *out = static_cast<IRender*>(this);
        return true;
    }
    return SceneObject::QueryInterface(identifier, out);
}

void Sphere::Render()
{
    glPushMatrix();
    glTranslatef(m_vPosition.x, m_vPosition.y, m_vPosition.z);
    glScalef(m_fRadius, m_fRadius, m_fRadius);
    glutSolidSphere(1.0, 50, 20);
    glPopMatrix();
}

int32_t Sphere::GetType() { return ENTITY_SPHERE; }
