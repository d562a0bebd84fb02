// The battle requests: every order of the player becomes one message in gPacketBuffer, sent
// through the battle client link; several are also applied locally at once so the unit reacts
// before the server's echo.
#include "source/ai/CGameClientObject.h"

#include "source/ai/CBattleArmy.h"
#include "source/ai/CPathFind.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/PacketNames.h"
#include "source/sharedNetwork/TextDatabase.h"

#include "corvalib/Debug/WLog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int16_t kEventMoveMarker = 2347;
constexpr int16_t kEventOrderRefused = 3040;
constexpr float kMeleeReach = 500.0f;            // world units
constexpr float kRetreatDistance = 8000.0f;      // world units
constexpr float kRetreatMaxDistance = 20000.0f;  // a free spot farther than this is not taken
constexpr float kChestPickupReach = 1000.0f;
constexpr float kMaxSpellCost = 1000.0f;
constexpr float kDefaultSpellCost = 15.0f;

// Script-info kinds.
constexpr int32_t kScriptActivate = 1;
constexpr int32_t kScriptLocationPicked = 2;
constexpr int32_t kScriptUnitPicked = 3;
constexpr int32_t kScriptBuildingPicked = 4;
constexpr int32_t kScriptCancel = 5;

// This and the other Put helpers copy bytes with memcpy, so a field may sit at an unaligned
// offset. The value is stored in the machine's own byte order, and the offset is not checked
// against the buffer size.
void PutU32(int32_t offset, uint32_t value)
{
    std::memcpy(gPacketBuffer + offset, &value, sizeof value);
}

void PutS32(int32_t offset, int32_t value)
{
    std::memcpy(gPacketBuffer + offset, &value, sizeof value);
}

void PutS16(int32_t offset, int16_t value)
{
    std::memcpy(gPacketBuffer + offset, &value, sizeof value);
}

void PutF32(int32_t offset, float value)
{
    std::memcpy(gPacketBuffer + offset, &value, sizeof value);
}

// Used to read the path point count back from offset 24, which makes the buffer itself the one
// record of how many points were added.
int16_t ReadS16(int32_t offset)
{
    int16_t value;
    std::memcpy(&value, gPacketBuffer + offset, sizeof value);
    return value;
}

// A world coordinate as the 36-byte requests carry it: truncated toward zero, held within the
// 32-bit range so a wild value cannot overflow the conversion.
int32_t ToWireInt(float value)
{
    // The comparisons are negated so that NaN, which fails every comparison, lands in the first
    // branch and becomes 0. Examples: 1234.9 gives 1234, -0.5 gives 0, and 3000000000 gives
    // INT32_MAX.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    if (!(value < 2147483648.0f))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Indexes travel as their low 8 bits.
int16_t WireIndex(int32_t index)
{
    // For example, 257 becomes 1 and -1 becomes 255.
    return static_cast<int16_t>(index & 0xFF);
}

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    return std::sqrt(dx * dx + dy * dy);
}

bool IsRangedCard(const CARDDEF* card)
{
    return card && (card->flagsTroops & CARDFLG_RANGED) != 0;
}

// How far the unit strikes from: 500 for melee, its attack range for a ranged unit.
float AttackReach(const CUnitAI& unit)
{
    // attackRange is in hundreds of world units, so 12 gives 1200. A unit without a card counts as
    // melee.
    return IsRangedCard(unit.GetCardDef()) ? unit.GetStats().attackRange * 100.0f : kMeleeReach;
}

// The unit's shot check from a point it may stand on (height 0) to a target point.
bool ShotCheckFrom(const CUnitAI& unit, const float* from, const float* to)
{
    // The check insists on an arc to fill in; here just the yes or no matters, so the arc is
    // dropped.
    UnitShotArc arc;
    return unit.ShotCheck(from, to, arc) != 0;
}

// The footprint side and the height value (hundreds of world units) of a building's type.
void GetBuildingShape(const BUILDING& building, int32_t& outFootprint, int32_t& outHeight)
{
    // These defaults stand when the building manager, the type or its stats are missing. The
    // footprint never drops below 1, which PathToBuilding relies on to form a ring of cells around
    // the building.
    outFootprint = 1;
    outHeight = 0;
    if (!gBuildingManager)
        return;
    const BuildingTypeInfo* info = gBuildingManager->GetTypeInfo(static_cast<int8_t>(building.TYPE & 0xFF));
    const BuildingStats* stats = info ? gBuildingManager->GetTypeStats(info) : nullptr;
    if (!stats)
        return;
    outFootprint = stats->footprint > 0 ? stats->footprint : 1;
    outHeight = stats->launchHeight;
}
} // namespace

// Request building blocks

bool CGameClientObject::IsControllable(const CUnitAI* unit) const
{
    // False for null, so callers can test the result of FindUnit directly and use the unit
    // afterwards without a separate check.
    return unit && unit->IsOrderable();
}

bool CGameClientObject::IsOwnControllable(int32_t army, const CUnitAI* unit) const
{
    return army == mOwnPlayerIndex && IsControllable(unit);
}

