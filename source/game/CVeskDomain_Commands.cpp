// The domain mode's building commands, dialog requests, mouse, keys and hotkeys.
#include "source/game/CVeskDomain.h"

#include "source/sharedNetwork/CDomainServerConstants.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Structure/WGameObject.h"
#include "source/game/CBuilding.h"
#include "source/game/CGameCamera.h"
#include "source/game/CNation.h"
#include "source/game/DomainModeHud.h"
#include "source/game/DomainRules.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace
{
std::u16string Localize(const char* key, const TextContext* context = nullptr)
{
    std::u16string text;
    gTextDatabase.Localize(key, text, context);
    return text;
}

// The amounts are passed as named parameters gold, wood and stone, which the text can refer to.
// The cast drops the fraction, so 12.9 wood is shown as 12.
std::u16string LocalizeWithAmounts(const char* key, const domain::Costs& amounts, const TextContext* context = nullptr)
{
    CTextParamList params;
    const auto add = [&params](const char* name, float value) {
        CParamValue number;
        number.SetInt(static_cast<int32_t>(value));
        params.emplace_back(name, number);
    };
    add("gold", amounts.gold);
    add("wood", amounts.wood);
    add("stone", amounts.stone);
    std::u16string text;
    gTextDatabase.LocalizeWithParams(key, text, params, context);
    return text;
}

domain::Costs Scaled(const domain::Costs& costs, float factor)
{
    return {costs.gold * factor, costs.wood * factor, costs.stone * factor};
}
} // namespace

domain::Costs CVeskDomain::CostsOfType(int32_t /*type*/) const
{
    // The building records carry no construction costs; the build dialog's price list does.
    return {};
}

// The building is matched by address, not by id, and one that is not selected needs no refresh
// here.
void CVeskDomain::RedrawBuilding(CBuilding& building)
{
    if (&building == mSelected)
        RefreshRange(mSelected, 0);
}

// Turns a building one quarter by step. A forward turn that brings a grouped type back to rotation
// 0 has gone full circle, so the piece is swapped for the next wall piece instead; a backward turn
// never changes the type.
void CVeskDomain::RotateBuilding(CBuilding& building, int step)
{
    const int rotation = domain::TurnQuarter(building.GetInfo().Rotation(), step);
    building.SetRotation(rotation);
    const int32_t type = building.GetInfo().type;
    if (step == 1 && CBuildingManager::IsGroupedType(type) && rotation == 0)
    {
        // The replacement removes the building this reference stands for, so the function must
        // return without touching it again.
        ReplaceBuildingType(building.GetInfo().id, domain::NextWallPiece(type));
        return;
    }
    if (&building == mSelected)
        RefreshRange(mSelected, 0);
}

// Changes a building's type by removing its record and adding a copy under the same id. Pointers
// and references to the old CBuilding must not be used afterwards.
void CVeskDomain::ReplaceBuildingType(int32_t buildingId, int32_t type)
{
    // Only a building of the map shown is replaced; another territory's comes with its next load.
    std::deque<CBuilding>* buildings = CurrentBuildings();
    // The type is stored in a uint8_t, so anything outside 0 to 255 is refused rather than
    // wrapped; 256 would otherwise become 0.
    if (!buildings || type < 0 || type > 255)
        return;
    const auto found = std::find_if(buildings->begin(), buildings->end(),
                                    [buildingId](const CBuilding& b) { return b.GetInfo().id == buildingId; });
    if (found == buildings->end())
        return;
    CBuilding* building = &*found;
    // This has to be read before the removal, while the old building's address still means
    // something.
    const bool wasSelected = building == mSelected;
    // A copy by value, because the record it comes from goes with RemoveBuilding.
    BuildingInfo copy = building->GetInfo();
    copy.type = static_cast<uint8_t>(type);
    mNation->RemoveBuilding(CurrentTerritory(), *building);
    CBuilding* added = mNation->AddBuilding(copy, true);
    if (wasSelected && added)
    {
        // The selection is pointed at the new building first, so that the deselection below works
        // on a live object and not on the removed one. Deselecting and selecting again then runs
        // the selection code for the new type.
        mSelected = added;
        mSelectedType = -1; // a changed type is told to the server when it is deselected
        SelectBuilding(nullptr, false);
        SelectBuilding(added, false);
    }
}

