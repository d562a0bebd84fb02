// The army management dialog on its sample layout over a card table of its own: which units are
// listed and in what order, the create button's rule, the troops a unit may hold, the selection
// after a disband, the exact disband and transfer requests, the creation errors and a just-built
// unit whose sheet is backed out of.
#include "source/gameiface/CModifyUnitDialog.h"
#include "source/gameiface/CUnitManageDialog.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/gameiface/CCreateUnitDialog.h"
#include "source/sharedNetwork/CCardList.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/DomainCardLayouts.h"
#include "tools/sampledata/UnitManageLayouts.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/WriterFiles.h"

#include <functional>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// A test card's CP a troop is its type.
constexpr int16_t kBolt = 1;   // spell
constexpr int16_t kKnight = 2; // troop, Nature: not the nation's
constexpr int16_t kPike = 3;   // troop, CP 3 a troop: 8 at most
constexpr int16_t kSword = 4;  // troop carrying swords, 100 hit points

class ScriptedUnitDialog final : public CUnitManageDialog
{
public:
    using CUnitManageDialog::CUnitManageDialog;
    int32_t mAnswer = kCmdAccept;
    std::function<void()> mDuringQuestion; // a reply that arrives while the question shows
    int32_t mTerritory = -1;
    std::vector<std::string> mErrors;
    int mQuestions = 0;

protected:
    int32_t ConfirmDisband(const UnitInfo&) override
    {
        ++mQuestions;
        if (mDuringQuestion)
            mDuringQuestion();
        return mAnswer;
    }
    int32_t ChooseTerritory(const bool (&)[9]) override { return mTerritory; }
    void ShowCreationError(const char* body) override { mErrors.emplace_back(body); }
};
} // namespace

class CUnitManageDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mSortOrder = gUnitSortOrder;
        // Type, factions, flags, status, rarity, tier, resurrection, attack slots.
        WriteCardTable({{kPike, 1, 0, 1, 3, 0, 0, 1, "Pike"},
                        {kKnight, 2, 0, 1, 3, 0, 0, 1, "Knight"},
                        {kBolt, 1, CARDFLG_SPELL, 1, 3, 0, 0, 0, "Bolt"},
                        {kSword, 1 | 8, 0x100, 1, 5, 53, 0, 2, "Sword", 100}});
        for (const auto& [path, bytes] : UnitManageFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        for (const auto& [path, bytes] : DomainCardLayoutFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        // A stand-in unit sheet: a close button reporting 901.
        LayoutWriter sheet;
        sheet.SetRect(0, 0, 0, 300, 200);
        sheet.AddPane(LayoutWriter::TextButton(WFourCC("clos"), 10, 10, 80, 20, 901, ""));
        ASSERT_TRUE(sheet.Save(CModifyUnitDialog::kUnitLayout));
        mNationData.Record().mLevel = 5;
        // Units take their troops from the free cards.
        for (const int16_t card : {kPike, kBolt, kKnight})
            mNationData.Record().mCards.SetCount(CardArmy::kUnassigned, card, 200);
    }
    void TearDown() override
    {
        gUnitSortOrder = mSortOrder;
        DomainDialogTest::TearDown();
    }
    void DeleteDialogs() override
    {
        if (mHud != nullptr)
            mHud->OpenDialog(nullptr);
        else
            delete mDialog;
        mDialog = nullptr;
    }
    UnitInfo* AddUnit(int32_t id, int16_t card, int32_t troops, const char16_t* name, uint32_t experience = 0)
    {
        UnitInfo* const unit = mMode->GetNation()->AddUnit(id, card, troops, 0, name);
        if (unit != nullptr)
            unit->experience = experience;
        return unit;
    }
    ScriptedUnitDialog& Load()
    {
        auto* const dialog = new ScriptedUnitDialog(nullptr);
        mDialog = dialog;
        WMenuScreen::LoadScreen(CUnitManageDialog::kLayout, mHarness.GetRoot(), dialog, false);
        return *dialog;
    }
    // The HUD's own dialog, opened by its code.
    CUnitManageDialog& LoadOnHud()
    {
        MakeHud();
        Code('untS');
        mDialog = dynamic_cast<CUnitManageDialog*>(mHud->GetTopDialog());
        EXPECT_NE(mDialog, nullptr);
        return *mDialog;
    }
    std::vector<int32_t> ListedIds()
    {
        std::vector<int32_t> ids;
        auto& units = Nation().mTerritories[0].units;
        for (const int32_t index : mDialog->GetListedUnits())
            ids.push_back(units[static_cast<size_t>(index)].unitId);
        return ids;
    }
    void Item(uint32_t id) { mDialog->HandleCommand(1102, &id); }
    void DialogCode(uint32_t id) { mDialog->HandleCommand(1051, &id); }
    void Select(int row)
    {
        WTableSelection cell;
        cell.mRow = static_cast<int16_t>(row);
        mDialog->HandleCommand(WTable::kCmdSelectionChanged, &cell);
    }
    void Reply(const std::vector<uint8_t>& body) { mDialog->OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceDomain); }
    NationInfo& Nation() { return mNationData.Record(); }

    CUnitManageDialog* mDialog = nullptr;
    UnitCompare mSortOrder = nullptr;
};

