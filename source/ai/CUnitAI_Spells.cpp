// Spell effects on a unit (their record machine, application and removal), revival, the lock,
// the rout test and spell targets.
#include "source/ai/CUnitAI.h"

#include "source/ai/CGameClientObject.h"
#include "source/ai/SpellModifiers.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/SaturatingInt.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kSpellFireball = 162;
constexpr int32_t kSpellZeppelin = 59;
} // namespace

// A rank inside the spell's table reads that rank's block; any other rank, such as the negative
// one of an unranked effect, reads the card's own block.
SpellModifiers SpellModifiersOf(const CARDDEF& spell, int32_t rank)
{
    int32_t words[kModifierWords];
    SpellModifiers out;
    const SpellRank* ranks = spell.spellRanks.Get();
    if (rank >= 0 && rank < spell.numSpellRanks && ranks != nullptr)
    {
        std::memcpy(words, reinterpret_cast<const uint8_t*>(&ranks[rank]) + kRankModifierOffset, sizeof(words));
        out.duration = ranks[rank].duration;
    }
    else
    {
        std::memcpy(words, reinterpret_cast<const uint8_t*>(&spell) + kCardModifierOffset, sizeof(words));
        out.duration = spell.Duration;
    }
    // The order here is the word order in the block: words[5] becomes moraleChange and words[11]
    // lockTime. A kModifierWords above these 14 entries would leave null pointers for the loop to
    // write through.
    int32_t* fields[kModifierWords] = {&out.attackPercent, &out.rangePercent, &out.defencePercent,
                                       &out.speedPercent, &out.bonusDamagePercent, &out.moraleChange,
                                       &out.hitPointChange, &out.damageMin, &out.damageMax,
                                       &out.specialBonusPercent, &out.effectKind, &out.lockTime,
                                       &out.repeats, &out.specialCooldown};
    for (int32_t i = 0; i < kModifierWords; ++i)
        *fields[i] = words[i];
    return out;
}

// Each known bit set in the filter is a demand and all must hold: 0x400 with 0x2000 takes only
// ranged infantry. Bits missing from the table are ignored.
bool CUnitAI::AcceptsSpellTarget(uint32_t filter) const
{
    if (mInReserve || IsSpell() || mCard == nullptr)
        return false;
    const uint32_t flags = mAiStats.unitFlags;
    const int race = mCard->race;
    struct Need
    {
        uint32_t bit;
        bool has;
    };
    const Need needs[] = {
        {0x20, race == 3},
        {0x80, race == 9},
        {0x40, (flags & 0xC0u) != 0},
        {0x400, (flags & CARDFLG_INFANTRY) != 0},
        {0x800, (flags & CARDFLG_FLYING) != 0},
        {0x8000, (flags & CARDFLG_FLYING) == 0},
        {0x1000, (flags & CARDFLG_MOUNTED) != 0},
        {0x4000, (flags & CARDFLG_RANGED) == 0},
        {0x2000, (flags & CARDFLG_RANGED) != 0},
        {0x20000, (flags & CARDFLG_SPECIAL) != 0},
    };
    for (const Need& need : needs)
        if ((filter & need.bit) != 0 && !need.has)
            return false;
    return true;
}

// Hands back a blank record for the caller to fill, or nullptr when the cast was folded into an
// existing record. Growing the list may move the records, so the pointer must not be kept.
SpellEffect* CUnitAI::AddSpellEffect(const CARDDEF& spell)
{
    for (size_t i = 0; i < mSpellEffects.size(); ++i)
    {
        SpellEffect& effect = mSpellEffects[i];
        if (effect.state == 0)
        {
            effect = SpellEffect{};
            return &effect;
        }
        if (effect.spell != nullptr && effect.spell->Type == spell.Type && spell.Duration != 0)
        {
            // Outside state 5 the repeated cast is only counted, and the next application takes it
            // along: extraStacks 2 gives 3 stacks.
            if (effect.state != 5)
            {
                ++effect.extraStacks;
                return nullptr;
            }
            // In state 5 the modifiers are already in the unit's stats, so they must come out
            // while the record still holds its spell, rank and power.
            RemoveSpellEffect(static_cast<int>(i));
            RecomputeDefenceBonuses();
            effect = SpellEffect{};
            return &effect;
        }
    }
    mSpellEffects.emplace_back();
    return &mSpellEffects.back();
}

