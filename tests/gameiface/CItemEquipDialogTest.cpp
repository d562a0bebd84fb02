// The weapon and armour choice on its sample layout with a loot cell of its own: which items get
// cells and where, what each cell tells, picking, accepting and the requests, and a unit that goes.
#include "source/gameiface/CItemEquipDialog.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "tests/gameiface/ItemShopTestSupport.h"
#include "tests/kit/NetBody.h"

#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// The unit the dialog is opened for; the one below carries a weapon of its own, so that one item
// is taken.
constexpr int32_t kUnitId = 601;
constexpr int32_t kOtherUnitId = 602;

// Keeps the codes the dialog would send to its parent, so a test sees it ask to close without a
// HUD around it. The override does not call the base, so nothing is passed on.
class TestEquip final : public CItemEquipDialog
{
public:
    using CItemEquipDialog::CItemEquipDialog;
    std::vector<int32_t> mReports;
    void ReportToSuper(int32_t value) override { mReports.push_back(value); }
};

// The battle HUD's loot cell as far as the dialog reads it.
std::vector<uint8_t> LootCell()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 48, 48);
    layout.AddPane(LayoutWriter::Group('lcel', 0, 0, 48, 48));
    // Three strips of 16 side by side fill the 48 wide cell; the tests read the colour from itmQ
    // and the help text from itmT.
    for (const auto& [id, x] : {std::pair{'itmQ', 0}, {'itmT', 16}, {'itmS', 32}})
    {
        LayoutPane sprite;
        sprite.mType = kPaneSprite;
        sprite.mId = id;
        sprite.mParentId = 'lcel';
        sprite.mX = static_cast<int16_t>(x);
        sprite.mWidth = 16;
        sprite.mHeight = 48;
        layout.AddPane(sprite);
    }
    return layout.Build();
}
} // namespace

// Sets up a nation of level 2 with two units and six weapons, some carried and some beyond use. A
// test opens the dialog, plays the server's list to it and then reads the grid or the messages
// sent.
class CItemEquipDialogTest : public ItemDialogTest
{
protected:
    void SetUp() override
    {
        ItemDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(WriterSaveBytes(CItemEquipDialog::kCellLayout, LootCell()));
        // Card 1 carries swords and leather.
        WriteCardTable({{1, 1, 0x100 | 0x20, 1, 3, 0, 0, 2, "Pikes"}});
        // A failed ASSERT inside WriteCardTable would return from that helper and not from here.
        ASSERT_FALSE(HasFatalFailure());
        mNationData.Record().mLevel = 2;
        CNation& nation = *mMode->GetNation();
        nation.AddUnit(kUnitId, 1, 2, 0, u"Guard");
        UnitInfo* const other = nation.AddUnit(kOtherUnitId, 1, 2, 0, u"Scouts");
        // Levels are stored one below what is shown: 4 here reads as 5 in the help text.
        other->level = 4;
        // A grand sword the scouts carry, a keen blade far above the nation, the guard's sword,
        // two more swords and a bow the card cannot use.
        other->values[0] = 11;
        AddItem(11, 1, 1);
        AddItem(12, 0, 3, 1);
        AddItem(13, 0, 1);
        AddItem(14, 0, 1);
        // The bow stands between two swords in the list, so its move to the end can be seen in the
        // sorted result.
        AddItem(15, 0, 2);
        AddItem(16, 0, 1);
        nation.FindUnit(kUnitId)->values[0] = 13;
    }
    void DeleteDialogs() override
    {
        delete mDialog;
        mDialog = nullptr;
    }
    TestEquip& Open(int32_t type = CItemEquipDialog::kItemTypeWeapon)
    {
        mDialog = new TestEquip(nullptr, kUnitId, type);
        WMenuScreen::LoadScreen(CItemEquipDialog::kLayout, mHarness.GetRoot(), mDialog, false);
        return *mDialog;
    }
    // Part 0 of 1 with no entries: the list is complete at once, which is enough for the grid to
    // be built.
    void ListsArrive() { FromDomain(NetBody(DomainMsg::kWeaponList).U8(0).U8(1).U16(0).Get()); }
    // Plays a pick without the mouse: the table's selection is set first, then the dialog gets the
    // change command naming the same cell.
    void Click(int column, int row)
    {
        WTableSelection selection;
        selection.mColumn = static_cast<int16_t>(column);
        selection.mRow = static_cast<int16_t>(row);
        int flags = 0;
        mDialog->GetTable()->SetSelection(column, row, &flags);
        mDialog->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    }
    // The unit changes sent with sub-code 4, cut to their first four words: message id, 4, unit
    // and item. The fifth word, the weapon flag at offset 16, is left out; tests read it from
    // mSent.
    std::vector<std::vector<uint8_t>> Equips() const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const ScriptedSent& sent : mSent)
            if (sent.mBody.size() >= 8 && BytesReadU32(sent.mBody.data()) == DomainMsg::kChangeUnit &&
                BytesReadU32(sent.mBody.data() + 4) == 4)
                out.emplace_back(sent.mBody.begin(), sent.mBody.begin() + 16);
        return out;
    }

    TestEquip* mDialog = nullptr;
};