TEST_F(CUnitManageDialogTest, TroopsAUnitMayHoldFollowCommandPointsAndFreeCards)
{
    CARDDEF card{};
    UnitInfo unit;
    const struct
    {
        int32_t cpCost;
        int32_t free;
        int8_t troops;
        int32_t most;
    } cases[] = {{3, 10, 4, 8}, {3, 2, 4, 6}, {0, 5, 0, 1}, {5, 0, 0, 0}, {30, 3, 0, 0}};
    for (const auto& c : cases)
    {
        card.CPCost = c.cpCost;
        unit.troopCount = c.troops;
        EXPECT_EQ(CUnitManageDialog::MaxTroops(unit, card, c.free), c.most) << c.cpCost << " " << c.free;
    }
    card.flagsTroops = CARDFLG_SPELL;
    EXPECT_EQ(CUnitManageDialog::MaxTroops(unit, card, 0), 1); // a spell without ranks
    card.CPCost = 2;
    unit.troopCount = 3;
    EXPECT_EQ(CUnitManageDialog::UnitCP(unit, card), 5 + 3 + 2 - 1);
    card.flagsTroops = 0;
    EXPECT_EQ(CUnitManageDialog::UnitCP(unit, card), 5 + 3 * 2);
}

TEST_F(CUnitManageDialogTest, FiltersAndSortsListTheUnitsAndTheSortSurvivesReopening)
{
    AddUnit(30, kPike, 8, u"bravo", 50);   // full: 25 / 3 = 8
    AddUnit(10, kPike, 2, u"Alpha", 900);
    AddUnit(20, kBolt, 1, u"charlie", 10);  // a spell without ranks: full at rank 1
    Nation().mCards.SetCount(CardArmy::kUnassigned, kPike, 10);
    Load();
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{10, 30, 20}));  // names without case
    const struct
    {
        uint32_t item;
        std::vector<int32_t> ids;
    } steps[] = {{'fTrp', {20}}, {'fSpl', {}}, {'fTrp', {10, 30}}, {'fSpl', {10, 30, 20}}, {'fFul', {10}}, {'fFul', {10, 30, 20}},
                 {'sbtx', {10, 30, 20}},  // level: most experience first
                 {'sbtx', {20, 10, 30}},  // card type: the bolt, then the pikes in any order
                 {'sbtx', {10, 20, 30}}}; // date created: lowest id first
    for (const auto& step : steps)
    {
        Item(step.item);
        std::vector<int32_t> ids = ListedIds();
        if (gUnitSortOrder == CompareUnitsByCardType && ids.size() == 3)
            std::sort(ids.begin() + 1, ids.end());
        EXPECT_EQ(ids, step.ids);
    }
    DeleteDialogs();
    Load();
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{10, 20, 30}));
}

