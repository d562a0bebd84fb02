// CVeskBattle: input, selection, control groups, picks and orders.

#include "source/game/CVeskBattle.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CPathFind.h"
#include "source/ai/CTroop.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/game/CGameCamera.h"
#include "source/graphics/CSpellCircleDisplay.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/sharedNetwork/CMap.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// World units; a map cell is 1000 of them, so units in a moved group are spaced by 0.8 of a cell.
// Both group constants are used only by the multi-unit move in RightClick.
constexpr float kGroupSpacing = 800.0f;
constexpr float kGroupJitter = 100.0f;
// Matched against a card's Type in UseSpecials, where such a unit casts at a free spot near itself
// instead of opening a pick.
constexpr int32_t kSummoningCard = 79;
// The spell circle's colours, in its byte order.
constexpr uint8_t kAcceptColour[4] = {255, 255, 128, 0};
constexpr uint8_t kRefuseColour[4] = {255, 255, 0, 0};

// Takes the left and right variants of a modifier. Without an input handler the key counts as not
// held, so callers need no check of their own.
bool IsKeyHeld(int a, int b)
{
    return gInputHandler && (gInputHandler->IsKeyDown(a) || gInputHandler->IsKeyDown(b));
}

// Null counts as dead, so loops over the selection can pass empty slots and dereference whatever
// gets past this test.
bool IsDead(const CUnitAI* unit)
{
    return unit == nullptr || unit->GetTroopsAlive() <= 0 || unit->IsGone();
}
} // namespace

// Cells are centred on multiples of 1000 world units: x = 1499 gives ceil(0.999) = 1, 1500 gives
// ceil(1.0) = 1 and 1501 gives 2. The result must fit 16 bits.
void CVeskBattle::WorldToMapCell(float x, float y, int16_t& outX, int16_t& outY)
{
    // Nearest cell; an exact half goes down.
    outX = static_cast<int16_t>(std::ceil(x / 1000.0f - 0.5f));
    outY = static_cast<int16_t>(std::ceil(y / 1000.0f - 0.5f));
}

// Packs the cursor as y in the high half and x in the low half. The mask on x keeps a negative
// value from overwriting the y half with its sign bits.
void CVeskBattle::PickGroundAt(int x, int y, float* outPoint) const
{
    GroundPointAt((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF), outPoint);
}

void CVeskBattle::GroundPointAt(uint32_t screenPoint, float* outPoint) const
{
    // Zeroed first, so that without a world the caller gets the origin rather than uninitialised
    // floats.
    outPoint[0] = outPoint[1] = outPoint[2] = 0.0f;
    if (mWorld)
        mWorld->GetMap().GetGroundPoint(screenPoint, outPoint);
}

// Returns the cell packed like a screen point, y high and x low. An exact half goes up here, so x
// = 1500 gives cell 2, where WorldToMapCell gives 1.
uint32_t CVeskBattle::PickCellAt(uint32_t screenPoint) const
{
    float ground[3];
    GroundPointAt(screenPoint, ground);
    const auto x = static_cast<int16_t>(std::floor(ground[0] / 1000.0f + 0.5f));
    const auto y = static_cast<int16_t>(std::floor(ground[1] / 1000.0f + 0.5f));
    // Both halves pass through uint16_t before they are joined. A cell of -1 becomes 0xFFFF;
    // widened directly, its sign bits would fill the y half too.
    return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

// Steps the drag once per frame and returns whether one is running. mDragTime doubles as the
// state: zero means no drag, anything above zero means the anchor in mDragStart is valid. A first
// frame with dt of zero therefore does not start the drag, and the next one sets the anchor again.
bool CVeskBattle::UpdateDrag(int x, int y, bool leftHeld, bool onMiniMap, float dt)
{
    if (leftHeld)
    {
        if (mDragTime > 0.0f)
        {
            mDragTime += dt;
            mDragExtent[0] = static_cast<int16_t>(x - mDragStart[0]);
            mDragExtent[1] = static_cast<int16_t>(y - mDragStart[1]);
        }
        else if (!mOverMonitor && !onMiniMap)
        {
            // Only the start is barred over the HUD or the mini map. A drag already running
            // carries on across them, and a button held while leaving the HUD anchors the box
            // where the cursor comes off it.
            mDragStart[0] = static_cast<int16_t>(x);
            mDragStart[1] = static_cast<int16_t>(y);
            mDragExtent[0] = mDragExtent[1] = 0;
            mDragTime = dt;
        }
        return mDragTime > 0.0f;
    }
    // A release counts as a box only after more than 0.1 seconds and more than 2 pixels of travel
    // on either axis. A shorter or steadier press selects nothing here and is left to the click
    // handling.
    if (mDragTime > 0.1f && (std::abs(x - mDragStart[0]) > 2 || std::abs(y - mDragStart[1]) > 2))
        BoxSelect(mDragStart[0], mDragStart[1], x, y);
    mDragTime = 0.0f;
    return false;
}

// Refreshes the pointer state that clicks, cursor choice and the pick circle read later. The order
// matters: the ground point feeds the cell and the hover picks, and mOverMonitor must be current
// before the picks and UpdateDrag, which both depend on it.
void CVeskBattle::UpdatePointer()
{
    if (!gInputHandler)
        return;
    const int x = gInputHandler->GetMouseX();
    const int y = gInputHandler->GetMouseY();
    PickGroundAt(x, y, mMouseGround);
    WorldToMapCell(mMouseGround[0], mMouseGround[1], mMouseCell[0], mMouseCell[1]);
    mOverMonitor = mHud && mHud->IsPointerOverMonitor();
    // Cleared each frame before picking, so nothing stays hovered from an earlier frame once the
    // cursor moves over the HUD.
    mHoverUnit = nullptr;
    mHoverBuilding = nullptr;
    mHoverChest = nullptr;
    mHoverChestIndex = -1;
    if (!mOverMonitor)
    {
        mHoverUnit = PickUnitAt(mMouseGround);
        mHoverBuilding = PickBuildingAt(mMouseGround);
        mHoverChest = PickChestAt(mMouseGround, mHoverChestIndex);
    }
    const bool dragging = UpdateDrag(x, y, gInputHandler->IsMouseButtonDown(0), false, gFrameDeltaSeconds);
    if (mHud)
    {
        // The extent is negative when dragging left or up, so the corner is the smaller end: a
        // start of 300 with an extent of -100 gives left 200 and width 100.
        const auto left = static_cast<int16_t>(std::min<int>(mDragStart[0], mDragStart[0] + mDragExtent[0]));
        const auto top = static_cast<int16_t>(std::min<int>(mDragStart[1], mDragStart[1] + mDragExtent[1]));
        // The box stays hidden until the cursor leaves the anchor, so a plain press draws no empty
        // rectangle. The extents keep their old values after a release, which is why the dragging
        // flag is tested as well.
        mHud->ShowSelectionBox(dragging && (mDragExtent[0] != 0 || mDragExtent[1] != 0), left, top,
                               static_cast<int16_t>(std::abs(mDragExtent[0])),
                               static_cast<int16_t>(std::abs(mDragExtent[1])));
        mHud->ShowUnitHover(mHoverUnit != nullptr, x + kHoverOffset, y + kHoverOffset, mHoverUnit);
        ShowBuildingHover(mHoverBuilding, x + kHoverOffset, y + kHoverOffset);
    }
    if (mRotateMode && !mBattleStarted)
    {
        // Stays zero when there is no render state, and UpdateRotation ignores a width of zero.
        int width = 0;
        int height = 0;
        if (gRenderState)
            gRenderState->GetSize(&width, &height);
        UpdateRotation(x, width);
    }
}

// Shows the remaining strength in percent and a name for the hovered building, or hides the panel
// for null. HITPOINTS is the full strength and DAMAGE counts up against it.
void CVeskBattle::ShowBuildingHover(const BUILDING* building, int x, int y)
{
    if (!mHud)
        return;
    // Zero hit points is handled like no building, which also keeps the division below from
    // dividing by zero.
    if (!building || building->HITPOINTS == 0)
    {
        mHud->ShowBuildingHover(false, x, y, 0, {});
        return;
    }
    // Damage is capped at the hit points because the subtraction is unsigned and would wrap to a
    // huge value if damage were larger.
    const uint64_t left = building->HITPOINTS - std::min(building->DAMAGE, building->HITPOINTS);
    // Integer division rounds down and the clamp keeps at least 1: 300 hit points with 100 damage
    // show 200 * 100 / 300 = 66, and 500 with 499 damage show 1 instead of 0.
    const auto percent = static_cast<int32_t>(std::clamp<uint64_t>(left * 100u / building->HITPOINTS, 1u, 100u));
    // The name is a fixed-size array that may be filled to the end without a terminator, so the
    // length is bounded by the array size.
    std::string name(building->mName, strnlen(building->mName, sizeof(building->mName)));
    const BuildingTypeInfo* info =
        gBuildingManager ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(building->TYPE & 0xFF)) : nullptr;
    // A building's own name wins; the localised name of its type is only the fallback for an empty
    // one.
    if (name.empty() && info && info->name.Get())
        gTextDatabase.LocalizeInto(info->name.Get(), name, CTextParamList{});
    mHud->ShowBuildingHover(true, x, y, percent, name);
}

