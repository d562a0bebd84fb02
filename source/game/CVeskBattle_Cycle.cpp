// CVeskBattle: the per-frame cycle, the unit lists, the server's events that concern the mode,
// surrender and the end of the battle.

#include "source/game/CVeskBattle.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Text.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CTroop.h"
#include "source/ai/CUnitAI.h"
#include "source/game/CGameCamera.h"
#include "source/game/CTutorialTips.h"
#include "source/game/LoadingDepth.h"
#include "source/graphics/CBlockingDisplay.h"
#include "source/graphics/CDirectionMarkers.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Seconds between timed refreshes of the unit bar. The cycle also refreshes it at once when the
// active list loses an entry.
constexpr float kUnitBarEvery = 0.1f;
// The two off-map values are y coordinates: units sent back to the reserve are parked at the
// first, lost units at the second. Spells are left where they are.
constexpr float kFarOffMap = -91000.0f;
constexpr float kLostOffMap = -300000.0f;
// Added to the ground height so that a flag stands above the terrain.
constexpr float kFlagLift = 100.0f;
constexpr int16_t kEventSpellCast = 3000;
// Casters with either of these card types spawn a unit in OnSpellCast instead of casting an
// effect.
constexpr int32_t kSummonCard = 79;
constexpr int32_t kSummonCardToo = 198;
// Action codes that leave a flag at their destination.
constexpr int32_t kMoveFlagActions[] = {3, 6, 11, 12};
// Gets a flag as well, but with mMove false, which picks the other of the two flags kept for each
// index.
constexpr int32_t kFightFlagAction = 10;

// Matches on the unit pointer, not the card, so two units of the same card stay distinct. Returns
// end() when the unit isn't listed.
std::vector<BattleUnitListEntry>::iterator FindEntry(std::vector<BattleUnitListEntry>& list, const CUnitAI* unit)
{
    return std::find_if(list.begin(), list.end(), [unit](const BattleUnitListEntry& e) { return e.mUnit == unit; });
}

// Moves the first entry for the unit to the back of the other list and keeps its card id and troop
// count. The two lists must be different vectors, because push_back could otherwise invalidate the
// iterator that is erased next. A unit that isn't found leaves both lists untouched and gives
// false.
bool MoveEntry(std::vector<BattleUnitListEntry>& from, std::vector<BattleUnitListEntry>& to, CUnitAI* unit)
{
    auto it = FindEntry(from, unit);
    if (it == from.end())
        return false;
    to.push_back(*it);
    from.erase(it);
    return true;
}

// Turns each byte into one UTF-16 unit, which is right for ASCII and Latin-1 but doesn't decode
// UTF-8 sequences. The text must not be null.
std::u16string Widen(const char* text)
{
    std::u16string out;
    // The step through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}
} // namespace

void CVeskBattle::CycleUpdate()
{
    CVeskGame::CycleUpdate();
    const float dt = gFrameDeltaSeconds;
    // A true result from the connection step ends the frame here, before any battle state is
    // touched.
    if (gVeskBattle && UpdateConnection(dt))
        return;
    // The base update runs even when the battle is paused, loading or not yet running; everything
    // below waits. The test against this also stops the frame when another mode has taken over
    // during the calls above.
    if (gVeskBattle != this || IsPaused() || IsLoading() || mConnectState != kRunning)
        return;
    UpdatePointer();
    UpdatePickCircle();
    RefreshCommandPoints();
    // The prune stands first in the condition so that dead units leave the active list even when
    // there is no HUD.
    if (PruneActiveList() && mHud)
        mHud->RefreshUnitBar(mShowReserveList != 0);
    // The camera follows the focus unit each frame until the time runs out. The move comes before
    // the expiry test, so even a focus of zero seconds centres on the unit once.
    if (mFocusUnit)
    {
        mFocusTime -= dt;
        if (gGameCamera)
            gGameCamera->MoveTo(mFocusUnit->GetPosition());
        if (mFocusTime <= 0.0f)
            mFocusUnit = nullptr;
    }
    // Queued orders are shown for the unit in slot 0 only, and only when it belongs to this
    // player.
    if (CUnitAI* first = mSelection[0]; first && IsOwnUnit(first))
        ShowQueuedFlags(*first);
    if (mWorld)
        mWorld->Update(dt);
    UpdateSelectionMarkers();
    PlotTrajectories();
    if (mHud)
    {
        mHud->ClearTeamTexts(2);
        mHud->ShowTeamTexts();
    }
    mUnitBarTimer -= dt;
    if (mUnitBarTimer <= 0.0f)
    {
        // The timer restarts at the full interval instead of carrying the overshoot, so a long
        // frame causes one refresh and not a burst of them.
        mUnitBarTimer = kUnitBarEvery;
        if (mHud)
            mHud->RefreshUnitBar(mShowReserveList != 0);
    }
    ShowSlotZero();
    // Kept last because EndBattle runs dialogs and may leave this mode. mEndPending is set when
    // the end arrives while a dialog is open, and is honoured here once that dialog has closed.
    if (mEndPending && !mDialogShowing)
        EndBattle();
}

