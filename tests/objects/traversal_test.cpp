// The visibility pass over small box levels: which cells a camera enters and
// in what order, which objects it lists, the view points of the first
// portals, and a comparison with a slow, literal version of the pass on many
// random cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "levelfixture.h"
#include "objects/camera.h"
#include "objects/placement.h"
#include "points.h"
#include "world/boxlevel.h"

using namespace testkit;

namespace
{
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

    // Which rules the literal pass follows: either pass, and for the
    // designed one optionally the rules as they were before two faults were
    // mended (a surrounding outline taken as outside; a grazed portal that
    // fails the thresholds giving nothing at all).
    struct Rules
    {
        VisibilityPass pass = VisibilityPass::Designed;
        bool unmended = false;
    };

    // The pass as written: a fresh frustum and outline for every portal, the
    // facing direction (or the eye's side) asked anew at every portal, every
    // linked cell handed to the recursion (which rejects cells itself), the
    // path walked so far kept as a list.
    struct Reference
    {
        std::vector<Cell*> visited;
        std::vector<SceneObject*> visible;
        std::vector<XVector> viewPoints;
        Rules rules;
        size_t walks = 1; // cells walked, the camera's own cell included

        void Visit(Camera& camera, const Frustum& frustum, Cell* cell, std::vector<Cell*> path)
        {
            const bool entered = std::find(visited.begin(), visited.end(), cell) != visited.end();
            if (rules.pass == VisibilityPass::Designed && entered)
                return;
            if (std::find(path.begin(), path.end(), cell) != path.end())
                return;
            path.push_back(cell);
            ++walks;
            if (!entered)
                visited.push_back(cell);
            for (SceneObject* object : cell->m_Objects)
            {
                if (object->IsInFrustum(frustum))
                    visible.push_back(object);
            }
            for (Portal* portal : cell->m_Portals)
            {
                if (rules.pass == VisibilityPass::Designed && !portal->Faces(camera.GetForward()))
                    continue;
                if (rules.pass == VisibilityPass::Exact && !(portal->GetPlane().Distance(camera.m_vPosition) > 0))
                    continue;
                Cell* next = portal->GetLinkedCell();
                if (!next)
                    continue;
                OutlineClass classify = frustum.Classify(portal->m_Vertices);
                if (rules.unmended && classify == OutlineClass::Surrounds)
                    classify = OutlineClass::Outside;
                if (classify == OutlineClass::Inside || classify == OutlineClass::EdgeThrough)
                {
                    Visit(camera, Frustum(camera.m_vPosition, portal->m_Vertices), next, path);
                }
                else if (classify == OutlineClass::Straddling || classify == OutlineClass::Surrounds)
                {
                    PointList clipped;
                    frustum.Clip(clipped, portal->m_Vertices);
                    if (clipped.size() >= 3)
                        Visit(camera, Frustum(camera.m_vPosition, clipped), next, path);
                }
            }
        }

        // The volume through a portal of the camera's own cell: the grazing
        // rule written out here, the other four cases as the portal has them.
        Frustum Through(const XVector& eye, const Portal& portal, const PointList& nearRectangle, const Frustum& view,
                        PointList& points) const
        {
            PointList hits;
            Frustum prism;
            if (portal.ClassifyView(eye, nearRectangle, hits, prism) != ViewClass::SomeRaysAway)
                return portal.ViewThrough(eye, nearRectangle, points, Frustum(view));
            const XVector facing = view.m_Planes[0].GetNormal();
            if (rules.pass == VisibilityPass::Designed && Dot(portal.GetPlane().GetNormal(), facing) < 0.2f &&
                Dot(portal.GetCentre() - eye, facing) > 0.45f)
                return Frustum(eye, portal.m_Vertices);
            if (rules.unmended)
                return Frustum();
            PointList clipped;
            if (rules.pass == VisibilityPass::Exact)
                view.Clip(clipped, portal.m_Vertices); // the near plane left out
            else
                view.ClipWhole(clipped, portal.m_Vertices);
            if (clipped.size() < 3)
                return Frustum();
            points = clipped;
            return Frustum(eye, clipped);
        }

