#pragma once
// The event map, started for the guard's life. On every way out its delayed events, map sets,
// worlds and hooks (camera, world, world-effect callback, particle service) go, it is shut down,
// and the particle system base and the event variables are put back: a later test meets neither
// this test's maps nor a camera, world or recorder gone with it.

#include "tests/kit/ScopedGlobals.h"

#include <vector>

struct EventMapDesc;

class ScopedEventMap final
{
public:
    ScopedEventMap();
    ~ScopedEventMap();
    ScopedEventMap(const ScopedEventMap&) = delete;
    ScopedEventMap& operator=(const ScopedEventMap&) = delete;

private:
    ScopedEventVariables mVariables;
    int mSavedSystemBase;
};

// Writes the maps as one map set file in the working folder and loads it: what
// WEventMap::LoadMapSet answers, or -1 (with a test failure) when the file cannot be written.
int LoadEventMaps(const char* fileName, const std::vector<EventMapDesc>& maps, bool defer = false);
