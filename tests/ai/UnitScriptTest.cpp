// Unit scripts in real script states on a battle world: admission, lists, the protocol calls,
// messages, region queries and the bindings' argument checks.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptBattleHost.h"
#include "source/ai/ScriptHost.h"
#include "source/ai/ScriptRecord.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/ai/ScriptTestSupport.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A script file: its name, its Register results and the rest of its source.
std::string Script(const std::string& name, const std::string& registered, const std::string& body = "")
{
    // The text of `registered` goes in unchecked, so a case can hand over fractions or negative
    // numbers as well as plain flags.
    return "function GetName() return '" + name + "' end\n"
           "function Register() return " + registered + " end\n" + body;
}

// Links the script host into the world for each test. The unit is made on first use, so a test can
// write script files or field others before it exists.
class UnitScriptTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        BattleWorldFixture::SetUp();
        mWorld->SetLinks({&mClient, &mDisplay, &mMode, &mHost});
    }
    void TearDown() override
    {
        // Unlinks mHost while it is still alive; as a member of this class it is destroyed before
        // the inherited world.
        mWorld->SetLinks({&mClient, &mDisplay, &mMode});
        BattleWorldFixture::TearDown();
    }
    // Makes the unit once and then returns the same one, so scripts added during a test gather on
    // a single unit and can veto or replace each other.
    CUnitAI* Unit()
    {
        if (mUnit == nullptr)
            mUnit = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
        return mUnit;
    }
    // Writes and adds a script; the result of AddScript.
    bool Add(const std::string& file, const std::string& source)
    {
        WriteScript(file, source);
        return Unit()->AddScript(file.c_str());
    }
    // Keeps the order of the list, so comparing the result also checks the order in which scripts
    // were added.
    std::vector<std::string> Names(const std::vector<ScriptRecord*>& list) const
    {
        std::vector<std::string> names;
        for (const ScriptRecord* record : list)
            names.emplace_back(record->name);
        return names;
    }
    ScopedScriptLimits mLimits;
    ScriptBattleHost mHost;
    CUnitAI* mUnit = nullptr;
};

// The first Register result puts a script in the special list and the fifth in the tick list. The
// 9 in second place has no effect on either.
TEST_F(UnitScriptTest, RegisterResultsChooseTheLists)
{
    struct Case
    {
        const char* mRegistered;
        bool mSpecial;
        bool mTicked;
    };
    const Case cases[] = {
        {"1, 0, 0, 0, 1", true, true},
        {"0, 9, 0, 0, 0", false, false},
        {"1, 0, 0, 0, 0", true, false},
        {"0, 0, 0, 0, 1", false, true},
        {"0.5, 0, 0, 0, -0.9", false, false},   // truncated to integers first
    };
    // The number makes each name unique, and because it rises, a later script is never a lower
    // level of an earlier one under the family rule tested further down.
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "reg" + std::to_string(index++);
        ASSERT_TRUE(Add(name + ".lua", Script(name, c.mRegistered))) << c.mRegistered;
        ASSERT_NE(Unit()->FindScript(name.c_str()), nullptr);
        const ScriptRecord* record = Unit()->FindScript(name.c_str());
        const auto& special = Unit()->GetSpecialScripts();
        const auto& ticked = Unit()->GetTickScripts();
        // Looks for the record's own address, so the lists must share the record that FindScript
        // returns.
        EXPECT_EQ(std::find(special.begin(), special.end(), record) != special.end(), c.mSpecial) << c.mRegistered;
        EXPECT_EQ(std::find(ticked.begin(), ticked.end(), record) != ticked.end(), c.mTicked) << c.mRegistered;
    }
}