// Checks the refusals first, then asks the player, and only then sends the sale. The building is
// not removed from the nation here; the request goes out by id and the selection is cleared.
void CVeskDomain::DemolishBuilding(const BuildingInfo& building)
{
    // Only the id outlives the dialog: the record may go while it runs.
    const int32_t id = building.id;
    const int32_t type = building.type;
    if (type == 13)
    {
        ShowChatText("$General.Chat.Messages.Cannot Demolish Shrines");
        return;
    }
    const float full = GetBuildingFullHitPoints(type);
    const float factor = domain::DemolishRefundFactor(full, building.hitPoints, building.damage);
    // A type without full hit points counts as complete. For a permanent type both tests must
    // pass: with 1000 full hit points, 800 is refused, and so is 1000 with any damage.
    const bool complete = full <= 0.0f || building.hitPoints >= full;
    if (CBuildingManager::IsPermanentBuildingType(type) && (!complete || building.damage != 0.0f))
    {
        ShowChatText("$General.Chat.Messages.Cannot Demolish Permanent Building");
        return;
    }
    const domain::Costs refund = Scaled(CostsOfType(type), factor);
    std::u16string message;
    // Only type 6 and the default case put the refund amounts into the question; the other cases
    // use a fixed text.
    switch (type)
    {
    case 4: message = Localize("$Gui.Domain.Demolish Message Market"); break;
    case 5:
    case 14: message = Localize("$Gui.Domain.Demolish Message Battle"); break;
    case 11: message = Localize("$Gui.Domain.Demolish Message Mail"); break;
    case 6:
    {
        const NationInfo* nation = mNation->GetNation();
        // The map id holds a four-character code with its first character in the top byte, so 0x57
        // there reads as 'W'. Without a nation the id is 0, which matches neither letter, and the
        // question is asked as usual.
        const uint32_t mapId = nation ? nation->mTerritories[CurrentTerritory()].mapId : 0;
        const char first = static_cast<char>(mapId >> 24);
        if (first == 'W' || first == 'w')
        {
            ShowChatText("$Gui.Domain.Disabled Destroy Keep");
            return;
        }
        message = LocalizeWithAmounts("$Gui.Domain.Demolish Message Keep", refund);
        break;
    }
    default: message = LocalizeWithAmounts("$Gui.Domain.Demolish Message", refund); break;
    }
    const int32_t answer = ShowBoxWide(Localize("$Gui.Domain.Destroy Building"), message, Localize("$Gui.Domain.Destroy"),
                                       kCommandOk, Localize("$Gui.Common.Cancel"), kCommandCancel);
    // The mode or the connection may have gone while the dialog ran. Comparing this with gVeskGame
    // reads no member, so it has to come before any member is used.
    if (answer != kCommandOk || gVeskGame != this || !gCDomainNetIO)
        return;
    gCDomainNetIO->RequestSellBuilding(static_cast<uint32_t>(id));
    SelectBuilding(nullptr, true);
}

// Works without a nation too: happiness is then 0 and the twelve bonuses are all zero.
domain::Costs CVeskDomain::RepairCostOf(const BuildingInfo& building) const
{
    const NationInfo* nation = mNation->GetNation();
    const float happiness = nation ? nation->mResources[kResHappiness] : 0.0f;
    const float rate = domain::LabourRate(GetLabourSteps(), happiness, GetLabourMultiplier());
    // Static, so the span passed below refers to storage that outlasts the call.
    static const float kNoBonus[12] = {};
    return domain::RepairCost(CostsOfType(building.type), GetBuildingFullHitPoints(building.type), building.damage, rate,
                              std::span<const float, 12>(nation ? nation->mBonus : kNoBonus));
}

// Checks the nation's resources before asking, so the question only appears when the repair can be
// paid.
void CVeskDomain::RepairBuilding()
{
    if (!mSelected)
        return;
    // Taken before the dialog, since the selection may change or vanish while it is open.
    const int32_t id = mSelected->GetInfo().id;
    const domain::Costs cost = RepairCostOf(mSelected->GetInfo());
    const NationInfo* nation = mNation->GetNation();
    // Having exactly the cost is enough, and having no nation counts as not enough. The comparison
    // uses the uncut cost: 10 wood does not cover 10.6, although the question would show 10.
    const bool enough = nation && nation->mResources[kResWood] >= cost.wood && nation->mResources[kResGold] >= cost.gold &&
                        nation->mResources[kResStone] >= cost.stone;
    if (!enough)
    {
        ShowBox("$Domain.Not Enough", "$Domain.Not Enough - Repair", "$Common.Cancel", kCommandCancel);
        return;
    }
    // Its keys are the interface file's.
    const TextContext* gui = gTextDatabase.FindFile("Gui");
    const int32_t answer =
        ShowBoxWide(Localize("$Domain.Repair", gui), LocalizeWithAmounts("$Domain.Repair Question", cost, gui),
                    Localize("$Domain.Repair", gui), kCommandOk, Localize("$Common.Cancel", gui), kCommandCancel);
    if (answer == kCommandOk && gVeskGame == this && gCDomainNetIO)
        gCDomainNetIO->RequestHealStructure(id);
}

