/*
 * Evaluates keyframes straight out of one block of memory in the .wam layout. SetData, LoadFile
 * and CreateFromPointList first drop the old image and adopt a new one once CheckImage has
 * accepted it, so the readers index channels and keys without bounds checks of their own. Evaluate
 * walks the channel table; for each channel FindKeys picks the keys around the time, ReadKey
 * copies them out and the pair is blended. Whether mOwnImage is empty decides how the bytes behind
 * mData are released.
 */
#include "corvalib/Anim/WAnimFromWAM.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WPointList.h"
#include "corvalib/Utils/WQuat.h"

#include <cstddef>
#include <cstring>

namespace
{
constexpr int kChannelTableOffset = static_cast<int>(sizeof(WAMHeader));

// Any type other than rotation counts as 20-byte keys, just as Evaluate sends it to
// EvaluateVector. The two must agree, or CheckImage would measure a different span than ReadKey
// reads.
int KeySize(const WAMChannel& channel)
{
    return channel.type == WANIM_TYPE_ROTATION ? kWamRotationKeySize : kWamVectorKeySize;
}

// Every check is made before the image is taken.
bool CheckImage(const uint8_t* image, int32_t length)
{
    if (image == nullptr || length < kChannelTableOffset)
    {
        LogMessage("WAnimFromWAM: refused: %d bytes hold no header\n", static_cast<int>(length));
        return false;
    }
    // Header and channel table are read through struct pointers, whose widest fields need 4-byte
    // alignment.
    if (reinterpret_cast<std::uintptr_t>(image) % 4 != 0)
    {
        LogMessage("WAnimFromWAM: refused: image is not 4-aligned\n");
        return false;
    }
    const auto* header = reinterpret_cast<const WAMHeader*>(image);
    if (header->version != WAM_CUR_VERSION)
        WASSERT(header->version == WAM_CUR_VERSION);
    // Two channels end at 48 + 2 * 44 = 136. A negative count would put the end below 48 and pass
    // the length test, hence its own test.
    const int64_t tableEnd = kChannelTableOffset + int64_t{header->numChannels} * int64_t{sizeof(WAMChannel)};
    if (header->numChannels < 0 || tableEnd > length)
    {
        LogMessage("WAnimFromWAM: refused: %d channels do not fit in %d bytes\n", header->numChannels,
                   static_cast<int>(length));
        return false;
    }
    const auto* channels = reinterpret_cast<const WAMChannel*>(image + kChannelTableOffset);
    for (int i = 0; i < header->numChannels; ++i)
    {
        const WAMChannel& channel = channels[i];
        if (channel.len < 1)
        {
            LogMessage("WAnimFromWAM: refused: channel %d has %d keys\n", i, channel.len);
            return false;
        }
        // GetChannelName hands this array out as a C string, so it must end within its 32 bytes.
        if (std::memchr(channel.name, 0, WAM_STR_LEN) == nullptr)
        {
            LogMessage("WAnimFromWAM: refused: channel %d's name has no terminator\n", i);
            return false;
        }
        // keyOffset can use all 32 unsigned bits, so the sum is made in 64 bits and cannot wrap
        // below length. Three rotation keys from offset 92 end at 92 + 3 * 24 = 164.
        const int64_t keysEnd = int64_t{channel.keyOffset} + int64_t{channel.len} * KeySize(channel);
        if (keysEnd > length)
        {
            LogMessage("WAnimFromWAM: refused: channel %d's keys run past the end\n", i);
            return false;
        }
    }
    return true;
}
} // namespace

WAnimFromWAM::~WAnimFromWAM()
{
    Unload();
}

int WAnimFromWAM::GetChannelCount() const
{
    WASSERT(mData);
    return mData ? reinterpret_cast<const WAMHeader*>(mData)->numChannels : 0;
}

const WAMChannel* WAnimFromWAM::GetChannel(int index) const
{
    return mChannels ? &mChannels[index] : nullptr;
}

float WAnimFromWAM::GetLength() const
{
    return mData ? reinterpret_cast<const WAMHeader*>(mData)->length : 0.0f;
}

