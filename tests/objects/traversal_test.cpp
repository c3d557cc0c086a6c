// The visibility pass over small box levels: which cells a camera enters and
// in what order, which objects it lists, the view points of the first
// portals, and a comparison with a slow, literal version of the pass on many
// random cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "levelfixture.h"
#include "objects/camera.h"

namespace
{
    XVector P(float x, float y, float z) { return XVector(x, y, z, 1.0f); }

    std::vector<Cell*> Cells(fixture::Level& level, std::initializer_list<size_t> indices)
    {
        std::vector<Cell*> cells;
        for (size_t index : indices)
            cells.push_back(level.GetCell(index));
        return cells;
    }

    std::vector<SceneObject*> Sorted(std::vector<SceneObject*> objects)
    {
        std::sort(objects.begin(), objects.end(), std::less<SceneObject*>());
        return objects;
    }

    // The pass as written: a fresh frustum and outline for every portal, the
    // facing direction asked anew at every portal, every linked cell handed
    // to the recursion (which rejects entered cells itself).
    struct Reference
    {
        std::vector<Cell*> visited;
        std::vector<SceneObject*> visible;
        std::vector<XVector> viewPoints;

        void Visit(Camera& camera, const Frustum& frustum, Cell* cell)
        {
            if (std::find(visited.begin(), visited.end(), cell) != visited.end())
                return;
            visited.push_back(cell);
            for (SceneObject* object : cell->m_Objects)
            {
                if (object->IsInFrustum(frustum))
                    visible.push_back(object);
            }
            for (Portal* portal : cell->m_Portals)
            {
                if (!portal->Faces(camera.GetForward()))
                    continue;
                Cell* next = portal->GetLinkedCell();
                if (!next)
                    continue;
                const int classify = frustum.Classify(portal->m_Vertices);
                if (classify == INSIDE)
                {
                    Visit(camera, Frustum(camera.m_vPosition, portal->m_Vertices), next);
                }
                else if (classify == STRADDLING)
                {
                    PointList clipped;
                    frustum.Clip(clipped, portal->m_Vertices);
                    if (clipped.size() >= 3)
                        Visit(camera, Frustum(camera.m_vPosition, clipped), next);
                }
            }
        }

        // From the camera's settled position and cell.
        explicit Reference(Camera& camera)
        {
            Frustum view;
            PointList nearRectangle;
            view.FromCamera(nearRectangle, camera.m_vPosition, camera.GetForward(), camera.GetUp(),
                            camera.GetAspect(), camera.m_fFov, camera.m_fNear);
            Cell* own = camera.GetCell();
            for (SceneObject* object : own->m_Objects)
            {
                if (object->GetObjectType() != OBJ_CAMERA && object->IsInFrustum(view))
                    visible.push_back(object);
            }
            visited.push_back(own);
            for (Portal* portal : own->m_Portals)
            {
                if (!portal->GetLinkedCell())
                    continue;
                PointList points;
                const Frustum through = portal->ViewThrough(camera.m_vPosition, nearRectangle, points, Frustum(view));
                if (through.GetPlaneCount() < 4)
                    continue;
                viewPoints.insert(viewPoints.end(), points.begin(), points.end());
                Visit(camera, through, portal->GetLinkedCell());
            }
            visible = Sorted(visible);
        }
    };
}

