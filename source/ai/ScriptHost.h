#pragma once
// The script host: makes the Lua 5.1 state of every unit and building script, sandboxed alike,
// and makes every call into one. Scripts come with the data, so none of them may stop a battle:
//  - a state opens base (with coroutine), string, table and math only; nothing reaches files,
//    processes, the debugger, binary chunks, finalizers or the binding library's own table;
//  - one engine call (nested calls into other states included) has an instruction budget; once
//    spent, every further instruction fails, so pcall, xpcall, coroutine.resume and callbacks
//    cannot catch the failure and go on; a wall-clock backstop stops single expensive steps;
//  - each state has a memory cap; work done in C (patterns, string.rep, table.insert/remove,
//    table.sort) is checked or charged before it runs;
//  - calls nest at most kMaxDepth deep;
//  - the host pushes arguments, reads results and reads globals inside a protected call, raw.
// Main thread only.
#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

struct ScriptLimits
{
    int64_t mInstructions = 1000000;             // per engine call, nested calls included
    size_t mMemoryBytes = 16u * 1024u * 1024u;   // per state
    double mBackstopSeconds = 2.0;               // wall-clock time per engine call
    int32_t mMaxDepth = 16;                      // calls into scripts running at once
    size_t mPrintBytes = 64u * 1024u;            // print output per engine call
    int32_t mMaxScripts = 32;                    // scripts one unit or building may hold
};

namespace ScriptHost
{
// Seconds on a steady clock; tests inject their own.
using Clock = double (*)();

const ScriptLimits& GetLimits();
void SetLimits(const ScriptLimits& limits);
Clock GetClock();
void SetClock(Clock clock);   // null: the steady clock

// A new sandboxed state; null (logged) when Lua cannot make one.
lua_State* NewState();
// Closes the state now, or when the outermost call running in it has returned.
void CloseState(lua_State* state);
// Bytes the state holds now.
size_t GetMemoryUsed(lua_State* state);
// Calls into scripts running now.
int32_t GetDepth();
// Addresses of memory the next call into the state will read first (the state itself, its call
// entry, its globals, the function called last): up to `capacity`, their count returned. Only
// for prefetching: they may be stale by then.
int32_t CollectWarmLines(lua_State* state, const void** out, int32_t capacity);

// A script file name is a plain relative name: not empty, not absolute, no "..", at most
// kMaxFileName characters. Refusals are logged.
constexpr size_t kMaxFileName = 124;
bool IsFileNameAllowed(const char* fileName);
// The file's path in the working folder ("./" + name, whichever separator the caller formats).
std::string MakeScriptPath(const char* fileName);

// The first steps of adding a script: the file name checked, a new state, the file loaded and
// run, its GetName called. Failures are logged as "Open lua file error%s" and "Get Script name
// error%s" followed by `lineEnd`; null then. The name is cut to a script record's field.
lua_State* OpenNamedScript(const char* fileName, const char* lineEnd, std::string& outName);
// Sets the global `name` to the list {1 = objects[0], ...} of `type` objects, protected; false
// (logged) when Lua fails.
bool SetGlobalList(lua_State* state, const char* name, const std::vector<void*>& objects, const char* type);
// Pushes a `type` object (a bound engine type) for `object`; inside a protected call only.
void PushObject(lua_State* state, void* object, const char* type);
// Inside a call, before library work done in C (which the instruction count does not see):
// raises the script's stop error when the call's time is up.
void CheckCallTime(lua_State* state);
} // namespace ScriptHost

// One protected call into a script state: a global function by name, or a script file to load
// and run. Arguments are kept until Run, results after it.
class ScriptCall;
int ScriptCallEntry(lua_State* state);

class ScriptCall
{
    friend int ScriptCallEntry(lua_State* state);

public:
    static constexpr size_t kMaxText = 4096;   // result and error texts are cut to this
    static constexpr int32_t kMaxArgs = 4;
    static constexpr int32_t kMaxResults = 5;

    // `function` must outlive the call (the protocol's names are literals).
    ScriptCall(lua_State* state, const char* function);
    // Loads the script file (text only; precompiled chunks are refused) and runs it.
    static ScriptCall File(lua_State* state, const char* fileName);

    ScriptCall& AddNumber(double value);
    ScriptCall& AddString(const char* text);
    ScriptCall& AddObject(void* object, const char* type);
    // A point the script owns (freed with it, not with the engine).
    ScriptCall& AddOwnedVector(float x, float y);

    // Runs with `results` (at most kMaxResults) results; false with Error() set when the call failed or was refused.
    bool Run(int32_t results);

    const std::string& Error() const { return mError; }
    double ResultNumber(int32_t index) const;
    const std::string& ResultText(int32_t index) const;   // "" for a value that is no text
    bool ResultBoolean(int32_t index) const;

private:
    struct Value
    {
        enum class Kind { Number, String, Object, OwnedVector } mKind = Kind::Number;
        double mNumber = 0.0;
        double mSecond = 0.0;
        std::string mText;
        void* mObject = nullptr;
        const char* mType = nullptr;
    };
    struct Result
    {
        double mNumber = 0.0;
        bool mBoolean = false;
        bool mIsText = false;
        std::string mText;
    };

    static int Protected(lua_State* state);
    void ReadError();

    // Adds an argument slot; null (logged) past kMaxArgs.
    Value* NewArg();

    // Fixed slots: a call allocates nothing for its arguments and results (every unit ticks).
    lua_State* mState = nullptr;
    const char* mFunction = "";
    std::string mFileName;                   // set: load and run this file
    std::vector<uint8_t> mChunk;             // the file's bytes while it loads
    std::array<Value, kMaxArgs> mArgs;
    int32_t mArgCount = 0;
    std::array<Result, kMaxResults> mResults;
    int32_t mResultCount = 0;
    std::string mError;
    const void* mCalledFunction = nullptr;   // for the state's warm lines
    const void* mCalledName = nullptr;
};
