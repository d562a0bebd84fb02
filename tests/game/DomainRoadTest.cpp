// The domain mode reached as a player reaches it, through the running program beside the whole
// test realm: the demo account typed into the login screen, Start pressed on the nation list,
// the domain server's set-up, nation and home territory loaded ("Domain Loaded..."), the home
// map drawn and scrolled at the window's edge, the battle finder logged in beside it. Pictures
// of the map go to the build's artefacts.
#include "source/frontend/CLoginScreen.h"
#include "source/frontend/CNationManagement.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WCursorManager.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Structure/WGameObject.h"
#include "source/game/CBuilding.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/game/CGameCamera.h"
#include "source/game/CSoundtrack.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskDomain.h"
#include "source/game/CGameSettings.h"
#include "source/game/GameModeSeams.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CTerrainDisplay.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tools/sampledata/DomainSamples.h"
#include "source/sharedNetwork/CMapList.h"
#include "tests/kit/FrameBmp.h"
#include "tests/kit/TextFit.h"
#include "tests/game/DemoNationRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <list>
#include <map>
#include <utility>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kServiceLogin = 7; // a client's login to one of the realm's service servers

class DomainRoadTest : public DemoNationRoadFixture
{
};
} // namespace

TEST_F(DomainRoadTest, TheDemoNationLoadsItsHomeMapWhichShowsAndScrolls)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    EXPECT_EQ(gFrontEnd, nullptr);
    EXPECT_TRUE(domain->AreEffectsLoaded());
    // The camera starts on the home's stronghold.
    const CBuilding* centred = domain->PickBuilding(kWidth / 2, kHeight / 2);
    ASSERT_NE(centred, nullptr) << "a building under the window's centre";
    ASSERT_NE(gBuildingManager, nullptr);
    const BuildingTypeInfo* centredType = gBuildingManager->GetTypeInfo(static_cast<int8_t>(centred->GetInfo().type));
    ASSERT_NE(centredType, nullptr);
    EXPECT_EQ(centredType->typeId, static_cast<uint32_t>('Sthd'));
    EXPECT_FALSE(domain->GetSpotMarkers().empty()) << "the home map's reserved spots are marked";
    // The markers are the terrain display's ground overlay, with their image, shown outside build
    // mode, one entry a spot in its type's colour (alpha, red, green, blue). Type 32's red and
    // green used to be swapped.
    const std::map<uint8_t, std::array<uint8_t, 4>> spotColours = {
        {8, {104, 255, 196, 0}}, {9, {136, 80, 20, 0}}, {10, {194, 96, 96, 96}}, {32, {104, 164, 0, 255}}};
    const OverlayList* markers = domain->GetMarkerOverlay();
    ASSERT_NE(markers, nullptr);
    EXPECT_NE(markers->mTexture, nullptr);
    EXPECT_EQ(markers->mHidden, 0);
    ASSERT_EQ(markers->mEntries.size(), domain->GetSpotMarkers().size());
    std::set<uint8_t> typesShown;
    auto entry = markers->mEntries.begin();
    for (const CVeskDomain::SpotMarker& spot : domain->GetSpotMarkers())
    {
        SCOPED_TRACE(static_cast<int>(spot.type));
        EXPECT_EQ(entry->mHidden, 0);
        EXPECT_EQ(entry->mX, spot.position[0]);
        EXPECT_EQ(entry->mY, spot.position[1]);
        EXPECT_EQ(entry->mSize, spot.size);
        ASSERT_EQ(spotColours.count(spot.type), 1u);
        EXPECT_EQ(std::to_array(entry->mColour), spotColours.at(spot.type));
        typesShown.insert(spot.type);
        ++entry;
    }
    EXPECT_EQ(typesShown.size(), spotColours.size()) << "the home map has a spot of every type";
    EXPECT_EQ(mApp.GetPlaylistKind(), static_cast<int32_t>(PlaylistKind::kDomain));
    EXPECT_EQ(WFile::GetLoadCallback(), nullptr) << "the loading's callback goes with the loading";
    // The after-battle tip waits for the first battle's tip.
    EXPECT_EQ(mTips.mShown, 1) << "the home tip, closed by its OK";

    // The map under the resting pointer fills the centre.
    PlacePointer(kWidth / 2, kHeight / 2);
    RunFrames(5);
    const std::vector<uint32_t> still = CentrePixels(ReadDrawnFrame());
    EXPECT_GT(GroundShare(still), 0.5) << "the home map fills the centre, not the clear colour";
    SaveShot("domain_home.bmp");
    // Every shown text fits its control (labels too wide for the sample's buttons read "Universit"
    // and "em Sho"; the level wrapped its number under the bar).
    EXPECT_EQ(textfit::OverflowingTexts(gRootGraphic), std::vector<std::string>{});
    // The HUD works the level out from the nation's experience: the one the nation list shows.
    char level[32] = {};
    if (auto* const levelText = dynamic_cast<WTextBox*>(Hud()->FindChildByID('lvlT')))
        levelText->GetText(level, sizeof(level));
    EXPECT_STREQ(level, "Level 3");

    // The pointer resting on the right edge scrolls the view.
    PlacePointer(kWidth - 1, kHeight / 2);
    RunFrames(20);
    ASSERT_NE(gGameCamera, nullptr);
    EXPECT_EQ(gGameCamera->GetScrollCursor(), kScrollCursorRight);
    EXPECT_NE(CentrePixels(ReadDrawnFrame()), still) << "the ground moved under the centre";
    SaveShot("domain_home_scrolled.bmp");

    // A control held pressed stops it: the player presses the quests button and slides off it to
    // the edge; the view scrolls again once the button comes up.
    int buttonX = 0;
    int buttonY = 0;
    ASSERT_TRUE(ControlPoint('QUST', &buttonX, &buttonY));
    PlacePointer(buttonX, buttonY);
    RunFrames(2);
    PostWindowMessage(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, PackedWindowPoint(buttonX, buttonY));
    RunFrames(2);
    PlacePointer(kWidth - 1, kHeight / 2);
    for (int frame = 0; frame < 10; ++frame)
    {
        RunFrames(1);
        EXPECT_EQ(gGameCamera->GetScrollCursor(), kScrollCursorNone) << "frame " << frame;
    }
    PostWindowMessage(win32::WM_LBUTTONUP, 0, PackedWindowPoint(kWidth - 1, kHeight / 2));
    RunFrames(5);
    EXPECT_EQ(gGameCamera->GetScrollCursor(), kScrollCursorRight);
    EXPECT_EQ(TopDialog(), nullptr) << "released off the button: no click";

    // The battle finder logs in beside the domain, and the chat.
    EXPECT_TRUE(RunUntil([this] { return !mRealm.GetFinderServer().GetLoggedInSlots().empty(); }, 1500))
        << "the finder login reached the realm";
    EXPECT_FALSE(mRealm.GetDomainServer().GetLoggedInSlots().empty());
    EXPECT_TRUE(RunUntil([this] { return !mRealm.GetChatServer().GetLoggedInSlots().empty(); }, 300))
        << "the chat box connects once the domain has loaded";

    const std::string log = ReadLog();
    EXPECT_NE(log.find("Domain Loaded...\n"), std::string::npos);
    EXPECT_EQ(log.find("Can't find file"), std::string::npos) << log;
    ExpectNothingStillToCome(log);
    EXPECT_NE(log.find("Opening tutorial popup: home\n"), std::string::npos);
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed to load map"), std::string::npos);
}

