// quorlin-vischeck's comparison (see checker.h).
#include "tools/vischeck/checker.h"

#include <algorithm>
#include <cstdio>

#include "libportals/frustum.h"
#include "objects/camera.h"
#include "objects/viewer.h"
#include "world/cell.h"

namespace
{
    // The word each corner-ray class goes by in the text ExplainMiss writes.
    const char* ViewClassName(ViewClass viewClass)
    {
        switch (viewClass)
        {
        case ViewClass::AllRaysAway:
            return "behind";
        case ViewClass::AllHitsInside:
            return "inside";
        case ViewClass::AllHitsOutside:
            return "outside";
        case ViewClass::HitsInsideAndOutside:
            return "partial";
        case ViewClass::SomeRaysAway:
            return "grazing";
        }
        // Reached only for a value outside the five classes, since every case returns.
        return "unknown";
    }
}

// The camera starts in the first cell, so cells must not be empty. The pictures keep the same
// camera and so draw with its view; without rays m_pRays stays empty and Run leaves m_nReached at
// zero.
Vischeck::Checker::Checker(std::vector<Cell>& cells, VisibilityPass pass, bool rays) : m_Cells(cells)
{
    m_pCamera.reset(new Camera(&cells[0]));
    Viewer::SetUp(*m_pCamera);
    m_pCamera->SetPass(pass);
    m_pPictures.reset(new CellPictures(cells, *m_pCamera));
    if (rays)
        m_pRays.reset(new RayCells(cells, kWindowSize));
}

Vischeck::Checker::~Checker()
{
    // The camera entered itself into its first cell's object list.
    UnlistObject(m_Cells[0], m_pCamera.get());
}

// Pointer difference from the vector's start; only meaningful for a cell inside m_Cells.
size_t Vischeck::Checker::IndexOf(const Cell* cell) const { return size_t(cell - m_Cells.data()); }

Vischeck::Measure Vischeck::Checker::Run(const Placement& placement)
{
    Camera& camera = *m_pCamera;
    // m_nCell counts from 0 here; the command line's --at number is one more.
    camera.PlaceAt(&m_Cells[placement.m_nCell], placement.m_vPosition, placement.m_fYaw);
    camera.UpdateVisibility();

    // Cleared for every placement, so cells entered at an earlier placement do not carry over into
    // this one.
    m_Entered.assign(m_Cells.size(), 0);
    for (const Cell* cell : camera.m_VisitedCells)
        m_Entered[IndexOf(cell)] = 1;

    // The truth is drawn in both orders for IsMissed's equal-depth rule; the third picture is
    // filtered by m_Entered, so it must come after the flags are set.
    m_pPictures->DrawCodes(nullptr, false);
    m_pPictures->ReadCodes(m_Truth);
    m_pPictures->DrawCodes(nullptr, true);
    m_pPictures->ReadCodes(m_TruthReversed);
    m_pPictures->DrawCodes(&m_Entered, false);
    m_pPictures->ReadCodes(m_Shown);

    Measure measure;
    measure.m_nEntered = camera.m_VisitedCells.size();
    if (m_pRays)
        measure.m_nReached = m_pRays->Trace(camera, m_Reached);
    // Compare reads all three pictures, so it must come after the last ReadCodes.
    Compare(measure);
    return measure;
}

void Vischeck::Checker::Compare(Measure& measure)
{
    // One slot per pixel code, so the size is one more than the cells: slot 0 counts pixels of no
    // cell, and cell 4 counts in slot 5.
    m_PixelCounts.assign(m_Cells.size() + 1, 0);
    m_MissedCounts.assign(m_Cells.size() + 1, 0);
    for (size_t i = 0; i < m_Truth.size(); ++i)
    {
        const uint32_t code = m_Truth[i];
        ++m_PixelCounts[code];
        // A pixel of no cell is counted in slot 0 but is never missed or mismatched.
        if (code == 0)
            continue;
        if (IsMissed(i))
        {
            ++measure.m_nMissed;
            ++m_MissedCounts[code];
        }
        else if (m_Entered[code - 1] && m_Shown[i] != code)
        {
            // Tested only when the pixel is not missed, so no pixel is counted both ways.
            ++measure.m_nMismatched;
        }
    }
    // A cell is visible when it owns a truth pixel, and waste when it was entered yet owns none.
    for (size_t cell = 0; cell < m_Cells.size(); ++cell)
    {
        const bool seen = m_PixelCounts[cell + 1] > 0;
        measure.m_nVisible += seen ? 1 : 0;
        measure.m_nWasted += (m_Entered[cell] && !seen) ? 1 : 0;
        if (m_MissedCounts[cell + 1] > 0)
        {
            measure.m_MissedCells.push_back(cell);
            // ExplainMiss reads the camera as this placement left it. An unexplained cell adds all
            // its missed pixels, not one.
            if (ExplainMiss(cell, nullptr) == MISS_UNEXPLAINED)
                measure.m_nUnexplained += m_MissedCounts[cell + 1];
        }
    }
}

