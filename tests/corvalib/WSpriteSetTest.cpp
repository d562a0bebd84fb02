/*
 * Checks that a sprite set lays out copies of one image in a wrapping grid, follows changes of
 * count and image, and can be built from a layout file. The fixture saves the image to disk first,
 * so that SetImage and the layout loader can find it by name. The tests then read sprite positions
 * back and compare them with fixed offsets.
 */
#include "corvalib/Interface/WSpriteSet.h"

#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WFile.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
// A window for the image upload and a 20 x 10 image "pip.spa".
struct WSpriteSetTest : ::testing::Test
{
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so nothing is uploaded without
        // a window.
        if (!window.IsReady())
            GTEST_SKIP() << "no display";
        WFile::Init();
        WFile::ClearSearchDirs();
        SpaWriter writer;
        writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 20, 10, std::vector<uint8_t>(20 * 10 * 4, 255));
        ASSERT_TRUE(writer.Save("pip.spa"));
    }
    GlTestWindow window{64, 64};
};
} // namespace

TEST_F(WSpriteSetTest, LaysOutCopiesInRowsByMode)
{
    // 100 x 60, frames 20 x 10, spacing 5 x 2: four a row, six sprites in two rows.
    struct Case
    {
        const char* name;
        int horizontal;
        int vertical;
        int16_t positions[6][2];
    };
    // Columns step by 20 + 5 and rows by 10 + 2. Right to left starts at 100 - 20 = 80, bottom up
    // at 60 - 10 = 50. A short row is centred against a full row, not the set: two sprites take 45
    // of its 95, so they start at 25. Vertical centring counts a gap after the last row too: (60 -
    // 2 * 12) / 2 = 18.
    const Case cases[] = {
        {"left to right, top down", 1, 2, {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {0, 12}, {25, 12}}},
        {"right to left", 0, 2, {{80, 0}, {55, 0}, {30, 0}, {5, 0}, {80, 12}, {55, 12}}},
        {"rows centred", 4, 2, {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {25, 12}, {50, 12}}},
        {"bottom up", 1, 3, {{0, 50}, {25, 50}, {50, 50}, {75, 50}, {0, 38}, {25, 38}}},
        {"centred vertically", 1, 4, {{0, 18}, {25, 18}, {50, 18}, {75, 18}, {0, 30}, {25, 30}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WSpriteSet set;
        set.SetRect(0.0f, 0.0f, 100.0f, 60.0f);
        set.SetImage("pip");
        set.SetSpacing(5, 2);
        set.SetHorizontalMode(c.horizontal);
        set.SetVerticalMode(c.vertical);
        set.SetCount(6);
        ASSERT_EQ(set.GetCount(), 6);
        for (int i = 0; i < 6; ++i)
        {
            int16_t position[2] = {};
            set.GetSprite(i)->GetPosition(position);
            EXPECT_EQ(position[0], c.positions[i][0]) << i;
            EXPECT_EQ(position[1], c.positions[i][1]) << i;
            EXPECT_EQ(set.GetSprite(i)->GetWidth(), 20);
            EXPECT_EQ(set.GetSprite(i)->GetImage(), set.GetImage());
        }
    }
    EXPECT_EQ(WImageSPA::GetSharedCount(), 0); // every set gave its image back
}

TEST_F(WSpriteSetTest, CountChangesAndBadSizesAreRefused)
{
    WSpriteSet set;
    set.SetRect(0.0f, 0.0f, 100.0f, 20.0f);
    set.SetCount(3); // no image yet: 0 x 0 frames, no spacing: nothing fits a row
    EXPECT_EQ(set.GetCount(), 3);
    // The failed fit is logged, but the three sprites are made all the same.
    EXPECT_NE(ReadLog().find("fitWide > 0"), std::string::npos);
    set.SetImage("pip");
    EXPECT_EQ(set.GetSprite(2)->GetImage(), set.GetImage()); // sprites take the new image
    // Three sprites show the image, yet only one reference is counted for the whole set.
    EXPECT_EQ(WImageSPA::GetRefCount(set.GetImage()), 1);
    set.SetCount(1);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetSprite(1), nullptr);
    set.SetCount(-2);
    set.SetCount(WSpriteSet::kMaxSprites + 1);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_NE(ReadLog().find("count -2 refused"), std::string::npos);
    set.SetSpriteFrame(5, 0); // checked, not written
    set.SetRect(0.0f, 0.0f, 10.0f, 20.0f); // narrower than one sprite
    // No 20-wide sprite fits in 10, so Arrange has to cope with a row of none and still keep the
    // sprite.
    set.Arrange();
    EXPECT_EQ(set.GetCount(), 1);
}

TEST_F(WSpriteSetTest, BuiltFromALayout)
{
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    LayoutPane pane = LayoutWriter::Group(WFourCC("PIPS"), 0, 0, 100, 20);
    // Replacing the group's type makes the loader build a WSpriteSet; the pane's text then names
    // the image and its text offsets give the spacing.
    pane.mType = static_cast<uint32_t>(WFourCC("WSSt"));
    pane.mText = "pip";
    pane.mTextOffsetX = 5;
    pane.mTextOffsetY = 3;
    LayoutWriter writer;
    writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/pips.slb"));
    WGraphic2D* group = WMenuScreen::LoadPanes("gui/pips", nullptr, nullptr);
    auto* set = dynamic_cast<WSpriteSet*>(group->FindChildByID(WFourCC("PIPS")));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetImage(), nullptr);
    // The fifth sprite wraps to x 0, y 10 + 3 = 13, even though that row ends at 23, below the
    // pane's height of 20.
    set->SetCount(5); // four a row at 25 apart
    int16_t position[2] = {};
    set->GetSprite(4)->GetPosition(position);
    EXPECT_EQ(position[0], 0);
    EXPECT_EQ(position[1], 13);
    delete group;
}
