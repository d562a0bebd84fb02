// The battle server's commands: unit orders (with the echo rule for the player's own orders,
// which are applied the moment they are requested), positions, deaths and the results.
#include "source/sharedNetwork/CBattleNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Utils/WBytes.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CTroop.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/DomainServerValues.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/NetText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Lets an order from the server reach the player's own army even though IsOwnEcho drops such
// orders otherwise. HandleAttack also hands it on to the world for id 2065.
constexpr uint32_t kForcedBit = 0x01000000;
constexpr uint32_t kChargeMarkBit = 0x10000000;
// This size already holds one path point: 28 bytes of header plus 8 for an x, y pair. A second
// point needs 44 bytes. Orders that read a value at offset 32 rely on this minimum.
constexpr int32_t kCommandSize = 36;
constexpr int32_t kPathHeader = 28;
constexpr int32_t kMaxPathPoints = 256;
constexpr int16_t kEventRefused = 3040;
constexpr int16_t kEventAcknowledge = 3022;
constexpr int16_t kEventAttackAcknowledge = 3023;
constexpr int16_t kEventCharge = 3028;
constexpr int16_t kEventGuard = 3029;
constexpr int16_t kEventAttackGround = 3030;
constexpr int16_t kEventMoveMarker = 2347;
constexpr int32_t kPositionsHeader = 64;
// Update length is exact: header plus records, so 3 units take 64 + 3 * 92 = 340 bytes.
constexpr int32_t kPositionRecord = 92;
// The hit points are 16-bit values from offset 40 of a record, so 25 of them end at 90, inside its
// 92 bytes.
constexpr int32_t kPositionTroops = 25;
constexpr int32_t kDeathOrderSize = 36;
constexpr uint32_t ID_REQ_DEATHORDER = 2083;
// The reward blocks start at 9792 and take 23280 bytes each, so four of them end exactly here. The
// longer result kinds carry their extra fields from this offset on.
constexpr int32_t kQuestResultsSize = 102912;
constexpr int32_t kResultsSize = 103040;
constexpr uint32_t kTournamentScenario = 0x74726E79; // 'trny'
constexpr uint32_t kExperienceColour = ColourWord(0, 255, 255);
constexpr uint32_t PACKET_ID_JOIN_BATTLE_CHAT = 3012;

// A command's header fields.
struct Command
{
    uint32_t id;
    int32_t army;
    int32_t unit;
    // What first and second carry depends on the order: a facing for 2048, coordinates in
    // thousands for 2046, a blocking unit's army and index for 2142, and plain parameters for most
    // orders sent on to the world.
    uint32_t first;
    uint32_t second;
    uint32_t flags;
    int32_t pathCount;
    bool charge;
    // Points into the message body and owns nothing, so a Command must not outlive the buffer it
    // was read from.
    const uint8_t* path;
    bool Forced() const { return (flags & kForcedBit) != 0; }
};

// False when the body is shorter than a command or its path runs past it.
bool ReadCommand(const uint8_t* body, int32_t length, Command& out)
{
    // This check comes before the reads, since all the fixed fields lie within the first 36 bytes.
    if (length < kCommandSize)
        return false;
    out.id = BytesReadU32(body);
    out.army = BytesReadU16(body + 8);
    out.unit = BytesReadU16(body + 10);
    out.first = BytesReadU32(body + 12);
    out.second = BytesReadU32(body + 16);
    out.flags = BytesReadU32(body + 20);
    // The count is taken as signed, so 0xFFFF becomes -1 and is refused by the range test instead
    // of passing as 65535 points.
    out.pathCount = static_cast<int16_t>(BytesReadU16(body + 24));
    out.charge = body[26] != 0;
    out.path = body + kPathHeader;
    // The count is limited to 0..256 before it is multiplied, so the size sum stays small. Two
    // points, for example, need 28 + 16 = 44 bytes. Bytes beyond the path are tolerated.
    return out.pathCount >= 0 && out.pathCount <= kMaxPathPoints && kPathHeader + 8 * out.pathCount <= length;
}

// The path points as floats (x, y pairs).
std::vector<float> PathPoints(const Command& command)
{
    // Needs a command that ReadCommand accepted: the count is then not negative and the bytes are
    // there. A count of 0 gives an empty vector, which callers pass on together with that 0.
    std::vector<float> points(static_cast<size_t>(2 * command.pathCount));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = BytesReadF32(command.path + 4 * i);
    return points;
}

// Orders that only act on their unit (nothing when it is missing).
struct UnitOnlyOrder
{
    uint32_t id;
    void (*apply)(CUnitAI& unit, const Command& command);
};
// HandleUnitOrder searches this table, but only after its own list of ids has let the order
// through. A new entry therefore needs its id in that switch as well, or it is never reached. The
// lambdas capture nothing, which is what lets them convert to plain function pointers.
constexpr UnitOnlyOrder kUnitOnlyOrders[] = {
    {2053, [](CUnitAI& unit, const Command&) { unit.Halt(false); }},
    {2057, [](CUnitAI& unit, const Command& command) { unit.StartCharge(command.first != 0); }},
    {2069, [](CUnitAI& unit, const Command&) { unit.EnterGarrison(); }},
    {2092, [](CUnitAI& unit, const Command&) { unit.ClearChargeFlags(); }},
    {2102, [](CUnitAI& unit, const Command&) { unit.CompleteGarrison(); }},
    {2106, [](CUnitAI& unit, const Command&) { unit.CompleteUngarrison(); }},
    {2128, [](CUnitAI& unit, const Command&) {
         unit.SetCommandable(true);
         unit.ClearActions(true);
     }},
    {2143, [](CUnitAI& unit, const Command&) { unit.PopAction(); }},
    {2046, [](CUnitAI& unit, const Command& command) {
         // The message gives whole thousands, so 12 becomes 12000.0. The shown position and the
         // server position are set together, so the unit is not left with a server position at its
         // old place.
         const float x = static_cast<float>(command.first) * 1000.0f;
         const float y = static_cast<float>(command.second) * 1000.0f;
         unit.SetPosition(x, y);
         unit.SetServerPos(x, y);
     }},
};

