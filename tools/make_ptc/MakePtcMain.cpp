// make_ptc FOLDER OUTPUT [--always-crc NAME]...
// Writes the updater's file list for the tree below FOLDER (OUTPUT itself is left out).

#include "tools/make_ptc/PtcWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: make_ptc FOLDER OUTPUT [--always-crc NAME]...\n");
        return 2;
    }
    PtcScanOptions options;
    for (int i = 3; i < argc; ++i)
    {
        // The option can be repeated and takes the next argument as its name. As the last argument
        // it has no name and falls through to the error below.
        if (std::strcmp(argv[i], "--always-crc") == 0 && i + 1 < argc)
        {
            options.mAlwaysCrc.insert(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "make_ptc: unknown argument %s\n", argv[i]);
        return 2;
    }
    // The path is resolved so that it does not depend on how OUTPUT was typed; the file need not
    // exist yet.
    options.mSkip.insert(std::filesystem::weakly_canonical(argv[2]));

    std::vector<PtcFolderEntry> folders;
    std::string error;
    // The list is written only if the scan succeeded, and whichever step fails leaves its reason
    // in error.
    if (!PtcScanTree(argv[1], options, folders, error) || !PtcWriteFile(argv[2], folders, error))
    {
        std::fprintf(stderr, "make_ptc: %s\n", error.c_str());
        return 1;
    }
    size_t files = 0;
    for (const PtcFolderEntry& folder : folders)
    {
        files += folder.mFiles.size();
    }
    std::printf("make_ptc: %zu folders, %zu files\n", folders.size(), files);
    return 0;
}