        // From the camera's settled position and cell.
        Reference(Camera& camera, Rules rules_ = Rules()) : rules(rules_)
        {
            Frustum view;
            PointList nearRectangle;
            view.FromCamera(nearRectangle, camera.m_vPosition, camera.GetForward(), camera.GetUp(), camera.GetAspect(),
                            camera.m_fFov, camera.GetFrameNear());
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
                const Frustum through = Through(camera.m_vPosition, *portal, nearRectangle, view, points);
                if (through.GetPlaneCount() < 4)
                    continue;
                viewPoints.insert(viewPoints.end(), points.begin(), points.end());
                Visit(camera, through, portal->GetLinkedCell(), {own});
            }
            visible = Sorted(visible);
            visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
        }
    };

    bool Has(const std::vector<Cell*>& cells, const Cell* cell)
    {
        return std::find(cells.begin(), cells.end(), cell) != cells.end();
    }

    std::vector<Cell*> SortedCells(std::vector<Cell*> cells)
    {
        std::sort(cells.begin(), cells.end(), std::less<Cell*>());
        return cells;
    }

    // A point of cell (i, j) of an open hall, margin (a share of the cell's
    // side) off its sides, floor and ceiling.
    XVector InHallCell(std::mt19937& random, size_t i, size_t j, float margin)
    {
        std::uniform_real_distribution<float> inside(margin, 1.0f - margin);
        return P(float(i) + inside(random), inside(random), -float(j) + inside(random));
    }

    // The cells whose floor or ceiling a grid of samples x samples pixels
    // of the camera's picture shows, in an open hall: the ray through a
    // pixel's centre meets the floor or the ceiling once, and nothing else
    // stands in its way. Hits nearer than the near plane are not drawn.
    std::vector<Cell*> CellsInPicture(Camera& camera, fixture::Hall& hall, int samples)
    {
        const XVector forward = camera.GetForward();
        const XVector up = camera.GetUp();
        const XVector right = Cross(forward, up);
        const float height = std::tan(camera.m_fFov / 360.0f * 3.14159265f);
        const float width = height * camera.GetAspect();
        const XVector& eye = camera.m_vPosition;
        const float size = float(hall.m_nCount);
        std::vector<Cell*> cells;
        for (int row = 0; row < samples; ++row)
        {
            for (int column = 0; column < samples; ++column)
            {
                const float across = (2.0f * (float(column) + 0.5f) / float(samples) - 1.0f) * width;
                const float upward = (1.0f - 2.0f * (float(row) + 0.5f) / float(samples)) * height;
                const XVector ray = forward + right * across + up * upward;
                if (ray.y == 0.0f)
                    continue;
                const float along = ((ray.y < 0.0f ? 0.0f : 1.0f) - eye.y) / ray.y;
                const float x = eye.x + ray.x * along, z = eye.z + ray.z * along;
                if (along < camera.GetFrameNear() || !(x >= 0.0f && x < size && z <= 1.0f && z > 1.0f - size))
                    continue;
                // 1 - z rounds up to the hall's size for a z just inside.
                const size_t last = hall.m_nCount - 1;
                Cell* cell = hall.GetCell(std::min(size_t(x), last), std::min(size_t(1.0f - z), last));
                if (!Has(cells, cell))
                    cells.push_back(cell);
            }
        }
        return cells;
    }

    // Whether point, in the plane of outline, lies at least margin inside it.
    bool InsideOutline(const PointList& outline, const XVector& normal, const XVector& point, float margin)
    {
        int side = 0;
        for (size_t i = 0; i < outline.size(); ++i)
        {
            const XVector edge = outline[(i + 1) % outline.size()] - outline[i];
            const float length = Length(edge);
            if (length == 0.0f)
                continue;
            const float off = Dot(Cross(edge, point - outline[i]), normal) / length;
            if (!(std::fabs(off) >= margin))
                return false;
            const int sign = off > 0.0f ? 1 : -1;
            if (side == 0)
                side = sign;
            else if (sign != side)
                return false;
        }
        return side != 0;
    }

    // The cells a ray from the eye (direction of unit length) shows, from
    // the eye's cell on: a cell is left through the face plane the ray runs
    // out of first, and entered beyond when that point lies margin inside a
    // linked portal. Where rounding could decide either way (the ray leaves
    // near an outline's edge, or through two planes at once) it is followed
    // no further, so every cell listed is one that is surely seen. A cell is
    // listed only when the ray is still inside it beyond the near plane;
    // the cells beyond may be seen all the same.
    std::vector<Cell*> CellsAlongRay(Cell* cell, const XVector& eye, const XVector& direction, float nearDistance)
    {
        const float kMargin = 1e-3f;
        std::vector<Cell*> cells;
        for (int step = 0; cell && step < 1000; ++step)
        {
            std::vector<Plane> planes;
            for (const Polygon& wall : cell->m_Polygons)
                planes.push_back(wall.m_Plane);
            for (const Portal* portal : cell->m_Portals)
                planes.push_back(portal->GetPlane());
            float leave = INFINITY;
            for (const Plane& plane : planes)
            {
                const float along = Dot(plane.GetNormal(), direction);
                if (along < 0.0f)
                    leave = std::min(leave, -plane.Distance(eye) / along);
            }
            if (leave == INFINITY)
                return cells;
            if (leave > nearDistance)
                cells.push_back(cell);
            // The planes the ray runs out through there: two that are not
            // one (walls beside an opening share its plane) make a corner.
            const XVector exit = eye + direction * leave;
            const Plane* out = nullptr;
            for (const Plane& plane : planes)
            {
                if (!(Dot(plane.GetNormal(), direction) < 0.0f) || !(std::fabs(plane.Distance(exit)) < kMargin))
                    continue;
                if (out && Dot(plane.GetNormal(), out->GetNormal()) < 0.9999f)
                    return cells;
                out = &plane;
            }
            Cell* next = nullptr;
            for (const Portal* portal : cell->m_Portals)
            {
                const Plane plane = portal->GetPlane();
                if (std::fabs(plane.Distance(exit)) < kMargin && Dot(plane.GetNormal(), direction) < 0.0f &&
                    InsideOutline(portal->m_Vertices, plane.GetNormal(), exit, kMargin))
                    next = portal->GetLinkedCell();
            }
            cell = next;
        }
        return cells;
    }

    // The cells a grid of samples x samples pixel centres of the camera's
    // picture shows, traced through the cells.
    std::vector<Cell*> CellsRaysShow(Camera& camera, int samples)
    {
        const XVector forward = camera.GetForward();
        const XVector up = camera.GetUp();
        const XVector right = Cross(forward, up);
        const float height = std::tan(camera.m_fFov / 360.0f * 3.14159265f);
        const float width = height * camera.GetAspect();
        std::vector<Cell*> cells;
        for (int row = 0; row < samples; ++row)
        {
            for (int column = 0; column < samples; ++column)
            {
                const float across = (2.0f * (float(column) + 0.5f) / float(samples) - 1.0f) * width;
                const float upward = (1.0f - 2.0f * (float(row) + 0.5f) / float(samples)) * height;
                const XVector ray = Normalise(forward + right * across + up * upward);
                // The near plane is at the frame's near distance along the facing direction.
                const float nearAlong = camera.GetFrameNear() / Dot(ray, forward);
                for (Cell* cell : CellsAlongRay(camera.GetCell(), camera.m_vPosition, ray, nearAlong))
                {
                    if (std::find(cells.begin(), cells.end(), cell) == cells.end())
                        cells.push_back(cell);
                }
            }
        }
        return cells;
    }

    // The camera's results equal the literal pass's, view points bit for bit.
    void ExpectSameAsReference(Camera& camera, const Reference& expected, const std::string& where)
    {
        ASSERT_EQ(camera.m_VisitedCells, expected.visited) << where;
        ASSERT_EQ(camera.m_VisibleObjects, expected.visible) << where;
        ASSERT_EQ(g_PortalViewPoints.size(), expected.viewPoints.size()) << where;
        for (size_t i = 0; i < expected.viewPoints.size(); ++i)
        {
            ASSERT_EQ(g_PortalViewPoints[i].x, expected.viewPoints[i].x) << where;
            ASSERT_EQ(g_PortalViewPoints[i].y, expected.viewPoints[i].y) << where;
            ASSERT_EQ(g_PortalViewPoints[i].z, expected.viewPoints[i].z) << where;
        }
    }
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
        // ahead: entered only if the camera's volume reaches the opening.
        {"row, looking across the opening", &row, 0, P(0.5f, 0.5f, 0.9f), 90, {0}},
        {"row, looking across the opening close by", &row, 0, P(0.5f, 0.5f, 0.3f), 90, {0, 1}},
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
            {P(0, 0, 0), P(1, 1, 1),
             throughThreeFirst ? std::vector<fixture::Side>{Z_MIN, X_MAX} : std::vector<fixture::Side>{X_MAX, Z_MIN}},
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
    EXPECT_PRED_FORMAT2(SamePoints, g_PortalViewPoints, nearRectangle);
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
    ASSERT_EQ(corner.Classify(level.GetPortal(0, 0)->m_Vertices), OutlineClass::Straddling);

    camera->VisitCell(corner, level.GetCell(0));
    EXPECT_EQ(camera->m_VisitedCells, Cells(level, {0}));
}

