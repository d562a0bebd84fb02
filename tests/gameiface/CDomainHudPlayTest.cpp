// The domain HUD over a domain mode whose messages go to a scripted connection, played through
// the window: the territory buttons and the location prompt, moving a territory between Safe
// Lands and Wilderness from the keep's options, the upgrade and market options, leaving the game,
// results and commands passed on, the prerequisites of wars, quests, the item shop and the army,
// and the loading box as drawn.
#include "source/gameiface/CBuildingOptionsList.h"

#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/NetBody.h"
#include "tools/writers/BuildingOptionTableWriter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
constexpr int32_t kCmdOk = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int32_t kCmdSafe = 910;
constexpr int32_t kCmdWilderness = 911;
constexpr int32_t kCmdLeave = 100;
constexpr int32_t kCmdExit = 910;
constexpr int32_t kCmdUpgrade = 1104;
constexpr int kKeepType = 6;
constexpr int kMarketType = 4;
constexpr int kBarracksType = 5;
constexpr int kQuestType = 14;
constexpr uint32_t kUnplaced = 0xFFFFFFFFu;

// The application of these tests: records what the HUD asks of it instead of quitting or
// switching modes.
class RecordingApp final : public dialogtest::TestApp
{
public:
    int HandleCommand(int command, void*) override
    {
        mCommands.push_back(command);
        return 1;
    }
    void KillGameMode() override { ++mKills; }
    void StartBattleMode() override { ++mBattles; }

    std::vector<int> mCommands;
    int mKills = 0;
    int mBattles = 0;
};

// What one message box showed.
struct Box
{
    std::string subject;
    std::string body;
    std::vector<int32_t> commands; // of the shown buttons, in order
};
} // namespace

class CDomainHudPlayTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mRecordingApp.mBox = &mBox;
        mRecordingApp.mManager = &mManager;
        LoadTexts({{"Gui", "Domain", "Territory Location", "Where?"},
                   {"Gui", "Domain", "Move Territory", "Move"},
                   {"Gui", "Domain", "Move Warning", "To the Safe Lands?"},
                   {"Gui", "Domain", "Move Wilderness Warning", "To the Wilderness?"},
                   {"Gui", "Domain", "Resource Refund", "Refund"},
                   {"Gui", "Domain", "Move Refund", "Back: #gold# gold #wood# wood #stone# stone"},
                   {"Gui", "Error", "Prereq Not Met", "Not yet"},
                   {"Gui", "Common", "Exit", "Leave"},
                   {"Gui", "BattleFinder.Tournaments", "In Tournament", "Entered"},
                   {"General", "Common", "Safe Lands", "Safe"},
                   {"General", "Common", "Wilderness", "Wild"}});
        std::filesystem::create_directories("gui/HUD");
        ASSERT_TRUE(WriterSaveBytes(CBuildingOptionsList::kLayout, BuildBuildingOptionsLayout()));
        // The keep offers its upgrade and its move; its move button is relabelled by where it lies.
        BuildingOptionWriterRecord keep;
        keep.mTypeId = CodeOf(kKeepType);
        keep.mOptions[0] = {"Upgrade", "", 2, kCmdUpgrade, "", {}};
        keep.mOptions[1] = {"Wilderness move", "", 1, 1107, "", {}};
        // The market's one option asks for the market.
        BuildingOptionWriterRecord market;
        market.mTypeId = CodeOf(kMarketType);
        market.mOptions[0] = {"Market", "", 'TRAD', CDomainHud::kCmdCode, "", {}};
        ASSERT_TRUE(WriterSaveBytes(BuildingOptionTable::kFileName, BuildBuildingOptionTable({keep, market})));
        // The capital, a Safe Lands territory, a Wilderness one and one not placed yet.
        NationInfo& nation = mNationData.Record();
        for (TerritoryInfo& territory : nation.mTerritories)
            territory.mapId = 0;
        nation.mTerritories[0].mapId = 'TCAP';
        nation.mTerritories[1].mapId = 'T001';
        nation.mTerritories[2].mapId = 'W002';
        nation.mTerritories[3].mapId = kUnplaced;
    }
    void TearDown() override
    {
        if (mHud != nullptr)
            mHud->SetSuperCommander(nullptr);
        DomainDialogTest::TearDown();
    }

    // The HUD under the display root, reporting to `mAbove`, its buttons refreshed for the
    // capital.
    CDomainHud& Hud()
    {
        CDomainHud& hud = MakeHud(true);
        hud.SetSuperCommander(&mAbove);
        hud.RefreshTerritoryButtons(0);
        mHarness.RunFrames(2);
        return hud;
    }

    // Once a box is up, presses its button of the first command (its first button when none has
    // it), then does the same for the next box with the rest; each box is kept in `shown`. A box
    // beyond the commands is kept too and closed by its first button, so the run always ends.
    void Answer(std::vector<int32_t> commands, std::vector<Box>* shown)
    {
        mHarness.Wait(3);
        mHarness.Do([this, commands, shown] {
            const MessageInfo* const info = mBox.GetQueued(0);
            if (info == nullptr || dynamic_cast<WMessageBoxScreen*>(mManager.GetCurrentScreen()) == nullptr)
                return;
            Box box;
            box.subject = CurrentText(kMessageSubjectId);
            box.body = CurrentText(kMessageBodyId);
            int pressed = 0;
            for (int i = 0; i < info->mButtonCount; ++i)
            {
                if (info->mButtons[i].mLabel == nullptr || info->mButtons[i].mCommand == 0)
                    continue;
                if (!commands.empty() && info->mButtons[i].mCommand == commands.front())
                    pressed = i;
                box.commands.push_back(info->mButtons[i].mCommand);
            }
            shown->push_back(box);
            mHarness.ClickById(kMessageButton0Id + pressed);
            Answer(commands.empty() ? commands : std::vector<int32_t>(commands.begin() + 1, commands.end()), shown);
        });
    }
    // Runs the steps already scripted, answering the boxes they show with `commands`; the boxes.
    std::vector<Box> RunAnswering(std::vector<int32_t> commands)
    {
        std::vector<Box> shown;
        Answer(std::move(commands), &shown);
        mHarness.Wait(2);
        EXPECT_TRUE(mHarness.RunScript());
        EXPECT_EQ(mManager.GetCurrentScreen(), nullptr) << "every box answered";
        gCDomainNetIO->Update(0.0f);
        return shown;
    }
    // `step` inside a frame.
    std::vector<Box> Play(const std::function<void()>& step, std::vector<int32_t> commands = {})
    {
        mSent.clear();
        mHarness.Do(step);
        return RunAnswering(std::move(commands));
    }
    // A click on the graphic with this id.
    std::vector<Box> Click(int32_t id, std::vector<int32_t> commands = {})
    {
        mSent.clear();
        mHarness.ClickById(id);
        return RunAnswering(std::move(commands));
    }
    WGraphic2D* Widget(int32_t id) const { return dynamic_cast<WGraphic2D*>(mHud->FindChildByID(id)); }
    static std::vector<uint8_t> Message(uint32_t id, int32_t first, int32_t second)
    {
        return NetBody(id).U32(static_cast<uint32_t>(first)).U32(static_cast<uint32_t>(second));
    }
    static std::vector<uint8_t> Message(uint32_t id, int32_t value) { return NetBody(id).U32(static_cast<uint32_t>(value)); }
    int32_t Count(const std::vector<uint8_t>& body) const { return CountSent(mSent, body); }

    CommandRecorder mAbove{true};
    // The recording application stands in for the fixture's while a test runs.
    ScopedGlobal<WPolyDumper*> mPolyDumper{gPolyDumper};
    ScopedGlobal<WApplication*> mMasterApp{WApplication::cMasterApp};
    RecordingApp mRecordingApp;
};

