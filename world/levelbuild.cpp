// Level build: cells from mesh records, portals from rim edges, and portal
// pairing. Every step is a lookup rather than a scan, so the build grows with
// the size of the level, in any record order, while finding exactly the
// portals, outlines and pairs (and printing the lines) that plain scans over
// every edge and every portal would.
#include "world/levelbuild.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iostream>
#include <queue>
#include <string>
#include <utility>

#include "libutil/quote.h"
#include "world/cell.h"
#include "world/levelfile.h"
#include "world/levelvisibility.h"
#include "world/openplan.h"
#include "world/portal.h"
#include "world/portalgrid.h"

namespace
{
    bool IsFinite(const Plane& plane)
    {
        return std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz) && std::isfinite(plane.d);
    }

    bool CheckPortals(const Cell& cell, std::string& reason)
    {
        for (size_t i = 0; i < cell.m_Portals.size(); ++i)
        {
            if (!CheckPortal(*cell.m_Portals[i], reason))
            {
                reason = "opening " + std::to_string(i + 1) + ": " + reason;
                return false;
            }
        }
        return true;
    }

    // Chains a cell's rim edges into loops, one loop per opening. A chain
    // starts with the first edge left in the list; then, over and
    // over, the first edge of the list that ends where some chain edge starts
    // goes in directly before the first such chain edge, until no edge of the
    // list ends where a chain edge starts. A chain only grows, so an edge that
    // can join stays able to: the edges ending at a vertex are queued by list
    // place when a chain edge starting there joins, and the lowest place
    // queued is the edge that joins next. On a well-formed rim that edge
    // always goes in at the front of the chain, found at once; only a vertex
    // that several rims share makes the search walk further along.
    class RimChains
    {
    public:
        explicit RimChains(const std::vector<Edge>& rim) : m_Rim(rim), m_Taken(rim.size(), false)
        {
            assert(rim.size() < UINT32_MAX);
            std::vector<uint32_t> byEnd(rim.size());
            for (size_t e = 0; e < rim.size(); ++e)
            {
                byEnd[e] = uint32_t(e);
            }
            std::stable_sort(byEnd.begin(), byEnd.end(),
                             [&rim](uint32_t a, uint32_t b) { return rim[a].m_nTo < rim[b].m_nTo; });
            m_Ends.reserve(rim.size());
            for (size_t k = 0; k < byEnd.size(); ++k)
            {
                if (k == 0 || rim[byEnd[k]].m_nTo != rim[byEnd[k - 1]].m_nTo)
                {
                    m_Ends.push_back(End{rim[byEnd[k]].m_nTo, uint32_t(k), 0});
                }
            }
            m_ByEnd.swap(byEnd);
            std::vector<uint32_t> ready;
            ready.reserve(rim.size());
            m_Ready = ReadyQueue(std::greater<uint32_t>(), std::move(ready));
        }

        // The next chain, last edge first; false once every edge is chained.
        bool Next(std::vector<Edge>& reversed)
        {
            while (m_nFirst < m_Rim.size() && m_Taken[m_nFirst])
            {
                ++m_nFirst;
            }
            if (m_nFirst == m_Rim.size())
            {
                return false;
            }
            ++m_nChain;
            reversed.clear();
            Take(m_nFirst, reversed, 0);
            while (!m_Ready.empty())
            {
                const uint32_t e = m_Ready.top();
                m_Ready.pop();
                if (m_Taken[e])
                {
                    continue;
                }
                size_t at = reversed.size();
                while (reversed[at - 1].m_nFrom != m_Rim[e].m_nTo)
                {
                    --at;
                    assert(at > 0);
                }
                Take(e, reversed, at);
            }
            return true;
        }

    private:
        // The rim edges that end at one vertex: m_ByEnd from m_nBegin up to
        // the next End's, and the chain that last queued them.
        struct End
        {
            int32_t m_nVertex;
            uint32_t m_nBegin;
            uint32_t m_nChain;
        };

        void Take(size_t e, std::vector<Edge>& reversed, size_t at)
        {
            m_Taken[e] = true;
            reversed.insert(reversed.begin() + std::ptrdiff_t(at), m_Rim[e]);
            const int32_t start = m_Rim[e].m_nFrom;
            std::vector<End>::iterator end = std::lower_bound(m_Ends.begin(), m_Ends.end(), start,
                                                              [](const End& a, int32_t v) { return a.m_nVertex < v; });
            if (end == m_Ends.end() || end->m_nVertex != start || end->m_nChain == m_nChain)
            {
                return;
            }
            end->m_nChain = m_nChain;
            const size_t stop = end + 1 == m_Ends.end() ? m_ByEnd.size() : (end + 1)->m_nBegin;
            for (size_t k = end->m_nBegin; k < stop; ++k)
            {
                if (!m_Taken[m_ByEnd[k]])
                {
                    m_Ready.push(m_ByEnd[k]);
                }
            }
        }

        const std::vector<Edge>& m_Rim;
        std::vector<bool> m_Taken;
        std::vector<uint32_t> m_ByEnd; // list places sorted by end vertex
        std::vector<End> m_Ends;       // by vertex
        using ReadyQueue = std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>>;
        ReadyQueue m_Ready;  // lowest list place first
        size_t m_nFirst = 0; // no edge before this place is left
        uint32_t m_nChain = 0;
    };
}

