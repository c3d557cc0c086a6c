// Small test levels built from axis-aligned boxes.
//
// Each box becomes one convex cell whose walls are wound counter-clockwise
// seen from inside; a side named as an opening gets no wall but a portal
// (clockwise seen from inside), and the portals are linked by the level
// build's own rule. An opening with no partner stays untwinned.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "objects/camera.h"
#include "objects/viewer.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/portal.h"

namespace fixture
{
    enum Side
    {
        X_MIN,
        X_MAX,
        Y_MIN,
        Y_MAX,
        Z_MIN,
        Z_MAX
    };

    struct Box
    {
        XVector lo;
        XVector hi;
        std::vector<Side> openings; // in the order the cell lists its portals
    };

    class Level
    {
    public:
        explicit Level(const std::vector<Box>& boxes);
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

        Cell* GetCell(size_t index) { return &m_Cells[index]; }
        Portal* GetPortal(size_t cell, size_t index) { return m_Cells[cell].m_Portals[index]; }

        // Sized once: portals and objects point into it.
        std::vector<Cell> m_Cells;
    };

    // A lone portal with the outline given clockwise seen from inside the cell
    // that owns it (no owner, no twin).
    std::unique_ptr<Portal> MakePortal(const PointList& outline);

    // The outline of a box side, clockwise seen from inside the box.
    PointList SideOutline(const XVector& lo, const XVector& hi, Side side);

    // Deletes an object and takes it out of the list of the cell it was
    // built in, as the application does.
    struct Unlist
    {
        Cell* m_pHome;
        void operator()(SceneObject* object) const;
    };
    using CameraPtr = std::unique_ptr<Camera, Unlist>;

    // A camera set up as the application's viewer, at a position and yaw in
    // degrees.
    CameraPtr MakeCamera(Cell* cell, const XVector& position, float yaw);

    // Sets the window size for one test and restores it afterwards.
    class WindowSize
    {
    public:
        WindowSize(int32_t width, int32_t height);
        ~WindowSize();

    private:
        int32_t m_nWidth, m_nHeight;
    };

    // The cells of a BoxLevel, built and linked as the level loader does.
    class BuiltLevel
    {
    public:
        explicit BuiltLevel(const BoxLevel& level);
        BuiltLevel(const BuiltLevel&) = delete;
        BuiltLevel& operator=(const BuiltLevel&) = delete;

        // Sized once: portals and objects point into it.
        std::vector<Cell> m_Cells;
    };

    // A row of unit cubes along -z: cell i spans z in [-i, 1 - i].
    std::vector<Box> Row(size_t count);

    // count x count unit cubes in the xz plane, every inner side open:
    // cell (i, j) spans x in [i, i + 1] and z in [-j, 1 - j].
    std::vector<Box> Grid(size_t count);

    // An open hall of count x count unit cubes laid out as Grid's, with no
    // walls at all: each cell has only its floor and ceiling, and an opening
    // on every side (X_MIN, X_MAX, Z_MAX, Z_MIN, in that order) linked by hand
    // to the neighbour's. The openings round the hall's edge have no cell
    // behind them. Built and linked by hand, so that the tests of the pass
    // do not hang on how the level build finds the openings of a cell with
    // no walls.
    class Hall
    {
    public:
        explicit Hall(size_t count);
        Hall(const Hall&) = delete;
        Hall& operator=(const Hall&) = delete;

        Cell* GetCell(size_t i, size_t j) { return &m_Cells[j * m_nCount + i]; }

        size_t m_nCount;
        // Sized once: portals and objects point into it.
        std::vector<Cell> m_Cells;
    };
}
