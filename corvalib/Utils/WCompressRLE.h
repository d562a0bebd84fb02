#pragma once
// Byte-oriented run-length codec that shrinks network message bodies.
//
// Escape byte 0xFF: FF FF is one FF; FF b n (b not FF) is n copies of b; any other byte is itself.
// The encoder writes FF as FF FF (runs of FF are never packed), packs 3 to 254 equal bytes as
// FF b n, and copies everything else, so its output is at most twice its input.
// Main thread only: DecompressBuffer shares one work area.

#include <cstddef>
#include <cstdint>
#include <span>

// Largest decoded size DecompressBuffer accepts, and the size of its work area.
constexpr size_t CRYPTO_BUFFER_SIZE = 256000;

// Encodes `source` into a new buffer of 2 x source.size() bytes from TrackedMalloc (the caller
// frees it with TrackedFree) and sets outLength to the encoded length. False, with outBuffer null
// and outLength 0, when the buffer cannot be allocated.
bool CompressRLE(std::span<const uint8_t> source, uint8_t*& outBuffer, size_t& outLength);

// Decodes `source` into `destination` (its size is the capacity) and sets outLength. Input that
// ends inside an escape, or whose output would pass the capacity, is refused with a log line:
// false, outLength 0. Never reads past the input or writes past the destination. A run count of
// 0 decodes to nothing.
bool DecompressRLE(std::span<const uint8_t> source, std::span<uint8_t> destination, size_t& outLength);

// How many bytes DecompressRLE copies a store: 32 (with the processor's vector instructions) or
// 16. The widest the processor has, unless a test asks for a narrower one (a width it lacks is
// ignored); answers the width in force before the call.
int WRleSetCopyWidth(int width);

// CompressRLE as one call: the encoded length, or -1 (outBuffer null) when allocation fails.
int CompressBuffer(std::span<const uint8_t> source, uint8_t*& outBuffer);

// Decodes into the shared CRYPTO_BUFFER_SIZE work area, then copies the result into a new tracked
// buffer of exactly the decoded length (TrackedFree it; null when that length is 0). Returns the
// decoded length, or -1 (outBuffer null) when the input is refused: truncated escape or more than
// CRYPTO_BUFFER_SIZE decoded bytes ("actualLen <= CRYPTO_BUFFER_SIZE" is logged).
int DecompressBuffer(std::span<const uint8_t> source, uint8_t*& outBuffer);
