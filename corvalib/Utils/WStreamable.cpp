/*
 * Default stream hooks that move no bytes; a read reports success.
 */
#include "corvalib/Utils/WStreamable.h"

WStreamable::~WStreamable() = default;

void WStreamable::WriteToStream(WDataStream&) const
{
}

bool WStreamable::ReadFromStream(WDataStream&)
{
    return true;
}
