// The point list reader: any bytes as a .WPO file. A list that is taken holds 1 to 9998 points,
// each with a terminated name that finds itself (or an earlier point of the same name).

#include "corvalib/Utils/WPointList.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.WPO", data, size))
        return 0;

    const std::unique_ptr<WPointList> list = WPointList::LoadFromFile("fuzz");
    if (!list)
        return 0;
    const int count = list->GetNumPoints();
    if (count < 1 || count > 9998 || count != list->GetHeader().numPoints)
        __builtin_trap();
    for (int i = 0; i < count; ++i)
    {
        const WPointListPoint& point = list->GetPoint(i);
        if (std::memchr(point.name, '\0', sizeof(point.name)) == nullptr)
            __builtin_trap();
        const int found = list->FindPoint(point.name);
        if (found < 0 || found > i || std::strcmp(list->GetPoint(found).name, point.name) != 0)
            __builtin_trap();
    }
    // Outside the list: a point of zeros, never a read past the array.
    if (list->GetPoint(count).name[0] != '\0' || list->GetPoint(-1).position[0] != 0.0f)
        __builtin_trap();
    return 0;
}
