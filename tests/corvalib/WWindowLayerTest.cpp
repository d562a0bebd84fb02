#include "corvalib/Io/WWindowLayer.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WDelayManager.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Display.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace win32;

namespace
{
// An application that counts what the frame loop calls.
class CountingApp : public WApplication
{
public:
    void SetUp() override
    {
        // What earlier windows of the process left in the queue is not this window's to handle.
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
        SetupWindow(mWidth, mHeight, 0, this, u"test", mFullScreen, mSamples, 0);
        WApplication::SetUp();
    }
    void Draw() override
    {
        ++mDraws;
        WApplication::Draw();
    }
    void ProcessEvents() override
    {
        ++mProcessEvents;
        mPendingAtProcessEvents = gInputHandler ? gInputHandler->GetEventCount() : -1;
        WApplication::ProcessEvents();
    }
    void Update() override
    {
        ++mUpdates;
        WApplication::Update();
    }
    void OnFocusChange(bool active) override { mFocusChanges.push_back(active); }
    // A multisample request leaves its format to every later window; a close through the window
    // leaves a quit message that would end the next program's first frame.
    ~CountingApp() override
    {
        ForgetMultisampleFormat();
        MSG quit{};
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    // The frame loop's globals, as they were before this application.
    ScopedGlobal<bool> mAppDone{gAppDone};
    ScopedGlobal<WApplication*> mWindowApp{gWindowApp};
    ScopedNextWindowSurface mNextSurface; // multisample requests set it
    int mSamples = 0;
    int mWidth = 320;
    int mHeight = 240;
    bool mFullScreen = false;
    int mDraws = 0;
    int mProcessEvents = 0;
    int mUpdates = 0;
    int mPendingAtProcessEvents = -1;
    std::vector<bool> mFocusChanges;
};

struct Counts
{
    int mDraws;
    int mProcessEvents;
    int mUpdates;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << "{draws " << c.mDraws << ", events " << c.mProcessEvents << ", updates " << c.mUpdates << "}";
}

Counts CountsOf(const CountingApp& app)
{
    return {app.mDraws, app.mProcessEvents, app.mUpdates};
}
} // namespace

TEST(WWindowLayer, FramesDrawWhileTheViewportHasAreaAndACloseEndsTheFrame)
{
    CountingApp app;
    app.SetUp();
    ASSERT_NE(GetMainWindow(), nullptr);
    EXPECT_EQ(gWindowApp, &app);

    RunFrame();
    RunFrame();
    EXPECT_EQ(CountsOf(app), (Counts{2, 2, 2}));
    // Other programs' windows on the same display may take the focus later; at first it is ours.
    ASSERT_FALSE(app.mFocusChanges.empty());
    EXPECT_TRUE(app.mFocusChanges.front()) << "the new window is the foreground window";

    ReSizeGLScene(0, 240);  // a minimised window: not drawn, but input and update still run
    RunFrame();
    EXPECT_EQ(CountsOf(app), (Counts{2, 3, 3}));
    ReSizeGLScene(320, 0);  // a height of 0 counts as 1
    RunFrame();
    EXPECT_EQ(CountsOf(app), (Counts{3, 4, 4}));

    // Every pending message is dispatched before the one ProcessEvents and Update of the frame.
    for (int i = 0; i < 3; ++i)
        PostMessage(GetMainWindow(), WM_KEYDOWN, 'A', 0);
    RunFrame();
    EXPECT_EQ(CountsOf(app), (Counts{4, 5, 5}));
    EXPECT_EQ(app.mPendingAtProcessEvents, 3);

    // The close is handled in the pump, after that frame's draw; nothing follows it.
    PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
    PostMessage(GetMainWindow(), WM_KEYDOWN, 'B', 0);
    RunFrame();
    EXPECT_TRUE(gAppDone);
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(CountsOf(app), (Counts{5, 5, 5}));
    RunMainLoop();
    RunFrame();
    EXPECT_EQ(CountsOf(app), (Counts{5, 5, 5}));
    app.ShutDown();

    const std::string log = ReadLog();
    EXPECT_NE(log.find("GL Vendor: "), std::string::npos);
    EXPECT_NE(log.find("GL Renderer: "), std::string::npos);
    EXPECT_NE(log.find("WGL EXTENSIONS:\n  WGL_ARB_extensions_string\n  WGL_ARB_multisample\n"), std::string::npos);
    EXPECT_NE(log.find("GL EXTENSIONS:\n  GL_"), std::string::npos);
    EXPECT_EQ(log.find("ASRT"), std::string::npos) << log;
}

TEST(WWindowLayer, QuitMessageEndsTheLoopAndASecondQuitIsAnAssertion)
{
    CountingApp app;
    app.SetUp();
    PostQuitMessage(0);
    RunFrame();
    EXPECT_TRUE(gAppDone);
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(CountsOf(app), (Counts{1, 0, 0}));

    QuitApplication();
    EXPECT_TRUE(gAppDone);
    const std::string log = ReadLog();
    EXPECT_EQ(CountOf(log, "ASRT: 'gAppDone == false'"), 1u);
    EXPECT_EQ(CountOf(log, "WARNING: Window class already unregistered.\n"), 1u);
    app.ShutDown();
}

TEST(WWindowLayer, ClosingTheWindowFromTheWindowSystemQuits)
{
    CountingApp app;
    app.SetUp();
    SDL_Event close{};
    close.window.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    ASSERT_NE(close.window.windowID, 0u);
    SDL_PushEvent(&close);
    RunMainLoop();
    EXPECT_TRUE(gAppDone);
    EXPECT_EQ(GetMainWindow(), nullptr);
    app.ShutDown();
}

TEST(WWindowLayer, MultisampleRequestMakesTheWindowAgainWithTheFoundFormat)
{
    CountingApp app;
    app.mSamples = 4;
    app.SetUp();
    const std::string log = ReadLog();
    EXPECT_EQ(CountOf(log, "multisample desired\n"), 1u);
    EXPECT_EQ(CountOf(log, "GL Vendor: "), 2u) << "the second window logs its driver again";
    EXPECT_NE(log.find("glEnable(GL_MULTISAMPLE_ARB);\n"), std::string::npos);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_GE(samples, 4);
    QuitApplication();
    app.ShutDown();
}

// A full-screen start switches the display to the asked mode and runs frames; quitting gives the
// desktop its own mode back.
TEST(WWindowLayer, FullScreenStartTakesTheModeAndQuittingGivesItBack)
{
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    GetAdapterMonitorRect(0, &top, &left, &width, &height);
    ASSERT_GT(width, 0);
    ScopedCursorDisplayCount cursorCount(0); // leaving full screen shows the cursor once more
    CountingApp app;
    app.mWidth = width;
    app.mHeight = height;
    app.mFullScreen = true;
    app.SetUp();
    ASSERT_NE(GetMainWindow(), nullptr);
    EXPECT_TRUE(IsFullscreen());
    SDL_DisplayMode mode{};
    ASSERT_TRUE(backend::GetPendingFullscreenMode(0, &mode));
    EXPECT_EQ(mode.w, width);
    EXPECT_EQ(mode.h, height);
    RunFrame();
    EXPECT_EQ(CountsOf(app), (Counts{1, 1, 1}));

    QuitApplication();
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_FALSE(backend::GetPendingFullscreenMode(0, &mode)) << "the desktop's own mode again";
    app.ShutDown();

    // The next start, windowed, is not full screen.
    CountingApp windowed;
    windowed.SetUp();
    EXPECT_FALSE(IsFullscreen());
    QuitApplication();
    windowed.ShutDown();
}

TEST(WWindowLayer, ExtensionNamesMatchOnlyAsWholeWords)
{
    const char* list = "GL_ARB_multi GL_ARB_multisample_x GL_ARB_multisample WGL_X";
    struct Case
    {
        const char* mName;
        bool mFound;
    };
    const Case cases[] = {
        {"GL_ARB_multi", true},         // first word
        {"GL_ARB_multisample", true},   // found after a rejected hit inside a longer name
        {"WGL_X", true},                // last word
        {"GL_ARB_mult", false},         // a prefix
        {"ARB_multisample", false},     // a suffix
        {"GL_X", false},                // inside a word
        {"GL_ARB_multisample_", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionListHasName(list, c.mName), c.mFound) << '"' << c.mName << '"';
    EXPECT_FALSE(ExtensionListHasName(nullptr, "GL_X"));
    // A trailing blank (as OpenGL drivers leave) does not make the empty name a word.
    EXPECT_FALSE(ExtensionListHasName("GL_A ", ""));
}

TEST(WWindowLayer, WindowSystemExtensionsNeedACurrentContext)
{
    EXPECT_FALSE(IsWGLExtensionSupported("WGL_ARB_multisample"));
    EXPECT_EQ(CountOf(ReadLog(), "both extension strings were null!\n"), 1u);

    CountingApp app;
    app.SetUp();
    EXPECT_TRUE(IsWGLExtensionSupported("WGL_ARB_multisample"));
    EXPECT_TRUE(IsWGLExtensionSupported("WGL_EXT_swap_control"));
    EXPECT_FALSE(IsWGLExtensionSupported("WGL_ARB_pbuffer"));
    EXPECT_FALSE(IsWGLExtensionSupported("WGL_ARB_pixel"));
    QuitApplication();
    app.ShutDown();
}

TEST(WWindowLayer, PointsInTheClientArea)
{
    EXPECT_FALSE(IsPointInWindow(0, 0)) << "no window";
    CountingApp app;
    app.SetUp();
    struct Case
    {
        int mX;
        int mY;
        bool mInside;
    };
    const Case cases[] = {{0, 0, true}, {319, 239, true}, {320, 0, false}, {0, 240, false}, {-1, 5, false},
                          {5, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInWindow(c.mX, c.mY), c.mInside) << c.mX << ", " << c.mY;
    QuitApplication();
    app.ShutDown();
}

TEST(WWindowLayer, FlushDropsKeyAndMouseMessagesOnly)
{
    CountingApp app;
    app.SetUp();
    const HWND window = GetMainWindow();
    PostMessage(window, WM_KEYDOWN, 'A', 0);
    PostMessage(window, WM_USER, 0, 0);
    PostMessage(window, WM_LBUTTONDOWN, 0, 0);
    PostMessage(window, WM_SYSKEYUP, 'A', 0);
    PostMessage(window, WM_MOUSEWHEEL, 0, 0);
    PostMessage(window, WM_CLOSE, 0, 0);
    FlushInputMessages();
    std::vector<UINT> left;
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
    {
        // The window system's focus news may come in between, and news of other windows.
        if (message.message != WM_ACTIVATE && message.hwnd == window)
            left.push_back(message.message);
    }
    EXPECT_EQ(left, (std::vector<UINT>{WM_USER, WM_CLOSE}));
    QuitApplication();
    app.ShutDown();
}

TEST(WWindowLayer, AdapterMonitorRectFallsBackToTheFirstAdapter)
{
    int top = -1;
    int left = -1;
    int width = 0;
    int height = 0;
    GetAdapterMonitorRect(0, &top, &left, &width, &height);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_NE(gWindowInfo.mAdapterDescription[0], u'\0');

    int otherTop = -1;
    int otherLeft = -1;
    int otherWidth = 0;
    int otherHeight = 0;
    GetAdapterMonitorRect(57, &otherTop, &otherLeft, &otherWidth, &otherHeight);
    EXPECT_EQ(otherWidth, width);
    EXPECT_EQ(otherHeight, height);

    EXPECT_FALSE(ChangeDisplayMode(12345, 777, 32, 0, 0));
    EXPECT_TRUE(ChangeDisplayMode(width, height, GetDeviceCaps(nullptr, BITSPIXEL), 0, 3));
    ChangeDisplaySettings(nullptr, 0);
}

TEST(WWindowLayerDeathTest, WindowThatCannotBeMadeEndsTheProgramWithMinus9)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CountingApp app;
    // A video driver without OpenGL cannot make the window. The log's copy on standard error
    // shows the two boxes, in this order.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            SetupWindow(320, 240, 0, &app, u"test", false, 0, 0);
        },
        testing::ExitedWithCode(static_cast<uint8_t>(-9)),
        testing::ContainsRegex("\"ERROR\": Window Creation Error\\.\n"
                               "MessageBox \"SETUP ERROR\": Error initializing OpenGL Window\\.\n\n"
                               "Please check the minimum system requirements for this game\\."));
}

