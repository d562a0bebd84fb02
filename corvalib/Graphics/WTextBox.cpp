/*
 * Holds one text, narrow or char16_t, in a single growable byte buffer and draws it through a font
 * inside the graphic's rectangle. The mUnicode flag says how the bytes are read, and storing,
 * measuring and drawing branch on it. Setters lead to SetTextInternal, which fills the buffer,
 * records whether the text has line breaks and refits the optional background graphic. Draw lends
 * its scale and shadow to the font, takes the wrapped, multi-line or single-line path, then puts
 * the font's state back. A font has to be set first: without one, measurements give 0 and Draw
 * only asserts after the base drawing.
 */
#include "corvalib/Graphics/WTextBox.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WTextLayout.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace
{
constexpr std::string_view kTextFileSuffix = ".text";
// Zero bytes kept after the buffer, never written: whichever form the unicode flag reads the
// bytes in, a terminator follows (SetUnicode does not convert the text).
constexpr size_t kGuardBytes = 4;

// Counts char16_t units up to the terminator, so a character stored as a surrogate pair counts as
// two.
size_t WideLength(const char16_t* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

template <typename C>
bool ContainsLineBreak(const C* text)
{
    for (; *text != 0; ++text)
    {
        if (*text == C('\n') || *text == C('\r'))
            return true;
    }
    return false;
}
} // namespace

WTextBox::WTextBox()
{
    SetBufferSize(kInitialBufferSize);
}

WTextBox::WTextBox(WGraphicGroup* owner) : WGraphic2D(owner)
{
    SetBufferSize(kInitialBufferSize);
}

// Releases only the text buffer; nothing here deletes the font or the background, which the box
// merely points to.
WTextBox::~WTextBox()
{
    FreeText();
}

// Never null: without a buffer it answers an empty literal, so callers can scan or measure the
// result unchecked. It does not look at mUnicode, so callers choose between this and WideText by
// that flag.
const char* WTextBox::NarrowText() const
{
    return mText ? reinterpret_cast<const char*>(mText) : "";
}

const char16_t* WTextBox::WideText() const
{
    return mText ? reinterpret_cast<const char16_t*>(mText) : u"";
}

bool WTextBox::HasLineBreak() const
{
    return mUnicode ? ContainsLineBreak(WideText()) : ContainsLineBreak(NarrowText());
}

// The length is in storage units without the terminator: bytes for narrow text, char16_t units for
// wide. A narrow UTF-8 character of two bytes therefore counts as 2.
int WTextBox::GetTextLength() const
{
    return static_cast<int>(mUnicode ? WideLength(WideText()) : std::strlen(NarrowText()));
}

// Changes only how the stored bytes are read. The setters that take text set the flag themselves.
void WTextBox::SetUnicode(bool unicode)
{
    mUnicode = unicode;
}

void WTextBox::FreeText()
{
    TrackedFree(mText);
    mText = nullptr;
    mBufferSize = 0;
}

// The size is in bytes, not characters, and is raised to one unit so that a terminator fits.
// Existing text is carried over and cut if needed: with wide text and size 10, 10 / 2 - 1 = 4
// units are kept.
void WTextBox::SetBufferSize(int size)
{
    const int unit = mUnicode ? 2 : 1;
    if (size < unit)
        size = unit;
    auto* buffer = static_cast<uint8_t*>(TrackedCalloc(static_cast<size_t>(size) + kGuardBytes, 1));
    // On a failed allocation the old buffer and mBufferSize stay as they were. Nothing is
    // returned, so callers check mBufferSize again afterwards.
    if (!buffer)
        return;
    if (mText)
    {
        // Whole units, leaving room for the terminator.
        const size_t keptUnits = std::min(static_cast<size_t>(GetTextLength()), static_cast<size_t>(size / unit - 1));
        std::memcpy(buffer, mText, keptUnits * unit);
    }
    // The old buffer is freed only after the copy, because both GetTextLength and the copy read
    // it. The new one needs no explicit terminator, since it was allocated zeroed.
    TrackedFree(mText);
    mText = buffer;
    mBufferSize = size;
    FitBackground();
}

// The looked-up text is wide, so the box is in wide form afterwards whatever it held before. A
// null or empty key skips the lookup and empties the box.
void WTextBox::SetTextByKey(const char* key)
{
    if (!key || !*key)
    {
        SetText(u"", true);
        return;
    }
    std::u16string text;
    gTextDatabase.Localize(key, text, gTextDatabase.FindFile("Gui"));
    SetText(text.c_str(), true);
}

void WTextBox::SetTextW(const char16_t* text)
{
    SetText(text, true);
}

// Unlike wide text, a narrow text ending in ".text" is first tried as a file name; see
// SetTextInternal.
void WTextBox::SetTextA(const char* text)
{
    SetText(text, false);
}

void WTextBox::SetText(const void* text, bool unicode)
{
    SetTextInternal(text, unicode, true);
}

// The fileNames flag allows a narrow text to name a file to load. It is off for file content and
// for wrapped text, which must be stored literally even if they end in ".text".
void WTextBox::SetTextInternal(const void* text, bool unicode, bool fileNames)
{
    mUnicode = unicode;
    // Two zero bytes make the buffer read as empty in either form, so each early return below
    // leaves an empty box. This happens before text is read, so text must not point into this
    // buffer.
    if (mText && mBufferSize >= 2)
    {
        mText[0] = 0;
        mText[1] = 0;
    }
    else if (mText)
    {
        mText[0] = 0;
    }
    if (!text)
    {
        mMultiLine = false;
        FitBackground();
        return;
    }
    if (!unicode && fileNames)
    {
        const std::string_view name(static_cast<const char*>(text));
        // At least one character must precede the suffix: "a.text" (6 bytes) is tried as a file,
        // while ".text" (5 bytes) is shown as it is.
        if (name.size() >= kTextFileSuffix.size() + 1 && name.substr(name.size() - kTextFileSuffix.size()) == kTextFileSuffix)
        {
            // A text that merely looks like a file name is not an error, so asserts are off during
            // the attempt. The earlier setting is put back before the result is examined, which
            // covers both outcomes. If loading fails, the name itself becomes the text.
            const bool previous = WFile::SetAutoAssert(false);
            const void* data = nullptr;
            int32_t length = 0;
            const bool loaded = WFile::LoadFile(std::string(name).c_str(), &data, &length) == 0;
            WFile::SetAutoAssert(previous);
            if (loaded)
            {
                // The content is shown as it stands: a file naming another ".text" file is not followed.
                const std::string content(static_cast<const char*>(data), static_cast<size_t>(length));
                // The content was copied into a string of the given length first, which both adds
                // a terminator and lets the file data be released here.
                WFile::FreeFile(data);
                SetTextInternal(content.c_str(), false, false);
                return;
            }
        }
    }
    const int unit = unicode ? 2 : 1;
    const size_t units = unicode ? WideLength(static_cast<const char16_t*>(text))
                                 : std::strlen(static_cast<const char*>(text));
    // Includes the terminator: wide "abc" needs (3 + 1) * 2 = 8 bytes.
    const size_t bytes = (units + 1) * unit;
    if (bytes > static_cast<size_t>(INT32_MAX))
        return;
    // The buffer grows but is not shrunk for a shorter text. The old text is already emptied, so
    // SetBufferSize has nothing to carry over.
    if (!mText || static_cast<size_t>(mBufferSize) < bytes)
        SetBufferSize(static_cast<int>(bytes));
    if (!mText || static_cast<size_t>(mBufferSize) < bytes)
        return;
    std::memcpy(mText, text, units * unit);
    std::memset(mText + units * unit, 0, unit);
    // Draw uses this flag to choose between DrawLines and DrawSingleLine when auto wrap is off.
    mMultiLine = HasLineBreak();
    FitBackground();
}

// The size is in bytes and includes the terminator. Narrow text is cut to fit: with size 8 at most
// 7 bytes are copied. Wide text is converted to UTF-8.
void WTextBox::GetText(char* destination, size_t size) const
{
    if (!destination || size == 0)
        return;
    if (mUnicode)
    {
        WideToUtf8(destination, size, WideText(), -1);
        return;
    }
    const char* text = NarrowText();
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(destination, text, length);
    destination[length] = 0;
}

// Here the size counts char16_t units, not bytes, again including the terminator.
void WTextBox::GetTextW(char16_t* destination, size_t size) const
{
    if (!destination || size == 0)
        return;
    if (!mUnicode)
    {
        Utf8ToWide(destination, size, NarrowText(), -1);
        return;
    }
    const char16_t* text = WideText();
    const size_t length = std::min(WideLength(text), size - 1);
    std::memcpy(destination, text, length * sizeof(char16_t));
    destination[length] = 0;
}

// May be null, unlike NarrowText and WideText. The pointer is good only until the buffer is
// replaced, which a longer text or SetBufferSize does.
const void* WTextBox::GetTextBuffer() const
{
    return mText;
}

void WTextBox::AppendText(const void* text, bool unicode)
{
    // Both texts must be in the same form, because the new bytes are placed directly behind the
    // old ones without conversion. A mismatch leaves the text unchanged.
    WASSERT_TEXT(unicode == mUnicode, "unicode == mUnicode");
    if (!text || unicode != mUnicode)
        return;
    const int unit = unicode ? 2 : 1;
    const size_t current = static_cast<size_t>(GetTextLength());
    const size_t added = unicode ? WideLength(static_cast<const char16_t*>(text))
                                 : std::strlen(static_cast<const char*>(text));
    // Narrow "ab" plus "cde" needs (2 + 3 + 1) * 1 = 6 bytes, the same text in wide form 12.
    // Growing to this size keeps all of the current text.
    const size_t bytes = (current + added + 1) * unit;
    if (bytes > static_cast<size_t>(INT32_MAX))
        return;
    if (!mText || static_cast<size_t>(mBufferSize) < bytes)
        SetBufferSize(static_cast<int>(bytes));
    if (!mText || static_cast<size_t>(mBufferSize) < bytes)
        return;
    std::memcpy(mText + current * unit, text, added * unit);
    std::memset(mText + (current + added) * unit, 0, unit);
    // Only the added part is scanned: breaks already in the text have set the flag, and appending
    // cannot remove them.
    if (unicode ? ContainsLineBreak(static_cast<const char16_t*>(text)) : ContainsLineBreak(static_cast<const char*>(text)))
        mMultiLine = true;
    FitBackground();
}

void WTextBox::GetColor(uint32_t* outColour) const
{
    *outColour = mTextColor;
}

void WTextBox::SetColor(uint32_t colour)
{
    mTextColor = colour;
}

// Writing through the pointer takes effect at the next Draw, which reads the colour afresh, unless
// the highlight colour is in use.
uint32_t* WTextBox::GetColorPointer()
{
    return &mTextColor;
}

void WTextBox::SetHighlightColor(uint32_t colour)
{
    mHighlightColor = colour;
}

void WTextBox::GetHighlightColor(uint32_t* outColour) const
{
    *outColour = mHighlightColor;
}

void WTextBox::SetUseHighlight(bool use)
{
    mUseHighlight = use;
}

// The buffer keeps the real text; DrawSingleLine substitutes the mask while drawing, and only if
// the mask character is not zero.
void WTextBox::SetPassword(bool password)
{
    mPassword = password;
}

bool WTextBox::IsPassword() const
{
    return mPassword;
}

void WTextBox::SetPasswordChar(char16_t character)
{
    mPasswordChar = character;
}

char16_t WTextBox::GetPasswordChar() const
{
    return mPasswordChar;
}

// The measured text size depends on the font, so the background is fitted again. The font must
// outlive its use here.
void WTextBox::SetFont(WFont2d* font)
{
    mFont = font;
    FitBackground();
}

WFont2d* WTextBox::GetFont() const
{
    return mFont;
}

void WTextBox::SetAlignment(int alignment)
{
    mAlignment = alignment;
}

void WTextBox::SetAutoWrap(bool autoWrap)
{
    mAutoWrap = autoWrap;
}

void WTextBox::SetShrinkToFit(bool shrink)
{
    mShrinkToFit = shrink;
}

bool WTextBox::GetShrinkToFit() const
{
    return mShrinkToFit;
}

// Lays the text out within the box width and returns the number of lines, or 0 without a font.
// outText must point to a std::u16string when mUnicode is set and to a std::string otherwise, as
// the casts rely on it. Either output may be null, and the colour is passed only when text is
// wanted.
int WTextBox::LayoutToWidth(float top, float* outRect, void* outText)
{
    if (!mFont)
        return 0;
    const uint32_t colour = mUseHighlight ? mHighlightColor : mTextColor;
    const uint32_t* colourOrNone = outText ? &colour : nullptr;
    if (mUnicode)
        return WTextLayout::LayoutW(WideText(), *mFont, colourOrNone, top, 0.0f, GetWidthf(), mShrinkToFit,
                                    static_cast<std::u16string*>(outText), outRect);
    return WTextLayout::Layout(NarrowText(), *mFont, colourOrNone, top, 0.0f, GetWidthf(), mShrinkToFit,
                               static_cast<std::string*>(outText), outRect);
}

int WTextBox::CountLines()
{
    mLineCount = LayoutToWidth(0.0f, nullptr, nullptr);
    return mLineCount;
}

int WTextBox::GetTextWidth() const
{
    if (!mFont)
        return 0;
    const float widest = mUnicode ? mFont->MeasureTextW(WideText()) : mFont->MeasureText(NarrowText());
    return static_cast<int>(std::floor(mTextScaleX > 0.0f ? widest * mTextScaleX : widest));
}

// One line plus one for each line feed, times the font's line advance and the vertical scale.
// "a\nb\nc" with an advance of 20 gives 60, and a trailing line feed counts as one more line.
// Automatic wrapping is not considered.
int WTextBox::GetTextHeight(bool singleLine) const
{
    if (!mFont)
        return 0;
    int lines = 1;
    if (!singleLine)
    {
        const int length = GetTextLength();
        for (int i = 0; i < length; ++i)
        {
            const bool lineFeed = mUnicode ? WideText()[i] == u'\n' : NarrowText()[i] == '\n';
            if (lineFeed)
                ++lines;
        }
    }
    const float advance = mFont->GetLineAdvance() * static_cast<float>(lines);
    return static_cast<int>(std::floor(mTextScaleY > 0.0f ? advance * mTextScaleY : advance));
}

// Returns the count stored by CountLines or WrapText. Draw sets it to 0, so call CountLines first
// when a current value is needed.
int WTextBox::GetLineCount() const
{
    return mLineCount;
}

// The position is that of the box, while the size is that of the text. Without a font the size is
// 0 by 0.
void WTextBox::GetTextRect(float* outX, float* outY, float* outWidth, float* outHeight)
{
    WASSERT_TEXT(mFont != nullptr, "mFont != NULL");
    GetPosition(outX, outY);
    *outWidth = 0.0f;
    *outHeight = 0.0f;
    if (!mFont)
        return;
    if (mAutoWrap)
    {
        float rect[4] = {};
        // The middle alignments 3 to 5 start from the font height. WrapText and Draw use the same
        // rule, so a change has to be made in all three.
        const float top = (mAlignment >= 3 && mAlignment <= 5) ? mFont->GetHeight() : 0.0f;
        LayoutToWidth(top, rect, nullptr);
        *outWidth = rect[2];
        *outHeight = rect[3];
        return;
    }
    *outWidth = static_cast<float>(GetTextWidth());
    *outHeight = static_cast<float>(GetTextHeight(false));
}

// Holds the font's pen position after the last text drawn, so it is meaningful only after a Draw
// with a font.
void WTextBox::GetTextEnd(float* outX, float* outY) const
{
    *outX = mTextEndX;
    *outY = mTextEndY;
}

// A factor of 0 or less leaves that axis alone: SetScale(0, 2) changes only the vertical scale.
void WTextBox::SetScale(float scaleX, float scaleY)
{
    if (scaleX > 0.0f)
        mTextScaleX = scaleX;
    if (scaleY > 0.0f)
        mTextScaleY = scaleY;
    FitBackground();
}

void WTextBox::SetScale(float scale)
{
    if (scale > 0.0f)
    {
        mTextScaleX = scale;
        mTextScaleY = scale;
    }
    FitBackground();
}

float WTextBox::GetScaleX() const
{
    return mTextScaleX;
}

float WTextBox::GetScaleY() const
{
    return mTextScaleY;
}

// Replaces the stored text with its wrapped form, so the unwrapped text is no longer held. The
// scale goes back to 1 first, because LayoutToWidth compares against the box width without
// applying the text scale.
void WTextBox::WrapText()
{
    WASSERT_TEXT(mAutoWrap, "mAutoWrap");
    if (!mFont)
        return;
    SetScale(1.0f, 1.0f);
    const float top = (mAlignment >= 3 && mAlignment <= 5) ? mFont->GetHeight() : 0.0f;
    if (mUnicode)
    {
        std::u16string wrapped;
        mLineCount = LayoutToWidth(top, nullptr, &wrapped);
        SetTextInternal(wrapped.c_str(), true, false);
    }
    else
    {
        std::string wrapped;
        mLineCount = LayoutToWidth(top, nullptr, &wrapped);
        SetTextInternal(wrapped.c_str(), false, false);
    }
}

// Replaces the pointer without deleting the earlier background; null detaches it.
void WTextBox::SetBackground(WGraphic2D* background, int16_t marginX, int16_t marginY)
{
    mBackground = background;
    mMarginX = marginX;
    mMarginY = marginY;
    FitBackground();
}

// Takes the margins from the pane record and connects the graphic named by a "background" entry.
// That graphic is looked up by id, so it must already be in its group when this runs. If several
// entries match, the last one decides.
void WTextBox::OnPanesBuilt(PaneData* record)
{
    if (!record)
        return;
    mMarginX = record->mTextOffsetX;
    mMarginY = record->mTextOffsetY;
    const PaneEntry* const entries = reinterpret_cast<const PaneEntry*>(record->mItems.Get());
    WGraphicGroup* const owner = GetOwner();
    for (int32_t i = 0; entries && owner && i < record->mItemCount; ++i)
    {
        const char* const name = entries[i].mName.Get();
        if (!name || std::strcmp(name, "background") != 0)
            continue;
        int32_t groupId = 0;
        WFourCCFromText(entries[i].mValue.Get(), &groupId);
        auto* ownerGraphic = dynamic_cast<WGraphic*>(owner);
        WGraphicGroup* group = nullptr;
        // The named group may be the owner itself, so that is checked before searching for the id
        // inside the owner.
        if (ownerGraphic && ownerGraphic->GetID() == groupId)
            group = owner;
        else
            group = dynamic_cast<WGraphicGroup*>(owner->FindByID(groupId));
        WASSERT_TEXT(group != nullptr, "Text Box Background Parent Not Found.");
        if (!group)
            continue;
        mBackground = dynamic_cast<WGraphic2D*>(group->FindByID(entries[i].mWord24));
        WASSERT_TEXT(mBackground != nullptr, "Background not found from sub resource");
        if (!mBackground)
            continue;
        FitBackground();
        // The background is a separate graphic with its own visibility, so it is brought in line
        // with the box here; SetVisible keeps the two together later.
        mBackground->SetVisible(IsVisible());
    }
}

// Sizes the background to the text plus a margin on each side, not to the box. With the box at
// (100, 50) sized 200 by 40, text 80 by 20, margins 5 and alignment 4, left is 100 + 100 - 40 - 5
// = 155, top is 50 + 20 - 10 - 5 = 55, and the size is 90 by 30.
void WTextBox::FitBackground()
{
    if (!mBackground)
        return;
    const float textWidth = static_cast<float>(GetTextWidth());
    const float textHeight = static_cast<float>(GetTextHeight(false));
    const float x = GetXf();
    const float y = GetYf();
    const float width = GetWidthf();
    const float height = GetHeightf();
    const float marginX = mMarginX;
    const float marginY = mMarginY;
    float left = x;
    float top = y;
    if (mAlignment >= 0 && mAlignment <= 11)
    {
        top = y + height / 2.0f - textHeight / 2.0f - marginY;
        // The remainder gives the horizontal placement: 0 left, 1 centre, 2 right. Alignments
        // outside 0 to 11 keep the box's corner.
        switch (mAlignment % 3)
        {
        case 0:
            left = x - marginX;
            break;
        case 1:
            left = x + width / 2.0f - textWidth / 2.0f - marginX;
            break;
        default:
            left = x + width - textWidth - marginX;
            break;
        }
    }
    mBackground->SetRect(left, top, textWidth + 2.0f * marginX, textHeight + 2.0f * marginY);
}

void WTextBox::SetVisible(bool visible)
{
    WGraphic2D::SetVisible(visible);
    if (mBackground)
        mBackground->SetVisible(visible);
}

void WTextBox::OnRectChanged()
{
    FitBackground();
}

// Stored with alpha first, unlike the parameter order; Draw picks the entries by these positions.
void WTextBox::SetShadowColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    mShadow[0] = alpha;
    mShadow[1] = red;
    mShadow[2] = green;
    mShadow[3] = blue;
}

