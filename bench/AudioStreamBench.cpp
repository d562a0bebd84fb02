// Streaming a music track through the audio system against a plain decode of the same file.
// Goal: a 30-second and a 3-minute Ogg Vorbis track streamed through WAudio into OpenAL Soft's
// loopback device, rendered as fast as it goes, each from its start (open, first buffers, source
// set-up) to its end, cost at most 1.1x an ov_read loop over the same file.

#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WAudioLoopback.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSound.h"
#include "tools/writers/AudioFixtureWriter.h"
#include "tools/writers/WriterFiles.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kRate = 44100;
constexpr int32_t kRenderFrames = 4096;

// Encodes a track of `seconds` once (two tones drifting apart, so the encoder has work to do)
// as "track<seconds>.ogg" into a temporary folder that is the one search folder; returns its
// name in the folder and, in outPath, its full path.
std::string PrepareTrack(int32_t seconds, std::string* outPath = nullptr)
{
    const std::string& folder = BenchFolder();
    const std::string name = "track" + std::to_string(seconds) + ".ogg";
    const std::string path = folder + "/" + name;
    if (outPath)
        *outPath = path;
    WFile::Init();
    WFile::ClearSearchDirs();
    WFile::AddSearchDir(folder.c_str(), false);
    if (std::filesystem::exists(path))
        return name;

    std::vector<int16_t> samples = AudioFixtureSine(2, kRate, kRate * seconds, 220.0f, 9000);
    const std::vector<int16_t> upper = AudioFixtureSine(2, kRate, kRate * seconds, 331.0f, 9000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(samples[i] + upper[i]);
    if (!WriterSaveBytes(path, AudioFixtureOgg(2, kRate, samples)))
        std::abort();
    return name;
}

void BM_PlainOvRead(benchmark::State& state)
{
    std::string path;
    PrepareTrack(static_cast<int32_t>(state.range(0)), &path);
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
    const std::string name = PrepareTrack(static_cast<int32_t>(state.range(0)));
    if (!WAudioLoopback::Enable(kRate) || !WAudio::Init())
    {
        state.SkipWithError("no loopback device");
        return;
    }
    WAudio::SetGroupVolume(1, 100);
    // The empty second entry ends the soundtrack after the track: the next track's start would
    // otherwise be counted in this one's time.
    const char* const playlist[] = {name.c_str(), ""};
    WAudio::SetMusicPlaylist(playlist, 2);
    std::vector<float> out(static_cast<size_t>(kRenderFrames) * 2);
    int64_t frames = 0;
    for (auto _ : state)
    {
        WAudio::SetMusicIndex(0);
        WAudio::PlayMusic(1);
        const WSound* track = WAudio::GetMusicSound();
        if (!track)
            state.SkipWithError("the track did not start");
        // Until the track has played to its end and the playlist moved on.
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

BENCHMARK(BM_PlainOvRead)->Arg(30)->Arg(180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamThroughWAudio)->Arg(30)->Arg(180)->Unit(benchmark::kMillisecond);
