/*
 * Builds layout files, loads them as menu screens and checks the panes, focus, navigation links
 * and commands that come out. A fixture owns the screen and a recorder set as its super commander;
 * tests send events or click buttons, then look at gTargetCommander for the focus and at the
 * recorder for what climbed the command chain. Another group of tests patches the bytes of a good
 * file and expects the layout to be refused with a log line. Focus and pane factories are shared
 * by the whole process, so tests that register factories clear them again before they end.
 */
#include "corvalib/Interface/WMenuScreen.h"

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButtonTower.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WStickyButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInputEvent.h"
#include "tests/corvalib/ScreenTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kA = WFourCC("BTNA");
constexpr int32_t kB = WFourCC("BTNB");
constexpr int32_t kC = WFourCC("BTNC");
constexpr int32_t kD = WFourCC("BTND");
constexpr int32_t kGroup = WFourCC("GRUP");

// The recorder is declared before the screen, so it is destroyed after it and the screen's pointer
// to its super commander stays valid to the end.
struct ScreenFixture : ::testing::Test
{
    CommandRecorder mSuper{true};
    std::unique_ptr<WMenuScreen> mScreen;

    WMenuScreen* Load(const TestLayout& layout)
    {
        // The new screen is loaded before reset deletes the old one, and the recorder is attached
        // once loading is done, so commands sent during the load do not reach it. Tests that loop
        // over cases empty mScreen themselves, to start each case without a predecessor.
        mScreen.reset(WMenuScreen::LoadScreen(layout.Save("screen").c_str(), nullptr, nullptr, false));
        mScreen->SetSuperCommander(&mSuper);
        return mScreen.get();
    }
    WControl* Control(int32_t id)
    {
        // Null comes back both for an unknown id and for a pane that is not a control, so a null
        // result alone does not tell which it was.
        WControl* control = nullptr;
        auto* g = dynamic_cast<WGraphic2D*>(mScreen->FindChildByID(id));
        return g != nullptr && g->AsControl(&control) ? control : nullptr;
    }
    void Nav(int kind) { mScreen->HandleInputEvent(kInputNavigation, WInputEventData{kind, 0, 0.0, 0}); }
    void Key(int code) { mScreen->HandleInputEvent(kInputKeyDown, WInputEventData{code, 0, 0.0, 0}); }
};

// Four buttons in a 2 x 2 grid, each mapped.
TestLayout Grid(int32_t firstMapId)
{
    TestLayout layout;
    layout.mPanes = {{.mId = kA, .mX = 0, .mY = 0},
                     {.mId = kB, .mX = 100, .mY = 0},
                     {.mId = kC, .mX = 0, .mY = 100},
                     {.mId = kD, .mX = 100, .mY = 100}};
    // Maps follow the order of the panes, so map index 3 is button D. Map 0 takes the id passed
    // in: kA binds it to the first button, -1 leaves it without a control.
    layout.mMaps = {TestMap(firstMapId), TestMap(kB), TestMap(kC), TestMap(kD)};
    return layout;
}
} // namespace

TEST_F(ScreenFixture, InitialFocusGoesToFirstActiveButtonOutsideSubLayouts)
{
    TestLayout sub;
    sub.mPanes = {{.mId = WFourCC("SUBB"), .mActive = true}};
    // The cases keep the name's c_str() in their panes, so the string has to live until the last
    // of them is saved.
    const std::string subName = sub.Save("sub");

    struct Case
    {
        const char* mName;
        std::vector<TestPane> mPanes;
        int32_t mExpected; // 0: the screen itself
    };
    // An inactive button and a solid rectangle are passed over, and so is a button inside a
    // sub-layout, even though it is active and comes first; with nothing left the screen takes the
    // focus.
    const Case cases[] = {
        {"no active control", {{.mId = kA, .mActive = false}, {.mType = kPaneSolidRect, .mId = kB}}, 0},
        {"first of two active buttons", {{.mId = kA, .mActive = false}, {.mId = kB}, {.mId = kC}}, kB},
        {"sub-layout button never takes it",
         {{.mType = kPaneGroup, .mId = kGroup, .mText = subName.c_str()}, {.mId = kC}},
         kC},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TestLayout layout;
        layout.mPanes = c.mPanes;
        Load(layout);
        if (c.mExpected == 0)
            EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mScreen.get()));
        else
            EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(c.mExpected)));
        mScreen.reset();
    }
}

TEST_F(ScreenFixture, ParentIdPlacesPaneInEarlierGroupOrScreen)
{
    TestLayout layout;
    // The group comes first because a pane is placed in a group that precedes it in the file. An
    // id of 0, one of -1 and one that matches no group all leave the pane directly in the screen.
    layout.mPanes = {{.mType = kPaneGroup, .mId = kGroup, .mX = 50, .mY = 60},
                     {.mType = kPaneSolidRect, .mId = kA, .mParentId = kGroup},
                     {.mType = kPaneSolidRect, .mId = kB, .mParentId = 0},
                     {.mType = kPaneSolidRect, .mId = kC, .mParentId = -1},
                     {.mType = kPaneSolidRect, .mId = kD, .mParentId = WFourCC("NONE")}};
    Load(layout);
    auto* group = dynamic_cast<WGraphic2DGroup*>(mScreen->FindChildByID(kGroup));
    ASSERT_NE(group, nullptr);
    // FindChildByID also searches inside groups, so IndexOf is what proves the direct parent: it
    // is 0 or more for a direct child.
    EXPECT_GE(group->IndexOf(mScreen->FindChildByID(kA)), 0);
    for (int32_t id : {kB, kC, kD})
        EXPECT_GE(mScreen->IndexOf(mScreen->FindChildByID(id)), 0) << id;
}

TEST_F(ScreenFixture, BrokenLayoutsAreRefusedAndLeaveAnEmptyFocusedScreen)
{
    struct Case
    {
        const char* mName;
        int32_t mPaneCount;
        int32_t mMapCount;
    };
    // The file really holds one pane and one map. Counts of 50 and 20 run past its end, -3 is
    // negative, and 33 is one over the 32 maps a screen can hold.
    const Case cases[] = {
        {"panes past the file", 50, kNoOverride},
        {"negative pane count", -3, kNoOverride},
        {"33 input maps", kNoOverride, 33},
        {"maps past the file", kNoOverride, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TestLayout layout;
        layout.mPanes = {{.mId = kA}};
        layout.mMaps = {TestMap(kA)};
        layout.mPaneCountOverride = c.mPaneCount;
        layout.mMapCountOverride = c.mMapCount;
        Load(layout);
        // A refusal applies to the layout as a whole: the one valid pane is not built either,
        // while the screen still exists and takes the focus.
        EXPECT_EQ(mScreen->FindChildByID(kA), nullptr);
        EXPECT_EQ(mScreen->GetInputMapCount(), 0);
        EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mScreen.get()));
        EXPECT_NE(ReadLog().find("layout refused"), std::string::npos);
        mScreen.reset();
    }
}

TEST_F(ScreenFixture, SelfNamingSubLayoutStopsNesting)
{
    TestLayout layout;
    // gui/loop contains a group that loads gui/loop again, which would recurse without end; a
    // depth limit stops it, and the button after the group is still built.
    layout.mPanes = {{.mType = kPaneGroup, .mId = kGroup, .mText = "gui/loop"}, {.mId = kA}};
    layout.Save("loop");
    Load(layout); // the screen's own layout also names gui/loop
    EXPECT_NE(Control(kA), nullptr);
    EXPECT_NE(ReadLog().find("nested too deep"), std::string::npos);
}

TEST_F(ScreenFixture, MissingLayoutGivesEmptyScreen)
{
    // LoadScreen hands back a screen without children, not null, when the file does not exist.
    mScreen.reset(WMenuScreen::LoadScreen("gui/absent", nullptr, nullptr, false));
    ASSERT_NE(mScreen, nullptr);
    EXPECT_EQ(mScreen->GetChildAt(0), nullptr);
    mScreen->Reload(); // nothing to rebuild
    EXPECT_EQ(mScreen->GetChildAt(0), nullptr);
}

namespace
{
// Factories are registered as plain functions, so they report back through globals; the test
// resets the count before use.
int gFactoryCalls = 0;
std::string gFactoryCodeText;
// The loader reads rect again after the call, so a factory can choose the pane's size. The factory
// also has to attach the control to the container and the commander itself.
WGraphic2D* MakeControl(PaneData*, float* rect, WGraphicGroup* container, WCommander* commander, uint32_t,
                        const char* codeText)
{
    ++gFactoryCalls;
    gFactoryCodeText = codeText;
    rect[2] = 123.0f; // as a pane sized by its image does
    rect[3] = 45.0f;
    auto* control = new WControl(container);
    control->SetSuperCommander(commander);
    return control;
}
WGraphic2D* MakeNothing(PaneData*, float*, WGraphicGroup*, WCommander*, uint32_t, const char*)
{
    return nullptr;
}
} // namespace

