#pragma once
// The text widget of every screen: a text in a rectangle, as a single line, as lines of its own,
// or wrapped to the box's width; aligned by an alignment code (WFont2d.h), in a text colour or a
// highlight colour, optionally with a drop shadow, a scale, a password mask, and a background
// graphic sized around the text. Main thread only; drawing needs the window's context current.
//
// The text lives in a tracked buffer that grows and never shrinks, narrow (UTF-8 bytes) or
// wide (UTF-16) by the unicode flag. Setting a narrow text that ends in ".text" shows that
// file's content instead (or the name when the file cannot be loaded). A box without a font
// draws only its border. Sizes are logical units; buffer sizes are bytes.

#include "corvalib/Graphics/WGraphic2D.h"

#include <cstddef>
#include <cstdint>

class WFont2d;

class WTextBox : public WGraphic2D
{
public:
    static constexpr int kInitialBufferSize = 256;
    static constexpr int kDefaultAlignment = 4;

    // A 256-byte buffer holding an empty narrow text.
    WTextBox();
    explicit WTextBox(WGraphicGroup* owner);
    // Frees the buffer.
    ~WTextBox() override;

    void Draw() override;
    // Also shows or hides the background.
    void SetVisible(bool visible) override;
    // Refits the background.
    void OnRectChanged() override;
    // Binds the background named by the pane's "background" entries (the entry's value: the
    // holding group's code, its pane id at 24: the background) with the margins at 18 and 19.
    void OnPanesBuilt(PaneData* record) override;
    // The text colour.
    void GetColor(uint32_t* outColour) const override;
    void SetColor(uint32_t colour) override;

    // A non-empty key is resolved in the "Gui" texts of the current language and set as wide
    // text; an empty or null key sets an empty wide text.
    virtual void SetTextByKey(const char* key);
    virtual void SetTextW(const char16_t* text);
    virtual void SetTextA(const char* text);
    // Empties the buffer, takes the unicode flag and the text (null: stays empty); a narrow
    // text of 6 or more characters ending in ".text" is a file name (see above). The multi-line
    // flag follows line feeds and carriage returns in the text.
    virtual void SetText(const void* text, bool unicode);
    // Copies the text into a narrow buffer of `size` bytes (wide text as UTF-8), always
    // terminated; nothing for a size of 0.
    virtual void GetText(char* destination, size_t size) const;
    virtual const void* GetTextBuffer() const;
    // Appends a text of the box's own form; one of the other form is refused (asserts
    // "unicode == mUnicode"). A null text does nothing.
    virtual void AppendText(const void* text, bool unicode);
    // Copies the text into a wide buffer of `size` units (narrow text converted from UTF-8).
    virtual void GetTextW(char16_t* destination, size_t size) const;
    virtual uint32_t* GetColorPointer();
    virtual void SetHighlightColor(uint32_t colour);
    virtual void GetHighlightColor(uint32_t* outColour) const;
    virtual void SetUseHighlight(bool use);
    bool IsUsingHighlight() const { return mUseHighlight; }
    // A password box draws its password character once per character of a single-line text.
    virtual void SetPassword(bool password);
    virtual bool IsPassword() const;
    virtual void SetPasswordChar(char16_t character);
    virtual char16_t GetPasswordChar() const;
    // The font is not owned.
    virtual void SetFont(WFont2d* font);
    virtual WFont2d* GetFont() const;
    virtual void SetAlignment(int alignment);
    virtual void SetAutoWrap(bool autoWrap);
    virtual void SetShrinkToFit(bool shrink);
    virtual bool GetShrinkToFit() const;
    // The number of lines of the text laid out to the box's width; also stored.
    virtual int CountLines();
    // floor(widest line x text scale x); without the scale when it is not above 0.
    virtual int GetTextWidth() const;
    // floor(line advance x text scale y x n): n = 1 for `singleLine`, else 1 + the line feeds.
    virtual int GetTextHeight(bool singleLine) const;
    virtual int GetLineCount() const;
    // The box's position and the text's size (laid out to the box's width with auto wrap);
    // asserts "mFont != NULL" (zeros then).
    virtual void GetTextRect(float* outX, float* outY, float* outWidth, float* outHeight);
    // Where the last draw ended (the font's pen position then), in the box's own coordinates.
    virtual void GetTextEnd(float* outX, float* outY) const;
    // Each value above 0 replaces that text scale; then the background is refitted.
    void SetScale(float scaleX, float scaleY) override;
    void SetScale(float scale) override;
    float GetScaleX() const override;
    float GetScaleY() const override;

    // Characters of the text.
    int GetTextLength() const;
    // Sets the unicode flag without touching the buffer.
    void SetUnicode(bool unicode);
    bool IsUnicode() const { return mUnicode; }
    bool IsMultiLine() const { return mMultiLine; }
    bool GetAutoWrap() const { return mAutoWrap; }
    int GetAlignment() const { return mAlignment; }
    // Frees the buffer (the box then holds no text until one is set).
    void FreeText();
    // A new buffer of `size` bytes keeping the text up to what fits (whole units, terminated).
    void SetBufferSize(int size);
    int GetBufferSize() const { return mBufferSize; }
    // Replaces the text by its layout to the box's width (scale 1), a line feed at every break;
    // asserts "mAutoWrap".
    void WrapText();
    // Sizes and places the background around the text (nothing without one).
    void FitBackground();
    // The graphic sized around the text (not owned; null for none) and its margins.
    void SetBackground(WGraphic2D* background, int16_t marginX, int16_t marginY);
    WGraphic2D* GetBackground() const { return mBackground; }
    // Shadow: alpha 0 draws none; offset in logical units.
    void SetShadowColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void SetShadowOffset(float x, float y);

private:
    const char* NarrowText() const;
    const char16_t* WideText() const;
    bool HasLineBreak() const;
    // The text laid out to the box's width; answers the line count.
    int LayoutToWidth(float top, float* outRect, void* outText);
    void SetTextInternal(const void* text, bool unicode, bool fileNames);
    void DrawLines(uint32_t colour);
    void DrawSingleLine(uint32_t colour);

    WFont2d* mFont = nullptr;
    uint32_t mTextColor = 0xFFFFFFFF;
    uint32_t mHighlightColor = 0xFFFFFFFF;
    bool mUseHighlight = false;
    uint8_t mShadow[4] = {0, 0, 0, 0};   // alpha, red, green, blue; alpha 0: no shadow
    float mShadowOffsetX = 1.0f;
    float mShadowOffsetY = 1.0f;
    WGraphic2D* mBackground = nullptr;   // same screen, not owned
    int16_t mMarginX = 0;
    int16_t mMarginY = 0;
    int mAlignment = kDefaultAlignment;
    bool mMultiLine = false;             // the text holds a line feed or carriage return
    bool mAutoWrap = false;
    int mBufferSize = 0;                 // bytes
    int mLineCount = 0;                  // last counted
    uint8_t* mText = nullptr;            // tracked; narrow or wide by mUnicode
    float mTextEndX = 0.0f;
    float mTextEndY = 0.0f;
    bool mPassword = false;
    char16_t mPasswordChar = 0;
    float mTextScaleX = 1.0f;
    float mTextScaleY = 1.0f;
    bool mUnicode = false;
    bool mShrinkToFit = false;
};
