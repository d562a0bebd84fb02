// Streaming a music track through the audio system against a plain decode of the same file.
// Goal: a 3-minute Ogg Vorbis track streamed through WAudio into OpenAL Soft's loopback device,
// rendered as fast as it goes, costs at most 1.2x an ov_read loop over the same file.

#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WAudioLoopback.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSound.h"
#include "tools/writers/AudioFixtureWriter.h"
#include "tools/writers/WriterFiles.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kRate = 44100;
constexpr int32_t kSeconds = 180;
constexpr int32_t kRenderFrames = 4096;

// The temporary folder goes when the program ends.
struct TemporaryFolder
{
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ignored);
    }
    std::string mPath;
};

// Encodes the track once (two tones drifting apart, so the encoder has work to do) into a
// temporary folder that becomes the one search folder; returns its full path.
const std::string& PrepareTrack()
{
    static TemporaryFolder temporary;
    static std::string path;
    if (!path.empty())
        return path;
    char pattern[] = "/tmp/vesk-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder)
        std::abort();
    temporary.mPath = folder;

    std::vector<int16_t> samples = AudioFixtureSine(2, kRate, kRate * kSeconds, 220.0f, 9000);
    const std::vector<int16_t> upper = AudioFixtureSine(2, kRate, kRate * kSeconds, 331.0f, 9000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(samples[i] + upper[i]);
    path = std::string(folder) + "/track.ogg";
    if (!WriterSaveBytes(path, AudioFixtureOgg(2, kRate, samples)))
        std::abort();

    WFile::Init();
    WFile::ClearSearchDirs();
    WFile::AddSearchDir(folder, false);
    return path;
}

void BM_PlainOvRead(benchmark::State& state)
{
    const std::string& path = PrepareTrack();
    std::vector<char> chunk(4096);
    int64_t bytes = 0;
    for (auto _ : state)
    {
        OggVorbis_File file;
        if (ov_fopen(path.c_str(), &file) != 0)
            state.SkipWithError("ov_fopen failed");
        int section = 0;
        long got = 0;
        while ((got = ov_read(&file, chunk.data(), static_cast<int>(chunk.size()), 0, 2, 1, &section)) != 0)
            bytes += got > 0 ? got : 0;
        benchmark::DoNotOptimize(chunk.data());
        ov_clear(&file);
    }
    state.SetBytesProcessed(bytes);
}

void BM_StreamThroughWAudio(benchmark::State& state)
{
    PrepareTrack();
    if (!WAudioLoopback::Enable(kRate) || !WAudio::Init())
    {
        state.SkipWithError("no loopback device");
        return;
    }
    WAudio::SetGroupVolume(1, 100);
    const char* const playlist[] = {"track.ogg"};
    WAudio::SetMusicPlaylist(playlist, 1);
    std::vector<float> out(static_cast<size_t>(kRenderFrames) * 2);
    int64_t frames = 0;
    for (auto _ : state)
    {
        WAudio::SetMusicIndex(0);
        WAudio::PlayMusic(1);
        const WSound* track = WAudio::GetMusicSound();
        if (!track)
            state.SkipWithError("the track did not start");
        // Until the track has played to its end and the playlist started it again.
        while (WAudio::GetMusicSound() == track)
        {
            WAudioLoopback::Render(out.data(), kRenderFrames);
            WAudio::Update();
            frames += kRenderFrames;
        }
        WAudio::StopMusic(0.0f);
    }
    benchmark::DoNotOptimize(out.data());
    state.SetBytesProcessed(frames * 4);
    WAudio::Shutdown();
    WAudioLoopback::Disable();
}

} // namespace

BENCHMARK(BM_PlainOvRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamThroughWAudio)->Unit(benchmark::kMillisecond);
