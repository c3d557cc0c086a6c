// Fuzz target: bytes as a WAD file, through the WAD reader, the reading of
// the GL nodes the file holds and the making of cells, for every map of the
// file. glbsp is left out: it reads and writes files, too slow a run for each
// input, so the seeds hold their maps' GL nodes already (glbsp wrote them into
// the WAD). Every refusal must be one line; every cell made must read back
// through the level file reader, which refuses what the level build cannot
// use; the start must be a finite point.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/level/wadcells.h"
#include "tools/level/wadfile.h"
#include "world/levelfile.h"

namespace
{
    // At most this many maps of one input are made into cells.
    const size_t kMostMaps = 4;

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            std::fprintf(stderr, "wad_fuzz: %s\n", what);
            std::abort();
        }
    }

    void CheckRefusal(const std::string& error)
    {
        Check(!error.empty(), "a refusal without a reason");
        Check(error.find('\n') == std::string::npos, "a refusal of more than one line");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WadFile wad;
    wad.m_Bytes.assign(data, data + size);
    std::string error;
    if (!ReadWadDirectory(wad, error))
    {
        CheckRefusal(error);
        return 0;
    }
    const std::vector<std::string> names = WadMapNames(wad);
    for (size_t i = 0; i < names.size() && i < kMostMaps; ++i)
    {
        WadMap map;
        std::vector<MeshRecord> records;
        WadCellsReport report;
        error.clear();
        if (!ReadWadMap(wad, names[i], map, error) || !ReadGlNodes(wad, map, error) ||
            !MakeWadCells(map, records, report, error))
        {
            CheckRefusal(error);
            continue;
        }
        Check(!records.empty() && report.m_nCells == records.size(), "cells made but not counted");
        Check(report.m_nCells + report.m_nLeftOut + report.m_nClosed == report.m_nPieces,
              "a subsector neither made into a cell nor counted as left out");
        Check(!report.m_bStart || (std::isfinite(report.m_fStart[0]) && std::isfinite(report.m_fStart[1]) &&
                                   std::isfinite(report.m_fStart[2])),
              "the start is not a finite point");

        std::ostringstream text;
        for (const MeshRecord& record : records)
            WriteMeshRecord(text, record);
        std::istringstream in(text.str());
        LevelModel model;
        Check(ReadLevelModel(in, "wad", model, error), "a cell the level reader refuses");
        Check(model.size() == records.size(), "the level reader reads another number of cells");
    }
    return 0;
}