TEST_F(ScreenFixture, CustomPanesComeFromTheFactoryAndBadOnesAreSkipped)
{
    ClearPaneFactories();
    gFactoryCalls = 0;
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("Mine")), MakeControl);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("Null")), MakeNothing);
    TestLayout layout;
    // Four outcomes in one file: a type nobody registered, a factory that returns null, a factory
    // that works and a built-in button. The first two are logged and skipped, and the loader goes
    // on with the panes after them.
    layout.mPanes = {{.mType = static_cast<uint32_t>(WFourCC("Gone")), .mId = kA},
                     {.mType = static_cast<uint32_t>(WFourCC("Null")), .mId = kB},
                     {.mType = static_cast<uint32_t>(WFourCC("Mine")), .mId = kC},
                     {.mId = kD}};
    Load(layout);
    EXPECT_EQ(mScreen->FindChildByID(kA), nullptr);
    EXPECT_EQ(mScreen->FindChildByID(kB), nullptr);
    EXPECT_EQ(gFactoryCalls, 1);
    EXPECT_EQ(gFactoryCodeText, "Mine");
    // The custom control is active and first: it takes the focus.
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kC)));
    // The size the creator chose is the one the pane gets.
    ASSERT_NE(Control(kC), nullptr);
    EXPECT_EQ(Control(kC)->GetWidthf(), 123.0f);
    EXPECT_EQ(Control(kC)->GetHeightf(), 45.0f);
    EXPECT_NE(Control(kD), nullptr);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("bad custom pane type"), std::string::npos);
    EXPECT_NE(log.find("theNewPane != NULL"), std::string::npos);
    ClearPaneFactories();
}

TEST_F(ScreenFixture, GridLinksAndNavigation)
{
    Load(Grid(kA));
    ASSERT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kA)));
    struct Step
    {
        int mKind;
        int32_t mExpected;
    };
    // On the grid, A and B lie above C and D: down from A is C, right is D, up is B, left is A,
    // and up from the top row has no link, so A keeps the focus.
    const Step steps[] = {{kNavDown, kC}, {kNavRight, kD}, {kNavUp, kB}, {kNavLeft, kA}, {kNavUp, kA}};
    for (const Step& s : steps)
    {
        Nav(s.mKind);
        EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(s.mExpected))) << s.mKind;
    }
    // "up" without a link climbs the chain; nothing reaches the super commander as a command.
    EXPECT_TRUE(mSuper.mCommands.empty());
    // Accept with no accept link becomes 900 through the screen, which passes it up.
    Nav(kNavAccept);
    EXPECT_EQ(mSuper.mCommands, std::vector<int>{900});
}

TEST_F(ScreenFixture, TabCyclesAllMapsEvenWithLinksOff)
{
    Load(Grid(-1));
    // Map 0 has id -1: no automatic links, and no control is bound to it.
    Control(kB)->SetVisible(false);
    // From index 1 the tabs visit maps 2 and 3, wrap to 0, find no control there and stop at 1
    // again. Being hidden does not exclude B from this cycle, unlike the neighbour links.
    WCommander::SwitchTarget(Control(kB));
    Key(9);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kC)));
    Key(9);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kD)));
    Key(9); // past the unbound map back to the hidden one
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kB)));
    Nav(kNavDown); // no links: climbs the chain, focus stays
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kB)));
}

TEST_F(ScreenFixture, ButtonClickReachesScreenAndModalReports)
{
    TestLayout layout;
    layout.mPanes = {{.mId = kA, .mCommand = 4321}};
    Load(layout);
    auto* button = dynamic_cast<WButton*>(Control(kA));
    ASSERT_NE(button, nullptr);

    // While the screen is not modal, both the button's own command and 901 climb to the recorder
    // unchanged.
    button->Click();
    mScreen->HandleCommand(901, nullptr);
    EXPECT_EQ(mSuper.mCommands, (std::vector<int>{4321, 901}));

    mSuper.mCommands.clear();
    mSuper.mParams.clear();
    mScreen->SetModal(true);
    mScreen->HandleCommand(901, nullptr);
    button->Click(); // not reported without "report all"
    mScreen->SetReportAllCommands(true);
    button->Click();
    // Once modal, 901 arrives wrapped as command 902 with 901 as its parameter. The click goes up
    // as plain 4321 the first time and, with reporting of all commands on, as 902 with parameter
    // 4321.
    EXPECT_EQ(mSuper.mCommands, (std::vector<int>{902, 4321, 902}));
    EXPECT_EQ(mSuper.mParams[0], 901);
    EXPECT_EQ(mSuper.mParams[2], 4321);
}

TEST_F(ScreenFixture, ModalInputBlockSwallowsEverything)
{
    Load(Grid(kA));
    mScreen->SetModal(true);
    // A positive block time makes the modal screen swallow the event before it can move the focus;
    // at 0 the same event takes it from A to C.
    mScreen->SetInputBlockTime(1.0f);
    Nav(kNavDown);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kA)));
    mScreen->SetInputBlockTime(0.0f);
    Nav(kNavDown);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kC)));
}

TEST_F(ScreenFixture, RememberAndRestoreTarget)
{
    Load(Grid(kA));
    WCommander::SwitchTarget(Control(kD));
    mScreen->RememberTarget();
    // What is remembered is the map index, not the control's address: ClearScreen removes the
    // controls and Reload builds new ones, so index 3 leads to the new D.
    EXPECT_EQ(mScreen->GetRememberedIndex(), 3);
    mScreen->ClearScreen();
    mScreen->Reload();
    EXPECT_TRUE(mScreen->RestoreTarget());
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kD)));

    // The screen itself can be the remembered target too, and restoring must then take the focus
    // away from A.
    WCommander::SwitchTarget(mScreen.get());
    mScreen->RememberTarget();
    WCommander::SwitchTarget(Control(kA));
    EXPECT_TRUE(mScreen->RestoreTarget());
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mScreen.get()));
}

TEST_F(ScreenFixture, TextButtonShadowClearsBackgroundAlpha)
{
    TestLayout layout;
    // The shadow flag zeroes the lowest byte of this colour, its alpha, so the button reports
    // 0x11223300 for a record value of 0x112233FF.
    layout.mPanes = {{.mId = kA, .mTextFlags = kPaneTextShadow, .mColour3 = 0x112233FF}};
    Load(layout);
    auto* button = dynamic_cast<WTextButton*>(Control(kA));
    ASSERT_NE(button, nullptr);
    uint32_t background = 0;
    button->GetBackgroundColour(&background);
    EXPECT_EQ(background, 0x11223300u);
    mScreen->ClearScreen();
    mScreen->Reload(); // the record keeps the cleared byte
    button = dynamic_cast<WTextButton*>(Control(kA));
    ASSERT_NE(button, nullptr);
    button->GetBackgroundColour(&background);
    EXPECT_EQ(background, 0x11223300u);
}

TEST(WMenuScreenName, NameIsCutAndResultPointsPastTerminator)
{
    WMenuScreen screen;
    // The name buffer keeps 31 characters and a terminator. The returned pointer follows the
    // source text, not the copy: for 40 characters the name is cut to 31, but the result is still
    // the start plus 41.
    const std::string cases[] = {"", "short", std::string(31, 'x'), std::string(40, 'y')};
    for (const std::string& text : cases)
    {
        const char* next = screen.SetScreenName(text.c_str());
        EXPECT_EQ(next, text.c_str() + text.size() + 1);
        EXPECT_EQ(std::string(screen.GetScreenName()), text.substr(0, 31));
    }
}

namespace
{
// A one-frame 30 x 10 image archive.
void WriteButtonImage(const char* path)
{
    SpaWriter writer;
    writer.AddSingleImageFrame(2, 30, 10, std::vector<uint8_t>(30 * 10 * 4, 0xFF));
    ASSERT_TRUE(writer.Save(path));
}

LayoutPane ImagePane(uint32_t type, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height)
{
    // A group record supplies the rectangle and the defaults before the type is replaced. Clearing
    // the active flag keeps these panes out of the choice of the initial focus.
    LayoutPane pane = LayoutWriter::Group(id, x, y, width, height);
    pane.mType = type;
    pane.mActive = false;
    return pane;
}
} // namespace

