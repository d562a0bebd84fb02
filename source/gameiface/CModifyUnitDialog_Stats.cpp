// What the unit sheet shows: the spell or troop pane with the stats, their colours and tooltips,
// the weapon and armour slots, and the card, command point and size figures.
#include "source/gameiface/CModifyUnitDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "source/game/CNation.h"
#include "source/game/GameLabels.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/gameiface/UnitStatRows.h"
#include "source/gameiface/UnitStatText.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/DomainServerValues.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using unitstats::kItemColour;
using unitstats::kPenaltyColour;
using unitstats::Stat;
using unitstats::Tooltip;

// Ties one bit of a card's flagsTroops to the text key of an item type. FillSlot scans these
// entries in table order and stops at the first match, so the order decides which type a card with
// several bits shows.
struct TypeName
{
    uint32_t bit;
    const char* key;
};
// Together these bits make up 0x2503BF00, the weapon mask in FillSlot, so a new entry needs its
// bit in that mask too. The order is not numeric: a card with 0x1000 and 0x800 gets the Mace text,
// because that entry comes before Polearm.
constexpr TypeName kWeaponTypes[] = {
    {0x100, "$General.Items.Types.Sword"},     {0x200, "$General.Items.Types.Spear"},
    {0x400, "$General.Items.Types.Bow"},       {0x1000, "$General.Items.Types.Mace"},
    {0x2000, "$General.Items.Types.Axe"},      {0x8000, "$General.Items.Types.Staff"},
    {0x10000, "$General.Items.Types.Lance"},   {0x20000, "$General.Items.Types.Gun"},
    {0x800, "$General.Items.Types.Polearm"},   {0x1000000, "$General.Items.Types.Crossbow"},
    {0x4000000, "$General.Items.Types.Charm"}, {0x20000000, "$General.Items.Types.Siege Gear"},
};
// These six bits add up to FillSlot's armour mask, 0x100040F0. A bit listed here but absent from
// the mask would still lead to the "Cannot Equip" text.
constexpr TypeName kArmourTypes[] = {
    {0x10, "$General.Items.Types.Cloth"}, {0x20, "$General.Items.Types.Leather"},
    {0x40, "$General.Items.Types.Chain"}, {0x80, "$General.Items.Types.Plate"},
    {0x4000, "$General.Items.Types.Ward"}, {0x10000000, "$General.Items.Types.Plating"},
};
constexpr uint32_t kRangedFlag = 4;

std::u16string Wide(const char* text) { return NetUtf8ToWide(text != nullptr ? text : ""); }

// Formats one number with a printf pattern. The buffer holds 63 characters and the terminator, and
// snprintf cuts off anything longer.
std::u16string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return Wide(text);
}

std::u16string Escape(uint32_t colour) { return WFont2d::ColorCodeW(&colour); }

WTextBox* Box(WGraphicGroup* where, int32_t id) { return FindIn<WTextBox>(where, id); }

// A layout without this text box is tolerated: the lookup gives null and the text is dropped.
void SetText(WGraphicGroup* where, int32_t id, const std::u16string& text)
{
    if (WTextBox* const box = Box(where, id))
        box->SetTextW(text.c_str());
}

// Switching the highlight off matters as much as switching it on. The boxes outlive a refresh, so
// a stat that loses its bonus would otherwise keep its earlier colour.
void SetColour(WTextBox* box, bool coloured, uint32_t colour)
{
    if (box == nullptr)
        return;
    box->SetHighlightColor(colour);
    box->SetUseHighlight(coloured);
}

} // namespace

// Rebuilds the whole sheet from the unit record and mUnitSize, the size chosen here. The null
// checks at the top are what let FillSlot and FillTroop dereference Unit() and mCard without
// testing them, so call those helpers through this method.
void CModifyUnitDialog::RefreshStats()
{
    const UnitInfo* const unit = Unit();
    if (unit == nullptr || mCard == nullptr || mNation == nullptr)
        return;
    // The recorded troops count as available again before the chosen size is taken off. With 10
    // unassigned cards, a recorded size of 5 and a chosen size of 8, the sheet shows 10 + 5 - 8 =
    // 7 remaining.
    const int32_t remaining = mNation->GetNation()->mCards.GetUnassigned(unit->cardType) + unit->troopCount - mUnitSize;
    int32_t unitCP = 0;
    if (IsSpell())
        FillSpell(unitCP);
    else
        FillTroop(unitCP);
    // Has to come last, because the command point texts need the unitCP that the spell or troop
    // branch has just worked out.
    FillCommon(unitCP, remaining);
}

