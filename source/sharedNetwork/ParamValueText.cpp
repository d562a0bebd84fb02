/*
 * Turns a parameter value into narrow or wide text, choosing by its type. Numbers and booleans
 * share NumberText; a text already in the wanted encoding is copied and cut if too long, while one
 * in the other encoding is converted through a bounded buffer.
 */
#include "source/sharedNetwork/ParamValueText.h"

#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/CParamValue.h"

#include <charconv>
#include <vector>

namespace
{
// The text of types 1 to 4; empty for the others.
std::string NumberText(const CParamValue& value)
{
    // The longest case is a negative float near its limit: a sign, 39 digits, the point and 6
    // decimals, 47 characters in all.
    char text[64];
    std::to_chars_result result{text, std::errc()};
    switch (value.GetType())
    {
    case CParamValue::Type::kUnsigned:
        result = std::to_chars(text, text + sizeof(text), value.GetUnsigned());
        break;
    case CParamValue::Type::kInt:
        result = std::to_chars(text, text + sizeof(text), value.GetInt());
        break;
    case CParamValue::Type::kFloat:
        result = std::to_chars(text, text + sizeof(text), static_cast<double>(value.GetFloat()),
                               std::chars_format::fixed, 6);
        break;
    case CParamValue::Type::kBool:
        return value.GetBool() ? "true" : "false";
    default:
        return {};
    }
    if (result.ec != std::errc())
        return {};
    // std::to_chars writes no NUL, so the length comes from the end pointer it returns.
    return std::string(text, static_cast<size_t>(result.ptr - text));
}

std::u16string Widen(const std::string& text)
{
    // One unit more than the limit leaves room for the terminator.
    std::vector<char16_t> buffer(kParamTextMaxLength + 1);
    // A text that does not fit, or bad UTF-8, is cut at a character boundary; the terminator
    // marks how much was converted.
    Utf8ToWide(buffer.data(), buffer.size(), text.c_str(), static_cast<int>(text.size()));
    return std::u16string(buffer.data());
}

std::string Narrow(const std::u16string& text)
{
    // The limit counts UTF-8 bytes here, so a wide text of fewer than 5000 units can still be cut.
    std::vector<char> buffer(kParamTextMaxLength + 1);
    WideToUtf8(buffer.data(), buffer.size(), text.c_str(), static_cast<int>(text.size()));
    return std::string(buffer.data());
}
} // namespace

std::string ParamValueToText(const CParamValue& value)
{
    switch (value.GetType())
    {
    case CParamValue::Type::kNarrow:
    {
        const std::string& narrow = value.GetNarrow();
        if (narrow.size() <= kParamTextMaxLength)
            return narrow;
        // Never end in half a character.
        size_t cut = kParamTextMaxLength;
        // The text is longer than the limit here, so narrow[cut] is a valid byte, the first one
        // left out.
        while (cut > 0 && (static_cast<unsigned char>(narrow[cut]) & 0xC0) == 0x80)
            --cut;
        return narrow.substr(0, cut);
    }
    case CParamValue::Type::kWide:
        return Narrow(value.GetWide());
    default:
        return NumberText(value);
    }
}

std::u16string ParamValueToWideText(const CParamValue& value)
{
    switch (value.GetType())
    {
    case CParamValue::Type::kNarrow:
        return Widen(value.GetNarrow());
    case CParamValue::Type::kWide:
    {
        const std::u16string& wide = value.GetWide();
        if (wide.size() <= kParamTextMaxLength)
            return wide;
        size_t cut = kParamTextMaxLength;
        // A high surrogate as the last kept unit would be half a pair, so the cut drops to 4999.
        if (wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF)
            --cut;
        return wide.substr(0, cut);
    }
    default:
    {
        const std::string text = NumberText(value);
        // NumberText gives only ASCII, so each char widens directly to one UTF-16 unit.
        return std::u16string(text.begin(), text.end());
    }
    }
}
