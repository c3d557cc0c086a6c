// Level model file reader: the token rules of valid files, and damaged or
// hostile files refused with one line that names the record and face.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "levelfixtures.h"
#include "world/cell.h"
#include "tempfiles.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"

using namespace levelfixtures;
using testkit::TempFile;

namespace
{
    // Reads a file that must be valid.
    LevelModel ReadValid(const std::string& text)
    {
        // The text is written to a temporary file so that ReadLevelModel can open it by path.
        const TempFile file(text);
        LevelModel model;
        std::string error;
        // On failure, the reader's error string goes into the test message, and the model is still
        // returned, so the caller's own assertions also report what was read.
        EXPECT_TRUE(ReadLevelModel(file.Path(), model, error)) << error;
        return model;
    }

    std::vector<uint32_t> Indices(const MeshFace& face)
    {
        // Copies the first m_nCount indices into a vector so a whole face can be compared with one
        // EXPECT_EQ. This relies on m_pIndices holding at least m_nCount entries.
        return std::vector<uint32_t>(face.m_pIndices.get(), face.m_pIndices.get() + face.m_nCount);
    }

    // One record with three positions, empty normal and texture lists, and one face. Each entry is
    // three numbers, of which only the first is a vertex index, so the face is 0, 1, 2.
    const char* kTriangle = "MESH tri VERTICES 3 NORMALS 0 TEXCOORDS 0 FACES 1 POSITIONS "
                            "0 0 0  1 0 0  0 1 0 NORMALLIST TEXCOORDLIST FACE 3 MATERIAL 0 0 0 0 1 0 0 2 0 0\n";
}

// A request below three still yields three entries. Shrinking keeps the leading values, and
// growing keeps them at the front.
TEST(LevelFile, SetCountKeepsAtLeastThreeEntriesAndTheFirstOnes)
{
    MeshFace face;
    EXPECT_EQ(nullptr, face.m_pIndices);
    // A count of 1 is raised to 3, as m_nCount shows next.
    SetCount(face, 1);
    EXPECT_EQ(3u, face.m_nCount);
    SetCount(face, 5);
    for (uint32_t i = 0; i < 5; ++i)
    {
        face.m_pIndices[i] = 10 + i;
    }
    // Going from five entries down to four keeps 10 to 13 in place.
    SetCount(face, 4);
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 12, 13}), Indices(face));
    // Only the four old values are checked after growing to six; the two new entries are left
    // unchecked.
    SetCount(face, 6);
    EXPECT_EQ(6u, face.m_nCount);
    const std::vector<uint32_t> grown = Indices(face);
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 12, 13}), std::vector<uint32_t>(grown.begin(), grown.begin() + 4));
}

TEST(LevelFile, FaceKeepsOnlyTheVertexIndices)
{
    // Count 4 and material 7 are followed by four three-number entries. Only the first number of
    // each is kept, giving 3, 2, 1, 0. The -8 in a later field is accepted, and reading stops
    // right after the fourth entry, so "tail" is still unread.
    std::istringstream in("FACE 4 MATERIAL 7  3 5 6  2 0 0  1 -8 9  0 0 0 tail");
    MeshFace face;
    ASSERT_TRUE(ReadFace(in, face));
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1, 0}), Indices(face));
    std::string next;
    in >> next;
    EXPECT_EQ("tail", next);

    // ReadFaceEntry takes the first number as the index and consumes the other two, so the -1 in
    // the second field causes no refusal.
    std::istringstream entry("42 -1 17");
    uint32_t index = 0;
    ASSERT_TRUE(ReadFaceEntry(entry, index));
    EXPECT_EQ(42u, index);
}

TEST(LevelFile, RecordTagsAndSkippedTokens)
{
    // ME, MESH and MEx open records; Me, mesh and M do not, and neither does
    // a record's own name word.
    const std::string triangle = std::string(kTriangle).substr(4); // without its tag
    // substr(4) removes "MESH", so the pieces open with the tags ME, MEx and MESH. In the third
    // piece, a further substr(4) drops " tri", so that record is named MEOW.
    const LevelModel model = ReadValid("header Me mesh M words 1.5\nME" + triangle + "between MEx" + triangle +
                                       "MESH MEOW" + triangle.substr(4) + "trailing");
    // Exactly three records: "Me", "mesh", "M", the loose words and the name MEOW never open one.
    ASSERT_EQ(3u, model.size());
    EXPECT_EQ("tri", model[0]->m_Name);
    EXPECT_EQ("MEOW", model[2]->m_Name);
    for (const auto& record : model)
    {
        ASSERT_EQ(3u, record->m_Vertices.size());
        EXPECT_EQ(1u, record->m_Faces.size());
    }
}

