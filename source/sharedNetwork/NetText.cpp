/*
 * Converts and trims text for fixed-size message fields. The wide write goes through UTF-8 and the
 * narrow write, which trims with NetCutUtf8 before copying.
 */
#include "source/sharedNetwork/NetText.h"

#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::string_view NetCutUtf8(std::string_view utf8, size_t maxBytes)
{
    // From here on utf8[maxBytes] exists. For "aé" (3 bytes) and maxBytes 2, byte 2 is a
    // continuation, so the cut moves to 1 and "a" stays.
    if (utf8.size() <= maxBytes)
        return utf8;
    size_t cut = maxBytes;
    // Back off over continuation bytes to the start of the character that does not fit.
    while (cut > 0 && (static_cast<uint8_t>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return utf8.substr(0, cut);
}

std::string NetWideToUtf8(std::u16string_view text)
{
    // A UTF-16 unit needs at most 3 UTF-8 bytes, and a surrogate pair needs 4 for its two units.
    std::vector<char> out(text.size() * 3 + 1);
    const std::u16string copy(text);
    WideToUtf8(out.data(), out.size(), copy.c_str(), static_cast<int>(copy.size()));
    return out.data();
}

size_t NetWriteUtf8(uint8_t* out, size_t fieldBytes, std::string_view utf8)
{
    if (fieldBytes == 0)
        return 0;
    // The minimum turns "no NUL found" into the full size; one byte stays reserved for the
    // terminator.
    const std::string_view kept = NetCutUtf8(utf8.substr(0, std::min(utf8.find('\0'), utf8.size())), fieldBytes - 1);
    std::memcpy(out, kept.data(), kept.size());
    out[kept.size()] = 0;
    return kept.size();
}

size_t NetWriteUtf8(uint8_t* out, size_t fieldBytes, std::u16string_view text)
{
    return NetWriteUtf8(out, fieldBytes, NetWideToUtf8(text));
}

std::u16string NetUtf8ToWideCut(std::string_view utf8, size_t maxChars)
{
    std::u16string wide = NetUtf8ToWide(utf8);
    if (wide.size() <= maxChars)
        return wide;
    size_t keep = maxChars;
    // A high surrogate in the last kept place has lost its partner, so it goes too.
    if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF)
        --keep;
    wide.resize(keep);
    return wide;
}

std::u16string NetUtf8ToWide(std::string_view utf8)
{
    std::vector<char16_t> out(utf8.size() + 1);
    const std::string copy(utf8);
    Utf8ToWide(out.data(), out.size(), copy.c_str(), static_cast<int>(copy.size()));
    return out.data();
}
