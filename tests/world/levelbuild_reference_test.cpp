// The level build against its literal rule: edge counting by scanning the
// whole list, rim chains that restart the search after every insertion, and
// linking that compares every portal with every portal of the later cells.
// The real build must find the same portals with the same outlines, make the
// same pairs and print the same lines, on hand-made, generated and random
// levels, in any record order. Only where a rim loop bends, passes through a
// point twice or is a face's own outline does the build find openings plane
// by plane instead, and only openings left without a twin are cut where they
// overlap (openplan_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "levelfixtures.h"
#include "points.h"
#include "tempfiles.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

using namespace levelfixtures;
using namespace testkit;

namespace
{
    // The rule, step by step, as plain scans.
    namespace literal
    {
        // Edges are undirected: (a, b) and (b, a) are one edge, kept in the direction first seen,
        // and m_nUses counts each time it appears. New edges go at the end, so the list stays in
        // first-seen order, which the real EdgeList must match index by index.
        void AddEdge(int32_t a, int32_t b, std::vector<Edge>& edges)
        {
            for (Edge& edge : edges)
            {
                if ((edge.m_nFrom == a && edge.m_nTo == b) || (edge.m_nFrom == b && edge.m_nTo == a))
                {
                    ++edge.m_nUses;
                    return;
                }
            }
            edges.push_back(Edge{a, b, 1});
        }

        // The two "EDGES" lines and the portal outlines of one record.
        struct Openings
        {
            std::string printed;
            std::vector<PointList> outlines;
        };

        Openings FindPortals(const MeshRecord& record)
        {
            std::vector<Edge> edges;
            for (const MeshFace& face : record.m_Faces)
            {
                // Each face adds an edge from each index back to the one before it, then closes
                // from the first index to the last. The face {0, 1, 2, 3} adds (1,0), (2,1), (3,2)
                // and (0,3).
                for (uint32_t k = 1; k < face.m_nCount; ++k)
                {
                    AddEdge(int32_t(face.m_pIndices[k]), int32_t(face.m_pIndices[k - 1]), edges);
                }
                AddEdge(int32_t(face.m_pIndices[0]), int32_t(face.m_pIndices[face.m_nCount - 1]), edges);
            }
            Openings result;
            // The start count covers every distinct edge, whatever its use count.
            result.printed = "\nEDGES At start " + std::to_string(edges.size()) + "\n";
            // Only edges used exactly once are kept, since no second face shares them. Edges used
            // twice or three times are both dropped.
            edges.erase(std::remove_if(edges.begin(), edges.end(), [](const Edge& e) { return e.m_nUses != 1; }),
                        edges.end());
            result.printed += "EDGES At end " + std::to_string(edges.size()) + "\n";
            while (!edges.empty())
            {
                // Each chain is seeded with the first remaining edge.
                std::vector<Edge> chain(1, edges.front());
                edges.erase(edges.begin());
                bool found = true;
                while (found)
                {
                    found = false;
                    // An edge joins only if it ends where some edge of the chain starts, and it
                    // goes in just before that edge. After each insertion the scan restarts from
                    // the first remaining edge. For the lone triangle {0, 1, 2}, the chain grows
                    // from [(1,0)] to [(2,1),(1,0)] and then to [(0,2),(2,1),(1,0)].
                    for (size_t e = 0; e < edges.size() && !found; ++e)
                    {
                        for (size_t l = 0; l < chain.size() && !found; ++l)
                        {
                            if (chain[l].m_nFrom == edges[e].m_nTo)
                            {
                                chain.insert(chain.begin() + std::ptrdiff_t(l), edges[e]);
                                edges.erase(edges.begin() + std::ptrdiff_t(e));
                                found = true;
                            }
                        }
                    }
                }
                PointList outline;
                for (const Edge& edge : chain)
                {
                    const XVector& v = record.m_Vertices[uint32_t(edge.m_nFrom)];
                    // Each start point is put in front, so the outline runs opposite to the chain;
                    // the triangle above gives 1, 2, 0. w is always set to 1.
                    outline.insert(outline.begin(), XVector(v.x, v.y, v.z, 1.0f));
                }
                // A chain becomes one outline whether or not its last edge returns to its first.
                result.outlines.push_back(outline);
            }
            return result;
        }

