/*
 * Drives the trade browser through its commands against a fake trade server on loopback, then
 * checks what the rows and labels show and which packets the server received. A typical test puts
 * trades on the server, opens the browser, which logs in and runs its first search, and then sends
 * commands and runs frames until the browser is idle again. Browser, request runner and tests
 * share the globals gTradeClient, gTradeData, gTradeCardsChanged and gTradeRequestOpen, so a test
 * can change the player's gold or cards directly between two commands. The server answers only
 * while frames run, so a check on received packets has to follow the frames that carry them.
 * Message boxes, the buyout question and the end of the screen are recorded instead of carried
 * out, which leaves the browser in place for inspection.
 */
#include "source/gametrade/CTradeScreen.h"

#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/game/CGameSettings.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/gametrade/MarketTestSupport.h"
#include "tests/kit/FakeTradeServer.h"
#include "tests/kit/TestFiles.h"
#include "source/gameiface/CDomainHud.h"
#include "tools/sampledata/DomainHudLayouts.h"
#include "tools/sampledata/LoginLayouts.h"
#include "tools/sampledata/MarketLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/CardListWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kLifetimeHours = 72.0f;
// Large enough that a trade posted one and a half lifetimes ago still has a positive unsigned
// time: 1000000 - 1.5 * 72 * 3600 = 611200.
constexpr uint32_t kServerTime = 1000000;
constexpr uint32_t kOtherNation = 900;

// The browser with its message boxes, its buyout question and its end recorded.
class TestBrowser final : public CTradeScreen
{
public:
    TestBrowser() : CTradeScreen(nullptr) {}
    std::vector<std::string> mMessages; // "subject|body"
    std::vector<int32_t> mEnds;
    // The preset reply to the buyout question. A test that wants a refusal sets it to kCmdCancel
    // before it sends the command.
    int32_t mAnswer = kBuyoutYes;
    int mQuestions = 0;

protected:
    // Keeps the arguments as the browser passed them, before any lookup, so expectations name the
    // text keys with their leading dollar sign.
    void ShowMessage(const char* subject, const char* body) override
    {
        mMessages.push_back(std::string(subject) + "|" + body);
    }
    // Returns at once instead of waiting for a dialog. The counter lets a test tell a buyout
    // refused before the question from one the player declined.
    int32_t AskBuyout() override
    {
        ++mQuestions;
        return mAnswer;
    }
    // Only records the result and closes nothing. The browser stays on the screen manager's stack
    // after an end, so a test can still read it, and has to be closed through the manager later.
    void End(int32_t result) override { mEnds.push_back(result); }
};

// The fake trade server's frame, run with every frame of the program.
class ServerFrames final : public WCycleUpdater
{
public:
    explicit ServerFrames(FakeServer& server) : mServer(server) {}
    void Update() override { mServer.Service(); }

private:
    // A reference to a server owned elsewhere, so this object has to be destroyed before the
    // server is. Tests that take the server away reset mServerFrames first for that reason.
    FakeServer& mServer;
};

// Another owner's servicing of the trade client, until stopped.
class ServiceWhileWaiting final : public WCycleUpdater
{
public:
    void Update() override
    {
        if (mOn && gTradeClient != nullptr)
            gTradeClient->Update(gFrameDeltaSeconds);
    }
    // The object still gets its frames afterwards but leaves the client alone. Call it before the
    // browser takes the client over, or both would update the client in the same frame.
    void Stop() { mOn = false; }

private:
    bool mOn = true;
};

// The defaults give a trade posted just now by faction 1, without a note and closed to offers. The
// faction is a set of bits: 1 is Light, 32 is Undead, and a value such as 3 has two bits set and
// matches no single faction.
TradeRecord Trade(std::vector<TradeItem> offered, std::vector<TradeItem> wanted, uint32_t postTime = kServerTime,
                  std::u16string note = u"", uint8_t faction = 1, bool acceptOffers = false)
{
    TradeRecord record = TradeOf(std::move(offered), std::move(wanted), postTime);
    record.mNote = std::move(note);
    record.mFaction = faction;
    record.mAcceptOffers = acceptOffers;
    return record;
}

// The fields are card type, kind of item and count. Resources leave the card type at 0, while a
// card entry such as {1, kTradeItemCard, 2} means two cards of type 1.
const TradeItem kTenStone{0, kTradeItemStone, 10};
const TradeItem kHundredGold{0, kTradeItemGold, 100};

// The browser in a screen manager beside a fake trade server on loopback; the frames take the
// modal frame clock's time, so the login delay and the request runner's waits run out.
class TradeScreenTest : public MarketServerTest
{
protected:
    void SetUp() override
    {
        MarketServerTest::SetUp();
        // A fatal assertion or a skip in the base fixture only leaves the base's own function, so
        // it has to be checked here before going on with a fixture that is half set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The layouts and images have to be on disk before a browser is shown, because the browser
        // is loaded from kTradeBrowseLayoutPath and fills its rows from the row layout.
        ASSERT_TRUE(WriteWholeFile(kTradeBrowseLayoutPath, BuildTradeBrowseLayout()));
        ASSERT_TRUE(WriteWholeFile(kTradeRowLayoutPath, BuildTradeRowLayout()));
        ASSERT_TRUE(WriteWholeFile("gui/front_end/scr_connecting.slb", BuildConnectingLayout()));
        ASSERT_TRUE(WriteWholeFile(sampleparts::kCheckBoxImage, sampleparts::BuildCheckBoxImage()));
        for (const char* faction : {"light", "nature", "magic", "war", "machine", "undead"})
            ASSERT_TRUE(
                WriteWholeFile(std::string("gui/general/") + faction + ".spa", sampleparts::BuildCheckBoxImage()));
        WriteCards();

        mValues.tradeLifetimeHours = static_cast<int32_t>(kLifetimeHours);
        // The global points into this fixture, so it is valid only as long as the fixture lives.
        // It is set before the market is built and before any browser can ask for the trade
        // lifetime.
        gDomainServerValues = &mValues;
        ASSERT_NO_FATAL_FAILURE(SetUpMarket());
        mServer->SetTime(kServerTime);
        // Created last, once SetUpMarket has provided the server it refers to. From here on each
        // frame also services the server.
        mServerFrames = std::make_unique<ServerFrames>(*mServer);
    }
    void TearDown() override
    {
        // The browser is closed through the manager and never deleted here. It goes before the
        // base fixture is torn down, and a test that closes it itself must set mBrowser to null so
        // that it is not closed twice.
        if (mBrowser != nullptr)
            mManager.CloseScreen(mBrowser, kNoScreenID);
        mBrowser = nullptr;
        MarketServerTest::TearDown();
    }

    // Card 1 a common Light troop, card 2 a rare Nature troop.
    void WriteCards()
    {
        // The type doubles as the faction bits, 1 for Light and 2 for Nature, so a third card with
        // type 3 would belong to two factions at once.
        CardListWriter writer;
        for (const int32_t type : {1, 2})
        {
            CardWriterEntry card;
            card.mName = type == 1 ? "Pikeman" : "Druid";
            CARDDEF& values = card.Values();
            values.Type = type;
            values.factions = static_cast<uint32_t>(type);
            values.rarity = type == 1 ? 3 : 5;
            values.status = kCardStatusOffered;
            values.attacks[0] = 1;
            writer.AddCard(card);
        }
        LoadCards(writer);
    }

