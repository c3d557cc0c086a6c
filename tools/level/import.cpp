// quorlin-level import: OBJ objects to convex cells (see import.h).
#include "tools/level/import.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

#include "tools/level/bspimport.h"
#include "tools/level/check.h"
#include "tools/level/convexpieces.h"
#include "tools/level/faceshape.h"
#include "tools/level/folder.h"
#include "tools/level/output.h"
#include "tools/level/printable.h"
#include "tools/level/wadimport.h"
#include "world/levelfile.h"

namespace
{
    const char* const kUsage = "usage: quorlin-level import SCENE.obj > level.mod\n"
                               "       quorlin-level import FILE.wad --map NAME > level.mod\n"
                               "       quorlin-level import FILE.wad --list\n";

    // A corner lies on an edge when it is this close to the edge's line,
    // relative to the edge's length (and never closer than this many units
    // for short edges): modelling tools write six decimals.
    const float kOnEdge = 1e-5f;

    // A corner this far inside the line of its neighbours makes a face not
    // convex: the check's own tolerance, so that what it would name is cut.
    const double kFlatConcave = 1e-3;

    std::string Quoted(const std::string& name) { return "'" + PrintableText(name) + "'"; }

    // The longest word the level file format promises to read.
    const size_t kLongestName = 255;

