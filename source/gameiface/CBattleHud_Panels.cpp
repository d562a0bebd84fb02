// The battle HUD's command panels, special button and bar, formation, hold-ground and building
// buttons, and the side panel's players.
#include "source/gameiface/CBattleHud.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/BattlePlayerRecord.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CUnitAI.h"
#include "source/game/CVeskBattle.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/gameiface/CBtlHud_CmdCur.h"
#include "source/gameiface/CBtlHud_CmdRes.h"
#include "source/gameiface/CBtlHud_CmdSpell.h"
#include "source/gameiface/CHud_Side.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/SaturatingInt.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Stands in for each card special and for a script special that names no image of its own.
constexpr const char* kSpecialImage = "gui/general/battle_special";
constexpr int kBuildingButtons = 6;
constexpr uint32_t kTypePeasantMilitia = 16;
// Both ends are included, so types 28, 29, 30 and 31 get the gatehouse button.
constexpr uint32_t kTypeGatehouseFirst = 28;
constexpr uint32_t kTypeGatehouseLast = 31;

// A null panel is skipped, which lets SetCommandPanel switch its panels without checking each one.
void ShowPanel(WMenuScreen* panel, bool show)
{
    if (panel)
        panel->SetVisible(show);
}

void SetSpecialImage(WSpriteButton& button, const char* image)
{
    button.GetSprite().Reset();
    button.SetImage(image);
}
} // namespace

// Shows at most one of the current unit, spell and building panels and hides the others; a type
// without a case of its own hides all three. The reserve panel is independent of the type and
// follows showReserve alone. For the current unit panel the hotbar, the unit rows and the special
// are refreshed as well.
void CBattleHud::SetCommandPanel(int32_t type, bool showReserve)
{
    if (IsCleared())
        return;
    // Type 5 is not remembered: mCommandPanelType keeps the type set before it, while the switch
    // below still runs on 5.
    if (type != 5)
        mCommandPanelType = type;
    switch (type)
    {
    case kPanelCurrentUnit:
    {
        ShowPanel(mCurrentPanel, true);
        ShowPanel(mSpellPanel, false);
        ShowPanel(mBuildingPanel, false);
        // Without a battle the count is 0, so the panel is shown but its contents are not
        // refreshed.
        const int count = gVeskBattle ? gVeskBattle->GetSelectionCount() : 0;
        if (count <= 0)
            break;
        // Each slot is copied, empty ones as null, because slot 0 is not assumed to be filled. The
        // first unit found decides the hotbar page and is the one whose special is shown.
        CUnitAI* selection[CVeskBattle::kSelectionSlots] = {};
        CUnitAI* first = nullptr;
        for (int i = 0; i < CVeskBattle::kSelectionSlots; ++i)
        {
            selection[i] = gVeskBattle->GetSelected(i);
            if (!first && selection[i])
                first = selection[i];
        }
        // Catches a positive count whose slots all came back null; ShowCurrentUnitSpecial below
        // needs a real unit.
        if (!first)
            break;
        // The page of the row holding the unit, within the pages the hotbar has.
        if (mHotbarUnits)
        {
            const auto at = std::find_if(mHotbarUnits->begin(), mHotbarUnits->end(),
                                         [first](const BattleUnitListEntry& entry) { return entry.mUnit == first; });
            const auto index = static_cast<int32_t>(at - mHotbarUnits->begin());
            // A unit missing from the list leaves the page as it was. If mHotbarLastRow is 3, a
            // unit in row 4 gives page 2. The inner max keeps the upper bound at 0 or more, as
            // std::clamp is undefined when the upper bound lies below the lower one.
            if (at != mHotbarUnits->end())
                mHotbarPage = std::clamp(index / kHotbarColumns, 0, std::max(mHotbarLastRow - 1, 0));
        }
        RefreshHotbar(mHotbarUnits);
        ShowUnitRows(selection, count);
        // The special belongs to one unit, so a selection of several does not set it here.
        if (count == 1)
            ShowCurrentUnitSpecial(*first);
        break;
    }
    case kPanelReserveOnly:
        ShowPanel(mCurrentPanel, false);
        ShowPanel(mSpellPanel, false);
        ShowPanel(mBuildingPanel, false);
        break;
    case kPanelSpell:
        ShowPanel(mCurrentPanel, false);
        ShowPanel(mBuildingPanel, false);
        ShowPanel(mSpellPanel, true);
        break;
    case kPanelBuilding:
        ShowPanel(mCurrentPanel, false);
        ShowPanel(mSpellPanel, false);
        ShowPanel(mBuildingPanel, true);
        // The buttons are set up anew each time this panel is chosen, so they follow the building
        // selected at that moment.
        if (gVeskBattle && gVeskBattle->GetSelectedBuilding())
            SetupBuildingButtons(*gVeskBattle->GetSelectedBuilding());
        break;
    default:
        ShowPanel(mCurrentPanel, false);
        ShowPanel(mSpellPanel, false);
        ShowPanel(mBuildingPanel, false);
        break;
    }
    // Reached from the early breaks above too, since they leave only the switch.
    ShowPanel(mReservePanel, showReserve);
}

