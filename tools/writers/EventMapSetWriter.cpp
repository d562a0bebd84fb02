/*
 * Serialises event maps in two stages. The static entry makers first build each action as a byte
 * image of its kind's size, with strings and float arrays kept aside under the offset of the field
 * that will point at them. Build then lays out the header, maps, variant lists, conditions and
 * actions, copies each image into its record and turns the kept-aside targets into pointers. The
 * kind number ties the stages together: it selects the size when an entry is made and again when
 * its list is written, so an entry must be added under the kind it was made for.
 */
#include "tools/writers/EventMapSetWriter.h"

#include "tools/writers/SlbWriter.h"

#include <cstddef>
#include <cstring>

namespace
{
// Returns an all-zero entry, so fields that a maker does not set stay 0. Kinds count from 1 but
// the size table from 0: kind 6 reads kEventEntrySizes[5].
EventActionEntry MakeEntry(WEventActionKind kind)
{
    EventActionEntry entry;
    entry.mBytes.assign(static_cast<size_t>(kEventEntrySizes[static_cast<int>(kind) - 1]), 0);
    return entry;
}

// Copies the value's raw bytes, so the argument's type decides how much is written: it must match
// the field's width, and offset + sizeof(T) must lie within the entry. The casts in the callers
// are there for this reason.
template <typename T>
void Put(EventActionEntry& entry, size_t offset, const T& value)
{
    std::memcpy(entry.mBytes.data() + offset, &value, sizeof(T));
}

// A text's place in the file is known only once Build adds it, so the entry just remembers which
// field has to point there. An empty text is not recorded and leaves the field's zero bytes.
void PutText(EventActionEntry& entry, size_t offset, const std::string& text)
{
    if (!text.empty())
        entry.mTexts.emplace_back(static_cast<uint32_t>(offset), text);
}

// The emitter record is embedded in larger entries, so each field offset is shifted by `at`,
// including those kept for the texts. SharedEmitter passes 0.
void PutEmitter(EventActionEntry& entry, size_t at, const EventEmitterDesc& desc)
{
    Put(entry, at + offsetof(WEventEmitterRecord, mFlags), desc.mFlags);
    Put(entry, at + offsetof(WEventEmitterRecord, mSystemIndex), desc.mSystemIndex);
    // The description carries no death event, so the field is fixed to EM_NO_EVENT here.
    Put(entry, at + offsetof(WEventEmitterRecord, mDeathEvent), EM_NO_EVENT);
    Put(entry, at + offsetof(WEventEmitterRecord, mPointIndex), desc.mPointIndex);
    Put(entry, at + offsetof(WEventEmitterRecord, mOffset), desc.mOffset);
    Put(entry, at + offsetof(WEventEmitterRecord, mLife), desc.mLife);
    Put(entry, at + offsetof(WEventEmitterRecord, mSize), desc.mSize);
    Put(entry, at + offsetof(WEventEmitterRecord, mColours), desc.mColours);
    PutText(entry, at + offsetof(WEventEmitterRecord, mResource), desc.mResource);
    PutText(entry, at + offsetof(WEventEmitterRecord, mPointFile), desc.mPointFile);
    PutText(entry, at + offsetof(WEventEmitterRecord, mPointName), desc.mPointName);
}

// Adds `count` values and points the field at them (nothing for an empty list).
template <typename T>
void AddArray(SlbWriter& writer, uint32_t field, const std::vector<T>& values)
{
    // Only the pointer is set here; the matching element count is a separate field that must be
    // written on its own.
    if (values.empty())
        return;
    const uint32_t at = writer.AddRecord(values.size() * sizeof(T));
    writer.Write(at, values.data(), values.size() * sizeof(T));
    writer.SetPointer(field, at);
}
} // namespace

std::vector<uint8_t> EventMapSetWriter::BuildQuiet()
{
    EventMapSetWriter quiet;
    EventMapDesc map;
    map.mEvent = 1;
    quiet.AddMap(map);
    return quiet.Build();
}

// Without this call the header gets EM_NO_EVENT and variant -1.
void EventMapSetWriter::SetDebug(int16_t event, int32_t variant)
{
    mDebugEvent = event;
    mDebugVariant = variant;
}

void EventMapSetWriter::AddMap(const EventMapDesc& map)
{
    mMaps.push_back(map);
}

