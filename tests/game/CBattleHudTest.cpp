// The battle HUD on the battle mode fixture: its layouts from the sample builders, loaded into a
// screen manager of a small window; the HUD's commands climb to a recorder.
#include "source/gameiface/CBattleHud.h"
#include "source/gameiface/CQuestDialog.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Io/WFile.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptBattleHost.h"
#include "source/ai/ScriptBuildingScripts.h"
#include "source/game/CGameSettings.h"
#include "source/gameiface/CBtlHud_CmdCur.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/CBtlHud_CmdRes.h"
#include "source/gameiface/CBtlHud_CmdSpell.h"
#include "source/gameiface/CHud_Side.h"
#include "source/gameiface/CHud_Top.h"
#include "source/graphics/CMiniMap.h"
#include "tests/game/BattleModeFixture.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/graphics/TroopGfxInfo.h"
#include "tools/sampledata/BattleEndLayouts.h"
#include "tools/writers/TroopGfxWriter.h"
#include "tools/writers/WriterFiles.h"
#include "tools/sampledata/BattleHudLayouts.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/CommunityLayouts.h"
#include "tools/sampledata/QuestDialogLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/ItemListWriter.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// Writes a file as given, making its folders first because opening an output stream does not
// create them. Binary mode matters for the layout and font data: in text mode Windows would turn a
// byte 10 into two bytes and shift everything behind it.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A graphic's help text (ASCII), "" without one.
std::string HelpOf(WGraphic* graphic)
{
    // The cast yields null for a null graphic as well as for one of another kind, so both read as
    // "" here, the same as a widget without help text.
    auto* shown = dynamic_cast<WGraphic2D*>(graphic);
    if (!shown || !shown->HasHelpText())
        return {};
    if (!shown->IsHelpTextWide())
        return static_cast<const char*>(shown->GetHelpText());
    // Keeps the low byte of each 16-bit unit, which is exact for ASCII alone. A test that expects
    // an accented letter from a wide help text would need a real conversion to UTF-8 here.
    std::string text;
    for (const char16_t* c = static_cast<const char16_t*>(shown->GetHelpText()); *c; ++c)
        text.push_back(static_cast<char>(*c));
    return text;
}

std::string TextOf(WGraphic* graphic)
{
    auto* box = dynamic_cast<WTextBox*>(graphic);
    if (!box)
        return "<none>";
    // The buffer starts as zeros, so the result is a proper string even if GetText writes nothing.
    // 512 bytes are far more than the texts these tests put on screen.
    char text[512] = {};
    box->GetText(text, sizeof(text));
    return text;
}
} // namespace

// Builds a HUD on top of the battle world of the base fixture. SetUp writes the font and layout
// files, then pushes the HUD on mManager; the tests drive it by direct calls, by commands or
// through the mode's link, and read the result from widgets found by four-letter id, from the
// requests recorded as sent, or from pixels. gActiveUnitList and gReserveUnitList are globals
// holding plain pointers to units, so a test that fills one clears it before it ends.
class BattleHudTest : public BattleModeFixture
{
protected:
    void SetUp() override
    {
        BattleModeFixture::SetUp();
        // GoogleTest still calls TearDown after a skip in SetUp, so TearDown has to work with no
        // fonts loaded, no screen pushed and mScreen still null.
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        SetFrameClock(&ModalFrameClock, 1000);
        ASSERT_TRUE(dialogtest::WriteFont("dialog.FON"));
        WFontManager2d* fonts = WFontManager2d::GetInstance();
        fonts->Init(8);
        // One font file serves all four ids, so a widget gets a usable font whichever of them it
        // asks for, and a single file on disk is enough.
        for (const int32_t id : {WFourCC("NORM"), WFourCC("SMAL"), WFourCC("MAIN"), WFourCC("MED2")})
            fonts->LoadFont(nullptr, "dialog.FON", static_cast<uint32_t>(id), 0);
        // The files have to be on disk before PushScreen below, which is given the path of the
        // HUD's layout and not its contents.
        for (const auto& [path, bytes] : BattleHudLayoutFiles())
            WriteFile(path, bytes);
        // Of the card layouts just this one row is taken, so the working folder holds no card
        // screens that a HUD test could come to lean on unnoticed.
        for (const auto& [path, bytes] : CardLayoutFiles())
            if (path == "gui/front_end/row_carditem.slb")
                WriteFile(path, bytes);
        // The same narrowing for the community layouts: the chat group is written and the rest are
        // left out.
        for (const auto& [path, bytes] : CommunityLayoutFiles())
            if (path == kChatGroupLayout)
                WriteFile(path, bytes);
        for (const auto& [path, bytes] : QuestDialogFiles())
            WriteFile(path, bytes);
        // The base group has to exist before a screen is pushed. PushScreen then takes over the
        // HUD made here; nothing in this fixture deletes it.
        mManager.CreateBaseGroup();
        mScreen = new CBattleHud;
        mManager.PushScreen(CBattleHud::kLayout, mScreen);
        // From here on, what the HUD hands upwards lands in mPassed.mCommands. The tests that
        // compare that list clear it just before the step they check, so earlier commands do not
        // count. Tests that need a real answer put the battle mode in this place instead.
        mScreen->SetSuperCommander(&mPassed);
        ASSERT_EQ(gBattleHud, mScreen);
    }
    void TearDown() override
    {
        // Screens go first, while the fonts and the battle world still exist for them. The two
        // checks that follow make sure the HUD and its mini-map cleared their global pointers,
        // which the next test in the same process would otherwise find dangling.
        mManager.Shutdown(true);
        EXPECT_EQ(gBattleHud, nullptr);
        EXPECT_EQ(gMiniMap, nullptr);
        // The command target is static and outlives the fixture, so it is reset here; otherwise it
        // could still point at a widget of this test when the next one starts.
        WCommander::SwitchTarget(nullptr);
        WFontManager2d::GetInstance()->FreeList();
        BattleModeFixture::TearDown();
    }

    // Null means either that no widget has the id or that it is not a WGraphic2D. Tests that use
    // the result directly assert on it first or rely on LayoutsHoldEveryIdTheHudLooksUp for the
    // id.
    WGraphic2D* Widget(uint32_t id) const { return dynamic_cast<WGraphic2D*>(mScreen->FindByID(static_cast<int>(id))); }
    std::string Text(uint32_t id) const { return TextOf(mScreen->FindByID(static_cast<int>(id))); }
    // A missing widget counts as hidden. A check that something is not shown therefore says
    // nothing about the id being right; the layout test below covers that part.
    bool Shown(uint32_t id) const
    {
        WGraphic2D* widget = Widget(id);
        return widget && widget->IsVisible();
    }
    // `count` units of army 0 in the active list.
    void FillActiveList(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            CUnitAI* unit = AddUnit(0, kMeleeCard);
            // The 5 is the number a hotbar cell prints in 'cdrq', which the paging test reads
            // back. The list is appended to, not replaced, so a caller that wants exactly `count`
            // entries clears it first.
            gActiveUnitList.push_back({kMeleeCard, 5, unit});
        }
    }

    // A catalogue of one weapon material (id 2, "Iron") and one quality (id 1).
    void UseItemCatalogue()
    {
        // With this catalogue the item key {1, 2, 0} used throughout the tests resolves to quality
        // 1, material 2 and enchantment 0. The key {1, 9, 0} does not, since there is no material
        // 9. Call it before adding loot, because the names and the check for unknown items need
        // it.
        ItemListWriter items;
        ItemComponentEntry iron;
        iron.mId = 2;
        iron.mName = "Iron";
        ASSERT_TRUE(items.AddComponent(false, ItemListWriter::kMaterial, iron));
        ItemComponentEntry fine;
        fine.mId = 1;
        fine.mName = "Fine";
        ASSERT_TRUE(items.AddComponent(false, ItemListWriter::kQuality, fine));
        items.AddEnchant(false, ItemEnchantEntry{0, "Plain", {}, 0, 0, {}});
        ASSERT_TRUE(items.Save("cards/item_list.slb"));
        // mItems keeps the manager alive for the whole test while the global just points at it.
        // mSavedItems was built from the earlier value of the global before this assignment
        // replaces it.
        mItems = std::make_unique<CItemManager>();
        mItems->Load(false, false);
        gItemManager = mItems.get();
    }

    // The sample data's English texts, as the program loads them.
    void UseEnglishTexts()
    {
        const std::filesystem::path languages = std::filesystem::path(VESK_SAMPLEDATA_DIR) / "Language";
        ASSERT_TRUE(std::filesystem::is_directory(languages)) << languages;
        // The old copy goes first because std::filesystem::copy without an overwrite option
        // reports an error when a target file already exists. It also keeps texts from an earlier
        // run out of the mix.
        std::filesystem::remove_all("Language");
        std::filesystem::copy(languages, "Language", std::filesystem::copy_options::recursive);
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
    }
    // Looks an id up inside one hotbar cell, column first, both counted from 0. The same ids
    // repeat in each unit's cell, so a search of the whole screen could not tell the cells apart.
    // Null when that cell has no such widget, which the countdown test uses on purpose.
    WGraphic2D* CellWidget(int column, int row, uint32_t id) const
    {
        return dynamic_cast<WGraphic2D*>(CBattleHud::FindInCell(gUnitsActiveTbl->GetCellGraphic(column, row), id));
    }
    static uint32_t ColourOf(const WGraphic2D* graphic)
    {
        // Starts at 0, a fully transparent black, so a colour that was not written cannot match
        // the opaque colours the tests expect. The graphic itself must not be null.
        uint32_t colour = 0;
        graphic->GetColor(&colour);
        return colour;
    }

    // Declared before mItems and so destroyed after it: the item manager of this test is gone by
    // the time the saved pointer's holder ends.
    ScopedGlobal<CItemManager*> mSavedItems{gItemManager};
    std::unique_ptr<CItemManager> mItems;
    // Declared ahead of mManager, so the window outlives the screens. Members are destroyed in
    // reverse order, and moving this below the manager would take the window away first.
    ScreenHarness mHarness{800, 600};
    ScopedTextDatabase mTexts;
    WScreenManager mManager;
    CommandRecorder mPassed;
    // A plain pointer to the screen that mManager holds. It is valid between PushScreen in SetUp
    // and Shutdown in TearDown, and stays null when SetUp skips.
    CBattleHud* mScreen = nullptr;
};

// Every id the HUD and its panels look up is in its layout with a rectangle.
TEST_F(BattleHudTest, LayoutsHoldEveryIdTheHudLooksUp)
{
    // One layout file and the ids that must be found in it. When the HUD starts looking up a new
    // id, adding it here shows a layout that lacks it by name instead of as a null widget in some
    // later test.
    struct Case
    {
        const char* mLayout;
        std::vector<uint32_t> mIds;
    };
    const Case cases[] = {
        {CBattleHud::kLayout,
         {'thid', 'scct', 'bbpi', 'Timr', 'tmr1', 'wmdp', 'god2', 'tmdp', 'cpti', 'btnt', 'buhb', 'bscp', 'und1',
          'und2', 'und3', 'qtit', 'db01', 'db02', 'db03', 'db04', 'vict', 'VCnt', 'vfbr', 'vfbk', 'vbmy', 'vbth',
          'mppn', 'omon', 'chat', 'acbt', 'bfb1', 'cfb1', 'bcb1', 'wfb1', 'gub1', 'uscp', 'unat', 'unad', 'unst',
          'uset', 'loot', 'ltbl', 'lgtx', 'lwtx', 'lstx', 'lftx', 'bnLP', 'ctdc', 'StCt', 'stbt', 'surr', 'exit'}},
        {CBtlHud_CmdCur::kLayout, {'sp03', 'spfb', 'hebr'}},
        {CBtlHud_CmdSpell::kLayout, {'spb5'}},
        {CBattleHud::kBuildingPanelLayout, {'btn1', 'btn2', 'btn3', 'btn4', 'btn5', 'btn6'}},
        {CHud_Side::kLayout,
         {'p1nm', 'p1fi', 'p1cd', 'p1sd', 'p2nm', 'p3fi', 'p4cd', 'p4sd', 'cp2p', 'cp3p', 'cp4p', 'gfid'}},
        {CBattleHud::kLootCellLayout, {'itmQ', 'itmT', 'itmS', 'qtyT', 'dice'}},
    };
    for (const Case& test : cases)
    {
        // Each layout gets a screen of its own, so an id can be found only if this very layout
        // holds it, not because another one loaded earlier does.
        auto screen = std::make_unique<WMenuScreen>(nullptr);
        WMenuScreen::LoadScreen(test.mLayout, nullptr, screen.get(), false);
        ASSERT_NE(screen->GetScreenData(), nullptr) << test.mLayout;
        WMenuScreen* group = screen.get();
        for (const uint32_t id : test.mIds)
        {
            auto* widget = group ? dynamic_cast<WGraphic2D*>(group->FindByID(static_cast<int>(id))) : nullptr;
            // Turns the id back into its four letters for the message, top byte first: for 'thid'
            // the shift by 24 gives 't' and the unshifted low byte gives 'd'.
            ASSERT_NE(widget, nullptr) << test.mLayout << " " << std::string{char(id >> 24), char(id >> 16),
                                                                               char(id >> 8), char(id)};
            // A widget without an area would be found but could not be seen or clicked, so finding
            // it is not enough.
            EXPECT_GT(widget->GetWidthf(), 0.0f);
            EXPECT_GT(widget->GetHeightf(), 0.0f);
        }
    }
}

