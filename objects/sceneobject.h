// SceneObject: anything placed inside the level other than its walls.
//
// Every object belongs to one Cell and enters that cell's object list (kept
// sorted by address) when it is built; the visibility pass walks those lists
// and asks each object whether it lies inside the current frustum, and the
// object's type decides how. Objects are also nodes of the component layer
// and script entities. A Sphere is the one drawable object: it hands out its
// IRender part through QueryInterface. The camera is a SceneObject too
// (objects/camera.h).
#pragma once

#include <cstdint>

#include "libcomponents/node.h"
#include "libmath/vector.h"
#include "libportals/frustum.h"

class Cell;

// Values of SceneObject::m_nType.
enum ObjectType
{
    OBJ_SPHERE = 0,
    OBJ_POINT = 2,
    OBJ_CAMERA = 5
};

// Entity type values reported to scripts by IGameEntity::GetType.
enum EntityType
{
    ENTITY_SPHERE = 16387,
    ENTITY_OBJECT = 16388
};

class SceneObject : public Node, public IGameEntity
{
public:
    // Registers the object in cell's object list; the cell must be live.
    explicit SceneObject(Cell* cell);
    // Leaves the cell's list to whoever deletes the object, but withdraws the
    // object from every visible set (every camera's among them) so no viewer
    // keeps a dangling pointer until its next visibility pass.
    ~SceneObject() override;

    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Spheres test their bounding sphere, point objects their position; any
    // other type (the camera among them) is never inside. Inline: the
    // visibility passes ask it of every object in every cell they walk.
    bool IsInFrustum(const Frustum& frustum) const
    {
        switch (m_nType)
        {
        case OBJ_SPHERE:
            return frustum.ContainsSphere(m_vPosition, m_fRadius);
        case OBJ_POINT:
            return frustum.Contains(m_vPosition);
        default:
            return false;
        }
    }

    int32_t& GetObjectType() { return m_nType; }
    XVector& GetPosition() { return m_vPosition; }
    Cell* GetCell() const { return m_pCell; }
    void SetRadius(float radius) { m_fRadius = radius; }

    // True when some camera (some visible set) listed the object in its last
    // visibility pass.
    bool IsVisible() override;
    int32_t GetType() override;

    int32_t m_nType = -1; // each derived class sets its ObjectType; -1 is never inside a frustum
    XVector m_vPosition;  // (0, 0, 0, 1) until set
    Cell* m_pCell = nullptr;
    float m_fRadius = 0.0f; // bounding-sphere radius; set by the derived class or the creator
};

// Takes the object out of the object list of home, the cell it was built in
// (a camera that has walked on is still listed there), keeping the order of
// the others. The destructor leaves the list alone, so whoever deletes an
// object, or lets a local one go, unlists it first.
void UnlistObject(Cell& home, SceneObject* object);

class Sphere : public SceneObject, public IRender
{
public:
    Sphere(Cell* cell, const XVector& position);

    // IID_RENDER gives the sphere's IRender part; anything else as Node.
    bool QueryInterface(int identifier, void** out) override;
    void Render() override;
    int32_t GetType() override;
};
