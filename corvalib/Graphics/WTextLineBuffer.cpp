/*
 * Keeps a growing text in one fixed byte buffer and draws a window of its lines. AddText makes
 * room by dropping text from the front, appends, wraps the window when pre-wrapping is on, and
 * counts the lines. Scroll and anchor changes only mark the window dirty; UpdateWindow turns that
 * into byte offsets and has to run before Rewrap, which takes the offsets as they stand. Each
 * change of the text leaves zero bytes behind it, because the layout and the font read up to a
 * zero.
 */
#include "corvalib/Graphics/WTextLineBuffer.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTextLayout.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Two zero bytes end the text; the byte after them is never used.
constexpr size_t kTerminatorBytes = 2;
// Three bytes are held back for the terminator and the unused byte, so 4 leaves room for one
// narrow character and the room never falls below zero.
constexpr int kMinimumBufferSize = 4;

size_t UnitsOf(const void* text, bool unicode)
{
    if (!unicode)
        return std::strlen(static_cast<const char*>(text));
    const auto* wide = static_cast<const char16_t*>(text);
    size_t length = 0;
    while (wide[length] != 0)
        ++length;
    return length;
}

// The text's `units` units, or when more than `available`, the longest prefix within that
// does not split a character.
size_t WholeCharacters(const void* text, size_t units, size_t available, bool unicode)
{
    if (units <= available)
        return units;
    units = available;
    if (unicode)
    {
        const auto* wide = static_cast<const char16_t*>(text);
        if (units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF)
            --units;
        return units;
    }
    // narrow[units] is the first byte left out; while it is a continuation byte, the cut lies
    // inside a character. For 61 C3 A9 with 2 available, byte 2 is A9, so units falls to 1, where
    // C3 starts the dropped character.
    const auto* narrow = static_cast<const unsigned char*>(text);
    while (units > 0 && (narrow[units] & 0xC0) == 0x80)
        --units;
    return units;
}

// The first line feed's unit index, or npos.
template <typename C>
size_t FindLineFeed(const std::basic_string<C>& text)
{
    return text.find(C('\n'));
}
} // namespace

WTextLineBuffer::WTextLineBuffer(bool unicode, WGraphicGroup* owner) : WGraphic2D(owner), mUnicode(unicode)
{
}

WTextLineBuffer::~WTextLineBuffer()
{
    TrackedFree(mText);
}

void WTextLineBuffer::GetColor(uint32_t* outColour) const
{
    *outColour = mTextColor;
}

void WTextLineBuffer::SetColor(uint32_t colour)
{
    mTextColor = colour;
}

uint32_t WTextLineBuffer::UnitAt(size_t offset) const
{
    if (!mUnicode)
        return mText[offset];
    uint16_t unit = 0;
    std::memcpy(&unit, mText + offset, sizeof(unit));
    return unit;
}

void WTextLineBuffer::Terminate()
{
    std::memset(mText + mNextPos, 0, kTerminatorBytes);
}

void WTextLineBuffer::MarkDirty()
{
    if (mMaxVisibleLines >= 0)
        mWindowDirty = true;
}

void WTextLineBuffer::SetBufferSize(int size)
{
    if (size < kMinimumBufferSize)
    {
        LogMessage("WTextLineBuffer: a buffer of %d bytes is too small; refused\n", size);
        return;
    }
    // Allocated before the old buffer is freed, so a failed allocation leaves the old text in
    // place. The zeroed bytes already terminate the empty text.
    auto* buffer = static_cast<uint8_t*>(TrackedCalloc(static_cast<size_t>(size), 1));
    if (!buffer)
        return;
    TrackedFree(mText);
    mText = buffer;
    mTextBufferSize = size;
    mNextPos = 0;
    mWindowStart = 0;
    mWindowEnd = 0;
    mLineCount = 0;
    mWindowDirty = true;
}

bool WTextLineBuffer::HasLineFeed() const
{
    for (size_t offset = 0; offset < mNextPos; offset += UnitSize())
    {
        if (UnitAt(offset) == '\n')
            return true;
    }
    return false;
}

