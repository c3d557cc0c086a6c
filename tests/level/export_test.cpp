// quorlin-level export: a level as OBJ, which import reads back into the same
// cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "leveltest.h"
#include "points.h"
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

    const std::string broken = leveltest::WriteScratch(
        "broken.mod", "MESH a V 3 N 0 T 0 F 1 P 0 0 0 1 0 0 0 1 0 NL TL FACE 3 M 0 0 0 0 1 0 0 7 0 0\n");
    const struct
    {
        std::vector<std::string> m_Args;
        const char* m_szErr;
    } cases[] = {
        {{"export", broken}, "vertex index 7 is outside"},
        {{"export", leveltest::ScratchPath("missing.mod")}, "cannot be opened"},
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
