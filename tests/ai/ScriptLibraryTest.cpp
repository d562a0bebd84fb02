// The library functions a sandboxed script state offers in place of Lua's own: they answer as
// scripts expect, refuse what they must with an error the host reports, leave the state's stack
// as they found it, and pay for the work they do in C before doing it.
#include "source/ai/ScriptHost.h"
#include "tests/ai/ScriptTestSupport.h"
#include "tests/kit/TestFiles.h"

#include "corvalib/Crypto/WRandom.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace
{
class ScriptLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::copy(gRandomState, gRandomState + kRandomStateWords, mRandomState.begin());
        mRandomIndex = gRandomIndex;
        RandomSeed(7);
        mState = ScriptHost::NewState();
        ASSERT_NE(mState, nullptr);
    }
    void TearDown() override
    {
        if (mState != nullptr)
            ScriptHost::CloseState(mState);
        std::copy(mRandomState.begin(), mRandomState.end(), gRandomState);
        gRandomIndex = mRandomIndex;
    }
    // Loads `source` as the state's script file.
    void Load(const std::string& source)
    {
        WriteScript("library.lua", source);
        ASSERT_TRUE(ScriptCall::File(mState, "library.lua").Run(0));
    }

    ScopedScriptLimits mLimits;
    lua_State* mState = nullptr;
    std::array<uint32_t, kRandomStateWords> mRandomState{};
    int mRandomIndex = 0;
};

struct LibraryCase
{
    const char* mName;
    const char* mBody;    // the body of Run, which returns a text
    const char* mAnswer;  // what Run returns; null when the call must fail
    const char* mError;   // part of the error when it fails
};

const LibraryCase kLibraryCases[] = {
    {"loadstring compiles source text", "return tostring(loadstring('return 1 + 2')())", "3", nullptr},
    {"loadstring answers a syntax error with nil and the message",
     "local f, e = loadstring('return +') return tostring(f) .. ' ' .. tostring(e ~= nil)", "nil true", nullptr},
    {"load gathers a reader's pieces",
     "local p = {'return ', '4'} local i = 0 return tostring(load(function() i = i + 1 return p[i] end)())", "4",
     nullptr},
    {"load refuses a reader that gives no text", "load(function() return {} end)", nullptr,
     "reader function must return a string"},
    {"table.sort orders a small table", "local t = {3, 1, 2} table.sort(t) return table.concat(t, ',')", "1,2,3",
     nullptr},
    {"table.sort takes an order", "local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) "
                                  "return table.concat(t, ',')",
     "3,2,1", nullptr},
    {"table.sort of a huge table is charged before it runs", "table.sort(big) return 'sorted'", nullptr,
     "instruction budget or time spent"},
    {"xpcall hands back every result on success",
     "return table.concat({tostring(select('#', xpcall(function() return 1, 2 end, print))), "
     "tostring(select(3, xpcall(function() return 1, 2 end, print)))}, ' ')",
     "3 2", nullptr},
    {"xpcall gives an error to its handler", "return tostring(select(2, xpcall(function() error('x', 0) end, "
                                             "function(m) return 'handled ' .. m end)))",
     "handled x", nullptr},
    {"a number thrown is reported as that number", "error(42)", nullptr, "42"},
    {"collectgarbage counts the state's kilobytes",
     "local k = collectgarbage('count') return tostring(k > 1 and k < 16384)", "true", nullptr},
    {"math.random without bounds stays below 1",
     "for i = 1, 200 do local r = math.random() if r < 0 or r >= 1 then return 'out ' .. r end end return 'in'", "in",
     nullptr},
    {"math.random with an upper bound covers 1 to it",
     "local seen = {} for i = 1, 400 do local r = math.random(4) if r ~= math.floor(r) or r < 1 or r > 4 then "
     "return 'out ' .. r end seen[r] = true end return tostring(#seen)",
     "4", nullptr},
    {"math.random with both bounds covers them", "local seen = {} for i = 1, 400 do local r = math.random(-2, 1) "
                                                 "if r < -2 or r > 1 then return 'out ' .. r end seen[r + 3] = true "
                                                 "end return tostring(#seen)",
     "4", nullptr},
    {"math.random refuses an empty interval", "math.random(0)", nullptr, "interval is empty"},
    {"math.random refuses reversed bounds", "math.random(5, 1)", nullptr, "interval is empty"},
    {"math.random refuses a third number", "math.random(1, 2, 3)", nullptr, "wrong number of arguments"},
    {"string.rep repeats", "return ('ab'):rep(3) .. '|' .. (''):rep(5) .. '|' .. ('x'):rep(0)", "ababab||", nullptr},
    // The copying loop runs once a round, text or none: an empty text repeated two hundred
    // million times is work in C all the same.
    {"string.rep of an empty text is charged by its rounds", "return #(''):rep(2^28)", nullptr,
     "instruction budget or time spent"},
    {"a plain find on small texts answers", "return tostring(('a+b*c'):find('b*', 1, true))", "3", nullptr},
    {"a plain find of a text with pattern characters is no pattern",
     "return tostring((('x'):rep(10000) .. 'a*'):find('a*', 1, true))", "10001", nullptr},
    {"a plain find that compares too long is refused",
     "local s = ('a'):rep(4e5) return tostring(s:find(('a'):rep(2e5) .. 'b', 1, true))", nullptr,
     "pattern too costly"},
    {"a literal pattern on small texts answers", "return ('hello world'):match('world')", "world", nullptr},
    {"a literal pattern that compares too long is refused",
     "local s = ('a'):rep(4e4) return tostring(s:match(('a'):rep(2e4) .. 'b'))", nullptr, "pattern too costly"},
    {"a literal gsub that compares too long is refused",
     "local s = ('a'):rep(4e4) return tostring(select(2, s:gsub(('a'):rep(2e4) .. 'b', '')))", nullptr,
     "pattern too costly"},
};

