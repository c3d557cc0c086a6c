// Temporary files for tests: a folder of the test's own, and a file holding a
// given text, each removed (the folder with everything in it) when it goes.
// Their names are made unique by mkdtemp and mkstemps, so test programs and
// tests run side by side never meet in one.
#pragma once

#include <string>

namespace testkit
{
    class TempFolder
    {
    public:
        // Makes a fresh folder under GoogleTest's temporary folder. If none can
        // be made the running test fails, and paths in it name a folder that
        // does not exist, so nothing is written elsewhere.
        TempFolder();
        ~TempFolder();
        TempFolder(const TempFolder&) = delete;
        TempFolder& operator=(const TempFolder&) = delete;

        const std::string& Path() const { return m_Path; }
        // The path of `name` in the folder; makes nothing.
        std::string File(const std::string& name) const { return m_Path + "/" + name; }

    private:
        std::string m_Path;
        bool m_bMade = false;
    };

    // A file holding `text` byte for byte, under GoogleTest's temporary
    // folder, whose name ends in "-" and `name`. A file alone is much quicker
    // to make and remove than a folder, which counts in tests that load
    // hundreds of small levels.
    class TempFile
    {
    public:
        explicit TempFile(const std::string& text, const std::string& name = "level.mod");
        ~TempFile();
        TempFile(const TempFile&) = delete;
        TempFile& operator=(const TempFile&) = delete;

        const char* Path() const { return m_Path.c_str(); }

    private:
        std::string m_Path;
        bool m_bMade = false;
    };
}
