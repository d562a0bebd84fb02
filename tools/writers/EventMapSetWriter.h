#pragma once
// Writes event mapsets (WEventMapRecords.h): the header, the maps with their variant lists and
// condition texts, and each map's action entries of the seventeen kinds with what their pointer
// fields point at.

#include "corvalib/Events/WEventMapRecords.h"
#include "corvalib/Events/WEventParticleService.h"
#include "tools/writers/SoundListWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One action entry: the bytes of its record and the targets of its pointer fields.
struct EventActionEntry
{
    std::vector<uint8_t> mBytes;                                 // the entry, its kind's size
    std::vector<std::pair<uint32_t, std::string>> mTexts;        // (field offset, text)
    std::vector<std::pair<uint32_t, std::vector<float>>> mFloats; // (field offset, floats)
};

struct EventMapDesc
{
    int16_t mEvent = 0;
    uint16_t mFlags = 0;                                  // kMap* bits
    std::vector<std::vector<int32_t>> mVariantLists;      // none: a generic map
    std::vector<std::string> mConditions;
    std::array<std::vector<EventActionEntry>, kEventActionKinds> mActions; // [kind - 1]

    EventMapDesc& Add(WEventActionKind kind, EventActionEntry entry)
    {
        mActions[static_cast<int>(kind) - 1].push_back(std::move(entry));
        return *this;
    }
};

// The emitter record of the particle entries (kinds 6, 7 and 8); other fields are 0.
struct EventEmitterDesc
{
    int16_t mSystemIndex = 0;
    uint32_t mFlags = 0;
    std::string mResource;    // graphic name
    std::string mPointFile;   // empty: none
    std::string mPointName;   // empty: none
    int16_t mPointIndex = 0;
    float mOffset[3] = {};
    float mLife = 1.0f;
    float mSize = 1.0f;
    uint32_t mColours[4] = {}; // start A, start B, end A, end B
};

class EventMapSetWriter
{
public:
    void SetDebug(int16_t event, int32_t variant);
    void AddMap(const EventMapDesc& map);
    // The whole file.
    std::vector<uint8_t> Build() const;
    // A mapset that does nothing: a mapset holds at least one map, so one generic map without
    // actions.
    static std::vector<uint8_t> BuildQuiet();

    // Entries of each kind.
    static EventActionEntry DelayedEvent(const WEventDelayedEntry& entry);
    static EventActionEntry Sound(const SoundListEntry& entry);
    static EventActionEntry CameraShake(float magnitude, float duration);
    // Points are three floats each.
    static EventActionEntry CameraPath(uint16_t flags, int16_t priority, float duration, float extraTime,
                                       const std::vector<float>& eyePoints, const std::vector<float>& targetPoints);
    static EventActionEntry ParticleBurst(const EventEmitterDesc& emitter, int16_t count, const float boxMin[3],
                                          const float boxMax[3]);
    static EventActionEntry SharedEmitter(const EventEmitterDesc& emitter);
    static EventActionEntry StreamEmitter(const EventEmitterDesc& emitter, const WEventStreamSetup& stream);
    static EventActionEntry AttachParticles(int32_t key, uint16_t event, int16_t systemIndex, const std::string& bone,
                                            int32_t firstVariant, int32_t secondVariant);
    static EventActionEntry StopParticles(int32_t key);
    static EventActionEntry WorldEffect(const std::array<uint8_t, 20>& bytes);
    static EventActionEntry InterfaceGraphic(uint32_t flags, uint16_t action, int16_t graphicId, float x, float y);
    // Kinds 13 and 14 (the value is not written for kind 15).
    static EventActionEntry Variable(WEventActionKind kind, const std::string& name, int32_t value = 0);
    static EventActionEntry LogLine(const std::string& text, const std::string& variable);
    // Kinds 3 and 17: zeros.
    static EventActionEntry Reserved(WEventActionKind kind);

private:
    int16_t mDebugEvent = EM_NO_EVENT;
    int32_t mDebugVariant = -1;
    std::vector<EventMapDesc> mMaps;
};