// Starts a fixed-size request: id at 0, sequence number at 4, army at 8, unit at 10, with
// parameters from 12 on. The buffer is shared by all requests, so a message must be filled and
// sent before the next one begins. The sequence number is used up here, even if nothing is sent
// afterwards.
void CGameClientObject::BeginRequest(uint32_t id, int32_t army, int32_t unit)
{
    std::memset(gPacketBuffer, 0, kBattleRequestSize);
    PutU32(0, id);
    PutU32(4, mRequestSeq++);
    PutS16(8, static_cast<int16_t>(army));
    PutS16(10, static_cast<int16_t>(unit));
}

// Starts a request with a path: parameters at 12 and 16, the point count at 24, the charge flag at
// 26 and the points after the header. Clearing the buffer sets the count to 0, which
// AppendPathPoint depends on. Army and unit keep their low 8 bits here, whereas BeginRequest
// stores 16.
void CGameClientObject::BeginPathRequest(uint32_t id, int32_t army, int32_t unit, uint32_t param1, uint32_t param2,
                                         bool charge)
{
    std::memset(gPacketBuffer, 0, kMaxPathRequestSize);
    PutU32(0, id);
    PutU32(4, mRequestSeq++);
    PutS16(8, WireIndex(army));
    PutS16(10, WireIndex(unit));
    PutU32(12, param1);
    PutU32(16, param2);
    gPacketBuffer[26] = charge ? 1 : 0;
}

// Writes the point behind those already there and raises the stored count. Points are 8 bytes, so
// with count 2 the next one goes 16 bytes past the header. Beyond kMaxRequestPathPoints further
// points are dropped and the count stays, so a long path is cut at its far end.
void CGameClientObject::AppendPathPoint(float x, float y)
{
    const int16_t count = ReadS16(24);
    if (count >= kMaxRequestPathPoints)
        return;
    PutF32(kPathRequestHeaderSize + 8 * count, x);
    PutF32(kPathRequestHeaderSize + 8 * count + 4, y);
    PutS16(24, static_cast<int16_t>(count + 1));
}

// Derived from the count in the buffer, so call it after the last AppendPathPoint: three points
// give the header size plus 24.
int32_t CGameClientObject::GetPathRequestLength() const
{
    return kPathRequestHeaderSize + 8 * ReadS16(24);
}

// Script messages have their own layout: no sequence number, army at 4, unit at 6 and kind at 20.
// The senders below put what was picked at 28 and 32.
void CGameClientObject::BeginScriptInfo(int32_t army, int32_t unit, int32_t kind)
{
    std::memset(gPacketBuffer, 0, kBattleRequestSize);
    PutU32(0, ID_CMD_SCRIPTINFO);
    PutS16(4, static_cast<int16_t>(army));
    PutS16(6, static_cast<int16_t>(unit));
    PutS32(20, kind);
}

// Without a client link the message is quietly dropped; callers carry on with their local steps.
void CGameClientObject::SendBuffer(int32_t length)
{
    if (mLinks.mClient)
        mLinks.mClient->Send(gPacketBuffer, length);
}

void CGameClientObject::ShowChatText(const char* key) const
{
    if (!gChatBox)
        return;
    std::u16string text;
    gTextDatabase.Localize(key, text);
    gChatBox->AddSystemLine(text);
}

// 36-byte requests

void CGameClientObject::Req_ActivateReserve(int32_t army, int32_t unit)
{
    LogMessage("GUIBlocked set by Req_ActivateReserve\n");
    const CUnitAI* found = FindUnit(army, unit);
    if (!found)
        return;
    if (found->GetGarrisonTimer() > 0.0f)
    {
        if (gChatBox)
        {
            // Fractions of a second are cut off: 125.8 becomes 125 and prints as 2:05, and 0.5
            // prints as 0:00.
            const int32_t seconds = static_cast<int32_t>(found->GetGarrisonTimer());
            char line[64];
            std::snprintf(line, sizeof line, "Unable to activate unit for %d:%02d", seconds / 60, seconds % 60);
            // The line holds plain ASCII, so widening it character by character yields valid
            // UTF-16.
            std::u16string text(line, line + std::strlen(line));
            gChatBox->AddSystemLine(text);
        }
        return;
    }
    BeginRequest(ID_REQ_ACTIVATE_RESERVE, army, unit);
    SendBuffer(kBattleRequestSize);
}

void CGameClientObject::Req_UnitStack(int32_t army, int32_t unit)
{
    BeginRequest(ID_REQ_UNITSTACK, army, unit);
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_UnitStack\n");
}

void CGameClientObject::Req_Flock(int32_t army, int32_t unit, const float* point)
{
    BeginRequest(ID_REQ_FLOCK, army, unit);
    PutS32(12, ToWireInt(point[0]));
    PutS32(16, ToWireInt(point[1]));
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_Flock\n");
}

void CGameClientObject::Req_DeactivateReserve(int32_t army, int32_t unit)
{
    BeginRequest(ID_REQ_DEACTIVATE_RESERVE, army, unit);
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_DeactivateReserve\n");
}

