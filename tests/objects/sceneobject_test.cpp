// Scene objects: cell registration, frustum tests by type, visibility as the
// cameras last saw it, the sphere's interfaces and drawing, and deletion
// while a camera still lists the object.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "glrecord.h"
#include "levelfixture.h"
#include "objects/camera.h"
#include "objects/sceneobject.h"
#include "points.h"

using namespace testkit;

namespace
{
    // A box from the origin to (1, 1, 1) whose empty third member lists no openings, so a level
    // built from it is one closed cell.
    fixture::Box UnitCube() { return {XVector(0, 0, 0, 1), XVector(1, 1, 1, 1), {}}; }

    // A frustum of the single plane y >= 0.
    Frustum AboveFloor()
    {
        Frustum frustum;
        Plane floor;
        floor.ny = 1.0f;
        // The frustum's only plane: a point at y = -1e-6 falls outside it, while the plain
        // Frustum() the tests also use has no planes at all.
        frustum.m_Planes.push_back(floor);
        return frustum;
    }
}

TEST(SceneObject, EveryInsertionKeepsTheCellListSortedByAddress)
{
    fixture::Level level({UnitCube()});
    Cell* cell = level.GetCell(0);
    std::vector<std::unique_ptr<Sphere>> spheres;
    for (int i = 0; i < 6; ++i)
    {
        // The same spot every time: each sphere is still its own entry.
        spheres.emplace_back(new Sphere(cell, XVector(0.5f, 0.5f, 0.5f, 1.0f)));
        // Each construction adds exactly one entry, so the count grows by one per pass. std::less
        // is used because it gives a total order over unrelated pointers where the built-in < does
        // not.
        ASSERT_EQ(cell->m_Objects.size(), size_t(i + 1));
        EXPECT_TRUE(std::is_sorted(cell->m_Objects.begin(), cell->m_Objects.end(), std::less<SceneObject*>()));
        // Six spheres share one position, yet each is listed once and none twice.
        EXPECT_EQ(std::count(cell->m_Objects.begin(), cell->m_Objects.end(), spheres.back().get()), 1);
        EXPECT_EQ(spheres.back()->GetCell(), cell);
    }
}

TEST(SceneObject, ContainmentDependsOnTheObjectType)
{
    // type overwrites the object's own type; emptyFrustum picks Frustum() instead of AboveFloor();
    // inside is the expected result.
    struct Case
    {
        int32_t type;
        float y;
        float radius;
        bool emptyFrustum;
        bool inside;
    };
    // Worked cases: a sphere at y = -0.5 with radius 0.5 lies exactly its radius below the plane
    // and still counts, while -0.5001 does not. A point at y = 0 counts whatever its radius.
    const Case cases[] = {
        {OBJ_SPHERE, -0.5f, 0.5f, false, true}, // exactly minus the radius still counts
        {OBJ_SPHERE, -0.5001f, 0.5f, false, false},
        {OBJ_SPHERE, 3.0f, 0.5f, false, true},
        {OBJ_SPHERE, -100.0f, 0.5f, true, true}, // no planes: contains everything
        {OBJ_POINT, 0.0f, 5.0f, false, true},    // on the plane; the radius plays no part
        {OBJ_POINT, -1e-6f, 5.0f, false, false},
        {OBJ_POINT, -100.0f, 0.0f, true, true},
        {OBJ_CAMERA, 1.0f, 0.5f, false, false}, // cameras are never inside
        {OBJ_CAMERA, 1.0f, 0.5f, true, false},
        {7, 1.0f, 0.5f, true, false}, // nor is any unknown type
        {1, 1.0f, 0.5f, true, false},
    };
    fixture::Level level({UnitCube()});
    for (const Case& c : cases)
    {
        // A fresh object for each case. Type and position are then set by assigning through the
        // references their getters return.
        SceneObject object(level.GetCell(0));
        object.GetObjectType() = c.type;
        object.GetPosition() = XVector(0.0f, c.y, 0.0f, 1.0f);
        object.SetRadius(c.radius);
        const Frustum frustum = c.emptyFrustum ? Frustum() : AboveFloor();
        EXPECT_EQ(object.IsInFrustum(frustum), c.inside) << "type " << c.type << " y " << c.y;
    }
}

