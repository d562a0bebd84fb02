// CNation: units, troops, upkeep, level and upgrades.
#include "source/game/CNation.h"

#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CUpgradeList.h"

#include "corvalib/Debug/WLog.h"

#include <climits>

namespace
{
constexpr char16_t kDefaultUnitName[] = u"default name";
// Highest index that upgrades may change in mBonus. ApplyUpgrades works on 1 to 11 and leaves slot
// 0 alone.
constexpr int kLastMultiplier = 11;

// Moves cards between the unassigned and assigned holdings; a negative count moves them back.
bool MoveCards(CardArmy& cards, int32_t cardType, int32_t numTroops)
{
    // Zero counts as a forward move. AssignCards decides whether it happens, and callers raise a
    // troop count only when the answer is true.
    if (numTroops >= 0)
        return cards.AssignCards(cardType, numTroops);
    // INT32_MIN is refused first because negating it would overflow. The second test refuses to
    // take back more than is assigned: with 2 assigned, -3 fails and neither holding changes.
    if (numTroops == INT32_MIN || cards.GetAssigned(cardType) < -numTroops)
        return false;
    // The two calls use opposite signs so the sum of both holdings stays the same: -3 takes 3 from
    // the assigned cards and gives 3 to the unassigned ones.
    cards.AddCount(CardArmy::kAssigned, cardType, numTroops);
    cards.AddCount(CardArmy::kUnassigned, cardType, -numTroops);
    return true;
}

void AddTroopCount(UnitInfo& unit, int32_t numTroops)
{
    // Added in 32 bits so that the check sees the full total, before it is narrowed for storage.
    const int32_t sum = unit.troopCount + numTroops;
    WASSERT_TEXT(sum >= 0, "realUnit->troopCount + numTroops >= 0");
    unit.troopCount = static_cast<int8_t>(sum); // the record's count is 8-bit
}

// Fills the gap with the last unit instead of shifting the rest, so the list order is not kept and
// pointers or indexes to the last unit go stale. The index must be inside a non-empty list.
void RemoveUnitAt(std::vector<UnitInfo>& units, size_t index)
{
    units[index] = units.back();
    units.pop_back();
}

const CARDDEF* FindCard(int32_t cardType)
{
    const CARDDEF* card = gCardList ? gCardList->GetCard(cardType) : nullptr;
    WASSERT_TEXT(card != nullptr, "card != NULL");
    return card;
}
} // namespace

// Searches territory by territory and returns a pointer into that territory's vector. Use it
// before units are added to or removed from the list, since either can move the elements.
UnitInfo* CNation::FindUnit(int32_t id)
{
    if (!mNation)
        return nullptr;
    for (TerritoryInfo& territory : mNation->mTerritories)
    {
        for (UnitInfo& unit : territory.units)
        {
            if (unit.unitId == id)
                return &unit;
        }
    }
    return nullptr;
}

// Looks only in the territory the unit names and compares ids, not addresses. A copy therefore
// works as long as its territoryIdx is current.
int32_t CNation::FindUnitIndex(const UnitInfo& unit) const
{
    const TerritoryInfo* territory = Territory(unit.territoryIdx);
    if (territory)
    {
        for (size_t i = 0; i < territory->units.size(); ++i)
        {
            if (territory->units[i].unitId == unit.unitId)
                return static_cast<int32_t>(i);
        }
    }
    LogMessage("ERROR: unit not found in unit list\n");
    LogAssertFailure("0", __FILE__, __LINE__);
    return -1;
}

UnitInfo* CNation::AddUnit(int32_t unitId, int16_t cardType, int32_t numTroops, int32_t terrNum, const char16_t* name)
{
    TerritoryInfo* territory = Territory(terrNum);
    if (!territory)
        return nullptr;
    UnitInfo unit;
    unit.cardType = cardType;
    const std::u16string_view shown = name ? std::u16string_view(name) : std::u16string_view(kDefaultUnitName);
    // At most kUnitNameLength - 1 characters are written, and copy adds no terminator; the rest of
    // the field keeps what UnitInfo starts with.
    shown.copy(unit.name, std::min<size_t>(shown.size(), kUnitNameLength - 1));
    unit.territoryIdx = static_cast<int8_t>(terrNum);
    unit.unitId = unitId;
    // The unit is listed even when the cards cannot be moved. Its count is then not raised, so it
    // does not claim troops the holdings did not supply.
    if (MoveCards(mNation->mCards, cardType, numTroops))
        AddTroopCount(unit, numTroops);
    territory->units.push_back(unit);
    // A server that sends more still gets them all; the cap is only reported.
    WASSERT_TEXT(territory->units.size() <= static_cast<size_t>(kMaxUnits), "tInfo.units.size() <= kMaxUnits");
    return &territory->units.back();
}

void CNation::AddTroops(UnitInfo& unit, int32_t numTroops)
{
    if (!mNation || !MoveCards(mNation->mCards, unit.cardType, numTroops))
        return;
    // The caller may hold a copy, so the listed unit with the same id gets the change. The passed
    // record is altered only when no such unit is listed.
    UnitInfo* stored = FindUnit(unit.unitId);
    AddTroopCount(stored ? *stored : unit, numTroops);
}