// The loot row travels in the field where other requests carry the unit index, and the choice is
// cut to its low 8 bits.
void CGameClientObject::Req_ItemRoll(int32_t lootRow, int32_t choice)
{
    BeginRequest(ID_REQ_ITEMROLL, mOwnPlayerIndex, lootRow);
    PutU32(12, static_cast<uint32_t>(choice) & 0xFF);
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_ItemRoll\n");
}

void CGameClientObject::Req_StartGame()
{
    BeginRequest(ID_REQ_GAMESTART, 0, 0);
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_StartGame\n");
}

// Does nothing while a surrender is already running. The timer is shown at 0 at once, before the
// server has answered.
void CGameClientObject::Req_Surrender()
{
    const CBattleArmy* own = GetOwnArmy();
    if (own && own->IsSurrendering())
        return;
    if (mLinks.mMode)
        mLinks.mMode->ShowSurrenderTimer(0.0f);
    LogMessage("GUIBlocked set by Req_Surrender\n");
    BeginRequest(ID_REQ_SURRENDER, mOwnPlayerIndex, 0);
    SendBuffer(kBattleRequestSize);
}

// The reverse condition of Req_Surrender: sent solely while the own army is surrendering.
void CGameClientObject::Req_SurrenderAcknowledge()
{
    const CBattleArmy* own = GetOwnArmy();
    if (!own || !own->IsSurrendering())
        return;
    LogMessage("GUIBlocked set by Req_SurrenderAcknowledge\n");
    BeginRequest(ID_CMD_SURRENDERED, mOwnPlayerIndex, 0);
    SendBuffer(kBattleRequestSize);
}

// Asks to move a unit straight to a grid cell; the point is in cells, not world units. The army
// argument serves just to look up whether the unit flies, an unknown unit counting as a ground
// unit, while the message names the local player's army.
void CGameClientObject::Req_WarpUnit(int32_t army, int32_t unit, const float* cellPoint)
{
    std::memset(gPacketBuffer, 0, kBattleRequestSize);
    const CUnitAI* found = FindUnit(army, unit);
    const bool flying = found && found->IsFlying();
    // Rounds to the nearest cell: 12.6 is tested as cell 13, and -0.4 still counts as cell 0 while
    // -0.6 falls off the grid.
    const float cellX = std::floor(cellPoint[0] + 0.5f);
    const float cellY = std::floor(cellPoint[1] + 0.5f);
    // Compared as floats first, so a wild point never becomes an out-of-range integer.
    const bool onGrid = cellX >= 0.0f && cellY >= 0.0f && cellX < MAX_MAP_SIZE && cellY < MAX_MAP_SIZE;
    if (!onGrid || IsCellBlocked(mMap, static_cast<int32_t>(cellX), static_cast<int32_t>(cellY), flying))
        return;
    BeginRequest(ID_REQ_WARPUNIT, mOwnPlayerIndex, unit);
    PutS32(12, ToWireInt(cellPoint[0]));
    PutS32(16, ToWireInt(cellPoint[1]));
    SendBuffer(kBattleRequestSize);
}

void CGameClientObject::Req_UnitRotation(int32_t, int32_t unit, float x, float y)
{
    BeginRequest(ID_REQ_ROTATEUNIT, mOwnPlayerIndex, unit);
    PutS32(12, ToWireInt(x));
    PutS32(16, ToWireInt(y));
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_UnitRotation\n");
}

// Checks ownership, readiness, cost and target cell before asking the server to cast. Too little
// favour raises an event and a chat line; the other refusals are silent. Favour is compared here
// but not deducted.
void CGameClientObject::Req_CastSpell(CUnitAI* unit, const float* point)
{
    if (!unit || unit->GetArmyIndex() != mOwnPlayerIndex || !unit->IsSpecialReady())
        return;
    const CARDDEF* card = unit->GetCardDef();
    if (!card)
        return;
    float cost = card->gfCost;
    const int32_t rank = unit->GetEffectiveRank();
    if (rank >= 0 && rank < card->numSpellRanks && card->spellRanks)
    {
        // A rank cost of -1 or lower keeps the card's cost, while 0 is a real value and makes the
        // cast free.
        const float rankCost = card->spellRanks.Get()[rank].gfCost;
        if (rankCost > -1.0f)
            cost = rankCost;
    }
    // Runs after the rank override, so it covers both sources: 1000 is kept, while 1001 or a
    // negative cost is replaced by 15.
    if (cost < 0.0f || cost > kMaxSpellCost)
        cost = kDefaultSpellCost;
    const CBattleArmy* own = GetOwnArmy();
    // A cost equal to the available favour is allowed. Without an own army the cast is refused in
    // the same way.
    if (!own || cost > own->GetGodFavour())
    {
        TriggerMapEvent(kEventOrderRefused, nullptr, -1);
        ShowChatText("$General.Chat.Messages.Not Enough GF To Cast");
        return;
    }
    // A cell is 1000 world units wide, so a map of 32 cells spans 0 up to, but not including,
    // 32000. The negated test below also turns away a NaN coordinate, before IsCellOpen is asked.
    const float width = static_cast<float>(mMap.GetSizeX()) * 1000.0f;
    const float height = static_cast<float>(mMap.GetSizeY()) * 1000.0f;
    if (!(point[0] >= 0.0f && point[0] < width && point[1] >= 0.0f && point[1] < height) ||
        !IsCellOpen(mMap, point[0], point[1], false))
        return;
    LogMessage("GUIBlocked set by Req_CastSpell...\n");
    BeginRequest(ID_REQ_CASTSPELL, mOwnPlayerIndex, unit->GetUnitIndex());
    PutS32(12, ToWireInt(point[0]));
    PutS32(16, ToWireInt(point[1]));
    SendBuffer(kBattleRequestSize);
}

