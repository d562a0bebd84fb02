// The card management screen on its sample layout: sorting and filtering the owned cards, picking
// cells, the data pane's texts, scrolling, the loading screen's preload of the battle effects,
// and the widgets the screen finds in its layout.
#include "source/frontend/CCardManagement.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventMapLocal.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WSlider.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CFrontEnd.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/Factions.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/LoginLayouts.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/ScreenTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Each row feeds two places in SetUp: the card fields go into the written card list, and mCount
// goes into gCardCounts as the number of copies owned.
struct FixtureCard
{
    int32_t mType;
    // Faction bits, which can be combined. Card 2 carries Light and Nature together, and the
    // totals test finds it under Common rather than under either faction.
    uint32_t mFactions;
    bool mSpell;
    int32_t mRarity;
    int32_t mAttackSlots; // set attack slots
    // Sixteen bits without a sign, so the 0x8000 of card 10 is the pattern that reads as -32768
    // when taken as signed. The screen must not list such a card as owned.
    uint16_t mCount;
};

// Owned: 1 to 8 (12 cards); 9 none, 10 a negative count, 300 past the counts.
constexpr FixtureCard kCards[] = {
    {1, kFactionLight, false, 3, 2, 2},
    {2, kFactionLight | kFactionNature, false, 4, 1, 1},
    {3, kFactionUndead, false, 5, 1, 3},
    {4, kFactionWar, false, 6, 4, 1},
    {5, kFactionMagic, true, 3, 0, 2},
    {6, kFactionNature, false, 7, 1, 1},
    {7, kFactionMachines, false, 3, 1, 1},
    {8, kFactionLight, true, 3, 0, 1},
    {9, kFactionLight, false, 3, 1, 0},
    {10, kFactionWar, false, 3, 1, 0x8000},
    {300, kFactionLight, false, 3, 1, 0},
};
// Types 11 to 60 are 50 cards. With the eight owned ones that makes 58, and at nine cells to a row
// six full rows hold 54, so a seventh is needed.
constexpr int32_t kExtraFirst = 11; // Nature troops a test may own to fill rows
constexpr int32_t kExtraLast = 60;

// Looks up a text box by its id below root and copies out its text. A null root, a root that is
// not a group, an unknown id and a widget of another kind all give an empty string, because the
// buffer starts zeroed and is then left alone.
std::string TextOf(const WGraphic* root, int32_t id)
{
    auto* group = dynamic_cast<const WGraphicGroup*>(root);
    const auto* box = group ? dynamic_cast<const WTextBox*>(const_cast<WGraphicGroup*>(group)->FindByID(id)) : nullptr;
    char text[128] = {};
    if (box)
        box->GetText(text, sizeof text);
    return text;
}

// A card on offer with only a type, factions and a name.
CardWriterEntry OfferedCard(int32_t type, uint32_t factions, const std::string& name)
{
    CardWriterEntry card;
    card.mName = name;
    card.Values().Type = type;
    card.Values().status = kCardStatusOffered;
    card.Values().factions = factions;
    return card;
}

