/*
 * Drives the add-trade, price and make-offer pages, plus the note dialog, by sending them
 * commands, and checks the messages they post to the test server and what they show afterwards. A
 * page is either opened alone, where its boxes land in its own mMessages, or put on the HUD's
 * dialog stack, where one page can cover another and the boxes land in gBoxes. The fixture's mPage
 * names the page that Shown looks at, so a test on the stack must move it whenever another page
 * comes to the top. The market data, the note buffer, the card-change flag and gBoxes are globals,
 * so they are reset between tests or cases.
 */
#include "source/gametrade/CTradeAddBuyout.h"
#include "source/gametrade/CTradeAddNote.h"
#include "source/gametrade/CTradeAddTrade.h"
#include "source/gametrade/CTradeMakeOffer.h"

#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/sharedNetwork/NetText.h"
#include "tests/gametrade/TradePageFixture.h"

#include <gtest/gtest.h>

#include <span>

namespace
{
// The boxes every page of a test showed, pages closed on the way included.
std::vector<std::string> gBoxes;

// Replaces both message hooks of a page so that a box becomes a "subject|body" line in gBoxes. The
// list lives outside the page because a page may close itself right after showing its box, and the
// test still has to read it.
template <typename Page>
class Boxed : public Page
{
public:
    Boxed() : Page(nullptr) {}

protected:
    void ShowMessage(const char* subject, const char* body) override
    {
        gBoxes.push_back(std::string(subject) + "|" + body);
    }
    void ShowWideMessage(const std::u16string& subject, const std::u16string& body) override
    {
        // Wide text is turned into UTF-8 so both kinds of box can be compared in the same list of
        // plain strings.
        gBoxes.push_back(NetWideToUtf8(subject) + "|" + NetWideToUtf8(body));
    }
};

// An add-trade page whose price page records its boxes too.
class BoxedAddTrade final : public Boxed<CTradeAddTrade>
{
protected:
    // The add-trade page gets its price page from this call, so overriding it is how a page the
    // test never creates itself still records its boxes.
    CTradeAddBuyout* NewAddBuyout() override { return new Boxed<CTradeAddBuyout>(); }
};

// A trade as the server's wire form holds it (the request id in place of the trade id).
TradeRecord Posted(std::span<const uint8_t> body)
{
    TradeRecord record;
    // A body too short for the fixed part gives a default record, so the checks on it fail instead
    // of reading past its end.
    if (body.size() < static_cast<size_t>(kTradeRecordFixed))
        return record;
    ReadTradeRecordFixed(body.data(), record);
    // The note follows as UTF-8 text and is read up to its zero byte, so the body must end the
    // note with one.
    record.mNote = NetUtf8ToWide(reinterpret_cast<const char*>(body.data() + kTradeNoteAt));
    return record;
}

// Adds the HUD stack, the note dialog and the reading of posted trades to the common page fixture.
// Tests that need only one page use Open and leave mHud null.
class TradeComposeTest : public TradePageTest
{
protected:
    void SetUp() override
    {
        TradePageTest::SetUp();
        // gBoxes is shared by the whole program, so boxes from an earlier test would otherwise be
        // counted here.
        gBoxes.clear();
    }
    void TearDown() override
    {
        // The stacked pages are closed before the base fixture takes down what it set up.
        // CloseTopDialog gives null once the stack is empty, which ends the loop.
        if (mHud != nullptr)
            while (mHud->CloseTopDialog() != nullptr)
            {
            }
        TradePageTest::TearDown();
        gBoxes.clear();
        // Cleared so that a test which stopped halfway through the note dialog leaves no old
        // pointer for the next one.
        gTradeNoteBuffer = nullptr;
    }

