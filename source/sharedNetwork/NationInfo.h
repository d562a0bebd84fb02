#pragma once
// One nation as the login and domain servers describe it, and the table of the account's
// nations that the login client fills. gpCurrNationRef points at the nation being played.
#include "source/game/CBuilding.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardArmy.h"
#include "source/sharedNetwork/ItemRecords.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

constexpr int32_t kMaxNations = 6;
constexpr int32_t kNationNameLength = 20;
constexpr int32_t kNationGuildLength = 32;
constexpr int32_t kNationTextLength = 32;

constexpr int32_t kMaxTerritories = 9; // territory 0 is the home city
constexpr int32_t kMaxUnits = 40;       // units one territory is meant to hold
constexpr int32_t kUnitNameLength = 64; // wide characters, terminator included

// One unit of the nation, as the domain client's unit messages fill it.
struct UnitInfo
{
    int16_t cardType = 0;                      // the card its troops are made of
    char16_t name[kUnitNameLength] = {};       // terminated
    uint8_t reserved = 0;
    int8_t troopCount = 0;                     // troops (cards) in the unit
    int8_t territoryIdx = 0;                   // the territory it stands in
    int16_t weapon[4] = {-1, -1, -1, -1};      // quality, material, special, enchantment; -1 empty
    int16_t armour[4] = {-1, -1, -1, -1};
    uint32_t experience = 0;
    int32_t level = 0;
    uint32_t values[2] = {};                   // carried from the unit messages
    int32_t unitId = 0;                        // units are found by it
    // The equipment's names and effect lines, and base + bonus per effect, built from the
    // weapon and armour slots when a unit message arrives.
    ItemText weaponText;
    ItemText armourText;
    float weaponTotals[NUM_ITEM_EFFECTS] = {};
    float armourTotals[NUM_ITEM_EFFECTS] = {};
};

// A weapon or armour item of the nation's stock, as the domain client keeps it.
struct NationItem
{
    uint32_t itemId = 0;
    uint16_t ids[4] = {};                      // quality, material, special, enchantment
    ItemText text;
    float totals[NUM_ITEM_EFFECTS] = {};       // base + bonus per effect
};

struct TerritoryInfo
{
    // Arrival order; a building keeps its address while others are added (a deque never moves
    // its elements on push_back). Removal moves the last building into the removed one's place;
    // the display finds its entries by model, so the move loses nothing.
    std::deque<CBuilding> buildings;
    std::vector<UnitInfo> units;       // removal moves the last unit into the removed one's place
    int32_t value = 0;
    uint32_t mapId = 0;                // four-character code; 'W' first marks a wilderness
};

// The plain part of the record, zeroed as one piece before a nation entry is read.
struct NationRecord
{
    uint8_t mFirstByte = 0;
    uint8_t mTournament = 0;          // set while the nation plays in a tournament
    int32_t mUIDcode = 0;             // > 0 for a real nation
    uint32_t mValueAfterUid = 0;
    uint16_t mValue16 = 0;            // its low byte is the faction bit
    uint8_t mChoices[2] = {};         // the two 8-bit choices made at creation
    uint32_t mValues[4] = {};
    char16_t mName[kNationNameLength + 1] = {};
    char16_t mGuildName[kNationGuildLength + 1] = {};
    uint16_t mResourceBuildings[8] = {};
    // Resource block: gold, wood, stone, food, population, happiness, mana shards.
    float mResources[7] = {};
    uint32_t mResourceSpare = 0;
    int32_t mCredits = 0;
    int32_t mTournamentTokens = 0;
    uint32_t mExtraValue = 0;         // the entry's value after the villagers
    float mBonus[12] = {};
    uint8_t mUpgradeFlags[57] = {};
    int32_t mPeasantJobs[6] = {};     // gold, wood, stone, food, build, sixth
    int32_t mJobValues[5] = {};       // the nation info's values after the job counts
    int32_t mPeasantValue = 0;        // set directly by the server (nation info, message 4022)
    int32_t mLevel = 0;
    int32_t mExperience = 0;
    float mAfterLevel = 0.0f;
    uint16_t mDomainValue16 = 0;      // the nation info's 16-bit value
    uint8_t mUniversityLevel = 0;     // counted from 0; no message of the client places it yet
    // Happiness parts: tax, housing, food, another that only enters the total, combat, bonus. No
    // message of the client places them yet.
    float mHappinessParts[6] = {};
};

// Resource block indexes.
constexpr int kResGold = 0;
constexpr int kResWood = 1;
constexpr int kResStone = 2;
constexpr int kResFood = 3;
constexpr int kResPopulation = 4;
constexpr int kResHappiness = 5;
constexpr int kResMana = 6;

struct NationInfo : NationRecord
{
    TerritoryInfo mTerritories[kMaxTerritories];
    std::vector<NationItem> mWeapons;
    std::vector<NationItem> mArmour;
    CardArmy mCards;            // the nation's card holdings
    int32_t mClearCounter = 0;  // comes with the nation info; the clear-buildings command lowers it

    // Zeroes every plain field; the territories, item lists and card holdings stay.
    void ClearRecord() { static_cast<NationRecord&>(*this) = NationRecord{}; }
};

// The account's nations as the login server listed them.
struct NationTable
{
    NationInfo mNations[kMaxNations];
    int32_t mCount = 0;
    char mTexts[kMaxNations][kNationTextLength] = {}; // not terminated when full
};

// Made on first use (its card holdings need the card table).
NationTable& GetNationTable();

extern NationInfo* gpCurrNationRef;
