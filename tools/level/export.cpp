// quorlin-level export: cells to OBJ objects (see export.h).
#include "tools/level/export.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

#include "tools/level/folder.h"
#include "tools/level/import.h"
#include "tools/level/output.h"
#include "tools/level/printable.h"
#include "world/levelvisibility.h"

namespace
{
    const char* const kUsage = "usage: quorlin-level export FILE > level.obj\n";

    // The OBJ reader keeps a face's corner count in one byte.
    const size_t kObjCorners = 255;

    using Piece = std::vector<uint32_t>;

    // Whether import takes the piece: three corners in a row (around the
    // end too) must span a plane.
    bool HasArea(const std::vector<XVector>& vertices, const Piece& piece)
    {
        const size_t n = piece.size();
        for (size_t i = 0; i < n; ++i)
        {
            if (CornersSpanPlane(vertices[piece[i]], vertices[piece[(i + 1) % n]], vertices[piece[(i + 2) % n]]))
                return true;
        }
        return false;
    }

    // The face as pieces the OBJ reader takes, in the level's winding. A
    // face of more corners is convex (the level's walls are), so a fan from
    // one corner cuts it into convex pieces in its own plane: that corner
    // and a run of at most 254 others each, neighbours sharing a cut. The
    // fan's corner is the first from which every piece has an area (a run
    // along one of its own sides would have none); failing that the face
    // stays whole, and import says what is wrong with it.
    std::vector<Piece> Pieces(const std::vector<XVector>& vertices, const MeshFace& face)
    {
        const size_t n = face.m_nCount;
        const Piece whole(face.m_pIndices.get(), face.m_pIndices.get() + n);
        if (n <= kObjCorners)
            return std::vector<Piece>(1, whole);
        for (size_t apex = 0; apex < n; ++apex)
        {
            std::vector<Piece> pieces;
            bool flat = false;
            for (size_t start = 1; start + 1 < n && !flat;)
            {
                const size_t end = std::min(start + kObjCorners - 2, n - 1);
                Piece piece(1, whole[apex]);
                for (size_t k = start; k <= end; ++k)
                    piece.push_back(whole[(apex + k) % n]);
                flat = !HasArea(vertices, piece);
                pieces.push_back(piece);
                start = end;
            }
            if (!flat)
                return pieces;
        }
        return std::vector<Piece>(1, whole);
    }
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
            for (const Piece& piece : Pieces(record->m_Vertices, face))
            {
                text << "f";
                for (size_t i = piece.size(); i-- > 0;)
                {
                    text << " " << (first + piece[i]);
                }
                text << "\n";
            }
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
    if (RefuseFolder("quorlin-level export", argv[1]))
        return 2;
    LevelModel model;
    LevelVisibility visibility;
    std::string error;
    if (!ReadLevelModel(argv[1], model, error, &visibility))
    {
        std::cerr << "quorlin-level export: " << PrintableMessage(error) << "\n";
        return 2;
    }
    // OBJ has no place for the map's own visibility: say that it is lost,
    // since a level imported back from the scene will not have it.
    if (visibility.IsPresent())
        std::cerr << "quorlin-level export: the map's own visibility (the CLUSTERS record) is left out: OBJ has no "
                     "place for it\n";
    WriteObj(std::cout, model);
    return OutputWritten("quorlin-level export") ? 0 : 2;
}