TEST_F(BattleHudTest, SetUpFindsPanelsAndFillsTheLootTable)
{
    // The global table is the HUD's own 'thid' widget. Tests that go through gUnitsActiveTbl
    // therefore act on this screen.
    EXPECT_EQ(gUnitsActiveTbl, mScreen->FindByID(static_cast<int>('thid')));
    ASSERT_NE(mScreen->GetCurrentUnitPanel(), nullptr);
    EXPECT_FALSE(mScreen->GetCurrentUnitPanel()->IsVisible());
    EXPECT_TRUE(mScreen->GetSidePanel()->IsVisible());
    EXPECT_TRUE(mScreen->GetTopPanel()->IsVisible());
    EXPECT_FALSE(Shown('uscp'));
    EXPECT_FALSE(Shown('VCnt'));
    auto* loot = dynamic_cast<WTable*>(mScreen->FindByID(static_cast<int>('ltbl')));
    ASSERT_NE(loot, nullptr);
    int columns = 0;
    int rows = 0;
    // Four columns by eight rows make 32 loot cells. The cell checked next, (3, 7), is the last
    // one, as both indices count from 0; it exists from the start but stays hidden until an entry
    // takes it.
    loot->GetDimensions(&columns, &rows);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(rows, 8);
    ASSERT_NE(loot->GetCellGraphic(3, 7), nullptr);
    EXPECT_FALSE(loot->GetCellGraphic(3, 7)->IsVisible());
    EXPECT_FLOAT_EQ(loot->GetColumnWidth(2), 50.0f);
    EXPECT_FLOAT_EQ(loot->GetRowHeight(5), 50.0f);
    EXPECT_NE(gMiniMap, nullptr);
}

TEST_F(BattleHudTest, HealthBarColourFollowsThePercent)
{
    // Neighbouring values pin the two borders: 66 is green and 65 yellow, 33 is yellow and 32 red.
    // Moving a threshold by one percent makes exactly one of these rows fail.
    const struct
    {
        int32_t mPercent;
        uint32_t mColour;
    } cases[] = {{66, BattleHudColour(255, 0, 255, 0)},
                 {65, BattleHudColour(255, 255, 255, 0)},
                 {33, BattleHudColour(255, 255, 255, 0)},
                 {32, BattleHudColour(255, 255, 0, 0)}};
    auto* bar = dynamic_cast<WFillBar*>(Widget('buhb'));
    ASSERT_NE(bar, nullptr);
    for (const auto& test : cases)
    {
        mScreen->SetHealthBar(test.mPercent);
        // The last fill is the one that carries the health level. Its colour changes with the
        // percentage, while the background behind it has to keep one colour in all four cases.
        EXPECT_EQ(bar->GetFill(bar->GetFillCount() - 1)->mColour, test.mColour) << test.mPercent;
        EXPECT_EQ(bar->GetBackgroundColour(), BattleHudColour(255, 70, 85, 70));
    }
}

