// The shell's frame update, drawing, mouse handling and start-up, run without
// a window: GL calls go to the recording stand-in, keys come through the
// keyboard callbacks the controller factory registered.
#include "app/shell.h"

#include "app/framestep.h"
#include "app/levellook.h"
#include "app/options.h"
#include "glrecord.h"
#include "librenderer/renderer.h"
#include "libplayback/gamecontroller.h"
#include "libplayback/playbackbase.h"
#include "objects/camera.h"
#include "objects/sceneobject.h"
#include "objects/viewer.h"
#include "world/cell.h"
#include "points.h"
#include "tempfiles.h"
#include "world/levelbuild.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace testkit;

namespace
{
    // Two boxes side by side, 10 x 6 x 10 each, faces counter-clockwise seen
    // from inside, open to each other across x = 0. The camera's start point
    // (-5, 3, 5) is the middle of the first.
    const char* const kBoxLevel = "MESH west\n"
                                  "VERTICES 8\nNORMALS 0\nTEXCOORDS 0\nFACES 5\n"
                                  "VERTEXLIST\n"
                                  "-10 0 0  -10 0 10  0 0 10  0 0 0\n"
                                  "-10 6 0  0 6 0  0 6 10  -10 6 10\n"
                                  "NORMALLIST\nTEXCOORDLIST\n"
                                  "FACE 4 MATERIAL 0  0 0 0  1 0 0  2 0 0  3 0 0\n"
                                  "FACE 4 MATERIAL 0  4 0 0  5 0 0  6 0 0  7 0 0\n"
                                  "FACE 4 MATERIAL 0  0 0 0  3 0 0  5 0 0  4 0 0\n"
                                  "FACE 4 MATERIAL 0  1 0 0  7 0 0  6 0 0  2 0 0\n"
                                  "FACE 4 MATERIAL 0  0 0 0  4 0 0  7 0 0  1 0 0\n"
                                  "MESH east\n"
                                  "VERTICES 8\nNORMALS 0\nTEXCOORDS 0\nFACES 5\n"
                                  "VERTEXLIST\n"
                                  "0 0 0  0 0 10  10 0 10  10 0 0\n"
                                  "0 6 0  10 6 0  10 6 10  0 6 10\n"
                                  "NORMALLIST\nTEXCOORDLIST\n"
                                  "FACE 4 MATERIAL 0  0 0 0  1 0 0  2 0 0  3 0 0\n"
                                  "FACE 4 MATERIAL 0  4 0 0  5 0 0  6 0 0  7 0 0\n"
                                  "FACE 4 MATERIAL 0  0 0 0  3 0 0  5 0 0  4 0 0\n"
                                  "FACE 4 MATERIAL 0  1 0 0  7 0 0  6 0 0  2 0 0\n"
                                  "FACE 4 MATERIAL 0  3 0 0  2 0 0  6 0 0  5 0 0\n";

    void PressKey(unsigned char key) { glrecord::g_pfnKeyboard(key, 0, 0); }
    void ReleaseKey(unsigned char key) { glrecord::g_pfnKeyboardUp(key, 0, 0); }

    bool Contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Position of `sequence` as a contiguous run inside `texts`, or -1.
    int FindRun(const std::vector<std::string>& texts, const std::vector<std::string>& sequence)
    {
        std::vector<std::string>::const_iterator it =
            std::search(texts.begin(), texts.end(), sequence.begin(), sequence.end());
        return it == texts.end() ? -1 : int(it - texts.begin());
    }
}

