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
#include "tools/level/printable.h"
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

    // The usage, then what was wrong with the command line, last, where the
    // eye ends up.
    int Usage(const std::string& reason)
    {
        PrintUsage(std::cerr);
        std::cerr << "quorlin-level gen: " << reason << "\n";
        return 2;
    }

    // The words a level option took, quoted for a message.
    std::string Words(char** words, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i == 0 ? "'" : " '") + PrintableText(words[i]) + "'";
        return text;
    }

    const char* const kOneLevel = "only one of --shipped, --grid, --staggered, --shape and --map-only";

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
        else if ((std::strcmp(argv[i], "--map-only") == 0 || std::strcmp(argv[i], "--shipped") == 0 ||
                  std::strcmp(argv[i], "--grid") == 0 || std::strcmp(argv[i], "--staggered") == 0 ||
                  std::strcmp(argv[i], "--shape") == 0) &&
                 haveLevel)
        {
            return Usage(kOneLevel);
        }
        else if (std::strcmp(argv[i], "--map-only") == 0)
        {
            mapOnly = true;
            level = MakeTestLevel();
            haveLevel = true;
        }
        else if (std::strcmp(argv[i], "--shipped") == 0)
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
                return Usage("--shuffle wants a whole number from 0 to 4294967295, not " + Words(argv + i + 1, 1));
            }
            shuffle = true;
            ++i;
        }
        else if (std::strcmp(argv[i], "--grid") == 0 || std::strcmp(argv[i], "--staggered") == 0)
        {
            int columns = 0, rows = 0;
            if (i + 2 >= argc)
            {
                return Usage(std::string(argv[i]) + " wants two numbers, N and M");
            }
            if (!ReadSize(argv[i + 1], columns) || !ReadSize(argv[i + 2], rows))
            {
                return Usage(std::string(argv[i]) + " wants two whole numbers from 1 to 400, not " +
                             Words(argv + i + 1, 2));
            }
            level = argv[i][2] == 'g' ? MakeGridLevel(columns, rows) : MakeStaggeredGridLevel(columns, rows);
            haveLevel = true;
            i += 2;
        }
        else if (std::strcmp(argv[i], "--shape") == 0)
        {
            if (i + 1 >= argc)
            {
                return Usage(std::string("--shape wants a name: ") + ShapeNames());
            }
            if (!MakeShapeLevel(argv[++i], level))
            {
                return Usage("no shape " + Words(argv + i, 1) + "; the shapes are " + ShapeNames());
            }
            haveLevel = true;
        }
        else
        {
            if (std::strcmp(argv[i], "--shuffle") == 0)
            {
                return Usage(shuffle ? "--shuffle is given twice" : "--shuffle wants a seed");
            }
            return Usage("unexpected " + Words(argv + i, 1));
        }
    }
    if (!haveLevel)
    {
        return Usage("no level asked for: --shipped, --grid N M, --staggered N M, --shape NAME or --map-only");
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
