#pragma once
// The local test realm: a fake login server on loopback that answers the login client like a
// small real realm, so that the client can be run and logged into by hand (vesk_test_realm) and
// driven in tests. The account "demo" with the password "demo", owning two nations; the account
// "moved" with the password "moved", which belongs to realm 2: its login is answered with a realm
// redirect (62) to realm 2 and, once the client has logged in again, accepted there (it shares the
// demo account's nations). A card list; a realm list of realms 0, 1 and 2, all their servers on
// 127.0.0.1. Nations created or deleted through it last as long as the object.
//
// Answers: version check 5001 (accepted when the client's version is ours, else "update needed"
// with ours), login 5002 (login success 5004 for the demo account and realm 1; login reply 7 with
// code 1, login failed, for a wrong password or a malformed request; code 8, invalid account, for
// any other name), account update 5012 (kept, see GetAccountUpdates; login reply 7 code 0, or
// code 14 for a malformed one), account info 5010 (login reply 7 code 0), nation list 5013, realm
// list 5019, card list 5021, create nation 5015, delete nation 5017 and ping 5. The two nations
// come with a faction, a flag, a home city, a last-login text and remaining active time (Avalon:
// Light, 8 quarter hours; Brightmoor: War, 4); a created nation keeps what its request carried. A malformed create-nation request, logout 5003, exit 9 and the rest are
// logged and not answered.
// The password is never logged.
//
// Both nations have "Sparring Nation" for a friend, always online in the chat, which whispers back
// what it is whispered; the first nation leads the guild kGuildName with it and one more member,
// the second is invited to that guild. Each mailbox holds a welcome and a mail with attachments.
//
// Beside the login server the realm runs a battle finder, a chat, a trade and a domain server (the
// fakes of this kit; the item shop's purchases and sales on the trade server are settled in the
// nation's domain) over the same account store: each login issues a fresh cookie, and those
// servers accept only the cookie issued last, with one of the account's nations (created ones
// too); the domain server learns the nation's faction and home city from it.
//
// Service() is one server frame; nothing here waits. Main thread only.

#include "tests/kit/FakeChatServer.h"
#include "tests/kit/FakeDomainServer.h"
#include "tests/kit/FakeFinderServer.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "tests/kit/FakeLoginServer.h"
#include "tests/kit/FakeTradeServer.h"
#include "tests/kit/RealmBattleServer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Where each server of the realm listens; 0 picks a free port.
struct TestRealmPorts
{
    uint16_t mLogin = 0;
    uint16_t mFinder = 0;
    uint16_t mChat = 0;
    uint16_t mTrade = 0;
    uint16_t mDomain = 0;
    uint16_t mBattle = 0;
};

class TestRealm final
{
public:
    static constexpr const char* kDemoAccount = "demo";
    static constexpr const char* kDemoPassword = "demo";
    static constexpr const char* kMovedAccount = "moved";
    static constexpr const char* kMovedPassword = "moved";
    // The realm the moved account belongs to.
    static constexpr int32_t kMovedRealm = 2;
    // Login reply 7 codes (the login client maps 1 to "login failed", 8 to "invalid account").
    static constexpr uint32_t kLoginCodeBadPassword = 1;
    static constexpr uint32_t kLoginCodeUnknownAccount = 8;
    static constexpr uint32_t kLoginCodeDone = 0;          // also the answer to a data request
    static constexpr uint32_t kLoginCodeRequestFailed = 14;
    // The realm the login success names.
    static constexpr int32_t kHomeRealm = 1;
    static constexpr const char* kRealmHost = "127.0.0.1";
    static constexpr const char* kGuildName = "Iron Pact";
    static constexpr uint32_t kNeighbourId = 9100; // the sparring nation's id, also its guild's

    // Receives one line (no newline) for every request handled; the default writes to the log.
    using LogSink = std::function<void(const std::string& line)>;

