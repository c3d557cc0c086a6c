// Quake III maps read for quorlin-level import: the small map of rooms
// written here reads back as written, with a tree whose leaves are solid
// exactly inside the brushes; damaged files and entity text are refused in
// one line that names the fault; maps come out of OpenArena's archives and
// out of archives written here, one of which inflates past the cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>
#include <zip.h>

#include "bspwriter.h"
#include "leveltest.h"
#include "tools/level/bspfile.h"
#include "tools/level/pk3.h"

namespace
{
    // Each test that reads this path needs the game's archive installed; a missing file makes the
    // listing and reading steps fail at their first ASSERT.
    const char* const kOpenArenaMaps = "/usr/share/games/openarena/baseoa/pak1-maps.pk3";

    // A lump's directory entry is eight bytes: offset, then length. The directory starts at byte
    // 8, after the magic and the version, so lump n's length lies at 12 + 8n. It is written low
    // byte first; a length of 0x12345678 becomes the bytes 78 56 34 12.
    void SetLumpLength(std::vector<uint8_t>& bytes, int lump, uint32_t length)
    {
        for (int i = 0; i < 4; ++i)
            bytes[size_t(12 + 8 * lump + i)] = uint8_t(length >> (8 * i));
    }

    // Reads back the little-endian length that SetLumpLength writes, so a case can change a length
    // relative to what the writer put there.
    uint32_t LumpLength(const std::vector<uint8_t>& bytes, int lump)
    {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= uint32_t(bytes[size_t(12 + 8 * lump + i)]) << (8 * i);
        return length;
    }

    // An archive at path holding the entries given, each compressed.
    void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
    {
        int code = 0;
        // ZIP_CREATE with ZIP_TRUNCATE makes the archive new or empties one left by an earlier
        // run; on failure code receives libzip's error number, which the message prints.
        zip_t* pArchive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        // An ASSERT in a void helper returns from the helper alone; the calling test goes on, and
        // its later reads fail on the unwritten archive.
        ASSERT_NE(pArchive, nullptr) << code;
        for (const auto& entry : entries)
        {
            // With freep 0 libzip neither copies nor frees the buffer, and it reads it only when
            // the archive is closed, so each entry's bytes must live until zip_close below; the
            // caller's vector does.
            zip_source_t* pSource = zip_source_buffer(pArchive, entry.second.data(), entry.second.size(), 0);
            ASSERT_NE(pSource, nullptr);
            ASSERT_GE(zip_file_add(pArchive, entry.first.c_str(), pSource, ZIP_FL_ENC_UTF_8), 0)
                << zip_strerror(pArchive);
        }
        // The entries are compressed and written here, not at zip_file_add, so errors in the data
        // show up at this call.
        ASSERT_EQ(zip_close(pArchive), 0);
    }

