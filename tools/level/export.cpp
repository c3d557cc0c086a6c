// quorlin-level export: cells to OBJ objects (see export.h).
#include "tools/level/export.h"

#include <cstring>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

#include "tools/level/output.h"
#include "tools/level/printable.h"

namespace
{
    const char* const kUsage = "usage: quorlin-level export FILE > level.obj\n";
}

void WriteObj(std::ostream& out, const LevelModel& model)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // Nine digits give every float back exactly.
    text << std::setprecision(9);
    text << "# Quorlin level, " << model.size() << " cells: one object per cell,\n"
         << "# faces counter-clockwise seen from outside the cell.\n";
    size_t first = 1;
    for (const std::unique_ptr<MeshRecord>& record : model)
    {
        text << "o " << record->m_Name << "\n";
        for (const XVector& v : record->m_Vertices)
        {
            text << "v " << v.x << " " << v.y << " " << v.z << "\n";
        }
        for (const MeshFace& face : record->m_Faces)
        {
            text << "f";
            for (uint32_t i = face.m_nCount; i-- > 0;)
            {
                text << " " << (first + face.m_pIndices[i]);
            }
            text << "\n";
        }
        first += record->m_Vertices.size();
    }
    out << text.str();
}

int RunExport(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        std::cout << kUsage
                  << "Writes the level as a Wavefront OBJ scene on standard output: one object per cell,\n"
                     "faces counter-clockwise seen from outside, so that it opens in a 3D modelling tool.\n"
                     "`quorlin-level import` reads it back into the same cells.\n";
        return OutputWritten("quorlin-level export") ? 0 : 2;
    }
    if (argc != 2 || argv[1][0] == '-')
    {
        std::cerr << kUsage;
        return 2;
    }
    LevelModel model;
    std::string error;
    if (!ReadLevelModel(argv[1], model, error))
    {
        std::cerr << "quorlin-level export: " << PrintableMessage(error) << "\n";
        return 2;
    }
    WriteObj(std::cout, model);
    return OutputWritten("quorlin-level export") ? 0 : 2;
}
