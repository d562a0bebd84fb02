/*
 * Plays timed records on one 2D graphic, each moving some of its properties from a base value to
 * the record's target. AddAnimation captures the graphic's present values into two sets shared by
 * all records: mStart, kept for rewinding, and mBase, where the next interpolation begins. Each
 * frame Update advances the clock and passes every record through UpdateRecord, which waits,
 * starts, applies, repeats or finishes it. A finished record leaves its targets in mBase, so a
 * later record carries on from there. Finishing the last record may delete the graphic, the
 * animator or both, and false is then handed up so that nothing touches them.
 */
#include "corvalib/Graphics/WGraphicAnimator.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Graphics/WTextLineBuffer.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace
{
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// Together with the terminator this fills the 1024-byte buffer that Apply builds the shown text
// in.
constexpr size_t kMaxRevealChars = 1023;
constexpr uint32_t kResetClears = WAnimationRecord::kStarted | WAnimationRecord::kFinished |
                                  WAnimationRecord::kStartNow;

// Drops the fraction towards zero, so 10.9 becomes 10 and -3.7 becomes -3. The value must fit in
// 16 bits to survive the second cast.
int16_t Trunc16(float value)
{
    return static_cast<int16_t>(static_cast<int>(value));
}

// From 10 to 30 at t = 0.25 this gives 15. For the 16-bit positions the sum is exact, so t = 1
// lands on the target itself.
float Lerp(float base, float target, float t)
{
    return (target - base) * t + base;
}

// Blends each byte by itself, whatever channel it holds, because blending the whole word would
// carry from one channel into the next. A byte going from 0x00 to 0xFF is 127 (0x7F) at t = 0.5.
uint32_t LerpColour(uint32_t base, uint32_t target, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float b = static_cast<float>((base >> shift) & 0xFF);
        const float e = static_cast<float>((target >> shift) & 0xFF);
        out |= (static_cast<uint32_t>(static_cast<int>(Lerp(b, e, t))) & 0xFF) << shift;
    }
    return out;
}
} // namespace

WGraphicAnimator::WGraphicAnimator() = default;

WGraphicAnimator::~WGraphicAnimator()
{
    // The graphic may have been given another animator since, and that link must stay.
    if (mGraphic && mGraphic->GetAnimator() == this)
        mGraphic->SetAnimator(nullptr);
    for (int i = 0; i < mRecords.GetCount(); ++i)
    {
        WAnimationRecord* const record = GetRecord(i);
        if (record && record->mOwned)
            delete record;
    }
    // The list holds only pointers, so emptying it frees no record; records that are not owned
    // stay with their creator.
    mRecords.RemoveAll();
}

// An index outside the list gives null, which the loops in this class test for before using a
// record.
WAnimationRecord* WGraphicAnimator::GetRecord(int index) const
{
    if (index < 0 || index >= mRecords.GetCount())
        return nullptr;
    WAnimationRecord* record = nullptr;
    mRecords.GetAt(index, &record);
    return record;
}

// Set this before adding records: start values already captured from an earlier graphic are not
// taken again.
void WGraphicAnimator::SetGraphic(WGraphic2D* graphic)
{
    mGraphic = graphic;
}

// The animator must come from new when this is on, since FinishRecord ends with delete this.
void WGraphicAnimator::SetDeleteWhenDone(bool deleteWhenDone)
{
    mDeleteWhenDone = deleteWhenDone;
}

// Takes precedence over SetDeleteWhenDone, because FinishRecord tests it first. The graphic must
// come from new.
void WGraphicAnimator::SetDeleteGraphicWhenDone(bool deleteGraphicWhenDone)
{
    mDeleteGraphicWhenDone = deleteGraphicWhenDone;
}

