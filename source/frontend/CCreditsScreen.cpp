/*
 * Builds the credits text and scrolls it. CreateCreditsPane configures a pane from its layout
 * record, then LoadCredits parses the text files into mLines. After that two values link the frame
 * steps: Update lowers mScrollOffset and moves the owner group to it, while Draw uses the same
 * offset to leave out lines outside the viewport and measures mContentHeight, from which Update
 * knows when the text has passed. The wheel changes just the offset; the group follows at the next
 * Update.
 */
#include "source/frontend/CCreditsScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/TextNamespace.h"

#include <cmath>

namespace
{
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kTrailing = " \t\r\n";

// The loaded file's text, or empty (the buffer is freed here).
std::string LoadText(const char* name)
{
    const void* buffer = nullptr;
    int32_t length = 0;
    if (WFile::LoadFile(name, &buffer, &length) == 0 && buffer != nullptr && length > 0)
    {
        // The copy takes its size from length, so the buffer needs no terminating zero and can be
        // freed at once.
        std::string text(static_cast<const char*>(buffer), static_cast<size_t>(length));
        WFile::FreeFile(buffer);
        return text;
    }
    // A failed or zero-length load may still have handed over a buffer, which must be released
    // here too.
    if (buffer)
        WFile::FreeFile(buffer);
    return {};
}
} // namespace

CCreditsScreen::CCreditsScreen(WGraphicGroup* owner) : WTextBox(owner) {}

CCreditsScreen::~CCreditsScreen() = default;

// Also drops the heading font, so SetAltFont must be called again before the next Draw, which
// asserts on it.
void CCreditsScreen::ClearLines()
{
    mLines.clear();
    mAltFont = nullptr;
    mScrollOffset = 0.0f;
    mContentHeight = kInitialContentHeight;
}

void CCreditsScreen::AppendCredits(std::string_view text)
{
    const TextNamespace* context = gTextDatabase.FindNamespace("Gui.Credits");
    size_t start = 0;
    while (start < text.size())
    {
        // The last line may lack a line feed: in a three-character text "A", LF, "B" the second
        // search finds none, end becomes 3 and start 4 ends the loop.
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;

        // An empty line ends the file; a CR alone counts as empty too (CRLF files).
        if (line.empty() || line == "\r" || line[0] == '~')
            break;
        if (line[0] == ';' || line.starts_with(kUtf8Mark) || line.starts_with(kUtf16Mark))
            continue;
        LineKind kind = LineKind::kHeading;
        if (line[0] == '\t')
        {
            kind = LineKind::kNormal;
            line.remove_prefix(1);
        }
        // A line with nothing but blanks after its tab becomes empty here, yet it is still stored
        // and takes up a row; a truly empty line has already ended the loop above.
        const size_t last = line.find_last_not_of(kTrailing);
        line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);

        Line entry;
        entry.mKind = kind;
        gTextDatabase.Localize(line, entry.mText, context);
        mLines.push_back(std::move(entry));
    }
}

void CCreditsScreen::LoadCredits(WGraphicGroup* owner)
{
    const std::string main = LoadText(kCreditsFile);
    const std::string initial = LoadText(kInitialCreditsFile);
    std::string local;
    {
        WQuietMissingFiles quiet;
        if (WFile::FileExists(kLocalCreditsFile))
            local = LoadText(kLocalCreditsFile);
    }
    // The order of these calls is the order on screen. Each call parses one file, so a '~' in one
    // does not cut off the next.
    AppendCredits(main);
    AppendCredits(local);
    AppendCredits(initial);

    auto* group = dynamic_cast<WGraphic2D*>(owner);
    if (group)
    {
        mScrollOffset = group->GetHeightf() - kStartAboveBottom;
        group->SetPosition(0.0f, mScrollOffset);
    }
}

void CCreditsScreen::Update()
{
    auto* owner = dynamic_cast<WGraphic2D*>(GetOwner());
    WASSERT_TEXT(owner != nullptr, "ScrollContainer != NULL");
    if (!owner)
        return;
    mScrollOffset -= gDeltaTime * kScrollPixelsPerSecond;
    // The group sits on whole pixels while mScrollOffset keeps the fraction: at 60 frames a second
    // a step is 0.5 pixel, which storing the truncated value would distort.
    owner->SetPosition(0.0f, std::trunc(mScrollOffset));
    if (mScrollOffset < -static_cast<float>(mContentHeight))
        mScrollOffset = owner->GetHeightf();
}