    // `count` plain trades of another nation: 10 stone for 100 gold.
    void AddTrades(int count)
    {
        for (int i = 0; i < count; ++i)
            mServer->AddTrade(kOtherNation, Trade({kTenStone}, {kHundredGold}));
    }

    // The condition is tested before each frame, so one that already holds runs no frames.
    // Reaching the limit is not reported: the function just returns, and the assertions after it
    // have to notice that the awaited state never came.
    void RunUntil(const std::function<bool()>& done, int limit = 600)
    {
        for (int i = 0; i < limit && !done(); ++i)
            mHarness.RunFrames(1);
    }
    // The browser on the stack; frames until its first search filled the table or failed.
    TestBrowser& Open()
    {
        // The wait counts searches since the server was created, not since this call. In a test
        // that opens a second browser the first part already holds, so such a test has to wait for
        // a higher count itself.
        mBrowser = new TestBrowser();
        mManager.ShowDialog(kTradeBrowseLayoutPath, mBrowser, kNoScreenID);
        RunUntil([this] { return Browses() >= 1 && !mBrowser->IsBusy() && !gTradeRequestOpen; });
        return *mBrowser;
    }
    // Hands over the address of its own parameter, which is valid only during the call. The
    // command goes straight to the browser, without a click on a control.
    void Command(int command, int32_t param)
    {
        mBrowser->HandleCommand(command, &param);
    }
    // A page code, a paging parameter or a button click, then frames until the browser is idle.
    void CommandAndWait(int command, int32_t param)
    {
        // Waits only while the browser is busy or a request is open. A command that sends nothing,
        // such as paging past the last page, therefore returns without running a frame.
        Command(command, param);
        RunUntil([this] { return !mBrowser->IsBusy() && !gTradeRequestOpen; }, 50);
    }

    // The total for the whole test, including the first search made on opening. Tests either
    // compare it with a count taken earlier or allow for that first one.
    int Browses() const { return static_cast<int>(mServer->GetReceivedWithId(kTradeBrowse).size()); }
    // The complete body of the newest search, starting with the four bytes of the packet id, or an
    // empty vector if none has arrived, so that a comparison fails instead of reading past the
    // end.
    std::vector<uint8_t> LastBrowse() const
    {
        const auto browses = mServer->GetReceivedWithId(kTradeBrowse);
        if (browses.empty())
            return {};
        const auto body = browses.back().GetBody();
        return {body.begin(), body.end()};
    }
    int RowCount() const
    {
        int columns = 0;
        int rows = 0;
        mBrowser->GetTable()->GetDimensions(&columns, &rows);
        return rows;
    }
    // A trade is one table cell in column 0 that holds a copy of the row layout. Ids such as
    // 'txtt' repeat in each row, so the search has to start at the row's own cell and not at the
    // browser.
    WGraphic2D* RowPane(int row, int32_t id) const
    {
        WGraphic2D* cell = mBrowser->GetTable()->GetCellGraphic(0, row);
        return cell != nullptr ? dynamic_cast<WGraphic2D*>(cell->FindChildByID(id)) : nullptr;
    }
    // A missing text box gives a marker that matches no expected text, so the comparison fails
    // with a readable value instead of a null access.
    std::string RowText(int row, int32_t id) const
    {
        auto* text = dynamic_cast<WTextBox*>(RowPane(row, id));
        if (text == nullptr)
            return "<none>";
        char buffer[128] = {};
        text->GetText(buffer, sizeof buffer);
        return buffer;
    }
    std::string Totals() const { return CurrentText('tolb'); }
    // A control that is not in the layout also counts as disabled, so false alone does not prove
    // that the id exists. LayoutsHoldEveryIdTheBrowserFinds looks up 'bobt' and 'mobt' for that.
    bool Enabled(int32_t id) const
    {
        auto* control = dynamic_cast<WGraphic*>(mBrowser->FindChildByID(id));
        return control != nullptr && control->IsEnabled();
    }
    // Sends the browser the message that a changed table selection would send, so the button
    // states are worked out again in the same call and can be checked without running frames.
    void Select(int row)
    {
        WTableSelection cell;
        cell.mRow = static_cast<int16_t>(row);
        mBrowser->HandleCommand(WTable::kCmdSelectionChanged, &cell);
    }
    // Answers the next message box with its first button when it comes up within `frames` frames.
    void AnswerBox(int frames)
    {
        // Queue this before the command that brings up the box, because such a command returns
        // only after the box is gone. Each step either answers the box or queues the next step
        // with one frame less. If no box comes in time it stops quietly and mBoxes stays empty,
        // which the test then sees.
        mHarness.Do([this, frames] {
            if (dynamic_cast<WMessageBoxScreen*>(mManager.GetCurrentScreen()) != nullptr)
            {
                mBoxes.push_back(CurrentText(kMessageSubjectId) + "|" + CurrentText(kMessageBodyId));
                mHarness.ClickById(kMessageButton0Id);
            }
            else if (frames > 0)
                AnswerBox(frames - 1);
        });
    }
    // Copies each 16-bit unit into one char, which is right only for plain ASCII text. That is
    // enough for the status texts compared here.
    static std::string Localized(const char* key)
    {
        std::u16string text;
        gTextDatabase.Localize(key, text);
        return std::string(text.begin(), text.end());
    }

    DomainServerValues mValues{};
    // Declared after mValues, so it is destroyed before mValues. It is initialised with the
    // global's value from before SetUp points the global at mValues.
    ScopedGlobal<const DomainServerValues*> mSavedValues{gDomainServerValues};
    TestBrowser* mBrowser = nullptr;
    std::vector<std::string> mBoxes; // "subject|body" of the boxes answered
};
} // namespace

// With 45 trades and 20 to a page there are pages 0, 1 and 2, and the last one holds trades 41 to
// 45. The steps run in order and each starts from the page the one before it left.
TEST_F(TradeScreenTest, LogsInSearchesAndPagesTwentyTradesAtATime)
{
    AddTrades(45);
    TestBrowser& browser = Open();
    ASSERT_EQ(Browses(), 1);
    EXPECT_FALSE(browser.IsLoginPending());
    EXPECT_EQ(RowCount(), 20);
    EXPECT_EQ(Totals(), "1 - 20  of 45");
    EXPECT_TRUE(browser.mMessages.empty());

    // Each step: the command, its parameter, then the page, the totals and the rows shown.
    struct Step
    {
        // Parameter 0 moves by one page. Parameter 2 goes from page 0 straight to the last page,
        // and from page 1 back to the first.
        int command;
        int32_t param;
        int page;
        const char* totals;
        int rows;
        // A running total that starts at 1 for the search made on opening. It stays the same where
        // the page does not change, which shows that a step beyond either end, or to the page
        // already shown, sends nothing.
        int browses; // requests sent so far
    };
    const Step steps[] = {
        {CTradeScreen::kCmdPageForward, 2, 2, "41 - 45  of 45", 5, 2},
        {CTradeScreen::kCmdPageForward, 0, 2, "41 - 45  of 45", 5, 2}, // no page 3
        {CTradeScreen::kCmdPageBack, 0, 1, "21 - 40  of 45", 20, 3},
        {CTradeScreen::kCmdPageBack, 2, 0, "1 - 20  of 45", 20, 4},
        {CTradeScreen::kCmdPageBack, 0, 0, "1 - 20  of 45", 20, 4}, // no page -1
        {CTradeScreen::kCmdPageBack, 2, 0, "1 - 20  of 45", 20, 4}, // already there
    };
    for (const Step& step : steps)
    {
        CommandAndWait(step.command, step.param);
        EXPECT_EQ(browser.GetCurrentPage(), step.page) << step.command << " " << step.param;
        EXPECT_EQ(Totals(), step.totals) << step.command << " " << step.param;
        EXPECT_EQ(RowCount(), step.rows) << step.command << " " << step.param;
        EXPECT_EQ(Browses(), step.browses) << step.command << " " << step.param;
    }
    EXPECT_TRUE(browser.mMessages.empty());
}