// Extra arguments of AddScript follow the unit itself in the call to Startup, as numbers or as a
// unit.
TEST_F(UnitScriptTest, StartupGetsTheUnitAndTheExtraArguments)
{
    WriteScript("args.lua", Script("args", "0, 0, 0, 0, 0",
                                   "function Startup(self, a, b) self.ScriptTeam = (a or -1) * 100 + (b or -1) end"));
    ASSERT_TRUE(Unit()->AddScript("args.lua", 5.0, 7.0));
    // 5 * 100 + 7 = 507. An argument that got lost would count as -1: without the second the
    // result would be 499.
    EXPECT_EQ(Unit()->ScriptTeam, 507);

    // Its 4 troops tell it apart when the script asks the unit it was handed.
    CUnitAI* other = AddFieldedUnit(1, kMeleeCard, 9000.0f, 9000.0f, 4);
    WriteScript("other.lua", Script("other", "0, 0, 0, 0, 0",
                                    "function Startup(self, o) self.ScriptTeam = o:GetTroopsAlive() end"));
    ASSERT_TRUE(Unit()->AddScript("other.lua", other));
    EXPECT_EQ(Unit()->ScriptTeam, 4);
}

// Covers the steps before Register: the file name, opening and compiling, running the file's top
// level, and GetName. A failure in one of them leaves the unit without any record of the script.
TEST_F(UnitScriptTest, LoadAndNameFailuresAddNothing)
{
    struct Case
    {
        const char* mFile;
        const char* mSource;   // null: no file written
        const char* mLogged;
    };
    const Case cases[] = {
        {"missing.lua", nullptr, "Open lua file error"},
        {"syntax.lua", "function (", "Open lua file error"},
        {"throws.lua", "error('at load')", "at load"},
        {"noname.lua", "function Register() return 0,0,0,0,0 end", "Get Script name error"},
        {"../outside.lua", "", "Script file name refused: ../outside.lua"},
        {"/abs.lua", nullptr, "Script file name refused: /abs.lua"},
        {"\x1bLua.lua", "\x1bLuaQ", "Script file name refused"},
    };
    for (const Case& c : cases)
    {
        // Names with ".." or a leading escape byte are never written, since they must be refused
        // by the name alone and a file should not land outside the script folder. The null check
        // alone would not do, as these cases have a source text.
        if (c.mSource != nullptr && std::strstr(c.mFile, "..") == nullptr && c.mFile[0] != '\x1b')
            WriteScript(c.mFile, c.mSource);
        EXPECT_FALSE(Unit()->AddScript(c.mFile)) << c.mFile;
        EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos) << c.mFile;
    }
    EXPECT_TRUE(Unit()->GetScripts().empty());

    // A name of 125 characters is refused. The search uses its first 124, so a log line that cuts
    // the name there still matches.
    const std::string longName = std::string(125, 'n');
    EXPECT_FALSE(Unit()->AddScript(longName.c_str()));
    EXPECT_NE(ReadLog().find("Script file name refused: " + std::string(124, 'n')), std::string::npos);
}

// Binary Lua code is refused both as a script file and when a running script tries to load it from
// a string.
TEST_F(UnitScriptTest, PrecompiledChunksAreRefused)
{
    // The explicit length of 9 keeps the zero byte and the three bytes after it; built from the
    // bare literal, the string would end after five.
    ASSERT_TRUE(WriteWholeFile("binary.lua", std::string("\x1bLuaQ\0\x01\x04\x08", 9)));
    EXPECT_FALSE(Unit()->AddScript("binary.lua"));
    EXPECT_NE(ReadLog().find("precompiled chunks are refused"), std::string::npos);

    // string.dump makes a binary chunk inside the script, and loadstring must answer with nil and
    // a message, which Try joins into one text.
    ASSERT_TRUE(Add("dumper.lua", Script("dumper", "0,0,0,0,0",
                                          "function Try() local f, e = loadstring(string.dump(function() end)) "
                                          "return tostring(f) .. ' ' .. tostring(e) end")));
    EXPECT_EQ(ScriptAnswer(Unit()->FindScript("dumper")->state, "Try"), "nil precompiled chunks are refused");
}

// A script that fails in Register is already in the unit's main list and stays there, although
// AddScript returns false. It gets into neither the tick nor the special list, but is still asked
// about later scripts.
TEST_F(UnitScriptTest, FailingRegisterKeepsTheScriptOutOfTheOtherLists)
{
    // RequestToAddScript returns 0, which is a refusal, so the last check can show that this
    // script still has its say.
    EXPECT_FALSE(Add("badreg.lua", "function GetName() return 'badreg' end\n"
                                   "function Register() error('no') end\n"
                                   "function RequestToAddScript(n) return 0 end"));
    EXPECT_NE(ReadLog().find("Script Register Error: "), std::string::npos);
    EXPECT_EQ(Names(Unit()->GetScripts()), std::vector<std::string>{"badreg"});
    EXPECT_TRUE(Unit()->GetTickScripts().empty());
    EXPECT_TRUE(Unit()->GetSpecialScripts().empty());
    // It still vetoes.
    EXPECT_FALSE(Add("later.lua", Script("later", "0,0,0,0,0")));
}

