/*
 * Keeps one ViewerLightsFile, zeroed at the start, which the setters change and Build copies out
 * byte for byte. The layout of that struct is thus the layout of the file, and a light that was
 * never set is written as zeros.
 */
#include "tools/writers/ViewerLightsWriter.h"

#include <cstring>

void ViewerLightsWriter::SetAmbient(uint8_t red, uint8_t green, uint8_t blue)
{
    mFile.mAmbient[0] = red;
    mFile.mAmbient[1] = green;
    mFile.mAmbient[2] = blue;
}

void ViewerLightsWriter::SetLight(int index, const float (&position)[3], uint8_t red, uint8_t green, uint8_t blue)
{
    if (index < 0 || index > 1)
        return;
    ViewerLight& light = mFile.mLights[index];
    std::memcpy(light.mPosition, position, sizeof(light.mPosition));
    light.mColour[0] = red;
    light.mColour[1] = green;
    light.mColour[2] = blue;
    // The caller gives three colour parts; the fourth byte is fixed at 0.
    light.mColour[3] = 0;
}

std::vector<uint8_t> ViewerLightsWriter::Build() const
{
    std::vector<uint8_t> bytes(sizeof(ViewerLightsFile));
    std::memcpy(bytes.data(), &mFile, sizeof(mFile));
    return bytes;
}
