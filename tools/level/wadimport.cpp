// quorlin-level import of WAD maps (see wadimport.h).
#include "tools/level/wadimport.h"

#include <glbsp/glbsp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "tools/level/check.h"
#include "world/levelfile.h"

namespace
{
    // Both forms are printed to stderr whenever the arguments fit neither one, and the command
    // then returns 2.
    const char* const kUsage = "usage: quorlin-level import FILE.wad --map NAME > level.mod\n"
                               "       quorlin-level import FILE.wad --list\n";

    // glbsp calls this only when it cannot go on (out of memory); it must
    // not return, so the import ends here with one line.
    void GlbspFatal(const char* format, ...)
    {
        // vsnprintf cuts the message to 255 characters, and the strcspn below ends it at its first
        // line break, so the report stays on one line.
        char message[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        message[std::strcspn(message, "\r\n")] = '\0';
        std::fprintf(stderr, "quorlin-level import: the node builder failed: %s\n", message);
        std::exit(2);
    }
    void GlbspQuiet(const char*, ...) {}
    void GlbspTick() {}
    boolean_g GlbspNoDisplay(displaytype_e) { return FALSE; }
    void GlbspNoTitle(const char*) {}
    void GlbspNoBar(int, int) {}
    void GlbspNoBarText(int, const char*) {}
    void GlbspNoClose() {}

    // Aggregate initialisation fills nodebuildfuncs_t's fields in declaration order, so this order
    // must follow that struct; the two bar-setting slots both get GlbspNoBar.
    const nodebuildfuncs_t kGlbspFuncs = {GlbspFatal, GlbspQuiet, GlbspTick,      GlbspNoDisplay, GlbspNoTitle,
                                          GlbspNoBar, GlbspNoBar, GlbspNoBarText, GlbspNoClose};

    // A private folder for glbsp's files, removed with what is in it.
    class ScratchFolder
    {
    public:
        // mkdtemp replaces the XXXXXX in place and creates the folder. When it fails, m_Path stays
        // empty, Made() is false and the destructor does nothing. An empty TMPDIR falls back to
        // /tmp.
        ScratchFolder()
        {
            const char* base = std::getenv("TMPDIR");
            std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorlin-wad-XXXXXX";
            if (mkdtemp(&pattern[0]))
                m_Path = pattern;
        }
        // The files are removed before the folder because rmdir removes only an empty folder. A
        // file that was never written just makes its remove fail, and that failure is ignored.
        ~ScratchFolder()
        {
            if (m_Path.empty())
                return;
            for (const char* name : {"map.wad", "map.gwa"})
                std::remove(File(name).c_str());
            rmdir(m_Path.c_str());
        }
        bool Made() const { return !m_Path.empty(); }
        std::string File(const char* name) const { return m_Path + "/" + name; }

    private:
        std::string m_Path;
    };

    // What a result of glbsp's means, for a failure it gives no words for.
    std::string GlbspResultText(glbsp_ret_e result)
    {
        // Used only when glbsp's own message is missing or blank. A result with no case here shows
        // its number.
        switch (result)
        {
        case GLBSP_E_ReadError:
            return "it could not read the map";
        case GLBSP_E_WriteError:
            return "it could not write the nodes";
        case GLBSP_E_BadArgs:
        case GLBSP_E_BadInfoFixed:
            return "it refused its settings";
        default:
            return "no reason given (glbsp result " + std::to_string(int(result)) + ")";
        }
    }

    // The result is the stream's state after the flush, so a failed open, write or flush each give
    // false. An existing file is truncated.
    bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return bool(out.flush());
    }

    // Each char is cast to unsigned char before toupper, since a negative value there is
    // undefined. With this, --map e1m1 is looked up as E1M1.
    std::string Upper(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return char(std::toupper((unsigned char)c)); });
        return text;
    }
}

// At most four bytes are read. LooksLikeWad gets the count actually read, so a shorter file is
// judged on what it has.
bool IsWadPath(const char* path)
{
    uint8_t magic[4] = {};
    FILE* pFile = std::fopen(path, "rb");
    if (!pFile)
        return false;
    const size_t n = std::fread(magic, 1, sizeof magic, pFile);
    std::fclose(pFile);
    return LooksLikeWad(magic, n);
}

