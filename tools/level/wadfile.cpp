// WAD file and GL node reader (see wadfile.h).
#include "tools/level/wadfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include <sys/stat.h>

#include "libutil/quote.h"

namespace
{
    // The header is 12 bytes: the IWAD or PWAD magic, then the lump count at byte 4 and the
    // directory's byte offset at byte 8, each read as a little-endian 32-bit number.
    const size_t kHeaderSize = 12;
    // Each directory entry holds the lump's 32-bit offset, its 32-bit size and an 8-byte name, as
    // ReadDirectoryEntries reads them.
    const size_t kDirectoryEntry = 16;

    // The lumps a map's marker is followed by, in any order; the first other
    // name ends the map.
    const char* const kMapLumps[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",     "SSECTORS",
                                     "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPTS"};

    // Little-endian: the bytes 34 12 give 0x1234.
    uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
    // Signed through int16_t: the bytes FF FF give 65535 from U16 and then -1.
    int I16(const uint8_t* p) { return int(int16_t(uint16_t(U16(p)))); }
    uint32_t U32(const uint8_t* p)
    {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }

    // Low byte first, the order U16 reads back.
    void Put16(std::vector<uint8_t>& out, uint32_t value)
    {
        out.push_back(uint8_t(value));
        out.push_back(uint8_t(value >> 8));
    }
    // Low half and then high half, so Put32 of 0x12345678 emits the bytes 78 56 34 12.
    void Put32(std::vector<uint8_t>& out, uint32_t value)
    {
        Put16(out, value & 0xFFFF);
        Put16(out, value >> 16);
    }

    // The lumps that may follow a GL_<name> marker; the first name outside this list ends its run
    // in LumpsToRead and ReadGlNodes.
    const char* const kGlLumps[] = {"GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES", "GL_PVS"};

    bool IsGlLump(const std::string& name)
    {
        return std::any_of(std::begin(kGlLumps), std::end(kGlLumps), [&](const char* s) { return name == s; });
    }

    // WadMapNames uses this so that a lump named like a map lump is not taken for a map's marker.
    bool IsMapLump(const std::string& name)
    {
        return std::any_of(std::begin(kMapLumps), std::end(kMapLumps), [&](const char* s) { return name == s; });
    }

    // A lump's bytes, which ReadWadDirectory or ReadWadFile has checked lie
    // inside the file; Records refuses a lump whose bytes were not read.
    const uint8_t* LumpBytes(const WadFile& wad, const WadLump& lump) { return wad.m_Bytes.data() + lump.m_nHeld; }

    // The lump of the given name among [first, last), or null.
    const WadLump* FindLump(const WadFile& wad, size_t first, size_t last, const char* name)
    {
        // A linear scan: where a name repeats in the range, the first lump of that name is used.
        for (size_t i = first; i < last; ++i)
        {
            if (wad.m_Lumps[i].m_Name == name)
            {
                return &wad.m_Lumps[i];
            }
        }
        return nullptr;
    }

    // The directory of a file of fileSize bytes, count entries of 16 bytes
    // at p, into wad.m_Lumps (none held); false with a reason.
    bool ReadDirectoryEntries(const uint8_t* p, uint64_t count, uint64_t fileSize, WadFile& wad, std::string& error)
    {
        // The callers run CheckDirectory first, so count is at most kWadMostLumps and this reserve
        // stays bounded.
        wad.m_Lumps.clear();
        wad.m_Lumps.reserve(size_t(count));
        for (uint64_t i = 0; i < count; ++i, p += kDirectoryEntry)
        {
            WadLump lump;
            lump.m_nOffset = U32(p);
            lump.m_nSize = U32(p + 4);
            const char* name = reinterpret_cast<const char*>(p + 8);
            // The name ends at its first NUL byte; a name that fills all 8 bytes has no NUL and is
            // kept whole.
            lump.m_Name.assign(name, std::find(name, name + 8, '\0'));
            // The sum is taken in 64 bits so that it cannot wrap: an offset of 0xFFFFFFF0 with a
            // size of 0x20 is refused rather than seen as 0x10.
            if (uint64_t(lump.m_nOffset) + lump.m_nSize > fileSize)
            {
                error = "lump " + std::to_string(i) + " (" + WadQuote(lump.m_Name) + ") lies outside the file";
                // The list is emptied on failure, so a caller never sees a partial directory.
                wad.m_Lumps.clear();
                return false;
            }
            // m_nHeld is left as WadLump gives it; ReadWadDirectory and ReadWadFile set it for the
            // lumps whose bytes they hold.
            wad.m_Lumps.push_back(std::move(lump));
        }
        return true;
    }

