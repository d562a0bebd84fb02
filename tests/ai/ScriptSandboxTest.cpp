// Hostile unit scripts, each run in the sample skirmish played headless: every one is refused or
// stopped with a log line, its later ticks still run, the battle reaches its end, no file is
// written, and time and memory stay bounded.
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptHost.h"
#include "source/ai/ScriptRecord.h"
#include "tests/ai/ScriptTestSupport.h"
#include "tests/kit/BattleSimHarness.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/BattleSamples.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
// mStartup and mTick are pasted into the script that the test below writes; mLogged is looked for
// anywhere in the log. mName becomes part of the gtest name, so it must be unique and made of
// letters, digits and underscores.
struct HostileCase
{
    const char* mName;
    const char* mStartup;   // Lua run by Startup (the unit is `unit`)
    const char* mTick;      // Lua run by the first two ticks
    const char* mLogged;    // what the log must hold; "" when nothing is to be logged
};

// Rows reach the game through `unit`, which the script's Startup sets before mStartup runs. A row
// with an empty mLogged, such as GlobalsMetatable, asks only that the battle, the files, time and
// memory come through.
const HostileCase kHostileCases[] = {
    // Only base, string, table and math, without the ways out of them.
    {"IoLibrary", "", "io.open('written.txt', 'w')", "attempt to index global 'io'"},
    {"OsLibrary", "", "os.execute('touch written.txt')", "attempt to index global 'os'"},
    {"Require", "", "require('io')", "attempt to call global 'require'"},
    {"PackageLoadlib", "", "package.loadlib('libc.so.6', 'system')", "attempt to index global 'package'"},
    {"Dofile", "", "dofile('hostile.lua')", "attempt to call global 'dofile'"},
    {"Loadfile", "", "loadfile('hostile.lua')", "attempt to call global 'loadfile'"},
    {"DebugLibrary", "", "debug.sethook()", "attempt to index global 'debug'"},
    {"ModuleReachingIo", "", "module('io')", "attempt to call global 'module'"},
    {"Newproxy", "", "newproxy(true)", "attempt to call global 'newproxy'"},
    {"Setfenv", "", "setfenv(0, {})", "attempt to call global 'setfenv'"},
    {"ToluaCast", "", "tolua.cast(unit, 'UnitStats')", "attempt to index global 'tolua'"},
    {"BinaryChunk", "", "assert(loadstring(string.dump(Tick)))", "precompiled chunks are refused"},
    {"BinaryChunkByReader", "",
     "local d = string.dump(Tick) assert(load(function() local p = d d = nil return p end))",
     "precompiled chunks are refused"},
    // The budget holds whatever catches the failure.
    {"EndlessLoop", "", "while true do end", "instruction budget or time spent"},
    {"PcallAroundLoop", "", "while true do pcall(function() while true do end end) end",
     "instruction budget or time spent"},
    {"XpcallLoopingHandler", "", "xpcall(function() error('x') end, function() while true do end end)",
     "instruction budget or time spent"},
    {"ResumeAroundLoop", "",
     "local co = coroutine.create(function() while true do end end) while true do coroutine.resume(co) end",
     "instruction budget or time spent"},
    {"GsubCallbackLoop", "", "while true do ('x'):rep(10):gsub('x', function() while true do end end) end",
     "instruction budget or time spent"},
    // No finalizers, no class tables.
    {"MetatableGc", "", "getmetatable(unit).__gc = function() while true do end end", "attempt to index a string value"},
    {"SetMetatableOnObject", "", "setmetatable(unit, {})", "bad argument #1 to 'setmetatable'"},
    {"ClassTable", "", "CUnitAI.GetTroopsAlive = nil", "attempt to index global 'CUnitAI'"},
    // Work in C is checked or charged.
    {"HugeRep", "", "string.rep('x', 1e9)", "string.rep: result too large"},
    {"QuadraticPattern", "", "('a'):rep(1e5):gsub('a*b', '')", "pattern too costly"},
    {"DeepPattern", "", "string.find(('a'):rep(200), ('a?'):rep(200) .. ('a'):rep(200))", "pattern too complex"},
    {"TableInsertFront", "", "local t = {} for i = 1, 1e5 do t[i] = i end while true do table.insert(t, 1, 0) end",
     "instruction budget or time spent"},
    {"CollectGarbage", "", "collectgarbage('collect')", "only \"count\" is allowed"},
    {"DoublingString", "", "local s = ('x'):rep(1e6) while true do s = s .. s end", "not enough memory"},
    {"GrowingTable", "", "local t = {} while true do t[#t + 1] = ('x'):rep(1e5) .. #t end", "not enough memory"},
    // Nesting and numbers of scripts.
    {"StartupAddsItself", "unit:AddScript('hostile.lua')", "", "calls nested 16 deep"},
    {"PingPong", "", "unit:CommandToScript('hos_tile', 0, 0, 0, true)", "calls nested 16 deep"},
    {"ManyScripts", "", "for i = 1, 40 do unit:AddScript('hostile.lua') end", "unit already holds 32 scripts"},
    // The host's own access is protected and raw.
    {"GlobalsMetatable", "setmetatable(_G, {__index = function() while true do end end, "
                         "__newindex = function() while true do end end})", "", ""},
    {"TableError", "", "error({})", "(error object is a table value)"},
    {"NilError", "", "error(nil)", "(error object is a nil value)"},
    // Texts and numbers from scripts.
    {"PrintFlood", "", "for i = 1, 1e4 do print(('p'):rep(1000)) end", "Script print output capped"},
    {"NilFileName", "", "unit:AddScript(nil)", "Script file name refused: empty"},
    {"NilRemoval", "", "unit:RemoveScript(nil)", "RemoveScript refused: no name"},
    {"WildNumbers", "", "unit:RequestPickLocation(0/0, 1e309, -1e309, 0/0, true) unit.ScriptTeam = -1e300 "
                       "unit:FireProjectileAtUnit(unit, 0/0, 1e309, 0/0, 0, -1e309) "
                       "unit:GetCardInfo().Damage[1] = 0/0 unit:ScriptClientEffect(1e20, 0/0, -1e309, 1, 2, 3)", ""},
    {"HugeTexts", "", "unit:ScriptClientText(('x'):rep(1e6), ('y'):rep(1e6), 1e300) "
                     "unit:CommandToScript(('n'):rep(1e6), 0/0, 1, 2, false)", ""},
};