// The building display draws the home buildings' models: the stronghold the camera starts on
// stands in the window's centre in its model's pixels, which go when its model is hidden and come
// back when it shows again. Its model is a level-of-detail graphic, which the world's object
// group files as one part and must draw whole.
// A window larger than the screens are drawn for: the login panel stands in its middle, and the
// domain's HUD keeps its bar across the top, its chat at the bottom left and the tournament button
// at the bottom right, every text in its control.
class DomainLargeWindowRoadTest : public DemoNationRoadFixture
{
protected:
    static constexpr float kLargeWidth = 1024.0f;
    static constexpr float kLargeHeight = 768.0f;

    void SetUp() override
    {
        mWindowWidth = static_cast<int>(kLargeWidth);
        mWindowHeight = static_cast<int>(kLargeHeight);
        DemoNationRoadFixture::SetUp();
    }

    // Where a shown graphic lies in the window: left, top, right, bottom.
    static std::array<float, 4> Edges(WGraphic* root, int32_t id)
    {
        auto* const graphic = root != nullptr ? dynamic_cast<WGraphic2D*>(root->FindChildByID(id)) : nullptr;
        EXPECT_NE(graphic, nullptr) << textfit::CodeText(id);
        if (graphic == nullptr)
            return {};
        float rect[4];
        graphic->GetScreenRect(rect);
        return {rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
    }
};

TEST_F(DomainLargeWindowRoadTest, TheLoginPanelStandsInTheMiddleAndTheHudKeepsToTheEdges)
{
    PlacePointer(mWindowWidth / 2, mWindowHeight / 2);
    RunFrames(3);
    ASSERT_NE(dynamic_cast<CLoginScreen*>(CurrentScreen()), nullptr);
    // The login panel is drawn 320 x 230 at (160, 120) of 640 x 480.
    EXPECT_EQ(Edges(CurrentScreen(), 'back'), (std::array<float, 4>{352, 264, 672, 494}));
    EXPECT_EQ(textfit::OverflowingTexts(gRootGraphic), std::vector<std::string>{});

    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    ASSERT_NE(Hud(), nullptr);
    const std::array<float, 4> bar = Edges(Hud(), 'topP');
    EXPECT_EQ(bar[0], 0.0f);
    EXPECT_EQ(bar[2], kLargeWidth) << "the top bar spans the window";
    const std::array<float, 4> chat = Edges(Hud(), 'chat');
    EXPECT_EQ(chat[0], 0.0f);
    EXPECT_EQ(chat[3], kLargeHeight - 20.0f) << "the chat keeps its distance from the bottom";
    const std::array<float, 4> tournament = Edges(Hud(), 'pytr');
    EXPECT_EQ(tournament[2], kLargeWidth - 4.0f) << "the tournament button keeps to the bottom right";
    EXPECT_EQ(tournament[1], kLargeHeight - 36.0f);
    EXPECT_EQ(textfit::OverflowingTexts(gRootGraphic), std::vector<std::string>{});
}

TEST_F(DomainRoadTest, TheHomeMapDrawsTheStrongholdsModel)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    ASSERT_TRUE(domain->FocusBuildingOfKind('Sthd', false));
    PlacePointer(kWidth / 2, kHeight / 2);
    RunFrames(20);
    const CBuilding* stronghold = domain->PickBuilding(kWidth / 2, kHeight / 2);
    ASSERT_NE(stronghold, nullptr) << "the stronghold under the window's centre";
    WGameObject* object = stronghold->GetGameObject();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->GetModel(), nullptr) << "the stronghold has its model";
    // Its place on the screen: the box of the window points that pick it.
    int box[4] = {kWidth, kHeight, -1, -1};
    for (int y = kHeight / 2 - 100; y <= kHeight / 2 + 100; y += 2)
        for (int x = kWidth / 2 - 100; x <= kWidth / 2 + 100; x += 2)
            if (domain->PickBuilding(x, y) == stronghold)
            {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
    ASSERT_GE(box[2], box[0]);
    const auto boxPixels = [&box](const Frame& frame) {
        std::vector<uint32_t> pixels;
        for (int y = std::max(0, box[1] - 4); y <= std::min(kHeight - 1, box[3] + 4); ++y)
            for (int x = std::max(0, box[0] - 4); x <= std::min(kWidth - 1, box[2] + 4); ++x)
                pixels.push_back(RgbAt(frame, x, y));
        return pixels;
    };
    const std::vector<uint32_t> shown = boxPixels(ReadDrawnFrame());
    SaveShot("domain_stronghold.bmp");

    object->SetVisible(false);
    RunFrames(2);
    const std::vector<uint32_t> hidden = boxPixels(ReadDrawnFrame());
    SaveShot("domain_stronghold_hidden.bmp");
    object->SetVisible(true);
    RunFrames(2);
    const std::vector<uint32_t> again = boxPixels(ReadDrawnFrame());

    // The trees sway from frame to frame: the model's share is what hiding it changes beyond that.
    const auto changed = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    };
    const size_t byHiding = changed(shown, hidden);
    const size_t bySwaying = changed(shown, again);
    EXPECT_GT(byHiding, shown.size() / 10) << "the model covers part of its place, of " << shown.size() << " pixels";
    EXPECT_GT(byHiding, 4 * bySwaying) << byHiding << " pixels by hiding, " << bySwaying << " between shown frames";
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("Can't find file"), std::string::npos) << log;
    EXPECT_EQ(log.find("Building display not built yet"), std::string::npos);
}

