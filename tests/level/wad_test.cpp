// quorlin-level import of WAD maps: a small map written here, with a room, a
// raised platform, a step up into a corridor under a lower ceiling, a window
// with a high sill, a closed door and the room beyond it, becomes cells that
// the test bed's own build links, with walls where the door is shut; damaged
// files are refused in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/start.h"
#include "leveltest.h"
#include "tools/level/import.h"
#include "tools/level/wadcells.h"
#include "tools/level/wadfile.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    void Put16(std::vector<uint8_t>& out, int value)
    {
        out.push_back(uint8_t(value & 0xFF));
        out.push_back(uint8_t((value >> 8) & 0xFF));
    }

    void PutName(std::vector<uint8_t>& out, const char* name)
    {
        char padded[8] = {};
        std::memcpy(padded, name, std::min<size_t>(8, std::strlen(name)));
        out.insert(out.end(), padded, padded + 8);
    }

    struct Sector
    {
        int m_nFloor, m_nCeiling;
    };
    struct Line
    {
        int m_nStart, m_nEnd, m_nFront, m_nBack; // m_nBack -1: one-sided
    };

    // Map units. Every sector's outline runs clockwise, so the front (right)
    // side of each line faces into it.
    const int kPoints[][2] = {
        {0, 0},     {0, 512},   {192, 512}, {320, 512}, {512, 512},  {512, 320},  {512, 192}, {512, 0}, // room
        {128, 128}, {128, 256}, {256, 256}, {256, 128},                                                 // platform
        {768, 192}, {768, 320}, {800, 320}, {800, 192}, {1024, 320}, {1024, 192},                       // door, beyond
        {320, 544}, {192, 544}, {128, 544}, {128, 800}, {384, 800},  {384, 544},                        // window, yard
    };
    enum
    {
        kRoom,
        kPlatform,
        kCorridor,
        kDoor,
        kBeyond,
        kWindow,
        kYard,
    };
    const Sector kSectors[] = {{0, 256}, {32, 256}, {16, 128}, {16, 16}, {16, 128}, {64, 160}, {0, 256}};
    const Line kLines[] = {
        {0, 1, kRoom, -1},        {1, 2, kRoom, -1},          {2, 3, kRoom, kWindow},     {3, 4, kRoom, -1},
        {4, 5, kRoom, -1},        {5, 6, kRoom, kCorridor},   {6, 7, kRoom, -1},          {7, 0, kRoom, -1},
        {8, 9, kPlatform, kRoom}, {9, 10, kPlatform, kRoom},  {10, 11, kPlatform, kRoom}, {11, 8, kPlatform, kRoom},
        {5, 13, kCorridor, -1},   {13, 12, kCorridor, kDoor}, {12, 6, kCorridor, -1},     {13, 14, kDoor, -1},
        {14, 15, kDoor, kBeyond}, {15, 12, kDoor, -1},        {14, 16, kBeyond, -1},      {16, 17, kBeyond, -1},
        {17, 15, kBeyond, -1},    {2, 19, kWindow, -1},       {18, 3, kWindow, -1},       {19, 18, kWindow, kYard},
        {20, 21, kYard, -1},      {21, 22, kYard, -1},        {22, 23, kYard, -1},        {23, 18, kYard, -1},
        {19, 20, kYard, -1},
    };

    // The map as a WAD of its own lumps, without nodes; map_name names the
    // marker, player 1 starts at (startX, startY), and a start angle of 90
    // faces north.
    std::vector<uint8_t> TestWad(const char* mapName = "MAP01", int startX = 64, int startY = 64)
    {
        WadFile wad;
        std::vector<uint8_t> things, lines, sides, points, sectors;
        for (int value : {startX, startY, 90, 1, 7})
            Put16(things, value);
        for (const Line& line : kLines)
        {
            const int front = int(sides.size() / 30);
            for (int sector : {line.m_nFront, line.m_nBack})
            {
                if (sector < 0)
                    continue;
                Put16(sides, 0);
                Put16(sides, 0);
                for (const char* texture : {"-", "-", line.m_nBack < 0 ? "WALL" : "-"})
                    PutName(sides, texture);
                Put16(sides, sector);
            }
            for (int value : {line.m_nStart, line.m_nEnd, line.m_nBack < 0 ? 1 : 4, 0, 0, front})
                Put16(lines, value);
            Put16(lines, line.m_nBack < 0 ? 0xFFFF : front + 1);
        }
        for (const auto& point : kPoints)
        {
            Put16(points, point[0]);
            Put16(points, point[1]);
        }
        for (const Sector& sector : kSectors)
        {
            Put16(sectors, sector.m_nFloor);
            Put16(sectors, sector.m_nCeiling);
            PutName(sectors, "FLOOR");
            PutName(sectors, "CEIL");
            for (int value : {160, 0, 0})
                Put16(sectors, value);
        }
        AddLump(wad, mapName, {});
        AddLump(wad, "THINGS", things);
        AddLump(wad, "LINEDEFS", lines);
        AddLump(wad, "SIDEDEFS", sides);
        AddLump(wad, "VERTEXES", points);
        AddLump(wad, "SECTORS", sectors);
        return WriteWad(wad, false);
    }

    std::string WriteWadFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return leveltest::WriteScratch(name, std::string(bytes.begin(), bytes.end()));
    }

    // The WAD in bytes with each lump's bytes passed through change (which
    // may rename it, or empty it), in the same order.
    template <typename Change>
    std::vector<uint8_t> Rewritten(const std::vector<uint8_t>& bytes, Change change)
    {
        WadFile wad, out;
        wad.m_Bytes = bytes;
        std::string error;
        EXPECT_TRUE(ReadWadDirectory(wad, error)) << error;
        for (const WadLump& lump : wad.m_Lumps)
        {
            std::string name = lump.m_Name;
            const uint8_t* p = wad.m_Bytes.data() + lump.m_nHeld;
            std::vector<uint8_t> lumpBytes(p, p + lump.m_nSize);
            change(name, lumpBytes);
            AddLump(out, name, lumpBytes);
        }
        return WriteWad(out, false);
    }

    // The sector a cell was made for, from its name "subsectorN_sectorS".
    int SectorOf(const std::string& name) { return std::stoi(name.substr(name.find("_sector") + 7)); }

    float FloorArea(const MeshRecord& record)
    {
        // The floor is the face whose points all lie at the lowest height.
        float lowest = record.m_Vertices[0].y;
        for (const XVector& v : record.m_Vertices)
            lowest = std::min(lowest, v.y);
        for (const MeshFace& face : record.m_Faces)
        {
            float twice = 0;
            bool bFlat = true;
            for (uint32_t i = 0; i < face.m_nCount; ++i)
            {
                const XVector& a = record.m_Vertices[face.m_pIndices[i]];
                const XVector& b = record.m_Vertices[face.m_pIndices[(i + 1) % face.m_nCount]];
                bFlat = bFlat && a.y == lowest;
                twice += a.x * b.z - b.x * a.z;
            }
            if (bFlat)
                return std::fabs(twice) / 2;
        }
        return 0;
    }

    struct Span
    {
        float m_fLow = 1e9f, m_fHigh = -1e9f;
    };
}

