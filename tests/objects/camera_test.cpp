// Camera: construction and the camera list, orientation and movement, the
// pixel viewport and the exact view calls, settling against the cell
// (crossing, clearance, slide, the refused untwinned portal) and drawing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "glrecord.h"
#include "levelfixture.h"
#include "objects/camera.h"
#include "points.h"

using namespace testkit;

namespace
{
    const float kEps = 1e-5f;

}

TEST(Camera, StartsUnturnedInItsCellAndInTheCameraList)
{
    fixture::Level level(fixture::Row(1));
    Cell* cell = level.GetCell(0);
    std::vector<std::unique_ptr<Camera>> cameras;
    for (int i = 0; i < 3; ++i)
    {
        cameras.emplace_back(new Camera(cell));
        const Camera& camera = *cameras.back();
        EXPECT_EQ(camera.m_nType, OBJ_CAMERA);
        EXPECT_EQ(camera.m_Angles.order, XYZ);
        EXPECT_EQ(camera.m_Angles.GetX() + camera.m_Angles.GetY() + camera.m_Angles.GetZ(), 0.0f);
        EXPECT_EQ(camera.m_vPrevPosition.x + camera.m_vPrevPosition.y + camera.m_vPrevPosition.z, 0.0f);
        EXPECT_EQ(camera.m_vPrevPosition.w, 1.0f);
        EXPECT_TRUE(camera.m_VisitedCells.empty());
        EXPECT_TRUE(camera.m_VisibleObjects.empty());
    }
    const std::vector<Camera*>& list = PointerRegistry<Camera>::ms_Pointers;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), std::less<Camera*>()));
    EXPECT_EQ(cell->m_Objects.size(), 3u);

    Camera* middle = list[1];
    for (std::unique_ptr<Camera>& camera : cameras)
    {
        if (camera.get() == middle)
            camera.reset();
    }
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::count(list.begin(), list.end(), middle), 0);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), std::less<Camera*>()));
}

