// The seventeen actions a matched map runs.

#include "corvalib/Events/WEventMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventCamera.h"
#include "corvalib/Events/WEventGraphicService.h"
#include "corvalib/Events/WEventMapLocal.h"
#include "corvalib/Events/WEventObject.h"
#include "corvalib/Events/WEventParticleService.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Utils/WBezier.h"
#include "corvalib/Utils/WDelayManager.h"
#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WPointList.h"
#include "corvalib/Utils/WStringUtils.h"
#include "corvalib/Utils/WVectorMath.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

using weventmap_local::Entries;
using weventmap_local::GetState;
using weventmap_local::State;
using weventmap_local::TriggerContext;

namespace
{
// What a delayed event carries until it fires (owned by the delay manager, freed with TrackedFree).
struct DelayedEvent
{
    // Advanced by mStep after each firing, so a repeating event walks along a straight line. A
    // bound event still advances it but does not use it, because it fires through its object.
    float mPosition[3];      // where the next firing happens
    float mStep[3];          // the offset (turned by the orientation) added after every firing
    WQuat mOrientation;
    // Copied by value, so a waiting event does not refer back to the mapset entry it came from.
    WEventDelayedEntry mEntry;
    int32_t mVariants[2];    // after the inherit substitution
    // Taken from the state at the trigger and put back around each firing, so the system indices
    // of the fired event count from the same base as they did then.
    int32_t mParticleBase;
    int32_t mWorldId;        // the current world's id at the trigger, or -1
    int32_t mObjectId;       // the event source object's id with kDelayBindToSource, else 0
};
// The record lives in zeroed memory from TrackedCalloc and is released without a destructor call,
// so its members must stay plain data.
static_assert(std::is_trivially_copyable_v<DelayedEvent>);

// Reads one variant of the triggering event; a position at or past the count yields -1. With the
// single variant 3, position 0 gives 3 and position 1 gives -1.
int32_t TriggeringVariant(const TriggerContext& context, int position)
{
    return position < context.mCount ? context.mVariants[position] : -1;
}

// Truncates toward zero; values a 32-bit integer cannot hold (and NaN) are clamped.
int32_t TruncateToInt(float value)
{
    // NaN compares false with everything, so it would slip past both range tests below into a cast
    // whose result is undefined.
    if (std::isnan(value))
        return 0;
    // As a float this limit rounds up to 2147483648, so the test catches exactly the values too
    // large for the cast; the largest float below it is 2147483520.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Runs one firing. A bound event looks its object up by id every time, because the object may have
// gone while the event waited; if the world or the object is not found, nothing fires and the
// result is false.
bool OnDelayedEvent(const WDelayEntry&, void* extraData)
{
    auto* delayed = static_cast<DelayedEvent*>(extraData);
    State& state = GetState();
    WEventObject* object = nullptr;
    if (delayed->mObjectId != 0)
    {
        // World id 0 stands for whichever world is current at the firing; other ids are searched
        // for.
        WEventObject* world = delayed->mWorldId == 0 ? state.mWorld : WEventMap::FindWorld(delayed->mWorldId);
        object = world ? world->FindByID(delayed->mObjectId) : nullptr;
        if (!object)
            return false;
    }
    // The firing may happen while another particle base is set. Without the restore further down,
    // whatever runs next would pick its systems from this event's base.
    const int savedBase = state.mParticleBase;
    state.mParticleBase = delayed->mParticleBase;
    const auto event = static_cast<int16_t>(delayed->mEntry.mEvent);
    if (object)
        object->TriggerEventHere(event, 2, delayed->mVariants);
    else
        WEventMap::TriggerEventVariants(event, delayed->mPosition, &delayed->mOrientation, 2, delayed->mVariants);
    for (int axis = 0; axis < 3; ++axis)
        delayed->mPosition[axis] += delayed->mStep[axis];
    state.mParticleBase = savedBase;
    return true;
}

// Settles everything at the trigger: variants, particle base, orientation, step and first position
// all go into one record, so later changes to the context do not reach the event. The record is
// then either fired at once or handed to the delay manager. An entry without an event, or a failed
// allocation, schedules nothing.
void RunDelayedEvent(const TriggerContext& context, const WEventDelayedEntry& entry)
{
    State& state = GetState();
    WASSERT_TEXT(entry.mEvent != static_cast<uint16_t>(EM_NO_EVENT), "extra->delay.event != EM_NO_EVENT");
    if (entry.mEvent == static_cast<uint16_t>(EM_NO_EVENT))
        return;
    auto* delayed = static_cast<DelayedEvent*>(TrackedCalloc(1, sizeof(DelayedEvent)));
    if (!delayed)
        return;
    delayed->mEntry = entry;
    // With triggering variants {3}, an entry of {kVariantInherit, 7} becomes {3, 7}, and one that
    // inherits both becomes {3, -1}.
    for (int i = 0; i < 2; ++i)
        delayed->mVariants[i] =
            entry.mVariants[i] == kVariantInherit ? TriggeringVariant(context, i) : entry.mVariants[i];
    delayed->mParticleBase = state.mParticleBase;
    delayed->mWorldId = state.mWorld ? state.mWorld->GetID() : -1;
    // Binding needs both the flag and a source object; without either the id is 0 and the event
    // fires at its stored position.
    delayed->mObjectId = ((entry.mFlags & kDelayBindToSource) && gEventSourceObject) ? gEventSourceObject->GetID() : 0;
    delayed->mOrientation = (entry.mFlags & kDelayNoOrientation) ? WQuat{} : context.mOrientation;
    std::memcpy(delayed->mStep, entry.mOffset, sizeof(delayed->mStep));
    // The offset is turned once, before the loop below uses it; each later firing adds the same
    // turned step again.
    QuatRotateVector(delayed->mStep, delayed->mOrientation);
    // The first firing is already one step away from the start. With a triggering x of 10 and a
    // turned x step of 2, the firings happen at 12, 14 and 16; with kDelayFromOrigin they happen
    // at 2, 4 and 6.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float start = (entry.mFlags & kDelayFromOrigin) ? 0.0f : context.mPosition[axis];
        delayed->mPosition[axis] = start + delayed->mStep[axis];
    }

    // Fires once inside this call, ignoring the delay and the repeat count. The particle base
    // needs no swap here, since the record has only just copied it from the state.
    if (entry.mFlags & kDelayImmediate)
    {
        WEventMap::TriggerEventVariants(static_cast<int16_t>(entry.mEvent), delayed->mPosition, &delayed->mOrientation,
                                        2, delayed->mVariants);
        // The delay manager never received this record, so it is freed here, and only after the
        // trigger, which reads the position, orientation and variants stored in it.
        TrackedFree(delayed);
        return;
    }
    // Ownership of the record passes on with this call, so nothing here may touch it afterwards.
    gDelayManager->AddDelay(entry.mDelay, entry.mRepeatCount, (entry.mFlags & kDelayRealTime) != 0, OnDelayedEvent,
                            delayed, true);
}

// Plays only what is already in the list of loaded sounds; a file that was not preloaded stays
// silent, since nothing is loaded at this point.
void RunSound(const TriggerContext& context, const WSoundRecord& entry)
{
    const WSoundRecord* record = &entry;
    if (entry.mSoundId != 0)
    {
        // With a sound id, the file name, volume, flags and distances all come from the record
        // found; those of the entry itself are ignored. PreloadSound resolves the id the same way,
        // so both arrive at the same name.
        record = WAudio::FindSoundRecord(entry.mSoundId);
        WASSERT_TEXT(record != nullptr, "soundInfo != NULL");
        if (!record)
            return;
    }
    const char* name = record->mFileName.Get();
    if (!name || name[0] == '\0')
        return;
    WSoundBuffer* buffer = weventmap_local::FindLoadedSound(name);
    if (!buffer)
        return;
    WAudio::PlaySound(buffer, record->mVolumeGroup, record->mVolume, record->mPriority,
                      (record->mFlags & kSoundRecordLoop) != 0, record->mPitch,
                      (record->mFlags & kSoundRecordPositional) ? context.mPosition : nullptr,
                      record->mReferenceDistance, record->mMaxDistance);
}

// Installs the path in the camera, moves its curves to where the flags want them, and starts it.
// The camera's user code holds the priority of the path started last: at user code 5 a path of
// priority 4 is dropped, while priorities 5 and 6 take over.
void RunCameraPath(const TriggerContext& context, const WEventCameraPathEntry& path)
{
    WEventCamera* camera = GetState().mCamera;
    WASSERT_TEXT(camera != nullptr, "gEventCamera != NULL");
    if (!camera || camera->GetUserCode() > path.mPriority)
        return;
    float eye[3];
    float target[3];
    // Read before the new path is installed, so that these are the camera's own eye and target
    // from before the path, which the curves may be moved to below.
    camera->GetEye(eye);
    camera->GetTarget(target);
    const float* targetPoints = path.mTargetCount > 0 ? path.mTargetPoints.Get() : nullptr;
    camera->SetPathPoints(path.mEyePoints.Get(), path.mEyeCount, targetPoints, path.mTargetCount, path.mDuration);
    // Absolute paths keep their points as stored. The others are moved by editing the camera's own
    // curves through the pointers from GetPath; either pointer may be null, so each curve is
    // tested before it is moved.
    if (!(path.mFlags & kPathAbsolute))
    {
        WBezier* eyeCurve = nullptr;
        WBezier* targetCurve = nullptr;
        camera->GetPath(&eyeCurve, &targetCurve);
        // Tested first, so these flags win over kPathCameraFrame when both are set. The points are
        // then offsets from the old eye and the old target respectively.
        if (path.mFlags & (kPathFromCamera | kPathFromCameraToo))
        {
            if (eyeCurve)
                eyeCurve->Translate(eye);
            if (targetCurve)
                targetCurve->Translate(target);
        }
        else if (path.mFlags & kPathCameraFrame)
        {
            float viewUp[3];
            float right[3];
            float forward[3];
            camera->GetViewUp(viewUp);
            camera->GetRight(right);
            camera->GetForward(forward);
            // Normalized so that the three axes carry direction only and their lengths do not
            // scale the path.
            Vec3Normalize(viewUp);
            Vec3Normalize(right);
            Vec3Normalize(forward);
            if (eyeCurve)
                eyeCurve->Transform(viewUp, right, forward, eye);
            if (targetCurve)
                targetCurve->Transform(viewUp, right, forward, target);
        }
        else
        {
            // Without a flag the points are offsets from the triggering position; the triggering
            // orientation is not applied.
            if (eyeCurve)
                eyeCurve->Translate(context.mPosition);
            if (targetCurve)
                targetCurve->Translate(context.mPosition);
        }
    }
    if (path.mExtraTime > 0.0f)
        camera->PlayPathFromHere(path.mExtraTime, false);
    else
        camera->PlayPath(false);
    // A path without target points has no target curve to follow, so the camera is aimed at the
    // place of the event instead.
    if (path.mTargetCount == 0)
        camera->SetTargetGoal(context.mPosition);
    // Recorded last, as the value the priority test above compares the next path with.
    camera->SetUserCode(path.mPriority);
}

// The registered system an emitter record goes into, or -1 when there is none to use.
int EmitterSystem(const WEventEmitterRecord& emitter)
{
    const State& state = GetState();
    if (!state.mParticles)
        return -1;
    // Indices in a mapset are relative to the particle base: with a base of 10, index 2 means
    // system 12, which needs at least 13 registered systems.
    const int system = emitter.mSystemIndex + state.mParticleBase;
    return (system >= 0 && system < state.mParticles->GetSystemCount()) ? system : -1;
}

// The triggering position plus the orientation applied to (attachment offset + the point of the
// record's point list).
void EmissionPosition(const TriggerContext& context, const WEventEmitterRecord& emitter, float* outPosition)
{
    float local[3] = {emitter.mOffset[0], emitter.mOffset[1], emitter.mOffset[2]};
    const char* file = emitter.mPointFile.Get();
    if (file && file[0] != '\0')
    {
        auto& lists = GetState().mPointLists;
        auto found = lists.find(file);
        // The result of the load is kept even when it is null, so a file that cannot be loaded is
        // not tried again while its entry stays in the map.
        if (found == lists.end())
            found = lists.emplace(file, WPointList::LoadFromFile(file)).first;
        if (const WPointList* points = found->second.get())
        {
            const char* name = emitter.mPointName.Get();
            // A point name takes precedence over the index. If neither leads to a point inside the
            // list, the attachment offset is used alone.
            const int index = (name && name[0] != '\0') ? points->FindPoint(name) : emitter.mPointIndex;
            if (index >= 0 && index < points->GetNumPoints())
                for (int axis = 0; axis < 3; ++axis)
                    local[axis] += points->GetPoint(index).position[axis];
        }
    }
    // Turned after the sum, so the point swings around the event together with the offset. Offset
    // (1, 0, 0) and point (0, 2, 0) give (1, 2, 0); a half turn about z makes it (-1, -2, 0), and
    // an event at (10, 10, 0) emits at (9, 8, 0).
    QuatRotateVector(local, context.mOrientation);
    for (int axis = 0; axis < 3; ++axis)
        outPosition[axis] = context.mPosition[axis] + local[axis];
}

// The kind decides how the raw entry bytes are read, so it must match the list the entry came
// from. The service needs no null test of its own: EmitterSystem returns -1 without one, and each
// case leaves on that before it computes a position or loads a point list.
void RunParticles(const TriggerContext& context, WEventActionKind kind, const uint8_t* entry)
{
    WEventParticleService* particles = GetState().mParticles;
    float position[3];
    switch (kind)
    {
    case WEventActionKind::ParticleBurst:
    {
        const auto& burst = *reinterpret_cast<const WEventBurstEntry*>(entry);
        const int system = EmitterSystem(burst.mEmitter);
        if (system < 0)
            return;
        EmissionPosition(context, burst.mEmitter, position);
        particles->StartBurst(position, context.mOrientation, burst, system);
        return;
    }
    case WEventActionKind::SharedEmitter:
    {
        const auto& single = *reinterpret_cast<const WEventEmitterRecord*>(entry);
        const int system = EmitterSystem(single);
        if (system < 0)
            return;
        EmissionPosition(context, single, position);
        particles->EmitParticle(position, context.mOrientation, single, system);
        return;
    }
    case WEventActionKind::StreamEmitter:
    {
        const auto& stream = *reinterpret_cast<const WEventStreamEntry*>(entry);
        const int system = EmitterSystem(stream.mEmitter);
        if (system < 0)
            return;
        EmissionPosition(context, stream.mEmitter, position);
        WEventStreamSetup setup;
        setup.mStreamFlags = stream.mStreamFlags;
        // Copied because the entry is const and the velocities are turned in place. The box limits
        // are passed on unturned, next to the orientation.
        std::memcpy(setup.mVelocityMin, stream.mVelocityMin, sizeof(setup.mVelocityMin));
        std::memcpy(setup.mVelocityMax, stream.mVelocityMax, sizeof(setup.mVelocityMax));
        std::memcpy(setup.mBoxMin, stream.mBoxMin, sizeof(setup.mBoxMin));
        std::memcpy(setup.mBoxMax, stream.mBoxMax, sizeof(setup.mBoxMax));
        QuatRotateVector(setup.mVelocityMin, context.mOrientation);
        QuatRotateVector(setup.mVelocityMax, context.mOrientation);
        setup.mRate = stream.mRate;
        setup.mRateVariance = stream.mRateVariance;
        setup.mLife = stream.mLife;
        particles->StartStream(position, context.mOrientation, setup, stream.mEmitter, system);
        return;
    }
    default:
        return;
    }
}

// Attaches a system to the event source object; without a source object or a particle service the
// entry does nothing.
void RunAttach(const TriggerContext& context, const WEventAttachEntry& entry)
{
    State& state = GetState();
    WEventObject* source = gEventSourceObject;
    if (!source || !state.mParticles)
        return;
    // Index -1 means the same as 0, the first system at the base: with a base of 4, both give
    // system 4.
    const int system = (entry.mSystemIndex == -1 ? 0 : entry.mSystemIndex) + state.mParticleBase;
    if (system < 0 || system >= state.mParticles->GetSystemCount())
        return;
    // If both entry variants inherit, the whole triggering list is passed on, however long.
    // Otherwise exactly two go out: triggering variants {3, 8, 9} with an entry of
    // {kVariantInherit, 7} give {3, 7}. The pair is declared out here because variants points into
    // it until the call below.
    int count = context.mCount;
    const int32_t* variants = context.mVariants;
    int32_t pair[2];
    if (entry.mVariants[0] != kVariantInherit || entry.mVariants[1] != kVariantInherit)
    {
        for (int i = 0; i < 2; ++i)
            pair[i] = (entry.mVariants[i] == kVariantInherit && i < context.mCount) ? context.mVariants[i]
                                                                                  : entry.mVariants[i];
        count = 2;
        variants = pair;
    }
    const char* bone = entry.mBone.Get();
    const int boneIndex = (bone && bone[0] != '\0') ? source->GetBoneIndex(bone) : -1;
    source->AttachParticleSystem(state.mParticles->GetSystem(system), static_cast<int16_t>(entry.mEvent),
                                 entry.mKey, count, variants, boneIndex);
}

void RunGraphic(const WEventGraphicEntry& entry)
{
    WEventGraphicService* graphics = GetState().mGraphics;
    if (!graphics)
        return;
    switch (entry.mAction)
    {
    case kGraphicHide:
        graphics->SetGraphicVisible(entry.mGraphicId, false);
        return;
    case kGraphicShow:
        graphics->SetGraphicVisible(entry.mGraphicId, true);
        return;
    case kGraphicPlace:
        // The offset flag wins over the anchor flag; with neither set, the graphic stays where it
        // is.
        if (entry.mFlags & kGraphicMoveByOffset)
        {
            float x = 0.0f;
            float y = 0.0f;
            if (!graphics->GetGraphicPosition(entry.mGraphicId, x, y))
                return;
            // Each sum is cut to 16 bits, as a short rectangle holds it.
            const auto newX = static_cast<int16_t>(static_cast<uint32_t>(TruncateToInt(entry.mX)) +
                                                   static_cast<uint32_t>(TruncateToInt(x)));
            // Both parts are truncated before they are added, so 10.9 and 0.9 give 10. The
            // unsigned sum cannot overflow, and the cut wraps: 32000 plus 1000 becomes -32536.
            const auto newY = static_cast<int16_t>(static_cast<uint32_t>(TruncateToInt(entry.mY)) +
                                                   static_cast<uint32_t>(TruncateToInt(y)));
            graphics->SetGraphicPosition(entry.mGraphicId, newX, newY);
        }
        else if (entry.mFlags & kGraphicLayoutByAnchor)
        {
            graphics->LayoutGraphic(entry.mGraphicId, entry.mFlags);
        }
        return;
    default:
        return;
    }
}

void RunLogLine(const TriggerContext& context, const WEventLogEntry& entry)
{
    LogMessage("ELog: %d, %s\n", context.mMap->mEvent, entry.mText.Get());
    for (int i = 0; i < context.mCount; ++i)
    {
        // Four characters and the terminator.
        char code[5];
        LogMessage("    variant %d (%s)\n", context.mVariants[i],
                   FourCCToString(static_cast<uint32_t>(context.mVariants[i]), code));
    }
    const char* variable = entry.mVariable.Get();
    if (variable && variable[0] != '\0')
        LogMessage("    %s == %d\n", variable, gEventVariables.GetValue(variable));
}
} // namespace

