#pragma once
// Writes lights files (WLightsFile.h): the 60-byte header with the record count and the table
// offset, then the 68-byte records 4 bytes after that offset. Shared by the tests (fixtures)
// and the sample-data builder.

#include "corvalib/Graphics/WLightsFile.h"

#include <cstdint>
#include <string>
#include <vector>

class LightsFileWriter
{
public:
    void AddAmbient(uint32_t colour);
    void AddDirectional(const float direction[3], uint32_t colour);
    void AddPoint(const float position[3], uint32_t colour);
    // Any type, for records the reader skips.
    void AddRecord(const WLightsFileRecord& record);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file; false when it cannot be written.
    bool Save(const std::string& path) const;

    // Where the record table starts (the first record lies 4 bytes after it).
    static constexpr uint32_t kTableOffset = kLightsHeaderSize;

private:
    void Add(WLightsRecordType type, const float* position, const float* direction, uint32_t colour);

    std::vector<WLightsFileRecord> mRecords;
};
