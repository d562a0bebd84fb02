// Wind settings files: any text through the wind's reader; a refused file changes nothing, a
// taken one sways within its counts.

#include "platform/treekit/CSpeedWind.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CSpeedWind wind;
    // Taken before the load, so that a refusal can be compared with the untouched state.
    const int matrices = wind.GetNumWindMatrices();
    if (!wind.LoadFromText(text))
    {
        // A refusal has to explain itself and keep the old matrix count.
        if (wind.GetError().empty() || wind.GetNumWindMatrices() != matrices)
            __builtin_trap();
        return 0;
    }
    const int count = wind.GetNumWindMatrices();
    if (count < 1 || count > CSpeedWind::kMaxMatrices || wind.GetNumLeafAngles() < 1 ||
        wind.GetNumLeafAngles() > CSpeedWind::kMaxLeafAngles)
        __builtin_trap();
    wind.SetQuantities(1.0f, 0.3f, 0.7f, 0.0f);
    // The input's length also sets the time: 1000 bytes advance the wind to about 100.
    wind.Advance(static_cast<float>(size) * 0.1f, true, true, 0, 0, 1);
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 16; ++k)
            if (!std::isfinite(wind.GetWindMatrix(i)[k]))
                __builtin_trap();
    // The count is the first index past the end, which must give null rather than a pointer beyond
    // the matrices.
    if (wind.GetWindMatrix(count) != nullptr)
        __builtin_trap();
    // Both arrays get one float per leaf angle; the range check above keeps that number between 1
    // and kMaxLeafAngles.
    std::vector<float> first(static_cast<size_t>(wind.GetNumLeafAngles()));
    std::vector<float> second(first.size());
    wind.GetLeafAngles(first.data(), second.data());
    return 0;
}
