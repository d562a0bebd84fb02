/*
 * Holds the market's shared state between requests and guards access to its lists. The constructor
 * loads the price list and the destructor withdraws the login byte from the trade client. The
 * accessors check indices against the stored counts, so a caller gets null or an empty entry for a
 * bad index.
 */
#include "source/gametrade/CTradeData.h"

#include "source/sharedNetwork/CTradeNetIOClient.h"

#include "corvalib/Debug/WLog.h"

#include <cstring>

CTradeData* gTradeData = nullptr;
uint8_t gTradeLogInAgain = 0;

CTradeData::CTradeData()
{
    // mPriceList is set only when the file is at least as large as the struct, so reading its
    // fields stays inside the image. It points into mPriceImage and is valid only while that stays
    // loaded.
    if (!mPriceImage.Load(kResourcePriceListFile, false))
        LogMessage("Market: no price list \"%s\"\n", kResourcePriceListFile);
    else if (mPriceImage.GetLength() < static_cast<int32_t>(sizeof(ResourcePriceList)))
    {
        LogMessage("Market: price list refused, %d bytes\n", mPriceImage.GetLength());
        mPriceImage.Free();
    }
    else
        mPriceList = static_cast<const ResourcePriceList*>(mPriceImage.GetData());
}

// The byte is withdrawn only if the client still points at this object's own mLoggedIn; a pointer
// set by someone else is left alone.
CTradeData::~CTradeData()
{
    // The trade client's login answer lands here between requests too: not once the data is gone.
    if (gTradeClient != nullptr && gTradeClient->GetResultByte(NETMESS_LOGIN_OK) == &mLoggedIn)
        gTradeClient->SetResultByte(NETMESS_LOGIN_OK, nullptr);
}

void CTradeData::SetSearchString(const char* text)
{
    WASSERT_TEXT(text != nullptr, "SearchString");
    if (text == nullptr)
        return;
    // A 70-byte text is cut to 63 bytes, with the NUL at index 63.
    const size_t length = strnlen(text, kSearchStringSize - 1);
    std::memcpy(mSearchString, text, length);
    mSearchString[length] = 0;
}

MyTradeEntry* CTradeData::GetMyTrade(int32_t index)
{
    if (!mMyTradesList || index < 0 || index >= mNumMyTrades)
        return nullptr;
    return &mMyTradesList[static_cast<size_t>(index)];
}

void CTradeData::SetNumMyTrades(int32_t count)
{
    // Pointers obtained earlier from GetMyTrade dangle after this, even when the count is
    // unchanged.
    mMyTradesList.reset();
    mNumMyTrades = count > 0 ? count : 0;
    if (mNumMyTrades > 0)
        mMyTradesList = std::make_unique<MyTradeEntry[]>(static_cast<size_t>(mNumMyTrades));
}

int32_t CTradeData::GetFreeCards(int32_t cardType) const
{
    return mArmy.GetUnassigned(cardType);
}

int32_t CTradeData::GetBoundCards(int32_t cardType) const
{
    return mArmy.GetBound(cardType);
}

CTradeEntry CTradeData::GetOfferedTrade(int32_t index) const
{
    const bool valid = index >= 0 && index < mNumMyOffers;
    WASSERT_TEXT(valid, "index >= 0 && index < mNumMyOffers");
    // Index 2 reads element 4 here and element 5 in GetOffer. The size check covers a list shorter
    // than mNumMyOffers promises.
    const size_t at = static_cast<size_t>(index) * 2;
    return valid && at < mMyOffersList.size() ? mMyOffersList[at] : CTradeEntry();
}

CTradeEntry CTradeData::GetOffer(int32_t index) const
{
    const bool valid = index >= 0 && index < mNumMyOffers;
    WASSERT_TEXT(valid, "index >= 0 && index < mNumMyOffers");
    const size_t at = static_cast<size_t>(index) * 2 + 1;
    return valid && at < mMyOffersList.size() ? mMyOffersList[at] : CTradeEntry();
}
