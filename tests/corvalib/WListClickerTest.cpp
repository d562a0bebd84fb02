/*
 * Checks a control that steps through a list of texts with a less and a more button, a focusable
 * stub and a text box. Keys go to the stub, pass up to the clicker and press a button, which
 * changes the value, sends its command up the chain and raises the change event. The tests build
 * the clicker by hand, drive it with a real window and load it from a saved layout. The parts have
 * to exist before OnPanesBuilt binds them, and the shared focus target is cleared before its
 * commander goes away.
 */
#include "corvalib/Interface/WListClicker.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WStringList.h"
#include "platform/win32/Win32Keys.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedEventMap.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/LayoutWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The two commands differ so that the recorded list shows which button was pressed.
constexpr int32_t kCmdLess = 11;
constexpr int32_t kCmdMore = 12;

class ValueListener : public WListener
{
public:
    void ListenToMessage(int message, void* ioParam) override
    {
        // The message parameter points to the new value as an int32_t, which is copied here.
        if (message == 555)
            mValues.push_back(*static_cast<int32_t*>(ioParam));
    }
    std::vector<int32_t> mValues;
};

// A clicker at (100, 100), 200 x 20, with its parts as its children: less (0..20), the stub and
// text (20..180), more (180..200), label above.
WListClicker* MakeClicker(WGraphicGroup* owner, WCommander* super)
{
    auto* clicker = new WListClicker(owner);
    clicker->SetRect(100.0f, 100.0f, 200.0f, 20.0f);
    clicker->SetSuperCommander(super);
    // Part positions are relative to the clicker, so this button covers x = 100 to 120 on the
    // screen. The ids are what tells the parts apart when they are bound.
    auto* less = new WButton(clicker);
    less->SetRect(0.0f, 0.0f, 20.0f, 20.0f);
    less->SetID(WFourCC("cycl"));
    less->SetCommand(kCmdLess);
    auto* stub = new WTextButton(clicker);
    stub->SetRect(20.0f, 0.0f, 160.0f, 20.0f);
    stub->SetID(WFourCC("ccon"));
    auto* text = new WTextBox(clicker);
    text->SetRect(20.0f, 0.0f, 160.0f, 20.0f);
    text->SetID(WFourCC("cyct"));
    auto* more = new WButton(clicker);
    more->SetRect(180.0f, 0.0f, 20.0f, 20.0f);
    more->SetID(WFourCC("cycr"));
    more->SetCommand(kCmdMore);
    auto* label = new WTextBox(clicker);
    label->SetID(WFourCC("clab"));
    // Has to come last, since it binds the children created above.
    clicker->OnPanesBuilt(nullptr);
    return clicker;
}

WStringList* Entries(std::initializer_list<const char16_t*> texts)
{
    auto* list = new WStringList();
    list->SetUnicode(true);
    for (const char16_t* t : texts)
        list->Add(t);
    return list;
}

std::u16string Shown(const WTextBox* box)
{
    char16_t text[64] = {};
    box->GetTextW(text, 64);
    return text;
}

void Nav(WCommander* target, int command)
{
    // Hands the key straight to the commander, so no window or focus is needed.
    target->HandleInputEvent(kInputNavigation, WInputEventData{command, 0, 0.0, 0});
}

// Event 1008 adds 1 to the variable "changed" for every change.
struct WListClickerTest : ::testing::Test
{
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        // The event map turns each change event into a step of the variable, which lets Changes()
        // count events without a listener.
        EventMapDesc map;
        map.mEvent = WListClicker::kEventValueChanged;
        map.Add(WEventActionKind::AddVariable,
                EventMapSetWriter::Variable(WEventActionKind::AddVariable, "changed", 1));
        ASSERT_GE(LoadEventMaps("ui.slb", {map}), 0);
        clicker = MakeClicker(&root, &super);
    }
    // The focus target is global, while the commanders belong to the fixture. Clearing it here,
    // before the members are destroyed, leaves no dangling pointer.
    void TearDown() override { WCommander::SwitchTarget(nullptr); }
    static int Changes() { return gEventVariables.GetValue("changed"); }

    // Declared first and so destroyed last, after the panes.
    ScopedEventMap eventMap;
    WGraphic2DGroup root;
    CommandRecorder super;
    WListClicker* clicker = nullptr;
};
} // namespace

