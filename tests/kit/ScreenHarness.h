#pragma once
// Runs the interface the way the program does, for screen tests: a hidden window (Xvfb), an
// application whose frames are the window layer's RunFrame (draw, message pump, input dispatch,
// cycle updaters) and a test clock that advances a fixed step per frame.
//
// Input is scripted, never injected into the display tree: the harness moves the pointer with
// SetCursorPos and posts window messages (buttons, keys, characters) to the platform layer's
// queue, so every event takes the program's path (window procedure, input handler poll, input
// dispatch). Scripted steps are played by a cycle updater, one step per frame, so frames run by
// a nested modal loop (a dialog's own RunFrame calls) play them too.
//
// Coordinates. Scripts speak logical units (the 2D display tree's space). Window pixels become
// logical units in one place only: the input handler's cursor read, by pixel x logical size /
// window size (the render state's GetSize over the window size). The harness does the reverse
// when it places the pointer (LogicalToPixel).
//
// A pointer move is read at the next frame's poll, and a button message takes the position of
// the last poll: ClickAt therefore moves, waits a frame, presses, releases.

#include "tests/kit/ScopedGlobals.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class GlTestWindow;
class WApplication;
class WGraphic2DGroup;
class WGraphic;

class ScreenHarness
{
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // Window of width x height pixels; scaleFactor < 0 leaves interface scaling off, otherwise
    // scaling is on with that factor and reference height.
    ScreenHarness(int width = 640, int height = 480, float scaleFactor = -1.0f, int referenceHeight = 480);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // False when no window could be made (no display): tests skip.
    bool IsReady() const { return mReady; }
    GlTestWindow& GetWindow() { return *mWindow; }
    // A full-view group made the root of the 2D display tree at construction (a screen manager
    // may make its own base group the root instead; the harness then leaves that root alone).
    WGraphic2DGroup* GetRoot() { return mRoot; }

    // Runs frames (each advancing the test clock by kFrameSeconds).
    void RunFrames(int count);
    // Runs frames until the script is played (at most `limit`); true when it was.
    bool RunScript(int limit = 600);
    // Frames run since construction, by RunFrames or by any nested loop (counted by the player).
    int GetFrameCount() const { return mFrames; }
    bool IsScriptDone() const { return mScript.empty(); }

    // Scripted steps, played in order, one per frame.
    void MoveTo(float logicalX, float logicalY);
    void MouseDown(int button = 0);
    void MouseUp(int button = 0);
    // As MouseDown / MouseUp, and the button's held state changes too, as a real button's does,
    // so code that reads the input handler's buttons (drags, held arrows) sees it held.
    void HoldButton(int button = 0);
    void ReleaseButton(int button = 0);
    // Move, wait one frame, press, release.
    void ClickAt(float logicalX, float logicalY, int button = 0);
    // The centre of the graphic with this id (searched depth first from the display root, found
    // when the step is scripted); a failed
    // search is a test failure.
    bool ClickById(int32_t id);
    // WM_KEYDOWN then WM_KEYUP of a virtual key.
    void PressKey(int virtualKey);
    // One WM_CHAR per UTF-16 unit.
    void TypeText(const std::u16string& text);
    // Any step of the test's own (run inside a frame).
    void Do(std::function<void()> step);
    // One frame with nothing done.
    void Wait(int frames = 1);

    // Logical point to window client pixel.
    void LogicalToPixel(float x, float y, int* outX, int* outY) const;

private:
    class ScriptPlayer;
    void PlayNextStep();

    ScopedGlobal<bool> mAppDone; // a script may quit the program
    ScopedEventVariables mEventVariables;
    // Only the script moves the pointer: test programs share one display and its pointer.
    ScopedPointerFollowsSystem mPointer;
    std::unique_ptr<GlTestWindow> mWindow;
    std::unique_ptr<WApplication> mApp;
    std::unique_ptr<ScriptPlayer> mPlayer;
    WGraphic2DGroup* mRoot = nullptr;
    std::deque<std::function<void()>> mScript;
    int mFrames = 0;
    bool mReady = false;
};
