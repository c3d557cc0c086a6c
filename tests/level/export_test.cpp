// quorlin-level export: a level as OBJ, which import reads back into the same
// cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "leveltest.h"
#include "points.h"
#include "tools/level/check.h"
#include "tools/level/export.h"
#include "tools/level/import.h"
#include "world/boxlevel.h"

using namespace testkit;

namespace
{
    void ExpectSameCells(const LevelModel& original, const std::vector<MeshRecord>& back, const std::string& what)
    {
        ASSERT_EQ(back.size(), original.size()) << what;
        for (size_t i = 0; i < back.size(); ++i)
        {
            const MeshRecord& a = *original[i];
            const MeshRecord& b = back[i];
            EXPECT_EQ(b.m_Name, a.m_Name) << what << " cell " << i;
            EXPECT_PRED_FORMAT2(SamePoints, b.m_Vertices, a.m_Vertices) << what << " cell " << i;
            ASSERT_EQ(b.m_Faces.size(), a.m_Faces.size()) << what << " cell " << i;
            for (size_t f = 0; f < a.m_Faces.size(); ++f)
            {
                const std::vector<uint32_t> fa(a.m_Faces[f].m_pIndices.get(),
                                               a.m_Faces[f].m_pIndices.get() + a.m_Faces[f].m_nCount);
                const std::vector<uint32_t> fb(b.m_Faces[f].m_pIndices.get(),
                                               b.m_Faces[f].m_pIndices.get() + b.m_Faces[f].m_nCount);
                EXPECT_EQ(fb, fa) << what << " cell " << i << " face " << f;
            }
        }
    }

    // One cell as level text: its vertices and its faces (counter-clockwise
    // seen from inside).
    std::string CellText(const std::vector<XVector>& vertices, const std::vector<std::vector<uint32_t>>& faces)
    {
        std::ostringstream text;
        text << "MESH many VERTICES " << vertices.size() << " NORMALS 0 TEXCOORDS 0 FACES " << faces.size()
             << " POSITIONS\n";
        for (const XVector& v : vertices)
            text << v.x << " " << v.y << " " << v.z << "\n";
        text << "NORMALLIST TEXCOORDLIST\n";
        for (const std::vector<uint32_t>& face : faces)
        {
            text << "FACE " << face.size() << " MATERIAL 0";
            for (uint32_t index : face)
                text << " " << index << " 0 0";
            text << "\n";
        }
        return text.str();
    }

    // A room whose floor and ceiling are 300-sided: every side a wall.
    std::string RoundRoom()
    {
        const uint32_t n = 300;
        std::vector<XVector> vertices;
        for (uint32_t i = 0; i < 2 * n; ++i)
        {
            const double angle = 2.0 * M_PI * double(i % n) / n;
            vertices.push_back(XVector(float(10.0 * std::cos(angle)), i < n ? 0.0f : 4.0f,
                                       float(10.0 * std::sin(angle)), 1.0f));
        }
        std::vector<std::vector<uint32_t>> faces(2);
        for (uint32_t i = 0; i < n; ++i)
        {
            faces[0].push_back(n - 1 - i);
            faces[1].push_back(n + i);
            faces.push_back({i, (i + 1) % n, n + (i + 1) % n, n + i});
        }
        return CellText(vertices, faces);
    }