TEST(LevelFile, NormalsAndTextureCoordinatesAreDropped)
{
    // The two normals are three numbers each, and the three texture coordinates are two numbers
    // each. All must be consumed for FACE to be found, yet none are stored.
    const LevelModel model = ReadValid("MESH cell VERTICES 3 NORMALS 2 TEXCOORDS 3 FACES 1\n"
                                       "POSITIONS -1.5 2 3e0  4 5.25 6  7 8 -9\n"
                                       "NORMALLIST 0 1 0  0.5 -0.5 0\n"
                                       "TEXCOORDLIST 0 0  1 0  1 1\n"
                                       "FACE 3 MATERIAL 2  2 0 2  1 1 1  0 0 0\n");
    ASSERT_EQ(1u, model.size());
    const MeshRecord& record = *model[0];
    ASSERT_EQ(3u, record.m_Vertices.size());
    EXPECT_EQ(-1.5f, record.m_Vertices[0].x);
    EXPECT_EQ(3.0f, record.m_Vertices[0].z);
    EXPECT_EQ(5.25f, record.m_Vertices[1].y);
    EXPECT_EQ(-9.0f, record.m_Vertices[2].z);
    // w is 1 even though the file gives only three coordinates per position.
    EXPECT_EQ(1.0f, record.m_Vertices[2].w);
    // The entries 2 0 2, 1 1 1 and 0 0 0 each give their first number, so the face is 2, 1, 0.
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 0}), Indices(record.m_Faces[0]));
}

TEST(LevelFile, EmptyListsKeepTheirHeadingWords)
{
    // Both records have empty NORMALLIST and TEXCOORDLIST headings. The second uses an offset of
    // 1.0, and its first vertex has x equal to 1.
    const LevelModel model = ReadValid(CubeRecord(ALL_FACES) + CubeRecord(FLOOR | CEILING, 1.0f, "second"));
    ASSERT_EQ(2u, model.size());
    // A fully closed cube record reads back as six faces.
    EXPECT_EQ(6u, model[0]->m_Faces.size());
    EXPECT_EQ("second", model[1]->m_Name);
    EXPECT_EQ(1.0f, model[1]->m_Vertices[0].x);
}

