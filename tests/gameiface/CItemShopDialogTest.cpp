// The item shop on its sample layout against a scripted trade client and the domain client:
// tabs, browsing and paging of offers, the own lists with prices and equipped marks, buying and
// selling with their prompts and waits, the server's answers and the shop's end.
#include "source/gameiface/CItemShopDialog.h"

#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/gameiface/ItemShopTestSupport.h"
#include "tests/kit/NetBody.h"

#include <limits>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// Answers the shop's prompts from fields instead of opening modal windows, so a test can act on
// the shop in a straight line and then see how often it asked and what it told the player.
class TestShop final : public CItemShopDialog
{
public:
    using CItemShopDialog::CItemShopDialog;
    int32_t mAnswer = kCmdAccept;     // what every prompt answers
    // Handed back by each filter run; a test sets it before sending the filter code.
    int32_t mFilterResult = -1;
    // Set to false, it plays a mode that ended while the filter was being chosen.
    bool mModeGoesOn = true;
    int mPrompts = 0;
    std::vector<std::string> mTold;   // subject|body|looked up

protected:
    // The texts are dropped; what counts is the number of prompts.
    int32_t Ask(const std::u16string&, const std::u16string&, const std::u16string&, const std::u16string&) override
    {
        ++mPrompts;
        return mAnswer;
    }
    void Tell(const char* subject, const char* body, const char*, bool lookUp) override
    {
        // A text not meant for lookup gets a |plain mark, so a test can tell a key from the words
        // themselves.
        mTold.push_back(std::string(subject) + "|" + body + (lookUp ? "" : "|plain"));
    }
    int32_t RunFilter(int32_t) override { return mFilterResult; }
    bool ModeGoesOn() const override { return mModeGoesOn; }
};

// A browse reply: `count` entries of the catalogue's sword, ids from `firstId`, price 100 + index.
std::vector<uint8_t> Offers(uint32_t count, uint32_t total, uint32_t firstId = 7001)
{
    // After the message id come the count in this reply and the total on offer, then 16 bytes per
    // entry: id, price and four 16-bit words. Offers(3, 3) gives ids 7001 to 7003 at prices 100 to
    // 102.
    NetBody body(PACKET_ID_BROWSE_ITEMS);
    body.U32(count).U32(total);
    for (uint32_t i = 0; i < count; ++i)
        body.U32(firstId + i).U32(100 + i).U16(0).U16(1).U16(0).U16(0);
    return body.Get();
}

// A complete list in one part with no entries.
std::vector<uint8_t> List(uint32_t id) { return NetBody(id).U8(0).U8(1).U16(0).Get(); }
} // namespace

// Holds one shop at a time and plays both servers to it: FromTrade and FromDomain deliver
// messages, TradeSent and mSent show what the shop sent. Commands given while a reply is awaited
// are ignored, so a test has to answer a request before its next command can count.
class CItemShopDialogTest : public ItemDialogTest
{
protected:
    // The pointer is cleared because a test may call this itself before it opens another shop.
    void DeleteDialogs() override
    {
        delete mShop;
        mShop = nullptr;
    }
    TestShop& Open()
    {
        mShop = new TestShop(mMode->GetNation(), nullptr);
        WMenuScreen::LoadScreen(CItemShopDialog::kLayout, mHarness.GetRoot(), mShop, false);
        return *mShop;
    }
    // The tabs and the filter share this one command; the code tells which is meant.
    void Code(int32_t value) { mShop->HandleCommand(CItemShopDialog::kCmdCode, &value); }
    // Parameter 0 moves by one page, 1 goes to the first or the last page.
    void Page(int command, int32_t parameter) { mShop->HandleCommand(command, &parameter); }
    // The table is set first, then the shop gets the command that tells it of the change.
    void Select(int row)
    {
        WTableSelection selection;
        selection.mRow = static_cast<int16_t>(row);
        int flags = 0;
        mShop->GetTable()->SetSelection(0, row, &flags);
        mShop->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    }
    // A parameter of 1 shows the prompt first; 0 goes straight to the purchase or sale.
    void Act(int32_t askFirst) { mShop->HandleCommand(WMenuScreen::kCmdAccept, &askFirst); }
    int Rows() const { return TableRowCount(*mShop->GetTable()); }
    std::string PageText() const { return TextOf(mShop->FindChildByID('cptx')); }
    bool Enabled(int32_t id) const { return mShop->FindChildByID(id)->IsEnabled(); }
    // The first index, count and mask of each browse request sent.
    std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> Browses() const
    {
        // The offsets skip the 4-byte message id: first index at 4, count at 6, filter mask at 8.
        std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> out;
        for (const auto& body : TradeSent(PACKET_ID_BROWSE_ITEMS))
            out.emplace_back(BytesReadU16(body.data() + 4), BytesReadU16(body.data() + 6), BytesReadU32(body.data() + 8));
        return out;
    }
    void AddSwords(int count)
    {
        // Ids run from 100, so 21 swords end at id 120.
        for (int i = 0; i < count; ++i)
            AddItem(static_cast<uint32_t>(100 + i), 0, 1);
    }