// The filters travel as one set of bits: 0x3F for the six factions and 0x700 for three further
// filters. Search text adds 0x800.
TEST_F(TradeScreenTest, SearchSendsTheFiltersAndTheTextAndTogglingWaitsForIt)
{
    AddTrades(3);
    Open();
    // All filters on, no text: every filter bit, first index 0, 20 trades, no card types.
    const std::vector<uint8_t> expected = {0x72, 0x17, 0, 0, 0, 0, 20, 0, 0x3F, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LastBrowse(), expected);
    // Ties the first two bytes of the expected body to the constant: 6002 is 0x1772, sent low byte
    // first as 0x72, 0x17.
    ASSERT_EQ(kTradeBrowse, 6002u);

    // Undead off: the table stays as it is until the search runs.
    Command(CTradeBase::kCmdToggle, 'unch');
    mHarness.RunFrames(3);
    EXPECT_EQ(Browses(), 1);
    EXPECT_EQ(RowCount(), 3);

    auto* edit = dynamic_cast<WEditText*>(mBrowser->FindChildByID('sret'));
    ASSERT_NE(edit, nullptr);
    edit->SetTextA("pike");
    CommandAndWait(WMenuScreen::kCmdAccept, 'srbt');
    ASSERT_EQ(Browses(), 2);
    const std::vector<uint8_t> body = LastBrowse();
    ASSERT_EQ(body.size(), 20u);
    uint32_t flags = 0;
    // The flags follow the four-byte packet id, the two-byte first index and the two-byte trade
    // count, hence offset 8.
    std::memcpy(&flags, body.data() + 8, 4);
    // Undead is bit 32, so the sum works out as 0xF3F without 0x20, which is 0xF1F.
    EXPECT_EQ(flags, (0x3Fu | 0x700u | 0x800u) & ~32u) << std::hex << flags;
    EXPECT_STREQ(gTradeData->mSearchString, "pike");
}

// With no trades the range has to read "0 - 0" and not "1 - 0", and both trade buttons stay
// disabled because there is no row to act on.
TEST_F(TradeScreenTest, AnEmptySearchShowsZerosAndDisablesTheActions)
{
    TestBrowser& browser = Open();
    EXPECT_EQ(Totals(), "0 - 0  of 0");
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(browser.IsTableFilled());
    EXPECT_FALSE(Enabled('bobt'));
    EXPECT_FALSE(Enabled('mobt'));
}

// Checks the same cases twice, first on the static function and then on rows filled from the
// server. Row i belongs to case i, so the trades have to come back in the order they were added.
TEST_F(TradeScreenTest, TimeLeftByTheShareOfTheLifetimeThatHasPassed)
{
    struct Case
    {
        double passed; // share of the lifetime
        const char* key;
    };
    const Case cases[] = {
        {1.0, "$Market.Status.Expired"},     {1.5, "$Market.Status.Expired"},
        {0.97, "$Market.Status.Very Short"}, {0.95, "$Market.Status.Very Short"},
        {0.85, "$Market.Status.Short"},      {0.6, "$Market.Status.Long"},
        {0.3, "$Market.Status.Very Long"},   {0.0, "$Market.Status.Very Long"},
    };
    for (const Case& c : cases)
    {
        // For 0.85 this gives 1000000 - 0.85 * 259200 = 779680. A whole lifetime, passed = 1.0,
        // already counts as expired, and so does anything older.
        const auto posted = static_cast<uint32_t>(kServerTime - c.passed * kLifetimeHours * 3600.0);
        EXPECT_STREQ(CTradeScreen::TimeLeftKey(posted, kServerTime, kLifetimeHours), c.key) << c.passed;
        mServer->AddTrade(kOtherNation, Trade({kTenStone}, {kHundredGold}, posted));
    }

    // The rows show the same texts; only the expired ones in the warning colour.
    Open();
    ASSERT_EQ(RowCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(RowText(static_cast<int>(i), 'txtt'), Localized(cases[i].key)) << cases[i].passed;
        uint32_t colour = 0;
        auto* text = dynamic_cast<WTextBox*>(RowPane(static_cast<int>(i), 'txtt'));
        ASSERT_NE(text, nullptr);
        text->GetColor(&colour);
        // Compares two truths, so it fails both when an expired row lacks the colour and when a
        // live row has it.
        EXPECT_EQ(colour == CTradeScreen::kExpiredColour, cases[i].passed >= 1.0) << cases[i].passed;
    }
}