    // Checks the header's directory against a file of fileSize bytes.
    bool CheckDirectory(uint64_t count, uint64_t offset, uint64_t fileSize, std::string& error)
    {
        // The offset is tested first so that fileSize - offset cannot underflow, and count is
        // compared by division so that count * 16 cannot overflow. A 1000-byte file with its
        // directory at byte 840 allows at most 160 / 16 = 10 entries.
        if (offset > fileSize || count > (fileSize - offset) / kDirectoryEntry)
        {
            error = "the directory (" + std::to_string(count) + " lumps at byte " + std::to_string(offset) +
                    ") lies outside the file's " + std::to_string(fileSize) + " bytes";
            return false;
        }
        if (count > kWadMostLumps)
        {
            error = "the directory holds " + std::to_string(count) + " lumps, more than the " +
                    std::to_string(kWadMostLumps) + " a WAD file is read with";
            return false;
        }
        return true;
    }

    // A UDMF map is its marker, TEXTMAP, the lumps of its ports and ENDMAP.
    bool IsUdmfMap(const WadFile& wad, const std::string& name)
    {
        // A marker followed directly by TEXTMAP; ReadWadMap uses this only to choose its error
        // message.
        for (size_t i = 0; i + 1 < wad.m_Lumps.size(); ++i)
        {
            if (wad.m_Lumps[i].m_Name == name && wad.m_Lumps[i + 1].m_Name == "TEXTMAP")
                return true;
        }
        return false;
    }

