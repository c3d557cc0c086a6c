// The scratch file a fuzz target hands its input through, for code that reads
// a file by name (the level reader, the replay). One file per process, in
// memory where /dev/shm allows, removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzz
{
    // The file's path; PrepareScratchFile must have been called.
    inline std::string& ScratchPath()
    {
        static std::string s_Path;
        return s_Path;
    }

    // Names the file, "quorlin-<name>-<pid><extension>", once per process.
    inline void PrepareScratchFile(const char* name, const char* extension)
    {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        ScratchPath() = std::string(dir) + "/quorlin-" + name + "-" + std::to_string(getpid()) + extension;
        std::atexit([] { std::remove(ScratchPath().c_str()); });
    }

    // Writes the input as the whole file; false when it could not be written.
    inline bool WriteScratchFile(const uint8_t* data, size_t size)
    {
        std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
        if (!file)
            return false;
        const bool written = std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }
}
