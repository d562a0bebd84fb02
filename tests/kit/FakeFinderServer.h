#pragma once
// A fake battle finder server: battles created by its clients (with their seats and players), the
// battle list and details, joining, leaving and starting a battle (the battle server is
// 127.0.0.1), and one constructed tournament of eight places. A nation that joins it waits beside
// the sparring nation and is sent the army list (the demo nation's cards); once its faction is
// chosen the tournament runs with both in the first pair. Status, timer and leaving are answered.
#include "tests/kit/FakeServiceServer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class NetBody;

class FakeFinderServer final : public FakeServiceServer
{
public:
    // Login replies: 0 accepted, 2 refused (the client's "invalid login").
    explicit FakeFinderServer(uint16_t port = 0) : FakeServiceServer(port, "finder", 0, 2) {}

    int32_t GetBattleCount() const { return static_cast<int32_t>(mBattles.size()); }

    // The ready opponent seated on the other team of every battle a realm nation creates, once
    // the creator has asked for the battle's details.
    static constexpr uint32_t kSparringNationId = 90210;
    static constexpr const char* kSparringNationName = "Sparring Nation";

protected:
    void OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body) override;

private:
    struct Player
    {
        uint32_t mNationId;
        std::string mName;
        uint8_t mSeat;
        uint8_t mHost;
        int16_t mTeam = 0;
        int16_t mFaction = 0;
        int16_t mLevel = 1;
    };
    struct Battle
    {
        std::vector<uint8_t> mRecord; // 404 bytes, the id in its first word
        std::vector<uint8_t> mSeats;  // 1 free, 0 taken
        std::vector<Player> mPlayers;
    };

    Battle* Find(uint32_t battleId);
    void AddBattle(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    void Join(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    void Leave(const ServiceAccount& account, uint32_t battleId);
    void SendList(int32_t slot);
    void SendDetails(int32_t slot, uint32_t battleId);
    void SendTournamentStatus(int32_t slot, const ServiceAccount& account);
    void SendArmyList(int32_t slot);
    // One 128-byte entry of the status: flag, nation, team, tier, pair, eliminated, army chosen, name.
    static void AddTournamentEntry(NetBody& body, uint32_t nationId, const std::string& name, bool armyChosen);
    // A 1007 carrying the battle's record (its players counted) to the slot.
    void SendBattleUpdate(int32_t slot, Battle& battle);
    // Seats the sparring nation in the battle's first free place and tells the slot (1018 sub-code
    // 15 and a 1007); nothing when it sits there already or no place is free.
    void SeatSparringNation(int32_t slot, Battle& battle);
    static void AddPlayer(NetBody& body, const Player& player);

    std::vector<Battle> mBattles;
    std::map<uint32_t, bool> mTournamentArmies; // the tournament's nations: army chosen
    uint32_t mNextBattle = 301;
};
