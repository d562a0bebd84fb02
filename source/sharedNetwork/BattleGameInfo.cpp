/*
 * Converts a battle description to and from its wire message: tables at fixed offsets, followed by
 * a blob of packed fields. ReadBattleGameInfo lets ReadWhole fill a private copy and hands it over
 * only on success; WriteBattleGameInfo builds the same layout. Both walk the blob in one running
 * order, for each army its name, spawn point and favour and then its unit names, so a field added
 * or moved on one side must change on the other too.
 */
#include "source/sharedNetwork/BattleGameInfo.h"

#include "corvalib/Utils/WBytes.h"
#include "source/sharedNetwork/DataPacker.h"
#include "source/sharedNetwork/NetText.h"

#include <algorithm>
#include <cstring>

namespace
{
// Size of the buffer a field is unpacked into and the limit the writer cuts texts to, so both
// directions agree.
constexpr int32_t kFieldBytes = 255;

// Field `index` of the text blob; false when the blob does not hold it.
bool ReadField(const uint8_t* blob, int32_t blobLength, int32_t index, std::string& out)
{
    char bytes[kFieldBytes];
    const int32_t copied = DataPacker_UnpackBounded(blob, blobLength, index, bytes, kFieldBytes);
    if (copied < 0)
        return false;
    // Built from the returned length and not from a terminator, because the spawn point and favour
    // fields are binary and may contain zero bytes.
    out.assign(bytes, static_cast<size_t>(copied));
    return true;
}

// A text field up to its first NUL.
std::string UpToNul(const std::string& field)
{
    // Without a NUL, find gives npos, the largest size_t, and min falls back to the whole field.
    return field.substr(0, std::min(field.size(), field.find('\0')));
}

// Takes 6 bytes, so a weapon at 4 and an armour at 10 exactly fill the 16-byte equipment record
// behind its two level words.
BattleItemParts ReadItem(const uint8_t* at)
{
    BattleItemParts item;
    for (size_t i = 0; i < item.mParts.size(); ++i)
        item.mParts[i] = BytesReadU16(at + 2 * i);
    return item;
}
} // namespace