TEST(Traversal, ALargerOpeningSeenThroughASmallerOneIsEntered)
{
    // Three rooms going north: a 1 x 1 window at the eye, then a 5 x 5
    // opening. Through the window the opening surrounds the whole view, with
    // every corner and edge of it outside: the far room must still be entered.
    fixture::BuiltLevel level(MakeWindowLevel());
    std::vector<Cell>& cells = level.m_Cells;
    fixture::WindowSize window(600, 600);
    struct Case
    {
        XVector position;
        float yaw;
    };
    const Case cases[] = {{P(-5, 3, 5), 0}, {P(-5, 3, 8), 0}, {P(-4.8f, 3.1f, 6), 3}, {P(-5.2f, 2.9f, 4), -4}};
    for (const Case& c : cases)
    {
        for (VisibilityPass pass : {VisibilityPass::Designed, VisibilityPass::Exact})
        {
            fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], c.position, c.yaw);
            camera->SetPass(pass);
            camera->UpdateVisibility();
            const std::string where = std::string(VisibilityPassName(pass)) + " pass at z " +
                                      std::to_string(c.position.z) + ", yaw " + std::to_string(c.yaw);
            EXPECT_EQ(camera->m_VisitedCells, (std::vector<Cell*>{&cells[0], &cells[1], &cells[2]})) << where;
            Rules rules;
            rules.pass = pass;
            ExpectSameAsReference(*camera, Reference(*camera, rules), where);
        }

        // The literal pass with the old rule shows the fault: the far room
        // is not entered.
        fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], c.position, c.yaw);
        camera->UpdateVisibility();
        Rules unmended;
        unmended.unmended = true;
        const Reference old(*camera, unmended);
        EXPECT_EQ(old.visited, (std::vector<Cell*>{&cells[0], &cells[1]})) << "z " << c.position.z;
    }
}

