// Camera: movement, settling against the cell, the portal visibility pass and
// the drawing of what that pass found.
#include "objects/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <functional>

#include "world/cell.h"
#include "world/portal.h"

std::vector<XVector> g_PortalViewPoints;
int32_t g_nWindowWidth = 1;
int32_t g_nWindowHeight = 1;

Camera::Camera(Cell* cell) : SceneObject(cell), PointerRegistry<Camera>(this) { m_nType = OBJ_CAMERA; }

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
    // The longest step settled in one go. The settling handles a step that
    // stays in the camera's cell or passes one opening into the next; a
    // frame's move longer than this (a stalled frame, a long replayed frame
    // time) is settled as a row of such steps, as that many short frames
    // would have moved. Half a unit is one frame's walk at 20 frames per
    // second, and far less than the shipped level's rooms and passages are
    // deep; frames shorter than that are settled exactly as before.
    const float kLongestSettleStep = 0.5f;
    // Bounds the work of one frame: a move longer than this many steps (far
    // beyond the far plane) is cut short where the steps end.
    const int kMostSettleSteps = 4096;
    // The shortest step a blocked step is settled again in (see SettleStep).
    const float kShortestSettleStep = 0.01f;
}

void Camera::UpdateCell()
{
    assert(m_pCell);

    const XVector move = m_vPosition - m_vPrevPosition;
    const float length = Length(move);
    if (!std::isfinite(length))
    {
        m_vPosition = m_vPrevPosition;
        return;
    }
    if (length <= kLongestSettleStep)
    {
        SettleStep();
        return;
    }

    const float steps = std::ceil(length / kLongestSettleStep);
    const int count = steps < float(kMostSettleSteps) ? int(steps) : kMostSettleSteps;
    const XVector step = steps < float(kMostSettleSteps) ? move / steps : move * (kLongestSettleStep / length);
    for (int i = 0; i < count; ++i)
    {
        m_vPosition = m_vPrevPosition + step;
        SettleStep();
    }
}

void Camera::SettleStep()
{
    const Crossing crossing = CrossPortals();
    if (crossing == Crossing::Refused)
        return;

    // The clearance margin is the length of the attempted move (a fast step is
    // held further off the walls than a slow one) and never less than the
    // camera's radius: nearer to a wall than its near plane, the camera would
    // see through the wall.
    const float length = Length(m_vPosition - m_vPrevPosition);
    const float margin = std::max(length, m_fRadius);
    if (crossing == Crossing::Crossed || (crossing == Crossing::InCell && IsClearAt(m_vPosition, margin)))
    {
        m_vPrevPosition = m_vPosition;
        return;
    }
    const XVector from = m_vPrevPosition;
    const XVector move = m_vPosition - from;
    SlideAlongWall(length, margin);

    // A step longer than the camera's radius is held its own length off
    // every wall, the floor and the ceiling among them, though it runs along
    // them: near the floor a walk at an ordinary frame rate would not move at
    // all. Where that leaves the camera standing, the step is settled again
    // as steps of the radius (of a hundredth of a unit for a camera without
    // one), as short frames would have moved it.
    const float shortStep = std::max(m_fRadius, kShortestSettleStep);
    if (length > shortStep && SamePosition(m_vPrevPosition, from))
    {
        const int count = int(std::ceil(length / shortStep));
        const XVector step = move / float(count);
        for (int i = 0; i < count; ++i)
        {
            m_vPosition = m_vPrevPosition + step;
            SettleStep();
        }
    }
}

Camera::Crossing Camera::CrossPortals()
{
    // A negative distance to a portal's plane (its normal points into this
    // cell) means the camera has passed through it, when the step met the
    // plane inside the opening; the first such portal decides.
    Crossing crossing = Crossing::InCell;
    for (const Portal* portal : m_pCell->m_Portals)
    {
        const Plane plane = portal->GetPlane();
        const float distance = plane.Distance(m_vPosition);
        if (distance < 0.0f)
        {
            // Having come through the twin into the gap between the two, the
            // camera stands in this opening until it has passed the twin's
            // plane again.
            const float before = plane.Distance(m_vPrevPosition);
            if (before <= 0.0f && !IsPast(*portal, distance, m_vPosition))
                continue;
            crossing = Crossing::Behind;
            // A long step (a slow frame) can pass the portal's plane beside
            // the opening, through the wall around it: only a step that meets
            // the plane inside the opening goes through.
            if (before > 0.0f)
            {
                const float along = before / (before - distance);
                const XVector meets = m_vPrevPosition + (m_vPosition - m_vPrevPosition) * along;
                if (!portal->Surrounds(meets))
                    continue;
            }
            Cell* next = portal->GetLinkedCell();
            if (!next)
            {
                // An opening with no cell behind it: refuse the move outright,
                // as if the camera had walked into a solid wall head on.
                m_vPosition = m_vPrevPosition;
                return Crossing::Refused;
            }
            // The camera passes only where it fits in the cell behind: a
            // step through the edge of an opening can end inside the wall
            // beside it. Otherwise the step is settled in this cell.
            Cell* from = m_pCell;
            m_pCell = next;
            if (IsClearAt(m_vPosition, m_fRadius))
                return Crossing::Crossed;
            m_pCell = from;
            return Crossing::Behind;
        }
    }
    return crossing;
}

