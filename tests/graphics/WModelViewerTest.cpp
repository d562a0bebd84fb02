/*
 * Drives the model viewer through a live window: each test writes a viewer.ini, builds a
 * WModelViewer from it, feeds it keys, wheel messages or mouse moves where needed, and checks its
 * state, its picture or the commands it passes up. The fixture's SetUp adds the sample data folder
 * to the file search, Start creates the viewer, and TearDown destroys it before undoing what the
 * test added. Input goes into the harness as a script, so a test calls RunScript, and mostly
 * RunFrames, before it looks at the outcome.
 */
#include "corvalib/Debug/WModelViewer.h"

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Debug/WViewerCamera.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Window.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/SampleDataFolder.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/WindowInput.h"
#include "tools/writers/GlbWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const fs::path kSampleData = SampleDataFolder();

// The model viewer on the sample models under the screen harness, its commands caught above it.
class WModelViewerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        if (kSampleData.empty() || !fs::is_directory(kSampleData))
            GTEST_SKIP() << "no sample data yet: build the sampledata target first";
        WFile::AddSearchDir(kSampleData.string().c_str(), false);
        // The count before the test is the length to which TearDown cuts the material list back.
        mSavedMaterials = gMaterialList.GetCount();
    }

    void TearDown() override
    {
        // The viewer goes before the materials are cut from the list. The harness is a member, so
        // its window is still alive here and goes only after TearDown.
        mViewer.reset();
        // Materials hold their images, uploaded to this test's context.
        gMaterialList.TruncateForTest(mSavedMaterials);
        WFile::ClearSearchDirs();
        WFile::AddSearchDir("", false);
    }

    // Writes viewer.ini and starts the viewer as the application does.
    void Start(const std::string& settings)
    {
        // The section header is written here, so callers pass only the key lines, each closed with
        // \r\n.
        ASSERT_TRUE(WriteWholeFile("viewer.ini", "[VIEWER]\r\nViewerMode=1\r\n" + settings));
        mViewer = std::make_unique<WModelViewer>();
        // The recorder has to be in place before the viewer gets any input: commands the viewer
        // passes up the chain end in mRecorder.mCommands, which the cancel test compares.
        mViewer->SetSuperCommander(&mRecorder);
        mViewer->SetUp();
        WCommander::SwitchTarget(mViewer.get());
    }

    // The viewer's picture, drawn as the application's frame does (RGBA rows, bottom up).
    std::vector<uint8_t> Picture()
    {
        int width = 0;
        int height = 0;
        gRenderState->GetSize(&width, &height);
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        gRenderer->BeginFrame();
        mViewer->Draw();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The pixels are read before EndFrame, since the back buffer is undefined once it has been
        // swapped.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gRenderer->EndFrame();
        return rgba;
    }

    void PostWheel(int clicks)
    {
        mHarness.Do([clicks] {
            // The high word of wParam carries a signed delta. Going through int16_t and uint16_t
            // keeps its bits without sign extension: -30 clicks of 120 are -3600, or 0xF1F0, and
            // give 0xF1F00000 after the shift. More than 273 clicks either way would not fit in 16
            // bits.
            const auto delta = static_cast<uint16_t>(static_cast<int16_t>(clicks * win32::WHEEL_DELTA));
            win32::PostMessage(GetMainWindow(), win32::WM_MOUSEWHEEL, static_cast<win32::WPARAM>(delta) << 16, 0);
        });
    }

    // Declared first, so it is built before the other members and destroyed after them.
    ScreenHarness mHarness;
    ScopedGlobal<WCamera*> mCameraGlobal{CAMERA};
    CommandRecorder mRecorder;
    std::unique_ptr<WModelViewer> mViewer;
    int mSavedMaterials = 0;
};
} // namespace

