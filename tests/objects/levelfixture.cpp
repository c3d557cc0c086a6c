// Builder of the box levels used by the camera and traversal tests.
#include "levelfixture.h"

#include "support/levels.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace fixture
{
    namespace
    {
        // Writes value into x, y or z for axis 0, 1 or 2; any other axis falls through to z.
        void Put(XVector& v, int axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }

        // Box corner by bits (x 1, y 2, z 4).
        XVector Corner(const XVector& lo, const XVector& hi, int bits)
        {
            // Bit 1 picks hi.x, bit 2 picks hi.y and bit 4 picks hi.z, so bits 6 gives (lo.x,
            // hi.y, hi.z); w is always 1.
            return XVector(bits & 1 ? hi.x : lo.x, bits & 2 ? hi.y : lo.y, bits & 4 ? hi.z : lo.z, 1.0f);
        }

        // The four corner bits of a side, counter-clockwise seen from inside.
        std::vector<int> SideCorners(const XVector& lo, const XVector& hi, Side side)
        {
            // Sides come in low/high pairs per axis, so side / 2 is the axis and an odd side is
            // the high face: Z_MIN (4) gives axis 2, low.
            const int axis = side / 2;
            const bool high = side % 2 == 1;
            // b and c are the other two axes in cyclic order, and the four bits walk round the
            // face: Z_MIN gives 0, 1, 3, 2.
            const int b = (axis + 1) % 3;
            const int c = (axis + 2) % 3;
            const int fixed = high ? 1 << axis : 0;
            std::vector<int> bits = {fixed, fixed | 1 << b, fixed | 1 << b | 1 << c, fixed | 1 << c};

            // The winding is settled by a test rather than by a table: the plane through the first
            // three corners must have its normal pointing into the box, or the list is reversed.
            XVector inward(0.0f, 0.0f, 0.0f, 1.0f);
            Put(inward, axis, high ? -1.0f : 1.0f);
            Plane plane;
            plane.FromPoints(Corner(lo, hi, bits[0]), Corner(lo, hi, bits[1]), Corner(lo, hi, bits[2]));
            if (Dot(plane.GetNormal(), inward) < 0.0f)
                std::reverse(bits.begin(), bits.end());
            return bits;
        }
    }

    PointList SideOutline(const XVector& lo, const XVector& hi, Side side)
    {
        // The outline runs the opposite way round from the wall winding that SideCorners gives.
        std::vector<int> bits = SideCorners(lo, hi, side);
        std::reverse(bits.begin(), bits.end());
        PointList outline;
        for (int corner : bits)
            outline.push_back(Corner(lo, hi, corner));
        return outline;
    }

    // Only the vertices are set; owner and twin stay as a new Portal leaves them.
    std::unique_ptr<Portal> MakePortal(const PointList& outline)
    {
        std::unique_ptr<Portal> portal(new Portal());
        portal->m_Vertices = outline;
        return portal;
    }

    // m_Cells is sized before any cell is filled, so no cell moves once portals point into it.
    Level::Level(const std::vector<Box>& boxes) : m_Cells(boxes.size())
    {
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const Box& box = boxes[i];
            Cell& cell = m_Cells[i];
            // Vertices are stored in corner-bit order, so a corner's bits are also its index into
            // m_Vertices, which the wall indices below rely on.
            for (int bits = 0; bits < 8; ++bits)
                cell.m_Vertices.push_back(Corner(box.lo, box.hi, bits));
            for (int s = X_MIN; s <= Z_MAX; ++s)
            {
                const Side side = Side(s);
                // A side named as an opening gets no wall, only a portal below.
                if (std::find(box.openings.begin(), box.openings.end(), side) != box.openings.end())
                    continue;
                Polygon wall;
                for (int corner : SideCorners(box.lo, box.hi, side))
                    wall.m_Indices.push_back(uint16_t(corner));
                // The plane uses the same first three corners that SideCorners tested, so the
                // wall's normal points into the cell.
                wall.m_Plane.FromPoints(cell.m_Vertices[wall.m_Indices[0]], cell.m_Vertices[wall.m_Indices[1]],
                                        cell.m_Vertices[wall.m_Indices[2]]);
                cell.m_Polygons.push_back(wall);
            }
            // Portals are added after the walls, in the order of box.openings; release hands each
            // one to the cell's raw pointer list.
            for (Side side : box.openings)
                cell.m_Portals.push_back(MakePortal(SideOutline(box.lo, box.hi, side)).release());
        }
        // Linking runs only after every cell is built, since a portal's partner may sit in a later
        // cell.
        LinkPortals(m_Cells);
    }

    void Unlist::operator()(SceneObject* object) const
    {
        // The object leaves the cell's list before it is deleted, so the list never holds a
        // deleted object.
        UnlistObject(*m_pHome, object);
        delete object;
    }

    CameraPtr MakeCamera(Cell* cell, const XVector& position, float yaw)
    {
        // The deleter is bound at construction, so if set-up or placing fails, the camera is still
        // unlisted and deleted.
        CameraPtr camera(new Camera(cell), Unlist{cell});
        Viewer::SetUp(*camera);
        camera->PlaceAt(cell, position, yaw);
        return camera;
    }

    // The old globals are saved in the initializer list before the body overwrites them; the
    // destructor puts them back.
    WindowSize::WindowSize(int32_t width, int32_t height) : m_nWidth(g_nWindowWidth), m_nHeight(g_nWindowHeight)
    {
        g_nWindowWidth = width;
        g_nWindowHeight = height;
    }

    WindowSize::~WindowSize()
    {
        g_nWindowWidth = m_nWidth;
        g_nWindowHeight = m_nHeight;
    }

    std::vector<Box> Row(size_t count)
    {
        std::vector<Box> boxes;
        for (size_t i = 0; i < count; ++i)
        {
            // Cell i spans z from -i to 1 - i: cell 0 is [0, 1] and cell 1 is [-1, 0].
            const float z = -float(i);
            Box box{XVector(0, 0, z, 1), XVector(1, 1, z + 1, 1), {}};
            // Z_MAX faces the previous cell and Z_MIN the next one. The end cells get only their
            // inner opening, and a single box gets none.
            if (i > 0)
                box.openings.push_back(Z_MAX);
            if (i + 1 < count)
                box.openings.push_back(Z_MIN);
            boxes.push_back(box);
        }
        return boxes;
    }

    std::vector<Box> Grid(size_t count)
    {
        std::vector<Box> boxes;
        // Boxes go in row by row, so cell (i, j) sits at index j * count + i, which is how
        // Hall::GetCell reads it.
        for (size_t j = 0; j < count; ++j)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const float x = float(i), z = -float(j);
                Box box{XVector(x, 0, z, 1), XVector(x + 1, 1, z + 1, 1), {}};
                // Only inner sides open, so portal indices differ between edge, corner and inner
                // cells: with count 2, cell (0, 0) lists X_MAX and then Z_MIN.
                if (i > 0)
                    box.openings.push_back(X_MIN);
                if (i + 1 < count)
                    box.openings.push_back(X_MAX);
                if (j > 0)
                    box.openings.push_back(Z_MAX);
                if (j + 1 < count)
                    box.openings.push_back(Z_MIN);
                boxes.push_back(box);
            }
        }
        return boxes;
    }

    // m_nCount is declared and set before m_Cells, and GetCell below depends on it.
    Hall::Hall(size_t count) : m_nCount(count), m_Cells(count * count)
    {
        // This order fixes every cell's portal indices: 0 is X_MIN, 1 is X_MAX, 2 is Z_MAX and 3
        // is Z_MIN.
        const Side sides[] = {X_MIN, X_MAX, Z_MAX, Z_MIN};
        for (size_t j = 0; j < count; ++j)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const float x = float(i), z = -float(j);
                const XVector lo(x, 0, z, 1), hi(x + 1, 1, z + 1, 1);
                Cell& cell = *GetCell(i, j);
                for (int bits = 0; bits < 8; ++bits)
                    cell.m_Vertices.push_back(Corner(lo, hi, bits));
                // Only the floor and ceiling become polygons; all four sides are portals, even at
                // the hall's edge.
                for (Side side : {Y_MIN, Y_MAX})
                {
                    Polygon face;
                    for (int corner : SideCorners(lo, hi, side))
                        face.m_Indices.push_back(uint16_t(corner));
                    face.m_Plane.FromPoints(cell.m_Vertices[face.m_Indices[0]], cell.m_Vertices[face.m_Indices[1]],
                                            cell.m_Vertices[face.m_Indices[2]]);
                    cell.m_Polygons.push_back(face);
                }
                for (Side side : sides)
                {
                    cell.m_Portals.push_back(MakePortal(SideOutline(lo, hi, side)).release());
                    // MakePortal leaves no owner, so the owner is set here by hand.
                    cell.m_Portals.back()->m_pCell = &cell;
                }
            }
        }
        // Portals in the order of `sides`: east of (i, j) meets west of
        // (i + 1, j), and north of (i, j) meets south of (i, j + 1).
        auto pair = [](Portal* a, Portal* b) {
            a->m_pTwin = b;
            b->m_pTwin = a;
        };
        for (size_t j = 0; j < count; ++j)
        {
            for (size_t i = 0; i < count; ++i)
            {
                if (i + 1 < count)
                    pair(GetCell(i, j)->m_Portals[1], GetCell(i + 1, j)->m_Portals[0]);
                // Z_MIN of (i, j) lies at z = -j, and so does Z_MAX of (i, j + 1), whose box spans
                // [-j - 1, -j].
                if (j + 1 < count)
                    pair(GetCell(i, j)->m_Portals[3], GetCell(i, j + 1)->m_Portals[2]);
            }
        }
    }

    BuiltLevel::BuiltLevel(const BoxLevel& level)
    {
        std::string error;
        // This uses EXPECT rather than ASSERT: a failed build is reported with its error text, but
        // the fixture is still made, with m_Cells as Build left it.
        EXPECT_TRUE(testlevel::Build(level, m_Cells, error)) << error;
    }
}
