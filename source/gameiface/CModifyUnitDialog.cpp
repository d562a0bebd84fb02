/*
 * Shows one unit's sheet, where the player can resize it, rename it and open the choice of weapon
 * or armour. OnScreenLoaded works out the largest size from the territory's command points and the
 * cards at hand, ChangeUnitSize moves mUnitSize within those limits, and Accept sends the resize
 * and rename requests. The sheet keeps the unit's ID and looks the unit up through Unit() whenever
 * it needs it, because the unit can vanish while the sheet is open; CloseForLostUnit then ends the
 * sheet as a cancel.
 */
#include "source/gameiface/CModifyUnitDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WBytes.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/game/TextFilters.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CItemEquipDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"

#include <algorithm>
#include <string>

namespace
{
// Command points of one unit of the card at the size.
int32_t UnitCommandPoints(const CARDDEF& card, int32_t size)
{
    // A spell pays its cost once and one point more for each step above size 1, while other units
    // pay the cost per troop. Leaving out the upkeep, cost 3 at size 4 makes 3 + 4 - 1 = 6 for a
    // spell and 3 * 4 = 12 otherwise.
    if (IsSpellCard(card))
        return CNation::kUnitUpkeep + card.CPCost + size - 1;
    return CNation::kUnitUpkeep + card.CPCost * size;
}

// Reads the entry in either of its two text forms and returns UTF-16 units; a missing buffer gives
// an empty string.
std::u16string EntryText(const WEditText& entry)
{
    const void* const buffer = entry.GetTextBox().GetTextBuffer();
    if (buffer == nullptr)
        return {};
    if (entry.GetTextBox().IsUnicode())
        return static_cast<const char16_t*>(buffer);
    std::u16string text;
    // Read as unsigned, so a byte above 127 keeps its value when widened: 0xE9 becomes 0x00E9 and
    // not 0xFFE9.
    for (const auto* c = static_cast<const unsigned char*>(buffer); *c != 0; ++c)
        text += static_cast<char16_t>(*c);
    return text;
}
} // namespace

CModifyUnitDialog::CModifyUnitDialog(WGraphicGroup* parent, const UnitInfo& unit, bool newUnit)
    : WMenuScreen(parent), mUnitId(unit.unitId), mNewUnit(newUnit)
{
}

const char* CModifyUnitDialog::LayoutFor(const CARDDEF& card)
{
    return IsSpellCard(card) ? kSpellLayout : kUnitLayout;
}

bool CModifyUnitDialog::IsSpell() const
{
    return mCard != nullptr && IsSpellCard(*mCard);
}

// Null when the nation is not set or no longer has the unit. Ask again in each handler rather than
// keep the pointer, since it is valid only as long as the nation holds the unit.
UnitInfo* CModifyUnitDialog::Unit() const
{
    return mNation != nullptr ? mNation->FindUnit(mUnitId) : nullptr;
}

// Loading, showing, network messages and accepting can all end up here; mClosing makes sure that
// this method reports the cancel just once.
void CModifyUnitDialog::CloseForLostUnit()
{
    if (mClosing)
        return;
    mClosing = true;
    LogMessage("Unit sheet: unit %d is gone\n", mUnitId);
    mViewer.Clear();
    ReportToSuper(kCmdCancel);
}

void CModifyUnitDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    WASSERT_TEXT(FindChildByID('chbt') != nullptr, "changeButton");
    mNation = itemdisplay::ModeNation();
    UnitInfo* const unit = Unit();
    if (mNation == nullptr || unit == nullptr)
    {
        CloseForLostUnit();
        return;
    }
    static constexpr int32_t kWeaponIds[3] = {'weaQ', 'weaM', 'weaS'};
    static constexpr int32_t kArmourIds[3] = {'armQ', 'armM', 'armS'};
    for (int i = 0; i < 3; ++i)
    {
        mWeaponIcon[i] = dynamic_cast<WSprite*>(FindChildByID(kWeaponIds[i]));
        mArmorIcon[i] = dynamic_cast<WSprite*>(FindChildByID(kArmourIds[i]));
    }
    // Only the quality icons are asserted. The other entries may be null if the layout has no such
    // sprite.
    WASSERT_TEXT(mWeaponIcon[kItemQuality] != nullptr, "mWeaponIcon[kItemQuality]");
    WASSERT_TEXT(mArmorIcon[kItemQuality] != nullptr, "mArmorIcon[kItemQuality]");
    mCard = gCardList != nullptr ? gCardList->GetCard(unit->cardType) : nullptr;
    WASSERT_TEXT(mCard != nullptr, "mCard != NULL");
    if (mCard == nullptr)
    {
        CloseForLostUnit();
        return;
    }
    auto* const viewer = dynamic_cast<WGraphic2D*>(FindChildByID('uvid'));
    WASSERT_TEXT(viewer != nullptr, "viewer != NULL");
    if (viewer != nullptr)
    {
        viewer->SetVisible(true);
        mViewer.SetUp(viewer, 1.0f);
        LogMessage("Viewer Set up");
    }
    const TerritoryUnitSummary summary = mNation->GetTerritoryUnitSummary(mNation->GetCurrentTerritory());
    const int32_t remaining = summary.capacity - summary.upkeep;
    LogMessage("Nation Command Points: t=%d, f=%d, s=%d, r=%d", summary.capacity, summary.commandPoints,
               summary.upkeep, remaining);
    mCommandPoints = summary.capacity;
    const int32_t size = unit->troopCount;
    // Takes this unit's present share out of the territory's upkeep, which leaves the points used
    // by the other units.
    mOtherUnitsCP = summary.upkeep - UnitCommandPoints(*mCard, size);
    // The unit's own troops count as available too, since shrinking it would return them: 3
    // unassigned cards and a unit of 4 allow for 7.
    const int32_t cards = mNation->GetNation()->mCards.GetUnassigned(unit->cardType) + size;
    LogMessage("Total Cards: %d", cards);
    // The free points are added to what the unit already uses. For a spell of size 2 with 5 points
    // free and 4 ranks, the limit is min(2 + 5, 4 + 1) = 5. For troops of cost 3 at size 4 with 5
    // points free, (5 + 12) / 3 rounds down to 5, unless kMaxTroops cuts the sum first. The test
    // for cost 0 guards the division.
    if (IsSpell())
        mMaxUnitSize = std::min(size + remaining, mCard->numSpellRanks + 1);
    else if (mCard->CPCost != 0)
        mMaxUnitSize = std::min(remaining + size * mCard->CPCost, kMaxTroops) / mCard->CPCost;
    else
        mMaxUnitSize = 0;
    mMaxUnitSize = std::min(mMaxUnitSize, cards);
    // No usable maximum (the territory already so far over its points that the rule comes out
    // below 0): the unit may keep its size or shrink, never below the minimum.
    if (mMaxUnitSize < 0)
        mMaxUnitSize = std::max(size, MinimumSize());
    mUnitSize = std::min(size, mMaxUnitSize);
    LogMessage("Unit Size: %d, Max=%d", mUnitSize, mMaxUnitSize);
    // A delta of 0 changes nothing by itself but brings the size into its range and sets the state
    // of both buttons.
    ChangeUnitSize(0);
    RefreshStats();
    UpdateViewer();
    auto* const entry = dynamic_cast<WEditText*>(FindChildByID('neti'));
    WASSERT_TEXT(entry != nullptr, "editText");
    if (entry != nullptr)
    {
        // Switched on before the wide name is set; Accept asserts that the entry is still in this
        // mode when it reads the name back.
        entry->GetTextBox().SetUnicode(true);
        entry->SetTextW(unit->name);
        entry->SetMaxLength(kNameChars);
    }
}