// The three trades differ on purpose: one item each way without a note, two items each way with a
// note, and one that wants nothing, takes offers and has two faction bits.
TEST_F(TradeScreenTest, RowsShowNoteFactionAndOneButtonPerItem)
{
    const TradeItem twoCards{1, kTradeItemCard, 2};
    mServer->AddTrade(kOtherNation, Trade({kTenStone}, {kHundredGold}, kServerTime, u"", 1));
    mServer->AddTrade(kOtherNation, Trade({kTenStone, twoCards}, {kHundredGold, {0, kTradeItemWood, 5}}, kServerTime,
                                          u"$Market.Title", 32));
    mServer->AddTrade(kOtherNation, Trade({kTenStone}, {}, kServerTime, u"offers welcome", 3, true));
    // The faction tooltip names the faction in the player's language.
    std::filesystem::create_directories("Language/English");
    LangFileWriter gui;
    gui.BeginNamespace("Market");
    gui.AddItem("Tooltip: Faction", "Posted in #faction#");
    gui.EndNamespace();
    ASSERT_TRUE(gui.Save("Language/English/Gui.lang"));
    LangFileWriter general;
    general.BeginNamespace("Common");
    general.AddItem("Light", "Light lands");
    general.AddItem("Undead", "Undead lands");
    general.EndNamespace();
    ASSERT_TRUE(general.Save("Language/English/General.lang"));
    // The language is loaded after both files are written and before the browser opens, because
    // the tooltips are checked on the rows that the first search fills.
    gTextDatabase.LoadLanguages("Language", "English");
    gTextDatabase.SetLanguage("English");
    Open();
    ASSERT_EQ(RowCount(), 3);
    const auto factionTip = [this](int row) {
        const auto* tip = static_cast<const char16_t*>(RowPane(row, 'cfrt')->GetHelpText());
        return tip != nullptr ? std::u16string(tip) : std::u16string(u"<none>");
    };
    EXPECT_EQ(factionTip(0), u"Posted in Light lands");
    EXPECT_EQ(factionTip(1), u"Posted in Undead lands");
    EXPECT_TRUE(factionTip(2).empty() || factionTip(2) == u"<none>");

    struct Expect
    {
        bool note;
        bool faction;
        bool offered[2];
        bool wanted[2];
    };
    // Slot 0 and slot 1 stand for the first and second item. Both buttons exist in each row, and a
    // slot without an item is hidden rather than missing.
    const Expect expected[] = {
        {false, true, {true, false}, {true, false}},
        {true, true, {true, true}, {true, true}},
        {true, false, {true, false}, {false, false}}, // faction bits 3: none of the six
    };
    for (int row = 0; row < 3; ++row)
    {
        const Expect& e = expected[row];
        WGraphic2D* note = RowPane(row, 'tbtn');
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->IsVisible(), e.note) << row;
        auto* faction = dynamic_cast<WSprite*>(RowPane(row, 'cfrt'));
        ASSERT_NE(faction, nullptr);
        EXPECT_EQ(faction->GetImage() != nullptr, e.faction) << row;
        for (int slot = 0; slot < 2; ++slot)
        {
            // The id is made of prefix, row and slot, so it is unique across the table and a click
            // on it can be traced back to one item of one trade.
            const uint32_t offeredId = CTradeScreen::ItemButtonId(CTradeScreen::kOfferedPrefix, row, slot);
            const uint32_t wantedId = CTradeScreen::ItemButtonId(CTradeScreen::kWantedPrefix, row, slot);
            auto* offered = dynamic_cast<WTextButton*>(mBrowser->GetTable()->GetCellGraphic(0, row)->FindChildByID(
                static_cast<int>(offeredId)));
            auto* wanted = dynamic_cast<WTextButton*>(mBrowser->GetTable()->GetCellGraphic(0, row)->FindChildByID(
                static_cast<int>(wantedId)));
            ASSERT_NE(offered, nullptr) << row << " " << slot;
            ASSERT_NE(wanted, nullptr) << row << " " << slot;
            EXPECT_EQ(offered->IsVisible(), e.offered[slot]) << row << " " << slot;
            EXPECT_EQ(wanted->IsVisible(), e.wanted[slot]) << row << " " << slot;
        }
    }
    // A note is the player's own text, never looked up as a key.
    const auto* tip = static_cast<const char16_t*>(RowPane(1, 'tbtn')->GetHelpText());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::u16string(tip), u"$Market.Title");
    auto* count = dynamic_cast<WTextButton*>(mBrowser->GetTable()->GetCellGraphic(0, 1)->FindChildByID(
        static_cast<int>(CTradeScreen::ItemButtonId(CTradeScreen::kOfferedPrefix, 1, 1))));
    char text[16] = {};
    count->GetText(text, sizeof text);
    // The count is drawn on the button with a leading space, which the comparison includes.
    EXPECT_STREQ(text, " 2");

    // Clicking the card's button shows that card and selects its row.
    Command(WMenuScreen::kCmdAccept, static_cast<int32_t>(CTradeScreen::ItemButtonId(CTradeScreen::kOfferedPrefix, 1, 1)));
    // Both offered items of row 1 are in play: slot 1 holds card type 1, so the card shown is 1,
    // while slot 0 is stone and would show no card.
    EXPECT_EQ(mBrowser->m_CardIndex, 1);
    EXPECT_EQ(mBrowser->GetClickedTrade().GetRecord().mOffered[1].mCount, 2u);
    int column = -1;
    int row = -1;
    ASSERT_TRUE(mBrowser->GetTable()->GetSelection(&column, &row));
    EXPECT_EQ(row, 1);
}

// The first trade wants 100 gold and two cards of type 1. Bound cards do not count towards it: 3
// held with 1 bound leaves the 2 needed, 3 held with 2 bound leaves only 1.
TEST_F(TradeScreenTest, BuyoutIsEnabledOnlyWhenEveryWantedItemIsHeld)
{
    const TradeItem twoCards{1, kTradeItemCard, 2};
    mServer->AddTrade(kOtherNation, Trade({kTenStone}, {kHundredGold, twoCards}));
    mServer->AddTrade(kOtherNation, Trade({kTenStone}, {}, kServerTime, u"", 1, true));
    Open();
    ASSERT_EQ(RowCount(), 2);

    struct Case
    {
        int row;
        int32_t gold;
        int32_t free;
        int32_t bound;
        bool buyout;
        bool offer;
    };
    const Case cases[] = {
        {0, 100, 3, 1, true, false},
        {0, 100, 3, 2, false, false}, // one card short: the gold alone is not enough
        {0, 99, 5, 0, false, false},
        {1, 1000, 9, 0, false, true}, // nothing wanted: offers only
    };
    for (const Case& c : cases)
    {
        // The holdings are written before the row is selected, because selecting is what makes the
        // browser work out the two buttons again.
        gTradeData->mGold = c.gold;
        gTradeData->mArmy.SetCount(CardArmy::kUnassigned, 1, c.free);
        gTradeData->mArmy.SetCount(CardArmy::kBound, 1, c.bound);
        Select(c.row);
        EXPECT_EQ(Enabled('bobt'), c.buyout) << c.row << " " << c.gold << " " << c.free << "/" << c.bound;
        EXPECT_EQ(Enabled('mobt'), c.offer) << c.row << " " << c.gold << " " << c.free << "/" << c.bound;
    }
}

// Goes through the three outcomes in order: refused for want of goods, declined at the question,
// and carried out. The order matters because mQuestions and the list of sent actions keep counting
// from step to step.
TEST_F(TradeScreenTest, BuyoutAsksThenBuysAndSearchesAgain)
{
    const uint32_t wanted = mServer->AddTrade(kOtherNation, Trade({kTenStone}, {kHundredGold}));
    mServer->AddTrade(kOtherNation, Trade({kTenStone}, {{0, kTradeItemFood, 5000}}));
    TestBrowser& browser = Open();
    ASSERT_EQ(RowCount(), 2);
    const auto actions = [this] { return mServer->GetReceivedWithId(kTradeActionFirst); };

    // Food the player does not have: refused before the question.
    Select(1);
    CommandAndWait(WMenuScreen::kCmdAccept, 'bobt');
    EXPECT_EQ(browser.mQuestions, 0);
    EXPECT_EQ(browser.mMessages, std::vector<std::string>{"$Market.Not Enough|$Market.Buyout Resource Fail"});

    // No: nothing is sent.
    browser.mMessages.clear();
    Select(0);
    browser.mAnswer = WMenuScreen::kCmdCancel;
    CommandAndWait(WMenuScreen::kCmdAccept, 'bobt');
    EXPECT_EQ(browser.mQuestions, 1);
    EXPECT_TRUE(actions().empty());

    // Yes: the buyout of that trade, the success, and the table without it.
    browser.mAnswer = CTradeScreen::kBuyoutYes;
    CommandAndWait(WMenuScreen::kCmdAccept, 'bobt');
    // The first search came from opening, so the second is the one that follows the purchase. Only
    // after it does the table lack the bought trade.
    RunUntil([this] { return Browses() >= 2 && !mBrowser->IsBusy() && !gTradeRequestOpen; }, 100);
    const std::vector<FakeServerMessage> sent = actions();
    ASSERT_EQ(sent.size(), 1u);
    const auto body = sent[0].GetBody();
    ASSERT_GE(body.size(), 8u);
    uint32_t tradeId = 0;
    // The trade id follows the four-byte packet id in the body.
    std::memcpy(&tradeId, body.data() + 4, 4);
    EXPECT_EQ(tradeId, wanted);
    EXPECT_EQ(browser.mMessages, std::vector<std::string>{"$Market.Success|$Market.Transaction Complete"});
    EXPECT_EQ(mServer->GetTradeCount(), 1);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Totals(), "1 - 1  of 1");
}