// Sends the new charge state and then applies it to the local unit directly, with no trip through
// a command handler.
void CGameClientObject::Req_StartCharge(CUnitAI* unit, bool charge)
{
    if (!unit || !IsOwnControllable(unit->GetArmyIndex(), unit))
        return;
    BeginRequest(ID_REQ_STARTCHARGEUNIT, unit->GetArmyIndex(), unit->GetUnitIndex());
    PutU32(12, charge ? 1 : 0);
    SendBuffer(kBattleRequestSize);
    unit->StartCharge(charge);
}

// Sends the formation request and then plays the matching command locally on the same buffer.
// Units of other armies are refused.
void CGameClientObject::Req_FormationChange(int32_t army, int32_t unit, int32_t formation)
{
    if (!IsOwnControllable(army, FindUnit(army, unit)))
        return;
    BeginRequest(ID_REQ_FORMATION, mOwnPlayerIndex, unit);
    PutU32(12, static_cast<uint32_t>(formation));
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_FormationChange\n");
    // Request and command share one layout, so changing the id is enough to feed the message to
    // the local handler. This has to follow SendBuffer, or the server would receive the command id
    // instead of the request.
    PutU32(0, ID_CMD_FORMATION);
    if (mLinks.mClient)
        mLinks.mClient->Handle_CMD_Formation(gPacketBuffer, kBattleRequestSize, true);
}

// The message names the unit but carries no stance value. As in Req_FormationChange, the id is
// swapped after sending and the command handled locally.
void CGameClientObject::Req_Stance(int32_t army, int32_t unit)
{
    if (!IsOwnControllable(army, FindUnit(army, unit)))
        return;
    BeginRequest(ID_REQ_STANCE, mOwnPlayerIndex, unit);
    SendBuffer(kBattleRequestSize);
    PutU32(0, ID_CMD_STANCE);
    if (mLinks.mClient)
        mLinks.mClient->Handle_CMD_Stance(gPacketBuffer, kBattleRequestSize, true);
}

void CGameClientObject::Req_Hault(int32_t army, int32_t unit)
{
    if (!IsOwnControllable(army, FindUnit(army, unit)))
        return;
    BeginRequest(ID_REQ_HALT, army, unit);
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_Hault (Hault and not halt?)\n");
    PutU32(0, ID_CMD_HALT);
    if (mLinks.mClient)
        mLinks.mClient->Handle_CMD_Halt(gPacketBuffer, kBattleRequestSize, true);
}

// No unit is involved, so its field stays 0; the building is identified by its UID at offset 12.
void CGameClientObject::Req_SummonPeasantMilitia(const BUILDING* building)
{
    if (!building)
        return;
    BeginRequest(ID_REQ_SUMMON_PEASANTS, mOwnPlayerIndex, 0);
    PutU32(12, building->UID);
    SendBuffer(kBattleRequestSize);
    LogMessage("GUIBlocked set by Req_SummonPeasantMilitia\n");
}

// Script-info messages

void CGameClientObject::SendScriptActivate(int32_t army, int32_t unit)
{
    BeginScriptInfo(army, unit, kScriptActivate);
    SendBuffer(kBattleRequestSize);
}

void CGameClientObject::SendScriptLocationPicked(int32_t army, int32_t unit, const float* point)
{
    BeginScriptInfo(army, unit, kScriptLocationPicked);
    PutS32(28, ToWireInt(point[0]));
    PutS32(32, ToWireInt(point[1]));
    SendBuffer(kBattleRequestSize);
}

// The two fields that carry a coordinate pair for a picked location hold the army and unit index
// of the picked unit here, so a reader must look at the kind first.
void CGameClientObject::SendScriptUnitPicked(int32_t army, int32_t unit, const CUnitAI* picked)
{
    if (!picked)
        return;
    BeginScriptInfo(army, unit, kScriptUnitPicked);
    PutS32(28, picked->GetArmyIndex());
    PutS32(32, picked->GetUnitIndex());
    SendBuffer(kBattleRequestSize);
}

void CGameClientObject::SendScriptBuildingPicked(int32_t army, int32_t unit, const BUILDING* building)
{
    if (!building)
        return;
    BeginScriptInfo(army, unit, kScriptBuildingPicked);
    PutU32(28, building->UID);
    SendBuffer(kBattleRequestSize);
}