void CVeskBattle::PlotTrajectories()
{
    if (!gTerrainDisplay || (!mHoverUnit && !mHoverBuilding))
        return;
    // One strip per selection slot, the selected building's after them.
    std::vector<DebugLineStrip>& strips = gTerrainDisplay->GetDebugLines();
    // The list is only ever grown here, which makes index kSelectionSlots valid for the building's
    // strip below.
    if (strips.size() < kSelectionSlots + 1)
        strips.resize(kSelectionSlots + 1);
    // A hovered unit takes precedence: the hovered building is passed only when there is no
    // hovered unit.
    for (int slot = 0; slot < kSelectionSlots; ++slot)
        if (CUnitAI* unit = mSelection[slot])
            unit->PlotAttackTrajectory(mHoverUnit, mHoverUnit ? nullptr : mHoverBuilding, strips[slot]);
    // Unlike the selected units, a selected building plots only against a hovered unit, never
    // against another building.
    if (mSelectedBuilding && mSelectedBuilding->buildingAI && mHoverUnit)
        mSelectedBuilding->buildingAI->PlotTrajectory(*mHoverUnit, strips[kSelectionSlots], mWorld);
}

void CVeskBattle::ShowSlotZero()
{
    CUnitAI* unit = mSelection[0];
    if (!mHud || !unit)
        return;
    // Strength is living troops times the maximum hit points, so wounds on a living troop don't
    // show. With 6 alive at 50 each the slot reads 300 until one of them dies.
    mHud->SetSlotStatistics(unit->GetTroopsAlive() * unit->GetStats().maxHitPoints, unit->GetMorale(),
                            unit->GetMaxMorale());
    mHud->SetUnderText(unit->GetWideName());
    const float cooldown = unit->GetSpecialCooldown();
    // The cooldown is cut to whole seconds while readiness uses the exact value: 2.7 shows as 2,
    // and 0.4 shows as 0 but isn't ready yet. Negative values show as 0.
    mHud->SetSlotSpecial(cooldown <= 0.0f, static_cast<int32_t>(std::max(cooldown, 0.0f)));
}

// Adds the army's used points to the world's tally for the own army. Without a world the text is
// "CPs [0] / [0]"; without an own army only the tally counts. Two 32-bit numbers at their longest
// still fit the buffer.
std::string CVeskBattle::CommandPointText() const
{
    int32_t used = 0;
    int32_t limit = 0;
    if (mWorld)
    {
        const int32_t own = mWorld->GetOwnArmyIndex();
        used = mWorld->GetArmyTallyCount(own);
        if (CBattleArmy* army = mWorld->GetArmy(own))
            used += army->GetUsedCP();
        limit = mWorld->GetCommandPointLimit();
    }
    char text[64];
    std::snprintf(text, sizeof(text), "CPs [%d] / [%d]", used, limit);
    return text;
}

// Walks the unit's queue from the last action to the first and keeps each action's queue index as
// its flag number. Codes 3, 7 and 10 at indexes 0 to 2 give a fight flag with index 2, then a move
// flag with index 0; code 7 gets none. Actions at kFlagCount or beyond are skipped, as there is no
// flag for them.
std::vector<CVeskBattle::QueuedFlag> CVeskBattle::QueuedMoveFlags(const CUnitAI& unit)
{
    std::vector<QueuedFlag> flags;
    for (int index = unit.GetActionCount() - 1; index >= 0; --index)
    {
        const UnitAction* action = unit.GetActionAt(index);
        if (!action || index >= kFlagCount)
            continue;
        const bool move = std::find(std::begin(kMoveFlagActions), std::end(kMoveFlagActions), action->code) !=
                          std::end(kMoveFlagActions);
        if (move || action->code == kFightFlagAction)
            flags.push_back({index, move, action->x, action->y});
    }
    return flags;
}

