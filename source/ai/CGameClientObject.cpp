/*
 * Keeps the client's copy of one battle: it creates and finds armies, loads the map, answers path
 * requests, opens the portal and drives the frame. Update sets the order of a frame: occupancy
 * marks first, then armies, then building AIs, then the pass that spreads idle units apart. Armies
 * own their units, while mAllUnits holds plain pointers to the same units for the marking and
 * spreading passes. Display, battle mode and network client are reached through mLinks, and each
 * is tested before use. Clear tears everything down in dependency order and runs at most once.
 */
#include "source/ai/CGameClientObject.h"

#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CPathFind.h"
#include "source/ai/CUnitAI.h"
#include "source/game/CDoodadManager.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Terrain/WTerrain.h"

#include <cmath>
#include <limits>

namespace
{
// Map area codes the portal looks for, in order.
constexpr uint32_t kAreaEnd = 0x454E4400; // "END" and a zero byte
// With the usual packing of four-character constants the first letter sits in the highest byte, as
// in kAreaEnd. That one is written in hex because its fourth byte is zero.
constexpr uint32_t kAreaStart = 'STRT';
constexpr uint32_t kAreaRegion0 = 'RGN0';

constexpr uint32_t kPortalIconColour = 0xB9443AFF;
constexpr uint32_t kPortalBlinkColour = 0xFFFF00FF;
constexpr uint32_t kPortalMarkColour = 0xFFFFFFFF;
// About 115 days, so in practice the blinking lasts as long as the battle.
constexpr float kPortalBlinkSeconds = 9999999.0f;
constexpr int16_t kEventPortalOpened = 8101;

constexpr float kPendingInterval = 0.1f; // seconds between two pending passes
// Upper bound for the pairwise pass in ProcessPending; with more idle units than this no pair is
// compared.
constexpr int32_t kMaxPendingUnits = 32768;

// Occupancy marks: units at least this large (hundreds of world units) and this costly.
constexpr float kMarkingUnitSize = 4.0f;
// The test skips a cost of 12 itself, so 13 is the lowest cost that marks, while a size of exactly
// 4.0 does mark.
constexpr int32_t kMarkingCPCost = 12;
} // namespace

// The own-army test comes before the range test, so the own army is green even at an index beyond
// the table. Army 1, for example, is blue to the others and green to its own player.
uint32_t GetArmyIconColour(int32_t armyIndex, int32_t ownIndex)
{
    if (armyIndex == ownIndex)
        return kOwnArmyIconColour;
    if (armyIndex < 0 || armyIndex >= 4)
        return 0xFFFFFFFF;
    return kArmyIconColours[armyIndex];
}

CGameClientObject::CGameClientObject(CMap& map) : mMap(map)
{
    mMap.Clear(true, true, true);
    // One world at a time: a second one shares the first's path finder rather than freeing it
    // under the first.
    WASSERT(gPathFind == nullptr);
    // The assertion above does not replace this test: only the world that creates the path finder
    // sets mOwnsPathFind, and only that world deletes it in Clear.
    if (!gPathFind)
    {
        gPathFind = new CPathFind();
        mOwnsPathFind = true;
    }
}

CGameClientObject::~CGameClientObject()
{
    Clear();
}

void CGameClientObject::Clear()
{
    // The battle mode may have called Clear before the destructor does; the flag turns the second
    // call into a no-op.
    if (mCleared)
        return;
    mCleared = true;
    // Armies first: their units point at buildings and at each other, and go with them.
    mArmies.clear();
    mArmies.shrink_to_fit();
    // The building AIs point at their records; they go before the records.
    mBuildingAIs.clear();
    // Every list, not only those of the players: spawns may have added lists beyond them.
    mArmyBuildings.clear();
    mArmyBuildings.shrink_to_fit();
    mChests.clear();
    mChests.shrink_to_fit();
    if (mOwnsPathFind)
    {
        delete gPathFind;
        gPathFind = nullptr;
        mOwnsPathFind = false;
    }
    mHeldBuildingPoints = {};
    mStartBuildingPoints = {};
    mArmyTallies = {};
    mPendingUnits = {};
    // These plain pointers outlive their units from mArmies.clear() until this line, so nothing in
    // between may follow them.
    mAllUnits = {};
    mPlayers = {};
}

