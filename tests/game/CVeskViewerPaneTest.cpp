// The card viewer pane: its lights file, the camera it makes for each card and hands back, the
// building card's refresh, zoom and the item check; under Xvfb, where the card's model stands in
// its pane.
#include "source/game/CVeskViewerPane.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WViewerPane.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameCamera.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/ItemRecords.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/ViewerLightsWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
class ViewerPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WFile::Init();
        WFile::ClearSearchDirs();
        WFile::AddSearchDir("", false);
        mBuildingCard.flagsTroops = CARDFLG_SPELL;
        mTroopCard.Type = 9999; // no troop graphics anywhere
    }
    void TearDown() override { WFile::ClearSearchDirs(); }

    ScopedGlobal<WCamera*> mInputCamera{CAMERA};
    ScopedGlobal<CGameCamera*> mGameCamera{gGameCamera};
    ScopedGlobal<CItemManager*> mItems{gItemManager};
    CARDDEF mBuildingCard{};
    CARDDEF mTroopCard{};
};
} // namespace

TEST_F(ViewerPaneTest, TheLightsFileLightsThePaneAndABadOneKeepsTheDefault)
{
    std::filesystem::create_directories("general");
    ViewerLightsWriter writer;
    writer.SetAmbient(10, 20, 30);
    writer.SetLight(0, {1.0f, 2.0f, 3.0f}, 200, 100, 50);
    writer.SetLight(1, {-4.0f, 5.0f, 6.0f}, 1, 2, 3);
    std::vector<uint8_t> bytes = writer.Build();
    ASSERT_TRUE(WriteWholeFile(kViewerLightsFile, bytes));
    // The search folder is read again now that the file exists.
    WFile::ClearSearchDirs();
    WFile::AddSearchDir("", false);
    WViewerPane pane(nullptr);
    CVeskViewerPane viewer;
    viewer.SetUp(&pane, 2.0f);
    ASSERT_NE(viewer.GetLights(), nullptr);
    EXPECT_EQ(pane.GetScene()->GetLayer(0)->GetEnvironment(), viewer.GetLights());
    EXPECT_EQ(*viewer.GetLights()->GetAmbient(), 0x1E140AFFu) << "blue, green, red, alpha from the top";
    ASSERT_EQ(viewer.GetLights()->GetLightCount(), 2);
    EXPECT_FLOAT_EQ(viewer.GetLights()->GetLight(1)->position[0], -4.0f);
    EXPECT_EQ(viewer.GetLights()->GetLight(0)->colour, 0x3264C8FFu);

    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(WriteWholeFile(kViewerLightsFile, bytes));
    CVeskViewerPane shortFile;
    shortFile.SetUp(&pane, 1.0f);
    EXPECT_EQ(shortFile.GetLights()->GetLightCount(), 0);
    EXPECT_NE(ReadLog().find("refused, 35 bytes"), std::string::npos);
    pane.GetScene()->GetLayer(0)->SetEnvironment(nullptr, false);
}

TEST_F(ViewerPaneTest, EachCardGetsAFreshCameraAndTheGameCameraComesBack)
{
    WCamera gameCamera;
    CAMERA = &gameCamera;
    gGameCamera = nullptr;
    {
        WViewerPane pane(nullptr);
        CVeskViewerPane viewer;
        viewer.SetUp(&pane, 1.0f);
        viewer.ShowUnit(&mBuildingCard);
        WCamera* first = viewer.GetCamera();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(pane.GetCamera(), first);
        // The input layer keeps the game's camera while one is current.
        EXPECT_EQ(CAMERA, &gameCamera);
        CAMERA = first;
        viewer.ShowUnit(&mBuildingCard);
        EXPECT_NE(viewer.GetCamera(), first);
        EXPECT_EQ(CAMERA, viewer.GetCamera()) << "the input layer follows the pane's new camera";
        EXPECT_EQ(pane.GetCamera(), viewer.GetCamera());
    }
    EXPECT_EQ(CAMERA, nullptr) << "the game camera (none outside a mode) is given back";
}