// The reader has checked faces; a portal, though, is whatever loop of rim
// edges a malformed shell leaves, and the camera and the traversal need a
// plane from its first three points.
bool CheckPortal(const Portal& portal, std::string& reason)
{
    if (portal.m_Vertices.size() < 3)
    {
        reason = "its rim has only " + std::to_string(portal.m_Vertices.size()) +
                 " edge(s); the faces around it do not close";
        return false;
    }
    if (!IsFinite(portal.GetPlane()))
    {
        reason = "its first three rim points are collinear and give no plane";
        return false;
    }
    return true;
}

namespace
{
    // One progress line, ended and flushed so that it shows at once.
    void PrintEdgeCount(std::ostream* pProgress, const char* text, size_t count)
    {
        if (pProgress)
        {
            *pProgress << text << count << std::endl;
        }
    }

    // Every edge of the record's faces with its number of uses, in the order
    // the edges were first entered.
    std::vector<Edge> CountEdges(const MeshRecord& record)
    {
        size_t sides = 0;
        for (const MeshFace& face : record.m_Faces)
        {
            sides += face.m_nCount;
        }
        // A closed shell uses every edge twice.
        EdgeList list(sides / 2 + 1);
        for (const MeshFace& face : record.m_Faces)
        {
            const uint32_t* indices = face.m_pIndices.get();
            const uint32_t count = face.m_nCount;
            // Each side is entered against the face's winding, so a rim edge
            // runs the way the portal outline is chained.
            for (uint32_t k = 1; k < count; ++k)
            {
                AddEdge(int32_t(indices[k]), int32_t(indices[k - 1]), list);
            }
            AddEdge(int32_t(indices[0]), int32_t(indices[count - 1]), list);
        }
        return list.Release();
    }

    // An edge used by exactly one face lies on the rim of an opening; inner
    // edges (two uses) and over-used ones are dropped, the order of the rest
    // kept.
    void KeepRimEdges(std::vector<Edge>& edges)
    {
        size_t kept = 0;
        for (const Edge& edge : edges)
        {
            if (edge.m_nUses == 1)
            {
                edges[kept++] = edge;
            }
        }
        edges.resize(kept);
    }

    // Appends one portal per chain of the rim edges; pRims, when given,
    // receives each chain in chain order.
    void ChainPortals(const MeshRecord& record, const std::vector<Edge>& rim, std::vector<Portal*>& portals,
                      std::vector<std::vector<Edge>>* pRims)
    {
        RimChains chains(rim);
        std::vector<Edge> reversed;
        reversed.reserve(rim.size());
        while (chains.Next(reversed))
        {
            // The chain's start vertices in reverse chain order run clockwise
            // seen from inside the cell.
            Portal* portal = new Portal;
            portal->m_Vertices.reserve(reversed.size());
            for (const Edge& edge : reversed)
            {
                const XVector& v = record.m_Vertices[uint32_t(edge.m_nFrom)];
                portal->m_Vertices.push_back(XVector(v.x, v.y, v.z, 1.0f));
            }
            portals.push_back(portal);
            if (pRims)
            {
                pRims->emplace_back(reversed.rbegin(), reversed.rend());
            }
        }
    }
}

namespace
{
    // Below this sine of the angle at the middle one, three points give a
    // plane that the next rounding can turn anywhere.
    const float kThinCornerSine = 1e-3f;

