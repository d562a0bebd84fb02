// Unit commands, the area effects of special abilities and spells, and summoned units.
#include "source/ai/CGameClientObject.h"

#include "source/ai/CBattleArmy.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/SpellModifiers.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CCardRecordList.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"

#include "corvalib/Debug/WLog.h"

#include <cmath>
#include <string>

namespace
{
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr int32_t kSummonOneTroopCard = 79;
constexpr float kSummonReviveSeconds = 120.0f;

// Gives null when the rank is negative, when it is at or past numSpellRanks, or when the card has
// no rank table. Callers then fall back to the fields of the card itself.
const SpellRank* RankOf(const CARDDEF& card, int32_t rank)
{
    const SpellRank* ranks = card.spellRanks.Get();
    return rank >= 0 && rank < card.numSpellRanks && ranks != nullptr ? &ranks[rank] : nullptr;
}

float Distance2D(const float* a, const float* b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}
} // namespace

CARDDEF* GetCardWorkingCopy(int32_t cardType, int which)
{
    return GetCardRecordList().GetCopy(cardType, which);
}

// Floats a localisation key above the unit: the ground height at its position plus
// heightAboveGround in hundreds of world units, so a value of 2 lifts the text by 200. A null key
// is accepted and shows nothing, because ShowEffectOnTarget passes on card texts that may be
// absent.
void CGameClientObject::ShowUnitText(const CUnitAI& unit, const char* key, uint32_t style) const
{
    if (mLinks.mDisplay == nullptr || key == nullptr)
        return;
    float position[3] = {unit.GetPosition()[0], unit.GetPosition()[1], 0.0f};
    mMap.GetHeightAt(position);
    position[2] += unit.GetStats().heightAboveGround * 100.0f;
    mLinks.mDisplay->ShowFloatingText(key, style, position, kTextColour, 1.0f);
}