        // Where the rim loops cannot be a convex cell's openings, the build
        // finds them plane by plane: a loop that is not flat, a flat loop
        // with corners of the cell on both sides of its plane, or the very
        // corners of one of the cell's faces with the cell in front of the
        // loop (the mean of the faces' corners, a corner counted once per
        // face, in front of the plane by more than the tolerance).
        bool NeedsPlanes(const MeshRecord& record, const std::vector<PointList>& outlines)
        {
            // The sums are kept in double. count stays zero when no face has corners, and then no
            // loop is tested.
            double cx = 0, cy = 0, cz = 0, count = 0;
            for (const MeshFace& face : record.m_Faces)
            {
                for (uint32_t k = 0; k < face.m_nCount; ++k)
                {
                    const XVector& v = record.m_Vertices[face.m_pIndices[k]];
                    cx += v.x, cy += v.y, cz += v.z, count += 1;
                }
            }
            for (const PointList& outline : outlines)
            {
                // Loops of fewer than three points give no plane and are skipped.
                if (outline.size() < 3 || count == 0)
                    continue;
                for (size_t i = 0; i < outline.size(); ++i)
                {
                    for (size_t j = i + 1; j < outline.size(); ++j)
                    {
                        const XVector& a = outline[i];
                        const XVector& b = outline[j];
                        if (a.x == b.x && a.y == b.y && a.z == b.z)
                            return true; // two openings touching at a corner
                    }
                }
                double nx = 0, ny = 0, nz = 0, mx = 0, my = 0, mz = 0;
                for (size_t i = 0; i < outline.size(); ++i)
                {
                    const XVector& a = outline[i];
                    const XVector& b = outline[(i + 1) % outline.size()];
                    // This is Newell's method: the summed vector is normal to the loop, and its
                    // length is twice the loop's area. For the square (0,0,0), (0,1,0), (0,1,1),
                    // (0,0,1), only the third edge adds anything, giving nx = 2 for an area of 1.
                    nx += (double(a.y) - b.y) * (double(a.z) + b.z);
                    ny += (double(a.z) - b.z) * (double(a.x) + b.x);
                    nz += (double(a.x) - b.x) * (double(a.y) + b.y);
                    mx += a.x, my += a.y, mz += a.z;
                }
                double length = std::sqrt(nx * nx + ny * ny + nz * nz);
                // The mean of the loop's points serves as the point on its plane.
                mx /= double(outline.size()), my /= double(outline.size()), mz /= double(outline.size());
                // A length that is not finite comes from coordinates large enough to overflow the
                // sums, and it takes the same fallback as a zero one.
                if (!(length > 0) || !std::isfinite(length))
                {
                    // A loop bent so that its area cancels out: the plane of
                    // the first point, the one farthest from it, and the one
                    // farthest from their line.
                    const XVector& a = outline[0];
                    // far orders points by their distance from a, so max_element picks the point
                    // farthest from a, the first such if several tie.
                    const auto far = [&a](const XVector& p, const XVector& q) { return Length(p - a) < Length(q - a); };
                    const XVector b = *std::max_element(outline.begin(), outline.end(), far);
                    double best = 0;
                    for (const XVector& p : outline)
                    {
                        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
                        const double vx = double(p.x) - a.x, vy = double(p.y) - a.y, vz = double(p.z) - a.z;
                        // The cross product of b - a and p - a has length |b - a| times p's
                        // distance from the line ab, so the largest one comes from the point
                        // farthest off the line.
                        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
                        const double across = std::sqrt(cx * cx + cy * cy + cz * cz);
                        if (across > best)
                            best = across, nx = cx, ny = cy, nz = cz;
                    }
                    length = best;
                    // best above 1e-3 times |b - a| means a point more than 1e-3 from the line.
                    // When b equals a, both sides are zero and the loop is skipped.
                    if (!(length > 1e-3 * Length(b - a)))
                        continue; // all in one line
                    // The fallback plane passes through a rather than through the mean.
                    mx = a.x, my = a.y, mz = a.z;
                }
                // Once normalised, the distances below are in the level's own units.
                nx /= length, ny /= length, nz /= length;
                for (const XVector& p : outline)
                {
                    // Any point more than 1e-3 from the plane makes the loop not flat.
                    if (std::fabs(nx * (p.x - mx) + ny * (p.y - my) + nz * (p.z - mz)) > 1e-3)
                        return true;
                }
                bool before = false, behind = false;
                for (const MeshFace& face : record.m_Faces)
                {
                    for (uint32_t k = 0; k < face.m_nCount; ++k)
                    {
                        const XVector& v = record.m_Vertices[face.m_pIndices[k]];
                        const double distance = nx * (v.x - mx) + ny * (v.y - my) + nz * (v.z - mz);
                        // Corners within 1e-3 of the plane count as on it and tip neither side.
                        before = before || distance > 1e-3;
                        behind = behind || distance < -1e-3;
                    }
                }
                if (before && behind)
                    return true;
                // When the mean of the corners is not in front of the loop by more than 1e-3, this
                // loop skips the face-outline check.
                if (nx * (cx / count - mx) + ny * (cy / count - my) + nz * (cz / count - mz) <= 1e-3)
                    continue;
                for (const MeshFace& face : record.m_Faces)
                {
                    // A face matches only with exactly as many corners as the loop has points, and
                    // with every corner found among the loop's points by exact coordinates.
                    bool all = face.m_nCount == outline.size();
                    for (uint32_t k = 0; k < face.m_nCount && all; ++k)
                    {
                        const XVector& v = record.m_Vertices[face.m_pIndices[k]];
                        all = std::any_of(outline.begin(), outline.end(), [&v](const XVector& p) {
                            return p.x == v.x && p.y == v.y && p.z == v.z;
                        });
                    }
                    if (all)
                        return true;
                }
            }
            return false;
        }