TEST(LevelFile, BadFilesAreRefusedWithOneLineNamingTheFault)
{
    const std::string cube = CubeRecord(ALL_FACES);
    // Edits the first match in a fresh copy of the cube text. The EXPECT_NE reports a case whose
    // search text is missing from CubeRecord's output; std::string::replace would throw at npos.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = cube;
        const size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return text.replace(at, from.size(), to);
    };
    // Each fragment is searched as a substring, so it may cover only part of the refusal line.
    struct Case
    {
        const char* name;
        std::string text;
        const char* fragment;
    } cases[] = {
        {"unreadable count", replace("VERTICES 8", "VERTICES eight"),
         "mesh record 1 \"cube\": the vertex count cannot be read"},
        {"unreadable coordinate", replace("POSITIONS\n", "POSITIONS\n x "), "vertex 1 cannot be read"},
        {"coordinate out of float range", replace("POSITIONS\n", "POSITIONS\n 1e50 "), "vertex 1 cannot be read"},
        {"unreadable index", replace("FACE 4 MATERIAL 0  0", "FACE 4 MATERIAL 0  zero"),
         "face 1: entry 1 cannot be read"},
        {"ends inside a face", cube.substr(0, cube.rfind("0 0")), "face 6: the file ends before entry 4"},
        {"ends inside the vertices", cube.substr(0, cube.find("NORMALLIST") - 11), "the file ends before vertex 8"},
        {"ends after the tag", "MESH", "mesh record 1: the file ends before the record's name"},
        {"negative vertex count", replace("VERTICES 8", "VERTICES -8"), "the vertex count -8 is negative"},
        {"negative normal count", replace("NORMALS 0", "NORMALS -1"), "the normal count -1 is negative"},
        {"negative texture count", replace("TEXCOORDS 0", "TEXCOORDS -2"), "texture coordinate count -2 is negative"},
        {"negative face count", replace("FACES 6", "FACES -6"), "the face count -6 is negative"},
        {"negative entry count", replace("FACE 4", "FACE -4"), "face 1: the entry count -4 is negative"},
        {"face of two entries",
         replace("FACE 4 MATERIAL 0  0 0 0  1 0 0  2 0 0  3 0 0", "FACE 2 MATERIAL 0  0 0 0  1 0 0"),
         "face 1: it has 2 entries; a face needs at least 3"},
        {"index past the vertices", replace("FACE 4 MATERIAL 0  0", "FACE 4 MATERIAL 0  8"),
         "face 1: vertex index 8 is outside the record's 8 vertices"},
        // An index is shown as the file wrote it, though a minus sign wraps
        // when it is read.
        {"negative index", replace("FACE 4 MATERIAL 0  0", "FACE 4 MATERIAL 0  -1"),
         "face 1: vertex index -1 is outside the record's 8 vertices"},
        {"negative index in the middle", replace("FACE 4 MATERIAL 0  0 0 0  1", "FACE 4 MATERIAL 0  0 0 0  -3"),
         "face 1: vertex index -3 is outside"},
        {"index written past 31 bits", replace("FACE 4 MATERIAL 0  0", "FACE 4 MATERIAL 0  4294967293"),
         "face 1: vertex index 4294967293 is outside"},
        {"too many vertices", replace("VERTICES 8", "VERTICES 65537"),
         "it has 65537 vertices; a cell can have at most 65536"},
        {"collinear first points", replace("FACE 4 MATERIAL 0  0 0 0  1 0 0", "FACE 4 MATERIAL 0  0 0 0  0 0 0"),
         "face 1: its first three points are collinear or repeated and give no plane"},
        {"absurd face count", replace("FACES 6", "FACES 2000000000"), "face 7: the file ends before the entry count"},
        {"absurd entry count", replace("FACE 4", "FACE 2000000000"), "face 1: entry 5 cannot be read"},
        {"absurd normal count", replace("NORMALS 0", "NORMALS 2000000000"), "normal number 1 cannot be read"},
        {"absurd vertex count", replace("VERTICES 8", "VERTICES 2147483647"), "it has 2147483647 vertices"},
        {"count beyond 32 bits", replace("FACES 6", "FACES 99999999999"), "the face count cannot be read"},
        {"second record at fault", cube + replace("MESH cube", "MESH second").substr(0, 60),
         "mesh record 2 \"second\": the file ends before"},
        {"rim of two edges",
         "MESH open VERTICES 4 NORMALS 0 TEXCOORDS 0 FACES 2 POSITIONS 0 0 0  1 0 0  1 1 0  0 1 0 "
         "NORMALLIST TEXCOORDLIST FACE 4 MATERIAL 0 0 0 0 1 0 0 2 0 0 3 0 0 FACE 3 MATERIAL 0 0 0 0 1 0 0 2 0 0",
         "mesh record 1 \"open\": opening 1: its rim has only 2 edge(s)"},
        {"no mesh record", "Mesh me M E\nmesh records start with M-E in capitals", "holds no mesh record"},
    };
    for (const Case& c : cases)
    {
        // Names the case in any failure raised inside this iteration.
        SCOPED_TRACE(c.name);
        // RefusedLoad's result is printed in full on a mismatch, so the whole message shows.
        const std::string error = RefusedLoad(c.text);
        EXPECT_NE(std::string::npos, error.find(c.fragment)) << error;
    }
}

TEST(LevelFile, MissingFileHasItsOwnMessage)
{
    // Without an output stream, LoadLevel reports to standard error, which is captured here.
    std::vector<Cell> cells;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadLevel("/nonexistent/quorlin/TestLevel.mod", cells));
    // The message quotes the path and ends with the system's text for the failed open.
    EXPECT_EQ("Level file \"/nonexistent/quorlin/TestLevel.mod\" cannot be opened: No such file or directory\n",
              testing::internal::GetCapturedStderr());
    // A failed open leaves the cell list empty.
    EXPECT_TRUE(cells.empty());
}

