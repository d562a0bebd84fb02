#include "source/gametrade/CTradeAdvancedSearch.h"

#include "corvalib/Graphics/WTable.h"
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
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 6}, {16 | 2, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CTradeAdvancedSearch::FactionIndexOf(c.factionByte), c.index) << c.factionByte;
}

// The dialog with its reports to the browser recorded.
class RecordingSearch final : public CTradeAdvancedSearch
{
public:
    RecordingSearch() : CTradeAdvancedSearch(nullptr) {}
    void ReportToSuper(int32_t value) override { mReports.push_back(value); }
    std::vector<int32_t> mReports;
};

class TradeAdvancedSearchTest : public TradePageTest
{
protected:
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
        const std::vector<int32_t> types = Listed(tableId);
        const auto at = std::find(types.begin(), types.end(), type);
        ASSERT_NE(at, types.end()) << type;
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
    Command(WMenuScreen::kCmdAccept, 0);
    EXPECT_EQ(search.mReports.back(), WMenuScreen::kCmdAccept);
    EXPECT_EQ(gTradeData->mSearchCardTypes, (std::map<uint32_t, bool>{{3, true}}));

    // Added and removed again: an entry with flag 0 differs from none.
    ClickCard('sttb', 5);
    ClickCard('cttb', 5);
    EXPECT_EQ(Listed('cttb'), std::vector<int32_t>{3});
    EXPECT_EQ(Listed('sttb').size(), std::size(kCards) - 1);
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
    for (const char* name : {"container", "slider", "view", "table", "sliderGroup", "factionButton", "troopIcon",
                             "textBox", "rowData"})
        EXPECT_EQ(log.find(std::string("'") + name + "'"), std::string::npos) << name;
}