TEST(Camera, SettersKeepTheirArgumentOrder)
{
    fixture::Level level(fixture::Row(1));
    Camera camera(level.GetCell(0));
    camera.SetPosition(-5.0f, 3.0f, 5.0f);
    EXPECT_PRED_FORMAT3(NearPoint, camera.m_vPosition, P(-5, 3, 5), kEps) << "position";
    EXPECT_PRED_FORMAT3(NearPoint, camera.m_vPrevPosition, P(-5, 3, 5), kEps) << "previous position";

    camera.SetProjection(45.0f, 0.05f, 50.0f);
    EXPECT_EQ(camera.m_fFov, 45.0f);
    EXPECT_EQ(camera.m_fNear, 0.05f);
    EXPECT_EQ(camera.m_fFar, 50.0f);

    camera.SetViewportFractions(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(camera.m_fViewWidth, 0.1f);
    EXPECT_EQ(camera.m_fViewHeight, 0.2f);
    EXPECT_EQ(camera.m_fViewX, 0.3f);
    EXPECT_EQ(camera.m_fViewY, 0.4f);

    // Reset clears the angles and the position, not the previous position,
    // the cell or the rotation order.
    camera.m_Angles = XEulerAngles(ZYX);
    camera.m_Angles.SetX(10.0f);
    camera.m_Angles.SetY(20.0f);
    camera.m_Angles.SetZ(30.0f);
    camera.Reset();
    EXPECT_EQ(camera.m_Angles.GetX(), 0.0f);
    EXPECT_EQ(camera.m_Angles.GetY(), 0.0f);
    EXPECT_EQ(camera.m_Angles.GetZ(), 0.0f);
    EXPECT_EQ(camera.m_Angles.order, ZYX);
    EXPECT_PRED_FORMAT3(NearPoint, camera.m_vPosition, P(0, 0, 0), kEps) << "reset position";
    EXPECT_PRED_FORMAT3(NearPoint, camera.m_vPrevPosition, P(-5, 3, 5), kEps) << "previous position after reset";
    EXPECT_EQ(camera.GetCell(), level.GetCell(0));
}

// Placing moves the camera between cells without settling: the cell, both
// positions and a pure yaw, while the camera stays listed where it was built.
TEST(Camera, PlaceAtSetsCellPositionsAndAPureYaw)
{
    fixture::Level level(fixture::Row(2));
    Camera camera(level.GetCell(0));
    camera.m_Angles.SetX(10.0f);
    camera.m_Angles.SetZ(30.0f);
    camera.m_vPosition = P(9, 9, 9);

    camera.PlaceAt(level.GetCell(1), P(0.5f, 0.25f, -0.5f), 135.0f);
    EXPECT_EQ(camera.GetCell(), level.GetCell(1));
    EXPECT_PRED_FORMAT2(SamePoint, camera.m_vPosition, P(0.5f, 0.25f, -0.5f));
    EXPECT_PRED_FORMAT3(NearPoint, camera.m_vPrevPosition, P(0.5f, 0.25f, -0.5f), kEps) << "previous position";
    EXPECT_EQ(camera.m_Angles.GetX(), 0.0f);
    EXPECT_EQ(camera.m_Angles.GetY(), 135.0f);
    EXPECT_EQ(camera.m_Angles.GetZ(), 0.0f);
    EXPECT_EQ(level.GetCell(0)->m_Objects.size(), 1u);
    EXPECT_TRUE(level.GetCell(1)->m_Objects.empty());

    // Settled where it was put: the move is accepted as it stands.
    camera.UpdateCell();
    EXPECT_EQ(camera.m_vPosition.z, -0.5f);
    EXPECT_EQ(camera.GetCell(), level.GetCell(1));
}

TEST(Camera, YawTurnsTheFacingDirectionAndMovementFollowsIt)
{
    struct Case
    {
        float yaw;
        XVector forward;
    };
    const Case cases[] = {
        {0.0f, P(0, 0, -1)},  {90.0f, P(-1, 0, 0)}, // turning left (A adds to the yaw) faces -x
        {180.0f, P(0, 0, 1)}, {-90.0f, P(1, 0, 0)}, {45.0f, P(-0.70710678f, 0, -0.70710678f)},
    };
    fixture::Level level(fixture::Row(1));
    for (const Case& c : cases)
    {
        Camera camera(level.GetCell(0));
        camera.m_Angles.Y() = c.yaw;
        EXPECT_PRED_FORMAT3(NearPoint, camera.GetForward(), c.forward, kEps) << "forward";
        EXPECT_PRED_FORMAT3(NearPoint, camera.GetUp(), P(0, 1, 0), kEps) << "up";

        camera.SetPosition(1.0f, 2.0f, 3.0f);
        camera.MoveForward(2.0f);
        camera.MoveUp(-0.5f);
        EXPECT_PRED_FORMAT3(NearPoint, camera.m_vPosition, P(1, 2, 3) + c.forward * 2.0f + P(0, -0.5f, 0), kEps)
            << "moved";
        EXPECT_PRED_FORMAT3(NearPoint, camera.m_vPrevPosition, P(1, 2, 3), kEps)
            << "moving leaves the accepted position";
    }
}

TEST(Camera, TurnedInPlaceItFacesExactlyWhereAFreshCameraFaces)
{
    // The camera keeps its rotation between calls: every change of an angle
    // or of the order must show at once, to the last bit (a zero angle of
    // either sign included, as the two turn the matrix differently).
    struct Turn
    {
        float x, y, z;
        RotationOrder order;
    };
    const Turn turns[] = {{0, 0, 0, XYZ},   {0, 30, 0, XYZ},  {0, 30, 0, XYZ},  {0, -0.0f, 0, XYZ}, {0, 0, 0, XYZ},
                          {10, 30, 0, XYZ}, {10, 30, 5, XYZ}, {10, 30, 5, ZYX}, {10, 30, 5, YXZ},   {0, 90, 0, XYZ}};
    fixture::Level level(fixture::Row(1));
    Camera turned(level.GetCell(0));
    for (const Turn& t : turns)
    {
        turned.m_Angles.X() = t.x;
        turned.m_Angles.Y() = t.y;
        turned.m_Angles.Z() = t.z;
        turned.m_Angles.order = t.order;
        Camera fresh(level.GetCell(0));
        fresh.m_Angles = turned.m_Angles;
        for (const auto& pair :
             {std::make_pair(turned.GetForward(), fresh.GetForward()), std::make_pair(turned.GetUp(), fresh.GetUp())})
        {
            const XVector& a = pair.first;
            const XVector& b = pair.second;
            EXPECT_TRUE(std::memcmp(&a, &b, sizeof(XVector)) == 0)
                << t.x << " " << t.y << " " << t.z << " order " << t.order << ": (" << a.x << ", " << a.y << ", " << a.z
                << ") against (" << b.x << ", " << b.y << ", " << b.z << ")";
        }
    }
}

TEST(Camera, TheWindowIsOneByOneUntilTheFirstReshape)
{
    EXPECT_EQ(g_nWindowWidth, 1);
    EXPECT_EQ(g_nWindowHeight, 1);
}

TEST(Camera, PixelViewportAndAspectComeFromTheWindowSize)
{
    struct Case
    {
        int32_t windowWidth, windowHeight;
        float width, height, x, y; // fractions, in SetViewportFractions order
        double viewport[4];        // x, y, width, height in pixels, truncated
        float aspect;
    };
    const Case cases[] = {
        {1, 1, 1.0f, 1.0f, 0.0f, 0.0f, {0, 0, 1, 1}, 1.0f}, // before the first reshape
        {600, 600, 1.0f, 1.0f, 0.0f, 0.0f, {0, 0, 600, 600}, 1.0f},
        {600, 600, 0.5f, 1.0f, 0.0f, 0.0f, {0, 0, 300, 600}, 0.5f},
        {601, 400, 0.5f, 0.5f, 0.5f, 0.5f, {300, 200, 300, 200}, 300.5f / 200.0f},
        {799, 3, 0.25f, 1.0f, 0.75f, 0.0f, {599, 0, 199, 3}, 199.75f / 3.0f},
    };
    fixture::Level level(fixture::Row(1));
    for (const Case& c : cases)
    {
        fixture::WindowSize window(c.windowWidth, c.windowHeight);
        Camera camera(level.GetCell(0));
        camera.SetViewportFractions(c.width, c.height, c.x, c.y);
        EXPECT_FLOAT_EQ(camera.GetAspect(), c.aspect);
        glrecord::Reset();
        camera.ApplyView();
        ASSERT_FALSE(glrecord::Calls().empty());
        EXPECT_EQ(glrecord::Texts()[0],
                  glrecord::Call("glViewport", {c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]}));
    }
}

