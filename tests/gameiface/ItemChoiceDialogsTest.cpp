// The item shop's two choices on their sample layouts: the type filter's buttons and masks, and
// the enchantment grid with its costs, prompt and request; every item dialog's layout ids. Also
// the unit figures' stat text and spell rank look-up the unit dialogs share.
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "source/gameiface/CEnchantSelectDialog.h"
#include "source/gameiface/CItemEquipDialog.h"
#include "source/gameiface/CItemFilterDialog.h"
#include "source/gameiface/CItemShopDialog.h"
#include "source/gameiface/CModifyUnitDialog.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/gameiface/UnitStatText.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/gameiface/ItemShopTestSupport.h"
#include "tests/kit/NetBody.h"

#include <cstring>
#include <string>
#include <vector>

using namespace domaindialogs;

// Checks two helper functions and two dialogs against sample data. The dialog tests go through
// ItemChoiceDialogsTest, which loads a dialog from its layout and then feeds it HandleCommand
// calls in place of a user's clicks. TestFilter and TestEnchant keep what a dialog reports in
// mReports, and TestEnchant answers the prompt from mAnswer; requests to the server are read back
// from mSent. A test opens, clicks, sends a command and then checks, with DeleteDialogs between
// two dialogs of one test. The last test loads the layouts into plain screens and looks at ids and
// sizes alone.
TEST(UnitStatText, OneDecimalIsCutNeverRounded)
{
    // 12.96 gives "12.9", not "13.0", and a decimal of zero is dropped with its point, so 12.04
    // gives "12". 3e9 lies beyond a 32-bit signed integer, so a conversion through int32_t would
    // break the last case.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {{12.04f, "12"}, {12.96f, "12.9"}, {12.9996f, "12.9"}, {0.0f, "0"}, {0.75f, "0.7"},
                 {-1.5f, "-1.5"}, {120.0f, "120"}, {3e9f, "3000000000"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatStatText(c.value), c.text) << c.value;

    // Both groups hold a box with the same id, so the returned pointer tells which group was
    // searched. With the pane passed as well, its box is the one written.
    WGraphic2DGroup sheet;
    WGraphic2DGroup pane;
    auto* const inSheet = new WTextBox(&sheet);
    inSheet->SetID('valu');
    auto* const inPane = new WTextBox(&pane);
    inPane->SetID('valu');
    EXPECT_EQ(SetStatText(&sheet, 'valu', 2.25f), inSheet);
    EXPECT_EQ(SetStatText(&sheet, 'valu', 7.5f, &pane), inPane);
    char text[16] = {};
    // Read after both calls: the sheet's box must still hold 2.25 cut to "2.2", which shows that
    // the 7.5 went to the pane alone.
    inSheet->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "2.2");
    inPane->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "7.5");
    // An id that is not there and a null group both give null instead of a box.
    EXPECT_EQ(SetStatText(&sheet, 'none', 1.0f), nullptr);
    EXPECT_EQ(SetStatText(nullptr, 'valu', 1.0f), nullptr);
}

