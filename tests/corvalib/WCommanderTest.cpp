/*
 * Checks how linked commanders route input, commands and the role of target. Key and pad events
 * climb from the commander that receives them to the top of the chain, or to a blocked commander,
 * where they are turned into navigation and sent back down to the current target. Commands climb
 * the same links until one commander handles them. The target is one global pointer, and a shared
 * journal records who gained and lost it, in order. The later tests change or destroy links and
 * check that target, super and sub lists still agree.
 */
#include "corvalib/Events/WCommander.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Shared by all nodes, so one string shows the order of changes between them: "+S-S+C" means S
// became target, lost it, then C gained it.
std::string sJournal;

// Journals target changes and the events and commands that reach it.
class Node : public WCommander
{
public:
    explicit Node(char name, WCommander* super = nullptr) : mName(name)
    {
        // Linking also enters this node in the super's list of subs, so passing a super here is
        // enough to build a chain.
        SetSuperCommander(super);
    }

    int HandleInputEvent(int type, WInputEventData data) override
    {
        // Navigation ends here instead of climbing. The result is 100 plus the command, so a
        // caller can tell from the returned number that a node took it and which command arrived;
        // 0 means nobody did.
        if (type == kInputNavigation)
        {
            mNavigation.push_back(data);
            return 100 + data.mCode;
        }
        return WCommander::HandleInputEvent(type, data);
    }
    int HandleCommand(int command, void* ioParam) override
    {
        // The name is returned as a nonzero number, which tells the tests which node in the chain
        // handled the command.
        if (command == mHandles)
            return mName;
        return WCommander::HandleCommand(command, ioParam);
    }
    void BeTarget() override
    {
        // Journaled before the base runs, so whatever the base sets off is written after this
        // entry.
        sJournal += std::string("+") + mName;
        WCommander::BeTarget();
    }
    void DontBeTarget() override { sJournal += std::string("-") + mName; }

    char mName;
    int mHandles = -1;
    std::vector<WInputEventData> mNavigation;
};

WInputEventData Event(int32_t code, double time = 0.0, int32_t player = 0)
{
    WInputEventData data;
    data.mCode = code;
    // Position repeats the code so that it is not zero by default; a position of 0 in the
    // resulting navigation then proves it was dropped.
    data.mPosition = code;
    data.mTime = time;
    data.mPlayer = player;
    return data;
}

class WCommanderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sJournal.clear();
        // The target is global and outlives a test, so it is cleared; otherwise the first switch
        // could notify a target from before.
        gTargetCommander = nullptr;
    }
};
} // namespace

TEST_F(WCommanderTest, KeyTable)
{
    struct Case
    {
        int32_t key;
        std::optional<int32_t> command;
    };
    // The low byte of the key decides: 0x10D and -243 both have low byte 13 and give accept. The
    // eighth bit still counts, so 155, which is 27 plus 128, maps to nothing.
    const Case cases[] = {
        {3, kNavAccept},    {13, kNavAccept},  {27, kNavCancel},     {30, kNavUp},
        {31, kNavDown},     {28, kNavLeft},    {29, kNavRight},      {11, kNavPageUp},
        {12, kNavPageDown}, {65, std::nullopt}, {0, std::nullopt},   {0x10D, kNavAccept},
        {0x81, std::nullopt}, {-243, kNavAccept}, {155, std::nullopt},
    };
    const WCommander commander;
    for (const Case& c : cases)
    {
        // Seeded with a value no case expects, to show that both outputs are written even when the
        // key is not mapped: type becomes navigation and command 0.
        int32_t type = -5;
        int32_t command = -5;
        const bool mapped = commander.MapKeyToCommand(c.key, type, command);
        EXPECT_EQ(mapped, c.command.has_value()) << c.key;
        EXPECT_EQ(type, kInputNavigation) << c.key;
        EXPECT_EQ(command, c.command.value_or(0)) << c.key;
    }
}

TEST_F(WCommanderTest, PadTable)
{
    struct Case
    {
        uint32_t buttons;
        std::optional<int32_t> command;
    };
    // Bit 0 gives up whatever else is held, as in 0x101 and 0x7. The other buttons need the word
    // to match exactly, so 0x6 (down and left) and 0x102 (down and accept) give nothing.
    const Case cases[] = {
        {0x2, kNavDown},        {0x4, kNavLeft},        {0x8, kNavRight},       {0x1000, kNavPageUp},
        {0x4000, kNavPageDown}, {0x1, kNavUp},          {0x101, kNavUp},        {0x7, kNavUp},
        {0x100, kNavAccept},    {0x200, kNavCancel},    {0x10, kNavPadButton},  {0x0, std::nullopt},
        {0x6, std::nullopt},    {0x102, std::nullopt},  {0x2000, std::nullopt}, {0x8000, std::nullopt},
    };
    const WCommander commander;
    for (const Case& c : cases)
    {
        int32_t type = -5;
        int32_t command = -5;
        const bool mapped = commander.MapButtonsToCommand(c.buttons, type, command);
        EXPECT_EQ(mapped, c.command.has_value()) << std::hex << c.buttons;
        EXPECT_EQ(type, kInputNavigation);
        EXPECT_EQ(command, c.command.value_or(0)) << std::hex << c.buttons;
    }
}

