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

struct ScreenFixture : ::testing::Test
{
    CommandRecorder mSuper{true};
    std::unique_ptr<WMenuScreen> mScreen;

    WMenuScreen* Load(const TestLayout& layout)
    {
        mScreen.reset(WMenuScreen::LoadScreen(layout.Save("screen").c_str(), nullptr, nullptr, false));
        mScreen->SetSuperCommander(&mSuper);
        return mScreen.get();
    }
    WControl* Control(int32_t id)
    {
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
    layout.mMaps = {TestMap(firstMapId), TestMap(kB), TestMap(kC), TestMap(kD)};
    return layout;
}
} // namespace

TEST_F(ScreenFixture, InitialFocusGoesToFirstActiveButtonOutsideSubLayouts)
{
    TestLayout sub;
    sub.mPanes = {{.mId = WFourCC("SUBB"), .mActive = true}};
    const std::string subName = sub.Save("sub");

    struct Case
    {
        const char* mName;
        std::vector<TestPane> mPanes;
        int32_t mExpected; // 0: the screen itself
    };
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
    layout.mPanes = {{.mType = kPaneGroup, .mId = kGroup, .mX = 50, .mY = 60},
                     {.mType = kPaneSolidRect, .mId = kA, .mParentId = kGroup},
                     {.mType = kPaneSolidRect, .mId = kB, .mParentId = 0},
                     {.mType = kPaneSolidRect, .mId = kC, .mParentId = -1},
                     {.mType = kPaneSolidRect, .mId = kD, .mParentId = WFourCC("NONE")}};
    Load(layout);
    auto* group = dynamic_cast<WGraphic2DGroup*>(mScreen->FindChildByID(kGroup));
    ASSERT_NE(group, nullptr);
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
    layout.mPanes = {{.mType = kPaneGroup, .mId = kGroup, .mText = "gui/loop"}, {.mId = kA}};
    layout.Save("loop");
    Load(layout); // the screen's own layout also names gui/loop
    EXPECT_NE(Control(kA), nullptr);
    EXPECT_NE(ReadLog().find("nested too deep"), std::string::npos);
}

TEST_F(ScreenFixture, MissingLayoutGivesEmptyScreen)
{
    mScreen.reset(WMenuScreen::LoadScreen("gui/absent", nullptr, nullptr, false));
    ASSERT_NE(mScreen, nullptr);
    EXPECT_EQ(mScreen->GetChildAt(0), nullptr);
    mScreen->Reload(); // nothing to rebuild
    EXPECT_EQ(mScreen->GetChildAt(0), nullptr);
}

namespace
{
int gFactoryCalls = 0;
std::string gFactoryCodeText;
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
    EXPECT_EQ(mSuper.mCommands, (std::vector<int>{902, 4321, 902}));
    EXPECT_EQ(mSuper.mParams[0], 901);
    EXPECT_EQ(mSuper.mParams[2], 4321);
}

TEST_F(ScreenFixture, ModalInputBlockSwallowsEverything)
{
    Load(Grid(kA));
    mScreen->SetModal(true);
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
    EXPECT_EQ(mScreen->GetRememberedIndex(), 3);
    mScreen->ClearScreen();
    mScreen->Reload();
    EXPECT_TRUE(mScreen->RestoreTarget());
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Control(kD)));

    WCommander::SwitchTarget(mScreen.get());
    mScreen->RememberTarget();
    WCommander::SwitchTarget(Control(kA));
    EXPECT_TRUE(mScreen->RestoreTarget());
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(mScreen.get()));
}

TEST_F(ScreenFixture, TextButtonShadowClearsBackgroundAlpha)
{
    TestLayout layout;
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
    tower.mTowerButtons = {{"button", "", 50, 20, 7}, {"button", "", 0, 0, 8}};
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
