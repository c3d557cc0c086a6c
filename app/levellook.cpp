// The imported look: light from the eye, and an overview framed on the
// cells the pass entered (see levellook.h).
#include "app/levellook.h"

#include "objects/camera.h"
#include "objects/viewer.h"
#include "world/cell.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Stays Designed until InitApplication reads the level's title line.
LevelLook g_LevelLook = LevelLook::Designed;

namespace
{
    // Starts inverted, low at +max and high at -max, so the first point sets both bounds and a box
    // with no points keeps low above high.
    struct Box
    {
        float m_fLow[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::max()};
        float m_fHigh[3] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max()};

        void Add(const XVector& p)
        {
            const float v[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i)
            {
                m_fLow[i] = std::min(m_fLow[i], v[i]);
                m_fHigh[i] = std::max(m_fHigh[i], v[i]);
            }
        }
        void Add(const Cell& cell)
        {
            // A cell adds every one of its vertices, so the box covers whole cells.
            for (const XVector& corner : cell.m_Vertices)
                Add(corner);
        }
        Ball AsBall() const
        {
            Ball ball;
            // With no point added, the default Ball is returned, with radius 0.
            if (m_fLow[0] > m_fHigh[0])
                return ball;
            const XVector low(m_fLow[0], m_fLow[1], m_fLow[2], 1.0f);
            const XVector high(m_fHigh[0], m_fHigh[1], m_fHigh[2], 1.0f);
            // Low (0, 0, 0) and high (2, 2, 1) give centre (1, 1, 0.5) and a diagonal of 3, so
            // radius 1.5.
            ball.m_vCentre = (low + high) * 0.5f;
            ball.m_fRadius = Length(high - low) * 0.5f;
            return ball;
        }
    };

    // Half the camera's field of view, in radians.
    float HalfFieldOfView() { return Viewer::kFieldOfView * 0.5f * float(M_PI) / 180.0f; }
}

Ball BoundCells(const std::vector<Cell*>& cells, const XVector& point)
{
    Box box;
    // The point is always added, so the box has at least one point even with no cells; a lone
    // point gives radius 0.
    box.Add(point);
    for (const Cell* cell : cells)
        box.Add(*cell);
    return box.AsBall();
}

Ball BoundLevel(const std::vector<Cell>& cells)
{
    Box box;
    for (const Cell& cell : cells)
        box.Add(cell);
    return box.AsBall();
}

namespace ImportedLook
{
    void LightFromEye(bool fade)
    {
        // A w of 1 makes light 0 positional, and because it is given while the model-view matrix
        // is the identity, it stands at the eye.
        static const float kAtEye[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        static const float kAmbientLight[4] = {kAmbient, kAmbient, kAmbient, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbientLight);
        const float bright = fade ? kNearLight : 1.0f;
        const float diffuse[4] = {bright, bright, bright, 1.0f};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_POSITION, kAtEye);
        // OpenGL divides by 1 plus this factor times the distance (constant 1, quadratic 0 by
        // default): at 24 units that is 1 / (1 + 2), a third; without fade there is no falloff.
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, fade ? 1.0f / kFadeDistance : 0.0f);
    }

    OverviewView FrameOverview(const Ball& frame, const Ball& level, float zoom, float panX, float panY)
    {
        OverviewView view;
        view.m_vCentre = frame.m_vCentre;
        // A ball of radius r just fills the field of view from r / sin(half the field of view);
        // the radius never drops below kLeastFrame. Zoom 5 keeps that distance, zoom 10 doubles
        // it, zoom 0 halves it.
        const float fit = std::max(frame.m_fRadius, kLeastFrame) / std::sin(HalfFieldOfView());
        view.m_fDistance = fit * std::exp2((zoom - kZoomStart) / kZoomDoubling);
        // One unit of pan moves the picture as far as it does in the designed
        // overview at its start zoom.
        view.m_fPanScale = view.m_fDistance / kZoomStart;
        // At distance 5 both scales are 1, the designed overview's own size.
        view.m_fMarkerScale = view.m_fDistance / kZoomStart;
        // The eye stands m_fDistance from the centre and the pan's length off
        // that line; the level lies within its radius of its own centre.
        const float off = Length(level.m_vCentre - frame.m_vCentre) + level.m_fRadius +
                          std::hypot(panX, panY) * view.m_fPanScale;
        view.m_fFar = view.m_fDistance + off;
        // Depth keeps its precision with near at least a thousandth of far.
        view.m_fNear = std::max(view.m_fDistance - off, view.m_fFar / 1000.0f);
        return view;
    }

    void ApplyOverview(const OverviewView& view, float rotX, float rotY, float panX, float panY, float aspect)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(Viewer::kFieldOfView, aspect, view.m_fNear, view.m_fFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // OpenGL applies these to vertices in reverse: the centre is moved to the origin, turned
        // about y then x, panned, then pushed away, so rotation turns about the centre and pan
        // moves in the picture's plane.
        glTranslatef(0.0f, 0.0f, -view.m_fDistance);
        glTranslatef(panX * view.m_fPanScale, panY * view.m_fPanScale, 0.0f);
        // A quarter turn about x looks straight down with north (-z) up.
        glRotatef(90.0f + rotX, 1.0f, 0.0f, 0.0f);
        glRotatef(rotY, 0.0f, 1.0f, 0.0f);
        glTranslatef(-view.m_vCentre.x, -view.m_vCentre.y, -view.m_vCentre.z);
    }

    Ball Follow(const Ball& frame, const Ball& target, float frameTime)
    {
        // The share is clamped to 0..1, so a negative frame time does not move the frame, and a
        // frame of 0.4 seconds or longer jumps to the target; a 0.1 second frame moves it a
        // quarter of the way.
        const float share = std::min(1.0f, std::max(0.0f, frameTime) / kFollowSeconds);
        Ball ball;
        ball.m_vCentre = frame.m_vCentre + (target.m_vCentre - frame.m_vCentre) * share;
        ball.m_fRadius = frame.m_fRadius + (target.m_fRadius - frame.m_fRadius) * share;
        return ball;
    }

    void DrawViewWedge(Camera& camera)
    {
        const XVector eye = camera.GetPosition();
        // Half the far rectangle's height; its half width is this times the aspect.
        const float up = std::tan(HalfFieldOfView()) * camera.m_fFar;
        const XVector forward = camera.GetForward() * camera.m_fFar;
        const XVector upward = camera.GetUp() * up;
        // Forward and up are both used in plus and minus, so which way the cross product points
        // does not change the rectangle.
        const XVector side = Normalise(Cross(camera.GetForward(), camera.GetUp())) * (up * camera.GetAspect());
        const XVector corners[4] = {eye + forward + side + upward, eye + forward - side + upward,
                                    eye + forward - side - upward, eye + forward + side - upward};
        // Lighting is off so the lines take the current colour; it is switched on again
        // afterwards.
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        for (int i = 0; i < 4; ++i)
        {
            // Each pass draws two segments, eye to corner and corner to the next corner, and (i +
            // 1) % 4 closes the rectangle: eight lines in all.
            glVertex3f(eye.x, eye.y, eye.z);
            glVertex3f(corners[i].x, corners[i].y, corners[i].z);
            glVertex3f(corners[i].x, corners[i].y, corners[i].z);
            glVertex3f(corners[(i + 1) % 4].x, corners[(i + 1) % 4].y, corners[(i + 1) % 4].z);
        }
        glEnd();
        glEnable(GL_LIGHTING);
    }

    // Sets both faces, so it applies whichever side of a wall is drawn.
    void SetDiffuse(const float diffuse[4]) { glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse); }
}
