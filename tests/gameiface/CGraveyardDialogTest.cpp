// The graveyard on its sample layout with a card table of its own: which cards it lists and at
// what cost, single and whole resurrections on the client, and the one batch that goes to the
// server when it is hidden or deleted. Also the card information pane's small rules.
#include "source/gameiface/CGraveyardDialog.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/gameiface/CCardManagementDialog.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/DomainCardLayouts.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/LayoutWriter.h"

#include <cstring>
#include <string>
#include <vector>

using namespace domaindialogs;

// Table-driven check of the pure lookup rules. Each row goes through one cardinfo function, and
// the failing row's inputs are printed with the mismatch, so new cases can be added without new
// code.
TEST(CardInfoPaneRules, RarityBackgroundAndAttackRate)
{
    struct RarityCase
    {
        int32_t rarity;
        int32_t tier;
        const char* key;
        const char* frame;
    };
    // The tier changes the result only for rarity 5 here: tier 53 turns a rare into an ultra-rare,
    // while rarity 4 with the same tier stays uncommon. Rarity 6 is ultra-rare without a tier.
    // Values outside 3 to 6 give an empty key, not a null one, and no frame.
    const RarityCase rarities[] = {
        {3, 0, "$.General.Items.Common", nullptr},
        {4, 53, "$.General.Items.Uncommon", nullptr},
        {5, 0, "$.General.Items.Rare", "gui/general/card_rare"},
        {5, 53, "$.General.Items.Ultra-rare", "gui/general/card_ultra_rare"},
        {6, 0, "$.General.Items.Ultra-rare", "gui/general/card_ultra_rare"},
        {7, 0, "", nullptr},
        {0, 0, "", nullptr},
    };
    for (const RarityCase& c : rarities)
    {
        const cardinfo::RarityLook look = cardinfo::RarityOf(c.rarity, c.tier);
        EXPECT_STREQ(look.key, c.key) << c.rarity << " " << c.tier;
        EXPECT_STREQ(look.frame, c.frame) << c.rarity << " " << c.tier;
    }
    struct FactionCase
    {
        uint32_t factions;
        const char* background;
    };
    // A card can carry several faction bits but gets one background. 0x7F and 0xFF are neutral; of
    // the mixed masks, 1 | 8 shows light and 4 | 32 shows magic, so the lower bit decides in both.
    // Bit 64 alone and an empty mask give a null path.
    const FactionCase factions[] = {
        {0x7F, "gui/general/card_neutral.spa"}, {0xFF, "gui/general/card_neutral.spa"},
        {1 | 8, "gui/general/card_light.spa"},  {2, "gui/general/card_nature.spa"},
        {4 | 32, "gui/general/card_magic.spa"}, {8, "gui/general/card_war.spa"},
        {16, "gui/general/card_machines.spa"},  {32, "gui/general/card_undead.spa"},
        {64, nullptr},                          {0, nullptr},
    };
    for (const FactionCase& c : factions)
        EXPECT_STREQ(cardinfo::FactionBackground(c.factions), c.background) << c.factions;

    CARDDEF card{};
    const struct
    {
        std::array<int32_t, 4> attacks;
        // The rate is the share of non-zero slots out of four, whatever their values: {1, 0, 3, 4}
        // has three filled slots, so 3 / 4 = 0.75, and a lone 5 gives 0.25.
        float rate;
    } rates[] = {{{0, 0, 0, 0}, 0.0f}, {{5, 0, 0, 0}, 0.25f}, {{1, 0, 3, 4}, 0.75f}, {{1, 2, 3, 4}, 1.0f}};
    for (const auto& c : rates)
    {
        // The byte count comes from the card's own array, so the four-entry array in the table
        // must be at least that large.
        std::memcpy(card.attacks, c.attacks.data(), sizeof(card.attacks));
        EXPECT_FLOAT_EQ(cardinfo::AttackRate(card), c.rate);
    }
}