// The map through the whole command: sound, start first, one cell per piece
// of every open sector and none for the shut door, each sector's floor
// covered, and openings of exactly the heights both sides share.
TEST(WadImport, RoomsStepWindowAndClosedDoorLink)
{
    const std::string path = WriteWadFile("rooms.wad", TestWad());
    const leveltest::Run run = leveltest::RunCommand(RunImport, {"import", path, "--map", "map01"});
    ASSERT_EQ(run.m_nStatus, 0) << run.m_Err;
    EXPECT_NE(run.m_Err.find("--start 4 3 -4 0\n"), std::string::npos)
        << "3 above the room's floor at (64, 64), facing north: " << run.m_Err;
    EXPECT_NE(run.m_Err.find("left out 0 faulty subsectors (0.000% of the floor area) and 1 of closed sectors"),
              std::string::npos)
        << run.m_Err;

    LevelModel model;
    std::string error;
    std::istringstream text(run.m_Out);
    ASSERT_TRUE(ReadLevelModel(text, "imported", model, error)) << error;
    EXPECT_EQ(SectorOf(model[0]->m_Name), kRoom) << "the start's cell comes first";
    EXPECT_EQ(model.size(), 9u) << "glbsp 2.24 cuts the map into 10 subsectors, one of them the shut door's";

    // Square level units: map units / 16, squared.
    const std::map<int, float> expectedArea = {{kRoom, 1024 - 64}, {kPlatform, 64}, {kCorridor, 128},
                                               {kBeyond, 112},     {kWindow, 16},   {kYard, 256}};
    std::map<int, float> area;
    for (const auto& record : model)
        area[SectorOf(record->m_Name)] += FloorArea(*record);
    for (const auto& entry : expectedArea)
        EXPECT_NEAR(area[entry.first], entry.second, 1e-3f) << "sector " << entry.first;
    EXPECT_EQ(area.count(kDoor), 0u) << "the shut door gives no cell";

    // The build's openings between different sectors, by the pair of
    // sectors: the heights each spans (level units, map units / 16).
    const std::string levelPath = leveltest::WriteScratch("rooms.mod", run.m_Out);
    std::vector<Cell> cells;
    ASSERT_TRUE(LoadLevel(levelPath.c_str(), cells));
    ASSERT_EQ(cells.size(), model.size());
    std::map<std::pair<int, int>, Span> spans;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        for (const Portal* portal : cells[i].m_Portals)
        {
            ASSERT_NE(portal->m_pTwin, nullptr) << "cell " << i;
            const int mine = SectorOf(model[i]->m_Name);
            const int theirs = SectorOf(model[size_t(portal->m_pTwin->m_pCell - cells.data())]->m_Name);
            if (mine == theirs)
                continue;
            Span& span = spans[{std::min(mine, theirs), std::max(mine, theirs)}];
            for (const XVector& p : portal->m_Vertices)
            {
                span.m_fLow = std::min(span.m_fLow, p.y);
                span.m_fHigh = std::max(span.m_fHigh, p.y);
            }
        }
    }
    const struct
    {
        int m_nSector[2];
        float m_fLow, m_fHigh;
    } kOpenings[] = {
        {{kRoom, kPlatform}, 2, 16}, // the platform stands 2 high
        {{kRoom, kCorridor}, 1, 8},  // a step of 1 up, a lintel from 8 to 16
        {{kRoom, kWindow}, 4, 10},   // the sill 4 above the room's floor
        {{kWindow, kYard}, 4, 10},
    };
    for (const auto& c : kOpenings)
    {
        const std::pair<int, int> pair(c.m_nSector[0], c.m_nSector[1]);
        ASSERT_EQ(spans.count(pair), 1u) << "sectors " << pair.first << " and " << pair.second;
        EXPECT_EQ(spans[pair].m_fLow, c.m_fLow) << "sectors " << pair.first << " and " << pair.second;
        EXPECT_EQ(spans[pair].m_fHigh, c.m_fHigh) << "sectors " << pair.first << " and " << pair.second;
    }
    EXPECT_EQ(spans.size(), 4u) << "no opening through the shut door: walls on both sides";
}