WSprite* WGraphicAnimator::RotatableSprite() const
{
    if (!mGraphic)
        return nullptr;
    WControl* control = nullptr;
    // Controls are tested first: one that is not a sprite button quietly gives null, while any
    // other graphic is expected to be a sprite and is reported if it is not.
    if (mGraphic->AsControl(&control) && control)
    {
        auto* const button = dynamic_cast<WSpriteButton*>(control);
        return button ? &button->GetSprite() : nullptr;
    }
    WSprite* sprite = nullptr;
    const bool isSprite = mGraphic->AsSprite(&sprite) && sprite;
    WASSERT_TEXT(isSprite, "mGraphic->IsSprite()");
    return isSprite ? sprite : nullptr;
}

void WGraphicAnimator::AddAnimation(WAnimationRecord* record, bool owned)
{
    WASSERT_TEXT(record != nullptr, "anim != NULL");
    if (!record)
        return;
    WASSERT_TEXT(record->mStartTime != -1.0f || record->mID != 0, "anim->startTime != -1 || anim->myID != 0");
    // This may change the record as well as the animator: the angle becomes radians and a text
    // record gets its duration or its time per character. Adding the same record twice would
    // convert the angle twice.
    CaptureStart(record);
    record->mOwned = owned ? 1 : 0;
    mRecords.Add(&record);
}

// There is one set of start values for the whole animator, so a later record with the same flag
// captures them again over the earlier ones.
void WGraphicAnimator::CaptureStart(WAnimationRecord* record)
{
    const uint32_t flags = record->mFlags;
    if (mGraphic)
    {
        // Centre scaling reads the position too: it grows about the rectangle's centre.
        if (flags & (WAnimationRecord::kPosition | WAnimationRecord::kCentreScale))
        {
            WSprite* sprite = nullptr;
            // Must come before GetRect, so that the rectangle is read after the sprite has been
            // sized to its frame.
            if ((flags & WAnimationRecord::kPosition) && mGraphic->AsSprite(&sprite) && sprite)
                sprite->SizeToFrame();
            float rect[4];
            mGraphic->GetRect(rect);
            mStart.mX = mBase.mX = Trunc16(rect[0]);
            mStart.mY = mBase.mY = Trunc16(rect[1]);
        }
        if (flags & (WAnimationRecord::kScale | WAnimationRecord::kCentreScale))
        {
            float rect[4];
            mGraphic->GetRect(rect);
            mStart.mScale = mBase.mScale = mGraphic->GetScaleX();
            mStart.mWidth = mBase.mWidth = Trunc16(rect[2]);
            mStart.mHeight = mBase.mHeight = Trunc16(rect[3]);
        }
    }
    if (flags & WAnimationRecord::kRotation)
    {
        if (flags & WAnimationRecord::kNoRotation)
        {
            // Cleared in the record itself, so that Apply, Swap and the other steps skip rotation
            // without testing kNoRotation again.
            record->mFlags &= ~static_cast<uint32_t>(WAnimationRecord::kRotation);
        }
        else
        {
            if (WSprite* const sprite = RotatableSprite())
                mStart.mRotation = mBase.mRotation = sprite->GetRotation();
            // Turned into radians once, here: converting when the record starts would turn a
            // rewound record's angle again on every start.
            record->mTargetRotation *= kDegreesToRadians;
        }
    }
    if ((flags & WAnimationRecord::kColour) && mGraphic)
    {
        // White stands if GetColor leaves the variable alone.
        uint32_t colour = 0xFFFFFFFF;
        mGraphic->GetColor(&colour);
        mStart.mColour = mBase.mColour = colour;
    }
    if (flags & WAnimationRecord::kText)
    {
        // The extra one gives the reveal a step for showing nothing and keeps the divisor above
        // zero for a null text. For "HELLO" the length is 6: a duration of 3 seconds gives 0.5 per
        // character, and 0.1 per character gives a duration of 0.6. A duration that is set wins
        // over the time per character.
        const float length = static_cast<float>((record->mText ? std::strlen(record->mText) : 0) + 1);
        if (record->mDuration != 0.0f)
            record->mSecondsPerChar = record->mDuration / length;
        else
            record->mDuration = record->mSecondsPerChar * length;
    }
}

