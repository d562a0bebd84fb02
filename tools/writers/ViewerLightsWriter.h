#pragma once
// Writes the viewer pane's lights file ("general/lights.slb", ViewerLightsFile): the ambient
// colour and two point lights. Shared by the tests (fixtures) and the sample-data builder.

#include "source/game/CVeskViewerPane.h"

#include <cstdint>
#include <vector>

class ViewerLightsWriter
{
public:
    // Red, green, blue.
    void SetAmbient(uint8_t red, uint8_t green, uint8_t blue);
    // Light 0 or 1 at a world position in a red-green-blue colour; other indexes are ignored.
    void SetLight(int index, const float (&position)[3], uint8_t red, uint8_t green, uint8_t blue);
    // The whole file, 36 bytes.
    std::vector<uint8_t> Build() const;

private:
    ViewerLightsFile mFile{};
};