    bool IsBlank(char c)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7F;
    }

    // One word, as the level file's record name must be: the object's name
    // with blanks inside it turned into underscores, or a made-up one.
    std::string CellName(const std::string& objName, size_t index)
    {
        const auto first = std::find_if_not(objName.begin(), objName.end(), IsBlank);
        const auto last = std::find_if_not(objName.rbegin(), objName.rend(), IsBlank).base();
        if (first >= last)
        {
            return "cell_" + std::to_string(index);
        }
        std::string name(first, last);
        std::replace_if(name.begin(), name.end(), IsBlank, '_');
        return name.substr(0, kLongestName);
    }

    // The right-hand normal of the whole outline (Newell's method): seen
    // from the side it points to, the outline runs counter-clockwise.
    XVector OutlineNormal(const std::vector<XVector>& points, const std::vector<uint32_t>& outline)
    {
        XVector normal(0, 0, 0, 1);
        for (size_t i = 0; i < outline.size(); ++i)
        {
            const XVector& p = points[outline[i]];
            const XVector& q = points[outline[(i + 1) % outline.size()]];
            normal.x += (p.y - q.y) * (p.z + q.z);
            normal.y += (p.z - q.z) * (p.x + q.x);
            normal.z += (p.x - q.x) * (p.y + q.y);
        }
        return normal;
    }

    // Where p lies strictly inside the segment a -> b, as a parameter in
    // (0, 1), or -1 when it is off the segment or at an end.
    float OnEdge(const XVector& a, const XVector& b, const XVector& p)
    {
        const XVector ab = b - a;
        const XVector ap = p - a;
        const float length2 = Dot(ab, ab);
        if (!(length2 > 0.0f))
        {
            return -1.0f;
        }
        const float length = std::sqrt(length2);
        const float tolerance = kOnEdge * std::max(1.0f, length);
        if (Length(Cross(ab, ap)) / length > tolerance)
        {
            return -1.0f;
        }
        const float along = Dot(ap, ab) / length;
        if (along <= tolerance || along >= length - tolerance)
        {
            return -1.0f;
        }
        return along / length;
    }

    // One face of a cell as local vertex indices, being put right.
    using Outline = std::vector<uint32_t>;

    // Adds every corner of the cell that lies inside an edge of the outline
    // into that edge, in order along it. Returns the number added.
    size_t SplitAtCorners(const std::vector<XVector>& points, Outline& outline)
    {
        Outline result;
        size_t added = 0;
        for (size_t i = 0; i < outline.size(); ++i)
        {
            const uint32_t a = outline[i], b = outline[(i + 1) % outline.size()];
            std::vector<std::pair<float, uint32_t>> between;
            // A box around the edge rules out most corners cheaply: a cell
            // may have thousands.
            const XVector& pa = points[a];
            const XVector& pb = points[b];
            const float slack = kOnEdge * std::max(1.0f, Length(pb - pa));
            const float x0 = std::min(pa.x, pb.x) - slack, x1 = std::max(pa.x, pb.x) + slack;
            const float y0 = std::min(pa.y, pb.y) - slack, y1 = std::max(pa.y, pb.y) + slack;
            const float z0 = std::min(pa.z, pb.z) - slack, z1 = std::max(pa.z, pb.z) + slack;
            for (uint32_t v = 0; v < points.size(); ++v)
            {
                const XVector& p = points[v];
                if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1 || p.z < z0 || p.z > z1)
                {
                    continue;
                }
                const float t = OnEdge(pa, pb, p);
                if (t > 0.0f && std::find(outline.begin(), outline.end(), v) == outline.end())
                {
                    between.push_back({t, v});
                }
            }
            std::sort(between.begin(), between.end());
            result.push_back(a);
            for (const auto& entry : between)
            {
                result.push_back(entry.second);
            }
            added += between.size();
        }
        outline.swap(result);
        return added;
    }

    // Drops corners that repeat the one before them (also around the end).
    void DropRepeats(Outline& outline)
    {
        Outline result;
        for (uint32_t index : outline)
        {
            if (result.empty() || result.back() != index)
            {
                result.push_back(index);
            }
        }
        while (result.size() > 1 && result.front() == result.back())
        {
            result.pop_back();
        }
        outline.swap(result);
    }

    bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // "line N: " for a message about something on line N, "" when unknown.
    std::string LineText(size_t line) { return line > 0 ? "line " + std::to_string(line) + ": " : std::string(); }

    // A coordinate as OBJ writes it, and as the OBJ reader reads it whole: a
    // sign, digits with at most one decimal point (one digit at least), then
    // an exponent of at most nine digits (the reader gives up on a longer
    // one and reads 0). Anything else the reader would take a part of, or
    // read as 0, without a word: "nan", "inf", "four", "4,5", "0x10".
    bool IsObjNumber(const std::string& word)
    {
        size_t at = 0, digits = 0;
        if (at < word.size() && (word[at] == '+' || word[at] == '-'))
            ++at;
        for (; at < word.size() && IsDigit(word[at]); ++at)
            ++digits;
        if (at < word.size() && word[at] == '.')
        {
            for (++at; at < word.size() && IsDigit(word[at]); ++at)
                ++digits;
        }
        if (digits == 0)
            return false;
        if (at < word.size() && (word[at] == 'e' || word[at] == 'E'))
        {
            ++at;
            if (at < word.size() && (word[at] == '+' || word[at] == '-'))
                ++at;
            while (at < word.size() && word[at] == '0')
                ++at;
            const size_t first = at;
            while (at < word.size() && IsDigit(word[at]))
                ++at;
            if (at == first ? word[at - 1] != '0' : at - first > 9)
                return false;
        }
        return at == word.size();
    }

    // A face corner's vertex number: digits after an optional sign; false
    // for anything else. magnitude is capped just above what an int holds.
    bool ReadCornerNumber(const std::string& word, long long& magnitude)
    {
        size_t at = word[0] == '+' || word[0] == '-' ? 1 : 0;
        if (at == word.size())
            return false;
        magnitude = 0;
        for (; at < word.size(); ++at)
        {
            if (!IsDigit(word[at]))
                return false;
            magnitude = std::min(magnitude * 10 + (word[at] - '0'), (long long)INT_MAX + 1);
        }
        return true;
    }

    // The words of a line as the OBJ reader splits it, from the first one on.
    std::vector<std::string> Words(const std::string& line, size_t first)
    {
        std::vector<std::string> words;
        for (size_t at = line.find_first_not_of(" \t", first); at != std::string::npos;
             at = line.find_first_not_of(" \t", at))
        {
            const size_t end = std::min(line.find_first_of(" \t", at), line.size());
            words.push_back(line.substr(at, end - at));
            at = end;
        }
        return words;
    }

    // The OBJ reader reads a number it does not take whole as another one
    // ("nan", "four" and "4,5" as 0 or 4) and a vertex number too large for
    // an int as the last vertex, and says nothing. So the text is read first
    // line by line, split as the reader splits it, and a coordinate or a
    // face corner's vertex number that the format does not allow is refused
    // with its line. vertexLines and faceLines get the line of every vertex
    // and face, in file order, for the messages about them that come later.
    bool CheckObjNumbers(const std::string& text, std::vector<size_t>& vertexLines, std::vector<size_t>& faceLines,
                         std::string& error)
    {
        vertexLines.clear();
        faceLines.clear();
        size_t line = 0;
        for (size_t start = 0; start < text.size();)
        {
            // Lines end at \n, \r\n or \r, as the reader ends them.
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            const std::string content = text.substr(start, end - start);
            start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
            ++line;
            const size_t first = content.find_first_not_of(" \t");
            if (first == std::string::npos || first + 1 >= content.size() ||
                (content[first + 1] != ' ' && content[first + 1] != '\t'))
                continue;
            const std::string where = LineText(line);
            if (content[first] == 'v')
            {
                vertexLines.push_back(line);
                const std::string vertex = "vertex " + std::to_string(vertexLines.size());
                const std::vector<std::string> words = Words(content, first + 1);
                if (words.size() < 3)
                {
                    error = where + vertex + " has " + std::to_string(words.size()) + " of its three coordinates";
                    return false;
                }
                for (size_t i = 0; i < 3; ++i)
                {
                    if (!IsObjNumber(words[i]))
                    {
                        error = where + vertex + ": '" + PrintableText(words[i]) +
                                "' is not a number (OBJ writes decimal numbers such as -1.5 or 2e-3)";
                        return false;
                    }
                }
            }
            else if (content[first] == 'f')
            {
                faceLines.push_back(line);
                const std::vector<std::string> corners = Words(content, first + 1);
                if (corners.size() < 3)
                {
                    error = where + "a face has fewer than 3 corners";
                    return false;
                }
                for (const std::string& word : corners)
                {
                    const std::string number = word.substr(0, word.find('/'));
                    long long magnitude = 0;
                    if (!ReadCornerNumber(number, magnitude))
                    {
                        error = where + "face corner '" + PrintableText(word) + "' does not start with a vertex number";
                        return false;
                    }
                    if (magnitude > INT_MAX)
                    {
                        error =
                            where + "face corner '" + PrintableText(word) + "' uses a vertex the file does not have";
                        return false;
                    }
                }
            }
        }
        return true;
    }

    // The OBJ faces of one object, by global vertex number.
    struct ObjFace
    {
        std::vector<int> m_Vertices;
        size_t m_nLine = 0; // in the OBJ file, 0 when not known
    };

    struct ObjObject
    {
        std::string m_Name;
        std::vector<ObjFace> m_Faces;
    };

    // Reads the scene's text, refusing it at its first NUL byte: an OBJ scene
    // is text, and a file that is not (an image, a file of zeros) is told so
    // after a block of it, not read whole first and taken for an OBJ scene
    // that holds nothing.
    bool ReadText(std::istream& scene, std::string& text, std::string& error)
    {
        text.clear();
        char block[1 << 16];
        while (scene.read(block, sizeof block) || scene.gcount() > 0)
        {
            const size_t count = size_t(scene.gcount());
            if (const void* nul = std::memchr(block, '\0', count))
            {
                error = "byte " + std::to_string(text.size() + size_t(static_cast<const char*>(nul) - block) + 1) +
                        " is a NUL byte: this is no text, so no OBJ scene";
                return false;
            }
            text.append(block, count);
        }
        if (scene.bad())
        {
            error = "the OBJ cannot be read to its end";
            return false;
        }
        return true;
    }

    bool ReadObj(std::istream& scene, std::vector<XVector>& vertices, std::vector<ObjObject>& objects,
                 std::string& error)
    {
        std::string text;
        if (!ReadText(scene, text, error))
        {
            return false;
        }
        std::vector<size_t> vertexLines, faceLines;
        if (!CheckObjNumbers(text, vertexLines, faceLines, error))
        {
            return false;
        }
        std::istringstream in(text);
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warning, failure;
        // No material reader: a level has no use for materials, and a scene
        // must not make the tool open files it names.
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &failure, &in, nullptr, false, false))
        {
            const size_t end = failure.find('\n');
            error = failure.empty() ? "the OBJ cannot be read" : failure.substr(0, end);
            return false;
        }
        if (warning.find("Degenerated face") != std::string::npos)
        {
            error = "a face has fewer than 3 corners";
            return false;
        }

        const size_t count = attrib.vertices.size() / 3;
        vertices.clear();
        for (size_t i = 0; i < count; ++i)
        {
            const float x = attrib.vertices[3 * i], y = attrib.vertices[3 * i + 1], z = attrib.vertices[3 * i + 2];
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            {
                error = LineText(i < vertexLines.size() ? vertexLines[i] : 0) + "vertex " + std::to_string(i + 1) +
                        " is not a finite point";
                return false;
            }
            vertices.push_back(XVector(x, y, z, 1.0f));
        }

        objects.clear();
        size_t faces = 0;
        for (const tinyobj::shape_t& shape : shapes)
        {
            if (shape.mesh.num_face_vertices.empty())
            {
                continue; // lines or points only: nothing for a cell
            }
            ObjObject object;
            object.m_Name = shape.name;
            const std::string named = "object " + Quoted(CellName(shape.name, objects.size())) + ", face ";
            size_t next = 0;
            for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f)
            {
                // The reader keeps the faces in file order, object by object.
                const size_t line = faces < faceLines.size() ? faceLines[faces] : 0;
                ++faces;
                const std::string where = LineText(line) + named;
                // The loader keeps a face's corner count in one byte.
                const size_t corners = shape.mesh.num_face_vertices[f];
                if (corners < 3 || next + corners > shape.mesh.indices.size())
                {
                    error = where + std::to_string(f + 1) + " has more corners than the OBJ reader takes (255)";
                    return false;
                }
                ObjFace face;
                face.m_nLine = line;
                for (size_t k = 0; k < corners; ++k)
                {
                    const int index = shape.mesh.indices[next + k].vertex_index;
                    if (index < 0 || size_t(index) >= count)
                    {
                        error = where + std::to_string(f + 1) + " uses a vertex the file does not have (it has " +
                                std::to_string(count) + ")";
                        return false;
                    }
                    face.m_Vertices.push_back(index);
                }
                next += corners;
                object.m_Faces.push_back(std::move(face));
            }
            if (next != shape.mesh.indices.size())
            {
                error = named + "list has more corners than the OBJ reader takes (255 per face)";
                return false;
            }
            objects.push_back(std::move(object));
        }
        if (objects.empty())
        {
            error = "the OBJ holds no faces";
            return false;
        }
        return true;
    }

    // The first position in the outline from which three corners in a row
    // span a plane, or the outline's size when there is none.
    size_t SpanningStart(const std::vector<XVector>& points, const Outline& outline)
    {
        const size_t n = outline.size();
        size_t start = 0;
        while (start < n && !(n >= 3 && CornersSpanPlane(points[outline[start]], points[outline[(start + 1) % n]],
                                                         points[outline[(start + 2) % n]])))
        {
            ++start;
        }
        return start;
    }

    bool CanStart(const std::vector<XVector>& points, const Outline& outline)
    {
        return SpanningStart(points, outline) < outline.size();
    }

    // Turns the outline to start where its wall's plane can be built; true
    // when it now starts at another corner.
    bool StartWhereCornersSpanPlane(const std::vector<XVector>& points, Outline& outline)
    {
        const size_t start = SpanningStart(points, outline);
        if (start == 0 || start >= outline.size())
            return false;
        std::rotate(outline.begin(), outline.begin() + long(start), outline.end());
        return true;
    }

    // A face that is not convex, cut into convex pieces in its plane along
    // diagonals between its corners. The outline is seen along the axis its
    // normal is closest to, so that it stays counter-clockwise; dropping that
    // coordinate keeps the file's numbers exact. Each piece starts at its
    // earliest corner of the outline, and the pieces follow in that order.
    // False, leaving pieces alone, for a convex face, and for one whose
    // outline seen so crosses itself: it is kept whole, and the check names
    // it.
    bool CutIntoConvexPieces(const std::vector<XVector>& points, const Outline& outline, std::vector<Outline>& pieces)
    {
        std::vector<XVector> corners;
        for (uint32_t index : outline)
            corners.push_back(points[index]);
        if (ConcaveCorner(corners, kFlatConcave).m_nAt < 0)
            return false;
        const XVector normal = OutlineNormal(points, outline);
        const float size[3] = {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)};
        const int axis = size[0] >= size[1] && size[0] >= size[2] ? 0 : size[1] >= size[2] ? 1 : 2;
        const float along = axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z;
        std::vector<FlatPoint> flat;
        for (const XVector& p : corners)
        {
            // (y, z), (z, x) and (x, y) turn as x, y and z do.
            FlatPoint q;
            q.x = axis == 0 ? p.y : axis == 1 ? p.z : p.x;
            q.y = axis == 0 ? p.z : axis == 1 ? p.x : p.y;
            if (along < 0.0f)
                std::swap(q.x, q.y);
            flat.push_back(q);
        }
        std::vector<std::vector<size_t>> parts;
        if (!ConvexPieces(flat, parts))
            return false;
        for (std::vector<size_t>& part : parts)
            std::rotate(part.begin(), std::min_element(part.begin(), part.end()), part.end());
        std::sort(parts.begin(), parts.end());
        pieces.clear();
        for (const std::vector<size_t>& part : parts)
        {
            Outline piece;
            for (size_t at : part)
                piece.push_back(outline[at]);
            pieces.push_back(std::move(piece));
        }
        return true;
    }

    // The cell of one object: its own vertices (those its faces use, in file
    // order, equal positions merged) and its faces put right.
    bool MakeRecord(const ObjObject& object, size_t index, const std::vector<XVector>& vertices, MeshRecord& record,
                    ImportReport& report, std::string& error)
    {
        record.m_Name = CellName(object.m_Name, index);
        const std::string where = "object " + Quoted(record.m_Name) + ", face ";

        std::vector<int> used;
        for (const ObjFace& face : object.m_Faces)
        {
            used.insert(used.end(), face.m_Vertices.begin(), face.m_Vertices.end());
        }
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());

        std::map<std::tuple<float, float, float>, uint32_t> byPosition;
        std::map<int, uint32_t> local;
        record.m_Vertices.clear();
        for (int global : used)
        {
            const XVector& v = vertices[size_t(global)];
            const auto key = std::make_tuple(v.x, v.y, v.z);
            auto found = byPosition.find(key);
            if (found == byPosition.end())
            {
                found = byPosition.emplace(key, uint32_t(record.m_Vertices.size())).first;
                record.m_Vertices.push_back(v);
            }
            local[global] = found->second;
        }
        if (record.m_Vertices.size() > MAX_MESH_VERTICES)
        {
            // Named at its first face: the line the object's cell starts from.
            error = LineText(object.m_Faces.front().m_nLine) + "object " + Quoted(record.m_Name) + " has " +
                    std::to_string(record.m_Vertices.size()) + " vertices; a cell can have at most " +
                    std::to_string(MAX_MESH_VERTICES);
            return false;
        }

        // The mean of a convex cell's corners lies inside it.
        XVector centre(0, 0, 0, 1);
        for (const XVector& v : record.m_Vertices)
        {
            centre += v;
        }
        centre /= float(record.m_Vertices.size());
        centre.w = 1.0f;

        record.m_Faces.clear();
        for (size_t f = 0; f < object.m_Faces.size(); ++f)
        {
            Outline outline;
            for (int global : object.m_Faces[f].m_Vertices)
            {
                outline.push_back(local[global]);
            }
            DropRepeats(outline);
            report.m_nSplits += SplitAtCorners(record.m_Vertices, outline);

            const std::string named = LineText(object.m_Faces[f].m_nLine) + where + std::to_string(f + 1);
            if (outline.size() < 3 || !CanStart(record.m_Vertices, outline))
            {
                // Tools leave such faces behind (an inset moved down to the
                // floor leaves its lower side as one): they cover nothing.
                report.m_Dropped.push_back(named + " has no area (its corners lie on one line): left out");
                continue;
            }

            const XVector& first = record.m_Vertices[outline[0]];
            if (Dot(OutlineNormal(record.m_Vertices, outline), centre - first) < 0.0f)
            {
                std::reverse(outline.begin(), outline.end());
                ++report.m_nTurned;
            }
            std::vector<Outline> pieces;
            if (CutIntoConvexPieces(record.m_Vertices, outline, pieces))
            {
                ++report.m_nCut;
                report.m_nPieces += pieces.size();
            }
            else
            {
                pieces.assign(1, outline);
            }
            for (Outline& piece : pieces)
            {
                if (StartWhereCornersSpanPlane(record.m_Vertices, piece))
                    ++report.m_nRestarted;
                MeshFace face;
                SetCount(face, uint32_t(piece.size()));
                std::copy(piece.begin(), piece.end(), face.m_pIndices.get());
                record.m_Faces.push_back(std::move(face));
            }
        }
        report.m_nFaces += record.m_Faces.size();
        return true;
    }
}

