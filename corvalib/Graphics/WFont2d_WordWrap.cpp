// The drawing word wrap and the colour escapes that interface texts carry.

#include "corvalib/Graphics/WFont2d.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WLineBreak.h"

#include <type_traits>

namespace
{
// Characters of one wrapped line, the terminator included.
constexpr int kWrapLineUnits = 1024;

// The overload pairs from here to IsWrapSpace let WordWrapT pick the narrow or wide routine by its
// character type alone.
bool CanBreak(const char* position, const char* lineStart)
{
    return CanBreakBefore(position, lineStart);
}

bool CanBreak(const char16_t* position, const char16_t* lineStart)
{
    return CanBreakBeforeW(position, lineStart);
}

const char* SkipSpace(const char* position)
{
    return SkipBreakSpace(position);
}

const char16_t* SkipSpace(const char16_t* position)
{
    return SkipBreakSpaceW(position);
}

float Measure(const WFont2d& font, const char* text)
{
    return font.MeasureText(text);
}

float Measure(const WFont2d& font, const char16_t* text)
{
    return font.MeasureTextW(text);
}

bool IsWrapSpace(char unit)
{
    return unit == ' ' || unit == '\t';
}

// Wide text also counts the ideographic space U+3000 as a space.
bool IsWrapSpace(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\u3000';
}

uint8_t ChannelByte(uint32_t colour, int shift)
{
    const auto value = static_cast<uint8_t>(colour >> shift);
    // A 0 would end the text.
    return value == 0 ? 1 : value;
}

// Writes six units and a terminator, so the destination needs room for seven; the return value
// leaves the terminator out. The channels follow the two codes in the order of shifts 8, 16, 24,
// 0: colour 0xFF204060 gives 0x40, 0x20, 0xFF, 0x60. A null colour leaves an empty text and
// returns 0.
template <typename C>
int WriteColorCodeT(C* destination, const uint32_t* colour)
{
    if (!destination)
        return 0;
    if (!colour)
    {
        destination[0] = 0;
        return 0;
    }
    destination[0] = static_cast<C>(WFont2d::kColorSaveCode);
    destination[1] = static_cast<C>(WFont2d::kColorSetCode);
    destination[2] = static_cast<C>(ChannelByte(*colour, 8));
    destination[3] = static_cast<C>(ChannelByte(*colour, 16));
    destination[4] = static_cast<C>(ChannelByte(*colour, 24));
    destination[5] = static_cast<C>(ChannelByte(*colour, 0));
    destination[6] = 0;
    return 6;
}

// The escape buffers every caller shares.
union SharedEscape
{
    // Eight units hold the longest escape, six units and its terminator. The narrow and wide forms
    // overlap, so writing one destroys the other.
    char mNarrow[8];
    char16_t mWide[8];
};
SharedEscape sColorCode;
SharedEscape sColorResetCode;

// Walks whole escapes, so a cut that falls inside a colour escape moves to its end. With two
// letters, a set code, four channels and a count of 4, the walk goes 1, 2, 7 and the count becomes
// 7. A text that ends before the cut leaves the count as it was.
template <typename C>
void ExtendCutT(const C* text, int* inOutCount)
{
    int walked = 0;
    const C* position = text;
    while (walked < *inOutCount && *position != 0)
    {
        // Going through the unsigned type keeps a negative char from being sign-extended and
        // missing the comparison.
        const int units = static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(*position)) ==
                                  WFont2d::kColorSetCode
                              ? 5
                              : 1;
        for (int i = 0; i < units && *position != 0; ++i)
        {
            ++position;
            ++walked;
        }
    }
    if (walked > *inOutCount)
        *inOutCount = walked;
}
} // namespace

