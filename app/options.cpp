// The test bed's command line (see options.h).
#include "app/options.h"

#include "libutil/argnumber.h"

#include <cstdlib>
#include <cstring>

namespace
{
    // Reads an option from words[0] (its name) on, count words being left;
    // answers the number of words used, or -1 with a one-line reason.
    using OptionReader = int (*)(char** words, int count, ShellOptions& options, std::string& error);

    // m_szArguments is empty for an option that takes no value; the usage prints a space before it
    // only when it is not.
    struct Option
    {
        const char* m_szName;
        const char* m_szArguments;
        OptionReader m_pfnRead;
        const char* m_szHelp; // null for GLUT's options, listed together
    };

    // Takes its name and the word after it, and fails when that word is missing or is not a pass
    // that ParseVisibilityPass knows.
    int ReadPass(char** words, int count, ShellOptions& options, std::string& error)
    {
        if (count < 2 || !ParseVisibilityPass(words[1], options.m_Pass))
        {
            error = "--pass wants designed, exact or pvs";
            return -1;
        }
        return 2;
    }

    // Only records the request: parsing goes on, so a later mistake still gives COMMAND_ERROR.
    int ReadHelp(char**, int, ShellOptions& options, std::string&)
    {
        options.m_bHelp = true;
        return 1;
    }

    int ReadGlutFlag(char** words, int, ShellOptions& options, std::string&)
    {
        // Copied into a std::string, so GLUT later gets the word unchanged and in order.
        options.m_GlutArgs.push_back(words[0]);
        return 1;
    }

    int ReadGlutValue(char** words, int count, ShellOptions& options, std::string& error)
    {
        // A value option as the last word fails, naming the option.
        if (count < 2)
        {
            error = std::string(words[0]) + " wants a value";
            return -1;
        }
        options.m_GlutArgs.push_back(words[0]);
        options.m_GlutArgs.push_back(words[1]);
        return 2;
    }

    // Row order is the usage's order; a word matches only a name it equals exactly.
    const Option kOptions[] = {
        {"--start", "X Y Z [YAW]", ParseStart,
         "start at (X, Y, Z), turned YAW degrees (default 0: facing north, -z; 90: west)"},
        {"--pass", "designed|exact|pvs", ReadPass,
         "the visibility pass: the designed one (default), the exact one that misses nothing, or the map's own "
         "visibility (a level imported from a BSP map)"},
        {"--help", "", ReadHelp, "print this and exit"},
        {"-display", "DISPLAY", ReadGlutValue, nullptr},
        {"-geometry", "WxH+X+Y", ReadGlutValue, nullptr},
        {"-iconic", "", ReadGlutFlag, nullptr},
        {"-direct", "", ReadGlutFlag, nullptr},
        {"-indirect", "", ReadGlutFlag, nullptr},
        {"-gldebug", "", ReadGlutFlag, nullptr},
        {"-sync", "", ReadGlutFlag, nullptr},
    };

    // Printed after the options, one line each.
    const char* const kActions[] = {
        "keys:",
        "  w / s                walk forward / backward (10 units per second)",
        "  a / d                turn left / right (100 degrees per second)",
        "  q / e                move up / down (2 units per second)",
        "  c                    switch between the first-person view and the overview",
        "  r                    switch between drawing what the camera sees and every cell",
        "  l                    drop a sphere at the camera, in its cell",
        "  p                    bound, does nothing",
        "mouse:",
        "  left drag            overview: rotate",
        "  middle drag          overview: pan",
        "  left + middle drag   overview: zoom",
        "  right click          first: stop recording and replay the run from the start; second: quit",
    };
}

namespace
{
    // A word the C library reads whole as a number, though perhaps not a
    // finite float (nan, inf, 1e40): meant as a number, not as a file name.
    bool IsNumberWord(const char* word)
    {
        char* end = nullptr;
        // The number's value is not needed: end tells whether strtod read anything (end past word)
        // and whether it read all of it (*end is the terminator). "1e40" passes, "5x" does not.
        std::strtod(word, &end);
        return end != word && *end == '\0';
    }
}