    // Turns an outline whose first three points give no plane, or one that
    // the next rounding can turn anywhere, to start at the first point from
    // which they give one; any other outline stays as it is.
    void StartAtCorner(Portal& portal)
    {
        PointList& outline = portal.m_Vertices;
        const auto spans = [&outline](size_t start) {
            Plane plane;
            plane.FromPoints(outline[(start + 2) % outline.size()], outline[(start + 1) % outline.size()],
                             outline[start]);
            return IsFinite(plane) && CornerSine(outline, start) >= kThinCornerSine;
        };
        if (outline.size() < 3 || spans(0))
        {
            return;
        }
        for (size_t start = 1; start < outline.size(); ++start)
        {
            if (spans(start))
            {
                std::rotate(outline.begin(), outline.begin() + std::ptrdiff_t(start), outline.end());
                return;
            }
        }
    }

    // Twins may stand a little apart along their normal (a gap the camera
    // crosses), but across it their corners are the same: closer than this.
    const float kSameCorner = 0.01f;

    // Distance from p to the nearest side of the closed outline, measured
    // across the normal given (along it, anything goes).
    float OutlineDistance(const XVector& p, const PointList& outline, const XVector& normal)
    {
        float best = INFINITY;
        for (size_t i = 0; i < outline.size(); ++i)
        {
            const XVector& a = outline[i];
            const XVector ab = outline[i + 1 < outline.size() ? i + 1 : 0] - a;
            const float length2 = Dot(ab, ab);
            const float t = length2 > 0.0f ? std::min(1.0f, std::max(0.0f, Dot(p - a, ab) / length2)) : 0.0f;
            XVector off = p - (a + ab * t);
            off = off - normal * Dot(off, normal);
            best = std::min(best, Length(off));
        }
        return best;
    }

    // Whether two portals whose centres meet cover the same opening: every
    // corner of each lies on the other's outline, seen along the normal. A
    // neighbour's opening cut from a longer side can share its centre with
    // a piece of that side and no more; the overlap rule pairs those. And
    // twins face each other: across a sliver of a cell thinner than the
    // pairing distance, its two sides both meet a neighbour's opening.
    // Outlines of fewer than three points, or without a plane, have no shape
    // to compare.
    bool AreSameOpening(const Portal& a, const Portal& b)
    {
        if (a.m_Vertices.size() < 3 || b.m_Vertices.size() < 3)
        {
            return true;
        }
        const Plane plane = a.GetPlane();
        if (!IsFinite(plane))
        {
            return true;
        }
        const XVector normal = plane.GetNormal();
        const Plane other = b.GetPlane();
        if (IsFinite(other) && !(Dot(normal, other.GetNormal()) < 0.0f))
        {
            return false;
        }
        for (int side = 0; side < 2; ++side)
        {
            const PointList& from = side == 0 ? a.m_Vertices : b.m_Vertices;
            const PointList& to = side == 0 ? b.m_Vertices : a.m_Vertices;
            for (const XVector& p : from)
            {
                if (!(OutlineDistance(p, to, normal) < kSameCorner))
                {
                    return false;
                }
            }
        }
        return true;
    }

    // The rim loops as portals, as FindPortals makes them; rim receives the
    // rim edges.
    // chain false counts and tells the rim edges without making portals of
    // them (a record that lists its openings).
    void FindRimPortals(const MeshRecord& record, std::vector<Portal*>& portals, std::ostream* pProgress,
                        CellEdges* pEdges, std::vector<Edge>& rim, bool chain = true)
    {
        rim = CountEdges(record);
        PrintEdgeCount(pProgress, "\nEDGES At start ", rim.size());
        if (pEdges)
        {
            pEdges->m_Edges = rim;
        }
        KeepRimEdges(rim);
        PrintEdgeCount(pProgress, "EDGES At end ", rim.size());
        if (chain)
            ChainPortals(record, rim, portals, pEdges ? &pEdges->m_Rims : nullptr);
    }
}