void WGraphicAnimator::Update()
{
    if (mStopped)
        return;
    // The clock also runs while there is no graphic, but stands still while stopped.
    mClock += gDeltaTime;
    if (!mGraphic)
        return;
    // Records may be added by a notification: the count is read every time.
    for (int i = 0; i < mRecords.GetCount(); ++i)
    {
        // False means that this object is gone, so not even the loop condition may be evaluated
        // again.
        if (!UpdateRecord(GetRecord(i)))
            return;
    }
}

bool WGraphicAnimator::UpdateRecord(WAnimationRecord* record)
{
    if (!record)
        return true;
    // With a first pass of 1 and a count of 2 the record runs in passes 1 and 2, and 3 - 1 >= 2
    // shuts out pass 3. A count of 0, the default, keeps it from ever running.
    if (mPass < std::abs(static_cast<int>(record->mFirstPass)) ||
        mPass - record->mFirstPass >= record->mNumPasses)
        return true;
    if (record->mFlags & WAnimationRecord::kFinished)
        return true;
    if (!(record->mFlags & WAnimationRecord::kStarted))
    {
        if (record->mFlags & WAnimationRecord::kStartNow)
            record->mStartTime = mClock;
        // A negative start time keeps the record waiting until StartByID gives it a real one.
        if (record->mStartTime > mClock || record->mStartTime < 0.0f)
            return true;
        record->mFlags |= WAnimationRecord::kStarted;
        // Comes before the end test because it may replace the duration with a random one.
        StartRecord(record);
    }
    if (record->mStartTime + record->mDuration <= mClock)
    {
        // A frame seldom falls exactly on the end, so the full target is applied before repeating
        // or finishing.
        Apply(record, 1.0f);
        // With mRepeats at 2 the record runs three times: two ends count it down to 0 and the
        // third finishes it. A negative count is not lowered, so it never runs out.
        if (record->mRepeats != 0)
        {
            if (record->mRepeats > 0)
                --record->mRepeats;
            // The next run is timed from this frame, so any overshoot past the end is dropped, not
            // carried over.
            record->mStartTime = mClock;
            if (record->mFlags & WAnimationRecord::kRepeatRestart)
                RestoreStart(record);
            else
                Swap(record);
            return true;
        }
        return FinishRecord(record);
    }
    // The shortcut avoids dividing by a tiny duration. Otherwise t is the elapsed share: 0.5
    // seconds into a 2-second record gives 0.25.
    const float t = record->mDuration <= 0.001f
                        ? 1.0f
                        : std::min((mClock - record->mStartTime) / record->mDuration, 1.0f);
    Apply(record, t);
    return true;
}

// Runs once when a record starts and not on its repeats, so a random duration is kept for all of
// them.
void WGraphicAnimator::StartRecord(WAnimationRecord* record)
{
    const uint32_t flags = record->mFlags;
    if (flags & WAnimationRecord::kText)
    {
        if (mTextFrame)
        {
            if (!mTextFrame->IsVisible())
                mTextFrame->SetVisible(true);
            float rect[4];
            if (auto* const buffer = dynamic_cast<WTextLineBuffer*>(mGraphic))
                buffer->GetTextRect(rect);
            else
                mGraphic->GetRect(rect);
            // Leaves 15 units at the left and right and 2 above and below: text at (100, 50) sized
            // 200 by 20 gets a frame at (85, 48) sized 230 by 24.
            mTextFrame->SetRect(rect[0] - 15.0f, rect[1] - 2.0f, rect[2] + 30.0f, rect[3] + 4.0f);
        }
        if (auto* const box = dynamic_cast<WTextBox*>(mGraphic))
            box->SetText("", false);
    }
    if (!(flags & WAnimationRecord::kStayHidden))
        mGraphic->SetVisible(true);
    if (flags & WAnimationRecord::kRestartSprite)
    {
        WSprite* sprite = nullptr;
        if (mGraphic->AsSprite(&sprite) && sprite)
            sprite->RestartAnimation();
    }
    if (record->mMaxDuration > 0.0f)
    {
        const double u = static_cast<double>(RandomInt()) * 2.3283064370807974e-10;
        // With a minimum of 1 and a maximum of 3, u = 0.25 gives 1.5 seconds. The drawn value
        // replaces whatever duration the record had.
        record->mDuration = static_cast<float>(record->mMinDuration + u * (record->mMaxDuration - record->mMinDuration));
    }
}

