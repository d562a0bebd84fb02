/*
 * Writes one card's definition into the widgets of a loaded dialog. ShowCard chooses the troop or
 * the spell pane, fills its texts through the small setters and leaves the frame and background to
 * ShowCardLook, which relies on RarityOf and FactionBackground. Widgets are looked up by id afresh
 * at each write, so no widget pointer is kept after a call. Nothing is remembered between cards
 * either: the caller passes in the factions shown before.
 */
#include "source/gameiface/CardInfoPane.h"

#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/game/CVeskViewerPane.h"
#include "source/game/GameLabels.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CardArmy.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace cardinfo
{
namespace
{
// Seven bits, one more than there are faction backgrounds below: bit 6 counts only towards the
// neutral test.
constexpr uint32_t kAllFactions = 0x7F;
constexpr int32_t kUltraRareTier = 53;

// A null container, one that is no group, an absent id and a widget of another kind all end in
// null, because dynamic_cast turns a null pointer into null. Callers need to test only the result.
WTextBox* TextIn(int32_t id, WGraphic* container)
{
    auto* const group = dynamic_cast<WGraphicGroup*>(container);
    return group != nullptr ? dynamic_cast<WTextBox*>(group->FindByID(id)) : nullptr;
}

WSprite* SpriteIn(int32_t id, WGraphic* container)
{
    auto* const group = dynamic_cast<WGraphicGroup*>(container);
    return group != nullptr ? dynamic_cast<WSprite*>(group->FindByID(id)) : nullptr;
}

// A null key is replaced by an empty string, so SetTextByKey is not handed a null pointer.
void SetKeyText(int32_t id, const char* key, WGraphic* container)
{
    if (WTextBox* const text = TextIn(id, container))
        text->SetTextByKey(key != nullptr ? key : "");
}
} // namespace

void SetIntText(int32_t id, int32_t value, WGraphic* container)
{
    SetTextboxInt(dynamic_cast<WGraphicGroup*>(container), static_cast<uint32_t>(id), value);
}

void SetFloatText(int32_t id, float value, WGraphic* container)
{
    char line[32] = {};
    // The text is tested after rounding, not the number: 1.96 prints as "2.0" and so shows 2. The
    // null check on the point covers infinities, and numbers so long that the buffer ends before
    // their point.
    std::snprintf(line, sizeof(line), "%.1f", static_cast<double>(value));
    // The digit after the point is 0: the point goes with it.
    if (char* const point = std::strchr(line, '.'); point != nullptr && point[1] == '0')
        *point = '\0';
    SetTextboxText(dynamic_cast<WGraphicGroup*>(container), static_cast<uint32_t>(id), line);
}

// Both pointers refer to string literals, so a RarityLook may be kept or copied freely. The key is
// not null for any rarity, whereas the frame is null for common, uncommon and unknown ones.
RarityLook RarityOf(int32_t rarity, int32_t tierCode)
{
    switch (rarity)
    {
    case 3:
        return {"$.General.Items.Common", nullptr};
    case 4:
        return {"$.General.Items.Uncommon", nullptr};
    case 5:
        // The tier code counts for rarity 5 alone; a rarity 4 card with tier code 53 stays
        // uncommon.
        if (tierCode == kUltraRareTier)
            return {"$.General.Items.Ultra-rare", "gui/general/card_ultra_rare"};
        return {"$.General.Items.Rare", "gui/general/card_rare"};
    case 6:
        return {"$.General.Items.Ultra-rare", "gui/general/card_ultra_rare"};
    default:
        return {"", nullptr};
    }
}

const char* FactionBackground(uint32_t factions)
{
    // This test has to come before the loop, which would stop at bit 0 and return the light
    // background for a card of all factions. Masking first lets higher bits pass: 0xFF is neutral
    // too.
    if ((factions & kAllFactions) == kAllFactions)
        return "gui/general/card_neutral.spa";
    static constexpr const char* kBackgrounds[] = {"gui/general/card_light.spa",    "gui/general/card_nature.spa",
                                                   "gui/general/card_magic.spa",    "gui/general/card_war.spa",
                                                   "gui/general/card_machines.spa", "gui/general/card_undead.spa"};
    // The lowest set bit wins: 0x0C has bits 2 and 3 and gives the magic background. 0x40 alone
    // sets none of the six bits tested and falls through to null.
    for (int bit = 0; bit < 6; ++bit)
        if ((factions & (1u << bit)) != 0)
            return kBackgrounds[bit];
    return nullptr;
}

// Counts the filled slots, not the values in them: three non-zero attacks give 0.75, whatever
// their numbers.
float AttackRate(const CARDDEF& card)
{
    int slots = 0;
    for (const int32_t attack : card.attacks)
        slots += attack != 0 ? 1 : 0;
    return static_cast<float>(slots) * 0.25f;
}

void ShowCardLook(WGraphic* dialog, const CARDDEF& card, bool withBackground)
{
    const RarityLook rarity = RarityOf(card.rarity, card.tierCode);
    if (WSprite* const frame = SpriteIn('cdbr', dialog))
    {
        // Reset runs before the null test so that a card without a frame does not keep the one of
        // the card shown before it.
        frame->Reset();
        if (rarity.frame != nullptr)
            frame->LoadImage(rarity.frame);
    }
    // Leaving here keeps the background sprite as it is, with the image loaded for an earlier
    // card.
    if (!withBackground)
        return;
    if (WSprite* const background = SpriteIn('cdbg', dialog))
    {
        background->Reset();
        if (const char* const image = FactionBackground(card.factions))
            background->LoadImage(image);
    }
}

void ShowCard(const Pane& pane, const CARDDEF& card, int64_t previousFactions, const CardArmy* holdings)
{
    const bool spell = (card.flagsTroops & CARDFLG_SPELL) != 0;
    if (pane.troopPane != nullptr)
        pane.troopPane->SetVisible(!spell);
    if (pane.spellPane != nullptr)
        pane.spellPane->SetVisible(spell);
    SetKeyText('nmtx', card.name.Get(), pane.dialog);
    // The pane of the card's kind may be null. The lookups in it then find nothing, while the
    // texts held by the dialog itself are still written.
    WGraphic* const shown = spell ? pane.spellPane : pane.troopPane;
    if (spell)
    {
        SetIntText('swud', card.CoolUp, shown);
        SetIntText('scdd', card.cooldown, shown);
        SetIntText('sdud', card.Duration, shown);
        SetIntText('saed', card.AreaEffect, shown);
        SetKeyText('sdid', card.displayEffectText.Get(), shown);
        SetIntText('scpd', card.CPCost, shown);
        SetFloatText('sgfd', card.gfCost, shown);
    }
    else
    {
        SetIntText('atdp', card.AttackRating, shown);
        SetIntText('dedp', card.DefenseRating, shown);
        SetIntText('rand', card.AttackRange, shown);
        SetIntText('movd', card.MovementSpeed, shown);
        SetIntText('fatd', card.Fatigue, shown);
        SetIntText('mord', card.Morale, shown);
        SetIntText('hpdp', card.HitPoints, shown);
        SetIntText('ared', card.AreaEffect, shown);
        SetKeyText('spad', card.displayEffectText.Get(), shown);
        SetFloatText('aprd', AttackRate(card), shown);
        // The two damage numbers share one text box: 3 and 7 show as "3-7".
        if (WTextBox* const damage = TextIn('dmdp', shown))
            damage->SetTextA((std::to_string(card.Damage[0]) + "-" + std::to_string(card.Damage[1])).c_str());
    }
    SetIntText('ucdp', card.CPCost, shown);
    // The kind text is looked up in the dialog, not in the shown pane, so both kinds of card write
    // the same box: a spell its fixed label, a troop its race with the unit type on the line
    // below.
    if (WTextBox* const kind = TextIn('spdt', pane.dialog))
    {
        std::u16string text;
        if (spell)
        {
            gTextDatabase.Localize("$.General.Stats.Spell", text);
        }
        else
        {
            std::u16string race;
            std::u16string unitType;
            GetRaceLabel(card, race);
            GetUnitTypeLabel(card, unitType, u", ");
            text = race + u"\n" + unitType;
        }
        kind->SetTextW(text.c_str());
    }
    const RarityLook rarity = RarityOf(card.rarity, card.tierCode);
    SetKeyText('rard', rarity.key, shown);
    // The frame is redone for each card; only the background depends on the comparison. It is made
    // in 64 bits so that -1 differs from every mask held as an unsigned 32-bit number, and the
    // first card gets its background.
    ShowCardLook(pane.dialog, card, previousFactions != static_cast<int64_t>(card.factions));
    // Without holdings the five counts keep the text they had, so a dialog that shows them has to
    // pass holdings for each card.
    if (holdings != nullptr)
    {
        SetIntText('dtot', holdings->GetTotal(card.Type), pane.dialog);
        SetIntText('dava', holdings->GetUnassigned(card.Type), pane.dialog);
        SetIntText('dass', holdings->GetAssigned(card.Type), pane.dialog);
        SetIntText('dbou', holdings->GetBound(card.Type), pane.dialog);
        SetIntText('ddea', holdings->GetDead(card.Type), pane.dialog);
    }
    if (pane.viewer != nullptr)
        pane.viewer->ShowUnit(&card);
}
} // namespace cardinfo