// Both animations enter the list, but the mixer starts with the first alone. Pressing '2' adds
// list entry 1 as a second source; when the fade is over the old source is gone and the new one
// has moved to index 0.
TEST_F(WModelViewerTest, SettingsTogglesAndAnimationsFollowTheFile)
{
    Start("Model=models/tube.wme\r\nSkeleton=models/tube.whe\r\nAnimation=models/tube_bend.wam\r\n"
          "Animation2=models/tube_sway.wam\r\nYUp\r\nYUp=\r\nShowOrigin\r\n");
    ASSERT_NE(mViewer->GetModel(), nullptr);
    EXPECT_EQ(gModelViewer, mViewer.get());
    EXPECT_FALSE(mViewer->GetSettings().mYUp) << "two YUp lines end with y-up off";
    EXPECT_TRUE(mViewer->GetSettings().mShowOrigin);
    ASSERT_NE(mViewer->GetAnimList(), nullptr);
    EXPECT_EQ(mViewer->GetAnimList()->GetCount(), 2);
    WAnimSet* mixer = mViewer->GetAnimSet();
    ASSERT_NE(mixer, nullptr);
    ASSERT_EQ(mixer->GetSourceCount(), 1) << "the second animation only joins the list";
    EXPECT_EQ(mixer->GetSourceAnim(0), mViewer->GetAnimList()->GetEntry(0, nullptr));

    mHarness.PressKey('2');
    mHarness.RunScript();
    mHarness.RunFrames(2);
    ASSERT_EQ(mixer->GetSourceCount(), 2) << "'2' cross-fades to the second animation";
    EXPECT_EQ(mixer->GetSourceMixType(1), MIX_BLEND);
    mHarness.RunFrames(70); // past the second of the cross-fade
    ASSERT_EQ(mixer->GetSourceCount(), 1);
    EXPECT_EQ(mixer->GetSourceAnim(0), mViewer->GetAnimList()->GetEntry(1, nullptr));
}

TEST_F(WModelViewerTest, AModelOfRadiusFiftyZoomsFromSevenRadiiInStepsOfOne)
{
    GlbWriter ball;
    ball.AddGroup(GlbWriter::SphereBand("ball", 50.0f, 8, 8, 0, 8, -1));
    ASSERT_TRUE(ball.Save("ball.glb"));
    Start("Model=ball.glb\r\nModel2=models/missing.glb\r\n");
    // The second model fails to load: the zoom stays the first one's.
    EXPECT_NEAR(mViewer->GetZoomRadius(), 350.0f, 0.5f);
    // All limits scale with the radius of 50: one radius at the nearest, twenty at the farthest,
    // and a fiftieth of a radius for a step.
    EXPECT_NEAR(mViewer->GetZoomMin(), 50.0f, 0.01f);
    EXPECT_NEAR(mViewer->GetZoomMax(), 1000.0f, 0.5f);
    EXPECT_NEAR(mViewer->GetZoomStep(), 1.0f, 0.01f);
    EXPECT_NEAR(mViewer->GetCamera()->GetRadius(), 350.0f, 0.5f);

    PostWheel(-30); // toward the user: 600 steps asked, 500 taken
    mHarness.RunScript();
    mHarness.RunFrames(1);
    EXPECT_NEAR(mViewer->GetZoomRadius(), 850.0f, 0.5f);
    // From 850, one press out gives 870 and two presses in give 850 and then 830.
    mHarness.PressKey(win32::VK_OEM_MINUS); // '-' out by 20 steps
    mHarness.PressKey(win32::VK_OEM_PLUS);  // '=' in by 20
    mHarness.PressKey(win32::VK_OEM_PLUS);
    mHarness.RunScript();
    mHarness.RunFrames(1);
    EXPECT_NEAR(mViewer->GetZoomRadius(), 830.0f, 0.5f);
    // The cap holds inwards too: 60 clicks ask for 1200 steps, 500 are taken, and 830 becomes 330.
    PostWheel(60);
    mHarness.RunScript();
    mHarness.RunFrames(1);
    EXPECT_NEAR(mViewer->GetZoomRadius(), 330.0f, 0.5f);
    // Only 280 units are left above the minimum, so these clicks ask for far more than the range
    // allows.
    for (int i = 0; i < 3; ++i)
        PostWheel(60);
    mHarness.RunScript();
    mHarness.RunFrames(1);
    EXPECT_NEAR(mViewer->GetZoomRadius(), 50.0f, 0.01f) << "held at the minimum";
}

