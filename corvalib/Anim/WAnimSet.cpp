/*
 * Keeps the mixer's list of sources and its named streams, and decides where each animation
 * channel lands in them. Adding a source binds its channels to stream slots once, stores it behind
 * the others and runs Update(0), so the streams already include it when the call returns. List
 * order matters: sources are applied from index 0 upwards, and a replacement sits directly behind
 * the source it will take over. Set a skeleton before adding sources, because SetSkeleton rebuilds
 * the streams without rebinding the sources. Removal shifts later indices down.
 */
#include "corvalib/Anim/WAnimSet.h"

#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WQuat.h"

#include <cstring>
#include <utility>

WAnimSet::WAnimSet()
{
    for (int i = 0; i < ANIMSET_MAX_MATS; ++i)
    {
        MatrixIdentity(&mMatrices[16 * i]);
        MatrixIdentity(&mSkinMatrices[16 * i]);
    }
}

WAnimSet::~WAnimSet()
{
    RemoveAllSources();
    if (mOwnsSkeleton)
        delete mSkeleton;
}

bool WAnimSet::CheckSource(int sourceIndex) const
{
    if (sourceIndex >= 0 && sourceIndex < mSourceCount)
        return true;
    WASSERT(sourceIndex >= 0 && sourceIndex < mSourceCount);
    return false;
}

bool WAnimSet::LoadSkeleton(const char* fileName)
{
    auto* skeleton = new WSkeleton();
    if (!skeleton->Load(fileName) || !SetSkeleton(skeleton))
    {
        delete skeleton;
        return false;
    }
    mOwnsSkeleton = true;
    return true;
}

bool WAnimSet::SetSkeleton(WSkeleton* skeleton)
{
    if (mSkeleton != nullptr || skeleton == nullptr)
    {
        WASSERT(mSkeleton == nullptr);
        WASSERT(skeleton != nullptr);
        return false;
    }
    mSkeleton = skeleton;
    mMatCount = skeleton->GetBoneCount();
    // Replaces streams that were made from channel names. From here on stream index and bone index
    // are the same, which BindChannels and BuildMatrices use without a lookup.
    mStreams.assign(static_cast<std::size_t>(mMatCount), WAnimStream{});
    for (int i = 0; i < mMatCount; ++i)
    {
        WAnimStream& stream = mStreams[static_cast<std::size_t>(i)];
        std::memcpy(stream.name, skeleton->GetBone(i).name, WAM_STR_LEN);
        stream.channelCount = 2;
        stream.channels[0].type = WANIM_TYPE_POSITION;
        stream.channels[1].type = WANIM_TYPE_ROTATION;
        // Rotations are stored w first, so this makes 1, 0, 0, 0, the identity. A bone that no
        // channel drives keeps it: BuildMatrices flips w to -1 and back, and both signs give the
        // same rotation.
        stream.channels[1].value[0] = 1.0f;
    }
    return true;
}

WSkeleton* WAnimSet::GetSkeleton() const
{
    return mSkeleton;
}

// Channels with the same name share one stream and take its slots in channel order: a position and
// a rotation channel both named cam give one stream with slots 0 and 1. A channel that finds no
// room is logged and skipped.
void WAnimSet::MakeStreamsFrom(const WAnim& anim)
{
    for (int i = 0; i < anim.GetChannelCount(); ++i)
    {
        const WAMChannel* channel = anim.GetChannel(i);
        WAnimStream* stream = nullptr;
        for (WAnimStream& existing : mStreams)
        {
            if (std::strncmp(existing.name, channel->name, WAM_STR_LEN) == 0)
            {
                stream = &existing;
                break;
            }
        }
        if (stream == nullptr)
        {
            if (static_cast<int>(mStreams.size()) >= ANIMSET_MAX_CHANNELS)
            {
                LogMessage("WAnimSet: channel %d makes no stream: %d streams at most\n", i, ANIMSET_MAX_CHANNELS);
                continue;
            }
            stream = &mStreams.emplace_back();
            std::memcpy(stream->name, channel->name, WAM_STR_LEN);
        }
        if (stream->channelCount >= ANIMSTREAM_MAX_CHANNELS)
        {
            LogMessage("WAnimSet: stream %s has %d slots already\n", stream->name, ANIMSTREAM_MAX_CHANNELS);
            continue;
        }
        stream->channels[stream->channelCount++].type = channel->type;
    }
}

int WAnimSet::AddAnimation(WAnim* anim, float blendTime)
{
    WASSERT(anim != nullptr);
    if (anim == nullptr)
        return -1;
    // Streams outlive their sources, so after Clear the next animation is still bound to the names
    // found the first time.
    if (mStreams.empty() && mSkeleton == nullptr)
        MakeStreamsFrom(*anim);
    const bool blend = blendTime > 0.0f && mSourceCount > 0;
    return AddSource(anim, blend ? MIX_BLEND : MIX_REPLACE, blend ? blendTime : 0.0f, true, true);
}

