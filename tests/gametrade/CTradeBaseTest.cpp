/*
 * Exercises what the market's pages have in common: the filters, the list of active cards, the
 * plus and minus steps of trade slots, the card panel, the logout and the progress display. The
 * fixture writes a layout, a card list and a price list to disk, sets up the globals gCardList,
 * gTradeData and gTradeClient, and shows a bare page over them. Tests then set holdings, call the
 * page and check the trade entry, the recorded messages or the packets sent. The globals outlast a
 * page, so TearDown clears or restores them.
 */
#include "source/gametrade/CTradeBase.h"

#include "corvalib/Io/WFile.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeEntry.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tools/sampledata/MarketLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/PriceListWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kLayoutPath = "gui/hud/market_test.slb";

// A page of the furniture alone, its messages recorded instead of shown.
class TestPage final : public CTradeBase
{
public:
    TestPage() : CTradeBase(nullptr) {}
    // Only counts: the base calls it after a filter changes, which lets a test see the refill.
    void FillTable() override { ++mFills; }
    int mFills = 0;
    std::vector<std::string> mMessages; // "subject|body"

protected:
    void ShowMessage(const char* subject, const char* body) override
    {
        mMessages.push_back(std::string(subject) + "|" + body);
    }
};

// The market's globals on a scripted trade client, a card table and a price list with steps.
class TradeBaseTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A skip or a failed assertion in the base's SetUp returns only from there, so it has to
        // be asked for here. TearDown runs even then and must cope with members that were not set.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::filesystem::create_directories("gui/hud");
        std::ofstream(kLayoutPath, std::ios::binary).write(
            reinterpret_cast<const char*>(mLayout.data()), static_cast<std::streamsize>(mLayout.size()));
        WriteCards();
        mSavedFilters.assign(std::begin(gTradeFilters), std::end(gTradeFilters));
        WNetStartUp();
        mClient = std::make_unique<CTradeNetIOClient>("");
        mClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mSent));
        // Only lent: mClient keeps the ownership, so TearDown nulls this pointer and does not
        // delete it, unlike gTradeData.
        gTradeClient = mClient.get();
        NewTradeData(10, 100);
    }
    void TearDown() override
    {
        // The page goes first, while the data, client and cards it works on still exist; the
        // network is shut down after the client and its connection are gone.
        if (mPage != nullptr)
            mManager.CloseScreen(mPage, kNoScreenID);
        mPage = nullptr;
        delete gTradeData;
        gTradeData = nullptr;
        gTradeClient = nullptr;
        mClient.reset();
        gCardList = nullptr;
        mCards.reset();
        if (!mSavedFilters.empty())
            std::copy(mSavedFilters.begin(), mSavedFilters.end(), gTradeFilters);
        gTradeCardsChanged = false;
        gKeyboardInputBlocked = false;
        gMouseInputBlocked = false;
        WNetShutDown();
        DialogTest::TearDown();
    }

    // Cards 1 common Light troop, 2 rare (level 53) Nature troop, 3 common spell of two
    // factions, 4 not offered, 5 common Light troop.
    void WriteCards()
    {
        struct Card
        {
            int32_t type;
            const char* name;
            uint32_t factions;
            int32_t rarity;
            int32_t status;
            bool spell;
        };
        const Card cards[] = {{1, "Pikeman", 1, 3, kCardStatusOffered, false},
                              {2, "Druid", 2, 5, kCardStatusOffered, false},
                              {3, "Fireball", 5, 3, kCardStatusOffered, true},
                              {4, "Hidden", 1, 3, kCardStatusNotOffered, false},
                              {5, "Archer", 1, 3, kCardStatusOffered, false}};
        CardListWriter writer;
        for (const Card& c : cards)
        {
            CardWriterEntry card;
            card.mName = c.name;
            CARDDEF& values = card.Values();
            values.Type = c.type;
            values.factions = c.factions;
            values.rarity = c.rarity;
            values.status = c.status;
            values.CPCost = 2;
            values.tradeValue = 10;
            if (c.type == 2)
                values.tierCode = 53;
            if (c.spell)
            {
                values.flagsTroops = CARDFLG_SPELL;
                // Duration times repeats is what the panel shows for a spell: 4 x 3 = 12.
                values.Duration = 4;
                values.repeatCount = 3;
            }
            else
            {
                values.attacks[0] = 1;
                values.attacks[2] = 1;
                values.Damage[0] = 3;
                values.Damage[1] = 7;
            }
            writer.AddCard(card);
        }
        ASSERT_TRUE(writer.Save("cards/card_list.slb"));
        mCards = std::make_unique<CCardList>();
        ASSERT_TRUE(mCards->Load());
        gCardList = mCards.get();
    }
    // The market data anew, over a price list with these steps.
    static void NewTradeData(uint16_t cardStep, uint16_t resourceStep)
    {
        ResourcePriceList prices{};
        prices.mCardStep = cardStep;
        prices.mResourceStep = resourceStep;
        ASSERT_TRUE(PriceListWriter(prices).Save(kResourcePriceListFile));
        // The old data goes with all its holdings, so counts given through Own or mStone have to
        // be set again after this call. The price list is written first, for the new data to find
        // these steps.
        delete gTradeData;
        gTradeData = new CTradeData();
    }
    TestPage& Open()
    {
        // The manager takes the page over; after CloseScreen mPage has to be nulled, or TearDown
        // would close it a second time.
        mPage = new TestPage();
        mManager.ShowDialog(kLayoutPath, mPage, kNoScreenID);
        mPage->SetBusy(false);
        return *mPage;
    }
    void Own(int32_t cardType, int32_t free, int32_t bound)
    {
        // The free count includes the bound cards: Own(1, 3, 3) holds three cards, all of them
        // bound, and leaves none unbound.
        gTradeData->mArmy.SetCount(CardArmy::kUnassigned, cardType, free);
        gTradeData->mArmy.SetCount(CardArmy::kBound, cardType, bound);
    }
    void Toggle(int32_t id) { mPage->HandleCommand(CTradeBase::kCmdToggle, &id); }

    std::vector<uint8_t> mLayout = BuildMarketFurnitureLayout();
    std::unique_ptr<CCardList> mCards;
    std::unique_ptr<CTradeNetIOClient> mClient;
    // The connection records here what the client sends, so this has to outlive the client.
    // Members are destroyed in reverse order, which would drop it before mClient; TearDown
    // prevents that by resetting the client first.
    std::vector<ScriptedSent> mSent;
    std::vector<uint8_t> mSavedFilters;
    TestPage* mPage = nullptr;
};
} // namespace

