// The domain mode on the nation fixture, without a world: its connection cycle against a scripted
// domain connection (or none), placement, selection and the building commands. Dialogs, chat
// lines, tips and events are recorded instead of shown; the HUD is a recording one.
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Io/WFile.h"
#include "tools/writers/EventMapSetWriter.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/game/CVeskDomain.h"

#include "corvalib/Io/WInput.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Interface/WEditText.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CBuilding.h"
#include "source/game/DomainFileList.h"
#include "source/game/LoadingDepth.h"
#include "source/game/WorldPositions.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/game/NationFixture.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/RecordingDomainModeHud.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tools/sampledata/DomainSamples.h"
#include "tools/writers/DomainFileListWriter.h"
#include "tools/writers/MapFileWriter.h"
#include "tools/writers/MapListWriter.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace NationTypes;

class TestDomain final : public CVeskDomain
{
public:
    int32_t ShowBox(const char* subject, const char* body, const char* button1, int32_t command1, const char*,
                    int32_t command2) override
    {
        mBoxes.push_back(std::string(subject) + " | " + body + " | " + button1);
        if (mDuringBox)
            mDuringBox();
        return command2 != 0 ? mAnswer : command1;
    }
    int32_t ShowBoxWide(const std::u16string&, const std::u16string& body, const std::u16string&, int32_t command1,
                        const std::u16string& button2, int32_t) override
    {
        mBoxes.push_back("wide " + std::string(body.begin(), body.end()));
        if (mDuringBox)
            mDuringBox();
        return button2.empty() ? command1 : mAnswer;
    }
    void ShowChatText(const char* key) override { mChat.push_back(key); }
    void ShowChatTextInTheBox(const char* key) { CVeskDomain::ShowChatText(key); }
    void ShowTip(const char* name) override { mTips.push_back(name); }
    void TriggerEvent(int16_t event, const float*, int32_t value) override { mEvents.push_back({event, value}); }
    void RunFrame() override {}
    domain::Costs CostsOfType(int32_t) const override { return {100.0f, 200.0f, 300.0f}; }

    std::vector<std::string> mBoxes;
    std::vector<std::string> mChat;
    std::vector<std::string> mTips;
    std::vector<std::pair<int16_t, int32_t>> mEvents;
    std::function<void()> mDuringBox;
    int32_t mAnswer = kCommandOk;
};

class DomainModeTest : public NationFixture
{
protected:
    void SetUp() override
    {
        NationFixture::SetUp();
        mHadUserInfo = gUserInfo != nullptr;
        WNetStartUp();
        mNation->mValue16 = 1;
        mMode = std::make_unique<TestDomain>();
        mMode->SetHud(&mHud);
        ASSERT_NE(gCDomainNetIO, nullptr);
    }
    void TearDown() override
    {
        mMode.reset();
        if (!mHadUserInfo)
            DeleteUserInfo();
        ResetLoading();
        WNetShutDown();
        NationFixture::TearDown();
        EXPECT_EQ(gCDomainNetIO, nullptr);
        EXPECT_EQ(gBattleFinderClient, nullptr);
        EXPECT_EQ(gVeskGame, nullptr);
    }
    // The domain client's connection becomes a scripted one.
    void Connect()
    {
        auto connection = std::make_unique<ScriptedNetCon>(mSent);
        mConnection = connection.get();
        gCDomainNetIO->GetNode()->AddConnection(std::move(connection));
    }
    // A frame in which the server says something the mode does not wait for (it keeps the
    // connection alive).
    void StepHeard(float seconds)
    {
        mConnection->Feed(NetBody(DomainMsg::kExperience).U32(1).Get());
        Step(seconds);
    }
    std::vector<uint32_t> SentIds() const { return SentMessageIds(mSent); }
    // One frame of the mode's own cycle lasting `seconds`.
    void Step(float seconds)
    {
        gFrameDeltaSeconds = seconds;
        mMode->StepConnections();
    }
    CBuilding* Add(int type, int x, int y, int32_t id, int rotation = 0)
    {
        BuildingInfo info = Building(type, x, y, id);
        info.flags = static_cast<uint8_t>(rotation);
        return mMode->GetNation()->AddBuilding(info, true);
    }
    // Connected, with two towers and a farm in a row (ids 81, 82, 83); the farm, the list's last
    // building, is selected.
    void ConnectWithFarmSelectedLast()
    {
        Connect();
        const int margin = mMap->GetMargin();
        Add(kTower, margin + 5, margin + 10, 81);
        Add(kTower, margin + 10, margin + 10, 82);
        CBuilding* farm = Add(kFarm, margin + 15, margin + 10, 83);
        ASSERT_NE(farm, nullptr);
        mMode->SelectBuilding(farm, false);
    }

    ScopedGlobal<float> mFrame{gFrameDeltaSeconds};
    ScopedGlobal<bool> mKeys{gKeyboardInputBlocked};
    ScopedGlobal<bool> mMouse{gMouseInputBlocked};
    bool mHadUserInfo = false;
    RecordingDomainModeHud mHud;
    std::unique_ptr<TestDomain> mMode;
    std::vector<ScriptedSent> mSent;
    ScriptedNetCon* mConnection = nullptr;
};
} // namespace

TEST_F(DomainModeTest, NoConnectionAfterSevenTriesShowsTheLostConnectionOnce)
{
    Step(0.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kConnecting);
    for (int i = 0; i < 6; ++i)
        Step(5.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kConnecting) << "six tries";
    Step(5.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kLost);
    Step(0.1f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kBackToLost);
    EXPECT_EQ(mMode->mBoxes, (std::vector<std::string>{"$Error.Disconnect | $Error.Connection Lost | $Common.OK"}));
    for (int i = 0; i < 4; ++i)
        Step(0.1f);
    EXPECT_EQ(mMode->mBoxes.size(), 1u) << "shown once";
    EXPECT_FALSE(gKeyboardInputBlocked);
}

TEST_F(DomainModeTest, ASilentServerFailsTheLoginAfterSevenTicks)
{
    Connect();
    Step(0.0f);
    Step(0.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kConnected);
    Step(0.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kWaitingLogin);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{7}));
    for (int i = 0; i < 6; ++i)
        StepHeard(5.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kWaitingLogin);
    StepHeard(5.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kLoginFailed) << "35 s without an answer";
    StepHeard(0.1f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kLost);
    StepHeard(0.1f);
    EXPECT_EQ(mMode->mBoxes, (std::vector<std::string>{"$Error.Disconnect | $Error.Connection Lost | $Common.OK"}))
        << "not loaded yet: the mode ends";
}

TEST_F(DomainModeTest, ALoggedInModeAsksForWhatItLacks)
{
    Connect();
    for (int i = 0; i < 3; ++i)
        Step(0.0f);
    gCDomainNetIO->SetState(kNetStateLoggedIn);
    Step(0.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kLoggedIn);
    Step(0.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kLoading);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{7, DomainMsg::kSetupInfo}));

    // An unrequested territory's buildings only mark it loaded.
    mMode->OnTerritoryReceived(4, true);
    EXPECT_TRUE(mMode->IsTerritoryLoaded(4));
    EXPECT_EQ(mMode->GetNation()->GetCurrentTerritory(), 0);
    mMode->OnTerritoryReceived(12, true);
    EXPECT_FALSE(mMode->IsTerritoryLoaded(8)) << "a territory outside 0-8 is refused";

    // Nothing loads in time: the set-up fails and the connection-lost road reconnects.
    for (int i = 0; i < 7; ++i)
        StepHeard(5.0f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kSetUpFailed);
    StepHeard(0.1f);
    StepHeard(0.1f);
    StepHeard(0.1f);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kConnecting) << "the set-up failure reconnects once";
    EXPECT_TRUE(mMode->mBoxes.empty());
}

