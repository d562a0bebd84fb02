/*
 * Runs the pages for the player's own trades and offers against a test server, from the list
 * request through clicks on rows to the action and the reload. Tests fill the server first and
 * then open a page, since a page shows what its last list request brought. Clicks are commands
 * whose button id combines a kind, a row and a slot, and the results are read from the table
 * cells, the server's record of requests and the recorded boxes. Shared globals such as the scroll
 * step and the input blocks are part of what is checked.
 */
#include "source/gametrade/CTradeMyOffers.h"
#include "source/gametrade/CTradeMyTrades.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "tests/gametrade/TradePageFixture.h"
#include "tests/kit/NetBody.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kMe = 7; // the fixture's nation
constexpr uint32_t kOther = 40;
constexpr int32_t kLifetimeHours = 100;
// The answer that lets a question's action go ahead; the tests decline with
// WMenuScreen::kCmdCancel instead.
constexpr int32_t kYes = 910;

// A list page whose questions are answered and whose boxes are recorded.
template <typename Page>
class Answering final : public Page
{
public:
    Answering() : Page(nullptr) {}
    int32_t mAnswer = kYes;
    std::vector<std::string> mMessages; // "subject|body", a question with "?" first

protected:
    int32_t Ask(const char* subject, const char* body) override
    {
        mMessages.push_back(std::string("?") + subject + "|" + body);
        return mAnswer;
    }
    void ShowMessage(const char* subject, const char* body) override
    {
        mMessages.push_back(std::string(subject) + "|" + body);
    }
    void ShowWideMessage(const std::u16string& subject, const std::u16string& body) override
    {
        // Wide texts are converted to UTF-8 so that they can be compared in the same list as the
        // narrow ones.
        mMessages.push_back(NetWideToUtf8(subject) + "|" + NetWideToUtf8(body));
    }
};

constexpr TradeItem kStone{0, kTradeItemStone, 100};
constexpr TradeItem kFood{0, kTradeItemFood, 50};
constexpr TradeItem kGold{0, kTradeItemGold, 20};
// Card type 1. Tests that click a slot with this item expect 1 as the page's m_CardIndex.
constexpr TradeItem kCard{1, kTradeItemCard, 2};

class TradeMyListsTest : public TradePageTest
{
protected:
    void SetUp() override
    {
        TradePageTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before mServer is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        mValues.tradeLifetimeHours = kLifetimeHours;
        gDomainServerValues = &mValues;
        // Late enough that a day-old trade is not before the epoch.
        mServer->SetTime(1000000);
    }

    // The page opened and its list loaded.
    template <typename Page>
    Answering<Page>& OpenList(const char* layout)
    {
        // A page that has just been shown still has its list request ahead of it. Waiting here
        // lets the tests read rows straight away.
        auto& page = ShowPage(new Answering<Page>(), layout);
        WaitForList(page);
        return page;
    }
    // Twelve trades of the player's, the first with twelve offers; the list shown and those offers
    // opened.
    Answering<CTradeMyTrades>& ShowTwelveOffersAmongTwelveTrades()
    {
        const uint32_t offered = mServer->AddTrade(kMe, TradeOf({kStone}, {kGold}, Now()));
        for (uint32_t i = 0; i < 11; ++i)
            mServer->AddTrade(kMe, TradeOf({kFood}, {}, Now()));
        // A different nation makes each of the offers, from kOther to kOther + 11.
        for (uint32_t i = 0; i < 12; ++i)
            mServer->AddOffer(offered, kOther + i, TradeOf({kFood}, {}));
        auto& page = OpenList<CTradeMyTrades>(CTradeMyTrades::kLayout);
        int32_t offeredRow = -1;
        // Finds the row by the trade's id, so the helper does not depend on the order in which the
        // list arrives. The row stays -1 if the trade is missing, which the check below reports.
        for (int32_t row = 0; row < gTradeData->mNumMyTrades; ++row)
            if (gTradeData->GetMyTrade(row)->mTrade.GetRecord().mId == offered)
                offeredRow = row;
        EXPECT_GE(offeredRow, 0);
        Click(CTradeScreen::kOfferedPrefix, offeredRow, 0);
        return page;
    }
    void WaitForList(const CTradeListPage& page)
    {
        // The request being sent is not enough: the mouse block and the busy flag last until the
        // reply is in. Reaching the 900 frame limit is no failure in itself, so a list that did
        // not come shows up in the checks that follow.
        RunUntil([&] { return !page.IsListRequestPending() && !gMouseInputBlocked && !page.IsBusy(); }, 900);
    }
    // The text box of a row's cell.
    std::string RowText(const TradeRowList& list, int32_t row, int32_t id) const
    {
        // Reads a row through its cell's graphic, where the text box is found by id. A missing
        // table, row or graphic gives "<no row>", which tests also use to check that a row is
        // gone.
        WTableCell cell;
        if (list.GetTable() == nullptr || !list.GetTable()->GetCell(0, row, &cell) || cell.graphic == nullptr)
            return "<no row>";
        // The buffer starts zeroed, so a row without that text box reads as an empty string,
        // distinct from a missing row.
        char buffer[128] = {};
        if (auto* text = dynamic_cast<WTextBox*>(cell.graphic->FindChildByID(id)))
            text->GetText(buffer, sizeof buffer);
        return buffer;
    }
    // True only if the row exists, holds a child with that id and the child is visible. An item
    // pane that is present but hidden therefore counts as not shown.
    bool RowShows(const TradeRowList& list, int32_t row, uint32_t id) const
    {
        WTableCell cell;
        if (list.GetTable() == nullptr || !list.GetTable()->GetCell(0, row, &cell) || cell.graphic == nullptr)
            return false;
        auto* pane = dynamic_cast<WGraphic*>(cell.graphic->FindChildByID(static_cast<int>(id)));
        return pane != nullptr && pane->IsVisible();
    }
    int32_t Rows(const TradeRowList& list) const
    {
        // A list that has no table yet counts as having no rows.
        int columns = 0;
        int rows = 0;
        if (list.GetTable() != nullptr)
            list.GetTable()->GetDimensions(&columns, &rows);
        return rows;
    }
    // Action kinds start at 4, so kind 4 is kTradeActionFirst and kind 6 is kTradeActionFirst + 2.
    // The words returned are the message id, the trade id and the offer id.
    std::vector<uint32_t> Action(uint32_t kind) const { return LastRequest(kTradeActionFirst + kind - 4); }
    // The id includes the row, so it is valid just for the list as it stands; after a reload the
    // same trade may have a different id.
    static uint32_t Id(uint32_t kind, int32_t row, int32_t slot) { return CTradeScreen::ItemButtonId(kind, row, slot); }
    uint32_t Now() const { return mServer->GetTime(); }
    // Sends the accept command with the button's id directly. No mouse position is involved, so a
    // row scrolled out of view can be clicked too.
    void Click(uint32_t kind, int32_t row, int32_t slot) { Command(kAccept, static_cast<int32_t>(Id(kind, row, slot))); }

