// Camera: the view (orientation, projection, the near distance of each
// frame), the visibility pass it holds and the drawing of what that pass
// found. The settling against the cell is in cameramotion.cpp.
#include "objects/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "world/cell.h"
#include "world/portal.h"

std::vector<XVector> g_PortalViewPoints;
int32_t g_nWindowWidth = 1;
int32_t g_nWindowHeight = 1;

Camera::Camera(Cell* cell) : SceneObject(cell), PointerRegistry<Camera>(this), m_pPass(MakePass(VisibilityPass::Designed))
{
    m_nType = OBJ_CAMERA;
}

Camera::~Camera() = default;

void Camera::SetPosition(float x, float y, float z)
{
    m_vPosition.Set(x, y, z, 1.0f);
    m_vPrevPosition.Set(x, y, z, 1.0f);
}

void Camera::SetProjection(float fov, float nearDistance, float farDistance)
{
    m_fFov = fov;
    m_fNear = nearDistance;
    m_fFrameNear = nearDistance;
    m_fFar = farDistance;
}

void Camera::SetViewportFractions(float width, float height, float x, float y)
{
    m_fViewWidth = width;
    m_fViewHeight = height;
    m_fViewX = x;
    m_fViewY = y;
}

void Camera::Reset()
{
    m_Angles.SetX(0.0f);
    m_Angles.SetY(0.0f);
    m_Angles.SetZ(0.0f);
    m_vPosition.Set(0.0f, 0.0f, 0.0f, 1.0f);
}

void Camera::PlaceAt(Cell* cell, const XVector& position, float yaw)
{
    assert(cell);
    m_pCell = cell;
    SetPosition(position.x, position.y, position.z);
    m_Angles.SetX(0.0f);
    m_Angles.SetY(yaw);
    m_Angles.SetZ(0.0f);
}

const XMatrix& Camera::Rotation() const
{
    // Compared bit for bit: -0 and 0 turn the matrix differently, and a NaN
    // angle must not look changed on every call.
    static_assert(sizeof(XEulerAngles) == 4 * sizeof(float), "angles compared as raw bytes");
    if (!m_bRotationBuilt || std::memcmp(&m_RotatedAngles, &m_Angles, sizeof(XEulerAngles)) != 0)
    {
        m_Rotation = m_Angles.AsMatrix();
        m_RotatedAngles = m_Angles;
        m_bRotationBuilt = true;
    }
    return m_Rotation;
}

XVector Camera::GetForward() const { return Rotation() * XVector(0.0f, 0.0f, -1.0f, 1.0f); }

XVector Camera::GetUp() const { return Rotation() * XVector(0.0f, 1.0f, 0.0f, 1.0f); }

void Camera::MoveForward(float distance) { m_vPosition += GetForward() * distance; }

void Camera::MoveUp(float distance) { m_vPosition += GetUp() * distance; }

void Camera::GetPixelViewport(float& x, float& y, float& width, float& height) const
{
    x = float(g_nWindowWidth) * m_fViewX;
    y = float(g_nWindowHeight) * m_fViewY;
    width = float(g_nWindowWidth) * m_fViewWidth;
    height = float(g_nWindowHeight) * m_fViewHeight;
}

float Camera::GetAspect() const
{
    float x, y, width, height;
    GetPixelViewport(x, y, width, height);
    return width / height;
}

void Camera::ApplyView()
{
    float x, y, width, height;
    GetPixelViewport(x, y, width, height);
    glViewport(GLint(x), GLint(y), GLsizei(width), GLsizei(height));

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_fFov, GetAspect(), m_fFrameNear, m_fFar);

    // The controls turn only the yaw, so the pitch and roll angles are left
    // out of the view.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-m_Angles.GetY(), 0.0f, 1.0f, 0.0f);
    glTranslatef(-m_vPosition.x, -m_vPosition.y, -m_vPosition.z);
}

namespace
{
    // The nearest the near plane comes to the eye, however near a wall the
    // camera stands: nearer, a 24-bit depth buffer could no longer tell
    // faces a few hundredths apart at the far plane.
    const float kLeastNear = 0.001f;
    // Cells followed through openings within reach of the near rectangle.
    const size_t kMostNearCells = 16;

