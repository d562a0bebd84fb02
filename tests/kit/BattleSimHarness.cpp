#include "tests/kit/BattleSimHarness.h"

#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CPathFind.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/FormationTable.h"
#include "source/game/CDoodadManager.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CCardRecordList.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CMapList.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Io/WFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// World units, so at 1000 per map cell a server retreat aims eight cells away.
constexpr float kRetreatDistance = 8000.0f;
// The archives a battle's tables come from: the program's and the game mode's.
constexpr const char* kArchives[] = {"blockfiles/init.blk", "blockfiles/common.blk", "blockfiles/game.blk"};

// The decoded form of a recorded command message. The defaults matter: a field that lies beyond
// the end of a short message keeps its zero.
struct CommandView
{
    uint32_t mId = 0;
    int32_t mArmy = 0;
    int32_t mUnit = 0;
    // What the two parameters mean depends on the entry that carried the message: for an attack
    // they are the target's army and unit, for a formation change the first is the formation code.
    uint32_t mParam1 = 0;
    uint32_t mParam2 = 0;
    bool mCharge = false;
    std::vector<float> mPoints; // x, y pairs
};

// Decodes by fixed byte offsets: id at 0, army at 8, unit at 10, parameters at 12 and 16, point
// count at 24, charge flag at 26 and the points from 28 on, eight bytes each. The offsets must
// follow the message layout, since nothing here would notice a shift.
CommandView ReadCommand(const std::vector<uint8_t>& message)
{
    CommandView view;
    // Copies a field only if it lies wholly inside the message. memcpy is used because the bytes
    // carry no alignment guarantee for the wider types.
    auto read = [&](size_t offset, auto& value) {
        if (offset + sizeof value <= message.size())
            std::memcpy(&value, message.data() + offset, sizeof value);
    };
    int16_t army = 0;
    int16_t unit = 0;
    int16_t count = 0;
    read(0, view.mId);
    read(8, army);
    read(10, unit);
    read(12, view.mParam1);
    read(16, view.mParam2);
    read(24, count);
    view.mArmy = army;
    view.mUnit = unit;
    view.mCharge = message.size() > 26 && message[26] != 0;
    // The loop is bounded by the stated count and by the bytes really present. A 44-byte message
    // claiming 3 points yields 2, because the third would need 52 bytes; a negative count yields
    // none.
    for (int16_t i = 0; i < count && 28 + 8 * static_cast<size_t>(i + 1) <= message.size(); ++i)
    {
        float point[2];
        std::memcpy(point, message.data() + 28 + 8 * static_cast<size_t>(i), sizeof point);
        view.mPoints.push_back(point[0]);
        view.mPoints.push_back(point[1]);
    }
    return view;
}

} // namespace

// Only takes copies of the globals and the random generator's state; nothing is loaded or replaced
// until Load. As each harness restores what it found, harnesses that overlap must be destroyed in
// the reverse order of their creation.
BattleSimHarness::BattleSimHarness(float frameTime)
    : mFrameTime(frameTime), mSavedCardList(gCardList), mSavedBuildingManager(gBuildingManager),
      mSavedDoodadManager(gDoodadManager), mSavedMapList(gMapList),
      mSavedRandomState(gRandomState, gRandomState + kRandomStateWords), mSavedRandomIndex(gRandomIndex)
{
}

// Runs the same way after a failed or partial Load, since resetting an empty pointer does nothing
// and only archives that were opened are listed. The world goes first because it was built on a
// reference to the map, and the tables it works with go after both.
BattleSimHarness::~BattleSimHarness()
{
    mWorld.reset();
    mMap.reset();
    mMapList.reset();
    mDoodads.reset();
    mBuildings.reset();
    mCards.reset();
    for (const std::string& archive : mLoadedArchives)
        UnloadBlockFile(archive.c_str());
    // Tables that already existed before Load belong to someone else and are left alone.
    if (mBuiltFormationTables)
        FreeFormationTables();
    gMapList = mSavedMapList;
    gDoodadManager = mSavedDoodadManager;
    gBuildingManager = mSavedBuildingManager;
    gCardList = mSavedCardList;
    // The battle's card working copies were made from the harness's table.
    GetCardRecordList().Clear();
    // Both the state words and the index are needed for the generator to continue its earlier
    // sequence after the battle.
    std::copy(mSavedRandomState.begin(), mSavedRandomState.end(), gRandomState);
    gRandomIndex = mSavedRandomIndex;
    // The search folders were not saved at construction, so they are set to one fixed entry rather
    // than to the earlier list.
    WFile::ClearSearchDirs();
    WFile::AddSearchDir("", false);
}