// Returns the unit nearest to the ground point, or null. A unit can be hit through its centre
// circle or through any living troop, and the smallest of those distances decides between
// overlapping units.
CUnitAI* CVeskBattle::PickUnitAt(const float* ground) const
{
    if (!mWorld)
        return nullptr;
    constexpr float kTroopReach = 350.0f;
    CUnitAI* best = nullptr;
    float bestDistance = 0.0f;
    auto consider = [&](CUnitAI* unit, float distance) {
        // The comparison is strict, so at equal distance the unit met first stays.
        if (!best || distance < bestDistance)
        {
            best = unit;
            bestDistance = distance;
        }
    };
    for (CUnitAI* unit : mWorld->GetAllUnits())
    {
        if (!unit || unit->IsSpell() || unit->IsInReserve() || unit->GetTroopsAlive() <= 0 || unit->IsHiddenFromClient())
            continue;
        const float* p = unit->GetPosition();
        const float centre = std::hypot(p[0] - ground[0], p[1] - ground[1]);
        // The radius grows with the card's unit size: a size of 7 gives 7 / 0.7 * 100 = 1000 world
        // units, one cell.
        if (centre <= unit->GetCard().unitSize / 0.7f * 100.0f)
            consider(unit, centre);
        // Troops are tested on their own as well, so a unit can still be picked by a soldier
        // standing outside its centre circle.
        for (int t = 0; t < unit->GetTroopCount(); ++t)
            if (const CTroop* troop = unit->GetTroop(t); troop && troop->IsAlive())
            {
                const float d = std::hypot(troop->GetPosition()[0] - ground[0], troop->GetPosition()[1] - ground[1]);
                if (d <= kTroopReach)
                    consider(unit, d);
            }
    }
    return best;
}

// Works in cell units and returns the first building whose footprint covers the point. For POSX
// 10, POSY 20 and a footprint of 2, the test accepts x above 9.5 up to 11.5 and y above 18.5 up to
// 20.5. The pointer stays owned by the world's list, so DropBuilding must clear it when the
// building goes.
BUILDING* CVeskBattle::PickBuildingAt(const float* ground) const
{
    if (!mWorld)
        return nullptr;
    const float cx = ground[0] / 1000.0f;
    const float cy = ground[1] / 1000.0f;
    for (const auto& list : mWorld->GetArmyBuildings())
        for (const auto& building : list)
        {
            if (!building || building->TYPE == 0)
                continue;
            const BuildingStats* stats = BattleBuildingStats(*building);
            // Without stats the building is treated as a single cell, so it can still be picked.
            const float size = stats ? static_cast<float>(stats->footprint) : 1.0f;
            // The footprint spans POSX .. POSX + s - 1 by POSY - s + 1 .. POSY, cells centred on
            // their coordinates; an exact half belongs to the lower cell, as the cursor's cell does.
            const float x0 = static_cast<float>(building->POSX) - 0.5f;
            const float y1 = static_cast<float>(building->POSY) + 0.5f;
            if (cx > x0 && cx <= x0 + size && cy <= y1 && cy > y1 - size)
                return building.get();
        }
    return nullptr;
}

// Returns the nearest chest within reach. outIndex is its position in the world's chest list,
// empty entries counted, and is -1 when none is found. The pickup request needs both the pointer
// and the index.
ChestRecord* CVeskBattle::PickChestAt(const float* ground, int32_t& outIndex) const
{
    outIndex = -1;
    if (!mWorld)
        return nullptr;
    constexpr float kChestReach = 150.0f;
    ChestRecord* best = nullptr;
    // Starting at the reach lets one comparison serve both as the range limit and as the nearest
    // test. Because it accepts equality, the later chest wins a tie.
    float bestDistance = kChestReach;
    const auto& chests = mWorld->GetChests();
    for (size_t i = 0; i < chests.size(); ++i)
    {
        if (!chests[i])
            continue;
        float p[3];
        CGameClientObject::GetChestPosition(*chests[i], p);
        const float d = std::hypot(p[0] - ground[0], p[1] - ground[1]);
        if (d <= bestDistance)
        {
            best = chests[i].get();
            bestDistance = d;
            outIndex = static_cast<int32_t>(i);
        }
    }
    return best;
}

// The order of the tests is the priority: chest, then building, then foreign unit, then a running
// pick. An own building without Shift returns nothing by itself and falls through to the unit and
// pick tests.
int32_t CVeskBattle::ChooseCursor(bool shiftHeld) const
{
    const int32_t own = mWorld ? mWorld->GetOwnArmyIndex() : 0;
    if (mHoverChest)
        return 12;
    if (mHoverBuilding)
    {
        const bool ownTeam = static_cast<int32_t>(mHoverBuilding->possessedBy) == own;
        if (ownTeam && shiftHeld)
            return 3;
        if (!ownTeam)
            return 1;
    }
    if (mHoverUnit && mHoverUnit->GetArmyIndex() != own)
        return 1;
    if (mPickActive)
        return 2;
    return 0;
}

// False for null and before a world exists, so callers need neither check.
bool CVeskBattle::IsOwnUnit(const CUnitAI* unit) const
{
    return unit && mWorld && unit->GetArmyIndex() == mWorld->GetOwnArmyIndex();
}

// Null is accepted and refused, so order loops can run over all selection slots without a separate
// test.
bool CVeskBattle::CanTakeOrders(const CUnitAI* unit) const
{
    return unit && unit->IsCommandable() && !unit->IsSpell() && !unit->IsInReserve();
}

CUnitAI* CVeskBattle::GetSelected(int slot) const
{
    return slot >= 0 && slot < kSelectionSlots ? mSelection[slot] : nullptr;
}

// Filled slots are kept packed at the front, so this count also bounds an index loop; RightClick
// reads slots 0 to count - 1 without null checks.
int CVeskBattle::GetSelectionCount() const
{
    return static_cast<int>(std::count_if(std::begin(mSelection), std::end(mSelection), [](CUnitAI* u) { return u; }));
}

// Null for a bad index and also for an empty slot. Unlike the selection, a stored group can have
// gaps, because DropUnit blanks its slots in place.
CUnitAI* CVeskBattle::GetGroupUnit(int group, int slot) const
{
    if (group < 0 || group >= kGroupCount || slot < 0 || slot >= kSelectionSlots)
        return nullptr;
    return mGroups[group][slot];
}

