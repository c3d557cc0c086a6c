// ExactPass: a walk through the portals that misses nothing the picture
// shows, walking each cell about once however many paths reach it.
//
// It works in rectangles of the picture: each portal covers a rectangle of
// it, seen from the eye, and a cell is walked with the rectangle around all
// that the paths reaching it bring (see exactpass.cpp). Its marks, queue and
// scratch are kept from pass to pass.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "libpasses/pass.h"

class ExactPass : public Pass
{
public:
    VisibilityPass Kind() const override { return VisibilityPass::Exact; }
    void Run(const PassView& view, Cell* start, VisibleSet& visible) override;
    // Starts afresh (the cells visible lists already count as entered) and
    // walks cell with the whole picture; the volume is not needed.
    void VisitCell(const PassView& view, const Frustum& volume, Cell* cell, VisibleSet& visible) override;

    // A rectangle of the picture: the eye's rays through it, in the two
    // slopes (left and up over ahead) of the facing direction.
    struct ViewRect
    {
        float m_fLeft = 0.0f, m_fRight = 0.0f, m_fTop = 0.0f, m_fBottom = 0.0f; // left > right, top > bottom
        bool IsEmpty() const { return !(m_fLeft > m_fRight && m_fTop > m_fBottom); }
        // Here, not in exactpass.cpp: every outline point a portal is placed
        // in the picture by joins a rectangle.
        void Cut(const ViewRect& o)
        {
            m_fLeft = std::min(m_fLeft, o.m_fLeft);
            m_fRight = std::max(m_fRight, o.m_fRight);
            m_fTop = std::min(m_fTop, o.m_fTop);
            m_fBottom = std::max(m_fBottom, o.m_fBottom);
        }
        void Join(const ViewRect& o)
        {
            m_fLeft = std::max(m_fLeft, o.m_fLeft);
            m_fRight = std::min(m_fRight, o.m_fRight);
            m_fTop = std::max(m_fTop, o.m_fTop);
            m_fBottom = std::min(m_fBottom, o.m_fBottom);
        }
        bool Holds(const ViewRect& o) const
        {
            return o.m_fLeft <= m_fLeft && o.m_fRight >= m_fRight && o.m_fTop <= m_fTop && o.m_fBottom >= m_fBottom;
        }
    };

private:
    // Starts a walk afresh: the cells already listed entered, nothing
    // gathered, the picture's axes and rectangle taken.
    void StartWalk(const PassView& view, const VisibleSet& visible);
    // GatherCell adds rect to what is gathered for the cell and queues it
    // when that grew; WalkGathered walks the queued cells, nearest first,
    // until none is left.
    void GatherCell(Cell* cell, const ViewRect& rect, float distance);
    void WalkGathered(const PassView& view, VisibleSet& visible);
    void WalkCell(const PassView& view, Cell* cell, const ViewRect& rect, VisibleSet& visible);
    // The rectangle of the picture the portal covers, from the eye; false
    // when no part of it lies ahead of the eye.
    bool PortalRect(const PassView& view, const Portal& portal, float distance, ViewRect& rect) const;

    // What the pass knows, during one pass, of a cell or of an opening (a
    // portal looked through, keyed by the portal of the cell looked out of).
    // Marks lie side by side in the order first met; the cell or portal
    // holds the pass's stamp and its mark's place, so that finding a mark,
    // first or again, is a compare and an index, and a new pass empties the
    // table without touching the marks: a warm pass allocates nothing.
    template <typename T>
    class MarkTable
    {
    public:
        void StartPass(uint64_t stamp)
        {
            m_Marks.clear();
            m_nStamp = stamp;
        }
        // The mark of key in this pass, a fresh one when it has none yet. A
        // fresh mark can move the others: hold no reference across a Find.
        template <typename Key>
        T& Find(const Key* key)
        {
            if (key->m_nPassStamp != m_nStamp)
            {
                key->m_nPassStamp = m_nStamp;
                key->m_nPassSlot = uint32_t(m_Marks.size());
                m_Marks.emplace_back();
            }
            assert(key->m_nPassSlot < m_Marks.size());
            return m_Marks[key->m_nPassSlot];
        }

    private:
        std::vector<T> m_Marks;
        uint64_t m_nStamp = 0;
    };
    struct CellMark
    {
        bool m_bEntered = false; // listed in the visible set
        bool m_bQueued = false;  // waiting in m_GatherQueue to be walked
        bool m_bFinal = false;   // all of the picture gathered: nothing later adds to it
        bool m_bGathered = false;
        uint8_t m_nWalks = 0;   // times walked in this pass
        ViewRect m_Gathered;    // the rectangle around all the paths to it bring
        float m_fQueued = 0.0f; // the distance it was last queued at
    };
    struct OpeningMark
    {
        int8_t m_nSeen = -1; // the portal looked at: 1 seen ahead (m_Rect holds where), 0 not, -1 not yet
        ViewRect m_Rect;
        float m_fDistance = 0.0f; // from the eye to the portal's plane
    };
    MarkTable<CellMark> m_CellMarks;
    MarkTable<OpeningMark> m_OpeningMarks;
    // The cells waiting to be walked: a heap, nearest first; an entry whose
    // mark is no longer queued is passed over.
    struct QueuedCell
    {
        float m_fDistance;
        Cell* m_pCell;
        // The heap's order: the nearest on top.
        struct Farther
        {
            bool operator()(const QueuedCell& a, const QueuedCell& b) const { return a.m_fDistance > b.m_fDistance; }
        };
    };
    std::vector<QueuedCell> m_GatherQueue;
    // The picture's axes and its whole rectangle for the pass under way.
    XVector m_vForward, m_vLeft, m_vUp;
    ViewRect m_WholeView;
    // The least share of its distance from the eye at which a ray of the
    // picture can cross a plane: the cosine of the picture's widest angle
    // off ahead, and a tenth less.
    float m_fCrossingShare = 0.0f;
    Frustum m_RectView;
    PointList m_RectCorners;
    Frustum m_PortalView;   // the volume through one portal of the eye's own cell
    PointList m_ViewPoints; // the corners of that view
};
