// Quake III maps for the tests (see bspwriter.h).
#include "bspwriter.h"

#include <algorithm>
#include <cstdint>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace testbsp
{
    namespace
    {
        const size_t kLumps = 17;
        const size_t kHeaderSize = 8 + kLumps * 8;
        // Placed right after the header and before the first lump, so no lump begins at the end of
        // the directory; only its characters go out, not the terminating NUL.
        const char kBanner[] = "written by the Quorlin tests\n";

        // Writes the low byte first (little-endian): 0x01020304 comes out as 04 03 02 01.
        void Put32(std::vector<uint8_t>& out, uint32_t value)
        {
            for (int shift = 0; shift < 32; shift += 8)
                out.push_back(uint8_t(value >> shift));
        }
        // The cast keeps the two's-complement bits, so -1 comes out as FF FF FF FF.
        void PutI32(std::vector<uint8_t>& out, int32_t value) { Put32(out, uint32_t(value)); }
        // memcpy moves the float's bit pattern into an integer without converting its value; on
        // IEEE 754 targets 1.0f goes out as 00 00 80 3F.
        void PutF32(std::vector<uint8_t>& out, float value)
        {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            Put32(out, bits);
        }
        // Writes a fixed 64-byte field: shorter names are NUL-padded, and a name of 64 bytes or
        // more is cut to its first 64 with no terminating NUL.
        void PutName(std::vector<uint8_t>& out, const std::string& name)
        {
            char padded[64] = {};
            std::memcpy(padded, name.data(), std::min<size_t>(sizeof padded, name.size()));
            out.insert(out.end(), padded, padded + sizeof padded);
        }
        // Each element is narrowed to int32 and written little-endian in array order.
        template <typename T, size_t N>
        void PutI32s(std::vector<uint8_t>& out, const std::array<T, N>& values)
        {
            for (T value : values)
                PutI32(out, int32_t(value));
        }
        template <size_t N>
        void PutF32s(std::vector<uint8_t>& out, const std::array<float, N>& values)
        {
            for (float value : values)
                PutF32(out, value);
        }

        // Each lump's bytes, in directory order.
        std::array<std::vector<uint8_t>, kLumps> Lumps(const BspFile& bsp)
        {
            // Lumps that no loop below fills (12, 14 and 15, and 16 when there is no visibility)
            // stay empty and get length 0 in the directory.
            std::array<std::vector<uint8_t>, kLumps> lumps;
            lumps[0].assign(bsp.m_Entities.begin(), bsp.m_Entities.end());
            // The text is NUL-terminated, so even empty entities give a 1-byte lump.
            lumps[0].push_back(0);
            // One 72-byte record per shader: the 64-byte name, then the surface and content flags.
            for (const BspShader& shader : bsp.m_Shaders)
            {
                PutName(lumps[1], shader.m_Name);
                PutI32(lumps[1], shader.m_nSurfaceFlags);
                PutI32(lumps[1], shader.m_nContentFlags);
            }
            // The normal's components are narrowed from double to float, and the distance follows
            // them.
            for (const BspPlane& plane : bsp.m_Planes)
            {
                for (double n : plane.m_Normal)
                    PutF32(lumps[2], float(n));
                PutF32(lumps[2], float(plane.m_fDistance));
            }
            // One 36-byte record: the plane, the front and back children, then the integer mins
            // and maxs.
            for (const BspNode& node : bsp.m_Nodes)
            {
                PutI32(lumps[3], node.m_nPlane);
                PutI32s(lumps[3], node.m_Children);
                PutI32s(lumps[3], node.m_Mins);
                PutI32s(lumps[3], node.m_Maxs);
            }
            // One 48-byte record: cluster and area, the integer bounds, then the leaf-surface and
            // leaf-brush ranges.
            for (const BspLeaf& leaf : bsp.m_Leaves)
            {
                PutI32s(lumps[4], std::array<int32_t, 2>{leaf.m_nCluster, leaf.m_nArea});
                PutI32s(lumps[4], leaf.m_Mins);
                PutI32s(lumps[4], leaf.m_Maxs);
                PutI32s(lumps[4], std::array<int32_t, 4>{leaf.m_nFirstLeafSurface, leaf.m_nLeafSurfaces,
                                                         leaf.m_nFirstLeafBrush, leaf.m_nLeafBrushes});
            }
            for (int32_t index : bsp.m_LeafSurfaces)
                PutI32(lumps[5], index);
            for (int32_t index : bsp.m_LeafBrushes)
                PutI32(lumps[6], index);
            // The float bounds come first, then the surface and brush ranges as int32.
            for (const BspModel& model : bsp.m_Models)
            {
                PutF32s(lumps[7], model.m_Mins);
                PutF32s(lumps[7], model.m_Maxs);
                PutI32s(lumps[7], std::array<int32_t, 4>{model.m_nFirstSurface, model.m_nSurfaces, model.m_nFirstBrush,
                                                         model.m_nBrushes});
            }
            // One 12-byte record per brush and, below, 8 bytes per brush side.
            for (const BspBrush& brush : bsp.m_Brushes)
                PutI32s(lumps[8], std::array<int32_t, 3>{brush.m_nFirstSide, brush.m_nSides, brush.m_nShader});
            for (const BspBrushSide& side : bsp.m_BrushSides)
                PutI32s(lumps[9], std::array<int32_t, 2>{side.m_nPlane, side.m_nShader});
            // The coordinate block is always zero. The colour bytes are copied raw, with no
            // conversion.
            for (const BspVertex& vertex : bsp.m_Vertices)
            {
                PutF32s(lumps[10], vertex.m_Position);
                PutF32s(lumps[10], std::array<float, 4>{}); // texture and lightmap coordinates
                PutF32s(lumps[10], vertex.m_Normal);
                lumps[10].insert(lumps[10].end(), vertex.m_Colour.begin(), vertex.m_Colour.end());
            }
            // Indices are written as given. AddSurface stores them relative to the surface's first
            // vertex.
            for (int32_t index : bsp.m_MeshIndices)
                PutI32(lumps[11], index);
            // No effects (lump 12): no surface here names one.
            for (const BspSurface& surface : bsp.m_Surfaces)
            {
                // The effect and the lightmap: none.
                PutI32s(lumps[13], std::array<int32_t, 3>{surface.m_nShader, -1, surface.m_nType});
                // These ranges index into the vertex and mesh-index lumps written above.
                PutI32s(lumps[13], std::array<int32_t, 4>{surface.m_nFirstVertex, surface.m_nVertices,
                                                          surface.m_nFirstMeshIndex, surface.m_nMeshIndices});
                // These are fixed values, with nothing taken from the surface.
                PutI32s(lumps[13], std::array<int32_t, 5>{-1, 0, 0, 0, 0});
                PutF32s(lumps[13], std::array<float, 12>{}); // the lightmap's origin and axes, the normal
                // The patch size is the last field. It is {0, 0} for surfaces added without one,
                // since AddSurface defaults it.
                PutI32s(lumps[13], surface.m_PatchSize);
            }
            // When all three are empty the lump has length 0 rather than an 8-byte header of
            // zeros. Otherwise the bytes go out unchecked against m_nClusters times m_nRowBytes.
            if (bsp.m_nClusters != 0 || bsp.m_nRowBytes != 0 || !bsp.m_Visibility.empty())
            {
                PutI32(lumps[16], bsp.m_nClusters);
                PutI32(lumps[16], bsp.m_nRowBytes);
                lumps[16].insert(lumps[16].end(), bsp.m_Visibility.begin(), bsp.m_Visibility.end());
            }
            return lumps;
        }

        // An axis-aligned box of map units.
        struct Box
        {
            // Integer corners in map units. For the tree to split the box, m_Lo must be below m_Hi
            // on each axis.
            std::array<int32_t, 3> m_Lo, m_Hi;

            // Tests the open interior, so a point on a face is outside: with x from 0 to 64, x =
            // 64 gives false.
            bool Holds(const std::array<double, 3>& point) const
            {
                for (size_t k = 0; k < 3; ++k)
                {
                    if (point[k] <= m_Lo[k] || point[k] >= m_Hi[k])
                        return false;
                }
                return true;
            }
        };

        // Builds the map from boxes: planes in opposite pairs, a brush of six
        // sides per box, and a tree that splits on the brushes' faces until
        // none cuts a leaf, so that each leaf lies wholly inside or outside
        // every brush.
        class RoomsBuilder
        {
        public:
            // Keeps a reference, so bsp must outlive the builder; everything it builds is appended
            // to bsp.
            explicit RoomsBuilder(BspFile& bsp) : m_Bsp(bsp) {}

            // The six sides are appended together, so the brush's sides are m_nFirstSide to
            // m_nFirstSide + 5. m_Boxes[b] matches brush b as long as the file held no brushes
            // before.
            void AddBrush(const Box& box, int32_t shader)
            {
                BspBrush brush;
                brush.m_nFirstSide = int32_t(m_Bsp.m_BrushSides.size());
                brush.m_nSides = 6;
                brush.m_nShader = shader;
                // The axial sides in the order the compiler writes them:
                // -x, +x, -y, +y, -z, +z; each plane faces out of the brush.
                for (size_t k = 0; k < 3; ++k)
                {
                    // Plane gives the +k plane at the low corner; the pair's odd plane (+1) has
                    // normal -k and distance -lo, so it faces away from the brush.
                    m_Bsp.m_BrushSides.push_back({Plane(k, box.m_Lo[k]) + 1, shader});
                    m_Bsp.m_BrushSides.push_back({Plane(k, box.m_Hi[k]), shader});
                }
                m_Bsp.m_Brushes.push_back(brush);
                m_Boxes.push_back(box);
            }

            // The tree over the world's brushes (the first nWorld) in bounds.
            void BuildTree(const Box& bounds, size_t nWorld)
            {
                // Only the first nWorld boxes split the tree or make leaves solid, so brushes
                // added after them, such as a door, are left out.
                m_nWorld = nWorld;
                // The dummy is pushed first, so every real leaf has index 1 or more and its child
                // code (-1 - index) is -2 or below.
                m_Bsp.m_Leaves.push_back(BspLeaf{}); // the dummy leaf 0
                m_Bsp.m_Leaves[0].m_nCluster = 0;
                m_Bsp.m_Leaves[0].m_nArea = 0;
                // Split pushes its node before recursing, so when any split happens the root is
                // node 0; the return value is not needed.
                Build(bounds);
            }

            // This is the number of empty leaves, and it is only complete after BuildTree.
            int32_t Clusters() const { return m_nClusters; }

        private:
            // The even plane of the pair on axis k at value: normal +k.
            int32_t Plane(size_t k, int32_t value)
            {
                // Brushes sharing a face coordinate on the same axis share one plane pair. The
                // index is even only while the file's plane count started even.
                const auto key = std::make_pair(k, value);
                auto found = m_Planes.find(key);
                if (found != m_Planes.end())
                    return found->second;
                const int32_t index = int32_t(m_Bsp.m_Planes.size());
                BspPlane plane;
                plane.m_Normal = {0, 0, 0};
                plane.m_Normal[k] = 1;
                plane.m_fDistance = value;
                m_Bsp.m_Planes.push_back(plane);
                plane.m_Normal[k] = -1;
                plane.m_fDistance = -value;
                m_Bsp.m_Planes.push_back(plane);
                // The map entry is added only after both planes are pushed, so it always names the
                // +k one.
                m_Planes.emplace(key, index);
                return index;
            }

            // The child index of the subtree over box: a leaf when box lies
            // inside a brush or outside all, else a node on the face that
            // cuts the fewest brushes there (the first such), which keeps the
            // tree small.
            int32_t Build(const Box& box)
            {
                // bInside is closed containment of the box in a brush. bTouches is overlap of open
                // interiors, so a brush that only shares a face with the box is not counted.
                std::vector<size_t> touching;
                for (size_t b = 0; b < m_nWorld; ++b)
                {
                    const Box& brush = m_Boxes[b];
                    bool bInside = true, bTouches = true;
                    for (size_t k = 0; k < 3; ++k)
                    {
                        bInside = bInside && brush.m_Lo[k] <= box.m_Lo[k] && box.m_Hi[k] <= brush.m_Hi[k];
                        bTouches = bTouches && brush.m_Lo[k] < box.m_Hi[k] && box.m_Lo[k] < brush.m_Hi[k];
                    }
                    if (bInside)
                        return -1 - MakeLeaf(box);
                    if (bTouches)
                        touching.push_back(b);
                }
                // SIZE_MAX means no candidate face has been found yet.
                size_t bestAxis = 0, bestCuts = SIZE_MAX;
                int32_t bestValue = 0;
                for (size_t b : touching)
                {
                    for (size_t k = 0; k < 3; ++k)
                    {
                        for (int32_t value : {m_Boxes[b].m_Lo[k], m_Boxes[b].m_Hi[k]})
                        {
                            // Only faces strictly inside the box can split it; any other value
                            // would leave one side empty.
                            if (value <= box.m_Lo[k] || value >= box.m_Hi[k])
                                continue;
                            // A plane lying on a brush's face does not cut that brush, hence the
                            // strict comparisons.
                            const size_t cuts = size_t(std::count_if(touching.begin(), touching.end(), [&](size_t t) {
                                return m_Boxes[t].m_Lo[k] < value && value < m_Boxes[t].m_Hi[k];
                            }));
                            // The strict < keeps the first candidate of the lowest count, scanning
                            // touching brushes, then axes x, y, z, then low before high.
                            if (cuts < bestCuts)
                                bestAxis = k, bestValue = value, bestCuts = cuts;
                        }
                    }
                }
                // A brush that touches the box without containing it always has a face strictly
                // inside it. So no candidate means nothing touches the box, and the box is an
                // empty leaf.
                if (bestCuts == SIZE_MAX)
                    return -1 - MakeLeaf(box);
                return Split(box, bestAxis, bestValue);
            }

            int32_t Split(const Box& box, size_t k, int32_t value)
            {
                // The node is pushed before the recursion fixes its index, and the children are
                // filled in once they are known.
                const int32_t index = int32_t(m_Bsp.m_Nodes.size());
                BspNode node;
                node.m_nPlane = Plane(k, value);
                node.m_Mins = box.m_Lo;
                node.m_Maxs = box.m_Hi;
                m_Bsp.m_Nodes.push_back(node);
                Box front = box, back = box;
                // The front child takes coordinates at or above value, the side the +k plane
                // faces; the back child takes those below.
                front.m_Lo[k] = value;
                back.m_Hi[k] = value;
                const int32_t frontChild = Build(front);
                const int32_t backChild = Build(back);
                // The node is reached by index because the recursive push_back calls may have
                // moved the vector.
                m_Bsp.m_Nodes[size_t(index)].m_Children = {frontChild, backChild};
                return index;
            }

            // Build hands over only boxes inside some brush or outside every interior, so testing
            // the centre with Holds finds exactly the containing brushes. For a leaf with x from 0
            // to 64 beside a brush from 64 to 128, the centre at 32 is not held.
            int32_t MakeLeaf(const Box& box)
            {
                BspLeaf leaf;
                leaf.m_Mins = box.m_Lo;
                leaf.m_Maxs = box.m_Hi;
                std::array<double, 3> centre;
                for (size_t k = 0; k < 3; ++k)
                    centre[k] = 0.5 * (box.m_Lo[k] + box.m_Hi[k]);
                leaf.m_nFirstLeafBrush = int32_t(m_Bsp.m_LeafBrushes.size());
                for (size_t b = 0; b < m_nWorld; ++b)
                {
                    if (m_Boxes[b].Holds(centre))
                        m_Bsp.m_LeafBrushes.push_back(int32_t(b));
                }
                leaf.m_nLeafBrushes = int32_t(m_Bsp.m_LeafBrushes.size()) - leaf.m_nFirstLeafBrush;
                leaf.m_nFirstLeafSurface = int32_t(m_Bsp.m_LeafSurfaces.size());
                // Only empty leaves get a cluster and surfaces. Clusters are numbered 0, 1, 2 and
                // on in creation order, front subtrees first.
                if (leaf.m_nLeafBrushes == 0)
                {
                    leaf.m_nCluster = m_nClusters++;
                    leaf.m_nArea = 0;
                    // The surfaces whose first vertex lies in the leaf or on
                    // its boundary.
                    for (size_t s = 0; s < m_Bsp.m_Surfaces.size(); ++s)
                    {
                        // Only each surface's first vertex is tested, so surfaces must be added
                        // before BuildTree. The bounds are closed, so a vertex on a shared face
                        // lists the surface in both leaves.
                        const auto& p = m_Bsp.m_Vertices[size_t(m_Bsp.m_Surfaces[s].m_nFirstVertex)].m_Position;
                        bool bIn = true;
                        for (size_t k = 0; k < 3; ++k)
                            bIn = bIn && p[k] >= box.m_Lo[k] && p[k] <= box.m_Hi[k];
                        if (bIn)
                            m_Bsp.m_LeafSurfaces.push_back(int32_t(s));
                    }
                }
                // Solid leaves get an empty range starting at the current end of the list.
                leaf.m_nLeafSurfaces = int32_t(m_Bsp.m_LeafSurfaces.size()) - leaf.m_nFirstLeafSurface;
                m_Bsp.m_Leaves.push_back(leaf);
                return int32_t(m_Bsp.m_Leaves.size()) - 1;
            }

            BspFile& m_Bsp;
            // Maps (axis, value) to the even index of that plane pair.
            std::map<std::pair<size_t, int32_t>, int32_t> m_Planes;
            std::vector<Box> m_Boxes;
            size_t m_nWorld = 0;
            // Counts the clusters handed out so far; it is also the next cluster number.
            int32_t m_nClusters = 0;
        };

        // These are indices into the shader list of SmallBspRooms, so the order here must match
        // it: wall 0, floor 1, sky 2, door 3.
        enum
        {
            kShaderWall,
            kShaderFloor,
            kShaderSky,
            kShaderDoor,
        };

        // Adds a surface of the given vertices (positions) and mesh indices.
        void AddSurface(BspFile& bsp, int32_t type, int32_t shader, const std::vector<std::array<float, 3>>& positions,
                        const std::vector<int32_t>& indices, std::array<int32_t, 2> patchSize = {})
        {
            // Each vertex gets normal +z and opaque white. The surface's ranges start at the
            // current ends of the vertex and mesh-index lists.
            BspSurface surface;
            surface.m_nShader = shader;
            surface.m_nType = type;
            surface.m_nFirstVertex = int32_t(bsp.m_Vertices.size());
            surface.m_nVertices = int32_t(positions.size());
            surface.m_nFirstMeshIndex = int32_t(bsp.m_MeshIndices.size());
            surface.m_nMeshIndices = int32_t(indices.size());
            surface.m_PatchSize = patchSize;
            for (const auto& position : positions)
            {
                BspVertex vertex;
                vertex.m_Position = position;
                vertex.m_Normal = {0, 0, 1};
                vertex.m_Colour = {255, 255, 255, 255};
                bsp.m_Vertices.push_back(vertex);
            }
            bsp.m_MeshIndices.insert(bsp.m_MeshIndices.end(), indices.begin(), indices.end());
            bsp.m_Surfaces.push_back(surface);
        }
    }

    std::vector<uint8_t> WriteBsp(const BspFile& bsp)
    {
        const std::array<std::vector<uint8_t>, kLumps> lumps = Lumps(bsp);
        // The buffer starts zeroed, so the directory, version bytes 5 to 7 and the padding start
        // at 0.
        std::vector<uint8_t> out(kHeaderSize + sizeof kBanner - 1);
        std::memcpy(out.data(), "IBSP", 4);
        // Version 46, written little-endian into bytes 4 to 7.
        out[4] = 46;
        std::memcpy(out.data() + kHeaderSize, kBanner, sizeof kBanner - 1);
        // Counts down from 16 to 0, so the lumps lie in the file in the reverse of their directory
        // order. The post-decrement test stops after lump 0.
        for (size_t lump = kLumps; lump-- > 0;)
        {
            // Pads with zeros to a 4-byte boundary: a size of 173 becomes 176.
            out.resize((out.size() + 3) / 4 * 4);
            // An empty lump still gets the current end as its offset, with length 0.
            const uint32_t offset = uint32_t(out.size()), length = uint32_t(lumps[lump].size());
            out.insert(out.end(), lumps[lump].begin(), lumps[lump].end());
            for (int i = 0; i < 4; ++i)
            {
                // Lump n's entry is at 8 + 8n: the offset, then the length at 4 bytes further on,
                // each little-endian.
                out[8 + 8 * lump + size_t(i)] = uint8_t(offset >> (8 * i));
                out[12 + 8 * lump + size_t(i)] = uint8_t(length >> (8 * i));
            }
        }
        return out;
    }

    BspFile SmallBspRooms()
    {
        BspFile bsp;
        bsp.m_Entities = "{\n\"classname\" \"worldspawn\"\n\"message\" \"Quorlin's small rooms\"\n}\n"
                         "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"112 48 24\"\n\"angle\" \"90\"\n}\n"
                         "{\n\"classname\" \"func_door\"\n\"model\" \"*1\"\n\"angle\" \"-2\"\n}\n"
                         "{\n\"classname\" \"light\"\n\"origin\" \"320 128 240\"\n\"light\" \"300\"\n}\n";
        // The order must match the kShader enum, since surfaces and brushes name shaders by those
        // values.
        bsp.m_Shaders = {{"textures/base/wall", 0, kBspContentsSolid},
                         {"textures/base/floor", 0, kBspContentsSolid},
                         {"textures/skies/blue", kBspSurfaceSky, kBspContentsSolid},
                         {"textures/base/door", 0, kBspContentsSolid}};

        // The surfaces come first: the leaves list those they hold.
        AddSurface(bsp, BSP_SURFACE_POLYGON, kShaderFloor, {{0, 0, 0}, {224, 0, 0}, {224, 256, 0}, {0, 256, 0}},
                   {0, 1, 2, 0, 2, 3});
        // A 3-by-3 grid of control points, 32 units apart from x 288 and y 16, with the middle row
        // raised to z 8. It has no mesh indices.
        std::vector<std::array<float, 3>> patch;
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
                patch.push_back({float(288 + 32 * column), float(16 + 32 * row), row == 1 ? 8.0f : 0.0f});
        }
        AddSurface(bsp, BSP_SURFACE_PATCH, kShaderFloor, patch, {}, {3, 3});
        AddSurface(bsp, BSP_SURFACE_MESH, kShaderWall,
                   {{256, 96, 160}, {288, 96, 160}, {288, 128, 160}, {256, 128, 192}}, {0, 1, 2, 0, 2, 3, 1, 3, 2});
        AddSurface(bsp, BSP_SURFACE_BILLBOARD, kShaderWall, {{320, 128, 240}}, {});
        // The world's surfaces are 0 to 3, so the door's face added next is surface nWorldSurfaces
        // (4).
        const int32_t nWorldSurfaces = int32_t(bsp.m_Surfaces.size());
        AddSurface(bsp, BSP_SURFACE_POLYGON, kShaderDoor,
                   {{240, 96, 32}, {240, 160, 32}, {240, 160, 96}, {240, 96, 96}}, {0, 1, 2, 0, 2, 3});

        // The surfaces above already exist, as they must, because MakeLeaf reads them while the
        // tree is built.
        RoomsBuilder builder(bsp);
        const Box world[] = {
            // The shell: floor, ceiling (the sky), and the four walls.
            {{-16, -16, -16}, {528, 272, 0}},
            {{-16, -16, 304}, {528, 272, 320}},
            {{-16, -16, 0}, {0, 272, 304}},
            {{512, -16, 0}, {528, 272, 304}},
            {{0, -16, 0}, {512, 0, 304}},
            {{0, 256, 0}, {512, 272, 304}},
            // The slab around the shaft.
            {{0, 0, 128}, {64, 256, 160}},
            {{128, 0, 128}, {512, 256, 160}},
            {{64, 0, 128}, {128, 96, 160}},
            {{64, 160, 128}, {128, 256, 160}},
            // The wall between A and B around the window.
            {{224, 0, 0}, {256, 96, 128}},
            {{224, 160, 0}, {256, 256, 128}},
            {{224, 96, 0}, {256, 160, 32}},
            {{224, 96, 96}, {256, 160, 128}},
            // The pillar.
            {{384, 96, 0}, {416, 160, 128}},
        };
        // 6 shell, 4 slab, 4 wall and 1 pillar brush make 15.
        const size_t nWorld = sizeof world / sizeof world[0];
        for (size_t b = 0; b < nWorld; ++b)
            builder.AddBrush(world[b], b == 1 ? kShaderSky : b == 0 || (b >= 6 && b < 10) ? kShaderFloor : kShaderWall);
        const Box door = {{224, 96, 32}, {256, 160, 96}};
        // The door becomes brush nWorld (15). BuildTree looks only at the first nWorld brushes, so
        // the door shapes no leaf.
        builder.AddBrush(door, kShaderDoor);
        // These are the shell's outer extents, so the tree covers every world brush.
        const Box bounds = {{-16, -16, -16}, {528, 272, 320}};
        builder.BuildTree(bounds, nWorld);

        // The door's leaf, outside the tree, as the compiler writes one for
        // each brush model.
        BspLeaf doorLeaf;
        doorLeaf.m_nCluster = 0;
        doorLeaf.m_nArea = 0;
        doorLeaf.m_Mins = door.m_Lo;
        doorLeaf.m_Maxs = door.m_Hi;
        // It lists surface nWorldSurfaces and brush nWorld, which are the door's.
        doorLeaf.m_nFirstLeafSurface = int32_t(bsp.m_LeafSurfaces.size());
        doorLeaf.m_nLeafSurfaces = 1;
        bsp.m_LeafSurfaces.push_back(nWorldSurfaces);
        doorLeaf.m_nFirstLeafBrush = int32_t(bsp.m_LeafBrushes.size());
        doorLeaf.m_nLeafBrushes = 1;
        bsp.m_LeafBrushes.push_back(int32_t(nWorld));
        bsp.m_Leaves.push_back(doorLeaf);

        BspModel worldModel;
        worldModel.m_Mins = {-16, -16, -16};
        worldModel.m_Maxs = {528, 272, 320};
        // The counts end where the door's ranges begin, so the two models do not overlap.
        worldModel.m_nSurfaces = nWorldSurfaces;
        worldModel.m_nBrushes = int32_t(nWorld);
        BspModel doorModel;
        doorModel.m_Mins = {224, 96, 32};
        doorModel.m_Maxs = {256, 160, 96};
        doorModel.m_nFirstSurface = nWorldSurfaces;
        doorModel.m_nSurfaces = 1;
        doorModel.m_nFirstBrush = int32_t(nWorld);
        doorModel.m_nBrushes = 1;
        // Model 0 is the world, and model 1 is the door named "*1" in the entities.
        bsp.m_Models = {worldModel, doorModel};

        // Rows of whole 64-bit words, as the compiler writes them, the
        // padding bits zero.
        bsp.m_nClusters = builder.Clusters();
        // Rounds the cluster count up to whole 64-bit words in bytes: 10 clusters give 8 bytes, 65
        // give 16.
        bsp.m_nRowBytes = (bsp.m_nClusters + 63) / 64 * 8;
        bsp.m_Visibility.assign(size_t(bsp.m_nClusters) * size_t(bsp.m_nRowBytes), 0);
        // Row r starts at r * m_nRowBytes, and cluster c is bit c % 8 of byte c / 8: c = 10 sets
        // bit 2 of byte 1. Bits at or above m_nClusters stay zero.
        for (int32_t row = 0; row < bsp.m_nClusters; ++row)
        {
            for (int32_t c = 0; c < bsp.m_nClusters; ++c)
                bsp.m_Visibility[size_t(row * bsp.m_nRowBytes + c / 8)] |= uint8_t(1u << (c % 8));
        }
        return bsp;
    }
}