TEST(UnitStatText, SpellRankRecordForARank)
{
    // Rank numbers of the records, in table order.
    const struct
    {
        std::vector<int32_t> ranks;
        // Counted from zero while the records count from one: a wanted value of 1 looks for the
        // record of rank 2. Zero and below give -1, meaning no record applies.
        int32_t wanted;
        // Position in the table, not a rank. For ranks {4, 2} and wanted 2, rank 3 is missing, the
        // nearest below is rank 2, and that stands at index 1, so the table need not be sorted.
        int32_t index;
    } cases[] = {
        {{2, 3, 4}, 0, -1},    // rank 1: the card's own values
        {{2, 3, 4}, -1, -1},
        {{}, 2, -1},
        {{2, 3, 4}, 1, 0},     // rank 2
        {{2, 3, 4}, 3, 2},
        {{2, 4}, 2, 0},        // no record for rank 3: the nearest below
        {{4, 2}, 2, 1},
        {{2, 4}, 9, 1},
        {{3, 2, 2}, 1, 1},     // the first exact record
        {{5}, 2, -1},          // only records above
    };
    for (const auto& c : cases)
    {
        std::vector<SpellRank> records(c.ranks.size());
        for (size_t i = 0; i < c.ranks.size(); ++i)
            records[i].rank = c.ranks[i];
        // The card's rank table is a self-relative offset: the card and its records in one block.
        std::vector<uint8_t> block(sizeof(CARDDEF) + sizeof(SpellRank) * records.size());
        // The block is zero-filled, so the card fields not set here read as zero.
        auto* const card = reinterpret_cast<CARDDEF*>(block.data());
        card->numSpellRanks = static_cast<int32_t>(records.size());
        // With no records the offset stays zero and the count of zero has to keep the look-up away
        // from it.
        if (!records.empty())
        {
            std::memcpy(block.data() + sizeof(CARDDEF), records.data(), sizeof(SpellRank) * records.size());
            // Counted from the address of the spellRanks field itself, not from the start of the
            // card. Were the field 8 bytes before the end of CARDDEF, the offset would be 8 and
            // lead to the first record right behind the card.
            const auto offset = static_cast<int32_t>(sizeof(CARDDEF) - offsetof(CARDDEF, spellRanks));
            std::memcpy(block.data() + offsetof(CARDDEF, spellRanks), &offset, sizeof(offset));
        }
        EXPECT_EQ(FindSpellRankIndex(*card, c.wanted), c.index) << c.wanted << " of " << c.ranks.size();
    }
}

namespace
{
// Keeps the reported masks in a list instead of passing them on, so a test can check both the
// value and that it came exactly once.
class TestFilter final : public CItemFilterDialog
{
public:
    using CItemFilterDialog::CItemFilterDialog;
    std::vector<int32_t> mReports;
    void ReportToSuper(int32_t value) override { mReports.push_back(value); }
};

class TestEnchant final : public CEnchantSelectDialog
{
public:
    using CEnchantSelectDialog::CEnchantSelectDialog;
    // What the next prompt returns. A test sets it before sending the command that asks.
    int32_t mAnswer = kCmdAccept;
    int mPrompts = 0;
    std::vector<int32_t> mReports;
    void ReportToSuper(int32_t value) override { mReports.push_back(value); }

protected:
    // Replaces the confirmation prompt with a fixed answer, so the test does not wait for a user;
    // the count shows whether the dialog asked at all.
    int32_t Ask(const std::u16string&, const std::u16string&, const std::u16string&, const std::u16string&) override
    {
        ++mPrompts;
        return mAnswer;
    }
};
} // namespace

class ItemChoiceDialogsTest : public ItemDialogTest
{
protected:
    // Called by the base fixture's TearDown before it resets the item manager and the other
    // globals, and by tests that open a second dialog. The pointers are set to null so that the
    // later call deletes nothing twice.
    void DeleteDialogs() override
    {
        delete mFilter;
        mFilter = nullptr;
        delete mEnchant;
        mEnchant = nullptr;
    }
    // The pointer is simply replaced, so a test that already has a filter open calls DeleteDialogs
    // first.
    TestFilter& OpenFilter(int32_t mask)
    {
        mFilter = new TestFilter(nullptr, mask);
        WMenuScreen::LoadScreen(CItemFilterDialog::kLayout, mHarness.GetRoot(), mFilter, false);
        return *mFilter;
    }
    // The layout gives each type button its mask bit as id, so the bit finds the button without a
    // table.
    WTextButton& Button(uint32_t bit) const
    {
        return *dynamic_cast<WTextButton*>(mFilter->FindChildByID(static_cast<int>(bit)));
    }
    // The command carries a pointer to the bit, the same value that serves as the button's id.
    void Toggle(uint32_t bit) { mFilter->HandleCommand(CItemFilterDialog::kCmdToggle, &bit); }