        // A loop whose first three points give no plane starts at the first
        // point from which three do.
        PointList StartAtCorner(PointList outline)
        {
            // A corner spans when the plane through points i, i + 1 and i + 2 is finite, both
            // edges at i + 1 have length, and the sine of the angle between them, |in × out| over
            // |in| |out|, is at least 1e-3.
            const auto spans = [&outline](size_t i) {
                const size_t n = outline.size();
                Plane plane;
                plane.FromPoints(outline[(i + 2) % n], outline[(i + 1) % n], outline[i]);
                const XVector in = outline[i] - outline[(i + 1) % n], out = outline[(i + 2) % n] - outline[(i + 1) % n];
                const float lengths = Length(in) * Length(out);
                return std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz) &&
                       std::isfinite(plane.d) && lengths > 0.0f && Length(Cross(in, out)) / lengths >= 1e-3f;
            };
            // If no corner spans, the loop comes back unrotated as well.
            if (outline.size() < 3 || spans(0))
                return outline;
            for (size_t i = 1; i < outline.size(); ++i)
            {
                if (spans(i))
                {
                    // Rotating keeps the cyclic order and makes point i the first.
                    std::rotate(outline.begin(), outline.begin() + std::ptrdiff_t(i), outline.end());
                    break;
                }
            }
            return outline;
        }

