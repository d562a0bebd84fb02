/*
 * Drives the market's advanced search dialog, which shows two card lists: the cards available
 * ('sttb') and those chosen as criteria ('cttb'). A test opens the dialog for a nation's faction,
 * sends it the commands that clicks, buttons and the wheel would send, and reads the lists back
 * from the tables. Accepting or cancelling ends in a report to the browser, recorded here, while
 * the chosen cards travel through the shared gTradeData->mSearchCardTypes. The input focus is
 * shared state too: a click and the wheel act on the list that holds it.
 */
#include "source/gametrade/CTradeAdvancedSearch.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "tests/gametrade/TradePageFixture.h"

#include <gtest/gtest.h>

namespace
{
TEST(TradeAdvancedSearchFaction, TheNationsHighestFactionBitPicksTheButton)
{
    struct Case
    {
        uint32_t factionByte;
        int32_t index;
    };
    // The index is the place of the highest set bit: 16 | 2 is 18, whose top bit 16 gives 4, and
    // the lower bit 2 is ignored. Both 0 and 1 give 0, and 128 is held at 6, the last button.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 6}, {16 | 2, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CTradeAdvancedSearch::FactionIndexOf(c.factionByte), c.index) << c.factionByte;
}

// The dialog with its reports to the browser recorded.
class RecordingSearch final : public CTradeAdvancedSearch
{
public:
    RecordingSearch() : CTradeAdvancedSearch(nullptr) {}
    // Replaces the report to the browser, so the dialog runs without one and stays open after an
    // accept; a test can go on with it and read the reports in order.
    void ReportToSuper(int32_t value) override { mReports.push_back(value); }
    std::vector<int32_t> mReports;
};

class TradeAdvancedSearchTest : public TradePageTest
{
protected:
    // The faction must be set before the dialog is made, since the button it opens on follows from
    // it.
    RecordingSearch& OpenSearch(uint8_t faction)
    {
        mNation.mValue16 = faction;
        return ShowPage(new RecordingSearch(), CTradeAdvancedSearch::kLayout);
    }
    WTable* Table(int32_t id) const { return dynamic_cast<WTable*>(mPage->FindChildByID(id)); }
    // The card types a list shows, top down.
    std::vector<int32_t> Listed(int32_t tableId) const
    {
        std::vector<int32_t> types;
        // A missing table leaves rows at 0 and gives an empty list, the same as a table without
        // cards.
        WTable* table = Table(tableId);
        int columns = 0;
        int rows = 0;
        if (table != nullptr)
            table->GetDimensions(&columns, &rows);
        for (int row = 0; row < rows; ++row)
        {
            WTableCell cell;
            if (table->GetCell(0, row, &cell) && cell.graphic != nullptr)
                types.push_back(cell.graphic->GetID());
        }
        return types;
    }
    // A click on the row of a card in a list, which holds the input focus.
    void ClickCard(int32_t tableId, int32_t type)
    {
        // Rows move up as cards leave a list, so the row is looked up anew for each click. It
        // matches the index in Listed only while each row has a graphic, because Listed skips rows
        // without one.
        const std::vector<int32_t> types = Listed(tableId);
        const auto at = std::find(types.begin(), types.end(), type);
        ASSERT_NE(at, types.end()) << type;
        // The command carries a row but no table, so the focus has to be set first: it tells the
        // dialog which list was clicked.
        WCommander::SwitchTarget(Table(tableId));
        WTableSelection cell;
        cell.mRow = static_cast<int16_t>(at - types.begin());
        mPage->HandleCommand(WTable::kCmdSelectionChanged, &cell);
    }
    bool Selected(int32_t id) const
    {
        auto* button = dynamic_cast<WGraphic*>(mPage->FindChildByID(id));
        return button != nullptr && button->IsSelected();
    }
};

std::vector<int32_t> AllCards()
{
    std::vector<int32_t> types;
    for (const TestCard& card : kCards)
        types.push_back(card.type);
    return types;
}
} // namespace