void CNation::RemoveUnit(const UnitInfo& unit)
{
    UnitInfo removed = unit; // `unit` may be the list element that is replaced
    // A unit of 4 passes -4 here, which returns 4 cards to the unassigned holding. If the cards
    // refuse the move, the unit is still taken off the list below.
    AddTroops(removed, -removed.troopCount);
    const int32_t index = FindUnitIndex(removed);
    if (index >= 0)
        RemoveUnitAt(mNation->mTerritories[removed.territoryIdx].units, static_cast<size_t>(index));
}

void CNation::MoveUnit(int32_t unitId, int32_t newTerritory)
{
    const UnitInfo* found = FindUnit(unitId);
    TerritoryInfo* target = Territory(newTerritory);
    if (!found || !target)
        return;
    // The copy is needed because RemoveUnitAt overwrites the element that `found` points to. The
    // target was checked beforehand, so a unit is not removed without a list to go to.
    UnitInfo moved = *found;
    const int32_t index = FindUnitIndex(moved);
    if (index < 0)
        return;
    RemoveUnitAt(mNation->mTerritories[moved.territoryIdx].units, static_cast<size_t>(index));
    moved.territoryIdx = static_cast<int8_t>(newTerritory);
    target->units.push_back(moved);
}

void CNation::ResurrectTroop(int32_t cardType)
{
    const CARDDEF* card = FindCard(cardType);
    if (!card || !mNation)
        return;
    // Gold is paid only for a card that comes back.
    if (mNation->mCards.ReviveCards(cardType, 1))
        mNation->mResources[kResGold] -= static_cast<float>(card->resurrectCost);
}

// With 5 troops and a CPCost of 3, an ordinary card costs 5 * 3 = 15. A flagged card costs 5 + 3 -
// 1 = 7 when flatForFlagged is set and 0 otherwise. An unknown card returns false and leaves
// outUpkeep as it was.
bool CNation::TroopUpkeep(const UnitInfo& unit, bool flatForFlagged, int32_t& outUpkeep)
{
    const CARDDEF* card = FindCard(unit.cardType);
    if (!card)
        return false;
    const bool flagged = (card->flagsTroops & kFlatUpkeepFlag) != 0;
    if (flagged)
        outUpkeep = flatForFlagged ? unit.troopCount + card->CPCost - 1 : 0;
    else
        outUpkeep = unit.troopCount * card->CPCost;
    return true;
}

TerritoryUnitSummary CNation::GetTerritoryUnitSummary(int32_t terrNum) const
{
    TerritoryUnitSummary summary;
    const TerritoryInfo* territory = Territory(terrNum);
    if (!territory)
        return summary;
    // The value functions are given the level minus one, so level 1 asks for the value at 0.
    summary.capacity = GetLinearValue(mNation->mLevel - 1);
    summary.commandPoints = GetCappedLinearValue(mNation->mLevel - 1);
    for (const UnitInfo& unit : territory->units)
    {
        int32_t troops = 0;
        if (TroopUpkeep(unit, true, troops))
            summary.upkeep += kUnitUpkeep + troops;
    }
    // Becomes negative when the units cost more than the capacity.
    summary.free = summary.capacity - summary.upkeep;
    return summary;
}

int32_t CNation::GetTotalTroopUpkeep() const
{
    int32_t upkeep = 0;
    if (!mNation)
        return 0;
    for (const TerritoryInfo& territory : mNation->mTerritories)
    {
        for (const UnitInfo& unit : territory.units)
        {
            int32_t troops = 0;
            // Passing false makes flagged cards free in this total, and kUnitUpkeep is not added.
            // The result is therefore not the sum of the territory summaries.
            if (TroopUpkeep(unit, false, troops))
                upkeep += troops;
        }
    }
    return upkeep;
}

void CNation::SetExperience(int32_t value)
{
    if (mNation)
        mNation->mExperience = value;
}

void CNation::SetLevel(int32_t value)
{
    if (mNation)
        mNation->mLevel = value;
}

void CNation::SetVillagers(int32_t value)
{
    if (mNation)
        mNation->mResources[kResPopulation] = static_cast<float>(value);
}

void CNation::ApplyUpgrades()
{
    if (!mNation)
        return;
    // Starting again from 1.0 keeps repeated calls from stacking the same upgrades.
    for (int i = 1; i <= kLastMultiplier; ++i)
        mNation->mBonus[i] = 1.0f;
    CUpgradeList upgrades;
    upgrades.Load();
    const int32_t count = upgrades.GetNumUpgrades();
    for (int32_t n = 1; n <= count; ++n)
    {
        const UpgradeEntry* entry = upgrades.GetEntry(n);
        // Upgrade n's flag is byte n - 1, as the upgrades dialog reads them.
        const bool owned = n - 1 < static_cast<int32_t>(sizeof(mNation->mUpgradeFlags)) && mNation->mUpgradeFlags[n - 1];
        if (!entry || !owned || entry->modifierIndex == 0)
            continue;
        if (entry->modifierIndex > kLastMultiplier)
        {
            LogMessage("Upgrade %d: multiplier %d does not exist\n", n, entry->modifierIndex);
            continue;
        }
        // Amounts are percentages and add up on one multiplier: upgrades of 10 and 15 give 1.25,
        // not 1.1 * 1.15.
        mNation->mBonus[entry->modifierIndex] += static_cast<float>(entry->modifierAmount) * 0.01f;
    }
    upgrades.Unload();
}
