/*
 * Copies an archive entry into the caller's memory on top of Find, which each concrete archive
 * supplies.
 */
#include "corvalib/Io/WBlockFile.h"

#include "corvalib/Debug/WLog.h"

#include <cstring>

WBlockFile::~WBlockFile() = default;

int WBlockFile::CopyEntry(const char* path, void* dest, int32_t destSize, int32_t* outLength)
{
    const void* data = nullptr;
    int32_t length = 0;
    if (Find(path, &data, &length) != 0)
        return -1;
    if (outLength)
        *outLength = length;
    WASSERT_TEXT(dest != nullptr, "dest != NULL");
    WASSERT_TEXT(destSize >= length, "destSize >= *outLen");
    if (!dest || destSize < length)
        return -1;
    // An empty entry succeeds without a copy, so its data pointer is not used.
    if (length > 0)
        std::memcpy(dest, data, static_cast<size_t>(length));
    return 0;
}