TEST(CardInfoPaneRules, NumbersAreWrittenWholeAndFloatsWithOneDecimalUnlessItIsZero)
{
    WGraphic2DGroup group;
    auto* const box = new WTextBox(&group);
    box->SetID('valu');
    struct Case
    {
        float value;
        const char* text;
    };
    // The value is rounded to one decimal first and a zero decimal is then dropped: 10.04 becomes
    // 10.0 and is written "10", while 0.75 rounds up to "0.8". The sign is kept, as in "-1.5".
    const Case cases[] = {{2.0f, "2"}, {2.5f, "2.5"}, {0.75f, "0.8"}, {0.0f, "0"}, {10.04f, "10"}, {-1.5f, "-1.5"}};
    char text[32] = {};
    for (const Case& c : cases)
    {
        cardinfo::SetFloatText('valu', c.value, &group);
        box->GetText(text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.value;
    }
    cardinfo::SetIntText('valu', -42, &group);
    box->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "-42");
    // A missing text box or container is skipped.
    cardinfo::SetIntText('none', 1, &group);
    // Both calls pass simply by returning; there is no text to compare afterwards.
    cardinfo::SetFloatText('valu', 1.0f, nullptr);
}

namespace
{
// Card types of the graveyard's table; the nation is of the Light faction (bit 1).
constexpr int32_t kPike = 1;     // Light troop, 40 gold a copy at factor 1
constexpr int32_t kKnight = 2;   // Light troop, 100
constexpr int32_t kDruid = 3;    // Nature troop: not listed
constexpr int32_t kBolt = 4;     // Light spell: not listed
constexpr int32_t kRelic = 5;    // not a collection card: not listed
constexpr int32_t kLast = 9;     // Light troop, 5; the table reaches type 9 like the nation's

// Types 6 to 8 have no entry, so the table has a gap before kLast. Druid, bolt and relic each miss
// the list for a different reason: a foreign faction, the spell flag, and status 0. Their costs
// still matter, because resurrecting everything charges for them.
void WriteCards()
{
    // Type, factions, flags, status, rarity, tier, resurrection, attack slots.
    WriteCardTable({{kPike, 1, 0, 1, 3, 0, 40, 2, "Card 1"},
                    {kKnight, 1 | 8, 0, 1, 5, 0, 100, 2, "Card 2"},
                    {kDruid, 2, 0, 1, 3, 0, 10, 2, "Card 3"},
                    {kBolt, 1, CARDFLG_SPELL, 1, 4, 0, 20, 2, "Card 4"},
                    {kRelic, 1, 0, 0, 3, 0, 8, 2, "Card 5"},
                    {kLast, 1, 0, 1, 6, 0, 5, 2, "Card 9"}});
}

// Replaces the shortfall message with a record of its arguments, so a test can check which text
// was chosen and how much gold was reported without a message being shown.
class RecordingGraveyard final : public CGraveyardDialog
{
public:
    using CGraveyardDialog::CGraveyardDialog;
    // In call order: the text key, then the gold passed with it.
    std::vector<std::pair<std::string, int32_t>> mShortfalls;

protected:
    void ShowShortfall(const char* bodyKey, int32_t gold) override { mShortfalls.emplace_back(bodyKey, gold); }
};
} // namespace

