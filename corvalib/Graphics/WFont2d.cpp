// The font's tables, decoding, metrics, measuring and alignment.

#include "corvalib/Graphics/WFont2d.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
uint32_t UnitValue(char unit)
{
    // Plain char may be signed: without the cast byte 0x96 could widen to 0xFFFFFF96 and match
    // neither the escape codes nor a code in the table.
    return static_cast<unsigned char>(unit);
}

uint32_t UnitValue(char16_t unit)
{
    return unit;
}

bool IsEscapeCode(uint32_t code)
{
    return code == WFont2d::kColorSaveCode || code == WFont2d::kColorRestoreCode || code == WFont2d::kColorSetCode;
}
} // namespace

WFont2d::WFont2d()
{
    InitHeader(&mHeader);
    Clear();
}

WFont2d::~WFont2d() = default;

void WFont2d::Clear()
{
    mPenX = 0.0f;
    mPenY = 0.0f;
    mOverrides.clear();
    mOverridesActive = false;
    mShared = false;
}

void WFont2d::FreeOverrides()
{
    // The table is the font's own copy in either case; a shared font keeps it like the original.
    if (!mShared)
        mOverrides.clear();
}

bool WFont2d::LoadFile(const char*)
{
    WASSERT_TEXT(false, "0");
    return false;
}

bool WFont2d::LoadData(const char*, const uint8_t*, int32_t)
{
    WASSERT_TEXT(false, "0");
    return false;
}

void WFont2d::Unload()
{
    WASSERT_TEXT(false, "0");
}

void WFont2d::BeginDraw()
{
    WASSERT_TEXT(mDrawState == drawState_pre, "drawState == drawState_pre");
    mDrawState = drawState_in;
}

void WFont2d::EndDraw()
{
    WASSERT_TEXT(mDrawState == drawState_in, "drawState == drawState_in");
    mDrawState = drawState_pre;
}

void WFont2d::RestoreTextures()
{
}

float WFont2d::GetHeight() const
{
    // The metric fields stay in unscaled pixels and are scaled on each call, so SetScale takes
    // effect without recomputing them.
    return mScaleY * static_cast<float>(mHeight);
}

float WFont2d::GetDescent() const
{
    return mScaleY * static_cast<float>(mDescent);
}

float WFont2d::GetLineGap() const
{
    return mScaleY * static_cast<float>(mLineGap);
}

float WFont2d::GetLineAdvance() const
{
    return mScaleY * static_cast<float>(mLineAdvance);
}

int WFont2d::GetMaxNonDigitWidth() const
{
    int widest = 0;
    for (const uint16_t code : mCodes)
    {
        if (code >= '0' && code <= '9')
            continue;
        // Control codes are zeroed by hand because GetCharWidth would give them the cell width in
        // a fixed-width font.
        const int width = (code == 0 || code == 10 || code == 13) ? 0 : GetCharWidth(code);
        widest = std::max(widest, width);
    }
    return widest;
}

int WFont2d::GetMaxCharWidth() const
{
    int widest = 0;
    // Digits and control codes count here, unlike in GetMaxNonDigitWidth, so the result can be
    // larger than the widest non-digit and the widest digit only if a control code has a width.
    for (const uint16_t code : mCodes)
        widest = std::max(widest, GetCharWidth(code));
    return widest;
}

int WFont2d::GetMaxDigitWidth() const
{
    int widest = 0;
    // Digits are asked for directly, not looked up in the table first, so a digit the font lacks
    // counts with the width of glyph 0.
    for (uint32_t code = '0'; code <= '9'; ++code)
        widest = std::max(widest, GetCharWidth(code));
    return widest;
}

int WFont2d::GetMaxGlyphWidth() const
{
    return GetMaxCharWidth();
}

void WFont2d::DrawChar(uint32_t, float, float)
{
    WASSERT_TEXT(false, "0");
}

