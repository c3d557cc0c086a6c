// Portal traversal operations: Faces, ClassifyView and the five cases of
// ViewThrough, with the grazing thresholds and what either pass sees where the
// view grazes a portal, rays parallel to the portal and footprints that leave
// nothing after clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "levelfixture.h"
#include "points.h"
#include "world/portal.h"

using namespace testkit;

namespace
{
    // The square [-1, 1]^2 in the plane z = 0, owned by a cell at z > 0: its
    // normal is +z.
    std::unique_ptr<Portal> Square()
    {
        return fixture::MakePortal(fixture::SideOutline(P(-1, -1, 0), P(1, 1, 1), fixture::Z_MIN));
    }

    // The application's camera volume at an eye and yaw (aspect 1).
    struct View
    {
        Frustum frustum;
        PointList nearRectangle;

        View(const XVector& eye, float yawDegrees)
        {
            const float yaw = yawDegrees * 3.14159265f / 180.0f;
            const XVector forward(-std::sin(yaw), 0.0f, -std::cos(yaw), 1.0f);
            frustum.FromCamera(nearRectangle, eye, forward, P(0, 1, 0), 1.0f, 45.0f, 0.05f);
        }
    };

    // A stand-in camera volume holding only the facing plane.
    Frustum Facing(const XVector& direction)
    {
        Frustum frustum;
        Plane plane;
        plane.nx = direction.x;
        plane.ny = direction.y;
        plane.nz = direction.z;
        frustum.m_Planes.push_back(plane);
        return frustum;
    }

    bool AllFinite(const PointList& points)
    {
        for (const XVector& p : points)
        {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return false;
        }
        return true;
    }

}

TEST(Portal, FacesWhenTheNormalRunsAgainstAcrossOrSlightlyAlongTheDirection)
{
    struct Case
    {
        XVector direction;
        bool faces;
    };
    const Case cases[] = {
        {P(0, 0, -1), true},    {P(1, 0, 0), true}, {P(0, 0, 0.29f), true}, {P(0, 0, std::nextafter(0.3f, 0.0f)), true},
        {P(0, 0, 0.3f), false}, // 0.3f lies just above 0.3
        {P(0, 0, 1), false},
    };
    std::unique_ptr<Portal> portal = Square();
    for (const Case& c : cases)
        EXPECT_EQ(portal->Faces(c.direction), c.faces) << c.direction.z;
}

TEST(Portal, ClassifyViewBuildsAPrismFacingIntoTheOpening)
{
    std::unique_ptr<Portal> portal = Square();
    View view(P(0, 0, 0.5f), 0.0f);
    PointList hits;
    Frustum prism;
    EXPECT_EQ(portal->ClassifyView(P(0, 0, 0.5f), view.nearRectangle, hits, prism), ViewClass::AllHitsInside);
    ASSERT_EQ(prism.GetPlaneCount(), 4u);
    for (const Plane& side : prism.m_Planes)
    {
        EXPECT_FLOAT_EQ(side.nz, 0.0f) << "perpendicular to the portal";
        EXPECT_FLOAT_EQ(side.Distance(P(0, 0, 0)), 1.0f) << "normal into the opening";
    }
}

