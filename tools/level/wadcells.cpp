// A WAD map's pieces to convex cells (see wadcells.h).
#include "tools/level/wadcells.h"

#include <algorithm>
#include <cmath>

#include "tools/level/faceshape.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/portal.h"

namespace
{
    const double kMapUnitsPerLevelUnit = 16.0;
    // Corners closer than this (map units) are one: GL vertices are 16.16
    // fixed point, so two that should meet can differ in the last bits, and
    // at 1/128 map unit the step stays under the level build's thousandth of
    // a level unit.
    const double kSamePoint = 1.0 / 128.0;
    // A corner that lies within this (map units) of the line through the
    // corners beside it is straight: node builders leave corners bent the
    // wrong way by a cross product of up to 0.04 square map units, and the
    // level check takes a thousandth of a level unit (1/64 map unit) for flat.
    const double kStraight = 1.0 / 128.0;
    // Pieces with less floor than this (square map units), or thinner than
    // kThinnest (map units), are slivers that give no usable cell.
    const double kLeastArea = 1.0;
    const double kThinnest = 1.0 / 16.0;
    // Three points of an outline whose angle has a sine below this lie in a
    // line; and how many face orders are tried to start openings elsewhere.
    const float kCollinear = 1e-4f;
    const size_t kFaceOrdersTried = 64;
    // What the level check takes for flat, in level units.
    const double kCheckTolerance = 1e-3;
    // The eye above the start's floor, in level units.
    const float kEyeHeight = 3.0f;

    double Cross(const WadPoint& a, const WadPoint& b, const WadPoint& c)
    {
        return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    }

