// The calls a unit makes into its special script and the script-facing services of the unit:
// scripts that lack a protocol function or fail in it are logged and left as they were, and the
// unit goes on; picks, texts, region queries and troop effects reach the battle world.
#include "source/ai/BattleBuilding.h"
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
#include <lua5.1/lua.hpp>

#include <cstring>
#include <functional>
#include <string>

namespace
{
// Builds the source of a test script. The text in `registered` is pasted after `return` as it
// stands, so "1, 0, 0, 0, 0" becomes five results, and `name` must not hold a single quote. `body`
// adds the functions a test needs.
std::string Script(const std::string& name, const std::string& registered, const std::string& body = "")
{
    return "function GetName() return '" + name + "' end\n"
           "function Register() return " + registered + " end\n" + body;
}

// Gives each test a melee unit of army 0 at (5000, 5000) and a world with the script host linked
// in.
class UnitScriptCallsTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the lines after it use mWorld and field a unit
        // in it.
        BattleWorldFixture::SetUp();
        mWorld->SetLinks({&mClient, &mDisplay, &mMode, &mHost});
        mUnit = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    }
    void TearDown() override
    {
        // The host is taken out of the links before the base tears down. mHost belongs to this
        // class and is destroyed before the inherited mWorld, which would otherwise still hold its
        // address.
        mWorld->SetLinks({&mClient, &mDisplay, &mMode});
        BattleWorldFixture::TearDown();
    }
    // The script name and the file name share one stem, so a test can add "act" and then look it
    // up with StateOf("act").
    bool Add(const std::string& name, const std::string& registered, const std::string& body = "")
    {
        WriteScript(name + ".lua", Script(name, registered, body));
        return mUnit->AddScript((name + ".lua").c_str());
    }
    // The log written since `mark` (a length of the log read earlier).
    static std::string LogSince(size_t mark) { return ReadLog().substr(mark); }
    // Gives null when the unit has no script of that name, so a test can assert on it before using
    // the state.
    lua_State* StateOf(const char* name) const
    {
        const ScriptRecord* record = mUnit->FindScript(name);
        return record != nullptr ? record->state : nullptr;
    }

    ScopedScriptLimits mLimits;
    ScriptBattleHost mHost;
    CUnitAI* mUnit = nullptr;
};

// Runs the calls against a script that defines only GetName and Register. A failed call must log
// its own line, leave the caller's buffers as they were and take back whatever it pushed on the
// script's stack.
TEST_F(UnitScriptCallsTest, SpecialCallsIntoAScriptWithoutThoseFunctionsAreLoggedAndLeaveItsStackAlone)
{
    // The leading 1 of the Register results is what makes the script a special one; without it the
    // calls would stop before they reach the script.
    ASSERT_TRUE(Add("bare", "1, 0, 0, 0, 0"));
    ASSERT_TRUE(mUnit->HasSpecialScript());
    lua_State* state = StateOf("bare");
    ASSERT_NE(state, nullptr);
    CUnitAI* other = AddFieldedUnit(1, kMeleeCard, 9000.0f, 9000.0f);
    BUILDING building;
    char text[16] = "untouched";
    struct Case
    {
        // The start of the log line the call must write; what follows it is left open.
        const char* mLogged;
        std::function<void()> mCall;
    };
    const Case cases[] = {
        {"Special Activate error: ", [&] { mUnit->SpecialActivate(false); }},
        {"Special Activate error: ", [&] { mUnit->SpecialActivate(true); }},
        {"Cancel Cast error: ", [&] { mUnit->CancelCast(); }},
        {"ScriptLocationPicked error: ", [&] { mUnit->LocationPicked(1.0f, 2.0f); }},
        {"ScriptUnitPicked error: ", [&] { mUnit->UnitPicked(other); }},
        {"ScriptBuildingPicked error: ", [&] { EXPECT_FALSE(mUnit->BuildingPicked(&building)); }},
        {"Get Cooldown error: ", [&] {
             // 7 and 8 are marks that no script returned. They must survive the failed call, so an
             // error can't be mistaken for a cooldown of zero.
             float remaining = 7.0f;
             float total = 8.0f;
             mUnit->GetCooldown(remaining, total);
             EXPECT_EQ(remaining, 7.0f);
             EXPECT_EQ(total, 8.0f);
         }},
        {"Get script display text error: ", [&] { mUnit->GetDisplayText(text, sizeof(text)); }},
        {"Get script display image error:", [&] { mUnit->GetDisplayImage(text, sizeof(text)); }},
        {"Command to script error: ", [&] { mUnit->CommandToScript("bare", 1, 2, 3, true); }},
        {"Command to script error: ", [&] { mUnit->CommandToScript("bare", 1, 2, 3, false); }},
    };
    // Measured once before all cases, so a value left behind by one case can't become the accepted
    // level for the next.
    const int top = lua_gettop(state);
    for (const Case& c : cases)
    {
        // Taken anew for each case because neighbours share a prefix: without it the second
        // SpecialActivate case would count 6 lines, 3 of them from the first.
        const size_t mark = ReadLog().size();
        // Three rounds show that a failure doesn't switch later calls off, and a single value
        // leaked per call would raise the stack by 3.
        for (int repeat = 0; repeat < 3; ++repeat)
            c.mCall();
        EXPECT_EQ(CountOf(LogSince(mark), c.mLogged), 3u) << c.mLogged;
        EXPECT_EQ(lua_gettop(state), top) << c.mLogged;
    }
    EXPECT_STREQ(text, "untouched");
    // Failing in every call doesn't cost the script its place in the unit's list.
    EXPECT_EQ(mUnit->GetScripts().size(), 1u);
}

