// Runs a fuzz program's entry point over fixed inputs, without libFuzzer: the test build links
// every fuzz program with this, so CI builds them and replays their seeds (the inputs that once
// found a fault among them) under its sanitizers. Arguments are files or folders of files; the
// empty input runs first, as libFuzzer's does. Exit code 0 when every input ran; an input that
// breaks the program ends the run through the sanitizer or abort().

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Not every program has one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
// The input in an exact-size heap block, so that a read one byte past it is reported.
void RunInput(const std::vector<char>& bytes)
{
    const std::vector<uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

bool ReadWhole(const std::filesystem::path& path, std::vector<char>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}
} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code error;
        if (std::filesystem::is_directory(argv[i], error))
        {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        }
        else
            inputs.emplace_back(argv[i]);
        if (error)
        {
            std::fprintf(stderr, "cannot list %s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    RunInput({});
    for (const auto& path : inputs)
    {
        std::vector<char> bytes;
        if (!ReadWhole(path, bytes))
        {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        RunInput(bytes);
    }
    std::printf("%zu inputs and the empty one ran\n", inputs.size());
    return 0;
}