// Prepares a card table, the sample layouts and a nation with six dead cards of five types, of
// which two types are listable. Tests adjust the nation's record first and then call Load(),
// because the rows are expected as soon as the layout has loaded. The helpers work on mDialog, so
// they cannot be used where the HUD creates the dialog.
class CGraveyardDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be checked here before its state is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteCards();
        for (const auto& [path, bytes] : DomainCardLayoutFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        NationInfo& nation = mNationData.Record();
        nation.mCards.SetCount(CardArmy::kDead, kPike, 2);
        nation.mCards.SetCount(CardArmy::kDead, kKnight, 1);
        // These three types are dead but not listable. They let the tests tell the listed rows
        // apart from what a whole resurrection revives.
        nation.mCards.SetCount(CardArmy::kDead, kDruid, 1);
        nation.mCards.SetCount(CardArmy::kDead, kBolt, 1);
        nation.mCards.SetCount(CardArmy::kDead, kRelic, 1);
        // Enough for everything at factor 1: 80 + 100 + 10 + 20 + 8 = 218. Tests about a shortfall
        // lower it before loading.
        nation.mResources[kResGold] = 1000.0f;
    }
    void DeleteDialogs() override
    {
        delete mDialog;
        // Cleared so that a second call deletes null, which does nothing. Tests that delete the
        // dialog themselves leave the pointer null for the same reason.
        mDialog = nullptr;
    }
    // The fixture keeps the pointer and deletes the dialog in DeleteDialogs(), so callers only
    // borrow the reference. Call it once per test, since a second call would overwrite the first
    // pointer.
    RecordingGraveyard& Load()
    {
        mDialog = new RecordingGraveyard(nullptr);
        WMenuScreen::LoadScreen(CGraveyardDialog::kLayout, mHarness.GetRoot(), mDialog, false);
        return *mDialog;
    }
    WTable& Table() const { return *dynamic_cast<WTable*>(mDialog->FindChildByID('tabl')); }
    // Counts the all row too, so two listed types give three rows.
    int Rows() const
    {
        int columns = 0;
        int rows = 0;
        Table().GetDimensions(&columns, &rows);
        return rows;
    }
    // Returns an empty string when the row has no group or the group has no text box with that id.
    // Colour codes are part of the returned text, so expectations for red amounts must include
    // them.
    std::string RowText(int row, int32_t id) const
    {
        auto* const group = dynamic_cast<WGraphicGroup*>(Table().GetCellGraphic(0, row));
        auto* const text = group != nullptr ? dynamic_cast<WTextBox*>(group->FindByID(id)) : nullptr;
        char16_t buffer[64] = {};
        if (text != nullptr)
            text->GetTextW(buffer, 64);
        return Narrow(buffer);
    }
    // Sends the dialog the command for a changed selection without touching the table's own
    // selection. Row 0 is the all row and cards start at row 1.
    void Select(int row)
    {
        WTableSelection selection;
        selection.mRow = static_cast<int16_t>(row);
        mDialog->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    }
    WSpriteButton& ResurrectButton() const { return *dynamic_cast<WSpriteButton*>(mDialog->FindChildByID('rsbt')); }
    int32_t Dead(int32_t type) { return mNationData.Record().mCards.GetDead(type); }
    float Gold() { return mNationData.Record().mResources[kResGold]; }
    // Counts over everything sent since the test began, not since the last call, so an unchanged
    // count after a second hide proves that nothing more went out.
    size_t Sent4021() const
    {
        size_t count = 0;
        for (const uint32_t id : SentIds())
            count += id == DomainMsg::kResurrectRequest ? 1 : 0;
        return count;
    }

    RecordingGraveyard* mDialog = nullptr;
};