TEST_F(WModelViewerTest, AReleasedDragSpinsTheCameraByTheMeanStep)
{
    Start("Model=models/tube.wme\r\n");
    WindowFocusKeeper focus;
    // Activation may take some frames; the loop waits for at most 120 and ends early once the
    // window is active.
    for (int frame = 0; frame < 120 && !IsWindowActive(); ++frame)
        mHarness.RunFrames(1);
    ASSERT_TRUE(IsWindowActive());
    WViewerCamera* camera = mViewer->GetCamera();
    mHarness.MoveTo(300.0f, 200.0f);
    mHarness.Wait(1);
    mHarness.HoldButton(0);
    for (int i = 1; i <= 6; ++i)
        mHarness.MoveTo(300.0f + 4.0f * static_cast<float>(i), 200.0f);
    // This still frame counts in the mean as a step of 0. Without it the last five steps would all
    // be 0.05, and the spin would be -0.025 instead of -0.02.
    mHarness.Wait(1);
    mHarness.ReleaseButton(0);
    mHarness.RunScript();
    const float yawWhileHeld = camera->GetYaw();
    mHarness.RunFrames(2);
    // Every move was 4 of 640 units: a yaw step of 0.05, the camera turned against it. The last
    // five steps (four moves and the still frame before the release) average 0.04, and the
    // mean becomes the spin (input x 0.5).
    EXPECT_LT(yawWhileHeld, -0.1f);
    EXPECT_NEAR(camera->GetYawSpeed(), -0.02f, 1e-4f);
    EXPECT_NEAR(camera->GetPitchSpeed(), 0.0f, 1e-6f);
    EXPECT_FALSE(mViewer->IsDragging());
}

TEST_F(WModelViewerTest, BackslashReloadsAndCancelLeavesThroughTheChain)
{
    Start("Model=models/tube.wme\r\n");
    EXPECT_EQ(mViewer->GetSetUpCount(), 1);
    // The file changes under the running viewer, so the new model can only show up if the reload
    // reads viewer.ini again.
    ASSERT_TRUE(WriteWholeFile("viewer.ini", "[VIEWER]\r\nViewerMode=1\r\nModel=models/cube.glb\r\n"));
    mHarness.PressKey(win32::VK_OEM_5); // '\'
    mHarness.RunScript();
    mHarness.RunFrames(1);
    EXPECT_EQ(mViewer->GetSetUpCount(), 2);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mViewer.get()));
    ASSERT_NE(mViewer->GetModel(), nullptr);
    EXPECT_NEAR(mViewer->GetModel()->GetRadius(), std::sqrt(3.0f), 0.01f) << "the file read again";

    mHarness.PressKey(win32::VK_ESCAPE);
    mHarness.RunScript();
    mHarness.RunFrames(1);
    // Comparing the whole vector also proves that no other command was passed up during the test,
    // the reload included.
    EXPECT_EQ(mRecorder.mCommands, std::vector<int>{901});
}

TEST_F(WModelViewerTest, ScreenColourAndModelColourIgnoreTheirValues)
{
    Start("Model=models/cube.glb\r\nScreenColor=1 2 3\r\nModelColor=9 9 9 9\r\n");
    const std::vector<uint8_t> first = Picture();
    // The first viewer must go before Start runs: make_unique builds the new viewer before the
    // assignment would delete the old one, so two would exist at once.
    mViewer.reset();
    Start("Model=models/cube.glb\r\nScreenColor=255 0 0\r\nModelColor=0\r\n");
    const std::vector<uint8_t> second = Picture();
    EXPECT_TRUE(first == second);
    // The corner shows the viewer's clear colour, 0x008000FF.
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 128);
    EXPECT_EQ(first[2], 0);
}