// Each array is added as one block before the things its elements point at. Records are held as
// offsets, not addresses, so root, maps and lists can still be written to after more records have
// been added.
std::vector<uint8_t> EventMapSetWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(WEventMapSetHeader));
    writer.WriteValue(root + offsetof(WEventMapSetHeader, mDebugEvent), mDebugEvent);
    writer.WriteValue(root + offsetof(WEventMapSetHeader, mDebugVariant), mDebugVariant);
    writer.WriteValue(root + offsetof(WEventMapSetHeader, mMapCount), static_cast<int32_t>(mMaps.size()));
    // With no maps the header alone is the file, with a map count of 0.
    if (mMaps.empty())
        return writer.Finish();

    const uint32_t maps = writer.AddRecord(sizeof(WEventMapRecord) * mMaps.size());
    writer.SetPointer(root + offsetof(WEventMapSetHeader, mMaps), maps);
    for (size_t m = 0; m < mMaps.size(); ++m)
    {
        const EventMapDesc& desc = mMaps[m];
        const uint32_t map = maps + static_cast<uint32_t>(m * sizeof(WEventMapRecord));
        writer.WriteValue(map + offsetof(WEventMapRecord, mEvent), desc.mEvent);
        writer.WriteValue(map + offsetof(WEventMapRecord, mFlags), desc.mFlags);

        writer.WriteValue(map + offsetof(WEventMapRecord, mVariantListCount),
                          static_cast<int32_t>(desc.mVariantLists.size()));
        // Having no variant lists is a meaningful state, a generic map, so it is stored as count 0
        // with no list array.
        if (!desc.mVariantLists.empty())
        {
            const uint32_t lists = writer.AddRecord(sizeof(WEventVariantList) * desc.mVariantLists.size());
            writer.SetPointer(map + offsetof(WEventMapRecord, mVariantLists), lists);
            for (size_t i = 0; i < desc.mVariantLists.size(); ++i)
            {
                const uint32_t list = lists + static_cast<uint32_t>(i * sizeof(WEventVariantList));
                writer.WriteValue(list + offsetof(WEventVariantList, mCount),
                                  static_cast<int32_t>(desc.mVariantLists[i].size()));
                // An inner list may be empty too: its count is then 0 and AddArray sets no
                // pointer.
                AddArray(writer, list + offsetof(WEventVariantList, mValues), desc.mVariantLists[i]);
            }
        }

        writer.WriteValue(map + offsetof(WEventMapRecord, mConditionCount),
                          static_cast<int32_t>(desc.mConditions.size()));
        if (!desc.mConditions.empty())
        {
            // Conditions take two levels, a table of 4-byte slots and then one string per slot;
            // three conditions need a 12-byte table.
            const uint32_t conditions = writer.AddRecord(4 * desc.mConditions.size());
            writer.SetPointer(map + offsetof(WEventMapRecord, mConditions), conditions);
            for (size_t i = 0; i < desc.mConditions.size(); ++i)
                writer.SetPointer(conditions + static_cast<uint32_t>(4 * i), writer.AddString(desc.mConditions[i]));
        }

        // k is the kind minus 1, the same index EventMapDesc::Add uses, so kind 8 is written from
        // index 7. Every kind has a fixed place in the map record, and an empty one still gets its
        // count of 0.
        for (int k = 0; k < kEventActionKinds; ++k)
        {
            const std::vector<EventActionEntry>& entries = desc.mActions[k];
            const uint32_t list =
                map + static_cast<uint32_t>(offsetof(WEventMapRecord, mActions) + k * sizeof(WEventActionList));
            writer.WriteValue(list + offsetof(WEventActionList, mCount), static_cast<int32_t>(entries.size()));
            if (entries.empty())
                continue;
            // Entries of one kind form an array with a fixed stride, so entry i starts at first +
            // i * size whatever the length of its own bytes. With a size of 20, entry 3 would
            // start 60 bytes in.
            const uint32_t size = static_cast<uint32_t>(kEventEntrySizes[k]);
            const uint32_t first = writer.AddRecord(size * entries.size());
            writer.SetPointer(list + offsetof(WEventActionList, mEntries), first);
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const EventActionEntry& entry = entries[i];
                const uint32_t at = first + static_cast<uint32_t>(i) * size;
                // The smaller size wins: a longer image is cut at the stride so that it cannot
                // spill into the next entry, and a shorter one fills only the first bytes.
                writer.Write(at, entry.mBytes.data(), std::min<size_t>(entry.mBytes.size(), size));
                // Pointers are set after the raw copy, because the copy covers the same field
                // bytes and would overwrite them. Text and float offsets are relative to the
                // entry, hence the added `at`.
                for (const auto& text : entry.mTexts)
                    writer.SetPointer(at + text.first, writer.AddString(text.second));
                for (const auto& floats : entry.mFloats)
                    AddArray(writer, at + floats.first, floats.second);
            }
        }
    }
    return writer.Finish();
}