// The factor has to be set between construction and loading for the first fill to use it, which is
// why this test does not go through Load().
TEST_F(CGraveyardDialogTest, ListsTheNationsDeadTroopsWithTheirCostsAndTheAllRow)
{
    // Chosen to lie between the costs: one pike at 60 is affordable, one knight at 150 and the
    // total of 270 are not.
    mNationData.Record().mResources[kResGold] = 100.0f;
    mDialog = new RecordingGraveyard(nullptr);
    mDialog->SetResurrectFactor(1.5f);
    WMenuScreen::LoadScreen(CGraveyardDialog::kLayout, mHarness.GetRoot(), mDialog, false);
    RecordingGraveyard& graveyard = *mDialog;
    // 40 × 1.5 = 60 a pike, 100 × 1.5 = 150 a knight.
    EXPECT_EQ(graveyard.GetListedTypes(), 2);
    EXPECT_EQ(graveyard.GetTotalCost(), 2 * 60 + 150);
    ASSERT_EQ(Rows(), 3);
    const std::string red = Colour(ColourWord(224, 50, 50));
    EXPECT_EQ(RowText(0, 'cost'), red + "270" + ColourReset()) << "above the gold";
    EXPECT_EQ(RowText(1, 'quan'), "2");
    // The text is the cost of one copy, then of the whole stack. It stays uncoloured although 120
    // is above the 100 gold, so the colour depends on the price of a single copy.
    EXPECT_EQ(RowText(1, 'cost'), "60/120");
    EXPECT_EQ(RowText(2, 'quan'), "1");
    EXPECT_EQ(RowText(2, 'cost'), red + "150/150" + ColourReset());
    // A card row's graphic carries the card type as its id, which ties the row back to its card.
    EXPECT_EQ(Table().GetCellGraphic(0, 1)->GetID(), kPike);

    // The all row is selected first: not affordable.
    EXPECT_EQ(graveyard.GetSelection(), CGraveyardDialog::kAllRow);
    EXPECT_FALSE(ResurrectButton().IsEnabled());
    Select(1);
    EXPECT_EQ(graveyard.GetSelectedCard()->Type, kPike);
    EXPECT_TRUE(ResurrectButton().IsEnabled());
    Select(2);
    EXPECT_FALSE(ResurrectButton().IsEnabled()) << "150 above 100 gold";
    // The command goes straight to the dialog, past the disabled button, so the dialog must check
    // the gold itself. It reports the missing part, 150 - 100 = 50, and leaves the knight dead.
    graveyard.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    ASSERT_EQ(graveyard.mShortfalls.size(), 1u);
    EXPECT_EQ(graveyard.mShortfalls[0], std::make_pair(std::string("$Gui.Domain.Resurrect Cost Fail 2"), 50));
    EXPECT_EQ(Dead(kKnight), 1);
}

TEST_F(CGraveyardDialogTest, ResurrectingOneCopyChargesItAndTheSameRowNumberStaysSelected)
{
    RecordingGraveyard& graveyard = Load();
    Select(1);
    graveyard.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(Dead(kPike), 1);
    EXPECT_FLOAT_EQ(Gold(), 960.0f);
    EXPECT_EQ(graveyard.GetPending(kPike), 1);
    // The total drops from 180 to 140 at once, so the costs are worked out again after each
    // resurrection.
    EXPECT_EQ(graveyard.GetTotalCost(), 40 + 100);
    EXPECT_EQ(graveyard.GetSelectedCard()->Type, kPike);

    // The last pike: its row goes and the same row number is now the knight.
    graveyard.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(Dead(kPike), 0);
    // One card row fewer: the all row and the knight remain. Selection is kept by row number, not
    // by card type.
    ASSERT_EQ(Rows(), 2);
    ASSERT_NE(graveyard.GetSelectedCard(), nullptr);
    EXPECT_EQ(graveyard.GetSelectedCard()->Type, kKnight);
    // The last knight: only the all row is left, and it is selected.
    graveyard.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(graveyard.GetSelection(), CGraveyardDialog::kAllRow);
    EXPECT_EQ(graveyard.GetTotalCost(), 0);
    EXPECT_EQ(RowText(0, 'cost'), "0");
    EXPECT_EQ(Sent4021(), 0u) << "nothing goes out before the dialog hides";

    // One copy singly and the rest with the all row: the full number goes out for the type.
    mDialog->SetVisible(false);
    // Hiding is what sends the batch. The two single pike resurrections are added up into one
    // entry.
    ASSERT_EQ(Sent4021(), 1u);
    const std::vector<uint8_t> expected =
        NetBody(DomainMsg::kResurrectRequest).U16(4).U32(kPike).U32(2).U32(kKnight).U32(1).Get();
    EXPECT_EQ(CountSent(mSent, expected), 1);
    // The first hide emptied the pending counts, so a second one has nothing to send.
    mDialog->SetVisible(false);
    EXPECT_EQ(Sent4021(), 1u) << "nothing left pending";
    EXPECT_FALSE(mDialog->IsVisible()) << "hiding also hides it";
}