int WAnimSet::AddAnimationFile(const char* fileName, int)
{
    auto* anim = new WAnimFromWAM();
    // On -1 AddSource has not stored the pointer, so ownership is still here and the object must
    // be deleted; on success the mixer deletes it when the source goes.
    const int index = anim->LoadFile(fileName) ? AddAnimation(anim, 0.0f) : -1;
    if (index < 0)
        delete anim;
    return index;
}

// Tries three ways in turn: by bone number when a skeleton with bones is set, else by name and
// type, else by plain index when no channel matched. A channel that gets no destination keeps -1,
// which ApplySource skips.
void WAnimSet::BindChannels(WAnimSource& source) const
{
    const int count = source.anim->GetChannelCount();
    source.trans.assign(static_cast<std::size_t>(count > 0 ? count : 0), WAnimTrans{});
    const int bound = count < ANIMSET_MAX_CHANNELS ? count : ANIMSET_MAX_CHANNELS;
    if (count > ANIMSET_MAX_CHANNELS)
        LogMessage("WAnimSet: channels past %d get no destination\n", ANIMSET_MAX_CHANNELS);
    if (mSkeleton != nullptr && mSkeleton->GetBoneCount() > 0)
    {
        for (int i = 0; i < bound; ++i)
        {
            const WAMChannel* channel = source.anim->GetChannel(i);
            if (channel->boneNum < 0 || channel->boneNum >= mSkeleton->GetBoneCount())
            {
                WASSERT(channel->boneNum >= 0 && channel->boneNum < mSkeleton->GetBoneCount());
                continue;
            }
            const int16_t slot = channel->type == WANIM_TYPE_POSITION ? 0 : 1;
            const bool positionSlot = mStreams[static_cast<std::size_t>(channel->boneNum)].channels[slot].type == WANIM_TYPE_POSITION;
            if (positionSlot != (channel->type == WANIM_TYPE_POSITION))
                LogMessage("WAnimSet: channel %d of type %d bound to a slot of another kind\n", i, channel->type);
            source.trans[static_cast<std::size_t>(i)] = {channel->boneNum, slot};
        }
        return;
    }
    bool anyFound = false;
    for (int i = 0; i < bound; ++i)
    {
        const WAMChannel* channel = source.anim->GetChannel(i);
        for (std::size_t s = 0; s < mStreams.size(); ++s)
        {
            const WAnimStream& stream = mStreams[s];
            if (stream.channelCount == 0 || std::strncmp(stream.name, channel->name, WAM_STR_LEN) != 0)
                continue;
            for (int slot = 0; slot < stream.channelCount; ++slot)
            {
                const int16_t type = stream.channels[slot].type;
                // A vector slot also takes a rotation channel. ApplySource sizes the copy by the
                // slot, so only the first three of its floats arrive.
                if (type == channel->type || (type == WANIM_TYPE_VECTOR && channel->type == WANIM_TYPE_ROTATION))
                {
                    source.trans[static_cast<std::size_t>(i)] = {static_cast<int16_t>(s), static_cast<int16_t>(slot)};
                    anyFound = true;
                    break;
                }
            }
            // Only the first stream with this name is searched. If none of its slots fits, the
            // channel stays unbound even when a later stream has the same name.
            break;
        }
    }
    if (anyFound)
        return;
    // No name matched: channel i feeds stream i, as far as there are streams.
    for (int i = 0; i < bound; ++i)
    {
        // With 3 channels and 2 streams, channels 0 and 1 feed slot 0 of streams 0 and 1, and
        // channel 2 goes nowhere.
        if (i < static_cast<int>(mStreams.size()))
            source.trans[static_cast<std::size_t>(i)] = {static_cast<int16_t>(i), 0};
        else
            WASSERT(i < static_cast<int>(mStreams.size()));
    }
}

int WAnimSet::AddSource(WAnim* anim, int16_t mixType, float blendTime, bool owns, bool loop)
{
    WASSERT(anim != nullptr);
    WASSERT(mixType == MIX_REPLACE || mixType == MIX_BLEND);
    WASSERT(mSourceCount < ANIMSET_MAX_SOURCES);
    // Tested before anything is stored, so after -1 the caller still has to delete anim, whatever
    // owns says.
    if (anim == nullptr || (mixType != MIX_REPLACE && mixType != MIX_BLEND) || mSourceCount >= ANIMSET_MAX_SOURCES)
        return -1;
    WAnimSource source;
    source.anim = anim;
    source.owns = owns;
    source.loop = loop;
    source.mixType = mixType;
    anim->SetLoop(loop);
    if (mixType == MIX_BLEND)
    {
        source.blendDuration = blendTime;
        source.weight = 0.0f;
    }
    BindChannels(source);
    mSources[static_cast<std::size_t>(mSourceCount++)] = std::move(source);
    // A zero step adds nothing to the play times but brings streams and matrices up to date. It
    // can also remove a fade-out whose time is 0, so the index is taken from the count afterwards.
    Update(0.0f);
    const int index = mSourceCount - 1;
    if (mixType == MIX_REPLACE)
        mSources[static_cast<std::size_t>(index)].takesOver = true;
    return index;
}

