// Recording stand-in for OpenGL, GLU and GLUT.
//
// Unit tests link this library instead of the real ones. Every entry point the
// project calls appends one GLCall to a list that the test reads back, so a
// test can check the exact calls an operation makes, their order and their
// arguments. Numeric arguments are kept as doubles (exact for every float and
// 32-bit integer); the values behind vector arguments (glLightfv, glNormal3fv,
// ...) are appended after the scalar ones; other pointers are kept apart.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

struct GLCall
{
    std::string name;
    std::vector<double> args;
    std::vector<const void*> ptrs;

    // "glEnable(2896)", "glLightfv(16384, 4611, 5, 2, 5, 1)"
    std::string Text() const;
};

namespace glrecord
{
    std::vector<GLCall>& Calls();
    void Reset();

    // The calls as text, one entry per call.
    std::vector<std::string> Texts();

    // Builds the text of an expected call.
    std::string Call(const char* name, std::initializer_list<double> args = {});

    // Number of recorded calls with this name.
    int Count(const char* name);

    // Callbacks registered through the GLUT registration functions, so that a
    // test can play the window framework.
    extern void (*g_pfnKeyboard)(unsigned char, int, int);
    extern void (*g_pfnKeyboardUp)(unsigned char, int, int);
    extern void (*g_pfnSpecial)(int, int, int);
    extern void (*g_pfnSpecialUp)(int, int, int);
}
