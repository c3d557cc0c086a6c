// quorlin-level import of Quake III maps: the tests' small map of two storeys
// (tests/support/bspwriter.h) made cells, and walked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "leveltest.h"
#include "objects/camera.h"
#include "support/bspwriter.h"
#include "tools/level/bspcells.h"
#include "tools/level/bspimport.h"
#include "tools/level/import.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

namespace
{
    // A record's volume from its walls and listed openings, which together
    // close it, wound counter-clockwise seen from inside.
    double Volume(const MeshRecord& record)
    {
        double volume = 0.0;
        for (const std::vector<MeshFace>* faces : {&record.m_Faces, &record.m_Openings})
        {
            for (const MeshFace& face : *faces)
            {
                const XVector& a = record.m_Vertices[face.m_pIndices[0]];
                for (uint32_t i = 1; i + 1 < face.m_nCount; ++i)
                {
                    const XVector& b = record.m_Vertices[face.m_pIndices[i]];
                    const XVector& c = record.m_Vertices[face.m_pIndices[i + 1]];
                    volume -= (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) +
                               double(a.y) * (double(b.z) * c.x - double(b.x) * c.z) +
                               double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
                              6.0;
                }
            }
        }
        return volume;
    }

    struct Bounds
    {
        float m_fLow[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
        float m_fHigh[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
        void Add(const XVector& p)
        {
            const float at[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a)
            {
                m_fLow[a] = std::min(m_fLow[a], at[a]);
                m_fHigh[a] = std::max(m_fHigh[a], at[a]);
            }
        }
    };

    Bounds PortalBounds(const Portal& portal)
    {
        Bounds bounds;
        for (const XVector& p : portal.m_Vertices)
            bounds.Add(p);
        return bounds;
    }
}

TEST(BspImport, TwoStoreysImportSoundWithTheirSpaceOpeningsAndStart)
{
    const std::vector<uint8_t> bytes = testbsp::WriteBsp(testbsp::SmallBspRooms());
    const std::string path = leveltest::WriteScratch("rooms.bsp", std::string(bytes.begin(), bytes.end()));
    const leveltest::Run run = leveltest::RunCommand(RunImport, {"import", path});
    ASSERT_EQ(run.m_nStatus, 0) << run.m_Err;
    EXPECT_NE(run.m_Err.find("1 brush models (doors stand open)"), std::string::npos) << run.m_Err;
    // The start at (112, 48, 24), the eye 26 above it, facing the map's 90
    // degrees (its y, the level's north).
    EXPECT_NE(run.m_Err.find("--start 7 3.125 -3 0\n"), std::string::npos) << run.m_Err;

    LevelModel model;
    std::string error;
    std::istringstream text(run.m_Out);
    ASSERT_TRUE(ReadLevelModel(text, "imported", model, error)) << error;
    // The open space in level units (map units / 16): the lower storey less
    // the wall between its rooms and the pillar, the window, the shaft and
    // the upper room.
    const double expected = (512.0 * 256 * 128 - 32.0 * 256 * 128 + 32.0 * 64 * 64 - 32.0 * 64 * 128 +
                             64.0 * 64 * 32 + 512.0 * 256 * 144) /
                            4096.0;
    double volume = 0.0;
    for (const auto& record : model)
    {
        const double v = Volume(*record);
        EXPECT_GT(v, 0.0) << record->m_Name << ": walls and openings close it, wound to face in";
        volume += v;
    }
    EXPECT_NEAR(volume, expected, 1e-3 * expected);

    const std::string levelPath = leveltest::WriteScratch("rooms.mod", run.m_Out);
    std::vector<Cell> cells;
    ASSERT_TRUE(LoadLevel(levelPath.c_str(), cells));
    ASSERT_EQ(cells.size(), model.size());
    bool window = false;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        for (const Portal* portal : cells[i].m_Portals)
        {
            ASSERT_NE(portal->m_pTwin, nullptr) << model[i]->m_Name;
            const Bounds b = PortalBounds(*portal);
            // The window's two faces (x 224 and 256) span its height and
            // width, z 32..96 and y 96..160.
            if ((b.m_fLow[0] == 14 || b.m_fLow[0] == 16) && b.m_fHigh[0] == b.m_fLow[0])
                window = window || (b.m_fLow[1] >= 2 && b.m_fHigh[1] <= 6 && b.m_fLow[2] >= -10 && b.m_fHigh[2] <= -6);
            EXPECT_FALSE(b.m_fLow[0] >= 24 && b.m_fHigh[0] <= 26 && b.m_fHigh[1] <= 8 && b.m_fLow[2] >= -10 &&
                         b.m_fHigh[2] <= -6)
                << "no opening into the pillar";
        }
    }
    EXPECT_TRUE(window);

