#pragma once
// Writes wind settings files ("SpeedWind.ini", platform/treekit/CSpeedWind.h): a [wind] section
// with every key. Shared by the tests and the sample-data builder.

#include <string>

struct WindFileSettings
{
    int mMatrices = 4;
    int mLeafAngles = 4;
    float mBend = 12.0f;
    float mGust = 0.4f;
    float mSwaySpeed = 1.2f;
    float mLeafRock = 15.0f;
    float mLeafRustle = 8.0f;
    float mLeafSpeed = 3.0f;
};

class WindFileWriter
{
public:
    static std::string Format(const WindFileSettings& settings);
    static bool Save(const std::string& path, const WindFileSettings& settings);
};
