#pragma once
// The local test realm's battle server: one battle for whoever the realm's finder sends, set up
// from a battle scenario (army 0 the player's, army 1 the realm's opponent). It sends the game
// info, the buildings (none), players ready, a 120 s deployment clock and starts the battle on the
// start request or when the clock runs out. Requests come back as their commands to every client
// (moves, attacks, formations, stances, halts, retreats; a reserve activation deploys the unit at
// its army's spawn point). Once started it deploys the opponent's units and sends each at the
// nearest unit of the player.
//
// The fight is decided by a rule of its own, not a second simulation: once an attacker has had
// the time to walk to its target at kWalkSpeed, the target loses one troop a second (2080), and
// a unit without troops dies (2082). Every second it sends the positions update without unit
// records. The battle ends with the results (2041: winner, experience, gold, an item and the unit
// results) when an army has no living unit, when the player surrenders (after 2037) or exits.
#include "tests/kit/BattleScenarioFile.h"
#include "tests/kit/FakeBattleServer.h"

#include <cstdint>
#include <functional>
#include <vector>

class RealmBattleServer final : public FakeBattleServer
{
public:
    static constexpr float kDeploymentSeconds = 120.0f;
    static constexpr float kWalkSpeed = 1000.0f;       // world units a second
    static constexpr float kKillEvery = 1.0f;          // seconds between troop deaths
    static constexpr uint32_t kExperience = 150;
    static constexpr uint32_t kGold = 40;
    static constexpr uint32_t kRewardItem = 7;
    static constexpr const char* kLoserReward = "reward of gold";
    static constexpr const char* kLoserRewardAmount = "25";

    explicit RealmBattleServer(uint16_t port = 0);

    // The battle every client gets; without one no game info is sent.
    void SetScenario(const BattleScenario& scenario);
    // Seconds since some start; the default is the steady clock.
    void SetClock(std::function<double()> clock) { mClock = std::move(clock); }
    // A server frame: messages, then the clock, the fight and the updates.
    void Service() override;

    // A unit turns invisible or visible again (2156), as a spell on the server makes it.
    void SetUnitInvisible(int32_t army, int32_t unit, bool on);
    // Tells the player to deploy (2038): true starts the client's countdown to a surrender.
    void AskToDeploy(bool now);
    // Points the player at a cell (2136): the client's mini-map blinks there.
    void PingMiniMap(int32_t cellX, int32_t cellY, int32_t seconds);

    bool HasStarted() const { return mStarted; }
    bool HasEnded() const { return mEnded; }

protected:
    void OnBattleRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body) override;

private:
    struct Unit
    {
        int32_t mArmy = 0;
        int32_t mIndex = 0;
        int32_t mTroops = 0;
        int32_t mCardId = 0;
        bool mDeployed = false;
        float mPosition[2] = {};
        int32_t mTarget = -1;           // index into mUnits
        double mArrival = 0.0;          // when the attacker reaches its target
        double mNextKill = 0.0;
    };

    Unit* Find(int32_t army, int32_t index);
    int32_t IndexOf(const Unit& unit) const { return static_cast<int32_t>(&unit - mUnits.data()); }
    void Start(double now);
    void Attack(Unit& attacker, Unit& target, double now);
    void Fight(double now);
    void SendPositions();
    void End(int32_t winnerArmy);
    void Relay(std::span<const uint8_t> body, uint32_t command);

    BattleScenario mScenario;
    std::vector<Unit> mUnits;
    std::function<double()> mClock;
    double mBegin = -1.0;               // the first frame with a client
    double mLastSecond = 0.0;
    bool mStarted = false;
    bool mEnded = false;
    uint32_t mSequence = 1;
};