void CGameClientObject::SendScriptCancel(int32_t army, int32_t unit)
{
    BeginScriptInfo(army, unit, kScriptCancel);
    SendBuffer(kBattleRequestSize);
}

// Path requests

void CGameClientObject::Req_UnitMove(uint32_t code, int32_t army, int32_t unit, const float* destination, bool charge,
                                     int32_t value1, int32_t value2)
{
    CUnitAI* found = FindUnit(army, unit);
    if (!IsOwnControllable(army, found))
        return;
    const float* position = found->GetPosition();
    const bool flying = found->IsFlying();
    // points may refer into this object, so it has to live until the points have been copied into
    // the packet.
    PathSearch search;
    const float* points = nullptr;
    int32_t pointCount = 1;
    bool searched = true;
    if (code == ID_REQ_SPECIAL)
    {
        const CARDDEF* card = found->GetCardDef();
        const int32_t range = card ? card->specialRange : 0;
        if (range == 0)
        {
            points = position;
            // The range is in hundreds of world units: a value of 15 lets the unit act from where
            // it stands up to 1500 away. Farther targets go through the path search.
            searched = false;
        }
        else if (Distance(position, destination) <= static_cast<float>(range) * 100.0f)
        {
            // A target in range still has to lie on an open cell; otherwise no request goes out.
            if (!IsCellOpen(mMap, destination[0], destination[1], flying))
                return;
            points = destination;
            searched = false;
        }
    }
    if (searched)
    {
        const bool havePath = RequestPath(search, position, destination, flying) == kPathFound;
        // A retreat sends its destination as a single point whether or not a path exists, so a
        // hemmed-in unit can still be ordered off. The other orders are silently given up without
        // a path.
        if (code == ID_REQ_RETREAT)
            points = destination;
        else if (!havePath)
            return;
        else
        {
            // The path is a block of x, y pairs, read as one flat array: point i is at 2*i and
            // 2*i+1.
            points = &search.mPoints[0][0];
            pointCount = search.mPointCount;
        }
    }
    BeginPathRequest(code, mOwnPlayerIndex, unit, static_cast<uint32_t>(value1), static_cast<uint32_t>(value2), charge);
    for (int32_t i = 0; i < pointCount; ++i)
        AppendPathPoint(points[2 * i], points[2 * i + 1]);
    const int32_t length = GetPathRequestLength();
    // Reads the last point back from the packet rather than from the path, so the log shows what
    // is really sent even if the path was cut to the maximum.
    const int32_t last = ReadS16(24) - 1;
    float lastPoint[2] = {0.0f, 0.0f};
    if (last >= 0)
        std::memcpy(lastPoint, gPacketBuffer + kPathRequestHeaderSize + 8 * last, sizeof lastPoint);
    LogMessage("Request - Unit Move%s: %s\n", charge ? " (charge)" : "", GetPacketName(static_cast<int32_t>(code)));
    LogMessage(" - aidx=%d, uidx=%d, i1=%d, i2=%d\n", static_cast<uint16_t>(army), static_cast<uint16_t>(unit),
               value1, value2);
    LogMessage(" - dest=(%.5f,%.5f)\n", lastPoint[0], lastPoint[1]);
    SendBuffer(length);
    // The same bytes are applied locally with the request id still in place, unlike the orders
    // that swap in a command id first.
    if (mLinks.mClient)
        mLinks.mClient->HandleCommand2058Family(gPacketBuffer, length);
}

void CGameClientObject::Req_UnitMoveToDest(int32_t army, int32_t unit, const float* point, bool charge)
{
    Req_UnitMove(ID_REQ_UNITMOVETODEST, army, unit, point, charge, 0, 0);
}

void CGameClientObject::Req_Special(int32_t army, int32_t unit, const float* point)
{
    const CUnitAI* found = FindUnit(army, unit);
    if (!IsOwnControllable(army, found) || found->GetSpecialCooldown() > 0.0f)
        return;
    Req_UnitMove(ID_REQ_SPECIAL, army, unit, point, false, 0, 0);
}

// Like Req_Special, but with two values for the receiver. Ownership is not tested here;
// Req_UnitMove still refuses units of other armies.
void CGameClientObject::Req_SpecialEx(int32_t army, int32_t unit, const float* point, int32_t value1, int32_t value2)
{
    const CUnitAI* found = FindUnit(army, unit);
    if (!IsControllable(found) || found->GetSpecialCooldown() > 0.0f)
        return;
    Req_UnitMove(ID_REQ_SPECIAL, army, unit, point, false, value1, value2);
}

// Moves to where the guarded unit stands at the moment of the order. Its army and unit index go
// along as their low 8 bits, naming whom to guard.
void CGameClientObject::Req_GuardUnit(int32_t army, int32_t unit, int32_t guardedArmy, int32_t guardedUnit)
{
    const CUnitAI* guarded = FindUnit(guardedArmy, guardedUnit);
    if (!guarded)
        return;
    // The guarded unit's position stays in world units, like every other destination.
    const float destination[2] = {guarded->GetPosition()[0], guarded->GetPosition()[1]};
    Req_UnitMove(ID_REQ_GUARDUNIT, army, unit, destination, false, guardedArmy & 0xFF, guardedUnit & 0xFF);
}

