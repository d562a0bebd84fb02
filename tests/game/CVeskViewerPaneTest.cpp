// The card viewer pane: its lights file, the camera it makes for each card and hands back, the
// building card's refresh, zoom and the item check; under Xvfb, where the card's model stands in
// its pane.
#include "source/game/CVeskViewerPane.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WViewerPane.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameCamera.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/ItemRecords.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/TroopGfxWriter.h"
#include "tools/writers/ViewerLightsWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
// Saves the globals that the viewer and these tests change, and prepares two cards that take
// different paths: the building card through its flag and the troop card through its type. It
// needs no window, so the tests on it also run without a display.
class ViewerPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        // This flag alone makes the viewer treat the card as a building; its Type stays 0.
        mBuildingCard.flagsTroops = CARDFLG_SPELL;
        mTroopCard.Type = 9999; // no troop graphics anywhere
    }
    void TearDown() override { WFile::ClearSearchDirs(); }

    // Restored when the fixture is destroyed, after the test's own cameras and catalogues are
    // gone, so later tests do not find pointers to them.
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
    // The checks below expect these bytes packed with blue on top: 30, 20, 10 becomes 1E, 14, 0A,
    // then FF for alpha. Light 0 follows the same rule, so 200, 100, 50 becomes 0x3264C8FF.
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
    // SetUp reads the file and places the lights on the first layer of the pane's scene, so the
    // file must exist and be findable before this call.
    viewer.SetUp(&pane, 2.0f);
    ASSERT_NE(viewer.GetLights(), nullptr);
    EXPECT_EQ(pane.GetScene()->GetLayer(0)->GetEnvironment(), viewer.GetLights());
    EXPECT_EQ(*viewer.GetLights()->GetAmbient(), 0x1E140AFFu) << "blue, green, red, alpha from the top";
    ASSERT_EQ(viewer.GetLights()->GetLightCount(), 2);
    EXPECT_FLOAT_EQ(viewer.GetLights()->GetLight(1)->position[0], -4.0f);
    EXPECT_EQ(viewer.GetLights()->GetLight(0)->colour, 0x3264C8FFu);

    // One byte short of a whole file. The log has to name the 35 bytes that are left, and the
    // viewer must fall back to an environment without lights instead of using the part it could
    // read.
    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(WriteWholeFile(kViewerLightsFile, bytes));
    CVeskViewerPane shortFile;
    shortFile.SetUp(&pane, 1.0f);
    EXPECT_EQ(shortFile.GetLights()->GetLightCount(), 0);
    EXPECT_NE(ReadLog().find("refused, 35 bytes"), std::string::npos);
    // The pane was declared before both viewers and is destroyed after them, so its layer is
    // detached here from the lights they supplied.
    pane.GetScene()->GetLayer(0)->SetEnvironment(nullptr, false);
}

TEST_F(ViewerPaneTest, EachCardGetsAFreshCameraAndTheGameCameraComesBack)
{
    WCamera gameCamera;
    CAMERA = &gameCamera;
    // What the viewer gives back at its end is the value of this global, not the camera that was
    // current when it began. Null here makes the two cases distinguishable.
    gGameCamera = nullptr;
    {
        // The inner block ends the viewer first and the pane second, and lets the test look at the
        // input camera after both are gone.
        WViewerPane pane(nullptr);
        CVeskViewerPane viewer;
        viewer.SetUp(&pane, 1.0f);
        viewer.ShowUnit(&mBuildingCard);
        WCamera* first = viewer.GetCamera();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(pane.GetCamera(), first);
        // The input layer keeps the game's camera while one is current.
        EXPECT_EQ(CAMERA, &gameCamera);
        // Puts the input layer on the pane's own camera. Showing the card again replaces that
        // camera, so the pointer has to move with it or it would refer to a camera no longer in
        // use.
        CAMERA = first;
        viewer.ShowUnit(&mBuildingCard);
        EXPECT_NE(viewer.GetCamera(), first);
        EXPECT_EQ(CAMERA, viewer.GetCamera()) << "the input layer follows the pane's new camera";
        EXPECT_EQ(pane.GetCamera(), viewer.GetCamera());
    }
    EXPECT_EQ(CAMERA, nullptr) << "the game camera (none outside a mode) is given back";
}

