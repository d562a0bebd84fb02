// The army management dialog on its sample layout over a card table of its own: which units are
// listed and in what order, the create button's rule, the troops a unit may hold, the selection
// after a disband, the exact disband and transfer requests, the creation errors and a just-built
// unit whose sheet is backed out of.
#include "source/gameiface/CModifyUnitDialog.h"
#include "source/gameiface/CUnitManageDialog.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/gameiface/CCreateUnitDialog.h"
#include "source/gameiface/CTerritoryPopup.h"
#include "source/sharedNetwork/CCardList.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/DialogLayouts.h"
#include "tools/sampledata/DomainCardLayouts.h"
#include "tools/sampledata/UnitManageLayouts.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/WriterFiles.h"

#include <filesystem>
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

// Replaces the dialog's three virtual hooks, each of which would otherwise need an answer or show
// a message, so the surrounding logic runs in one call without modal frames. Tests set the answers
// beforehand and read the recorded questions and messages afterwards.
class ScriptedUnitDialog final : public CUnitManageDialog
{
public:
    using CUnitManageDialog::CUnitManageDialog;
    // Accepts by default, so a test that sets no answer confirms each disband.
    int32_t mAnswer = kCmdAccept;
    std::function<void()> mDuringQuestion; // a reply that arrives while the question shows
    // A negative value stands for leaving the choice without a pick. Territory 0 is a real
    // destination, so zero cannot mean "none".
    int32_t mTerritory = -1;
    std::vector<std::string> mErrors;
    int mQuestions = 0;

protected:
    int32_t ConfirmDisband(const UnitInfo&) override
    {
        // Counted before the answer is known, so a question that ends in cancel counts as well.
        // Tests use this to tell "asked and refused" from "never asked".
        ++mQuestions;
        // Runs before the answer is returned, so the dialog receives its answer after the army may
        // already have changed under it.
        if (mDuringQuestion)
            mDuringQuestion();
        return mAnswer;
    }
    int32_t ChooseTerritory(const bool (&)[9]) override { return mTerritory; }
    void ShowCreationError(const char* body) override { mErrors.emplace_back(body); }
};
} // namespace