    DomainServerValues mValues{};
    // Declared after mValues and so destroyed before it: the old pointer is back in the global
    // while mValues still exists.
    ScopedGlobal<const DomainServerValues*> mSavedValues{gDomainServerValues};
    ScopedGlobal<int32_t> mSavedStep{gTradeScrollStep}; // the trades page sets it from its rows
};
} // namespace

TEST_F(TradeMyListsTest, MyTradesListsEachTradeWithItsTimeLeftAndOffers)
{
    struct Row
    {
        uint32_t ageHours;
        const char* timeKey;
        int offers;
    };
    // With a lifetime of 100 hours the ages of 101, 50 and 1 hours leave -1, 50 and 99 hours, one
    // row for each of the three texts.
    const Row rows[] = {
        {kLifetimeHours + 1, "$Market.Status.Expired", 0},
        {kLifetimeHours / 2, "$Market.Status.Long", 2},
        {1, "$Market.Status.Very Long", 1},
    };
    for (const Row& row : rows)
    {
        // The oldest trade is posted 101 * 3600 = 363600 s ago. The clock was set to 1000000, so
        // the unsigned subtraction does not wrap.
        const uint32_t id = mServer->AddTrade(kMe, TradeOf({kStone}, {kGold}, Now() - row.ageHours * 3600));
        // The first offer holds food and a later one a card, so the second offer of the middle
        // trade is the one that can set the card panel.
        for (int i = 0; i < row.offers; ++i)
            mServer->AddOffer(id, kOther + i, TradeOf({i == 0 ? kFood : kCard}, {}));
    }
    mServer->AddTrade(kOther, TradeOf({kFood}, {})); // not mine

    // Taken before the page opens, so that the check below counts this page's request alone.
    const size_t requests = Requests(kTradeMyTradesData);
    auto& page = OpenList<CTradeMyTrades>(CTradeMyTrades::kLayout);
    EXPECT_EQ(Requests(kTradeMyTradesData), requests + 1);
    ASSERT_EQ(Rows(page.GetTrades()), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowText(page.GetTrades(), i, 'trtl'), Localized(rows[i].timeKey));
        EXPECT_EQ(RowText(page.GetTrades(), i, 'trol'), std::to_string(rows[i].offers));
        EXPECT_TRUE(RowShows(page.GetTrades(), i, Id(CTradeScreen::kOfferedPrefix, i, 0)));
        // The trades hold a single item, so the second slot's pane must be hidden.
        EXPECT_FALSE(RowShows(page.GetTrades(), i, Id(CTradeScreen::kOfferedPrefix, i, 1)));
        EXPECT_TRUE(RowShows(page.GetTrades(), i, Id(CTradeScreen::kWantedPrefix, i, 0)));
        EXPECT_TRUE(RowShows(page.GetTrades(), i, Id(CTradeScreen::kCancelPrefix, i, 0)));
    }
    EXPECT_GT(gTradeScrollStep, 0);
    EXPECT_FALSE(gKeyboardInputBlocked);

    // Answers wait for an offer row; another trade disables them again.
    EXPECT_FALSE(Enabled('acbt'));
    // Clicking an offered item selects its trade and fills the offer table from it, here with two
    // offers. No offer is chosen by that, so the answers stay disabled.
    Command(kAccept, static_cast<int32_t>(Id(CTradeScreen::kOfferedPrefix, 1, 0)));
    EXPECT_EQ(page.GetSelectedTradeRow(), 1);
    EXPECT_EQ(Rows(page.GetOffers()), 2);
    EXPECT_FALSE(Enabled('acbt'));
    Command(kAccept, static_cast<int32_t>(Id(CTradeScreen::kOfferPrefix, 1, 0)));
    EXPECT_EQ(page.GetSelectedOfferRow(), 1);
    EXPECT_EQ(page.m_CardIndex, 1) << "the offer's card in the card panel";
    EXPECT_TRUE(Enabled('acbt'));
    EXPECT_TRUE(Enabled('rfbt'));
    // The offer chosen before belonged to trade 1. Accept must not stay enabled for it while the
    // offers of trade 2 are shown.
    Command(kAccept, static_cast<int32_t>(Id(CTradeScreen::kOfferedPrefix, 2, 0)));
    EXPECT_EQ(Rows(page.GetOffers()), 1);
    EXPECT_FALSE(Enabled('acbt'));
    EXPECT_FALSE(Enabled('rfbt'));
}