// The timer counts down from 5 and a refresh adds 5 to what is left, so an overshoot is carried
// on. After 4.9 s it stands at 0.1; another 0.2 s brings it to -0.1, the card is shown again and
// the timer becomes 4.9.
TEST_F(ViewerPaneTest, ABuildingCardShowsItselfAgainEveryFiveSeconds)
{
    CVeskViewerPane viewer;
    // No SetUp comes first: the viewer counts its shows and runs its timer without a pane.
    viewer.ShowUnit(&mBuildingCard);
    ASSERT_EQ(viewer.GetShowCount(), 1);
    viewer.Advance(4.9f);
    EXPECT_EQ(viewer.GetShowCount(), 1);
    viewer.Advance(0.2f);
    EXPECT_EQ(viewer.GetShowCount(), 2);
    EXPECT_NEAR(viewer.GetRefreshTimer(), 4.9f, 1e-4f);
    // From 4.9, five steps of one second reach -0.1 and refresh, and the next five do the same, so
    // the count goes from 2 to 4.
    for (int i = 0; i < 10; ++i)
        viewer.Advance(1.0f);
    EXPECT_EQ(viewer.GetShowCount(), 4);

    viewer.ShowUnit(&mTroopCard);
    const int shown = viewer.GetShowCount();
    // Twelve seconds would refresh a building card twice, so an unchanged count shows that the
    // timer does not apply to this card.
    viewer.Advance(12.0f);
    EXPECT_EQ(viewer.GetShowCount(), shown) << "a troop card is shown once";
    EXPECT_FALSE(viewer.HasModel()) << "without troop graphics the pane stays empty";
    viewer.Clear();
    // Time passing after Clear must not bring the old card back.
    viewer.Advance(12.0f);
    EXPECT_EQ(viewer.GetShownCard(), nullptr);
}

TEST_F(ViewerPaneTest, ZoomMovesTheEyeAlongTheViewDirection)
{
    CVeskViewerPane viewer;
    viewer.ShowUnit(&mBuildingCard);
    ASSERT_NE(viewer.GetCamera(), nullptr);
    float before[3];
    // The goal is read, not the current eye position, so no frames have to pass for the camera to
    // arrive there.
    viewer.GetCamera()->GetEyeGoal(before);
    // Four notches move the eye 100 units, which is 25 a notch. The distance is measured in three
    // dimensions because the view direction need not follow one axis.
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
    // The middle number of an item is its material. This one is an ordinary id, so the refusal
    // comes from the missing catalogue and not from the item.
    EXPECT_FALSE(CVeskViewerPane::IsItemUsable(Item{0, 1, 0})) << "no catalogue";
    CItemManager items;
    // The catalogue is present but nothing was loaded into it.
    gItemManager = &items;
    EXPECT_FALSE(CVeskViewerPane::IsItemUsable(Item{0, CVeskViewerPane::kNoItem, 0})) << "0xFFFF names no item";
}

