#pragma once
// The base of the fake battle finder, chat and trade servers: a FakeServer that takes the service
// login (message 7: cookie, client version, nation id) and answers nothing else until a slot has
// logged in. Whether a login is accepted is the realm's decision (a check given to the server);
// without one every login is accepted as nation "Nation<id>". Pings are answered on every slot.
#include "tests/kit/FakeServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The nation a service login stands for.
struct ServiceAccount
{
    uint32_t mNationId = 0;
    std::string mNationName; // UTF-8
    int32_t mLevel = 1;
    int32_t mFaction = 1;    // faction number, as the who lines show it
    uint8_t mFactionBit = 1; // the nation's faction bit
    uint32_t mCity = 0;      // the home city's map id
};

// The realm's check of one service login: the account's nation, or none to refuse it.
using ServiceLoginCheck = std::function<std::optional<ServiceAccount>(const uint32_t (&cookie)[4], uint32_t nationId)>;

class FakeServiceServer : public FakeServer
{
public:
    using LogSink = std::function<void(const std::string& line)>;

    // acceptCode and refuseCode: the login reply's codes for this protocol.
    FakeServiceServer(uint16_t port, std::string name, uint32_t acceptCode, uint32_t refuseCode);

    void SetLoginCheck(ServiceLoginCheck check) { mCheck = std::move(check); }
    void SetLog(LogSink log) { mLog = std::move(log); }
    // The nation logged in on the slot, or null.
    const ServiceAccount* FindAccount(int32_t slot) const;
    // Slots logged in now, in slot order.
    std::vector<int32_t> GetLoggedInSlots();
    // Forgets the logins of slots that are no longer open.
    void ForgetClosedSlots();

protected:
    void OnMessage(const FakeServerMessage& message) override;
    // A request from a logged-in slot (ping and login already handled).
    virtual void OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body) = 0;
    void Log(const std::string& line) const;
    void Send(int32_t slot, const std::vector<uint8_t>& body);
    static uint32_t ReadU32(std::span<const uint8_t> body, size_t at);
    static uint16_t ReadU16(std::span<const uint8_t> body, size_t at);

private:
    void Login(int32_t slot, std::span<const uint8_t> body);

    std::string mName;
    uint32_t mAcceptCode;
    uint32_t mRefuseCode;
    ServiceLoginCheck mCheck;
    LogSink mLog;
    std::map<int32_t, ServiceAccount> mAccounts; // by slot
};