// The whole shell is process-wide state: it is started once, in a scratch
// folder holding the box level, and each test puts back what it changes.
class ShellTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ms_pFolder.reset(new testkit::TempFolder);
        ASSERT_EQ(chdir(ms_pFolder->Path().c_str()), 0);
        std::ofstream(g_szLevelFile) << kBoxLevel;

        ASSERT_TRUE(CreateRenderer(RENDERER_OPENGL));
        // The program shows the level build's progress on its standard output.
        testing::internal::CaptureStdout();
        const bool started = InitApplication();
        ms_StartUpPrinted = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        Reshape(Viewer::kWindowSize, Viewer::kWindowSize);
    }

    // The program keeps these until the process ends; the test hands them
    // back so that leak checks see only real leaks.
    static void TearDownTestSuite()
    {
        DeleteAllObjects();
        Camera* camera = GetMainCamera();
        UnlistObject(g_Cells[0], camera); // the cell it was built in
        delete camera;
        GetPlayback()->Close();
        GetPlayback()->DeleteAll();
        GameControllerFactory::DestroyInstance();
        g_Cells.clear();
    }

    void SetUp() override
    {
        if (!GetPlayback()->IsRecording())
            RecordAgain();
        g_bRecording = false; // frame times come from the test, not the clock
        g_fFrameTime = 0.05f;
        g_bMayaCamera = false;
        g_bDrawAllCells = false;
        GetMainCamera()->PlaceAt(&g_Cells[0], Viewer::StartPoint(), Viewer::kStartYaw);
        glrecord::Reset();
    }

    void TearDown() override { DeleteAllObjects(); }

    static inline std::string ms_StartUpPrinted;

    // A right click leaves the shell replaying. Every test starts as the
    // program does: recording, with a keyboard controller bound to the
    // shell's actions, whatever ran before it.
    static void RecordAgain()
    {
        PlaybackManager* playback = GetPlayback();
        playback->Close();
        playback->DeleteAll();
        g_pController = GameControllerFactory::GetInstance()->CreateController(CONTROLLER_KEYBOARD);
        BindActions();
        ASSERT_TRUE(playback->StartRecording(g_szReplayFile));
    }

    // The folder the shell runs in; it goes when the program ends.
    static inline std::unique_ptr<testkit::TempFolder> ms_pFolder;
};

TEST_F(ShellTest, StartUpBuildsTheLevelCameraAndBindings)
{
    EXPECT_EQ(ms_StartUpPrinted,
              "\nEDGES At start 12\nEDGES At end 4\n\nEDGES At start 12\nEDGES At end 4\nFoundMatch\n");
    ASSERT_EQ(g_Cells.size(), 2u);
    ASSERT_EQ(g_Cells[0].m_Portals.size(), 1u);
    EXPECT_EQ(g_Cells[0].m_Portals[0]->GetLinkedCell(), &g_Cells[1]);
    Camera* camera = GetMainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetCell(), &g_Cells[0]);
    EXPECT_EQ(PointerRegistry<Camera>::ms_Pointers.size(), 1u);
    ASSERT_NE(g_pController, nullptr);
    std::ifstream replay(g_szReplayFile, std::ios::binary);
    EXPECT_TRUE(replay.good()) << "the recording is open from start-up";
}

TEST_F(ShellTest, KeyHelpIsPrintedExactly)
{
    testing::internal::CaptureStdout();
    PrintKeyHelp();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nKEYS\n----\n\na = turn left\nd = turn right\nw = walk forward\ns = walk backwards\n"
              "q = move upwards\ne = move downwards\n\nc = toggles camera between game & maya camera controls\n");
}

TEST(HeadUpText, FramesPerSecondAndSphereCount)
{
    const struct
    {
        float frameTime;
        int spheres;
        const char* text;
    } cases[] = {
        {0.5f, 0, "2.000000  0"},       {0.25f, 7, "4.000000  7"},
        {0.00001f, 3, "100.000002  3"}, // at the guard: counted as 0.01 s
        {0.0f, 0, "100.000002  0"},     {-1.0f, 0, "100.000002  0"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FormatHeadUpText(c.frameTime, c.spheres), c.text) << c.frameTime;
    }
}

TEST(HeadUpText, NamesThePassOnlyWhenItIsNotTheDesignedOne)
{
    EXPECT_EQ(FormatHeadUpLine(0.5f, 2, VisibilityPass::Designed), "2.000000  2");
    EXPECT_EQ(FormatHeadUpLine(0.5f, 2, VisibilityPass::Exact), "2.000000  2  exact pass");
}