// Decodes one code for both text widths. With 0x82 marked as a lead byte, the units 0x82 0xA0
// become 0x82 * 256 + 0xA0 = 0x82A0 and the position moves by 2. In wide text only the low byte of
// the first unit is looked up and kept, and the sum is cut to 16 bits.
template <typename C>
const C* WFont2d::ReadCharT(const C* text, uint32_t* outCode) const
{
    WASSERT_TEXT(text != nullptr, "string");
    *outCode = 0;
    if (!text)
        return nullptr;
    const uint32_t first = UnitValue(text[0]);
    if (first == 0)
        return nullptr;
    // Reading one unit ahead stays inside the string because the first unit is not the terminator.
    const uint32_t second = UnitValue(text[1]);
    // A lead unit right before the terminator would join the terminator and read past it.
    if (mHeader.mLeadBytes[first & 0xFF] != 0 && second != 0)
    {
        *outCode = ((first & 0xFF) * 256 + second) & 0xFFFF;
        return text + 2;
    }
    *outCode = first;
    return text + 1;
}
// The template body is visible only in this source file, so uses elsewhere link against these two
// instantiations.
template const char* WFont2d::ReadCharT<char>(const char*, uint32_t*) const;
template const char16_t* WFont2d::ReadCharT<char16_t>(const char16_t*, uint32_t*) const;

const char* WFont2d::ReadChar(const char* text, uint32_t* outCode) const
{
    return ReadCharT(text, outCode);
}

const char16_t* WFont2d::ReadCharW(const char16_t* text, uint32_t* outCode) const
{
    return ReadCharT(text, outCode);
}

int WFont2d::FindCharIndex(uint32_t code) const
{
    for (size_t i = 0; i < mCodes.size(); ++i)
    {
        if (mCodes[i] == code)
            return static_cast<int>(i);
    }
    // Absent codes share index 0 with the table's first code; HasChar is the way to tell them
    // apart.
    return 0;
}

bool WFont2d::HasChar(uint32_t code) const
{
    return std::find(mCodes.begin(), mCodes.end(), code) != mCodes.end();
}

// Substitution takes two searches: code to index, then the replacement at that index to its own
// index. With codes {65, 66, 67} and overrides {65, 67, 67}, code 66 finds index 1, reads 67 there
// and ends at index 2. An absent code is replaced by entry 0.
int WFont2d::GlyphIndexOf(uint32_t code) const
{
    int index = FindCharIndex(code);
    // The size test matters because Clear can empty the table while the glyphs remain, and
    // SetOverridesActive does not look at it.
    if (mOverridesActive && static_cast<size_t>(index) < mOverrides.size())
        index = FindCharIndex(mOverrides[index]);
    return index;
}

const WFont2dGlyph* WFont2d::GetGlyph(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mGlyphs.size())
        return nullptr;
    return &mGlyphs[index];
}

int WFont2d::GetCharWidth(uint32_t code) const
{
    int width = mHeader.mMonoWidth;
    // A fixed-width font uses the cell width for every code, escape codes and absent ones
    // included; callers that want those to be 0 must filter them first.
    if (mHeader.mProportional != 0)
    {
        const WFont2dGlyph* glyph = GetGlyph(GlyphIndexOf(code));
        width = (IsEscapeCode(code) || !glyph) ? 0 : glyph->mWidth;
    }
    // Each width is rounded by itself before being added up, so lines measure in whole pixels:
    // width 5 at scale 1.5 gives 7.5, which becomes 8.
    return static_cast<int>(std::trunc(mScaleX * static_cast<float>(width) + 0.5f));
}

int WFont2d::GetCharAdvance(char character) const
{
    const uint32_t code = UnitValue(character);
    return (code == 0 || code == 10 || code == 13) ? 0 : GetCharWidth(code);
}

int WFont2d::GetCharAdvanceW(char16_t character) const
{
    return (character == 0 || character == 10 || character == 13) ? 0 : GetCharWidth(character);
}

int WFont2d::GetGlyphGap() const
{
    return static_cast<int>(std::trunc(mScaleX * static_cast<float>(mHeader.mSpacingX) + 0.5f));
}

