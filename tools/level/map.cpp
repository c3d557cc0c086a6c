// quorlin-level map: the plan of a level and of one visibility pass (see map.h).
#include "tools/level/map.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <streambuf>

#include "libutil/argnumber.h"
#include "objects/camera.h"
#include "objects/viewer.h"
#include "tools/level/folder.h"
#include "tools/level/output.h"
#include "tools/level/printable.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

namespace
{
    // Printed on standard output for --help and on standard error before each exit with code 2 for
    // bad arguments.
    const char* const kUsage = "usage: quorlin-level map FILE --out PLAN.svg [--camera X Y Z YAW]\n";

    // A point this close outside a wall still counts as in the cell: the
    // camera may stand on a portal's plane.
    const float kInsideTolerance = 1e-4f;

    // Pixels per world unit: small levels are drawn larger, up to the
    // largest scale, so that their plan is about kPlanSize pixels across.
    const float kScale = 12.0f;
    // A small level is drawn larger only up to this scale. The plan of a tiny room stays at this
    // scale rather than growing to fill kPlanSize.
    const float kLargestScale = 40.0f;
    const float kPlanSize = 480.0f;
    // The blank border of the plan, in pixels.
    const float kBorder = 40.0f;
    // Room above the plan for the title.
    const float kTop = 64.0f;

    // Stroke colours: green for a portal with a twin, red for one without, blue for the camera's
    // view. WriteKey reuses the first two for its key.
    const char* const kLinkedColour = "#1a9850";
    const char* const kUnlinkedColour = "#d73027";
    const char* const kViewColour = "#2166ac";

    // A point of the plan in world units, before Frame maps it to pixels. Height (y) is dropped.
    struct Point2
    {
        float x, z;
    };

    // The outline of the points seen from above (Andrew's monotone chain),
    // counter-clockwise in x-z; fewer than 3 points for a flat set.
    std::vector<Point2> TopOutline(const std::vector<XVector>& points)
    {
        // Only x and z are kept, so corners one above the other become one point and are removed
        // by the unique step below.
        std::vector<Point2> sorted;
        for (const XVector& p : points)
        {
            sorted.push_back({p.x, p.z});
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
        sorted.erase(std::unique(sorted.begin(), sorted.end(),
                                 [](const Point2& a, const Point2& b) { return a.x == b.x && a.z == b.z; }),
                     sorted.end());
        // Zero, one or two distinct points cannot form an outline. They are returned as they are,
        // and WriteLabels skips an empty outline.
        if (sorted.size() < 3)
        {
            return sorted;
        }
        // Twice the signed area of o, a, b in x-z: positive for a counter-clockwise turn, zero
        // when the three lie on one line.
        auto turn = [](const Point2& o, const Point2& a, const Point2& b) {
            return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
        };
        std::vector<Point2> hull(2 * sorted.size());
        size_t k = 0;
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            // Popping on a turn of zero as well as a clockwise one drops corners that lie on a
            // straight edge. The outline keeps only true corners: (0,0), (1,0), (2,0) give just
            // (0,0) and (2,0).
            while (k >= 2 && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0.0f)
                --k;
            hull[k++] = sorted[i];
        }
        // The upper chain runs back from the last point. The lower bound k + 1 keeps the lower
        // chain's points from being popped.
        for (size_t i = sorted.size() - 1, lower = k + 1; i-- > 0;)
        {
            while (k >= lower && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0.0f)
                --k;
            hull[k++] = sorted[i];
        }
        // The upper chain ends back at the first point, which is already hull[0], so the last
        // entry is dropped.
        hull.resize(k - 1);
        return hull;
    }

    // A point belongs to the cell when it lies on the inner side of every wall and portal plane,
    // since a cell is convex. Negative distance means outside, allowing the tolerance.
    bool HoldsPoint(const Cell& cell, const XVector& point)
    {
        for (const Polygon& polygon : cell.m_Polygons)
        {
            if (polygon.m_Plane.Distance(point) < -kInsideTolerance)
                return false;
        }
        for (const Portal* portal : cell.m_Portals)
        {
            if (portal->GetPlane().Distance(point) < -kInsideTolerance)
                return false;
        }
        // A cell with no walls holds nothing, even when its portal planes would all pass the
        // point.
        return !cell.m_Polygons.empty();
    }

