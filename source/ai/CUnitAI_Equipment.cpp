// A unit's equipment: the weapon and armour items, what their catalogue multipliers add to the
// statistics, and their hover lines.
#include "source/ai/CUnitAI.h"

#include "source/ai/CGameClientObject.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/SaturatingInt.h"
#include "source/sharedNetwork/TextDatabase.h"

#include "corvalib/Debug/WLog.h"

#include <cmath>
#include <cstdint>

namespace
{
// Adds (sign 1) or takes back (sign -1) an item's share of the statistics.
void ChangeItemStats(UnitStats& stats, const UnitStats& share, float sign)
{
    // Whole-number fields are summed in 64 bits and then clamped, so 2147483000 + 1000 stops at
    // 2147483647 where a 32-bit sum would overflow.
    const int32_t whole = sign < 0.0f ? -1 : 1;
    stats.attackRating += sign * share.attackRating;
    stats.defenseRating += sign * share.defenseRating;
    stats.moraleBase = ClampToInt32(int64_t{stats.moraleBase} + int64_t{whole} * share.moraleBase);
    stats.morale += sign * share.morale;
    stats.fatigueMax += sign * share.fatigueMax;
    stats.maxHitPoints = ClampToInt32(int64_t{stats.maxHitPoints} + int64_t{whole} * share.maxHitPoints);
    stats.movementSpeed += sign * share.movementSpeed;
    stats.attackRange += sign * share.attackRange;
    stats.specialBonus += sign * share.specialBonus;
    stats.damageMin += sign * share.damageMin;
    stats.damageMax += sign * share.damageMax;
}
} // namespace

// The weapon flag sends the morale share to moraleBase, while armour feeds morale.
void CUnitAI::EquipWeapon(const Item& item, uint16_t param)
{
    Equip(mWeapon, item, param, true);
}

void CUnitAI::EquipArmor(const Item& item, uint16_t param)
{
    Equip(mArmor, item, param, false);
}

// Keeps one rule: slot.applied holds the share this slot has added to mAiStats, so the next call
// can take it back. An item that is refused, or equipped without a card, stays recorded in the
// slot with accepted false and no bonus added.
void CUnitAI::Equip(UnitItemBlock& slot, const Item& item, uint16_t param, bool weapon)
{
    // A new item replaces the old one: its bonuses must not pile onto the earlier item's.
    ChangeItemStats(mAiStats, slot.applied, -1.0f);
    // Must follow the take-back above, which needs the old share. Clearing here also means that
    // each early return below leaves no stale share to subtract later.
    slot = UnitItemBlock{};
    slot.item = item;
    slot.param = param;
    if (mCard == nullptr)
        return;

    ItemText text;
    float totals[NUM_ITEM_EFFECTS] = {};
    const float* filled = gItemManager != nullptr
                              ? gItemManager->GetItemText(item, param, text, true, totals, u" ")
                              : nullptr;
    // A null result is the item manager's refusal, and a missing manager is treated the same way.
    if (filled == nullptr)
    {
        LogMessage("CUnitAI: %s item %u/%u/%u refused for unit %d of army %d\n", weapon ? "weapon" : "armor",
                   item.mQuality, item.mMaterial, item.mSpecial, mUnitIndex, mArmyIndex);
        return;
    }
    // Checked before anything is added, because a NaN in a float statistic could not be subtracted
    // out again.
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(filled[i]))
        {
            LogMessage("CUnitAI: %s item %u/%u/%u has an effect that is not a number; refused\n",
                       weapon ? "weapon" : "armor", item.mQuality, item.mMaterial, item.mSpecial);
            return;
        }
    slot.accepted = true;
    slot.text = text.mName;
    for (int i = 0; i < 9; ++i)
        slot.multipliers[i] = filled[i];

    // Shares are taken from the card's base values and not from the current statistics, so weapon
    // and armour bonuses do not multiply each other. An AttackRating of 40 with a multiplier of
    // 0.25 adds 10.
    const CARDDEF& c = *mCard;
    const float* m = slot.multipliers;
    UnitStats& share = slot.applied;
    share = UnitStats{};
    share.attackRating = static_cast<float>(c.AttackRating) * m[0];
    share.defenseRating = static_cast<float>(c.DefenseRating) * m[1];
    // With a Morale of 50 and a multiplier of 0.15, a weapon adds a whole 7 to moraleBase and
    // armour adds 7.5 to morale.
    if (weapon)
        share.moraleBase = TruncateToInt32(m[2] * static_cast<float>(c.Morale));
    else
        share.morale = static_cast<float>(c.Morale) * m[2];
    share.fatigueMax = static_cast<float>(c.Fatigue) * m[3];
    share.maxHitPoints = TruncateToInt32(static_cast<float>(c.HitPoints) * m[4]);
    share.movementSpeed = static_cast<float>(c.MovementSpeed) * m[5];
    share.attackRange = static_cast<float>(c.AttackRange) * m[6];
    // Taken as it is, with no card value to scale.
    share.specialBonus = m[7];
    share.damageMin = static_cast<float>(c.Damage[0]) * m[8];
    share.damageMax = static_cast<float>(c.Damage[1]) * m[8];
    ChangeItemStats(mAiStats, share, 1.0f);

    // The display is optional and comes last: the statistics are already changed, and a refused
    // item has returned before this point.
    IBattleDisplayLink* display = mWorld != nullptr ? mWorld->GetLinks().mDisplay : nullptr;
    if (display != nullptr && mDisplayHandle != -1)
        for (int t = 0; t < mTroopCount; ++t)
            display->AttachTroopItem(mDisplayHandle, t, item, param, weapon);
}

// Adds nothing for an empty or refused slot. The item name was stored when the item was equipped,
// while the label is localized on each call.
void CUnitAI::AppendItemLine(const UnitItemBlock& slot, const char* label, std::u16string& text)
{
    if (!slot.accepted || gItemManager == nullptr || !gItemManager->IsValidItem(slot.item))
        return;
    std::u16string line;
    gTextDatabase.Localize(label, line);
    text += line;
    text += u": ";
    text += slot.text;
    text += u"\n";
}

void CUnitAI::GetWeaponText(std::u16string& text) const
{
    AppendItemLine(mWeapon, "$General.Common.Weapon", text);
}

void CUnitAI::GetArmorText(std::u16string& text) const
{
    AppendItemLine(mArmor, "$General.Common.Armor", text);
}