// Picks a point 8000 world units away along the unit's retreat direction, shifts it to a free
// place and sends it through Req_UnitMove. Spells, units without a direction and units whose free
// place is too far away send their current position instead.
void CGameClientObject::Req_Retreat(int32_t army, int32_t unit)
{
    const CUnitAI* found = FindUnit(army, unit);
    if (!IsOwnControllable(army, found))
        return;
    const float* position = found->GetPosition();
    float destination[2] = {position[0], position[1]};
    const CARDDEF* card = found->GetCardDef();
    if (!(card && IsSpellCard(*card)))
    {
        float aim[2];
        found->GetRetreatAim(aim);
        const float length = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1]);
        // A zero direction has no way to run: the unit stays where it is.
        if (length > 0.0f)
        {
            // Scales the direction to the fixed length: an aim of (3, 4) has length 5 and gives an
            // offset of (4800, 6400). The length check above keeps this from dividing by zero.
            const float offset[2] = {aim[0] / length * kRetreatDistance, aim[1] / length * kRetreatDistance};
            LogMessage("Run Away position (%.1f, %.1f)", offset[0], offset[1]);
            float free[3] = {position[0] + offset[0], position[1] + offset[1], 0.0f};
            if (CBattleArmy* own = GetArmy(army))
                own->FindFreePlacement(free, found->IsFlying(), nullptr, 0, true, found);
            // The search for a free place may move the point a long way; beyond 20000 from the
            // unit it is ignored and the destination stays at the unit's position.
            if (Distance(free, position) <= kRetreatMaxDistance)
            {
                destination[0] = free[0];
                destination[1] = free[1];
            }
        }
    }
    Req_UnitMove(ID_REQ_RETREAT, army, unit, destination, false, 0, 0);
}

// Orders an attack with the shortest approach that works: stand still if the target is in reach
// and the shot is clear, otherwise walk to the target, otherwise, for ranged units, walk to a
// firing spot. If all three fail, the player gets a chat line and nothing is sent.
void CGameClientObject::Req_AttackUnit(int32_t army, int32_t unit, int32_t targetArmy, int32_t targetUnit, bool charge)
{
    CUnitAI* attacker = FindUnit(army, unit);
    const CUnitAI* target = FindUnit(targetArmy, targetUnit);
    if (!IsControllable(attacker) || !target)
        return;
    const float* from = attacker->GetPosition();
    const float* to = target->GetPosition();
    const bool flying = attacker->IsFlying();
    const float distance = Distance(from, to);
    const float reach = AttackReach(*attacker);
    PathSearch search;
    const float* points = from;
    int32_t pointCount = 1;
    // The shot is aimed at the height at which the target floats above the ground, given in
    // hundreds of world units.
    const float targetPoint[3] = {to[0], to[1], target->GetStats().heightAboveGround * 100.0f};
    const bool inReach = reach >= distance && attacker->ShotCheckTo(targetPoint) > 0;
    if (!inReach)
    {
        if (RequestPath(search, from, to, flying) == kPathFound)
        {
            points = &search.mPoints[0][0];
            pointCount = search.mPointCount;
        }
        else
        {
            bool found = false;
            if (IsRangedCard(attacker->GetCardDef()) && distance > 0.0f)
            {
                // The firing spot lies on the line through both units, exactly one reach from the
                // target. With reach 1000 and distance 4000 the scale is 0.25, a quarter of the
                // way back from the target. With distance 500 the scale is 2, so a unit whose shot
                // is blocked up close backs away.
                const float scale = reach / distance;
                const float standPoint[3] = {to[0] + (from[0] - to[0]) * scale, to[1] + (from[1] - to[1]) * scale, 0.0f};
                // The path is tried first and the shot is checked from the spot, not from the
                // current position: walking there is pointless if the target cannot be hit from
                // it.
                found = RequestPath(search, from, standPoint, flying) == kPathFound &&
                        ShotCheckFrom(*attacker, standPoint, targetPoint);
            }
            if (!found)
            {
                ShowChatText("$General.Chat.Messages.Unable To Path");
                return;
            }
            points = &search.mPoints[0][0];
            pointCount = search.mPointCount;
        }
    }
    // The marker needs the ground height at the target, which GetHeightAt fills in. It appears
    // after the last refusal, so a failed order leaves no marker.
    float ground[3] = {to[0], to[1], 0.0f};
    mMap.GetHeightAt(ground);
    TriggerMapEvent(kEventMoveMarker, ground, -1);
    BeginPathRequest(ID_REQ_UNITATTACK, army, unit, static_cast<uint32_t>(targetArmy & 0xFF),
                     static_cast<uint32_t>(targetUnit & 0xFF), charge);
    for (int32_t i = 0; i < pointCount; ++i)
    {
        LogMessage("Req_AttackUnit Path[%d] %f:%f\n", i, points[2 * i], points[2 * i + 1]);
        AppendPathPoint(points[2 * i], points[2 * i + 1]);
    }
    const int32_t length = GetPathRequestLength();
    SendBuffer(length);
    LogMessage("GUIBlocked set by Req_AttackUnit\n");
    // Must stay behind SendBuffer: the id is overwritten in the shared buffer, and the local
    // handler then gets the same points as the server.
    PutU32(0, ID_CMD_UNITATTACK);
    if (mLinks.mClient)
        mLinks.mClient->Handle_CMD_UnitAttack(gPacketBuffer, length, true);
}

