// LevelVisibility's record in the level file (see levelvisibility.h).
#include "world/levelvisibility.h"

#include <cassert>
#include <locale>
#include <sstream>

#include "world/textnumbers.h"

namespace
{
    // Indexed by a nibble (0..15), so each byte is written as two lowercase digits, high nibble
    // first: the byte 0xA5 gives "a5".
    const char kHexDigits[] = "0123456789abcdef";
    // Cluster numbers per line: a map of thousands of cells stays readable.
    const int32_t kClustersPerLine = 20;

    // The value of one hex digit, or -1.
    int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Clears the visibility and fails the stream, so a fault never leaves a half-read record
    // behind; it always answers false so callers can return it as it is.
    bool Fail(std::istream& in, LevelVisibility& visibility, std::string& reason, const std::string& why)
    {
        reason = why;
        visibility = LevelVisibility();
        in.setstate(std::ios::failbit);
        return false;
    }

    std::string Unreadable(const std::istream& in, const std::string& what)
    {
        // Tells running out of text from a word that is no number, e.g. "the file ends before the
        // cluster count" against "the cluster count cannot be read".
        return in.eof() ? "the file ends before " + what : what + " cannot be read";
    }
}

void WriteLevelVisibility(std::ostream& out, const LevelVisibility& visibility)
{
    assert(visibility.IsPresent() && "a level without visibility writes no record");
    // A row holds one bit per cluster, so 9 clusters need at least (9 + 7) / 8 = 2 bytes per row.
    assert(visibility.m_nRowBytes == 0 || visibility.m_nRowBytes >= (visibility.m_nClusters + 7) / 8);
    assert(visibility.m_Rows.size() == size_t(visibility.m_nClusters) * size_t(visibility.m_nRowBytes));
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // The cell count written is the number of cell clusters, which the reader checks against its
    // own count of mesh records.
    text << "\n" << kClustersTag << " " << visibility.m_CellClusters.size() << " " << visibility.m_nClusters << " "
         << visibility.m_nRowBytes << "\n";
    int32_t onLine = 0;
    for (int32_t cluster : visibility.m_CellClusters)
    {
        assert(cluster >= -1 && cluster < visibility.m_nClusters);
        text << (onLine == 0 ? "" : " ") << cluster;
        // Breaks the line after every kClustersPerLine numbers; a final partial line gets its
        // break below.
        if (++onLine == kClustersPerLine)
        {
            text << "\n";
            onLine = 0;
        }
    }
    if (onLine != 0)
        text << "\n";
    const size_t rowBytes = size_t(visibility.m_nRowBytes);
    // With rows of no bytes no row lines are written at all, which the reader expects for that
    // case.
    for (size_t row = 0; rowBytes != 0 && row < size_t(visibility.m_nClusters); ++row)
    {
        for (size_t b = 0; b < rowBytes; ++b)
        {
            const uint8_t byte = visibility.m_Rows[row * rowBytes + b];
            text << kHexDigits[byte >> 4] << kHexDigits[byte & 15];
        }
        text << "\n";
    }
    out << text.str();
}

bool ReadLevelVisibility(std::istream& in, size_t cells, LevelVisibility& visibility, std::string& reason)
{
    // Emptied first, so the record counts as absent until every part has been read.
    visibility = LevelVisibility();
    int32_t counts[3] = {0, 0, 0};
    const char* const names[3] = {"cell count", "cluster count", "row byte count"};
    for (int k = 0; k < 3; ++k)
    {
        if (!ReadNumber(in, counts[k]))
            return Fail(in, visibility, reason, Unreadable(in, std::string("the ") + names[k]));
        if (counts[k] < 0)
            return Fail(in, visibility, reason,
                        std::string("the ") + names[k] + " " + std::to_string(counts[k]) + " is negative");
    }
    const int32_t clusters = counts[1], rowBytes = counts[2];
    if (size_t(counts[0]) != cells)
        return Fail(in, visibility, reason,
                    "it numbers " + std::to_string(counts[0]) + " cells where the file has " + std::to_string(cells) +
                        " mesh records before it");
    // The row bytes count is 64-bit safe: clusters + 7 cannot overflow here.
    const int64_t needed = (int64_t(clusters) + 7) / 8;
    // Row bytes of 0 pass for any cluster count; otherwise 17 clusters need (17 + 7) / 8 = 3
    // bytes, so rows of 2 are refused.
    if (rowBytes != 0 && rowBytes < needed)
        return Fail(in, visibility, reason,
                    "rows of " + std::to_string(rowBytes) + " bytes cannot hold " + std::to_string(clusters) +
                        " clusters (" + std::to_string(needed) + " bytes wanted)");

    // Sized by what is read: the counts may promise more than the text holds.
    for (size_t c = 0; c < cells; ++c)
    {
        int32_t cluster = 0;
        if (!ReadNumber(in, cluster))
            return Fail(in, visibility, reason, Unreadable(in, "the cluster of cell " + std::to_string(c + 1)));
        // -1 marks a cell with no cluster; with 0 clusters -1 is the only value that passes.
        if (cluster < -1 || cluster >= clusters)
            return Fail(in, visibility, reason,
                        "cell " + std::to_string(c + 1) + "'s cluster " + std::to_string(cluster) +
                            " is outside -1.." + std::to_string(int64_t(clusters) - 1));
        // Grows one entry per number read, so a cell count larger than the text never sizes
        // memory.
        visibility.m_CellClusters.push_back(cluster);
    }
    std::vector<uint8_t> rows;
    std::string word;
    const size_t digits = 2 * size_t(rowBytes);
    for (int32_t row = 0; rowBytes != 0 && row < clusters; ++row)
    {
        const std::string where = "row " + std::to_string(row + 1);
        // Each row must be one whitespace-free word; a row split in two fails on its length.
        if (!(in >> word))
            return Fail(in, visibility, reason, Unreadable(in, where));
        if (word.size() != digits)
            return Fail(in, visibility, reason,
                        where + " has " + std::to_string(word.size()) + " characters where " +
                            std::to_string(digits) + " hex digits are wanted");
        for (size_t i = 0; i < digits; i += 2)
        {
            const int high = HexValue(word[i]), low = HexValue(word[i + 1]);
            if (high < 0 || low < 0)
                return Fail(in, visibility, reason,
                            where + " has a character that is no hex digit at " + std::to_string(i + (high < 0 ? 1 : 2)));
            rows.push_back(uint8_t(high << 4 | low));
        }
    }
    // The counts are stored only after every row has been read, so a failed read keeps them at
    // zero.
    visibility.m_nClusters = clusters;
    visibility.m_nRowBytes = rowBytes;
    visibility.m_Rows.swap(rows);
    return true;
}