// Reads codes until a line feed or the terminator, adding widths to what progress already holds.
// Progress is moved on only past units whose meaning is final, so a later call on the same, longer
// line gives the same width as a fresh measurement.
template <typename C>
float WFont2d::MeasureLineT(const C* text, LineProgress& progress, const C** outEnd) const
{
    float width = progress.mWidth;
    int glyphs = progress.mGlyphs;
    const int gap = GetGlyphGap();
    // A null text with a fresh progress stays null here, so the loop is skipped and the width is
    // 0.
    const C* position = text + progress.mUnits;
    // Cleared at the first unit whose reading depends on the terminator after it.
    bool settled = true;
    while (position)
    {
        uint32_t code = 0;
        const C* next = ReadCharT(position, &code);
        // The position is not moved past the line feed or the terminator, so outEnd points at it
        // and MeasureTextT can tell which one ended the line.
        if (!next || code == 10)
            break;
        if (code == kColorSetCode)
        {
            // The four colour units are raw values, never lead bytes.
            int skipped = 0;
            while (skipped < 4 && *next != 0)
            {
                ++next;
                ++skipped;
            }
            position = next;
            // A colour escape cut short by the terminator leaves progress in front of its code, so
            // the next call reads the whole escape again once the rest has been added.
            if (skipped < 4)
                break;
        }
        else
        {
            if (code != kColorSaveCode && code != kColorRestoreCode)
            {
                width += static_cast<float>(GetCharWidth(code));
                // The gap goes before every glyph but the first: widths 5, 6 and 7 with a gap of 1
                // give 20. The count lives in progress, so a resumed line still gets the gap at
                // the join.
                if (glyphs > 0)
                    width += static_cast<float>(gap);
                ++glyphs;
            }
            // A lead unit read alone stood before the terminator; a unit added joins it.
            if (next == position + 1 && mHeader.mLeadBytes[UnitValue(*position) & 0xFF] != 0)
                settled = false;
            position = next;
        }
        // For a text of "A" and a lone lead byte the returned width covers both, but progress
        // stops after 1 unit; when the second half arrives the pair is read as one code.
        if (settled)
            progress = {width, glyphs, static_cast<int>(position - text)};
    }
    if (outEnd)
        *outEnd = position;
    return width;
}
template float WFont2d::MeasureLineT<char>(const char*, LineProgress&, const char**) const;
template float WFont2d::MeasureLineT<char16_t>(const char16_t*, LineProgress&, const char16_t**) const;

// Measures line by line and keeps the largest width, starting from 0. Each line needs its own
// progress, since mUnits counts from that line's start.
template <typename C>
float WFont2d::MeasureTextT(const C* text) const
{
    float widest = 0.0f;
    const C* line = text;
    while (line)
    {
        const C* end = nullptr;
        LineProgress progress;
        widest = std::max(widest, MeasureLineT(line, progress, &end));
        // Only a line feed leads to another line; at the terminator the loop ends without stepping
        // past it.
        line = (end && *end == C(10)) ? end + 1 : nullptr;
    }
    return widest;
}
template float WFont2d::MeasureTextT<char>(const char*) const;
template float WFont2d::MeasureTextT<char16_t>(const char16_t*) const;

float WFont2d::MeasureLine(const char* text, const char** outEnd) const
{
    LineProgress progress;
    return MeasureLineT(text, progress, outEnd);
}

float WFont2d::MeasureLineW(const char16_t* text, const char16_t** outEnd) const
{
    LineProgress progress;
    return MeasureLineT(text, progress, outEnd);
}

float WFont2d::MeasureLineFrom(const char* text, LineProgress& progress) const
{
    // A bare nullptr would make template deduction fail for the third parameter, hence the cast.
    return MeasureLineT(text, progress, static_cast<const char**>(nullptr));
}

float WFont2d::MeasureLineFromW(const char16_t* text, LineProgress& progress) const
{
    return MeasureLineT(text, progress, static_cast<const char16_t**>(nullptr));
}

float WFont2d::MeasureText(const char* text) const
{
    return MeasureTextT(text);
}

float WFont2d::MeasureTextW(const char16_t* text) const
{
    return MeasureTextT(text);
}