TEST_F(TradeScreenTest, PageCodesOfPagesNotBuiltOpenNothing)
{
    AddTrades(2);
    TestBrowser& browser = Open();
    Select(1);
    const int before = Browses();
    // The log only grows, so its present length marks where the new lines begin. The search below
    // starts there and cannot match a line written before the page codes were sent.
    const size_t logged = dialogtest::ReadLog().size();
    for (const uint32_t code : {'MYTR', 'MYOF', 'SELL', 'BUYS', 'ADTR', 'SRCH', 'MOFF', 'TRAD'})
        Command(CTradeScreen::kCmdPageCode, static_cast<int32_t>(code));
    mHarness.RunFrames(3);
    EXPECT_EQ(Browses(), before) << "cards unchanged: the trade page does not search";
    EXPECT_EQ(gTradeData->mActionId, 1u) << "the make-offer page gets the selected row";
    EXPECT_TRUE(browser.mEnds.empty());
    EXPECT_EQ(mManager.GetCurrentScreen(), mBrowser);
    // The pages go on the domain HUD, which this browser lacks.
    EXPECT_NE(dialogtest::ReadLog().find("tradeScreen", logged), std::string::npos);

    gTradeCardsChanged = true;
    CommandAndWait(CTradeScreen::kCmdPageCode, static_cast<int32_t>('TRAD'));
    EXPECT_EQ(Browses(), before + 1);
}

// Exit used to send no logout: the login byte it read had been cleared by the request runner.
TEST_F(TradeScreenTest, EveryWayOutLogsOutOnceAndTheMarketsClientGoesWithTheBrowser)
{
    struct Case
    {
        const char* name;
        int command; // 0: the browser is closed from outside
        // The results End is expected to receive. Leaving with kCmdLeave and closing from outside
        // record none, yet the logout has to be sent all the same.
        std::vector<int32_t> ends;
    };
    const Case cases[] = {{"close", WMenuScreen::kCmdCancel, {WMenuScreen::kCmdCancel}},
                          {"exit", CTradeBase::kCmdLeave, {}},
                          {"closed from outside", 0, {}}};
    const std::vector<uint8_t> logout{PACKET_ID_LOGOUT, 0, 0, 0};
    AddTrades(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = mServer->GetReceivedWithId(PACKET_ID_LOGOUT).size();
        const int browses = Browses();
        TestBrowser& browser = Open();
        // On the second and third pass the search count already meets the condition in Open, so
        // this waits for the search of the browser just opened.
        RunUntil([&] { return Browses() > browses && !browser.IsBusy() && !gTradeRequestOpen; });
        ASSERT_NE(gTradeClient, nullptr);
        EXPECT_EQ(gTradeClient->GetOwnerCode(), 1);
        EXPECT_TRUE(gTradeClient->IsLoggedIn());
        EXPECT_EQ(gTradeData->mLoggedIn, 0) << "the runner took the login answer";
        if (c.command != 0)
        {
            Command(c.command, 0);
            EXPECT_EQ(browser.mEnds, c.ends);
        }
        // The recorded End closes nothing, so each case needs this call. Closing is what has to
        // clear both globals, and they are checked before another frame runs.
        mManager.CloseScreen(mBrowser, kNoScreenID);
        mBrowser = nullptr;
        EXPECT_EQ(gTradeClient, nullptr);
        EXPECT_EQ(gTradeData, nullptr);
        // The logout is handed over while the browser closes, but the server sees it only when
        // later frames service it.
        RunUntil([&] { return mServer->GetReceivedWithId(PACKET_ID_LOGOUT).size() > before; }, 60);
        // Runs five more frames with a condition that never holds, so that a second logout would
        // arrive in time to spoil the count below.
        RunUntil([] { return false; }, 5);
        const auto logouts = mServer->GetReceivedWithId(PACKET_ID_LOGOUT);
        ASSERT_EQ(logouts.size(), before + 1);
        const auto body = logouts.back().GetBody();
        EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.end()), logout);
    }
}

// The login delay applies only when the market has to make its own connection. Here a connected
// client that is logged in already exists, and the browser takes it over in its constructor.
TEST_F(TradeScreenTest, ReopeningWithALiveClientSkipsTheLoginAndSearchesAtOnce)
{
    AddTrades(4);
    // Another owner's client, already connected and logged in.
    gTradeClient = new CTradeNetIOClient("127.0.0.1");
    gTradeData = new CTradeData();
    // Serviced by its owner until the market takes it over.
    ServiceWhileWaiting owner;
    // Connecting takes frames in which both the client and the server are serviced. The login
    // below is requested only once there is a peer to send it to.
    RunUntil([] { return gTradeClient->GetPeerCount() > 0; }, 200);
    ASSERT_GT(gTradeClient->GetPeerCount(), 0);
    gTradeData->mRequestState = CTradeConnectingScreen::kStateLogin;
    ASSERT_EQ(RunTradeRequest("$Loading.Logging In", true), kTradeRequestDone);

    // From the next line on the browser owns the client, so the earlier owner has to stop first.
    owner.Stop();
    mBrowser = new TestBrowser();
    EXPECT_FALSE(mBrowser->IsLoginPending());
    EXPECT_EQ(gTradeClient->GetOwnerCode(), 1);
    mManager.ShowDialog(kTradeBrowseLayoutPath, mBrowser, kNoScreenID);
    // The test runs no frames of its own between showing the browser and this check, so the search
    // must have been made during the set up.
    EXPECT_EQ(Browses(), 1) << "searched while it was set up";
    EXPECT_EQ(RowCount(), 4);
    // The one login counted here is the one requested above, so a total of one means the browser
    // sent none.
    EXPECT_EQ(mServer->GetReceivedWithId(7).size(), 1u) << "no second login";
}

TEST_F(TradeScreenTest, LayoutsHoldEveryIdTheBrowserFinds)
{
    AddTrades(1);
    const size_t logged = dialogtest::ReadLog().size();
    Open();
    ASSERT_EQ(RowCount(), 1);
    struct Place
    {
        bool row; // in the trade row, else in the browser
        int32_t id;
    };
    const Place places[] = {
        {false, 'trtb'}, {false, 'scct'}, {false, 'slpn'}, {false, 'slic'}, {false, 'scon'}, {false, 'sfil'},
        {false, 'tolb'}, {false, 'sret'}, {false, 'srbt'}, {false, 'bobt'}, {false, 'mobt'}, {false, 'exbt'},
        {false, 'pcon'}, {false, 'cinf'}, {false, 'unch'}, {true, 'txtt'},  {true, 'cfrt'},  {true, 'tbtn'},
    };
    for (const Place& place : places)
    {
        WGraphic* found = place.row ? mBrowser->GetTable()->GetCellGraphic(0, 0)->FindChildByID(place.id)
                                    : mBrowser->FindChildByID(place.id);
        auto* pane = dynamic_cast<WGraphic2D*>(found);
        // Takes the id apart for the failure message. The first character sits in the highest
        // byte, so 'trtb' comes out in reading order, and the fifth element ends the string.
        const char name[5] = {static_cast<char>(place.id >> 24), static_cast<char>(place.id >> 16),
                              static_cast<char>(place.id >> 8), static_cast<char>(place.id), 0};
        ASSERT_NE(pane, nullptr) << name;
        float rect[4] = {};
        pane->GetRect(rect);
        EXPECT_GT(rect[2], 0.0f) << name;
        EXPECT_GT(rect[3], 0.0f) << name;
    }
    // The item buttons took their row's ids in place of the layout's.
    for (const uint32_t prefix : {CTradeScreen::kOfferedPrefix, CTradeScreen::kWantedPrefix})
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_NE(mBrowser->GetTable()->GetCellGraphic(0, 0)->FindChildByID(
                          static_cast<int>(CTradeScreen::ItemButtonId(prefix, 0, slot))),
                      nullptr);
    // Looks only at what the log gained since this test began, so names logged earlier do not
    // count.
    const std::string log = dialogtest::ReadLog().substr(logged);
    for (const char* name : {"m_TradeSelectTable", "TopContainer", "m_TradeSelectSlider", "SolidRect",
                             "m_TotalsTextBox", "m_SearchEditText", "m_SearchButton", "rowData", "Scroller != NULL"})
        EXPECT_EQ(log.find(name), std::string::npos) << name;
}

