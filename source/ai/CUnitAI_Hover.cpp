// What a unit adds to the screen besides its position: hover lines, the attack-line overlay and
// invisibility.
#include "source/ai/CUnitAI.h"

#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/LineOfSight.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cmath>

namespace
{
// Each line brings its own line break, so callers can append one after another.
void AppendLine(std::u16string& text, const char* key)
{
    std::u16string line;
    gTextDatabase.Localize(key, line);
    text += line;
    text += u"\n";
}
constexpr int kCardTypeTrebuchet = 36;

// Ground height at (x, y); 0 without a map.
float GroundAt(const CMap* map, float x, float y)
{
    float point[3] = {x, y, 0.0f};
    return map != nullptr ? map->GetHeightAt(point) : 0.0f;
}
} // namespace

// Height above the ground in world units; the caller adds the terrain. A shotHeight of 2 gives
// 100, or 200 for card type 36, and a unit flying at 5 adds another 500.
float CUnitAI::ShotHeight() const
{
    float height = mCardValues.shotHeight * 100.0f * (mCard != nullptr && mCard->Type == kCardTypeTrebuchet ? 1.0f : 0.5f);
    if (IsFlying())
        height += mAiStats.heightAboveGround * 100.0f;
    return height;
}

// Plots the arc from this ranged unit to an enemy unit or building, the unit being preferred if
// both are given. The early returns leave the strip and mArc untouched; past them mArc is
// overwritten.
void CUnitAI::PlotAttackTrajectory(const CUnitAI* targetUnit, const BUILDING* targetBuilding, DebugLineStrip& strip)
{
    if (!LineOfSightShown() || !IsRanged() || (targetUnit == nullptr && targetBuilding == nullptr))
        return;
    float aim[2];
    float measured[2];
    float aimHeight;
    if (targetUnit != nullptr)
    {
        if (targetUnit->GetTeam() == mTeam)
            return;
        aim[0] = measured[0] = targetUnit->GetPosition()[0];
        aim[1] = measured[1] = targetUnit->GetPosition()[1];
        aimHeight = targetUnit->ShotHeight();
    }
    else
    {
        if (static_cast<int32_t>(targetBuilding->TEAMID) == mTeam)
            return;
        // Reach and the sampled length run to the centre; the arc ends at the anchor.
        float centre[3];
        BuildingCentre(*targetBuilding, centre);
        measured[0] = centre[0];
        measured[1] = centre[1];
        aim[0] = static_cast<float>(targetBuilding->POSX) * 1000.0f;
        aim[1] = static_cast<float>(targetBuilding->POSY) * 1000.0f;
        aimHeight = BuildingHeightStat(*targetBuilding) * 100.0f * 0.666f;
    }
    const float distance = std::hypot(measured[0] - mPosition[0], measured[1] - mPosition[1]);
    // A range of 40 reaches 4000 world units; beyond it no line is plotted.
    if (distance > GetAttackRange() * 100.0f)
        return;

    const CMap* map = GetMap();
    const float startHeight = GroundAt(map, mPosition[0], mPosition[1]) + ShotHeight();
    const float endHeight = GroundAt(map, aim[0], aim[1]) + aimHeight;
    // The shot check gets the height above the ground, while the ends of the plotted arc include
    // the terrain height.
    const float to[3] = {aim[0], aim[1], aimHeight};
    UnitShotArc checked;
    // Only the result code is used, to reset the strip; the plotted curve comes from mArc, filled
    // below.
    const int shot = ShotCheck(mPosition, to, checked);

    mArc.startHeight = startHeight;
    mArc.endHeight = endHeight;
    mArc.distance = std::hypot(aim[0] - mPosition[0], aim[1] - mPosition[1]);
    mArc.heightFactor = mArcHeight;
    // The zero test avoids a division by zero when the unit stands exactly on the aim point.
    const float direction[2] = {mArc.distance > 0.0f ? (aim[0] - mPosition[0]) / mArc.distance : 0.0f,
                                mArc.distance > 0.0f ? (aim[1] - mPosition[1]) / mArc.distance : 0.0f};
    ResetLineOfSightStrip(strip, shot);
    // One point per 100 world units, starting at the unit. A distance of 250 gives points at 0,
    // 100 and 200, so the line can end just short of the target.
    for (float t = 0.0f; t <= distance; t += 100.0f)
    {
        strip.mPoints.push_back(mPosition[0] + direction[0] * t);
        strip.mPoints.push_back(mPosition[1] + direction[1] * t);
        strip.mPoints.push_back(mArc.HeightAt(t));
    }
}

