// The rules a level is checked against, over what the test bed's reader and
// level build made of it.
//
// The loader refuses a level only for faults it cannot build around; many
// more leave a level that loads and then shows holes, black doorways or walls
// that vanish. Each rule here names one such fault in the words of the level's
// author: which cell (record), which face or opening, where, and by how much.
// Geometry is compared in double precision with a tolerance of a thousandth
// of a unit, far below anything the camera can show and far above the
// rounding of the file's numbers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "world/levelfile.h"

class Cell;
struct CellEdges;

struct Finding
{
    long m_nRecord = -1; // the record (cell) from 0, or -1 for the file as a whole
    std::string m_Kind;  // a short fixed name, e.g. "unlinked-opening"
    std::string m_Text;  // what is wrong, for the level's author
    long m_nLine = 0;    // line in the file, 0 when the record's own line applies
};

// Findings as the check holds them: every one counted with its cell, the
// first kKeptFindings kept whole. A level of broken records can give a
// finding for every few bytes (21 MB once gave 15 million, and took 879 MB to
// hold), and the report lists only the first few hundred anyway.
struct FindingList
{
    static constexpr size_t kKeptFindings = 20000;

    std::vector<Finding> m_Kept;
    size_t m_nCount = 0;
    std::vector<bool> m_AtFault; // by record: has a finding, kept or not

    void Add(Finding finding);
    // Records with a finding.
    size_t CellsAtFault() const;
};

// A level as the checker holds it: the records, the cells built from them
// and linked, and what the build saw of each cell's edges.
struct CheckedLevel
{
    const LevelModel* m_pModel = nullptr;
    const std::vector<Cell>* m_pCells = nullptr;
    const std::vector<CellEdges>* m_pEdges = nullptr;
    // Records the reader could not read whole (a face left out, the text cut
    // short): their openings say more about the fault than about the level,
    // so the opening rules pass them over.
    std::vector<bool> m_Incomplete;
};

// Appends the findings of every rule, record by record in file order.
void FindFaults(const CheckedLevel& level, FindingList& findings);

// "cell N 'name'", the way every finding names a cell (N counts from 1, as
// the loader's messages count records; the name printable and bounded).
std::string CellName(const LevelModel& model, size_t record);

// A coordinate or a distance for a message: at most three decimals, no
// trailing zeros.
std::string Number(double value);