// Builds the battle in dependency order: files, archives, tables, map, world, armies, buildings,
// chests. On failure it returns false with the reason in outError, and the globals already
// replaced stay so until the destructor runs.
bool BattleSimHarness::Load(const std::filesystem::path& sampleData, const BattleScenario& scenario,
                            std::string& outError)
{
    mScenario = scenario;
    // Seeding comes before any other set-up, so random numbers drawn while loading also follow
    // from the scenario's seed and a replay starts from the same state.
    RandomSeed(scenario.mSeed);
    // The archives name their entries as the game asks for them from its installation folder
    // ("./cards/..."): the set is laid out in the working folder, as the installation is.
    std::error_code copyError;
    // Existing files are overwritten, so a second harness in the same working folder can lay the
    // set out again without an error.
    std::filesystem::copy(sampleData, std::filesystem::current_path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          copyError);
    if (copyError)
    {
        outError = "the sample set could not be laid out: " + copyError.message();
        return false;
    }
    WFile::Init();
    // Listings taken before the copy would not show the files just laid out.
    WFile::ForgetFolderListings();
    WFile::ClearSearchDirs();
    WFile::AddSearchDir("./", false);
    // An answer of 0 counts as opened, and just those archives are noted for the destructor to
    // unload. Another answer does not stop the load here.
    for (const char* archive : kArchives)
        if (LoadBlockFile(archive) == 0)
            mLoadedArchives.emplace_back(archive);

    mCards = std::make_unique<CCardList>();
    if (!mCards->Load())
    {
        outError = "the card table did not load from " + sampleData.string();
        return false;
    }
    // The global is a plain pointer to a table that the harness owns, so it is valid only while
    // the harness lives. The same holds for the three tables below.
    gCardList = mCards.get();
    // Working copies left from an earlier card table would otherwise be used with the new one.
    GetCardRecordList().Clear();
    mBuildings = std::make_unique<CBuildingManager>();
    mBuildings->Load();
    gBuildingManager = mBuildings.get();
    mDoodads = std::make_unique<CDoodadManager>();
    mDoodads->Load();
    gDoodadManager = mDoodads.get();
    mMapList = std::make_unique<CMapList>();
    mMapList->Load();
    gMapList = mMapList.get();
    const MapListEntry* entry = mMapList->FindMap(scenario.mMapId);
    if (!entry)
    {
        outError = "the map list has no map of the scenario's id";
        return false;
    }

    // A battle load builds the formation tables before any army exists.
    mBuiltFormationTables = GetFormationTable(FormationTableId::kSingle).GetRows() == 0;
    // The test for missing tables has to come before this call, because afterwards the row count
    // no longer tells who built them.
    InitFormationTables();
    mMap = std::make_unique<CMap>();
    mWorld = std::make_unique<CGameClientObject>(*mMap);
    mWorld->SetLinks({&mClient, &mDisplay, &mMode, &mScriptHost});
    // One byte longer than the stored name and zero-filled, so the name is terminated even when it
    // fills its whole field.
    char mapName[sizeof entry->mFileName + 1] = {};
    std::memcpy(mapName, entry->mFileName, sizeof entry->mFileName);
    if (!mWorld->LoadMapSection(mapName, -1, 1))
    {
        outError = std::string("the map did not load: ") + mapName;
        return false;
    }
    mMap->ClearCells();
    mWorld->BuildBlockingMap();

    const int32_t armyCount = static_cast<int32_t>(scenario.mArmies.size());
    mWorld->SetOwnPlayerIndex(kOwnArmy);
    mWorld->SetPlayerCount(static_cast<uint32_t>(armyCount));
    mWorld->SetCommandPointLimit(1000);
    mWorld->SetBattleType(scenario.mScenarioId);
    // The loop index serves as army, slot and player position alike, which keeps the army numbers
    // of the scenario valid as lookups in the world.
    for (int32_t k = 0; k < armyCount; ++k)
    {
        const BattleScenarioArmy& source = scenario.mArmies[static_cast<size_t>(k)];
        BattlePlayerRecord player;
        player.mTeam = static_cast<uint32_t>(source.mTeam);
        // One bit per army: armies 0 to 3 get 1, 2, 4 and 8.
        player.mFactionFlags = 1 << (k % 6);
        player.mName.assign(source.mName.begin(), source.mName.end());
        mWorld->GetPlayers().push_back(player);
        mWorld->GetArmyBuildingList(k);

        BattleArmyRecord record;
        record.armyIndex = k;
        record.team = source.mTeam;
        record.slotIndex = k;
        record.factionFlags = player.mFactionFlags;
        record.godFavour = 100;
        record.spawnPoint[0] = source.mSpawn[0];
        record.spawnPoint[1] = source.mSpawn[1];
        record.name = player.mName;
        for (const BattleScenarioUnit& unit : scenario.UnitsOf(k))
        {
            BattleUnitRecord unitRecord;
            unitRecord.cardId = unit.mCardId;
            unitRecord.troopCount = unit.mTroops;
            unitRecord.level = unit.mLevel;
            // Every unit starts off the field; a deploy command has to bring it in.
            unitRecord.inReserve = 1;
            record.units.push_back(unitRecord);
        }
        if (!mWorld->CreateArmy(record))
        {
            outError = "army " + std::to_string(k) + " was not created";
            return false;
        }
    }
    mWorld->InitArmyTallies();
    mWorld->LinkEnemyArmies();
    mWorld->SetMapOnArmies();
    mWorld->SetArmiesFlag(1);
    // Buildings name their owner by army number, so this must follow the creation of the armies.
    for (const BattleScenarioBuilding& building : scenario.mBuildings)
        if (!SpawnBuilding(static_cast<uint32_t>(building.mType), static_cast<uint32_t>(building.mCell[0]),
                           static_cast<uint32_t>(building.mCell[1]), building.mArmy, building.mId))
        {
            outError = "building " + std::to_string(building.mId) + " was not placed";
            return false;
        }
    for (const BattleScenarioChest& chest : scenario.mChests)
        SpawnChest(chest.mId, chest.mCell[0], chest.mCell[1], chest.mGold);
    mMode.mBattleStarted = true;
    // Installed last, once the world and its armies exist. The callback captures this harness by
    // address, so the object must stay where it is while the client link can call it.
    mClient.mOnLocalCommand = [this](const RecordingClientLink::LocalCommand& command) { ApplyLocalCommand(command); };
    return true;
}

