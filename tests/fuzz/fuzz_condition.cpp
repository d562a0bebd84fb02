// The condition evaluator: any bytes as a condition text (cut at the first NUL, as the mapsets
// store it), decided against a small table of variables. The text must come back byte for byte
// unchanged, a failure must point into it, and a malformed condition must be false.

#include "corvalib/Utils/WCondition.h"
#include "corvalib/Utils/WMapping.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const WMapping& Variables()
{
    static WMapping* mapping = [] {
        auto* made = new WMapping;
        made->SetValue("a", 1);
        made->SetValue("b", 0);
        made->SetValue("x_1", -5);
        made->SetValue("_", 7);
        made->SetValue("big", std::numeric_limits<int32_t>::max());
        made->SetValue("small", std::numeric_limits<int32_t>::min());
        return made;
    }();
    return *mapping;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // An exact-size heap copy with its terminator, so a byte read or written past it is seen.
    std::vector<char> text(size + 1, '\0');
    if (size > 0)
        std::memcpy(text.data(), data, size);
    const std::vector<char> before = text;
    const size_t length = std::strlen(text.data());

    char* failure = reinterpret_cast<char*>(1);
    const bool result = EvaluateCondition(text.data(), Variables(), &failure);
    if (text != before)
        __builtin_trap();
    if (failure && (failure < text.data() || failure > text.data() + length || result))
        __builtin_trap();
    // The same decision without the failure report.
    if (EvaluateCondition(text.data(), Variables(), nullptr) != result || text != before)
        __builtin_trap();
    return 0;
}