// The same map with GL nodes in the file (glbsp wrote them into it) is read
// as it stands, without a node builder: the same level.
TEST(WadImport, GlNodesInTheFileAreUsed)
{
    const std::string path = WriteWadFile("rooms.wad", TestWad());
    const leveltest::Run built = leveltest::RunCommand(RunImport, {"import", path, "--map", "MAP01"});
    const leveltest::Run read =
        leveltest::RunCommand(RunImport, {"import", leveltest::FixturePath("rooms_gl.wad"), "--map", "MAP01"});
    EXPECT_EQ(read.m_nStatus, 0) << read.m_Err;
    EXPECT_EQ(read.m_Out, built.m_Out);
}

// --list names the maps of a file; damaged files and missing maps are
// refused with status 2 and one line.
TEST(WadImport, ListsMapsAndRefusesWhatItCannotRead)
{
    const std::string twoMaps = WriteWadFile("two.wad", [] {
        std::vector<uint8_t> first = TestWad("E1M1");
        WadFile wad;
        wad.m_Bytes = first;
        std::string error;
        EXPECT_TRUE(ReadWadDirectory(wad, error)) << error;
        WadFile both;
        for (int copy = 0; copy < 2; ++copy)
        {
            for (const WadLump& lump : wad.m_Lumps)
            {
                const uint8_t* p = wad.m_Bytes.data() + lump.m_nOffset;
                AddLump(both, copy == 1 && lump.m_Name == "E1M1" ? "E1M2" : lump.m_Name,
                        std::vector<uint8_t>(p, p + lump.m_nSize));
            }
        }
        return WriteWad(both, true);
    }());
    const leveltest::Run list = leveltest::RunCommand(RunImport, {"import", twoMaps, "--list"});
    EXPECT_EQ(list.m_nStatus, 0) << list.m_Err;
    EXPECT_EQ(list.m_Out, "E1M1\nE1M2\n");

    // Damaged files, each refused with status 2 and one line saying why.
    const std::vector<uint8_t> good = TestWad();
    auto damaged = [&](size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> wad = good;
        std::copy(bytes.begin(), bytes.end(), wad.begin() + long(offset));
        return wad;
    };
    // Lumps in TestWad's order: marker, THINGS (10 bytes at 12), LINEDEFS
    // at 22, ...; the directory is at the end.
    const uint32_t directory = uint32_t(good[8] | good[9] << 8 | good[10] << 16 | good[11] << 24);
    const struct
    {
        const char* m_szCase;
        std::vector<uint8_t> m_Bytes;
        const char* m_szMap;
        const char* m_szReason;
    } kCases[] = {
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), "MAP01", "lies outside the file"},
        {"directory count too large", damaged(4, {0xFF, 0xFF, 0, 0}), "MAP01", "lies outside the file"},
        {"lump past the end", damaged(directory + 16 + 4, {0xFF, 0xFF, 0, 0}), "MAP01", "lies outside the file"},
        {"linedef to a missing vertex", damaged(22, {0xFF, 0x7F}), "MAP01", "linedef 0 uses a vertex"},
        {"linedef to a missing sidedef", damaged(22 + 10, {0xF0, 0x7F}), "MAP01", "linedef 0 names sidedef"},
        {"no such map", good, "MAP02", "the file has no map 'MAP02'"},
    };
    for (const auto& c : kCases)
    {
        const std::string path = WriteWadFile("damaged.wad", c.m_Bytes);
        const leveltest::Run run = leveltest::RunCommand(RunImport, {"import", path, "--map", c.m_szMap});
        EXPECT_EQ(run.m_nStatus, 2) << c.m_szCase << ": " << run.m_Err;
        EXPECT_NE(run.m_Err.find(c.m_szReason), std::string::npos) << c.m_szCase << ": " << run.m_Err;
        EXPECT_EQ(std::count(run.m_Err.begin(), run.m_Err.end(), '\n'), 1) << c.m_szCase << ": " << run.m_Err;
        EXPECT_TRUE(run.m_Out.empty()) << c.m_szCase;
    }
}