    // The login server listens on 127.0.0.1:port (0 picks a free port), the others on free ports.
    explicit TestRealm(uint16_t port, LogSink log = {});
    explicit TestRealm(const TestRealmPorts& ports, LogSink log = {});
    TestRealm(const TestRealm&) = delete;
    TestRealm& operator=(const TestRealm&) = delete;

    bool IsListening() const
    {
        return mServer.IsListening() && mFinder.IsListening() && mChat.IsListening() && mTrade.IsListening() &&
               mDomain.IsListening() && mBattle.IsListening();
    }
    uint16_t GetPort() const { return mServer.GetPort(); }
    FakeLoginServer& GetServer() { return mServer; }
    FakeFinderServer& GetFinderServer() { return mFinder; }
    FakeChatServer& GetChatServer() { return mChat; }
    FakeTradeServer& GetTradeServer() { return mTrade; }
    FakeDomainServer& GetDomainServer() { return mDomain; }
    // The battle server the finder's begin-battle sends clients to (127.0.0.1); its battle is
    // set with SetScenario.
    RealmBattleServer& GetBattleServer() { return mBattle; }
    TestRealmPorts GetPorts() const;

    // One frame: reads and answers every request, then frees the slots of clients that left.
    void Service();

    // The demo account's nations now.
    int32_t GetNationCount() const { return static_cast<int32_t>(mNations.size()); }
    // Every well-formed account update received, in order.
    const std::vector<AccountUpdateRequest>& GetAccountUpdates() const { return mAccountUpdates; }

    // One nation as the realm keeps it.
    struct Nation
    {
        int32_t mUid = 0;
        int32_t mLevel = 1;
        std::string mName; // UTF-8
        uint16_t mFaction = 1;                     // a faction bit
        uint32_t mCity = 0;                        // the home city's map id
        uint8_t mFlagIndex = 0;
        uint8_t mSymbolIndex = 0;
        uint32_t mColours[4] = {};                 // as the create request carries them
        uint32_t mQuarterHours = 0;                // remaining active time
        std::string mLastLogin = "2026-3-14 9:05:00";
    };
    // The demo account's nations now, in list order.
    const std::vector<Nation>& GetNations() const { return mNations; }
    // Gives the demo account one more nation, named `name`, with a fresh id; for tests that need
    // a fuller list than the two the realm starts with.
    void AddNation(const std::string& name);

private:

    // Friends, guild, invitation and mail of the demo nations.
    void MeetTheNeighbours();
    void Answer(const FakeServerMessage& message);
    void AnswerVersion(int32_t slot, std::span<const uint8_t> body);
    void AnswerLogin(int32_t slot, std::span<const uint8_t> body);
    void AnswerAccountUpdate(int32_t slot, std::span<const uint8_t> body);
    void AnswerNationList(int32_t slot);
    void AnswerRealmList(int32_t slot);
    void AnswerCreateNation(int32_t slot, std::span<const uint8_t> body);
    void AnswerDeleteNation(int32_t slot, std::span<const uint8_t> body);
    void AnswerAccountInfo(int32_t slot);
    void Send(int32_t slot, const std::vector<uint8_t>& body);
    void Log(const std::string& line) const;
    void TrackSlots();
    std::array<FakeServiceServer*, 5> ServiceServers();
    // The nation of the demo account when the cookie is the one issued last; none otherwise.
    std::optional<ServiceAccount> CheckServiceLogin(const uint32_t (&cookie)[4], uint32_t nationId) const;

    FakeLoginServer mServer;
    LogSink mLog;
    std::vector<Nation> mNations;
    int32_t mNextUid = 103;
    std::vector<bool> mSlotOpen; // by slot: open when last looked at
    FakeFinderServer mFinder;
    FakeChatServer mChat;
    FakeTradeServer mTrade;
    FakeDomainServer mDomain;
    RealmBattleServer mBattle;
    uint32_t mIssuedCookie[4] = {}; // the last login's; all zero before any
    bool mCookieIssued = false;
    std::vector<AccountUpdateRequest> mAccountUpdates;
    bool mMovedSent = false;     // the moved account was redirected and has not logged in since
};