// The value UnitEvent passes along for a unit's spoken replies: the card's Type, or 0 for a unit
// without a card definition.
int32_t VoiceValue(const CUnitAI& unit)
{
    return unit.GetCardDef() != nullptr ? unit.GetCardDef()->Type : 0;
}

// A killer's army field counts from 1 (0 for none, which gives -1). The field can be any 32-bit
// value, so the step down is taken unsigned: no value overflows.
int32_t KillerArmyIndex(const uint8_t* field)
{
    return static_cast<int32_t>(BytesReadU32(field) - 1u);
}
} // namespace

// Gives null when there is no world, so a unit that was found also proves that mWorld is set. The
// handlers depend on this and use mWorld unchecked after testing the unit.
CUnitAI* CBattleNetIOClient::FindUnit(int32_t army, int32_t unit) const
{
    return mWorld != nullptr ? mWorld->FindUnit(army, unit) : nullptr;
}

// The player's own orders are applied when requested, so the server's copy of them must be dropped
// or the unit would carry them out twice. Orders applied locally, orders for other armies and
// forced orders are not echoes. Without a world the answer is false, and FindUnit then stops the
// handler.
bool CBattleNetIOClient::IsOwnEcho(int32_t army, bool local, bool forced) const
{
    return !local && !forced && mWorld != nullptr && army == mWorld->GetOwnPlayerIndex();
}

// Frees the interface that waits for an answer to an order, and logs which handler did it. Without
// a world neither happens.
void CBattleNetIOClient::Unblock(const char* by)
{
    if (mWorld == nullptr)
        return;
    mWorld->ClearGUIBlocked();
    LogMessage("GUIBlocked Unblocked by %s", by);
}

// Plays a display event where the unit stands on the ground; value goes through unchanged. It does
// nothing without a display, so callers need not check mDisplay first.
void CBattleNetIOClient::UnitEvent(const CUnitAI& unit, int16_t event, int32_t value)
{
    if (mDisplay == nullptr)
        return;
    float position[3] = {};
    unit.GetGroundPosition(position);
    mDisplay->TriggerEvent(event, position, nullptr, value, -1);
}

// Logs a body that failed its size checks and returns false, which lets callers log and leave in
// one statement. The id is read only when four bytes are there; a shorter body is logged as
// command 0.
bool CBattleNetIOClient::RefuseCommand(const uint8_t* body, int32_t length)
{
    LogMessage("Refused battle command %u of %d bytes: its parts do not fit\n", length >= 4 ? BytesReadU32(body) : 0,
               length);
    return false;
}

// Move family.
void CBattleNetIOClient::HandleCommand2058Family(const uint8_t* message, int32_t length)
{
    if (length < 4)
        return;
    // Each request id is turned into the id of its accepted answer, so the player's own order runs
    // through the same HandleMove code as one from the server. A 2058, for example, becomes 2062
    // and ends as world code 6. Ids without a case fall back to the plain move, 2061.
    uint32_t command = 2061;
    switch (BytesReadU32(message))
    {
    case 2058: command = 2062; break;
    case 2059: command = 2063; break;
    case 2093: command = 2094; break;
    case 2095: command = 2096; break;
    case 2099: command = 2100; break;
    case 2107: command = 2108; break;
    default: break;
    }
    HandleMove(command, message, length, true);
}

// Checks the body, finds the unit, drops echoes, then turns the id into a world command code with
// its parameters. Local calls come from HandleCommand2058Family and pass the echo test. The
// interface is unblocked only on the paths that reach the end: a refused body, a missing unit, an
// echo and a rout return earlier.
void CBattleNetIOClient::HandleMove(uint32_t id, const uint8_t* body, int32_t length, bool local)
{
    Command command;
    if (!ReadCommand(body, length, command))
        return (void)RefuseCommand(body, length);
    CUnitAI* unit = FindUnit(command.army, command.unit);
    if (unit == nullptr || IsOwnEcho(command.army, local, command.Forced()))
        return;
    const std::vector<float> points = PathPoints(command);
    const bool own = command.army == mWorld->GetOwnPlayerIndex();
    // Stays 0 for an id without a case. Such an order gives the world no command, yet still
    // unblocks the interface.
    int32_t code = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    switch (id)
    {
    // A rout goes straight to the unit: no world command, no unblocking and no spoken reply.
    case 2126:
        unit->OrderRout(points.data(), command.pathCount);
        return;
    case 2061:
        code = 3;
        // The marker shows where the player's own move ends, so it takes the last pair: with 3
        // points that is values 4 and 5 of 6. The test for a non-empty path is essential, because
        // size() - 2 would wrap round on an empty vector.
        if (own && command.pathCount > 0 && mDisplay != nullptr)
        {
            const float marker[3] = {points[points.size() - 2], points[points.size() - 1], 100.0f};
            mDisplay->TriggerEvent(kEventMoveMarker, marker, nullptr, 0, -1);
        }
        break;
    case 2062:
        code = 6; // a charge to a destination is the world's charge move
        break;
    case 2063:
        code = 21;
        UnitEvent(*unit, kEventAttackGround, VoiceValue(*unit));
        break;
    case 2094:
        code = 23;
        unit->SetLeaving(true);
        break;
    // The one move order here whose first and second fields reach the world as parameters; the
    // others pass 0.
    case 2108:
        code = 16;
        param1 = static_cast<int32_t>(command.first);
        param2 = static_cast<int32_t>(command.second);
        if (unit->GetDisplayHandle() >= 0)
            UnitEvent(*unit, kEventGuard, VoiceValue(*unit));
        break;
    case 2096:
    case 2100:
        // Applied locally, a special or a garrison order takes its own handler's code.
        HandleSpecial(id, body, length);
        return;
    default:
        break;
    }
    // Asked before the world gets the order, so the test sees the charge state the unit had until
    // now. A unit already ordered to charge does not call out again.
    if (command.charge && !unit->IsChargeOrdered())
        UnitEvent(*unit, kEventCharge, VoiceValue(*unit));
    if (code != 0)
        mWorld->DoUnitCommand(unit, code, command.charge, points.data(), command.pathCount, false, param1, param2);
    Unblock("Handle_CMD_MoveReqAccepted\n");
    // The plain acknowledgement is for the player's own units that have a display. It is left out
    // for charges, which have their own event, and for spells.
    if (!command.charge && !unit->IsSpell() && !unit->IsChargeOrdered() && own && unit->GetDisplayHandle() >= 0)
        UnitEvent(*unit, kEventAcknowledge, VoiceValue(*unit));
}