// Why a file or a map cannot be read, in one line and with status 2, for
// --list and --map alike: files that are no WAD at all (which once got the
// usage), a map in a format that is not read, and a map with nothing to make
// cells of (which once got "the node builder failed: " and no reason).
TEST(WadImport, SaysWhyAFileOrAMapCannotBeRead)
{
    const testkit::TempFolder folder;
    const std::string empty = WriteWadFile("empty.wad", {});
    const std::string text = leveltest::WriteScratch("scene.txt", "v 0 0 0\nv 1 0 0\n");
    const std::string zeros = WriteWadFile("zeros.wad", std::vector<uint8_t>(100, 0));
    // A UDMF map: its marker, TEXTMAP and ENDMAP.
    const std::string udmf =
        WriteWadFile("udmf.wad", Rewritten(TestWad(), [](std::string& name, std::vector<uint8_t>& bytes) {
                         if (name == "THINGS")
                         {
                             name = "TEXTMAP";
                             const std::string map = "namespace = \"zdoom\";\n";
                             bytes.assign(map.begin(), map.end());
                         }
                         else if (name == "LINEDEFS")
                         {
                             name = "ENDMAP";
                             bytes.clear();
                         }
                     }));
    const std::string noLines =
        WriteWadFile("no_linedefs.wad", Rewritten(TestWad(), [](std::string& name, std::vector<uint8_t>& bytes) {
                         if (name == "LINEDEFS")
                             bytes.clear();
                     }));
    const struct
    {
        const char* m_szCase;
        std::string m_Path;
        const char* m_szReason;
    } kCases[] = {
        {"missing", leveltest::ScratchPath("missing.wad"), ": cannot be opened: No such file or directory\n"},
        {"empty", empty, ": is empty, not a WAD file\n"},
        {"folder", folder.Path(), ": is a directory\n"},
        {"text", text, ": not a WAD file (no IWAD or PWAD header)\n"},
        {"zeros", zeros, ": not a WAD file (no IWAD or PWAD header)\n"},
    };
    for (const auto& c : kCases)
    {
        for (const std::vector<std::string>& options : {std::vector<std::string>{"--list"}, {"--map", "MAP01"}})
        {
            std::vector<std::string> words = {"import", c.m_Path};
            words.insert(words.end(), options.begin(), options.end());
            const leveltest::Run run = leveltest::RunCommand(RunImport, words);
            SCOPED_TRACE(std::string(c.m_szCase) + " " + options[0]);
            EXPECT_EQ(run.m_nStatus, 2);
            EXPECT_EQ(run.m_Err, "quorlin-level import: " + c.m_Path + c.m_szReason);
            EXPECT_TRUE(run.m_Out.empty());
        }
    }

    const leveltest::Run listed = leveltest::RunCommand(RunImport, {"import", udmf, "--list"});
    EXPECT_EQ(listed.m_nStatus, 0) << listed.m_Err;
    EXPECT_EQ(listed.m_Out, "MAP01\n");
    const struct
    {
        std::string m_Path;
        const char* m_szReason;
    } kMaps[] = {
        {udmf, ": map 'MAP01' is in the UDMF format (a TEXTMAP lump), which is not read\n"},
        {noLines, ": map 'MAP01' has no linedefs: no walls to make cells of\n"},
    };
    for (const auto& m : kMaps)
    {
        const leveltest::Run run = leveltest::RunCommand(RunImport, {"import", m.m_Path, "--map", "MAP01"});
        EXPECT_EQ(run.m_nStatus, 2) << m.m_Path;
        EXPECT_EQ(run.m_Err, "quorlin-level import: " + m.m_Path + m.m_szReason);
    }
}