// Hiding and showing the screen stands for returning from another page. The flag is set while the
// browser is hidden, as another page would do it, and has to be clear again afterwards.
TEST_F(TradeScreenTest, ComingBackSearchesAgainOnlyWhenCardsChanged)
{
    AddTrades(3);
    Open();
    const auto cardLists = [this] { return mServer->GetReceivedWithId(kTradeCardResourcesRequest).size(); };
    struct Case
    {
        bool changed;
        int browses; // new searches
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}})
    {
        const int browses = Browses();
        const size_t lists = cardLists();
        mBrowser->SetVisible(false);
        gTradeCardsChanged = c.changed;
        mBrowser->SetVisible(true);
        RunUntil([this] { return !mBrowser->IsBusy() && !gTradeRequestOpen; }, 50);
        EXPECT_EQ(Browses() - browses, c.browses) << c.changed;
        // A change asks for the cards twice: on coming back and with the search.
        EXPECT_EQ(cardLists() - lists, c.changed ? 2u : 0u) << c.changed;
        EXPECT_FALSE(gTradeCardsChanged);
    }
}

// Each scroll command moves the slider by 50. The range has to exceed 100 for the two steps down
// to reach 50 and 100 without being clamped.
TEST_F(TradeScreenTest, ScrollingMovesTheSliderWithinItsRange)
{
    AddTrades(20);
    Open();
    auto* slider = dynamic_cast<WControl*>(mBrowser->FindChildByID('scon'));
    ASSERT_NE(slider, nullptr);
    const int32_t top = slider->GetMaximum();
    ASSERT_GT(top, 100) << "20 rows are taller than the scroller";
    struct Step
    {
        int command;
        int32_t value;
    };
    const Step steps[] = {
        {CTradeScreen::kCmdScrollUp, 0}, // clamped at the top
        {CTradeScreen::kCmdScrollDown, 50},
        {CTradeScreen::kCmdScrollDown, 100},
        {CTradeScreen::kCmdScrollUp, 50},
    };
    for (const Step& step : steps)
    {
        Command(step.command, 0);
        EXPECT_EQ(slider->GetValue(), step.value) << step.command;
    }
    // A hundred steps of 50 from position 50 would reach 5050, so the slider is expected to stop
    // at its maximum long before the loop ends.
    for (int i = 0; i < 100; ++i)
        Command(CTradeScreen::kCmdScrollDown, 0);
    EXPECT_EQ(slider->GetValue(), top) << "clamped at the bottom";
    // A new page starts at the top again.
    CommandAndWait(WMenuScreen::kCmdAccept, 'srbt');
    EXPECT_EQ(slider->GetValue(), 0);
}

// The two trades are alike except for whether they take offers, so that alone decides between the
// offer page and the buyout question.
TEST_F(TradeScreenTest, DoubleClickOffersWhereOffersAreTakenElseBuysOut)
{
    mServer->AddTrade(kOtherNation, Trade({kTenStone}, {kHundredGold}, kServerTime, u"", 1, true));
    mServer->AddTrade(kOtherNation, Trade({kTenStone}, {kHundredGold}, kServerTime, u"", 1, false));
    TestBrowser& browser = Open();
    // Enough for the 100 gold wanted. Without it the buyout would be refused before the question
    // and the counter would stay at 0.
    gTradeData->mGold = 1000;
    browser.mAnswer = WMenuScreen::kCmdCancel;

    struct Case
    {
        int row;
        int questions; // buyout questions so far
        bool offerPage;
    };
    for (const Case c : {Case{0, 0, true}, Case{1, 1, false}})
    {
        const std::string before = dialogtest::ReadLog();
        WTableSelection cell;
        cell.mRow = static_cast<int16_t>(c.row);
        // The table sends this command for a double click. It has to select the row as well, since
        // no selection was made beforehand.
        mBrowser->HandleCommand(WTable::kCmdActivated, &cell);
        const std::string log = dialogtest::ReadLog().substr(before.size());
        EXPECT_EQ(browser.GetSelectedRow(), c.row);
        EXPECT_EQ(browser.mQuestions, c.questions) << c.row;
        // The offer page goes on the domain HUD, which this browser lacks.
        EXPECT_EQ(log.find("tradeScreen") != std::string::npos, c.offerPage) << c.row;
        if (c.offerPage)
        {
            EXPECT_EQ(gTradeData->mActionId, static_cast<uint32_t>(c.row));
        }
    }
}

TEST_F(TradeScreenTest, NoServerKeepsTheLoginPendingAndSaysSoEachFrame)
{
    // The updater holds a reference to the server, so it goes first. With the order reversed a
    // frame could service a server that no longer exists.
    mServerFrames.reset();
    mServer.reset();
    const std::string line = "Trade Connection not established yet.";
    const auto count = [&line] {
        const std::string log = dialogtest::ReadLog();
        size_t found = 0;
        // Counts each occurrence in the whole log. Subtracting the count taken before the browser
        // opened leaves the lines written by this browser.
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++found;
        return found;
    };
    const size_t before = count();
    mBrowser = new TestBrowser();
    mManager.ShowDialog(kTradeBrowseLayoutPath, mBrowser, kNoScreenID);
    mHarness.RunFrames(60); // about a second of the frame clock
    EXPECT_TRUE(mBrowser->IsLoginPending());
    EXPECT_FALSE(mBrowser->IsBusy());
    EXPECT_FALSE(gTradeRequestOpen);
    EXPECT_TRUE(mBrowser->mEnds.empty());
    // Of 60 frames about 30 come after the first half second, so more than 10 lines proves
    // repetition without depending on the exact frame time.
    EXPECT_GT(count() - before, 10u) << "once a frame after the first half second";
    // Page codes wait for the login.
    const size_t logged = dialogtest::ReadLog().size();
    Command(CTradeScreen::kCmdPageCode, static_cast<int32_t>('MYTR'));
    EXPECT_EQ(dialogtest::ReadLog().find("tradeScreen", logged), std::string::npos);
}