// Looks the unit's effective rank up in its card's rank table. With 3 ranks, 0 to 2 give an entry,
// while 3 or a negative rank gives null, as does a card without a table. Callers take null as the
// sign to use the card's own values. The result points into the card's data and is not a copy.
const SpellRank* CBattleHud::RankEntryOf(CUnitAI& unit)
{
    const CARDDEF& card = unit.GetCard();
    const int rank = unit.GetEffectiveRank();
    if (rank < 0 || rank >= card.numSpellRanks || card.spellRanks.IsNull())
        return nullptr;
    return &card.spellRanks[rank];
}

// A rank's own text wins over the card's. The result can still be null if neither has one, so
// callers must check it before localizing.
const char* CBattleHud::DescriptionKeyOf(CUnitAI& unit)
{
    const SpellRank* rank = RankEntryOf(unit);
    if (rank && rank->displayEffectText.Get())
        return rank->displayEffectText.Get();
    return unit.GetCard().displayEffectText.Get();
}

bool CBattleHud::CardHasSpecial(const CARDDEF& card)
{
    // Bit 0 of the second flag word switches a card's special off.
    return !IsSpellCard(card) && (card.flagsTroops & CARDFLG_SPECIAL) != 0 && (card.effectFlags & 1u) == 0;
}

namespace
{
// The special's cooldown in seconds: the rank's, else the card's.
int32_t SpecialCooldownOf(CUnitAI& unit)
{
    // An existing rank entry wins even if its cooldown is 0; the card's value counts only when
    // there is no entry.
    const SpellRank* rank = CBattleHud::RankEntryOf(unit);
    return rank ? rank->cooldown : unit.GetCard().cooldown;
}

// The seconds of the special's cooldown already run, never below 0.
int32_t SpecialCooldownRun(CUnitAI& unit, int32_t cooldown)
{
    // The unit reports the time left, while the bar wants the time run: a cooldown of 30 with 12
    // left gives 18. With 40 left the difference is -10, which is raised to 0.
    return std::max(cooldown - static_cast<int32_t>(unit.GetSpecialCooldown()), 0);
}

// A special script's cooldown on the bar: whole seconds of the total and of the time run. The
// script's numbers may lie past the bar's range.
void ShowScriptCooldown(CUnitAI& unit, WFillBar& bar)
{
    float remaining = 0.0f;
    float total = 0.0f;
    unit.GetCooldown(remaining, total);
    // The time run is subtracted first and cut to whole seconds afterwards: a total of 10.5 with
    // 4.2 remaining puts 10 and 6 on the bar.
    bar.SetValues(TruncateToInt32(total), TruncateToInt32(total - remaining), false);
}
} // namespace

// Fills button, bar and help text for one unit. The card's special is tried first, so a unit that
// also has a special script shows the card's. With neither, both widgets are hidden and the help
// is emptied. Nothing happens unless both widgets exist.
void CBattleHud::ShowCurrentUnitSpecial(CUnitAI& unit)
{
    if (!mSpecialButton || !mSpecialBar)
        return;
    if (CardHasSpecial(unit.GetCard()))
    {
        const int32_t cooldown = SpecialCooldownOf(unit);
        mSpecialButton->SetVisible(true);
        mSpecialBar->SetVisible(true);
        mSpecialBar->SetValues(cooldown, SpecialCooldownRun(unit, cooldown), false);
        SetSpecialImage(*mSpecialButton, kSpecialImage);
        // Stays empty when the unit has no text key, which clears the help left by the unit shown
        // before.
        std::u16string help;
        if (const char* key = DescriptionKeyOf(unit))
            gTextDatabase.Localize(key, help);
        mSpecialButton->SetHelpText(help.c_str(), true);
        return;
    }
    if (unit.HasSpecialScript())
    {
        mSpecialButton->SetVisible(true);
        mSpecialBar->SetVisible(true);
        ShowScriptCooldown(unit, *mSpecialBar);
        char text[256] = {};
        unit.GetDisplayText(text, sizeof(text));
        std::u16string help;
        gTextDatabase.Localize(text, help);
        mSpecialButton->SetHelpText(help.c_str(), true);
        // Zeroed beforehand, so a unit that supplies no image name leaves the first character at 0
        // and the general special picture is used.
        char image[256] = {};
        unit.GetDisplayImage(image, sizeof(image));
        SetSpecialImage(*mSpecialButton, image[0] != '\0' ? image : kSpecialImage);
        return;
    }
    mSpecialButton->SetVisible(false);
    mSpecialBar->SetVisible(false);
    mSpecialButton->SetHelpText("", true);
}