    // Distance from point to a wall, in space (not to its plane): the point
    // taken along the normal into the plane when that falls inside the
    // outline, else the nearest point of its edges.
    float DistanceToWall(const Cell& cell, const Polygon& wall, const XVector& point)
    {
        const float height = wall.m_Plane.UncountedDistance(point);
        const XVector normal = wall.m_Plane.GetNormal();
        const XVector onPlane = point - normal * height;
        bool inside = true;
        float nearest = INFINITY;
        const size_t n = wall.m_Indices.size();
        for (size_t i = 0; i < n; ++i)
        {
            const XVector& a = cell.m_Vertices[wall.m_Indices[i]];
            const XVector& b = cell.m_Vertices[wall.m_Indices[i + 1 < n ? i + 1 : 0]];
            const XVector edge = b - a;
            // Counter-clockwise seen from the normal's side: inside lies to
            // the left of every edge.
            if (Dot(Cross(edge, onPlane - a), normal) < 0.0f)
                inside = false;
            const float span = Dot(edge, edge);
            const float along = span > 0.0f ? std::min(std::max(Dot(point - a, edge) / span, 0.0f), 1.0f) : 0.0f;
            nearest = std::min(nearest, Length(point - (a + edge * along)));
        }
        return inside ? std::fabs(height) : nearest;
    }
}

float Camera::NearForPosition()
{
    // GL clips at the near plane, not at the eye: where a wall passes
    // between the eye and the near plane, the picture shows what lies
    // behind the wall (seen from there, the walls of the cells beyond face
    // away and are not drawn). No walk through openings can reach that, so
    // the near plane comes nearer instead, inside every wall: the picture's
    // near rectangle lies within reach of the eye, and every wall of the
    // camera's cell, and of the cells behind openings within that reach,
    // must lie beyond it.
    const float slope = std::tan(m_fFov * 0.5f * 3.14159265f / 180.0f);
    const float aspect = GetAspect();
    const float wide = slope * aspect;
    const float cornerReach = std::sqrt(1.0f + slope * slope + wide * wide);
    const float reach = m_fNear * cornerReach;

    float nearest = INFINITY;
    std::vector<const Cell*>& cells = m_NearCells;
    cells.clear();
    cells.push_back(m_pCell);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Cell& cell = *cells[i];
        for (const Polygon& wall : cell.m_Polygons)
        {
            // A wall whose plane lies out of reach is out of reach.
            if (std::fabs(wall.m_Plane.UncountedDistance(m_vPosition)) < reach)
                nearest = std::min(nearest, DistanceToWall(cell, wall, m_vPosition));
        }
        for (const Portal* portal : cell.m_Portals)
        {
            const Cell* next = portal->GetLinkedCell();
            if (!next || cells.size() >= kMostNearCells ||
                std::find(cells.begin(), cells.end(), next) != cells.end())
                continue;
            if (std::fabs(portal->GetPlane().UncountedDistance(m_vPosition)) < reach)
                cells.push_back(next);
        }
    }
    if (!(nearest < reach))
        return m_fNear;
    return std::max(nearest / cornerReach, kLeastNear);
}

void Camera::UpdateVisibility()
{
    g_PortalViewPoints.clear();
    UpdateCell();
    m_fFrameNear = NearForPosition();
    m_View.Set(m_vPosition, GetForward(), GetUp(), m_fFov, GetAspect(), m_fFrameNear);
    m_pPass->Run(m_View, m_pCell, m_Visible);
    g_PortalViewPoints.assign(m_Visible.m_ViewPoints.begin(), m_Visible.m_ViewPoints.end());
}

void Camera::VisitCell(const Frustum& frustum, Cell* cell)
{
    assert(cell);
    m_View.Set(m_vPosition, GetForward(), GetUp(), m_fFov, GetAspect(), m_fFrameNear);
    m_pPass->VisitCell(m_View, frustum, cell, m_Visible);
}

void Camera::SetPass(VisibilityPass pass)
{
    if (pass != m_pPass->Kind())
        m_pPass = MakePass(pass);
}

void Camera::DrawVisible()
{
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    for (const XVector& point : g_PortalViewPoints)
    {
        glVertex3f(m_vPosition.x, m_vPosition.y, m_vPosition.z);
        glVertex3f(point.x, point.y, point.z);
    }
    glEnd();
    glEnable(GL_LIGHTING);

    for (const Cell* cell : m_VisitedCells)
        cell->Draw();

    for (SceneObject* object : m_VisibleObjects)
    {
        void* part = nullptr;
        if (object->QueryInterface(IID_RENDER, &part) && part)
            static_cast<IRender*>(part)->Render();
    }
}

void UpdateAllCameras()
{
    for (Camera* camera : PointerRegistry<Camera>::ms_Pointers)
        camera->UpdateVisibility();
}