        // Links the cells' portals; answers the printed lines.
        std::string LinkPortals(std::vector<Cell>& cells)
        {
            std::string printed;
            for (size_t i = 0; i < cells.size(); ++i)
            {
                for (Portal* portal : cells[i].m_Portals)
                {
                    // Every portal gets its owner, whether it links or not.
                    portal->m_pCell = &cells[i];
                    // Only the searching portal's own twin is checked. A candidate that is already
                    // linked can still be taken, so a later cell can replace a link, as one of the
                    // special cases exercises.
                    if (portal->m_pTwin)
                    {
                        continue;
                    }
                    const XVector centre = portal->GetCentre();
                    bool linked = false;
                    // Only later cells are searched, so portals of the same cell are never paired,
                    // and each pair is found from its earlier cell.
                    for (size_t k = i + 1; k < cells.size() && !linked; ++k)
                    {
                        for (Portal* other : cells[k].m_Portals)
                        {
                            // The distance limit is a strict 0.1. A NaN distance, from a NaN
                            // centre or from infinity minus infinity, fails the comparison and
                            // never links.
                            if (Length(centre - other->GetCentre()) < 0.1f)
                            {
                                portal->m_pTwin = other;
                                other->m_pTwin = portal;
                                // One line is printed for each link made, including one that
                                // replaces an earlier link.
                                printed += "FoundMatch\n";
                                linked = true;
                                // The first match within a cell ends the search of that cell, and
                                // linked ends the search of the later cells.
                                break;
                            }
                        }
                    }
                }
            }
            return printed;
        }
    }

    // Builds the record's portals both ways and compares lines and outlines.
    void ExpectSamePortals(const MeshRecord& record)
    {
        const literal::Openings expected = literal::FindPortals(record);
        Cell cell;
        // The reference lets the checks read the cell's list after FindPortals has filled it.
        const std::vector<Portal*>& portals = cell.m_Portals;
        std::ostringstream printed;
        FindPortals(record, cell.m_Portals, &printed);
        EXPECT_EQ(expected.printed, printed.str());
        // ASSERT returns from this helper only. It keeps the loop from indexing past a shorter
        // list.
        ASSERT_EQ(expected.outlines.size(), portals.size());
        for (size_t p = 0; p < portals.size(); ++p)
        {
            SCOPED_TRACE("portal " + std::to_string(p));
            EXPECT_PRED_FORMAT2(SamePoints, portals[p]->m_Vertices, expected.outlines[p]);
        }
    }

    // What BuildCell finds: the rim loops wherever the rule keeps them, and
    // flat openings wherever it finds them plane by plane. Answers whether
    // the rule kept the loops.
    bool ExpectSameOpeningsWhereLoopsStand(const MeshRecord& record)
    {
        literal::Openings expected = literal::FindPortals(record);
        // The reference loops are rotated first, because the real loops are expected to begin at a
        // corner that spans a plane.
        for (PointList& outline : expected.outlines)
            outline = literal::StartAtCorner(outline);
        Cell cell;
        std::ostringstream printed;
        FindOpenings(record, cell.m_Portals, &printed);
        EXPECT_EQ(expected.printed, printed.str());
        if (!literal::NeedsPlanes(record, expected.outlines))
        {
            EXPECT_EQ(expected.outlines.size(), cell.m_Portals.size());
            // The loop runs to the smaller count, so a count mismatch is reported once without
            // reading past either list.
            for (size_t p = 0; p < std::min(expected.outlines.size(), cell.m_Portals.size()); ++p)
            {
                SCOPED_TRACE("portal " + std::to_string(p));
                EXPECT_PRED_FORMAT2(SamePoints, cell.m_Portals[p]->m_Vertices, expected.outlines[p]);
            }
            return true;
        }
        // A cell the plane search cannot take (not convex, say) keeps its loops.
        const bool kept = expected.outlines.size() == cell.m_Portals.size() &&
                          std::equal(expected.outlines.begin(), expected.outlines.end(), cell.m_Portals.begin(),
                                     [](const PointList& outline, const Portal* portal) {
                                         // SamePoints is called here as a plain predicate. Its
                                         // message is thrown away, so the expression texts are
                                         // left empty.
                                         return bool(SamePoints("", "", outline, portal->m_Vertices));
                                     });
        if (!kept)
        {
            // When the plane search changed the openings, each new one must pass NeedsPlanes on
            // its own: at least three points, flat, with the cell on one side, and not a face's
            // outline.
            for (const Portal* portal : cell.m_Portals)
            {
                EXPECT_GE(portal->m_Vertices.size(), 3u);
                EXPECT_FALSE(literal::NeedsPlanes(record, {portal->m_Vertices}))
                    << "a new opening is flat and no face's outline";
            }
        }
        // Returning false says the plane search ran. The box-level test requires true.
        return false;
    }

    // A record over `vertices` distinct points with the given faces.
    MeshRecord Record(size_t vertices, const std::vector<std::vector<uint32_t>>& faces)
    {
        MeshRecord record;
        for (size_t v = 0; v < vertices; ++v)
        {
            // x = v keeps the points distinct, and the other two coordinates keep them off one
            // line. For v = 3 the point is (3, 2, 0).
            record.m_Vertices.push_back(P(float(v), float(v * v % 7), float(v % 3)));
        }
        for (const std::vector<uint32_t>& indices : faces)
        {
            MeshFace face;
            // The copy writes indices.size() entries through m_pIndices, after SetCount has been
            // given that count.
            SetCount(face, uint32_t(indices.size()));
            std::copy(indices.begin(), indices.end(), face.m_pIndices.get());
            record.m_Faces.push_back(std::move(face));
        }
        return record;
    }

    // Where each portal sits: (cell, place in the cell's list).
    using Place = std::pair<long, long>;

    // Places let two separate builds be compared, since their portal pointers differ. -1 stands
    // for no twin and -2 for a pointer found in no cell, so neither can equal a real place.
    Place PlaceOf(const std::vector<Cell>& cells, const Portal* portal)
    {
        if (!portal)
        {
            return {-1, -1};
        }
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const std::vector<Portal*>& list = cells[i].m_Portals;
            const auto it = std::find(list.begin(), list.end(), portal);
            if (it != list.end())
            {
                return {long(i), long(it - list.begin())};
            }
        }
        return {-2, -2};
    }

    // Both builds made the same twins and set the same owners.
    void ExpectSameLinks(const std::vector<Cell>& expected, const std::vector<Cell>& actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(expected[i].m_Portals.size(), actual[i].m_Portals.size());
            for (size_t p = 0; p < expected[i].m_Portals.size(); ++p)
            {
                const Portal& e = *expected[i].m_Portals[p];
                const Portal& a = *actual[i].m_Portals[p];
                EXPECT_EQ(PlaceOf(expected, e.m_pTwin), PlaceOf(actual, a.m_pTwin)) << "cell " << i << " portal " << p;
                // Owners are compared as indices, by their distance from the start of their own
                // vector.
                EXPECT_EQ(e.m_pCell - expected.data(), a.m_pCell - actual.data()) << "cell " << i << " portal " << p;
            }
        }
    }

    // Cells holding hand-made portals, each outline given by its points.
    using PortalSpec = std::vector<PointList>;

    std::vector<Cell> MakeCells(const std::vector<PortalSpec>& spec)
    {
        // The cells are sized once and never resized. Each portal made with new is handed to its
        // cell to own.
        std::vector<Cell> cells(spec.size());
        for (size_t i = 0; i < spec.size(); ++i)
        {
            for (const PointList& outline : spec[i])
            {
                Portal* portal = new Portal;
                portal->m_Vertices = outline;
                cells[i].m_Portals.push_back(portal);
            }
        }
        return cells;
    }

    // Links the same portals both ways and compares; answers the lines.
    std::string ExpectSameLinking(const std::vector<PortalSpec>& spec)
    {
        // Two independent copies are made, so each linker sets twins only on its own portals.
        std::vector<Cell> expected = MakeCells(spec);
        std::vector<Cell> actual = MakeCells(spec);
        const std::string printed = literal::LinkPortals(expected);
        std::ostringstream actualPrinted;
        LinkPortals(actual, &actualPrinted);
        EXPECT_EQ(printed, actualPrinted.str());
        ExpectSameLinks(expected, actual);
        return printed;
    }

    // Loads a level file with the real build and with the rule on the same
    // records, and compares everything the build produces.
    void ExpectSameLevel(const std::string& text)
    {
        // The file is removed when this helper returns.
        const TempFile file(text);
        LevelModel model;
        std::string error;
        // The model holds the file's records unbuilt, so the rule runs on exactly the records that
        // LoadLevel builds.
        ASSERT_TRUE(ReadLevelModel(file.Path(), model, error)) << error;
        std::vector<Cell> expected(model.size());
        std::string printed;
        for (size_t i = 0; i < model.size(); ++i)
        {
            const literal::Openings openings = literal::FindPortals(*model[i]);
            // The edge lines of every record come before any linking line, the order the
            // comparison with LoadLevel's output expects.
            printed += openings.printed;
            for (const PointList& outline : openings.outlines)
            {
                Portal* portal = new Portal;
                portal->m_Vertices = outline;
                expected[i].m_Portals.push_back(portal);
            }
        }
        printed += literal::LinkPortals(expected);

        std::vector<Cell> actual;
        std::ostringstream actualPrinted;
        // LoadLevel prints only when it is given a stream.
        ASSERT_TRUE(LoadLevel(file.Path(), actual, &actualPrinted));
        EXPECT_EQ(printed, actualPrinted.str());
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(expected[i].m_Portals.size(), actual[i].m_Portals.size()) << "cell " << i;
            for (size_t p = 0; p < expected[i].m_Portals.size(); ++p)
            {
                EXPECT_PRED_FORMAT2(SamePoints, actual[i].m_Portals[p]->m_Vertices,
                                    expected[i].m_Portals[p]->m_Vertices);
            }
        }
        ExpectSameLinks(expected, actual);
    }

    std::string GridLevelText(int columns, int rows, unsigned shuffleSeed)
    {
        BoxLevel level = MakeGridLevel(columns, rows);
        // Seed 0 keeps the generated order. Any other seed shuffles the cells, which changes the
        // record order, the edge order and which cell searches first.
        if (shuffleSeed != 0)
        {
            std::mt19937 random(shuffleSeed);
            std::shuffle(level.m_Cells.begin(), level.m_Cells.end(), random);
        }
        std::ostringstream text;
        std::string error;
        // This uses EXPECT rather than ASSERT, because ASSERT can only be used in functions
        // returning void.
        EXPECT_TRUE(level.Write(text, error)) << error;
        return text.str();
    }
}