// Turns the range into map units with a margin of 100: a ranged unit with range 8 gets 900, and a
// unit that isn't ranged counts as range 5 and gets 600.
float CVeskBattle::RangeRingRadius(const CUnitAI& unit)
{
    const float range = unit.IsRanged() ? unit.GetAttackRange() : 5.0f;
    return range * 100.0f + 100.0f;
}

// Half the footprint at 1000 map units a cell, plus a margin of 100. The cast comes before the
// division so that odd sizes keep their half: a footprint of 3 gives 1600.
float CVeskBattle::BuildingRingRadius(int32_t footprint)
{
    return static_cast<float>(footprint) / 2.0f * 1000.0f + 100.0f;
}

std::vector<CVeskBattle::TroopMarker> CVeskBattle::CollectSelectionMarkers(float& outRingRadius) const
{
    std::vector<TroopMarker> markers;
    outRingRadius = 0.0f;
    bool first = true;
    for (CUnitAI* unit : mSelection)
    {
        if (!unit || unit->IsSpell())
            continue;
        // Only the first unit in slot order that isn't a spell decides the ring. If it isn't
        // ranged the radius stays 0, even when a later slot holds a ranged unit.
        if (first && unit->IsRanged())
            outRingRadius = RangeRingRadius(*unit);
        first = false;
        const float size = 0.75f * unit->GetCard().unitSize * 100.0f;
        // The marker limit is shared by the whole selection, so early slots are served first and
        // troops past the limit go unmarked. Dead troops use up no marker.
        for (int t = 0; t < unit->GetTroopCount() && markers.size() < static_cast<size_t>(kMarkerCount); ++t)
        {
            const CTroop* troop = unit->GetTroop(t);
            if (!troop || !troop->IsAlive())
                continue;
            markers.push_back({troop->GetPosition()[0], troop->GetPosition()[1], size,
                               GetArmyColour(unit->GetArmyIndex()), unit->IsFlying()});
        }
    }
    return markers;
}

void CVeskBattle::HideTroopMarkers()
{
    if (mMarkers)
        for (int n = 0; n < kMarkerCount; ++n)
            mMarkers->ShowMarker(n, false);
}

// Puts the ring round the building in the army's colour. A building without stats counts as
// footprint 1, which gives a radius of 600.
void CVeskBattle::ShowBuildingRange(const BUILDING& building, int32_t army)
{
    const BuildingStats* stats = BattleBuildingStats(building);
    const int32_t footprint = stats ? stats->footprint : 1;
    BuildingCentre(building, mRing.mCentre);
    mRing.mRadius = BuildingRingRadius(footprint);
    // The lowest byte of an army colour is its alpha; it is replaced by 128 and the other three
    // bytes are kept, so 0x11223344 becomes 0x11223380.
    mRing.mColour = (GetArmyColour(army) & 0xFFFFFF00u) | 128u;
    mRing.mShown = true;
}

// The ring colour is read from possessedBy, so the new holder must already be stored in the
// building before this is called.
void CVeskBattle::BuildingChangedHands(const BUILDING* building, bool toldHud)
{
    if (!building)
        return;
    // A selected building shows its new holder's ring and commands.
    if (building == mSelectedBuilding)
    {
        ShowBuildingRange(*building, building->possessedBy);
        if (mHud)
            mHud->SelectCommandPanel(4);
    }
    if (toldHud && mHud)
        mHud->OnBuildingLost(*building);
}

void CVeskBattle::SetRangeRingColour(int32_t army)
{
    mRing.mColour = (GetArmyColour(army) & 0xFFFFFF00u) | 196u;
}