    TestEnchant& OpenEnchant(const NationItem& item)
    {
        mEnchant = new TestEnchant(nullptr, item);
        WMenuScreen::LoadScreen(CEnchantSelectDialog::kLayout, mHarness.GetRoot(), mEnchant, false);
        return *mEnchant;
    }
    // Sends the table's selection message straight to the dialog, with column and row counted from
    // zero. No mouse position is involved, so a cell without a sprite can be chosen too.
    void Click(int column, int row)
    {
        WTableSelection selection;
        selection.mColumn = static_cast<int16_t>(column);
        selection.mRow = static_cast<int16_t>(row);
        mEnchant->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    }
    // Gives the body of the last enchant request, or an empty vector if none was sent. Bodies
    // shorter than the four bytes of the message id are passed over before the id is read.
    std::vector<uint8_t> EnchantsSent() const
    {
        std::vector<uint8_t> last;
        for (const ScriptedSent& sent : mSent)
            if (sent.mBody.size() >= 4 && BytesReadU32(sent.mBody.data()) == DomainMsg::kEnchantItem)
                last = sent.mBody;
        return last;
    }

    TestFilter* mFilter = nullptr;
    TestEnchant* mEnchant = nullptr;
};

TEST_F(ItemChoiceDialogsTest, TheFilterShowsExcludedTypesSelectedAndDimmed)
{
    // In -1 all bits are set, so no type is excluded. A selected button stands for a cleared bit.
    TestFilter& filter = OpenFilter(-1);
    for (const uint32_t bit : CItemFilterDialog::kTypeBits)
    {
        EXPECT_FALSE(Button(bit).IsSelected()) << bit;
        EXPECT_FALSE(Button(bit).GetTextBox().IsUsingHighlight()) << bit;
    }
    Toggle(0x100);
    EXPECT_TRUE(Button(0x100).IsSelected());
    EXPECT_TRUE(Button(0x100).GetTextBox().IsUsingHighlight());
    uint32_t dimmed = 0;
    Button(0x100).GetTextBox().GetHighlightColor(&dimmed);
    // The low byte of the colour is its alpha.
    EXPECT_EQ(dimmed & 0xFFu, CItemFilterDialog::kLabelDimAlpha);
    // Clearing 0x100 in 0xFFFFFFFF leaves 0xFFFFFEFF.
    EXPECT_EQ(filter.GetWorkingMask(), static_cast<int32_t>(0xFFFFFEFFu));
    // Twice: back as it was.
    Toggle(0x100);
    EXPECT_EQ(filter.GetWorkingMask(), -1);
    EXPECT_FALSE(Button(0x100).IsSelected());
}

TEST_F(ItemChoiceDialogsTest, TheFilterReportsItsWorkingOrItsInitialMask)
{
    // Accept reports the toggled mask: 0x100 with 0x400 switched on gives 0x500. Cancel reports
    // the mask the dialog was opened with, so 0x100 comes back although the toggles had made it
    // 0x400. In the first case the bits that belong to no button stay set, which leaves
    // 0xCAFC000F.
    const struct
    {
        int32_t initial;
        std::vector<uint32_t> toggles;
        int command;
        int32_t reported;
    } cases[] = {
        {-1, {CItemFilterDialog::kTypeBits.begin(), CItemFilterDialog::kTypeBits.end()}, WMenuScreen::kCmdAccept,
         static_cast<int32_t>(0xCAFC000Fu)},
        {-1, {0x100, 0x20}, WMenuScreen::kCmdCancel, -1},
        {0x100, {0x400}, WMenuScreen::kCmdAccept, 0x500},
        {0x100, {0x400, 0x100}, WMenuScreen::kCmdCancel, 0x100},
        {0, {0x10000000}, WMenuScreen::kCmdAccept, 0x10000000},
    };
    for (const auto& c : cases)
    {
        DeleteDialogs();
        TestFilter& filter = OpenFilter(c.initial);
        // Checked before the toggles, so it covers the state taken from the initial mask; with an
        // initial mask of 0 all type buttons start selected.
        for (const uint32_t bit : CItemFilterDialog::kTypeBits)
            EXPECT_EQ(Button(bit).IsSelected(), (static_cast<uint32_t>(c.initial) & bit) == 0) << bit;
        for (const uint32_t bit : c.toggles)
            Toggle(bit);
        filter.HandleCommand(c.command, nullptr);
        EXPECT_EQ(filter.mReports, std::vector<int32_t>{c.reported}) << c.initial;
    }
}