    // Plan coordinates of the level's extent.
    class Frame
    {
    public:
        // Grows the box to take in the point. The first call replaces the infinite starting
        // bounds.
        void Add(float x, float z)
        {
            m_fMinX = std::min(m_fMinX, x);
            m_fMaxX = std::max(m_fMaxX, x);
            m_fMinZ = std::min(m_fMinZ, z);
            m_fMaxZ = std::max(m_fMaxZ, z);
        }
        // True until the first Add, while min is still +infinity and max -infinity.
        bool Empty() const { return !(m_fMinX <= m_fMaxX); }
        void FitScale()
        {
            // Scale from the larger side of the box, clamped between kScale and kLargestScale. An
            // extent of 20 gives 480 / 20 = 24 pixels per unit. An extent of 10 gives 48, cut to
            // 40. An extent of 100 gives 4.8, raised to 12. A single point (extent 0) uses kScale.
            const float extent = std::max(m_fMaxX - m_fMinX, m_fMaxZ - m_fMinZ);
            m_fScale = extent > 0.0f ? std::min(kLargestScale, std::max(kScale, kPlanSize / extent)) : kScale;
        }
        float X(float x) const { return kBorder + (x - m_fMinX) * m_fScale; }
        // North (-z) is up: z grows down the page, as SVG's y does.
        float Y(float z) const { return kTop + (z - m_fMinZ) * m_fScale; }
        // The plan is as wide as the scaled box plus a border on each side. The title area kTop
        // stands above it and one border below it. WritePlan adds the key's room beneath that.
        float Width() const { return 2.0f * kBorder + (m_fMaxX - m_fMinX) * m_fScale; }
        float Height() const { return kTop + kBorder + (m_fMaxZ - m_fMinZ) * m_fScale; }

    private:
        float m_fMinX = INFINITY, m_fMaxX = -INFINITY, m_fMinZ = INFINITY, m_fMaxZ = -INFINITY;
        float m_fScale = kScale;
    };

    // Escapes the characters that would end an SVG text or a double-quoted attribute. Titles and
    // names pass through here after PrintableText or PrintableMessage.
    std::string Escaped(const std::string& text)
    {
        std::string out;
        for (char c : text)
        {
            switch (c)
            {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
            }
        }
        return out;
    }

    // Shade of the k-th of n entered cells: the first darkest.
    std::string EnteredShade(size_t k, size_t n)
    {
        // t runs from 0 for the first cell entered to 1 for the last, so lightness runs from 52%
        // to 85%. With n = 3 the shades are 52%, 69% (68.5 rounded) and 85%. With one cell it is
        // 52%.
        const float t = n > 1 ? float(k) / float(n - 1) : 0.0f;
        const int light = int(std::lround(52.0f + 33.0f * t));
        return "hsl(32, 95%, " + std::to_string(light) + "%)";
    }

    std::string Ordinal(size_t n)
    {
        // 11, 12 and 13 (and 111, 212…) take "th" whatever their last digit. Otherwise the last
        // digit decides: 21 gives "21st", 102 gives "102nd".
        const size_t tens = n % 100, ones = n % 10;
        const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                             : ones == 1                ? "st"
                             : ones == 2                ? "nd"
                             : ones == 3                ? "rd"
                                                        : "th";
        return std::to_string(n) + suffix;
    }

    // The outline's points in plan coordinates, as an SVG points list.
    std::string PointsText(const Frame& frame, const std::vector<Point2>& outline)
    {
        std::ostringstream text;
        // The classic locale keeps the decimal point a '.' whatever the user's locale, as SVG
        // requires.
        text.imbue(std::locale::classic());
        text << std::fixed << std::setprecision(1);
        for (const Point2& p : outline)
            text << frame.X(p.x) << "," << frame.Y(p.z) << " ";
        return text.str();
    }

    // Where the pass entered the cell: 1 for the first cell entered, 0 for a
    // cell not entered (or no pass).
    size_t EnteredOrder(const PlanPass* pass, size_t cell)
    {
        if (!pass)
            return 0;
        // The position in the pass's entry order, counted from 1. A cell listed twice takes its
        // first place.
        const auto at = std::find(pass->m_Entered.begin(), pass->m_Entered.end(), cell);
        return at == pass->m_Entered.end() ? 0 : size_t(at - pass->m_Entered.begin()) + 1;
    }