TEST(Camera, ApplyViewSetsProjectionAndAYawOnlyView)
{
    fixture::WindowSize window(600, 600);
    fixture::Level level(fixture::Row(1));
    Camera camera(level.GetCell(0));
    camera.SetPosition(-5.0f, 3.0f, 5.0f);
    camera.SetProjection(45.0f, 0.05f, 50.0f);
    camera.SetViewportFractions(0.5f, 1.0f, 0.0f, 0.0f);
    camera.m_Angles.SetY(30.0f);
    camera.m_Angles.SetX(12.0f); // pitch and roll never enter the view
    camera.m_Angles.SetZ(7.0f);

    glrecord::Reset();
    camera.ApplyView();
    const std::vector<std::string> expected = {
        glrecord::Call("glViewport", {0, 0, 300, 600}),
        glrecord::Call("glMatrixMode", {GL_PROJECTION}),
        glrecord::Call("glLoadIdentity"),
        glrecord::Call("gluPerspective", {45.0, 0.5, double(0.05f), 50.0}),
        glrecord::Call("glMatrixMode", {GL_MODELVIEW}),
        glrecord::Call("glLoadIdentity"),
        glrecord::Call("glRotatef", {-30.0, 0, 1, 0}),
        glrecord::Call("glTranslatef", {5, -3, -5}),
    };
    EXPECT_EQ(glrecord::Texts(), expected);
}

// The settling level: cell 0 is the unit cube with openings at z = 0 (into
// cell 1, listed first) and x = 1 (into cell 2); its walls are x = 0, y = 0,
// y = 1 and z = 1.
class UpdateCellTest : public ::testing::Test
{
protected:
    UpdateCellTest()
        : m_Level({{P(0, 0, 0), P(1, 1, 1), {fixture::Z_MIN, fixture::X_MAX}},
                   {P(0, 0, -1), P(1, 1, 0), {fixture::Z_MAX}},
                   {P(1, 0, 0), P(2, 1, 1), {fixture::X_MIN}}})
    {
    }

    fixture::Level m_Level;
};