// Callers make sure there is a graphic. Position is applied before scale, so when a record has
// both kPosition and kCentreScale the centred rectangle, worked out from the base position, is the
// one that stays.
void WGraphicAnimator::Apply(const WAnimationRecord* record, float t)
{
    const uint32_t flags = record->mFlags;
    if (flags & WAnimationRecord::kPosition)
    {
        float rect[4];
        mGraphic->GetRect(rect);
        const int x = static_cast<int>(Lerp(mBase.mX, record->mTargetX, t));
        const int y = static_cast<int>(Lerp(mBase.mY, record->mTargetY, t));
        mGraphic->SetRect(static_cast<float>(x), static_cast<float>(y), rect[2], rect[3]);
    }
    if (flags & (WAnimationRecord::kScale | WAnimationRecord::kCentreScale))
    {
        const float s = Lerp(mBase.mScale, record->mTargetScale, t);
        mGraphic->SetScale(s);
        // The size is computed afresh from the base size each time, so rounding does not build up
        // from frame to frame.
        const int width = static_cast<int>(mBase.mWidth * s);
        const int height = static_cast<int>(mBase.mHeight * s);
        float rect[4];
        mGraphic->GetRect(rect);
        if (flags & WAnimationRecord::kCentreScale)
        {
            // Half of the lost size is added to the corner, which holds the centre still. A base
            // of 100 by 40 at (10, 20) with s = 0.5 becomes 50 by 20 at (35, 30).
            rect[0] = static_cast<float>(mBase.mWidth - width) * 0.5f + mBase.mX;
            rect[1] = static_cast<float>(mBase.mHeight - height) * 0.5f + mBase.mY;
        }
        mGraphic->SetRect(rect[0], rect[1], static_cast<float>(width), static_cast<float>(height));
    }
    if (flags & WAnimationRecord::kRotation)
    {
        if (WSprite* const sprite = RotatableSprite())
            sprite->SetRotation(Lerp(mBase.mRotation, record->mTargetRotation, t));
    }
    if (flags & WAnimationRecord::kColour)
        mGraphic->SetColor(LerpColour(mBase.mColour, record->mTargetColour, t));
    if (flags & WAnimationRecord::kText)
    {
        const char* const text = record->mText ? record->mText : "";
        const size_t length = std::min(std::strlen(text), kMaxRevealChars);
        // For "HELLO" t = 0.5 gives 6 * 0.5 = 3 characters, and t = 1 gives 6, which the clamp
        // brings back to 5.
        int count = static_cast<int>(static_cast<float>(length + 1) * t);
        WFont2d::ExtendCutPastColorCode(text, &count, false);
        // Has to follow the call above, which may move the count and is given the whole text, not
        // the shortened length. It keeps the copy and its terminator inside the buffer.
        count = std::clamp(count, 0, static_cast<int>(length));
        char shown[kMaxRevealChars + 1];
        std::memcpy(shown, text, static_cast<size_t>(count));
        shown[count] = '\0';
        if (auto* const box = dynamic_cast<WTextBox*>(mGraphic))
            box->SetText(shown, false);
    }
}