// Two special scripts are present and only the second has the functions, so a call sent to the
// wrong one would log an error and be missing from the record.
TEST_F(UnitScriptCallsTest, ActivationsCancelAndUnitPicksReachTheSelectedSpecial)
{
    ASSERT_TRUE(Add("first", "1, 0, 0, 0, 0"));
    ASSERT_TRUE(Add("act", "1, 0, 0, 0, 0",
                    "calls = ''\n"
                    "function SpecialActivate() calls = calls .. 'A' end\n"
                    "function SecondaryActivate() calls = calls .. 'S' end\n"
                    "function CancelCast() calls = calls .. 'C' end\n"
                    "function UnitPicked(u) calls = calls .. 'U' .. u:GetTroopsAlive() end\n"
                    "function Calls() return calls end"));
    // The picked unit has 3 troops, which is the 3 in the expected "U3".
    CUnitAI* picked = AddFieldedUnit(1, kMeleeCard, 9000.0f, 9000.0f, 3);
    // The first script added is the selected one at the start, so one step moves the selection on
    // to "act".
    mUnit->NextSpecialScript();   // "act"
    mUnit->SpecialActivate(false);
    mUnit->SpecialActivate(true);
    mUnit->UnitPicked(picked);
    mUnit->CancelCast();
    // Letters come in call order: A for SpecialActivate(false), S for SpecialActivate(true), U
    // with the troop count, C for the cancel.
    EXPECT_EQ(ScriptAnswer(StateOf("act"), "Calls"), "ASU3C");
    EXPECT_EQ(ReadLog().find("error"), std::string::npos);
}

// The script has a SpecialActivate, but its Register results begin with 0. Being special depends
// on that result and not on which functions exist, so the function must not run.
TEST_F(UnitScriptCallsTest, WithoutASpecialScriptTheCallsAreRefusedWithALogLine)
{
    ASSERT_TRUE(Add("plain", "0, 0, 0, 0, 0", "function SpecialActivate() error('must not run') end"));
    ASSERT_FALSE(mUnit->HasSpecialScript());
    BUILDING building;
    float remaining = 4.0f;
    float total = 5.0f;
    char text[8] = "kept";
    const size_t mark = ReadLog().size();
    mUnit->SpecialActivate(false);
    mUnit->GetCooldown(remaining, total);
    mUnit->GetDisplayText(text, sizeof(text));
    mUnit->GetDisplayImage(text, sizeof(text));
    mUnit->UnitPicked(mUnit);
    mUnit->LocationPicked(1.0f, 1.0f);
    EXPECT_FALSE(mUnit->BuildingPicked(&building));
    // One refusal for each of the seven calls above, BuildingPicked included.
    EXPECT_EQ(CountOf(LogSince(mark), "CUnitAI: no special script at 0"), 7u);
    EXPECT_EQ(LogSince(mark).find("must not run"), std::string::npos);
    EXPECT_EQ(remaining, 4.0f);
    EXPECT_STREQ(text, "kept");
}