// Startup runs after the script has been admitted, so an error in it is only logged: AddScript
// returns true and the script keeps its place in the tick list.
TEST_F(UnitScriptTest, FailingStartupIsLoggedAndTheScriptStays)
{
    EXPECT_TRUE(Add("badstart.lua", Script("badstart", "0,0,0,0,1", "function Startup() error('boom') end")));
    EXPECT_NE(ReadLog().find("AddScript Error: "), std::string::npos);
    EXPECT_NE(ReadLog().find("boom"), std::string::npos);
    EXPECT_EQ(Names(Unit()->GetTickScripts()), std::vector<std::string>{"badstart"});
}

TEST_F(UnitScriptTest, LongNamesAreCutToElevenCharacters)
{
    // The 16 letters become "abcdefghijk", and the lookup has to use that cut name.
    ASSERT_TRUE(Add("long.lua", Script("abcdefghijklmnop", "0,0,0,0,0")));
    EXPECT_NE(Unit()->FindScript("abcdefghijk"), nullptr);
    EXPECT_NE(ReadLog().find("Script name cut to 11 characters"), std::string::npos);
}

// Names here share "AB" in the middle and end in a level digit; the first letter makes no
// difference. An equal or lower level is refused, while a higher one is admitted and queues the
// old script for removal.
TEST_F(UnitScriptTest, FamilyRuleRefusesLowerLevelsAndReplacesWithHigherOnes)
{
    ASSERT_TRUE(Add("x3.lua", Script("xAB3", "0,0,0,0,1", "function ShutDown() gone = true end")));
    // Level 2 is below the 3 already there, and the next line shows that an equal level is refused
    // too.
    EXPECT_FALSE(Add("y2.lua", Script("yAB2", "0,0,0,0,0")));
    EXPECT_FALSE(Add("y3.lua", Script("yAB3", "0,0,0,0,0")));
    // Without a digit at the end the name has no level, so it is admitted and replaces nothing.
    ASSERT_TRUE(Add("z.lua", Script("zAB_", "0,0,0,0,0")));
    EXPECT_TRUE(Unit()->GetPendingRemovals().empty());
    ASSERT_TRUE(Add("y5.lua", Script("yAB5", "0,0,0,0,0")));
    // The old script is only queued at this point. Until the next tick both levels stand in the
    // list, the old one still first.
    EXPECT_EQ(Unit()->GetPendingRemovals(), std::vector<std::string>{"xAB3"});
    EXPECT_EQ(Names(Unit()->GetScripts()), (std::vector<std::string>{"xAB3", "zAB_", "yAB5"}));

    // The tick carries out the queued removal. xAB3 was the only ticked script, so the tick list
    // ends up empty.
    Unit()->TickScripts(0.1f);
    EXPECT_EQ(Names(Unit()->GetScripts()), (std::vector<std::string>{"zAB_", "yAB5"}));
    EXPECT_TRUE(Unit()->GetTickScripts().empty());
    EXPECT_TRUE(Unit()->GetPendingRemovals().empty());
}