TEST(Sphere, IsBuiltAsADrawableEntity)
{
    fixture::Level level({UnitCube()});
    // The fourth coordinate, 7, plays no part: SamePoint compares the position against P(0.25,
    // 0.5, 0.75), and the constructor sets the radius to 0.5.
    std::unique_ptr<Sphere> sphere(new Sphere(level.GetCell(0), XVector(0.25f, 0.5f, 0.75f, 7.0f)));
    EXPECT_EQ(sphere->GetObjectType(), OBJ_SPHERE);
    EXPECT_EQ(sphere->m_fRadius, 0.5f);
    EXPECT_PRED_FORMAT2(SamePoint, sphere->GetPosition(), P(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(sphere->GetType(), 16387);

    // The IRender base pointer is what g_RenderList holds. Construction registers it once, and the
    // reset below removes it.
    IRender* part = sphere.get();
    EXPECT_EQ(std::count(g_RenderList.begin(), g_RenderList.end(), part), 1);

    // out starts at a non-null value so the test can tell that a successful query overwrites it
    // and a failing one writes nullptr.
    void* out = reinterpret_cast<void*>(1);
    ASSERT_TRUE(sphere->QueryInterface(IID_RENDER, &out));
    EXPECT_EQ(static_cast<IRender*>(out), part);
    // Through the Node base too, as drawing code asks.
    Node* node = sphere.get();
    out = nullptr;
    ASSERT_TRUE(node->QueryInterface(IID_RENDER, &out));
    EXPECT_EQ(static_cast<IRender*>(out), part);

    out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(sphere->QueryInterface(IID_GAME_ENTITY, &out));
    EXPECT_EQ(out, nullptr);

    // After the reset, part is only compared as an address, never dereferenced.
    sphere.reset();
    EXPECT_EQ(std::count(g_RenderList.begin(), g_RenderList.end(), part), 0);
}

TEST(Sphere, RenderDrawsAScaledGlutSphere)
{
    fixture::Level level({UnitCube()});
    Sphere sphere(level.GetCell(0), XVector(1.5f, -2.0f, 0.25f, 1.0f));
    // Clears the recorded GL calls so only those made by Render are compared.
    glrecord::Reset();
    void* out = nullptr;
    ASSERT_TRUE(sphere.QueryInterface(IID_RENDER, &out));
    static_cast<IRender*>(out)->Render();
    // The matrix is pushed, moved to the position, scaled by the 0.5 radius, given a unit
    // glutSolidSphere (50 slices, 20 stacks), and popped again.
    const std::vector<std::string> expected = {
        glrecord::Call("glPushMatrix"),
        glrecord::Call("glTranslatef", {1.5, -2.0, 0.25}),
        glrecord::Call("glScalef", {0.5, 0.5, 0.5}),
        glrecord::Call("glutSolidSphere", {1.0, 50, 20}),
        glrecord::Call("glPopMatrix"),
    };
    EXPECT_EQ(glrecord::Texts(), expected);
}

TEST(SceneObject, PlainObjectsAndCamerasAreEntityObjectsWithoutARenderPart)
{
    fixture::Level level({UnitCube()});
    SceneObject object(level.GetCell(0));
    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), XVector(0.5f, 0.5f, 0.5f, 1.0f), 0.0f);
    // Both share one GetType value, which differs from a Sphere's 16387.
    EXPECT_EQ(object.GetType(), 16388);
    EXPECT_EQ(camera->GetType(), 16388);
    EXPECT_EQ(camera->GetObjectType(), OBJ_CAMERA);
    // Queried through the Node base, as drawing code does.
    for (Node* node : {static_cast<Node*>(&object), static_cast<Node*>(camera.get())})
    {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_FALSE(node->QueryInterface(IID_RENDER, &out));
        EXPECT_EQ(out, nullptr);
    }
}

TEST(SceneObject, IsVisibleReflectsTheCamerasLastPass)
{
    // One closed cell, 1 x 1 x 4, long in z.
    fixture::Level level({{XVector(0, 0, 0, 1), XVector(1, 1, 4, 1), {}}});
    Cell* cell = level.GetCell(0);
    Sphere ahead(cell, XVector(0.5f, 0.5f, 0.5f, 1.0f));
    Sphere behind(cell, XVector(0.5f, 0.5f, 3.5f, 1.0f));

    // With no camera registered, nothing is visible.
    ASSERT_EQ(PointerRegistry<Camera>::Count(), 0u);
    EXPECT_FALSE(ahead.IsVisible());

    // A camera in the middle of the long cell, looking down -z.
    fixture::CameraPtr first = fixture::MakeCamera(cell, XVector(0.5f, 0.5f, 2.0f, 1.0f), 0.0f);
    // Making a camera does not run its pass.
    EXPECT_FALSE(ahead.IsVisible()) << "no pass has run yet";

    // The camera at z = 2 faces -z, so it sees the sphere at z = 0.5 and not the one at z = 3.5
    // behind it.
    UpdateAllCameras();
    EXPECT_TRUE(ahead.IsVisible());
    EXPECT_FALSE(behind.IsVisible());

    // A second camera looking the other way sees the other sphere; a sphere
    // is visible while any camera lists it.
    fixture::CameraPtr second = fixture::MakeCamera(cell, XVector(0.5f, 0.5f, 2.0f, 1.0f), 180.0f);
    UpdateAllCameras();
    EXPECT_TRUE(ahead.IsVisible());
    EXPECT_TRUE(behind.IsVisible());
    // Destroying the first camera clears ahead's visibility at once, with no new pass.
    first.reset();
    EXPECT_FALSE(ahead.IsVisible());
    EXPECT_TRUE(behind.IsVisible());
}