// Without a client the age is the largest float, so a test for fresh positions fails instead of
// passing on a default of 0.
float CGameClientObject::GetServerPositionsAge() const
{
    return mLinks.mClient ? mLinks.mClient->GetPositionsAge() : std::numeric_limits<float>::max();
}

// Armies

CBattleArmy* CGameClientObject::CreateArmy(BattleArmyRecord& record)
{
    // The link has to be in the record before the army is constructed, since the army appends its
    // units to this list.
    record.allUnits = &mAllUnits;
    // The constructor finishes before the army joins mArmies. While it runs, GetArmyCount does not
    // include it and GetArmy cannot return it.
    mArmies.push_back(std::make_unique<CBattleArmy>(record, this));
    // The army gives its troops their mini-map icons as it creates them; adding them here as
    // well would show every troop twice.
    CBattleArmy* army = mArmies.back().get();
    ++mArmiesCreated;
    return army;
}

CBattleArmy* CGameClientObject::AddArmyFromRecord(const char16_t* name, int32_t armyIndex, int32_t playerIndex,
                                                  int32_t startSlot, uint32_t flags)
{
    // The army's index in the world is its player index; the army index names its team, so an
    // army added this way (the computer's) stands apart from the players' teams. The record has
    // no flags of its own.
    (void)flags;
    BattleArmyRecord record;
    record.name = name ? name : u"";
    record.armyIndex = playerIndex;
    record.team = armyIndex;
    const int32_t slot = (startSlot >= 0 && startSlot < 4) ? startSlot : 0;
    record.slotIndex = slot;
    // Cells become world units at 1000 a cell: slot 0, cell (20, 60), gives (20000, 60000).
    record.spawnPoint[0] = static_cast<float>(kStartSlotCells[slot][0] * 1000);
    record.spawnPoint[1] = static_cast<float>(kStartSlotCells[slot][1] * 1000);
    return CreateArmy(record);
}

CBattleArmy* CGameClientObject::AddComputerArmy()
{
    // Creating an army loads models; the section keeps the battle cycle out meanwhile and is
    // closed again, or the battle mode would stop updating for the rest of the battle.
    BeginLoading();
    // The count is read before the army is appended. With two armies present the new one gets team
    // 2 and sits at list index 2, while its record's armyIndex is 999.
    CBattleArmy* army = AddArmyFromRecord(u"ComputerArmy", GetArmyCount(), 999, 0, 0);
    army->SetComputerArmy(true);
    army->SetName(u"ENEMY");
    // Takes the record just after the players' own: with two players that is mPlayers[2]. If the
    // list holds no such record, the faction flags stay as the army set them.
    if (mPlayerCount < 4 && mPlayerCount < mPlayers.size())
        army->SetFactionFlags(mPlayers[mPlayerCount].mFactionFlags);
    EndLoading();
    return army;
}

// The index is the position in mArmies, not the player index; the computer's army is found by its
// position, not by 999.
CBattleArmy* CGameClientObject::GetArmy(int32_t index) const
{
    if (index < 0 || index >= GetArmyCount())
    {
        LogMessage("GetArmy Error: Index out of bounds - index=%d, mArmies size=%d\n", index, GetArmyCount());
        return nullptr;
    }
    return mArmies[static_cast<size_t>(index)].get();
}

// A result of 0 can also mean that no army matched. Callers that must tell the two apart need
// GetOwnArmy, which returns null.
int32_t CGameClientObject::GetOwnArmyIndex() const
{
    for (int32_t i = 0; i < GetArmyCount(); ++i)
        if (mArmies[static_cast<size_t>(i)]->GetPlayerIndex() == mOwnPlayerIndex)
            return i;
    return 0;
}

CBattleArmy* CGameClientObject::GetOwnArmy() const
{
    for (const auto& army : mArmies)
        if (army->GetPlayerIndex() == mOwnPlayerIndex)
            return army.get();
    WASSERT_TEXT(false, "0");
    return nullptr;
}

// Matches the unit's army index against player indexes rather than list positions, unlike
// FindUnit, which goes through GetArmy.
CBattleArmy* CGameClientObject::GetArmyOfUnit(const CUnitAI& unit) const
{
    for (const auto& army : mArmies)
        if (army->GetPlayerIndex() == unit.GetArmyIndex())
            return army.get();
    WASSERT_TEXT(false, "0");
    return nullptr;
}