TEST_F(CDomainHudPlayTest, TerritoryButtonsShowPlacedTerritoriesWithWhereTheyLie)
{
    CDomainHud& hud = Hud();
    const bool shown[CDomainHud::kTerritoryCount] = {true, true, true, true, false, false, false, false, false};
    for (int i = 0; i < CDomainHud::kTerritoryCount; ++i)
        EXPECT_EQ(Widget(static_cast<int32_t>(CDomainHud::kTerritoryButtonIds[i]))->IsVisible(), shown[i]) << i;
    EXPECT_FALSE(Widget('ctbt')->IsEnabled()) << "the current territory";
    EXPECT_TRUE(Widget('t2bt')->IsEnabled());

    // The tooltip of the refreshed territory tells where it lies; the capital has none.
    struct Case
    {
        int32_t territory;
        int32_t button;
        const char* tip;
    };
    const Case cases[] = {{1, 't1bt', "Safe"}, {2, 't2bt', "Wild"}, {3, 't3bt', "Wild"}, {0, 'ctbt', ""}};
    for (const Case& c : cases)
    {
        hud.RefreshTerritoryButtons(c.territory);
        EXPECT_EQ(HelpTextOf(Widget(c.button)), c.tip) << c.territory;
    }
}

TEST_F(CDomainHudPlayTest, ClickingAPlacedTerritoryGoesThereAndAnUnplacedOneAsksWhereItLies)
{
    Hud();
    mHarness.ClickById('bnTR');
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    ASSERT_TRUE(Widget('mpid')->IsVisible()) << "the territory button opened the panel";

    struct Case
    {
        int32_t button;
        int32_t territory;
        std::vector<int32_t> answers;
        int boxes;
        int32_t location; // sent for the territory; -1: none
        bool requested;
    };
    const Case cases[] = {
        {'t1bt', 1, {}, 0, -1, true},
        {'t3bt', 3, {kCmdSafe}, 1, 0, true},
        {'t3bt', 3, {kCmdWilderness}, 1, 1, true},
        // The player may back out without deciding.
        {'t3bt', 3, {kCmdCancel}, 1, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.territory);
        mMode->GetNation()->SetCurrentTerritory(0);
        const std::vector<Box> boxes = Click(c.button, c.answers);
        ASSERT_EQ(static_cast<int>(boxes.size()), c.boxes);
        if (c.boxes > 0)
        {
            EXPECT_EQ(boxes[0].subject, "Where?");
            EXPECT_EQ(boxes[0].commands, (std::vector<int32_t>{kCmdSafe, kCmdWilderness, kCmdCancel}));
        }
        for (const int32_t choice : {0, 1})
            EXPECT_EQ(Count(Message(DomainMsg::kTerritoryLocation, c.territory, choice)), choice == c.location ? 1 : 0);
        EXPECT_EQ(Count(Message(DomainMsg::kCityInfo, c.territory)), c.requested ? 1 : 0);
    }
}

TEST_F(CDomainHudPlayTest, TheKeepsMoveTakesAWildernessTerritoryToTheSafeLandsWithARefundAndBack)
{
    CDomainHud& hud = Hud();
    NationInfo& nation = mNationData.Record();
    CBuilding* const keep = AddBuilding(kKeepType, 4, 55, 2);
    ASSERT_NE(keep, nullptr);
    struct Case
    {
        uint32_t before;
        std::vector<int32_t> answers;
        uint32_t after;
        std::vector<std::string> subjects;
        const char* body; // of the first box
        bool moved;
        bool refunded;
    };
    const Case cases[] = {
        {'W002', {kCmdCancel}, 'W002', {"Move"}, "To the Safe Lands?", false, false},
        {'W002', {kCmdOk, kCmdOk}, 'T002', {"Move", "Refund"}, "To the Safe Lands?", true, true},
        {'T002', {kCmdCancel}, 'T002', {"Move"}, "To the Wilderness?", false, false},
        // The new code of a territory going to the Wilderness comes with the nation information.
        {'T002', {kCmdOk}, 'T002', {"Move"}, "To the Wilderness?", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body + std::to_string(c.answers.size()));
        nation.mTerritories[2].mapId = c.before;
        mMode->GetNation()->SetCurrentTerritory(2);
        hud.ShowBuildingOptions(keep->GetInfo());
        WSpriteButton* const move = hud.GetBuildingOptions()->Button(1);
        ASSERT_TRUE(move != nullptr && move->IsVisible());
        const std::vector<Box> boxes = Click(move->GetID(), c.answers);
        std::vector<std::string> subjects;
        for (const Box& box : boxes)
            subjects.push_back(box.subject);
        EXPECT_EQ(subjects, c.subjects);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].body, c.body);
        EXPECT_EQ(boxes[0].commands, (std::vector<int32_t>{kCmdOk, kCmdCancel}));
        if (c.refunded)
        {
            EXPECT_EQ(boxes[1].body, "Back: 0 gold 0 wood 0 stone");
        }
        EXPECT_EQ(nation.mTerritories[2].mapId, c.after);
        EXPECT_EQ(Count(Message(DomainMsg::kMoveToSafeLands, 2)), c.refunded ? 1 : 0);
        EXPECT_EQ(Count(Message(DomainMsg::kTerritoryLocation, 2, 1)), c.moved ? 1 : 0);
        EXPECT_EQ(Count(NetBody(DomainMsg::kNationInfo)), c.moved ? 1 : 0);
        // The territory is loaded afresh from the capital's side.
        EXPECT_EQ(Count(Message(DomainMsg::kCityInfo, 2)), c.moved ? 1 : 0);
        EXPECT_EQ(mMode->GetNation()->GetCurrentTerritory(), c.moved ? 0 : 2);
        if (c.refunded)
        {
            EXPECT_EQ(HelpTextOf(Widget('t2bt')), "Safe") << "the button tells the new place";
            EXPECT_TRUE(Widget('t2bt')->IsEnabled());
        }
    }
}