TEST_F(ScreenFixture, StandardButtonPanesAreBuiltAndSizedFromTheirRecords)
{
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    WriteButtonImage("button.spa");
    constexpr int32_t kTower = WFourCC("TOWR");
    constexpr int32_t kSticky = WFourCC("STIK");
    constexpr int32_t kSprite = WFourCC("SPRB");

    LayoutPane tower = ImagePane(static_cast<uint32_t>(WFourCC("WBTw")), kTower, 10, 20, 100, 300);
    // The second button gives 0 by 0, so it takes the image's 30 by 10. The record's 100 by 300
    // does not become the tower's size; being taller than wide, it makes the tower a column.
    tower.mTowerButtons = {{"button", "", 50, 20, 7}, {"button", "", 0, 0, 8}};
    // A width and height of -1 ask for the image's size.
    LayoutPane sticky = ImagePane(static_cast<uint32_t>(WFourCC("WStk")), kSticky, 200, 50, -1, -1);
    sticky.mImage2 = "button";
    sticky.mPaneFlags = kPaneFlagNoPressOffset;
    sticky.mCommand = 4242;
    LayoutPane sprite = ImagePane(kPaneSpriteButton, kSprite, 300, 60, 80, 24);
    sprite.mImage2 = "button";
    sprite.mPaneFlags = kPaneFlagAltDisabled;
    sprite.mColours[0] = 0x11223344; // no font: the sprite's tint
    LayoutWriter writer;
    writer.SetRect(0, 0, 0, 640, 480);
    for (const LayoutPane& pane : {tower, sticky, sprite})
        writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/buttons.slb"));
    mScreen.reset(WMenuScreen::LoadScreen("gui/buttons", nullptr, nullptr, false));

    struct Case
    {
        int32_t mId;
        const char* mType;
        float mRect[4];
    };
    // The tower takes its buttons' extent (50 wide, 20 + 10 high); the sticky button its image's.
    const Case cases[] = {{kTower, "tower", {10, 20, 50, 30}},
                          {kSticky, "sticky", {200, 50, 30, 10}},
                          {kSprite, "sprite", {300, 60, 80, 24}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mType);
        auto* pane = dynamic_cast<WGraphic2D*>(mScreen->FindChildByID(c.mId));
        ASSERT_NE(pane, nullptr);
        float rect[4];
        pane->GetRect(rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rect[i], c.mRect[i]) << i;
    }
    auto* builtTower = dynamic_cast<WButtonTower*>(mScreen->FindChildByID(kTower));
    ASSERT_NE(builtTower, nullptr);
    ASSERT_EQ(builtTower->GetButtonCount(), 2);
    EXPECT_EQ(builtTower->GetButton(1)->GetCommand(), 8);
    EXPECT_EQ(builtTower->GetButton(1)->GetWidthf(), 30.0f); // no size given: the image's
    auto* builtSticky = dynamic_cast<WStickyButton*>(mScreen->FindChildByID(kSticky));
    ASSERT_NE(builtSticky, nullptr);
    EXPECT_EQ(builtSticky->GetCommand(), 4242);
    // This sticky button, whose record has the no-press-offset flag, does not accept clicks. The
    // text button test further down sets the same flag and expects clicks to be accepted, so the
    // two types must not be treated alike.
    EXPECT_FALSE(builtSticky->GetAcceptClicks());
    auto* builtSprite = dynamic_cast<WSpriteButton*>(mScreen->FindChildByID(kSprite));
    ASSERT_NE(builtSprite, nullptr);
    EXPECT_TRUE(builtSprite->GetAltDisabled());
    uint32_t tint = 0;
    builtSprite->GetSprite().GetColor(&tint);
    EXPECT_EQ(tint, 0x11223344u);

    // A tower whose button count runs past the file refuses the layout.
    std::vector<uint8_t> bytes = writer.Build();
    uint32_t panes = 0;
    // In the built file a pointer field holds its target's file offset, so reading mPanes gives
    // the place of the first pane record, here the tower. memcpy works on the raw bytes whatever
    // their alignment.
    std::memcpy(&panes, bytes.data() + offsetof(ScreenData, mPanes), sizeof(panes));
    const int32_t tooMany = 1000;
    std::memcpy(bytes.data() + panes + offsetof(PaneData, mItemCount), &tooMany, sizeof(tooMany));
    ASSERT_TRUE(WriteWholeFile("gui/longtower.slb", bytes));
    mScreen.reset(WMenuScreen::LoadScreen("gui/longtower", nullptr, nullptr, false));
    EXPECT_EQ(mScreen->FindChildByID(kTower), nullptr);
    EXPECT_NE(ReadLog().find("entries outside the file"), std::string::npos);
    ClearPaneFactories();
}

TEST_F(ScreenFixture, PaneEntriesAndTableListsOutsideTheFileRefuseTheLayout)
{
    LayoutPane pane = LayoutWriter::SolidRect(kA, 0, 0, 50, 50, 0xFFFFFFFF);
    pane.mEntries = {{"thumb", "", 0, 0, 0, kB}};
    LayoutWriter writer;
    writer.AddPane(pane);
    const std::vector<uint8_t> good = writer.Build();
    uint32_t panes = 0;
    // Two hops lead to the entry: the root's mPanes gives the pane record, and that record's
    // mItems gives the entry array, both as offsets from the start of the file.
    std::memcpy(&panes, good.data() + offsetof(ScreenData, mPanes), sizeof(panes));
    uint32_t entries = 0;
    std::memcpy(&entries, good.data() + panes + offsetof(PaneData, mItems), sizeof(entries));

    struct Case
    {
        const char* mName;
        uint32_t mType;
        size_t mAt;      // file offset of the 32-bit value changed
        int32_t mValue;
    };
    // Each row damages one 32-bit value of the good file. The table rows use the same record: a
    // table pane reads the bytes of mUnused88 as its width and height lists, so a width count of 5
    // there has no list behind it.
    const Case cases[] = {
        {"entries past the file", kPaneSolidRect, panes + offsetof(PaneData, mItemCount), 1000},
        {"negative entry count", kPaneSolidRect, panes + offsetof(PaneData, mItemCount), -1},
        {"label outside the file", kPaneSolidRect, entries + offsetof(PaneEntry, mLabel), 0x7FFFFF00},
        {"table widths without a list", static_cast<uint32_t>(WFourCC("WTbl")),
         panes + offsetof(PaneData, mUnused88) + offsetof(PaneSizeLists, mWidthCount), 5},
        {"negative table height count", static_cast<uint32_t>(WFourCC("WTbl")),
         panes + offsetof(PaneData, mUnused88) + offsetof(PaneSizeLists, mHeightCount), -2},
    };
    std::filesystem::create_directories("gui");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<uint8_t> bytes = good;
        // The type is rewritten in every case; for the first three it is the value already there.
        std::memcpy(bytes.data() + panes + offsetof(PaneData, mType), &c.mType, sizeof(c.mType));
        std::memcpy(bytes.data() + c.mAt, &c.mValue, sizeof(c.mValue));
        ASSERT_TRUE(WriteWholeFile("gui/entries.slb", bytes));
        mScreen.reset(WMenuScreen::LoadScreen("gui/entries", nullptr, nullptr, false));
        EXPECT_EQ(mScreen->FindChildByID(kA), nullptr);
        EXPECT_NE(ReadLog().find("entries outside the file"), std::string::npos);
        mScreen.reset();
    }
    // The same layout unchanged is built.
    ASSERT_TRUE(WriteWholeFile("gui/entries.slb", good));
    mScreen.reset(WMenuScreen::LoadScreen("gui/entries", nullptr, nullptr, false));
    EXPECT_NE(mScreen->FindChildByID(kA), nullptr);
}

// A layout whose arrays sit off their records' 4-byte boundary is refused before any record is
// read in place (found by fuzzing: the pane array one byte off passed the size checks).
TEST_F(ScreenFixture, ArraysOffTheirRecordBoundaryRefuseTheLayout)
{
    LayoutPane pane = LayoutWriter::SolidRect(kA, 0, 0, 50, 50, 0xFFFFFFFF);
    pane.mEntries = {{"thumb", "", 0, 0, 0, kB}, {"track"}};
    LayoutWriter writer;
    writer.AddPane(pane);
    writer.AddInputMap(kA);
    const std::vector<uint8_t> good = writer.Build();
    uint32_t panes = 0;
    std::memcpy(&panes, good.data() + offsetof(ScreenData, mPanes), sizeof(panes));

    // The patch list holds each pointer field's target: moving the target moves the array. In the
    // file, a field holds its target's offset.
    auto moveTarget = [](std::vector<uint8_t>& bytes, uint32_t slot, uint32_t delta) {
        // The slot's present target is read so that the delta can be added to it: an array at
        // offset 100, say, moved by 1 would start at 101.
        uint32_t target = 0;
        std::memcpy(&target, bytes.data() + slot, sizeof(target));
        return SlbRetarget(bytes, slot, target + delta);
    };
    struct Case
    {
        const char* mName;
        uint32_t mSlot;
        uint32_t mDelta;
        const char* mLog;
    };
    // Shifts of 1 and 2 both miss the 4-byte boundary. The input map row also shows that one bad
    // array keeps the undamaged pane from being built.
    const Case cases[] = {
        {"panes one byte off", offsetof(ScreenData, mPanes), 1, "panes do not fit"},
        {"input maps two bytes off", offsetof(ScreenData, mInputMaps), 2, "input maps do not fit"},
        {"entries two bytes off", static_cast<uint32_t>(panes + offsetof(PaneData, mItems)), 2,
         "entries outside the file"},
    };
    std::filesystem::create_directories("gui");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<uint8_t> bytes = good;
        ASSERT_TRUE(moveTarget(bytes, c.mSlot, c.mDelta));
        ASSERT_TRUE(WriteWholeFile("gui/offset.slb", bytes));
        mScreen.reset(WMenuScreen::LoadScreen("gui/offset", nullptr, nullptr, false));
        EXPECT_EQ(mScreen->FindChildByID(kA), nullptr);
        EXPECT_EQ(mScreen->GetInputMapCount(), 0);
        EXPECT_NE(ReadLog().find(c.mLog), std::string::npos);
        mScreen.reset();
    }
    ASSERT_TRUE(WriteWholeFile("gui/offset.slb", good));
    mScreen.reset(WMenuScreen::LoadScreen("gui/offset", nullptr, nullptr, false));
    EXPECT_NE(mScreen->FindChildByID(kA), nullptr);
}