void Camera::SlideAlongWall(float length, float margin)
{
    // Slide from the last accepted position along the wall, in the direction
    // of the part of the facing direction that runs along it. Two walls within
    // the margin give no slide at all. The slid position is accepted in turn
    // when it keeps the camera's radius off every wall and stays inside the
    // cell: measured again from the old position, the slide would shrink to a
    // standstill within a few frames.
    Plane doorway;
    const Plane* opening = FindOpening(m_vPosition, margin, doorway);
    XVector slide(0.0f, 0.0f, 0.0f, 1.0f);
    m_pCell->Slide(m_vPosition, GetForward(), slide, margin, opening);
    const XVector slid = m_vPrevPosition + slide * length;
    if (IsClearAt(slid, m_fRadius) && IsInsidePortals(slid))
        m_vPrevPosition = slid;
    m_vPosition = m_vPrevPosition;
}

const Plane* Camera::FindOpening(const XVector& point, float margin, Plane& doorway) const
{
    // A doorway is cut into a wall, and the wall's pieces lie in the plane of
    // the opening: a camera walking through the doorway comes within the
    // margin of that plane before it passes it. Standing in the opening means
    // within the margin of its plane as well as inside its outline: a doorway
    // further along the same line surrounds the camera too.
    for (const Portal* portal : m_pCell->m_Portals)
    {
        doorway = portal->GetPlane();
        const float distance = doorway.Distance(point);
        if (!IsPast(*portal, distance, point) && distance < margin && portal->Surrounds(point))
            return &doorway;
    }
    return nullptr;
}

bool Camera::IsClearAt(const XVector& point, float margin) const
{
    // While the camera stands in an opening, the wall pieces around it do not
    // hold it back.
    if (m_pCell->IsClear(point, margin))
        return true;
    Plane doorway;
    const Plane* opening = FindOpening(point, margin, doorway);
    return opening && m_pCell->IsClear(point, margin, opening);
}

bool Camera::IsInsidePortals(const XVector& point) const
{
    for (const Portal* portal : m_pCell->m_Portals)
    {
        if (IsPast(*portal, portal->GetPlane().Distance(point), point))
            return false;
    }
    return true;
}

bool Camera::IsPast(const Portal& portal, float distance, const XVector& point)
{
    // Openings are paired when their centres are near, not only when they
    // coincide: a level can leave a thin gap between the two, which belongs
    // to neither cell. A point behind both planes is in it, not past.
    return distance < 0.0f && !(portal.m_pTwin && portal.m_pTwin->GetPlane().Distance(point) < 0.0f);
}

namespace
{
    // The nearest the near plane comes to the eye, however near a wall the
    // camera stands: nearer, a 24-bit depth buffer could no longer tell
    // faces a few hundredths apart at the far plane.
    const float kLeastNear = 0.001f;
    // Cells followed through openings within reach of the near rectangle.
    const size_t kMostNearCells = 16;
    // An eye this near the plane of an opening of its cell, inside its
    // outline, stands in the opening: a hundredth of a unit is hundreds of
    // float steps at the coordinates of the largest maps, where the eye's
    // side of the plane and the outline's picture are no longer sure.
    const float kStandsInOpening = 0.01f;