TEST_F(BattleHudTest, VictoryBarFillsTheOtherSidesShare)
{
    WGraphic2D* back = Widget('vfbk');
    WGraphic2D* fill = Widget('vfbr');
    ASSERT_TRUE(back && fill);
    // Set-up moved the back bar in and gave the fill its place and half its height.
    EXPECT_FLOAT_EQ(back->GetHeightf(), 110.0f - 11.0f);
    EXPECT_FLOAT_EQ(fill->GetXf(), back->GetXf());

    // With no points on either side there is no total to divide by. The fill must come out at
    // height 0, not as an undefined quotient, and the texts still show zeros.
    mScreen->SetVictoryBarPoints(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(fill->GetHeightf(), 0.0f);
    EXPECT_EQ(Text('vbmy'), "0");
    EXPECT_EQ(Text('vbth'), "0");
    // The fill shows the other side's part of all points: 10 of 30 + 10 is one quarter, so the
    // fill is a quarter as high as the bar behind it.
    mScreen->SetVictoryBarPoints(30.0f, 10.0f);
    EXPECT_FLOAT_EQ(fill->GetHeightf(), back->GetHeightf() / 4.0f);
    EXPECT_EQ(Text('vbmy'), "30");
    EXPECT_EQ(Text('vbth'), "10");
}

TEST_F(BattleHudTest, TimerShowsExactlyWithText)
{
    mScreen->SetTimerText(std::string("1:59"));
    EXPECT_TRUE(Shown('Timr'));
    EXPECT_EQ(Text('tmr1'), "1:59");
    // An empty text hides the whole 'Timr' group and not just the digits in 'tmr1', so no empty
    // frame stays on screen.
    mScreen->SetTimerText(std::string());
    EXPECT_FALSE(Shown('Timr'));
}

TEST_F(BattleHudTest, TeamTextsClearTheFirstTwoEachFrame)
{
    // The texts are written straight into the HUD's buffers here. The widgets change only when
    // ShowTeamTexts copies them over, which is why that call follows each change below.
    std::strcpy(mScreen->mTeamTexts[0], "Hold the bridge");
    std::strcpy(mScreen->mTeamTexts[1], "Reinforcements soon");
    std::strcpy(mScreen->mTeamTexts[2], "Objective: the ford");
    mScreen->ShowTeamTexts();
    EXPECT_EQ(Text('db01'), "Hold the bridge");
    // As the battle mode does every frame: the first two are the frame's own.
    static_cast<IBattleHudLink*>(mScreen)->ClearTeamTexts(2);
    mScreen->ShowTeamTexts();
    EXPECT_EQ(Text('db01'), "");
    EXPECT_EQ(Text('db02'), "");
    EXPECT_EQ(Text('db03'), "Objective: the ford");
    // A count past the three texts clears all three and no more.
    static_cast<IBattleHudLink*>(mScreen)->ClearTeamTexts(5);
    mScreen->ShowTeamTexts();
    EXPECT_EQ(Text('db03'), "");
}

TEST_F(BattleHudTest, HotbarRowsAndScrolling)
{
    // Nine cells make a row, so the row count is the unit count divided by nine and rounded up: 18
    // units still fit 2 rows, 19 need a third, 45 fill 5 exactly. The last row is counted from 0
    // and so is one less.
    const struct
    {
        int mUnits;
        int mRows;
    } cases[] = {{10, 2}, {18, 2}, {19, 3}, {45, 5}};
    for (const auto& test : cases)
    {
        // The list is global and FillActiveList appends, so without this the second case would
        // hold 28 units instead of 18.
        gActiveUnitList.clear();
        FillActiveList(test.mUnits);
        mScreen->RefreshHotbar(&gActiveUnitList);
        int columns = 0;
        int rows = 0;
        gUnitsActiveTbl->GetDimensions(&columns, &rows);
        EXPECT_EQ(columns, 9) << test.mUnits;
        EXPECT_EQ(rows, test.mRows) << test.mUnits;
        EXPECT_EQ(mScreen->GetHotbarLastRow(), test.mRows - 1) << test.mUnits;
    }
    // 45 units: five rows. Up at page 0 stays; down stops at page 3.
    mScreen->HandleCommand(CBattleHud::kCmdScrollUp, nullptr);
    EXPECT_EQ(mScreen->GetHotbarPage(), 0);
    // A press moves two rows where it can: CommandsPassToTheModeUnlessTheBattleEnded goes from
    // page 0 to 2 with a single one. Here the last row is 4 and the furthest page is 3, one row
    // before it, so the three presses give 2, 3 and 3.
    for (int i = 0; i < 3; ++i)
        mScreen->HandleCommand(CBattleHud::kCmdScrollDown, nullptr);
    EXPECT_EQ(mScreen->GetHotbarPage(), 3);
    gActiveUnitList.clear();
}

TEST_F(BattleHudTest, HotbarPageShowsLaterUnitsAndDropsRemovedOnes)
{
    FillActiveList(20);
    mScreen->RefreshHotbar(&gActiveUnitList);
    // The unit leaves play while its entry is still in the list. The refresh two lines on is what
    // drops the entry, which the size of 19 confirms.
    gActiveUnitList[3].mUnit->EnterGarrison(); // removed from play
    // A page is the index of the first row shown, so page 1 skips nine units. Indices count after
    // the removal: element 9 is the unit that stood at index 10 before.
    mScreen->SetHotbarPage(1);
    mScreen->RefreshHotbar(&gActiveUnitList);
    EXPECT_EQ(gActiveUnitList.size(), 19u);
    // Row 0 now holds elements 9 .. 17: marking element 9 frames cell (0, 0).
    mScreen->ShowUnitRow(gActiveUnitList[9].mUnit, true);
    WGraphic2D* cell = gUnitsActiveTbl->GetCellGraphic(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(TextOf(dynamic_cast<WGraphicGroup*>(cell)->FindByID(static_cast<int>('cdrq'))), "5");
    gActiveUnitList.clear();
}

TEST_F(BattleHudTest, CommandPanelsAndReserve)
{
    // The type picks at most one of the three panels: 1 the current unit, 3 the spell, 4 the
    // building, while 0 and 2 show none. The reserve panel follows its own flag and can stand
    // beside another, as in the row with type 4.
    const struct
    {
        int32_t mType;
        bool mReserve;
        bool mCurrent;
        bool mSpell;
        bool mBuilding;
    } cases[] = {{2, false, false, false, false}, {2, true, false, false, false}, {3, false, false, true, false},
                 {4, true, false, false, true},   {0, false, false, false, false}, {1, false, true, false, false}};
    for (const auto& test : cases)
    {
        mScreen->SetCommandPanel(test.mType, test.mReserve);
        EXPECT_EQ(mScreen->GetReservePanel()->IsVisible(), test.mReserve) << test.mType;
        EXPECT_EQ(mScreen->GetCurrentUnitPanel()->IsVisible(), test.mCurrent) << test.mType;
        EXPECT_EQ(mScreen->GetSpellPanel()->IsVisible(), test.mSpell) << test.mType;
        EXPECT_EQ(mScreen->GetBuildingPanel()->IsVisible(), test.mBuilding) << test.mType;
        EXPECT_EQ(mScreen->GetCommandPanelType(), test.mType);
    }
    // 5 is no panel type. Afterwards the type reads 1, which is also what the last row of the
    // table left behind.
    mScreen->SetCommandPanel(5, false);
    EXPECT_EQ(mScreen->GetCommandPanelType(), 1);
}

TEST_F(BattleHudTest, CommandsPassToTheModeUnlessTheBattleEnded)
{
    mPassed.mCommands.clear();
    // Scrolling at page 0 moves nothing, yet the command still climbs to the mode. The HUD acts on
    // it and passes it on rather than keeping it.
    mScreen->HandleCommand(CBattleHud::kCmdScrollUp, nullptr);
    EXPECT_EQ(mPassed.mCommands, std::vector<int>{CBattleHud::kCmdScrollUp});
    mPassed.mCommands.clear();
    // The menu's own toggle is the HUD's alone.
    const uint32_t menu = 'BMEN';
    // A code command carries a pointer to its four-letter code. HandleCommand takes the pointer as
    // non-const, hence the cast; the code is a const object, so a handler may only read through
    // it.
    mScreen->HandleCommand(CBattleHud::kCmdCode, const_cast<uint32_t*>(&menu));
    EXPECT_TRUE(Shown('bbpi'));
    mScreen->CloseMenu();
    EXPECT_FALSE(Shown('bbpi'));

    RunToBattle();
    // The HUD has to go on working after the end, since the player can still look through the
    // hotbar, while the mode must no longer hear of it.
    mBattle->EndBattle();
    ASSERT_TRUE(mBattle->HasBattleEnded());
    FillActiveList(30);
    mScreen->RefreshHotbar(&gActiveUnitList);
    mScreen->HandleCommand(CBattleHud::kCmdScrollDown, nullptr);
    // 30 units make 4 rows, and one press goes from page 0 to page 2, the furthest page for that
    // count.
    EXPECT_EQ(mScreen->GetHotbarPage(), 2);
    // The recorder was last cleared before the menu code was sent, so this covers the menu toggle
    // too: neither that nor the scroll after the end of the battle was passed on.
    EXPECT_TRUE(mPassed.mCommands.empty());
    gActiveUnitList.clear();
}

TEST_F(BattleHudTest, SurrenderTimerSurrendersWhenItRunsOut)
{
    RunToBattle();
    mScreen->StartSurrenderTimer(31.0f);
    EXPECT_TRUE(mScreen->IsSurrenderTimerOn());
    EXPECT_FLOAT_EQ(mScreen->GetSurrenderTime(), 31.0f);
    // 30 of the 31 seconds pass and nothing may be sent yet. The next update uses up the last
    // second, stops the timer and sends the request.
    for (int i = 0; i < 30; ++i)
        mScreen->CycleUpdate(1.0f);
    EXPECT_EQ(CountRequests(ID_REQ_SURRENDER), 0);
    mScreen->CycleUpdate(1.0f);
    EXPECT_FALSE(mScreen->IsSurrenderTimerOn());
    EXPECT_EQ(CountRequests(ID_REQ_SURRENDER), 1);
    // One more update after the end shows that the timer does not fire again and that its clock
    // has gone back to the idle value instead of running on below zero.
    mScreen->CycleUpdate(1.0f);
    EXPECT_FLOAT_EQ(mScreen->GetSurrenderSeconds(), CBattleHud::kSurrenderIdleSeconds);

    // Under the mode's message box the countdown runs but its line is left alone.
    mScreen->StartSurrenderTimer(10.0f);
    mScreen->CycleUpdate(0.5f);
    const std::string shown = Text('db04');
    EXPECT_FALSE(shown.empty());
    std::string underBox;
    // The mode runs this function while its message box is open. It plants "kept" in the line,
    // lets one second pass and reads the line back, so an update that wrote the countdown under
    // the box would be noticed.
    mBattle->mDuringBox = [&] {
        dynamic_cast<WTextBox*>(Widget('db04'))->SetTextA("kept");
        mScreen->CycleUpdate(1.0f);
        underBox = Text('db04');
    };
    mBattle->Surrender(); // before the start: "cannot surrender" in a box
    // The function refers to the local string underBox, so it is taken away before a later message
    // box could run it.
    mBattle->mDuringBox = nullptr;
    EXPECT_EQ(underBox, "kept");
    // The clock itself did not stop for the box: 10 less 0.5 before it and 1 during it leaves 8.5.
    EXPECT_FLOAT_EQ(mScreen->GetSurrenderSeconds(), 8.5f);

    // Stopped, it surrenders nothing and empties its line.
    mScreen->StartSurrenderTimer(5.0f);
    // A start with 0 seconds is how the timer is stopped. The ten updates that follow run well
    // past the 5 seconds of the earlier start, and the count of requests stays at the 1 from the
    // first part.
    mScreen->StartSurrenderTimer(0.0f);
    for (int i = 0; i < 10; ++i)
        mScreen->CycleUpdate(1.0f);
    EXPECT_EQ(CountRequests(ID_REQ_SURRENDER), 1);
    EXPECT_EQ(Text('db04'), "");
}

TEST_F(BattleHudTest, TimedClientTextCountsDownAndLeaves)
{
    // The seconds left are cut to whole ones and put behind the text: 2.5 shows as 2, 1.5 as 1 and
    // 0.5 as 0. The third update takes the time below zero, which removes the record and, as it
    // was the last, hides the box.
    mScreen->AddClientTextRecord(7, true, 2.5f, "Hold");
    const char* expected[] = {"Hold2\n", "Hold1\n", "Hold0\n"};
    EXPECT_EQ(Text('ctdc'), "Hold2\n");
    for (const char* text : expected)
    {
        EXPECT_EQ(Text('ctdc'), text);
        EXPECT_TRUE(Shown('ctdc'));
        mScreen->CycleUpdate(1.0f);
    }
    EXPECT_TRUE(mScreen->GetClientTexts().empty());
    EXPECT_FALSE(Shown('ctdc'));
}

TEST_F(BattleHudTest, ClientTextsByIdAndLength)
{
    // Two records may share an id. The removal below takes the first match and leaves the second
    // standing. Neither is timed, so no number follows their texts.
    mScreen->AddClientTextRecord(1, false, 0.0f, "First");
    mScreen->AddClientTextRecord(1, false, 0.0f, "Second");
    // An update for an id that no record has changes nothing; in particular it does not create a
    // record.
    mScreen->UpdateClientTextRecord(9, 0.0f, "Nobody");
    EXPECT_EQ(Text('ctdc'), "First\nSecond\n");
    mScreen->RemoveClientTextRecord(1);
    EXPECT_EQ(Text('ctdc'), "Second\n");
    // A long text is cut to 31 bytes, never inside a character.
    mScreen->AddClientTextRecord(2, false, 0.0f, std::string(30, 'a') + "\xC3\xA9" + "tail");
    ASSERT_EQ(mScreen->GetClientTexts().size(), 2u);
    EXPECT_EQ(std::string(mScreen->GetClientTexts()[1]->mText), std::string(30, 'a'));
    // Opening the victory panel also drops the client texts, timed or not, so none of them stays
    // on top of the result.
    mScreen->ShowVictoryPanel(true);
    EXPECT_TRUE(mScreen->GetClientTexts().empty());
    EXPECT_TRUE(Shown('vict'));
}

TEST_F(BattleHudTest, LootResourcesAddUp)
{
    // The -1 in the middle says that no item comes with the resources, so the call adds amounts
    // but makes no loot entry.
    const int16_t noItem[3] = {0, -1, 0};
    auto* gold = dynamic_cast<WTextBox*>(Widget('lgtx'));
    ASSERT_NE(gold, nullptr);
    // The running total lives in the text box itself: 40 is planted as text and the 15 is added to
    // it, giving 55. A box that starts without text counts as 0, which gives -3 and 2 for the
    // others.
    gold->SetTextA("40");
    mScreen->AddLootRewards(15, -3, 0, 2, noItem);
    EXPECT_EQ(Text('lgtx'), "55");
    EXPECT_EQ(Text('lwtx'), "-3");
    EXPECT_EQ(Text('lftx'), "2");
    EXPECT_TRUE(mScreen->GetLootEntries().empty());
    // Resources alone do not open the loot panel. An item or a card does, as the tests that follow
    // show.
    EXPECT_FALSE(Shown('loot'));
}

TEST_F(BattleHudTest, LootItemsRollOnlyInBattlesOfMoreThanTwo)
{
    RunToBattle();
    UseItemCatalogue();
    // A key outside the catalogue makes no entry.
    const int16_t unknown[3] = {1, 9, 0};
    mScreen->AddLootRewards(0, 0, 0, 0, unknown);
    EXPECT_TRUE(mScreen->GetLootEntries().empty());
    // An entry that matches the catalogue: quality 1, material 2, enchantment 0. The same key is
    // added three times in this test and makes a separate entry each time.
    const int16_t item[3] = {1, 2, 0};
    // Two players: no countdown and no dice; clicks do nothing.
    mScreen->AddLootRewards(0, 0, 0, 0, item);
    ASSERT_EQ(mScreen->GetLootEntries().size(), 1u);
    // -1 stands for "no countdown". With two players there is nobody to roll against, so the entry
    // is simply shown, and the roll tried below sends nothing.
    EXPECT_EQ(mScreen->GetLootEntries()[0].mCountdown, -1);
    EXPECT_TRUE(Shown('loot'));
    WGraphic2D* cell = mScreen->GetLootEntries()[0].mCell;
    ASSERT_NE(cell, nullptr);
    auto* inCell = dynamic_cast<WGraphicGroup*>(cell);
    EXPECT_FALSE(inCell->FindByID(static_cast<int>('dice'))->IsVisible());
    mScreen->RollForLoot(0, 0);
    EXPECT_EQ(CountRequests(ID_REQ_ITEMROLL), 0);

    // Four players, all fighting: the dice show, and a roll that runs out passes once.
    mBattleWorld->AddArmyFromRecord(u"Third", 2, 2, 2, 0);
    mBattleWorld->AddArmyFromRecord(u"Fourth", 3, 3, 3, 0);
    mBattleWorld->SetPlayerCount(4);
    mScreen->AddLootRewards(0, 0, 0, 0, item);
    ASSERT_EQ(mScreen->GetLootEntries().size(), 2u);
    // A reference into the HUD's own list. Adding another entry may move the list's contents, so
    // it is used only up to the next AddLootRewards; the cell pointer taken from it stays good, as
    // the widget belongs to the table.
    const LootEntry& rolled = mScreen->GetLootEntries()[1];
    EXPECT_EQ(rolled.mCountdown, 30);
    auto* rolledCell = dynamic_cast<WGraphicGroup*>(rolled.mCell);
    ASSERT_NE(rolledCell, nullptr);
    EXPECT_TRUE(rolledCell->FindByID(static_cast<int>('dice'))->IsVisible());
    EXPECT_EQ(TextOf(rolledCell->FindByID(static_cast<int>('qtyT'))), "30");
    mScreen->CycleUpdate(1.0f);
    EXPECT_EQ(TextOf(rolledCell->FindByID(static_cast<int>('qtyT'))), "29");
    // 29 seconds are left and 35 pass. The extra updates make sure that the pass goes out once
    // when the time is up and is not repeated on each later frame.
    for (int i = 0; i < 35; ++i)
        mScreen->CycleUpdate(1.0f);
    const auto rolls = Requests(ID_REQ_ITEMROLL);
    ASSERT_EQ(rolls.size(), 1u);
    // In the body of a roll request the 16-bit value at offset 10 is the index of the loot entry,
    // and the 32-bit value at 12 tells a pass (1) from a roll (0).
    EXPECT_EQ(S16At(rolls[0], 10), 1); // the entry's index
    EXPECT_EQ(U32At(rolls[0], 12), 1u); // a pass
    EXPECT_TRUE(rolled.mDecided);
    EXPECT_FALSE(rolledCell->FindByID(static_cast<int>('qtyT'))->IsVisible());
    // A click on the passed item's cell, through the loot table, does nothing more.
    auto* lootTable = dynamic_cast<WTable*>(mScreen->FindByID(static_cast<int>('ltbl')));
    // Points at column 1 of the first row, where entry 1 sits. The click goes through the table's
    // own command, as a mouse click would, and has to find the entry already decided.
    WTableSelection passedCell;
    passedCell.mColumn = 1;
    lootTable->HandleCommand(WTable::kCmdCellClicked, &passedCell);
    EXPECT_EQ(CountRequests(ID_REQ_ITEMROLL), 1);

    // With two armies surrendering, a new item counts down without dice.
    mBattleWorld->GetArmy(2)->SetSurrendering(1);
    mBattleWorld->GetArmy(3)->SetSurrendering(1);
    mScreen->AddLootRewards(0, 0, 0, 0, item);
    ASSERT_EQ(mScreen->GetLootEntries().size(), 3u);
    EXPECT_EQ(mScreen->GetLootEntries()[2].mCountdown, 30);
    auto* quietCell = dynamic_cast<WGraphicGroup*>(mScreen->GetLootEntries()[2].mCell);
    ASSERT_NE(quietCell, nullptr);
    EXPECT_FALSE(quietCell->FindByID(static_cast<int>('dice'))->IsVisible());
}

TEST_F(BattleHudTest, LootItemAboveTheArmysLevelShowsRed)
{
    UseEnglishTexts();
    RunToBattle();
    UseItemCatalogue();
    const int16_t item[3] = {1, 2, 0}; // an item of level 1
    // The item needs level 1. An army at 0 is below it and gets the red tint; at 1, exactly the
    // item's level, and at 5 the parts keep plain white.
    const struct
    {
        int32_t mArmyLevel;
        uint32_t mTint;
    } cases[] = {{0, BattleHudColour(255, 255, 52, 42)}, {1, BattleHudColour(255, 255, 255, 255)},
                 {5, BattleHudColour(255, 255, 255, 255)}};
    std::string plainHelp;
    std::string redHelp;
    for (const auto& test : cases)
    {
        // The level is set before the item is added, so the new cell is made with this level in
        // force. Each round adds one more entry, which is why the last one is read.
        mBattleWorld->GetOwnArmy()->SetArmyLevel(test.mArmyLevel);
        mScreen->AddLootRewards(0, 0, 0, 0, item);
        auto* cell = dynamic_cast<WGraphicGroup*>(mScreen->GetLootEntries().back().mCell);
        ASSERT_NE(cell, nullptr);
        for (const uint32_t id : {uint32_t('itmQ'), uint32_t('itmT'), uint32_t('itmS')})
            EXPECT_EQ(ColourOf(dynamic_cast<WGraphic2D*>(cell->FindByID(static_cast<int>(id)))), test.mTint)
                << test.mArmyLevel;
        const std::string help = HelpOf(cell->FindByID(static_cast<int>('itmT')));
        EXPECT_NE(help.find("Iron\n"), std::string::npos) << help;
        (test.mArmyLevel == 0 ? redHelp : plainHelp) = help;
    }
    // Only the level line differs: it is coloured.
    EXPECT_NE(plainHelp.find("\nLevel 1\n"), std::string::npos) << plainHelp;
    EXPECT_GT(redHelp.size(), plainHelp.size());
}

TEST_F(BattleHudTest, AwardedCardShowsItsTroopsPicture)
{
    RunToBattle();
    // The table of troop pictures is a global shared by all tests. Finding it loaded here would
    // mean that an earlier test left it behind, and this one would then free data it did not load.
    ASSERT_FALSE(gTroopGraphicsList.IsLoaded());
    std::filesystem::create_directories("characters/icons");
    ASSERT_TRUE(WriterSaveBytes("characters/icons/melee.spa", sampleparts::SolidImage(8, 8, {200, 40, 40, 255})));
    TroopGfxWriterType type;
    type.mTypeIndex = kMeleeCard;
    type.mPicture = "characters/icons/melee.spa";
    // No such model file is written. The card cell needs just the picture, so the entry only has
    // to name something.
    type.mLodModels = {"characters/none.glb"};
    TroopGfxWriter table;
    table.AddType(type);
    ASSERT_TRUE(table.Save("characters/chargraphics.slb"));
    // The table goes with the test, whatever its end.
    struct FreeTroopGraphics
    {
        ~FreeTroopGraphics() { gTroopGraphicsList.Free(); }
    } freeAtEnd;
    // Loaded before the card is added, since the cell takes its picture from this table when it is
    // filled.
    ASSERT_TRUE(gTroopGraphicsList.Load("characters/chargraphics.slb"));

    mScreen->AddAwardedCard(kFixtureCardCount + 5); // no such card
    EXPECT_TRUE(mScreen->GetLootEntries().empty());
    mScreen->AddAwardedCard(kMeleeCard);
    ASSERT_EQ(mScreen->GetLootEntries().size(), 1u);
    const LootEntry& entry = mScreen->GetLootEntries()[0];
    // A card is stored in the same kind of entry as an item: the first key value is the card's
    // number and the -1 behind it marks the entry as a card. Cards are not rolled for, hence no
    // countdown and, below, neither number nor dice.
    EXPECT_EQ(entry.mKey[0], kMeleeCard);
    EXPECT_EQ(entry.mKey[1], -1);
    EXPECT_EQ(entry.mCountdown, -1);
    EXPECT_TRUE(Shown('loot'));
    auto* cell = dynamic_cast<WGraphicGroup*>(entry.mCell);
    ASSERT_NE(cell, nullptr);
    auto* picture = dynamic_cast<WSprite*>(cell->FindByID(static_cast<int>('itmS')));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->GetImage(), nullptr) << "the troop's picture";
    EXPECT_FALSE(cell->FindByID(static_cast<int>('qtyT'))->IsVisible());
    EXPECT_FALSE(cell->FindByID(static_cast<int>('dice'))->IsVisible());
}

TEST_F(BattleHudTest, SidePanelFigures)
{
    CHud_Side* side = mScreen->GetSidePanel();
    // The middle figure is held between 0 and the maximum of 12: -3 shows as 0, 20 as 12, and 7
    // stays as it is. The first and last figures are printed as given.
    const struct
    {
        int32_t mAvailable;
        const char* mText;
    } cases[] = {{-3, "5/0/12"}, {20, "5/12/12"}, {7, "5/7/12"}};
    for (const auto& test : cases)
    {
        // Slots count from 0 while the widget names count from 1, so slot 1 fills 'p2cd'.
        side->SetCommandPoints(1, 5, test.mAvailable, 12);
        EXPECT_EQ(Text('p2cd'), test.mText);
    }
    side->SetBuildingTally(0, 4, 3);
    // The text puts the last argument first: a total of 4 with 3 of them reads "3/4".
    EXPECT_EQ(Text('p1sd'), "3/4");
    // Four slots exist, 0 to 3. A call with slot 4 must return without touching a widget past the
    // last one.
    side->SetCommandPoints(4, 1, 1, 1); // no such slot: nothing
    // The cast cuts 7.9 to 7 before the panel sees it, so the favour shown is rounded down, not to
    // the nearest.
    side->SetGodFavor(static_cast<int32_t>(7.9f));
    EXPECT_EQ(Text('gfid'), "7");

    RunToBattle();
    // The base battle has two players, so the second player's block appears and those of the third
    // and fourth stay hidden.
    mScreen->ShowPlayersPanel();
    EXPECT_TRUE(Shown('cp2p'));
    EXPECT_FALSE(Shown('cp3p'));
    EXPECT_FALSE(Shown('cp4p'));
}

TEST_F(BattleHudTest, HoverBoxListsStatusAndStates)
{
    UseEnglishTexts();
    RunToBattle();
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    // Flank bit 0 gives the line on flanking others and bit 1 the line on being flanked, so 3
    // gives both. For melee it is bit 1, value 2, that counts. A status of 0 reads "N/A".
    const struct
    {
        uint8_t mFlank;
        uint8_t mMelee;
        uint32_t mStatus;
        bool mSummoned;
        const char* mStatusLine;
        const char* mLines;
    } cases[] = {
        {0, 0, 0, false, "N/A", ""},
        {1, 0, 7, false, "7", "Flanking: +25 attack, +25% damage."},
        {2, 2, 7, false, "7", "Flanked!\nIn melee: -25 attack, -25 defence."},
        {3, 2, 0, false, "N/A", "Flanking: +25 attack, +25% damage.\nFlanked!\nIn melee: -25 attack, -25 defence."},
        // A summon has no status number of its own; melee bit 0 is not the melee state.
        {0, 1, 7, true, "N/A", ""},
    };
    for (const auto& test : cases)
    {
        unit->SetFlankFlags(test.mFlank);
        unit->SetMeleeFlags(test.mMelee);
        unit->SetStatusFlags(test.mStatus);
        // The summoned life is not taken back from the unit, so the summoned case has to stay the
        // last row; a row behind it would be tested as a summon too.
        if (test.mSummoned)
            unit->StartSummonedLife(120.0f);
        mScreen->ShowUnitHover(true, 10, 10, unit);
        const std::string status = Text('unst');
        // Only the first line of the status box is compared, as the box may hold further lines
        // below the status number.
        EXPECT_EQ(status.substr(0, status.find('\n')), test.mStatusLine) << int(test.mFlank) << int(test.mMelee);
        EXPECT_EQ(Text('uset'), test.mLines) << int(test.mFlank) << int(test.mMelee);
    }
    // The box grows with its lines.
    const float noLines = Widget('uscp')->GetHeightf();
    unit->SetFlankFlags(3);
    unit->SetMeleeFlags(2);
    mScreen->ShowUnitHover(true, 10, 10, unit);
    EXPECT_GT(Widget('uscp')->GetHeightf(), noLines);
}

TEST_F(BattleHudTest, HotbarCountdownAndHitFlash)
{
    FillActiveList(2);
    CUnitAI* waiting = gActiveUnitList[0].mUnit;
    CUnitAI* hit = gActiveUnitList[1].mUnit;
    // Done before the refresh because the refresh builds the cells, and 'TIME' is put only into
    // the cell of a unit that has time running. The second unit has none, so its lookup gives
    // null.
    waiting->StartSummonedLife(75.4f);
    mScreen->RefreshHotbar(&gActiveUnitList);
    ASSERT_NE(CellWidget(0, 0, 'TIME'), nullptr);
    EXPECT_EQ(TextOf(CellWidget(0, 0, 'TIME')), "1:15");
    EXPECT_EQ(CellWidget(1, 0, 'TIME'), nullptr);

    const uint32_t white = BattleHudColour(255, 255, 255, 255);
    // The seconds are cut to whole ones: 75.4 becomes 1:15. While at least one whole second is
    // left the icon is grey; at 0.6 the text is empty and the icon white again, although the
    // unit's time has not quite run out.
    const struct
    {
        float mSeconds;
        const char* mText;
        uint32_t mIcon;
    } cases[] = {{75.4f, "1:15", BattleHudColour(255, 128, 128, 128)},
                 {1.0f, "0:01", BattleHudColour(255, 128, 128, 128)},
                 {0.6f, "", white}};
    for (const auto& test : cases)
    {
        waiting->StartSummonedLife(test.mSeconds);
        // The frame's refresh updates the cells that are there and does not rebuild the table, so
        // what it shows must follow the unit's clock without another RefreshHotbar.
        mScreen->RefreshUnitBarCells(&gActiveUnitList);
        EXPECT_EQ(TextOf(CellWidget(0, 0, 'TIME')), test.mText) << test.mSeconds;
        EXPECT_EQ(ColourOf(CellWidget(0, 0, 'crdi')), test.mIcon) << test.mSeconds;
    }
    // A fresh hit: phase 0 is half way between white and red.
    EXPECT_EQ(ColourOf(CellWidget(1, 0, 'crdi')), white);
    hit->StartPulse();
    mScreen->RefreshUnitBarCells(&gActiveUnitList);
    // Half way from white to red the red part stays at 255, and green and blue fall from 255 to
    // 127.
    EXPECT_EQ(ColourOf(CellWidget(1, 0, 'crdi')), BattleHudColour(255, 255, 127, 127));
    gActiveUnitList.clear();
}

TEST_F(BattleHudTest, SpellCellCountsItsCooldown)
{
    UseEnglishTexts();
    CUnitAI* spell = AddUnit(0, kSpellCard, 1);
    ASSERT_TRUE(spell->IsSpell());
    // The fixture's spell card has no cooldown of its own: give it 40 seconds for this test.
    auto& card = const_cast<CARDDEF&>(spell->GetCard());
    // The card definition is changed in place and may serve other units and tests, so the old
    // value is kept here and put back at the end.
    const int32_t savedCooldown = card.cooldown;
    card.cooldown = 40;
    gActiveUnitList.push_back({kSpellCard, 5, spell});
    // The statistic counts the seconds already run, so what is left is 40 less that: 10 leaves 30.
    // Values outside the range are held: 55 leaves 0 and not -15, and -5 leaves 40 and not 45.
    const struct
    {
        float mRunning;  // the unit's Cooldown statistic
        float mLeft;
    } cases[] = {{10.0f, 30.0f}, {0.0f, 40.0f}, {55.0f, 0.0f}, {-5.0f, 40.0f}};
    for (const auto& test : cases)
    {
        spell->GetStats().cooldown = test.mRunning;
        mScreen->RefreshHotbar(&gActiveUnitList);
        // A spell's cell shows its cooldown bar in place of the number that a troop's cell prints
        // here.
        EXPECT_FALSE(CellWidget(0, 0, 'cdrq')->IsVisible());
        auto* bar = dynamic_cast<WFillBar*>(CellWidget(0, 0, 'cdfb'));
        ASSERT_NE(bar, nullptr);
        // The bar counts in hundredths of a second, so the full 40 seconds are 4000. Fill 0 holds
        // this whole and fill 2 the part still to run.
        EXPECT_FLOAT_EQ(bar->GetFill(0)->mTarget, 4000.0f);
        EXPECT_FLOAT_EQ(bar->GetFill(2)->mTarget, test.mLeft * 100.0f) << test.mRunning;
        EXPECT_EQ(bar->GetFill(2)->mColour, BattleHudColour(255, 255, 196, 0));
    }
    // The frame's refresh follows the running cooldown.
    spell->GetStats().cooldown = 25.0f;
    mScreen->RefreshUnitBarCells(&gActiveUnitList);
    // 40 less 25 leaves 15 seconds, which is 1500 in the bar's hundredths.
    EXPECT_FLOAT_EQ(dynamic_cast<WFillBar*>(CellWidget(0, 0, 'cdfb'))->GetFill(2)->mTarget, 1500.0f);
    const std::string help = HelpOf(CellWidget(0, 0, 'crdi'));
    EXPECT_NE(help.find("(rank 0)"), std::string::npos) << help;
    EXPECT_NE(help.find("1000 favour"), std::string::npos) << help;
    card.cooldown = savedCooldown;
    gActiveUnitList.clear();
}

TEST_F(BattleHudTest, SpellCooldownBarPixels)
{
    CUnitAI* spell = AddUnit(0, kSpellCard, 1);
    auto& card = const_cast<CARDDEF&>(spell->GetCard());
    const int32_t savedCooldown = card.cooldown;
    card.cooldown = 40;
    // 30 of 40 seconds fill three quarters of the bar. The two samples below sit on either side of
    // that edge, at 30% and 90% of the width, far enough from it for rounding not to matter.
    spell->GetStats().cooldown = 10.0f; // 30 of 40 seconds still to run
    gActiveUnitList.push_back({kSpellCard, 5, spell});
    mScreen->RefreshHotbar(&gActiveUnitList);
    WGraphic2D* bar = CellWidget(0, 0, 'cdfb');
    ASSERT_NE(bar, nullptr);
    GlTestWindow& window = mHarness.GetWindow();
    // The background is opaque black with the red byte on top and alpha lowest, so an undrawn part
    // of the bar cannot pass for yellow.
    window.Begin2D(0x000000FF);
    gUnitsActiveTbl->Draw();
    float rect[4] = {};
    // The rectangle comes as left, top, width and height on the screen. Reading it from the widget
    // keeps the samples right when the layout is moved.
    bar->GetScreenRect(rect);
    const int y = static_cast<int>(rect[1] + rect[3] / 2.0f);
    const int left = static_cast<int>(rect[0] + rect[2] * 0.3f);
    const int right = static_cast<int>(rect[0] + rect[2] * 0.9f);
    const uint32_t yellow = BattleHudColour(255, 255, 196, 0);
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(left, y), yellow, 24)) << DescribeColour(window.ReadPixel(left, y));
    EXPECT_FALSE(ColoursNearRgb(window.ReadPixel(right, y), yellow, 24)) << DescribeColour(window.ReadPixel(right, y));
    card.cooldown = savedCooldown;
    gActiveUnitList.clear();
}