TEST_F(ItemChoiceDialogsTest, TheEnchantGridOffersEveryRecordButTheFirst)
{
    TestEnchant& dialog = OpenEnchant(AddItem(42, 0, 1));
    int columns = 0;
    int rows = 0;
    dialog.GetTable()->GetDimensions(&columns, &rows);
    // Five records, four offered; 160 wide: three columns, two rows.
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 2);
    // Cells are read row by row and empty ones give null. Ids 1 to 3 fill the first row and 4
    // starts the second, leaving two of the six cells empty.
    std::vector<int> ids;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (WGraphic2D* const cell = dialog.GetTable()->FindCellGraphic(column, row))
                ids.push_back(cell->GetID());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
    // Nothing is asked or sent before a first click.
    dialog.HandleCommand(WTable::kCmdActivated, nullptr);
    dialog.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(dialog.mPrompts, 0);
    EXPECT_TRUE(EnchantsSent().empty());
    // A click beside the sprites keeps nothing.
    Click(2, 1);
    EXPECT_EQ(dialog.PickedEnchant(), nullptr);
}

TEST_F(ItemChoiceDialogsTest, AnEnchantmentAboveTheNationsMeansIsColouredAndCannotBeBought)
{
    mNationData.Record().mResources[kResGold] = 1000.0f;
    mNationData.Record().mResources[kResMana] = 10.0f;
    TestEnchant& dialog = OpenEnchant(AddItem(42, 0, 1));
    auto& shards = *dynamic_cast<WTextBox*>(dialog.FindChildByID('mana'));
    auto& gold = *dynamic_cast<WTextBox*>(dialog.FindChildByID('gold'));
    // The cells hold Fire (100 gold, 5 shards), Doom (100, 50), Ice (200, 5) and Wind (300, 5), in
    // the order clicked. Ice after Doom shows that the shard colour is taken back, and Wind comes
    // last because the checks after the loop need it picked.
    const struct
    {
        int column;
        int row;
        bool goldShort;
        bool shardsShort;
    } cases[] = {{0, 0, false, false}, {0, 1, false, true}, {1, 0, false, false}, {2, 0, true, false}};
    // Lowered after the dialog has opened, so the colours must follow the gold held at the click,
    // not the 1000 from the start.
    mNationData.Record().mResources[kResGold] = 250.0f;
    for (const auto& c : cases)
    {
        Click(c.column, c.row);
        EXPECT_EQ(gold.IsUsingHighlight(), c.goldShort) << c.column << "," << c.row;
        EXPECT_EQ(shards.IsUsingHighlight(), c.shardsShort) << c.column << "," << c.row;
    }
    // Wind costs 300 gold of the 250.
    EXPECT_EQ(TextOf(&gold), "300");
    EXPECT_FALSE(dialog.GetEnchantButton()->IsEnabled());
    // Sent to the dialog directly, past the disabled button: the command itself must refuse as
    // well.
    dialog.HandleCommand(WTable::kCmdActivated, nullptr);
    EXPECT_EQ(dialog.mPrompts, 0);
    Click(0, 0);
    EXPECT_TRUE(dialog.GetEnchantButton()->IsEnabled());
    // The fixture's own text list has no entry for Fire, and the label expected is the text's key.
    EXPECT_EQ(TextOf(dialog.FindChildByID('ecnm')), "General.Items.Enchants.Fire");
}

