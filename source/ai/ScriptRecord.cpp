/*
 * Closes a script record's state through ScriptHost and keeps its name in a fixed buffer that is
 * always terminated.
 */
#include "source/ai/ScriptRecord.h"

#include "corvalib/Debug/WLog.h"
#include "source/ai/ScriptHost.h"

#include <algorithm>
#include <cstring>

ScriptRecord::~ScriptRecord()
{
    ScriptHost::CloseState(state);
}

void ScriptRecord::SetName(const char* text)
{
    const char* source = text != nullptr ? text : "";
    // The scan stops at 12 bytes: 11 characters fit whole, while a result of 12 means a cut.
    const size_t length = strnlen(source, kNameBytes);
    if (length >= static_cast<size_t>(kNameBytes))
        LogMessage("Script name cut to %d characters: %.11s\n", kNameBytes - 1, source);
    const size_t take = std::min(length, static_cast<size_t>(kNameBytes - 1));
    std::memcpy(name, source, take);
    name[take] = 0;
}