TEST_F(DomainModeTest, TheFinderLoginMakesItsClientAndLogsIn)
{
    Step(0.0f);
    EXPECT_EQ(mMode->GetFinderState(), 1);
    EXPECT_EQ(gBattleFinderClient, nullptr);
    Step(0.0f);
    EXPECT_EQ(mMode->GetFinderState(), 2) << "no client: state 2 makes one";
    Step(0.0f);
    EXPECT_NE(gBattleFinderClient, nullptr);
    EXPECT_EQ(mMode->GetFinderState(), 1);
}

TEST_F(DomainModeTest, PlacementIsRefusedAtTheMarginAndSendsTheRightRequest)
{
    Connect();
    mMode->SetBuildMode(true);
    EXPECT_FALSE(mMode->AreSpotMarkersShown());
    mMode->SelectBuildType(kFarm, false, -1);
    mMode->StartPlacement();
    ASSERT_NE(mMode->GetPlacementBuilding(), nullptr);
    const int margin = mMap->GetMargin();

    EXPECT_FALSE(mMode->CanPlace(kFarm, margin + 2, margin + 10, 0)) << "the gap of 3 reaches the margin";
    EXPECT_EQ(mMode->GetLastPlacementResult(), 12);
    mMode->GetPlacementBuilding()->SetCell(margin + 2, margin + 10);
    mMode->PlaceBuilding();
    EXPECT_TRUE(mSent.empty()) << "a refused placement sends nothing";
    ASSERT_FALSE(mMode->mEvents.empty());
    EXPECT_EQ(mMode->mEvents.back().first, CVeskDomain::kEventRefused);

    const int x = margin + 5;
    const int y = margin + 8;
    ASSERT_TRUE(mMode->CanPlace(kFarm, x, y, 0)) << mMode->GetLastPlacementResult();
    mMode->GetPlacementBuilding()->SetCell(x, y);
    mMode->PlaceBuilding();
    ASSERT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kBuild}));
    EXPECT_FALSE(mMode->IsPlacingGift());
    EXPECT_EQ(mMode->GetGiftIndex(), -1);

    // A gift of the wall family: the gift request instead.
    const GiftRecord gifts[] = {{41, kFarm + 1, {}, 1.5f}, {42, 18, {}, 2.5f}};
    mMode->GetNation()->SetGifts(gifts);
    mMode->SelectBuildType(17, false, -1);
    mMode->StartPlacement();
    mMode->GetPlacementBuilding()->SetCell(x, y);
    mSent.clear();
    ASSERT_TRUE(mMode->CanPlace(17, x, y, 0)) << mMode->GetLastPlacementResult();
    mMode->PlaceBuilding();
    ASSERT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kBuildGift}));
    EXPECT_TRUE(mMode->IsPlacingGift());
    EXPECT_EQ(mMode->GetGiftIndex(), 1);
    mMode->SetBuildMode(false);
    EXPECT_EQ(mMode->GetPlacementBuilding(), nullptr);
    EXPECT_EQ(mMode->GetBuildType(), -1);
}

TEST_F(DomainModeTest, TurningAWallPiecePastItsLastRotationChangesThePiece)
{
    mMode->SetBuildMode(true);
    mMode->SelectBuildType(17, false, -1);
    mMode->StartPlacement();
    mMode->GetPlacementBuilding()->SetRotation(1);
    mMode->RotatePlacement(1);
    EXPECT_EQ(mMode->GetBuildType(), 18);
    ASSERT_NE(mMode->GetPlacementBuilding(), nullptr);
    EXPECT_EQ(mMode->GetPlacementBuilding()->GetInfo().type, 18);

    mMode->SelectBuildType(17, false, -1);
    mMode->StartPlacement();
    mMode->GetPlacementBuilding()->SetRotation(1);
    mMode->RotatePlacement(-1);
    EXPECT_EQ(mMode->GetBuildType(), 17) << "turning back keeps the piece";
    EXPECT_EQ(mMode->GetPlacementBuilding()->GetInfo().Rotation(), 2);
}

TEST_F(DomainModeTest, ATurnedBuildingIsToldToTheServerWhenDeselectedOrReselected)
{
    Connect();
    CBuilding* tower = Add(kTower, 40, 40, 77);
    ASSERT_NE(tower, nullptr);
    mMode->SelectBuilding(tower, false);
    EXPECT_EQ(mHud.mCalls.back(), "options 77");
    mMode->SelectBuilding(nullptr, false);
    EXPECT_TRUE(mSent.empty()) << "not turned: nothing to tell";

    mMode->SelectBuilding(tower, false);
    mMode->RotateBuilding(*tower, 1);
    EXPECT_EQ(tower->GetInfo().Rotation(), 3) << "0 - 1 wraps to 3";
    mMode->SelectBuilding(tower, false);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kRotateBuilding})) << "reselecting the turned one";
    mMode->SelectBuilding(nullptr, false);
    EXPECT_EQ(SentIds().size(), 1u) << "told once";

    // A wall piece turned past its last rotation is re-created as the next piece, still selected.
    CBuilding* wall = Add(17, 45, 45, 78, 1);
    mMode->SelectBuilding(wall, false);
    mMode->RotateBuilding(*wall, 1);
    CBuilding* replaced = mMode->GetSelectedBuilding();
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetInfo().id, 78);
    EXPECT_EQ(replaced->GetInfo().type, 18);
    EXPECT_EQ(replaced->GetInfo().Rotation(), 0);
    mMode->SelectBuilding(nullptr, false);
    EXPECT_EQ(SentIds().back(), DomainMsg::kRotateBuilding);
}

TEST_F(DomainModeTest, SelectingWithFeedbackShowsTheTypesTipAndEvent)
{
    CBuilding* tower = Add(kTower, 40, 40, 77);
    mMode->SelectBuilding(tower, true);
    // The fixture's type ids decide the row; a type without a row shows nothing.
    const uint32_t id = gBuildingManager->GetTypeId(kTower);
    const domain::SelectionFeedback expected = domain::FeedbackForType(id);
    EXPECT_EQ(mMode->mTips.size(), expected.tip ? 1u : 0u);
    EXPECT_EQ(mMode->mEvents.size(), expected.eventValue ? 1u : 0u);
}

