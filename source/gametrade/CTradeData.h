#pragma once
// The market's model, gTradeData: the request runner's state, the browse page and search, my
// trades and my offers, the current trade record every submission sends, the player's resources
// and cards as the trade server reported them, and the resource price list. Created by the market
// browser or the item shop, whichever needs it first; filled by the trade client's replies;
// deleted with the trade client by its owner. Main thread only.
#include "corvalib/Io/WSlkImage.h"
#include "source/gametrade/CTradeEntry.h"
#include "source/gametrade/ResourcePriceList.h"
#include "source/sharedNetwork/CardArmy.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// One of my trades with the offers received on it; owns its offer block.
struct MyTradeEntry
{
    int32_t mNumOffers = 0;
    CTradeEntry mTrade;
    std::unique_ptr<CTradeEntry[]> mOfferList; // mNumOffers entries, or none
};

class CTradeData
{
public:
    static constexpr size_t kSearchStringSize = 64;

    // Every number 0, lists empty, a new current record; loads the price list (a missing or
    // short file is logged and leaves none).
    CTradeData();
    ~CTradeData();
    CTradeData(const CTradeData&) = delete;
    CTradeData& operator=(const CTradeData&) = delete;

    // At most 63 bytes and the NUL; null logs "SearchString".
    void SetSearchString(const char* text);
    void SetCurrentTrade(const TradeRecord& record) { mCurrentTrade = record; }
    uint32_t GetTradeData() const { return mActionId; }
    // Null outside 0..mNumMyTrades-1.
    MyTradeEntry* GetMyTrade(int32_t index);
    // Frees the old list; n fresh entries when n > 0 (none for n <= 0).
    void SetNumMyTrades(int32_t count);
    int32_t GetFreeCards(int32_t cardType) const;
    int32_t GetBoundCards(int32_t cardType) const;
    // Copies of element 2i (the trade) and 2i+1 (the offer) of mMyOffersList; an index outside
    // 0..mNumMyOffers-1 logs "index >= 0 && index < mNumMyOffers" and gives an empty entry.
    CTradeEntry GetOfferedTrade(int32_t index) const;
    CTradeEntry GetOffer(int32_t index) const;
    const ResourcePriceList* GetPriceList() const { return mPriceList; }

    uint8_t mLoggedIn = 0; // the trade client's login answer (message 16) lands here
    std::vector<CTradeEntry> mTradesAvailableList;
    int32_t mRequestState = 0;
    int32_t mNumMyTrades = 0;
    int32_t mNumMyOffers = 0;
    char mSearchString[kSearchStringSize] = {};
    uint32_t mServerTime = 0;
    uint32_t mNextPageCode = 0;
    uint16_t mFirstIndex = 0;
    uint16_t mLastIndex = 0;
    uint32_t mTotalTrades = 0;
    uint32_t mSearchFlags = 0;
    uint32_t mActionId = 0;
    uint32_t mActionSubId = 0;
    TradeRecord mCurrentTrade;
    int32_t mRequestType = 0;
    int32_t mFood = 0;
    int32_t mGold = 0;
    int32_t mStone = 0;
    int32_t mWood = 0;
    uint32_t mBoosterPacks = 0;
    uint32_t mEventTickets = 0;
    std::unique_ptr<MyTradeEntry[]> mMyTradesList; // mNumMyTrades entries, or none
    std::vector<CTradeEntry> mMyOffersList;        // pairs: the trade, then the offer
    std::map<uint32_t, bool> mSearchCardTypes;     // card type -> included in the search
    CardArmy mArmy; // kUnassigned the free count, kBound the bound count

private:
    WSlkImage mPriceImage;
    const ResourcePriceList* mPriceList = nullptr; // in mPriceImage
};

extern CTradeData* gTradeData;
// Set by the trade client when it finds its login result cleared: the market logs in again.
extern uint8_t gTradeLogInAgain;