    double Distance(const WadPoint& a, const WadPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

    // How far corner b lies off the line from a to c, to the left (a corner
    // bent the wrong way on a clockwise outline) when positive.
    double Bend(const WadPoint& a, const WadPoint& b, const WadPoint& c)
    {
        const double span = Distance(a, c);
        return span > 0 ? Cross(a, b, c) / span : 0.0;
    }

    // One corner of a piece and the seg that leaves it.
    struct Corner
    {
        WadPoint m_Point;
        uint32_t m_nSeg = 0;
    };

    struct Piece
    {
        std::vector<Corner> m_Corners; // clockwise, as the segs run
        uint32_t m_nSector = kWadNone;
        double m_fArea = 0;
        bool m_bKept = false;
    };

    double Area(const std::vector<Corner>& corners)
    {
        // Segs run clockwise, so the shoelace sum is negative for a sound piece.
        double sum = 0;
        for (size_t i = 0; i < corners.size(); ++i)
        {
            const WadPoint& a = corners[i].m_Point;
            const WadPoint& b = corners[(i + 1) % corners.size()].m_Point;
            sum += a.x * b.y - b.x * a.y;
        }
        return -sum / 2;
    }

    // Reads the piece's corners and sector; false when its segs give no
    // closed outline of one sector.
    bool ReadPiece(const WadMap& map, const WadPiece& source, Piece& piece)
    {
        for (uint32_t i = 0; i < source.m_nCount; ++i)
        {
            const WadSeg& seg = map.m_Segs[source.m_nFirst + i];
            const WadSeg& next = map.m_Segs[source.m_nFirst + (i + 1) % source.m_nCount];
            const WadPoint& end = map.m_Points[seg.m_nEnd];
            const WadPoint& start = map.m_Points[next.m_nStart];
            if (Distance(end, start) >= kSamePoint)
            {
                return false;
            }
            if (seg.m_nLine != kWadNone && piece.m_nSector == kWadNone)
            {
                piece.m_nSector = map.m_SideSectors[map.m_Lines[seg.m_nLine].m_nSide[seg.m_nSide]];
            }
            piece.m_Corners.push_back({map.m_Points[seg.m_nStart], source.m_nFirst + i});
        }
        return piece.m_nSector != kWadNone;
    }

    // Drops each corner that repeats the one before it, with the seg of no
    // length that leaves the earlier one. Returns the number dropped.
    size_t DropRepeats(std::vector<Corner>& corners)
    {
        size_t dropped = 0;
        for (size_t i = 0; corners.size() >= 2 && i < corners.size();)
        {
            const size_t next = (i + 1) % corners.size();
            if (Distance(corners[i].m_Point, corners[next].m_Point) < kSamePoint)
            {
                corners[next].m_Point = corners[i].m_Point;
                corners.erase(corners.begin() + long(i));
                ++dropped;
            }
            else
            {
                ++i;
            }
        }
        return dropped;
    }

    // Whether the piece can be a convex cell: 3 corners, some area and
    // width, and no corner outside the line of any side beyond rounding
    // (corners bent the wrong way each within rounding can add up along a
    // curve of many).
    bool UsableShape(const Piece& piece)
    {
        const std::vector<Corner>& corners = piece.m_Corners;
        // Each corner gives at most 6 vertices: floor, ceiling and the ends
        // of the openings on its two sides.
        if (corners.size() < 3 || corners.size() > MAX_MESH_VERTICES / 6 || !(piece.m_fArea >= kLeastArea))
        {
            return false;
        }
        double longest = 0;
        for (size_t i = 0; i < corners.size(); ++i)
        {
            const WadPoint& a = corners[i].m_Point;
            const WadPoint& b = corners[(i + 1) % corners.size()].m_Point;
            longest = std::max(longest, Distance(a, b));
            for (const Corner& corner : corners)
            {
                // Clockwise: the piece lies to the right of each side.
                if (Bend(a, corner.m_Point, b) < -kStraight)
                {
                    return false;
                }
            }
        }
        return piece.m_fArea / longest >= kThinnest;
    }

    struct Opening
    {
        bool m_bOpen = false;
        int m_nBottom = 0, m_nTop = 0; // map units
    };

    // A side of the cell: where its seg opens into a kept neighbour, and over
    // which heights.
    Opening OpeningOf(const WadMap& map, const std::vector<Piece>& pieces, const std::vector<uint32_t>& segPiece,
                      size_t self, uint32_t seg)
    {
        Opening opening;
        const uint32_t partner = map.m_Segs[seg].m_nPartner;
        if (partner == kWadNone || segPiece[partner] == kWadNone || segPiece[partner] == self ||
            !pieces[segPiece[partner]].m_bKept)
        {
            return opening;
        }
        const WadSector& mine = map.m_Sectors[pieces[self].m_nSector];
        const WadSector& theirs = map.m_Sectors[pieces[segPiece[partner]].m_nSector];
        opening.m_nBottom = std::max(mine.m_nFloor, theirs.m_nFloor);
        opening.m_nTop = std::min(mine.m_nCeiling, theirs.m_nCeiling);
        opening.m_bOpen = opening.m_nTop > opening.m_nBottom;
        return opening;
    }

    // Drops nearly straight corners between two sides alike: both walls
    // that no neighbouring cell faces (one-sided lines, or sides onto pieces
    // left out), or both onto the same neighbouring piece, which then has the
    // same corner between two sides alike and drops it too. Such a corner
    // cuts no face of either cell, and one kept would leave three points in
    // a line on an opening's rim. Returns the number dropped.
    size_t DropStraight(const WadMap& map, const std::vector<Piece>& pieces, const std::vector<uint32_t>& segPiece,
                        std::vector<Corner>& corners)
    {
        auto neighbour = [&](uint32_t seg) {
            const uint32_t partner = map.m_Segs[seg].m_nPartner;
            if (partner == kWadNone || segPiece[partner] == kWadNone || !pieces[segPiece[partner]].m_bKept)
                return kWadNone;
            return segPiece[partner];
        };
        size_t dropped = 0;
        for (size_t i = 0; corners.size() > 3 && i < corners.size();)
        {
            const size_t before = (i + corners.size() - 1) % corners.size();
            const size_t after = (i + 1) % corners.size();
            if (std::fabs(Bend(corners[before].m_Point, corners[i].m_Point, corners[after].m_Point)) <= kStraight &&
                neighbour(corners[before].m_nSeg) == neighbour(corners[i].m_nSeg))
            {
                corners.erase(corners.begin() + long(i));
                ++dropped;
            }
            else
            {
                ++i;
            }
        }
        return dropped;
    }

    XVector LevelPoint(const WadPoint& p, int height)
    {
        const double s = kMapUnitsPerLevelUnit;
        return XVector(float(p.x / s), float(height / s), float(-p.y / s), 1.0f);
    }

    void AddFace(MeshRecord& record, std::vector<uint32_t> outline, bool bBestCorner)
    {
        if (bBestCorner)
        {
            // The wall's plane comes from its first three points: start where
            // they turn most sharply, so that long runs of almost straight
            // corners still give the floor its plane.
            size_t best = 0;
            float bestSine = -1;
            for (size_t i = 0; i < outline.size(); ++i)
            {
                const XVector& a = record.m_Vertices[outline[i]];
                const XVector& b = record.m_Vertices[outline[(i + 1) % outline.size()]];
                const XVector& c = record.m_Vertices[outline[(i + 2) % outline.size()]];
                const XVector ab = b - a, bc = c - b;
                const float sine = Length(::Cross(ab, bc)) / (Length(ab) * Length(bc));
                if (sine > bestSine)
                {
                    bestSine = sine;
                    best = i;
                }
            }
            std::rotate(outline.begin(), outline.begin() + long(best), outline.end());
        }
        MeshFace face;
        SetCount(face, uint32_t(outline.size()));
        std::copy(outline.begin(), outline.end(), face.m_pIndices.get());
        record.m_Faces.push_back(std::move(face));
    }

    // The cell of one kept piece.
    void MakeRecord(const WadMap& map, const std::vector<Piece>& pieces, const std::vector<uint32_t>& segPiece,
                    size_t self, const std::vector<Corner>& corners, MeshRecord& record, WadCellsReport& report)
    {
        const WadSector& sector = map.m_Sectors[pieces[self].m_nSector];
        const int floor = sector.m_nFloor, ceiling = sector.m_nCeiling;
        const size_t n = corners.size();

        std::vector<Opening> openings(n);
        for (size_t i = 0; i < n; ++i)
        {
            openings[i] = OpeningOf(map, pieces, segPiece, self, corners[i].m_nSeg);
            report.m_nOpenings += openings[i].m_bOpen ? 1 : 0;
        }
        // The heights each corner's vertical edge is cut at: the floor, the
        // ceiling and the ends of the openings on the two sides that meet there.
        std::vector<std::vector<int>> heights(n);
        std::vector<std::vector<uint32_t>> index(n);
        record.m_Vertices.clear();
        for (size_t i = 0; i < n; ++i)
        {
            std::vector<int>& h = heights[i];
            h = {floor, ceiling};
            for (const Opening& opening : {openings[(i + n - 1) % n], openings[i]})
            {
                if (opening.m_bOpen)
                {
                    h.push_back(opening.m_nBottom);
                    h.push_back(opening.m_nTop);
                }
            }
            std::sort(h.begin(), h.end());
            h.erase(std::unique(h.begin(), h.end()), h.end());
            for (int height : h)
            {
                index[i].push_back(uint32_t(record.m_Vertices.size()));
                record.m_Vertices.push_back(LevelPoint(corners[i].m_Point, height));
            }
        }
        auto at = [&](size_t corner, int height) {
            const std::vector<int>& h = heights[corner];
            return index[corner][size_t(std::lower_bound(h.begin(), h.end(), height) - h.begin())];
        };

        std::vector<uint32_t> outline;
        for (size_t i = n; i-- > 0;)
            outline.push_back(at(i, floor));
        AddFace(record, outline, true);
        outline.clear();
        for (size_t i = 0; i < n; ++i)
            outline.push_back(at(i, ceiling));
        AddFace(record, outline, true);

        for (size_t i = 0; i < n; ++i)
        {
            const size_t j = (i + 1) % n;
            std::vector<std::pair<int, int>> spans;
            if (!openings[i].m_bOpen)
            {
                spans.push_back({floor, ceiling});
            }
            else
            {
                if (openings[i].m_nBottom > floor)
                    spans.push_back({floor, openings[i].m_nBottom});
                if (openings[i].m_nTop < ceiling)
                    spans.push_back({openings[i].m_nTop, ceiling});
            }
            for (const auto& span : spans)
            {
                // Seen from inside, the seg's start is on the left: up the
                // end's edge, then down the start's, through every height
                // cut there.
                outline = {at(i, span.first)};
                for (int h : heights[j])
                {
                    if (h >= span.first && h <= span.second)
                        outline.push_back(at(j, h));
                }
                for (size_t k = heights[i].size(); k-- > 0;)
                {
                    if (heights[i][k] > span.first && heights[i][k] <= span.second)
                        outline.push_back(at(i, heights[i][k]));
                }
                AddFace(record, outline, false);
            }
        }
        report.m_nFaces += record.m_Faces.size();
    }

    bool Inside(const std::vector<Corner>& corners, const WadPoint& p)
    {
        for (size_t i = 0; i < corners.size(); ++i)
        {
            if (Bend(corners[i].m_Point, p, corners[(i + 1) % corners.size()].m_Point) < -kStraight)
            {
                return false;
            }
        }
        return true;
    }

    // The mean of a piece's corners, which lies inside it: it is convex.
    WadPoint Centre(const std::vector<Corner>& corners)
    {
        WadPoint centre;
        for (const Corner& corner : corners)
        {
            centre.x += corner.m_Point.x / double(corners.size());
            centre.y += corner.m_Point.y / double(corners.size());
        }
        return centre;
    }

    // Player 1's start picks the first cell: the piece holding it. A start
    // in no piece kept (outside every sector, or on a sliver left out)
    // would stand in no cell of the level, so the camera starts at the
    // centre of the piece whose centre is nearest instead, and the report
    // says so.
    void PlaceStart(const WadMap& map, const std::vector<Piece>& pieces, std::vector<size_t>& kept,
                    WadCellsReport& report)
    {
        const auto start = std::find_if(map.m_Things.begin(), map.m_Things.end(),
                                        [](const WadThing& thing) { return thing.m_nType == 1; });
        if (start == map.m_Things.end())
            return;
        WadPoint p = {double(start->m_nX), double(start->m_nY)};
        report.m_bStartMoved = false;
        auto holder = std::find_if(kept.begin(), kept.end(), [&](size_t k) { return Inside(pieces[k].m_Corners, p); });
        if (holder == kept.end())
        {
            holder = std::min_element(kept.begin(), kept.end(), [&](size_t a, size_t b) {
                return Distance(Centre(pieces[a].m_Corners), p) < Distance(Centre(pieces[b].m_Corners), p);
            });
            report.m_bStartMoved = true;
            report.m_fMapStart[0] = float(p.x);
            report.m_fMapStart[1] = float(p.y);
            p = Centre(pieces[*holder].m_Corners);
        }
        std::rotate(kept.begin(), holder, holder + 1);
        const WadSector& sector = map.m_Sectors[pieces[kept[0]].m_nSector];
        const XVector eye = LevelPoint(p, sector.m_nFloor);
        report.m_bStart = true;
        report.m_fStart[0] = eye.x;
        report.m_fStart[1] = eye.y + kEyeHeight;
        report.m_fStart[2] = eye.z;
        // The map's angle turns from east; the test bed's yaw from north.
        report.m_fYaw = float(((start->m_nAngle - 90) % 360 + 360) % 360);
    }

    bool SpansPlane(const XVector& a, const XVector& b, const XVector& c)
    {
        const XVector ab = b - a, bc = c - b;
        return Length(::Cross(ab, bc)) > kCollinear * Length(ab) * Length(bc);
    }

    // Whether the level build can use the cell's openings: each with a plane
    // from its first three points, not all but in a line.
    bool OpeningsUsable(const MeshRecord& record)
    {
        std::vector<Portal*> portals;
        FindOpenings(record, portals);
        bool bUsable = true;
        std::string reason;
        for (Portal* portal : portals)
        {
            bUsable = bUsable && CheckPortal(*portal, reason) &&
                      SpansPlane(portal->m_Vertices[0], portal->m_Vertices[1], portal->m_Vertices[2]);
            delete portal;
        }
        return bUsable;
    }

    // Whether every face's plane, from its first three points as the level
    // file holds them (floats), has the whole cell in front within what the
    // level check allows.
    bool ConvexAsWritten(const MeshRecord& record)
    {
        const double reach = Reach(record.m_Vertices);
        for (const MeshFace& face : record.m_Faces)
        {
            const XVector& a = record.m_Vertices[face.m_pIndices[0]];
            const XVector& b = record.m_Vertices[face.m_pIndices[1]];
            const XVector& c = record.m_Vertices[face.m_pIndices[2]];
            const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
            const double vx = double(c.x) - b.x, vy = double(c.y) - b.y, vz = double(c.z) - b.z;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (!(length > 0))
                return false;
            const double slack = WallSlack(a, b, c, reach, kCheckTolerance);
            for (const XVector& v : record.m_Vertices)
            {
                if ((nx * (double(v.x) - a.x) + ny * (double(v.y) - a.y) + nz * (double(v.z) - a.z)) / length < -slack)
                    return false;
            }
        }
        return true;
    }

    // Which face goes first, and at which of its corners it starts.
    struct FaceOrder
    {
        bool m_bKnown = false;
        int m_nFirst = -1; // -1: no order tried gives usable openings
        int m_nStart = 0;
    };

    // Swaps the face to the front and starts it at the corner, or undoes that.
    void Reorder(MeshRecord& record, const FaceOrder& order, bool bUndo = false)
    {
        const size_t f = size_t(order.m_nFirst);
        if (bUndo)
            std::swap(record.m_Faces[0], record.m_Faces[f]);
        MeshFace& face = record.m_Faces[f];
        const uint32_t turn =
            bUndo ? (face.m_nCount - uint32_t(order.m_nStart)) % face.m_nCount : uint32_t(order.m_nStart);
        std::rotate(face.m_pIndices.get(), face.m_pIndices.get() + turn, face.m_pIndices.get() + face.m_nCount);
        if (!bUndo)
            std::swap(record.m_Faces[0], record.m_Faces[f]);
    }

    // The build starts each opening's outline three rim points before the
    // rim edge the faces enter first: where neighbours lie side by side along
    // one wall, the rim has corners in a line, and those three can be in a
    // line and give no plane. Another face first, or the first face started
    // at another corner (one that still gives the face its plane), moves the
    // start. Tries up to kFaceOrdersTried orders, in the order made first.
    FaceOrder UsableOrder(MeshRecord& record)
    {
        FaceOrder found;
        found.m_bKnown = true;
        if (!ConvexAsWritten(record))
            return found;
        size_t tried = 0;
        for (size_t f = 0; f < record.m_Faces.size() && tried < kFaceOrdersTried; ++f)
        {
            const uint32_t n = record.m_Faces[f].m_nCount;
            for (uint32_t start = 0; start < n && tried < kFaceOrdersTried; ++start)
            {
                const uint32_t* idx = record.m_Faces[f].m_pIndices.get();
                if (!SpansPlane(record.m_Vertices[idx[start]], record.m_Vertices[idx[(start + 1) % n]],
                                record.m_Vertices[idx[(start + 2) % n]]))
                    continue;
                ++tried;
                const FaceOrder order = {true, int(f), int(start)};
                Reorder(record, order);
                const bool bUsable = OpeningsUsable(record);
                Reorder(record, order, true);
                if (bUsable)
                {
                    found.m_nFirst = int(f);
                    found.m_nStart = int(start);
                    return found;
                }
            }
        }
        return found;
    }
}

bool MakeWadCells(const WadMap& map, std::vector<MeshRecord>& records, WadCellsReport& report, std::string& error)
{
    records.clear();
    report = WadCellsReport();
    report.m_nPieces = map.m_Pieces.size();

    // Which piece each seg belongs to; a seg claimed twice, or a file whose
    // pieces claim more segs than it has, is refused, so that the work done
    // stays in proportion to the file.
    std::vector<uint32_t> segPiece(map.m_Segs.size(), kWadNone);
    for (size_t p = 0; p < map.m_Pieces.size(); ++p)
    {
        const WadPiece& piece = map.m_Pieces[p];
        for (uint32_t i = 0; i < piece.m_nCount; ++i)
        {
            uint32_t& owner = segPiece[piece.m_nFirst + i];
            if (owner != kWadNone)
            {
                error = "GL seg " + std::to_string(piece.m_nFirst + i) + " belongs to two subsectors (" +
                        std::to_string(owner) + " and " + std::to_string(p) + ")";
                return false;
            }
            owner = uint32_t(p);
        }
    }

    std::vector<Piece> pieces(map.m_Pieces.size());
    for (size_t p = 0; p < pieces.size(); ++p)
    {
        Piece& piece = pieces[p];
        const bool bClosedOutline = ReadPiece(map, map.m_Pieces[p], piece);
        report.m_nStraight += DropRepeats(piece.m_Corners);
        piece.m_fArea = Area(piece.m_Corners);
        report.m_fArea += std::fabs(piece.m_fArea);
        if (!bClosedOutline || !UsableShape(piece))
        {
            ++report.m_nLeftOut;
            report.m_fLeftOutArea += std::fabs(piece.m_fArea);
        }
        else if (map.m_Sectors[piece.m_nSector].m_nCeiling <= map.m_Sectors[piece.m_nSector].m_nFloor)
        {
            ++report.m_nClosed;
        }
        else
        {
            piece.m_bKept = true;
        }
    }

    // A cell whose openings the level build cannot use in any face order
    // tried is left out like a faulty piece, and the cells are made again, so
    // that its neighbours see walls there. The order found for each piece is
    // kept until a neighbour goes.
    std::vector<FaceOrder> orders(pieces.size());
    const size_t repeats = report.m_nStraight;
    for (;;)
    {
        std::vector<size_t> kept;
        for (size_t p = 0; p < pieces.size(); ++p)
        {
            if (pieces[p].m_bKept)
                kept.push_back(p);
        }
        if (kept.empty())
        {
            records.clear();
            error = "no subsector of the map gives a cell";
            return false;
        }
        PlaceStart(map, pieces, kept, report);

        report.m_nFaces = report.m_nOpenings = 0;
        report.m_nStraight = repeats;
        records.clear();
        records.resize(kept.size());
        size_t unusable = pieces.size();
        for (size_t k = 0; k < kept.size() && unusable == pieces.size(); ++k)
        {
            const size_t p = kept[k];
            std::vector<Corner> corners = pieces[p].m_Corners;
            report.m_nStraight += DropStraight(map, pieces, segPiece, corners);
            MeshRecord& record = records[k];
            record.m_Name = "subsector" + std::to_string(p) + "_sector" + std::to_string(pieces[p].m_nSector);
            MakeRecord(map, pieces, segPiece, p, corners, record, report);
            if (!orders[p].m_bKnown)
                orders[p] = UsableOrder(record);
            if (orders[p].m_nFirst < 0)
                unusable = p;
            else
                Reorder(record, orders[p]);
        }
        if (unusable == pieces.size())
            break;
        pieces[unusable].m_bKept = false;
        ++report.m_nLeftOut;
        report.m_fLeftOutArea += std::fabs(pieces[unusable].m_fArea);
        for (const Corner& corner : pieces[unusable].m_Corners)
        {
            const uint32_t partner = map.m_Segs[corner.m_nSeg].m_nPartner;
            if (partner != kWadNone && segPiece[partner] != kWadNone)
                orders[segPiece[partner]] = FaceOrder();
        }
    }
    report.m_nCells = records.size();
    return true;
}