    // The domain HUD with the logged-in browser on it; market pages go on the HUD's stack.
    void OpenBrowserOnHud()
    {
        // The layout has to be on disk before LoadScreen reads it, and the HUD has to exist before
        // the browser opens.
        ASSERT_TRUE(WriteWholeFile(CDomainHud::kLayout, BuildDomainHudLayout()));
        mHud = std::make_unique<CDomainHud>(nullptr);
        WMenuScreen::LoadScreen(CDomainHud::kLayout, mHarness.GetRoot(), mHud.get(), false);
        OpenLoggedInBrowser();
    }
    // A page on the HUD's stack, as the browser puts it there.
    template <typename Page>
    Page* PushOnHud(Page* page, const char* layout)
    {
        WMenuScreen::LoadScreen(layout, nullptr, page, false);
        mHud->ShowDialog(page, false);
        // Shown searches mPage, so it has to follow the page that was just put on top.
        mPage = page;
        return page;
    }
    template <typename Page>
    Page* Top() const
    {
        // Gives null when there is no HUD, when the stack is empty or when the top page is of
        // another type, so a comparison with the expected page covers all three.
        return mHud != nullptr ? dynamic_cast<Page*>(mHud->GetTopDialog()) : nullptr;
    }
    // Calls the given page directly, whatever mPage is. The page gets the address of this
    // function's own parameter, which is valid only during the call.
    void On(WMenuScreen* page, int command, int32_t param) { page->HandleCommand(command, &param); }
    bool Shown(int32_t id) const
    {
        // A control that is missing or is not a WGraphic also counts as not shown.
        auto* control = dynamic_cast<WGraphic*>(mPage->FindChildByID(id));
        return control != nullptr && control->IsVisible();
    }
    TradeRecord LastPost() const
    {
        const auto sent = mServer->GetReceivedWithId(PACKET_ID_SUBMIT_TRADE_GENERAL);
        // With nothing posted yet this is a default record. Otherwise it is the newest post, so
        // callers first check that their own post has arrived where that matters.
        return sent.empty() ? TradeRecord{} : Posted(sent.back().GetBody());
    }
    // Picks a card of the table by its type.
    void PickCard(const CTradeBase& page, uint16_t type, int32_t columns)
    {
        const auto& types = page.GetActiveCardTypes();
        // The position in the active type list is used as the table's cell number. With types 1
        // and 3 listed, type 3 is cell 1.
        const auto at = std::find(types.begin(), types.end(), type);
        ASSERT_NE(at, types.end()) << type;
        SelectCell(static_cast<int32_t>(at - types.begin()), columns);
    }
    // Runs the note dialog from the page's note button: the field emptied or not, `typed` typed
    // into it a few characters a frame, then OK or cancel.
    void EditNote(bool empty, const std::u16string& typed, int32_t button)
    {
        mHarness.Do([this] { Command(kAccept, 'anbi'); });
        mHarness.Wait(2);
        // The text field belongs to the dialog that 'anbi' opens, so it is looked up in a later
        // step, on the screen that is current by then.
        mHarness.Do([this, empty] {
            auto* edit = dynamic_cast<WEditText*>(mManager.GetCurrentScreen()->FindChildByID('etex'));
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(edit->IsEnabled());
            // Without this, typing adds to the note already there. The cases rely on both ways.
            if (empty)
                edit->SetText(u"", true);
            mHarness.ClickById('etex');
        });
        // Seventy characters go in as 20, 20, 20 and 10, each followed by a frame. An empty text
        // skips the loop, so only the button is clicked.
        for (size_t at = 0; at < typed.size(); at += 20)
        {
            mHarness.TypeText(typed.substr(at, 20));
            mHarness.Wait(1);
        }
        mHarness.Do([this, button] { mHarness.ClickById(button); });
        EXPECT_TRUE(mHarness.RunScript());
    }
};

bool SameItem(const TradeItem& a, const TradeItem& b)
{
    return a.mId == b.mId && a.mType == b.mType && a.mCount == b.mCount;
}
} // namespace

