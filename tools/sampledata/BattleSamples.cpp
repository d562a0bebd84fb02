/*
 * Builds the sample skirmish in memory: terrain, building list, tower smoke points, scenario data,
 * and a scripted battle with its expected results. BattleSampleFiles runs the builders and pairs
 * their bytes with paths, while AddBattleMaps and AddBattleScenarios append matching entries to
 * writers the caller owns. Shared constants join the parts: the scenario entry names the data
 * file, the data file holds the map id, and the map entry ties that id to a file name. Terrain and
 * battle are both laid out in playable cells, so moving the river, a ford or the wood also changes
 * the ground the scripted orders cross.
 */
#include "tools/sampledata/BattleSamples.h"

#include "tests/kit/BattleScenarioFile.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScenarioDataWriter.h"
#include "tools/writers/ScenarioListWriter.h"
#include "tools/writers/WpoWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{
// Heights are signed steps, and 0 is the flat ground SkirmishMap starts each cell from. A ford
// differs from the rest of the river only in this value, -2 against -8, since both get the mud
// texture.
constexpr int8_t kRiverBed = -8;   // water: below the map's water line
constexpr int8_t kFordBed = -2;    // shallow enough to wade
constexpr int8_t kHillTop = 10;    // height steps
// Terrain textures: 0 grass, 1 rock on the hills, 2 mud in and beside the water.
constexpr int kGrass = 0;
constexpr int kRock = 1;
constexpr int kMud = 2;

// A circle in playable cells. SkirmishMap tests the distance with a strict less-than, so a cell
// exactly mRadius away is outside: kPond, with radius 3, reaches two cells from its centre and
// covers u 4 to 8, v 30 to 34.
struct Disc
{
    int mU;
    int mV;
    int mRadius;
};
constexpr Disc kHills[] = {{10, 6, 5}, {31, 31, 5}};
constexpr Disc kPond = {6, 32, 3};
// The wood: 2 × 2 doodads covering u 11 to 16, v 24 to 29.
constexpr int kWoodFirstU = 11;
constexpr int kWoodFirstV = 24;
// Blocks along each side, so nine doodads in all. With a step of 2 cells they start at u 11, 13
// and 15, and the last one ends at 16.
constexpr int kWoodBlocks = 3;

// Both corners are in playable cells; SkirmishMap adds the origin to all four values. The ids are
// four-byte tags with the first character in the top byte, which is why END is written in hex with
// its zero byte last: a three-character literal would put the zero first.
struct Area
{
    uint32_t mId;
    int mU1;
    int mV1;
    int mU2;
    int mV2;
};
constexpr Area kAreas[] = {
    {'STRT', 3, 16, 9, 23},
    {'RGN0', 30, 16, 36, 23},
    {0x454E4400, 33, 34, 36, 37}, // "END"
};

// Converts a playable cell index to a world coordinate, in the same way for u and v: World(6) is
// (6 + 30) × 1000 = 36000. The building and chest positions in SkirmishBattle are file cells and
// do not go through it.
float World(int cell)
{
    return static_cast<float>((cell + kSkirmishOrigin) * 1000);
}

// Writes all the texture layers of one file cell, full weight for the chosen one and 0 for the
// others, so no earlier weight is left to blend in.
void SetWeights(MapFileWriter& map, int x, int y, int texture)
{
    for (int t = 0; t < kMapTextureCount; ++t)
        map.SetTextureWeight(x, y, t, t == texture ? 255 : 0);
}

bool IsFord(int v)
{
    for (const auto& ford : kSkirmishFords)
        if (v >= ford[0] && v <= ford[1])
            return true;
    return false;
}

// Copies the characters alone, without a terminating zero, so the file is exactly as long as the
// text.
std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