// Changes only whether the button and bar are visible and the button enabled; picture, help and
// bar values stay as ShowCurrentUnitSpecial and RefreshSpecialBar left them. No unit hides both, a
// unit that is not ready shows them with the button disabled, and a ready one shows them only if
// its card or script has a special.
void CBattleHud::ShowUnitSpecial(bool enabled, CUnitAI* unit)
{
    if (!mSpecialButton)
        return;
    // The button is required by this method but the bar is optional, so its null check is kept in
    // one place.
    auto showBar = [this](bool show) {
        if (mSpecialBar)
            mSpecialBar->SetVisible(show);
    };
    if (!unit)
    {
        mSpecialButton->SetVisible(false);
        mSpecialButton->SetEnabled(false);
        showBar(false);
        return;
    }
    if (!enabled)
    {
        mSpecialButton->SetEnabled(false);
        mSpecialButton->SetVisible(true);
        showBar(true);
        return;
    }
    const bool hasSpecial = CardHasSpecial(unit->GetCard()) || unit->HasSpecialScript();
    mSpecialButton->SetVisible(hasSpecial);
    mSpecialButton->SetEnabled(hasSpecial);
    showBar(hasSpecial);
}

// Brings the bar up to date for the unit in slot 0 and leaves the button alone. A unit with
// neither a special script nor a card cooldown above 0 keeps the bar's last values.
void CBattleHud::RefreshSpecialBar()
{
    CUnitAI* unit = gVeskBattle ? gVeskBattle->GetSelected(0) : nullptr;
    if (!unit || !mSpecialBar)
        return;
    if (unit->HasSpecialScript())
    {
        ShowScriptCooldown(*unit, *mSpecialBar);
        return;
    }
    // The card's cooldown decides whether the bar is refreshed, but the total shown may come from
    // the unit's rank.
    if (unit->GetCard().cooldown > 0)
    {
        const int32_t cooldown = SpecialCooldownOf(*unit);
        mSpecialBar->SetValues(cooldown, SpecialCooldownRun(*unit, cooldown), true);
    }
}

// Concerns the button 'spb5' inside the spell panel, which is looked up on each call, and not
// mSpecialButton.
void CBattleHud::ShowSpecialButton(bool show)
{
    WGraphic* button = mSpellPanel ? mSpellPanel->FindByID(static_cast<int>('spb5')) : nullptr;
    WASSERT_TEXT(button != nullptr, "specialButton");
    if (button)
        button->SetVisible(show);
}

// The chosen formation is marked by disabling its button, which leaves the other three enabled:
// index 1 disables 'cfb1'. An index outside 0 to 3 matches none and enables all four.
void CBattleHud::SelectFormationButton(int32_t index)
{
    const uint32_t ids[4] = {'bfb1', 'cfb1', 'bcb1', 'wfb1'};
    for (int i = 0; i < 4; ++i)
        if (auto* button = Find<WGraphic>(ids[i]))
            button->SetEnabled(i != index);
}

void CBattleHud::SetHoldGroundButton(int32_t stance)
{
    auto* button = Find<WGraphic2D>('gub1');
    if (!button)
        return;
    // Stances 0 and 1 count as holding, and so does a negative one; from 2 on the button is not
    // selected.
    const bool holding = stance <= 1;
    button->SetSelected(holding);
    button->SetHelpTextByKey(holding ? "$Battle.Tooltip: Enable Hold Ground" : "$Battle.Tooltip: Disable Hold Ground");
}