// A new script needs the consent of those already there. Returning 0 refuses it, while an error in
// the function is logged and counts as consent, so a broken script can't lock out the others.
TEST_F(UnitScriptTest, RequestToAddScriptBlocksOnZeroAndConsentsOnError)
{
    ASSERT_TRUE(Add("err.lua", Script("err", "0,0,0,0,0", "function RequestToAddScript(n) error('odd') end")));
    ASSERT_TRUE(Add("ok.lua", Script("ok", "0,0,0,0,0")));
    EXPECT_NE(ReadLog().find("Error in check for blocked script function: "), std::string::npos);
    // Notes each name it is asked about, to show that the question reached it.
    ASSERT_TRUE(Add("block.lua", Script("block", "0,0,0,0,0",
                                         "seen = ''\nfunction RequestToAddScript(n) seen = seen .. n .. ';' return 0 end\n"
                                         "function Seen() return seen end")));
    EXPECT_FALSE(Add("a.lua", Script("a", "0,0,0,0,0")));
    EXPECT_FALSE(Add("b.lua", Script("b", "0,0,0,0,0")));
    // One question per attempt, with the name from GetName and not the file name: "a", not
    // "a.lua".
    EXPECT_EQ(ScriptAnswer(Unit()->FindScript("block")->state, "Seen"), "a;b;");
    EXPECT_EQ(Names(Unit()->GetScripts()), (std::vector<std::string>{"err", "ok", "block"}));
}

// Both scripts are in all three lists, so the removal must clear each of them. An error in
// ShutDown is logged but doesn't stop the removal.
TEST_F(UnitScriptTest, RemovalsRunShutDownAndLogAbsentNames)
{
    ASSERT_TRUE(Add("keep.lua", Script("keep", "1,0,0,0,1")));
    ASSERT_TRUE(Add("drop.lua", Script("drop", "1,0,0,0,1",
                                        "function ShutDown() error('late') end")));
    Unit()->RemoveScript("drop");
    Unit()->RemoveScript("nobody");
    // Removals wait for a tick, so the lists can be checked only after this.
    Unit()->TickScripts(0.1f);
    EXPECT_NE(ReadLog().find("RemoveScript Error: "), std::string::npos);
    EXPECT_NE(ReadLog().find("Script not found to remove! Errors"), std::string::npos);
    EXPECT_EQ(Names(Unit()->GetScripts()), std::vector<std::string>{"keep"});
    EXPECT_EQ(Names(Unit()->GetTickScripts()), std::vector<std::string>{"keep"});
    EXPECT_EQ(Names(Unit()->GetSpecialScripts()), std::vector<std::string>{"keep"});
}

// The parent adds the child in the middle of the tick. The child is in the unit's list at once,
// but its own Tick must wait for the following round.
TEST_F(UnitScriptTest, ScriptsAddedDuringATickRunFromTheNextTick)
{
    // Written before the parent is added, because the parent opens this file by name during its
    // tick.
    WriteScript("child.lua", Script("child", "0,0,0,0,1", "ticks = 0\nfunction Tick() ticks = ticks + 1 end\n"
                                                         "function Ticks() return ticks end"));
    // The `added` flag makes the parent add the child only once; otherwise it would try again on
    // the second tick.
    ASSERT_TRUE(Add("parent.lua", Script("parent", "0,0,0,0,1",
                                          "unit = nil\nfunction Startup(self) unit = self end\n"
                                          "function Tick() if not added then added = true unit:AddScript('child.lua') end end")));
    Unit()->TickScripts(0.1f);
    ASSERT_NE(Unit()->FindScript("child"), nullptr);
    // The child exists but has not run yet; the second tick brings its count to 1.
    EXPECT_EQ(ScriptNumberAnswer(Unit()->FindScript("child")->state, "Ticks"), 0.0);
    Unit()->TickScripts(0.1f);
    EXPECT_EQ(ScriptNumberAnswer(Unit()->FindScript("child")->state, "Ticks"), 1.0);
}

// A tick that adds scripts calls back into its own state (RequestToAddScript) while it runs; both
// the nested answers and the calls after the tick reach the script.
TEST_F(UnitScriptTest, ATickThatAddsScriptsIsAskedInsideItsOwnCall)
{
    // These two files are only written here. The gate script adds them itself from its Tick.
    WriteScript("blocked.lua", Script("blocked", "0,0,0,0,0"));
    WriteScript("welcome.lua", Script("welcome", "0,0,0,0,0"));
    ASSERT_TRUE(Add("gate.lua", Script("gate", "0,0,0,0,1",
                                       "asked = ''\nfunction Startup(self) unit = self end\n"
                                       "function RequestToAddScript(name) asked = asked .. name .. ';'\n"
                                       "  if name == 'blocked' then return 0 end return 1 end\n"
                                       "function Tick() unit:AddScript('blocked.lua') unit:AddScript('welcome.lua') end\n"
                                       "function Asked() return asked end")));
    Unit()->TickScripts(0.1f);
    EXPECT_EQ(Unit()->FindScript("blocked"), nullptr);
    EXPECT_NE(Unit()->FindScript("welcome"), nullptr);
    // The refusal of the first name must not end the tick: the second AddScript call still runs
    // and is asked about.
    EXPECT_EQ(ScriptAnswer(Unit()->FindScript("gate")->state, "Asked"), "blocked;welcome;");
    Unit()->TickScripts(0.1f);
    // The gate is asked about "welcome" again although that script is already on the unit, and its
    // state still works after two nested rounds.
    EXPECT_EQ(ScriptAnswer(Unit()->FindScript("gate")->state, "Asked"), "blocked;welcome;blocked;welcome;");
}

