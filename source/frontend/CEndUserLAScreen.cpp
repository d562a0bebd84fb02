/*
 * Scrolls the licence text by whole lines and keeps the slider in step with it. Loading wraps and
 * measures the text, then sizes the slider from the line count. After that the keys, wheel, line
 * commands and slider messages all end in ScrollTo, the one place that changes mCurrentLine.
 * ScrollTo may move the slider, whose message comes back through ListenToMessage and finds the
 * line already set.
 */
#include "source/frontend/CEndUserLAScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"

#include <algorithm>

namespace
{
constexpr int32_t kSolidRectId = 'sfil';
constexpr int32_t kLabelIds[] = {'slab', 'slla', 'shla'};

// Accepts a null group, so one missing container makes the lookups inside it yield null in turn; a
// widget of another type also counts as missing.
template <typename T>
T* FindIn(WGraphicGroup* group, int32_t id)
{
    return group ? dynamic_cast<T*>(group->FindByID(id)) : nullptr;
}
} // namespace

CEndUserLAScreen::CEndUserLAScreen(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

CEndUserLAScreen::~CEndUserLAScreen() = default;

void CEndUserLAScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);

    auto* text = FindIn<WTextBox>(this, kTextId);
    WASSERT_TEXT(text != nullptr, "textBox");
    if (text)
    {
        // Wrapped whatever the layout says of auto-wrap: the licence must fit its box.
        text->WrapText();
        mLineCount = text->CountLines();
        if (const WFont2d* font = text->GetFont())
            mLineHeight = static_cast<int32_t>(font->GetLineAdvance()); // the box's own line spacing
    }

    auto* top = FindIn<WGraphic2DGroup>(this, kSliderGroupId);
    WASSERT_TEXT(top != nullptr, "TopContainer");
    auto* container = FindIn<WGraphic2DGroup>(top, kSliderContainerId);
    WASSERT_TEXT(container != nullptr, "Container");
    mSlider = FindIn<WSlider>(container, kSliderId);
    WASSERT_TEXT(mSlider != nullptr, "m_Slider");
    if (auto* fill = dynamic_cast<WGraphic2D*>(container ? container->FindByID(kSolidRectId) : nullptr))
        fill->SetVisible(false);
    else
        WASSERT_TEXT(false, "SolidRect");
    for (const int32_t id : kLabelIds)
    {
        if (auto* label = FindIn<WTextBox>(container ? container : static_cast<WGraphicGroup*>(this), id))
            label->SetTextA("");
        else
            WASSERT_TEXT(false, "Label");
    }
    if (!mSlider)
        return;
    mSlider->BindBorder(container);
    mSlider->SetSuperCommander(this);
    mSlider->SetValue(0);
    mSlider->SetValueMessage(kSliderMessage);
    mSlider->AddListener(this);
    AddInputMap(mSlider);
    // With 40 lines the slider runs from 0 to 26 while ScrollTo stops at 25; with 10 lines both
    // end at 0 and nothing scrolls.
    mSlider->SetRange(0, std::max(0, mLineCount - (kVisibleLines - 1)));
}

void CEndUserLAScreen::ScrollTo(int32_t line)
{
    line = std::clamp(line, 0, std::max(0, mLineCount - kVisibleLines));
    auto* scroller = FindIn<WScrollView>(this, kScrollerId);
    WASSERT_TEXT(scroller != nullptr, "Scroller != NULL");
    if (scroller)
        scroller->SetScrollOffset(0.0f, -static_cast<float>(line * mLineHeight));
    mCurrentLine = line;
    // Set before the slider broadcasts, so its message finds the line already there.
    if (mSlider && mSlider->GetValue() != line)
        mSlider->SetClampedValue(line);
}

void CEndUserLAScreen::ListenToMessage(int message, void* ioParam)
{
    if (message < kSliderMessage || message > kLastSliderMessage)
        return;
    WASSERT_TEXT(mSlider != nullptr, "m_Slider");
    if (message == kSliderMessage && mSlider)
    {
        const int32_t value = mSlider->GetValue();
        // The first test ends the echo of ScrollTo's own slider change. Dragged to 26 in a 40-line
        // text, the slider is put back to 25, and a message for 25 then matches mCurrentLine.
        if (value != mCurrentLine || value > std::max(0, mLineCount - kVisibleLines))
            ScrollTo(value);
    }
    (void)ioParam;
}

int CEndUserLAScreen::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputNavigation && (data.mCode == kNavUp || data.mCode == kNavDown))
    {
        ScrollTo(mCurrentLine + (data.mCode == kNavUp ? -1 : 1));
        return 1;
    }
    // Unlike the two keys, a wheel event scrolls and still goes on to the base class. A positive
    // code moves towards the start of the text.
    if (type == kInputWheel)
        ScrollTo(mCurrentLine - data.mCode);
    return WMenuScreen::HandleInputEvent(type, data);
}

int CEndUserLAScreen::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdCancel && gCLoginNetIO)
        DeleteLoginClient(PACKET_ID_LOGOUT_INFO); // sends nothing once the server is gone
    else if (command == kCmdLineUp)
        ScrollTo(mCurrentLine - 1);
    else if (command == kCmdLineDown)
        ScrollTo(mCurrentLine + 1);
    return WMenuScreen::HandleCommand(command, ioParam);
}