void WTextBox::SetShadowOffset(float x, float y)
{
    mShadowOffsetX = x;
    mShadowOffsetY = y;
}

void WTextBox::Draw()
{
    if (!mFont)
    {
        WGraphic2D::Draw();
        WASSERT_TEXT(false, "mFont != NULL");
        return;
    }
    // Saved because shrinking below overwrites the scale, and the next Draw must start from the
    // scale that was set, not from one already reduced.
    const float scaleXBefore = mTextScaleX;
    if (mShrinkToFit)
    {
        if (mAutoWrap)
            WrapText();
        const int textWidth = GetTextWidth();
        // GetTextWidth already includes the current scale, so the ratio is multiplied onto it:
        // width 150 for a text of 200 at scale 1 gives 0.75. Only the horizontal scale shrinks.
        if (textWidth > 0 && GetWidthf() < static_cast<float>(textWidth))
            SetScale(mTextScaleX * GetWidthf() / static_cast<float>(textWidth), mTextScaleY);
    }
    float fontScaleX = 1.0f;
    float fontScaleY = 1.0f;
    mFont->GetScale(&fontScaleX, &fontScaleY);
    // At scale 1 by 1 the font keeps whatever scale it has; otherwise the text's scale is set on
    // it for this draw.
    const bool scaled =
        mTextScaleX > 0.0f && mTextScaleY > 0.0f && !(mTextScaleX == 1.0f && mTextScaleY == 1.0f);
    if (scaled)
        mFont->SetScale(mTextScaleX, mTextScaleY);

    mLineCount = 0;
    // The font object can serve other users too, so its shadow settings are saved here and put
    // back at the end.
    const uint32_t shadowBefore = mFont->GetShadowColorWord();
    float shadowXBefore = 0.0f;
    float shadowYBefore = 0.0f;
    mFont->GetShadowOffset(&shadowXBefore, &shadowYBefore);
    mFont->SetShadowColor(mShadow[1], mShadow[2], mShadow[3], mShadow[0]);
    mFont->SetShadowOffset(mShadowOffsetX, mShadowOffsetY);
    WGraphic2D::Draw();

    const uint32_t colour = mUseHighlight ? mHighlightColor : mTextColor;
    if (mAutoWrap)
    {
        mFont->SetColorWord(colour);
        const float y = (mAlignment >= 3 && mAlignment <= 5) ? mFont->GetHeight() : 0.0f;
        if (mUnicode)
            mFont->WordWrapW(0.0f, y, GetWidthf(), GetHeightf(), WideText(), mAlignment);
        else
            mFont->WordWrap(0.0f, y, GetWidthf(), GetHeightf(), NarrowText(), mAlignment);
        mTextEndX = mFont->GetPenX();
        mTextEndY = mFont->GetPenY();
    }
    else if (mMultiLine)
    {
        DrawLines(colour);
    }
    else
    {
        DrawSingleLine(colour);
    }

    if (scaled)
        mFont->SetScale(fontScaleX, fontScaleY);
    // With auto wrap the reduced scale stays, because WrapText sets it to 1 again at the start of
    // the next shrinking draw.
    if (!mAutoWrap && mShrinkToFit)
        mTextScaleX = scaleXBefore;
    mFont->SetShadowColorWord(shadowBefore);
    mFont->SetShadowOffset(shadowXBefore, shadowYBefore);
}