// The failing script is added first, so the good one gets its turn only if the loop carries on
// after the error.
TEST_F(UnitScriptTest, TickErrorsAreLoggedAndTheNextScriptRuns)
{
    ASSERT_TRUE(Add("bad.lua", Script("bad", "0,0,0,0,1", "function Tick() error('tick broke') end")));
    ASSERT_TRUE(Add("good.lua", Script("good", "0,0,0,0,1", "n = 0\nfunction Tick(dt) n = n + dt end\n"
                                                           "function N() return n end")));
    Unit()->TickScripts(0.25f);
    EXPECT_NE(ReadLog().find("Unit Lua Call Error: "), std::string::npos);
    // 0.25 has an exact binary form, so the sum matches without rounding. It also shows that Tick
    // receives the time step and ran once.
    EXPECT_DOUBLE_EQ(ScriptNumberAnswer(Unit()->FindScript("good")->state, "N"), 0.25);
}

// Goes through the special-script calls with a script that answers them, then switches to one that
// fails.
TEST_F(UnitScriptTest, SpecialScriptCallsReachTheSelectedScript)
{
    ASSERT_TRUE(Add("s1.lua", Script("s1", "1,0,0,0,0",
                                      "function GetCooldown() return 3, 10 end\n"
                                      "function GetDisplayText() return 'Fireball of great length' end\n"
                                      "function GetDisplayImage() return 'fire.dds' end\n"
                                      "function LocationPicked(v) got = v.x .. ',' .. v.y end\n"
                                      "function BuildingPicked(b) return true end\n"
                                      "function Got() return got end")));
    ASSERT_TRUE(Add("s2.lua", Script("s2", "1,0,0,0,0", "function GetCooldown() error('cd') end")));
    ASSERT_TRUE(Unit()->HasSpecialScript());
    float remaining = -1.0f;
    float total = -1.0f;
    Unit()->GetCooldown(remaining, total);
    EXPECT_EQ(remaining, 3.0f);
    EXPECT_EQ(total, 10.0f);
    // Eight bytes hold seven characters and the closing zero, so the long text is cut to
    // "Firebal".
    char text[8] = {};
    Unit()->GetDisplayText(text, sizeof(text));
    EXPECT_STREQ(text, "Firebal");
    char image[32] = {};
    Unit()->GetDisplayImage(image, sizeof(image));
    EXPECT_STREQ(image, "fire.dds");
    // The position arrives as an object with x and y. Lua writes whole numbers without a fraction,
    // hence "-2".
    Unit()->LocationPicked(1.5f, -2.0f);
    EXPECT_EQ(ScriptAnswer(Unit()->FindScript("s1")->state, "Got"), "1.5,-2");
    BUILDING building;
    EXPECT_TRUE(Unit()->BuildingPicked(&building));

    // From here on the calls go to s2, whose GetCooldown raises an error and which has no
    // BuildingPicked.
    Unit()->NextSpecialScript();
    // Resets the values left by s1; otherwise its 3 would still be there and could not be told
    // from an answer.
    remaining = total = -1.0f;
    Unit()->GetCooldown(remaining, total);
    EXPECT_EQ(remaining, -1.0f);
    EXPECT_NE(ReadLog().find("Get Cooldown error: "), std::string::npos);
    EXPECT_FALSE(Unit()->BuildingPicked(&building));
    EXPECT_NE(ReadLog().find("ScriptBuildingPicked error: "), std::string::npos);
    // A step past the last special script wraps round to index 0.
    Unit()->NextSpecialScript();
    EXPECT_EQ(Unit()->GetCurSpecial(), 0);
}

