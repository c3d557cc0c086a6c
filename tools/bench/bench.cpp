// quorlin-bench: the reports (a timedemo of a replay, levels of growing
// size) and the micro-benchmarks of the per-frame visibility pass and the
// geometry under it, on the shipped level and on generated grids of rooms.
//
//   build/quorlin-bench timedemo REPLAY [LEVEL] [--start X Y Z [YAW]] [--pass designed|exact|pvs] [--json]
//                                [--frames FILE.csv]
//   build/quorlin-bench levels [--json] [--max-cells N]
//   build/quorlin-bench maps WAD|PK3|BSP... [--json]
//   build/quorlin-bench [--pass designed|exact|both] [--benchmark_filter=...] [--benchmark_repetitions=N]
//
// --pass chooses the visibility pass timed (the designed one unless told);
// with both, each pass benchmark runs for either pass in one run, its name
// ending in the pass's name. The pvs pass is refused here: the generated
// levels carry no map's visibility (maps times it on the maps that do).
// Each pass benchmark cycles through a fixed set of camera placements (random
// but seeded: every run measures the same work) and reports the cells entered
// and objects listed per pass beside the time.
#include "levels.h"
#include "maps.h"
#include "timedemo.h"

#include "libportals/frustum.h"
#include "objects/camera.h"
#include "objects/placement.h"
#include "objects/sceneobject.h"
#include "objects/viewer.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "tools/level/check.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // A built level with a camera, spheres scattered in its cells, and a set
    // of camera placements inside its cells.
    struct Scene
    {
        std::vector<Cell> cells;
        std::vector<Placement> placements;
        std::vector<std::unique_ptr<Sphere>> spheres;
        std::unique_ptr<Camera> camera;

        Scene(const BoxLevel& level, VisibilityPass pass)
        {
            cells.resize(level.m_Cells.size());
            std::string error;
            for (size_t i = 0; i < cells.size(); ++i)
            {
                MeshRecord record;
                if (!level.MakeMesh(i, record, error))
                {
                    std::fprintf(stderr, "cannot build cell %zu: %s\n", i + 1, error.c_str());
                    std::exit(1);
                }
                BuildCell(record, cells[i]);
            }
            LinkPortals(cells);

            std::mt19937 random(1234);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            auto next = [&]() { return unit(random); };
            for (size_t i = 0; i < cells.size(); ++i)
            {
                const BoxCell& box = level.m_Cells[i];
                const XVector low(box.m_fX0, box.m_fY0, box.m_fZ0, 1.0f), high(box.m_fX1, box.m_fY1, box.m_fZ1, 1.0f);
                // Three spheres per cell, and eight placements per cell, kept
                // half a unit off the walls.
                for (int k = 0; k < 3; ++k)
                    spheres.emplace_back(new Sphere(&cells[i], Placements::PointIn(low, high, 0.5f, 1.0f, next)));
                for (int k = 0; k < 8; ++k)
                    placements.push_back(Placements::InBox(i, low, high, 0.5f, next));
            }
            std::shuffle(placements.begin(), placements.end(), random);

            g_nWindowWidth = Viewer::kWindowSize;
            g_nWindowHeight = Viewer::kWindowSize;
            camera.reset(new Camera(&cells[0]));
            Viewer::SetUp(*camera);
            camera->SetPass(pass);
        }

        ~Scene()
        {
            for (Cell& cell : cells)
                cell.m_Objects.clear();
            spheres.clear();
            camera.reset();
        }

        void Place(const Placement& p) { camera->PlaceAt(&cells[p.m_nCell], p.m_vPosition, p.m_fYaw); }
    };

    void RunPasses(benchmark::State& state, Scene& scene)
    {
        size_t next = 0, visited = 0, objects = 0, passes = 0;
        for (auto _ : state)
        {
            scene.Place(scene.placements[next]);
            next = (next + 1) % scene.placements.size();
            scene.camera->UpdateVisibility();
            visited += scene.camera->m_VisitedCells.size();
            objects += scene.camera->m_VisibleObjects.size();
            ++passes;
        }
        state.counters["cells/pass"] = double(visited) / double(passes);
        state.counters["objects/pass"] = double(objects) / double(passes);
    }

    void BM_VisibilityPass_ShippedLevel(benchmark::State& state, VisibilityPass pass)
    {
        Scene scene(MakeTestLevel(), pass);
        RunPasses(state, scene);
    }

    void BM_VisibilityPass_Grid(benchmark::State& state, VisibilityPass pass)
    {
        const int n = int(state.range(0));
        Scene scene(MakeGridLevel(n, n), pass);
        state.counters["cells"] = double(scene.cells.size());
        RunPasses(state, scene);
    }

    // The shipped level seen from its start point, looking down the sight
    // line through four doorways: the deepest pass of the level.
    void BM_VisibilityPass_StartView(benchmark::State& state, VisibilityPass pass)
    {
        Scene scene(MakeTestLevel(), pass);
        scene.placements.assign(1, Placement{0, Viewer::StartPoint(), Viewer::kStartYaw});
        RunPasses(state, scene);
    }

    // Levels whose openings differ in size: a window onto a larger opening,
    // rows of boxes open over whole walls, and rooms of mixed openings.
    void BM_VisibilityPass_Shape(benchmark::State& state, VisibilityPass pass, const char* name)
    {
        BoxLevel level;
        MakeShapeLevel(name, level);
        Scene scene(level, pass);
        RunPasses(state, scene);
    }

    // The pass benchmarks for one pass; their names carry the pass's name
    // when more than one pass is timed.
    void RegisterPassBenchmarks(VisibilityPass pass, bool named)
    {
        const std::string suffix = named ? std::string("/") + VisibilityPassName(pass) : std::string();
        benchmark::RegisterBenchmark(("BM_VisibilityPass_ShippedLevel" + suffix).c_str(),
                                     BM_VisibilityPass_ShippedLevel, pass);
        benchmark::RegisterBenchmark(("BM_VisibilityPass_Grid" + suffix).c_str(), BM_VisibilityPass_Grid, pass)
            ->Arg(4)
            ->Arg(8)
            ->Arg(16)
            ->Arg(32);
        benchmark::RegisterBenchmark(("BM_VisibilityPass_StartView" + suffix).c_str(), BM_VisibilityPass_StartView,
                                     pass);
        for (const char* shape : {"window", "wide-row", "mixed"})
            benchmark::RegisterBenchmark(("BM_VisibilityPass_Shape/" + std::string(shape) + suffix).c_str(),
                                         BM_VisibilityPass_Shape, pass, shape);
    }

    std::vector<MeshRecord> RecordsOf(const BoxLevel& level)
    {
        std::vector<MeshRecord> records(level.m_Cells.size());
        std::string error;
        for (size_t i = 0; i < records.size(); ++i)
            level.MakeMesh(i, records[i], error);
        return records;
    }

    // Builds and links the records' cells once per iteration.
    void BuildLevelLoop(benchmark::State& state, const std::vector<MeshRecord>& records)
    {
        for (auto _ : state)
        {
            std::vector<Cell> cells(records.size());
            for (size_t i = 0; i < records.size(); ++i)
                BuildCell(records[i], cells[i]);
            LinkPortals(cells);
        }
    }

    void BM_LevelBuild_Grid(benchmark::State& state)
    {
        const BoxLevel level = MakeGridLevel(int(state.range(0)), int(state.range(0)));
        const std::vector<MeshRecord> records = RecordsOf(level);
        BuildLevelLoop(state, records);
    }
    BENCHMARK(BM_LevelBuild_Grid)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

    // The same build with the records in a random order, and larger: the
    // cells of an opening lie far apart in the file.
    void BM_LevelBuild_GridShuffled(benchmark::State& state)
    {
        BoxLevel level = MakeGridLevel(int(state.range(0)), int(state.range(0)));
        std::mt19937 random(7);
        std::shuffle(level.m_Cells.begin(), level.m_Cells.end(), random);
        const std::vector<MeshRecord> records = RecordsOf(level);
        BuildLevelLoop(state, records);
        state.counters["cells"] = double(records.size());
    }
    BENCHMARK(BM_LevelBuild_GridShuffled)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

    // quorlin-level check on levels that grow: a staggered grid of N x N rooms
    // with every corridor moved 0.2 along x, so that many of its openings
    // find no twin and each is given the nearest candidate (3 N^2 - 2 N
    // cells: 2,640 for 30, 10,680 for 60, 24,120 for 90, 42,960 for 120).
    void BM_Check_MovedGrid(benchmark::State& state)
    {
        const int n = int(state.range(0));
        BoxLevel level = MakeStaggeredGridLevel(n, n);
        for (size_t i = size_t(n) * size_t(n); i < level.m_Cells.size(); ++i)
        {
            BoxCell& corridor = level.m_Cells[i];
            corridor.m_fX0 += 0.2f;
            corridor.m_fX1 += 0.2f;
            for (BoxOpening& opening : corridor.m_Openings)
            {
                if (opening.m_nWall == WALL_NORTH || opening.m_nWall == WALL_SOUTH)
                {
                    opening.m_fU0 += 0.2f;
                    opening.m_fU1 += 0.2f;
                }
            }
        }
        std::ostringstream text;
        std::string error;
        if (!level.Write(text, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        std::string report;
        for (auto _ : state)
        {
            std::ostringstream out;
            benchmark::DoNotOptimize(CheckLevelText(text.str(), "moved grid", out, false));
            report = out.str();
        }
        state.counters["cells"] = double(level.m_Cells.size());
        state.counters["lines"] = double(std::count(report.begin(), report.end(), '\n'));
    }
    BENCHMARK(BM_Check_MovedGrid)->Arg(15)->Arg(30)->Arg(60)->Arg(90)->Arg(120)->Unit(benchmark::kMillisecond);

    // quorlin-level check on one cell with many faces: a cube whose every
    // side is cut into K x K squares (6 K^2 faces: 2,400 for 20, 20,184 for
    // 58, 60,000 for 100).
    void BM_Check_FacesPerCell(benchmark::State& state)
    {
        const int k = int(state.range(0));
        // The points of the cube's surface on a lattice of K steps a side.
        std::vector<int> index(size_t(k + 1) * size_t(k + 1) * size_t(k + 1), -1);
        std::string positions, faces;
        int points = 0, count = 0;
        const auto point = [&](int x, int y, int z) {
            int& i = index[(size_t(x) * size_t(k + 1) + size_t(y)) * size_t(k + 1) + size_t(z)];
            if (i < 0)
            {
                i = points++;
                positions += "    " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
            }
            return i;
        };
        // Each side's squares wound counter-clockwise seen from inside.
        for (int axis = 0; axis < 3; ++axis)
        {
            for (int side = 0; side <= k; side += k)
            {
                for (int a = 0; a < k; ++a)
                {
                    for (int b = 0; b < k; ++b)
                    {
                        int corners[4][3];
                        const int square[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
                        for (int c = 0; c < 4; ++c)
                        {
                            corners[c][axis] = side;
                            corners[c][(axis + 1) % 3] = square[c][0];
                            corners[c][(axis + 2) % 3] = square[c][1];
                        }
                        int ids[4];
                        for (int c = 0; c < 4; ++c)
                            ids[c] = point(corners[c][0], corners[c][1], corners[c][2]);
                        if (side == k)
                            std::swap(ids[1], ids[3]);
                        faces += "  FACE 4 MATERIAL 0\n   ";
                        for (int c : ids)
                            faces += " " + std::to_string(c) + " 0 0";
                        faces += "\n";
                        ++count;
                    }
                }
            }
        }
        const std::string text = "MESH cube\n  VERTICES " + std::to_string(points) +
                                 "\n  NORMALS 0\n  TEXCOORDS 0\n  FACES " + std::to_string(count) + "\n  POSITIONS\n" +
                                 positions + "  NORMALLIST\n  TEXCOORDLIST\n" + faces;
        for (auto _ : state)
        {
            std::ostringstream out;
            benchmark::DoNotOptimize(CheckLevelText(text, "cube", out, false));
        }
        state.counters["faces"] = double(count);
    }
    BENCHMARK(BM_Check_FacesPerCell)->Arg(20)->Arg(58)->Arg(100)->Unit(benchmark::kMillisecond);

    // A frustum through a square portal clipping a larger square that
    // straddles it: the inner step of every deeper portal.
    void BM_FrustumClassifyAndClip(benchmark::State& state)
    {
        const XVector eye(0.0f, 0.0f, 0.0f, 1.0f);
        const PointList portal = {XVector(-1, 1, -2, 1), XVector(1, 1, -2, 1), XVector(1, -1, -2, 1),
                                  XVector(-1, -1, -2, 1)};
        const PointList outline = {XVector(-0.5f, 3, -4, 1), XVector(3, 3, -4, 1), XVector(3, -0.5f, -4, 1),
                                   XVector(-0.5f, -0.5f, -4, 1)};
        const Frustum frustum(eye, portal);
        PointList clipped;
        for (auto _ : state)
        {
            const OutlineClass classification = frustum.Classify(outline);
            frustum.Clip(clipped, outline);
            benchmark::DoNotOptimize(classification);
            benchmark::DoNotOptimize(clipped.data());
        }
    }
    BENCHMARK(BM_FrustumClassifyAndClip);
}

namespace
{
    void PrintUsage()
    {
        std::printf(
            "usage: quorlin-bench timedemo REPLAY [LEVEL] [--start X Y Z [YAW]] [--pass designed|exact|pvs] [--json] "
            "[--frames FILE.csv]\n"
            "       quorlin-bench levels [--json] [--max-cells N]\n"
            "       quorlin-bench maps WAD|PK3|BSP... [--json]\n"
            "       quorlin-bench [--pass designed|exact|both] [--benchmark_filter=REGEX] "
            "[--benchmark_repetitions=N] [...]\n"
            "Google Benchmark's options:\n");
        benchmark::PrintDefaultHelp();
    }
}

// The reports come first; anything else is the benchmark library's, with the
// program's own usage for --help, and --pass taken off the command line
// before the benchmark library reads it.
int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "timedemo") == 0)
        return RunTimedemoCommand(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "levels") == 0)
        return RunLevelsCommand(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "maps") == 0)
        return RunMapsCommand(argc - 2, argv + 2);
    bool designed = true, exact = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::string(argv[i]) == "--pass")
        {
            VisibilityPass pass = VisibilityPass::Designed;
            const bool both = i + 1 < argc && std::string(argv[i + 1]) == "both";
            if (i + 1 >= argc || (!both && !ParseVisibilityPass(argv[i + 1], pass)))
            {
                std::fprintf(stderr, "quorlin-bench: --pass wants designed, exact or both\n");
                return 2;
            }
            if (pass == VisibilityPass::Pvs)
            {
                std::fprintf(stderr, "quorlin-bench: --pass pvs needs the map's own visibility, which the "
                                     "benchmarks' generated levels do not carry (timedemo and maps take it)\n");
                return 2;
            }
            designed = both || pass == VisibilityPass::Designed;
            exact = both || pass == VisibilityPass::Exact;
            ++i;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    if (designed)
        RegisterPassBenchmarks(VisibilityPass::Designed, exact);
    if (exact)
        RegisterPassBenchmarks(VisibilityPass::Exact, designed);
    benchmark::Initialize(&argc, argv, PrintUsage);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