TEST(Traversal, CellsAreEnteredInDepthFirstPortalOrder)
{
    using fixture::X_MAX;
    using fixture::X_MIN;
    using fixture::Z_MAX;
    using fixture::Z_MIN;
    // L: cell 0 [0,1]^3 opens at z = 0 into the corridor 1 (z in [-2, 0]),
    // then 2 (z in [-3, -2]), which turns at x = 1 into 3 (x in [1, 3]).
    const std::vector<fixture::Box> lShape = {
        {P(0, 0, 0), P(1, 1, 1), {Z_MIN}},
        {P(0, 0, -2), P(1, 1, 0), {Z_MAX, Z_MIN}},
        {P(0, 0, -3), P(1, 1, -2), {Z_MAX, X_MAX}},
        {P(1, 0, -3), P(3, 1, -2), {X_MIN}},
    };
    // A loop of four around a pillar-free square: 0 [0,1]x[0,1] in xz, 1 to
    // its +x, 2 below 1 (-z), 3 below 0; 0 lists the opening into 1 first.
    const std::vector<fixture::Box> loop = {
        {P(0, 0, 0), P(1, 1, 1), {X_MAX, Z_MIN}},
        {P(1, 0, 0), P(2, 1, 1), {X_MIN, Z_MIN}},
        {P(1, 0, -1), P(2, 1, 0), {Z_MAX, X_MIN}},
        {P(0, 0, -1), P(1, 1, 0), {Z_MAX, X_MAX}},
    };
    std::vector<fixture::Box> loopOtherWay = loop;
    loopOtherWay[0].openings = {Z_MIN, X_MAX};

    struct Case
    {
        const char* name;
        const std::vector<fixture::Box>* boxes;
        size_t cell;
        XVector position;
        float yaw;
        std::initializer_list<size_t> visited;
    };
    const std::vector<fixture::Box> row = fixture::Row(3);
    const std::vector<fixture::Box> closed = {{P(0, 0, 0), P(1, 1, 1), {}}};
    const Case cases[] = {
        {"down the row", &row, 0, P(0.5f, 0.5f, 0.9f), 0, {0, 1, 2}},
        {"row, from the middle", &row, 1, P(0.5f, 0.5f, -0.1f), 0, {1, 2}},
        {"row, back from the far end", &row, 2, P(0.5f, 0.5f, -1.9f), 180, {2, 1, 0}},
        {"row, facing the end wall", &row, 0, P(0.5f, 0.5f, 0.1f), 180, {0}},
        // Some corner rays miss the opening's plane and its centre is not
        // ahead: not entered this frame.
        {"row, looking across the opening", &row, 0, P(0.5f, 0.5f, 0.5f), 90, {0}},
        {"closed cell", &closed, 0, P(0.5f, 0.5f, 0.5f), 0, {0}},
        {"L, down the corridor and round the corner", &lShape, 0, P(0.5f, 0.5f, 0.9f), 0, {0, 1, 2, 3}},
        {"L, back round the corner", &lShape, 3, P(2.5f, 0.5f, -2.5f), 90, {3, 2, 1}},
        {"loop, first opening first", &loop, 0, P(0.5f, 0.5f, 0.9f), -40, {0, 1, 2, 3}},
        {"loop, other opening first", &loopOtherWay, 0, P(0.5f, 0.5f, 0.9f), -40, {0, 3, 2, 1}},
    };
    for (const Case& c : cases)
    {
        fixture::Level level(*c.boxes);
        fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(c.cell), c.position, c.yaw);
        camera->UpdateVisibility();
        EXPECT_EQ(camera->m_VisitedCells, Cells(level, c.visited)) << c.name;
        if (c.visited.size() == 1)
            EXPECT_TRUE(g_PortalViewPoints.empty()) << c.name;
        else
            EXPECT_FALSE(g_PortalViewPoints.empty()) << c.name;
    }
}

TEST(Traversal, ACellReachedTwiceIsEnteredOnceWithTheFirstPathsVolume)
{
    // The loop above: cell 2 is reached through 1 and through 3. The point
    // lies in 2 where only the path through 3 sees it.
    using fixture::X_MAX;
    using fixture::X_MIN;
    using fixture::Z_MAX;
    using fixture::Z_MIN;
    for (bool throughThreeFirst : {false, true})
    {
        fixture::Level level({
            {P(0, 0, 0), P(1, 1, 1), throughThreeFirst ? std::vector<fixture::Side>{Z_MIN, X_MAX}
                                                       : std::vector<fixture::Side>{X_MAX, Z_MIN}},
            {P(1, 0, 0), P(2, 1, 1), {X_MIN, Z_MIN}},
            {P(1, 0, -1), P(2, 1, 0), {Z_MAX, X_MIN}},
            {P(0, 0, -1), P(1, 1, 0), {Z_MAX, X_MAX}},
        });
        SceneObject point(level.GetCell(2));
        point.GetObjectType() = OBJ_POINT;
        point.GetPosition() = P(1.1f, 0.5f, -0.9f);
        fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0.5f, 0.5f, 0.9f), -40.0f);
        camera->UpdateVisibility();
        EXPECT_EQ(std::count(camera->m_VisitedCells.begin(), camera->m_VisitedCells.end(), level.GetCell(2)), 1);
        EXPECT_EQ(camera->HasVisibleObject(&point), throughThreeFirst);
    }
}