TEST_F(ScreenFixture, TextBoxBindsTheBackgroundItsEntryNamesOnceTheLayoutIsBuilt)
{
    constexpr int32_t kFrameGroup = WFourCC("FRMG");
    constexpr int32_t kFrame = WFourCC("FRAM");
    constexpr int32_t kText = WFourCC("TEXT");
    // The text box comes before the background it names: binding must wait for the whole layout.
    LayoutPane text = LayoutWriter::TextBox(kText, 10, 10, 100, 20, "");
    text.mTextOffsetX = 3;
    text.mTextOffsetY = 2;
    LayoutPane group = LayoutWriter::Group(kFrameGroup, 0, 0, 200, 100);
    LayoutPane frame = LayoutWriter::SolidRect(kFrame, 0, 0, 10, 10, 0x000000FF);
    frame.mParentId = kFrameGroup;

    struct Case
    {
        const char* mName;
        std::string mHolder;
        int32_t mBackground;
        bool mBound;
        const char* mLog;
    };
    // The entry names the group by text and the background by id, and both must be found. When
    // either is missing the text box itself is still built, with a null background and a log line
    // that tells which lookup failed.
    const Case cases[] = {
        {"bound", "FRMG", kFrame, true, nullptr},
        {"no such group", "NONE", kFrame, false, "Text Box Background Parent Not Found."},
        {"no such background", "FRMG", WFourCC("GONE"), false, "Background not found from sub resource"},
    };
    std::filesystem::create_directories("gui");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        text.mEntries = {{"background", c.mHolder, 0, 0, 0, c.mBackground}};
        LayoutWriter writer;
        for (const LayoutPane& pane : {text, group, frame})
            writer.AddPane(pane);
        ASSERT_TRUE(writer.Save("gui/background.slb"));
        mScreen.reset(WMenuScreen::LoadScreen("gui/background", nullptr, nullptr, false));
        auto* box = dynamic_cast<WTextBox*>(mScreen->FindChildByID(kText));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetBackground(), c.mBound ? mScreen->FindChildByID(kFrame) : nullptr);
        if (c.mLog)
        {
            EXPECT_NE(ReadLog().find(c.mLog), std::string::npos);
        }
        mScreen.reset();
    }
}

#include "corvalib/Graphics/WTextLineBuffer.h"

// Text flag 0x2 gives the line buffer the record's shadow bytes and, when not both 0, its text
// offset pair as the shadow offset; without the flag both are left alone.
TEST_F(ScreenFixture, LineBufferPaneTakesItsShadowFromTheRecord)
{
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    struct Case
    {
        const char* mName;
        uint8_t mTextFlags;
        int8_t mOffsetX;
        int8_t mOffsetY;
        uint32_t mShadow;
        int16_t mShadowX;
        int16_t mShadowY;
    };
    // Without the flag the record's 3, -2 and its colour are ignored, and the buffer keeps colour
    // 0 and offset 1, 1. With it, a pair of 0, 0 means keep the default offset, whereas 0, 2 is
    // used as it stands because one of the two is not 0.
    const Case cases[] = {{"no flag", 0, 3, -2, 0, 1, 1},
                          {"shadow, default offset", kPaneTextShadow, 0, 0, 0x332211FF, 1, 1},
                          {"shadow and offset", kPaneTextShadow, 3, -2, 0x332211FF, 3, -2},
                          {"offset y only", kPaneTextShadow | kPaneTextWordWrap, 0, 2, 0x332211FF, 0, 2}};
    constexpr int32_t kLines = WFourCC("LINE");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        LayoutPane pane = LayoutWriter::Group(kLines, 10, 10, 200, 100);
        pane.mType = static_cast<uint32_t>(WFourCC("WTlb"));
        pane.mColours[0] = 0xFFFFFFFF;
        pane.mColours[2] = 0x332211FF;
        pane.mTextFlags = c.mTextFlags;
        pane.mTextOffsetX = c.mOffsetX;
        pane.mTextOffsetY = c.mOffsetY;
        LayoutWriter writer;
        writer.SetRect(0, 0, 0, 640, 480);
        writer.AddPane(pane);
        std::filesystem::create_directories("gui");
        ASSERT_TRUE(writer.Save("gui/lines.slb"));
        mScreen.reset(WMenuScreen::LoadScreen("gui/lines", nullptr, nullptr, false));
        const auto* lines = dynamic_cast<const WTextLineBuffer*>(mScreen->FindChildByID(kLines));
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->GetShadowColor(), c.mShadow);
        EXPECT_EQ(lines->GetShadowOffsetX(), c.mShadowX);
        EXPECT_EQ(lines->GetShadowOffsetY(), c.mShadowY);
    }
    mScreen.reset();
    ClearPaneFactories();
}

#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/WindowInput.h"

namespace
{
// An image archive of one width x height frame per packed colour, each split into a left half of
// that colour and a right half of `right`.
void WriteHalves(const char* path, int16_t width, int16_t height, const std::vector<uint32_t>& colours,
                 uint32_t right)
{
    SpaWriter writer;
    for (uint32_t colour : colours)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
        for (int i = 0; i < width * height; ++i)
        {
            // Integer division puts the middle column of an odd width on the right: 5 wide gives
            // columns 0 and 1 on the left, 2 to 4 on the right.
            const uint32_t c = (i % width) < width / 2 ? colour : right;
            uint8_t* p = &pixels[static_cast<size_t>(i) * 4];
            // The packed colour has red in its highest byte, while the pixels are written blue,
            // green, red, alpha: 0xFF0000FF becomes 00 00 FF FF.
            p[0] = static_cast<uint8_t>(c >> 8);
            p[1] = static_cast<uint8_t>(c >> 16);
            p[2] = static_cast<uint8_t>(c >> 24);
            p[3] = static_cast<uint8_t>(c);
        }
        writer.AddSingleImageFrame(2, width, height, pixels);
    }
    ASSERT_TRUE(writer.Save(path));
}

// Standard pane types registered for the test's time.
struct StandardPanesFixture : ScreenFixture
{
    void SetUp() override
    {
        RegisterStandardPaneFactories();
        std::filesystem::create_directories("gui");
    }
    void TearDown() override
    {
        // The screen is deleted before the focus is cleared and the factories are dropped, so
        // nothing built here is carried into the next test.
        mScreen.reset();
        WCommander::SwitchTarget(nullptr);
        ClearPaneFactories();
    }
    WMenuScreen* LoadWriter(const LayoutWriter& writer, const char* name = "gui/panes")
    {
        // The old screen is deleted before the file is rewritten and loaded, so the two do not
        // exist at once, and a test can load several layouts in a loop without resetting by hand.
        mScreen.reset();
        EXPECT_TRUE(writer.Save(std::string(name) + ".slb"));
        mScreen.reset(WMenuScreen::LoadScreen(name, nullptr, nullptr, false));
        return mScreen.get();
    }
    template <typename T>
    T* Pane(int32_t id)
    {
        return dynamic_cast<T*>(mScreen->FindChildByID(id));
    }
};

const uint32_t kRed = PackColour(255, 0, 0, 255);
const uint32_t kGreen = PackColour(0, 255, 0, 255);
const uint32_t kBlue = PackColour(0, 0, 255, 255);
const uint32_t kWhite = PackColour(255, 255, 255, 255);
const uint32_t kBlack = PackColour(0, 0, 0, 255);
} // namespace

