#pragma once
// The pointer field of a relocatable data file record (.slb, see WSlkLoad.h).
//
// A record keeps the 32-bit layout the data file fixes: a pointer field is 4 bytes. In the file
// it holds an offset from the start of the file; ApplyPatchTrailer rewrites every listed field to
// an offset from the field itself, so the field resolves wherever the buffer lies and whatever the
// width of a native pointer. 0 means null (a field can never point at itself).
//
// Rules for readers:
// - Read records in place, through a pointer into the patched buffer. A RelPtr cannot be copied:
//   a copy would resolve against its own address. Records that hold one are therefore read by
//   reference, never by value.
// - Only fields listed in the file's patch table are meaningful; WSlkLoad refuses a file whose
//   table points anywhere but inside the data part, so every non-null field resolves inside the
//   buffer. The size of what lies at the target is the record format's business: check counts
//   against the buffer where a format stores them.
// - Code never stores pointers into these records; pointers it needs beside them live in side
//   tables.
//
// Example: struct Layout { int32_t mCount; RelPtr<Pane> mPanes; RelPtr<const char> mName; };
//          const Layout* root = static_cast<const Layout*>(buffer);
//          const Pane* first = root->mPanes.Get();  // null when the field is 0

#include <cstddef>
#include <cstdint>

template <typename T>
class RelPtr
{
public:
    RelPtr() = default;
    RelPtr(const RelPtr&) = delete;
    RelPtr& operator=(const RelPtr&) = delete;

    // The target, or null when the field is 0. Constness of the field does not carry over to the
    // target, as with a plain pointer member.
    T* Get() const
    {
        if (mOffset == 0)
            return nullptr;
        const auto self = reinterpret_cast<std::uintptr_t>(this);
        return reinterpret_cast<T*>(self + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(mOffset)));
    }

    bool IsNull() const { return mOffset == 0; }
    explicit operator bool() const { return mOffset != 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // For fields that point at an array of records; the index is not checked.
    T& operator[](std::size_t index) const { return Get()[index]; }

    // The stored self-relative offset, for diagnostics and tests.
    int32_t GetRawOffset() const { return mOffset; }

private:
    int32_t mOffset = 0; // bytes from this field to the target; 0 = null
};

static_assert(sizeof(RelPtr<int>) == 4, "a pointer field of a data file record is 4 bytes");
static_assert(alignof(RelPtr<int>) == 4, "pointer fields lie on 4-byte boundaries");
