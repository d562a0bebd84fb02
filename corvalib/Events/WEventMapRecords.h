#pragma once
// Records of an event mapset: a relocatable data file (RelPtr.h) read in place. A mapset holds
// maps; a map answers one event id, optionally only for certain variant values and when its
// conditions hold, and lists actions of seventeen kinds, run in kind order. The sound action is
// the sound record of the sound lists (WSoundRecord.h).

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSoundRecord.h"

#include <cstddef>
#include <cstdint>

// The event id that stands for "no event".
constexpr int16_t EM_NO_EVENT = -1;
// Maps of one mapset: 1 to kMaxMapsPerSet - 1.
constexpr int32_t kMaxMapsPerSet = 4000;
constexpr int kEventActionKinds = 17;

// Map flags.
constexpr uint16_t kMapStop = 0x0001;         // after this map, stop the whole trigger
constexpr uint16_t kMapStopAfterSet = 0x0002; // finish this mapset's maps, then stop
constexpr uint16_t kMapOnce = 0x0004;         // spent after its actions ran
constexpr uint16_t kMapRandom = 0x0010;       // one random entry of each action kind
constexpr uint16_t kMapDetailPick = 0x0040;   // one entry of each kind, chosen by gDetailScale
constexpr uint16_t kMapSpent = 0x1000;        // set at run time; a spent map never matches again

// Action kinds (a map's action list k holds kind k + 1).
enum class WEventActionKind : int
{
    DelayedEvent = 1,
    Sound = 2,
    DeviceEffect = 3,
    CameraShake = 4,
    CameraPath = 5,
    ParticleBurst = 6,
    SharedEmitter = 7,
    StreamEmitter = 8,
    AttachParticles = 9,
    StopParticles = 10,
    WorldEffect = 11,
    InterfaceGraphic = 12,
    SetVariable = 13,
    AddVariable = 14,
    RemoveVariable = 15,
    LogLine = 16,
    ServiceList = 17,
};

// Bytes of one entry of each kind, indexed by kind - 1.
constexpr int32_t kEventEntrySizes[kEventActionKinds] = {32, 28, 12, 12, 28, 176, 148, 212, 36,
                                                         20, 20, 20, 12, 12, 4, 8, 12};

struct WEventVariantList
{
    int32_t mCount;                   // values; a list of 0 matches nothing
    RelPtr<const int32_t> mValues;    // -1 among them matches any value
};
static_assert(sizeof(WEventVariantList) == 8);

struct WEventActionList
{
    int32_t mCount;                   // entries
    RelPtr<uint8_t> mEntries;         // mCount entries of the kind's size
};
static_assert(sizeof(WEventActionList) == 8);

struct WEventMapRecord
{
    int16_t mEvent;                          // 0: the event this map answers
    uint8_t mReserved0[10];                  // 2
    int32_t mVariantListCount;               // 12: 0 makes the map generic
    RelPtr<const WEventVariantList> mVariantLists; // 16
    int32_t mConditionCount;                 // 20
    RelPtr<RelPtr<char>> mConditions;        // 24: condition texts (evaluated in place)
    uint16_t mFlags;                         // 28: kMap* bits
    uint8_t mReserved1[2];                   // 30
    WEventActionList mActions[kEventActionKinds]; // 32 + 8k: kind k + 1
};
static_assert(sizeof(WEventMapRecord) == 168, "a map record is 168 bytes");

struct WEventMapSetHeader
{
    int16_t mDebugEvent;                     // 0: an event whose matching is logged in detail; -1 none
    uint8_t mReserved[2];                    // 2
    int32_t mDebugVariant;                   // 4: the first variant it is logged for; -1 every one
    RelPtr<const char> mName;                // 8: not read (the loader keeps the file name itself)
    int32_t mMapCount;                       // 12: 1 to kMaxMapsPerSet - 1
    RelPtr<WEventMapRecord> mMaps;           // 16
};
static_assert(sizeof(WEventMapSetHeader) == 20, "a mapset header is 20 bytes");

// Kind 1. Flags of a delayed event.
constexpr uint8_t kDelayRealTime = 0x01;        // counted down in unscaled frame time
constexpr uint8_t kDelayFromOrigin = 0x02;      // ignore the triggering position
constexpr uint8_t kDelayNoOrientation = 0x04;   // ignore the triggering orientation
constexpr uint8_t kDelayImmediate = 0x08;       // fire now instead of after the delay
constexpr uint8_t kDelayBindToSource = 0x10;    // fire at the event source object, if it still exists
// A variant of a delayed event or attached system that takes the triggering event's own.
constexpr int32_t kVariantInherit = -2;

struct WEventDelayedEntry
{
    uint8_t mFlags;          // 0: kDelay* bits
    uint8_t mReserved0;      // 1
    int16_t mRepeatCount;    // 2: further firings; -1 for ever
    uint16_t mEvent;         // 4: the event to raise (never EM_NO_EVENT)
    uint8_t mReserved1[2];   // 6
    int32_t mVariants[2];    // 8: kVariantInherit takes the triggering variant (or -1)
    float mDelay;            // 16: seconds
    float mOffset[3];        // 20: added to the position, and again after every firing
};
static_assert(sizeof(WEventDelayedEntry) == 32);

// Kind 4.
struct WEventShakeEntry
{
    uint8_t mReserved[4];
    float mMagnitude;        // 4
    float mDuration;         // 8: seconds
};
static_assert(sizeof(WEventShakeEntry) == 12);

// Kind 5. Flags of a camera path.
constexpr uint16_t kPathAbsolute = 0x01;       // the curves as stored
constexpr uint16_t kPathFromCamera = 0x02;     // eye curve from the eye, target curve from the target
constexpr uint16_t kPathFromCameraToo = 0x04;  // the same
constexpr uint16_t kPathCameraFrame = 0x08;    // points are (right, view-up, forward) from eye and target