TEST_F(StandardPanesFixture, SpritePanesTakeTheirSizeFromImageScaleOrRecord)
{
    GlTestWindow window(128, 96); // a view 96 high
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    WriteHalves("halves.spa", 30, 10, {kRed}, kGreen);
    struct Case
    {
        const char* mName;
        int16_t mWidth, mHeight;
        uint32_t mScalePercent;
        uint32_t mPaneFlags;
        uint32_t mLayoutFlags;
        float mRect[2];  // width, height
        float mScale;
    };
    // A size of -1 in either direction makes the image decide both: 40 by -1 at 200 percent gives
    // 30 by 10 doubled. At 200000 percent 30 * 2000 is 60000, which as a signed 16-bit number is
    // -5536, while 20000 still fits. Fitting does the reverse and derives the scale, 90 / 30 = 3.
    const Case cases[] = {
        {"image size", -1, 20, 0, 0, 0, {30, 10}, 1.0f},
        {"image size times the scale", 40, -1, 200, 0, 0, {60, 20}, 2.0f},
        // 60,000 by 20,000: each cut to 16 bits, as the record's own sizes are.
        {"image size times a scale past 16 bits", -1, -1, 200000, 0, 0, {60000.0f - 65536.0f, 20000}, 2000.0f},
        {"record size", 50, 16, 0, 0, 0, {50, 16}, 1.0f},
        {"filling its parent is not sized from the image", -1, -1, 0, 0, WGraphic2D::kLayoutFillParent,
         {640, 480}, 1.0f},
        {"image scaled into the record's size", 90, 30, 0, kPaneFlagFitImage, 0, {90, 30}, 3.0f},
        {"laid out for a 720-high view", 30, 10, 0, 0, WGraphic2D::kLayoutReference720, {0, 0}, 96.0f / 720.0f},
    };
    constexpr int32_t kSprite = WFourCC("SPRT");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        LayoutPane pane = LayoutWriter::Group(kSprite, 8, 8, c.mWidth, c.mHeight, "halves");
        pane.mType = kPaneSprite;
        pane.mColours[0] = 0xFFFFFFFF;
        pane.mScalePercent = c.mScalePercent;
        pane.mPaneFlags = c.mPaneFlags;
        pane.mLayoutFlags = c.mLayoutFlags;
        LayoutWriter writer;
        writer.SetRect(0, 0, 0, 640, 480);
        writer.AddPane(pane);
        LoadWriter(writer);
        auto* sprite = Pane<WSprite>(kSprite);
        ASSERT_NE(sprite, nullptr);
        // A width of 0 in the table means the size is not checked; the 720-high row is judged by
        // its scale, 96 / 720.
        if (c.mRect[0] != 0.0f)
        {
            EXPECT_FLOAT_EQ(sprite->GetWidthf(), c.mRect[0]);
            EXPECT_FLOAT_EQ(sprite->GetHeightf(), c.mRect[1]);
        }
        if (c.mScale > 0.0f)
        {
            EXPECT_FLOAT_EQ(sprite->GetScaleX(), c.mScale);
        }
    }

    // Tiled: the frame repeats across the pane, so its second copy begins red again at x 30.
    LayoutPane tiled = LayoutWriter::Group(kSprite, 0, 0, 60, 10, "halves");
    tiled.mType = kPaneSprite;
    tiled.mColours[0] = 0xFFFFFFFF;
    tiled.mPaneFlags = kPaneFlagTiled;
    LayoutWriter writer;
    writer.AddPane(tiled);
    LoadWriter(writer);
    window.Begin2D(kBlack);
    mScreen->Render();
    // At x 0 to 14 the first copy is red and at 15 to 29 green; the second copy starts at 30. Each
    // sample sits inside one of the four 15-pixel bands, away from its edges.
    for (const auto& [x, colour] : std::vector<std::pair<int, uint32_t>>{{5, kRed}, {20, kGreen}, {35, kRed}, {50, kGreen}})
        EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(x, 5), colour, 3)) << x << ": " << DescribeColour(window.ReadPixel(x, 5));
    // The window is a local and is destroyed before TearDown runs, so the screen is given back
    // here, while the OpenGL context it drew with still exists.
    mScreen.reset();
}

TEST_F(StandardPanesFixture, CornerRectanglePaneShadesBetweenItsFourColours)
{
    GlTestWindow window(64, 64);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    constexpr int32_t kCorners = WFourCC("CRNR");
    LayoutPane pane = LayoutWriter::Group(kCorners, 10, 10, 40, 40);
    pane.mType = static_cast<uint32_t>(WFourCC("WCRc"));
    // Colours go left to right, then top to bottom: the first two are the upper corners, the next
    // two the lower ones.
    pane.mColours = {kRed, kGreen, kBlue, kWhite, 0};
    LayoutWriter writer;
    writer.SetRect(0, 0, 0, 64, 64);
    writer.AddPane(pane);
    LoadWriter(writer);
    ASSERT_NE(Pane<WSolidRect>(kCorners), nullptr);
    window.Begin2D(kBlack);
    mScreen->Render();
    const struct
    {
        int x, y;
        uint32_t colour;
    } corners[] = {{10, 10, kRed}, {49, 10, kGreen}, {10, 49, kBlue}, {49, 49, kWhite}};
    // The pane covers pixels 10 to 49. A corner pixel's centre lies slightly inside the rectangle
    // and is already blended a little, hence the wide tolerance of 24.
    for (const auto& c : corners)
        EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(c.x, c.y), c.colour, 24))
            << c.x << "," << c.y << ": " << DescribeColour(window.ReadPixel(c.x, c.y));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(5, 5), kBlack, 3));
    mScreen.reset();
}

TEST_F(StandardPanesFixture, TowerPaneTakesHeaderFooterAndAHiddenMarker)
{
    WriteButtonImage("button.spa");
    WriteHalves("twrhead.spa", 20, 6, {kRed, kGreen}, kBlue);
    WriteHalves("twrfoot.spa", 20, 4, {kRed}, kBlue);
    WriteHalves("twrmark.spa", 5, 5, {kRed}, kBlue);
    constexpr int32_t kTower = WFourCC("TOWR");
    struct Case
    {
        const char* mName;
        int16_t mWidth, mHeight;
        bool mHorizontal;
        float mSecondAt[2];
        float mSize[2];
    };
    // Header 20 x 6, two 30 x 10 buttons, footer 20 x 4, no spacing.
    const Case cases[] = {
        {"taller than wide: a column", 100, 300, false, {0, 16}, {30, 6 + 20 + 4}},
        {"wider than tall: a row", 300, 100, true, {50, 0}, {20 + 60 + 20, 10}},
    };
    // In the column the second button is at header 6 + first button 10 = 16, and the height is 6 +
    // 20 + 4 = 30. In the row it is at 20 + 30 = 50, and the width is 20 + 60 + 20 = 100.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        LayoutPane pane = ImagePane(static_cast<uint32_t>(WFourCC("WBTw")), kTower, 10, 20, c.mWidth, c.mHeight);
        pane.mText = "twrhead";
        pane.mImage2 = "twrfoot";
        pane.mImage3 = "twrmark";
        pane.mTextOffsetX = -6;
        pane.mTextOffsetY = 2;
        pane.mTowerButtons = {{"button", "help.one", 0, 0, 11}, {"button", "help.two", 0, 0, 12}};
        LayoutWriter writer;
        writer.AddPane(pane);
        LoadWriter(writer);
        auto* tower = Pane<WButtonTower>(kTower);
        ASSERT_NE(tower, nullptr);
        ASSERT_EQ(tower->GetButtonCount(), 2);
        EXPECT_FLOAT_EQ(tower->GetButton(1)->GetXf(), c.mSecondAt[0]);
        EXPECT_FLOAT_EQ(tower->GetButton(1)->GetYf(), c.mSecondAt[1]);
        EXPECT_FLOAT_EQ(tower->GetWidthf(), c.mSize[0]);
        EXPECT_FLOAT_EQ(tower->GetHeightf(), c.mSize[1]);
        EXPECT_STREQ(tower->GetItem(1)->mHelpText, "help.two");
        EXPECT_EQ(tower->GetSuperCommander(), static_cast<WCommander*>(mScreen.get()));
        ASSERT_NE(tower->GetFooter(), nullptr);
        // The footer follows the last button along the tower's direction: 6 + 20 = 26 down, or 20
        // + 60 = 80 across.
        EXPECT_FLOAT_EQ(c.mHorizontal ? tower->GetFooter()->GetXf() : tower->GetFooter()->GetYf(),
                        c.mHorizontal ? 80.0f : 26.0f);

        // The two-frame header shows its second frame while the tower has the focus.
        WSprite* header = tower->GetHeader();
        ASSERT_NE(header, nullptr);
        // Focus on one of its buttons counts as the tower having the focus. The frame is checked
        // after a Draw, so the test draws after each change of target.
        WCommander::SwitchTarget(tower->GetButton(0));
        tower->Draw();
        EXPECT_EQ(header->GetFrame(), 1);
        WCommander::SwitchTarget(mScreen.get());
        tower->Draw();
        EXPECT_EQ(header->GetFrame(), 0);

        // The marker waits hidden for a selection, then sits at the button plus the offset.
        WGraphic2D* marker = tower->GetPointerMarker();
        ASSERT_NE(marker, nullptr);
        EXPECT_FALSE(marker->IsVisible());
        tower->SetSelectedIndex(1);
        EXPECT_TRUE(marker->IsVisible());
        // For button 1 that is -6, 18 in the column and 44, 2 in the row, from the record's text
        // offset of -6, 2.
        EXPECT_FLOAT_EQ(marker->GetXf(), c.mSecondAt[0] - 6.0f);
        EXPECT_FLOAT_EQ(marker->GetYf(), c.mSecondAt[1] + 2.0f);
    }
}