// Hides the troop pane and shows the spell pane, the reverse of FillTroop, then fills in the
// values for the chosen rank. It hands the spell's command points back through unitCP.
void CModifyUnitDialog::FillSpell(int32_t& unitCP)
{
    LogMessage("Spell\n");
    if (WGraphic* const troop = FindChildByID('Tsci'))
        troop->SetVisible(false);
    auto* const pane = dynamic_cast<WGraphicGroup*>(FindChildByID('Ssci'));
    WASSERT_TEXT(pane != nullptr, "infoPane");
    if (pane != nullptr)
        dynamic_cast<WGraphic*>(pane)->SetVisible(true);
    const SpellRankValues held(*mCard, mUnitSize);
    // The first rank costs the card's CPCost and each further rank adds 1. A CPCost of 10 at rank
    // 3 gives 10 + 2 = 12 plus the upkeep; the max keeps a size of 0 from costing less than rank
    // 1.
    unitCP = mCard->CPCost + std::max(mUnitSize - 1, 0) + CNation::kUnitUpkeep;
    SetTextboxInt(this, 'swud', held.coolUp, pane);
    SetTextboxInt(this, 'sdud', held.duration, pane);
    SetTextboxInt(this, 'saed', held.area, pane);
    SetText(pane, 'sdid', Wide(held.effect));
    SetTextboxInt(this, 'scpd', mCard->CPCost, pane);
    SetTextboxInt(this, 'sgfd', static_cast<int32_t>(held.cost), pane);
    std::u16string each;
    // The 1 in this text states the price of a further rank and has to agree with the sum for
    // unitCP above.
    gTextDatabase.LocalizeWithParams("$Gui.Army Management.Modify Unit.CP Each Rank", each,
                                     {CTextParam("cp", CParamValue::FromInt(1))});
    SetText(this, 'vald', each);
    SetText(this, 'spdt', itemdisplay::Localised("$.General.Stats.Spell"));
}