int WAnimSet::ReplaceSource(WAnim* anim, int replaceIndex, float blendTime, bool owns, bool loop)
{
    WASSERT(mSourceCount < ANIMSET_MAX_SOURCES);
    WASSERT(replaceIndex >= 0 && replaceIndex < ANIMSET_MAX_SOURCES);
    if (mSourceCount >= ANIMSET_MAX_SOURCES || replaceIndex < 0 || replaceIndex >= ANIMSET_MAX_SOURCES)
        return -1;
    if (replaceIndex >= mSourceCount)
        return AddSource(anim, MIX_REPLACE, blendTime, owns, loop);
    const int target = replaceIndex + 1;
    if (target < mSourceCount && mSources[static_cast<std::size_t>(target)].takesOver)
        RemoveSource(target);
    const int added = AddSource(anim, MIX_BLEND, blendTime, owns, loop);
    if (added < 0)
        return -1;
    // AddSource appends, but AdvanceSource takes over the source at index - 1, so the new one must
    // stand right behind its target. With sources A and B and C replacing index 0, the list A, B,
    // C becomes A, C, B, and after the blend C, B.
    if (added != target)
    {
        WAnimSource moved = std::move(mSources[static_cast<std::size_t>(added)]);
        for (int i = added; i > target; --i)
            mSources[static_cast<std::size_t>(i)] = std::move(mSources[static_cast<std::size_t>(i - 1)]);
        mSources[static_cast<std::size_t>(target)] = std::move(moved);
    }
    mSources[static_cast<std::size_t>(target)].takesOver = true;
    return target;
}

// Takes the lowest source playing anim. It stays in the list until AdvanceSource has run the fade
// to its end and removes it; a fadeTime of 0 removes it in the next Update.
void WAnimSet::FadeOutSource(WAnim* anim, float fadeTime)
{
    for (int i = 0; i < mSourceCount; ++i)
    {
        WAnimSource& source = mSources[static_cast<std::size_t>(i)];
        if (source.anim != anim)
            continue;
        WASSERT(source.mixType == MIX_BLEND);
        source.mixType = MIX_FADE_OUT;
        source.blendElapsed = 0.0f;
        source.blendDuration = fadeTime;
        return;
    }
    LogMessage("WAnimSet: FadeOutSource: the animation is no source\n");
}

int WAnimSet::GetSourceCount() const
{
    return mSourceCount;
}

// Searches from the top, while RemoveAnimation and FadeOutSource search from the bottom: with the
// same animation at 0 and 2 this gives 2, and RemoveAnimation removes 0.
int WAnimSet::FindSource(const WAnim* anim) const
{
    for (int i = mSourceCount - 1; i >= 0; --i)
    {
        if (mSources[static_cast<std::size_t>(i)].anim == anim)
            return i;
    }
    return -1;
}

const WAnimSource* WAnimSet::GetSource(int sourceIndex) const
{
    return CheckSource(sourceIndex) ? &mSources[static_cast<std::size_t>(sourceIndex)] : nullptr;
}

void WAnimSet::SetSourceTag(int sourceIndex, int value)
{
    if (CheckSource(sourceIndex))
        mSources[static_cast<std::size_t>(sourceIndex)].tag = value;
}

int WAnimSet::GetSourceTag(int sourceIndex) const
{
    return CheckSource(sourceIndex) ? mSources[static_cast<std::size_t>(sourceIndex)].tag : -1;
}

void WAnimSet::SetSourceTime(int sourceIndex, float time)
{
    if (CheckSource(sourceIndex))
        mSources[static_cast<std::size_t>(sourceIndex)].time = time;
}

void WAnimSet::RandomizeSourceTime(int sourceIndex)
{
    if (CheckSource(sourceIndex))
        SetSourceTime(sourceIndex, mSources[static_cast<std::size_t>(sourceIndex)].anim->GetLength() *
                                       static_cast<float>(RandomReal()));
}

float WAnimSet::GetSourceTime(int sourceIndex, bool followReplacement) const
{
    if (!CheckSource(sourceIndex))
        return 0.0f;
    // After ReplaceSource on index 0 the incoming source is at index 1, so asking for 0 gives the
    // new animation's time.
    if (followReplacement && sourceIndex + 1 < mSourceCount && mSources[static_cast<std::size_t>(sourceIndex + 1)].takesOver)
        ++sourceIndex;
    return mSources[static_cast<std::size_t>(sourceIndex)].time;
}

