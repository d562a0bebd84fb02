#pragma once
// An animation read from a .wam file (or built from a point list), used in place: the image is
// kept as loaded and never written. Layout (little-endian, offsets from the file's start): the
// 48-byte WAMHeader, numChannels 44-byte WAMChannel records from offset 48, and each channel's
// `len` keys at its key offset in ascending time order (20 bytes for types 1 and 2, 24 for 3).
//
// A file is refused (log line, animation left empty) when it is shorter than its header or its
// channel table, has a negative channel count, a channel with fewer than one key, keys that run
// past the end or a name without its terminator. A version other than 3 is logged and read as 3.

#include "corvalib/Anim/WAnim.h"

#include <cstdint>
#include <vector>

class WPointList;

class WAnimFromWAM : public WAnim
{
public:
    WAnimFromWAM() = default;
    ~WAnimFromWAM() override;

    int GetChannelCount() const override;
    const WAMChannel* GetChannel(int index) const override;
    void Evaluate(float time, WAnimValue* values, int* ioCount) const override;
    float GetLength() const override;

    // Forgets the image; a WFile buffer goes back through WFile::FreeFile.
    virtual void Unload();
    // The keys around `time`: the first key later than it and the one before, both 0 before
    // the first key, both len - 1 at or past the last.
    virtual void FindKeys(const WAMChannel& channel, float time, int* outFirst, int* outSecond) const;
    virtual void EvaluateRotation(int channelIndex, const WAMChannel& channel, float time, WAnimValue* outValue) const;
    virtual void EvaluateVector(int channelIndex, const WAMChannel& channel, float time, WAnimValue* outValue) const;
    // Unload, then takes the image (4-aligned, `length` bytes). A buffer from WFile is given back
    // with WFile::FreeFile on Unload; any other stays the caller's and must outlive the
    // animation. False (animation empty) when the image is refused.
    virtual bool SetData(const void* image, int32_t length);
    // Loads the whole file (WFile::LoadFileCopy) and takes it. False when missing or refused.
    virtual bool LoadFile(const char* name);
    // Two channels named "pos_rot" on bone 0: positions (type 2) and rotations (type 3) of the
    // points, key i at time i · length / (n - 1). One point gives one key at time 0; an empty
    // list gives no animation (false).
    virtual bool CreateFromPointList(const WPointList& pointList, float length);

    bool IsLoaded() const { return mData != nullptr; }

private:
    // The key's time and value (three or four floats) copied out of the image.
    void ReadKey(const WAMChannel& channel, int index, float* outTime, float* outValue) const;

    const uint8_t* mData = nullptr;             // the image, null when empty
    const WAMChannel* mChannels = nullptr;      // mData + 48
    std::vector<uint8_t> mOwnImage;             // CreateFromPointList's image
};