namespace
{
// The home map with its forest grown (trees on or off in the settings; grass off in both, so
// that only leaves can show leaf colour).
class DomainForestRoadFixture : public DomainRoadTest
{
protected:
    void SetUpWithTrees(bool trees)
    {
        mGraphicsSettings = std::string("ShowTrees=") + (trees ? "1" : "0") + "\r\nShowGrass=0\r\n";
        DomainRoadTest::SetUp();
    }

    // Pixels below the HUD's top bar in the leaves' green: green well above red and blue.
    static int LeafPixels(const Frame& frame)
    {
        int leaves = 0;
        for (int y = 80; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const uint32_t pixel = RgbAt(frame, x, y);
                const int red = static_cast<int>(pixel >> 16);
                const int green = static_cast<int>((pixel >> 8) & 0xFF);
                const int blue = static_cast<int>(pixel & 0xFF);
                leaves += green >= 60 && green * 10 > red * 14 && green * 10 > blue * 14 ? 1 : 0;
            }
        return leaves;
    }
    // Hides the chat and help panes, which veil the map below them, by their buttons.
    void HideTheVeilingPanes()
    {
        for (const auto& [pane, button] : {std::pair{'chtK', 'chtV'}, std::pair{'hlpK', 'hlpV'}})
        {
            WGraphic* shown = gRootGraphic->FindChildByID(pane);
            if (shown != nullptr && shown->IsShown())
                mPlayer.AddClickOn(button);
        }
        mPlayer.AddPause(1);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        for (const int32_t pane : {'chtK', 'hlpK'})
        {
            WGraphic* shown = gRootGraphic->FindChildByID(pane);
            EXPECT_TRUE(shown == nullptr || !shown->IsShown()) << pane;
        }
    }
    int LeafPixelsShown()
    {
        PlacePointer(kWidth / 2, kHeight / 2);
        RunFrames(5);
        return LeafPixels(ReadDrawnFrame());
    }
};

class DomainForestRoadTest : public DomainForestRoadFixture, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override { SetUpWithTrees(GetParam()); }
};

