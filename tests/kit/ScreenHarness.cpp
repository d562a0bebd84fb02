/*
 * Drives the interface frame by frame from a queue of closures. Input methods such as MoveTo and
 * TypeText only append steps; nothing happens until a frame runs and ScriptPlayer, a cycle
 * updater, takes the front step and plays it. RunFrames moves the shared test clock before each
 * frame, while frames run by a loop inside a step get their tick from the player, with
 * gFrameStepTaken telling the two apart. The clock and that flag are file globals, so only one
 * harness can be live at a time.
 */
#include "tests/kit/ScreenHarness.h"

#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Types.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/WindowInput.h"

#include <gtest/gtest.h>

namespace
{
// The test clock: milliseconds, advanced only by the harness: one step before each frame that
// RunFrames runs, and one step in each frame that a nested loop runs (a modal screen's), so that
// time passes there too.
int64_t gHarnessMilliseconds = 0;
// True from the tick in RunFrames until the player's update in that same frame.
bool gFrameStepTaken = false;

void StepHarnessClock()
{
    // Adding 0.5 rounds 16.67 up, so one step is a whole 17 ms and 60 frames take 1020 ms of test
    // time.
    gHarnessMilliseconds += static_cast<int64_t>(ScreenHarness::kFrameSeconds * 1000.0 + 0.5);
}

int64_t HarnessClock()
{
    return gHarnessMilliseconds;
}

// The program's application without audio: screen tests need no sound device.
class HarnessApp : public WApplication
{
public:
    void InitAudio() override {}
    void ShutDownAudio() override {}
};
} // namespace

// Plays one scripted step per frame, also in frames run by nested loops.
class ScreenHarness::ScriptPlayer : public WCycleUpdater
{
public:
    explicit ScriptPlayer(ScreenHarness& harness) : mHarness(harness) {}
    void Update() override
    {
        ++mHarness.mFrames;
        if (!gFrameStepTaken)
            StepHarnessClock();
        // Cleared before the step is played: a loop inside that step runs whole frames of its own,
        // and each must find the flag false to move the clock.
        gFrameStepTaken = false;
        mHarness.PlayNextStep();
    }

private:
    ScreenHarness& mHarness;
};

ScreenHarness::ScreenHarness(int width, int height, float scaleFactor, int referenceHeight) : mAppDone(gAppDone), mPointer(false)
{
    mWindow = std::make_unique<GlTestWindow>(width, height);
    // On this early return the application, root and player stay null, which the destructor allows
    // for.
    if (!mWindow->IsReady())
        return;
    gHarnessMilliseconds = 0;
    // Installed before SetUp, so that time read while the application starts already comes from
    // the test clock; 1000 is its ticks per second.
    SetFrameClock(&HarnessClock, 1000);
    mApp = std::make_unique<HarnessApp>();
    gWindowApp = mApp.get();
    mApp->SetUp();
    if (scaleFactor >= 0.0f)
    {
        gRenderState->SetReferenceHeight(referenceHeight);
        gRenderState->SetScaleFactor(scaleFactor);
        gRenderState->SetScaling(true);
        gRenderState->SetScreenSize(width, height);
    }
    // Read after scaling is set, because the root has to cover the view in logical units, which
    // can differ from window pixels.
    int logicalWidth = 0;
    int logicalHeight = 0;
    gRenderState->GetSize(&logicalWidth, &logicalHeight);
    mRoot = new WGraphic2DGroup();
    mRoot->SetRect(0.0f, 0.0f, static_cast<float>(logicalWidth), static_cast<float>(logicalHeight));
    WGraphic::SetRoot(mRoot);
    mPlayer = std::make_unique<ScriptPlayer>(*this);
    mReady = true;
}

ScreenHarness::~ScreenHarness()
{
    mPlayer.reset();
    if (mRoot != nullptr)
    {
        // A screen manager may have put its own root in place, so only our own is detached. Our
        // group is deleted either way, before the application shuts down.
        if (gRootGraphic == mRoot)
            WGraphic::SetRoot(nullptr);
        delete mRoot;
    }
    if (mApp)
    {
        mApp->ShutDown();
        gWindowApp = nullptr;
        mApp.reset();
    }
    SetFrameClock(nullptr, 0);
    mWindow.reset();
}

void ScreenHarness::RunFrames(int count)
{
    for (int i = 0; i < count && !gAppDone; ++i)
    {
        StepHarnessClock();
        gFrameStepTaken = true;
        RunFrame();
    }
}

bool ScreenHarness::RunScript(int limit)
{
    // Stops with the frame that takes the last step. Messages posted by that step wait for a later
    // frame's pump, so end a script with Wait when their effect matters. Once gAppDone is set
    // RunFrames does nothing, and a script with steps left gives false.
    for (int i = 0; i < limit && !mScript.empty(); ++i)
        RunFrames(1);
    return mScript.empty();
}

void ScreenHarness::PlayNextStep()
{
    if (mScript.empty())
        return;
    // Taken off first: a step may run a nested loop that plays the steps after it.
    std::function<void()> step = std::move(mScript.front());
    mScript.pop_front();
    step();
}

