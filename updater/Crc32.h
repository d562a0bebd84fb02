#pragma once
// CRC-32 as zip and PNG use it (ISO-HDLC: polynomial 0x04C11DB7 reflected, initial value and
// final XOR 0xFFFFFFFF). The CRC of nothing is 0.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// Builds the lookup tables on first use; later calls do nothing. Safe from any thread.
void BuildCrcTable();

// The CRC-32 of `length` bytes.
uint32_t ComputeCrc32(const void* data, size_t length);

// Continues a CRC over more bytes: Crc32Update(ComputeCrc32(a), b) is the CRC of a then b;
// start with 0.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);

// The CRC-32 and size of a whole file, read in pieces of 1 MB; false when it cannot be read.
// `abort` (may be null) is read between the pieces: once it is set the answer is false at once,
// so a caller that is closing never waits for the rest of a large file.
bool ComputeFileCrc32(const std::string& path, uint32_t& outCrc, uint64_t& outSize,
                      const std::atomic<bool>* abort = nullptr);
