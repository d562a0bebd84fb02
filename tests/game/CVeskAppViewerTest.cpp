// The program with the example viewer.ini: set-up starts the model viewer instead of the front
// end, the tube bends on screen, a drag turns the view and Escape ends the program.

#include "source/game/CVeskApp.h"

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Debug/WModelViewer.h"
#include "corvalib/Debug/WViewerCamera.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Events/WEventParticles.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Window.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/WindowInput.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Pixel
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    bool operator==(const Pixel&) const = default;
};

class CVeskAppViewerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!LayOutSampleProgram())
            GTEST_SKIP() << "no sample data yet: build the sampledata target first";
        mSavedMaterials = gMaterialList.GetCount();
    }

    // Materials hold their images, uploaded to this test's context.
    void TearDown() override { gMaterialList.TruncateForTest(mSavedMaterials); }

    // The viewer's picture as the frame draws it, read back before the swap (rows bottom up).
    static std::vector<uint8_t> Picture()
    {
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        gRenderer->BeginFrame();
        gModelViewer->Draw();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gRenderer->EndFrame();
        return rgba;
    }

    static Pixel At(const std::vector<uint8_t>& rgba, int x, int y)
    {
        const size_t at = (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }

    // Pixels of the example particle image's magenta, tinted by the model layer's lights.
    static int CountParticleColour(const std::vector<uint8_t>& rgba)
    {
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            count += (rgba[i] > 150 && rgba[i + 1] < 60 && rgba[i + 2] > 100) ? 1 : 0;
        return count;
    }

    static int CountDifferent(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int different = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            different += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ? 1 : 0;
        return different;
    }

    // The animation at `seconds`, shown by one frame.
    static std::vector<uint8_t> PictureAt(float seconds)
    {
        gModelViewer->GetAnimSet()->SetSourceTime(0, seconds);
        RunFrame();
        gModelViewer->GetAnimSet()->SetSourceTime(0, seconds);
        gModelViewer->GetAnimSet()->Update(0.0f);
        gModelViewer->GetModelObject()->Update();
        return Picture();
    }

    static void Post(win32::UINT message, win32::WPARAM wParam) { PostWindowMessage(message, wParam, 0); }

    static void PointerTo(int x, int y)
    {
        PlacePointer(x, y);
        RunFrame();
    }

    ProgramRunGuards mRun;
    int mSavedMaterials = 0;
};
} // namespace

TEST_F(CVeskAppViewerTest, TheExampleViewerIniShowsTheBendingTubeUntilEscape)
{
    fs::copy_file("examples/viewer.ini", "viewer.ini");
    CVeskApp app;
    app.SetUp();
    ASSERT_NE(gModelViewer, nullptr);
    EXPECT_EQ(gFrontEnd, nullptr) << "the viewer runs instead of the front end";
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(gModelViewer));
    ASSERT_NE(gModelViewer->GetModelObject(), nullptr);
    ASSERT_NE(gModelViewer->GetAnimSet(), nullptr);
    WindowFocusKeeper focus;
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();

    // The tube stands at the window's centre over the viewer's green.
    const std::vector<uint8_t> still = PictureAt(0.0f);
    const Pixel green{0, 128, 0};
    EXPECT_EQ(At(still, 2, 2), green);
    EXPECT_EQ(At(still, kWidth - 3, kHeight - 3), green);
    gModelViewer->GetModelObject()->SetVisible(false);
    const std::vector<uint8_t> without = Picture();
    gModelViewer->GetModelObject()->SetVisible(true);
    // The tube's lower part ends at the centre (its middle, the orbit's target), in front of the
    // background sphere there.
    EXPECT_NE(At(still, kWidth / 2 - 12, kHeight / 2), At(without, kWidth / 2 - 12, kHeight / 2)) << "the tube";
    EXPECT_NE(At(still, kWidth / 2 - 12, kHeight / 2), green);

    // Half way through its bend the tube looks different.
    const std::vector<uint8_t> bent = PictureAt(1.0f);
    EXPECT_GT(CountDifferent(still, bent), 100);

    // A drag turns the view.
    const float yaw = gModelViewer->GetCamera()->GetYaw();
    PointerTo(300, 240);
    win32::backend::ApplyKeyChange(win32::VK_LBUTTON, true);
    Post(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON);
    RunFrame();
    for (int step = 1; step <= 5; ++step)
        PointerTo(300 + 20 * step, 240);
    win32::backend::ApplyKeyChange(win32::VK_LBUTTON, false);
    Post(win32::WM_LBUTTONUP, 0);
    RunFrame();
    EXPECT_LT(gModelViewer->GetCamera()->GetYaw(), yaw - 0.5f);
    const std::vector<uint8_t> turned = Picture();
    EXPECT_GT(CountDifferent(still, turned), 100);

    // Escape ends the frame loop, the viewer deleted on the way.
    Post(win32::WM_KEYDOWN, win32::VK_ESCAPE);
    Post(win32::WM_KEYUP, win32::VK_ESCAPE);
    RunMainLoop();
    EXPECT_TRUE(gAppDone);
    EXPECT_EQ(gModelViewer, nullptr);
    app.ShutDown();
}

TEST_F(CVeskAppViewerTest, WithoutViewerIniTheFrontEndStartsAsBefore)
{
    CVeskApp app;
    app.SetUp();
    EXPECT_EQ(gModelViewer, nullptr);
    EXPECT_NE(gFrontEnd, nullptr);
    WApplication::cMasterApp->HandleCommand(CVeskApp::kCommandQuit, nullptr);
    RunMainLoop();
    app.ShutDown();
}

TEST_F(CVeskAppViewerTest, AKeyRaisesTheExampleParticlesAroundTheModelAndShutDownLeavesNone)
{
    fs::copy_file("examples/viewer.ini", "viewer.ini");
    CVeskApp app;
    app.SetUp();
    ASSERT_NE(gModelViewer, nullptr);
    // The model layer's system, then the background's.
    ASSERT_EQ(WEventParticles::GetSystemCount(), 2);
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    EXPECT_EQ(CountParticleColour(Picture()), 0);

    // Any key raises event 1005 on the model: the example mapset's burst and stream.
    Post(win32::WM_KEYDOWN, 'Q');
    Post(win32::WM_KEYUP, 'Q');
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_GT(WEventParticles::GetSystem(0)->GetParticleCount(), 0);
    EXPECT_GT(CountParticleColour(Picture()), 100) << "the burst around the model";

    Post(win32::WM_KEYDOWN, win32::VK_ESCAPE);
    Post(win32::WM_KEYUP, win32::VK_ESCAPE);
    RunMainLoop();
    app.ShutDown();
    EXPECT_EQ(gModelViewer, nullptr);
    EXPECT_EQ(WEventParticles::GetSystemCount(), 0);
    EXPECT_FALSE(WEventParticles::IsInitialized());
    EXPECT_EQ(cSystemList, nullptr) << "every particle system, and so every emitter, is gone";
}