// Turns a widget id back into its four letters for failure messages, highest byte first:
// 0x74636470 gives "tcdp".
std::string IdText(int32_t id)
{
    return {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id)};
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The length test has to come first: with a longer end the unsigned subtraction would wrap
    // round and compare would throw out_of_range.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class CCardManagementTest : public testing::Test
{
protected:
    // Writes the layouts and a card list to disk, loads that list and makes it the global one. The
    // globals are saved before the first step that can fail, so TearDown has true values to put
    // back even after a failed ASSERT.
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        std::memcpy(mSavedCounts, gCardCounts, sizeof mSavedCounts);
        // Starts from nothing owned, so the totals depend on the fixture rows alone.
        std::memset(gCardCounts, 0, sizeof gCardCounts);
        mSavedCardList = gCardList;
        mSavedLastCell[0] = CCardManagement::sLastCell[0];
        mSavedLastCell[1] = CCardManagement::sLastCell[1];
        mSavedPumpCounter = CCardManagement::GetPumpCounter();

        for (const auto& [path, bytes] : CardLayoutFiles())
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        CardListWriter writer;
        for (const FixtureCard& fixture : kCards)
        {
            CardWriterEntry card;
            card.mName = "$Cards.Card" + std::to_string(fixture.mType);
            card.mDisplayEffectText = "$Cards.Special" + std::to_string(fixture.mType);
            CARDDEF& values = card.Values();
            values.Type = fixture.mType;
            values.status = kCardStatusOffered;
            values.factions = fixture.mFactions;
            values.flagsTroops = fixture.mSpell ? CARDFLG_SPELL : CARDFLG_INFANTRY;
            values.rarity = fixture.mRarity;
            values.CPCost = 2;
            // One nonzero entry per set slot. The troop pane turns the number of slots into its
            // speed text, 0.25 for each.
            for (int i = 0; i < fixture.mAttackSlots; ++i)
                values.attacks[i] = 1;
            writer.AddCard(card);
            // Card 300 is in the list but lies beyond the counts array, so its row must not be
            // written there.
            if (fixture.mType < kCardCountTypes)
                gCardCounts[0][fixture.mType] = fixture.mCount;
        }
        // The extra cards are on offer in every test but keep a count of zero, so they stay out of
        // the grid until OwnExtras gives them one.
        for (int32_t type = kExtraFirst; type <= kExtraLast; ++type)
            writer.AddCard(OfferedCard(type, kFactionNature, "$Cards.Extra"));
        ASSERT_TRUE(writer.Save("cards/card_list.slb"));
        ASSERT_TRUE(mCards.Load());
        gCardList = &mCards;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too. Nothing was saved in that case, and
        // restoring would overwrite the globals with the zeroes of the members.
        if (!mHarness.IsReady())
            return;
        // The screen goes while mCards is still the global list, and before its static last cell
        // is put back.
        mScreen.reset();
        gCardList = mSavedCardList;
        std::memcpy(gCardCounts, mSavedCounts, sizeof mSavedCounts);
        CCardManagement::sLastCell[0] = mSavedLastCell[0];
        CCardManagement::sLastCell[1] = mSavedLastCell[1];
        CCardManagement::SetPumpCounter(mSavedPumpCounter);
    }

    // The screen built from the sample layout, as the front end shows it (without its frames).
    CCardManagement& Load()
    {
        // The new screen is built before the assignment frees the previous one, so a test that
        // calls Load again has both alive for a moment.
        mScreen = std::make_unique<CCardManagement>(nullptr);
        WMenuScreen::LoadScreen(kCardLayoutPath, nullptr, mScreen.get(), false);
        return *mScreen;
    }
    void Toggle(int32_t id)
    {
        // The command takes the address of the widget id, here a parameter that lives as long as
        // the call.
        mScreen->HandleCommand(CCardManagement::kCmdToggle, &id);
    }
    // Sends the command for a picked cell straight to the screen, without any mouse input. Column
    // and row count from zero over the whole grid, not over the rows in view.
    void Pick(int16_t column, int16_t row)
    {
        WTableSelection cell;
        cell.mColumn = column;
        cell.mRow = row;
        mScreen->HandleCommand(CCardManagement::kCmdCellPicked, &cell);
    }
    // Call this before Load, since the owned list is already filled when Load returns.
    void OwnExtras()
    {
        for (int32_t type = kExtraFirst; type <= kExtraLast; ++type)
            gCardCounts[0][type] = 1;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    ScreenHarness mHarness;
    CCardList mCards;
    std::unique_ptr<CCardManagement> mScreen;
    // Has to match gCardCounts in size, because the copies in SetUp and TearDown take their length
    // from this array.
    uint16_t mSavedCounts[2][kCardCountTypes] = {};
    CCardList* mSavedCardList = nullptr;
    int16_t mSavedLastCell[2] = {};
    int32_t mSavedPumpCounter = 0;
};

