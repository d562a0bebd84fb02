// The card management and create-unit dialogs on their sample layouts with a card table of their
// own: which cards get a cell and what it counts, the information pane of the chosen card, and
// the unit request the create-unit dialog sends.
#include "source/gameiface/CCardManagementDialog.h"
#include "source/gameiface/CCreateUnitDialog.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TextFit.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/DomainCardLayouts.h"
#include "tools/writers/CardListWriter.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// The nation is of the Light faction (bit 1).
constexpr int32_t kPike = 1;    // Light troop, common
// Has no entry in the CardArmy that SetUp fills, so it tests a collection card the player holds
// none of: management shows "0" and create-unit leaves it out.
constexpr int32_t kKnight = 2;  // Light and War troop, rare with the ultra-rare tier
// Faction bit 2 does not overlap the nation's bit 1, so its five unassigned copies appear in card
// management but not in the create-unit grid.
constexpr int32_t kDruid = 3;   // Nature troop
constexpr int32_t kBolt = 4;    // Light spell, uncommon
// Status 0 sets it apart from the other rows. SetUp gives it two unassigned copies, so its absence
// from both grids comes from the status and not from an empty holding.
constexpr int32_t kRelic = 5;   // not a collection card
// The mask 0x7F contains bit 1, so the nation may field it. Types 6 to 8 have no row, which lets a
// test ask for type 7 as a missing card.
constexpr int32_t kGolem = 9;   // every faction, ultra-rare

void WriteCards()
{
    // Type, factions, flags, status, rarity, tier, resurrection, attack slots, name.
    WriteCardTable({{kPike, 1, 0, 1, 3, 0, 0, 0, "$Cards.Names.Pike"},
                    {kKnight, 1 | 8, 0, 1, 5, 53, 0, 0, "Knight"},
                    {kDruid, 2, 0, 1, 3, 0, 0, 0, "Druid"},
                    {kBolt, 1, CARDFLG_SPELL, 1, 4, 0, 0, 0, "Bolt"},
                    {kRelic, 1, 0, 0, 3, 0, 0, 0, "Relic"},
                    {kGolem, 0x7F, 0, 1, 6, 0, 0, 0, "Golem"}});
}
} // namespace

// Fixture that writes cards, texts and layouts to disk, fills the nation's holdings, and then lets
// each test load one dialog at a time. The reading helpers go through mDialog, so they work only
// after Load has run, and for either dialog.
class CardDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the nation data is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteCards();
        // Only the pike's name is a "$" text key. It resolves through this entry to "Pikeman",
        // which the pane and the unit request must both show, while the other cards carry literal
        // names.
        LoadTexts({{"Cards", "Names", "Pike", "Pikeman"}});
        for (const auto& [path, bytes] : DomainCardLayoutFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        for (const auto& [path, bytes] : CardLayoutFiles())
        {
            // These layouts may lie in directories that do not exist yet. An existing directory is
            // no error, so files sharing a parent are fine.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
        }
        // The pike's four counts all differ, so a pane field reading the wrong group shows up. The
        // expected total is 3 + 2 + 4 = 9; adding the bound copy would give 10.
        CardArmy& cards = mNationData.Record().mCards;
        cards.SetCount(CardArmy::kUnassigned, kPike, 3);
        cards.SetCount(CardArmy::kAssigned, kPike, 2);
        cards.SetCount(CardArmy::kBound, kPike, 1);
        cards.SetCount(CardArmy::kDead, kPike, 4);
        cards.SetCount(CardArmy::kUnassigned, kDruid, 5);
        cards.SetCount(CardArmy::kUnassigned, kBolt, 1);
        cards.SetCount(CardArmy::kUnassigned, kRelic, 2);
        cards.SetCount(CardArmy::kUnassigned, kGolem, 1);
    }
    void DeleteDialogs() override
    {
        // Resetting the pointer makes a second call harmless, which matters because some tests
        // call this themselves between two loads.
        delete mDialog;
        mDialog = nullptr;
    }
    // Dialog must be CCardManagementDialog or derive from it, since mDialog holds the result. A
    // second Load overwrites that pointer, so call DeleteDialogs first.
    template <typename Dialog>
    Dialog& Load(const char* layout)
    {
        auto* const dialog = new Dialog(nullptr);
        mDialog = dialog;
        // The recorder is attached before the screen loads so that commands sent during loading
        // are caught; the test outside the domain depends on that.
        dialog->SetSuperCommander(&mRecorder);
        WMenuScreen::LoadScreen(layout, mHarness.GetRoot(), dialog, false);
        return *dialog;
    }
    // The card type of every cell with the count it shows.
    std::map<int32_t, std::string> Cells() const
    {
        // Keyed by card type, so two cells for one card would collapse into one entry. The
        // management test therefore checks GetCellCount as well.
        std::map<int32_t, std::string> cells;
        int columns = 0;
        int rows = 0;
        WTable* const table = mDialog->GetTable();
        table->GetDimensions(&columns, &rows);
        // The grid can have more slots than cards; a slot without a graphic is passed over.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                if (WGraphic2D* const cell = table->GetCellGraphic(column, row))
                {
                    char text[16] = {};
                    // A cell without this text box is still listed, with an empty count, because
                    // the cast of a null child yields null.
                    if (auto* const count = dynamic_cast<WTextBox*>(cell->FindChildByID('cdrq')))
                        count->GetText(text, sizeof(text));
                    cells[cell->GetID()] = text;
                }
        return cells;
    }
    std::string Text(int32_t id) const
    {
        // A missing box and an empty one both read as "", so an expectation of "" does not tell
        // them apart.
        char16_t buffer[128] = {};
        if (auto* const box = dynamic_cast<WTextBox*>(mDialog->FindChildByID(id)))
            box->GetTextW(buffer, 128);
        return Narrow(buffer);
    }
    std::string PaneText(int32_t pane, int32_t id) const
    {
        // Searches below the given pane only, so the troop and spell panes can be read separately.
        // The pane itself must exist, as its pointer is used unchecked.
        char16_t buffer[128] = {};
        if (auto* const box = dynamic_cast<WTextBox*>(mDialog->FindChildByID(pane)->FindChildByID(id)))
            box->GetTextW(buffer, 128);
        return Narrow(buffer);
    }
    bool Shown(int32_t id) const { return mDialog->FindChildByID(id)->IsVisible(); }

    CCardManagementDialog* mDialog = nullptr;
    // Keeps commands and their parameters in parallel lists, so the last entry of each belongs to
    // the same command.
    CommandRecorder mRecorder{true};
};