CUnitAI* BattleSimHarness::GetUnit(int32_t army, int32_t unit) const
{
    return mWorld ? mWorld->FindUnit(army, unit) : nullptr;
}

// Advances whole frames until the clock is within half a frame of the given time. A command due
// exactly at that time is left for the next call, because the loop ends before looking at it. The
// frame time must be positive or the loop would not end.
void BattleSimHarness::RunUntil(double time)
{
    if (!mWorld)
        return;
    // Half a frame of tolerance absorbs rounding and assigns each command to the nearest frame
    // start. With frames of 0.1 s, a command at 0.34 goes in at 0.3, while one at 0.37 waits for
    // 0.4.
    const double epsilon = mFrameTime * 0.5;
    while (mTime + epsilon < time)
    {
        // Commands are taken in list order and the first one not yet due stops the scan, so the
        // list must be sorted by time. Several commands due in one frame are applied in file order
        // before it is simulated.
        while (mNextCommand < mScenario.mCommands.size() &&
               mScenario.mCommands[mNextCommand].mTime <= mTime + epsilon)
            Apply(mScenario.mCommands[mNextCommand++]);
        Step();
    }
}

// Plays the whole scenario and returns one line per failed expectation; an empty list means that
// everything held. A failure does not stop the battle, so later expectations are still checked.
std::vector<std::string> BattleSimHarness::Play(double extraSeconds)
{
    if (!mWorld)
        return {"the battle is not loaded"};
    // A sorted copy is used because the format lets expectations stand in any time order, and the
    // clock cannot run back. The stable sort keeps file order among equal times.
    std::vector<BattleScenarioExpectation> expectations = mScenario.mExpectations;
    std::stable_sort(expectations.begin(), expectations.end(),
                     [](const auto& a, const auto& b) { return a.mTime < b.mTime; });
    double end = 0.0;
    for (const auto& command : mScenario.mCommands)
        end = std::max(end, command.mTime);
    std::vector<std::string> failures;
    for (const auto& expectation : expectations)
    {
        // "At t" is once t has passed: after the first frame that ends beyond it, so a count
        // down of exactly t seconds has run out.
        RunUntil(expectation.mTime + mFrameTime);
        const std::string found = Check(expectation);
        if (!found.empty())
            failures.push_back("at " + std::to_string(expectation.mTime) + " s army " +
                               std::to_string(expectation.mArmy) + " unit " + std::to_string(expectation.mUnit) +
                               " " + BattleCheckWord(expectation.mCheck) + ": " + found);
        end = std::max(end, expectation.mTime);
    }
    // Runs past the latest command or expectation, so the trace and the frame callback also cover
    // the extra seconds.
    RunUntil(end + extraSeconds);
    return failures;
}

