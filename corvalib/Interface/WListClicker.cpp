/*
 * Keeps an index into a string list in step with a text box and two buttons. Bind, run once the
 * layout is built, finds the child panes and makes the clicker the super commander of the buttons
 * and the stub. Left and right only press a button, whose command then reaches HandleCommand and
 * steps the value. Changes of value go through SetValue, which clamps, broadcasts and redraws
 * through UpdateText; SetList instead clamps directly and broadcasts nothing.
 */
#include "corvalib/Interface/WListClicker.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Utils/WStringList.h"

namespace
{
constexpr int32_t kIdText = WFourCC("cyct");
constexpr int32_t kIdStub = WFourCC("ccon");
constexpr int32_t kIdLess = WFourCC("cycl");
constexpr int32_t kIdMore = WFourCC("cycr");
constexpr int32_t kIdLabel = WFourCC("clab");
} // namespace

WListClicker::WListClicker(WGraphicGroup* owner) : WGraphic2DGroup(owner) {}

WListClicker::~WListClicker()
{
    delete mList;
}

void WListClicker::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    // Hovering the clicker must not hand the focus to its stub.
    const bool stubCould = mStub != nullptr && mStub->CanBeTarget();
    if (mStub != nullptr)
        mStub->SetCanBeTarget(false);
    WGraphic2DGroup::TrackMouse(oldPoint, newPoint, inOutUsed);
    // Restores the saved setting instead of plain true, so a stub that was barred from the focus
    // before stays barred.
    if (mStub != nullptr)
        mStub->SetCanBeTarget(stubCould);
    UpdateText();
}

bool WListClicker::GetHighlight() const
{
    return WGraphic2DGroup::GetHighlight() || (mStub != nullptr && mStub->GetHighlight());
}

void WListClicker::OnPanesBuilt(PaneData*)
{
    Bind();
}

void WListClicker::Press(WButton* button)
{
    if (button != nullptr)
        button->FlashClick();
}

int WListClicker::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputNavigation)
    {
        // A button at its end of the range is inactive and is not pressed, yet the cases below
        // still return 1, so the event does not go on to WCommander.
        const bool lessOk = mLess != nullptr && mLess->IsActive();
        const bool moreOk = mMore != nullptr && mMore->IsActive();
        switch (data.mCode)
        {
        case kNavLeft:
            if (lessOk)
                Press(mLess);
            return 1;
        case kNavRight:
            if (moreOk)
                Press(mMore);
            return 1;
        case kNavPageUp:
            if (lessOk)
            {
                // The jump comes before the press. In a range of 0 to 9 the value is already 0
                // when a command from the button asks for -1, and Clamp turns that back into 0, so
                // nothing changes twice.
                SetValue(mMinimum);
                Press(mLess);
            }
            return 1;
        case kNavPageDown:
            if (moreOk)
            {
                SetValue(mMaximum);
                Press(mMore);
            }
            return 1;
        default:
            break;
        }
    }
    return WCommander::HandleInputEvent(type, data);
}

void WListClicker::StepValue(int32_t delta)
{
    const int32_t before = mValue;
    SetValue(mValue + delta);
    // Compared after clamping: at 9 in a range of 0 to 9 a step up asks for 10, ends at 9 again
    // and triggers no event.
    if (mValue != before)
        WEventMap::TriggerEvent(kEventValueChanged, nullptr, nullptr, -1, -1);
}

int WListClicker::HandleCommand(int command, void* ioParam)
{
    // Command 0 is ruled out so that a button without a command cannot match it. The step is done
    // before the command is passed on, so commanders further up find the new value.
    if (command != 0 && mLess != nullptr && command == mLess->GetCommand())
        StepValue(-1);
    else if (command != 0 && mMore != nullptr && command == mMore->GetCommand())
        StepValue(1);
    return WCommander::HandleCommand(command, ioParam);
}

void WListClicker::ListenToMessage(int message, void*)
{
    if (message == WControl::kMsgBecameTarget || message == WControl::kMsgLostTarget)
        UpdateText();
}

void WListClicker::SetRange(int32_t minimum, int32_t maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
    UpdateText();
}

void WListClicker::GetRange(int32_t* outMinimum, int32_t* outMaximum) const
{
    *outMinimum = mMinimum;
    *outMaximum = mMaximum;
}

void WListClicker::SetValue(int32_t index)
{
    const int32_t before = mValue;
    mValue = index;
    Clamp();
    if (mValue != before)
    {
        // Sent before the text is refreshed, so listeners run while the box still shows the old
        // entry.
        BroadcastValue();
        UpdateText();
    }
}

int32_t WListClicker::GetValue() const
{
    return mValue;
}

const void* WListClicker::GetValueText() const
{
    // Checked against the list itself, because SetRange may allow values beyond its count.
    // Negative values are ruled out before the cast, which would make them huge.
    if (mList == nullptr || mValue < 0 || static_cast<uint32_t>(mValue) >= mList->GetCount())
        return nullptr;
    const auto index = static_cast<uint32_t>(mValue);
    return mList->GetUnicode() ? static_cast<const void*>(mList->GetWide(index))
                               : static_cast<const void*>(mList->Get(index));
}

