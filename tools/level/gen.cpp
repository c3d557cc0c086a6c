// quorlin-level gen: writes a level model file to standard output.
//
//   quorlin-level gen --shipped [--map]      the shipped level (levels/TestLevel.mod)
//   quorlin-level gen --grid N M [--map]     N x M rooms joined by corridors
//   quorlin-level gen --staggered N M [--map]  the same, doorways seldom in line
//   quorlin-level gen --map-only             only the map of the shipped level
//   quorlin-level gen --shape NAME [--map]   a level of openings of many sizes (see ShapeNames)
//   --shuffle SEED                           the records in a seeded random order
//
// --map also prints a top-down map of the level on standard error.
#include "tools/level/gen.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "libutil/argnumber.h"
#include "tools/level/output.h"
#include "world/boxlevel.h"

namespace
{
    void PrintUsage(std::ostream& out)
    {
        out << "usage: quorlin-level gen --shipped [--map] > TestLevel.mod\n"
               "       quorlin-level gen --grid N M [--map] > grid.mod   (1 <= N, M <= 400)\n"
               "       quorlin-level gen --staggered N M [--map] > grid.mod\n"
               "       quorlin-level gen --map-only\n"
               "       quorlin-level gen --shape NAME [--map] > shape.mod   (NAME: "
            << ShapeNames()
            << ")\n"
               "       --shuffle SEED puts the records in a seeded random order\n";
    }

    int Usage()
    {
        PrintUsage(std::cerr);
        return 2;
    }

    // A grid's number of columns or rows.
    bool ReadSize(const char* text, int& value)
    {
        long number = 0;
        if (!ParseLong(text, 1, 400, number))
        {
            return false;
        }
        value = int(number);
        return true;
    }
}

int RunGen(int argc, char** argv)
{
    bool map = false, mapOnly = false, haveLevel = false, shuffle = false;
    unsigned long seed = 0;
    BoxLevel level;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            PrintUsage(std::cout);
            return OutputWritten("quorlin-level gen") ? 0 : 2;
        }
        else if (std::strcmp(argv[i], "--map") == 0)
        {
            map = true;
        }
        else if (std::strcmp(argv[i], "--map-only") == 0 && !haveLevel)
        {
            mapOnly = true;
            level = MakeTestLevel();
            haveLevel = true;
        }
        else if (std::strcmp(argv[i], "--shipped") == 0 && !haveLevel)
        {
            level = MakeTestLevel();
            haveLevel = true;
        }
        else if (std::strcmp(argv[i], "--shuffle") == 0 && i + 1 < argc && !shuffle)
        {
            char* end = nullptr;
            errno = 0;
            seed = std::strtoul(argv[i + 1], &end, 10);
            if (end == argv[i + 1] || *end != '\0' || errno != 0 || seed > 0xffffffffUL || argv[i + 1][0] == '-')
            {
                return Usage();
            }
            shuffle = true;
            ++i;
        }
        else if ((std::strcmp(argv[i], "--grid") == 0 || std::strcmp(argv[i], "--staggered") == 0) && !haveLevel &&
                 i + 2 < argc)
        {
            int columns = 0, rows = 0;
            if (!ReadSize(argv[i + 1], columns) || !ReadSize(argv[i + 2], rows))
            {
                return Usage();
            }
            level = argv[i][2] == 'g' ? MakeGridLevel(columns, rows) : MakeStaggeredGridLevel(columns, rows);
            haveLevel = true;
            i += 2;
        }
        else if (std::strcmp(argv[i], "--shape") == 0 && !haveLevel && i + 1 < argc)
        {
            if (!MakeShapeLevel(argv[++i], level))
            {
                return Usage();
            }
            haveLevel = true;
        }
        else
        {
            return Usage();
        }
    }
    if (!haveLevel)
    {
        return Usage();
    }
    if (shuffle)
    {
        level.ShuffleCells(uint32_t(seed));
    }
    if (mapOnly)
    {
        std::cout << level.DrawMap();
        return OutputWritten("quorlin-level gen") ? 0 : 1;
    }
    std::string error;
    const bool made = level.Write(std::cout, error);
    if (!OutputWritten("quorlin-level gen"))
    {
        return 1;
    }
    if (!made)
    {
        std::cerr << "quorlin-level gen: " << (error.empty() ? std::string("cannot write the level") : error) << "\n";
        return 1;
    }
    if (map)
    {
        std::cerr << level.DrawMap();
    }
    return 0;
}