void WTextBox::DrawLines(uint32_t colour)
{
    const float height = GetHeightf();
    const float textHeight = static_cast<float>(GetTextHeight(false));
    const float advance = mFont->GetLineAdvance();
    float y = 0.0f;
    if (mAlignment >= 3 && mAlignment <= 5)
        y = height / 2.0f - textHeight / 2.0f;
    else if (mAlignment >= 6 && mAlignment <= 8)
        y = height - textHeight + advance;
    const auto drawEach = [&](const auto* text) {
        using C = std::remove_cv_t<std::remove_pointer_t<decltype(text)>>;
        const C* start = text;
        for (const C* position = text;; ++position)
        {
            const C c = *position;
            if (c != 0 && c != C('\n') && c != C('\r'))
                continue;
            // The font needs terminated text, so each line is copied out of the buffer; the copy
            // has to live until the draw call below.
            const std::basic_string<C> line(start, static_cast<size_t>(position - start));
            WFont2dTextInBox box;
            box.mRight = GetWidthf();
            box.mY = y;
            box.mText = line.c_str();
            box.mColour = colour;
            box.mAlignment = mAlignment;
            box.mWide = mUnicode;
            mFont->DrawTextInBoxValue(box);
            mTextEndX = mFont->GetPenX();
            mTextEndY = mFont->GetPenY();
            y += advance;
            // The check comes after drawing, so the last line, which ends at the terminator
            // instead of a break, is drawn too.
            if (c == 0)
                break;
            start = position + 1;
        }
    };
    if (mUnicode)
        drawEach(WideText());
    else
        drawEach(NarrowText());
}

void WTextBox::DrawSingleLine(uint32_t colour)
{
    const float height = GetHeightf();
    float y = 0.0f;
    if (mAlignment >= 3 && mAlignment <= 5)
        y = height / 2.0f;
    else if (mAlignment >= 6 && mAlignment <= 8)
        y = height;
    WFont2dTextInBox box;
    box.mRight = GetWidthf();
    box.mY = y;
    // The wide empty literal is two zero bytes, so it reads as empty whichever way mWide is set.
    box.mText = mText ? static_cast<const void*>(mText) : static_cast<const void*>(u"");
    box.mColour = colour;
    box.mAlignment = mAlignment;
    box.mWide = mUnicode;
    // Declared outside the block because the box keeps a pointer into it until the text is drawn.
    std::u16string mask;
    if (mPassword && mPasswordChar != 0)
    {
        // The mask is drawn as wide text whatever the buffer holds, so a mask character outside
        // the narrow range is still one glyph per text character.
        mask.assign(static_cast<size_t>(GetTextLength()), mPasswordChar);
        box.mText = mask.c_str();
        box.mWide = true;
    }
    mFont->DrawTextInBoxValue(box);
    mTextEndX = mFont->GetPenX();
    mTextEndY = mFont->GetPenY();
}