TEST_F(TradeBaseTest, FiltersAreSharedByEveryPageAndKeptBetweenVisits)
{
    TestPage& page = Open();
    EXPECT_EQ(gTradeFilters[kTradeFilterResources], mSavedFilters[kTradeFilterResources]);
    Toggle('wach');
    Toggle('rsch');
    EXPECT_EQ(page.mFills, 2) << "each toggle refills the page";
    const uint8_t war = gTradeFilters[kTradeFilterWar];
    EXPECT_NE(war, mSavedFilters[kTradeFilterWar]);
    mManager.CloseScreen(mPage, kNoScreenID);
    mPage = nullptr;

    // The next page shows the same states; opening the market from the HUD turns all on.
    Open();
    auto* warButton = dynamic_cast<WGraphic*>(mPage->FindChildByID('wach'));
    ASSERT_NE(warButton, nullptr);
    EXPECT_EQ(warButton->IsSelected(), war != 0);
    ResetTradeFilters();
    EXPECT_TRUE(std::all_of(std::begin(gTradeFilters), std::end(gTradeFilters), [](uint8_t f) { return f == 1; }));

    // A busy page ignores commands and input.
    mPage->SetBusy(true);
    Toggle('wach');
    EXPECT_EQ(gTradeFilters[kTradeFilterWar], 1);
}