// Removes the HUD marks and empties the slots, nothing more. The command panel and a running pick
// are left to the caller; Deselect with null also resets the panel.
void CVeskBattle::ClearSelection()
{
    for (CUnitAI*& unit : mSelection)
    {
        if (unit && mHud)
            mHud->MarkUnit(unit, false);
        unit = nullptr;
    }
}

void CVeskBattle::AfterSelectionChange()
{
    // Testing slot 0 is enough to know the selection is empty, because Deselect closes gaps.
    if (mHud && mSelection[0] == nullptr)
        mHud->SelectCommandPanel(mBattleStarted ? 0 : 1);
}

// Common entry for clicks, box selection and group recall. It may do something other than select:
// a dead or null unit clears the selection unless additive, and a reserve unit only causes an
// activation request. Otherwise the panel is set first, then the slots, then the marks and the
// ring.
void CVeskBattle::SelectUnit(CUnitAI* unit, bool additive)
{
    if (IsDead(unit))
    {
        if (!additive)
            Deselect(nullptr);
        return;
    }
    if (unit->IsInReserve())
    {
        // Only the request is sent. The unit is not put into the selection, and the current
        // selection stays as it is.
        if (mWorld)
            mWorld->Req_ActivateReserve(unit->GetArmyIndex(), unit->GetUnitIndex());
        return;
    }
    const bool spell = unit->IsSpell();
    if (mHud)
    {
        if (!mBattleStarted)
        {
            // Goes back to the active list before the unit is added. ShowUnitList marks only units
            // already selected, so the new one gets its mark further down. The text under the bar
            // is kept.
            ShowUnitList(false, true);
            mHud->SelectCommandPanel(2);
        }
        else if (spell)
            mHud->SelectCommandPanel(3);
        else if (IsOwnUnit(unit))
            mHud->SelectCommandPanel(1);
    }
    // Tested after the panel switch, so choosing a selected unit again still brings its panel up.
    // The other selected units stay even when additive is false; LeftClick clears the selection
    // beforehand to avoid that.
    if (std::find(std::begin(mSelection), std::end(mSelection), unit) != std::end(mSelection))
        return;
    // A spell card stands alone, and a spell already selected gives way to anything else.
    const bool spellSelected = mSelection[0] && mSelection[0]->IsSpell();
    if (additive && !spell && !spellSelected)
    {
        // Takes the first empty slot, which keeps the slots packed. When all are filled the new
        // unit is ignored and none is pushed out.
        auto empty = std::find(std::begin(mSelection), std::end(mSelection), nullptr);
        if (empty == std::end(mSelection))
            return;
        *empty = unit;
    }
    else
    {
        ClearSelection();
        mSelection[0] = unit;
        if (mBattleStarted && IsOwnUnit(unit) && mHud && !spell)
            mHud->SelectCommandPanel(1);
    }
    if (mHud)
    {
        mHud->MarkUnit(unit, true);
        ShowSelectionStance();
    }
    // The colour follows the unit in slot 0, which in an additive selection need not be the unit
    // just added.
    mRing.mColour = IsOwnUnit(mSelection[0]) ? kOwnRingColour : kOtherRingColour;
}

// The formation button reflects the whole selection, with -1 for a mixture: formations 1, 1 and 2
// give -1. The hold ground button follows slot 0 alone.
void CVeskBattle::ShowSelectionStance()
{
    if (!mHud || !mSelection[0])
        return;
    int32_t formation = mSelection[0]->GetFormation();
    for (const CUnitAI* unit : mSelection)
        if (unit && unit->GetFormation() != formation)
            formation = -1;
    mHud->SelectFormationButton(formation);
    mHud->SetHoldGroundButton(mSelection[0]->GetStance());
}

// Null clears the whole selection and resets the panel. A unit that is not selected is ignored,
// which lets DropUnit call this without checking.
void CVeskBattle::Deselect(CUnitAI* unit)
{
    if (!unit)
    {
        ClearSelection();
        if (mHud)
            mHud->SelectCommandPanel(mBattleStarted ? 0 : 1);
        return;
    }
    auto it = std::find(std::begin(mSelection), std::end(mSelection), unit);
    if (it == std::end(mSelection))
        return;
    // A spell being aimed loses its pick together with its selection, otherwise the circle would
    // remain without a selected caster.
    if (it == std::begin(mSelection) && unit->IsSpell() && mPickActive)
        EndPick();
    if (mHud)
        mHud->MarkUnit(unit, false);
    // The last filled slot moves into the gap.
    auto last = std::find(std::begin(mSelection), std::end(mSelection), nullptr);
    // The step back is valid because the unit was found, so at least one slot is filled; with all
    // slots full the search yields the end and this lands on the final slot. Removing A from A, B,
    // C leaves C, B. Removing C copies it onto itself and then clears it.
    --last;
    *it = *last;
    *last = nullptr;
    AfterSelectionChange();
}

// Clears each reference to the unit in the selection, groups, hover, focus and pick, which are raw
// pointers and would dangle once the unit is destroyed. The unit must not be null, since Deselect
// takes null as an order to clear everything.
void CVeskBattle::DropUnit(CUnitAI* unit)
{
    Deselect(unit);
    for (auto& group : mGroups)
        for (CUnitAI*& slot : group)
            if (slot == unit)
                slot = nullptr;
    if (mHoverUnit == unit)
        mHoverUnit = nullptr;
    if (mFocusUnit == unit)
        mFocusUnit = nullptr;
    // Needed besides Deselect, which ends a pick only for a spell in slot 0. A script's caster may
    // be an ordinary unit or no longer selected.
    if (mPickCaster == unit)
        EndPick();
}

// Counterpart of DropUnit for the two building pointers. Losing the selected building also returns
// the HUD to panel 0, so the building panel does not stay open for it.
void CVeskBattle::DropBuilding(const BUILDING* building)
{
    if (mSelectedBuilding == building)
    {
        mSelectedBuilding = nullptr;
        if (mHud)
            mHud->SelectCommandPanel(0);
    }
    if (mHoverBuilding == building)
        mHoverBuilding = nullptr;
}

// Fills the slots in army order and stops when they run out, so in a large army the later units
// are left out. Reserve units and spells are skipped; through SelectUnit they would be activated
// or replace the selection.
void CVeskBattle::SelectAll()
{
    ClearSelection();
    if (!mWorld)
        return;
    CBattleArmy* own = mWorld->GetArmy(mWorld->GetOwnArmyIndex());
    int slot = 0;
    for (int i = 0; own && i < own->GetUnitCount() && slot < kSelectionSlots; ++i)
    {
        CUnitAI* unit = own->GetUnit(i);
        if (IsDead(unit) || unit->IsInReserve() || unit->IsSpell())
            continue;
        mSelection[slot++] = unit;
        if (mHud)
            mHud->MarkUnit(unit, true);
    }
    if (mHud)
        mHud->SelectCommandPanel(1);
}

// Matches by card ID across the whole own army, on screen or not. The clicked unit is not added
// separately: OnDoubleClick admits only own units, so the loop comes across it too.
void CVeskBattle::SelectSameType(const CUnitAI& clicked)
{
    if (!mAdditive)
        ClearSelection();
    if (!mWorld)
        return;
    const int cardId = clicked.GetCardId();
    CBattleArmy* own = mWorld->GetArmy(mWorld->GetOwnArmyIndex());
    for (int i = 0; own && i < own->GetUnitCount(); ++i)
    {
        CUnitAI* unit = own->GetUnit(i);
        if (IsDead(unit) || unit->IsInReserve() || unit->IsSpell() || unit->GetCardId() != cardId)
            continue;
        if (std::find(std::begin(mSelection), std::end(mSelection), unit) != std::end(mSelection))
            continue;
        auto empty = std::find(std::begin(mSelection), std::end(mSelection), nullptr);
        // With no slot left the remaining units cannot be added either, so the search ends.
        if (empty == std::end(mSelection))
            break;
        *empty = unit;
        if (mHud)
            mHud->MarkUnit(unit, true);
    }
}