    // Distance from point to a wall, in space (not to its plane): the point
    // taken along the normal into the plane when that falls inside the
    // outline, else the nearest point of its edges.
    float DistanceToWall(const Cell& cell, const Polygon& wall, const XVector& point)
    {
        const float height = wall.m_Plane.Distance(point);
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
            if (std::fabs(wall.m_Plane.Distance(m_vPosition)) < reach)
                nearest = std::min(nearest, DistanceToWall(cell, wall, m_vPosition));
        }
        for (const Portal* portal : cell.m_Portals)
        {
            const Cell* next = portal->GetLinkedCell();
            if (!next || cells.size() >= kMostNearCells ||
                std::find(cells.begin(), cells.end(), next) != cells.end())
                continue;
            if (std::fabs(portal->GetPlane().Distance(m_vPosition)) < reach)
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

    m_ViewFrustum.FromCamera(m_NearRectangle, m_vPosition, GetForward(), GetUp(), GetAspect(), m_fFov, m_fFrameNear);

    m_VisitedCells.clear();
    m_VisibleObjects.clear();
    for (SceneObject* object : m_pCell->m_Objects)
    {
        if (object->m_nType != OBJ_CAMERA && object->IsInFrustum(m_ViewFrustum))
            m_VisibleObjects.push_back(object);
    }
    m_VisitedCells.push_back(m_pCell);
    m_nCellWalks = 1;
    if (m_Pass == VisibilityPass::Exact)
    {
        StartExactWalk();
    }

    // The portals of the camera's own cell start from where the view's corner
    // rays meet the portal; deeper portals are classified against the volume
    // that reached them (VisitCell).
    for (const Portal* portal : m_pCell->m_Portals)
    {
        // An opening with no cell behind it shows nothing and adds no rays.
        Cell* next = portal->GetLinkedCell();
        if (!next)
            continue;
        m_ViewPoints.clear();
        portal->ViewThrough(m_vPosition, m_NearRectangle, m_ViewPoints, m_ViewFrustum, m_PortalView, m_Pass);
        // An eye standing in the opening, on its plane or a float's breadth
        // off it, sees through it every ray that leaves the cell on that
        // side: there the outline's picture is lost in rounding, and the
        // exact pass takes the whole picture through the opening instead.
        const float distance = portal->GetPlane().Distance(m_vPosition);
        const bool inOpening =
            m_Pass == VisibilityPass::Exact && distance < kStandsInOpening && portal->Surrounds(m_vPosition);
        if (m_PortalView.GetPlaneCount() < kPolygonVolumePlanes && !inOpening)
            continue;
        g_PortalViewPoints.insert(g_PortalViewPoints.end(), m_ViewPoints.begin(), m_ViewPoints.end());
        // Each portal of the camera's own cell is looked through once, and
        // only from here: no deeper walk can face it, the eye being inside.
        if (m_Pass == VisibilityPass::Exact)
        {
            // The eye is inside the cell: ahead of every portal of it, but
            // in the gap before a twin, where all of the picture may lie
            // beyond.
            ViewRect rect;
            if (inOpening || !(distance > 0.0f && PortalRect(*portal, distance, rect)))
                rect = m_WholeView;
            rect.Cut(m_WholeView);
            if (!rect.IsEmpty())
                GatherCell(next, rect, 0.0f);
        }
        else
            VisitCell(m_PortalView, next);
    }
    if (m_Pass == VisibilityPass::Exact)
        WalkGathered();

    // A cell walked on several paths (the exact pass) may list an object
    // more than once.
    std::sort(m_VisibleObjects.begin(), m_VisibleObjects.end(), std::less<SceneObject*>());
    m_VisibleObjects.erase(std::unique(m_VisibleObjects.begin(), m_VisibleObjects.end()), m_VisibleObjects.end());
}

void Camera::VisitCell(const Frustum& frustum, Cell* cell)
{
    assert(cell);
    if (m_Pass == VisibilityPass::Exact)
    {
        // From outside a pass, the cell is walked with all of the picture.
        const bool bOutermost = m_GatherQueue.empty() && m_nDepth == 0;
        if (bOutermost)
            StartExactWalk();
        GatherCell(cell, m_WholeView, 0.0f);
        if (bOutermost)
            WalkGathered();
        return;
    }
    // The designed pass enters each cell once, by the first path that reaches
    // it in depth-first order; this is also its only guard against cycles.
    if (HasVisitedCell(cell))
        return;
    m_VisitedCells.push_back(cell);
    ++m_nCellWalks;

    for (SceneObject* object : cell->m_Objects)
    {
        if (object->IsInFrustum(frustum))
            m_VisibleObjects.push_back(object);
    }

    // The facing direction is fixed for the whole walk: take it once at the
    // outermost call.
    if (m_nDepth == 0)
        m_vPassForward = GetForward();
    if (m_nDepth == m_VisitFrames.size())
        m_VisitFrames.emplace_back();
    VisitFrame& frame = m_VisitFrames[m_nDepth];
    frame.m_pCell = cell;
    ++m_nDepth;

    for (const Portal* portal : cell->m_Portals)
    {
        // A cell that would return at once is skipped first: the way back to
        // the cell just left is one such, and the test is cheaper than the
        // portal's plane.
        Cell* next = portal->GetLinkedCell();
        if (!next || HasVisitedCell(next))
            continue;
        // The facing direction is taken at every depth: a portal whose
        // normal runs clearly along it opens back toward the camera.
        if (!portal->Faces(m_vPassForward))
            continue;

        switch (frustum.Classify(portal->m_Vertices))
        {
        case OutlineClass::Inside:
        case OutlineClass::EdgeThrough:
            // An edge through the volume is taken as the whole outline in
            // view: more than is seen, never less.
            frame.m_Through.FromPolygon(m_vPosition, portal->m_Vertices);
            break;
        case OutlineClass::Straddling:
        case OutlineClass::Surrounds:
            frustum.Clip(frame.m_Clipped, portal->m_Vertices);
            // A clip that degenerates below a triangle leaves no opening.
            if (frame.m_Clipped.size() < 3)
                continue;
            frame.m_Through.FromPolygon(m_vPosition, frame.m_Clipped);
            break;
        case OutlineClass::Outside:
            continue;
        }
        VisitCell(frame.m_Through, next);
    }

    --m_nDepth;
}

// The exact pass.
//
// The designed pass enters a cell once, by the first path that reaches it,
// and so loses what other paths would show; in an open hall, where every
// cell is reached on many paths, it can lose most of the picture. Walking
// every path instead shows everything, but the paths to a far cell of an
// open hall grow exponentially with its size.
//
// This pass walks each cell with all that every path reaching it brings at
// once, as a rectangle of the picture: each portal covers a rectangle of it
// (around where its outline falls), and walking a cell with a rectangle, the
// pass gathers for the cell behind each portal the part of the portal's
// rectangle inside the walking one, into the rectangle around all that the
// cell was brought so far. A ray that is seen comes from the eye through
// every opening on its way, so whichever path brings it gathers it. The
// cells gathered wait in a queue and are walked nearest first (by the
// portal that brought them), so that most paths to a cell have gathered
// into it before it is walked. A path that brings more after that queues
// the cell again, with the rectangle around all of it; after kGatheredWalks
// walks the cell is walked once more with the whole picture, which holds
// whatever any path can bring, and is done.
//
// A rectangle is wider than the outlines that make it, so the pass enters
// some cells that no ray reaches, but it narrows at every portal on the
// way, and a cell is walked about once however many paths reach it.
namespace
{
    // Walks a cell with a rectangle that later paths widened at most this
    // many times, before walking it with the whole picture.
    const uint8_t kGatheredWalks = 2;
}

void Camera::ViewRect::Cut(const ViewRect& o)
{
    m_fLeft = std::min(m_fLeft, o.m_fLeft);
    m_fRight = std::max(m_fRight, o.m_fRight);
    m_fTop = std::min(m_fTop, o.m_fTop);
    m_fBottom = std::max(m_fBottom, o.m_fBottom);
}

void Camera::ViewRect::Join(const ViewRect& o)
{
    m_fLeft = std::max(m_fLeft, o.m_fLeft);
    m_fRight = std::min(m_fRight, o.m_fRight);
    m_fTop = std::max(m_fTop, o.m_fTop);
    m_fBottom = std::min(m_fBottom, o.m_fBottom);
}

bool Camera::ViewRect::Holds(const ViewRect& o) const
{
    return o.m_fLeft <= m_fLeft && o.m_fRight >= m_fRight && o.m_fTop <= m_fTop && o.m_fBottom >= m_fBottom;
}

template <typename T>
void Camera::MarkTable<T>::StartPass()
{
    m_nUsed = 0;
    if (++m_nPass == 0)
    {
        // The pass number went round: marks of an old pass could pass for
        // this one's.
        for (T& mark : m_Marks)
            mark.m_nPass = 0;
        m_nPass = 1;
    }
}

template <typename T>
T& Camera::MarkTable<T>::Find(const void* key)
{
    // Fibonacci hashing of the address, linear probing.
    const auto home = [](const void* address, size_t mask) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(address)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    };
    if (!m_Marks.empty())
    {
        const size_t mask = m_Marks.size() - 1;
        for (size_t i = home(key, mask); m_Marks[i].m_nPass == m_nPass; i = (i + 1) & mask)
        {
            if (m_Marks[i].m_pKey == key)
                return m_Marks[i];
        }
    }
    if (2 * (m_nUsed + 1) > m_Marks.size())
    {
        std::vector<T> marks(std::max<size_t>(64, 2 * m_Marks.size()));
        const size_t mask = marks.size() - 1;
        for (const T& mark : m_Marks)
        {
            if (mark.m_nPass != m_nPass)
                continue;
            size_t i = home(mark.m_pKey, mask);
            while (marks[i].m_nPass == m_nPass)
                i = (i + 1) & mask;
            marks[i] = mark;
        }
        m_Marks.swap(marks);
    }
    const size_t mask = m_Marks.size() - 1;
    size_t i = home(key, mask);
    while (m_Marks[i].m_nPass == m_nPass)
        i = (i + 1) & mask;
    T& mark = m_Marks[i];
    mark = T();
    mark.m_pKey = key;
    mark.m_nPass = m_nPass;
    ++m_nUsed;
    return mark;
}

