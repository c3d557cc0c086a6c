// Camera: the first-person viewer.
//
// A scene object of type OBJ_CAMERA that lives in a cell, turns about the
// vertical axis, walks along its facing direction and climbs along its up
// direction. Each frame it settles its movement against its cell (changing
// cell when it has passed a portal, otherwise held off the walls), then walks
// the cell graph through the portals with a narrowing frustum and records the
// cells it entered and the objects it saw; drawing shows exactly those. Every
// live camera is listed, sorted by address, in PointerRegistry<Camera>; the
// application uses the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "libmath/eulerangles.h"
#include "libportals/frustum.h"
#include "libutil/libutil.h"
#include "objects/sceneobject.h"
#include "world/portal.h"

class Camera : public SceneObject, public PointerRegistry<Camera>
{
public:
    explicit Camera(Cell* cell);
    ~Camera() override;

    // Sets both the current and the last accepted position.
    void SetPosition(float x, float y, float z);
    void SetProjection(float fov, float nearDistance, float farDistance);
    // Fractions of the window; note the order width, height, x, y.
    void SetViewportFractions(float width, float height, float x, float y);
    // Angles to 0 and position to the origin; the cell and the last accepted
    // position stay.
    void Reset();
    // Puts the camera in cell at position (the current and the last accepted
    // position both), turned yaw degrees about the vertical axis with pitch
    // and roll 0. The camera stays listed in the cell it was built in.
    void PlaceAt(Cell* cell, const XVector& position, float yaw);

    XVector GetForward() const;
    XVector GetUp() const;
    void MoveForward(float distance);
    void MoveUp(float distance);

    // Pixel viewport width over height, from the window size.
    float GetAspect() const;

    // Viewport, projection and view (yaw and position only) straight to GL.
    void ApplyView();
    // Settles this frame's movement: crossing into the cell behind a portal,
    // or held off the walls by the movement length, sliding along a wall.
    // A slide that keeps the camera clear of the walls is accepted. A long
    // move is settled in short steps, each against the cell it reached, so
    // that one slow frame walks through doorways and stops at walls as many
    // fast frames would.
    void UpdateCell();
    // UpdateCell, then rebuilds m_VisitedCells, m_VisibleObjects and
    // g_PortalViewPoints from the cells seen through the portals.
    void UpdateVisibility();
    // The designed pass's recursive step: enters cell (listed once per
    // pass) with the volume that reaches it and follows the portals that
    // volume sees, walking a cell only on the first path that reaches it.
    // The exact pass walks each cell with what every path brings to it (see
    // camera.cpp); called for it from outside a pass, it starts afresh (the
    // cells already listed entered) and walks cell with the whole picture.
    void VisitCell(const Frustum& frustum, Cell* cell);
    // Lines to the view points, then the entered cells, then the visible
    // objects' render parts.
    void DrawVisible();

    bool HasVisibleObject(SceneObject* object) const;
    bool HasVisitedCell(Cell* cell) const;
    // How many times the last pass walked a cell (went through its objects
    // and portals), the camera's own cell included: once per entered cell in
    // the designed pass; in the exact pass again when a path found late
    // widened what a walked cell was brought.
    size_t GetCellWalks() const { return m_nCellWalks; }

    // The near distance of the frame the last UpdateVisibility settled: the
    // projection's own (m_fNear), or less where the camera stands nearer a
    // wall than the corners of the picture's near rectangle reach, so that
    // the near plane never cuts a wall (see camera.cpp). ApplyView and the
    // pass both take it.
    float GetFrameNear() const { return m_fFrameNear; }

    // Which pass UpdateVisibility runs; the designed pass unless set.
    void SetPass(VisibilityPass pass) { m_Pass = pass; }
    VisibilityPass GetPass() const { return m_Pass; }

