/*
 * Builds the trade server's requests and keeps the session state that their answers change. A
 * request is written as little fixed-offset fields after a leading packet id, either in a local
 * array or in the shared gPacketBuffer, and goes out through Send before that buffer is used
 * again. Answers come back through HandlePacket, which calls Raise to set the byte lent for a
 * result code. The record writer and readers here are shared with the handlers, so both directions
 * must keep the same offsets.
 */
#include "source/sharedNetwork/CTradeNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/NetPacketReader.h"
#include "source/sharedNetwork/NetText.h"

#include <cstring>
#include <utility>

CTradeNetIOClient* gTradeClient = nullptr;

namespace
{
constexpr int32_t kBrowseFixed = 20;
constexpr int32_t kMyTradeOffersSize = 16;

// Fills 24 bytes: the first item at 0 and the second at 12, each as id, type and count.
void WriteItems(uint8_t* out, const TradeItem (&items)[2])
{
    for (int i = 0; i < 2; ++i)
    {
        BytesWriteU32(out + 12 * i, items[i].mId);
        BytesWriteU32(out + 12 * i + 4, items[i].mType);
        BytesWriteU32(out + 12 * i + 8, items[i].mCount);
    }
}

void ReadItems(const uint8_t* in, TradeItem (&items)[2])
{
    for (int i = 0; i < 2; ++i)
        items[i] = TradeItem{BytesReadU32(in + 12 * i), BytesReadU32(in + 12 * i + 4), BytesReadU32(in + 12 * i + 8)};
}
} // namespace

int32_t WriteTradeRecord(const TradeRecord& record, uint8_t* out)
{
    // Clearing first supplies the bytes not written below: 61 to 63, the note's terminator and the
    // five bytes after it. A 10-byte note thus gives a record of 64 + 10 + 1 + 5 = 80 bytes.
    std::memset(out, 0, kTradeRecordFixed + kTradeNoteMax + 1);
    BytesWriteU32(out, record.mId);
    BytesWriteU32(out + 4, record.mPostTime);
    BytesWriteU32(out + 8, record.mFaction);
    WriteItems(out + 12, record.mOffered);
    WriteItems(out + 36, record.mWanted);
    out[60] = record.mAcceptOffers ? 1 : 0;
    const size_t note = NetWriteUtf8(out + kTradeNoteAt, kTradeNoteMax + 1, std::u16string_view(record.mNote));
    return static_cast<int32_t>(note) + kTradeRecordFixed;
}

// Leaves the note and both reference values of `out` as they were. The faction travels as 32 bits,
// but only its low byte is kept.
void ReadTradeRecordFixed(const uint8_t* fixed, TradeRecord& out)
{
    out.mId = BytesReadU32(fixed);
    out.mPostTime = BytesReadU32(fixed + 4);
    out.mFaction = static_cast<uint8_t>(BytesReadU32(fixed + 8));
    ReadItems(fixed + 12, out.mOffered);
    ReadItems(fixed + 36, out.mWanted);
    out.mAcceptOffers = fixed[60] != 0;
}

bool ReadTradeRecord(NetPacketReader& in, TradeRecord& out)
{
    const uint8_t* const fixed = in.ReadBytes(kTradeNoteAt);
    if (fixed == nullptr)
        return false;
    const uint8_t* const note = in.GetCursor();
    // The search covers at most 253 bytes, so the longest accepted note is 252 bytes with its NUL
    // in the last place.
    const size_t room = std::min(static_cast<size_t>(in.GetRemaining()), kTradeNoteMax + 1);
    size_t noteLength = 0;
    while (noteLength < room && note[noteLength] != 0)
        ++noteLength;
    // The record's length follows its note; without a NUL in reach its end is unknown.
    if (noteLength >= room || !in.Skip(static_cast<int64_t>(noteLength) + 1 + 5))
        return false;
    // Filled apart and moved at the end, so a failed read leaves `out` unchanged.
    TradeRecord record;
    ReadTradeRecordFixed(fixed, record);
    record.mNote = NetUtf8ToWide(std::string_view(reinterpret_cast<const char*>(note), noteLength));
    out = std::move(record);
    return true;
}