void WTextLineBuffer::RemoveFirstLine()
{
    WASSERT_TEXT(mText != nullptr, "mText != NULL");
    if (!mText)
        return;
    size_t cut = 0;
    for (size_t offset = 0; offset < mNextPos; offset += UnitSize())
    {
        if (UnitAt(offset) == '\n')
        {
            cut = offset + UnitSize();
            break;
        }
    }
    if (cut == 0)
        return;
    std::memmove(mText, mText + cut, mNextPos - cut);
    mNextPos -= cut;
    Terminate();
    // The offsets move with the text: after a cut of 4, a window from 2 to 10 becomes 0 to 6.
    mWindowStart = mWindowStart > cut ? mWindowStart - cut : 0;
    mWindowEnd = mWindowEnd > cut ? mWindowEnd - cut : 0;
    MarkDirty();
}

void WTextLineBuffer::Clear()
{
    WASSERT_TEXT(mText != nullptr, "mText != NULL");
    if (!mText)
        return;
    mNextPos = 0;
    Terminate();
    mLineCount = 0;
    mWindowStart = 0;
    mWindowEnd = 0;
    MarkDirty();
}

void WTextLineBuffer::AddText(const void* text, bool newline)
{
    if (!mText)
        SetBufferSize(kDefaultBufferSize);
    WASSERT_TEXT(mText != nullptr, "mNextPos != NULL");
    // Without a buffer the size is 0, and the subtraction for the room below would wrap to a huge
    // number, so a null buffer has to leave here.
    if (!mText || !text)
        return;
    const size_t unit = UnitSize();
    size_t units = UnitsOf(text, mUnicode);
    const auto lastUnit = [&]() -> uint32_t {
        if (units == 0)
            return 0;
        return mUnicode ? static_cast<const char16_t*>(text)[units - 1]
                        : static_cast<const unsigned char*>(text)[units - 1];
    };
    // For an empty text lastUnit gives 0, so with newline it still adds an empty line.
    size_t lineFeed = newline && lastUnit() != '\n' ? 1 : 0;
    // The last byte of the buffer stays unused.
    const size_t room = static_cast<size_t>(mTextBufferSize) - 1 - kTerminatorBytes;
    // A buffer of 16 bytes has room for 13. Holding "one" and "two", each with its line feed (8
    // bytes), it would need 14 to add "three" and a feed, so "one" goes and the total is 10. Each
    // pass shortens the old text or leaves the loop through the cut.
    while (mNextPos + (units + lineFeed) * unit > room)
    {
        if (HasLineFeed())
        {
            RemoveFirstLine();
            continue;
        }
        if (mNextPos > 0)
        {
            Clear();
            continue;
        }
        // A text larger than the whole buffer: keep what fits.
        const size_t available = room / unit > lineFeed ? room / unit - lineFeed : 0;
        units = WholeCharacters(text, units, available, mUnicode);
        if (units == 0)
            lineFeed = std::min(lineFeed, room / unit);
        LogMessage("WTextLineBuffer: a text larger than the buffer was cut to %zu characters\n", units);
        break;
    }
    std::memcpy(mText + mNextPos, text, units * unit);
    mNextPos += units * unit;
    if (lineFeed)
    {
        if (mUnicode)
        {
            const uint16_t feed = '\n';
            std::memcpy(mText + mNextPos, &feed, sizeof(feed));
        }
        else
        {
            mText[mNextPos] = '\n';
        }
        mNextPos += unit;
    }
    Terminate();
    WASSERT_TEXT(mNextPos < static_cast<size_t>(mTextBufferSize), "mNextPos < mText + mTextBufferSize");
    if (mMaxVisibleLines < 0)
        mWindowEnd = mNextPos;
    else
        mWindowDirty = true;
    if (mPreAutoWrap)
    {
        // Rewrap reads the window's offsets directly, so they must first cover the text just
        // added. The count comes last because wrapping adds line feeds.
        UpdateWindow();
        Rewrap();
    }
    CountLines();
}

void WTextLineBuffer::SetShadowColor(uint32_t colour)
{
    mShadowColor = colour;
}

void WTextLineBuffer::SetShadowOffset(int16_t x, int16_t y)
{
    mShadowOffsetX = x;
    mShadowOffsetY = y;
}

