// The domain's army, advisor, university, peasant and quest dialogs reached as a player reaches
// them: the demo nation entered through the running program beside the test realm, each dialog
// opened with its HUD button and worked with clicks, the realm's answers shown.
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WBytes.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/CCreateUnitDialog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CModifyUnitDialog.h"
#include "source/gameiface/CPeasantManageDlg.h"
#include "source/gameiface/CQuestNodeSprite.h"
#include "source/gameiface/CQuestsDialog.h"
#include "source/gameiface/QuestMapRules.h"
#include "source/gameiface/CStatusBuildingsDialog.h"
#include "source/gameiface/CStatusManpowerDialog.h"
#include "source/gameiface/CStatusResourcesDialog.h"
#include "source/gameiface/CUnitManageDialog.h"
#include "source/gameiface/CUpgradeDialog.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/game/DemoNationRoad.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/QuestMapSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
class DomainAdvisorsRoadTest : public DemoNationRoadFixture
{
protected:
    template <typename Dialog>
    static Dialog* Top()
    {
        return Hud() != nullptr ? dynamic_cast<Dialog*>(Hud()->GetTopDialog()) : nullptr;
    }
    // Clicks the HUD's button and waits for its dialog.
    template <typename Dialog>
    Dialog* Open(int32_t button)
    {
        mPlayer.AddClickOn(button);
        PlaySteps();
        EXPECT_TRUE(RunUntil([] { return Top<Dialog>() != nullptr; }, 200)) << button;
        RunFrames(3);
        return Top<Dialog>();
    }
    void Close()
    {
        mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'clos');
        PlaySteps();
        RunUntil([] { return Hud()->DialogCount() == 0; }, 100);
    }
    static std::string Text(WMenuScreen* screen, int32_t id)
    {
        auto* const box = screen != nullptr ? dynamic_cast<WTextBox*>(screen->FindChildByID(id)) : nullptr;
        char text[128] = {};
        if (box != nullptr)
            box->GetText(text, sizeof(text));
        return text;
    }
    static NationInfo& Nation() { return *Domain()->GetNation()->GetNation(); }
    // Whether a text box's letters are drawn red: some of its pixels lean red and none blue (the
    // panel behind it is a dark blue grey, well below either).
    static bool DrawnInRed(const WGraphic2D& box)
    {
        int red = 0;
        int blue = 0;
        for (const uint32_t rgb : PixelsOver(box, ReadDrawnFrame()))
        {
            const int r = static_cast<int>(rgb >> 16);
            const int b = static_cast<int>(rgb & 0xFF);
            red += r > b + 60 ? 1 : 0;
            blue += b > r + 60 ? 1 : 0;
        }
        return red > 0 && blue == 0;
    }
    // How well a pane's text stands out from its fill: the contrast ratio (1 to 21, as the web's
    // readability rules count it) of its pixel furthest from the commonest one, its fill.
    static double TextContrast(const WGraphic2D& pane)
    {
        const std::vector<uint32_t> pixels = PixelsOver(pane, ReadDrawnFrame(), 4);
        std::map<uint32_t, int> counts;
        for (const uint32_t rgb : pixels)
            ++counts[rgb];
        if (counts.empty())
            return 1.0;
        const uint32_t fill = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                  return a.second < b.second;
                              })->first;
        const auto luminance = [](uint32_t rgb) {
            double sum = 0.0;
            const double weights[3] = {0.2126, 0.7152, 0.0722};
            for (int c = 0; c < 3; ++c)
            {
                const double value = static_cast<double>((rgb >> (16 - 8 * c)) & 0xFF) / 255.0;
                sum += weights[c] * (value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4));
            }
            return sum;
        };
        double best = 1.0;
        for (const auto& [rgb, count] : counts)
        {
            const double a = luminance(rgb) + 0.05;
            const double b = luminance(fill) + 0.05;
            best = std::max(best, std::max(a, b) / std::min(a, b));
        }
        return best;
    }

    // The demo nation enters at level 20.
    void SeasonTheNation()
    {
        mRealm.GetDomainServer().SetNationStart([](uint32_t, FakeDomainServer::Nation& nation) { nation.mLevel = 20; });
    }
    std::vector<FakeServerMessage> RealmReceived(uint32_t id) { return mRealm.GetDomainServer().GetReceivedWithId(id); }
    uint32_t NationId() const { return static_cast<uint32_t>(gpCurrNationRef->mUIDcode); }

    // A step that holds the queue (whole frames, inside modal runs too) until `done`; a failure
    // after `frames` of them.
    struct WaitStep
    {
        WindowStepPlayer* mSteps;
        std::function<bool()> mDone;
        int mLeft;
        const char* mWhat;
        void operator()()
        {
            if (mDone())
                return;
            if (--mLeft <= 0)
            {
                ADD_FAILURE() << "waited in vain: " << mWhat;
                return;
            }
            mSteps->mSteps.push_front(*this);
        }
    };
    void AddWait(std::function<bool()> done, int frames, const char* what)
    {
        mPlayer.Add(WaitStep{&mPlayer, std::move(done), frames, what});
    }

    // The army's row showing the unit, -1 when none does.
    static int32_t RowOfUnit(const CUnitManageDialog& army, uint32_t unitId)
    {
        const std::vector<int32_t>& listed = army.GetListedUnits();
        const std::vector<UnitInfo>& units = Nation().mTerritories[Domain()->GetNation()->GetCurrentTerritory()].units;
        for (size_t row = 0; row < listed.size(); ++row)
            if (static_cast<size_t>(listed[row]) < units.size() && static_cast<uint32_t>(units[static_cast<size_t>(listed[row])].unitId) == unitId)
                return static_cast<int32_t>(row);
        return -1;
    }
    static constexpr float kUnitRowHeight = 56.0f;

    // The quest map while it runs (modally, over the HUD).
    static CQuestsDialog* Map()
    {
        WGraphic* graphic = gRootGraphic != nullptr ? gRootGraphic->FindChildByID('bpct') : nullptr;
        while (graphic != nullptr && dynamic_cast<CQuestsDialog*>(graphic) == nullptr)
            graphic = dynamic_cast<WGraphic*>(graphic->GetOwner());
        return dynamic_cast<CQuestsDialog*>(graphic);
    }
    static WGraphic* MapScope() { return Map(); }
    static WGraphic2D* BlipSprite(uint32_t key)
    {
        CQuestsDialog* const map = Map();
        if (map == nullptr)
            return nullptr;
        const auto found = map->GetBlips().find(key);
        return found != map->GetBlips().end() ? found->second.sprite : nullptr;
    }
    // The screen rectangle of a shown control.
    static bool ScreenRect(WGraphic2D* graphic, float (&rect)[4])
    {
        if (graphic == nullptr || !graphic->IsShown())
            return false;
        rect[0] = 0.0f;
        rect[1] = 0.0f;
        rect[2] = graphic->GetWidthf();
        rect[3] = graphic->GetHeightf();
        graphic->LocalToScreenRect(rect);
        return true;
    }
    // Where a control on the map shows in the window: its place moved by the view's scrolling.
    // False when it is not shown or lies outside the view.
    static bool MapViewPoint(WGraphic2D* control, int* outX, int* outY)
    {
        auto* const view = Map() != nullptr ? dynamic_cast<WScrollView*>(Map()->FindChildByID('mscr')) : nullptr;
        float rect[4] = {};
        float shown[4] = {};
        if (view == nullptr || !ScreenRect(control, rect) || !ScreenRect(view, shown))
            return false;
        const float x = rect[0] + rect[2] / 2 + view->GetScrollOffsetX();
        const float y = rect[1] + rect[3] / 2 + view->GetScrollOffsetY();
        *outX = static_cast<int>(x);
        *outY = static_cast<int>(y);
        return x > shown[0] + 2 && x < shown[0] + shown[2] - 2 && y > shown[1] + 2 && y < shown[1] + shown[3] - 2;
    }
    // A click on a control of the map's view, found when the step runs.
    void AddClickInMapView(std::function<WGraphic2D*()> control, const char* what)
    {
        mPlayer.Add([this, control = std::move(control), what] {
            int x = 0;
            int y = 0;
            ASSERT_TRUE(MapViewPoint(control(), &x, &y)) << what << " in the map's view";
            mPlayer.mSteps.push_front([x, y] { PostWindowMessage(win32::WM_LBUTTONUP, 0, PackedWindowPoint(x, y)); });
            mPlayer.mSteps.push_front(
                [x, y] { PostWindowMessage(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, PackedWindowPoint(x, y)); });
            mPlayer.mSteps.push_front([] {});
            PlacePointer(x, y);
        });
    }
};
} // namespace