    // Cells: outline, shaded by the order the pass entered them.
    void WriteCells(std::ostream& svg, const Frame& frame, const std::vector<std::vector<Point2>>& outlines,
                    const PlanPass* pass)
    {
        svg << "<g id=\"cells\" stroke=\"#333\" stroke-width=\"1.5\">\n";
        for (size_t i = 0; i < outlines.size(); ++i)
        {
            const size_t order = EnteredOrder(pass, i);
            // Cells are numbered from 1 here and in the labels, to match check's numbering.
            svg << "<polygon data-cell=\"" << i + 1 << "\"";
            // Only a cell the pass entered gets a shade and a data-order. The others are light
            // grey.
            if (order > 0)
                svg << " class=\"entered\" data-order=\"" << order << "\" fill=\""
                    << EnteredShade(order - 1, pass->m_Entered.size()) << "\"";
            else
                svg << " fill=\"#eeeeee\"";
            svg << " points=\"" << PointsText(frame, outlines[i]) << "\"/>\n";
        }
        svg << "</g>\n";
    }

    // Portals, drawn over the walls; a doorway seen from above is a line.
    void WritePortals(std::ostream& svg, const Frame& frame, const std::vector<Cell>& cells)
    {
        svg << "<g id=\"portals\" stroke-width=\"4\" fill=\"none\" stroke-linecap=\"round\">\n";
        for (size_t i = 0; i < cells.size(); ++i)
        {
            for (size_t p = 0; p < cells[i].m_Portals.size(); ++p)
            {
                // The portal's corners are flattened to x-z. An upright doorway collapses to a
                // line, drawn with a thick round-capped stroke.
                const Portal& portal = *cells[i].m_Portals[p];
                std::vector<Point2> outline;
                for (const XVector& v : portal.m_Vertices)
                    outline.push_back({v.x, v.z});
                // A portal counts as linked exactly when it has a twin, which decides both its
                // class and its colour.
                const bool linked = portal.m_pTwin != nullptr;
                svg << "<polygon class=\"" << (linked ? "linked" : "unlinked") << "\" data-cell=\"" << i + 1
                    << "\" data-portal=\"" << p + 1 << "\" stroke=\"" << (linked ? kLinkedColour : kUnlinkedColour)
                    << "\" points=\"" << PointsText(frame, outline) << "\"/>\n";
            }
        }
        svg << "</g>\n";
    }

    // Labels before the camera, which stands on top of everything: the
    // cell's number, its name and when the pass entered it.
    void WriteLabels(std::ostream& svg, const Frame& frame, const std::vector<std::vector<Point2>>& outlines,
                     const std::vector<std::string>& names, const PlanPass* pass)
    {
        svg << "<g id=\"labels\" text-anchor=\"middle\" fill=\"#111\">\n";
        for (size_t i = 0; i < outlines.size(); ++i)
        {
            // A cell with fewer than one distinct plan point has no place to put a label.
            if (outlines[i].empty())
                continue;
            // Near the top of the outline: a camera often stands in the middle.
            float cx = 0.0f, top = outlines[i][0].z;
            for (const Point2& p : outlines[i])
            {
                cx += p.x;
                top = std::min(top, p.z);
            }
            cx /= float(outlines[i].size());
            // The number sits 18 pixels below the outline's top, the name 12 pixels under it and
            // the entry order 23 pixels under it.
            const float y = frame.Y(top) + 18.0f;
            svg << "<text x=\"" << frame.X(cx) << "\" y=\"" << y << "\" font-size=\"15\" font-weight=\"bold\">" << i + 1
                << "</text>\n";
            if (i < names.size())
                svg << "<text x=\"" << frame.X(cx) << "\" y=\"" << y + 12.0f << "\" font-size=\"9\">"
                    << Escaped(PrintableText(names[i])) << "</text>\n";
            const size_t order = EnteredOrder(pass, i);
            if (order > 0)
                svg << "<text x=\"" << frame.X(cx) << "\" y=\"" << y + 23.0f
                    << "\" font-size=\"9\" font-style=\"italic\">entered " << Ordinal(order) << "</text>\n";
        }
        svg << "</g>\n";
    }