// Specials, garrisons and ungarrisons (2096, 2100, 2104): always applied.
void CBattleNetIOClient::HandleSpecial(uint32_t id, const uint8_t* body, int32_t length)
{
    Command command;
    if (!ReadCommand(body, length, command))
        return (void)RefuseCommand(body, length);
    CUnitAI* unit = FindUnit(command.army, command.unit);
    if (unit == nullptr)
        return;
    const std::vector<float> points = PathPoints(command);
    // A card whose special reaches out (special range above 0) aims it at a location.
    const bool atLocation = id == 2096 && unit->GetCard().specialRange > 0;
    // The id decides first: 2100 gives 31 and 2104 gives 32. An aimed special gives 24; otherwise
    // the size of first picks the code: below 32 gives 25, from 32 to 63 gives 26, and 64 or more
    // gives 27.
    const int32_t code = id == 2100 ? 31 : id == 2104 ? 32 : atLocation ? 24 : command.first < 32 ? 25 : command.first < 64 ? 26 : 27;
    if (id == 2096)
        for (int32_t i = 0; i < command.pathCount; ++i)
            LogMessage("Path[%d] %f:%f\n", i, points[static_cast<size_t>(2 * i)], points[static_cast<size_t>(2 * i + 1)]);
    // Only the low four bits of first go on as a parameter, since its higher part has already
    // chosen the code. A first of 35 gives code 26 with parameter 3.
    mWorld->DoUnitCommand(unit, code, command.charge, points.data(), command.pathCount, false,
                          static_cast<int32_t>(command.first & 15), static_cast<int32_t>(command.second));
    // Garrison orders share this path but start no cooldown.
    if (id == 2096 && mMode != nullptr)
        mMode->StartSpecialCooldown(unit);
    Unblock(id == 2100 ? "Handle_CMD_Garrison\n" : id == 2104 ? "Handle_CMD_Ungarrison\n" : "Handle_CMD_MoveReqAccepted\n");
}

// Attack family.
void CBattleNetIOClient::HandleAttack(uint32_t id, const uint8_t* body, int32_t length, bool local)
{
    Command command;
    if (!ReadCommand(body, length, command))
        return (void)RefuseCommand(body, length);
    // Only these three ids are dropped as echoes. The other attack orders act on the player's own
    // army when the server sends them, so adding an id here would silence its server copy.
    const bool echoRule = id == 2065 || id == 2071 || id == 2078;
    if (echoRule && IsOwnEcho(command.army, local, command.Forced()))
        return;
    CUnitAI* unit = FindUnit(command.army, command.unit);
    if (unit == nullptr)
        return;
    const std::vector<float> points = PathPoints(command);
    const bool own = command.army == mWorld->GetOwnPlayerIndex();
    int32_t code = 17;
    bool forced = false;
    switch (id)
    {
    case 2065:
        // Written on each 2065, so an attack without the mark also clears an earlier charge order.
        // It must come before the reply at the end, which is held back while a charge is ordered.
        unit->SetChargeOrdered((command.flags & kChargeMarkBit) != 0);
        forced = command.Forced();
        break;
    case 2068: code = 28; break;
    case 2071: code = 29; break;
    case 2075: code = 30; break;
    case 2078: code = 36; break;
    default: break;
    }
    // For 2078 the second field is dropped and the world gets 0.
    const int32_t param2 = id == 2078 ? 0 : static_cast<int32_t>(command.second);
    mWorld->DoUnitCommand(unit, code, command.charge, points.data(), command.pathCount, forced,
                          static_cast<int32_t>(command.first), param2);
    const bool hasDisplay = unit->GetDisplayHandle() >= 0;
    // A pickup answers with the charge or the plain acknowledgement, for the player's own units
    // only, and leaves without unblocking the interface.
    if (id == 2078)
    {
        if (own && !unit->IsSpell() && !unit->IsChargeOrdered())
            UnitEvent(*unit, command.charge ? kEventCharge : kEventAcknowledge, VoiceValue(*unit));
        return;
    }
    Unblock("Handle_CMD_UnitAttack\n");
    if (id == 2065 && hasDisplay && !unit->IsChargeOrdered() && own)
        UnitEvent(*unit, kEventAttackAcknowledge, VoiceValue(*unit));
    // Unlike the reply to 2065, this one is not limited to the player's own army.
    if ((id == 2071 || id == 2075) && hasDisplay)
        UnitEvent(*unit, kEventAttackAcknowledge, VoiceValue(*unit));
}