TEST_F(CItemEquipDialogTest, CellsGoByQualityUsableFirstFiveToARow)
{
    TestEquip& dialog = Open();
    ASSERT_FALSE(dialog.IsGridBuilt());
    EXPECT_EQ(SentIds().back(), static_cast<uint32_t>(DomainMsg::kWeaponList));
    // The list itself arrives through the domain client: give it the fixture's items again.
    NetBody list(DomainMsg::kWeaponList);
    // Part 0 of 1, six entries of 12 bytes each: a 32-bit id and four 16-bit words.
    list.U8(0).U8(1).U16(6);
    for (const auto& [id, q, m, s] : {std::tuple{11, 1, 1, 0}, {12, 0, 3, 1}, {13, 0, 1, 0}, {14, 0, 1, 0},
                                      {15, 0, 2, 0}, {16, 0, 1, 0}})
        list.U32(static_cast<uint32_t>(id)).U16(static_cast<uint16_t>(q)).U16(static_cast<uint16_t>(m))
            .U16(static_cast<uint16_t>(s)).U16(0);
    FromDomain(list.Get());
    ASSERT_TRUE(dialog.IsGridBuilt());
    // Grand quality first; then, keen before plain, plain ones in list order; the bow last.
    EXPECT_EQ(dialog.GetItemIds(), (std::vector<int64_t>{-1, 11, 12, 13, 14, 16, 15}));
    // Red covers two cases, held by another unit and above the nation's level; the enabled flag
    // tells them apart, since the second can still be picked.
    const uint32_t red = ColourWord(255, 52, 42);
    const uint32_t yellow = ColourWord(255, 255, 0);
    const uint32_t white = ColourWord(255, 255, 255);
    const struct
    {
        int column;
        int row;
        int id;         // -1: no cell
        bool enabled;
        uint32_t tint;
    } cells[] = {
        {0, 0, 0, true, 0},
        {1, 0, 1, false, red},    // the scouts carry it
        {2, 0, 2, true, red},     // above the nation's level
        {3, 0, 3, false, yellow}, // this unit carries it
        {4, 0, 4, true, white},
        {0, 1, 5, true, white},
        {1, 1, -1, false, 0},     // the bow has no cell
    };
    // A cell's id is its index in GetItemIds, and five cells go to a row: index 5, item 16, lies
    // at column 5 % 5 = 0 and row 5 / 5 = 1. Index 6, the bow, would come next in that row.
    for (const auto& c : cells)
    {
        WGraphic2D* const cell = dialog.GetTable()->FindCellGraphic(c.column, c.row);
        if (c.id < 0)
        {
            EXPECT_EQ(cell, nullptr) << c.column << "," << c.row;
            continue;
        }
        ASSERT_NE(cell, nullptr) << c.column << "," << c.row;
        EXPECT_EQ(cell->GetID(), c.id);
        EXPECT_EQ(cell->IsEnabled(), c.enabled) << c.id;
        if (c.tint == 0)
            continue;
        uint32_t tint = 0;
        dynamic_cast<WSprite*>(dynamic_cast<WGraphicGroup*>(cell)->FindByID('itmQ'))->GetColor(&tint);
        EXPECT_EQ(tint, c.tint) << c.id;
    }
    const auto help = [&](int column) {
        return HelpTextOf(dynamic_cast<WGraphic2D*>(dynamic_cast<WGraphicGroup*>(dialog.GetTable()->FindCellGraphic(column, 0))->FindByID('itmT')));
    };
    EXPECT_NE(help(1).find(Colour(red) + "Scouts 5" + ColourReset()), std::string::npos) << help(1);
    EXPECT_NE(help(3).find(Colour(yellow) + "Carried" + ColourReset()), std::string::npos) << help(3);
    // The guard's own sword is the cell selected.
    int column = -1;
    int row = -1;
    // Item 13 has index 3, so the selection starts at column 3 of row 0 even though that cell is
    // disabled.
    ASSERT_TRUE(dialog.GetTable()->GetSelection(&column, &row));
    EXPECT_EQ(std::make_pair(column, row), std::make_pair(3, 0));
}