    TestShop* mShop = nullptr;
};

TEST_F(CItemShopDialogTest, OpensOnTheSellTabAndTheBuyTabBrowsesTheFirstPageWithTheMask)
{
    AddSwords(2);
    TestShop& shop = Open();
    EXPECT_EQ(shop.GetMode(), CItemShopDialog::kModeSell);
    // Own items come from the nation's data at hand, so the sell tab fills without asking the
    // trade server.
    EXPECT_EQ(Rows(), 2);
    EXPECT_TRUE(Browses().empty());
    EXPECT_TRUE(shop.FindChildByID('selT')->IsSelected());
    Code(CItemShopDialog::kModeBuy);
    ASSERT_EQ(Browses().size(), 1u);
    // From index 0, one page of 20, with all mask bits set, as no filter has been chosen yet.
    EXPECT_EQ(Browses()[0], std::make_tuple(uint16_t{0}, uint16_t{20}, 0xFFFFFFFFu));
    EXPECT_EQ(shop.GetAwaitedMessage(), PACKET_ID_BROWSE_ITEMS);
    EXPECT_TRUE(shop.FindChildByID('wait')->IsVisible());
    // Commands wait with the shop: a tab press now changes nothing.
    Code(CItemShopDialog::kModeSell);
    EXPECT_EQ(shop.GetMode(), CItemShopDialog::kModeBuy);
    FromTrade(Offers(20, 41));
    EXPECT_FALSE(shop.FindChildByID('wait')->IsVisible());
    EXPECT_EQ(Rows(), 20);
    EXPECT_EQ(PageText(), "1-20 of 41");
}

TEST_F(CItemShopDialogTest, TheLastPageStartsAtTheLastFullMultipleOfThePage)
{
    // The start is (total - 1) / 20 * 20 in whole numbers: 40 gives 39 / 20 = 1 and so 20, 41
    // gives 40, and 20 fits on one page and gives 0.
    const struct
    {
        uint32_t total;
        uint16_t lastStart;
    } cases[] = {{40, 20}, {41, 40}, {20, 0}, {1, 0}};
    TestShop& shop = Open();
    Code(CItemShopDialog::kModeBuy);
    for (const auto& c : cases)
    {
        // From the second case on this reply comes unasked, and the shop still takes the new total
        // from it; the last page requested next depends on that.
        FromTrade(Offers(std::min<uint32_t>(c.total, 20), c.total));
        Page(CItemShopDialog::kCmdPageOn, 1);
        EXPECT_EQ(std::get<0>(Browses().back()), c.lastStart) << c.total;
        FromTrade(Offers(1, c.total));
        Page(CItemShopDialog::kCmdPageBack, 1);
        EXPECT_EQ(std::get<0>(Browses().back()), 0) << c.total;
        // Answers the browse just sent, so the next case starts with no wait open.
        FromTrade(Offers(std::min<uint32_t>(c.total, 20), c.total));
    }
    EXPECT_EQ(shop.GetFirstIndex(), 0);
}