TEST_F(CDomainHudPlayTest, TheUpgradeOptionAsksForTheSelectedBuilding)
{
    CDomainHud& hud = Hud();
    CBuilding* const keep = AddBuilding(kKeepType, 4, 77, 0);
    ASSERT_NE(keep, nullptr);
    hud.ShowBuildingOptions(keep->GetInfo());
    WSpriteButton* const upgrade = hud.GetBuildingOptions()->Button(0);
    ASSERT_TRUE(upgrade != nullptr && upgrade->IsVisible() && upgrade->IsEnabled());

    // Nothing selected: nothing to upgrade.
    Click(upgrade->GetID());
    EXPECT_EQ(Count(Message(DomainMsg::kUpgradeBuilding, 77, 2)), 0);
    mMode->SelectBuilding(keep, false);
    Click(upgrade->GetID());
    EXPECT_EQ(Count(Message(DomainMsg::kUpgradeBuilding, 77, 2)), 1);
    mMode->SelectBuilding(nullptr, false);
}

TEST_F(CDomainHudPlayTest, TheMarketOptionAsksToEnterOnceAndStaysOffUntilTheServerAnswers)
{
    CDomainHud& hud = Hud();
    CBuilding* const market = AddBuilding(kMarketType, 6, 88, 0);
    ASSERT_NE(market, nullptr);
    hud.ShowBuildingOptions(market->GetInfo());
    WSpriteButton* const button = hud.GetBuildingOptions()->Button(0);
    ASSERT_TRUE(button != nullptr && button->IsVisible() && button->IsEnabled());
    Click(button->GetID());
    std::vector<uint32_t> trade;
    for (const uint32_t id : SentIds())
        if (id == DomainMsg::kEnterTrade || id == DomainMsg::kExitTrade)
            trade.push_back(id);
    EXPECT_EQ(trade, std::vector<uint32_t>{DomainMsg::kEnterTrade});
    EXPECT_FALSE(button->IsEnabled());
    // Selecting the market again while the request is out keeps the option off.
    hud.ShowBuildingOptions(market->GetInfo());
    EXPECT_TRUE(button->IsVisible());
    EXPECT_FALSE(button->IsEnabled());
}