// One page posts several trades in a row, so each case also proves that the one before it left the
// page ready for use. Posting from this page alone asks for nothing in return.
TEST_F(TradeComposeTest, PostingSendsTheOfferedItemsFromSlotZeroWithNothingWantedAndTakesOffers)
{
    struct Step
    {
        int32_t select; // a resource button, or 0 for card 1 of the table
        int32_t plus;   // the slot's plus button
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // The items expected in offered slots 0 and 1, written as id, type and count.
        TradeItem first;
        TradeItem second;
    };
    // Stone put only in slot 1 must arrive in slot 0. One plus adds kStep of a resource but a
    // single card or pack, so two pluses on packs give 2.
    const Case cases[] = {
        {"stone in slot 1 only", {{'stbt', 'ad2t'}}, {0, kTradeItemStone, kStep}, {}},
        {"a card and food", {{0, 'ad1t'}, {'fdbt', 'ad2t'}}, {1, kTradeItemCard, 1}, {0, kTradeItemFood, kStep}},
        {"two pluses of packs", {{'bobt', 'ad1t'}, {'bobt', 'ad1t'}}, {0, kTradeItemBoosterPack, 2}, {}},
    };
    auto& page = Open<CTradeAddTrade>(CTradeAddTrade::kLayout);
    const int32_t columns = page.GetCardTable().GetColumns();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        page.mMessages.clear();
        // The server and page are kept for all cases, so the checks below compare with counts
        // taken here.
        const int trades = mServer->GetTradeCount();
        const size_t cardLists = Requests(kTradeCardResourcesRequest);
        // True for the first case because nothing is chosen yet, and for later ones because the
        // last post emptied the trade.
        EXPECT_FALSE(Enabled('sdbt'));
        for (const Step& step : c.steps)
        {
            if (step.select == 0)
                PickCard(page, 1, columns);
            else
                Command(kAccept, step.select);
            Command(kPlus, step.plus);
        }
        EXPECT_TRUE(Enabled('sdbt'));
        Command(kAccept, 'sdbt');

        // Stops the test if nothing new was posted, since LastPost would otherwise return the
        // previous case's trade.
        ASSERT_EQ(mServer->GetTradeCount(), trades + 1);
        const TradeRecord posted = LastPost();
        EXPECT_TRUE(SameItem(posted.mOffered[0], c.first));
        EXPECT_TRUE(SameItem(posted.mOffered[1], c.second));
        EXPECT_TRUE(SameItem(posted.mWanted[0], TradeItem{}));
        EXPECT_TRUE(SameItem(posted.mWanted[1], TradeItem{}));
        EXPECT_TRUE(posted.mAcceptOffers);
        ASSERT_EQ(page.mMessages.size(), 1u);
        EXPECT_NE(page.mMessages[0].find("Trade Posted"), std::string::npos) << page.mMessages[0];
        // The page starts over on the cards and resources the server now reports.
        EXPECT_EQ(page.GetTrade().CountOfferedItems(), 0);
        EXPECT_FALSE(Shown('trd1'));
        EXPECT_EQ(Requests(kTradeCardResourcesRequest), cardLists + 1);
        EXPECT_FALSE(page.IsBusy());
        EXPECT_FALSE(gMouseInputBlocked);
        // Both slots are empty by now, so these are minuses on nothing. The next case then starts
        // by checking that sending is still disabled.
        Command(kMinus, 'sb1t');
        Command(kMinus, 'sb2t');
    }
}

// Follows a single trade through its states: empty, growing, refused and emptied again. Each step
// builds on the slots left by the one before.
TEST_F(TradeComposeTest, TheSlotsSendButtonAndRefusalsOfTheAddTradePage)
{
    auto& page = Open<CTradeAddTrade>(CTradeAddTrade::kLayout);
    // Nothing to send.
    Command(kAccept, 'sdbt');
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.Trade Fail|$Market.Empty Trade Fail"});
    EXPECT_EQ(Requests(PACKET_ID_SUBMIT_TRADE_GENERAL), 0u);

    // Plus selects the slot's item afterwards, so the next plus grows it.
    Command(kAccept, 'wdbt');
    Command(kPlus, 'ad1t');
    EXPECT_EQ(page.mSelectedItemType, 0);
    EXPECT_TRUE(Shown('trd1'));
    EXPECT_EQ(Text('am1d'), std::to_string(kStep));
    EXPECT_EQ(Text('it1l'), Localized("$General.Resources.Wood"));
    Command(kPlus, 'ad1t');
    // Wood was not picked again before this plus. The amount still goes from kStep to twice kStep,
    // as the slot's own item was selected.
    EXPECT_EQ(Text('am1d'), std::to_string(2 * kStep));
    EXPECT_TRUE(Enabled('sdbt'));

    // The same item in the other slot is refused.
    Command(kAccept, 'wdbt');
    // Wood is picked afresh first because the last plus moved the selection to slot 1. The refusal
    // leaves slot 2 empty.
    Command(kPlus, 'ad2t');
    EXPECT_EQ(page.mMessages.back(), "$Market.Trade Error|$Market.Already Added");
    EXPECT_FALSE(Shown('trd2'));

    // Minus down to nothing on both slots disables sending.
    Command(kAccept, 'gdbt');
    Command(kPlus, 'ad2t');
    // Two minuses undo the two pluses on wood: 2 * kStep, then kStep, then nothing. Gold in slot 2
    // still keeps the send button enabled.
    for (int i = 0; i < 2; ++i)
        Command(kMinus, 'sb1t');
    EXPECT_TRUE(Enabled('sdbt'));
    Command(kMinus, 'sb2t');
    EXPECT_FALSE(Enabled('sdbt'));
    EXPECT_EQ(page.GetTrade().CountOfferedItems(), 0);
    EXPECT_EQ(Text('it1l'), "");
    EXPECT_EQ(Text('am2d'), "");
}

