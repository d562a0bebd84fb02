#pragma once
// The abstract bitmap font: decodes narrow and wide text, measures, aligns and draws it glyph by
// glyph, and interprets the colour escapes of interface texts. The concrete kinds differ in how
// glyph pages are stored: WFont2d_MemSingle (shared pages plus a character-header file) and
// WFont2d_MemMultiple (one page file per character). Main thread only; drawing needs the
// window's context current and the render state in its 2D mode.
//
// Units: 2D logical units, y down. Narrow text is a NUL-terminated byte string, wide text a
// NUL-terminated string of UTF-16 units; text passed as `const void*` is wide when `wide` says
// so. Colours are packed words (alpha in bits 0-7, red 8-15, green 16-23, blue 24-31).
//
// Colour escapes inside a text (one byte / one unit each):
//   0x96              save the current colour (one slot)
//   0x98 R G B A      set red, green and blue (alpha stays); a channel of 0 is written as 1
//   0x97              restore the colour saved by the last 0x96
//
// Alignment codes 0..11: the row (code / 3) puts the first line's top, middle, bottom or
// baseline at y; the column (code % 3) puts the text's left edge, centre or right edge at x.
// 12 means the font's default, 3.
//
// Drawing is bracketed: BeginDraw in drawState_pre, glyphs only in drawState_in, EndDraw back;
// a violation is logged as an assertion and the call does nothing.

#include "corvalib/Graphics/WFont2dRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One glyph, in code-table order.
struct WFont2dGlyph
{
    uint16_t mPage = 0;       // page index (shared-page fonts)
    uint8_t mFullWidth = 0;   // low bytes of the sizes in the file
    uint8_t mFullHeight = 0;
    int16_t mU = 0;           // top-left pixel of the glyph in its page
    int16_t mV = 0;
    int16_t mWidth = 0;       // quad width and advance, pixels
    int16_t mHeight = 0;
};

// The arguments of DrawTextInBox in one record, the colour by value.
struct WFont2dTextInBox
{
    float mLeft = 0.0f;
    float mRight = 0.0f;
    float mY = 0.0f;
    const void* mText = nullptr;
    uint32_t mColour = 0xFFFFFFFF;
    int mAlignment = 3;
    bool mWide = false;
};

class WFont2d
{
public:
    enum DrawState : int
    {
        drawState_pre = 0,
        drawState_in = 1
    };
    static constexpr int kDefaultAlignment = 3;
    static constexpr int kAlignFontDefault = 12;
    // Escape codes.
    static constexpr uint32_t kColorSaveCode = 0x96;
    static constexpr uint32_t kColorRestoreCode = 0x97;
    static constexpr uint32_t kColorSetCode = 0x98;

    WFont2d();
    WFont2d(const WFont2d&) = delete;
    WFont2d& operator=(const WFont2d&) = delete;
    virtual ~WFont2d();

    // Forgets the pen position, the substitution table and the shared flag without freeing.
    virtual void Clear();
    // Frees the substitution table unless the font is shared.
    virtual void FreeOverrides();
    // Loads the descriptor, builds the font with LoadData and gives the descriptor back.
    // Abstract here: asserts "0" and answers false.
    virtual bool LoadFile(const char* name);
    // Builds the font from a descriptor of `length` bytes loaded from `name` (whose base finds
    // the page files). A file that fails a check is refused with a log line: false, and the font
    // is left empty. Abstract here.
    virtual bool LoadData(const char* name, const uint8_t* descriptor, int32_t length);
    // Frees pages, textures, page files and tables (a shared font only forgets them).
    virtual void Unload();
    virtual void BeginDraw();
    virtual void EndDraw();
    // Re-creates every page texture; empty here.
    virtual void RestoreTextures();

