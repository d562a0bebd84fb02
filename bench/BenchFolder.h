// The benchmark program's own folder under /tmp, for the data it writes: made at its first use
// and removed, with everything in it, when the program ends, so that no run leaves files in the
// folder it was started from.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h> // mkdtemp

inline const std::string& BenchFolder()
{
    struct Folder
    {
        Folder()
        {
            char pattern[] = "/tmp/vesk-bench-XXXXXX";
            const char* made = mkdtemp(pattern);
            if (!made)
                std::abort();
            mPath = made;
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(mPath, ignored);
        }
        std::string mPath;
    };
    static const Folder folder;
    return folder.mPath;
}