TEST_F(UpdateCellTest, CrossesPortalsAndSlidesAlongWalls)
{
    struct Case
    {
        const char* name;
        XVector start;
        float yaw;
        bool walk; // walk this distance along the facing direction ...
        float distance;
        XVector target; // ... or jump straight to this position
        size_t cell;
        XVector position;
        XVector previous;
    };
    const float s = 0.15f * 0.70710678f; // a 0.15 step at 45 degrees, per axis
    const Case cases[] = {
        {"clear move", P(0.5f, 0.5f, 0.5f), 0, false, 0, P(0.5f, 0.5f, 0.4f), 0, P(0.5f, 0.5f, 0.4f),
         P(0.5f, 0.5f, 0.4f)},
        {"no move", P(0.5f, 0.5f, 0.5f), 0, false, 0, P(0.5f, 0.5f, 0.5f), 0, P(0.5f, 0.5f, 0.5f), P(0.5f, 0.5f, 0.5f)},
        {"through the opening at z = 0", P(0.5f, 0.5f, 0.05f), 0, false, 0, P(0.5f, 0.5f, -0.05f), 1,
         P(0.5f, 0.5f, -0.05f), P(0.5f, 0.5f, -0.05f)},
        {"on the portal plane is no crossing", P(0.5f, 0.5f, 0.05f), 0, false, 0, P(0.5f, 0.5f, 0.0f), 0,
         P(0.5f, 0.5f, 0.0f), P(0.5f, 0.5f, 0.0f)},
        {"through the opening at x = 1", P(0.95f, 0.5f, 0.5f), 0, false, 0, P(1.05f, 0.5f, 0.5f), 2,
         P(1.05f, 0.5f, 0.5f), P(1.05f, 0.5f, 0.5f)},
        // Behind both portals the first listed decides; the point lies in
        // neither cell behind them, but the step leans into the wall x = 1,
        // which runs on in the cell behind the first: the step slides along
        // it there, as the facing direction (north) goes, and crosses.
        {"behind both portals, in no cell", P(0.95f, 0.5f, 0.05f), 0, false, 0, P(1.05f, 0.5f, -0.05f), 1,
         P(0.95f, 0.5f, 0.05f - 0.14142136f), P(0.95f, 0.5f, 0.05f - 0.14142136f)},
        // The margin is the step length, and a step that stops dead for it
        // is taken again in steps of the radius: head on, the camera gets as
        // near the wall as short frames would bring it.
        {"head on into a wall: no slide", P(0.2f, 0.5f, 0.5f), 90, true, 0.15f, P(0, 0, 0), 0, P(0.05f, 0.5f, 0.5f),
         P(0.05f, 0.5f, 0.5f)},
        {"into a wall at 45 degrees", P(0.2f, 0.5f, 0.5f), 45, true, 0.15f, P(0, 0, 0), 0, P(0.2f, 0.5f, 0.5f - s),
         P(0.2f, 0.5f, 0.5f - s)},
        {"into a corner", P(0.1f, 0.5f, 0.9f), 135, true, 0.12f, P(0, 0, 0), 0,
         P(0.1f - 0.04f * 0.70710678f, 0.5f, 0.9f + 0.04f * 0.70710678f),
         P(0.1f - 0.04f * 0.70710678f, 0.5f, 0.9f + 0.04f * 0.70710678f)},
        // Facing away from the wall at 45 degrees: the slide follows the
        // facing direction's part along the wall, not the step's.
        {"backwards along a wall", P(0.15f, 0.5f, 0.5f), -45, true, -0.15f, P(0, 0, 0), 0, P(0.15f, 0.5f, 0.5f - s),
         P(0.15f, 0.5f, 0.5f - s)},
        // A long step that would stop far from the wall goes all the way.
        {"long step near a wall", P(0.5f, 0.5f, 0.5f), 90, true, 0.3f, P(0, 0, 0), 0, P(0.2f, 0.5f, 0.5f),
         P(0.2f, 0.5f, 0.5f)},
        {"short step near a wall", P(0.5f, 0.5f, 0.5f), 90, true, 0.2f, P(0, 0, 0), 0, P(0.3f, 0.5f, 0.5f),
         P(0.3f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        fixture::CameraPtr camera = fixture::MakeCamera(m_Level.GetCell(0), c.start, c.yaw);
        if (c.walk)
            camera->MoveForward(c.distance);
        else
            camera->m_vPosition = c.target;
        camera->UpdateCell();
        EXPECT_EQ(camera->GetCell(), m_Level.GetCell(c.cell)) << c.name;
        EXPECT_PRED_FORMAT3(NearPoint, camera->m_vPosition, c.position, kEps) << c.name;
        EXPECT_PRED_FORMAT3(NearPoint, camera->m_vPrevPosition, c.previous, kEps) << c.name;
        // The camera moves between cells but stays in the list it was built in
        // (and whoever deletes an object takes it out of that list).
        EXPECT_EQ(m_Level.GetCell(0)->m_Objects, std::vector<SceneObject*>{camera.get()}) << c.name;
    }
}

TEST_F(UpdateCellTest, WalkingIntoAWallAtAnAngleKeepsSlidingAlongIt)
{
    // Small steps at 45 degrees into the wall x = 0: once there, the camera
    // runs along the wall at the step's part along it, its radius off it.
    for (float step : {0.002f, 0.01f, 0.04f})
    {
        fixture::CameraPtr camera = fixture::MakeCamera(m_Level.GetCell(0), P(0.1f, 0.5f, 0.9f), 45.0f);
        camera->SetRadius(0.05f);
        for (int i = 0; i < int(0.6f / step); ++i)
        {
            camera->MoveForward(step);
            camera->UpdateCell();
        }
        EXPECT_NEAR(camera->m_vPosition.z, 0.9f - 0.6f * 0.70710678f, step + 0.01f) << "step " << step;
        EXPECT_GE(camera->m_vPosition.x, 0.05f - kEps) << "step " << step;
        EXPECT_PRED_FORMAT3(NearPoint, camera->m_vPrevPosition, camera->m_vPosition, kEps)
            << "the slid position is accepted";
    }
}

TEST_F(UpdateCellTest, AStepThroughTheEdgeOfAnOpeningMustFitBehindIt)
{
    // Cell 2 (x 1..2) is entered through x = 1. A step that passes the plane
    // inside the opening but ends within the radius of cell 2's floor stays
    // in cell 0; one that ends clear of it crosses.
    const struct
    {
        float y;
        size_t cell;
    } cases[] = {{0.02f, 0}, {0.5f, 2}};
    for (const auto& c : cases)
    {
        fixture::CameraPtr camera = fixture::MakeCamera(m_Level.GetCell(0), P(0.97f, c.y, 0.5f), 0.0f);
        camera->SetRadius(0.05f);
        camera->m_vPosition = P(1.02f, c.y, 0.5f);
        camera->UpdateCell();
        EXPECT_EQ(camera->GetCell(), m_Level.GetCell(c.cell)) << "y " << c.y;
        EXPECT_EQ(camera->m_vPosition.x > 1.0f, c.cell == 2) << "y " << c.y;
    }
}

TEST(Camera, RefusesToCrossAnOpeningWithNoCellBehindIt)
{
    // One cube whose opening at z = 0 leads nowhere, and whose opening at
    // x = 1 leads into a second cube.
    fixture::Level level(
        {{P(0, 0, 0), P(1, 1, 1), {fixture::Z_MIN, fixture::X_MAX}}, {P(1, 0, 0), P(2, 1, 1), {fixture::X_MIN}}});
    ASSERT_EQ(level.GetPortal(0, 0)->GetLinkedCell(), nullptr);
    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0.5f, 0.5f, 0.1f), 0.0f);
    for (int frame = 0; frame < 5; ++frame)
    {
        camera->MoveForward(0.2f);
        camera->UpdateVisibility();
        EXPECT_EQ(camera->GetCell(), level.GetCell(0));
        EXPECT_PRED_FORMAT3(NearPoint, camera->m_vPosition, P(0.5f, 0.5f, 0.1f), kEps) << "held before the opening";
        EXPECT_PRED_FORMAT3(NearPoint, camera->m_vPrevPosition, P(0.5f, 0.5f, 0.1f), kEps) << "held before the opening";
    }
    // Nothing is seen through it either.
    EXPECT_EQ(camera->m_VisitedCells, std::vector<Cell*>{level.GetCell(0)});
    EXPECT_TRUE(g_PortalViewPoints.empty());

    // The linked opening still lets the camera through.
    camera->m_vPosition = P(1.1f, 0.5f, 0.1f);
    camera->UpdateCell();
    EXPECT_EQ(camera->GetCell(), level.GetCell(1));
}

