// The application shell: start-up, the frame update, the frame drawing, the
// overview view steered with the mouse, and the switch from recording to
// replay on the right mouse button.
#include "app/shell.h"

#include "app/framestep.h"
#include "app/levellook.h"
#include "app/options.h"
#include "app/start.h"
#include "libpasses/pvspass.h"
#include "librenderer/renderer.h"
#include "libplayback/gamecontroller.h"
#include "libplayback/keyboard.h"
#include "libplayback/playbackbase.h"
#include "objects/camera.h"
#include "objects/sceneobject.h"
#include "objects/viewer.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <signal.h>

VisibilityPass g_VisibilityPass = VisibilityPass::Designed;
int g_nRefusedStatus = EXIT_FAILURE;

float g_fZoom = 5.0f;
float g_fRotX = 0.0f, g_fRotY = 0.0f;
float g_fPanX = 0.0f, g_fPanY = 0.0f;
int32_t g_nMouseX = 0, g_nMouseY = 0;
bool g_bLeftButton = false, g_bMiddleButton = false;

const char* const g_szLevelFile = "TestLevel.mod";
const char* const g_szReplayFile = "poo.rpy";
ShellOptions g_Options;

namespace
{
    StartPlace s_Start;
    // An imported level's overview: the ball round the whole level, and the
    // frame the overview holds while it is shown (none while it is not).
    Ball s_LevelBall;
    Ball s_OverviewFrame;
    bool s_bOverviewFramed = false;

    // The signal that asked the program to end, or 0. The handler only sets
    // it: the frame loop ends the program between two frames, so that the
    // recording is closed with every frame written whole.
    volatile std::sig_atomic_t s_nEndSignal = 0;

    void OnEndSignal(int signal) { s_nEndSignal = signal; }

    // Frees what the run made (closing the recording) and ends the process
    // by the same signal, so that its parent sees why it ended.
    void EndBySignal(int signal)
    {
        ShutDownApplication();
        std::fflush(nullptr);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        std::_Exit(128 + signal);
    }

    // Puts the camera at the start, facing the start's way, in its cell.
    void PlaceAtStart(Camera& camera)
    {
        Cell* cell = s_Start.m_nCell < g_Cells.size() ? &g_Cells[s_Start.m_nCell] : camera.GetCell();
        camera.PlaceAt(cell, s_Start.m_vPosition, s_Start.m_fYaw);
    }

    // An overview that stands far off draws the marker larger (scale).
    void DrawCameraMarker(Camera& camera, float scale)
    {
        const XVector& position = camera.GetPosition();
        const XVector forward = camera.GetForward();
        glPushMatrix();
        glTranslatef(position.x, position.y, position.z);
        if (scale != 1.0f)
            glScalef(scale, scale, scale);
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(forward.x, forward.y, forward.z);
        glEnd();
        glEnable(GL_LIGHTING);
        glScalef(0.1f, 0.1f, 0.1f);
        glutSolidSphere(1.0, 20, 20);
        glPopMatrix();
    }

    void DrawHeadUpText()
    {
        Renderer* renderer = GetRenderer();
        renderer->DisableLighting();
        renderer->MatrixModeProjection();
        renderer->PushMatrix();
        glLoadIdentity();
        const float zNear = -1.0f, zFar = 1.0f;
        renderer->SetOrtho(-15, 15, -15, 15, zNear, zFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1.0f, 1.0f, 1.0f);

        const std::string text = FormatHeadUpLine(g_fFrameTime, g_nSpheres, g_VisibilityPass);
        glPushMatrix();
        glRasterPos2i(-9, 14);
        for (char c : text)
            glutBitmapCharacter(GLUT_BITMAP_8_BY_13, c);
        glPopMatrix();

        renderer->MatrixModeProjection();
        renderer->PopMatrix();
        renderer->MatrixModeModelView();
        renderer->EnableLighting();
    }

    void RenderObject(SceneObject* object)
    {
        void* part = nullptr;
        if (object->QueryInterface(IID_RENDER, &part) && part)
            static_cast<IRender*>(part)->Render();
    }

    // First right click: stop recording and replay what was recorded from the
    // start position. Second: end the process.
    void SwitchToReplayOrQuit()
    {
        PlaybackManager* playback = GetPlayback();
        if (!g_bRecording)
        {
            ShutDownApplication();
            std::exit(0);
        }

        playback->StopRecording();
        playback->DeleteAll(); // deletes the keyboard controller; g_pController becomes null
        DeleteAllObjects();
        if (!playback->StartReplay(g_szReplayFile))
        {
            std::fprintf(stderr, "The replay could not start: the test bed runs on without input\n");
            std::fflush(stderr);
        }

        // The replay must start where the recording started: the same place,
        // the same heading and the same cell.
        if (Camera* camera = GetMainCamera())
            PlaceAtStart(*camera);
        // The recorded C and R presses toggle the two views from how the
        // recording began, so the replay begins in those views too.
        g_bMayaCamera = false;
        g_bDrawAllCells = false;
        g_bRecording = false;
    }
}

