#pragma once
// Drives one 2D graphic through a list of timed animation records: position, scale (from the
// top left or about the centre), rotation, colour and a typewriter reveal of text, each
// interpolated linearly from a base value to a target over its duration, with start times,
// random durations, repeats (restart or back and forth), passes, and notifications when a
// record finishes. Main thread only; runs once a frame as a cycle updater.
//
// A graphic owns at most one animator (WGraphic2D::SetAnimator / GetAnimator) and deletes it when
// the graphic is destroyed. An animator is created stopped: its user sets the graphic, adds records
// and calls Start. Times are seconds on the animator's own clock, which advances by gDeltaTime.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WStdList.h"

#include <cstdint>

class WGraphic;
class WGraphic2D;
class WSprite;

// One animation record as code builds it. The text is a real pointer: this is not a file
// layout (records in files are WAnimationRecordData). Create it zeroed ({}), then fill it.
struct WAnimationRecord
{
    enum Flags : uint32_t
    {
        kPosition = 0x1,
        kScale = 0x2,           // the size follows the scale, anchored at the top left
        kRotation = 0x4,        // sprites, or the sprite of a sprite button
        kColour = 0x8,
        kText = 0x10,           // typewriter reveal of mText
        kNoRotation = 0x80,     // the graphic cannot rotate: drops kRotation when added
        kStarted = 0x100,       // set by the animator
        kFinished = 0x200,      // set by the animator
        kStartNow = 0x400,      // start at the current clock; cleared by Reset
        kCentreScale = 0x800,   // scale about the centre
        kRestartSprite = 0x2000,
        kStayHidden = 0x4000,   // the graphic is not made visible when the record starts
        kRepeatRestart = 0x8000 // repeats restart from the start values (else back and forth)
    };

    uint32_t mFlags = 0;
    int32_t mID = 0;             // a record with an id may be started by id instead of by time
    int32_t mNotification = 0;   // sent to the owner when the record finishes; 0 none
    int32_t mGraphicID = 0;      // for the record's user only
    float mStartTime = 0.0f;     // animator clock seconds; -1 none
    float mDuration = 0.0f;      // seconds
    float mMinDuration = 0.0f;   // random duration between these when mMaxDuration > 0
    float mMaxDuration = 0.0f;
    int16_t mTargetX = 0;
    int16_t mTargetY = 0;
    int16_t mTargetWidth = 0;
    int16_t mTargetHeight = 0;
    float mTargetScale = 0.0f;
    float mTargetRotation = 0.0f;   // degrees until the record starts, radians after
    uint32_t mTargetColour = 0;     // packed colour word
    const char* mText = nullptr;    // narrow text to reveal; must outlive the record's use
    float mSecondsPerChar = 0.0f;
    int8_t mFirstPass = 0;
    int8_t mNumPasses = 0;
    int8_t mRepeats = 0;            // repeats left; negative: for ever
    uint8_t mOwned = 0;             // the animator deletes the record
    int32_t mCinematicID = 0;       // cinematic to reset when the record finishes; 0 none
};

// The same record as stored in relocatable data files (68 bytes, little-endian).
struct WAnimationRecordData
{
    uint32_t mFlags;               // 0
    int32_t mID;                   // 4
    int32_t mNotification;         // 8
    int32_t mGraphicID;            // 12
    float mStartTime;              // 16
    float mDuration;               // 20
    float mMinDuration;            // 24
    float mMaxDuration;            // 28
    int16_t mTargetX;              // 32
    int16_t mTargetY;              // 34
    int16_t mTargetWidth;          // 36
    int16_t mTargetHeight;         // 38
    float mTargetScale;            // 40
    float mTargetRotation;         // 44
    uint32_t mTargetColour;        // 48
    RelPtr<const char> mText;      // 52
    float mSecondsPerChar;         // 56
    int8_t mFirstPass;             // 60
    int8_t mNumPasses;             // 61
    int8_t mRepeats;               // 62
    uint8_t mOwned;                // 63
    int32_t mCinematicID;          // 64
};
static_assert(sizeof(WAnimationRecordData) == 68);