// Works in three steps: hide and disable the six buttons, let the AI's script or the HUD's own
// rules bring some back, then disable them if the building is damaged. The early return for a
// foreign building relies on the first step having cleared what the last building showed.
void CBattleHud::SetupBuildingButtons(const BUILDING& building)
{
    const BuildingTypeInfo* info =
        gBuildingManager ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(building.TYPE & 0xFF)) : nullptr;
    WASSERT_TEXT(info != nullptr, "btInfo != NULL");
    WSpriteButton* buttons[kBuildingButtons] = {};
    for (int i = 0; i < kBuildingButtons; ++i)
    {
        // The last character of the id sits in the low byte, so adding i runs from 'btn1' to
        // 'btn6'.
        buttons[i] = mBuildingPanel
                         ? dynamic_cast<WSpriteButton*>(mBuildingPanel->FindByID(static_cast<int>('btn1') + i))
                         : nullptr;
        if (buttons[i])
        {
            buttons[i]->SetVisible(false);
            buttons[i]->SetEnabled(false);
        }
    }
    CGameClientObject* world = gVeskBattle ? gVeskBattle->GetClientObject() : nullptr;
    CBattleArmy* own = world ? world->GetOwnArmy() : nullptr;
    // Access goes by who possesses the building: the own player and team mates pass. PLAYERIDX is
    // a separate value and is asked only for the peasants further down.
    CBattleArmy* possessor = world ? world->GetArmy(building.possessedBy) : nullptr;
    // A possessor naming no army gives no buttons.
    if (!own || !possessor ||
        (possessor->GetPlayerIndex() != own->GetPlayerIndex() && possessor->GetTeam() != own->GetTeam()))
        return;

    const BattleLinks& links = world->GetLinks();
    // Only an AI with an interface script sets its buttons up; any other gets the HUD's own.
    if (building.buildingAI && building.buildingAI->GetInterfaceScript() != nullptr && links.mScripts)
    {
        // A missing button is skipped before the script is asked. A slot whose set-up fails is
        // logged, and the loop goes on with the next one.
        for (int i = 0; i < kBuildingButtons; ++i)
            if (buttons[i] && !links.mScripts->SetupBuildingButton(*building.buildingAI, *buttons[i], i))
                LogMessage("Setup Button lua error: %s\n", "no interface script");
    }
    else
    {
        // Commands take the lowest free slot instead of a fixed one: a gatehouse with a spawn
        // point has its gate button in slot 1, one without has it in slot 0.
        int next = 0;
        auto fill = [&](const char* image, int32_t value, bool enabled) -> WSpriteButton* {
            // Null comes back when the six slots are used up or the slot has no widget, so each
            // caller tests the result before setting help text.
            WSpriteButton* button = next < kBuildingButtons ? buttons[next++] : nullptr;
            if (!button)
                return nullptr;
            button->SetVisible(true);
            button->SetImage(image);
            button->SetEnabled(enabled);
            // As slots are not fixed, the parameter tells the commands apart: 1 for the peasants,
            // 2 for the spawn point, 3 for the gate.
            button->SetCommandParam(value);
            return button;
        };
        const uint32_t type = building.TYPE & 0xFF;
        // A garrison value of 1 gives the spawn point button for any type, 0 only for types 5, 6
        // and 12, and other values never do.
        if (building.mGarrison == 1 || (building.mGarrison == 0 && (type == 5 || type == 6 || type == 12)))
        {
            if (WSpriteButton* button = fill("gui/general/battle_reinforcement_spawn.spa", 2, true))
                button->SetHelpTextByKey("$Battle.Tooltip: Set Spawn Point");
        }
        if (type == kTypePeasantMilitia)
        {
            // Possession is not enough here: the army named by PLAYERIDX must be the own one, so a
            // team mate sees no peasant button.
            if (world->GetArmy(static_cast<int32_t>(building.PLAYERIDX)) == own)
            {
                const int32_t left = world->GetPeasantsRemaining();
                if (WSpriteButton* button = fill("gui/general/battle_peasant_militia.spa", 1, left > 0))
                {
                    // The longer text needs at most 58 characters with a ten-digit count and the
                    // terminator, so it fits. One peasant left reads "1 Peasant Remaining", three
                    // read "3 Peasants Remaining".
                    char text[96];
                    if (left > 0)
                        std::snprintf(text, sizeof(text), "Call out peasants to fight.\n%d Peasant%s Remaining", left,
                                      left == 1 ? "" : "s");
                    else
                        std::snprintf(text, sizeof(text), "0 Peasants to call");
                    button->SetHelpText(text, true);
                }
            }
        }
        else if (type >= kTypeGatehouseFirst && type <= kTypeGatehouseLast)
        {
            // Bit 0 of mGate only picks the text: set offers closing, clear offers opening. The
            // picture and the parameter are the same for both.
            if (WSpriteButton* button = fill("gui/general/battle_gatehouse_open_close.spa", 3, true))
                button->SetHelpText((building.mGate & 1) != 0 ? "Close Gatehouse" : "Open Gatehouse", true);
        }
    }
    // A damaged building offers its buttons but none reacts.
    if (building.DAMAGE > 0)
        for (WSpriteButton* button : buttons)
            if (button)
                button->SetEnabled(false);
}