TEST_F(CItemShopDialogTest, BuyingAsksOnceSendsOnceAndTakesThePriceAtOnce)
{
    TestShop& shop = Open();
    Code(CItemShopDialog::kModeBuy);
    FromTrade(Offers(3, 3));
    // Row 2 is the third offer, id 7003 at a price of 102.
    Select(2);
    ASSERT_TRUE(shop.GetActionButton()->IsEnabled());
    // The table's activate asks first; the second press comes while the shop waits.
    shop.HandleCommand(WTable::kCmdActivated, nullptr);
    shop.HandleCommand(WTable::kCmdActivated, nullptr);
    // The first press has sent the purchase and begun the wait, so the second neither asks nor
    // sends.
    EXPECT_EQ(shop.mPrompts, 1);
    const auto buys = TradeSent(PACKET_ID_BUY_ITEM);
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0], NetBody(PACKET_ID_BUY_ITEM).U32(7003).Get());
    // No reply has come yet: the price is taken when the request goes out.
    EXPECT_FLOAT_EQ(mNationData.Record().mResources[kResGold], 1000.0f - 102.0f);
    EXPECT_EQ(TextOf(shop.FindChildByID('gold')), "898");
    EXPECT_EQ(shop.GetAwaitedMessage(), PACKET_ID_BUY_ITEM);
}

TEST_F(CItemShopDialogTest, ACancelledPromptSendsNothingAndDisablesTheAction)
{
    AddSwords(1);
    TestShop& shop = Open();
    shop.mAnswer = WMenuScreen::kCmdCancel;
    Select(0);
    Act(1);
    EXPECT_TRUE(TradeSent(PACKET_ID_SUBMIT_TRADE_SELL).empty());
    // Saying no also switches the action off; nothing is awaited, so the tab can change next.
    EXPECT_FALSE(shop.GetActionButton()->IsEnabled());
    Code(CItemShopDialog::kModeBuy);
    FromTrade(Offers(1, 1));
    Select(0);
    Act(1);
    EXPECT_TRUE(TradeSent(PACKET_ID_BUY_ITEM).empty());
    EXPECT_FALSE(shop.GetActionButton()->IsEnabled());
    EXPECT_EQ(shop.mPrompts, 2);
    EXPECT_FLOAT_EQ(mNationData.Record().mResources[kResGold], 1000.0f);
}

TEST_F(CItemShopDialogTest, AnOfferAboveTheGoldIsColouredAndCannotBeBought)
{
    // Equal to the second price and 1 short of the third: having exactly the price counts as
    // enough.
    mNationData.Record().mResources[kResGold] = 101.0f;
    TestShop& shop = Open();
    Code(CItemShopDialog::kModeBuy);
    FromTrade(Offers(3, 3));
    const auto price = [&](int row) {
        // The rows have a pane called gold too; there it is the price, while on the shop itself it
        // is the player's gold.
        return TextOf(dynamic_cast<WGraphicGroup*>(shop.GetTable()->GetCellGraphic(0, row))->FindByID('gold'));
    };
    EXPECT_EQ(price(1), "101");
    EXPECT_EQ(price(2), Colour(itemdisplay::kUnaffordable) + "102" + ColourReset());
    Select(1);
    EXPECT_TRUE(shop.GetActionButton()->IsEnabled());
    Select(2);
    EXPECT_FALSE(shop.GetActionButton()->IsEnabled());
}

TEST_F(CItemShopDialogTest, ABrowseReplyStartingPastItsTotalRestartsAtZero)
{
    TestShop& shop = Open();
    Code(CItemShopDialog::kModeBuy);
    FromTrade(Offers(20, 60));
    Page(CItemShopDialog::kCmdPageOn, 1);
    // The last page of 60 starts at 40, past the total of 10 that the next reply brings.
    ASSERT_EQ(shop.GetFirstIndex(), 40);
    FromTrade(Offers(0, 10));
    EXPECT_EQ(shop.GetFirstIndex(), 0);
    EXPECT_EQ(std::get<0>(Browses().back()), 0);
    // The tab's first browse, the jump to the last page and the restart.
    EXPECT_EQ(Browses().size(), 3u);
}