// Returns an empty string when the expectation holds, otherwise what was found instead. It changes
// nothing in the battle, so several checks can share one moment.
std::string BattleSimHarness::Check(const BattleScenarioExpectation& expectation) const
{
    const CUnitAI* unit = GetUnit(expectation.mArmy, expectation.mUnit);
    if (!unit)
        return "no such unit";
    const float* at = unit->GetPosition();
    // The default failure text, prepared before the switch because several checks share it.
    char where[96];
    std::snprintf(where, sizeof where, "at (%.0f, %.0f), action %d", at[0], at[1], unit->GetCurrentActionCode());
    switch (expectation.mCheck)
    {
    case BattleCheckKind::kNear:
    {
        const float dx = at[0] - expectation.mPoint[0];
        const float dy = at[1] - expectation.mPoint[1];
        // The edge of the circle counts as inside.
        return std::sqrt(dx * dx + dy * dy) <= expectation.mRadius ? "" : where;
    }
    case BattleCheckKind::kIdle:
        return unit->GetCurrentActionCode() == UAI_IDLE ? "" : where;
    case BattleCheckKind::kGone:
        return unit->IsGone() ? "" : where;
    case BattleCheckKind::kPresent:
        // Being present takes more than not being gone: a unit still in reserve or out of action
        // fails too, so this is not the plain opposite of the gone check.
        return (!unit->IsGone() && !unit->IsInReserve() && !unit->IsOutOfAction()) ? "" : where;
    case BattleCheckKind::kTroops:
        return unit->GetTroopsAlive() == expectation.mTroops
                   ? ""
                   : std::to_string(unit->GetTroopsAlive()) + " troops alive";
    case BattleCheckKind::kMaxHitPoints:
        return unit->GetStats().maxHitPoints == expectation.mTroops
                   ? ""
                   : std::to_string(unit->GetStats().maxHitPoints) + " hit points a troop";
    case BattleCheckKind::kShotAt:
    {
        // The building is looked up by its id, and it must have an AI to be able to aim at all.
        const BUILDING* building = mWorld->FindBuilding(expectation.mObjectId);
        if (!building || !building->buildingAI)
            return "no such attacking building";
        if (building->buildingAI->GetTarget() != unit)
            return "the building aims elsewhere";
        return mDisplay.mLaunches.empty() ? "nothing launched" : "";
    }
    case BattleCheckKind::kPicked:
        // A chest that was picked up is expected to remain in the list with its active flag at 0.
        // An id that is not in the list is a failure, not a success.
        for (const auto& chest : mWorld->GetChests())
            if (chest->mId == static_cast<int32_t>(expectation.mObjectId))
                return chest->mActive == 0 ? "" : "the chest is still there";
        return "no such chest";
    }
    return "unknown check";
}