// Totals add up copies, while the lists hold each type once. Light is 2 of card 1 plus 1 of card
// 8, so 3. War is 3 of card 3 plus 1 of card 4, so 4. The six groups 1, 3, 1, 2, 1 and 4 make the
// 12 of the grand total.
TEST_F(CCardManagementTest, SortingCountsOwnedCardsIntoCategoriesAndTotals)
{
    CCardManagement& screen = Load();
    EXPECT_EQ(screen.GetOwnedList(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}))
        << "none of 9 (no count), 10 (a negative count) or 300 (past the counts)";
    EXPECT_EQ(screen.GetTotal(CCardManagement::kTotalAll), 12);
    EXPECT_EQ(screen.GetTotal(CCardManagement::kTotalCommon), 1);
    EXPECT_EQ(screen.GetTotal(CCardManagement::kTotalLight), 3);
    EXPECT_EQ(screen.GetTotal(CCardManagement::kTotalMachines), 1);
    EXPECT_EQ(screen.GetTotal(CCardManagement::kTotalMagic), 2);
    EXPECT_EQ(screen.GetTotal(CCardManagement::kTotalNature), 1);
    EXPECT_EQ(screen.GetTotal(CCardManagement::kTotalWar), 4) << "Undead counts with War";
    EXPECT_EQ(screen.GetCategoryList(5), (std::vector<int32_t>{3, 4})) << "War and Undead share a category";
    // Category lists come in two runs, troops first and then spells, each kCategories long. Index
    // 3 of the second run is Magic, where card 5 is the one owned spell.
    EXPECT_EQ(screen.GetCategoryList(1 * CCardManagement::kCategories + 3), std::vector<int32_t>{5}) << "spells";
    EXPECT_EQ(TextOf(&screen, 'tcdp'), "12");
    EXPECT_EQ(TextOf(&screen, 'wadp'), "4");
}