// Selects own living units whose projected position lies inside the rectangle. The corners may
// come in any order, since a drag can run in any direction, and a point exactly on an edge is
// outside.
void CVeskBattle::BoxSelect(int x1, int y1, int x2, int y2)
{
    mSelectedBuilding = nullptr;
    if (!mAdditive)
        ClearSelection();
    if (!mWorld)
        return;
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    CBattleArmy* own = mWorld->GetArmy(mWorld->GetOwnArmyIndex());
    for (int i = 0; own && i < own->GetUnitCount(); ++i)
    {
        CUnitAI* unit = own->GetUnit(i);
        // A spell card would replace the whole box.
        if (!unit || unit->GetTroopsAlive() <= 0 || unit->IsInReserve() || unit->IsSpell())
            continue;
        int sx = 0;
        int sy = 0;
        // A unit that cannot be projected, such as one outside the near and far planes, has no
        // usable screen position.
        if (!ProjectToScreen(unit->GetPosition(), sx, sy))
            continue;
        if (sx > left && sx < right && sy > top && sy < bottom)
            SelectUnit(unit, true);
    }
}

// Uses the OpenGL matrices and viewport current at the time of the call, so they must still be
// those of the world view. The camera itself is only checked for existence.
bool CVeskBattle::ProjectToScreen(const float* world, int& outX, int& outY) const
{
    if (!gGameCamera)
        return false;
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble x = 0.0;
    GLdouble y = 0.0;
    GLdouble z = 0.0;
    if (gluProject(world[0], world[1], world[2], model, projection, viewport, &x, &y, &z) != GL_TRUE || z < 0.0 ||
        z > 1.0)
        return false;
    outX = static_cast<int>(x);
    // gluProject counts y from the bottom and the mouse counts from the top: in a viewport 600
    // high, y = 450 becomes 150.
    outY = static_cast<int>(viewport[3] - y);
    return true;
}

// Copies all slots, empty ones included, so the old group is replaced completely and storing an
// empty selection empties it.
void CVeskBattle::StoreGroup(int group)
{
    if (group < 0 || group >= kGroupCount)
        return;
    std::copy(std::begin(mSelection), std::end(mSelection), mGroups[group]);
}

// Rebuilds the selection through SelectUnit, which closes the gaps a stored group may have. The
// group itself is not changed, so a unit skipped now can return on a later recall.
void CVeskBattle::RecallGroup(int group)
{
    if (group < 0 || group >= kGroupCount)
        return;
    Deselect(nullptr);
    for (CUnitAI* unit : mGroups[group])
        if (!IsDead(unit) && !unit->IsRouted() && !unit->IsInReserve())
            SelectUnit(unit, true);
    if (mHud && mSelection[0])
    {
        mHud->SetUnderText(mSelection[0]->GetWideName());
        if (mBattleStarted)
            mHud->SelectCommandPanel(mSelection[0]->IsSpell() ? 3 : 1);
    }
}

void CVeskBattle::ShowUnitList(bool reserve, bool keepText)
{
    // Recorded even without a HUD, because HandleUnitSlot chooses the list to index by this value.
    mShowReserveList = reserve ? 1 : 0;
    if (!mHud)
        return;
    mHud->RefreshUnitBar(reserve);
    // The selection marks are applied again after the bar has been refreshed, so the new contents
    // show them.
    for (CUnitAI* unit : mSelection)
        if (unit)
            mHud->MarkUnit(unit, true);
    if (!mBattleStarted)
    {
        mHud->SetListTab(reserve);
        mHud->SelectCommandPanel(2);
    }
    if (!reserve && !keepText)
        mHud->SetUnderText(u"");
}

// Puts the pick back to its neutral state. BeginSpecialPick does not write kind, range or origin
// and so works with the values left here: no range limit, and an origin of -1 that stands for the
// caster's position.
void CVeskBattle::EndPick()
{
    mPickActive = false;
    mScriptPick = false;
    mPickCaster = nullptr;
    mPickKind = 0;
    mPickRange = 0;
    mPickNeedsOpenGround = false;
    mPickOrigin[0] = mPickOrigin[1] = -1.0f;
    if (mSpellCircle)
        mSpellCircle->SetVisible(false);
}


// Starts a pick on behalf of a script; kind 1 is a ground target, 2 a unit and 3 a building, as
// LeftClick tells them apart. The range is in steps of 100 world units, and the circle gets a
// tenth of the radius. An originX of -1 makes the range count from the caster.
void CVeskBattle::BeginLocationPick(CUnitAI* caster, float originX, float originY, float range, float radius,
                                    bool openGround)
{
    mPickCaster = caster;
    mPickActive = true;
    mScriptPick = true;
    mPickOrigin[0] = originX;
    mPickOrigin[1] = originY;
    // The fraction is cut off, so 7.9 becomes 7. Anything below 1 becomes 0, which IsPickInRange
    // takes as unlimited.
    mPickRange = static_cast<int32_t>(range);
    mPickKind = 1;
    mPickNeedsOpenGround = openGround;
    if (mSpellCircle)
    {
        mSpellCircle->SetColor(kAcceptColour);
        mSpellCircle->SetRadius(radius / 10.0f);
        mSpellCircle->SetVisible(true);
    }
}

void CVeskBattle::BeginUnitPick(CUnitAI* caster, float originX, float originY, float range)
{
    BeginLocationPick(caster, originX, originY, range, 1.0f, false);
    // Must come after the shared setup, which sets the kind to 1.
    mPickKind = 2;
}

void CVeskBattle::BeginBuildingPick(CUnitAI* caster, float originX, float originY, float range)
{
    BeginLocationPick(caster, originX, originY, range, 2.0f, false);
    // As in BeginUnitPick, this replaces the kind set by the shared setup.
    mPickKind = 3;
}

// A range of 12 allows 12 * 100 = 1200 world units, edge included. Zero or less means no limit.
bool CVeskBattle::IsPickInRange(float x, float y) const
{
    if (mPickRange <= 0)
        return true;
    // Measuring from the caster uses its position at this moment, so the allowed area moves with
    // it; a fixed origin stays put.
    const float* from = mPickOrigin[0] == -1.0f && mPickCaster ? mPickCaster->GetPosition() : mPickOrigin;
    return std::hypot(x - from[0], y - from[1]) <= static_cast<float>(mPickRange) * 100.0f;
}

// Shared by the circle's colour and the ground click, so a spot shown as refused is also refused
// when clicked. The blocked-cell test applies only to picks that ask for open ground, and is
// skipped without a world.
bool CVeskBattle::IsPickTargetRefused(const float* point) const
{
    if (!IsPickInRange(point[0], point[1]))
        return true;
    if (!mPickNeedsOpenGround || !mWorld)
        return false;
    int16_t x = 0;
    int16_t y = 0;
    WorldToMapCell(point[0], point[1], x, y);
    return IsCellBlocked(mWorld->GetMap(), x, y, false);
}

void CVeskBattle::UpdatePickCircle()
{
    if (!mPickActive || !mSpellCircle)
        return;
    const bool ctrl = IsKeyHeld(kKeyLeftCtrl, kKeyRightCtrl);
    float point[3];
    // While a spell is aimed, the circle snaps to the hovered unit and Ctrl frees it. LeftClick
    // applies the same rule to the cast point, so the two must change together.
    if (mHoverUnit && mPickCaster && mPickCaster->IsSpell() && !ctrl)
        mHoverUnit->GetGroundPosition(point);
    else
        std::copy(mMouseGround, mMouseGround + 3, point);
    mSpellCircle->SetPosition(point);
    mSpellCircle->SetColor(IsPickTargetRefused(point) ? kRefuseColour : kAcceptColour);
}