void CVeskBattle::UpdateSelectionMarkers()
{
    // All markers are hidden first and the needed ones shown again below, so none is left behind
    // by a troop that died or was deselected.
    HideTroopMarkers();
    float ring = 0.0f;
    const std::vector<TroopMarker> markers = CollectSelectionMarkers(ring);
    // The ring follows slot 0's first ranged unit; a selected building keeps its own.
    if (ring > 0.0f)
    {
        // This picks the same unit that gave the radius in CollectSelectionMarkers: the first in
        // slot order that isn't a spell.
        for (CUnitAI* unit : mSelection)
            if (unit && !unit->IsSpell())
            {
                mRing.mCentre[0] = unit->GetPosition()[0];
                mRing.mCentre[1] = unit->GetPosition()[1];
                break;
            }
        mRing.mRadius = ring;
        mRing.mShown = true;
    }
    else if (!mSelectedBuilding)
        mRing.mShown = false;
    if (!mMarkers)
        return;
    for (size_t n = 0; n < markers.size(); ++n)
        if (OverlayEntry* decal = mMarkers->GetMarker(static_cast<int>(n)))
        {
            decal->mX = markers[n].mX;
            decal->mY = markers[n].mY;
            decal->mSize = markers[n].mSize;
            decal->mOnWater = markers[n].mFlying ? 1 : 0;
            // Alpha first in the decal, last in the army colour.
            const uint32_t c = markers[n].mColour;
            // For an army colour of 0x11223344 the four decal bytes become 0x44, 0x11, 0x22, 0x33.
            decal->mColour[0] = static_cast<uint8_t>(c);
            decal->mColour[1] = static_cast<uint8_t>(c >> 24);
            decal->mColour[2] = static_cast<uint8_t>(c >> 16);
            decal->mColour[3] = static_cast<uint8_t>(c >> 8);
            mMarkers->ShowMarker(static_cast<int>(n), true);
        }
}

void CVeskBattle::PlaceFightFlag(int32_t index, float x, float y)
{
    if (index < 0 || index >= kFlagCount || !mBlocking)
        return;
    float point[3] = {x, y, 0.0f};
    if (mWorld)
        mWorld->GetMap().GetHeightAt(point);
    point[2] += kFlagLift;
    mBlocking->PlaceFlag(point, 0.0f, index, false);
    mBlocking->SetVisible(true);
}

void CVeskBattle::ShowQueuedFlags(const CUnitAI& unit)
{
    if (!mBlocking)
        return;
    // Each index has a move flag and a fight flag. Both are hidden before the queue is drawn, so
    // flags of finished or changed orders disappear.
    for (int n = 0; n < kFlagCount; ++n)
    {
        mBlocking->ShowFlag(n, false, true);
        mBlocking->ShowFlag(n, false, false);
    }
    const std::vector<QueuedFlag> flags = QueuedMoveFlags(unit);
    for (const QueuedFlag& flag : flags)
    {
        float point[3] = {flag.mX, flag.mY, 0.0f};
        if (mWorld)
            mWorld->GetMap().GetHeightAt(point);
        point[2] += kFlagLift;
        mBlocking->PlaceFlag(point, 0.0f, flag.mIndex, flag.mMove);
        mBlocking->ShowFlag(flag.mIndex, true, flag.mMove);
    }
    mBlocking->SetVisible(!flags.empty());
}

// Plays the cast event, carries out the spell and starts the caster's cooldown. Summoning cards
// play the event at the caster's own ground position and spawn a unit at the point; other spells
// play it at the point with the caster's rank. A missing caster, point or world drops the cast
// without starting the cooldown.
void CVeskBattle::OnSpellCast(CUnitAI* caster, const float* point, int32_t variant)
{
    if (!caster || !point || !mWorld)
        return;
    IBattleDisplayLink* display = mWorld->GetLinks().mDisplay;
    const int32_t type = caster->GetCard().Type;
    if (type == kSummonCard || type == kSummonCardToo)
    {
        float ground[3];
        caster->GetGroundPosition(ground);
        if (display)
            display->TriggerEvent(kEventSpellCast, ground, nullptr, type, -1);
        mWorld->SpawnSummonedUnit(*caster, variant, point);
    }
    else
    {
        const int32_t rank = caster->GetEffectiveRank();
        if (display)
            display->TriggerEvent(kEventSpellCast, point, nullptr, type, rank);
        LogMessage("Triggering Event: VESK_EVENT_SPELLCAST Variant %d for card %s\n", rank, caster->GetName().c_str());
        // CastSpellEffect is given no target point, so the caster is moved there before the call.
        caster->SetPosition(point[0], point[1]);
        mWorld->CastSpellEffect(*caster, variant);
    }
    // Only this player's own cast ends the pick; a spell cast by another army leaves a pick in
    // progress alone.
    if (IsOwnUnit(caster))
        EndPick();
    caster->SetSpecialCooldown(caster->GetStats().cooldown);
}