TEST_F(ShellTest, MouseDragsSteerTheOverview)
{
    const struct
    {
        bool left, middle;
        int dx, dy;
        float zoom, rotX, rotY, panX, panY;
    } cases[] = {
        {true, true, 20, 0, -1.0f, 0, 0, 0, 0},                                           // left and middle: zoom
        {true, false, 0, 10, 0, 5.0f, 0, 0, 0},                                           // left: rotate
        {true, false, -4, 0, 0, 0, -2.0f, 0, 0}, {false, true, 0, 10, 0, 0, 0, 0, -0.5f}, // middle: pan
        {false, true, 20, 0, 0, 0, 0, 1.0f, 0},  {false, false, 50, 50, 0, 0, 0, 0, 0},   // no button: nothing
    };
    for (const auto& c : cases)
    {
        g_fZoom = 5.0f;
        g_fRotX = g_fRotY = g_fPanX = g_fPanY = 0.0f;
        Mouse(0, c.left ? 0 : 1, 100, 100);
        Mouse(1, c.middle ? 0 : 1, 100, 100);
        Motion(100 + c.dx, 100 + c.dy);
        EXPECT_FLOAT_EQ(g_fZoom, 5.0f + c.zoom);
        EXPECT_FLOAT_EQ(g_fRotX, c.rotX);
        EXPECT_FLOAT_EQ(g_fRotY, c.rotY);
        EXPECT_FLOAT_EQ(g_fPanX, c.panX);
        EXPECT_FLOAT_EQ(g_fPanY, c.panY);
        EXPECT_EQ(g_nMouseX, 100 + c.dx);
        EXPECT_EQ(g_nMouseY, 100 + c.dy);
    }
    Mouse(0, 1, 0, 0);
    Mouse(1, 1, 0, 0);
    EXPECT_FALSE(g_bLeftButton);
    EXPECT_FALSE(g_bMiddleButton);
}

TEST_F(ShellTest, RightButtonReleaseChangesNothing)
{
    // Once the shell replays, a right click ends the program with status 0,
    // which a run of this test alone would count as a pass: the release is
    // made first in a child process, which must come back from it.
    const int kCameBack = 3;
    ASSERT_EXIT((Mouse(2, 1, 7, 8), std::_Exit(kCameBack)), testing::ExitedWithCode(kCameBack), "")
        << "releasing the right button ended the program";

    // While recording, a release taken for a click would end the recording,
    // clear the spheres and start the replay from the start views.
    g_bRecording = true;
    g_bMayaCamera = true;
    g_bDrawAllCells = true;
    Camera* camera = GetMainCamera();
    camera->PlaceAt(&g_Cells[0], P(-3, 2, 4), 30.0f);
    new Sphere(&g_Cells[0], P(-5, 1, 5));
    g_nSpheres = 1;
    const GameController* controller = g_pController;

    Mouse(2, 1, 7, 8);

    EXPECT_TRUE(g_bRecording);
    EXPECT_TRUE(GetPlayback()->IsRecording());
    EXPECT_EQ(g_pController, controller);
    EXPECT_EQ(camera->GetCell(), &g_Cells[0]);
    EXPECT_PRED_FORMAT2(SamePoint, camera->GetPosition(), P(-3, 2, 4));
    EXPECT_EQ(camera->m_Angles.GetY(), 30.0f);
    EXPECT_EQ(g_nSpheres, 1);
    EXPECT_EQ(g_Cells[0].m_Objects.size(), 2u) << "the sphere and the camera";
    EXPECT_TRUE(g_bMayaCamera);
    EXPECT_TRUE(g_bDrawAllCells);
    EXPECT_EQ(g_nMouseX, 7);
    EXPECT_EQ(g_nMouseY, 8);
    EXPECT_EQ(glrecord::Count("glutPostRedisplay"), 1);
}