// Sets the pointer state without the mouse. Null ground keeps the previous point and cell, while
// both hover pointers are replaced in every case, by null too. The next UpdatePointer with an
// input handler overwrites all of it.
void CVeskBattle::SetPointer(const float* ground, CUnitAI* hoverUnit, const BUILDING* hoverBuilding)
{
    if (ground)
    {
        std::copy(ground, ground + 3, mMouseGround);
        WorldToMapCell(ground[0], ground[1], mMouseCell[0], mMouseCell[1]);
    }
    mHoverUnit = hoverUnit;
    mHoverBuilding = hoverBuilding;
}

// The index must be the chest's position in the world's list, because the pickup requests send
// both together.
void CVeskBattle::SetHoverChest(ChestRecord* chest, int32_t index)
{
    mHoverChest = chest;
    mHoverChestIndex = index;
}

// Turns the selected units with horizontal cursor travel during deployment. This only changes the
// local facing; the request goes out when Shift is released, in HandleInputEvent.
void CVeskBattle::UpdateRotation(int cursorX, int viewportWidth)
{
    if (!mRotateMode || mBattleStarted || !mSelection[0] || viewportWidth <= 0)
        return;
    // The first call fixes the cursor position the travel is measured from and keeps the facing of
    // slot 0, which is sent later along with the final angle.
    if (!mRotating)
    {
        mRotating = true;
        mRotationStartX = cursorX;
        mRotationStartFacing = mSelection[0]->GetFacing();
    }
    // Half the viewport width is a full turn. At a width of 1000, 125 pixels to the right give 125
    // / 500 * 360 = 90 degrees, and 125 to the left give -90, corrected to 270. The result is an
    // absolute facing and is not added to the old one.
    float angle = static_cast<float>(cursorX - mRotationStartX) / (static_cast<float>(viewportWidth) / 2.0f) * 360.0f;
    if (angle < 0.0f)
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= 360.0f;
    mRotationAngle = angle;
    for (CUnitAI* unit : mSelection)
        if (unit)
            unit->SetFacing(angle, true);
}

// Acts on the ground point, cell and hover targets stored by the last pointer update, not on the
// coordinates passed in.
void CVeskBattle::HandleMouseClick(int button, int x, int y)
{
    (void)x;
    (void)y;
    // The release that ends a double click gives no second order.
    if (mReleaseEndsDoubleClick)
    {
        // Cleared before the world and GUI checks, so the flag is used up by this release even
        // while input is blocked and cannot swallow a later click.
        mReleaseEndsDoubleClick = false;
        return;
    }
    if (!mWorld || mWorld->GetGUIBlocked())
        return;
    LogMessage("HandleMouseClick %d, %d : %d %d\n", static_cast<int>(mMouseGround[0]), static_cast<int>(mMouseGround[1]),
               mMouseCell[0], mMouseCell[1]);
    if (mOverMonitor)
        return;
    if (button == 0)
        LeftClick();
    else if (button == 2)
        RightClick();
}

bool CVeskBattle::OnMouseUp(int button, int x, int y)
{
    // The click is handled before the base class sees the release, and the base class alone
    // decides the return value.
    HandleMouseClick(button, x, y);
    return CVeskGame::OnMouseUp(button, x, y);
}

bool CVeskBattle::OnDoubleClick(int button, int x, int y)
{
    (void)x;
    (void)y;
    // Set for any button and whatever is hovered, since the release that follows belongs to the
    // double click in each case.
    mReleaseEndsDoubleClick = true;
    if (button == 0 && mHoverUnit && IsOwnUnit(mHoverUnit))
        SelectSameType(*mHoverUnit);
    return true;
}

// Tries a script's pick first, then a special or spell pick, and only then ordinary selection.
// HandleMouseClick has already made sure that a world exists.
void CVeskBattle::LeftClick()
{
    mSelectedBuilding = nullptr;
    if (mPickActive && mScriptPick)
    {
        CUnitAI* caster = mPickCaster;
        auto inRange = [this](float x, float y) { return IsPickInRange(x, y); };
        switch (mPickKind)
        {
        case 1:
        {
            // Returning without EndPick keeps the pick open, so the player can try another spot.
            if (IsPickTargetRefused(mMouseGround))
                return;
            if (caster)
            {
                caster->LocationPicked(mMouseGround[0], mMouseGround[1]);
                mWorld->SendScriptLocationPicked(caster->GetArmyIndex(), caster->GetUnitIndex(), mMouseGround);
            }
            break;
        }
        case 2:
            // A unit out of range keeps the pick open, while a click with no unit under the cursor
            // falls through to EndPick and ends it.
            if (mHoverUnit)
            {
                if (!inRange(mHoverUnit->GetPosition()[0], mHoverUnit->GetPosition()[1]))
                    return;
                if (caster)
                {
                    caster->UnitPicked(mHoverUnit);
                    mWorld->SendScriptUnitPicked(caster->GetArmyIndex(), caster->GetUnitIndex(), mHoverUnit);
                }
            }
            break;
        case 3:
            if (mHoverBuilding)
            {
                // Building positions are in cells and the range test works in world units, so POSX
                // 12 becomes 12000.
                if (!inRange(static_cast<float>(mHoverBuilding->POSX) * 1000.0f,
                             static_cast<float>(mHoverBuilding->POSY) * 1000.0f))
                    return;
                // Here the caster's answer decides whether the pick is sent on; the ground and
                // unit cases send it regardless.
                if (caster && caster->BuildingPicked(const_cast<BUILDING*>(mHoverBuilding)))
                    mWorld->SendScriptBuildingPicked(caster->GetArmyIndex(), caster->GetUnitIndex(), mHoverBuilding);
            }
            break;
        default:
            return;
        }
        EndPick();
        return;
    }
    if (mPickActive)
    {
        CUnitAI* caster = mSelection[0];
        if (caster && caster->IsSpell())
        {
            const bool ctrl = IsKeyHeld(kKeyLeftCtrl, kKeyRightCtrl);
            float point[3];
            if (mHoverUnit && !ctrl)
                mHoverUnit->GetGroundPosition(point);
            else
                std::copy(mMouseGround, mMouseGround + 3, point);
            // The pick stays active after the request, so aiming continues until the spell is
            // deselected or dropped or the pick is cancelled.
            mWorld->Req_CastSpell(caster, point);
            return;
        }
        // The pick was opened for one caster, but each selected unit gets the special request with
        // the same ground point.
        for (CUnitAI* unit : mSelection)
            if (unit)
                mWorld->Req_Special(unit->GetArmyIndex(), unit->GetUnitIndex(), mMouseGround);
        EndPick();
        return;
    }
    // Done before the hover tests, so a left click on a chest finds units to send only while the
    // additive flag keeps the selection.
    if (!mAdditive)
        ClearSelection();
    if (mHoverChest)
    {
        for (CUnitAI* unit : mSelection)
            if (CanTakeOrders(unit))
                mWorld->Req_UnitPickupChest(mHoverChest, mHoverChestIndex, unit->GetArmyIndex(), unit->GetUnitIndex(),
                                            false);
        return;
    }
    if (mHoverUnit)
    {
        // With the additive flag, a second click on a selected unit takes it out again.
        auto it = std::find(std::begin(mSelection), std::end(mSelection), mHoverUnit);
        if (mAdditive && it != std::end(mSelection))
            Deselect(mHoverUnit);
        else
            SelectUnit(mHoverUnit, mAdditive);
        return;
    }
    if (mHoverBuilding)
    {
        mSelectedBuilding = const_cast<BUILDING*>(mHoverBuilding);
        ShowBuildingRange(*mSelectedBuilding, mSelectedBuilding->possessedBy);
        if (mHud)
            mHud->SelectCommandPanel(4);
    }
}