TEST_F(CardDialogTest, CardManagementListsEveryCollectionCardWithItsTotal)
{
    CCardManagementDialog& dialog = Load<CCardManagementDialog>(CCardManagementDialog::kLayout);
    // Every collection card, held or not, others' factions too; never the non-collection one.
    const std::map<int32_t, std::string> expected = {
        {kPike, "9"}, {kKnight, "0"}, {kDruid, "5"}, {kBolt, "1"}, {kGolem, "1"}};
    EXPECT_EQ(Cells(), expected);
    EXPECT_EQ(dialog.GetCellCount(), 5);
    // The first cell is shown at once.
    EXPECT_NE(dialog.GetShownCard(), -1);
    // The same report command is what the dialog sends when it is loaded outside the domain, so a
    // count of zero shows that loading did not ask to close.
    EXPECT_EQ(std::count(mRecorder.mCommands.begin(), mRecorder.mCommands.end(), WMenuScreen::kCmdReport), 0)
        << "it stays open in the domain";
}

TEST_F(CardDialogTest, EveryCellsCountLiesWithinItsCell)
{
    Load<CCardManagementDialog>(CCardManagementDialog::kLayout);
    EXPECT_EQ(textfit::OverflowingTexts(mDialog->GetTable()), std::vector<std::string>{});
}

