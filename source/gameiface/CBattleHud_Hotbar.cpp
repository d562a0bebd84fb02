// The battle HUD's unit hotbar and unit hover box.
#include "source/gameiface/CBattleHud.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "source/ai/CUnitAI.h"
#include "source/game/CVeskBattle.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/graphics/TroopGfxInfo.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace
{
// The cell's icon: the picture of the troop type's graphics record (the boss records for a boss
// unit); a summoned unit shows its second frame. Without a record the icon stays empty.
void ShowUnitIcon(WGraphic2D* cell, int32_t troopType, const CUnitAI& unit)
{
    auto* icon = dynamic_cast<WSprite*>(CBattleHud::FindInCell(cell, 'crdi'));
    WASSERT_TEXT(icon != nullptr, "ImgBox");
    // Without the unit display there are no graphics records to search, so the icon keeps whatever
    // picture the layout gave it.
    if (!icon || !gUnitDisplay)
        return;
    const auto type = static_cast<uint32_t>(troopType);
    const TroopGfxInfo* info =
        unit.IsFromBossList() ? gUnitDisplay->FindBossGraphicsInfo(type) : gUnitDisplay->FindGraphicsInfo(type);
    // Emptied before the lookup is checked, so a type without a record leaves a blank icon instead
    // of an unrelated picture.
    icon->Reset();
    if (!info || !info->picture.Get())
    {
        LogMessage("Cannot find an icon entry for %d\n", troopType);
        return;
    }
    icon->LoadImage(info->picture.Get());
    // The frame count is tested because a picture with one frame has no frame 1 to switch to; such
    // a summon keeps its first frame.
    if (unit.IsSummoned() && icon->GetFrameCount() > 1)
        icon->SetFrame(1);
}

// The troop count and the health bar of a unit's cell.
void ShowUnitFigures(WGraphic2D* cell, const CUnitAI& unit)
{
    if (auto* count = dynamic_cast<WTextBox*>(CBattleHud::FindInCell(cell, 'cdrq')))
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", unit.GetTroopsAlive());
        count->SetTextA(text);
    }
    else
        WASSERT_TEXT(false, "cardQty");
    if (auto* bar = dynamic_cast<WFillBar*>(CBattleHud::FindInCell(cell, 'cdfb')))
    {
        float hitPoints = 0.0f;
        float troops = 0.0f;
        // Both results are fractions, scaled by 100 below to match the 100 in slot 0. A unit with
        // half its troops left puts 50 in slot 1.
        unit.GetHealthFractions(hitPoints, troops);
        bar->SetVisible(true);
        bar->SetFillValue(0, 100.0f, false);
        bar->SetFillValue(1, troops * 100.0f, false);
        bar->SetFillValue(2, hitPoints * 100.0f, false);
    }
}

// A spell's cooldown in whole seconds (its rank's, else its card's) and the part still to run.
std::pair<int32_t, int32_t> SpellCooldown(CUnitAI& unit)
{
    const SpellRank* rank = CBattleHud::RankEntryOf(unit);
    // A rank entry wins even when its cooldown is 0; the card's value counts only for a unit
    // without an entry.
    const int32_t total = rank ? rank->cooldown : unit.GetCard().cooldown;
    // The stat holds the time already run, so it is subtracted from the total. The cast drops the
    // fraction: a total of 30 with 12.5 run gives 17.5, stored as 17.
    const auto left = static_cast<int32_t>(static_cast<float>(total) - unit.GetStats().cooldown);
    // The upper bound is raised to at least 0 because std::clamp needs its bounds in order; a
    // negative total would break that.
    return {total, std::clamp(left, 0, std::max(total, 0))};
}