// Turns a numbered command into one order on the unit. It returns 0 when the unit may not be
// commanded, the path is malformed or the number is unknown. It returns 1 otherwise, even when the
// target unit or building was not found or the formation was already set, since those cases merely
// leave the switch.
int32_t CGameClientObject::DoUnitCommand(CUnitAI* unit, int32_t command, bool charge, const float* points,
                                         int32_t count, bool forced, int32_t param1, int32_t param2)
{
    if (unit == nullptr)
        return 0;
    // Command 23 skips this gate, so a retreat is accepted in any commandable state. Other
    // commands also get through while the unit is leaving or still holds a charge waypoint action.
    if (!unit->IsCommandable() && !unit->IsLeaving() && command != 23 && !unit->HasAction(kUaiChargeWaypoint))
        return 0;
    if (count < 0 || (count > 0 && points == nullptr))
    {
        LogMessage("DoUnitCommand: bad path of %d points refused\n", count);
        return 0;
    }
    // Sampled before the switch because the orders below can change the charging state; the charge
    // text at the end needs the state from before the command.
    const bool wasCharging = unit->IsCharging();
    const bool own = unit->GetArmyIndex() == GetOwnArmyIndex();
    // The destination is the last point of the path: with count 3 it is read from points[4] and
    // points[5]. An empty path leaves it at the unit's current position, so the orders below get a
    // usable point either way.
    float destination[2] = {unit->GetPosition()[0], unit->GetPosition()[1]};
    if (count > 0)
    {
        destination[0] = points[2 * (count - 1)];
        destination[1] = points[2 * (count - 1) + 1];
    }
    switch (command)
    {
    case 3:
    case 36:
        unit->OrderMove(destination, charge, points, count);
        break;
    case 6:
        unit->OrderChargeMove(destination, charge, points, count);
        break;
    // Accepted without giving an order; it still reaches the charge text and returns 1.
    case 16:
        break;
    case 17:
    {
        // param1 is matched against the player index of the army, not its place in mArmies, and
        // param2 is the unit's index within that army.
        CUnitAI* target = nullptr;
        for (const auto& army : mArmies)
            if (army->GetPlayerIndex() == param1)
            {
                target = army->GetUnit(param2);
                break;
            }
        if (target != nullptr)
            unit->OrderAttackUnit(target, charge, points, count, forced);
        break;
    }
    case 21:
        unit->OrderAttackGround(destination, points, count);
        break;
    case 22:
    {
        // Spell units have no formation to change, and repeating the current formation would show
        // the text and restart the order for nothing.
        if (unit->IsSpell() || param1 == unit->GetFormation())
            break;
        if (own)
        {
            // Values 1, 2 and 3 have their own text; any other value is announced as the normal
            // formation.
            const char* key = param1 == 1   ? "$Gui.Battle.Formations.Melee Defense"
                              : param1 == 2 ? "$Gui.Battle.Formations.Ranged Defense"
                              : param1 == 3 ? "$Gui.Battle.Formations.Aggressive"
                                            : "$Gui.Battle.Formations.Normal";
            ShowUnitText(*unit, key, 'SMAL');
        }
        unit->OrderFormation(param1);
        break;
    }
    case 23:
    {
        if (unit->IsOutOfAction())
            break;
        unit->OrderRetreat(destination, points, count);
        if (!unit->HasNoCpAccounting())
        {
            // Gives the unit's command points back to its army, the counterpart of the charge made
            // in SpawnSummonedUnit. Units outside command-point accounting skip both the refund
            // and the retreat text.
            if (CBattleArmy* army = GetArmyOfUnit(*unit))
                army->SetUsedCP(army->GetUsedCP() - unit->GetCpUsage());
            if (own && !unit->IsSpell())
                ShowUnitText(*unit, "$Gui.Battle.Retreat!", 'MED2');
        }
        // Not gone yet: a gone unit runs no action and would stop where it stands; it is gone
        // when its leave timer ends. Out of action keeps the refund to this first command.
        unit->SetOutOfAction(true);
        break;
    }
    case 24:
        unit->OrderSpecialAtLocation(points, count);
        break;
    case 25:
        unit->OrderSpecialAtUnit(static_cast<int16_t>(param1), param2, destination, points, count);
        break;
    case 26:
        unit->OrderSpecialAtBuilding(static_cast<int16_t>(param1), param2, destination, points, count);
        break;
    case 27:
        unit->OrderSpecialAtWall(static_cast<int16_t>(param1), param2, destination, points, count);
        break;
    case 28:
    case 29:
    case 30:
    {
        // param2 is the building's identifier. The cell built from it holds grid coordinates, not
        // world units like the path points, so the two must not be mixed.
        BUILDING* building = FindBuilding(static_cast<uint32_t>(param2));
        if (building == nullptr)
            break;
        const float cell[2] = {static_cast<float>(building->POSX), static_cast<float>(building->POSY)};
        if (command == 28)
            unit->OrderEnterBuilding(points, count, building, cell, param1, param2, charge);
        else
            unit->OrderAttackBuilding(points, count, building, cell, param1, param2, charge, command);
        break;
    }
    case 50:
        // A toggle: stance 3 becomes 1, and whatever else is set becomes 3.
        unit->SetStance(unit->GetStance() == 3 ? 1 : 3);
        break;
    default:
        LogMessage("WARNING: Unknown Unit Command! (%d)\n", command);
        return 0;
    }
    if (charge && own && !wasCharging && !unit->IsSpell())
        ShowUnitText(*unit, "$Gui.Battle.Charge!", 'MED2');
    return 1;
}