void CVeskBattle::OnSpellCast(CUnitAI* caster, float x, float y, int32_t summonedType)
{
    const float point[3] = {x, y, 0.0f};
    OnSpellCast(caster, point, summonedType);
}

void CVeskBattle::ShowTip(const char* name)
{
    gTutorialTips.ShowTip(name);
}

void CVeskBattle::RefreshUnitList()
{
    if (mHud)
        mHud->RefreshUnitBar(mShowReserveList != 0);
}

// Moves entries with no unit, no living troops or a unit that is gone to the lost list, and
// returns true if there were any, so that the cycle can refresh the unit bar.
bool CVeskBattle::PruneActiveList()
{
    bool moved = false;
    for (auto it = gActiveUnitList.begin(); it != gActiveUnitList.end();)
    {
        CUnitAI* unit = it->mUnit;
        if (!unit || unit->GetTroopsAlive() <= 0 || unit->IsGone())
        {
            gLostUnitList.push_back(*it);
            // erase returns the entry after the removed one, so the iterator is advanced by hand
            // only for entries that stay.
            it = gActiveUnitList.erase(it);
            moved = true;
        }
        else
            ++it;
    }
    return moved;
}

// Doesn't look for an existing entry, so a unit passed in twice is listed twice.
// OnReserveActivated does make that check.
void CVeskBattle::AddActiveUnit(CUnitAI* unit)
{
    if (!unit)
        return;
    gActiveUnitList.push_back({unit->GetCardId(), unit->GetTroopCount(), unit});
    RefreshUnitList();
}

void CVeskBattle::LogUnitLists() const
{
    const char* kStars = "*******************************************\n";
    for (const auto* list : {&gActiveUnitList, &gReserveUnitList})
    {
        LogMessage("%s", kStars);
        int position = 0;
        for (const BattleUnitListEntry& entry : *list)
            LogMessage("ACTIVE: %d %d %s\n", position++, entry.mCardId,
                       entry.mUnit ? entry.mUnit->GetName().c_str() : "");
        LogMessage("%s", kStars);
    }
}

void CVeskBattle::OnReserveActivated(CUnitAI* unit)
{
    if (!unit)
        return;
    // A reserve unit is moved, a unit that is already active is left alone, and a unit in neither
    // list gets a new entry. The search of the active list runs only when the move found nothing.
    if (!MoveEntry(gReserveUnitList, gActiveUnitList, unit) && FindEntry(gActiveUnitList, unit) == gActiveUnitList.end())
        gActiveUnitList.push_back({unit->GetCardId(), unit->GetTroopCount(), unit});
    LogUnitLists();
    // Units activated before the battle starts, and spells at any time, appear without the event.
    if (mBattleStarted && !unit->IsSpell() && mWorld && mWorld->GetLinks().mDisplay)
        mWorld->GetLinks().mDisplay->TriggerEvent(kEventReserveActivated, unit->GetPosition(), nullptr, 0, 0);
    RefreshUnitList();
    if (mHud)
        mHud->SetUnderText(u"");
}

// Returns a unit to the reserve list. A unit that wasn't active changes no list but is still taken
// off the map.
void CVeskBattle::RemoveActiveUnit(CUnitAI* unit)
{
    if (!unit)
        return;
    MoveEntry(gActiveUnitList, gReserveUnitList, unit);
    LogUnitLists();
    RefreshUnitList();
    if (!unit->IsSpell())
        unit->SetPosition(0.0f, kFarOffMap);
    Deselect(nullptr);
    if (mHud)
        mHud->SetUnderText(u"");
}

void CVeskBattle::OnUnitLost(CUnitAI* unit)
{
    if (!unit)
        return;
    if (unit->IsSpell())
    {
        Deselect(unit);
        EndPick();
    }
    else if (mWorld && mWorld->GetLinks().mDisplay)
        mWorld->GetLinks().mDisplay->TriggerEvent(kEventUnitLost, unit->GetPosition(), nullptr, 0, 0);
    // If PruneActiveList has already moved the entry, nothing is found here and the unit isn't
    // added to the lost list twice.
    MoveEntry(gActiveUnitList, gLostUnitList, unit);
    RefreshUnitList();
    if (!unit->IsSpell())
    {
        unit->SetPosition(0.0f, kLostOffMap);
        if (mSelection[0] == unit)
            Deselect(nullptr);
    }
    DropUnit(unit);
    if (mHud)
        mHud->SetUnderText(u"");
}