TEST_F(CItemShopDialogTest, ABrowseReplyWhoseEntriesRunPastItsBodyIsRefused)
{
    TestShop& shop = Open();
    Code(CItemShopDialog::kModeBuy);
    FromTrade(Offers(2, 2));
    std::vector<uint8_t> cut = Offers(3, 3);
    // One byte less cuts the third entry short; the shop keeps two offers.
    cut.resize(cut.size() - 1);
    FromTrade(cut);
    EXPECT_EQ(shop.GetOffers().size(), 2u);
    // This body ends after its count, with no total to read.
    FromTrade(NetBody(PACKET_ID_BROWSE_ITEMS).U32(1).Get());
    EXPECT_EQ(shop.GetOffers().size(), 2u);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(CItemShopDialogTest, ANewFilterRefillsTheTabFromItsFirstPage)
{
    AddSwords(2);
    AddItem(300, 0, 2);       // a bow
    AddItem(301, 0, 10001);   // leather
    TestShop& shop = Open();
    EXPECT_EQ(Rows(), 4);
    shop.mFilterResult = 0x400 | 0x20;
    Code(static_cast<int32_t>(CItemShopDialog::kCodeFilter));
    EXPECT_EQ(shop.GetFilter(), 0x420);
    EXPECT_EQ(Rows(), 2);
    // Only weapons: the armour bits left out.
    shop.mFilterResult = 0x2503BF00;
    Code(static_cast<int32_t>(CItemShopDialog::kCodeFilter));
    // The two swords and the bow stay, the leather goes.
    EXPECT_EQ(Rows(), 3);
    // Nothing left: no rows and no action.
    shop.mFilterResult = 0x10;
    Code(static_cast<int32_t>(CItemShopDialog::kCodeFilter));
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(shop.GetActionButton()->IsEnabled());
    // On the buy tab the next browse carries the mask from page 0.
    shop.mFilterResult = 0x100;
    Code(CItemShopDialog::kModeBuy);
    FromTrade(Offers(20, 41));
    // Turns to the second page first, so that the fall back to index 0 below is the filter's
    // doing.
    Page(CItemShopDialog::kCmdPageOn, 0);
    FromTrade(Offers(20, 41));
    Code(static_cast<int32_t>(CItemShopDialog::kCodeFilter));
    EXPECT_EQ(Browses().back(), std::make_tuple(uint16_t{0}, uint16_t{20}, 0x100u));
    // A mode that ended during the run keeps the shop as it was.
    FromTrade(Offers(20, 41));
    // The result of 0x400 has to be dropped then: the mask stays 0x100 and no browse goes out.
    shop.mModeGoesOn = false;
    shop.mFilterResult = 0x400;
    const size_t browses = Browses().size();
    Code(static_cast<int32_t>(CItemShopDialog::kCodeFilter));
    EXPECT_EQ(shop.GetFilter(), 0x100);
    EXPECT_EQ(Browses().size(), browses);
}

TEST_F(CItemShopDialogTest, OwnItemsArePagedByTwenty)
{
    AddSwords(45);
    TestShop& shop = Open();
    // Each entry goes on from the page the last one left; the first has command 0 and checks the
    // page the shop opens on. Of 45 items the third page holds 45 - 40 = 5, hence 41-45.
    const struct
    {
        int command;
        int32_t parameter;
        const char* text;
        bool back;
        bool on;
    } steps[] = {
        {0, 0, "1-20 of 45", false, true},
        {CItemShopDialog::kCmdPageOn, 0, "21-40 of 45", true, true},
        {CItemShopDialog::kCmdPageOn, 0, "41-45 of 45", true, false},
        {CItemShopDialog::kCmdPageBack, 1, "1-20 of 45", false, true},
        {CItemShopDialog::kCmdPageOn, 1, "41-45 of 45", true, false},
        {CItemShopDialog::kCmdPageBack, 0, "21-40 of 45", true, true},
    };
    for (const auto& step : steps)
    {
        if (step.command != 0)
            Page(step.command, step.parameter);
        EXPECT_EQ(PageText(), step.text);
        // These two buttons lead back and the two below lead on; each pair is on or off together.
        for (const int32_t id : {'fpbt', 'ppbt'})
            EXPECT_EQ(Enabled(id), step.back) << step.text;
        for (const int32_t id : {'npbt', 'lpbt'})
            EXPECT_EQ(Enabled(id), step.on) << step.text;
    }
    EXPECT_EQ(shop.GetTotalCount(), 45);
}

TEST_F(CItemShopDialogTest, SellRowsShowTheirPriceAndAnEquippedItemCannotBeSold)
{
    // Both scores are taken as the items are added, so the nation's level can be set to exactly
    // the lower one: that item is still allowed, the other lies above it.
    const int high = CItemManager::ComputeComponentScore(AddItem(500, 1, 3, 1).text); // three of level 100
    const int low = CItemManager::ComputeComponentScore(AddItem(501, 0, 1).text);
    ASSERT_GT(high, low);
    mNationData.Record().mLevel = low;
    UnitInfo* const unit = mMode->GetNation()->AddUnit(77, 1, 1, 0, u"Guard");
    ASSERT_NE(unit, nullptr);
    // The first value is the weapon's id; this makes item 501 the equipped one.
    unit->values[0] = 501;
    TestShop& shop = Open();
    // Highest level first.
    const auto row = [&](int index) { return dynamic_cast<WGraphicGroup*>(shop.GetTable()->GetCellGraphic(0, index)); };
    EXPECT_EQ(TextOf(row(0)->FindByID('gold')), "565");
    EXPECT_FALSE(row(0)->FindByID('eico')->IsVisible());
    EXPECT_TRUE(row(1)->FindByID('eico')->IsVisible());
    // The item above the nation's level says so in red.
    EXPECT_NE(TextOf(row(0)->FindByID('desc')).find(Colour(itemdisplay::kTooHigh)), std::string::npos);
    EXPECT_EQ(TextOf(row(1)->FindByID('desc')).find(Colour(itemdisplay::kTooHigh)), std::string::npos);
    Select(1);
    // A held item can be selected but not sold; the message gives the reason and clears with the
    // next selection.
    EXPECT_FALSE(shop.GetActionButton()->IsEnabled());
    EXPECT_EQ(TextOf(shop.FindChildByID('bmsg')), "Equipped");
    Select(0);
    EXPECT_TRUE(shop.GetActionButton()->IsEnabled());
    EXPECT_EQ(TextOf(shop.FindChildByID('bmsg')), "");
    Act(1);
    const auto sales = TradeSent(PACKET_ID_SUBMIT_TRADE_SELL);
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0], NetBody(PACKET_ID_SUBMIT_TRADE_SELL).U32(500).U32(10).U32(1).Get());
    // The wait is for the armour list even though a weapon was sold; in the next test the weapon
    // list alone does not end it.
    EXPECT_EQ(shop.GetAwaitedMessage(), kTradeArmorList);
}