// The struct is copied whole at offset 0, so WEventDelayedEntry must have the layout of the file's
// entry and fit in its kind's size.
EventActionEntry EventMapSetWriter::DelayedEvent(const WEventDelayedEntry& delayed)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::DelayedEvent);
    Put(entry, 0, delayed);
    return entry;
}

// Shares the record layout of the sound list: RecordBytes supplies the record, which must fit in
// the Sound entry, and the file name is kept aside for Build to link.
EventActionEntry EventMapSetWriter::Sound(const SoundListEntry& sound)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::Sound);
    const auto bytes = SoundListWriter::RecordBytes(sound);
    std::memcpy(entry.mBytes.data(), bytes.data(), bytes.size());
    PutText(entry, offsetof(WSoundRecord, mFileName), sound.mFileName);
    return entry;
}

EventActionEntry EventMapSetWriter::CameraShake(float magnitude, float duration)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::CameraShake);
    Put(entry, offsetof(WEventShakeEntry, mMagnitude), magnitude);
    Put(entry, offsetof(WEventShakeEntry, mDuration), duration);
    return entry;
}

EventActionEntry EventMapSetWriter::CameraPath(uint16_t flags, int16_t priority, float duration, float extraTime,
                                               const std::vector<float>& eyePoints,
                                               const std::vector<float>& targetPoints)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::CameraPath);
    Put(entry, offsetof(WEventCameraPathEntry, mFlags), flags);
    Put(entry, offsetof(WEventCameraPathEntry, mPriority), priority);
    Put(entry, offsetof(WEventCameraPathEntry, mDuration), duration);
    Put(entry, offsetof(WEventCameraPathEntry, mExtraTime), extraTime);
    // The counts are in points, not floats: 12 floats give a count of 4. The division rounds down,
    // so pass whole points; the float arrays themselves are stored in full.
    Put(entry, offsetof(WEventCameraPathEntry, mEyeCount), static_cast<int32_t>(eyePoints.size() / 3));
    Put(entry, offsetof(WEventCameraPathEntry, mTargetCount), static_cast<int32_t>(targetPoints.size() / 3));
    if (!eyePoints.empty())
        entry.mFloats.emplace_back(offsetof(WEventCameraPathEntry, mEyePoints), eyePoints);
    if (!targetPoints.empty())
        entry.mFloats.emplace_back(offsetof(WEventCameraPathEntry, mTargetPoints), targetPoints);
    return entry;
}

EventActionEntry EventMapSetWriter::ParticleBurst(const EventEmitterDesc& emitter, int16_t count,
                                                  const float boxMin[3], const float boxMax[3])
{
    EventActionEntry entry = MakeEntry(WEventActionKind::ParticleBurst);
    Put(entry, offsetof(WEventBurstEntry, mParticleCount), count);
    // Array parameters arrive as pointers, so sizeof would give a pointer's size; 12 is three
    // 4-byte floats. Both arrays must hold three values.
    std::memcpy(entry.mBytes.data() + offsetof(WEventBurstEntry, mBoxMin), boxMin, 12);
    std::memcpy(entry.mBytes.data() + offsetof(WEventBurstEntry, mBoxMax), boxMax, 12);
    PutEmitter(entry, offsetof(WEventBurstEntry, mEmitter), emitter);
    return entry;
}

EventActionEntry EventMapSetWriter::SharedEmitter(const EventEmitterDesc& emitter)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::SharedEmitter);
    PutEmitter(entry, 0, emitter);
    return entry;
}