bool ImportObj(std::istream& in, std::vector<MeshRecord>& records, ImportReport& report, std::string& error)
{
    records.clear();
    report = ImportReport();
    std::vector<XVector> vertices;
    std::vector<ObjObject> objects;
    if (!ReadObj(in, vertices, objects, error))
    {
        return false;
    }
    records.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (!MakeRecord(objects[i], i, vertices, records[i], report, error))
        {
            records.clear();
            return false;
        }
    }
    // Faces of no area are left out; a scene of nothing else gives no level.
    if (report.m_nFaces == 0 && !report.m_Dropped.empty())
    {
        error = report.m_Dropped.front() + ", and the OBJ has no face with area";
        records.clear();
        return false;
    }
    report.m_nCells = records.size();
    return true;
}

void WriteImportedLevel(std::ostream& out, const std::vector<MeshRecord>& records)
{
    out << "# Quorlin level model: " << records.size() << " cells, imported from OBJ by quorlin-level.\n"
        << "# Each mesh record is one convex cell; faces run counter-clockwise seen from inside,\n"
        << "# and the openings between cells are left out of the faces.\n";
    for (const MeshRecord& record : records)
    {
        WriteMeshRecord(out, record);
    }
}

bool CornersSpanPlane(const XVector& a, const XVector& b, const XVector& c)
{
    // Three corners whose angle has a sine below this lie on one line.
    const float kCollinear = 1e-4f;
    const XVector ba = a - b, bc = c - b;
    const float cross = Length(Cross(bc, ba));
    return cross > kCollinear * Length(ba) * Length(bc) && std::isfinite(cross);
}

