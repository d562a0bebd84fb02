/*
 * Lays a text out by adding one character at a time to a line buffer and measuring after each,
 * until the line ends or grows wider than the span. Layout and LayoutW share one template, which
 * differs by character type only in how widths and the bottom are measured and rounded. On an
 * overflow the line is cut and the read position moves back, so the characters cut off are read
 * again as the next line.
 */
#include "corvalib/Graphics/WTextLayout.h"

#include "corvalib/Graphics/WFont2d.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
float Measure(const WFont2d& font, const char* text)
{
    return font.MeasureText(text);
}

float Measure(const WFont2d& font, const char16_t* text)
{
    return std::floor(font.MeasureTextW(text));
}

// Measure of a line that grows at its end, from where `progress` stopped, so a line costs its
// length once rather than once a character.
float MeasureGrowing(const WFont2d& font, const char* line, WFont2d::LineProgress& progress)
{
    return std::max(0.0f, font.MeasureLineFrom(line, progress));
}

float MeasureGrowing(const WFont2d& font, const char16_t* line, WFont2d::LineProgress& progress)
{
    return std::floor(std::max(0.0f, font.MeasureLineFromW(line, progress)));
}

bool KeepsSpaceBefore(uint32_t following)
{
    return following == '!' || following == ':' || following == ';' || following == '?';
}

template <typename C>
int LayoutT(const C* text, WFont2d& font, const uint32_t* colour, float top, float left, float right,
            bool shrinkToFit, std::basic_string<C>* outText, float* outRect)
{
    constexpr bool kWide = std::is_same_v<C, char16_t>;
    if (colour)
        font.SetColorWord(*colour);
    static const C kEmpty[1] = {0};
    const C* position = text ? text : kEmpty;
    C line[WTextLayout::kLineUnits];
    int length = 0;
    WFont2d::LineProgress progress;
    float y = top;
    float widest = 0.0f;
    int count = 0;
    // Ends the line at `end` characters and writes it with its closing character.
    const auto endLine = [&](int end, C closing) {
        line[end] = 0;
        // Measured afresh because a line cut at a space is shorter than the one that overflowed;
        // the running measure still includes the tail.
        widest = std::max(widest, Measure(font, line));
        if (outText)
        {
            outText->append(line, static_cast<size_t>(end));
            if (closing != 0)
                outText->push_back(closing);
        }
        length = 0;
        progress = {};
    };
    for (;;)
    {
        const C c = *position;
        if (c == 0 || c == C('\n') || c == C('\r'))
        {
            endLine(length, c);
            ++count;
            if (c == 0)
                break;
            y += font.GetLineAdvance();
            ++position;
            continue;
        }
        if (length == WTextLayout::kLineUnits - 1)
        {
            // A line the buffer cannot hold is broken where the buffer ends.
            endLine(length, C('\n'));
            ++count;
            y += font.GetLineAdvance();
            continue;
        }
        line[length++] = c;
        line[length] = 0;
        ++position;
        if (MeasureGrowing(font, line, progress) <= right)
            continue;

        ++count;
        int found = -1;
        for (int j = length - 1; j >= 0; --j)
        {
            if (line[j] == C('\t'))
            {
                found = j;
                break;
            }
            if (line[j] == C(' '))
            {
                // When the space itself overflowed it is the last character in the buffer, so the
                // one after it is still at the read position.
                const C following = j + 1 < length ? line[j + 1] : *position;
                if (!KeepsSpaceBefore(static_cast<std::make_unsigned_t<C>>(following)))
                {
                    found = j;
                    break;
                }
            }
        }
        // With "ab cd" overflowing at d, length is 5 and found is 2, so position goes back 2
        // characters to c and "ab" is the line written.
        if (found >= 0)
        {
            // The next line starts after the space.
            position -= length - 1 - found;
            endLine(found, C('\n'));
        }
        else if (shrinkToFit || length == 1)
        {
            // Not broken. A character wider than the span stays on its line: cutting before it
            // would start the next line with it again, forever.
            --count;
            continue;
        }
        else
        {
            // The overflowing character is given back to start the next line. Length is at least 2
            // here, so the line keeps a character and the loop moves on.
            --position;
            endLine(length - 1, C('\n'));
        }
        y += font.GetLineAdvance();
    }
    if (outRect)
    {
        // y is the top of the last line here: three lines from top 0 with an advance of 20 leave y
        // at 40 and bottom at 60.
        const float bottom = y + font.GetLineAdvance();
        outRect[0] = left;
        outRect[1] = top;
        outRect[2] = widest;
        outRect[3] = kWide ? std::floor(bottom) : bottom;
    }
    return count;
}
} // namespace

int WTextLayout::Layout(const char* text, WFont2d& font, const uint32_t* colour, float top, float left, float right,
                        bool shrinkToFit, std::string* outText, float* outRect)
{
    return LayoutT(text, font, colour, top, left, right, shrinkToFit, outText, outRect);
}

int WTextLayout::LayoutW(const char16_t* text, WFont2d& font, const uint32_t* colour, float top, float left,
                         float right, bool shrinkToFit, std::u16string* outText, float* outRect)
{
    return LayoutT(text, font, colour, top, left, right, shrinkToFit, outText, outRect);
}
