// Timedemo: the replay through the frame step, and its reports.
#include "timedemo.h"

#include "figures.h"

#include "app/framestep.h"
#include "app/options.h"
#include "app/start.h"
#include "libpasses/pvspass.h"
#include "libutil/quote.h"
#include "libplayback/frametimer.h"
#include "libplayback/gamecontroller.h"
#include "libplayback/playbackbase.h"
#include "objects/camera.h"
#include "objects/viewer.h"
#include "world/cell.h"
#include "world/levelbuild.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
    // Everything the run set up, taken down again whatever happened.
    class Session
    {
    public:
        // The replay's notices go to standard error so that standard output carries only the
        // report. A factory is made only when none exists, and m_bOwnFactory keeps the destructor
        // from destroying one it did not make.
        Session()
        {
            // The report is the standard output; why the replay ended goes
            // to standard error.
            GetPlayback()->SetReplayNotices(stderr);
            if (!GameControllerFactory::ms_pInstance)
            {
                new GameControllerFactory();
                m_bOwnFactory = true;
            }
        }

        ~Session()
        {
            // The playback and its objects go first, then all objects. The camera is unlisted from
            // g_Cells[0] and deleted before g_Cells is cleared, because unlisting uses that cell.
            GetPlayback()->Close();
            GetPlayback()->DeleteAll();
            DeleteAllObjects();
            if (Camera* camera = GetMainCamera())
            {
                UnlistObject(g_Cells[0], camera); // the cell it was built in
                delete camera;
            }
            g_Cells.clear();
            // Notices are sent back to standard output for whatever runs after the session.
            GetPlayback()->SetReplayNotices(stdout);
            if (m_bOwnFactory)
                GameControllerFactory::DestroyInstance();
        }

    private:
        bool m_bOwnFactory = false;
    };

    struct Mean
    {
        double m_fMean = 0.0;
        size_t m_nMax = 0;
    };

    // The field is read for each frame. For example, cells of 3, 5 and 4 give mean 4 and max 5; no
    // frames give 0 and 0.
    template <typename Field>
    Mean MeanOf(const std::vector<TimedemoFrame>& frames, Field field)
    {
        Mean mean;
        for (const TimedemoFrame& frame : frames)
        {
            mean.m_fMean += double(field(frame));
            mean.m_nMax = std::max(mean.m_nMax, size_t(field(frame)));
        }
        if (!frames.empty())
            mean.m_fMean /= double(frames.size());
        return mean;
    }

    // All the table's and the JSON object's figures.
    struct Figures
    {
        Mean m_Cells, m_Objects, m_Portals, m_PlaneDistances;
        Spread m_PassNs;
        double m_fNsPerPlaneDistance = 0.0;
    };

    Figures FiguresOf(const TimedemoResult& result)
    {
        const std::vector<TimedemoFrame>& frames = result.m_Frames;
        Figures figures;
        figures.m_Cells = MeanOf(frames, [](const TimedemoFrame& f) { return f.m_nCells; });
        figures.m_Objects = MeanOf(frames, [](const TimedemoFrame& f) { return f.m_nObjects; });
        figures.m_Portals = MeanOf(frames, [](const TimedemoFrame& f) { return f.m_nPortals; });
        figures.m_PlaneDistances = MeanOf(frames, [](const TimedemoFrame& f) { return f.m_nPlaneDistances; });
        std::vector<int64_t> times;
        // The time per plane distance is the total pass time over the total distances, not a mean
        // of per-frame ratios. For example, frames of 1000 ns over 100 distances and 3000 ns over
        // 100 give 20 ns. With no distances it stays 0.
        double totalNs = 0.0, distances = 0.0;
        for (const TimedemoFrame& frame : frames)
        {
            times.push_back(frame.m_nPassNs);
            totalNs += double(frame.m_nPassNs);
            distances += double(frame.m_nPlaneDistances);
        }
        figures.m_PassNs = SpreadOf(times);
        if (distances > 0.0)
            figures.m_fNsPerPlaneDistance = totalNs / distances;
        return figures;
    }

    int Usage()
    {
        std::fprintf(stderr, "usage: quorlin-bench timedemo REPLAY [LEVEL] [--start X Y Z [YAW]] "
                             "[--pass designed|exact|pvs] [--json] [--frames FILE.csv]\n");
        return 2;
    }

    // The start to replay from: --start when given, else the one written
    // beside the recording. Says which on standard error (and a --start
    // that is not the recording's own); false after one line when the file
    // beside the recording cannot be read.
    bool ResolveStart(const char* replay, ShellOptions& start)
    {
        ShellOptions recorded;
        std::string error;
        const StartFileState state = ReadStartFile(replay, recorded, error);
        // A bad start file stops the run. A missing one only matters when no --start was given.
        if (state == START_FILE_BAD)
        {
            std::fprintf(stderr, "quorlin-bench timedemo: %s\n", error.c_str());
            return false;
        }
        const std::string file = QuoteText(StartFileName(replay));
        if (start.m_bStart)
        {
            // An explicit --start always wins. A difference from a readable recorded start is
            // reported, but not refused.
            if (state == START_FILE_READ && StartWords(recorded) != StartWords(start))
                std::fprintf(stderr,
                             "quorlin-bench timedemo: %s says the recording was made with %s; replaying from %s "
                             "as told\n",
                             file.c_str(), StartWords(recorded).c_str(), StartWords(start).c_str());
            else
                std::fprintf(stderr, "quorlin-bench timedemo: replaying from %s\n", StartWords(start).c_str());
            return true;
        }
        if (state == START_FILE_MISSING)
        {
            std::fprintf(stderr,
                         "quorlin-bench timedemo: no %s beside the replay: replaying from the test bed's start "
                         "without --start\n",
                         file.c_str());
            return true;
        }
        // With no --start and a readable file, the recorded start is used as is.
        start = recorded;
        std::fprintf(stderr, "quorlin-bench timedemo: replaying from %s, as %s says\n", StartWords(start).c_str(),
                     file.c_str());
        return true;
    }
}