TEST(Traversal, AWideOpeningSeenAcrossFromCloseByShowsTheNextBox)
{
    // Boxes 4 wide, open over their whole east and west walls; the start
    // point stands 0.45 from the first box's east opening. Looking through
    // it at an angle, some corner rays of the view run away from its plane
    // and its centre is not far enough ahead: the designed pass once saw
    // nothing through it though the whole picture lay beyond it.
    fixture::BuiltLevel level(MakeWideRowLevel(1, 4));
    std::vector<Cell>& cells = level.m_Cells;
    fixture::WindowSize window(600, 600);
    struct Case
    {
        size_t cell;
        XVector position;
        float yaw;     // negative turns east
        size_t behind; // the cell behind the opening looked through
    };
    const Case cases[] = {
        {0, P(-5, 3, 5), -40, 1},   {0, P(-5, 3, 5), -30, 1},      {0, P(-5, 3, 4), -35, 1},
        {0, P(-5, 3, 3), -20, 1},   {0, P(-5.2f, 2, 5), -42, 1},   {1, P(-1, 3, 5), -40, 2},
        {1, P(-4.1f, 3, 5), 40, 0}, {2, P(-0.1f, 3, 4.5f), 35, 1}, {3, P(3.9f, 1.5f, 5), 30, 2},
    };
    for (const Case& c : cases)
    {
        const std::string where = "cell " + std::to_string(c.cell) + " x " + std::to_string(c.position.x) + " z " +
                                  std::to_string(c.position.z) + " yaw " + std::to_string(c.yaw);
        for (VisibilityPass pass : {VisibilityPass::Designed, VisibilityPass::Exact})
        {
            fixture::CameraPtr camera = fixture::MakeCamera(&cells[c.cell], c.position, c.yaw);
            camera->SetPass(pass);
            camera->UpdateVisibility();
            ASSERT_EQ(camera->GetCell(), &cells[c.cell]) << where;
            EXPECT_TRUE(Has(camera->m_VisitedCells, &cells[c.behind])) << VisibilityPassName(pass) << ", " << where;
            EXPECT_FALSE(g_PortalViewPoints.empty()) << where;
            Rules rules;
            rules.pass = pass;
            ExpectSameAsReference(*camera, Reference(*camera, rules), where);
        }
        fixture::CameraPtr camera = fixture::MakeCamera(&cells[c.cell], c.position, c.yaw);
        camera->UpdateVisibility();
        Rules unmended;
        unmended.unmended = true;
        EXPECT_FALSE(Has(Reference(*camera, unmended).visited, &cells[c.behind])) << "old rule, " << where;
    }
}