TEST_F(DomainModeTest, DemolishingAsksWithTheRefundAndSendsTheIdTakenBefore)
{
    Connect();
    struct Case
    {
        const char* what;
        int type;
        float hitPoints;
        float damage;
        const char* chat; // a refusal, or null
    };
    const Case cases[] = {
        {"a shrine", 13, kFullHitPoints, 0, "$General.Chat.Messages.Cannot Demolish Shrines"},
        {"a damaged permanent building", 4, kFullHitPoints, 10, "$General.Chat.Messages.Cannot Demolish Permanent Building"},
        {"an unfinished permanent building", 5, 50, 0, "$General.Chat.Messages.Cannot Demolish Permanent Building"},
        {"a tower", kTower, kFullHitPoints, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        mMode->mChat.clear();
        mMode->mBoxes.clear();
        mSent.clear();
        BuildingInfo record = Building(c.type, 40, 40, 90);
        record.hitPoints = c.hitPoints;
        record.damage = c.damage;
        mMode->DemolishBuilding(record);
        if (c.chat)
        {
            EXPECT_EQ(mMode->mChat, (std::vector<std::string>{c.chat})) << c.what;
            EXPECT_TRUE(mMode->mBoxes.empty()) << c.what;
            EXPECT_TRUE(mSent.empty()) << c.what;
        }
        else
        {
            EXPECT_TRUE(mMode->mChat.empty()) << c.what;
            EXPECT_EQ(mMode->mBoxes.size(), 1u) << c.what;
            EXPECT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kSellBuilding})) << c.what;
        }
    }

    // The selected building leaves its list while the box runs: the id taken before is sent and
    // nothing refers to the gone building.
    CBuilding* tower = Add(kTower, 42, 42, 91);
    mMode->SelectBuilding(tower, false);
    mSent.clear();
    mMode->mDuringBox = [this, tower] {
        mMode->SelectBuilding(nullptr, false);
        mMode->GetNation()->RemoveBuilding(0, *tower);
    };
    mMode->HandleCommand(CVeskDomain::kCommandDemolish, nullptr);
    ASSERT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kSellBuilding}));
    uint32_t sentId = 0;
    std::memcpy(&sentId, mSent[0].mBody.data() + 4, 4);
    EXPECT_EQ(sentId, 91u);
    EXPECT_EQ(mMode->GetSelectedBuilding(), nullptr);

    // A keep in a wilderness territory is not demolished (chat lines resolve from the root, so the
    // key names its file).
    mMode->mDuringBox = nullptr;
    mMode->mChat.clear();
    mNation->mTerritories[0].mapId = 'Wild';
    mMode->DemolishBuilding(Building(6, 40, 40, 92));
    EXPECT_EQ(mMode->mChat, (std::vector<std::string>{"$Gui.Domain.Disabled Destroy Keep"}));
}

TEST_F(DomainModeTest, RepairIsRefusedWhenAnyResourceIsShort)
{
    Connect();
    DomainServerValues rules{};
    rules.labourStepCount = 2;
    rules.labourSteps[0] = {50, 2};
    rules.labourSteps[1] = {0, 1};
    rules.labourMultiplier = 1.0f;
    const ScopedGlobal<const DomainServerValues*> savedRules(gDomainServerValues);
    gDomainServerValues = &rules;
    BuildingInfo record = Building(kTower, 40, 40, 93);
    record.damage = 50.0f;
    CBuilding* tower = mMode->GetNation()->AddBuilding(record, true);
    mMode->SelectBuilding(tower, false);
    const domain::Costs cost = mMode->RepairCostOf(tower->GetInfo());
    EXPECT_GT(cost.gold, 25.0f) << "half the damaged share of the costs, and the labour";
    EXPECT_LT(cost.stone, 1000.0f);

    const std::pair<const char*, int> shortOf[] = {{"gold", kResGold}, {"wood", kResWood}, {"stone", kResStone}};
    for (const auto& [what, index] : shortOf)
    {
        for (const int i : {kResGold, kResWood, kResStone})
            mNation->mResources[i] = 1000.0f;
        mNation->mResources[index] = 1.0f;
        mMode->mBoxes.clear();
        mMode->RepairBuilding();
        EXPECT_EQ(mMode->mBoxes, (std::vector<std::string>{"$Domain.Not Enough | $Domain.Not Enough - Repair | $Common.Cancel"}))
            << what;
    }
    EXPECT_TRUE(mSent.empty());
    mNation->mResources[kResStone] = 1000.0f;
    mMode->HandleCommand(CVeskDomain::kCommandRepair, nullptr);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kHealStructure}));
}

TEST_F(DomainModeTest, SafeLandsRefundCountsTheResourceBuildings)
{
    Connect();
    BuildingInfo half = Building(8, 40, 40, 94);
    half.hitPoints = kFullHitPoints / 2;
    mMode->GetNation()->AddBuilding(half, true);
    Add(kFarm, 44, 44, 95);    // not one of the counted types
    Add(32, 48, 48, 96);       // complete: half back
    int32_t gold = -1, wood = -1, stone = -1;
    mMode->MoveTerritoryToSafeLands(0, gold, wood, stone);
    EXPECT_EQ(gold, 125);  // 100 * 0.75 + 100 * 0.5
    EXPECT_EQ(wood, 250);
    EXPECT_EQ(stone, 375);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kMoveToSafeLands}));
}

TEST_F(DomainModeTest, KeysReachTheHudAndEscapeClosesBeforeItOpens)
{
    const auto key = [this](int code) {
        WInputEventData data;
        data.mCode = code;
        return mMode->HandleInputEvent(CVeskDomain::kEventKeyDown, data);
    };
    key(CVeskGame::kKeyEscape);
    EXPECT_TRUE(mHud.mMainMenu) << "nothing open: Escape opens the main menu";
    mHud.mCalls.clear();
    key(CVeskGame::kKeyEscape);
    EXPECT_FALSE(mHud.mMainMenu) << "the open menu only closes";
    EXPECT_EQ(std::count(mHud.mCalls.begin(), mHud.mCalls.end(), "main menu"), 0);

    // The item shop key works only at home.
    CHotkeys& hotkeys = mMode->GetHotkeys();
    for (int k = 0; k < kDomainHotkeyCount; ++k)
        hotkeys.SetKey(static_cast<DomainHotkey>(k), 0);
    hotkeys.SetKey(DomainHotkey::ItemShop, 'i');
    hotkeys.SetKey(DomainHotkey::Social, 's');
    mHud.mCalls.clear();
    EXPECT_TRUE(mMode->HandleDomainHotkey('i'));
    EXPECT_TRUE(mMode->HandleDomainHotkey('s'));
    EXPECT_EQ(mHud.mCalls, (std::vector<std::string>{"command ITEM", "command SOCI"}));
    mMode->GetNation()->SetCurrentTerritory(3);
    mHud.mCalls.clear();
    EXPECT_FALSE(mMode->HandleDomainHotkey('i'));
    EXPECT_FALSE(mMode->HandleDomainHotkey('q')) << "a key that matches nothing";
    EXPECT_TRUE(mHud.mCalls.empty());
}

namespace
{
// The chat calls the mode makes; typing as the test sets it.
class KeyChatBox final : public IChatBox
{
public:
    void AddChatMessage(std::unique_ptr<ChatMessage>) override {}
    void AddSystemLine(std::u16string_view text) override { mCalls.push_back("line " + std::string(text.begin(), text.end())); }
    void SetInputColour(uint32_t) override {}
    void CloseBattleTab(int32_t) override {}
    std::u16string GetChannelName(char16_t) const override { return {}; }
    bool IsTyping() const override { return mTyping; }
    void OpenInput(const char16_t* text) override { mCalls.push_back("open " + std::string(text, text + std::char_traits<char16_t>::length(text))); }
    bool ToggleInput(const char16_t*) override
    {
        mCalls.push_back("toggle");
        return false;
    }
    void ClearInput() override { mCalls.push_back("clear"); }