TEST(Traversal, ListsTheObjectsInsideThePathsThatReachThem)
{
    using fixture::X_MAX;
    using fixture::X_MIN;
    using fixture::Z_MAX;
    using fixture::Z_MIN;
    // The L of the test above: 0, the corridor 1 and 2, the turn into 3.
    fixture::Level level({
        {P(0, 0, 0), P(1, 1, 1), {Z_MIN}},
        {P(0, 0, -2), P(1, 1, 0), {Z_MAX, Z_MIN}},
        {P(0, 0, -3), P(1, 1, -2), {Z_MAX, X_MAX}},
        {P(1, 0, -3), P(3, 1, -2), {X_MIN}},
    });
    Sphere first(level.GetCell(0), P(0.5f, 0.5f, 0.3f));
    Sphere corridor(level.GetCell(1), P(0.5f, 0.5f, -1.0f));
    Sphere corner(level.GetCell(2), P(0.5f, 0.5f, -2.5f));
    // In the last cell: one point seen round the corner, one hidden by it.
    SceneObject seen(level.GetCell(3));
    seen.GetObjectType() = OBJ_POINT;
    seen.GetPosition() = P(1.1f, 0.5f, -2.9f);
    SceneObject hidden(level.GetCell(3));
    hidden.GetObjectType() = OBJ_POINT;
    hidden.GetPosition() = P(2.9f, 0.5f, -2.1f);
    // Just behind the camera in its own cell.
    SceneObject behind(level.GetCell(0));
    behind.GetObjectType() = OBJ_POINT;
    behind.GetPosition() = P(0.5f, 0.5f, 0.98f);

    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0.5f, 0.5f, 0.9f), 0.0f);
    fixture::CameraPtr other = fixture::MakeCamera(level.GetCell(1), P(0.5f, 0.5f, -0.5f), 0.0f);
    camera->UpdateVisibility();
    EXPECT_EQ(camera->m_VisitedCells, Cells(level, {0, 1, 2, 3}));
    EXPECT_EQ(camera->m_VisibleObjects, Sorted({&first, &corridor, &corner, &seen}));
    EXPECT_FALSE(camera->HasVisibleObject(other.get())) << "cameras are never listed";

    // Turned round: only the own cell, and the point behind is now ahead.
    camera->m_Angles.SetY(180.0f);
    camera->UpdateVisibility();
    EXPECT_EQ(camera->m_VisitedCells, Cells(level, {0}));
    EXPECT_EQ(camera->m_VisibleObjects, std::vector<SceneObject*>{&behind});
}

TEST(Traversal, AViewWhollyInsideAPortalKeepsTheCamerasOwnVolume)
{
    fixture::Level level({{P(-2, -2, 0), P(2, 2, 4), {fixture::Z_MIN}}, {P(-2, -2, -4), P(2, 2, 0), {fixture::Z_MAX}}});
    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0, 0, 0.5f), 0.0f);
    camera->UpdateVisibility();
    Frustum view;
    PointList nearRectangle;
    view.FromCamera(nearRectangle, camera->m_vPosition, camera->GetForward(), camera->GetUp(), 1.0f, 45.0f, 0.05f);
    ASSERT_EQ(g_PortalViewPoints.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g_PortalViewPoints[i].x, nearRectangle[i].x);
        EXPECT_EQ(g_PortalViewPoints[i].y, nearRectangle[i].y);
        EXPECT_EQ(g_PortalViewPoints[i].z, nearRectangle[i].z);
    }
    EXPECT_EQ(camera->m_VisitedCells, Cells(level, {0, 1}));
}

