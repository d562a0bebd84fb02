#include "source/gameiface/TextboxHelpers.h"

#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WTextBox.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Missing boxes are normal here (not every card pane has every field): no log.
WTextBox* FindTextbox(WGraphicGroup* screen, uint32_t id, WGraphicGroup* other)
{
    WGraphicGroup* const where = other != nullptr ? other : screen;
    return where != nullptr ? dynamic_cast<WTextBox*>(where->FindByID(static_cast<int>(id))) : nullptr;
}
} // namespace

void SetTextboxText(WGraphicGroup* screen, uint32_t id, const char* text, WGraphicGroup* other)
{
    WTextBox* const box = FindTextbox(screen, id, other);
    if (box == nullptr)
        return;
    if (text != nullptr && text[0] == '$')
        box->SetTextByKey(text);
    else
        box->SetText(text, false);
}

void SetTextboxInt(WGraphicGroup* screen, uint32_t id, int32_t value, WGraphicGroup* other)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    SetTextboxText(screen, id, text, other);
}

std::string FormatTextboxFloat(float value)
{
    const float whole = std::trunc(value);
    // Whole numbers inside the 32-bit range print as integers; larger ones fall through to the
    // decimal form, which shows them in full rather than overflowing a conversion.
    if (value == whole && std::fabs(whole) < 2147483648.0f)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", static_cast<int32_t>(whole));
        return text;
    }
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    // Values too large for the 20-byte field (10^15 and more) show in full.
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
    std::string result = text;
    const size_t point = result.find('.');
    if (point == std::string::npos || point + 1 >= result.size())
        return result;
    // One decimal, cut (not rounded); a zero decimal is dropped with the point.
    result.resize(result[point + 1] == '0' ? point : point + 2);
    return result;
}

void SetTextboxFloat(WGraphicGroup* screen, uint32_t id, float value, WGraphicGroup* other)
{
    if (FindTextbox(screen, id, other) == nullptr)
        return;
    SetTextboxText(screen, id, FormatTextboxFloat(value).c_str(), other);
}

std::u16string ColouredText(std::u16string_view text, uint32_t colour, bool coloured)
{
    if (!coloured)
        return std::u16string(text);
    return WFont2d::ColorCodeW(&colour) + std::u16string(text) + WFont2d::ColorResetCodeW();
}
