/*
 * Owns one patched file buffer together with its length: Load drops the old buffer before it
 * reads, moves empty their source so that a single owner frees it, and HoldsText uses the length
 * as its bound.
 */
#include "corvalib/Io/WSlkImage.h"

#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"

#include <cstring>
#include <string>
#include <utility>

WSlkImage::WSlkImage(WSlkImage&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mLength(std::exchange(other.mLength, 0))
{
}

WSlkImage& WSlkImage::operator=(WSlkImage&& other) noexcept
{
    // Moving an image onto itself would otherwise free its own buffer and leave it empty.
    if (this != &other)
    {
        Free();
        mData = std::exchange(other.mData, nullptr);
        mLength = std::exchange(other.mLength, 0);
    }
    return *this;
}

WSlkImage::~WSlkImage()
{
    Free();
}

bool WSlkImage::Load(const char* fileName, bool addSlbExtension, const SlkSettledReader& reader)
{
    Free();
    if (!fileName || fileName[0] == '\0')
        return false;
    std::string name = fileName;
    if (addSlbExtension && name.find('.') == std::string::npos)
        name += ".slb";

    return LoadPatchedCopy(name.c_str(), &mData, &mLength, reader) == SlkLoadResult::Loaded;
}

void WSlkImage::Free()
{
    if (mData)
        WFile::FreeFile(mData);
    mData = nullptr;
    mLength = 0;
}

bool WSlkImage::HoldsText(const char* text) const
{
    if (!text || !mData)
        return false;
    const auto begin = reinterpret_cast<uintptr_t>(mData);
    const auto at = reinterpret_cast<uintptr_t>(text);
    if (at < begin || at >= begin + static_cast<uintptr_t>(mLength))
        return false;
    // The search covers just the bytes left: a text at offset 90 of a 100-byte image must have its
    // NUL within 10 bytes.
    return std::memchr(text, 0, begin + static_cast<uintptr_t>(mLength) - at) != nullptr;
}