TEST_F(CDomainHudPlayTest, LeavingAsksUnlessConfirmedAndWarnsAPlayerInATournament)
{
    Hud();
    // Leaving deletes the user's record: one the test did not make comes back afterwards.
    std::optional<UserInfo> savedUser;
    if (gUserInfo != nullptr)
        savedUser = *gUserInfo;
    // The mode makes its finder client on its first frames.
    mHarness.RunFrames(3);
    ASSERT_NE(gBattleFinderClient, nullptr);
    struct Case
    {
        const char* what;
        bool confirmed;
        bool inTournament;
        std::vector<int32_t> answers;
        std::vector<std::string> subjects;
        bool left;
    };
    const Case cases[] = {
        {"asked, stays", false, false, {kCmdCancel}, {"Leave"}, false},
        {"asked, leaves", false, false, {kCmdExit}, {"Leave"}, true},
        {"confirmed", true, false, {}, {}, true},
        {"in a tournament", false, true, {kCmdOk, kCmdExit}, {"Entered", "Leave"}, true},
        {"confirmed in a tournament", true, true, {kCmdOk}, {"Entered"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mMode->SetInTournament(c.inTournament);
        if (gUserInfo == nullptr)
            gUserInfo = new UserInfo();
        mRecordingApp.mCommands.clear();
        mRecordingApp.mKills = 0;
        mAbove.mCommands.clear();
        mAbove.mParams.clear();
        const std::vector<Box> boxes = Play(
            [&] {
                int32_t confirmed = c.confirmed ? 1 : 0;
                mHud->HandleCommand(kCmdLeave, &confirmed);
            },
            c.answers);
        std::vector<std::string> subjects;
        for (const Box& box : boxes)
            subjects.push_back(box.subject);
        EXPECT_EQ(subjects, c.subjects);
        EXPECT_EQ(Count(NetBody(DomainMsg::kExitGame)), c.left ? 1 : 0);
        EXPECT_EQ(gUserInfo == nullptr, c.left);
        EXPECT_EQ(mAbove.mParams, c.left ? std::vector<int32_t>{kCmdLeave} : std::vector<int32_t>{});
        EXPECT_EQ(mRecordingApp.mCommands, c.left ? std::vector<int>{kCmdLeave} : std::vector<int>{});
        EXPECT_EQ(mRecordingApp.mKills, c.left ? 1 : 0);
    }
    mMode->SetInTournament(false);
    if (savedUser.has_value())
    {
        DeleteUserInfo();
        gUserInfo = new UserInfo(*savedUser);
    }
}

TEST_F(CDomainHudPlayTest, ResultsCloseTheDialogABattleResultStartsItAndAppCommandsGoOn)
{
    CDomainHud& hud = Hud();
    auto* const dialog = new WMenuScreen(nullptr);
    hud.OpenDialog(dialog);
    int32_t battle = CDomainHud::kCmdBattle;
    hud.HandleCommand(WMenuScreen::kCmdReport, &battle);
    EXPECT_EQ(mRecordingApp.mBattles, 1);
    EXPECT_EQ(hud.DialogCount(), 1u) << "the dialog stays for the battle's return";

    // The mode's own result closes it as a dialog's button would.
    hud.CloseWithResult(33);
    EXPECT_EQ(hud.mLastDialogResult, 33);
    EXPECT_EQ(hud.DialogCount(), 0u);

    // The bug report goes to the application; a battle and the store go up towards the mode.
    struct Case
    {
        int command;
        std::vector<int> toApp;
        std::vector<int> up;
        std::vector<int32_t> upParams;
    };
    const Case cases[] = {
        {CDomainHud::kCmdBattle, {}, {WMenuScreen::kCmdReport}, {CDomainHud::kCmdBattle}},
        {1055, {1055}, {}, {}},
        {1056, {}, {1056}, {CommandRecorder::kNoParam}},
    };
    for (const Case& c : cases)
    {
        mRecordingApp.mCommands.clear();
        mAbove.mCommands.clear();
        mAbove.mParams.clear();
        hud.HandleCommand(c.command, nullptr);
        EXPECT_EQ(mRecordingApp.mCommands, c.toApp) << c.command;
        EXPECT_EQ(mAbove.mCommands, c.up) << c.command;
        EXPECT_EQ(mAbove.mParams, c.upParams) << c.command;
    }
    hud.Update();
}

TEST_F(CDomainHudPlayTest, WarsQuestsTheMarketAndTheArmyNeedTheirBuildings)
{
    CDomainHud& hud = Hud();
    struct Case
    {
        uint32_t code;
        std::vector<int> types; // of the buildings in the capital
        int32_t territory;
        int boxes;
        bool entersShop;
    };
    const Case cases[] = {
        {'warS', {}, 0, 1, false},
        {'warS', {kBarracksType}, 0, 1, false},
        {'QUST', {kQuestType}, 0, 1, false},
        // The quest map runs through the mode's screen manager; this mode has none.
        {'QUST', {kBarracksType, kQuestType}, 0, 0, false},
        // The server is asked all the same: its refusal or acceptance follows.
        {'ITEM', {}, 0, 1, true},
        // Without a keep in an outer territory the army stays closed, without a word.
        {'untS', {}, 2, 0, false},
    };
    int32_t id = 300;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.code), 4) + std::to_string(c.types.size()));
        mMode->GetNation()->ReleaseAll(true);
        for (const int type : c.types)
        {
            ++id;
            AddBuilding(type, 2 + static_cast<int>(id % 20), id, 0);
        }
        mMode->GetNation()->SetCurrentTerritory(c.territory);
        const std::vector<Box> boxes = Play([&] { Code(c.code); }, {kCmdOk});
        ASSERT_EQ(static_cast<int>(boxes.size()), c.boxes);
        if (c.boxes > 0)
        {
            EXPECT_EQ(boxes[0].subject, "Not yet");
            EXPECT_EQ(boxes[0].commands, std::vector<int32_t>{kCmdOk});
        }
        EXPECT_EQ(Count(NetBody(DomainMsg::kEnterItemShop)), c.entersShop ? 1 : 0);
        EXPECT_EQ(hud.DialogCount(), 0u);
    }
}