TEST_F(WCommanderTest, KeysClimbToTheTopAndComeBackToTheTargetAsNavigation)
{
    Node app('A');
    Node screen('S', &app);
    Node control('C', &screen);
    WCommander::SwitchTarget(&control);

    // Sent to the screen, not the control, to show that the navigation goes to the target and not
    // back to where the key came in. The target's answer is returned through the whole climb.
    EXPECT_EQ(screen.HandleInputEvent(kInputKeyDown, Event(13, 2.5, 3)), 100 + kNavAccept);
    ASSERT_EQ(control.mNavigation.size(), 1u);
    // A key's navigation carries only the command.
    EXPECT_EQ(control.mNavigation[0].mCode, kNavAccept);
    EXPECT_EQ(control.mNavigation[0].mPosition, 0);
    EXPECT_EQ(control.mNavigation[0].mTime, 0.0);
    EXPECT_EQ(control.mNavigation[0].mPlayer, 0);

    EXPECT_EQ(control.HandleInputEvent(kInputPadButton, Event(0x200, 4.5, 2)), 100 + kNavCancel);
    ASSERT_EQ(control.mNavigation.size(), 2u);
    // A pad's keeps its time and player.
    EXPECT_EQ(control.mNavigation[1].mCode, kNavCancel);
    EXPECT_EQ(control.mNavigation[1].mPosition, 0);
    EXPECT_EQ(control.mNavigation[1].mTime, 4.5);
    EXPECT_EQ(control.mNavigation[1].mPlayer, 2);

    // An unmapped key and a key release both return 0 and add no navigation.
    EXPECT_EQ(control.HandleInputEvent(kInputKeyDown, Event(65)), 0);
    EXPECT_EQ(control.HandleInputEvent(kInputKeyUp, Event(13)), 0);
    EXPECT_EQ(control.mNavigation.size(), 2u);
}

TEST_F(WCommanderTest, ABlockedChainTurnsKeysIntoNavigationWhereItStops)
{
    Node app('A');
    Node dialog('D', &app);
    Node control('C', &dialog);
    dialog.SetChainBlocked(true);
    WCommander::SwitchTarget(&control);
    // The key stops at the dialog and is turned into navigation there, so a blocked chain still
    // reaches its target and the keyboard keeps working inside it.
    EXPECT_EQ(control.HandleInputEvent(kInputKeyDown, Event(27)), 100 + kNavCancel);
    EXPECT_EQ(control.mNavigation.size(), 1u);
}

TEST_F(WCommanderTest, NoTargetMeansNoNavigation)
{
    Node app('A');
    // A node would answer navigation with 100 or more, so 0 shows that the top does not fall back
    // on itself when there is no target.
    EXPECT_EQ(app.HandleInputEvent(kInputKeyDown, Event(13)), 0);
    EXPECT_EQ(WCommander::SendToTarget(kInputNavigation, Event(1)), 0);
}

TEST_F(WCommanderTest, CommandsClimbUntilHandledOrBlocked)
{
    Node app('A');
    Node screen('S', &app);
    Node control('C', &screen);
    app.mHandles = 100;
    screen.mHandles = 901;
    EXPECT_EQ(control.HandleCommand(100, nullptr), 'A');
    EXPECT_EQ(control.HandleCommand(901, nullptr), 'S');
    EXPECT_EQ(control.HandleCommand(5, nullptr), 0);
    // A blocked screen keeps command 100 from reaching the app, which handled it a moment ago.
    screen.SetChainBlocked(true);
    EXPECT_EQ(control.HandleCommand(100, nullptr), 0);
}

TEST_F(WCommanderTest, SwitchingTellsTheOldTargetBeforeTheNew)
{
    Node app('A');
    Node screen('S', &app);
    Node control('C', &screen);
    WCommander::SwitchTarget(&screen);
    WCommander::SwitchTarget(&control);
    // Switching to the present target is a no-op: the journal holds a single +C and no -C.
    WCommander::SwitchTarget(&control);
    EXPECT_EQ(sJournal, "+S-S+C");
    EXPECT_TRUE(control.IsTarget());
}