TEST(LevelBuildReference, EdgeListCountsLikeTheScan)
{
    // The fixed seed makes every trial the same on each run.
    std::mt19937 random(11);
    for (int trial = 0; trial < 200; ++trial)
    {
        // The range cycles from 1 to 40, so small ranges repeat edges often. Every third trial
        // also allows negative vertex numbers.
        const int range = 1 + trial % 40;
        std::uniform_int_distribution<int32_t> vertex(trial % 3 == 0 ? -range : 0, range);
        std::vector<Edge> expected;
        // The constructor argument runs through 0 to 4 across the trials.
        EdgeList actual(size_t(trial % 5));
        for (int n = 0; n < 300; ++n)
        {
            const int32_t a = vertex(random), b = vertex(random);
            literal::AddEdge(a, b, expected);
            AddEdge(a, b, actual);
        }
        // Order and use counts are compared as well as the number of edges.
        ASSERT_EQ(expected.size(), actual.Edges().size()) << "trial " << trial;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(expected[i].m_nFrom, actual.Edges()[i].m_nFrom);
            EXPECT_EQ(expected[i].m_nTo, actual.Edges()[i].m_nTo);
            EXPECT_EQ(expected[i].m_nUses, actual.Edges()[i].m_nUses);
        }
    }
}

TEST(LevelBuildReference, RimsOfHandMadeShells)
{
    // Cube faces over 0 (0,0,0) 1 (0,0,1) 2 (1,0,1) 3 (1,0,0) 4 (0,1,0)
    // 5 (1,1,0) 6 (1,1,1) 7 (0,1,1).
    const std::vector<uint32_t> floor{0, 1, 2, 3}, ceiling{4, 5, 6, 7}, back{0, 3, 5, 4}, front{1, 7, 6, 2},
        left{0, 4, 7, 1}, right{3, 2, 6, 5};
    // Several cases leave no rim. In the two back-to-back floors every edge is used twice, and the
    // face {1, 1, 1} adds the edge (1, 1) three times.
    struct Case
    {
        const char* name;
        size_t vertices;
        std::vector<std::vector<uint32_t>> faces;
    } cases[] = {
        {"closed cube", 8, {floor, ceiling, back, front, left, right}},
        {"open at x = 1", 8, {floor, ceiling, back, front, left}},
        {"open at both ends", 8, {floor, ceiling, back, front}},
        {"faces in another order", 8, {front, left, ceiling, floor, back}},
        {"only the floor", 8, {floor}},
        {"two floors back to back", 8, {floor, {3, 2, 1, 0}}},
        {"an edge used three times", 8, {floor, {1, 0, 4}, {0, 1, 5}}},
        // Two triangles meeting at one vertex: vertex 0 starts and ends two rims.
        {"bow tie", 5, {{0, 1, 2}, {0, 3, 4}}},
        {"bow tie, second first", 5, {{0, 3, 4}, {0, 1, 2}}},
        {"repeated vertex", 4, {{0, 1, 1, 2}, {2, 3, 0}}},
        {"one point", 2, {{1, 1, 1}}},
        {"lone triangles", 9, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}},
    };
    for (const Case& c : cases)
    {
        // The case name is attached to any failure inside.
        SCOPED_TRACE(c.name);
        ExpectSamePortals(Record(c.vertices, c.faces));
    }
}

