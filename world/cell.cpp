// Cell drawing and the wall tests that keep the camera off the walls.
#include "world/cell.h"

#include <GL/gl.h>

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

bool Cell::IsClear(const XVector& point, float margin) const
{
    for (const Polygon& polygon : m_Polygons)
    {
        if (polygon.m_Plane.Distance(point) < margin)
        {
            return false;
        }
    }
    return true;
}

bool Cell::Slide(const XVector& point, const XVector& direction, XVector& accumulator, float margin) const
{
    bool touched = false;
    for (const Polygon& polygon : m_Polygons)
    {
        const Plane& plane = polygon.m_Plane;
        if (!(plane.Distance(point) < margin))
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
        touched = true;
    }
    return !touched;
}