// While a special script is selected, its remaining cooldown decides and the unit's own is
// ignored. Zero or less means ready.
TEST_F(UnitScriptTest, ASpecialScriptsCooldownDecidesWhetherTheSpecialIsReady)
{
    ASSERT_TRUE(Add("cd.lua", Script("cd", "1,0,0,0,0",
                                     "left = 2\nfunction GetCooldown() return left, 10 end\n"
                                     "function Set(v) left = v end")));
    struct Case
    {
        double mScriptCooldown;
        float mUnitCooldown;  // not the one that counts while the script is there
        bool mReady;
    };
    // The second case is ready in spite of a unit cooldown of 5. The last catches a cut to an
    // integer: 0.01 would become 0 and count as ready.
    const Case cases[] = {{2.0, 0.0f, false}, {0.0, 5.0f, true}, {-1.0, 0.0f, true}, {0.01, 0.0f, false}};
    lua_State* state = Unit()->FindScript("cd")->state;
    for (const Case& c : cases)
    {
        // Changes the cooldown inside the script's own state, so that one script can serve all the
        // cases.
        ScriptCall set(state, "Set");
        set.AddNumber(c.mScriptCooldown);
        ASSERT_TRUE(set.Run(0));
        Unit()->SetSpecialCooldown(c.mUnitCooldown);
        EXPECT_EQ(Unit()->IsSpecialReady(), c.mReady) << c.mScriptCooldown;
    }
}

// The last argument picks the function: true calls ScriptToScript and false calls ServerToClient,
// each with the three numbers in order.
TEST_F(UnitScriptTest, CommandToScriptChoosesTheFunctionByItsOrigin)
{
    ASSERT_TRUE(Add("cmd.lua", Script("cmd", "0,0,0,0,0",
                                       "log = ''\nfunction ScriptToScript(a, b, c) log = log .. 'S' .. a .. b .. c end\n"
                                       "function ServerToClient(a, b, c) log = log .. 'C' .. a .. b .. c end\n"
                                       "function Log() return log end")));
    Unit()->CommandToScript("cmd", 1, 2, 3, true);
    Unit()->CommandToScript("cmd", 4, 5, 6, false);
    // The unit has no script of this name, so the log kept by "cmd" must not gain an entry.
    Unit()->CommandToScript("absent", 7, 8, 9, true);
    EXPECT_EQ(ScriptAnswer(Unit()->FindScript("cmd")->state, "Log"), "S123C456");
}

// Compares the sent message byte by byte, so a change to the layout, a field width or the padding
// shows up here.
TEST_F(UnitScriptTest, ScriptToScriptSendsTheExactMessage)
{
    ASSERT_TRUE(Add("msg.lua", Script("msg", "0,0,0,0,0",
                                       "function Startup(self) self:ScriptToScript('abcdefghij', 1) end")));
    const std::vector<uint8_t>& sent = LastSent();
    ASSERT_EQ(sent.size(), 36u);
    // Starts from zeros, so bytes not filled in below must be sent as zero. These are 16 to 19
    // after the name and 28 to 35 after the single number.
    std::vector<uint8_t> expected(36, 0);
    const uint32_t id = 2097;
    std::memcpy(expected.data(), &id, 4);
    // Both indices travel as 16-bit numbers, side by side in bytes 4 to 7.
    const int16_t army = static_cast<int16_t>(Unit()->GetArmyIndex());
    const int16_t unit = static_cast<int16_t>(Unit()->GetUnitIndex());
    std::memcpy(expected.data() + 4, &army, 2);
    std::memcpy(expected.data() + 6, &unit, 2);
    // The ten-letter name is cut to eight, which fill bytes 8 to 15 with no room for a closing
    // zero.
    std::memcpy(expected.data() + 8, "abcdefgh", 8);
    const uint32_t kind = 6;
    std::memcpy(expected.data() + 20, &kind, 4);
    // The one number the script passed; the numbers it left out are not filled with leftovers.
    const int32_t a = 1;
    std::memcpy(expected.data() + 24, &a, 4);
    EXPECT_EQ(sent, expected);
}

