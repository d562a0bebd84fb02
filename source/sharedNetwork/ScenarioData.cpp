/*
 * Builds a 32-bit code by shifting in one byte at a time: "AB" gives 0x41420000.
 */
#include "source/sharedNetwork/ScenarioData.h"

uint32_t FourCCFromText(std::string_view text)
{
    if (text == "....")
        return 0;
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        const uint8_t byte = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
        code = (code << 8) | byte;
    }
    return code;
}