// Fills one equipment slot and ends in one of three ways: the card cannot use such items, a valid
// item is shown and its bonuses are added to effects, or the slot is empty and names a type it can
// take. Only the second way changes effects.
void CModifyUnitDialog::FillSlot(bool weapon, float (&effects)[10])
{
    const UnitInfo& unit = *Unit();
    WSprite* const* const icons = weapon ? mWeaponIcon : mArmorIcon;
    const int32_t textId = weapon ? 'weap' : 'armr';
    // The mask joins the bits of the matching type table. Once a card passes the test below, the
    // search for the empty slot's text is sure to find an entry.
    const uint32_t mask = weapon ? 0x2503BF00u : 0x100040F0u;
    if ((mCard->flagsTroops & mask) == 0)
    {
        if (WGraphic* const button = FindChildByID(weapon ? 'wpbt' : 'arbt'))
            button->SetEnabled(false);
        SetText(this, textId, itemdisplay::Localised(weapon ? "$Gui.Items.Cannot Equip Weapon" : "$Gui.Items.Cannot Equip Armor"));
        for (int i = 0; i < 3; ++i)
            if (icons[i] != nullptr)
                icons[i]->SetVisible(false);
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (icons[i] != nullptr)
            icons[i]->Reset();
    const int16_t* const slot = weapon ? unit.weapon : unit.armour;
    // The first three values of the slot identify the item's parts, and the fourth goes separately
    // to GetItemText. The casts turn the signed stored values into unsigned ids, so a stored -1
    // becomes 65535.
    const Item item{static_cast<uint16_t>(slot[0]), static_cast<uint16_t>(slot[1]), static_cast<uint16_t>(slot[2])};
    // An item the manager rejects is treated like an empty slot: it gets the "Can Equip" text,
    // hidden icons and no bonuses.
    if (item.mMaterial != kItemNoId && gItemManager != nullptr && gItemManager->IsValidItem(item))
    {
        SetText(this, textId, u"");
        const auto images = weapon ? gItemManager->GetWeaponComponentImages(item) : gItemManager->GetArmorComponentImages(item);
        // Images and icons share one index order, so part i of the item lands on icon i. A part
        // without an image does not stop its icon from being made visible.
        for (int i = 0; i < 3; ++i)
            if (icons[i] != nullptr)
            {
                if (images[static_cast<size_t>(i)] != nullptr)
                    icons[i]->SetImage(images[static_cast<size_t>(i)], false, true);
                icons[i]->SetVisible(true);
            }
        ItemText text;
        float values[NUM_ITEM_EFFECTS] = {};
        gItemManager->GetItemText(item, static_cast<uint16_t>(slot[3]), text, true, values, u"\n", &kItemColour);
        std::u16string type;
        if (text.mMaterial != nullptr)
            CItemManager::GetItemTypeText(*text.mMaterial, type);
        // Puts the name, level and type on separate lines, then a blank line and the effect text.
        // Without material data the type line stays empty. Only the material icon receives this
        // tooltip.
        const std::u16string tooltip = std::u16string(text.mName) + u"\n" + itemdisplay::Localised("$General.Common.Level") +
                                       u" " + Wide(std::to_string(CItemManager::ComputeComponentScore(text)).c_str()) +
                                       u"\n" + type + u"\n\n" + text.mText;
        if (icons[kItemMaterial] != nullptr)
            icons[kItemMaterial]->SetHelpText(tooltip.c_str(), true);
        // The slot's totals are the item's effect values (base and bonus) per effect slot.
        const float* const totals = weapon ? unit.weaponTotals : unit.armourTotals;
        // Adds instead of assigning, because FillTroop passes the same array for the weapon and
        // then the armour. A weapon total of 0.10 and an armour total of 0.05 in one effect slot
        // leave 0.15 there.
        for (int e = 0; e < NUM_ITEM_EFFECTS; ++e)
            effects[e] += totals[e];
        return;
    }
    const TypeName* first = nullptr;
    // The two tables differ in length and so in type; the spans give both sides of the conditional
    // one common type to loop over.
    for (const TypeName& entry : weapon ? std::span<const TypeName>(kWeaponTypes) : std::span<const TypeName>(kArmourTypes))
        if ((mCard->flagsTroops & entry.bit) != 0)
        {
            first = &entry;
            break;
        }
    std::u16string line;
    // The parameter is built from a view of the localised text, not from a named string. Keep the
    // lookup inside this statement, since a temporary string would be gone once the statement
    // ends.
    gTextDatabase.LocalizeWithParams("$Gui.Items.Can Equip", line,
                                     {CTextParam("type", CParamValue(std::u16string_view(
                                                             itemdisplay::Localised(first != nullptr ? first->key : ""))))});
    SetText(this, textId, line);
    for (int i = 0; i < 3; ++i)
        if (icons[i] != nullptr)
            icons[i]->SetVisible(false);
}

// Collects the bonuses of both slots before the stat rows are filled, since the rows multiply the
// card's values by the summed effects.
void CModifyUnitDialog::FillTroop(int32_t& unitCP)
{
    if (WGraphic* const spell = FindChildByID('Ssci'))
        spell->SetVisible(false);
    auto* const pane = dynamic_cast<WGraphicGroup*>(FindChildByID('Tsci'));
    WASSERT_TEXT(pane != nullptr, "infoPane");
    if (pane != nullptr)
        dynamic_cast<WGraphic*>(pane)->SetVisible(true);
    // Must start at zero because FillSlot adds to it. The helpers take a reference to exactly ten
    // floats, so this compiles only while NUM_ITEM_EFFECTS is 10.
    float effects[NUM_ITEM_EFFECTS] = {};
    FillSlot(true, effects);
    FillSlot(false, effects);
    // Troops pay the full card cost per head, unlike spell ranks: a CPCost of 3 with 10 troops
    // gives 30 plus the upkeep.
    unitCP = mCard->CPCost * mUnitSize + CNation::kUnitUpkeep;
    FillStatRows(*Unit(), effects);
}

// Splits each stat into base, level bonus and item bonus, and writes total, colour and, for most
// rows, a tooltip from those parts. The numbers passed as slot are indexes into effects and must
// keep the order in which the unit's totals are stored.
void CModifyUnitDialog::FillStatRows(const UnitInfo& unit, const float (&effects)[10])
{
    auto* const pane = dynamic_cast<WGraphicGroup*>(FindChildByID('Tsci'));
    // Each level is worth 5 percent of the base. The stored level counts from 0, so a new unit has
    // no level bonus.
    const float levelFactor = static_cast<float>(unit.level) * 0.05f;
    // Both bonuses are taken from the base and do not compound. A base of 50 at stored level 4
    // with an effect of 0.1 yields the parts 50, 10 and 5.
    const auto stat = [&](float base, int slot, bool withLevel) {
        return Stat{base, withLevel ? base * levelFactor : 0.0f, base * effects[slot]};
    };
    struct Row
    {
        int32_t id;
        const char* title;
        Stat stat;
        bool withLevel;
    };
    // The flag at the end of a row repeats the one given to stat, because Colour needs it again
    // later; the two must agree. Movement speed gets no level bonus, so both of its flags are
    // false.
    const Row rows[] = {
        {'fatd', "$.General.Common.Stamina", stat(static_cast<float>(mCard->Fatigue), 3, true), true},
        {'mord', "$.General.Common.Morale", stat(static_cast<float>(mCard->Morale), 2, true), true},
        {'atdp', "$.General.Common.Attack Rating", stat(static_cast<float>(mCard->AttackRating), 0, true), true},
        {'dedp', "$.General.Common.Defense Rating", stat(static_cast<float>(mCard->DefenseRating), 1, true), true},
        {'movd', "$.General.Common.Movement Speed", stat(static_cast<float>(mCard->MovementSpeed), 5, false), false},
    };
    // Hit points: whole numbers.
    const Stat hitPoints = stat(static_cast<float>(mCard->HitPoints), 4, true);
    if (WTextBox* const box = Box(pane, 'hpdp'))
    {
        // The cast cuts the fraction off and does not round: 107.9 is shown as 107.
        box->SetTextA(std::to_string(static_cast<int32_t>(hitPoints.Total())).c_str());
        const uint32_t colour = hitPoints.Colour(true);
        // A colour of 0 means there is nothing to highlight, here and in the rows below.
        SetColour(box, colour != 0, colour);
        box->SetHelpText(Tooltip(itemdisplay::Localised("$General.Common.Hitpoints"), hitPoints, true).c_str(), true);
    }
    for (const Row& row : rows)
        if (WTextBox* const box = SetStatText(this, row.id, row.stat.Total(), pane))
        {
            const uint32_t colour = row.stat.Colour(row.withLevel);
            SetColour(box, colour != 0, colour);
            box->SetHelpText(Tooltip(itemdisplay::Localised(row.title), row.stat, false).c_str(), true);
        }
    // Damage: both ends, coloured by the minimum's bonus.
    const Stat low = stat(static_cast<float>(mCard->Damage[0]), 8, false);
    const Stat high = stat(static_cast<float>(mCard->Damage[1]), 8, false);
    if (WTextBox* const box = Box(pane, 'dmdp'))
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.1f-%.1f", static_cast<double>(low.Total()), static_cast<double>(high.Total()));
        box->SetTextA(text);
        const uint32_t colour = low.Colour(false);
        SetColour(box, colour != 0, colour);
        std::u16string tip = itemdisplay::Localised("$Gui.Army Management.Damage Description") + u"\n\n" +
                             itemdisplay::Localised("$General.Common.Base") + u": " + Format("%.1f", low.base) + u"-" +
                             Format("%.1f", high.base);
        // The item line appears only when the minimum has a bonus. It opens with the colour code
        // and closes with the reset code, so that later text is not coloured as well.
        if (low.item != 0.0f)
            tip += u"\n" + Escape(colour) + itemdisplay::Localised("$General.Common.Item") + u": " +
                   Format("%+.1f", low.item) + u"-" + Format("%.1f", high.item) + WFont2d::ColorResetCodeW();
        box->SetHelpText(tip.c_str(), true);
    }
    // Range: a stat of ranged cards; melee cards show their reach as it is.
    if ((mCard->flagsTroops & kRangedFlag) != 0)
    {
        const Stat range = stat(static_cast<float>(mCard->AttackRange), 6, false);
        if (WTextBox* const box = SetStatText(this, 'rand', range.Total(), pane))
        {
            SetColour(box, range.Colour(false) != 0, range.Colour(false));
            box->SetHelpText(Tooltip(itemdisplay::Localised("$.General.Common.Range"), range, false).c_str(), true);
        }
    }
    else if (WTextBox* const box = Box(pane, 'rand'))
    {
        box->SetTextA(std::to_string(mCard->AttackRange).c_str());
        SetColour(box, false, 0);
    }
    const Stat rate = stat(cardinfo::AttackRate(*mCard), 7, false);
    if (WTextBox* const box = Box(pane, 'aprd'))
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(rate.Total()));
        box->SetTextA(text);
        SetColour(box, rate.Colour(false) != 0, rate.Colour(false));
        box->SetHelpText(Tooltip(itemdisplay::Localised("$.General.Common.Attacks Per Second"), rate, false).c_str(), true);
    }
    // Shown as a whole number with the fraction cut off, like hit points.
    const Stat area = stat(static_cast<float>(mCard->AreaEffect), 9, false);
    if (WTextBox* const box = Box(pane, 'ared'))
    {
        box->SetTextA(std::to_string(static_cast<int32_t>(area.Total())).c_str());
        SetColour(box, area.Colour(false) != 0, area.Colour(false));
    }
    const std::u16string levelLabel = itemdisplay::Localised("$General.Common.Level");
    // The stored level starts at 0 and players see it from 1, hence the added 1.
    SetText(this, 'levd', levelLabel + u" " + Wide(std::to_string(unit.level + 1).c_str()));
    SetTextboxInt(this, 'ucdp', mCard->CPCost, pane);
    SetText(this, 'vald', Wide(std::to_string(mCard->CPCost).c_str()) + u" " + itemdisplay::Localised("$General.Common.CP Each"));
    std::u16string race;
    std::u16string type;
    GetRaceLabel(*mCard, race);
    GetUnitTypeLabel(*mCard, type, u"\n");
    SetText(this, 'spdt', race + u"\n" + type);
    if (Box(pane, 'sdid') != nullptr)
        SetText(pane, 'sdid', Wide(mCard->displayEffectText.Get()));
    // Experience towards the next level.
    const int32_t maxLevel = gDomainServerValues != nullptr ? gDomainServerValues->UnitMaxLevel : MAX_PLAYER_LEVELS;
    // The cap keeps the lookup within the level limit. At the top level next and start are the
    // same figure, so the bar below gets a range of 0.
    const int32_t next = GetUnitXPForLevel(std::min(unit.level + 1, maxLevel));
    const int32_t start = GetUnitXPForLevel(std::max(unit.level, 0));
    // The 64-bit copy lets experience be limited to next before it is narrowed to 32 bits for the
    // bar.
    const auto xp = static_cast<int64_t>(unit.experience);
    if (auto* const bar = dynamic_cast<WFillBar*>(FindChildByID('expb')))
        bar->SetValues(std::max(next - start, 0),
                       static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(xp, next) - start, 0)), false);
    // This text shows the experience without the bar's limits, so it can read 400/250 while the
    // bar is full.
    SetText(this, 'expd', Wide((std::to_string(xp) + "/" + std::to_string(next) + " ").c_str()) +
                              itemdisplay::Localised("$General.Common.XP"));
}