// A player start outside every sector would put the camera in no cell: the
// import starts it at the centre of the nearest cell instead, which comes
// first, and says so.
TEST(WadImport, StartOutsideEverySectorMovesIntoTheNearestCell)
{
    const std::string path = WriteWadFile("outside.wad", TestWad("MAP01", 3000, -3000));
    std::string error;
    const leveltest::Run run = leveltest::RunCommand(RunImport, {"import", path, "--map", "MAP01"});
    ASSERT_EQ(run.m_nStatus, 0) << run.m_Err;
    EXPECT_NE(run.m_Err.find("; player 1's start (3000, -3000 on the map) lies in no subsector made a cell: starting "
                             "at the nearest cell's centre instead, --start "),
              std::string::npos)
        << run.m_Err;
    const size_t at = run.m_Err.find("--start ");
    ASSERT_NE(at, std::string::npos) << run.m_Err;
    // The test bed takes it, in the first cell.
    ShellOptions options;
    options.m_bStart = true;
    std::istringstream(run.m_Err.substr(at + 8)) >> options.m_fStartX >> options.m_fStartY >> options.m_fStartZ >>
        options.m_fStartYaw;
    const std::string level = leveltest::WriteScratch("outside.mod", run.m_Out);
    std::vector<Cell> cells;
    ASSERT_TRUE(LoadLevel(level.c_str(), cells));
    StartPlace place;
    std::string note;
    EXPECT_TRUE(ChooseStart(cells, options, place, note, error)) << error;
    EXPECT_EQ(place.m_nCell, 0u);
    EXPECT_EQ(options.m_fStartYaw, 0);
}

