// quorlin-vischeck: how far the portal visibility pass can be trusted.
//
//   quorlin-vischeck [level.mod ...] [--placements N] [--seed S] [--save-worst DIR]
//                    [--list] [--at CELL X Y Z YAW] [--pass designed|exact]
//
// The pass decides from the portals alone which cells the camera sees; the
// depth buffer knows for certain. For seeded random camera placements inside
// the cells of a level, the tool runs the pass exactly as the shell's camera
// does, then draws the frame twice with the camera's view: every cell (the
// truth) and only the cells the pass entered (what the shell shows), each
// cell in a flat colour that encodes its index. Reading the truth back names
// the cell really seen at every pixel (drawn in both orders, so that faces
// meeting at equal depth count for either cell). A pixel whose cell the pass
// did not enter is a miss, the shell shows a hole or a wrong wall there,
// unless it is a crack one pixel wide between faces of entered cells. An entered
// cell that owns no pixel is waste: drawn for nothing, harmless but a cost.
// One summary line per level goes to standard output; --list adds a line per
// placement with misses (with the --at arguments that measure it again), and
// --save-worst writes the worst placement's two pictures as PPM files, lit as
// in the shell, each cell in its own colour and the missed pixels magenta.
// --pass chooses the pass measured (the designed one unless told).
#include "libportals/frustum.h"
#include "objects/camera.h"
#include "objects/viewer.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/portal.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    // The shell's window.
    const int kWindowSize = Viewer::kWindowSize;

    // A placement stands this high above its cell's floor and keeps this
    // distance from every wall and opening of the cell, so that the camera's
    // own settling step (which holds it its radius off the walls) leaves it
    // where it was put.
    const float kEyeHeight = 1.5f;
    const float kClearance = 0.3f;
    // Random points tried in a cell before it counts as too small for the eye.
    const int kTriesPerCell = 64;
    const long kMaxPlacements = 1000000;

    const char* const kProgram = "quorlin-vischeck";

    struct Placement
    {
        size_t m_nCell = 0;
        XVector m_vPosition;
        float m_fYaw = 0.0f;
    };

    struct Options
    {
        std::vector<std::string> m_Levels;
        long m_nPlacements = 500;
        uint32_t m_nSeed = 1;
        std::string m_SaveDir;
        bool m_bList = false;
        bool m_bAt = false;
        Placement m_At;
        bool m_bHelp = false;  // --help: the usage is printed, nothing else to do
        VisibilityPass m_Pass = VisibilityPass::Designed;
    };

    bool ParseLong(const char* text, long low, long high, long& value)
    {
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || errno != 0 || number < low || number > high)
            return false;
        value = number;
        return true;
    }

    bool ParseFloat(const char* text, float& value)
    {
        char* end = nullptr;
        const float number = std::strtof(text, &end);
        if (end == text || *end != '\0' || !std::isfinite(number))
            return false;
        value = number;
        return true;
    }

    void PrintUsage(FILE* out)
    {
        std::fprintf(out,
                     "usage: %s [level.mod ...] [--placements N] [--seed S] [--save-worst DIR] [--list] "
                     "[--at CELL X Y Z YAW] [--pass designed|exact]\n",
                     kProgram);
    }

    // Fills options from the command line; on bad input prints one line on
    // standard error and answers false.
    bool ParseOptions(int argc, char** argv, Options& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i];
            const int left = argc - 1 - i;
            if (arg == "--placements" && left >= 1)
            {
                if (!ParseLong(argv[++i], 1, kMaxPlacements, options.m_nPlacements))
                {
                    std::fprintf(stderr, "%s: --placements wants a whole number from 1 to %ld, not '%s'\n", kProgram,
                                 kMaxPlacements, argv[i]);
                    return false;
                }
            }
            else if (arg == "--seed" && left >= 1)
            {
                long seed = 0;
                if (!ParseLong(argv[++i], 0, 0xffffffffL, seed))
                {
                    std::fprintf(stderr, "%s: --seed wants a whole number from 0 to 4294967295, not '%s'\n", kProgram,
                                 argv[i]);
                    return false;
                }
                options.m_nSeed = uint32_t(seed);
            }
            else if (arg == "--save-worst" && left >= 1)
            {
                options.m_SaveDir = argv[++i];
            }
            else if (arg == "--list")
            {
                options.m_bList = true;
            }
            else if (arg == "--at" && left >= 5)
            {
                long cell = 0;
                Placement& at = options.m_At;
                if (!ParseLong(argv[i + 1], 0, 65535, cell) || !ParseFloat(argv[i + 2], at.m_vPosition.x) ||
                    !ParseFloat(argv[i + 3], at.m_vPosition.y) || !ParseFloat(argv[i + 4], at.m_vPosition.z) ||
                    !ParseFloat(argv[i + 5], at.m_fYaw))
                {
                    std::fprintf(stderr, "%s: --at wants CELL X Y Z YAW (a cell number and four numbers)\n", kProgram);
                    return false;
                }
                at.m_nCell = size_t(cell);
                at.m_vPosition.w = 1.0f;
                options.m_bAt = true;
                i += 5;
            }
            else if (arg == "--pass" && left >= 1)
            {
                if (!ParseVisibilityPass(argv[++i], options.m_Pass))
                {
                    std::fprintf(stderr, "%s: --pass wants designed or exact, not '%s'\n", kProgram, argv[i]);
                    return false;
                }
            }
            else if (!arg.empty() && arg[0] != '-')
            {
                options.m_Levels.push_back(arg);
            }
            else if (arg == "--help")
            {
                PrintUsage(stdout);
                options.m_bHelp = true;
                return true;
            }
            else
            {
                PrintUsage(stderr);
                return false;
            }
        }
        if (options.m_Levels.empty())
            options.m_Levels.push_back("TestLevel.mod");
        return true;
    }

    // Uniform numbers taken from the engine's raw output by hand: the standard
    // distributions differ between libraries, and a seed must name the same
    // placements everywhere.
    class Random
    {
    public:
        explicit Random(uint32_t seed) : m_Engine(seed) {}
        float Unit() { return float(m_Engine() >> 8) * (1.0f / 16777216.0f); }
        float Between(float low, float high) { return low + Unit() * (high - low); }
        size_t Index(size_t count) { return size_t((uint64_t(m_Engine()) * count) >> 32); }

    private:
        std::mt19937 m_Engine;
    };

    // Distance of the point from the nearest wall or opening of its cell
    // (negative outside).
    float Clearance(const Cell& cell, const XVector& point)
    {
        float nearest = INFINITY;
        for (const Polygon& polygon : cell.m_Polygons)
            nearest = std::min(nearest, polygon.m_Plane.Distance(point));
        for (const Portal* portal : cell.m_Portals)
            nearest = std::min(nearest, portal->GetPlane().Distance(point));
        return nearest;
    }

    // A random point of the cell at eye height above its floor (the lowest
    // corner) and clear of its boundary; false when tries run out.
    bool FindPlacement(const Cell& cell, size_t index, Random& random, Placement& placement)
    {
        if (cell.m_Vertices.empty())
            return false;
        XVector low = cell.m_Vertices[0], high = cell.m_Vertices[0];
        for (const XVector& v : cell.m_Vertices)
        {
            low.Set(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z), 1.0f);
            high.Set(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z), 1.0f);
        }
        for (int i = 0; i < kTriesPerCell; ++i)
        {
            const XVector point(random.Between(low.x, high.x), low.y + kEyeHeight, random.Between(low.z, high.z),
                                1.0f);
            if (Clearance(cell, point) >= kClearance)
            {
                placement.m_nCell = index;
                placement.m_vPosition = point;
                placement.m_fYaw = random.Between(0.0f, 360.0f);
                return true;
            }
        }
        return false;
    }

    // Why the pass missed a cell. The grazing rule (a portal of the camera's
    // own cell that some corner rays run away from is seen through whole or
    // not at all) is the pass's own approximation, and a cell behind a
    // missed cell is lost with it; any other miss points at the traversal.
    enum MissCause
    {
        MISS_GRAZING,
        MISS_BEHIND_MISSED,
        MISS_UNEXPLAINED
    };

    // What one placement shows.
    struct Measure
    {
        size_t m_nEntered = 0;
        size_t m_nVisible = 0;  // cells owning at least one pixel of the truth
        size_t m_nWasted = 0;   // entered cells owning none
        uint64_t m_nMissed = 0; // pixels whose cell the pass did not enter
        // Pixels whose cell was entered yet the pass picture shows something
        // else there. Walls cut into pieces around a doorway meet the floor
        // and ceiling at T-junctions, whose single-pixel cracks the
        // rasteriser may open in one picture and not the other; more than a
        // handful would be a fault of the drawing itself.
        uint64_t m_nMismatched = 0;
        // Missed pixels of cells that neither the grazing rule nor a missed
        // cell in front explains.
        uint64_t m_nUnexplained = 0;
        std::vector<size_t> m_MissedCells;
    };

    // A cell's pixel code: its index plus one, so that 0 is no cell at all
    // (out through an unlinked opening, or past the far plane).
    void SetCodeColour(size_t index)
    {
        const uint32_t code = uint32_t(index + 1);
        glColor3ub(GLubyte(code & 0xff), GLubyte((code >> 8) & 0xff), GLubyte((code >> 16) & 0xff));
    }

    // A colour a person can tell apart from its neighbours' (hues a golden
    // angle apart), never magenta, which marks the missed pixels.
    void PaletteColour(size_t index, float rgb[3])
    {
        // 0.8 of the hue circle stops short of magenta.
        const float hue = std::fmod(float(index) * 0.618034f, 1.0f) * 0.8f * 6.0f;
        const float saturation = 0.7f;
        const float shift[3] = {5.0f, 3.0f, 1.0f}; // red, green, blue of the usual HSV formula
        for (int c = 0; c < 3; ++c)
        {
            const float k = std::fmod(shift[c] + hue, 6.0f);
            rgb[c] = 1.0f - saturation * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
        }
    }

    bool WritePpm(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        std::fprintf(file, "P6\n%d %d\n255\n", width, height);
        // OpenGL's rows run bottom-up, the file's top-down.
        bool ok = true;
        for (int row = height - 1; row >= 0 && ok; --row)
            ok = std::fwrite(&rgb[size_t(row) * size_t(width) * 3], 3, size_t(width), file) == size_t(width);
        return std::fclose(file) == 0 && ok;
    }

    const char* ViewClassName(ViewClass viewClass)
    {
        switch (viewClass)
        {
        case ViewClass::AllRaysAway: return "behind";
        case ViewClass::AllHitsInside: return "inside";
        case ViewClass::AllHitsOutside: return "outside";
        case ViewClass::HitsInsideAndOutside: return "partial";
        case ViewClass::SomeRaysAway: return "grazing";
        }
        return "unknown";
    }

    // One level with a camera set up as the shell's, and the pictures of one
    // placement.
    class Checker
    {
    public:
        Checker(std::vector<Cell>& cells, VisibilityPass pass) : m_Cells(cells)
        {
            m_pCamera.reset(new Camera(&cells[0]));
            Viewer::SetUp(*m_pCamera);
            m_pCamera->SetPass(pass);
            const size_t pixels = size_t(kWindowSize) * size_t(kWindowSize);
            m_Rgb.resize(pixels * 3);
            m_Truth.resize(pixels);
            m_TruthReversed.resize(pixels);
            m_Shown.resize(pixels);
        }

        ~Checker()
        {
            // The camera entered itself into its first cell's object list.
            UnlistObject(m_Cells[0], m_pCamera.get());
        }

        Checker(const Checker&) = delete;
        Checker& operator=(const Checker&) = delete;

        // Runs the pass at the placement and compares its picture with the
        // truth.
        Measure Run(const Placement& placement)
        {
            Place(placement);

            m_Entered.assign(m_Cells.size(), 0);
            for (const Cell* cell : m_pCamera->m_VisitedCells)
                m_Entered[IndexOf(cell)] = 1;

            DrawCodes(false, false);
            ReadCodes(m_Truth);
            DrawCodes(false, true);
            ReadCodes(m_TruthReversed);
            DrawCodes(true, false);
            ReadCodes(m_Shown);

            Measure measure;
            measure.m_nEntered = m_pCamera->m_VisitedCells.size();
            m_PixelCounts.assign(m_Cells.size() + 1, 0);
            m_MissedCounts.assign(m_Cells.size() + 1, 0);
            for (size_t i = 0; i < m_Truth.size(); ++i)
            {
                const uint32_t code = m_Truth[i];
                ++m_PixelCounts[code];
                if (code == 0)
                    continue;
                if (IsMissed(i))
                {
                    ++measure.m_nMissed;
                    ++m_MissedCounts[code];
                }
                else if (m_Entered[code - 1] && m_Shown[i] != code)
                {
                    ++measure.m_nMismatched;
                }
            }
            for (size_t cell = 0; cell < m_Cells.size(); ++cell)
            {
                const bool seen = m_PixelCounts[cell + 1] > 0;
                measure.m_nVisible += seen ? 1 : 0;
                measure.m_nWasted += (m_Entered[cell] && !seen) ? 1 : 0;
                if (m_MissedCounts[cell + 1] > 0)
                {
                    measure.m_MissedCells.push_back(cell);
                    if (ExplainMiss(cell, nullptr) == MISS_UNEXPLAINED)
                        measure.m_nUnexplained += m_MissedCounts[cell + 1];
                }
            }
            return measure;
        }

        // A pixel is missed when the cell seen there was not entered. Where
        // two cells' faces meet at equal depth (a wall running on in the
        // next cell beyond a corner) the order of drawing picks the one
        // shown; such a pixel is missed only if neither order shows an
        // entered cell.
        // A pixel of a cell seen through a crack one pixel wide between two
        // faces of entered cells, where wall pieces meet at a T-junction the
        // rasteriser may leave open, is not missed either.
        bool IsMissed(size_t pixel) const
        {
            const uint32_t code = m_Truth[pixel];
            const uint32_t other = m_TruthReversed[pixel];
            if (code == 0 || m_Entered[code - 1] || (other != 0 && m_Entered[other - 1]))
                return false;
            const size_t size = size_t(kWindowSize);
            const size_t x = pixel % size, y = pixel / size;
            const bool acrossRow = x > 0 && x + 1 < size && IsEnteredCode(m_Truth[pixel - 1]) &&
                                   IsEnteredCode(m_Truth[pixel + 1]);
            const bool acrossColumn = y > 0 && y + 1 < size && IsEnteredCode(m_Truth[pixel - size]) &&
                                      IsEnteredCode(m_Truth[pixel + size]);
            return !acrossRow && !acrossColumn;
        }

        bool IsEnteredCode(uint32_t code) const { return code != 0 && m_Entered[code - 1]; }

        // Writes the placement's truth and pass pictures as the shell would
        // light them, each cell in its palette colour, the missed pixels of
        // the pass picture in magenta.
        bool SavePictures(const Placement& placement, const std::string& stem)
        {
            Run(placement); // leaves the truth codes and the entered cells of this placement

            DrawLit(false);
            ReadRgb();
            if (!WritePpm(stem + "-truth.ppm", m_Rgb, kWindowSize, kWindowSize))
                return false;

            DrawLit(true);
            ReadRgb();
            for (size_t i = 0; i < m_Truth.size(); ++i)
            {
                if (IsMissed(i))
                {
                    m_Rgb[i * 3 + 0] = 255;
                    m_Rgb[i * 3 + 1] = 0;
                    m_Rgb[i * 3 + 2] = 255;
                }
            }
            return WritePpm(stem + "-pass.ppm", m_Rgb, kWindowSize, kWindowSize);
        }

        // Why the pass missed the cell, from the placement just run: the
        // corner rays' class at a portal of the camera's own cell that opens
        // into it (with the two numbers the grazing rule tests), or else the
        // facing test at a portal of an entered cell that opens into it. The
        // text, when asked for, says which.
        MissCause ExplainMiss(size_t cell, std::string* text) const
        {
            const Camera& camera = *m_pCamera;
            const XVector eye = camera.m_vPosition;
            const XVector forward = camera.GetForward();
            Frustum view;
            PointList nearRectangle;
            view.FromCamera(nearRectangle, eye, forward, camera.GetUp(), camera.GetAspect(), camera.m_fFov,
                            camera.m_fNear);
            char line[160];
            for (const Portal* portal : camera.m_pCell->m_Portals)
            {
                if (portal->GetLinkedCell() != &m_Cells[cell])
                    continue;
                PointList hits;
                Frustum prism;
                const ViewClass viewClass = portal->ClassifyView(eye, nearRectangle, hits, prism);
                if (text)
                {
                    const XVector facing = view.m_Planes[0].GetNormal();
                    std::snprintf(line, sizeof line, "%s, normal.facing %.2f, centre %.2f ahead",
                                  ViewClassName(viewClass), double(Dot(portal->GetPlane().GetNormal(), facing)),
                                  double(Dot(portal->GetCentre() - eye, facing)));
                    *text = line;
                }
                // Only the designed pass has a grazing rule to blame.
                const bool grazing =
                    viewClass == ViewClass::SomeRaysAway && camera.GetPass() == VisibilityPass::Designed;
                return grazing ? MISS_GRAZING : MISS_UNEXPLAINED;
            }
            for (const Cell* entered : camera.m_VisitedCells)
            {
                for (const Portal* portal : entered->m_Portals)
                {
                    if (portal->GetLinkedCell() != &m_Cells[cell])
                        continue;
                    if (text)
                    {
                        std::snprintf(line, sizeof line, "from entered cell %zu, normal.facing %.2f",
                                      IndexOf(entered), double(Dot(forward, portal->GetPlane().GetNormal())));
                        *text = line;
                    }
                    return MISS_UNEXPLAINED;
                }
            }
            if (text)
                *text = "behind missed cells";
            return MISS_BEHIND_MISSED;
        }

    private:
        size_t IndexOf(const Cell* cell) const { return size_t(cell - m_Cells.data()); }

        void Place(const Placement& placement)
        {
            Camera& camera = *m_pCamera;
            camera.PlaceAt(&m_Cells[placement.m_nCell], placement.m_vPosition, placement.m_fYaw);
            camera.UpdateVisibility();
        }

        // The shell's frame set-up: clear, the camera's view, then light 0
        // given after the view so that it stays fixed in the level.
        void BeginFrame(bool lit)
        {
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            m_pCamera->ApplyView();
            glLightfv(GL_LIGHT0, GL_POSITION, Viewer::kLightPosition);
            glEnable(GL_LIGHT0);
            if (lit)
            {
                glEnable(GL_LIGHTING);
                glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
                glEnable(GL_COLOR_MATERIAL);
            }
            else
            {
                // Codes must reach the colour buffer unchanged.
                glDisable(GL_LIGHTING);
                glDisable(GL_COLOR_MATERIAL);
            }
        }

        // Every cell (or only the entered ones) in its code colour, in index
        // order or the reverse, which decides faces that meet at equal depth
        // the other way.
        void DrawCodes(bool onlyEntered, bool reversed)
        {
            BeginFrame(false);
            for (size_t n = 0; n < m_Cells.size(); ++n)
            {
                const size_t i = reversed ? m_Cells.size() - 1 - n : n;
                if (onlyEntered && !m_Entered[i])
                    continue;
                SetCodeColour(i);
                m_Cells[i].Draw();
            }
        }

        void DrawLit(bool onlyEntered)
        {
            BeginFrame(true);
            for (size_t i = 0; i < m_Cells.size(); ++i)
            {
                if (onlyEntered && !m_Entered[i])
                    continue;
                float rgb[3];
                PaletteColour(i, rgb);
                glColor3fv(rgb);
                m_Cells[i].Draw();
            }
        }

        void ReadRgb()
        {
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWindowSize, kWindowSize, GL_RGB, GL_UNSIGNED_BYTE, m_Rgb.data());
        }

        void ReadCodes(std::vector<uint32_t>& codes)
        {
            ReadRgb();
            const uint32_t limit = uint32_t(m_Cells.size());
            for (size_t i = 0; i < codes.size(); ++i)
            {
                const uint8_t* p = &m_Rgb[i * 3];
                const uint32_t code = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
                // A code past the last cell can only come from a colour
                // buffer that does not keep 8 bits a channel.
                codes[i] = code <= limit ? code : 0;
            }
        }

        std::vector<Cell>& m_Cells;
        std::unique_ptr<Camera> m_pCamera;
        std::vector<uint8_t> m_Rgb;
        std::vector<uint32_t> m_Truth;
        std::vector<uint32_t> m_TruthReversed;
        std::vector<uint32_t> m_Shown;
        std::vector<char> m_Entered;
        std::vector<uint64_t> m_PixelCounts;  // truth pixels per cell code
        std::vector<uint64_t> m_MissedCounts; // missed pixels per cell code
    };

    std::string Stem(const std::string& path)
    {
        const size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0)
            name.erase(dot);
        return name;
    }

    void PrintAt(FILE* out, const Placement& p)
    {
        // Nine digits give a float back exactly.
        std::fprintf(out, "--at %zu %.9g %.9g %.9g %.9g", p.m_nCell, double(p.m_vPosition.x), double(p.m_vPosition.y),
                     double(p.m_vPosition.z), double(p.m_fYaw));
    }

    // Measures one level; prints its summary line. False after one line on
    // standard error when the level cannot be measured.
    bool CheckLevel(const Options& options, const std::string& name, std::vector<Cell>& cells)
    {
        if (cells.empty())
        {
            std::fprintf(stderr, "%s: %s has no cells\n", kProgram, name.c_str());
            return false;
        }
        if (options.m_bAt && options.m_At.m_nCell >= cells.size())
        {
            std::fprintf(stderr, "%s: %s has %zu cells, no cell %zu\n", kProgram, name.c_str(), cells.size(),
                         options.m_At.m_nCell);
            return false;
        }

        Checker checker(cells, options.m_Pass);
        Random random(options.m_nSeed);
        std::vector<char> tooSmall(cells.size(), 0);
        size_t smallCount = 0;

        const long count = options.m_bAt ? 1 : options.m_nPlacements;
        double entered = 0.0, visible = 0.0, wasted = 0.0;
        uint64_t missed = 0, unexplained = 0, mismatched = 0;
        long missing = 0;
        Placement worst;
        uint64_t worstMissed = 0;

        for (long n = 0; n < count; ++n)
        {
            Placement placement = options.m_At;
            while (!options.m_bAt)
            {
                if (smallCount == cells.size())
                {
                    std::fprintf(stderr,
                                 "%s: %s: no cell has room for the eye %.1f above its floor and %.1f off its walls\n",
                                 kProgram, name.c_str(), double(kEyeHeight), double(kClearance));
                    return false;
                }
                const size_t cell = random.Index(cells.size());
                if (tooSmall[cell])
                    continue;
                if (FindPlacement(cells[cell], cell, random, placement))
                    break;
                tooSmall[cell] = 1;
                ++smallCount;
            }

            const Measure measure = checker.Run(placement);
            entered += double(measure.m_nEntered);
            visible += double(measure.m_nVisible);
            wasted += double(measure.m_nWasted);
            missed += measure.m_nMissed;
            unexplained += measure.m_nUnexplained;
            mismatched += measure.m_nMismatched;
            if (measure.m_nMissed > 0)
            {
                ++missing;
                if (measure.m_nMissed > worstMissed)
                {
                    worstMissed = measure.m_nMissed;
                    worst = placement;
                }
            }
            if (options.m_bList && (measure.m_nMissed > 0 || options.m_bAt))
            {
                std::printf("  %s: %llu missed pixels, ", name.c_str(), (unsigned long long)measure.m_nMissed);
                PrintAt(stdout, placement);
                std::printf(", %zu entered, %zu visible, %zu wasted", measure.m_nEntered, measure.m_nVisible,
                            measure.m_nWasted);
                for (size_t cell : measure.m_MissedCells)
                {
                    std::string why;
                    checker.ExplainMiss(cell, &why);
                    std::printf("; missed cell %zu (%s)", cell, why.c_str());
                }
                std::printf("\n");
            }
        }

        const double total = double(count) * double(kWindowSize) * double(kWindowSize);
        // The designed pass's line is as it always was; another pass is named.
        std::printf("%s: %ld placements, %scells entered %.2f, cells visible %.2f, placements missing pixels %.2f%%, "
                    "missed pixels %.4f%% (not from the grazing rule %.4f%%), wasted cells %.2f, worst ",
                    name.c_str(), count, options.m_Pass == VisibilityPass::Designed ? "" : "exact pass, ",
                    entered / double(count), visible / double(count),
                    100.0 * double(missing) / double(count), 100.0 * double(missed) / total,
                    100.0 * double(unexplained) / total, wasted / double(count));
        if (worstMissed > 0)
        {
            std::printf("cell %zu at (%.3f, %.3f, %.3f) yaw %.2f with %llu missed pixels (", worst.m_nCell,
                        double(worst.m_vPosition.x), double(worst.m_vPosition.y), double(worst.m_vPosition.z),
                        double(worst.m_fYaw), (unsigned long long)worstMissed);
            PrintAt(stdout, worst);
            std::printf(")\n");
        }
        else
        {
            std::printf("none\n");
        }
        std::fflush(stdout);

        if (mismatched > 0)
            std::fprintf(stderr, "%s: %s: %llu pixels of entered cells differ in the pass picture\n", kProgram,
                         name.c_str(), (unsigned long long)mismatched);
        if (smallCount > 0)
            std::fprintf(stderr, "%s: %s: %zu cells too small for the eye were left out\n", kProgram, name.c_str(),
                         smallCount);

        if (!options.m_SaveDir.empty())
        {
            if (worstMissed == 0)
            {
                std::fprintf(stderr, "%s: %s: no placement missed a pixel; no pictures saved\n", kProgram,
                             name.c_str());
                return true;
            }
            if (mkdir(options.m_SaveDir.c_str(), 0777) != 0 && errno != EEXIST)
            {
                std::fprintf(stderr, "%s: cannot make the folder %s: %s\n", kProgram, options.m_SaveDir.c_str(),
                             std::strerror(errno));
                return false;
            }
            const std::string stem = options.m_SaveDir + "/" + Stem(name) + "-worst";
            if (!checker.SavePictures(worst, stem))
            {
                std::fprintf(stderr, "%s: cannot write %s-truth.ppm and -pass.ppm\n", kProgram, stem.c_str());
                return false;
            }
        }
        return true;
    }

    struct Level
    {
        std::string m_Name;
        std::vector<Cell> m_Cells;
    };

    const Options* s_pOptions = nullptr;
    std::vector<Level>* s_pLevels = nullptr;
    int s_nStatus = 0;
    bool s_bDone = false;

    // All the work runs in the first display callback: the window is mapped
    // and its back buffer has its final size by then.
    void OnDisplay()
    {
        if (s_bDone)
            return;
        s_bDone = true;

        g_nWindowWidth = glutGet(GLUT_WINDOW_WIDTH);
        g_nWindowHeight = glutGet(GLUT_WINDOW_HEIGHT);
        if (g_nWindowWidth != kWindowSize || g_nWindowHeight != kWindowSize)
        {
            std::fprintf(stderr, "%s: the window is %dx%d, not %dx%d\n", kProgram, int(g_nWindowWidth),
                         int(g_nWindowHeight), kWindowSize, kWindowSize);
            s_nStatus = 1;
        }
        else
        {
            // The shell's renderer state; dithering would blur the codes.
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glDisable(GL_DITHER);
            for (Level& level : *s_pLevels)
            {
                if (!CheckLevel(*s_pOptions, level.m_Name, level.m_Cells))
                {
                    s_nStatus = 1;
                    break;
                }
            }
        }
        glutLeaveMainLoop();
    }

    void OnReshape(int width, int height)
    {
        g_nWindowWidth = width;
        g_nWindowHeight = height;
    }
}

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    if (options.m_bHelp)
        return 0;

    // Levels first: a bad file is reported without a display.
    std::vector<Level> levels(options.m_Levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
    {
        levels[i].m_Name = options.m_Levels[i];
        if (!LoadLevel(levels[i].m_Name.c_str(), levels[i].m_Cells))
            return 1; // LoadLevel has said why on standard error
    }

    // GLUT gets no options of ours.
    int glutArgc = 1;
    char* glutArgv[] = {argv[0], nullptr};
    glutInit(&glutArgc, glutArgv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(kWindowSize, kWindowSize);
    glutCreateWindow("Quorlin vischeck");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutDisplayFunc(OnDisplay);
    glutReshapeFunc(OnReshape);

    s_pOptions = &options;
    s_pLevels = &levels;
    glutMainLoop();
    return s_nStatus;
}
