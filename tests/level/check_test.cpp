// quorlin-level check: each fixture under tests/level/fixtures holds one
// fault (its first line says which) and must be named with its cell; the
// shipped level and a sound fixture have no finding; a file that cannot be
// read is told apart from one that has faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/level/check.h"
#include "tools/level/findings.h"
#include "world/boxlevel.h"

namespace
{
    const std::string kFixtures = std::string(QUORLIN_SOURCE_DIR) + "/tests/level/fixtures/";

    struct Checked
    {
        int m_nStatus = -1;
        std::vector<std::string> m_Lines;

        // The finding lines that name the cell and hold the words.
        size_t Count(const std::string& cell, const std::string& words) const
        {
            size_t count = 0;
            for (const std::string& line : m_Lines)
                count += line.find(": " + cell + ": ") != std::string::npos && line.find(words) != std::string::npos;
            return count;
        }
        std::string Text() const
        {
            std::string text;
            for (const std::string& line : m_Lines)
                text += line + "\n";
            return text;
        }
    };

    Checked Check(const std::string& path, bool json = false)
    {
        std::ostringstream out;
        Checked checked;
        checked.m_nStatus = CheckLevelFile(path, out, json);
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            checked.m_Lines.push_back(line);
        return checked;
    }

    struct FaultCase
    {
        const char* m_szFixture;
        const char* m_szCell;  // as the finding names it
        const char* m_szWords; // what the finding must say
    };

    const FaultCase kFaults[] = {
        // The overlap of the two openings links; a strip 0.13 wide at each
        // end opens onto nothing.
        {"unlinked.mod", "cell 1 'west'",
         "opening 2 at (0, 3, 0.065) has no twin (no opening of a later cell has its centre within 0.1): the nearest "
         "is 5 away from cell 2 'east' opening 1 at (0, 3, 5.065)"},
        {"unlinked.mod", "cell 2 'east'", "opening 2 at (0, 3, 10.065) has no twin"},
        // Two openings of the west side 0.09 off the east cell's, one each
        // way: each pairs with the east cell where they overlap, and the
        // strips beyond open onto nothing.
        {"shared_twin.mod", "cell 1 'west_north'", "opening 2 at (0, 3, -0.045) has no twin"},
        {"shared_twin.mod", "cell 2 'west_south'", "opening 2 at (0, 3, 10.045) has no twin"},
        {"open_rim.mod", "cell 1 'west'", "rim edges do not close into one loop"},
        {"open_rim.mod", "cell 1 'west'", "face 1 is wound the wrong way"},
        // A convex cell's side of two planes has an opening in each, and
        // neither has a twin.
        {"bent_opening.mod", "cell 1 'west'", "opening 1 at (0.167, 2, 3.333) has no twin"},
        {"bent_opening.mod", "cell 1 'west'", "opening 2 at (0.167, 4, 6.667) has no twin"},
        {"collinear_face.mod", "cell 1 'west'",
         "face 1: its first three points are collinear or repeated and give no plane"},
        {"nearly_collinear_face.mod", "cell 1 'west'", "face 1: its first three points are all but collinear"},
        {"wrong_winding.mod", "cell 2 'east'", "face 5 is wound the wrong way: its normal faces out of the cell"},
        {"not_convex.mod", "cell 1 'corner'", "the cell is not convex: the plane of face"},
        // Each wall round the door is one polygon, which the test bed fills
        // over the doorway.
        {"concave_face.mod", "cell 1 'west'",
         "face 6 is not convex: its corner at vertex 9 (0, 4, 4) lies 1.789 inside the line of its neighbours"},
        {"concave_face.mod", "cell 2 'east'", "face 6 is not convex: its corner at vertex 10 (0, 4, 6)"},
        {"overused_edge.mod", "cell 1 'box'", "edge 1-0 (0, 0, 10)-(0, 0, 0) is used by 3 faces"},
        {"overused_edge.mod", "cell 1 'box'", "edge 2-1 (10, 0, 10)-(0, 0, 10) is used by 3 faces"},
        {"t_junction.mod", "cell 1 'west'",
         "vertex 8 (-10, 0, 5) lies on edge 1-0 (-10, 0, 10)-(-10, 0, 0) but the faces along that edge do not pass "
         "through it (a T-junction)"},
        {"t_junction.mod", "cell 1 'west'", "opening 1: its first three rim points are collinear and give no plane"},
        // Twins whose centres meet but whose outlines do not pair where they
        // overlap; what one covers and the other does not opens onto nothing.
        {"twin_shape.mod", "cell 1 'west'", "opening 2 at (0, 3, 0.025) has no twin"},
        {"twin_shape.mod", "cell 1 'west'", "opening 3 at (0, 3, 9.975) has no twin"},
        {"misspelt_tag.mod", "cell 1 'west'",
         "117 words after the record are skipped: 'MSEH east VERTICES 8 NORMALS 0 TEXCOORDS 0 ...' (a misspelt record "
         "tag?"},
        {"extra_face.mod", "cell 1 'west'",
         "16 words after the record are skipped: 'FACE 4 MATERIAL 0 3 0 0 2 ...' (more faces than the record's face "
         "count says?)"},
        // The loader reads over any word where the format has a heading.
        {"unknown_word.mod", "cell 1 'west'", "the word 'VERTLIST' stands where the format has POSITIONS"},
        {"unknown_word.mod", "cell 2 'east'", "the word 'MATERAIL' stands where the format has MATERIAL"},
        {"thin_cell.mod", "cell 1 'slit'",
         "the cell is too thin for the camera: no point in it is the camera's radius (0.05) from every wall, floor "
         "and ceiling, so the camera cannot stand in it (the most any point keeps is 0.025)"},
        {"no_faces.mod", "cell 2 'empty'", "the record has no faces"},
        {"repeated_record.mod", "cell 3 'east'", "the record repeats cell 2 'east'"},
        {"huge_coordinate.mod", "cell 1 'west'", "vertex 2 (30000, 0, 10) lies 30000 out along an axis"},
        {"loader_faults.mod", "cell 1 'index'", "face 6: vertex index 9 is outside the record's 8 vertices"},
        {"loader_faults.mod", "cell 2 'negative'", "the normal count -2 is negative"},
        {"loader_faults.mod", "cell 3 'collinear'", "face 1: its first three points are collinear or repeated"},
        {"loader_faults.mod", "cell 4 'word'", "vertex 3 cannot be read"},
    };
}