TEST_F(ShellTest, IdleAppliesTheActionsScaledByTheFrameTime)
{
    Camera* camera = GetMainCamera();

    PressKey('w');
    Idle();
    EXPECT_NEAR(camera->GetPosition().z, 5.0f - 0.05f * 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera->GetPosition().x, -5.0f);

    PressKey('s'); // both keys: the axis reads 0
    Idle();
    EXPECT_NEAR(camera->GetPosition().z, 4.5f, 1e-5f);
    ReleaseKey('w');
    ReleaseKey('s');

    PressKey('a');
    Idle();
    ReleaseKey('a');
    EXPECT_NEAR(camera->m_Angles.GetY(), 0.05f * 100.0f, 1e-4f);

    PressKey('q');
    Idle();
    ReleaseKey('q');
    EXPECT_NEAR(camera->GetPosition().y, 3.0f + 0.05f * 2.0f, 1e-5f);
    EXPECT_GE(glrecord::Count("glutPostRedisplay"), 4);
}

// The idle callback is the frame step and one redraw: the frame step alone
// moves the camera the same way and touches neither GL nor the window.
TEST_F(ShellTest, IdleIsTheFrameStepAndARedraw)
{
    Camera* camera = GetMainCamera();
    PressKey('w');
    PressKey('a');

    FrameStep();
    EXPECT_TRUE(glrecord::Calls().empty()) << "first call: " << glrecord::Texts().front();
    const XVector stepped = camera->GetPosition();
    const float steppedYaw = camera->m_Angles.GetY();

    camera->PlaceAt(&g_Cells[0], Viewer::StartPoint(), Viewer::kStartYaw);
    Idle();
    ReleaseKey('w');
    ReleaseKey('a');
    EXPECT_EQ(glrecord::Texts(), std::vector<std::string>{glrecord::Call("glutPostRedisplay")});
    EXPECT_PRED_FORMAT2(SamePoint, camera->GetPosition(), stepped);
    EXPECT_EQ(camera->m_Angles.GetY(), steppedYaw);
    EXPECT_NE(stepped.z, 5.0f) << "the frame walked";
}

TEST_F(ShellTest, PressActionsFireOncePerPress)
{
    PressKey('c');
    PressKey('r');
    ReleaseKey('c');
    ReleaseKey('r');
    Idle();
    EXPECT_TRUE(g_bMayaCamera);
    EXPECT_TRUE(g_bDrawAllCells);
    Idle();
    EXPECT_TRUE(g_bMayaCamera) << "a press toggles once, not every frame";

    for (int i = 0; i < 3; ++i)
    {
        PressKey('l');
        ReleaseKey('l');
        Idle();
    }
    EXPECT_EQ(g_nSpheres, 3);
    EXPECT_EQ(g_Cells[0].m_Objects.size(), 4u) << "three spheres and the camera";
    EXPECT_EQ(FormatHeadUpText(0.5f, g_nSpheres), "2.000000  3");
}

TEST_F(ShellTest, DeleteAllObjectsSparesTheCamera)
{
    for (int i = 0; i < 3; ++i)
        new Sphere(&g_Cells[0], XVector(-5.0f, 1.0f, float(i), 1.0f));
    g_nSpheres = 3;
    UpdateAllCameras(); // the camera now lists the spheres it sees
    DeleteAllObjects();
    EXPECT_EQ(g_nSpheres, 0);
    ASSERT_EQ(g_Cells[0].m_Objects.size(), 1u);
    EXPECT_EQ(g_Cells[0].m_Objects[0]->GetObjectType(), OBJ_CAMERA);
    EXPECT_TRUE(GetMainCamera()->m_VisibleObjects.empty()) << "no pointer to a deleted sphere is kept";
    Display(); // draws what the camera holds: must not touch the deleted spheres
}