    // A box whose front edge holds 299 corners in a row, as a wall split
    // around many doors beyond it leaves them: the floor and the front wall
    // have 303 corners each, long runs of them on one line.
    std::string RowRoom()
    {
        const uint32_t n = 300; // corners 0 .. n along the front edge
        std::vector<XVector> vertices;
        for (uint32_t i = 0; i <= n; ++i)
            vertices.push_back(XVector(10.0f * float(i) / float(n), 0.0f, 0.0f, 1.0f));
        const uint32_t back0 = n + 1, back1 = n + 2, top0 = n + 3, top1 = n + 4, top2 = n + 5, top3 = n + 6;
        for (const XVector& v : {XVector(0, 0, 10, 1), XVector(10, 0, 10, 1), XVector(0, 5, 0, 1), XVector(10, 5, 0, 1),
                                 XVector(10, 5, 10, 1), XVector(0, 5, 10, 1)})
            vertices.push_back(v);
        std::vector<uint32_t> floor, front;
        for (uint32_t i = 0; i <= n; ++i)
        {
            floor.push_back(n - i);
            front.push_back(i);
        }
        // The floor starts at the row's end: a fan from there would leave
        // a piece of the row alone, with no area.
        floor.pop_back();
        floor.insert(floor.begin(), {0, back0, back1});
        front.insert(front.begin(), {top1, top0});
        return CellText(vertices, {floor, front, {back0, top3, top2, back1}, {0, top0, top3, back0},
                                   {n, back1, top2, top1}, {top0, top1, top2, top3}});
    }
    std::string LevelText(const BoxLevel& level)
    {
        std::ostringstream text;
        std::string error;
        EXPECT_TRUE(level.Write(text, error)) << error;
        return text.str();
    }

    std::string ImportedText(const std::string& objPath)
    {
        std::ifstream in(objPath);
        std::vector<MeshRecord> records;
        ImportReport report;
        std::string error;
        EXPECT_TRUE(ImportObj(in, records, report, error)) << error;
        std::ostringstream text;
        WriteImportedLevel(text, records);
        return text.str();
    }
}

// The shipped level, a generated grid (rooms of three heights, corridors
// both ways), an odd-valued level and the imported hand-written scene: export
// then import gives every cell back exactly, vertex for vertex and face for
// face, and every exported face was wound outward for the modelling tool.
TEST(Export, ThenImportGivesBackTheSameCells)
{
    BoxLevel odd;
    odd.AddCell("thin", 0.1f, 0.3f, -1e-3f, 2.71828f, 1.0f / 3.0f, 7.77777f);
    const struct
    {
        const char* m_szName;
        std::string m_Path;
    } levels[] = {
        {"shipped", std::string(QUORLIN_SOURCE_DIR) + "/levels/TestLevel.mod"},
        {"grid", leveltest::WriteScratch("grid.mod", LevelText(MakeGridLevel(3, 2)))},
        {"odd values", leveltest::WriteScratch("odd.mod", LevelText(odd))},
        {"imported scene",
         leveltest::WriteScratch("scene.mod", ImportedText(leveltest::FixturePath("three_rooms.obj")))},
    };
    for (const auto& level : levels)
    {
        LevelModel model;
        std::string error;
        ASSERT_TRUE(ReadLevelModel(level.m_Path.c_str(), model, error)) << error;
        std::ostringstream obj;
        WriteObj(obj, model);

        std::istringstream in(obj.str());
        std::vector<MeshRecord> back;
        ImportReport report;
        ASSERT_TRUE(ImportObj(in, back, report, error)) << level.m_szName << ": " << error;
        size_t faces = 0;
        for (const auto& record : model)
            faces += record->m_Faces.size();
        EXPECT_EQ(report.m_nTurned, faces) << level.m_szName;
        EXPECT_EQ(report.m_nRestarted, 0u) << level.m_szName;
        EXPECT_EQ(report.m_nSplits, 0u) << level.m_szName;
        ExpectSameCells(model, back, level.m_szName);
        if (level.m_Path.find(QUORLIN_BINARY_DIR) == 0)
            std::remove(level.m_Path.c_str());
    }
}

