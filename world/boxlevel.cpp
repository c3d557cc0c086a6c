// BoxLevel: box cells with openings, meshed for the level model file.
#include "world/boxlevel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iomanip>
#include <locale>
#include <random>
#include <sstream>

#include "libportals/plane.h"
#include "world/levelfile.h"

namespace
{
    // A wall as seen from inside: which axis runs along it, its ranges and
    // its inward normal.
    struct WallFrame
    {
        float m_fU0, m_fU1; // along the wall
        float m_fFixed;     // the wall's x (west, east) or z (north, south)
        bool m_bAlongX;     // north and south walls run along x
        XVector m_vInward;
    };

    WallFrame FrameOf(const BoxCell& cell, BoxWall wall)
    {
        switch (wall)
        {
        case WALL_WEST:
            return {cell.m_fZ0, cell.m_fZ1, cell.m_fX0, false, XVector(1, 0, 0, 1)};
        case WALL_EAST:
            return {cell.m_fZ0, cell.m_fZ1, cell.m_fX1, false, XVector(-1, 0, 0, 1)};
        case WALL_NORTH:
            return {cell.m_fX0, cell.m_fX1, cell.m_fZ0, true, XVector(0, 0, 1, 1)};
        case WALL_SOUTH:
        default:
            return {cell.m_fX0, cell.m_fX1, cell.m_fZ1, true, XVector(0, 0, -1, 1)};
        }
    }

    XVector WallPoint(const WallFrame& frame, float u, float y)
    {
        return frame.m_bAlongX ? XVector(u, y, frame.m_fFixed, 1) : XVector(frame.m_fFixed, y, u, 1);
    }

    // A rectangle of a face, its corners in any cyclic order.
    struct Piece
    {
        std::vector<XVector> m_Corners;
        XVector m_vInward;
    };

    void AddWallRect(std::vector<Piece>& pieces, const WallFrame& frame, float u0, float u1, float y0, float y1)
    {
        if (!(u0 < u1) || !(y0 < y1))
        {
            return;
        }
        pieces.push_back(
            {{WallPoint(frame, u0, y0), WallPoint(frame, u1, y0), WallPoint(frame, u1, y1), WallPoint(frame, u0, y1)},
             frame.m_vInward});
    }

    size_t IndexOf(std::vector<XVector>& pool, const XVector& p)
    {
        for (size_t i = 0; i < pool.size(); ++i)
        {
            if (SamePosition(pool[i], p))
            {
                return i;
            }
        }
        pool.push_back(p);
        return pool.size() - 1;
    }

    // Where p lies on the segment a -> b, as a parameter strictly between 0
    // and 1, or -1 when it is not on the segment's inside.
    float OnSegment(const XVector& a, const XVector& b, const XVector& p)
    {
        const XVector ab = b - a;
        const XVector ap = p - a;
        const float length2 = Dot(ab, ab);
        if (Length(Cross(ab, ap)) > 1e-5f * length2)
        {
            return -1.0f;
        }
        const float t = Dot(ap, ab) / length2;
        return (t > 1e-6f && t < 1.0f - 1e-6f) ? t : -1.0f;
    }

    std::string Describe(const BoxCell& cell) { return "cell \"" + cell.m_Name + "\""; }

    std::string Number(float value)
    {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << std::setprecision(9) << value;
        return text.str();
    }

    // The solid pieces of one wall: strips of full height between the
    // openings, and the parts above and below each opening. None when one
    // opening takes the whole wall. Openings may touch each other and the
    // wall's sides (their rims then run together into one opening, which
    // the level build cuts where its neighbours' openings meet it), but not
    // overlap.
    bool CutWall(const BoxCell& cell, BoxWall wall, std::vector<Piece>& pieces, std::string& error)
    {
        const WallFrame frame = FrameOf(cell, wall);
        const float y0 = cell.m_fY0, y1 = cell.m_fY1;
        std::vector<BoxOpening> openings;
        for (const BoxOpening& opening : cell.m_Openings)
        {
            if (opening.m_nWall == wall)
            {
                openings.push_back(opening);
            }
        }
        std::sort(openings.begin(), openings.end(),
                  [](const BoxOpening& a, const BoxOpening& b) { return a.m_fU0 < b.m_fU0; });

        float left = frame.m_fU0;
        for (const BoxOpening& opening : openings)
        {
            if (!(opening.m_fU0 >= left) || !(opening.m_fU1 <= frame.m_fU1))
            {
                error = Describe(cell) + ": two openings in one wall overlap";
                return false;
            }
            AddWallRect(pieces, frame, left, opening.m_fU0, y0, y1);
            AddWallRect(pieces, frame, opening.m_fU0, opening.m_fU1, y0, opening.m_fY0);
            AddWallRect(pieces, frame, opening.m_fU0, opening.m_fU1, opening.m_fY1, y1);
            left = opening.m_fU1;
        }
        AddWallRect(pieces, frame, left, frame.m_fU1, y0, y1);
        return true;
    }

