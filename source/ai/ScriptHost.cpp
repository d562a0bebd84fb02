/*
 * Runs Lua scripts in restricted states and limits what a call may spend. NewState makes a state
 * whose memory goes through Allocate and whose libraries are trimmed and wrapped by OpenSandbox. A
 * ScriptCall collects arguments, and its Run enters the state under lua_pcall, where Protected
 * pushes them, calls the function and copies the results out. The budget in gCall belongs to the
 * outermost Run and is shared by calls nested in it, whichever state they enter. Hook, Charge and
 * Allocate draw on it and mark the call stopped, and the wrapped functions keep scripts from
 * catching that stop.
 */
#include "source/ai/ScriptHost.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "source/ai/ScriptMemoryPool.h"
#include "source/ai/ScriptPatterns.h"
#include "source/ai/ScriptRecord.h"
#include "source/ai/WVector2D.h"

#include <lua5.1/lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Read at the point of use, so new memory and print limits act at once; the instruction and time
// limits are taken when an outermost call starts.
ScriptLimits gLimits;
ScriptHost::Clock gClock = nullptr;

// What the allocator keeps for one state.
struct StateInfo
{
    size_t mUsed = 0;
    // Raised around the lua_pcall in Run. While it is above zero, CloseState queues the state
    // instead of closing it.
    int32_t mInCall = 0;        // calls into the state running now
    bool mNeedsFullGc = false;  // a memory error happened: collect before the next call
    // What a call reads first, for ScriptHost::CollectWarmLines: the first blocks the state
    // allocated (its own record, its call records, its value stack; followed when they move),
    // its call entry and globals, and the function called last with its name.
    std::array<const void*, 3> mFirstBlocks{};
    std::array<size_t, 3> mFirstBlockBytes{};
    size_t mFirstBlockCount = 0;
    const void* mEntry = nullptr;
    const void* mGlobals = nullptr;
    const void* mFunction = nullptr;
    const void* mFunctionName = nullptr;
};

// The engine call running now (the outermost call and everything nested in it).
struct CallBudget
{
    // Counts nested Run calls over all states together, not per state.
    int32_t mDepth = 0;
    // Instructions, plus the steps charged by library wrappers. It may fall below zero, which is
    // what stops the call.
    int64_t mLeft = 0;
    double mDeadline = 0.0;
    bool mStopped = false;      // budget spent, time up or memory refused
    size_t mPrinted = 0;
    bool mPrintCapped = false;
};
CallBudget gCall;
// States whose closing was asked for while they were running; the outermost Run closes them as it
// ends.
std::vector<lua_State*> gDeferredClose;

// The longest run of Lua instructions between two looks at the budget and the clock.
constexpr int kHookCount = 1000;
constexpr size_t kLargeAllocation = 64 * 1024;

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Now()
{
    return gClock != nullptr ? gClock() : SteadySeconds();
}

StateInfo* InfoOf(lua_State* state)
{
    // The allocator's user data is the StateInfo given to lua_newstate, so it can be found without
    // touching the Lua stack.
    void* ud = nullptr;
    lua_getallocf(state, &ud);
    return static_cast<StateInfo*>(ud);
}

void TrackFirstBlocks(StateInfo& info, const void* block, const void* grown, size_t newSize)
{
    if (block == nullptr)
    {
        // No old block means a new allocation. The first three take the slots, beginning with the
        // state's own record; later ones are not followed.
        if (info.mFirstBlockCount < info.mFirstBlocks.size())
        {
            info.mFirstBlocks[info.mFirstBlockCount] = grown;
            info.mFirstBlockBytes[info.mFirstBlockCount++] = newSize;
        }
        return;
    }
    for (size_t i = 0; i < info.mFirstBlockCount; ++i)
    {
        if (info.mFirstBlocks[i] == block)
        {
            // A freed block leaves null and size 0 in its slot, and the slot is not handed to a
            // later allocation.
            info.mFirstBlocks[i] = grown;
            info.mFirstBlockBytes[i] = newSize;
        }
    }
}

void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* info = static_cast<StateInfo*>(ud);
    if (newSize == 0)
    {
        TrackFirstBlocks(*info, block, nullptr, 0);
        ScriptMemoryPool::Free(block, oldSize);
        info->mUsed -= oldSize;
        return nullptr;
    }
    // Shrinking must not fail; growth is refused past the cap, and large growth past the time.
    if (newSize > oldSize)
    {
        // With a cap of 1000 bytes and 900 in use, growing a block from 100 to 250 would make 1050
        // and is refused. Lua turns the null into a memory error.
        if (info->mUsed - oldSize + newSize > gLimits.mMemoryBytes)
        {
            // Marks the running call as stopped, so that a script can't catch the memory error
            // with pcall and carry on. Outside a call there is nothing to stop.
            gCall.mStopped = gCall.mDepth > 0;
            return nullptr;
        }
        // A single library call can build large blocks without running a Lua instruction, so the
        // hook would not see the time pass.
        if (newSize >= kLargeAllocation && gCall.mDepth > 0 && Now() > gCall.mDeadline)
        {
            gCall.mStopped = true;
            return nullptr;
        }
    }
    // Lua gives the block's old size (0 with no block), as the pool needs it.
    void* grown = ScriptMemoryPool::Resize(block, block != nullptr ? oldSize : 0, newSize);
    if (grown == nullptr)
        return newSize <= oldSize ? block : nullptr;
    TrackFirstBlocks(*info, block, grown, newSize);
    info->mUsed = info->mUsed - oldSize + newSize;
    return grown;
}

