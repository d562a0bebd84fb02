// The battle server's updates besides unit orders: buildings and sieges, chests and awards,
// spawns, the start and the clock, the quest dialog, camera directions, dumps and unit changes.
#include "source/sharedNetwork/CBattleNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Utils/WBytes.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CTroop.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/UnitStatsRecord.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/ItemRecords.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Covers the last word that the common updates read, which is at offset 32. Text, paths and action
// lists have their own starting offsets.
constexpr int32_t kHeader = 36;
constexpr int32_t kStackDumpHeader = 40;
// The distance in bytes from one action record to the next in a stack dump. Record i starts at 40
// + 32 * i, so the third one, i = 2, is at 104.
constexpr int32_t kStackDumpAction = 32;
// Four leading bytes, 129 rows of 129 cells, then one byte each for width and height: 4 + 16641 +
// 2 = 16647.
constexpr int32_t kMapDumpSize = 16647;
constexpr int32_t kMapDumpRow = 129;
constexpr int32_t kStatUpdateSize = 140;
constexpr float kDeploymentSeconds = 120.0f;
constexpr int32_t kMaxPingSeconds = 3600; // longer than any battle
constexpr uint32_t kChatterColour = ColourWord(255, 255, 0);

// The fixed part each update needs; 0 for an id that is not an update.
int32_t UpdateFixedSize(uint32_t id)
{
    // Each size must reach the end of the highest fixed offset its case reads, because the cases
    // read without checking again. For example, 2113 reads two bytes at offset 44 and so needs 46.
    // Raise the size here before a case reads further into the body.
    switch (id)
    {
    case 2014: return 20;
    case 2016: return 16;
    case 2113: return 46;
    case 2130: return kStackDumpHeader;
    case 2132: return kMapDumpSize;
    case 2134: return 12;
    case 2135: return 8;
    case 2137: return 16;
    case 2139: return kStatUpdateSize;
    case 2154: case 4027: return 8;
    case 2039: case 2123: case 2125: return 4;   // the id alone
    case 2015: case 2031: case 2032: case 2035: case 2037: case 2038: case 2111: case 2112:
    case 2114: case 2115: case 2116: case 2117: case 2118: case 2119: case 2122:
    case 2136: case 2138: case 2140: case 2141: case 2148: case 2149: case 2150: case 2151: case 2152:
    case 2153: case 2155: case 2156: case 4016: case 2026: case 2029: case 2052: case 2054: case 2073: case 2127:
    case 2023: case 2025: case 2050: case 2051: case 2084: case 2085: case 2097: case 2098:
        return kHeader;
    case 2021: return kStackDumpHeader;
    default: return 0;
    }
}

// A NUL-ended text from `at` to the body's end, cut to `keep` bytes on a character boundary.
std::string BodyText(const uint8_t* body, int32_t length, int32_t at, size_t keep)
{
    // The search for the NUL stops at the end of the body, so a text without one ends with the
    // message. The caller must have checked that length is at least `at`; when they are equal, the
    // result is an empty string.
    const char* text = reinterpret_cast<const char*>(body + at);
    const size_t size = strnlen(text, static_cast<size_t>(length - at));
    return std::string(NetCutUtf8(std::string_view(text, size), keep));
}

constexpr size_t kTextKeep = 1023;

// Reads a signed 16-bit point count at offset 24 and then x, y float pairs from offset 28. With a
// count of 3 the body must hold 28 + 24 = 52 bytes, and six floats come back. A count that is
// negative, above 256 or longer than the body sets outCount to -1 and returns no points, which
// callers must tell apart from a valid empty path of 0.
std::vector<float> ReadPath(const uint8_t* body, int32_t length, int32_t& outCount)
{
    const int32_t count = static_cast<int16_t>(BytesReadU16(body + 24));
    outCount = count >= 0 && count <= 256 && 28 + 8 * count <= length ? count : -1;
    std::vector<float> points(static_cast<size_t>(outCount > 0 ? 2 * outCount : 0));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = BytesReadF32(body + 28 + 4 * i);
    return points;
}
} // namespace

// Formats the battle clock as minutes and seconds. Before the start it counts down from 120, so 30
// gives "1:30" and 120 gives "0:00"; after the start the seconds are shown as they are, so 125
// gives "2:05". Zero or negative input, or more than 120 seconds before the start, gives an empty
// text.
std::string BattleTimerText(int32_t seconds, bool started)
{
    const int32_t shown = started ? seconds : static_cast<int32_t>(kDeploymentSeconds) - seconds;
    if (seconds <= 0 || shown < 0)
        return {};
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", shown / 60, shown % 60);
    return text;
}