// Each script may add one line to the hover text, in the order the scripts were added. A text of
// one character adds nothing, not even an empty line, and an error is logged without stopping the
// rest.
TEST_F(UnitScriptTest, HoverTextsAreWideLinesOfTwoOrMoreCharacters)
{
    // The script returns UTF-8. The literal is split before "cke" because c is a hex digit and
    // would be read as part of the \xBC escape.
    ASSERT_TRUE(Add("h1.lua", Script("h1", "0,0,0,0,0", "function GetHoverText() return 'Br\xC3\xBC" "cke \xE2\x82\xAC' end")));
    ASSERT_TRUE(Add("h2.lua", Script("h2", "0,0,0,0,0", "function GetHoverText() return 'x' end")));
    ASSERT_TRUE(Add("h3.lua", Script("h3", "0,0,0,0,0", "function GetHoverText() error('hover') end")));
    ASSERT_TRUE(Add("h4.lua", Script("h4", "0,0,0,0,0", "function GetHoverText() return 'ok' end")));
    // Begins with text of its own to show that the call appends and doesn't overwrite.
    std::u16string text = u"start\n";
    mHost.AppendUnitHoverText(*Unit(), text);
    EXPECT_EQ(text, u"start\nBr\u00FCcke \u20AC\nok\n");
    EXPECT_NE(ReadLog().find("Get Hover Text error "), std::string::npos);
}

// Startup writes through the bindings into the unit's own data, including values that don't fit,
// and the checks show what each field makes of them.
TEST_F(UnitScriptTest, BoundFieldsTakeScriptValuesThroughOneConversion)
{
    ASSERT_TRUE(Add("fields.lua", Script("fields", "0,0,0,0,0",
                                          "function Startup(self)\n"
                                          "  self.ScriptName = 'ABCDEF'\n"
                                          "  self.ScriptTeam = 0/0\n"
                                          "  self.mAiStats.AttackRating = 12.5\n"
                                          "  local p = self:ScriptGetPos() p.x = 1234\n"
                                          "  self:GetCardInfo().Fatigue = 1e300\n"
                                          "end")));
    // Of the six letters only four are kept, followed by the closing zero.
    EXPECT_STREQ(Unit()->ScriptName, "ABCD");
    // 0/0 is not a number in Lua, and an integer field takes it as 0.
    EXPECT_EQ(Unit()->ScriptTeam, 0);
    EXPECT_EQ(Unit()->GetStats().attackRating, 12.5f);
    // ScriptGetPos hands out the live position and not a copy, so setting p.x moves the unit.
    EXPECT_EQ(Unit()->GetPosition()[0], 1234.0f);
    // int64 saturation, then the low 32 bits.
    EXPECT_EQ(Unit()->GetCardDef()->Fatigue, -1);
}

// Wrong use of a binding must end in a Lua error that the script can catch. `catch` runs the call
// under pcall and returns the message as text, so the C++ side can search it.
TEST_F(UnitScriptTest, BindingsReportArgumentAndTypeErrors)
{
    ASSERT_TRUE(Add("errs.lua", Script("errs", "0,0,0,0,0",
                                        "unit = nil\nfunction Startup(self) unit = self end\n"
                                        "local function catch(f) local ok, e = pcall(f) return tostring(e) end\n"
                                        "function BadArgument() return catch(function() unit:AddScript(5, 6, 7, 8) end) end\n"
                                        "function BadSelf() return catch(function() unit.AddScript(nil, 'x') end) end\n"
                                        "function BadAssignment() return catch(function() unit.ScriptTeam = 'many' end) end\n"
                                        "function BadIndex() return catch(function() return unit:GetCardInfo().Damage[2] end) end\n"
                                        "function NilString() return catch(function() unit:RemoveScript(nil) end) end\n"
                                        "function NilName() return catch(function() unit.ScriptName = nil end) end\n")));
    lua_State* state = Unit()->FindScript("errs")->state;
    // Looks for a part of the message only, because Lua and the binding may add text around it,
    // such as the place of the error.
    EXPECT_NE(ScriptAnswer(state, "BadArgument").find("error in function 'AddScript'"), std::string::npos)
        << ScriptAnswer(state, "BadArgument");
    // Calling with a dot passes nil where the unit should be, which is reported differently from a
    // bad argument.
    EXPECT_NE(ScriptAnswer(state, "BadSelf").find("invalid 'self' in function 'AddScript'"), std::string::npos)
        << ScriptAnswer(state, "BadSelf");
    EXPECT_NE(ScriptAnswer(state, "BadAssignment").find("invalid type in variable assignment."), std::string::npos)
        << ScriptAnswer(state, "BadAssignment");
    // Nil is refused when assigned to a text field, although it gets through as a text argument in
    // the next check.
    EXPECT_NE(ScriptAnswer(state, "NilName").find("invalid type in variable assignment."), std::string::npos);
    EXPECT_NE(ScriptAnswer(state, "BadIndex").find("array indexing out of range."), std::string::npos);
    // The bindings let nil through for a text; the unit refuses it.
    ScriptAnswer(state, "NilString");
    EXPECT_NE(ReadLog().find("RemoveScript refused: no name"), std::string::npos);
    EXPECT_TRUE(Unit()->GetPendingRemovals().empty());
}

