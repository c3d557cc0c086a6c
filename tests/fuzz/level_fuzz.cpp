// Fuzz target: bytes as a level file, through the reader and the whole level
// build. When the level loads, a camera is placed at points derived from the
// bytes (inside the first cell, and near each opening of the first cell) and
// walks a few hundred frames: turns, climbs, short steps and the odd long
// one, each settled and followed by the visibility pass. Every pass must end,
// keep the camera at a finite position in a cell of the level, and enter
// each cell at most once.
#include "glrecord.h"
#include "objects/camera.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/portal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "scratchfile.h"

namespace
{
    const int kFramesPerPlacement = 200;
    const size_t kMostPlacements = 5;

    // A small generator seeded from the input, so that a crash replays.
    class Draw
    {
    public:
        Draw(const uint8_t* data, size_t size)
        {
            for (size_t i = 0; i < size; ++i)
                m_nState = (m_nState ^ data[i]) * 1099511628211ull;
        }
        uint32_t Next()
        {
            m_nState = m_nState * 6364136223846793005ull + 1442695040888963407ull;
            return uint32_t(m_nState >> 33);
        }
        // Uniform in [lo, hi].
        float Between(float lo, float hi) { return lo + (hi - lo) * float(Next() % 100001) / 100000.0f; }

    private:
        uint64_t m_nState = 14695981039346656037ull;
    };

    bool IsFinite(const XVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            std::fprintf(stderr, "level_fuzz: %s\n", what);
            std::abort();
        }
    }

    // Places a camera and walks it, checking every pass.
    void Walk(std::vector<Cell>& cells, const XVector& start, float yaw, Draw& draw)
    {
        if (!IsFinite(start))
            return;
        Camera* camera = new Camera(&cells[0]);
        camera->SetPosition(start.x, start.y, start.z);
        camera->SetProjection(45.0f, 0.05f, 50.0f);
        camera->SetRadius(0.05f);
        camera->SetViewportFractions(1.0f, 1.0f, 0.0f, 0.0f);
        camera->m_Angles.SetY(yaw);
        // A level that carries the map's own visibility is walked with the
        // pass that reads it.
        if (cells[0].m_pVisibility)
            camera->SetPass(VisibilityPass::Pvs);

        for (int frame = 0; frame < kFramesPerPlacement; ++frame)
        {
            const uint32_t kind = draw.Next() % 16;
            camera->m_Angles.Y() += draw.Between(-30.0f, 30.0f);
            if (kind == 0)
                camera->MoveUp(draw.Between(-0.5f, 0.5f));
            // Mostly a frame's walk; now and then a stalled frame's.
            camera->MoveForward(kind == 1 ? draw.Between(-40.0f, 40.0f) : draw.Between(-0.4f, 0.6f));
            camera->UpdateVisibility();

            Check(IsFinite(camera->GetPosition()), "the camera's position is not finite");
            const Cell* cell = camera->GetCell();
            Check(cell >= cells.data() && cell < cells.data() + cells.size(), "the camera is in no cell of the level");
            std::vector<Cell*> visited = camera->m_VisitedCells;
            std::sort(visited.begin(), visited.end());
            Check(std::adjacent_find(visited.begin(), visited.end()) == visited.end(),
                  "a cell was entered twice in one pass");
            if (frame % 50 == 49)
            {
                camera->DrawVisible();
                glrecord::Reset();
            }
        }

        UnlistObject(cells[0], camera);
        delete camera;
    }

    // The mean of the cell's vertices: inside a convex cell.
    XVector Middle(const Cell& cell)
    {
        XVector sum(0.0f, 0.0f, 0.0f, 1.0f);
        for (const XVector& v : cell.m_Vertices)
            sum += v;
        return sum / float(cell.m_Vertices.size());
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrepareScratchFile("level-fuzz", ".mod");
    // The build's progress lines and the reader's one-line refusals would
    // drown the fuzzer's own output.
    std::cout.setstate(std::ios::badbit);
    std::cerr.setstate(std::ios::badbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteScratchFile(data, size))
        return 0;

    std::vector<Cell> cells;
    if (!LoadLevel(fuzz::ScratchPath().c_str(), cells))
    {
        Check(cells.empty(), "a refused level left cells behind");
        return 0;
    }
    Check(!cells.empty(), "a level loaded without cells");

    Draw draw(data, size);
    if (!cells[0].m_Vertices.empty())
        Walk(cells, Middle(cells[0]), draw.Between(-180.0f, 180.0f), draw);
    const std::vector<Portal*>& portals = cells[0].m_Portals;
    for (size_t i = 0; i < portals.size() && i + 1 < kMostPlacements; ++i)
    {
        // Just inside the opening, facing through it.
        const Plane plane = portals[i]->GetPlane();
        const XVector normal = plane.GetNormal();
        const XVector near = portals[i]->GetCentre() + normal * draw.Between(0.0f, 0.3f);
        const float yaw = std::atan2(normal.x, normal.z) * 57.29578f;
        Walk(cells, near, yaw, draw);
    }
    return 0;
}