size_t WTextLineBuffer::FindLineStart(int count, bool forward, std::optional<size_t> from) const
{
    if (!mText)
        return 0;
    const size_t unit = UnitSize();
    if (forward)
    {
        size_t offset = std::min(from.value_or(0), mNextPos);
        int found = 0;
        if (count <= 0)
            return offset;
        for (; offset < mNextPos; offset += unit)
        {
            if (UnitAt(offset) == '\n' && ++found == count)
                return offset + unit;
        }
        return mNextPos;
    }
    // The first line feed met going back from the end closes the last line itself, hence count +
    // 1. With lines a, b and c of 2 bytes each, count 2 from offset 6 passes the feeds at 5 and 3
    // and stops at the one at 1, giving 2, the start of b.
    size_t offset = std::min(from.value_or(mNextPos), mNextPos);
    int found = 0;
    for (;;)
    {
        if (offset < mNextPos && UnitAt(offset) == '\n' && ++found == count + 1)
            return offset + unit;
        if (offset < unit)
            return 0;
        offset -= unit;
    }
}

void WTextLineBuffer::UpdateWindow()
{
    if (mMaxVisibleLines < 0)
    {
        mWindowStart = 0;
        mWindowEnd = mNextPos;
        return;
    }
    if (!mWindowDirty)
        return;
    if (mTopAnchored)
    {
        mWindowStart = 0;
        mWindowEnd = FindLineStart(mMaxVisibleLines, true);
    }
    else
    {
        // The end is found first, as the start is counted back from it. Three lines of 2 bytes
        // each, with a maximum of 2 and a scroll-back of 1, give end 4 and start 0: the first two
        // lines show.
        mWindowEnd = FindLineStart(mScrollBackLines, false);
        mWindowStart = FindLineStart(mMaxVisibleLines, false, mWindowEnd);
    }
    mWindowDirty = false;
}

void WTextLineBuffer::GetWindow(size_t* outStart, size_t* outEnd) const
{
    *outStart = mWindowStart;
    *outEnd = mWindowEnd;
}

void WTextLineBuffer::CountLines()
{
    // A pre-wrapped text has its breaks stored, so counting line feeds is enough and needs no
    // layout; a last line without a feed is not counted.
    if (mPreAutoWrap || !mFont)
    {
        int lines = 0;
        for (size_t offset = 0; offset < mNextPos; offset += UnitSize())
            lines += UnitAt(offset) == '\n' ? 1 : 0;
        mLineCount = lines;
        return;
    }
    mLineCount = mUnicode ? WTextLayout::LayoutW(static_cast<const char16_t*>(GetText()), *mFont, nullptr, 0.0f,
                                                 0.0f, GetWidthf(), false, nullptr, nullptr)
                          : WTextLayout::Layout(static_cast<const char*>(GetText()), *mFont, nullptr, 0.0f, 0.0f,
                                                GetWidthf(), false, nullptr, nullptr);
}

void WTextLineBuffer::SetFont(WFont2d* font)
{
    mFont = font;
}

WFont2d* WTextLineBuffer::GetFont() const
{
    return mFont;
}

void WTextLineBuffer::Rewrap()
{
    if (!mText || !mFont)
        return;
    const size_t unit = UnitSize();
    const size_t start = std::min(mWindowStart, mNextPos);
    const size_t end = std::clamp(mWindowEnd, start, mNextPos);
    const auto rebuild = [&](auto tag) {
        using C = decltype(tag);
        const C* base = reinterpret_cast<const C*>(mText);
        // A copy, because the layout reads up to a zero and would otherwise run past the window's
        // end into the text behind it.
        const std::basic_string<C> visible(base + start / unit, (end - start) / unit);
        std::basic_string<C> wrapped;
        if constexpr (sizeof(C) == 2)
            WTextLayout::LayoutW(visible.c_str(), *mFont, nullptr, 0.0f, 0.0f, GetWidthf(), false, &wrapped, nullptr);
        else
            WTextLayout::Layout(visible.c_str(), *mFont, nullptr, 0.0f, 0.0f, GetWidthf(), false, &wrapped, nullptr);
        // Built apart from mText, since the parts around the window are still read from there
        // until the copy back. The layout adds no feed for the end of its text, so the parts join
        // as they were.
        std::basic_string<C> text(base, start / unit);
        text += wrapped;
        text.append(base + end / unit, (mNextPos - end) / unit);
        // Breaks make the text longer: what no longer fits goes from the front, line by line.
        const size_t roomUnits = (static_cast<size_t>(mTextBufferSize) - 1 - kTerminatorBytes) / unit;
        while (text.size() > roomUnits)
        {
            const size_t feed = FindLineFeed(text);
            if (feed == std::basic_string<C>::npos)
                text.resize(roomUnits);
            else
                text.erase(0, feed + 1);
        }
        std::memcpy(mText, text.data(), text.size() * unit);
        mNextPos = text.size() * unit;
    };
    if (mUnicode)
        rebuild(char16_t{});
    else
        rebuild(char{});
    Terminate();
    if (mMaxVisibleLines < 0)
    {
        mWindowStart = 0;
        mWindowEnd = mNextPos;
    }
    else
    {
        mWindowDirty = true;
    }
}