// Charges `amount` steps; raises a Lua error once the call has nothing left.
void Charge(lua_State* state, int64_t amount)
{
    // Outside Run there is no budget to draw on, for example while a new state opens its
    // libraries.
    if (gCall.mDepth == 0)
        return;
    gCall.mLeft -= amount;
    if (gCall.mLeft < 0)
        gCall.mStopped = true;
    if (Now() > gCall.mDeadline)
        gCall.mStopped = true;
    // The Lua error leaves by a long jump, so callers must not hold C++ objects that need
    // destruction at this point.
    if (gCall.mStopped)
        luaL_error(state, "script stopped: instruction budget or time spent");
}

void Hook(lua_State* state, lua_Debug*)
{
    // The interval set for this thread is also the number of instructions run since its last hook,
    // so that is the amount to charge.
    const int count = lua_gethookcount(state);
    if (gCall.mDepth == 0)
        return;
    gCall.mLeft -= count;
    if (gCall.mLeft < 0 || Now() > gCall.mDeadline)
        gCall.mStopped = true;
    if (gCall.mStopped)
    {
        // From now on every instruction of this thread fails.
        if (count != 1)
            lua_sethook(state, Hook, LUA_MASKCOUNT, 1);
        luaL_error(state, "script stopped: instruction budget or time spent");
        return;
    }
    // Shortens the interval near the end of the budget. With 2500 left and hooks every 1000, the
    // intervals are 1000, 1000 and 500, then 1, and that last instruction takes the budget to -1.
    // The minimum of 1 matters because a count of 0 would switch the hook off.
    const int next = static_cast<int>(std::min<int64_t>(kHookCount, std::max<int64_t>(1, gCall.mLeft)));
    if (next != count)
        lua_sethook(state, Hook, LUA_MASKCOUNT, next);
}

// After a protected call inside a script: a stopped call is not the script's to catch.
void RethrowWhenStopped(lua_State* state, int status)
{
    // The error value is still on top of the stack, and lua_error raises it again without
    // returning. A memory error counts as a stop even if the flag was not set yet.
    if (status == LUA_ERRMEM || gCall.mStopped)
    {
        gCall.mStopped = true;
        lua_error(state);
    }
}

int SafePcall(lua_State* state)
{
    luaL_checkany(state, 1);
    // The stack holds the function and its arguments, so the argument count is one less than the
    // top. Afterwards the results, or the one error value, stand alone and the status goes in
    // below them.
    const int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
    if (status != 0)
        RethrowWhenStopped(state, status);
    lua_pushboolean(state, status == 0);
    lua_insert(state, 1);
    return lua_gettop(state);
}

// The handler runs after the stack unwound, as an ordinary call, hooks on.
int SafeXpcall(lua_State* state)
{
    luaL_checkany(state, 2);
    // Slot 1 is the function and slot 2 the handler. Both stay there, so results begin at slot 3
    // and two is taken off the returned count.
    lua_settop(state, 2);
    lua_pushvalue(state, 1);
    const int status = lua_pcall(state, 0, LUA_MULTRET, 0);
    if (status == 0)
    {
        lua_pushboolean(state, 1);
        lua_insert(state, 3);
        return lua_gettop(state) - 2;
    }
    RethrowWhenStopped(state, status);
    lua_pushvalue(state, 2);
    lua_insert(state, 3);
    // The handler isn't protected here: an error inside it goes on to whatever protected call
    // surrounds this one.
    lua_call(state, 1, LUA_MULTRET);
    lua_pushboolean(state, 0);
    lua_insert(state, 3);
    return lua_gettop(state) - 2;
}

int SafeResume(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    // coroutine.resume turns an error into false and a message, which would hide a stop from the
    // caller. coroutine.wrap passes errors on by itself and needs no wrapper.
    if (gCall.mStopped)
        luaL_error(state, "script stopped: instruction budget or time spent");
    return lua_gettop(state);
}

bool IsBinaryChunk(const char* text, size_t length)
{
    // Lua 5.1 chooses its bytecode loader by this same first byte. An empty text counts as source.
    return length > 0 && text[0] == LUA_SIGNATURE[0];
}

int SafeLoadString(lua_State* state)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    if (IsBinaryChunk(text, length))
    {
        lua_pushnil(state);
        lua_pushliteral(state, "precompiled chunks are refused");
        return 2;
    }
    if (luaL_loadbuffer(state, text, length, chunkName) != 0)
    {
        // The error message is on top; nil goes below it, giving the usual pair of nil and
        // message.
        lua_pushnil(state);
        lua_insert(state, -2);
        return 2;
    }
    return 1;
}