    // The cell's faces as rectangles: the floor, the ceiling, then the walls
    // west, east, north and south around their openings.
    bool CutPieces(const BoxCell& cell, std::vector<Piece>& pieces, std::string& error)
    {
        const float x0 = cell.m_fX0, x1 = cell.m_fX1, y0 = cell.m_fY0, y1 = cell.m_fY1, z0 = cell.m_fZ0,
                    z1 = cell.m_fZ1;
        pieces.push_back(
            {{XVector(x0, y0, z0, 1), XVector(x1, y0, z0, 1), XVector(x1, y0, z1, 1), XVector(x0, y0, z1, 1)},
             XVector(0, 1, 0, 1)});
        pieces.push_back(
            {{XVector(x0, y1, z0, 1), XVector(x1, y1, z0, 1), XVector(x1, y1, z1, 1), XVector(x0, y1, z1, 1)},
             XVector(0, -1, 0, 1)});
        for (BoxWall wall : {WALL_WEST, WALL_EAST, WALL_NORTH, WALL_SOUTH})
        {
            if (!CutWall(cell, wall, pieces, error))
            {
                return false;
            }
        }
        return true;
    }

    // The piece's corners, each edge also taking the vertices of the pool
    // that lie on it, so that a neighbouring face's corner never sits in the
    // middle of this face's edge.
    std::vector<XVector> OutlineOf(const Piece& piece, const std::vector<XVector>& pool)
    {
        std::vector<XVector> outline;
        const size_t n = piece.m_Corners.size();
        for (size_t i = 0; i < n; ++i)
        {
            const XVector& a = piece.m_Corners[i];
            const XVector& b = piece.m_Corners[(i + 1) % n];
            std::vector<std::pair<float, size_t>> between;
            for (size_t v = 0; v < pool.size(); ++v)
            {
                const float t = OnSegment(a, b, pool[v]);
                if (t > 0.0f)
                {
                    between.push_back({t, v});
                }
            }
            std::sort(between.begin(), between.end());
            outline.push_back(a);
            for (const auto& entry : between)
            {
                outline.push_back(pool[entry.second]);
            }
        }
        return outline;
    }

    // Turns the outline counter-clockwise seen from inside: its Newell
    // normal then points the way inward does.
    void FaceInward(std::vector<XVector>& outline, const XVector& inward)
    {
        XVector normal(0, 0, 0, 1);
        for (size_t i = 0; i < outline.size(); ++i)
        {
            const XVector& p = outline[i];
            const XVector& q = outline[(i + 1) % outline.size()];
            normal.x += (p.y - q.y) * (p.z + q.z);
            normal.y += (p.z - q.z) * (p.x + q.x);
            normal.z += (p.x - q.x) * (p.y + q.y);
        }
        if (Dot(normal, inward) < 0.0f)
        {
            std::reverse(outline.begin(), outline.end());
        }
    }

    // Starts the outline at a corner: where its first three points span a
    // plane, not at a vertex taken in along an edge.
    void StartAtCorner(std::vector<XVector>& outline)
    {
        const size_t count = outline.size();
        size_t start = 0;
        for (; start < count; ++start)
        {
            const XVector& a = outline[start];
            const XVector& b = outline[(start + 1) % count];
            const XVector& c = outline[(start + 2) % count];
            if (Length(Cross(c - b, a - b)) > 1e-6f)
            {
                break;
            }
        }
        std::rotate(outline.begin(), outline.begin() + long(start), outline.end());
    }
}