TEST_F(DomainAdvisorsRoadTest, TheAdvisorsUniversityAndPeasantsWorkWithTheRealm)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());

    // Manpower: the realm's growth arrives with its answer to 4057.
    CStatusManpowerDialog* const manpower = Open<CStatusManpowerDialog>('MANP');
    ASSERT_NE(manpower, nullptr);
    EXPECT_TRUE(RunUntil([&] { return Text(manpower, 'popd') == "3"; }, 200)) << Text(manpower, 'popd');
    Close();

    // The buildings advisor lists the home's buildings; the resources advisor its estimate.
    CStatusBuildingsDialog* const buildings = Open<CStatusBuildingsDialog>('BLDS');
    ASSERT_NE(buildings, nullptr);
    EXPECT_FALSE(buildings->GetShownRows().empty());
    Close();
    CStatusResourcesDialog* const resources = Open<CStatusResourcesDialog>('RESO');
    ASSERT_NE(resources, nullptr);
    // The sample rule values give the estimate figures: not every row is zero.
    const CStatusResourcesDialog::Income& income = resources->GetIncome();
    const bool figures = income.taxes != 0.0f || income.foodEaten != 0.0f ||
                         std::any_of(income.sources.begin(), income.sources.end(), [](const auto& row) {
                             return row.gold != 0 || row.wood != 0 || row.stone != 0 || row.food != 0;
                         });
    EXPECT_TRUE(figures) << "the resources advisor estimates with zeros";
    // The food eaten, a negative figure, is drawn in red.
    auto* const foodEaten = dynamic_cast<WGraphicGroup*>(resources->FindChildByID('fcon'));
    auto* const eaten = foodEaten ? dynamic_cast<WTextBox*>(foodEaten->FindByID('food')) : nullptr;
    ASSERT_NE(eaten, nullptr);
    char figure[32] = {};
    eaten->GetText(figure, sizeof(figure));
    ASSERT_EQ(figure[0], '-') << figure;
    EXPECT_TRUE(DrawnInRed(*eaten)) << figure;
    Close();

    // University: buying the first upgrade turns its label white and takes its gold.
    CUpgradeDialog* const university = Open<CUpgradeDialog>('UUPG');
    ASSERT_NE(university, nullptr);
    // The chosen tab's name reads against its fill.
    const WGraphic2D* const technology = dynamic_cast<WGraphic2D*>(university->FindChildByID('tebt'));
    ASSERT_NE(technology, nullptr);
    EXPECT_GE(TextContrast(*technology), 4.5);
    // The upgrades' names stand whole below their buttons.
    SaveShot("university.bmp");
    const float gold = Nation().mResources[kResGold];
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, CUpgradeDialog::kButtonIds[0]);
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'bybt');
    PlaySteps();
    EXPECT_TRUE(RunUntil([&] { return university->IsBought(1); }, 300));
    uint32_t colour = 0;
    dynamic_cast<WTextButton*>(university->FindChildByID(CUpgradeDialog::kButtonIds[0]))->GetTextColour(&colour);
    EXPECT_EQ(colour, CUpgradeDialog::kBoughtColour);
    EXPECT_TRUE(RunUntil([&] { return Nation().mResources[kResGold] == gold - 100.0f; }, 300)) << Nation().mResources[kResGold];
    Close();

    // Peasants: one more farmer, confirmed, is there on reopening.
    CPeasantManageDlg* peasants = Open<CPeasantManageDlg>('pmnS');
    ASSERT_NE(peasants, nullptr);
    SaveShot("peasants.bmp");
    EXPECT_EQ(Text(peasants, 'hbas'), "50") << "the sample rule values' base happiness";
    const int32_t farmers = peasants->GetCount(3);
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'rfar');
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'cfbt');
    PlaySteps();
    EXPECT_TRUE(RunUntil([&] { return Nation().mPeasantJobs[3] == farmers + 1; }, 300)) << Nation().mPeasantJobs[3];
    Close();
    peasants = Open<CPeasantManageDlg>('pmnS');
    ASSERT_NE(peasants, nullptr);
    EXPECT_EQ(Text(peasants, 'fwdp'), std::to_string(farmers + 1));
    Close();

    // The army: the dialog opens on the home territory, and a click on a unit's row selects it.
    CUnitManageDialog* const army = Open<CUnitManageDialog>('untS');
    ASSERT_NE(army, nullptr);
    ASSERT_FALSE(army->GetListedUnits().empty());
    mPlayer.AddClickOnIn([army] { return army; }, 'thtb', 40.0f, 10.0f);
    PlaySteps();
    // A click that misses every row may close the dialog, so it is asked for before it is read.
    ASSERT_TRUE(RunUntil([&] { return Hud()->GetTopDialog() != army || army->GetSelectedRow() == 0; }, 100));
    ASSERT_EQ(Hud()->GetTopDialog(), army) << "the click stays in the army dialog";
    EXPECT_EQ(army->GetSelectedRow(), 0) << "the first row is chosen";
    Close();

    ExpectNothingStillToCome(ReadLog());
}