// From a file on disk only the directory and the lumps of the map asked for
// are read: a WAD of 2 GB whose directory lies at its end (sparse, so it
// takes no disk) lists its map and gives it at once, holding only the map's
// lumps; a lump that claims 1.5 GB is refused before it is read.
TEST(WadFile, ReadsTheDirectoryAndTheMapsLumpsOnly)
{
    WadFile fixture;
    std::string error;
    std::ifstream in(leveltest::FixturePath("rooms_gl.wad"), std::ios::binary);
    fixture.m_Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ReadWadDirectory(fixture, error)) << error;
    const uint64_t kSize = uint64_t(2) << 30;
    const uint32_t directory = uint32_t(kSize - 16 * fixture.m_Lumps.size());
    auto sparse = [&](const std::string& name, uint32_t thingsSize) {
        std::vector<uint8_t> head(fixture.m_Bytes.begin(), fixture.m_Bytes.begin() + 12);
        head[8] = uint8_t(directory), head[9] = uint8_t(directory >> 8);
        head[10] = uint8_t(directory >> 16), head[11] = uint8_t(directory >> 24);
        std::vector<uint8_t> entries;
        for (const WadLump& lump : fixture.m_Lumps)
        {
            const uint32_t size = lump.m_Name == "THINGS" && thingsSize ? thingsSize : lump.m_nSize;
            for (uint32_t value : {lump.m_nOffset, size})
                for (int shift = 0; shift < 32; shift += 8)
                    entries.push_back(uint8_t(value >> shift));
            char padded[8] = {};
            std::memcpy(padded, lump.m_Name.data(), lump.m_Name.size());
            entries.insert(entries.end(), padded, padded + 8);
        }
        const std::string path = leveltest::ScratchPath(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), 12);
        out.write(reinterpret_cast<const char*>(fixture.m_Bytes.data()) + 12,
                  std::streamsize(fixture.m_Bytes.size() - 12 - 16 * fixture.m_Lumps.size()));
        out.seekp(std::streamoff(directory));
        out.write(reinterpret_cast<const char*>(entries.data()), std::streamsize(entries.size()));
        out.close();
        struct stat status;
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(uint64_t(status.st_size), kSize);
        return path;
    };
    const std::string big = sparse("sparse.wad", 0);

    WadFile wad;
    ASSERT_TRUE(ReadWadFile(big, wad, error)) << error;
    EXPECT_TRUE(wad.m_Bytes.empty());
    EXPECT_EQ(WadMapNames(wad), std::vector<std::string>{"MAP01"});
    ASSERT_TRUE(ReadWadFile(big, wad, error, "MAP01")) << error;
    size_t read = 0;
    for (const WadLump& lump : wad.m_Lumps)
    {
        const bool bNeeded = lump.m_Name == "THINGS" || lump.m_Name == "LINEDEFS" || lump.m_Name == "SIDEDEFS" ||
                             lump.m_Name == "VERTEXES" || lump.m_Name == "SECTORS" || lump.m_Name == "GL_VERT" ||
                             lump.m_Name == "GL_SEGS" || lump.m_Name == "GL_SSECT";
        EXPECT_EQ(lump.m_nHeld != kWadNotHeld, bNeeded) << lump.m_Name;
        read += bNeeded ? lump.m_nSize : 0;
    }
    EXPECT_EQ(wad.m_Bytes.size(), read);
    const leveltest::Run imported = leveltest::RunCommand(RunImport, {"import", big, "--map", "MAP01"});
    const leveltest::Run original =
        leveltest::RunCommand(RunImport, {"import", leveltest::FixturePath("rooms_gl.wad"), "--map", "MAP01"});
    EXPECT_EQ(imported.m_nStatus, 0) << imported.m_Err;
    EXPECT_EQ(imported.m_Out, original.m_Out);

    const std::string claim = sparse("claim.wad", 1500u << 20);
    const leveltest::Run refused = leveltest::RunCommand(RunImport, {"import", claim, "--map", "MAP01"});
    EXPECT_EQ(refused.m_nStatus, 2);
    EXPECT_EQ(refused.m_Err, "quorlin-level import: " + claim +
                                 ": lump 1 ('THINGS') of map 'MAP01' is 1572864000 bytes, more than the 8388608 a "
                                 "map's lump is read with\n");
    std::remove(big.c_str());
    std::remove(claim.c_str());
}