// The stream fields and the emitter record share one entry, with the emitter placed at its own
// offset. mLife here comes from the stream setup; the emitter's mLife is a different field,
// written by PutEmitter.
EventActionEntry EventMapSetWriter::StreamEmitter(const EventEmitterDesc& emitter, const WEventStreamSetup& stream)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::StreamEmitter);
    Put(entry, offsetof(WEventStreamEntry, mStreamFlags), stream.mStreamFlags);
    Put(entry, offsetof(WEventStreamEntry, mVelocityMin), stream.mVelocityMin);
    Put(entry, offsetof(WEventStreamEntry, mVelocityMax), stream.mVelocityMax);
    Put(entry, offsetof(WEventStreamEntry, mBoxMin), stream.mBoxMin);
    Put(entry, offsetof(WEventStreamEntry, mBoxMax), stream.mBoxMax);
    Put(entry, offsetof(WEventStreamEntry, mRate), stream.mRate);
    Put(entry, offsetof(WEventStreamEntry, mRateVariance), stream.mRateVariance);
    Put(entry, offsetof(WEventStreamEntry, mLife), stream.mLife);
    PutEmitter(entry, offsetof(WEventStreamEntry, mEmitter), emitter);
    return entry;
}

EventActionEntry EventMapSetWriter::AttachParticles(int32_t key, uint16_t event, int16_t systemIndex,
                                                    const std::string& bone, int32_t firstVariant,
                                                    int32_t secondVariant)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::AttachParticles);
    Put(entry, offsetof(WEventAttachEntry, mKey), key);
    Put(entry, offsetof(WEventAttachEntry, mEvent), event);
    Put(entry, offsetof(WEventAttachEntry, mSystemIndex), systemIndex);
    // Gathered into an array so that a single Put fills both elements of mVariants, 8 bytes in a
    // row.
    const int32_t variants[2] = {firstVariant, secondVariant};
    Put(entry, offsetof(WEventAttachEntry, mVariants), variants);
    PutText(entry, offsetof(WEventAttachEntry, mBone), bone);
    return entry;
}

EventActionEntry EventMapSetWriter::StopParticles(int32_t key)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::StopParticles);
    Put(entry, offsetof(WEventStopEntry, mKey), key);
    return entry;
}

// The 20 bytes are stored as given, without interpretation, so the caller is responsible for their
// layout. The kind's entry size must be at least 20.
EventActionEntry EventMapSetWriter::WorldEffect(const std::array<uint8_t, 20>& bytes)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::WorldEffect);
    std::memcpy(entry.mBytes.data(), bytes.data(), bytes.size());
    return entry;
}

EventActionEntry EventMapSetWriter::InterfaceGraphic(uint32_t flags, uint16_t action, int16_t graphicId, float x,
                                                     float y)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::InterfaceGraphic);
    Put(entry, offsetof(WEventGraphicEntry, mFlags), flags);
    Put(entry, offsetof(WEventGraphicEntry, mAction), action);
    Put(entry, offsetof(WEventGraphicEntry, mGraphicId), graphicId);
    Put(entry, offsetof(WEventGraphicEntry, mX), x);
    Put(entry, offsetof(WEventGraphicEntry, mY), y);
    return entry;
}

EventActionEntry EventMapSetWriter::Variable(WEventActionKind kind, const std::string& name, int32_t value)
{
    EventActionEntry entry = MakeEntry(kind);
    // RemoveVariable has an entry layout of its own, in which the name may sit at another offset,
    // so it is handled first and the value is ignored. Other kinds are written as
    // WEventVariableEntry and must be ones that use that layout.
    if (kind == WEventActionKind::RemoveVariable)
    {
        PutText(entry, offsetof(WEventRemoveEntry, mName), name);
        return entry;
    }
    Put(entry, offsetof(WEventVariableEntry, mValue), value);
    PutText(entry, offsetof(WEventVariableEntry, mName), name);
    return entry;
}

// Either string may be empty; its pointer field then stays zero.
EventActionEntry EventMapSetWriter::LogLine(const std::string& text, const std::string& variable)
{
    EventActionEntry entry = MakeEntry(WEventActionKind::LogLine);
    PutText(entry, offsetof(WEventLogEntry, mText), text);
    PutText(entry, offsetof(WEventLogEntry, mVariable), variable);
    return entry;
}

EventActionEntry EventMapSetWriter::Reserved(WEventActionKind kind)
{
    return MakeEntry(kind);
}