TEST_F(CUnitManageDialogTest, TheCreateButtonNeedsRoomPointsAndAFreeCardOfTheNation)
{
    struct Case
    {
        const char* name;
        int units;
        int32_t level;
        int32_t freePikes;
        bool enabled;
        bool tooltip;
    };
    const Case cases[] = {{"room and a free pike", 1, 5, 10, true, false},
                          {"no free card of the nation's factions", 1, 5, 0, false, false},
                          {"forty units", 40, 50, 10, false, true}};
    LoadTexts({{"Gui", "Army Management", "Tooltip: Max Units Reached", "Full"}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Nation().mTerritories[0].units.clear();
        Nation().mLevel = c.level;
        Nation().mCards.SetCount(CardArmy::kUnassigned, kPike, c.freePikes);
        Nation().mCards.SetCount(CardArmy::kUnassigned, kBolt, 0);
        Nation().mCards.SetCount(CardArmy::kUnassigned, kKnight, 5);
        for (int i = 0; i < c.units; ++i)
            AddUnit(100 + i, kBolt, 0, u"u");
        Load();
        auto* const create = dynamic_cast<WGraphic2D*>(mDialog->FindChildByID('cubt'));
        EXPECT_EQ(create->IsEnabled(), c.enabled);
        EXPECT_EQ(HelpTextOf(create) == "Full", c.tooltip);
        DeleteDialogs();
    }
}

TEST_F(CUnitManageDialogTest, DisbandingTheLastRowSelectsTheNewLastAndAMiddleRowNone)
{
    for (const bool last : {true, false})
    {
        SCOPED_TRACE(last ? "last" : "middle");
        Nation().mTerritories[0].units.clear();
        AddUnit(1, kPike, 1, u"a");
        AddUnit(2, kPike, 1, u"b");
        AddUnit(3, kPike, 1, u"c");
        Load();
        mSent.clear();
        const int row = last ? 2 : 1;
        Select(row);
        DialogCode('DUPU');
        ASSERT_EQ(mSent.size(), 1u);
        EXPECT_EQ(mSent[0].mBody, NetBody(4016).U32(static_cast<uint32_t>(row + 1)).Get());
        // The client removes the unit, then the listeners see the reply.
        mMode->GetNation()->RemoveUnit(*mMode->GetNation()->FindUnit(row + 1));
        Reply(NetBody(4016).U32(static_cast<uint32_t>(row + 1)).Get());
        EXPECT_EQ(mDialog->GetListedUnits().size(), 2u);
        EXPECT_EQ(mDialog->GetSelectedRow(), last ? 1 : -1);
        EXPECT_EQ(mDialog->FindChildByID('dbbt')->IsEnabled(), last);
        DeleteDialogs();
    }
}

TEST_F(CUnitManageDialogTest, DisbandAndTransferSendExactRequestsOnlyWhenConfirmed)
{
    AddUnit(77, kPike, 1, u"a");
    ScriptedUnitDialog& dialog = Load();
    mSent.clear();
    DialogCode('DUPU'); // nothing selected: no question
    EXPECT_EQ(dialog.mQuestions, 0);
    Select(0);
    dialog.mAnswer = WMenuScreen::kCmdCancel;
    DialogCode('DUPU');
    EXPECT_TRUE(mSent.empty());
    dialog.mTerritory = -1;
    dialog.HandleCommand(2102, nullptr);
    EXPECT_TRUE(mSent.empty());
    dialog.mTerritory = 0;
    dialog.HandleCommand(2102, nullptr);
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent[0].mBody, NetBody(4017).U32(77).U32(0).Get());
}

TEST_F(CUnitManageDialogTest, CreationErrorsByCode)
{
    ScriptedUnitDialog& dialog = Load();
    for (const uint32_t code : {1u, 2u, 3u})
        Reply(NetBody(4015).U32(code).Get());
    EXPECT_EQ(dialog.mErrors, (std::vector<std::string>{"$Army Management.Creation Error", "$Army Management.Creation Error Maxed"}));
}

TEST_F(CUnitManageDialogTest, BackingOutOfANewUnitsSheetDisbandsItAndReopensTheCreatePopup)
{
    AddUnit(5, kPike, 1, u"old");
    LoadOnHud();
    ASSERT_NE(mDialog, nullptr);
    // The client adds the built unit, then the listeners see 4014.
    AddUnit(6, kPike, 2, u"new");
    mSent.clear();
    Reply(NetBody(4014).U32(6).Get());
    ASSERT_EQ(mHud->DialogCount(), 2u); // the sheet above the dialog
    EXPECT_NE(dynamic_cast<CModifyUnitDialog*>(mHud->GetTopDialog()), nullptr) << "the unit's own sheet";
    mHud->GetTopDialog()->ReportToSuper(WMenuScreen::kCmdCancel);
    EXPECT_EQ(mMode->GetNation()->FindUnit(6), nullptr);
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent[0].mBody, NetBody(4016).U32(6).Get());
    ASSERT_EQ(mHud->DialogCount(), 2u);
    EXPECT_NE(dynamic_cast<CCreateUnitDialog*>(mHud->GetTopDialog()), nullptr);

    // Accepting the sheet instead keeps the unit and selects its row.
    mHud->GetTopDialog()->ReportToSuper(WMenuScreen::kCmdCancel);
    AddUnit(7, kPike, 2, u"newer");
    Reply(NetBody(4014).U32(7).Get());
    mHud->GetTopDialog()->ReportToSuper(WMenuScreen::kCmdAccept);
    ASSERT_NE(mMode->GetNation()->FindUnit(7), nullptr);
    EXPECT_EQ(ListedIds()[static_cast<size_t>(mDialog->GetSelectedRow())], 7);
}