// Returns true only once the request has been sent; a refusal, a cancelled dialog or a lost
// connection gives false.
bool CVeskDomain::ClearNation()
{
    NationInfo* nation = mNation->GetNation();
    // One damaged permanent building in any territory, not just the one shown, blocks the whole
    // clearing. An undamaged one does not.
    if (nation)
        for (const TerritoryInfo& territory : nation->mTerritories)
            for (const CBuilding& building : territory.buildings)
                if (building.GetInfo().damage != 0.0f && CBuildingManager::IsPermanentBuildingType(building.GetInfo().type))
                {
                    ShowChatText("$General.Chat.Messages.Cannot Clear Buildings");
                    return false;
                }
    const int32_t answer =
        ShowBox("$Domain.Clear Nation", "$Domain.Clear Text", "$Domain.CLEAR", kCommandOk, "$Common.Cancel", kCommandCancel);
    if (answer != kCommandOk || gVeskGame != this || !gCDomainNetIO)
        return false;
    gCDomainNetIO->RequestClearBuildings();
    return true;
}

// Adds up the refund locally for the caller and sends only the territory number. The three results
// are 0 when the territory is refused, and they are filled in even if there is no connection to
// send on.
void CVeskDomain::MoveTerritoryToSafeLands(int32_t territory, int32_t& outGold, int32_t& outWood, int32_t& outStone)
{
    outGold = outWood = outStone = 0;
    // The range is checked before the lookup, so a bad index never reaches the nation.
    std::deque<CBuilding>* buildings =
        territory >= 0 && territory < kTerritoryCount ? mNation->GetTerritoryBuildings(false, territory) : nullptr;
    if (!buildings)
    {
        LogMessage("Territory %d refused: not one of the nation's\n", territory);
        return;
    }
    domain::Costs sum;
    for (const CBuilding& building : *buildings)
    {
        const int32_t type = building.GetInfo().type;
        // Only these five types add to the refund; other buildings in the territory count for
        // nothing.
        if (type != 6 && type != 8 && type != 9 && type != 10 && type != 32)
            continue;
        // Unlike the demolition refund, this factor takes no account of damage, only of hit
        // points.
        const float factor = domain::SafeLandsRefundFactor(GetBuildingFullHitPoints(type), building.GetInfo().hitPoints);
        const domain::Costs refund = Scaled(CostsOfType(type), factor);
        sum.gold += refund.gold;
        sum.wood += refund.wood;
        sum.stone += refund.stone;
    }
    // The fraction is cut once, after summing. Two refunds of 10.6 gold give 21, where cutting
    // each one first would give 20.
    outGold = static_cast<int32_t>(sum.gold);
    outWood = static_cast<int32_t>(sum.wood);
    outStone = static_cast<int32_t>(sum.stone);
    if (gCDomainNetIO)
        gCDomainNetIO->RequestMoveTerritoryToSafeLands(territory);
}

void CVeskDomain::DisbandUnit(const UnitInfo& unit)
{
    if (!gCDomainNetIO)
        return;
    // The request comes first, then an immediate Update, so the client is not left waiting for its
    // next regular one. TransferUnit and ResurrectCards keep the same order.
    gCDomainNetIO->RequestDisbandUnit(unit);
    gCDomainNetIO->Update(0.0f);
}

void CVeskDomain::TransferUnit(const UnitInfo& unit, int32_t territory)
{
    if (!gCDomainNetIO)
        return;
    gCDomainNetIO->RequestTransferUnit(unit, territory);
    gCDomainNetIO->Update(0.0f);
}

void CVeskDomain::ResurrectCards(const std::vector<std::pair<int32_t, int32_t>>& cards)
{
    if (!gCDomainNetIO)
        return;
    gCDomainNetIO->RequestResurrect(cards);
    gCDomainNetIO->Update(0.0f);
}

void CVeskDomain::SendPeasantValue(int32_t value)
{
    if (gCDomainNetIO)
        gCDomainNetIO->RequestTaxRate(value);
}

// The reference to an array of six lets the compiler reject an array of any other length.
void CVeskDomain::SendPeasantJobs(const int32_t (&jobs)[6])
{
    if (gCDomainNetIO)
        gCDomainNetIO->RequestPeasantJobs(jobs);
}