// The speed falls in steps as the ratio drops, and a border belongs to the slower step: 0.51 still
// gives full speed, 0.5 already 0.95, and 0.1 the same 0.7 as 0. The function is static, so the
// test needs neither window nor HUD.
TEST(BattleHudRules, FatigueSlowsTheHoverSpeed)
{
    const struct
    {
        float mRatio;
        float mFactor;
    } cases[] = {{0.51f, 1.0f}, {0.5f, 0.95f}, {0.45f, 0.95f}, {0.35f, 0.9f}, {0.25f, 0.85f}, {0.15f, 0.8f},
                 {0.1f, 0.7f},  {0.0f, 0.7f}};
    for (const auto& test : cases)
        EXPECT_FLOAT_EQ(CBattleHud::FatigueSpeedFactor(test.mRatio), test.mFactor) << test.mRatio;
}

// The arguments are the bar's full width, the value and its maximum: 120 * 50 / 200 is 30. A value
// above the maximum fills the bar, a negative one leaves it empty, and a maximum of 0 gives 0
// instead of a division by zero.
TEST(BattleHudRules, HealthBarPiecesStayInTheBar)
{
    EXPECT_EQ(CBtlHud_CmdCur::BarWidth(120.0f, 50.0f, 200.0f), 30);
    EXPECT_EQ(CBtlHud_CmdCur::BarWidth(120.0f, 300.0f, 200.0f), 120);
    EXPECT_EQ(CBtlHud_CmdCur::BarWidth(120.0f, -5.0f, 200.0f), 0);
    EXPECT_EQ(CBtlHud_CmdCur::BarWidth(120.0f, 50.0f, 0.0f), 0);
}

