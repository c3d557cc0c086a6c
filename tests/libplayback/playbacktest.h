// Helpers shared by the playback tests: whole-file reads and writes, the
// little-endian bytes the file should hold, and the shell's bindings.
#pragma once

#include "libplayback/keyboard.h"

#include "glrecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace playbacktest
{
    using Bytes = std::vector<uint8_t>;

    // Reads the whole file as raw bytes; a missing or unreadable file gives an empty vector,
    // because the stream fails and both iterators compare equal at once.
    inline Bytes ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    inline void WriteBytes(const std::string& path, const Bytes& bytes)
    {
        // Truncating means a shorter vector replaces the old file completely rather than leaving
        // its tail behind.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Little-endian, low byte first: 0x1234 gives 0x34 then 0x12. Bits above the sixteenth are
    // dropped.
    inline void Add16(Bytes& bytes, int value)
    {
        bytes.push_back(uint8_t(value & 0xFF));
        bytes.push_back(uint8_t((value >> 8) & 0xFF));
    }

    // Takes an int64_t so that unsigned 32-bit values such as float bits pass through unchanged.
    // It writes four bytes, low first: 1 gives 01 00 00 00.
    inline void Add32(Bytes& bytes, int64_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t((value >> shift) & 0xFF));
    }

    inline void AddFloat(Bytes& bytes, float value)
    {
        // memcpy copies the float's bit pattern without breaking aliasing rules. With IEEE floats,
        // 1.0f becomes 0x3F800000 and is written as 00 00 80 3F.
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Add32(bytes, bits);
    }

    inline void AddText(Bytes& bytes, const char* pText, size_t size)
    {
        bytes.insert(bytes.end(), pText, pText + size);
    }

    inline Bytes Magic()
    {
        Bytes bytes;
        // The size is given explicitly because the literal holds embedded zero bytes, which a
        // length found by strlen would cut off.
        AddText(bytes, "PLAYBACK\0\0\0\1\0\0\0\1", 16);
        return bytes;
    }

    inline Bytes Trailer()
    {
        Bytes bytes;
        // The fifteen visible characters plus the literal's terminating zero make up the sixteen
        // bytes.
        AddText(bytes, "PLAYBACK SORTED", 16);
        return bytes;
    }

    inline uint32_t Bits(float value)
    {
        // Axes are compared by their bits rather than by value, so 0.0f and -0.0f count as
        // different states.
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    // The shell's bindings: walk, turn, climb, then the four press actions.
    inline void BindShellActions(GameController* pController)
    {
        // Ids 0 to 2 are axes and ids 3 to 6 are press actions. ActionState::Of reads exactly
        // these ids.
        pController->AddAxisAction(0, KEY_W, KEY_S);
        pController->AddAxisAction(1, KEY_A, KEY_D);
        pController->AddAxisAction(2, KEY_Q, KEY_E);
        pController->AddPressAction(3, KEY_C);
        pController->AddPressAction(4, KEY_R);
        pController->AddPressAction(5, KEY_L);
        pController->AddPressAction(6, KEY_P);
    }

    // What the shell reads of a controller in one frame.
    struct ActionState
    {
        uint32_t m_aAxisBits[3];
        bool m_abPressed[4];

        // Takes a snapshot so that tests can compare a controller's state before and after a call
        // with a single EXPECT_EQ.
        static ActionState Of(const GameController& controller)
        {
            ActionState state;
            for (int16_t i = 0; i < 3; ++i)
                state.m_aAxisBits[i] = Bits(controller.GetAxis(i));
            for (int16_t i = 0; i < 4; ++i)
                state.m_abPressed[i] = controller.WasPressed(int16_t(3 + i));
            return state;
        }

        bool operator==(const ActionState& other) const
        {
            return std::memcmp(m_aAxisBits, other.m_aAxisBits, sizeof m_aAxisBits) == 0 &&
                   std::memcmp(m_abPressed, other.m_abPressed, sizeof m_abPressed) == 0;
        }
    };

    // gtest finds this function through argument-dependent lookup and uses it to print an
    // ActionState when a comparison fails.
    inline void PrintTo(const ActionState& state, std::ostream* pOut)
    {
        *pOut << "axes bits " << std::hex << state.m_aAxisBits[0] << " " << state.m_aAxisBits[1] << " "
              << state.m_aAxisBits[2] << std::dec << " pressed " << state.m_abPressed[0] << state.m_abPressed[1]
              << state.m_abPressed[2] << state.m_abPressed[3];
    }

    // Plays GLUT's keyboard callbacks.
    inline void KeyDown(unsigned char c) { glrecord::g_pfnKeyboard(c, 0, 0); }
    // Calls glrecord's stored key-up callback with the mouse position at 0, 0.
    inline void KeyUp(unsigned char c) { glrecord::g_pfnKeyboardUp(c, 0, 0); }
}