// Each record moves at most one state per tick. The usual path is 1 (set up), 3 (delay), 2
// (apply), 5 (running) and 4 (round over), then back to 2 while repeats remain, or to 0, which
// marks the slot free. State 7 stands apart and revives the unit.
void CUnitAI::TickSpellEffects(float dt)
{
    // Indexes, not references: an application may add records (a summon's effects).
    for (size_t i = 0; i < mSpellEffects.size(); ++i)
    {
        SpellEffect& effect = mSpellEffects[i];
        // States 1, 2 and 4 dereference the spell, so a record without one is freed here.
        if (effect.spell == nullptr && effect.state != 7 && effect.state != 0)
        {
            effect.state = 0;
            continue;
        }
        switch (effect.state)
        {
        case 1:
        {
            const SpellModifiers values = SpellModifiersOf(*effect.spell, effect.rank);
            effect.oneShot = (values.lockTime == 0 && values.duration == 0) || values.repeats != 0 ? 1 : 0;
            effect.delay = effect.spell->Type == kSpellFireball ? 2.0f
                           : effect.spell->Type == kSpellZeppelin ? 1.25f
                                                                  : 0.0f;
            effect.repeats = values.repeats;
            effect.state = 3;
            // lockTime 5 at power 2 locks for 10 seconds. A product below 1 is kept from SetLock,
            // where a zero would end a lock already running.
            const float lock = static_cast<float>(values.lockTime) * static_cast<float>(effect.power);
            if (lock >= 1.0f)
                SetLock(lock);
            break;
        }
        case 3:
            effect.delay -= dt;
            if (effect.delay <= 0.0f)
                effect.state = 2;
            break;
        case 2:
        {
            ApplySpellEffect(static_cast<int>(i));
            RecomputeDefenceBonuses();
            mSpellEffects[i].state = 5;
            if ((mSpellEffects[i].spell->effectFlags2 & kSpellMoraleCheckFlag) != 0)
                RoutCheck();
            break;
        }
        case 5:
            effect.period -= dt;
            if (effect.period <= 0.0f)
                effect.state = 4;
            break;
        case 4:
        {
            const SpellModifiers values = SpellModifiersOf(*effect.spell, effect.rank);
            // Reloaded for the next round; the first stay in state 5 uses the period the record
            // came with. Repeats 2 gives three applications: the counter goes 1, 0, then -1, which
            // ends the effect.
            effect.period = static_cast<float>(values.lockTime != 0 ? values.lockTime : values.duration);
            effect.repeats -= 1;
            if (effect.repeats >= 0)
            {
                effect.state = 2;
                break;
            }
            effect.state = 0;
            RemoveSpellEffect(static_cast<int>(i));
            RecomputeDefenceBonuses();
            break;
        }
        case 7:
            Revive();
            mSpellEffects[i].state = 0;
            break;
        default:
            break;
        }
    }
}

void CUnitAI::ApplySpellEffect(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= mSpellEffects.size() || mSpellEffects[index].spell == nullptr)
        return;
    SpellEffect& effect = mSpellEffects[index];
    const CARDDEF& spell = *effect.spell;
    const bool ranked = effect.rank >= 0;
    const SpellModifiers values = SpellModifiersOf(spell, effect.rank);
    if (mAiControlled && mStance > 0)
        mStance = 0;
    const int32_t stacks = 1 + effect.extraStacks;
    effect.extraStacks = 0;
    mMorale += static_cast<float>(stacks * values.moraleChange);
    if (mMorale < 0.0f)
        mMorale = 0.0f;

    if (!(values.damageMin == 0 && values.damageMax == 0))
    {
        // The bounds may come in either order. The remainder stays below the span, so 10 and 15
        // roll 10 to 14, and equal bounds give the fixed value without a draw.
        const int32_t low = std::min(values.damageMin, values.damageMax);
        const int32_t span = std::abs(values.damageMax - values.damageMin);
        for (int t = 0; t < mTroopCount; ++t)
        {
            int64_t amount = 0;
            for (int k = 0; k < stacks; ++k)
                amount += span > 0 ? low + static_cast<int32_t>(RandomInt() % static_cast<uint32_t>(span)) : low;
            // The hit-point change joins the sum once, whatever the stack count: rolls of 12 and
            // 14, a change of 4 and power 2 make (26 + 4) * 2 = 60.
            amount = (amount + values.hitPointChange) * effect.power;
            mTroops[t]->TakeDamage(static_cast<int32_t>(amount));
        }
    }

    // A cast spell's record comes with power 0. Raised before the stats change, so that the
    // removal, which works with the raised power, takes back exactly what was added.
    if (!ranked && effect.power < 1)
        effect.power = 1;
    ChangeSpellStats(effect, 1.0f);
    mAiStats.morale += ranked ? static_cast<float>(TruncateToInt32(static_cast<float>(values.moraleChange) *
                                                         static_cast<float>(effect.power)))
                              : static_cast<float>(values.moraleChange);
    if (!ranked)
    {
        // Left open: a ranked effect neither adds nor removes the hit-point change.
        mAiStats.maxHitPoints += values.hitPointChange;
    }
}