// load(function): the pieces are gathered into one text first, so it is checked whole.
int SafeLoad(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    lua_settop(state, 2);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;)
    {
        // The buffer may keep pieces on the stack above slot 2, so the reader is fetched by its
        // absolute index. Its own instructions are counted by the hook as usual.
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1))
        {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1))
            return luaL_error(state, "reader function must return a string");
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    // Text in slot 1 and chunk name in slot 2 are the arguments SafeLoadString expects, so its
    // bytecode test covers this way in as well.
    lua_replace(state, 1);
    lua_pushstring(state, chunkName);
    lua_replace(state, 2);
    return SafeLoadString(state);
}

int SafeCollectGarbage(lua_State* state)
{
    const char* option = luaL_optstring(state, 1, "collect");
    // Calling without an argument means "collect" and is refused too. Scripts can't stop, force or
    // tune the collector.
    if (std::strcmp(option, "count") != 0)
        return luaL_error(state, "collectgarbage: only \"count\" is allowed");
    const int kilobytes = lua_gc(state, LUA_GCCOUNT, 0);
    const int bytes = lua_gc(state, LUA_GCCOUNTB, 0);
    // Lua gives whole kilobytes and the remaining bytes apart: 12 and 512 make 12.5.
    lua_pushnumber(state, kilobytes + bytes / 1024.0);
    return 1;
}

int SafePrint(lua_State* state)
{
    const int count = lua_gettop(state);
    // A fixed buffer, so printing builds no Lua strings; a line is cut at 511 characters.
    char line[512];
    size_t used = 0;
    for (int i = 1; i <= count && used + 1 < sizeof(line); ++i)
    {
        char piece[64];
        const char* text = piece;
        size_t length = 0;
        switch (lua_type(state, i))
        {
        case LUA_TSTRING: text = lua_tolstring(state, i, &length); break;
        // Formatted here because lua_tolstring would turn the number on the stack into a string
        // and allocate for it.
        case LUA_TNUMBER: length = static_cast<size_t>(std::snprintf(piece, sizeof(piece), "%.14g", lua_tonumber(state, i))); break;
        case LUA_TBOOLEAN: text = lua_toboolean(state, i) ? "true" : "false"; length = std::strlen(text); break;
        case LUA_TNIL: text = "nil"; length = 3; break;
        default: length = static_cast<size_t>(std::snprintf(piece, sizeof(piece), "%s", luaL_typename(state, i))); break;
        }
        if (i > 1)
            line[used++] = '\t';
        // The tab may have taken the last free place: with used at 511 the room is 0 and nothing
        // is copied, leaving the final byte for the terminator.
        const size_t room = sizeof(line) - 1 - used;
        const size_t take = std::min(length, room);
        std::memcpy(line + used, text, take);
        used += take;
    }
    line[std::min(used, sizeof(line) - 1)] = 0;
    // A line that would pass the limit is dropped whole and not counted, so a shorter one may
    // still fit later. The notice is logged once per outermost call.
    if (gCall.mPrinted + used > gLimits.mPrintBytes)
    {
        if (!gCall.mPrintCapped)
            LogMessage("Script print output capped at %zu bytes for this call\n", gLimits.mPrintBytes);
        gCall.mPrintCapped = true;
        return 0;
    }
    gCall.mPrinted += used;
    LogMessage("%s\n", line);
    return 0;
}

