#pragma once
// A fake battle server: the service login (the realm's cookie check, or any login), the game
// info it is given, players ready, the buildings it is given per army, and pongs. Every message
// is recorded (FakeServer); further replies can be scripted with AddReply or a handler.
#include "tests/kit/FakeServiceServer.h"

#include <cstdint>
#include <map>
#include <vector>

class FakeBattleServer : public FakeServiceServer
{
public:
    // Login replies: 0 accepted, 2 refused (a bad cookie).
    explicit FakeBattleServer(uint16_t port = 0) : FakeServiceServer(port, "battle", 0, 2) {}

    // The whole game-info message sent for each 2004.
    void SetGameInfo(std::vector<uint8_t> body) { mGameInfo = std::move(body); }
    // One 16-byte record per building: type, x, y, placement, hit points, damage, id.
    struct Building
    {
        uint8_t mType = 0;
        uint8_t mX = 0;
        uint8_t mY = 0;
        uint8_t mPlacement = 0;
        uint32_t mHitPoints = 0;
        uint32_t mDamage = 0;
        uint32_t mId = 0;
    };
    void SetBuildings(int32_t army, std::vector<Building> buildings) { mBuildings[army] = std::move(buildings); }
    // Whether 2006 is answered with players ready (2007) or not yet (2008).
    void SetPlayersReady(bool ready) { mPlayersReady = ready; }

    // The messages sent so far to every logged-in slot.
    void SendToAll(const std::vector<uint8_t>& body);

protected:
    void OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body) override;
    // Requests the set-up does not answer; a realm server plays the battle here.
    virtual void OnBattleRequest(int32_t /*slot*/, const ServiceAccount& /*account*/, uint32_t /*id*/,
                                 std::span<const uint8_t> /*body*/) {}

private:
    std::vector<uint8_t> mGameInfo;
    std::map<int32_t, std::vector<Building>> mBuildings;
    bool mPlayersReady = true;
};