size_t BoxLevel::AddCell(const std::string& name, float x0, float x1, float y0, float y1, float z0, float z1)
{
    m_Cells.push_back(BoxCell{name, x0, x1, y0, y1, z0, z1, {}});
    return m_Cells.size() - 1;
}

bool BoxLevel::Connect(size_t a, size_t b, float u0, float u1, float y0, float y1, std::string& error)
{
    if (a >= m_Cells.size() || b >= m_Cells.size() || a == b)
    {
        error = "no such pair of cells";
        return false;
    }
    BoxCell& first = m_Cells[a];
    BoxCell& second = m_Cells[b];
    BoxWall wallA, wallB;
    if (first.m_fX1 == second.m_fX0)
    {
        wallA = WALL_EAST;
        wallB = WALL_WEST;
    }
    else if (first.m_fX0 == second.m_fX1)
    {
        wallA = WALL_WEST;
        wallB = WALL_EAST;
    }
    else if (first.m_fZ1 == second.m_fZ0)
    {
        wallA = WALL_SOUTH;
        wallB = WALL_NORTH;
    }
    else if (first.m_fZ0 == second.m_fZ1)
    {
        wallA = WALL_NORTH;
        wallB = WALL_SOUTH;
    }
    else
    {
        error = Describe(first) + " and " + Describe(second) + " share no wall";
        return false;
    }
    for (const BoxCell* cell : {&first, &second})
    {
        const WallFrame frame = FrameOf(*cell, cell == &first ? wallA : wallB);
        if (!(u0 < u1) || !(y0 < y1) || u0 < frame.m_fU0 || u1 > frame.m_fU1 || y0 < cell->m_fY0 || y1 > cell->m_fY1)
        {
            error = "the opening between " + Describe(first) + " and " + Describe(second) + " leaves the wall of " +
                    Describe(*cell);
            return false;
        }
    }
    first.m_Openings.push_back(BoxOpening{wallA, u0, u1, y0, y1});
    second.m_Openings.push_back(BoxOpening{wallB, u0, u1, y0, y1});
    return true;
}

bool BoxLevel::MakeMesh(size_t index, MeshRecord& record, std::string& error) const
{
    const BoxCell& cell = m_Cells[index];
    if (!(cell.m_fX0 < cell.m_fX1) || !(cell.m_fY0 < cell.m_fY1) || !(cell.m_fZ0 < cell.m_fZ1))
    {
        error = Describe(cell) + " has no volume";
        return false;
    }
    std::vector<Piece> pieces;
    if (!CutPieces(cell, pieces, error))
    {
        return false;
    }

    // Every corner of every piece is a vertex of the cell.
    std::vector<XVector> pool;
    for (const Piece& piece : pieces)
    {
        for (const XVector& corner : piece.m_Corners)
        {
            IndexOf(pool, corner);
        }
    }

    record.m_Name = cell.m_Name;
    record.m_Vertices = pool;
    record.m_Faces.clear();
    for (const Piece& piece : pieces)
    {
        std::vector<XVector> outline = OutlineOf(piece, pool);
        FaceInward(outline, piece.m_vInward);
        StartAtCorner(outline);
        MeshFace face;
        SetCount(face, uint32_t(outline.size()));
        for (size_t i = 0; i < outline.size(); ++i)
        {
            face.m_pIndices[i] = uint32_t(IndexOf(pool, outline[i]));
        }
        record.m_Faces.push_back(std::move(face));
    }
    return true;
}

bool BoxLevel::Write(std::ostream& out, std::string& error) const
{
    std::vector<MeshRecord> records(m_Cells.size());
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        if (!MakeMesh(i, records[i], error))
        {
            return false;
        }
    }
    out << "# Quorlin level model: " << m_Cells.size() << " cells, made by levelgen.\n"
        << "# Each mesh record is one convex cell; faces run counter-clockwise seen from inside,\n"
        << "# and the openings between cells are left out of the faces.\n";
    for (const MeshRecord& record : records)
    {
        WriteMeshRecord(out, record);
    }
    return bool(out);
}

