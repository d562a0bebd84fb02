#include "corvalib/Io/WOggStream.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// A damaged stream can report holes without end; this many in a row ends the data.
constexpr int kMaxDecodeErrorsInARow = 32;

// A decoded sample as vorbisfile's own 16-bit output has it: scaled by 32768, rounded to the
// nearest (halves to even), then clipped; a value past the 32-bit range, or not a number, comes
// out as -32768 there, and so here.
int16_t SampleToInt16(float sample)
{
    const float scaled = sample * 32768.0f;
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f))
        return std::numeric_limits<int16_t>::min();
    const long whole = std::lrint(scaled);
    return static_cast<int16_t>(whole > 32767 ? 32767 : whole < -32768 ? -32768 : whole);
}

// The bytes vorbisfile reads: an archive entry in memory or a loose file on disk.
struct Source
{
    const uint8_t* mMemory = nullptr;
    int64_t mLength = 0;
    int64_t mPosition = 0;
    FILE* mFile = nullptr;
};

size_t SourceRead(void* out, size_t size, size_t count, void* data)
{
    auto* source = static_cast<Source*>(data);
    if (size == 0 || count == 0)
        return 0;
    if (source->mFile)
        return std::fread(out, size, count, source->mFile);
    const int64_t left = source->mLength - source->mPosition;
    const size_t whole = static_cast<size_t>(left > 0 ? left : 0) / size;
    const size_t taken = count < whole ? count : whole;
    std::memcpy(out, source->mMemory + source->mPosition, taken * size);
    source->mPosition += static_cast<int64_t>(taken * size);
    return taken;
}

int SourceSeek(void* data, ogg_int64_t offset, int whence)
{
    auto* source = static_cast<Source*>(data);
    if (source->mFile)
        return fseeko(source->mFile, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->mPosition;
    else if (whence == SEEK_END)
        base = source->mLength;
    else if (whence != SEEK_SET)
        return -1;
    const int64_t target = base + offset;
    if (target < 0 || target > source->mLength)
        return -1;
    source->mPosition = target;
    return 0;
}

long SourceTell(void* data)
{
    auto* source = static_cast<Source*>(data);
    if (source->mFile)
        return static_cast<long>(ftello(source->mFile));
    return static_cast<long>(source->mPosition);
}

// The stream object closes the source itself.
int SourceClose(void*)
{
    return 0;
}
} // namespace

struct WOggStream::Impl
{
    Source mSource;
    OggVorbis_File mVorbis{};
    bool mVorbisOpen = false;
    int mChannels = 0;
    int32_t mRate = 0;
    int mSection = -1;   // the logical stream being read
    bool mEnded = false; // a later logical stream of another layout was reached

    // Takes the logical stream a decoded chunk came from. A chained file may change its layout
    // from one logical stream to the next; the buffers are made for the first layout, so another
    // one ends the stream (false).
    bool EnterSection(int section)
    {
        if (section == mSection)
            return true;
        const vorbis_info* info = ov_info(&mVorbis, section);
        if (!info || info->channels != mChannels || info->rate != mRate)
        {
            mEnded = true;
            return false;
        }
        mSection = section;
        return true;
    }

    // The decode loop. decode(done, &section) decodes at most the rest: the count decoded, 0 at
    // the end, below 0 for a damaged packet (skipped, unless too many come in a row). The count
    // kept.
    template <typename Decode>
    int32_t ReadChunks(int32_t wanted, Decode decode)
    {
        int32_t filled = 0;
        int errorsInARow = 0;
        while (filled < wanted)
        {
            int section = 0;
            const long got = decode(filled, &section);
            if (got == 0)
                break;
            if (got < 0)
            {
                if (++errorsInARow >= kMaxDecodeErrorsInARow)
                    break;
                continue;
            }
            errorsInARow = 0;
            if (!EnterSection(section))
                break;
            filled += static_cast<int32_t>(got);
        }
        return filled;
    }
};

void OggSamplesToInt16(float* const* pcm, int channels, long frames, char* out)
{
    long frame = 0;
#if defined(__SSE2__)
    // The conversion rounds to the nearest and gives 0x80000000 past the range; the pack
    // saturates to 16 bits.
    const __m128 scale = _mm_set1_ps(32768.0f);
    if (channels == 2)
    {
        for (; frame + 4 <= frames; frame += 4)
        {
            const __m128i left = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(pcm[0] + frame), scale));
            const __m128i right = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(pcm[1] + frame), scale));
            const __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + frame * 4), packed);
        }
    }
    else if (channels == 1)
    {
        for (; frame + 8 <= frames; frame += 8)
        {
            const __m128i low = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(pcm[0] + frame), scale));
            const __m128i high = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(pcm[0] + frame + 4), scale));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + frame * 2), _mm_packs_epi32(low, high));
        }
    }
