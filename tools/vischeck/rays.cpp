// quorlin-vischeck's rays (see rays.h).
#include "tools/vischeck/rays.h"

#include <cmath>

#include "objects/camera.h"
#include "world/cell.h"
#include "world/portal.h"

namespace
{
    // Faces of a cell a ray leaves it through at the same point, within
    // this of the nearest: the wall pieces around an opening share its
    // plane, and the one whose outline holds the point is the face.
    const float kSamePlane = 1e-4f;
    // A ray goes through at most this many cells (a hall of mirrors of
    // openings would otherwise never end).
    const size_t kMostCells = 4096;

    // Whether the point, on the plane with the normal, lies within the
    // outline (counter-clockwise seen from the normal's side when ccw).
    bool Holds(const XVector* corners, size_t count, const XVector& normal, const XVector& point, bool ccw)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const XVector& a = corners[i];
            const XVector& b = corners[i + 1 < count ? i + 1 : 0];
            const float side = Dot(Cross(b - a, point - a), normal);
            if (ccw ? side < -1e-5f : side > 1e-5f)
                return false;
        }
        return true;
    }
}

size_t Vischeck::RayCells::Trace(const Camera& camera, std::vector<char>& reached)
{
    m_vEye = camera.m_vPosition;
    m_vForward = camera.GetForward();
    m_vUp = camera.GetUp();
    m_vRight = Normalise(Cross(m_vForward, m_vUp));
    m_fSlope = std::tan(camera.m_fFov / 360.0f * 3.14159265f);
    m_fAspect = camera.GetAspect();
    m_fNear = camera.GetFrameNear();
    m_pStart = camera.GetCell();
    m_Paths.clear();
    m_PathIndex.clear();
    m_PixelPaths.assign(size_t(m_nSize) * size_t(m_nSize), 0);
    reached.assign(m_Cells.size(), 0);
    m_pReached = &reached;
    m_nReached = 0;
    if (m_bEveryPixel)
    {
        for (int y = 0; y < m_nSize; ++y)
        {
            for (int x = 0; x < m_nSize; ++x)
                Mark(PathAt(x, y));
        }
    }
    else
        Block(0, 0, m_nSize - 1, m_nSize - 1);
    return m_nReached;
}

void Vischeck::RayCells::Follow(const XVector& direction, std::vector<const void*>& faces, uint32_t& beforeNear) const
{
    faces.clear();
    beforeNear = 0;
    const float nearAlong = m_fNear / Dot(direction, m_vForward);
    const Cell* cell = m_pStart;
    while (cell && faces.size() < kMostCells)
    {
        float leave = INFINITY;
        for (const Polygon& wall : cell->m_Polygons)
        {
            const float along = Dot(wall.m_Plane.GetNormal(), direction);
            if (along < 0.0f)
                leave = std::min(leave, -wall.m_Plane.Distance(m_vEye) / along);
        }
        for (const Portal* portal : cell->m_Portals)
        {
            const Plane plane = portal->GetPlane();
            const float along = Dot(plane.GetNormal(), direction);
            if (along < 0.0f)
                leave = std::min(leave, -plane.Distance(m_vEye) / along);
        }
        if (!(leave < INFINITY))
            return; // a cell open to the sky: the ray never leaves it
        if (!(leave > nearAlong))
            ++beforeNear;
        const XVector exit = m_vEye + direction * leave;
        // An opening whose outline holds the exit point takes the ray on;
        // otherwise the wall piece that holds it ends the ray.
        const Portal* through = nullptr;
        for (const Portal* portal : cell->m_Portals)
        {
            const Plane plane = portal->GetPlane();
            const float along = Dot(plane.GetNormal(), direction);
            if (along < 0.0f && -plane.Distance(m_vEye) / along < leave + kSamePlane * std::max(1.0f, leave) &&
                Holds(portal->m_Vertices.data(), portal->m_Vertices.size(), plane.GetNormal(), exit, false))
            {
                through = portal;
                break;
            }
        }
        if (through && through->GetLinkedCell())
        {
            faces.push_back(through);
            cell = through->GetLinkedCell();
            continue;
        }
        const void* end = through;
        XVector corners[64];
        for (const Polygon& wall : cell->m_Polygons)
        {
            const float along = Dot(wall.m_Plane.GetNormal(), direction);
            if (end || !(along < 0.0f) ||
                !(-wall.m_Plane.Distance(m_vEye) / along < leave + kSamePlane * std::max(1.0f, leave)))
                continue;
            const size_t count = std::min<size_t>(wall.m_Indices.size(), 64);
            for (size_t i = 0; i < count; ++i)
                corners[i] = cell->m_Vertices[wall.m_Indices[i]];
            if (Holds(corners, count, wall.m_Plane.GetNormal(), exit, true))
                end = &wall;
        }
        // Where no face holds the exit point (a crack between faces), the
        // cell itself stands for the end.
        faces.push_back(end ? end : cell);
        return;
    }
}

