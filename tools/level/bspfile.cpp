// Quake III map reader (see bspfile.h).
//
// Every lump is found by its directory entry, never by its place in the
// file: map compilers write a banner after the header and the lumps in an
// order of their own. Each check below guards an index the import goes on to
// follow without looking, and says in its message which record named what.
#include "tools/level/bspfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // The header is the four-byte magic and a four-byte version, then a directory of 17 entries,
    // each an offset and a length of four bytes; FindLump reads entry n at 8 + 8 * n.
    const size_t kHeaderSize = 8 + 17 * 8;

    // The enumerators follow the directory's order: each value is an index into the directory,
    // kLumpNames, recordSizes and m_Lumps, so reordering any one of them mismatches the others.
    enum Lump
    {
        kEntities,
        kShaders,
        kPlanes,
        kNodes,
        kLeaves,
        kLeafSurfaces,
        kLeafBrushes,
        kModels,
        kBrushes,
        kBrushSides,
        kVertices,
        kMeshIndices,
        kEffects,
        kSurfaces,
        kLightmaps,
        kLightGrid,
        kVisibility,
    };

    // One name per lump, in Lump order, used in messages as a lump's own name and, through Plural,
    // as the name of what an index points at.
    const char* const kLumpNames[] = {"entity",     "shader",  "plane",    "node",       "leaf",      "leaf surface",
                                      "leaf brush", "model",   "brush",    "brush side", "vertex",    "mesh index",
                                      "effect",     "surface", "lightmap", "light grid", "visibility"};

    // A plane's normal may be this far from unit length: the compiler
    // normalizes in float, and OpenArena's maps stay within 2e-7 of it.
    const double kNormalTolerance = 1e-3;

    // Assembles a little-endian int32 byte by byte, so the result is the same on any host and the
    // read need not be aligned.
    int32_t I32(const uint8_t* p)
    {
        return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
    }

    // Reinterprets the same four little-endian bytes as an IEEE float through memcpy, which avoids
    // an aliasing cast; NaN and infinity pass through for the callers to reject.
    float F32(const uint8_t* p)
    {
        const uint32_t bits = uint32_t(I32(p));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Widens to int64 so that sums such as offset + length and first + count - 1 print without
    // wrapping.
    std::string Str(int64_t value) { return std::to_string(value); }

    // The record a message names, built into text only when a check fails:
    // reading a large map checks hundreds of thousands of indices.
    struct Record
    {
        const char* m_Kind;
        size_t m_nIndex;
        // Appended straight after the index, so it begins with its own separator, as in "'s front
        // child"; left empty, Name gives just "node 3".
        const char* m_Field = "";

        // For {"node", 3, "'s back child"} this gives "node 3's back child".
        std::string Name() const { return std::string(m_Kind) + " " + std::to_string(m_nIndex) + m_Field; }
    };

    // One lump's bytes, checked to lie inside the file.
    struct LumpBytes
    {
        const uint8_t* m_pData = nullptr;
        size_t m_nSize = 0;
        // length divided by the record size; for lumps of size 1 it equals m_nSize.
        size_t m_nCount = 0; // whole records
    };

    // Read locates all 17 lumps first, then each Read step fills one part of the BspFile and
    // checks every index against lumps read or located before it; the first failure stops the read
    // with its message in error.
    class Reader
    {
    public:
        Reader(const uint8_t* data, size_t size, BspFile& bsp, std::string& error)
            : m_pData(data), m_nSize(size), m_Bsp(bsp), m_Error(error)
        {
        }

        bool Read();

    private:
        // Returns false so that every check can end with return Fail(...); only the message of the
        // first failure survives, since reading stops there.
        bool Fail(const std::string& message)
        {
            m_Error = message;
            return false;
        }

        bool FindLump(int lump, size_t recordSize);
        bool ReadEntitiesAndShaders();
        bool ReadPlanes();
        bool ReadNodes();
        bool ReadLeaves();
        bool ReadModels();
        bool ReadBrushes();
        bool ReadVertices();
        bool ReadSurfaces();
        bool ReadVisibility();
        bool CheckTree();
        // Reads a lump of int32 indices, each into a lump of size records.
        bool ReadIndices(int lump, std::vector<int32_t>& indices, size_t size, const char* target);
        bool CheckLeafClusters();
        // Checks that count records from first all lie within size; a count of 0 passes for any
        // first from 0 to size.
        bool CheckRange(const Record& what, int64_t first, int64_t count, size_t size, const char* lump);
        // Checks 0 <= index < size; a failure names the record, the index and the lump's count.
        bool CheckIndex(const Record& what, int64_t index, size_t size, const char* lump);

        const uint8_t* m_pData;
        size_t m_nSize;
        BspFile& m_Bsp;
        std::string& m_Error;
        // Indexed by Lump; filled by FindLump before any Read step runs, so a step may use another
        // lump's count before that lump is read.
        LumpBytes m_Lumps[17];
    };

    // Makes the plural of a lump name for messages: the three irregular names are listed, and any
    // other gets "es" after a final h, so "leaf brush" becomes "leaf brushes", and "s" otherwise,
    // so "brush side" becomes "brush sides".
    std::string Plural(const char* lump)
    {
        const std::string name = lump;
        if (name == "leaf")
            return "leaves";
        if (name == "vertex")
            return "vertices";
        if (name == "mesh index")
            return "mesh indices";
        return name + (name.back() == 'h' ? "es" : "s");
    }

    bool Reader::FindLump(int lump, size_t recordSize)
    {
        // Read has already checked that the file is at least kHeaderSize bytes, so every directory
        // entry lies inside it.
        const uint8_t* entry = m_pData + 8 + 8 * lump;
        const int64_t offset = I32(entry), length = I32(entry + 4);
        const std::string name = std::string("the ") + kLumpNames[lump] + " lump";
        if (offset < 0 || length < 0)
            return Fail(name + " has a negative offset or length (" + Str(offset) + ", " + Str(length) + ")");
        // Both values are non-negative int32s here, so their sum fits in uint64 without wrapping;
        // a lump ending exactly at the file's end passes.
        if (uint64_t(offset) + uint64_t(length) > m_nSize)
            return Fail(name + " (bytes " + Str(offset) + " to " + Str(offset + length) +
                        ") lies past the end of the file's " + Str(int64_t(m_nSize)) + " bytes");
        // Byte lumps (size 1) always divide evenly and skip the check; for planes, a length of 40
        // bytes fails because it is not a multiple of 16.
        if (recordSize > 1 && length % int64_t(recordSize) != 0)
            return Fail(name + " holds " + Str(length) + " bytes, not a whole number of " + Str(int64_t(recordSize)) +
                        "-byte records");
        m_Lumps[lump].m_pData = m_pData + offset;
        m_Lumps[lump].m_nSize = size_t(length);
        m_Lumps[lump].m_nCount = size_t(length) / recordSize;
        return true;
    }

    bool Reader::CheckIndex(const Record& what, int64_t index, size_t size, const char* lump)
    {
        if (index < 0 || uint64_t(index) >= size)
            return Fail(what.Name() + " names " + lump + " " + Str(index) + "; the map has " + Str(int64_t(size)) +
                        " " + Plural(lump));
        return true;
    }

    bool Reader::CheckRange(const Record& what, int64_t first, int64_t count, size_t size, const char* lump)
    {
        // first and count come from int32 fields, so first + count cannot overflow in int64; a
        // negative count is rejected, not taken as empty.
        if (first < 0 || count < 0 || uint64_t(first + count) > size)
            return Fail(what.Name() + " names " + Plural(lump) + " " + Str(first) + " to " + Str(first + count - 1) +
                        " (" + Str(count) + "); the map has " + Str(int64_t(size)));
        return true;
    }

    bool Reader::ReadEntitiesAndShaders()
    {
        const LumpBytes& entities = m_Lumps[kEntities];
        const char* text = reinterpret_cast<const char*>(entities.m_pData);
        // The entity text ends at the lump's first NUL or at its end, whichever comes first;
        // ParseBspEntities parses it later.
        m_Bsp.m_Entities.assign(text, std::find(text, text + entities.m_nSize, '\0'));

        const LumpBytes& shaders = m_Lumps[kShaders];
        m_Bsp.m_Shaders.resize(shaders.m_nCount);
        for (size_t i = 0; i < shaders.m_nCount; ++i)
        {
            const uint8_t* p = shaders.m_pData + 72 * i;
            const char* name = reinterpret_cast<const char*>(p);
            BspShader& shader = m_Bsp.m_Shaders[i];
            // The name fills a 64-byte field and stops at its first NUL; a name of all 64 bytes
            // with no NUL is kept whole.
            shader.m_Name.assign(name, std::find(name, name + 64, '\0'));
            shader.m_nSurfaceFlags = I32(p + 64);
            shader.m_nContentFlags = I32(p + 68);
        }
        // Nothing in these two lumps holds an index, so this step cannot fail.
        return true;
    }

    bool Reader::ReadPlanes()
    {
        const LumpBytes& planes = m_Lumps[kPlanes];
        m_Bsp.m_Planes.resize(planes.m_nCount);
        for (size_t i = 0; i < planes.m_nCount; ++i)
        {
            const uint8_t* p = planes.m_pData + 16 * i;
            BspPlane& plane = m_Bsp.m_Planes[i];
            plane.m_Normal = {F32(p), F32(p + 4), F32(p + 8)};
            plane.m_fDistance = F32(p + 12);
            // The floats are stored as doubles, so the length below is computed in double from the
            // file's float values.
            const std::array<double, 3>& n = plane.m_Normal;
            if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]) ||
                !std::isfinite(plane.m_fDistance))
                return Fail("plane " + Str(int64_t(i)) + " is not finite");
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A normal of length 1.0005 passes; one of length 1.01 fails. The distance is not
            // rescaled, so callers take the normal as unit length.
            if (std::fabs(length - 1) > kNormalTolerance)
                return Fail("plane " + Str(int64_t(i)) + "'s normal has length " + std::to_string(length) + ", not 1");
        }
        return true;
    }

    bool Reader::ReadNodes()
    {
        const LumpBytes& nodes = m_Lumps[kNodes];
        const size_t nLeaves = m_Lumps[kLeaves].m_nCount;
        // The tree walks in CheckTree and BspLeafAt both start at node 0, so an empty node lump is
        // refused here.
        if (nodes.m_nCount == 0)
            return Fail("the map has no nodes (its tree starts at node 0)");
        m_Bsp.m_Nodes.resize(nodes.m_nCount);
        for (size_t i = 0; i < nodes.m_nCount; ++i)
        {
            const uint8_t* p = nodes.m_pData + 36 * i;
            BspNode& node = m_Bsp.m_Nodes[i];
            const Record what{"node", i};
            node.m_nPlane = I32(p);
            if (!CheckIndex(what, node.m_nPlane, m_Bsp.m_Planes.size(), "plane"))
                return false;
            for (int side = 0; side < 2; ++side)
            {
                // A child of 0 or more is a node; a negative child is leaf -(child + 1), so -1 is
                // leaf 0 and -5 is leaf 4. Leaves are checked against the leaf lump's count from
                // FindLump, since the leaves are read after the nodes.
                const int64_t child = I32(p + 4 + 4 * side);
                node.m_Children[size_t(side)] = int32_t(child);
                const Record whose{"node", i, side == 0 ? "'s front child" : "'s back child"};
                if (child >= 0 ? !CheckIndex(whose, child, nodes.m_nCount, "node")
                               : !CheckIndex(whose, -(child + 1), nLeaves, "leaf"))
                    return false;
            }
            for (size_t k = 0; k < 3; ++k)
            {
                // The integer bounds are stored as read, with no check.
                node.m_Mins[k] = I32(p + 12 + 4 * k);
                node.m_Maxs[k] = I32(p + 24 + 4 * k);
            }
        }
        return true;
    }

    bool Reader::ReadLeaves()
    {
        const LumpBytes& leaves = m_Lumps[kLeaves];
        m_Bsp.m_Leaves.resize(leaves.m_nCount);
        for (size_t i = 0; i < leaves.m_nCount; ++i)
        {
            const uint8_t* p = leaves.m_pData + 48 * i;
            BspLeaf& leaf = m_Bsp.m_Leaves[i];
            // Cluster and area are not checked here: clusters are checked by CheckLeafClusters
            // once the visibility lump is read.
            leaf.m_nCluster = I32(p);
            leaf.m_nArea = I32(p + 4);
            for (size_t k = 0; k < 3; ++k)
            {
                leaf.m_Mins[k] = I32(p + 8 + 4 * k);
                leaf.m_Maxs[k] = I32(p + 20 + 4 * k);
            }
            leaf.m_nFirstLeafSurface = I32(p + 32);
            leaf.m_nLeafSurfaces = I32(p + 36);
            leaf.m_nFirstLeafBrush = I32(p + 40);
            leaf.m_nLeafBrushes = I32(p + 44);
            const Record what{"leaf", i};
            if (!CheckRange(what, leaf.m_nFirstLeafSurface, leaf.m_nLeafSurfaces, m_Lumps[kLeafSurfaces].m_nCount,
                            "leaf surface") ||
                !CheckRange(what, leaf.m_nFirstLeafBrush, leaf.m_nLeafBrushes, m_Lumps[kLeafBrushes].m_nCount,
                            "leaf brush"))
                return false;
        }
        // The entries themselves, each once: leaves' ranges may overlap.
        return ReadIndices(kLeafSurfaces, m_Bsp.m_LeafSurfaces, m_Lumps[kSurfaces].m_nCount, "surface") &&
               ReadIndices(kLeafBrushes, m_Bsp.m_LeafBrushes, m_Lumps[kBrushes].m_nCount, "brush");
    }

    // Each int32 entry i is checked to lie in [0, size), and a failure names "<lump name> i" as
    // the record.
    bool Reader::ReadIndices(int lump, std::vector<int32_t>& indices, size_t size, const char* target)
    {
        const LumpBytes& bytes = m_Lumps[lump];
        indices.resize(bytes.m_nCount);
        for (size_t i = 0; i < bytes.m_nCount; ++i)
        {
            indices[i] = I32(bytes.m_pData + 4 * i);
            if (!CheckIndex(Record{kLumpNames[lump], i}, indices[i], size, target))
                return false;
        }
        return true;
    }

    bool Reader::ReadModels()
    {
        const LumpBytes& models = m_Lumps[kModels];
        // The world is taken to be model 0, so at least one model is required.
        if (models.m_nCount == 0)
            return Fail("the map has no models (the world is model 0)");
        m_Bsp.m_Models.resize(models.m_nCount);
        for (size_t i = 0; i < models.m_nCount; ++i)
        {
            const uint8_t* p = models.m_pData + 40 * i;
            BspModel& model = m_Bsp.m_Models[i];
            const Record what{"model", i};
            for (size_t k = 0; k < 3; ++k)
            {
                model.m_Mins[k] = F32(p + 4 * k);
                model.m_Maxs[k] = F32(p + 12 + 4 * k);
                if (!std::isfinite(model.m_Mins[k]) || !std::isfinite(model.m_Maxs[k]))
                    return Fail(what.Name() + "'s bounds are not finite");
            }
            model.m_nFirstSurface = I32(p + 24);
            model.m_nSurfaces = I32(p + 28);
            model.m_nFirstBrush = I32(p + 32);
            model.m_nBrushes = I32(p + 36);
            // Brush models name surfaces and brushes by ranges; both are checked against the lumps
            // read before the models.
            if (!CheckRange(what, model.m_nFirstSurface, model.m_nSurfaces, m_Lumps[kSurfaces].m_nCount, "surface") ||
                !CheckRange(what, model.m_nFirstBrush, model.m_nBrushes, m_Lumps[kBrushes].m_nCount, "brush"))
                return false;
        }
        return true;
    }

    bool Reader::ReadBrushes()
    {
        const size_t nShaders = m_Bsp.m_Shaders.size(), nPlanes = m_Bsp.m_Planes.size();
        const LumpBytes& brushes = m_Lumps[kBrushes];
        m_Bsp.m_Brushes.resize(brushes.m_nCount);
        for (size_t i = 0; i < brushes.m_nCount; ++i)
        {
            const uint8_t* p = brushes.m_pData + 12 * i;
            BspBrush& brush = m_Bsp.m_Brushes[i];
            brush.m_nFirstSide = I32(p);
            brush.m_nSides = I32(p + 4);
            brush.m_nShader = I32(p + 8);
            const Record what{"brush", i};
            // A brush's shader is checked as well as the shaders of its sides; the sides are
            // checked against the side lump's count from FindLump before the sides themselves are
            // read.
            if (!CheckRange(what, brush.m_nFirstSide, brush.m_nSides, m_Lumps[kBrushSides].m_nCount, "brush side") ||
                !CheckIndex(what, brush.m_nShader, nShaders, "shader"))
                return false;
        }
        const LumpBytes& sides = m_Lumps[kBrushSides];
        m_Bsp.m_BrushSides.resize(sides.m_nCount);
        for (size_t i = 0; i < sides.m_nCount; ++i)
        {
            const uint8_t* p = sides.m_pData + 8 * i;
            BspBrushSide& side = m_Bsp.m_BrushSides[i];
            side.m_nPlane = I32(p);
            side.m_nShader = I32(p + 4);
            const Record what{"brush side", i};
            if (!CheckIndex(what, side.m_nPlane, nPlanes, "plane") ||
                !CheckIndex(what, side.m_nShader, nShaders, "shader"))
                return false;
        }
        return true;
    }

    bool Reader::ReadVertices()
    {
        const LumpBytes& vertices = m_Lumps[kVertices];
        m_Bsp.m_Vertices.resize(vertices.m_nCount);
        for (size_t i = 0; i < vertices.m_nCount; ++i)
        {
            // Each record is 44 bytes, of which the position is taken from bytes 0 to 11, the
            // normal from 28 to 39 and four colour bytes from 40; bytes 12 to 27 are not read.
            const uint8_t* p = vertices.m_pData + 44 * i;
            BspVertex& vertex = m_Bsp.m_Vertices[i];
            for (size_t k = 0; k < 3; ++k)
            {
                vertex.m_Position[k] = F32(p + 4 * k);
                // Only the position is checked for being finite; the normal is stored as read.
                vertex.m_Normal[k] = F32(p + 28 + 4 * k);
                if (!std::isfinite(vertex.m_Position[k]))
                    return Fail("vertex " + Str(int64_t(i)) + " is not finite");
            }
            std::memcpy(vertex.m_Colour.data(), p + 40, 4);
        }
        const LumpBytes& indices = m_Lumps[kMeshIndices];
        m_Bsp.m_MeshIndices.resize(indices.m_nCount);
        for (size_t i = 0; i < indices.m_nCount; ++i)
            m_Bsp.m_MeshIndices[i] = I32(indices.m_pData + 4 * i);
        return true;
    }

    // The least and the greatest of the mesh indices in any range, in time
    // that grows as n log n: surfaces may name overlapping ranges, and a
    // hostile file of many surfaces that each name the whole lump must not
    // cost surfaces times indices.
    class RangeBounds
    {
    public:
        // A bottom-up segment tree: entry i is stored at m_nSize + i, and each inner node i below
        // m_nSize holds the min and max of nodes 2i and 2i + 1; node 0 is unused.
        explicit RangeBounds(const std::vector<int32_t>& values)
            : m_nSize(values.size()), m_Min(2 * m_nSize), m_Max(2 * m_nSize)
        {
            for (size_t i = 0; i < m_nSize; ++i)
                m_Min[m_nSize + i] = m_Max[m_nSize + i] = values[i];
            for (size_t i = m_nSize; i-- > 1;)
            {
                m_Min[i] = std::min(m_Min[2 * i], m_Min[2 * i + 1]);
                m_Max[i] = std::max(m_Max[2 * i], m_Max[2 * i + 1]);
            }
        }

        // Over [first, last), which is not empty.
        void Bounds(size_t first, size_t last, int32_t& least, int32_t& greatest) const
        {
            least = INT32_MAX;
            greatest = INT32_MIN;
            // Half-open query: l and r climb one level per pass, and an odd l or r is a node lying
            // wholly in the range. With 4 values, [1, 3) starts at l = 5, r = 7; node 5 is taken
            // and l becomes 6, r drops to 6 and node 6 is taken, then l = r = 3 ends the loop.
            for (size_t l = first + m_nSize, r = last + m_nSize; l < r; l /= 2, r /= 2)
            {
                if (l & 1)
                {
                    least = std::min(least, m_Min[l]);
                    greatest = std::max(greatest, m_Max[l++]);
                }
                if (r & 1)
                {
                    least = std::min(least, m_Min[--r]);
                    greatest = std::max(greatest, m_Max[r]);
                }
            }
        }

    private:
        size_t m_nSize;
        std::vector<int32_t> m_Min, m_Max;
    };

    bool Reader::ReadSurfaces()
    {
        const LumpBytes& surfaces = m_Lumps[kSurfaces];
        // Built once over the whole mesh index lump, so each surface's check below costs log n
        // rather than its number of indices.
        const RangeBounds meshBounds(m_Bsp.m_MeshIndices);
        m_Bsp.m_Surfaces.resize(surfaces.m_nCount);
        for (size_t i = 0; i < surfaces.m_nCount; ++i)
        {
            const uint8_t* p = surfaces.m_pData + 104 * i;
            BspSurface& surface = m_Bsp.m_Surfaces[i];
            surface.m_nShader = I32(p);
            surface.m_nType = I32(p + 8);
            surface.m_nFirstVertex = I32(p + 12);
            surface.m_nVertices = I32(p + 16);
            surface.m_nFirstMeshIndex = I32(p + 20);
            surface.m_nMeshIndices = I32(p + 24);
            surface.m_PatchSize = {I32(p + 96), I32(p + 100)};
            const Record what{"surface", i};
            // The ranges are checked before the mesh bounds are queried, so the query below never
            // reaches past the lump, and it runs only for a non-empty range, as Bounds requires.
            if (!CheckIndex(what, surface.m_nShader, m_Bsp.m_Shaders.size(), "shader") ||
                !CheckRange(what, surface.m_nFirstVertex, surface.m_nVertices, m_Bsp.m_Vertices.size(), "vertex") ||
                !CheckRange(what, surface.m_nFirstMeshIndex, surface.m_nMeshIndices, m_Bsp.m_MeshIndices.size(),
                            "mesh index"))
                return false;
            if (surface.m_nType < BSP_SURFACE_POLYGON || surface.m_nType > BSP_SURFACE_BILLBOARD)
                return Fail(what.Name() + " is of type " + Str(surface.m_nType) + ", not 1 to 4");
            if (surface.m_nMeshIndices % 3 != 0)
                return Fail(what.Name() + " has " + Str(surface.m_nMeshIndices) +
                            " mesh indices, not a whole number of triangles");
            if (surface.m_nMeshIndices > 0)
            {
                int32_t least = 0, greatest = 0;
                const size_t first = size_t(surface.m_nFirstMeshIndex);
                meshBounds.Bounds(first, first + size_t(surface.m_nMeshIndices), least, greatest);
                // Chooses which bad index the message names: a negative least is named first,
                // otherwise the greatest.
                const int32_t outside = least < 0 ? least : greatest;
                // Mesh indices count from the surface's first vertex, so a surface of 4 vertices
                // allows 0 to 3, and 4 fails.
                if (least < 0 || greatest >= surface.m_nVertices)
                    return Fail(what.Name() + " has mesh index " + Str(outside) + " outside its " +
                                Str(surface.m_nVertices) + " vertices");
            }
            if (surface.m_nType == BSP_SURFACE_PATCH)
            {
                const int64_t width = surface.m_PatchSize[0], height = surface.m_PatchSize[1];
                // A patch of 3 x 5 control points passes; 4 x 3 or 1 x 1 fails.
                if (width < 3 || height < 3 || width % 2 == 0 || height % 2 == 0)
                    return Fail(what.Name() + " is a patch of " + Str(width) + " x " + Str(height) +
                                " control points, not odd and at least 3 each way");
                // Width and height come from int32 fields, so their product fits in int64.
                if (width * height != surface.m_nVertices)
                    return Fail(what.Name() + " is a patch of " + Str(width) + " x " + Str(height) +
                                " control points but has " + Str(surface.m_nVertices) + " vertices");
            }
        }
        return true;
    }

    bool Reader::ReadVisibility()
    {
        const LumpBytes& vis = m_Lumps[kVisibility];
        // An empty visibility lump is allowed and leaves zero clusters and no rows.
        m_Bsp.m_nClusters = m_Bsp.m_nRowBytes = 0;
        if (vis.m_nSize == 0)
            return true;
        if (vis.m_nSize < 8)
            return Fail("the visibility lump holds " + Str(int64_t(vis.m_nSize)) + " bytes, too few for its header");
        const int64_t clusters = I32(vis.m_pData), rowBytes = I32(vis.m_pData + 4);
        // Each row needs at least one bit per cluster: 10 clusters need rows of at least 2 bytes,
        // while 8 clusters need 1.
        if (clusters < 0 || rowBytes < (clusters + 7) / 8)
            return Fail("the visibility lump's header names " + Str(clusters) + " clusters of " + Str(rowBytes) +
                        " bytes each (at least one bit per cluster is needed)");
        // m_nSize is at least 8 here, so the subtraction cannot wrap, and each factor is below
        // 2^31, so the product fits in uint64; bytes after the last row are allowed and not
        // copied.
        if (uint64_t(clusters) * uint64_t(rowBytes) > vis.m_nSize - 8)
            return Fail("the visibility lump's " + Str(clusters) + " rows of " + Str(rowBytes) +
                        " bytes reach past its " + Str(int64_t(vis.m_nSize)) + " bytes");
        m_Bsp.m_nClusters = int32_t(clusters);
        m_Bsp.m_nRowBytes = int32_t(rowBytes);
        m_Bsp.m_Visibility.assign(vis.m_pData + 8, vis.m_pData + 8 + clusters * rowBytes);
        return true;
    }

    bool Reader::CheckLeafClusters()
    {
        // Without visibility data the clusters only tell solid (-1) from not.
        const int64_t most = m_Lumps[kVisibility].m_nSize > 0 ? int64_t(m_Bsp.m_nClusters) - 1 : INT32_MAX;
        for (size_t i = 0; i < m_Bsp.m_Leaves.size(); ++i)
        {
            const int64_t cluster = m_Bsp.m_Leaves[i].m_nCluster;
            if (cluster < -1 || cluster > most)
                return Fail("leaf " + Str(int64_t(i)) + " is in cluster " + Str(cluster) +
                            "; the visibility data has " + Str(m_Bsp.m_nClusters) + " clusters");
        }
        return true;
    }

    bool Reader::CheckTree()
    {
        // Every child index is known to be in range; a node or leaf reached
        // twice means two parents or a loop, and the import would walk it
        // forever or make one leaf's cell twice.
        std::vector<uint8_t> nodeSeen(m_Bsp.m_Nodes.size()), leafSeen(m_Bsp.m_Leaves.size());
        // Depth-first from node 0, with both children of each node checked; a node or leaf that is
        // never reached is not an error.
        std::vector<int32_t> stack{0};
        // Marked first so that a child pointing back at the root is caught as a loop.
        nodeSeen[0] = 1;
        while (!stack.empty())
        {
            const int32_t index = stack.back();
            stack.pop_back();
            for (int side = 0; side < 2; ++side)
            {
                const int32_t child = m_Bsp.m_Nodes[size_t(index)].m_Children[size_t(side)];
                const char* which = side == 0 ? "front" : "back";
                if (child >= 0)
                {
                    if (nodeSeen[size_t(child)])
                        return Fail("node " + Str(index) + "'s " + which + " child, node " + Str(child) +
                                    ", is reached twice from node 0: the tree loops or shares a node");
                    nodeSeen[size_t(child)] = 1;
                    stack.push_back(child);
                }
                else
                {
                    // The same leaf encoding as in ReadNodes: child -1 is leaf 0.
                    const size_t leaf = size_t(-(int64_t(child) + 1));
                    if (leafSeen[leaf])
                        return Fail("node " + Str(index) + "'s " + which + " child, leaf " + Str(int64_t(leaf)) +
                                    ", is reached twice from node 0");
                    leafSeen[leaf] = 1;
                }
            }
        }
        return true;
    }

    bool Reader::Read()
    {
        // Both tests run again to choose the message: an IBSP file shorter than the header is
        // reported as too short, and anything else as not a Quake III map.
        if (m_nSize < kHeaderSize || !LooksLikeBsp(m_pData, m_nSize))
            return Fail(m_nSize < kHeaderSize && LooksLikeBsp(m_pData, m_nSize)
                            ? "the file holds " + Str(int64_t(m_nSize)) + " bytes, fewer than a BSP header's " +
                                  Str(int64_t(kHeaderSize))
                            : std::string("not a Quake III map (no IBSP header)"));
        const int32_t version = I32(m_pData + 4);
        if (version != 46)
            return Fail("IBSP version " + Str(version) + ", not 46 (Quake III Arena's)");
        // Each size must match the stride its Read step uses for one record; the 1s mark byte
        // lumps, which FindLump does not require to be whole records.
        const size_t recordSizes[17] = {1, 72, 16, 36, 48, 4, 4, 40, 12, 8, 44, 4, 72, 104, 1, 1, 1};
        for (int lump = 0; lump < 17; ++lump)
        {
            if (!FindLump(lump, recordSizes[lump]))
                return false;
        }
        // Lumps that others index are read first, so that each index is
        // checked as its record is read.
        return ReadEntitiesAndShaders() && ReadPlanes() && ReadNodes() && ReadBrushes() && ReadVertices() &&
               ReadSurfaces() && ReadLeaves() && ReadModels() && ReadVisibility() && CheckLeafClusters() && CheckTree();
    }
}