TEST(Traversal, TheExactPassWalksACellWithWhatEveryPathBringsToIt)
{
    // Four boxes round a thin corner post, open to each other over nearly
    // whole walls:
    // 0 opens east into 1 and north into 3, and both open into 2, whose
    // north wall has a narrow door into 4. From 0 looking north-north-east,
    // the path through 1 reaches 2 first but sees only the far end of its
    // north wall; the door is seen only along the path through 3. The exact
    // pass walks 2 with what both paths bring, after 3 (nearer the eye).
    BoxLevel boxes;
    boxes.AddCell("start", 0, 4, 0, 4, 0, 4);
    boxes.AddCell("east", 4, 8, 0, 4, 0, 4);
    boxes.AddCell("corner", 4, 8, 0, 4, -4, 0);
    boxes.AddCell("north", 0, 4, 0, 4, -4, 0);
    boxes.AddCell("beyond", 4, 8, 0, 4, -8, -4);
    std::string error;
    ASSERT_TRUE(boxes.Connect(0, 1, 0.1f, 3.9f, 0, 4, error)) << error;
    ASSERT_TRUE(boxes.Connect(0, 3, 0.1f, 3.9f, 0, 4, error)) << error;
    ASSERT_TRUE(boxes.Connect(1, 2, 4.1f, 7.9f, 0, 4, error)) << error;
    ASSERT_TRUE(boxes.Connect(3, 2, -3.9f, -0.1f, 0, 4, error)) << error;
    ASSERT_TRUE(boxes.Connect(2, 4, 4.2f, 5.5f, 0, 4, error)) << error;
    fixture::BuiltLevel level(boxes);
    std::vector<Cell>& cells = level.m_Cells;
    fixture::WindowSize window(600, 600);
    // The start box lists its opening east before its opening north.
    ASSERT_EQ(cells[0].m_Portals.size(), 2u);
    ASSERT_EQ(cells[0].m_Portals[0]->GetLinkedCell(), &cells[1]);

    SceneObject point(&cells[2]);
    point.GetObjectType() = OBJ_POINT;
    point.GetPosition() = P(4.5f, 2, -3.5f); // seen through 3 only
    fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], P(0.8f, 2, 3.6f), -20.0f);

    camera->UpdateVisibility();
    ASSERT_EQ(camera->m_VisitedCells, (std::vector<Cell*>{&cells[0], &cells[1], &cells[2], &cells[3]}))
        << "the designed pass walks 2 on the first path only";
    EXPECT_FALSE(camera->HasVisibleObject(&point));

    camera->SetPass(VisibilityPass::Exact);
    camera->UpdateVisibility();
    EXPECT_EQ(camera->m_VisitedCells, (std::vector<Cell*>{&cells[0], &cells[1], &cells[3], &cells[2], &cells[4]}));
    EXPECT_TRUE(camera->HasVisibleObject(&point)) << "seen on the second path";
    EXPECT_EQ(camera->GetCellWalks(), 5u) << "each cell walked once";
    Rules rules;
    rules.pass = VisibilityPass::Exact;
    const Reference literal(*camera, rules);
    EXPECT_EQ(SortedCells(camera->m_VisitedCells), SortedCells(literal.visited)) << "as walking every path";
    EXPECT_EQ(camera->m_VisibleObjects, literal.visible);
    UnlistObject(cells[2], &point);
}