    bool mTyping = false;
    std::vector<std::string> mCalls;
};
} // namespace

// Enter opens or sends the chat line, 'r' answers a whisper, '/' starts a command and Escape drops
// the typed text; a dialog's text field keeps all of them.
TEST_F(DomainModeTest, ChatKeysOpenSendAndDropTheChatLineButLeaveADialogsField)
{
    KeyChatBox box;
    ScopedGlobal<IChatBox*> savedBox(gChatBox);
    ScopedGlobal<WCommander*> savedTarget(gTargetCommander);
    gChatBox = &box;
    WGraphic2DGroup dialog;
    auto* field = new WEditText(&dialog);
    struct Case
    {
        bool typing;
        bool dialogField; // a dialog's field is the target
        int type;
        int key;
        const char* call; // null: the chat is not called and the key goes on
    };
    const Case cases[] = {
        {false, false, CVeskDomain::kEventKeyUp, CVeskDomain::kKeyReturn, "toggle"},
        {true, false, CVeskDomain::kEventKeyUp, CVeskDomain::kKeyReturn, "toggle"},
        {false, false, CVeskDomain::kEventCharacter, 'r', "open /r "},
        {true, false, CVeskDomain::kEventCharacter, 'r', nullptr},
        {false, false, CVeskDomain::kEventKeyDown, '/', "open "},
        {true, false, CVeskDomain::kEventKeyDown, CVeskGame::kKeyEscape, "clear"},
        {false, true, CVeskDomain::kEventKeyUp, CVeskDomain::kKeyReturn, nullptr},
        {false, true, CVeskDomain::kEventCharacter, 'r', nullptr},
        {false, false, CVeskDomain::kEventKeyUp, 'x', nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.key) + (c.typing ? " typing" : "") +
                     (c.dialogField ? " in a field" : ""));
        box.mTyping = c.typing;
        box.mCalls.clear();
        gTargetCommander = c.dialogField ? field : nullptr;
        EXPECT_EQ(mMode->HandleChatKey(c.type, c.key), c.call != nullptr);
        EXPECT_EQ(box.mCalls, c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
    gTargetCommander = nullptr;
    // The mode's system texts reach the box.
    box.mCalls.clear();
    mMode->ShowChatTextInTheBox("plain words");
    EXPECT_EQ(box.mCalls, std::vector<std::string>{"line plain words"});
}

namespace
{
// A map list naming one sample city map (id 1001) beside the fixture's nation.
class DomainMapTest : public DomainModeTest
{
protected:
    void SetUp() override
    {
        DomainModeTest::SetUp();
        std::filesystem::create_directories("maps");
        ASSERT_TRUE(DomainCityMap(0, 0).SaveM2b("maps/city.m2b"));
        MapListWriter maps;
        MapListWriterEntry entry;
        entry.mFileName = "maps/city";
        entry.mId = 1001;
        entry.mTextureSetBit = 1;
        maps.AddMap(entry);
        ASSERT_TRUE(maps.Save("maps/map_file_list.slb"));
        mMaps.Load();
        ASSERT_EQ(mMaps.GetNumMaps(), 1);
        gMapList = &mMaps;
        mNation->mTerritories[0].mapId = 1001;
        mNation->mTerritories[3].mapId = 'Wxyz';
    }
    void TearDown() override
    {
        gMapList = nullptr;
        DomainModeTest::TearDown();
    }
    ScopedGlobal<CMapList*> mSavedMaps{gMapList};
    CMapList mMaps;
};
} // namespace

TEST_F(DomainMapTest, AMapLoadsHeightsSpotMarkersAndBlocking)
{
    ASSERT_TRUE(mMode->LoadMap(false));
    const int origin = MapFileWriter::kM2bMargin;
    // One marker for each reserved spot (their colours as drawn: DomainRoadTest).
    ASSERT_EQ(mMode->GetSpotMarkers().size(), 4u);
    for (const uint8_t type : {8, 9, 10, 32})
    {
        const auto found = std::find_if(mMode->GetSpotMarkers().begin(), mMode->GetSpotMarkers().end(),
                                        [type](const CVeskDomain::SpotMarker& m) { return m.type == type; });
        EXPECT_NE(found, mMode->GetSpotMarkers().end()) << int(type);
    }
    const CVeskDomain::SpotMarker& first = mMode->GetSpotMarkers()[0];
    EXPECT_GT(first.size, 0.0f);
    EXPECT_TRUE(mMode->AreSpotMarkersShown());

    // Heights go to the terrain lifted by 127; the spot cells stay open to building.
    const int x = origin + 10;
    const int y = origin + 17;
    const MapCell* cell = mMap->GetCellAt(x, y);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(mTerrain->GetHeightByte(x, y), static_cast<uint8_t>(cell->mHeight + 127));
    int spots = 0;
    for (int sx = 0; sx < MAX_MAP_SIZE; ++sx)
        for (int sy = 0; sy < MAX_MAP_SIZE; ++sy)
            if (const MapCell* spot = mMap->GetCellAt(sx, sy); spot && spot->mBuilding == 9)
            {
                ++spots;
                float point[3];
                GetBuildingWorldPosition(sx, sy, GetBuildingFootprint(9), point);
                const auto marker = std::find_if(mMode->GetSpotMarkers().begin(), mMode->GetSpotMarkers().end(),
                                                 [](const CVeskDomain::SpotMarker& m) { return m.type == 9; });
                EXPECT_FLOAT_EQ(marker->position[0], point[0]);
                EXPECT_FLOAT_EQ(marker->position[1], point[1]);
                EXPECT_EQ(mMap->GetCell(sx, sy)->mFlags & 0x80, 0) << "a spot stays open to building";
            }
    EXPECT_EQ(spots, 1);
}

TEST_F(DomainMapTest, AMissingMapFallsBackToHomeOnceAndEndsTheModeAtHome)
{
    Connect();
    mMode->GetNation()->SetCurrentTerritory(3);
    EXPECT_FALSE(mMode->LoadMap(true));
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kCityInfo, DomainMsg::kWalls}));
    EXPECT_EQ(mMode->GetRequestedTerritory(), 0);
    EXPECT_EQ(mMode->GetState(), CVeskDomain::kRunning);
    EXPECT_TRUE(mMode->mBoxes.empty());

    mNation->mTerritories[0].mapId = 'Nope';
    mMode->GetNation()->SetCurrentTerritory(0);
    mSent.clear();
    EXPECT_FALSE(mMode->LoadMap(true));
    EXPECT_TRUE(mSent.empty());
    EXPECT_EQ(mMode->mBoxes, (std::vector<std::string>{"$Error.Error | $Error.Map info invalid | $Common.OK"}));
}