TEST_F(TradeBaseTest, ActiveCardListByOwnershipRarityAndFilters)
{
    TestPage& page = Open();
    Own(1, 3, 3); // as many bound as free: not listed by pages of owned, unbound cards
    Own(2, 2, 0);
    Own(3, 1, 0);
    Own(4, 5, 0); // not offered
    Own(5, 0, 0);
    // Without allCards a card needs more free copies than bound ones, which leaves out card 1 with
    // 3 and 3; with it, card 1 comes back. Card 5, of which none is held, needs ownedOnly off and
    // allCards on. Card 4 appears in no case although 5 are held, because it is not offered.
    struct Case
    {
        bool ownedOnly;
        bool allCards;
        int off; // a filter turned off, -1 none
        std::vector<uint16_t> expected;
    };
    // The filter cases start from the widest list: 1, 2, 3 and 5. Light off drops 1 and 5 but
    // keeps 3, which has a second faction (5 is 1 | 4); spells off drops 3, troops off leaves only
    // 3, and Nature off drops 2.
    const Case cases[] = {
        {true, false, -1, {2, 3}},
        {true, true, -1, {1, 2, 3}},
        {false, true, -1, {1, 2, 3, 5}},
        {false, false, -1, {3}}, // common only, and more free than bound
        {false, true, kTradeFilterLight, {2, 3}},
        {false, true, kTradeFilterSpells, {1, 2, 5}},
        {false, true, kTradeFilterTroops, {3}},
        {false, true, kTradeFilterNature, {1, 3, 5}},
    };
    for (const Case& c : cases)
    {
        // All filters on again, so the one turned off by the case before doesn't carry over.
        ResetTradeFilters();
        if (c.off >= 0)
            gTradeFilters[c.off] = 0;
        page.BuildActiveCardList(c.ownedOnly, c.allCards);
        std::vector<uint16_t> got = page.GetActiveCardTypes();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected) << "owned " << c.ownedOnly << " all " << c.allCards << " off " << c.off;
    }
}

TEST_F(TradeBaseTest, OfferedAndWantedSlotSteps)
{
    TestPage& page = Open();
    gTradeData->mStone = 1000;
    CTradeEntry entry;

    // Nothing selected, then stone: one resource step.
    page.AddOfferedItem(entry, 0, false);
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.No Item|$Market.No Item Selected"});
    page.mSelectedItemType = kTradeItemStone;
    page.AddOfferedItem(entry, 0, false);
    // The resource step of 100 from SetUp, well within the 1000 held.
    EXPECT_EQ(entry.GetRecord().mOffered[0].mCount, 100u);
    // Stone already lies in slot 0, and an item offered in one slot is refused in the other.
    page.AddOfferedItem(entry, 1, false);
    EXPECT_EQ(page.mMessages.back(), "$Market.Trade Error|$Market.Already Added");

    // Minus from 25 with a step of 10: 20, 10, 0 (still stone), then empty.
    NewTradeData(10, 10);
    entry.GetRecord().mOffered[0].mCount = 25;
    std::vector<uint32_t> counts;
    // Minus goes to the next lower multiple of the step and doesn't subtract it whole, or 25 would
    // give 15.
    for (int i = 0; i < 3; ++i)
    {
        page.RemoveOfferedItem(entry, 0);
        counts.push_back(entry.GetRecord().mOffered[0].mCount);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{20, 10, 0}));
    EXPECT_EQ(entry.GetRecord().mOffered[0].mType, kTradeItemStone);
    page.RemoveOfferedItem(entry, 0);
    EXPECT_EQ(entry.GetRecord().mOffered[0].mType, kTradeItemNone);
    entry.GetRecord().mWanted[1] = TradeItem{0, kTradeItemGold, 1};
    page.RemoveWantedItem(entry, 1);
    EXPECT_EQ(entry.GetRecord().mWanted[1].mType, kTradeItemNone) << "a count of 1 empties the slot at once";

    // Cards: 45 held of 50 available with a step of 10 stays; the other slot's count is taken.
    Own(1, 50, 0);
    page.m_CardIndex = 1;
    page.mSelectedItemType = kTradeItemCard;
    entry.GetRecord().mOffered[0] = TradeItem{1, kTradeItemCard, 45};
    // One step more would be 55 of 50 cards. The plus is refused as a whole instead of filling up
    // to 50, so the count stays 45; from 40 the step just fits.
    page.AddOfferedItem(entry, 0, false);
    EXPECT_EQ(entry.GetRecord().mOffered[0].mCount, 45u);
    entry.GetRecord().mOffered[0].mCount = 40;
    page.AddOfferedItem(entry, 0, false);
    EXPECT_EQ(entry.GetRecord().mOffered[0].mCount, 50u);

    // Wanted amounts are not limited by holdings, but capped.
    entry.GetRecord().mWanted[0] = TradeItem{0, kTradeItemBoosterPack, 3249};
    // A booster pack steps by 1, so the first plus reaches the cap of 3250 and the second changes
    // nothing.
    page.AddWantedItem(entry, 0, false);
    page.AddWantedItem(entry, 0, false);
    EXPECT_EQ(entry.GetRecord().mWanted[0].mCount, 3250u);
    entry.GetRecord().mWanted[0] = TradeItem{0, kTradeItemWood, 49995};
    // 49995 + 10 would be 50005; unlike the offered side, which refuses such a step, the wanted
    // count is cut to its cap of 50000.
    page.AddWantedItem(entry, 0, false);
    EXPECT_EQ(entry.GetRecord().mWanted[0].mCount, 50000u);
}