void BoxLevel::ShuffleCells(uint32_t seed)
{
    // Fisher-Yates over the generator's raw numbers: the standard library's
    // shuffle and distributions may differ between library versions.
    std::mt19937 random(seed);
    for (size_t i = m_Cells.size(); i > 1; --i)
    {
        const size_t j = size_t(random() % i);
        std::swap(m_Cells[i - 1], m_Cells[j]);
    }
}

std::string BoxLevel::DrawMap() const
{
    if (m_Cells.empty())
    {
        return "";
    }
    float minX = m_Cells[0].m_fX0, maxX = m_Cells[0].m_fX1, minZ = m_Cells[0].m_fZ0, maxZ = m_Cells[0].m_fZ1;
    for (const BoxCell& cell : m_Cells)
    {
        minX = std::min(minX, cell.m_fX0);
        maxX = std::max(maxX, cell.m_fX1);
        minZ = std::min(minZ, cell.m_fZ0);
        maxZ = std::max(maxZ, cell.m_fZ1);
    }
    const int left = int(std::floor(minX)), top = int(std::floor(minZ));
    const int width = int(std::ceil(maxX)) - left + 1, height = int(std::ceil(maxZ)) - top + 1;
    std::vector<std::string> rows(size_t(height), std::string(size_t(width), ' '));
    auto put = [&](float x, float z, char c) {
        const int column = int(std::lround(x)) - left, row = int(std::lround(z)) - top;
        if (column >= 0 && column < width && row >= 0 && row < height)
        {
            rows[size_t(row)][size_t(column)] = c;
        }
    };

    // Walls first, then the openings cut into them.
    for (const BoxCell& cell : m_Cells)
    {
        for (float x = cell.m_fX0; x <= cell.m_fX1; x += 1.0f)
        {
            put(x, cell.m_fZ0, '#');
            put(x, cell.m_fZ1, '#');
        }
        for (float z = cell.m_fZ0; z <= cell.m_fZ1; z += 1.0f)
        {
            put(cell.m_fX0, z, '#');
            put(cell.m_fX1, z, '#');
        }
    }
    for (const BoxCell& cell : m_Cells)
    {
        for (const BoxOpening& opening : cell.m_Openings)
        {
            const WallFrame frame = FrameOf(cell, opening.m_nWall);
            const char mark = opening.m_fY0 > cell.m_fY0 ? ':' : ' ';
            for (float u = std::floor(opening.m_fU0) + 1.0f; u < opening.m_fU1; u += 1.0f)
            {
                if (frame.m_bAlongX)
                {
                    put(u, frame.m_fFixed, mark);
                }
                else
                {
                    put(frame.m_fFixed, u, mark);
                }
            }
        }
    }
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        const std::string label = std::to_string(i);
        for (size_t k = 0; k < label.size(); ++k)
        {
            put(m_Cells[i].m_fX0 + 1.0f + float(k), m_Cells[i].m_fZ0 + 1.0f, label[k]);
        }
    }
    put(m_vStart.x, m_vStart.z, '@');

    std::ostringstream map;
    map.imbue(std::locale::classic());
    map << "Top-down map (north, -z, is up; one character per unit; x from " << left << ", z from " << top << "):\n";
    for (const std::string& row : rows)
    {
        const size_t end = row.find_last_not_of(' ');
        map << "  " << (end == std::string::npos ? std::string() : row.substr(0, end + 1)) << "\n";
    }
    map << "'#' wall, ' ' in a wall: doorway, ':' raised opening, '@' start point (" << Number(m_vStart.x) << ", "
        << Number(m_vStart.y) << ", " << Number(m_vStart.z) << "), facing north\n";
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        const BoxCell& cell = m_Cells[i];
        map << "  " << std::setw(2) << i << " " << std::left << std::setw(20) << cell.m_Name << std::right
            << Number(cell.m_fX1 - cell.m_fX0) << " x " << Number(cell.m_fZ1 - cell.m_fZ0) << ", height "
            << Number(cell.m_fY1 - cell.m_fY0) << "\n";
    }
    return map.str();
}

namespace
{
    // The camera's eye is 3 units above the floor: passages and their doors
    // leave it half a unit of headroom, so that it can walk through them.
    const float kPassageHeight = 3.5f;

