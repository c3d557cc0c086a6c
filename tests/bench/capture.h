// What a report writes to a FILE, captured as text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

inline std::string CaptureReport(const std::function<void(FILE*)>& write)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    write(out);
    std::fclose(out);
    const std::string captured(text, size);
    std::free(text);
    return captured;
}
