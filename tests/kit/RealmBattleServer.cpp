/*
 * Plays a battle between army 0, the player, and army 1, an opponent the server steers.
 * SetScenario fills the unit table and resets the clock; Service then counts the deployment time
 * and, once started, steps the fight. Client requests come in through OnBattleRequest, which
 * changes the unit table, echoes the request to all clients as a command, or both. The flags
 * mStarted and mEnded gate all of this: Start opens the fight, End sends the results once, and the
 * battle then ignores requests until SetScenario is called again.
 */
#include "tests/kit/RealmBattleServer.h"

#include "source/sharedNetwork/BattleGameInfo.h"
#include "tests/kit/NetBody.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr uint32_t kExitGame = 9;
constexpr uint32_t kActivateReserve = 2019;
constexpr uint32_t kReserveActivated = 2026;
constexpr uint32_t kStartRequest = 2033;
constexpr uint32_t kGameStart = 2035;
constexpr uint32_t kSurrender = 2036;
constexpr uint32_t kSurrendered = 2037;
constexpr uint32_t kUserDeploy = 2038;
constexpr uint32_t kPvpOver = 2041;
constexpr uint32_t kTroopDeath = 2080;
constexpr uint32_t kUnitDeath = 2082;
constexpr uint32_t kPositions = 2109;
constexpr uint32_t kMiniMapPing = 2136;
constexpr uint32_t kTimerUpdate = 2141;
constexpr uint32_t kSetInvisible = 2156;
// Offsets written in End must stay below this size; the highest one there is 102912.
constexpr int32_t kResultsSize = 103040;
constexpr int32_t kPlayerArmy = 0;
constexpr int32_t kOpponentArmy = 1;

// Requests the server hands back to every client as their commands.
struct RelayedRequest
{
    uint32_t mRequest;
    uint32_t mCommand;
};
// The body goes back as it came, with only its id changed, so each pair must share one layout. A
// request missing here and from the switch in OnBattleRequest is dropped without an answer.
constexpr RelayedRequest kRelayed[] = {
    {2055, 2061}, {2058, 2062}, {2059, 2063}, {2093, 2094}, {2107, 2108}, {2064, 2065},
    {2070, 2071}, {2077, 2078}, {2086, 2087}, {2088, 2089}, {2090, 2091},
};

// A field that does not fit in the body reads as 0 instead of running past its end, so a short
// request looks like one naming army 0, unit 0.
uint32_t ReadBodyU32(std::span<const uint8_t> body, size_t at)
{
    uint32_t value = 0;
    if (at + 4 <= body.size())
        std::memcpy(&value, body.data() + at, 4);
    return value;
}

uint16_t ReadBodyU16(std::span<const uint8_t> body, size_t at)
{
    uint16_t value = 0;
    if (at + 2 <= body.size())
        std::memcpy(&value, body.data() + at, 2);
    return value;
}

float Distance(const float* a, const float* b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// A command header: id, sequence, army, unit, two parameters.
NetBody Command(uint32_t id, uint32_t sequence, int32_t army, int32_t unit, uint32_t first, uint32_t second)
{
    // These fields take 20 bytes (4 + 4 + 2 + 2 + 4 + 4), so whatever a caller appends starts at
    // offset 20. The single commands built here are filled up to 36 bytes, mostly with Zeros(16).
    NetBody body(id);
    body.U32(sequence).U16(static_cast<uint16_t>(army)).U16(static_cast<uint16_t>(unit)).U32(first).U32(second);
    return body;
}
} // namespace