// Greedy wrap: characters are added to the line one at a time and the whole line is measured again
// after each. The first one that passes the width makes the loop draw the line, shortened if
// needed, and start again at the next unread character. The line buffer mirrors the text from
// lineStart, so index k means the same character in both.
template <typename C>
void WFont2d::WordWrapT(float x, float y, float width, const C* text, int alignment)
{
    if (!text)
        return;
    constexpr bool kWide = std::is_same_v<C, char16_t>;
    C line[kWrapLineUnits];
    const C* lineStart = text;
    const C* position = text;
    int length = 0;
    bool breakSeen = false;
    float lineY = y;
    const auto drawLine = [&] { DrawTextInBox(x, x + width, lineY, line, nullptr, alignment, kWide); };
    for (;;)
    {
        // The character at position has not been stored yet, so it opens the next line and nothing
        // is lost.
        if (length == kWrapLineUnits - 1)
        {
            // A line the buffer cannot hold is broken where the buffer ends.
            line[length] = 0;
            drawLine();
            lineY += GetLineAdvance();
            breakSeen = false;
            lineStart = position;
            length = 0;
            continue;
        }
        const C c = *position;
        line[length++] = c;
        line[length] = 0;
        const float measured = Measure(*this, line);
        const float advance = GetLineAdvance();
        if (CanBreak(position, lineStart))
            breakSeen = true;

        const C* next = nullptr;
        if (c == C('\n') || c == C('\r') || c == 0)
        {
            drawLine();
            if (c == 0)
                return;
            next = position + 1;
        }
        else if (measured <= width)
        {
            ++position;
            continue;
        }
        else if (IsWrapSpace(c))
        {
            // A space that passes the width ends the line without moving the last word down, and
            // the spaces after it are skipped so that the next line starts on a word.
            drawLine();
            next = SkipSpace(position + 1);
        }
        else
        {
            int k = length - 1;
            // A single character wider than the box is still drawn on its own line; otherwise the
            // loop would never advance.
            if (k == 0)
            {
                drawLine();
                next = SkipSpace(position + 1);
            }
            else
            {
                // Drops characters from the end until a break is allowed before the one just
                // removed. If six characters fit, "one two" overflows at k = 6, and with a break
                // allowed before the "t" the cut falls at k = 4. With no break seen on this line,
                // the first pass cuts right before the overflowing character.
                while (k > 0)
                {
                    line[k] = 0;
                    if (!breakSeen || CanBreak(lineStart + k, lineStart))
                        break;
                    --k;
                }
                // The only break seen was at the line's start, so one character is kept to make
                // progress.
                if (k == 0)
                {
                    line[1] = 0;
                    k = 1;
                }
                drawLine();
                next = SkipSpace(lineStart + k);
            }
        }
        lineY += advance;
        breakSeen = false;
        if (!next)
            return;
        lineStart = next;
        position = next;
        length = 0;
    }
}

void WFont2d::WordWrap(float x, float y, float width, float, const char* text, int alignment)
{
    WordWrapT(x, y, width, text, alignment);
}

void WFont2d::WordWrapW(float x, float y, float width, float, const char16_t* text, int alignment)
{
    WordWrapT(x, y, width, text, alignment);
}

int WFont2d::WriteColorCode(char* destination, const uint32_t* colour)
{
    return WriteColorCodeT(destination, colour);
}

int WFont2d::WriteColorCodeW(char16_t* destination, const uint32_t* colour)
{
    return WriteColorCodeT(destination, colour);
}

int WFont2d::WriteColorResetCodeW(char16_t* destination)
{
    if (!destination)
        return 0;
    destination[0] = static_cast<char16_t>(kColorRestoreCode);
    destination[1] = 0;
    return 1;
}

// The returned text lasts until the next ColorCode or ColorCodeW call, which writes into the same
// buffer.
const char* WFont2d::ColorCode(const uint32_t* colour)
{
    WriteColorCode(sColorCode.mNarrow, colour);
    return sColorCode.mNarrow;
}

const char16_t* WFont2d::ColorCodeW(const uint32_t* colour)
{
    WriteColorCodeW(sColorCode.mWide, colour);
    return sColorCode.mWide;
}

const char* WFont2d::ColorResetCode()
{
    sColorResetCode.mNarrow[0] = static_cast<char>(kColorRestoreCode);
    sColorResetCode.mNarrow[1] = 0;
    return sColorResetCode.mNarrow;
}

const char16_t* WFont2d::ColorResetCodeW()
{
    WriteColorResetCodeW(sColorResetCode.mWide);
    return sColorResetCode.mWide;
}

// The count is in characters of the chosen width, not in bytes.
void WFont2d::ExtendCutPastColorCode(const void* text, int* inOutCount, bool wide)
{
    if (!text || !inOutCount)
        return;
    if (wide)
        ExtendCutT(static_cast<const char16_t*>(text), inOutCount);
    else
        ExtendCutT(static_cast<const char*>(text), inOutCount);
}