// Linear search over the pairs in file order, so with a key given twice the first value is
// returned; nullptr when the key is absent.
const std::string* BspEntity::Find(const std::string& key) const
{
    for (const auto& pair : m_Pairs)
    {
        if (pair.first == key)
            return &pair.second;
    }
    return nullptr;
}

// Walks from node 0, taking the front child (index 0) when the point is on or in front of the
// plane, until it reaches a leaf. It assumes a BspFile that ReadBsp accepted: CheckTree rules out
// loops, so the walk ends.
int32_t BspLeafAt(const BspFile& bsp, const std::array<double, 3>& point)
{
    int32_t child = 0;
    while (child >= 0)
    {
        const BspNode& node = bsp.m_Nodes[size_t(child)];
        const BspPlane& plane = bsp.m_Planes[size_t(node.m_nPlane)];
        const double side = plane.m_Normal[0] * point[0] + plane.m_Normal[1] * point[1] + plane.m_Normal[2] * point[2] -
                            plane.m_fDistance;
        child = node.m_Children[side >= 0 ? 0 : 1];
    }
    // Decodes the leaf child: -1 gives leaf 0.
    return -(child + 1);
}

bool LooksLikeBsp(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "IBSP", 4) == 0; }

bool ReadBsp(const uint8_t* data, size_t size, BspFile& bsp, std::string& error)
{
    // Cleared before reading and again on failure, so a failed read leaves an empty BspFile, never
    // part of a map, and error holds the first failure's message.
    bsp = BspFile();
    Reader reader(data, size, bsp, error);
    if (reader.Read())
        return true;
    bsp = BspFile();
    return false;
}

