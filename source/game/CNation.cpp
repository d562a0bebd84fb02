/*
 * Works on a nation record it does not own: mNation is taken from gpCurrNationRef at construction,
 * and building lookup and release go through it. Both Territory overloads share one checked path
 * that logs and returns null for a bad index or no record, so callers must test the result. Host
 * falls back to a default object when none is set.
 */
#include "source/game/CNation.h"

#include "source/game/CBuilding.h"
#include "source/game/CNationHost.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace
{
bool IsTerritory(int32_t terrNum)
{
    return terrNum >= 0 && terrNum < kMaxTerritories;
}
} // namespace

CNation::CNation()
    : mNation(gpCurrNationRef)
{
}

CNation::~CNation()
{
    // The record is not owned, yet its building, weapon and armour lists are emptied here, so it
    // must still exist at this point.
    ReleaseAll(true);
}

void CNation::ReleaseAll(bool erase)
{
    if (!mNation)
        return;
    for (TerritoryInfo& territory : mNation->mTerritories)
    {
        for (auto building = territory.buildings.rbegin(); building != territory.buildings.rend(); ++building)
            building->ReleaseGameObject();
        if (erase)
            territory.buildings.clear();
    }
    if (erase)
    {
        mNation->mWeapons.clear();
        mNation->mArmour.clear();
    }
}

int32_t CNation::GetCurrentTerritory() const
{
    return std::clamp(mCurrentTerritory, int32_t{0}, kMaxTerritories - 1);
}

int32_t CNation::GetFactionIndex() const
{
    // Only the low byte counts. Zero is handled apart because countr_zero would give 8 for an
    // empty byte; a value of 4 gives index 2.
    const uint8_t faction = mNation ? static_cast<uint8_t>(mNation->mValue16) : 0;
    return faction == 0 ? 0 : std::countr_zero(faction);
}

void CNation::SetGifts(std::span<const GiftRecord> gifts)
{
    mGifts.RemoveAll();
    for (const GiftRecord& gift : gifts)
        mGifts.Add(&gift);
}

const GiftRecord* CNation::FindGift(int32_t giftId) const
{
    for (int i = 0; i < mGifts.GetCount(); ++i)
    {
        const auto* gift = static_cast<const GiftRecord*>(mGifts.GetItemAddress(i));
        if (gift->giftId == giftId)
            return gift;
    }
    return nullptr;
}

TerritoryInfo* CNation::Territory(int32_t terrNum)
{
    // Casting const away is valid because mNation points to a non-const record.
    return const_cast<TerritoryInfo*>(std::as_const(*this).Territory(terrNum));
}

const TerritoryInfo* CNation::Territory(int32_t terrNum) const
{
    if (!IsTerritory(terrNum))
    {
        LogAssertFailure("terrNum >= 0 && terrNum < kMaxTerritories", __FILE__, __LINE__);
        return nullptr;
    }
    if (!mNation)
    {
        LogAssertFailure("mNation", __FILE__, __LINE__);
        return nullptr;
    }
    return &mNation->mTerritories[terrNum];
}

CNationHost& CNation::Host() const
{
    static CNationHost defaults;
    return mHost ? *mHost : defaults;
}

std::deque<CBuilding>* CNation::GetTerritoryBuildings(bool useCurrent, int32_t terrNum)
{
    // With useCurrent set, terrNum is ignored and the clamped index is in range, so null then
    // means no record is bound.
    TerritoryInfo* territory = Territory(useCurrent ? GetCurrentTerritory() : terrNum);
    return territory ? &territory->buildings : nullptr;
}

CBuilding* CNation::FindBuilding(int32_t id)
{
    if (!mNation)
        return nullptr;
    for (TerritoryInfo& territory : mNation->mTerritories)
    {
        for (CBuilding& building : territory.buildings)
        {
            if (building.GetInfo().id == id)
                return &building;
        }
    }
    return nullptr;
}