// Checks that a missing second number arrives in Startup as nil and not as 0. Lua counts 0 as
// true, so a filled-in 0 would give 50 instead of 49.
TEST_F(UnitScriptCallsTest, StartupWithOneNumberGetsJustThatNumber)
{
    WriteScript("one.lua", Script("one", "0, 0, 0, 0, 0",
                                  "function Startup(self, a, b) self.ScriptTeam = a * 10 + (b and 1 or 0) end"));
    // 4.9 * 10 is 49. A number cut to an integer on its way into the script would give 40.
    ASSERT_TRUE(mUnit->AddScript("one.lua", 4.9));
    EXPECT_EQ(mUnit->ScriptTeam, 49);
}

// Each query stores its matches in a global table of the named script, unitList or buildingList,
// and the test counts them there.
TEST_F(UnitScriptCallsTest, RegionQueriesFilterByTeamTypeAndArmy)
{
    CUnitAI* friendNear = AddFieldedUnit(0, kMeleeCard, 5200.0f, 5000.0f);
    CUnitAI* enemyNear = AddFieldedUnit(1, kRangedCard, 5400.0f, 5000.0f);
    (void)friendNear;
    (void)enemyNear;
    mWorld->SpawnBuilding(kHutType, 5, 6, 0, 31, 0, 0);
    mWorld->SpawnBuilding(kTowerType, 6, 5, 1, 32, 0, 0);
    // Count answers -1 when the table doesn't exist and 0 when it is empty, so "nothing found"
    // differs from "nothing stored".
    ASSERT_TRUE(Add("list", "0, 0, 0, 0, 0",
                    "function Count(name) local t = _G[name] return t and #t or -1 end"));
    lua_State* list = StateOf("list");
    // Gives -2 when the Lua call itself fails, a value Count can't return.
    auto count = [&](const char* table) {
        ScriptCall call(list, "Count");
        call.AddString(table);
        return call.Run(1) ? static_cast<int>(call.ResultNumber(0)) : -2;
    };
    struct UnitCase
    {
        const char* mName;
        // The casts to double in these queries keep a type or flag number apart from the bool team
        // argument when the overload is chosen.
        std::function<void()> mQuery;
        int mCount;
    };
    // The caster, a friend 200 away and an enemy 400 away, all within 5 (500 world units).
    const UnitCase unitCases[] = {
        {"any team", [&] { mUnit->RadiusUnits(5000, 5000, 5, "list"); }, 3},
        {"own team", [&] { mUnit->RadiusUnits(5000, 5000, 5, true, "list"); }, 2},
        {"other teams", [&] { mUnit->RadiusUnits(5000, 5000, 5, false, "list"); }, 1},
        {"ranged of any team", [&] { mUnit->RadiusUnits(5000, 5000, 5, double(CARDFLG_RANGED), "list"); }, 1},
        {"ranged of the own team", [&] { mUnit->RadiusUnits(5000, 5000, 5, double(CARDFLG_RANGED), true, "list"); }, 0},
    };
    // The count is read straight after its query because the next query replaces the list. The
    // caster counts as one of its own team, which gives 2 there, and the only ranged unit is the
    // enemy.
    for (const UnitCase& c : unitCases)
    {
        c.mQuery();
        EXPECT_EQ(count("unitList"), c.mCount) << c.mName;
    }
    // Both buildings lie 1,000 from (5000, 5000), within 10 (1,000 world units); neither army is
    // a computer army.
    const UnitCase buildingCases[] = {
        {"any", [&] { mUnit->RadiusBuildings(5000, 5000, 10, "list"); }, 2},
        {"too far", [&] { mUnit->RadiusBuildings(5000, 5000, 9, "list"); }, 0},
        {"type 0: any type", [&] { mUnit->RadiusBuildings(5000, 5000, 10, 0.0, "list"); }, 2},
        {"huts", [&] { mUnit->RadiusBuildings(5000, 5000, 10, double(kHutType), "list"); }, 1},
        {"players' armies", [&] { mUnit->RadiusBuildings(5000, 5000, 10, true, "list"); }, 2},
        {"computer armies", [&] { mUnit->RadiusBuildings(5000, 5000, 10, false, "list"); }, 0},
        {"huts of players' armies", [&] { mUnit->RadiusBuildings(5000, 5000, 10, double(kHutType), true, "list"); }, 1},
    };
    // The "too far" case follows one that found 2, so its 0 also shows that an empty answer clears
    // the old list.
    for (const UnitCase& c : buildingCases)
    {
        c.mQuery();
        EXPECT_EQ(count("buildingList"), c.mCount) << c.mName;
    }
    // A list script the unit does not have is no place to put anything.
    mUnit->RadiusBuildings(5000, 5000, 10, double(kHutType), true, "nobody");
    mUnit->RadiusUnits(5000, 5000, 5, false, "nobody");
    // The list still holds the one hut stored by the last building case.
    EXPECT_EQ(count("buildingList"), 1);
}

