// Cell drawing, the wall tests that keep the camera off the walls, and the
// ownership of the cell's portals.
#include "world/cell.h"

#include <cmath>
#include <utility>

#include <GL/gl.h>

#include "world/portal.h"

Cell::~Cell() { DeletePortals(); }

void Cell::DeletePortals()
{
    for (Portal* portal : m_Portals)
    {
        delete portal;
    }
    m_Portals.clear();
}

Cell::Cell(Cell&& other) noexcept
    : m_Vertices(std::move(other.m_Vertices)), m_Polygons(std::move(other.m_Polygons)),
      m_Portals(std::move(other.m_Portals)), m_Objects(std::move(other.m_Objects)),
      m_pVisibility(std::move(other.m_pVisibility)), m_nCell(other.m_nCell)
{
    other.m_Portals.clear();
}

Cell& Cell::operator=(Cell&& other) noexcept
{
    if (this != &other)
    {
        DeletePortals();
        m_Vertices = std::move(other.m_Vertices);
        m_Polygons = std::move(other.m_Polygons);
        m_Portals = std::move(other.m_Portals);
        m_Objects = std::move(other.m_Objects);
        m_pVisibility = std::move(other.m_pVisibility);
        m_nCell = other.m_nCell;
        other.m_Portals.clear();
    }
    return *this;
}

void Cell::Draw() const
{
    for (const Polygon& polygon : m_Polygons)
    {
        glBegin(GL_POLYGON);
        glNormal3f(polygon.m_Plane.nx, polygon.m_Plane.ny, polygon.m_Plane.nz);
        for (uint16_t index : polygon.m_Indices)
        {
            const XVector& v = m_Vertices[index];
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
}

namespace
{
    // Walls around a doorway are cut into pieces that share one plane; the
    // pieces are built from the same corner numbers, so their planes agree to
    // within rounding.
    bool SamePlane(const Plane& a, const Plane& b)
    {
        return std::fabs(a.nx - b.nx) + std::fabs(a.ny - b.ny) + std::fabs(a.nz - b.nz) < 1e-4f &&
               std::fabs(a.d - b.d) < 1e-3f;
    }

    bool InOpening(const Plane& wall, const Plane* opening) { return opening && SamePlane(wall, *opening); }
}

bool Cell::IsClear(const XVector& point, float margin, const Plane* opening) const
{
    for (const Polygon& polygon : m_Polygons)
    {
        if (polygon.m_Plane.Distance(point) < margin && !InOpening(polygon.m_Plane, opening))
        {
            return false;
        }
    }
    return true;
}

bool Cell::Slide(const XVector& point, const XVector& direction, XVector& accumulator, float margin,
                 const Plane* opening) const
{
    const Plane* touched = nullptr; // the wall met so far
    for (const Polygon& polygon : m_Polygons)
    {
        const Plane& plane = polygon.m_Plane;
        if (!(plane.Distance(point) < margin))
        {
            continue;
        }
        if (InOpening(plane, opening) || (touched && SamePlane(plane, *touched)))
        {
            continue;
        }
        if (touched)
        {
            accumulator.x = 0.0f;
            accumulator.z = 0.0f;
            return false;
        }
        // The wall's horizontal tangent is (-nz, 0, nx); t is the direction's
        // component along it.
        const float t = (-plane.nz) * direction.x + plane.nx * direction.z;
        accumulator.x += t * (-plane.nz);
        accumulator.z += t * plane.nx;
        touched = &plane;
    }
    return !touched;
}