// Shifts x left by none, half or all of the width. Code 4 is column 1, so x = 100 and width 40
// give 80.
float WFont2d::AlignX(int alignment, float x, float width) const
{
    if (alignment < 0 || alignment > 11)
    {
        WASSERT_TEXT(false, "You should never see this (556620) !!!");
        return 0.0f;
    }
    switch (alignment % 3)
    {
    case 1:
        return x - 0.5f * width;
    case 2:
        return x - width;
    default:
        return x;
    }
}

float WFont2d::AlignY(int alignment, float y) const
{
    if (alignment < 0 || alignment > 11)
    {
        WASSERT_TEXT(false, "You should never see this (3525235235) !!!");
        return 0.0f;
    }
    // The middle and bottom rows count the descent, while the baseline row below subtracts the
    // height alone. With height 16 and descent 0, code 4 moves y = 100 to 92.
    const float full = mScaleY * static_cast<float>(mHeight + mDescent);
    switch (alignment / 3)
    {
    case 1:
        return y - 0.5f * full;
    case 2:
        return y - full;
    case 3:
        return y - GetHeight();
    default:
        return y;
    }
}

// Gives the point to align to, not the text's left edge; AlignX then takes off the width. For code
// 1 in a span of 0 to 200 the anchor is 100, and a text 40 wide starts at 80. Being static, it
// resolves code 12 through the constant and not the font's mDefaultAlignment.
float WFont2d::AnchorX(int alignment, float left, float right)
{
    if (alignment == kAlignFontDefault)
        alignment = kDefaultAlignment;
    // The remainder of a negative number is zero or negative in C++, so negative codes are settled
    // before the switch; unlike AlignX nothing is logged.
    if (alignment < 0)
        return left;
    switch (alignment % 3)
    {
    case 1:
        return left + 0.5f * (right - left);
    case 2:
        return right;
    default:
        return left;
    }
}

void WFont2d::SetColorWord(uint32_t colour)
{
    mColor = colour;
    mColorSet = true;
}

void WFont2d::SetShadowColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    // Red 0x10, green 0x20, blue 0x30 and alpha 0xFF pack to 0x302010FF. The casts come before the
    // shifts because a uint8_t promotes to int, where a blue of 0x80 or more would reach the sign
    // bit.
    mShadowColor = static_cast<uint32_t>(alpha) | (static_cast<uint32_t>(red) << 8) |
                   (static_cast<uint32_t>(green) << 16) | (static_cast<uint32_t>(blue) << 24);
}

void WFont2d::SetShadowOffset(float x, float y)
{
    mShadowOffsetX = x;
    mShadowOffsetY = y;
}

void WFont2d::GetShadowOffset(float* outX, float* outY) const
{
    *outX = mShadowOffsetX;
    *outY = mShadowOffsetY;
}

// A LineProgress holds widths already scaled, so one taken before a change of scale must be
// started again from {}.
void WFont2d::SetScale(float x, float y)
{
    mScaleX = x;
    mScaleY = y;
}

void WFont2d::GetScale(float* outX, float* outY) const
{
    *outX = mScaleX;
    *outY = mScaleY;
}

bool WFont2d::ValidateHeader(const WFont2dHeader& header)
{
    bool valid = true;
    // Records a failure without returning, so one pass logs every broken rule of the header.
    const auto check = [&valid](bool condition, const char* text) {
        if (!condition)
        {
            LogAssertFailure(text, __FILE__, __LINE__);
            valid = false;
        }
    };
    check(header.mCode[0] == CUR_FONT_CODE_1, "code[0] == CUR_FONT_CODE_1");
    check(header.mCode[1] == CUR_FONT_CODE_2, "code[1] == CUR_FONT_CODE_2");
    check(header.mCode[2] == CUR_FONT_CODE_3, "code[2] == CUR_FONT_CODE_3");
    check(header.mCode[3] == CUR_FONT_CODE_4, "code[3] == CUR_FONT_CODE_4");
    check(header.mVersion < kFontCurrentVersion + 1, "(version < 6 + 1)");
    // Lookups fall back to index 0 for absent codes, so a loaded font needs at least one
    // character.
    check(header.mNumChars > 0, "numChars > 0");
    check(header.mNumImgs > 0, "numImgs > 0");
    check(header.mMonoWidth != 0, "mono.width != 0");
    check(header.mMonoHeight != 0, "mono.height != 0");
    check(header.mSpacingX >= -20, "spacing.x >= -20");
    check(header.mSpacingY >= -20, "spacing.y >= -20");
    return valid;
}