// Adds at most one line per active spell effect, the text of its rank before the spell's general
// text, and then whatever the scripts append.
void CUnitAI::GetHoverText(std::u16string& text)
{
    for (const SpellEffect& effect : mSpellEffects)
    {
        if (effect.state == 0 || effect.spell == nullptr)
            continue;
        // A working copy carries no texts: they are the card table's.
        const CARDDEF* source = effect.spell;
        if (source->battleEffectText.IsNull() && source->spellRanks.IsNull())
            source = FindCard(source->Type, mFromBossList);
        // The card table lookup may have found nothing.
        if (source == nullptr)
            continue;
        const CARDDEF& spell = *source;
        const SpellRank* ranks = spell.spellRanks.Get();
        // The rank must lie inside the table: with 2 ranks, rank 2 or a negative rank falls
        // through to the card's general text.
        const char* rankText = effect.rank >= 0 && effect.rank < spell.numSpellRanks && ranks != nullptr
                                   ? ranks[effect.rank].battleEffectText.Get()
                                   : nullptr;
        if (rankText != nullptr)
            AppendLine(text, rankText);
        else if (spell.battleEffectText.Get() != nullptr)
            AppendLine(text, spell.battleEffectText.Get());
    }
    if (mWorld != nullptr && mWorld->GetLinks().mScripts != nullptr)
        mWorld->GetLinks().mScripts->AppendUnitHoverText(*this, text);
}

void CUnitAI::GetEffectText(std::u16string& text) const
{
    // Bit 0 of effectFlags switches the line on, so flags of 5 show it and flags of 4 do not.
    if (mCard != nullptr && (mCard->effectFlags & 1u) != 0 && mCard->battleEffectText.Get() != nullptr)
        AppendLine(text, mCard->battleEffectText.Get());
}

// Units of the player's own army are never hidden from the client, only shown differently. Without
// a world the unit counts as foreign.
void CUnitAI::SetInvisible(bool on)
{
    const bool own = mWorld != nullptr && mArmyIndex == mWorld->GetOwnArmyIndex();
    mHiddenFromClient = on && !own;
    IBattleDisplayLink* display = mWorld != nullptr ? mWorld->GetLinks().mDisplay : nullptr;
    const uint32_t colour = own ? kOwnArmyIconColour : GetArmyIconColour(mArmyIndex, -1);
    for (int i = 0; i < mTroopCount; ++i)
    {
        if (mTroops[i]->GetHitPoints() <= 0 || display == nullptr || mDisplayHandle == -1)
            continue;
        // The two flags differ only for an own unit going invisible, which passes false and true.
        // A foreign one passes false twice, and becoming visible passes true twice.
        display->SetTroopShown(mDisplayHandle, i, !on, !mHiddenFromClient);
        // An own unit going invisible takes neither branch, so its icon stays as it was.
        if (on && mHiddenFromClient)
            display->RemoveTroopIcon(mDisplayHandle, i);
        else if (!on)
            display->AddTroopIcon(mDisplayHandle, i, 1, colour);
    }
    // Done for own and foreign units alike, even without a display, but only when invisibility is
    // switched on.
    if (on && mWorld != nullptr)
        mWorld->ReleaseTargetsOf(this);
}
