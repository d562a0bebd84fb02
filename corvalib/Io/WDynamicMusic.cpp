/*
 * Drives layered music from a fixed queue of delayed actions, where a negative mSegmentDelay marks
 * a free entry. StartTheme and StopTheme fill entries, Update counts them down on each clock tick,
 * and RunAction carries out those that reach 0. A started layer keeps itself going: RunAction sets
 * the next riff and re-arms the same entry, through Schedule after the first riff, until a stop or
 * a failure frees it.
 */
#include "corvalib/Io/WDynamicMusic.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>

bool WDynamicMusic::LoadTheme(const char* fileName)
{
    // The queue is cleared only on the first load; later loads leave waiting actions in place.
    if (!mSetUp)
    {
        Setup();
        mActions.fill(Action{});
        mSetUp = true;
    }
    return LoadThemeFile(fileName) >= 0;
}

void WDynamicMusic::Update(float seconds)
{
    // Delays count the calls on which AdvanceClock returns true, not seconds.
    if (!AdvanceClock(seconds))
        return;
    for (int i = 0; i < kActionQueueSize; ++i)
    {
        Action& action = mActions[i];
        if (action.mSegmentDelay < 0)
            continue;
        // No waiting entry may hold 0: the countdown would take it to -1 and it would vanish
        // unrun.
        if (action.mSegmentDelay == 0)
        {
            WASSERT_TEXT(false, "actionQueue[i].segmentDelay!=0");
            action = Action{};
            continue;
        }
        if (--action.mSegmentDelay == 0)
            RunAction(i);
    }
}

int WDynamicMusic::FindFreeAction() const
{
    for (int i = 0; i < kActionQueueSize; ++i)
        if (mActions[i].mSegmentDelay < 0)
            return i;
    return -1;
}

bool WDynamicMusic::StartTheme(int32_t layerId, int32_t delay)
{
    if (IsThemeActive(layerId))
        return false;
    const int index = FindFreeAction();
    if (index < 0)
        return false;
    mActions[index] = Action{delay > 0 ? delay : 0, ActionType::StartLayer, layerId, 0};
    // A delay of 0 or less runs at once, since an entry left at 0 would be dropped by Update.
    if (delay <= 0)
        RunAction(index);
    return true;
}

bool WDynamicMusic::StopTheme(int32_t layerId, int32_t delay)
{
    if (!IsThemeActive(layerId))
        return false;
    const int index = FindFreeAction();
    if (index < 0)
        return false;
    if (delay < 1)
    {
        mActions[index] = Action{0, ActionType::StopLayer, layerId, 0};
        RunAction(index);
        return true;
    }
    const WMusicLayer* layer = FindLayer(layerId);
    if (layer && layer->mStopMode != 0)
    {
        mActions[index] = Action{delay, ActionType::StopLayer, layerId, 0};
        int second = FindFreeAction();
        if (second < 0)
            second = index;
        mActions[second] = Action{delay + 1, ActionType::StopLayer, layerId, 0};
    }
    else
    {
        mActions[index] = Action{delay + 1, ActionType::StopLayer, layerId, 0};
    }
    return true;
}

// The id is taken by value because RunAction passes a field of an entry that this loop resets.
void WDynamicMusic::FreeLayerActions(int32_t layerId)
{
    for (Action& action : mActions)
        if (action.mSegmentDelay >= 0 && action.mLayerId == layerId)
            action = Action{};
}

// Entries arrive with a delay of 0, so every path must either re-arm the entry or reset it.
void WDynamicMusic::RunAction(int index)
{
    Action& action = mActions[index];
    const WMusicLayer* layer = FindLayer(action.mLayerId);
    WASSERT_TEXT(layer != nullptr, "curLayer");
    if (!layer)
    {
        action = Action{};
        return;
    }

    switch (action.mType)
    {
    case ActionType::StartLayer:
    {
        WASSERT_TEXT(layer->mRiffCount > 0, "curlayer->riffList.numRiffs>0");
        const WMusicRiff* riff = FindRiff(*layer, layer->mDefaultRiff);
        if (!riff)
            riff = layer->mRiffCount > 0 ? &layer->mRiffs[0] : nullptr;
        if (!riff || !SetNextRiff(*layer, *riff))
        {
            action = Action{};
            return;
        }
        // The first real pick comes one tick later, whatever the length of the starting riff.
        action.mType = ActionType::NextRiff;
        action.mSegmentDelay = 1;
        return;
    }
    case ActionType::StopLayer:
        DeactivateNext(action.mLayerId);
        FreeLayerActions(action.mLayerId);
        action = Action{};
        return;
    case ActionType::NextRiff:
    {
        const WMusicRiff* riff = PickRiff(*layer);
        if (!riff || !SetNextRiff(*layer, *riff))
        {
            action = Action{};
            return;
        }
        Schedule(action, *layer, *riff);
        return;
    }
    case ActionType::ChainedRiff:
    {
        // The layer may have been stopped while the chain waited. That ends the chain quietly;
        // only a riff missing from a playing layer is asserted.
        const bool playing = IsThemeActive(action.mLayerId);
        const WMusicRiff* riff = playing ? FindRiff(*layer, action.mRiffValue) : nullptr;
        if (playing)
            WASSERT_TEXT(riff != nullptr, "riff");
        if (!riff || !SetNextRiff(*layer, *riff))
        {
            FreeLayerActions(action.mLayerId);
            action = Action{};
            return;
        }
        Schedule(action, *layer, *riff);
        return;
    }
    }
    action = Action{};
}

void WDynamicMusic::Schedule(Action& action, const WMusicLayer& layer, const WMusicRiff& riff)
{
    if (riff.mFlags & kRiffChained)
    {
        // A chain step of no length would come round as a delay of 0, which the queue drops.
        action.mType = ActionType::ChainedRiff;
        // A chain runs through consecutive values: riff 3 with length 4 is followed by riff 4
        // after 4 ticks.
        action.mRiffValue = riff.mValue + 1;
        action.mSegmentDelay = std::max<int32_t>(riff.mLength, 1);
        return;
    }
    int32_t plays = 1;
    // Reads the type the entry arrived with, so this must precede the assignment below. Only a
    // picked riff repeats; the last riff of a chain plays once.
    if (action.mType == ActionType::NextRiff)
    {
        plays = layer.mMinRepeats;
        if (layer.mMaxRepeats > layer.mMinRepeats)
        {
            // Both ends are included: repeats of 2 to 4 give a spread of 3, and a draw of 7 gives
            // 2 + 7 % 3 = 3 plays.
            const uint32_t spread = layer.mMaxRepeats - layer.mMinRepeats + 1u;
            plays = layer.mMinRepeats + static_cast<int32_t>(DrawRandom() % spread);
        }
    }
    plays = std::max(plays, 1);
    action.mType = ActionType::NextRiff;
    // Three plays of a riff of length 4 wait 12 ticks. A length of 0 counts as 1, which keeps the
    // delay above 0.
    action.mSegmentDelay = riff.mLength <= 1 ? plays : plays * riff.mLength;
}