namespace
{
bool ReadWhole(const uint8_t* body, int32_t length, BattleGameInfo& out, std::string& outError)
{
    // The extra 4 bytes are the blob's total and count words, so the least length is 3984 + 4 =
    // 3988. The fixed-offset reads below rely on this check; the last table, equipment, ends at
    // 1424 + 16 * 160 = 3984.
    if (body == nullptr || length < kGameInfoOffsetTexts + 4)
    {
        outError = "shorter than its fixed part";
        return false;
    }
    // Read as signed, so 0xFFFF becomes -1 and is refused. The count bounds the army loop and,
    // through it, the slot indexes.
    const int32_t armyCount = static_cast<int16_t>(BytesReadU16(body + 4));
    if (armyCount < 1 || armyCount > kGameInfoArmySlots)
    {
        outError = "army count " + std::to_string(armyCount) + " outside 1 to 4";
        return false;
    }
    out.mCommandPointLimit = static_cast<int16_t>(BytesReadU16(body + 6));
    out.mScenarioId = BytesReadU32(body + 8);
    out.mBattleId = BytesReadU32(body + 12);
    out.mOwnArmy = BytesReadU32(body + 16);
    // armyCount is at least 1 here, so the cast keeps its value; an own army of 0xFFFFFFFF simply
    // fails as too large.
    if (out.mOwnArmy >= static_cast<uint32_t>(armyCount))
    {
        outError = "own army " + std::to_string(out.mOwnArmy) + " not below the army count";
        return false;
    }
    out.mPeasantsRemaining = BytesReadU32(body + kGameInfoOffsetPeasants);
    for (int32_t k = 0; k < kGameInfoArmySlots; ++k)
        out.mFactionBytes[static_cast<size_t>(k)] = static_cast<int8_t>(body[kGameInfoOffsetFactions + k]);

    const uint8_t* blob = body + kGameInfoOffsetTexts;
    const int32_t blobLength = length - kGameInfoOffsetTexts;
    // Next blob field, carried across armies because their unit counts differ. If army 0 has two
    // units, fields 0 to 2 are its own, 3 and 4 are the unit names, and army 1 starts at 5.
    int32_t field = 0;
    for (int32_t k = 0; k < armyCount; ++k)
    {
        BattleGameInfoArmy army;
        army.mMapId = BytesReadU32(body + kGameInfoOffsetMapIds + 4 * k);
        army.mFactionFlags = static_cast<int8_t>(body[kGameInfoOffsetFactions + k]);
        army.mMapSection = static_cast<int8_t>(body[kGameInfoOffsetSections + k]);
        army.mLevel = body[kGameInfoOffsetLevels + k];
        army.mTeam = BytesReadU32(body + kGameInfoOffsetTeams + 4 * k);
        std::memcpy(army.mNationFlag.data(), body + kGameInfoOffsetFlags + kGameInfoFlagRecordSize * k,
                    kGameInfoFlagRecordSize);
        std::string name;
        std::string spawn;
        std::string favour;
        if (!ReadField(blob, blobLength, field, name) || !ReadField(blob, blobLength, field + 1, spawn) ||
            !ReadField(blob, blobLength, field + 2, favour))
        {
            outError = "the texts of army " + std::to_string(k) + " are missing";
            return false;
        }
        field += 3;
        army.mName = UpToNul(name);
        // Zero-filled and copied by the shorter length, so a field under 8 bytes leaves the rest
        // zero and a longer one is cut. The favour below is handled the same way.
        uint8_t spawnBytes[8] = {};
        std::memcpy(spawnBytes, spawn.data(), std::min<size_t>(spawn.size(), sizeof(spawnBytes)));
        army.mSpawnPoint[0] = BytesReadF32(spawnBytes);
        army.mSpawnPoint[1] = BytesReadF32(spawnBytes + 4);
        uint8_t favourBytes[4] = {};
        std::memcpy(favourBytes, favour.data(), std::min<size_t>(favour.size(), sizeof(favourBytes)));
        army.mGodFavour = BytesReadU32(favourBytes);

        for (int32_t i = 0; i < kGameInfoUnitsPerArmy; ++i)
        {
            // The unit tables run flat over all armies: unit 2 of army 1 is slot 42, with its card
            // at 144 + 84 = 228 and its equipment at 1424 + 672 = 2096.
            const int32_t slot = k * kGameInfoUnitsPerArmy + i;
            const uint16_t card = BytesReadU16(body + kGameInfoOffsetCards + 2 * slot);
            // Leaves before a name is read, since slots from the end mark on have no blob field;
            // `field` then already points at the next army's name.
            if (card == kGameInfoEndOfUnits)
                break;
            BattleGameInfoUnit unit;
            unit.mCardId = card;
            unit.mTroops = body[kGameInfoOffsetTroops + slot];
            unit.mLevel = body[kGameInfoOffsetUnitLevels + slot];
            unit.mFlags = BytesReadU32(body + kGameInfoOffsetUnitFlags + 4 * slot);
            const uint8_t* equipment = body + kGameInfoOffsetEquipment + kGameInfoEquipmentSize * slot;
            unit.mWeaponLevel = BytesReadU16(equipment);
            unit.mArmourLevel = BytesReadU16(equipment + 2);
            unit.mWeapon = ReadItem(equipment + 4);
            unit.mArmour = ReadItem(equipment + 10);
            std::string unitName;
            if (!ReadField(blob, blobLength, field, unitName))
            {
                outError = "the name of unit " + std::to_string(i) + " of army " + std::to_string(k) + " is missing";
                return false;
            }
            ++field;
            unit.mName = std::string(NetCutUtf8(UpToNul(unitName), kGameInfoUnitNameBytes));
            army.mUnits.push_back(std::move(unit));
        }
        out.mArmies.push_back(std::move(army));
    }
    return true;
}

} // namespace

bool ReadBattleGameInfo(const uint8_t* body, int32_t length, BattleGameInfo& out, std::string& outError)
{
    // Nothing of a refused message is handed out.
    BattleGameInfo read;
    // Emptied before reading, so after a refusal the caller holds no armies left from an earlier
    // message.
    out = BattleGameInfo();
    if (!ReadWhole(body, length, read, outError))
        return false;
    out = std::move(read);
    return true;
}

