#pragma once
// The animation mixer: plays up to four animations at once and mixes them into named value
// streams. With a skeleton there is one stream per bone (slot 0 its position, slot 1 its
// rotation), and every update turns them into one world matrix per bone and, when asked, one
// skinning matrix per bone. Without one, the first animation's channel names make the streams
// and callers read values by stream name (the camera does). Main thread only.
//
// Matrices are row-major with the translation in elements 3, 7 and 11, acting on column vectors.
// Times are seconds. Index violations log and do nothing (reads give neutral values).

#include "corvalib/Anim/WAnim.h"

#include <array>
#include <cstdint>
#include <vector>

class WGraphic3D;
class WSkeleton;

constexpr int ANIMSET_MAX_SOURCES = 4;
constexpr int ANIMSET_MAX_MATS = 128;
constexpr int ANIMSTREAM_MAX_CHANNELS = 4; // slots per stream
constexpr int ANIMSET_MAX_CHANNELS = 256;  // channels of one animation that get a destination

// Mix types of a source.
constexpr int16_t MIX_REPLACE = 0;  // overwrites the streams
constexpr int16_t MIX_BLEND = 3;    // blended over them, weight 0 → 1 during the blend time
constexpr int16_t MIX_FADE_OUT = 4; // weight 1 → 0 over the fade time, then removed

struct WAnimStreamChannel
{
    int16_t type = 0;       // WANIM_TYPE_*
    float value[4] = {};    // current value
};

struct WAnimStream
{
    char name[WAM_STR_LEN] = {};
    int channelCount = 0;
    WAnimStreamChannel channels[ANIMSTREAM_MAX_CHANNELS];
};

// Where one channel of a source goes; -1 = nowhere.
struct WAnimTrans
{
    int16_t destStream = -1;
    int16_t slot = -1;
};

struct WAnimSource
{
    WAnim* anim = nullptr;
    bool owns = false;            // the mixer deletes anim on removal
    bool takesOver = false;       // replaces the source before it once blended in
    float time = 0.0f;            // play position
    std::vector<WAnimTrans> trans; // one per channel of anim
    int16_t mixType = MIX_REPLACE;
    float weight = 1.0f;
    int tag = -1;                 // kept for the caller
    float blendDuration = 0.0f;
    float blendElapsed = 0.0f;
    bool loop = false;            // time wraps at the animation's length
};

class WAnimSet
{
public:
    WAnimSet();
    WAnimSet(const WAnimSet&) = delete;
    WAnimSet& operator=(const WAnimSet&) = delete;
    // Removes every source (last first, deleting owned animations) and an owned skeleton.
    virtual ~WAnimSet();

    // Loads a .whe and takes it as an owned skeleton; false when missing, refused or a skeleton
    // is set already.
    virtual bool LoadSkeleton(const char* fileName);
    // Once: a second skeleton is refused (false). One stream per bone, in bone order.
    virtual bool SetSkeleton(WSkeleton* skeleton);
    virtual WSkeleton* GetSkeleton() const;
    // Owned and looping; MIX_BLEND when blendTime > 0 and a source exists, else MIX_REPLACE.
    // Makes the streams from its channels when there are none yet. The source index or -1.
    virtual int AddAnimation(WAnim* anim, float blendTime);
    // A .wam as AddAnimation (file, 0); -1 when missing or refused. `unused` is ignored.
    virtual int AddAnimationFile(const char* fileName, int unused);
    // The new source's index, or -1 (nothing kept) when the mixer is full, anim is null or the
    // mix type is neither MIX_REPLACE nor MIX_BLEND.
    virtual int AddSource(WAnim* anim, int16_t mixType, float blendTime, bool owns, bool loop);
    // Blends anim in after source replaceIndex and takes it over once blended (a replacement in
    // progress there is dropped first). The new source's index, or -1 when refused.
    virtual int ReplaceSource(WAnim* anim, int replaceIndex, float blendTime, bool owns, bool loop);
    // The first MIX_BLEND source playing anim fades out over fadeTime; none does nothing.
    virtual void FadeOutSource(WAnim* anim, float fadeTime);
    virtual int GetSourceCount() const;
    // The highest source index playing anim, or -1.
    virtual int FindSource(const WAnim* anim) const;
    virtual void SetSourceTag(int sourceIndex, int value);
    virtual int GetSourceTag(int sourceIndex) const;
    virtual void SetSourceTime(int sourceIndex, float time);
    // time = length · RandomReal.
    virtual void RandomizeSourceTime(int sourceIndex);
    // With followReplacement and a next source taking this one over, the next source's value.
    virtual float GetSourceTime(int sourceIndex, bool followReplacement) const;
    virtual float GetSourceTimeLeft(int sourceIndex, bool followReplacement) const;
    virtual int16_t GetSourceMixType(int sourceIndex) const;
    virtual WAnim* GetSourceAnim(int sourceIndex) const;
    virtual void RemoveAllSources();
    // The lowest source playing anim.
    virtual void RemoveAnimation(WAnim* anim);
    virtual void RemoveSource(int sourceIndex);
    virtual void Clear();
    // Advances, blends, mixes every source, then BuildMatrices with a skeleton.
    virtual void Update(float dt);
    virtual void SetTimeScale(float scale);
    virtual float GetTimeScale() const;
    virtual const float* GetMatrices() const;     // mMatCount × 16 floats
    virtual const float* GetSkinMatrices() const; // mMatCount × 16 floats
    virtual int GetMatCount() const;
    virtual void SetSkinning(bool build);
    // The first stream named exactly so, or -1.
    virtual int FindStream(const char* name) const;
    // With at least one source and the slot present: copies three (four) floats and returns the
    // slot's type; else zeros and -1.
    virtual int GetStreamVector(float* out, int stream, int slot) const;
    virtual int GetStreamQuat(float* out, int stream, int slot) const;
    // Debug: a marker at every bone (a sphere of radius `size` when none is given) and two
    // triangles from each parent to its child. Needs the context current.
    virtual void DrawSkeleton(WGraphic3D* marker, float size);
    virtual bool IsSourceLooping(int sourceIndex) const;
    // Uniform scale of the root bone.
    virtual void SetScale(float scale);
    virtual void ApplySource(int sourceIndex);
    virtual void BuildMatrices();

    int GetStreamCount() const { return static_cast<int>(mStreams.size()); }
    const WAnimSource* GetSource(int sourceIndex) const;

private:
    bool CheckSource(int sourceIndex) const;
    int ReadStream(float* out, int width, int stream, int slot) const;
    void MakeStreamsFrom(const WAnim& anim);
    void BindChannels(WAnimSource& source) const;
    // Advances the source at index (moved down one by a completed take-over); false when a
    // completed fade-out removed it.
    bool AdvanceSource(int& index, float dt);

    std::vector<WAnimStream> mStreams;
    float mScale = 1.0f;
    int mMatCount = 0;
    std::array<float, ANIMSET_MAX_MATS * 16> mMatrices{};
    std::array<float, ANIMSET_MAX_MATS * 16> mSkinMatrices{};
    WSkeleton* mSkeleton = nullptr;
    bool mOwnsSkeleton = false;
    bool mBuildSkinning = false;
    int mSourceCount = 0;
    std::array<WAnimSource, ANIMSET_MAX_SOURCES> mSources;
    float mTimeScale = 1.0f;
};
