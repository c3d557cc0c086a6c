// Where the camera starts (see start.h).
#include "app/start.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/options.h"
#include "libutil/quote.h"
#include "world/cell.h"
#include "world/portal.h"

namespace
{
    // The usual start point stands this high above the shipped level's floor.
    const float kEyeHeight = 3.0f;
    // The camera keeps its radius off the ceiling.
    const float kHeadroom = 0.05f;

    // Formats a point with %g for the messages below, so the usual start reads as (-5, 3, 5); w is
    // left out.
    std::string Point(const XVector& p)
    {
        char text[96];
        std::snprintf(text, sizeof text, "(%g, %g, %g)", p.x, p.y, p.z);
        return text;
    }

    // Narrows [low, high] to where the vertical line through (x, z) lies on
    // the inner side of the plane.
    void ClipVertical(const Plane& plane, float x, float z, float& low, float& high)
    {
        // On the vertical line through (x, z), the plane's value is rest + ny·y, so the inner side
        // begins at y = -rest/ny. A plane facing up (ny > 0) raises the low bound, and one facing
        // down lowers the high bound. For example, normal (0, 1, 0) with d = 2 gives rest 2, so
        // low rises to -2. Planes with |ny| at most 1e-6 bound no height and are skipped, which
        // also avoids dividing by nearly zero.
        const float rest = plane.nx * x + plane.nz * z + plane.d;
        if (plane.ny > 1e-6f)
            low = std::max(low, -rest / plane.ny);
        else if (plane.ny < -1e-6f)
            high = std::min(high, -rest / plane.ny);
    }

    // The mean of the cell's corners, which lies inside a convex cell, raised
    // to the eye height above the floor below it.
    XVector Centre(const Cell& cell)
    {
        XVector centre(0.0f, 0.0f, 0.0f, 1.0f);
        // The corners' lowest and highest heights stand in for a floor or ceiling when no plane
        // bounds the line from below or above.
        float lowest = INFINITY, highest = -INFINITY;
        for (const XVector& v : cell.m_Vertices)
        {
            centre += v;
            lowest = std::min(lowest, v.y);
            highest = std::max(highest, v.y);
        }
        // A cell without corners has no mean, so it falls back to the usual start point instead of
        // dividing by zero.
        if (cell.m_Vertices.empty())
            return StartPlace().m_vPosition;
        // Each corner adds its w to the sum as well, so w is reset after dividing.
        centre /= float(cell.m_Vertices.size());
        centre.w = 1.0f;

        // Walls and openings both bound a convex cell, so both narrow the span.
        float floor = -INFINITY, ceiling = INFINITY;
        for (const Polygon& wall : cell.m_Polygons)
            ClipVertical(wall.m_Plane, centre.x, centre.z, floor, ceiling);
        for (const Portal* portal : cell.m_Portals)
            ClipVertical(portal->GetPlane(), centre.x, centre.z, floor, ceiling);
        floor = std::isfinite(floor) ? floor : lowest;
        ceiling = std::isfinite(ceiling) ? ceiling : highest;
        // With floor 0 and ceiling 10, 3 ≤ 9.95, so y = 3. With floor 0 and ceiling 2, 3 > 1.95,
        // so y = 1, midway.
        centre.y = floor + kEyeHeight <= ceiling - kHeadroom ? floor + kEyeHeight : (floor + ceiling) * 0.5f;
        return centre;
    }
}

namespace
{
    std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    // A camera nearer a wall than its radius is held where it stands: every
    // step it tries keeps less than the radius off that wall. Moves the point
    // straight out from each such wall (the floor and the ceiling among them)
    // to the radius; true when it moved. A cell too thin for the camera
    // leaves the point where it was.
    bool MoveOffWalls(const Cell& cell, XVector& point)
    {
        // The copy lets a refused result leave the point as given. Three rounds are made because
        // pushing off one wall can bring the point within the radius of a wall already passed, as
        // in a corner. Each push sets the distance to that wall to exactly the radius.
        XVector moved = point;
        for (int round = 0; round < 3; ++round)
        {
            for (const Polygon& wall : cell.m_Polygons)
            {
                const float distance = wall.m_Plane.Distance(moved);
                if (distance < Viewer::kRadius)
                    moved += wall.m_Plane.GetNormal() * (Viewer::kRadius - distance);
                moved.w = 1.0f;
            }
        }
        // The result must clear every wall by just under the radius, with 0.999 allowing rounding,
        // and still lie in the cell. Otherwise the cell is too thin and the point stays where it
        // was.
        if (!cell.IsClear(moved, Viewer::kRadius * 0.999f) || !CellHolds(cell, moved))
            return false;
        const bool changed = !SamePosition(moved, point);
        point = moved;
        return changed;
    }
}

// Walls are checked through IsClear with a zero radius, and openings here by their planes. A
// distance of exactly 0 passes, so a point on an opening counts as held.
bool CellHolds(const Cell& cell, const XVector& point)
{
    if (!cell.IsClear(point, 0.0f))
        return false;
    for (const Portal* portal : cell.m_Portals)
    {
        if (portal->GetPlane().Distance(point) < 0.0f)
            return false;
    }
    return true;
}

