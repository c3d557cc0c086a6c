// Temporary files for tests: mkdtemp and mkstemps name them, and a folder goes
// with everything written into it, even by a test that stopped half way.
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace testkit
{
    TempFolder::TempFolder()
    {
        // GoogleTest's TempDir ends in a path separator. mkdtemp replaces the six X's.
        const std::string pattern = testing::TempDir() + "quorlin-XXXXXX";
        // mkdtemp rewrites the name in place, so it needs a writable buffer that ends in a NUL.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        m_bMade = mkdtemp(name.data()) != nullptr;
        if (m_bMade)
            m_Path = name.data();
        else
        {
            // Keeping the pattern, with its X's still in it, makes File() name paths under a
            // folder that does not exist.
            m_Path = pattern;
            ADD_FAILURE() << "cannot make a folder from " << pattern << ": " << std::strerror(errno);
        }
    }

    TempFolder::~TempFolder()
    {
        // Only a folder this object made is removed, never the unexpanded pattern.
        if (!m_bMade)
            return;
        std::error_code error;
        // The error_code overload keeps remove_all from throwing inside a destructor, and any
        // failure to remove is ignored.
        std::filesystem::remove_all(m_Path, error);
    }

    TempFile::TempFile(const std::string& text, const std::string& name)
    {
        const std::string suffix = "-" + name;
        const std::string pattern = testing::TempDir() + "quorlin-XXXXXX" + suffix;
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back('\0');
        // mkstemps leaves the last suffix.size() characters alone and replaces the six X's before
        // them. For "quorlin-XXXXXX-level.mod" that is 10 characters.
        const int file = mkstemps(path.data(), int(suffix.size()));
        m_bMade = file >= 0;
        // The path is kept even on failure, so the message below can name it.
        m_Path = path.data();
        if (!m_bMade)
        {
            ADD_FAILURE() << "cannot make a file from " << pattern << ": " << std::strerror(errno);
            return;
        }
        size_t written = 0;
        while (written < text.size())
        {
            const ssize_t count = write(file, text.data() + written, text.size() - written);
            // A write that a signal interrupted before any byte was written is tried again.
            if (count < 0 && errno == EINTR)
                continue;
            // A return of zero is treated as failure too, so the loop cannot spin forever without
            // making progress.
            if (count <= 0)
            {
                ADD_FAILURE() << "cannot write " << m_Path << ": " << std::strerror(errno);
                break;
            }
            // A short write carries on from the first byte not yet written.
            written += size_t(count);
        }
        // The file is closed even after a failed write. It stays on disk until the destructor
        // unlinks it.
        close(file);
    }

    TempFile::~TempFile()
    {
        if (m_bMade)
            unlink(m_Path.c_str());
    }
}