// When the browser is shown again it acts on the result that the last dialog left on the HUD:
// nothing, a new search, another page, or its own end.
TEST_F(TradeScreenTest, ComingBackFollowsTheHudsLastDialogResult)
{
    AddTrades(2);
    ASSERT_TRUE(WriteWholeFile(CDomainHud::kLayout, BuildDomainHudLayout()));
    auto hud = std::make_unique<CDomainHud>(nullptr);
    WMenuScreen::LoadScreen(CDomainHud::kLayout, mHarness.GetRoot(), hud.get(), false);
    // Without a game mode the HUD opens no market.
    hud->OpenTradeMarket();
    EXPECT_EQ(hud->DialogCount(), 0u);
    EXPECT_EQ(gTradeClient, nullptr);

    TestBrowser& browser = Open();
    struct Case
    {
        int32_t result;
        uint32_t nextPage;
        std::vector<int32_t> ends;
        int browses;      // new searches
        size_t pagesOpen; // on the HUD afterwards
    };
    // Only an accepted dialog starts a search, only the page code opens a page, and the two ways
    // of leaving pass their own result on to End.
    const Case cases[] = {
        {0, 0, {}, 0, 0},
        {WMenuScreen::kCmdAccept, 0, {}, 1, 0},
        {CTradeScreen::kCmdPageCode, 'SRCH', {}, 0, 1},
        {WMenuScreen::kCmdCancel, 0, {WMenuScreen::kCmdCancel}, 0, 0},
        {CTradeBase::kCmdLeave, 0, {CTradeBase::kCmdLeave}, 0, 0},
    };
    for (const Case& c : cases)
    {
        browser.mEnds.clear();
        const int browses = Browses();
        // Result and next page are set before the screen is hidden and shown, because the browser
        // reads them while it becomes visible.
        hud->mLastDialogResult = c.result;
        gTradeData->mNextPageCode = c.nextPage;
        mBrowser->SetVisible(false);
        mBrowser->SetVisible(true);
        RunUntil([this] { return !mBrowser->IsBusy() && !gTradeRequestOpen; }, 50);
        EXPECT_EQ(browser.mEnds, c.ends) << c.result;
        EXPECT_EQ(Browses() - browses, c.browses) << c.result;
        EXPECT_EQ(hud->DialogCount(), c.pagesOpen) << c.result;
        // Closes what the case opened, so that the next case counts its pages from zero.
        while (hud->CloseTopDialog() != nullptr)
        {
        }
    }
    // Shown again while shown: not a coming back.
    hud->mLastDialogResult = WMenuScreen::kCmdCancel;
    browser.mEnds.clear();
    mBrowser->SetVisible(true);
    EXPECT_TRUE(browser.mEnds.empty());
    // The browser is closed while the HUD still exists. Left to TearDown it would be closed after
    // the HUD, a local of this test, had been destroyed.
    mManager.CloseScreen(mBrowser, kNoScreenID);
    mBrowser = nullptr;
    hud.reset();
}

// The buyout acts on the row the player sees chosen, however it was chosen.
TEST_F(TradeScreenTest, ClickingARowsItemButtonMakesThatRowTheOneBoughtOut)
{
    // Row 0 wants food the player lacks and row 1 wants gold the player has, so the state of the
    // buyout button shows which of the two rows is chosen.
    mServer->AddTrade(kOtherNation, Trade({kTenStone}, {{0, kTradeItemFood, 5000}}));
    const uint32_t second = mServer->AddTrade(kOtherNation, Trade({kTenStone}, {kHundredGold}));
    TestBrowser& browser = Open();
    ASSERT_EQ(RowCount(), 2);
    gTradeData->mGold = 1000;
    Select(0);
    ASSERT_FALSE(Enabled('bobt'));

    // A button of no row, and a row's note button, choose nothing.
    for (const uint32_t id : {CTradeScreen::ItemButtonId(CTradeScreen::kWantedPrefix, 5, 0),
                              CTradeScreen::ItemButtonId(CTradeScreen::kNotePrefix, 1, 0)})
    {
        Command(WMenuScreen::kCmdAccept, static_cast<int32_t>(id));
        EXPECT_EQ(browser.GetSelectedRow(), 0) << std::hex << id;
        EXPECT_FALSE(Enabled('bobt')) << std::hex << id;
    }

    Command(WMenuScreen::kCmdAccept, static_cast<int32_t>(CTradeScreen::ItemButtonId(CTradeScreen::kWantedPrefix, 1, 0)));
    EXPECT_EQ(browser.GetClickedTrade().GetRecord().mId, second);
    EXPECT_EQ(browser.GetSelectedRow(), 1);
    EXPECT_EQ(browser.GetSelectedTrade().GetRecord().mId, second);
    EXPECT_TRUE(Enabled('bobt'));
    EXPECT_EQ(mBrowser->m_CardIndex, 0) << "gold is no card";

    // A second click on the chosen row's button is a double click: the buyout of that trade.
    const bool savedDoubleClick = gMouseDoubleClick;
    gMouseDoubleClick = true;
    browser.mAnswer = CTradeScreen::kBuyoutYes;
    // Uses the button of the offered item, not the wanted one clicked before: what counts for the
    // double click is that the row is the same.
    Command(WMenuScreen::kCmdAccept, static_cast<int32_t>(CTradeScreen::ItemButtonId(CTradeScreen::kOfferedPrefix, 1, 0)));
    gMouseDoubleClick = savedDoubleClick;
    RunUntil([this] { return Browses() >= 2 && !mBrowser->IsBusy() && !gTradeRequestOpen; }, 100);
    EXPECT_EQ(browser.mQuestions, 1);
    const auto actions = mServer->GetReceivedWithId(kTradeActionFirst);
    ASSERT_EQ(actions.size(), 1u);
    const auto body = actions[0].GetBody();
    ASSERT_GE(body.size(), 8u);
    uint32_t tradeId = 0;
    std::memcpy(&tradeId, body.data() + 4, 4);
    EXPECT_EQ(tradeId, second);
    EXPECT_EQ(mServer->GetTradeCount(), 1);
}

// A buyout the server never answers closes the market once and changes nothing shown.
TEST_F(TradeScreenTest, ABuyoutLostOnTheWayClosesTheMarketAndKeepsTheTable)
{
    AddTrades(1);
    TestBrowser& browser = Open();
    ASSERT_EQ(RowCount(), 1);
    gTradeData->mGold = 1000;
    Select(0);
    ASSERT_TRUE(Enabled('bobt'));
    const std::string totals = Totals();
    // The server goes silent: the request is sent again and again, then given up.
    mServerFrames.reset();
    mServer.reset();
    // Queued first, because the command below returns only after the request has been given up,
    // and the box appears during that time.
    AnswerBox(3000);
    Command(WMenuScreen::kCmdAccept, 'bobt');
    EXPECT_EQ(browser.mQuestions, 1);
    // mBoxes holds the text read from the box on screen and mMessages the keys the browser passed
    // on, which is why only the second list has dollar signs. The first box comes from the
    // request, the message after it from the browser.
    EXPECT_EQ(mBoxes, std::vector<std::string>{"Error.Connection Error|Error.Retry Exceeded"});
    EXPECT_EQ(browser.mMessages, std::vector<std::string>{"$Error.Connection Error|$Error.Cannot Connect"});
    // The end is recorded exactly once. The screen itself stays open, so the totals and rows can
    // still be compared with those from before the buyout.
    EXPECT_EQ(browser.mEnds, std::vector<int32_t>{WMenuScreen::kCmdCancel});
    EXPECT_FALSE(browser.IsBusy());
    EXPECT_EQ(Totals(), totals);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_TRUE(mHarness.RunScript(10));
}