// The army: the create button, a card and its button ask the realm for a unit; its sheet opens
// when the realm answers, and OK shows its row. Disbanding that row asks first; a unit the realm
// sends while the question is open changes the list under it, and Yes still disbands the chosen
// unit, found again by its id, whose row then goes.
TEST_F(DomainAdvisorsRoadTest, TheArmyCreatesAUnitAndDisbandsItWithTheRealm)
{
    // A new nation's command points hold its first unit only: a seasoned one has room for more.
    SeasonTheNation();
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CUnitManageDialog* const army = Open<CUnitManageDialog>('untS');
    ASSERT_NE(army, nullptr);
    const size_t rowsBefore = army->GetListedUnits().size();

    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'cubt');
    PlaySteps();
    ASSERT_TRUE(RunUntil([] { return Top<CCreateUnitDialog>() != nullptr; }, 100)) << "the create button opens the popup";
    RunFrames(3);
    CCreateUnitDialog* const create = Top<CCreateUnitDialog>();
    // The grid's first cell: the first card the nation may field.
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'tabl', 20.0f, 20.0f);
    PlaySteps();
    ASSERT_TRUE(RunUntil([&] { return create->GetShownCard() >= 0; }, 50)) << "a click on a card shows it";
    const int32_t card = create->GetShownCard();
    const size_t createsBefore = RealmReceived(DomainMsg::kCreateUnit).size();
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'okay');
    PlaySteps();
    ASSERT_TRUE(RunUntil([&] { return RealmReceived(DomainMsg::kCreateUnit).size() == createsBefore + 1; }, 100));
    {
        const std::vector<FakeServerMessage> sent = RealmReceived(DomainMsg::kCreateUnit);
        const std::span<const uint8_t> body = sent.back().GetBody();
        ASSERT_GE(body.size(), 13u);
        EXPECT_EQ(BytesReadU16(body.data() + 8), static_cast<uint16_t>(card)) << "the shown card";
        EXPECT_EQ(body[10], 1) << "one troop";
        EXPECT_EQ(body[11], 0) << "the home territory";
    }
    ASSERT_TRUE(RunUntil([] { return Top<CModifyUnitDialog>() != nullptr; }, 200)) << "the realm's 4014 opens the sheet";
    FakeDomainServer::Nation* const realmNation = mRealm.GetDomainServer().FindNation(NationId());
    ASSERT_NE(realmNation, nullptr);
    const uint32_t created = realmNation->mUnits.back().mId;
    RunFrames(3);
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'okay');
    PlaySteps();
    ASSERT_TRUE(RunUntil([&] { return Hud()->GetTopDialog() == army; }, 100)) << "OK goes back to the army";
    ASSERT_TRUE(RunUntil([&] { return RowOfUnit(*army, created) >= 0; }, 100)) << "the new unit has its row";
    EXPECT_EQ(army->GetListedUnits().size(), rowsBefore + 1);
    EXPECT_EQ(army->GetSelectedRow(), RowOfUnit(*army, created)) << "and it is chosen";

    // Disband the new unit's row, chosen by a click; the question runs in frames of its own.
    const int32_t row = RowOfUnit(*army, created);
    mPlayer.AddClickOnIn([army] { return army; }, 'thtb', 40.0f, static_cast<float>(row) * kUnitRowHeight + 10.0f);
    PlaySteps();
    ASSERT_EQ(army->GetSelectedRow(), row);
    const size_t disbandsBefore = RealmReceived(DomainMsg::kDisbandUnit).size();
    std::vector<uint32_t> sentMeanwhile;
    bool asked = false;
    mPlayer.AddClickOnIn([army] { return army; }, 'dbbt');
    AddWait([] { return gRootGraphic->FindChildByID(kMessageButton0Id) != nullptr; }, 100, "the disband question");
    mPlayer.Add([&] {
        asked = gRootGraphic->FindChildByID(kMessageButton0Id) != nullptr;
        // Enough units that the nation's list grows anew under the open question.
        for (int i = 0; i < 8; ++i)
            sentMeanwhile.push_back(mRealm.GetDomainServer().PushUnit(NationId(), {0, 0, 1, 1, 0, "Levy"}));
    });
    AddWait([&] { return std::all_of(sentMeanwhile.begin(), sentMeanwhile.end(), [](uint32_t id) {
                         return Domain()->GetNation()->FindUnit(static_cast<int32_t>(id)) != nullptr;
                     }); },
            200, "the realm's units arrive during the question");
    mPlayer.AddClickOn(kMessageButton0Id);
    mPlayer.AddPause(2);
    PlaySteps(600);
    EXPECT_TRUE(asked) << "disbanding asks first";
    ASSERT_TRUE(RunUntil([&] { return RealmReceived(DomainMsg::kDisbandUnit).size() == disbandsBefore + 1; }, 100));
    const std::vector<FakeServerMessage> disbands = RealmReceived(DomainMsg::kDisbandUnit);
    const std::span<const uint8_t> disband = disbands.back().GetBody();
    EXPECT_EQ(std::vector<uint8_t>(disband.begin(), disband.end()), NetBody(DomainMsg::kDisbandUnit).U32(created).Get())
        << "exactly the chosen unit";
    ASSERT_TRUE(RunUntil([&] { return RowOfUnit(*army, created) < 0; }, 100)) << "its row goes with the realm's answer";
    for (const uint32_t id : sentMeanwhile)
        EXPECT_GE(RowOfUnit(*army, id), 0) << "the realm's unit " << id << " is listed";
    EXPECT_EQ(army->GetListedUnits().size(), rowsBefore + sentMeanwhile.size());
    Close();
    ExpectNothingStillToCome(ReadLog());
}