TEST_F(CUnitManageDialogTest, AReplyDuringTheDisbandQuestionLeavesNothingToDisband)
{
    AddUnit(1, kPike, 1, u"a");
    AddUnit(2, kPike, 1, u"b");
    ScriptedUnitDialog& dialog = Load();
    Select(0);
    mSent.clear();
    // The server disbands the unit (another client) while the question runs its frames.
    dialog.mDuringQuestion = [this] {
        mMode->GetNation()->RemoveUnit(*mMode->GetNation()->FindUnit(1));
        Reply(NetBody(4016).U32(1).Get());
    };
    DialogCode('DUPU');
    EXPECT_TRUE(mSent.empty());
    EXPECT_EQ(ListedIds(), std::vector<int32_t>{2});
}

TEST_F(CUnitManageDialogTest, TheInfoPaneShowsLevelAndItemBonusesInTheirColours)
{
    UnitInfo* const unit = AddUnit(1, kSword, 2, u"blades");
    ASSERT_NE(unit, nullptr);
    ScriptedUnitDialog& dialog = Load();
    const auto box = [&](int32_t id) { return dynamic_cast<WTextBox*>(dialog.FindChildByID(id)); };
    const auto text = [&](int32_t id) {
        char16_t buffer[256] = {};
        box(id)->GetTextW(buffer, 256);
        return Narrow(buffer);
    };
    const auto colour = [&](int32_t id) {
        uint32_t value = 0;
        box(id)->GetHighlightColor(&value);
        return box(id)->IsUsingHighlight() ? value : 0u;
    };
    constexpr uint32_t kGreen = 0x80FF80FFu;
    constexpr uint32_t kBlue = 0xFFB4A0FFu;
    struct Case
    {
        const char* name;
        int32_t level;
        float weaponHitPoints;
        const char* hitPoints;
        uint32_t colour;
        std::vector<std::string> helpLines;
    };
    const Case cases[] = {
        {"first level, no items", 0, 0.0f, "100", 0u, {"Base: 100"}},
        {"level 4", 4, 0.0f, "120", kGreen, {"Base: 100", "Level: +20"}},
        {"level 4 with a weapon", 4, 0.1f, "130", kBlue, {"Base: 100", "Level: +20", "Item: +10"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UnitInfo& current = Nation().mTerritories[0].units.front();
        current.level = c.level;
        current.weapon[1] = c.weaponHitPoints != 0.0f ? 1 : -1;
        current.weaponTotals[4] = c.weaponHitPoints;
        Select(0);
        ASSERT_NE(box('hpdp'), nullptr);
        EXPECT_TRUE(dialog.FindChildByID('Card')->IsVisible());
        EXPECT_TRUE(dialog.FindChildByID('Tsci')->IsVisible());
        EXPECT_FALSE(dialog.FindChildByID('Ssci')->IsVisible());
        EXPECT_EQ(text('hpdp'), c.hitPoints);
        EXPECT_EQ(colour('hpdp'), c.colour);
        const std::string help = HelpTextOf(box('hpdp'));
        size_t from = 0;
        for (const std::string& line : c.helpLines)
        {
            const size_t at = help.find(line, from);
            EXPECT_NE(at, std::string::npos) << line << " in " << help;
            from = at == std::string::npos ? from : at;
        }
    }
    // Two attack slots: 0.50 a second; damage without an item bonus as it is.
    EXPECT_EQ(text('aprd'), "0.50");
    EXPECT_EQ(text('dmdp'), "3.0-7.0");
}