TEST_F(BattleHudTest, DragBoxPixels)
{
    // As the battle mode's drag sets it through its link.
    static_cast<IBattleHudLink*>(mScreen)->ShowSelectionBox(true, 100, 100, 60, 40);
    GlTestWindow& window = mHarness.GetWindow();
    window.Begin2D(0x000000FF);
    mScreen->DrawSelectionBox();
    const uint32_t edge = BattleHudColour(255, 255, 128, 0);
    // One point on each side of the frame. A box at 100, 100 of 60 by 40 covers x from 100 to 159
    // and y from 100 to 139, so the far edges lie at position plus size less one.
    for (const auto& [x, y] : {std::pair{130, 100}, std::pair{130, 139}, std::pair{100, 120}, std::pair{159, 120}})
        EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(x, y), edge, 40)) << x << "," << y << " "
                                                                      << DescribeColour(window.ReadPixel(x, y));
    // Inside: the colour at alpha 32 over black.
    const uint32_t inside = window.ReadPixel(130, 120);
    // Alpha 32 of 255 over black leaves about an eighth: 255 becomes 32 and 128 becomes 16.
    EXPECT_TRUE(ColoursNearRgb(inside, BattleHudColour(255, 32, 16, 0), 6)) << DescribeColour(inside);
    // Ten pixels outside the corner the background must be untouched.
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(90, 90), 0x000000FF, 2));
    // Hidden, nothing is drawn.
    static_cast<IBattleHudLink*>(mScreen)->ShowSelectionBox(false, 100, 100, 60, 40);
    window.Begin2D(0x000000FF);
    mScreen->DrawSelectionBox();
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(130, 100), 0x000000FF, 2));
}

TEST_F(BattleHudTest, UnitPanelBarsPixels)
{
    CBtlHud_CmdCur* panel = mScreen->GetCurrentUnitPanel();
    panel->SetVisible(true);
    // The first value is the full 200, to which 100 and 50 are scaled: 120 * 100 / 200 is 60 for
    // green and 120 * 50 / 200 is 30 for red. Red is drawn over the start of green.
    panel->SetBarValues(200.0f, 100.0f, 50.0f);
    GlTestWindow& window = mHarness.GetWindow();
    window.Begin2D(0x808080FF);
    panel->Draw();
    // 'hebr' is 120 wide: green to 60, red to 30, black beyond.
    const int y = static_cast<int>(CBtlHud_CmdCur::kBarY) + 2;
    // The bar starts at x 650, so the samples lie 5, 45, 100 and 125 pixels into it: in the red
    // part, in the green, in the black rest, and past its 120 pixels, where the grey background
    // must show.
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(655, y), BattleHudColour(255, 255, 0, 0), 8))
        << DescribeColour(window.ReadPixel(655, y));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(650 + 45, y), BattleHudColour(255, 0, 255, 0), 8))
        << DescribeColour(window.ReadPixel(695, y));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(650 + 100, y), BattleHudColour(255, 0, 0, 0), 8))
        << DescribeColour(window.ReadPixel(750, y));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(650 + 125, y), 0x808080FF, 8));
}

TEST_F(BattleHudTest, HoverBoxStaysInsideTheScreen)
{
    RunToBattle();
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    WGraphic2D* box = Widget('uscp');
    // Ten pixels from the right the box does not fit beside the pointer. It is moved left until
    // its right edge stands one pixel inside the screen, and its height on the screen is not
    // changed by that.
    mScreen->ShowUnitHover(true, static_cast<int>(mScreen->GetWidthf()) - 10, 20, unit);
    ASSERT_TRUE(box->IsVisible());
    EXPECT_FLOAT_EQ(box->GetXf() + box->GetWidthf(), mScreen->GetWidthf() - 1.0f);
    EXPECT_FLOAT_EQ(box->GetYf(), 20.0f);
    // Negative positions are raised to 0 on both axes.
    mScreen->ShowUnitHover(true, -30, -5, unit);
    EXPECT_FLOAT_EQ(box->GetXf(), 0.0f);
    EXPECT_FLOAT_EQ(box->GetYf(), 0.0f);
    mScreen->ShowUnitHover(false, 0, 0, unit);
    EXPECT_FALSE(box->IsVisible());
}

TEST_F(BattleHudTest, OneSelectedUnitWithoutSpecialHidesTheSpecialButton)
{
    RunToBattle();
    StartBattle();
    CUnitAI* plain = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    // Choosing the panel below sets the special button up from the mode's selection, so the unit
    // is selected first and the count is checked to be exactly one.
    mBattle->SelectUnit(plain, false);
    ASSERT_EQ(mBattle->GetSelectionCount(), 1);
    mScreen->SetCommandPanel(CBattleHud::kPanelCurrentUnit, false);
    WGraphic* special = mScreen->GetCurrentUnitPanel()->FindByID(static_cast<int>('sp03'));
    WGraphic* bar = mScreen->GetCurrentUnitPanel()->FindByID(static_cast<int>('spfb'));
    ASSERT_TRUE(special && bar);
    EXPECT_FALSE(special->IsVisible());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(HelpOf(special), "");
    // No unit: the button goes and is disabled.
    mScreen->ShowUnitSpecial(true, nullptr);
    EXPECT_FALSE(special->IsVisible());
    EXPECT_FALSE(special->IsEnabled());
}

TEST_F(BattleHudTest, SpecialButtonShowsTheCardsCooldownAndHelp)
{
    RunToBattle();
    StartBattle();
    CUnitAI* healer = AddFieldedUnit(0, kHealerCard, 5000.0f, 5000.0f);
    // The unit's clock counts down the seconds still to wait. The bar shows the opposite, the time
    // already run: 9 less 3 is 6.
    healer->SetSpecialCooldown(3.0f);
    mBattle->SelectUnit(healer, false);
    mScreen->SetCommandPanel(CBattleHud::kPanelCurrentUnit, false);
    auto* special = dynamic_cast<WGraphic2D*>(mScreen->GetCurrentUnitPanel()->FindByID(static_cast<int>('sp03')));
    auto* bar = dynamic_cast<WFillBar*>(mScreen->GetCurrentUnitPanel()->FindByID(static_cast<int>('spfb')));
    ASSERT_TRUE(special && bar);
    EXPECT_TRUE(special->IsVisible());
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(HelpOf(special), "Heals the troops around it.");
    // The bar counts the seconds of the 9-second cooldown already run.
    const int last = bar->GetFillCount() - 1;
    EXPECT_FLOAT_EQ(bar->GetFill(last - 1)->mTarget, 9.0f);
    EXPECT_FLOAT_EQ(bar->GetFill(last)->mTarget, 6.0f);
    // The bar follows the clock each frame: 1 second left gives 8 and 0 gives the full 9. A clock
    // of 12, longer than the card's cooldown, gives 0 and not -3.
    const struct
    {
        float mClock;
        float mRun;
    } frames[] = {{1.0f, 8.0f}, {0.0f, 9.0f}, {12.0f, 0.0f}};
    for (const auto& frame : frames)
    {
        healer->SetSpecialCooldown(frame.mClock);
        mScreen->RefreshSpecialBar();
        EXPECT_FLOAT_EQ(bar->GetFill(last)->mTarget, frame.mRun) << frame.mClock;
    }
    // The card's flag that switches its special off.
    auto& card = const_cast<CARDDEF&>(healer->GetCard());
    // Changes the card definition in place, so the bit has to be cleared again. The last two lines
    // need that as well, since they expect the special to come back.
    card.effectFlags |= 1u;
    mScreen->ShowUnitSpecial(true, healer);
    EXPECT_FALSE(special->IsVisible());
    EXPECT_FALSE(bar->IsVisible());
    card.effectFlags &= ~1u;
    mScreen->ShowUnitSpecial(true, healer);
    EXPECT_TRUE(special->IsVisible() && special->IsEnabled());
}

TEST_F(BattleHudTest, BuildingButtons)
{
    RunToBattle();
    CBattleArmy* own = mBattleWorld->GetOwnArmy();
    ASSERT_NE(own, nullptr);
    // Ownership is compared by army index. The new ally is added last, so its index is the army
    // count less one.
    const int32_t ownIndex = mBattleWorld->GetOwnArmyIndex();
    // An ally: the own team, another player.
    CBattleArmy* ally = mBattleWorld->AddArmyFromRecord(u"Ally", own->GetTeam(), 2, 2, 0);
    ASSERT_NE(ally, nullptr);
    const int32_t allyIndex = mBattleWorld->GetArmyCount() - 1;
    WMenuScreen* panel = mScreen->GetBuildingPanel();
    // The digit is the lowest byte of the id, so adding 1 to 'btn1' gives 'btn2' and so on up to
    // 'btn6' for index 5.
    auto button = [panel](int index) {
        return dynamic_cast<WGraphic2D*>(panel->FindByID(static_cast<int>('btn1') + index));
    };

    BUILDING militia;
    militia.TYPE = 16;
    // 255 means that the building has no place for a garrison, which keeps the spawn-point button
    // out of this test; with it, the first button could be something else.
    militia.mGarrison = 255;
    militia.HITPOINTS = 100;
    // One peasant takes the singular and two the plural. With none left the button stays in view,
    // to tell the player why, but is disabled.
    const struct
    {
        int32_t mPeasants;
        const char* mEnding;
        bool mEnabled;
    } peasants[] = {{1, "1 Peasant Remaining", true}, {2, "2 Peasants Remaining", true}, {0, "0 Peasants to call", false}};
    for (const auto& test : peasants)
    {
        militia.possessedBy = static_cast<int16_t>(ownIndex);
        militia.PLAYERIDX = static_cast<uint32_t>(ownIndex);
        mBattleWorld->SetPeasantsRemaining(test.mPeasants);
        mScreen->SetupBuildingButtons(militia);
        ASSERT_TRUE(button(0)->IsVisible()) << test.mPeasants;
        EXPECT_TRUE(HelpOf(button(0)).ends_with(test.mEnding)) << HelpOf(button(0));
        EXPECT_EQ(button(0)->IsEnabled(), test.mEnabled);
    }
    // The ally's militia building offers no militia.
    militia.possessedBy = static_cast<int16_t>(allyIndex);
    militia.PLAYERIDX = static_cast<uint32_t>(allyIndex);
    mScreen->SetupBuildingButtons(militia);
    EXPECT_FALSE(button(0)->IsVisible());

    // An open gatehouse offers closing; damaged, it shows its buttons disabled.
    BUILDING gate;
    gate.TYPE = 28;
    gate.mGarrison = 255;
    gate.HITPOINTS = 100;
    gate.mGate = 1;
    gate.possessedBy = static_cast<int16_t>(ownIndex);
    mScreen->SetupBuildingButtons(gate);
    ASSERT_TRUE(button(0)->IsVisible());
    EXPECT_EQ(HelpOf(button(0)), "Close Gatehouse");
    EXPECT_TRUE(button(0)->IsEnabled());
    // Damage leaves the button in view but disables it, here at half of the hit points.
    gate.DAMAGE = 50;
    mScreen->SetupBuildingButtons(gate);
    EXPECT_TRUE(button(0)->IsVisible());
    EXPECT_FALSE(button(0)->IsEnabled());
    // An enemy's building: none.
    gate.possessedBy = static_cast<int16_t>(ownIndex == 0 ? 1 : 0);
    mScreen->SetupBuildingButtons(gate);
    EXPECT_FALSE(button(0)->IsVisible());
}

