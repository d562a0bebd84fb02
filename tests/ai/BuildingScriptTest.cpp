// Building scripts in real script states: the lists Register chooses, chained damage, Startup's
// arguments, the interface script, the bound attack values and the bindings' errors.
#include "source/ai/CBuildingAI.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptBattleHost.h"
#include "source/ai/ScriptBuildingScripts.h"
#include "source/ai/ScriptRecord.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/ai/ScriptTestSupport.h"
#include "tests/kit/TestFiles.h"

#include "corvalib/Interface/WSpriteButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Gives a script the two functions the tests here rely on, GetName and Register. `registered` is
// pasted in as a Lua expression list, so "1, 0" becomes "return 1, 0 end". `name` lands between
// single quotes and must not hold one itself. `body` follows on its own line and may define any
// further functions or globals.
std::string BuildingScript(const std::string& name, const std::string& registered, const std::string& body = "")
{
    return "function GetName() return '" + name + "' end\n"
           "function Register() return " + registered + " end\n" + body;
}

class BuildingScriptTest : public BattleWorldFixture
{
protected:
    // The file has to be written before the host is asked to load it. The host's answer is passed
    // on so that a test can stop at a script that was not accepted.
    bool Add(const std::string& file, const std::string& source)
    {
        WriteScript(file, source);
        return mHost.AddBuildingScript(mAi, file.c_str());
    }
    bool InList(const std::vector<ScriptRecord*>& list, const char* name) const
    {
        for (const ScriptRecord* record : list)
            if (std::string(record->name) == name)
                return true;
        return false;
    }
    // Members are destroyed in reverse order: the building goes first, then the host its scripts
    // were added through, and the limits last. Keep this order when adding members.
    ScopedScriptLimits mLimits;
    ScriptBattleHost mHost;
    CBuildingAI mAi;
};

TEST_F(BuildingScriptTest, RegisterResultsChooseTheLists)
{
    // Register's first result puts a script on the damage list and its second on the tick list.
    // With "0, 0" a script is on neither, yet it still counts among the three of GetScripts.
    ASSERT_TRUE(Add("d.lua", BuildingScript("dmg", "1, 0")));
    ASSERT_TRUE(Add("t.lua", BuildingScript("tick", "0, 1")));
    ASSERT_TRUE(Add("n.lua", BuildingScript("none", "0, 0")));
    EXPECT_EQ(mAi.GetScripts().size(), 3u);
    EXPECT_TRUE(InList(mAi.GetDamageScripts(), "dmg"));
    EXPECT_FALSE(InList(mAi.GetTickScripts(), "dmg"));
    EXPECT_TRUE(InList(mAi.GetTickScripts(), "tick"));
    EXPECT_FALSE(InList(mAi.GetDamageScripts(), "tick"));
    EXPECT_FALSE(InList(mAi.GetTickScripts(), "none"));
    EXPECT_FALSE(InList(mAi.GetDamageScripts(), "none"));
}

TEST_F(BuildingScriptTest, DamageScriptsSeeEachOthersResultsInListOrder)
{
    // The target only has to be a real unit: the last script asserts that it arrives as userdata.
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 5000.0f, 5000.0f);
    // Each script gets the damage and the second value left by the one before. "double" turns 5
    // into 10 and hands on h = 1, "broken" raises an error and changes neither, and "plus" gives
    // 10 + 5 + 1 / 10 = 15.1.
    ASSERT_TRUE(Add("a.lua", BuildingScript("double", "1, 0", "function DoDamage(d, h, u) return d * 2, 1 end")));
    ASSERT_TRUE(Add("b.lua", BuildingScript("broken", "1, 0", "function DoDamage() error('odd') end")));
    ASSERT_TRUE(Add("c.lua", BuildingScript("plus", "1, 0",
                                            "function DoDamage(d, h, u) assert(type(u) == 'userdata') return d + 5 + h / 10, 0 end")));
    float damage = 5.0f;
    // The answer is false because the last script returned 0 as its second value, although
    // "double" had returned 1. The damage is changed in place.
    EXPECT_FALSE(mHost.BuildingDamage(mAi, damage, false, *target));
    EXPECT_FLOAT_EQ(damage, 10.0f + 5.0f + 0.1f);
    EXPECT_NE(ReadLog().find("Building Script Do Damage error: "), std::string::npos);
}

