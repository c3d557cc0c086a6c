// quorlin-level import of Quake III maps (see bspimport.h).
#include "tools/level/bspimport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "tools/level/check.h"
#include "tools/level/pk3.h"
#include "world/levelfile.h"

namespace
{
    // Printed to standard error when the arguments fit none of these three forms.
    const char* const kUsage = "usage: quorlin-level import FILE.pk3 --map NAME > level.mod\n"
                               "       quorlin-level import FILE.pk3 --list\n"
                               "       quorlin-level import FILE.bsp > level.mod\n";

    // A name from the archive, printable.
    std::string Printable(std::string name)
    {
        for (char& c : name)
        {
            // Space, control bytes and DEL become '?', so a name such as "my map" prints as
            // "my?map". Bytes of 0x80 and up are kept as they are.
            if ((unsigned char)c <= ' ' || c == 0x7F)
                c = '?';
        }
        return name;
    }
}

bool IsBspOrPk3Path(const char* path)
{
    // Only the first four bytes are read. A file shorter than that fails the read and counts as
    // neither kind.
    std::ifstream in(path, std::ios::binary);
    uint8_t head[4] = {0, 0, 0, 0};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    return LooksLikeBsp(head, sizeof head) || LooksLikeZip(head, sizeof head);
}

// Reads the map's bytes, parses them with ReadBsp, and builds the cells from the parsed map. Each
// step stops at the first failure, with its own error. The time measured covers all three steps,
// including the file read. seconds is written only on success.
bool ImportBspMap(const std::string& path, const std::string& name, std::vector<MeshRecord>& records,
                  BspFile& bsp, BspCellsReport& report, double& seconds, std::string& error)
{
    const auto began = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes;
    if (!ReadMapBytes(path, name, bytes, error))
        return false;
    if (!ReadBsp(bytes.data(), bytes.size(), bsp, error))
    {
        // The BSP reader's message names no file, so a map taken from an archive gets its name in
        // front here. The caller then puts the path before the whole message.
        if (!name.empty())
            error = "map " + Printable(name) + ": " + error;
        return false;
    }
    if (!MakeBspCells(bsp, records, report, error))
        return false;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return true;
}

LevelVisibility BspLevelVisibility(const BspFile& bsp, const BspCellsReport& report)
{
    LevelVisibility visibility;
    visibility.m_CellClusters = report.m_Clusters;
    visibility.m_nClusters = bsp.m_nClusters;
    visibility.m_nRowBytes = bsp.m_nRowBytes;
    visibility.m_Rows = bsp.m_Visibility;
    // With no visibility lump, the cluster count is derived from the cells instead. For example,
    // clusters {0, 3, 1} give 3 + 1 = 4. With no cells, most stays -1 and the count is 0. The rows
    // stay empty.
    if (visibility.m_nRowBytes == 0)
    {
        int32_t most = -1;
        for (int32_t cluster : report.m_Clusters)
            most = std::max(most, cluster);
        visibility.m_nClusters = most + 1;
    }
    return visibility;
}

std::string BspLevelText(const std::string& name, const std::vector<MeshRecord>& records, const BspFile& bsp,
                         const BspCellsReport& report)
{
    std::ostringstream level;
    level << "# Quorlin level model: " << records.size() << " cells, map \"" << Printable(name)
          << "\" of a Quake III BSP imported by quorlin-level.\n"
          << "# Each mesh record is one non-solid leaf of the map's tree; faces run counter-clockwise\n"
          << "# seen from inside, and each lists its openings after them. The record after the\n"
          << "# cells holds each one's cluster and the map's own visibility rows.\n";
    for (const MeshRecord& record : records)
        WriteMeshRecord(level, record);
    WriteLevelVisibility(level, BspLevelVisibility(bsp, report));
    return level.str();
}

std::string BspImportSummary(const std::string& path, const std::string& name, const BspCellsReport& report,
                             double seconds)
{
    std::ostringstream line;
    // The classic locale keeps the decimal point a '.' and adds no digit grouping, whatever the
    // user's locale is.
    line.imbue(std::locale::classic());
    // The share is a percentage of the volume. A zero volume gives 0 instead of a division by
    // zero. For example, 2.5 left out of 1000 gives 0.2500%.
    const double share = report.m_fVolume > 0 ? 100.0 * report.m_fLeftOutVolume / report.m_fVolume : 0.0;
    line << "quorlin-level import: " << path;
    if (!name.empty())
        line << " \"" << Printable(name) << "\"";
    line << ": " << report.m_nCells << " cells of " << report.m_nLeaves << " open leaves, " << report.m_nFaces
         << " faces, " << report.m_nOpenings << " openings; left out " << report.m_nOutside
         << " leaves no start reaches and " << report.m_nSmall << " too small (" << std::fixed
         << std::setprecision(4) << share << "% of the volume reached), " << report.m_nBrushModels
         << " brush models (doors stand open); " << report.m_nThin << " openings too thin to pass made walls, "
         << report.m_nDroppedFaces << " faces dropped, " << report.m_nWelded << " corners welded, " << report.m_nSlivers << " sliver walls dropped, "
         << report.m_nSplits << " T-junction corners; " << std::setprecision(2) << seconds << " s";
    // std::fixed from the share above would otherwise stay in effect. Resetting to the default
    // float format prints the start point and yaw in the same form the --start option takes.
    line << std::defaultfloat << std::setprecision(6) << " --start " << report.m_fStart[0] << " "
         << report.m_fStart[1] << " " << report.m_fStart[2] << " " << report.m_fYaw;
    return line.str();
}

int RunBspImport(int argc, char** argv)
{
    // Three argument forms are accepted: FILE --list (argc 3), FILE --map NAME (argc 4), or FILE
    // alone (argc 2). Any other count, or an unknown flag in the flag position, prints the usage
    // and exits with 2.
    const bool bList = argc == 3 && std::strcmp(argv[2], "--list") == 0;
    const bool bMap = argc == 4 && std::strcmp(argv[2], "--map") == 0;
    if (!bList && !bMap && argc != 2)
    {
        std::cerr << kUsage;
        return 2;
    }
    const std::string path = argv[1];
    std::string error;
    if (bList)
    {
        std::vector<std::string> names;
        if (!ListPk3Maps(path, names, error))
        {
            std::cerr << "quorlin-level import: " << path << ": " << error << "\n";
            return 2;
        }
        for (const std::string& name : names)
            std::cout << Printable(name) << "\n";
        return 0;
    }
    // An empty name tells ImportBspMap and the summary that the file is a bare .bsp rather than
    // one map of an archive.
    const std::string name = bMap ? argv[3] : "";
    std::vector<MeshRecord> records;
    BspFile bsp;
    BspCellsReport report;
    double seconds = 0;
    if (!ImportBspMap(path, name, records, bsp, report, seconds, error))
    {
        std::cerr << "quorlin-level import: " << path << ": " << error << "\n";
        return 2;
    }
    const std::string level = BspLevelText(name, records, bsp, report);
    // The level is flushed to standard output before the summary goes to standard error.
    std::cout << level << std::flush;
    std::cerr << BspImportSummary(path, name, report, seconds) << "\n";
    // The written text is checked again by reading it back, as any level file would be. Its report
    // goes to standard error. Any result other than sound exits with 1.
    return CheckLevelText(level, "imported level", std::cerr, false) == CHECK_SOUND ? 0 : 1;
}
