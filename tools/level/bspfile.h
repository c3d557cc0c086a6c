// A Quake III map (IBSP version 46), read from the bytes of one .bsp file.
//
// The file is outside input. The reader checks everything the import goes on
// to use, so that its users may index freely: every lump inside the file and a
// whole number of records, every index into another lump inside it (a node's
// plane and children, a leaf's brushes and surfaces, a brush's sides, a side's
// plane, a surface's vertices, mesh indices and shader), every plane finite
// with a normal of about unit length, the tree from node 0 a tree (no node
// reached twice, so no loop), the visibility rows inside their lump. Memory
// is sized by the lumps' lengths, which the file's size bounds.
//
// Numbers are kept as the file has them (map units, z up); the import turns
// them into the level's axes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BspPlane
{
    std::array<double, 3> m_Normal;
    double m_fDistance = 0; // the plane holds p with normal . p == distance
};

struct BspNode
{
    int32_t m_nPlane = 0;
    // A child c >= 0 is node c; c < 0 is leaf -(c + 1). [0] is the front
    // (normal . p >= distance), [1] the back.
    std::array<int32_t, 2> m_Children{};
    std::array<int32_t, 3> m_Mins{}, m_Maxs{};
};

struct BspLeaf
{
    int32_t m_nCluster = -1; // -1: solid
    int32_t m_nArea = -1;
    std::array<int32_t, 3> m_Mins{}, m_Maxs{};
    int32_t m_nFirstLeafSurface = 0, m_nLeafSurfaces = 0;
    int32_t m_nFirstLeafBrush = 0, m_nLeafBrushes = 0;
};

struct BspModel
{
    std::array<float, 3> m_Mins{}, m_Maxs{};
    int32_t m_nFirstSurface = 0, m_nSurfaces = 0;
    int32_t m_nFirstBrush = 0, m_nBrushes = 0;
};

struct BspBrush
{
    int32_t m_nFirstSide = 0, m_nSides = 0;
    int32_t m_nShader = 0;
};

struct BspBrushSide
{
    int32_t m_nPlane = 0; // its normal points out of the brush
    int32_t m_nShader = 0;
};

struct BspShader
{
    std::string m_Name; // cut at the first NUL
    int32_t m_nSurfaceFlags = 0;
    int32_t m_nContentFlags = 0;
};

struct BspVertex
{
    std::array<float, 3> m_Position{};
    std::array<float, 3> m_Normal{};
    std::array<uint8_t, 4> m_Colour{};
};

enum BspSurfaceType
{
    BSP_SURFACE_POLYGON = 1,
    BSP_SURFACE_PATCH = 2,
    BSP_SURFACE_MESH = 3,
    BSP_SURFACE_BILLBOARD = 4,
};

struct BspSurface
{
    int32_t m_nShader = 0;
    int32_t m_nType = 0;
    int32_t m_nFirstVertex = 0, m_nVertices = 0;
    int32_t m_nFirstMeshIndex = 0, m_nMeshIndices = 0;
    std::array<int32_t, 2> m_PatchSize{}; // width, height of a patch's control grid
};

// Content and surface flags the import reads.
constexpr int32_t kBspContentsSolid = 1;
constexpr int32_t kBspContentsLava = 8;
constexpr int32_t kBspContentsSlime = 16;
constexpr int32_t kBspContentsWater = 32;
constexpr int32_t kBspContentsFog = 64;
constexpr int32_t kBspContentsPlayerClip = 0x10000;
constexpr int32_t kBspContentsDetail = 0x8000000;
constexpr int32_t kBspSurfaceSky = 0x4;

// One entity: its "key" "value" pairs in file order.
struct BspEntity
{
    std::vector<std::pair<std::string, std::string>> m_Pairs;
    // The value of key, or null.
    const std::string* Find(const std::string& key) const;
};

struct BspFile
{
    std::string m_Entities; // the entity text
    std::vector<BspShader> m_Shaders;
    std::vector<BspPlane> m_Planes;
    std::vector<BspNode> m_Nodes;
    std::vector<BspLeaf> m_Leaves;
    std::vector<int32_t> m_LeafSurfaces;
    std::vector<int32_t> m_LeafBrushes;
    std::vector<BspModel> m_Models;
    std::vector<BspBrush> m_Brushes;
    std::vector<BspBrushSide> m_BrushSides;
    std::vector<BspVertex> m_Vertices;
    std::vector<int32_t> m_MeshIndices;
    std::vector<BspSurface> m_Surfaces;
    // The visibility lump: m_nClusters rows of m_nRowBytes bytes, bit c of
    // row r (byte c / 8, bit c % 8) set when cluster r may see cluster c.
    // Both 0 when the map has none: every cluster sees every other.
    int32_t m_nClusters = 0;
    int32_t m_nRowBytes = 0;
    std::vector<uint8_t> m_Visibility;
};

// Whether the bytes start as a BSP file does ("IBSP").
bool LooksLikeBsp(const uint8_t* data, size_t size);

// Reads a whole .bsp file from memory. False, with one line in error (no
// file name: the caller adds it), when the bytes are not a sound IBSP 46 map.
bool ReadBsp(const uint8_t* data, size_t size, BspFile& bsp, std::string& error);

// Parses the entity text into entities. False, with one line in error, on
// text that is not a list of { "key" "value" ... } blocks.
bool ParseBspEntities(const std::string& text, std::vector<BspEntity>& entities, std::string& error);

// The leaf that holds point (map units), down the tree from node 0 of a map
// ReadBsp read: front where normal . point >= distance, as the tree's own
// convention says. A point on a plane goes to the front.
int32_t BspLeafAt(const BspFile& bsp, const std::array<double, 3>& point);
