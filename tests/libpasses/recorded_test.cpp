// Both passes against results recorded from an earlier build: on every
// generated shape, the shipped level and three Freedoom maps, many random
// cameras among spheres dropped at random, each pass's cells in the order
// entered, the objects it lists, the view points of the first portals and
// how many times it walked a cell must be what they were, bit for bit.
//
// Two kinds of camera were mended since the record was made, and their
// results are left out (and counted): a camera nearer a wall than the
// corners of the picture's near rectangle reach, whose near plane now comes
// nearer so that it never cuts the wall, and an exact pass's camera that
// stands in an opening of its cell, which now looks through it with the
// whole picture.
//
// The record (recorded_passes.txt beside this file) holds one line per
// level and camera: a digest of both passes' results, then the plane
// distances and outlines classified that the two passes took (their work,
// which a faster pass is free to change). Set QUORLIN_RECORD_PASSES to a path
// to write the record there from the build under test instead of comparing;
// set QUORLIN_COMPARE_PASS_WORK to compare the work too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "levels.h"
#include "libportals/passcounters.h"
#include "objects/camera.h"
#include "objects/placement.h"
#include "objects/sceneobject.h"
#include "objects/viewer.h"
#include "tools/level/wadimport.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

namespace
{
    const char* const kRecordFile = QUORLIN_SOURCE_DIR "/tests/libpasses/recorded_passes.txt";
    const char* const kFreedoom1 = "/usr/share/games/doom/freedoom1.wad";
    const char* const kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

