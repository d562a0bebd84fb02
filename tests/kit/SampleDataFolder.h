#pragma once
// Where the build laid out the sample data set, for the test programs that depend on the
// `sampledata` target (tests/CMakeLists.txt defines VESK_SAMPLEDATA_DIR for them); empty for the
// others. Header only: the definition belongs to the test program that includes it.

#include <filesystem>

inline std::filesystem::path SampleDataFolder()
{
#ifdef VESK_SAMPLEDATA_DIR
    return VESK_SAMPLEDATA_DIR;
#else
    return {};
#endif
}