TEST(Traversal, MatchesTheLiteralPassOnRandomCameras)
{
    // The grid of unit cubes, and box levels whose openings differ in size.
    std::vector<std::unique_ptr<fixture::Level>> grids;
    grids.emplace_back(new fixture::Level(fixture::Grid(3)));
    fixture::BuiltLevel mixed(MakeMixedLevel(4, 4, 5));
    fixture::BuiltLevel wide(MakeWideRowLevel(1, 6));
    fixture::BuiltLevel window(MakeWindowLevel());
    fixture::WindowSize windowSize(600, 600);
    std::vector<std::vector<Cell>*> levels = {&grids[0]->m_Cells, &mixed.m_Cells, &wide.m_Cells, &window.m_Cells};

    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (size_t l = 0; l < levels.size(); ++l)
    {
        std::vector<Cell>& cells = *levels[l];
        std::vector<std::unique_ptr<SceneObject>> objects;
        std::vector<std::pair<XVector, XVector>> bounds;
        for (Cell& cell : cells)
        {
            XVector lo, hi;
            Placements::Bounds(cell, lo, hi);
            bounds.push_back({lo, hi});
            auto inside = [&]() {
                return P(lo.x + (hi.x - lo.x) * unit(random), lo.y + (hi.y - lo.y) * unit(random),
                         lo.z + (hi.z - lo.z) * unit(random));
            };
            for (int k = 0; k < 3; ++k)
            {
                objects.emplace_back(new Sphere(&cell, inside()));
                objects.back()->SetRadius(0.02f + 0.2f * unit(random));
                objects.emplace_back(new SceneObject(&cell));
                objects.back()->GetObjectType() = OBJ_POINT;
                objects.back()->GetPosition() = inside();
            }
        }
        // The camera at a random point of a random cell, facing anywhere,
        // and its pass run.
        const auto placeAnywhere = [&](Camera& camera) {
            const size_t index = size_t(random() % cells.size());
            const XVector& lo = bounds[index].first;
            const XVector& hi = bounds[index].second;
            const XVector at = P(lo.x + (hi.x - lo.x) * (0.02f + 0.96f * unit(random)),
                                 lo.y + (hi.y - lo.y) * (0.02f + 0.96f * unit(random)),
                                 lo.z + (hi.z - lo.z) * (0.02f + 0.96f * unit(random)));
            camera.PlaceAt(&cells[index], at, 360.0f * unit(random));
            camera.UpdateVisibility();
        };

        {
            // The exact pass gathers more than any one path brings: the
            // tests of the picture's rays hold it to what is seen instead.
            const VisibilityPass pass = VisibilityPass::Designed;
            fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], bounds[0].first, 0.0f);
            camera->SetPass(pass);
            Rules rules;
            rules.pass = pass;
            size_t deepest = 0;
            for (int trial = 0; trial < 1500; ++trial)
            {
                placeAnywhere(*camera);

                const Reference expected(*camera, rules);
                ExpectSameAsReference(*camera, expected,
                                      "level " + std::to_string(l) + ", " + VisibilityPassName(pass) + " pass, trial " +
                                          std::to_string(trial));
                if (HasFatalFailure())
                    return;
                deepest = std::max(deepest, expected.visited.size());
            }
            // The comparison means something only if some passes went deep.
            EXPECT_GE(deepest, 3u) << "level " << l;
        }
        {
            // The exact pass lists every object whose centre a ray of the
            // picture reaches, and has the literal pass's view points.
            fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], bounds[0].first, 0.0f);
            camera->SetPass(VisibilityPass::Exact);
            Rules rules;
            rules.pass = VisibilityPass::Exact;
            size_t seen = 0;
            for (int trial = 0; trial < 600; ++trial)
            {
                placeAnywhere(*camera);
                const std::string where = "level " + std::to_string(l) + ", exact pass, trial " + std::to_string(trial);
                ASSERT_PRED_FORMAT2(SamePoints, g_PortalViewPoints, Reference(*camera, rules).viewPoints) << where;
                Frustum view;
                PointList nearRectangle;
                view.FromCamera(nearRectangle, camera->m_vPosition, camera->GetForward(), camera->GetUp(),
                                camera->GetAspect(), camera->m_fFov, camera->GetFrameNear());
                for (const std::unique_ptr<SceneObject>& object : objects)
                {
                    const XVector centre = object->GetPosition();
                    if (!view.Contains(centre))
                        continue;
                    const XVector ray = Normalise(centre - camera->m_vPosition);
                    const float nearAlong = camera->GetFrameNear() / Dot(ray, camera->GetForward());
                    if (!Has(CellsAlongRay(camera->GetCell(), camera->m_vPosition, ray, nearAlong), object->GetCell()))
                        continue;
                    ++seen;
                    ASSERT_TRUE(camera->HasVisibleObject(object.get())) << where;
                }
            }
            EXPECT_GT(seen, 300u) << "level " << l;
        }
        for (Cell& cell : cells)
            cell.m_Objects.clear();
    }
}