// The mode drives this HUD through its link, and a second mode in the same run does again.
TEST_F(BattleHudTest, TheModeDrivesFormationStanceMapPlayersAndBuildingBox)
{
    // The link is set before the battle is run up, so that the mode's set-up calls already reach
    // this HUD. The second line makes the opposite way, from the HUD's commands to the mode.
    mBattle->SetHudLink(mScreen);
    mScreen->SetSuperCommander(mBattle.get());
    RunToBattle();
    EXPECT_NE(gMiniMap, nullptr) << "the battle's set-up makes the mini-map";
    StartBattle();
    mBattle->RefreshCommandPoints();
    EXPECT_TRUE(Shown('cp2p'));

    CUnitAI* first = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    CUnitAI* second = AddFieldedUnit(0, kMeleeCard, 6000.0f, 5000.0f);
    const uint32_t formationIds[4] = {'bfb1', 'cfb1', 'bcb1', 'wfb1'};
    // Writes one digit per formation button in the order 0 to 3, so a wrong button can be read off
    // the failed comparison.
    auto enabledFormations = [&] {
        std::string shown;
        for (const uint32_t id : formationIds)
            shown += Widget(id)->IsEnabled() ? '1' : '0';
        return shown;
    };
    // The button of a formation that the whole selection already has is disabled: both units in 1
    // give "1011". With 1 and 2 mixed each choice would change something, so all four stay
    // enabled. Stance 1 shows the hold button as pressed.
    const struct
    {
        int mFirst;
        int mSecond;
        int mStance;
        const char* mEnabled;
        bool mHolding;
    } cases[] = {{1, 1, 1, "1011", true}, {1, 2, 2, "1111", false}, {3, 3, 2, "1110", false}};
    for (const auto& test : cases)
    {
        first->SetFormation(test.mFirst);
        second->SetFormation(test.mSecond);
        first->SetStance(test.mStance);
        // The selection is emptied and made anew after the units have changed, because selecting
        // is the step that makes the mode update the buttons. The second call adds to the
        // selection instead of replacing it.
        mBattle->Deselect(nullptr);
        mBattle->SelectUnit(first, false);
        mBattle->SelectUnit(second, true);
        EXPECT_EQ(enabledFormations(), test.mEnabled) << test.mFirst << test.mSecond;
        EXPECT_EQ(Widget('gub1')->IsSelected(), test.mHolding) << test.mStance;
    }

    // The building under the cursor: its health bar and name, hidden without one.
    BUILDING hut;
    hut.TYPE = kHutType;
    hut.HITPOINTS = 200;
    std::strcpy(hut.mName, "North Hut");
    // The percentage is what is left of the 200 hit points: 100 damage leaves 50%. The bar does
    // not go below 1: 199 damage would give 0.5%, and 250 would give a negative share.
    const struct
    {
        uint32_t mDamage;
        float mPercent;
    } hits[] = {{0, 100.0f}, {100, 50.0f}, {199, 1.0f}, {250, 1.0f}};
    for (const auto& hit : hits)
    {
        hut.DAMAGE = hit.mDamage;
        mBattle->ShowBuildingHover(&hut, 40, 50);
        EXPECT_TRUE(Shown('bscp'));
        EXPECT_EQ(Text('btnt'), "North Hut");
        auto* bar = dynamic_cast<WFillBar*>(Widget('buhb'));
        EXPECT_FLOAT_EQ(bar->GetFill(bar->GetFillCount() - 1)->mTarget, hit.mPercent) << hit.mDamage;
    }
    mBattle->ShowBuildingHover(nullptr, 40, 50);
    EXPECT_FALSE(Shown('bscp'));
    // The mode is cut off from the HUD before TearDown destroys the screen, and the HUD is given
    // the recorder back, so neither calls the other while they are taken apart.
    mBattle->SetHudLink(nullptr);
    mScreen->SetSuperCommander(&mPassed);
}

TEST_F(BattleHudTest, TheModesLinkReachesTheHudInEveryBattle)
{
    for (int battle = 0; battle < 2; ++battle)
    {
        // The restart brings a new battle mode while the HUD stays the same. The link and the
        // commander therefore have to be set again in each round.
        if (battle > 0)
            Restart();
        mBattle->SetHudLink(mScreen);
        mScreen->SetSuperCommander(mBattle.get());
        RunToBattle();
        // Requests are compared with the count before the step, so the check holds in the second
        // round whether or not the first round's requests are still recorded.
        const int starts = CountRequests(ID_REQ_GAMESTART);
        mScreen->HandleCommand(CVeskBattle::kCommandStartGame, nullptr);
        EXPECT_EQ(CountRequests(ID_REQ_GAMESTART), starts + 1) << battle;
        mBattle->ShowSurrenderTimer(20.0f);
        EXPECT_FLOAT_EQ(mScreen->GetSurrenderTime(), 20.0f);
        // Stops the timer again. The HUD goes on into the next round, and a running countdown
        // would go with it.
        mBattle->ShowSurrenderTimer(0.0f);
        mBattle->ClientText('objt', 0, 3.0f, u"Hold the ford");
        EXPECT_EQ(mScreen->GetClientTexts().size(), 1u);
        // A click on the first hotbar cell of the reserve deploys its unit.
        CUnitAI* waiting = AddUnit(0, kMeleeCard);
        ASSERT_TRUE(waiting->IsInReserve());
        gReserveUnitList.push_back({kMeleeCard, 5, waiting});
        mScreen->RefreshUnitBar(true);
        const int deploys = CountRequests(ID_REQ_ACTIVATE_RESERVE);
        // A selection as it is made by default stands for the first cell, which holds the one
        // reserve unit because the unit bar was just refreshed with the reserve.
        WTableSelection first;
        gUnitsActiveTbl->HandleCommand(WTable::kCmdCellClicked, &first);
        EXPECT_EQ(CountRequests(ID_REQ_ACTIVATE_RESERVE), deploys + 1) << battle;
        mBattle->ShowVictoryPanel(1);
        EXPECT_TRUE(Shown('vict'));
        // The victory panel removed the text added in this round, which is also why the size of 1
        // above holds in the second round.
        EXPECT_TRUE(mScreen->GetClientTexts().empty());
        mBattle->SetHudLink(nullptr);
        gReserveUnitList.clear();
    }
    mScreen->SetSuperCommander(&mPassed);
}

// The HUD as the mode's link: its shown state (the HUD toggle key), a picked-up chest's gold and
// item, a lost roll, an awarded card and the entries' names in the loot panel, and the advisor
// lines and objective in the quest dialog.
TEST_F(BattleHudTest, TheWorldsLootAndTheServersQuestLinesReachTheHudsPanels)
{
    mBattle->SetHudLink(mScreen);
    mScreen->SetSuperCommander(mBattle.get());
    RunToBattle();
    UseItemCatalogue();
    // The two interfaces are the two ends of the link: the mode speaks to the HUD through the
    // first, the world and the server's lines enter the mode through the second. Calls through
    // them show that the wiring works and not just the classes.
    IBattleHudLink& hud = *mScreen;
    IBattleModeLink& mode = *mBattle;
    mScreen->ShowHud(false);
    EXPECT_FALSE(hud.IsHudShown());
    mScreen->ShowHud(true);
    EXPECT_TRUE(hud.IsHudShown());

    // Chest 9: 5 gold and the item 1, 2, 0.
    ASSERT_NE(mBattleWorld->SpawnChest(9, 20, 20, 5, 0, 0, 0, 0, 1, 2, 0), nullptr);
    mBattleWorld->RemoveChest(0, false);
    EXPECT_EQ(Text('lgtx'), "5");
    ASSERT_EQ(mScreen->GetLootEntries().size(), 1u);
    EXPECT_EQ((std::vector<int16_t>(std::begin(mScreen->GetLootEntries()[0].mKey), std::end(mScreen->GetLootEntries()[0].mKey))),
              (std::vector<int16_t>{1, 2, 0}));
    WGraphic2D* cell = mScreen->GetLootEntries()[0].mCell;
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->IsVisible());
    EXPECT_FALSE(mode.GetLootItemName(0).empty());
    EXPECT_EQ(mode.GetLootItemName(0), mScreen->GetLootItemName(0));
    // The winner is a player other than the own one and the 0 is the index of the loot entry, so
    // here the own player loses.
    mBattleWorld->OnItemRollWon(mBattleWorld->GetOwnPlayerIndex() + 1, 0);
    EXPECT_FALSE(cell->IsVisible()) << "a roll lost to another player frees the cell";
    mBattleWorld->ShowTroopAward(kMeleeCard, 1);
    // The lost item's entry is still in the list, just without its cell, so the card becomes entry
    // 1. Indices that the server was given for earlier entries keep their meaning.
    ASSERT_EQ(mScreen->GetLootEntries().size(), 2u);
    EXPECT_TRUE(mScreen->GetLootEntries()[1].IsCard());
    EXPECT_EQ(mScreen->GetLootEntries()[1].mKey[0], kMeleeCard);

    CQuestDialog* quest = mScreen->GetQuestDialog();
    ASSERT_NE(quest, nullptr);
    // One line is on display at a time. The first goes straight on show, so just the second is
    // counted as waiting.
    mode.QueueAdvisorLine(0, "Hold the bridge");
    mode.QueueAdvisorLine(0, "Then the keep");
    EXPECT_EQ(quest->GetWaitingLines(), 1u) << "the first line shows, the second waits";
    mode.ShowObjectiveText("Take the keep");
    EXPECT_EQ(TextOf(quest->FindChildByID('qtxt')), "Take the keep");
    mBattle->SetHudLink(nullptr);
    mScreen->SetSuperCommander(&mPassed);
}

// A lost roll frees its cell for the next item: clicks and the automatic pass on that cell then
// belong to the new item, and a kept item stops counting.
TEST_F(BattleHudTest, LootCellFreedByALostRollServesTheNextItem)
{
    RunToBattle();
    UseItemCatalogue();
    mBattleWorld->AddArmyFromRecord(u"Third", 2, 2, 2, 0);
    mBattleWorld->AddArmyFromRecord(u"Fourth", 3, 3, 3, 0);
    // Four players, so the two items below get a countdown; in a battle of two there would be none
    // to end or to run out.
    mBattleWorld->SetPlayerCount(4);
    const int16_t item[3] = {1, 2, 0};
    mScreen->AddLootRewards(0, 0, 0, 0, item);
    mScreen->AddLootRewards(0, 0, 0, 0, item);
    // Entry 1 is kept by the player: its countdown ends and hides.
    mScreen->SetLootRollState(1, true);
    EXPECT_EQ(mScreen->GetLootEntries()[1].mCountdown, -1);
    WGraphic2D* keptCell = mScreen->GetLootEntries()[1].mCell;
    ASSERT_NE(keptCell, nullptr);
    EXPECT_TRUE(keptCell->IsVisible());
    EXPECT_FALSE(CBattleHud::FindInCell(keptCell, 'qtyT')->IsVisible());
    // Entry 0 is rolled for and lost: its cell goes.
    mScreen->RollForLoot(0, 0);
    ASSERT_EQ(CountRequests(ID_REQ_ITEMROLL), 1);
    // The cell is remembered before the loss, as the test needs to recognise it when a later item
    // is given the same one.
    WGraphic2D* lostCell = mScreen->GetLootEntries()[0].mCell;
    mScreen->SetLootRollState(0, false);
    EXPECT_FALSE(lostCell->IsVisible());
    // Indices come from outside the HUD, so one past the end and a negative one must both be
    // ignored.
    mScreen->SetLootRollState(7, false); // no such entry
    mScreen->SetLootRollState(-1, true);

    // Two new items: the first takes the freed cell (0, 0), the second cell (2, 0).
    mScreen->AddLootRewards(0, 0, 0, 0, item);
    mScreen->AddLootRewards(0, 0, 0, 0, item);
    ASSERT_EQ(mScreen->GetLootEntries().size(), 4u);
    EXPECT_EQ(mScreen->GetLootEntries()[2].mCell, lostCell);
    EXPECT_TRUE(lostCell->IsVisible());
    // A roll on the freed cell is the new item's.
    mScreen->RollForLoot(0, 0);
    auto rolls = Requests(ID_REQ_ITEMROLL);
    ASSERT_EQ(rolls.size(), 2u);
    EXPECT_EQ(S16At(rolls[1], 10), 2);
    EXPECT_EQ(U32At(rolls[1], 12), 0u); // a roll
    EXPECT_TRUE(mScreen->GetLootEntries()[2].mDecided);
    // The other new item runs out and is passed once, by its own index; the kept one never.
    for (int i = 0; i < 31; ++i)
        mScreen->CycleUpdate(1.0f);
    rolls = Requests(ID_REQ_ITEMROLL);
    ASSERT_EQ(rolls.size(), 3u);
    EXPECT_EQ(S16At(rolls[2], 10), 3);
    EXPECT_EQ(U32At(rolls[2], 12), 1u); // a pass
    EXPECT_TRUE(mScreen->GetLootEntries()[3].mDecided);
    // Entry 1 was settled by the server's word and not by a roll or pass of this player, so it is
    // not marked as decided, and its cell stays in view.
    EXPECT_FALSE(mScreen->GetLootEntries()[1].mDecided);
    EXPECT_TRUE(keptCell->IsVisible());
}