// Collects the units an ability or spell reaches. With an area, these are the accepted units
// within the radius. With area 0 it is the single nearest one within 1000 world units, except for
// a special without range: that returns an empty list and reports through outOnCaster that the
// effect belongs on the caster.
std::vector<CUnitAI*> CGameClientObject::SelectAreaTargets(CUnitAI& caster, const float* centre, bool special,
                                                           bool* outOnCaster)
{
    std::vector<CUnitAI*> taken;
    if (outOnCaster != nullptr)
        *outOnCaster = false;
    const CARDDEF& card = caster.GetCard();
    const int32_t rank = caster.GetEffectiveRank();
    const SpellRank* entry = RankOf(card, rank);
    // Areas are stored in hundreds of world units, so 4 means a radius of 400. An existing rank
    // row replaces the card's value even when the row holds 0.
    float radius = static_cast<float>(entry != nullptr ? entry->areaEffect : card.AreaEffect) * 100.0f;
    bool nearestOnly = false;
    if (radius == 0.0f)
    {
        if (special && card.specialRange <= 0)
        {
            if (outOnCaster != nullptr)
                *outOnCaster = true;
            return taken;
        }
        nearestOnly = true;
        radius = 1000.0f;
    }
    // A special without range is centred on the caster even when a point was passed; so is a call
    // with no centre.
    const float* from = centre != nullptr && (!special || card.specialRange > 0) ? centre : caster.GetPosition();
    const CBattleArmy* casterArmy = GetArmyOfUnit(caster);
    const uint32_t flags = card.targetFlags;
    float best = 0.0f;
    for (const auto& army : mArmies)
    {
        const bool ownPlayer = casterArmy != nullptr && army->GetPlayerIndex() == casterArmy->GetPlayerIndex();
        const bool ownTeam = army->GetTeam() == caster.GetTeam();
        // Whole armies are ruled out first: 0x8 keeps the caster's player, 0x4 drops that player,
        // 0x1 keeps the caster's team and 0x2 drops it. The bits combine, so 0x1 with 0x4 leaves
        // allies other than the player.
        if (((flags & 0x8) && !ownPlayer) || ((flags & 0x4) && ownPlayer) || ((flags & 0x1) && !ownTeam) ||
            ((flags & 0x2) && ownTeam))
            continue;
        for (CUnitAI* unit : army->GetUnits())
        {
            // Unit slots can be null. Flag 0x8 narrows the choice further, to units whose creation
            // value equals the caster's.
            if (unit == nullptr || ((flags & 0x8) && unit->GetCreationValue() != caster.GetCreationValue()) ||
                !unit->AcceptsSpellTarget(flags))
                continue;
            const float d = Distance2D(unit->GetPosition(), from);
            if (d > radius)
                continue;
            // best starts at 0, so the empty check is what lets the first candidate in. At equal
            // distance the earlier unit stays.
            if (!nearestOnly)
                taken.push_back(unit);
            else if (taken.empty() || d < best)
            {
                taken.assign(1, unit);
                best = d;
            }
        }
    }
    return taken;
}

// Shows a freshly added effect on the target's living troops and records the display ids it used.
// Without a display the effect keeps id 0 and count 1.
void CGameClientObject::ShowEffectOnTarget(SpellEffect& effect, CUnitAI& target, const CARDDEF& card, int32_t rank)
{
    IBattleDisplayLink* display = mLinks.mDisplay;
    effect.effectId = display != nullptr ? display->NewEffectId() : 0;
    effect.effectCount = 1;
    for (int i = 0; i < target.GetTroopCount(); ++i)
    {
        const CTroop* troop = target.GetTroop(i);
        if (display != nullptr && troop->IsAlive() &&
            display->TriggerTroopEvent(target.GetDisplayHandle(), i, kTroopEffectEvent, card.Type, effect.effectId))
            ++effect.effectCount;
    }
    const SpellRank* entry = RankOf(card, rank);
    const char* text = entry != nullptr ? entry->battleEffectText.Get() : card.battleEffectText.Get();
    ShowUnitText(target, text, 'SMAL');
    // With a display, the tally from the loop is replaced by the distance between two ids plus 2:
    // a first id of 10 and a later one of 14 give 6.
    if (display != nullptr)
        effect.effectCount = display->NewEffectId() - effect.effectId + 2;
}