// Checks an update's size, decodes the fields that many updates share and dispatches on the id.
// False means only that the id is not in the size table; an update that is refused, ignored or
// aimed at a missing unit still returns true, because it has been consumed. The world is tested
// once here, so the cases and the handlers they call use mWorld without a test, while mMode and
// mDisplay are tested where they are used.
bool CBattleNetIOClient::HandleUpdate(uint32_t id, const uint8_t* body, int32_t length)
{
    const int32_t fixed = UpdateFixedSize(id);
    if (fixed == 0)
        return false;
    // This one check covers the fixed offsets of all the cases below. Updates with a variable
    // tail, such as paths and action lists, check that part against length themselves.
    if (length < fixed)
        return RefuseCommand(body, length), true;
    if (id == 2039)
    {
        // The wait for the other players can time out before there is a world.
        LogMessage("Timed Out waiting for other players to join");
        mInterrupted = true;
        if (mMode != nullptr)
            mMode->ShowTimedOut();
        return true;
    }
    // Without a world there is nothing to apply the update to, so it is dropped but still counts
    // as handled.
    if (mWorld == nullptr)
        return true;
    // The common header fields; the short texts-only updates do not reach them.
    auto headerWord = [&](int32_t at) { return at + 4 <= length ? BytesReadU32(body + at) : 0u; };
    // The word at offset 8 packs the army in its low half and the unit in its high half:
    // 0x00050002 is army 2, unit 5. Several updates lay out these bytes differently, for instance
    // 2154 and 4027, whose text starts there; such cases read their own offsets and ignore these
    // values.
    const int32_t army = static_cast<int32_t>(headerWord(8) & 0xFFFF);
    const int32_t unitIndex = static_cast<int32_t>(headerWord(8) >> 16);
    const uint32_t v12 = headerWord(12);
    const uint32_t v16 = headerWord(16);
    const int32_t own = mWorld->GetOwnPlayerIndex();
    switch (id)
    {
    case 2014:
        if (BUILDING* building = mWorld->FindBuilding(BytesReadU32(body + 8)))
        {
            // Keeps one byte less than the array holds. Together with the clearing below, this
            // leaves a terminating NUL and no remains of a longer earlier name.
            const std::string name = BodyText(body, length, 20, sizeof(building->mName) - 1);
            std::memset(building->mName, 0, sizeof(building->mName));
            std::memcpy(building->mName, name.data(), name.size());
        }
        break;
    case 2015:
        if (BUILDING* building = mWorld->FindBuilding(BytesReadU32(body + 8)))
        {
            building->HITPOINTS = v12;
            building->DAMAGE = v16;
            // The owner is read unsigned, so only the upper bound needs a test. An owner without
            // an army gives faction flags of 0, and the building is still updated.
            const int32_t owner = BytesReadU16(body + 4);
            const CBattleArmy* ownerArmy = owner < mWorld->GetArmyCount() ? mWorld->GetArmy(owner) : nullptr;
            mWorld->ApplyBuildingUpdate(*building, ownerArmy != nullptr ? ownerArmy->GetFactionFlags() : 0);
        }
        break;
    case 2016:
        HandleSiege(body);
        break;
    case 2031:
        // Narrowing to int16_t turns a half of 0xFFFF into -1 rather than 65535.
        mWorld->OnItemRoll(static_cast<int16_t>(army), static_cast<int16_t>(unitIndex), static_cast<int32_t>(v12));
        break;
    case 2032:
        mWorld->OnItemRollWon(static_cast<int16_t>(army), static_cast<int16_t>(unitIndex));
        break;
    case 2035:
        LogMessage("Handle_CMD_GameStart - Recieved Game over. Game #(%u)\n", BytesReadU32(body + 32));
        if (mMode != nullptr)
            mMode->StartBattle();
        if (CBattleArmy* ownArmy = mWorld->GetArmy(own))
            ownArmy->SetGodFavour(static_cast<float>(BytesReadU32(body + 28)));
        Unblock("Handle_CMD_GameStart\n");
        break;
    case 2037:
        if (mMode != nullptr)
            mMode->MarkSurrendering(static_cast<int16_t>(army));
        break;
    case 2038:
        if (mMode != nullptr)
            mMode->ShowSurrenderCountdown(v12 == 1);
        break;
    case 2111:
    {
        // A building without its AI, or a target army or unit that does not exist, does nothing.
        const uint32_t buildingId = BytesReadU32(body + 24);
        const BUILDING* building = mWorld->FindArmyBuilding(army, buildingId);
        if (building == nullptr || building->buildingAI == nullptr)
            break;
        // Both words at 0xFFFFFFFF clear the building's target. Any other pair is looked up as
        // army and unit.
        if (v12 == 0xFFFFFFFFu && v16 == 0xFFFFFFFFu)
            mWorld->SetBuildingTarget(buildingId, nullptr);
        else if (CUnitAI* target = FindUnit(static_cast<int32_t>(v12), static_cast<int32_t>(v16)))
            mWorld->SetBuildingTarget(buildingId, target);
        break;
    }
    case 2112:
        if (BUILDING* building = mWorld->FindBuilding(BytesReadU32(body + 24)))
        {
            // Only the first byte at each of these offsets is used, although the fields are four
            // bytes apart.
            building->mGarrison = body[12];
            building->mSpawnBytes[0] = body[16];
            building->mSpawnBytes[1] = body[20];
        }
        break;
    case 2113:
        // This update carries data from offset 4 on, so the word at 8 is a plain argument here and
        // not an army and unit pair. The last three values are 16 bits wide but four bytes apart,
        // and the final one ends exactly at byte 46.
        mWorld->SpawnChest(static_cast<int32_t>(v12), static_cast<int32_t>(BytesReadU32(body + 4)),
                           static_cast<int32_t>(BytesReadU32(body + 8)), static_cast<int32_t>(v16),
                           static_cast<int32_t>(BytesReadU32(body + 20)), static_cast<int32_t>(BytesReadU32(body + 24)),
                           static_cast<int32_t>(BytesReadU32(body + 28)), static_cast<int32_t>(BytesReadU32(body + 32)),
                           static_cast<int16_t>(BytesReadU16(body + 36)), static_cast<int16_t>(BytesReadU16(body + 40)),
                           static_cast<int16_t>(BytesReadU16(body + 44)));
        break;
    case 2114:
        mWorld->RemoveChest(static_cast<int32_t>(v12), v16 != 0);
        break;
    case 2115:
        mWorld->ShowTroopAward(static_cast<int32_t>(v12), static_cast<int32_t>(v16));
        break;
    case 2116:
        mWorld->SetCommandPointLimit(static_cast<int32_t>(v12));
        if (mMode != nullptr)
            mMode->RefreshCommandPoints();
        break;
    case 2117:
        // A first word of 9999 makes this a removal, with the building's id in the next word. Any
        // other value spawns a building, and the high half of the word at offset 8 is then passed
        // as its last argument.
        if (v12 == 9999)
            mWorld->RemoveBuilding(v16);
        else
            mWorld->SpawnBuilding(v12, v16, BytesReadU32(body + 20), static_cast<int32_t>(BytesReadU32(body + 24)),
                                  BytesReadU32(body + 28), BytesReadU32(body + 32), static_cast<int16_t>(unitIndex));
        break;
    case 2118:
    case 2119:
        HandleSpawn(id, body);
        break;
    case 2122:
        mWorld->SetGatehouseState(static_cast<int16_t>(army), v12);
        break;
    case 2123:
        mWorld->OpenPortal();
        break;
    case 2125:
        mWorld->ClearGUIBlocked();
        break;
    case 2130:
        HandleStackDump(body, length);
        break;
    case 2132:
        HandleMapDump(body);
        break;
    case 2134:
    {
        // A battle with an advisor dialogue takes the quest feedback at its end.
        gQuestFeedbackSender = this;
        if (mMode != nullptr)
            mMode->QueueAdvisorLine(static_cast<int32_t>(BytesReadU32(body + 4)), BodyText(body, length, 12, kTextKeep));
        // The reply is eight bytes: the id 2147, then the word from offset 8 sent back unchanged.
        // It goes out even when there is no mode to show the line.
        uint8_t acknowledge[8];
        BytesWriteU32(acknowledge, 2147);
        BytesWriteU32(acknowledge + 4, BytesReadU32(body + 8));
        Send(acknowledge, sizeof(acknowledge));
        break;
    }
    case 2135:
        gQuestFeedbackSender = this;
        HandleObjective(BodyText(body, length, 8, kTextKeep));
        break;
    case 2136:
    {
        const auto cellX = static_cast<int32_t>(v12);
        const auto cellY = static_cast<int32_t>(v16);
        const auto layerMask = static_cast<int32_t>(BytesReadU32(body + 20));
        const auto seconds = static_cast<int32_t>(BytesReadU32(body + 24));
        const CMap& map = mWorld->GetMap();
        // Cells run from 0 to size - 1 on each axis, and a duration from 0 up to and including
        // 3600 seconds is accepted. The signed casts above make a huge unsigned value negative, so
        // the tests below zero catch it.
        if (cellX < 0 || cellX >= map.GetSizeX() || cellY < 0 || cellY >= map.GetSizeY() || seconds < 0 ||
            seconds > kMaxPingSeconds)
        {
            LogMessage("Refused mini-map ping at cell %d, %d for %d seconds: outside the map or too long\n", cellX,
                       cellY, seconds);
            break;
        }
        if (mMode != nullptr)
            mMode->PingMiniMap(cellX, cellY, layerMask, seconds);
        break;
    }
    case 2137:
        if (mMode != nullptr)
        {
            // Operations 0 and 1 pass through unchanged; every other value, negative ones
            // included, becomes 2.
            const int32_t operation = static_cast<int16_t>(BytesReadU16(body + 8));
            const float value = BytesReadF32(body + 12);
            mMode->ClientText(BytesReadU32(body + 4), operation == 0 ? 0 : operation == 1 ? 1 : 2, value,
                              NetUtf8ToWide(BodyText(body, length, 16, kTextKeep)));
        }
        break;
    case 2138:
        if (CUnitAI* unit = FindUnit(army, unitIndex))
            for (int32_t k = 0; k < unit->GetTroopCount(); ++k)
                if (CTroop* troop = unit->GetTroop(k))
                    troop->StartResize(static_cast<float>(v12) / 100.0f, static_cast<float>(v16) / 10.0f);
        break;
    case 2139:
        if (CUnitAI* unit = FindUnit(static_cast<int16_t>(BytesReadU16(body + 4)), static_cast<int16_t>(BytesReadU16(body + 6))))
        {
            // The record is read straight into the unit's own stats, so the two values below must
            // follow it. A failed read refuses the update before either of them is touched.
            if (!ReadUnitStatsRecord(body + 8, unit->GetStats()))
                return RefuseCommand(body, length), true;
            unit->SetMorale(unit->GetStats().morale);
            // Derived from the new stats and the present troop count: 40 troops with a maximum of
            // 50 each give 2000.
            unit->SetStartHitPoints(unit->GetTroopCount() * unit->GetStats().maxHitPoints);
        }
        break;
    case 2140:
        if (mMode != nullptr)
            mMode->SetShowVictoryCounter(v12 != 0);
        break;
    case 2141:
        if (mMode != nullptr)
            mMode->SetTimerText(BattleTimerText(static_cast<int32_t>(v12), mMode->HasBattleStarted()));
        break;
    case 2148:
        if (mDisplay != nullptr)
        {
            // Here the word at offset 8 is the x cell and the one at 12 the y cell. One cell is
            // 1000 world units, so cell 12 lies at 12000.
            float position[3] = {static_cast<float>(BytesReadU32(body + 8)) * 1000.0f,
                                 static_cast<float>(v12) * 1000.0f, 0.0f};
            mWorld->GetMap().GetHeightAt(position);
            mDisplay->TriggerEvent(static_cast<int16_t>(BytesReadU16(body + 4)), position, nullptr,
                                   static_cast<int32_t>(v16), static_cast<int32_t>(BytesReadU32(body + 20)));
        }
        break;
    case 2149:
        if (mMode != nullptr)
            mMode->LockCamera(v12 != 0);
        break;
    case 2150:
        // The result of FindUnit is passed on untested, so FollowUnit has to accept a null unit.
        if (mMode != nullptr)
            mMode->FollowUnit(FindUnit(static_cast<int32_t>(v12), static_cast<int32_t>(v16)),
                              static_cast<float>(BytesReadU32(body + 20)));
        break;
    case 2151:
        // A non-zero 16-bit value at offset 8 makes the word at 12 a camera distance. With zero
        // there, the words at 12 and 16 are the x and y to move to. Both forms are scaled by 1000.
        if (mMode != nullptr && BytesReadU16(body + 8) != 0)
            mMode->SetCameraDistance(static_cast<float>(v12) * 1000.0f);
        else if (mMode != nullptr)
            mMode->MoveCamera(static_cast<float>(v12) * 1000.0f, static_cast<float>(v16) * 1000.0f);
        break;
    case 2152:
        if (CUnitAI* unit = FindUnit(army, unitIndex))
            unit->SetPlayerControlled(v12 != 0);
        break;
    case 2153:
        if (CUnitAI* unit = FindUnit(army, unitIndex))
        {
            unit->SetNpcControlled(v12 != 0);
            // The unit joins the active units whichever way the flag was set, so an update that
            // clears the flag adds it too.
            if (mMode != nullptr)
                mMode->AddActiveUnit(unit);
        }
        break;
    case 2154:
        if (CUnitAI* unit = FindUnit(static_cast<int16_t>(BytesReadU16(body + 4)), static_cast<int16_t>(BytesReadU16(body + 6)));
            unit != nullptr && mDisplay != nullptr)
        {
            float position[3] = {};
            unit->GetGroundPosition(position);
            // The key is the scenario's own: looked up in its text namespace.
            const TextNamespace* context = mTextNamespace.empty() ? nullptr : gTextDatabase.FindNamespace(mTextNamespace);
            std::u16string text;
            gTextDatabase.Localize(BodyText(body, length, 8, kTextKeep), text, context);
            // The text arrives as UTF-8, is localized as UTF-16 and is turned back into UTF-8 for
            // the display.
            mDisplay->ShowFloatingText(NetWideToUtf8(text).c_str(), 'MED2', position, kChatterColour, 1.0f);
        }
        break;
    case 2156:
        if (CUnitAI* unit = FindUnit(army, unitIndex))
            unit->SetInvisible(v12 != 0);
        break;
    case 2155:
        if (CUnitAI* unit = FindUnit(army, unitIndex))
        {
            // The item's three parts and the level are 16-bit values spaced four bytes apart. A
            // first word of 1 equips them as a weapon, and any other value as armor.
            const Item item{BytesReadU16(body + 16), BytesReadU16(body + 20), BytesReadU16(body + 24)};
            const uint16_t level = BytesReadU16(body + 28);
            if (v12 == 1)
                unit->EquipWeapon(item, level);
            else
                unit->EquipArmor(item, level);
        }
        break;
    case 4016:
        if (CUnitAI* unit = FindUnit(army, unitIndex))
            unit->SetTroopCount(static_cast<float>(v12));
        break;
    case 4027:
        if (CUnitAI* unit = FindUnit(static_cast<int16_t>(BytesReadU16(body + 4)), static_cast<int16_t>(BytesReadU16(body + 6))))
            unit->SetWideName(NetUtf8ToWide(BodyText(body, length, 8, kTextKeep)));
        break;
    case 2021:
    {
        const int32_t count = static_cast<int32_t>(BytesReadU32(body + 24));
        // The product is formed in 64 bits because a large count times 32 would overflow an
        // int32_t and could pass the test. Three actions need 40 + 96 = 136 bytes.
        if (count < 0 || static_cast<int64_t>(length) < kStackDumpHeader + static_cast<int64_t>(kStackDumpAction) * count)
            return RefuseCommand(body, length), true;
        // In this update the army is the word at offset 12; only the unit comes from the packed
        // word at offset 8.
        if (CUnitAI* unit = FindUnit(static_cast<int32_t>(v12), unitIndex))
        {
            std::vector<UnitAction> actions(static_cast<size_t>(count));
            // The records are copied as bytes because the body need not be aligned for a
            // UnitAction.
            for (int32_t i = 0; i < count; ++i)
                std::memcpy(&actions[static_cast<size_t>(i)], body + kStackDumpHeader + kStackDumpAction * i, sizeof(UnitAction));
            unit->ApplyUnitStack(actions.data(), count);
        }
        break;
    }
    case 2023:
        // The words go through int32_t before becoming floats so that negative values survive:
        // 0xFFFFFFFF becomes -1, where a direct conversion would give about 4.29 billion.
        if (CUnitAI* unit = FindUnit(army, unitIndex))
            unit->OrderFlock(static_cast<float>(static_cast<int32_t>(v12)), static_cast<float>(static_cast<int32_t>(v16)));
        break;
    case 2025:
        if (gChatBox != nullptr)
        {
            std::u16string line;
            // Only a value of 14 selects the one-hero message; any other reason shows the limit of
            // three.
            gTextDatabase.Localize(v16 == 14 ? "$General.Chat.Messages.Can Only Field One Hero"
                                             : "$General.Chat.Messages.Cannot Field More Than Three",
                                   line);
            gChatBox->AddSystemLine(line);
        }
        break;
    case 2050:
    case 2051:
        HandleSpellReply(id, body);
        break;
    case 2084:
        if (CUnitAI* unit = FindUnit(army, unitIndex); unit != nullptr && v12 != 0)
        {
            float position[3] = {};
            unit->GetGroundPosition(position);
            ShowExperience(static_cast<int32_t>(v12), position, 0.0f);
        }
        break;
    case 2085:
        if (CUnitAI* unit = FindUnit(army, unitIndex))
        {
            LogMessage("We found the unit to level up. It is: %s\n", unit->GetName().c_str());
            if (mDisplay != nullptr)
                mDisplay->TriggerTroopEvent(unit->GetDisplayHandle(), 0, 8102, unit->GetCardId(), -1);
            // The level is set before maxHitPoints is read, so that the healing below uses
            // whatever stats the unit has at its new level.
            unit->SetLevel(static_cast<int32_t>(v12));
            const int32_t perTroop = unit->GetStats().maxHitPoints;
            int32_t living = 0;
            for (int32_t k = 0; k < unit->GetTroopCount(); ++k)
                if (CTroop* troop = unit->GetTroop(k); troop != nullptr && troop->IsAlive())
                {
                    troop->SetHitPoints(perTroop);
                    ++living;
                }
            // The unit's total is held in 16 bits, so it is capped first. 700 living troops at 100
            // each make 70000, which is stored as 65535; the bare cast would wrap it to 4464.
            unit->SetHitPoints(static_cast<uint16_t>(std::min(living * perTroop, 0xFFFF)));
        }
        break;
    case 2097:
        HandleScriptInfo(body);
        break;
    case 2098:
        if (CUnitAI* unit = FindUnit(army, unitIndex))
        {
            unit->StartSummonedLife(120.0f);
            // The unit is renamed before the list is refreshed, so the refresh finds the new name.
            unit->SetName(CGameClientObject::SummonedUnitName(unit->GetCard()));
            if (mMode != nullptr)
                mMode->RefreshUnitList();
        }
        break;
    case 2026:
        HandleReserveDeployed(army, unitIndex, static_cast<float>(v12), static_cast<float>(v16));
        break;
    case 2029:
        HandleReserveReturned(army, unitIndex);
        break;
    case 2052:
        if (mDisplay != nullptr)
        {
            // These coordinates arrive as floats and are used as they are, without the scaling by
            // 1000 that cell positions need.
            float position[3] = {BytesReadF32(body + 8), BytesReadF32(body + 12), 0.0f};
            mWorld->GetMap().GetHeightAt(position);
            position[2] += 20.0f;
            const WQuat* identity = nullptr;
            mDisplay->TriggerEvent(3000, position, identity, static_cast<int32_t>(BytesReadU32(body + 4)), -1);
        }
        break;
    case 2054:
    case 2073:
    case 2127:
    {
        int32_t count = 0;
        // The path is read before the unit is tested, so a malformed one is refused even when the
        // unit does not exist.
        const std::vector<float> points = ReadPath(body, length, count);
        CUnitAI* unit = FindUnit(army, unitIndex);
        if (count < 0)
            return RefuseCommand(body, length), true;
        if (unit == nullptr)
            break;
        // This byte lies between the 16-bit count at 24 and the first point at 28.
        const bool charge = body[26] != 0;
        if (id == 2054)
            unit->PushServerPath(static_cast<int32_t>(v12), points.data(), count, charge);
        else if (id == 2073)
        {
            BUILDING* building = mWorld->FindArmyBuilding(static_cast<int32_t>(v12), v16);
            if (building != nullptr)
            {
                // The building's position is passed in cells, not multiplied by 1000.
                const float cell[2] = {static_cast<float>(building->POSX), static_cast<float>(building->POSY)};
                unit->OrderSiegeBuilding(building, cell, points.data(), count, charge);
            }
        }
        else if (count > 0)
        {
            unit->OrderChargeMove(&points[points.size() - 2], charge, points.data(), count);
            unit->SetCommandable(false);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// Handles both answers to a spell cast, 2050 for refused and 2051 for accepted. Either one
// releases the blocked GUI, even when the unit cannot be found, since the player would otherwise
// stay locked out. Only an acceptance reports the cast to the mode, and only a refusal raises
// event 3040 on the unit.
void CBattleNetIOClient::HandleSpellReply(uint32_t id, const uint8_t* body)
{
    const int32_t armyIndex = BytesReadU16(body + 8);
    const int32_t unitIndex = BytesReadU16(body + 10);
    CUnitAI* unit = FindUnit(armyIndex, unitIndex);
    const char* by = id == 2050 ? "Handle_CMD_CastSpellRefused" : "Handle_CMD_CastSpellAccepted";
    // A unit may lack a card definition, and the name itself may be null. The log call below then
    // prints an empty string, because a null pointer must not reach %s.
    const char* card = unit != nullptr && unit->GetCardDef() != nullptr ? unit->GetCardDef()->name.Get() : nullptr;
    if (unit != nullptr)
        LogMessage("GUIBlocked Unblocked by %s - Spell: '%s'\n", by, card != nullptr ? card : "");
    else
        LogMessage("GUIBlocked Unblocked by %s - Spell: 'Unknown'-Army[%d]-Unit[%d]\n", by, armyIndex, unitIndex);
    const float favour = static_cast<float>(BytesReadU32(body + 20));
    CBattleArmy* army = armyIndex < mWorld->GetArmyCount() ? mWorld->GetArmy(armyIndex) : nullptr;
    // A refusal sets the favour of whichever army it names, while an acceptance sets it only for
    // the player's own army.
    if (army != nullptr && (id == 2050 || armyIndex == mWorld->GetOwnPlayerIndex()))
        army->SetGodFavour(favour);
    if (id == 2051 && mMode != nullptr && unit != nullptr)
        mMode->OnSpellCast(unit, static_cast<float>(BytesReadU32(body + 12)), static_cast<float>(BytesReadU32(body + 16)),
                           static_cast<int32_t>(BytesReadU32(body + 32)));
    mWorld->ClearGUIBlocked();
    if (id == 2050 && unit != nullptr)
        UnitEvent(*unit, 3040, 0);
}

// Passes a script event to one unit. The operation is at offset 20 and its arguments at 24, 28 and
// 32; the signed reads keep negative values intact. The meaning of the arguments depends on the
// operation: 28 and 32 are a location for 2 but an army and unit for 3. Operations not listed do
// nothing.
void CBattleNetIOClient::HandleScriptInfo(const uint8_t* body)
{
    CUnitAI* unit = FindUnit(static_cast<int16_t>(BytesReadU16(body + 4)), static_cast<int16_t>(BytesReadU16(body + 6)));
    if (unit == nullptr)
        return;
    const int32_t v28 = static_cast<int32_t>(BytesReadU32(body + 28));
    const int32_t v32 = static_cast<int32_t>(BytesReadU32(body + 32));
    switch (BytesReadU32(body + 20))
    {
    case 1: unit->SpecialActivate(false); break;
    case 2: unit->LocationPicked(static_cast<float>(v28), static_cast<float>(v32)); break;
    case 3:
        if (CUnitAI* picked = FindUnit(v28, v32))
            unit->UnitPicked(picked);
        break;
    case 4:
        if (BUILDING* building = mWorld->FindBuilding(static_cast<uint32_t>(v28)))
            unit->BuildingPicked(building);
        break;
    case 6:
    {
        // The command's name: the text at offset 8, up to 12 bytes.
        const std::string name(reinterpret_cast<const char*>(body + 8), strnlen(reinterpret_cast<const char*>(body + 8), 12));
        unit->CommandToScript(name.c_str(), BytesReadU32(body + 24), v28, v32, false);
        break;
    }
    default: break;
    }
}

// Applies a siege update to one building and chooses the display, sound and HUD reactions by
// comparing it with the state stored last time. If the possessor is unchanged, the update starts,
// continues or ends a siege; otherwise the building has changed hands. previousPossessor holds the
// troopOwner of the last update, with -1 when there was none, and that is how a start and an end
// are recognised.
void CBattleNetIOClient::HandleSiege(const uint8_t* body)
{
    const uint32_t id = BytesReadU32(body + 4);
    const int32_t listArmy = body[12];
    // Read as signed, so a byte of 0xFF becomes -1, meaning that no army is besieging. The
    // possessor below stays unsigned, from 0 to 255.
    const int32_t troopOwner = static_cast<int8_t>(body[13]);
    const int32_t possessor = body[14];
    const int32_t troops = body[15];
    BUILDING* building = mWorld->FindArmyBuilding(listArmy, id);
    if (building == nullptr)
        return;
    const int32_t own = mWorld->GetOwnPlayerIndex();
    // Both old values must be saved before the fields are overwritten, since all the decisions
    // below compare old with new.
    const int32_t oldPossessor = building->possessedBy;
    const int32_t displayPrevious = building->previousPossessor;
    building->DAMAGE = BytesReadU32(body + 8);
    building->possessedBy = static_cast<int16_t>(possessor);
    // The tallies are refreshed only after possessedBy has its new value.
    mWorld->RefreshBuildingTallies();
    auto colourOf = [&](int32_t army) { return GetArmyIconColour(army, own); };
    float position[3] = {static_cast<float>(building->POSX) * 1000.0f, static_cast<float>(building->POSY) * 1000.0f, 0.0f};
    auto sound = [&](int16_t event, int32_t value, const char* line) {
        LogMessage("%s", line);
        if (mDisplay != nullptr)
            mDisplay->TriggerEvent(event, position, nullptr, value, -1);
    };
    if (possessor == oldPossessor)
    {
        // No besieger was stored, so this update opens the siege. The display is called in the
        // besieger's colour with the final flag true. The messages are tried in order, and the
        // player hears only the first that applies: besieging, original owner, then present
        // possessor.
        if (displayPrevious == -1)
        {
            if (mDisplay != nullptr)
                mDisplay->ShowSiege(*building, troops, troopOwner, colourOf(troopOwner), true);
            if (troopOwner == own)
                sound(3017, 1, "Siege Update: Siege Started!\n");
            else if (static_cast<int32_t>(building->PLAYERIDX) == own)
                sound(3017, 3, "Siege Update: Enemy is sieging one of our buildings!\n");
            else if (oldPossessor == own)
                sound(3017, 2, "Siege Update: Enemy is trying to recapture a building we sieged!\n");
        }
        building->previousPossessor = static_cast<int16_t>(troopOwner);
        // A siege that was already running and still has a besieger needs no redraw. With besieger
        // bytes 2, 2 and 0xFF in a row, the first starts the siege, the second returns here, and
        // the third goes on to raise event 3019 for its end.
        if (displayPrevious != -1 && troopOwner != -1)
            return;
        if (mDisplay != nullptr)
            mDisplay->ShowSiege(*building, troops, troopOwner, colourOf(possessor), false);
        if (troopOwner == -1 && displayPrevious != -1 && mDisplay != nullptr)
            mDisplay->TriggerEvent(3019, position, nullptr, 0, -1);
        return;
    }
    building->previousPossessor = static_cast<int16_t>(troopOwner);
    // The building takes the team of its new possessor, but keeps the old team if that index has
    // no army.
    if (CBattleArmy* army = possessor < mWorld->GetArmyCount() ? mWorld->GetArmy(possessor) : nullptr)
        building->TEAMID = static_cast<uint32_t>(army->GetTeam());
    if (mDisplay != nullptr)
        mDisplay->ShowSiege(*building, troops, troopOwner, colourOf(possessor), false);
    // PLAYERIDX is not changed by a capture here, so it still tells whether the building was the
    // player's to begin with. That separates a capture from a recapture.
    const bool ownOriginal = static_cast<int32_t>(building->PLAYERIDX) == own;
    bool toldHud = false;
    if (possessor == own && !ownOriginal)
        sound(3018, 1, "Siege Update: Building Captured from enemy!\n");
    else if (possessor == own)
        sound(3018, 2, "Siege Update: Building Recaptured!\n");
    else if (ownOriginal)
    {
        sound(3018, 3, "Siege Update: Enemy captured a building from us!\n");
        toldHud = true;
    }
    else if (oldPossessor == own)
    {
        sound(3018, 4, "Siege Update: Enemy recaptured a building we captured from them!\n");
        toldHud = true;
    }
    // The mode is told of each change of hands, including one between two other armies that
    // matches no message above. toldHud is true only when the player lost the building.
    if (mMode != nullptr)
        mMode->BuildingChangedHands(building, toldHud);
}

// Creates a unit for an army, first adding the computer's army if the index is the next free one.
// With two armies, index 2 creates the third, while 3 is ignored. The two ids use different
// layouts: the last flag is at offset 32 for 2118 and at 28 for 2119. Only 2118 adds to the used
// command points, and only 2119 adds the player's own unit to the active ones.
void CBattleNetIOClient::HandleSpawn(uint32_t id, const uint8_t* body)
{
    const int32_t armyIndex = static_cast<int16_t>(BytesReadU16(body + 8));
    if (armyIndex < 0)
        return;
    if (armyIndex >= mWorld->GetArmyCount())
    {
        LogMessage("Computer Army not created yet... spawning\n");
        // Armies are created in order: only the next one can be the computer's.
        if (armyIndex != mWorld->GetArmyCount())
            return;
        CBattleArmy* army = mWorld->AddComputerArmy();
        army->SetMap(&mWorld->GetMap());
        // The enemy links are renewed after the new army is in place, so that they can include it.
        mWorld->LinkEnemyArmies();
    }
    CBattleArmy* army = mWorld->GetArmy(armyIndex);
    // Has to be matched by EndLoading below, so neither branch between them may return early.
    BeginLoading();
    if (id == 2118)
    {
        const float point[2] = {static_cast<float>(BytesReadU32(body + 20)), static_cast<float>(BytesReadU32(body + 24))};
        CUnitAI* unit = army->CreateUnitFromCard(BytesReadU32(body + 12), static_cast<int32_t>(BytesReadU32(body + 28)),
                                                 static_cast<int32_t>(BytesReadU32(body + 16)), point, -1,
                                                 BytesReadU32(body + 32) != 0);
        if (unit != nullptr)
        {
            army->SetUsedCP(army->GetUsedCP() + unit->GetCpUsage());
            LogMessage("CMD SpawnUnit %s(%d)\n", unit->GetName().c_str(), static_cast<int32_t>(BytesReadU32(body + 16)));
        }
    }
    else
    {
        const float point[2] = {static_cast<float>(BytesReadU32(body + 20)), static_cast<float>(BytesReadU32(body + 24))};
        CUnitAI* unit = army->CreateUnitFromCardWithScripts(static_cast<int32_t>(BytesReadU32(body + 12)),
                                                            static_cast<int32_t>(BytesReadU32(body + 16)), point, -1,
                                                            armyIndex, BytesReadU32(body + 28) != 0);
        if (unit != nullptr && armyIndex == mWorld->GetOwnPlayerIndex() && mMode != nullptr)
            mMode->AddActiveUnit(unit);
    }
    EndLoading();
}

// Moves a unit from reserve into the battle and shifts its command points. A unit costing 10 takes
// the in-use count from 20 to 30 and the free count from 80 to 70, with the third count also
// falling by 10.
void CBattleNetIOClient::HandleReserveDeployed(int32_t armyIndex, int32_t unitIndex, float x, float y)
{
    CUnitAI* unit = FindUnit(armyIndex, unitIndex);
    if (unit == nullptr)
        return;
    CBattleArmy* army = mWorld->GetArmy(armyIndex);
    // A repeated update for the same unit stops here; otherwise it would be placed twice and its
    // cost charged twice.
    if (!unit->IsInReserve())
    {
        LogMessage("Unit: %d; Army %d - Unit added to world more than once!!!", unitIndex, armyIndex);
        return;
    }
    const float point[2] = {x, y};
    // Spells have no body on the map, so they skip placement but still pay their command points.
    if (!unit->IsSpell())
        army->PlaceUnit(*unit, point);
    const bool own = armyIndex == mWorld->GetOwnPlayerIndex();
    if (own && mMode != nullptr)
        mMode->ShowSurrenderCountdown(false);
    unit->SetInReserve(false);
    const uint16_t cp = static_cast<uint16_t>(unit->GetCpUsage());
    army->SetCommandPoints(static_cast<uint16_t>(army->GetCpInUse() + cp), static_cast<uint16_t>(army->GetCpFree() - cp),
                           static_cast<uint16_t>(army->GetCpThird() - cp));
    if (own && mMode != nullptr)
        mMode->UnitDeployed(unit);
    mWorld->ClearGUIBlocked();
    LogMessage("GUIBlocked Unblocked by Handle_CMD_ActivateReserve_Accepted Unit: %d Army %d\n", unitIndex, armyIndex);
    if (own && mMode != nullptr)
        mMode->ShowTip("deploy");
}

// The reverse of HandleReserveDeployed: the unit's cost leaves the in-use count and returns to the
// other two. A unit already in reserve is ignored, so a repeated update cannot credit the points
// twice.
void CBattleNetIOClient::HandleReserveReturned(int32_t armyIndex, int32_t unitIndex)
{
    CUnitAI* unit = FindUnit(armyIndex, unitIndex);
    if (unit == nullptr || unit->IsInReserve())
        return;
    CBattleArmy* army = mWorld->GetArmy(armyIndex);
    // Units of card 3 give their living troops back to the peasant pool: with 20 remaining and 7
    // alive, the pool becomes 27. Fallen troops are not returned.
    if (unit->GetCardId() == 3)
        mWorld->SetPeasantsRemaining(mWorld->GetPeasantsRemaining() + unit->GetTroopsAlive());
    unit->SetInReserve(true);
    const uint16_t cp = static_cast<uint16_t>(unit->GetCpUsage());
    army->SetCommandPoints(static_cast<uint16_t>(army->GetCpInUse() - cp), static_cast<uint16_t>(army->GetCpFree() + cp),
                           static_cast<uint16_t>(army->GetCpThird() + cp));
    army->SetUsedCP(army->GetUsedCP() - unit->GetCpUsage());
    if (mMode != nullptr)
        mMode->UnitReturnedToReserve(unit);
    mWorld->AddArmyTally(armyIndex, -unit->GetCpUsage());
    mWorld->ClearGUIBlocked();
    LogMessage("GUIBlocked Unblocked by Handle_CMD_DeactivateReseve_Accepted\n");
}

// Takes either a line of objective text or the name of a voice file, told apart by a final ".gom"
// in lower case. Both are ignored once the player's army is surrendering or the battle has ended.
void CBattleNetIOClient::HandleObjective(const std::string& text)
{
    const CBattleArmy* ownArmy = mWorld->GetArmy(mWorld->GetOwnPlayerIndex());
    if ((ownArmy != nullptr && (ownArmy->IsSurrendering() || ownArmy->IsSurrenderRequested())) ||
        (mMode != nullptr && mMode->HasBattleEnded()))
        return;
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos && text.compare(dot, std::string::npos, ".gom") == 0)
    {
        // A voice file the server names must stay inside the game's folders.
        if (text.empty() || text[0] == '/' || text[0] == '\\' || text.find("..") != std::string::npos ||
            text.find(':') != std::string::npos)
        {
            LogMessage("Refused the objective voice file %s: outside the game's folders\n", text.c_str());
            return;
        }
        if (mMode != nullptr)
            mMode->PlayObjectiveVoice(text);
        return;
    }
    // The text is stored even when there is no mode to show it now.
    gBattlePendingText = text;
    if (mMode != nullptr)
        mMode->ShowObjectiveText(text);
}

// Logs the unit's local action list beside the server's for comparison, and changes neither. The
// size is tested before the unit is looked up, so a dump whose count does not fit its length is
// refused in either case.
void CBattleNetIOClient::HandleStackDump(const uint8_t* body, int32_t length)
{
    const int32_t serverCount = static_cast<int32_t>(BytesReadU32(body + 24));
    if (serverCount < 0 || static_cast<int64_t>(length) < kStackDumpHeader + static_cast<int64_t>(kStackDumpAction) * serverCount)
        return (void)RefuseCommand(body, length);
    CUnitAI* unit = FindUnit(static_cast<int32_t>(BytesReadU32(body + 12)), BytesReadU16(body + 10));
    if (unit == nullptr)
        return;
    const int32_t clientCount = unit->GetActionCount();
    LogMessage("============================================\n");
    LogMessage("=============[ stack dump ]=================\n");
    LogMessage("[ client ]====================[ server ]====\n");
    LogMessage(" %d ====[troopcount]==== %d\n", unit->GetTroopCount(), static_cast<int32_t>(BytesReadU32(body + 8)));
    LogMessage("Action Count [ %d ]====[ %d ]\n", clientCount, serverCount);
    // Runs to the longer of the two lists. The side that has run out prints an empty action name
    // and zeros, so extra actions on one end stand out.
    for (int32_t i = 0; i < std::max(clientCount, serverCount); ++i)
    {
        const UnitAction* client = i < clientCount ? unit->GetActionAt(i) : nullptr;
        // Within a record the code is at 0, the position at 4 and 8, the two data words at 12 and
        // 16, and the charge flag is the byte at 20.
        const uint8_t* server = i < serverCount ? body + kStackDumpHeader + kStackDumpAction * i : nullptr;
        const int32_t serverCode = server != nullptr ? static_cast<int32_t>(BytesReadU32(server)) : -1;
        LogMessage("Action [ %s ]====[ %s ]\n", client != nullptr ? CUnitAI::GetActionName(client->code) : "",
                   server != nullptr ? CUnitAI::GetActionName(serverCode) : "");
        LogMessage("pos    [ %f,%f ]====[ %f,%f ]\n", client != nullptr ? client->x : 0.0, client != nullptr ? client->y : 0.0,
                   server != nullptr ? BytesReadF32(server + 4) : 0.0, server != nullptr ? BytesReadF32(server + 8) : 0.0);
        LogMessage("data1  [ %d ]====[ %d ]\n", client != nullptr ? client->p1 : 0,
                   server != nullptr ? static_cast<int32_t>(BytesReadU32(server + 12)) : 0);
        LogMessage("data2  [ %d ]====[ %d ]\n", client != nullptr ? client->p2 : 0,
                   server != nullptr ? static_cast<int32_t>(BytesReadU32(server + 16)) : 0);
        LogMessage("charge [ %d ]====[ %d ]\n", client != nullptr ? static_cast<int32_t>(client->charge) : 0,
                   server != nullptr ? static_cast<int32_t>(server[20]) : 0);
        LogMessage("--------------------------------------------\n");
    }
    LogMessage("============================================\n");
    LogMessage("============================================\n");
}

// Compares the server's cell letters with those derived from the local map, logs each difference
// and marks it in the mode with a flag. The local map is only read.
void CBattleNetIOClient::HandleMapDump(const uint8_t* body)
{
    const int32_t width = body[16645];
    const int32_t height = body[16646];
    // With 129 rows the cells end exactly at 4 + 16641 = 16645, where the width byte stands, so
    // larger sizes would read past the grid.
    if (width > kMapDumpRow || height > kMapDumpRow || 4 + kMapDumpRow * height > 16645)
    {
        LogMessage("Refused a map dump of %d x %d cells\n", width, height);
        return;
    }
    const CMap& map = mWorld->GetMap();
    LogMessage("============================================\n");
    LogMessage("=============[ MAP dump ]=================\n");
    LogMessage("H %d W %d =================== H%d W %d\n", map.GetSizeY(), map.GetSizeX(), height, width);
    int32_t flags = 0;
    for (int32_t y = 0; y < height; ++y)
    {
        std::string row;
        for (int32_t x = 0; x < width; ++x)
        {
            const MapCell* cell = map.GetCell(x, y);
            // A cell that the local map does not have counts as flags of 0, which gives 'B' below.
            const uint8_t flag = cell != nullptr ? cell->mFlags : 0;
            // Two bits make four letters: both set gives '.', only 0x40 gives 'G', only 0x80 gives
            // 'A', and neither gives 'B'.
            char client = (flag & 0x80) ? '.' : 'G';
            if (!(flag & 0x40))
                client = client == 'G' ? 'B' : 'A';
            // Rows are 129 bytes apart whatever the width is: the cell at x = 2, y = 1 is at 4 +
            // 129 + 2 = 135.
            const char server = static_cast<char>(body[4 + kMapDumpRow * y + x]);
            // The logged row shows agreement and not the cell's letter: '.' for a match and 'X'
            // for a difference.
            row += client == server ? '.' : 'X';
            if (client != server)
            {
                LogMessage("BAD MAP SCYNC at %d %d [%c][%c]\n", x, y, client, server);
                // The counter gives each flag placed its own number, starting at 0, and cells are
                // scaled by 1000 to world units.
                if (mMode != nullptr)
                    mMode->PlaceFightFlag(flags++, static_cast<float>(x) * 1000.0f, static_cast<float>(y) * 1000.0f);
            }
        }
        LogMessage("%s\n", row.c_str());
    }
}