int SafeStringRep(lua_State* state)
{
    size_t length = 0;
    luaL_checklstring(state, 1, &length);
    const lua_Number times = luaL_checknumber(state, 2);
    if (times > 0)
    {
        // The copying is done in C, unseen by the hook, so it is charged at one step per 64 bytes.
        // Ten characters repeated 6400 times make 64000 bytes and cost 1000 steps; an empty text
        // repeated 6400 times costs 100.
        const double bytes = static_cast<double>(length) * times;
        if (length > 0 && (std::isnan(bytes) || bytes > static_cast<double>(gLimits.mMemoryBytes)))
            return luaL_error(state, "string.rep: result too large");
        // The copying loop runs once a round, also for an empty text.
        Charge(state, static_cast<int64_t>(std::min(9e15, std::max(bytes, times) / 64.0)));
    }
    // Upvalue 1 is the original function, placed there by WrapRaw; it goes below the untouched
    // arguments and is called with them.
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// table.insert / table.remove move every element after the position: charged per element.
int ChargedTableShift(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const int64_t size = static_cast<int64_t>(lua_objlen(state, 1));
    int64_t from = size;
    // The position is limited as a double first, because casting a huge value to an integer is
    // undefined, and then brought into 0 to size. In a table of 100, position 1 costs 100 steps
    // and position 10 costs 91; with no position given the cost is 1.
    if (lua_gettop(state) >= 2 && lua_type(state, 2) == LUA_TNUMBER)
        from = std::clamp<int64_t>(static_cast<int64_t>(std::max<double>(-1.0, std::min<double>(lua_tonumber(state, 2), 9e15))), 0, size);
    Charge(state, size - from + 1);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

int ChargedTableSort(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const double size = static_cast<double>(lua_objlen(state, 1));
    // The sort's own work, about n log2 n: 1022 elements cost 1022 * 10 = 10220 steps. Adding 2
    // keeps the logarithm defined for an empty table. A comparison function's instructions are
    // counted by the hook on top of this.
    Charge(state, static_cast<int64_t>(size * std::log2(size + 2.0)));
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 0);
    return 0;
}

// math.random over the shared generator, so a seeded battle repeats exactly.
int SharedRandom(lua_State* state)
{
    // Drawn before the arguments are checked, so a call that then fails has still moved the shared
    // generator on.
    const double r = static_cast<double>(RandomInt()) / 4294967296.0;
    switch (lua_gettop(state))
    {
    case 0:
        lua_pushnumber(state, r);
        return 1;
    case 1:
    {
        const double upper = luaL_checknumber(state, 1);
        luaL_argcheck(state, upper >= 1.0 && upper < 2147483648.0, 1, "interval is empty");
        // With r = 0.5 and an upper bound of 6 this gives floor(3) + 1 = 4.
        lua_pushnumber(state, std::floor(r * std::floor(upper)) + 1.0);
        return 1;
    }
    case 2:
    {
        const double lower = luaL_checknumber(state, 1);
        const double upper = luaL_checknumber(state, 2);
        // Written so that a NaN bound fails the comparisons and is refused.
        luaL_argcheck(state, lower <= upper && upper - lower < 2147483648.0 && lower > -2147483648.0, 2,
                      "interval is empty");
        // For bounds 3 and 5 there are three values: r = 0.5 gives floor(1.5) + 3 = 4.
        lua_pushnumber(state, std::floor(r * (std::floor(upper) - std::floor(lower) + 1.0)) + std::floor(lower));
        return 1;
    }
    default:
        return luaL_error(state, "wrong number of arguments");
    }
}

// Seeding is the battle's, not a script's.
int IgnoreRandomSeed(lua_State*)
{
    return 0;
}

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    // Lua 5.1 wants its open functions run through lua_call with the library name as argument, not
    // called directly from C.
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

void SetRaw(lua_State* state, int table, const char* name, lua_CFunction function)
{
    // A null function removes the entry. For a table at -1, the name and value pushed here move it
    // to -3, while LUA_GLOBALSINDEX stays as it is.
    lua_pushstring(state, name);
    if (function != nullptr)
        lua_pushcfunction(state, function);
    else
        lua_pushnil(state);
    // Relative indexes move by the two values pushed; pseudo-indexes do not.
    lua_rawset(state, table < 0 && table > LUA_REGISTRYINDEX ? table - 2 : table);
}

// Replaces table[name] with `wrapper`, whose upvalue 1 is the original.
void WrapRaw(lua_State* state, const char* name, lua_CFunction wrapper)
{
    // Expects the table on top of the stack and leaves it there. The name is pushed twice: one
    // copy is used up by the lookup of the original, the other stays as the key for the final
    // store.
    lua_pushstring(state, name);
    lua_pushstring(state, name);
    lua_rawget(state, -3);
    lua_pushcclosure(state, wrapper, 1);
    lua_rawset(state, -3);
}

void GetGlobalTable(lua_State* state, const char* name)
{
    lua_pushstring(state, name);
    lua_rawget(state, LUA_GLOBALSINDEX);
}

// The registry key of the state's call entry (ScriptCallEntry), made once with the state so
// that a call pushes nothing that allocates outside its protection. A copy also stays in stack
// slot kEntrySlot of the state's main thread, where a call that is not nested in another call
// into the same state finds it without a registry lookup (every unit ticks its scripts).
const char kCallEntryKey = 0;
constexpr int kEntrySlot = 1;

int OpenSandbox(lua_State* state)
{
    // OpenSandbox runs under lua_cpcall, so running out of memory in here comes back to NewState
    // as a status instead of ending in the panic handler.
    lua_pushlightuserdata(state, const_cast<char*>(&kCallEntryKey));
    // Upvalue 1: the name of the last function called, kept interned for the next call.
    lua_pushliteral(state, "");
    lua_pushcclosure(state, ScriptCallEntry, 1);
    lua_rawset(state, LUA_REGISTRYINDEX);

    // In Lua 5.1 this also creates the coroutine table that is wrapped below. The io, os, package
    // and debug libraries are not opened.
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);

    // Has to follow the opening of the base library, which sets these names. dofile and loadfile,
    // for instance, would read files without passing IsFileNameAllowed.
    for (const char* name : {"dofile", "loadfile", "newproxy", "setfenv", "getfenv", "gcinfo", "module", "require"})
        SetRaw(state, LUA_GLOBALSINDEX, name, nullptr);
    SetRaw(state, LUA_GLOBALSINDEX, "load", SafeLoad);
    SetRaw(state, LUA_GLOBALSINDEX, "loadstring", SafeLoadString);
    SetRaw(state, LUA_GLOBALSINDEX, "pcall", SafePcall);
    SetRaw(state, LUA_GLOBALSINDEX, "xpcall", SafeXpcall);
    SetRaw(state, LUA_GLOBALSINDEX, "collectgarbage", SafeCollectGarbage);
    SetRaw(state, LUA_GLOBALSINDEX, "print", SafePrint);

    GetGlobalTable(state, LUA_COLIBNAME);
    WrapRaw(state, "resume", SafeResume);
    lua_pop(state, 1);

    GetGlobalTable(state, LUA_STRLIBNAME);
    WrapRaw(state, "rep", SafeStringRep);
    ScriptPatternsInstall(state);
    lua_pop(state, 1);

    GetGlobalTable(state, LUA_TABLIBNAME);
    WrapRaw(state, "insert", ChargedTableShift);
    WrapRaw(state, "remove", ChargedTableShift);
    WrapRaw(state, "sort", ChargedTableSort);
    lua_pop(state, 1);

    GetGlobalTable(state, LUA_MATHLIBNAME);
    SetRaw(state, -1, "random", SharedRandom);
    SetRaw(state, -1, "randomseed", IgnoreRandomSeed);
    lua_pop(state, 1);
    return 0;
}