TEST_F(ItemChoiceDialogsTest, AnItemAboveTheNationsLevelSaysWhatLevelItRequires)
{
    // The level is computed, not written out, so the test holds if the catalogue's levels change.
    const int level = CItemManager::ComputeComponentScore(AddItem(43, 1, 3, 1).text);
    mNationData.Record().mLevel = level - 1;
    // AddItem appended the item to the weapons, as material 3 lies below the armour ids.
    TestEnchant& dialog = OpenEnchant(mNationData.Record().mWeapons.back());
    Click(0, 0);
    const std::string description = TextOf(dialog.FindChildByID('desc'));
    // Searching backwards from position 0 can match at the very start alone, so 0 means the
    // description begins with the requirement.
    EXPECT_EQ(description.rfind(Colour(itemdisplay::kTooHigh) + "Requires Level " + std::to_string(level) + ColourReset() + ", ", 0),
              0u)
        << description;
    DeleteDialogs();
    // The boundary: a nation exactly at the item's level is high enough.
    mNationData.Record().mLevel = level;
    TestEnchant& enough = OpenEnchant(mNationData.Record().mWeapons.back());
    Click(0, 0);
    EXPECT_EQ(TextOf(enough.FindChildByID('desc')).find("Requires Level"), std::string::npos);
}

TEST_F(ItemChoiceDialogsTest, EnchantingAsksThenSendsTheItemAndTheEnchantment)
{
    mNationData.Record().mResources[kResMana] = 10.0f;
    TestEnchant& dialog = OpenEnchant(AddItem(0x01020304, 0, 1));
    // Second cell of the first row: Ice, enchantment 2.
    Click(1, 0);
    // After a refusal nothing is sent or reported, and the pick is kept: the second activation
    // below works without another click.
    dialog.mAnswer = WMenuScreen::kCmdCancel;
    dialog.HandleCommand(WTable::kCmdActivated, nullptr);
    EXPECT_EQ(dialog.mPrompts, 1);
    EXPECT_TRUE(EnchantsSent().empty());
    EXPECT_TRUE(dialog.mReports.empty());
    dialog.mAnswer = WMenuScreen::kCmdAccept;
    dialog.HandleCommand(WTable::kCmdActivated, nullptr);
    // The body is the message id, the item id and the enchantment id. The item id has four
    // different bytes, so a swapped byte order would show.
    EXPECT_EQ(EnchantsSent(), NetBody(DomainMsg::kEnchantItem).U32(0x01020304).U32(2).Get());
    EXPECT_EQ(dialog.mReports, std::vector<int32_t>{WMenuScreen::kCmdAccept});
}

TEST_F(ItemChoiceDialogsTest, ArmourUsesTheArmourTableAndCancelReportsMinusOne)
{
    // A material id of 10001 puts the item in the armour list. That table has two enchantments,
    // and with the first left out Stone alone remains.
    TestEnchant& dialog = OpenEnchant(AddItem(44, 0, 10001));
    std::vector<int> ids;
    for (int column = 0; column < 3; ++column)
        if (WGraphic2D* const cell = dialog.GetTable()->FindCellGraphic(column, 0))
            ids.push_back(cell->GetID());
    EXPECT_EQ(ids, std::vector<int>{1});
    dialog.HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    // Unlike the filter, which hands back its initial mask, this dialog reports -1 on cancel.
    EXPECT_EQ(dialog.mReports, std::vector<int32_t>{-1});
}