TEST_F(TradeMyListsTest, AnsweringAnOfferAsksSendsTheAnswerAndReloads)
{
    struct Case
    {
        int32_t button;
        int32_t answer;
        uint32_t kind; // the action sent, 0 for none
        const char* question;
        // Rejecting removes the offer and keeps the trade, so 1 remains; accepting removes the
        // trade itself.
        int32_t tradesAfter; // of the trade answered
    };
    // The declined question has to come first, because its check that no accept or reject was sent
    // expects a total of 0 since the test began.
    const Case cases[] = {
        {'rfbt', WMenuScreen::kCmdCancel, 0, "?$Market.Reject Trade|$Market.Reject Prompt", 1},
        {'rfbt', kYes, 7, "?$Market.Reject Trade|$Market.Reject Prompt", 1},
        {'acbt', kYes, 6, "?$Market.Accept Trade|$Market.Accept prompt", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.question);
        const uint32_t tradeId = mServer->AddTrade(kMe, TradeOf({kStone}, {kGold}, Now()));
        const uint32_t offerId = mServer->AddOffer(tradeId, kOther, TradeOf({kFood}, {}));
        auto& page = OpenList<CTradeMyTrades>(CTradeMyTrades::kLayout);
        page.mAnswer = c.answer;
        // Reset for each case, so that the check below proves this very answer marked the cards as
        // changed.
        gTradeCardsChanged = false;
        const size_t lists = Requests(kTradeMyTradesData);
        // The newest trade, the last row (a declined case leaves its trade up).
        const int32_t row = Rows(page.GetTrades()) - 1;
        // An answer needs both clicks: the trade's row fills the offer table, and the offer's row
        // then enables the buttons.
        Click(CTradeScreen::kOfferedPrefix, row, 0);
        Click(CTradeScreen::kOfferPrefix, 0, 0);
        Command(kAccept, c.button);
        // An ASSERT, because the next line reads the first message.
        ASSERT_FALSE(page.mMessages.empty());
        EXPECT_EQ(page.mMessages[0], c.question);
        if (c.kind == 0)
        {
            EXPECT_EQ(Requests(kTradeActionFirst + 2) + Requests(kTradeActionFirst + 3), 0u);
            EXPECT_FALSE(page.IsListRequestPending());
            // After a declined question the page is as it was, so the same offer can still be
            // answered.
            EXPECT_TRUE(Enabled('acbt'));
            EXPECT_FALSE(page.IsBusy());
        }
        else
        {
            EXPECT_EQ(Action(c.kind), (std::vector<uint32_t>{kTradeActionFirst + c.kind - 4, tradeId, offerId}));
            ASSERT_EQ(page.mMessages.size(), 2u);
            EXPECT_NE(page.mMessages[1].find("\n\nHit OK to refresh data."), std::string::npos);
            EXPECT_TRUE(gTradeCardsChanged);
            // The answers are disabled while the reload is pending, so the offer just answered
            // cannot be answered a second time.
            EXPECT_FALSE(Enabled('acbt'));
            EXPECT_TRUE(page.IsListRequestPending());
            WaitForList(page);
            EXPECT_EQ(Requests(kTradeMyTradesData), lists + 1);
            // The trades of earlier cases stay up. In the reject case the second trade sits in row
            // 1 and remains, giving 1 + 1 = 2 rows; in the accept case the third sits in row 2 and
            // goes, giving 2 + 0 = 2 rows and none at index 2.
            EXPECT_EQ(Rows(page.GetTrades()), row + c.tradesAfter);
            EXPECT_EQ(RowText(page.GetTrades(), row, 'trol'), c.tradesAfter > 0 ? "0" : "<no row>");
        }
        // The page is closed so that the next case opens a new one and loads a list that includes
        // its new trade.
        CloseMarket();
    }
}