TEST(Traversal, TheExactPassEntersEveryCellTheRaysOfThePictureReach)
{
    // Doors of every size, windows, openings that meet at corners, cells
    // with no wall and neighbours side by side: whatever a pixel's ray
    // passes through, cell by cell, the exact pass enters, wherever the
    // camera stands in its cell, however near an opening. The designed pass,
    // which enters a cell on the first path only, does not.
    std::vector<std::unique_ptr<fixture::Level>> grids;
    grids.emplace_back(new fixture::Level(fixture::Grid(3)));
    fixture::BuiltLevel mixed(MakeMixedLevel(4, 4, 5));
    fixture::BuiltLevel wide(MakeWideRowLevel(1, 6));
    fixture::BuiltLevel window(MakeWindowLevel());
    fixture::BuiltLevel openPlan(MakeOpenPlanLevel());
    fixture::WindowSize windowSize(600, 600);
    std::vector<std::vector<Cell>*> levels = {&grids[0]->m_Cells, &mixed.m_Cells, &wide.m_Cells, &window.m_Cells,
                                              &openPlan.m_Cells};
    std::mt19937 random(20261213);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    size_t designedMissed = 0;
    for (size_t l = 0; l < levels.size(); ++l)
    {
        std::vector<Cell>& cells = *levels[l];
        fixture::CameraPtr camera = fixture::MakeCamera(&cells[0], P(0, 0, 0), 0.0f);
        for (int trial = 0; trial < 200; ++trial)
        {
            Cell& cell = cells[random() % cells.size()];
            XVector lo, hi;
            Placements::Bounds(cell, lo, hi);
            const XVector at = P(lo.x + (hi.x - lo.x) * unit(random), lo.y + (hi.y - lo.y) * unit(random),
                                 lo.z + (hi.z - lo.z) * unit(random));
            const auto inside = [&](const Plane& plane) { return plane.Distance(at) > 1e-3f; };
            if (!std::all_of(cell.m_Polygons.begin(), cell.m_Polygons.end(),
                             [&](const Polygon& wall) { return inside(wall.m_Plane); }) ||
                !std::all_of(cell.m_Portals.begin(), cell.m_Portals.end(),
                             [&](const Portal* portal) { return inside(portal->GetPlane()); }))
                continue;
            camera->PlaceAt(&cell, at, 360.0f * unit(random));
            const std::vector<Cell*> seen = CellsRaysShow(*camera, 40);
            camera->SetPass(VisibilityPass::Exact);
            camera->UpdateVisibility();
            for (Cell* shown : seen)
            {
                ASSERT_TRUE(Has(camera->m_VisitedCells, shown))
                    << "level " << l << ", trial " << trial << ": cell " << (shown - cells.data()) << " from cell "
                    << (&cell - cells.data()) << " at " << at.x << " " << at.y << " " << at.z;
            }
            camera->SetPass(VisibilityPass::Designed);
            camera->UpdateVisibility();
            designedMissed += std::any_of(seen.begin(), seen.end(),
                                          [&](Cell* shown) { return !Has(camera->m_VisitedCells, shown); });
        }
    }
    // The check has teeth: the rays find cells the designed pass misses.
    EXPECT_GT(designedMissed, 5u);
}

TEST(Traversal, InAnOpenHallTheExactPassEntersNoMoreThanWalkingEveryPath)
{
    // Cells open on all four sides: a far cell is reached on many paths, and
    // portal corners lie on the planes of earlier volumes. Nothing stands
    // between the eye and an opening, so a rectangle the exact pass gathers
    // for a cell holds little that is not seen there: it enters no cell that
    // walking every path does not, with far fewer walks. (Walking every path
    // widens a volume to a whole opening that an edge passes through, so it
    // can enter more.)
    fixture::WindowSize window(600, 600);
    std::mt19937 random(20240612);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (size_t n : {3, 5})
    {
        fixture::Hall hall(n);
        fixture::CameraPtr camera = fixture::MakeCamera(hall.GetCell(0, 0), P(0.5f, 0.5f, 0.5f), 0.0f);
        camera->SetPass(VisibilityPass::Exact);
        Rules rules;
        rules.pass = VisibilityPass::Exact;
        size_t walks = 0, literalWalks = 0;
        for (int trial = 0; trial < 2000; ++trial)
        {
            const size_t i = random() % n, j = random() % n;
            camera->PlaceAt(hall.GetCell(i, j), InHallCell(random, i, j, 0.02f), 360.0f * unit(random));
            camera->UpdateVisibility();
            const Reference expected(*camera, rules);
            const std::string where =
                std::to_string(n) + " x " + std::to_string(n) + ", trial " + std::to_string(trial);
            for (Cell* cell : camera->m_VisitedCells)
                ASSERT_TRUE(Has(expected.visited, cell)) << where;
            ASSERT_PRED_FORMAT2(SamePoints, g_PortalViewPoints, expected.viewPoints) << where;
            walks += camera->GetCellWalks();
            literalWalks += expected.walks;
        }
        EXPECT_LT(walks, literalWalks) << "the exact pass walks a cell about once";
    }
}