// Gives the order that fits the state and the thing under the cursor: placement before the battle,
// cancelling while a pick is active, otherwise guard, attack, pickup, garrison or move.
// Deployment, cancelling and an empty selection return early and leave the guard and charge flags
// set for a later click.
void CVeskBattle::RightClick()
{
    if (!mBattleStarted)
    {
        // Deployment: the selected units are placed at distinct free spots around the cell.
        std::vector<float> taken;
        for (CUnitAI* unit : mSelection)
        {
            if (!unit || unit->IsInReserve() || unit->IsSpell())
                continue;
            // Each unit starts its search at the same cell centre, and FindFreePlacement may move
            // the spot. Cell 12 is 12000 in world units.
            float spot[3] = {static_cast<float>(mMouseCell[0]) * 1000.0f, static_cast<float>(mMouseCell[1]) * 1000.0f,
                             0.0f};
            if (CBattleArmy* army = unit->GetArmy())
                army->FindFreePlacement(spot, unit->IsFlying(), taken.data(), static_cast<int>(taken.size() / 2), true,
                                        unit);
            // The list holds x and y in turn, hence the size / 2 passed as the number of spots.
            // Adding each result keeps the next unit from being given the same place.
            taken.push_back(spot[0]);
            taken.push_back(spot[1]);
            // The warp request is given cells, whereas the move requests below are given world
            // units.
            const float cell[2] = {spot[0] / 1000.0f, spot[1] / 1000.0f};
            mWorld->Req_WarpUnit(unit->GetArmyIndex(), unit->GetUnitIndex(), cell);
        }
        return;
    }
    if (mPickActive)
    {
        // The caster has to be told before EndPick, which sets mPickCaster to null.
        if (mScriptPick && mPickCaster)
            mPickCaster->CancelCast();
        ClearSelection();
        EndPick();
        return;
    }
    const int count = GetSelectionCount();
    if (count == 0)
        return;
    const bool charge = mChargeFlag;
    const bool shift = IsKeyHeld(kKeyLeftShift, kKeyRightShift);
    const int32_t own = mWorld->GetOwnArmyIndex();
    // Over an own orderable unit the others guard it if the guard flag is set, and otherwise walk
    // to the clicked ground. The hovered unit gets no order about itself.
    if (mHoverUnit && mHoverUnit->GetArmyIndex() == own && mHoverUnit->IsOrderable())
    {
        for (CUnitAI* unit : mSelection)
            if (CanTakeOrders(unit) && unit != mHoverUnit)
            {
                if (mGuardFlag)
                    mWorld->Req_GuardUnit(unit->GetArmyIndex(), unit->GetUnitIndex(), mHoverUnit->GetArmyIndex(),
                                          mHoverUnit->GetUnitIndex());
                else
                    mWorld->Req_UnitMoveToDest(unit->GetArmyIndex(), unit->GetUnitIndex(), mMouseGround, false);
            }
    }
    else if (mHoverUnit)
    {
        if (!(mSelection[0] && mSelection[0]->IsSpell()))
            for (CUnitAI* unit : mSelection)
                if (CanTakeOrders(unit))
                    mWorld->Req_AttackUnit(unit->GetArmyIndex(), unit->GetUnitIndex(), mHoverUnit->GetArmyIndex(),
                                           mHoverUnit->GetUnitIndex(), charge);
    }
    else if (mHoverChest)
    {
        for (CUnitAI* unit : mSelection)
            if (CanTakeOrders(unit))
                mWorld->Req_UnitPickupChest(mHoverChest, mHoverChestIndex, unit->GetArmyIndex(), unit->GetUnitIndex(),
                                            charge);
    }
    else if (mHoverBuilding)
    {
        for (CUnitAI* unit : mSelection)
            if (CanTakeOrders(unit))
            {
                // Shift asks to garrison whoever holds the building. Without it only a building of
                // another army is attacked, and a click on an own one sends nothing.
                if (shift)
                    mWorld->Req_GarrisonBuilding(unit->GetArmyIndex(), unit->GetUnitIndex(), mHoverBuilding, charge);
                else if (static_cast<int32_t>(mHoverBuilding->possessedBy) != own)
                    mWorld->Req_AttackBuilding(unit->GetArmyIndex(), unit->GetUnitIndex(), mHoverBuilding, charge);
            }
    }
    else if (count == 1)
    {
        CUnitAI* unit = mSelection[0];
        if (IsOwnUnit(unit) && unit->IsOrderable() && !unit->IsSpell())
        {
            float spot[3] = {mMouseGround[0], mMouseGround[1], mMouseGround[2]};
            // A lone unit heads for the clicked point itself, adjusted by the placement search,
            // and needs no group layout.
            if (CBattleArmy* army = unit->GetArmy())
                army->FindFreePlacement(spot, unit->IsFlying(), nullptr, 0, false, unit);
            mWorld->Req_UnitMoveToDest(unit->GetArmyIndex(), unit->GetUnitIndex(), spot, charge);
        }
    }
    else
    {
        // The group keeps its arrangement about the point.
        std::vector<float> from;
        float cx = 0.0f;
        float cy = 0.0f;
        // Sums the positions for the group's centre: units at x = 1000 and 3000 give 2000. The
        // layout receives this centre along with the clicked point.
        for (int i = 0; i < count; ++i)
        {
            from.push_back(mSelection[i]->GetPosition()[0]);
            from.push_back(mSelection[i]->GetPosition()[1]);
            cx += mSelection[i]->GetPosition()[0];
            cy += mSelection[i]->GetPosition()[1];
        }
        cx /= static_cast<float>(count);
        cy /= static_cast<float>(count);
        std::vector<float> to(from.size());
        LayOutGroupDestinations(from.data(), to.data(), count, mMouseGround[0], mMouseGround[1], cx, cy, kGroupSpacing,
                                kGroupJitter);
        for (int i = 0; i < count; ++i)
        {
            // Units that cannot be ordered are skipped only here. They still took part in the
            // centre and the layout, so index i matches its pair at 2 * i and 2 * i + 1.
            CUnitAI* unit = mSelection[i];
            if (IsDead(unit) || !unit->IsCommandable() || unit->IsSpell())
                continue;
            float spot[3] = {to[2 * i], to[2 * i + 1], mMouseGround[2]};
            if (CBattleArmy* army = unit->GetArmy())
                army->FindFreePlacement(spot, unit->IsFlying(), nullptr, 0, true, unit);
            mWorld->Req_UnitMoveToDest(unit->GetArmyIndex(), unit->GetUnitIndex(), spot, charge);
        }
    }
    // Both flags hold for one order only and are cleared even if the click led to no request.
    mGuardFlag = false;
    mChargeFlag = false;
}

// Leaves mScriptPick false, which sends the next left click to the special and spell branch. The
// radius is already in the circle's own scale and is not divided as in BeginLocationPick.
void CVeskBattle::BeginSpecialPick(CUnitAI& caster, float circleRadius)
{
    mPickActive = true;
    mScriptPick = false;
    mPickCaster = &caster;
    if (mSpellCircle)
    {
        mSpellCircle->SetColor(kAcceptColour);
        mSpellCircle->SetRadius(circleRadius);
        mSpellCircle->SetVisible(true);
    }
}