    XVector m_vPrevPosition;    // last position accepted by UpdateCell
    XEulerAngles m_Angles{XYZ}; // degrees; the controls turn only Y (the yaw)
    // The creator sets these with SetProjection and SetViewportFractions; the
    // start values are the application's, so a camera is usable without them.
    float m_fNear = 0.05f;
    float m_fFar = 50.0f;
    float m_fFov = 45.0f;
    float m_fViewX = 0.0f;
    float m_fViewY = 0.0f;
    float m_fViewWidth = 1.0f;
    float m_fViewHeight = 1.0f;
    std::vector<Cell*> m_VisitedCells;          // in the order entered
    std::vector<SceneObject*> m_VisibleObjects; // sorted by address

private:
    void GetPixelViewport(float& x, float& y, float& width, float& height) const;

    // The plane of the opening of the camera's cell that point stands in
    // (inside its outline, within margin in front of it), kept in doorway;
    // null when there is none.
    const Plane* FindOpening(const XVector& point, float margin, Plane& doorway) const;
    // The near distance for the camera where it stands now (GetFrameNear).
    float NearForPosition();
    // Whether point keeps margin off every wall of the camera's cell, the
    // wall pieces around an opening it stands in aside.
    bool IsClearAt(const XVector& point, float margin) const;
    // Whether point is on the inner side of every portal of the camera's cell
    // (or in the gap between one and its twin).
    bool IsInsidePortals(const XVector& point) const;
    // A rectangle of the picture: the eye's rays through it, in the two
    // slopes (left and up over ahead) of the facing direction.
    struct ViewRect
    {
        float m_fLeft = 0.0f, m_fRight = 0.0f, m_fTop = 0.0f, m_fBottom = 0.0f; // left > right, top > bottom
        bool IsEmpty() const { return !(m_fLeft > m_fRight && m_fTop > m_fBottom); }
        void Cut(const ViewRect& o);
        void Join(const ViewRect& o);
        bool Holds(const ViewRect& o) const;
    };
    // Starts the exact pass afresh: the cells already listed entered,
    // nothing gathered, the picture's axes and rectangle taken.
    void StartExactWalk();
    // The exact pass's steps (see camera.cpp). GatherCell adds rect to what
    // is gathered for the cell and queues it when that grew; WalkGathered
    // walks the queued cells, nearest first, until none is left.
    void GatherCell(Cell* cell, const ViewRect& rect, float distance);
    void WalkGathered();
    void WalkCellExact(Cell* cell, const ViewRect& rect);
    // The rectangle of the picture the portal covers, from the eye; false
    // when no part of it lies ahead of the eye.
    bool PortalRect(const Portal& portal, float distance, ViewRect& rect) const;
    // Whether point, at distance from the plane of a portal of the camera's
    // cell, has left the cell through it: behind its plane, and not in the
    // gap before its twin's (two paired openings need not quite meet).
    static bool IsPast(const Portal& portal, float distance, const XVector& point);
    // Settles one step no longer than the settling handles: crossing, or
    // clearance and slide (UpdateCell splits a frame's move into these).
    void SettleStep();
    // What the crossing phase of a step found: the camera clear of every
    // portal's plane, behind one without crossing it, crossed into the cell
    // behind, or refused at an opening with no cell behind it (the camera is
    // then back at its last accepted position).
    enum class Crossing
    {
        InCell,
        Behind,
        Crossed,
        Refused
    };
    Crossing CrossPortals();
    // Moves the camera from its last accepted position along the wall it ran
    // into, when the slid position is clear; length is the attempted move's.
    void SlideAlongWall(float length, float margin);
    // m_Angles.AsMatrix(), built again only when the angles or their order
    // have changed since the last call: most frames do not turn.
    const XMatrix& Rotation() const;

    // Buffers of the visibility pass, kept between frames so that a warm pass
    // allocates nothing per deeper portal. One frame per recursion depth; a
    // deque keeps earlier frames in place while deeper ones are added.
    struct VisitFrame
    {
        const Cell* m_pCell = nullptr; // the cell walked at this depth
        Frustum m_Through;             // the volume handed to the next cell
        PointList m_Clipped;           // the portal outline clipped to the current volume
    };
    std::deque<VisitFrame> m_VisitFrames;
    size_t m_nDepth = 0;
    size_t m_nCellWalks = 0; // in the pass under way or the last one