void CloseNow(lua_State* state)
{
    // Fetched before the close, since the state is gone afterwards, and deleted after it, since
    // lua_close still frees its blocks through Allocate.
    StateInfo* info = InfoOf(state);
    lua_close(state);
    delete info;
}
} // namespace

namespace ScriptHost
{
const ScriptLimits& GetLimits()
{
    return gLimits;
}

void SetLimits(const ScriptLimits& limits)
{
    gLimits = limits;
}

Clock GetClock()
{
    return gClock;
}

void SetClock(Clock clock)
{
    // A running call keeps the deadline it took from the previous clock, so change the clock
    // between calls.
    gClock = clock;
}

lua_State* NewState()
{
    // Must exist before the state does: lua_newstate already allocates through it.
    auto* info = new StateInfo;
    lua_State* state = lua_newstate(Allocate, info);
    if (state == nullptr)
    {
        delete info;
        LogMessage("Script state could not be created\n");
        return nullptr;
    }
    // An error raised outside a protected call ends the process, so work on a state that can raise
    // belongs inside lua_pcall or lua_cpcall.
    lua_atpanic(state, [](lua_State*) -> int {
        LogMessage("Script host: unprotected Lua error\n");
        std::abort();
    });
    if (lua_cpcall(state, OpenSandbox, nullptr) != 0)
    {
        LogMessage("Script state could not open its libraries\n");
        CloseNow(state);
        return nullptr;
    }
    // Neither value allocates, and the stack is empty here.
    lua_pushlightuserdata(state, const_cast<char*>(&kCallEntryKey));
    // The lookup replaces the key with the entry function, which stays on the stack for good as
    // slot kEntrySlot. Code that uses this state from outside must leave that slot in place.
    lua_rawget(state, LUA_REGISTRYINDEX);
    info->mEntry = lua_topointer(state, kEntrySlot);
    info->mGlobals = lua_topointer(state, LUA_GLOBALSINDEX);
    lua_sethook(state, Hook, LUA_MASKCOUNT, kHookCount);
    return state;
}

void CloseState(lua_State* state)
{
    if (state == nullptr)
        return;
    // The state's own frames are still on the C stack, so freeing it now would pull it from under
    // them. A state that isn't running is closed at once, even during a call into another one.
    if (InfoOf(state)->mInCall > 0)
    {
        gDeferredClose.push_back(state);
        return;
    }
    CloseNow(state);
}

size_t GetMemoryUsed(lua_State* state)
{
    return state != nullptr ? InfoOf(state)->mUsed : 0;
}

int32_t GetDepth()
{
    return gCall.mDepth;
}

int32_t CollectWarmLines(lua_State* state, const void** out, int32_t capacity)
{
    if (state == nullptr)
        return 0;
    const StateInfo* info = InfoOf(state);
    int32_t count = 0;
    // Skips null addresses and stops at the capacity, so the order of the calls below decides what
    // is kept when the room is small. The addresses are only collected, not read.
    const auto add = [&](const void* address) {
        if (address != nullptr && count < capacity)
            out[count++] = address;
    };
    add(info);
    add(info->mEntry);
    add(info->mGlobals);
    add(info->mFunction);
    add(info->mFunctionName);
    // The state's own record whole; of its call records and value stack, the first lines, which
    // a call from outside the state uses.
    constexpr size_t kLine = 64;
    constexpr size_t kFirstLines = 2;
    for (size_t i = 0; i < info->mFirstBlockCount; ++i)
    {
        // A first block of 1000 bytes gives 16 addresses, 64 bytes apart; the other two give at
        // most 2. A freed block has size 0 and adds none.
        const size_t bytes = i == 0 ? info->mFirstBlockBytes[i] : std::min(info->mFirstBlockBytes[i], kFirstLines * kLine);
        for (size_t offset = 0; offset < bytes; offset += kLine)
            add(static_cast<const char*>(info->mFirstBlocks[i]) + offset);
    }
    return count;
}

bool IsFileNameAllowed(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == 0)
    {
        LogMessage("Script file name refused: empty\n");
        return false;
    }
    // Looks at no more than one character past the limit, which is enough to know a name is too
    // long. The search for ".." then runs only on names within the limit.
    const size_t length = strnlen(fileName, kMaxFileName + 1);
    // Refuses a leading slash or backslash and a drive prefix such as "C:". Two dots in a row are
    // refused anywhere, even inside a name like "a..b".
    const bool absolute = fileName[0] == '/' || fileName[0] == '\\' || (length > 1 && fileName[1] == ':');
    if (length > kMaxFileName || absolute || std::strstr(fileName, "..") != nullptr)
    {
        LogMessage("Script file name refused: %.*s\n", static_cast<int>(kMaxFileName), fileName);
        return false;
    }
    return true;
}