TEST_F(TradeAdvancedSearchTest, ACardMovesBetweenTheListsAndAChangedChoiceRidesOnTheSearch)
{
    auto& search = OpenSearch(1); // Light, the sample cards' faction
    EXPECT_EQ(search.GetFactionIndex(), 0);
    EXPECT_TRUE(Selected('ltbt'));
    EXPECT_EQ(Listed('sttb'), AllCards());
    EXPECT_TRUE(Listed('cttb').empty());

    // Unchanged: back to the browser without a search.
    Command(WMenuScreen::kCmdAccept, 0);
    EXPECT_EQ(search.mReports, std::vector<int32_t>{0});

    ClickCard('sttb', 3);
    EXPECT_EQ(Listed('cttb'), std::vector<int32_t>{3});
    const std::vector<int32_t> available = Listed('sttb');
    EXPECT_EQ(std::count(available.begin(), available.end(), 3), 0);
    // The market's stored choice was empty and the dialog's now holds card 3, so this accept
    // reports a search and writes the choice back.
    Command(WMenuScreen::kCmdAccept, 0);
    EXPECT_EQ(search.mReports.back(), WMenuScreen::kCmdAccept);
    EXPECT_EQ(gTradeData->mSearchCardTypes, (std::map<uint32_t, bool>{{3, true}}));

    // Added and removed again: an entry with flag 0 differs from none.
    ClickCard('sttb', 5);
    ClickCard('cttb', 5);
    EXPECT_EQ(Listed('cttb'), std::vector<int32_t>{3});
    EXPECT_EQ(Listed('sttb').size(), std::size(kCards) - 1);
    // The lists look as they did at the last accept, but the dialog now holds {3: true, 5: false}
    // against the stored {3: true}, and that counts as a change.
    Command(WMenuScreen::kCmdAccept, 0);
    EXPECT_EQ(search.mReports.back(), WMenuScreen::kCmdAccept);
    EXPECT_EQ(gTradeData->mSearchCardTypes, (std::map<uint32_t, bool>{{3, true}, {5, false}}));

    // Back leaves the market's choice as it is.
    ClickCard('cttb', 3);
    Command(WMenuScreen::kCmdCancel, 0);
    EXPECT_EQ(search.mReports.back(), 0);
    EXPECT_EQ(gTradeData->mSearchCardTypes.at(3), true);
}

TEST_F(TradeAdvancedSearchTest, TheFactionButtonsChooseTheAvailableCards)
{
    struct Case
    {
        uint8_t nationFaction;
        int32_t openedOn;
        // The index into kFactionIds, which is what the faction command carries, while openedOn is
        // a button's id.
        int32_t button;
        std::vector<int32_t> listed;
    };
    const Case cases[] = {
        {16, 'mcbt', 0, AllCards()},  // Machines, then Light
        {64, 'cmbt', 1, {}},          // neutral: all factions, then Nature
        {1, 'ltbt', 6, {}},           // the sample cards are of Light alone, not of all seven
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nationFaction);
        auto& search = OpenSearch(c.nationFaction);
        EXPECT_TRUE(Selected(c.openedOn));
        Command(CTradeAdvancedSearch::kCmdFaction, c.button);
        EXPECT_EQ(search.GetFactionIndex(), c.button);
        EXPECT_FALSE(Selected(c.openedOn));
        EXPECT_TRUE(Selected(CTradeAdvancedSearch::kFactionIds[static_cast<size_t>(c.button)]));
        EXPECT_EQ(Listed('sttb'), c.listed);
        // A short list hides its slider.
        EXPECT_FALSE(mPage->FindChildByID('stsg')->IsVisible());
        // The next case needs a market without this one's state. The pages go first, while the
        // globals they use still exist, and the pointers are set to null so that nothing is left
        // dangling.
        TearDownPages();
        delete gTradeData;
        gTradeData = nullptr;
        delete gTradeClient;
        gTradeClient = nullptr;
    }
}

TEST_F(TradeAdvancedSearchTest, TheLayoutHoldsEveryIdTheDialogFinds)
{
    const size_t logged = dialogtest::ReadLog().size();
    OpenSearch(1);
    std::vector<int32_t> ids = {'stsl', 'ctsl', 'stsv', 'ctsv', 'sttb', 'cttb', 'stsg', 'ctsg'};
    ids.insert(ids.end(), CTradeAdvancedSearch::kFactionIds.begin(), CTradeAdvancedSearch::kFactionIds.end());
    for (const int32_t id : ids)
        EXPECT_NE(mPage->FindChildByID(id), nullptr) << id;
    const std::string log = dialogtest::ReadLog().substr(logged);
    // Searching with both quotes keeps 'slider' from matching 'sliderGroup'.
    for (const char* name : {"container", "slider", "view", "table", "sliderGroup", "factionButton", "troopIcon",
                             "textBox", "rowData"})
        EXPECT_EQ(log.find(std::string("'") + name + "'"), std::string::npos) << name;
}

