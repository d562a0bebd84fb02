/*
 * Checks a selection tower from outside: buttons go in through AddItem, and the tests read back
 * positions, colours, input maps, forwarded events and log text. Most tests share a fixture with
 * one screen and one tower, and call the layout, wave or fade step by hand before looking at the
 * buttons. The layout test instead saves a small layout to disk and lets the screen builder create
 * the tower from it, which needs a GL window. The focused control is set through a static call and
 * outlives a test, so it is cleared at the end.
 */
#include "corvalib/Interface/WSelectionTower.h"

#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LayoutWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{
// Stands in for the commander above the tower. It records the type of each event that reaches it,
// so a test can tell an event passed up from one the tower kept; returning 0 reports it as not
// handled.
class CommandSink : public WCommander
{
public:
    int HandleInputEvent(int type, WInputEventData) override
    {
        mEvents.push_back(type);
        return 0;
    }
    std::vector<int> mEvents;
};

// A tower 200 wide, spacing 4, holding text buttons of the given sizes (all added).
struct WSelectionTowerTest : ::testing::Test
{
    // Constructing a button on the tower does not make it an item; that takes AddItem. An inactive
    // button counts as unselectable there.
    WTextButton* Button(float width, float height, bool active = true)
    {
        auto* button = new WTextButton(tower);
        button->SetSize(width, height);
        button->SetActive(active);
        return button;
    }
    // Offers the whole buttons list to the tower, not just the new sizes, so call it once per test
    // and before adding other buttons to the list. A failed assertion here leaves only this
    // helper; the test body still goes on.
    void Fill(std::initializer_list<std::pair<float, float>> sizes)
    {
        for (auto [w, h] : sizes)
            buttons.push_back(Button(w, h));
        for (WTextButton* b : buttons)
            ASSERT_GT(tower->AddItem(b, "key", -1), 0);
    }
    // Runs before the fixture's members are destroyed, so the static target is let go while the
    // screen is still alive.
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    WMenuScreen screen;
    // The initialiser takes the address of screen, so screen has to stay declared above this
    // member.
    WSelectionTower* tower = [this] {
        auto* t = new WSelectionTower(&screen);
        t->SetRect(0.0f, 0.0f, 200.0f, 300.0f);
        t->SetSpacing(4);
        return t;
    }();
    std::vector<WTextButton*> buttons;
};
} // namespace

TEST_F(WSelectionTowerTest, StacksCentredAndPushesTheFocusedItem)
{
    Fill({{100, 20}, {61, 30}, {80, 10}});
    // x is (200 - width) / 2, with the half rounded up: width 61 gives 69.5, so 70. y adds up the
    // heights and the spacing of 4: 20 + 4 = 24, then 24 + 30 + 4 = 58.
    const float expected[3][2] = {{50, 0}, {70, 24}, {60, 58}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i]->GetXf(), expected[i][0]);
        EXPECT_EQ(buttons[i]->GetYf(), expected[i][1]);
        EXPECT_EQ(buttons[i]->GetSuperCommander(), tower);
    }
    // Not selectable: refused unless the tower takes such items.
    WTextButton* off = Button(10, 10, false);
    // AddItem answers -1 for a refused item and otherwise the new item count, so the 4 below means
    // the button sits at index 3.
    EXPECT_EQ(tower->AddItem(off, "", -1), -1);
    tower->SetTowerFlags(WSelectionTower::kFlagTakeUnselectable);
    EXPECT_EQ(tower->AddItem(off, "", -1), 4);
    EXPECT_FALSE(tower->WasItemSelectable(3));

    tower->SetIndent(12);
    // Moving the target does not by itself settle positions; Update is called before they are
    // read. The focused item is shifted by the indent, and it drops back to its centred x once
    // another item has the focus.
    WCommander::SwitchTarget(buttons[1]);
    tower->Update();
    EXPECT_EQ(buttons[1]->GetXf(), 70.0f + 12.0f);
    EXPECT_EQ(buttons[0]->GetXf(), 50.0f);
    WCommander::SwitchTarget(buttons[2]);
    tower->Update();
    EXPECT_EQ(buttons[1]->GetXf(), 70.0f);
    EXPECT_EQ(buttons[2]->GetXf(), 60.0f + 12.0f);

    // Indexes are checked.
    EXPECT_EQ(tower->GetItemGraphic(9), nullptr);
    EXPECT_EQ(tower->GetItemFirstColour(-1), 0u);
    // Four items occupy indexes 0 to 3, so 4 is the first one past the end.
    tower->SetItemX(4, 1.0f);
    EXPECT_NE(ReadLog().find("Invalid Item Index."), std::string::npos);
}

