// Level model file reader (see levelfile.h).
#include "world/levelfile.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>

#include "libportals/plane.h"
#include "libutil/quote.h"
#include "world/levelvisibility.h"
#include "world/textnumbers.h"

#include <sys/stat.h>

namespace
{
    // Why an extraction failed: the file ended, or the text there is not a
    // number of the expected kind.
    std::string Unreadable(const std::istream& in, const std::string& what)
    {
        return in.eof() ? "the file ends before " + what : what + " cannot be read";
    }

    // Marks the stream failed and records the reason.
    std::istream& Fail(std::istream& in, std::string* pError, const std::string& reason)
    {
        if (pError)
        {
            *pError = reason;
        }
        in.setstate(std::ios::failbit);
        return in;
    }

    // The stream position after the last token, or -1 at the end of the text
    // (where asking for it would fail the stream).
    std::streamoff EndOfToken(std::istream& in) { return in.eof() ? std::streamoff(-1) : std::streamoff(in.tellg()); }

    // The reader takes any word where the format has a heading word; an
    // observer hears of a word other than the one the format names.
    void TellWord(std::istream& in, const std::string& word, const char* heading, LevelReadObserver* pObserver)
    {
        if (pObserver && word != heading)
        {
            pObserver->UnknownWord(word, heading, EndOfToken(in));
        }
    }

    // Reads a heading word and a count that must not be negative.
    bool ReadCount(std::istream& in, int32_t& count, const char* heading, const char* what, std::string* pError,
                   LevelReadObserver* pObserver)
    {
        std::string word;
        if (in >> word)
        {
            TellWord(in, word, heading, pObserver);
        }
        if (!in || !ReadNumber(in, count))
        {
            Fail(in, pError, Unreadable(in, std::string("the ") + what));
            return false;
        }
        if (count < 0)
        {
            Fail(in, pError, std::string("the ") + what + " " + std::to_string(count) + " is negative");
            return false;
        }
        return true;
    }

    bool ReadWord(std::istream& in, const char* heading, const char* what, std::string* pError,
                  LevelReadObserver* pObserver)
    {
        std::string word;
        if (!(in >> word))
        {
            Fail(in, pError, Unreadable(in, what));
            return false;
        }
        TellWord(in, word, heading, pObserver);
        return true;
    }

    // Reads and drops count numbers.
    bool SkipNumbers(std::istream& in, int64_t count, const char* what, std::string* pError)
    {
        double value = 0.0;
        for (int64_t i = 0; i < count; ++i)
        {
            if (!ReadNumber(in, value))
            {
                Fail(in, pError, Unreadable(in, std::string(what) + " number " + std::to_string(i + 1)));
                return false;
            }
        }
        return true;
    }

    enum FaceFault
    {
        FACE_SOUND,
        FACE_BAD_INDEX, // an index outside the record: the face cannot be built
        FACE_NO_PLANE,  // the first three points give no plane
    };

    // An index as the file wrote it: a minus sign wraps when it is read (as
    // it does for >>), so -3 is kept as 4294967293 but shown as -3.
    std::string WrittenIndex(uint32_t index, bool negative)
    {
        return negative ? "-" + std::to_string(0u - index) : std::to_string(index);
    }

    // What the level build relies on in a face that was read in full;
    // negative tells, entry by entry, which indices were written with a minus
    // sign.
    FaceFault CheckFace(const MeshRecord& record, const MeshFace& face, const std::vector<bool>& negative,
                        std::string& reason)
    {
        const size_t vertexCount = record.m_Vertices.size();
        for (uint32_t i = 0; i < face.m_nCount; ++i)
        {
            if (face.m_pIndices[i] >= vertexCount)
            {
                reason = "vertex index " + WrittenIndex(face.m_pIndices[i], i < negative.size() && negative[i]) +
                         " is outside the record's " + std::to_string(vertexCount) + " vertices";
                return FACE_BAD_INDEX;
            }
        }
        // The wall's plane is built from its first three points; collinear or
        // repeated points leave it without a direction.
        Plane plane;
        plane.FromPoints(record.m_Vertices[face.m_pIndices[0]], record.m_Vertices[face.m_pIndices[1]],
                         record.m_Vertices[face.m_pIndices[2]]);
        if (!std::isfinite(plane.nx) || !std::isfinite(plane.ny) || !std::isfinite(plane.nz) || !std::isfinite(plane.d))
        {
            reason = "its first three points are collinear or repeated and give no plane (start the face at a corner)";
            return FACE_NO_PLANE;
        }
        return FACE_SOUND;
    }

}