CTradeNetIOClient::CTradeNetIOClient(std::string host) : CNetIOClient(NetClientKind::Trade, std::move(host))
{
    Connect();
    gIdleTime = 0.0f;
}

CTradeNetIOClient::~CTradeNetIOClient() = default;

void CTradeNetIOClient::SetResultByte(uint32_t code, uint8_t* byte)
{
    // Codes 13 to 22 map to slots 0 to 9; the login result, 16, is slot 3. The lent byte must
    // outlive its registration, since Raise writes through the stored pointer.
    if (code >= NETMESS_OK && code <= NETMESS_TRADE_DELETED)
        mResults[code - NETMESS_OK] = byte;
}

void CTradeNetIOClient::Raise(uint32_t code)
{
    if (code < NETMESS_OK || code > NETMESS_TRADE_DELETED)
        return;
    // The session opens even when no byte is lent for the login result. Raise only ever sets a
    // byte to 1; clearing it is left to others.
    if (code == NETMESS_LOGIN_OK)
        mSessionOpen = true;
    if (uint8_t* const byte = mResults[code - NETMESS_OK])
        *byte = 1;
}

uint8_t CTradeNetIOClient::GetLoginResultFlag() const
{
    const uint8_t* const byte = mResults[NETMESS_LOGIN_OK - NETMESS_OK];
    const uint8_t value = byte != nullptr ? *byte : 0;
    // Asking has a side effect: a missing or zero byte also sets the global log-in-again flag, so
    // this is no plain getter despite being const.
    if (value == 0)
        gTradeLogInAgain = 1;
    return value;
}

void CTradeNetIOClient::LogOut()
{
    if (!mSessionOpen)
        return;
    // Cleared before sending, so a second call returns early and sends no second logout.
    mSessionOpen = false;
    SendInt(PACKET_ID_LOGOUT);
}

void CTradeNetIOClient::ClearLoginResult()
{
    mSessionOpen = false;
    if (uint8_t* const byte = mResults[NETMESS_LOGIN_OK - NETMESS_OK])
        *byte = 0;
}

void CTradeNetIOClient::RequestLogin(const uint32_t (&cookie)[4], uint32_t nationId)
{
    uint8_t body[kServiceLoginSize];
    BuildServiceLoginRecord(body, cookie, nationId);
    LogMessage("Request Login (Trade)\n");
    Send(body, sizeof(body));
    std::memset(body, 0, sizeof(body));
}

// These five carry no arguments. The card request is answered by HandleCardResources, and the
// count and data requests by the matching my-trades and my-offers handlers.
void CTradeNetIOClient::RequestCardResources() { SendInt(kTradeCardResourcesRequest); }
void CTradeNetIOClient::RequestMyTradesCount() { SendInt(kTradeMyTradesCountRequest); }
void CTradeNetIOClient::RequestMyTradesData() { SendInt(kTradeMyTradesData); }
void CTradeNetIOClient::RequestMyOffersCount() { SendInt(kTradeMyOffersCountRequest); }
void CTradeNetIOClient::RequestMyOffersData() { SendInt(kTradeMyOffersData); }

void CTradeNetIOClient::BrowseTrades(uint16_t first, uint16_t last, uint32_t value,
                                     const std::map<uint32_t, bool>& criteria)
{
    // The shared buffer bounds the keys a browse can carry.
    constexpr size_t kMaxKeys = (kPacketBufferSize - kBrowseFixed) / 4;
    uint32_t n = 0;
    std::memset(gPacketBuffer, 0, kBrowseFixed);
    for (const auto& [key, selected] : criteria)
    {
        // Keys beyond the limit are dropped silently, and the count sent covers only those
        // written.
        if (!selected || n >= kMaxKeys)
            continue;
        BytesWriteU32(gPacketBuffer + 16 + 4 * n, key);
        ++n;
    }
    std::memset(gPacketBuffer + 16 + 4 * n, 0, 4);
    BytesWriteU32(gPacketBuffer, kTradeBrowse);
    BytesWriteU16(gPacketBuffer + 4, first);
    // The range is inclusive and goes out as first and count: 10 to 19 is sent as 10 and 10. With
    // three keys the packet is 20 + 12 = 32 bytes.
    BytesWriteU16(gPacketBuffer + 6, static_cast<uint16_t>(last - first + 1));
    BytesWriteU32(gPacketBuffer + 8, value);
    BytesWriteU32(gPacketBuffer + 12, n);
    Send(gPacketBuffer, kBrowseFixed + 4 * static_cast<int32_t>(n));
}