    // The map lumps ReadWadMap and the GL lumps ReadGlNodes read.
    const char* const kReadLumps[] = {"THINGS",  "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                      "SECTORS", "GL_VERT",  "GL_SEGS",  "GL_SSECT"};

    // The directory indices of the lumps map name is read from: its map
    // lumps, and those of the file's first GL_<name> marker.
    std::vector<size_t> LumpsToRead(const WadFile& wad, const std::string& name)
    {
        std::vector<size_t> lumps;
        // The lump at first is the marker and is skipped; only names in kReadLumps are kept.
        auto add = [&](size_t first, size_t last) {
            for (size_t i = first + 1; i < last; ++i)
            {
                const std::string& lump = wad.m_Lumps[i].m_Name;
                if (std::any_of(std::begin(kReadLumps), std::end(kReadLumps), [&](const char* s) { return lump == s; }))
                    lumps.push_back(i);
            }
        };
        size_t first = 0, last = 0;
        // The map's own lumps come first. When the map is not found, only its GL lumps are listed.
        if (FindMapLumps(wad, name, first, last))
            add(first, last);
        const std::string marker = "GL_" + name;
        // Only the first GL_<name> marker is taken, the same one ReadGlNodes finds.
        for (size_t i = 0; i < wad.m_Lumps.size(); ++i)
        {
            if (wad.m_Lumps[i].m_Name == marker)
            {
                last = i + 1;
                while (last < wad.m_Lumps.size() && IsGlLump(wad.m_Lumps[last].m_Name))
                    ++last;
                add(i, last);
                break;
            }
        }
        return lumps;
    }

    // Reads size bytes at offset of the file into out; false on a failed or
    // short read.
    bool ReadAt(std::FILE* pFile, uint64_t offset, size_t size, uint8_t* out)
    {
        // A zero-byte read succeeds as soon as the seek does, without calling fread.
        return fseeko(pFile, off_t(offset), SEEK_SET) == 0 && (size == 0 || std::fread(out, 1, size, pFile) == size);
    }

    // The deleter lets the unique_ptr in ReadWadFile close the file on every return.
    struct CloseFile
    {
        void operator()(std::FILE* pFile) const { std::fclose(pFile); }
    };

    // A lump of whole records: its record count, or false with a reason when
    // it is missing or its size is not a whole number of records.
    bool Records(const WadLump* pLump, const char* name, size_t recordSize, size_t skip, size_t& count,
                 std::string& error)
    {
        // The checks run in this order: the lump is missing, its size is not skip bytes plus whole
        // records, or its bytes were not read. Only then is count set.
        if (!pLump)
        {
            error = std::string("the map has no ") + name + " lump";
            return false;
        }
        if (pLump->m_nSize < skip || (pLump->m_nSize - skip) % recordSize != 0)
        {
            error = std::string(name) + " is " + std::to_string(pLump->m_nSize) + " bytes, not a whole number of " +
                    std::to_string(recordSize) + "-byte records";
            return false;
        }
        if (pLump->m_nHeld == kWadNotHeld)
        {
            error = std::string(name) + " was not read from the file";
            return false;
        }
        // For example, GL_VERT of 36 bytes with skip 4 and 8-byte records gives 4 records; 38
        // bytes is refused.
        count = (pLump->m_nSize - skip) / recordSize;
        return true;
    }

    // Gives a name such as "linedef 7" for error messages.
    std::string Record(const char* lump, size_t index) { return std::string(lump) + " " + std::to_string(index); }
}

std::string WadQuote(const std::string& text)
{
    std::string quoted = QuoteText(text);
    // Names come straight from file bytes, so every byte below a space, and DEL, left in the
    // quoted text becomes '?' before the quotes are added.
    std::replace_if(
        quoted.begin(), quoted.end(), [](char c) { return (unsigned char)c < ' ' || c == 0x7F; }, '?');
    return "'" + quoted + "'";
}

bool LooksLikeWad(const uint8_t* pBytes, size_t nSize)
{
    // Checks only the 4-byte magic; the directory fields are checked later.
    return nSize >= 4 && (std::memcmp(pBytes, "IWAD", 4) == 0 || std::memcmp(pBytes, "PWAD", 4) == 0);
}

// For a file already held whole in m_Bytes: each lump's bytes stay at their file offset, which is
// why m_nHeld is set to m_nOffset.
bool ReadWadDirectory(WadFile& wad, std::string& error)
{
    wad.m_Lumps.clear();
    const std::vector<uint8_t>& bytes = wad.m_Bytes;
    if (bytes.size() < kHeaderSize || !LooksLikeWad(bytes.data(), bytes.size()))
    {
        error = "not a WAD file (no IWAD or PWAD header)";
        return false;
    }
    const uint64_t count = U32(&bytes[4]);
    const uint64_t offset = U32(&bytes[8]);
    if (!CheckDirectory(count, offset, bytes.size(), error) ||
        !ReadDirectoryEntries(&bytes[size_t(offset)], count, bytes.size(), wad, error))
    {
        return false;
    }
    for (WadLump& lump : wad.m_Lumps)
        lump.m_nHeld = lump.m_nOffset;
    return true;
}

bool ReadWadFile(const std::string& path, WadFile& wad, std::string& error, const std::string& map)
{
    // The reset means a failure leaves no lumps or bytes from an earlier read.
    wad = WadFile();
    // Cleared so the strerror text below reports what fopen or fstat set.
    errno = 0;
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    struct stat status;
    if (!file || fstat(fileno(file.get()), &status) != 0)
    {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode))
    {
        error = "is a directory";
        return false;
    }
    // The directory and the lumps are read by their offsets: a pipe, which
    // reads only from its start, is no WAD file here.
    if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode))
    {
        error = "is not a file that can be read by offset (a pipe?)";
        return false;
    }
    // The size is found by seeking to the end; ReadAt seeks back before each read.
    if (fseeko(file.get(), 0, SEEK_END) != 0)
    {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    const uint64_t fileSize = uint64_t(ftello(file.get()));
    uint8_t header[kHeaderSize] = {};
    // An empty file gets its own message rather than the missing-header one.
    if (fileSize == 0)
    {
        error = "is empty, not a WAD file";
        return false;
    }
    if (fileSize < kHeaderSize || !ReadAt(file.get(), 0, kHeaderSize, header) || !LooksLikeWad(header, kHeaderSize))
    {
        error = "not a WAD file (no IWAD or PWAD header)";
        return false;
    }
    const uint64_t count = U32(header + 4);
    const uint64_t offset = U32(header + 8);
    if (!CheckDirectory(count, offset, fileSize, error))
        return false;
    // CheckDirectory capped count at kWadMostLumps, so this buffer is bounded.
    std::vector<uint8_t> directory(size_t(count) * kDirectoryEntry);
    if (!ReadAt(file.get(), offset, directory.size(), directory.data()))
    {
        error = "the directory cannot be read to its end";
        return false;
    }
    if (!ReadDirectoryEntries(directory.data(), count, fileSize, wad, error))
        return false;
    // With no map named, only the directory is read and no lump bytes are held.
    if (map.empty())
        return true;

    const std::vector<size_t> lumps = LumpsToRead(wad, map);
    // Each lump is checked against kWadMostLumpBytes and the sizes are summed before any read, so
    // m_Bytes is reserved once.
    uint64_t total = 0;
    for (size_t index : lumps)
    {
        const WadLump& lump = wad.m_Lumps[index];
        if (lump.m_nSize > kWadMostLumpBytes)
        {
            error = "lump " + std::to_string(index) + " (" + WadQuote(lump.m_Name) + ") of map " + WadQuote(map) +
                    " is " + std::to_string(lump.m_nSize) + " bytes, more than the " +
                    std::to_string(kWadMostLumpBytes) + " a map's lump is read with";
            return false;
        }
        total += lump.m_nSize;
    }
    wad.m_Bytes.reserve(size_t(total));
    for (size_t index : lumps)
    {
        WadLump& lump = wad.m_Lumps[index];
        // The lumps are packed back to back in the order LumpsToRead gives, so m_nHeld is an
        // offset in m_Bytes, not in the file. A 100-byte THINGS read first puts the next lump at
        // 100.
        lump.m_nHeld = wad.m_Bytes.size();
        wad.m_Bytes.resize(wad.m_Bytes.size() + lump.m_nSize);
        if (!ReadAt(file.get(), lump.m_nOffset, lump.m_nSize, wad.m_Bytes.data() + lump.m_nHeld))
        {
            error = "lump " + std::to_string(index) + " (" + WadQuote(lump.m_Name) + ") cannot be read to its end";
            return false;
        }
    }
    return true;
}