CUnitAI* CGameClientObject::FindUnit(int32_t army, int32_t unit) const
{
    const CBattleArmy* found = GetArmy(army);
    return found ? found->GetUnit(unit) : nullptr;
}

// Writes three floats, so the caller's array needs room for z. A missing own army is accepted
// quietly here, whereas GetOwnArmy asserts.
void CGameClientObject::GetOwnStartPosition(float* outPoint) const
{
    outPoint[0] = outPoint[1] = outPoint[2] = 0.0f;
    for (const auto& army : mArmies)
        if (army->GetPlayerIndex() == mOwnPlayerIndex)
        {
            outPoint[0] = army->GetSpawnPoint()[0];
            outPoint[1] = army->GetSpawnPoint()[1];
            return;
        }
}

// Each pair is visited in both orders, so one call per visit links both sides. Armies must all
// exist by then: one created later is not linked until this runs again.
void CGameClientObject::LinkEnemyArmies()
{
    for (auto& army : mArmies)
        for (auto& other : mArmies)
            if (army->GetTeam() != other->GetTeam())
                army->AddEnemyArmy(other.get());
}

void CGameClientObject::SetMapOnArmies()
{
    for (auto& army : mArmies)
        army->SetMap(&mMap);
}

void CGameClientObject::SetArmiesFlag(uint8_t flag)
{
    for (auto& army : mArmies)
        army->SetUnitsActive(flag);
}

void CGameClientObject::ResetAllUnitStates()
{
    for (auto& army : mArmies)
        for (int32_t u = 0; u < army->GetUnitCount(); ++u)
            if (CUnitAI* unit = army->GetUnit(u))
                unit->Halt(false);
}

// Only compares the pointer and never reads through it. Null must not be passed: it would match,
// and halt, every active unit that has no target.
void CGameClientObject::ReleaseTargetsOf(const CUnitAI* unit)
{
    for (auto& army : mArmies)
        for (int32_t u = 0; u < army->GetUnitCount(); ++u)
        {
            CUnitAI* other = army->GetUnit(u);
            if (other && other->GetTarget() == unit && !other->IsOutOfAction())
                other->Halt(false);
        }
}

// Tallies

void CGameClientObject::InitArmyTallies()
{
    // Appends zeros instead of resetting: counters already present keep their values and the list
    // grows by the army count again.
    mArmyTallies.insert(mArmyTallies.end(), mArmies.size(), 0);
}

void CGameClientObject::AddArmyTally(int32_t army, int32_t value)
{
    if (army < 0 || static_cast<size_t>(army) >= mArmyTallies.size())
    {
        LogMessage("AddArmyTally: no tally for army %d\n", army);
        return;
    }
    mArmyTallies[static_cast<size_t>(army)] += value;
}

void CGameClientObject::SubArmyTally(int32_t army, int32_t value)
{
    // The value is widened again before the negation, so even -32768 turns into 32768 without
    // overflow. Callers should keep values within the signed 16-bit range, since larger ones wrap
    // first.
    AddArmyTally(static_cast<int16_t>(army), -static_cast<int32_t>(static_cast<int16_t>(value)));
}

int32_t CGameClientObject::GetArmyTallyCount(int32_t army) const
{
    if (army < 0 || static_cast<size_t>(army) >= mArmyTallies.size())
        return 0;
    return mArmyTallies[static_cast<size_t>(army)];
}

// Works from building points and has nothing to do with the counters in mArmyTallies. An army that
// started with 30 points and now holds 45 gives 15.
int32_t CGameClientObject::GetArmyTally(int32_t army) const
{
    // The two lists are separate and may differ in length, so both are checked.
    if (army < 0 || static_cast<size_t>(army) >= mHeldBuildingPoints.size() ||
        static_cast<size_t>(army) >= mStartBuildingPoints.size())
        return 0;
    return mHeldBuildingPoints[static_cast<size_t>(army)] - mStartBuildingPoints[static_cast<size_t>(army)];
}

// Map and portal