// Parses the entity text as a run of { "key" "value" ... } blocks with no escapes inside quotes.
// Empty text, or only whitespace, gives no entities and succeeds; on failure the list is emptied
// and the message names the line.
bool ParseBspEntities(const std::string& text, std::vector<BspEntity>& entities, std::string& error)
{
    entities.clear();
    size_t at = 0, line = 1;
    auto fail = [&](const std::string& message) {
        error = "the entity text's line " + std::to_string(line) + ": " + message;
        entities.clear();
        return false;
    };
    auto skipSpace = [&]() {
        // Any byte up to and including a space is taken as whitespace, including tabs and carriage
        // returns, and each newline skipped advances the line count.
        while (at < text.size() && (unsigned char)text[at] <= ' ')
        {
            line += text[at] == '\n';
            ++at;
        }
    };
    // A quoted string at at; false at anything else.
    auto quoted = [&](std::string& out, const char* what) {
        if (at >= text.size() || text[at] != '"')
            return fail(std::string("a ") + what + " expected, in double quotes");
        // The string ends at the next double quote, so a value cannot contain one; the newlines
        // inside it are counted so that later messages name the right line.
        const size_t end = text.find('"', at + 1);
        if (end == std::string::npos)
            return fail(std::string("a ") + what + "'s quote is not closed");
        out.assign(text, at + 1, end - at - 1);
        line += size_t(std::count(out.begin(), out.end(), '\n'));
        at = end + 1;
        return true;
    };
    for (skipSpace(); at < text.size(); skipSpace())
    {
        if (text[at] != '{')
            return fail("'{' expected to start an entity");
        ++at;
        BspEntity entity;
        for (skipSpace();; skipSpace())
        {
            if (at >= text.size())
                return fail("the last entity has no closing '}'");
            if (text[at] == '}')
            {
                ++at;
                break;
            }
            std::pair<std::string, std::string> pair;
            if (!quoted(pair.first, "key"))
                return false;
            skipSpace();
            if (!quoted(pair.second, "value"))
                return false;
            // Pairs keep their order and duplicate keys are all kept; BspEntity::Find returns the
            // first.
            entity.m_Pairs.push_back(std::move(pair));
        }
        entities.push_back(std::move(entity));
    }
    return true;
}