// Takes a delta of any size and stops at the limits: at size 4 with a maximum of 5, a delta of 3
// gives 5. The upper bound is raised to the minimum when the maximum is lower, because std::clamp
// requires its bounds in order.
void CModifyUnitDialog::ChangeUnitSize(int32_t delta)
{
    // The buttons alone do not keep the size in its range: the size does.
    mUnitSize = std::clamp(mUnitSize + delta, MinimumSize(), std::max(MinimumSize(), mMaxUnitSize));
    WGraphic* const left = FindChildByID('subt');
    WGraphic* const right = FindChildByID('adtr');
    WASSERT_TEXT(left != nullptr, "leftButton");
    WASSERT_TEXT(right != nullptr, "rightButton");
    if (left != nullptr)
        left->SetEnabled(mUnitSize > MinimumSize());
    if (right != nullptr)
        right->SetEnabled(mUnitSize < mMaxUnitSize);
    RefreshStats();
}

void CModifyUnitDialog::UpdateViewer()
{
    const UnitInfo* const unit = Unit();
    if (unit == nullptr || mCard == nullptr)
        return;
    // Spells are shown from the card alone; other units also wear their current weapon and armour.
    if (IsSpell())
    {
        mViewer.ShowUnit(mCard);
        return;
    }
    const Item weapon{static_cast<uint16_t>(unit->weapon[0]), static_cast<uint16_t>(unit->weapon[1]),
                      static_cast<uint16_t>(unit->weapon[2])};
    const Item armour{static_cast<uint16_t>(unit->armour[0]), static_cast<uint16_t>(unit->armour[1]),
                      static_cast<uint16_t>(unit->armour[2])};
    mViewer.ShowUnit(mCard, &weapon, &armour);
}

void CModifyUnitDialog::SetVisible(bool visible)
{
    WMenuScreen::SetVisible(visible);
    // mCard stays null until the layout has loaded, so showing the sheet before that does nothing
    // more than the base class.
    if (!visible || mCard == nullptr)
        return;
    if (Unit() == nullptr)
    {
        CloseForLostUnit();
        return;
    }
    RefreshStats();
    // OpenItemChoice clears the viewer, so showing the sheet again has to rebuild it, with
    // whatever items the unit has by then.
    UpdateViewer();
}

void CModifyUnitDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    // At least 4 bytes are needed, because the message ID is read from the start of the packet.
    if (IsCleared() || source != kNetSourceDomain || length < 4 || mCard == nullptr)
        return;
    const uint32_t id = BytesReadU32(packet);
    if (id != DomainMsg::kUnitUpdate && id != DomainMsg::kUnitInfo && id != DomainMsg::kDisbandUnit)
        return;
    // The packet says only that something changed; whether this unit still exists is asked of the
    // nation. The check therefore works only if the nation has taken in the message before the
    // sheet sees it.
    if (Unit() == nullptr)
    {
        CloseForLostUnit();
        return;
    }
    if (id == DomainMsg::kUnitUpdate)
    {
        RefreshStats();
        UpdateViewer();
    }
}

void CModifyUnitDialog::OpenItemChoice(int32_t itemType)
{
    auto* const mode = CVeskDomain::Current();
    auto* const hud = mode != nullptr ? dynamic_cast<CDomainHud*>(mode->GetHud()) : nullptr;
    if (hud == nullptr || Unit() == nullptr)
        return;
    // Cleared before the other dialog opens, but after the checks above, so a failed check leaves
    // the sheet's picture in place.
    mViewer.Clear();
    auto* const dialog = new CItemEquipDialog(nullptr, mUnitId, itemType);
    if (LoadDialog(dialog, CItemEquipDialog::kLayout) != nullptr)
        hud->ShowDialog(dialog, false);
}

