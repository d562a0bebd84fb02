#pragma once
// A battle told as text: the map, the armies and their units, commands at given times and the
// outcomes expected. The simulation harness plays it, the fake battle server sets its battle up
// from it, and the sample data set carries one ("battles/skirmish.txt").
//
// Format: UTF-8 text, one statement per line; words are separated by blanks (spaces or tabs);
// blank lines and lines whose first word starts with '#' are skipped; CRLF line ends are read
// like LF. Numbers are decimal ("12", "-3.5"). Times are seconds from the battle's start;
// positions are world units (1000 per map cell). Statements, in any order except that an army
// comes before its units and a unit before the commands and expectations naming it:
//
//   scenario <code>                    four characters: the scenario id (required)
//   map <code>                         four characters: the map list id of the battle map
//                                      (required)
//   seed <n>                           the random generator's seed, 0 to 4294967295 (default 1)
//   army <team> <spawn x> <spawn y> <name...>
//                                      armies are numbered 0, 1, ... in file order (at most 4);
//                                      the name is the rest of the line, not empty
//   unit <army> <card id> <troops> <level>
//                                      units are numbered 0, 1, ... within their army in file
//                                      order (at most 40 an army); card id 0 to 65534; troops 1 to
//                                      25; level 0 to 255
//   building <id> <type> <cell x> <cell y> <army>
//                                      a building the server places at the start: id 0 to
//                                      4294967295, type 0 to 255, cells 0 to 128 (the map's own
//                                      cells), owned by an army declared above
//   chest <id> <cell x> <cell y> <gold>
//                                      a chest the server places at the start: id and gold 0 to
//                                      2147483647, cells 0 to 128
//   at <time> <verb> <army> <unit> <values...>
//                                      a command; times never go down from one command to the
//                                      next. Verbs and their values:
//                                        deploy <x> <y>        place the reserve unit
//                                        move <x> <y>          move order
//                                        attack <army> <unit>  attack order on that unit
//                                        formation <code>      0 to 3
//                                        halt                  halt order
//                                        retreat               retreat order
//                                        position <x> <y>      the server's position of the unit
//                                        stack <code> <x> <y> ...
//                                                              the server's action stack, bottom
//                                                              first, one or more records
//                                        special <x> <y>       the server's special command at
//                                                              the point
//                                        cast                  the server accepted the spell
//                                                              unit's cast: its effect runs
//                                        target <building id>  the building's attack aims at
//                                                              the unit
//                                        pickup <chest id>     the unit picked the chest up: the
//                                                              server removes it
//   expect <time> <army> <unit> <check> <values...>
//                                      an outcome to check at that time. Checks:
//                                        near <x> <y> <radius> the unit stands within radius
//                                        idle                  the unit has no order left
//                                        gone                  the unit has left the battle
//                                        present               the unit is on the field
//                                        troops <n>            living troops
//                                        maxhp <n>             hit points per troop
//                                        shotat <building id>  the building aims at the unit and
//                                                              has launched
//                                        picked <chest id>     the chest is off the map
//
// A line that breaks these rules refuses the whole file: the reader logs
// "BattleScenarioFile: line N: <reason>" and answers false. Writing and reading back gives the
// same scenario.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BattleScenarioArmy
{
    int32_t mTeam = 0;
    float mSpawn[2] = {};
    std::string mName; // UTF-8

    bool operator==(const BattleScenarioArmy&) const = default;
};

struct BattleScenarioBuilding
{
    uint32_t mId = 0;
    int32_t mType = 0;
    int32_t mCell[2] = {};
    int32_t mArmy = 0;

    bool operator==(const BattleScenarioBuilding&) const = default;
};

struct BattleScenarioChest
{
    int32_t mId = 0;
    int32_t mCell[2] = {};
    int32_t mGold = 0;

    bool operator==(const BattleScenarioChest&) const = default;
};

struct BattleScenarioUnit
{
    int32_t mArmy = 0;
    int32_t mCardId = 0;
    int32_t mTroops = 0;
    int32_t mLevel = 0;

    bool operator==(const BattleScenarioUnit&) const = default;
};

enum class BattleCommandVerb
{
    kDeploy,
    kMove,
    kAttack,
    kFormation,
    kHalt,
    kRetreat,
    kPosition,
    kStack,
    kSpecial,
    kCast,
    kTarget,
    kPickup,
};

// One record of a server action stack.
struct BattleStackRecord
{
    int32_t mCode = 0;
    float mPoint[2] = {};

    bool operator==(const BattleStackRecord&) const = default;
};

struct BattleScenarioCommand
{
    double mTime = 0.0;
    BattleCommandVerb mVerb = BattleCommandVerb::kHalt;
    int32_t mArmy = 0;
    int32_t mUnit = 0;             // index within its army
    float mPoint[2] = {};          // deploy, move, position
    int32_t mTargetArmy = 0;       // attack
    int32_t mTargetUnit = 0;
    int32_t mFormation = 0;        // formation
    uint32_t mObjectId = 0;        // target: the building; pickup: the chest
    std::vector<BattleStackRecord> mStack; // stack, bottom first

    bool operator==(const BattleScenarioCommand&) const = default;
};

enum class BattleCheckKind
{
    kNear,
    kIdle,
    kGone,
    kPresent,
    kTroops,
    kMaxHitPoints,
    kShotAt,
    kPicked,
};

struct BattleScenarioExpectation
{
    double mTime = 0.0;
    int32_t mArmy = 0;
    int32_t mUnit = 0;
    BattleCheckKind mCheck = BattleCheckKind::kPresent;
    float mPoint[2] = {};          // near
    float mRadius = 0.0f;          // near
    int32_t mTroops = 0;           // troops; maxhp: the hit points
    uint32_t mObjectId = 0;        // shotat: the building; picked: the chest

    bool operator==(const BattleScenarioExpectation&) const = default;
};

struct BattleScenario
{
    static constexpr int kMaxArmies = 4;
    static constexpr int kMaxUnitsPerArmy = 40;
    static constexpr int kMaxTroops = 25;
    static constexpr int kMaxCell = 128;

    uint32_t mScenarioId = 0;       // four-character code
    uint32_t mMapId = 0;            // four-character code
    uint32_t mSeed = 1;
    std::vector<BattleScenarioArmy> mArmies;
    std::vector<BattleScenarioUnit> mUnits;       // in file order
    std::vector<BattleScenarioBuilding> mBuildings; // in file order
    std::vector<BattleScenarioChest> mChests;       // in file order
    std::vector<BattleScenarioCommand> mCommands; // in time order
    std::vector<BattleScenarioExpectation> mExpectations;

    // The units of one army, in their index order.
    std::vector<BattleScenarioUnit> UnitsOf(int army) const;

    bool operator==(const BattleScenario&) const = default;
};

// The file's word of a check ("near", "idle", ...).
const char* BattleCheckWord(BattleCheckKind check);

// Reads a scenario; false (with the log line) when any line is refused, `out` then unspecified.
bool ReadBattleScenario(std::string_view text, BattleScenario& out);
// Reads a file (a path in the working folder or absolute); false when missing or refused.
bool ReadBattleScenarioFile(const std::string& path, BattleScenario& out);
// The scenario as text in the format above (LF line ends).
std::string WriteBattleScenario(const BattleScenario& scenario);
bool SaveBattleScenarioFile(const std::string& path, const BattleScenario& scenario);
