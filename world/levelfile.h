// The level model file: a text file of mesh records, one per convex cell.
//
// A top-level token whose first two characters are "M" and "E" opens a mesh
// record; every other top-level token is skipped. A record holds a name, the
// vertex, normal, texture-coordinate and face counts, the vertex positions,
// the (ignored) normals and texture coordinates, and the faces; each face is
// a count, an ignored material number and that many entries "index a b" of
// which only the vertex index is kept. Faces run counter-clockwise seen from
// inside their cell; openings into neighbouring cells are not listed, and
// the level build finds them from the edges no second face uses.
//
// A record may go on, after its faces, with "OPENINGS n" and n entries
// "OPENING count MATERIAL m ..." written as faces are: the cell's openings,
// wound as its faces. A cell of a map's tree can have corners where only
// openings meet, which its walls alone cannot tell; such a cell lists its
// openings. A reader that knows no such section passes over its words.
//
// One more record may follow the mesh records: the map's own visibility
// between clusters of cells, opened by the word "CLUSTERS" (see
// levelvisibility.h), which readers that do not ask for it check and drop.
//
// The file is outside input: the reader stops at the first number it cannot
// read and refuses counts, indices and faces that the level build could not
// use, with a one-line reason naming the record and face at fault. Memory is
// only ever sized by what has actually been read, never by a count taken on
// trust from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "libmath/vector.h"

struct LevelVisibility;

// A polygon keeps its vertex indices as 16-bit values, so a record may have
// at most this many vertices.
constexpr uint32_t MAX_MESH_VERTICES = 65536;

struct MeshFace
{
    uint32_t m_nCount = 0;
    // m_nCount vertex indices into the record's m_Vertices, in winding order.
    std::unique_ptr<uint32_t[]> m_pIndices;
};

struct MeshRecord
{
    std::vector<MeshFace> m_Faces;
    // The openings the record lists, if any (checked as faces are).
    std::vector<MeshFace> m_Openings;
    std::vector<XVector> m_Vertices;
    // The record's name word, kept only for messages.
    std::string m_Name;
};

using LevelModel = std::vector<std::unique_ptr<MeshRecord>>;

// Hears, for a level checker, what the reader passes over in silence and
// every fault that stops the loader. With an observer the reader goes on past
// faults: a face whose text was read in full is reported and the reading goes
// on (a face with an index outside the record is left out, a face without a
// plane is kept); after text it cannot follow, the record keeps what was read
// and the reading picks up again at the next record tag. The loader reads
// without one and stops at the first fault.
class LevelReadObserver
{
public:
    virtual ~LevelReadObserver() = default;
    // A record tag; end is the stream position just after it.
    virtual void RecordTag(std::streamoff end) = 0;
    // A top-level token that opens no record; end as above, -1 when the text
    // ends with it. Text passed over after a fault is not told.
    virtual void SkippedToken(const std::string& token, std::streamoff end) = 0;
    // A fault of the record of the last RecordTag, with the loader's reason.
    virtual void Fault(const std::string& reason) = 0;
    // A word inside a record where the format names another (heading, such
    // as "POSITIONS"); the reader takes any word there. end as above.
    virtual void UnknownWord(const std::string& word, const char* heading, std::streamoff end)
    {
        (void)word, (void)heading, (void)end;
    }
    // A fault of the visibility record, with the loader's reason (which the
    // loader puts after the file's name and "CLUSTERS record: "); end is the
    // stream position where the reading stopped, -1 at the end of the text.
    // The reading picks up again at the next mesh record tag.
    virtual void VisibilityFault(const std::string& reason, std::streamoff end)
    {
        (void)reason, (void)end;
    }
};

// Sets the number of entries (at least 3), keeping the first entries that fit.
void SetCount(MeshFace& face, uint32_t count);

// Reads one face entry: the vertex index into the slot, then two dropped
// numbers. pNegative, when given, tells whether the index was written with a
// minus sign (which wraps, as it does for >>).
std::istream& ReadFaceEntry(std::istream& in, uint32_t& index, bool* pNegative = nullptr);

// Reads one face. On a failure the stream's fail state is set and, when
// pError is given, it receives a short reason.
std::istream& ReadFace(std::istream& in, MeshFace& face, std::string* pError = nullptr);

// Reads the body of one mesh record (everything after its tag) and checks
// what the level build relies on: counts not negative, at most
// MAX_MESH_VERTICES vertices, every face at least 3 entries with indices
// inside the record, and a plane for every face's first three points. On a
// failure the stream's fail state is set and pError receives the reason,
// naming the face at fault. An observer hears of faces at fault instead and
// the reading goes on (see LevelReadObserver).
std::istream& ReadMesh(std::istream& in, MeshRecord& record, std::string* pError = nullptr,
                       LevelReadObserver* pObserver = nullptr);

// Reads the whole file into model, and its visibility record into
// pVisibility when given (left empty when the file has none). False when the
// file cannot be opened, holds no mesh record, or a record is malformed, the
// visibility record included (see ReadLevelVisibility; a mesh record after it
// or a second one is a fault too); error then holds one line that names the
// file and the record (and face) at fault, and model is empty.
bool ReadLevelModel(const char* fileName, LevelModel& model, std::string& error,
                    LevelVisibility* pVisibility = nullptr);

// The same from a stream opened by the caller (fileName only names it in
// messages). With an observer every fault goes to it and the records read
// are kept; the answer is then false only when the text holds no record or
// cannot be read to its end, and pVisibility is filled only when the record
// was read whole and numbers the records kept.
bool ReadLevelModel(std::istream& in, const std::string& fileName, LevelModel& model, std::string& error,
                    LevelReadObserver* pObserver = nullptr, LevelVisibility* pVisibility = nullptr);

// Whether the text's first line is the title quorlin-level's imports write,
// "# Quorlin level model: ..." saying "imported" (a WAD map or an OBJ file):
// the format itself passes over that line, but the test bed lights and
// frames an imported level its own way. Reads at most the first
// kMostTitleBytes bytes; an unreadable or empty text is no import.
constexpr size_t kMostTitleBytes = 512;
bool IsImportedLevel(std::istream& in);
bool IsImportedLevel(const char* fileName);

// Writes one mesh record in the form ReadMesh reads back: numbers in the
// classic locale with enough digits that every float reads back exactly, no
// normals or texture coordinates, material 0, and each entry "index 0 0".
// The record's name must be one non-empty word.
void WriteMeshRecord(std::ostream& out, const MeshRecord& record);