bool CVeskDomain::IsInCurrentTerritory(const CBuilding* building) const
{
    // The hovered building is found again each frame; one removed since then is not selected.
    const std::deque<CBuilding>* buildings = CurrentBuildings();
    if (!building || !buildings)
        return false;
    // Only addresses are compared and the pointer is never followed, so it may point to a building
    // that no longer exists.
    return std::any_of(buildings->begin(), buildings->end(), [building](const CBuilding& b) { return &b == building; });
}

// Returns true when the click is used up here. Left and right clicks act on the pending placement
// in build mode and on the buildings otherwise.
bool CVeskDomain::OnMouseUp(int button, int x, int y)
{
    // A click the HUD claims must not also place, turn or select something on the map behind it.
    if (mHud && mHud->ClaimsPointer())
        return false;
    // With Shift held the step is -1, so RotateBuilding turns the piece back and never moves on to
    // the next wall piece.
    const int step = IsShiftHeld() ? -1 : 1;
    switch (button)
    {
    case 2: // right
        if (mBuildMode && mBuildType >= 0)
            RotatePlacement(step);
        else if (mSelected)
            RotateBuilding(*mSelected, step);
        return true;
    case 1: // middle
        return true;
    case 0: // left
        // Without a placement the click falls back to selecting, even in build mode. Clicking
        // where no valid building is hovered clears the selection.
        if (mBuildMode && mBuildType >= 0 && mPlacement)
            PlaceBuilding();
        else
            SelectBuilding(IsInCurrentTerritory(mHovered) ? mHovered : nullptr, true);
        return true;
    default:
        return CVeskGame::OnMouseUp(button, x, y);
    }
}

// Returns true if the chat used the key, which stops HandleInputEvent from treating it as a game
// key.
bool CVeskDomain::HandleChatKey(int type, int key)
{
    if (gChatBox == nullptr)
        return false;
    // While the chat is typing, the text field test below is skipped so that Return and Escape
    // still reach the chat. With no target commander the cast gives null and the key is handled
    // normally.
    const bool typing = gChatBox->IsTyping();
    // A dialog's own text field keeps its keys.
    if (!typing && dynamic_cast<WEditText*>(gTargetCommander) != nullptr)
        return false;
    // The event type matters: Return acts on release, the slash and Escape on press. Escape is
    // taken only while typing, otherwise it is left for closing panels.
    if (type == kEventCharacter && key == 'r' && !typing)
        gChatBox->OpenInput(u"/r ");
    else if (type == kEventKeyDown && key == '/' && !typing)
        gChatBox->OpenInput(u"");
    else if (type == kEventKeyUp && key == kKeyReturn)
        gChatBox->ToggleInput(nullptr);
    else if (type == kEventKeyDown && key == kKeyEscape && typing)
        gChatBox->ClearInput();
    else
        return false;
    return true;
}

// The order of the tests sets the priority: chat, then the fixed keys, then the configurable
// hotkeys, then Escape and Space. A hotkey set to Space therefore wins over the camera move, but
// one set to F10 is never reached.
int CVeskDomain::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kEventMouseMove)
        return 1;
    if (HandleChatKey(type, data.mCode))
        return 1;
    if (type == kEventKeyDown)
    {
        const int key = data.mCode;
        const bool ctrl = gInputHandler && (gInputHandler->IsKeyDown(kKeyLeftCtrl) || gInputHandler->IsKeyDown(kKeyRightCtrl));
        if (key == kKeyBackspace)
        {
            if (gCDomainNetIO)
                gCDomainNetIO->SendMessage4072();
            return 1;
        }
        if (key == 'z' && ctrl)
        {
            if (mHud)
                mHud->SetVisible(!mHud->IsVisible());
            return 1;
        }
        if (key == kKeyF2)
        {
            if (gTerrainDisplay)
            {
                // Steps through 0, 1, 2 and back to 0. The overlay is drawn in modes 0 and 1 and
                // switched off in mode 2.
                const uint8_t mode = static_cast<uint8_t>((gTerrainDisplay->GetCellOverlayMode() + 1) % 3);
                gTerrainDisplay->SetCellOverlayMode(mode);
                gTerrainDisplay->SetCellOverlay(mode != 2);
            }
            return 1;
        }
        if (key == kKeyF10)
        {
            if (mHud)
                mHud->ShowMainMenu(true);
            return 1;
        }
        if (key == kKeyDelete && mSelected)
        {
            // Copied so that the dialog in DemolishBuilding does not depend on the selected
            // building staying alive.
            const BuildingInfo record = mSelected->GetInfo();
            DemolishBuilding(record);
            return 1;
        }
        if (HandleDomainHotkey(key))
            return 1;
        if (key == kKeyEscape)
        {
            SetBuildMode(false);
            // Each call runs whatever the earlier ones returned, since |= does not short-circuit,
            // so one press closes everything. The main menu opens only if none of them reported
            // something open: with the territory panel open, the first Escape closes it and the
            // second brings up the menu.
            bool wasOpen = false;
            if (mHud)
            {
                wasOpen |= mHud->ShowMainMenu(false);
                wasOpen |= mHud->ShowTerritoryPanel(false);
                wasOpen |= mHud->EndBuildPlacement();
                wasOpen |= mHud->HideBuildingOptions();
                wasOpen |= mHud->CloseDialogs();
                if (!wasOpen)
                    mHud->ShowMainMenu(true);
            }
            return 1;
        }
        if (key == kKeySpace && mSelected && mSelected->GetGameObject())
        {
            if (gGameCamera)
                gGameCamera->MoveTo(mSelected->GetGameObject()->GetPosition());
            return 1;
        }
    }
    return CVeskGame::HandleInputEvent(type, data);
}

