/*
 * Turns the command strings of the focused commander into a line of hints. Update compares
 * gTargetCommander with the last one seen; a change runs Refresh, which collects the strings, and
 * then UpdateText, which joins the matching ones, fills the text box and ends in FitWidth and
 * Layout. Setup has to run first, because the text box and the background exist only after it. The
 * bars share one list of live instances, by which Refresh decides whether to show hints or hide.
 */
#include "corvalib/Interface/WHelpTextBar.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WBubbleBar.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The live bars in the order they were made; the last is the newest. A count alone cannot
// tell which bar is newest once an older one has gone.
std::vector<WHelpTextBar*>& LiveBars()
{
    // Built on the first call, so the list exists before the first bar registers in it.
    static std::vector<WHelpTextBar*> bars;
    return bars;
}

// Appends text and one space to out when they fit in kMaxHelpChars; false when they do not.
template <typename Char>
bool AppendHint(std::basic_string<Char>& out, const Char* text)
{
    // The extra 1 is the space: with 250 characters joined, a hint of 3 still fits (254), while
    // one of 4 is refused and out stays unchanged.
    const size_t length = std::char_traits<Char>::length(text);
    if (out.size() + length + 1 > static_cast<size_t>(WHelpTextBar::kMaxHelpChars))
        return false;
    out.append(text, length);
    out.push_back(static_cast<Char>(' '));
    return true;
}

// Only size() characters are copied, so the terminator is written separately into the extra
// element. A failed allocation gives null, which UpdateText treats like no hints.
template <typename Char>
void* TrackedCopy(const std::basic_string<Char>& text)
{
    auto* copy = static_cast<Char*>(TrackedMalloc((text.size() + 1) * sizeof(Char)));
    if (copy != nullptr)
    {
        std::memcpy(copy, text.data(), text.size() * sizeof(Char));
        copy[text.size()] = 0;
    }
    return copy;
}
} // namespace

WHelpTextBar::WHelpTextBar(WGraphicGroup* owner) : WGraphic2D(owner)
{
    LiveBars().push_back(this);
    // Counted after the push, so the first bar gets 1. The number is not unique: with bars 1 and 2
    // alive, deleting the first and making another gives 2 again. IsNewest therefore goes by the
    // list.
    mNumber = GetBarCount();
}

WHelpTextBar::~WHelpTextBar()
{
    TrackedFree(mDefaultKey);
    auto& bars = LiveBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    // With an owner the background is that group's child and is deleted there; deleting it here as
    // well would free it twice.
    if (mOwnsBackground)
        delete mBackground;
}

int WHelpTextBar::GetBarCount()
{
    return static_cast<int>(LiveBars().size());
}

bool WHelpTextBar::IsNewest() const
{
    return !LiveBars().empty() && LiveBars().back() == this;
}

void WHelpTextBar::SetDefaultKey(const char* key)
{
    // The old copy is freed before key is read, so key must not point into it.
    TrackedFree(mDefaultKey);
    mDefaultKey = nullptr;
    if (key == nullptr)
        return;
    const size_t length = std::strlen(key);
    mDefaultKey = static_cast<char*>(TrackedMalloc(length + 1));
    if (mDefaultKey != nullptr)
        std::memcpy(mDefaultKey, key, length + 1);
}

void WHelpTextBar::SetVisible(bool visible)
{
    WGraphic2D::SetVisible(visible);
    if (mText != nullptr)
        mText->SetVisible(visible);
    if (mBackground != nullptr)
        mBackground->SetVisible(visible);
}

void WHelpTextBar::DropBackground()
{
    // The text box lies inside the background and goes with it.
    if (mBackground != nullptr)
    {
        // Taken out of the group first, so that the owner keeps no pointer to the deleted
        // background.
        if (WGraphicGroup* owner = mBackground->GetOwner(); owner != nullptr)
            owner->RemoveChild(mBackground);
        delete mBackground;
    }
    mBackground = nullptr;
    mText = nullptr;
}

void WHelpTextBar::Setup(const char* image, int32_t fontId, uint8_t textFlags, int32_t alignment)
{
    DropBackground();
    mBackground = new WBubbleBar(GetOwner());
    mOwnsBackground = GetOwner() == nullptr;
    mText = new WTextBox(mBackground);
    Layout();
    if (image != nullptr && image[0] != '\0')
        mBackground->SetImageByName(image);
    mText->SetFont(WFontManager2d::GetInstance()->GetFont(static_cast<uint32_t>(fontId)));
    mText->SetAutoWrap((textFlags & kPaneTextWordWrap) != 0);
    mText->SetAlignment(alignment);
    // The new parts take over the bar's present state, so running Setup on a hidden bar does not
    // make them appear.
    mBackground->SetVisible(IsVisible());
    mText->SetVisible(IsVisible());
}

void WHelpTextBar::Layout()
{
    WASSERT_TEXT(mText != nullptr, "mText != NULL && \"Text Not Yet Setup.\"");
    WASSERT_TEXT(mBackground != nullptr, "mBackground != NULL && \"Background not yet setup.\"");
    if (mText == nullptr || mBackground == nullptr)
        return;
    float rect[4];
    GetRect(rect);
    mBackground->SetRect(rect);
    // The text box is placed relative to the background and loses the margin on both sides: a bar
    // 200 wide with margin 8 gives x 8 and width 184.
    mText->SetRect(static_cast<float>(mMarginX), static_cast<float>(mMarginY), rect[2] - 2.0f * mMarginX,
                   rect[3] - 2.0f * mMarginY);
}

