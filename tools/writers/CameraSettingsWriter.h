#pragma once
// Writes the game camera's settings ("general/camera_battle.slb"): one 76-byte record
// (CameraSettingsRecord.h) as a relocatable data file without pointers. Shared by the tests
// (fixtures) and the sample-data builder.

#include "source/game/CameraSettingsRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class CameraSettingsWriter
{
public:
    explicit CameraSettingsWriter(const CameraSettingsRecord& record) : mRecord(record) {}

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    CameraSettingsRecord mRecord;
};