TEST_F(CItemShopDialogTest, SellingTheOnlyItemOfTheLastPageLeavesAnEmptyPage)
{
    AddSwords(21);
    TestShop& shop = Open();
    // Goes to the last page, which starts at index 20 and holds one item.
    Page(CItemShopDialog::kCmdPageOn, 1);
    ASSERT_EQ(PageText(), "21-21 of 21");
    Select(0);
    Act(0);
    ASSERT_EQ(TradeSent(PACKET_ID_SUBMIT_TRADE_SELL).size(), 1u);
    // The domain server's new lists: twenty swords left.
    NetBody weapons(DomainMsg::kWeaponList);
    // Part 0 of 1 with ids 100 to 119; the sold sword, 120, is no longer among them.
    weapons.U8(0).U8(1).U16(20);
    for (uint32_t i = 0; i < 20; ++i)
        weapons.U32(100 + i).U16(0).U16(1).U16(0).U16(0);
    FromDomain(weapons.Get());
    EXPECT_EQ(shop.GetAwaitedMessage(), kTradeArmorList);
    FromDomain(List(DomainMsg::kArmorList));
    EXPECT_EQ(shop.GetAwaitedMessage(), 0u);
    EXPECT_EQ(Rows(), 0);
    // The first index stays 20 while the total drops to 20, so the range reads from 20 + 1 to 20.
    // The page does not move by itself; the buttons leading back stay on for that.
    EXPECT_EQ(PageText(), "21-20 of 20");
    EXPECT_TRUE(Enabled('fpbt'));
    EXPECT_TRUE(Enabled('ppbt'));
    EXPECT_FALSE(Enabled('npbt'));
    EXPECT_FALSE(Enabled('lpbt'));
}

