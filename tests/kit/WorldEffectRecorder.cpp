/*
 * Collects the world effects that the event map fires into one list for the whole file. The
 * constructor installs Record as the callback and loads one map per event; Record appends, and the
 * object only reads or empties the list. The list belongs to no instance, so constructing a
 * recorder drops whatever was recorded before.
 */
#include "tests/kit/WorldEffectRecorder.h"

#include "corvalib/Events/WEventMap.h"
#include "tests/kit/ScopedEventMap.h"
#include "tools/writers/EventMapSetWriter.h"

namespace
{
std::vector<WorldEffectRecorder::Firing> sFirings;

void Record(const uint8_t*, int, const WEventDescription& event)
{
    WorldEffectRecorder::Firing firing;
    firing.mEvent = event.mEvent;
    firing.mFirst = event.mVariants[0];
    firing.mSecond = event.mVariants[1];
    for (int axis = 0; axis < 3; ++axis)
        firing.mPosition[axis] = event.mPosition[axis];
    sFirings.push_back(firing);
}
} // namespace

WorldEffectRecorder::WorldEffectRecorder(std::initializer_list<int16_t> events, const char* fileName)
{
    WEventMap::Init();
    WEventMap::SetWorldEffectCallback(Record);
    sFirings.clear();
    std::vector<EventMapDesc> maps;
    for (const int16_t event : events)
    {
        EventMapDesc& map = maps.emplace_back();
        map.mEvent = event;
        map.Add(WEventActionKind::WorldEffect, EventMapSetWriter::WorldEffect({}));
    }
    LoadEventMaps(fileName, maps);
}

WorldEffectRecorder::~WorldEffectRecorder()
{
    // The callback goes first, so nothing can reach Record during the shutdown or after it.
    WEventMap::SetWorldEffectCallback(nullptr);
    WEventMap::Shutdown();
    sFirings.clear();
}

const std::vector<WorldEffectRecorder::Firing>& WorldEffectRecorder::GetFirings() const
{
    return sFirings;
}

void WorldEffectRecorder::Clear()
{
    sFirings.clear();
}