void WTextLineBuffer::GetTextRect(float* outRect)
{
    WASSERT_TEXT(mPreAutoWrap, "mPreAutoWrap");
    WASSERT_TEXT(mFont != nullptr, "mFont != NULL");
    GetRect(outRect);
    UpdateWindow();
    CountLines();
    // The count covers the whole text, the height only the visible lines: 12 lines with a maximum
    // of 5 and an advance of 20 give 100.
    const int lines = mMaxVisibleLines < 0 ? mLineCount : std::min(mLineCount, mMaxVisibleLines);
    outRect[3] = mFont ? mFont->GetLineAdvance() * static_cast<float>(lines) : 0.0f;
}

float WTextLineBuffer::GetLineAdvance() const
{
    return mFont ? mFont->GetLineAdvance() : 0.0f;
}

const void* WTextLineBuffer::GetText() const
{
    return mText;
}

void WTextLineBuffer::SetMaxVisibleLines(int lines)
{
    mMaxVisibleLines = lines < 0 ? -1 : lines;
    mWindowDirty = true;
}

void WTextLineBuffer::SetScrollBackLines(int lines)
{
    // A count of -1 would wait for line feed number 0, which the backward search never meets, and
    // the window's end would land at 0.
    mScrollBackLines = std::max(lines, 0);
    MarkDirty();
}

void WTextLineBuffer::SetTopAnchored(bool topAnchored)
{
    mTopAnchored = topAnchored;
    MarkDirty();
}

void WTextLineBuffer::SetPreAutoWrap(bool preWrap)
{
    mPreAutoWrap = preWrap;
}

void WTextLineBuffer::SetScrollView(WScrollView* view)
{
    mScrollView = view;
}

void WTextLineBuffer::Draw()
{
    WGraphic2D::Draw();
    if (!mText || !mFont)
        return;
    UpdateWindow();
    const size_t end = std::min(mWindowEnd, mNextPos);
    const size_t start = std::min(mWindowStart, end);
    // The text ends at the window's end while it is drawn.
    uint8_t kept[kTerminatorBytes];
    // Zeroing closes the text at the window's end, but may overwrite the start of the next line.
    // The kept bytes must go back before Draw returns, or that text is lost. The bytes reserved
    // behind the text keep this inside the buffer.
    std::memcpy(kept, mText + end, kTerminatorBytes);
    std::memset(mText + end, 0, kTerminatorBytes);
    const uint32_t shadowBefore = mFont->GetShadowColorWord();
    float shadowXBefore = 0.0f;
    float shadowYBefore = 0.0f;
    mFont->GetShadowOffset(&shadowXBefore, &shadowYBefore);
    mFont->SetShadowColorWord(mShadowColor);
    mFont->SetShadowOffset(mShadowOffsetX, mShadowOffsetY);

    const void* visible = mText + start;
    const float top = mFont->GetHeight();
    if (mPreAutoWrap)
    {
        mFont->DrawText(visible, 0.0f, top, 0, &mTextColor, mUnicode);
    }
    else
    {
        mFont->SetColorWord(mTextColor);
        if (mUnicode)
            mFont->WordWrapW(0.0f, top, GetWidthf(), GetHeightf(), static_cast<const char16_t*>(visible), 0);
        else
            mFont->WordWrap(0.0f, top, GetWidthf(), GetHeightf(), static_cast<const char*>(visible), 0);
    }

    if (mScrollView)
    {
        // Read after the drawing, when the pen is where the text ended. With the pen at 260 and a
        // height of 200 the offset is -60; a text that fits gives 0.
        const float penY = mFont->GetPenY();
        const float height = GetHeightf();
        mScrollView->SetScrollOffset(0.0f, penY > height ? -(penY - height) : 0.0f);
    }

    std::memcpy(mText + end, kept, kTerminatorBytes);
    mFont->SetShadowColorWord(shadowBefore);
    mFont->SetShadowOffset(shadowXBefore, shadowYBefore);
}