// Handles the news that an army has surrendered. It is ignored while a dialog is open or the
// battle is ending. The army is marked as surrendering either way; after that the own army's
// surrender stops play and is acknowledged, while another army's only brings up a box with the
// player's name.
void CVeskBattle::OnPlayerSurrendered(int32_t army)
{
    if (mDialogShowing || mBattleEnding || !mWorld)
        return;
    CBattleArmy* surrendering = mWorld->GetArmy(army);
    if (!surrendering)
    {
        LogMessage("Surrender of army %d refused: no such army\n", army);
        return;
    }
    BlockInput(false);
    surrendering->SetSurrendering(1);
    if (army == mWorld->GetOwnArmyIndex())
    {
        // When this player surrenders, the units of every army are halted and closed to commands,
        // not just the player's own.
        for (int32_t a = 0; a < mWorld->GetArmyCount(); ++a)
            if (CBattleArmy* each = mWorld->GetArmy(a))
                for (int i = 0; i < each->GetUnitCount(); ++i)
                    if (CUnitAI* unit = each->GetUnit(i))
                    {
                        unit->Halt(false);
                        unit->SetCommandable(false);
                    }
        ShowSurrenderTimer(0.0f);
        ShowBox("$Battle.End of Game", "$Battle.Surrendered", "$Common.OK", kCommandOk);
        LogMessage("Player surrendered - popup done.\n");
        // The battle can be replaced or lose its world while the box is up, so both are tested
        // again before the acknowledgement is sent.
        if (gVeskBattle == this && mWorld)
            mWorld->Req_SurrenderAcknowledge();
        return;
    }
    // An army index past the end of the player list gives an empty name. The cast makes a negative
    // index huge, so it fails the same test.
    const std::u16string name = static_cast<size_t>(army) < mWorld->GetPlayers().size()
                                    ? mWorld->GetPlayers()[static_cast<size_t>(army)].mName
                                    : std::u16string();
    ShowNamedBox("$Gui.Battle.Surrender", "$Gui.Battle.Other Surrender", name, "$Gui.Common.OK", kCommandOk);
    LogMessage("%s surrendered - popup done.\n", win32::Utf16ToUtf8(name).c_str());
}

void CVeskBattle::SetTimerText(int32_t seconds)
{
    SetTimerText(BattleTimerText(seconds, mBattleStarted != 0));
}

void CVeskBattle::SetTimerText(const std::string& text)
{
    if (mHud)
        mHud->SetTimerText(Widen(text.c_str()));
}

void CVeskBattle::SetVictoryBar(float own, float other)
{
    if (mHud)
        mHud->SetVictoryBar(own, other);
}

void CVeskBattle::RefreshCommandPoints()
{
    if (mHud)
    {
        mHud->SetCommandPointText(CommandPointText());
        mHud->ShowPlayersPanel();
    }
}

void CVeskBattle::LockCamera(bool locked)
{
    // The focus is dropped first, on locking and unlocking alike; otherwise the cycle would go on
    // moving the camera to the focus unit.
    SetFocusTarget(nullptr, 0.0f);
    if (gGameCamera)
        gGameCamera->SetLocked(locked);
}

void CVeskBattle::SetCameraDistance(float distance)
{
    if (gGameCamera)
        gGameCamera->SetDistance(distance);
}

void CVeskBattle::MoveCamera(float x, float y)
{
    // Without this, the next cycle would pull the camera back to a unit that still had focus time
    // left.
    SetFocusTarget(nullptr, 0.0f);
    if (gGameCamera)
    {
        const float point[3] = {x, y, 0.0f};
        gGameCamera->MoveTo(point);
    }
}

void CVeskBattle::ShowSurrenderCountdown(bool show)
{
    ShowSurrenderTimer(show ? kSurrenderCountdownShown : 0.0f);
}

void CVeskBattle::PingMiniMap(int32_t cellX, int32_t cellY, int32_t layerMask, int32_t seconds)
{
    if (gMiniMap)
        gMiniMap->Ping(cellX, cellY, layerMask, seconds);
}

