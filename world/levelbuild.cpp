// Level build: cells from mesh records, portals from rim edges, and portal
// pairing. The build runs once at start-up and uses plain linear scans, which
// suit levels of a few dozen cells.
#include "world/levelbuild.h"

#include <cassert>
#include <cmath>
#include <iostream>
#include <string>

namespace
{
    bool IsFinite(const Plane& plane)
    {
        return std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz) &&
               std::isfinite(plane.d);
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

void FindPortals(const MeshRecord& record, std::vector<Portal*>& portals, CellEdges* pEdges)
{
    std::vector<Edge> edges;
    for (const MeshFace& face : record.m_Faces)
    {
        const uint32_t* indices = face.m_pIndices.get();
        const uint32_t count = face.m_nCount;
        // Each side is entered against the face's winding, so a rim edge runs
        // the way the portal outline is chained.
        for (uint32_t k = 1; k < count; ++k)
        {
            AddEdge(int32_t(indices[k]), int32_t(indices[k - 1]), edges);
        }
        AddEdge(int32_t(indices[0]), int32_t(indices[count - 1]), edges);
    }
    std::cout << "\nEDGES At start " << edges.size() << std::endl;
    if (pEdges)
    {
        pEdges->m_Edges = edges;
    }

    // An edge used by exactly one face lies on the rim of an opening; inner
    // edges (two uses) and over-used ones are dropped.
    size_t kept = 0;
    for (const Edge& edge : edges)
    {
        if (edge.m_nUses == 1)
        {
            edges[kept++] = edge;
        }
    }
    edges.resize(kept);
    std::cout << "EDGES At end " << edges.size() << std::endl;

    std::vector<Edge> chain;
    while (!edges.empty())
    {
        chain.assign(1, edges.front());
        edges.erase(edges.begin());

        // Grow the chain backwards: an edge that ends where a chain edge
        // starts goes in front of it. Restart after every insertion.
        bool found = true;
        while (found)
        {
            found = false;
            for (size_t e = 0; e < edges.size() && !found; ++e)
            {
                for (size_t l = 0; l < chain.size(); ++l)
                {
                    if (chain[l].m_nFrom == edges[e].m_nTo)
                    {
                        chain.insert(chain.begin() + l, edges[e]);
                        edges.erase(edges.begin() + e);
                        found = true;
                        break;
                    }
                }
            }
        }

        // Reversing the chain's start vertices gives an outline that runs
        // clockwise seen from inside the cell.
        Portal* portal = new Portal;
        portal->m_Vertices.reserve(chain.size());
        for (const Edge& edge : chain)
        {
            const XVector& v = record.m_Vertices[uint32_t(edge.m_nFrom)];
            portal->m_Vertices.insert(portal->m_Vertices.begin(), XVector(v.x, v.y, v.z, 1.0f));
        }
        portals.push_back(portal);
        if (pEdges)
        {
            pEdges->m_Rims.push_back(chain);
        }
    }
}

void BuildCell(const MeshRecord& record, Cell& cell, CellEdges* pEdges)
{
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
        cell.m_Polygons.push_back(polygon);
    }
    FindPortals(record, cell.m_Portals, pEdges);
}

void LinkPortals(std::vector<Cell>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i)
    {
        for (Portal* portal : cells[i].m_Portals)
        {
            portal->m_pCell = &cells[i];
            if (portal->m_pTwin)
            {
                continue;
            }
            const XVector centre = portal->GetCentre();
            bool linked = false;
            for (size_t k = i + 1; k < cells.size() && !linked; ++k)
            {
                for (Portal* other : cells[k].m_Portals)
                {
                    // The first partner wins; one that an earlier portal
                    // already took is taken over.
                    if (Length(centre - other->GetCentre()) < 0.1f)
                    {
                        portal->m_pTwin = other;
                        other->m_pTwin = portal;
                        std::cout << "FoundMatch" << std::endl;
                        linked = true;
                        break;
                    }
                }
            }
        }
    }
}

void ReleaseLevel(std::vector<Cell>& cells)
{
    for (Cell& cell : cells)
    {
        for (Portal* portal : cell.m_Portals)
        {
            delete portal;
        }
        cell.m_Portals.clear();
    }
    cells.clear();
}

bool LoadLevel(const char* fileName, std::vector<Cell>& cells)
{
    LevelModel model;
    std::string error;
    if (!ReadLevelModel(fileName, model, error))
    {
        std::cerr << error << std::endl;
        return false;
    }
    cells.resize(model.size());
    for (size_t i = 0; i < model.size(); ++i)
    {
        BuildCell(*model[i], cells[i]);
        std::string reason;
        if (!CheckPortals(cells[i], reason))
        {
            std::cerr << "Level file \"" << fileName << "\", mesh record " << (i + 1) << " \"" << model[i]->m_Name
                      << "\": " << reason << std::endl;
            ReleaseLevel(cells);
            return false;
        }
    }
    // The records are not read again once the cells are built.
    model.clear();
    LinkPortals(cells);
    return true;
}