int RunImport(int argc, char** argv)
{
    // A WAD of game maps has its own import (wadimport.h), and so has a file
    // named with a WAD's options: it then says why the file is no WAD.
    // So has a Quake III map, a .bsp file or a .pk3 archive of them, told
    // apart by its first bytes.
    if (argc >= 2 && IsBspOrPk3Path(argv[1]))
        return RunBspImport(argc, argv);
    const bool bWadOptions = argc >= 3 && (std::strcmp(argv[2], "--list") == 0 || std::strcmp(argv[2], "--map") == 0);
    if (argc >= 2 && (bWadOptions || IsWadPath(argv[1])))
        return RunWadImport(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        std::cout << kUsage
                  << "Reads a Wavefront OBJ scene: each object (o) or group (g) becomes one convex cell.\n"
                     "Faces are wound to face into their cell, start at a corner that spans a plane, and\n"
                     "edges are split where another face's corner lies on them. A face that is not convex is\n"
                     "cut into convex pieces, and a face of no area is left out. The level goes to standard\n"
                     "output; what was changed and the level check's findings go to standard error.\n"
                     "A WAD file of game maps (told apart by its content) gives one map, named with --map,\n"
                     "each convex floor piece a cell; --list names its maps. The summary line on standard\n"
                     "error ends with the --start X Y Z YAW that puts the test bed's camera at the map's\n"
                     "player start.\n"
                     "Exit status: 0 sound, 1 the level has faults, 2 the OBJ gives no level, the WAD file or\n"
                     "the map cannot be read, or the level cannot be written.\n";
        return OutputWritten("quorlin-level import") ? 0 : 2;
    }
    if (argc != 2 || argv[1][0] == '-')
    {
        std::cerr << kUsage;
        return 2;
    }
    const std::string path = argv[1];
    if (RefuseFolder("quorlin-level import", path))
    {
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::cerr << "quorlin-level import: " << path << ": cannot be opened: " << std::strerror(errno) << "\n";
        return 2;
    }
    std::vector<MeshRecord> records;
    ImportReport report;
    std::string error;
    if (!ImportObj(in, records, report, error))
    {
        std::cerr << "quorlin-level import: " << path << ": " << error << "\n";
        return 2;
    }

    std::ostringstream level;
    WriteImportedLevel(level, records);
    std::cout << level.str();
    // A level that never reached its file is no level: nothing to check.
    if (!OutputWritten("quorlin-level import"))
    {
        return 2;
    }
    std::cerr << "quorlin-level import: " << path << ": " << report.m_nCells << " cells, " << report.m_nFaces
              << " faces; turned " << report.m_nTurned << " faces to face into their cell, started "
              << report.m_nRestarted << " at another corner, split edges at " << report.m_nSplits
              << " T-junction corners";
    if (report.m_nCut > 0)
        std::cerr << ", cut " << report.m_nCut << " faces that were not convex into " << report.m_nPieces
                  << " convex pieces";
    std::cerr << "\n";
    for (const std::string& dropped : report.m_Dropped)
        std::cerr << "quorlin-level import: " << path << ": " << dropped << "\n";

    // The level is checked as the test bed would read it: its text, not the
    // records it was written from. The findings' line numbers are those of
    // the level written out, not of the OBJ.
    return CheckLevelText(level.str(), "imported level", std::cerr, false) == CHECK_SOUND ? 0 : 1;
}