    // From the start the camera flies up into the slab's underside; walked
    // north under the shaft, it flies up through it into the upper room
    // (z 160..304, the level's y 10..19).
    for (const float north : {0.0f, 5.0f})
    {
        Camera camera(&cells[0]);
        camera.SetRadius(0.05f);
        camera.PlaceAt(&cells[0], XVector(7.0f, 3.125f, -3.0f, 1.0f), 0.0f);
        for (int i = 0; i < int(north / 0.02f); ++i)
        {
            camera.MoveForward(0.02f);
            camera.UpdateCell();
        }
        for (int i = 0; i < 400; ++i)
        {
            camera.MoveUp(0.025f);
            camera.UpdateCell();
        }
        if (north == 0.0f)
            EXPECT_LT(camera.m_vPosition.y, 8.0f) << "the slab holds the camera";
        else
            EXPECT_GT(camera.m_vPosition.y, 12.0f) << "the shaft lets it up";
        Bounds bounds;
        const MeshRecord& record = *model[size_t(camera.GetCell() - cells.data())];
        for (const XVector& v : record.m_Vertices)
            bounds.Add(v);
        EXPECT_LE(bounds.m_fLow[1], camera.m_vPosition.y);
        EXPECT_GE(bounds.m_fHigh[1], camera.m_vPosition.y) << "the camera's cell holds it";
    }
}

TEST(BspImport, ASmallMapOfNoStartOrNoTreeSaysWhy)
{
    struct Case
    {
        const char* m_szCase;
        void (*m_pfnBreak)(BspFile&);
        const char* m_szSays;
    } cases[] = {
        {"no start", [](BspFile& bsp) { bsp.m_Entities = "{\n\"classname\" \"worldspawn\"\n}\n"; },
         "the map has no player start"},
        {"the start in a brush",
         [](BspFile& bsp) {
             bsp.m_Entities = "{\n\"classname\" \"info_player_start\"\n\"origin\" \"400 128 24\"\n}\n";
         },
         "no player start stands in an open leaf"},
    };
    for (const Case& c : cases)
    {
        BspFile bsp = testbsp::SmallBspRooms();
        c.m_pfnBreak(bsp);
        std::vector<MeshRecord> records;
        BspCellsReport report;
        std::string error;
        EXPECT_FALSE(MakeBspCells(bsp, records, report, error)) << c.m_szCase;
        EXPECT_EQ(error, c.m_szSays) << c.m_szCase;
    }
}

// A wall of a plane without openings is the hull of the pieces in it; on
// OpenArena's oa_koth2 two pieces worked out the corner they share in
// different last bits, and the hull once lost a corner of the wall beside
// them, leaving a hole the picture saw through. Every cell's walls and
// openings close: their areas, each along its normal, sum to nothing.
TEST(BspImport, EveryCellOfARealMapCloses)
{
    const std::string archive = "/usr/share/games/openarena/baseoa/pak6-patch085.pk3";
    std::vector<MeshRecord> records;
    BspFile bsp;
    BspCellsReport report;
    double seconds = 0;
    std::string error;
    ASSERT_TRUE(ImportBspMap(archive, "oa_koth2", records, bsp, report, seconds, error))
        << error << " (tools/scripts/deps.sh installs openarena-085-data)";
    for (const MeshRecord& record : records)
    {
        double area[3] = {0, 0, 0}, total = 0;
        for (const std::vector<MeshFace>* faces : {&record.m_Faces, &record.m_Openings})
        {
            for (const MeshFace& face : *faces)
            {
                double normal[3] = {0, 0, 0};
                for (uint32_t i = 0; i < face.m_nCount; ++i)
                {
                    const XVector& a = record.m_Vertices[face.m_pIndices[i]];
                    const XVector& b = record.m_Vertices[face.m_pIndices[(i + 1) % face.m_nCount]];
                    normal[0] += (double(a.y) * b.z - double(a.z) * b.y) / 2;
                    normal[1] += (double(a.z) * b.x - double(a.x) * b.z) / 2;
                    normal[2] += (double(a.x) * b.y - double(a.y) * b.x) / 2;
                }
                for (int k = 0; k < 3; ++k)
                    area[k] += normal[k];
                total += std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            }
        }
        const double open = std::sqrt(area[0] * area[0] + area[1] * area[1] + area[2] * area[2]);
        EXPECT_LT(open, 1e-3 * total) << record.m_Name << " has a hole of " << open << " square units";
    }
}