    // The camera: the edges of its view, the lines to the first portals'
    // view corners, its facing and the eye.
    void WriteView(std::ostream& svg, const Frame& frame, float width, const PlanCamera& camera, const PlanPass& pass)
    {
        const float ex = frame.X(camera.m_vEye.x), ey = frame.Y(camera.m_vEye.z);
        // Yaw is taken from the pass's forward vector, measured from north (-z) toward east (+x):
        // forward (0,0,-1) gives 0, forward (1,0,0) gives π/2. The sin and cos below turn it back
        // into a direction.
        const double yaw = std::atan2(double(pass.m_vForward.x), double(-pass.m_vForward.z));
        // The view runs on to the far distance; the plan shows its part.
        svg << "<clipPath id=\"plan\"><rect x=\"0\" y=\"" << kTop - 8.0f << "\" width=\"" << width << "\" height=\""
            << frame.Height() - kTop + 8.0f << "\"/></clipPath>\n"
            << "<g id=\"camera\" stroke=\"" << kViewColour << "\" fill=\"none\" clip-path=\"url(#plan)\">\n";
        // The two edges of the view, at yaw minus and plus the half-angle, each drawn to the far
        // distance.
        for (int side : {-1, 1})
        {
            // The half-angle is in degrees and is turned to radians here.
            const double angle = yaw + double(side) * double(pass.m_fHalfAngle) * M_PI / 180.0;
            const float x = camera.m_vEye.x + pass.m_fFar * float(std::sin(angle));
            const float z = camera.m_vEye.z - pass.m_fFar * float(std::cos(angle));
            svg << "<line class=\"view-edge\" x1=\"" << ex << "\" y1=\"" << ey << "\" x2=\"" << frame.X(x) << "\" y2=\""
                << frame.Y(z) << "\" stroke-width=\"1\" stroke-dasharray=\"6,4\"/>\n";
        }
        // One line from the eye to each corner that the visibility pass recorded for the views
        // through the first portals.
        for (const XVector& point : pass.m_ViewPoints)
        {
            svg << "<line class=\"view-point\" x1=\"" << ex << "\" y1=\"" << ey << "\" x2=\"" << frame.X(point.x)
                << "\" y2=\"" << frame.Y(point.z) << "\" stroke-width=\"1.5\"/>\n";
        }
        // The facing mark is 2 world units long in the direction of yaw.
        const float ax = frame.X(camera.m_vEye.x + 2.0f * float(std::sin(yaw)));
        const float ay = frame.Y(camera.m_vEye.z - 2.0f * float(std::cos(yaw)));
        svg << "<line class=\"facing\" x1=\"" << ex << "\" y1=\"" << ey << "\" x2=\"" << ax << "\" y2=\"" << ay
            << "\" stroke-width=\"3\"/>\n"
            << "<circle class=\"eye\" cx=\"" << ex << "\" cy=\"" << ey << "\" r=\"5\" fill=\"" << kViewColour
            << "\"/>\n"
            << "</g>\n";
    }

    // Title, north and the key; with a camera (and its pass), where it
    // stands and what the shading means.
    void WriteKey(std::ostream& svg, const Frame& frame, const std::string& title, size_t cellCount,
                  const PlanCamera* camera, const PlanPass* pass)
    {
        // The key sits under the plan, in the room WritePlan adds: 44 pixels, or 96 with a camera,
        // which fits the three extra lines at +24, +42 and +60.
        const float base = frame.Height() + 4.0f;
        svg << "<g id=\"key\" font-size=\"12\" fill=\"#111\">\n"
            << "<text x=\"" << kBorder << "\" y=\"22\" font-size=\"14\">" << Escaped(PrintableMessage(title)) << "</text>\n"
            << "<text x=\"" << kBorder
            << "\" y=\"40\">north (-z) up, east (+x) right; cells numbered from 1, as check numbers them</text>\n"
            << "<line x1=\"" << kBorder << "\" y1=\"" << base << "\" x2=\"" << kBorder + 24.0f << "\" y2=\"" << base
            << "\" stroke=\"" << kLinkedColour << "\" stroke-width=\"4\"/>\n"
            << "<text x=\"" << kBorder + 30.0f << "\" y=\"" << base + 4.0f << "\">portal linked</text>\n"
            << "<line x1=\"" << kBorder + 140.0f << "\" y1=\"" << base << "\" x2=\"" << kBorder + 164.0f << "\" y2=\""
            << base << "\" stroke=\"" << kUnlinkedColour << "\" stroke-width=\"4\"/>\n"
            << "<text x=\"" << kBorder + 170.0f << "\" y=\"" << base + 4.0f << "\">portal without a twin</text>\n";
        if (camera && pass)
        {
            // The stream is already fixed-point, so this prints the camera's position and yaw with
            // two decimals. Later output in WriteKey and WritePlan writes no numbers.
            svg << "<text x=\"" << kBorder << "\" y=\"" << base + 24.0f << "\">camera at (" << std::setprecision(2)
                << camera->m_vEye.x << ", " << camera->m_vEye.y << ", " << camera->m_vEye.z << "), yaw "
                << camera->m_fYaw << ", in cell " << pass->m_nCell + 1 << ": the pass entered "
                << pass->m_Entered.size() << " of " << cellCount << " cells</text>\n"
                << "<text x=\"" << kBorder << "\" y=\"" << base + 42.0f
                << "\">shaded darkest (entered first) to lightest; blue: the view (dashed)</text>\n"
                << "<text x=\"" << kBorder << "\" y=\"" << base + 60.0f
                << "\">and the lines to the corners of the views through the first portals</text>\n";
        }
        svg << "</g>\n";
    }
}