struct WEventCameraPathEntry
{
    uint16_t mFlags;                    // 0: kPath* bits; none: relative to the event position
    int16_t mPriority;                  // 2: refused while the camera's user code is greater
    float mDuration;                    // 4: seconds
    float mExtraTime;                   // 8: > 0: start from the camera's current eye and target
    int32_t mTargetCount;               // 12: 0: the camera looks at the event position
    RelPtr<const float> mTargetPoints;  // 16: three floats each
    int32_t mEyeCount;                  // 20
    RelPtr<const float> mEyePoints;     // 24
};
static_assert(sizeof(WEventCameraPathEntry) == 28);

// The emitter record embedded in kinds 6, 7 and 8: a particle resource in an order of its own.
struct WEventEmitterRecord
{
    uint32_t mFlags;                    // 0: the particle flags
    uint8_t mReserved0[2];              // 4
    int16_t mSystemIndex;               // 6: added to the particle-system base
    uint16_t mKindHint;                 // 8
    int16_t mDeathEvent;                // 10: -1 none
    RelPtr<const char> mResource;       // 12: graphic resource name or text; never null or empty
    RelPtr<const char> mPointFile;      // 16: point list (.WPO) or null
    RelPtr<const char> mPointName;      // 20: point name or null
    int16_t mPointIndex;                // 24: used without a point name
    uint8_t mReserved1[2];              // 26
    float mOffset[3];                   // 28: attachment offset
    float mVelocityMin[3];              // 40
    float mVelocityMax[3];              // 52
    float mAcceleration[3];             // 64
    float mSpin[7];                     // 76: axis (3), axis variance, speed, speed variance, angle range
    float mLife;                        // 104: seconds
    float mLifeVariance;                // 108
    uint32_t mColours[4];               // 112: start A, start B, end A, end B
    uint32_t mUnread;                   // 128
    float mDrag;                        // 132
    float mFadeTime;                    // 136
    float mSize;                        // 140
    float mGrowth;                      // 144: per second
};
static_assert(sizeof(WEventEmitterRecord) == 148);
static_assert(offsetof(WEventEmitterRecord, mOffset) == 28 && offsetof(WEventEmitterRecord, mSpin) == 76 &&
              offsetof(WEventEmitterRecord, mColours) == 112 && offsetof(WEventEmitterRecord, mDrag) == 132);

// Kind 6.
struct WEventBurstEntry
{
    int16_t mParticleCount;             // 0
    uint8_t mReserved[2];               // 2
    float mBoxMin[3];                   // 4: relative to the emission position
    float mBoxMax[3];                   // 16
    WEventEmitterRecord mEmitter;       // 28
};
static_assert(sizeof(WEventBurstEntry) == 176);

// Kind 8.
struct WEventStreamEntry
{
    uint16_t mStreamFlags;              // 0
    uint8_t mReserved[2];               // 2
    float mVelocityMin[3];              // 4: rotated by the triggering orientation
    float mVelocityMax[3];              // 16: likewise
    float mBoxMin[3];                   // 28
    float mBoxMax[3];                   // 40
    float mRate;                        // 52: particles per second
    float mRateVariance;                // 56
    float mLife;                        // 60: seconds of emission; -1 endless
    WEventEmitterRecord mEmitter;       // 64
};
static_assert(sizeof(WEventStreamEntry) == 212);

// Kind 9.
struct WEventAttachEntry
{
    uint8_t mReserved0[4];
    int32_t mKey;                       // 4
    uint16_t mEvent;                    // 8: raised through the system when it is attached
    int16_t mSystemIndex;               // 10: -1 = 0; plus the base
    RelPtr<const char> mBone;           // 12: null: the object itself
    int32_t mVariants[2];               // 16: kVariantInherit takes the triggering variant
    uint8_t mReserved1[12];             // 24
};
static_assert(sizeof(WEventAttachEntry) == 36);

// Kind 10.
struct WEventStopEntry
{
    uint8_t mReserved0[4];
    int32_t mKey;                       // 4
    uint8_t mReserved1[12];
};
static_assert(sizeof(WEventStopEntry) == 20);

// Kind 12.
constexpr uint32_t kGraphicLayoutByAnchor = 0x1000;
constexpr uint32_t kGraphicMoveByOffset = 0x2000;
constexpr uint16_t kGraphicHide = 1;
constexpr uint16_t kGraphicShow = 2;
constexpr uint16_t kGraphicPlace = 3;

struct WEventGraphicEntry
{
    uint32_t mFlags;                    // 0: kGraphic* layout bits (and the anchor flags)
    uint16_t mAction;                   // 4: kGraphicHide, kGraphicShow, kGraphicPlace
    int16_t mGraphicId;                 // 6
    float mX;                           // 8
    float mY;                           // 12
    uint8_t mReserved[4];               // 16
};
static_assert(sizeof(WEventGraphicEntry) == 20);

// Kinds 13 and 14.
struct WEventVariableEntry
{
    uint8_t mFlags;                     // 0: not used
    uint8_t mReserved[3];               // 1
    RelPtr<char> mName;                 // 4
    int32_t mValue;                     // 8
};
static_assert(sizeof(WEventVariableEntry) == 12);

// Kind 15.
struct WEventRemoveEntry
{
    RelPtr<char> mName;
};
static_assert(sizeof(WEventRemoveEntry) == 4);

// Kind 16.
struct WEventLogEntry
{
    RelPtr<const char> mText;
    RelPtr<const char> mVariable;       // null or empty: none
};
static_assert(sizeof(WEventLogEntry) == 8);