TEST_F(WListClickerTest, StepsThroughTheListByKeysWithButtonsFollowingTheValue)
{
    ASSERT_NE(clicker->GetStub(), nullptr);
    EXPECT_EQ(clicker->GetStub()->GetSuperCommander(), clicker);
    EXPECT_FALSE(clicker->GetMore()->GetAcceptClicks());
    ValueListener listener;
    clicker->SetValueMessage(555);
    clicker->AddListener(&listener);
    // Three entries give the values 0 to 2. The value starts at 0, where there is nothing lower,
    // so less is inactive.
    clicker->SetList(Entries({u"low", u"mid", u"high"}));
    EXPECT_FALSE(clicker->GetLess()->IsActive());
    EXPECT_TRUE(clicker->GetMore()->IsActive());
    EXPECT_EQ(Shown(clicker->GetTextBox()), u"low");

    // Keys reach the clicker through the focused stub.
    WCommander* stub = clicker->GetStub();
    Nav(stub, kNavLeft); // less is not selectable: nothing
    Nav(stub, kNavRight);
    Nav(stub, kNavRight);
    EXPECT_EQ(clicker->GetValue(), 2);
    EXPECT_EQ(Shown(clicker->GetTextBox()), u"high");
    EXPECT_TRUE(clicker->GetLess()->IsActive());
    EXPECT_FALSE(clicker->GetMore()->IsActive());
    // Already at 2, the last entry, more is inactive; the key changes nothing and raises no event,
    // which is why the count below stays at 2.
    Nav(stub, kNavRight);
    EXPECT_EQ(clicker->GetValue(), 2);
    EXPECT_EQ(Changes(), 2);
    // The buttons' commands go on up the chain.
    EXPECT_EQ(super.mCommands, (std::vector<int>{kCmdMore, kCmdMore}));
    EXPECT_EQ(listener.mValues, (std::vector<int32_t>{1, 2}));

    // The page keys jump to the ends: from 2 to 0 in one press, then back to 2.
    Nav(stub, kNavPageUp);
    EXPECT_EQ(clicker->GetValue(), 0);
    Nav(stub, kNavPageDown);
    EXPECT_EQ(clicker->GetValue(), 2);
    // The listener is local to this test while the clicker lives on in the fixture, so it must be
    // taken off first.
    clicker->RemoveListener(&listener);
}

TEST_F(WListClickerTest, ValueIsClampedAndAnEmptyListShowsNothing)
{
    clicker->SetList(Entries({u"a", u"b"}));
    // Two entries allow 0 to 1, so 7 becomes 1 and -3 becomes 0.
    clicker->SetValue(7);
    EXPECT_EQ(clicker->GetValue(), 1);
    clicker->SetValue(-3);
    EXPECT_EQ(clicker->GetValue(), 0);
    clicker->SetList(Entries({}));
    // The -9 markers show that both ends are written. An empty list gives the range 0 to -1, yet
    // the value itself stays 0.
    int32_t low = -9;
    int32_t high = -9;
    clicker->GetRange(&low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, -1);
    EXPECT_EQ(clicker->GetValue(), 0);
    EXPECT_EQ(clicker->GetValueText(), nullptr);
    EXPECT_FALSE(clicker->GetLess()->IsActive());
    EXPECT_FALSE(clicker->GetMore()->IsActive());
    Nav(clicker->GetStub(), kNavRight);
    EXPECT_EQ(clicker->GetValue(), 0);
    // SetValue moved the value to 1 and back to 0 above, yet no event was counted: setting the
    // value from code does not raise the change event, unlike a key press.
    EXPECT_EQ(Changes(), 0);

    clicker->SetLabel(u"Speed", true);
    EXPECT_EQ(Shown(clicker->GetLabel()), u"Speed");
}