// The zeroed lead-byte table makes every unit stand alone. The counts and cell sizes are still 0,
// so the result does not pass ValidateHeader until they are filled in.
void WFont2d::InitHeader(WFont2dHeader* outHeader)
{
    std::memset(outHeader, 0, sizeof(*outHeader));
    outHeader->mCode[0] = CUR_FONT_CODE_1;
    outHeader->mCode[1] = CUR_FONT_CODE_2;
    outHeader->mCode[2] = CUR_FONT_CODE_3;
    outHeader->mCode[3] = CUR_FONT_CODE_4;
    outHeader->mVersion = kFontCurrentVersion;
    outHeader->mPageKind = kFontPageShared;
}

// Handles two header layouts and gives one. The length is checked in stages, each before the bytes
// it covers are read: the old header, the current header if the version calls for it, then the
// tables. On refusal outHeader may already be written, but outCodeOffset is not.
bool WFont2d::ReadDescriptorHeader(const char* name, const uint8_t* descriptor, int32_t length,
                                   WFont2dHeader* outHeader, uint32_t* outCodeOffset)
{
    if (!descriptor || length < static_cast<int32_t>(sizeof(WFont2dHeaderOld)))
    {
        LogMessage("Font '%s': the descriptor is %d bytes, shorter than its header; refused\n", name, length);
        return false;
    }
    uint32_t version = 0;
    // The version is read before the layout is known, so it has to sit at byte 4 in both. The copy
    // avoids an unaligned read through the byte pointer.
    std::memcpy(&version, descriptor + 4, sizeof(version));
    uint32_t codeOffset = sizeof(WFont2dHeader);
    if (version < kFontCurrentVersion)
    {
        WFont2dHeaderOld old;
        std::memcpy(&old, descriptor, sizeof(old));
        // Defaults come first, so whatever the old layout does not supply has a defined value.
        InitHeader(outHeader);
        std::memcpy(outHeader->mCode, old.mCode, sizeof(old.mCode));
        outHeader->mVersion = old.mVersion;
        outHeader->mNumChars = old.mNumChars;
        // The old header supplies no image count, and ValidateHeader refuses 0.
        outHeader->mNumImgs = 1;
        outHeader->mMonoWidth = old.mMonoWidth;
        outHeader->mMonoHeight = old.mMonoHeight;
        outHeader->mProportional = old.mProportional;
        outHeader->mSpacingX = old.mSpacingX;
        outHeader->mSpacingY = old.mSpacingY;
        std::memcpy(outHeader->mName, old.mName, sizeof(old.mName));
        std::memcpy(outHeader->mLeadBytes, old.mLeadBytes, sizeof(old.mLeadBytes));
        outHeader->mPageKind = old.mPageKind;
        codeOffset = sizeof(WFont2dHeaderOld);
    }
    else
    {
        if (length < static_cast<int32_t>(sizeof(WFont2dHeader)))
        {
            LogMessage("Font '%s': the descriptor is %d bytes, shorter than its header; refused\n", name, length);
            return false;
        }
        std::memcpy(outHeader, descriptor, sizeof(*outHeader));
    }
    if (!ValidateHeader(*outHeader))
    {
        LogMessage("Font '%s': the descriptor header is not valid; refused\n", name);
        return false;
    }
    // Each character takes one 16-bit code and one glyph entry after the header. The sum is done
    // in 64 bits so that a huge count cannot wrap round to a small size and pass.
    const uint64_t needed =
        codeOffset + static_cast<uint64_t>(outHeader->mNumChars) * (sizeof(uint16_t) + kFontGlyphTableEntrySize);
    if (needed > static_cast<uint64_t>(length))
    {
        LogMessage("Font '%s': %u characters need %llu bytes, the descriptor has %d; refused\n", name,
                   outHeader->mNumChars, static_cast<unsigned long long>(needed), length);
        return false;
    }
    *outCodeOffset = codeOffset;
    return true;
}