// Fixes the id at 2065, so HandleAttack applies the echo rule and reads the charge mark and the
// forced bit.
void CBattleNetIOClient::Handle_CMD_UnitAttack(const uint8_t* message, int32_t length, bool local)
{
    HandleAttack(2065, message, length, local);
}
void CBattleNetIOClient::Handle_CMD_BuildingAttack(const uint8_t* message, int32_t length, bool local)
{
    HandleAttack(2071, message, length, local);
}
void CBattleNetIOClient::Handle_CMD_ChestPickup(const uint8_t* message, int32_t length, bool local)
{
    HandleAttack(2078, message, length, local);
}

// The shared start of the formation, stance and halt orders. Null means there is nothing to do:
// the body was refused, the unit is missing, or the order is an echo. The forced bit is ignored
// here, so the server's copy of an own order is dropped in each case. outFirst is filled as soon
// as the body is readable, even if null follows.
CUnitAI* CBattleNetIOClient::UnitOfUnforcedOrder(const uint8_t* message, int32_t length, bool local, uint32_t& outFirst)
{
    Command command;
    if (!ReadCommand(message, length, command))
        return RefuseCommand(message, length), nullptr;
    CUnitAI* unit = FindUnit(command.army, command.unit);
    outFirst = command.first;
    return unit == nullptr || IsOwnEcho(command.army, local, false) ? nullptr : unit;
}

void CBattleNetIOClient::Handle_CMD_Formation(const uint8_t* message, int32_t length, bool local)
{
    uint32_t formation = 0;
    CUnitAI* unit = UnitOfUnforcedOrder(message, length, local, formation);
    if (unit == nullptr)
        return;
    // The formation number arrives in the first field and travels as the command's first
    // parameter.
    mWorld->DoUnitCommand(unit, 22, false, nullptr, 0, false, static_cast<int32_t>(formation), 0);
    Unblock("Handle_CMD_Formation\n");
}

void CBattleNetIOClient::Handle_CMD_Stance(const uint8_t* message, int32_t length, bool local)
{
    uint32_t unused = 0;
    CUnitAI* unit = UnitOfUnforcedOrder(message, length, local, unused);
    if (unit == nullptr)
        return;
    // A unit holding action 18 or 19 keeps it through the stance change; otherwise the unit is
    // halted before the command is given.
    if (!unit->HasAction(18) && !unit->HasAction(19))
        unit->Halt(false);
    mWorld->DoUnitCommand(unit, 50, false, nullptr, 0, false);
    mWorld->ClearGUIBlocked();
}

void CBattleNetIOClient::Handle_CMD_Halt(const uint8_t* message, int32_t length, bool local)
{
    uint32_t unused = 0;
    CUnitAI* unit = UnitOfUnforcedOrder(message, length, local, unused);
    if (unit == nullptr)
        return;
    Unblock("Handle_CMD_Halt\n");
    // The only halt here that passes true; refused and server-made halts pass false.
    unit->Halt(true);
}

// The single-purpose orders; false when the id is not one of them.
bool CBattleNetIOClient::HandleUnitOrder(uint32_t id, const uint8_t* body, int32_t length)
{
    Command command;
    switch (id)
    {
    case 2024: case 2045: case 2046: case 2048: case 2053: case 2057: case 2060: case 2066: case 2069:
    case 2072: case 2076: case 2079: case 2092: case 2101: case 2102: case 2105: case 2106: case 2128:
    case 2142: case 2143:
        break;
    default:
        return false;
    }
    if (!ReadCommand(body, length, command))
        return RefuseCommand(body, length), true;
    // May be null. The cases test it themselves, because an answer must unblock the interface even
    // when its unit is gone.
    CUnitAI* unit = FindUnit(command.army, command.unit);
    // Orders from the table end here, found unit or not, so the switch further down sees only the
    // remaining ids.
    for (const UnitOnlyOrder& order : kUnitOnlyOrders)
        if (order.id == id)
        {
            if (unit != nullptr)
                order.apply(*unit, command);
            return true;
        }
    // The common answer to a refused order: stop the unit and play the refusal where it stands.
    auto haltRefused = [&]() {
        if (unit == nullptr)
            return;
        unit->Halt(false);
        UnitEvent(*unit, kEventRefused, 0);
    };
    switch (id)
    {
    case 2024:
        Unblock("Handle_CMD_ActivateReserve_Refused\n");
        if (unit != nullptr)
            UnitEvent(*unit, kEventRefused, 0);
        break;
    case 2045:
        Unblock("Handle_CMD_WarpUnitRefused\n");
        if (unit != nullptr)
            UnitEvent(*unit, kEventRefused, 0);
        break;
    case 2048:
        if (unit != nullptr)
            unit->SetFacing(static_cast<float>(command.first), true);
        Unblock("Handle_CMD_RotateUnit\n");
        break;
    case 2060:
        Unblock("Handle_CMD_MoveReqRefused\n");
        haltRefused();
        break;
    case 2066:
        if (mWorld != nullptr)
            mWorld->ClearGUIBlocked();
        haltRefused();
        break;
    case 2072:
    // Both refusals unblock the interface, but 2076 only plays the refusal and leaves the unit's
    // current action alone.
    case 2076:
        if (mWorld != nullptr)
            mWorld->ClearGUIBlocked();
        if (id == 2072)
            haltRefused();
        else if (unit != nullptr)
            UnitEvent(*unit, kEventRefused, 0);
        LogMessage(id == 2072 ? "WARNING - Building Attack Refused (%u) e=%u b=%u " : "WARNING - Wall Attack Refused (%u) e=%u w=%u ",
                   BytesReadU32(body + 32), command.first, command.second);
        break;
    // Leaves the interface block as it is, just as the accepted pickup order does.
    case 2079:
        haltRefused();
        break;
    case 2101:
    case 2105:
        if (unit != nullptr)
            unit->Halt(false);
        if (mWorld != nullptr)
            mWorld->ClearGUIBlocked();
        if (id == 2101)
            LogMessage("WARNING - Garrison Refused: %d", static_cast<int32_t>(BytesReadU32(body + 32)));
        break;
    case 2142:
        // Here first and second name another unit by army and index. Both units must exist, as the
        // blocked one is given a pointer to its blocker.
        if (CUnitAI* blocker = FindUnit(static_cast<int32_t>(command.first), static_cast<int32_t>(command.second));
            unit != nullptr && blocker != nullptr)
            unit->PushPathBlocked(blocker);
        break;
    default:
        break;
    }
    return true;
}