    // Layouts are fixed tables: a failed connection is a mistake in the table.
    void Join(BoxLevel& level, size_t a, size_t b, float u0, float u1, float y0, float y1)
    {
        std::string error;
        const bool joined = level.Connect(a, b, u0, u1, y0, y1, error);
        assert(joined && "a layout joins cells that share no wall");
        (void)joined;
    }
}

BoxLevel MakeTestLevel()
{
    BoxLevel level;
    const size_t hall = level.AddCell("hall", -9, -1, 0, 6, 1, 9);
    const size_t north1 = level.AddCell("north_corridor", -6, -4, 0, 4, -5, 1);
    const size_t study = level.AddCell("study", -10, 0, 0, 5, -13, -5);
    const size_t north2 = level.AddCell("north_passage", -6, -4, 0, kPassageHeight, -19, -13);
    const size_t great = level.AddCell("great_hall", -12, 14, 0, 8, -31, -19);
    const size_t east1 = level.AddCell("east_passage", 0, 6, 0, kPassageHeight, -10, -8);
    const size_t store = level.AddCell("store", 6, 14, 0, 4, -14, -4);
    const size_t east2 = level.AddCell("store_passage", 9, 11, 0, kPassageHeight, -19, -14);
    const size_t west = level.AddCell("west_corridor", -15, -9, 0, kPassageHeight, 4, 6);
    const size_t cellar = level.AddCell("low_room", -23, -15, 0, 4.5f, 0, 10);
    const size_t east0 = level.AddCell("east_corridor", -1, 5, 0, kPassageHeight, 4, 6);
    const size_t gallery = level.AddCell("gallery", 5, 11, 0, 5, 1, 9);
    const size_t link = level.AddCell("gallery_passage", 7, 9, 0, kPassageHeight, -4, 1);
    const size_t north3 = level.AddCell("tower_passage", -2, 0, 0, kPassageHeight, -37, -31);
    const size_t tower = level.AddCell("tower", -5, 3, 0, 10, -45, -37);
    const size_t garden = level.AddCell("garden", -11, 1, 0, 7, 9, 17);

    // The straight line north from the start: four doorways in a row.
    Join(level, hall, north1, -6, -4, 0, 4);
    Join(level, north1, study, -6, -4, 0, 4);
    Join(level, study, north2, -6, -4, 0, kPassageHeight);
    Join(level, north2, great, -6, -4, 0, kPassageHeight);
    // East loop: study -> store -> great hall.
    Join(level, study, east1, -10, -8, 0, kPassageHeight);
    Join(level, east1, store, -10, -8, 0, kPassageHeight);
    Join(level, store, east2, 9, 11, 0, kPassageHeight);
    Join(level, east2, great, 9, 11, 0, kPassageHeight);
    // West wing.
    Join(level, hall, west, 4, 6, 0, kPassageHeight);
    Join(level, west, cellar, 4, 6, 0, kPassageHeight);
    // Second loop: hall -> gallery -> store.
    Join(level, hall, east0, 4, 6, 0, kPassageHeight);
    Join(level, east0, gallery, 4, 6, 0, kPassageHeight);
    Join(level, gallery, link, 7, 9, 0, kPassageHeight);
    Join(level, link, store, 7, 9, 0, kPassageHeight);
    // North to the tower.
    Join(level, great, north3, -2, 0, 0, kPassageHeight);
    Join(level, north3, tower, -2, 0, 0, kPassageHeight);
    // A window from the hall onto the garden behind the start point.
    Join(level, hall, garden, -7, -3, 1.5f, 4);
    return level;
}