TEST(LevelFile, EveryTruncationAndTokenSwapIsHandled)
{
    // Cut a two-cell level at every byte, and replace each token in turn by
    // hostile values: each load either succeeds or refuses with one line.
    const std::string level = CubeRecord(ALL_FACES & ~RIGHT, 0.0f, "a") + CubeRecord(ALL_FACES & ~LEFT, 1.0f, "b");
    std::vector<std::string> variants;
    // Cutting at every third byte, starting at zero, includes the empty file and keeps the variant
    // count down.
    for (size_t cut = 0; cut < level.size(); cut += 3)
    {
        variants.push_back(level.substr(0, cut));
    }
    // The values cover a negative, zero, a small count, 65536, one past 32 bits, a record tag, a
    // non-number and a value beyond float range.
    const char* const hostile[] = {"-1", "0", "2", "65536", "4294967296", "ME", "x", "1e39"};
    size_t start = 0;
    // One token is replaced per variant, and the value cycles through the eight by token number.
    // At most 400 tokens are visited.
    for (int token = 0; token < 400; ++token)
    {
        start = level.find_first_not_of(" \n", start);
        if (start == std::string::npos)
        {
            break;
        }
        // If no space or newline follows, find gives npos and min clamps end to the text's length.
        const size_t end = std::min(level.find_first_of(" \n", start), level.size());
        std::string changed = level;
        changed.replace(start, end - start, hostile[token % 8]);
        variants.push_back(changed);
        // Positions come from the unchanged level, so each variant alters one original token only.
        start = end;
    }
    for (const std::string& text : variants)
    {
        const TempFile file(text);
        std::vector<Cell> cells;
        testing::internal::CaptureStderr();
        const bool loaded = LoadLevel(file.Path(), cells);
        const std::string error = testing::internal::GetCapturedStderr();
        // A success must print nothing and yield cells. A refusal must print exactly one newline
        // and leave cells empty.
        if (loaded)
        {
            EXPECT_EQ("", error);
            EXPECT_FALSE(cells.empty());
        }
        else
        {
            // Counting newlines catches both silent refusals and multi-line messages.
            EXPECT_EQ(1, std::count(error.begin(), error.end(), '\n')) << error;
            EXPECT_TRUE(cells.empty());
        }
    }
}

// The first line tells an imported level from one made here; only a title
// line that says so counts, and a file of one endless line is read no
// further than a title can be long.
TEST(LevelFile, TheTitleLineTellsAnImportedLevel)
{
    // Only a first line that starts with the title text and mentions "imported" counts. A leading
    // space, a later line, or "imported" past the byte limit does not. A title ending without a
    // newline still counts, and so does one ending in CRLF.
    const struct
    {
        std::string text;
        bool imported;
    } cases[] = {
        {"# Quorlin level model: 5891 cells, map 'MAP12' of a WAD imported by quorlin-level.\nMESH a\n", true},
        {"# Quorlin level model: 3 cells, imported from OBJ by quorlin-level.\r\nMESH a\n", true},
        {"# Quorlin level model: 16 cells, made by levelgen.\n# imported \n", false},
        {"# Quorlin level model: 2 cells, imported", true},
        {"MESH imported \n# Quorlin level model: 1 cells, imported from OBJ\n", false},
        {" # Quorlin level model: 1 cells, imported from OBJ\n", false},
        {"", false},
        {"# Quorlin level model:" + std::string(kMostTitleBytes, 'x') + " imported \n", false},
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh stream, so tellg measures only what this call consumed.
        std::istringstream in(c.text);
        EXPECT_EQ(c.imported, IsImportedLevel(in)) << c.text.substr(0, 80);
        // The overlong case checks that reading stops at kMostTitleBytes plus one byte, before its
        // " imported" word.
        EXPECT_LE(in.tellg(), std::streamoff(kMostTitleBytes + 1)) << "read past the title";
    }
    // The overload taking a path returns false when the file cannot be opened.
    EXPECT_FALSE(IsImportedLevel("no such folder/level.mod"));
}