// Percentages are taken from the card's base values, not the current stats, so effects add up
// without compounding and may be removed in any order.
void CUnitAI::ChangeSpellStats(const SpellEffect& effect, float sign)
{
    const CARDDEF& card = GetCard();
    const SpellModifiers values = SpellModifiersOf(*effect.spell, effect.rank);
    const float power = static_cast<float>(effect.power);
    // The cut to a whole number comes after power and before sign, so both directions move by the
    // same amount: 25 percent of 50 at power 3 is 37.5, and 37 is added or subtracted.
    auto change = [power, sign](int32_t percent, int32_t base) {
        return sign * static_cast<float>(TruncateToInt32(static_cast<float>(percent) * 0.01f * static_cast<float>(base) * power));
    };
    mAiStats.attackRating += change(values.attackPercent, card.AttackRating);
    mAiStats.attackRange += change(values.rangePercent, card.AttackRange);
    mAiStats.defenseRating += change(values.defencePercent, card.DefenseRating);
    mAiStats.movementSpeed += change(values.speedPercent, card.MovementSpeed);
    mAiStats.bonusDamageMin += change(values.bonusDamagePercent, card.Damage[0]);
    mAiStats.bonusDamageMax += change(values.bonusDamagePercent, card.Damage[1]);
    mAiStats.specialBonus += sign * static_cast<float>(values.specialBonusPercent) * 0.01f;
    if (values.effectKind == kSpellKindLetFly)
        mAiStats.specialBonus2 += sign * 0.5f;
}

// Leaves the record's state alone; the caller frees or blanks the record.
void CUnitAI::RemoveSpellEffect(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= mSpellEffects.size() || mSpellEffects[index].spell == nullptr)
        return;
    const SpellEffect& effect = mSpellEffects[index];
    const bool ranked = effect.rank >= 0;
    const SpellModifiers values = SpellModifiersOf(*effect.spell, effect.rank);
    ChangeSpellStats(effect, -1.0f);
    if (!ranked)
        mAiStats.maxHitPoints -= values.hitPointChange;

    // With its range changed back, the unit may stand too far from the building it attacks. Each
    // axis is tested separately: a range of 10 gives a reach of (10 + 6) * 100 = 1600.
    if (values.rangePercent != 0 && GetCurrentActionCode() == UAI_ATTACKBUILDING && mActionTargets.back().building != nullptr)
    {
        float corner[2];
        BuildingNearestCorner(*mActionTargets.back().building, mPosition, corner);
        const float reach = (GetAttackRange() + 6.0f) * 100.0f;
        if (std::fabs(corner[0] - mPosition[0]) > reach || std::fabs(corner[1] - mPosition[1]) > reach)
            Halt(false);
    }
    if (effect.effectCount >= 1)
        for (int t = 0; t < mTroopCount; ++t)
            mTroops[t]->ShowEffectEnd(effect.effectId, effect.effectCount);
}

void CUnitAI::Revive()
{
    if (mSummoned)
        mReviveTimer = 120.0f;
    mOutOfAction = false;
    mGone = false;
    mTroopsAlive = mTroopCount;
    for (int t = 0; t < mTroopCount; ++t)
        mTroops[t]->Revive();
    MoveTroopsToSlots(true);
}

// A positive time can only lengthen the lock: 3 seconds against 5 remaining leaves 5. Zero or less
// ends it at once. While the timer runs, Tick leaves the orders unprocessed and TickLeaving waits.
void CUnitAI::SetLock(float seconds)
{
    if (seconds <= 0.0f)
        mLockTimer = 0.0f;
    else if (seconds >= mLockTimer)
        mLockTimer = seconds;
    const uint8_t locked = mLockTimer > 0.0f ? 1 : 0;
    for (int t = 0; t < mTroopCount; ++t)
        if (mTroops[t]->GetHitPoints() > 0)
            mTroops[t]->SetIdlePose(locked);
}

// The two thresholds lie far apart, so the state does not flip back and forth: with a maximum of
// 100, routing starts at 0.5 or below and ends at 50 or above.
void CUnitAI::RoutCheck()
{
    if (mSurrendering != 0 || mRouted || mOutOfAction || mGone || mStartHitPoints == 0)
        return;
    const float morale = GetEffectiveMorale();
    if (!mRouting && morale <= 0.5f)
    {
        mRouting = true;
        for (int t = 0; t < mTroopCount; ++t)
            mTroops[t]->StopAttacking(true);
    }
    else if (mRouting && morale >= GetMaxMorale() * 0.5f)
    {
        mRouting = false;
    }
}

// In reserve the scripts, the cooldown and the spell effects all stand still.
void CUnitAI::TickScripts(float dt)
{
    if (mInReserve)
        return;
    if (mWorld != nullptr && mWorld->GetLinks().mScripts != nullptr)
        mWorld->GetLinks().mScripts->TickUnitScripts(*this, dt);
    mAiStats.cooldown -= mAiStats.cooldownRate * dt;
    if (mAiStats.cooldown < 0.0f)
        mAiStats.cooldown = 0.0f;
    TickSpellEffects(dt);
}
