// How a unit walks (its waypoint records), keeps its troops in formation, stands apart from other
// idle units, follows a guarded unit, waits out a blocker and teleports.
#include "source/ai/CUnitAI.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WVectorMath.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kChargeFactor = 1.6f;
constexpr float kPointOffset = 800.0f;        // front and rear points
// A turn must exceed this before MoveStep lets LayOutTroops assign the troops to cells afresh.
constexpr float kRelayoutTurn = 30.0f;        // degrees
// Units farther apart than this do not push each other. ApplySeparation also falls back on it as
// attack range for a unit that has none.
constexpr float kSeparationReach = 500.0f;
constexpr float kSeparationStep = 100.0f;
constexpr float kGuardFollowFar = 10.0f;      // hundreds of world units
// Lower than kGuardFollowFar on purpose: following starts beyond 1000 world units and ends below
// 500, so the guard does not start and stop at one border.
constexpr float kGuardStop = 5.0f;
constexpr float kGuardPause = 0.75f;          // seconds
constexpr float kBlockerClear = 1000.0f;
constexpr float kReachPointRadius = 1000.0f;
constexpr float kHopPeak = 25.0f;             // ×100 in the display
constexpr float kSpawnGuardAfterTeleport = 1.25f;
// Size of the fixed arrays in ResolveFormationSlots and bound for mSlotCellOpen;
// SelectFormationTable cuts larger tables down to it.
constexpr int kMaxGrid = 16;

float Distance(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    return std::sqrt(dx * dx + dy * dy);
}

// Takes off at most one full turn and leaves negative values alone: 450 becomes 90, while exactly
// 360 stays 360.
float WrapFacing(float degrees)
{
    return degrees > 360.0f ? degrees - 360.0f : degrees;
}

// The facing of a unit walking along (x, y): 0 along −y.
float FacingOf(float x, float y)
{
    // The 90 degrees turn a mathematical angle into a facing: walking along +x has angle 0 and
    // gives 90. GetRetreatAim takes the same 90 off again.
    return WrapFacing(ApproxAtan2Degrees(y, x) + 90.0f);
}