TEST_F(TradeMyListsTest, CancellingATradeAsksFirstAndReloadsWithoutIt)
{
    const uint32_t first = mServer->AddTrade(kMe, TradeOf({kStone}, {}, Now()));
    // The second trade is the one cancelled, so an action that took the first row by mistake would
    // send the wrong id.
    const uint32_t second = mServer->AddTrade(kMe, TradeOf({kCard}, {kGold}, Now()));
    auto& page = OpenList<CTradeMyTrades>(CTradeMyTrades::kLayout);
    ASSERT_EQ(Rows(page.GetTrades()), 2);

    page.mAnswer = WMenuScreen::kCmdCancel;
    Click(CTradeScreen::kCancelPrefix, 1, 0);
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"?$Market.Cancel Trade|$Market.Cancel Prompt"});
    EXPECT_EQ(Requests(kTradeActionFirst + 1), 0u);
    // Clicking cancel selects the row even when the question is then declined.
    EXPECT_EQ(page.GetSelectedTradeRow(), 1);

    page.mAnswer = kYes;
    page.mMessages.clear();
    Click(CTradeScreen::kCancelPrefix, 1, 0);
    // The action message has a place for an offer id; a cancel concerns no offer and sends 0
    // there.
    EXPECT_EQ(Action(5), (std::vector<uint32_t>{kTradeActionFirst + 1, second, 0}));
    EXPECT_EQ(page.mMessages.back(), "$Market.Trade Update|$Market.Trade removed");
    EXPECT_TRUE(gTradeCardsChanged);
    // Busy, input blocked, until the list comes again.
    EXPECT_TRUE(page.IsBusy());
    EXPECT_TRUE(gMouseInputBlocked);
    WaitForList(page);
    ASSERT_EQ(Rows(page.GetTrades()), 1);
    EXPECT_EQ(gTradeData->GetMyTrade(0)->mTrade.GetRecord().mId, first);
}

TEST_F(TradeMyListsTest, CancellingTheShownTradeLeavesNoAnswerForTheTradeThatTakesItsRow)
{
    // The answers stayed enabled beside the cancelled trade's offers: Accept then answered the
    // first offer of the trade the reload moved into the cancelled one's row.
    const uint32_t cancelled = mServer->AddTrade(kMe, TradeOf({kStone}, {kGold}, Now()));
    mServer->AddOffer(cancelled, kOther, TradeOf({kFood}, {}));
    // The second trade has an offer of its own, so after the reload row 0 again holds a trade that
    // could be answered by mistake.
    const uint32_t kept = mServer->AddTrade(kMe, TradeOf({kCard}, {kGold}, Now()));
    mServer->AddOffer(kept, kOther + 1, TradeOf({kFood}, {}));
    auto& page = OpenList<CTradeMyTrades>(CTradeMyTrades::kLayout);
    ASSERT_EQ(Rows(page.GetTrades()), 2);
    // The rest of the test rests on this order: the trade to be cancelled is in row 0 and the kept
    // one below it.
    ASSERT_EQ(gTradeData->GetMyTrade(0)->mTrade.GetRecord().mId, cancelled);
    Click(CTradeScreen::kOfferedPrefix, 0, 0);
    Click(CTradeScreen::kOfferPrefix, 0, 0);
    ASSERT_TRUE(Enabled('acbt'));

    Click(CTradeScreen::kCancelPrefix, 0, 0);
    EXPECT_EQ(Action(5), (std::vector<uint32_t>{kTradeActionFirst + 1, cancelled, 0}));
    WaitForList(page);
    ASSERT_EQ(Rows(page.GetTrades()), 1);
    ASSERT_EQ(gTradeData->GetMyTrade(0)->mTrade.GetRecord().mId, kept);

    // The kept trade now has row 0, the row that was selected before. Selection by row number
    // alone would carry the old choice over to it.
    EXPECT_FALSE(Enabled('acbt'));
    EXPECT_FALSE(Enabled('rfbt'));
    EXPECT_EQ(Rows(page.GetOffers()), 0) << "no offer of the cancelled trade is left to click";
    // Picking the remaining trade in its table shows its own offer, which can then be answered.
    WTable::cLastSender = nullptr;
    SelectCell(0, 1);
    EXPECT_EQ(Rows(page.GetOffers()), 1);
    Click(CTradeScreen::kOfferPrefix, 0, 0);
    EXPECT_TRUE(Enabled('acbt'));
}