TEST_F(CGraveyardDialogTest, ResurrectAllRevivesEveryDeadCardAndIsChargedAsItGoes)
{
    RecordingGraveyard& graveyard = Load();
    Select(1);
    graveyard.HandleCommand(WMenuScreen::kCmdAccept, nullptr); // one pike singly
    Select(0);
    EXPECT_EQ(graveyard.GetSelection(), CGraveyardDialog::kAllRow);
    EXPECT_TRUE(ResurrectButton().IsEnabled());
    graveyard.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    // Unlisted types come back and are paid for too: 40 + 100 + 10 + 20 + 8.
    for (const int32_t type : {kPike, kKnight, kDruid, kBolt, kRelic})
        EXPECT_EQ(Dead(type), 0) << type;
    // 40 for the single pike and 178 for the rest leave 782 gold.
    EXPECT_FLOAT_EQ(Gold(), 1000.0f - 40.0f - 178.0f);
    EXPECT_EQ(Rows(), 1);
    // The member is set to null before the delete runs, so the fixture's clean-up does not delete
    // the dialog again. The sent messages are held by the fixture and can still be read
    // afterwards.
    delete std::exchange(mDialog, nullptr);
    // Deleting sends what was pending, in card-type order.
    const std::vector<uint8_t> expected = NetBody(DomainMsg::kResurrectRequest)
                                              .U16(10)
                                              .U32(kPike).U32(2)
                                              .U32(kKnight).U32(1)
                                              .U32(kDruid).U32(1)
                                              .U32(kBolt).U32(1)
                                              .U32(kRelic).U32(1)
                                              .Get();
    EXPECT_EQ(CountSent(mSent, expected), 1);
    EXPECT_EQ(Sent4021(), 1u);
}

TEST_F(CGraveyardDialogTest, ResurrectAllStopsAtTheFirstTypeTheBalanceCannotPayAndKeepsTheBalance)
{
    mNationData.Record().mResources[kResGold] = 120.0f;
    RecordingGraveyard& graveyard = Load();
    // This command needs no selection first; it starts the whole resurrection directly.
    graveyard.HandleCommand(CGraveyardDialog::kCmdResurrectAll, nullptr);
    // Pikes 80 paid; the knight's 100 is above the 40 left.
    EXPECT_EQ(Dead(kPike), 0);
    EXPECT_EQ(Dead(kKnight), 1);
    // The druid costs 10 and 40 gold are left, yet it stays dead: the run ends at the first type
    // it cannot pay instead of skipping to cheaper ones.
    EXPECT_EQ(Dead(kDruid), 1);
    EXPECT_FLOAT_EQ(Gold(), 40.0f) << "the balance is stored when it stops";
    ASSERT_EQ(graveyard.mShortfalls.size(), 1u);
    // A whole resurrection uses a different text from a single one, whose key ends in 2.
    EXPECT_EQ(graveyard.mShortfalls[0].first, "$Gui.Domain.Resurrect Cost Fail");
    // What was paid before the stop remains pending, so it still goes out with the next batch.
    EXPECT_EQ(graveyard.GetPending(kPike), 2);
    EXPECT_EQ(graveyard.GetPending(kKnight), 0);
}

