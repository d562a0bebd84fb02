#pragma once
// The nation's history window: a word-wrapped text in the scroll view 'HisS' moved a line at a
// time by the line commands (1020 up, 1021 down) and by the slider 'sldr', each keeping the other
// in step. The client has no source for a nation's history yet, so the text is a built-in
// placeholder. Run modally by the domain HUD; 901 ends the run. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>
#include <string>

class WScrollView;
class WSlider;
class WTextBox;

class CHistoryDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/history_dialog.slb";
    static constexpr int kCmdLineUp = 1020;
    static constexpr int kCmdLineDown = 1021;
    static constexpr int32_t kSliderMessage = 2000;
    static const char* const kPlaceholderText;

    explicit CHistoryDialog(WGraphicGroup* parent);
    ~CHistoryDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    // The slider's range becomes 0 .. the wrapped text's line count.
    void SetHistoryText(const std::string& text);
    // Nothing for a line outside 0 .. the last line.
    void ScrollToLine(int32_t line);
    int HandleCommand(int command, void* ioParam) override;
    void ListenToMessage(int message, void* ioParam) override;

    int32_t GetCurrentLine() const { return mCurrentLine; }
    int32_t GetLastLine() const { return mLastLine; }
    int32_t GetLineHeight() const { return mLineHeight; }

private:
    WScrollView* mScroller = nullptr;
    WTextBox* mTextBox = nullptr;
    WSlider* mSlider = nullptr;
    int32_t mLineHeight = 0;
    int32_t mCurrentLine = 0;
    int32_t mLastLine = 0;
};