// Pieces made into cells without a node builder: a square room beside a
// second piece that is a sliver of almost no area, a shut door, or a room
// with a higher floor and lower ceiling. A piece left out or shut leaves a
// wall in the room; an open one cuts the room's side into a step, an opening
// and a lintel.
TEST(WadImport, SliversAndShutDoorsLeaveWalls)
{
    const struct
    {
        const char* m_szCase;
        WadPoint m_Apex;    // the second piece's third corner
        WadSector m_Beside; // its sector
        size_t m_nCells, m_nFaces, m_nOpenings, m_nLeftOut, m_nClosed;
    } kCases[] = {
        // The room has a floor, a ceiling and 4 walls, or 3 and a step and a
        // lintel; the open triangle a floor, a ceiling and 2 walls.
        {"sliver", {64.01, 32}, {0, 128}, 1, 6, 0, 1, 0},
        {"shut door", {96, 32}, {64, 64}, 1, 6, 0, 0, 1},
        {"higher floor, lower ceiling", {96, 32}, {32, 96}, 2, 7 + 4, 2, 0, 0},
    };
    for (const auto& c : kCases)
    {
        WadMap map;
        map.m_Points = {{0, 0}, {0, 64}, {64, 64}, {64, 0}, c.m_Apex};
        map.m_nMapPoints = map.m_Points.size();
        map.m_Sectors = {{0, 128}, c.m_Beside};
        map.m_SideSectors = {0, 1};
        map.m_Lines.resize(4);
        for (uint32_t i = 0; i < 4; ++i)
        {
            map.m_Lines[i].m_nStart = i;
            map.m_Lines[i].m_nEnd = (i + 1) % 4;
            map.m_Lines[i].m_nSide[0] = 0;
        }
        map.m_Lines[2].m_nSide[1] = 1;
        // The room's segs clockwise, then the second piece's: the segs along
        // the shared line are partners, its other two have none (walls).
        map.m_Segs = {{0, 1, 0, 0, kWadNone},       {1, 2, 1, 0, kWadNone}, {2, 3, 2, 0, 4},
                      {3, 0, 3, 0, kWadNone},       {3, 2, 2, 1, 2},        {2, 4, kWadNone, 0, kWadNone},
                      {4, 3, kWadNone, 0, kWadNone}};
        map.m_Pieces = {{0, 4}, {4, 3}};

        std::vector<MeshRecord> records;
        WadCellsReport report;
        std::string error;
        ASSERT_TRUE(MakeWadCells(map, records, report, error)) << c.m_szCase << ": " << error;
        EXPECT_EQ(report.m_nCells, c.m_nCells) << c.m_szCase;
        EXPECT_EQ(report.m_nFaces, c.m_nFaces) << c.m_szCase;
        EXPECT_EQ(report.m_nOpenings, c.m_nOpenings) << c.m_szCase;
        EXPECT_EQ(report.m_nLeftOut, c.m_nLeftOut) << c.m_szCase;
        EXPECT_EQ(report.m_nClosed, c.m_nClosed) << c.m_szCase;
        EXPECT_NEAR(report.m_fArea, 64 * 64 + std::fabs(c.m_Apex.x - 64) * 32, 1e-6) << c.m_szCase;
        EXPECT_NEAR(report.m_fLeftOutArea, c.m_nLeftOut ? 0.32 : 0.0, 1e-6) << c.m_szCase;

        std::ostringstream level;
        for (const MeshRecord& record : records)
            WriteMeshRecord(level, record);
        const std::string path = leveltest::WriteScratch("pieces.mod", level.str());
        std::vector<Cell> cells;
        ASSERT_TRUE(LoadLevel(path.c_str(), cells)) << c.m_szCase;
        size_t linked = 0;
        for (const Cell& cell : cells)
        {
            for (const Portal* portal : cell.m_Portals)
                linked += portal->m_pTwin ? 1 : 0;
        }
        EXPECT_EQ(linked, c.m_nOpenings) << c.m_szCase << ": every opening made links, and no other opens";
    }
}