void WAnimFromWAM::Evaluate(float time, WAnimValue* values, int* ioCount) const
{
    WASSERT(values != nullptr);
    if (values == nullptr || ioCount == nullptr)
        return;
    // An empty animation has 0 channels, so the loop below does not touch the null mChannels.
    const int channelCount = GetChannelCount();
    int count = channelCount;
    if (*ioCount < channelCount)
    {
        WASSERT(*ioCount >= channelCount);
        count = *ioCount < 0 ? 0 : *ioCount;
    }
    *ioCount = count;
    for (int i = 0; i < count; ++i)
    {
        if (mChannels[i].type == WANIM_TYPE_ROTATION)
            EvaluateRotation(i, mChannels[i], time, &values[i]);
        else
            EvaluateVector(i, mChannels[i], time, &values[i]);
    }
}

void WAnimFromWAM::Unload()
{
    // This test must come before mOwnImage is cleared: a non-empty vector means mData points into
    // it, and that memory is not WFile's to free.
    if (mData != nullptr && mOwnImage.empty())
        WFile::FreeFile(mData);
    mOwnImage.clear();
    mData = nullptr;
    mChannels = nullptr;
}

// Scans from the start for the first later key. With keys at 0, 1 and 2 seconds, time 1 gives keys
// 1 and 2, time -1 gives 0 and 0, and time 2 gives 2 and 2. Equal indices tell the evaluators to
// hold that key instead of blending.
void WAnimFromWAM::FindKeys(const WAMChannel& channel, float time, int* outFirst, int* outSecond) const
{
    for (int i = 0; i < channel.len; ++i)
    {
        float keyTime = 0.0f;
        ReadKey(channel, i, &keyTime, nullptr);
        if (keyTime > time)
        {
            *outFirst = i == 0 ? 0 : i - 1;
            *outSecond = i;
            return;
        }
    }
    *outFirst = channel.len - 1;
    *outSecond = channel.len - 1;
}

void WAnimFromWAM::ReadKey(const WAMChannel& channel, int index, float* outTime, float* outValue) const
{
    // The value follows the time and 4 skipped bytes. Both are copied with memcpy because the key
    // offset's alignment is not checked.
    const uint8_t* key = mData + channel.keyOffset + static_cast<std::size_t>(index) * KeySize(channel);
    std::memcpy(outTime, key, sizeof(float));
    if (outValue)
        std::memcpy(outValue, key + 8, (channel.type == WANIM_TYPE_ROTATION ? 4 : 3) * sizeof(float));
}

void WAnimFromWAM::EvaluateRotation(int, const WAMChannel& channel, float time, WAnimValue* outValue) const
{
    int first = 0;
    int second = 0;
    FindKeys(channel, time, &first, &second);
    outValue->type = WANIM_TYPE_ROTATION;
    float time0 = 0.0f;
    float v0[4] = {};
    ReadKey(channel, first, &time0, v0);
    if (first == second)
    {
        std::memcpy(outValue->value, v0, sizeof(v0));
        return;
    }
    float time1 = 0.0f;
    float v1[4] = {};
    ReadKey(channel, second, &time1, v1);
    WQuat result;
    // With two different keys FindKeys ensures time0 <= time < time1, so the divisor is above zero
    // and the fraction stays within 0 to 1.
    WQuat::Slerp(WQuat{v0[0], v0[1], v0[2], v0[3]}, WQuat{v1[0], v1[1], v1[2], v1[3]}, (time - time0) / (time1 - time0),
                 result);
    outValue->value[0] = result.w;
    outValue->value[1] = result.x;
    outValue->value[2] = result.y;
    outValue->value[3] = result.z;
}

void WAnimFromWAM::EvaluateVector(int, const WAMChannel& channel, float time, WAnimValue* outValue) const
{
    int first = 0;
    int second = 0;
    FindKeys(channel, time, &first, &second);
    // A type that is neither vector nor rotation is reported as a position.
    outValue->type = channel.type == WANIM_TYPE_VECTOR ? WANIM_TYPE_VECTOR : WANIM_TYPE_POSITION;
    float time0 = 0.0f;
    float v0[3] = {};
    ReadKey(channel, first, &time0, v0);
    if (first == second)
    {
        std::memcpy(outValue->value, v0, sizeof(v0));
        return;
    }
    float time1 = 0.0f;
    float v1[3] = {};
    ReadKey(channel, second, &time1, v1);
    // At time 0.25 between keys at 0 and 1 second, u is 0.25, and a component going from 0 to 10
    // yields 2.5.
    const float u = (time - time0) / (time1 - time0);
    for (int k = 0; k < 3; ++k)
        outValue->value[k] = u * v1[k] + (1.0f - u) * v0[k];
}