TEST(Check, EachFaultIsNamedWithItsCell)
{
    for (const FaultCase& fault : kFaults)
    {
        SCOPED_TRACE(fault.m_szFixture);
        const Checked checked = Check(kFixtures + fault.m_szFixture);
        EXPECT_EQ(CHECK_FAULTS, checked.m_nStatus);
        EXPECT_EQ(1u, checked.Count(fault.m_szCell, fault.m_szWords)) << checked.Text();
    }
}

TEST(Check, FindingLinesNameTheFileAndTheRecordsLineAndEndWithASummary)
{
    const Checked checked = Check(kFixtures + "unlinked.mod");
    ASSERT_EQ(3u, checked.m_Lines.size()) << checked.Text();
    // The records' tags stand on lines 3 and 30.
    EXPECT_EQ(0u, checked.m_Lines[0].find(kFixtures + "unlinked.mod:3: cell 1 'west': opening 2 at (0, 3, 0.065)"));
    EXPECT_EQ(0u, checked.m_Lines[1].find(kFixtures + "unlinked.mod:30: cell 2 'east': opening 2"));
    EXPECT_EQ(kFixtures + "unlinked.mod: 2 findings in 2 of 2 cells", checked.m_Lines[2]);
}

TEST(Check, SoundLevelsHaveNoFinding)
{
    // slanted_sliver.mod: a strip 0.055 wide of a long slanted side links
    // to the small room it faces.
    for (const std::string& path : {std::string(QUORLIN_SOURCE_DIR) + "/levels/TestLevel.mod", kFixtures + "sound.mod",
                                    kFixtures + "away_from_origin.mod", kFixtures + "slanted_sliver.mod"})
    {
        const Checked checked = Check(path);
        EXPECT_EQ(CHECK_SOUND, checked.m_nStatus) << checked.Text();
        ASSERT_EQ(1u, checked.m_Lines.size()) << checked.Text();
        EXPECT_EQ(0u, checked.m_Lines[0].find(path + ": sound ("));
    }
    EXPECT_EQ(kFixtures + "sound.mod: sound (2 cells, 1 linked pair of openings)",
              Check(kFixtures + "sound.mod").m_Lines[0]);
}