TEST(Camera, DrawVisibleDrawsRaysThenCellsThenRenderParts)
{
    fixture::Level level(fixture::Row(2));
    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0.5f, 0.25f, 0.75f), 0.0f);
    Sphere sphere(level.GetCell(1), P(0.5f, 0.5f, -0.5f));
    SceneObject point(level.GetCell(1)); // nothing to render: skipped
    point.GetObjectType() = OBJ_POINT;

    camera->m_VisitedCells = {level.GetCell(1), level.GetCell(0)};
    camera->m_VisibleObjects = {&point, &sphere};
    g_PortalViewPoints = {P(1, 2, 3), P(-1, -2, -3)};

    glrecord::Reset();
    level.GetCell(1)->Draw();
    level.GetCell(0)->Draw();
    sphere.Render();
    const std::vector<std::string> drawn = glrecord::Texts();

    std::vector<std::string> expected = {
        glrecord::Call("glDisable", {GL_LIGHTING}),
        glrecord::Call("glBegin", {GL_LINES}),
        glrecord::Call("glVertex3f", {0.5, 0.25, 0.75}),
        glrecord::Call("glVertex3f", {1, 2, 3}),
        glrecord::Call("glVertex3f", {0.5, 0.25, 0.75}),
        glrecord::Call("glVertex3f", {-1, -2, -3}),
        glrecord::Call("glEnd"),
        glrecord::Call("glEnable", {GL_LIGHTING}),
    };
    expected.insert(expected.end(), drawn.begin(), drawn.end());

    glrecord::Reset();
    camera->DrawVisible();
    EXPECT_EQ(glrecord::Texts(), expected);
    g_PortalViewPoints.clear();
}

