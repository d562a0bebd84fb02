/*
 * Builds a battle unit from its card and keeps its action stack, troops and derived stats. The
 * constructor copies card values, scaled by level, into mAiStats, then creates the CTroop objects,
 * which read those stats back through the unit. Orders are records on a stack whose top is the
 * current action and whose bottom is an idle record; a second vector holds each record's target,
 * and mCurActionIdx follows the top. Troop deaths and revivals feed mTroopsAlive, on which the
 * morale cap and the living hit points depend, so it has to be recounted after such changes.
 */
#include "source/ai/CUnitAI.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Stands in for a card that could not be found, so every read of the card stays defined.
const CARDDEF& MissingCard()
{
    static const CARDDEF card{};
    return card;
}

constexpr int kWideNameMax = 64;

// Indexed by action code, so the position of an entry is its meaning: UAI_ATTACK stands at 17 and
// UAI_DUMB_MOVETO_POS at 46. A null entry is a code without a name, which GetActionName prints as
// a number.
const char* const kActionNames[] = {
    "UAI_INIT", "UAI_IDLE", "UAI_FACEDIRECTION", "UAI_MOVETODEST", nullptr, "UAI_FLOCK", nullptr, nullptr,
    "UAI_MOVETOSIEGEBUILDING", "UAI_SIEGEBUILDING", "UAI_MOVEWITHINATKDIST", "UAI_MOVEWITHINSPECIALDIST",
    "UAI_MOVEGUARDFOLLOWUNIT", "UAI_BUILDPATH_TOENEMY", "UAI_STOP", "UAI_HOLDGROUND", "UAI_GUARD",
    "UAI_ATTACK", "UAI_ATTACK_RANGED", "UAI_ATTACK_MELEE", "UAI_ATTACKMOVE", "UAI_ATTACKGROUND",
    "UAI_FORMATION", "UAI_RETREAT", "UAI_SPECIAL_VS_LOCATION", "UAI_SPECIAL_VS_UNIT",
    "UAI_SPECIAL_VS_BUILDING", "UAI_SPECIAL_VS_WALL", nullptr, "UAI_ATTACKBUILDING", "UAI_ATTACKWALL",
    "UAI_GARRISON", "UAI_UNGARRISON", "UAI_PATHBLOCKED", "UAI_BUILD_PATH_AROUNDBLOCKER",
    "UAI_PATH_AROUNDBLOCKER", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "UAI_DUMB_ATTACK_POSITION", "UAI_DUMB_ATTACK_UNIT", "UAI_DUMB_MOVETO_POS", "UAI_DUMB_IDLE", nullptr,
    "UAI_STACKOVERFLOW",
};
static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == 50);
} // namespace

UnitCardValues UnitCardValuesOf(const CARDDEF& card)
{
    // The card record names none of these words yet; the unit reads them here only, with
    // defaults that give a plain walking soldier, until the card data names them.
    UnitCardValues values;
    // GetGroundPosition multiplies this height by 100, so a card value of 2 lifts the unit 200
    // world units; spells stay at ground level.
    values.heightValue = IsSpellCard(card) ? 0.0f : card.gfCost;
    values.shotHeight = values.heightValue;
    return values;
}

// Packs the nearest cell of a world position, y in the upper and x in the lower 16 bits. For x =
// 2600 and y = 1400 the sums are 3.1 and 1.9, cut to 3 and 1, which gives 0x00010003.
uint32_t PackTileCoords(float x, float y)
{
    // Cells are cut to the packed 16 bits before any integer cast.
    auto cell = [](float coordinate) -> uint32_t {
        const double value = static_cast<double>(coordinate) / 1000.0 + 0.5;
        // Written as a negated comparison so that a NaN coordinate also ends in cell 0 and never
        // reaches the integer cast.
        if (!(value >= 0.0))
            return 0;
        if (value >= 65535.0)
            return 0xFFFF;
        return static_cast<uint32_t>(value);
    };
    return (cell(y) << 16) | cell(x);
}

// Height of the shot after d of its ground distance: the straight line from start to end height,
// bent by a parabola. The bend is zero at d = 0 and at d = distance, so both end heights are met
// exactly. With heights 0 and 100, distance 200 and curvature × heightFactor = -0.01, the midpoint
// is 50 + 0.01 · 100 · 100 = 150.
float UnitShotArc::HeightAt(float d) const
{
    // A shot of zero distance would otherwise divide by zero.
    const float line = distance > 0.0f ? startHeight + (endHeight - startHeight) * d / distance : startHeight;
    return line - curvature * heightFactor * d * (distance - d);
}