TEST(Export, CommandWritesOneObjectPerCellOrRefusesInOneLine)
{
    const leveltest::Run shipped =
        leveltest::RunCommand(RunExport, {"export", std::string(QUORLIN_SOURCE_DIR) + "/levels/TestLevel.mod"});
    EXPECT_EQ(shipped.m_nStatus, 0);
    EXPECT_TRUE(shipped.m_Err.empty()) << shipped.m_Err;
    size_t objects = 0;
    for (size_t at = shipped.m_Out.find("\no "); at != std::string::npos; at = shipped.m_Out.find("\no ", at + 1))
        ++objects;
    EXPECT_EQ(objects, 16u);
    EXPECT_NE(shipped.m_Out.find("\no hall\nv -9 0 1\n"), std::string::npos);

    // The map's own visibility has no place in OBJ: the same scene, and a
    // line that says it is left out.
    const std::string carrying = leveltest::WriteScratch(
        "carrying.mod", leveltest::ReadFile(std::string(QUORLIN_SOURCE_DIR) + "/levels/TestLevel.mod") +
                            "\nCLUSTERS 16 1 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    const leveltest::Run withVisibility = leveltest::RunCommand(RunExport, {"export", carrying});
    EXPECT_EQ(withVisibility.m_nStatus, 0);
    EXPECT_EQ(withVisibility.m_Out, shipped.m_Out);
    EXPECT_EQ(withVisibility.m_Err, "quorlin-level export: the map's own visibility (the CLUSTERS record) is left out: "
                                    "OBJ has no place for it\n");
    std::remove(carrying.c_str());

    const std::string broken = leveltest::WriteScratch(
        "broken.mod", "MESH a V 3 N 0 T 0 F 1 P 0 0 0 1 0 0 0 1 0 NL TL FACE 3 M 0 0 0 0 1 0 0 7 0 0\n");
    const struct
    {
        std::vector<std::string> m_Args;
        const char* m_szErr;
    } cases[] = {
        {{"export", broken}, "vertex index 7 is outside"},
        {{"export", leveltest::ScratchPath("missing.mod")}, "cannot be opened"},
        {{"export", leveltest::FixturePath("")}, "fixtures/: is a directory"},
        {{"export"}, "usage: quorlin-level export"},
        {{"export", "-x"}, "usage: quorlin-level export"},
    };
    for (const auto& c : cases)
    {
        const leveltest::Run run = leveltest::RunCommand(RunExport, c.m_Args);
        EXPECT_EQ(run.m_nStatus, 2) << c.m_szErr;
        EXPECT_NE(run.m_Err.find(c.m_szErr), std::string::npos) << run.m_Err;
        EXPECT_TRUE(run.m_Out.empty());
    }
    std::remove(broken.c_str());
}

// A face of more corners than the OBJ reader takes goes out as pieces it
// takes, each in the face's plane: the exported scene imports into a sound
// level of the same corners.
TEST(Export, FacesOfManyCornersGoOutAsPiecesImportTakes)
{
    const struct
    {
        const char* m_szName;
        std::string m_Level;
    } levels[] = {
        {"round room", RoundRoom()},
        {"row of corners", RowRoom()},
    };
    for (const auto& level : levels)
    {
        SCOPED_TRACE(level.m_szName);
        std::ostringstream findings;
        ASSERT_EQ(CHECK_SOUND, CheckLevelText(level.m_Level, "many.mod", findings, false)) << findings.str();
        LevelModel model;
        std::string error;
        std::istringstream levelText(level.m_Level);
        ASSERT_TRUE(ReadLevelModel(levelText, "many.mod", model, error)) << error;
        std::ostringstream obj;
        WriteObj(obj, model);

        std::istringstream in(obj.str());
        std::vector<MeshRecord> back;
        ImportReport report;
        ASSERT_TRUE(ImportObj(in, back, report, error)) << error;
        ASSERT_EQ(1u, back.size());
        EXPECT_PRED_FORMAT2(SamePoints, back[0].m_Vertices, model[0]->m_Vertices);
        std::ostringstream imported;
        WriteImportedLevel(imported, back);
        std::ostringstream again;
        EXPECT_EQ(CHECK_SOUND, CheckLevelText(imported.str(), "imported.mod", again, false)) << again.str();
    }
}
