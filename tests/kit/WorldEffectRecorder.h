#pragma once
// Records the events a test raises: while it lives, the event map holds one map per event given
// whose world effect entry lands here with the event's variants and position. The event map is
// set up on construction and shut down on destruction (with the world-effect callback cleared).
// One recorder at a time.

#include <cstdint>
#include <initializer_list>
#include <vector>

class WorldEffectRecorder final
{
public:
    struct Firing
    {
        int16_t mEvent = 0;
        int32_t mFirst = -1;
        int32_t mSecond = -1;
        float mPosition[3] = {};
    };

    // `fileName` is written in the current folder (the test's own).
    WorldEffectRecorder(std::initializer_list<int16_t> events, const char* fileName = "recorded_events.slb");
    ~WorldEffectRecorder();
    WorldEffectRecorder(const WorldEffectRecorder&) = delete;
    WorldEffectRecorder& operator=(const WorldEffectRecorder&) = delete;

    const std::vector<Firing>& GetFirings() const;
    void Clear();
};