// The first match in this order wins when two hotkeys share a key. A matched key is used up even
// if there is no HUD or no such building.
bool CVeskDomain::HandleDomainHotkey(int key)
{
    // Codes of zero or below never match, whatever key a hotkey has stored.
    if (key <= 0)
        return false;
    const auto is = [this, key](DomainHotkey hotkey) { return mHotkeys.GetKey(hotkey) == key; };
    const auto hud = [this](uint32_t code) {
        if (mHud)
            mHud->HandleHudCommand(code);
        return true;
    };
    // The HUD codes are four-character literals passed as numbers, so upper and lower case matter.
    if (is(DomainHotkey::War))
        return hud('warS');
    if (is(DomainHotkey::BuildMode))
        return hud('bldS');
    // The comma operator drops the result of the focus call and returns true.
    if (is(DomainHotkey::Stronghold))
        return FocusBuildingOfKind('Sthd', true), true;
    // The three kinds are tried in turn and the search stops at the first success; if only 'Uni2'
    // is found, 'Uni3' is not tried.
    if (is(DomainHotkey::University))
        return FocusBuildingOfKind('Uni1', true) || FocusBuildingOfKind('Uni2', true) || FocusBuildingOfKind('Uni3', true),
               true;
    if (is(DomainHotkey::PigeonRoost))
        return FocusBuildingOfKind('Pign', true), true;
    if (is(DomainHotkey::Market))
        return FocusBuildingOfKind('Mkt1', true), true;
    if (is(DomainHotkey::Keep))
        return FocusBuildingOfKind('Keep', true), true;
    if (is(DomainHotkey::Temple))
        return FocusBuildingOfKind('Tmpl', true), true;
    if (is(DomainHotkey::UnitManagementScreen))
        return hud('untS');
    if (is(DomainHotkey::PeasantManagement))
        return hud('pmnS');
    if (is(DomainHotkey::Social))
        return hud('SOCI');
    // Outside territory 0 this does not match, so the key stays free for the hotkeys below and for
    // the caller.
    if (is(DomainHotkey::ItemShop) && CurrentTerritory() == 0)
        return hud('ITEM');
    if (is(DomainHotkey::Espionage))
        return hud('ESPI');
    if (is(DomainHotkey::GuildCreation))
        return hud('GLDB');
    if (is(DomainHotkey::QuestMap))
        return hud('QUST');
    return false;
}

// Commands handled here return 1 even when there is nothing to act on, such as a demolish command
// without a selection; unknown ones go to the base class.
int CVeskDomain::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCommandStartBattle:
        // The HUD is closed with result 0 before the base class starts handling the battle
        // command.
        if (mHud)
            mHud->CloseWithResult(0);
        return CVeskGame::HandleCommand(command, ioParam);
    case kCommandDemolish:
        if (mSelected)
        {
            const BuildingInfo record = mSelected->GetInfo();
            DemolishBuilding(record);
        }
        return 1;
    case kCommandRepair:
        RepairBuilding();
        return 1;
    case kCommandChat:
        if (gChatBox != nullptr)
            gChatBox->OpenInput(u"");
        return 1;
    // Used up without any action, so the base class does not see it.
    case kCommandChatToo:
        return 1;
    default:
        return CVeskGame::HandleCommand(command, ioParam);
    }
}