TEST_F(WSelectionTowerTest, InsertedItemTakesThePlaceAndTheInputMapOrder)
{
    for (int32_t id : {WFourCC("ITM0"), WFourCC("ITM1")})
    {
        buttons.push_back(Button(100, 20));
        buttons.back()->SetID(id);
        tower->AddItem(buttons.back(), "", -1);
    }
    // The screen is attached after two items are in, so the count of 2 shows that existing items
    // get their input maps at this point.
    tower->SetMenuScreen(&screen);
    ASSERT_EQ(screen.GetInputMapCount(), 2);
    WTextButton* inserted = Button(100, 20);
    inserted->SetID(WFourCC("INS_"));
    // The result is the new count, 3, not the position 0 that was asked for. The older items each
    // move down by 20 + 4 = 24.
    EXPECT_EQ(tower->AddItem(inserted, "", 0), 3);
    EXPECT_EQ(tower->GetItemGraphic(0), inserted);
    EXPECT_EQ(inserted->GetYf(), 0.0f);
    EXPECT_EQ(buttons[0]->GetYf(), 24.0f);
    EXPECT_EQ(buttons[1]->GetYf(), 48.0f);
    // The maps were rebuilt in the new item order.
    ASSERT_EQ(screen.GetInputMapCount(), 3);
    EXPECT_EQ(screen.GetInputMap(0).mId, WFourCC("INS_"));
    EXPECT_EQ(screen.GetInputMap(1).mId, WFourCC("ITM0"));
    EXPECT_EQ(screen.GetMapControl(2), buttons[1]);
}

