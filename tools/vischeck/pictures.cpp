// quorlin-vischeck's pictures (see pictures.h).
#include "tools/vischeck/pictures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "objects/camera.h"
#include "objects/viewer.h"
#include "world/cell.h"

namespace Vischeck
{
    const int kWindowSize = Viewer::kWindowSize;
}

namespace
{
    // A cell's pixel code: its index plus one, so that 0 is no cell at all
    // (out through an unlinked opening, or past the far plane).
    void SetCodeColour(size_t index)
    {
        const uint32_t code = uint32_t(index + 1);
        glColor3ub(GLubyte(code & 0xff), GLubyte((code >> 8) & 0xff), GLubyte((code >> 16) & 0xff));
    }

    // A colour a person can tell apart from its neighbours' (hues a golden
    // angle apart), never magenta, which marks the missed pixels.
    void PaletteColour(size_t index, float rgb[3])
    {
        // 0.8 of the hue circle stops short of magenta.
        const float hue = std::fmod(float(index) * 0.618034f, 1.0f) * 0.8f * 6.0f;
        const float saturation = 0.7f;
        const float shift[3] = {5.0f, 3.0f, 1.0f}; // red, green, blue of the usual HSV formula
        for (int c = 0; c < 3; ++c)
        {
            const float k = std::fmod(shift[c] + hue, 6.0f);
            rgb[c] = 1.0f - saturation * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
        }
    }
}

Vischeck::CellPictures::CellPictures(const std::vector<Cell>& cells, Camera& camera)
    : m_Cells(cells), m_Camera(camera), m_Rgb(size_t(kWindowSize) * size_t(kWindowSize) * 3)
{
}

// The shell's frame set-up: clear, the camera's view, then light 0 given
// after the view so that it stays fixed in the level.
void Vischeck::CellPictures::BeginFrame(bool lit)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_Camera.ApplyView();
    glLightfv(GL_LIGHT0, GL_POSITION, Viewer::kLightPosition);
    glEnable(GL_LIGHT0);
    if (lit)
    {
        glEnable(GL_LIGHTING);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    else
    {
        // Codes must reach the colour buffer unchanged.
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
    }
}

void Vischeck::CellPictures::DrawCodes(const std::vector<char>* only, bool reversed)
{
    BeginFrame(false);
    for (size_t n = 0; n < m_Cells.size(); ++n)
    {
        const size_t i = reversed ? m_Cells.size() - 1 - n : n;
        if (only && !(*only)[i])
            continue;
        SetCodeColour(i);
        m_Cells[i].Draw();
    }
}

void Vischeck::CellPictures::DrawLit(const std::vector<char>* only)
{
    BeginFrame(true);
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        if (only && !(*only)[i])
            continue;
        float rgb[3];
        PaletteColour(i, rgb);
        glColor3fv(rgb);
        m_Cells[i].Draw();
    }
}

std::vector<uint8_t>& Vischeck::CellPictures::ReadRgb()
{
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowSize, kWindowSize, GL_RGB, GL_UNSIGNED_BYTE, m_Rgb.data());
    return m_Rgb;
}

void Vischeck::CellPictures::ReadCodes(std::vector<uint32_t>& codes)
{
    ReadRgb();
    codes.resize(size_t(kWindowSize) * size_t(kWindowSize));
    const uint32_t limit = uint32_t(m_Cells.size());
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const uint8_t* p = &m_Rgb[i * 3];
        const uint32_t code = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        // A code past the last cell can only come from a colour buffer that
        // does not keep 8 bits a channel.
        codes[i] = code <= limit ? code : 0;
    }
}

bool Vischeck::WritePpm(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    // OpenGL's rows run bottom-up, the file's top-down.
    bool ok = true;
    for (int row = height - 1; row >= 0 && ok; --row)
        ok = std::fwrite(&rgb[size_t(row) * size_t(width) * 3], 3, size_t(width), file) == size_t(width);
    return std::fclose(file) == 0 && ok;
}