TEST_F(ShellTest, DisplayDrawsTheOverviewWithTheCameraMarker)
{
    g_bMayaCamera = true;
    g_fZoom = 7.0f;
    g_fPanX = 1.0f;
    g_fPanY = 2.0f;
    g_fRotX = 30.0f;
    g_fRotY = 40.0f;
    UpdateAllCameras();
    glrecord::Reset();
    Display();
    const std::vector<std::string> calls = glrecord::Texts();
    using glrecord::Call;

    const std::vector<std::string> view = {
        Call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}),
        Call("glLoadIdentity"),
        Call("glTranslatef", {0, 0, -7}),
        Call("glTranslatef", {1, 2, 0}),
        Call("glRotatef", {30, 1, 0, 0}),
        Call("glRotatef", {40, 0, 1, 0}),
        Call("glLightfv", {GL_LIGHT0, GL_POSITION, 5, 2, 5, 1}),
        Call("glEnable", {GL_LIGHTING}),
        Call("glEnable", {GL_LIGHT0}),
        Call("glPushMatrix"),
        Call("glTranslatef", {-5, 3, 5}),
        Call("glDisable", {GL_LIGHTING}),
        Call("glBegin", {GL_LINES}),
        Call("glVertex3f", {0, 0, 0}),
        Call("glVertex3f", {0, 0, -1}),
        Call("glEnd"),
        Call("glEnable", {GL_LIGHTING}),
        Call("glScalef", {0.1f, 0.1f, 0.1f}),
        Call("glutSolidSphere", {1, 20, 20}),
        Call("glPopMatrix"),
    };
    EXPECT_EQ(FindRun(calls, view), 0);
    EXPECT_EQ(calls.back(), Call("glutSwapBuffers"));
    EXPECT_TRUE(Contains(calls, Call("glBegin", {GL_POLYGON}))) << "the visible cell is drawn";
}

TEST_F(ShellTest, DisplayDrawsTheHeadUpTextInAnOrthographicProjection)
{
    g_fFrameTime = 0.5f;
    g_nSpheres = 0;
    Display();
    Display(); // the second frame shows the renderer's cached lighting switch
    const std::vector<GLCall>& all = glrecord::Calls();
    std::vector<std::string> calls;
    size_t second = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == "glutSwapBuffers" && !second)
            second = i + 1;
    for (size_t i = second; i < all.size(); ++i)
        calls.push_back(all[i].Text());
    using glrecord::Call;

    std::vector<std::string> hud = {
        Call("glDisable", {GL_LIGHTING}),
        Call("glMatrixMode", {GL_PROJECTION}),
        Call("glPushMatrix"),
        Call("glLoadIdentity"),
        Call("glOrtho", {-15, 15, -15, 15, -1, 1}),
        Call("glMatrixMode", {GL_MODELVIEW}),
        Call("glLoadIdentity"),
        Call("glColor3f", {1, 1, 1}),
        Call("glPushMatrix"),
        Call("glRasterPos2i", {-9, 14}),
    };
    for (char c : std::string("2.000000  0"))
        hud.push_back(Call("glutBitmapCharacter", {double(c)}));
    const std::vector<std::string> tail = {
        Call("glPopMatrix"),
        Call("glMatrixMode", {GL_PROJECTION}),
        Call("glPopMatrix"),
        Call("glMatrixMode", {GL_MODELVIEW}),
        Call("glEnable", {GL_LIGHTING}),
        Call("glutSwapBuffers"),
    };
    hud.insert(hud.end(), tail.begin(), tail.end());
    const int at = FindRun(calls, hud);
    ASSERT_GE(at, 0);
    EXPECT_EQ(at + hud.size(), calls.size());
}

TEST_F(ShellTest, DisplayInFirstPersonAppliesTheCameraView)
{
    UpdateAllCameras();
    glrecord::Reset();
    Display();
    const std::vector<std::string> calls = glrecord::Texts();
    using glrecord::Call;
    const std::vector<std::string> view = {
        Call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}),
        Call("glLoadIdentity"),
        Call("glViewport", {0, 0, 600, 600}),
    };
    EXPECT_EQ(FindRun(calls, view), 0);
    EXPECT_TRUE(Contains(calls, Call("glTranslatef", {5, -3, -5})));
    EXPECT_EQ(glrecord::Count("glutSolidSphere"), 0) << "no camera marker in the first-person view";
}