// Finds the entry by its byte offset and hands it to the code for its kind. The index must lie
// inside the list of that kind, because nothing is checked here.
void weventmap_local::RunAction(const TriggerContext& context, WEventActionKind kind, int index)
{
    const WEventMapRecord& map = *context.mMap;
    const int k = static_cast<int>(kind);
    // Kinds count from 1 while the lists and sizes are stored from 0. The stride is the same
    // kEventEntrySizes value the loader checked the list with, so a changed entry struct needs its
    // size changed there too.
    const uint8_t* entries = map.mActions[k - 1].mEntries.Get();
    const uint8_t* entry = entries + static_cast<size_t>(index) * kEventEntrySizes[k - 1];
    switch (kind)
    {
    case WEventActionKind::DelayedEvent:
        RunDelayedEvent(context, *reinterpret_cast<const WEventDelayedEntry*>(entry));
        return;
    case WEventActionKind::Sound:
        RunSound(context, *reinterpret_cast<const WSoundRecord*>(entry));
        return;
    case WEventActionKind::CameraShake:
    {
        WEventCamera* camera = GetState().mCamera;
        WASSERT_TEXT(camera != nullptr, "gEventCamera != NULL");
        const auto& shake = *reinterpret_cast<const WEventShakeEntry*>(entry);
        if (camera)
            camera->Shake(shake.mDuration, shake.mMagnitude);
        return;
    }
    case WEventActionKind::CameraPath:
        RunCameraPath(context, *reinterpret_cast<const WEventCameraPathEntry*>(entry));
        return;
    case WEventActionKind::ParticleBurst:
    case WEventActionKind::SharedEmitter:
    case WEventActionKind::StreamEmitter:
        RunParticles(context, kind, entry);
        return;
    case WEventActionKind::AttachParticles:
        RunAttach(context, *reinterpret_cast<const WEventAttachEntry*>(entry));
        return;
    case WEventActionKind::StopParticles:
        if (gEventSourceObject)
            gEventSourceObject->StopParticleSystemsByKey(reinterpret_cast<const WEventStopEntry*>(entry)->mKey);
        return;
    case WEventActionKind::WorldEffect:
        if (const WWorldEffectCallback callback = GetState().mWorldEffect)
        {
            WEventDescription description;
            description.mEvent = map.mEvent;
            description.mVariants[0] = TriggeringVariant(context, 0);
            description.mVariants[1] = TriggeringVariant(context, 1);
            std::memcpy(description.mPosition, context.mPosition, sizeof(description.mPosition));
            description.mOrientation = context.mOrientation;
            // The callback gets the start of the whole list plus the index, not a pointer to the
            // single entry.
            callback(entries, index, description);
        }
        return;
    case WEventActionKind::InterfaceGraphic:
        RunGraphic(*reinterpret_cast<const WEventGraphicEntry*>(entry));
        return;
    case WEventActionKind::SetVariable:
    {
        const auto& variable = *reinterpret_cast<const WEventVariableEntry*>(entry);
        gEventVariables.SetValue(variable.mName.Get(), variable.mValue);
        return;
    }
    case WEventActionKind::AddVariable:
    {
        const auto& variable = *reinterpret_cast<const WEventVariableEntry*>(entry);
        // Wraps like the 32-bit sum it is, instead of overflowing.
        const uint32_t sum = static_cast<uint32_t>(gEventVariables.GetValue(variable.mName.Get())) +
                             static_cast<uint32_t>(variable.mValue);
        // 2147483647 plus 1 is stored as -2147483648.
        gEventVariables.SetValue(variable.mName.Get(), static_cast<int32_t>(sum));
        return;
    }
    case WEventActionKind::RemoveVariable:
        gEventVariables.Remove(reinterpret_cast<const WEventRemoveEntry*>(entry)->mName.Get());
        return;
    case WEventActionKind::LogLine:
        RunLogLine(context, *reinterpret_cast<const WEventLogEntry*>(entry));
        return;
    // These kinds do nothing when run, though the loader still checks that their lists lie inside
    // the file.
    case WEventActionKind::DeviceEffect:
    case WEventActionKind::ServiceList:
        return;
    }
}
