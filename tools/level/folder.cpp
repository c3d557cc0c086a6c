// Folders named where a file is wanted (see folder.h).
#include "tools/level/folder.h"

#include <sys/stat.h>

#include <iostream>

bool RefuseFolder(const char* program, const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    std::cerr << program << ": " << path << ": is a directory\n";
    return true;
}
