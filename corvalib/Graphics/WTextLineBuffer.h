#pragma once
// An append-only text output (the chat window stands on it): lines are added at the end of a
// fixed buffer, the oldest lines are dropped when it is full, and a window of the last lines is
// drawn, optionally pre-wrapped to the box's width. Main thread only; drawing needs the window's
// context current.
//
// The text is narrow (UTF-8) or wide (UTF-16) by the unicode flag given at construction; every
// text added is of that form. It always ends with two zero bytes. Positions are byte offsets
// from the start of the buffer (a whole number of units).
//
// The visible window: without a maximum of visible lines it is the whole text; with one it is
// recomputed lazily when marked dirty, top-anchored (the first lines) or bottom-anchored (the
// last lines, `scroll-back` lines up from the end).

#include "corvalib/Graphics/WGraphic2D.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class WFont2d;
class WScrollView;

class WTextLineBuffer : public WGraphic2D
{
public:
    static constexpr int kDefaultBufferSize = 512;

    explicit WTextLineBuffer(bool unicode, WGraphicGroup* owner = nullptr);
    // Frees the buffer.
    ~WTextLineBuffer() override;

    // The border; then, with text and a font, the visible window from (0, font height) in the
    // text colour with the buffer's shadow: drawn as it stands when pre-wrapped, else through
    // the font's word wrap to the box's width.
    void Draw() override;
    void GetColor(uint32_t* outColour) const override;
    void SetColor(uint32_t colour) override;

    // Replaces the buffer by an empty one of `size` bytes (at least 4).
    virtual void SetBufferSize(int size);
    // Removes the text up to and including the first line feed (nothing without one).
    virtual void RemoveFirstLine();
    // Empties the text and the line count.
    virtual void Clear();
    // Appends a text (null: nothing) and, with `newline`, a line feed when it does not end with
    // one. The oldest lines are dropped until it fits; when no whole line is left to drop the
    // rest of the old text goes too, and a text larger than the buffer is cut to what fits
    // (never inside a UTF-8 sequence or a surrogate pair). A buffer of 512 bytes is made first
    // when there is none.
    virtual void AddText(const void* text, bool newline);
    // Packed colour word; alpha 0 draws no shadow.
    virtual void SetShadowColor(uint32_t colour);
    virtual void SetShadowOffset(int16_t x, int16_t y);
    uint32_t GetShadowColor() const { return mShadowColor; }
    int16_t GetShadowOffsetX() const { return mShadowOffsetX; }
    int16_t GetShadowOffsetY() const { return mShadowOffsetY; }
    // Forward from `from` (default the start): the position after the count-th line feed, or
    // the end of the text when there are fewer. Backward from `from` (default the end; the
    // position itself is looked at first): just after the (count + 1)-th line feed met going
    // back, or the start when there are fewer.
    virtual size_t FindLineStart(int count, bool forward, std::optional<size_t> from = std::nullopt) const;
    virtual void SetFont(WFont2d* font);
    virtual WFont2d* GetFont() const;
    // A view (not owned; null for none) kept scrolled by every draw so that the last line drawn
    // stays in sight: no horizontal scroll, and the vertical scroll the amount the text runs
    // past the box's bottom.
    virtual void SetScrollView(WScrollView* view);
    // Lays the visible text out to the box's width (a line feed at every break) in its place.
    // The text after it is kept; when the result does not fit, the oldest lines go.
    virtual void Rewrap();
    // x, y, width of the box and the height of the visible lines; asserts "mPreAutoWrap" and
    // "mFont != NULL".
    virtual void GetTextRect(float* outRect);
    virtual float GetLineAdvance() const;
    virtual const void* GetText() const;

    // -1 shows every line.
    void SetMaxVisibleLines(int lines);
    void SetScrollBackLines(int lines);
    void SetTopAnchored(bool topAnchored);
    void SetPreAutoWrap(bool preWrap);
    bool IsUnicode() const { return mUnicode; }
    int GetLineCount() const { return mLineCount; }
    int GetBufferSize() const { return mTextBufferSize; }
    // Bytes of text (the next text goes there).
    size_t GetTextBytes() const { return mNextPos; }
    WScrollView* GetScrollView() const { return mScrollView; }
    // Recomputes the window when dirty; then its start and end.
    void UpdateWindow();
    void GetWindow(size_t* outStart, size_t* outEnd) const;

private:
    size_t UnitSize() const { return mUnicode ? 2 : 1; }
    uint32_t UnitAt(size_t offset) const;
    bool HasLineFeed() const;
    void Terminate();
    void MarkDirty();
    void CountLines();

    WFont2d* mFont = nullptr;            // not owned
    WScrollView* mScrollView = nullptr;  // not owned
    uint32_t mTextColor = 0xFFFFFFFF;
    uint32_t mShadowColor = 0;           // alpha 0: no shadow
    int16_t mShadowOffsetX = 1;
    int16_t mShadowOffsetY = 1;
    uint8_t* mText = nullptr;            // tracked, owned
    size_t mNextPos = 0;                 // end of the text
    int mTextBufferSize = 0;             // bytes
    int mLineCount = 0;
    int mMaxVisibleLines = -1;
    int mScrollBackLines = 0;
    bool mTopAnchored = false;
    bool mWindowDirty = true;
    bool mPreAutoWrap = false;
    bool mUnicode = false;
    size_t mWindowStart = 0;
    size_t mWindowEnd = 0;
};
