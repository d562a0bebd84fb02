#pragma once
// What the file-reading fuzz programs share: the loose-file set-up and the input written as a
// file, so each reader is fuzzed through the same path the game loads it by.

#include "corvalib/Io/WFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Headless, files from the working folder, and no assertion for a missing file (refused
// inputs are expected).
inline void FuzzInitFiles()
{
    setenv("VESK_HEADLESS", "1", 0);
    WFile::Init();
    WFile::SetAutoAssert(false);
    WFile::AddSearchDir("", false);
}

// Writes the input as `fileName` in the working folder. False for an input over 1 MiB (not worth
// the time) or one that could not be written.
inline bool FuzzWriteInput(const char* fileName, const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return false;
    return WFile::SaveFile(fileName, data, static_cast<int32_t>(size), true) == 0;
}

// Reads a text a reader handed out to its end (null: nothing), so that the sanitizer sees a text
// that runs past its file.
inline size_t FuzzTouchText(const char* text)
{
    volatile size_t length = text ? std::strlen(text) : 0;
    return length;
}