std::string MakeScriptPath(const char* fileName)
{
    // Does no checking of its own: the name must pass IsFileNameAllowed before the path is used.
    return std::string("./") + fileName;
}

lua_State* OpenNamedScript(const char* fileName, const char* lineEnd, std::string& outName)
{
    if (!IsFileNameAllowed(fileName))
        return nullptr;
    lua_State* state = NewState();
    if (state == nullptr)
        return nullptr;
    // The file body has to run first, because it defines the GetName function asked for next.
    // After a failure in either, the state is closed here; on success it belongs to the caller.
    ScriptCall run = ScriptCall::File(state, fileName);
    if (!run.Run(0))
    {
        LogMessage("Open lua file error%s%s", run.Error().c_str(), lineEnd);
        CloseState(state);
        return nullptr;
    }
    ScriptCall getName(state, "GetName");
    if (!getName.Run(1))
    {
        LogMessage("Get Script name error%s%s", getName.Error().c_str(), lineEnd);
        CloseState(state);
        return nullptr;
    }
    constexpr size_t kMaxName = ScriptRecord::kNameBytes - 1;
    outName = getName.ResultText(0);
    // Leaves room for the terminator in the record's name field. A GetName result that isn't a
    // string arrives as empty text.
    if (outName.size() > kMaxName)
    {
        outName.resize(kMaxName);
        LogMessage("Script name cut to %zu characters: %s\n", kMaxName, outName.c_str());
    }
    return state;
}

namespace
{
// Carries three values through the single pointer lua_cpcall passes on; it points at the caller's
// data and is valid only during that call.
struct GlobalList
{
    const char* mName;
    const std::vector<void*>* mObjects;
    const char* mType;
};

int SetGlobalListProtected(lua_State* state)
{
    const auto* list = static_cast<const GlobalList*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    lua_pushstring(state, list->mName);
    lua_createtable(state, static_cast<int>(list->mObjects->size()), 0);
    int index = 1;
    for (void* object : *list->mObjects)
    {
        // A null object is stored as nil, but the index still moves on, so later objects keep
        // their positions and the list has a gap there.
        PushObject(state, object, list->mType);
        lua_rawseti(state, -2, index++);
    }
    lua_rawset(state, LUA_GLOBALSINDEX);
    return 0;
}
} // namespace

bool SetGlobalList(lua_State* state, const char* name, const std::vector<void*>& objects, const char* type)
{
    if (state == nullptr)
        return false;
    GlobalList list{name, &objects, type};
    if (lua_cpcall(state, SetGlobalListProtected, &list) != 0)
    {
        LogMessage("Script list %s could not be stored\n", name);
        // Takes the error value off again, so that the stack is as it was before the call.
        lua_pop(state, 1);
        return false;
    }
    return true;
}

void CheckCallTime(lua_State* state)
{
    // Charges no steps but still tests the clock and the stop flag. It may raise a Lua error, so
    // it must be called from inside a protected call.
    Charge(state, 0);
}

void PushObject(lua_State* state, void* object, const char* type)
{
    if (object == nullptr)
        lua_pushnil(state);
    else
        tolua_pushusertype(state, object, type);
}
} // namespace ScriptHost

int ScriptCallEntry(lua_State* state)
{
    return ScriptCall::Protected(state);
}

ScriptCall::ScriptCall(lua_State* state, const char* function)
    : mState(state), mFunction(function != nullptr ? function : "")
{
}

ScriptCall ScriptCall::File(lua_State* state, const char* fileName)
{
    // Run treats the call as a file only when mFileName isn't empty. The file name is copied,
    // whereas the function name of the other constructor is kept as a pointer and must stay valid
    // until Run is done.
    ScriptCall call(state, nullptr);
    call.mFileName = fileName != nullptr ? fileName : "";
    return call;
}

ScriptCall::Value* ScriptCall::NewArg()
{
    // An argument too many is logged and dropped; the call still goes ahead with those already
    // taken.
    if (mArgCount >= kMaxArgs)
    {
        LogMessage("ScriptCall: more than %d arguments for %s\n", kMaxArgs, mFunction);
        return nullptr;
    }
    // Field by field: a whole new Value costs a store-forwarding stall on every tick.
    Value* value = &mArgs[static_cast<size_t>(mArgCount++)];
    value->mKind = Value::Kind::Number;
    value->mNumber = 0.0;
    value->mSecond = 0.0;
    value->mText.clear();
    value->mObject = nullptr;
    value->mType = nullptr;
    return value;
}

ScriptCall& ScriptCall::AddNumber(double number)
{
    if (Value* v = NewArg())
        v->mNumber = number;
    return *this;
}