// The asking script and the list script are two separate states: "ask" makes the query and the
// units turn up in the unitList of "list".
TEST_F(UnitScriptTest, RadiusUnitsFillsTheListScriptsTable)
{
    CUnitAI* edge = AddFieldedUnit(1, kMeleeCard, 5300.0f, 5000.0f);     // exactly 300 away
    // 301 across and 1 up is just over 301 away, beyond the radius of 3, which is 300 world units.
    // The unit at exactly 300 is inside, so the limit itself counts.
    AddFieldedUnit(1, kMeleeCard, 5301.0f, 5000.0f + 1.0f);             // just outside
    CUnitAI* near = AddFieldedUnit(1, kFlyerCard, 5100.0f, 5000.0f);
    ASSERT_TRUE(Add("list.lua", Script("list", "0,0,0,0,0",
                                        "function Count() return unitList and #unitList or -1 end\n"
                                        "function First() return unitList[1]:GetTroopsAlive() end")));
    // Without an argument `mask` is nil and Ask uses the form without a filter, so one function
    // serves both queries.
    ASSERT_TRUE(Add("ask.lua", Script("ask", "0,0,0,0,0",
                                       "unit = nil\nfunction Startup(self) unit = self end\n"
                                       "function Ask(mask) if mask then unit:RadiusUnits(5000, 5000, 3, mask, 'list') "
                                       "else unit:RadiusUnits(5000, 5000, 3, 'list') end return 0 end\n"
                                       "function AskMissing() unit:RadiusUnits(5000, 5000, 3, 'nobody') return 0 end")));
    lua_State* list = Unit()->FindScript("list")->state;
    lua_State* ask = Unit()->FindScript("ask")->state;
    EXPECT_EQ(ScriptNumberAnswer(ask, "AskMissing"), 0.0);
    // A query for an unknown list script stores nothing elsewhere: unitList still doesn't exist,
    // and Count gives -1.
    EXPECT_EQ(ScriptNumberAnswer(list, "Count"), -1.0);
    EXPECT_EQ(ScriptNumberAnswer(ask, "Ask"), 0.0);
    // The caster itself (distance 0), the flyer at 100, the unit at 300.
    EXPECT_EQ(ScriptNumberAnswer(list, "Count"), 3.0);
    (void)edge;
    (void)near;

    // Keeps only the flags that the flyer has and the caster lacks. The unit at 300 uses the
    // caster's card, so it drops out too and the filter leaves 1 of the 3.
    const uint32_t flyerBits = near->GetCardDef()->flagsTroops & ~Unit()->GetCardDef()->flagsTroops;
    // With no bit left the filter would tell nothing apart, so the test stops here.
    ASSERT_NE(flyerBits, 0u);
    ScriptCall withMask(ask, "Ask");
    withMask.AddNumber(flyerBits);
    ASSERT_TRUE(withMask.Run(1));
    EXPECT_EQ(ScriptNumberAnswer(list, "Count"), 1.0);
}
} // namespace