void PrintKeyHelp()
{
    static const char* const kLines[] = {
        "\nKEYS\n",
        "----\n\n",
        "a = turn left\n",
        "d = turn right\n",
        "w = walk forward\n",
        "s = walk backwards\n",
        "q = move upwards\n",
        "e = move downwards\n\n",
        "c = toggles camera between game & maya camera controls\n",
    };
    for (const char* line : kLines)
        std::fputs(line, stdout);
    std::fflush(stdout);
}

std::string FormatHeadUpText(float frameTime, int32_t spheres)
{
    float t = frameTime;
    if (!(t > 0.00001f))
        t = 0.01f;
    char text[64];
    std::snprintf(text, sizeof text, "%f  %d", 1.0 / t, int(spheres));
    return text;
}

std::string FormatHeadUpLine(float frameTime, int32_t spheres, VisibilityPass pass)
{
    std::string line = FormatHeadUpText(frameTime, spheres);
    if (pass != VisibilityPass::Designed)
        line += std::string("  ") + VisibilityPassName(pass) + " pass";
    return line;
}

bool InitApplication()
{
    new KeyboardControllerFactory();

    const std::string level = g_Options.m_LevelFile.empty() ? g_szLevelFile : g_Options.m_LevelFile;
    if (!LoadLevel(level.c_str(), g_Cells, &std::cout))
        return false;
    const std::string passFault = PassLevelFault(g_VisibilityPass, g_Cells, level);
    if (!passFault.empty())
    {
        std::fprintf(stderr, "quorlin: %s\n", passFault.c_str());
        std::fflush(stderr);
        g_nRefusedStatus = 2;
        return false;
    }
    g_LevelLook = IsImportedLevel(level.c_str()) ? LevelLook::Imported : LevelLook::Designed;
    s_LevelBall = BoundLevel(g_Cells);
    const std::string unlinked = UnlinkedOpeningsNote(level, CountUnlinkedOpenings(g_Cells));
    if (!unlinked.empty())
    {
        std::fprintf(stderr, "%s\n", unlinked.c_str());
        std::fflush(stderr);
    }

    std::string note, error;
    if (!ChooseStart(g_Cells, g_Options, s_Start, note, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::fflush(stderr);
        return false;
    }
    // The program's own notices go to standard error, where the level
    // build's lines on standard output do not bury them.
    if (!note.empty())
    {
        std::fprintf(stderr, "%s\n", note.c_str());
        std::fflush(stderr);
    }
    Camera* camera = CreateCamera();
    camera->SetPass(g_VisibilityPass);
    PlaceAtStart(*camera);

    GetRenderer()->EnableDepthTest();
    GetRenderer()->EnableCulling();

    g_pController = GameControllerFactory::GetInstance()->CreateController(CONTROLLER_KEYBOARD);
    BindActions();

    if (!GetPlayback()->StartRecording(g_szReplayFile))
        return false;
    // A recording replayed elsewhere must start where this one does.
    if (!WriteStartFile(g_szReplayFile, g_Options, error))
    {
        std::fprintf(stderr, "%s (a timedemo of %s starts where it is told)\n", error.c_str(), g_szReplayFile);
        std::fflush(stderr);
    }
    return true;
}

void CatchEndSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal ignored from the start (nohup's SIGHUP, SIGINT of a job
    // started in the background) stays ignored.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

void ShutDownApplication()
{
    PlaybackManager* playback = GetPlayback();
    playback->Close();
    playback->DeleteAll(); // the keyboard or replay controller
    g_pController = nullptr;
    GameControllerFactory::DestroyInstance();
    DeleteAllObjects();
    while (Camera* camera = GetMainCamera())
    {
        for (Cell& cell : g_Cells)
            UnlistObject(cell, camera);
        delete camera;
    }
    std::vector<Cell>().swap(g_Cells);
    DestroyRenderer();
}

void BindActions()
{
    if (!g_pController)
        return;
    g_pController->AddAxisAction(ACTION_WALK, KEY_W, KEY_S);
    g_pController->AddAxisAction(ACTION_TURN, KEY_A, KEY_D);
    g_pController->AddAxisAction(ACTION_CLIMB, KEY_Q, KEY_E);
    g_pController->AddPressAction(ACTION_OVERVIEW, KEY_C);
    g_pController->AddPressAction(ACTION_ALL_CELLS, KEY_R);
    g_pController->AddPressAction(ACTION_SPHERE, KEY_L);
    g_pController->AddPressAction(ACTION_P, KEY_P);
}

void DrawAllCells()
{
    for (Cell& cell : g_Cells)
    {
        for (SceneObject* object : cell.m_Objects)
            RenderObject(object);
        cell.Draw();
    }
}

namespace
{
    // The imported look's overview, framed on what the pass entered (eased
    // after its first frame); answers the camera marker's scale.
    float ApplyImportedOverview(Camera& camera)
    {
        using namespace ImportedLook;
        const Ball entered = BoundCells(camera.m_VisitedCells, camera.GetPosition());
        s_OverviewFrame = s_bOverviewFramed ? Follow(s_OverviewFrame, entered, g_fFrameTime) : entered;
        s_bOverviewFramed = true;
        const OverviewView view = FrameOverview(s_OverviewFrame, s_LevelBall, g_fZoom, g_fPanX, g_fPanY);
        ApplyOverview(view, g_fRotX, g_fRotY, g_fPanX, g_fPanY, camera.GetAspect());
        return view.m_fMarkerScale;
    }

    // The imported look's overview shows the entered cells warm; with every
    // cell drawn, the others dimmer.
    void DrawImportedOverviewCells(Camera& camera)
    {
        using namespace ImportedLook;
        SetDiffuse(kEnteredDiffuse);
        if (g_bDrawAllCells)
        {
            // Drawn again at the same depth, the entered cells keep their
            // colour: the depth test passes only nearer points.
            for (const Cell* cell : camera.m_VisitedCells)
                cell->Draw();
            SetDiffuse(kOtherDiffuse);
            DrawAllCells();
        }
        else
        {
            camera.DrawVisible();
        }
        SetDiffuse(kDefaultDiffuse);
    }
}

void Display()
{
    Camera* camera = GetMainCamera();
    const bool imported = g_LevelLook == LevelLook::Imported;
    const bool importedOverview = imported && g_bMayaCamera && camera;

    GetRenderer()->Clear();
    glLoadIdentity();

    // Given before the view, the imported look's light stays at the eye.
    if (imported)
        ImportedLook::LightFromEye(!g_bMayaCamera);
    s_bOverviewFramed = s_bOverviewFramed && importedOverview;

    float markerScale = 1.0f;
    if (importedOverview)
    {
        markerScale = ApplyImportedOverview(*camera);
    }
    else if (g_bMayaCamera)
    {
        glTranslatef(0.0f, 0.0f, -g_fZoom);
        glTranslatef(g_fPanX, g_fPanY, 0.0f);
        glRotatef(g_fRotX, 1.0f, 0.0f, 0.0f);
        glRotatef(g_fRotY, 0.0f, 1.0f, 0.0f);
    }
    else if (camera)
    {
        camera->ApplyView();
    }

    // Given after the view, so the light stays fixed in the level.
    if (!imported)
        glLightfv(GL_LIGHT0, GL_POSITION, Viewer::kLightPosition);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);

    if (g_bMayaCamera && camera)
        DrawCameraMarker(*camera, markerScale);
    if (importedOverview)
        ImportedLook::DrawViewWedge(*camera);

    if (importedOverview)
        DrawImportedOverviewCells(*camera);
    else if (g_bDrawAllCells)
        DrawAllCells();
    else if (camera)
        camera->DrawVisible();

    DrawHeadUpText();
    GetRenderer()->SwapBuffers();
}

void Reshape(int32_t width, int32_t height)
{
    g_nWindowWidth = width;
    g_nWindowHeight = height;
}

void Idle()
{
    if (s_nEndSignal != 0)
        EndBySignal(int(s_nEndSignal));
    FrameStep();
    glutPostRedisplay();
}

void Mouse(int32_t button, int32_t state, int32_t x, int32_t y)
{
    g_nMouseX = x;
    g_nMouseY = y;
    if (button == 0)
        g_bLeftButton = state == 0;
    else if (button == 1)
        g_bMiddleButton = state == 0;
    else if (button == 2 && state == 0)
        SwitchToReplayOrQuit();
    glutPostRedisplay();
}

void Motion(int32_t x, int32_t y)
{
    const float dx = float(x - g_nMouseX);
    const float dy = float(y - g_nMouseY);
    g_nMouseX = x;
    g_nMouseY = y;

    if (g_bLeftButton && g_bMiddleButton)
    {
        g_fZoom -= dx * 0.05f;
    }
    else if (g_bLeftButton)
    {
        g_fRotX += dy * 0.5f;
        g_fRotY += dx * 0.5f;
    }
    else if (g_bMiddleButton)
    {
        g_fPanX += dx * 0.05f;
        g_fPanY -= dy * 0.05f;
    }
    glutPostRedisplay();
}
