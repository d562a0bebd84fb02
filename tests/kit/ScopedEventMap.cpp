/*
 * Brackets the event map's start and shutdown for a test, and loads map sets through a file
 * written on the spot.
 */
#include "tests/kit/ScopedEventMap.h"

#include "corvalib/Events/WEventMap.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/EventMapSetWriter.h"

#include <gtest/gtest.h>

ScopedEventMap::ScopedEventMap() : mSavedSystemBase(WEventMap::GetParticleSystemBase())
{
    WEventMap::Init();
}

// The saved event variables are a member, so they are restored after this body, once the shutdown
// is over.
ScopedEventMap::~ScopedEventMap()
{
    WEventMap::ClearDelayedEvents();
    WEventMap::SetEventCamera(nullptr);
    WEventMap::SetWorld(nullptr);
    WEventMap::SetWorldEffectCallback(nullptr); // its starting value; there is no getter
    WEventMap::Clear(true);
    WEventMap::Shutdown();
    WEventMap::SetParticleService(nullptr);
    WEventMap::SetParticleSystemBase(mSavedSystemBase);
}

int LoadEventMaps(const char* fileName, const std::vector<EventMapDesc>& maps, bool defer)
{
    EventMapSetWriter writer;
    for (const EventMapDesc& map : maps)
        writer.AddMap(map);
    // Without a successful write nothing is loaded, so an older file of that name is not picked
    // up.
    const bool written = WriteWholeFile(fileName, writer.Build());
    EXPECT_TRUE(written) << fileName;
    return written ? WEventMap::LoadMapSet(fileName, defer) : -1;
}
