// quorlin-level map: a top-down plan of a level, as SVG.
//
// The plan shows the XZ plane with north (-z) up and east (+x) to the right:
// each cell's outline seen from above (the outline of its corners, which for
// a convex cell is its floor), every portal drawn over it in green when it is
// linked to a twin and in red when it is not, and every cell's number (its
// record, counted from 1 as the level check counts them) and name. With a camera, the plan also shows
// what the test bed's visibility pass does from there: the camera and its
// view, the cells the pass enters shaded from dark (entered first) to light,
// each marked with the order in which it was entered, and the lines from the
// camera to the corners of the views through the first portals. The pass is
// the program's own (objects/camera, set up as the test bed sets up its
// camera), not a copy.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "libmath/vector.h"

class Cell;

// A camera placed for the plan: eye point and yaw in degrees (0 faces north).
struct PlanCamera
{
    XVector m_vEye;
    float m_fYaw = 0.0f;
};

// What the visibility pass did from a camera.
struct PlanPass
{
    size_t m_nCell = 0;                // the cell holding the eye
    std::vector<size_t> m_Entered;     // cell indices, in the order entered
    std::vector<XVector> m_ViewPoints; // g_PortalViewPoints after the pass
    XVector m_vForward;
    float m_fHalfAngle = 0.0f; // half the horizontal view angle, degrees
    float m_fFar = 0.0f;
};

// Runs the program's visibility pass for a camera in the cells (built and
// linked). False with a reason when no cell holds the eye point.
bool RunPlanPass(std::vector<Cell>& cells, const PlanCamera& camera, PlanPass& pass, std::string& error);

// Writes the plan as an SVG document. names[i] is cell i's name (may be
// shorter than cells); pass may be null for a plan without a camera.
void WritePlan(std::ostream& svg, const std::vector<Cell>& cells, const std::vector<std::string>& names,
               const std::string& title, const PlanCamera* camera, const PlanPass* pass);

// quorlin-level map FILE --out PLAN.svg [--camera X Y Z YAW]: 0 when the plan
// is written, 2 on a bad command line, a level that cannot be built, an eye
// point outside every cell or a plan that cannot be written.
int RunMap(int argc, char** argv);
