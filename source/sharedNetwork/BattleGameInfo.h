#pragma once
// The battle server's description of a whole battle (PACKET_ID_GAMEINFO, 2005): the scenario,
// one to four armies with their maps, nation flags, units, equipment and names. The reader checks
// the message whole before the battle set-up uses any of it: a body that lies about its armies or
// its text blob is refused with a reason, never half read.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t PACKET_ID_GAMEINFO = 2005;

// Fixed layout of the message (little-endian).
constexpr int32_t kGameInfoArmySlots = 4;
constexpr int32_t kGameInfoUnitsPerArmy = 40;
constexpr int32_t kGameInfoUnitSlots = kGameInfoArmySlots * kGameInfoUnitsPerArmy;
constexpr int32_t kGameInfoFlagRecordSize = 18;
constexpr int32_t kGameInfoOffsetMapIds = 20;
constexpr int32_t kGameInfoOffsetFactions = 40;
constexpr int32_t kGameInfoOffsetSections = 44;
constexpr int32_t kGameInfoOffsetLevels = 48;
constexpr int32_t kGameInfoOffsetTeams = 52;
constexpr int32_t kGameInfoOffsetPeasants = 68;
constexpr int32_t kGameInfoOffsetFlags = 72;
constexpr int32_t kGameInfoOffsetCards = 144;
constexpr int32_t kGameInfoOffsetTroops = 464;
constexpr int32_t kGameInfoOffsetUnitLevels = 624;
constexpr int32_t kGameInfoOffsetUnitFlags = 784;
constexpr int32_t kGameInfoOffsetEquipment = 1424;
constexpr int32_t kGameInfoEquipmentSize = 16;
constexpr int32_t kGameInfoOffsetTexts = 3984;
// A card id that ends an army's unit list.
constexpr uint16_t kGameInfoEndOfUnits = 0xFFFF;
// Unit names are kept to this many bytes, cut on a character boundary.
constexpr size_t kGameInfoUnitNameBytes = 253;

// An equipment item: three parts; any part 0xFFFF means no item.
struct BattleItemParts
{
    std::array<uint16_t, 3> mParts = {0xFFFF, 0xFFFF, 0xFFFF};
    bool IsPresent() const { return mParts[0] != 0xFFFF && mParts[1] != 0xFFFF && mParts[2] != 0xFFFF; }
};

struct BattleGameInfoUnit
{
    uint16_t mCardId = 0;
    uint8_t mTroops = 0;          // 0: no unit is created for the slot
    uint8_t mLevel = 0;
    uint32_t mFlags = 0;
    uint16_t mWeaponLevel = 0;
    uint16_t mArmourLevel = 0;
    BattleItemParts mWeapon;
    BattleItemParts mArmour;
    std::string mName;            // UTF-8, at most kGameInfoUnitNameBytes; empty: the card's name
};

struct BattleGameInfoArmy
{
    uint32_t mMapId = 0;
    int8_t mFactionFlags = 0;     // bit 0 light ... bit 5 undead
    int8_t mMapSection = 0;
    uint8_t mLevel = 0;
    uint32_t mTeam = 0;
    std::array<uint8_t, kGameInfoFlagRecordSize> mNationFlag = {};
    std::string mName;            // UTF-8
    float mSpawnPoint[2] = {};
    uint32_t mGodFavour = 0;
    std::vector<BattleGameInfoUnit> mUnits; // up to the end mark, at most 40
};

struct BattleGameInfo
{
    int16_t mCommandPointLimit = 0;
    uint32_t mScenarioId = 0;
    uint32_t mBattleId = 0;
    uint32_t mOwnArmy = 0;
    uint32_t mPeasantsRemaining = 0;
    // The faction bytes of all four slots: a one-map scenario takes the byte after the last
    // army's slot for its enemy.
    std::array<int8_t, kGameInfoArmySlots> mFactionBytes = {};
    std::vector<BattleGameInfoArmy> mArmies; // 1 to 4
};

// Reads a whole game-info message. False, with the reason in `outError`, when the body is
// shorter than its fixed part, names no army or more than four, an own army outside them, or a
// text the armies need is missing from the blob.
bool ReadBattleGameInfo(const uint8_t* body, int32_t length, BattleGameInfo& out, std::string& outError);
// The message for a description (the fake battle servers send it; the reader's tests read it
// back). Armies beyond four and units beyond forty are not written.
std::vector<uint8_t> WriteBattleGameInfo(const BattleGameInfo& info);