// Copies the map's lumps into a new WAD and writes it to a scratch folder. glbsp builds from that
// file, and the GL nodes it writes are read back into map. The folder and its files go on every
// return.
bool BuildGlNodes(const WadFile& wad, WadMap& map, std::string& error)
{
    size_t first = 0, last = 0;
    if (!FindMapLumps(wad, map.m_Name, first, last))
    {
        error = "the file has no map " + WadQuote(map.m_Name);
        return false;
    }
    // Only the map goes to glbsp, which would otherwise build every map of
    // the file.
    // The lumps it builds from are those the map was read from (ReadWadFile
    // reads no others): the nodes, reject and blockmap it makes anew.
    WadFile copy;
    for (size_t i = first; i < last; ++i)
    {
        const WadLump& lump = wad.m_Lumps[i];
        if (i == first)
        {
            // The marker is written empty, whatever bytes it had, because only its name and place
            // mark the map.
            AddLump(copy, lump.m_Name, {});
        }
        else if (lump.m_nHeld != kWadNotHeld)
        {
            // A lump that ReadWadFile did not read (m_nHeld is kWadNotHeld) is left out of the
            // copy, not written empty.
            const uint8_t* p = wad.m_Bytes.data() + lump.m_nHeld;
            AddLump(copy, lump.m_Name, std::vector<uint8_t>(p, p + lump.m_nSize));
        }
    }
    // The folder is declared before the paths into it, so it lives until after map.gwa is read
    // below.
    const ScratchFolder folder;
    const std::string input = folder.File("map.wad");
    if (!folder.Made() || !WriteBytes(input, WriteWad(copy, false)))
    {
        // errno here may come from mkdtemp or from the write.
        error = "no temporary folder for the node builder: " + std::string(std::strerror(errno));
        return false;
    }

    // glbsp's defaults are copied, so its globals stay unchanged.
    nodebuildinfo_t info = default_buildinfo;
    nodebuildcomms_t comms = default_buildcomms;
    info.input_file = GlbspStrDup(input.c_str());
    // No output file: glbsp writes GL nodes only, to map.gwa beside the input.
    info.output_file = nullptr;
    info.quiet = TRUE;
    info.no_progress = TRUE;
    // GLBSP_E_BadInfoFixed means the check adjusted the settings, and the build still goes ahead.
    // Any other failure skips the build and is reported below.
    glbsp_ret_e result = GlbspCheckInfo(&info, &comms);
    if (result == GLBSP_E_OK || result == GLBSP_E_BadInfoFixed)
    {
        result = GlbspBuildNodes(&info, &kGlbspFuncs, &comms);
    }
    // Freed whatever the result, and only after the build that uses them.
    GlbspFree(info.input_file);
    GlbspFree(info.output_file);
    if (result != GLBSP_E_OK)
    {
        // Only the first line of glbsp's message is kept. A missing or whitespace-only message is
        // replaced by the result's text.
        std::string reason = comms.message ? comms.message : "";
        reason = reason.substr(0, reason.find('\n'));
        if (reason.find_first_not_of(" \t\r") == std::string::npos)
            reason = GlbspResultText(result);
        error = "the node builder failed: " + reason;
        return false;
    }
    WadFile gl;
    std::string reason;
    // The GWA is read with the map's name, so only that map's GL lumps are loaded. Either failure
    // gets the same prefix.
    if (!ReadWadFile(folder.File("map.gwa"), gl, reason, map.m_Name) || !ReadGlNodes(gl, map, reason))
    {
        error = "the node builder's output: " + reason;
        return false;
    }
    return true;
}

bool ImportWadMap(const std::string& path, const std::string& name, std::vector<MeshRecord>& records,
                  WadCellsReport& report, double& seconds, std::string& error)
{
    // Timing begins before the file is read, so seconds covers reading, node building and cell
    // making.
    const auto begin = std::chrono::steady_clock::now();
    WadFile wad;
    WadMap map;
    if (!ReadWadFile(path, wad, error, name) || !ReadWadMap(wad, name, map, error))
    {
        return false;
    }
    // GL nodes already in the WAD are used as they are. glbsp runs only when there is no GL_<name>
    // marker.
    const bool bRead = HasGlNodes(wad, name) ? ReadGlNodes(wad, map, error) : BuildGlNodes(wad, map, error);
    if (!bRead || !MakeWadCells(map, records, report, error))
    {
        return false;
    }
    // seconds is set only on success.
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return true;
}

