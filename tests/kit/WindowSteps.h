#pragma once
// A player's hands, one step a frame: clicks on window pixels or on shown controls, typed
// characters and keys, all through the window's message queue (WindowInput.h). The steps run in
// the frame's cycle, also inside the frames of modal dialogs. Header only.

#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "platform/win32/Win32Messages.h"
#include "tests/kit/WindowInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

// A window pixel as mouse messages carry it.
inline int PackedWindowPoint(int x, int y)
{
    return (y << 16) | (x & 0xFFFF);
}

// The centre of a shown control (or the point dx, dy inside it), in window pixels: the window is
// the logical size. The control is looked for under `scope` (the whole display by default).
inline bool ControlPoint(int32_t id, int* outX, int* outY, float dx = -1.0f, float dy = -1.0f,
                         WGraphic* scope = gRootGraphic)
{
    auto* graphic = scope ? dynamic_cast<WGraphic2D*>(scope->FindChildByID(id)) : nullptr;
    if (!graphic)
        return false;
    float rect[4] = {0.0f, 0.0f, graphic->GetWidthf(), graphic->GetHeightf()};
    graphic->LocalToScreenRect(rect);
    *outX = static_cast<int>(rect[0] + (dx < 0.0f ? rect[2] / 2.0f : dx));
    *outY = static_cast<int>(rect[1] + (dy < 0.0f ? rect[3] / 2.0f : dy));
    return true;
}

class WindowStepPlayer final : public WCycleUpdater
{
public:
    void Update() override
    {
        if (mSteps.empty())
            return;
        const std::function<void()> step = std::move(mSteps.front());
        mSteps.pop_front();
        step();
    }

    bool IsDone() const { return mSteps.empty(); }
    void Add(std::function<void()> step) { mSteps.push_back(std::move(step)); }

    // A left click at a window pixel: the pointer rests a frame first.
    void AddClick(int x, int y)
    {
        mSteps.push_back([x, y] { PlacePointer(x, y); });
        mSteps.push_back([x, y] { PostWindowMessage(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, PackedWindowPoint(x, y)); });
        mSteps.push_back([x, y] { PostWindowMessage(win32::WM_LBUTTONUP, 0, PackedWindowPoint(x, y)); });
    }
    // A left click on a control, found where it is shown when the step runs.
    void AddClickOn(int32_t id, float dx = -1.0f, float dy = -1.0f)
    {
        AddClickOnIn([] { return gRootGraphic; }, id, dx, dy);
    }
    // The same, the control looked for under the graphic `scope` gives when the step runs (one of
    // several screens holding the same ids).
    void AddClickOnIn(std::function<WGraphic*()> scope, int32_t id, float dx = -1.0f, float dy = -1.0f)
    {
        mSteps.push_back([this, scope = std::move(scope), id, dx, dy] {
            int x = 0;
            int y = 0;
            ASSERT_TRUE(ControlPoint(id, &x, &y, dx, dy, scope())) << "no control " << id;
            mSteps.push_front([x, y] { PostWindowMessage(win32::WM_LBUTTONUP, 0, PackedWindowPoint(x, y)); });
            mSteps.push_front(
                [x, y] { PostWindowMessage(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, PackedWindowPoint(x, y)); });
            mSteps.push_front([] {});
            PlacePointer(x, y);
        });
    }
    void AddKey(int virtualKey)
    {
        mSteps.push_back([virtualKey] { PressWindowKey(virtualKey); });
    }
    // Each character as the window's character message.
    void AddText(const std::u16string& text)
    {
        for (const char16_t c : text)
            mSteps.push_back([c] { PostWindowMessage(win32::WM_CHAR, c, 1); });
    }
    // Frames in which nothing is done.
    void AddPause(int frames)
    {
        for (int i = 0; i < frames; ++i)
            mSteps.push_back([] {});
    }

    std::deque<std::function<void()>> mSteps;
};