void WListClicker::Clamp()
{
    // The minimum wins when the range is empty, so the value stays a usable index.
    if (mValue > mMaximum)
        mValue = mMaximum;
    // Must follow the maximum check: with the range 0 to -1 a value of 3 first becomes -1 and then
    // 0.
    if (mValue < mMinimum)
        mValue = mMinimum;
}

void WListClicker::SetButtons(WButton* less, WButton* more)
{
    mLess = less;
    mMore = more;
    UpdateButtons();
}

WButton* WListClicker::GetLess() const
{
    return mLess;
}

WButton* WListClicker::GetMore() const
{
    return mMore;
}

WControl* WListClicker::GetStub() const
{
    return mStub;
}

void WListClicker::SetValueMessage(int32_t message)
{
    mValueMessage = message;
}

void WListClicker::BroadcastValue()
{
    // Listeners get the address of the member itself, not of a copy, so it is good only while the
    // clicker lives.
    if (mValueMessage != 0)
        BroadcastMessage(mValueMessage, &mValue);
}

void WListClicker::UpdateButtons()
{
    // In a range of 0 to 4 the value 0 leaves only "more" active. With an empty list (0 to -1,
    // value 0) both comparisons fail and both buttons are off.
    if (mLess != nullptr)
        mLess->SetActive(mValue > mMinimum);
    if (mMore != nullptr)
        mMore->SetActive(mValue < mMaximum);
}

void WListClicker::UpdateText()
{
    // Done before the early return below, so the buttons are right even without a list or a text
    // box.
    UpdateButtons();
    const bool highlighted = GetHighlight();
    if (highlighted && mStub != nullptr)
        mStub->SetHighlight(true);
    if (mList == nullptr || mText == nullptr)
        return;
    // Wide entries are shown as they stand, while narrow ones are keys that SetTextByKey resolves.
    // A value without an entry blanks the box.
    const void* text = GetValueText();
    if (text == nullptr)
        mText->SetTextA("");
    else if (mList->GetUnicode())
        mText->SetTextW(static_cast<const char16_t*>(text));
    else
        mText->SetTextByKey(static_cast<const char*>(text));
    mText->SetUseHighlight(highlighted);
}

void WListClicker::SetList(WStringList* list)
{
    // Setting the same list again must not delete it; it only derives the range anew from the
    // present count.
    if (list != mList)
        delete mList;
    mList = list;
    const int32_t count = mList != nullptr ? static_cast<int32_t>(mList->GetCount()) : 0;
    mMinimum = 0;
    // Five entries give 0 to 4; a null or empty list gives -1, the empty range that Clamp resolves
    // to value 0.
    mMaximum = count - 1;
    Clamp();
    UpdateText();
}

WTextBox* WListClicker::GetLabel()
{
    auto* label = dynamic_cast<WTextBox*>(FindByID(kIdLabel));
    WASSERT_TEXT(label != nullptr, "label != NULL");
    return label;
}

void WListClicker::SetLabel(const void* text, bool wide)
{
    if (WTextBox* label = GetLabel(); label != nullptr)
        label->SetText(text, wide);
}

void WListClicker::Bind()
{
    mText = dynamic_cast<WTextBox*>(FindByID(kIdText));
    WASSERT_TEXT(mText != nullptr, "mText != NULL");
    WControl* stub = nullptr;
    // The stub is found as a graphic and asked for its control side, so any pane that offers one
    // will do.
    if (auto* g = dynamic_cast<WGraphic2D*>(FindByID(kIdStub)); g != nullptr && g->AsControl(&stub))
        mStub = stub;
    WASSERT_TEXT(mStub != nullptr, "mStub != NULL");
    mLess = dynamic_cast<WButton*>(FindByID(kIdLess));
    WASSERT_TEXT(mLess != nullptr, "mLess != NULL");
    mMore = dynamic_cast<WButton*>(FindByID(kIdMore));
    WASSERT_TEXT(mMore != nullptr, "mMore != NULL");
    if (mStub != nullptr)
    {
        mStub->SetSuperCommander(this);
        // Brings the stub's focus messages to ListenToMessage, which refreshes the highlight.
        mStub->AddListener(this);
    }
    for (WButton* button : {mLess, mMore})
    {
        if (button == nullptr)
            continue;
        button->SetSuperCommander(this);
        button->SetAcceptClicks(false);
    }
}

WGraphic2D* WListClicker::CreatePane(PaneData*, float* rect, WGraphicGroup* container, WCommander* commander,
                                     uint32_t, const char*)
{
    // The parts are not looked up here, as the child panes come later; OnPanesBuilt does that
    // through Bind.
    auto* clicker = new WListClicker(container);
    clicker->SetRect(rect);
    clicker->SetSuperCommander(commander);
    return clicker;
}