// Only the hit points are taken from the caller; the start and living values are read from the
// unit in slot 0, and both morale values are ignored.
void CBattleHud::SetSlotStatistics(int32_t hitPoints, float /*morale*/, float /*maxMorale*/)
{
    CUnitAI* unit = gVeskBattle ? gVeskBattle->GetSelected(0) : nullptr;
    if (!mCurrentPanel || !unit)
        return;
    mCurrentPanel->SetBarValues(static_cast<float>(unit->GetStartHitPoints()), static_cast<float>(hitPoints),
                                static_cast<float>(unit->GetLivingHitPoints()));
}

// The first call settles whether button and bar are visible, the second sets the bar's values. The
// seconds passed in are ignored, because the bar reads the cooldown from the unit itself.
void CBattleHud::SetSlotSpecial(bool ready, int32_t /*secondsLeft*/)
{
    ShowUnitSpecial(ready, gVeskBattle ? gVeskBattle->GetSelected(0) : nullptr);
    RefreshSpecialBar();
}

// Without a battle the reserve flag is false, so the reserve panel is hidden.
void CBattleHud::SelectCommandPanel(int32_t panel)
{
    SetCommandPanel(panel, gVeskBattle && gVeskBattle->IsReserveListShown());
}

// Slot 0 has no container and is filled unconditionally. The others depend on the army count: with
// 3 armies slots 1 and 2 are shown and slot 3 is hidden. Points and tallies are left to
// OnGameObjectChanged, called at the end.
void CBattleHud::ShowPlayersPanel()
{
    CGameClientObject* world = gVeskBattle ? gVeskBattle->GetClientObject() : nullptr;
    WASSERT_TEXT(world != nullptr, "gameObject != NULL");
    if (!world || !mSidePanel)
        return;
    const auto& players = world->GetPlayers();
    // The player list and the army count are separate sizes, so a slot past the end of the list
    // gets an empty name instead of reading beyond it.
    auto showSlot = [&](int slot) {
        mSidePanel->SetPlayerName(slot, slot < static_cast<int>(players.size()) ? players[slot].mName : u"");
        mSidePanel->SetPlayerFlag(slot);
    };
    showSlot(0);
    const int armies = world->GetArmyCount();
    const struct
    {
        uint32_t mId;
        const char* mName;
    } containers[3] = {{'cp2p', "p2Container"}, {'cp3p', "p3Container"}, {'cp4p', "p4Container"}};
    for (int slot = 1; slot < CHud_Side::kSlots; ++slot)
    {
        auto* container = Find<WGraphic>(containers[slot - 1].mId);
        WASSERT_TEXT(container != nullptr, containers[slot - 1].mName);
        if (!container)
            continue;
        container->SetVisible(armies > slot);
        if (armies > slot)
            showSlot(slot);
    }
    OnGameObjectChanged();
}

void CBattleHud::OnGameObjectChanged()
{
    CGameClientObject* world = gVeskBattle ? gVeskBattle->GetClientObject() : nullptr;
    if (!world || !mSidePanel)
        return;
    // Done before the loop, which reads the building counts this call brings up to date.
    world->RefreshBuildingTallies();
    if (CBattleArmy* own = world->GetOwnArmy())
        mSidePanel->SetGodFavor(static_cast<int32_t>(own->GetGodFavour()));
    // Bounded by both the armies and the panel's slots, so an army beyond the last slot is not
    // shown.
    for (int32_t i = 0; i < world->GetArmyCount() && i < CHud_Side::kSlots; ++i)
    {
        const CBattleArmy* army = world->GetArmy(i);
        if (!army)
            continue;
        mSidePanel->SetCommandPoints(i, army->GetCommandPointsInUse(), army->GetCommandPointsFree(),
                                     army->GetCommandPointsReserve());
        // The counter holds the army's buildings now; the tally is now minus the start.
        const int32_t now = world->GetArmyTallyCount(i);
        // With 3 buildings at the start and 5 now, the tally is 2 and the counter 5; an army that
        // lost buildings gets a negative tally.
        mSidePanel->SetBuildingTally(i, now - world->GetArmyTally(i), now);
    }
}