// Returns null both when no card list exists and when the list lacks the card. The constructor
// accepts that null and builds a unit without troops.
const CARDDEF* CUnitAI::FindCard(int32_t cardId, bool boss)
{
    WASSERT_TEXT(gCardList != nullptr, "gCardList");
    if (gCardList == nullptr)
        return nullptr;
    const CARDDEF* card = boss ? gCardList->GetBossCard(static_cast<uint32_t>(cardId)) : gCardList->GetCard(cardId);
    if (card == nullptr)
        LogMessage("CUnitAI: card %d not found%s\n", cardId, boss ? " in the boss list" : "");
    return card;
}

// The order of the steps matters: card and stats first, then the troops that read them, then the
// display handle that is passed on to the troops, and the card's script last, when the unit is
// complete.
CUnitAI::CUnitAI(const CreateParams& params, const CARDDEF* card, CGameClientObject* world)
    : ScriptTeam(params.team)
    , mCardId(params.cardId)
    , mCreationValue(params.creationValue)
    , mFromBossList(params.fromBossList)
    , mArmyIndex(params.armyIndex)
    , mUnitIndex(params.unitIndex)
    , mLevel(params.level)
    , mStatusFlags(params.flags)
    , mTeam(params.team)
    , mInReserve(params.inReserve)
    , mCard(card)
    , mWorld(world)
    , mFactionFlags(params.factionFlags)
{
    int count = params.troopCount;
    WASSERT_TEXT(count < 26, "count < 26");
    // Counts outside 0 to kMaxTroops are pulled to the nearer limit, so the unit is still built.
    if (count > kMaxTroops)
        count = kMaxTroops;
    if (count < 0)
        count = 0;
    if (card == nullptr)
    {
        LogMessage("CUnitAI: unit %d of army %d has no card (%d); it fields no troops\n", mUnitIndex, mArmyIndex,
                   mCardId);
        // GetCard, IsSpell and IsRanged dereference mCard without a test, so it must point at some
        // card from here on.
        mCard = &MissingCard();
        count = 0;
    }
    const CARDDEF& c = *mCard;
    mCardValues = UnitCardValuesOf(c);

    // Each level adds 5 % of the card's base value. At level 10 the factor is 1.5, and 45 hit
    // points become 67 because the integer stats drop the fraction. Damage, range and movement
    // speed are not scaled.
    const float k = 1.0f + 0.05f * static_cast<float>(mLevel);
    mAiStats.cpCost = c.CPCost;
    mAiStats.maxHitPoints = static_cast<int32_t>(static_cast<float>(c.HitPoints) * k);
    mAiStats.moraleBase = static_cast<int32_t>(static_cast<float>(c.Morale) * k);
    for (int i = 0; i < 4; ++i)
        mAiStats.cardValues[i] = c.attacks[i];
    mAiStats.unitFlags = c.flagsTroops;
    mAiStats.fatigueMax = static_cast<float>(c.Fatigue) * k;
    mAiStats.fatigue = mAiStats.fatigueMax;
    mAiStats.attackRating = static_cast<float>(c.AttackRating) * k;
    mAiStats.attackRange = static_cast<float>(c.AttackRange);
    mAiStats.defenseRating = static_cast<float>(c.DefenseRating) * k;
    mAiStats.damageMin = static_cast<float>(c.Damage[0]);
    mAiStats.damageMax = static_cast<float>(c.Damage[1]);
    mAiStats.movementSpeed = static_cast<float>(c.MovementSpeed);
    mAiStats.heightAboveGround = mCardValues.heightAboveGround;
    mAiStats.cooldown = static_cast<float>(c.cooldown);
    mArcHeight = mCardValues.arcHeight;
    mFlatShot = mCardValues.flatShot;
    mArcKind = mCardValues.arcKind;
    SetArcCurvature();

    // Puts the idle record at the bottom of the stack. No troops exist yet, so the part that stops
    // them does nothing here.
    ClearActions(true);
    if (!params.name.empty())
        SetName(params.name);

    // Must be set before GetMaxMorale is called below, which multiplies by it.
    mTroopsAlive = count;
    if (IsSpell())
    {
        // A spell with a matching rank takes that rank's cooldown in place of the card's own.
        const int rank = GetEffectiveRank();
        if (rank >= 0)
            mAiStats.cooldown = static_cast<float>(c.spellRanks[rank].cooldown);
        // A spell is represented by a single troop however many were asked for; the hit point
        // totals below still use the full count.
        CreateTroops(count > 0 ? 1 : 0);
    }
    else
    {
        CreateTroops(count);
    }

    mStartHitPoints = count * mAiStats.maxHitPoints;
    // A unit of 12 troops costing 4 each uses 4 · 12 + 5 = 53; a spell of cost 10 at level 3 uses
    // 10 + 3 + 5 = 18, whatever its count.
    mCpUsage = IsSpell() ? c.CPCost + mLevel + 5 : c.CPCost * count + 5;
    if (!IsSpell() && mTroopCount > 0)
        mDisplayHandle = DisplayCreateUnit(params.factionFlags, params.displayValue);
    for (int i = 0; i < mTroopCount; ++i)
        mTroops[i]->SetDisplay(mDisplayHandle, static_cast<int16_t>(i));
    mHitPoints = static_cast<uint16_t>(count * mAiStats.maxHitPoints);
    mMorale = GetMaxMorale();
    if (c.scriptID != 0)
        AddCardScript(c.scriptID);
}