TEST_F(DomainMapTest, TheRequestedTerritoryReloadsAndAnAlertMailShowsOncePerBox)
{
    Connect();
    mMode->ChangeTerritory(0, true);
    EXPECT_EQ(mMode->GetRequestedTerritory(), 0);
    mMode->OnTerritoryReceived(0, true);
    EXPECT_EQ(mMode->GetRequestedTerritory(), -1);
    EXPECT_TRUE(mMode->IsTerritoryLoaded(0));
    EXPECT_EQ(mMode->GetSpotMarkers().size(), 4u) << "the map was loaded";
    EXPECT_EQ(mHud.mCalls.back(), "territory 0");
    EXPECT_FALSE(gKeyboardInputBlocked);

    // The alert mails, in order, one per box; one arriving while a box runs waits its turn.
    DomainMail first;
    first.mBody = u"first";
    DomainMail second;
    second.mBody = u"second";
    mMode->AddAlertMail(first);
    mMode->AddAlertMail(second);
    DomainMail third;
    third.mBody = u"third";
    bool added = false;
    mMode->mDuringBox = [&] {
        if (!added)
            mMode->AddAlertMail(third);
        added = true;
    };
    mSent.clear();
    for (int i = 0; i < 3; ++i)
        Step(0.0f);
    gCDomainNetIO->SetState(kNetStateLoggedIn);
    for (int i = 0; i < 3; ++i)
        Step(0.0f);
    // Logged in with everything loaded: running at once.
    mMode->LoadDomainEffects();
    Step(0.0f);
    Step(0.0f);
    ASSERT_EQ(mMode->GetState(), CVeskDomain::kRunning);
    Step(0.0f);
    EXPECT_EQ(mMode->mBoxes, (std::vector<std::string>{"wide first", "wide second", "wide third"}));
    EXPECT_EQ(mMode->GetAlertMailCount(), 0u);
}

int gOuterLoadCalls = 0;
void CountOuterLoad()
{
    ++gOuterLoadCalls;
}

// The domain's effects load under a callback of their own (the domain connection answered) and
// give the one before back.
TEST_F(DomainModeTest, EffectsLoadUnderTheirOwnCallbackAndGiveThePreviousOneBack)
{
    std::filesystem::create_directories("general");
    std::filesystem::create_directories("events");
    const auto save = [](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    save(kDomainFileListName, BuildDomainFileList({"events/em_one.slb", "events/em_two.slb"}));
    save("events/em_one.slb", EventMapSetWriter::BuildQuiet());
    save("events/em_two.slb", EventMapSetWriter::BuildQuiet());
    const WFile::LoadCallback saved = WFile::GetLoadCallback();
    WFile::SetLoadCallback(CountOuterLoad);
    gOuterLoadCalls = 0;

    mMode->LoadDomainEffects();
    EXPECT_TRUE(mMode->AreEffectsLoaded());
    EXPECT_EQ(gOuterLoadCalls, 0) << "the effects' files load under the domain's callback";
    EXPECT_EQ(WFile::GetLoadCallback(), &CountOuterLoad);
    mMode->LoadDomainEffects();
    EXPECT_EQ(WFile::GetLoadCallback(), &CountOuterLoad) << "once per mode";
    WFile::SetLoadCallback(saved);
    WEventMap::Clear(true);
}

TEST(DomainFileListTest, TheListReadsBackAndABrokenOneIsRefused)
{
    std::filesystem::create_directories("general");
    const auto save = [](const std::vector<uint8_t>& bytes) {
        std::ofstream out(kDomainFileListName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    save(BuildDomainFileList({"events/a.slb", "events/b.slb"}));
    EXPECT_EQ(ReadDomainFileList(), (std::vector<std::string>{"events/a.slb", "events/b.slb"}));
    std::vector<uint8_t> bytes = BuildDomainFileList({"events/a.slb"});
    const int32_t huge = 100000;
    std::memcpy(bytes.data(), &huge, 4);
    save(bytes);
    EXPECT_TRUE(ReadDomainFileList().empty()) << "a count past the file";
}

TEST_F(DomainModeTest, MouseReleasesTurnPlaceAndSelect)
{
    CBuilding* tower = Add(kTower, 40, 40, 80);
    mMode->SelectBuilding(tower, false);
    mHud.mClaimsPointer = true;
    EXPECT_FALSE(mMode->OnMouseUp(2, 10, 10)) << "over the HUD the release is not the world's";
    EXPECT_EQ(tower->GetInfo().Rotation(), 0);
    mHud.mClaimsPointer = false;
    EXPECT_TRUE(mMode->OnMouseUp(2, 10, 10));
    EXPECT_EQ(tower->GetInfo().Rotation(), 3) << "a right click turns the selected building";
    EXPECT_TRUE(mMode->OnMouseUp(1, 10, 10));
    EXPECT_EQ(mMode->GetSelectedBuilding(), tower) << "the middle button does nothing";
    EXPECT_TRUE(mMode->OnMouseUp(0, 10, 10));
    EXPECT_EQ(mMode->GetSelectedBuilding(), nullptr) << "a left click over nothing deselects";

    // In build mode the right click turns the placement instead.
    mMode->SetBuildMode(true);
    mMode->SelectBuildType(kFarm, false, -1);
    mMode->StartPlacement();
    EXPECT_TRUE(mMode->OnMouseUp(2, 10, 10));
    EXPECT_EQ(mMode->GetPlacementBuilding()->GetInfo().Rotation(), 3);
}

// A wall piece being placed joins the walls already standing beside the pointer's cell: the
// standing pieces are the ones stamped into the map when they were built.
TEST_F(DomainModeTest, AWallBeingPlacedJoinsTheStandingWallsBesideIt)
{
    struct Neighbour
    {
        int dx;
        int dy;
        int type;
        int rotation;
    };
    struct Case
    {
        const char* what;
        std::vector<Neighbour> around;
        int type;      // the piece chosen
        int rotation;  // and its rotation
    };
    const Case cases[] = {
        {"nothing beside: the piece stays", {}, 17, 0},
        {"a first piece turned once to the east", {{1, 0, 17, 1}}, 17, 1},
        {"the same with a wall to the south", {{1, 0, 17, 1}, {0, 1, 18, 0}}, 19, 1},
        {"a third piece unturned to the west", {{-1, 0, 19, 0}}, 17, 3},
        // A line piece stands on the three cells east of its anchor: one of them north.
        {"a line piece turned twice to the north", {{-1, -1, kWall, 2}}, 17, 2},
    };
    int32_t id = 300;
    int x = mMap->GetMargin() + 6;
    const int y = mMap->GetMargin() + 12;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const Neighbour& n : c.around)
            ASSERT_NE(Add(n.type, x + n.dx, y + n.dy, ++id, n.rotation), nullptr);
        mMode->SetBuildMode(true);
        mMode->SelectBuildType(17, false, -1);
        mMode->StartPlacement();
        mMode->SetPointerCell(static_cast<int16_t>(x), static_cast<int16_t>(y));
        mMode->SnapWallPiece();
        EXPECT_EQ(mMode->GetBuildType(), c.type);
        ASSERT_NE(mMode->GetPlacementBuilding(), nullptr);
        EXPECT_EQ(mMode->GetPlacementBuilding()->GetInfo().type, c.type);
        EXPECT_EQ(mMode->GetPlacementBuilding()->GetInfo().Rotation(), c.rotation);
        mMode->SetBuildMode(false);
        x += 6;
    }
}

// The server's word that an upgrade started (4062) gives the building its new type in place; the
// selection stays on the building the player chose, whichever building was upgraded.
TEST_F(DomainModeTest, AnUpgradeReplyChangesOnlyTheUpgradedBuilding)
{
    ConnectWithFarmSelectedLast();
    if (HasFatalFailure())
        return;
    const int margin = mMap->GetMargin();
    const auto upgrade = [this](int32_t id, uint16_t result, uint8_t type) {
        mConnection->Feed(NetBody(DomainMsg::kUpgradeBuilding).U32(static_cast<uint32_t>(id)).U16(result).U8(type).Get());
        Step(0.0f);
    };
    const auto count = [this](int32_t territory, int32_t id) {
        const std::deque<CBuilding>* list = mMode->GetNation()->GetTerritoryBuildings(false, territory);
        return std::count_if(list->begin(), list->end(), [id](const CBuilding& b) { return b.GetInfo().id == id; });
    };

    upgrade(81, 0, kType15);
    const CBuilding* upgraded = mMode->GetNation()->FindBuilding(81);
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->GetInfo().type, kType15);
    EXPECT_EQ(count(0, 81), 1);
    ASSERT_NE(mMode->GetSelectedBuilding(), nullptr);
    EXPECT_EQ(mMode->GetSelectedBuilding()->GetInfo().id, 83) << "the farm stays selected";
    EXPECT_EQ(mMode->GetSelectedBuilding()->GetInfo().type, kFarm);
    mSent.clear();
    mMode->SelectBuilding(nullptr, false);
    EXPECT_TRUE(mSent.empty()) << "the untouched farm has no turn to tell";

    // A refused upgrade changes nothing.
    mMode->SelectBuilding(mMode->GetNation()->FindBuilding(82), false);
    upgrade(82, 2, kType16);
    EXPECT_EQ(mMode->GetNation()->FindBuilding(82)->GetInfo().type, kTower);
    EXPECT_EQ(mMode->GetSelectedBuilding(), mMode->GetNation()->FindBuilding(82));

    // The selected building itself: still selected, with its new type.
    upgrade(82, 0, kType16);
    ASSERT_NE(mMode->GetSelectedBuilding(), nullptr);
    EXPECT_EQ(mMode->GetSelectedBuilding()->GetInfo().id, 82);
    EXPECT_EQ(mMode->GetSelectedBuilding()->GetInfo().type, kType16);

    // A building of a territory not on the map is left to that territory's next load: no second
    // record of it, no model and no footprint on the map shown.
    ASSERT_NE(mMode->GetNation()->AddBuilding(Building(kTower, margin + 20, margin + 20, 84, 3), false), nullptr);
    const size_t modelsBefore = mDisplay.mCreated.size();
    upgrade(84, 0, kType15);
    EXPECT_EQ(count(3, 84), 1);
    EXPECT_EQ(mDisplay.mCreated.size(), modelsBefore);
    EXPECT_EQ(mMap->GetCell(margin + 20, margin + 20)->mFlags & kMapBlockedGround, 0);
    EXPECT_EQ(mMode->GetSelectedBuilding()->GetInfo().id, 82);
}

