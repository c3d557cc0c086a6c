// The long runs' shared set-up (see longrun.h).
#include "longrun.h"

#include "app/framestep.h"
#include "support/levels.h"
#include "world/levelbuild.h"

#include <gtest/gtest.h>

#include "objects/camera.h"

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace
{
    // Hands the level and the camera back at the end, so that leak checks see
    // only real leaks.
    class ReleaseShippedLevel : public testing::Environment
    {
    public:
        // Runs once, after every test in the program has finished.
        void TearDown() override
        {
            if (Camera* camera = GetMainCamera())
            {
                // The camera is taken out of its cell and freed on its own, before the rest of the
                // objects go.
                UnlistObject(g_Cells[0], camera); // the cell it was built in
                delete camera;
            }
            DeleteAllObjects();
            g_Cells.clear();
        }
    };

    // Registers the environment during static initialisation, and googletest owns it from then on.
    testing::Environment* const s_pRelease = testing::AddGlobalTestEnvironment(new ReleaseShippedLevel);
}

namespace longrun
{
    bool UseShippedLevel()
    {
        // Cells already loaded mean the camera already exists, so both are made once per process.
        if (!g_Cells.empty())
            return true;
        const bool loaded = testlevel::LoadShipped(g_Cells);
        if (loaded)
            CreateCamera();
        return loaded;
    }

    size_t ResidentBytes()
    {
        long pages = 0, resident = 0;
        std::FILE* file = std::fopen("/proc/self/statm", "r");
        if (!file)
            return 0;
        // The second field of statm is resident pages. A failed read reports 0.
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
        // For example, 3000 pages of 4096 bytes give 12,288,000 bytes.
        return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
    }

    size_t HeapBytesInUse() { return mallinfo2().uordblks; }

    XVector PointInside(const Cell& cell, std::mt19937& random)
    {
        std::uniform_real_distribution<float> weight(0.0f, 1.0f);
        XVector sum(0.0f, 0.0f, 0.0f, 1.0f);
        float total = 0.0f;
        for (const XVector& v : cell.m_Vertices)
        {
            const float w = weight(random);
            sum += v * w;
            total += w;
        }
        // Dividing by the sum of the weights makes a convex mix. For example, weights 0.2 and 0.6
        // on two vertices count them as 0.25 and 0.75.
        return sum / total;
    }

    bool UnderAddressSanitizer()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The compiler defines this macro when building with -fsanitize=address.
        return true;
#else
        return false;
#endif
    }
}
