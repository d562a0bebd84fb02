#pragma once
// A loaded relocatable data file (WSlkLoad.h) that keeps its length, so that readers can check
// the arrays and texts its records point at before they use them. The readers of sound lists,
// music themes and event mapsets hold their files this way. Main thread only.

#include "corvalib/Io/WSlkLoad.h"

#include <cstddef>
#include <cstdint>

// True when `count` records of `size` bytes from `first` lie wholly inside the `length` bytes
// from `begin` and `first` is aligned to `alignment`. A count of 0 holds with any pointer, null
// included; a negative count never does. Inline: readers check every record of large files.
inline bool ArrayLiesInside(const void* begin, size_t length, const void* first, int64_t count, size_t size,
                            size_t alignment)
{
    if (count == 0)
        return true;
    const auto low = reinterpret_cast<uintptr_t>(begin);
    const auto at = reinterpret_cast<uintptr_t>(first);
    if (count < 0 || !begin || size == 0 || at < low || at - low >= length)
        return false;
    if (alignment > 1 && at % alignment != 0)
        return false;
    return static_cast<uint64_t>(count) <= (length - (at - low)) / size;
}

class WSlkImage
{
public:
    WSlkImage() = default;
    WSlkImage(const WSlkImage&) = delete;
    WSlkImage& operator=(const WSlkImage&) = delete;
    WSlkImage(WSlkImage&& other) noexcept;
    WSlkImage& operator=(WSlkImage&& other) noexcept;
    ~WSlkImage();

    // Loads a private copy of the file (WFile::LoadFileCopy) and patches it. With
    // `addSlbExtension`, a name without any '.' gets ".slb", as WSlkLoad does. False, with the
    // image left empty, when the file is missing or its trailer is refused, or `reader` (see
    // LoadPatchedCopy) refuses it.
    bool Load(const char* fileName, bool addSlbExtension, const SlkSettledReader& reader = {});
    // Gives the buffer back (WFile::FreeFile).
    void Free();

    void* GetData() const { return mData; }
    int32_t GetLength() const { return mLength; }
    bool IsLoaded() const { return mData != nullptr; }

    // True when `count` records of `size` bytes from `first` lie wholly inside the file and
    // `first` is aligned to `alignment`. A count of 0 holds with any pointer, null included; a
    // negative count never does.
    bool HoldsArray(const void* first, int64_t count, size_t size, size_t alignment) const
    {
        return ArrayLiesInside(mData, static_cast<size_t>(mLength), first, count, size, alignment);
    }
    // True when `text` points inside the file at a terminated text.
    bool HoldsText(const char* text) const;

    template <typename T>
    bool HoldsRecords(const T* first, int64_t count) const
    {
        return HoldsArray(first, count, sizeof(T), alignof(T));
    }

private:
    void* mData = nullptr; // patched copy of the file; null when empty
    int32_t mLength = 0;   // bytes of the file
};