TEST_F(CItemShopDialogTest, AListReplacedPartByPartIsNeverReadStale)
{
    AddSwords(3);
    TestShop& shop = Open();
    // A first part that empties the weapons, while the shop still shows three rows.
    FromDomain(NetBody(DomainMsg::kWeaponList).U8(0).U8(2).U16(0).Get());
    // Part 0 of 2: the list is not whole yet, so the shop waits for the rest.
    EXPECT_EQ(shop.GetAwaitedMessage(), static_cast<uint32_t>(DomainMsg::kWeaponList));
    // The table still has a third row, but the item behind it is gone; the lookup gives null and
    // not an old entry.
    EXPECT_EQ(shop.OwnItemAt(2), nullptr);
}

TEST_F(CItemShopDialogTest, NoReplyWithinFortyFiveSecondsGivesUp)
{
    TestShop& shop = Open();
    Code(CItemShopDialog::kModeBuy);
    // Each Update now counts for one second.
    gFrameDeltaSeconds = 1.0f;
    // 43 seconds must pass quietly, and the two updates after the loop reach 45. The test leaves
    // open on which of them the shop gives up, as long as the player is told once.
    for (int second = 0; second < 43; ++second)
        shop.Update();
    EXPECT_TRUE(shop.mTold.empty());
    EXPECT_NE(shop.GetWaitTime(), 0.0f);
    shop.Update();
    shop.Update();
    ASSERT_EQ(shop.mTold.size(), 1u);
    EXPECT_EQ(shop.mTold[0], "$Error.Connection Error|$Error.Cannot Connect");
    // 0 means that no wait is running.
    EXPECT_EQ(shop.GetWaitTime(), 0.0f);
}

TEST_F(CItemShopDialogTest, PurchaseResultsByTab)
{
    // Success on the buy tab loads the offers again; on the enchant tab the shop waits for the new
    // weapon list. Results 1 and 2 on the buy tab bring a text each and load nothing, and 7 on the
    // sell tab passes without a word.
    const struct
    {
        int32_t mode;
        uint32_t result;
        uint32_t awaited;        // 0: none
        const char* told;        // null: nothing
        size_t browses;          // sent after the answer
    } cases[] = {
        {CItemShopDialog::kModeBuy, 0, PACKET_ID_BROWSE_ITEMS, nullptr, 1},
        {CItemShopDialog::kModeEnchant, 0, kTradeWeaponList, nullptr, 0},
        {CItemShopDialog::kModeBuy, 1, 0,
         "INSUFFICIENT FUNDS|You do not have the necessary resources to complete the transaction|plain", 0},
        {CItemShopDialog::kModeBuy, 2, 0, "$Market.Insufficient Funds|$Market.Insufficient Funds Details", 0},
        {CItemShopDialog::kModeSell, 7, 0, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        DeleteDialogs();
        // Closing a shop drops its client and clears the global, so this frees the fixture's own
        // client in the first case and deletes null in the later ones.
        delete gTradeClient;
        mTradeClient = new CTradeNetIOClient("");
        // The new connection records into the same list, so the last case's messages must go
        // first.
        mTradeSent.clear();
        mTradeClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mTradeSent));
        gTradeClient = mTradeClient;
        // Opened after the global is set, so that the shop takes up the new client.
        TestShop& shop = Open();
        Code(c.mode);
        if (c.mode == CItemShopDialog::kModeBuy)
            FromTrade(Offers(1, 1));
        // Opening the buy tab has already sent one browse; the difference leaves it out.
        const size_t before = Browses().size();
        FromTrade(NetBody(PACKET_ID_BUY_ITEM).U32(c.result).Get());
        EXPECT_EQ(shop.GetAwaitedMessage(), c.awaited) << c.mode << " " << c.result;
        EXPECT_EQ(Browses().size() - before, c.browses) << c.mode << " " << c.result;
        if (c.told != nullptr)
            EXPECT_EQ(shop.mTold, std::vector<std::string>{c.told});
        else
            EXPECT_TRUE(shop.mTold.empty());
    }
}