void Camera::StartExactWalk()
{
    m_CellMarks.StartPass();
    m_OpeningMarks.StartPass();
    m_GatherQueue.clear();
    for (const Cell* cell : m_VisitedCells)
        m_CellMarks.Find(cell).m_bEntered = true;

    // The picture's axes as the camera's volume has them (FromCamera): its
    // near rectangle's left is along up x forward.
    m_vPassForward = GetForward();
    m_vPassUp = GetUp();
    m_vPassLeft = Normalise(Cross(m_vPassUp, m_vPassForward));
    if (m_NearRectangle.empty())
        m_ViewFrustum.FromCamera(m_NearRectangle, m_vPosition, m_vPassForward, m_vPassUp, GetAspect(), m_fFov,
                                 m_fFrameNear);
    for (size_t i = 0; i < m_NearRectangle.size(); ++i)
    {
        const XVector ray = m_NearRectangle[i] - m_vPosition;
        const float ahead = Dot(ray, m_vPassForward);
        const ViewRect corner = {Dot(ray, m_vPassLeft) / ahead, Dot(ray, m_vPassLeft) / ahead,
                                 Dot(ray, m_vPassUp) / ahead, Dot(ray, m_vPassUp) / ahead};
        if (i == 0)
            m_WholeView = corner;
        else
            m_WholeView.Join(corner);
    }
    const float slope = std::max(std::fabs(m_WholeView.m_fLeft), std::fabs(m_WholeView.m_fRight));
    const float rise = std::max(std::fabs(m_WholeView.m_fTop), std::fabs(m_WholeView.m_fBottom));
    m_fCrossingShare = 0.9f / std::sqrt(1.0f + slope * slope + rise * rise);
}