    // Matches a fragment, not the whole message, so cases give only the words that name the fault;
    // the second check keeps every refusal to one line.
    void ExpectOneLine(const std::string& error, const std::string& expected)
    {
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(BspFile, SmallRoomsReadBackAsWrittenAndTheirLeavesAreSolidInsideBrushes)
{
    const BspFile rooms = testbsp::SmallBspRooms();
    const std::vector<uint8_t> bytes = testbsp::WriteBsp(rooms);
    // The lumps lie after a banner and in reverse order, so a reader that
    // does not seek by offset reads nonsense.
    EXPECT_GT(bytes[8 + 8 * 16], 144);
    BspFile read;
    std::string error;
    // ASSERT, because the leaf checks below index into what was read.
    ASSERT_TRUE(ReadBsp(bytes.data(), bytes.size(), read, error)) << error;
    // Writing the read map again gives the same bytes only if every lump was read whole and in
    // order.
    EXPECT_EQ(testbsp::WriteBsp(read), bytes);
    EXPECT_EQ(read.m_Planes.size(), rooms.m_Planes.size());
    EXPECT_EQ(read.m_Leaves.size(), rooms.m_Leaves.size());
    EXPECT_EQ(read.m_Shaders[2].m_Name, "textures/skies/blue");
    EXPECT_EQ(read.m_Surfaces[1].m_PatchSize, (std::array<int32_t, 2>{3, 3}));

    struct
    {
        std::array<double, 3> m_Point;
        bool m_bSolid;
        const char* m_What;
    } const places[] = {
        {{112, 48, 24}, false, "the start in room A"},       {{300, 128, 64}, false, "room B"},
        {{400, 128, 64}, true, "the pillar in B"},           {{96, 128, 144}, false, "the shaft"},
        {{32, 128, 144}, true, "the slab beside the shaft"}, {{240, 128, 64}, false, "the window"},
        {{240, 48, 64}, true, "the wall beside the window"}, {{240, 128, 16}, true, "the window's sill"},
        {{256, 128, 250}, false, "the upper room"},          {{-8, 100, 100}, true, "the shell"},
    };
    // Each place must fall in a leaf of its own, so the tree really separates the rooms, the
    // pillar, the window and the shell.
    std::set<int32_t> leavesSeen;
    for (const auto& place : places)
    {
        // The leaf index is used unchecked below, so BspLeafAt must return a valid leaf for each
        // of these points.
        const int32_t leaf = BspLeafAt(read, place.m_Point);
        // A solid leaf is marked two ways, cluster -1 and a list of brushes; both must agree with
        // the expectation.
        EXPECT_EQ(read.m_Leaves[size_t(leaf)].m_nCluster == -1, place.m_bSolid) << place.m_What;
        EXPECT_EQ(read.m_Leaves[size_t(leaf)].m_nLeafBrushes > 0, place.m_bSolid) << place.m_What;
        EXPECT_TRUE(leavesSeen.insert(leaf).second) << place.m_What << " shares a leaf";
    }
    // Leaf 0 and the door's leaf have cluster 0 and are reached by no node.
    const size_t doorLeaf = read.m_Leaves.size() - 1;
    EXPECT_EQ(read.m_Leaves[0].m_nCluster, 0);
    EXPECT_EQ(read.m_Leaves[doorLeaf].m_nCluster, 0);
    // The door leaf's first brush is brush model 1's first brush, so that leaf holds the door.
    EXPECT_EQ(read.m_LeafBrushes[size_t(read.m_Leaves[doorLeaf].m_nFirstLeafBrush)], read.m_Models[1].m_nFirstBrush);
    // A negative child names leaf -1 - child, so leaf 0 is -1 and leaf 5 would be -6; no node may
    // point at leaf 0 or the door's leaf.
    for (const BspNode& node : read.m_Nodes)
    {
        for (int32_t child : node.m_Children)
            EXPECT_TRUE(child != -1 && child != -1 - int32_t(doorLeaf));
    }
}

TEST(BspFile, DamagedFilesAreRefusedInOneLineNamingTheFault)
{
    const BspFile rooms = testbsp::SmallBspRooms();
    // Taken from the unbroken map, so the expected messages quote the counts the reader will see.
    const int32_t nLeaves = int32_t(rooms.m_Leaves.size()), nPlanes = int32_t(rooms.m_Planes.size());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A case breaks either the map before writing, which the writer still writes, or the written
    // bytes; the other function is null and skipped.
    struct Case
    {
        const char* m_What;
        std::function<void(BspFile&)> m_ChangeMap;
        std::function<void(std::vector<uint8_t>&)> m_ChangeBytes;
        std::string m_Expected;
    };
    const Case cases[] = {
        {"bad magic", nullptr, [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a Quake III map (no IBSP header)"},
        {"another version", nullptr, [](std::vector<uint8_t>& b) { b[4] = 47; }, "IBSP version 47, not 46"},
        {"a short header", nullptr, [](std::vector<uint8_t>& b) { b.resize(100); },
         "the file holds 100 bytes, fewer than a BSP header's 144"},
        {"a lump past the end", nullptr, [](std::vector<uint8_t>& b) { SetLumpLength(b, 3, uint32_t(b.size())); },
         "the node lump (bytes "},
        {"a negative lump length", nullptr, [](std::vector<uint8_t>& b) { SetLumpLength(b, 9, 0xFFFFFFF8u); },
         "the brush side lump has a negative offset or length"},
        {"records not whole", nullptr, [](std::vector<uint8_t>& b) { SetLumpLength(b, 3, LumpLength(b, 3) - 1); },
         "-byte records"},
        {"no nodes", [](BspFile& m) { m.m_Nodes.clear(); }, nullptr, "the map has no nodes"},
        {"a child out of range", [](BspFile& m) { m.m_Nodes[1].m_Children[0] = -9001; }, nullptr,
         "node 1's front child names leaf 9000; the map has " + std::to_string(nLeaves) + " leaves"},
        {"a node's plane out of range", [&](BspFile& m) { m.m_Nodes[2].m_nPlane = nPlanes; }, nullptr,
         "node 2 names plane " + std::to_string(nPlanes) + "; the map has " + std::to_string(nPlanes) + " planes"},
        {"a tree that loops", [](BspFile& m) { m.m_Nodes[3].m_Children[1] = 0; }, nullptr,
         "node 3's back child, node 0, is reached twice from node 0"},
        {"a leaf with two parents", [](BspFile& m) { m.m_Nodes[0].m_Children[1] = m.m_Nodes.back().m_Children[0]; },
         nullptr, "is reached twice from node 0"},
        {"a NaN plane", [&](BspFile& m) { m.m_Planes[4].m_Normal[1] = nan; }, nullptr, "plane 4 is not finite"},
        {"a normal too long",
         [](BspFile& m) {
             // A normal of length 1.01 is refused; the message prints the length with six
             // decimals, as 1.010000.
             m.m_Planes[2].m_Normal = {1.01, 0, 0};
         },
         nullptr, "plane 2's normal has length 1.010000, not 1"},
        {"a cluster out of range", [](BspFile& m) { m.m_Leaves[1].m_nCluster = m.m_nClusters; }, nullptr,
         "leaf 1 is in cluster"},
        {"visibility rows past the lump", [](BspFile& m) { m.m_Visibility.pop_back(); }, nullptr,
         "rows of 8 bytes reach past its"},
        {"visibility rows of billions of bytes",
         [](BspFile& m) { m.m_nClusters = m.m_nRowBytes = std::numeric_limits<int32_t>::max(); }, nullptr,
         "reach past its"},
        {"visibility rows shorter than a bit per cluster", [](BspFile& m) { m.m_nRowBytes = 1; }, nullptr,
         "at least one bit per cluster"},
        {"a mesh index outside its surface", [](BspFile& m) { m.m_MeshIndices[2] = 4; }, nullptr,
         "surface 0 has mesh index 4 outside its 4 vertices"},
        {"a negative mesh index", [](BspFile& m) { m.m_MeshIndices[7] = -1; }, nullptr,
         "surface 2 has mesh index -1 outside its 4 vertices"},
        {"mesh indices not triangles", [](BspFile& m) { m.m_Surfaces[0].m_nMeshIndices = 5; }, nullptr,
         "surface 0 has 5 mesh indices, not a whole number of triangles"},
        {"a surface's vertices out of range", [](BspFile& m) { m.m_Surfaces[3].m_nFirstVertex = 30; }, nullptr,
         "surface 3 names vertices 30 to 30 (1); the map has"},
        {"a patch of even width",
         [](BspFile& m) {
             // A patch of 2 by 3 control points is refused because each side must be odd.
             m.m_Surfaces[1].m_PatchSize = {2, 3};
         },
         nullptr, "surface 1 is a patch of 2 x 3 control points, not odd"},
        {"a patch of another vertex count",
         [](BspFile& m) {
             // 3 by 5 control points make 15, while the surface keeps the 9 vertices of its 3 by 3
             // patch.
             m.m_Surfaces[1].m_PatchSize = {3, 5};
         },
         nullptr, "surface 1 is a patch of 3 x 5 control points but has 9 vertices"},
        {"a surface of no known type", [](BspFile& m) { m.m_Surfaces[3].m_nType = 5; }, nullptr,
         "surface 3 is of type 5, not 1 to 4"},
        {"a brush side's plane out of range", [&](BspFile& m) { m.m_BrushSides[5].m_nPlane = -1; }, nullptr,
         "brush side 5 names plane -1"},
        {"a brush's shader out of range", [](BspFile& m) { m.m_Brushes[3].m_nShader = 4; }, nullptr,
         "brush 3 names shader 4; the map has 4 shaders"},
        {"a leaf brush out of range", [](BspFile& m) { m.m_LeafBrushes[0] = 99; }, nullptr,
         "leaf brush 0 names brush 99; the map has 16 brushes"},
        {"a leaf's brushes past the lump", [](BspFile& m) { m.m_Leaves.back().m_nLeafBrushes = 2; }, nullptr,
         "names leaf brushes"},
        {"a model's brushes past the lump", [](BspFile& m) { m.m_Models[1].m_nFirstBrush = 16; }, nullptr,
         "model 1 names brushes 16 to 16 (1); the map has 16"},
        {"no models", [](BspFile& m) { m.m_Models.clear(); }, nullptr, "the map has no models"},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so breaks do not add up from one case to the next.
        BspFile map = rooms;
        if (c.m_ChangeMap)
            c.m_ChangeMap(map);
        std::vector<uint8_t> bytes = testbsp::WriteBsp(map);
        if (c.m_ChangeBytes)
            c.m_ChangeBytes(bytes);
        BspFile read;
        std::string error;
        EXPECT_FALSE(ReadBsp(bytes.data(), bytes.size(), read, error)) << c.m_What;
        ExpectOneLine(error, c.m_Expected);
        // A refusal must leave the output empty, not half filled.
        EXPECT_TRUE(read.m_Nodes.empty() && read.m_Planes.empty()) << c.m_What << ": a refused map is left empty";
    }
}

TEST(BspFile, EntityTextParsesIntoPairsAndBadTextIsRefused)
{
    std::vector<BspEntity> entities;
    std::string error;
    // The rooms' entity text holds four entities; entity 1 is the player start and entity 2 the
    // brush model *1.
    ASSERT_TRUE(ParseBspEntities(testbsp::SmallBspRooms().m_Entities, entities, error)) << error;
    ASSERT_EQ(entities.size(), 4u);
    ASSERT_NE(entities[1].Find("origin"), nullptr);
    // The start's origin is the point the leaf test calls the start in room A.
    EXPECT_EQ(*entities[1].Find("origin"), "112 48 24");
    EXPECT_EQ(*entities[2].Find("model"), "*1");
    EXPECT_EQ(entities[2].Find("origin"), nullptr);
    // With a key given twice, Find returns the first value; an empty key and value are accepted.
    ASSERT_TRUE(ParseBspEntities("{ \"k\" \"first\" \"k\" \"second\" \"\" \"\" }", entities, error)) << error;
    EXPECT_EQ(*entities[0].Find("k"), "first");
    // Text of only blanks and newlines parses to no entities and clears those parsed before.
    ASSERT_TRUE(ParseBspEntities(" \n ", entities, error));
    EXPECT_TRUE(entities.empty());

    const struct
    {
        const char* m_Text;
        const char* m_Expected;
    } refused[] = {
        {"{ \"a\" \"b\"", "line 1: the last entity has no closing '}'"},
        {"{\n\"a\"\n}", "line 3: a value expected, in double quotes"},
        {"{ \"a\" \"b }", "line 1: a value's quote is not closed"},
        {"{ \"a\" \"b\" }\nx { }", "line 2: '{' expected to start an entity"},
        {"{ a \"b\" }", "line 1: a key expected"},
        {"{ { } }", "line 1: a key expected"},
    };
    for (const auto& r : refused)
    {
        EXPECT_FALSE(ParseBspEntities(r.m_Text, entities, error)) << r.m_Text;
        // Every entity refusal begins with the same words, then the line.
        ExpectOneLine(error, std::string("the entity text's ") + r.m_Expected);
        // A refusal empties the list, even after the successful parse above filled it.
        EXPECT_TRUE(entities.empty());
    }
}

TEST(BspFile, TheFuzzSeedIsTheSmallRoomsTheWriterWrites)
{
    const std::vector<uint8_t> bytes = testbsp::WriteBsp(testbsp::SmallBspRooms());
    // QUORLIN_SOURCE_DIR is a macro that gives the source tree, so the test finds the checked-in
    // seed wherever it is run.
    const std::string seed =
        leveltest::ReadFile(std::string(QUORLIN_SOURCE_DIR) + "/tests/fuzz/corpus/bsp/small_rooms.bsp");
    // Compared as strings so a mismatch prints sizes and how to write the seed again, not a dump
    // of bytes.
    EXPECT_TRUE(seed == std::string(bytes.begin(), bytes.end()))
        << "tests/fuzz/corpus/bsp/small_rooms.bsp holds " << seed.size() << " bytes; the writer writes " << bytes.size()
        << ": write it again from testbsp::WriteBsp(testbsp::SmallBspRooms())";
}

TEST(Pk3, OpenArenasArchiveListsItsMapsAndItsSmallestMapReads)
{
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(ListPk3Maps(kOpenArenaMaps, names, error)) << error;
    // The count is of this archive's maps; the refusal messages below quote the same 50.
    EXPECT_EQ(names.size(), 50u);
    EXPECT_NE(std::find(names.begin(), names.end(), "oa_ctf2"), names.end());

    // The smallest map, and the one without visibility data.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadMapBytes(kOpenArenaMaps, "oa_ctf2", bytes, error)) << error;
    BspFile bsp;
    ASSERT_TRUE(ReadBsp(bytes.data(), bytes.size(), bsp, error)) << error;
    // No clusters: oa_ctf2 carries no visibility data, and the reader must take that as valid.
    EXPECT_EQ(bsp.m_nClusters, 0);
    std::vector<BspEntity> entities;
    ASSERT_TRUE(ParseBspEntities(bsp.m_Entities, entities, error)) << error;
    // At least one entity must be a player start of either class name.
    EXPECT_TRUE(std::any_of(entities.begin(), entities.end(), [](const BspEntity& e) {
        const std::string* name = e.Find("classname");
        return name && (*name == "info_player_deathmatch" || *name == "info_player_start");
    }));

    EXPECT_FALSE(ReadMapBytes(kOpenArenaMaps, "nosuch", bytes, error));
    ExpectOneLine(error, "no map 'nosuch' in the archive");
    ExpectOneLine(error, "the archive holds 50 maps (--list shows the names)");
    // An empty map name is refused when the archive holds more than one map.
    EXPECT_FALSE(ReadMapBytes(kOpenArenaMaps, "", bytes, error));
    ExpectOneLine(error, "name the map to read: the archive holds 50 maps");
    // The earlier refusals leave bytes empty.
    EXPECT_TRUE(bytes.empty());
}

TEST(Pk3, MapBytesComeFromABspFileOrAnArchiveToldApartByContent)
{
    const std::vector<uint8_t> rooms = testbsp::WriteBsp(testbsp::SmallBspRooms());
    // A sparse file past the cap costs nothing to make, and must not be read.
    const std::string huge = leveltest::WriteScratch("huge.bsp", "IBSP");
    // off_t(300) << 20 is 314572800 bytes, the figure the case below expects, past the 256 MiB
    // cap; the bytes past the four written are a hole on disk.
    ASSERT_EQ(truncate(huge.c_str(), off_t(300) << 20), 0);
    // A .bsp named .pk3 and an archive named .bsp: the bytes decide.
    const std::string bsp = leveltest::WriteScratch("rooms.pk3", std::string(rooms.begin(), rooms.end()));
    const std::string archive = leveltest::ScratchPath("archive.bsp");
    // Only rooms and Other are maps: the texture lies outside maps/, deeper lies one folder down,
    // and maps/.bsp has no name. Other counts though its extension is upper case and it holds only
    // a magic.
    WriteZip(archive, {{"textures/wall.tga", {1, 2, 3}},
                       {"maps/rooms.bsp", rooms},
                       {"maps/sub/deeper.bsp", rooms},
                       {"maps/.bsp", rooms},
                       {"maps/Other.BSP", {'I', 'B', 'S', 'P'}}});
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(ListPk3Maps(archive, names, error)) << error;
    // Names come in the archive's order with the folder and extension removed.
    EXPECT_EQ(names, (std::vector<std::string>{"rooms", "Other"}));

    const struct
    {
        const std::string& m_Path;
        const char* m_Map;
        const char* m_Expected; // null: reads the rooms
    } cases[] = {
        {bsp, "", nullptr},
        {bsp, "rooms", nullptr},
        {bsp, "other", "is one map, 'rooms'; it holds no map 'other'"},
        {archive, "rooms", nullptr},
        {archive, "ROOMS", nullptr},
        {archive, "", "name the map to read: the archive holds 2 maps (--list shows the names)"},
        {archive, "deeper", "no map 'deeper' in the archive"},
        {leveltest::WriteScratch("notes.txt", "IBS"), "", "is neither a Quake III map (IBSP) nor a .pk3 archive"},
        {leveltest::WriteScratch("empty.pk3", std::string("PK\x05\x06", 4) + std::string(18, '\0')), "",
         "the archive holds no map (no entry maps/NAME.bsp)"},
        {leveltest::WriteScratch("broken.pk3", "PK\x03\x04 and no more"), "x", "cannot be read as a zip archive"},
        {leveltest::ScratchPath(""), "", "is a directory"},
        {huge, "", "holds 314572800 bytes, more than the 256 MiB a map is read with"},
        {leveltest::ScratchPath("missing.pk3"), "", "cannot be opened"},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes;
        const bool bRead = ReadMapBytes(c.m_Path, c.m_Map, bytes, error);
        // A null expectation means the read must succeed and give the rooms' bytes exactly.
        if (!c.m_Expected)
        {
            EXPECT_TRUE(bRead) << c.m_Path << " " << c.m_Map << ": " << error;
            EXPECT_EQ(bytes, rooms);
            continue;
        }
        EXPECT_FALSE(bRead) << c.m_Path << " " << c.m_Map;
        ExpectOneLine(error, c.m_Expected);
    }
}

TEST(Pk3, AnEntryThatInflatesPastTheCapOrItsDeclaredSizeIsRefused)
{
    // Two MiB of zeros deflate to about two kilobytes; a cap of one MiB
    // stands for the real one, which is too large to inflate in a test.
    const std::string path = leveltest::ScratchPath("bomb.pk3");
    // Zeros compress well, so the archive stays small while its entry inflates to twice the cap
    // passed below.
    WriteZip(path, {{"maps/x.bsp", std::vector<uint8_t>(size_t(2) << 20)}});
    std::vector<uint8_t> bytes;
    std::string error;
    // The fifth argument lowers the cap for this call; reading stops once it is passed.
    EXPECT_FALSE(ReadPk3Map(path, "x", bytes, error, size_t(1) << 20));
    ExpectOneLine(error, "'maps/x.bsp' inflates past 1 MiB, more than a map is read with");
    EXPECT_TRUE(bytes.empty());
    // Without it the default cap, which the 256 MiB refusal above shows, lets all 2 MiB through.
    ASSERT_TRUE(ReadPk3Map(path, "x", bytes, error)) << error;
    EXPECT_EQ(bytes.size(), size_t(2) << 20);

    // The same archive with a directory that says the entry holds 1000
    // bytes, in its local header and its central directory.
    std::string zip = leveltest::ReadFile(path);
    // PK\3\4 opens the local file header and PK\1\2 the central directory entry; each carries the
    // entry's uncompressed size.
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"})
    {
        const size_t at = zip.find(signature);
        ASSERT_NE(at, std::string::npos);
        // The uncompressed size lies 22 bytes into a local header and 24 into a central directory
        // entry; signature[2] tells the two apart.
        const size_t sizeField = at + (signature[2] == 3 ? 22 : 24);
        // The four bytes are 1000 stored low byte first, the size the message quotes.
        zip.replace(sizeField, 4, std::string("\xE8\x03\x00\x00", 4));
    }
    const std::string liar = leveltest::WriteScratch("liar.pk3", zip);
    // The entry inflates to 2 MiB, so the reader must stop at the declared 1000 bytes, under the
    // cap.
    EXPECT_FALSE(ReadPk3Map(liar, "x", bytes, error));
    ExpectOneLine(error, "'maps/x.bsp' inflates past the 1000 bytes the archive declares");
    // bytes held 2 MiB from the read above; the refusal must free that storage, not merely clear
    // the vector.
    EXPECT_LE(bytes.capacity(), size_t(1) << 20);
}