MapFileWriter SkirmishMap()
{
    // 40 playable cells and a 30-cell margin on both sides make 100. The terrain loops below visit
    // playable cells only, so the margin keeps whatever the writer starts it with.
    const int side = kSkirmishSide + 2 * kSkirmishOrigin;
    MapFileWriter map(side, side);
    for (int v = 0; v < kSkirmishSide; ++v)
    {
        for (int u = 0; u < kSkirmishSide; ++u)
        {
            const int x = u + kSkirmishOrigin;
            const int y = v + kSkirmishOrigin;
            int height = 0;
            int texture = kGrass;
            // Later steps overwrite earlier ones: hills, then pond, then river. The river
            // therefore runs unbroken from edge to edge even if a hill or the pond is moved onto
            // it.
            for (const Disc& hill : kHills)
            {
                // Straight out from the centre of a radius 5 hill, distances 0 to 4 round to
                // heights 10, 9, 7, 3 and 1. The cosine term reaches 0 at the rim, so the dome
                // meets the flat ground. Heights above 5 are rock, here distances 0 to 2.
                const double d = std::hypot(u - hill.mU, v - hill.mV);
                if (d < hill.mRadius)
                {
                    // A smooth dome: at most about 3 steps a cell, well under the slope limit.
                    height = static_cast<int>(std::lround(kHillTop * (1.0 + std::cos(std::numbers::pi * d / hill.mRadius)) / 2.0));
                    texture = height > kHillTop / 2 ? kRock : kGrass;
                }
            }
            if (std::hypot(u - kPond.mU, v - kPond.mV) < kPond.mRadius)
            {
                height = kRiverBed;
                texture = kMud;
            }
            if (u >= kSkirmishRiverFirstU && u <= kSkirmishRiverLastU)
            {
                height = IsFord(v) ? kFordBed : kRiverBed;
                texture = kMud;
            }
            map.SetHeight(x, y, static_cast<int8_t>(height));
            SetWeights(map, x, y, texture);
        }
    }
    // Whole-cell doodads block their footprint: x / 2 .. x / 2 + 1 by y / 2 − 1 .. y / 2.
    for (int i = 0; i < kWoodBlocks; ++i)
    {
        for (int j = 0; j < kWoodBlocks; ++j)
        {
            MapDoodad doodad{};
            doodad.mX = static_cast<int16_t>(2 * (kWoodFirstU + 2 * i + kSkirmishOrigin));
            // The footprint reaches back from y / 2, so mY names the block's second row, hence the
            // + 1. For j = 0 it is 2 × (24 + 1 + 30) = 110, which blocks file rows 54 and 55,
            // playable v 24 and 25. The column needs no shift: mX = 82 blocks 41 and 42.
            doodad.mY = static_cast<int16_t>(2 * (kWoodFirstV + 2 * j + 1 + kSkirmishOrigin));
            doodad.mType = kSkirmishWoodDoodadType;
            // Runs through 1 to 4, so blocks next to each other differ; i + j = 4 wraps back to 1.
            doodad.mRotation = static_cast<uint8_t>(1 + (i + j) % 4);
            map.AddDoodad(doodad);
        }
    }
    for (const Area& area : kAreas)
    {
        map.AddArea(MapArea{static_cast<int16_t>(area.mU1 + kSkirmishOrigin), static_cast<int16_t>(area.mV1 + kSkirmishOrigin),
                            static_cast<int16_t>(area.mU2 + kSkirmishOrigin), static_cast<int16_t>(area.mV2 + kSkirmishOrigin),
                            area.mId});
    }
    return map;
}

