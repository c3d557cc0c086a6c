// The classic WAD file of game maps, read for quorlin-level import.
//
// A WAD is a header, a directory of named lumps and the lumps' bytes. A map
// is a marker lump followed by THINGS, LINEDEFS, SIDEDEFS, VERTEXES and the
// rest; its convex floor pieces come from GL nodes (GL_VERT, GL_SEGS,
// GL_SSECT after a GL_<map> marker), which a node builder writes into the
// WAD itself or into a separate GWA file of the same form. Versions 2 and 5
// of the GL nodes are read; both put a seg's partner, the seg that runs the
// same edge the other way in the neighbouring piece, beside it.
//
// The file is outside input. Every count and offset is checked against the
// bytes present before anything is read or reserved, every index against the
// records it points into, and a file that fails gets one line saying why.
// The readers work on bytes in memory, so the fuzz target runs them as the
// tool does; from a file on disk only the directory and the lumps of the one
// map asked for are read, so a file of gigabytes (or one whose directory lies
// about its lumps) costs what the map costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An index that points nowhere: a line's missing back side, a seg without a
// partner or linedef.
constexpr uint32_t kWadNone = 0xFFFFFFFFu;

// Where a lump's bytes are when they were not read.
constexpr size_t kWadNotHeld = size_t(-1);

struct WadLump
{
    std::string m_Name;     // up to 8 characters, the padding dropped
    uint32_t m_nOffset = 0; // in the file
    uint32_t m_nSize = 0;
    size_t m_nHeld = kWadNotHeld; // where its bytes begin in WadFile::m_Bytes
};

// A WAD file's directory and the bytes of its lumps that were read: the
// whole file (ReadWadDirectory, AddLump), or only what one map needs
// (ReadWadFile).
struct WadFile
{
    std::vector<uint8_t> m_Bytes;
    std::vector<WadLump> m_Lumps;
};

// The most lumps a directory is read with, and the most bytes of one lump a
// map is read with: far above any map (Freedoom's largest map lump is half
// a megabyte, its directory a few thousand lumps), and a bound on what a
// file that claims more can cost.
constexpr uint32_t kWadMostLumps = 1u << 18;
constexpr uint32_t kWadMostLumpBytes = 8u << 20;

struct WadPoint
{
    double x = 0, y = 0; // map units, y north
};

struct WadThing
{
    int m_nX = 0, m_nY = 0;
    int m_nAngle = 0; // degrees, 0 east, counter-clockwise
    int m_nType = 0;
};

struct WadLine
{
    uint32_t m_nStart = 0, m_nEnd = 0;
    uint32_t m_nSide[2] = {kWadNone, kWadNone}; // right (front) and left (back) sidedef
};

struct WadSector
{
    int m_nFloor = 0, m_nCeiling = 0;
};

// What the cells are made of: the map's lines, sides and sectors, and its
// pieces from the GL nodes.
struct WadSeg
{
    uint32_t m_nStart = 0, m_nEnd = 0; // into WadMap::m_Points
    uint32_t m_nLine = kWadNone;       // kWadNone: a miniseg along a partition line
    uint32_t m_nSide = 0;              // 0 right, 1 left
    uint32_t m_nPartner = kWadNone;
};

struct WadPiece
{
    uint32_t m_nFirst = 0, m_nCount = 0; // into WadMap::m_Segs
};

struct WadMap
{
    std::string m_Name;
    std::vector<WadThing> m_Things;
    std::vector<WadLine> m_Lines;
    std::vector<uint32_t> m_SideSectors; // each sidedef's sector
    std::vector<WadSector> m_Sectors;
    // The map's vertices, then the GL nodes' own.
    std::vector<WadPoint> m_Points;
    size_t m_nMapPoints = 0;
    std::vector<WadSeg> m_Segs;
    std::vector<WadPiece> m_Pieces;
};

// A lump or map name from the file or the command line, quoted for a message:
// bounded, with control characters shown as '?'.
std::string WadQuote(const std::string& text);

// Whether the bytes start as a WAD does ("IWAD" or "PWAD").
bool LooksLikeWad(const uint8_t* pBytes, size_t nSize);

// Reads the header and directory of the bytes held in wad, every lump held.
// False, with one line in error, when the header is short or wrong, the
// directory or a lump lies outside the file, or the directory holds more
// than kWadMostLumps lumps.
bool ReadWadDirectory(WadFile& wad, std::string& error);

// The same for a file on disk, reading its header and directory and, when
// map is given, the bytes of the lumps that map is read from: its own
// (THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS) and its GL nodes' in the
// file (GL_VERT, GL_SEGS, GL_SSECT); no other byte of the file. A lump that
// is to be read and is larger than kWadMostLumpBytes is refused. The file's
// name is not in error.
bool ReadWadFile(const std::string& path, WadFile& wad, std::string& error, const std::string& map = std::string());

// The names of the maps, in file order: a lump followed by THINGS, or by
// TEXTMAP (a map in the UDMF format, which is not read).
std::vector<std::string> WadMapNames(const WadFile& wad);

// Reads map name's THINGS, LINEDEFS, SIDEDEFS, VERTEXES and SECTORS into map
// (replacing its contents), every index checked. False with a reason: also
// for a map in the Hexen or the UDMF format, and for one without linedefs,
// which has no walls to make cells of.
bool ReadWadMap(const WadFile& wad, const std::string& name, WadMap& map, std::string& error);

// Whether the file holds GL nodes for the map (a GL_<name> marker).
bool HasGlNodes(const WadFile& wad, const std::string& name);

// Reads the map's GL nodes from gl (the WAD itself or a GWA file) into map,
// whose map lumps ReadWadMap has read: the extra points, the segs and the
// pieces, every index checked. False with a reason.
bool ReadGlNodes(const WadFile& gl, WadMap& map, std::string& error);

// Appends one lump to a WAD being written (one that was not read: its bytes
// are the lumps' only); WriteWad puts the header and the directory around
// them. For the node builder's input, for tests and fuzz seeds.
void AddLump(WadFile& wad, const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> WriteWad(const WadFile& wad, bool bIwad);

// Where map name's lumps lie in the directory: its marker's index, and one
// past its last lump. False when the file has no such map (in the Doom or
// the Hexen format).
bool FindMapLumps(const WadFile& wad, const std::string& name, size_t& first, size_t& last);
