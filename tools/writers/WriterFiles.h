#pragma once
// File output shared by the writers.

#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes as the whole file at `path` (created or replaced); false on any failure.
bool WriterSaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Appends little-endian values.
void WriterPutU16(std::vector<uint8_t>& out, uint16_t value);
void WriterPutU32(std::vector<uint8_t>& out, uint32_t value);