// The amounts the domain server sends are floats of any value: a huge one used to be converted out
// of the integer range.
TEST_F(CItemShopDialogTest, GoldAndShardsShowWholeWithinTheIntegerRange)
{
    TestShop& shop = Open();
    // Fractions are cut, not rounded: 960.7 shows 960. Values beyond 32 bits stop at the nearest
    // end, infinity among them, and a value that is not a number shows 0.
    const struct
    {
        float amount;
        const char* text;
    } cases[] = {{960.7f, "960"},
                 {1e22f, "2147483647"},
                 {-1e22f, "-2147483648"},
                 {std::numeric_limits<float>::quiet_NaN(), "0"},
                 {std::numeric_limits<float>::infinity(), "2147483647"}};
    for (const auto& c : cases)
    {
        mNationData.Record().mResources[kResGold] = c.amount;
        mNationData.Record().mResources[kResMana] = c.amount;
        // The record was changed directly, so the test asks for the display to be refreshed.
        shop.ShowMoney();
        EXPECT_EQ(TextOf(shop.FindChildByID('gold')), c.text) << c.amount;
        EXPECT_EQ(TextOf(shop.FindChildByID('bonu')), c.text) << c.amount;
    }
}

TEST_F(CItemShopDialogTest, ClosingTellsTheDomainAndDropsTheTradeClientItOwns)
{
    TestShop& shop = Open();
    // This code marks the trade client as the shop's own; closing the shop then takes the client
    // and gTradeData down with it.
    EXPECT_EQ(gTradeClient->GetOwnerCode(), CItemShopDialog::kOwnerCode);
    ASSERT_NE(gTradeData, nullptr);
    // Closing while a reply is awaited.
    Code(CItemShopDialog::kModeBuy);
    ASSERT_NE(shop.GetWaitTime(), 0.0f);
    DeleteDialogs();
    EXPECT_EQ(gTradeClient, nullptr);
    EXPECT_EQ(gTradeData, nullptr);
    EXPECT_EQ(SentIds().back(), static_cast<uint32_t>(DomainMsg::kExitItemShop));
    // A late reply finds no shop.
    FromTrade(Offers(1, 1));
}

class ItemShopHudTest : public ItemDialogTest
{
protected:
    // Here the HUD holds the shop: opening a null dialog takes the present one away, with an
    // Update to carry the change out. A test that made no HUD has nothing to close.
    void DeleteDialogs() override
    {
        if (mHud == nullptr)
            return;
        mHud->OpenDialog(nullptr);
        mHud->Update();
    }
};

TEST_F(ItemShopHudTest, TheItemButtonOpensOneShopOnTheSellTab)
{
    CDomainHud& hud = MakeHud();
    AddBuilding(4, 10, 501); // the market
    Code('ITEM');
    auto* const shop = dynamic_cast<CItemShopDialog*>(hud.GetTopDialog());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->GetMode(), CItemShopDialog::kModeSell);
    EXPECT_EQ(SentIds().back(), static_cast<uint32_t>(DomainMsg::kEnterItemShop));
    // The server's acceptance keeps the shop that is open.
    FromDomain(NetBody(DomainMsg::kEnterItemShop).U32(0).Get());
    hud.Update();
    // The same object, not a new shop in its place; closing the first one would have sent an exit
    // message, which the loop below rules out.
    EXPECT_EQ(hud.GetTopDialog(), shop);
    EXPECT_EQ(hud.DialogCount(), 1u);
    for (const uint32_t id : SentIds())
        EXPECT_NE(id, static_cast<uint32_t>(DomainMsg::kExitItemShop));
    // Closing it tells the domain the player left.
    shop->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    hud.Update();
    EXPECT_EQ(hud.GetTopDialog(), nullptr);
    EXPECT_EQ(SentIds().back(), static_cast<uint32_t>(DomainMsg::kExitItemShop));
    EXPECT_EQ(gTradeClient, nullptr);
}

