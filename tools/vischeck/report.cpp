// quorlin-vischeck's report (see report.h).
#include "tools/vischeck/report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "tools/level/faceshape.h"
#include "tools/vischeck/checker.h"
#include "tools/vischeck/placements.h"
#include "world/cell.h"

using namespace Vischeck;

namespace
{
    // A corner of a wall this far inside the line of its neighbours makes the
    // wall not convex, as quorlin-level check judges it.
    const double kConcave = 1e-3;

    // The placements' measures summed, and the one that missed most.
    struct Totals
    {
        long m_nCount = 0;
        double m_fEntered = 0.0, m_fVisible = 0.0, m_fReached = 0.0, m_fWasted = 0.0;
        uint64_t m_nMissed = 0, m_nUnexplained = 0, m_nMismatched = 0;
        long m_nMissing = 0; // placements that missed a pixel
        Placement m_Worst;
        uint64_t m_nWorstMissed = 0;
        long m_nKindCount[PLACEMENT_KINDS] = {};
        uint64_t m_nKindMissed[PLACEMENT_KINDS] = {};

        void Add(const Placement& placement, PlacementKind kind, const Measure& measure)
        {
            ++m_nCount;
            ++m_nKindCount[kind];
            m_nKindMissed[kind] += measure.m_nMissed;
            m_fEntered += double(measure.m_nEntered);
            m_fVisible += double(measure.m_nVisible);
            m_fReached += double(measure.m_nReached);
            m_fWasted += double(measure.m_nWasted);
            m_nMissed += measure.m_nMissed;
            m_nUnexplained += measure.m_nUnexplained;
            m_nMismatched += measure.m_nMismatched;
            if (measure.m_nMissed > 0)
            {
                ++m_nMissing;
                if (measure.m_nMissed > m_nWorstMissed)
                {
                    m_nWorstMissed = measure.m_nMissed;
                    m_Worst = placement;
                }
            }
        }
    };

    std::string Stem(const std::string& path)
    {
        const size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0)
            name.erase(dot);
        return name;
    }

    void PrintAt(FILE* out, const Placement& p)
    {
        // Nine digits give a float back exactly.
        std::fprintf(out, "--at %zu %.9g %.9g %.9g %.9g", p.m_nCell + 1, double(p.m_vPosition.x), double(p.m_vPosition.y),
                     double(p.m_vPosition.z), double(p.m_fYaw));
    }


    // --list's line for one placement, with the cause of every missed cell.
    void PrintPlacement(const Options& options, const std::string& name, const Placement& placement,
                        const Measure& measure, const Checker& checker)
    {
        std::printf("  %s: %llu missed pixels, ", name.c_str(), (unsigned long long)measure.m_nMissed);
        PrintAt(stdout, placement);
        std::printf(", %zu entered, %zu visible, ", measure.m_nEntered, measure.m_nVisible);
        if (options.m_bRays)
            std::printf("%zu the rays reach, ", measure.m_nReached);
        std::printf("%zu wasted", measure.m_nWasted);
        for (size_t cell : measure.m_MissedCells)
        {
            std::string why;
            checker.ExplainMiss(cell, &why);
            std::printf("; missed cell %zu (%s)", cell + 1, why.c_str());
        }
        std::printf("\n");
    }

    void PrintSummary(const Options& options, const std::string& name, const Totals& totals)
    {
        const double count = double(totals.m_nCount);
        const double total = count * double(kWindowSize) * double(kWindowSize);
        // The cells the rays reach, unless --no-rays left them out.
        char reached[64] = "";
        if (options.m_bRays)
            std::snprintf(reached, sizeof reached, "cells the rays reach %.2f, ", totals.m_fReached / count);
        // The designed pass's line is as it always was; another pass is named.
        const std::string passWords =
            options.m_Pass == VisibilityPass::Designed ? "" : std::string(VisibilityPassName(options.m_Pass)) + " pass, ";
        std::printf("%s: %ld placements, %scells entered %.2f, cells visible %.2f, %splacements missing pixels %.2f%%, "
                    "missed pixels %.4f%% (not from the grazing rule %.4f%%), wasted cells %.2f, ",
                    name.c_str(), totals.m_nCount, passWords.c_str(),
                    totals.m_fEntered / count, totals.m_fVisible / count, reached, 100.0 * double(totals.m_nMissing) / count,
                    100.0 * double(totals.m_nMissed) / total, 100.0 * double(totals.m_nUnexplained) / total,
                    totals.m_fWasted / count);
        // Where the placements stood, each kind with its share of the
        // pixels missed; --at is a placement of no kind.
        if (!options.m_bAt)
        {
            std::printf("placements");
            for (int kind = 0; kind < PLACEMENT_KINDS; ++kind)
            {
                const double pixels = double(totals.m_nKindCount[kind]) * double(kWindowSize) * double(kWindowSize);
                std::printf("%s %s %ld (%.4f%% missed)", kind == 0 ? "" : ",", PlacementKindName(PlacementKind(kind)),
                            totals.m_nKindCount[kind],
                            pixels > 0.0 ? 100.0 * double(totals.m_nKindMissed[kind]) / pixels : 0.0);
            }
            std::printf(", ");
        }
        std::printf("worst ");
        if (totals.m_nWorstMissed > 0)
        {
            const Placement& worst = totals.m_Worst;
            std::printf("cell %zu at (%.3f, %.3f, %.3f) yaw %.2f with %llu missed pixels (", worst.m_nCell + 1,
                        double(worst.m_vPosition.x), double(worst.m_vPosition.y), double(worst.m_vPosition.z),
                        double(worst.m_fYaw), (unsigned long long)totals.m_nWorstMissed);
            PrintAt(stdout, worst);
            std::printf(")\n");
        }
        else
        {
            std::printf("none\n");
        }
        std::fflush(stdout);
    }

    // The worst placement's pictures in --save-worst's folder; false after
    // one line on standard error when they cannot be written.
    bool SaveWorst(const Options& options, const std::string& name, const Totals& totals, Checker& checker)
    {
        if (totals.m_nWorstMissed == 0)
        {
            std::fprintf(stderr, "%s: %s: no placement missed a pixel; no pictures saved\n", kProgram, name.c_str());
            return true;
        }
        if (mkdir(options.m_SaveDir.c_str(), 0777) != 0 && errno != EEXIST)
        {
            std::fprintf(stderr, "%s: cannot make the folder %s: %s\n", kProgram, options.m_SaveDir.c_str(),
                         std::strerror(errno));
            return false;
        }
        const std::string stem = options.m_SaveDir + "/" + Stem(name) + "-worst";
        if (!checker.SavePictures(totals.m_Worst, stem))
        {
            std::fprintf(stderr, "%s: cannot write %s-truth.ppm and -pass.ppm\n", kProgram, stem.c_str());
            return false;
        }
        return true;
    }
}