// A spell's cell: no troop count, the bar counts the cooldown down in yellow.
void ShowSpellCooldown(WGraphic2D* cell, CUnitAI& unit, bool rebuild)
{
    auto* bar = dynamic_cast<WFillBar*>(CBattleHud::FindInCell(cell, 'cdfb'));
    if (!bar)
        return;
    const auto [total, left] = SpellCooldown(unit);
    // The full length, the colour and the cleared slot 1 are written only when the cell is built.
    // The periodic refresh passes false and moves slot 2 alone.
    if (rebuild)
    {
        bar->SetVisible(true);
        bar->SetFillValue(1, 0.0f, false);
        const uint32_t yellow = BattleHudColour(255, 255, 196, 0);
        bar->SetFillColour(2, &yellow);
        bar->SetFillValue(0, static_cast<float>(total * 100), false);
    }
    // Uses the same factor of 100 as slot 0, so the filled part is left over total: 15 of 30
    // seconds gives 1500 of 3000, half the bar.
    bar->SetFillValue(2, static_cast<float>(left * 100), false);
}

// A spell's help text: rank, command points, name, favour cost and description.
std::u16string SpellHelp(CUnitAI& unit)
{
    const CARDDEF& card = unit.GetCard();
    const SpellRank* rank = CBattleHud::RankEntryOf(unit);
    std::u16string name;
    gTextDatabase.Localize(card.name.Get() ? card.name.Get() : "", name);
    const char* descriptionKey = CBattleHud::DescriptionKeyOf(unit);
    std::u16string description;
    gTextDatabase.Localize(descriptionKey ? descriptionKey : "", description);
    // A rank cost of -1 or less means the rank sets none and the card's cost applies. A rank cost
    // of 0 is a real value and is shown as 0.
    const float cost = rank && rank->gfCost > -1.0f ? rank->gfCost : card.gfCost;
    CTextParamList params;
    // Ranks count from 0 in the code and from 1 on screen, so rank 0 is shown as 1. The unit cells
    // and the hover box add the same 1.
    params.emplace_back("rank", CParamValue::FromInt(unit.GetEffectiveRank() + 1));
    params.emplace_back("cp", CParamValue::FromInt(unit.GetCpUsage()));
    params.emplace_back("spellname", CParamValue(std::u16string_view(name)));
    params.emplace_back("cost", CParamValue::FromInt(static_cast<int32_t>(cost)));
    params.emplace_back("description", CParamValue(std::u16string_view(description)));
    std::u16string help;
    gTextDatabase.LocalizeWithParams("$Gui.Battle.Hotbar.Spell Description", help, params);
    return help;
}