// Each test fills the nation record first, then loads a dialog, then drives it with the same
// command codes the controls report. The dialog reads its list from territory 0 of that record,
// and outgoing requests are collected in mSent. A test that loads more than one dialog must call
// DeleteDialogs between them, because mDialog holds a single pointer.
class CUnitManageDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base set-up does not stop this function by itself, hence
        // the check that follows.
        DomainDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Type, factions, flags, status, rarity, tier, resurrection, attack slots.
        WriteCardTable({{kPike, 1, 0, 1, 3, 0, 0, 1, "Pike"},
                        {kKnight, 2, 0, 1, 3, 0, 0, 1, "Knight"},
                        {kBolt, 1, CARDFLG_SPELL, 1, 3, 0, 0, 0, "Bolt"},
                        {kSword, 1 | 8, 0x100, 1, 5, 53, 0, 2, "Sword", 100}});
        // The layouts have to be on disk before a dialog is loaded, since loading goes by layout
        // path.
        for (const auto& [path, bytes] : UnitManageFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        for (const auto& [path, bytes] : DomainCardLayoutFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        // A stand-in unit sheet: a close button reporting 901.
        LayoutWriter sheet;
        sheet.SetRect(0, 0, 0, 300, 200);
        sheet.AddPane(LayoutWriter::TextButton(WFourCC("clos"), 10, 10, 80, 20, 901, ""));
        ASSERT_TRUE(sheet.Save(CModifyUnitDialog::kUnitLayout));
        // Tests that depend on the level or the free cards overwrite these defaults for
        // themselves.
        mNationData.Record().mLevel = 5;
        // Units take their troops from the free cards.
        for (const int16_t card : {kPike, kBolt, kKnight})
            mNationData.Record().mCards.SetCount(CardArmy::kUnassigned, card, 200);
    }
    void DeleteDialogs() override
    {
        // With a HUD the dialog was opened through it and has to be closed through it; deleting it
        // here too would free it twice. Without a HUD the test made the dialog with new and
        // deletes it itself.
        if (mHud != nullptr)
            mHud->OpenDialog(nullptr);
        else
            delete mDialog;
        // Cleared so that a second call deletes a null pointer, which does nothing.
        mDialog = nullptr;
    }
    // Puts the unit in territory 0, the one ListedIds reads. For a spell card the troops argument
    // is the unit's rank. Call it before loading the dialog, or follow it with a Reply, so that
    // the list takes the unit in.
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
        // Kept before loading so that DeleteDialogs can release the dialog even if the test stops
        // early.
        mDialog = dialog;
        WMenuScreen::LoadScreen(CUnitManageDialog::kLayout, mHarness.GetRoot(), dialog, false);
        return *dialog;
    }
    // The HUD's own dialog, opened by its code.
    CUnitManageDialog& LoadOnHud()
    {
        MakeHud();
        Code('untS');
        // The cast yields null when the code opened nothing or another kind of dialog.
        mDialog = dynamic_cast<CUnitManageDialog*>(mHud->GetTopDialog());
        EXPECT_NE(mDialog, nullptr);
        return *mDialog;
    }
    // The dialog lists indexes into territory 0's units, not ids, in the order shown. Units added
    // as 30, 10, 20 and listed as indexes 1, 0, 2 therefore give 10, 30, 20. The indexes match the
    // vector only as long as the dialog has seen the latest change.
    std::vector<int32_t> ListedIds()
    {
        std::vector<int32_t> ids;
        auto& units = Nation().mTerritories[0].units;
        for (const int32_t index : mDialog->GetListedUnits())
            ids.push_back(units[static_cast<size_t>(index)].unitId);
        return ids;
    }
    // Reports a filter or the sort button by its id. The id is passed by address and lives only
    // for the duration of the call.
    void Item(uint32_t id) { mDialog->HandleCommand(1102, &id); }
    void DialogCode(uint32_t id) { mDialog->HandleCommand(1051, &id); }
    // Sends the dialog the table's own notification instead of clicking a cell, so no pointer
    // position or drawn frame is needed.
    void Select(int row)
    {
        WTableSelection cell;
        cell.mRow = static_cast<int16_t>(row);
        mDialog->HandleCommand(WTable::kCmdSelectionChanged, &cell);
    }
    // Delivers a message body straight to the dialog. It does not touch the nation, so a test
    // first applies the change that the message announces, in the order the client does it.
    void Reply(const std::vector<uint8_t>& body) { mDialog->OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceDomain); }
    NationInfo& Nation() { return mNationData.Record(); }

    CUnitManageDialog* mDialog = nullptr;
    ScopedGlobal<UnitCompare> mSortOrder{gUnitSortOrder}; // the sort button changes it
};

// The most a unit may hold is the smaller of two limits: 25 points divided by the cost of a troop,
// and the troops it has plus the free cards.
TEST_F(CUnitManageDialogTest, TroopsAUnitMayHoldFollowCommandPointsAndFreeCards)
{
    CARDDEF card{};
    UnitInfo unit;
    // For cost 3, 25 / 3 gives 8: with 4 troops and 10 free cards 8 is below 14, while with 2 free
    // cards 4 + 2 = 6 is the limit. A cost of 0 gives 1. No troops and no free cards give 0, and
    // so does a cost of 30, which exceeds the 25 points.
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
    // The card still costs 30 and no card is free, which gave a troop card 0, so the rule for
    // spells depends on neither.
    EXPECT_EQ(CUnitManageDialog::MaxTroops(unit, card, 0), 1); // a spell without ranks
    card.CPCost = 2;
    unit.troopCount = 3;
    // For a spell troopCount is the rank, and each rank above the first adds one point: 5 + 2 + (3
    // - 1) = 9. As a troop card the same numbers multiply instead, 5 + 3 * 2 = 11.
    EXPECT_EQ(CUnitManageDialog::UnitCP(unit, card), 5 + 3 + 2 - 1);
    card.flagsTroops = 0;
    EXPECT_EQ(CUnitManageDialog::UnitCP(unit, card), 5 + 3 * 2);
}