bool Camera::PortalRect(const Portal& portal, float distance, ViewRect& rect) const
{
    // A ray of the picture runs at most its widest angle off ahead, so it
    // crosses the portal's plane, distance away, at least this far ahead:
    // the part of the outline nearer than that holds none of the picture
    // and is cut away before the rest is taken down to the picture.
    const float cut = m_fCrossingShare * distance;
    if (!(cut > 0.0f))
        return false;
    bool bAny = false;
    const auto take = [&](const XVector& p, float ahead) {
        const XVector ray = p - m_vPosition;
        const float left = Dot(ray, m_vPassLeft) / ahead, up = Dot(ray, m_vPassUp) / ahead;
        if (!bAny)
            rect = {left, left, up, up};
        else
            rect.Join({left, left, up, up});
        bAny = true;
    };
    const PointList& outline = portal.m_Vertices;
    for (size_t i = 0, n = outline.size(); i < n; ++i)
    {
        const XVector& a = outline[i];
        const XVector& b = outline[i + 1 < n ? i + 1 : 0];
        const float aheadA = Dot(a - m_vPosition, m_vPassForward), aheadB = Dot(b - m_vPosition, m_vPassForward);
        if (aheadA >= cut)
            take(a, aheadA);
        if ((aheadA >= cut) != (aheadB >= cut))
            take(a + (b - a) * ((cut - aheadA) / (aheadB - aheadA)), cut);
    }
    return bAny;
}