// A trade bought by someone else meanwhile: the reason is shown by the request, no success
// follows, and the list is fetched again; the market stays open.
TEST_F(TradeScreenTest, ABuyoutOfATradeGoneMeanwhileSearchesAgainWithoutSuccess)
{
    AddTrades(2);
    TestBrowser& browser = Open();
    ASSERT_EQ(RowCount(), 2);
    gTradeData->mGold = 1000;
    // The row still lists a trade the server no longer has.
    TradeRecord gone = gTradeData->mTradesAvailableList[1].GetRecord();
    gone.mId = 4242;
    gTradeData->mTradesAvailableList[1].Set(gone);
    Select(1);
    ASSERT_TRUE(Enabled('bobt'));
    const int browses = Browses();
    AnswerBox(300);
    Command(WMenuScreen::kCmdAccept, 'bobt');
    RunUntil([&] { return Browses() > browses && !mBrowser->IsBusy() && !gTradeRequestOpen; }, 100);
    EXPECT_EQ(mBoxes, std::vector<std::string>{"Market.Trade Deleted|Market.Trade Deleted Details"});
    EXPECT_TRUE(browser.mMessages.empty()) << browser.mMessages.front();
    EXPECT_TRUE(browser.mEnds.empty());
    EXPECT_EQ(Browses(), browses + 1);
    EXPECT_FALSE(browser.IsBusy());
    // Both trades are still on the server, so the refused buyout did not take the trade that the
    // changed row used to stand for.
    EXPECT_EQ(mServer->GetTradeCount(), 2);
    EXPECT_EQ(RowCount(), 2);
    EXPECT_FALSE(Enabled('bobt')) << "a new list chooses nothing";
    EXPECT_TRUE(mHarness.RunScript(10));
}

// The wheel over the list, the slider and Enter in the search text; none of them while a request runs.
TEST_F(TradeScreenTest, WheelSliderAndEnterMoveTheListOrSearchOnlyWhenIdle)
{
    AddTrades(20);
    TestBrowser& browser = Open();
    auto* slider = dynamic_cast<WControl*>(mBrowser->FindChildByID('scon'));
    auto* scroller = dynamic_cast<WScrollView*>(mBrowser->FindChildByID('scct'));
    auto* edit = dynamic_cast<WEditText*>(mBrowser->FindChildByID('sret'));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_GT(slider->GetMaximum(), 100);
    // Negative clicks scroll down and positive ones up, at 50 a click. The return value is 1 when
    // the browser has handled the event.
    const auto wheel = [this](int32_t clicks) {
        WInputEventData data;
        data.mCode = clicks;
        return mBrowser->HandleInputEvent(kInputWheel, data);
    };
    const auto enter = [this] {
        WInputEventData data;
        data.mCode = 3;
        return mBrowser->HandleInputEvent(kInputKeyDown, data);
    };

    // A wheel away from the list leaves it; over it each click is one step.
    mBrowser->GetTable()->SetHighlight(false);
    wheel(-2);
    EXPECT_EQ(slider->GetValue(), 0);
    mBrowser->GetTable()->SetHighlight(true);
    EXPECT_EQ(wheel(-2), 1);
    EXPECT_EQ(slider->GetValue(), 100);
    // The list is moved by the negative of the slider value, so slider 100 puts the content at
    // -100.
    EXPECT_EQ(scroller->GetScrollOffsetY(), -100.0f);
    wheel(1);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(scroller->GetScrollOffsetY(), -50.0f);

    // The slider moved by the player moves the list.
    slider->SetValue(80);
    EXPECT_EQ(scroller->GetScrollOffsetY(), -80.0f);

    // While a request runs nothing moves, searches, pages or closes.
    const int browses = Browses();
    WCommander::SwitchTarget(edit);
    ASSERT_TRUE(edit->IsTarget());
    // Sets the busy state by hand, with no request behind it, so everything up to the reset runs
    // in a fixed state that no server answer can end.
    browser.SetBusy(true);
    // The event still counts as handled while the browser is busy, although it moves nothing.
    EXPECT_EQ(wheel(-2), 1);
    EXPECT_EQ(enter(), 1);
    slider->SetValue(10);
    for (const int command : {CTradeScreen::kCmdScrollDown, CTradeScreen::kCmdPageForward, WMenuScreen::kCmdCancel})
        Command(command, 0);
    Command(WMenuScreen::kCmdAccept, 'srbt');
    Select(3);
    EXPECT_EQ(slider->GetValue(), 10);
    // The slider itself took the value 10, but the list stays where slider value 80 had put it: a
    // busy browser does not follow its slider.
    EXPECT_EQ(scroller->GetScrollOffsetY(), -80.0f);
    EXPECT_EQ(Browses(), browses);
    EXPECT_TRUE(browser.mEnds.empty());
    EXPECT_EQ(browser.GetSelectedRow(), 0);
    browser.SetBusy(false);

    // Enter in the search text searches; elsewhere it does not.
    EXPECT_EQ(enter(), 1);
    RunUntil([this] { return !mBrowser->IsBusy() && !gTradeRequestOpen; }, 50);
    EXPECT_EQ(Browses(), browses + 1);
    EXPECT_EQ(slider->GetValue(), 0) << "a new list starts at the top";
    WCommander::SwitchTarget(nullptr);
    // With no control as target, Enter must not search. The frames that follow give a wrongly sent
    // search time to reach the server.
    enter();
    mHarness.RunFrames(2);
    EXPECT_EQ(Browses(), browses + 1);
}

// A reply longer than the rows the buttons' ids can name: the rows past 255 show their trades
// without item buttons, so no button names another row's trade.
TEST_F(TradeScreenTest, RowsPastTheIdsRangeGetNoItemButtons)
{
    AddTrades(1);
    TestBrowser& browser = Open();
    const CTradeEntry first = gTradeData->mTradesAvailableList[0];
    // The smallest list that has a row 256. In a button id that row would wrap round to 0, since
    // 256 is one more than a byte can hold.
    constexpr int kRows = 257;
    gTradeData->mTradesAvailableList.assign(kRows, first);
    for (int i = 0; i < kRows; ++i)
    {
        TradeRecord record = first.GetRecord();
        // Gives each row its own id, 1000 plus its index, so the trade found by a click tells
        // which row it came from.
        record.mId = 1000 + static_cast<uint32_t>(i);
        gTradeData->mTradesAvailableList[static_cast<size_t>(i)].Set(record);
    }
    // Fills the table straight from the list changed above. A search would replace that list with
    // the server's single trade.
    mBrowser->FillTable();
    ASSERT_EQ(RowCount(), kRows);
    // Takes the row to look in and the row written in the id separately, so the test can look in
    // row 256 for a button that claims to be in row 0.
    const auto button = [this](int row, int shownRow) {
        return dynamic_cast<WGraphic2D*>(mBrowser->GetTable()->GetCellGraphic(0, row)->FindChildByID(
            static_cast<int>(CTradeScreen::ItemButtonId(CTradeScreen::kOfferedPrefix, shownRow, 0))));
    };
    ASSERT_NE(button(255, 255), nullptr);
    EXPECT_TRUE(button(255, 255)->IsVisible());
    const WGraphic2D* last = button(256, 0);
    EXPECT_TRUE(last == nullptr || !last->IsVisible()) << "row 256 would name row 0";

    // The click names row 0 and has to lead to trade 1000. Trade 1256 would mean that the last row
    // had answered to the same id.
    Command(WMenuScreen::kCmdAccept, static_cast<int32_t>(CTradeScreen::ItemButtonId(CTradeScreen::kOfferedPrefix, 0, 0)));
    EXPECT_EQ(browser.GetClickedTrade().GetRecord().mId, 1000u);
    EXPECT_EQ(browser.GetSelectedTrade().GetRecord().mId, 1000u);
}
