// Many objects: 10,000 spheres dropped across the shipped level, then the
// visibility pass from many placements and a draw of all cells through the
// recording GL stand-in. Every pass enters each cell once at most and lists
// only objects of cells it entered; the time per pass is reported.
#include "longrun.h"

#include "app/framestep.h"
#include "app/shell.h"
#include "glrecord.h"
#include "objects/camera.h"
#include "objects/sceneobject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

// Scatters spheres over random cells of the shipped level, then puts the main camera at random
// points and yaws, timing each visibility pass and checking its visited cells and visible objects.
// It then draws all cells once and counts the sphere draws. The main camera and the global sphere
// count are shared state, so the camera's cell is put back and all objects are deleted at the end.
TEST(LongRun, TenThousandSpheresPassesAndADrawOfAllCells)
{
    const int kSpheres = 10000;
    const int kPlacements = 2000;
    ASSERT_TRUE(longrun::UseShippedLevel());

    // A fixed seed gives the same sphere layout and placements on every run.
    std::mt19937 random(11);
    for (int i = 0; i < kSpheres; ++i)
    {
        Cell* cell = &g_Cells[random() % g_Cells.size()];
        new Sphere(cell, longrun::PointInside(*cell, random));
        ++g_nSpheres;
    }

    Camera* camera = GetMainCamera();
    Cell* const home = camera->GetCell();
    std::uniform_real_distribution<float> yaw(-180.0f, 180.0f);
    std::vector<double> micros;
    size_t seen = 0;
    int faults = 0;
    for (int i = 0; i < kPlacements; ++i)
    {
        Cell* cell = &g_Cells[random() % g_Cells.size()];
        const XVector at = longrun::PointInside(*cell, random);
        // The cell is set directly and is not settled, so the pass starts in the cell the point
        // was drawn inside.
        camera->m_pCell = cell;
        camera->SetPosition(at.x, at.y, at.z);
        camera->m_Angles.SetY(yaw(random));

        const auto start = std::chrono::steady_clock::now();
        camera->UpdateVisibility();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());

        // The list is copied so that sorting leaves the camera's own order alone. After sorting,
        // two equal neighbours mean a cell was entered twice.
        std::vector<Cell*> visited = camera->m_VisitedCells;
        std::sort(visited.begin(), visited.end());
        if (std::adjacent_find(visited.begin(), visited.end()) != visited.end())
            ++faults;
        for (SceneObject* object : camera->m_VisibleObjects)
        {
            if (!camera->HasVisitedCell(object->GetCell()))
                ++faults;
        }
        seen += camera->m_VisibleObjects.size();
    }
    EXPECT_EQ(faults, 0);
    EXPECT_GT(seen, 0u);

    glrecord::Reset();
    const auto start = std::chrono::steady_clock::now();
    DrawAllCells();
    const double drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Each sphere is expected to add exactly one glutSolidSphere call, so 10000 spheres give 10000
    // calls.
    EXPECT_EQ(glrecord::Count("glutSolidSphere"), kSpheres);
    glrecord::Reset();

    // After sorting, index size/2 is the median and size*9/10 is the 90th percentile. With 2000
    // samples these are 1000 and 1800.
    std::sort(micros.begin(), micros.end());
    std::printf("%d spheres, %d passes: median %.1f us, 90th percentile %.1f us, slowest %.1f us per pass; "
                "%.1f objects seen per pass; draw of all cells %.1f ms\n",
                kSpheres, kPlacements, micros[micros.size() / 2], micros[micros.size() * 9 / 10], micros.back(),
                double(seen) / kPlacements, drawMs);
    RecordProperty("median_pass_us", int(micros[micros.size() / 2]));

    camera->m_pCell = home;
    DeleteAllObjects();
}
