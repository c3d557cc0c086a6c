// Helpers for the quorlin-level tests: scratch files and running a command
// with its standard output and error captured.
#pragma once

#include "tempfiles.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace leveltest
{
    // A file in a temporary folder of this test program's own, which goes
    // with everything in it when the program ends.
    inline std::string ScratchPath(const std::string& name)
    {
        static const testkit::TempFolder folder;
        return folder.File(name);
    }

    inline std::string WriteScratch(const std::string& name, const std::string& text)
    {
        const std::string path = ScratchPath(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    inline std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    inline std::string FixturePath(const std::string& name)
    {
        return std::string(QUORLIN_SOURCE_DIR) + "/tests/level/fixtures/" + name;
    }

    struct Run
    {
        int m_nStatus = -1;
        std::string m_Out, m_Err;
    };

    // Calls a command's entry point as the dispatcher does (the command's
    // name as argv[0]) with standard output and error captured.
    inline Run RunCommand(int (*command)(int, char**), std::vector<std::string> words)
    {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        std::ostringstream out, err;
        std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
        std::streambuf* savedErr = std::cerr.rdbuf(err.rdbuf());
        Run run;
        run.m_nStatus = command(int(words.size()), argv.data());
        std::cout.rdbuf(savedOut);
        std::cerr.rdbuf(savedErr);
        run.m_Out = out.str();
        run.m_Err = err.str();
        return run;
    }
}
