#pragma once
// Helpers for script tests: script files written into the test's working folder, the script
// host's limits and clock put back afterwards, and a look at a script state's globals.
#include "source/ai/ScriptHost.h"

#include <string>
#include <string_view>

// Writes `source` as the script file `name` in the working folder.
void WriteScript(const std::string& name, std::string_view source);

// The text the state's global function `function` returns ("" when it fails).
std::string ScriptAnswer(lua_State* state, const char* function);
double ScriptNumberAnswer(lua_State* state, const char* function);

// Keeps the host's limits and clock and puts them back.
class ScopedScriptLimits
{
public:
    ScopedScriptLimits() : mLimits(ScriptHost::GetLimits()), mClock(ScriptHost::GetClock()) {}
    ~ScopedScriptLimits()
    {
        ScriptHost::SetLimits(mLimits);
        ScriptHost::SetClock(mClock);
    }
    ScopedScriptLimits(const ScopedScriptLimits&) = delete;
    ScopedScriptLimits& operator=(const ScopedScriptLimits&) = delete;

private:
    ScriptLimits mLimits;
    ScriptHost::Clock mClock;
};