bool CGameClientObject::LoadMapSection(const char* mapName, int32_t quadrant, int32_t textureResolution)
{
    if (!mapName)
        return false;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    if (quadrant == -1)
    {
        if (!mMap.LoadMap(mapName, CMap::kFileMargin))
            return false;
        // The bounds are inclusive, hence the -1; the cell loop below runs up to and including x1
        // and y1.
        x1 = mMap.GetSizeX() - 1;
        y1 = mMap.GetSizeY() - 1;
    }
    else
    {
        // Same order as kStartSlotCells, so slot n starts inside quadrant n. With a side of 40,
        // quadrant 1 covers cells 40 to 79 both ways, and slot 1 starts at (60, 60).
        static constexpr int32_t kQuadrantOrigins[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        if (quadrant < 0 || quadrant > 3)
        {
            LogMessage("LoadMapSection: no quadrant %d\n", quadrant);
            return false;
        }
        if (!mMap.InsertMap(mapName, quadrant, true))
            return false;
        x0 = CMap::kOldLayoutSide * kQuadrantOrigins[quadrant][0];
        y0 = CMap::kOldLayoutSide * kQuadrantOrigins[quadrant][1];
        x1 = x0 + CMap::kOldLayoutSide - 1;
        y1 = y0 + CMap::kOldLayoutSide - 1;
    }
    // k becomes the whole base-2 logarithm of the resolution, and selects a group of 12 texture
    // layers. 512 gives k = 9, so the base layer is 9 * 12 + 1 = 109; a resolution of 1 or less
    // gives k = 0.
    int32_t k = 0;
    for (int32_t resolution = textureResolution; resolution > 1; resolution /= 2)
        ++k;
    IBattleDisplayLink* display = mLinks.mDisplay;
    if (display)
    {
        // Has to precede the cell loop, or the fill could overwrite weights the loop sets in the
        // same layer.
        display->FillTextureLayer(k * 12 + 1, 1.0f);
        display->LoadTerrainTexture(k * 12 + 1);
    }
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            const MapCell* cell = mMap.GetCell(x, y);
            if (!cell)
                continue;
            if (display)
                for (int32_t j = 0; j < kMapTextureCount; ++j)
                {
                    const uint8_t layer = TextureLayerIndex(j, k);
                    // Zero weights are written too, so a cell does not keep a weight set earlier,
                    // such as by the fill. Textures are loaded only for layers some cell really
                    // uses.
                    display->SetTextureWeight(x, y, layer, cell->mTextureWeights[j]);
                    if (cell->mTextureWeights[j] != 0)
                        display->LoadTerrainTexture(layer);
                }
            // Shifts the cell height into an unsigned byte: -127 becomes 0, 0 becomes 127 and 128
            // becomes 255. Heights outside that range would wrap.
            if (gTerrain)
                gTerrain->SetHeight(x, y, static_cast<uint8_t>(cell->mHeight + 127));
        }
    return true;
}

void CGameClientObject::BuildBlockingMap()
{
    // The terrain pass comes first so that the doodads' blocking is laid over its result. Types
    // that do not fill whole cells, and every type when there is no doodad manager, report a
    // footprint of 0.
    mMap.BuildPassability();
    mMap.ApplyDoodadBlocking([](uint8_t type) {
        const DoodadType* info = gDoodadManager ? gDoodadManager->GetType(type) : nullptr;
        return (info && info->IsWholeCell()) ? static_cast<int>(info->footprint) : 0;
    });
}