void SetCount(MeshFace& face, uint32_t count)
{
    if (count < 3)
    {
        count = 3;
    }
    std::unique_ptr<uint32_t[]> indices(new uint32_t[count]());
    if (face.m_pIndices)
    {
        const uint32_t kept = face.m_nCount < count ? face.m_nCount : count;
        for (uint32_t i = 0; i < kept; ++i)
        {
            indices[i] = face.m_pIndices[i];
        }
    }
    face.m_nCount = count;
    face.m_pIndices = std::move(indices);
}

std::istream& ReadFaceEntry(std::istream& in, uint32_t& index, bool* pNegative)
{
    int32_t dropped = 0;
    if (ReadNumber(in, index, pNegative) && ReadNumber(in, dropped))
    {
        ReadNumber(in, dropped);
    }
    return in;
}

namespace
{
    // ReadFace, also telling which entries were written with a minus sign
    // (for messages) and, to an observer, heading words the format does not
    // name.
    std::istream& ReadFace(std::istream& in, MeshFace& face, std::string* pError, std::vector<bool>& negative,
                           LevelReadObserver* pObserver, const char* heading = "FACE")
    {
        int32_t count = 0;
        if (!ReadCount(in, count, heading, "entry count", pError, pObserver))
        {
            return in;
        }
        if (count < 3)
        {
            return Fail(in, pError, "it has " + std::to_string(count) + " entries; a face needs at least 3");
        }
        int32_t material = 0;
        std::string word;
        if (in >> word)
        {
            TellWord(in, word, "MATERIAL", pObserver);
        }
        if (!in || !ReadNumber(in, material))
        {
            return Fail(in, pError, Unreadable(in, "the material number"));
        }

        // The entries are collected as they are read, so a count larger than the
        // file can hold fails at the end of the file instead of allocating first.
        std::vector<uint32_t> entries;
        negative.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            uint32_t index = 0;
            bool minus = false;
            if (!ReadFaceEntry(in, index, &minus))
            {
                return Fail(in, pError, Unreadable(in, "entry " + std::to_string(i + 1)));
            }
            entries.push_back(index);
            negative.push_back(minus);
        }
        SetCount(face, uint32_t(count));
        for (uint32_t i = 0; i < face.m_nCount; ++i)
        {
            face.m_pIndices[i] = entries[i];
        }
        return in;
    }
}

std::istream& ReadFace(std::istream& in, MeshFace& face, std::string* pError)
{
    std::vector<bool> negative;
    return ReadFace(in, face, pError, negative, nullptr);
}

namespace
{
    // The counts at the head of a mesh record.
    struct MeshCounts
    {
        int32_t m_nVertices = 0, m_nNormals = 0, m_nTexCoords = 0, m_nFaces = 0;
    };

    // The record's name and counts, through the heading of its vertex list.
    bool ReadMeshHead(std::istream& in, MeshRecord& record, MeshCounts& counts, std::string* pError,
                      LevelReadObserver* pObserver)
    {
        if (!(in >> record.m_Name))
        {
            Fail(in, pError, Unreadable(in, "the record's name"));
            return false;
        }
        if (!ReadCount(in, counts.m_nVertices, "VERTICES", "vertex count", pError, pObserver))
        {
            return false;
        }
        if (uint32_t(counts.m_nVertices) > MAX_MESH_VERTICES)
        {
            Fail(in, pError,
                 "it has " + std::to_string(counts.m_nVertices) + " vertices; a cell can have at most " +
                     std::to_string(MAX_MESH_VERTICES));
            return false;
        }
        return ReadCount(in, counts.m_nNormals, "NORMALS", "normal count", pError, pObserver) &&
               ReadCount(in, counts.m_nTexCoords, "TEXCOORDS", "texture coordinate count", pError, pObserver) &&
               ReadCount(in, counts.m_nFaces, "FACES", "face count", pError, pObserver) &&
               ReadWord(in, "POSITIONS", "the vertex list", pError, pObserver);
    }