namespace
{
constexpr uint32_t kBackground = 0xE0E0E0FF; // light grey, every corner of the pane
constexpr int32_t kPaneId = 'CARD';

// The bounding box, in pane pixels, of what a frame draws in the pane other than its background;
// empty (mRight < 0) when the pane shows only its background.
struct DrawnBox
{
    // Left and top start far beyond any pane and right and bottom at -1, so the first drawn pixel
    // sets all four through min and max. Both ends are inclusive.
    int mLeft = 1 << 20;
    int mRight = -1;
    int mTop = 1 << 20;
    int mBottom = -1;
};

// Reads the whole screen back and looks at the pane's rectangle in it. The result is in pane
// coordinates with y running down, so callers can compare it directly with the pane's width and
// height.
DrawnBox DrawnInPane(int screenWidth, int screenHeight, int paneX, int paneY, int width, int height)
{
    const std::vector<uint8_t> rgba = ReadProgramFrame(screenWidth, screenHeight);
    DrawnBox box;
    // The frame's rows are stored from the bottom, so the row is turned round: on a screen 600
    // high, row 0 of a pane at y = 260 is frame row 600 - 1 - 260 = 339.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows come bottom first; words are alpha low, then red, green, blue.
            const uint8_t* p =
                &rgba[(static_cast<size_t>(screenHeight - 1 - paneY - y) * screenWidth + static_cast<size_t>(paneX + x)) * 4];
            // Rebuilds the byte order of kBackground from the frame's red, green, blue, alpha
            // bytes, so that the two words can be compared.
            const uint32_t colour = p[3] | (uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24);
            // A tolerance is allowed, so small rounding differences in the background are not
            // taken for part of the model.
            if (ColoursNearRgb(colour, kBackground, 24))
                continue;
            box.mLeft = std::min(box.mLeft, x);
            box.mRight = std::max(box.mRight, x);
            box.mTop = std::min(box.mTop, y);
            box.mBottom = std::max(box.mBottom, y);
        }
    return box;
}

// Adds a window and a loaded screen to the base fixture, so the pane is drawn as part of a real
// layout and its pixels can be read back.
class ViewerPaneDrawTest : public ViewerPaneTest
{
protected:
    void SetUp() override
    {
        // Checked before the base set-up. TearDown still runs after this skip, and finds a null
        // screen and nothing that needs the window.
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        ViewerPaneTest::SetUp();
        // Cleared before registering, so the factories start from a known set whatever an earlier
        // test registered.
        ClearPaneFactories();
        RegisterStandardPaneFactories();
    }
    void TearDown() override
    {
        // The screen goes while the search folders and the harness it was loaded under still
        // exist.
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
        // Filling all of the pane's colours gives a flat background, which is what lets
        // DrawnInPane tell the model from the rest.
        for (uint32_t& colour : pane.mColours)
            colour = kBackground;
        writer.AddPane(pane);
        std::filesystem::create_directories("gui");
        EXPECT_TRUE(writer.Save("gui/card.slb"));
        // Loads what was just written, by its name without the extension. The screen owns the pane
        // returned below, so that pointer is good until mScreen is reset or another pane is
        // loaded.
        mScreen.reset(WMenuScreen::LoadScreen("gui/card", mHarness.GetRoot(), nullptr, false));
        // Null when the screen did not load, the pane is missing or it is of another kind; the
        // callers assert on it before going on.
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
    // The cube reaches 250 to each side of its centre, so lifting it by 250 puts its underside on
    // the ground and its top at 500.
    GlbWriter::Group block = GlbWriter::Cube("block", 250.0f, 0);
    GlbWriter::Lift(block, 250.0f);
    model.AddGroup(block);
    ASSERT_TRUE(model.Save("buildings/valid.glb"));

    // The first pane sits in the screen's corner and the others away from it. A model placed
    // relative to the screen instead of its pane would pass for one of them and fail for the
    // others.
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
        // The frames must run before the screen is read back, since ShowUnit by itself draws
        // nothing that could be measured.
        mHarness.RunFrames(2);

        const DrawnBox box = DrawnInPane(mHarness.GetWindow().GetWidth(), mHarness.GetWindow().GetHeight(), at.mX,
                                         at.mY, kWidth, kHeight);
        ASSERT_GE(box.mRight, 0) << "the model is drawn in its pane";
        // More than 25 of the pane's 200 pixels. A few stray pixels would otherwise be enough to
        // satisfy the checks on the centre.
        EXPECT_GT(box.mRight - box.mLeft, kWidth / 8) << "and large enough to see";
        // Centred: as much room on either side, within a few pixels (the block is seen from above).
        EXPECT_NEAR((box.mLeft + box.mRight) / 2.0, kWidth / 2.0, 3.0) << box.mLeft << ".." << box.mRight;
        // Looser than the horizontal check, 20 pixels around row 80, because a view from above
        // shows the block's top as well as its side.
        EXPECT_NEAR((box.mTop + box.mBottom) / 2.0, kHeight / 2.0, kHeight / 8.0) << box.mTop << ".." << box.mBottom;
        // A box that touched the pane's first or last column could be a model cut off at the edge.
        EXPECT_GT(box.mLeft, 0) << "the whole model fits";
        EXPECT_LT(box.mRight, kWidth - 1);
        // Dropped inside the loop, so the screen and its pane go before the viewer of this pass
        // does, and the next pass loads into an empty place.
        mScreen.reset();
    }
}