TEST(Check, UnreadableFilesAreToldApart)
{
    const Checked missing = Check(kFixtures + "no-such-level.mod");
    EXPECT_EQ(CHECK_UNREADABLE, missing.m_nStatus);
    ASSERT_EQ(2u, missing.m_Lines.size());
    EXPECT_NE(std::string::npos, missing.m_Lines[0].find("cannot be opened: No such file or directory"));
    EXPECT_EQ(kFixtures + "no-such-level.mod: unreadable", missing.m_Lines[1]);

    const Checked folder = Check(kFixtures);
    EXPECT_EQ(CHECK_UNREADABLE, folder.m_nStatus) << folder.Text();

    std::ostringstream out;
    EXPECT_EQ(CHECK_UNREADABLE, CheckLevelText("no records here, only Me and mesh\n", "words.mod", out, false));
    EXPECT_NE(std::string::npos, out.str().find("holds no mesh record")) << out.str();
}

TEST(Check, CommentLinesAreNotSkippedText)
{
    std::ostringstream out;
    const std::string sound = "# a comment line\n   # an indented one, MESH in it\n";
    const int status = CheckLevelText(sound + "MESH a VERTICES 0 NORMALS 0 TEXCOORDS 0 FACES 0 POSITIONS NORMALLIST "
                                              "TEXCOORDLIST\ntrailing words # not a comment\n",
                                      "text.mod", out, false);
    EXPECT_EQ(CHECK_FAULTS, status);
    // A record tag inside a comment still opens a record: the reader knows no
    // comments, only skipped words.
    EXPECT_NE(std::string::npos, out.str().find("text.mod:2: cell 1 'in': the vertex count cannot be read"))
        << out.str();
    EXPECT_NE(std::string::npos, out.str().find("text.mod:3: cell 2 'a': the record has no faces")) << out.str();
    EXPECT_NE(std::string::npos, out.str().find("text.mod:4: cell 2 'a': 6 words after the record are skipped: "
                                                "'trailing words # not a comment'"))
        << out.str();
    EXPECT_EQ(std::string::npos, out.str().find("a comment line")) << out.str();
}

// The map's own visibility after the records is taken without a finding;
// a fault of it is one finding for the file, at the line where the reading
// stopped, and the words after it are the fault's, not skipped text.
TEST(Check, TheVisibilityRecordIsTakenAndItsFaultsFound)
{
    std::ifstream in(kFixtures + "sound.mod");
    std::stringstream read;
    read << in.rdbuf();
    const std::string level = read.str(), name = "visible.mod";
    std::ostringstream sound;
    EXPECT_EQ(CHECK_SOUND, CheckLevelText(level + "\nCLUSTERS 2 2 1\n0 1\n03\n03\n", name, sound, false))
        << sound.str();
    EXPECT_EQ(name + ": sound (2 cells, 1 linked pair of openings)\n", sound.str());

    const long lines = long(std::count(level.begin(), level.end(), '\n'));
    std::ostringstream faulty;
    EXPECT_EQ(CHECK_FAULTS,
              CheckLevelText(level + "\nCLUSTERS 2 2 1\n0 1\n03\n0x\nmore words\n", name, faulty, false));
    EXPECT_EQ(name + ":" + std::to_string(lines + 5) +
                  ": the CLUSTERS record: row 2 has a character that is no hex digit at 2 (the loader refuses the "
                  "level)\n" + name + ": 1 finding in 0 of 2 cells\n",
              faulty.str());
}

TEST(Check, JsonHoldsTheSameFindings)
{
    const Checked text = Check(kFixtures + "loader_faults.mod");
    const Checked json = Check(kFixtures + "loader_faults.mod", true);
    EXPECT_EQ(text.m_nStatus, json.m_nStatus);
    const std::string document = json.Text();
    EXPECT_EQ(0u, document.find("{\"file\": \"" + kFixtures +
                                "loader_faults.mod\", \"status\": \"faults\", \"cells\": 4, \"findings\": ["));
    EXPECT_NE(std::string::npos, document.find("{\"cell\": 2, \"name\": \"negative\", \"line\": 34, \"kind\": "
                                               "\"loader\", \"text\": \"the normal count -2 is negative\"}"))
        << document;
    EXPECT_NE(std::string::npos,
              document.find("\"summary\": \"" + kFixtures + "loader_faults.mod: 4 findings in 4 of 4 cells\"}"));

    std::ostringstream out;
    EXPECT_EQ(CHECK_UNREADABLE, CheckLevelText("", "say \"\\\n.mod", out, true));
    EXPECT_EQ(0u, out.str().find("{\"file\": \"say \\\"\\\\\\u000a.mod\", \"status\": \"unreadable\"")) << out.str();
}

