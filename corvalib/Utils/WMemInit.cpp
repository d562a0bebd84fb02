/*
 * Forwards allocation requests to the C runtime heap. Only TrackedMalloc logs a null result;
 * callers of the calloc and realloc forms must notice it themselves.
 */
#include "corvalib/Utils/WMemInit.h"

#include "corvalib/Debug/WLog.h"

#include <cstdlib>

void* TrackedMalloc(std::size_t size)
{
    void* memory = std::malloc(size);
    if (!memory)
        LogMessage("ERROR: Out of Memory (s=%u)", static_cast<unsigned>(size));
    return memory;
}

void* TrackedCalloc(std::size_t count, std::size_t size)
{
    return std::calloc(count, size);
}

void* TrackedRealloc(void* pointer, std::size_t size)
{
    return std::realloc(pointer, size);
}

void TrackedFree(void* pointer)
{
    std::free(pointer);
}