class WGraphicAnimator : public WCycleUpdater
{
public:
    // What an animator tells the screen that uses it.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // A finished record's notification value (never 0).
        virtual void OnAnimationNotify(int32_t notification) = 0;
        // A finished record's cinematic id (never 0): the owner resets the cinematics with that
        // id (ResetCinematicsWithId). Nothing here.
        virtual void OnCinematicReset(int32_t /*cinematicID*/) {}
    };

    // Stopped, no graphic, pass 1.
    WGraphicAnimator();
    // The graphic forgets its animator; owned records are deleted.
    ~WGraphicAnimator() override;

    // The per-frame step; nothing while stopped or without a graphic.
    void Update() override;
    // The graphic animated (not owned by the animator; the graphic owns the animator only once
    // it is made the graphic's animator with SetAnimator).
    virtual void SetGraphic(WGraphic2D* graphic);
    // When every record has finished: the animator stops, the graphic forgets it and the
    // animator deletes itself.
    virtual void SetDeleteWhenDone(bool deleteWhenDone);
    // When every record has finished: the graphic is deleted (and this animator with it).
    virtual void SetDeleteGraphicWhenDone(bool deleteGraphicWhenDone);

    // Appends the record (not copied: the caller keeps it alive unless `owned`, in which case it
    // is deleted with the animator and must come from new). Captures the graphic's start values
    // for the record's flags, so the graphic must be set first. A null record or one with
    // neither a start time nor an id is reported and refused.
    void AddAnimation(WAnimationRecord* record, bool owned);
    void Start() { mStopped = false; }
    void Stop() { mStopped = true; }
    bool IsStopped() const { return mStopped; }
    // Clock 0, stopped, the graphic (and the text frame) hidden; every record back to waiting
    // and the graphic back to its start values. Records with an id wait to be started by id.
    // The centre-scale flag is kept, so a rewound record still scales about the centre.
    void Reset();
    // Every record finished and applied at its end at once; no notification.
    void FinishAll();
    // Starts the waiting record with this id at the current clock; false when none has it.
    bool StartByID(int32_t id);

    void SetOwner(Owner* owner) { mOwner = owner; }
    void SetPass(int8_t pass) { mPass = pass; }
    int8_t GetPass() const { return mPass; }
    // A graphic framed around revealed text (shown and placed when a text record starts).
    void SetTextFrame(WGraphic2D* frame) { mTextFrame = frame; }
    float GetClock() const { return mClock; }
    WGraphic2D* GetGraphic() const { return mGraphic; }
    int GetRecordCount() const { return mRecords.GetCount(); }
    WAnimationRecord* GetRecord(int index) const;

    // The graphic is being destroyed: the animator no longer touches it.
    void ForgetGraphic() { mGraphic = nullptr; }
    // A code record from a file record (the text resolved).
    static void FromData(const WAnimationRecordData& data, WAnimationRecord* outRecord);

private:
    struct Values
    {
        int16_t mX = 0;
        int16_t mY = 0;
        int16_t mWidth = 0;
        int16_t mHeight = 0;
        float mScale = 0.0f;
        float mRotation = 0.0f;
        uint32_t mColour = 0xFFFFFFFF;
    };

    void CaptureStart(WAnimationRecord* record);
    // False when the animator was deleted (nothing may touch it then).
    bool UpdateRecord(WAnimationRecord* record);
    void StartRecord(WAnimationRecord* record);
    void Apply(const WAnimationRecord* record, float t);
    void Swap(WAnimationRecord* record);
    void RestoreStart(const WAnimationRecord* record);
    void SetBaseToTargets(const WAnimationRecord* record);
    bool FinishRecord(WAnimationRecord* record);
    // The sprite that turns: a sprite button's sprite, or the graphic itself when a sprite.
    WSprite* RotatableSprite() const;

    WGraphic2D* mGraphic = nullptr;           // animated; not owned
    bool mDeleteWhenDone = false;
    bool mDeleteGraphicWhenDone = false;
    WStdList mRecords{static_cast<int>(sizeof(WAnimationRecord*))}; // in the order added
    Owner* mOwner = nullptr;                  // told of notifications; not owned
    float mClock = 0.0f;                      // seconds since started or reset
    int8_t mPass = 1;
    Values mStart;                            // captured when records are added
    Values mBase;                             // where the interpolation starts
    WGraphic2D* mTextFrame = nullptr;         // not owned
    bool mStopped = true;
};
