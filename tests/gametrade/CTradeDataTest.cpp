/*
 * Checks the market data holder on its own: its price list from disk, the player's trades and
 * offers by index, the search string's limit and the card counts. Files are written with the tool
 * writers and read back through the real loaders, and refused arguments are recognised by what
 * they leave in the log.
 */
#include "source/gametrade/CTradeData.h"

#include "source/sharedNetwork/CCardList.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/PriceListWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class TradeDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }
    void TearDown() override { gCardList = nullptr; }
};
} // namespace

TEST_F(TradeDataTest, PriceListIsReadFromItsFile)
{
    {
        // This object looks before the file is written and is destroyed again, so the one below
        // does its own read.
        CTradeData missing;
        EXPECT_EQ(missing.GetPriceList(), nullptr);
    }
    ResourcePriceList prices{};
    prices.mSaleRates[1] = 10;
    prices.mCardSaleFraction = 0.5f;
    prices.mPurchaseRates[3] = 36;
    prices.mResourceStep = 25;
    ASSERT_TRUE(PriceListWriter(prices).Save(kResourcePriceListFile));
    CTradeData data;
    ASSERT_NE(data.GetPriceList(), nullptr);
    EXPECT_EQ(data.GetPriceList()->mSaleRates[1], 10);
    EXPECT_FLOAT_EQ(data.GetPriceList()->mCardSaleFraction, 0.5f);
    EXPECT_EQ(data.GetPriceList()->mPurchaseRates[3], 36);
    EXPECT_EQ(data.GetPriceList()->mResourceStep, 25);
}

TEST_F(TradeDataTest, MyTradesAndOffersByIndex)
{
    CTradeData data;
    EXPECT_EQ(data.GetMyTrade(0), nullptr);
    data.SetNumMyTrades(2);
    EXPECT_NE(data.GetMyTrade(1), nullptr);
    EXPECT_EQ(data.GetMyTrade(-1), nullptr);
    EXPECT_EQ(data.GetMyTrade(2), nullptr);
    EXPECT_EQ(data.GetMyTrade(1)->mNumOffers, 0);
    data.SetNumMyTrades(0);
    EXPECT_EQ(data.mNumMyTrades, 0);
    EXPECT_EQ(data.mMyTradesList, nullptr);
    EXPECT_EQ(data.GetMyTrade(0), nullptr);

    // An offer index out of range still gives a usable entry with id 0 and logs the failed check,
    // where GetMyTrade returns null.
    EXPECT_EQ(data.GetOffer(0).GetRecord().mId, 0u);
    EXPECT_NE(ReadLog().find("index >= 0 && index < mNumMyOffers"), std::string::npos);

    data.SetSearchString(std::string(80, 'x').c_str());
    // 80 characters are cut to 63.
    EXPECT_EQ(std::string(data.mSearchString), std::string(63, 'x'));
    data.SetSearchString(nullptr);
    EXPECT_NE(ReadLog().find("SearchString"), std::string::npos);
}

TEST_F(TradeDataTest, CardsThatCanBeGivenAreFreeMinusBound)
{
    CardListWriter writer;
    CardWriterEntry card;
    card.mName = "Pikeman";
    card.Values().Type = 4;
    card.Values().status = kCardStatusOffered;
    writer.AddCard(card);
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    CCardList cards;
    ASSERT_TRUE(cards.Load());
    // The global points at a local list, so TearDown clears it.
    gCardList = &cards;
    CTradeData data;
    data.mArmy.SetCount(CardArmy::kUnassigned, 4, 3);
    data.mArmy.SetCount(CardArmy::kBound, 4, 5);
    EXPECT_EQ(data.GetFreeCards(4), 3);
    EXPECT_EQ(data.GetBoundCards(4), 5);
    // Free and bound are counted separately, so the difference can go below zero: 3 - 5 = -2.
    EXPECT_EQ(data.GetFreeCards(4) - data.GetBoundCards(4), -2);
    EXPECT_EQ(data.GetBoundCards(99), 0);
}