TEST_F(WCommanderTest, ACommanderThatCannotBeTargetPassesItUp)
{
    Node app('A');
    Node screen('S', &app);
    Node control('C', &screen);
    screen.SetCanBeTarget(false);
    control.SetCanBeTarget(false);
    WCommander::SwitchTarget(&control);
    // Each refusing commander is briefly the target, resigns, and hears it left.
    EXPECT_EQ(sJournal, "+C-C+S-S+A");
    EXPECT_EQ(gTargetCommander, &app);
    sJournal.clear();
    // The app has no super to pass the role to, so the target becomes null.
    app.ResignTarget();
    EXPECT_EQ(sJournal, "-A");
    EXPECT_EQ(gTargetCommander, nullptr);
}

TEST_F(WCommanderTest, DestroyingTheTargetMakesItsSuperTheTargetAndAdoptsItsSubs)
{
    Node app('A');
    auto screen = std::make_unique<Node>('S', &app);
    Node first('1', screen.get());
    Node second('2', screen.get());
    WCommander::SwitchTarget(screen.get());
    sJournal.clear();
    screen.reset();
    EXPECT_EQ(gTargetCommander, &app);
    // There is no "-S": by the time the base destructor runs, the Node part is gone and its
    // override can no longer be called.
    EXPECT_EQ(sJournal, "+A");
    EXPECT_EQ(first.GetSuperCommander(), &app);
    EXPECT_EQ(second.GetSuperCommander(), &app);
    ASSERT_EQ(app.GetSubCommanderCount(), 2);
    // The adopted subs keep their order.
    EXPECT_EQ(app.GetSubCommanderAt(0), &first);
    EXPECT_EQ(app.GetSubCommanderAt(1), &second);
}

TEST_F(WCommanderTest, DestroyingTheTopTargetLeavesNoTarget)
{
    auto app = std::make_unique<Node>('A');
    Node orphan('O', app.get());
    WCommander::SwitchTarget(app.get());
    app.reset();
    EXPECT_EQ(gTargetCommander, nullptr);
    // With nobody above to adopt it, the sub's super is cleared rather than left pointing at a
    // destroyed commander.
    EXPECT_EQ(orphan.GetSuperCommander(), nullptr);
}

TEST_F(WCommanderTest, SuperCommanderChangesKeepBothListsInStep)
{
    Node first('1');
    Node second('2');
    Node child('C', &first);
    EXPECT_EQ(first.FindSubCommander(&child), 0);
    child.SetSuperCommander(&second);
    EXPECT_EQ(first.FindSubCommander(&child), -1);
    EXPECT_EQ(second.FindSubCommander(&child), 0);
    // Adding a sub that is already listed must not list it twice.
    second.AddSubCommander(&child);
    EXPECT_EQ(second.GetSubCommanderCount(), 1);
    child.SetSuperCommander(&child); // itself means none
    EXPECT_EQ(child.GetSuperCommander(), nullptr);
    EXPECT_EQ(second.GetSubCommanderCount(), 0);

    // A loop would send events round for ever: refused.
    child.SetSuperCommander(&second);
    second.SetSuperCommander(&child);
    EXPECT_EQ(second.GetSuperCommander(), nullptr);
    // Returns because the second commander is still the top; with the loop in place the climb
    // would not end.
    EXPECT_EQ(second.HandleInputEvent(kInputKeyDown, Event(65)), 0);
}

TEST_F(WCommanderTest, CommandStringsAreCollectedUpToABlockedCommander)
{
    Node app('A');
    Node dialog('D', &app);
    Node control('C', &dialog);
    app.GetCommandStrings().Add(1, "quit");
    dialog.GetCommandStrings().Add(2, "close");
    control.GetCommandStrings().Add(3, "press");

    WIDStringList all;
    control.CollectCommandStrings(&all);
    ASSERT_EQ(all.GetCount(), 3u);
    // A commander's own strings come first, then those of its supers going up.
    EXPECT_STREQ(all.GetString(0), "press");
    EXPECT_STREQ(all.GetString(2), "quit");

    dialog.SetChainBlocked(true);
    WIDStringList upToDialog;
    control.CollectCommandStrings(&upToDialog);
    // The blocked dialog's own strings are still included; the climb stops after it, so only
    // "quit" is left out.
    EXPECT_EQ(upToDialog.GetCount(), 2u);
    // A null list is accepted, and the call must simply return.
    control.CollectCommandStrings(nullptr);
}

TEST_F(WCommanderTest, FlagsAreOredIn)
{
    WCommander commander;
    commander.AddFlags(2);
    // Replacing instead of combining would leave 1 here, not 3.
    commander.AddFlags(1);
    EXPECT_EQ(commander.GetFlags(), 3u);
}