// The quest map: its HUD button asks the realm for the nation's progress (4029) and the quests
// stand as blips on the map; a click on a blip shows its quest, Accept starts it at the realm
// (4030) and hands the scenario to the HUD. The map runs modally, so its clicks are queued
// before the one that opens it.
TEST_F(DomainAdvisorsRoadTest, TheQuestMapStartsAQuestAtTheRealm)
{
    mRealm.GetDomainServer().GiveWarBuildings(true); // the quest hall and barracks the map needs
    SeasonTheNation();                               // the sample quests ask for more than a new nation's level
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    constexpr size_t kHills = 6;
    ASSERT_EQ(kSampleMapQuests[kHills].mId, static_cast<uint32_t>('QTER'));
    const uint32_t hills = questmap::GridKey(kSampleMapQuests[kHills].mCellX, kSampleMapQuests[kHills].mCellY);
    const size_t progressAsked = RealmReceived(DomainMsg::kQuests).size();
    const size_t startsBefore = RealmReceived(DomainMsg::kStartQuest).size();

    size_t blips = 0;
    bool blipDrawn = false;
    int chosen = -1;
    std::string title;
    mPlayer.AddClickOn('QUST');
    AddWait([hills] { return BlipSprite(hills) != nullptr && BlipSprite(hills)->IsShown(); }, 400,
            "the realm's progress builds the blips");
    mPlayer.AddPause(3);
    mPlayer.Add([&] {
        if (Map() == nullptr)
            return;
        blips = Map()->GetBlips().size();
        SaveShot("quest_map.bmp");
        // The blip's icon is drawn: its centre is not the map beside it.
        int x = 0;
        int y = 0;
        if (!MapViewPoint(BlipSprite(hills), &x, &y))
            return;
        const Frame frame = ReadDrawnFrame();
        const int beside = x - CQuestsDialog::kBlipSize;
        blipDrawn = beside >= 0 && RgbAt(frame, x, y) != RgbAt(frame, beside, y);
    });
    AddClickInMapView([hills] { return BlipSprite(hills); }, "the hills' blip");
    AddWait([] { return Map() != nullptr && Map()->FindChildByID('qacc') != nullptr && Map()->FindChildByID('qacc')->IsShown(); }, 50,
            "the blip's popup with its accept button");
    mPlayer.Add([&] {
        if (Map() == nullptr)
            return;
        chosen = Map()->GetSelectedScenario();
        title = Text(Map(), 'qnme');
        SaveShot("quest_map_popup.bmp");
    });
    AddClickInMapView([] { return dynamic_cast<WGraphic2D*>(Map()->FindChildByID('qacc')); }, "Accept");
    mPlayer.AddPause(2);
    // Whatever failed above, the map is closed so the road goes on.
    mPlayer.Add([this] {
        if (Map() != nullptr)
            mPlayer.AddClickOnIn(MapScope, 'clos');
    });
    PlaySteps(600);

    EXPECT_EQ(RealmReceived(DomainMsg::kQuests).size(), progressAsked + 1) << "the map asks for the progress";
    EXPECT_GE(blips, 2u) << "the quests stand on the map";
    EXPECT_TRUE(blipDrawn) << "the hills' blip is drawn";
    EXPECT_EQ(title, kSampleMapQuests[kHills].mName) << "its popup names the quest";
    ASSERT_TRUE(RunUntil([&] { return RealmReceived(DomainMsg::kStartQuest).size() == startsBefore + 1; }, 100))
        << "Accept starts the quest at the realm";
    const std::vector<FakeServerMessage> starts = RealmReceived(DomainMsg::kStartQuest);
    const std::span<const uint8_t> start = starts.back().GetBody();
    EXPECT_EQ(std::vector<uint8_t>(start.begin(), start.end()), NetBody(DomainMsg::kStartQuest).U32(static_cast<uint32_t>(chosen)).Get());
    ASSERT_NE(Hud(), nullptr);
    EXPECT_EQ(Hud()->GetQuestScenario(), static_cast<int32_t>('QTER')) << "the HUD holds the chosen scenario";
    EXPECT_EQ(Map(), nullptr) << "the map has closed";
    ExpectNothingStillToCome(ReadLog());
}
