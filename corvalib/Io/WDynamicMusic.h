#pragma once
// Layered theme music: a WMusicTrackSequencer driven by a queue of actions counted in segment
// boundaries. Starting a layer puts it into the next layer table at once (it is heard from the
// next boundary on) and schedules its first riff pick one segment later; every pick plays the
// riff a number of times (the layer's repeats) and then picks again; a chained riff is followed
// by the riff with value + 1; stopping a layer takes it out of the next table.
//
// The model viewer loads a theme and toggles its layers; Update runs once a frame. Main thread
// only.

#include "corvalib/Io/WMusicTrackSequencer.h"

#include <array>
#include <cstdint>

class WDynamicMusic : public WMusicTrackSequencer
{
public:
    enum class ActionType : int32_t
    {
        NextRiff = 0,    // pick the layer's next riff
        StopLayer = 1,
        StartLayer = 2,
        ChainedRiff = 3, // play the given riff of the layer
    };

    struct Action
    {
        int32_t mSegmentDelay = -1; // boundaries until it runs; -1 = free slot
        ActionType mType = ActionType::NextRiff;
        int32_t mLayerId = 0;
        uint32_t mRiffValue = 0;
    };

    static constexpr int kActionQueueSize = 128;

    // The first call sets the sequencer up and frees every action; then loads the theme (see
    // WMusicTrackSequencer::LoadThemeFile). False when the theme was refused.
    bool LoadTheme(const char* fileName);
    // The per-frame step: advances the clock; at a segment boundary runs the action queue in
    // order, each action whose delay runs out.
    void Update(float seconds);
    // Queues the start of a layer of the current theme `delay` boundaries from now (0 or less:
    // at once). False when the layer is playing or the queue is full.
    bool StartTheme(int32_t layerId, int32_t delay);
    // Queues the stop of a playing layer (below 1: at once). False when the layer is not
    // playing or the queue is full.
    bool StopTheme(int32_t layerId, int32_t delay);

    const Action& GetAction(int index) const { return mActions[index]; }

private:
    int FindFreeAction() const;
    void RunAction(int index);
    // Sets the action to follow the riff just put into the next table.
    void Schedule(Action& action, const WMusicLayer& layer, const WMusicRiff& riff);
    void FreeLayerActions(int32_t layerId);

    std::array<Action, kActionQueueSize> mActions{};
    bool mSetUp = false;
};