TEST_F(CUnitManageDialogTest, FiltersAndSortsListTheUnitsAndTheSortSurvivesReopening)
{
    AddUnit(30, kPike, 8, u"bravo", 50);   // full: 25 / 3 = 8
    AddUnit(10, kPike, 2, u"Alpha", 900);
    AddUnit(20, kBolt, 1, u"charlie", 10);  // a spell without ranks: full at rank 1
    // With free pikes, unit 10 may grow from 2 troops to 8 and so is not full. With none free its
    // limit would be the 2 it has, and the filter for full units would hide it too.
    Nation().mCards.SetCount(CardArmy::kUnassigned, kPike, 10);
    Load();
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{10, 30, 20}));  // names without case
    // The steps build on each other, because each filter item toggles and each press of the sort
    // button moves on to the next order. The first 'fTrp' hides the troops, the second brings them
    // back. Reordering or removing a step changes what the later ones expect.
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
        // Both pikes compare equal by card type, so their relative order is left open and the last
        // two ids are sorted before comparing. The bolt, type 1 against 3, must still come first.
        if (gUnitSortOrder == CompareUnitsByCardType && ids.size() == 3)
            std::sort(ids.begin() + 1, ids.end());
        EXPECT_EQ(ids, step.ids);
    }
    // The order lives in the global gUnitSortOrder, not in the dialog, so a new dialog starts with
    // the last one chosen. By name the list would be 10, 30, 20 again.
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
    // The second and third cases both disable the button, but only the third explains it with the
    // tooltip. Level 50 and ten free pikes in the third leave the number of units as the reason.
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
        // Knights are free in each case but belong to a faction the nation lacks. Without them the
        // second case would only show that an empty stock disables the button.
        Nation().mCards.SetCount(CardArmy::kUnassigned, kKnight, 5);
        for (int i = 0; i < c.units; ++i)
            AddUnit(100 + i, kBolt, 0, u"u");
        Load();
        auto* const create = dynamic_cast<WGraphic2D*>(mDialog->FindChildByID('cubt'));
        EXPECT_EQ(create->IsEnabled(), c.enabled);
        // Compares in both directions, so a tooltip that appears where none belongs fails as well
        // as a missing one.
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
        // The names sort in the order of the ids, so row n holds unit n + 1: the last row, 2, is
        // unit 3 and the middle row, 1, is unit 2.
        const int row = last ? 2 : 1;
        Select(row);
        DialogCode('DUPU');
        // Fatal on a mismatch, because the next line reads the first request.
        ASSERT_EQ(mSent.size(), 1u);
        EXPECT_EQ(mSent[0].mBody, NetBody(4016).U32(static_cast<uint32_t>(row + 1)).Get());
        // The client removes the unit, then the listeners see the reply.
        mMode->GetNation()->RemoveUnit(*mMode->GetNation()->FindUnit(row + 1));
        Reply(NetBody(4016).U32(static_cast<uint32_t>(row + 1)).Get());
        EXPECT_EQ(mDialog->GetListedUnits().size(), 2u);
        // Removing row 2 of three leaves rows 0 and 1, and row 1 becomes selected. After removing
        // the middle row the selection is dropped rather than passed to the unit that moved up,
        // and the disband button goes grey with it.
        EXPECT_EQ(mDialog->GetSelectedRow(), last ? 1 : -1);
        EXPECT_EQ(mDialog->FindChildByID('dbbt')->IsEnabled(), last);
        DeleteDialogs();
    }
}

// Checks the ways a command can end without a request first, then the one that sends. Request 4017
// carries the unit's id followed by the territory.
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
    // Territory 0 must count as a pick, so a check for a nonzero value in the dialog would fail
    // here.
    dialog.mTerritory = 0;
    dialog.HandleCommand(2102, nullptr);
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent[0].mBody, NetBody(4017).U32(77).U32(0).Get());
}

