// Drawing lines and aligned text, and the text-end queries built on the same anchoring.

#include "corvalib/Graphics/WFont2d.h"

#include "corvalib/Debug/WLog.h"

namespace
{
// Goes through unsigned char because plain char may be signed: byte 0xE9 becomes 233, where a
// direct conversion could give 0xFFFFFFE9.
uint32_t UnitValue(char unit)
{
    return static_cast<unsigned char>(unit);
}

uint32_t UnitValue(char16_t unit)
{
    return unit;
}
} // namespace

// Draws up to the first line feed and returns a pointer to it, so the caller continues one unit
// further. Null means no line follows: the text was null or empty, ran out, or broke off inside a
// colour escape.
template <typename C>
const C* WFont2d::DrawLineT(const C* text, float x, float y)
{
    if (!text || *text == 0)
        return nullptr;
    BeginDraw();
    mPenX = x;
    mPenY = y;
    const int gap = GetGlyphGap();
    const C* position = text;
    const C* stoppedAt = nullptr;
    while (position)
    {
        uint32_t code = 0;
        const C* next = ReadCharT(position, &code);
        if (!next)
            break;
        if (code == 10)
        {
            stoppedAt = position;
            break;
        }
        // A carriage return starts a new row within the same call, back at the starting x; a line
        // feed instead ends the call and leaves the move to the caller.
        if (code == 13)
        {
            mPenX = x;
            mPenY += mScaleY * static_cast<float>(mHeight + mDescent);
        }
        else if (code == kColorSaveCode)
        {
            mSavedColor = mColor;
            mColorSaved = true;
        }
        else if (code == kColorRestoreCode)
        {
            // There is one slot, not a stack: a second save overwrites the first, and a restore
            // without a pending save does nothing.
            if (mColorSaved)
            {
                mColor = mSavedColor;
                mColorSaved = false;
                mColorSet = true;
            }
        }
        else if (code == kColorSetCode)
        {
            // Raw units: a colour channel is never a lead byte. A text ending inside the escape
            // ends the drawing there.
            uint32_t channels[4] = {};
            int read = 0;
            // A zero unit counts as the end of the text, so narrow text cannot carry a channel of
            // 0. The mask keeps the low byte of a wide unit.
            while (read < 4 && *next != 0)
                channels[read++] = UnitValue(*next++) & 0xFF;
            if (read < 4)
                break;
            // The low byte of mColor survives and the fourth channel is consumed but not stored:
            // units 0x11, 0x22, 0x33, 0x44 over 0xAABBCCDD give 0x332211DD.
            mColor = (mColor & 0xFFu) | (channels[0] << 8) | (channels[1] << 16) | (channels[2] << 24);
            mColorSet = true;
        }
        else
        {
            DrawChar(code, mPenX, mPenY);
            mPenX += static_cast<float>(GetCharWidth(code) + gap);
        }
        position = next;
    }
    EndDraw();
    return stoppedAt;
}

const char* WFont2d::DrawLine(const char* text, float x, float y)
{
    return DrawLineT(text, x, y);
}

const char16_t* WFont2d::DrawLineW(const char16_t* text, float x, float y)
{
    return DrawLineT(text, x, y);
}

template <typename C>
void WFont2d::DrawTextAlignedT(const C* text, float x, float y, int alignment, const uint32_t* colour)
{
    mPenX = x;
    mPenY = y;
    if (!text)
        return;
    // Put back at the end if a colour was passed, which also undoes colour escapes met in the
    // text.
    const uint32_t colourBefore = mColor;
    if (colour)
        SetColorWord(*colour);
    if (alignment == kAlignFontDefault)
        alignment = mDefaultAlignment;
    float lineY = AlignY(alignment, y);
    float lastX = x;
    float lastWidth = 0.0f;
    const C* line = text;
    while (line)
    {
        LineProgress progress;
        const float width = MeasureLineT(line, progress, static_cast<const C**>(nullptr));
        const float lineX = AlignX(alignment, x, width);
        const C* stoppedAt = DrawLineT(line, lineX, lineY);
        lastX = lineX;
        lastWidth = width;
        if (!stoppedAt)
            break;
        line = stoppedAt + 1;
        lineY += GetLineAdvance();
        // Matters when the text ends in a line feed: for "A\n" the second DrawLineT call gets an
        // empty line and returns without setting the pen, which must already stand one line lower.
        mPenY += GetLineAdvance();
    }
    if (colour)
        SetColorWord(colourBefore);
    mPenX = lastX + lastWidth;
}

void WFont2d::DrawTextAligned(const char* text, float x, float y, int alignment, const uint32_t* colour)
{
    DrawTextAlignedT(text, x, y, alignment, colour);
}

void WFont2d::DrawTextAlignedW(const char16_t* text, float x, float y, int alignment, const uint32_t* colour)
{
    DrawTextAlignedT(text, x, y, alignment, colour);
}

// The flag must match the unit type behind the pointer, which is cast on its word alone. Null text
// leaves the pen untouched here, while DrawTextAlignedT moves it to x, y first.
void WFont2d::DrawText(const void* text, float x, float y, int alignment, const uint32_t* colour, bool wide)
{
    if (!text)
        return;
    if (wide)
        DrawTextAlignedW(static_cast<const char16_t*>(text), x, y, alignment, colour);
    else
        DrawTextAligned(static_cast<const char*>(text), x, y, alignment, colour);
}

void WFont2d::DrawTextAt(float x, float y, const void* text, uint32_t colour, bool wide)
{
    DrawText(text, x, y, kDefaultAlignment, &colour, wide);
}

void WFont2d::DrawTextInBox(float left, float right, float y, const void* text, const uint32_t* colour,
                            int alignment, bool wide)
{
    if (!text)
        return;
    DrawText(text, AnchorX(alignment, left, right), y, alignment, colour, wide);
}

void WFont2d::DrawTextInBoxValue(const WFont2dTextInBox& box)
{
    DrawTextInBox(box.mLeft, box.mRight, box.mY, box.mText, &box.mColour, box.mAlignment, box.mWide);
}

void WFont2d::GetTextEndInBox(float left, float right, float y, const void* text, int alignment, float* outX,
                              float* outY, bool wide)
{
    if (wide)
        GetTextEndW(left, right, y, static_cast<const char16_t*>(text), alignment, outX, outY);
    else
        GetTextEnd(left, right, y, static_cast<const char*>(text), alignment, outX, outY);
}

// Null text counts as width 0, so the end is the anchor itself. The y passed in is returned
// unchanged however many lines the text has.
void WFont2d::GetTextEnd(float left, float right, float y, const char* text, int alignment, float* outX,
                         float* outY)
{
    *outX = AnchorX(alignment, left, right) + (text ? MeasureText(text) : 0.0f);
    *outY = y;
}

void WFont2d::GetTextEndW(float left, float right, float y, const char16_t* text, int alignment, float* outX,
                          float* outY)
{
    *outX = AnchorX(alignment, left, right) + (text ? MeasureTextW(text) : 0.0f);
    *outY = y;
}
