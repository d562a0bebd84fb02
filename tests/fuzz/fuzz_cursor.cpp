// The program's cursors: any bytes as a cursor image "res/cursor_N.bmp", loaded as resource
// cursor N and shown. Resource cursors are kept for the process's life, so each input takes
// the next number (up to the last resource number; after that the numbers repeat and are found
// in the cache).

#include "platform/win32/Win32CursorShapes.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace
{
uintptr_t gNextNumber = 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("res");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gNextNumber = gNextNumber % 0xFFFF + 1;
    const std::string path = "res/cursor_" + std::to_string(gNextNumber) + ".bmp";
    if (!FuzzWriteInput(path.c_str(), data, size))
        return 0;
    const win32::HCURSOR cursor = win32::LoadCursor(nullptr, win32::MAKEINTRESOURCE(gNextNumber));
    if (cursor)
    {
        win32::SetCursor(cursor);
        win32::SetCursor(nullptr);
        if (win32::DestroyCursor(cursor))
            __builtin_trap(); // resource cursors are shared
    }
    std::filesystem::remove(path);
    return 0;
}