// Positions update (2109).
void CBattleNetIOClient::HandlePositions(const uint8_t* body, int32_t length)
{
    // Kept in 64 bits so that even the largest 32-bit count times 92 cannot overflow and match a
    // short message. A body too short to hold the count gives -1 and is refused.
    const int64_t count = length >= 8 ? BytesReadU32(body + 4) : -1;
    if (count < 0 || static_cast<int64_t>(length) != kPositionsHeader + kPositionRecord * count)
    {
        LogMessage("Refused a positions update of %d bytes for %lld units\n", length, static_cast<long long>(count));
        return;
    }
    if (mWorld == nullptr)
        return;
    // The header has room for four armies: 24 + 4 * 6 = 48, which is where the victory points
    // begin. Without this limit a fifth army would read those as command points.
    const int32_t armies = std::min(mWorld->GetArmyCount(), 4);
    for (int32_t a = 0; a < armies; ++a)
    {
        CBattleArmy* army = mWorld->GetArmy(a);
        const uint8_t* cp = body + 24 + 6 * a;
        army->SetCommandPoints(BytesReadU16(cp), BytesReadU16(cp + 2), BytesReadU16(cp + 4));
    }
    if (mWorld->GetArmyCount() > 1)
    {
        const float points[2] = {BytesReadF32(body + 48), BytesReadF32(body + 52)};
        mWorld->GetArmy(0)->SetVictoryPoints(points[0]);
        mWorld->GetArmy(1)->SetVictoryPoints(points[1]);
        // The bar takes the player's own points first. Index 1 swaps the two; any other index
        // counts as 0, so the subscripts stay at 0 and 1.
        const int32_t own = mWorld->GetOwnPlayerIndex() == 1 ? 1 : 0;
        if (mMode != nullptr)
            mMode->SetVictoryBar(points[own], points[1 - own]);
    }
    for (int64_t j = 0; j < count; ++j)
    {
        const uint8_t* record = body + kPositionsHeader + kPositionRecord * j;
        // Indexes are signed bytes, so 0xFF reads as -1 and the record is skipped by the range
        // test.
        const int32_t armyIndex = static_cast<int8_t>(record[0]);
        const int32_t unitIndex = static_cast<int8_t>(record[1]);
        if (armyIndex < 0 || armyIndex >= mWorld->GetArmyCount())
            continue;
        CBattleArmy* army = mWorld->GetArmy(armyIndex);
        if (unitIndex < 0 || unitIndex >= army->GetUnitCount())
            continue;
        CUnitAI* unit = army->GetUnit(unitIndex);
        unit->SetHitPoints(BytesReadU16(record + 8));
        unit->SetMorale(static_cast<float>(BytesReadU16(record + 10)));
        unit->SetServerPos(BytesReadF32(record + 24), BytesReadF32(record + 28));
        unit->SetStatusFlags(BytesReadU32(record + 16));
        // One byte packs two fields: bits 0 and 1 for the flank, bits 2 and 3 for melee. A value
        // of 0x0E gives flank 2 and melee 3.
        unit->SetFlankFlags(record[3] & 3);
        unit->SetMeleeFlags((record[3] >> 2) & 3);
        // Reset only once a record has matched a unit, so an update without a usable record leaves
        // the age running.
        gPositionsAge = 0.0f;
        if (record[2] & 1)
            unit->StartPulse();
        // A clear bit removes the lock at once. A set bit starts 30.0 only when no lock is
        // running, otherwise each update would start the time over.
        if (!(record[2] & 2))
            unit->SetLock(0.0f);
        else if (unit->GetLockTimer() <= 0.0f)
            unit->SetLock(30.0f);
        const int32_t troops = std::min(unit->GetTroopCount(), kPositionTroops);
        for (int32_t k = 0; k < troops; ++k)
        {
            CTroop* troop = unit->GetTroop(k);
            if (troop == nullptr)
                continue;
            const int32_t hitPoints = BytesReadU16(record + 40 + 2 * k);
            // Hit points are copied unless they would bring a living troop to 0. A death must
            // arrive as a death order, which also handles the experience, the recount and the
            // layout, so the client asks for one and leaves the troop as it is. The request goes
            // out again with each update until the troop is dead.
            if (hitPoints != 0 || !troop->IsAlive())
            {
                troop->SetHitPoints(hitPoints);
                continue;
            }
            // Starts zeroed, so the fields not filled in go out as 0. Army, unit and troop sit at
            // offsets 8, 10 and 12, the same places HandleTroopDeath reads them from.
            uint8_t request[kDeathOrderSize] = {};
            BytesWriteU32(request, ID_REQ_DEATHORDER);
            BytesWriteU32(request + 4, mWorld->NextRequestSeq());
            BytesWriteU16(request + 8, static_cast<uint16_t>(armyIndex));
            BytesWriteU16(request + 10, static_cast<uint16_t>(unitIndex));
            BytesWriteU32(request + 12, static_cast<uint32_t>(k));
            Send(request, sizeof(request));
            LogMessage("Troop Out of Sync ... requesting Death order [%d][%d][%d]\n", armyIndex, unitIndex, k);
        }
    }
}