TEST(Traversal, AnOpenHallIsWalkedAFewTimesPerCellNotOncePerPath)
{
    // From a corner looking along the diagonal the whole hall is in view, and
    // the paths to its far cells grow exponentially with its size. The exact
    // pass walks a cell with what all of them bring, again only when a path
    // found late brings more.
    fixture::WindowSize window(600, 600);
    Rules rules;
    rules.pass = VisibilityPass::Exact;
    for (size_t n : {8, 12, 16, 20})
    {
        fixture::Hall hall(n);
        fixture::CameraPtr corner = fixture::MakeCamera(hall.GetCell(0, 0), P(0.5f, 0.5f, 0.5f), -45.0f);
        corner->SetPass(VisibilityPass::Exact);
        corner->UpdateVisibility();
        const Reference literal(*corner, rules);
        ASSERT_EQ(corner->m_VisitedCells.size(), n * n);
        EXPECT_EQ(SortedCells(corner->m_VisitedCells), SortedCells(literal.visited)) << n;
        EXPECT_LE(corner->GetCellWalks(), 2 * n * n) << n;
        if (n == 20)
        {
            EXPECT_GT(literal.walks, 100 * n * n) << "walking every path";
        }
    }

    fixture::Hall hall(24);
    std::mt19937 random(24);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    fixture::CameraPtr camera = fixture::MakeCamera(hall.GetCell(0, 0), P(0.5f, 0.5f, 0.5f), -45.0f);
    camera->SetPass(VisibilityPass::Exact);
    size_t deepest = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        if (trial > 0)
        {
            const size_t i = random() % 24, j = random() % 24;
            camera->PlaceAt(hall.GetCell(i, j), InHallCell(random, i, j, 0.02f), 360.0f * unit(random));
        }
        camera->UpdateVisibility();
        const size_t entered = camera->m_VisitedCells.size();
        EXPECT_LE(camera->GetCellWalks(), 2 * entered) << "trial " << trial;
        deepest = std::max(deepest, entered);
    }
    EXPECT_EQ(deepest, 24u * 24u) << "the corner sees the whole hall";
}

TEST(Traversal, TheExactPassEntersEveryCellThePictureOfAnOpenHallShows)
{
    // Nothing stands in an open hall but its floor and ceiling, so what each
    // pixel shows can be worked out directly. The placements come as near
    // as 0.002 to the openings, nearer than the near plane: rays that cross
    // an opening there are seen beyond it.
    fixture::WindowSize window(600, 600);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (size_t n : {5, 12, 24})
    {
        fixture::Hall hall(n);
        fixture::CameraPtr camera = fixture::MakeCamera(hall.GetCell(0, 0), P(0.5f, 0.5f, 0.5f), 0.0f);
        size_t designedMissed = 0;
        for (int trial = 0; trial < 150; ++trial)
        {
            const size_t i = random() % n, j = random() % n;
            camera->PlaceAt(hall.GetCell(i, j), InHallCell(random, i, j, 0.002f), 360.0f * unit(random));
            const std::vector<Cell*> seen = CellsInPicture(*camera, hall, 150);
            camera->SetPass(VisibilityPass::Exact);
            camera->UpdateVisibility();
            for (Cell* cell : seen)
            {
                ASSERT_TRUE(Has(camera->m_VisitedCells, cell))
                    << n << " x " << n << ", trial " << trial << ": cell " << (cell - hall.m_Cells.data());
            }
            camera->SetPass(VisibilityPass::Designed);
            camera->UpdateVisibility();
            designedMissed +=
                std::any_of(seen.begin(), seen.end(), [&](Cell* cell) { return !Has(camera->m_VisitedCells, cell); });
        }
        // The check has teeth: walking each cell on the first path only, the
        // designed pass misses cells the picture shows.
        EXPECT_GT(designedMissed, 10u) << n << " x " << n;
    }
}