namespace
{
    // The rooms of MakeGridLevel; staggered, each corridor's doorways sit at
    // one of three places along the walls it joins instead of the middle.
    BoxLevel MakeRoomGrid(int columns, int rows, bool staggered)
    {
        BoxLevel level;
        const float spacing = 12.0f;
        auto room = [&](int i, int j) { return size_t(j * columns + i); };
        // Offset of the doorways of the corridor leaving room (i, j) east
        // (axis 0) or north (axis 1): -2, 0 or +2 units from the middle. The
        // first room's north corridor stays in the middle, in line with the
        // start point.
        auto shift = [&](int i, int j, int axis) {
            if (!staggered || (i == 0 && j == 0))
                return 0.0f;
            const unsigned mix = unsigned(i) * 73856093u ^ unsigned(j) * 19349663u ^ unsigned(axis) * 83492791u;
            return 2.0f * float(int(mix % 3u) - 1);
        };
        for (int j = 0; j < rows; ++j)
        {
            for (int i = 0; i < columns; ++i)
            {
                const float x = spacing * float(i), z = -spacing * float(j);
                const float height = 5.0f + float((i + 2 * j) % 3);
                level.AddCell("room_" + std::to_string(i) + "_" + std::to_string(j), x - 9, x - 1, 0, height, z + 1,
                              z + 9);
            }
        }
        for (int j = 0; j < rows; ++j)
        {
            for (int i = 0; i < columns; ++i)
            {
                const float x = spacing * float(i), z = -spacing * float(j);
                const std::string at = std::to_string(i) + "_" + std::to_string(j);
                if (i + 1 < columns)
                {
                    const float z0 = z + 4 + shift(i, j, 0), z1 = z0 + 2;
                    const size_t corridor = level.AddCell("east_" + at, x - 1, x + 3, 0, kPassageHeight, z0, z1);
                    Join(level, room(i, j), corridor, z0, z1, 0, kPassageHeight);
                    Join(level, corridor, room(i + 1, j), z0, z1, 0, kPassageHeight);
                }
                if (j + 1 < rows)
                {
                    const float x0 = x - 6 + shift(i, j, 1), x1 = x0 + 2;
                    const size_t corridor = level.AddCell("north_" + at, x0, x1, 0, kPassageHeight, z - 3, z + 1);
                    Join(level, room(i, j), corridor, x0, x1, 0, kPassageHeight);
                    Join(level, corridor, room(i, j + 1), x0, x1, 0, kPassageHeight);
                }
            }
        }
        return level;
    }
}

BoxLevel MakeGridLevel(int columns, int rows) { return MakeRoomGrid(columns, rows, false); }

BoxLevel MakeStaggeredGridLevel(int columns, int rows) { return MakeRoomGrid(columns, rows, true); }

BoxLevel MakeWindowLevel()
{
    BoxLevel level;
    // The first room's floor is raised so that a camera 1.5 above it (as the
    // vischeck tool places it) has its eye at the window too, like the
    // start point.
    const size_t near = level.AddCell("window_room", -9, -1, 1.5f, 6, 1, 9);
    const size_t middle = level.AddCell("middle_room", -9, -1, 0, 6, -7, 1);
    const size_t far = level.AddCell("far_room", -9, -1, 0, 6, -15, -7);
    // The window is level with the start point's eye; the opening beyond it
    // is larger than the window's view of it, so it surrounds that view.
    Join(level, near, middle, -5.5f, -4.5f, 2.5f, 3.5f);
    Join(level, middle, far, -7.5f, -2.5f, 0.5f, 5.5f);
    return level;
}

BoxLevel MakeWideRowLevel(int rows, int length)
{
    BoxLevel level;
    // Box k of a row spans [Edge(k), Edge(k + 1)] in x; both boxes of an
    // opening take its x from the same number, so their walls meet exactly.
    const float west = -8.55f; // puts the start point 0.45 from the first east opening
    auto edge = [&](int k) { return west + 4.0f * float(k); };
    for (int r = 0; r < rows; ++r)
    {
        const float z0 = 2.0f - 10.0f * float(r), z1 = z0 + 6.0f;
        const size_t first = level.m_Cells.size();
        for (int k = 0; k < length; ++k)
        {
            level.AddCell("box_" + std::to_string(r) + "_" + std::to_string(k), edge(k), edge(k + 1), 0, 5, z0, z1);
            if (k > 0)
                Join(level, first + size_t(k) - 1, first + size_t(k), z0, z1, 0, 5);
        }
    }
    return level;
}