bool WFont2d::TakeDescriptor(const char* name, const uint8_t* descriptor, int32_t length)
{
    // Reading into a local keeps the font's own header and tables unchanged when the descriptor is
    // refused.
    WFont2dHeader header;
    uint32_t codeOffset = 0;
    if (!ReadDescriptorHeader(name, descriptor, length, &header, &codeOffset))
        return false;
    WASSERT_TEXT(mCodes.empty(), "mInfo.values == NULL");
    mHeader = header;
    mCodes.resize(header.mNumChars);
    // ReadDescriptorHeader has already checked that the descriptor holds this many codes.
    std::memcpy(mCodes.data(), descriptor + codeOffset, mCodes.size() * sizeof(uint16_t));
    // One blank glyph per code: the sizes are filled in later, and until then a proportional font
    // measures 0.
    mGlyphs.assign(header.mNumChars, WFont2dGlyph{});
    mHeight = header.mMonoHeight;
    mDescent = 0;
    mLineGap = header.mSpacingY;
    // The distance between lines: height 16 with spacing 2 gives 18.
    mLineAdvance = mHeight + header.mSpacingY;
    // Each code starts out replaced by itself, so switching substitution on changes nothing until
    // an entry is edited.
    mOverrides = mCodes;
    mOverridesActive = false;
    return true;
}

bool WFont2d::BeginLoadData(const char* name, const uint8_t* descriptor, int32_t length, std::string* outBase)
{
    // A null name returns before Unload, so the font keeps what it had; the later failures leave
    // it unloaded.
    if (!name)
        return false;
    // TakeDescriptor expects an empty code table, so the old font goes first.
    Unload();
    if (!GetBaseName(name, outBase) || !TakeDescriptor(name, descriptor, length))
    {
        Unload();
        return false;
    }
    return true;
}

bool WFont2d::GetBaseName(const char* name, std::string* outBase)
{
    const char* extension = name ? FindExtension(name) : nullptr;
    WASSERT_TEXT(extension != nullptr, "ext");
    if (!extension)
        return false;
    // The pointer difference is the number of characters in front of the extension.
    outBase->assign(name, static_cast<size_t>(extension - name));
    return true;
}

// Empties the tables and metrics so that TakeDescriptor can run again. Scale, colours, pen and the
// shared flag are not touched.
void WFont2d::FreeTables()
{
    InitHeader(&mHeader);
    mCodes.clear();
    mGlyphs.clear();
    mOverrides.clear();
    mOverridesActive = false;
    mHeight = 0;
    mDescent = 0;
    mLineGap = 0;
    mLineAdvance = 0;
}

// The tables are copied by value, so editing one font's substitutions afterwards does not reach
// the other. Pen position, draw state and the shared flag are not taken over; a caller that shares
// pages must set the flag itself. A new field that belongs to the font's look or tables needs a
// line here.
void WFont2d::CopyStateFrom(const WFont2d& other)
{
    mHeader = other.mHeader;
    mCodes = other.mCodes;
    mGlyphs = other.mGlyphs;
    mOverrides = other.mOverrides;
    mOverridesActive = other.mOverridesActive;
    mDefaultAlignment = other.mDefaultAlignment;
    mScaleX = other.mScaleX;
    mScaleY = other.mScaleY;
    mColorSet = other.mColorSet;
    mColor = other.mColor;
    mSavedColor = other.mSavedColor;
    mColorSaved = other.mColorSaved;
    mShadowColor = other.mShadowColor;
    mShadowOffsetX = other.mShadowOffsetX;
    mShadowOffsetY = other.mShadowOffsetY;
    mHeight = other.mHeight;
    mDescent = other.mDescent;
    mLineGap = other.mLineGap;
    mLineAdvance = other.mLineAdvance;
}
