// Maps: the maps of WAD files imported, built and looked through, map by map.
#include "maps.h"

#include "levels.h"

#include "objects/placement.h"
#include "tools/level/bspimport.h"
#include "tools/level/pk3.h"
#include "tools/level/printable.h"
#include "tools/level/wadimport.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>

namespace
{
    using Clock = std::chrono::steady_clock;
    using namespace LevelsReport;

    // How far off its sides the eye stands, and what rounding may take off
    // that in a box cell.
    const float kMargin = 0.5f;
    // Inside is called with kMargin less this slack, so a point drawn exactly half a unit off a
    // box cell's wall still passes when float rounding puts it a hair closer. Without it a box
    // cell's first draw could fail, and the placements would drift from the levels report's.
    const float kMarginSlack = 1e-3f;
    // Points drawn in a cell before it counts as too small for the eye.
    const int kTriesPerCell = 64;

    // Whether the point lies margin inside every wall and opening of the cell.
    bool Inside(const Cell& cell, const XVector& point, float margin)
    {
        // The cell's own test runs first. Then every opening's plane must put the point at least
        // margin away, so the eye never stands in a doorway; any distance below margin rejects the
        // point, a negative one included.
        if (!cell.IsClear(point, margin))
            return false;
        for (const Portal* portal : cell.m_Portals)
            if (portal->GetPlane().Distance(point) < margin)
                return false;
        return true;
    }

