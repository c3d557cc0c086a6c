// quorlin-vischeck's pictures: the level drawn with the shell's camera and
// frame set-up, each cell in a flat colour of its own, and read back.
//
// The code pictures give every cell a colour that encodes its index, so that
// reading the colour buffer back names the cell seen at every pixel; they are
// unlit, so the codes reach the buffer unchanged. The lit pictures, saved for
// a person to look at, give every cell a palette colour told apart from its
// neighbours' and light it as the shell does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Camera;
class Cell;

namespace Vischeck
{
    // The shell's window, square.
    extern const int kWindowSize;

    class CellPictures
    {
    public:
        CellPictures(const std::vector<Cell>& cells, Camera& camera);

        // Every cell, or with only set only those it flags, in its code
        // colour, in index order or the reverse, which decides faces that
        // meet at equal depth the other way.
        void DrawCodes(const std::vector<char>* only, bool reversed);
        // Every cell, or only those flagged, lit, in its palette colour.
        void DrawLit(const std::vector<char>* only);

        // The code of the cell seen at every pixel, bottom row first: its
        // index plus one, 0 where no cell is seen.
        void ReadCodes(std::vector<uint32_t>& codes);
        // The picture's colours, three bytes a pixel, bottom row first.
        std::vector<uint8_t>& ReadRgb();

    private:
        void BeginFrame(bool lit);

        const std::vector<Cell>& m_Cells;
        Camera& m_Camera;
        std::vector<uint8_t> m_Rgb;
    };

    // Writes the picture as a binary PPM file, top row first.
    bool WritePpm(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height);
}
