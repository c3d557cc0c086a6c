// Quake III maps for the tests: a writer, the inverse of ReadBsp, and a small
// map built in code whose every leaf is known.
//
// The writer puts a banner after the header and the lumps in the reverse of
// their directory order, as map compilers do in their own ways, so that a
// reader that reads lumps in order or right after the header fails on it.
// What BspFile does not hold (effects, lightmaps, the light grid, texture
// coordinates) is written empty or zero.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/level/bspfile.h"

namespace testbsp
{
    // The bytes of an IBSP 46 file holding bsp, written as it is: nothing is
    // checked, so tests write damaged maps through it too. The visibility
    // lump is left out when m_nClusters and m_nRowBytes are both 0 and
    // m_Visibility is empty.
    std::vector<uint8_t> WriteBsp(const BspFile& bsp);

    // A small map of two storeys, in map units with z up, its tree made from
    // its brushes' faces so that every leaf is either inside a brush (solid,
    // cluster -1) or outside all of them.
    //
    // Inside a shell of 16-unit brushes, the space x 0..512, y 0..256,
    // z 0..304. A slab z 128..160 parts the lower storey from the upper room
    // (z 160..304, the whole plan), except for a shaft x 64..128, y 96..160
    // that joins them. The lower storey is two rooms, A (x 0..224) and
    // B (x 256..512), with a wall x 224..256 between them pierced by a window
    // y 96..160, z 32..96. A solid pillar x 384..416, y 96..160 stands in B
    // from floor to slab. The player starts in A at (112, 48, 24).
    //
    // As in the real maps, leaf 0 is an all-zero dummy no node names, and
    // after the world's leaves comes one leaf for brush model 1, a door in
    // the window (entity func_door, "model" "*1"), whose cluster is 0 but
    // which the tree does not reach. Every cluster sees every other. The
    // surfaces are one of each type: the floor of A (a polygon), a patch on
    // B's floor, a mesh and a billboard in the upper room, and the door's face.
    BspFile SmallBspRooms();
}