int ParseStart(char** words, int count, ShellOptions& options, std::string& error)
{
    float* const coordinates[] = {&options.m_fStartX, &options.m_fStartY, &options.m_fStartZ};
    // words[1] to words[3] are X, Y and Z; i reaching count means a coordinate is missing.
    for (int i = 1; i <= 3; ++i)
    {
        if (i >= count || !ParseFloat(words[i], *coordinates[i - 1]))
        {
            error = "--start wants three numbers X Y Z, and a yaw in degrees after them if you like";
            // A word that is a number but not a finite one is named; a plain word such as "abc"
            // gets only the general reason.
            if (i < count && IsNumberWord(words[i]))
                error += std::string(": '") + words[i] + "' is not a finite number";
            return -1;
        }
    }
    options.m_bStart = true;
    // Reset so that a later --start given without a yaw does not keep the yaw of an earlier one.
    options.m_fStartYaw = 0.0f;
    // A number after Z is the yaw; anything else is the next word.
    if (count < 5)
        return 4;
    if (ParseFloat(words[4], options.m_fStartYaw))
        return 5;
    // A fourth word that is not a number is left for the next option: "--start 1 2 3 --pass exact"
    // uses four words and then reads --pass.
    if (IsNumberWord(words[4]))
    {
        error = std::string("--start: the yaw '") + words[4] + "' is not a finite number of degrees";
        return -1;
    }
    return 4;
}

CommandLine ParseCommandLine(int argc, char** argv, ShellOptions& options, std::string& error)
{
    for (int i = 1; i < argc;)
    {
        const Option* option = nullptr;
        for (const Option& candidate : kOptions)
        {
            // The table's names all differ, so at most one row matches.
            if (std::strcmp(argv[i], candidate.m_szName) == 0)
                option = &candidate;
        }
        if (option)
        {
            // The reader gets argv from its own name on, with the count of words left, and answers
            // how far to advance.
            const int used = option->m_pfnRead(argv + i, argc - i, options, error);
            if (used < 0)
                return COMMAND_ERROR;
            i += used;
            continue;
        }
        // A word that starts with a dash and is not in the table is refused; a lone "-" is taken
        // as a level name.
        if (argv[i][0] == '-' && argv[i][1] != '\0')
        {
            error = std::string("unknown option '") + argv[i] + "'";
            return COMMAND_ERROR;
        }
        // A second level name is refused, and both names appear in the reason.
        if (!options.m_LevelFile.empty())
        {
            error = "one level at a time: '" + options.m_LevelFile + "' and '" + argv[i] + "'";
            return COMMAND_ERROR;
        }
        options.m_LevelFile = argv[i++];
    }
    // Help is answered only after every word has been read, so a mistake anywhere on the line is
    // reported instead.
    return options.m_bHelp ? COMMAND_HELP : COMMAND_RUN;
}

void PrintUsage(FILE* out)
{
    std::fprintf(out, "usage: quorlin [LEVEL]");
    for (const Option& option : kOptions)
    {
        // Rows without help (GLUT's) are left out of the synopsis and summed up as "[GLUT
        // options]".
        if (option.m_szHelp)
            std::fprintf(out, " [%s%s%s]", option.m_szName, *option.m_szArguments ? " " : "", option.m_szArguments);
    }
    std::fprintf(out,
                 " [GLUT options]\n"
                 "Walks through a level of convex cells, drawing what the camera sees through the portals.\n"
                 "LEVEL is a level model file (default: TestLevel.mod in the working folder). Without --start\n"
                 "the camera starts at (-5, 3, 5), or at the first cell's centre when that cell does not hold it.\n"
                 "The run is recorded to poo.rpy in the working folder, and the start it was made from to\n"
                 "poo.rpy.start beside it (quorlin-bench timedemo replays it from there).\n"
                 "options:\n");
    std::string glut;
    for (const Option& option : kOptions)
    {
        if (option.m_szHelp)
        {
            const std::string words =
                std::string(option.m_szName) + (*option.m_szArguments ? " " : "") + option.m_szArguments;
            // The option and its arguments fill a column 20 characters wide, so the help lines
            // start level.
            std::fprintf(out, "  %-20s %s\n", words.c_str(), option.m_szHelp);
        }
        else
            glut += std::string(glut.empty() ? "" : ", ") + option.m_szName + (*option.m_szArguments ? " " : "") +
                    option.m_szArguments;
    }
    std::fprintf(out, "  GLUT options:        %s\n", glut.c_str());
    for (const char* line : kActions)
        std::fprintf(out, "%s\n", line);
}