// A map's marker is any lump followed by THINGS or TEXTMAP whose own name is not a map lump's.
// UDMF maps are listed, although ReadWadMap refuses them.
std::vector<std::string> WadMapNames(const WadFile& wad)
{
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < wad.m_Lumps.size(); ++i)
    {
        const std::string& next = wad.m_Lumps[i + 1].m_Name;
        if ((next == "THINGS" || next == "TEXTMAP") && !IsMapLump(wad.m_Lumps[i].m_Name))
        {
            names.push_back(wad.m_Lumps[i].m_Name);
        }
    }
    return names;
}

// The marker is the first lump of that name followed by THINGS. [first, last) holds the marker and
// then every following lump named in kMapLumps, in any order.
bool FindMapLumps(const WadFile& wad, const std::string& name, size_t& first, size_t& last)
{
    for (size_t i = 0; i + 1 < wad.m_Lumps.size(); ++i)
    {
        if (wad.m_Lumps[i].m_Name == name && wad.m_Lumps[i + 1].m_Name == "THINGS")
        {
            first = i;
            last = i + 1;
            while (last < wad.m_Lumps.size() && IsMapLump(wad.m_Lumps[last].m_Name))
            {
                ++last;
            }
            return true;
        }
    }
    return false;
}

bool ReadWadMap(const WadFile& wad, const std::string& name, WadMap& map, std::string& error)
{
    // The map is reset first, so a failure leaves no records from an earlier map.
    map = WadMap();
    map.m_Name = name;
    size_t first = 0, last = 0;
    if (!FindMapLumps(wad, name, first, last))
    {
        if (IsUdmfMap(wad, name))
            error = "map " + WadQuote(name) + " is in the UDMF format (a TEXTMAP lump), which is not read";
        else
            error = "the file has no map " + WadQuote(name);
        return false;
    }
    // The searches start after the marker at first.
    const WadLump* pThings = FindLump(wad, first + 1, last, "THINGS");
    const WadLump* pLines = FindLump(wad, first + 1, last, "LINEDEFS");
    const WadLump* pSides = FindLump(wad, first + 1, last, "SIDEDEFS");
    const WadLump* pVertices = FindLump(wad, first + 1, last, "VERTEXES");
    const WadLump* pSectors = FindLump(wad, first + 1, last, "SECTORS");
    // A map with a BEHAVIOR lump keeps its things and lines in the longer
    // Hexen records.
    if (FindLump(wad, first + 1, last, "BEHAVIOR"))
    {
        error = "map " + WadQuote(name) + " is in the Hexen format, which is not read";
        return false;
    }
    size_t nThings = 0, nLines = 0, nSides = 0, nVertices = 0, nSectors = 0;
    // The record sizes are 10, 14, 30, 4 and 26 bytes; the first lump that fails sets the error.
    if (!Records(pThings, "THINGS", 10, 0, nThings, error) || !Records(pLines, "LINEDEFS", 14, 0, nLines, error) ||
        !Records(pSides, "SIDEDEFS", 30, 0, nSides, error) || !Records(pVertices, "VERTEXES", 4, 0, nVertices, error) ||
        !Records(pSectors, "SECTORS", 26, 0, nSectors, error))
    {
        return false;
    }
    if (nLines == 0)
    {
        error = "map " + WadQuote(name) + " has no linedefs: no walls to make cells of";
        return false;
    }

    for (size_t i = 0; i < nThings; ++i)
    {
        const uint8_t* p = LumpBytes(wad, *pThings) + 10 * i;
        // Four signed 16-bit fields of each 10-byte record are read; its last two bytes are not.
        map.m_Things.push_back({I16(p), I16(p + 2), I16(p + 4), I16(p + 6)});
    }
    for (size_t i = 0; i < nVertices; ++i)
    {
        const uint8_t* p = LumpBytes(wad, *pVertices) + 4 * i;
        map.m_Points.push_back({double(I16(p)), double(I16(p + 2))});
    }
    // This count marks where GL vertices will start in m_Points; ReadGlNodes cuts m_Points back to
    // it.
    map.m_nMapPoints = map.m_Points.size();
    for (size_t i = 0; i < nSectors; ++i)
    {
        const uint8_t* p = LumpBytes(wad, *pSectors) + 26 * i;
        // Only the first two 16-bit fields of each 26-byte record are kept.
        map.m_Sectors.push_back({I16(p), I16(p + 2)});
    }
    for (size_t i = 0; i < nSides; ++i)
    {
        // The sector number sits at byte 28 of the record; it is checked here so that every entry
        // of m_SideSectors names a sector the map has.
        const uint32_t sector = U16(LumpBytes(wad, *pSides) + 30 * i + 28);
        if (sector >= nSectors)
        {
            error = Record("sidedef", i) + " names sector " + std::to_string(sector) + "; the map has " +
                    std::to_string(nSectors);
            return false;
        }
        map.m_SideSectors.push_back(sector);
    }
    for (size_t i = 0; i < nLines; ++i)
    {
        const uint8_t* p = LumpBytes(wad, *pLines) + 14 * i;
        WadLine line;
        line.m_nStart = U16(p);
        line.m_nEnd = U16(p + 2);
        if (line.m_nStart >= nVertices || line.m_nEnd >= nVertices)
        {
            error = Record("linedef", i) + " uses a vertex the map does not have (it has " + std::to_string(nVertices) +
                    ")";
            return false;
        }
        for (int side = 0; side < 2; ++side)
        {
            // The two sidedef numbers are at bytes 10 and 12; 0xFFFF means the line has no such
            // side, and m_nSide keeps the value WadLine gives it.
            const uint32_t index = U16(p + 10 + 2 * side);
            if (index == 0xFFFF)
            {
                continue;
            }
            if (index >= nSides)
            {
                error = Record("linedef", i) + " names sidedef " + std::to_string(index) + "; the map has " +
                        std::to_string(nSides);
                return false;
            }
            line.m_nSide[side] = index;
        }
        map.m_Lines.push_back(line);
    }
    return true;
}

