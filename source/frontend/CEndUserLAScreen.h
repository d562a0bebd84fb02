#pragma once
// The licence agreement screen ('EULA'): the layout's long text 'eula' inside the scroll view
// 'euls', scrolled a whole line at a time by the up and down keys, the mouse wheel, commands 2102
// (up) and 2103 (down) and the slider 'scon'. 901 also logs out of the login server and drops
// the login client before going up the chain. Main thread only.
//
// Lines: the view shows 15; the first line runs from 0 to the larger of 0 and count - 15. The
// slider's range ends one line further (count - 14); a value past the clamp is written back.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class WSlider;

class CEndUserLAScreen : public WMenuScreen
{
public:
    static constexpr int32_t kTextId = 'eula';
    static constexpr int32_t kScrollerId = 'euls';
    static constexpr int32_t kSliderGroupId = 'slid';
    static constexpr int32_t kSliderContainerId = 'slic';
    static constexpr int32_t kSliderId = 'scon';
    static constexpr int32_t kSliderMessage = 2000;   // the slider's value message
    static constexpr int32_t kLastSliderMessage = 2030;
    static constexpr int kCmdLineUp = 2102;
    static constexpr int kCmdLineDown = 2103;
    static constexpr int32_t kVisibleLines = 15;

    explicit CEndUserLAScreen(WGraphicGroup* superGroup);
    ~CEndUserLAScreen() override;

    // Wraps the text, counts its lines and sets the slider up (each missing widget is logged).
    void OnScreenLoaded(ScreenData* data) override;
    // Clamps the line (see above), scrolls the view and the slider to it.
    void ScrollTo(int32_t line);

    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;

    int32_t GetCurrentLine() const { return mCurrentLine; }
    int32_t GetLineCount() const { return mLineCount; }
    int32_t GetLineHeight() const { return mLineHeight; }
    WSlider* GetSlider() const { return mSlider; }

private:
    int32_t mCurrentLine = 0; // first line shown
    int32_t mLineCount = 0;   // of the wrapped text
    int32_t mLineHeight = 0;  // pixels, the text's font
    WSlider* mSlider = nullptr; // 'scon', owned by the layout
};