    // What the exact pass knows, during one pass, of a cell or of an opening
    // (a portal looked through, keyed by the portal of the cell looked out
    // of). Marks live in open-addressed tables found by address; a new pass
    // number empties a table without touching it, so that a warm pass
    // allocates nothing.
    struct Mark
    {
        const void* m_pKey = nullptr;
        uint32_t m_nPass = 0; // the pass the mark belongs to; others are empty
    };
    template <typename T>
    class MarkTable
    {
    public:
        void StartPass();
        // The mark of key in this pass, a fresh one when it has none yet. A
        // fresh mark can move the others: hold no reference across a Find.
        T& Find(const void* key);

    private:
        std::vector<T> m_Marks; // a power of two in size, at most half full
        size_t m_nUsed = 0;
        uint32_t m_nPass = 0;
    };
    struct CellMark : Mark
    {
        bool m_bEntered = false; // listed in m_VisitedCells
        bool m_bQueued = false;  // waiting in m_GatherQueue to be walked
        bool m_bFinal = false;   // all of the picture gathered: nothing later adds to it
        bool m_bGathered = false;
        uint8_t m_nWalks = 0;    // times walked in this pass
        ViewRect m_Gathered;     // the rectangle around all the paths to it bring
        float m_fQueued = 0.0f;  // the distance it was last queued at
    };
    struct OpeningMark : Mark
    {
        int8_t m_nSeen = -1;      // the portal looked at: 1 seen ahead (m_Rect holds where), 0 not, -1 not yet
        ViewRect m_Rect;
        float m_fDistance = 0.0f; // from the eye to the portal's plane
    };
    MarkTable<CellMark> m_CellMarks;
    MarkTable<OpeningMark> m_OpeningMarks;
    // The cells waiting to be walked (a heap, nearest first; an entry whose
    // mark is no longer queued is passed over), the picture's axes and its
    // whole rectangle for the pass under way, and scratch.
    struct QueuedCell
    {
        float m_fDistance;
        Cell* m_pCell;
        // The heap's order: the nearest on top.
        struct Farther
        {
            bool operator()(const QueuedCell& a, const QueuedCell& b) const { return a.m_fDistance > b.m_fDistance; }
        };
    };
    std::vector<QueuedCell> m_GatherQueue;
    XVector m_vPassLeft, m_vPassUp;
    ViewRect m_WholeView;
    // The least share of its distance from the eye at which a ray of the
    // picture can cross a plane: the cosine of the picture's widest angle
    // off ahead, and a tenth less.
    float m_fCrossingShare = 0.0f;
    float m_fFrameNear = 0.05f;
    std::vector<const Cell*> m_NearCells; // scratch of NearForPosition
    Frustum m_RectView;
    PointList m_RectCorners;
    VisibilityPass m_Pass = VisibilityPass::Designed;
    XVector m_vPassForward;               // facing direction, taken at the start of a pass
    mutable XEulerAngles m_RotatedAngles; // the angles m_Rotation was built from
    mutable XMatrix m_Rotation;
    mutable bool m_bRotationBuilt = false;
    Frustum m_ViewFrustum;
    Frustum m_PortalView; // the volume through one portal of the camera's own cell
    PointList m_NearRectangle;
    PointList m_ViewPoints;
};

// UpdateVisibility on every camera, in camera-list order.
void UpdateAllCameras();

// Corner points of the views through the portals of the last updated
// camera's own cell; DrawVisible draws a line from the camera to each.
extern std::vector<XVector> g_PortalViewPoints;

// Window size in pixels, 1 x 1 until the first reshape.
extern int32_t g_nWindowWidth;
extern int32_t g_nWindowHeight;