// Works in two stages. The first switch handles what the server dictates for a unit of whichever
// army and returns; the orders that fall through are split by owner. A command naming an unknown
// army or unit is dropped without a report.
void BattleSimHarness::Apply(const BattleScenarioCommand& command)
{
    if (!mWorld)
        return;
    CUnitAI* unit = GetUnit(command.mArmy, command.mUnit);
    CBattleArmy* army = mWorld->GetArmy(command.mArmy);
    if (!unit || !army)
        return;
    const int32_t index = unit->GetUnitIndex();
    switch (command.mVerb)
    {
    case BattleCommandVerb::kDeploy:
        army->PlaceUnit(*unit, command.mPoint);
        unit->SetInReserve(false);
        return;
    case BattleCommandVerb::kPosition:
        unit->SetServerPos(command.mPoint[0], command.mPoint[1]);
        // Marks the server positions as fresh; Step then ages them by one frame time after each
        // update.
        mClient.mPositionsAge = 0.0f;
        return;
    case BattleCommandVerb::kSpecial:
        mWorld->DoUnitCommand(unit, UAI_SPECIAL_VS_LOCATION, false, command.mPoint, 1, false);
        return;
    case BattleCommandVerb::kCast:
        // For a unit that is not a spell the command has no effect.
        if (unit->IsSpell())
            mWorld->CastSpellEffect(*unit, 0);
        return;
    case BattleCommandVerb::kTarget:
        // The command's army and unit name the victim here, and the object id names the building
        // that shoots.
        SetBuildingTarget(command.mObjectId, command.mArmy, command.mUnit);
        return;
    case BattleCommandVerb::kPickup:
    {
        const auto& chests = mWorld->GetChests();
        // Turns the chest's id into the list index that RemoveChest wants. The active test makes a
        // second pickup of the same chest do nothing.
        for (size_t i = 0; i < chests.size(); ++i)
            if (chests[i]->mId == static_cast<int32_t>(command.mObjectId) && chests[i]->mActive != 0)
                RemoveChest(static_cast<int32_t>(i));
        return;
    }
    case BattleCommandVerb::kStack:
    {
        std::vector<UnitAction> records;
        for (const BattleStackRecord& source : command.mStack)
        {
            UnitAction record;
            record.code = source.mCode;
            record.x = source.mPoint[0];
            record.y = source.mPoint[1];
            records.push_back(record);
        }
        unit->ApplyUnitStack(records.data(), static_cast<int>(records.size()));
        return;
    }
    default:
        break;
    }
    // The own army's orders take the request path a player's would, so the request code is
    // exercised too. Other armies have no local player and get their orders as if from the server.
    if (command.mArmy != kOwnArmy)
    {
        ApplyServerOrder(command, *unit);
        return;
    }
    switch (command.mVerb)
    {
    case BattleCommandVerb::kMove:
        mWorld->Req_UnitMoveToDest(command.mArmy, index, command.mPoint, false);
        break;
    case BattleCommandVerb::kAttack:
        mWorld->Req_AttackUnit(command.mArmy, index, command.mTargetArmy, command.mTargetUnit, false);
        break;
    case BattleCommandVerb::kFormation:
        mWorld->Req_FormationChange(command.mArmy, index, command.mFormation);
        break;
    case BattleCommandVerb::kHalt:
        mWorld->Req_Hault(command.mArmy, index);
        break;
    case BattleCommandVerb::kRetreat:
        mWorld->Req_Retreat(command.mArmy, index);
        break;
    default:
        break;
    }
}