TEST(Portal, ViewThroughCoversItsFiveCases)
{
    struct Case
    {
        const char* name;
        XVector eye;
        float yaw;
        ViewClass viewClass;
        size_t planes; // of the volume returned; 0 for nothing seen
        // The view points: the near rectangle, the portal outline, none, a
        // rectangle on the portal's plane given by its x and y ranges, or
        // the part of the portal inside the camera's volume.
        enum
        {
            NEAR,
            OUTLINE,
            NONE,
            BOX,
            IN_VIEW
        } points;
        float box[4];           // x min, x max, y min, y max
        bool outOfView = false; // a camera volume that lies wholly beside the portal
    };
    Frustum beside; // x >= 5
    beside.m_Planes.push_back(Plane{1, 0, 0, -5});
    const Case cases[] = {
        {"whole view inside the portal", P(0, 0, 0.5f), 0, ViewClass::AllHitsInside, 5, Case::NEAR, {}},
        {"footprint around a portal in view", P(0, 0, 5), 0, ViewClass::AllHitsOutside, 5, Case::OUTLINE, {}},
        {"footprint around a portal half in view",
         P(0, 0.5f, 2.5f),
         0,
         ViewClass::AllHitsOutside,
         5,
         Case::BOX,
         {-1, 1, 0.5f - 1.25f, 1}},
        {"footprint around a portal out of view", P(0, 0, 5), 0, ViewClass::AllHitsOutside, 0, Case::NONE, {}, true},
        // A hit counts as outside only where its ray runs out of the opening's
        // prism; a footprint beside the portal whose rays run toward it is
        // partial, and clipping leaves nothing.
        {"footprint beside the portal", P(10, 0, 1), 0, ViewClass::HitsInsideAndOutside, 0, Case::NONE, {}},
        {"footprint across the portal's edge",
         P(0.8f, 0, 0.5f),
         0,
         ViewClass::HitsInsideAndOutside,
         5,
         Case::BOX,
         {0.3f, 1, -0.25f, 0.25f}},
        {"looking away", P(0, 0, 0.5f), 180, ViewClass::AllRaysAway, 0, Case::NONE, {}},
        {"grazing, centre well ahead", P(1, 0, 0.02f), 90, ViewClass::SomeRaysAway, 5, Case::NONE, {}},
        // Not seen whole: the part of the portal inside the camera's volume,
        // cut by its near plane and by its top and bottom planes.
        {"grazing, centre not far enough ahead", P(0.4f, 0, 0.02f), 90, ViewClass::SomeRaysAway, 5, Case::IN_VIEW, {}},
    };
    std::unique_ptr<Portal> portal = Square();
    for (const Case& c : cases)
    {
        View view(c.eye, c.yaw);
        PointList hits;
        Frustum prism;
        EXPECT_EQ(portal->ClassifyView(c.eye, view.nearRectangle, hits, prism), c.viewClass) << c.name;

        PointList viewPoints;
        const Frustum through =
            portal->ViewThrough(c.eye, view.nearRectangle, viewPoints, c.outOfView ? beside : view.frustum);
        EXPECT_EQ(through.GetPlaneCount(), c.planes) << c.name;
        switch (c.points)
        {
        case Case::NEAR:
            EXPECT_PRED_FORMAT2(SamePoints, viewPoints, view.nearRectangle) << c.name;
            break;
        case Case::OUTLINE:
            EXPECT_PRED_FORMAT2(SamePoints, viewPoints, portal->m_Vertices) << c.name;
            break;
        case Case::NONE:
            EXPECT_TRUE(viewPoints.empty()) << c.name;
            break;
        case Case::IN_VIEW:
            ASSERT_EQ(viewPoints.size(), c.planes - 1) << c.name;
            for (const XVector& p : viewPoints)
            {
                EXPECT_NEAR(p.z, 0.0f, 1e-5f) << c.name;
                EXPECT_TRUE(portal->Surrounds(p)) << c.name;
                for (const Plane& plane : view.frustum.m_Planes)
                    EXPECT_GT(plane.Distance(p), -1e-5f) << c.name;
            }
            break;
        case Case::BOX:
            ASSERT_EQ(viewPoints.size(), 4u) << c.name;
            for (const XVector& p : viewPoints)
            {
                EXPECT_NEAR(p.z, 0.0f, 1e-5f) << c.name;
                const bool onX = std::fabs(p.x - c.box[0]) < 1e-4f || std::fabs(p.x - c.box[1]) < 1e-4f;
                const bool onY = std::fabs(p.y - c.box[2]) < 1e-4f || std::fabs(p.y - c.box[3]) < 1e-4f;
                EXPECT_TRUE(onX && onY) << c.name << ": " << p.x << ", " << p.y;
            }
            break;
        }
        // A volume seen through the portal lies beyond it: its first plane
        // faces away from the eye.
        if (c.planes > 0)
        {
            EXPECT_LT(through.m_Planes[0].Distance(c.eye), 0.0f) << c.name;
        }
    }
}