// An imported level is lit from the eye: light 0 is given before the view,
// at the eye, fading with distance in the first-person view and not in the
// overview, over a raised ambient light; the fixed light is not given.
TEST_F(ShellTest, AnImportedLevelIsLitFromTheEye)
{
    g_LevelLook = LevelLook::Imported;
    UpdateAllCameras();
    using glrecord::Call;
    using namespace ImportedLook;
    for (const bool overview : {false, true})
    {
        g_bMayaCamera = overview;
        glrecord::Reset();
        Display();
        const std::vector<std::string> calls = glrecord::Texts();
        const float bright = overview ? 1.0f : kNearLight;
        const std::vector<std::string> light = {
            Call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}),
            Call("glLoadIdentity"),
            Call("glLightModelfv", {GL_LIGHT_MODEL_AMBIENT, kAmbient, kAmbient, kAmbient, 1}),
            Call("glLightfv", {GL_LIGHT0, GL_DIFFUSE, bright, bright, bright, 1}),
            Call("glLightfv", {GL_LIGHT0, GL_POSITION, 0, 0, 0, 1}),
            Call("glLightf", {GL_LIGHT0, GL_LINEAR_ATTENUATION, overview ? 0.0f : 1.0f / kFadeDistance}),
        };
        EXPECT_EQ(FindRun(calls, light), 0) << "overview " << overview;
        EXPECT_FALSE(Contains(calls, Call("glLightfv", {GL_LIGHT0, GL_POSITION, 5, 2, 5, 1})));
        EXPECT_TRUE(Contains(calls, Call("glEnable", {GL_LIGHT0})));
    }
    g_LevelLook = LevelLook::Designed;
}

// An imported level's overview looks straight down on the cells the pass
// entered, from far enough to hold them in the picture, with a projection
// that holds the whole level; the camera marker grows with the distance, its
// view is drawn out to its far plane, and the entered cells are drawn warm,
// before every other cell when all are drawn.
TEST_F(ShellTest, AnImportedLevelsOverviewIsFramedOnTheEnteredCells)
{
    g_LevelLook = LevelLook::Imported;
    g_bMayaCamera = true;
    g_fZoom = ImportedLook::kZoomStart;
    g_fPanX = g_fPanY = g_fRotX = g_fRotY = 0.0f;
    UpdateAllCameras();
    Camera* camera = GetMainCamera();
    ASSERT_EQ(camera->m_VisitedCells, std::vector<Cell*>{&g_Cells[0]}) << "facing north, the west box alone";
    using glrecord::Call;
    using namespace ImportedLook;

    for (const bool all : {false, true})
    {
        g_bDrawAllCells = all;
        glrecord::Reset();
        Display();
        const std::vector<GLCall>& recorded = glrecord::Calls();
        const std::vector<std::string> calls = glrecord::Texts();

        // The west box: 10 x 6 x 10 about (-5, 3, 5), the camera at its middle.
        const float radius = std::sqrt(10.0f * 10.0f + 6.0f * 6.0f + 10.0f * 10.0f) / 2.0f;
        const auto perspective = std::find_if(recorded.begin(), recorded.end(),
                                              [](const GLCall& c) { return c.name == "gluPerspective"; });
        ASSERT_NE(perspective, recorded.end());
        const double distance = radius / std::sin(22.5 * M_PI / 180.0);
        EXPECT_EQ(perspective->args[0], 45.0);
        EXPECT_NEAR(perspective->args[1], 1.0, 1e-6);
        // Every corner of the level lies between the near and far planes:
        // the level's corners lie within 10.6 of the middle of the west box.
        EXPECT_GT(perspective->args[2], 0.0);
        EXPECT_LE(perspective->args[2], distance - 10.6);
        EXPECT_GE(perspective->args[3], distance + 10.6);

        const std::vector<std::string> view = {
            Call("glMatrixMode", {GL_MODELVIEW}),
            Call("glLoadIdentity"),
            Call("glTranslatef", {0, 0, -float(distance)}),
            Call("glTranslatef", {0, 0, 0}),
            Call("glRotatef", {90, 1, 0, 0}),
            Call("glRotatef", {0, 0, 1, 0}),
            Call("glTranslatef", {5, -3, -5}),
            Call("glEnable", {GL_LIGHTING}),
            Call("glEnable", {GL_LIGHT0}),
            Call("glPushMatrix"),
            Call("glTranslatef", {-5, 3, 5}),
            Call("glScalef", {float(distance) / 5, float(distance) / 5, float(distance) / 5}),
        };
        EXPECT_GE(FindRun(calls, view), 0) << "all cells " << all;
        // The view's four edges and its far rectangle reach its far plane,
        // 50 north of the camera: each of the four corners three times.
        EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(),
                                [](const GLCall& c) {
                                    return c.name == "glVertex3f" && std::fabs(c.args[2] + 45.0) < 1e-4;
                                }),
                  12);
        const std::string warm = Call("glMaterialfv", {GL_FRONT_AND_BACK, GL_DIFFUSE, kEnteredDiffuse[0],
                                                      kEnteredDiffuse[1], kEnteredDiffuse[2], 1});
        const std::string grey = Call("glMaterialfv", {GL_FRONT_AND_BACK, GL_DIFFUSE, kOtherDiffuse[0],
                                                      kOtherDiffuse[1], kOtherDiffuse[2], 1});
        const std::string plain = Call("glMaterialfv", {GL_FRONT_AND_BACK, GL_DIFFUSE, 0.8f, 0.8f, 0.8f, 1});
        const auto at = [&](const std::string& text) {
            return int(std::find(calls.begin(), calls.end(), text) - calls.begin());
        };
        const auto polygons = std::count_if(recorded.begin(), recorded.end(), [](const GLCall& c) {
            return c.name == "glBegin" && c.args[0] == GL_POLYGON;
        });
        ASSERT_LT(at(warm), at(plain));
        EXPECT_EQ(polygons, all ? 2 * 5 + 5 : 5) << "the west box's five walls, again among every cell's";
        EXPECT_EQ(Contains(calls, grey), all);
        EXPECT_EQ(calls.back(), Call("glutSwapBuffers"));
    }
    g_bDrawAllCells = false;
    g_fZoom = 5.0f;
    g_LevelLook = LevelLook::Designed;
}