// The application's DeleteAllObjects: every non-camera object is unlisted
// and deleted, and the next one moves up to its index.
static void DeleteAllObjects(std::vector<Cell>& cells)
{
    for (Cell& cell : cells)
    {
        // The header never advances i. It moves only past cameras, and once an object is unlisted
        // the next one takes over index i.
        for (size_t i = 0; i < cell.m_Objects.size();)
        {
            if (cell.m_Objects[i]->GetObjectType() == OBJ_CAMERA)
            {
                ++i;
                continue;
            }
            // The pointer is taken before UnlistObject shifts the vector.
            SceneObject* object = cell.m_Objects[i];
            UnlistObject(cell, object);
            // Each object deleted here must have come from new, as the spheres in the test below
            // do.
            delete object;
        }
    }
}

TEST(SceneObject, UnlistingTakesOutOnlyThatObjectAndKeepsTheOrder)
{
    fixture::Level level(fixture::Row(2));
    Cell* home = level.GetCell(0);
    std::vector<std::unique_ptr<Sphere>> spheres;
    for (int i = 0; i < 4; ++i)
        spheres.emplace_back(new Sphere(home, XVector(0.5f, 0.5f, 0.5f, 1.0f)));
    // The expected list is the current one without spheres[2], the rest keeping their order.
    std::vector<SceneObject*> expected = home->m_Objects;
    expected.erase(std::find(expected.begin(), expected.end(), spheres[2].get()));

    UnlistObject(*home, spheres[2].get());
    EXPECT_EQ(home->m_Objects, expected);
    // Not listed there: nothing changes.
    UnlistObject(*level.GetCell(1), spheres[1].get());
    EXPECT_EQ(home->m_Objects, expected);
    EXPECT_TRUE(level.GetCell(1)->m_Objects.empty());

    // This includes spheres[2], which is already unlisted; the list still ends up empty.
    for (const std::unique_ptr<Sphere>& sphere : spheres)
        UnlistObject(*home, sphere.get());
    EXPECT_TRUE(home->m_Objects.empty());
}

TEST(SceneObject, DeletedObjectsLeaveEveryCamerasVisibleList)
{
    fixture::Level level(fixture::Row(2));
    // Each camera looks across the shared opening, so both see all six spheres.
    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), XVector(0.5f, 0.5f, 0.9f, 1.0f), 0.0f);
    fixture::CameraPtr other = fixture::MakeCamera(level.GetCell(1), XVector(0.5f, 0.5f, -0.9f, 1.0f), 180.0f);
    for (int i = 0; i < 3; ++i)
    {
        // The spheres are never held by the test: DeleteAllObjects frees them.
        new Sphere(level.GetCell(0), XVector(0.5f, 0.5f, 0.4f, 1.0f));
        new Sphere(level.GetCell(1), XVector(0.5f, 0.5f, -0.5f, 1.0f));
    }
    UpdateAllCameras();
    ASSERT_EQ(camera->m_VisibleObjects.size(), 6u);
    ASSERT_EQ(other->m_VisibleObjects.size(), 6u);

    DeleteAllObjects(level.m_Cells);
    EXPECT_TRUE(camera->m_VisibleObjects.empty());
    EXPECT_TRUE(other->m_VisibleObjects.empty());
    // Only the cameras stay listed.
    ASSERT_EQ(level.GetCell(0)->m_Objects.size(), 1u);
    EXPECT_EQ(level.GetCell(0)->m_Objects[0], camera.get());
    ASSERT_EQ(level.GetCell(1)->m_Objects.size(), 1u);
    EXPECT_EQ(level.GetCell(1)->m_Objects[0], other.get());

    // A redisplay before the next pass draws the cells and no sphere.
    glrecord::Reset();
    // With no pass run since the deletion, drawing still issues the cells' vertices but no sphere.
    camera->DrawVisible();
    EXPECT_EQ(glrecord::Count("glutSolidSphere"), 0);
    EXPECT_GT(glrecord::Count("glVertex3f"), 0);
}

TEST(SceneObjectDeathTest, NeedsACell)
{
    // Constructing with a null cell must abort with a message matching "cell".
    EXPECT_DEATH({ SceneObject object(nullptr); }, "cell");
}