    // Scaled metrics: scale y x height, x 0, x spacing y, x (height + spacing y).
    virtual float GetHeight() const;
    virtual float GetDescent() const;
    virtual float GetLineGap() const;
    virtual float GetLineAdvance() const;
    // Widest code of the table that is not a digit (codes 0, 10 and 13 count 0); widest code;
    // widest of '0'..'9'; the same as GetMaxCharWidth.
    virtual int GetMaxNonDigitWidth() const;
    virtual int GetMaxCharWidth() const;
    virtual int GetMaxDigitWidth() const;
    virtual int GetMaxGlyphWidth() const;

    // DrawTextAligned with alignment 3 and the colour.
    virtual void DrawTextAt(float x, float y, const void* text, uint32_t colour, bool wide);
    // Anchors x in the span (left edge, centre or right edge by the code's column), then
    // DrawTextAligned. Nothing for a null text. `colour` may be null (the current colour).
    virtual void DrawTextInBox(float left, float right, float y, const void* text, const uint32_t* colour,
                               int alignment, bool wide);
    virtual void DrawTextInBoxValue(const WFont2dTextInBox& box);
    // GetTextEndW when wide, else GetTextEnd.
    virtual void GetTextEndInBox(float left, float right, float y, const void* text, int alignment, float* outX,
                                 float* outY, bool wide);
    // outX = the span's anchor + MeasureText; outY = y.
    virtual void GetTextEnd(float left, float right, float y, const char* text, int alignment, float* outX,
                            float* outY);
    virtual void GetTextEndW(float left, float right, float y, const char16_t* text, int alignment, float* outX,
                             float* outY);
    // One glyph with its top-left corner at (x, y); only between BeginDraw and EndDraw.
    // Abstract here (asserts "0").
    virtual void DrawChar(uint32_t code, float x, float y);

    // The next code of a text and the position after it; null (code 0) at the terminator.
    // A lead byte (narrow) or a unit whose low byte is a lead byte (wide) joins the next unit
    // into one code; a lead byte right before the terminator stands alone.
    const char* ReadChar(const char* text, uint32_t* outCode) const;
    const char16_t* ReadCharW(const char16_t* text, uint32_t* outCode) const;

    // Index of the code in the code table (linear search), 0 when absent.
    int FindCharIndex(uint32_t code) const;
    bool HasChar(uint32_t code) const;
    // trunc(scale x x width + 0.5), width being the glyph's own (0 for the escape codes 150,
    // 151, 152) for a proportional font and the cell width otherwise. A code missing from the
    // font measures as the glyph at index 0.
    int GetCharWidth(uint32_t code) const;
    // 0 for NUL, line feed and carriage return, else GetCharWidth.
    int GetCharAdvance(char character) const;
    int GetCharAdvanceW(char16_t character) const;
    // Pixels between two glyphs: trunc(scale x x spacing x + 0.5).
    int GetGlyphGap() const;

    // The width of the line that starts at `text`: glyph widths plus a gap between glyphs,
    // escapes skipped; it ends at a line feed or the terminator, and *outEnd (when given) is
    // that position.
    float MeasureLine(const char* text, const char** outEnd) const;
    float MeasureLineW(const char16_t* text, const char16_t** outEnd) const;
    // Where measuring a growing line stopped: the width and glyph count of its first mUnits
    // units, whose reading no unit added after them can change.
    struct LineProgress
    {
        float mWidth = 0.0f;
        int mGlyphs = 0;
        int mUnits = 0;
    };
    // MeasureLine of `text`, resumed from `progress`, which it moves on: a line that grows at
    // its end is measured by its new units only. `progress` starts as {} and is valid while the
    // line's first progress.mUnits units stay as they were.
    float MeasureLineFrom(const char* text, LineProgress& progress) const;
    float MeasureLineFromW(const char16_t* text, LineProgress& progress) const;
    // The width of the widest line; 0 for a null text.
    float MeasureText(const char* text) const;
    float MeasureTextW(const char16_t* text) const;