namespace
{
// A cycle updater that counts its calls and runs an optional step inside its Update.
class CountingUpdater final : public WCycleUpdater
{
public:
    void Update() override
    {
        ++mCalls;
        if (mStep)
            mStep();
    }
    int mCalls = 0;
    std::function<void()> mStep;
};

// The target commander: records the events it gets and may run a step for one key.
class RecordingTarget final : public WCommander
{
public:
    int HandleInputEvent(int type, WInputEventData data) override
    {
        mKeys.push_back(data.mCode);
        if (type == kInputKeyDown && data.mCode == mNestingKey && mStep)
            mStep();
        return 0;
    }
    std::vector<int32_t> mKeys;
    int32_t mNestingKey = 0;
    std::function<void()> mStep;
};

// The frame loop without a window: nothing is drawn, but events and updates run.
class NestedFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gWindowApp = &mApp;
        mApp.WApplication::SetUp();
    }
    void TearDown() override { mApp.WApplication::ShutDown(); }

    CountingApp mApp;
};

bool CountCall(const WDelayEntry&, void* extraData)
{
    ++*static_cast<int*>(extraData);
    return true;
}
} // namespace

TEST_F(NestedFrameTest, FrameRunFromACycleUpdaterTakesOverTheRestOfTheOuterFrame)
{
    CountingUpdater before;
    CountingUpdater nesting;
    CountingUpdater after;
    bool nested = false;
    nesting.mStep = [&] {
        // Like a modal dialog's loop: the nested frame calls this updater too, so it guards.
        if (!nested)
        {
            nested = true;
            RunFrame();
        }
    };

    RunFrame();
    // Two frames ran (the outer and the nested one); the updaters after the nesting one had
    // their call in the nested frame, and the outer frame stops there.
    EXPECT_EQ(mApp.mUpdates, 2);
    EXPECT_EQ(before.mCalls, 2);
    EXPECT_EQ(nesting.mCalls, 2);
    EXPECT_EQ(after.mCalls, 1) << "not called again by the outer frame";

    RunFrame();
    EXPECT_EQ(before.mCalls, 3);
    EXPECT_EQ(nesting.mCalls, 3);
    EXPECT_EQ(after.mCalls, 2);
}