RealmBattleServer::RealmBattleServer(uint16_t port) : FakeBattleServer(port)
{
    // Seconds from a steady clock, so a change of the system's time cannot stretch or skip a
    // battle.
    mClock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

void RealmBattleServer::SetScenario(const BattleScenario& scenario)
{
    mScenario = scenario;
    BattleGameInfo info;
    info.mCommandPointLimit = 100;
    info.mScenarioId = scenario.mScenarioId;
    info.mBattleId = 1;
    info.mOwnArmy = kPlayerArmy;
    // The next free index of each army. Units of armies 0, 1, 0 get indexes 0, 0, 1, and the pair
    // of army and index is what commands carry and Find looks up.
    std::vector<int32_t> unitsPerArmy(scenario.mArmies.size(), 0);
    for (const BattleScenarioArmy& army : scenario.mArmies)
    {
        BattleGameInfoArmy entry;
        entry.mMapId = scenario.mMapId;
        entry.mMapSection = -1;
        entry.mTeam = static_cast<uint32_t>(army.mTeam);
        entry.mFactionFlags = 1;
        entry.mName = army.mName;
        entry.mSpawnPoint[0] = army.mSpawn[0];
        entry.mSpawnPoint[1] = army.mSpawn[1];
        info.mArmies.push_back(entry);
    }
    mUnits.clear();
    for (const BattleScenarioUnit& unit : scenario.mUnits)
    {
        // Skipped before an index is taken, so the numbering has no gaps and matches the unit's
        // place in the army's list sent to the client.
        if (unit.mArmy < 0 || static_cast<size_t>(unit.mArmy) >= info.mArmies.size())
            continue;
        BattleGameInfoUnit entry;
        entry.mCardId = static_cast<uint16_t>(unit.mCardId);
        entry.mTroops = static_cast<uint8_t>(unit.mTroops);
        entry.mLevel = static_cast<uint8_t>(unit.mLevel);
        info.mArmies[static_cast<size_t>(unit.mArmy)].mUnits.push_back(entry);
        Unit state;
        state.mArmy = unit.mArmy;
        state.mIndex = unitsPerArmy[static_cast<size_t>(unit.mArmy)]++;
        state.mTroops = unit.mTroops;
        state.mCardId = unit.mCardId;
        // Units begin at their army's spawn point, also while in reserve; the walking time of a
        // first attack is measured from there.
        std::memcpy(state.mPosition, scenario.mArmies[static_cast<size_t>(unit.mArmy)].mSpawn, sizeof(state.mPosition));
        mUnits.push_back(state);
    }
    SetGameInfo(WriteBattleGameInfo(info));
    mStarted = false;
    mEnded = false;
    // Negative means the deployment clock has not begun; Service sets it on its first turn with a
    // client logged in.
    mBegin = -1.0;
}

void RealmBattleServer::SetUnitInvisible(int32_t army, int32_t unit, bool on)
{
    // Only tells the clients: the server's own unit is unchanged, and Fight still picks it as a
    // target.
    SendToAll(Command(kSetInvisible, mSequence++, army, unit, on ? 1 : 0, 0).Zeros(16));
}

void RealmBattleServer::AskToDeploy(bool now)
{
    SendToAll(Command(kUserDeploy, mSequence++, kPlayerArmy, 0, now ? 1 : 0, 0).Zeros(16));
}

void RealmBattleServer::PingMiniMap(int32_t cellX, int32_t cellY, int32_t seconds)
{
    constexpr uint32_t kIconLayer = 4;
    SendToAll(Command(kMiniMapPing, mSequence++, kPlayerArmy, 0, static_cast<uint32_t>(cellX),
                      static_cast<uint32_t>(cellY))
                  .U32(kIconLayer)
                  .U32(static_cast<uint32_t>(seconds))
                  .Zeros(8));
}

RealmBattleServer::Unit* RealmBattleServer::Find(int32_t army, int32_t index)
{
    for (Unit& unit : mUnits)
        if (unit.mArmy == army && unit.mIndex == index)
            return &unit;
    return nullptr;
}

void RealmBattleServer::Relay(std::span<const uint8_t> body, uint32_t command)
{
    std::vector<uint8_t> relayed(body.begin(), body.end());
    // The id is the first four bytes; the rest, the client's sequence number included, stays as
    // sent.
    std::memcpy(relayed.data(), &command, 4);
    SendToAll(relayed);
}

// The acting army and unit are taken from the body at 8 and 10, where Command also puts them, and
// not from the slot that sent the request.
void RealmBattleServer::OnBattleRequest(int32_t slot, const ServiceAccount&, uint32_t id, std::span<const uint8_t> body)
{
    if (mEnded)
        return;
    const int32_t army = ReadBodyU16(body, 8);
    const int32_t index = ReadBodyU16(body, 10);
    const double now = mClock();
    switch (id)
    {
    case kStartRequest:
        if (!mStarted)
            Start(now);
        return;
    case kActivateReserve:
        // A unit is fielded once: a repeated request finds mDeployed set and gets no answer.
        if (Unit* unit = Find(army, index); unit != nullptr && !unit->mDeployed && army < static_cast<int32_t>(mScenario.mArmies.size()))
        {
            unit->mDeployed = true;
            const float* spawn = mScenario.mArmies[static_cast<size_t>(army)].mSpawn;
            SendToAll(Command(kReserveActivated, mSequence++, army, index, static_cast<uint32_t>(spawn[0]),
                              static_cast<uint32_t>(spawn[1]))
                          .Zeros(16));
        }
        return;
    case kSurrender:
        // The surrender is announced before End sends the results, and it counts as the player's
        // whichever client asked.
        SendToAll(Command(kSurrendered, mSequence++, kPlayerArmy, 0, 0, 0).Zeros(16));
        End(kOpponentArmy);
        return;
    case kExitGame:
        End(kOpponentArmy);
        return;
    default:
        break;
    }
    for (const RelayedRequest& relayed : kRelayed)
    {
        if (relayed.mRequest != id)
            continue;
        // Clients get the command even when the unit is unknown here; the lookups below only keep
        // the server's own table in step.
        Relay(body, relayed.mCommand);
        Unit* unit = Find(army, index);
        // The attacker walks from where it stands; then it stands where its path ends.
        if (id == 2064 && unit != nullptr)
            if (Unit* target = Find(static_cast<int32_t>(ReadBodyU32(body, 12)), static_cast<int32_t>(ReadBodyU32(body, 16))))
                Attack(*unit, *target, now);
        // Read as signed, so 65535 becomes -1 and is ignored. Points of 8 bytes start at 28: a
        // path of 3 needs 52 bytes, and its last point has x at 44 and y at 48.
        const int32_t pathCount = static_cast<int16_t>(ReadBodyU16(body, 24));
        if (unit != nullptr && pathCount > 0 && body.size() >= 28 + 8 * static_cast<size_t>(pathCount))
        {
            std::memcpy(&unit->mPosition[0], body.data() + 28 + 8 * (pathCount - 1), 4);
            std::memcpy(&unit->mPosition[1], body.data() + 32 + 8 * (pathCount - 1), 4);
        }
        return;
    }
    (void)slot;
}

void RealmBattleServer::Start(double now)
{
    mStarted = true;
    // God favour at 28 (none here), the game number at 32.
    SendToAll(Command(kGameStart, mSequence++, 0, 0, 0, 0).Zeros(8).U32(0).U32(1));
    // The opponent takes the field and goes for the player's nearest unit.
    for (Unit& unit : mUnits)
    {
        if (unit.mArmy != kOpponentArmy || unit.mDeployed)
            continue;
        unit.mDeployed = true;
        SendToAll(Command(kReserveActivated, mSequence++, unit.mArmy, unit.mIndex, static_cast<uint32_t>(unit.mPosition[0]),
                          static_cast<uint32_t>(unit.mPosition[1]))
                      .Zeros(16));
    }
    // Clearing the targets makes the Fight call below choose one for each fielded opponent at
    // once.
    for (Unit& unit : mUnits)
        if (unit.mArmy == kOpponentArmy)
            unit.mTarget = -1;
    Fight(now);
}

void RealmBattleServer::Attack(Unit& attacker, Unit& target, double now)
{
    // The target is kept as an index into mUnits, with -1 for none. The first kill falls on
    // arrival: a distance of three times kWalkSpeed puts it three seconds from now.
    attacker.mTarget = IndexOf(target);
    attacker.mArrival = now + Distance(attacker.mPosition, target.mPosition) / kWalkSpeed;
    attacker.mNextKill = attacker.mArrival;
}

void RealmBattleServer::Fight(double now)
{
    for (Unit& attacker : mUnits)
    {
        if (attacker.mTroops <= 0 || !attacker.mDeployed)
            continue;
        // Only the opponent finds new targets by itself. A player's unit whose target has died
        // stands idle until its client sends another attack.
        if (attacker.mArmy == kOpponentArmy && (attacker.mTarget < 0 || mUnits[static_cast<size_t>(attacker.mTarget)].mTroops <= 0))
        {
            // The nearest living unit of the player on the field.
            Unit* nearest = nullptr;
            float best = std::numeric_limits<float>::max();
            for (Unit& other : mUnits)
                if (other.mArmy == kPlayerArmy && other.mDeployed && other.mTroops > 0 &&
                    Distance(attacker.mPosition, other.mPosition) < best)
                {
                    best = Distance(attacker.mPosition, other.mPosition);
                    nearest = &other;
                }
            if (nearest == nullptr)
                continue;
            Attack(attacker, *nearest, now);
            // Laid out like a relayed attack: the target in the two parameters, a path count of 1
            // at 24 and that single point at 28, so clients read it as they read a player's order.
            NetBody order = Command(2065, mSequence++, attacker.mArmy, attacker.mIndex, static_cast<uint32_t>(nearest->mArmy),
                                    static_cast<uint32_t>(nearest->mIndex));
            order.U32(0).U16(1).U8(0).U8(0).F32(nearest->mPosition[0]).F32(nearest->mPosition[1]);
            SendToAll(order);
        }
        if (attacker.mTarget < 0)
            continue;
        Unit& target = mUnits[static_cast<size_t>(attacker.mTarget)];
        // Catches up after a slow frame: if now is 2.5 times kKillEvery past mNextKill, three
        // troops die in this call. A unit wiped out here is skipped when its own turn comes later
        // in the same pass.
        while (target.mTroops > 0 && now >= attacker.mNextKill)
        {
            attacker.mNextKill += kKillEvery;
            // Lowered before sending, so a unit of 3 troops reports 2, then 1, then 0.
            --target.mTroops;
            // Killer army + 1, unit and troop at 20, 24 and 28; the troops left alive at 32.
            NetBody death = Command(kTroopDeath, 1, target.mArmy, target.mIndex, static_cast<uint32_t>(target.mTroops), 0);
            death.U32(static_cast<uint32_t>(attacker.mArmy + 1)).U32(static_cast<uint32_t>(attacker.mIndex)).U32(0)
                .U32(static_cast<uint32_t>(target.mTroops));
            SendToAll(death);
            if (target.mTroops == 0)
            {
                int32_t alive = 0;
                // The dead unit already has no troops, so it is not counted; reserves are.
                for (const Unit& unit : mUnits)
                    alive += unit.mArmy == target.mArmy && unit.mTroops > 0 ? 1 : 0;
                SendToAll(Command(kUnitDeath, mSequence++, target.mArmy, target.mIndex, 0, 0).Zeros(12).U32(
                    static_cast<uint32_t>(alive)));
                attacker.mTarget = -1;
            }
        }
    }
    for (int32_t army : {kPlayerArmy, kOpponentArmy})
    {
        bool living = false;
        // Living reserves keep an army in the battle even with nobody on the field. The player's
        // army is checked first, so it loses if both are gone.
        for (const Unit& unit : mUnits)
            living = living || (unit.mArmy == army && unit.mTroops > 0);
        if (!living && !mUnits.empty())
        {
            End(army == kPlayerArmy ? kOpponentArmy : kPlayerArmy);
            return;
        }
    }
}

void RealmBattleServer::SendPositions()
{
    NetBody body(kPositions);
    body.U32(0);
    int16_t reserve[4] = {};
    int16_t fielded[4] = {};
    // Counts living units per army and leaves out armies past the fourth. With three alive and one
    // fielded, army 0 sends 2 at offset 8 and 1 at offset 16.
    for (const Unit& unit : mUnits)
        if (unit.mArmy >= 0 && unit.mArmy < 4 && unit.mTroops > 0)
            ++(unit.mDeployed ? fielded : reserve)[unit.mArmy];
    for (int16_t count : reserve)
        body.U16(static_cast<uint16_t>(count));
    for (int16_t count : fielded)
        body.U16(static_cast<uint16_t>(count));
    body.Zeros(24).F32(0.0f).F32(0.0f).Zeros(8);
    SendToAll(body);
}

void RealmBattleServer::End(int32_t winnerArmy)
{
    // Surrender, leaving and a lost army all come here; only the first sends results.
    if (mEnded)
        return;
    mEnded = true;
    std::vector<uint8_t> body(kResultsSize, 0);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(body.data() + at, &value, 4); };
    auto put16 = [&](size_t at, uint16_t value) { std::memcpy(body.data() + at, &value, 2); };
    put32(0, kPvpOver);
    put32(4, mSequence++);
    // The per-army tables below have room for four entries, such as 12 to 19 and 20 to 27, so
    // further armies are left out.
    const int32_t armies = static_cast<int32_t>(std::min<size_t>(mScenario.mArmies.size(), 4));
    put32(8, static_cast<uint32_t>(armies));
    const int32_t winnerTeam = winnerArmy < armies ? mScenario.mArmies[static_cast<size_t>(winnerArmy)].mTeam : 0;
    put32(28, static_cast<uint32_t>(winnerTeam));
    for (int32_t i = 0; i < armies; ++i)
    {
        const bool won = i == winnerArmy;
        put16(12 + 2 * i, static_cast<uint16_t>(i));
        put16(20 + 2 * i, static_cast<uint16_t>(mScenario.mArmies[static_cast<size_t>(i)].mTeam));
        put32(32 + 4 * i, won ? kExperience : kExperience / 3);
        put32(48 + 4 * i, won ? kExperience : kExperience / 3); // a first battle: the total is the gain
        body[100 + i] = won ? 1 : 0;
        put16(104 + 2 * i, static_cast<uint16_t>(won ? kGold : 0));
        // Unit results: every unit of the army.
        int32_t count = 0;
        for (const Unit& unit : mUnits)
        {
            if (unit.mArmy != i || count >= 100)
                continue;
            // Each army has 2400 bytes, 100 units of 24, which is why the count stops at 100. Unit
            // 2 of army 1 lands at 176 + 2400 + 48 = 2624, and four armies end at 9776, where the
            // next table begins.
            const size_t at = 176 + 2400 * static_cast<size_t>(i) + 24 * static_cast<size_t>(count++);
            put16(at, static_cast<uint16_t>(unit.mCardId)); // the card type the summary names
            put16(at + 4, static_cast<uint16_t>(unit.mIndex));
        }
        put16(168 + 2 * i, static_cast<uint16_t>(count));
        // The winner's reward is an item; the loser's some gold (a kind, no item: 65535 in the
        // second key), its amount as text.
        put32(9776 + 4 * i, 1);
        // Four blocks of 23280 bytes end at 102912, the byte set after the loop. Texts are copied
        // without a NUL because the zeroed buffer supplies it.
        const size_t reward = 9792 + 23280 * static_cast<size_t>(i);
        if (won)
        {
            put32(reward, kRewardItem);
            put16(reward + 4, 1);
            std::memcpy(body.data() + reward + 6, "Item", 4);
        }
        else
        {
            // One write fills both 16-bit keys, low half first: 0 at reward and 65535 at reward +
            // 2.
            put32(reward, 0xFFFF0000u);
            std::memcpy(body.data() + reward + 6, kLoserReward, std::strlen(kLoserReward));
            std::memcpy(body.data() + reward + 263, kLoserRewardAmount, std::strlen(kLoserRewardAmount));
        }
    }
    body[102912] = 1;
    SendToAll(body);
}

void RealmBattleServer::Service()
{
    FakeServer::Service();
    // Without a logged-in client the clock does not begin, so time spent connecting is not taken
    // from the deployment.
    if (mEnded || GetLoggedInSlots().empty() || mUnits.empty())
        return;
    const double now = mClock();
    if (mBegin < 0.0)
    {
        mBegin = now;
        mLastSecond = now;
    }
    if (now - mLastSecond >= 1.0)
    {
        // Set to now rather than moved on by one, so a long pause gives one update, not a burst.
        mLastSecond = now;
        if (!mStarted)
        {
            const double elapsed = now - mBegin;
            SendToAll(Command(kTimerUpdate, 0, 0, 0, static_cast<uint32_t>(elapsed), 0).Zeros(16));
            // Checked only on these one-second turns; a client's start request can open the fight
            // earlier.
            if (elapsed >= kDeploymentSeconds)
                Start(now);
        }
        else
            SendPositions();
    }
    // Runs on every call, not once a second, so kills follow their own times closely.
    if (mStarted)
        Fight(now);
}
