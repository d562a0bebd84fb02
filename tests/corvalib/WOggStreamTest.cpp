#include "corvalib/Io/WOggStream.h"
#include "tests/corvalib/AudioTestSupport.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
class WOggStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }
};

// Decoded samples that stand on every edge of the 16-bit conversion: halves (rounded up), the
// clip, the 32-bit range past it, infinities and not-a-number, and plain values between.
std::vector<float> EdgeSamples()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> samples = {0.0f, -0.0f, 0.5f / 32768, -0.5f / 32768, 1.5f / 32768, -1.5f / 32768,
                                  2.5f / 32768, -2.5f / 32768, 32766.5f / 32768, -32767.5f / 32768, 1.0f, -1.0f,
                                  1.0000001f, -1.0000001f, 2.0f, -2.0f, 65535.99f, 65536.0f, -65536.0f, -65537.0f,
                                  1e10f, -1e10f, inf, -inf, std::nanf(""), 1e-40f, -1e-40f};
    for (int i = 0; i < 200; ++i)
        samples.push_back(std::sin(static_cast<float>(i) * 0.37f) * 1.2f);
    return samples;
}

struct EdgeFilter
{
    const std::vector<float>* mValues;
    std::vector<std::vector<float>> mSeen; // the samples vorbisfile converted, per channel
};

// Puts the edge samples into the decoded block before vorbisfile converts it.
void OverwriteWithEdges(float** pcm, long channels, long samples, void* param)
{
    auto* filter = static_cast<EdgeFilter*>(param);
    filter->mSeen.assign(static_cast<size_t>(channels), {});
    for (long c = 0; c < channels; ++c)
    {
        for (long i = 0; i < samples; ++i)
            pcm[c][i] = (*filter->mValues)[static_cast<size_t>((i * channels + c) % static_cast<long>(filter->mValues->size()))];
        filter->mSeen[static_cast<size_t>(c)].assign(pcm[c], pcm[c] + samples);
    }
}
} // namespace

// The conversion gives, for any value a decoder can hand it, what ov_read gives for the same
// value: vorbisfile converts the edge samples, and ours must agree byte for byte, for mono and
// stereo and lengths with a part that is not a whole group of four frames.
TEST_F(WOggStreamTest, SamplesConvertAsVorbisfileConvertsThem)
{
    const std::vector<float> edges = EdgeSamples();
    for (const int channels : {1, 2})
    {
        for (const int frames : {1, 3, 5, 13, 227})
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << frames << " frames");
            const std::string path = "edges" + std::to_string(channels) + ".ogg";
            ASSERT_TRUE(WriteSineOgg(path, 4000, 300.0f, 10000, kTestAudioRate, channels));
            OggVorbis_File file;
            ASSERT_EQ(ov_fopen(path.c_str(), &file), 0);
            EdgeFilter filter{&edges, {}};
            std::vector<char> theirs(static_cast<size_t>(frames * channels * 2));
            int section = 0;
            long got = 0;
            do
                got = ov_read_filter(&file, theirs.data(), static_cast<int>(theirs.size()), 0, 2, 1, &section,
                                     OverwriteWithEdges, &filter);
            while (got < 0);
            ov_clear(&file);
            ASSERT_GT(got, 0);
            const long converted = got / (2 * channels);

            std::vector<float*> pcm;
            for (std::vector<float>& channel : filter.mSeen)
                pcm.push_back(channel.data());
            // One byte in, so the stores meet an odd address, and one guard byte after.
            std::vector<char> ours(theirs.size() + 2, 0x55);
            OggSamplesToInt16(pcm.data(), channels, converted, ours.data() + 1);
            for (long i = 0; i < converted * channels; ++i)
            {
                int16_t want = 0;
                int16_t have = 0;
                std::memcpy(&want, theirs.data() + 2 * i, 2);
                std::memcpy(&have, ours.data() + 1 + 2 * i, 2);
                ASSERT_EQ(have, want) << "sample " << i << " = " << filter.mSeen[i % channels][i / channels];
            }
            EXPECT_EQ(ours[0], 0x55);
            EXPECT_EQ(ours[1 + converted * channels * 2], 0x55) << "wrote past the frames";
        }
    }
}

// Whole files through the stream, in reads of every awkward size, give ov_read's samples.
TEST_F(WOggStreamTest, ReadsGiveTheSamplesOfOvRead)
{
    struct Case
    {
        int mChannels;
        int mAmplitude; // above 32767 the sine clips
        int32_t mReadBytes;
    };
    const Case cases[] = {{2, 24000, 65536}, {2, 40000, 4096}, {1, 40000, 4096}, {2, 20000, 6}, {1, 20000, 7}, {2, 20000, 1001}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mChannels << " channels, amplitude " << c.mAmplitude << ", reads of "
                                        << c.mReadBytes);
        const std::string path = "track" + std::to_string(c.mChannels) + "_" + std::to_string(c.mAmplitude) + ".ogg";
        ASSERT_TRUE(WriteSineOgg(path, 30000, 440.0f, c.mAmplitude, kTestAudioRate, c.mChannels));
        const std::vector<int16_t> expected = DecodeOggFile(path);
        ASSERT_FALSE(expected.empty());

        WOggStream stream;
        ASSERT_TRUE(stream.Open(path.c_str()));
        std::vector<int16_t> decoded;
        std::vector<char> chunk(static_cast<size_t>(c.mReadBytes));
        for (;;)
        {
            const int32_t got = stream.Read(chunk.data(), c.mReadBytes);
            ASSERT_GE(got, 0);
            ASSERT_EQ(got % (2 * c.mChannels), 0);
            const size_t at = decoded.size();
            decoded.resize(at + static_cast<size_t>(got / 2));
            std::memcpy(decoded.data() + at, chunk.data(), static_cast<size_t>(got));
            if (got < c.mReadBytes - 2 * c.mChannels + 1)
                break;
        }
        ASSERT_EQ(decoded.size(), expected.size());
        EXPECT_EQ(decoded, expected);
    }
}
