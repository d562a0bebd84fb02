// Matching an event against the loaded maps.

#include "corvalib/Events/WEventMap.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMapLocal.h"
#include "corvalib/Utils/WCondition.h"
#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cmath>

using weventmap_local::GetState;
using weventmap_local::MapSet;
using weventmap_local::State;
using weventmap_local::TriggerContext;

namespace
{
// Events raised by the actions of events (immediate delayed events) nest; a mapset whose events
// raise each other would otherwise never return.
constexpr int kMaxTriggerDepth = 16;

// Selects how RunPass filters maps by their variant lists. TriggerEventVariants runs Specific and
// then Generic when a variant is set, and Any alone otherwise.
enum class Pass
{
    Specific, // maps with variant lists that the variants pass
    Generic,  // maps without variant lists
    Any,      // every map of the event
};

class DepthGuard
{
public:
    // Works on the counter in the shared State through a reference, so each return path of
    // TriggerEventVariants restores it.
    explicit DepthGuard(int& depth) : mDepth(depth) { ++mDepth; }
    ~DepthGuard() { --mDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& mDepth;
};

void LogDebugPass(int16_t event, Pass pass, int32_t variant, int32_t debugVariant)
{
    LogMessage(":: Debugging event %d", event);
    if (pass == Pass::Specific)
        LogMessage("::  (match specific - pass 1)\n");
    else if (pass == Pass::Generic)
        LogMessage("::  (match generic - pass 2)\n");
    else
        LogMessage("::  (match any - pass 1)\n");
    if (debugVariant == -1)
    {
        LogMessage("::  debugging all variants\n");
    }
    else
    {
        char code[5];
        LogMessage("::  debugging only variant %d (%x) (%s)\n", variant, static_cast<unsigned>(variant),
                   FourCCToString(static_cast<uint32_t>(variant), code));
    }
}

// Joins the conditions with AND; a map without conditions passes. Reads mVariants[0] unchecked, so
// the context must hold at least one variant.
bool ConditionsHold(const WEventMapRecord& map, const TriggerContext& context)
{
    if (map.mConditionCount <= 0)
        return true;
    // Published before the evaluation so that the conditions can refer to the event's variants; a
    // missing second one reads as -1.
    gEventVariables.SetValue("VARIANT", context.mVariants[0]);
    gEventVariables.SetValue("VARIANT2", context.mCount > 1 ? context.mVariants[1] : -1);
    bool hold = true;
    // The call stands left of &&, so the remaining conditions are still evaluated after one has
    // failed.
    for (int32_t i = 0; i < map.mConditionCount; ++i)
        hold = EvaluateCondition(map.mConditions[i].Get(), gEventVariables, nullptr) && hold;
    return hold;
}

// False when the mapsets changed under the actions (then nothing of this map may be read again).
bool RunActions(const TriggerContext& context, uint16_t flags)
{
    const State& state = GetState();
    // Actions can change the mapsets, which leaves `map` unusable. Comparing this number tells so
    // without touching the record.
    const uint32_t generation = state.mGeneration;
    const WEventMapRecord& map = *context.mMap;
    for (int k = 1; k <= kEventActionKinds; ++k)
    {
        // Kinds count from 1 and their slots from 0, so kind 1 is mActions[0]. The count is
        // copied, so the loop below need not read the map again after an action.
        const int32_t count = map.mActions[k - 1].mCount;
        if (count <= 0)
            continue;
        const auto kind = static_cast<WEventActionKind>(k);
        // Random wins when both flags are set. Either flag plays a single entry of each kind,
        // picked anew for each kind; without them the entries play in order.
        if (flags & kMapRandom)
        {
            weventmap_local::RunAction(context, kind, static_cast<int>(RandomInt() % static_cast<uint32_t>(count)));
        }
        else if (flags & kMapDetailPick)
        {
            weventmap_local::RunAction(context, kind, WEventMap::DetailPickIndex(count, gDetailScale));
        }
        else
        {
            // Tested before each entry, so an action that changes the mapsets ends the loop at
            // once.
            for (int32_t i = 0; i < count && state.mGeneration == generation; ++i)
                weventmap_local::RunAction(context, kind, i);
        }
        if (state.mGeneration != generation)
            return false;
    }
    return true;
}

// True means that the event is finished, by a stop flag or by changed mapsets, and that no further
// pass may run. False does not mean that nothing played: maps without a stop flag play and the
// search goes on.
bool RunPass(Pass pass, int16_t event, TriggerContext& context)
{
    State& state = GetState();
    const uint32_t generation = state.mGeneration;
    for (int s = 0; s < state.mMapSets.GetCount(); ++s)
    {
        MapSet* mapSet = weventmap_local::GetMapSet(s);
        WEventMapSetHeader& header = mapSet->Header();
        const bool debugging = header.mDebugEvent == event &&
                               (header.mDebugVariant == -1 || header.mDebugVariant == context.mVariants[0]);
        if (debugging)
            LogDebugPass(event, pass, context.mVariants[0], header.mDebugVariant);

        // Unlike kMapStop, this lets the later maps of the same mapset play before the event ends.
        bool stopAfterSet = false;
        for (int32_t m = 0; m < header.mMapCount; ++m)
        {
            WEventMapRecord& map = header.mMaps[m];
            if ((map.mFlags & kMapSpent) || map.mEvent != event)
                continue;
            if (debugging)
                LogMessage(":: event index #%d is the right event\n", m);

            // Pass::Any keeps this true, so an event without variants also plays maps that have
            // variant lists.
            bool taken = true;
            if (pass == Pass::Specific)
                taken = map.mVariantListCount > 0 &&
                        WEventMap::VariantsMatch(map, context.mCount, context.mVariants, debugging);
            else if (pass == Pass::Generic)
                taken = map.mVariantListCount == 0;
            if (!taken)
            {
                if (debugging)
                    LogMessage("::     didn't match any variants");
                continue;
            }
            if (!ConditionsHold(map, context))
                continue;

            // Copied before the actions run, so the tests below use the flags the map started
            // with, whatever nested events do to it.
            const uint16_t flags = map.mFlags;
            context.mMap = &map;
            // RunActions compares with the generation at its own start; the second test compares
            // with the start of this pass.
            if (!RunActions(context, flags) || state.mGeneration != generation)
            {
                LogMessage("WEventMap: the mapsets changed while event %d played; the rest of it is dropped\n",
                           event);
                return true;
            }
            // Written only once the mapsets are known to be unchanged, as the record could not be
            // touched otherwise.
            if (flags & kMapOnce)
                map.mFlags |= kMapSpent;
            if (flags & kMapStopAfterSet)
                stopAfterSet = true;
            if (flags & kMapStop)
                return true;
        }
        if (stopAfterSet)
            return true;
    }
    return false;
}
} // namespace

// Compares position by position up to the shorter of the two counts; what lies beyond is ignored.
// An empty list never matches, and -1 in a list accepts any value. Lists {5, 7} and {-1} match
// variants 7 and 3: 7 is found second, and 3 passes by the -1.
bool WEventMap::VariantsMatch(const WEventMapRecord& map, int count, const int32_t* variants, bool debugging)
{
    for (int i = 0; i < count && i < map.mVariantListCount; ++i)
    {
        const WEventVariantList& list = map.mVariantLists[i];
        if (list.mCount <= 0)
            return false;
        bool found = false;
        for (int32_t j = 0; j < list.mCount && !found; ++j)
        {
            const int32_t value = list.mValues[j];
            if (debugging)
            {
                char code[5];
                LogMessage("::     with variant[%d] = %d (%x) (%s)\n", i, value, static_cast<unsigned>(value),
                           FourCCToString(static_cast<uint32_t>(value), code));
            }
            found = value == variants[i] || value == -1;
        }
        if (!found)
            return false;
    }
    if (debugging)
        LogMessage("::     (matched specific)\n");
    return true;
}

int WEventMap::DetailPickIndex(int count, float scale)
{
    if (count <= 1)
        return 0;
    if (scale <= 0.1f)
        return count - 1;
    if (scale >= 2.0f)
        return 0;
    // Splits the range 0.1 to 2.0 into `count` equal steps, with higher scales giving lower
    // indexes. For count 4 a step is 0.475, so scale 1.0 gives 4 - 0.9 / 0.475 = 2.1, index 2.
    const double index = count - (static_cast<double>(scale) - 0.1) / (1.9 / count);
    // Rounding near the ends must not step outside the entries.
    return std::clamp(static_cast<int>(index), 0, count - 1);
}

bool WEventMap::TriggerEvent(int16_t event, const float* position, const WQuat* orientation, int32_t firstVariant,
                             int32_t secondVariant)
{
    const int32_t variants[2] = {firstVariant, secondVariant};
    return TriggerEventVariants(event, position, orientation, 2, variants);
}

bool WEventMap::TriggerEventVariants(int16_t event, const float* position, const WQuat* orientation, int count,
                                     const int32_t* variants)
{
    WASSERT_TEXT(event != EM_NO_EVENT, "event != EM_NO_EVENT");
    State& state = GetState();
    // Checked before the guard counts this call, so a refusal leaves the depth alone. The
    // outermost call sees 0 and the sixteenth nested level sees 15; the next one is refused.
    if (state.mTriggerDepth >= kMaxTriggerDepth)
    {
        LogMessage("WEventMap: event %d raised %d events deep; it does not play\n", event, state.mTriggerDepth);
        return false;
    }
    const DepthGuard depth(state.mTriggerDepth);

    static const int32_t kNoVariant = -1;
    WASSERT_TEXT(variants != nullptr, "variants != NULL");
    TriggerContext context;
    if (position)
        std::copy(position, position + 3, context.mPosition);
    if (orientation)
        context.mOrientation = *orientation;
    context.mCount = count;
    context.mVariants = variants;
    // Gives the context at least one variant, which ConditionsHold and RunPass rely on when they
    // read mVariants[0].
    if (count < 1 || !variants)
    {
        context.mCount = 1;
        context.mVariants = &kNoVariant;
    }

    // One set variant is enough: {-1, 4} runs Specific and then Generic, while {-1, -1} runs Any.
    const bool anySet = std::any_of(context.mVariants, context.mVariants + context.mCount,
                                    [](int32_t value) { return value != -1; });
    if (anySet)
    {
        if (RunPass(Pass::Specific, event, context))
            return true;
        return RunPass(Pass::Generic, event, context);
    }
    return RunPass(Pass::Any, event, context);
}