// Handles each selected unit by its card: summoning cards cast at once, untargeted scripts are
// started or switched, targeted specials open a pick, and the rest send a plain request.
void CVeskBattle::UseSpecials()
{
    if (!mWorld)
        return;
    const bool shift = IsKeyHeld(kKeyLeftShift, kKeyRightShift);
    for (CUnitAI* unit : mSelection)
    {
        if (IsDead(unit))
            continue;
        const CARDDEF& card = unit->GetCard();
        if (card.Type == kSummoningCard)
        {
            float spot[3] = {unit->GetPosition()[0], unit->GetPosition()[1], 0.0f};
            // The search starts from the unit's own position, so the cast needs no target from the
            // player.
            if (CBattleArmy* army = unit->GetArmy())
                army->FindFreePlacement(spot, false, nullptr, 0, true, unit);
            mWorld->Req_CastSpell(unit, spot);
            continue;
        }
        // A special range above zero means that the player has to choose a target.
        const bool targeted = card.specialRange > 0;
        if (!targeted && unit->HasSpecialScript())
        {
            // With Shift the unit moves on to its next script and a cancel is sent; without it the
            // current script is started.
            if (shift)
            {
                unit->NextSpecialScript();
                mWorld->SendScriptCancel(unit->GetArmyIndex(), unit->GetUnitIndex());
                if (mHud)
                    mHud->SelectCommandPanel(1);
            }
            else
            {
                unit->SpecialActivate(false);
                mWorld->SendScriptActivate(unit->GetArmyIndex(), unit->GetUnitIndex());
            }
            continue;
        }
        if (targeted && unit->GetSpecialCooldown() <= 0.0f)
        {
            // Only one pick can be open, so the first ready unit opens it and later ones are
            // passed over. The left click then sends the request for the whole selection.
            if (!mPickActive)
                BeginSpecialPick(*unit, static_cast<float>(card.specialRange) / 10.0f);
            continue;
        }
        // The unit's own cell.
        const float cell[3] = {std::floor(unit->GetPosition()[0] / 1000.0f), std::floor(unit->GetPosition()[1] / 1000.0f),
                               0.0f};
        // Reached by units with neither a special range nor a script, and by targeted ones whose
        // cooldown is still running.
        mWorld->Req_Special(unit->GetArmyIndex(), unit->GetUnitIndex(), cell);
    }
}

void CVeskBattle::HandleUnitSlot(const UnitSlotClick& click)
{
    const std::vector<BattleUnitListEntry>& list = mShowReserveList ? gReserveUnitList : gActiveUnitList;
    // Entries run row by row. With 4 columns, row 1, scroll 2 and column 3 give (1 + 2) * 4 + 3 =
    // 15. The 64-bit sum keeps large row values from overflowing before the check.
    const int64_t index = (static_cast<int64_t>(click.mRow) + click.mScrollRow) * kSlotColumns + click.mColumn;
    // The column is checked separately because one that is too large could still yield a valid
    // index, that of an entry in a following row.
    if (click.mColumn < 0 || click.mColumn >= kSlotColumns || index < 0 || index >= static_cast<int64_t>(list.size()))
    {
        LogMessage("Unit slot %d, %d outside the list of %d\n", click.mColumn, click.mRow, static_cast<int>(list.size()));
        return;
    }
    CUnitAI* unit = list[static_cast<size_t>(index)].mUnit;
    if (!unit)
        return;
    // While a spell is aimed, clicking a unit in the bar casts it at that unit's ground position
    // instead of selecting it.
    if (mPickActive && mSelection[0] && mSelection[0]->IsSpell() && !unit->IsSpell() && unit->IsSpawnGuardOver())
    {
        float point[3];
        unit->GetGroundPosition(point);
        if (mWorld)
            mWorld->Req_CastSpell(mSelection[0], point);
        return;
    }
    const bool selected = std::find(std::begin(mSelection), std::end(mSelection), unit) != std::end(mSelection);
    if (mAdditive && selected)
        Deselect(unit);
    else
        SelectUnit(unit, mAdditive);
    if (unit->IsSpell() && !unit->IsInReserve())
    {
        if (mHud)
            mHud->SelectCommandPanel(3);
        // Selecting a spell leads straight into aiming. The unit has to be in slot 0 first, since
        // the special command acts on that slot.
        HandleCommand(kCommandSpecial, nullptr);
    }
}

// Returns 1 for a command dealt with here, including those that had no effect, and passes the rest
// to the base class. While the GUI is blocked or no world exists, everything goes to the base
// class.
int CVeskBattle::HandleCommand(int command, void* ioParam)
{
    if (!mWorld || mWorld->GetGUIBlocked())
        return CVeskGame::HandleCommand(command, ioParam);
    if (command == kCommandExit)
    {
        if (mHud)
            mHud->CloseMenu();
        // For this command the parameter is only a marker: any non-null value means the player has
        // already agreed, and the question is skipped.
        const bool confirmed = ioParam != nullptr;
        if (!confirmed &&
            ShowBox("$Common.Exit", "$Common.Exit Message", "$Common.Yes", kCommandYes, "$Common.No", kCommandNo) ==
                kCommandNo)
            return 1;
        if (gBattleNetIO)
            gBattleNetIO->ExitGame();
        return 1;
    }
    auto forEachSelected = [this](auto&& action) {
        for (CUnitAI* unit : mSelection)
            if (unit)
                action(*unit);
    };
    switch (command)
    {
    case kCommandCentreCamera:
        if (mSelection[0] && !mSelection[0]->IsSpell() && !mShowReserveList && gGameCamera)
            gGameCamera->MoveTo(mSelection[0]->GetPosition());
        return 1;
    case kCommandUnitSlot:
        if (ioParam)
            HandleUnitSlot(*static_cast<const UnitSlotClick*>(ioParam));
        return 1;
    case kCommandActiveList:
        ShowUnitList(false, false);
        return 1;
    case kCommandReserveList:
        ShowUnitList(true, false);
        return 1;
    case kCommandStartGame:
        // Hides the widget before sending the request. mBattleStarted is not set here, so this
        // command alone does not end deployment.
        if (!mBattleStarted)
        {
            if (mHud)
                mHud->ShowWidget('StCt', false);
            mWorld->Req_StartGame();
        }
        return 1;
    case kCommandSpecial:
        if (CUnitAI* unit = mSelection[0]; unit && unit->IsSpecialReady())
        {
            if (unit->HasSpecialScript())
            {
                // A script is started directly and opens its own pick if it needs a target;
                // without a script the pick is opened here.
                unit->SpecialActivate(false);
                mWorld->SendScriptActivate(unit->GetArmyIndex(), unit->GetUnitIndex());
            }
            else
                BeginSpecialPick(*unit, std::max(0.1f * unit->GetAttackRange(), 0.2f));
        }
        return 1;
    case kCommandRetreatFirst:
        if (mSelection[0])
            mWorld->Req_Retreat(mSelection[0]->GetArmyIndex(), mSelection[0]->GetUnitIndex());
        return 1;
    case kCommandSurrender:
        Surrender();
        return 1;
    case kCommandCharge:
        if (mSelection[0])
            mChargeFlag = true;
        return 1;
    case kCommandBuildingOrder:
    case kCommandConsumed:
        return 1;
    case kCommandUseSpecials:
        UseSpecials();
        return 1;
    case kCommandHoldGround:
        forEachSelected([this](CUnitAI& unit) {
            // The halt is sent before the stance change, so the current movement is stopped first.
            mWorld->Req_Hault(unit.GetArmyIndex(), unit.GetUnitIndex());
            mWorld->Req_Stance(unit.GetArmyIndex(), unit.GetUnitIndex());
        });
        return 1;
    case kCommandHalt:
        forEachSelected([this](CUnitAI& unit) { mWorld->Req_Hault(unit.GetArmyIndex(), unit.GetUnitIndex()); });
        return 1;
    case kCommandRetreat:
        if (mBattleStarted)
            forEachSelected([this](CUnitAI& unit) { mWorld->Req_Retreat(unit.GetArmyIndex(), unit.GetUnitIndex()); });
        return 1;
    case kCommandBuildingAction:
        if (mSelectedBuilding && ioParam && gBattleNetIO)
        {
            // The parameter points to a 32-bit action number. Other numbers than those tested are
            // accepted without effect.
            const int32_t action = *static_cast<const int32_t*>(ioParam);
            const auto own = static_cast<uint16_t>(mWorld->GetOwnArmyIndex());
            if (action == 1)
                mWorld->Req_SummonPeasantMilitia(mSelectedBuilding);
            else if (action == 2)
                gBattleNetIO->RequestChangeSpawnPoint(mSelectedBuilding->UID, own);
            else if (action == 3)
                gBattleNetIO->RequestOpenGatehouse(mSelectedBuilding->UID, own, mSelectedBuilding->mPlacement == 0);
        }
        return 1;
    case kCommandCameraTo:
        // Ignored during a drag, so the view does not move while the selection box is being drawn.
        if (mDragTime <= 0.0f && ioParam && gGameCamera)
            gGameCamera->MoveTo(static_cast<const float*>(ioParam));
        return 1;
    case kCommandDeactivate:
        forEachSelected(
            [this](CUnitAI& unit) { mWorld->Req_DeactivateReserve(unit.GetArmyIndex(), unit.GetUnitIndex()); });
        return 1;
    default:
        break;
    }
    if (command >= kCommandFormationFirst && command <= kCommandFormationLast)
    {
        forEachSelected([this, command](CUnitAI& unit) {
            // The formation is the command's offset from the first formation command, so those
            // commands must be consecutive and in the order of the formation numbers.
            mWorld->Req_FormationChange(unit.GetArmyIndex(), unit.GetUnitIndex(), command - kCommandFormationFirst);
        });
        return 1;
    }
    return CVeskGame::HandleCommand(command, ioParam);
}

