// Small level files for the world tests: unit-cube mesh records with chosen
// faces left open, and the loading of a damaged file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tempfiles.h"
#include "world/cell.h"
#include "world/levelbuild.h"

namespace levelfixtures
{
    // The faces of the unit cube [0, 1]^3 (shifted along x), counter-clockwise
    // seen from inside, over the vertices 0 (0,0,0), 1 (0,0,1), 2 (1,0,1),
    // 3 (1,0,0), 4 (0,1,0), 5 (1,1,0), 6 (1,1,1), 7 (0,1,1).
    enum CubeFace
    {
        FLOOR = 1,
        CEILING = 2,
        BACK = 4,   // z = 0
        FRONT = 8,  // z = 1
        LEFT = 16,  // x = 0
        RIGHT = 32, // x = 1
        ALL_FACES = 63
    };

    inline std::string CubeRecord(int faces, float offsetX = 0.0f, const std::string& name = "cube")
    {
        static const char* const kFaces[] = {"0 1 2 3", "4 5 6 7", "0 3 5 4", "1 7 6 2", "0 4 7 1", "3 2 6 5"};
        const float corners[8][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0},
                                     {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
        int count = 0;
        for (int f = 0; f < 6; ++f)
        {
            count += (faces >> f) & 1;
        }
        std::string text = "MESH " + name + "\n VERTICES 8\n NORMALS 0\n TEXCOORDS 0\n FACES " + std::to_string(count) +
                           "\n POSITIONS\n";
        for (const auto& c : corners)
        {
            text +=
                "  " + std::to_string(c[0] + offsetX) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
        }
        text += " NORMALLIST\n TEXCOORDLIST\n";
        for (int f = 0; f < 6; ++f)
        {
            if ((faces >> f) & 1)
            {
                std::string entries;
                for (char c : std::string(kFaces[f]))
                {
                    entries += c == ' ' ? std::string(" 0 0  ") : std::string(1, c);
                }
                text += " FACE 4 MATERIAL 0  " + entries + " 0 0\n";
            }
        }
        return text;
    }

    // Loads text as a level file that must be refused: no cells, and one
    // line on standard error that names the file. Answers that line.
    inline std::string RefusedLoad(const std::string& text)
    {
        const testkit::TempFile file(text, "bad.mod");
        std::vector<Cell> cells;
        testing::internal::CaptureStderr();
        const bool loaded = LoadLevel(file.Path(), cells);
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(cells.empty());
        EXPECT_NE(std::string::npos, error.find(std::string("Level file \"") + file.Path() + "\"")) << error;
        EXPECT_EQ(1, std::count(error.begin(), error.end(), '\n')) << error;
        return error;
    }
}
