#pragma once
// One nation as the login and domain servers describe it, and the table of the account's
// nations that the login client fills. gpCurrNationRef points at the nation being played.
// The territories' building and unit lists join the record with the domain mode.
#include "source/sharedNetwork/CardArmy.h"

#include <cstdint>

constexpr int32_t kMaxNations = 6;
constexpr int32_t kNationNameLength = 20;
constexpr int32_t kNationGuildLength = 32;
constexpr int32_t kNationTextLength = 32;

// The plain part of the record, zeroed as one piece before a nation entry is read.
struct NationRecord
{
    uint8_t mFirstByte = 0;
    uint8_t mTournament = 0;          // set while the nation plays in a tournament
    int32_t mUIDcode = 0;             // > 0 for a real nation
    uint32_t mValueAfterUid = 0;
    uint16_t mValue16 = 0;
    uint8_t mChoices[2] = {};         // the two 8-bit choices made at creation
    uint32_t mValues[4] = {};
    char16_t mName[kNationNameLength + 1] = {};
    char16_t mGuildName[kNationGuildLength + 1] = {};
    uint16_t mResourceBuildings[8] = {};
    // Resource block: gold, wood, stone, food, population, happiness, mana shards.
    float mResources[7] = {};
    uint32_t mResourceSpare = 0;
    int32_t mCredits = 0;
    uint32_t mResourceLast = 0;
    uint32_t mExtraValue = 0;         // the entry's value after the villagers
    float mBonus[12] = {};
    uint8_t mUpgradeFlags[57] = {};
    int32_t mPeasantValue = 0;
    int32_t mLevel = 0;
    int32_t mExperience = 0;
    float mAfterLevel = 0.0f;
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
    CardArmy mCards;            // the nation's card holdings
    int32_t mClearCounter = 0;  // comes with the nation info; the clear-buildings command lowers it

    // Zeroes every plain field; the card holdings stay.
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