// Plays the server's part for the own army: a request recorded by the client link is decoded and
// carried out on the unit at once. The entry name selects the handling, and an entry or id not
// listed here is ignored.
void BattleSimHarness::ApplyLocalCommand(const RecordingClientLink::LocalCommand& command)
{
    const CommandView view = ReadCommand(command.mMessage);
    CUnitAI* unit = GetUnit(view.mArmy, view.mUnit);
    if (!unit)
        return;
    // The points are flat x, y pairs, so six floats make a path of three points.
    const int n = static_cast<int>(view.mPoints.size() / 2);
    const float* path = view.mPoints.data();
    if (command.mEntry == "HandleCommand2058Family")
    {
        // The action codes are the same ones ApplyServerOrder uses: 23 for retreat, 3 for move, 17
        // for attack and 22 for formation. A change to one has to be made in both places.
        if (view.mId == ID_REQ_RETREAT)
            mWorld->DoUnitCommand(unit, 23, false, path, n, false);
        else if (view.mId == ID_REQ_UNITMOVETODEST)
            mWorld->DoUnitCommand(unit, 3, view.mCharge, path, n, false);
    }
    else if (command.mEntry == "Handle_CMD_UnitAttack")
    {
        // The target is handed on by its army's player index, not by the army number in the
        // message, so the army has to be found first; without it the attack is dropped.
        if (CBattleArmy* army = mWorld->GetArmy(static_cast<int32_t>(view.mParam1)))
            mWorld->DoUnitCommand(unit, 17, view.mCharge, path, n, false, army->GetPlayerIndex(),
                                  static_cast<int32_t>(view.mParam2));
    }
    else if (command.mEntry == "Handle_CMD_Formation")
        mWorld->DoUnitCommand(unit, 22, false, nullptr, 0, false, static_cast<int32_t>(view.mParam1));
    else if (command.mEntry == "Handle_CMD_Halt")
        unit->Halt(true);
}

// Gives another army's unit its order directly. Since no client request has worked out a path,
// move and attack search for one here from the unit's present position, and the order is dropped
// when none is found.
void BattleSimHarness::ApplyServerOrder(const BattleScenarioCommand& command, CUnitAI& unit)
{
    auto search = std::make_unique<PathSearch>();
    switch (command.mVerb)
    {
    case BattleCommandVerb::kMove:
        if (mWorld->RequestPath(*search, unit.GetPosition(), command.mPoint, unit.IsFlying()) == kPathFound)
            mWorld->DoUnitCommand(&unit, 3, false, &search->mPoints[0][0], search->mPointCount, false);
        break;
    case BattleCommandVerb::kAttack:
        // The path leads to where the target stands at this moment; the target's indices go along
        // with the order.
        if (CUnitAI* target = mWorld->FindUnit(command.mTargetArmy, command.mTargetUnit))
            if (mWorld->RequestPath(*search, unit.GetPosition(), target->GetPosition(), unit.IsFlying()) == kPathFound)
                if (const CBattleArmy* army = mWorld->GetArmy(command.mTargetArmy))
                    mWorld->DoUnitCommand(&unit, 17, false, &search->mPoints[0][0], search->mPointCount, false,
                                          army->GetPlayerIndex(), target->GetUnitIndex());
        break;
    case BattleCommandVerb::kFormation:
        mWorld->DoUnitCommand(&unit, 22, false, nullptr, 0, false, command.mFormation);
        break;
    case BattleCommandVerb::kHalt:
        unit.Halt(false);
        break;
    case BattleCommandVerb::kRetreat:
    {
        // The aim is a direction, so it is scaled to the fixed retreat distance. An aim of (3, 4)
        // has length 5 and scale 1600, giving an offset of (4800, 6400). A zero aim gives scale 0,
        // which avoids the division and leaves the unit's own position as the destination.
        float aim[2];
        unit.GetRetreatAim(aim);
        const float length = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1]);
        const float scale = length > 0.0f ? kRetreatDistance / length : 0.0f;
        const float destination[2] = {unit.GetPosition()[0] + aim[0] * scale, unit.GetPosition()[1] + aim[1] * scale};
        mWorld->DoUnitCommand(&unit, 23, false, destination, 1, false);
        break;
    }
    default:
        break;
    }
}

// Simulates one frame. The clock moves only after the update, so the trace and the frame callback
// see the state together with the time at which the frame ended.
void BattleSimHarness::Step()
{
    mWorld->Update(mFrameTime);
    ++mFrame;
    // Computed from the frame count instead of by adding up, so rounding errors do not pile up
    // over a long battle.
    mTime = static_cast<double>(mFrame) * mFrameTime;
    mClient.mPositionsAge += mFrameTime;
    // Writes at most one trace second per frame, at the frame end nearest to it. With frames of
    // 0.1 s, second 1 is recorded at 1.0, since 0.9 plus 0.05 still falls short.
    if (mTime + mFrameTime * 0.5 >= mNextTraceSecond)
    {
        RecordTrace();
        ++mNextTraceSecond;
    }
    if (mOnFrame)
        mOnFrame(mTime);
}