// The realm's word that a building was sold (4011) removes it; the list's last building moves into
// its place, and a selection on that building follows it.
TEST_F(DomainModeTest, ASoldBuildingLeavesTheSelectionOnTheBuildingChosen)
{
    ConnectWithFarmSelectedLast();
    if (HasFatalFailure())
        return;
    const auto sold = [this](int32_t id) {
        mConnection->Feed(NetBody(DomainMsg::kSellBuilding).U32(static_cast<uint32_t>(id)).Get());
        Step(0.0f);
    };

    sold(81);
    EXPECT_EQ(mMode->GetNation()->FindBuilding(81), nullptr);
    ASSERT_NE(mMode->GetNation()->FindBuilding(83), nullptr);
    EXPECT_EQ(mMode->GetSelectedBuilding(), mMode->GetNation()->FindBuilding(83));

    sold(83);
    EXPECT_EQ(mMode->GetNation()->FindBuilding(83), nullptr);
    EXPECT_EQ(mMode->GetSelectedBuilding(), nullptr);
    EXPECT_NE(mMode->GetNation()->FindBuilding(82), nullptr);
}

// Clearing the nation: refused while a permanent building anywhere is damaged, asked before, and
// the realm's answer (4070) either empties every territory or, refused, keeps them.
TEST_F(DomainModeTest, ClearingTheNationIsAskedAndFollowsTheServersAnswer)
{
    Connect();
    const int margin = mMap->GetMargin();
    BuildingInfo damaged = Building(4, margin + 5, margin + 5, 61, 2);
    damaged.damage = 10.0f;
    ASSERT_NE(mMode->GetNation()->AddBuilding(damaged, false), nullptr);
    EXPECT_FALSE(mMode->ClearNation());
    EXPECT_EQ(mMode->mChat, (std::vector<std::string>{"$General.Chat.Messages.Cannot Clear Buildings"}));
    EXPECT_TRUE(mMode->mBoxes.empty());

    mMode->GetNation()->FindBuilding(61)->GetInfo().damage = 0.0f;
    CBuilding* tower = Add(kTower, margin + 8, margin + 8, 62);
    mMode->SelectBuilding(tower, false);
    mMode->mAnswer = CVeskDomain::kCommandCancel;
    EXPECT_FALSE(mMode->ClearNation());
    EXPECT_EQ(mMode->mBoxes, (std::vector<std::string>{"$Domain.Clear Nation | $Domain.Clear Text | $Domain.CLEAR"}));
    EXPECT_TRUE(mSent.empty()) << "cancelled";

    mMode->mAnswer = CVeskDomain::kCommandOk;
    EXPECT_TRUE(mMode->ClearNation());
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kClearBuildings}));

    // Refused: everything stays.
    mConnection->Feed(NetBody(DomainMsg::kClearBuildings).U32(0).Get());
    Step(0.0f);
    EXPECT_NE(mMode->GetNation()->FindBuilding(61), nullptr);
    EXPECT_EQ(mMode->GetSelectedBuilding(), tower);
    // Done: every territory is empty, and the selection goes with the tower, told to nobody.
    mSent.clear();
    mConnection->Feed(NetBody(DomainMsg::kClearBuildings).U32(1).Get());
    Step(0.0f);
    EXPECT_EQ(mMode->GetNation()->FindBuilding(61), nullptr);
    EXPECT_EQ(mMode->GetNation()->FindBuilding(62), nullptr);
    EXPECT_EQ(mMode->GetSelectedBuilding(), nullptr);
    EXPECT_TRUE(mSent.empty());
    EXPECT_EQ(mHud.mCalls.back(), "territory 0");
}