TEST_F(CUnitManageDialogTest, CreationErrorsByCode)
{
    ScriptedUnitDialog& dialog = Load();
    // Three codes must leave exactly two messages in this order, so at least one of the codes
    // shows nothing. The hook gets the text's key, not the resolved text, and no text table is
    // needed.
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
    // The id in the message tells the dialog which unit's sheet to open, and marks the sheet as
    // that of a new unit, for which cancel means disband.
    Reply(NetBody(4014).U32(6).Get());
    ASSERT_EQ(mHud->DialogCount(), 2u); // the sheet above the dialog
    EXPECT_NE(dynamic_cast<CModifyUnitDialog*>(mHud->GetTopDialog()), nullptr) << "the unit's own sheet";
    // Reports the sheet's result directly to its parent, in place of pressing its close button.
    mHud->GetTopDialog()->ReportToSuper(WMenuScreen::kCmdCancel);
    // The unit is gone at once, before any reply to the disband request arrives.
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
    // The selected row is an index into the listed order, so it is turned into an id before
    // comparing.
    EXPECT_EQ(ListedIds()[static_cast<size_t>(mDialog->GetSelectedRow())], 7);
}

// The answer is accept, but the unit it was about no longer exists when it arrives. Unit 2 has
// moved up into row 0 by then, so a dialog that went by the remembered row would disband the wrong
// unit.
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
    // Gives 0 when the highlight is switched off, whatever colour the box still holds, so 0 in the
    // cases below means "no highlight".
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
    // Bonuses are worked out from the base of 100 and added up. Level 4 adds 20 and the weapon's
    // 0.1 adds 10, not 12 as it would on top of 120, for 130 in all. An item bonus takes the
    // colour over from the level bonus.
    const Case cases[] = {
        {"first level, no items", 0, 0.0f, "100", 0u, {"Base: 100"}},
        {"level 4", 4, 0.0f, "120", kGreen, {"Base: 100", "Level: +20"}},
        {"level 4 with a weapon", 4, 0.1f, "130", kBlue, {"Base: 100", "Level: +20", "Item: +10"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The unit is changed in place and the same dialog is used for each case, so each case
        // must set all three fields again. Selecting row 0 afterwards makes the pane read them
        // anew.
        UnitInfo& current = Nation().mTerritories[0].units.front();
        current.level = c.level;
        // -1 marks an empty item slot, while 0 or above would be an item. The total is set apart
        // from the slot, because the test writes the record directly.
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
        // Each search starts where the previous line was found, so the lines must also come in
        // this order. A missing line leaves the start where it was, and the remaining lines are
        // still checked.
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

namespace
{
// The bolt alone, with two rank records: rank 2 casts at the card's cost, rank 3 at its own.
void WriteRankedBolt()
{
    CardWriterEntry card;
    card.mName = "Bolt";
    card.mDisplayEffectText = "$Gui.Spells.Spark";
    CARDDEF& values = card.Values();
    values.Type = kBolt;
    values.factions = 1;
    values.flagsTroops = CARDFLG_SPELL;
    values.status = 1;
    values.rarity = 3;
    values.CPCost = 1;
    values.CoolUp = 31;
    values.Duration = 4;
    values.AreaEffect = 5;
    // The fraction is cut off when shown: 2.5 reads as 2, and rank 3's 9.5 reads as 9.
    values.gfCost = 2.5f;
    struct Rank
    {
        int32_t rank;
        int32_t coolUp;
        int32_t duration;
        int32_t area;
        float cost;
        const char* text;
    };
    // The cost of -1 in rank 2 stands for "no cost of its own", so the card's 2.5 applies. The
    // other values of each rank differ from the card's and from each other, so a value taken from
    // the wrong record shows up.
    for (const Rank& r : {Rank{2, 50, 7, 3, -1.0f, "$Gui.Spells.Flash"}, Rank{3, 60, 8, 6, 9.5f, "$Gui.Spells.Storm"}})
    {
        CardWriterRank rank;
        rank.Values().rank = r.rank;
        rank.Values().coolUp = r.coolUp;
        rank.Values().duration = r.duration;
        rank.Values().areaEffect = r.area;
        rank.Values().gfCost = r.cost;
        rank.mDisplayEffectText = r.text;
        card.mRanks.push_back(rank);
    }
    CardListWriter writer;
    writer.AddCard(card);
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    // The list in memory still holds the cards from SetUp until it is loaded again from the file
    // just saved.
    ASSERT_TRUE(gCardList->Load());
}
} // namespace

// A spell unit's rank picks the values its row and the pane show: rank 1 the card's own, a
// higher rank its record, or the highest record below it.
TEST_F(CUnitManageDialogTest, SpellUnitsShowTheValuesOfTheirRank)
{
    WriteRankedBolt();
    LoadTexts({{"General", "Common", "Rank", "Rank"},
               {"Gui", "Army Management", "Unit Row Spell Description", "W#warmup# C#cast cost# #spell description#"},
               {"Gui", "Spells", "Spark", "Spark"},
               {"Gui", "Spells", "Flash", "Flash"},
               {"Gui", "Spells", "Storm", "Storm"}});
    struct Case
    {
        int8_t rank;
        const char* name;
        const char* row;
        const char* coolUp;
        const char* duration;
        const char* area;
        const char* cost;
        const char* effect;
    };
    const Case cases[] = {{1, "zap (Rank 1)", "W31 C2 Spark", "31", "4", "5", "2", "Spark"},
                          {2, "zap (Rank 2)", "W50 C2 Flash", "50", "7", "3", "2", "Flash"},
                          {3, "zap (Rank 3)", "W60 C9 Storm", "60", "8", "6", "9", "Storm"},
                          {4, "zap (Rank 4)", "W60 C9 Storm", "60", "8", "6", "9", "Storm"}};
    for (const Case& c : cases)
    {
        // Cast because an int8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.rank));
        Nation().mTerritories[0].units.clear();
        // The rank is passed as the troop count, the field spell units keep it in.
        AddUnit(1, kBolt, c.rank, u"zap");
        ScriptedUnitDialog& dialog = Load();
        Select(0);
        auto* const table = dynamic_cast<WTable*>(dialog.FindChildByID('thtb'));
        ASSERT_NE(table, nullptr);
        auto* const row = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, 0));
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->FindByID('uilf'), nullptr);
        EXPECT_EQ(BoxText(row, 'trnm'), c.name);
        EXPECT_EQ(BoxText(row, 'sidt'), c.row);
        EXPECT_FALSE(row->FindByID('uilf')->IsVisible());
        auto* const pane = dynamic_cast<WGraphicGroup*>(dialog.FindChildByID('Ssci'));
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(dialog.FindChildByID('Ssci')->IsVisible());
        EXPECT_FALSE(dialog.FindChildByID('Tsci')->IsVisible());
        EXPECT_EQ(BoxText(pane, 'swud'), c.coolUp);
        EXPECT_EQ(BoxText(pane, 'sdud'), c.duration);
        EXPECT_EQ(BoxText(pane, 'saed'), c.area);
        EXPECT_EQ(BoxText(pane, 'sgfd'), c.cost);
        EXPECT_EQ(BoxText(pane, 'sdid'), c.effect);
        DeleteDialogs();
    }
}