    // Aligned coordinates of a line of width `width`; a code outside 0..11 logs an assertion
    // and gives 0.
    float AlignX(int alignment, float x, float width) const;
    float AlignY(int alignment, float y) const;
    // The anchor in a span: left, the centre, or right, by the code's column.
    static float AnchorX(int alignment, float left, float right);

    // Draws one line from (x, y) (the pen starts there) up to a line feed, which it returns, or
    // the end (null). Carriage returns go back to x one glyph height lower; escapes act.
    const char* DrawLine(const char* text, float x, float y);
    const char16_t* DrawLineW(const char16_t* text, float x, float y);
    // Every line aligned by the code, one line advance apart; with a colour, the font's colour
    // is that colour for the call and restored after it. The pen ends after the last line.
    void DrawTextAligned(const char* text, float x, float y, int alignment, const uint32_t* colour);
    void DrawTextAlignedW(const char16_t* text, float x, float y, int alignment, const uint32_t* colour);
    void DrawText(const void* text, float x, float y, int alignment, const uint32_t* colour, bool wide);

    // Text wrapped into lines of at most `width` from (x, y), each line drawn with
    // DrawTextInBox(x, x + width, ...). `height` is not used. (WFont2d_WordWrap.cpp)
    void WordWrap(float x, float y, float width, float height, const char* text, int alignment);
    void WordWrapW(float x, float y, float width, float height, const char16_t* text, int alignment);

    // Colour escapes. The Write forms write into the caller's buffer (7 bytes / 7 units with the
    // terminator; 2 units for the reset) and answer the length without the terminator.
    static int WriteColorCode(char* destination, const uint32_t* colour);
    static int WriteColorCodeW(char16_t* destination, const uint32_t* colour);
    static int WriteColorResetCodeW(char16_t* destination);
    // The same escape in a static buffer that the four share: valid until the next call of any.
    static const char* ColorCode(const uint32_t* colour);
    static const char16_t* ColorCodeW(const uint32_t* colour);
    static const char* ColorResetCode();
    static const char16_t* ColorResetCodeW();
    // When cutting the text after *inOutCount characters would fall inside a colour escape,
    // moves the count to just after it (never past the terminator).
    static void ExtendCutPastColorCode(const void* text, int* inOutCount, bool wide);

    // Sets the current colour and the colour-set flag (which stays set for the font's life).
    void SetColorWord(uint32_t colour);
    uint32_t GetColorWord() const { return mColor; }
    bool IsColorSet() const { return mColorSet; }
    // Shadow colour: drawn only when its alpha is not 0.
    void SetShadowColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void SetShadowColorWord(uint32_t colour) { mShadowColor = colour; }
    uint32_t GetShadowColorWord() const { return mShadowColor; }
    void SetShadowOffset(float x, float y);
    void GetShadowOffset(float* outX, float* outY) const;
    void SetScale(float x, float y);
    void GetScale(float* outX, float* outY) const;
    float GetScaleX() const { return mScaleX; }
    float GetScaleY() const { return mScaleY; }
    // Where the last draw ended.
    float GetPenX() const { return mPenX; }
    float GetPenY() const { return mPenY; }
    int GetDrawState() const { return mDrawState; }
    bool IsShared() const { return mShared; }

    // The code substitution table (one entry per code, made as a copy of the code table at
    // load): while active every code is replaced by the entry at its index before it is
    // measured or drawn.
    uint16_t* GetOverrides() { return mOverrides.empty() ? nullptr : mOverrides.data(); }
    void SetOverridesActive(bool active) { mOverridesActive = active; }

    const WFont2dHeader& GetHeader() const { return mHeader; }
    int GetNumChars() const { return static_cast<int>(mCodes.size()); }
    const uint16_t* GetCodes() const { return mCodes.data(); }
    const WFont2dGlyph* GetGlyph(int index) const;

