// Start-up to the first frame: the game's program (its set-up on the sample data set up to the
// first drawn frame of the login screen) against a minimal SDL2 + OpenGL window program, each
// started as a new process in the same run. Goal: the game within 1.3x the minimal program.
// Reports each program's peak memory (resident set, MB). Needs a display: run under xvfb-run.
//
// The OpenGL driver keeps the shaders it builds in a disk cache, as drivers do by default, so a
// player meets a cold cache only at the first start after an install or a driver update. The
// timed starts use a cache of their own, warmed by untimed starts of each program; the cold
// start, with the cache turned off, is measured beside them.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The per-user folder the game reads its settings from: a window of the reference's size.
const std::string& PerUserHome()
{
    static const std::string home = [] {
        const fs::path folder = fs::temp_directory_path() / ("vesk-startup-" + std::to_string(getpid()));
        const fs::path game = folder / "Quillfen Interactive" / "VESK";
        fs::create_directories(game);
        std::ofstream(game / "settings.ini", std::ios::binary)
            << "\r\n[GRAPHICS]\r\nFullScreen=0\r\nUseDesktopRes=0\r\nXScreenRes=1024\r\nYScreenRes=768\r\n";
        return folder.string();
    }();
    return home;
}

// The driver's shader cache of the timed starts, in the same temporary folder.
const std::string& ShaderCacheFolder()
{
    static const std::string folder = PerUserHome() + "/shader-cache";
    return folder;
}

struct PerUserHomeRemover
{
    ~PerUserHomeRemover()
    {
        std::error_code ignored;
        fs::remove_all(fs::temp_directory_path() / ("vesk-startup-" + std::to_string(getpid())), ignored);
    }
} sRemover;

enum class ShaderCache
{
    Warm, // the benchmark's own cache, filled by untimed starts first
    Off,  // every shader built anew, as at the first start after a driver update
};

// Starts the program in `folder` and times it to the byte it writes after its first frame.
// False when it did not get there; outPeakBytes is its peak resident memory.
bool TimeToFirstFrame(const char* program, const char* folder, ShaderCache cache, double* outSeconds,
                      long* outPeakBytes)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        dup2(channel[1], STDOUT_FILENO);
        close(channel[0]);
        close(channel[1]);
        setenv("VESK_HEADLESS", "1", 1);
        setenv("XDG_DATA_HOME", PerUserHome().c_str(), 1);
        setenv("MESA_SHADER_CACHE_DIR", ShaderCacheFolder().c_str(), 1);
        setenv("MESA_SHADER_CACHE_DISABLE", cache == ShaderCache::Off ? "true" : "false", 1);
        if (chdir(folder) != 0)
            _exit(127);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    char done = 0;
    const bool reached = read(channel[0], &done, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    *outSeconds = std::chrono::duration<double>(end - start).count();
    *outPeakBytes = usage.ru_maxrss * 1024L;
    return reached;
}

void Measure(benchmark::State& state, const char* program, const char* folder, ShaderCache cache)
{
    // The probe writes its per-user folder before the clock runs.
    PerUserHome();
    ShaderCacheFolder();
    long peak = 0;
    double seconds = 0.0;
    // Two starts fill the cache: a program that ends at its first frame leaves some of what the
    // driver built unwritten.
    for (int start = 0; cache == ShaderCache::Warm && start < 2; ++start)
    {
        if (!TimeToFirstFrame(program, folder, cache, &seconds, &peak))
        {
            state.SkipWithError("the program did not reach its first frame");
            return;
        }
    }
    for (auto _ : state)
    {
        if (!TimeToFirstFrame(program, folder, cache, &seconds, &peak))
        {
            state.SkipWithError("the program did not reach its first frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void BM_StartupMinimalWindow(benchmark::State& state)
{
    Measure(state, VESK_STARTUP_MINIMAL, ".", ShaderCache::Warm);
}

void BM_StartupToLogin(benchmark::State& state)
{
    Measure(state, VESK_STARTUP_LOGIN, VESK_SAMPLEDATA_DIR, ShaderCache::Warm);
}

void BM_StartupToLoginColdShaderCache(benchmark::State& state)
{
    Measure(state, VESK_STARTUP_LOGIN, VESK_SAMPLEDATA_DIR, ShaderCache::Off);
}
} // namespace

BENCHMARK(BM_StartupMinimalWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToLogin)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToLoginColdShaderCache)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