TEST_F(TradeAdvancedSearchTest, ScrollButtonsTheWheelAndTheSlidersMoveOnlyTheirOwnList)
{
    ASSERT_NO_FATAL_FAILURE(WriteCardRange(60));
    auto& search = OpenSearch(1);
    // Half of the cards become criteria, so that both lists outgrow their views.
    for (int32_t type = 1; type <= 30; ++type)
        ClickCard('sttb', type);
    ASSERT_EQ(Listed('cttb').size(), 30u);
    // Every row keeps its layout's height.
    WGraphic2DGroup* const row = WMenuScreen::LoadPanesFitted(CTradeAdvancedSearch::kRowLayout, nullptr);
    ASSERT_NE(row, nullptr);
    const float rowHeight = row->GetHeightf();
    delete row;
    for (const int32_t table : {'sttb', 'cttb'})
        for (int index = 0; index < 30; ++index)
            ASSERT_FLOAT_EQ(Table(table)->GetRowHeight(index), rowHeight) << "row " << index;
    ASSERT_TRUE(mPage->FindChildByID('stsg')->IsVisible());
    ASSERT_TRUE(mPage->FindChildByID('ctsg')->IsVisible());
    auto* cardView = dynamic_cast<WScrollView*>(mPage->FindChildByID('stsv'));
    auto* criteriaView = dynamic_cast<WScrollView*>(mPage->FindChildByID('ctsv'));
    ASSERT_NE(cardView, nullptr);
    ASSERT_NE(criteriaView, nullptr);
    // Both sliders have the id 'scon', so each has to be looked up inside its own container.
    const auto sliderIn = [this](int32_t container) {
        return dynamic_cast<WSlider*>(mPage->FindChildByID(container)->FindChildByID('scon'));
    };
    WSlider* cards = sliderIn('stsl');
    WSlider* criteria = sliderIn('ctsl');
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(criteria, nullptr);
    // The steps below scroll as far as 150; a shorter range would stop them early and spoil the
    // expected offsets.
    ASSERT_GE(cards->GetMaximum(), 150);
    ASSERT_GE(criteria->GetMaximum(), 150);
    cards->SetValue(0);
    criteria->SetValue(0);
    // The wheel acts on the list with the focus, and with a null target on neither. Negative steps
    // turn it down, each by 50 units.
    const auto wheel = [&](WGraphic* over, int32_t steps) {
        WCommander::SwitchTarget(dynamic_cast<WCommander*>(over));
        WInputEventData data;
        data.mCode = steps;
        return search.HandleInputEvent(kInputWheel, data);
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        float cardOffset;
        float criteriaOffset;
    };
    // Each step starts where the last one ended. The criteria stand at -50 when the wheel turns
    // two steps down, so they end at -50 - 2 x 50 = -150, and the slider then puts them at -70, no
    // multiple of a step.
    const Step steps[] = {
        {"down on the available cards", [&] { Command(CTradeAdvancedSearch::kCmdScrollDown, 0); }, -50.0f, 0.0f},
        {"down on the criteria", [&] { Command(CTradeAdvancedSearch::kCmdScrollDown, 1); }, -50.0f, -50.0f},
        {"up twice on the available cards, held at the top",
         [&] {
             Command(CTradeAdvancedSearch::kCmdScrollUp, 0);
             Command(CTradeAdvancedSearch::kCmdScrollUp, 0);
         },
         0.0f, -50.0f},
        {"the wheel down two steps over the criteria", [&] { wheel(Table('cttb'), -2); }, 0.0f, -150.0f},
        {"the wheel over the available cards", [&] { wheel(Table('sttb'), -1); }, -50.0f, -150.0f},
        {"the wheel over neither", [&] { wheel(nullptr, -1); }, -50.0f, -150.0f},
        {"the criteria slider dragged",
         [&] {
             criteria->SetValue(70);
             search.ListenToMessage(2002, nullptr);
         },
         -50.0f, -70.0f},
    };
    for (const Step& step : steps)
    {
        step.act();
        EXPECT_EQ(cardView->GetScrollOffsetY(), step.cardOffset) << step.what;
        EXPECT_EQ(criteriaView->GetScrollOffsetY(), step.criteriaOffset) << step.what;
        // View and slider have to agree after every step, whatever caused the scrolling: the
        // offset is the slider's value negated.
        EXPECT_EQ(cardView->GetScrollOffsetY(), -static_cast<float>(cards->GetValue())) << step.what;
        EXPECT_EQ(criteriaView->GetScrollOffsetY(), -static_cast<float>(criteria->GetValue())) << step.what;
    }
    // Scrolled to the end and one more: held at the bottom.
    for (int i = 0; i < 100; ++i)
        Command(CTradeAdvancedSearch::kCmdScrollDown, 0);
    EXPECT_EQ(cards->GetValue(), cards->GetMaximum());
    // Other input is taken and dropped.
    WInputEventData key;
    key.mCode = 'a';
    EXPECT_EQ(search.HandleInputEvent(kInputKeyDown, key), 1);
    WCommander::SwitchTarget(nullptr);
}