std::vector<uint8_t> WriteBattleGameInfo(const BattleGameInfo& info)
{
    // Allocated at full size and zero-filled, so table entries of absent armies and units go out
    // as zero unless set below; the end of the function cuts the unused tail.
    std::vector<uint8_t> body(kGameInfoOffsetTexts + 4 + PACKED_DATA_SIZE, 0);
    uint8_t* const at = body.data();
    const int32_t armyCount = std::min<int32_t>(static_cast<int32_t>(info.mArmies.size()), kGameInfoArmySlots);
    BytesWriteU32(at, PACKET_ID_GAMEINFO);
    BytesWriteU16(at + 4, static_cast<uint16_t>(armyCount));
    BytesWriteU16(at + 6, static_cast<uint16_t>(info.mCommandPointLimit));
    BytesWriteU32(at + 8, info.mScenarioId);
    BytesWriteU32(at + 12, info.mBattleId);
    BytesWriteU32(at + 16, info.mOwnArmy);
    BytesWriteU32(at + kGameInfoOffsetPeasants, info.mPeasantsRemaining);
    // Covers all four slots first. The army loop then overwrites the bytes of the armies present
    // with mFactionFlags, so mFactionBytes only shows in the slots after the last army.
    for (int32_t k = 0; k < kGameInfoArmySlots; ++k)
        at[kGameInfoOffsetFactions + k] = static_cast<uint8_t>(info.mFactionBytes[static_cast<size_t>(k)]);
    // With each slot starting as the end mark, an army's list ends right after its last written
    // unit. A full army of 40 has no mark, and the reader stops at the slot limit instead.
    for (int32_t slot = 0; slot < kGameInfoUnitSlots; ++slot)
        BytesWriteU16(at + kGameInfoOffsetCards + 2 * slot, kGameInfoEndOfUnits);

    uint8_t* const blob = at + kGameInfoOffsetTexts;
    // Fields start behind the two header words, which can only be written once the last field is
    // in.
    uint8_t* cursor = blob + 4;
    uint16_t total = 0;
    uint16_t count = 0;
    auto addText = [&](const std::string& text) {
        const std::string_view kept = NetCutUtf8(text, kFieldBytes);
        DataPacker_AddField(kept.data(), static_cast<int32_t>(kept.size()), cursor, total, count, blob);
    };
    for (int32_t k = 0; k < armyCount; ++k)
    {
        const BattleGameInfoArmy& army = info.mArmies[static_cast<size_t>(k)];
        BytesWriteU32(at + kGameInfoOffsetMapIds + 4 * k, army.mMapId);
        at[kGameInfoOffsetFactions + k] = static_cast<uint8_t>(army.mFactionFlags);
        at[kGameInfoOffsetSections + k] = static_cast<uint8_t>(army.mMapSection);
        at[kGameInfoOffsetLevels + k] = army.mLevel;
        BytesWriteU32(at + kGameInfoOffsetTeams + 4 * k, army.mTeam);
        std::memcpy(at + kGameInfoOffsetFlags + kGameInfoFlagRecordSize * k, army.mNationFlag.data(),
                    kGameInfoFlagRecordSize);
        addText(army.mName);
        uint8_t spawn[8];
        BytesWriteF32(spawn, army.mSpawnPoint[0]);
        BytesWriteF32(spawn + 4, army.mSpawnPoint[1]);
        DataPacker_AddField(spawn, sizeof(spawn), cursor, total, count, blob);
        uint8_t favour[4];
        BytesWriteU32(favour, army.mGodFavour);
        DataPacker_AddField(favour, sizeof(favour), cursor, total, count, blob);
        const size_t units = std::min<size_t>(army.mUnits.size(), kGameInfoUnitsPerArmy);
        for (size_t i = 0; i < units; ++i)
        {
            const BattleGameInfoUnit& unit = army.mUnits[i];
            const int32_t slot = k * kGameInfoUnitsPerArmy + static_cast<int32_t>(i);
            BytesWriteU16(at + kGameInfoOffsetCards + 2 * slot, unit.mCardId);
            at[kGameInfoOffsetTroops + slot] = unit.mTroops;
            at[kGameInfoOffsetUnitLevels + slot] = unit.mLevel;
            BytesWriteU32(at + kGameInfoOffsetUnitFlags + 4 * slot, unit.mFlags);
            uint8_t* equipment = at + kGameInfoOffsetEquipment + kGameInfoEquipmentSize * slot;
            BytesWriteU16(equipment, unit.mWeaponLevel);
            BytesWriteU16(equipment + 2, unit.mArmourLevel);
            for (size_t p = 0; p < 3; ++p)
            {
                BytesWriteU16(equipment + 4 + 2 * p, unit.mWeapon.mParts[p]);
                BytesWriteU16(equipment + 10 + 2 * p, unit.mArmour.mParts[p]);
            }
            addText(unit.mName);
        }
    }
    BytesWriteU16(blob, total);
    BytesWriteU16(blob + 2, count);
    // total leaves out the two header words, hence the + 4. A description without armies gives
    // 3988 bytes, which the reader refuses for its army count of 0.
    body.resize(static_cast<size_t>(kGameInfoOffsetTexts + 4 + total));
    return body;
}
