// Loading and patching a relocatable data file against a plain load of the same file, for a
// sparse file (16 MB, 32,000 pointer slots) and a dense one (1 MB, 32,767 slots, the most a
// file lists, one every 32 bytes, as tables of small records have). Goal: WSlkLoad within 1.5x
// WFile::LoadFile for both.

#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"
#include "tools/writers/SlbWriter.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
struct Layout
{
    const char* name;
    size_t bytes;
    uint32_t pointers;
};
// Benchmark argument 0 is the sparse file, 1 the dense one.
constexpr Layout kLayouts[] = {{"sparse.slb", 16u << 20, 32000}, {"dense.slb", 1u << 20, 32767}};

// Writes both files once into a temporary folder that becomes the one search folder; answers the
// name of the file of benchmark argument `layout`.
const char* PrepareFile(int64_t layout)
{
    static bool written = false;
    if (!written)
    {
        written = true;
        const std::string& folder = BenchFolder();
        for (const Layout& file : kLayouts)
        {
            SlbWriter writer;
            const uint32_t data = writer.AddRecord(file.bytes - file.pointers * 8 - 12);
            const uint32_t stride = static_cast<uint32_t>(writer.GetSize() / file.pointers) & ~3u;
            for (uint32_t i = 0; i < file.pointers; ++i)
                writer.SetPointer(data + i * stride, data + ((i * 7919u) % file.pointers) * stride + 4);
            if (!writer.Save(folder + "/" + file.name))
                std::abort();
        }
        WFile::Init();
        WFile::ClearSearchDirs();
        WFile::AddSearchDir(folder.c_str(), false);
    }
    return kLayouts[layout].name;
}

void BM_PlainLoadFile(benchmark::State& state)
{
    const char* name = PrepareFile(state.range(0));
    for (auto _ : state)
    {
        const void* buffer = nullptr;
        int32_t length = 0;
        if (WFile::LoadFile(name, &buffer, &length) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(buffer);
        WFile::FreeFile(buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLayouts[state.range(0)].bytes));
}
BENCHMARK(BM_PlainLoadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SlkLoadAndPatch(benchmark::State& state)
{
    const char* name = PrepareFile(state.range(0));
    for (auto _ : state)
    {
        void* buffer = nullptr;
        if (!WSlkLoad(name, &buffer))
            state.SkipWithError("WSlkLoad failed");
        benchmark::DoNotOptimize(buffer);
        WFile::FreeFile(buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLayouts[state.range(0)].bytes));
}
BENCHMARK(BM_SlkLoadAndPatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