// The mode's own commands: a battle start closes the HUD first, the store command opens the HUD's
// store on its credits tab (and is never passed up as a web link), the chat command opens the chat
// line, its twin is swallowed; a territory that is not the nation's is never sent to the safe lands.
TEST_F(DomainModeTest, TheModesCommandsAndARefusedSafeLandsMove)
{
    KeyChatBox box;
    ScopedGlobal<IChatBox*> savedBox(gChatBox);
    gChatBox = &box;
    mMode->HandleCommand(CVeskDomain::kCommandStartBattle, nullptr);
    EXPECT_EQ(mHud.mCalls, (std::vector<std::string>{"close 0"}));
    mHud.mCalls.clear();
    CommandRecorder above;
    mMode->SetSuperCommander(&above);
    mMode->HandleCommand(CVeskGame::kCommandStore, nullptr);
    EXPECT_EQ(mHud.mCalls, (std::vector<std::string>{"command STOR"}));
    mMode->SetHud(nullptr);
    mMode->HandleCommand(CVeskGame::kCommandStore, nullptr); // no HUD: nothing to open
    mMode->SetHud(&mHud);
    mMode->SetSuperCommander(nullptr);
    EXPECT_EQ(mHud.mCalls.size(), 1u);
    EXPECT_TRUE(above.mCommands.empty()) << "the store command never climbs to the application's web link";
    EXPECT_EQ(mMode->HandleCommand(CVeskDomain::kCommandChat, nullptr), 1);
    EXPECT_EQ(box.mCalls, (std::vector<std::string>{"open "}));
    EXPECT_EQ(mMode->HandleCommand(CVeskDomain::kCommandChatToo, nullptr), 1);
    EXPECT_EQ(box.mCalls.size(), 1u);
    gChatBox = nullptr;
    EXPECT_EQ(mMode->HandleCommand(CVeskDomain::kCommandChat, nullptr), 1) << "no chat box: nothing to open";

    Connect();
    for (const int32_t territory : {-1, CVeskDomain::kTerritoryCount})
    {
        int32_t gold = -1, wood = -1, stone = -1;
        mMode->MoveTerritoryToSafeLands(territory, gold, wood, stone);
        EXPECT_EQ(gold + wood + stone, 0) << territory;
    }
    EXPECT_TRUE(mSent.empty());
}

// Each domain key and what it does: a HUD command with its code, or a building of its kind
// brought up (handled even when the map holds none); the destroy and raid keys are not the map's.
TEST_F(DomainModeTest, EachDomainHotkeyReachesItsHudCommandOrBuilding)
{
    struct Case
    {
        DomainHotkey hotkey;
        const char* hud; // the HUD command, or null for a building kind
    };
    const Case cases[] = {
        {DomainHotkey::War, "command warS"},
        {DomainHotkey::BuildMode, "command bldS"},
        {DomainHotkey::Stronghold, nullptr},
        {DomainHotkey::University, nullptr},
        {DomainHotkey::PigeonRoost, nullptr},
        {DomainHotkey::Market, nullptr},
        {DomainHotkey::Keep, nullptr},
        {DomainHotkey::Temple, nullptr},
        {DomainHotkey::UnitManagementScreen, "command untS"},
        {DomainHotkey::PeasantManagement, "command pmnS"},
        {DomainHotkey::Social, "command SOCI"},
        {DomainHotkey::ItemShop, "command ITEM"},
        {DomainHotkey::Espionage, "command ESPI"},
        {DomainHotkey::GuildCreation, "command GLDB"},
        {DomainHotkey::QuestMap, "command QUST"},
    };
    CHotkeys& hotkeys = mMode->GetHotkeys();
    for (int k = 0; k < kDomainHotkeyCount; ++k)
        hotkeys.SetKey(static_cast<DomainHotkey>(k), 'A' + k);
    for (const Case& c : cases)
    {
        const int key = hotkeys.GetKey(c.hotkey);
        SCOPED_TRACE(key);
        mHud.mCalls.clear();
        EXPECT_TRUE(mMode->HandleDomainHotkey(key));
        EXPECT_EQ(mHud.mCalls, c.hud ? std::vector<std::string>{c.hud} : std::vector<std::string>{});
    }
    for (const DomainHotkey unused : {DomainHotkey::DestroyBuilding, DomainHotkey::Raid})
        EXPECT_FALSE(mMode->HandleDomainHotkey(hotkeys.GetKey(unused)));
    EXPECT_FALSE(mMode->HandleDomainHotkey(0)) << "an unset key";

    // One key on two: the first in the order acts.
    hotkeys.SetKey(DomainHotkey::QuestMap, hotkeys.GetKey(DomainHotkey::War));
    mHud.mCalls.clear();
    EXPECT_TRUE(mMode->HandleDomainHotkey(hotkeys.GetKey(DomainHotkey::War)));
    EXPECT_EQ(mHud.mCalls, std::vector<std::string>{"command warS"});
}

// The server's build, upgrade and sale replies decide which cells a new building may take: a
// built mine's two-by-two ground is taken, an upgrade to a one-cell type frees all but its anchor,
// a sale frees it all. The placement being moved stays through every reply.
TEST_F(DomainModeTest, PlacementFollowsTheGroundTheServersRepliesTakeAndFree)
{
    Connect();
    const int margin = mMap->GetMargin();
    const int x = margin + 12;
    const int y = margin + 14;
    mMode->SetBuildMode(true);
    mMode->SelectBuildType(kMine, false, -1);
    mMode->StartPlacement();
    ASSERT_NE(mMode->GetPlacementBuilding(), nullptr);
    mMode->GetPlacementBuilding()->SetCell(x, y);
    mMode->PlaceBuilding();
    ASSERT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kBuild}));

    const auto reply = [this](const std::vector<uint8_t>& body) {
        mConnection->Feed(body);
        Step(0.0f);
    };
    // The result code of each probe before the reply to the build, after it, after the upgrade
    // and after the sale.
    constexpr int32_t kFree = 0;
    constexpr int32_t kTaken = 2;
    constexpr int32_t kTooClose = 7;
    struct Probe
    {
        const char* what;
        int type;
        int dx;
        int dy;
        int32_t built;
        int32_t upgraded;
    };
    const Probe probes[] = {
        {"a farm on the anchor", kFarm, 0, 0, kTaken, kTaken},
        {"a farm on the far corner", kFarm, 1, -1, kTaken, kFree},
        {"a farm on the east cell", kFarm, 1, 0, kTaken, kFree},
        {"a farm just east", kFarm, 2, 0, kTooClose, kFree},
        {"a farm just south", kFarm, 0, 1, kTooClose, kFree},
        {"a mine overlapping the anchor", kMine, -1, 1, kTaken, kTaken},
        {"a mine just east", kMine, 2, 0, kTooClose, kFree},
    };
    const auto expect = [&](const char* stage, int32_t Probe::*column, int32_t all) {
        SCOPED_TRACE(stage);
        for (const Probe& p : probes)
        {
            const int32_t wanted = column ? p.*column : all;
            EXPECT_EQ(mMode->CanPlace(p.type, x + p.dx, y + p.dy, 0), wanted == kFree) << p.what;
            EXPECT_EQ(mMode->GetLastPlacementResult(), wanted) << p.what;
        }
        ASSERT_NE(mMode->GetPlacementBuilding(), nullptr);
        EXPECT_EQ(mMode->GetBuildType(), kMine);
        EXPECT_TRUE(mMode->IsBuildMode());
    };
    expect("asked only", nullptr, kFree);
    reply(NetBody(DomainMsg::kBuild).U16(kMine).U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y)).U8(0).U8(0)
              .F32(1.0f).U32(70).Get());
    ASSERT_NE(mMode->GetNation()->FindBuilding(70), nullptr);
    expect("built", &Probe::built, 0);
    reply(NetBody(DomainMsg::kUpgradeBuilding).U32(70).U16(0).U8(kType15).Get());
    ASSERT_NE(mMode->GetNation()->FindBuilding(70), nullptr);
    EXPECT_EQ(mMode->GetNation()->FindBuilding(70)->GetInfo().type, kType15);
    expect("upgraded", &Probe::upgraded, 0);
    reply(NetBody(DomainMsg::kSellBuilding).U32(70).Get());
    EXPECT_EQ(mMode->GetNation()->FindBuilding(70), nullptr);
    expect("sold", nullptr, kFree);
}