TEST_F(CardDialogTest, TheInformationPaneShowsTheChosenCard)
{
    CCardManagementDialog& dialog = Load<CCardManagementDialog>(CCardManagementDialog::kLayout);
    dialog.ShowCard(kPike);
    // The card's spell flag decides which pane is visible: the pike has no flags and gets 'Tsci',
    // the bolt has CARDFLG_SPELL and gets 'Ssci'.
    EXPECT_TRUE(Shown('Tsci'));
    EXPECT_FALSE(Shown('Ssci'));
    EXPECT_EQ(Text('nmtx'), "Pikeman");
    EXPECT_EQ(PaneText('Tsci', 'atdp'), "11");
    EXPECT_EQ(PaneText('Tsci', 'dmdp'), "3-7");
    EXPECT_EQ(PaneText('Tsci', 'aprd'), "0");
    struct Holding
    {
        int32_t id;
        const char* count;
    };
    // Total: unassigned, assigned and dead.
    for (const Holding& holding : {Holding{'dtot', "9"}, Holding{'dava', "3"}, Holding{'dass', "2"},
                                   Holding{'dbou', "1"}, Holding{'ddea', "4"}})
        EXPECT_EQ(Text(holding.id), holding.count) << holding.id;
    EXPECT_EQ(dialog.GetViewer().GetShownCard(), gCardList->GetCard(kPike));

    dialog.ShowCard(kBolt);
    EXPECT_FALSE(Shown('Tsci'));
    EXPECT_TRUE(Shown('Ssci'));
    EXPECT_EQ(PaneText('Ssci', 'swud'), "34");
    EXPECT_EQ(PaneText('Ssci', 'sgfd'), "2.5");
    EXPECT_EQ(PaneText('Ssci', 'ucdp'), "4");

    // The same card again changes nothing; a missing type is refused.
    PaneText('Ssci', 'swud');
    // Plants a marker in the pane. If showing the same card filled the pane again, the marker
    // would be replaced by "34".
    dynamic_cast<WTextBox*>(mDialog->FindChildByID('Ssci')->FindChildByID('swud'))->SetTextA("touched");
    dialog.ShowCard(kBolt);
    EXPECT_EQ(PaneText('Ssci', 'swud'), "touched");
    // Type 7 has no row in the card table and -3 is no valid type; in both cases the bolt must
    // stay as the shown card.
    dialog.ShowCard(7);
    EXPECT_EQ(dialog.GetShownCard(), kBolt);
    dialog.ShowCard(-3);
    EXPECT_EQ(dialog.GetShownCard(), kBolt);

    // A table cell chosen shows its card.
    int columns = 0;
    int rows = 0;
    dialog.GetTable()->GetDimensions(&columns, &rows);
    WTableSelection selection;
    // The selection's own fields are the loop counters, so when the golem's cell is found the
    // selection already holds its row and column and can be passed on as it is.
    for (selection.mRow = 0; selection.mRow < rows; ++selection.mRow)
        for (selection.mColumn = 0; selection.mColumn < columns; ++selection.mColumn)
            if (const WGraphic2D* const cell = dialog.GetTable()->GetCellGraphic(selection.mColumn, selection.mRow);
                cell != nullptr && cell->GetID() == kGolem)
                dialog.HandleCommand(WTable::kCmdSelectionChanged, &selection);
    EXPECT_EQ(dialog.GetShownCard(), kGolem);
}

TEST_F(CardDialogTest, CreateUnitListsOwnFactionUnassignedCardsAndSendsTheRequest)
{
    // Set before the dialog loads, because the same territory must appear in the three summary
    // texts and as the U8(3) of the request.
    mMode->GetNation()->SetCurrentTerritory(3);
    CCreateUnitDialog& dialog = Load<CCreateUnitDialog>(CCreateUnitDialog::kLayout);
    // Unassigned copies of the nation's factions only: not the druid (Nature), not the relic.
    const std::map<int32_t, std::string> expected = {{kPike, "3"}, {kBolt, "1"}, {kGolem, "1"}};
    EXPECT_EQ(Cells(), expected);
    // Expected figures come from the nation itself, so the test checks that the dialog shows them
    // and not how they are worked out.
    const TerritoryUnitSummary summary = mMode->GetNation()->GetTerritoryUnitSummary(3);
    EXPECT_EQ(Text('TACP'), std::to_string(summary.capacity));
    EXPECT_EQ(Text('FLCP'), std::to_string(summary.commandPoints));
    EXPECT_EQ(Text('TUCP'), std::to_string(summary.upkeep));
    EXPECT_EQ(Text('dtot'), "") << "no holdings in the pane";

    dialog.ShowCard(kPike);
    // Drops whatever loading sent, so the count below concerns the accept command alone.
    mSent.clear();
    dialog.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    // Gives the network layer a turn before mSent is read; the test that expects no message does
    // the same, so a queued one would not go unnoticed.
    gCDomainNetIO->Update(0.0f);
    // The name in the player's language (its NUL and four reserved bytes), one troop, the current
    // territory.
    const std::vector<uint8_t> request =
        NetBody(DomainMsg::kCreateUnit).U32(0).U16(kPike).U8(1).U8(3).Text("Pikeman").Zeros(4).Get();
    EXPECT_EQ(CountSent(mSent, request), 1);
    ASSERT_FALSE(mRecorder.mCommands.empty());
    EXPECT_EQ(mRecorder.mCommands.back(), WMenuScreen::kCmdReport);
    // The report carries the accept command as its parameter, which tells the receiver how the
    // dialog ended.
    EXPECT_EQ(mRecorder.mParams.back(), WMenuScreen::kCmdAccept);
}