    bool ReadVertices(std::istream& in, int32_t count, std::vector<XVector>& vertices, std::string* pError)
    {
        vertices.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            if (!ReadNumber(in, x) || !ReadNumber(in, y) || !ReadNumber(in, z))
            {
                Fail(in, pError, Unreadable(in, "vertex " + std::to_string(i + 1)));
                return false;
            }
            vertices.push_back(XVector(x, y, z, 1.0f));
        }
        return true;
    }

    // The normal and texture coordinate lists, which nothing uses: read over.
    bool SkipUnusedLists(std::istream& in, const MeshCounts& counts, std::string* pError, LevelReadObserver* pObserver)
    {
        return ReadWord(in, "NORMALLIST", "the normal list", pError, pObserver) &&
               SkipNumbers(in, int64_t(counts.m_nNormals) * 3, "normal", pError) &&
               ReadWord(in, "TEXCOORDLIST", "the texture coordinate list", pError, pObserver) &&
               SkipNumbers(in, int64_t(counts.m_nTexCoords) * 2, "texture coordinate", pError);
    }

    // The faces, each checked against the record's vertices. A face at fault
    // fails the reading; with an observer it is reported instead, and left
    // out only when it cannot be built.
    void ReadFaces(std::istream& in, MeshRecord& record, int32_t count, std::string* pError,
                   LevelReadObserver* pObserver, bool openings = false)
    {
        std::vector<MeshFace>& faces = openings ? record.m_Openings : record.m_Faces;
        faces.clear();
        std::vector<bool> negative;
        for (int32_t f = 0; f < count; ++f)
        {
            // Spelled out only for a message: most faces never need it.
            const auto where = [f, openings]() {
                return (openings ? "opening " : "face ") + std::to_string(f + 1) + ": ";
            };
            MeshFace face;
            std::string reason;
            if (!ReadFace(in, face, &reason, negative, pObserver, openings ? "OPENING" : "FACE"))
            {
                Fail(in, pError, where() + reason);
                return;
            }
            const FaceFault fault = CheckFace(record, face, negative, reason);
            if (fault != FACE_SOUND)
            {
                if (!pObserver)
                {
                    Fail(in, pError, where() + reason);
                    return;
                }
                // The face was read in full, so the text is still in step.
                pObserver->Fault(where() + reason);
                if (fault == FACE_BAD_INDEX)
                {
                    continue;
                }
            }
            faces.push_back(std::move(face));
        }
    }

    // The openings a record may list after its faces: an older reader takes
    // the section for top-level words and passes over it.
    void ReadOpenings(std::istream& in, MeshRecord& record, std::string* pError, LevelReadObserver* pObserver)
    {
        record.m_Openings.clear();
        if (!in || in.eof())
            return;
        const std::ios::iostate state = in.rdstate();
        const std::streampos at = in.tellg();
        if (at == std::streampos(-1))
        {
            in.clear(state);
            return;
        }
        std::string word;
        if (!(in >> word) || word != "OPENINGS")
        {
            in.clear(state);
            in.seekg(at);
            return;
        }
        int32_t count = 0;
        if (!ReadNumber(in, count) || count < 0)
        {
            Fail(in, pError, Unreadable(in, "the opening count"));
            return;
        }
        ReadFaces(in, record, count, pError, pObserver, true);
    }
}

std::istream& ReadMesh(std::istream& in, MeshRecord& record, std::string* pError, LevelReadObserver* pObserver)
{
    MeshCounts counts;
    if (ReadMeshHead(in, record, counts, pError, pObserver) &&
        ReadVertices(in, counts.m_nVertices, record.m_Vertices, pError) &&
        SkipUnusedLists(in, counts, pError, pObserver))
    {
        ReadFaces(in, record, counts.m_nFaces, pError, pObserver);
        ReadOpenings(in, record, pError, pObserver);
    }
    return in;
}

bool ReadLevelModel(const char* fileName, LevelModel& model, std::string& error, LevelVisibility* pVisibility)
{
    model.clear();
    errno = 0;
    std::ifstream in(fileName);
    // A folder opens as a file does and then reads as nothing.
    struct stat status;
    if (in && stat(fileName, &status) == 0 && S_ISDIR(status.st_mode))
    {
        in.close();
        errno = EISDIR;
    }
    if (!in.is_open())
    {
        error = "Level file \"" + QuoteText(fileName) + "\" cannot be opened";
        if (errno != 0)
            error += std::string(": ") + std::strerror(errno);
        return false;
    }
    return ReadLevelModel(in, fileName, model, error, nullptr, pVisibility);
}

