// Temporary files for tests: mkdtemp names the folder, and the folder goes
// with everything written into it, even by a test that stopped half way.
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <vector>

namespace testkit
{
    TempFolder::TempFolder()
    {
        const std::string pattern = testing::TempDir() + "quorlin-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        m_bMade = mkdtemp(name.data()) != nullptr;
        if (m_bMade)
            m_Path = name.data();
        else
        {
            m_Path = pattern;
            ADD_FAILURE() << "cannot make a folder from " << pattern << ": " << std::strerror(errno);
        }
    }

    TempFolder::~TempFolder()
    {
        if (!m_bMade)
            return;
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
    }

    TempFile::TempFile(const std::string& text, const std::string& name) : m_Path(m_Folder.File(name))
    {
        std::ofstream out(m_Path, std::ios::binary);
        out << text;
        EXPECT_TRUE(out.flush()) << "cannot write " << m_Path;
    }
}