// A level of thousands of broken cells gives a bounded report: the first
// thousand lines of findings, one line that counts the rest, the summary
// with every finding counted; JSON lists as many and counts the rest too.
TEST(Check, ManyFindingsAreListedUpToABoundAndTheRestCounted)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "MESH empty" + std::to_string(i) +
                " VERTICES 0 NORMALS 0 TEXCOORDS 0 FACES 0 POSITIONS NORMALLIST TEXCOORDLIST\n";
    std::ostringstream out, json;
    EXPECT_EQ(CHECK_FAULTS, CheckLevelText(text, "empty.mod", out, false));
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(1002u, lines.size());
    EXPECT_EQ("empty.mod:1000: cell 1000 'empty999': the record has no faces: the cell is empty, and nothing can "
              "link to it",
              lines[999]);
    EXPECT_EQ("empty.mod: and 2000 more findings, not listed", lines[1000]);
    EXPECT_EQ("empty.mod: 3000 findings in 3000 of 3000 cells", lines[1001]);

    EXPECT_EQ(CHECK_FAULTS, CheckLevelText(text, "empty.mod", json, true));
    const std::string document = json.str();
    size_t entries = 0;
    for (size_t at = document.find("{\"cell\": "); at != std::string::npos; at = document.find("{\"cell\": ", at + 1))
        ++entries;
    EXPECT_EQ(1000u, entries);
    EXPECT_NE(std::string::npos, document.find("\"more_findings\": 2000, \"summary\": \"empty.mod: 3000 findings"));
}

// Findings past the kept number are counted, with their cells, not kept.
TEST(Check, FindingListKeepsABoundedNumberAndCountsEveryOne)
{
    FindingList list;
    for (size_t i = 0; i < FindingList::kKeptFindings + 500; ++i)
    {
        Finding finding;
        finding.m_nRecord = long(i % 7 == 0 ? i : 1);
        finding.m_Kind = "test";
        list.Add(finding);
    }
    EXPECT_EQ(FindingList::kKeptFindings, list.m_Kept.size());
    EXPECT_EQ(FindingList::kKeptFindings + 500, list.m_nCount);
    EXPECT_EQ((FindingList::kKeptFindings + 500 + 6) / 7 + 1, list.CellsAtFault());
}

TEST(Check, UnknownWordsLeaveTheLoadersReadingAsItIs)
{
    // The loader reads the rooms with misspelt headings exactly as the sound
    // ones: the check names the words, the test bed keeps loading the level.
    LevelModel sound, misspelt;
    std::string error;
    ASSERT_TRUE(ReadLevelModel((kFixtures + "sound.mod").c_str(), sound, error)) << error;
    ASSERT_TRUE(ReadLevelModel((kFixtures + "unknown_word.mod").c_str(), misspelt, error)) << error;
    std::ostringstream soundText, misspeltText;
    for (const auto& record : sound)
        WriteMeshRecord(soundText, *record);
    for (const auto& record : misspelt)
        WriteMeshRecord(misspeltText, *record);
    EXPECT_EQ(soundText.str(), misspeltText.str());
}