ScriptCall& ScriptCall::AddString(const char* text)
{
    if (Value* v = NewArg())
    {
        v->mKind = Value::Kind::String;
        v->mText = text != nullptr ? text : "";
    }
    return *this;
}

ScriptCall& ScriptCall::AddObject(void* object, const char* type)
{
    if (Value* v = NewArg())
    {
        v->mKind = Value::Kind::Object;
        // Only the pointer is kept, so the object must still exist when Run passes it on.
        v->mObject = object;
        v->mType = type;
    }
    return *this;
}

ScriptCall& ScriptCall::AddOwnedVector(float x, float y)
{
    if (Value* v = NewArg())
    {
        // Just the two coordinates are held here; Protected makes the vector inside Lua memory, so
        // the engine has nothing to free.
        v->mKind = Value::Kind::OwnedVector;
        v->mNumber = x;
        v->mSecond = y;
    }
    return *this;
}

// Runs inside the protected call: nothing here owns memory a Lua error could skip.
int ScriptCall::Protected(lua_State* state)
{
    auto* call = static_cast<ScriptCall*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    if (!call->mFileName.empty())
    {
        const char* text = reinterpret_cast<const char*>(call->mChunk.data());
        if (IsBinaryChunk(text, call->mChunk.size()))
            return luaL_error(state, " %s: precompiled chunks are refused", call->mFileName.c_str());
        // The "@" tells Lua that the chunk name is a file name, for its error messages. The string
        // stays on the stack during the load to keep its pointer valid and is removed afterwards,
        // leaving the compiled chunk alone.
        lua_pushfstring(state, "@%s", call->mFileName.c_str());
        if (luaL_loadbuffer(state, text, call->mChunk.size(), lua_tostring(state, -1)) != 0)
            return lua_error(state);
        lua_remove(state, 1);
    }
    else
    {
        // The same name as last time reuses its interned string: no hashing, no string table.
        const int cachedName = lua_upvalueindex(1);
        const char* cached = lua_tostring(state, cachedName);
        if (cached != nullptr && std::strcmp(cached, call->mFunction) == 0)
        {
            lua_pushvalue(state, cachedName);
        }
        else
        {
            // One copy goes into the upvalue for next time, the other stays as the key for the
            // lookup below.
            lua_pushstring(state, call->mFunction);
            lua_pushvalue(state, -1);
            lua_replace(state, cachedName);
        }
        call->mCalledName = lua_tostring(state, cachedName);
        // A raw lookup, so a metatable on the globals isn't asked. A missing function gives nil,
        // and calling it raises an ordinary error that Run reports.
        lua_rawget(state, LUA_GLOBALSINDEX);
        call->mCalledFunction = lua_topointer(state, -1);
    }
    for (int32_t a = 0; a < call->mArgCount; ++a)
    {
        const Value& arg = call->mArgs[static_cast<size_t>(a)];
        switch (arg.mKind)
        {
        case Value::Kind::Number: lua_pushnumber(state, arg.mNumber); break;
        case Value::Kind::String: lua_pushlstring(state, arg.mText.data(), arg.mText.size()); break;
        case Value::Kind::Object: ScriptHost::PushObject(state, arg.mObject, arg.mType); break;
        case Value::Kind::OwnedVector:
        {
            // A tolua box holds a pointer to the object; here the object lives in the box itself.
            struct Box
            {
                WVector2D* mPointer;
                WVector2D mValue;
            };
            auto* box = static_cast<Box*>(lua_newuserdata(state, sizeof(Box)));
            box->mValue.x = static_cast<float>(arg.mNumber);
            box->mValue.y = static_cast<float>(arg.mSecond);
            // The pointer leads into its own userdata block. That holds because Lua 5.1 doesn't
            // move a userdata once it is allocated.
            box->mPointer = &box->mValue;
            luaL_getmetatable(state, "WVector2D");
            lua_setmetatable(state, -2);
            break;
        }
        }
    }
    // Lua cuts the results or fills them up with nil to exactly this count, so each index read
    // below exists.
    lua_call(state, call->mArgCount, call->mResultCount);
    for (int32_t i = 0; i < call->mResultCount; ++i)
    {
        const int index = i + 1;
        Result& result = call->mResults[static_cast<size_t>(i)];
        result.mNumber = lua_tonumber(state, index);
        result.mBoolean = lua_toboolean(state, index) != 0;
        // Tested by exact type: a number isn't taken as text, and lua_tolstring never has to
        // convert a value in place.
        result.mIsText = lua_type(state, index) == LUA_TSTRING;
        if (result.mIsText)
        {
            size_t length = 0;
            const char* text = lua_tolstring(state, index, &length);
            result.mText.assign(text, std::min(length, kMaxText));
        }
    }
    lua_settop(state, 0);
    return 0;
}

void ScriptCall::ReadError()
{
    switch (lua_type(mState, -1))
    {
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(mState, -1, &length);
        mError.assign(text, std::min(length, kMaxText));
        break;
    }
    case LUA_TNUMBER:
    {
        char text[64];
        // Formatted by hand because lua_tolstring would allocate a string, and ReadError runs
        // outside the protected call, where a failed allocation reaches the panic handler.
        std::snprintf(text, sizeof(text), "%.14g", lua_tonumber(mState, -1));
        mError = text;
        break;
    }
    default:
        mError = std::string("(error object is a ") + luaL_typename(mState, -1) + " value)";
        break;
    }
    lua_pop(mState, 1);
}