TEST(Traversal, DeeperPortalsMustFaceAgainstTheCamerasDirection)
{
    // Entered from cell 0 with a volume that contains everything, the
    // opening into cell 1 (normal +z) is followed only while the facing
    // direction's dot product with that normal stays below 0.3.
    struct Case
    {
        float yaw;
        bool entered;
    };
    const Case cases[] = {{0, true}, {90, true}, {106.5f, true}, {108.5f, false}, {180, false}};
    fixture::Level level(fixture::Row(2));
    for (const Case& c : cases)
    {
        fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0.5f, 0.5f, 0.5f), c.yaw);
        camera->VisitCell(Frustum(), level.GetCell(0));
        EXPECT_EQ(camera->HasVisitedCell(level.GetCell(1)), c.entered) << "yaw " << c.yaw;
    }
}

TEST(Traversal, AClipThatLeavesNoAreaEntersNothing)
{
    // A volume that touches the opening into cell 1 only at its corner
    // (0, 0, 0): the corner counts as inside, so the outline straddles, but
    // clipping keeps nothing of it.
    fixture::Level level(fixture::Row(2));
    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0.5f, 0.5f, 0.5f), 0.0f);
    Frustum corner;
    Plane plane;
    corner.m_Planes.push_back(plane); // stands for the near plane; never clipped by
    plane.nx = -1.0f;
    corner.m_Planes.push_back(plane);
    plane.nx = 0.0f;
    plane.ny = -1.0f;
    corner.m_Planes.push_back(plane);
    ASSERT_EQ(corner.Classify(level.GetPortal(0, 0)->m_Vertices), STRADDLING);

    camera->VisitCell(corner, level.GetCell(0));
    EXPECT_EQ(camera->m_VisitedCells, Cells(level, {0}));
}

TEST(Traversal, MatchesTheLiteralPassOnRandomCameras)
{
    fixture::Level level(fixture::Grid(3));
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::unique_ptr<SceneObject>> objects;
    for (size_t i = 0; i < level.m_Cells.size(); ++i)
    {
        const XVector& corner = level.m_Cells[i].m_Vertices[0]; // the box's low corner
        for (int k = 0; k < 3; ++k)
        {
            const XVector at = P(corner.x + unit(random), corner.y + unit(random), corner.z + unit(random));
            objects.emplace_back(new Sphere(&level.m_Cells[i], at));
            objects.back()->SetRadius(0.02f + 0.2f * unit(random));
            objects.emplace_back(new SceneObject(&level.m_Cells[i]));
            objects.back()->GetObjectType() = OBJ_POINT;
            objects.back()->GetPosition() = P(corner.x + unit(random), corner.y + unit(random), corner.z + unit(random));
        }
    }

    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0.5f, 0.5f, 0.5f), 0.0f);
    size_t deepest = 0;
    for (int trial = 0; trial < 2000; ++trial)
    {
        const size_t index = size_t(random() % level.m_Cells.size());
        const XVector& corner = level.m_Cells[index].m_Vertices[0];
        const XVector at = P(corner.x + 0.02f + 0.96f * unit(random), corner.y + 0.02f + 0.96f * unit(random),
                             corner.z + 0.02f + 0.96f * unit(random));
        camera->PlaceAt(&level.m_Cells[index], at, 360.0f * unit(random));
        camera->UpdateVisibility();

        const Reference expected(*camera);
        ASSERT_EQ(camera->m_VisitedCells, expected.visited) << "trial " << trial;
        ASSERT_EQ(camera->m_VisibleObjects, expected.visible) << "trial " << trial;
        ASSERT_EQ(g_PortalViewPoints.size(), expected.viewPoints.size()) << "trial " << trial;
        for (size_t i = 0; i < expected.viewPoints.size(); ++i)
        {
            ASSERT_EQ(g_PortalViewPoints[i].x, expected.viewPoints[i].x);
            ASSERT_EQ(g_PortalViewPoints[i].y, expected.viewPoints[i].y);
            ASSERT_EQ(g_PortalViewPoints[i].z, expected.viewPoints[i].z);
        }
        deepest = std::max(deepest, expected.visited.size());
    }
    // The comparison means something only if some passes went deep.
    EXPECT_GE(deepest, 5u);
}