TEST_F(BuildingScriptTest, StartupGetsTheNumbersGivenAndStatsTakeOneConversion)
{
    // Each assignment meets another edge of the number conversion. Startup also reads AttackRange
    // back into a global, so that Range can report later what a script sees after storing -1.
    WriteScript("args.lua", BuildingScript("args", "0, 0",
                                           "function Startup(ai, a, b)\n"
                                           "  ai.mAiStats.MaxDamage = a * 100 + b\n"
                                           "  ai.mAiStats.AttackRange = -1\n"
                                           "  ai.mAiStats.AttackRating = 70000\n"
                                           "  ai.mAiStats.MinDamage = 0/0\n"
                                           "  range = ai.mAiStats.AttackRange\n"
                                           "end\nfunction Range() return range end"));
    // Called directly because Add has no way to pass numbers; 5 and 7 become a and b, so MaxDamage
    // is 5 * 100 + 7 = 507.
    ASSERT_TRUE(ScriptBuildingAddScript(&mAi, "args.lua", 5.0, 7.0));
    EXPECT_EQ(mAi.GetStats().MaxDamage, 507);
    // -1 wraps to the largest unsigned 32-bit value, and the script reads that back as a positive
    // number, not as -1.
    EXPECT_EQ(mAi.GetStats().AttackRange, 4294967295u);
    // 70000 does not fit 16 bits and keeps only its low half, 4464.
    EXPECT_EQ(mAi.GetStats().AttackRating, static_cast<int16_t>(70000 - 65536));
    // 0/0 is not a number in Lua, and it is stored as 0.
    EXPECT_EQ(mAi.GetStats().MinDamage, 0);
    EXPECT_EQ(ScriptNumberAnswer(mAi.GetScripts().front()->state, "Range"), 4294967295.0);
}

TEST_F(BuildingScriptTest, TickScriptsRunAndErrorsAreLogged)
{
    // The failing script is added first on purpose: the second can only reach t = 0 + 0.5 if the
    // error does not end the round of ticks.
    ASSERT_TRUE(Add("bad.lua", BuildingScript("bad", "0, 1", "function Tick() error('x') end")));
    ASSERT_TRUE(Add("good.lua", BuildingScript("good", "0, 1",
                                               "t = 0\nfunction Tick(dt) t = t + dt end\nfunction T() return t end")));
    mHost.TickBuildingScripts(mAi, 0.5f);
    EXPECT_NE(ReadLog().find("Building Lua Call Error: "), std::string::npos);
    EXPECT_DOUBLE_EQ(ScriptNumberAnswer(mAi.GetScripts().back()->state, "T"), 0.5);
}

TEST_F(BuildingScriptTest, InterfaceScriptStartsEvenFromAMissingFile)
{
    // The record is kept even though nothing could be loaded, so the pointer is not null. Two
    // errors are logged: one for opening the file, one for calling a function that the empty
    // script never defined.
    ScriptBuildingSetInterfaceScript(&mAi, "no_such_interface.lua");
    ASSERT_NE(mAi.GetInterfaceScript(), nullptr);
    EXPECT_STREQ(mAi.GetInterfaceScript()->name, "INTERFAC");
    EXPECT_NE(ReadLog().find("Open lua file error"), std::string::npos);
    EXPECT_NE(ReadLog().find("AddScript Error: attempt to call a nil value"), std::string::npos);
}

TEST_F(BuildingScriptTest, AnInterfaceScriptMayReplaceItself)
{
    // The replacement is asked for from inside iface.lua's own Startup, so the first script is
    // still running when the second one starts. Only iface2.lua sets DefenseRating, so the 9 shows
    // that the nested Startup ran.
    WriteScript("iface.lua", "n = 0\nfunction Startup(ai) ai:SetInterfaceScript('iface2.lua') end");
    WriteScript("iface2.lua", "function Startup(ai) ai.mAiStats.DefenseRating = 9 end");
    ScriptBuildingSetInterfaceScript(&mAi, "iface.lua");
    ASSERT_NE(mAi.GetInterfaceScript(), nullptr);
    EXPECT_EQ(mAi.GetStats().DefenseRating, 9);
}