uint32_t Vischeck::RayCells::PathAt(int x, int y)
{
    uint32_t& slot = m_PixelPaths[size_t(y) * size_t(m_nSize) + size_t(x)];
    if (slot != 0)
        return slot - 1;
    const float across = (2.0f * (float(x) + 0.5f) / float(m_nSize) - 1.0f) * m_fSlope * m_fAspect;
    const float upward = (1.0f - 2.0f * (float(y) + 0.5f) / float(m_nSize)) * m_fSlope;
    const XVector direction = Normalise(m_vForward + m_vRight * across + m_vUp * upward);
    Path path;
    Follow(direction, path.m_Faces, path.m_nBeforeNear);
    const auto found = m_PathIndex.find(std::make_pair(path.m_Faces, path.m_nBeforeNear));
    if (found != m_PathIndex.end())
    {
        slot = found->second + 1;
        return found->second;
    }
    m_PathIndex[std::make_pair(path.m_Faces, path.m_nBeforeNear)] = uint32_t(m_Paths.size());
    // The cells along it: the eye's, then each behind an opening crossed.
    path.m_Cells.push_back(m_pStart);
    for (size_t i = 0; i + 1 < path.m_Faces.size(); ++i)
        path.m_Cells.push_back(static_cast<const Portal*>(path.m_Faces[i])->GetLinkedCell());
    m_Paths.push_back(path);
    slot = uint32_t(m_Paths.size());
    return uint32_t(m_Paths.size() - 1);
}

void Vischeck::RayCells::Mark(uint32_t index)
{
    Path& path = m_Paths[index];
    if (path.m_bMarked)
        return;
    path.m_bMarked = true;
    for (size_t i = path.m_nBeforeNear; i < path.m_Cells.size(); ++i)
    {
        char& mark = (*m_pReached)[size_t(path.m_Cells[i] - m_Cells.data())];
        if (!mark)
        {
            mark = 1;
            ++m_nReached;
        }
    }
}

void Vischeck::RayCells::Block(int x0, int y0, int x1, int y1)
{
    const uint32_t a = PathAt(x0, y0), b = PathAt(x1, y0), c = PathAt(x0, y1), d = PathAt(x1, y1);
    if (a == b && a == c && a == d)
    {
        Mark(a);
        return;
    }
    if (x1 - x0 <= 1 && y1 - y0 <= 1)
    {
        Mark(a);
        Mark(b);
        Mark(c);
        Mark(d);
        return;
    }
    const int xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    if (x1 - x0 <= 1)
    {
        Block(x0, y0, x1, ym);
        Block(x0, ym, x1, y1);
        return;
    }
    if (y1 - y0 <= 1)
    {
        Block(x0, y0, xm, y1);
        Block(xm, y0, x1, y1);
        return;
    }
    Block(x0, y0, xm, ym);
    Block(xm, y0, x1, ym);
    Block(x0, ym, xm, y1);
    Block(xm, ym, x1, y1);
}