TEST_F(CGraveyardDialogTest, NoDeadCardsLeaveOnlyTheAllRowAndNothingToSend)
{
    // The unlisted types must be cleared as well, since the all row would revive them and leave
    // something to send.
    for (const int32_t type : {kPike, kKnight, kDruid, kBolt, kRelic})
        mNationData.Record().mCards.SetCount(CardArmy::kDead, type, 0);
    RecordingGraveyard& graveyard = Load();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(graveyard.GetTotalCost(), 0);
    EXPECT_EQ(RowText(0, 'cost'), "0");
    EXPECT_FALSE(mDialog->FindChildByID('Tsci')->IsVisible());
    // Accepting on the all row with nothing dead must not create an empty batch, which the count
    // after hiding confirms.
    graveyard.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    mDialog->SetVisible(false);
    EXPECT_EQ(Sent4021(), 0u);
}

TEST_F(CGraveyardDialogTest, TheSelectedCardFillsTheInformationPane)
{
    Load();
    Select(2);
    // A missing text box also reads as an empty string, so the empty name checked at the end
    // relies on another test to show that the box exists.
    auto text = [this](int32_t id) {
        char buffer[64] = {};
        if (auto* const box = dynamic_cast<WTextBox*>(mDialog->FindChildByID(id)))
            box->GetText(buffer, sizeof(buffer));
        return std::string(buffer);
    };
    EXPECT_TRUE(mDialog->FindChildByID('Tsci')->IsVisible());
    EXPECT_EQ(text('atdp'), "12");
    // The knight has two attack slots filled out of four, so its rate is 2 / 4.
    EXPECT_EQ(text('aprd'), "0.5");
    EXPECT_EQ(text('ucdp'), "2");
    // Compares pointers: the viewer shows the card list's own entry, not a copy.
    EXPECT_EQ(mDialog->GetViewer().GetShownCard(), gCardList->GetCard(kKnight));
    // The all row stands for no single card, so selecting it empties the viewer and hides the pane
    // again.
    Select(0);
    EXPECT_EQ(mDialog->GetViewer().GetShownCard(), nullptr);
    EXPECT_FALSE(mDialog->FindChildByID('Tsci')->IsVisible());
    EXPECT_EQ(text('nmtx'), "");
}

TEST_F(CGraveyardDialogTest, TheHudOpensItAndClosingTheStackSendsOnce)
{
    // The HUD owns the dialog in this test and mDialog stays null, so the selection command is
    // built by hand instead of through Select().
    CDomainHud& hud = MakeHud();
    Code('grvS');
    ASSERT_EQ(hud.DialogCount(), 1u);
    auto* const graveyard = dynamic_cast<CGraveyardDialog*>(hud.GetTopDialog());
    ASSERT_NE(graveyard, nullptr);
    WTableSelection selection;
    selection.mRow = 1;
    graveyard->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    graveyard->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(Dead(kPike), 1);
    // Its own close button: hidden (one 4021), deleted on the HUD's next frame.
    graveyard->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(hud.DialogCount(), 0u);
    hud.Update();
    // Both hiding and deleting send what is pending. The hide already emptied it, so the delete
    // adds no second message.
    EXPECT_EQ(Sent4021(), 1u);
    EXPECT_EQ(CountSent(mSent, NetBody(DomainMsg::kResurrectRequest).U16(2).U32(kPike).U32(1).Get()), 1);
}

TEST_F(CGraveyardDialogTest, EveryWidgetTheGraveyardFindsIsInTheSampleLayoutWithAnArea)
{
    Load();
    // Checks type and size as well as presence: a widget with no width or height would be found by
    // id but could not be seen or clicked.
    for (const int32_t id : {'TScr', 'tabl', 'Slid', 'scon', 'uvid', 'rsbt', 'Tsci', 'nmtx', 'cdbr', 'cdbg', 'atdp',
                             'dedp', 'rand', 'movd', 'fatd', 'mord', 'hpdp', 'ared', 'spad', 'aprd', 'dmdp', 'ucdp',
                             'rard', 'spdt'})
    {
        const auto* const graphic = dynamic_cast<const WGraphic2D*>(mDialog->FindChildByID(id));
        ASSERT_NE(graphic, nullptr) << id;
        EXPECT_GT(graphic->GetWidth(), 0) << id;
        EXPECT_GT(graphic->GetHeight(), 0) << id;
    }
    // These three belong to a table row, not to the dialog, so they are looked up in the first
    // card row.
    for (const int32_t id : {'cico', 'quan', 'cost'})
        EXPECT_NE(Table().GetCellGraphic(0, 1)->FindChildByID(id), nullptr) << id;
}

