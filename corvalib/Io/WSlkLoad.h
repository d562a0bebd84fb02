#pragma once
// Relocatable data files (.slb): a memory image of a tree of records whose pointer fields
// (RelPtr, see RelPtr.h) hold offsets from the start of the file, followed by a patch trailer
// that lists where those fields are. Loading is one read plus one pass over the trailer.
//
// File layout, little-endian, E = file length:
//   0 .. D-1      data: the reader's records (the root record at offset 0)
//   D .. T-1      N pairs of u32 (slot offset, target offset)
//   E-12 .. E-9   version 2 only: one word that is not read
//   E-8           s16 N
//   E-6           u16 version: 2 (current) or 1 (old)
//   E-4           u32 magic 0x00C0FFEE
// T is E-8 for version 1 and E-12 for version 2; D = T - 8N.
//
// Main thread only (loads go through WFile).

#include <cstdint>
#include <functional>

constexpr uint32_t PATCH_TRAILER_CODE = 0x00C0FFEEu;
// The magic as a file of the other byte order shows it; such files are not accepted.
constexpr uint32_t BAD_ENDIAN_PATCH_TRAILER_CODE = 0xEEFFC000u;
constexpr uint16_t PATCH_TRAILER_VERSION = 2;
constexpr uint16_t PATCH_TRAILER_OLD_VERSION = 1;

// Checks the trailer of a buffer and turns every listed slot into a self-relative RelPtr.
// Every check is made before anything is written: the length and alignment, the magic, the pair
// table (inside the buffer, below T), every slot (4-aligned, wholly inside the data part) and
// every target (inside the data part, not the slot itself). True when the buffer was patched (a
// count N of 0 or less patches nothing and is true); false, with a log line and the buffer left
// as it was, otherwise. `buffer` must be 4-aligned (heap buffers are). Slots listed twice are
// written twice with the same kind of value, so the result does not depend on the order.
bool ApplyPatchTrailer(void* buffer, int32_t length);

enum class SlkLoadResult
{
    Loaded,
    Missing, // not found (reported as WFile reports a missing file)
    Refused, // its trailer is refused (logged)
};
// Told that the first `settled` of a loading file's `length` bytes hold their final values, so
// a reader can check records while they are still in cache; false refuses the file (the reader
// logs why). Called with settled = length before the load succeeds; before that, as each piece
// is patched, only for files that list their pairs in slot order and whose data outgrows the
// core's cache (smaller ones are still in cache when the load ends).
using SlkSettledReader = std::function<bool(uint8_t* bytes, int32_t settled, int32_t length)>;

// WFile::LoadFileCopy and ApplyPatchTrailer in one, each piece of the file patched as soon as
// it is read: the name as it stands. On success *outBuffer is a new buffer of *outLength bytes
// that the caller gives back with WFile::FreeFile; otherwise it is null.
SlkLoadResult LoadPatchedCopy(const char* name, void** outBuffer, int32_t* outLength,
                              const SlkSettledReader& reader = {});

// How many pairs LoadPatchedCopy checks and patches a step: 8 (with the processor's vector
// instructions) or 1. The widest the processor has, unless a test asks for a narrower one (a
// width it lacks is ignored); answers the width in force before the call.
int WSlkSetPatchWidth(int width);

// Loads one relocatable data file through LoadPatchedCopy (search folders and archives as
// usual) and patches it. A name without any '.' (folders included: "./gui/x" has one) gets
// ".slb" appended. On success the result is true and *outBuffer is a new buffer that the caller
// gives back with WFile::FreeFile. On any failure (missing file, refused trailer) the result is
// false and *outBuffer is null: no unpatched buffer is ever handed out.
bool WSlkLoad(const char* fileName, void** outBuffer);

// The same, typed by the root record.
template <typename T>
bool WSlkLoad(const char* fileName, T** outRoot)
{
    void* buffer = nullptr;
    const bool loaded = WSlkLoad(fileName, &buffer);
    *outRoot = static_cast<T*>(buffer);
    return loaded;
}