bool RunPlanPass(std::vector<Cell>& cells, const PlanCamera& placed, PlanPass& pass, std::string& error)
{
    // home stays at cells.size() until a cell holds the eye. The loop stops at the first such
    // cell, so where cells overlap the lowest index wins.
    size_t home = cells.size();
    for (size_t i = 0; i < cells.size() && home == cells.size(); ++i)
    {
        if (HoldsPoint(cells[i], placed.m_vEye))
            home = i;
    }
    if (home == cells.size())
    {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "the camera point (" << placed.m_vEye.x << ", " << placed.m_vEye.y << ", " << placed.m_vEye.z
             << ") lies in no cell";
        error = text.str();
        return false;
    }

    // The window size is global state, so it is saved here and restored once the camera is gone.
    const int32_t savedWidth = g_nWindowWidth, savedHeight = g_nWindowHeight;
    // The pass depends on the view's shape: the plan's camera and window are
    // the test bed's.
    g_nWindowWidth = Viewer::kWindowSize;
    g_nWindowHeight = Viewer::kWindowSize;
    {
        // The camera lives only in this block. The pass results are copied out before it ends.
        Camera camera(&cells[home]);
        Viewer::SetUp(camera);
        camera.PlaceAt(&cells[home], placed.m_vEye, placed.m_fYaw);
        camera.UpdateVisibility();

        pass.m_nCell = home;
        pass.m_Entered.clear();
        for (const Cell* cell : camera.m_VisitedCells)
            pass.m_Entered.push_back(size_t(cell - cells.data()));
        pass.m_ViewPoints = g_PortalViewPoints;
        pass.m_vForward = camera.GetForward();
        // The horizontal half-angle: half the field of view, widened by the aspect through its
        // tangent. A 90-degree field at aspect 1 gives atan(1 · 1) = 45 degrees.
        pass.m_fHalfAngle =
            float(std::atan(std::tan(double(Viewer::kFieldOfView) * M_PI / 360.0) * double(camera.GetAspect())) *
                  180.0 / M_PI);
        pass.m_fFar = Viewer::kFar;

        // The camera entered itself into its cell's object list.
        UnlistObject(cells[home], &camera);
    }
    g_nWindowWidth = savedWidth;
    g_nWindowHeight = savedHeight;
    return true;
}