bool Vischeck::CanMeasure(const Options& options, const std::string& name, const std::vector<Cell>& cells)
{
    if (cells.empty())
    {
        std::fprintf(stderr, "%s: %s has no cells\n", kProgram, name.c_str());
        return false;
    }
    // The pictures draw a wall as one polygon, as the test bed does; where
    // a wall is not convex, the picture taken as the truth is as wrong as
    // the test bed's, and the misses measured against it mean nothing.
    for (size_t c = 0; c < cells.size(); ++c)
    {
        for (size_t w = 0; w < cells[c].m_Polygons.size(); ++w)
        {
            std::vector<XVector> outline;
            for (uint16_t index : cells[c].m_Polygons[w].m_Indices)
                outline.push_back(cells[c].m_Vertices[index]);
            const ConcaveCornerFound concave = ConcaveCorner(outline, kConcave);
            if (concave.m_nAt < 0)
                continue;
            const XVector& p = outline[size_t(concave.m_nAt)];
            std::fprintf(stderr,
                         "%s: %s: wall %zu of cell %zu is not convex at (%.9g, %.9g, %.9g), so a picture of it is "
                         "wrong and cannot be the truth (quorlin-level check names such faces; quorlin-level import "
                         "cuts them into convex pieces)\n",
                         kProgram, name.c_str(), w + 1, c + 1, double(p.x), double(p.y), double(p.z));
            return false;
        }
    }
    if (!options.m_bAt)
        return true;
    const Placement& at = options.m_At;
    if (at.m_nCell >= cells.size())
    {
        std::fprintf(stderr, "%s: %s has %zu cells, no cell %zu\n", kProgram, name.c_str(), cells.size(),
                     at.m_nCell + 1);
        return false;
    }
    // A point outside its cell measures nothing: the pass would start from
    // a cell the eye is not in. The tolerance lets the eye stand on a wall.
    const float clearance = Clearance(cells[at.m_nCell], at.m_vPosition);
    if (!(clearance >= -kOnWall))
    {
        // The cell that holds the point instead, so that the user can name it.
        std::string holder = "; no cell holds it";
        for (size_t c = 0; c < cells.size(); ++c)
        {
            if (!cells[c].m_Polygons.empty() && Clearance(cells[c], at.m_vPosition) >= -kOnWall)
            {
                holder = "; cell " + std::to_string(c + 1) + " holds it";
                break;
            }
        }
        std::fprintf(stderr, "%s: %s: the point (%.9g, %.9g, %.9g) lies outside cell %zu%s%s\n", kProgram,
                     name.c_str(), double(at.m_vPosition.x), double(at.m_vPosition.y), double(at.m_vPosition.z),
                     at.m_nCell + 1, cells[at.m_nCell].m_Polygons.empty() ? ", which has no walls" : "",
                     holder.c_str());
        return false;
    }
    return true;
}

bool Vischeck::CheckLevel(const Options& options, const std::string& name, std::vector<Cell>& cells)
{
    if (!CanMeasure(options, name, cells))
        return false;

    Checker checker(cells, options.m_Pass, options.m_bRays);
    RandomPlacements placements(cells, options.m_nSeed);
    const long count = options.m_bAt ? 1 : options.m_nPlacements;
    Totals totals;
    for (long n = 0; n < count; ++n)
    {
        Placement placement = options.m_At;
        PlacementKind kind = PLACED_OPEN;
        if (!options.m_bAt && !placements.Next(placement, kind))
        {
            std::fprintf(stderr, "%s: %s: no cell has room for the eye %.1f above its floor and %.1f off its walls\n",
                         kProgram, name.c_str(), double(Placements::kEyeHeight), double(kClearance));
            return false;
        }
        const Measure measure = checker.Run(placement);
        totals.Add(placement, kind, measure);
        if (options.m_bList && (measure.m_nMissed > 0 || options.m_bAt))
            PrintPlacement(options, name, placement, measure, checker);
    }
    PrintSummary(options, name, totals);

    if (totals.m_nMismatched > 0)
        std::fprintf(stderr, "%s: %s: %llu pixels of entered cells differ in the pass picture\n", kProgram,
                     name.c_str(), (unsigned long long)totals.m_nMismatched);
    if (placements.SmallCount() > 0)
        std::fprintf(stderr, "%s: %s: %zu cells too small for the eye were left out\n", kProgram, name.c_str(),
                     placements.SmallCount());

    if (!options.m_SaveDir.empty())
        return SaveWorst(options, name, totals, checker);
    return true;
}
