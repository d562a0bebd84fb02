#pragma once
// The application base: the top of the chain of command and what the frame loop calls.
// The program makes one application (it becomes cMasterApp), whose SetUp creates the window
// (SetupWindow) before it calls WApplication::SetUp, since the input start-up needs the window.
// The program then runs RunMainLoop, calls ShutDown and CloseLog. A derived application that
// overrides SetUp or ShutDown calls the base operation itself.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Interface/WEventGraphicTree.h"

class WApplication : public WCommander
{
public:
    // Stores this application in cMasterApp.
    WApplication();
    // Clears cMasterApp and gWindowApp when they point at this application.
    ~WApplication() override;

    // Starts the frame clock, the input handler and audio, registers the interface toolkit's
    // pane types and gives the event map the display tree for its interface-graphic actions.
    virtual void SetUp();
    // Shuts audio and the input handler down and takes the display tree from the event map.
    virtual void ShutDown();
    // One drawn frame: the draw device's frame around the 2D display tree.
    virtual void Draw();
    // The input dispatch (DispatchInputEvents).
    virtual void ProcessEvents();
    // Nothing once gAppDone is set; else the frame clock, PerCycle, the cycle updaters, then
    // the audio system's per-frame update.
    virtual void Update();
    // Called by the frame loop when the window gains (true) or loses the foreground.
    virtual void OnFocusChange(bool active);
    // Turns the frame rate into gPerformanceScale.
    virtual void SmoothFrameTime();
    // The per-frame step before the cycle updaters: SmoothFrameTime.
    virtual void PerCycle();
    virtual void InitAudio();
    virtual void ShutDownAudio();

    // The application object of the program; null when there is none.
    static WApplication* cMasterApp;

private:
    WEventGraphicTree mEventGraphics;     // served to the event map between SetUp and ShutDown
    bool mEventGraphicsInstalled = false;
};
