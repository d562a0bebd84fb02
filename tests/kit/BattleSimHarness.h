#pragma once
// Plays a battle scenario (BattleScenarioFile.h) on the battle simulation without a server,
// display or window: the tables and the map come from the built sample data set (its block
// archives and loose files) through the game's own loaders, the world is stepped with a fixed frame time from a seeded generator, and
// the scenario's commands are applied at their times as the battle client would apply them:
//
//   deploy     the reserve unit is placed (the server's reserve activation)
//   move, attack, formation, halt, retreat
//              for the own army (army 0) the request goes out through the world and the
//              recorded local command is carried out on the unit; for another army the order is
//              carried out as the server's command, with a path from the world's search
//              (every order reaches its unit through the world's DoUnitCommand)
//   position   the unit's server position; the positions age starts again at 0
//   stack      the server's action stack for the unit
//   special    the server's special command at the point; cast: the spell unit's accepted cast
//   target     the server's building-attack command: the building aims at the unit
//   pickup     the server takes the chest off the map
// The scenario's buildings and chests are placed as the server places them, once the armies
// stand.
//
// The harness records every request sent and every display and battle-mode call (its links),
// keeps a trace line per unit for every whole second, and checks the scenario's expectations at
// their times. Main thread only; one harness at a time. It sets the card list, building manager,
// doodad manager, map list, formation tables, the file search folders and the loaded archives
// while it lives, and
// puts them back when destroyed (the search folders go back to the working folder alone), as it
// does the random generator's state. Before Load, or after it failed, running does nothing.
#include "source/ai/ScriptBattleHost.h"
#include "tests/kit/BattleScenarioFile.h"
#include "tests/kit/BattleSimHarnessLinks.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBuildingManager;
class CCardList;
class CDoodadManager;
class CGameClientObject;
class CMap;
class CMapList;
class CUnitAI;
struct BUILDING;
struct ChestRecord;

class BattleSimHarness
{
public:
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;
    // The army whose units the player orders.
    static constexpr int32_t kOwnArmy = 0;

    explicit BattleSimHarness(float frameTime = kDefaultFrameTime);
    ~BattleSimHarness();
    BattleSimHarness(const BattleSimHarness&) = delete;
    BattleSimHarness& operator=(const BattleSimHarness&) = delete;

    // Lays the sample set out in the working folder (as an installation), loads its card,
    // building, doodad and map tables, the scenario's map, and builds the world with its armies
    // (every unit in the reserve) and the battle started. False with a reason when anything is
    // missing.
    bool Load(const std::filesystem::path& sampleData, const BattleScenario& scenario, std::string& outError);

    // Steps frame by frame until `time` (seconds from the start), applying each command before
    // the first frame that starts at or after its time.
    void RunUntil(double time);
    // Runs to the last command or expectation plus `extraSeconds`, checking every expectation
    // once its time has passed (after the first frame that ends beyond it); returns one line per
    // expectation that did not hold.
    std::vector<std::string> Play(double extraSeconds = 0.0);
    // Empty when the expectation holds now, else what was found.
    std::string Check(const BattleScenarioExpectation& expectation) const;
    // Carries a command out now.
    void Apply(const BattleScenarioCommand& command);

    // The server's world operations, carried out now as the battle client would.
    // A building the server spawned (faction 0: the owner's); the record, or null when refused.
    BUILDING* SpawnBuilding(uint32_t type, uint32_t x, uint32_t y, int32_t army, uint32_t id);
    // The building-attack command: the building's AI fires at the unit (a missing unit stops it).
    void SetBuildingTarget(uint32_t id, int32_t army, int32_t unit);
    // A building update: new hit points and damage, its effects, then the tallies.
    void UpdateBuilding(uint32_t id, uint32_t hitPoints, uint32_t damage, int32_t faction);
    ChestRecord* SpawnChest(int32_t id, int32_t x, int32_t y, int32_t gold);
    void RemoveChest(int32_t index);
    // A unit command (codes of DoUnitCommand) with a one-point path to `point`.
    void Command(int32_t army, int32_t unit, int32_t code, const float* point, int32_t param1 = 0,
                 int32_t param2 = 0);
    // The server's word that `count` living troops of the unit died.
    void KillTroops(int32_t army, int32_t unit, int32_t count);
    void SetInvisible(int32_t army, int32_t unit, bool on);

    // Called after every frame with the time reached.
    std::function<void(double)> mOnFrame;

    // One line per unit per whole second: "t army unit x y code alive".
    const std::vector<std::string>& GetTrace() const { return mTrace; }
    double GetTime() const { return mTime; }
    CGameClientObject& GetWorld() { return *mWorld; }
    CMap& GetMap() { return *mMap; }
    CUnitAI* GetUnit(int32_t army, int32_t unit) const;
    RecordingClientLink& GetClient() { return mClient; }
    RecordingDisplayLink& GetDisplay() { return mDisplay; }
    RecordingModeLink& GetMode() { return mMode; }

private:
    void Step();
    void RecordTrace();
    // The local command of an own request, carried out on its unit.
    void ApplyLocalCommand(const RecordingClientLink::LocalCommand& command);
    // An order of another army, carried out as the server's command.
    void ApplyServerOrder(const BattleScenarioCommand& command, CUnitAI& unit);

    float mFrameTime;
    double mTime = 0.0;
    int64_t mFrame = 0;
    size_t mNextCommand = 0;
    int32_t mNextTraceSecond = 0;
    BattleScenario mScenario;
    std::vector<std::string> mTrace;

    RecordingClientLink mClient;
    RecordingDisplayLink mDisplay;
    RecordingModeLink mMode;
    ScriptBattleHost mScriptHost;
    std::unique_ptr<CCardList> mCards;
    std::unique_ptr<CBuildingManager> mBuildings;
    std::unique_ptr<CDoodadManager> mDoodads;
    std::unique_ptr<CMapList> mMapList;
    std::unique_ptr<CMap> mMap;
    std::unique_ptr<CGameClientObject> mWorld;
    std::vector<std::string> mLoadedArchives;
    bool mBuiltFormationTables = false;     // the tables were empty before: freed again

    // Globals put back when the harness goes.
    CCardList* mSavedCardList;
    CBuildingManager* mSavedBuildingManager;
    CDoodadManager* mSavedDoodadManager;
    CMapList* mSavedMapList;
    std::vector<uint32_t> mSavedRandomState;
    int mSavedRandomIndex;
};
