#pragma once
// One loaded unit or building script: its name and its Lua state. The record owns the state;
// ScriptHost::CloseState closes it (deferred while a call into it runs). Main thread only.
#include <cstdint>

struct lua_State;

struct ScriptRecord
{
    static constexpr int kNameBytes = 12;  // 11 characters and the terminator

    char name[kNameBytes] = {};            // the name the script gave itself, cut to 11
    lua_State* state = nullptr;            // owned

    ScriptRecord() = default;
    ScriptRecord(const ScriptRecord&) = delete;
    ScriptRecord& operator=(const ScriptRecord&) = delete;
    // Closes the state.
    ~ScriptRecord();

    // Copies `text` cut to 11 characters; logs when it had to cut.
    void SetName(const char* text);
};