TEST_F(TradeBaseTest, StepsWithThePriceListAndTheModifier)
{
    struct Case
    {
        uint16_t cardStep;
        uint16_t resourceStep;
        uint32_t type;
        bool shift;
        uint32_t step;
    };
    // Cards and resources take their step from the price list, booster packs count singly, and
    // Shift multiplies by ten: 1 becomes 10, and stone's 25 becomes 250.
    const Case cases[] = {
        {10, 25, kTradeItemCard, false, 10}, {10, 25, kTradeItemGold, false, 25},
        {10, 25, kTradeItemBoosterPack, false, 1}, {10, 25, kTradeItemBoosterPack, true, 10},
        {10, 25, kTradeItemEventTicket, true, 10}, {10, 25, kTradeItemStone, true, 250},
        {0, 0, kTradeItemFood, false, 1}, // a step of 0 counts as 1
    };
    // Shift as the keyboard state shows it to the input handler's poll (both of its keys).
    constexpr int kShiftKeys[] = {0x10, 0xA0};
    // gInputHandler points at this local for the length of the test, so the saved handler has to
    // be back before the function ends.
    WInput input;
    WInput* const saved = gInputHandler;
    gInputHandler = &input;
    WInput::InitKeyTable();
    for (const Case& c : cases)
    {
        NewTradeData(c.cardStep, c.resourceStep);
        for (const int key : kShiftKeys)
            gKeyboardState[key] = c.shift ? 0x80 : 0;
        // StepOf sees the keys as of the last poll, so the poll has to follow the change of the
        // key bytes; without it the case before would still count.
        input.Poll();
        EXPECT_EQ(CTradeBase::StepOf(c.type), c.step) << "type " << c.type << " shift " << c.shift;
    }
    for (const int key : kShiftKeys)
        gKeyboardState[key] = 0;
    gInputHandler = saved;
}