// A unit nearer than 1000 world units to the chest sends its own position. So does a unit that
// finds no path, which means that, unlike an attack, the request goes out in any case and the
// receiver must judge the distance.
void CGameClientObject::Req_UnitPickupChest(const ChestRecord* chest, int32_t chestId, int32_t army, int32_t unit,
                                            bool charge)
{
    const CUnitAI* found = FindUnit(army, unit);
    if (!chest || !IsOwnControllable(army, found))
        return;
    float chestPoint[3];
    GetChestPosition(*chest, chestPoint);
    const float* position = found->GetPosition();
    PathSearch search;
    const float* points = position;
    int32_t pointCount = 1;
    if (Distance(position, chestPoint) >= kChestPickupReach &&
        RequestPath(search, position, chestPoint, found->IsFlying()) == kPathFound)
    {
        points = &search.mPoints[0][0];
        pointCount = search.mPointCount;
    }
    BeginPathRequest(ID_REQ_CHESTPICKUP, mOwnPlayerIndex, unit, static_cast<uint32_t>(chestId), 0, charge);
    for (int32_t i = 0; i < pointCount; ++i)
    {
        LogMessage("Req_UnitPickupChest Path[%d] %f:%f\n", i, points[2 * i], points[2 * i + 1]);
        AppendPathPoint(points[2 * i], points[2 * i + 1]);
    }
    const int32_t length = GetPathRequestLength();
    SendBuffer(length);
    PutU32(0, ID_CMD_CHESTPICKUP);
    if (mLinks.mClient)
        mLinks.mClient->Handle_CMD_ChestPickup(gPacketBuffer, length, true);
}

// Finds a path to the free cell next to the building that is nearest to the unit. It returns false
// when the building lies off the grid, when the cells around it are all blocked, or when the
// chosen cell cannot be reached; no second cell is tried.
bool CGameClientObject::PathToBuilding(PathSearch& search, const CUnitAI& unit, const BUILDING& building) const
{
    int32_t size = 1;
    int32_t height = 0;
    GetBuildingShape(building, size, height);
    // Anchors beyond the grid come from bad data: no cell around them exists.
    if (building.POSX >= MAX_MAP_SIZE || building.POSY >= MAX_MAP_SIZE)
        return false;
    const int32_t x = static_cast<int32_t>(building.POSX);
    const int32_t y = static_cast<int32_t>(building.POSY);
    const bool flying = unit.IsFlying();
    const float* position = unit.GetPosition();
    bool have = false;
    int32_t bestX = 0;
    int32_t bestY = 0;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i <= size; ++i)
    {
        // Each step yields one cell per side of the footprint, which extends from the anchor
        // towards larger x and smaller y. For size 1, step 0 gives the four direct neighbours and
        // step 1 the four corners. For size 2 the three steps give the 12 cells around a 2 by 2
        // block.
        const int32_t candidates[4][2] = {
            {x + i, y + 1}, {x + size, y - i}, {x + size - i - 1, y - size}, {x - 1, y - size + i + 1}};
        for (const auto& cell : candidates)
        {
            if (IsCellBlocked(mMap, cell[0], cell[1], flying))
                continue;
            const float point[2] = {static_cast<float>(cell[0]) * 1000.0f, static_cast<float>(cell[1]) * 1000.0f};
            const float distance = Distance(point, position);
            // Distance is measured in a straight line, not along a path; on a tie the cell found
            // first stays.
            if (!have || distance < bestDistance)
            {
                have = true;
                bestX = cell[0];
                bestY = cell[1];
                bestDistance = distance;
            }
        }
    }
    return have && RequestPathToCell(search, unit, bestX, bestY);
}