void CGameClientObject::OpenPortal()
{
    const MapArea* area = mMap.FindArea(kAreaEnd);
    if (!area)
        area = mMap.FindArea(kAreaStart);
    if (!area)
        area = mMap.FindArea(kAreaRegion0);
    if (!area)
    {
        LogMessage("OpenPortal: the map has no portal area\n");
        return;
    }
    // Integer division rounds a half cell toward zero: an area from x 10 to 13 gives cell 11,
    // world x 11000.
    const int32_t centreX = (area->mX1 + area->mX2) / 2;
    const int32_t centreY = (area->mY1 + area->mY2) / 2;
    mPortalPos[0] = static_cast<float>(centreX * 1000);
    mPortalPos[1] = static_cast<float>(centreY * 1000);
    // A separate three-float point, because mPortalPos holds only x and y while the height look-up
    // and the event work with a full position.
    float ground[3] = {mPortalPos[0], mPortalPos[1], 0.0f};
    mMap.GetHeightAt(ground);
    if (IBattleDisplayLink* display = mLinks.mDisplay)
    {
        display->AddPositionIcon(mPortalPos, 4, kPortalIconColour);
        display->BlinkPositionIcon(mPortalPos, kPortalBlinkColour, kPortalBlinkSeconds);
        display->AddPositionIcon(mPortalPos, 2, kPortalMarkColour);
    }
    // Searched here rather than through GetOwnArmy, so that a missing own army raises no assertion
    // and the event simply carries flags 0.
    const CBattleArmy* own = nullptr;
    for (const auto& army : mArmies)
        if (army->GetPlayerIndex() == mOwnPlayerIndex)
            own = army.get();
    TriggerMapEvent(kEventPortalOpened, ground, own ? own->GetFactionFlags() : 0);
    if (mLinks.mMode)
        mLinks.mMode->ShowVictoryPanel(1);
}

// Paths

int32_t CGameClientObject::RequestPath(PathSearch& search, const float* start, const float* goal, bool flying) const
{
    // Reset comes before the two fields are set, or it could wipe them. It also runs when there is
    // no path finder, so the caller does not see an earlier search's points.
    search.Reset();
    search.mFlying = flying ? 1 : 0;
    search.mMap = &mMap;
    if (!gPathFind)
        return kPathNone;
    gPathFind->InitSearch(search, start, goal);
    return gPathFind->Solve(search, CPathFind::kMaxSearchSteps);
}

bool CGameClientObject::RequestPathToCell(PathSearch& search, const CUnitAI& unit, int32_t cellX,
                                          int32_t cellY) const
{
    const float goal[2] = {static_cast<float>(cellX) * 1000.0f, static_cast<float>(cellY) * 1000.0f};
    return RequestPath(search, unit.GetPosition(), goal, unit.IsFlying()) == kPathFound;
}

// Messages

bool CGameClientObject::SendRaw(const uint8_t* bytes, int32_t length)
{
    // The result is true even when nothing was sent, so callers cannot use it to learn whether the
    // message left.
    if (mLinks.mClient && bytes && length > 0)
        mLinks.mClient->Send(bytes, length);
    return true;
}

bool CGameClientObject::AckSequence(uint32_t) const
{
    return true;
}

// Frame

void CGameClientObject::Update(float dt)
{
    // The stamp moves on before any marking, so this frame's marks carry the new stamp. Marking
    // precedes the army updates, which therefore run with the marks of the units' positions at the
    // start of the frame.
    mMap.GetOccupancy().Advance();
    MarkLargeUnits();
    for (auto& army : mArmies)
        army->Update(dt);
    // Ticks after the armies, so a building aims at where its target stands after this frame's
    // update.
    for (auto& ai : mBuildingAIs)
        ai->Tick(dt, this);
    ProcessPending(dt);
}

void CGameClientObject::MarkLargeUnits()
{
    for (const CUnitAI* unit : mAllUnits)
    {
        if (!unit || unit->IsInReserve() || unit->IsOutOfAction() || unit->IsFlying())
            continue;
        const CARDDEF* card = unit->GetCardDef();
        // Written as a negated comparison so that a NaN size is skipped as well.
        if (!card || !(card->unitSize >= kMarkingUnitSize) || card->CPCost <= kMarkingCPCost)
            continue;
        // Card sizes are in hundreds of world units: size 4 gives a radius of 400, or 0.4 of a
        // cell.
        MarkOccupancyDisc(unit->GetPosition()[0], unit->GetPosition()[1], card->unitSize * 100.0f);
    }
}