// 'MODU' and the table's activation open the sheet of the selected unit, in the layout of its
// kind; without a selection, or for a built unit without a card, no sheet opens.
TEST_F(CUnitManageDialogTest, ModifyingOpensTheSheetOfTheSelectedUnit)
{
    // The extra 'spel' button tells this layout from the one SetUp wrote for troop units. Finding
    // it in the open sheet proves which file was loaded.
    LayoutWriter spellSheet;
    spellSheet.SetRect(0, 0, 0, 300, 200);
    spellSheet.AddPane(LayoutWriter::TextButton(WFourCC("clos"), 10, 10, 80, 20, 901, ""));
    spellSheet.AddPane(LayoutWriter::TextButton(WFourCC("spel"), 10, 40, 80, 20, 0, ""));
    ASSERT_TRUE(spellSheet.Save(CModifyUnitDialog::kSpellLayout));
    AddUnit(1, kPike, 2, u"a");
    AddUnit(2, kBolt, 1, u"b");
    LoadOnHud();
    ASSERT_NE(mDialog, nullptr);
    DialogCode('MODU');
    EXPECT_EQ(mHud->DialogCount(), 1u) << "nothing selected";

    struct Case
    {
        int row;
        bool activate; // the table's 800 rather than the button's 'MODU'
        int32_t unitId;
        bool spell;
    };
    // One case goes through the button with a troop unit, the other through the table's activation
    // with a spell, so both entries and both layouts are covered.
    for (const Case& c : {Case{0, false, 1, false}, Case{1, true, 2, true}})
    {
        Select(c.row);
        if (c.activate)
        {
            WTableSelection cell;
            cell.mRow = static_cast<int16_t>(c.row);
            mDialog->HandleCommand(WTable::kCmdActivated, &cell);
        }
        else
            DialogCode('MODU');
        auto* const sheet = dynamic_cast<CModifyUnitDialog*>(mHud->GetTopDialog());
        ASSERT_NE(sheet, nullptr) << c.row;
        ASSERT_NE(sheet->Unit(), nullptr);
        EXPECT_EQ(sheet->Unit()->unitId, c.unitId);
        EXPECT_EQ(sheet->IsSpell(), c.spell);
        EXPECT_EQ(sheet->FindByID('spel') != nullptr, c.spell) << "the spell sheet's layout";
        // The same cancel that disbands a new unit must leave these alone, since their sheets were
        // opened by the player and not by message 4014.
        sheet->ReportToSuper(WMenuScreen::kCmdCancel);
        EXPECT_EQ(mHud->GetTopDialog(), mDialog);
        EXPECT_EQ(mDialog->GetSelectedRow(), c.row) << "closing an old unit's sheet keeps the unit";
        EXPECT_NE(mMode->GetNation()->FindUnit(c.unitId), nullptr);
    }

    // The realm builds a unit whose card this client lacks: no sheet.
    AddUnit(3, 99, 1, u"c");
    mSent.clear();
    Reply(NetBody(4014).U32(3).Get());
    EXPECT_EQ(mHud->DialogCount(), 1u);
    EXPECT_TRUE(mSent.empty());
}