bool HasGlNodes(const WadFile& wad, const std::string& name)
{
    // True for any lump named GL_<name>, even one that ReadGlNodes would then refuse.
    return std::any_of(wad.m_Lumps.begin(), wad.m_Lumps.end(),
                       [&](const WadLump& lump) { return lump.m_Name == "GL_" + name; });
}

// gl may be the map's own file or another file holding the GL nodes. map must already hold what
// ReadWadMap read, since m_nMapPoints, m_Lines and m_Name are used.
bool ReadGlNodes(const WadFile& gl, WadMap& map, std::string& error)
{
    // GL vertices from an earlier call are dropped, so a second read does not append them twice.
    map.m_Points.resize(map.m_nMapPoints);
    map.m_Segs.clear();
    map.m_Pieces.clear();
    // Names of more than 5 characters do not fit after "GL_"; a node builder
    // then names the marker GL_LEVEL, which does not tell one map from another.
    const std::string marker = "GL_" + map.m_Name;
    size_t first = gl.m_Lumps.size();
    for (size_t i = 0; i < gl.m_Lumps.size(); ++i)
    {
        if (gl.m_Lumps[i].m_Name == marker)
        {
            first = i;
            break;
        }
    }
    if (first == gl.m_Lumps.size())
    {
        error = "no GL nodes for map " + WadQuote(map.m_Name) + " (no " + WadQuote(marker) + " lump)";
        return false;
    }
    size_t last = first + 1;
    while (last < gl.m_Lumps.size() && IsGlLump(gl.m_Lumps[last].m_Name))
    {
        ++last;
    }
    const WadLump* pVertices = FindLump(gl, first + 1, last, "GL_VERT");
    const WadLump* pSegs = FindLump(gl, first + 1, last, "GL_SEGS");
    const WadLump* pPieces = FindLump(gl, first + 1, last, "GL_SSECT");
    // At least the 4-byte version magic must be there before it is compared.
    if (!pVertices || pVertices->m_nSize < 4)
    {
        error = "the GL nodes have no GL_VERT lump with a version";
        return false;
    }
    if (pVertices->m_nHeld == kWadNotHeld)
    {
        error = "GL_VERT was not read from the file";
        return false;
    }
    const uint8_t* pMagic = LumpBytes(gl, *pVertices);
    int version = 0;
    if (std::memcmp(pMagic, "gNd2", 4) == 0)
    {
        version = 2;
    }
    else if (std::memcmp(pMagic, "gNd5", 4) == 0)
    {
        version = 5;
    }
    else
    {
        error = "the GL nodes are of a version that is not read (only versions 2 and 5 are)";
        return false;
    }
    // Version 5 keeps its seg and piece records without a magic of their own.
    const size_t segSize = version == 2 ? 10 : 16, pieceSize = version == 2 ? 4 : 8;
    size_t nVertices = 0, nSegs = 0, nPieces = 0;
    // GL_VERT skips its 4-byte magic before its 8-byte records.
    if (!Records(pVertices, "GL_VERT", 8, 4, nVertices, error) ||
        !Records(pSegs, "GL_SEGS", segSize, 0, nSegs, error) ||
        !Records(pPieces, "GL_SSECT", pieceSize, 0, nPieces, error))
    {
        return false;
    }
    for (size_t i = 0; i < nVertices; ++i)
    {
        const uint8_t* p = pMagic + 4 + 8 * i;
        // Each coordinate is a signed 16.16 fixed-point number: 0x00018000 becomes 1.5.
        map.m_Points.push_back({double(int32_t(U32(p))) / 65536.0, double(int32_t(U32(p + 4))) / 65536.0});
    }

    // The top bit of a vertex number marks a GL vertex: bit 15 in version 2, bit 31 in version 5.
    const uint32_t glBit = version == 2 ? 0x8000u : 0x80000000u;
    const size_t nMapPoints = map.m_nMapPoints;
    // The lambda turns a seg's vertex number into an index in m_Points, where the map's vertices
    // come first and the GL vertices after them. With 500 map vertices, the version 2 number
    // 0x8003 becomes 503, and 0x0003 stays 3.
    auto vertex = [&](uint32_t index, uint32_t& point) {
        const bool bGl = (index & glBit) != 0;
        const uint32_t number = index & ~glBit;
        if (number >= (bGl ? nVertices : nMapPoints))
        {
            return false;
        }
        point = bGl ? uint32_t(nMapPoints + number) : number;
        return true;
    };
    for (size_t i = 0; i < nSegs; ++i)
    {
        const uint8_t* p = LumpBytes(gl, *pSegs) + segSize * i;
        WadSeg seg;
        uint32_t start = 0, end = 0, line = 0, side = 0, partner = 0;
        if (version == 2)
        {
            start = U16(p), end = U16(p + 2), line = U16(p + 4), side = U16(p + 6), partner = U16(p + 8);
            // In version 2, 0xFFFF means the seg has no partner. Version 5 partners are taken as
            // read and tested against kWadNone below.
            partner = partner == 0xFFFF ? kWadNone : partner;
        }
        else
        {
            start = U32(p), end = U32(p + 4), line = U16(p + 8), side = U16(p + 10), partner = U32(p + 12);
        }
        if (!vertex(start, seg.m_nStart) || !vertex(end, seg.m_nEnd))
        {
            error = Record("GL seg", i) + " uses a vertex the map does not have";
            return false;
        }
        // A line of 0xFFFF means the seg runs along no linedef, and m_nLine and m_nSide keep the
        // values WadSeg gives them.
        if (line != 0xFFFF)
        {
            // The seg's side must exist on that linedef; the side number is checked against 1
            // first so that the m_nSide index stays in range.
            if (line >= map.m_Lines.size() || side > 1 || map.m_Lines[line].m_nSide[side] == kWadNone)
            {
                error = Record("GL seg", i) + " runs along a linedef or side the map does not have";
                return false;
            }
            seg.m_nLine = line;
            seg.m_nSide = side;
        }
        if (partner != kWadNone && partner >= nSegs)
        {
            error = Record("GL seg", i) + " names partner seg " + std::to_string(partner) + "; there are " +
                    std::to_string(nSegs);
            return false;
        }
        seg.m_nPartner = partner;
        map.m_Segs.push_back(seg);
    }
    for (size_t i = 0; i < nPieces; ++i)
    {
        const uint8_t* p = LumpBytes(gl, *pPieces) + pieceSize * i;
        WadPiece piece;
        piece.m_nCount = version == 2 ? U16(p) : U32(p);
        piece.m_nFirst = version == 2 ? U16(p + 2) : U32(p + 4);
        // The sum is taken in 64 bits so that a first seg near 2^32 cannot wrap past the check.
        if (uint64_t(piece.m_nFirst) + piece.m_nCount > nSegs)
        {
            error = Record("GL subsector", i) + " uses segs the GL nodes do not have";
            return false;
        }
        map.m_Pieces.push_back(piece);
    }
    // Records accepts an empty GL_SSECT, so a map with no pieces is refused here.
    if (map.m_Pieces.empty())
    {
        error = "the GL nodes have no subsectors";
        return false;
    }
    return true;
}