TEST(Portal, GrazingThresholdsAreStrict)
{
    // Near rectangles from an eye 0.02 in front of the portal, facing along
    // it (-x): two corner rays meet the plane, two run away from it. The
    // facing direction comes from the given camera volume's first plane
    // (a stand-in through the origin). Where the thresholds hold, the
    // designed pass sees through the whole portal and adds no view points;
    // elsewhere it sees the part of the portal inside the camera's volume,
    // here the half of the square on the facing plane's positive side.
    struct Case
    {
        float eyeX;
        XVector facing;
        bool whole;
    };
    const float justAbove45 = std::nextafter(0.45f, 1.0f);
    const float justBelow20 = std::nextafter(0.2f, 0.0f);
    const Case cases[] = {
        {0.45f, P(-1, 0, 0), false}, // centre exactly 0.45 ahead
        {justAbove45, P(-1, 0, 0), true},
        {1.0f, P(-std::sqrt(1.0f - 0.04f), 0, 0.2f), false}, // normal . facing exactly 0.2
        {1.0f, P(-std::sqrt(1.0f - 0.04f), 0, justBelow20), true},
        {1.0f, P(-0.6f, 0, -0.8f), true}, // the portal faces the camera
    };
    std::unique_ptr<Portal> portal = Square();
    for (const Case& c : cases)
    {
        const XVector eye = P(c.eyeX, 0, 0.02f);
        View view(eye, 90.0f);
        PointList hits;
        Frustum prism;
        ASSERT_EQ(portal->ClassifyView(eye, view.nearRectangle, hits, prism), ViewClass::SomeRaysAway);
        PointList viewPoints;
        const Frustum through = portal->ViewThrough(eye, view.nearRectangle, viewPoints, Facing(c.facing));
        EXPECT_EQ(through.GetPlaneCount(), 5u) << c.eyeX << " " << c.facing.z;
        EXPECT_EQ(viewPoints.empty(), c.whole) << c.eyeX << " " << c.facing.z;
        if (c.whole)
            continue;
        for (const XVector& p : viewPoints)
            EXPECT_GE(Dot(p, c.facing), -1e-5f) << "on the facing plane's positive side";

        // The exact pass never takes the whole portal: always the clipped part.
        PointList exactPoints;
        portal->ViewThrough(eye, view.nearRectangle, exactPoints, Facing(c.facing), VisibilityPass::Exact);
        EXPECT_EQ(exactPoints.size(), viewPoints.size());
    }
}

TEST(Portal, WhereTheViewGrazesAPortalBothPassesSeeWhatTheCameraSees)
{
    // The square portal (a wall at z = 0) seen from just in front of it,
    // looking across it at many angles and distances: the volume through the
    // portal must hold every point just beyond the portal that the camera's
    // own volume holds (sampled on a grid), whichever way the designed pass
    // decides.
    std::unique_ptr<Portal> portal = Square();
    int grazing = 0;
    for (float z : {0.02f, 0.2f, 0.45f})
        for (float x : {-0.9f, 0.0f, 0.4f, 1.2f})
            for (float y : {0.0f, 0.5f})
                for (float yaw : {50.0f, 70.0f, 90.0f, 110.0f, -50.0f, -70.0f, -90.0f, -110.0f})
                {
                    const XVector eye = P(x, y, z);
                    View view(eye, yaw);
                    PointList hits;
                    Frustum prism;
                    if (portal->ClassifyView(eye, view.nearRectangle, hits, prism) != ViewClass::SomeRaysAway)
                        continue;
                    ++grazing;
                    for (VisibilityPass pass : {VisibilityPass::Designed, VisibilityPass::Exact})
                    {
                        PointList viewPoints;
                        const Frustum through =
                            portal->ViewThrough(eye, view.nearRectangle, viewPoints, view.frustum, pass);
                        for (float sx = -0.95f; sx < 1.0f; sx += 0.1f)
                        {
                            for (float sy = -0.95f; sy < 1.0f; sy += 0.1f)
                            {
                                // Just beyond the portal's plane, where the next cell
                                // starts, on a line of sight through the opening.
                                const XVector beyond = P(sx, sy, -0.01f);
                                const XVector crossing = eye + (beyond - eye) * (z / (z + 0.01f));
                                if (!view.frustum.Contains(beyond) || !portal->Surrounds(crossing))
                                    continue;
                                EXPECT_TRUE(through.GetPlaneCount() >= kPolygonVolumePlanes && through.Contains(beyond))
                                    << VisibilityPassName(pass) << " pass, eye (" << x << ", " << y << ", " << z
                                    << "), yaw " << yaw << ": (" << sx << ", " << sy << ")";
                            }
                        }
                    }
                }
    EXPECT_GT(grazing, 40);
}