namespace
{
    // A listed opening starts at the corner whose triangle with its two
    // successors is the largest: a long, narrow opening of a map's tree has
    // its plane from its first three float corners, and the widest of them
    // tilts it the least.
    void StartAtWidestCorner(Portal& portal)
    {
        PointList& outline = portal.m_Vertices;
        const size_t n = outline.size();
        size_t best = 0;
        double largest = -1.0;
        for (size_t i = 0; i < n; ++i)
        {
            const XVector &a = outline[i], &b = outline[(i + 1) % n], &c = outline[(i + 2) % n];
            const double ux = double(a.x) - b.x, uy = double(a.y) - b.y, uz = double(a.z) - b.z;
            const double vx = double(c.x) - b.x, vy = double(c.y) - b.y, vz = double(c.z) - b.z;
            const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
            const double area = cx * cx + cy * cy + cz * cz;
            if (area > largest)
            {
                largest = area;
                best = i;
            }
        }
        std::rotate(outline.begin(), outline.begin() + long(best), outline.end());
    }
}

void FindPortals(const MeshRecord& record, std::vector<Portal*>& portals, std::ostream* pProgress, CellEdges* pEdges)
{
    std::vector<Edge> rim;
    FindRimPortals(record, portals, pProgress, pEdges, rim);
}

void FindOpenings(const MeshRecord& record, std::vector<Portal*>& portals, std::ostream* pProgress,
                  CellEdges* pEdges)
{
    std::vector<Edge> rim;
    const size_t first = portals.size();
    if (!record.m_Openings.empty())
    {
        // The record lists its openings: its rim edges are only told.
        FindRimPortals(record, portals, pProgress, pEdges, rim, false);
        for (const MeshFace& opening : record.m_Openings)
        {
            // Wound as a face, counter-clockwise seen from inside; a portal
            // runs the other way.
            Portal* portal = new Portal;
            for (uint32_t i = opening.m_nCount; i-- > 0;)
            {
                const XVector& v = record.m_Vertices[opening.m_pIndices[i]];
                portal->m_Vertices.push_back(XVector(v.x, v.y, v.z, 1.0f));
            }
            StartAtWidestCorner(*portal);
            portals.push_back(portal);
        }
        return;
    }
    FindRimPortals(record, portals, pProgress, pEdges, rim);
    // A loop can start on a straight side (a cut across a door's side puts a
    // point there): it starts at its first corner instead, so that its first
    // three points give its plane.
    for (size_t p = first; p < portals.size(); ++p)
    {
        StartAtCorner(*portals[p]);
    }
    if (!RimsNeedPlanes(record, portals.data() + first, portals.data() + portals.size()))
    {
        return;
    }
    // A rim loop bent through two planes, or one that is a face's outline:
    // the openings are the uncovered parts of the cell's planes instead.
    std::vector<Portal*> found;
    if (!FindPlaneOpenings(record, rim, found))
    {
        return;
    }
    for (size_t p = first; p < portals.size(); ++p)
    {
        delete portals[p];
    }
    portals.resize(first);
    portals.insert(portals.end(), found.begin(), found.end());
    if (pEdges)
    {
        pEdges->m_Rims.clear();
    }
}

void BuildCell(const MeshRecord& record, Cell& cell, std::ostream* pProgress, CellEdges* pEdges)
{
    cell.m_Vertices.reserve(record.m_Vertices.size());
    cell.m_Polygons.reserve(record.m_Faces.size());
    for (const XVector& v : record.m_Vertices)
    {
        cell.m_Vertices.push_back(XVector(v.x, v.y, v.z, 1.0f));
    }
    for (const MeshFace& face : record.m_Faces)
    {
        assert(face.m_nCount >= 3);
        Polygon polygon;
        polygon.m_Indices.reserve(face.m_nCount);
        for (uint32_t i = 0; i < face.m_nCount; ++i)
        {
            polygon.m_Indices.push_back(uint16_t(face.m_pIndices[i] & 0xFFFFu));
        }
        const std::vector<XVector>& v = record.m_Vertices;
        polygon.m_Plane.FromPoints(v[face.m_pIndices[0]], v[face.m_pIndices[1]], v[face.m_pIndices[2]]);
        cell.m_Polygons.push_back(std::move(polygon));
    }
    FindOpenings(record, cell.m_Portals, pProgress, pEdges);
}