TEST_F(TradeMyListsTest, ShortOrLyingMyTradesRepliesAreRefusedAndLeaveTheListAsShown)
{
    const uint32_t tradeId = mServer->AddTrade(kMe, TradeOf({kStone}, {kGold}, Now()));
    mServer->AddOffer(tradeId, kOther, TradeOf({kFood}, {}));
    mServer->AddOffer(tradeId, kOther + 1, TradeOf({kCard}, {}));
    auto& page = OpenList<CTradeMyTrades>(CTradeMyTrades::kLayout);
    Click(CTradeScreen::kOfferedPrefix, 0, 0);
    // The offers are opened first, so that the checks below cover both tables and not just the
    // list of trades.
    ASSERT_EQ(Rows(page.GetOffers()), 2);
    const int32_t slot = mServer->GetFirstOpenSlot();
    ASSERT_GE(slot, 0);

    const auto trade = [](uint16_t index, uint16_t offers, size_t recordBytes, size_t offerBytes) {
        // Builds a trade reply whose counts and byte lengths are chosen separately, so a body can
        // claim more than it holds. The contents are zeros, and 68 bytes stand for a whole record.
        NetBody body(kTradeMyTrade);
        body.U16(index).U16(offers);
        body.Bytes(std::vector<uint8_t>(recordBytes, 0)).Bytes(std::vector<uint8_t>(offerBytes, 0));
        return body.Get();
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
    };
    // The first body would change the count to 3 but ends before the time. 0x10000 is one more
    // than the 65536 values, 0 to 65535, that a 16-bit trade index can distinguish would need, so
    // the last trades could not be addressed. The third claims nine offers and carries the bytes
    // of one, the fourth has 20 of 68 record bytes, and the last uses index 1 where the count of 1
    // allows just 0.
    const Case cases[] = {
        {"a count without the server time", NetBody(kTradeMyTradesCount).U32(3).Get()},
        {"more trades than replies can index", NetBody(kTradeMyTradesCount).U32(0x10000).U32(Now()).Get()},
        {"more offers than the reply holds", trade(0, 9, 68, kTradeOfferSize)},
        {"a record cut short", trade(0, 0, 20, 0)},
        {"a trade past the count", trade(1, 0, 68, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Counts the refusals in the whole log. Earlier cases have already left theirs there, so a
        // case compares the number before and after its own body.
        const auto refusals = [] {
            const std::string log = dialogtest::ReadLog();
            size_t count = 0;
            for (size_t at = log.find("Trade client refused packet"); at != std::string::npos;
                 at = log.find("Trade client refused packet", at + 1))
                ++count;
            return count;
        };
        const size_t before = refusals();
        // The body goes out over the server's connection, so frames have to run before the client
        // has handled it.
        ASSERT_TRUE(mServer->SendBody(slot, c.body));
        RunUntil([&] { return refusals() > before; }, 100);
        EXPECT_EQ(refusals(), before + 1);

        // A body must be checked in full before anything is stored: the trade count, the record
        // and both tables are still those of the last good reply, and input is not left blocked.
        ASSERT_EQ(gTradeData->mNumMyTrades, 1);
        const MyTradeEntry* mine = gTradeData->GetMyTrade(0);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->mTrade.GetRecord().mId, tradeId);
        EXPECT_EQ(mine->mNumOffers, 2);
        EXPECT_EQ(Rows(page.GetTrades()), 1);
        EXPECT_EQ(RowText(page.GetTrades(), 0, 'trol'), "2");
        EXPECT_EQ(Rows(page.GetOffers()), 2);
        EXPECT_FALSE(gMouseInputBlocked);
        EXPECT_FALSE(page.IsBusy());
    }
}

TEST_F(TradeMyListsTest, TheListWaitsWhileTheRunnerIsBusyWithMyTradesAndWithoutTradesShowsEmptyTables)
{
    OpenLoggedInBrowser();
    // One above the count request is its resend state, so the page finds a request of its own kind
    // under way.
    gTradeData->mRequestState = CTradeConnectingScreen::kStateMyTradesCount + 1;
    // Opened by hand because OpenList would wait for a list that cannot come while the runner is
    // busy.
    auto& page = *new Answering<CTradeMyTrades>();
    mPage = &page;
    mManager.ShowDialog(CTradeMyTrades::kLayout, &page, kNoScreenID);
    // The condition is never true, so this simply runs 30 frames.
    RunUntil([] { return false; }, 30); // past the first quarter second
    EXPECT_EQ(Requests(kTradeMyTradesData), 0u);
    EXPECT_TRUE(page.IsListRequestPending());
    EXPECT_FALSE(page.IsBusy());
    // The page looked, found the runner busy and started its countdown again, so nearly the whole
    // gap is left. The request stays pending instead of being dropped.
    EXPECT_GT(page.GetRequestCountdown(), CTradeListPage::kRequestGapSeconds - 1.0f);

    gTradeData->mRequestState = CTradeConnectingScreen::kStateIdle;
    WaitForList(page);
    // The wait costs no extra requests: one goes out once the runner is idle.
    EXPECT_EQ(Requests(kTradeMyTradesData), 1u);
    // The count alone: the tables stay empty and input comes back.
    EXPECT_EQ(Rows(page.GetTrades()), 0);
    EXPECT_EQ(Rows(page.GetOffers()), 0);
    EXPECT_FALSE(gKeyboardInputBlocked);
    EXPECT_FALSE(gMouseInputBlocked);
}

TEST_F(TradeMyListsTest, AFailedActionIsToldAndLeavesThePageAnAnswerAlsoLeavesTheMarket)
{
    struct Case
    {
        const char* name;
        bool answer; // accept the offer, else cancel the trade
        // A failed accept also leaves the market, which logs the client out, while a failed cancel
        // just leaves the page.
        bool loggedIn; // after leaving
    };
    const Case cases[] = {{"cancel", false, true}, {"accept", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t tradeId = mServer->AddTrade(kMe, TradeOf({kStone}, {kGold}, Now()));
        mServer->AddOffer(tradeId, kOther, TradeOf({kFood}, {}));
        auto& page = OpenList<CTradeMyTrades>(CTradeMyTrades::kLayout);
        // The first case's trade was not cancelled and is still listed, so the new trade is in the
        // last row.
        const int32_t row = Rows(page.GetTrades()) - 1;
        Click(CTradeScreen::kOfferedPrefix, row, 0);
        Click(CTradeScreen::kOfferPrefix, 0, 0);
        // Cancel and accept are counted together, so one check serves both cases: neither message
        // may go out.
        const size_t actions = Requests(kTradeActionFirst + 1) + Requests(kTradeActionFirst + 2);
        // The runner refuses a request while another is open.
        gTradeRequestOpen = true;
        if (c.answer)
            Command(kAccept, 'acbt');
        else
            Click(CTradeScreen::kCancelPrefix, row, 0);
        // The flag was set by hand with no screen behind it, so nothing else would clear it.
        gTradeRequestOpen = false;
        ASSERT_FALSE(page.mMessages.empty());
        // The question is recorded first, so the failure is looked for in the last message.
        EXPECT_EQ(page.mMessages.back(), "$Error.Connection Error|$Error.Cannot Connect");
        EXPECT_EQ(Requests(kTradeActionFirst + 1) + Requests(kTradeActionFirst + 2), actions);
        EXPECT_FALSE(page.IsBusy());
        ASSERT_NE(gTradeClient, nullptr);
        EXPECT_EQ(gTradeClient->IsLoggedIn(), c.loggedIn);
        CloseMarket();
    }
}

TEST_F(TradeMyListsTest, TheWheelAndEachSliderScrollOnlyTheirOwnList)
{
    auto& page = ShowTwelveOffersAmongTwelveTrades();
    ASSERT_EQ(Rows(page.GetOffers()), 12);

    WSlider& trades = *page.GetTrades().GetSlider();
    WSlider& offers = *page.GetOffers().GetSlider();
    // Both lists must be longer than their view by more than a step, or a scroll could be cut
    // short and the values below would not match.
    ASSERT_GT(trades.GetMaximum(), gTradeScrollStep);
    ASSERT_GT(offers.GetMaximum(), gTradeScrollStep);
    trades.SetValue(0);
    offers.SetValue(0);
    WInputEventData down;
    // A code of -1 scrolls down, which raises the slider's value by one step.
    down.mCode = -1;
    // The active table decides which list the wheel moves, so the test sets it in place of a mouse
    // hovering over the list.
    WTable::cActiveTable = page.GetOffers().GetTable();
    page.HandleInputEvent(kInputWheel, down);
    EXPECT_EQ(offers.GetValue(), gTradeScrollStep);
    EXPECT_EQ(trades.GetValue(), 0);
    WTable::cActiveTable = page.GetTrades().GetTable();
    page.HandleInputEvent(kInputWheel, down);
    page.HandleInputEvent(kInputWheel, down);
    EXPECT_EQ(trades.GetValue(), 2 * gTradeScrollStep);
    EXPECT_EQ(offers.GetValue(), gTradeScrollStep);
    // A static pointer into the page's table, cleared so that it does not outlast the page.
    WTable::cActiveTable = nullptr;

    // A slider's message moves its own view only.
    auto* offerView = dynamic_cast<WScrollView*>(page.FindChildByID('osct'));
    auto* tradeView = dynamic_cast<WScrollView*>(page.FindChildByID('trct'));
    ASSERT_NE(offerView, nullptr);
    ASSERT_NE(tradeView, nullptr);
    // Both views are put back to 0 while the sliders hold 7 and two steps. Whatever moves next was
    // therefore moved by the message: 2000 takes the trades view to minus two steps and leaves the
    // offers view alone, and 2001 then takes that one to -7.
    offers.SetValue(7);
    offerView->SetScrollOffset(0.0f, 0.0f);
    tradeView->SetScrollOffset(0.0f, 0.0f);
    page.ListenToMessage(2000, nullptr);
    EXPECT_EQ(offerView->GetScrollOffsetY(), 0.0f);
    EXPECT_EQ(tradeView->GetScrollOffsetY(), -2.0f * static_cast<float>(gTradeScrollStep));
    page.ListenToMessage(2001, nullptr);
    EXPECT_EQ(offerView->GetScrollOffsetY(), -7.0f);
}

TEST_F(TradeMyListsTest, EachScrollButtonMovesItsOwnListByARowWithinItsRange)
{
    auto& page = ShowTwelveOffersAmongTwelveTrades();
    ASSERT_EQ(Rows(page.GetOffers()), 12);
    WSlider& trades = *page.GetTrades().GetSlider();
    WSlider& offers = *page.GetOffers().GetSlider();
    trades.SetValue(0);
    offers.SetValue(0);
    const int32_t step = gTradeScrollStep;
    ASSERT_GT(step, 0);

    struct Case
    {
        int command;
        int32_t button;
        // The values build up from one row to the next, so the order of the cases matters.
        int32_t trades; // slider values after the click
        int32_t offers;
    };
    // The list is chosen by the button's id and the direction by the command. The offers go 0, one
    // step, two steps and back to one, while the trades go one step down, return to 0 and stay
    // there at the second click up.
    const Case cases[] = {
        {CTradeListPage::kCmdScrollDown, 'tdnr', step, 0},
        {CTradeListPage::kCmdScrollDown, 'odnr', step, step},
        {CTradeListPage::kCmdScrollDown, 'odnr', step, 2 * step},
        {CTradeListPage::kCmdScrollUp, 'tupr', 0, 2 * step},
        {CTradeListPage::kCmdScrollUp, 'tupr', 0, 2 * step}, // held at the top
        {CTradeListPage::kCmdScrollUp, 'oupr', 0, step},
    };
    for (const Case& c : cases)
    {
        Command(c.command, c.button);
        EXPECT_EQ(trades.GetValue(), c.trades);
        EXPECT_EQ(offers.GetValue(), c.offers);
    }
    // The sliders alone would not show that the lists moved. The views must follow them, with an
    // offset that is the slider's value with its sign reversed.
    auto* tradeView = dynamic_cast<WScrollView*>(page.FindChildByID('trct'));
    auto* offerView = dynamic_cast<WScrollView*>(page.FindChildByID('osct'));
    ASSERT_NE(tradeView, nullptr);
    ASSERT_NE(offerView, nullptr);
    EXPECT_EQ(tradeView->GetScrollOffsetY(), 0.0f);
    EXPECT_EQ(offerView->GetScrollOffsetY(), -static_cast<float>(step));
    // Past the end the list holds at its bottom.
    for (int i = 0; i < 40; ++i)
        Command(CTradeListPage::kCmdScrollDown, 'tdnr');
    // Forty clicks of a row each are far more than twelve rows need, so the value is held at the
    // maximum instead of running past it.
    EXPECT_EQ(trades.GetValue(), trades.GetMaximum());
}

TEST_F(TradeMyListsTest, MyOffersShowEachTradeBesideTheOfferAndWithdrawReloadsQuickly)
{
    const uint32_t priced = mServer->AddTrade(kOther, TradeOf({kStone}, {kGold}, Now() - 3600));
    // 101 hours old and without a wanted item, so this row shows the expired text and no price.
    const uint32_t free = mServer->AddTrade(kOther + 1, TradeOf({kCard}, {}, Now() - (kLifetimeHours + 1) * 3600));
    const uint32_t firstOffer = mServer->AddOffer(priced, kMe, TradeOf({kFood}, {}));
    // Two items in this offer, to check that the second slot is shown here and hidden in the row
    // above.
    mServer->AddOffer(free, kMe, TradeOf({kFood, kStone}, {}));
    mServer->AddOffer(free, kOther + 2, TradeOf({kFood}, {})); // not mine

    auto& page = OpenList<CTradeMyOffers>(CTradeMyOffers::kLayout);
    // The offer of the other nation on the same trade must not be listed, which leaves two rows
    // out of three offers.
    ASSERT_EQ(Rows(page.GetOffers()), 2);
    struct Row
    {
        const char* timeKey;
        bool price;
        bool secondOfferItem;
    };
    const Row rows[] = {{"$Market.Status.Very Long", true, false}, {"$Market.Status.Expired", false, true}};
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowText(page.GetOffers(), i, 'tmtx'), Localized(rows[i].timeKey));
        EXPECT_TRUE(RowShows(page.GetOffers(), i, Id(CTradeScreen::kOfferedPrefix, i, 0)));
        EXPECT_EQ(RowShows(page.GetOffers(), i, Id(CTradeScreen::kWantedPrefix, i, 0)), rows[i].price);
        EXPECT_TRUE(RowShows(page.GetOffers(), i, Id(CTradeScreen::kOfferPrefix, i, 0)));
        EXPECT_EQ(RowShows(page.GetOffers(), i, Id(CTradeScreen::kOfferPrefix, i, 1)), rows[i].secondOfferItem);
        // The cancel button on this page is built with slot 2, where the trades page uses slot 0.
        // Clicks have to use the same slot.
        EXPECT_TRUE(RowShows(page.GetOffers(), i, Id(CTradeScreen::kCancelPrefix, i, 2)));
    }
    // The trade's card in the panel.
    Click(CTradeScreen::kOfferedPrefix, 1, 0);
    EXPECT_EQ(page.GetSelectedRow(), 1);
    // Row 1 is the trade that offers the card, so its card type 1 goes to the panel.
    EXPECT_EQ(page.m_CardIndex, 1);

    // Withdrawing: no question; the list again a tenth of a second later.
    Click(CTradeScreen::kCancelPrefix, 0, 2);
    EXPECT_EQ(Action(8), (std::vector<uint32_t>{kTradeActionFirst + 4, priced, firstOffer}));
    // The whole list of messages is compared, which also proves that no question came before the
    // notice.
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.Trade Update|$Market.Offer Removed"});
    EXPECT_TRUE(page.IsListRequestPending());
    EXPECT_LE(page.GetRequestCountdown(), CTradeMyOffers::kReloadSeconds);
    // Twenty frames are far fewer than the 900 that WaitForList allows, so a page that fell back
    // to a longer gap would fail here.
    RunUntil([&] { return !page.IsListRequestPending(); }, 20);
    EXPECT_FALSE(page.IsListRequestPending()) << "reloaded within 20 frames";
    WaitForList(page);
    EXPECT_EQ(Rows(page.GetOffers()), 1);
}

