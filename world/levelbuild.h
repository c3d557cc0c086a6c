// Level build: turns the mesh records of the level file into linked cells.
//
// Each record becomes one cell: its vertices, one wall per face, and its
// portals. The file lists no portals: a cell is a closed convex shell except
// where it opens into a neighbour, so an edge that exactly one face uses lies
// on the rim of an opening. Those edges are chained into loops, one portal
// per loop; where a loop cannot be an opening of a convex cell, the cell's
// openings are found plane by plane (openplan.h). Portals of different cells whose centres lie less than 0.1 apart
// cover the same opening and are paired. The build reports its progress,
// two "EDGES" lines per cell and one "FoundMatch" line per linked pair, each
// line ended and flushed, on the stream its caller gives: the program gives
// standard output, tools and tests give none and build quietly.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "world/edgelist.h"

class Cell;
class Portal;
struct LevelVisibility;
struct MeshRecord;

// What the build saw of one cell's edges, for a level checker.
struct CellEdges
{
    // Every edge with its number of uses, before the rim edges are picked.
    std::vector<Edge> m_Edges;
    // Each portal's chain of rim edges, in portal order.
    std::vector<std::vector<Edge>> m_Rims;
};

// Reads the level file and builds and links its cells, with progress on
// pProgress (null: quiet). On a missing, empty or malformed file prints one
// line on standard error naming the file (and the record and face at fault),
// leaves cells empty and answers false.
// The file's visibility record, when it has one, is kept in the cells
// (AttachVisibility).
bool LoadLevel(const char* fileName, std::vector<Cell>& cells, std::ostream* pProgress = nullptr);

// Hands every cell the level's visibility, one table shared by all, and its
// place in the list. The visibility must number the cells (one cluster per
// cell); an empty one detaches it.
void AttachVisibility(std::vector<Cell>& cells, LevelVisibility visibility);

// Fills the empty cell from the record: vertices, one wall per face (indices
// cut to 16 bits, plane from the full-index first three points), portals.
// Progress and pEdges as for FindPortals.
void BuildCell(const MeshRecord& record, Cell& cell, std::ostream* pProgress = nullptr, CellEdges* pEdges = nullptr);

// Appends one new portal per opening of the record, in the order in which
// the openings' first rim edges were first entered; the list's owner (the
// cell) deletes them. Prints the two "EDGES" lines on pProgress when given;
// pEdges, when given, receives the edges and the rim chains.
void FindPortals(const MeshRecord& record, std::vector<Portal*>& portals, std::ostream* pProgress = nullptr,
                 CellEdges* pEdges = nullptr);

// FindPortals, with a loop that starts on a straight side turned to start at
// its first corner; and where its rim loops cannot be a convex cell's openings
// (a loop bent through two planes, one through a point twice, or one that is
// a face's outline) the openings found plane by plane instead (see
// openplan.h); pEdges then keeps no rim chains. A record that lists its
// openings (a cell of a map's tree, see levelfile.h) has those as its
// portals, each the other way round and starting at its widest corner; its
// rim edges are still counted and told. BuildCell finds a cell's openings
// this way.
void FindOpenings(const MeshRecord& record, std::vector<Portal*>& portals, std::ostream* pProgress = nullptr,
                  CellEdges* pEdges = nullptr);

// What the camera and the traversal need of a portal built from a rim: at
// least three points, the first three spanning a plane. False with a reason.
bool CheckPortal(const Portal& portal, std::string& reason);

// Sets every portal's m_pCell and pairs each portal that no earlier cell has
// linked with the first portal, in cell order then portal order, of a later
// cell whose centre lies less than LINK_DISTANCE away and whose outline has
// the same shape (every corner of each on the other's outline, seen along
// the normal), whether or not that one is linked already (the later link
// replaces its twin). Then the flat
// openings still without a twin are cut where they overlap openings of other
// cells on the other side of their plane, each overlap a linked pair in place
// of the opening (LinkSideBySide). One "FoundMatch" line per pair made on
// pProgress when given.
void LinkPortals(std::vector<Cell>& cells, std::ostream* pProgress = nullptr);
