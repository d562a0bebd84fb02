/*
 * Estimates the worst cost of a Lua pattern call before it runs. ScriptPatternsInstall replaces
 * each function with a closure that holds the original as its upvalue. The wrappers all go through
 * CheckedPattern, which raises a Lua error when the cost passes a limit and otherwise forwards the
 * arguments to the original. The estimate walks the pattern text without matching anything, and
 * malformed patterns get no error of their own here.
 */
#include "source/ai/ScriptPatterns.h"

#include "source/ai/ScriptHost.h"

#include <lua5.1/lua.hpp>

namespace
{
// The index after the set "[...]" that starts at `i`.
size_t SkipSet(const char* pattern, size_t patternLength, size_t i)
{
    ++i;
    if (i < patternLength && pattern[i] == '^')
        ++i;
    // The body runs before the test, so a ']' right after '[' or '[^' counts as a member: "[]]" is
    // one whole set.
    do
    {
        if (i < patternLength && pattern[i] == '%')
            ++i;
        ++i;
    } while (i < patternLength && pattern[i] != ']');
    // Without a closing bracket this lies past the pattern's end, so callers compare the index
    // with patternLength before they read.
    return i + 1;
}
} // namespace

PatternCost ScriptPatternCost(const char* pattern, size_t patternLength, size_t subjectLength, bool anchorAllowed)
{
    PatternCost cost;
    const double tries = static_cast<double>(subjectLength) + 1.0;
    size_t i = 0;
    double starts = tries;
    if (anchorAllowed && patternLength > 0 && pattern[0] == '^')
    {
        starts = 1.0;
        i = 1;
    }
    // Each start walks the pattern once, and each '*', '+' or '-' multiplies that by the possible
    // repeat counts. "a*b" over 99 bytes gives 100 * 4 * 100 = 40,000 steps; "^a*b" starts once
    // and gives 1 * 5 * 100 = 500.
    double steps = starts * (static_cast<double>(patternLength) + 1.0);
    while (i < patternLength)
    {
        const char c = pattern[i];
        if (c == '(' || c == ')')
        {
            // A capture deepens the matcher's recursion but repeats nothing, so the steps stay as
            // they are.
            ++cost.mItems;
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < patternLength && pattern[i + 1] == 'b')
        {
            ++cost.mItems;
            steps *= tries;
            // Skips '%b' and the two delimiter characters that belong to it.
            i += 4;
            continue;
        }
        if (c == '%' && i + 1 < patternLength && pattern[i + 1] == 'f')
        {
            i += 2;
            // the set that follows is one single-character item without a quantifier
            if (i < patternLength && pattern[i] == '[')
                i = SkipSet(pattern, patternLength, i);
            continue;
        }
        // one single-character item
        if (c == '%')
        {
            i += 2;
        }
        else if (c == '[')
        {
            i = SkipSet(pattern, patternLength, i);
        }
        else
        {
            ++i;
        }
        if (i < patternLength)
        {
            const char q = pattern[i];
            if (q == '*' || q == '+' || q == '-')
            {
                ++cost.mItems;
                steps *= tries;
                ++i;
            }
            else if (q == '?')
            {
                ++cost.mItems;
                steps *= 2.0;
                ++i;
            }
        }
    }
    cost.mSteps = steps;
    return cost;
}

namespace
{
// Argument 2 is the pattern, argument 1 the subject.
int CheckedPattern(lua_State* state, bool anchorAllowed, bool plainAllowed)
{
    size_t subjectLength = 0;
    size_t patternLength = 0;
    luaL_checklstring(state, 1, &subjectLength);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    const bool plain = plainAllowed && lua_toboolean(state, 4) != 0;
    // Plain text is compared at every start too: a long text in a long subject costs as much.
    PatternCost cost;
    if (plain)
        cost.mSteps = (static_cast<double>(subjectLength) + 1.0) * (static_cast<double>(patternLength) + 1.0);
    else
        cost = ScriptPatternCost(pattern, patternLength, subjectLength, anchorAllowed);
    // luaL_error does not return, so the original is never called after a failed check.
    if (cost.mItems > kMaxPatternItems)
        return luaL_error(state, "pattern too complex (more than %d repeats or captures)", kMaxPatternItems);
    if (cost.mSteps > kMaxPatternSteps)
        return luaL_error(state, "pattern too costly for a subject of %d bytes", static_cast<int>(subjectLength));
    // One allowed call may take a good part of a second, and a loop makes hundreds of them
    // between two looks of the instruction count at the clock.
    ScriptHost::CheckCallTime(state);
    // The original goes below its arguments, as lua_call expects. Afterwards the stack holds just
    // its results, so the stack height is the result count.
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

int CheckedFind(lua_State* state)
{
    return CheckedPattern(state, true, true);
}

int CheckedMatch(lua_State* state)
{
    return CheckedPattern(state, true, false);
}

int CheckedGsub(lua_State* state)
{
    return CheckedPattern(state, true, false);
}

int CheckedGmatch(lua_State* state)
{
    return CheckedPattern(state, false, false);
}
} // namespace

void ScriptPatternsInstall(lua_State* state)
{
    const struct
    {
        const char* mName;
        lua_CFunction mWrapper;
    } wrappers[] = {{"find", CheckedFind}, {"match", CheckedMatch}, {"gsub", CheckedGsub}, {"gmatch", CheckedGmatch}};
    for (const auto& w : wrappers)
    {
        lua_pushstring(state, w.mName);
        // lua_rawget uses up this second copy of the name to fetch the original; the first stays
        // as the key for lua_rawset.
        lua_pushstring(state, w.mName);
        lua_rawget(state, -3);
        lua_pushcclosure(state, w.mWrapper, 1);
        lua_rawset(state, -3);
    }
}