// The territory popup offers home and every territory with a keep; the pick is sent.
TEST_F(CUnitManageDialogTest, TransferOffersHomeAndTheKeepsAndSendsThePickedTerritory)
{
    std::filesystem::create_directories("gui/hud");
    ASSERT_TRUE(WriterSaveBytes(CTerritoryPopup::kLayout, BuildTerritoryPopupLayout()));
    // The first argument is the kind of building and the last its territory. Kind 6 is the keep,
    // so territories 3 and 5 are offered. Kind 5 in territory 4 is there to show that another
    // building does not count.
    AddBuilding(6, 1, 501, 3);
    AddBuilding(6, 2, 502, 5);
    AddBuilding(5, 3, 503, 4);
    AddUnit(77, kPike, 1, u"a");
    // The real dialog is needed here, because the scripted one overrides ChooseTerritory and would
    // never open the popup.
    auto* const dialog = new CUnitManageDialog(nullptr);
    mDialog = dialog;
    WMenuScreen::LoadScreen(CUnitManageDialog::kLayout, mHarness.GetRoot(), dialog, false);
    Select(0);
    mSent.clear();
    std::vector<bool> shown;
    // The command does not return until the popup closes, so it is queued as a script step. The
    // later steps run while it is waiting, and nothing happens until RunScript.
    mHarness.Do([&] { dialog->HandleCommand(2102, nullptr); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        auto* const popup = dynamic_cast<WMenuScreen*>(mManager.GetCurrentScreen());
        ASSERT_NE(popup, nullptr);
        for (const uint32_t id : CTerritoryPopup::kButtonIds)
        {
            const WGraphic* const button = popup->FindByID(static_cast<int32_t>(id));
            shown.push_back(button != nullptr && button->IsVisible());
        }
        // The button for territory 5, which ends the popup and lets the waiting command send its
        // request.
        uint32_t pressed = 't5bt';
        popup->HandleCommand(CTerritoryPopup::kCmdButton, &pressed);
    });
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    // One flag for each button by territory: home at 0 and the keeps at 3 and 5. Territory 4, with
    // its other building, stays hidden.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, false, true, false, false, false}));
    // The modal run's frames let the domain client send its own requests too.
    const std::vector<uint32_t> ids = SentIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 4017u), 1);
    EXPECT_EQ(CountSent(mSent, NetBody(4017).U32(77).U32(5).Get()), 1);
}

