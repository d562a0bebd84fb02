/*
 * Saves a camera to a WDataStream and restores it. The data has no tags or version, so
 * ReadFromStream must take the fields in exactly the order and sizes WriteToStream puts them; a
 * change to one needs the same change in the other. Reading fills the vectors and most plain
 * numbers in place, but holds the mode, curves, flags and stream indices in locals until the whole
 * read has succeeded.
 */
#include "corvalib/Graphics/WCamera.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBezier.h"
#include "corvalib/Utils/WDataStream.h"

#include <memory>

namespace
{
// Copies the object's raw bytes, so T must be trivially copyable and the stream carries the
// machine's own byte order.
template <typename T>
void Put(WDataStream& stream, const T& value)
{
    stream.WriteBytes(&value, sizeof(T));
}

template <typename T>
bool Get(WDataStream& stream, T& value)
{
    return stream.ReadBytes(&value, sizeof(T));
}
} // namespace

void WCamera::WriteToStream(WDataStream& stream) const
{
    for (const float* vector : {mEye, mTarget, mUp, mForward, mEyeGoal, mTargetGoal, mUpGoal, mSavedEye, mSavedTarget,
                                mSavedUp})
        stream.WriteBytes(vector, 3 * sizeof(float));
    Put(stream, mFov);
    Put(stream, mNear);
    Put(stream, mFar);
    stream.WriteBytes(mRight, sizeof(mRight));
    stream.WriteBytes(mViewUp, sizeof(mViewUp));
    Put(stream, static_cast<int32_t>(mMode));
    Put(stream, mPathDuration);
    Put(stream, mPathElapsed);
    stream.WriteU8(mPathLoop ? 1 : 0);
    // Both presence flags go before either curve, because the reader takes the pair before it
    // builds the first one.
    stream.WriteU32(mEyeBezier ? 1 : 0);
    stream.WriteU32(mTargetBezier ? 1 : 0);
    if (mEyeBezier)
        mEyeBezier->WriteToStream(stream);
    if (mTargetBezier)
        mTargetBezier->WriteToStream(stream);
    Put(stream, static_cast<int32_t>(mEyeStream));
    Put(stream, static_cast<int32_t>(mViewStream));
    Put(stream, static_cast<int32_t>(mUpStream));
    Put(stream, mUserCode);
    Put(stream, mShakeLeft);
    Put(stream, mShakeDuration);
    Put(stream, mShakeMagnitude);
    stream.WriteU8(mListener ? 1 : 0);
}

bool WCamera::ReadFromStream(WDataStream& stream)
{
    // The curve pointers are overwritten at the end, so what the camera held before has to be let
    // go first.
    ReleasePath();
    ReleaseAnimSet();
    bool ok = true;
    for (float* vector : {mEye, mTarget, mUp, mForward, mEyeGoal, mTargetGoal, mUpGoal, mSavedEye, mSavedTarget, mSavedUp})
        ok = ok && stream.ReadBytes(vector, 3 * sizeof(float));
    int32_t mode = 0;
    uint8_t loop = 0;
    uint32_t eyePresent = 0;
    uint32_t targetPresent = 0;
    ok = ok && Get(stream, mFov) && Get(stream, mNear) && Get(stream, mFar) && stream.ReadBytes(mRight, sizeof(mRight)) &&
         stream.ReadBytes(mViewUp, sizeof(mViewUp)) && Get(stream, mode) && Get(stream, mPathDuration) &&
         Get(stream, mPathElapsed) && stream.ReadU8(loop) && stream.ReadU32(eyePresent) && stream.ReadU32(targetPresent);
    // Held by unique_ptr so that a failure further on frees whichever curves were already built.
    std::unique_ptr<WBezier> eyeCurve;
    std::unique_ptr<WBezier> targetCurve;
    if (ok && eyePresent)
    {
        eyeCurve = std::make_unique<WBezier>();
        ok = eyeCurve->ReadFromStream(stream);
    }
    if (ok && targetPresent)
    {
        targetCurve = std::make_unique<WBezier>();
        ok = targetCurve->ReadFromStream(stream);
    }
    int32_t streams[3] = {-1, -1, -1};
    uint8_t listener = 0;
    ok = ok && Get(stream, streams[0]) && Get(stream, streams[1]) && Get(stream, streams[2]) && Get(stream, mUserCode) &&
         Get(stream, mShakeLeft) && Get(stream, mShakeDuration) && Get(stream, mShakeMagnitude) && stream.ReadU8(listener);
    if (!ok)
    {
        LogMessage("WCamera: camera stream is short or malformed\n");
        // Vectors and numbers read before the failure stay in the camera; only the mode gets a
        // fixed value.
        mMode = kCameraSmooth;
        return false;
    }
    mMode = mode;
    mPathLoop = loop != 0;
    mEyeBezier = eyeCurve.release();
    mTargetBezier = targetCurve.release();
    // Set even when neither curve was present and both pointers are null.
    mOwnsPath = true;
    mEyeStream = streams[0];
    mViewStream = streams[1];
    mUpStream = streams[2];
    mListener = listener != 0;
    return true;
}
