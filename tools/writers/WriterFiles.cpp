/*
 * Writes a byte vector out as a whole file and appends integers low byte first, whatever the
 * machine's own byte order.
 */
#include "tools/writers/WriterFiles.h"

#include <cstdio>

bool WriterSaveBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // An empty vector may have a null data pointer, so nothing is written; the empty file still
    // counts as success.
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Buffered bytes may only reach the file on closing, so a failed close counts as a failed
    // save.
    const bool closed = std::fclose(file) == 0;
    return closed && written == bytes.size();
}

void WriterPutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void WriterPutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}
