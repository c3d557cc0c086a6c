// Camera: the first-person viewer.
//
// A scene object of type OBJ_CAMERA that lives in a cell, turns about the
// vertical axis, walks along its facing direction and climbs along its up
// direction. Each frame it settles its movement against its cell (changing
// cell when it has passed a portal, otherwise held off the walls; see
// cameramotion.cpp), then asks its visibility pass (libpasses) to walk the
// cell graph from its cell with its view, which records the cells entered and
// the objects seen in the camera's visible set; drawing shows exactly those.
// Every live camera is listed, sorted by address, in PointerRegistry<Camera>;
// the application uses the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "libmath/eulerangles.h"
#include "libpasses/pass.h"
#include "libpasses/visibleset.h"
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
    // g_PortalViewPoints with the camera's pass from the cells seen through
    // the portals.
    void UpdateVisibility();
    // The pass's step from one cell: the designed pass enters cell (listed
    // once per pass) with the volume that reaches it and follows the portals
    // that volume sees; the exact pass starts afresh (the cells already
    // listed entered) and walks cell with the whole picture; the pvs pass
    // adds cell and the cells its cluster's row names that meet the volume.
    void VisitCell(const Frustum& frustum, Cell* cell);
    // Lines to the view points, then the entered cells, then the visible
    // objects' render parts.
    void DrawVisible();

    bool HasVisibleObject(SceneObject* object) const { return m_Visible.HasObject(object); }
    bool HasVisitedCell(Cell* cell) const { return m_Visible.HasCell(cell); }
    // How many times the last pass walked a cell (went through its objects
    // and portals), the camera's own cell included: once per entered cell in
    // the designed pass; in the exact pass again when a path found late
    // widened what a walked cell was brought.
    size_t GetCellWalks() const { return m_Visible.m_nCellWalks; }

    // The near distance of the frame the last UpdateVisibility settled: the
    // projection's own (m_fNear), or less where the camera stands nearer a
    // wall than the corners of the picture's near rectangle reach, so that
    // the near plane never cuts a wall (see camera.cpp). ApplyView and the
    // pass both take it.
    float GetFrameNear() const { return m_fFrameNear; }

    // Which pass UpdateVisibility runs; the designed pass unless set.
    void SetPass(VisibilityPass pass);
    VisibilityPass GetPass() const { return m_pPass->Kind(); }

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

private:
    VisibleSet m_Visible; // what the last pass found

public:
    // The last pass's cells, in the order entered, and objects, sorted by
    // address: the camera's visible set's lists.
    std::vector<Cell*>& m_VisitedCells = m_Visible.m_Cells;
    std::vector<SceneObject*>& m_VisibleObjects = m_Visible.m_Objects;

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
    // Where this step ends slid along the walls of the camera's cell that
    // lie within margin of it, from the last accepted position (a corner
    // gives no slide).
    XVector SlidInCell(float margin) const;
    // Moves the camera from its last accepted position along the wall it ran
    // into, when the slid position is clear.
    void SlideAlongWall(float margin);
    // m_Angles.AsMatrix(), built again only when the angles or their order
    // have changed since the last call: most frames do not turn.
    const XMatrix& Rotation() const;

    float m_fFrameNear = 0.05f;
    std::vector<const Cell*> m_NearCells; // scratch of NearForPosition
    std::unique_ptr<Pass> m_pPass;
    PassView m_View; // the view of the last pass
    mutable XEulerAngles m_RotatedAngles; // the angles m_Rotation was built from
    mutable XMatrix m_Rotation;
    mutable bool m_bRotationBuilt = false;
};

// UpdateVisibility on every camera, in camera-list order.
void UpdateAllCameras();

// Corner points of the views through the portals of the last updated
// camera's own cell; DrawVisible draws a line from the camera to each.
extern std::vector<XVector> g_PortalViewPoints;

// Window size in pixels, 1 x 1 until the first reshape.
extern int32_t g_nWindowWidth;
extern int32_t g_nWindowHeight;