TEST_F(ShellTest, FirstRightClickReplaysFromWhereTheRecordingStarted)
{
    // The camera has walked into the second box and dropped a sphere there.
    Camera* camera = GetMainCamera();
    camera->PlaceAt(&g_Cells[1], XVector(5.0f, 3.0f, 5.0f, 1.0f), 30.0f);
    new Sphere(&g_Cells[1], camera->GetPosition());
    g_nSpheres = 1;
    g_bRecording = true;

    Mouse(2, 0, 10, 10);

    EXPECT_FALSE(g_bRecording);
    EXPECT_EQ(g_nSpheres, 0);
    EXPECT_EQ(g_Cells[1].m_Objects.size(), 0u);
    EXPECT_EQ(camera->GetCell(), &g_Cells[0]) << "the replay starts in the cell the recording started in";
    EXPECT_PRED_FORMAT2(SamePoint, camera->GetPosition(), P(-5, 3, 5));
    EXPECT_EQ(camera->m_Angles.GetY(), 0.0f);
    ASSERT_NE(g_pController, nullptr);
    EXPECT_NE(dynamic_cast<ReplayController*>(g_pController), nullptr);
}

TEST_F(ShellTest, TheReplayStartsInTheViewsTheRecordingStartedIn)
{
    // The overview and all cells were switched on while recording; the
    // recorded presses of C and R must toggle them from the start views.
    for (const bool overview : {false, true})
        for (const bool allCells : {false, true})
        {
            RecordAgain();
            g_bRecording = true;
            g_bMayaCamera = overview;
            g_bDrawAllCells = allCells;

            Mouse(2, 0, 10, 10);

            EXPECT_FALSE(g_bMayaCamera) << overview << allCells;
            EXPECT_FALSE(g_bDrawAllCells) << overview << allCells;
        }
}
