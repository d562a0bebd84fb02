// What a unit adds to the screen besides its position: hover lines and invisibility.
#include "source/ai/CUnitAI.h"

#include "source/ai/CGameClientObject.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"

namespace
{
void AppendLine(std::u16string& text, const char* key)
{
    std::u16string line;
    gTextDatabase.Localize(key, line);
    text += line;
    text += u"\n";
}
} // namespace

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
        if (source == nullptr)
            continue;
        const CARDDEF& spell = *source;
        const SpellRank* ranks = spell.spellRanks.Get();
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
    if (mCard != nullptr && (mCard->effectFlags & 1u) != 0 && mCard->battleEffectText.Get() != nullptr)
        AppendLine(text, mCard->battleEffectText.Get());
}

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
        display->SetTroopGraphicVisible(mDisplayHandle, i, !mHiddenFromClient);
        display->SetTroopTranslucent(mDisplayHandle, i, on && !mHiddenFromClient);
        if (on && mHiddenFromClient)
            display->RemoveTroopIcon(mDisplayHandle, i);
        else if (!on)
            display->AddTroopIcon(mDisplayHandle, i, 1, colour);
    }
    if (on && mWorld != nullptr)
        mWorld->ReleaseTargetsOf(this);
}