#endif
    for (; frame < frames; ++frame)
    {
        for (int c = 0; c < channels; ++c)
        {
            const int16_t value = SampleToInt16(pcm[c][frame]);
            std::memcpy(out + (frame * channels + c) * 2, &value, sizeof(value));
        }
    }
}

WOggStream::WOggStream() : mImpl(std::make_unique<Impl>())
{
}

WOggStream::~WOggStream()
{
    Close();
}

bool WOggStream::Open(const char* fileName)
{
    Close();
    if (!fileName || fileName[0] == '\0')
        return false;

    if (const WFile::LoadCallback callback = WFile::GetLoadCallback())
        callback();
    const void* memory = nullptr;
    int32_t length = 0;
    FILE* file = nullptr;
    const bool previous = WFile::SetAutoAssert(false);
    const bool found = WFile::OpenFile(fileName, &memory, &length, &file);
    WFile::SetAutoAssert(previous);
    if (!found)
    {
        LogMessage("Ogg Vorbis: cannot find \"%s\"\n", fileName);
        return false;
    }
    mImpl->mSource = Source{static_cast<const uint8_t*>(memory), length, 0, file};

    const ov_callbacks callbacks{SourceRead, SourceSeek, SourceClose, SourceTell};
    if (ov_open_callbacks(&mImpl->mSource, &mImpl->mVorbis, nullptr, 0, callbacks) != 0)
    {
        LogMessage("Ogg Vorbis: \"%s\" is not an Ogg Vorbis file\n", fileName);
        Close();
        return false;
    }
    mImpl->mVorbisOpen = true;
    const vorbis_info* info = ov_info(&mImpl->mVorbis, -1);
    if (!info || info->channels < 1 || info->rate <= 0)
    {
        LogMessage("Ogg Vorbis: \"%s\" has no stream information\n", fileName);
        Close();
        return false;
    }
    if (info->channels > 2)
    {
        LogMessage("Ogg Vorbis: \"%s\" has %d channels; only mono and stereo play\n", fileName, info->channels);
        Close();
        return false;
    }
    mImpl->mChannels = info->channels;
    mImpl->mRate = static_cast<int32_t>(info->rate);
    mImpl->mSection = -1;
    mImpl->mEnded = false;
    return true;
}

void WOggStream::Close()
{
    if (mImpl->mVorbisOpen)
        ov_clear(&mImpl->mVorbis);
    mImpl->mVorbisOpen = false;
    if (mImpl->mSource.mFile)
        std::fclose(mImpl->mSource.mFile);
    mImpl->mSource = Source{};
    mImpl->mChannels = 0;
    mImpl->mRate = 0;
}

bool WOggStream::IsOpen() const
{
    return mImpl->mVorbisOpen;
}

int WOggStream::GetChannels() const
{
    return mImpl->mChannels;
}

int32_t WOggStream::GetRate() const
{
    return mImpl->mRate;
}

int64_t WOggStream::GetFrameCount() const
{
    if (!mImpl->mVorbisOpen)
        return -1;
    const ogg_int64_t total = ov_pcm_total(&mImpl->mVorbis, 0);
    return total < 0 ? -1 : static_cast<int64_t>(total);
}

int32_t WOggStream::Read(char* out, int32_t bytes)
{
    if (!mImpl->mVorbisOpen || mImpl->mEnded || !out || bytes <= 0)
        return 0;
    // ov_read_float and one vector pass: ov_read converts sample by sample, channel by channel,
    // to the same values.
    OggVorbis_File* vorbis = &mImpl->mVorbis;
    return mImpl->ReadChunks(bytes, [&](int32_t done, int* section) -> long {
        const int frameBytes = 2 * mImpl->mChannels;
        const int room = (bytes - done) / frameBytes;
        if (room <= 0)
            return OV_EINVAL;
        float** pcm = nullptr;
        const long frames = ov_read_float(vorbis, &pcm, room, section);
        if (frames <= 0)
            return frames;
        // A later logical stream of another layout ends the data (EnterSection): its samples
        // are not converted.
        const vorbis_info* info = ov_info(vorbis, -1);
        if (info && info->channels == mImpl->mChannels)
            OggSamplesToInt16(pcm, mImpl->mChannels, frames, out + done);
        return frames * frameBytes;
    });
}