    // Asserts every rule of a header ("code[0] == CUR_FONT_CODE_1" .. "spacing.y >= -20");
    // true when all hold.
    static bool ValidateHeader(const WFont2dHeader& header);
    // Code "Font", version 6, zero counts, sizes and table, page kind 1.
    static void InitHeader(WFont2dHeader* outHeader);
    // Reads the header of a descriptor of `length` bytes, converting a version-5-or-lower
    // header into the current layout (numImgs 1), validates it and checks the length against
    // the code and glyph tables. *outCodeOffset gets where the code table starts. False (logged,
    // naming `name`) when refused.
    static bool ReadDescriptorHeader(const char* name, const uint8_t* descriptor, int32_t length,
                                     WFont2dHeader* outHeader, uint32_t* outCodeOffset);

protected:
    // Checks and takes the descriptor: header, code table, an empty glyph table, metrics and the
    // substitution table. False (logged) when refused.
    bool TakeDescriptor(const char* name, const uint8_t* descriptor, int32_t length);
    // The name up to the extension's '.', or false (asserts "ext") when it has none.
    static bool GetBaseName(const char* name, std::string* outBase);
    // The start of every LoadData: unloads, then finds the base name and takes the descriptor.
    // False (logged, unloaded again) when the name is null, has no extension or the descriptor
    // is refused.
    bool BeginLoadData(const char* name, const uint8_t* descriptor, int32_t length, std::string* outBase);
    // Copies a glyph's sizes and place from a page or character header of any layout.
    template <typename Header>
    static void TakeGlyphRect(const Header& header, WFont2dGlyph* outGlyph)
    {
        outGlyph->mFullWidth = static_cast<uint8_t>(header.mFullWidth);
        outGlyph->mFullHeight = static_cast<uint8_t>(header.mFullHeight);
        outGlyph->mU = header.mU;
        outGlyph->mV = header.mV;
        outGlyph->mWidth = header.mWidth;
        outGlyph->mHeight = header.mHeight;
    }
    // Frees the tables (header, codes, glyphs, substitutions).
    void FreeTables();
    // Takes the tables, metrics and colour state of another font (ShareFrom).
    void CopyStateFrom(const WFont2d& other);
    // The glyph index of a code after substitution.
    int GlyphIndexOf(uint32_t code) const;

    WFont2dHeader mHeader{};
    std::vector<uint16_t> mCodes;         // numChars codes, in glyph order
    std::vector<WFont2dGlyph> mGlyphs;    // numChars glyphs
    std::vector<uint16_t> mOverrides;     // substitution table
    bool mOverridesActive = false;
    int mDefaultAlignment = kDefaultAlignment;
    float mScaleX = 1.0f;                 // draw scale
    float mScaleY = 1.0f;
    bool mColorSet = false;               // glyphs are drawn in mColor
    uint32_t mColor = 0xFFFFFFFF;         // current colour
    uint32_t mSavedColor = 0xFFFFFFFF;    // the 0x96 slot
    bool mColorSaved = false;
    uint32_t mShadowColor = 0;            // alpha 0: no shadow
    float mShadowOffsetX = 1.0f;
    float mShadowOffsetY = 1.0f;
    int mHeight = 0;                      // metrics, pixels
    int mDescent = 0;
    int mLineGap = 0;
    int mLineAdvance = 0;
    float mPenX = 0.0f;                   // where the last draw ended
    float mPenY = 0.0f;
    bool mShared = false;                 // pages belong to another font too
    int mDrawState = drawState_pre;

private:
    template <typename C>
    const C* ReadCharT(const C* text, uint32_t* outCode) const;
    template <typename C>
    float MeasureLineT(const C* text, LineProgress& progress, const C** outEnd) const;
    template <typename C>
    float MeasureTextT(const C* text) const;
    template <typename C>
    const C* DrawLineT(const C* text, float x, float y);
    template <typename C>
    void DrawTextAlignedT(const C* text, float x, float y, int alignment, const uint32_t* colour);
    template <typename C>
    void WordWrapT(float x, float y, float width, const C* text, int alignment);
};