// Backspace and Delete ask to disband; the scroll commands, the slider and the wheel over the
// table move the rows a row's height at a time within the slider's range.
TEST_F(CUnitManageDialogTest, KeysDisbandAndScrollingStaysWithinTheRows)
{
    for (int i = 0; i < 7; ++i)
        AddUnit(10 + i, kPike, 1, u"u");
    ScriptedUnitDialog& dialog = Load();
    Select(0);
    // Cancelling keeps all seven units, which the scrolling part below counts on.
    dialog.mAnswer = WMenuScreen::kCmdCancel;
    mSent.clear();
    struct Key
    {
        int type;
        int32_t code;
        int questions;
    };
    // The question counts add up over the keys: Backspace (8) and Delete (127) ask once each when
    // released, while another key, or Backspace going down, leaves the count at 2.
    for (const Key& key : {Key{kInputKeyUp, 8, 1}, Key{kInputKeyUp, 127, 2}, Key{kInputKeyUp, 'a', 2}, Key{kInputKeyDown, 8, 2}})
    {
        WInputEventData data;
        data.mCode = key.code;
        dialog.HandleInputEvent(key.type, data);
        EXPECT_EQ(dialog.mQuestions, key.questions) << key.type << " " << key.code;
    }
    EXPECT_TRUE(mSent.empty());

    auto* const view = dynamic_cast<WScrollView*>(dialog.FindChildByID('thct'));
    auto* const holder = dynamic_cast<WGraphicGroup*>(dialog.FindChildByID('slct'));
    auto* const slider = holder != nullptr ? dynamic_cast<WSlider*>(holder->FindByID('scon')) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(slider, nullptr);
    // Each row keeps the height of its layout, one below the other.
    auto* const table = dynamic_cast<WTable*>(dialog.FindChildByID('thtb'));
    ASSERT_NE(table, nullptr);
    for (int row = 0; row < 7; ++row)
    {
        auto* const cell = dynamic_cast<WGraphic2D*>(table->FindCellGraphic(0, row));
        ASSERT_NE(cell, nullptr);
        EXPECT_FLOAT_EQ(cell->GetHeightf(), 56.0f) << row;
        EXPECT_FLOAT_EQ(cell->GetYf(), 56.0f * static_cast<float>(row)) << row;
    }
    EXPECT_TRUE(dialog.FindChildByID('slct')->IsVisible()) << "seven rows do not fit";
    // Seven rows of 56 are 392 high and the view shows 280, which is five rows, so 112 is left to
    // scroll.
    EXPECT_EQ(slider->GetMaximum(), 7 * 56 - 280);
    // The offset is zero or negative, while the slider counts the same distance upwards from zero.
    // The repeated steps at -112 and at 0 check that both ends hold.
    const std::pair<int, float> steps[] = {{1021, -56.0f}, {1021, -112.0f}, {1021, -112.0f}, {1020, -56.0f}, {1020, 0.0f}, {1020, 0.0f}};
    for (const auto& [command, offset] : steps)
    {
        dialog.HandleCommand(command, nullptr);
        EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), offset) << command;
        EXPECT_EQ(slider->GetValue(), static_cast<int32_t>(-offset));
    }
    // Setting the value alone is followed by the slider's message by hand. The offset follows the
    // slider exactly, so it may stop between rows.
    slider->SetValue(100);
    dialog.ListenToMessage(CUnitManageDialog::kSliderMessage, nullptr);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -100.0f);

    // The wheel over the table, where the input handler has the pointer.
    float rect[4] = {};
    dynamic_cast<WGraphic2D*>(dialog.FindChildByID('thtb'))->GetScreenRect(rect);
    std::vector<float> offsets;
    mHarness.MoveTo((rect[0] + rect[2]) / 2, rect[1] + 20);
    mHarness.Wait(2);
    mHarness.Do([&] {
        // Starts from the -100 left by the slider: one click down would reach -156 and stops at
        // -112, then two clicks up give -56 and 0.
        for (const int32_t clicks : {-1, 1, 1})
        {
            WInputEventData data;
            data.mCode = clicks;
            dialog.HandleInputEvent(kInputWheel, data);
            offsets.push_back(view->GetScrollOffsetY());
        }
    });
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(offsets, (std::vector<float>{-112.0f, -56.0f, 0.0f}));
}