TEST_F(BuildingScriptTest, BindingsReportArgumentAndSelfErrors)
{
    // Startup keeps the building in a global for the later calls. catch returns the error text
    // through pcall; had nothing been raised it would return "nil", which fails each search below.
    // BadSelf uses a dot instead of a colon in order to pass nil as the object itself.
    ASSERT_TRUE(Add("errs.lua", BuildingScript("errs", "0, 0",
                                               "ai = nil\nfunction Startup(self) ai = self end\n"
                                               "local function catch(f) local ok, e = pcall(f) return tostring(e) end\n"
                                               "function BadArgument() return catch(function() ai:AddScript(1, 2, 3, 4) end) end\n"
                                               "function BadSelf() return catch(function() ai.AddScript(nil, 'x') end) end\n"
                                               "function BadAssignment() return catch(function() ai.mAiStats.MaxDamage = {} end) end\n")));
    lua_State* state = mAi.GetScripts().front()->state;
    EXPECT_NE(ScriptAnswer(state, "BadArgument").find("error in function 'AddScript'"), std::string::npos)
        << ScriptAnswer(state, "BadArgument");
    EXPECT_NE(ScriptAnswer(state, "BadSelf").find("in function 'AddScript'"), std::string::npos)
        << ScriptAnswer(state, "BadSelf");
    EXPECT_NE(ScriptAnswer(state, "BadAssignment").find("invalid type in variable assignment."), std::string::npos);
}

TEST_F(BuildingScriptTest, TheInterfaceScriptSetsUpTheHudsBuildingButtons)
{
    // Slot 0 shows a summon button; slot 1 hides; slot 2 asks for an image outside the data;
    // slot 3 breaks.
    WriteScript("buttons.lua",
                "function Startup(ai) end\n"
                "function SetupButton(button, slot)\n"
                "  if slot == 3 then error('no such button') end\n"
                "  button:SetVisible(slot ~= 1)\n"
                "  button:SetEnabled(slot == 0)\n"
                "  local text = 'Peasants \\195\\188ber ' .. slot\n"
                "  button:SetHelpText(text, false)\n"
                "  button:SetValueCommandInfo(-7.9 - slot)\n"
                "  if slot == 2 then button:SetSpriteImage('../secret.spa') end\n"
                "end\n");
    WSpriteButton noInterface;
    EXPECT_FALSE(mHost.SetupBuildingButton(mAi, noInterface, 0)) << "no interface script yet";
    ScriptBuildingSetInterfaceScript(&mAi, "buttons.lua");

    struct Case
    {
        int mSlot;
        bool mResult;
        bool mVisible;
        bool mEnabled;
        const char16_t* mHelp;
        int32_t mCommandParam;
    };
    // The command number is cut towards zero: -7.9 gives -7, -8.9 gives -8 and -9.9 gives -9. The
    // bytes 195 188 in the script are UTF-8 for the one character 00FC expected here. Slot 2 still
    // succeeds, since a refused image is logged and raises no error.
    const Case cases[] = {
        {0, true, true, true, u"Peasants \u00FCber 0", -7},
        {1, true, false, false, u"Peasants \u00FCber 1", -8},
        {2, true, true, false, u"Peasants \u00FCber 2", -9},
        {3, false, true, true, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // A new button for each case, because slot 3 breaks before it touches the button and its
        // row therefore expects the untouched defaults: visible, enabled, no text, command 0.
        WSpriteButton button;
        EXPECT_EQ(mHost.SetupBuildingButton(mAi, button, c.mSlot), c.mResult) << c.mSlot;
        EXPECT_EQ(button.IsVisible(), c.mVisible) << c.mSlot;
        EXPECT_EQ(button.IsEnabled(), c.mEnabled) << c.mSlot;
        EXPECT_EQ(button.GetCommandParam(), c.mCommandParam) << c.mSlot;
        if (c.mHelp == nullptr)
        {
            EXPECT_EQ(button.GetHelpText(), nullptr) << c.mSlot;
            continue;
        }
        // Kept as its own wide copy: the script's string is gone once the call returns.
        ASSERT_TRUE(button.IsHelpTextWide()) << c.mSlot;
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(button.GetHelpText())), c.mHelp) << c.mSlot;
    }
    EXPECT_NE(ReadLog().find("SetSpriteImage refused: ../secret.spa"), std::string::npos);
    EXPECT_NE(ReadLog().find("Setup Button lua error: "), std::string::npos);
    EXPECT_NE(ReadLog().find("no such button"), std::string::npos);
}
} // namespace