BoxLevel MakeMixedLevel(int columns, int rows, unsigned seed)
{
    BoxLevel level;
    // Numbers taken from the engine's raw output: the standard distributions
    // differ between libraries, and a seed must make the same level anywhere.
    std::mt19937 engine(seed);
    auto unit = [&]() { return float(engine() >> 8) * (1.0f / 16777216.0f); };

    const float size = 8.0f;
    auto room = [&](int i, int j) { return size_t(j * columns + i); };
    std::vector<float> heights;
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            const float x = size * float(i), z = -size * float(j);
            heights.push_back(4.0f + float(int(unit() * 5.0f)));
            level.AddCell("room_" + std::to_string(i) + "_" + std::to_string(j), x - 9, x - 1, 0, heights.back(), z + 1,
                          z + 9);
        }
    }

    // One opening in a wall [low, high] (along it) shared by rooms a and b.
    // Openings of a row (or a column) are centred on one line, so that
    // doors, windows and arches line up into long sight lines. Only east and
    // west walls open whole: two whole walls meeting at a room's corner
    // would leave one bent hole, not two openings.
    auto open = [&](size_t a, size_t b, float low, float high, float line, bool mayOpenWholeWall) {
        const float top = std::min(heights[a], heights[b]);
        // Widest opening centred on the line that stays off the wall's sides.
        const float room = 2.0f * std::min(line - low, high - line) - 0.2f;
        float width = 0.0f, y0 = 0.0f, y1 = 0.0f;
        const float kind = unit();
        if (kind < 0.1f)
            return; // a solid wall
        if (kind < 0.3f)
        {
            width = 1.2f; // a small door
            y1 = 2.2f;
        }
        else if (kind < 0.5f)
        {
            width = 1.0f + 1.5f * unit(); // a window above the floor
            y0 = 1.0f + 1.5f * unit();
            y1 = std::min(y0 + 1.0f + unit(), top - 0.25f);
        }
        else if (kind < 0.75f || heights[a] != heights[b] || !mayOpenWholeWall)
        {
            width = std::min(5.0f + 2.5f * unit(), room); // a wide arch
            y1 = top - 0.5f * unit();
        }
        else
        {
            Join(level, a, b, low, high, 0, top); // the whole wall
            return;
        }
        Join(level, a, b, line - 0.5f * width, line + 0.5f * width, y0, y1);
    };

    for (int j = 0; j < rows; ++j)
    {
        const float z = -size * float(j);
        const float line = z + 3.0f + 4.0f * unit();
        for (int i = 0; i + 1 < columns; ++i)
            open(room(i, j), room(i + 1, j), z + 1, z + 9, line, true);
    }
    for (int i = 0; i < columns; ++i)
    {
        const float x = size * float(i);
        const float line = x - 7.0f + 4.0f * unit();
        for (int j = 0; j + 1 < rows; ++j)
            open(room(i, j), room(i, j + 1), x - 9, x - 1, line, false);
    }
    return level;
}

BoxLevel MakeOpenHallLevel(int columns, int rows)
{
    BoxLevel level;
    const float size = 4.0f;
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            const float x = -7.0f + size * float(i), z = 7.0f - size * float(j);
            level.AddCell("hall_" + std::to_string(i) + "_" + std::to_string(j), x, x + size, 0, 6, z - size, z);
            const size_t here = level.m_Cells.size() - 1;
            if (i > 0)
                Join(level, here - 1, here, z - size, z, 0, 6);
            if (j > 0)
                Join(level, here - size_t(columns), here, x, x + size, 0, 6);
        }
    }
    return level;
}