// "m:ss" of a countdown in whole seconds.
std::string CountdownText(int32_t seconds)
{
    char text[24];
    // Minutes and the remainder: 125 seconds gives 125 / 60 = 2 and 125 % 60 = 5, written "2:05".
    // Both callers pass at least 1 second.
    std::snprintf(text, sizeof(text), "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

// A unit still waiting to act (a summon's running time) shows its countdown over a grey icon;
// the last second shows nothing.
void ShowActivationTimer(WGraphic2D* cell, const CUnitAI& unit)
{
    auto* timer = dynamic_cast<WTextBox*>(CBattleHud::FindInCell(cell, 'TIME'));
    auto* icon = dynamic_cast<WGraphic2D*>(CBattleHud::FindInCell(cell, 'crdi'));
    // A cell without a timer box leaves here before its icon is touched, so the colour set by
    // ShowHitFlash stays.
    if (!timer)
        return;
    // Truncated, so 1.9 still shows "0:01" while 0.9 becomes 0 and takes the branch that clears
    // the text and restores white.
    const auto seconds = static_cast<int32_t>(unit.GetReviveTimer());
    if (seconds < 1)
    {
        if (icon)
            icon->SetColor(BattleHudColour(255, 255, 255, 255));
        timer->SetTextA("");
        return;
    }
    if (icon)
        icon->SetColor(BattleHudColour(255, 128, 128, 128));
    timer->SetTextA(CountdownText(seconds).c_str());
}

// The 'TIME' box a cell gets when its unit has a countdown running.
void AddActivationTimer(WGraphic2D* cell, const CUnitAI& unit)
{
    auto* group = dynamic_cast<WGraphicGroup*>(cell);
    const auto seconds = static_cast<int32_t>(unit.GetReviveTimer());
    if (!group || seconds <= 0)
        return;
    auto* timer = new WTextBox(group);
    // No pointer to the box is kept. ShowActivationTimer finds it again in the cell through this
    // ID, so the two must use the same one.
    timer->SetID(static_cast<int>('TIME'));
    timer->SetFont(WFontManager2d::GetInstance()->GetFont(CBattleHud::kHotbarTimerFont));
    timer->SetAlignment(4);
    timer->SetColor(BattleHudColour(255, 255, 255, 255));
    timer->SetScale(1.0f, 1.0f);
    timer->SetRect(0.0f, 0.0f, 50.0f, 50.0f);
    timer->SetTextA(CountdownText(seconds).c_str());
}

// The icon pulses between white and red while the unit's hit flash runs.
void ShowHitFlash(WGraphic2D* cell, const CUnitAI& unit)
{
    auto* icon = dynamic_cast<WGraphic2D*>(CBattleHud::FindInCell(cell, 'crdi'));
    if (!icon)
        return;
    if (unit.GetPulseTimer() > 0.0f)
    {
        // The phase counts in whole turns, and the factor is two pi. Phase 0.25 gives a wave of 1,
        // level 255 and white; phase 0.75 gives -1, level 0 and full red; phase 0 gives 127,
        // halfway.
        const float wave = std::sin(unit.GetPulsePhase() * 6.2831855f);
        const auto level = static_cast<uint8_t>((wave + 1.0f) * 255.0f * 0.5f);
        icon->SetColor(BattleHudColour(255, 255, level, level));
    }
    else
        icon->SetColor(BattleHudColour(255, 255, 255, 255));
}

// A hover line from a text key with whole-number parameters, ended by "\n".
void AppendHoverLine(std::u16string& text, const char* key,
                     std::initializer_list<std::pair<const char*, int32_t>> values = {})
{
    CTextParamList params;
    for (const auto& [name, value] : values)
        params.emplace_back(name, CParamValue::FromInt(value));
    std::u16string line;
    gTextDatabase.LocalizeWithParams(key, line, params);
    text += line;
    text += u"\n";
}
} // namespace

// Gives the speed shown in the hover box, with charge and fatigue applied. For a speed factor of
// 1, movement speed 50, charging, and fatigue 25 of 100: 50 * 1.6 = 80, the ratio 0.25 maps to
// 0.85, and the result is 68.
float CBattleHud::HoverSpeed(const CUnitAI& unit)
{
    const UnitStats& stats = unit.GetStats();
    float speed = stats.speedFactor * stats.movementSpeed * (unit.IsCharging() ? 1.6f : 1.0f);
    // A unit without a fatigue maximum gets ratio 1, which avoids a division by zero and means no
    // slowdown. The speed factor also scales the ratio, so it can move a unit into another fatigue
    // step.
    const float ratio = stats.fatigueMax > 0.0f ? stats.fatigue / stats.fatigueMax * stats.speedFactor : 1.0f;
    return speed * FatigueSpeedFactor(ratio);
}

// Collects the lines in display order, each helper working on the same string. The bonus numbers
// are fixed here and only fill the text; they are not read from the unit.
std::u16string CBattleHud::HoverLines(CUnitAI& unit)
{
    std::u16string text;
    unit.GetWeaponText(text);
    unit.GetArmorText(text);
    // The 60 is the percentage form of the 1.6 charge factor in HoverSpeed. Change both together,
    // or the text and the shown speed will disagree.
    if (unit.IsCharging())
        AppendHoverLine(text, "$Gui.Battle.Unit Hover.Is Charging", {{"speed", 60}});
    // Bit 1 marks a unit that is flanking and bit 2 one that is being flanked. They are tested
    // separately, so a unit can get both lines.
    if ((unit.GetFlankFlags() & 1u) != 0)
        AppendHoverLine(text, "$Gui.Battle.Unit Hover.Is Flanking", {{"ar", 25}, {"dmg", 25}});
    if ((unit.GetFlankFlags() & 2u) != 0)
        AppendHoverLine(text, "$Gui.Battle.Unit Hover.Is Flanked");
    if ((unit.GetMeleeFlags() & 2u) != 0)
        AppendHoverLine(text, "$Gui.Battle.Unit Hover.Is Melee'd", {{"ar", 25}, {"dr", 25}});
    unit.GetHoverText(text);
    unit.GetEffectText(text);
    // Removes the final line break that AppendHoverLine leaves after its text. The test is needed
    // because pop_back on an empty string is undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}

// Rebuilds the whole bar from a unit list: prunes the list, empties the table, then loads one new
// cell per unit. RefreshUnitBarCells afterwards only updates these cells, so a unit added to the
// list appears after the next rebuild.
void CBattleHud::RefreshHotbar(std::vector<BattleUnitListEntry>* list)
{
    // Another list starts at its first page. Refreshing the same list keeps the page the player is
    // on.
    if (list != mHotbarUnits)
    {
        mHotbarUnits = list;
        mHotbarPage = 0;
    }
    // Cleared ahead of the early returns, so that no unit stays linked to a cell when the bar ends
    // up without a rebuild.
    mHotbarCellUnits.clear();
    if (!list || !gUnitsActiveTbl)
        return;
    // This changes the caller's list itself, not a copy. Entries with a null unit stay in it and
    // are skipped by the loop below.
    std::erase_if(*list, [](const BattleUnitListEntry& entry) { return entry.mUnit && entry.mUnit->IsRemoved(); });
    if (!gUnitsActiveTbl->IsEmpty())
        gUnitsActiveTbl->Clear();
    auto* staging = Find<WGraphic2D>('scct');
    if (!staging)
        return;
    const auto count = static_cast<int32_t>(list->size());
    // Rounds up so that a part-filled row still gets a row. If there were 4 columns, 9 entries
    // would give 9 / 4 = 2 plus 1 for the remainder, so 3 rows.
    const int32_t rows = count / kHotbarColumns + (count % kHotbarColumns != 0 ? 1 : 0);
    if (rows == 0)
        return;
    gUnitsActiveTbl->AddColumns(kHotbarColumns);
    gUnitsActiveTbl->AddRows(rows);
    mHotbarLastRow = rows - 1;

    std::u16string levelWord;
    std::u16string pointsWord;
    gTextDatabase.Localize("$.General.Common.Level", levelWord);
    gTextDatabase.Localize("$.General.Common.CP", pointsWord);

    int cellIndex = 0;
    // One page step moves the start by one row of units, since the page is multiplied by the
    // column count. A negative page counts as 0.
    for (size_t i = static_cast<size_t>(std::max(mHotbarPage, 0)) * kHotbarColumns; i < list->size(); ++i)
    {
        CUnitAI* unit = (*list)[i].mUnit;
        if (!unit || unit->IsRemoved())
            continue;
        // The position comes from the count of cells placed, not from the list index, so skipped
        // entries leave no gaps.
        const int column = cellIndex % kHotbarColumns;
        const int row = cellIndex / kHotbarColumns;
        if (row >= rows)
            break;
        WGraphic2D* cell = WMenuScreen::LoadPanes(kHotbarCellLayout, staging, this);
        WASSERT_TEXT(cell != nullptr, "cardItem");
        if (!cell)
            break;
        // The loader puts the new cell under the staging pane. It is taken out there before the
        // table receives it, so it does not sit in two places.
        if (auto* group = dynamic_cast<WGraphicGroup*>(staging))
            group->RemoveChild(cell);
        ShowUnitIcon(cell, unit->GetCard().Type, *unit);
        std::u16string help;
        if (unit->IsSpell())
        {
            if (auto* count = CBattleHud::FindInCell(cell, 'cdrq'))
                count->SetVisible(false);
            ShowSpellCooldown(cell, *unit, true);
            help = SpellHelp(*unit);
        }
        else
        {
            ShowUnitFigures(cell, *unit);
            help = unit->GetWideName();
            char line[64];
            std::snprintf(line, sizeof(line), " %d\n%d ", unit->GetEffectiveRank() + 1, unit->GetCard().CPCost);
            help += u"\n" + levelWord;
            // The buffer holds only digits, spaces and a line break, so each byte can be widened
            // to one UTF-16 unit unchanged.
            for (const char* c = line; *c; ++c)
                help.push_back(static_cast<char16_t>(*c));
            help += pointsWord;
            AddActivationTimer(cell, *unit);
        }
        if (auto* icon = dynamic_cast<WGraphic2D*>(CBattleHud::FindInCell(cell, 'crdi')))
            icon->SetHelpText(help.c_str(), true);
        // New cells start without the selection frame, so a rebuild drops the frames shown before.
        // ShowUnitRow turns them on again.
        if (auto* frame = CBattleHud::FindInCell(cell, 'rctp'))
            frame->SetVisible(false);
        // The columns and rows take the cells' own size.
        mCellWidth = cell->GetWidthf();
        mCellHeight = cell->GetHeightf();
        gUnitsActiveTbl->SetGraphicCell(column, row, cell);
        gUnitsActiveTbl->SetColumnWidth(column, mCellWidth);
        gUnitsActiveTbl->SetRowHeight(row, mCellHeight);
        // Added in the same step as the cell, so entry n of this vector belongs to cell n of the
        // table. ShowUnitRow and RefreshUnitBarCells rely on that to get from a unit to its column
        // and row.
        mHotbarCellUnits.push_back(unit);
        ++cellIndex;
    }
    gUnitsActiveTbl->LayoutCells();
}

// Updates the existing cells in place, without loading or moving any. It walks the units stored by
// RefreshHotbar and uses the list only to check which of them are still present.
void CBattleHud::RefreshUnitBarCells(std::vector<BattleUnitListEntry>* list)
{
    if (!list || !gUnitsActiveTbl || gUnitsActiveTbl->IsEmpty())
        return;
    size_t cellIndex = 0;
    for (CUnitAI* unit : mHotbarCellUnits)
    {
        const int column = static_cast<int>(cellIndex % kHotbarColumns);
        const int row = static_cast<int>(cellIndex / kHotbarColumns);
        // Advanced before the checks that skip a unit; otherwise one skipped unit would shift all
        // later units onto the wrong cells.
        ++cellIndex;
        // A unit that left the list keeps its cell until the next rebuild.
        if (std::none_of(list->begin(), list->end(),
                         [unit](const BattleUnitListEntry& entry) { return entry.mUnit == unit; }))
            continue;
        // Up to here the stored pointer has only been compared. The unit is read only once it was
        // found in the list.
        WGraphic2D* cell = gUnitsActiveTbl->GetCellGraphic(column, row);
        if (!cell || unit->IsRemoved())
            continue;
        // Runs before the timer on purpose: while a countdown is shown, its grey replaces the
        // flash colour on the same icon.
        ShowHitFlash(cell, *unit);
        if (unit->IsSpell())
            ShowSpellCooldown(cell, *unit, false);
        else
        {
            ShowUnitFigures(cell, *unit);
            ShowActivationTimer(cell, *unit);
        }
    }
}

void CBattleHud::ShowUnitRow(const CUnitAI* unit, bool show)
{
    if (!gUnitsActiveTbl)
        return;
    // Compares pointers only and never reads the unit, so a null or unknown unit simply finds no
    // cell.
    const auto at = std::find(mHotbarCellUnits.begin(), mHotbarCellUnits.end(), unit);
    if (at == mHotbarCellUnits.end())
        return;
    const auto index = static_cast<int>(at - mHotbarCellUnits.begin());
    // Reverses the placement made by RefreshHotbar. If there were 4 columns, index 6 would be
    // column 2, row 1.
    if (WGraphic2D* cell = gUnitsActiveTbl->GetCellGraphic(index % kHotbarColumns, index / kHotbarColumns))
        if (auto* frame = CBattleHud::FindInCell(cell, 'rctp'))
            frame->SetVisible(show);
}

void CBattleHud::ShowUnitRows(CUnitAI* const* selection, int count)
{
    // The count is capped at the size of the selection, and empty slots are skipped. Frames of
    // units outside the selection are left as they are.
    for (int i = 0; i < count && i < CVeskBattle::kSelectionSlots; ++i)
        if (selection[i])
            ShowUnitRow(selection[i], true);
}

// The ratio is what is left of the fatigue value, so a lower one is slower. Each bound belongs to
// the slower step: exactly 0.5 gives 0.95, and 0.1 or less gives 0.7.
float CBattleHud::FatigueSpeedFactor(float ratio)
{
    if (ratio > 0.5f)
        return 1.0f;
    if (ratio > 0.4f)
        return 0.95f;
    if (ratio > 0.3f)
        return 0.9f;
    if (ratio > 0.2f)
        return 0.85f;
    if (ratio > 0.1f)
        return 0.8f;
    return 0.7f;
}

void CBattleHud::ShowUnitHover(bool show, int x, int y, CUnitAI* unit)
{
    if (IsCleared() || !mUnitStatusContainer)
        return;
    if (!show || !unit)
    {
        mUnitStatusContainer->SetVisible(false);
        return;
    }
    // A unit the display holds but no longer draws (killed) gets no box.
    if (const UnitDisplayInfo* shown = gUnitDisplay ? gUnitDisplay->GetUnit(unit->GetDisplayHandle()) : nullptr;
        shown && shown->mShown == 0)
        return;
    if (auto* name = Find<WTextBox>('unat'))
    {
        std::u16string cardName;
        gTextDatabase.Localize(unit->GetCard().name.Get() ? unit->GetCard().name.Get() : "", cardName);
        char rank[16];
        std::snprintf(rank, sizeof(rank), " (%d)", unit->GetEffectiveRank() + 1);
        std::u16string text = cardName;
        for (const char* c = rank; *c; ++c)
            text.push_back(static_cast<char16_t>(*c));
        // The unit's own name gets a second line only when it differs from the card's name, so the
        // same name is not shown twice.
        if (unit->GetWideName() != cardName)
            text += u"\n" + unit->GetWideName();
        if (text.size() > 256)
            text.resize(256);
        name->SetTextW(text.c_str());
    }
    if (auto* combat = Find<WTextBox>('unad'))
    {
        const UnitStats& stats = unit->GetStats();
        char text[128];
        // Four lines in a fixed order: hit points, attack, then the defence rating twice, once
        // with the melee bonus and once with the ranged bonus.
        std::snprintf(text, sizeof(text), "%d\n%.1f\n%.1f\n%.1f", static_cast<int16_t>(unit->GetLivingHitPoints()),
                      stats.attackRating, stats.defenseRating + stats.meleeDefenseBonus,
                      stats.defenseRating + stats.rangedDefenseBonus);
        combat->SetTextA(text);
    }
    if (auto* status = Find<WTextBox>('unst'))
    {
        const UnitStats& stats = unit->GetStats();
        const float speed = HoverSpeed(*unit);
        char text[192];
        // Summoned units carry no status number of their own.
        if (unit->GetStatusFlags() != 0 && !unit->IsSummoned())
            std::snprintf(text, sizeof(text), "%u\n%.f/%.f\n%d/%d\n%.f/%.f", unit->GetStatusFlags(), stats.fatigue,
                          stats.fatigueMax, unit->GetLivingHitPoints(), unit->GetStartHitPoints(), speed,
                          stats.movementSpeed);
        else
            std::snprintf(text, sizeof(text), "N/A\n%.f/%.f\n%d/%d\n%.f/%.f", stats.fatigue, stats.fatigueMax,
                          unit->GetLivingHitPoints(), unit->GetStartHitPoints(), speed, stats.movementSpeed);
        status->SetTextA(text);
    }
    auto* lines = Find<WTextBox>('uset');
    // The text has to be set before the height is worked out, because CountLines measures what the
    // box holds.
    if (lines)
        lines->SetTextW(HoverLines(*unit).c_str());
    // The box ends one pixel inside the screen.
    const float width = mUnitStatusContainer->GetWidthf();
    float height = mUnitStatusContainer->GetHeightf();
    // The box grows with its text: lines starting at 90, with 5 lines of 12 pixels, give 90 + 8 +
    // 60 = 158. Without the text box the current height stays.
    if (lines)
        height = lines->GetYf() + 8.0f + static_cast<float>(lines->CountLines() * lines->GetTextHeight(true));
    float left = static_cast<float>(std::max(x, 0));
    float top = static_cast<float>(std::max(y, 0));
    // On a screen 1024 wide a box of 200 may start below 824. At 900 it is moved to 1024 - 200 - 1
    // = 823.
    if (left >= GetWidthf() - width)
        left = GetWidthf() - width - 1.0f;
    if (top >= GetHeightf() - height)
        top = GetHeightf() - height - 1.0f;
    mUnitStatusContainer->SetRect(left, top, width, height);
    mUnitStatusContainer->SetVisible(true);
}