// Exchanging base and target makes the next run go back: a scale from 1 to 2 is followed by one
// from 2 to 1. The record itself is changed, so its target is the old base until the next swap.
void WGraphicAnimator::Swap(WAnimationRecord* record)
{
    const uint32_t flags = record->mFlags;
    if (flags & WAnimationRecord::kPosition)
    {
        std::swap(mBase.mX, record->mTargetX);
        std::swap(mBase.mY, record->mTargetY);
    }
    // The base size stays: it is the size that every scale multiplies. Swapping in the record's
    // target size (unused by scaling, normally 0) would collapse the graphic on the way back.
    if (flags & (WAnimationRecord::kScale | WAnimationRecord::kCentreScale))
        std::swap(mBase.mScale, record->mTargetScale);
    if (flags & WAnimationRecord::kRotation)
        std::swap(mBase.mRotation, record->mTargetRotation);
    if (flags & WAnimationRecord::kColour)
        std::swap(mBase.mColour, record->mTargetColour);
}

void WGraphicAnimator::RestoreStart(const WAnimationRecord* record)
{
    // Reset calls this for each record even when no graphic is set.
    if (!mGraphic)
        return;
    const uint32_t flags = record->mFlags;
    if (flags & (WAnimationRecord::kPosition | WAnimationRecord::kCentreScale))
    {
        mBase.mX = mStart.mX;
        mBase.mY = mStart.mY;
        const int16_t point[2] = {mStart.mX, mStart.mY};
        mGraphic->SetPosition(point);
    }
    if (flags & (WAnimationRecord::kScale | WAnimationRecord::kCentreScale))
    {
        mBase.mScale = mStart.mScale;
        mBase.mWidth = mStart.mWidth;
        mBase.mHeight = mStart.mHeight;
        WControl* control = nullptr;
        WSprite* sprite = nullptr;
        if (mGraphic->AsControl(&control) && control)
        {
            if (auto* const button = dynamic_cast<WSpriteButton*>(control))
                button->GetSprite().SetScale(mStart.mScale);
        }
        else if (mGraphic->AsSprite(&sprite) && sprite)
        {
            sprite->SetScale(mStart.mScale);
        }
        // The size follows the scale, so the captured width and height are what the graphic is
        // left with.
        mGraphic->SetSize(mStart.mWidth, mStart.mHeight);
    }
    if (flags & WAnimationRecord::kColour)
    {
        mBase.mColour = mStart.mColour;
        mGraphic->SetColor(mStart.mColour);
    }
    if (flags & WAnimationRecord::kRotation)
        mBase.mRotation = mStart.mRotation;
}

// Lets records follow one another: after a move to x = 50, a later record with target 80 runs from
// 50 to 80. The base size is left alone because every scale is multiplied by it.
void WGraphicAnimator::SetBaseToTargets(const WAnimationRecord* record)
{
    const uint32_t flags = record->mFlags;
    if (flags & WAnimationRecord::kPosition)
    {
        mBase.mX = record->mTargetX;
        mBase.mY = record->mTargetY;
    }
    if (flags & (WAnimationRecord::kScale | WAnimationRecord::kCentreScale))
        mBase.mScale = record->mTargetScale;
    if (flags & WAnimationRecord::kRotation)
        mBase.mRotation = record->mTargetRotation;
    if (flags & WAnimationRecord::kColour)
        mBase.mColour = record->mTargetColour;
}

bool WGraphicAnimator::FinishRecord(WAnimationRecord* record)
{
    // Marked finished and rebased before the owner is called, so a callback that looks at or adds
    // records sees this one as done.
    record->mFlags |= WAnimationRecord::kFinished;
    SetBaseToTargets(record);
    if (record->mNotification != 0 && mOwner)
        mOwner->OnAnimationNotify(record->mNotification);
    if (record->mCinematicID != 0 && mOwner)
        mOwner->OnCinematicReset(record->mCinematicID);
    if (!mDeleteWhenDone && !mDeleteGraphicWhenDone)
        return true;
    // Looked at after the callbacks, so a record just added by the owner counts too. One still
    // waiting for its id or for another pass also keeps the animator alive.
    for (int i = 0; i < mRecords.GetCount(); ++i)
    {
        const WAnimationRecord* const other = GetRecord(i);
        if (other && !(other->mFlags & WAnimationRecord::kFinished))
            return true;
    }
    mStopped = true;
    if (mDeleteGraphicWhenDone)
    {
        // The graphic deletes the animator it owns; one it does not own goes here, and must not
        // reach back into the deleted graphic on its way out.
        WGraphic2D* const graphic = mGraphic;
        // Read before the delete, as the graphic cannot be asked afterwards.
        const bool ownedByGraphic = graphic->GetAnimator() == this;
        if (!ownedByGraphic)
            mGraphic = nullptr;
        delete graphic;
        if (!ownedByGraphic)
            delete this;
        return false;
    }
    delete this;
    return false;
}