void CVeskBattle::ShowSurrenderTimer(float seconds)
{
    if (mHud)
        mHud->ShowSurrenderTimer(seconds);
}

void CVeskBattle::ShowVictoryPanel(int32_t flag)
{
    if (mHud)
        mHud->ShowVictoryPanel(flag != 0);
}

// Kind 0 adds a text under the code, kind 1 replaces its wording and ignores the seconds, and any
// other kind removes it.
void CVeskBattle::ClientText(uint32_t code, int32_t kind, float seconds, const std::u16string& text)
{
    if (!mHud)
        return;
    if (kind == 0)
        mHud->AddClientText(code, seconds, text);
    else if (kind == 1)
        mHud->UpdateClientText(code, text);
    else
        mHud->RemoveClientText(code);
}

void CVeskBattle::SetFocusTarget(CUnitAI* unit, float seconds)
{
    mFocusUnit = unit;
    mFocusTime = unit ? seconds : 0.0f;
}

void CVeskBattle::Surrender()
{
    if (!mWorld)
        return;
    CBattleArmy* own = mWorld->GetArmy(mWorld->GetOwnArmyIndex());
    if (own && own->IsSurrendering())
    {
        LogMessage("Request to leave the battle");
        mWorld->Req_Surrender();
    }
    if (!mBattleStarted)
    {
        ShowBox("$Battle.Surrender Battle", "$Battle.Cannot Surrender", "$Common.OK", kCommandOk);
        return;
    }
    if (mHud)
        mHud->CloseMenu();
    // Remembers the surrender time on display so that it can be put back after the countdown
    // dialog, whatever the answer was.
    const float before = mHud ? mHud->GetSurrenderTime() : 0.0f;
    const int32_t answer = ShowCountdown("$Battle.Surrender Battle", "$Battle.Surrender Timer",
                                         kSurrenderDialogSeconds, kCommandYes, "$Common.Cancel", kCommandCancel);
    // The battle may have been replaced while the dialog was up, in which case no member may be
    // used any more.
    if (gVeskBattle != this)
        return;
    if (answer == kCommandYes && mWorld)
    {
        LogMessage("Battle surrendered by player request\n");
        if (CBattleArmy* army = mWorld->GetArmy(mWorld->GetOwnArmyIndex()))
            army->SetSurrenderRequested(true);
        mWorld->Req_Surrender();
    }
    // The restored time is held between 0 and kSurrenderTimerMax; without a HUD the remembered
    // time is 0.
    ShowSurrenderTimer(std::clamp(before, 0.0f, kSurrenderTimerMax));
}

void CVeskBattle::RunEndDialogs()
{
    if (mScreens)
        mScreens->RunEndDialogs();
    else
        LogMessage("End-of-battle dialogs not shown: the battle has no screens\n");
}

void CVeskBattle::EndBattle()
{
    // An open dialog puts the end off: the flag is set and CycleUpdate calls this again once the
    // dialog has closed.
    if (mDialogShowing)
    {
        mEndPending = true;
        return;
    }
    SetPauseLevel(2);
    // Stays set while the end dialogs run, which makes OnPlayerSurrendered ignore surrenders that
    // arrive meanwhile.
    mBattleEnding = true;
    mEndPending = false;
    if (gTerrainDisplay)
        gTerrainDisplay->SetMapShown(false);
    if (gWorld)
        gWorld->SetVisible(false);
    if (mHud)
        mHud->ShowHud(false);
    RunEndDialogs();
    // The end dialogs can outlast this battle. If it is no longer the current one, the world,
    // pause level and flags are left as they are and no mode change is sent.
    if (gVeskBattle != this)
        return;
    if (gWorld)
        gWorld->SetVisible(true);
    ClearPauseLevel();
    LogMessage("Exiting Battle mode...\n");
    if (gBattleNetIO)
        gBattleNetIO->SetInterrupted(true);
    mBattleEnding = false;
    mBattleEnded = true;
    LogMessage("Launching Domain mode...\n");
    LogMessage("Screens Popped\n");
    // Sent only after the world is visible again, the pause is cleared and mBattleEnded is set, so
    // the mode change finds the battle marked as over.
    SendToApp(kCommandDomainMode);
    LogMessage("Battle mode DONE - Domain mode launched...\n");
}