TEST_F(TradeMyListsTest, WithoutOffersTheCountAloneEndsTheWait)
{
    auto& page = OpenList<CTradeMyOffers>(CTradeMyOffers::kLayout);
    // The request is sent even for a player without offers, and the reply's count of zero has to
    // lift the input block, as no entry follows it.
    EXPECT_EQ(Requests(kTradeMyOffersData), 1u);
    EXPECT_EQ(Rows(page.GetOffers()), 0);
    EXPECT_FALSE(gMouseInputBlocked);
    // A page code waits for no list.
    int32_t code = 'SELL';
    // The command carries the page code by pointer, and the page puts it into the market data as
    // the next page to open.
    page.HandleCommand(CTradeListPage::kCmdPageCode, &code);
    EXPECT_EQ(gTradeData->mNextPageCode, static_cast<uint32_t>('SELL'));
}

TEST_F(TradeMyListsTest, TheListLayoutsHoldEveryIdTheirPagesFind)
{
    // The ids that both layouts must hold; each block adds those of its own page.
    const std::vector<int32_t> furniture = {'exbt', 'trdb', 'slic', 'scon', 'sfil'};
    const auto with = [&](std::vector<int32_t> ids) {
        ids.insert(ids.end(), furniture.begin(), furniture.end());
        return ids;
    };
    {
        // The log's length before the page opens, passed on so that the layout check can tell this
        // page's entries from earlier ones.
        const size_t logged = dialogtest::ReadLog().size();
        // A trade with an offer, so both tables have a row.
        const uint32_t trade = mServer->AddTrade(kMe, TradeOf({kStone}, {}, Now()));
        mServer->AddOffer(trade, kOther, TradeOf({kFood}, {}));
        OpenList<CTradeMyTrades>(CTradeMyTrades::kLayout);
        // The offer table has no row until a trade is chosen, and its row must exist before the
        // layout is checked.
        Click(CTradeScreen::kOfferedPrefix, 0, 0);
        ExpectLayoutHolds(with({'ttrb', 'oftb', 'trsi', 'oslp', 'trct', 'osct', 'tdtc', 'odtc', 'acbt', 'rfbt', 'tupr',
                                'tdnr', 'oupr', 'odnr'}),
                          logged);
        CloseMarket();
    }
    {
        const size_t logged = dialogtest::ReadLog().size();
        // For this page the roles are turned round: another nation's trade with an offer of the
        // player's gives its table a row.
        const uint32_t trade = mServer->AddTrade(kOther, TradeOf({kStone}, {}, Now()));
        mServer->AddOffer(trade, kMe, TradeOf({kFood}, {}));
        OpenList<CTradeMyOffers>(CTradeMyOffers::kLayout);
        ExpectLayoutHolds(with({'oftb', 'slpn', 'scvr', 'tlct'}), logged);
    }
}