// A row chosen on one page is not a choice on the next: the rows there are other items.
TEST_F(CItemShopDialogTest, TurningThePageDropsTheChosenRow)
{
    // Ids 100 to 120, the last alone on page two. If row 0 survived the turn, the action below
    // would aim at that held item.
    AddSwords(21);
    UnitInfo* const unit = mMode->GetNation()->AddUnit(77, 1, 1, 0, u"Guard");
    ASSERT_NE(unit, nullptr);
    unit->values[0] = 120; // the first row of the second own page is held
    TestShop& shop = Open();
    Select(0);
    ASSERT_TRUE(shop.GetActionButton()->IsEnabled());
    Page(CItemShopDialog::kCmdPageOn, 0);
    ASSERT_EQ(PageText(), "21-21 of 21");
    Act(0);
    EXPECT_TRUE(TradeSent(PACKET_ID_SUBMIT_TRADE_SELL).empty());
    // With no row chosen the action is not passed over in silence: the player hears of an invalid
    // selection.
    EXPECT_EQ(shop.mTold, std::vector<std::string>{"$Market.Invalid Item|$Market.Invalid Selection"});

    shop.mTold.clear();
    Code(CItemShopDialog::kModeBuy);
    FromTrade(Offers(20, 41));
    Select(2);
    ASSERT_TRUE(shop.GetActionButton()->IsEnabled());
    Page(CItemShopDialog::kCmdPageOn, 0);
    // Row 2 now stands for 8003 and no longer for 7003; neither may be bought, and the gold must
    // stay whole.
    FromTrade(Offers(20, 41, 8001));
    Act(0);
    EXPECT_TRUE(TradeSent(PACKET_ID_BUY_ITEM).empty());
    EXPECT_FLOAT_EQ(mNationData.Record().mResources[kResGold], 1000.0f);
    EXPECT_EQ(shop.mTold, std::vector<std::string>{"$Market.Invalid Item|$Market.Invalid Selection"});
}

// The trade server's refusals on the buy tab: an empty shop, an invalid selection and a purchase
// result too short to read.
TEST_F(CItemShopDialogTest, RefusedAndEmptyRepliesOnTheBuyTab)
{
    TestShop& shop = Open();
    Code(CItemShopDialog::kModeBuy);
    FromTrade(Offers(3, 3));
    // Row 1 costs 101; without a prompt the purchase goes out at once.
    Select(1);
    Act(0);
    ASSERT_EQ(TradeSent(PACKET_ID_BUY_ITEM).size(), 1u);
    FromTrade(NetBody(PACKET_ID_BUY_ITEM).Get());
    // A reply without its result word still ends the wait, so the shop can be used again.
    EXPECT_EQ(shop.GetAwaitedMessage(), 0u);
    EXPECT_TRUE(shop.mTold.empty());
    EXPECT_EQ(Browses().size(), 1u) << "nothing is read from a short result";
    // The price taken when the request went out stays taken after the short reply.
    EXPECT_FLOAT_EQ(mNationData.Record().mResources[kResGold], 1000.0f - 101.0f);

    // Message 2 is heeded although the shop is waiting for nothing at this point.
    FromTrade(NetBody(2).U32(0).Get());
    EXPECT_EQ(shop.mTold, std::vector<std::string>{"$Error.Error|$Market.Invalid Selection"});

    // The shop sold out: no rows, no offers left to buy.
    Page(CItemShopDialog::kCmdPageBack, 1);
    // Answers the browse sent by going back to the first page: no entries and a total of 0.
    FromTrade(Offers(0, 0));
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(shop.GetOffers().empty());
    // An empty shop shows no range at all, where first index plus one would read 1-0.
    EXPECT_EQ(PageText(), "0 of 0");
    shop.mTold.clear();
    Act(0);
    // Still the one purchase from above: with no offers the action has nothing to send.
    EXPECT_EQ(TradeSent(PACKET_ID_BUY_ITEM).size(), 1u);
    EXPECT_EQ(shop.mTold, std::vector<std::string>{"$Market.Invalid Item|$Market.Invalid Selection"});
}