void ScreenHarness::LogicalToPixel(float x, float y, int* outX, int* outY) const
{
    // With a 640 pixel window and a logical width of 320, x = 100 becomes pixel 200; fractions are
    // cut off. A size of zero or less is replaced by 1 to keep the division defined.
    int logicalWidth = 1;
    int logicalHeight = 1;
    gRenderState->GetSize(&logicalWidth, &logicalHeight);
    const int width = mWindow->GetWidth();
    const int height = mWindow->GetHeight();
    *outX = static_cast<int>(x * static_cast<float>(width) / static_cast<float>(logicalWidth > 0 ? logicalWidth : 1));
    *outY = static_cast<int>(y * static_cast<float>(height) / static_cast<float>(logicalHeight > 0 ? logicalHeight : 1));
}

void ScreenHarness::MoveTo(float logicalX, float logicalY)
{
    // The conversion waits until the step is played, so it uses the scaling in force then.
    mScript.emplace_back([this, logicalX, logicalY] {
        int x = 0;
        int y = 0;
        LogicalToPixel(logicalX, logicalY, &x, &y);
        PlacePointer(x, y);
    });
}

namespace
{
struct ButtonMessages
{
    win32::UINT down;
    win32::UINT up;
    win32::WPARAM flag;
};

// Button 1 is the middle one, 2 the right one, and any other number counts as left. ButtonKey must
// keep the same numbering.
ButtonMessages MessagesFor(int button)
{
    if (button == 1)
        return {win32::WM_MBUTTONDOWN, win32::WM_MBUTTONUP, win32::MK_MBUTTON};
    if (button == 2)
        return {win32::WM_RBUTTONDOWN, win32::WM_RBUTTONUP, win32::MK_RBUTTON};
    return {win32::WM_LBUTTONDOWN, win32::WM_LBUTTONUP, win32::MK_LBUTTON};
}
} // namespace

void ScreenHarness::MouseDown(int button)
{
    mScript.emplace_back([button] {
        const ButtonMessages messages = MessagesFor(button);
        PostWindowMessage(messages.down, messages.flag, 0);
    });
}

void ScreenHarness::MouseUp(int button)
{
    mScript.emplace_back([button] { PostWindowMessage(MessagesFor(button).up, 0, 0); });
}

namespace
{
uint8_t ButtonKey(int button)
{
    return button == 1 ? win32::VK_MBUTTON : button == 2 ? win32::VK_RBUTTON : win32::VK_LBUTTON;
}
} // namespace

void ScreenHarness::HoldButton(int button)
{
    // The held state changes at once, while the message waits in the queue for the next pump.
    mScript.emplace_back([button] {
        win32::backend::ApplyKeyChange(ButtonKey(button), true);
        const ButtonMessages messages = MessagesFor(button);
        PostWindowMessage(messages.down, messages.flag, 0);
    });
}

void ScreenHarness::ReleaseButton(int button)
{
    mScript.emplace_back([button] {
        win32::backend::ApplyKeyChange(ButtonKey(button), false);
        PostWindowMessage(MessagesFor(button).up, 0, 0);
    });
}

void ScreenHarness::ClickAt(float logicalX, float logicalY, int button)
{
    // Takes four frames: move, idle, press, release. The idle one lets the poll read the new
    // position before the press uses it.
    MoveTo(logicalX, logicalY);
    Wait(1);
    MouseDown(button);
    MouseUp(button);
}

bool ScreenHarness::ClickById(int32_t id)
{
    WGraphic* const found = gRootGraphic != nullptr ? gRootGraphic->FindChildByID(id) : nullptr;
    auto* const graphic = dynamic_cast<WGraphic2D*>(found);
    EXPECT_NE(graphic, nullptr) << "no graphic with id " << id;
    if (graphic == nullptr)
        return false;
    // Starts as the graphic's own x, y, width and height and becomes a screen rectangle: 100, 40,
    // 80, 20 gives a click at 140, 50.
    float rect[4] = {0.0f, 0.0f, graphic->GetWidthf(), graphic->GetHeightf()};
    graphic->LocalToScreenRect(rect);
    ClickAt(rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f);
    return true;
}

void ScreenHarness::PressKey(int virtualKey)
{
    mScript.emplace_back([virtualKey] { PressWindowKey(virtualKey); });
}

void ScreenHarness::TypeText(const std::u16string& text)
{
    // All characters are posted in one frame, and one outside the basic plane goes as two
    // messages, one per surrogate.
    mScript.emplace_back([text] {
        for (const char16_t unit : text)
            PostWindowMessage(win32::WM_CHAR, static_cast<win32::WPARAM>(unit), 1);
    });
}

void ScreenHarness::Do(std::function<void()> step)
{
    mScript.push_back(std::move(step));
}

void ScreenHarness::Wait(int frames)
{
    for (int i = 0; i < frames; ++i)
        mScript.emplace_back([] {});
}
