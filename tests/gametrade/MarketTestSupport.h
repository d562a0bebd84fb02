#pragma once
// What the market pages' tests share: trade records to post, a fixture beside a fake trade server
// on loopback, and putting back the program-wide state a market test set.
#include "corvalib/Io/WInput.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/game/CGameSettings.h"
#include "source/gametrade/CTradeBase.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/TradeRecord.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/FakeTradeServer.h"
#include "tools/writers/CardListWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// A trade of the first two offered and the first two wanted items, posted at `postTime`.
inline TradeRecord TradeOf(std::vector<TradeItem> offered, std::vector<TradeItem> wanted, uint32_t postTime = 0)
{
    TradeRecord record;
    for (size_t i = 0; i < offered.size() && i < 2; ++i)
        record.mOffered[i] = offered[i];
    for (size_t i = 0; i < wanted.size() && i < 2; ++i)
        record.mWanted[i] = wanted[i];
    record.mPostTime = postTime;
    return record;
}

// The login, the nation, the settings and card table pointers, and the market's shared state
// (filters as `savedFilters` holds them unless it is empty, flags, progress, input blocks).
inline void PutBackMarketGlobals(const std::vector<uint8_t>& savedFilters)
{
    delete gUserInfo;
    gUserInfo = nullptr;
    gpCurrNationRef = nullptr;
    gGameSettings = nullptr;
    gCardList = nullptr;
    if (!savedFilters.empty())
        std::copy(savedFilters.begin(), savedFilters.end(), gTradeFilters);
    gTradeCardsChanged = false;
    gTradeProgress = 0.0f;
    gKeyboardInputBlocked = false;
    gMouseInputBlocked = false;
}

// A market test beside a fake trade server on loopback. TearDown closes the market's client and
// data, stops the server and puts back every global the market test set.
class MarketServerTest : public DialogTest
{
protected:
    // The market's filters saved and reset, the trade client's settings pointing at a fresh
    // listening server, and nation 7 logged in; the caller adds the frame that services the server.
    void SetUpMarket()
    {
        mSavedFilters.assign(std::begin(gTradeFilters), std::end(gTradeFilters));
        ResetTradeFilters();
        mSettings.SetDefaults();
        std::strcpy(mSettings.mTradeServerIP, "127.0.0.1");
        gGameSettings = &mSettings;
        WNetStartUp();
        mServer = std::make_unique<FakeTradeServer>();
        ASSERT_TRUE(mServer->IsListening());
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Trade, mServer->GetPort());
        gUserInfo = new UserInfo();
        mNation.mUIDcode = 7;
        gpCurrNationRef = &mNation;
    }
    // The writer's cards saved as the card table and loaded as the program's.
    void LoadCards(CardListWriter& writer)
    {
        ASSERT_TRUE(writer.Save("cards/card_list.slb"));
        mCards = std::make_unique<CCardList>();
        ASSERT_TRUE(mCards->Load());
        gCardList = mCards.get();
    }
    // The market's client and data gone, so the next market opened starts afresh.
    static void DeleteMarketClientAndData()
    {
        delete gTradeData;
        gTradeData = nullptr;
        delete gTradeClient;
        gTradeClient = nullptr;
    }
    void TearDown() override
    {
        DeleteMarketClientAndData();
        mServerFrames.reset();
        mServer.reset();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Trade, 0);
        WNetShutDown();
        PutBackMarketGlobals(mSavedFilters);
        mCards.reset();
        DialogTest::TearDown();
    }

    std::unique_ptr<FakeTradeServer> mServer;
    std::unique_ptr<WCycleUpdater> mServerFrames;
    std::unique_ptr<CCardList> mCards;
    std::vector<uint8_t> mSavedFilters;
    CGameSettings mSettings;
    NationInfo mNation;
};
