// The tests' levels: the shipped file through the loader, box levels through
// the build and the linking that the loader runs.
#include "levels.h"

#include <gtest/gtest.h>

#include "world/levelbuild.h"
#include "world/levelfile.h"

namespace testlevel
{
    // QUORLIN_SOURCE_DIR is joined to the literal by the compiler, so it must expand to a string
    // literal; the path is then fixed when the tests are built and does not depend on the folder
    // they run in.
    const char* const kShippedFile = QUORLIN_SOURCE_DIR "/levels/TestLevel.mod";

    bool LoadShipped(std::vector<Cell>& cells) { return LoadLevel(kShippedFile, cells); }

    bool Build(const BoxLevel& level, std::vector<Cell>& cells, std::string& error)
    {
        cells.clear();
        // The cells are sized before any mesh is made so that cell i always belongs to
        // level.m_Cells[i], and the vector is not resized again before LinkPortals.
        cells.resize(level.m_Cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
        {
            MeshRecord record;
            if (!level.MakeMesh(i, record, error))
            {
                // On the first record that cannot be made, the cells built so far are dropped, so
                // a failed build leaves no half-built level behind.
                cells.clear();
                return false;
            }
            BuildCell(record, cells[i]);
        }
        // Linking waits until every cell is built because it works across the whole list, pairing
        // portals of different cells.
        LinkPortals(cells);
        return true;
    }

    size_t CellIndex(const BoxLevel& level, const std::string& name)
    {
        for (size_t i = 0; i < level.m_Cells.size(); ++i)
        {
            if (level.m_Cells[i].m_Name == name)
                return i;
        }
        // ADD_FAILURE marks the test failed but lets it go on. The level's cell count serves as
        // "not found", as an end iterator would.
        ADD_FAILURE() << "no cell " << name;
        return level.m_Cells.size();
    }
}