// The answers of the mode's building questions go to the battle server for the selected building.
TEST_F(BattleHudTest, BuildingAnswersReachTheServer)
{
    RunToBattle();
    const auto own = static_cast<uint16_t>(mBattleWorld->GetOwnArmyIndex());
    // The command carries a pointer to the code. The parameter is the lambda's own copy, so the
    // address is good for the length of the call.
    auto answer = [this](uint32_t code) { mScreen->HandleCommand(CBattleHud::kCmdAnswer, &code); };
    // Without a selected building an answer sends nothing.
    const size_t atStart = mSent.size();
    answer('sycb');
    EXPECT_EQ(mSent.size(), atStart);

    BUILDING gate;
    // Four different bytes, so a value read at a wrong offset or in the wrong byte order could not
    // look right.
    gate.UID = 0x01020304u;
    gate.TYPE = 28;
    mBattle->SetSelectedBuilding(&gate);
    // One answer sets the spawn point, two open (1) or close (0) the gatehouse, and the last two
    // codes send nothing although a building is selected.
    const struct
    {
        uint32_t mCode;
        uint32_t mRequest; // 0: none
        uint32_t mOpen;
    } cases[] = {{'sycb', ID_REQ_CHANGESPAWNPOINT, 0},
                 {'yscb', ID_REQ_OPEN_GATEHOUSE, 1},
                 {'nocb', ID_REQ_OPEN_GATEHOUSE, 0},
                 {'sncb', 0, 0},
                 {'ugyc', 0, 0}};
    for (const auto& test : cases)
    {
        // Marks how much was sent before, so that the loop below gathers just what this answer
        // caused. Exactly one message is allowed for it, or none.
        const size_t before = mSent.size();
        answer(test.mCode);
        std::vector<std::vector<uint8_t>> sent;
        for (size_t i = before; i < mSent.size(); ++i)
            sent.push_back(mSent[i].mBody);
        if (test.mRequest == 0)
        {
            EXPECT_TRUE(sent.empty()) << std::hex << test.mCode;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << std::hex << test.mCode;
        EXPECT_EQ(U32At(sent[0], 0), test.mRequest);
        // The two requests are laid out differently. Both have the army index at 8, but the
        // building's id stands at 4 for the spawn point and at 12 for the gatehouse, which adds
        // the open flag at 16.
        if (test.mRequest == ID_REQ_CHANGESPAWNPOINT)
        {
            EXPECT_EQ(U32At(sent[0], 4), gate.UID);
            EXPECT_EQ(static_cast<uint16_t>(S16At(sent[0], 8)), own);
        }
        else
        {
            EXPECT_EQ(static_cast<uint16_t>(S16At(sent[0], 8)), own);
            EXPECT_EQ(U32At(sent[0], 12), gate.UID);
            EXPECT_EQ(U32At(sent[0], 16), test.mOpen) << std::hex << test.mCode;
        }
    }
    // The gate is a local object, so the mode must let go of it before the test returns.
    mBattle->SetSelectedBuilding(nullptr);
}

// The server's client texts come in wide, are updated by id keeping their countdown, and go by id.
TEST_F(BattleHudTest, ServerClientTextsUpdateAndLeaveById)
{
    IBattleHudLink& link = *mScreen;
    // A time of 0 means a text without a countdown, shown bare. The 3.5 seconds of the second are
    // cut to 3 and put behind its text.
    link.AddClientText('obj1', 0.0f, u"Hold the keep");
    link.AddClientText('tmr1', 3.5f, u"Reinforcements in ");
    EXPECT_EQ(Text('ctdc'), "Hold the keep\nReinforcements in 3\n");
    link.UpdateClientText('tmr1', u"Wave in ");
    link.UpdateClientText('none', u"Nobody");
    EXPECT_EQ(Text('ctdc'), "Hold the keep\nWave in 3\n");
    // The update above changed the words and not the clock: 3.5 less 1 is 2.5, which shows as 2.
    mScreen->CycleUpdate(1.0f);
    EXPECT_EQ(Text('ctdc'), "Hold the keep\nWave in 2\n");
    link.UpdateClientText('obj1', u"Take the keep");
    EXPECT_EQ(Text('ctdc'), "Take the keep\nWave in 2\n");
    link.RemoveClientText('obj1');
    EXPECT_EQ(Text('ctdc'), "Wave in 2\n");
    link.RemoveClientText('tmr1');
    EXPECT_TRUE(mScreen->GetClientTexts().empty());
    EXPECT_FALSE(Shown('ctdc'));
}

// The unit information box follows the pointer but never leaves the screen.
TEST_F(BattleHudTest, UnitInformationBoxStaysOnTheScreen)
{
    WGraphic2D* box = Widget('bscp');
    ASSERT_NE(box, nullptr);
    const float width = box->GetWidthf();
    const float height = box->GetHeightf();
    // The furthest position at which the box still ends one pixel inside the screen. A pointer
    // beyond it gets this value, each axis on its own.
    const float right = mScreen->GetWidthf() - 1.0f - width;
    const float bottom = mScreen->GetHeightf() - 1.0f - height;
    // Makes sure the box leaves enough room for the first case: were the screen too small,
    // position 10, 20 would itself be moved and the table would be wrong.
    ASSERT_GT(right, 20.0f);
    ASSERT_GT(bottom, 20.0f);
    const struct
    {
        float mX, mY, mWantX, mWantY;
    } cases[] = {{10.0f, 20.0f, 10.0f, 20.0f},
                 {mScreen->GetWidthf() - 2.0f, 20.0f, right, 20.0f},
                 {10.0f, mScreen->GetHeightf(), 10.0f, bottom},
                 {right + 1.0f, bottom + 1.0f, right, bottom}};
    for (const auto& test : cases)
    {
        mScreen->SetBattleContainer(true, test.mX, test.mY);
        float x = 0.0f;
        float y = 0.0f;
        box->GetPosition(&x, &y);
        EXPECT_FLOAT_EQ(x, test.mWantX) << test.mX << "," << test.mY;
        EXPECT_FLOAT_EQ(y, test.mWantY) << test.mX << "," << test.mY;
        EXPECT_TRUE(box->IsVisible());
    }
    mScreen->SetBattleContainer(false, 0.0f, 0.0f);
    EXPECT_FALSE(box->IsVisible());
}

// The chest messages name the loot by its entry: an item by its catalogue name, a card by its own.
TEST_F(BattleHudTest, LootNamesAndTheLootButton)
{
    RunToBattle();
    UseItemCatalogue();
    const int16_t item[3] = {1, 2, 0};
    mScreen->AddLootRewards(0, 0, 0, 0, item);
    mScreen->AddAwardedCard(kMeleeCard);
    ASSERT_EQ(mScreen->GetLootEntries().size(), 2u);
    // The name is kept in UTF-16 and converted for the search and the message. Only the material
    // is looked for, so the wording around it may change.
    const std::string itemName = win32::Utf16ToUtf8(mScreen->GetLootItemName(0));
    EXPECT_NE(itemName.find("Iron"), std::string::npos) << itemName;
    EXPECT_EQ(mScreen->GetLootItemName(1), u"Card 1");
    // Two entries exist, so 2 is just past the end. That and a negative index give an empty name
    // instead of reading outside the list.
    EXPECT_EQ(mScreen->GetLootItemName(2), u"");
    EXPECT_EQ(mScreen->GetLootItemName(-1), u"");

    // The loot button toggles the panel and shows pressed while it is open.
    ASSERT_TRUE(Shown('loot'));
    const uint32_t loot = 'LOOT';
    // Adding the loot has already opened the panel, so the first press closes it and the second
    // opens it again. The button's pressed look has to follow both ways.
    mScreen->HandleCommand(CBattleHud::kCmdCode, const_cast<uint32_t*>(&loot));
    EXPECT_FALSE(Shown('loot'));
    EXPECT_FALSE(Widget('bnLP')->IsSelected());
    mScreen->HandleCommand(CBattleHud::kCmdCode, const_cast<uint32_t*>(&loot));
    EXPECT_TRUE(Shown('loot'));
    EXPECT_TRUE(Widget('bnLP')->IsSelected());
}

// Buildings that can take reinforcements offer the spawn-point button, which sends the mode's
// spawn-point action; a building without a garrison place offers none.
TEST_F(BattleHudTest, SpawnPointButtonOnGarrisonBuildings)
{
    RunToBattle();
    const auto ownIndex = static_cast<int16_t>(mBattleWorld->GetOwnArmyIndex());
    WMenuScreen* panel = mScreen->GetBuildingPanel();
    auto* first = dynamic_cast<WSpriteButton*>(panel->FindByID(static_cast<int>('btn1')));
    ASSERT_NE(first, nullptr);
    // Types 5, 6 and 12 offer the button even with a garrison value of 0, while type 3 needs more
    // than 0. A value of 255 rules it out even for type 5.
    const struct
    {
        uint32_t mType;
        uint8_t mGarrison;
        bool mOffered;
    } cases[] = {{3, 1, true}, {5, 0, true}, {6, 0, true}, {12, 0, true}, {3, 0, false}, {5, 255, false}};
    for (const auto& test : cases)
    {
        BUILDING building;
        building.TYPE = test.mType;
        building.mGarrison = test.mGarrison;
        building.HITPOINTS = 100;
        building.possessedBy = ownIndex;
        mScreen->SetupBuildingButtons(building);
        EXPECT_EQ(first->IsVisible(), test.mOffered) << test.mType << "/" << int(test.mGarrison);
        if (!test.mOffered)
            continue;
        EXPECT_TRUE(first->IsEnabled());
        // The button's parameter tells the mode which action is meant; 2 is the spawn point.
        EXPECT_EQ(first->GetCommandParam(), 2);
        EXPECT_NE(HelpOf(first).find("Spawn Point"), std::string::npos) << HelpOf(first);
    }
}

namespace
{
// A unit script that claims the special: Register's first answer is 1; `functions` add the
// special's calls the HUD makes.
std::string SpecialScript(const std::string& name, const std::string& functions)
{
    // The three functions come first and the caller's follow, so one text is a whole script. The
    // name goes between single quotes and must not hold one itself.
    return "function GetName() return '" + name + "' end\n"
           "function Register() return 1, 0, 0, 0, 0 end\n"
           "function Startup(self) end\n" + functions;
}

// The frame width of a sprite button's picture; 0 without one.
int PictureWidth(WSpriteButton* button)
{
    // Tests tell pictures apart by this width. A button that is missing and one without a picture
    // both give 0, which none of the pictures written by the tests has.
    WImageSPA* image = button ? button->GetSprite().GetImage() : nullptr;
    int width = 0;
    int height = 0;
    if (image)
        image->GetFrameSize(0, &width, &height);
    return width;
}
} // namespace

// A lone selected unit whose special is its script's: the button takes the script's help text
// and picture (the standard picture when it names none) and the bar the script's cooldown, cut
// to whole seconds; script numbers past the bar's range stop at its end.
TEST_F(BattleHudTest, ScriptedSpecialShowsTheScriptsCooldownHelpAndPicture)
{
    UseEnglishTexts();
    RunToBattle();
    StartBattle();
    std::filesystem::create_directories("gui/general");
    // The two pictures differ in width, 8 for the standard one and 12 for the script's, which is
    // how the table below tells which of them the button took.
    ASSERT_TRUE(WriterSaveBytes("gui/general/battle_special.spa", sampleparts::SolidImage(8, 8, {200, 40, 40, 255})));
    ASSERT_TRUE(WriterSaveBytes("gui/general/rally.spa", sampleparts::SolidImage(12, 6, {40, 200, 40, 255})));
    auto* special = dynamic_cast<WSpriteButton*>(mScreen->GetCurrentUnitPanel()->FindByID(static_cast<int>('sp03')));
    auto* bar = dynamic_cast<WFillBar*>(mScreen->GetCurrentUnitPanel()->FindByID(static_cast<int>('spfb')));
    ASSERT_TRUE(special && bar);
    const int last = bar->GetFillCount() - 1;
    // As a float the largest 32-bit integer rounds up to 2147483648. The bar's value goes through
    // the same rounding, so the two compare as equal.
    constexpr float kTop = static_cast<float>(INT32_MAX);
    // A script answers with the seconds left and the whole cooldown, and the bar shows the time
    // run: 3 of 10 gives 7. In the case of 2.5 of 9.9 the whole is cut to 9. When both are
    // endless, both stop at the top and their difference is 0, not an undefined number.
    const struct
    {
        const char* mName;
        const char* mFunctions;
        float mMaximum;
        float mValue;
        const char* mHelp;
        int mPicture;
    } cases[] = {
        {"cooling", "function GetCooldown() return 3, 10 end\n"
                    "function GetDisplayText() return 'Rally the troops' end\n"
                    "function GetDisplayImage() return 'gui/general/rally' end\n",
         10.0f, 7.0f, "Rally the troops", 12},
        {"ready, a text key, no picture", "function GetCooldown() return 0, 25 end\n"
                                         "function GetDisplayText() return '$.Gui.Battle.Tooltip: Set Spawn Point' end\n"
                                         "function GetDisplayImage() return '' end\n",
         25.0f, 25.0f, "Reinforcements arrive here.", 8},
        {"fractions", "function GetCooldown() return 2.5, 9.9 end\n", 9.0f, 7.0f, "", 8},
        {"without the calls", "", 0.0f, 0.0f, "", 8},
        {"longer than the bar counts", "function GetCooldown() return 0, 1e12 end\n", kTop, kTop, "", 8},
        {"endless", "function GetCooldown() return math.huge, math.huge end\n", kTop, 0.0f, "", 8},
    };
    int index = 0;
    for (const auto& test : cases)
    {
        // Each case gets a script name and file of its own, so no case can meet a script loaded
        // for an earlier one. The raised index also places the units 300 apart.
        const std::string name = "spc" + std::to_string(index++);
        ASSERT_TRUE(WriteWholeFile(name + ".lua", SpecialScript(name, test.mFunctions)));
        CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000.0f + 300.0f * index, 5000.0f);
        // The script is added before the unit is selected, because the panel looks at the unit's
        // special when it is set up.
        ASSERT_TRUE(unit->AddScript((name + ".lua").c_str())) << test.mName;
        ASSERT_TRUE(unit->HasSpecialScript()) << test.mName;
        mBattle->Deselect(nullptr);
        mBattle->SelectUnit(unit, false);
        ASSERT_EQ(mBattle->GetSelectionCount(), 1) << test.mName;
        mScreen->SetCommandPanel(CBattleHud::kPanelCurrentUnit, false);
        EXPECT_TRUE(special->IsVisible()) << test.mName;
        EXPECT_TRUE(bar->IsVisible()) << test.mName;
        EXPECT_EQ(HelpOf(special), test.mHelp) << test.mName;
        EXPECT_EQ(PictureWidth(special), test.mPicture) << test.mName;
        EXPECT_FLOAT_EQ(bar->GetFill(last - 1)->mTarget, test.mMaximum) << test.mName;
        EXPECT_FLOAT_EQ(bar->GetFill(last)->mTarget, test.mValue) << test.mName;
        // The frame's refresh asks the script again and shows the same.
        bar->SetValues(1, 1, false);
        mScreen->RefreshSpecialBar();
        EXPECT_FLOAT_EQ(bar->GetFill(last - 1)->mTarget, test.mMaximum) << test.mName;
        EXPECT_FLOAT_EQ(bar->GetFill(last)->mTarget, test.mValue) << test.mName;
    }
}