TEST_F(ScriptLibraryTest, LibraryCallsAnswerOrFailCleanly)
{
    std::string source = "big = {} for i = 1, 100000 do big[i] = 100000 - i end\n";
    for (size_t i = 0; i < std::size(kLibraryCases); ++i)
        source += "function Run" + std::to_string(i) + "() " + kLibraryCases[i].mBody + " end\n";
    Load(source);
    const int top = lua_gettop(mState);
    for (size_t i = 0; i < std::size(kLibraryCases); ++i)
    {
        const LibraryCase& c = kLibraryCases[i];
        SCOPED_TRACE(c.mName);
        const std::string function = "Run" + std::to_string(i);
        ScriptCall call(mState, function.c_str());
        const bool ran = call.Run(1);
        if (c.mAnswer != nullptr)
        {
            EXPECT_TRUE(ran) << call.Error();
            EXPECT_EQ(call.ResultText(0), c.mAnswer);
        }
        else
        {
            EXPECT_FALSE(ran);
            EXPECT_NE(call.Error().find(c.mError), std::string::npos) << call.Error();
        }
        EXPECT_EQ(lua_gettop(mState), top) << "the call left values on the state's stack";
    }
}

// A seeded battle repeats on every machine: math.random draws from the battle's generator, and
// a script cannot seed it.
TEST_F(ScriptLibraryTest, RandomNumbersComeFromTheBattlesGeneratorWhateverTheScriptSeeds)
{
    Load("function Draw() math.randomseed(12345) return math.random(1000000) end");
    std::array<uint32_t, kRandomStateWords> state{};
    std::copy(gRandomState, gRandomState + kRandomStateWords, state.begin());
    const int index = gRandomIndex;
    const double first = ScriptNumberAnswer(mState, "Draw");
    const double second = ScriptNumberAnswer(mState, "Draw");
    std::copy(state.begin(), state.end(), gRandomState);
    gRandomIndex = index;
    const double expectFirst = std::floor(static_cast<double>(RandomInt()) / 4294967296.0 * 1000000.0) + 1.0;
    const double expectSecond = std::floor(static_cast<double>(RandomInt()) / 4294967296.0 * 1000000.0) + 1.0;
    EXPECT_EQ(first, expectFirst);
    EXPECT_EQ(second, expectSecond);
}

// A pattern call may take a good part of a second in C, and the instruction count looks at the
// clock only once in a thousand instructions: a loop of allowed calls stops at its first call
// after the call's time is up, not hundreds of calls later.
double gPatternSeconds = 0.0;
double PatternClock()
{
    gPatternSeconds += 0.25;
    return gPatternSeconds;
}

TEST_F(ScriptLibraryTest, ALoopOfPatternCallsStopsOnceTheCallsTimeIsUp)
{
    ScriptLimits generous = ScriptHost::GetLimits();
    generous.mInstructions = int64_t{1} << 40;
    ScriptHost::SetLimits(generous);
    Load("calls = 0\n"
         "function Loop() local s = ('abc'):rep(10) while true do s:find('b', 1, true) calls = calls + 1 end end\n"
         "function Calls() return calls end\n");
    gPatternSeconds = 0.0;
    ScriptHost::SetClock(PatternClock);
    ScriptCall loop(mState, "Loop");
    EXPECT_FALSE(loop.Run(0));
    EXPECT_NE(loop.Error().find("instruction budget or time spent"), std::string::npos) << loop.Error();
    // The backstop is two seconds: eight readings of this clock.
    EXPECT_LE(ScriptNumberAnswer(mState, "Calls"), 10.0);
}

TEST_F(ScriptLibraryTest, PrintWritesItsValuesAsLuaShowsThemOnOneCutLine)
{
    Load("function Mixed() print(1.5, 2, true, nil, {}, 'text') end\n"
         "function Long() print(('x'):rep(600)) end\n");
    ASSERT_TRUE(ScriptCall(mState, "Mixed").Run(0));
    ASSERT_TRUE(ScriptCall(mState, "Long").Run(0));
    const std::string log = ReadLog();
    EXPECT_NE(log.find("1.5\t2\ttrue\tnil\ttable\ttext\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(511, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(log.find(std::string(512, 'x')), std::string::npos) << "a print line is cut at 511 characters";
}

// The host refuses what a call cannot carry, and says so.
TEST_F(ScriptLibraryTest, CallsWithoutAStateOrWithTooManyArgumentsAreRefusedOrCut)
{
    ScriptCall orphan(nullptr, "Run");
    EXPECT_FALSE(orphan.Run(0));
    EXPECT_EQ(orphan.Error(), "no script state");

    Load("function Count(...) return select('#', ...), select(4, ...) end");
    ScriptCall many(mState, "Count");
    many.AddNumber(1).AddNumber(2).AddNumber(3).AddNumber(4).AddNumber(5);
    ASSERT_TRUE(many.Run(2)) << many.Error();
    EXPECT_EQ(many.ResultNumber(0), 4.0);
    EXPECT_EQ(many.ResultNumber(1), 4.0);
    EXPECT_NE(ReadLog().find("ScriptCall: more than 4 arguments for Count"), std::string::npos);
}
} // namespace