void LinkPortals(std::vector<Cell>& cells, std::ostream* pProgress)
{
    // Every portal numbered in linking order (cell order, then portal order),
    // its centre taken once.
    std::vector<Portal*> portals;
    std::vector<XVector> centres;
    std::vector<size_t> firstOfCell(cells.size() + 1, 0);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        firstOfCell[i] = portals.size();
        for (Portal* portal : cells[i].m_Portals)
        {
            portals.push_back(portal);
            centres.push_back(portal->GetCentre());
        }
    }
    firstOfCell[cells.size()] = portals.size();
    const PortalGrid grid(centres);

    for (size_t i = 0; i < cells.size(); ++i)
    {
        for (size_t p = firstOfCell[i]; p < firstOfCell[i + 1]; ++p)
        {
            Portal* portal = portals[p];
            portal->m_pCell = &cells[i];
            if (portal->m_pTwin)
            {
                continue;
            }
            // Only later cells are searched. The first partner wins (the
            // nearest, for an outline with a shape); one that an earlier
            // portal already took is taken over.
            size_t match = grid.FirstNear(centres[p], firstOfCell[i + 1]);
            while (match != PortalGrid::NOT_FOUND && !AreSameOpening(*portal, *portals[match]))
            {
                match = grid.FirstNear(centres[p], match + 1);
            }
            // An opening with a shape takes the nearest of those that meet
            // it: across a strip thinner than the pairing distance, the
            // opening on the strip's far side meets it too.
            if (match != PortalGrid::NOT_FOUND && portal->m_Vertices.size() >= 3)
            {
                float nearest = Length(centres[match] - centres[p]);
                for (size_t other = grid.FirstNear(centres[p], match + 1); other != PortalGrid::NOT_FOUND;
                     other = grid.FirstNear(centres[p], other + 1))
                {
                    const float distance = Length(centres[other] - centres[p]);
                    if (distance < nearest && AreSameOpening(*portal, *portals[other]))
                    {
                        nearest = distance;
                        match = other;
                    }
                }
            }
            if (match != PortalGrid::NOT_FOUND)
            {
                portal->m_pTwin = portals[match];
                portals[match]->m_pTwin = portal;
                if (pProgress)
                {
                    *pProgress << "FoundMatch" << std::endl;
                }
            }
        }
    }
    // Openings still without a twin may face parts of several neighbours.
    LinkSideBySide(cells, portals, firstOfCell, pProgress);
}

bool LoadLevel(const char* fileName, std::vector<Cell>& cells, std::ostream* pProgress)
{
    LevelModel model;
    LevelVisibility visibility;
    std::string error;
    if (!ReadLevelModel(fileName, model, error, &visibility))
    {
        std::cerr << error << std::endl;
        return false;
    }
    cells.resize(model.size());
    for (size_t i = 0; i < model.size(); ++i)
    {
        BuildCell(*model[i], cells[i], pProgress);
        std::string reason;
        if (!CheckPortals(cells[i], reason))
        {
            std::cerr << "Level file \"" << QuoteText(fileName) << "\", mesh record " << (i + 1) << " \""
                      << QuoteText(model[i]->m_Name) << "\": " << reason << std::endl;
            cells.clear();
            return false;
        }
    }
    // The records are not read again once the cells are built.
    model.clear();
    LinkPortals(cells, pProgress);
    if (visibility.IsPresent())
        AttachVisibility(cells, std::move(visibility));
    return true;
}

void AttachVisibility(std::vector<Cell>& cells, LevelVisibility visibility)
{
    assert((!visibility.IsPresent() || visibility.m_CellClusters.size() == cells.size()) &&
           "the visibility numbers the level's cells");
    assert(visibility.m_Rows.size() == size_t(visibility.m_nClusters) * size_t(visibility.m_nRowBytes) &&
           "a row for every cluster");
    assert((visibility.m_nRowBytes == 0 || visibility.m_nRowBytes >= (visibility.m_nClusters + 7) / 8) &&
           "a bit in every row for every cluster");
    assert(std::all_of(visibility.m_CellClusters.begin(), visibility.m_CellClusters.end(),
                       [&](int32_t cluster) { return cluster >= -1 && cluster < visibility.m_nClusters; }) &&
           "every cell's cluster is one of the level's");
    std::shared_ptr<const LevelVisibility> shared;
    if (visibility.IsPresent())
        shared = std::make_shared<const LevelVisibility>(std::move(visibility));
    for (size_t i = 0; i < cells.size(); ++i)
    {
        cells[i].m_pVisibility = shared;
        cells[i].m_nCell = uint32_t(i);
    }
}