TEST_F(NestedFrameTest, FrameRunFromADelayedCallFiresEachDueCallOnce)
{
    int nestingCalls = 0;
    int plainCalls = 0;
    struct Nesting
    {
        int* mCalls;
    } nesting{&nestingCalls};
    const WDelayCallback nestingCallback = [](const WDelayEntry&, void* extraData) {
        ++*static_cast<Nesting*>(extraData)->mCalls;
        RunFrame();
        return true;
    };
    gDelayManager->AddDelay(0.001f, 0, false, CountCall, &plainCalls, false);
    gDelayManager->AddDelay(0.001f, 0, false, nestingCallback, &nesting, false);
    gDelayManager->AddDelay(0.001f, 0, false, CountCall, &plainCalls, false);

    RunFrame();
    EXPECT_EQ(nestingCalls, 1);
    EXPECT_EQ(plainCalls, 2);
    EXPECT_EQ(gDelayManager->GetCount(), 0);
    RunFrame();
    EXPECT_EQ(nestingCalls, 1);
    EXPECT_EQ(plainCalls, 2);
}

TEST_F(NestedFrameTest, FrameRunFromAnInputHandlerTakesTheRemainingEventsOnce)
{
    RecordingTarget target;
    WCommander::SwitchTarget(&target);
    target.mNestingKey = gKeyCodeTable['N'];
    int nestedFrames = 0;
    target.mStep = [&] {
        if (nestedFrames++ == 0)
        {
            // A message arriving during the nested frame is taken there.
            PostMessage(nullptr, WM_USER, 0, 0);
            WndProc(nullptr, WM_KEYDOWN, 'D', 0);
            RunFrame();
        }
    };
    for (const char key : {'A', 'N', 'B', 'C'})
        WndProc(nullptr, WM_KEYDOWN, static_cast<WPARAM>(key), 0);

    RunFrame();
    EXPECT_EQ(nestedFrames, 1);
    const std::vector<int32_t> expected = {gKeyCodeTable['A'], gKeyCodeTable['N'], gKeyCodeTable['B'],
                                           gKeyCodeTable['C'], gKeyCodeTable['D']};
    EXPECT_EQ(target.mKeys, expected);
    EXPECT_EQ(gInputHandler->GetEventCount(), 0);
    WCommander::SwitchTarget(nullptr);
}