// Asks to put a unit into a building, or tells the player why not. The path is searched before the
// checks, but its failure is reported just when no earlier reason applies, so the order of the
// chain decides which message appears.
void CGameClientObject::Req_GarrisonBuilding(int32_t army, int32_t unit, const BUILDING* building, bool charge)
{
    const CUnitAI* found = FindUnit(army, unit);
    if (!building || !found)
        return;
    PathSearch search;
    const bool havePath = PathToBuilding(search, *found, *building);
    // possessedBy is checked against the army count before it is used as an index. An unheld
    // building gives null and is refused below like one held by another team.
    const CBattleArmy* holder = (building->possessedBy >= 0 && building->possessedBy < GetArmyCount())
                                    ? GetArmy(building->possessedBy)
                                    : nullptr;
    const uint32_t type = building->TYPE & 0xFF;
    const char* refusal = nullptr;
    if (army != mOwnPlayerIndex)
        refusal = "$General.Chat.Messages.Garrison: Only Your Troops";
    else if (!IsControllable(found))
        refusal = "$General.Chat.Messages.Garrison: Out Of Your Control";
    else if (found->IsSummoned())
        refusal = "$General.Chat.Messages.Garrison: Summoned";
    else if (!holder || holder->GetTeam() != found->GetTeam())
        refusal = "$General.Chat.Messages.Garrison: Possess";
    else if (!havePath)
        refusal = "$General.Chat.Messages.Unable To Path";
    else if (building->mGarrison == 255 || (building->mGarrison == 0 && !IsType5Or6Or12(static_cast<int32_t>(type))))
        refusal = "$General.Chat.Messages.Garrison: Wrong Building";
    if (refusal)
    {
        ShowChatText(refusal);
        return;
    }
    BeginPathRequest(ID_REQ_GARRISONBUILDING, found->GetArmyIndex(), unit,
                     static_cast<uint32_t>(building->possessedBy & 0xFF), building->UID, charge);
    // Passing the checks implies that a path was found, so the search holds valid points here.
    for (int32_t i = 0; i < search.mPointCount; ++i)
        AppendPathPoint(search.mPoints[i][0], search.mPoints[i][1]);
    SendBuffer(GetPathRequestLength());
    LogMessage("GUIBlocked set by Req_GarrisonBuilding\n");
}

// Follows the steps of Req_AttackUnit for a building: fire from the current position, walk to a
// cell beside it, or for ranged units walk to a firing spot. Distances are measured to the anchor
// cell and not to the nearest wall, so a large building counts as farther away than its edge.
void CGameClientObject::Req_AttackBuilding(int32_t army, int32_t unit, const BUILDING* building, bool charge)
{
    CUnitAI* found = FindUnit(army, unit);
    if (!building || !IsControllable(found))
        return;
    int32_t size = 1;
    int32_t height = 0;
    GetBuildingShape(*building, size, height);
    const float anchor[2] = {static_cast<float>(building->POSX) * 1000.0f, static_cast<float>(building->POSY) * 1000.0f};
    const float* position = found->GetPosition();
    const float distance = Distance(position, anchor);
    const float reach = AttackReach(*found);
    PathSearch search;
    const float* points = position;
    int32_t pointCount = 1;
    // Aims at three quarters of the building's height: a height of 8 gives 600 world units. The
    // firing spot below uses the lower factor 0.666, which gives 532.8 for the same building.
    const float aimHigh[3] = {anchor[0], anchor[1], static_cast<float>(height) * 100.0f * 0.75f};
    if (!(reach >= distance && found->ShotCheckTo(aimHigh) > 0))
    {
        bool have = PathToBuilding(search, *found, *building);
        if (!have && IsRangedCard(found->GetCardDef()) && distance > 0.0f)
        {
            const float scale = reach / distance;
            const float standPoint[3] = {anchor[0] + (position[0] - anchor[0]) * scale,
                                         anchor[1] + (position[1] - anchor[1]) * scale, 0.0f};
            const float cellX = standPoint[0] * 0.001f;
            const float cellY = standPoint[1] * 0.001f;
            const float aimLow[3] = {anchor[0], anchor[1], static_cast<float>(height) * 100.0f * 0.666f};
            // The bounds are tested while the cells are still floats, so the conversions that
            // follow cannot overflow. The shot is checked last, once the spot is known to be
            // reachable.
            have = std::fabs(cellX) < MAX_MAP_SIZE && std::fabs(cellY) < MAX_MAP_SIZE &&
                   RequestPathToCell(search, *found, static_cast<int32_t>(cellX), static_cast<int32_t>(cellY)) &&
                   ShotCheckFrom(*found, standPoint, aimLow);
        }
        if (!have)
        {
            ShowChatText("$General.Chat.Messages.Unable To Path");
            return;
        }
        // Reached only with a path in search, either to the building or to the firing spot. A unit
        // already able to fire keeps its own position as the one point.
        points = &search.mPoints[0][0];
        pointCount = search.mPointCount;
    }
    BeginPathRequest(ID_REQ_BUILDINGATTACK, found->GetArmyIndex(), unit, building->PLAYERIDX & 0xFF, building->UID,
                     charge);
    for (int32_t i = 0; i < pointCount; ++i)
        AppendPathPoint(points[2 * i], points[2 * i + 1]);
    const int32_t length = GetPathRequestLength();
    SendBuffer(length);
    // As with the unit attack, the id changes after sending, and the local handler receives the
    // same length and points.
    PutU32(0, ID_CMD_BUILDINGATTACK);
    if (mLinks.mClient)
        mLinks.mClient->Handle_CMD_BuildingAttack(gPacketBuffer, length, true);
    LogMessage("GUIBlocked set by Req_AttackBuilding\n");
}