// The smaller way round, from 0 to 180: for 350 and 10 the difference is 340, which becomes 20.
float TurnBetween(float a, float b)
{
    float turn = std::fmod(std::fabs(a - b), 360.0f);
    return turn > 180.0f ? 360.0f - turn : turn;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// A grid coordinate from a float, clamped into 0 .. count − 1 before the cast.
int GridIndex(float value, int count)
{
    // Written as a negation so that NaN ends up here too; a plain "less than zero" would let it
    // through to the cast.
    if (!(value >= 0.0f))
        return 0;
    if (value >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<int>(value);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Walking

float CUnitAI::FatigueFactor() const
{
    // The share of fatigue left, so a high value means a rested unit: 45 of 100 gives 0.95 of full
    // speed. A maximum of 0 counts as exhausted and gives 0.7.
    const float r = mAiStats.fatigueMax > 0.0f ? mAiStats.fatigue / mAiStats.fatigueMax : 0.0f;
    if (r > 0.5f)
        return 1.0f;
    if (r > 0.4f)
        return 0.95f;
    if (r > 0.3f)
        return 0.9f;
    if (r > 0.2f)
        return 0.85f;
    if (r > 0.1f)
        return 0.8f;
    return 0.7f;
}

bool CUnitAI::NeedsRelayout(float oldFacing, float newFacing)
{
    return TurnBetween(oldFacing, newFacing) > kRelayoutTurn;
}

// Walks one time step. It drops waypoints the unit already stands on, works out the speed, lets
// AdvanceAlongPath find the new position and then writes everything that depends on it.
// ArrivalTests comes last, because it judges the new position and may change the action stack.
void CUnitAI::MoveStep(float dt)
{
    if (mPathFinder == nullptr || IsSpell())
        return;
    // Exact comparison works here because AdvanceAlongPath copies a reached waypoint's coordinates
    // into the position unchanged.
    while (mCurActionIdx >= 0 && mPosition[0] == mActions.back().x && mPosition[1] == mActions.back().y)
    {
        PopAction();
        // With the waypoint gone the top record may be something other than a walk, and this step
        // must not move the unit towards it.
        if (!IsMoving())
            return;
    }
    if (mCurActionIdx < 0)
        return;

    const UnitAction& top = mActions.back();
    mAiStats.charging = top.charge != 0;
    // The lower bound keeps a negative factor from walking the unit backwards.
    float speed = std::max(mAiStats.speedFactor * mAiStats.movementSpeed * kSpeedScale, 0.0f);
    if (mAiStats.charging)
        speed *= kChargeFactor;
    speed *= FatigueFactor();
    if (mDriftActive)
    {
        // The dot product of the way to the waypoint and the drift direction. Above zero the unit
        // walks with the drift and gains speed, otherwise it loses the same share: strength 0.2
        // gives 1.2 or 0.8.
        const float g = (top.x - mPosition[0]) * mDriftDir[0] + (top.y - mPosition[1]) * mDriftDir[1];
        speed *= g > 0.0f ? 1.0f + mDriftStrength : 1.0f - mDriftStrength;
    }
    mSpeed = speed;

    float position[2];
    float heading[2];
    // Only counts the waypoints passed; they stay on the stack until ArrivalTests, so the code
    // read below still belongs to the record being walked.
    const int reached = AdvanceAlongPath(speed * dt, position, heading);
    mPosition[0] = position[0];
    mPosition[1] = position[1];
    // Separation pushes from the resolved position, so it has to follow the walk or the next push
    // would pull the unit back to an old place.
    mResolvedPos[0] = position[0];
    mResolvedPos[1] = position[1];
    mHeading[0] = heading[0];
    mHeading[1] = heading[1];
    mVelocity[0] = heading[0] * speed;
    mVelocity[1] = heading[1] * speed;
    // With a zero heading the front and rear points both fall on the unit itself, a case
    // GetRetreatAim handles separately.
    mFrontPoint[0] = position[0] + heading[0] * kPointOffset;
    mFrontPoint[1] = position[1] + heading[1] * kPointOffset;
    mRearPoint[0] = position[0] - heading[0] * kPointOffset;
    mRearPoint[1] = position[1] - heading[1] * kPointOffset;

    const int code = mActions.back().code;
    // A step that found no direction keeps the facing.
    if (code != UAI_FLOCK && (heading[0] != 0.0f || heading[1] != 0.0f))
    {
        const float facing = FacingOf(heading[0], heading[1]);
        // Compared before mFacing is overwritten. The new facing must then be stored before
        // LayOutTroops runs, because that method turns the troops' offsets by it.
        const bool turned = NeedsRelayout(mFacing, facing);
        mFacing = facing;
        if (turned)
            LayOutTroops();
    }
    ArrivalTests(code, reached);
}

// Decides whether the walk ends before its last waypoint. If the target is lost the unit halts; if
// it is within reach with a clear shot the movement records go and the order beneath takes over.
// Otherwise the passed waypoints are popped. The early exits return before that, because the count
// in reached refers to the stack as it was before they changed it.
void CUnitAI::ArrivalTests(int code, int reached)
{
    if (code == kUaiToFriendlyBuilding)
    {
        // The waypoints lead to the building of the order (the record under them holds it).
        const BUILDING* building = mActionTargets.back().building != nullptr ? mActionTargets.back().building
                                                                             : mTargetBuilding;
        // Checked during the walk, since the building can fall or change hands after the order was
        // given. An ally's building is still good.
        if (building == nullptr || !WorldBuildingOwnedByTeam(*building) || !WorldBuildingIntact(*building))
        {
            Halt(false);
            return;
        }
    }
    else if (code == UAI_MOVEWITHINATKDIST && mTarget != nullptr)
    {
        if (mTarget->GetTroopsAlive() <= 0 || mTarget->IsGone() || mTarget->IsRouted() || mTarget->IsRemoved())
        {
            Halt(false);
            return;
        }
        // Attack range is in hundreds of world units, so a distance of 2500 counts as 25. Being
        // exactly at the range is not enough here.
        if (Distance(mPosition, mTarget->GetPosition()) / 100.0f < GetAttackRange())
        {
            const float at[3] = {mTarget->GetPosition()[0], mTarget->GetPosition()[1],
                                 mTarget->GetStats().heightAboveGround};
            // In range but without a shot the unit walks on, and the test is repeated after the
            // next step.
            if (ShotCheckTo(at) > 0)
            {
                PopMovementActions();
                return;
            }
        }
    }
    else if (code == UAI_MOVEWITHINATKDIST && HasAction(UAI_ATTACKBUILDING))
    {
        const BUILDING* building = nullptr;
        // Searches from the top of the stack down, so the attack order nearest to the top counts.
        // Records and targets share the same index.
        for (int i = mCurActionIdx; i >= 0 && building == nullptr; --i)
            if (mActions[i].code == UAI_ATTACKBUILDING)
                building = mActionTargets[i].building;
        if (building != nullptr)
        {
            float corner[2];
            // Measured to the nearest corner, not to the building's origin, so that a wide
            // building can be reached from any side.
            BuildingNearestCorner(*building, mPosition, corner);
            const float range = GetAttackRange();
            bool inReach = false;
            if (IsRanged())
                inReach = Distance(mPosition, corner) / 100.0f <= range;
            else
                inReach = std::fabs(corner[0] - mPosition[0]) <= (range + 6.0f) * 100.0f
                    && std::fabs(corner[1] - mPosition[1]) <= (range + 6.0f) * 100.0f;
            // Aims at three quarters of the building's height: a height stat of 4 gives 300 world
            // units.
            const float at[3] = {corner[0], corner[1], BuildingHeightStat(*building) * 100.0f * 0.75f};
            if (inReach && ShotCheckTo(at) > 0)
            {
                PopMovementActions();
                return;
            }
        }
    }
    else if (code == UAI_MOVEWITHINATKDIST && HasAction(kUaiReachPoint))
    {
        // Only the uppermost kUaiReachPoint record is examined; the break ends the search after it
        // even if the point is still too far away.
        for (int i = mCurActionIdx; i >= 0; --i)
        {
            if (mActions[i].code != kUaiReachPoint)
                continue;
            const float point[2] = {mActions[i].x, mActions[i].y};
            if (Distance(mPosition, point) <= kReachPointRadius)
            {
                PopMovementActions();
                return;
            }
            break;
        }
    }
    else if (code == UAI_MOVEWITHINSPECIALDIST)
    {
        const int special = FindSpecialAction();
        if (special >= 0)
        {
            const float point[2] = {mActions[special].x, mActions[special].y};
            const float range = static_cast<float>(mCard->specialRange);
            // A special range of 0 sets no distance to walk to, so the walk ends at once.
            if (range == 0.0f || Distance(mPosition, point) <= range * 100.0f)
            {
                PopMovementActions();
                return;
            }
        }
    }
    // The index test stops the loop should the stack run out before the count does.
    for (int i = 0; i < reached && mCurActionIdx >= 0; ++i)
        PopAction();
}

// Spends the distance along the waypoints from the top of the stack down and returns how many were
// reached, without changing the unit. With 300 to go and waypoints 100 and then another 500 away,
// the first is reached, the remaining 200 go towards the second, and the result is 1.
int CUnitAI::AdvanceAlongPath(float distance, float* outPos, float* outHeading) const
{
    float pos[2] = {mPosition[0], mPosition[1]};
    float heading[2] = {mHeading[0], mHeading[1]};
    int reached = 0;
    int index = mCurActionIdx;
    float left = distance;
    while (index >= 0)
    {
        const UnitAction& record = mActions[index];
        const float dx = record.x - pos[0];
        const float dy = record.y - pos[1];
        const float d = std::sqrt(dx * dx + dy * dy);
        // A waypoint at the present position gives no direction; the previous heading is kept and
        // a division by zero avoided.
        if (d > 0.0f)
        {
            heading[0] = dx / d;
            heading[1] = dy / d;
        }
        // Having exactly the needed distance left counts as reaching the waypoint.
        if (left < d)
        {
            pos[0] += heading[0] * left;
            pos[1] += heading[1] * left;
            break;
        }
        pos[0] = record.x;
        pos[1] = record.y;
        ++reached;
        left -= d;
        --index;
        // Leftover distance is carried only into another path waypoint. Any other record below is
        // a separate order, so the unit stops here for this step.
        if (index < 0 || !IsPathWalkCode(mActions[index].code))
            break;
    }
    outPos[0] = pos[0];
    outPos[1] = pos[1];
    outHeading[0] = heading[0];
    outHeading[1] = heading[1];
    return reached;
}

// Runs as a small state machine with one transition per call. Step 1 chooses between following (2)
// and resting (3); resting passes through 5 to the pause in 6 and then returns to 1. The order
// ends when the guarded unit is out of action.
void CUnitAI::GuardStep(float dt)
{
    const CUnitAI* guarded = mActionTargets.empty() ? nullptr : mActionTargets.back().unit;
    if (guarded == nullptr || guarded->IsOutOfAction())
    {
        PopAction();
        return;
    }
    const float dx = guarded->GetPosition()[0] - mPosition[0];
    const float dy = guarded->GetPosition()[1] - mPosition[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    switch (mStep.step)
    {
    case 0:
        mStep.step = 1;
        break;
    case 1:
        mStep.step = d / 100.0f > kGuardFollowFar ? 2 : 3;
        break;
    case 2:
    {
        // From here on d is at least 500, so the divisions by d further down cannot meet zero.
        if (d / 100.0f < kGuardStop)
        {
            mSpeed = 0.0f;
            mStep.step = 1;
            // Without snapping, so the troops walk to their slots instead of jumping there.
            MoveTroopsToSlots(false);
            break;
        }
        // Hurries when far behind and slows when near: 1.6 beyond 2000 world units, 1.1 beyond
        // 1000, and 0.9 for the rest.
        const float factor = d / 100.0f > 20.0f ? 1.6f : (d / 100.0f > 10.0f ? 1.1f : 0.9f);
        mSpeed = mAiStats.movementSpeed * kSpeedScale * factor;
        mVelocity[0] = mSpeed * dx / d;
        mVelocity[1] = mSpeed * dy / d;
        mPosition[0] += dt * mVelocity[0];
        mPosition[1] += dt * mVelocity[1];
        mResolvedPos[0] = mPosition[0];
        mResolvedPos[1] = mPosition[1];
        mFacing = FacingOf(dx, dy);
        break;
    }
    case 3:
        mStep.step = 5;
        break;
    case 5:
        mStep.timer = 0.0f;
        mStep.step = 6;
        break;
    case 6:
        mStep.timer += dt;
        if (mStep.timer > kGuardPause)
            mStep.step = 1;
        break;
    default:
        mStep.step = 1;
        break;
    }
}

// The waiting record stays on top, and holds back the walk beneath it, until the way is free or
// the blocker is out of action.
void CUnitAI::PathBlockedStep()
{
    const CUnitAI* blocker = mActionTargets.empty() ? nullptr : mActionTargets.back().unit;
    if (blocker == nullptr || blocker->IsOutOfAction())
    {
        PopAction();
        return;
    }
    // Both the blocker and the point ahead of it must be clear of this unit's front point; testing
    // its position alone would release the unit while the blocker is still heading into the way.
    if (Distance(blocker->GetPosition(), mFrontPoint) > kBlockerClear
        && Distance(blocker->GetFrontPoint(), mFrontPoint) > kBlockerClear)
        PopAction();
}

// ---------------------------------------------------------------------------------------------
// Separation

void CUnitAI::SeparateFrom(CUnitAI& other)
{
    // Flying and ground units may share a place, so they do not push each other.
    if (IsFlying() != other.IsFlying())
        return;
    const float dx = other.mResolvedPos[0] - mResolvedPos[0];
    const float dy = other.mResolvedPos[1] - mResolvedPos[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > kSeparationReach)
        return;
    float push[2];
    if (d > 0.0f)
    {
        // The closer the units, the stronger the push: at distance 200 it is 300 long, at 500 it
        // has shrunk to nothing.
        push[0] = (kSeparationReach - d) * dx / d;
        push[1] = (kSeparationReach - d) * dy / d;
    }
    else
    {
        // Two units on the same spot have no direction between them, so a random one parts them.
        const float angle = static_cast<float>(RandomReal()) * 2.0f * kPi;
        push[0] = kSeparationReach * std::cos(angle);
        push[1] = kSeparationReach * std::sin(angle);
    }
    // Both units receive their half here, so each pair should be handled once; a second call with
    // the roles swapped would double the push. The pushes add up over all neighbours until
    // ApplySeparation uses them.
    mSeparation[0] -= push[0];
    mSeparation[1] -= push[1];
    other.mSeparation[0] += push[0];
    other.mSeparation[1] += push[1];
}

// Turns the summed push into a small move, or, when nothing pushes any more, reports the resting
// place once.
void CUnitAI::ApplySeparation(bool reportFlag)
{
    const float length = std::sqrt(mSeparation[0] * mSeparation[0] + mSeparation[1] * mSeparation[1]);
    if (length > 0.0f)
    {
        // Being moved makes the last report out of date, so the next rest is reported again.
        mFlockReported = false;
        // Only the direction of the sum matters: the step is 100 long whether one neighbour pushes
        // or five.
        const float push[2] = {mSeparation[0] / length * kSeparationStep, mSeparation[1] / length * kSeparationStep};
        float candidate[2] = {mResolvedPos[0] + push[0], mResolvedPos[1] + push[1]};
        if (IsAttacking())
        {
            const float range = mAiStats.attackRange > 0.0f ? mAiStats.attackRange * 100.0f : kSeparationReach;
            float target[2] = {0.0f, 0.0f};
            bool hasTarget = false;
            const int code = GetCurrentActionCode();
            // Buildings and walls are aimed at through the coordinates in the action record; for
            // other attacks the target unit's own position counts.
            if (code == UAI_ATTACKBUILDING || code == UAI_ATTACKWALL)
            {
                target[0] = mActions.back().x;
                target[1] = mActions.back().y;
                hasTarget = true;
            }
            else if (mTarget != nullptr)
            {
                target[0] = mTarget->mResolvedPos[0];
                target[1] = mTarget->mResolvedPos[1];
                hasTarget = true;
            }
            const float away = Distance(target, mResolvedPos);
            // The push is changed only if it would carry an attacker out of range. The test on
            // away keeps the division below from meeting a unit standing on its target.
            if (hasTarget && Distance(target, candidate) > range && away > 0.0f)
            {
                // Turned about the target instead of pushed away from it.
                const float rx = mResolvedPos[0] - target[0];
                const float ry = mResolvedPos[1] - target[1];
                // The sign of this cross product tells on which side of the line from the target
                // the push points, and so which way round to go.
                const float side = rx * push[1] - ry * push[0];
                // Arc length divided by radius gives radians: a step of 100 at a distance of 1000
                // turns the unit by 0.1, and its distance to the target stays the same.
                float angle = kSeparationStep / away;
                if (side < 0.0f)
                    angle = -angle;
                float turned[3] = {rx, ry, 0.0f};
                Rotate2D(turned, angle);
                candidate[0] = target[0] + turned[0];
                candidate[1] = target[1] + turned[1];
            }
        }
        // If the new place is closed the unit stays put. Otherwise both positions change together,
        // as they do in MoveStep.
        if (CellOpenForUnit(candidate[0], candidate[1]))
        {
            mResolvedPos[0] = candidate[0];
            mResolvedPos[1] = candidate[1];
            mPosition[0] = candidate[0];
            mPosition[1] = candidate[1];
        }
        return;
    }
    if (reportFlag && !mFlockReported && CellOpenForUnit(mResolvedPos[0], mResolvedPos[1]))
    {
        WorldRequestFlock(mResolvedPos[0], mResolvedPos[1]);
        mFlockReported = true;
    }
}

// Without a map nothing is open, so a unit is not pushed to a place that could not be tested.
bool CUnitAI::CellOpenForUnit(float x, float y) const
{
    const CMap* map = GetMap();
    return map != nullptr && IsCellOpen(*map, x, y, IsFlying());
}

// ---------------------------------------------------------------------------------------------
// Formation

void CUnitAI::SetFormation(int formation)
{
    if (formation < kFormationNormal || formation > kFormationAggressive)
    {
        LogMessage("SetFormation: unit %d refuses formation %d\n", mUnitIndex, formation);
        return;
    }
    // The old effects must come off before the new ones go on: taking off sets speedFactor back to
    // 1, which would wipe out the new formation's value. mFormation changes only afterwards, and
    // the table and layout below depend on the new value.
    ApplyFormationEffects(mFormation, -1.0f);
    ApplyFormationEffects(formation, 1.0f);
    mFormation = formation;
    SelectFormationTable();
    LayOutTroops();
}

// Adds a formation's effects with sign 1 and takes them off with -1. Morale and attack are changed
// by amounts and so must be undone exactly once for each time they were added; speedFactor is
// simply set.
void CUnitAI::ApplyFormationEffects(int formation, float sign)
{
    const bool adding = sign > 0.0f;
    switch (formation)
    {
    case kFormationMeleeDefense:
        mAiStats.morale += 25.0f * sign;
        mAiStats.speedFactor = adding ? 0.65f : 1.0f;
        break;
    case kFormationRangedDefense:
        mAiStats.morale -= 15.0f * sign;
        mAiStats.speedFactor = adding ? 1.15f : 1.0f;
        break;
    case kFormationAggressive:
        mAiStats.speedFactor = 1.0f;
        // Based on the card's rating, not the current one, so that the same amount comes off later
        // even if the current rating has changed meanwhile.
        mAiStats.attackRating += static_cast<float>(mCard->AttackRating) * 0.5f * sign;
        break;
    default:
        mAiStats.speedFactor = 1.0f;
        break;
    }
    // RecomputeDefenceBonuses reads mFormation, so the wanted formation is put there for the call
    // and the real one restored. Taking effects off uses the normal formation, which gives zero
    // bonuses.
    const int kept = mFormation;
    mFormation = adding ? formation : kFormationNormal;
    RecomputeDefenceBonuses();
    mFormation = kept;
}

// Sets the bonuses instead of adding to them, so it can be repeated without harm and has to be
// called again when defenseRating changes. A rating of 40 gives 10 up or down.
void CUnitAI::RecomputeDefenceBonuses()
{
    const float quarter = 0.25f * mAiStats.defenseRating;
    switch (mFormation)
    {
    case kFormationMeleeDefense:
        mAiStats.meleeDefenseBonus = quarter;
        mAiStats.rangedDefenseBonus = -quarter;
        break;
    case kFormationRangedDefense:
        mAiStats.meleeDefenseBonus = -quarter;
        mAiStats.rangedDefenseBonus = quarter;
        break;
    case kFormationAggressive:
        mAiStats.meleeDefenseBonus = -quarter;
        mAiStats.rangedDefenseBonus = -quarter;
        break;
    default:
        mAiStats.meleeDefenseBonus = 0.0f;
        mAiStats.rangedDefenseBonus = 0.0f;
        break;
    }
}

bool CUnitAI::IsWedge() const
{
    // Compares the table in use, not mFormation, because the table also depends on the troop
    // numbers.
    return mFormationTable == &GetFormationTable(FormationTableId::kAggressive);
}

// Picks the table for the present formation and gives the troops their first cells, one to a cell,
// column by column in the table's row order. LayOutTroops later replaces these cells by ones taken
// from where the troops really stand.
void CUnitAI::SelectFormationTable()
{
    const FormationTableId id = ChooseFormationTable(mFormation, mTroopCount == 1, CardMaxTroops(*mCard));
    mFormationTable = &GetFormationTable(id);
    const int rows = std::min(mFormationTable->GetRows(), kMaxGrid);
    const int columns = std::min(mFormationTable->GetColumns(), kMaxGrid);
    mSlotGrid.assign(rows, std::vector<int32_t>(columns, 0));
    mTroopCells.assign(kMaxTroops, {0, 0});
    if (rows <= 0 || columns <= 0)
        return;
    const std::vector<int32_t>& order = mFormationTable->GetRowOrder();
    const bool wedge = IsWedge();
    int troop = 0;
    for (int column = 0; column < columns && troop < mTroopCount; ++column)
    {
        // Keeps a row that occurs twice in the order from being filled twice in the same column.
        std::vector<bool> used(rows, false);
        int cells = 0;
        for (int entry : order)
        {
            // In a wedge, column c takes at most c + 1 troops, so the columns hold 1, 2, 3 and so
            // on.
            if (troop >= mTroopCount || (wedge && cells > column))
                break;
            // Wedge rows shift by half the column, rounded down: in column 3 the order's entry 0
            // means row 1.
            const int row = wedge ? entry + column / 2 : entry;
            if (row < 0 || row >= rows || used[row])
                continue;
            used[row] = true;
            ++cells;
            mTroopCells[troop] = {row, column};
            ++mSlotGrid[row][column];
            ++troop;
        }
    }
}

void CUnitAI::UpdateFormationCentre()
{
    // Uses the living troops, so the centre moves as troops fall and the offsets must be worked
    // out again after it.
    const FormationSlot centre = ::FormationCentre(*mFormationTable, IsWedge(), mTroopsAlive);
    mFormationCentre[0] = centre.mX;
    mFormationCentre[1] = centre.mY;
}

// The order matters: the effects set the speedFactor that mSpeed uses, the slot lists must have
// their size before the slots are resolved, and the centre needs the table. mFormationReady has to
// be set before the last call, which would otherwise send the troops to the unit's middle.
void CUnitAI::InitFormation()
{
    ApplyFormationEffects(kFormationNormal, 1.0f);
    mFormationReady = true;
    mSpeed = mAiStats.speedFactor * mAiStats.movementSpeed * kSpeedScale;
    mSlotTargets.assign(kMaxTroops, {0.0f, 0.0f});
    mSlotCurrent.assign(kMaxTroops, {0.0f, 0.0f});
    SelectFormationTable();
    UpdateFormationCentre();
    ResolveFormationSlots();
    MoveTroopsToSlots(true);
}

// Works backwards from positions to cells: each living troop's offset is turned back by the
// facing, divided by the spacing and moved by the centre. Several troops can land in one cell;
// ResolveFormationSlots sorts that out.
void CUnitAI::LayOutTroops()
{
    if (mFormationTable == nullptr || mSlotGrid.empty())
        return;
    UpdateFormationCentre();
    const int rows = static_cast<int>(mSlotGrid.size());
    const int columns = static_cast<int>(mSlotGrid[0].size());
    for (auto& row : mSlotGrid)
        std::fill(row.begin(), row.end(), 0);
    const float spacing = mCardValues.troopSpacing * static_cast<float>(mFormationTable->GetSpacing()) * 100.0f;
    const bool wedge = IsWedge();
    for (int t = 0; t < mTroopCount; ++t)
    {
        const CTroop* troop = mTroops[t];
        if (!troop->IsAlive())
            continue;
        float offset[3] = {troop->GetPosition()[0] - mPosition[0], troop->GetPosition()[1] - mPosition[1], 0.0f};
        Rotate2D(offset, -mFacing * kDegToRad);
        float row = (spacing > 0.0f ? offset[0] / spacing : 0.0f) + mFormationCentre[0];
        const float column = (spacing > 0.0f ? offset[1] / spacing : 0.0f) + mFormationCentre[1];
        // Undoes nothing in the position itself; it only moves the row to where the wedge keeps
        // it, half a row further per column.
        if (wedge)
            row += column / 2.0f;
        // Adding a half before the cut makes this rounding to the nearest cell: 2.6 becomes 3.1
        // and then 3.
        const int r = GridIndex(row + 0.5f, rows);
        const int c = GridIndex(column + 0.5f, columns);
        mTroopCells[t] = {r, c};
        ++mSlotGrid[r][c];
    }
}

// Answers from the last ResolveFormationSlots run, so it is only as fresh as that. The bounds are
// those of the array, not of the present table.
bool CUnitAI::IsSlotCellOpen(int row, int column) const
{
    if (row < 0 || column < 0 || row >= kMaxGrid || column >= kMaxGrid)
        return false;
    return mSlotCellOpen[row][column];
}

// Works in three passes: it finds which cells are open at the unit's place and facing, shares the
// living troops out among them as capacities, and then lets each troop change cell and take its
// target offset. LayOutTroops or SelectFormationTable must have filled the cells first.
void CUnitAI::ResolveFormationSlots()
{
    if (mFormationTable == nullptr || mSlotGrid.empty() || mSlotTargets.size() < static_cast<size_t>(kMaxTroops))
        return;
    const int rows = static_cast<int>(mSlotGrid.size());
    const int columns = static_cast<int>(mSlotGrid[0].size());
    const bool wedge = IsWedge();
    const float s = mCardValues.troopSpacing * static_cast<float>(mFormationTable->GetSpacing()) * 100.0f;
    // Radius of the circle on which troops sharing a cell are spread, small enough to keep them
    // near their slot.
    const float r = s / 4.0f;
    const CMap* map = GetMap();
    const bool flying = IsFlying();
    // One turn for the whole grid (the same turn as Rotate2D's).
    const float cosFacing = std::cos(mFacing * kDegToRad);
    const float sinFacing = std::sin(mFacing * kDegToRad);

    float offsets[kMaxGrid][kMaxGrid][2] = {};
    int openCells = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            const FormationSlot slot = mFormationTable->GetSlot(i, j);
            const float gx = (slot.mX - mFormationCentre[0]) * s;
            const float gy = (slot.mY - mFormationCentre[1]) * s;
            offsets[i][j][0] = gx * cosFacing - gy * sinFacing;
            offsets[i][j][1] = gx * sinFacing + gy * cosFacing;
            const float x = mPosition[0] + offsets[i][j][0];
            const float y = mPosition[1] + offsets[i][j][1];
            bool open = map != nullptr && IsCellOpen(*map, x, y, flying);
            // Ground units also need the spot to be unoccupied. The index is looked up only for
            // places already found open.
            if (open && !flying)
                open = !map->GetOccupancy().IsOccupied(map->GetOccupancy().GetIndex(x, y));
            // The wedge uses only cells whose column is at least their row; the rest of the grid
            // stays closed.
            if (wedge && j < i)
                open = false;
            mSlotCellOpen[i][j] = open;
            if (open)
                ++openCells;
        }

    const int alive = mTroopsAlive;
    // Troops per open cell, but at least 1: 30 troops on 20 open cells give 1.5.
    const float fill = openCells > 0 ? std::max(static_cast<float>(alive) / static_cast<float>(openCells), 1.0f) : 1.0f;
    int capacity[kMaxGrid][kMaxGrid] = {};
    int placed = 0;
    int k = 0;
    const std::vector<int32_t>& order = mFormationTable->GetRowOrder();
    for (int j = 0; j < columns && placed < alive; ++j)
    {
        std::vector<bool> used(rows, false);
        for (int entry : order)
        {
            const int i = wedge ? entry + j / 2 : entry;
            if (i < 0 || i >= rows || used[i] || (wedge && i > j))
                continue;
            used[i] = true;
            if (!mSlotCellOpen[i][j])
                continue;
            ++k;
            // The difference of two rounded-down running totals spreads a fractional fill evenly:
            // at 1.5 the cells hold 1, 2, 1, 2. The added 0.1 absorbs float error just below a
            // whole number.
            const int holds = static_cast<int>(k * fill + 0.1f) - static_cast<int>((k - 1) * fill + 0.1f);
            capacity[i][j] = std::min(holds, alive - placed);
            placed += capacity[i][j];
            if (placed >= alive)
                break;
        }
    }

    auto inGrid = [&](int i, int j) { return i >= 0 && j >= 0 && i < rows && j < columns; };
    auto openAt = [&](int i, int j) { return inGrid(i, j) && mSlotCellOpen[i][j]; };
    const std::vector<FormationStep>& rings = mFormationTable->GetRingOffsets();
    int placedInCell[kMaxGrid][kMaxGrid] = {};

    for (int t = 0; t < mTroopCount; ++t)
    {
        if (!mTroops[t]->IsAlive())
            continue;
        int row = std::clamp(mTroopCells[t].first, 0, rows - 1);
        int column = std::clamp(mTroopCells[t].second, 0, columns - 1);
        bool jumped = false;
        // Keeps the counts in step with the move, so that troops handled later see the cell freed
        // and the new one taken.
        auto moveTo = [&](int i, int j) {
            --mSlotGrid[row][column];
            ++mSlotGrid[i][j];
            row = i;
            column = j;
        };
        // A troop in a closed cell goes straight to the first open one in ring order, even a full
        // one, since standing in the closed cell is worse. If none is open it stays where it is.
        if (!mSlotCellOpen[row][column])
        {
            for (const FormationStep& step : rings)
            {
                const int i = row + step.mRow;
                const int j = column + step.mColumn;
                if ((step.mRow != 0 || step.mColumn != 0) && openAt(i, j))
                {
                    moveTo(i, j);
                    jumped = true;
                    break;
                }
            }
        }
        else if (mSlotGrid[row][column] > capacity[row][column])
        {
            // Looks for the first open cell with room, but moves only one cell towards it. Over
            // repeated calls the troop passes from cell to cell instead of crossing the formation
            // at once.
            for (const FormationStep& step : rings)
            {
                const int i = row + step.mRow;
                const int j = column + step.mColumn;
                if ((step.mRow == 0 && step.mColumn == 0) || !openAt(i, j) || mSlotGrid[i][j] >= capacity[i][j])
                    continue;
                const int dr = i - row;
                const int dc = j - column;
                int toRow = -1;
                int toColumn = -1;
                if (!wedge)
                {
                    // Rows are closed up before columns: with room two rows and one column away,
                    // the troop first changes row by one.
                    if (dr != 0 && openAt(row + Sign(dr), column))
                    {
                        toRow = row + Sign(dr);
                        toColumn = column;
                    }
                    else if (dc != 0 && openAt(row, column + Sign(dc)))
                    {
                        toRow = row;
                        toColumn = column + Sign(dc);
                    }
                }
                else if (dc == 0)
                {
                    if (dr != 0 && openAt(row + Sign(dr), column))
                    {
                        toRow = row + Sign(dr);
                        toColumn = column;
                    }
                }
                else if (std::abs(dr) >= std::abs(dc - dr))
                {
                    // In a wedge, row and column change together here, which follows its slanted
                    // edge: for room 2 rows and 3 columns away this is the step taken.
                    if (openAt(row + Sign(dc), column + Sign(dc)))
                    {
                        toRow = row + Sign(dc);
                        toColumn = column + Sign(dc);
                    }
                }
                else if (column + Sign(dc) >= row && openAt(row, column + Sign(dc)))
                {
                    toRow = row;
                    toColumn = column + Sign(dc);
                }
                // If the step towards this cell is blocked, the next cell in ring order is tried.
                if (toRow >= 0)
                {
                    moveTo(toRow, toColumn);
                    break;
                }
            }
        }
        else if (column > 0 && openAt(row, column - 1) && mSlotGrid[row][column - 1] == 0)
        {
            // A troop with no need to leave still closes up into an empty cell one column lower,
            // which fills the gaps left by losses.
            moveTo(row, column - 1);
        }
        else if (wedge && row > 0 && column > 0 && openAt(row - 1, column - 1) && mSlotGrid[row - 1][column - 1] == 0)
        {
            moveTo(row - 1, column - 1);
        }
        mTroopCells[t] = {row, column};

        // Targets are offsets from the unit, so they stay valid while it walks; MoveTroopsToSlots
        // adds the position.
        float target[2] = {offsets[row][column][0], offsets[row][column][1]};
        const int sharing = mSlotGrid[row][column];
        if (sharing > 1)
        {
            // Spaces the sharers evenly round the circle, three of them 120 degrees apart. The
            // extra turn per cell keeps neighbouring cells from showing the same pattern.
            const float a = 2.0f * kPi * static_cast<float>(placedInCell[row][column]) / static_cast<float>(sharing)
                + static_cast<float>(row + column) * 1.5f;
            const float spread[2] = {target[0] + r * std::cos(a), target[1] + r * std::sin(a)};
            // A spread that would step over into a blocked map cell stays on the slot itself.
            if (!mSlotCellOpen[row][column] || CellOpenForUnit(mPosition[0] + spread[0], mPosition[1] + spread[1]))
            {
                target[0] = spread[0];
                target[1] = spread[1];
            }
        }
        ++placedInCell[row][column];
        mSlotTargets[t] = {target[0], target[1]};
        // After a jump the smoothed offset is set too, otherwise SmoothSlots would lead the troop
        // slowly out of the closed cell.
        if (jumped)
            mSlotCurrent[t] = mSlotTargets[t];
    }
}

// Brings the offsets in use towards the resolved targets at a limited speed, so a change of cells
// shows as walking. With spacing 1 and dt 0.1 the step is 15 world units, or 45 while the unit
// stands.
void CUnitAI::SmoothSlots(float dt)
{
    if (mSlotCurrent.size() < static_cast<size_t>(kMaxTroops))
        return;
    float step = dt * mCardValues.troopSpacing * 150.0f;
    if (!IsMoving())
        step *= 3.0f;
    for (int t = 0; t < mTroopCount; ++t)
    {
        auto& current = mSlotCurrent[t];
        const auto& target = mSlotTargets[t];
        const float dx = target.first - current.first;
        const float dy = target.second - current.second;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Taking the target as it is avoids stepping past it, and also covers a distance of 0,
        // which must not reach the division below.
        if (d <= step)
        {
            current = target;
            mTroops[t]->SetSettled(true);
        }
        else
        {
            current.first += dx / d * step;
            current.second += dy / d * step;
            mTroops[t]->SetSettled(false);
        }
    }
}

// Turns offsets into world destinations for the living troops. With snap they are placed there at
// once and the smoothing is skipped; without it they only receive the place to walk to.
void CUnitAI::MoveTroopsToSlots(bool snap)
{
    const float speed = std::max(mSpeed, 0.0f);
    if (!mFormationReady || mSlotTargets.size() < static_cast<size_t>(kMaxTroops))
    {
        // Until the formation is ready there are no offsets to use, so the troops gather at the
        // unit's own position.
        for (int t = 0; t < mTroopCount; ++t)
            if (mTroops[t]->IsAlive())
                mTroops[t]->SetSlotTarget(mPosition, 0, 0, speed);
        return;
    }
    for (int t = 0; t < mTroopCount; ++t)
    {
        CTroop* troop = mTroops[t];
        if (!troop->IsAlive())
            continue;
        if (snap)
            mSlotCurrent[t] = mSlotTargets[t];
        const auto& offset = snap ? mSlotTargets[t] : mSlotCurrent[t];
        const float destination[2] = {mPosition[0] + offset.first, mPosition[1] + offset.second};
        troop->SetSlotTarget(destination, mTroopCells[t].first, mTroopCells[t].second, speed);
        if (snap)
            troop->SetPosition(destination[0], destination[1], 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Teleport

void CUnitAI::StartTeleport(const float* dest, float duration)
{
    // Only records the journey; TeleportStep does the moving.
    mTeleporting = true;
    mTeleportDuration = duration;
    mTeleportElapsed = 0.0f;
    mTeleportStart[0] = mPosition[0];
    mTeleportStart[1] = mPosition[1];
    float point[2] = {dest[0], dest[1]};
    // The result is not needed: the point then holds either the place found or whatever the search
    // left in it.
    WorldFindFreePlacement(point, IsFlying());
    mTeleportDest[0] = point[0];
    mTeleportDest[1] = point[1];
}

void CUnitAI::TeleportStep(float dt)
{
    mTeleportElapsed += dt;
    // Tested before anything is divided by the duration, so a duration of 0 ends the teleport on
    // the first step.
    if (mTeleportElapsed >= mTeleportDuration)
    {
        mTeleportElapsed = mTeleportDuration;
        mTeleporting = false;
        SetPosition(mTeleportDest[0], mTeleportDest[1]);
        mHopHeight = 0.0f;
        mSpawnGuard = kSpawnGuardAfterTeleport;
        Halt(false);
        return;
    }
    const float f = mTeleportElapsed / mTeleportDuration;
    SetPosition(mTeleportStart[0] + (mTeleportDest[0] - mTeleportStart[0]) * f,
                mTeleportStart[1] + (mTeleportDest[1] - mTeleportStart[1]) * f);
    const float half = mTeleportDuration / 2.0f;
    // Runs from 1 at the start to 0 halfway and back to 1, which makes the height a parabola: 0 at
    // both ends, 25 in the middle and 18.75 after a quarter of the time.
    const float u = std::fabs(mTeleportElapsed - half) / half;
    mHopHeight = (1.0f - u * u) * kHopPeak;
}

void CUnitAI::ScriptTeleport(float x, float y)
{
    ScriptTeleport(x, y, 0.0f);
}

void CUnitAI::ScriptTeleport(float x, float y, float seconds)
{
    const float dest[2] = {x, y};
    StartTeleport(dest, seconds);
}

void CUnitAI::ScriptTeleport(const char* objectName)
{
    // Stops the unit before the look-up, so it also halts when the name is not found.
    Halt(false);
    float centre[2];
    if (!WorldFindMapObject(objectName, centre))
    {
        // Prints at most four characters, as many as the look-up uses.
        LogMessage("ScriptTeleport: no map object named %.4s\n", objectName != nullptr ? objectName : "");
        return;
    }
    StartTeleport(centre, 0.0f);
}

// Only the direction of the result has a meaning: its length is about 800 after walking but 1 when
// worked out from the facing.
void CUnitAI::GetRetreatAim(float* out) const
{
    out[0] = mRearPoint[0] - mPosition[0];
    out[1] = mRearPoint[1] - mPosition[1];
    if (out[0] != 0.0f || out[1] != 0.0f)
        return;
    // Standing still: away from where the unit faces.
    const float heading = (mFacing - 90.0f) * kDegToRad;
    // For facing 0, which looks along −y, the heading is -90 and the result (0, 1), straight away
    // from it.
    out[0] = -std::cos(heading);
    out[1] = -std::sin(heading);
}

// The footprint reaches from the building's cell towards higher x and lower y. Size 3 at cell (10,
// 20) spans x 10000 to 12000 and y 18000 to 20000; seen from (11500, 17000) the nearest corner is
// (12000, 18000).
void CUnitAI::BuildingNearestCorner(const BUILDING& building, const float* from, float* out) const
{
    const int n = std::max(BuildingFootprint(building), 1);
    const float x0 = static_cast<float>(building.POSX) * 1000.0f;
    const float y1 = static_cast<float>(building.POSY) * 1000.0f;
    const float x1 = x0 + 1000.0f * static_cast<float>(n - 1);
    const float y0 = y1 - 1000.0f * static_cast<float>(n - 1);
    // Each axis is decided on its own, and a tie goes to the lower coordinate.
    out[0] = std::fabs(from[0] - x0) <= std::fabs(from[0] - x1) ? x0 : x1;
    out[1] = std::fabs(from[1] - y0) <= std::fabs(from[1] - y1) ? y0 : y1;
}