TEST_F(ViewerPaneDrawTest, ATroopCardWearsItsUsableItemsAndStandsInItsPane)
{
    // The troop model: a body, a right-hand weapon and an armour group, each its own material.
    std::filesystem::create_directories("characters");
    GlbWriter troop;
    // Three plain materials without images, one for each group, so any image found on a group
    // later was put there by an item.
    for (int i = 0; i < 3; ++i)
        troop.AddMaterial(GlbWriter::Material{});
    GlbWriter::Group body = GlbWriter::Cube("body", 40.0f, 0);
    GlbWriter::Lift(body, 40.0f);
    troop.AddGroup(body);
    GlbWriter::Group blade = GlbWriter::Cube("weapon_r", 10.0f, 1);
    GlbWriter::Lift(blade, 60.0f);
    troop.AddGroup(blade);
    troop.AddGroup(GlbWriter::Cube("armor", 20.0f, 2));
    ASSERT_TRUE(troop.Save("characters/troop.glb"));
    TroopGfxWriterType type;
    // The same number as the card's Type further down; this is how the card finds its model.
    type.mTypeIndex = 12;
    type.mLodModels = {"characters/troop.glb"};
    TroopGfxWriter table;
    table.AddType(type);
    // The same table is saved under both names, so the unit display finds both of its files when
    // it is set up below.
    ASSERT_TRUE(table.Save("characters/chargraphics.slb"));
    ASSERT_TRUE(table.Save("characters/bossgraphics.slb"));
    // The unit display's tables and the world it shows in go on every way out of the test, the
    // screen that shows them first.
    struct ShownUnits
    {
        explicit ShownUnits(std::unique_ptr<WMenuScreen>& screen) : mScreen(screen) { gWorld = &mWorld; }
        // The screen is dropped first because its pane shows a model from the unit display's
        // tables. The later reset at the end of the test then leaves nothing to do here; this one
        // matters when an assertion returns early.
        ~ShownUnits()
        {
            mScreen.reset();
            gUnitDisplay->Shutdown();
        }
        std::unique_ptr<WMenuScreen>& mScreen;
        // Initialised before the constructor's body runs, so it has saved the old world by the
        // time gWorld is pointed at this one.
        ScopedGlobal<WGameObjectGroup*> mSavedWorld{gWorld};
        WGameObjectGroup mWorld;
    } shown(mScreen);
    ASSERT_TRUE(gUnitDisplay->Setup());

    // A weapon of iron and an armour of mail, each with a model texture.
    std::filesystem::create_directories("items");
    for (const char* image : {"items/blade.spa", "items/mail.spa"})
    {
        SpaWriter spa;
        // A single 4 by 4 image, four bytes a pixel and all of them FF: opaque white.
        spa.AddSingleImageFrame(2, 4, 4, std::vector<uint8_t>(4 * 4 * 4, 0xFF));
        ASSERT_TRUE(WriteWholeFile(image, spa.Build()));
    }
    const auto component = [](uint16_t id, const char* name, const char* texture) {
        ItemComponentEntry entry;
        entry.mId = id;
        entry.mLevel = 1;
        entry.mName = name;
        entry.mModelTexture = texture;
        return entry;
    };
    // The flag separates weapon components (false) from armour components (true). Each side gets a
    // quality, a material and a special entry, with id 0 and no texture for the first and last, so
    // the texture of an item can come from its material alone.
    ItemListWriter items;
    items.AddComponent(false, ItemListWriter::kQuality, component(0, "", ""));
    // The names differ from the files on disk on purpose of the check: one ends in .tga and the
    // other, below, has no extension, yet both have to lead to the .spa images written above.
    items.AddComponent(false, ItemListWriter::kMaterial, component(1, "Iron", "items/blade.tga"));
    items.AddComponent(false, ItemListWriter::kSpecial, component(0, "", ""));
    items.AddComponent(true, ItemListWriter::kQuality, component(0, "", ""));
    items.AddComponent(true, ItemListWriter::kMaterial, component(10002, "Mail", "items/mail"));
    items.AddComponent(true, ItemListWriter::kSpecial, component(0, "", ""));
    ASSERT_TRUE(items.Save("cards/item_list.slb"));
    CItemManager catalogue;
    catalogue.Load(false, false);
    // Points at a local object, so the global is cleared again before the catalogue is unloaded.
    gItemManager = &catalogue;

    CARDDEF card{};
    card.Type = 12;
    const Item weapon{0, 1, 0};
    const Item armour{0, 10002, 0};
    const Item none{0, CVeskViewerPane::kNoItem, 0};
    const Item unknown{0, 5, 0};   // past the catalogue's materials
    struct Case
    {
        const char* mWhat;
        const Item* mWeapon;
        const Item* mArmour;
        int mAttached;
        bool mBladeTextured;
        bool mArmourTextured;
    } cases[] = {
        {"no items", nullptr, nullptr, 0, false, false},
        {"weapon and armour", &weapon, &armour, 2, true, true},
        {"no weapon record", &none, &armour, 1, false, true},
        {"a weapon the catalogue does not hold", &unknown, nullptr, 0, false, false},
    };
    constexpr int kWidth = 200;
    constexpr int kHeight = 160;
    constexpr int kX = 300;
    constexpr int kY = 200;
    // One pane serves all the cases. The viewer is made anew for each and destroyed before the
    // next, so it is the one that must leave the pane fit for its successor.
    WGraphic2D* pane = LoadPane(kX, kY, kWidth, kHeight);
    ASSERT_NE(pane, nullptr);
    auto* viewerPane = dynamic_cast<WViewerPane*>(pane);
    ASSERT_NE(viewerPane, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        CVeskViewerPane viewer;
        viewer.SetUp(pane, 1.0f);
        viewer.ShowUnit(&card, c.mWeapon, c.mArmour);
        ASSERT_TRUE(viewer.HasModel());
        EXPECT_EQ(viewer.GetAttachedItems(), c.mAttached);
        WGraphic3D* model = viewerPane->GetSubject()->GetModel();
        ASSERT_NE(model, nullptr);
        // Goes from the group's name to its material and asks whether that material has an image,
        // which is how a worn item shows on the model.
        const auto textured = [model](const char* group) {
            return model->GetMaterialImage(model->FindGroupMaterial(group)) != nullptr;
        };
        EXPECT_EQ(textured("weapon_r"), c.mBladeTextured);
        EXPECT_EQ(textured("armor"), c.mArmourTextured);
        // The body's material belongs to no item, so a texture here would mean that an item was
        // applied to the wrong group.
        EXPECT_FALSE(textured("body"));

        mHarness.RunFrames(2);
        const DrawnBox box =
            DrawnInPane(mHarness.GetWindow().GetWidth(), mHarness.GetWindow().GetHeight(), kX, kY, kWidth, kHeight);
        ASSERT_GE(box.mRight, 0) << "the troop is drawn in its pane";
        // Within 25 pixels of the middle: the weapon and armour groups are part of what is drawn,
        // so the box need not be as even as the building's.
        EXPECT_NEAR((box.mLeft + box.mRight) / 2.0, kWidth / 2.0, kWidth / 8.0) << box.mLeft << ".." << box.mRight;
        EXPECT_GT(box.mBottom - box.mTop, kHeight / 8) << "large enough to see";
        EXPECT_GT(box.mTop, 0) << "seen whole";
        EXPECT_LT(box.mBottom, kHeight - 1);
    }
    // The screen goes first, then the global, then the catalogue's contents, so nothing that could
    // still use the items is left when they are unloaded.
    mScreen.reset();
    gItemManager = nullptr;
    catalogue.Unload();
}