TEST_F(CItemEquipDialogTest, PickingAndAccepting)
{
    TestEquip& dialog = Open();
    // Before the list came only the base commands work.
    dialog.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_TRUE(Equips().empty());
    ListsArrive();
    EXPECT_TRUE(dialog.IsGridBuilt());
    // Accepting before a pick sends nothing (and closes through the HUD).
    dialog.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_TRUE(Equips().empty());
    // The empty slot picked: item -1 with the weapon flag.
    Click(0, 0);
    EXPECT_TRUE(dialog.IsUsable());
    EXPECT_TRUE(dialog.FindChildByID('okbt')->IsEnabled());
    dialog.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    ASSERT_EQ(Equips().size(), 1u);
    // The empty slot's id of -1 goes out as the 32-bit word 0xFFFFFFFF.
    EXPECT_EQ(Equips()[0], NetBody(DomainMsg::kChangeUnit).U32(4).U32(kUnitId).U32(0xFFFFFFFFu).Get());
    const auto& last = mSent.back().mBody;
    // Five words of 4 bytes; the last, at offset 16, is 1 for a weapon.
    ASSERT_EQ(last.size(), 20u);
    EXPECT_EQ(BytesReadU32(last.data() + 16), 1u);
    // A click beside the cells keeps the cell and disables OK.
    Click(3, 2);
    // Column 3 of row 2 has no cell: OK goes dead while the table still reports 0,0.
    EXPECT_FALSE(dialog.IsUsable());
    EXPECT_FALSE(dialog.FindChildByID('okbt')->IsEnabled());
    int column = -1;
    int row = -1;
    ASSERT_TRUE(dialog.GetTable()->GetSelection(&column, &row));
    EXPECT_EQ(std::make_pair(column, row), std::make_pair(0, 0));
}

TEST_F(CItemEquipDialogTest, AnItemPickedIsSentAndTheArmourFlagIsZero)
{
    TestEquip& dialog = Open(CItemEquipDialog::kItemTypeArmour);
    AddItem(21, 0, 10001);
    // The armour dialog waits for the armour list; the fixture's six weapons must not turn up
    // among its ids.
    FromDomain(NetBody(DomainMsg::kArmorList).U8(0).U8(1).U16(1).U32(21).U16(0).U16(10001).U16(0).U16(0).Get());
    ASSERT_EQ(dialog.GetItemIds(), (std::vector<int64_t>{-1, 21}));
    Click(1, 0);
    dialog.HandleCommand(WTable::kCmdActivated, nullptr);
    ASSERT_EQ(Equips().size(), 1u);
    EXPECT_EQ(Equips()[0], NetBody(DomainMsg::kChangeUnit).U32(4).U32(kUnitId).U32(21).Get());
    Click(0, 0);
    dialog.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    ASSERT_EQ(mSent.back().mBody.size(), 20u);
    EXPECT_EQ(BytesReadU32(mSent.back().mBody.data() + 12), 0xFFFFFFFFu);
    // A 0 in the flag's place stands for armour where a weapon has 1, so this word tells which of
    // the two empty slots was picked.
    EXPECT_EQ(BytesReadU32(mSent.back().mBody.data() + 16), 0u);
}