// Scripts are cleared while the troops still exist. Deleting the troops invalidates every borrowed
// CTroop pointer to them, such as those in other troops' target lists.
CUnitAI::~CUnitAI()
{
    ClearScripts();
    for (CTroop* troop : mTroops)
        delete troop;
}

void CUnitAI::CreateTroops(int count)
{
    mTroops.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        mTroops.push_back(new CTroop(this));
        // Raised inside the loop because a new troop takes the current count as its id, which
        // numbers the troops from 0.
        mTroopCount = i + 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Action stack

bool CUnitAI::IsMovingCode(int code)
{
    // Wider than IsPathWalkCode: codes 5, 7 and 8 count as moving here but not as walking a path.
    return (code >= 3 && code <= 8) || code == 10 || code == 11 || code == 12 || code == 35 || code == 46;
}

bool CUnitAI::IsAttackingCode(int code)
{
    return code == 17 || code == 18 || code == 19 || code == 29 || code == 30;
}

bool CUnitAI::IsPathWalkCode(int code)
{
    return code == 3 || code == 4 || code == 6 || code == 10 || code == 11 || code == 12 || code == 35 || code == 46;
}

bool CUnitAI::IsStopRemovedCode(int code)
{
    // Code 7 is the one code that PopMovementActions removes beyond the path walks.
    return IsPathWalkCode(code) || code == 7;
}

// Makes the action current and returns its index. The step scratch is reset because it belongs to
// the action that was on top, and p3 is zeroed in the copy, so a value the caller put there is
// dropped.
int CUnitAI::PushAction(const UnitAction& action, const UnitActionTarget& target)
{
    mStep = StepScratch{};
    UnitAction record = action;
    record.p3 = 0;
    mActions.push_back(record);
    // Both vectors must grow and shrink together, since one index addresses a record and its
    // target.
    mActionTargets.push_back(target);
    mCurActionIdx = static_cast<int32_t>(mActions.size()) - 1;
    return mCurActionIdx;
}

// Removes the top record and its target. The bottom record is meant to stay: taking it off sets
// the index to -1 and trips the assertion.
void CUnitAI::PopAction()
{
    if (mActions.empty())
    {
        WASSERT_TEXT(false, "mCurActionIdx >= 0");
        mCurActionIdx = -1;
        return;
    }
    mActions.pop_back();
    mActionTargets.pop_back();
    mCurActionIdx = static_cast<int32_t>(mActions.size()) - 1;
    WASSERT_TEXT(mCurActionIdx >= 0, "mCurActionIdx >= 0");
}

// Uncovers the nearest record with this code and leaves it on top. An idle record also ends the
// search, so a code that is not on the stack strips it down to idle instead of emptying it. With
// idle, 17 and 3 stacked, asking for 17 removes just the 3.
void CUnitAI::PopActionsUntil(int code)
{
    WASSERT_TEXT(mCurActionIdx >= 0, "mCurActionIdx >= 0");
    while (mCurActionIdx >= 0)
    {
        const int top = mActions.back().code;
        if (top == code || top == UAI_IDLE)
            break;
        PopAction();
    }
}

// Drops all orders and leaves one idle record, so the stack has a valid top again. Target, heading
// and step scratch go too, as they served the dropped orders; the flag tells each troop whether to
// play its idle animation.
void CUnitAI::ClearActions(bool resetTroopsFlag)
{
    mActions.clear();
    mActionTargets.clear();
    UnitAction idle;
    idle.code = UAI_IDLE;
    mActions.push_back(idle);
    mActionTargets.push_back({});
    mCurActionIdx = 0;
    mStep = StepScratch{};
    mTarget = nullptr;
    mHeading[0] = 0.0f;
    mHeading[1] = 0.0f;
    for (CTroop* troop : mTroops)
        troop->StopAttacking(resetTroopsFlag);
}

bool CUnitAI::HasAction(int code) const
{
    for (const UnitAction& action : mActions)
        if (action.code == code)
            return true;
    return false;
}

// Searches from the top, so the most recent special action wins when several are stacked; -1 if
// there is none. The range test needs the special codes to stay consecutive in the enum.
int CUnitAI::FindSpecialAction() const
{
    for (int i = static_cast<int>(mActions.size()) - 1; i >= 0; --i)
        if (mActions[i].code >= UAI_SPECIAL_VS_LOCATION && mActions[i].code <= UAI_SPECIAL_VS_WALL)
            return i;
    return -1;
}

int CUnitAI::GetCurrentActionCode() const
{
    return mActions.empty() ? static_cast<int>(UAI_IDLE) : mActions.back().code;
}

// The reference points into the stack, so it must not be kept across a push, pop or clear. An
// empty stack yields a shared idle record.
const UnitAction& CUnitAI::GetCurrentAction() const
{
    static const UnitAction idle = [] {
        UnitAction a;
        a.code = UAI_IDLE;
        return a;
    }();
    return mActions.empty() ? idle : mActions.back();
}

void CUnitAI::GetActionPoint(float* out) const
{
    const UnitAction& top = GetCurrentAction();
    out[0] = top.x;
    out[1] = top.y;
}

bool CUnitAI::IsCharging() const
{
    return GetCurrentAction().charge != 0;
}

// The pointer is valid until the stack next changes; an index outside the stack gives null.
const UnitAction* CUnitAI::GetActionAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(mActions.size()))
    {
        LogMessage("GetActionAt: index %d outside the stack of %d records\n", index, static_cast<int>(mActions.size()));
        return nullptr;
    }
    return &mActions[index];
}