// Needs a world, which callers have proved by finding the killer. The number is only shown, while
// the favour is added to the player's own army. In a tournament the text is left out but the
// favour still counts.
void CBattleNetIOClient::ShowExperience(int32_t experience, const float* position, float favour)
{
    if (mWorld->GetBattleType() != kTournamentScenario && mDisplay != nullptr)
    {
        std::u16string xp;
        gTextDatabase.Localize("$General.Common.XP", xp);
        char amount[16];
        // The sign is always printed, so 120 gives "+120 " with a space before the localized unit.
        // The longest 32-bit number needs 13 bytes with its end, which fits.
        std::snprintf(amount, sizeof(amount), "%+d ", experience);
        const std::string text = amount + NetWideToUtf8(xp);
        mDisplay->ShowFloatingText(text.c_str(), 'MED2', position, kExperienceColour, 1.0f);
    }
    if (CBattleArmy* own = mWorld->GetArmy(mWorld->GetOwnPlayerIndex()))
        own->SetGodFavour(own->GetGodFavour() + favour);
}

// The position of troop `troop` of a unit, or the unit's ground position.
static void TroopPosition(const CUnitAI& unit, int32_t troop, float* out)
{
    // The index may come straight from a message: 0xFFFFFFFF arrives as -1 and, like one past the
    // end or an empty slot, falls back to the unit's ground position.
    const CTroop* at = troop >= 0 && troop < unit.GetTroopCount() ? unit.GetTroop(troop) : nullptr;
    if (at != nullptr)
    {
        out[0] = at->GetPosition()[0];
        out[1] = at->GetPosition()[1];
        out[2] = at->GetPosition()[2];
    }
    else
        unit.GetGroundPosition(out);
}

// Troop deaths (2080, 2081) and a unit's death (2082).
void CBattleNetIOClient::HandleTroopDeath(uint32_t id, const uint8_t* body, int32_t length)
{
    const int32_t fixed = id == 2081 ? 40 : 36;
    // The list's count sits at offset 36, which is why 2081 has 40 fixed bytes. Two killers then
    // need 40 + 24 = 64. When the body is too short for the count it stays 0, and the next test
    // refuses the body anyway.
    const int64_t records = id == 2081 && length >= 40 ? BytesReadU32(body + 36) : 0;
    if (length < fixed || static_cast<int64_t>(length) < fixed + 12 * records)
        return (void)RefuseCommand(body, length);
    const int32_t armyIndex = BytesReadU16(body + 8);
    const int32_t unitIndex = BytesReadU16(body + 10);
    const uint32_t troopIndex = BytesReadU32(body + 12);
    CUnitAI* unit = FindUnit(armyIndex, unitIndex);
    if (unit == nullptr)
        return;
    // Compared as unsigned, so a value that would be negative as an index is refused too.
    if (troopIndex >= static_cast<uint32_t>(unit->GetTroopCount()))
    {
        LogMessage("Refused a troop death: troop %u of a unit of %d\n", troopIndex, unit->GetTroopCount());
        return;
    }
    LogMessage("Recieved player[%d]->unit[%d]->troop[%u] death from server.\n", armyIndex, unitIndex, troopIndex);
    const int32_t serverAlive = static_cast<int32_t>(BytesReadU32(body + 32));
    // The count is refreshed before it is compared. If the client already has fewer living troops
    // than the server reports, say 4 against 5, the order is dropped before any reward or kill.
    unit->RecountTroops();
    if (unit->GetTroopsAlive() < serverAlive)
        return;
    const int32_t own = mWorld->GetOwnPlayerIndex();
    const float favourPerXP = gDomainServerValues != nullptr ? gDomainServerValues->favourPerXP : 0.0f;
    float victimAt[3] = {};
    // Read before the troop is killed and the rest are laid out again, so the text appears where
    // it fell.
    TroopPosition(*unit, static_cast<int32_t>(troopIndex), victimAt);
    if (id == 2080)
    {
        const int32_t killerArmy = KillerArmyIndex(body + 20);
        // Army 0 in the message means no killer and arrives here as -1. A killer from the victim's
        // own army is ignored, so such a death earns nothing.
        CUnitAI* killer = killerArmy >= 0 && killerArmy != armyIndex
                              ? FindUnit(killerArmy, static_cast<int32_t>(BytesReadU32(body + 24)))
                              : nullptr;
        if (killer != nullptr && killerArmy == own && gDomainServerValues != nullptr && unit->GetCardDef() != nullptr)
        {
            float effectAt[3] = {victimAt[0], victimAt[1], victimAt[2]};
            // A spell has no troop to show the gain at, so its text stays at the victim; otherwise
            // it rises from the killing troop.
            if (!killer->IsSpell())
                TroopPosition(*killer, static_cast<int32_t>(BytesReadU32(body + 28)), effectAt);
            // The product is cut to a whole number: a killXP of 10, a cost of 5 and a level scale
            // of 1.5 give 75.
            const int32_t experience = static_cast<int32_t>(
                static_cast<float>(gDomainServerValues->killXP * unit->GetCardDef()->CPCost) *
                GetXPScaleForLevelDifference(killer->ScriptGetLevel(), unit->ScriptGetLevel()));
            // The division is between integers, so favour counts full hundreds: 250 experience
            // gives 2 times favourPerXP.
            ShowExperience(experience, effectAt, static_cast<float>(experience / 100) * favourPerXP);
        }
    }
    else
    {
        LogMessage("Killed by player[%d]->unit[%d]->troop[%d].\n", static_cast<int32_t>(BytesReadU32(body + 20)),
                   static_cast<int32_t>(BytesReadU32(body + 24)), static_cast<int32_t>(BytesReadU32(body + 28)));
        for (int64_t r = 0; r < records; ++r)
        {
            const uint8_t* record = body + 40 + 12 * r;
            const int32_t killerArmy = KillerArmyIndex(record);
            CUnitAI* killer = killerArmy >= 0 && killerArmy != armyIndex
                                  ? FindUnit(killerArmy, static_cast<int32_t>(BytesReadU32(record + 4)))
                                  : nullptr;
            if (killer == nullptr || killerArmy != own)
                continue;
            float effectAt[3] = {victimAt[0], victimAt[1], victimAt[2]};
            if (!killer->IsSpell())
                killer->GetGroundPosition(effectAt);
            const int32_t experience = static_cast<int32_t>(BytesReadU32(record + 8));
            // Here the fraction is kept, so 250 experience gives 2.5 times favourPerXP.
            ShowExperience(experience, effectAt, static_cast<float>(experience) / 100.0f * favourPerXP);
        }
    }
    unit->KillTroop(static_cast<int32_t>(troopIndex));
    // Recounting follows the kill so that the test for an empty unit and the closing log see the
    // new number.
    unit->RecountTroops();
    unit->LayOutTroops();
    if (unit->GetTroopsAlive() == 0 && mMode != nullptr)
        mMode->DropUnit(unit);
    if (BytesReadU32(body + 4) == 1)
        UnitEvent(*unit, 8103, 0);
    LogMessage("Army[%d]-Unit[%d] has [%d] troops left alive on server.\n", armyIndex, unitIndex, serverAlive);
    LogMessage("Army[%d]-Unit[%d] has [%d] troops left alive on client.\n", armyIndex, unitIndex,
               unit->GetTroopsAlive());
}