class DomainTreesOffRoadTest : public DomainForestRoadFixture
{
protected:
    void SetUp() override { SetUpWithTrees(false); }
};
} // namespace

TEST_P(DomainForestRoadTest, TheHomeMapShowsLeavesOnlyWhenTreesAreOn)
{
    const bool trees = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    ASSERT_NO_FATAL_FAILURE(HideTheVeilingPanes());
    const int leaves = LeafPixelsShown();
    SaveShot(trees ? "domain_trees_on.bmp" : "domain_trees_off.bmp");
    if (trees)
        EXPECT_GT(leaves, 200) << "planted trees show their leaves";
    else
        EXPECT_EQ(leaves, 0) << "no tree without ShowTrees";

    const std::string log = ReadLog();
    EXPECT_EQ(log.find("Forest generated!") != std::string::npos, trees);
    ExpectNothingStillToCome(log);
    EXPECT_EQ(log.find("Can't find file"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(TreesOnAndOff, DomainForestRoadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Trees" : "NoTrees"; });

// Trees turned on in the options the HUD's menu opens: the map grows its forest once they are
// accepted, without leaving the domain. The options also reach the program's camera.
TEST_F(DomainTreesOffRoadTest, TreesTurnedOnInTheOptionsGrowOnTheShownMap)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    ASSERT_NO_FATAL_FAILURE(HideTheVeilingPanes());
    ASSERT_EQ(LeafPixelsShown(), 0);
    ASSERT_NE(gGameCamera, nullptr);
    EXPECT_EQ(gCameraSpeeds, gGameCamera) << "the options reach the program's camera";

    if (!gRootGraphic->FindChildByID('mnuC')->IsShown())
        mPlayer.AddClickOn('bnMU');
    mPlayer.AddPause(2);
    mPlayer.AddClickOn('optS');
    mPlayer.AddPause(25); // the dialog slides in
    // The tree density's track, near its right end.
    mPlayer.AddClickOnIn([] { return TopDialog() ? TopDialog()->FindChildByID('trDe') : nullptr; }, 'scon', 185.0f);
    mPlayer.AddPause(2);
    mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(TopDialog()); }, 'opok');
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 50)) << "OK closes the options";
    ASSERT_NE(gGameSettings, nullptr);
    EXPECT_TRUE(gGameSettings->mShowTrees);
    EXPECT_GT(gGameSettings->mTreeDensity, 0.8f);

    EXPECT_GT(LeafPixelsShown(), 200) << "the trees grow on the shown map";
    SaveShot("domain_trees_from_options.bmp");
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Forest generated!"), std::string::npos);
    ExpectNothingStillToCome(log);
}