    struct Digest
    {
        uint64_t m_nHash = 1469598103934665603ull; // FNV-1a
        void Add(const void* data, size_t size)
        {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i)
            {
                m_nHash ^= bytes[i];
                m_nHash *= 1099511628211ull;
            }
        }
        void Add(uint64_t value) { Add(&value, sizeof value); }
        void Add(float value) { Add(&value, sizeof value); }
    };

    // One recorded line: the results' digest and the work taken.
    struct Recorded
    {
        bool m_bMended = false; // a kind of camera mended since the record was made
        uint64_t m_nResults = 0;
        uint64_t m_nPlaneDistances = 0;
        uint64_t m_nOutlinesClassified = 0;
    };

    std::string Key(const std::string& level, int camera) { return level + " " + std::to_string(camera); }

    std::map<std::string, Recorded> ReadRecord(const char* path)
    {
        std::map<std::string, Recorded> record;
        std::ifstream in(path);
        std::string level;
        int camera;
        Recorded line;
        while (in >> level >> camera >> std::hex >> line.m_nResults >> std::dec >> line.m_nPlaneDistances >>
               line.m_nOutlinesClassified)
            record[Key(level, camera)] = line;
        return record;
    }

    bool ImportMap(const char* wad, const char* map, std::vector<Cell>& cells, std::string& error)
    {
        std::vector<MeshRecord> records;
        WadCellsReport report;
        double seconds = 0.0;
        if (!ImportWadMap(wad, map, records, report, seconds, error))
            return false;
        cells.clear();
        cells.resize(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            BuildCell(records[i], cells[i]);
        LinkPortals(cells);
        return true;
    }

    // Random cameras in the level's cells among spheres dropped at random,
    // both passes at each; the results go to out, a line per camera.
    class Walker
    {
    public:
        Walker(std::vector<Cell>& cells, uint32_t seed) : m_Cells(cells), m_Random(seed) {}
        ~Walker()
        {
            for (size_t i = 0; i < m_Spheres.size(); ++i)
            {
                UnlistObject(*m_Spheres[i]->GetCell(), m_Spheres[i]);
                delete m_Spheres[i];
            }
            if (m_pCamera)
                UnlistObject(m_Cells[0], m_pCamera.get());
        }

        float Unit() { return float(m_Random() >> 8) * (1.0f / 16777216.0f); }

        // A point of the cell at least margin inside every wall and opening;
        // false after a few misses (a thin cell).
        bool PointIn(const Cell& cell, float margin, XVector& point)
        {
            if (cell.m_Vertices.empty())
                return false;
            XVector low, high;
            Placements::Bounds(cell, low, high);
            for (int tries = 0; tries < 16; ++tries)
            {
                point = XVector(low.x + (high.x - low.x) * Unit(), low.y + (high.y - low.y) * Unit(),
                                low.z + (high.z - low.z) * Unit(), 1.0f);
                bool inside = true;
                for (const Polygon& wall : cell.m_Polygons)
                    inside = inside && wall.m_Plane.Distance(point) > margin;
                for (const Portal* portal : cell.m_Portals)
                    inside = inside && portal->GetPlane().Distance(point) > margin;
                if (inside)
                    return true;
            }
            return false;
        }

        void DropSpheres(size_t count)
        {
            for (size_t i = 0; i < count; ++i)
            {
                Cell& cell = m_Cells[m_Random() % m_Cells.size()];
                XVector at;
                if (!PointIn(cell, 0.0f, at))
                    continue;
                Sphere* sphere = new Sphere(&cell, at);
                sphere->SetRadius(0.05f + 0.5f * Unit());
                m_Spheres.push_back(sphere);
                m_SphereIndex[sphere] = m_Spheres.size() - 1;
            }
        }

        // The next camera's line; false when no cell took a camera.
        bool Next(Recorded& line)
        {
            if (!m_pCamera)
            {
                m_pCamera.reset(new Camera(&m_Cells[0]));
                Viewer::SetUp(*m_pCamera);
            }
            for (int tries = 0; tries < 64; ++tries)
            {
                Cell& cell = m_Cells[m_Random() % m_Cells.size()];
                XVector at;
                // Most cameras stand anywhere in their cell; one in four
                // stands clear of it by the camera's own radius.
                const float margin = (m_Random() % 4 == 0) ? Viewer::kRadius : 1e-3f;
                if (!PointIn(cell, margin, at))
                    continue;
                const float yaw = 360.0f * Unit() - 180.0f;
                line = Run(cell, at, yaw);
                return true;
            }
            return false;
        }

    private:
        Recorded Run(Cell& cell, const XVector& at, float yaw)
        {
            Recorded line;
            Digest digest;
            for (VisibilityPass pass : {VisibilityPass::Designed, VisibilityPass::Exact})
            {
                Camera& camera = *m_pCamera;
                camera.SetPass(pass);
                camera.PlaceAt(&cell, at, yaw);
                const PassCounters before = g_PassCounters;
                camera.UpdateVisibility();
                line.m_bMended = line.m_bMended || camera.GetFrameNear() < camera.m_fNear;
                for (const Portal* portal : camera.GetCell()->m_Portals)
                {
                    line.m_bMended = line.m_bMended || (portal->GetPlane().Distance(camera.m_vPosition) < 0.01f &&
                                                        portal->Surrounds(camera.m_vPosition));
                }
                line.m_nPlaneDistances += g_PassCounters.m_nPlaneDistances - before.m_nPlaneDistances;
                line.m_nOutlinesClassified += g_PassCounters.m_nOutlinesClassified - before.m_nOutlinesClassified;

                digest.Add(uint64_t(camera.m_VisitedCells.size()));
                for (const Cell* entered : camera.m_VisitedCells)
                    digest.Add(uint64_t(entered - m_Cells.data()));
                // Listed by address, which differs from run to run: the
                // spheres' own order stands in for it.
                std::vector<uint64_t> objects;
                for (SceneObject* object : camera.m_VisibleObjects)
                    objects.push_back(m_SphereIndex.at(object));
                std::sort(objects.begin(), objects.end());
                digest.Add(uint64_t(objects.size()));
                for (uint64_t object : objects)
                    digest.Add(object);
                digest.Add(uint64_t(g_PortalViewPoints.size()));
                for (const XVector& point : g_PortalViewPoints)
                {
                    digest.Add(point.x);
                    digest.Add(point.y);
                    digest.Add(point.z);
                }
                digest.Add(uint64_t(camera.GetCellWalks()));
            }
            line.m_nResults = digest.m_nHash;
            return line;
        }

        std::vector<Cell>& m_Cells;
        std::mt19937 m_Random;
        std::unique_ptr<Camera> m_pCamera;
        std::vector<Sphere*> m_Spheres;
        std::map<const SceneObject*, size_t> m_SphereIndex;
    };
}