// Names and texts whose reference leads outside the file refuse the layout; so does a file too
// short for the root record.
TEST_F(ScreenFixture, ReferencesOutsideTheFileAndShortFilesRefuseTheLayout)
{
    LayoutPane pane = LayoutWriter::SolidRect(kA, 0, 0, 50, 50, 0xFFFFFFFF);
    LayoutWriter writer;
    writer.AddPane(pane);
    const std::vector<uint8_t> good = writer.Build();
    uint32_t panes = 0;
    std::memcpy(&panes, good.data() + offsetof(ScreenData, mPanes), sizeof(panes));

    struct Case
    {
        const char* mName;
        size_t mAt;      // a reference field never set (so not relocated): its raw offset
        int32_t mOffset;
        const char* mLog;
    };
    // An offset of 0x7FFFFF00 points far past the end and -0x10000 before the start. References in
    // the root record and in the pane are checked alike, and one bad reference refuses the whole
    // layout.
    const Case cases[] = {
        {"close image past the end", offsetof(ScreenData, mCloseImage), 0x7FFFFF00, "bad close button name"},
        {"close image before the start", offsetof(ScreenData, mCloseImage), -0x10000, "bad close button name"},
        {"pane text past the end", panes + offsetof(PaneData, mText), 0x7FFFFF00, "text outside the file"},
        {"help key before the start", panes + offsetof(PaneData, mHelpKey), -0x10000, "text outside the file"},
        {"footer image past the end", panes + offsetof(PaneData, mImage2), 0x7FFFFF00, "text outside the file"},
        {"marker image past the end", panes + offsetof(PaneData, mImage3), 0x7FFFFF00, "text outside the file"},
    };
    std::filesystem::create_directories("gui");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.mAt, &c.mOffset, sizeof(c.mOffset));
        ASSERT_TRUE(WriteWholeFile("gui/outside.slb", bytes));
        mScreen.reset(WMenuScreen::LoadScreen("gui/outside", nullptr, nullptr, false));
        EXPECT_EQ(mScreen->FindChildByID(kA), nullptr);
        EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mScreen.get()));
        EXPECT_NE(ReadLog().find(c.mLog), std::string::npos);
        // A pane set from the same file builds nothing either.
        WGraphic2DGroup holder;
        // Loading the file as a bare pane set refuses it as well: the result is null and the group
        // passed in gets no children.
        EXPECT_EQ(WMenuScreen::LoadPanes("gui/outside", &holder, nullptr), nullptr);
        EXPECT_EQ(holder.GetChildCount(), 0);
        mScreen.reset();
    }

    SlbWriter shortFile;
    // Eight bytes are fewer than the root record needs, so the load has to stop before it looks at
    // the record's fields.
    shortFile.AddRecord(8);
    ASSERT_TRUE(shortFile.Save("gui/short.slb"));
    mScreen.reset(WMenuScreen::LoadScreen("gui/short", nullptr, nullptr, false));
    EXPECT_EQ(mScreen->GetChildAt(0), nullptr);
    EXPECT_NE(ReadLog().find("layout too short"), std::string::npos);
    EXPECT_EQ(WMenuScreen::LoadPanesFitted("gui/short", nullptr), nullptr);
}

TEST_F(ScreenFixture, ScreensGoIntoTheirParentFirstOrLastAndPaneSetsFitTheirPanes)
{
    WGraphic2DGroup parent;
    auto* other = new WGraphic2DGroup(&parent);
    const std::string grid = Grid(kA).Save("grid");
    // LoadScreen fills a screen object passed in instead of making one. The last argument chooses
    // its place in the parent: true puts it before the children already there, false after them.
    auto* last = new WMenuScreen();
    WMenuScreen::LoadScreen(grid.c_str(), &parent, last, false);
    auto* first = new WMenuScreen();
    WMenuScreen::LoadScreen(grid.c_str(), &parent, first, true);
    EXPECT_EQ(parent.IndexOf(first), 0);
    EXPECT_EQ(parent.IndexOf(other), 1);
    EXPECT_EQ(parent.IndexOf(last), 2);
    // Loaded again: the new data replaces the old (the leak check sees the old one given back).
    TestLayout one;
    one.mPanes = {{.mId = kB, .mX = 5}};
    // Loading into a screen already filled replaces what it had: the grid's four panes become one
    // and its four maps go down to none.
    WMenuScreen::LoadScreen(one.Save("one").c_str(), nullptr, first, false);
    EXPECT_EQ(first->GetScreenData()->numPanes, 1);
    EXPECT_EQ(first->GetInputMapCount(), 0);
    // Cleared so that the null target expected below shows that loading the pane set left the
    // focus alone.
    WCommander::SwitchTarget(nullptr);

    // A pane set in a group of its own, as large as its panes reach.
    std::unique_ptr<WGraphic2DGroup> fitted(WMenuScreen::LoadPanesFitted(grid.c_str(), nullptr));
    ASSERT_NE(fitted, nullptr);
    // The farthest button starts at 100, 100 and is 40 by 20, so the group reaches to 140 by 120.
    // A set without panes gives null instead of an empty group.
    EXPECT_EQ(fitted->GetWidthf(), 140.0f);
    EXPECT_EQ(fitted->GetHeightf(), 120.0f);
    EXPECT_EQ(gTargetCommander, nullptr); // pane sets never take the focus
    TestLayout empty;
    EXPECT_EQ(WMenuScreen::LoadPanesFitted(empty.Save("empty").c_str(), nullptr), nullptr);
}

TEST_F(ScreenFixture, HiddenAndFarControlsGetNoNeighbourLinks)
{
    constexpr int32_t kHidden = WFourCC("HIDN");
    constexpr int32_t kFar = WFourCC("FARR");
    LayoutWriter writer;
    writer.SetRect(0, 0, 0, 640, 480);
    // In a row: A at 0, hidden at 50, B at 100, far at 1100 (1000 from B's centre).
    writer.AddPane(LayoutWriter::TextButton(kA, 0, 0, 40, 20, 1, ""));
    LayoutPane hidden = LayoutWriter::TextButton(kHidden, 50, 0, 40, 20, 2, "");
    hidden.mVisible = false;
    writer.AddPane(hidden);
    writer.AddPane(LayoutWriter::TextButton(kB, 100, 0, 40, 20, 3, ""));
    writer.AddPane(LayoutWriter::TextButton(kFar, 1100, 0, 40, 20, 4, ""));
    for (int32_t id : {kA, kHidden, kB, kFar})
        writer.AddInputMap(id);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/row.slb"));
    mScreen.reset(WMenuScreen::LoadScreen("gui/row", nullptr, nullptr, false));
    mScreen->SetSuperCommander(&mSuper);
    ASSERT_EQ(mScreen->GetInputMapCount(), 4);
    EXPECT_EQ(mScreen->GetInputMap(1).mLinks[0].mDirection, -1); // hidden: links disabled
    EXPECT_EQ(mScreen->GetLinkControl(0, 0), Control(kB));      // A's right: B, past the hidden one

    struct Step
    {
        int mKind;
        int32_t mExpected;
    };
    // The second right stays on B, as the far button is out of reach, and the second left stays on
    // A, which has nothing on that side. The hidden button is skipped in both directions.
    const Step steps[] = {{kNavRight, kB}, {kNavRight, kB}, {kNavLeft, kA}, {kNavLeft, kA}};
    for (const Step& s : steps)
    {
        Nav(s.mKind);
        EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(s.mExpected))) << s.mKind;
    }
    WCommander::SwitchTarget(Control(kFar));
    Nav(kNavLeft); // 1000 away: no link
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kFar)));

    // More maps than the screen holds, or a negative count, are refused whole.
    std::vector<InputMap> many(33, TestMap(kA));
    // 33 real entries stand behind the pointer, so the call is refused for its count and not for
    // missing data. The maps set before are dropped as well, since the count ends at 0.
    for (int count : {33, -1})
    {
        mScreen->SetInputMaps(count, many.data());
        EXPECT_EQ(mScreen->GetInputMapCount(), 0) << count;
        EXPECT_EQ(mScreen->GetMapControl(0), nullptr);
    }
    EXPECT_NE(ReadLog().find("33 input maps refused"), std::string::npos);
}