bool WAnimFromWAM::SetData(const void* image, int32_t length)
{
    Unload();
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (!CheckImage(bytes, length))
    {
        // A refused buffer is given up here, so LoadFile has nothing left to free when this
        // returns false.
        WFile::FreeFile(image);
        return false;
    }
    mData = bytes;
    mChannels = reinterpret_cast<const WAMChannel*>(bytes + kChannelTableOffset);
    return true;
}

bool WAnimFromWAM::LoadFile(const char* name)
{
    Unload();
    void* buffer = nullptr;
    int32_t length = 0;
    if (name == nullptr || WFile::LoadFileCopy(name, &buffer, &length) != 0 || buffer == nullptr)
    {
        LogMessage("WAnimFromWAM: can't load %s\n", name ? name : "(null)");
        return false;
    }
    if (!SetData(buffer, length))
    {
        LogMessage("WAnimFromWAM: %s refused\n", name);
        return false;
    }
    return true;
}

bool WAnimFromWAM::CreateFromPointList(const WPointList& pointList, float length)
{
    Unload();
    const int n = pointList.GetNumPoints();
    if (n < 1)
    {
        LogMessage("WAnimFromWAM: a point list without points makes no animation\n");
        return false;
    }
    const std::size_t keysOffset = sizeof(WAMHeader) + 2 * sizeof(WAMChannel);
    // Each point takes 20 + 24 = 44 bytes. Three points put the position keys at 136, the rotation
    // keys at 196 and the end at 268. The zero fill also sets the 4 unread bytes of each key.
    std::vector<uint8_t> image(keysOffset + 44 * static_cast<std::size_t>(n), 0);
    WAMHeader header{};
    header.version = WAM_CUR_VERSION;
    header.numChannels = 2;
    header.length = length;
    std::memcpy(image.data(), &header, sizeof(header));
    for (int c = 0; c < 2; ++c)
    {
        WAMChannel channel{};
        channel.boneNum = 0;
        channel.type = c == 0 ? WANIM_TYPE_POSITION : WANIM_TYPE_ROTATION;
        channel.keyOffset = static_cast<uint32_t>(keysOffset + (c == 0 ? 0 : kWamVectorKeySize * static_cast<std::size_t>(n)));
        channel.len = static_cast<int16_t>(n);
        channel.unused = -1;
        std::strcpy(channel.name, "pos_rot");
        std::memcpy(image.data() + sizeof(WAMHeader) + c * sizeof(WAMChannel), &channel, sizeof(channel));
    }
    // Both channels get the same evenly spread times: 3 points over 2 seconds fall at 0, 1 and 2.
    for (int i = 0; i < n; ++i)
    {
        const WPointListPoint& point = pointList.GetPoint(i);
        // One point has one key, at time 0.
        const float time = n > 1 ? static_cast<float>(i) * length / static_cast<float>(n - 1) : 0.0f;
        uint8_t* positionKey = image.data() + keysOffset + kWamVectorKeySize * static_cast<std::size_t>(i);
        std::memcpy(positionKey, &time, sizeof(time));
        std::memcpy(positionKey + 8, point.position, sizeof(point.position));
        uint8_t* rotationKey = image.data() + keysOffset + kWamVectorKeySize * static_cast<std::size_t>(n) +
                               kWamRotationKeySize * static_cast<std::size_t>(i);
        std::memcpy(rotationKey, &time, sizeof(time));
        const float rotation[4] = {point.orientation.w, point.orientation.x, point.orientation.y, point.orientation.z};
        std::memcpy(rotationKey + 8, rotation, sizeof(rotation));
    }
    // On failure the local image is dropped and the animation stays empty, as Unload left it.
    if (!CheckImage(image.data(), static_cast<int32_t>(image.size())))
        return false;
    mOwnImage = std::move(image);
    mData = mOwnImage.data();
    mChannels = reinterpret_cast<const WAMChannel*>(mData + kChannelTableOffset);
    return true;
}