TEST(RecordedPasses, BothPassesGiveTheRecordedResultsOnRandomCameras)
{
    const char* recordTo = std::getenv("QUORLIN_RECORD_PASSES");
    const bool compareWork = std::getenv("QUORLIN_COMPARE_PASS_WORK") != nullptr;
    const std::map<std::string, Recorded> record = recordTo ? std::map<std::string, Recorded>() : ReadRecord(kRecordFile);
    if (!recordTo)
    {
        ASSERT_FALSE(record.empty()) << "no record in " << kRecordFile;
    }
    std::ofstream out;
    if (recordTo)
        out.open(recordTo);

    struct Level
    {
        std::string m_Name;
        int m_nCameras;
    };
    std::vector<Level> levels;
    for (const char* shape : {"window", "wide-row", "mixed", "open-plan", "open-hall-8", "open-hall-24"})
        levels.push_back({shape, 120});
    levels.push_back({"shipped", 120});
    levels.push_back({"grid-8", 120});
    levels.push_back({"staggered-6", 120});
    levels.push_back({"freedoom2-MAP01", 200});
    levels.push_back({"freedoom2-MAP12", 200});
    levels.push_back({"freedoom1-E1M1", 200});

    size_t compared = 0, mended = 0, differing = 0, workDiffering = 0;
    for (size_t l = 0; l < levels.size(); ++l)
    {
        const Level& level = levels[l];
        std::vector<Cell> cells;
        std::string error;
        bool built = false;
        if (level.m_Name == "shipped")
            built = testlevel::LoadShipped(cells);
        else if (level.m_Name == "grid-8")
            built = testlevel::Build(MakeGridLevel(8, 8), cells, error);
        else if (level.m_Name == "staggered-6")
            built = testlevel::Build(MakeStaggeredGridLevel(6, 6), cells, error);
        else if (level.m_Name.rfind("freedoom", 0) == 0)
        {
            const bool second = level.m_Name[8] == '2';
            built = ImportMap(second ? kFreedoom2 : kFreedoom1, level.m_Name.c_str() + 10, cells, error);
        }
        else
        {
            BoxLevel box;
            built = MakeShapeLevel(level.m_Name, box) && testlevel::Build(box, cells, error);
        }
        ASSERT_TRUE(built) << level.m_Name << ": " << error;

        Walker walker(cells, uint32_t(20261213 + l));
        walker.DropSpheres(std::min<size_t>(300, cells.size() / 2 + 20));
        for (int c = 0; c < level.m_nCameras; ++c)
        {
            Recorded line;
            ASSERT_TRUE(walker.Next(line)) << level.m_Name;
            if (recordTo)
            {
                out << level.m_Name << ' ' << c << ' ' << std::hex << line.m_nResults << std::dec << ' '
                    << line.m_nPlaneDistances << ' ' << line.m_nOutlinesClassified << '\n';
                continue;
            }
            const auto found = record.find(Key(level.m_Name, c));
            ASSERT_NE(found, record.end()) << Key(level.m_Name, c) << " is not in the record";
            if (line.m_bMended)
            {
                ++mended;
                continue;
            }
            ++compared;
            if (found->second.m_nResults != line.m_nResults)
            {
                ++differing;
                ADD_FAILURE() << level.m_Name << ", camera " << c << ": the passes' results differ from the record";
            }
            if (found->second.m_nPlaneDistances != line.m_nPlaneDistances ||
                found->second.m_nOutlinesClassified != line.m_nOutlinesClassified)
                ++workDiffering;
        }
    }
    if (compareWork)
    {
        EXPECT_EQ(workDiffering, 0u) << "cameras whose passes took other work than recorded";
    }
    if (!recordTo)
    {
        EXPECT_EQ(differing, 0u) << "of " << compared << " cameras";
        // Most cameras stand clear of both mends, and the mends do not hide
        // every camera near a wall or an opening.
        EXPECT_GT(compared, 10 * mended);
        EXPECT_GT(mended, 0u);
    }
}