// gtest finds this by the argument's type and prints the case by name; without it a failure would
// show the raw bytes of four pointers.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.mName;
}

// The log is left out because the host writes it during play. A sorted set makes two listings
// comparable whatever order the folder is walked in; it holds paths, so contents are not compared.
std::set<std::filesystem::path> FilesBelow(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file() && entry.path().filename() != "log.txt")
            files.insert(entry.path());
    }
    return files;
}

class ScriptSandboxTest : public ::testing::TestWithParam<HostileCase>
{
protected:
    ScopedScriptLimits mLimits;
};

// Plays one row: the script goes on a unit of army 0 in the sample skirmish, and after the battle
// the script's own state is asked too, since it must still answer.
TEST_P(ScriptSandboxTest, TheBattleSurvivesTheScript)
{
    const HostileCase& c = GetParam();
    BattleScenario scenario;
    ASSERT_TRUE(ReadBattleScenarioFile((SampleDataFolder() / kSkirmishBattleFile).string(), scenario));
    BattleSimHarness harness;
    std::string error;
    ASSERT_TRUE(harness.Load(SampleDataFolder(), scenario, error)) << error;

    // The tick is counted before the hostile text runs, so a tick that is stopped halfway still
    // counts: ticks 1 and 2 run mTick, from 3 on only the counter moves. `ticks` exists from the
    // start, so counting does not set off the metamethods of GlobalsMetatable, which Lua calls
    // only for absent keys. ScriptToScript does something only for PingPong, where it sends the
    // same command again until the nesting limit stops it.
    WriteScript("hostile.lua", std::string("function GetName() return 'hos_tile' end\n"
                                           "function Register() return 0, 0, 0, 0, 1 end\n"
                                           "unit = nil\nticks = 0\n"
                                           "function Startup(self) unit = self\n") + c.mStartup + "\nend\n"
                                           "function Tick(dt) ticks = ticks + 1 if ticks <= 2 then\n" + c.mTick + "\nend end\n"
                                           "function Ticks() return ticks end\n"
                                           "function ScriptToScript() " + (std::string(c.mName) == "PingPong" ? c.mTick : "") + " end\n");
    // Taken after hostile.lua is written, so that the test's own file does not count as one the
    // script wrote.
    const auto before = FilesBelow(std::filesystem::current_path());
    CUnitAI* unit = harness.GetUnit(0, 0);
    ASSERT_NE(unit, nullptr);

    // Starts before AddScript, so whatever time adding the script takes counts against the bound
    // as well.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(unit->AddScript("hostile.lua"));
    const std::vector<std::string> failed = harness.Play(5.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // gtest evaluates the message only when the check fails, so front() is not reached with an
    // empty list.
    EXPECT_TRUE(failed.empty()) << failed.front();
    EXPECT_GE(harness.GetTime(), 65.0);
    if (c.mLogged[0] != 0)
    {
        EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos) << c.mName;
    }
    EXPECT_EQ(FilesBelow(std::filesystem::current_path()), before) << "a file was written";
    // Two stopped ticks at most cost two backstops; the rest of the battle is the harness's.
    EXPECT_LT(seconds, 2 * ScriptHost::GetLimits().mBackstopSeconds + 30.0);

    // Looked up by what GetName returns, not by file name. The record must still be there: a
    // stopped tick does not take the script off its unit.
    const ScriptRecord* record = unit->FindScript("hos_tile");
    ASSERT_NE(record, nullptr);
    EXPECT_LE(ScriptHost::GetMemoryUsed(record->state), ScriptHost::GetLimits().mMemoryBytes);
    // Only the first two ticks run mTick, so a count over 100 shows that the script went on being
    // called afterwards. The answer comes from running Ticks in the same state.
    EXPECT_GT(ScriptNumberAnswer(record->state, "Ticks"), 100.0) << "later ticks did not run";
}

