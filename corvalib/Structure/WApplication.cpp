#include "corvalib/Structure/WApplication.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WEvents.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WDelayManager.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStrings.h"

WApplication* WApplication::cMasterApp = nullptr;

namespace
{
// The delay manager, built before main, is the cycle updater every program has. A member of a
// static library that nothing names is left out by the linker, so the application, which runs
// the updaters, names it.
[[gnu::used]] WDelayManager* const* const sDelayManagerInProgram = &gDelayManager;
// The same for the program-wide string-table set, which exists from before main to exit.
[[gnu::used]] WStrings* const sStringsInProgram = &gStrings;
} // namespace

WApplication::WApplication()
{
    cMasterApp = this;
}

WApplication::~WApplication()
{
    // The frame loop and the program entry must not reach a destroyed application.
    if (cMasterApp == this)
        cMasterApp = nullptr;
    if (gWindowApp == this)
        gWindowApp = nullptr;
    if (mEventGraphicsInstalled)
        WEventMap::SetGraphicService(nullptr);
}

void WApplication::SetUp()
{
    InitFrameTime();
    CreateInputHandler();
    InitAudio();
    RegisterStandardPaneFactories();
    WEventMap::SetGraphicService(&mEventGraphics);
    mEventGraphicsInstalled = true;
}

void WApplication::ShutDown()
{
    ShutDownAudio();
    DestroyInputHandler();
    WEventMap::SetGraphicService(nullptr);
    mEventGraphicsInstalled = false;
}

void WApplication::Draw()
{
    // The draw device is a static object that exists from program start, so its check is
    // always met.
    WASSERT_TEXT(gRenderer != nullptr, "gRenderer");
    gRenderer->BeginFrame();
    WGraphic::RenderRoot();
    gRenderer->EndFrame();
}

void WApplication::ProcessEvents()
{
    DispatchInputEvents();
}

void WApplication::Update()
{
    if (gAppDone)
        return;
    UpdateFrameTime();
    PerCycle();
    RunCycleUpdaters();
    WAudio::Update();
}

void WApplication::OnFocusChange(bool)
{
}

void WApplication::SmoothFrameTime()
{
    UpdatePerformanceScale();
}

void WApplication::PerCycle()
{
    SmoothFrameTime();
}

void WApplication::InitAudio()
{
    WAudio::Init();
}

void WApplication::ShutDownAudio()
{
    WAudio::Shutdown();
}