void WritePlan(std::ostream& out, const std::vector<Cell>& cells, const std::vector<std::string>& names,
               const std::string& title, const PlanCamera* camera, const PlanPass* pass)
{
    std::vector<std::vector<Point2>> outlines;
    Frame frame;
    // The frame takes in every vertex, not only the outline's corners, and then the eye, so a
    // camera standing outside all outlines is still on the plan.
    for (const Cell& cell : cells)
    {
        outlines.push_back(TopOutline(cell.m_Vertices));
        for (const XVector& v : cell.m_Vertices)
            frame.Add(v.x, v.z);
    }
    if (camera)
        frame.Add(camera->m_vEye.x, camera->m_vEye.z);
    // A level with no vertices and no camera gets a frame around the origin, so the sizes stay
    // finite.
    if (frame.Empty())
        frame.Add(0.0f, 0.0f);
    frame.FitScale();

    std::ostringstream svg;
    svg.imbue(std::locale::classic());
    svg << std::fixed << std::setprecision(1);
    // The width is at least 560 pixels so the key's second entry and text fit even on a narrow
    // plan.
    const float legend = camera ? 96.0f : 44.0f;
    const float width = std::max(frame.Width(), 560.0f), height = frame.Height() + legend;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\">\n"
        << "<title>" << Escaped(PrintableMessage(title)) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // SVG paints later elements over earlier ones. This order puts portals over the cells, labels
    // over both, and the camera and key on top.
    WriteCells(svg, frame, outlines, pass);
    WritePortals(svg, frame, cells);
    WriteLabels(svg, frame, outlines, names, pass);
    if (camera && pass)
        WriteView(svg, frame, width, *camera, *pass);
    WriteKey(svg, frame, title, cells.size(), camera, pass);
    svg << "</svg>\n";
    // The whole document is built in memory and written to the stream in one piece.
    out << svg.str();
}

int RunMap(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        std::cout << kUsage
                  << "Writes a top-down plan of the level as SVG (north, -z, up): each cell's outline and\n"
                     "number, portals green when linked and red when not. With --camera, the camera, its\n"
                     "view, the cells the test bed's visibility pass enters from there (shaded in the order\n"
                     "entered) and the lines to the first portals' view corners. YAW is in degrees, 0 faces\n"
                     "north, 90 west.\n";
        return OutputWritten("quorlin-level map") ? 0 : 2;
    }
    std::string level, outPath;
    bool haveCamera = false;
    PlanCamera camera;
    // Each option is taken at most once, along with one level path that does not start with '-'. A
    // repeat, a stray argument or an option short of its values ends in the usage text and exit
    // code 2.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc && outPath.empty())
        {
            outPath = argv[++i];
        }
        else if (std::strcmp(argv[i], "--camera") == 0 && i + 4 < argc && !haveCamera)
        {
            float x = 0, y = 0, z = 0;
            if (!ParseFloat(argv[i + 1], x) || !ParseFloat(argv[i + 2], y) || !ParseFloat(argv[i + 3], z) ||
                !ParseFloat(argv[i + 4], camera.m_fYaw))
            {
                std::cerr << "quorlin-level map: --camera takes four numbers: X Y Z YAW\n" << kUsage;
                return 2;
            }
            camera.m_vEye = XVector(x, y, z, 1.0f);
            haveCamera = true;
            // The four values are skipped, so a negative coordinate is not mistaken for an option.
            i += 4;
        }
        else if (argv[i][0] != '-' && level.empty())
        {
            level = argv[i];
        }
        else
        {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (level.empty() || outPath.empty())
    {
        std::cerr << kUsage;
        return 2;
    }

    if (RefuseFolder("quorlin-level map", level))
        return 2;
    // The level model is read only for the cell names, then freed. The cells themselves come from
    // LoadLevel.
    LevelModel model;
    std::string error;
    if (!ReadLevelModel(level.c_str(), model, error))
    {
        std::cerr << "quorlin-level map: " << PrintableMessage(error) << "\n";
        return 2;
    }
    std::vector<std::string> names;
    for (const auto& record : model)
        names.push_back(record->m_Name);
    model.clear();

    std::vector<Cell> cells;
    if (!LoadLevel(level.c_str(), cells))
        return 2;

    PlanPass pass;
    if (haveCamera && !RunPlanPass(cells, camera, pass, error))
    {
        std::cerr << "quorlin-level map: " << PrintableMessage(error) << "\n";
        return 2;
    }
    // errno is cleared so that any value seen after close comes from opening or writing the plan.
    errno = 0;
    std::ofstream out(outPath, std::ios::binary);
    if (out)
        WritePlan(out, cells, names, "Plan of " + level, haveCamera ? &camera : nullptr, haveCamera ? &pass : nullptr);
    out.close();
    // This check covers both a file that did not open, whose close also sets the fail state, and a
    // write or flush that failed.
    if (!out)
    {
        const int reason = errno;
        std::cerr << "quorlin-level map: " << outPath << " cannot be written"
                  << (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()) << "\n";
        return 2;
    }
    return 0;
}