std::string WadImportSummary(const std::string& path, const std::string& name, const WadCellsReport& report,
                             double seconds)
{
    std::ostringstream line;
    line.imbue(std::locale::classic());
    // The share is 0 when the floor area is 0, so nothing is divided by zero. For example, 12.5 of
    // 1000 units left out prints as 1.250.
    const double share = report.m_fArea > 0 ? 100.0 * report.m_fLeftOutArea / report.m_fArea : 0.0;
    line << "quorlin-level import: " << path << " " << WadQuote(name) << ": " << report.m_nCells << " cells of "
         << report.m_nPieces << " subsectors, " << report.m_nFaces << " faces, " << report.m_nOpenings
         << " openings; left out " << report.m_nLeftOut << " faulty subsectors (" << std::fixed << std::setprecision(3)
         << share << "% of the floor area) and " << report.m_nClosed << " of closed sectors; dropped "
         << report.m_nStraight << " repeated or straight corners; " << std::setprecision(2) << seconds << " s";
    // This note ends in a comma, so the --start that follows reads as part of it.
    if (report.m_bStart && report.m_bStartMoved)
    {
        // defaultfloat undoes the fixed format set for the percentage, so coordinates print with
        // six significant digits, not six decimals.
        line << std::defaultfloat << std::setprecision(6) << "; player 1's start (" << report.m_fMapStart[0] << ", "
             << report.m_fMapStart[1] << " on the map) lies in no subsector made a cell: starting at the nearest"
             << " cell's centre instead,";
    }
    if (report.m_bStart)
    {
        line << std::defaultfloat << std::setprecision(6) << " --start " << report.m_fStart[0] << " "
             << report.m_fStart[1] << " " << report.m_fStart[2] << " " << report.m_fYaw;
    }
    else
    {
        line << "; no player 1 start";
    }
    return line.str();
}

int RunWadImport(int argc, char** argv)
{
    // Only two forms are accepted: FILE --list (argc 3) or FILE --map NAME (argc 4). Any other
    // count or flag gets the usage.
    const bool bList = argc == 3 && std::strcmp(argv[2], "--list") == 0;
    const bool bMap = argc == 4 && std::strcmp(argv[2], "--map") == 0;
    if (!bList && !bMap)
    {
        std::cerr << kUsage;
        return 2;
    }
    const std::string path = argv[1];
    if (bList)
    {
        WadFile wad;
        std::string error;
        // With no map name, ReadWadFile reads only the header and the directory.
        if (!ReadWadFile(path, wad, error))
        {
            std::cerr << "quorlin-level import: " << path << ": " << error << "\n";
            return 2;
        }
        const std::vector<std::string> names = WadMapNames(wad);
        if (names.empty())
        {
            std::cerr << "quorlin-level import: " << path << ": the file holds no maps\n";
            return 2;
        }
        for (std::string name : names)
        {
            // The names come from the file, so bytes at or below a space, and DEL, print as '?'.
            // This keeps one name to a line and changes only the loop's copy.
            std::replace_if(
                name.begin(), name.end(), [](char c) { return (unsigned char)c <= ' ' || c == 0x7F; }, '?');
            std::cout << name << "\n";
        }
        return 0;
    }

    // The name is upper-cased once, so the lookup, the messages and the header all use the same
    // form.
    const std::string name = Upper(argv[3]);
    std::vector<MeshRecord> records;
    WadCellsReport report;
    double seconds = 0;
    std::string error;
    if (!ImportWadMap(path, name, records, report, seconds, error))
    {
        std::cerr << "quorlin-level import: " << path << ": " << error << "\n";
        return 2;
    }
    std::ostringstream level;
    level << "# Quorlin level model: " << records.size() << " cells, map " << WadQuote(name)
          << " of a WAD imported by quorlin-level.\n"
          << "# Each mesh record is one convex floor piece (GL subsector) from its floor to its ceiling;\n"
          << "# faces run counter-clockwise seen from inside, and the openings are left out of the faces.\n";
    for (const MeshRecord& record : records)
        WriteMeshRecord(level, record);
    // The level is built in memory first, so the check below runs on exactly the text that was
    // written. The flush puts it on stdout before the summary reaches stderr.
    std::cout << level.str() << std::flush;
    std::cerr << WadImportSummary(path, name, report, seconds) << "\n";
    // Returns 1 when the written level does not check as CHECK_SOUND. This is apart from 2, which
    // is used when nothing was written.
    return CheckLevelText(level.str(), "imported level", std::cerr, false) == CHECK_SOUND ? 0 : 1;
}
