#pragma once
// The lights file: a scene layer's ambient colour and lights, little-endian. Offset 42 holds the
// record count (16-bit, signed), offset 56 the offset of the record table (32-bit); the first
// record begins 4 bytes after that offset, and records are kLightsRecordSize bytes apart.
// A record: type (16-bit: 0 ambient, 1 directional light, 2 point light, others skipped) at 0,
// the point light's position (3 floats) at 36, the directional light's direction (3 floats) at
// 48, the colour (packed: alpha in the first byte, then red, green, blue) at 60. Bytes not named
// are not read.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kLightsCountOffset = 42;
constexpr int kLightsTableOffset = 56;
constexpr int kLightsHeaderSize = 60;
constexpr int kLightsRecordSize = 68;
constexpr int kLightsTypeOffset = 0;
constexpr int kLightsPositionOffset = 36;
constexpr int kLightsDirectionOffset = 48;
constexpr int kLightsColourOffset = 60;

enum class WLightsRecordType : int16_t
{
    kAmbient = 0,
    kDirectional = 1,
    kPoint = 2
};

struct WLightsFileRecord
{
    int16_t type = 0;
    float position[3] = {};
    float direction[3] = {};
    uint32_t colour = 0;
};

// The file's records, all of them (unknown types included), in file order. False, with a log
// line naming the file, when the header or the record table does not fit the file or the count
// is negative; outRecords is then empty.
bool ReadLightsFile(const uint8_t* data, size_t length, const char* name, std::vector<WLightsFileRecord>& outRecords);