// The mode's own cursor reaches the screen: the building cursor while the pointer rests on one of
// the home buildings, the arrow beside it.
TEST_F(DomainRoadTest, APointerOnABuildingShowsTheBuildingCursor)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    std::deque<CBuilding>* buildings = domain->GetNation()->GetTerritoryBuildings(true, 0);
    ASSERT_TRUE(buildings && !buildings->empty());
    ASSERT_NE(buildings->front().GetGameObject(), nullptr) << "the home buildings stand on the map";
    domain->FocusBuilding(&buildings->front(), false);
    RunFrames(3);

    // Where the building lies on the screen: the first point of a walk out from the centre that
    // picks it.
    int hoveredX = -1;
    int hoveredY = -1;
    int clearX = -1;
    int clearY = -1;
    for (int ring = 0; ring <= 8 && (hoveredX < 0 || clearX < 0); ++ring)
        for (const auto& [dx, dy] : {std::pair{ring, 0}, std::pair{-ring, 0}, std::pair{0, ring}, std::pair{0, -ring}})
        {
            const int x = kWidth / 2 + 20 * dx;
            const int y = kHeight / 2 + 20 * dy;
            PlacePointer(x, y);
            RunFrames(2);
            const bool hovered = domain->GetHoveredBuilding() != nullptr;
            if (hovered && hoveredX < 0)
            {
                hoveredX = x;
                hoveredY = y;
            }
            if (!hovered && clearX < 0)
            {
                clearX = x;
                clearY = y;
            }
        }
    ASSERT_GE(hoveredX, 0) << "the focused building lies near the centre";
    ASSERT_GE(clearX, 0);
    ASSERT_NE(gCursorManager, nullptr);

    struct Case
    {
        int x;
        int y;
        int cursor;
    };
    for (const Case& c : {Case{hoveredX, hoveredY, 3}, Case{clearX, clearY, 0}, Case{hoveredX, hoveredY, 3}})
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        PlacePointer(c.x, c.y);
        RunFrames(3);
        EXPECT_EQ(gCursorManager->GetCurrentIndex(), c.cursor);
    }

    // A click on it selects it: the selection square and the range ring stand around it on the
    // ground, as entries of the terrain display's overlays.
    EXPECT_FALSE(domain->IsSquareShown());
    mPlayer.AddClick(hoveredX, hoveredY);
    mPlayer.AddPause(2);
    ASSERT_TRUE(RunUntil([this] { return mPlayer.IsDone(); }, 20));
    ASSERT_EQ(domain->GetSelectedBuilding(), &buildings->front());
    EXPECT_EQ(mTips.mShown, 2) << "the stronghold's tip, on its first selection, after the home tip";
    EXPECT_TRUE(domain->IsSquareShown());
    float centre[3] = {};
    const BuildingInfo& info = buildings->front().GetInfo();
    GetBuildingWorldPosition(info.cellX, info.cellY, GetBuildingFootprint(info.type), centre);
    EXPECT_EQ(domain->GetSquare().mX, centre[0]);
    EXPECT_EQ(domain->GetSquare().mY, centre[1]);
    const std::list<OverlayList>& lists = gTerrainDisplay->GetOverlayLists();
    const bool squareOnTheGround = std::any_of(lists.begin(), lists.end(), [domain](const OverlayList& list) {
        return list.mHidden == 0 && std::any_of(list.mEntries.begin(), list.mEntries.end(), [domain](const OverlayEntry& e) {
                   return &e == &domain->GetSquare();
               });
    });
    EXPECT_TRUE(squareOnTheGround);
}

// Once the domain has loaded, a dropped connection is taken up again without a word to the
// player: a new connection, a new login, the mode still running on the same map.
TEST_F(DomainRoadTest, ALostConnectionAfterLoadingReconnectsSilently)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    FakeDomainServer& server = mRealm.GetDomainServer();
    ASSERT_TRUE(RunUntil([&server] { return !server.GetLoggedInSlots().empty(); }, 50));
    const size_t loginsBefore = server.GetReceivedWithId(kServiceLogin).size();
    // A box stands modal over the domain: one shown on the way is counted (and answered, so that
    // its run of frames ends).
    ShownAnswerer boxes{mPlayer,
                        [] {
                            WGraphic* const body =
                                gRootGraphic != nullptr ? gRootGraphic->FindChildByID(kMessageBodyId) : nullptr;
                            return body != nullptr && body->IsShown();
                        },
                        kMessageButton0Id};

    server.DisconnectAll();
    ASSERT_TRUE(RunUntil([domain] { return domain->GetState() != CVeskDomain::kRunning; }, 100))
        << "the mode sees the loss";
    ASSERT_TRUE(RunUntil(
        [&server, domain, loginsBefore] {
            return domain->GetState() == CVeskDomain::kRunning && server.GetReceivedWithId(kServiceLogin).size() > loginsBefore;
        },
        600))
        << "a new login brings the mode back to running";
    EXPECT_EQ(Domain(), domain) << "the mode was not left";
    EXPECT_EQ(gFrontEnd, nullptr);
    EXPECT_FALSE(server.GetLoggedInSlots().empty());

    const std::string log = ReadLog();
    EXPECT_NE(log.find("Connection lost (Domain)\n"), std::string::npos);
    EXPECT_EQ(boxes.mShown, 0) << "no box for a reconnection";
}
