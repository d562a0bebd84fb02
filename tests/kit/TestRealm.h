#pragma once
// The local test realm: a fake login server on loopback that answers the login client like a
// small real realm, so that the client can be run and logged into by hand (vesk_test_realm) and
// driven in tests. One account, "demo" with the password "demo", owning two nations; a card list;
// a realm list of realms 0 and 1, all their servers on 127.0.0.1. Nations created or deleted
// through it last as long as the object.
//
// Answers: version check 5001 (accepted when the client's version is ours, else "update needed"
// with ours), login 5002 (login success 5004 for the demo account and realm 1; login reply 7 with
// code 1, login failed, for a wrong password or a malformed request; code 8, invalid account, for
// any other name), nation list 5013, realm list 5019, card list 5021, create nation 5015, delete
// nation 5017 and ping 5. A malformed create-nation request, logout 5003, exit 9 and the rest are
// logged and not answered.
// The password is never logged.
//
// Service() is one server frame; nothing here waits. Main thread only.

#include "tests/kit/FakeLoginServer.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class TestRealm final
{
public:
    static constexpr const char* kDemoAccount = "demo";
    static constexpr const char* kDemoPassword = "demo";
    // Login reply 7 codes (the login client maps 1 to "login failed", 8 to "invalid account").
    static constexpr uint32_t kLoginCodeBadPassword = 1;
    static constexpr uint32_t kLoginCodeUnknownAccount = 8;
    // The realm the login success names.
    static constexpr int32_t kHomeRealm = 1;
    static constexpr const char* kRealmHost = "127.0.0.1";

    // Receives one line (no newline) for every request handled; the default writes to the log.
    using LogSink = std::function<void(const std::string& line)>;

    // Listens on 127.0.0.1:port (0 picks a free port).
    explicit TestRealm(uint16_t port, LogSink log = {});
    TestRealm(const TestRealm&) = delete;
    TestRealm& operator=(const TestRealm&) = delete;

    bool IsListening() const { return mServer.IsListening(); }
    uint16_t GetPort() const { return mServer.GetPort(); }
    FakeLoginServer& GetServer() { return mServer; }

    // One frame: reads and answers every request, then frees the slots of clients that left.
    void Service();

    // The demo account's nations now.
    int32_t GetNationCount() const { return static_cast<int32_t>(mNations.size()); }

private:
    struct Nation
    {
        int32_t mUid = 0;
        int32_t mLevel = 1;
        std::string mName; // UTF-8
    };

    void Answer(const FakeServerMessage& message);
    void AnswerVersion(int32_t slot, std::span<const uint8_t> body);
    void AnswerLogin(int32_t slot, std::span<const uint8_t> body);
    void AnswerNationList(int32_t slot);
    void AnswerRealmList(int32_t slot);
    void AnswerCreateNation(int32_t slot, std::span<const uint8_t> body);
    void AnswerDeleteNation(int32_t slot, std::span<const uint8_t> body);
    void Send(int32_t slot, const std::vector<uint8_t>& body);
    void Log(const std::string& line) const;
    void TrackSlots();

    FakeLoginServer mServer;
    LogSink mLog;
    std::vector<Nation> mNations;
    int32_t mNextUid = 103;
    std::vector<bool> mSlotOpen; // by slot: open when last looked at
};