void WGraphicAnimator::Reset()
{
    mClock = 0.0f;
    mStopped = true;
    if (mGraphic)
        mGraphic->SetVisible(false);
    if (mTextFrame)
        mTextFrame->SetVisible(false);
    for (int i = mRecords.GetCount() - 1; i >= 0; --i)
    {
        WAnimationRecord* const record = GetRecord(i);
        if (!record)
            continue;
        // Drops the three run flags and anything above the low 16 bits: 0x0B01 (centre scale,
        // finished, started, position) becomes 0x0801.
        record->mFlags &= ~kResetClears & 0xFFFFu;
        RestoreStart(record);
        // The negative time makes UpdateRecord pass over the record until StartByID is called.
        if (record->mID != 0)
            record->mStartTime = -1.0f;
    }
}

// Does not go through FinishRecord, so neither delete option takes effect here. Without a graphic
// the records are still marked and the base values still moved.
void WGraphicAnimator::FinishAll()
{
    for (int i = 0; i < mRecords.GetCount(); ++i)
    {
        WAnimationRecord* const record = GetRecord(i);
        if (!record)
            continue;
        record->mFlags |= WAnimationRecord::kFinished;
        if (mGraphic)
            Apply(record, 1.0f);
        SetBaseToTargets(record);
    }
}

// Every unstarted record that shares the id is started, and id 0 matches none. Only the start time
// is set here; the record begins at a later Update, if the animator is running and the pass allows
// it.
bool WGraphicAnimator::StartByID(int32_t id)
{
    bool found = false;
    for (int i = 0; i < mRecords.GetCount(); ++i)
    {
        WAnimationRecord* const record = GetRecord(i);
        if (record && id != 0 && record->mID == id && !(record->mFlags & WAnimationRecord::kStarted))
        {
            record->mStartTime = mClock;
            found = true;
        }
    }
    return found;
}

void WGraphicAnimator::FromData(const WAnimationRecordData& data, WAnimationRecord* outRecord)
{
    *outRecord = {};
    outRecord->mFlags = data.mFlags;
    outRecord->mID = data.mID;
    outRecord->mNotification = data.mNotification;
    outRecord->mGraphicID = data.mGraphicID;
    outRecord->mStartTime = data.mStartTime;
    outRecord->mDuration = data.mDuration;
    outRecord->mMinDuration = data.mMinDuration;
    outRecord->mMaxDuration = data.mMaxDuration;
    outRecord->mTargetX = data.mTargetX;
    outRecord->mTargetY = data.mTargetY;
    outRecord->mTargetWidth = data.mTargetWidth;
    outRecord->mTargetHeight = data.mTargetHeight;
    outRecord->mTargetScale = data.mTargetScale;
    outRecord->mTargetRotation = data.mTargetRotation;
    outRecord->mTargetColour = data.mTargetColour;
    // The characters are not copied, so the loaded data has to stay in memory as long as the
    // record is used.
    outRecord->mText = data.mText.Get();
    outRecord->mSecondsPerChar = data.mSecondsPerChar;
    outRecord->mFirstPass = data.mFirstPass;
    outRecord->mNumPasses = data.mNumPasses;
    outRecord->mRepeats = data.mRepeats;
    // The stored value is ignored: AddAnimation decides ownership from its own argument.
    outRecord->mOwned = 0;
    outRecord->mCinematicID = data.mCinematicID;
}