// Orders and expectations name a unit by its army and its position among that army's own rows in
// mUnits. The Fireball, in the last row, is therefore unit 3 of army 0. Inserting or reordering
// rows changes which unit the later lines refer to.
BattleScenario SkirmishBattle()
{
    BattleScenario battle;
    battle.mScenarioId = kSkirmishScenarioId;
    battle.mMapId = kSkirmishMapId;
    battle.mSeed = 20261214;
    battle.mArmies = {
        {0, {World(6), World(19)}, "Western Host"},
        {1, {World(33), World(19)}, "Eastern Host"},
    };
    // Card ids of the sample card table: 1 Footman, 2 Longbowman, 3 Knight, 4 Treant,
    // 5 Skeleton, 6 Iron Golem; troops as many as their command points allow. The western host
    // also fields the Fireball spell, whose card script gives it its special.
    battle.mUnits = {
        {0, 1, 25, 1}, {0, 2, 12, 1}, {0, 3, 5, 2},
        {1, 5, 25, 1}, {1, 6, 2, 2},  {1, 4, 3, 1},
        {0, 9, 1, 1},
    };
    const auto command = [](double time, BattleCommandVerb verb, int army, int unit) {
        BattleScenarioCommand c;
        c.mTime = time;
        c.mVerb = verb;
        c.mArmy = army;
        c.mUnit = unit;
        return c;
    };
    // Buildings and chests take file cells, not world units: the tower stands at (43, 52) and the
    // chest at (45, 49). The kTarget and kPickup orders and their expectations find them again
    // through the same ids in mObjectId.
    battle.mBuildings = {{kSkirmishTowerId, kSampleTowerType, {kSkirmishOrigin + 13, kSkirmishOrigin + 22}, 0}};
    battle.mChests = {{kSkirmishChestId, {kSkirmishOrigin + 15, kSkirmishOrigin + 19}, 25}};
    // Adds a destination to a plain command. Orders without a place, such as kRetreat and kCast
    // below, use command directly and leave mPoint at its default.
    const auto at = [&](double time, BattleCommandVerb verb, int army, int unit, int u, int v) {
        BattleScenarioCommand c = command(time, verb, army, unit);
        c.mPoint[0] = World(u);
        c.mPoint[1] = World(v);
        return c;
    };
    battle.mCommands = {
        at(0.0, BattleCommandVerb::kDeploy, 0, 0, 6, 17),
        at(0.0, BattleCommandVerb::kDeploy, 0, 1, 5, 20),
        at(0.0, BattleCommandVerb::kDeploy, 0, 2, 7, 22),
        at(0.0, BattleCommandVerb::kDeploy, 1, 0, 33, 21),
        at(0.0, BattleCommandVerb::kDeploy, 1, 1, 34, 18),
        at(0.0, BattleCommandVerb::kDeploy, 1, 2, 32, 17),
        at(0.0, BattleCommandVerb::kDeploy, 0, 3, 6, 19),
        // Across the north ford to the east bank, and across the south ford past the wood.
        at(1.0, BattleCommandVerb::kMove, 0, 0, 26, 9),
        at(1.0, BattleCommandVerb::kMove, 1, 0, 14, 32),
    };
    BattleScenarioCommand rangedDefense = command(2.0, BattleCommandVerb::kFormation, 0, 1);
    rangedDefense.mFormation = 2;
    battle.mCommands.push_back(rangedDefense);
    // The goal at u 17 is short of the river at 19, so the knights stay on the west bank, where
    // the chest is.
    battle.mCommands.push_back(at(3.0, BattleCommandVerb::kMove, 0, 2, 17, 20));
    battle.mCommands.push_back(command(5.0, BattleCommandVerb::kRetreat, 1, 2));
    // The western tower fires at the first eastern unit, the Fireball is cast and leaves the
    // field, and the knights pick the chest up on their way.
    BattleScenarioCommand towerTarget = command(5.0, BattleCommandVerb::kTarget, 1, 0);
    towerTarget.mObjectId = kSkirmishTowerId;
    battle.mCommands.push_back(towerTarget);
    battle.mCommands.push_back(command(6.0, BattleCommandVerb::kCast, 0, 3));
    BattleScenarioCommand pickup = command(9.0, BattleCommandVerb::kPickup, 0, 2);
    pickup.mObjectId = kSkirmishChestId;
    battle.mCommands.push_back(pickup);

    const auto near = [](double time, int army, int unit, int u, int v) {
        BattleScenarioExpectation e;
        e.mTime = time;
        e.mArmy = army;
        e.mUnit = unit;
        e.mCheck = BattleCheckKind::kNear;
        e.mPoint[0] = World(u);
        e.mPoint[1] = World(v);
        // 1000 world units are one cell, which leaves room for a unit to settle slightly off its
        // goal.
        e.mRadius = 1000.0f;
        return e;
    };
    const auto check = [](double time, int army, int unit, BattleCheckKind kind) {
        BattleScenarioExpectation e;
        e.mTime = time;
        e.mArmy = army;
        e.mUnit = unit;
        e.mCheck = kind;
        return e;
    };
    const auto about = [&](double time, int army, int unit, BattleCheckKind kind, uint32_t object) {
        BattleScenarioExpectation e = check(time, army, unit, kind);
        e.mObjectId = object;
        return e;
    };
    // A check's time leaves room for the order it tests: the retreat at 5.0 is checked at 8.0, the
    // cast at 6.0 at 12.0, the pickup at 9.0 at 10.0. At 60.0 the knights must be near (17, 20)
    // again; the chest at (15, 19) is about 2.2 cells from there, so waiting beside it would not
    // pass.
    battle.mExpectations = {
        check(8.0, 1, 2, BattleCheckKind::kGone),
        about(10.0, 1, 0, BattleCheckKind::kShotAt, kSkirmishTowerId),
        about(10.0, 0, 2, BattleCheckKind::kPicked, kSkirmishChestId),
        check(12.0, 0, 3, BattleCheckKind::kGone),
        near(60.0, 0, 0, 26, 9),
        check(60.0, 0, 0, BattleCheckKind::kIdle),
        near(60.0, 1, 0, 14, 32),
        check(60.0, 1, 0, BattleCheckKind::kIdle),
        near(60.0, 0, 2, 17, 20),
        check(60.0, 0, 2, BattleCheckKind::kIdle),
        check(60.0, 0, 1, BattleCheckKind::kPresent),
    };
    return battle;
}