TEST_F(WSelectionTowerTest, WavePushesItemsNearThePosition)
{
    Fill({{100, 20}, {100, 20}, {100, 20}, {100, 20}});
    // Item centres at 10, 34, 58, 82; x0 = 50.
    struct Case
    {
        const char* name;
        int32_t indent;
        int32_t width;
        int32_t position;
        float x[4];
    };
    // At item 1 the full indent applies: 50 + 20 = 70. Its neighbours are 24 away with width 32,
    // and the expected 3 matches a raised cosine, 20 * (1 + cos 135°) / 2 = 2.9 rounded, where a
    // straight slope would give 5. Item 3 is 48 away, beyond the width, and stays at 50.
    const Case cases[] = {
        {"no indent: no wave", 0, 32, 34, {50, 50, 50, 50}},
        {"peak at item 1, falling off", 20, 32, 34, {53, 70, 53, 50}},
        {"only the low byte is the width", 20, 0x100 + 32, 34, {53, 70, 53, 50}},
        {"width 0 reaches only the item at the position", 20, 0, 58, {50, 50, 70, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tower->SetIndent(c.indent);
        tower->SetWaveWidth(c.width);
        tower->SetWavePosition(c.position);
        // The cases share the same four items, so each one lays them out afresh before waving
        // them.
        tower->LayoutItems();
        tower->WaveItems();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->GetXf(), c.x[i]) << i;
    }
}

TEST_F(WSelectionTowerTest, FadesUnselectableItemsThroughTheirColourKinds)
{
    // Both flags are needed: without the first, the inactive buttons would be refused and there
    // would be nothing to fade.
    tower->SetTowerFlags(WSelectionTower::kFlagTakeUnselectable | WSelectionTower::kFlagFadeUnselectable);
    auto* sprite = new WSpriteButton(tower);
    sprite->SetSize(50.0f, 20.0f);
    sprite->SetActive(false);
    WTextButton* plain = Button(50, 20);
    WTextButton* custom = Button(50, 20, false);
    ASSERT_EQ(tower->AddItem(sprite, "", -1), 1);
    ASSERT_EQ(tower->AddItem(plain, "", -1), 2);
    ASSERT_EQ(tower->AddItem(custom, "", -1), 3);
    for (int k = 0; k < 3; ++k)
    {
        // Items 0 and 1 use kind 1 for all three colours, and item 2 uses kind 4.
        tower->SetItemFirstColourKind(k, k == 2 ? 4 : 1);
        tower->SetItemSecondColourKind(k, k == 2 ? 4 : 1);
        tower->SetItemThirdColourKind(k, k == 2 ? 4 : 1);
    }
    tower->SetItemFirstColour(0, 0x11223344);
    tower->SetFadeAmount(100);
    tower->FadeItems();
    EXPECT_EQ(tower->GetItemFirstColour(0), 0x1122339Bu); // 255 - 100 = 155
    EXPECT_EQ(tower->GetItemSecondColour(0) & 0xFF, 155u);
    uint32_t tint = 0;
    // Reads the sprite itself, to show that the fade reaches the drawn object as well as the
    // tower's getter.
    sprite->GetSprite().GetColor(&tint);
    EXPECT_EQ(tint & 0xFF, 155u);
    // This button is active, so the fade passes it by and its alpha stays full.
    EXPECT_EQ(tower->GetItemFirstColour(1) & 0xFF, 255u);
    EXPECT_EQ(tower->GetItemThirdColour(2), 0xFFFFFFFFu); // custom kind: white, sets ignored

    tower->SetFadeAmount(400); // kept within 0..255
    tower->FadeItems();
    EXPECT_EQ(tower->GetItemFirstColour(0) & 0xFF, 0u);
}

TEST_F(WSelectionTowerTest, InputDumpsSwallowsAcceptAndForwards)
{
    Fill({{100, 20}});
    CommandSink super;
    tower->SetSuperCommander(&super);
    // Accept is consumed: the tower returns 1 and the sink sees nothing.
    EXPECT_EQ(tower->HandleInputEvent(kInputNavigation, WInputEventData{kNavAccept, 0, 0.0, 0}), 1);
    EXPECT_TRUE(super.mEvents.empty());
    // The dump key writes to the log and is still passed up, so it is the first event in the sink.
    tower->HandleInputEvent(kInputKeyDown, WInputEventData{WSelectionTower::kKeyDump, 0, 0.0, 0});
    EXPECT_NE(ReadLog().find("Sel Index 0"), std::string::npos);
    EXPECT_EQ(super.mEvents, (std::vector<int>{kInputKeyDown}));
    tower->HandleInputEvent(kInputNavigation, WInputEventData{kNavDown, 0, 0.0, 0});
    EXPECT_EQ(super.mEvents.size(), 2u);

    // Forwarded to the selected item, which passes it up through the tower.
    EXPECT_EQ(tower->ForwardInputEvent(kInputNavigation, WInputEventData{kNavLeft, 0, 0.0, 0}), 0);
    EXPECT_EQ(super.mEvents.size(), 3u);
    // Only index 0 exists. Both forwards return 0, so the unchanged event count is what shows that
    // nothing was sent.
    tower->SetSelectedIndex(5);
    EXPECT_EQ(tower->ForwardInputEvent(kInputNavigation, WInputEventData{kNavLeft, 0, 0.0, 0}), 0);
    EXPECT_EQ(super.mEvents.size(), 3u);
}

TEST(WSelectionTowerLayout, BuiltFromALayoutAdoptsItsPanes)
{
    GlTestWindow window(64, 64);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    constexpr int32_t kTower = WFourCC("TOWR");
    LayoutPane tower = LayoutWriter::Group(kTower, 10, 10, 200, 200);
    tower.mType = static_cast<uint32_t>(WFourCC("WsTt"));
    tower.mTextOffsetX = 20;          // indent
    tower.mTextOffsetY = 5;           // spacing
    // The width sits in bits 16 to 23: 0x40 is 64.
    tower.mWord124 = 0x00400000;      // wave width 64
    // No pane is written with the last ID, so the tower ends up with three definitions but only
    // two items, plus a log line.
    tower.mEntries = {{"item", "first", 2, 3, 1, WFourCC("BTN1")},
                           {"item", "spacer", 0, 0, 0, WFourCC("BTN2")},
                           {"item", "", 0, 0, 0, WFourCC("MISS")}};
    LayoutWriter writer;
    writer.AddPane(tower);
    for (int32_t id : {WFourCC("BTN1"), WFourCC("BTN2")})
    {
        LayoutPane button = LayoutWriter::TextButton(id, 0, 0, 100, 20, 7, "");
        button.mParentId = kTower;
        writer.AddPane(button);
    }
    // The path is relative to the working directory, and the same name without its extension is
    // loaded below.
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/tower.slb"));

    // The screen builder adopts the items once the whole layout exists.
    std::unique_ptr<WMenuScreen> screen(WMenuScreen::LoadScreen("gui/tower", nullptr, nullptr, false));
    auto* built = dynamic_cast<WSelectionTower*>(screen->FindChildByID(kTower));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetDefinitionCount(), 3);
    EXPECT_EQ(built->GetWaveWidth(), 64);
    EXPECT_TRUE(built->IsVisible());
    ASSERT_EQ(built->GetItemCount(), 2);
    EXPECT_STREQ(built->GetItemKey(0), "first");
    EXPECT_EQ(built->GetItemGraphic(1)->GetID(), WFourCC("BTN2"));
    EXPECT_EQ(built->GetItemGraphic(1)->GetYf(), 25.0f);
    // The wave (peak at 0, width 64) pushes the first item; the spacer is never waved.
    EXPECT_EQ(built->GetItemGraphic(0)->GetXf(), 50.0f + 19.0f);
    // Both buttons are centred at (200 - 100) / 2 = 50. The first has its centre at y = 10, close
    // to the peak, and so gets 19 of the indent of 20.
    EXPECT_EQ(built->GetItemGraphic(1)->GetXf(), 50.0f);
    // Kinds 1 (first, from offset 20), 2 and 3: a text button's colours.
    auto* first = static_cast<WTextButton*>(built->GetItemGraphic(0));
    built->SetItemFirstColour(0, 0x01020304);
    uint32_t colour = 0;
    EXPECT_EQ(*first->GetTextColour(&colour), 0x01020304u);
    EXPECT_NE(ReadLog().find("Item Not Found For Scroll Menu.  ID = MISS"), std::string::npos);
    // This test has no fixture to clear the target, so it does so itself while the screen still
    // exists.
    WCommander::SwitchTarget(nullptr);
}