TEST_F(CGraveyardDialogTest, ByClicksTheMenuOpensTheGraveyardAResurrectionIsSentOnClose)
{
    CDomainHud& hud = MakeHud(true);
    // Runs the click to its end before returning, so the next line sees its effect. The assertion
    // inside leaves only this lambda; the test itself goes on after a failure.
    const auto click = [this](int32_t id) {
        mHarness.ClickById(id);
        mHarness.Wait(2);
        ASSERT_TRUE(mHarness.RunScript());
    };
    mHarness.Wait(2);
    click('bnMU');
    ASSERT_TRUE(hud.FindChildByID('mnuC')->IsVisible()) << "the menu button opens the menu";
    click('grvS');
    ASSERT_NE(dynamic_cast<CGraveyardDialog*>(hud.GetTopDialog()), nullptr);
    // The pike's row, then the resurrect button.
    auto* const graveyard = dynamic_cast<CGraveyardDialog*>(hud.GetTopDialog());
    // The row is chosen by command; only the buttons are really clicked in this test.
    WTableSelection selection;
    selection.mRow = 1;
    graveyard->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    click('rsbt');
    EXPECT_EQ(Dead(kPike), 1);
    click('clos');
    EXPECT_EQ(hud.DialogCount(), 0u);
    EXPECT_EQ(Sent4021(), 1u) << "one batch when it closes";

    // The menu stays open beside the dialogs.
    click('CARD');
    EXPECT_NE(dynamic_cast<CCardManagementDialog*>(hud.GetTopDialog()), nullptr);
    click('clos');
    EXPECT_EQ(hud.DialogCount(), 0u);
}

TEST_F(CGraveyardDialogTest, AGraveyardLayoutWithoutItsListIsNotOpened)
{
    // Overwrites the sample layout with one that holds a single text box, so the graveyard loads
    // without its table.
    LayoutWriter broken;
    broken.SetRect(0, 0, 0, 200, 100);
    broken.AddPane(LayoutWriter::TextBox(WFourCC("nmtx"), 0, 0, 200, 20, ""));
    ASSERT_TRUE(broken.Save(CGraveyardDialog::kLayout));
    CDomainHud& hud = MakeHud();
    // Remembers the log's length so that the search below sees only what this attempt writes.
    const size_t mark = ReadLog().size();
    Code('grvS');
    EXPECT_EQ(hud.DialogCount(), 0u);
    EXPECT_NE(ReadLog().substr(mark).find("closed while loading; not opened"), std::string::npos);
    hud.Update(); // deleted on the next frame
    // Nothing is left half-open: another dialog opens normally.
    for (const auto& [path, bytes] : DomainCardLayoutFiles())
        ASSERT_TRUE(WriterSaveBytes(path, bytes));
    Code('grvS');
    EXPECT_EQ(hud.DialogCount(), 1u);
}

TEST_F(CGraveyardDialogTest, AHudGoingWithTheGraveyardOpenDeletesItAndSendsWhatIsPending)
{
    CDomainHud& hud = MakeHud();
    Code('grvS');
    auto* const graveyard = dynamic_cast<CGraveyardDialog*>(hud.GetTopDialog());
    ASSERT_NE(graveyard, nullptr);
    WTableSelection selection;
    selection.mRow = 2;
    graveyard->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    graveyard->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(Dead(kKnight), 0);
    // The mode ends: its HUD goes, and the open dialog with it.
    mMode->SetHud(nullptr);
    delete std::exchange(mHud, nullptr);
    // No hide was requested here, so this covers sending when the dialog goes away together with
    // its owner.
    EXPECT_EQ(Sent4021(), 1u);
    EXPECT_EQ(CountSent(mSent, NetBody(DomainMsg::kResurrectRequest).U16(2).U32(kKnight).U32(1).Get()), 1);
}

