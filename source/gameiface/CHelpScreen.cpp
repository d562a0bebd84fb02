/*
 * Runs a help page whose slider exists only when the content is taller than the view.
 * OnScreenLoaded measures both, then either hides the slider area or sets up the slider and
 * registers this page as its listener. From then on slider messages reach ListenToMessage, which
 * moves the view relative to the offset saved at load. The check box state is the inverse of the
 * shared tutorial tips setting, read at load and written back on each toggle.
 */
#include "source/gameiface/CHelpScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "source/game/CTutorialTips.h"

CHelpScreen::CHelpScreen(WGraphicGroup* parent) : WMenuScreen(parent) {}

void CHelpScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // Stays null on every early return below, which is what makes ListenToMessage ignore slider
    // messages on a page that does not scroll.
    mSlider = nullptr;
    WASSERT_TEXT(FindChildByID('bpid') != nullptr, "bubble");
    auto* content = dynamic_cast<WGraphic2D*>(FindChildByID('gcid'));
    WASSERT_TEXT(content != nullptr, "group");
    auto* view = dynamic_cast<WScrollView*>(FindChildByID('svid'));
    WASSERT_TEXT(view != nullptr, "scroll");

    // The child's ID is passed on as the event's argument, so the layout alone decides what is
    // triggered.
    if (auto* play = dynamic_cast<WGraphic2DGroup*>(FindChildByID('play')); play != nullptr && play->GetChildCount() > 0)
        WEventMap::TriggerEvent(kEventPagePlayed, nullptr, nullptr, play->GetChild(0)->GetID(), -1);

    auto* dont = dynamic_cast<WControl*>(FindChildByID('dont'));
    WASSERT_TEXT(dont != nullptr, "button");
    if (dont != nullptr)
        dont->SetValue(gTutorialTips.IsEnabled() ? 0 : 1);

    float viewRect[4] = {};
    float contentRect[4] = {};
    if (view != nullptr)
        view->GetRect(viewRect);
    if (content != nullptr)
        content->GetRect(contentRect);
    // Equal heights count as fitting, so the slider's range is never set up from a negative
    // difference. A missing view or content group takes the same way out.
    if (view == nullptr || content == nullptr || viewRect[3] >= contentRect[3])
    {
        if (auto* area = dynamic_cast<WGraphic2D*>(FindChildByID('said')))
            area->SetVisible(false);
        return;
    }
    auto* holder = dynamic_cast<WGraphic2DGroup*>(FindChildByID('slid'));
    mSlider = holder ? dynamic_cast<WControl*>(holder->FindChildByID('scon')) : nullptr;
    WASSERT_TEXT(mSlider != nullptr, "mSlider != NULL");
    if (mSlider == nullptr)
        return;
    for (const int label : {'slab', 'slla', 'shla'})
        if (auto* text = dynamic_cast<WGraphic2D*>(holder->FindChildByID(label)))
            text->SetVisible(false);
    mSlider->SetSuperCommander(this);
    // The range is the hidden part of the content: a view 300 high over content 500 high gives 0
    // to 200, so the slider's value is a distance and not a percentage.
    mSlider->SetRange(0, static_cast<int32_t>(contentRect[3] - viewRect[3]));
    mSlider->SetValue(0);
    mSlider->SetValueMessage(kMsgSliderMoved);
    mSlider->AddListener(this);
    AddInputMap(mSlider);
    mViewTop = view->GetScrollOffsetY();
}

void CHelpScreen::ListenToMessage(int message, void* ioParam)
{
    // The messages 2000 to 2030 stop here and do not reach the base class, though only 2000 has an
    // effect.
    if (message < kMsgSliderMoved || message > kMsgSliderMoved + 30)
    {
        WMenuScreen::ListenToMessage(message, ioParam);
        return;
    }
    if (message != kMsgSliderMoved || ioParam == nullptr || mSlider == nullptr)
        return;
    const int32_t value = *static_cast<const int32_t*>(ioParam);
    // The offset falls as the slider's value rises: with a saved top of 0, value 50 gives -50.
    // Starting from the saved top avoids adding up errors over many moves.
    if (auto* view = dynamic_cast<WScrollView*>(FindChildByID('svid')))
        view->SetScrollOffset(view->GetScrollOffsetX(), mViewTop - static_cast<float>(value));
    mSlider->SetValue(value);
}

int CHelpScreen::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdAccept)
    {
        // OK closes the page as a cancel: the opener takes nothing from it.
        ReportToSuper(kCmdCancel);
        return 1;
    }
    if (command == kCommandToggle)
    {
        if (auto* dont = dynamic_cast<WControl*>(FindChildByID('dont')))
        {
            // Flip first, then read back: a box at 0 becomes 1, and the tips are disabled. Unlike
            // accept, the command then goes on to the base class.
            dont->SetValue(dont->GetValue() != 0 ? 0 : 1);
            gTutorialTips.SetEnabled(dont->GetValue() == 0);
        }
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