TEST(Portal, RaysParallelToThePortalNeverMeetIt)
{
    // Hand-made near rectangles around an eye at height 1 over the portal:
    // corners level with the eye give rays parallel to the portal's plane.
    const XVector eye = P(0, 0, 1);
    struct Case
    {
        const char* name;
        PointList nearRectangle;
        ViewClass viewClass;
    };
    const Case cases[] = {
        {"all level with the eye",
         {P(-0.1f, 0.05f, 1), P(0.1f, 0.05f, 1), P(0.1f, -0.05f, 1), P(-0.1f, -0.05f, 1)},
         ViewClass::AllRaysAway},
        {"two level, two below",
         {P(-0.1f, 0.05f, 1), P(0.1f, 0.05f, 1), P(0.1f, -0.05f, 0.9f), P(-0.1f, -0.05f, 0.9f)},
         ViewClass::SomeRaysAway},
    };
    std::unique_ptr<Portal> portal = Square();
    for (const Case& c : cases)
    {
        PointList hits;
        Frustum prism;
        EXPECT_EQ(portal->ClassifyView(eye, c.nearRectangle, hits, prism), c.viewClass) << c.name;
        EXPECT_TRUE(AllFinite(hits)) << c.name;

        PointList viewPoints;
        const Frustum through = portal->ViewThrough(eye, c.nearRectangle, viewPoints, Facing(P(0, 0, -1)));
        for (const Plane& plane : through.m_Planes)
            EXPECT_TRUE(std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz) &&
                        std::isfinite(plane.d))
                << c.name;
    }
}

TEST(Portal, AFootprintTouchingOnlyAPortalCornerShowsNothing)
{
    // Looking straight down on the corner (1, 1): one corner ray meets the
    // portal exactly at its corner (inside), the others beyond it.
    const XVector eye = P(1, 1, 1);
    const PointList nearRectangle = {P(1, 1.5f, 0.5f), P(1.5f, 1.5f, 0.5f), P(1.5f, 1, 0.5f), P(1, 1, 0.5f)};
    std::unique_ptr<Portal> portal = Square();
    PointList hits;
    Frustum prism;
    ASSERT_EQ(portal->ClassifyView(eye, nearRectangle, hits, prism), ViewClass::HitsInsideAndOutside);
    PointList viewPoints;
    const Frustum through = portal->ViewThrough(eye, nearRectangle, viewPoints, Facing(P(0, 0, -1)));
    EXPECT_EQ(through.GetPlaneCount(), 0u);
    EXPECT_TRUE(viewPoints.empty());
}

TEST(PortalDeathTest, GrazingNeedsTheCameraVolume)
{
    std::unique_ptr<Portal> portal = Square();
    View view(P(1, 0, 0.02f), 90.0f);
    PointList viewPoints;
    EXPECT_DEATH(portal->ViewThrough(P(1, 0, 0.02f), view.nearRectangle, viewPoints, Frustum()),
                 "cameraFrustum.GetPlaneCount\\(\\) > 0");
}
