// Loading and patching a relocatable data file against a plain load of the same file.
// Goal: WSlkLoad of a 16 MB file with 32,000 pointer slots costs at most 1.5x WFile::LoadFile.

#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"
#include "tools/writers/SlbWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr size_t kFileBytes = 16u << 20;
constexpr uint32_t kPointers = 32000;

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

// Writes the file once into a temporary folder that becomes the one search folder.
const char* PrepareFile()
{
    static TemporaryFolder temporary;
    static std::string name;
    if (!name.empty())
        return name.c_str();
    char pattern[] = "/tmp/vesk-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder)
        std::abort();
    temporary.mPath = folder;

    SlbWriter writer;
    const uint32_t data = writer.AddRecord(kFileBytes - kPointers * 8 - 12);
    const uint32_t stride = static_cast<uint32_t>(writer.GetSize() / kPointers) & ~3u;
    for (uint32_t i = 0; i < kPointers; ++i)
        writer.SetPointer(data + i * stride, data + ((i * 7919u) % kPointers) * stride + 4);
    const std::string path = std::string(folder) + "/table.slb";
    if (!writer.Save(path))
        std::abort();

    WFile::Init();
    WFile::ClearSearchDirs();
    WFile::AddSearchDir(folder, false);
    name = "table.slb";
    return name.c_str();
}

void BM_PlainLoadFile(benchmark::State& state)
{
    const char* name = PrepareFile();
    for (auto _ : state)
    {
        const void* buffer = nullptr;
        int32_t length = 0;
        if (WFile::LoadFile(name, &buffer, &length) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(buffer);
        WFile::FreeFile(buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_PlainLoadFile)->Unit(benchmark::kMillisecond);

void BM_SlkLoadAndPatch(benchmark::State& state)
{
    const char* name = PrepareFile();
    for (auto _ : state)
    {
        void* buffer = nullptr;
        if (!WSlkLoad(name, &buffer))
            state.SkipWithError("WSlkLoad failed");
        benchmark::DoNotOptimize(buffer);
        WFile::FreeFile(buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_SlkLoadAndPatch)->Unit(benchmark::kMillisecond);
} // namespace