void CGameClientObject::MarkOccupancyDisc(float x, float y, float radius)
{
    OccupancyGrid& grid = mMap.GetOccupancy();
    // Rejects negative and NaN radii, and a grid without subdivisions, which would make the step
    // below a division by zero.
    if (!(radius >= 0.0f) || grid.GetSubdivisions() <= 0)
        return;
    const float step = 1000.0f / static_cast<float>(grid.GetSubdivisions());
    // Walks one quarter of the disc in steps of one grid square and mirrors each point into the
    // other three. With 4 subdivisions the step is 250; a radius of 400 then visits offsets 0 and
    // 250 on both axes, nine distinct points in all.
    for (float h = 0.0f; h <= radius; h += step)
    {
        const float reach = std::sqrt(radius * radius - h * h);
        for (float v = 0.0f; v <= reach; v += step)
        {
            grid.Mark(grid.GetIndex(x + h, y + v));
            grid.Mark(grid.GetIndex(x - h, y + v));
            grid.Mark(grid.GetIndex(x + h, y - v));
            grid.Mark(grid.GetIndex(x - h, y - v));
        }
    }
}

void CGameClientObject::ProcessPending(float dt)
{
    // Both timers run down every frame, including those that return early below.
    mPendingTimer -= dt;
    mSecondTimer -= dt;
    if (mPendingTimer > 0.0f)
        return;
    // Restarts from the full interval and drops the overshoot. With frames of 0.06 s the pass runs
    // every second frame, so every 0.12 s rather than 0.1 s.
    mPendingTimer = kPendingInterval;

    mPendingUnits.clear();
    for (CUnitAI* unit : mAllUnits)
        if (unit && unit->IsAutoIdle())
            mPendingUnits.push_back(unit); // its tick has zeroed its push already this frame
    const size_t count = mPendingUnits.size();
    // Visits each pair once, so the work grows with the square of the count: 100 idle units make
    // 4950 pairs. Outside these limits only the comparison is skipped; ApplySeparation still runs
    // for each unit.
    if (count >= 2 && count <= static_cast<size_t>(kMaxPendingUnits))
        for (size_t i = 0; i + 1 < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
                mPendingUnits[i]->SeparateFrom(*mPendingUnits[j]);
    bool onceASecond = false;
    // Looked at only when a pass runs, so the flag goes up in the first pass after the second has
    // elapsed.
    if (mSecondTimer < 0.0f)
    {
        mSecondTimer = 1.0f;
        onceASecond = true;
    }
    // A loop of its own, so that every pair has been handled before any unit applies its
    // separation.
    for (CUnitAI* unit : mPendingUnits)
        unit->ApplySeparation(onceASecond);
}

// Buildings

std::vector<std::unique_ptr<BUILDING>>* CGameClientObject::GetArmyBuildingList(int32_t army)
{
    // Growing the outer list can move the inner ones, so a returned pointer must not be kept
    // across a later call that may add lists. The BUILDING records are allocated separately and
    // stay where they are.
    if (army < 0 || army >= kMaxArmies)
    {
        LogMessage("GetArmyBuildingList: no building list for army %d\n", army);
        return nullptr;
    }
    if (mArmyBuildings.size() <= static_cast<size_t>(army))
        mArmyBuildings.resize(static_cast<size_t>(army) + 1);
    return &mArmyBuildings[static_cast<size_t>(army)];
}

// Unlike GetArmyBuildingList it adds no list and logs nothing; an army without a list just has no
// such building.
BUILDING* CGameClientObject::FindArmyBuilding(int32_t army, uint32_t id) const
{
    if (army < 0 || static_cast<size_t>(army) >= mArmyBuildings.size())
        return nullptr;
    for (const auto& building : mArmyBuildings[static_cast<size_t>(army)])
        if (building->UID == id)
            return building.get();
    return nullptr;
}

BUILDING* CGameClientObject::FindBuilding(uint32_t id) const
{
    for (const auto& list : mArmyBuildings)
        for (const auto& building : list)
            if (building->UID == id)
                return building.get();
    return nullptr;
}

void CGameClientObject::GetChestPosition(const ChestRecord& chest, float* outPoint)
{
    outPoint[0] = static_cast<float>(chest.mX) * 1000.0f;
    outPoint[1] = static_cast<float>(chest.mY) * 1000.0f;
    outPoint[2] = 0.0f;
}

// For events tied to a place and not to a unit, so the remaining arguments are fixed at null and
// -1. Without a display link the event is dropped.
void CGameClientObject::TriggerMapEvent(int16_t event, const float* position, int32_t first) const
{
    if (mLinks.mDisplay)
        mLinks.mDisplay->TriggerEvent(event, position, nullptr, first, -1);
}