TEST_F(TradeBaseTest, CardDataPanel)
{
    // Both cards shown below are Light: the second shows its picture where the first's was.
    ASSERT_TRUE(WriteWholeFile("gui/general/card_light_sm.spa", sampleparts::SolidImage(4, 4, {255, 255, 255, 255})));
    TestPage& page = Open();
    const auto text = [this](int32_t id) { return CurrentText(id); };

    // Index 0 means no card is chosen, and the whole panel is hidden.
    page.m_CardIndex = 0;
    page.UpdateCardDataPanel();
    EXPECT_FALSE(mPage->FindChildByID('cinf')->IsVisible());

    page.m_CardIndex = 1; // troop: "%d-%d" damage, two attack slots set
    page.UpdateCardDataPanel();
    EXPECT_TRUE(mPage->FindChildByID('cinf')->IsVisible());
    EXPECT_TRUE(mPage->FindChildByID('Tsci')->IsVisible());
    EXPECT_FALSE(mPage->FindChildByID('Ssci')->IsVisible());
    EXPECT_EQ(text('dmdp'), "3-7");
    EXPECT_EQ(text('aprd'), "0.50");

    page.m_CardIndex = 3; // spell: duration x repeats
    page.UpdateCardDataPanel();
    EXPECT_TRUE(mPage->FindChildByID('Ssci')->IsVisible());
    EXPECT_FALSE(mPage->FindChildByID('Tsci')->IsVisible());
    EXPECT_EQ(text('sdud'), "12");
    // The pictures are swapped for the new card's, not loaded over the last one's.
    EXPECT_EQ(ReadLog().find("mSpaRef.spa"), std::string::npos);
}

// Used to send nothing: the runner clears the login byte as it takes the answer, and the page
// read that byte as the session's state.
TEST_F(TradeBaseTest, ExitLogsOutOnceWhenLoggedInAndClosingAPageKeepsTheSession)
{
    const std::vector<uint8_t> logout{PACKET_ID_LOGOUT, 0, 0, 0};
    const uint8_t accepted[4] = {NETMESS_LOGIN_OK, 0, 0, 0};
    uint8_t loginAnswer = 0;
    mClient->SetResultByte(NETMESS_LOGIN_OK, &loginAnswer);
    mClient->SetOwnerCode(1);
    const auto exitPage = [this] {
        int32_t none = 0;
        Open().HandleCommand(CTradeBase::kCmdLeave, &none);
        if (mPage != nullptr)
            mManager.CloseScreen(mPage, kNoScreenID);
        mPage = nullptr;
    };

    exitPage();
    EXPECT_EQ(CountSent(mSent, logout), 0) << "never logged in";

    mClient->HandlePacket(accepted, sizeof accepted);
    loginAnswer = 0; // the runner took the answer
    Open();
    mManager.CloseScreen(mPage, kNoScreenID);
    mPage = nullptr;
    EXPECT_EQ(CountSent(mSent, logout), 0) << "back to the browser: the market goes on";
    EXPECT_TRUE(mClient->IsLoggedIn());

    // The byte is 0 by now, yet the logout has to go out, because the client's own login state
    // decides. Logging out clears that state, so the exit after this one sends nothing more.
    exitPage();
    EXPECT_EQ(CountSent(mSent, logout), 1);
    EXPECT_FALSE(mClient->IsLoggedIn());
    exitPage();
    EXPECT_EQ(CountSent(mSent, logout), 1) << "one session, one logout";
    // The client still points at loginAnswer, a local; TearDown destroys the client later, so the
    // pointer is withdrawn first.
    mClient->SetResultByte(NETMESS_LOGIN_OK, nullptr);
}

TEST_F(TradeBaseTest, ProgressBlocksInputUntilHidden)
{
    TestPage& page = Open();
    page.ShowProgress();
    EXPECT_TRUE(mPage->FindChildByID('pcon')->IsVisible());
    // These flags are global and would block later tests if they stayed set; TearDown clears them
    // in case the page does not.
    EXPECT_TRUE(gKeyboardInputBlocked);
    EXPECT_TRUE(gMouseInputBlocked);
    page.HideProgress();
    EXPECT_FALSE(mPage->FindChildByID('pcon')->IsVisible());
    EXPECT_FALSE(gKeyboardInputBlocked);
    EXPECT_FALSE(gMouseInputBlocked);
}
