// quorlin-vischeck's floor for a pass: the cells the picture's rays reach.
//
// Per pixel, the ray from the eye through the pixel's centre is followed
// through the openings it crosses, cell by cell, until it meets a wall;
// every cell it is in beyond the near plane counts. No pass that walks
// through openings and misses nothing can enter fewer: a cell that no face
// of shows can still be one a ray passes through.
//
// Not every ray is followed. The rays that leave cell after cell through
// the same faces (openings, then the wall they end at) form a convex set of
// the picture: each face's picture is convex. So when the rays through the
// four corners of a block of pixels all leave through the same faces, with
// as many cells before the near plane, every ray of the block does; only
// blocks whose corners differ are split, down to single pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "libmath/vector.h"

class Cell;
class Camera;

namespace Vischeck
{
    class RayCells
    {
    public:
        RayCells(const std::vector<Cell>& cells, int size) : m_Cells(cells), m_nSize(size) {}

        // Marks in reached (one entry per cell) the cells the rays of the
        // camera's picture, size x size pixels, reach; answers how many.
        size_t Trace(const Camera& camera, std::vector<char>& reached);
        // Follows every pixel's ray instead of splitting blocks: the slow,
        // literal count that the tests hold the blocks to.
        void SetEveryPixel(bool every) { m_bEveryPixel = every; }

    private:
        // The faces the ray through pixel (x, y) leaves its cells by, and how
        // many of its cells lie before the near plane, as an index into
        // m_Paths (traced once per pixel).
        uint32_t PathAt(int x, int y);
        void Follow(const XVector& direction, std::vector<const void*>& faces, uint32_t& beforeNear) const;
        void Block(int x0, int y0, int x1, int y1);
        void Mark(uint32_t path);

        const std::vector<Cell>& m_Cells;
        int m_nSize;
        bool m_bEveryPixel = false;
        // This picture's eye and axes.
        XVector m_vEye, m_vForward, m_vRight, m_vUp;
        float m_fSlope = 0.0f, m_fAspect = 1.0f, m_fNear = 0.0f;
        const Cell* m_pStart = nullptr;
        // Each distinct path once: its faces (openings, then the wall; a
        // face is its portal or polygon), its cells, and how many lie
        // before the near plane.
        struct Path
        {
            std::vector<const void*> m_Faces;
            std::vector<const Cell*> m_Cells;
            uint32_t m_nBeforeNear = 0;
            bool m_bMarked = false;
        };
        std::vector<Path> m_Paths;
        std::map<std::pair<std::vector<const void*>, uint32_t>, uint32_t> m_PathIndex;
        std::vector<uint32_t> m_PixelPaths; // per pixel, its path + 1; 0 not traced yet
        std::vector<char>* m_pReached = nullptr;
        size_t m_nReached = 0;
    };
}
