#pragma once
// A block archive: a file of files that lies whole in memory and hands its entries out in place.
// WPackedBlockFile is the one concrete kind. Main thread only.

#include <cstdint>

class WBlockFile
{
public:
    WBlockFile() = default;
    WBlockFile(const WBlockFile&) = delete;
    WBlockFile& operator=(const WBlockFile&) = delete;
    virtual ~WBlockFile();

    // Takes an archive image of `length` bytes that lies whole in memory. The image is checked
    // before it is taken; false (with a log line) when it is refused, and the image then stays
    // with the caller. On success the archive owns the image until Release.
    virtual bool Attach(const void* image, int32_t length, bool loadedThroughWFile) = 0;
    // Gives the image and everything made from it back.
    virtual void Release() = 0;
    // 0 with the entry's bytes in place, or -1. Names compare with ComparePaths.
    virtual int Find(const char* path, const void** outData, int32_t* outLength) = 0;
    // Copies an entry into the caller's buffer: 0, or -1 when it is missing or the buffer is
    // too small ("destSize >= *outLen"; nothing is copied then). *outLength receives the entry's
    // length whenever the entry exists.
    virtual int CopyEntry(const char* path, void* dest, int32_t destSize, int32_t* outLength);
};