UnitActionTarget CUnitAI::GetActionTargetAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(mActionTargets.size()))
        return {};
    return mActionTargets[index];
}

// Strips movement records from the top until another action shows. Movement lying beneath, say, an
// attack stays and becomes current again once the attack is popped.
void CUnitAI::PopMovementActions()
{
    while (mCurActionIdx >= 0 && IsStopRemovedCode(mActions.back().code))
        PopAction();
}

bool CUnitAI::IsMoving() const
{
    return IsMovingCode(GetCurrentActionCode());
}

bool CUnitAI::IsAttacking() const
{
    return IsAttackingCode(GetCurrentActionCode());
}

const char* CUnitAI::GetActionName(int code)
{
    if (code >= 0 && code < 50 && kActionNames[code] != nullptr)
        return kActionNames[code];
    // One buffer serves all unnamed codes: the next such call overwrites the text, so use or copy
    // it first.
    static char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "Unknown Action %d", code);
    return buffer;
}

void CUnitAI::DumpActions() const
{
    for (size_t i = 0; i < mActions.size(); ++i)
    {
        const UnitAction& a = mActions[i];
        LogMessage("Action[%d]: %s %f:%f %d\n", static_cast<int>(i), GetActionName(a.code), a.x, a.y, a.charge);
    }
}

// ---------------------------------------------------------------------------------------------
// Troops

void CUnitAI::KillTroop(int index)
{
    if (index < 0 || index >= mTroopCount || mTroops[index]->IsDead())
        return;
    LogMessage("Killing Troop[%d]...\n", index);
    mTroops[index]->Die(nullptr);
    LogMessage("Troop[%d] killed.\n", index);
}

void CUnitAI::KillUnit()
{
    LogMessage("Killing Unit[%d]...\n", mUnitIndex);
    for (int i = 0; i < mTroopCount; ++i)
        mTroops[i]->Die(nullptr);
    LogMessage("Unit[%d] killed.\n", mUnitIndex);
    RecountTroops();
}