TEST_F(CItemEquipDialogTest, AUnitThatGoesClosesTheDialog)
{
    TestEquip& dialog = Open();
    FromDomain(NetBody(DomainMsg::kDisbandUnit).U32(kUnitId).Get());
    EXPECT_EQ(dialog.mReports, std::vector<int32_t>{WMenuScreen::kCmdCancel});
    // Later messages find nothing to build and send nothing.
    ListsArrive();
    EXPECT_FALSE(dialog.IsGridBuilt());
    EXPECT_EQ(dialog.mReports.size(), 1u);
}

TEST_F(CItemEquipDialogTest, TheArrowsScrollTheGridARowAtATimeWithinItsHeightAndTheBarMovesIt)
{
    TestEquip& dialog = Open();
    // Forty plain swords: many rows of cells.
    NetBody list(DomainMsg::kWeaponList);
    // Ids 100 to 139. With the empty slot that makes 41 cells, which at five to a row take nine
    // rows.
    list.U8(0).U8(1).U16(40);
    for (uint32_t id = 100; id < 140; ++id)
        list.U32(id).U16(0).U16(1).U16(0).U16(0);
    FromDomain(list.Get());
    ASSERT_TRUE(dialog.IsGridBuilt());
    auto* const view = dynamic_cast<WScrollView*>(dialog.FindChildByID('thct'));
    auto* const group = dynamic_cast<WGraphicGroup*>(dialog.FindChildByID('slid'));
    auto* const slider = group != nullptr ? dynamic_cast<WSlider*>(group->FindByID('scon')) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(slider, nullptr);
    int columns = 0;
    int rows = 0;
    dialog.GetTable()->GetDimensions(&columns, &rows);
    ASSERT_GT(rows, 0);
    const float step = dialog.GetTable()->GetHeightf() / static_cast<float>(rows);
    const float lowest = dialog.GetTable()->GetHeightf() - view->GetHeightf();
    // Without this room the second step down would already stop at the end, and the expected tops
    // below would not hold.
    ASSERT_GT(lowest, 2.0f * step) << "the grid outgrows its view by more than two rows";
    EXPECT_TRUE(dialog.FindChildByID('slid')->IsVisible());
    // The bar's range comes from 50 per row, not from the step measured above: nine rows give 450
    // less the view's height.
    EXPECT_EQ(slider->GetMaximum(), static_cast<int32_t>(static_cast<float>(rows) * 50.0f - view->GetHeightf()));
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), 0.0f) << "the selected cell is in the first row";

    // Each entry starts where the last one ended: one row down, two, back to one, then rows + 2
    // presses, more than the grid has rows, to run into either end. The tops are positive; the
    // view's offset is their negative.
    const struct
    {
        int command;
        int times;
        float top;
    } steps[] = {{CItemEquipDialog::kCmdScrollDown, 1, step},
                 {CItemEquipDialog::kCmdScrollDown, 1, 2.0f * step},
                 {CItemEquipDialog::kCmdScrollUp, 1, step},
                 {CItemEquipDialog::kCmdScrollDown, rows + 2, lowest},
                 {CItemEquipDialog::kCmdScrollUp, 1, lowest - step},
                 {CItemEquipDialog::kCmdScrollUp, rows + 2, 0.0f}};
    for (const auto& s : steps)
    {
        // A press at the end still returns 1: it counts as handled though nothing moves.
        for (int i = 0; i < s.times; ++i)
            EXPECT_EQ(dialog.HandleCommand(s.command, nullptr), 1);
        EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -s.top) << s.command << " x" << s.times;
    }
    // The bar moves the view.
    slider->SetValue(60);
    // The bar's value is the distance scrolled, so 60 shows as an offset of -60.
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -60.0f);
}