// Writes the figures that spells and troops share. It expects unitCP and remaining to be worked
// out for the current mUnitSize, and it picks the pane by the same spell test as RefreshStats.
void CModifyUnitDialog::FillCommon(int32_t unitCP, int32_t remaining)
{
    SetText(this, 'nmtx', itemdisplay::Localised(mCard->name.Get() != nullptr ? mCard->name.Get() : ""));
    std::u16string text;
    gTextDatabase.LocalizeWithParams("$General.Common.Num CP", text, {CTextParam("number", CParamValue::FromInt(unitCP))});
    SetText(this, 'cpcd', text);
    auto* const pane = dynamic_cast<WGraphicGroup*>(FindChildByID(IsSpell() ? 'Ssci' : 'Tsci'));
    const cardinfo::RarityLook rarity = cardinfo::RarityOf(mCard->rarity, mCard->tierCode);
    SetText(pane, 'rard', rarity.key != nullptr && rarity.key[0] != '\0' ? itemdisplay::Localised(rarity.key) : u"");
    cardinfo::ShowCardLook(this, *mCard);
    text.clear();
    gTextDatabase.LocalizeWithParams("$General.Common.Num Remaining", text,
                                     {CTextParam("number", CParamValue::FromInt(remaining))});
    SetText(this, 'avad', text);
    SetText(this, 'trud', Wide((std::to_string(mUnitSize) + "/" + std::to_string(mMaxUnitSize)).c_str()));
    // Adds this unit's cost to mOtherUnitsCP, so that field must leave this unit out or it would
    // be counted twice. Others at 120, this unit at 35 and 200 available read as 155/200.
    SetText(this, 'arCP', Wide((std::to_string(mOtherUnitsCP + unitCP) + "/" + std::to_string(mCommandPoints) + " ").c_str()) +
                              itemdisplay::Localised("$General.Common.CP"));
}