void CTradeNetIOClient::SubmitTrade(const TradeRecord& record, int32_t kind)
{
    switch (kind)
    {
    case 0:
    {
        const int32_t length = WriteTradeRecord(record, gPacketBuffer);
        // The packet id must be written after the record, because it replaces the trade id that
        // WriteTradeRecord put in the first four bytes.
        BytesWriteU32(gPacketBuffer, PACKET_ID_SUBMIT_TRADE_GENERAL);
        Send(gPacketBuffer, length);
        break;
    }
    case 1:
        std::memset(gPacketBuffer, 0, kTradeOfferSize);
        BytesWriteU32(gPacketBuffer, PACKET_ID_SUBMIT_TRADE_OFFER);
        BytesWriteU32(gPacketBuffer + 4, record.mRefA);
        BytesWriteU32(gPacketBuffer + 8, record.mRefB);
        BytesWriteU32(gPacketBuffer + 12, record.mId);
        WriteItems(gPacketBuffer + 16, record.mOffered);
        Send(gPacketBuffer, kTradeOfferSize);
        break;
    case 2:
    case 3:
    {
        // A buy sends the first wanted item and a sell the first offered one; the second item of
        // either pair is not sent.
        const TradeItem& item = kind == 2 ? record.mWanted[0] : record.mOffered[0];
        uint8_t body[16];
        BytesWriteU32(body, kind == 2 ? PACKET_ID_SUBMIT_TRADE_BUY : PACKET_ID_SUBMIT_TRADE_SELL);
        BytesWriteU32(body + 4, item.mId);
        BytesWriteU32(body + 8, item.mType);
        BytesWriteU32(body + 12, item.mCount);
        Send(body, sizeof(body));
        break;
    }
    default: break;
    }
}

void CTradeNetIOClient::SubmitTradeAction(uint32_t tradeId, uint32_t offerId, int32_t kind)
{
    if (kind < 4 || kind > 8)
        return;
    uint8_t body[12];
    // Kinds 4 to 8 become packets 6006 to 6010, so accept, kind 6, is sent as 6008.
    BytesWriteU32(body, kTradeActionFirst + static_cast<uint32_t>(kind - 4));
    BytesWriteU32(body + 4, tradeId);
    BytesWriteU32(body + 8, offerId);
    Send(body, sizeof(body));
}

void CTradeNetIOClient::RequestMyTradeOffers(uint32_t index)
{
    if (gTradeData == nullptr)
    {
        LogMessage("Trade client: no market data, my trade's offers not requested\n");
        return;
    }
    WASSERT_TEXT(static_cast<int>(index) < gTradeData->mNumMyTrades, "(int)index < gTradeData->mNumMyTrades");
    uint8_t body[kMyTradeOffersSize] = {};
    // Shares its packet id with RequestMyTradesData, but adds the trade's index and the total.
    // That total comes from the last my-trades count reply, so the count has to be fetched first.
    BytesWriteU32(body, kTradeMyTradesData);
    BytesWriteU32(body + 4, index);
    BytesWriteU32(body + 8, static_cast<uint32_t>(gTradeData->mNumMyTrades));
    // body + 12: an empty packed field blob, four zero bytes.
    Send(body, sizeof(body));
}

void CTradeNetIOClient::BrowseItemShop(uint16_t first, uint16_t second, uint32_t value)
{
    LogMessage("Request - Browse Item Shop...");
    uint8_t body[12];
    BytesWriteU32(body, PACKET_ID_BROWSE_ITEMS);
    BytesWriteU16(body + 4, first);
    BytesWriteU16(body + 6, second);
    BytesWriteU32(body + 8, value);
    Send(body, sizeof(body));
    LogMessage("...Sent");
}

void CTradeNetIOClient::BuyItem(uint32_t itemId)
{
    LogMessage("Request - Buy Item (%u)\n", itemId);
    uint8_t body[8];
    BytesWriteU32(body, PACKET_ID_BUY_ITEM);
    BytesWriteU32(body + 4, itemId);
    Send(body, sizeof(body));
}