TEST(CameraDeathTest, VisitCellNeedsACell)
{
    fixture::Level level(fixture::Row(1));
    fixture::CameraPtr camera = fixture::MakeCamera(level.GetCell(0), P(0.5f, 0.5f, 0.5f), 0.0f);
    EXPECT_DEATH(camera->VisitCell(Frustum(), nullptr), "cell");
}

TEST(Camera, TheNearPlaneComesNearerWhereAWallWouldCutIt)
{
    // GL clips at the near plane, not at the eye: a wall between the two
    // would vanish from the picture and show what lies behind it. In the
    // open the near distance is the projection's; by a wall or in a corner,
    // within reach of the picture's near rectangle, it comes nearer, so that
    // every corner of that rectangle stays inside the cell.
    fixture::WindowSize windowSize(600, 600);
    fixture::Level level(fixture::Row(2));
    Cell* cell = level.GetCell(0);
    const struct
    {
        const char* m_szCase;
        XVector m_vAt;
        float m_fYaw;
        bool m_bNearer;
    } cases[] = {
        {"in the open", P(0.5f, 0.5f, 0.5f), 30.0f, false},
        {"a radius off a wall, facing along it", P(0.05f, 0.5f, 0.5f), 0.0f, true},
        {"in a corner, facing into it", P(0.05f, 0.5f, 0.95f), 135.0f, true},
        {"on the wall itself, facing away from it", P(0.0f, 0.5f, 0.5f), -90.0f, true},
        {"well off the walls, facing the opening", P(0.5f, 0.5f, 0.2f), 0.0f, false},
    };
    for (const auto& c : cases)
    {
        fixture::CameraPtr camera = fixture::MakeCamera(cell, c.m_vAt, c.m_fYaw);
        camera->UpdateVisibility();
        const float nearDistance = camera->GetFrameNear();
        EXPECT_EQ(nearDistance < camera->m_fNear, c.m_bNearer) << c.m_szCase << ": " << nearDistance;
        EXPECT_GT(nearDistance, 0.0f) << c.m_szCase;
        const XVector forward = camera->GetForward(), up = camera->GetUp(), right = Cross(forward, up);
        const float slope = std::tan(camera->m_fFov / 360.0f * 3.14159265f);
        for (float across : {-1.0f, 1.0f})
        {
            for (float upward : {-1.0f, 1.0f})
            {
                const XVector corner =
                    camera->m_vPosition + (forward + right * (across * slope) + up * (upward * slope)) * nearDistance;
                for (const Polygon& wall : cell->m_Polygons)
                    EXPECT_GE(wall.m_Plane.Distance(corner), -1e-6f) << c.m_szCase;
            }
        }
    }
}
