// Walking an open-plan level: the camera crosses every kind of opening that
// dividing an open space into convex cells makes, at any steady step.
#include "levelfixture.h"
#include "support/levels.h"

#include "world/boxlevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(OpenPlanWalk, TheCameraCrossesEveryKindOfOpening)
{
    const BoxLevel level = MakeOpenPlanLevel();
    std::vector<Cell> cells;
    std::string error;
    // ASSERT stops the test here, because every index and name lookup below needs the built cells.
    ASSERT_TRUE(testlevel::Build(level, cells, error)) << error;

    const struct
    {
        const char* m_szRoute;
        XVector m_vStart;
        float m_fYaw; // 0 faces north (-z), 90 west
        float m_fLength;
        // The first name is also the start cell, looked up below.
        std::vector<const char*> m_Cells; // entered in this order
    } routes[] = {
        {"north: an L's corner opening, a wall facing two hall cells, hall cells with no wall, up a step into a "
         "gallery split in the middle of a hall cell",
         XVector(-4, 3, 5, 1),
         0.0f,
         30.0f,
         {"l_room", "l_north", "hall_1_0", "hall_1_1", "hall_1_2", "hall_1_3", "gallery_west"}},
        {"east: the L's other opening from the same corner", XVector(-4, 3, 5, 1), -90.0f, 9.0f, {"l_room", "l_east"}},
        {"west: through a door into an L-shaped room in two cells, across an opening at its wall's corner",
         XVector(-4, 3, 7, 1),
         90.0f,
         12.0f,
         {"l_room", "ell_foot", "ell_arm"}},
        {"east: a hall cell onto a corridor facing three of them, onto a step beside it",
         XVector(5, 3, -12.5f, 1),
         -90.0f,
         8.0f,
         {"hall_3_1", "corridor", "step_3"}},
        {"along the gallery, through the cut between its cells", XVector(-7, 3, -25, 1), -90.0f, 14.0f,
         {"gallery_west", "gallery_east"}},
    };
    for (const auto& route : routes)
    {
        // Each route is walked with two steps ten times apart, and both must enter the same cells
        // in the same order.
        for (float step : {0.02f, 0.2f})
        {
            SCOPED_TRACE(std::string(route.m_szRoute) + ", step " + std::to_string(step));
            // The start cell is found by the route's first name, so the expected list always
            // begins with the cell the camera starts in.
            Cell* start = &cells[testlevel::CellIndex(level, route.m_Cells.front())];
            fixture::CameraPtr camera = fixture::MakeCamera(start, route.m_vStart, route.m_fYaw);
            camera->SetRadius(0.05f);
            std::vector<const Cell*> entered{start};
            // The step count is truncated, so a walk can fall one step short of m_fLength.
            for (int i = 0; i < int(route.m_fLength / step); ++i)
            {
                camera->MoveForward(step);
                camera->UpdateCell();
                // Only changes are recorded, so staying in a cell adds nothing, while leaving a
                // cell and coming back adds it a second time.
                if (camera->GetCell() != entered.back())
                    entered.push_back(camera->GetCell());
            }
            std::vector<std::string> names;
            for (const Cell* cell : entered)
                names.push_back(level.m_Cells[size_t(cell - cells.data())].m_Name);
            EXPECT_EQ(names, std::vector<std::string>(route.m_Cells.begin(), route.m_Cells.end()));
        }
    }
}