TEST(Check, ACellIsTooThinWhenNoPointOfItClearsEveryWallByTheCamerasRadius)
{
    // A slit open at its end into a room, and a closed wedge whose corners'
    // centre is nearer than the radius to its long side though the cell
    // holds the camera elsewhere (its inscribed radius is 0.056 at 0.12
    // wide, 0.048 at 0.1).
    auto slit = [](float width) {
        BoxLevel level;
        std::string error;
        level.AddCell("slit", -width, 0.0f, 0, 6, 0, 10);
        level.AddCell("room", -5, 5, 0, 6, -10, 0);
        EXPECT_TRUE(level.Connect(0, 1, -width, 0.0f, 0, 6, error)) << error;
        std::ostringstream text;
        EXPECT_TRUE(level.Write(text, error)) << error;
        return text.str();
    };
    auto wedge = [](const char* width) {
        return std::string("MESH wedge VERTICES 6 NORMALS 0 TEXCOORDS 0 FACES 5 POSITIONS 0 0 0  1 0 0  0 0 ") + width +
               "  0 3 0  1 3 0  0 3 " + width +
               " NORMALLIST TEXCOORDLIST FACE 3 MATERIAL 0 0 0 0 2 0 0 1 0 0 FACE 3 MATERIAL 0 3 0 0 4 0 0 5 0 0 "
               "FACE 4 MATERIAL 0 0 0 0 1 0 0 4 0 0 3 0 0 FACE 4 MATERIAL 0 1 0 0 2 0 0 5 0 0 4 0 0 "
               "FACE 4 MATERIAL 0 2 0 0 0 0 0 3 0 0 5 0 0\n";
    };
    const struct
    {
        const char* m_szName;
        std::string m_Text;
        const char* m_szKeeps; // what the finding says the best point keeps, or null for none
    } cases[] = {
        {"slit 0.09 wide", slit(0.09f), "0.045"},
        {"slit 0.1 wide", slit(0.1f), nullptr},
        {"wedge 0.1 wide", wedge("0.1"), "0.048"},
        {"wedge 0.12 wide", wedge("0.12"), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        std::ostringstream out;
        const int status = CheckLevelText(c.m_Text, "thin.mod", out, false);
        if (c.m_szKeeps)
        {
            EXPECT_EQ(CHECK_FAULTS, status);
            EXPECT_NE(std::string::npos,
                      out.str().find(std::string("so the camera cannot stand in it (the most any point keeps is ") +
                                     c.m_szKeeps + ")"))
                << out.str();
        }
        else
            EXPECT_EQ(CHECK_SOUND, status) << out.str();
    }
}

TEST(Check, ANarrowWallsPlaneIsTrustedOnlyAsFarAsTheFloatsAllow)
{
    // A closed cell whose slanted west side is broken by a wall 0.044 wide,
    // the wall's far corner three float steps (at 200) off the side's line:
    // the wall's plane turns by that over its width and puts a corner 15
    // away 0.012 behind it. 200 from the origin that is the rounding of the
    // file's floats, and the cell is sound; near the origin the same bend is
    // the cell's own, and it is not convex.
    const auto cell = [](float west, float south, float bend) {
        const float dx = 13.0f / 20.8177f, dz = 16.25f / 20.8177f;
        const float x1 = west + 6.0f * dx, z1 = south + 6.0f * dz;
        const std::vector<std::pair<float, float>> plan = {
            {west + 20.0f, south}, {west + 20.0f, south + 16.25f}, {west + 13.0f, south + 16.25f},
            {x1 + 0.044f * dx + bend, z1 + 0.044f * dz}, {x1, z1}, {west, south}};
        const size_t n = plan.size();
        std::ostringstream text;
        text.precision(9);
        text << "MESH bent VERTICES " << 2 * n << " NORMALS 0 TEXCOORDS 0 FACES " << n + 2 << " POSITIONS\n";
        for (float y : {0.0f, 8.0f})
            for (const auto& p : plan)
                text << p.first << " " << y << " " << p.second << "\n";
        text << "NORMALLIST TEXCOORDLIST\nFACE " << n << " MATERIAL 0 0 0 0";
        for (size_t i = n; --i > 0;)
            text << " " << i << " 0 0";
        text << "\nFACE " << n << " MATERIAL 0";
        for (size_t i = 0; i < n; ++i)
            text << " " << n + i << " 0 0";
        for (size_t i = 0; i < n; ++i)
        {
            const size_t j = (i + 1) % n;
            text << "\nFACE 4 MATERIAL 0 " << i << " 0 0 " << j << " 0 0 " << n + j << " 0 0 " << n + i << " 0 0";
        }
        return text.str() + "\n";
    };
    const float bend = 3.0f * (std::nextafter(200.0f, 1e9f) - 200.0f);
    const struct
    {
        const char* m_szName;
        std::string m_Text;
        bool m_bSound;
    } cases[] = {
        {"straight, near the origin", cell(0.0f, 0.0f, 0.0f), true},
        {"bent, 200 from the origin", cell(-200.0f, 179.5f, bend), true},
        {"bent, near the origin", cell(0.0f, 0.0f, bend), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        std::ostringstream out;
        const int status = CheckLevelText(c.m_Text, "bent.mod", out, false);
        if (c.m_bSound)
            EXPECT_EQ(CHECK_SOUND, status) << out.str();
        else
        {
            EXPECT_EQ(CHECK_FAULTS, status);
            EXPECT_NE(std::string::npos, out.str().find("the cell is not convex: the plane of face 6 cuts it")) << out.str();
        }
    }
}
