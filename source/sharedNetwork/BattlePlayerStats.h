#pragma once
// The results of the last battle, filled by the battle client from the server's results message
// and read by the end-of-battle dialogs. One record for the whole program; each results message
// clears it first.
#include <cstdint>

class CGameClientObject;

constexpr int32_t kResultBlocks = 4;
constexpr int32_t kResultRewards = 30;
constexpr int32_t kResultUnits = 100;

struct BattleRewardStats
{
    uint32_t mKind;
    uint16_t mAmount;
    char mText[64];       // at most 63 bytes and a NUL
    char mDetail[128];    // at most 127 bytes and a NUL
};

struct BattleUnitResultStats
{
    uint16_t mFirstValue;
    uint16_t mUnitIndex;
    uint16_t mValues[3];
    uint8_t mByte21;
    int16_t mValue12;
    uint32_t mValue16;
    uint8_t mByte20;
    int16_t mValue14;
    int16_t mValue22;
    char mName[253];      // at most 252 bytes and a NUL
};

struct BattlePlayerStats
{
    int32_t mArmyCount;
    int16_t mArmyIndex[kResultBlocks];
    int16_t mTeam[kResultBlocks];
    uint32_t mWinner;
    uint32_t mFlagWord;               // 0 for a quest's results, 1 otherwise
    int32_t mOwnArmyIndex;
    CGameClientObject* mWorld;
    uint32_t mExperienceGained[kResultBlocks];
    uint32_t mExperienceTotal[kResultBlocks];
    uint8_t mLevelUp[kResultBlocks];
    uint32_t mLevel[kResultBlocks];
    uint8_t mWin[kResultBlocks];
    uint8_t mCity[kResultBlocks];
    uint8_t mFactionBonus[kResultBlocks];
    uint32_t mRewardCount[kResultBlocks];
    BattleRewardStats mRewards[kResultBlocks][kResultRewards];
    char mBlockNames[kResultBlocks][77];
    int16_t mPlunderGold[kResultBlocks];
    int16_t mPlunderWood[kResultBlocks];
    int16_t mPlunderStone[kResultBlocks];
    int16_t mPlunderFood[kResultBlocks];
    int16_t mPlunderPeasants[kResultBlocks];
    int16_t mPlunderManaShards[kResultBlocks];
    int16_t mStatistic6[kResultBlocks];
    int16_t mStatistic7[kResultBlocks];
    int16_t mUnitCount[kResultBlocks];
    BattleUnitResultStats mUnits[kResultBlocks][kResultUnits];
    uint8_t mGodSatisfied;            // the results flag
    int16_t mRatingBefore[kResultBlocks];
    int16_t mRatingAfter[kResultBlocks];
};

extern BattlePlayerStats gPlayerStats;
// Every field zero (each results message starts so; tests put it back).
void ResetPlayerStats();