// The third colour of kind 3 is a text button's own text colour; kind 2 has none to fade.
TEST_F(WSelectionTowerTest, ThirdColourKindsReachTheTextOrNothing)
{
    tower->SetTowerFlags(WSelectionTower::kFlagTakeUnselectable | WSelectionTower::kFlagFadeUnselectable);
    WTextButton* text = Button(50, 20, false);
    WTextButton* other = Button(50, 20, false);
    ASSERT_EQ(tower->AddItem(text, "", -1), 1);
    ASSERT_EQ(tower->AddItem(other, "", -1), 2);
    tower->SetItemThirdColourKind(0, 3);
    tower->SetItemThirdColourKind(1, 2);
    text->GetTextBox().SetColor(0x10203040);
    other->GetTextBox().SetColor(0x10203040);

    EXPECT_EQ(tower->GetItemThirdColour(0), 0x10203040u);
    EXPECT_EQ(tower->GetItemThirdColour(1), 0u);
    tower->SetFadeAmount(55);
    tower->FadeItems();
    uint32_t colour = 0;
    text->GetTextBox().GetColor(&colour);
    EXPECT_EQ(colour, 0x102030C8u) << "255 - 55 = 200 in the alpha byte";
    other->GetTextBox().GetColor(&colour);
    EXPECT_EQ(colour, 0x10203040u) << "kind 2 leaves the text alone";
    // A direct set replaces the whole colour, alpha included, whereas the fade above changed only
    // the low byte.
    tower->SetItemThirdColour(0, 0xAABBCCDD);
    EXPECT_EQ(tower->GetItemThirdColour(0), 0xAABBCCDDu);
}
