// How the test bed lights and frames a level: as designed, or as an imported
// map needs.
//
// The designed look lights every level with light 0 fixed at (5, 2, 5) and
// shows the overview orbiting the origin through the camera's own projection
// (its far plane 50 units off). That is the shipped level's look: a few rooms
// round the origin, the walls facing away from the light near black. An
// imported map is hundreds of units across with walls facing every way: half
// of them would be black, rooms and steps one dark mass, and the overview, cut
// off at 50 units and aimed at the origin, would show nothing of the walk. So
// an imported level (the title line its import wrote, see levelfile.h) is lit
// from the eye, and its overview looks down on the cells the camera's pass
// entered.
#pragma once

#include "libmath/vector.h"

#include <vector>

class Camera;
class Cell;

enum class LevelLook
{
    Designed,
    Imported
};

// The look of the level loaded; InitApplication sets it from the level's
// title line.
extern LevelLook g_LevelLook;

// A ball round a set of points: the centre of their box and its half
// diagonal.
struct Ball
{
    XVector m_vCentre;
    float m_fRadius = 0.0f;
};

// The ball round every corner of the cells, and point.
Ball BoundCells(const std::vector<Cell*>& cells, const XVector& point);
// The ball round every corner of the level; radius 0 for no corners.
Ball BoundLevel(const std::vector<Cell>& cells);

namespace ImportedLook
{
    // Light 0 stands at the eye, so every face the eye sees faces the light
    // and none is drawn black. In the first-person view it is brighter
    // (kNearLight) and fades to a third of that at twice kFadeDistance, so
    // that a wall seen through a doorway is darker than the doorway's frame
    // and a step's riser brighter than its tread. The ambient light keeps a
    // face the light grazes readable.
    const float kNearLight = 1.6f;
    const float kFadeDistance = 12.0f;
    const float kAmbient = 0.6f; // times the default material's 0.2
    // In the overview the cells the pass entered are drawn warm and bright;
    // with every cell drawn (R), the others grey and dimmer.
    const float kEnteredDiffuse[4] = {0.95f, 0.8f, 0.5f, 1.0f};
    const float kOtherDiffuse[4] = {0.45f, 0.45f, 0.45f, 1.0f};
    const float kDefaultDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f}; // OpenGL's own
    // The overview's frame eases towards what the pass entered with this
    // time constant, so that it follows a walk without jumping with every
    // cell entered or left.
    const float kFollowSeconds = 0.4f;
    // The least radius framed: a cell or two round the camera.
    const float kLeastFrame = 4.0f;
    // The designed overview stands g_fZoom (5 at start) from what it looks
    // at; the imported one stands as far as fills the picture with the
    // frame at that zoom, and each 5 of zoom more doubles the distance.
    const float kZoomStart = 5.0f;
    const float kZoomDoubling = 5.0f;

    // Before the view, with the model-view matrix the identity: light 0 at
    // the eye, fading in the first-person view, and the ambient light.
    void LightFromEye(bool fade);

    // Where the overview stands.
    struct OverviewView
    {
        XVector m_vCentre;           // the point looked at
        float m_fDistance = 0.0f;    // from the eye to it
        float m_fNear = 0.0f;        // the projection's near and far planes,
        float m_fFar = 0.0f;         // holding the whole level
        float m_fMarkerScale = 1.0f; // the camera marker over the designed one
        float m_fPanScale = 1.0f;    // the pan's units per unit of g_fPanX/Y
    };
    // Looks at frame's centre from far enough that frame fills the
    // picture's height at the start zoom; near and far hold every point of
    // level from wherever pan and rotation put the eye.
    OverviewView FrameOverview(const Ball& frame, const Ball& level, float zoom, float panX, float panY);
    // The projection (the camera's field of view and aspect) and the view:
    // from straight above at rotX 0, north up, turned by rotX and rotY about
    // the centre, panned in the picture's plane.
    void ApplyOverview(const OverviewView& view, float rotX, float rotY, float panX, float panY, float aspect);
    // Frame eased towards target over the frame time (kFollowSeconds).
    Ball Follow(const Ball& frame, const Ball& target, float frameTime);
    // Lines from the camera to the corners of its picture at its far plane,
    // and that far rectangle: where the camera looks, seen from outside.
    void DrawViewWedge(Camera& camera);
    void SetDiffuse(const float diffuse[4]);
}
