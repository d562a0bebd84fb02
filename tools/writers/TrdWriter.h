#pragma once
// Writes terrain data blocks (.trd, WTerrainDisplay.h): the texture and decal material counts as
// two little-endian 32-bit words. Any count may be written, for refused fixtures. Shared by the
// tests and the sample-data builder.

#include <cstdint>
#include <string>
#include <vector>

class TrdWriter
{
public:
    TrdWriter(int32_t numMaterials, int32_t numDecalMaterials);

    std::vector<uint8_t> Build() const;
    // Writes Build() to a file; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    int32_t mNumMaterials;
    int32_t mNumDecalMaterials;
};
