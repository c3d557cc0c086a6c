// Fuzz target: bytes as a Quake III map, through the BSP reader and the
// parsing of its entity text. Every refusal must be one line. A map that is
// read is then walked as its users walk it, every index followed without a
// check of their own (the vectors' at() would hide the fault the sanitizer
// is here to see), so that an index the reader let through shows up as a
// read outside a vector.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/level/bspcells.h"
#include "tools/level/bspfile.h"
#include "world/levelfile.h"

namespace
{
    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            std::fprintf(stderr, "bsp_fuzz: %s\n", what);
            std::abort();
        }
    }

    void CheckRefusal(const std::string& error)
    {
        Check(!error.empty(), "a refusal without a reason");
        Check(error.find('\n') == std::string::npos, "a refusal of more than one line");
    }

    // Follows every index the reader promises is sound; returns a sum so
    // that the reads are not optimized away.
    double Walk(const BspFile& bsp)
    {
        double sum = 0;
        std::vector<int32_t> stack{0};
        size_t nReached = 0;
        while (!stack.empty())
        {
            const BspNode& node = bsp.m_Nodes[size_t(stack.back())];
            stack.pop_back();
            Check(++nReached <= bsp.m_Nodes.size(), "the tree reaches more nodes than the map has");
            sum += bsp.m_Planes[size_t(node.m_nPlane)].m_fDistance;
            for (int32_t child : node.m_Children)
            {
                if (child >= 0)
                {
                    stack.push_back(child);
                    continue;
                }
                const BspLeaf& leaf = bsp.m_Leaves[size_t(-(child + 1))];
                for (int32_t i = 0; i < leaf.m_nLeafBrushes; ++i)
                {
                    const BspBrush& brush =
                        bsp.m_Brushes[size_t(bsp.m_LeafBrushes[size_t(leaf.m_nFirstLeafBrush + i)])];
                    sum += bsp.m_Shaders[size_t(brush.m_nShader)].m_nContentFlags;
                    for (int32_t s = 0; s < brush.m_nSides; ++s)
                    {
                        const BspBrushSide& side = bsp.m_BrushSides[size_t(brush.m_nFirstSide + s)];
                        sum += bsp.m_Planes[size_t(side.m_nPlane)].m_Normal[0] +
                               bsp.m_Shaders[size_t(side.m_nShader)].m_nSurfaceFlags;
                    }
                }
                for (int32_t i = 0; i < leaf.m_nLeafSurfaces; ++i)
                    sum += bsp.m_Surfaces[size_t(bsp.m_LeafSurfaces[size_t(leaf.m_nFirstLeafSurface + i)])].m_nType;
                if (leaf.m_nCluster >= 0 && bsp.m_nClusters > 0)
                    sum += bsp.m_Visibility[size_t(leaf.m_nCluster) * size_t(bsp.m_nRowBytes) +
                                            size_t(bsp.m_nClusters - 1) / 8];
            }
        }
        for (const BspSurface& surface : bsp.m_Surfaces)
        {
            sum += bsp.m_Shaders[size_t(surface.m_nShader)].m_nSurfaceFlags;
            for (int32_t i = 0; i < surface.m_nMeshIndices; ++i)
            {
                const int32_t index = bsp.m_MeshIndices[size_t(surface.m_nFirstMeshIndex + i)];
                sum += bsp.m_Vertices[size_t(surface.m_nFirstVertex + index)].m_Position[2];
            }
            if (surface.m_nType == BSP_SURFACE_PATCH)
            {
                const int32_t last = surface.m_PatchSize[0] * surface.m_PatchSize[1] - 1;
                sum += bsp.m_Vertices[size_t(surface.m_nFirstVertex + last)].m_Position[0];
            }
        }
        // The leaves that hold a few of the vertices: the descent ends.
        for (size_t i = 0; i < bsp.m_Vertices.size() && i < 16; ++i)
        {
            const auto& p = bsp.m_Vertices[i].m_Position;
            const int32_t leaf = BspLeafAt(bsp, {p[0], p[1], p[2]});
            sum += bsp.m_Leaves[size_t(leaf)].m_nArea;
        }
        for (const BspModel& model : bsp.m_Models)
        {
            for (int32_t i = 0; i < model.m_nBrushes; ++i)
                sum += bsp.m_Brushes[size_t(model.m_nFirstBrush + i)].m_nSides;
            for (int32_t i = 0; i < model.m_nSurfaces; ++i)
                sum += bsp.m_Surfaces[size_t(model.m_nFirstSurface + i)].m_nVertices;
        }
        return sum;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BspFile bsp;
    std::string error;
    if (!ReadBsp(data, size, bsp, error))
    {
        CheckRefusal(error);
        return 0;
    }
    volatile double sum = Walk(bsp);
    (void)sum;

    std::vector<BspEntity> entities;
    error.clear();
    if (!ParseBspEntities(bsp.m_Entities, entities, error))
        CheckRefusal(error);

    // The cells the import makes: a refusal in one line, or records whose
    // every face and opening names a vertex of its own record.
    std::vector<MeshRecord> records;
    BspCellsReport report;
    error.clear();
    if (!MakeBspCells(bsp, records, report, error))
    {
        CheckRefusal(error);
        return 0;
    }
    Check(!records.empty() && report.m_Clusters.size() == records.size(), "cells without their clusters");
    for (const MeshRecord& record : records)
    {
        for (const std::vector<MeshFace>* faces : {&record.m_Faces, &record.m_Openings})
        {
            for (const MeshFace& face : *faces)
            {
                Check(face.m_nCount >= 3, "a face of under 3 corners");
                for (uint32_t i = 0; i < face.m_nCount; ++i)
                    Check(face.m_pIndices[i] < record.m_Vertices.size(), "a corner outside its record");
            }
        }
    }
    return 0;
}