TEST(WadImport, FreedoomMapsWhoseOpeningsTookTheOpenPlanRulesCheckSound)
{
    // Maps of the installed Freedoom campaigns (tools/scripts/deps.sh
    // installs them) whose imports once left openings without a twin or not
    // flat, or left out a share of the floor, each for the reason given:
    // they must import sound, leaving out under half a percent.
    const std::string doom = "/usr/share/games/doom/";
    const struct
    {
        const char* wad;
        const char* map;
        const char* why;
    } maps[] = {
        {"freedoom1.wad", "E3M1", "a slanted side's plane leaning a rounding off upright"},
        {"freedoom1.wad", "E3M4", "a side in two pieces a rounding apart in angle, one with a step"},
        {"freedoom1.wad", "E3M7", "walls under a unit wide far from the origin, their planes turned by rounding"},
        {"freedoom1.wad", "E4M7", "a plane leaning a rounding off upright leaves a sliver between neighbours"},
        {"freedoom1.wad", "E4M9", "a plane found from a short edge loses the far lintels of a long side"},
        {"freedoom2.wad", "MAP10", "a plane leaning a rounding off upright leaves a sliver between neighbours"},
        {"freedoom2.wad", "MAP26", "a plane leaning a rounding off upright leaves a sliver at a corner"},
        {"freedoom2.wad", "MAP28", "two openings in one side touching at a corner"},
        {"freedoom2.wad", "MAP30", "neighbours side by side cut in the first opening's plane"},
        {"freedoom2.wad", "MAP31", "a full-height wall piece across a slanted side, its plane leaning"},
    };
    for (const auto& m : maps)
    {
        SCOPED_TRACE(std::string(m.map) + ": " + m.why);
        const leveltest::Run run = leveltest::RunCommand(RunImport, {"import", doom + m.wad, "--map", m.map});
        const size_t last = run.m_Err.rfind('\n', run.m_Err.size() - 2);
        EXPECT_EQ(run.m_nStatus, 0) << run.m_Err.substr(last == std::string::npos ? 0 : last + 1);
        // What is left out as faulty stays a small share of the floor.
        const size_t share = run.m_Err.find("faulty subsectors (");
        ASSERT_NE(share, std::string::npos) << run.m_Err;
        EXPECT_LT(std::stod(run.m_Err.substr(share + 19)), 0.5) << run.m_Err.substr(share, 40);
    }
}