void WHelpTextBar::FitWidth()
{
    if (mText == nullptr)
        return;
    // Read before SetSize changes the width. A bar at x 100 and 200 wide has its right edge at
    // 300; text 130 wide with margin 10 needs 150, so the bar moves to x 150.
    const float oldRight = GetXf() + GetWidthf();
    const float width = std::max(static_cast<float>(mText->GetTextWidth() + 2 * mMarginX),
                                 static_cast<float>(mMinWidth));
    SetSize(width, GetHeightf());
    if (mRightAnchored)
        SetPosition(oldRight - width, GetYf());
    Layout();
}

void WHelpTextBar::BuildHelpString(void** ioString, bool* outWide) const
{
    WASSERT_TEXT(*ioString == nullptr, "helpString == NULL && \"String Must Be Nothing.\"");
    *ioString = nullptr;
    const bool wide = mStrings.GetUnicode();
    *outWide = wide;
    std::u16string joinedWide;
    std::string joined;
    bool tooBig = false;
    for (uint32_t i = 0; i < mStrings.GetCount(); ++i)
    {
        // With mask 0x6 the ids 0x2 and 0x4 pass and 0x1 is skipped. A mask of 0, the initial
        // value, matches nothing.
        if ((static_cast<uint32_t>(mStrings.GetID(i)) & mStringMask) == 0)
            continue;
        const bool fits = wide ? AppendHint(joinedWide, mStrings.GetStringWide(i))
                               : AppendHint(joined, mStrings.GetString(i));
        // The loop goes on after a refusal, so a shorter hint further on can still be added; the
        // flag leaves a single report for the end.
        tooBig = tooBig || !fits;
    }
    WASSERT_TEXT(!tooBig, "Help String To Big.  Excedded 255 characters.");
    if (wide && !joinedWide.empty())
        *ioString = TrackedCopy(joinedWide);
    else if (!wide && !joined.empty())
        *ioString = TrackedCopy(joined);
}

void WHelpTextBar::UpdateText()
{
    if (mText == nullptr)
        return;
    mText->SetTextA("");
    void* text = nullptr;
    bool wide = false;
    BuildHelpString(&text, &wide);
    if (text != nullptr)
    {
        // Brings back a bar that an earlier empty result had hidden.
        SetVisible(true);
        mText->SetText(text, wide);
        TrackedFree(text);
    }
    else if (mHideWhenEmpty)
        SetVisible(false);
    else if (mShowDefault && mDefaultKey != nullptr)
        mText->SetTextByKey(mDefaultKey);
    else
        mText->SetTextA("");
    // Has to come last, since the width is measured from the text just set.
    FitWidth();
}

void WHelpTextBar::Refresh()
{
    if (GetBarCount() < 2 || IsNewest())
    {
        // Without a target the list stays empty, so UpdateText falls through to hiding, the
        // default key or an empty text.
        mStrings.Clear();
        if (gTargetCommander != nullptr)
            gTargetCommander->CollectCommandStrings(&mStrings);
        UpdateText();
    }
    else
        SetVisible(false);
}

void WHelpTextBar::Update()
{
    // Catches an older bar that was made visible from elsewhere after a newer one appeared.
    if (IsVisible() && GetBarCount() >= 2 && !IsNewest())
        SetVisible(false);
    // The target is recorded only once the text box exists, so a change that happens before Setup
    // is still noticed afterwards.
    if (mText != nullptr && gTargetCommander != mLastTarget)
    {
        mLastTarget = gTargetCommander;
        Refresh();
    }
}

void WHelpTextBar::OnPanesBuilt(PaneData* record)
{
    if (record != nullptr)
        Setup(record->mText.Get(), record->mFontId, record->mTextFlags, record->mAlignment);
    // Refresh empties the list only when this bar may show hints; this covers the case where it
    // just hides.
    mStrings.Clear();
    Refresh();
}

WGraphic2D* WHelpTextBar::CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander*, uint32_t,
                                     const char*)
{
    auto* bar = new WHelpTextBar(container);
    bar->SetMargins(record->mTextOffsetX, record->mTextOffsetY);
    bar->SetMinWidth(static_cast<int16_t>(record->mScalePercent & 0xFFFF));
    bar->SetRect(rect);
    // Read into a local because the record loses these bits below. For example, 0x2000006 means
    // hide when empty, still right-anchored, with string mask 0x6.
    const uint32_t flags = record->mPaneFlags;
    bar->SetRightAnchored((flags & kPaneNotRightAnchored) == 0);
    bar->SetHideWhenEmpty((flags & kPaneHideWhenEmpty) != 0);
    bar->SetShowDefault((flags & kPaneShowDefault) != 0);
    // The flag bits above are cleared from the loaded layout; the rest is the string mask.
    record->mPaneFlags &= 0xFFFFu;
    bar->SetStringMask(record->mPaneFlags);
    bar->SetDefaultKey(record->mImage2.Get());
    return bar;
}
