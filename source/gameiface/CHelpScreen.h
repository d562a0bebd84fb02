#pragma once
// One help page: a tutorial tip or an explanation bubble, scrollable when its content is taller
// than its view, with the check box 'dont' that switches the tutorial tips off. Its layouts are
// given by its openers (the tips, the nation list, the quests dialog). Widgets: 'bpid' bubble,
// 'gcid' content group, 'svid' scroll view, 'said' slider area, 'slid' slider container (slider
// 'scon'), 'dont' check box, 'play' an optional group whose first child names an event.
// Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class WControl;

class CHelpScreen : public WMenuScreen
{
public:
    static constexpr int kMsgSliderMoved = 2000;
    static constexpr int kCommandToggle = 2106;
    static constexpr int16_t kEventPagePlayed = 3500;

    explicit CHelpScreen(WGraphicGroup* parent);

    void OnScreenLoaded(ScreenData* data) override;
    // 900 ends the page with 901; 2106 flips 'dont' and switches the tips to match.
    int HandleCommand(int command, void* ioParam) override;
    void ListenToMessage(int message, void* ioParam) override;

    WControl* GetSlider() const { return mSlider; }

private:
    WControl* mSlider = nullptr; // only while the page scrolls
    float mViewTop = 0.0f;       // the content's position with the slider at 0
};