TEST_F(ScreenFixture, FocusFollowsTheMapsAsControlsComeAndGo)
{
    Load(Grid(kA));
    EXPECT_EQ(mScreen->DefaultControl(), Control(kA));
    EXPECT_TRUE(mScreen->FocusControlById(kD));
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kD)));
    EXPECT_FALSE(mScreen->FocusControlById(WFourCC("NONE")));
    EXPECT_EQ(mScreen->CountActiveControls(), 4);
    // The result is the address of the stored map, not a copy, so it is compared by pointer.
    EXPECT_EQ(mScreen->FindInputMap(Control(kC)), &mScreen->GetInputMap(2));
    WControl loose;
    EXPECT_EQ(mScreen->FindInputMap(&loose), nullptr);

    // The focused control turns inactive: relinking moves the focus to the first usable one.
    Control(kA)->SetActive(false);
    Control(kD)->SetActive(false);
    EXPECT_EQ(mScreen->CountActiveControls(), 2);
    // A and D are inactive at this point, so B is the first map with a usable control. Relinking
    // also marks the links of the unusable A with direction -1.
    mScreen->ResetInputMaps();
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kB)));
    EXPECT_EQ(mScreen->GetInputMap(0).mLinks[0].mDirection, -1);
    // None usable: the screen itself.
    Control(kB)->SetActive(false);
    // Hidden and inactive controls count as unusable alike; with B inactive and C hidden none of
    // the four is left.
    Control(kC)->SetVisible(false);
    mScreen->ResetInputMaps();
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mScreen.get()));
    // Arrows with no usable control climb the chain; the focus stays.
    Nav(kNavDown);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mScreen.get()));
    Control(kB)->SetActive(true);
    Nav(kNavDown); // some control usable: the default one (the first map's) takes it
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kA)));

    mScreen->ClearInputMaps();
    EXPECT_EQ(mScreen->GetInputMapCount(), 0);
    EXPECT_EQ(mScreen->DefaultControl(), nullptr);
    mScreen->FocusDefaultControl();
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mScreen.get()));

    // Maps added one by one, 32 at most.
    for (int i = 0; i < 33; ++i)
        mScreen->AddInputMap(Control(kD));
    // The 33rd map is turned away with a logged assertion and the 32 before it stay, unlike
    // SetInputMaps, which ends with no maps when the count is too large.
    EXPECT_EQ(mScreen->GetInputMapCount(), 32);
    EXPECT_NE(ReadLog().find("mInputMap.numMaps <= kScreenMaxMaps"), std::string::npos);
    mScreen->FocusDefaultControl();
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kD)));
}

TEST_F(ScreenFixture, RestoringTheTargetNeedsTheRememberedMap)
{
    Load(Grid(kA));
    WControl outsider;
    // The outsider has no map in this screen, so there is no index to remember: the marker
    // kRememberNone is stored and a restore leaves the focus where it is.
    WCommander::SwitchTarget(&outsider);
    mScreen->RememberTarget();
    EXPECT_EQ(mScreen->GetRememberedIndex(), WMenuScreen::kRememberNone);
    EXPECT_FALSE(mScreen->RestoreTarget());
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(&outsider));

    WCommander::SwitchTarget(Control(kD));
    mScreen->RememberTarget();
    // D was remembered as index 3 and two maps remain, so the index is past the end and the
    // restore reports failure instead of using it.
    mScreen->SetInputMaps(2, &mScreen->GetInputMap(0)); // map 3 is gone
    EXPECT_FALSE(mScreen->RestoreTarget());
    EXPECT_NE(ReadLog().find("mInputMap.numMaps > mRememberControlIndex"), std::string::npos);
    mScreen->ClearInputMaps();
    // With no maps at all the failure is reported by a different message.
    EXPECT_FALSE(mScreen->RestoreTarget());
    EXPECT_NE(ReadLog().find("WMenuScreen Unable to restore target."), std::string::npos);
    WCommander::SwitchTarget(nullptr);
}

TEST_F(ScreenFixture, PointerEventsOverTheScreenStopThereAndModalScreensForwardOnly908)
{
    TestLayout layout;
    layout.mPanes = {{.mId = kA}};
    Load(layout);
    mScreen->SetRect(100.0f, 100.0f, 200.0f, 100.0f);
    auto pointer = [&](int type, int x, int y) {
        // The first field carries x in its upper 16 bits and the second carries y. The shift is
        // done on an unsigned value because x can be negative here, -5 in the last case.
        return mScreen->HandleInputEvent(type, WInputEventData{static_cast<int32_t>(static_cast<uint32_t>(x) << 16),
                                                                y, 0.0, 0});
    };
    struct Case
    {
        int mType;
        int mX, mY;
        bool mModal;
        int mTaken;
    };
    // The screen covers x 100 to 300 and y 100 to 200. Events inside it are taken; x 50 and y 250
    // fall outside and are let through. A modal screen takes these pointer events wherever they
    // are, even at negative coordinates.
    const Case cases[] = {{kInputMouseMove, 150, 150, false, 1}, {kInputMouseDown, 150, 150, false, 1},
                          {kInputMouseMove, 50, 150, false, 0},  {kInputMouseDown, 150, 250, false, 0},
                          {kInputMouseMove, 50, 50, true, 1},    {kInputMouseDown, -5, -5, true, 1}};
    for (const Case& c : cases)
    {
        mScreen->SetModal(c.mModal);
        EXPECT_EQ(pointer(c.mType, c.mX, c.mY), c.mTaken) << c.mType << " " << c.mX << "," << c.mY;
    }

    // Modal: 908 goes to the super commander as it is; with accept and cancel not reported,
    // 900 climbs the chain unchanged.
    mScreen->SetModal(true);
    mScreen->SetReportAcceptCancel(false);
    int32_t value = 77;
    // The parameter 77 comes from the integer behind the pointer, which shows that 908 was passed
    // on with its data and not wrapped as 902, as a modal screen does with 901.
    mScreen->HandleCommand(908, &value);
    mScreen->HandleCommand(900, nullptr);
    EXPECT_EQ(mSuper.mCommands, (std::vector<int>{908, 900}));
    EXPECT_EQ(mSuper.mParams[0], 77);
    EXPECT_FALSE(mScreen->GetReportAcceptCancel());
    EXPECT_TRUE(mScreen->IsModal());
}

TEST_F(ScreenFixture, InputBlockCountsDownWithTheFrameTime)
{
    Load(Grid(kA));
    ScopedGlobal<float> delta(gDeltaTime);
    gDeltaTime = 0.25f;
    mScreen->SetModal(true);
    mScreen->SetInputBlockTime(0.6f);
    // The blocked frames see 0.6, 0.35 and 0.1 left, each above 0. The third Update takes the time
    // to -0.15, and the next key gets through.
    for (int frame = 0; frame < 3; ++frame)
    {
        Nav(kNavDown);
        EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kA))) << frame;
        mScreen->Update();
    }
    EXPECT_NEAR(mScreen->GetInputBlockTime(), -0.15f, 1e-5f); // no floor
    Nav(kNavDown);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kC)));
}

TEST_F(ScreenFixture, CloseButtonSendsCancelAndFollowsTheSetting)
{
    WriteButtonImage("close.spa");
    TestLayout layout;
    layout.mPanes = {{.mId = kA}};
    layout.mCloseImage = "close";
    Load(layout);
    auto* close = dynamic_cast<WSpriteButton*>(mScreen->FindChildByID(WFourCC("CLOS")));
    ASSERT_NE(close, nullptr);
    // The 30-wide image sits flush with the right edge: 640 - 30 = 610, and 300 - 30 = 270 after
    // the resize, once PositionCloseButton is called.
    EXPECT_EQ(close->GetXf(), 640.0f - 30.0f);
    EXPECT_EQ(close->GetYf(), 0.0f);
    close->Click();
    EXPECT_EQ(mSuper.mCommands, std::vector<int>{901});
    // The screen resized: the button goes back to the corner.
    mScreen->SetSize(300.0f, 200.0f);
    mScreen->PositionCloseButton();
    EXPECT_EQ(close->GetXf(), 270.0f);

    ScopedGlobal<bool> shown(gShowCloseButtons);
    // The setting counts when the panes are built, so the test clears and reloads the screen after
    // each change.
    gShowCloseButtons = false;
    mScreen->ClearScreen();
    EXPECT_TRUE(mScreen->IsCleared());
    mScreen->Reload();
    EXPECT_FALSE(mScreen->IsCleared());
    EXPECT_NE(mScreen->FindChildByID(kA), nullptr);
    EXPECT_EQ(mScreen->FindChildByID(WFourCC("CLOS")), nullptr);
    mScreen->PositionCloseButton(); // none: nothing to move
    gShowCloseButtons = true;
    mScreen->ClearScreen();
    mScreen->Reload();
    EXPECT_NE(mScreen->FindChildByID(WFourCC("CLOS")), nullptr);
}