TEST_F(UnitScriptCallsTest, ScriptServicesReachTheHudAndTheArmy)
{
    ASSERT_TRUE(Add("svc", "0, 0, 0, 0, 0",
                    "function Startup(self) unit = self end\n"
                    "function Favour() return unit:ScriptGetGF() end\n"
                    "function Texts() unit:ScriptUpdateClientText('abcdef', 'now', 2.5) "
                    "unit:ScriptRemoveClientText('abcd') return 0 end"));
    lua_State* state = StateOf("svc");
    // The script sees 42 for 42.75: the fraction is dropped, not rounded.
    mArmies[0]->SetGodFavour(42.75f);
    EXPECT_EQ(ScriptNumberAnswer(state, "Favour"), 42.0);

    // Drops what was recorded earlier, so that the two entries counted below come from Texts
    // alone.
    mMode.mDirections.clear();
    EXPECT_EQ(ScriptNumberAnswer(state, "Texts"), 0.0);
    // A four-character literal is an int in C++, and its digits are the text's code in the record.
    // The script passes 'abcdef' when setting and 'abcd' when removing; both give this code, so
    // only the first four characters count.
    const std::string code = std::to_string('abcd');
    ASSERT_EQ(mMode.mDirections.size(), 2u);
    EXPECT_EQ(mMode.mDirections[0], "client text " + code + " kind 1 2.5 now");
    EXPECT_EQ(mMode.mDirections[1], "client text " + code + " kind 2 0 ");
}

// Builds the unit directly from a hand-made card, because the card has to name a script ID that
// the list lacks. The constructor must log this and still finish the unit with its troops.
TEST_F(UnitScriptCallsTest, ACardScriptMissingFromTheScriptListIsLoggedAndTheUnitStandsWithoutIt)
{
    CARDDEF card{};
    card.Type = 40;
    card.CPCost = 1;
    card.HitPoints = 10;
    card.flagsTroops = CARDFLG_INFANTRY;
    card.scriptID = 99;
    CUnitAI::CreateParams params;
    params.cardId = 40;
    params.troopCount = 2;
    CUnitAI unit(params, &card, mWorld.get());
    EXPECT_NE(ReadLog().find("CUnitAI: card script 99 is not in the script list"), std::string::npos);
    EXPECT_TRUE(unit.GetScripts().empty());
    EXPECT_EQ(unit.GetTroopCount(), 2);
}
} // namespace