bool RunTimedemo(const char* replayFile, const char* levelFile, TimedemoResult& result, VisibilityPass pass,
                 const ShellOptions& start)
{
    // The result is reset first. The session is made before the level loads, so every early return
    // still takes everything down.
    result = TimedemoResult();
    result.m_Pass = pass;
    Session session;
    if (!LoadLevel(levelFile, g_Cells))
        return false;
    const std::string passFault = PassLevelFault(pass, g_Cells, levelFile);
    if (!passFault.empty())
    {
        std::fprintf(stderr, "quorlin-bench timedemo: %s\n", passFault.c_str());
        // This flag makes the command exit 2 for a refused pass rather than 1 for a failed run.
        result.m_bPassRefused = true;
        return false;
    }

    // The program's start-up and its first right click, without the
    // recording in between: the camera stands at the start, nothing dropped.
    g_nWindowWidth = Viewer::kWindowSize;
    g_nWindowHeight = Viewer::kWindowSize;
    Camera* camera = CreateCamera();
    camera->SetPass(pass);
    StartPlace place;
    std::string note, error;
    // A start that cannot be placed in the level fails the run, with ChooseStart's error on
    // standard error.
    if (!ChooseStart(g_Cells, start, place, note, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    camera->PlaceAt(&g_Cells[place.m_nCell], place.m_vPosition, place.m_fYaw);
    result.m_vStartPosition = place.m_vPosition;
    result.m_fStartYaw = place.m_fYaw;
    g_bMayaCamera = false;
    g_bDrawAllCells = false;
    g_nSpheres = 0;
    g_bRecording = false;
    // The live program has shown frames from the start before the click
    // that starts the replay, so its pass is warm when the replay begins.
    // One pass from the start does the same here; the camera has not moved,
    // so it settles nothing.
    UpdateAllCameras();
    // The frame timer starts after the warm pass, just before the replay.
    FrameTimer::Init();
    PlaybackManager* playback = GetPlayback();
    // A replay that cannot be started ends the run with failure, which the command turns into exit
    // status 1.
    if (!playback->StartReplay(replayFile))
        return false;

    // The step that finds no frame left reads nothing; it is not a frame of
    // the recording.
    result.m_vFinalPosition = camera->GetPosition();
    result.m_fFinalYaw = camera->m_Angles.GetY();
    // The cell is the camera's cell's index in g_Cells, by pointer subtraction; the reports add 1
    // so that cells count from 1.
    result.m_nFinalCell = size_t(camera->GetCell() - g_Cells.data());
    for (;;)
    {
        FrameCost cost;
        // Each step fills cost, and only steps that leave the replay unfinished become frames.
        FrameStep(&cost);
        if (playback->IsReplayFinished())
            break;
        TimedemoFrame frame;
        frame.m_fFrameTime = g_fFrameTime;
        frame.m_nCells = camera->m_VisitedCells.size();
        frame.m_nObjects = camera->m_VisibleObjects.size();
        frame.m_nPortals = cost.m_nPortalsClassified;
        frame.m_nPlaneDistances = cost.m_nPlaneDistances;
        frame.m_nPassNs = cost.m_nPassNs;
        result.m_Frames.push_back(frame);
        result.m_vFinalPosition = camera->GetPosition();
        result.m_fFinalYaw = camera->m_Angles.GetY();
        result.m_nFinalCell = size_t(camera->GetCell() - g_Cells.data());
    }
    return true;
}

void WriteTimedemoTable(FILE* out, const char* replayFile, const char* levelFile, const TimedemoResult& result,
                        bool namePass)
{
    const Figures f = FiguresOf(result);
    const XVector& p = result.m_vFinalPosition;
    std::fprintf(out, "timedemo %s on %s\n", replayFile, levelFile);
    if (namePass)
        std::fprintf(out, "  visibility pass             %s\n", VisibilityPassName(result.m_Pass));
    std::fprintf(out, "  frames                      %zu\n", result.m_Frames.size());
    std::fprintf(out, "  cells entered per frame     mean %.2f  max %zu\n", f.m_Cells.m_fMean, f.m_Cells.m_nMax);
    std::fprintf(out, "  visible objects per frame   mean %.2f  max %zu\n", f.m_Objects.m_fMean, f.m_Objects.m_nMax);
    std::fprintf(out, "  portals classified / frame  mean %.2f\n", f.m_Portals.m_fMean);
    std::fprintf(out, "  plane distances / frame     mean %.1f\n", f.m_PlaneDistances.m_fMean);
    std::fprintf(out, "  pass ns per frame           min %.0f  median %.0f  p99 %.0f  max %.0f\n", f.m_PassNs.m_fMin,
                 f.m_PassNs.m_fMedian, f.m_PassNs.m_fP99, f.m_PassNs.m_fMax);
    std::fprintf(out, "  ns per plane distance       %.2f\n", f.m_fNsPerPlaneDistance);
    // The cell is printed counting from 1.
    std::fprintf(out, "  final position              %.9g %.9g %.9g  yaw %.9g  cell %zu\n", p.x, p.y, p.z,
                 result.m_fFinalYaw, result.m_nFinalCell + 1);
}

void WriteTimedemoJson(FILE* out, const TimedemoResult& result, bool namePass)
{
    const Figures f = FiguresOf(result);
    const XVector& p = result.m_vFinalPosition;
    std::fputc('{', out);
    if (namePass)
        std::fprintf(out, "\"pass\": \"%s\", ", VisibilityPassName(result.m_Pass));
    std::fprintf(out,
                 "\"frames\": %zu, \"cells_per_frame\": {\"mean\": %.6g, \"max\": %zu}, "
                 "\"objects_per_frame\": {\"mean\": %.6g, \"max\": %zu}, \"portals_per_frame\": %.6g, "
                 "\"plane_evals_per_frame\": %.6g, "
                 "\"pass_ns\": {\"min\": %.0f, \"median\": %.1f, \"p99\": %.0f, \"max\": %.0f}, "
                 "\"ns_per_plane_eval\": %.4g, \"final_position\": [%.9g, %.9g, %.9g], \"final_yaw\": %.9g, "
                 "\"final_cell\": %zu}\n",
                 result.m_Frames.size(), f.m_Cells.m_fMean, f.m_Cells.m_nMax, f.m_Objects.m_fMean, f.m_Objects.m_nMax,
                 f.m_Portals.m_fMean, f.m_PlaneDistances.m_fMean, f.m_PassNs.m_fMin, f.m_PassNs.m_fMedian,
                 f.m_PassNs.m_fP99, f.m_PassNs.m_fMax, f.m_fNsPerPlaneDistance, p.x, p.y, p.z, result.m_fFinalYaw,
                 result.m_nFinalCell + 1);
}

bool WriteTimedemoFrames(const char* csvFile, const TimedemoResult& result, std::string& error)
{
    FILE* csv = std::fopen(csvFile, "w");
    if (!csv)
    {
        error = std::string("cannot write ") + csvFile + ": " + std::strerror(errno);
        return false;
    }
    std::fprintf(csv, "frame,frame_time,cells,objects,portals,plane_evals,pass_ns\n");
    for (size_t i = 0; i < result.m_Frames.size(); ++i)
    {
        const TimedemoFrame& f = result.m_Frames[i];
        // The counters are cast so that the fixed format specifiers match whatever their types
        // are.
        std::fprintf(csv, "%zu,%.9g,%zu,%zu,%llu,%llu,%lld\n", i, f.m_fFrameTime, f.m_nCells, f.m_nObjects,
                     (unsigned long long)f.m_nPortals, (unsigned long long)f.m_nPlaneDistances, (long long)f.m_nPassNs);
    }
    // The stream's error flag is read before closing, and the close result is checked too, since a
    // write may only fail when the buffer is flushed. A late failure is reported without errno's
    // text.
    const bool written = !std::ferror(csv);
    if (std::fclose(csv) != 0 || !written)
    {
        error = std::string("cannot write ") + csvFile;
        return false;
    }
    return true;
}

int RunTimedemoCommand(int argc, char** argv)
{
    const char* replay = nullptr;
    const char* level = "TestLevel.mod";
    const char* frames = nullptr;
    VisibilityPass pass = VisibilityPass::Designed;
    ShellOptions start;
    // namePass is set only by --pass, so the pass is named in the output only when it was chosen.
    bool json = false, haveLevel = false, namePass = false;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (std::strcmp(argv[i], "--pass") == 0)
        {
            // The pass word is consumed here; a missing or unknown word exits 2.
            if (i + 1 >= argc || !ParseVisibilityPass(argv[i + 1], pass))
            {
                std::fprintf(stderr, "quorlin-bench timedemo: --pass wants designed, exact or pvs\n");
                return 2;
            }
            namePass = true;
            ++i;
        }
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = argv[++i];
        else if (std::strcmp(argv[i], "--start") == 0)
        {
            std::string error;
            // used counts --start itself. The loop's own increment supplies the last step, so
            // --start 1 2 3 with used 4 moves i past all four words.
            const int used = ParseStart(argv + i, argc - i, start, error);
            if (used < 0)
            {
                std::fprintf(stderr, "quorlin-bench timedemo: %s\n", error.c_str());
                return 2;
            }
            i += used - 1;
        }
        else if (argv[i][0] == '-')
            return Usage();
        else if (!replay)
            replay = argv[i];
        else if (!haveLevel)
        {
            level = argv[i];
            haveLevel = true;
        }
        else
            return Usage();
    }
    if (!replay)
        return Usage();

    // ResolveStart may fill start from the file beside the replay before the run.
    if (!ResolveStart(replay, start))
        return 2;
    TimedemoResult result;
    if (!RunTimedemo(replay, level, result, pass, start))
        return result.m_bPassRefused ? 2 : 1;
    std::string error;
    // The frames file is written before the report, and a failure to write it exits 1 with no
    // report.
    if (frames && !WriteTimedemoFrames(frames, result, error))
    {
        std::fprintf(stderr, "quorlin-bench timedemo: %s\n", error.c_str());
        return 1;
    }
    if (json)
        WriteTimedemoJson(stdout, result, namePass);
    else
        WriteTimedemoTable(stdout, replay, level, result, namePass);
    return 0;
}