TEST_F(ViewerPaneTest, ABuildingCardShowsItselfAgainEveryFiveSeconds)
{
    CVeskViewerPane viewer;
    viewer.ShowUnit(&mBuildingCard);
    ASSERT_EQ(viewer.GetShowCount(), 1);
    viewer.Advance(4.9f);
    EXPECT_EQ(viewer.GetShowCount(), 1);
    viewer.Advance(0.2f);
    EXPECT_EQ(viewer.GetShowCount(), 2);
    EXPECT_NEAR(viewer.GetRefreshTimer(), 4.9f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        viewer.Advance(1.0f);
    EXPECT_EQ(viewer.GetShowCount(), 4);

    viewer.ShowUnit(&mTroopCard);
    const int shown = viewer.GetShowCount();
    viewer.Advance(12.0f);
    EXPECT_EQ(viewer.GetShowCount(), shown) << "a troop card is shown once";
    EXPECT_FALSE(viewer.HasModel()) << "without troop graphics the pane stays empty";
    viewer.Clear();
    viewer.Advance(12.0f);
    EXPECT_EQ(viewer.GetShownCard(), nullptr);
}

TEST_F(ViewerPaneTest, ZoomMovesTheEyeAlongTheViewDirection)
{
    CVeskViewerPane viewer;
    viewer.ShowUnit(&mBuildingCard);
    ASSERT_NE(viewer.GetCamera(), nullptr);
    float before[3];
    viewer.GetCamera()->GetEyeGoal(before);
    viewer.Zoom(4);
    float after[3];
    viewer.GetCamera()->GetEyeGoal(after);
    const float moved = std::sqrt((after[0] - before[0]) * (after[0] - before[0]) +
                                  (after[1] - before[1]) * (after[1] - before[1]) +
                                  (after[2] - before[2]) * (after[2] - before[2]));
    EXPECT_NEAR(moved, 100.0f, 0.5f);
    EXPECT_GT(after[1], before[1]) << "towards the building";
    EXPECT_FLOAT_EQ(viewer.GetZoomDistance(), 100.0f);
}

TEST_F(ViewerPaneTest, AnItemIsUsableOnlyWithACatalogueThatHoldsIt)
{
    gItemManager = nullptr;
    EXPECT_FALSE(CVeskViewerPane::IsItemUsable(Item{0, 1, 0})) << "no catalogue";
    CItemManager items;
    gItemManager = &items;
    EXPECT_FALSE(CVeskViewerPane::IsItemUsable(Item{0, CVeskViewerPane::kNoItem, 0})) << "0xFFFF names no item";
}

namespace
{
constexpr uint32_t kBackground = 0xE0E0E0FF; // light grey, every corner of the pane
constexpr int32_t kPaneId = 'CARD';

// A pixel of a frame read back by ReadProgramFrame (rows bottom up, RGBA), y from the top, as a
// colour word (alpha low, then red, green, blue).
uint32_t PixelAt(const std::vector<uint8_t>& rgba, int width, int height, int x, int y)
{
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + static_cast<size_t>(x)) * 4];
    return p[3] | (uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24);
}

class ViewerPaneDrawTest : public ViewerPaneTest
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        ViewerPaneTest::SetUp();
        ClearPaneFactories();
        RegisterStandardPaneFactories();
    }
    void TearDown() override
    {
        mScreen.reset();
        ViewerPaneTest::TearDown();
    }
    // A screen holding one 'WV3D' pane at the rectangle, its background one colour.
    WGraphic2D* LoadPane(int16_t x, int16_t y, int16_t width, int16_t height)
    {
        LayoutWriter writer;
        LayoutPane pane;
        pane.mType = static_cast<uint32_t>('WV3D');
        pane.mId = kPaneId;
        pane.mX = x;
        pane.mY = y;
        pane.mWidth = width;
        pane.mHeight = height;
        for (uint32_t& colour : pane.mColours)
            colour = kBackground;
        writer.AddPane(pane);
        std::filesystem::create_directories("gui");
        EXPECT_TRUE(writer.Save("gui/card.slb"));
        mScreen.reset(WMenuScreen::LoadScreen("gui/card", mHarness.GetRoot(), nullptr, false));
        return mScreen ? dynamic_cast<WGraphic2D*>(mScreen->FindChildByID(kPaneId)) : nullptr;
    }

    ScreenHarness mHarness;
    std::unique_ptr<WMenuScreen> mScreen;
    ScopedGlobal<float> mDelta{gFrameDeltaSeconds};
};
} // namespace

TEST_F(ViewerPaneDrawTest, TheBuildingStandInStandsInTheMiddleOfItsPaneWhereverThePaneIs)
{
    // A red block 500 high on the ground, as the sample stand-in.
    std::filesystem::create_directories("buildings");
    GlbWriter model;
    GlbWriter::Material red;
    red.diffuse[1] = 0;
    red.diffuse[2] = 0;
    model.AddMaterial(red);
    GlbWriter::Group block = GlbWriter::Cube("block", 250.0f, 0);
    GlbWriter::Lift(block, 250.0f);
    model.AddGroup(block);
    ASSERT_TRUE(model.Save("buildings/valid.glb"));

    const struct
    {
        int16_t mX;
        int16_t mY;
    } kPanes[] = {{0, 0}, {380, 260}, {220, 40}};
    for (const auto& at : kPanes)
    {
        SCOPED_TRACE(testing::Message() << "pane at " << at.mX << ", " << at.mY);
        constexpr int kWidth = 200;
        constexpr int kHeight = 160;
        WGraphic2D* pane = LoadPane(at.mX, at.mY, kWidth, kHeight);
        ASSERT_NE(pane, nullptr);
        CVeskViewerPane viewer;
        viewer.SetUp(pane, 1.0f);
        viewer.ShowUnit(&mBuildingCard);
        ASSERT_TRUE(viewer.HasModel());
        mHarness.RunFrames(2);

        const int screenWidth = mHarness.GetWindow().GetWidth();
        const int screenHeight = mHarness.GetWindow().GetHeight();
        const std::vector<uint8_t> frame = ReadProgramFrame(screenWidth, screenHeight);
        // The model's pixels are those of the pane that are not its background.
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!ColoursNearRgb(PixelAt(frame, screenWidth, screenHeight, at.mX + x, at.mY + y), kBackground, 24))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "the model is drawn in its pane";
        EXPECT_GT(right - left, kWidth / 8) << "and large enough to see";
        // Centred: as much room on either side, within a few pixels (the block is seen from above).
        EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, 3.0) << left << ".." << right;
        EXPECT_NEAR((top + bottom) / 2.0, kHeight / 2.0, kHeight / 8.0) << top << ".." << bottom;
        EXPECT_GT(left, 0) << "the whole model fits";
        EXPECT_LT(right, kWidth - 1);
        mScreen.reset();
    }
}