// Territory replies the mode did not ask for, or for a territory that is not the nation's, leave
// the map shown, its selection, build mode and the pending request alone; the asked-for territory
// that is already shown and unchanged keeps the selection on the same building.
TEST_F(DomainModeTest, TerritoryRepliesOutOfTurnLeaveTheMapShownAlone)
{
    Connect();
    const int margin = mMap->GetMargin();
    CBuilding* tower = Add(kTower, margin + 5, margin + 10, 81);
    Add(kFarm, margin + 9, margin + 10, 82);
    ASSERT_NE(tower, nullptr);
    mMode->SelectBuilding(tower, false);

    for (const int32_t territory : {-1, CVeskDomain::kTerritoryCount})
    {
        mHud.mCalls.clear();
        mMode->OnTerritoryReceived(territory, true);
        EXPECT_TRUE(mHud.mCalls.empty()) << territory;
        EXPECT_EQ(mMode->GetSelectedBuilding(), tower) << territory;
    }

    // Another territory's reply while none was asked for: only its button and loaded mark.
    mHud.mCalls.clear();
    mMode->OnTerritoryReceived(3, true);
    EXPECT_EQ(mHud.mCalls, (std::vector<std::string>{"territory 3"}));
    EXPECT_TRUE(mMode->IsTerritoryLoaded(3));
    EXPECT_EQ(mMode->GetNation()->GetCurrentTerritory(), 0);
    EXPECT_EQ(mMode->GetSelectedBuilding(), tower);

    // The same while placing, with territory 3 asked for: the request waits for its own reply.
    mMode->SetBuildMode(true);
    mMode->SelectBuildType(kFarm, false, -1);
    mMode->StartPlacement();
    mMode->ChangeTerritory(3, false);
    ASSERT_EQ(mMode->GetRequestedTerritory(), 3);
    mMode->OnTerritoryReceived(5, true);
    EXPECT_EQ(mMode->GetRequestedTerritory(), 3);
    EXPECT_TRUE(mMode->IsBuildMode());
    EXPECT_NE(mMode->GetPlacementBuilding(), nullptr);
    EXPECT_EQ(mMode->GetNation()->GetCurrentTerritory(), 0);
    mMode->SetBuildMode(false);

    // The territory shown asked for again and unchanged: no reload, the tower selected again.
    mMode->SelectBuilding(tower, false);
    mMode->ChangeTerritory(0, true);
    ASSERT_EQ(mMode->GetRequestedTerritory(), 0);
    mHud.mCalls.clear();
    mMode->OnTerritoryReceived(0, false);
    EXPECT_EQ(mMode->GetRequestedTerritory(), -1);
    EXPECT_EQ(mMode->GetSelectedBuilding(), mMode->GetNation()->FindBuilding(81));
    EXPECT_EQ(mHud.mCalls, (std::vector<std::string>{"options 81", "territory 0"}));
    EXPECT_TRUE(mHud.mOptions);
    EXPECT_TRUE(mMode->IsSquareShown());
    EXPECT_EQ(mMode->GetSquareColour(), CVeskDomain::kColourSelected);
}

// The server's reply to a gift placement chooses the gift's piece again while a gift of its family
// is left (the placement being moved is kept), and ends the placement once none is.
TEST_F(DomainModeTest, TheReplyToAGiftPlacementKeepsThePieceOnlyWhileAGiftIsLeft)
{
    Connect();
    const int margin = mMap->GetMargin();
    struct Case
    {
        const char* what;
        std::vector<GiftRecord> left; // the gifts when the reply arrives
        int32_t type;                 // the chosen type after it
    };
    const Case cases[] = {
        {"the wall gift is left", {{41, kMine, {}, 1.5f}, {42, 18, {}, 2.5f}}, 17},
        {"only a gift of another family", {{41, kMine, {}, 1.5f}}, -1},
        {"no gift", {}, -1},
    };
    int x = margin + 6;
    int32_t id = 500;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const GiftRecord gifts[] = {{41, kMine, {}, 1.5f}, {42, 18, {}, 2.5f}};
        mMode->GetNation()->SetGifts(gifts);
        mMode->SetBuildMode(true);
        mMode->SelectBuildType(17, false, -1);
        mMode->StartPlacement();
        ASSERT_NE(mMode->GetPlacementBuilding(), nullptr);
        mMode->GetPlacementBuilding()->SetCell(x, margin + 12);
        mSent.clear();
        mMode->PlaceBuilding();
        ASSERT_EQ(SentIds(), (std::vector<uint32_t>{DomainMsg::kBuildGift}));
        ASSERT_TRUE(mMode->IsPlacingGift());
        const CBuilding* placement = mMode->GetPlacementBuilding();

        mMode->GetNation()->SetGifts(c.left);
        mConnection->Feed(NetBody(DomainMsg::kBuild).U16(17).U16(static_cast<uint16_t>(x)).U16(margin + 12).U8(0).U8(0)
                              .F32(1.0f).U32(static_cast<uint32_t>(++id)).Get());
        Step(0.0f);
        EXPECT_NE(mMode->GetNation()->FindBuilding(id), nullptr);
        EXPECT_EQ(mMode->GetBuildType(), c.type);
        EXPECT_FALSE(mMode->IsPlacingGift());
        if (c.type >= 0)
            EXPECT_EQ(mMode->GetPlacementBuilding(), placement) << "the same placement goes on";
        else
            EXPECT_EQ(mMode->GetPlacementBuilding(), nullptr);
        EXPECT_TRUE(mMode->IsBuildMode());
        mMode->SetBuildMode(false);
        x += 6;
    }
}

// A wall sold by the server no longer draws the piece being placed beside it.
TEST_F(DomainModeTest, AWallPlacedBesideASoldWallNoLongerJoinsIt)
{
    Connect();
    const int x = mMap->GetMargin() + 10;
    const int y = mMap->GetMargin() + 12;
    ASSERT_NE(Add(17, x + 1, y, 401, 1), nullptr);
    const auto snapped = [&] {
        mMode->SetBuildMode(true);
        mMode->SelectBuildType(17, false, -1);
        mMode->StartPlacement();
        mMode->SetPointerCell(static_cast<int16_t>(x), static_cast<int16_t>(y));
        mMode->SnapWallPiece();
        const CBuilding* placement = mMode->GetPlacementBuilding();
        const std::pair<int, int> result{mMode->GetBuildType(), placement ? placement->GetInfo().Rotation() : -1};
        mMode->SetBuildMode(false);
        return result;
    };
    EXPECT_EQ(snapped(), (std::pair<int, int>{17, 1})) << "joined to the standing wall";
    mConnection->Feed(NetBody(DomainMsg::kSellBuilding).U32(401).Get());
    Step(0.0f);
    ASSERT_EQ(mMode->GetNation()->FindBuilding(401), nullptr);
    EXPECT_EQ(snapped(), (std::pair<int, int>{17, 0})) << "nothing beside any more";
}