void CBattleNetIOClient::HandleUnitDeath(const uint8_t* body, int32_t length)
{
    if (length < kCommandSize)
        return (void)RefuseCommand(body, length);
    const int32_t armyIndex = BytesReadU16(body + 8);
    const int32_t unitIndex = BytesReadU16(body + 10);
    LogMessage("Received Army[%d]-Unit[%d] death from server.\n", armyIndex, unitIndex);
    CUnitAI* unit = FindUnit(armyIndex, unitIndex);
    if (unit == nullptr)
        return;
    // The mode lets go of the unit before it is killed, so it no longer holds it while the state
    // changes.
    if (mMode != nullptr)
        mMode->DropUnit(unit);
    unit->KillUnit();
    CBattleArmy* army = mWorld->GetArmy(armyIndex);
    // Returns the unit's command points to its army, except for units that were never part of that
    // count.
    if (!unit->HasNoCpAccounting())
        army->SetUsedCP(army->GetUsedCP() - unit->GetCpUsage());
    unit->SetOutOfAction(true);
    LogMessage("Army[%d] has [%d] units alive on server.\n", armyIndex, static_cast<int32_t>(BytesReadU32(body + 32)));
    LogMessage("Army[%d] has [%d] units alive on client.\n", armyIndex, army->CountLivingUnits());
}