// A pixel is missed when the cell seen there was not entered. Where two
// cells' faces meet at equal depth (a wall running on in the next cell beyond
// a corner) the order of drawing picks the one shown; such a pixel is missed
// only if neither order shows an entered cell.
// A pixel of a cell seen through a crack one pixel wide between two faces of
// entered cells, where wall pieces meet at a T-junction the rasteriser may
// leave open, is not missed either.
bool Vischeck::Checker::IsMissed(size_t pixel) const
{
    const uint32_t code = m_Truth[pixel];
    const uint32_t other = m_TruthReversed[pixel];
    // Not missed when the pixel shows no cell, or when either drawing order shows an entered cell
    // there.
    if (code == 0 || m_Entered[code - 1] || (other != 0 && m_Entered[other - 1]))
        return false;
    // Pixels run row by row: in a window 4 wide, pixel 6 is x 2, y 1. A pixel on the window's edge
    // lacks a neighbour on that side, so it cannot count as a crack across it.
    const size_t size = size_t(kWindowSize);
    const size_t x = pixel % size, y = pixel / size;
    const bool acrossRow =
        x > 0 && x + 1 < size && IsEnteredCode(m_Truth[pixel - 1]) && IsEnteredCode(m_Truth[pixel + 1]);
    const bool acrossColumn =
        y > 0 && y + 1 < size && IsEnteredCode(m_Truth[pixel - size]) && IsEnteredCode(m_Truth[pixel + size]);
    return !acrossRow && !acrossColumn;
}

bool Vischeck::Checker::SavePictures(const Placement& placement, const std::string& stem)
{
    // Only Run's side effects are wanted here; its measure is dropped.
    Run(placement); // leaves the truth codes and the entered cells of this placement

    m_pPictures->DrawLit(nullptr);
    // When the truth file cannot be written, the pass picture is not written either.
    if (!WritePpm(stem + "-truth.ppm", m_pPictures->ReadRgb(), kWindowSize, kWindowSize))
        return false;

    m_pPictures->DrawLit(&m_Entered);
    // A reference to the pictures' own buffer: the magenta goes straight into what is written, and
    // the next read overwrites it.
    std::vector<uint8_t>& rgb = m_pPictures->ReadRgb();
    for (size_t i = 0; i < m_Truth.size(); ++i)
    {
        if (IsMissed(i))
        {
            // Magenta, which PaletteColour never gives a cell.
            rgb[i * 3 + 0] = 255;
            rgb[i * 3 + 1] = 0;
            rgb[i * 3 + 2] = 255;
        }
    }
    return WritePpm(stem + "-pass.ppm", rgb, kWindowSize, kWindowSize);
}

Vischeck::MissCause Vischeck::Checker::ExplainMiss(size_t cell, std::string* text) const
{
    const Camera& camera = *m_pCamera;
    const XVector eye = camera.m_vPosition;
    const XVector forward = camera.GetForward();
    Frustum view;
    PointList nearRectangle;
    // The frustum is built only to get the near rectangle for ClassifyView and a facing direction
    // for the text.
    view.FromCamera(nearRectangle, eye, forward, camera.GetUp(), camera.GetAspect(), camera.m_fFov,
                      camera.GetFrameNear());
    // snprintf cuts off any text longer than this buffer.
    char line[160];
    for (const Portal* portal : camera.m_pCell->m_Portals)
    {
        // The first portal of the camera's own cell that opens into the cell decides the cause.
        if (portal->GetLinkedCell() != &m_Cells[cell])
            continue;
        PointList hits;
        Frustum prism;
        const ViewClass viewClass = portal->ClassifyView(eye, nearRectangle, hits, prism);
        if (text)
        {
            // The normal of the view frustum's first plane serves as the facing direction for both
            // numbers.
            const XVector facing = view.m_Planes[0].GetNormal();
            std::snprintf(line, sizeof line, "%s, normal.facing %.2f, centre %.2f ahead", ViewClassName(viewClass),
                          double(Dot(portal->GetPlane().GetNormal(), facing)),
                          double(Dot(portal->GetCentre() - eye, facing)));
            *text = line;
        }
        // Only the designed pass has a grazing rule to blame.
        const bool grazing = viewClass == ViewClass::SomeRaysAway && camera.GetPass() == VisibilityPass::Designed;
        return grazing ? MISS_GRAZING : MISS_UNEXPLAINED;
    }
    // A portal into the cell from any entered cell leaves the miss unexplained.
    for (const Cell* entered : camera.m_VisitedCells)
    {
        for (const Portal* portal : entered->m_Portals)
        {
            if (portal->GetLinkedCell() != &m_Cells[cell])
                continue;
            if (text)
            {
                std::snprintf(line, sizeof line, "from entered cell %zu, normal.facing %.2f", IndexOf(entered) + 1,
                              double(Dot(forward, portal->GetPlane().GetNormal())));
                *text = line;
            }
            return MISS_UNEXPLAINED;
        }
    }
    // No portal into the cell from the camera's cell or an entered cell, so the cell can only lie
    // behind other missed cells.
    if (text)
        *text = "behind missed cells";
    return MISS_BEHIND_MISSED;
}