void Camera::GatherCell(Cell* cell, const ViewRect& rect, float distance)
{
    CellMark& mark = m_CellMarks.Find(cell);
    if (mark.m_bFinal)
        return;
    if (!mark.m_bGathered)
    {
        mark.m_bGathered = true;
        mark.m_Gathered = rect;
    }
    else if (mark.m_Gathered.Holds(rect))
        return;
    else
        mark.m_Gathered.Join(rect);
    if (mark.m_nWalks >= kGatheredWalks)
    {
        // Walked often enough: once more with the whole picture, and done.
        mark.m_Gathered = m_WholeView;
        mark.m_bFinal = true;
    }
    // Queued already, it is queued again only to come nearer the front.
    if (!mark.m_bQueued || distance < mark.m_fQueued)
    {
        mark.m_bQueued = true;
        mark.m_fQueued = distance;
        m_GatherQueue.push_back({distance, cell});
        std::push_heap(m_GatherQueue.begin(), m_GatherQueue.end(), QueuedCell::Farther());
    }
}

void Camera::WalkGathered()
{
    while (!m_GatherQueue.empty())
    {
        std::pop_heap(m_GatherQueue.begin(), m_GatherQueue.end(), QueuedCell::Farther());
        Cell* cell = m_GatherQueue.back().m_pCell;
        m_GatherQueue.pop_back();
        CellMark& mark = m_CellMarks.Find(cell);
        if (!mark.m_bQueued)
            continue;
        mark.m_bQueued = false;
        ++mark.m_nWalks;
        const ViewRect rect = mark.m_Gathered;
        WalkCellExact(cell, rect);
    }
}

void Camera::WalkCellExact(Cell* cell, const ViewRect& rect)
{
    {
        CellMark& mark = m_CellMarks.Find(cell);
        if (!mark.m_bEntered)
        {
            mark.m_bEntered = true;
            m_VisitedCells.push_back(cell);
        }
    }
    ++m_nCellWalks;

    if (!cell->m_Objects.empty())
    {
        // The rectangle's volume, its corners on the near plane.
        m_RectCorners.clear();
        const auto corner = [this](float left, float up) {
            return m_vPosition + (m_vPassForward + m_vPassLeft * left + m_vPassUp * up) * m_fFrameNear;
        };
        m_RectCorners.push_back(corner(rect.m_fLeft, rect.m_fTop));
        m_RectCorners.push_back(corner(rect.m_fRight, rect.m_fTop));
        m_RectCorners.push_back(corner(rect.m_fRight, rect.m_fBottom));
        m_RectCorners.push_back(corner(rect.m_fLeft, rect.m_fBottom));
        m_RectView.FromPolygon(m_vPosition, m_RectCorners);
        for (SceneObject* object : cell->m_Objects)
        {
            if (object->IsInFrustum(m_RectView))
                m_VisibleObjects.push_back(object);
        }
    }

    for (const Portal* portal : cell->m_Portals)
    {
        Cell* next = portal->GetLinkedCell();
        if (!next)
            continue;
        // Where the portal lies in the picture is asked once a pass: the eye
        // stands still for the whole of it. Only from the eye's side of its
        // plane can it be looked through; the way back to the cell just left
        // is behind the eye, so it goes here too.
        OpeningMark& opening = m_OpeningMarks.Find(portal);
        if (opening.m_nSeen < 0)
        {
            opening.m_fDistance = portal->GetPlane().Distance(m_vPosition);
            opening.m_nSeen = opening.m_fDistance > 0.0f && PortalRect(*portal, opening.m_fDistance, opening.m_Rect);
        }
        if (opening.m_nSeen == 0)
            continue;
        ViewRect through = opening.m_Rect;
        through.Cut(rect);
        if (!through.IsEmpty())
            GatherCell(next, through, opening.m_fDistance);
    }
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

bool Camera::HasVisibleObject(SceneObject* object) const
{
    return std::find(m_VisibleObjects.begin(), m_VisibleObjects.end(), object) != m_VisibleObjects.end();
}

bool Camera::HasVisitedCell(Cell* cell) const
{
    return std::find(m_VisitedCells.begin(), m_VisitedCells.end(), cell) != m_VisitedCells.end();
}

void UpdateAllCameras()
{
    for (Camera* camera : PointerRegistry<Camera>::ms_Pointers)
        camera->UpdateVisibility();
}