TEST_F(TradeComposeTest, APlayerWithoutTradeableCardsGetsAnEmptyTable)
{
    struct Case
    {
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> cards; // type -> free, bound
        std::vector<uint16_t> listed;
        const char* foodCaption;
    };
    // Type 1 with 3 and 1 and type 3 with 2 and 0 are both listed and share one row. With 2 and 2
    // there is nothing left to trade, so the table has no rows.
    const Case cases[] = {
        {{{1, {3, 1}}, {3, {2, 0}}}, {1, 3}, "400"},
        {{{1, {2, 2}}}, {}, ""},
    };
    for (const Case& c : cases)
    {
        mServer->GetHoldings().mCards = c.cards;
        auto& page = Open<CTradeAddTrade>(CTradeAddTrade::kLayout);
        EXPECT_EQ(page.GetActiveCardTypes(), c.listed);
        int columns = 0;
        int rows = 0;
        page.GetCardTable().GetTable()->GetDimensions(&columns, &rows);
        EXPECT_EQ(rows, c.listed.empty() ? 0 : 1);
        if (c.listed.empty())
        {
            EXPECT_EQ(page.m_CardIndex, 0);
        }
        // Resource captions are only refreshed along with a filled table.
        EXPECT_EQ(Text('fdbt'), c.foodCaption);
        // The pages go before the data and client they work with. Both globals are deleted and set
        // to null, so the next Open starts anew with that case's holdings.
        TearDownPages();
        delete gTradeData;
        gTradeData = nullptr;
        delete gTradeClient;
        gTradeClient = nullptr;
    }
}