// Builds a file image in memory: the first call leaves 12 bytes for the header that WriteWad fills
// in, so each m_nOffset is already the lump's offset in the written file. Names are cut to 8
// characters.
void AddLump(WadFile& wad, const std::string& name, const std::vector<uint8_t>& bytes)
{
    if (wad.m_Bytes.empty())
    {
        wad.m_Bytes.resize(kHeaderSize);
    }
    WadLump lump;
    lump.m_Name = name.substr(0, 8);
    lump.m_nOffset = uint32_t(wad.m_Bytes.size());
    lump.m_nSize = uint32_t(bytes.size());
    lump.m_nHeld = lump.m_nOffset;
    wad.m_Bytes.insert(wad.m_Bytes.end(), bytes.begin(), bytes.end());
    wad.m_Lumps.push_back(lump);
}

std::vector<uint8_t> WriteWad(const WadFile& wad, bool bIwad)
{
    // The directory goes after the lump data: one 20-byte lump added by AddLump lies at bytes 12
    // to 32, so the directory starts at 32 and the file is 48 bytes long.
    std::vector<uint8_t> out(wad.m_Bytes);
    // The image is grown to the header's size when no lump was added, so the header writes below
    // stay inside it.
    out.resize(std::max(out.size(), kHeaderSize));
    std::memcpy(out.data(), bIwad ? "IWAD" : "PWAD", 4);
    std::vector<uint8_t> header;
    Put32(header, uint32_t(wad.m_Lumps.size()));
    Put32(header, uint32_t(out.size()));
    // Bytes 4 to 11 receive the lump count and the directory offset, after the 4-byte magic.
    std::copy(header.begin(), header.end(), out.begin() + 4);
    for (const WadLump& lump : wad.m_Lumps)
    {
        Put32(out, lump.m_nOffset);
        Put32(out, lump.m_nSize);
        // Shorter names are padded with zero bytes; an 8-character name fills the field with no
        // NUL, which ReadDirectoryEntries reads back whole.
        char name[8] = {};
        std::memcpy(name, lump.m_Name.data(), std::min<size_t>(8, lump.m_Name.size()));
        out.insert(out.end(), name, name + 8);
    }
    return out;
}
