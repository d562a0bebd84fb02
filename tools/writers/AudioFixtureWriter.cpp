/*
 * Produces test sounds in memory: a sine generator makes interleaved 16-bit samples, and two
 * encoders turn such samples into a wave file or an Ogg Vorbis file. The Vorbis path feeds blocks
 * of samples to the encoder, collects packets into Ogg pages and appends finished pages to the
 * output. Its library states are set up in order of dependence and cleared in reverse.
 */
#include "tools/writers/AudioFixtureWriter.h"

#include "tools/writers/WriterFiles.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <numbers>

std::vector<uint8_t> AudioFixtureWave(int channels, int32_t rate, std::span<const int16_t> samples)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    const auto putTag = [&out](const char* tag) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(tag[i]));
    };
    putTag("RIFF");
    // The RIFF size leaves out its own 8-byte tag and size, so it is the 44 header bytes less 8,
    // plus the data.
    WriterPutU32(out, 36 + dataBytes);
    putTag("WAVE");
    putTag("fmt ");
    WriterPutU32(out, 16);
    WriterPutU16(out, 1); // PCM
    WriterPutU16(out, static_cast<uint16_t>(channels));
    WriterPutU32(out, static_cast<uint32_t>(rate));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400. The next field is the
    // size of one frame, 4 bytes in that case.
    WriterPutU32(out, static_cast<uint32_t>(rate * channels * 2));
    WriterPutU16(out, static_cast<uint16_t>(channels * 2));
    WriterPutU16(out, 16);
    putTag("data");
    WriterPutU32(out, dataBytes);
    for (const int16_t sample : samples)
        WriterPutU16(out, static_cast<uint16_t>(sample));
    return out;
}

namespace
{
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

std::vector<uint8_t> AudioFixtureOgg(int channels, int32_t rate, std::span<const int16_t> samples, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Testing the channel count first also protects the division by it further down. The info is
    // cleared even when setup fails.
    if (channels < 1 || vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number is fixed, so equal input does not differ in its page headers.
    ogg_stream_init(&stream, 1);

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces out the header pages, so that audio data begins on a fresh page, as Ogg
    // Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    // Samples left over after the last whole frame are dropped.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    constexpr size_t kBlock = 4096;
    size_t done = 0;
    bool ended = false;
    while (!ended)
    {
        const size_t count = std::min(kBlock, frames - done);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t f = 0; f < count; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = samples[(done + f) * channels + c] / 32768.0f;
        }
        // Once the input is used up the count is 0, which tells the encoder that the stream ends;
        // it then releases its remaining blocks and marks the last packet.
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        done += count;

        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Pages still part full are written here, and the loop ends even if no end page was seen.
        if (count == 0)
        {
            while (ogg_stream_flush(&stream, &page) != 0)
                AppendPage(out, page);
            ended = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<int16_t> AudioFixtureSine(int channels, int32_t rate, int32_t frames, float frequency, int amplitude)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    for (int32_t f = 0; f < frames; ++f)
    {
        // The phase comes from the frame number, so rounding errors do not build up. At amplitude
        // 10000 the peak is 10000 on channel 0 and 5000 on channel 1.
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * frequency * f / rate);
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(f) * channels + c] = static_cast<int16_t>(std::lround(value / (c + 1)));
    }
    return samples;
}