TEST_F(TradeComposeTest, TheNoteDialogEditsTheTradesNote)
{
    LoadTexts();
    struct Case
    {
        const char* name;
        std::u16string typed;
        bool accept;
        std::u16string note;
    };
    const std::u16string seventy(70, u'n');
    // The order matters: the cancelled case expects the note accepted just before it. In the last
    // case 70 characters are typed and 60 are kept.
    const Case cases[] = {
        {"accepted", u"Fair price", true, u"Fair price"},
        {"cancelled", u" ignored", false, u"Fair price"},
        {"sixty at most", seventy, true, std::u16string(60, u'n')},
    };
    auto& page = Open<CTradeAddTrade>(CTradeAddTrade::kLayout);
    EXPECT_FALSE(Shown('nicn'));
    EXPECT_EQ(Text('anbi'), Localized("$Market.Add Note"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only the long text starts from an emptied field, so that its sixty characters are all
        // its own and none come from "Fair price".
        EditNote(c.typed == seventy, c.typed, c.accept ? 'okbt' : 'cnbt');
        EXPECT_EQ(page.GetTrade().GetNote(), c.note);
        EXPECT_TRUE(Shown('nicn'));
        EXPECT_EQ(Text('anbi'), Localized("$Market.Edit Note"));
        // The dialog must not leave its buffer pointer set, whether it was accepted or cancelled.
        EXPECT_EQ(gTradeNoteBuffer, nullptr);
    }

    // An emptied note: no marker, the button adds one again.
    EditNote(true, u"", 'okbt');
    EXPECT_EQ(page.GetTrade().GetNote(), u"");
    EXPECT_FALSE(Shown('nicn'));
    EXPECT_EQ(Text('anbi'), Localized("$Market.Add Note"));

    // The note rides on the posted trade.
    page.mMessages.clear();
    // The field is not emptied here, but the note was cleared above, so the text typed is the
    // whole note.
    EditNote(false, u"For stone", 'okbt');
    Command(kAccept, 'fdbt');
    Command(kPlus, 'ad1t');
    Command(kAccept, 'sdbt');
    EXPECT_EQ(LastPost().mNote, u"For stone");
}

// Goes from the add-trade page to the price page and back, once by cancelling and twice by
// sending. The add-trade page stays the same object throughout.
TEST_F(TradeComposeTest, ThePricePageAddsWantedItemsAndBackDropsThem)
{
    OpenBrowserOnHud();
    auto* addTrade = PushOnHud(new BoxedAddTrade(), CTradeAddTrade::kLayout);
    On(addTrade, kAccept, 'stbt');
    On(addTrade, kPlus, 'ad1t');

    struct Case
    {
        const char* name;
        bool wantGold;
        bool clearAcceptOffers;
        bool send;
        // What the posted trade must say about taking offers. It is not read for the case that
        // goes back without sending.
        bool acceptOffersSent;
    };
    // Without a wanted item a trade can only be answered by offers, so the third case still posts
    // true although its check was cleared.
    const Case cases[] = {
        {"back drops the price", true, true, false, true},
        {"a price without offers", true, true, true, false},
        {"no price takes offers whatever the check", false, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gBoxes.clear();
        // Going back keeps the offered stone, while sending empties the trade. So the second case
        // finds the stone still there and the third has to add it again.
        if (addTrade->GetTrade().CountOfferedItems() == 0)
        {
            On(addTrade, kAccept, 'stbt');
            On(addTrade, kPlus, 'ad1t');
        }
        On(addTrade, CTradeComposePage::kCmdPageCode, 'ADRQ');
        auto* price = Top<CTradeAddBuyout>();
        ASSERT_NE(price, nullptr);
        EXPECT_FALSE(addTrade->IsVisible());
        mPage = price;
        // The offered items are shown; no price yet.
        EXPECT_TRUE(Shown('trd1'));
        EXPECT_FALSE(Shown('trd2'));
        EXPECT_FALSE(Shown('byo1'));
        EXPECT_TRUE(Enabled('sdbt'));
        // The check starts selected, so the single toggle further down clears it.
        EXPECT_TRUE(price->FindChildByID('aofc')->IsSelected());
        // Every card type that passes the filters, also those the player has none of.
        EXPECT_EQ(price->GetActiveCardTypes().size(), std::size(kCards));

        if (c.wantGold)
        {
            On(price, kAccept, 'gdbt');
            On(price, kPlus, 'ad1t');
            EXPECT_TRUE(Shown('byo1'));
            EXPECT_EQ(price->GetTrade().GetRecord().mWanted[0].mType, kTradeItemGold);
        }
        if (c.clearAcceptOffers)
            On(price, CTradeBase::kCmdToggle, 'aofc');
        const size_t cardLists = Requests(kTradeCardResourcesRequest);
        On(price, c.send ? kAccept : WMenuScreen::kCmdCancel, c.send ? 'sdbt' : 0);

        // The add-trade page is back on top.
        ASSERT_EQ(Top<CTradeAddTrade>(), addTrade);
        mPage = addTrade;
        // Wanted items are gone either way: dropped by going back, or emptied along with the rest
        // by sending.
        EXPECT_EQ(addTrade->GetTrade().CountWantedItems(), 0);
        if (!c.send)
        {
            EXPECT_EQ(addTrade->GetTrade().CountOfferedItems(), 1);
            EXPECT_TRUE(gBoxes.empty());
            continue;
        }
        const TradeRecord posted = LastPost();
        EXPECT_TRUE(SameItem(posted.mOffered[0], TradeItem{0, kTradeItemStone, kStep}));
        EXPECT_TRUE(SameItem(posted.mWanted[0], c.wantGold ? TradeItem{0, kTradeItemGold, kStep} : TradeItem{}));
        EXPECT_EQ(posted.mAcceptOffers, c.acceptOffersSent);
        ASSERT_EQ(gBoxes.size(), 1u);
        // The page below shows an empty trade and asked for the cards again.
        EXPECT_EQ(addTrade->GetTrade().CountOfferedItems(), 0);
        EXPECT_FALSE(Shown('trd1'));
        // Two more card requests are expected here, against one when the add-trade page posts by
        // itself.
        EXPECT_EQ(Requests(kTradeCardResourcesRequest), cardLists + 2);
        // The flag is down again by now, as the page underneath has already acted on the change.
        EXPECT_FALSE(gTradeCardsChanged);
        EXPECT_FALSE(addTrade->IsBusy());
    }
}

// Each round puts a new offer page over the browser, checks how it shows the trade, has an empty
// offer refused and then sends a valid one that closes the page.
TEST_F(TradeComposeTest, AnOfferShowsTheChosenTradeAndGoesOutFromSlotZero)
{
    TradeRecord cardsForNothing;
    cardsForNothing.mOffered[0] = {1, kTradeItemCard, 2};
    TradeRecord stoneAndFoodForGold;
    stoneAndFoodForGold.mOffered[0] = {0, kTradeItemStone, 100};
    stoneAndFoodForGold.mOffered[1] = {0, kTradeItemFood, 100};
    stoneAndFoodForGold.mWanted[0] = {0, kTradeItemGold, 50};
    struct Case
    {
        const char* name;
        // Refers to the records above instead of copying them, so they must be declared before the
        // cases and outlive them.
        const TradeRecord& trade;
        std::vector<bool> shown; // t1it, t2it, r1it, r2it
    };
    const Case cases[] = {
        {"one card, no price", cardsForNothing, {true, false, false, false}},
        {"two resources for gold", stoneAndFoodForGold, {true, true, true, false}},
    };
    OpenBrowserOnHud();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t tradeId = mServer->AddTrade(99, c.trade);
        gTradeData->mTradesAvailableList.assign(1, CTradeEntry(c.trade));
        // The browser's list is cut to this one trade and given the id the server assigned, since
        // the offer sent later has to carry that id.
        gTradeData->mTradesAvailableList[0].GetRecord().mId = tradeId;
        gTradeData->mActionId = 0;
        auto* offer = PushOnHud(new Boxed<CTradeMakeOffer>(), CTradeMakeOffer::kLayout);
        gBoxes.clear();

        const uint32_t prefixes[4] = {CTradeScreen::kOfferedPrefix, CTradeScreen::kOfferedPrefix,
                                      CTradeScreen::kWantedPrefix, CTradeScreen::kWantedPrefix};
        std::vector<bool> shown;
        // The prefix picks the side and i % 2 the slot. For i = 2 that is the wanted side, slot 0.
        for (int i = 0; i < 4; ++i)
            shown.push_back(Shown(static_cast<int32_t>(CTradeScreen::ItemButtonId(prefixes[i], 0, i % 2))));
        EXPECT_EQ(shown, c.shown);

        // The trade's first item in the card panel; the selected item stays.
        offer->mSelectedItemType = static_cast<int32_t>(kTradeItemWood);
        On(offer, kAccept, static_cast<int32_t>(CTradeScreen::ItemButtonId(CTradeScreen::kOfferedPrefix, 0, 0)));
        // The first trade offers card 1, so the panel moves to index 1. The second offers stone,
        // which leaves no card to show and gives 0.
        EXPECT_EQ(offer->m_CardIndex, c.trade.mOffered[0].mType == kTradeItemCard ? 1 : 0);
        EXPECT_EQ(offer->mSelectedItemType, static_cast<int32_t>(kTradeItemWood));

        // Nothing offered yet.
        On(offer, kAccept, 'sobt');
        EXPECT_EQ(gBoxes, std::vector<std::string>{"$Market.Trade Fail|$Market.Trade Fail Details"});
        EXPECT_EQ(Top<CTradeMakeOffer>(), offer);

        // Gold in slot 1 only goes out in slot 0.
        On(offer, kAccept, 'gdbt');
        On(offer, kPlus, 'abid');
        EXPECT_TRUE(Enabled('sobt'));
        On(offer, kAccept, 'sobt');
        // After the message id and two zeros come the trade id and then two items as id, type and
        // count. Gold fills the first item and the second is all zeros, although it was added
        // through slot 1's button.
        const std::vector<uint32_t> expected = {PACKET_ID_SUBMIT_TRADE_OFFER, 0, 0, tradeId, 0, kTradeItemGold, kStep,
                                                0, 0, 0};
        EXPECT_EQ(LastRequest(PACKET_ID_SUBMIT_TRADE_OFFER), expected);
        EXPECT_EQ(gBoxes.back(), "$Market.Success|$Market.Offer Submit");
        EXPECT_TRUE(gTradeCardsChanged);
        // The page closed; the browser stays.
        EXPECT_EQ(mHud->DialogCount(), 0u);
        EXPECT_NE(gTradeData, nullptr);
        // The flag stays up after an offer, so it is lowered by hand. Otherwise the next round's
        // check would pass without its own offer having set it.
        gTradeCardsChanged = false;
    }
}

TEST_F(TradeComposeTest, BackFromTheOfferPageKeepsTheMarket)
{
    OpenBrowserOnHud();
    TradeRecord trade;
    trade.mOffered[0] = {0, kTradeItemWood, 100};
    gTradeData->mTradesAvailableList.assign(1, CTradeEntry(trade));
    gTradeData->mActionId = 0;
    auto* offer = PushOnHud(new Boxed<CTradeMakeOffer>(), CTradeMakeOffer::kLayout);
    // Counted just before cancelling, so that only a message sent by the cancel itself could
    // change the number.
    const size_t logouts = mServer->GetReceivedWithId(8).size();
    On(offer, WMenuScreen::kCmdCancel, 0);
    EXPECT_EQ(mHud->DialogCount(), 0u);
    EXPECT_EQ(mHud->mLastDialogResult, 0);
    EXPECT_EQ(mServer->GetReceivedWithId(8).size(), logouts);
    EXPECT_NE(gTradeData, nullptr);
}

// Opens each page from its layout and hands the ids it looks up to ExpectLayoutHolds. An id added
// to or removed from a page has to be changed in these lists too.
TEST_F(TradeComposeTest, TheComposingLayoutsHoldEveryIdTheirPagesFind)
{
    const std::vector<int32_t> shared = {'cdtb', 'scct', 'slpn', 'slic', 'scon', 'sfil', 'upar', 'dnar', 'fdbt',
                                         'gdbt', 'stbt', 'wdbt', 'bobt', 'etbt', 'fobk', 'gobk', 'stbk', 'wobk',
                                         'bobk', 'etbk', 'exbt', 'trdb'};
    // Takes the page's own ids by value and appends the shared ones, so the shared list stays
    // unchanged for the next page.
    const auto with = [&](std::vector<int32_t> ids) {
        ids.insert(ids.end(), shared.begin(), shared.end());
        return ids;
    };
    {
        // The log keeps growing across the pages, so its length before opening marks where this
        // page's entries begin.
        const size_t logged = dialogtest::ReadLog().size();
        SCOPED_TRACE("add-trade");
        Open<CTradeAddTrade>(CTradeAddTrade::kLayout);
        ExpectLayoutHolds(with({'trd1', 'trd2', 'ad1t', 'ad2t', 'sb1t', 'sb2t', 'it1l', 'it2l', 'am1d', 'am2d', 'nicn',
                                'anbi', 'sdbt', 'tlct', 'adrq'}),
                          logged);
        TearDownPages();
    }
    {
        const size_t logged = dialogtest::ReadLog().size();
        SCOPED_TRACE("add-buyout");
        Open<CTradeAddBuyout>(CTradeAddBuyout::kLayout);
        ExpectLayoutHolds(with({'trd1', 'trd2', 'byo1', 'byo2', 'ad1t', 'ad2t', 'sb1t', 'sb2t', 'it1l', 'it2l', 'am1d',
                                'am2d', 'nicn', 'anbi', 'sdbt', 'aofc', 'bkbt'}),
                          logged);
        TearDownPages();
    }
    {
        const size_t logged = dialogtest::ReadLog().size();
        // The make-offer page needs a trade to answer, so the server gets an empty one before the
        // page is opened.
        mServer->AddTrade(99, TradeRecord{});
        SCOPED_TRACE("make-offer");
        auto& page = Open<CTradeMakeOffer>(CTradeMakeOffer::kLayout);
        EXPECT_EQ(page.GetActiveCardTypes().size(), 1u);
        ExpectLayoutHolds(with({'o1it', 'o2it', 'aibt', 'abid', 'sibt', 'subi', 'am1l', 'am1d', 'am2l', 'am2d', 'sobt',
                                'tbct', 'bkbt'}),
                          logged);
    }
}