bool ReadLevelModel(std::istream& in, const std::string& fileName, LevelModel& model, std::string& error,
                    LevelReadObserver* pObserver, LevelVisibility* pVisibility)
{
    model.clear();
    if (pVisibility)
        *pVisibility = LevelVisibility();
    const std::string file = "Level file \"" + QuoteText(fileName) + "\"";
    in.imbue(std::locale::classic());

    // After a fault an observer hears nothing of the text passed over until
    // the next record tag: it belongs to the record at fault.
    bool resuming = false;
    // The visibility record numbers the cells of the mesh records before it,
    // so it comes once, after all of them.
    bool visibilityRead = false;
    LevelVisibility visibility;
    std::string token;
    while (in >> token)
    {
        const bool meshTag = token.size() >= 2 && token[0] == 'M' && token[1] == 'E';
        const bool visibilityTag = token == kClustersTag;
        std::string fault;
        if (visibilityTag && visibilityRead)
            fault = "a second one follows the first";
        else if (visibilityTag)
            ReadLevelVisibility(in, model.size(), visibility, fault);
        else if (meshTag && visibilityRead)
            fault = "a mesh record follows it, where its cells are the mesh records before it";
        if (visibilityTag)
            visibilityRead = true;
        if (!fault.empty())
        {
            if (!pObserver)
            {
                error = file + ", " + kClustersTag + " record: " + fault;
                model.clear();
                return false;
            }
            // A failed stream tells no position: it is asked once cleared.
            in.clear(in.rdstate() & std::ios::eofbit);
            pObserver->VisibilityFault(fault, EndOfToken(in));
            if (visibilityTag)
            {
                resuming = true;
                continue;
            }
        }
        else if (visibilityTag)
        {
            resuming = false;
            continue;
        }
        if (!meshTag)
        {
            if (pObserver && !resuming)
            {
                pObserver->SkippedToken(token, EndOfToken(in));
            }
            continue;
        }
        resuming = false;
        if (pObserver)
        {
            pObserver->RecordTag(EndOfToken(in));
        }
        std::unique_ptr<MeshRecord> record(new MeshRecord);
        std::string reason;
        if (!ReadMesh(in, *record, &reason, pObserver))
        {
            if (pObserver)
            {
                pObserver->Fault(reason);
                model.push_back(std::move(record));
                in.clear(in.rdstate() & std::ios::eofbit);
                resuming = true;
                continue;
            }
            error = file + ", mesh record " + std::to_string(model.size() + 1);
            if (!record->m_Name.empty())
            {
                error += " \"" + QuoteText(record->m_Name) + "\"";
            }
            error += ": " + reason;
            model.clear();
            return false;
        }
        model.push_back(std::move(record));
    }
    if (in.bad())
    {
        error = file + " could not be read to its end";
        model.clear();
        return false;
    }
    if (model.empty())
    {
        error = file + " holds no mesh record (no token starting with \"ME\")";
        return false;
    }
    // With an observer a record at fault may leave a visibility that numbers
    // other cells than the records kept: the passes never see it.
    if (pVisibility && visibility.m_CellClusters.size() == model.size())
        *pVisibility = std::move(visibility);
    return true;
}

void WriteMeshRecord(std::ostream& out, const MeshRecord& record)
{
    assert(!record.m_Name.empty());
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(9);
    text << "\nMESH " << record.m_Name << "\n"
         << "  VERTICES " << record.m_Vertices.size() << "\n"
         << "  NORMALS 0\n"
         << "  TEXCOORDS 0\n"
         << "  FACES " << record.m_Faces.size() << "\n"
         << "  POSITIONS\n";
    for (const XVector& v : record.m_Vertices)
    {
        text << "    " << v.x << " " << v.y << " " << v.z << "\n";
    }
    text << "  NORMALLIST\n"
         << "  TEXCOORDLIST\n";
    for (const MeshFace& face : record.m_Faces)
    {
        text << "  FACE " << face.m_nCount << " MATERIAL 0\n   ";
        for (uint32_t i = 0; i < face.m_nCount; ++i)
        {
            text << " " << face.m_pIndices[i] << " 0 0";
        }
        text << "\n";
    }
    if (!record.m_Openings.empty())
    {
        text << "  OPENINGS " << record.m_Openings.size() << "\n";
        for (const MeshFace& face : record.m_Openings)
        {
            text << "  OPENING " << face.m_nCount << " MATERIAL 0\n   ";
            for (uint32_t i = 0; i < face.m_nCount; ++i)
            {
                text << " " << face.m_pIndices[i] << " 0 0";
            }
            text << "\n";
        }
    }
    out << text.str();
}

bool IsImportedLevel(std::istream& in)
{
    static const char kTitle[] = "# Quorlin level model:";
    std::string line;
    char c;
    while (line.size() < kMostTitleBytes && in.get(c) && c != '\n')
        line += c;
    return line.compare(0, sizeof kTitle - 1, kTitle) == 0 && line.find(" imported") != std::string::npos;
}

bool IsImportedLevel(const char* fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return in && IsImportedLevel(in);
}