// Keys with a fixed meaning are tested before the configurable hotkeys and return at once, so they
// win when both use the same key. Events not consumed here go to the base class.
int CVeskBattle::HandleInputEvent(int type, WInputEventData data)
{
    const bool ctrl = IsKeyHeld(kKeyLeftCtrl, kKeyRightCtrl);
    const bool typing = gChatBox && gChatBox->IsTyping();
    // Reacts to the character event instead of the key press and opens the chat with the reply
    // prefix filled in.
    if (type == kInputChar && data.mCode == 'r' && gChatBox && !typing)
    {
        gChatBox->OpenInput(u"/r ");
        return 1;
    }
    if (type == kInputKeyDown)
    {
        const int key = data.mCode;
        if (key == '/' && gChatBox && !typing)
        {
            gChatBox->OpenInput(u"");
            return 1;
        }
        if (key == kKeyLeftShift || key == kKeyRightShift)
        {
            // Shift stays additive until its release event. During deployment with a unit selected
            // it also starts rotation, which UpdatePointer then carries out each frame.
            mAdditive = true;
            if (!mBattleStarted && mSelection[0])
                mRotateMode = true;
            return 1;
        }
        if (key >= '0' && key <= '9')
        {
            // The digit is the group number: Ctrl with 3 stores group 3, and 3 alone recalls it.
            if (ctrl)
                StoreGroup(key - '0');
            else
                RecallGroup(key - '0');
            return 1;
        }
        if (key == kKeyPageUp || key == kKeyPageDown)
        {
            if (WCommander* hud = GetHud())
                hud->HandleCommand(key == kKeyPageUp ? kCommandScrollUp : kCommandScrollDown, nullptr);
            return 1;
        }
        if (key == kKeySpace)
        {
            ShowUnitList(mShowReserveList == 0, false);
            return 1;
        }
        if (key == kKeyEscape)
        {
            // While the player types, Escape only clears the chat line and leaves the selection
            // alone.
            if (typing)
                gChatBox->ClearInput();
            else
                Deselect(nullptr);
            return 1;
        }
        if (key == kKeyF5)
        {
            if (mSelection[0] && gGameCamera)
                gGameCamera->MoveTo(mSelection[0]->GetPosition());
            return 1;
        }
        if (ctrl && (key == 'a' || key == 'A'))
        {
            SelectAll();
            return 1;
        }
        if (ctrl && (key == 'z' || key == 'Z'))
        {
            if (mHud)
                mHud->ShowHud(!mHud->IsHudShown());
            return 1;
        }
        if (!ctrl && (key == 'o' || key == 'O'))
        {
            if (WCommander* hud = GetHud())
                hud->HandleCommand(kCommandHudTool, const_cast<char*>(kHudToolName));
            return 1;
        }
        if (!ctrl && (key == 'g' || key == 'G'))
        {
            // Taken up by the next right click on an own unit, and cleared by any right click that
            // gets as far as giving orders.
            mGuardFlag = true;
            return 1;
        }
        if (key == kKeyDelete && mWorld)
        {
            // A spell card cannot retreat: it is dropped and its pick ends.
            if (mBattleStarted && mSelection[0] && mSelection[0]->IsSpell())
            {
                EndPick();
                Deselect(mSelection[0]);
                return 1;
            }
            for (CUnitAI* unit : mSelection)
                if (unit)
                {
                    // During the battle the units are asked to retreat; during deployment they are
                    // asked to go back to the reserve.
                    if (mBattleStarted)
                        mWorld->Req_Retreat(unit->GetArmyIndex(), unit->GetUnitIndex());
                    else
                        mWorld->Req_DeactivateReserve(unit->GetArmyIndex(), unit->GetUnitIndex());
                }
            return 1;
        }
        // Hotkeys apply only during the battle and without Ctrl. The key must fit one byte,
        // because the cast below would turn a larger code into a different key.
        if (mBattleStarted && !ctrl && mWorld && key > 0 && key < 256)
        {
            const uint8_t upper = HotkeyToUpper(static_cast<uint8_t>(key));
            // Both sides are converted to upper case, so a hotkey works however its letter is
            // stored or typed.
            auto is = [&](BattleHotkey hotkey) { return HotkeyToUpper(mHotkeys.GetKey(hotkey)) == upper; };
            static constexpr std::pair<BattleHotkey, int32_t> kFormations[] = {
                {BattleHotkey::NormalFormation, 0},
                {BattleHotkey::TightFormation, 1},
                {BattleHotkey::LooseFormation, 2},
                {BattleHotkey::AggressiveFormation, 3}};
            for (const auto& [hotkey, formation] : kFormations)
                if (is(hotkey))
                {
                    for (CUnitAI* unit : mSelection)
                        if (unit)
                            mWorld->Req_FormationChange(unit->GetArmyIndex(), unit->GetUnitIndex(), formation);
                    return 1;
                }
            if (is(BattleHotkey::ChargeUnit))
            {
                if (mSelection[0])
                    mChargeFlag = true;
                return 1;
            }
            if (is(BattleHotkey::HaltUnit))
            {
                for (CUnitAI* unit : mSelection)
                    if (unit)
                        mWorld->Req_Hault(unit->GetArmyIndex(), unit->GetUnitIndex());
                return 1;
            }
            if (is(BattleHotkey::SpecialAbility))
            {
                UseSpecials();
                return 1;
            }
        }
    }
    else if (type == kInputKeyUp)
    {
        const int key = data.mCode;
        // Return is handled on release, and not while the HUD takes text entry, so confirming such
        // a text does not also toggle the chat.
        if (key == kKeyReturn && gChatBox && !(mHud && mHud->TakesTextEntry()))
        {
            gChatBox->ToggleInput(nullptr);
            return 1;
        }
        if (key == kKeyLeftShift || key == kKeyRightShift)
        {
            mAdditive = false;
            // mRotating is set only once UpdateRotation has run, so pressing Shift without turning
            // sends nothing. Each unit gets the same final angle, along with the facing slot 0 had
            // at the start.
            if (mRotating && mWorld)
                for (CUnitAI* unit : mSelection)
                    if (unit)
                        mWorld->Req_UnitRotation(unit->GetArmyIndex(), unit->GetUnitIndex(), mRotationAngle,
                                                 mRotationStartFacing);
            // Cleared even without a world, so the next rotation starts from a fresh cursor
            // position.
            mRotating = false;
            mRotateMode = false;
            return 1;
        }
    }
    return CVeskGame::HandleInputEvent(type, data);
}
