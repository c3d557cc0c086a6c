// Quake III map archives through libzip (see pk3.h).
#include "tools/level/pk3.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <zip.h>

#include "tools/level/bspfile.h"
#include "tools/level/wadfile.h"

namespace
{
    // Entries are inflated this much at a time.
    const size_t kChunk = size_t(1) << 20;
    // What is reserved before reading an entry at most: the declared size
    // may lie, so beyond this the bytes grow as they come.
    const size_t kMostReserved = size_t(16) << 20;

    // The deleters let each unique_ptr close its archive, entry or file on every early return;
    // zip_discard closes the archive without writing anything back.
    struct CloseArchive
    {
        void operator()(zip_t* pArchive) const { zip_discard(pArchive); }
    };
    struct CloseEntry
    {
        void operator()(zip_file_t* pEntry) const { zip_fclose(pEntry); }
    };
    struct CloseFile
    {
        void operator()(std::FILE* pFile) const { std::fclose(pFile); }
    };
    using Archive = std::unique_ptr<zip_t, CloseArchive>;

    // Whole mebibytes, rounded down: the default cap of 256 << 20 bytes shows as "256 MiB".
    std::string MiB(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

    // On failure libzip leaves the archive null and reports a numeric code, which is turned into
    // text through a zip_error_t that must be initialised and then finished.
    bool Open(const std::string& path, Archive& archive, std::string& error)
    {
        int code = 0;
        archive.reset(zip_open(path.c_str(), ZIP_RDONLY, &code));
        if (archive)
            return true;
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = std::string("cannot be read as a zip archive: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }

    // Compares b with the bytes of a starting at `at`, ignoring case. It is false when a is too
    // short to hold b there. Bytes are cast to unsigned char because std::tolower is undefined for
    // negative char values.
    bool EqualNoCase(const std::string& a, size_t at, const char* b)
    {
        const size_t length = std::strlen(b);
        if (a.size() < at + length)
            return false;
        for (size_t i = 0; i < length; ++i)
        {
            if (std::tolower((unsigned char)a[at + i]) != std::tolower((unsigned char)b[i]))
                return false;
        }
        return true;
    }

    // NAME when entry is maps/NAME.bsp (the game looks its files up without
    // regard to case), else "".
    std::string MapName(const char* entry)
    {
        const std::string path = entry ? entry : "";
        // "maps/" and ".bsp" together take 9 bytes, so the entry must be longer than 9 to have a
        // name: "maps/.bsp" is refused. For "MAPS/q3dm1.BSP" (14 bytes), substr(5, 5) gives
        // "q3dm1". A name holding '/' lies in a subfolder of maps/ and is not taken.
        if (path.size() <= 9 || !EqualNoCase(path, 0, "maps/") || !EqualNoCase(path, path.size() - 4, ".bsp"))
            return std::string();
        const std::string name = path.substr(5, path.size() - 9);
        return name.find('/') == std::string::npos ? name : std::string();
    }

    // Each map's entry index and name, in archive order.
    std::vector<std::pair<zip_uint64_t, std::string>> MapEntries(zip_t* pArchive)
    {
        std::vector<std::pair<zip_uint64_t, std::string>> maps;
        // A negative count gives no maps. Entries whose names are not maps/NAME.bsp are skipped,
        // and the entry index is kept so the map can be opened later without searching again.
        const zip_int64_t count = zip_get_num_entries(pArchive, 0);
        for (zip_int64_t i = 0; i < count; ++i)
        {
            const std::string name = MapName(zip_get_name(pArchive, zip_uint64_t(i), ZIP_FL_ENC_RAW));
            if (!name.empty())
                maps.emplace_back(zip_uint64_t(i), name);
        }
        return maps;
    }

    // Inflates entry index of the archive into bytes, in chunks, stopping at
    // nMostBytes and at the entry's declared size.
    bool ReadEntry(zip_t* pArchive, zip_uint64_t index, const std::string& entry, std::vector<uint8_t>& bytes,
                   std::string& error, size_t nMostBytes)
    {
        zip_stat_t status;
        zip_stat_init(&status);
        // The declared size both caps the reading and is checked against the result, so an entry
        // without one is refused before it is opened.
        if (zip_stat_index(pArchive, index, 0, &status) != 0 || !(status.valid & ZIP_STAT_SIZE))
        {
            error = entry + " has no size in the archive's directory: " + zip_strerror(pArchive);
            return false;
        }
        const uint64_t declared = status.size;
        std::unique_ptr<zip_file_t, CloseEntry> file(zip_fopen_index(pArchive, index, 0));
        if (!file)
        {
            error = entry + " cannot be opened: " + zip_strerror(pArchive);
            return false;
        }
        bytes.clear();
        // The reservation is the least of the declared size, the cap and 16 MiB. For example, an
        // entry that declares 1 GiB with the 256 MiB cap reserves only 16 MiB, and further bytes
        // grow the vector only as they really arrive.
        bytes.reserve(size_t(std::min<uint64_t>(declared, std::min(nMostBytes, kMostReserved))));
        std::vector<uint8_t> chunk(kChunk);
        for (;;)
        {
            const zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
            if (got < 0)
            {
                error = entry + " cannot be inflated: " + zip_file_strerror(file.get());
                return false;
            }
            if (got == 0)
                break;
            // The sum is taken in 64 bits, so it cannot wrap before it is compared. The cap is
            // tested before the declared size, so an entry that passes both is reported against
            // the cap. In either case the bytes read so far are released.
            const uint64_t total = uint64_t(bytes.size()) + uint64_t(got);
            if (total > nMostBytes)
            {
                error = entry + " inflates past " + MiB(nMostBytes) + ", more than a map is read with";
                bytes.clear();
                bytes.shrink_to_fit();
                return false;
            }
            if (total > declared)
            {
                error = entry + " inflates past the " + std::to_string(declared) + " bytes the archive declares";
                bytes.clear();
                bytes.shrink_to_fit();
                return false;
            }
            bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
        }
        // An entry that inflates to fewer bytes than it declares is refused too, so the bytes
        // returned always match the directory exactly.
        if (bytes.size() != declared)
        {
            error = entry + " inflates to " + std::to_string(bytes.size()) + " bytes, not the " +
                    std::to_string(declared) + " the archive declares";
            return false;
        }
        return true;
    }

    std::string ListHint(size_t nMaps)
    {
        return "the archive holds " + std::to_string(nMaps) + (nMaps == 1 ? " map" : " maps") +
               " (--list shows the names)";
    }
}

bool LooksLikeZip(const uint8_t* data, size_t size)
{
    // "PK\x03\x04" is a local file header; "PK\x05\x06" is the end record an empty archive starts
    // with. Fewer than 4 bytes never count as a zip.
    return size >= 4 && (std::memcmp(data, "PK\x03\x04", 4) == 0 || std::memcmp(data, "PK\x05\x06", 4) == 0);
}

bool ListPk3Maps(const std::string& path, std::vector<std::string>& names, std::string& error)
{
    names.clear();
    Archive archive;
    if (!Open(path, archive, error))
        return false;
    for (const auto& map : MapEntries(archive.get()))
        names.push_back(map.second);
    return true;
}

bool ReadPk3Map(const std::string& path, const std::string& name, std::vector<uint8_t>& bytes, std::string& error,
                size_t nMostBytes)
{
    bytes.clear();
    Archive archive;
    if (!Open(path, archive, error))
        return false;
    const auto maps = MapEntries(archive.get());
    // An exact name is looked for first, and only then one that differs in case. So an archive
    // holding both "Q3DM1" and "q3dm1" gives each exact name its own map, and otherwise the first
    // match in archive order wins.
    auto found = std::find_if(maps.begin(), maps.end(), [&](const auto& map) { return map.second == name; });
    if (found == maps.end())
    {
        found = std::find_if(maps.begin(), maps.end(), [&](const auto& map) {
            return map.second.size() == name.size() && EqualNoCase(map.second, 0, name.c_str());
        });
    }
    if (found == maps.end())
    {
        error = "no map " + WadQuote(name) + " in the archive (no entry maps/NAME.bsp of that name); " +
                ListHint(maps.size());
        return false;
    }
    // The error names the entry as the archive spells it, which may differ in case from the name
    // asked for.
    return ReadEntry(archive.get(), found->first, WadQuote("maps/" + found->second + ".bsp"), bytes, error, nMostBytes);
}

bool ReadMapBytes(const std::string& path, const std::string& mapName, std::vector<uint8_t>& bytes, std::string& error,
                  size_t nMostBytes)
{
    bytes.clear();
    // errno is cleared so that the message reports the failure of fopen or fstat, not an older
    // one.
    errno = 0;
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    struct stat status;
    if (!file || fstat(fileno(file.get()), &status) != 0)
    {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    // A directory is tested before the regular-file check so that it gets its own message.
    if (S_ISDIR(status.st_mode))
    {
        error = "is a directory";
        return false;
    }
    // An archive is read by offsets, from its directory at the end.
    if (!S_ISREG(status.st_mode))
    {
        error = "is not a file that can be read by offset (a pipe?)";
        return false;
    }
    // The header starts zeroed. A file shorter than 4 bytes gives nHead below 4, which
    // LooksLikeZip refuses.
    uint8_t head[4] = {};
    const size_t nHead = std::fread(head, 1, sizeof head, file.get());
    if (LooksLikeZip(head, nHead))
    {
        // The stdio handle is closed here because libzip opens the path again by name, once to
        // list the maps and once to read one.
        file.reset();
        std::string name = mapName;
        if (name.empty())
        {
            std::vector<std::string> names;
            if (!ListPk3Maps(path, names, error))
                return false;
            if (names.empty())
            {
                error = "the archive holds no map (no entry maps/NAME.bsp)";
                return false;
            }
            if (names.size() > 1)
            {
                error = "name the map to read: " + ListHint(names.size());
                return false;
            }
            name = names[0];
        }
        return ReadPk3Map(path, name, bytes, error, nMostBytes);
    }
    if (!LooksLikeBsp(head, nHead))
    {
        error = "is neither a Quake III map (IBSP) nor a .pk3 archive (zip)";
        return false;
    }
    // The stem is the last path component up to its last dot: "maps/q3dm1.bsp" gives "q3dm1", and
    // a name without a dot stays whole. Unlike names inside an archive, the stem is compared with
    // case.
    const size_t slash = path.find_last_of('/');
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.find_last_of('.'));
    if (!mapName.empty() && mapName != stem)
    {
        error = "is one map, " + WadQuote(stem) + "; it holds no map " + WadQuote(mapName);
        return false;
    }
    // The size comes from fstat, so an oversized file is refused before anything is allocated for
    // it.
    const uint64_t size = uint64_t(status.st_size);
    if (size > nMostBytes)
    {
        error = "holds " + std::to_string(size) + " bytes, more than the " + MiB(nMostBytes) + " a map is read with";
        return false;
    }
    bytes.resize(size_t(size));
    // The 4 header bytes have already been read, so the file is read again from its start. A read
    // shorter than fstat's size fails.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    {
        error = std::string("cannot be read: ") + std::strerror(errno);
        bytes.clear();
        return false;
    }
    return true;
}