TEST_F(CardDialogTest, CreateUnitWithNothingToFieldShowsAnEmptyGridAndSendsNothing)
{
    // Emptied before Load, since the grid is read straight after it. The druid and relic keep
    // their copies, so the empty grid also shows that neither qualifies.
    CardArmy& cards = mNationData.Record().mCards;
    for (const int32_t type : {kPike, kBolt, kGolem})
        cards.SetCount(CardArmy::kUnassigned, type, 0);
    CCreateUnitDialog& dialog = Load<CCreateUnitDialog>(CCreateUnitDialog::kLayout);
    EXPECT_TRUE(Cells().empty());
    // -1 stands for no shown card, the state in which accepting must send nothing.
    EXPECT_EQ(dialog.GetShownCard(), -1);
    mSent.clear();
    dialog.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    gCDomainNetIO->Update(0.0f);
    EXPECT_TRUE(SentIds().empty());
}

TEST_F(CardDialogTest, TheHudOpensCardManagementAndItClosesByItsButton)
{
    CDomainHud& hud = MakeHud();
    Code('CARD');
    ASSERT_EQ(hud.DialogCount(), 1u);
    // The HUD made this dialog, so mDialog stays null and the fixture's reading helpers must not
    // be used here.
    auto* const dialog = dynamic_cast<CCardManagementDialog*>(hud.GetTopDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCellCount(), 5);
    dialog->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(hud.DialogCount(), 0u);
    // Runs the HUD once more after the dialog has gone; the dialog pointer is not used past the
    // cancel.
    hud.Update();
}

TEST_F(CardDialogTest, EveryWidgetTheCardDialogsFindIsInTheSampleLayoutsWithAnArea)
{
    const std::vector<int32_t> shared = {'tscr', 'tabl', 'slid', 'scon', 'Tsci', 'Ssci', 'uvid', 'nmtx', 'spdt',
                                         'cdbr', 'cdbg', 'swud', 'scdd', 'sdud', 'saed', 'sdid', 'scpd', 'sgfd'};
    struct Layout
    {
        const char* path;
        std::vector<int32_t> ids;
    };
    const Layout layouts[] = {{CCardManagementDialog::kLayout, {'dtot', 'dava', 'dass', 'dbou', 'ddea'}},
                              {CCreateUnitDialog::kLayout, {'TACP', 'FLCP', 'TUCP', 'okay'}}};
    for (const Layout& layout : layouts)
    {
        // Both layouts are loaded with the management dialog, because only the widgets in the
        // layout are examined, not the behaviour of the create-unit dialog.
        Load<CCardManagementDialog>(layout.path);
        std::vector<int32_t> ids = shared;
        ids.insert(ids.end(), layout.ids.begin(), layout.ids.end());
        for (const int32_t id : ids)
        {
            // Null covers both a missing widget and one that is not a WGraphic2D; the assertion
            // then ends the test before the size is read.
            const auto* const graphic = dynamic_cast<const WGraphic2D*>(mDialog->FindChildByID(id));
            ASSERT_NE(graphic, nullptr) << layout.path << " " << id;
            EXPECT_GT(graphic->GetWidth(), 0) << id;
            EXPECT_GT(graphic->GetHeight(), 0) << id;
        }
        DeleteDialogs();
    }
}

TEST_F(CardDialogTest, OutsideTheDomainTheDialogsCloseAtOnce)
{
    // Constructed before the global is cleared, so it holds the real game object and not null.
    ScopedGlobal<CVeskGame*> noMode{gVeskGame};
    gVeskGame = nullptr;
    for (const char* layout : {CCardManagementDialog::kLayout, CCreateUnitDialog::kLayout})
    {
        mRecorder.mCommands.clear();
        mRecorder.mParams.clear();
        // The layouts are compared as strings because comparing the pointers would compare
        // addresses. Both branches bind to the base class reference.
        CCardManagementDialog& dialog = std::string(layout) == CCreateUnitDialog::kLayout
                                            ? Load<CCreateUnitDialog>(layout)
                                            : Load<CCardManagementDialog>(layout);
        // Compares the whole list, so a second report or any other command during loading fails
        // too. Clearing the recorder on each pass keeps the first dialog's report out of the
        // second check.
        ASSERT_EQ(mRecorder.mCommands, std::vector<int>{WMenuScreen::kCmdReport}) << layout;
        EXPECT_EQ(mRecorder.mParams.back(), 0);
        EXPECT_EQ(dialog.GetCellCount(), 0);
        DeleteDialogs();
    }
}