// Adds one line per unit: second, army, unit, x, y, action code and living troops. Units in
// reserve or gone are not filtered out. It reads mNextTraceSecond as the current second, so Step
// must raise that only afterwards.
void BattleSimHarness::RecordTrace()
{
    for (int32_t a = 0; a < mWorld->GetArmyCount(); ++a)
    {
        const CBattleArmy* army = mWorld->GetArmy(a);
        for (int32_t u = 0; u < army->GetUnitCount(); ++u)
        {
            const CUnitAI* unit = army->GetUnit(u);
            char line[128];
            std::snprintf(line, sizeof line, "%d %d %d %.3f %.3f %d %d", mNextTraceSecond, a, u,
                          unit->GetPosition()[0], unit->GetPosition()[1], unit->GetCurrentActionCode(),
                          unit->GetTroopsAlive());
            mTrace.emplace_back(line);
        }
    }
}

// Also used by Load for the scenario's own buildings. The tallies are refreshed after each
// placement so that they take the new building in.
BUILDING* BattleSimHarness::SpawnBuilding(uint32_t type, uint32_t x, uint32_t y, int32_t army, uint32_t id)
{
    if (!mWorld)
        return nullptr;
    BUILDING* building = mWorld->SpawnBuilding(type, x, y, army, id, 0, 0);
    mWorld->RefreshBuildingTallies();
    return building;
}

void BattleSimHarness::SetBuildingTarget(uint32_t id, int32_t army, int32_t unit)
{
    if (mWorld)
        mWorld->SetBuildingTarget(id, mWorld->FindUnit(army, unit));
}

// Stands in for a server update of a building. The new values are written into the record first
// because ApplyBuildingUpdate is handed that record; an unknown id is ignored.
void BattleSimHarness::UpdateBuilding(uint32_t id, uint32_t hitPoints, uint32_t damage, int32_t faction)
{
    BUILDING* building = mWorld ? mWorld->FindBuilding(id) : nullptr;
    if (!building)
        return;
    building->HITPOINTS = hitPoints;
    building->DAMAGE = damage;
    mWorld->ApplyBuildingUpdate(*building, faction);
    mWorld->RefreshBuildingTallies();
}

ChestRecord* BattleSimHarness::SpawnChest(int32_t id, int32_t x, int32_t y, int32_t gold)
{
    return mWorld ? mWorld->SpawnChest(id, x, y, gold, 0, 0, 0, 0, 0, 0, 0) : nullptr;
}

// Takes a position in the world's chest list, not a chest id.
void BattleSimHarness::RemoveChest(int32_t index)
{
    if (mWorld)
        mWorld->RemoveChest(index, false);
}

// Issues an action code directly, without the request path or a path search, whichever army the
// unit belongs to. A null point sends an order with no points; otherwise exactly one is sent.
void BattleSimHarness::Command(int32_t army, int32_t unit, int32_t code, const float* point, int32_t param1,
                               int32_t param2)
{
    if (mWorld)
        mWorld->DoUnitCommand(GetUnit(army, unit), code, false, point, point ? 1 : 0, false, param1, param2);
}

// Kills living troops from the first slot on; dead ones are skipped and not counted. With slot 0
// already dead, a count of 2 kills slots 1 and 2. A count above the number alive kills all of
// them.
void BattleSimHarness::KillTroops(int32_t army, int32_t unit, int32_t count)
{
    CUnitAI* found = GetUnit(army, unit);
    for (int i = 0; found && i < found->GetTroopCount() && count > 0; ++i)
        if (found->GetTroop(i)->IsAlive())
        {
            found->GetTroop(i)->Die(nullptr);
            --count;
        }
}

void BattleSimHarness::SetInvisible(int32_t army, int32_t unit, bool on)
{
    if (CUnitAI* found = GetUnit(army, unit))
        found->SetInvisible(on);
}