// A reply that changes the army keeps the selection on the same unit wherever it moved in the
// order; a unit that left the territory leaves the last row selected when it held the last row,
// and none otherwise. A disband then asks about the unit the player sees selected.
TEST_F(CUnitManageDialogTest, RepliesKeepTheSelectionOnTheSameUnit)
{
    struct Case
    {
        const char* what;
        uint32_t reply;
        int selectRow;
        // Changes the nation only. The dialog learns of it from the reply sent afterwards, so
        // during the change its list is still the old one.
        std::function<void(CNation&)> change; // what the client applied before the listeners
        int32_t selectedId;                    // 0: none selected
    };
    // The rename copies five characters, the four of "zulu" and its terminator, so nothing of
    // "alpha" remains; unit 1 moves from row 0 to row 2. Adding "aaa" pushes unit 2 from row 1 to
    // row 2. In both cases a selection kept by row would land on another unit.
    const Case cases[] = {
        {"renamed to the end", 4018, 0, [](CNation& n) { std::copy_n(u"zulu", 5, n.FindUnit(1)->name); }, 1},
        {"another unit built before it", 4007, 1, [](CNation& n) { n.AddUnit(9, kPike, 1, 0, u"aaa"); }, 2},
        {"the last row sent away", 4017, 2, [](CNation& n) { n.MoveUnit(3, 4); }, 2},
        {"a middle row sent away", 4017, 1, [](CNation& n) { n.MoveUnit(2, 4); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Nation().mTerritories[0].units.clear();
        // Two cases move a unit here. Left in place, it would share its id with the one added for
        // the next case, and a search by id could find the wrong unit.
        Nation().mTerritories[4].units.clear();
        AddUnit(1, kPike, 1, u"alpha");
        AddUnit(2, kPike, 1, u"bravo");
        AddUnit(3, kPike, 1, u"charlie");
        ScriptedUnitDialog& dialog = Load();
        Select(c.selectRow);
        c.change(*mMode->GetNation());
        // The body carries 0 instead of a unit's id, so the dialog has to find the selected unit
        // again by itself.
        Reply(NetBody(c.reply).U32(0).Get());
        const int row = dialog.GetSelectedRow();
        const std::vector<int32_t> ids = ListedIds();
        EXPECT_EQ(row >= 0 ? ids[static_cast<size_t>(row)] : 0, c.selectedId);
        EXPECT_EQ(dialog.FindChildByID('dbbt')->IsEnabled(), c.selectedId != 0);
        mSent.clear();
        dialog.mAnswer = WMenuScreen::kCmdAccept;
        // Goes beyond the row number: the request must name the unit that appears selected, and
        // without a selection not even the question may come.
        DialogCode('DUPU');
        if (c.selectedId != 0)
            EXPECT_EQ(CountSent(mSent, NetBody(4016).U32(static_cast<uint32_t>(c.selectedId)).Get()), 1);
        else
            EXPECT_EQ(dialog.mQuestions, 0);
        DeleteDialogs();
    }
}