TEST_F(CDomainHudPlayTest, TheLoadingBoxIsDrawnWhileLoadingWithItsTextAndProgress)
{
    CDomainHud& hud = Hud();
    GlTestWindow& window = mHarness.GetWindow();
    auto draw = [&] {
        window.Begin2D(0x000000FF);
        hud.Render();
    };
    WGraphic2D* const box = Widget('nfoG');
    WGraphic2D* const bar = Widget('pbid');
    WGraphic2D* const text = Widget('conT');
    ASSERT_TRUE(box != nullptr && bar != nullptr && text != nullptr);
    float barRect[4] = {};
    bar->GetScreenRect(barRect);
    float textRect[4] = {};
    text->GetScreenRect(textRect);
    const int barY = static_cast<int>(barRect[1] + barRect[3] / 2.0f);
    auto barPixel = [&](float share) {
        return window.ReadPixel(static_cast<int>(barRect[0] + barRect[2] * share), barY);
    };
    // White glyph pixels along the text line.
    auto textPixels = [&] {
        int white = 0;
        for (int x = static_cast<int>(textRect[0]); x < static_cast<int>(textRect[0] + textRect[2]); ++x)
            for (int y = static_cast<int>(textRect[1]); y < static_cast<int>(textRect[1] + textRect[3]); ++y)
                white += ColoursNearRgb(window.ReadPixel(x, y), 0xFFFFFFFF, 8) ? 1 : 0;
        return white;
    };

    hud.ShowLoadingState(CVeskDomain::kRunning);
    draw();
    const uint32_t empty = barPixel(0.25f);
    EXPECT_TRUE(ColoursNearRgb(empty, 0x000000FF, 2)) << "hidden while running: " << DescribeColour(empty);

    hud.ShowLoadingState(CVeskDomain::kConnecting);
    hud.SetProgress(50.0f);
    draw();
    EXPECT_GT(textPixels(), 0) << "the login text";
    const uint32_t filled = barPixel(0.25f);
    const uint32_t rest = barPixel(0.75f);
    EXPECT_FALSE(ColoursNearRgb(filled, rest, 24)) << DescribeColour(filled) << " " << DescribeColour(rest);
    EXPECT_FALSE(ColoursNearRgb(filled, 0x000000FF, 24)) << DescribeColour(filled);

    // A failed login empties the text and the bar, keeping the box.
    hud.ShowLoadingState(CVeskDomain::kLoginFailed);
    EXPECT_FLOAT_EQ(hud.GetProgress(), 0.0f);
    draw();
    EXPECT_EQ(textPixels(), 0);
    EXPECT_TRUE(ColoursNearRgb(barPixel(0.25f), rest, 24)) << DescribeColour(barPixel(0.25f));

    hud.ShowLoadingState(CVeskDomain::kRunning);
    draw();
    EXPECT_TRUE(ColoursNearRgb(barPixel(0.25f), 0x000000FF, 2)) << "gone once the domain runs again";
}
