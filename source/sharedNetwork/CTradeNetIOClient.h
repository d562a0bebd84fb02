#pragma once
// The trade server's client: the player-to-player market (browse, post, offer, answer offers, my
// trades and my offers, card resources) and the item shop (weapon and armour lists, buying). Its
// handlers fill the market data (gTradeData) and the item shop's data, and raise the result bytes
// that the market's request runner lends. Main thread only.
//
// Every reply is checked against its body first: one shorter than its fixed part, or whose counts
// or records run past it, is refused whole with a log line and changes nothing.
#include "source/sharedNetwork/CNetIOClient.h"

#include <cstdint>
#include <map>
#include <string>

struct ItemShopData;
struct TradeRecord;
class NetPacketReader;

// Result codes: the packet id is the code.
constexpr uint32_t NETMESS_OK = 13;
constexpr uint32_t NETMESS_CANCEL = 14;
constexpr uint32_t NETMESS_ERR_NOSQL = 15;
constexpr uint32_t NETMESS_LOGIN_OK = 16;
constexpr uint32_t NETMESS_LOGIN_FAILED = 17;
constexpr uint32_t NETMESS_LOGIN_BADVERSION = 18;
constexpr uint32_t NETMESS_LOGIN_BADCOOKIE = 19;
constexpr uint32_t NETMESS_TRADE_MAXED1 = 20;
constexpr uint32_t NETMESS_TRADE_MAXED2 = 21;
constexpr uint32_t NETMESS_TRADE_DELETED = 22;

constexpr uint32_t kTradeWeaponList = 4031;
constexpr uint32_t kTradeArmorList = 4032;
constexpr uint32_t PACKET_ID_BUY_ITEM = 4070;
constexpr uint32_t PACKET_ID_BROWSE_ITEMS = 4073;
constexpr uint32_t kTradeCardResourcesRequest = 6000;
constexpr uint32_t kTradeCardResources = 6001;
constexpr uint32_t kTradeBrowse = 6002;
constexpr uint32_t kTradeFound = 6003;
constexpr uint32_t PACKET_ID_SUBMIT_TRADE_GENERAL = 6004;
constexpr uint32_t PACKET_ID_SUBMIT_TRADE_OFFER = 6005;
constexpr uint32_t kTradeActionFirst = 6006; // buyout, cancel trade, accept, reject, cancel offer
constexpr uint32_t kTradeMyTradesCountRequest = 6011;
constexpr uint32_t kTradeMyTradesCount = 6012;
constexpr uint32_t kTradeMyTradesData = 6013;
constexpr uint32_t kTradeMyTrade = 6014;
constexpr uint32_t kTradeMyOffersCountRequest = 6015;
constexpr uint32_t kTradeMyOffersCount = 6016;
constexpr uint32_t kTradeMyOffersData = 6017;
constexpr uint32_t kTradeMyOffer = 6018;
constexpr uint32_t PACKET_ID_SUBMIT_TRADE_BUY = 6019;
constexpr uint32_t PACKET_ID_SUBMIT_TRADE_SELL = 6020;

// A trade record on the wire: its note's UTF-8 length + 70 bytes.
constexpr int32_t kTradeRecordFixed = 70;
constexpr int32_t kTradeNoteAt = 64;
constexpr size_t kTradeNoteMax = 252;
constexpr int32_t kTradeOfferSize = 40;
// The most trades a my-trades count may announce (the replies index them in 16 bits).
constexpr int32_t kMaxMyTrades = 0xFFFF;

// Writes the record's wire form (id first) into out; the bytes written (note + 70). `out` holds
// at least kTradeRecordFixed + kTradeNoteMax + 1 bytes.
int32_t WriteTradeRecord(const TradeRecord& record, uint8_t* out);
// Reads a record at the reader's cursor, note and trailing bytes included: false when it does not
// lie inside the body or its note has no NUL within 253 bytes.
bool ReadTradeRecord(NetPacketReader& in, TradeRecord& out);
// The 64 bytes before the note.
void ReadTradeRecordFixed(const uint8_t* fixed, TradeRecord& out);

class CTradeNetIOClient final : public CNetIOClient
{
public:
    // Connects at once to host (the settings' trade server); resets gIdleTime.
    explicit CTradeNetIOClient(std::string host);
    ~CTradeNetIOClient() override;

    // A byte the request runner lends for result code 13..22 (others are ignored; null unsets).
    void SetResultByte(uint32_t code, uint8_t* byte);
    // The byte lent for a result code (null: none, or a code outside 13..22).
    const uint8_t* GetResultByte(uint32_t code) const
    {
        return code >= NETMESS_OK && code <= NETMESS_TRADE_DELETED ? mResults[code - NETMESS_OK] : nullptr;
    }
    // The login-result byte (code 16), 0 without one; 0 also raises gTradeLogInAgain.
    uint8_t GetLoginResultFlag() const;
    // Logged in from the server's acceptance (code 16) until the logout or a lost connection.
    // Apart from the login-result byte, which the request runner clears as it takes the answer.
    bool IsLoggedIn() const { return mSessionOpen; }
    // The logout (message 8) when logged in, so a session is closed once; then not logged in.
    void LogOut();
    // Who opened the client: 1 the market, 2 the item shop (0 none said).
    void SetOwnerCode(int32_t code) { mOwnerCode = code; }
    int32_t GetOwnerCode() const { return mOwnerCode; }
    // The item shop's data while its owner lends it (null: none).
    void SetShopOwner(ItemShopData* owner) { mShopOwner = owner; }

    void RequestLogin(const uint32_t (&cookie)[4], uint32_t nationId);
    void RequestCardResources();
    // Keys of `criteria` whose flag is set, in ascending order.
    void BrowseTrades(uint16_t first, uint16_t last, uint32_t value, const std::map<uint32_t, bool>& criteria);
    // kind 0 post, 1 offer, 2 buy, 3 sell; others send nothing.
    void SubmitTrade(const TradeRecord& record, int32_t kind);
    // kind 4 buyout .. 8 cancel offer; others send nothing.
    void SubmitTradeAction(uint32_t tradeId, uint32_t offerId, int32_t kind);
    void RequestMyTradesCount();
    void RequestMyTradesData();
    // Nothing without market data.
    void RequestMyTradeOffers(uint32_t index);
    void RequestMyOffersCount();
    void RequestMyOffersData();
    void BrowseItemShop(uint16_t first, uint16_t second, uint32_t value);
    void BuyItem(uint32_t itemId);

    // Public so that tests and fuzzers reach the dispatcher without a connection.
    void HandlePacket(const uint8_t* body, int32_t length) override;

protected:
    void ClearLoginResult() override;

private:
    void Raise(uint32_t code);
    void HandleCardResources(const uint8_t* body, int32_t length);
    void HandleTradesFound(const uint8_t* body, int32_t length);
    void HandleMyTradesCount(const uint8_t* body, int32_t length);
    void HandleMyTrade(const uint8_t* body, int32_t length);
    void HandleMyOffersCount(const uint8_t* body, int32_t length);
    void HandleMyOffer(const uint8_t* body, int32_t length);
    void HandleShopList(uint32_t id, const uint8_t* body, int32_t length);

    int32_t mValue = 1;
    int32_t mOwnerCode = 0;
    bool mSessionOpen = false;
    uint8_t* mResults[10] = {};       // codes 13..22; lent, not owned
    ItemShopData* mShopOwner = nullptr; // lent, not owned
};

extern CTradeNetIOClient* gTradeClient;