// Names each instance after its case, as in
// Hostile/ScriptSandboxTest.TheBattleSurvivesTheScript/EndlessLoop, so that a single row can be
// run by filter.
INSTANTIATE_TEST_SUITE_P(Hostile, ScriptSandboxTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.mName); });

// A single step that does megabytes of work is stopped by the wall clock, not the count.
double gFakeSeconds = 0.0;
// Time moves only when it is read, 0.25 seconds a reading, so a backstop of two seconds is used up
// after eight readings and the test does not wait for real time.
double FakeClock()
{
    gFakeSeconds += 0.25;
    return gFakeSeconds;
}

TEST(ScriptBackstopTest, TheWallClockStopsACallTheCountWouldLetRun)
{
    ScopedScriptLimits limits;
    gFakeSeconds = 0.0;
    ScriptLimits generous = ScriptHost::GetLimits();
    // 2^50 instructions are out of reach here, so if the call stops, the clock has stopped it. The
    // int64_t keeps the shift in 64 bits, where a plain int would overflow.
    generous.mInstructions = int64_t{1} << 50;
    ScriptHost::SetLimits(generous);
    ScriptHost::SetClock(FakeClock);
    lua_State* state = ScriptHost::NewState();
    ASSERT_NE(state, nullptr);
    WriteScript("slow.lua", "function Slow() while true do end end");
    ASSERT_TRUE(ScriptCall::File(state, "slow.lua").Run(0));
    ScriptCall slow(state, "Slow");
    EXPECT_FALSE(slow.Run(0));
    EXPECT_NE(slow.Error().find("instruction budget or time spent"), std::string::npos);
    // Counts the readings since the reset, any made while loading the file included. With a
    // two-second backstop the bound is 2 * 2 + 1 = 5 seconds, or 20 readings.
    EXPECT_LE(gFakeSeconds, 2 * generous.mBackstopSeconds + 1.0);
    ScriptHost::CloseState(state);
}

// Calls find the function by its name every time: a script that replaces one of its functions
// is called through the new one, and a name buffer reused for another name calls that name.
TEST(ScriptCallTest, EachCallLooksUpTheFunctionTheNameHoldsThen)
{
    lua_State* state = ScriptHost::NewState();
    ASSERT_NE(state, nullptr);
    WriteScript("renamer.lua", "trace = ''\n"
                               "function A() trace = trace .. 'a' end\n"
                               "function Tick() trace = trace .. 't' Tick = function() trace = trace .. 'T' end end\n"
                               "function Trace() return trace end\n");
    ASSERT_TRUE(ScriptCall::File(state, "renamer.lua").Run(0));
    // One buffer serves all the calls, so its address stays the same while its text changes; a
    // lookup remembered by address would call the wrong function.
    char name[8] = "Tick";
    // Tick adds t and replaces itself, A adds a, Tick now adds T, A adds a, Ticks does not exist
    // and adds nothing, Tick adds T: taTaT. Ticks differs from Tick by one letter, so a match on
    // the beginning alone would show.
    for (const char* next : {"Tick", "A", "Tick", "A", "Ticks", "Tick"})
    {
        std::snprintf(name, sizeof(name), "%s", next);
        ScriptCall call(state, name);
        EXPECT_EQ(call.Run(0), std::strcmp(next, "Ticks") != 0) << next;
    }
    EXPECT_EQ(ScriptAnswer(state, "Trace"), "taTaT");
    ScriptHost::CloseState(state);
}

