// Temporary files for tests: a folder of the test's own, and a file holding a
// given text, each removed with everything in it when it goes. The folder's
// name is made unique by mkdtemp, so test programs and tests run side by side
// never meet in one.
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

    // A file holding `text` byte for byte, in a folder of its own.
    class TempFile
    {
    public:
        explicit TempFile(const std::string& text, const std::string& name = "level.mod");

        const char* Path() const { return m_Path.c_str(); }

    private:
        TempFolder m_Folder;
        std::string m_Path;
    };
}