int CModifyUnitDialog::HandleCommand(int command, void* ioParam)
{
    const auto* const mode = CVeskDomain::Current();
    const bool shift = mode != nullptr && mode->IsShiftHeld();
    switch (command)
    {
    case kCmdCode:
    {
        const uint32_t code = ioParam != nullptr ? *static_cast<const uint32_t*>(ioParam) : 0;
        if (code == kCodeWeapon || code == kCodeArmour)
        {
            OpenItemChoice(code == kCodeWeapon ? CItemEquipDialog::kItemTypeWeapon : CItemEquipDialog::kItemTypeArmour);
            return 1;
        }
        if (code == kCodeBack)
        {
            // For an existing unit, going back is the same as cancelling. For a new unit the code
            // command itself is reported, so the receiver can tell going back from a cancel.
            if (!mNewUnit)
                return HandleCommand(kCmdCancel, nullptr);
            mViewer.Clear();
            ReportToSuper(kCmdCode);
            return 1;
        }
        return WMenuScreen::HandleCommand(command, ioParam);
    }
    case kCmdDecrease:
        // With Shift the delta is the whole distance to the limit: from size 4 with a minimum of 1
        // it is -3. Increasing does the same towards the maximum.
        ChangeUnitSize(shift ? MinimumSize() - mUnitSize : -1);
        return 1;
    case kCmdIncrease:
        ChangeUnitSize(shift ? mMaxUnitSize - mUnitSize : 1);
        return 1;
    case kCmdAccept:
        Accept();
        return 1;
    case kCmdCancel:
        ReportToSuper(kCmdCancel);
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}

void CModifyUnitDialog::Accept()
{
    UnitInfo* const unit = Unit();
    if (unit == nullptr || mCard == nullptr || mNation == nullptr)
    {
        CloseForLostUnit();
        return;
    }
    // The pool is changed by the old size less the new one: cutting 6 troops to 4 returns 2 cards,
    // and growing 6 to 9 takes 3 out. An unchanged size sends no request.
    if (mUnitSize != unit->troopCount && mUnitSize >= MinimumSize())
    {
        // Cards go back to, or come out of, the unassigned pool; the unit changes when the
        // server answers.
        mNation->GetNation()->mCards.AddCount(CardArmy::kUnassigned, unit->cardType, unit->troopCount - mUnitSize);
        if (gCDomainNetIO != nullptr)
            gCDomainNetIO->RequestResizeUnit(*unit, static_cast<uint32_t>(mUnitSize));
    }
    auto* const entry = dynamic_cast<WEditText*>(FindChildByID('neti'));
    if (entry != nullptr)
    {
        WASSERT_TEXT(entry->GetTextBox().IsUnicode(), "nameEditText->IsUnicode()");
        std::u16string name = EntryText(*entry);
        // A name left as it was skips both the word filter and the rename request.
        if (name != unit->name)
        {
            // A refused name keeps the sheet open: after the message the focus returns to the
            // entry, and neither the new-unit event nor the accept is sent.
            if (ContainsDirtyWord(name))
            {
                ShowInvalidName();
                WCommander::SwitchTarget(entry);
                return;
            }
            // An emptied entry falls back to the card's localised name, which is also written into
            // the field so that it shows what is requested.
            if (name.empty())
            {
                name = itemdisplay::Localised(mCard->name.Get() != nullptr ? mCard->name.Get() : "");
                entry->SetTextW(name.c_str());
            }
            if (gCDomainNetIO != nullptr)
                gCDomainNetIO->RequestRenameUnit(*unit, name);
        }
    }
    if (mNewUnit)
        WEventMap::TriggerEvent(kEventNewUnit, nullptr, nullptr, -1, -1);
    ReportToSuper(kCmdAccept);
}

void CModifyUnitDialog::ShowInvalidName()
{
    CMsgDialog message;
    message.Show("$Army Management.Invalid Unit Name", "$Army Management.Invalid Unit Name Message", "$Common.OK",
                 kCmdAccept);
}

int CModifyUnitDialog::HandleInputEvent(int type, WInputEventData data)
{
    // The viewer gets the first look at the event; if it uses it for zooming, the base class does
    // not see it.
    if (WheelZoomsViewer(mViewer, type, data))
        return 1;
    return WMenuScreen::HandleInputEvent(type, data);
}