// Plays the animation and the map event first, so that teleporting cards, which return right
// after, show them as well. The rest selects the targets and fills in one effect per target, or
// one on the caster.
void CGameClientObject::ApplySpecialAbility(CUnitAI& caster, const float* point)
{
    const CARDDEF& card = caster.GetCard();
    for (int i = 0; i < caster.GetTroopCount(); ++i)
        caster.DisplayTroopAnimation(i, CUnitAI::kSpecialAnimation);
    if (mLinks.mDisplay != nullptr)
    {
        const float at[3] = {point[0], point[1], 0.0f};
        mLinks.mDisplay->TriggerEvent(3071, at, nullptr, card.Type, 0);
    }
    // The teleporting kinds started their teleport in the unit's special step.
    if (card.targetFlags & 0x10)
        return;
    const int32_t rank = caster.GetEffectiveRank();
    const SpellRank* entry = RankOf(card, rank);
    bool onCaster = false;
    const std::vector<CUnitAI*> targets = SelectAreaTargets(caster, point, true, &onCaster);
    // A use that selects no unit leaves the cooldown as it was.
    if (!targets.empty())
        caster.GetStats().cooldown = static_cast<float>(entry != nullptr ? entry->cooldown : card.cooldown);
    // With flag 0x80 the strength follows the living troops, so 12 survivors give power 12;
    // otherwise it is 1.
    const int32_t power = (card.effectFlags & 0x80) ? caster.GetTroopsAlive() : 1;
    const CARDDEF* spell = caster.IsFromBossList() ? &card : GetCardWorkingCopy(card.Type, 0);
    // A non-zero amount is multiplied by the power, while a duration is used unscaled. Amount 5 at
    // power 12 gives 60; amount 0 with duration 30 gives 30 at any power. The rank row, if there
    // is one, supplies both values.
    auto period = [&](int32_t amountPower) {
        if (entry == nullptr)
            return static_cast<float>(card.effectAmount != 0 ? card.effectAmount * amountPower : card.Duration);
        return static_cast<float>(entry->altAmount != 0 ? entry->altAmount * amountPower : entry->duration);
    };
    for (CUnitAI* target : targets)
    {
        SpellEffect* effect = target->AddSpellEffect(card);
        if (effect == nullptr)
            continue;
        effect->power = power;
        effect->state = (card.effectFlags2 & 0x10) ? 7 : 1;
        effect->spell = spell != nullptr ? spell : &card;
        effect->caster = &caster;
        effect->period = period(power);
        ShowEffectOnTarget(*effect, *target, card, rank);
    }
    // The caster's own effect uses power 1 whatever the troop count, and is added without the text
    // and troop events that other targets get.
    if (onCaster)
    {
        SpellEffect* effect = caster.AddSpellEffect(card);
        if (effect == nullptr)
            return;
        effect->power = 1;
        effect->state = (card.effectFlags2 & 0x10) ? 7 : 1;
        effect->spell = spell != nullptr ? spell : &card;
        effect->caster = &caster;
        effect->period = period(1);
        effect->rank = rank;
    }
}

// Carries out a spell once its unit is in place. A summoning card spawns its unit and returns, and
// cards with effect flag 1 or target flag 0x10 are left alone; neither path gives the leave order
// at the end.
void CGameClientObject::CastSpellEffect(CUnitAI& spellUnit, int32_t summonedType)
{
    const CARDDEF& card = spellUnit.GetCard();
    WASSERT_TEXT(IsSpellCard(card), "cardInfo->flagsTroops & CARDFLG_SPELL");
    if (card.summonCount >= 1)
    {
        spellUnit.GetStats().cooldown = static_cast<float>(card.cooldown);
        SpawnSummonedUnit(spellUnit, summonedType, nullptr);
        return;
    }
    if ((card.effectFlags & 1) || (card.targetFlags & 0x10))
        return;
    const int32_t rank = spellUnit.GetEffectiveRank();
    const SpellRank* entry = RankOf(card, rank);
    const std::vector<CUnitAI*> targets = SelectAreaTargets(spellUnit, nullptr, false, nullptr);
    // Set whether or not a target was found, unlike in ApplySpecialAbility, so a spell that hits
    // nobody still uses up its cooldown.
    spellUnit.GetStats().cooldown = static_cast<float>(entry != nullptr ? entry->cooldown : card.cooldown);
    for (CUnitAI* target : targets)
    {
        SpellEffect* effect = target->AddSpellEffect(card);
        if (effect == nullptr)
            continue;
        effect->state = 1;
        effect->spell = &card;
        effect->caster = &spellUnit;
        effect->rank = rank;
        if (entry == nullptr)
            effect->period = static_cast<float>(card.effectAmount != 0 ? card.effectAmount : card.Duration);
        else
            effect->period = static_cast<float>(entry->altAmount != 0 ? entry->altAmount : entry->duration);
        ShowEffectOnTarget(*effect, *target, card, rank);
    }
    spellUnit.OrderLeaveField();
}

// Shares a budget of 25 command points among troops and keeps the result within 1 to 25: cost 2
// gives 12, cost 1 gives 25, and cost 30 divides to 0 and is raised to 1.
int32_t SummonTroopCount(const CARDDEF& caster, const CARDDEF& summoned)
{
    if (caster.Type == kSummonOneTroopCard)
        return 1;
    // A card of no command-point cost would divide by zero: it summons one troop.
    if (summoned.CPCost <= 0)
        return 1;
    const int32_t n = 25 / summoned.CPCost;
    return n < 1 ? 1 : (n > 24 ? 25 : n);
}