TEST(ScriptCallTest, WarmLinesStayWithinTheirRoomAndNameTheState)
{
    lua_State* state = ScriptHost::NewState();
    ASSERT_NE(state, nullptr);
    WriteScript("warm.lua", "function Tick() end");
    ASSERT_TRUE(ScriptCall::File(state, "warm.lua").Run(0));
    ASSERT_TRUE(ScriptCall(state, "Tick").Run(0));
    const void* lines[64] = {};
    const int32_t count = ScriptHost::CollectWarmLines(state, lines, 64);
    ASSERT_GT(count, 0);
    // Fewer than the room given, so the list was not cut and the state's own address can be
    // expected in it.
    ASSERT_LT(count, 64);
    EXPECT_NE(std::find(lines, lines + count, static_cast<const void*>(state)), lines + count);
    EXPECT_EQ(std::count(lines, lines + count, nullptr), 0);
    // Three slots, but room for only two is offered: the third must stay null, which shows that
    // nothing is written past the given count.
    const void* few[3] = {};
    EXPECT_EQ(ScriptHost::CollectWarmLines(state, few, 2), 2);
    EXPECT_EQ(few[2], nullptr);
    EXPECT_EQ(ScriptHost::CollectWarmLines(nullptr, lines, 64), 0);
    ScriptHost::CloseState(state);
}
} // namespace

namespace
{
// A script that moves its unit by random steps: two runs from the battle's seed trace alike.
std::vector<std::string> PlayRandomWalker()
{
    BattleScenario scenario;
    EXPECT_TRUE(ReadBattleScenarioFile((SampleDataFolder() / kSkirmishBattleFile).string(), scenario));
    BattleSimHarness harness;
    std::string error;
    EXPECT_TRUE(harness.Load(SampleDataFolder(), scenario, error)) << error;
    // Each tick draws a whole number from -20 to 20 and adds it to y, so the walk depends on the
    // whole sequence of draws and not on one of them.
    WriteScript("walker.lua", "function GetName() return 'walker' end\n"
                              "function Register() return 0, 0, 0, 0, 1 end\n"
                              "function Startup(self) unit = self end\n"
                              "function Tick() local p = unit:ScriptGetPos() p.y = p.y + math.random(-20, 20) end\n");
    CUnitAI* unit = harness.GetUnit(0, 1);
    EXPECT_NE(unit, nullptr);
    // An empty trace marks a run that did not start; the test asks for a filled one first, as two
    // empty traces would compare equal.
    if (unit == nullptr || !unit->AddScript("walker.lua"))
        return {};
    harness.RunUntil(20.0);
    return harness.GetTrace();
}

TEST(ScriptDeterminismTest, TwoSeededRunsWithARandomScriptTraceAlike)
{
    const std::vector<std::string> first = PlayRandomWalker();
    const std::vector<std::string> second = PlayRandomWalker();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}
} // namespace

namespace
{
TEST(SkirmishScriptTest, TheSpellUnitCarriesItsCardsSpecialScript)
{
    BattleScenario scenario;
    ASSERT_TRUE(ReadBattleScenarioFile((SampleDataFolder() / kSkirmishBattleFile).string(), scenario));
    BattleSimHarness harness;
    std::string error;
    ASSERT_TRUE(harness.Load(SampleDataFolder(), scenario, error)) << error;
    CUnitAI* spell = harness.GetUnit(0, 3);
    ASSERT_NE(spell, nullptr);
    ASSERT_NE(spell->FindScript("fireball"), nullptr);
    ASSERT_TRUE(spell->HasSpecialScript());
    harness.RunUntil(3.0);

    // Both start at -1, which the checks below do not accept, so a GetCooldown that wrote nothing
    // would be noticed. Before the pick 0 of 45 remain, meaning ready.
    float remaining = -1.0f;
    float total = -1.0f;
    spell->GetCooldown(remaining, total);
    EXPECT_EQ(remaining, 0.0f);
    EXPECT_EQ(total, 45.0f);
    char text[32] = {};
    spell->GetDisplayText(text, sizeof(text));
    EXPECT_STREQ(text, "Fireball");
    // The pick lands: the blast shows there and the server hears of it.
    const size_t sentBefore = harness.GetClient().mSent.size();
    // One pick must send exactly one message; it is counted against the number sent before, as the
    // first three seconds may have sent some.
    spell->LocationPicked(40000.0f, 45000.0f);
    EXPECT_EQ(harness.GetClient().mSent.size(), sentBefore + 1);
    // No time is played between the pick and this reading, so the full 45 must remain, with
    // nothing counted off yet.
    spell->GetCooldown(remaining, total);
    EXPECT_EQ(remaining, 45.0f);
}
} // namespace