// The name goes in without its extension. BattleSampleFiles appends .m2b to the same constant when
// it names the map's file.
void AddBattleMaps(MapListWriter& maps)
{
    MapListWriterEntry entry;
    entry.mFileName = kSkirmishMapName;
    entry.mId = kSkirmishMapId;
    entry.mTextureSetBit = 1;
    entry.mMapData[3] = 1; // not a home city
    maps.AddMap(entry);
}

void AddBattleScenarios(ScenarioListWriter& scenarios)
{
    ScenarioListWriterEntry skirmish;
    skirmish.mId = kSkirmishScenarioId;
    skirmish.mDataFile = kSkirmishScenarioFile;
    skirmish.mTitle = "$Gui.Battle.Scenarios.Skirmish";
    scenarios.AddScenario(skirmish);
}

namespace
{
// The English name of a sample building type (the type records' names, which logs show).
std::string SampleBuildingName(int32_t type)
{
    if (type == kSampleKeepType)
        return "Keep";
    if (type == kSampleTowerType)
        return "Tower";
    if (type == kSampleGatehouseType)
        return "Gatehouse";
    if (type >= kSampleFirstWallType && type < kSampleFirstWallType + 4)
        return "Wall Piece " + std::to_string(type - kSampleFirstWallType + 1);
    if (type == kSampleRuinsType)
        return "Ruins";
    // Types without a branch above end here, the stronghold included, which becomes "Cottage 4".
    return "Cottage " + std::to_string(type);
}

// Writes types 0 to 34 in index order, one type record and one stats record each. A type starts
// with the values of a one-cell filler, and the branch for a special kind replaces what differs.
// The typeId is copied from the stats after the branches, because they may still change the id.
std::vector<uint8_t> SampleBuildingList()
{
    constexpr int32_t kFactionBits[kNumBuildingVariants] = {1, 2, 4, 8, 16, 32, 64};
    BuildingListWriter writer;
    for (int32_t type = 0; type <= kSampleRuinsType; ++type)
    {
        BuildingWriterType info;
        BuildingStats stats{};
        stats.fullHitPoints = SampleBuildingFullHitPoints(type);
        stats.footprint = 1;
        stats.launchHeight = 6;
        // Sets the two digits inside the tag: the units are added to the last character and the
        // tens, times 256, to the one before it. Type 27 gives 'b027'. This holds for types up to
        // 99.
        stats.id = 'b000' + static_cast<uint32_t>(type % 10) + 256u * static_cast<uint32_t>(type / 10);
        // A few of each kind to build at home, fewer in other territories.
        stats.homeLimit = 3;
        stats.outerLimit = 2;
        // Every type stands for every faction: the domain and the battle look a building up by
        // the nation's faction.
        for (int32_t v = 0; v < kNumBuildingVariants; ++v)
            info.Values().variants[v].faction = kFactionBits[v];
        if (type == kSampleKeepType)
        {
            stats.id = 'keep';
            stats.footprint = 3;
            stats.launchHeight = 30;
            stats.buildingPoints = 5;
        }
        else if (type == kSampleTowerType)
        {
            stats.id = 'towr';
            stats.footprint = 2;
            stats.launchHeight = 24;
            stats.attackRating = 40;
            stats.defenseRating = 10;
            stats.attackRange = 25;
            stats.minDamage = 8;
            stats.maxDamage = 14;
            stats.attackTimes[0] = 20;
            stats.attackTimes[2] = 60;
            stats.buildingPoints = 3;
            stats.scriptID = 1; // scripts/buildings/tower.lua, which installs its button panel
            for (int32_t v = 0; v < kNumBuildingVariants; ++v)
                info.mPointFiles[static_cast<size_t>(v)] = kSampleTowerPoints;
        }
        else if (type == kSampleStrongholdType)
        {
            stats.id = 'Sthd';
        }
        else if (type == kSampleGatehouseType)
        {
            stats.id = 'gate';
            stats.footprint = 3;
            stats.launchHeight = 18;
            stats.buildingPoints = 2;
        }
        else if (type >= kSampleFirstWallType && type < kSampleFirstWallType + 4)
        {
            stats.id = 'wal0' + static_cast<uint32_t>(type - kSampleFirstWallType);
            stats.launchHeight = 12;
        }
        else if (type == kSampleRuinsType)
        {
            stats.id = 'ruin';
            stats.footprint = 2;
            stats.buildingPoints = 1;
        }
        info.mName = SampleBuildingName(type);
        info.Values().typeId = stats.id;
        // Every faction shows the type as a box on its footprint, a coarser box further away.
        for (int32_t v = 0; v < kNumBuildingVariants; ++v)
        {
            info.Values().variants[v].faction = kFactionBits[v];
            info.mModels[static_cast<size_t>(v)] = {"models/cube.glb", "models/cube.glb"};
        }
        // Scales the cube with the footprint: 400 for one cell, 1200 for the keep and the
        // gatehouse.
        info.mModelScale = 400.0f * static_cast<float>(stats.footprint);
        writer.AddType(info);
        writer.AddStats(stats);
    }
    return writer.Build();
}

std::vector<uint8_t> SampleTowerPoints()
{
    WpoWriter points;
    for (int i = 0; i < 3; ++i)
    {
        const float position[3] = {-300.0f + 300.0f * static_cast<float>(i), 0.0f, 1200.0f};
        const float angles[3] = {};
        points.AddPoint("smoke", position, angles);
    }
    return points.Build();
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleSampleFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back(kSampleBuildingList, SampleBuildingList());
    files.emplace_back(kSampleTowerPoints, SampleTowerPoints());
    files.emplace_back(std::string(kSkirmishMapName) + ".m2b", SkirmishMap().BuildM2b());

    // Only the map id is set; the other scenario values keep their defaults.
    ScenarioDataWriter data;
    ScenarioDataValues values;
    values.mMap = kSkirmishMapId;
    data.SetValues(values);
    files.emplace_back(kSkirmishScenarioFile, data.Build());

    files.emplace_back(kSkirmishBattleFile, TextBytes(WriteBattleScenario(SkirmishBattle())));
    return files;
}
