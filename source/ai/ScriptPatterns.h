#pragma once
// Lua's pattern functions run in C, out of reach of the instruction count. The host wraps
// string.find, match, gmatch and gsub so that a pattern is checked before it runs: at most
// kMaxPatternItems recursive items (quantifiers, captures, balances), which bounds the matcher's
// C stack, and a worst-case step estimate for this subject within kMaxPatternSteps.
#include <cstddef>
#include <cstdint>

struct lua_State;

constexpr int32_t kMaxPatternItems = 32;
constexpr double kMaxPatternSteps = 2.0e8;

// The worst-case match steps of `pattern` over a subject of `subjectLength` bytes, and the
// pattern's recursive items. `anchorAllowed`: a leading '^' anchors (not for gmatch).
struct PatternCost
{
    double mSteps = 0.0;
    int32_t mItems = 0;
};
PatternCost ScriptPatternCost(const char* pattern, size_t patternLength, size_t subjectLength, bool anchorAllowed);

// Wraps the four functions of the string table on the stack top.
void ScriptPatternsInstall(lua_State* state);
