// The frame step and the state it changes: the level, the camera, the
// spheres the L key drops, the view switches and the frame trace.
#include "app/framestep.h"

#include "libutil/cycleclock.h"
#include "libutil/quote.h"

#include "libplayback/frametimer.h"
#include "libplayback/gamecontroller.h"
#include "libplayback/playbackbase.h"
#include "libportals/passcounters.h"
#include "objects/camera.h"
#include "objects/sceneobject.h"
#include "objects/viewer.h"
#include "world/cell.h"

#include <cstdio>
#include <cstdlib>

// DeleteAllObjects walks every cell's object list, and CreateCamera indexes cell 0 of this vector,
// so it must hold at least one cell before a camera is made.
std::vector<Cell> g_Cells;

// While false, FrameStep leaves g_fFrameTime as it finds it, and each trace line is marked
// "replay" instead of "record".
bool g_bRecording = true;
// Flipped by each C press that FrameStep reads.
bool g_bMayaCamera = false;
// Flipped by each R press that FrameStep reads.
bool g_bDrawAllCells = false;
// Counts L presses made while a camera exists, goes into each trace line, and returns to 0 in
// DeleteAllObjects.
int32_t g_nSpheres = 0;

namespace
{
    // Null unless OpenFrameTrace opened a file; TraceFrame writes nothing while it is null.
    FILE* s_pTrace = nullptr;
    // Counts finished frames, so the first trace line carries frame 0.
    long s_nFrame = 0;

    // Flushes after every line, so a run that ends abruptly still leaves each written frame whole;
    // %.9g keeps enough digits for a float to read back to the same value.
    void TraceFrame(Camera& camera)
    {
        if (!s_pTrace)
            return;
        const XVector& p = camera.GetPosition();
        std::fprintf(s_pTrace, "%s %ld %.9g %.9g %.9g %.9g %.9g %d\n", g_bRecording ? "record" : "replay", s_nFrame,
                     g_fFrameTime, p.x, p.y, p.z, camera.m_Angles.y, int(g_nSpheres));
        std::fflush(s_pTrace);
    }

    // The visibility pass of every camera, measured when cost is given.
    void RunPass(FrameCost* cost)
    {
        if (!cost)
        {
            UpdateAllCameras();
            return;
        }
        // The counters accumulate across frames, so this pass's share is taken as the difference
        // from this snapshot.
        const PassCounters before = g_PassCounters;
        const uint64_t start = CycleClock::Now();
        UpdateAllCameras();
        const uint64_t end = CycleClock::Now();
        cost->m_nPassNs = CycleClock::ToNs(end - start);
        cost->m_nPortalsClassified = g_PassCounters.m_nOutlinesClassified - before.m_nOutlinesClassified;
        cost->m_nPlaneDistances = g_PassCounters.m_nPlaneDistances - before.m_nPlaneDistances;
    }
}

Camera* GetMainCamera()
{
    // Null while no camera is registered.
    return PointerRegistry<Camera>::ms_Pointers.empty() ? nullptr : PointerRegistry<Camera>::ms_Pointers.front();
}

Camera* CreateCamera()
{
    // The camera first belongs to cell 0; PlaceAt then moves it to the viewer's start point and
    // yaw in that cell.
    Camera* camera = new Camera(&g_Cells[0]);
    Viewer::SetUp(*camera);
    camera->PlaceAt(&g_Cells[0], Viewer::StartPoint(), Viewer::kStartYaw);
    return camera;
}

void DeleteAllObjects()
{
    for (Cell& cell : g_Cells)
    {
        size_t i = 0;
        // The index advances only past cameras: the loop relies on UnlistObject taking the object
        // out of cell.m_Objects, so the next object moves into slot i.
        while (i < cell.m_Objects.size())
        {
            SceneObject* object = cell.m_Objects[i];
            if (object->GetObjectType() == OBJ_CAMERA)
            {
                ++i;
                continue;
            }
            UnlistObject(cell, object);
            delete object;
        }
    }
    g_nSpheres = 0;
}

void FrameStep(FrameCost* cost)
{
    // While replaying, the frame time is not taken from the timer here.
    FrameTimer::Update();
    if (g_bRecording)
        g_fFrameTime = FrameTimer::GetDelta();
    GetPlayback()->Update();

    Camera* camera = GetMainCamera();

    // Without a controller (a replay that could not start) the frame runs
    // without input.
    float walk = 0.0f, turn = 0.0f, climb = 0.0f;
    if (GameController* controller = g_pController)
    {
        // Axes are scaled by the frame time, so movement is per second: an axis of 1 over a 0.02
        // second frame gives walk 0.02, which is then multiplied by kWalkSpeed.
        walk = controller->GetAxis(ACTION_WALK) * g_fFrameTime;
        turn = controller->GetAxis(ACTION_TURN) * g_fFrameTime;
        climb = controller->GetAxis(ACTION_CLIMB) * g_fFrameTime;
        if (controller->WasPressed(ACTION_OVERVIEW))
            g_bMayaCamera = !g_bMayaCamera;
        if (controller->WasPressed(ACTION_ALL_CELLS))
            g_bDrawAllCells = !g_bDrawAllCells;
        if (controller->WasPressed(ACTION_SPHERE) && camera)
        {
            ++g_nSpheres;
            new Sphere(camera->GetCell(), camera->GetPosition());
        }
    }

    if (camera)
    {
        camera->m_Angles.Y() += turn * Viewer::kTurnSpeed;
        camera->MoveUp(climb * Viewer::kClimbSpeed);
        camera->MoveForward(walk * Viewer::kWalkSpeed);
    }
    // Runs after the camera has moved, so the pass sees this frame's position.
    RunPass(cost);
    if (camera)
        TraceFrame(*camera);
    ++s_nFrame;

    // Ends the controllers' frame only after every WasPressed of this frame has been read.
    GameControllerFactory::GetInstance()->Update();
}

void OpenFrameTrace()
{
    const char* path = std::getenv("QUORLIN_TRACE");
    // An unset or empty variable means no trace.
    if (!path || !*path)
        return;
    // Mode "w" truncates an earlier trace; when the open fails, the run goes on without a trace.
    s_pTrace = std::fopen(path, "w");
    if (!s_pTrace)
        std::fprintf(stderr, "Cannot write the frame trace %s\n", QuoteText(path).c_str());
}