TEST_F(CCardManagementTest, OwnedTypesPastAShortCardTableAreSkippedQuietly)
{
    // A card table whose highest type is 3: the owned counts of types 4 to 8 have no record.
    CardListWriter writer;
    for (int32_t type = 1; type <= 3; ++type)
        writer.AddCard(OfferedCard(type, kFactionLight, "$Cards.Card" + std::to_string(type)));
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    CCardList shortList;
    ASSERT_TRUE(shortList.Load());
    gCardList = &shortList; // put back by TearDown

    // Remembers how long the log is, so the search below covers just what this Load adds.
    const size_t logged = ReadLog().size();
    CCardManagement& screen = Load();
    EXPECT_EQ(screen.GetOwnedList(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ReadLog().find("cardIndex", logged), std::string::npos);
    // shortList is a local and dies at the end of this body, before TearDown would have freed the
    // screen.
    mScreen.reset(); // before the list it read goes
}

// Each case gets a fresh screen, toggles some boxes and compares the order of the cards shown.
// Narrowed lists follow the categories Common, Light, Machines, Magic, Nature, War, with troops
// before spells inside each. Without Light that gives 2, 7, 5, 6, 3, 4: card 2 stays, being
// Common, and spell 5 precedes troop 6 because Magic comes before Nature.
TEST_F(CCardManagementTest, FiltersChooseCategoriesTroopsSpellsAndNew)
{
    struct Case
    {
        const char* mName;
        // Ids of the boxes to click, in order. An id given twice puts the box back, which must
        // also bring back the card-list order.
        std::vector<int32_t> mToggles; // from the first grid
        std::vector<int32_t> mShown;
    };
    const Case cases[] = {
        {"every box but new: card-list order", {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"no Light: category order, troops before spells", {'libt'}, {2, 7, 5, 6, 3, 4}},
        {"no spells", {'spbt'}, {2, 1, 7, 6, 3, 4}},
        {"spells only", {'trbt'}, {8, 5}},
        {"new: the new lists stay empty", {'nwbt'}, {}},
        {"a box off and on again", {'mabt', 'mabt'}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CCardManagement& screen = Load();
        // The expected lists assume that this box starts unchecked, so one toggle of it means
        // checking it.
        ASSERT_FALSE(screen.IsFilterChecked(CCardManagement::kFilterNew));
        for (const int32_t id : c.mToggles)
            Toggle(id);
        EXPECT_EQ(screen.GetDisplayList(), c.mShown);
        int columns = 0;
        int rows = 0;
        screen.GetTable()->GetDimensions(&columns, &rows);
        // The eight cards fit in one row of nine cells, so a list with anything in it takes one
        // row, and an empty one takes none.
        EXPECT_EQ(rows, c.mShown.empty() ? 0 : 1);
    }
}

// With one row the column is the index in the list, so column 3 is card 4 and column 4 is card 5.
// A troop and a spell use different panes, and showing one must hide the other.
TEST_F(CCardManagementTest, PickingCellsShowsTheCardAndItsStatistics)
{
    CCardManagement& screen = Load();
    Pick(0, 0);
    EXPECT_EQ(screen.GetShownCardType(), 1);
    EXPECT_TRUE(screen.GetTroopPane()->IsVisible());
    EXPECT_FALSE(screen.GetSpellPane()->IsVisible());
    EXPECT_EQ(TextOf(screen.GetTroopPane(), 'tasd'), "0.50") << "two attack slots x 0.25";
    EXPECT_EQ(TextOf(screen.GetTroopPane(), 'tavd'), "2");
    EXPECT_TRUE(EndsWith(TextOf(screen.GetTroopPane(), 'rard'), "Common"));
    EXPECT_EQ(screen.GetViewer().GetShownCard(), mCards.GetCard(1));

    Pick(3, 0);
    // Card 4 has four slots set: 4 x 0.25 is 1.00.
    EXPECT_EQ(TextOf(screen.GetTroopPane(), 'tasd'), "1.00");
    EXPECT_TRUE(EndsWith(TextOf(screen.GetTroopPane(), 'rard'), "Ultra-rare"));
    Pick(5, 0); // rarity 7 has no text: the last one stays
    EXPECT_EQ(screen.GetShownCardType(), 6);
    EXPECT_TRUE(EndsWith(TextOf(screen.GetTroopPane(), 'rard'), "Ultra-rare"));

    Pick(4, 0);
    EXPECT_EQ(screen.GetShownCardType(), 5);
    EXPECT_TRUE(screen.GetSpellPane()->IsVisible());
    EXPECT_FALSE(screen.GetTroopPane()->IsVisible());
    EXPECT_EQ(TextOf(screen.GetSpellPane(), 'savd'), "2");
}

// A pick beyond the last card moves back to it: index 8 becomes 7, and the table's own selection
// has to follow. The second half checks that the screen remembers its cell.
TEST_F(CCardManagementTest, AnEmptyCellPicksTheLastCardAndTheSameCellChangesNothing)
{
    CCardManagement& screen = Load();
    Pick(8, 0); // past the eighth card
    EXPECT_EQ(screen.GetSelectedIndex(), 7);
    EXPECT_EQ(screen.GetShownCardType(), 8);
    // Starts at a value no selection has, so a call that wrote nothing would fail the check.
    int column = -1;
    int row = -1;
    screen.GetTable()->GetSelection(&column, &row);
    EXPECT_EQ(column, 7);

    Pick(2, 0);
    ASSERT_EQ(screen.GetShownCardType(), 3);
    // Hides the pane by hand as a probe. Showing the card again would make it visible, so it stays
    // hidden if the repeated pick was ignored.
    screen.GetTroopPane()->SetVisible(false);
    Pick(2, 0);
    EXPECT_FALSE(screen.GetTroopPane()->IsVisible()) << "the same cell again is not shown again";

    // A filter change forgets the cell: the same cell is shown again.
    Toggle('mabt');
    // After the second toggle the list is the same as before, so the pane can come back only
    // because the remembered cell was dropped.
    Toggle('mabt');
    Pick(2, 0);
    EXPECT_TRUE(screen.GetTroopPane()->IsVisible());
}

// There is no last card to fall back on here, so index and card type both have to stay at -1, and
// a step down has no row to reach.
TEST_F(CCardManagementTest, PicksInAnEmptyGridDoNothing)
{
    CCardManagement& screen = Load();
    Toggle('nwbt');
    ASSERT_TRUE(screen.GetDisplayList().empty());
    Pick(0, 0);
    Pick(4, 2);
    EXPECT_EQ(screen.GetSelectedIndex(), -1);
    EXPECT_EQ(screen.GetShownCardType(), -1);
    screen.HandleCommand(CCardManagement::kCmdRowDown, nullptr);
    EXPECT_EQ(screen.GetFirstRow(), 0);
}

TEST_F(CCardManagementTest, ScrollingKeepsFourRowsInViewWithinTheGrid)
{
    OwnExtras(); // 58 cards: seven rows
    CCardManagement& screen = Load();
    ASSERT_EQ(screen.GetRowCount(), 7);
    // Four of the seven rows are in view, so the highest first row is 7 - 4 = 3.
    EXPECT_EQ(screen.GetSlider()->GetMaximum(), 3);

    // Pairs of the row asked for and the row expected: 10 is cut to 3 and -2 is raised to 0. The
    // last pair leaves the view at row 2, where the row commands below start.
    const std::pair<int32_t, int32_t> scrolls[] = {{1, 1}, {10, 3}, {-2, 0}, {2, 2}};
    for (const auto& [asked, expected] : scrolls)
    {
        screen.ScrollTo(asked);
        EXPECT_EQ(screen.GetFirstRow(), expected) << asked;
        EXPECT_EQ(screen.GetSlider()->GetValue(), expected);
    }
    screen.HandleCommand(CCardManagement::kCmdRowDown, nullptr);
    EXPECT_EQ(screen.GetFirstRow(), 3);
    screen.HandleCommand(CCardManagement::kCmdRowUp, nullptr);
    EXPECT_EQ(screen.GetFirstRow(), 2);

    screen.ScrollTo(0);
    // Scrolls no further than needed. Row 6 becomes the lowest of four, which puts row 3 first.
    // Row 1 is then above the view and becomes the first row itself.
    Pick(1, 6); // the last row comes into view at the bottom
    EXPECT_EQ(screen.GetFirstRow(), 3);
    Pick(1, 1);
    EXPECT_EQ(screen.GetFirstRow(), 1);

    screen.GetSlider()->SetValue(2); // the slider's message scrolls
    EXPECT_EQ(screen.GetFirstRow(), 2);
}

TEST_F(CCardManagementTest, EveryWidgetTheScreenFindsIsInTheSampleLayout)
{
    OwnExtras();
    CCardManagement& screen = Load();
    // Pairs of the group to search and the id to find in it. The pane texts are searched from
    // their own pane, the rest from the screen.
    std::vector<std::pair<WGraphic*, int32_t>> wanted;
    for (const int32_t id : {CCardManagement::kTableId, CCardManagement::kScrollerId, CCardManagement::kGridGroupId,
                             CCardManagement::kSliderGroupId, CCardManagement::kNameTextId,
                             CCardManagement::kViewPaneId, CCardManagement::kDataGroupId})
        wanted.emplace_back(&screen, id);
    for (const int32_t id : CCardManagement::kFilterIds)
        wanted.emplace_back(&screen, id);
    for (const int32_t id : CCardManagement::kTotalIds)
        wanted.emplace_back(&screen, id);
    for (const int32_t id : {'tcpd', 'tard', 'tdrd', 'trnd', 'tdmd', 'tmvd', 'tfad', 'tmrd', 'taed', 'tavd', 'tasd',
                             'rard', 'tspe'})
        wanted.emplace_back(screen.GetTroopPane(), id);
    for (const int32_t id : {'scpd', 'swud', 'sdud', 'saed', 'savd', 'sspe'})
        wanted.emplace_back(screen.GetSpellPane(), id);
    for (const auto& [root, id] : wanted)
    {
        auto* group = dynamic_cast<WGraphicGroup*>(root);
        ASSERT_NE(group, nullptr);
        auto* widget = dynamic_cast<WGraphic2D*>(group->FindByID(id));
        // Stops at the first missing widget and names it, before its size is read through a null
        // pointer.
        ASSERT_NE(widget, nullptr) << IdText(id);
        EXPECT_GT(widget->GetWidthf(), 0.0f) << IdText(id);
        EXPECT_GT(widget->GetHeightf(), 0.0f) << IdText(id);
    }
    ASSERT_NE(screen.GetSlider(), nullptr);
    // Each cell of the grid holds its picture and its count.
    const WGraphic2D* cell = screen.GetTable()->GetCellGraphic(0, 0);
    ASSERT_NE(cell, nullptr);
    // The first cell shows card 1, of which two copies are owned.
    EXPECT_EQ(TextOf(cell, CCardManagement::kCellCountId), "2");
    EXPECT_GT(cell->GetWidthf(), 0.0f);
}

// The first frame comes with the sixth load and the next ones with the eleventh and sixteenth. The
// counter is static and outlives a screen, so it is set to zero first.
TEST_F(CCardManagementTest, TheLoadCallbackRunsAFrameEveryFiveLoads)
{
    CCardManagement::SetPumpCounter(0);
    const int before = mHarness.GetFrameCount();
    std::vector<int> framesAfterEachLoad;
    for (int load = 0; load < 16; ++load)
    {
        CCardManagement::PumpDuringLoad();
        framesAfterEachLoad.push_back(mHarness.GetFrameCount() - before);
    }
    EXPECT_EQ(framesAfterEachLoad, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
}

// The screen as the front end shows it, with its frames: the loading screen and the preload.
class CCardManagementLoadingTest : public CCardManagementTest
{
protected:
    void SetUp() override
    {
        CCardManagementTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp leaves only that function, so its outcome
        // has to be asked for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [path, bytes] : LoginLayoutFiles())
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        // The same small set, one map for event 1, is written under both names the front end uses.
        // These are the two mapsets the test counts at its end.
        EventMapSetWriter quiet;
        EventMapDesc map;
        map.mEvent = 1;
        quiet.AddMap(map);
        for (const char* name : {"gui/em_interface.slb", "audio/effects/em_audio_common.slb"})
            ASSERT_TRUE(WriteWholeFile(name, quiet.Build()));
        ScreenTableWriter table;
        // Ties the screen code to the layout path, so the show command can find the screen by its
        // code.
        table.AddScreen(kScreenCardManagement, kCardLayoutPath);
        ASSERT_TRUE(WriteWholeFile("gui/front_end/screen_list.slb", table.Build()));
        mManager.CreateBaseGroup();
        mManager.LoadScreenTable("gui/front_end/screen_list.slb");
        mFrontEnd = std::make_unique<CFrontEnd>(&mManager, nullptr);
        mManager.SetSuperCommander(mFrontEnd.get());
        WEventMap::Clear(true);
    }
    // The front end holds a pointer to mManager and goes before it. It is still null when SetUp
    // returned early. The base part comes last, because it puts the globals back.
    void TearDown() override
    {
        if (mFrontEnd)
            mFrontEnd->Stop(false);
        mFrontEnd.reset();
        WEventMap::Clear(true);
        CCardManagementTest::TearDown();
    }
    static int MapSetCount() { return weventmap_local::GetState().mMapSets.GetCount(); }

    ScopedGlobal<int32_t> mConnectState{gConnectState}; // the loading screen's run sets it
    WScreenManager mManager;
    std::unique_ptr<CFrontEnd> mFrontEnd;
};

TEST_F(CCardManagementLoadingTest, TheFifteenMapsetsLoadOnceBehindTheLoadingScreen)
{
    int32_t code = kScreenCardManagement;
    mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    // This screen was built by the front end, so the mScreen of the base fixture stays null in
    // this test.
    auto* screen = dynamic_cast<CCardManagement*>(mManager.GetCurrentScreen());
    ASSERT_NE(screen, nullptr);
    // Showing the screen loads nothing yet. The preload needs frames to run, which come next.
    EXPECT_EQ(MapSetCount(), 0);

    mHarness.RunFrames(3);
    EXPECT_EQ(mManager.GetCurrentScreen(), screen) << "the loading screen has ended";
    EXPECT_EQ(gConnectState, 2);
    EXPECT_EQ(MapSetCount(), static_cast<int>(CCardManagement::kPreloadMapSets.size()));
    // More frames on the same screen must not load the sets a second time.
    mHarness.RunFrames(5);
    EXPECT_EQ(MapSetCount(), static_cast<int>(CCardManagement::kPreloadMapSets.size())) << "once per screen";

    // The next screen gets the front end's own two mapsets back.
    mManager.CloseAllScreens();
    EXPECT_EQ(MapSetCount(), 2);
}
} // namespace