TEST(LevelBuildReference, RimsOfRandomFaceSoups)
{
    // Few vertices and many faces: vertices shared by several rims, edges
    // used once, twice, three times, faces with repeated vertices.
    std::mt19937 random(5);
    for (int trial = 0; trial < 600; ++trial)
    {
        // Between 3 and 15 vertices, with 1 to 12 faces of 3 to 6 sides and indices free to repeat
        // within a face.
        const uint32_t vertices = 3 + uint32_t(trial % 13);
        std::uniform_int_distribution<uint32_t> vertex(0, vertices - 1);
        std::uniform_int_distribution<size_t> faceCount(1, 12), sides(3, 6);
        std::vector<std::vector<uint32_t>> faces(faceCount(random));
        for (std::vector<uint32_t>& face : faces)
        {
            face.resize(sides(random));
            for (uint32_t& index : face)
            {
                index = vertex(random);
            }
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        const MeshRecord record = Record(vertices, faces);
        ExpectSamePortals(record);
        // The result is ignored, since a random soup may or may not need the plane search.
        ExpectSameOpeningsWhereLoopsStand(record);
    }
}

TEST(LevelBuildReference, RimsOfGeneratedCellsWithShuffledFaces)
{
    std::mt19937 random(9);
    // The shipped test level and a 3 by 2 grid, both built from boxes.
    const BoxLevel levels[] = {MakeTestLevel(), MakeGridLevel(3, 2)};
    for (const BoxLevel& level : levels)
    {
        for (size_t i = 0; i < level.m_Cells.size(); ++i)
        {
            MeshRecord record;
            std::string error;
            ASSERT_TRUE(level.MakeMesh(i, record, error)) << error;
            SCOPED_TRACE(level.m_Cells[i].m_Name);
            ExpectSamePortals(record);
            EXPECT_TRUE(ExpectSameOpeningsWhereLoopsStand(record)) << "a hole in a wall keeps its loop";
            // Shuffling the faces changes the edge order and the chains, so both builds are
            // checked again on the new order.
            std::shuffle(record.m_Faces.begin(), record.m_Faces.end(), random);
            ExpectSamePortals(record);
            EXPECT_TRUE(ExpectSameOpeningsWhereLoopsStand(record));
        }
    }
}

TEST(LevelBuildReference, LinkingAtTheDistanceLimit)
{
    // Pairs straddling grid boundaries of every kind, at 0.0999 (linked) and
    // 0.1001 (not) along an axis and along diagonals.
    const float starts[] = {0.0f,    0.2f,    0.249999f, 0.25f, -0.05f, -0.25f, 0.875f, 0.9f,  0.95f, 0.125f,
                            0.1249f, -0.875f, 1000.125f, -3.7f, 1.0f,   -1.0f,  0.91f,  0.09f, 2.92f, -2.08f};
    const XVector directions[] = {P(1, 0, 0),  P(-1, 0, 0),           P(0, 1, 0),
                                  P(0, 0, -1), Normalise(P(1, 1, 0)), Normalise(P(1, -1, 1))};
    const struct
    {
        float distance;
        bool linked;
    } distances[] = {{0.0999f, true}, {0.1001f, false}, {0.05f, true}, {0.2f, false}};
    for (float start : starts)
    {
        for (const XVector& direction : directions)
        {
            for (const auto& d : distances)
            {
                // The start is spread over all three axes with mixed signs.
                const XVector a = P(start, -start, 2.0f * start);
                const XVector b = a + direction * d.distance;
                // Each of two cells holds a one-point outline, so each portal's centre is that
                // point.
                const std::string printed = ExpectSameLinking({{{a}}, {{b}}});
                // Near 1000 the float steps are about 1e-4, the size of the margin around 0.1, so
                // the result is not checked against the expected link there. Only agreement with
                // the rule is checked.
                if (std::fabs(start) < 100.0f)
                {
                    EXPECT_EQ(d.linked ? "FoundMatch\n" : "", printed)
                        << start << " " << d.distance << " along " << direction.x << "," << direction.y << ","
                        << direction.z;
                }
            }
        }
    }
}

TEST(LevelBuildReference, LinkingSpecialCases)
{
    // Infinite and NaN centres are built from these.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<PortalSpec> cells;
    } cases[] = {
        {"one opening shared by three cells", {{{P(1, 0.5f, 0.5f)}}, {{P(1, 0.5f, 0.5f)}}, {{P(1, 0.5f, 0.5f)}}}},
        {"three cells, the first takes the second", {{{P(0, 0, 0)}}, {{P(0.05f, 0, 0)}}, {{P(0.02f, 0, 0)}}}},
        {"a later match replaces a link", {{{P(0, 0, 0)}}, {{P(0.12f, 0, 0)}}, {{P(0.06f, 0, 0)}}}},
        {"partners in the same cell are not linked", {{{P(0, 0, 0)}, {P(0, 0, 0)}}}},
        {"unlinked portals", {{{P(0, 0, 0)}}, {{P(5, 0, 0)}}, {}, {{P(0, 5, 0)}}}},
        {"empty outline", {{PointList{}}, {PointList{}}, {{P(0, 0, 0)}}}},
        {"non-finite centres", {{{P(inf, 0, 0)}, {P(nan, 0, 0)}}, {{P(inf, 0, 0)}, {P(nan, 0, 0)}}}},
        {"huge centres", {{{P(3e38f, 0, 0)}, {P(-3e38f, 1e30f, 0)}}, {{P(3e38f, 0, 0)}, {P(-3e38f, 1e30f, 0)}}}},
        {"centre is the mean of the outline",
         {{{P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1)}}, {{P(0, 0.5f, 0.5f)}}}},
    };
    for (const Case& c : cases)
    {
        // The case name is attached to any failure inside.
        SCOPED_TRACE(c.name);
        ExpectSameLinking(c.cells);
    }
}