// The percentage is the share of the dead to revive, not a new size for the unit. With 4 dead and
// 50 %, 0.5 · 4 + 0.5 = 2.5 is cut to 2, and the two dead troops with the lowest indices come
// back.
void CUnitAI::SetTroopCount(float percent)
{
    int dead = 0;
    for (int i = 0; i < mTroopCount; ++i)
        if (!mTroops[i]->IsAlive())
            ++dead;
    const double wanted = static_cast<double>(percent) / 100.0 * dead + 0.5;
    // Bad percentages from the server revive none or all, never more than are dead.
    int revive = 0;
    // Compared as a double before the cast, since a huge value would not fit an int; a NaN fails
    // both tests and revives none.
    if (wanted >= dead)
        revive = dead;
    else if (wanted > 0.0)
        revive = static_cast<int>(wanted);
    for (int i = 0; i < mTroopCount && revive > 0; ++i)
    {
        if (mTroops[i]->IsAlive())
            continue;
        mTroops[i]->Revive();
        --revive;
    }
    RecountTroops();
    MoveTroopsToSlots(true);
}

// Refreshes the count behind GetMaxMorale and GetLivingHitPoints, going by the troops' hit points.
// Needed after troops die or revive.
void CUnitAI::RecountTroops()
{
    int alive = 0;
    for (int i = 0; i < mTroopCount; ++i)
        if (mTroops[i]->IsAlive())
            ++alive;
    mTroopsAlive = alive;
}

CTroop* CUnitAI::GetTroop(int index) const
{
    if (index < 0 || index >= mTroopCount)
    {
        LogMessage("GetTroop: index %d outside the %d troops of unit %d\n", index, mTroopCount, mUnitIndex);
        return nullptr;
    }
    return mTroops[index];
}

// ---------------------------------------------------------------------------------------------
// Accessors

const CARDDEF& CUnitAI::GetCard() const
{
    return *mCard;
}

bool CUnitAI::IsSpell() const
{
    return IsSpellCard(*mCard);
}

bool CUnitAI::IsFlying() const
{
    // Reads the unit's own copy of the flags, while IsRanged and GetTroopFlags read the card, so a
    // change to the copy affects flying alone.
    return (mAiStats.unitFlags & CARDFLG_FLYING) != 0;
}

bool CUnitAI::IsRanged() const
{
    return (mCard->flagsTroops & CARDFLG_RANGED) != 0;
}

float CUnitAI::GetAttackRange() const
{
    // Units without the ranged flag use a fixed reach of 5, whatever range their card gives.
    return IsRanged() ? mAiStats.attackRange : 5.0f;
}

uint32_t CUnitAI::GetTroopFlags() const
{
    return mCard->flagsTroops;
}

bool CUnitAI::ScriptCheckRace(int race) const
{
    return mCard->race == race;
}

// Moves the unit at once: the resolved, front and rear points collapse onto the new position so
// that none still refers to the old place, and the troops are then laid out around it. The server
// position is left alone; PlaceAllAt sets that as well.
void CUnitAI::SetPosition(float x, float y)
{
    mPosition[0] = x;
    mPosition[1] = y;
    mResolvedPos[0] = x;
    mResolvedPos[1] = y;
    mFrontPoint[0] = x;
    mFrontPoint[1] = y;
    mRearPoint[0] = x;
    mRearPoint[1] = y;
    MoveTroopsToSlots(true);
}

void CUnitAI::PlaceAllAt(float x, float y)
{
    mServerPos[0] = x;
    mServerPos[1] = y;
    SetPosition(x, y);
}

void CUnitAI::SetFacing(float angle, bool relayout)
{
    mFacing = angle;
    if (relayout)
        MoveTroopsToSlots(true);
}

void CUnitAI::SetName(const std::string& name)
{
    mName = name;
    // The extra zeroed element leaves room for the terminator; mName keeps the full text even
    // where the wide copy is limited to 64 units.
    char16_t wide[kWideNameMax + 1] = {};
    Utf8ToWide(wide, kWideNameMax + 1, mName.c_str(), -1);
    mWideName = wide;
}

void CUnitAI::SetMorale(float value)
{
    mMorale = value;
}

// Keeps morale between 0 and the present maximum, which SetMorale does not do.
void CUnitAI::AddMorale(float amount)
{
    const float top = GetMaxMorale();
    float value = mMorale + amount;
    if (value > top)
        value = top;
    if (value < 0.0f)
        value = 0.0f;
    mMorale = value;
}