float WAnimSet::GetSourceTimeLeft(int sourceIndex, bool followReplacement) const
{
    if (!CheckSource(sourceIndex))
        return 0.0f;
    if (followReplacement && sourceIndex + 1 < mSourceCount && mSources[static_cast<std::size_t>(sourceIndex + 1)].takesOver)
        ++sourceIndex;
    const WAnimSource& source = mSources[static_cast<std::size_t>(sourceIndex)];
    // In animation time, before the time scale: 1 second left lasts half a second at scale 2. Goes
    // negative once a source that does not loop has played past its end.
    return source.anim->GetLength() - source.time;
}

int16_t WAnimSet::GetSourceMixType(int sourceIndex) const
{
    return CheckSource(sourceIndex) ? mSources[static_cast<std::size_t>(sourceIndex)].mixType : -1;
}

WAnim* WAnimSet::GetSourceAnim(int sourceIndex) const
{
    return CheckSource(sourceIndex) ? mSources[static_cast<std::size_t>(sourceIndex)].anim : nullptr;
}

bool WAnimSet::IsSourceLooping(int sourceIndex) const
{
    return CheckSource(sourceIndex) && mSources[static_cast<std::size_t>(sourceIndex)].loop;
}

void WAnimSet::RemoveAllSources()
{
    for (int i = mSourceCount - 1; i >= 0; --i)
        RemoveSource(i);
}

void WAnimSet::RemoveAnimation(WAnim* anim)
{
    for (int i = 0; i < mSourceCount; ++i)
    {
        if (mSources[static_cast<std::size_t>(i)].anim == anim)
        {
            RemoveSource(i);
            return;
        }
    }
}

void WAnimSet::RemoveSource(int sourceIndex)
{
    if (!CheckSource(sourceIndex))
        return;
    WAnimSource& source = mSources[static_cast<std::size_t>(sourceIndex)];
    if (source.owns)
        delete source.anim;
    for (int i = sourceIndex; i + 1 < mSourceCount; ++i)
        mSources[static_cast<std::size_t>(i)] = std::move(mSources[static_cast<std::size_t>(i + 1)]);
    // A move leaves the raw anim pointer behind in the old slot, so the vacated last slot is reset
    // to keep one holder per animation.
    mSources[static_cast<std::size_t>(--mSourceCount)] = WAnimSource{};
}

void WAnimSet::Clear()
{
    RemoveAllSources();
}

// Scales everything Update advances, blends and fades included: at 2 a one second fade takes half
// a second, at 0 all sources stand still.
void WAnimSet::SetTimeScale(float scale)
{
    mTimeScale = scale;
}

float WAnimSet::GetTimeScale() const
{
    return mTimeScale;
}

const float* WAnimSet::GetMatrices() const
{
    return mMatrices.data();
}

const float* WAnimSet::GetSkinMatrices() const
{
    return mSkinMatrices.data();
}

int WAnimSet::GetMatCount() const
{
    return mMatCount;
}

void WAnimSet::SetSkinning(bool build)
{
    mBuildSkinning = build;
}

void WAnimSet::SetScale(float scale)
{
    mScale = scale;
}

int WAnimSet::FindStream(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; i < mStreams.size(); ++i)
    {
        if (std::strncmp(mStreams[i].name, name, WAM_STR_LEN) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int WAnimSet::ReadStream(float* out, int width, int stream, int slot) const
{
    // Zeroed first so that every -1 leaves zeros in out. For a rotation that is no valid
    // quaternion, so callers have to test the result.
    std::memset(out, 0, static_cast<std::size_t>(width) * sizeof(float));
    if (mSourceCount == 0)
        return -1;
    if (stream < 0 || stream >= GetStreamCount())
    {
        WASSERT(stream >= 0 && stream < GetStreamCount());
        return -1;
    }
    const WAnimStream& found = mStreams[static_cast<std::size_t>(stream)];
    if (slot < 0 || slot >= found.channelCount)
        return -1;
    std::memcpy(out, found.channels[slot].value, static_cast<std::size_t>(width) * sizeof(float));
    return found.channels[slot].type;
}

int WAnimSet::GetStreamVector(float* out, int stream, int slot) const
{
    return ReadStream(out, 3, stream, slot);
}

// With a skeleton, BuildMatrices has negated w in the stream, so after Update an animated bone's
// rotation reads as the inverse of what the sources supplied.
int WAnimSet::GetStreamQuat(float* out, int stream, int slot) const
{
    return ReadStream(out, 4, stream, slot);
}
