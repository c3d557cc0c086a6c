// LevelVisibility: a map's own precomputed visibility between clusters of
// cells, as a Quake III map carries it, kept in the level file.
//
// Each cell belongs to one cluster (or none, -1); each cluster has one row of
// bits naming the clusters it may see, bit c of a row being byte c / 8, bit
// c % 8, the order of the map's own rows. A map without visibility data has
// rows of no bytes: every cluster then sees every other. The level file holds
// it as one record after all the mesh records, which readers from before it
// skip word by word as they skip any text outside a mesh record:
//
//   CLUSTERS <cells> <clusters> <row bytes>
//   <cluster of cell 0> <cluster of cell 1> ...
//   <row 0: 2 x row bytes hex digits>
//   ...
//
// The record is outside input: its counts are checked against the mesh
// records before it and against the text that follows, and memory grows only
// with the text actually read.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

struct LevelVisibility
{
    // One per cell, in the order of the mesh records: the cell's cluster
    // (0 .. m_nClusters - 1), or -1 for none. Empty when the level carries no
    // visibility (a level always has a cell, so a record never numbers none).
    std::vector<int32_t> m_CellClusters;
    int32_t m_nClusters = 0;
    int32_t m_nRowBytes = 0; // 0: no rows, every cluster sees every other
    // m_nClusters rows of m_nRowBytes bytes each, one after the other.
    std::vector<uint8_t> m_Rows;

    bool IsPresent() const { return !m_CellClusters.empty(); }

    // Whether cluster from's row names cluster to; always true without rows.
    // A cluster outside 0 .. m_nClusters - 1 (-1 among them) sees nothing
    // and is seen by nothing.
    bool Sees(int32_t from, int32_t to) const
    {
        if (from < 0 || to < 0 || from >= m_nClusters || to >= m_nClusters)
            return false;
        if (m_nRowBytes == 0)
            return true;
        const uint8_t byte = m_Rows[size_t(from) * size_t(m_nRowBytes) + size_t(to) / 8];
        return (byte >> (to % 8)) & 1;
    }
};

// The word that opens the record.
constexpr const char* kClustersTag = "CLUSTERS";

// Writes the record, a line break before it, in the form
// ReadLevelVisibility reads back (hex digits in lowercase). The visibility
// must be present and whole: clusters in range, m_nRowBytes at least
// (m_nClusters + 7) / 8 when not 0, and every row there.
void WriteLevelVisibility(std::ostream& out, const LevelVisibility& visibility);

// Reads the body of the record (everything after its tag) for a level whose
// mesh records number cells: the counts not negative, the record's cells
// equal to cells, each cluster in -1 .. clusters - 1, row bytes 0 or at
// least ceil(clusters / 8), and each row one word of exactly 2 x row bytes
// hex digits (either case). False with a short reason, the stream failed and
// visibility left empty, on the first fault.
bool ReadLevelVisibility(std::istream& in, size_t cells, LevelVisibility& visibility, std::string& reason);