// The mode's word on the selected unit's special: a ready special shows an enabled button for a
// card's special or a script's, none for a unit without either; one not ready shows the button
// disabled with its bar.
TEST_F(BattleHudTest, SlotSpecialShowsTheButtonByReadinessAndKind)
{
    RunToBattle();
    StartBattle();
    ASSERT_TRUE(WriteWholeFile("spcx.lua", SpecialScript("spcx", "function GetCooldown() return 4, 8 end\n")));
    CUnitAI* scripted = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    ASSERT_TRUE(scripted->AddScript("spcx.lua"));
    CUnitAI* healer = AddFieldedUnit(0, kHealerCard, 5400.0f, 5000.0f);
    CUnitAI* plain = AddFieldedUnit(0, kMeleeCard, 5800.0f, 5000.0f);
    WGraphic* special = mScreen->GetCurrentUnitPanel()->FindByID(static_cast<int>('sp03'));
    WGraphic* bar = mScreen->GetCurrentUnitPanel()->FindByID(static_cast<int>('spfb'));
    ASSERT_TRUE(special && bar);
    // The mode's word on readiness rules the button, even for the script that reports 4 seconds
    // left. The unit without a special differs: ready hides the button, while not ready shows it
    // disabled, like the others.
    const struct
    {
        const char* mName;
        CUnitAI* mUnit;
        bool mReady;
        bool mShown;
        bool mEnabled;
    } cases[] = {
        {"script, ready", scripted, true, true, true},    {"script, cooling", scripted, false, true, false},
        {"card, ready", healer, true, true, true},        {"card, cooling", healer, false, true, false},
        {"no special, ready", plain, true, false, false}, {"no special, cooling", plain, false, true, false},
    };
    for (const auto& test : cases)
    {
        mBattle->Deselect(nullptr);
        mBattle->SelectUnit(test.mUnit, false);
        static_cast<IBattleHudLink*>(mScreen)->SetSlotSpecial(test.mReady, 0);
        EXPECT_EQ(special->IsVisible(), test.mShown) << test.mName;
        EXPECT_EQ(special->IsEnabled(), test.mEnabled) << test.mName;
        EXPECT_EQ(bar->IsVisible(), test.mShown) << test.mName;
    }
    // The script's bar follows the script even when the card has a cooldown of its own.
    mBattle->Deselect(nullptr);
    mBattle->SelectUnit(scripted, false);
    mScreen->RefreshSpecialBar();
    auto* fill = dynamic_cast<WFillBar*>(bar);
    // The script answered 4 seconds left of 8, so the whole is 8 and the time run is 8 less 4.
    EXPECT_FLOAT_EQ(fill->GetFill(fill->GetFillCount() - 2)->mTarget, 8.0f);
    EXPECT_FLOAT_EQ(fill->GetFill(fill->GetFillCount() - 1)->mTarget, 4.0f);
}

// A selected building whose AI has an interface script: choosing the building panel lets the
// script set up the six buttons; a damaged building's buttons stay disabled whatever the script
// says, and a stranger's building runs no script and offers nothing. An AI without one gets the
// HUD's own buttons.
TEST_F(BattleHudTest, BuildingPanelLetsTheInterfaceScriptSetUpTheButtons)
{
    RunToBattle();
    ScriptBattleHost host;
    const BattleLinks savedLinks = mBattleWorld->GetLinks();
    // Puts the world's links back however the test ends, also when an assertion returns early. It
    // is declared after the host and so runs before the host is destroyed, leaving the world no
    // pointer to it.
    struct RestoreLinks
    {
        CGameClientObject* mWorld;
        BattleLinks mLinks;
        ~RestoreLinks() { mWorld->SetLinks(mLinks); }
    } restore{mBattleWorld, savedLinks};
    BattleLinks links = savedLinks;
    links.mScripts = &host;
    mBattleWorld->SetLinks(links);
    // Slots count from 0. Slots 0 and 2 are shown and just 0 is enabled. Slot 3 raises an error on
    // purpose: that button has to stay hidden, and the error must reach the log without spoiling
    // the others.
    ASSERT_TRUE(WriteWholeFile("buttons.lua", "calls = 0\n"
                                              "function Startup(ai) end\n"
                                              "function SetupButton(button, slot)\n"
                                              "  calls = calls + 1\n"
                                              "  if slot == 3 then error('no such button') end\n"
                                              "  button:SetVisible(slot == 0 or slot == 2)\n"
                                              "  button:SetEnabled(slot == 0)\n"
                                              "  button:SetHelpText('Ring the bell ' .. slot, false)\n"
                                              "  button:SetValueCommandInfo(40 + slot)\n"
                                              "end\n"));
    CBuildingAI ai;
    ScriptBuildingSetInterfaceScript(&ai, "buttons.lua");
    ASSERT_NE(ai.GetInterfaceScript(), nullptr);
    BUILDING bell;
    bell.TYPE = kHutType;
    bell.mGarrison = 1; // would offer the spawn point without the script
    bell.HITPOINTS = 100;
    bell.buildingAI = &ai;
    mBattle->SetSelectedBuilding(&bell);
    WMenuScreen* panel = mScreen->GetBuildingPanel();
    auto button = [panel](int index) {
        return dynamic_cast<WSpriteButton*>(panel->FindByID(static_cast<int>('btn1') + index));
    };
    const int32_t own = mBattleWorld->GetOwnArmyIndex();
    // Damage clears every enabled digit but leaves the shown ones as the script set them. For a
    // building of another army all buttons are hidden and disabled, as the script is not run.
    const struct
    {
        const char* mName;
        int32_t mPossessor;
        uint32_t mDamage;
        const char* mShown;   // per button, '1' shown
        const char* mEnabled; // per button, '1' enabled
    } cases[] = {
        {"own", own, 0, "101000", "100000"},
        {"own, damaged", own, 30, "101000", "000000"},
        {"a stranger's", own == 0 ? 1 : 0, 0, "000000", "000000"},
    };
    for (const auto& test : cases)
    {
        bell.possessedBy = static_cast<int16_t>(test.mPossessor);
        bell.DAMAGE = test.mDamage;
        // The log grows through the whole test. Its length is noted so that an error written in an
        // earlier round cannot satisfy the search in this one.
        const size_t logMark = ReadLog().size();
        mScreen->SetCommandPanel(CBattleHud::kPanelBuilding, false);
        ASSERT_TRUE(panel->IsVisible());
        std::string shown;
        std::string enabled;
        for (int i = 0; i < 6; ++i)
        {
            ASSERT_NE(button(i), nullptr) << i;
            shown += button(i)->IsVisible() ? '1' : '0';
            enabled += button(i)->IsEnabled() ? '1' : '0';
        }
        EXPECT_EQ(shown, test.mShown) << test.mName;
        EXPECT_EQ(enabled, test.mEnabled) << test.mName;
        const bool scripted = test.mShown[0] == '1';
        if (!scripted)
            continue;
        EXPECT_EQ(HelpOf(button(0)), "Ring the bell 0") << test.mName;
        // The script gives 40 plus the slot, so the button of slot 2 carries 42.
        EXPECT_EQ(button(2)->GetCommandParam(), 42) << test.mName;
        const std::string log = ReadLog().substr(logMark);
        EXPECT_NE(log.find("no such button"), std::string::npos) << log;
    }

    // An AI without an interface script leaves the buttons to the HUD: the garrison's spawn point.
    CBuildingAI plain;
    // The same building with an AI that has no interface script. Its garrison of 1 now counts, and
    // the first button becomes the spawn point that the script had kept out.
    bell.buildingAI = &plain;
    bell.possessedBy = static_cast<int16_t>(own);
    bell.DAMAGE = 0;
    const size_t logMark = ReadLog().size();
    mScreen->SetCommandPanel(CBattleHud::kPanelBuilding, false);
    ASSERT_NE(button(0), nullptr);
    EXPECT_TRUE(button(0)->IsVisible() && button(0)->IsEnabled());
    EXPECT_EQ(button(0)->GetCommandParam(), 2) << "the spawn point";
    EXPECT_EQ(ReadLog().find("Setup Button lua error", logMark), std::string::npos);
    // Both the building and its AI are local objects, so the selection is cleared before they go.
    mBattle->SetSelectedBuilding(nullptr);
}

// The mode's list tab decides what the activate button does: deploy from the reserve while the
// reserve shows, back to the reserve otherwise; its click reaches the mode with that command.
TEST_F(BattleHudTest, ListTabSwitchesTheActivateButtonsCommand)
{
    RunToBattle();
    auto* button = dynamic_cast<WTextButton*>(mScreen->FindByID(static_cast<int>('acbt')));
    ASSERT_NE(button, nullptr);
    // The reserve comes twice, first and last, so the test covers the change back to it and not
    // just the change away.
    const struct
    {
        bool mReserve;
        int32_t mCommand;
    } cases[] = {{true, CBattleHud::kCmdActivate}, {false, CBattleHud::kCmdDeactivate}, {true, CBattleHud::kCmdActivate}};
    for (const auto& test : cases)
    {
        static_cast<IBattleHudLink*>(mScreen)->SetListTab(test.mReserve);
        EXPECT_EQ(button->GetCommand(), test.mCommand) << test.mReserve;
        mPassed.mCommands.clear();
        // A real click, so the command that arrives is the one the button holds now; the check on
        // GetCommand alone would not show that it is sent.
        button->Click();
        EXPECT_EQ(mPassed.mCommands, std::vector<int>{test.mCommand}) << test.mReserve;
    }
}

// With the game's chat box bound to the HUD's chat pane, the pane's show-chat and show-help
// buttons and both panes' scroll buttons are the chat box's: the hotbar stays on its page
// and the mode hears nothing of them.
TEST_F(BattleHudTest, ChatPaneButtonsReachTheChatBoxNotTheHotbar)
{
    // Settings of the test's own with default values, so that the chat box does not depend on what
    // an earlier test left in the global. They are declared before the saved pointer and so
    // outlive it.
    CGameSettings settings;
    settings.SetDefaults();
    ScopedGlobal<CGameSettings*> savedSettings{gGameSettings};
    gGameSettings = &settings;
    ScopedGlobal<IChatBox*> savedBox{gChatBox};
    auto chat = std::make_unique<CChatBox>();
    gChatBox = chat.get();
    auto* pane = dynamic_cast<WGraphicGroup*>(mScreen->FindChildByID('chat'));
    ASSERT_NE(pane, nullptr);
    chat->Attach(pane, true); // as the HUD's set-up does with the game's chat box
    // The pane belongs to the HUD, which lives on until TearDown, while the chat box ends with
    // this test. The binding is undone first, since this object is declared after the box and so
    // destroyed before it.
    struct Unbind
    {
        CChatBox* mBox;
        ~Unbind() { mBox->Attach(nullptr, false); }
    } unbind{chat.get()};
    FillActiveList(30);
    mScreen->RefreshHotbar(&gActiveUnitList);
    // 30 units make 4 rows, so the hotbar can stand at page 2. From there a scroll up that went
    // astray would change the page, which it could not do from page 0.
    mScreen->SetHotbarPage(2);
    mPassed.mCommands.clear();
    // An assertion inside the lambda leaves just the lambda. A missing button is thus reported and
    // not clicked, and the loop goes on to its own checks.
    const auto click = [pane](uint32_t id) {
        auto* button = dynamic_cast<WButton*>(pane->FindByID(static_cast<int>(id)));
        ASSERT_NE(button, nullptr) << id;
        button->Click();
    };
    // Whether the help starts open is up to the settings, so the steps compare with this state
    // instead of a fixed one.
    const bool helpAtStart = chat->IsHelpVisible();
    // The chat starts open: the first press of 'chtV' closes it and the second opens it. 'hlpV'
    // switches the help in the same way, and the four scroll buttons must change neither.
    const struct
    {
        uint32_t mButton;
        bool mChat;
        bool mHelp; // against the start
    } steps[] = {{'chtV', false, false}, {'chtV', true, false}, {'chtU', true, false},
                 {'chtD', true, false},  {'hlpV', true, true},  {'hlpU', true, true},
                 {'hlpD', true, true},   {'hlpV', true, false}};
    for (const auto& step : steps)
    {
        click(step.mButton);
        EXPECT_EQ(chat->IsChatVisible(), step.mChat) << step.mButton;
        EXPECT_EQ(chat->IsHelpVisible() != helpAtStart, step.mHelp) << step.mButton;
        EXPECT_EQ(mScreen->GetHotbarPage(), 2) << step.mButton;
    }
    EXPECT_TRUE(mPassed.mCommands.empty());
    gActiveUnitList.clear();
}