TEST(WListClickerBind, MissingPartsAreReported)
{
    // This clicker has no children, so binding finds none of its parts and logs each missing one.
    WListClicker clicker;
    clicker.OnPanesBuilt(nullptr);
    EXPECT_EQ(clicker.GetStub(), nullptr);
    const std::string log = ReadLog();
    for (const char* text : {"mText != NULL", "mStub != NULL", "mLess != NULL", "mMore != NULL"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    clicker.SetList(Entries({u"x", u"y"}));
    // The list has a second entry, but the key acts by pressing a button, so the value cannot move
    // without one.
    Nav(&clicker, kNavRight); // no buttons: nothing to press
    EXPECT_EQ(clicker.GetValue(), 0);
    EXPECT_EQ(clicker.GetLabel(), nullptr);
}

TEST(WListClickerScreen, ClickedAndKeyed)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    CommandRecorder super;
    WListClicker* clicker = MakeClicker(harness.GetRoot(), &super);
    clicker->SetList(Entries({u"a", u"b", u"c"}));
    // Click "more" twice; hovering the clicker never hands the focus to its stub.
    harness.ClickAt(100.0f + 190.0f, 110.0f);
    harness.ClickAt(100.0f + 190.0f, 110.0f);
    // The clicks land at x = 290, within the more button at 280 to 300. This move goes to x = 200,
    // over the stub at 120 to 280.
    harness.MoveTo(100.0f + 100.0f, 110.0f);
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_EQ(clicker->GetValue(), 2);
    EXPECT_NE(gTargetCommander, clicker->GetStub());

    // A real key goes to the focused commander, so the stub has to become the target before the
    // key is pressed.
    harness.Do([&] { WCommander::SwitchTarget(clicker->GetStub()); });
    harness.PressKey(win32::VK_LEFT);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(2);
    EXPECT_EQ(clicker->GetValue(), 1);
    // The recorder keeps its list across both scripts, so the two clicks come before the key.
    EXPECT_EQ(super.mCommands, (std::vector<int>{kCmdMore, kCmdMore, kCmdLess}));
    WCommander::SwitchTarget(nullptr);
}

TEST(WListClickerLayout, BuiltFromAScreenLayoutBindsItsParts)
{
    GlTestWindow window(64, 64);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    // Empties the factory table first, so that only the standard factories take part in building
    // the screen.
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    constexpr int32_t kClicker = WFourCC("CLIK");
    LayoutPane pane = LayoutWriter::Group(kClicker, 10, 10, 200, 20);
    // The group's type is replaced so that loading creates a WListClicker, which the dynamic_cast
    // below confirms.
    pane.mType = static_cast<uint32_t>(WFourCC("WLiC"));
    pane.mActive = false;
    LayoutWriter writer;
    writer.AddPane(pane);
    const std::pair<int32_t, int32_t> buttons[] = {{WFourCC("cycl"), kCmdLess}, {WFourCC("ccon"), 0},
                                                   {WFourCC("cycr"), kCmdMore}};
    // All three parts are ordinary text buttons here; their ids alone decide their roles. The stub
    // has command 0.
    for (auto [id, command] : buttons)
    {
        LayoutPane part = LayoutWriter::TextButton(id, 0, 0, 20, 20, command, "");
        // The part becomes a child of the clicker through this id; its position is then relative
        // to the clicker.
        part.mParentId = kClicker;
        part.mActive = false;
        writer.AddPane(part);
    }
    LayoutPane text = LayoutWriter::TextBox(WFourCC("cyct"), 20, 0, 160, 20, "");
    text.mParentId = kClicker;
    writer.AddPane(text);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/clicker.slb"));
    std::unique_ptr<WMenuScreen> screen(WMenuScreen::LoadScreen("gui/clicker", nullptr, nullptr, false));
    auto* clicker = dynamic_cast<WListClicker*>(screen->FindChildByID(kClicker));
    ASSERT_NE(clicker, nullptr);
    ASSERT_NE(clicker->GetStub(), nullptr);
    ASSERT_NE(clicker->GetMore(), nullptr);
    EXPECT_EQ(clicker->GetMore()->GetCommand(), kCmdMore);
    // Loading makes the screen the super commander, a link that MakeClicker has to set by hand.
    EXPECT_EQ(clicker->GetSuperCommander(), screen.get());
    clicker->SetList(Entries({u"a", u"b"}));
    Nav(clicker->GetStub(), kNavRight);
    EXPECT_EQ(clicker->GetValue(), 1);
    // The screen is destroyed at the end of this scope, so the global target must not point into
    // it any longer.
    WCommander::SwitchTarget(nullptr);
}