// The item dialogs' sample layouts hold every id their dialogs look for, each with a rectangle
// that is not empty (a table fits itself to its rows: only its width counts).
TEST_F(ItemChoiceDialogsTest, TheItemLayoutsHoldEveryIdTheirDialogsName)
{
    // The filter's type buttons have mask bits as ids, so they are taken from the sample kinds and
    // not listed as four-letter codes.
    std::vector<int32_t> filter = {'okbt', 'cncl'};
    for (const SampleItemKind& kind : kSampleItemKinds)
        filter.push_back(static_cast<int32_t>(kind.mBit));
    const std::vector<int32_t> sheet = {'cdbg', 'cdbr', 'uvid', 'nmtx', 'spdt', 'neti', 'cpcd', 'vald', 'avad',
                                        'arCP', 'subt', 'trud', 'adtr', 'chbt', 'rard', 'sdid', 'cupu', 'okay', 'clos'};
    // Takes the list by value and appends the ids that the unit and the spell sheet share.
    const auto with = [&sheet](std::vector<int32_t> own) {
        own.insert(own.end(), sheet.begin(), sheet.end());
        return own;
    };
    const struct
    {
        const char* layout;
        std::vector<int32_t> ids;
    } layouts[] = {
        {CItemShopDialog::kLayout,
         {'buyT', 'selT', 'encT', 'buyC', 'selC', 'encC', 'ltsv', 'ltbl', 'lsct', 'lsld', 'pnav', 'cptx', 'fpbt', 'ppbt',
          'npbt', 'lpbt', 'wait', 'actb', 'bmsg', 'inme', 'ides', 'imat', 'enic', 'gold', 'bonu', 'fltr', 'clos'}},
        {CItemShopDialog::kRowLayout, {'irow', 'name', 'icoq', 'icom', 'icos', 'desc', '$cnt', 'gold', 'eico'}},
        {CItemFilterDialog::kLayout, filter},
        {CEnchantSelectDialog::kLayout,
         {'tblS', 'tabl', 'enBT', 'ecnm', 'ecds', 'gold', 'mana', 'name', 'desc', 'buyT', 'selT', '$cnt', 'clos'}},
        {CItemEquipDialog::kLayout,
         {'nmtx', 'cdbg', 'cdbr', 'upic', 'uvew', 'cwni', 'cwdp', 'loot', 'itmQ', 'itmT', 'itmS', 'thct', 'thtb', 'slid',
          'scon', 'okbt', 'clos'}},
        {CModifyUnitDialog::kUnitLayout,
         with({'Tsci', 'hpdp', 'fatd', 'mord', 'atdp', 'dedp', 'dmdp', 'rand', 'movd', 'aprd', 'ared', 'ucdp', 'levd',
               'expd', 'expb', 'wpbt', 'arbt', 'weap', 'armr', 'weaQ', 'weaM', 'weaS', 'armQ', 'armM', 'armS'})},
        {CModifyUnitDialog::kSpellLayout, with({'Ssci', 'swud', 'sdud', 'saed', 'scpd', 'sgfd'})},
    };
    for (const auto& entry : layouts)
    {
        SCOPED_TRACE(entry.layout);
        // A plain screen takes the place of the real dialog, so the layout is checked without an
        // item, unit or shop behind it.
        auto* const screen = new WMenuScreen(nullptr);
        WMenuScreen::LoadScreen(entry.layout, mHarness.GetRoot(), screen, false);
        for (const int32_t id : entry.ids)
        {
            // Unpacks the id into its four letters, highest byte first, for the failure message.
            const std::string name = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                                      static_cast<char>(id)};
            // Null if the id is missing or belongs to something that is not a graphic; either one
            // ends the test at the assertion.
            auto* const graphic = dynamic_cast<WGraphic2D*>(screen->FindChildByID(id));
            ASSERT_NE(graphic, nullptr) << name;
            EXPECT_GT(graphic->GetWidthf(), 0.0f) << name;
            if (dynamic_cast<WTable*>(graphic) == nullptr)
            {
                EXPECT_GT(graphic->GetHeightf(), 0.0f) << name;
            }
        }
        delete screen;
    }
}
