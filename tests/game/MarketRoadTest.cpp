// The market through the program: the demo nation's stronghold holds the market, whose button
// opens the market browser on the realm's trades, where one is bought out.
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "source/game/CBuilding.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "tests/game/DemoNationRoad.h"

#include <gtest/gtest.h>

namespace
{
class MarketRoadTest : public DemoNationRoadFixture
{
protected:
    static CDomainHud* Hud() { return dynamic_cast<CDomainHud*>(gDomainHud); }
    static CTradeScreen* Browser() { return Hud() != nullptr ? dynamic_cast<CTradeScreen*>(Hud()->GetTopDialog()) : nullptr; }
    static std::string Totals()
    {
        CTradeScreen* browser = Browser();
        auto* text = browser != nullptr ? dynamic_cast<WTextBox*>(browser->FindChildByID('tolb')) : nullptr;
        char buffer[64] = {};
        if (text != nullptr)
            text->GetText(buffer, sizeof buffer);
        return buffer;
    }
    static int Rows()
    {
        CTradeScreen* browser = Browser();
        int columns = 0;
        int rows = 0;
        if (browser != nullptr && browser->GetTable() != nullptr)
            browser->GetTable()->GetDimensions(&columns, &rows);
        return rows;
    }
    void ClickInBrowser(int32_t id)
    {
        mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(Browser()); }, id);
    }

    // Clicks the stronghold where it stands in the window.
    void SelectTheStronghold()
    {
        CVeskDomain* const domain = Domain();
        ASSERT_TRUE(domain->FocusBuildingOfKind('Sthd', false));
        PlacePointer(kWidth / 2, kHeight / 2);
        RunFrames(20);
        const CBuilding* stronghold = domain->PickBuilding(kWidth / 2, kHeight / 2);
        ASSERT_NE(stronghold, nullptr) << "the stronghold under the window's centre";
        mPlayer.AddClick(kWidth / 2, kHeight / 2);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        ASSERT_TRUE(RunUntil([&] { return domain->GetSelectedBuilding() == stronghold; }, 50)) << "a click selects it";
    }
};
} // namespace

TEST_F(MarketRoadTest, TheStrongholdsMarketButtonOpensTheRealmsTradesOneIsBoughtOutAndLeavingEndsTheMarket)
{
    mRealm.GetTradeServer().AddSampleTrades();
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    // The realm's buildings stand finished: each reports its type's full hit points.
    std::deque<CBuilding>* const buildings = Domain()->GetNation()->GetTerritoryBuildings(false, 0);
    ASSERT_NE(buildings, nullptr);
    EXPECT_GE(buildings->size(), 2u);
    for (const CBuilding& building : *buildings)
    {
        const float full = GetBuildingFullHitPoints(building.GetInfo().type);
        EXPECT_GT(full, 0.0f);
        EXPECT_GE(building.GetInfo().hitPoints, full) << "type " << int(building.GetInfo().type);
    }
    ASSERT_NO_FATAL_FAILURE(SelectTheStronghold());

    mPlayer.AddPause(2);
    mPlayer.AddClickOn('btnA');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Browser() != nullptr; }, 200)) << "the market button opens the market";
    ASSERT_TRUE(RunUntil([] { return Rows() > 0 && !Browser()->IsBusy(); }, 600)) << "the first page of trades";
    EXPECT_EQ(Rows(), 20);
    EXPECT_EQ(Totals(), "1 - 20  of 45");
    RunFrames(10);
    SaveShot("market_browse.bmp");

    // The first trade bought out: a click on its row, Buy out, Yes; OK once the news shows.
    ShownAnswerer news(
        mPlayer,
        [] {
            auto* body = gRootGraphic != nullptr ? dynamic_cast<WTextBox*>(gRootGraphic->FindChildByID(kMessageBodyId))
                                                 : nullptr;
            char text[128] = {};
            if (body == nullptr || !body->IsShown())
                return false;
            body->GetText(text, sizeof text);
            return std::string(text).find("omplete") != std::string::npos;
        },
        kMessageButton0Id);
    mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(Browser()); }, 'trtb', 30.0f, 10.0f);
    mPlayer.AddPause(2);
    ClickInBrowser('bobt');
    mPlayer.AddPause(5);
    mPlayer.AddClickOn(kMessageButton0Id + 1);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return Totals() == "1 - 20  of 44"; }, 300)) << Totals();
    EXPECT_EQ(news.mShown, 1) << "Transaction Complete";
    EXPECT_EQ(mRealm.GetTradeServer().GetTradeCount(), 44) << "the realm has the buyout";

    ClickInBrowser('pgla');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return Totals() == "41 - 44  of 44"; }, 300)) << Totals();
    EXPECT_EQ(Rows(), 4);
    SaveShot("market_last_page.bmp");

    // Leaving: the domain server hears that the market closed.
    const size_t exits = mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kExitTrade).size();
    ClickInBrowser('exbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return Browser() == nullptr; }, 200)) << "the exit button closes the market";
    EXPECT_TRUE(RunUntil([&] { return mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kExitTrade).size() > exits; }, 100));
}