// Tab with a shift key held, through the program's input path, goes back a map, wrapping from
// the first to the last.
TEST(WMenuScreenKeys, ShiftTabGoesBackAndWraps)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    ScopedKeyboardState keys;
    const std::string name = Grid(kA).Save("tabgrid");
    WMenuScreen* screen = WMenuScreen::LoadScreen(name.c_str(), harness.GetRoot(), nullptr, false);
    auto control = [&](int32_t id) { return dynamic_cast<WCommander*>(dynamic_cast<WControl*>(screen->FindChildByID(id))); };
    ASSERT_EQ(gTargetCommander, control(kA));
    // As the window layer does for a real key: the held state, then the message.
    harness.Do([] {
        // The key message names VK_SHIFT for either shift key, while the held state is kept for
        // the left key on its own, so both are supplied.
        win32::backend::ApplyKeyChange(win32::VK_LSHIFT, true);
        PostWindowMessage(win32::WM_KEYDOWN, win32::VK_SHIFT, 1);
    });
    harness.Wait(1);
    harness.PressKey(win32::VK_TAB);
    harness.Wait(1);
    // The steps queued on the harness run here. A is map 0, so one step back wraps to map 3, which
    // is D.
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(gTargetCommander, control(kD));
    harness.PressKey(win32::VK_TAB);
    harness.Do([] {
        win32::backend::ApplyKeyChange(win32::VK_LSHIFT, false);
        PostWindowMessage(win32::WM_KEYUP, win32::VK_SHIFT, 1);
    });
    harness.Wait(1);
    harness.PressKey(win32::VK_TAB);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(gTargetCommander, control(kD)); // back to C, then forward to D
    WCommander::SwitchTarget(nullptr);
}

// Percent rectangles nested in percent groups place a control ten billion units away: linking
// the maps measures that distance without overflowing, and such a far control gets no link.
TEST_F(ScreenFixture, FarBeyondAnyIntegerControlsGetNoLink)
{
    constexpr int32_t kOuter = WFourCC("OUTR");
    constexpr int32_t kInner = WFourCC("INNR");
    LayoutWriter writer;
    writer.SetRect(0, 0, 0, 640, 480);
    writer.AddPane(LayoutWriter::TextButton(kA, 0, 0, 40, 20, 1, ""));
    // 32767 percent is a factor of 327.67: the outer group is 640 * 327.67, about 209,709 wide,
    // the inner about 68.7 million, and the button's x about 22.5 thousand million. A signed
    // 32-bit integer ends near 2.1 thousand million, so the distance cannot be held in one.
    LayoutPane outer = LayoutWriter::Group(kOuter, 0, 0, 32767, 20);
    outer.mLayoutFlags = WGraphic2D::kLayoutPercentWidth;
    LayoutPane inner = LayoutWriter::Group(kInner, 0, 0, 32767, 20);
    inner.mParentId = kOuter;
    inner.mLayoutFlags = WGraphic2D::kLayoutPercentWidth;
    LayoutPane far = LayoutWriter::TextButton(kB, 32767, 0, 40, 20, 2, "");
    far.mParentId = kInner;
    far.mLayoutFlags = WGraphic2D::kLayoutPercentX;
    for (const LayoutPane& pane : {outer, inner, far})
        writer.AddPane(pane);
    writer.AddInputMap(kA);
    writer.AddInputMap(kB);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/far.slb"));
    mScreen.reset(WMenuScreen::LoadScreen("gui/far", nullptr, nullptr, false));
    ASSERT_NE(Control(kB), nullptr);
    float rect[4];
    Control(kB)->GetScreenRect(rect);
    EXPECT_GT(rect[0], 1.0e10f);
    EXPECT_EQ(mScreen->GetLinkControl(0, 0), nullptr);
    EXPECT_EQ(mScreen->GetLinkControl(1, 0), nullptr);
}

// A text box pane is moved by its text offset and scaled by the record; a text button pane with
// pane flag 0x100 only loses its press offset (accept still clicks it).
TEST_F(ScreenFixture, TextPanesReadOffsetScaleAndFlags)
{
    constexpr int32_t kBox = WFourCC("TBOX");
    LayoutPane box = LayoutWriter::TextBox(kBox, 10, 20, 100, 30, "");
    box.mTextOffsetX = 3;
    box.mTextOffsetY = -2;
    box.mScalePercent = 150;
    box.mTextFlags = kPaneTextShadow | kPaneTextWordWrap | kPaneTextShrink;
    box.mColours[2] = 0x102030FF;
    LayoutPane plain = LayoutWriter::TextBox(kC, 0, 0, 50, 10, "");
    plain.mScalePercent = 0x80000000; // negative as a signed value: the scale is left alone
    LayoutPane button = LayoutWriter::TextButton(kA, 0, 100, 60, 20, 4321, "");
    button.mPaneFlags = kPaneFlagNoPressOffset;
    button.mTextOffsetX = 4;
    LayoutWriter writer;
    for (const LayoutPane& pane : {box, plain, button})
        writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/texts.slb"));
    mScreen.reset(WMenuScreen::LoadScreen("gui/texts", nullptr, nullptr, false));
    mScreen->SetSuperCommander(&mSuper);

    auto* builtBox = dynamic_cast<WTextBox*>(mScreen->FindChildByID(kBox));
    ASSERT_NE(builtBox, nullptr);
    // The record's place plus its text offset gives 10 + 3 and 20 - 2; the scale of 150 percent
    // becomes 1.5.
    EXPECT_FLOAT_EQ(builtBox->GetXf(), 13.0f);
    EXPECT_FLOAT_EQ(builtBox->GetYf(), 18.0f);
    EXPECT_FLOAT_EQ(builtBox->GetScaleX(), 1.5f);
    EXPECT_TRUE(builtBox->GetAutoWrap());
    EXPECT_TRUE(builtBox->GetShrinkToFit());
    auto* builtPlain = dynamic_cast<WTextBox*>(mScreen->FindChildByID(kC));
    ASSERT_NE(builtPlain, nullptr);
    EXPECT_FLOAT_EQ(builtPlain->GetScaleX(), 1.0f);
    EXPECT_FALSE(builtPlain->GetAutoWrap());

    auto* builtButton = dynamic_cast<WTextButton*>(Control(kA));
    ASSERT_NE(builtButton, nullptr);
    EXPECT_FALSE(builtButton->GetPressOffset());
    EXPECT_TRUE(builtButton->GetAcceptClicks());
    // The button is the first active control, so it has the focus and the accept goes to it. It
    // answers with its own command 4321, and the accept does not climb on as 900.
    ASSERT_EQ(gTargetCommander, static_cast<WCommander*>(builtButton));
    WCommander::SendToTarget(kInputNavigation, WInputEventData{kNavAccept, 0, 0.0, 0}); // clicks: no 900
    EXPECT_EQ(mSuper.mCommands, std::vector<int>{4321});
}

TEST_F(ScreenFixture, CentringTextsAndReportsUseWhatTheScreenHas)
{
    GlTestWindow window(200, 100);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    constexpr int32_t kText = WFourCC("TEXT");
    TestLayout layout;
    layout.mPanes = {{.mId = kA}, {.mType = kPaneTextBox, .mId = kText}};
    Load(layout);
    mScreen->SetSize(101.0f, 40.0f);
    mScreen->CenterOnScreen(50.0f);
    EXPECT_FLOAT_EQ(mScreen->GetXf(), 49.0f); // (200 - 101) / 2 in whole units
    // Half the height of 40 is taken from the 50 passed in, giving 30. For 0 that would be -20,
    // and the screen is kept at 0 instead.
    EXPECT_FLOAT_EQ(mScreen->GetYf(), 30.0f);
    mScreen->CenterOnScreen(0.0f);
    EXPECT_FLOAT_EQ(mScreen->GetYf(), 0.0f);

    mScreen->SetTextboxValue(kText, u"shown", true);
    auto* text = dynamic_cast<WTextBox*>(mScreen->FindChildByID(kText));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text->GetTextBuffer())), u"shown");
    mScreen->SetTextboxValue(kA, u"not a text box", true); // a button: reported, nothing set
    EXPECT_NE(ReadLog().find("textBox != NULL"), std::string::npos);

    mScreen->ReportToSuper(5);
    EXPECT_EQ(mSuper.mCommands, std::vector<int>{WMenuScreen::kCmdReport});
    EXPECT_EQ(mSuper.mParams, std::vector<int32_t>{5});
    // Without a super commander the report is logged and dropped, so the recorder still holds the
    // single earlier one.
    mScreen->SetSuperCommander(nullptr);
    mScreen->ReportToSuper(6); // no one to report to
    EXPECT_NE(ReadLog().find("mSuperCommander != NULL"), std::string::npos);
    EXPECT_EQ(mSuper.mCommands.size(), 1u);
    // The local window is destroyed before the fixture's members, so the screen must be given back
    // first.
    mScreen.reset();
}