int CCreditsScreen::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel)
        mScrollOffset += data.mCode <= 0 ? -kWheelStep : kWheelStep;
    return 0;
}

void CCreditsScreen::Draw()
{
    WTextBox::Draw();
    WFont2d* font = GetFont();
    WASSERT_TEXT(font != nullptr, "mFont != NULL");
    WASSERT_TEXT(mAltFont != nullptr, "mAltFont != NULL");
    mDrawnLines = 0;
    if (!font)
        return;
    WFont2d* altFont = mAltFont ? mAltFont : font;

    uint32_t colour = 0;
    GetColor(&colour);
    const uint32_t headingColour = mHeadingColour != 0 ? mHeadingColour : colour;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Both scales are read before either is changed, because the two fonts can be the same object;
    // a later read would save the box's scale and restore the wrong one.
    font->GetScale(&scaleX, &scaleY);
    float altScaleX = 1.0f;
    float altScaleY = 1.0f;
    altFont->GetScale(&altScaleX, &altScaleY);
    const float boxScaleX = GetScaleX() > 0.0f ? GetScaleX() : 1.0f;
    const float boxScaleY = GetScaleY() > 0.0f ? GetScaleY() : 1.0f;
    font->SetScale(boxScaleX, boxScaleY);
    altFont->SetScale(boxScaleX, boxScaleY);

    const float viewHeight = gRenderState ? static_cast<float>(gRenderState->GetViewport()[3]) : 0.0f;
    float y = kTopMargin;
    for (const Line& line : mLines)
    {
        const bool heading = line.mKind == LineKind::kHeading;
        WFont2d* lineFont = heading ? altFont : font;
        const float advance = lineFont->GetLineAdvance();
        // Lines above the top are not drawn but still advance y: y 20, advance 16 and offset -40
        // give -4, so the line is skipped.
        if (y + advance + mScrollOffset >= 0.0f)
        {
            if (viewHeight <= y + mScrollOffset)
                break;
            const uint32_t lineColour = heading ? headingColour : colour;
            lineFont->DrawTextInBox(0.0f, GetWidthf(), y, line.mText.c_str(), &lineColour, GetAlignment(), true);
            ++mDrawnLines;
        }
        y += advance;
    }
    // After an early break this is the y of the first line below the view, not the full height.
    // Update can still rely on it: with a view of 600 and an offset of -1000 the loop stops at y
    // 1600 or later, while a wrap would need less than 1000.
    mContentHeight = static_cast<int32_t>(y);
    font->SetScale(scaleX, scaleY);
    altFont->SetScale(altScaleX, altScaleY);
}

WGraphic2D* CreateCreditsPane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                              uint32_t, const char*)
{
    auto* pane = new CCreditsScreen(container);
    if (commander)
        pane->SetSuperCommander(commander);
    if (record)
    {
        WFontManager2d* fonts = WFontManager2d::GetInstance();
        const char* text = record->mText.Get();
        if (text && text[0] != '\0')
            pane->SetTextByKey(text);
        if (fonts)
        {
            pane->SetFont(fonts->GetFont(static_cast<uint32_t>(record->mFontId)));
            pane->SetAltFont(record->mCommandParam != 0 ? fonts->GetFont(static_cast<uint32_t>(record->mCommandParam))
                                                        : pane->GetFont());
        }
        pane->SetAlignment(record->mAlignment);
        pane->SetColor(record->mColour1);
        pane->SetHeadingColour(record->mColour2);
        // Compared as signed, so zero or a negative value leaves the scale alone; 150 gives 1.5.
        if (static_cast<int32_t>(record->mScalePercent) > 0)
            pane->SetScale(static_cast<float>(record->mScalePercent) / 100.0f);
    }
    if (rect)
        pane->SetRect(rect);
    pane->LoadCredits(container);
    return pane;
}