// Twenty listable types and the all row make 21 rows, more than the view can show. The expected
// positions are derived from the loaded row and view heights, so they follow the layout if its
// sizes change.
TEST_F(CGraveyardDialogTest, AListLongerThanItsViewScrollsARowAtATimeWhileTheListHasTheFocus)
{
    std::vector<TestCard> cards;
    for (int32_t type = 1; type <= 20; ++type)
        cards.push_back({type, 1, 0, 1, 3, 0, 10, 2, "Card " + std::to_string(type)});
    WriteCardTable(cards);
    mNationData.Record().mCards = CardArmy(); // sized to the new table
    for (int32_t type = 1; type <= 20; ++type)
        mNationData.Record().mCards.SetCount(CardArmy::kDead, type, 1);
    Load();
    ASSERT_EQ(Rows(), 21);
    auto* const view = dynamic_cast<WScrollView*>(mDialog->FindChildByID('TScr'));
    auto* const group = dynamic_cast<WGraphicGroup*>(mDialog->FindChildByID('Slid'));
    auto* const slider = group != nullptr ? dynamic_cast<WSlider*>(group->FindByID('scon')) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(slider, nullptr);
    float total = 0.0f;
    for (int row = 0; row < Rows(); ++row)
        total += Table().GetRowHeight(row);
    // The furthest scroll position is the height of the rows together minus the height of the
    // view. It is cut to a whole number, as the slider's values are.
    const auto range = static_cast<int32_t>(total - view->GetHeightf());
    const auto step = static_cast<int32_t>(Table().GetRowHeight(Rows() - 1));
    // Leaves room for two full steps, so the first wheel cases below are not cut short by the end
    // of the range.
    ASSERT_GT(range, 2 * step);
    EXPECT_TRUE(mDialog->FindChildByID('Slid')->IsVisible());
    EXPECT_EQ(slider->GetMaximum(), range);

    // Returns the dialog's answer to the event; the cases below expect 1 from it. Negative clicks
    // scroll down the list.
    const auto wheel = [&](int32_t clicks) {
        WInputEventData data{};
        data.mCode = clicks;
        return mDialog->HandleInputEvent(kInputWheel, data);
    };
    // The wheel depends on the table being selected, so the same click is tried without and then
    // with the focus.
    Table().SetSelected(false);
    wheel(-1);
    EXPECT_EQ(slider->GetValue(), 0) << "the list without the focus";
    Table().SetSelected(true);
    const struct
    {
        int32_t clicks;
        int times;
        int32_t value;
    } steps[] = {{-1, 1, step}, {-1, 1, 2 * step}, {1, 1, step}, {-1, 40, range}, {1, 40, 0}};
    for (const auto& s : steps)
    {
        for (int i = 0; i < s.times; ++i)
            EXPECT_EQ(wheel(s.clicks), 1);
        EXPECT_EQ(slider->GetValue(), s.value) << s.clicks << " x" << s.times;
        // The view's offset is the slider's value negated, because the content moves up as the bar
        // moves down.
        EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(s.value));
    }
    // Clicking the last row brings it into view and the bar follows.
    int flags = 0;
    // The table's own selection is set first and the dialog is told second, because Select() only
    // sends the command.
    Table().SetSelection(0, Rows() - 1, &flags);
    Select(Rows() - 1);
    // With the all row at 0 and types 1 to 20 in order, the row number equals the card type.
    EXPECT_EQ(mDialog->GetSelectedCard()->Type, 20);
    EXPECT_EQ(slider->GetValue(), range);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(range));
}