bool ChooseStart(const std::vector<Cell>& cells, const ShellOptions& options, StartPlace& place, std::string& note,
                 std::string& error)
{
    // Both outputs are reset first, so a caller sees no stale note and a default place: cell 0,
    // the usual point, yaw 0.
    note.clear();
    place = StartPlace();
    if (options.m_bStart)
    {
        place.m_vPosition = XVector(options.m_fStartX, options.m_fStartY, options.m_fStartZ, 1.0f);
        place.m_fYaw = options.m_fStartYaw;
        // The first cell that holds the point wins, so a point on a shared opening starts in the
        // lower-numbered cell.
        for (size_t i = 0; i < cells.size(); ++i)
        {
            if (CellHolds(cells[i], place.m_vPosition))
            {
                place.m_nCell = i;
                const XVector given = place.m_vPosition;
                // A true result stands even when the walls leave no room to move. The note appears
                // only when the point actually moved.
                if (MoveOffWalls(cells[i], place.m_vPosition))
                    note = "The start point " + Point(given) + " lies closer than the camera's radius (" +
                           Number(Viewer::kRadius) + ") to a wall of its cell: starting at " + Point(place.m_vPosition);
                return true;
            }
        }
        error = "The start point " + Point(place.m_vPosition) + " lies in no cell of the level";
        return false;
    }
    // Without --start only cell 0 is tried, which is why the level needs at least one cell.
    if (CellHolds(cells[0], place.m_vPosition))
        return true;
    const XVector usual = place.m_vPosition;
    place.m_vPosition = Centre(cells[0]);
    note = "The first cell does not hold the start point " + Point(usual) + ": starting at its centre " +
           Point(place.m_vPosition);
    return true;
}

size_t CountUnlinkedOpenings(const std::vector<Cell>& cells)
{
    size_t count = 0;
    for (const Cell& cell : cells)
    {
        for (const Portal* portal : cell.m_Portals)
            count += portal->m_pTwin ? 0 : 1;
    }
    return count;
}

std::string UnlinkedOpeningsNote(const std::string& levelFile, size_t count)
{
    if (count == 0)
        return std::string();
    const std::string file = QuoteText(levelFile);
    return "Level file \"" + file + "\": " + std::to_string(count) +
           (count == 1 ? " opening has no twin and leads" : " openings have no twin and lead") +
           " nowhere; quorlin-level check " + file + " says why";
}

// For example, "poo.rpy" gives "poo.rpy.start".
std::string StartFileName(const std::string& replayFile) { return replayFile + ".start"; }

std::string StartWords(const ShellOptions& options)
{
    if (!options.m_bStart)
        return "none";
    // %.9g gives a float enough digits to read back to the same bits. Four such numbers after
    // "--start" fit well within 128 bytes.
    char text[128];
    std::snprintf(text, sizeof text, "--start %.9g %.9g %.9g %.9g", options.m_fStartX, options.m_fStartY,
                  options.m_fStartZ, options.m_fStartYaw);
    return text;
}

bool WriteStartFile(const std::string& replayFile, const ShellOptions& options, std::string& error)
{
    const std::string name = StartFileName(replayFile);
    // Mode "w" replaces an earlier start file for the same recording.
    FILE* file = std::fopen(name.c_str(), "w");
    if (!file)
    {
        error = "Cannot write " + QuoteText(name) + ": " + std::strerror(errno);
        return false;
    }
    // The close is checked too, since buffered output can fail only when it is flushed there.
    const bool written = std::fprintf(file, "%s\n", StartWords(options).c_str()) > 0;
    if (std::fclose(file) != 0 || !written)
    {
        error = "Cannot write " + QuoteText(name) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

StartFileState ReadStartFile(const std::string& replayFile, ShellOptions& options, std::string& error)
{
    const std::string name = StartFileName(replayFile);
    FILE* file = std::fopen(name.c_str(), "r");
    if (!file)
    {
        // A missing file is no error: START_FILE_MISSING lets the caller handle recordings made
        // without one.
        if (errno == ENOENT)
            return START_FILE_MISSING;
        error = QuoteText(name) + " cannot be read: " + std::strerror(errno);
        return START_FILE_BAD;
    }
    // The longest line written is some 80 bytes.
    char text[256];
    // A read that fills all 255 bytes means the file is longer than any line written, and it is
    // refused below.
    const size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[size] = '\0';
    const std::string bad = QuoteText(name) + " holds neither one line --start X Y Z YAW nor none";
    // Only one whole line passes: not empty, not filling the buffer, ending in a newline, with no
    // NUL inside (strlen equals size), and with its first newline as the last byte. "none\n"
    // passes; "none" or "none\nx\n" do not.
    if (size == 0 || size == sizeof text - 1 || text[size - 1] != '\n' || std::strlen(text) != size ||
        std::strchr(text, '\n') != text + size - 1)
    {
        error = bad;
        return START_FILE_BAD;
    }
    text[size - 1] = '\0';
    std::vector<char*> words;
    // strtok treats a run of spaces as one separator, so extra spaces between words are accepted.
    for (char* word = std::strtok(text, " "); word; word = std::strtok(nullptr, " "))
        words.push_back(word);
    if (words.size() == 1 && std::strcmp(words[0], "none") == 0)
    {
        options.m_bStart = false;
        return START_FILE_READ;
    }
    // The numbers are parsed into a separate ShellOptions, so options stays unchanged when the
    // line is refused.
    ShellOptions read;
    std::string reason;
    if (words.size() != 5 || std::strcmp(words[0], "--start") != 0 ||
        ParseStart(words.data(), int(words.size()), read, reason) != 5)
    {
        error = bad;
        return START_FILE_BAD;
    }
    options.m_bStart = true;
    options.m_fStartX = read.m_fStartX;
    options.m_fStartY = read.m_fStartY;
    options.m_fStartZ = read.m_fStartZ;
    options.m_fStartYaw = read.m_fStartYaw;
    return START_FILE_READ;
}