// Results (2040 to 2043).
void CBattleNetIOClient::HandleResults(uint32_t id, const uint8_t* body, int32_t length)
{
    const bool quest = id == 2040;
    const int32_t blocks = length >= 12 ? static_cast<int32_t>(BytesReadU32(body + 8)) : -1;
    bool fits = length >= (quest ? kQuestResultsSize : kResultsSize) && blocks >= 0 && blocks <= kResultBlocks;
    // The test of fits comes first in the loop condition, so no count is read from a message that
    // failed the size check. These unit and reward counts later bound the loops over fixed arrays,
    // so both must be within their limits.
    for (int32_t i = 0; fits && i < blocks; ++i)
        fits = static_cast<int16_t>(BytesReadU16(body + 168 + 2 * i)) <= kResultUnits &&
               static_cast<int16_t>(BytesReadU16(body + 168 + 2 * i)) >= 0 && BytesReadU32(body + 9776 + 4 * i) <= kResultRewards;
    if (!fits)
    {
        LogMessage("Refused battle results %u of %d bytes for %d armies\n", id, length, blocks);
        return;
    }
    if (mWorld != nullptr)
        mWorld->ResetAllUnitStates();
    ResetPlayerStats();
    BattlePlayerStats& stats = gPlayerStats;
    stats.mArmyCount = blocks;
    stats.mFlagWord = quest ? 0 : 1;
    stats.mOwnArmyIndex = mWorld != nullptr ? mWorld->GetOwnPlayerIndex() : 0;
    stats.mWinner = BytesReadU32(body + 28);
    stats.mWorld = mWorld;
    // Offset 102912 is the first byte past a quest result, so a quest takes a fixed 1 instead of
    // reading it.
    stats.mGodSatisfied = quest ? 1 : body[102912];
    for (int32_t i = 0; i < blocks; ++i)
    {
        // A block without an army in this world is skipped and keeps its cleared values, though
        // mArmyCount still includes it.
        if (mWorld == nullptr || i >= mWorld->GetArmyCount())
            continue;
        stats.mArmyIndex[i] = static_cast<int16_t>(BytesReadU16(body + 12 + 2 * i));
        stats.mTeam[i] = static_cast<int16_t>(BytesReadU16(body + 20 + 2 * i));
        stats.mExperienceGained[i] = BytesReadU32(body + 32 + 4 * i);
        stats.mExperienceTotal[i] = BytesReadU32(body + 48 + 4 * i);
        stats.mLevelUp[i] = body[80 + i];
        stats.mLevel[i] = BytesReadU32(body + 84 + 4 * i);
        stats.mWin[i] = body[100 + i];
        if (!quest)
        {
            stats.mCity[i] = body[103032 + i];
            stats.mFactionBonus[i] = body[103036 + i];
            stats.mRatingBefore[i] = static_cast<int16_t>(BytesReadU16(body + 102920 + 2 * i));
            stats.mRatingAfter[i] = static_cast<int16_t>(BytesReadU16(body + 102928 + 2 * i));
        }
        stats.mRewardCount[i] = BytesReadU32(body + 9776 + 4 * i);
        for (uint32_t r = 0; r < stats.mRewardCount[i]; ++r)
        {
            const uint8_t* reward = body + 9792 + 23280 * i + 776 * r;
            BattleRewardStats& out = stats.mRewards[i][r];
            out.mKind = BytesReadU32(reward);
            out.mAmount = BytesReadU16(reward + 4);
            // The text has 257 bytes, from 6 to 263, and the detail the remaining 513 of the 776.
            // strnlen keeps each inside its field when no terminator is there.
            NetWriteUtf8(reinterpret_cast<uint8_t*>(out.mText), sizeof(out.mText),
                         std::string_view(reinterpret_cast<const char*>(reward + 6), strnlen(reinterpret_cast<const char*>(reward + 6), 257)));
            NetWriteUtf8(reinterpret_cast<uint8_t*>(out.mDetail), sizeof(out.mDetail),
                         std::string_view(reinterpret_cast<const char*>(reward + 263), strnlen(reinterpret_cast<const char*>(reward + 263), 776 - 263)));
        }
        NetWriteUtf8(reinterpret_cast<uint8_t*>(stats.mBlockNames[i]), sizeof(stats.mBlockNames[i]),
                     mWorld->GetArmy(i)->GetName());
        // The order must match the message, which stores one column after another with four 16-bit
        // values each. Column 8 for army 1 lies at 104 + 64 + 2 = 170. That last column is the
        // unit count, the same field that was range-checked at the start.
        int16_t* arrays[] = {stats.mPlunderGold, stats.mPlunderWood,
                             stats.mPlunderStone, stats.mPlunderFood, stats.mPlunderPeasants, stats.mPlunderManaShards,
                             stats.mStatistic6, stats.mStatistic7, stats.mUnitCount};
        for (int32_t a = 0; a < 9; ++a)
            arrays[a][i] = static_cast<int16_t>(BytesReadU16(body + 104 + 8 * a + 2 * i));
        const CBattleArmy* army = mWorld->GetArmy(stats.mArmyIndex[i]);
        for (int32_t u = 0; u < stats.mUnitCount[i]; ++u)
        {
            // Each army has 2400 bytes of 24-byte unit results: unit 2 of army 1 starts at 176 +
            // 2400 + 48 = 2624.
            const uint8_t* result = body + 176 + 2400 * i + 24 * u;
            BattleUnitResultStats& out = stats.mUnits[i][u];
            out.mFirstValue = BytesReadU16(result);
            out.mUnitIndex = BytesReadU16(result + 4);
            for (int32_t v = 0; v < 3; ++v)
                out.mValues[v] = BytesReadU16(result + 6 + 2 * v);
            out.mValue12 = static_cast<int16_t>(BytesReadU16(result + 12));
            out.mValue14 = static_cast<int16_t>(BytesReadU16(result + 14));
            out.mValue16 = BytesReadU32(result + 16);
            out.mByte20 = result[20];
            out.mByte21 = result[21];
            out.mValue22 = static_cast<int16_t>(BytesReadU16(result + 22));
            // A unit the world does not have leaves its name empty.
            const CUnitAI* unit = army != nullptr && out.mUnitIndex < army->GetUnitCount() ? army->GetUnits()[out.mUnitIndex] : nullptr;
            if (unit != nullptr)
                NetWriteUtf8(reinterpret_cast<uint8_t*>(out.mName), sizeof(out.mName), std::string_view(unit->GetName()));
        }
    }
    if (mMode != nullptr)
        mMode->EndBattle();
    // The winners of the fourth result talk on in the battle's chat.
    const int32_t ownIndex = stats.mOwnArmyIndex;
    // The index is checked before it selects a team. Reading at 102916 is within bounds because
    // 2043 had to have the longer size.
    if (id == 2043 && ownIndex >= 0 && ownIndex < kResultBlocks &&
        static_cast<uint32_t>(stats.mTeam[ownIndex]) == stats.mWinner && gChatClient != nullptr)
        gChatClient->SendIdPair(PACKET_ID_JOIN_BATTLE_CHAT, BytesReadU32(body + 102916));
}