TEST(LevelBuildReference, LinkingRandomCrowds)
{
    // Centres crowded around a few points, so that most portals have several
    // candidates within and just beyond the distance, some linked already.
    std::mt19937 random(3);
    // These offsets sit on, just inside and just beyond the 0.1 limit.
    const float offsets[] = {0.0f, 0.0999f, -0.0999f, 0.1001f, -0.1001f, 0.05f, 0.1f, 0.125f, 0.2499f};
    std::uniform_int_distribution<size_t> pick(0, sizeof offsets / sizeof offsets[0] - 1);
    std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
    for (int trial = 0; trial < 300; ++trial)
    {
        const int points = 1 + trial % 6;
        std::uniform_int_distribution<int> point(0, points - 1), portals(0, 4);
        // Between 1 and 30 cells, each with up to 4 one-point portals.
        std::vector<PortalSpec> cells(size_t(1 + trial % 30));
        for (PortalSpec& cell : cells)
        {
            for (int n = portals(random); n > 0; --n)
            {
                // The bases are multiples of 0.25, far enough apart that crowding happens around
                // each one.
                const float base = 0.25f * float(point(random));
                XVector centre = P(base, 1.0f - base, base * 3.0f);
                // Even trials use the exact offsets, and odd trials use random jitter of up to
                // 0.15 on every axis.
                if (trial % 2 == 0)
                {
                    centre.x += offsets[pick(random)];
                    centre.z += offsets[pick(random)] * 0.5f;
                }
                else
                {
                    centre.x += jitter(random);
                    centre.y += jitter(random);
                    centre.z += jitter(random);
                }
                cell.push_back({centre});
            }
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        ExpectSameLinking(cells);
    }
}

TEST(LevelBuildReference, WholeLevelsInAnyRecordOrder)
{
    // A 4 by 3 grid in generated order first, then a 5 by 4 grid under four different shuffles.
    ExpectSameLevel(GridLevelText(4, 3, 0));
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectSameLevel(GridLevelText(5, 4, seed));
    }
    std::ostringstream shipped;
    std::string error;
    ASSERT_TRUE(MakeTestLevel().Write(shipped, error)) << error;
    ExpectSameLevel(shipped.str());
    // Each named shape level is written out and loaded like the others.
    for (const char* shape : {"window", "wide-row", "mixed"})
    {
        SCOPED_TRACE(shape);
        BoxLevel level;
        ASSERT_TRUE(MakeShapeLevel(shape, level));
        std::ostringstream text;
        ASSERT_TRUE(level.Write(text, error)) << error;
        ExpectSameLevel(text.str());
    }
    // An opening that three cubes share, and a cube whose portal has no partner.
    ExpectSameLevel(CubeRecord(ALL_FACES & ~RIGHT, 0.0f, "a") + CubeRecord(ALL_FACES & ~LEFT, 1.0f, "b") +
                    CubeRecord(ALL_FACES & ~LEFT, 1.0f, "c") + CubeRecord(ALL_FACES & ~FRONT, 7.0f, "d"));
}