// Localises twice: first the card's own name, then the summoned-unit template that receives it as
// the parameter "name". A card without a name passes an empty key.
std::string CGameClientObject::SummonedUnitName(const CARDDEF& card)
{
    std::u16string cardName;
    gTextDatabase.Localize(card.name.Get() != nullptr ? card.name.Get() : "", cardName);
    CTextParamList params;
    params.emplace_back("name", CParamValue(std::u16string_view(cardName)));
    std::string name;
    gTextDatabase.LocalizeInto("$Gui.Battle.Summoned Unit Name", name, params);
    return name;
}

// Places a summoned unit for the caster's army, at the point if given and otherwise at the caster.
// It prefers to refill the slot of an earlier summon and creates a new unit when that is not
// possible; the set-up after that is the same for both.
void CGameClientObject::SpawnSummonedUnit(CUnitAI& caster, int32_t type, const float* point)
{
    CBattleArmy* army = GetArmyOfUnit(caster);
    const CARDDEF* summoned = CUnitAI::FindCard(type, false);
    if (army == nullptr || summoned == nullptr)
    {
        LogMessage("SpawnSummonedUnit: no army or card %d; nothing summoned\n", type);
        return;
    }
    CARDDEF* casterCard = const_cast<CARDDEF*>(caster.GetCardDef());
    if (casterCard != nullptr && casterCard->summonCount == 0)
        casterCard->summonCount = 1;
    const int32_t troops = SummonTroopCount(caster.GetCard(), *summoned);
    // For spells the army level is divided by 3.5 and truncated, so level 35 gives 10 and level 10
    // gives 2. Other casters pass on their own level.
    const int32_t level = caster.IsSpell() ? static_cast<int32_t>(army->GetArmyLevel() / 3.5f) : caster.ScriptGetLevel();

    const std::string name = SummonedUnitName(*summoned);

    const float* at = point != nullptr ? point : caster.GetPosition();
    float where[2] = {at[0], at[1]};
    CUnitAI* unit = nullptr;
    const std::vector<CUnitAI*>& units = army->GetUnits();
    for (size_t i = 0; i < units.size(); ++i)
    {
        // A slot can be reused when its unit was summoned, is out of action, and has the same card
        // type and troop count. The search ends at the first match, so one call refills one slot.
        CUnitAI* old = units[i];
        if (old != nullptr && old->GetCard().Type == type && old->IsOutOfAction() && old->IsSummoned() &&
            old->GetTroopCount() == troops)
        {
            unit = army->CreateSummon(name, -1, type, troops, where, level, army->GetPlayerIndex(), 0,
                                      static_cast<int32_t>(i));
            LogMessage("Reusing Summoned Unit %s [%d][%d] w/ %d troops\n", name.c_str(), army->GetPlayerIndex(),
                       static_cast<int32_t>(i), troops);
            break;
        }
    }
    // Also reached when CreateSummon returned null for a matching slot, so a failed reuse still
    // falls back to a new unit.
    if (unit == nullptr)
    {
        unit = army->CreateUnit(name, -1, type, troops, where, level, army->GetPlayerIndex(), 0, 0);
        if (unit == nullptr)
            return;
        LogMessage("Summoned New Unit %s [%d][%d] w/ %d troops\n", name.c_str(), army->GetPlayerIndex(),
                   unit->GetUnitIndex(), troops);
    }
    unit->SetDisplayVisible(true);
    // Charged for reused and new units alike; the retreat command later takes the same GetCpUsage
    // amount off again.
    army->SetUsedCP(army->GetUsedCP() + unit->GetCpUsage());
    unit->StartSummonedLife(kSummonReviveSeconds);
    unit->Halt(false);
    unit->SetMap(&mMap);
    IBattleDisplayLink* display = mLinks.mDisplay;
    if (display != nullptr && unit->GetTroopCount() > 0)
    {
        const uint32_t colour = GetArmyIconColour(army->GetPlayerIndex(), GetOwnArmyIndex());
        for (int i = 0; i < unit->GetTroopCount(); ++i)
            display->AddTroopIcon(unit->GetDisplayHandle(), i, 1, colour);
    }
    // The active-unit list and the caster's cooldown are touched just for the local player's army;
    // summons of other armies stop at the icons.
    if (army->GetPlayerIndex() == GetOwnArmyIndex())
    {
        if (mLinks.mMode != nullptr)
            mLinks.mMode->AddActiveUnit(unit);
        caster.SetSpecialCooldown(static_cast<float>(caster.GetCard().cooldown));
    }
}