// The cap falls as troops die: at cost 3 and base 50 it is 80 with 10 troops alive and 65 with 5.
float CUnitAI::GetMaxMorale() const
{
    return static_cast<float>(mAiStats.cpCost * mTroopsAlive + mAiStats.moraleBase);
}

// Scale and bonus apply on reading and leave the stored morale untouched: 40 at scale 1.5 with
// bonus 10 reads as 70.
float CUnitAI::GetEffectiveMorale() const
{
    return mMoraleScale * mMorale + mMoraleBonus;
}

// Counts each living troop at its full maximum, so wounds do not show here.
int CUnitAI::GetLivingHitPoints() const
{
    return mTroopsAlive * mAiStats.maxHitPoints;
}

// Gives hit points and living troops as shares of the full unit. With 10 troops of 60 the whole is
// 600, so 450 hit points and 8 living troops give 0.75 and 0.8. Units waiting in reserve report
// full health.
void CUnitAI::GetHealthFractions(float& outHp, float& outTroops) const
{
    if (mInReserve && !mRemoved)
    {
        outHp = 1.0f;
        outTroops = 1.0f;
        return;
    }
    const float whole = static_cast<float>(mTroopCount) * static_cast<float>(mAiStats.maxHitPoints);
    // A unit without troops would otherwise divide by zero.
    if (whole <= 0.0f)
    {
        outHp = 0.0f;
        outTroops = 0.0f;
        return;
    }
    outHp = static_cast<float>(mHitPoints) / whole;
    outTroops = static_cast<float>(GetLivingHitPoints()) / whole;
}

int CUnitAI::GetEffectiveRank()
{
    // A rank once found is kept, so a later change of level does not alter it; a negative result
    // is worked out again on the next call.
    if (mRankIndex >= 0)
        return mRankIndex;
    if (mLevel <= 0 || mCard->numSpellRanks <= 0 || mCard->spellRanks.IsNull())
        return mRankIndex;
    int found = -1;
    for (int i = 0; i < mCard->numSpellRanks; ++i)
    {
        // Ranks are stored one above the level they match: a rank of 4 fits level 3 exactly and
        // ends the search.
        const int threshold = mCard->spellRanks[i].rank - 1;
        if (threshold == mLevel)
        {
            found = i;
            break;
        }
        if (threshold < mLevel && threshold > found)
            found = i;
    }
    mRankIndex = found;
    return mRankIndex;
}

void CUnitAI::ApplyRankStats()
{
    const int rank = GetEffectiveRank();
    mAiStats.cooldown = rank >= 0 ? static_cast<float>(mCard->spellRanks[rank].coolUp)
                                  : static_cast<float>(mCard->CoolUp);
}

// Unpacks four characters, highest byte first, so 0x41424344 becomes "ABCD"; the fifth element
// ends the string.
void CUnitAI::SetScriptTagFromCode(uint32_t code)
{
    ScriptName[0] = static_cast<char>((code >> 24) & 0xFF);
    ScriptName[1] = static_cast<char>((code >> 16) & 0xFF);
    ScriptName[2] = static_cast<char>((code >> 8) & 0xFF);
    ScriptName[3] = static_cast<char>(code & 0xFF);
    ScriptName[4] = 0;
}

void CUnitAI::SetSummoned(bool on)
{
    mSummoned = on;
    // Switching on restarts the 120 seconds even if the unit was already summoned; switching off
    // leaves the timer as it stands.
    if (on)
        mReviveTimer = 120.0f;
}

void CUnitAI::SetAiControlled(bool on)
{
    mAiControlled = on;
    if (on)
    {
        // Computer control also makes the unit commandable; switching it off leaves both of these
        // flags as they are.
        ScriptIsComputer = true;
        mCommandable = true;
    }
}

// Writes three floats. The height follows the rule CTroop::SetPosition uses, ground plus card
// height × 100, without its extra offset.
void CUnitAI::GetGroundPosition(float* out) const
{
    out[0] = mPosition[0];
    out[1] = mPosition[1];
    out[2] = mGroundHeight + mCardValues.heightValue * 100.0f;
}

void CUnitAI::SetDisplayVisible(bool shown)
{
    if (mDisplayHandle != -1)
        DisplayShowUnit(shown);
}
