// Little-endian encoding of the replay file's fields.
//
// The file layout is fixed whatever the host's byte order, so every field is
// packed and unpacked byte by byte; no structure is ever written whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ReplayBytes
{
    inline void PutInt16(uint8_t* p, int16_t value)
    {
        const uint16_t bits = uint16_t(value);
        p[0] = uint8_t(bits);
        p[1] = uint8_t(bits >> 8);
    }

    inline void PutInt32(uint8_t* p, int32_t value)
    {
        const uint32_t bits = uint32_t(value);
        p[0] = uint8_t(bits);
        p[1] = uint8_t(bits >> 8);
        p[2] = uint8_t(bits >> 16);
        p[3] = uint8_t(bits >> 24);
    }

    inline void PutFloat(uint8_t* p, float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        PutInt32(p, int32_t(bits));
    }

    inline int16_t GetInt16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

    inline int32_t GetInt32(const uint8_t* p)
    {
        return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
    }

    inline float GetFloat(const uint8_t* p)
    {
        const uint32_t bits = uint32_t(GetInt32(p));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    inline bool WriteInt32(FILE* pFile, int32_t value)
    {
        uint8_t bytes[4];
        PutInt32(bytes, value);
        return std::fwrite(bytes, sizeof bytes, 1, pFile) == 1;
    }

    inline bool ReadInt32(FILE* pFile, int32_t& value)
    {
        uint8_t bytes[4];
        if (std::fread(bytes, sizeof bytes, 1, pFile) != 1)
            return false;
        value = GetInt32(bytes);
        return true;
    }

    inline bool WriteFloat(FILE* pFile, float value)
    {
        uint8_t bytes[4];
        PutFloat(bytes, value);
        return std::fwrite(bytes, sizeof bytes, 1, pFile) == 1;
    }

    inline bool ReadFloat(FILE* pFile, float& value)
    {
        uint8_t bytes[4];
        if (std::fread(bytes, sizeof bytes, 1, pFile) != 1)
            return false;
        value = GetFloat(bytes);
        return true;
    }

    // Bytes between the read position and the end of the file, or -1 when
    // the stream cannot tell (it is not a seekable file).
    inline long BytesLeft(FILE* pFile)
    {
        const long position = std::ftell(pFile);
        if (position < 0 || std::fseek(pFile, 0, SEEK_END) != 0)
            return -1;
        const long end = std::ftell(pFile);
        if (std::fseek(pFile, position, SEEK_SET) != 0 || end < position)
            return -1;
        return end - position;
    }
}