    // Only '/' counts as a separator. "maps/e1.wad" gives "e1.wad", a path with no slash comes
    // back whole, and a path ending in '/' gives an empty name.
    std::string FileName(const std::string& path)
    {
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    // A JSON string of text made printable (valid UTF-8, no control characters).
    std::string Json(const std::string& text)
    {
        // Only the quote and the backslash are escaped, after PrintableText has run. For example,
        // a"b becomes "a\"b".
        std::string out = "\"";
        for (char c : PrintableText(text))
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    std::string RowName(const MapRow& row) { return row.m_Wad + " " + row.m_Map; }

    // The pass median per cell entered; 0 for a pass that entered nothing.
    double PerCell(const MapPassRow& pass)
    {
        // For example, a 12,000 ns median over 40 cells entered gives 300 ns per cell. The zero
        // check keeps a pass that entered nothing out of the division.
        return pass.m_fCellsPerPass > 0 ? pass.m_fPassMedianNs / pass.m_fCellsPerPass : 0.0;
    }

    void WritePassJson(FILE* out, const char* name, const MapPassRow& p)
    {
        // Writes one named member and nothing around it; the caller supplies the separating
        // commas.
        std::fprintf(out,
                     "\"%s\": {\"pass_median_ns\": %.1f, \"cells_per_pass\": %.4f, \"culled\": %.6f, "
                     "\"allocations_per_pass\": %.4f}",
                     name, p.m_fPassMedianNs, p.m_fCellsPerPass, p.m_fCulled, p.m_fAllocationsPerPass);
    }

    void WriteRowJson(FILE* out, const MapRow& r)
    {
        // A refused row carries only wad, map and refused: the object is closed here and the
        // figures are skipped.
        std::fprintf(out, "{\"wad\": %s, \"map\": %s", Json(r.m_Wad).c_str(), Json(r.m_Map).c_str());
        if (!r.m_Refused.empty())
        {
            std::fprintf(out, ", \"refused\": %s}", Json(r.m_Refused).c_str());
            return;
        }
        std::fprintf(out, ", \"cells\": %zu, \"portals\": %zu, ", r.m_nCells, r.m_nPortals);
        // The shipped level is not imported, so its import_ms is written as null rather than 0.
        if (r.m_bImported)
            std::fprintf(out, "\"import_ms\": %.3f, ", r.m_fImportMs);
        else
            std::fprintf(out, "\"import_ms\": null, ");
        std::fprintf(out, "\"build_ms\": %.3f, ", r.m_fBuildMs);
        WritePassJson(out, "designed", r.m_Designed);
        std::fprintf(out, ", ");
        WritePassJson(out, "exact", r.m_Exact);
        // The pvs member appears only when that pass was timed, so a reader must treat it as
        // optional.
        if (r.m_bPvs)
        {
            std::fprintf(out, ", ");
            WritePassJson(out, "pvs", r.m_Pvs);
        }
        std::fprintf(out, "}");
    }

    int Usage()
    {
        // Status 2 is what RunMapsCommand's callers are told a wrong command line returns.
        std::fprintf(stderr, "usage: quorlin-bench maps WAD|PK3|BSP... [--json]\n");
        return 2;
    }
}

std::vector<Placement> MakeCellPlacements(const std::vector<Cell>& cells, size_t count)
{
    // Every draw comes from this one engine, seeded with the shared placement seed: the cell
    // index, then x, z and the yaw. Adding or moving a draw shifts every later placement, and box
    // levels would no longer get the levels report's placements.
    std::mt19937 random(kPlacementSeed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto next = [&]() { return unit(random); };
    std::vector<Placement> placements;
    // tooSmall marks cells never to be picked again, and small counts them. The loop ends once
    // count placements are made or every cell is marked.
    std::vector<char> tooSmall(cells.size(), 0);
    size_t small = 0;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        // A cell with no vertices has no room at all, so it is marked before any drawing starts.
        if (cells[i].m_Vertices.empty())
        {
            tooSmall[i] = 1;
            ++small;
        }
    }
    while (placements.size() < count && small < cells.size())
    {
        // The cell is drawn from the raw engine, while the coordinates are drawn through the
        // uniform distribution on the same engine.
        const size_t i = size_t(random() % cells.size());
        if (tooSmall[i])
            continue;
        XVector low, high;
        Placements::Bounds(cells[i], low, high);
        bool found = false;
        // Up to kTriesPerCell points are drawn. A cell where every one misses is marked too small
        // and counted in small, which lets the outer loop end.
        for (int k = 0; k < kTriesPerCell && !found; ++k)
        {
            // x before z, as the levels report draws them.
            const float x = Placements::Across(low.x, high.x, kMargin, next());
            const float z = Placements::Across(low.z, high.z, kMargin, next());
            // The eye stands kEyeHeight above the cell's lowest y, with w 1 for a point.
            const XVector position(x, low.y + Placements::kEyeHeight, z, 1.0f);
            if (Inside(cells[i], position, kMargin - kMarginSlack))
            {
                // The yaw is drawn only for an accepted point, after its x and z.
                placements.push_back(Placement{i, position, Placements::Yaw(next)});
                found = true;
            }
        }
        if (!found)
        {
            tooSmall[i] = 1;
            ++small;
        }
    }
    return placements;
}

bool MeasureCells(std::vector<Cell>& cells, size_t count, int rounds, MapRow& row)
{
    row.m_nCells = cells.size();
    // Only portals whose twin points back are counted. Each linked pair is seen once from each
    // side, hence the halving: two cells sharing one doorway give linked 2 and m_nPortals 1.
    size_t linked = 0;
    for (const Cell& cell : cells)
    {
        for (const Portal* portal : cell.m_Portals)
            linked += portal->m_pTwin && portal->m_pTwin->m_pTwin == portal;
    }
    row.m_nPortals = linked / 2;

    const std::vector<Placement> placements =
        cells.empty() ? std::vector<Placement>() : MakeCellPlacements(cells, count);
    if (placements.empty())
    {
        row.m_Refused = "no cell is large enough to stand in";
        return false;
    }
    // Placements are non-empty here, so cells[0] exists. Whether the pvs pass runs is judged from
    // that first cell's visibility alone.
    row.m_bPvs = bool(cells[0].m_pVisibility);
    for (VisibilityPass pass : {VisibilityPass::Designed, VisibilityPass::Exact, VisibilityPass::Pvs})
    {
        if (pass == VisibilityPass::Pvs && !row.m_bPvs)
            continue;
        // Every pass is timed from the same placements, so their figures compare directly.
        const PassFigures figures = TimePasses(cells, placements, rounds, pass);
        MapPassRow& out = pass == VisibilityPass::Designed ? row.m_Designed
                          : pass == VisibilityPass::Exact  ? row.m_Exact
                                                           : row.m_Pvs;
        out.m_fPassMedianNs = figures.m_fMedianNs;
        out.m_fCellsPerPass = figures.m_fCellsPerPass;
        // For example, 5 cells entered of 200 gives culled 0.975.
        out.m_fCulled = 1.0 - figures.m_fCellsPerPass / double(row.m_nCells);
        out.m_fAllocationsPerPass = figures.m_fAllocationsPerPass;
    }
    return true;
}

namespace
{
    // Builds and links the records' cells, timing it into the row.
    void BuildTimed(const std::vector<MeshRecord>& records, std::vector<Cell>& cells, MapRow& row)
    {
        // The clock covers the resize, every cell's build and the portal linking. Cells are
        // resized to the record count so that cell i is built from record i.
        const Clock::time_point start = Clock::now();
        cells.resize(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            BuildCell(records[i], cells[i]);
        LinkPortals(cells);
        row.m_fBuildMs = MillisecondsSince(start);
    }
}

bool MeasureMap(const std::string& path, const std::string& name, size_t count, int rounds, MapRow& row)
{
    // The row is reset so no figure or refusal from an earlier map stays in it. m_bImported set to
    // true makes the import time show.
    row = MapRow();
    row.m_Wad = FileName(path);
    // A lone .bsp is named by its file.
    row.m_Map = name.empty() ? FileName(path) : name;
    row.m_bImported = true;

    std::vector<MeshRecord> records;
    double seconds = 0;
    std::string error;
    std::vector<Cell> cells;
    if (IsBspOrPk3Path(path.c_str()))
    {
        // A Quake III map carries its own visibility: the pvs pass is timed
        // on it too.
        BspFile bsp;
        BspCellsReport report;
        // The import is timed around the whole call, file reading included.
        const Clock::time_point start = Clock::now();
        if (!ImportBspMap(path, name, records, bsp, report, seconds, error))
        {
            row.m_Refused = error;
            return false;
        }
        row.m_fImportMs = MillisecondsSince(start);
        BuildTimed(records, cells, row);
        // Visibility is attached after the build and link, onto the built cells. This is what sets
        // cells[0].m_pVisibility, which MeasureCells checks to time the pvs pass.
        AttachVisibility(cells, BspLevelVisibility(bsp, report));
    }
    else
    {
        WadCellsReport report;
        const Clock::time_point start = Clock::now();
        if (!ImportWadMap(path, name, records, report, seconds, error))
        {
            row.m_Refused = error;
            return false;
        }
        row.m_fImportMs = MillisecondsSince(start);
        BuildTimed(records, cells, row);
    }
    // The records are not needed once the cells are built.
    records.clear();
    return MeasureCells(cells, count, rounds, row);
}

bool MeasureShippedLevel(size_t count, int rounds, MapRow& row)
{
    // m_bImported stays false, so the import time shows as "-" in the table and null in JSON. The
    // first mesh that cannot be made refuses the row with its error.
    row = MapRow();
    row.m_Wad = "TestLevel.mod";
    row.m_Map = "shipped";
    const BoxLevel level = MakeTestLevel();
    std::vector<MeshRecord> records(level.m_Cells.size());
    std::string error;
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (!level.MakeMesh(i, records[i], error))
        {
            row.m_Refused = error;
            return false;
        }
    }
    std::vector<Cell> cells;
    BuildTimed(records, cells, row);
    return MeasureCells(cells, count, rounds, row);
}

MapsSummary SummarizeMaps(const MapRow& shipped, const std::vector<MapRow>& rows)
{
    MapsSummary summary;
    summary.m_nMaps = rows.size();
    // Index 0 is the designed pass and 1 the exact pass throughout the summary; the pvs pass is
    // left out of it.
    const MapPassRow* shippedPasses[2] = {&shipped.m_Designed, &shipped.m_Exact};
    size_t measured = 0;
    for (const MapRow& row : rows)
    {
        if (!row.m_Refused.empty())
        {
            ++summary.m_nRefused;
            continue;
        }
        ++measured;
        const MapPassRow* passes[2] = {&row.m_Designed, &row.m_Exact};
        for (int k = 0; k < 2; ++k)
        {
            summary.m_fMeanCulled[k] += passes[k]->m_fCulled;
            const double base = PerCell(*shippedPasses[k]);
            // For example, a map at 450 ns per cell entered against a shipped 300 gives 1.5. With
            // a shipped base of 0 the ratio is 0, which never beats the starting 0, so the map
            // name stays empty.
            const double ratio = base > 0 ? PerCell(*passes[k]) / base : 0.0;
            // Only a strictly higher ratio replaces the worst, so on a tie the earlier map is
            // kept.
            if (ratio > summary.m_fWorstPerCell[k])
            {
                summary.m_fWorstPerCell[k] = ratio;
                summary.m_WorstPerCellMap[k] = RowName(row);
            }
            // The most allocations are taken over both passes of every measured map.
            summary.m_fMostAllocationsPerPass =
                std::max(summary.m_fMostAllocationsPerPass, passes[k]->m_fAllocationsPerPass);
        }
        const double exactOverDesigned =
            row.m_Designed.m_fPassMedianNs > 0 ? row.m_Exact.m_fPassMedianNs / row.m_Designed.m_fPassMedianNs : 0.0;
        if (exactOverDesigned > summary.m_fWorstExactOverDesigned)
        {
            summary.m_fWorstExactOverDesigned = exactOverDesigned;
            summary.m_WorstExactOverDesignedMap = RowName(row);
        }
    }
    for (double& culled : summary.m_fMeanCulled)
        culled = measured ? culled / double(measured) : 0.0;
    return summary;
}

void WriteMapsHeader(FILE* out)
{
    // The first line only labels the two pass column groups; its 37-wide field spans the four
    // columns under it.
    std::fprintf(out, "%-14s %-8s %6s %7s %9s %8s | %-37s | %s\n", "", "", "", "", "", "", "designed pass",
                 "exact pass");
    std::fprintf(out, "%-14s %-8s %6s %7s %9s %8s | %9s %10s %7s %8s | %9s %10s %7s %8s\n", "wad", "map", "cells",
                 "portals", "import ms", "build ms", "median ns", "cells/pass", "culled", "allocs", "median ns",
                 "cells/pass", "culled", "allocs");
}

void WriteMapsRow(FILE* out, const MapRow& r)
{
    const std::string wad = PrintableText(r.m_Wad), map = PrintableText(r.m_Map);
    if (!r.m_Refused.empty())
    {
        std::fprintf(out, "%-14s %-8s refused: %s\n", wad.c_str(), map.c_str(), PrintableText(r.m_Refused).c_str());
        // Flushing shows each row as soon as it is written, even when the output goes to a pipe or
        // file.
        std::fflush(out);
        return;
    }
    // "-" stands in the import column for a level that was not imported.
    char import[32] = "-";
    if (r.m_bImported)
        std::snprintf(import, sizeof import, "%.1f", r.m_fImportMs);
    std::fprintf(out, "%-14s %-8s %6zu %7zu %9s %8.1f", wad.c_str(), map.c_str(), r.m_nCells, r.m_nPortals, import,
                 r.m_fBuildMs);
    for (const MapPassRow* p : {&r.m_Designed, &r.m_Exact})
        std::fprintf(out, " | %9.0f %10.2f %6.2f%% %8.2f", p->m_fPassMedianNs, p->m_fCellsPerPass, 100.0 * p->m_fCulled,
                     p->m_fAllocationsPerPass);
    // The pvs pass's figures stand after the others', named, on the rows
    // of the maps that carry their own visibility.
    if (r.m_bPvs)
        std::fprintf(out, " | pvs %9.0f %10.2f %6.2f%% %8.2f", r.m_Pvs.m_fPassMedianNs, r.m_Pvs.m_fCellsPerPass,
                     100.0 * r.m_Pvs.m_fCulled, r.m_Pvs.m_fAllocationsPerPass);
    std::fprintf(out, "\n");
    std::fflush(out);
}

void WriteMapsSummary(FILE* out, const MapsSummary& s)
{
    std::fprintf(out,
                 "maps: %zu (%zu refused); mean culled: designed %.2f%%, exact %.2f%%; worst pass time per cell "
                 "entered against the shipped level: designed %.2f (%s), exact %.2f (%s); worst exact/designed "
                 "median: %.2f (%s); most allocations per pass: %.2f\n",
                 s.m_nMaps, s.m_nRefused, 100.0 * s.m_fMeanCulled[0], 100.0 * s.m_fMeanCulled[1], s.m_fWorstPerCell[0],
                 PrintableText(s.m_WorstPerCellMap[0]).c_str(), s.m_fWorstPerCell[1],
                 PrintableText(s.m_WorstPerCellMap[1]).c_str(), s.m_fWorstExactOverDesigned,
                 PrintableText(s.m_WorstExactOverDesignedMap).c_str(), s.m_fMostAllocationsPerPass);
}

void WriteMapsJson(FILE* out, const MapRow& shipped, const std::vector<MapRow>& rows, const MapsSummary& s)
{
    std::fprintf(out, "{\"shipped\": ");
    WriteRowJson(out, shipped);
    std::fprintf(out, ",\n \"maps\": [");
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // A comma goes before every row but the first.
        std::fprintf(out, "%s\n  ", i ? "," : "");
        WriteRowJson(out, rows[i]);
    }
    std::fprintf(out,
                 "\n ],\n \"summary\": {\"maps\": %zu, \"refused\": %zu, \"mean_culled_designed\": %.6f, "
                 "\"mean_culled_exact\": %.6f, \"worst_per_cell_ratio_designed\": %.4f, "
                 "\"worst_per_cell_map_designed\": %s, \"worst_per_cell_ratio_exact\": %.4f, "
                 "\"worst_per_cell_map_exact\": %s, \"worst_exact_over_designed\": %.4f, "
                 "\"worst_exact_over_designed_map\": %s, \"most_allocations_per_pass\": %.4f}}\n",
                 s.m_nMaps, s.m_nRefused, s.m_fMeanCulled[0], s.m_fMeanCulled[1], s.m_fWorstPerCell[0],
                 Json(s.m_WorstPerCellMap[0]).c_str(), s.m_fWorstPerCell[1], Json(s.m_WorstPerCellMap[1]).c_str(),
                 s.m_fWorstExactOverDesigned, Json(s.m_WorstExactOverDesignedMap).c_str(), s.m_fMostAllocationsPerPass);
}

int RunMapsCommand(int argc, char** argv)
{
    bool json = false;
    std::vector<std::string> paths;
    for (int i = 0; i < argc; ++i)
    {
        // --json may stand anywhere; any other argument starting with '-' is a usage error.
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (argv[i][0] == '-')
            return Usage();
        else
            paths.push_back(argv[i]);
    }
    if (paths.empty())
        return Usage();

    // Every file is read before anything is measured: a wrong name should not
    // wait for the maps before it.
    std::vector<std::vector<std::string>> names;
    for (const std::string& path : paths)
    {
        std::string error;
        std::vector<std::string> maps;
        bool read;
        if (IsBspOrPk3Path(path.c_str()))
        {
            // A lone .bsp is one map, named by its file.
            std::ifstream in(path, std::ios::binary);
            char magic[4] = {0, 0, 0, 0};
            in.read(magic, sizeof magic);
            // The first four bytes decide: a zip is listed as a pk3 archive, and anything else is
            // one lone map with an empty name, which MeasureMap names after its file.
            read = LooksLikeZip(reinterpret_cast<const uint8_t*>(magic), sizeof magic)
                       ? ListPk3Maps(path, maps, error)
                       : (maps.push_back(""), true);
        }
        else
        {
            WadFile wad;
            read = ReadWadFile(path, wad, error);
            maps = WadMapNames(wad);
        }
        if (!read)
        {
            std::fprintf(stderr, "quorlin-bench maps: %s: %s\n", PrintableText(path).c_str(),
                         PrintableText(error).c_str());
            return 2;
        }
        names.push_back(maps);
        // A readable file with no maps also stops the run with status 2, before anything is
        // measured.
        if (names.back().empty())
        {
            std::fprintf(stderr, "quorlin-bench maps: %s: the file holds no maps\n", PrintableText(path).c_str());
            return 2;
        }
    }

    MapRow shipped;
    // The shipped level is the baseline for the per-cell ratios, so it is measured first; failing
    // it exits 1 before any map.
    if (!MeasureShippedLevel(kPlacements, kRounds, shipped))
    {
        std::fprintf(stderr, "quorlin-bench maps: the shipped level: %s\n", shipped.m_Refused.c_str());
        return 1;
    }
    if (!json)
    {
        WriteMapsHeader(stdout);
        WriteMapsRow(stdout, shipped);
    }
    std::vector<MapRow> rows;
    for (size_t f = 0; f < paths.size(); ++f)
    {
        for (const std::string& name : names[f])
        {
            MapRow row;
            // The result is not checked: a refusal sits in the row's m_Refused and is counted by
            // SummarizeMaps.
            MeasureMap(paths[f], name, kPlacements, kRounds, row);
            rows.push_back(row);
            // A map takes a while: each row is shown once measured.
            if (!json)
                WriteMapsRow(stdout, row);
        }
    }
    const MapsSummary summary = SummarizeMaps(shipped, rows);
    if (json)
        WriteMapsJson(stdout, shipped, rows, summary);
    else
        WriteMapsSummary(stdout, summary);
    // Any refused map makes the exit status 1.
    return summary.m_nRefused ? 1 : 0;
}