BoxLevel MakeOpenPlanLevel()
{
    BoxLevel level;
    // An L of three rooms: the first opens its whole east wall onto the
    // second and its whole north wall onto the third, two openings that meet
    // at a corner edge no face has.
    const size_t room = level.AddCell("l_room", -9, -1, 0, 6, 1, 9);
    const size_t east = level.AddCell("l_east", -1, 7, 0, 6, 1, 9);
    const size_t north = level.AddCell("l_north", -9, -1, 0, 6, -7, 1);
    Join(level, room, east, 1, 9, 0, 6);
    Join(level, room, north, -9, -1, 0, 6);
    // West of it, behind a door, an L-shaped room in two cells: the foot
    // opens its whole west wall onto the long arm, whose opening runs to a
    // corner of its wall.
    const size_t foot = level.AddCell("ell_foot", -13, -9, 0, 6, 5, 9);
    const size_t arm = level.AddCell("ell_arm", -17, -13, 0, 6, 1, 9);
    Join(level, room, foot, 6, 8, 0, 4);
    Join(level, foot, arm, 5, 9, 0, 6);

    // A hall of 4 x 4 cells of 4 x 4, open on every side onto each other,
    // with one column (a cell left out). Its north row is one step (1 unit)
    // below a gallery of two long cells split in the middle of a hall cell.
    const int columns = 4, rows = 4;
    const float west = -9.0f, south = -7.0f, size = 4.0f;
    const int columnAt = 2, columnRow = 1;
    std::vector<size_t> hall(size_t(columns * rows), SIZE_MAX);
    auto at = [&](int i, int j) { return hall[size_t(j * columns + i)]; };
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            if (i == columnAt && j == columnRow)
                continue;
            const float x = west + size * float(i), z = south - size * float(j);
            hall[size_t(j * columns + i)] =
                level.AddCell("hall_" + std::to_string(i) + "_" + std::to_string(j), x, x + size, 0, 6, z - size, z);
        }
    }
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            const float x = west + size * float(i), z = south - size * float(j);
            if (at(i, j) == SIZE_MAX)
                continue;
            if (i + 1 < columns && at(i + 1, j) != SIZE_MAX)
                Join(level, at(i, j), at(i + 1, j), z - size, z, 0, 6);
            if (j + 1 < rows && at(i, j + 1) != SIZE_MAX)
                Join(level, at(i, j), at(i, j + 1), x, x + size, 0, 6);
        }
    }
    // The L's north room faces the two hall cells south of it side by side.
    Join(level, north, at(0, 0), -9, -5, 0, 6);
    Join(level, north, at(1, 0), -5, -1, 0, 6);

    const float hallNorth = south - size * float(rows), step = 1.0f;
    const size_t galleryWest = level.AddCell("gallery_west", -9, -3, step, 6, hallNorth - 4, hallNorth);
    const size_t galleryEast = level.AddCell("gallery_east", -3, 7, step, 6, hallNorth - 4, hallNorth);
    Join(level, galleryWest, galleryEast, hallNorth - 4, hallNorth, step, 6);
    for (int i = 0; i < columns; ++i)
    {
        const float x0 = west + size * float(i), x1 = x0 + size;
        if (x0 < -3.0f)
            Join(level, at(i, rows - 1), galleryWest, x0, std::min(x1, -3.0f), step, 6);
        if (x1 > -3.0f)
            Join(level, at(i, rows - 1), galleryEast, std::max(x0, -3.0f), x1, step, 6);
    }

    // A corridor along the hall's east side, and beside it a flight of six
    // steps going north, each its own cell, half a unit above the last.
    const float hallEast = west + size * float(columns);
    const size_t corridor = level.AddCell("corridor", hallEast, hallEast + 3, 0, 6, hallNorth, south);
    for (int j = 0; j < rows; ++j)
    {
        const float z = south - size * float(j);
        Join(level, at(columns - 1, j), corridor, z - size, z, 0, 6);
    }
    size_t below = SIZE_MAX;
    for (int k = 0; k < 6; ++k)
    {
        const float z1 = south - 2.0f * float(k), z0 = z1 - 2.0f, floor = 0.5f * float(k + 1);
        const size_t stair =
            level.AddCell("step_" + std::to_string(k + 1), hallEast + 3, hallEast + 6, floor, 6, z0, z1);
        Join(level, corridor, stair, z0, z1, floor, 6);
        if (below != SIZE_MAX)
            Join(level, below, stair, hallEast + 3, hallEast + 6, floor, 6);
        below = stair;
    }
    return level;
}

bool MakeShapeLevel(const std::string& name, BoxLevel& level)
{
    if (name == "open-plan")
        level = MakeOpenPlanLevel();
    else if (name == "open-hall-8")
        level = MakeOpenHallLevel(8, 8);
    else if (name == "open-hall-24")
        level = MakeOpenHallLevel(24, 24);
    else if (name == "window")
        level = MakeWindowLevel();
    else if (name == "wide-row")
        level = MakeWideRowLevel(3, 12);
    else if (name == "mixed")
        level = MakeMixedLevel(6, 6, 11);
    else
        return false;
    return true;
}

const char* ShapeNames() { return "window wide-row mixed open-plan open-hall-8 open-hall-24"; }