bool ScriptCall::Run(int32_t results)
{
    mError.clear();
    // Results are reset before any of the failure returns, so a refused or failed call reads as 0,
    // false and empty text, not as the results of an earlier Run.
    mResultCount = std::clamp(results, 0, kMaxResults);
    for (int32_t i = 0; i < mResultCount; ++i)
        mResults[static_cast<size_t>(i)] = Result{};
    if (mState == nullptr)
    {
        mError = "no script state";
        return false;
    }
    if (gCall.mDepth >= gLimits.mMaxDepth)
    {
        mError = "scripts nested too deep";
        LogMessage("Script call refused: calls nested %d deep\n", gCall.mDepth);
        return false;
    }
    if (!mFileName.empty())
    {
        const void* buffer = nullptr;
        int32_t length = 0;
        const std::string path = ScriptHost::MakeScriptPath(mFileName.c_str());
        if (!ScriptHost::IsFileNameAllowed(mFileName.c_str()))
        {
            mError = " refused file name";
            return false;
        }
        if (!WFile::FileExists(path.c_str()) || WFile::LoadFile(path.c_str(), &buffer, &length) < 0 || buffer == nullptr
            || length < 0)
        {
            WFile::FreeFile(buffer);
            mError = " cannot open " + path;
            return false;
        }
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Copied into the call so that the file buffer is released before Lua runs; an error
        // raised in Protected then can't leak it.
        mChunk.assign(bytes, bytes + length);
        WFile::FreeFile(buffer);
    }

    StateInfo* info = InfoOf(mState);
    if (info->mNeedsFullGc)
    {
        // Clears out what the failed call left behind, so that the next one doesn't start right at
        // the memory cap.
        lua_gc(mState, LUA_GCCOLLECT, 0);
        info->mNeedsFullGc = false;
    }
    // Restores the full interval: an earlier call may have left it short, or at 1 after being
    // stopped.
    lua_sethook(mState, Hook, LUA_MASKCOUNT, kHookCount);
    // Only the outermost call fills the budget. A nested one goes on spending what is left, so
    // scripts can't gain time by calling each other through the engine.
    if (gCall.mDepth == 0)
    {
        gCall.mLeft = gLimits.mInstructions;
        gCall.mDeadline = Now() + gLimits.mBackstopSeconds;
        gCall.mStopped = false;
        gCall.mPrinted = 0;
        gCall.mPrintCapped = false;
    }
    ++gCall.mDepth;
    // Two values fit the stack room Lua guarantees, and neither allocates. Outside any other call
    // into this state its main thread is at its first frame, where the entry's copy stands.
    if (info->mInCall == 0 && lua_tocfunction(mState, kEntrySlot) == ScriptCallEntry)
    {
        lua_pushvalue(mState, kEntrySlot);
    }
    else
    {
        lua_pushlightuserdata(mState, const_cast<char*>(&kCallEntryKey));
        lua_rawget(mState, LUA_REGISTRYINDEX);
    }
    ++info->mInCall;
    lua_pushlightuserdata(mState, this);
    const int status = lua_pcall(mState, 1, 0, 0);
    // Reached after a failure as well, since lua_pcall catches the error; both counters therefore
    // stay in step.
    --info->mInCall;
    --gCall.mDepth;
    if (mCalledFunction != nullptr)
    {
        info->mFunction = mCalledFunction;
        info->mFunctionName = mCalledName;
    }
    if (status != 0)
    {
        if (status == LUA_ERRMEM)
            info->mNeedsFullGc = true;
        // Must come before the queued closes below, because this state may be among them.
        ReadError();
    }
    mChunk.clear();
    if (gCall.mDepth == 0 && !gDeferredClose.empty())
    {
        std::vector<lua_State*> closing;
        // Taken into a local list first, so that a close that queues another state doesn't change
        // the list being walked. Once this is done, the caller may no longer use a state it had
        // asked to close.
        closing.swap(gDeferredClose);
        for (lua_State* state : closing)
            CloseNow(state);
    }
    return status == 0;
}

double ScriptCall::ResultNumber(int32_t index) const
{
    // An index outside the requested results gives 0, the same as a result that was nil.
    return index >= 0 && index < mResultCount ? mResults[static_cast<size_t>(index)].mNumber : 0.0;
}

const std::string& ScriptCall::ResultText(int32_t index) const
{
    // Gives the returned reference something lasting to point at when the index is out of range.
    static const std::string empty;
    return index >= 0 && index < mResultCount ? mResults[static_cast<size_t>(index)].mText : empty;
}

bool ScriptCall::ResultBoolean(int32_t index) const
{
    // Follows Lua's own truth rule, where the number 0 is true; a flag that a script returns as 0
    // or 1 has to be read with ResultNumber.
    return index >= 0 && index < mResultCount && mResults[static_cast<size_t>(index)].mBoolean;
}
