// The battle's loading lobby, its end-of-battle summary and combat details on their sample
// layouts and the sample English texts, fed from the battle's results record; and the screens
// link the battle mode reaches them through.
#include "source/gameiface/CBattleLobby.h"
#include "source/gameiface/CBattleScreens.h"
#include "source/gameiface/CEndBattleCombatDialog.h"
#include "source/gameiface/CEndBattleGenDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/EndBattleStats.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "source/game/TextFilters.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemManager.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/SampleDataFolder.h"
#include "tools/sampledata/BattleEndLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/WriterFiles.h"

#include <cstring>
#include <set>
#include <string>

namespace
{
// The player's own results lie in block 1, so a screen that read the first block instead of
// mOwnArmyIndex would show the other army's figures.
constexpr int32_t kOwn = 1;
constexpr int32_t kOther = 0;

// For comparing wide texts with plain literals. A unit of 128 or above becomes '?', and a null
// text gives an empty string.
std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// A box that is not found gives "<missing>", so a wrong id cannot pass for an empty text.
std::string TextOf(WGraphicGroup* within, int32_t id)
{
    auto* box = FindIn<WTextBox>(within, id);
    if (box == nullptr)
        return "<missing>";
    char text[256] = {};
    box->GetText(text, sizeof text);
    return text;
}

// A help text is stored either wide or narrow and the pointer is untyped, so IsHelpTextWide has to
// be asked before the cast. A null graphic and one without help both give "".
std::string HelpOf(const WGraphic2D* graphic)
{
    if (graphic == nullptr || !graphic->HasHelpText())
        return "";
    if (graphic->IsHelpTextWide())
        return Utf8(static_cast<const char16_t*>(graphic->GetHelpText()));
    return static_cast<const char*>(graphic->GetHelpText());
}

// False for a missing graphic as well as a hidden one, so an EXPECT_FALSE on it does not prove
// that the graphic exists.
bool Visible(WGraphicGroup* within, int32_t id)
{
    auto* graphic = FindIn<WGraphic2D>(within, id);
    return graphic != nullptr && graphic->IsVisible();
}

// Reads the value the fill is heading for, not what is drawn at the moment. A missing bar or fill
// gives -1, which no test expects.
float FillOf(const WFillBar* bar, int index)
{
    const WFillBar::Fill* fill = bar != nullptr ? bar->GetFill(index) : nullptr;
    return fill != nullptr ? fill->mTarget : -1.0f;
}

// A reward cell as the loot panel's: picture, quantity and the item's two extra pictures.
std::vector<uint8_t> BuildTestLootCell()
{
    using namespace sampleparts;
    // The id of the group the other panes are hung under.
    constexpr int32_t kCell = 'lcel';
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 50, 50);
    layout.AddPane(LayoutWriter::Group(kCell, 0, 0, 50, 50, ""));
    layout.AddPane(Child(Sprite(WFourCC("itmQ"), 4, 4, 42, 42), kCell));
    layout.AddPane(Child(Sprite(WFourCC("itmT"), 4, 4, 42, 42), kCell));
    layout.AddPane(Child(Sprite(WFourCC("itmS"), 4, 4, 42, 42), kCell));
    layout.AddPane(Child(Text(WFourCC("qtyT"), 0, 36, 50, 14, ""), kCell));
    return layout.Build();
}
} // namespace

// Shows the screens on the sample layouts and English texts with a battle's results in
// gPlayerStats. A test changes the results or the rule values first and creates the screen
// afterwards. The set-up describes a rated battle of two armies which the player lost, with no
// rewards, no units and a satisfied god.
class BattleEndScreensTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The base set-up may skip or fail the test; going on would then work on a harness that is
        // not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::filesystem::path languages = SampleDataFolder() / "Language";
        ASSERT_TRUE(std::filesystem::is_directory(languages)) << languages;
        // Files left from an earlier test would otherwise mix with the fresh copy.
        std::filesystem::remove_all("Language");
        std::filesystem::copy(languages, "Language", std::filesystem::copy_options::recursive);
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
        // Has to follow SetLanguage, since the tips the lobby draws from come out of the current
        // language.
        LoadTextFilters();
        for (const auto& [path, bytes] : BattleEndFiles())
        {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
        }
        std::filesystem::create_directories("gui/hud");
        ASSERT_TRUE(WriterSaveBytes(CEndBattleGenDialog::kCellLayout, BuildTestLootCell()));
        // Units: 0, 100, 300, 600, 1000, 1500 ...; players: 0, 200, 800, 2000, 4000 ...
        mValues.unitXPStep = 100;
        // Ten levels give the level indexes 0 to 9, so 9 is the highest one in the experience
        // cases.
        mValues.UnitMaxLevel = 10;
        mValues.playerXPMultiplier = 100;
        mValues.playerXPFactor = 1.0f;
        mValues.PlayerMaxLevel = 10;
        mValues.loadingPictureCount = kSampleLoadingPictures;
        // The screens read the loaded values and not mValues, so a change to mValues counts only
        // after this call.
        LoadValues();
        // Clears the results first; what the lines below do not set stays zero.
        ResetPlayerStats();
        CEndBattleCombatDialog::ResetEndCode();
        gPlayerStats.mArmyCount = 2;
        gPlayerStats.mOwnArmyIndex = kOwn;
        for (const int32_t block : {kOther, kOwn})
        {
            gPlayerStats.mArmyIndex[block] = static_cast<int16_t>(block);
            gPlayerStats.mTeam[block] = static_cast<int16_t>(block);
        }
        // Defeat is the starting point. Flag word 1 makes the battle a rated one, which the bonus
        // and rating tests switch off with 0.
        gPlayerStats.mWinner = static_cast<uint32_t>(kOther);
        gPlayerStats.mFlagWord = 1;
        // A satisfied god keeps the message box from appearing over the summary in the tests that
        // are not about it.
        gPlayerStats.mGodSatisfied = 1;
    }
    // The base class goes down first, while the texts, results and rule values that its screens
    // read are still there.
    void TearDown() override
    {
        DialogTest::TearDown();
        FreeTextFilters();
        ResetPlayerStats();
        UnloadDomainServerValues();
        CEndBattleCombatDialog::ResetEndCode();
    }

    // Writes mValues to the file and loads it in place of the values in use. Tests call it again
    // after changing a field, before they create the screen that depends on it.
    void LoadValues()
    {
        UnloadDomainServerValues();
        ASSERT_TRUE(DomainValuesWriter(mValues).Save("general/domainServerValues.slb"));
        ASSERT_TRUE(LoadDomainServerValues());
    }

    // The manager holds the screen from here on. The reference must not be used after
    // CloseAllScreens, which is why the loops below ask for a new one in each case.
    template <typename Screen>
    Screen& Show(Screen* screen, const char* layout)
    {
        mManager.PushScreen(layout, screen);
        return *screen;
    }

    // Appends a reward to the player's own block. Without key1 the reward carries kNoItem, which
    // marks it as something other than an item.
    void AddReward(const char* name, const char* amount, uint32_t key0 = 0, uint32_t key1 = CEndBattleGenDialog::kNoItem)
    {
        const uint32_t index = gPlayerStats.mRewardCount[kOwn]++;
        BattleRewardStats& reward = gPlayerStats.mRewards[kOwn][index];
        // The two keys share one word, key0 in the low 16 bits and key1 above them: 7 and 3 give
        // 0x00030007. A key0 of more than 16 bits would run into key1.
        reward.mKind = key0 | (key1 << 16);
        // Copying one byte less than the buffer leaves the last byte at the zero ResetPlayerStats
        // gave it, so a long name still ends.
        std::strncpy(reward.mText, name, sizeof reward.mText - 1);
        std::strncpy(reward.mDetail, amount, sizeof reward.mDetail - 1);
    }

    // Sets the unit count and gives the units their index and name only. Their losses, experience
    // and level stay zero unless the test fills them in.
    void AddUnits(int32_t count)
    {
        gPlayerStats.mUnitCount[kOwn] = static_cast<int16_t>(count);
        for (int32_t i = 0; i < count; ++i)
        {
            BattleUnitResultStats& unit = gPlayerStats.mUnits[kOwn][i];
            unit.mUnitIndex = static_cast<uint16_t>(i);
            std::snprintf(unit.mName, sizeof unit.mName, "Unit %d", i);
        }
    }

    // The mouse wheel turned by `clicks` over the dialog.
    static void TurnWheel(WMenuScreen& dialog, int32_t clicks)
    {
        // A positive count scrolls towards the first row, a negative one away from it. The event
        // goes straight to the dialog, past the screen manager.
        WInputEventData data{};
        data.mCode = clicks;
        dialog.HandleInputEvent(kInputWheel, data);
    }
    // The reward cell k of a table laid out row by row.
    static WGraphic2D* Cell(const WTable& table, int32_t k, int32_t columns)
    {
        // With 4 columns, cell 5 is column 1 of row 1.
        return table.GetCellGraphic(k % columns, k / columns);
    }

    DomainServerValues mValues{};
};

// Guards the ids against the layouts: a pane that was renamed, dropped or left without a size is
// found here rather than as a null pointer in a dialog.
TEST_F(BattleEndScreensTest, EveryScreenHoldsEachIdItLooksUpWithARectangle)
{
    struct Screen
    {
        const char* layout;
        std::vector<int32_t> ids;
    };
    const Screen screens[] = {
        {CBattleLobby::kLayout, {'pbid', 'ptx2', 'ptx3', 'ptx4', 'pbie', 'pbif', 'pbig', 'conT', 'tipT', 'lart'}},
        {CEndBattleGenDialog::kLayout, {'wont', 'plid', 'expg', 'gldd', 'wodd', 'stnd', 'fodd', 'pstd', 'mstd', 'bonu',
                                        'tbid', 'untb', 'unsc', 'rwsl', 'slic', 'scon', 'sfil', 'slab', 'slla', 'shla',
                                        'wine', 'cite', 'face', 'prat', 'ranl', 'ranr', 'CDTL'}},
        {CEndBattleCombatDialog::kLayout, {'untb', 'scct', 'tblc', 'sldr', 'slic', 'scon', 'sfil', 'slab', 'slla',
                                           'shla', 'ENDB'}},
        {CEndBattleCombatDialog::kRowLayout, {'cdrw', 'tidp', 'type', 'ttrp', 'dead', 'xpdp', 'levl', 'xpbr', 'rout', 'lvls'}},
    };
    for (const Screen& screen : screens)
    {
        // Without a parent the panes come back in one group of their own.
        auto* group = dynamic_cast<WGraphicGroup*>(WMenuScreen::LoadPanes(screen.layout, nullptr, nullptr));
        ASSERT_NE(group, nullptr) << screen.layout;
        for (const int32_t id : screen.ids)
        {
            const auto* graphic = dynamic_cast<const WGraphic2D*>(group->FindByID(id));
            // The id is printed from its bytes in memory, so on a little-endian machine the four
            // letters come out in reverse order.
            ASSERT_NE(graphic, nullptr) << screen.layout << " " << std::string(reinterpret_cast<const char*>(&id), 4);
            EXPECT_GT(graphic->GetWidth(), 0) << screen.layout;
            EXPECT_GT(graphic->GetHeight(), 0) << screen.layout;
        }
        // The panes were loaded without a parent, so no one else frees them.
        delete group;
    }
}

TEST_F(BattleEndScreensTest, TheLobbyBarsStartEmptyAndAPlayerShowsOnItsFirstMessage)
{
    CBattleLobby& lobby = Show(new CBattleLobby, CBattleLobby::kLayout);
    EXPECT_STREQ(lobby.GetScreenName(), "CBattleLobby");
    for (int32_t i = 0; i < CBattleLobby::kOtherPlayers; ++i)
    {
        EXPECT_FALSE(lobby.GetOtherBar(i)->IsVisible()) << i;
        // The last letter of the id is its lowest byte, so adding i to 'ptx2' gives 'ptx3' and
        // 'ptx4'.
        EXPECT_FALSE(Visible(&lobby, 'ptx2' + i)) << i;
    }
    // The ids begin at 2 but the names at 1: player index 0 has the text 'ptx2' and the name
    // "Player 1".
    EXPECT_EQ(TextOf(&lobby, 'ptx2'), "Player 1");
    EXPECT_EQ(TextOf(&lobby, 'ptx4'), "Player 3");
    EXPECT_FALSE(TextOf(&lobby, 'tipT').empty()) << "a tip from the sample texts";

    // SetProgress replaces the value while AddProgress adds to it, hence 3 + 3 = 6 and then 100
    // rather than 106.
    lobby.SetProgress(0.0f);
    lobby.AddProgress(3.0f);
    lobby.AddProgress(3.0f);
    EXPECT_FLOAT_EQ(lobby.GetProgress(), 6.0f);
    lobby.SetProgress(100.0f);
    EXPECT_FLOAT_EQ(lobby.GetProgress(), 100.0f);

    lobby.SetPlayerProgress(40.0f, 1, "Brennus");
    EXPECT_TRUE(lobby.GetOtherBar(1)->IsVisible());
    EXPECT_FLOAT_EQ(FillOf(lobby.GetOtherBar(1), 1), 0.0f) << "the first message only shows the player";
    EXPECT_TRUE(Visible(&lobby, 'ptx3'));
    EXPECT_EQ(TextOf(&lobby, 'ptx3'), "Brennus");
    // The same message again: the player is already shown, so this time its value reaches fill 1.
    lobby.SetPlayerProgress(40.0f, 1, "Brennus");
    EXPECT_FLOAT_EQ(FillOf(lobby.GetOtherBar(1), 1), 40.0f);
    EXPECT_FALSE(lobby.GetOtherBar(0)->IsVisible());
    // One index below the range and one past it. Both must be ignored, and neither the first bar
    // nor the last may appear because of them.
    for (const int32_t index : {-1, 3})
        lobby.SetPlayerProgress(50.0f, index, "Nobody");
    EXPECT_FALSE(lobby.GetOtherBar(0)->IsVisible() || lobby.GetOtherBar(2)->IsVisible());

    // A text that begins with "$" is a key into the text database; the box shows the text found
    // there.
    lobby.SetStatusText("$Loading.Connecting To Battle");
    EXPECT_EQ(TextOf(&lobby, 'conT'), "Connecting to the battle...");
}

TEST_F(BattleEndScreensTest, TheLoadingPictureIsOneOfTheRuleValuesPicturesAcrossTheView)
{
    struct Case
    {
        int32_t pictures;
        std::set<int32_t> allowed;
    };
    // The picture numbers run from 1 to the count, and a count of zero or less is treated as 1.
    const Case cases[] = {{5, {1, 2, 3, 4, 5}}, {1, {1}}, {0, {1}}, {-3, {1}}};
    for (const Case& test : cases)
    {
        mValues.loadingPictureCount = test.pictures;
        LoadValues();
        std::set<int32_t> seen;
        // Thirty draws out of five pictures make it all but impossible to see a single number
        // throughout, so the check for more than one does not fail by bad luck.
        for (int draw = 0; draw < 30; ++draw)
        {
            auto* lobby = new CBattleLobby;
            // Loaded directly under the root instead of through the manager, so that the lobby can
            // be thrown away after one look at its number.
            WMenuScreen::LoadScreen(CBattleLobby::kLayout, mHarness.GetRoot(), lobby, false);
            seen.insert(lobby->GetPictureNumber());
            // The root must let go of the lobby before it is deleted, or it would keep a pointer
            // to a dead child.
            mHarness.GetRoot()->RemoveChild(lobby);
            delete lobby;
        }
        for (const int32_t number : seen)
            EXPECT_TRUE(test.allowed.count(number)) << test.pictures << " pictures gave " << number;
        if (test.allowed.size() > 1)
        {
            EXPECT_GT(seen.size(), 1u) << "drawn at random";
        }
    }

    mValues.loadingPictureCount = 1;
    LoadValues();
    CBattleLobby& lobby = Show(new CBattleLobby, CBattleLobby::kLayout);
    int width = 0;
    int height = 0;
    gRenderState->GetSize(&width, &height);
    auto* picture = FindIn<WSprite>(&lobby, 'lart');
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsVisible());
    EXPECT_FLOAT_EQ(picture->GetXf(), 0.0f);
    EXPECT_NEAR(picture->GetWidthf(), static_cast<float>(width), 1.0f);
    // Twice the top margin plus the picture's height is the height of the view. In a view 600
    // high, a picture 500 high starts at 50: 100 + 500 = 600. A picture taller than the view
    // starts above it, at a negative value.
    EXPECT_NEAR(picture->GetYf() * 2.0f + picture->GetHeightf(), static_cast<float>(height), 1.0f) << "centred";
}

TEST_F(BattleEndScreensTest, TheScreensLinkOpensFeedsAndClosesTheLobbyOnTheApplicationsManager)
{
    CBattleScreens screens;
    // The link is used before a lobby exists. The calls look the lobby up each time and do nothing
    // when there is none.
    screens.SetLobbyText("$Loading.Logging In");
    screens.CloseLobby();
    EXPECT_EQ(CBattleScreens::FindLobby(), nullptr) << "nothing happens without a lobby";

    screens.OpenLobby();
    CBattleLobby* lobby = CBattleScreens::FindLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(mManager.GetCurrentScreen(), lobby);
    screens.SetLobbyText("$Loading.Logging In");
    screens.SetLobbyProgress(55.0f);
    // The link takes the player index first and the lobby's own method takes it second. As in the
    // lobby, the first message only shows the player, so 30 and not 20 is in the bar below.
    screens.SetPlayerProgress(0, 20.0f, "Ambiorix");
    screens.SetPlayerProgress(0, 30.0f, "Ambiorix");
    EXPECT_FALSE(TextOf(lobby, 'conT').empty());
    EXPECT_NE(TextOf(lobby, 'conT'), "Loading.Logging In") << "the key's English text";
    EXPECT_FLOAT_EQ(lobby->GetProgress(), 55.0f);
    EXPECT_FLOAT_EQ(FillOf(lobby->GetOtherBar(0), 1), 30.0f);

    screens.CloseLobby();
    EXPECT_EQ(CBattleScreens::FindLobby(), nullptr);
    // Closing twice and reporting progress after the close must both be harmless, since loading
    // messages may still come in.
    screens.CloseLobby();
    screens.SetLobbyProgress(70.0f);

    // Without its layout the lobby cannot be built; opening it then leaves no half-made screen
    // behind and writes a line to the log.
    std::filesystem::remove(CBattleLobby::kLayout);
    screens.OpenLobby();
    EXPECT_EQ(CBattleScreens::FindLobby(), nullptr);
    EXPECT_NE(dialogtest::ReadLog().find("Battle lobby not shown"), std::string::npos);
}

TEST_F(BattleEndScreensTest, UnitExperienceBarsSpanTheUnitsLevel)
{
    struct Case
    {
        int32_t level;
        uint32_t gained, total;
        UnitExperienceFills fills;
    };
    // Range is the next level's start less this one's, before is total less gained less this
    // level's start, and after is the gain. For level index 4: 1500 - 1000 = 500, 1050 - 50 - 1000
    // = 0, and 50. For index 3: 1000 - 600 = 400, 1300 - 700 - 600 = 0, and 700, which is more
    // than the range. At the highest level range and before are both 0.
    const Case cases[] = {
        {4, 50, 1050, {500, 0, 50}},     // a level from 1000 to 1500
        {0, 0, 0, {100, 0, 0}},
        {3, 700, 1300, {400, 0, 700}},   // a level passed during the battle
        {9, 10, 5000, {0, 0, 10}},       // the highest level: the bar's span is 0
        {250, 10, 5000, {0, 0, 10}},     // past the tables: as the highest
    };
    for (const Case& test : cases)
    {
        const UnitExperienceFills fills = ComputeUnitExperienceFills(test.level, test.gained, test.total);
        EXPECT_EQ(fills.mRange, test.fills.mRange) << test.level;
        EXPECT_EQ(fills.mBefore, test.fills.mBefore) << test.level;
        EXPECT_EQ(fills.mAfter, test.fills.mAfter) << test.level;
    }
}

TEST_F(BattleEndScreensTest, TheCombatDetailsListEveryUnitAndScrollThirteenAtATime)
{
    AddUnits(20);
    // Only this unit gets results, so the second row can serve as the plain one to compare with.
    BattleUnitResultStats& first = gPlayerStats.mUnits[kOwn][0];
    first.mValues[1] = 2;   // second losses
    first.mValues[2] = 7;   // dead
    first.mValue12 = 50;    // experience gained
    first.mValue16 = 1050;  // experience total
    first.mValue14 = 4;     // level index
    first.mByte20 = 1;      // a level up
    CEndBattleCombatDialog& dialog = Show(new CEndBattleCombatDialog, CEndBattleCombatDialog::kLayout);
    WTable* table = dialog.GetStatsTable();
    ASSERT_NE(table, nullptr);
    int columns = 0;
    int rows = 0;
    table->GetDimensions(&columns, &rows);
    EXPECT_EQ(rows, 20);
    EXPECT_FALSE(table->IsEnabled());
    ASSERT_NE(dialog.GetStatsSlider(), nullptr);
    // Thirteen of the twenty rows fit in the view, so the last first row is 20 - 13 = 7.
    EXPECT_EQ(dialog.GetStatsSlider()->GetMaximum(), 7);

    auto* row = dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, 0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(row, 'tidp'), "Unit 0");
    EXPECT_EQ(TextOf(row, 'ttrp'), "0") << "a result naming no unit counts no troops";
    // Shows mValues[2] with mValues[1] in brackets, so two different numbers are needed to notice
    // a swap.
    EXPECT_EQ(TextOf(row, 'dead'), "7 (2)");
    EXPECT_EQ(TextOf(row, 'xpdp'), "50 (1050)");
    // The record holds a level index counted from 0 and the row shows it counted from 1: index 4
    // reads as 5.
    EXPECT_EQ(TextOf(row, 'levl'), "5");
    EXPECT_TRUE(Visible(row, 'lvls'));
    EXPECT_FALSE(Visible(row, 'rout'));
    const auto* bar = FindIn<WFillBar>(row, 'xpbr');
    // The fills are the range, the experience before and the gain of ComputeUnitExperienceFills,
    // here for level index 4 with 50 gained and 1050 in total.
    EXPECT_FLOAT_EQ(FillOf(bar, 0), 500.0f);
    EXPECT_FLOAT_EQ(FillOf(bar, 1), 0.0f);
    EXPECT_FLOAT_EQ(FillOf(bar, 2), 50.0f);
    // The cell is asked for by column and then row, so this is the second unit, which gained no
    // level.
    EXPECT_FALSE(Visible(dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, 1)), 'lvls'));

    const auto* scroller = FindIn<WScrollView>(&dialog, 'scct');
    ASSERT_NE(scroller, nullptr);
    // The table puts one unit of space between its rows, which the scroll offset has to count in.
    const float rowStep = table->GetRowHeight(0) + 1.0f;
    struct Step
    {
        int command;     // 0: ScrollTo(value); kInputWheel: the wheel by value clicks
        int32_t value;
        int32_t first;   // the first row shown afterwards
    };
    // The steps build on each other. 10 is cut to 7, down stays at 7 and up gives 6; -3 is cut to
    // 0 and up stays at 0; two wheel clicks down lead to 2 and one click up to 1.
    const Step steps[] = {
        {0, 10, 7},  {CEndBattleCombatDialog::kCmdRowDown, 0, 7}, {CEndBattleCombatDialog::kCmdRowUp, 0, 6},
        {0, -3, 0},  {CEndBattleCombatDialog::kCmdRowUp, 0, 0},   {kInputWheel, -2, 2},
        {kInputWheel, 1, 1},
    };
    for (const Step& step : steps)
    {
        if (step.command == 0)
            dialog.ScrollTo(step.value);
        else if (step.command == kInputWheel)
            TurnWheel(dialog, step.value);
        else
            dialog.HandleCommand(step.command, nullptr);
        EXPECT_EQ(dialog.GetFirstShownRow(), step.first) << step.command << " " << step.value;
        EXPECT_EQ(dialog.GetStatsSlider()->GetValue(), step.first);
        // The content moves up as the rows advance, so the offset is negative: row 2 lies at minus
        // two row steps.
        EXPECT_FLOAT_EQ(scroller->GetScrollOffsetY(), -rowStep * static_cast<float>(step.first));
    }
    // The other direction: moving the slider itself must scroll the table, not only follow it.
    dialog.GetStatsSlider()->SetValue(4);
    EXPECT_EQ(dialog.GetFirstShownRow(), 4) << "the slider scrolls the table";
}

TEST_F(BattleEndScreensTest, TheSummaryNamesTheOutcomeAndTellsTheEffectsWhetherThePlayerLost)
{
    struct Case
    {
        int32_t winner;
        const char* text;
        int32_t variant;
    };
    // A winner of -1 means that no army won. It has a text of its own but gives the effects the
    // same variant as a defeat.
    const Case cases[] = {{-1, "Battle over", 1}, {kOwn, "Victory!", 0}, {kOther, "Defeat", 1}};
    for (const Case& test : cases)
    {
        // The field is unsigned, so -1 is stored as 0xFFFFFFFF and has to be recognised in that
        // form.
        gPlayerStats.mWinner = static_cast<uint32_t>(test.winner);
        CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
        EXPECT_EQ(TextOf(&dialog, 'wont'), test.text) << test.winner;
        EXPECT_EQ(dialog.GetResultVariant(), test.variant) << test.winner;
        mManager.CloseAllScreens();
    }
}

TEST_F(BattleEndScreensTest, TheSummaryShowsLevelExperiencePlunderBonusAndRating)
{
    gPlayerStats.mLevel[kOwn] = 3;
    gPlayerStats.mExperienceGained[kOwn] = 300;
    gPlayerStats.mExperienceTotal[kOwn] = 1000;
    gPlayerStats.mPlunderGold[kOwn] = 120;
    gPlayerStats.mPlunderManaShards[kOwn] = 4;
    gPlayerStats.mRatingBefore[kOwn] = 1500;
    gPlayerStats.mRatingAfter[kOwn] = 1512;
    CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
    EXPECT_EQ(TextOf(&dialog, 'plid'), "Level 3");
    // Level index 2 runs from 800 to 2000.
    EXPECT_EQ(TextOf(&dialog, 'expg'), "Experience: +300 (1000 / 2000)");
    // The level spans 2000 - 800 = 1200 and the total of 1000 lies 200 into it. The gain of 300
    // reaches back to 700, below the start of this level, and the third fill stays 0.
    EXPECT_FLOAT_EQ(FillOf(dialog.GetFillBar(), 0), 1200.0f);
    EXPECT_FLOAT_EQ(FillOf(dialog.GetFillBar(), 1), 200.0f);
    EXPECT_FLOAT_EQ(FillOf(dialog.GetFillBar(), 2), 0.0f);
    EXPECT_EQ(TextOf(&dialog, 'gldd'), "120");
    // Plunder that was not set shows as "0" and not as an empty text.
    EXPECT_EQ(TextOf(&dialog, 'wodd'), "0");
    EXPECT_EQ(TextOf(&dialog, 'mstd'), "4");
    // The new rating, followed by the difference with its sign: 1512 - 1500 = +12. A rise shows
    // 'ranr' and hides 'ranl'.
    EXPECT_EQ(TextOf(&dialog, 'prat'), "1512 (+12)");
    EXPECT_TRUE(Visible(&dialog, 'ranr'));
    EXPECT_FALSE(Visible(&dialog, 'ranl'));
    EXPECT_TRUE(Visible(&dialog, 'rtgp'));
}

TEST_F(BattleEndScreensTest, AtTheLevelLimitTheExperienceHasNoNextLevel)
{
    mValues.PlayerMaxLevel = 3; // the highest level index 2 starts at 800
    LoadValues();
    gPlayerStats.mExperienceGained[kOwn] = 100;
    gPlayerStats.mExperienceTotal[kOwn] = 5000;
    CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
    // Without a next level the text drops the " / 2000" part, and the bar's range below is 0.
    EXPECT_EQ(TextOf(&dialog, 'expg'), "Experience: +100 (5000)");
    EXPECT_FLOAT_EQ(FillOf(dialog.GetFillBar(), 0), 0.0f);
    EXPECT_TRUE(ComputePlayerExperienceBar(100, 5000).mAtLimit);
    EXPECT_FALSE(ComputePlayerExperienceBar(100, 700).mAtLimit) << "level index 1 runs to 800";
}

TEST_F(BattleEndScreensTest, BonusesCountTenEachAndCityAndFactionOnlyInRatedBattles)
{
    struct Case
    {
        uint8_t win, city, faction;
        uint32_t flagWord;
        const char* text;
        bool winShown, cityShown, factionShown;
    };
    // Ten percent for each bonus that counts. The third case has all three set, but its flag word
    // of 0 strikes out city and faction and leaves 10%; their pictures are hidden along with them.
    const Case cases[] = {
        {1, 0, 1, 1, "Experience and plunder bonus: 20%", true, false, true},
        {1, 1, 1, 1, "Experience and plunder bonus: 30%", true, true, true},
        {1, 1, 1, 0, "Experience and plunder bonus: 10%", true, false, false},
        {0, 0, 0, 1, "Experience and plunder bonus: 0%", false, false, false},
    };
    for (const Case& test : cases)
    {
        gPlayerStats.mWin[kOwn] = test.win;
        gPlayerStats.mCity[kOwn] = test.city;
        gPlayerStats.mFactionBonus[kOwn] = test.faction;
        gPlayerStats.mFlagWord = test.flagWord;
        CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
        EXPECT_EQ(TextOf(&dialog, 'bonu'), test.text);
        EXPECT_EQ(Visible(&dialog, 'wine'), test.winShown) << test.text;
        EXPECT_EQ(Visible(&dialog, 'cite'), test.cityShown) << test.text;
        EXPECT_EQ(Visible(&dialog, 'face'), test.factionShown) << test.text;
        mManager.CloseAllScreens();
    }
}

TEST_F(BattleEndScreensTest, TheRatingGroupShowsOnlyAChangeInARatedBattle)
{
    struct Case
    {
        int16_t before, after;
        uint32_t flagWord;
        bool groupShown;
        const char* text;
        bool fell, rose;
    };
    // A fall shows 'ranl', a rise 'ranr'. The last two cases hide the whole group, one because the
    // rating stayed the same and one because the battle was not rated although the rating differs.
    const Case cases[] = {
        {1500, 1512, 1, true, "1512 (+12)", false, true},
        {1500, 1490, 1, true, "1490 (-10)", true, false},
        {1500, 1500, 1, false, "", false, false},
        {1500, 1512, 0, false, "", false, false},
    };
    for (const Case& test : cases)
    {
        gPlayerStats.mRatingBefore[kOwn] = test.before;
        gPlayerStats.mRatingAfter[kOwn] = test.after;
        gPlayerStats.mFlagWord = test.flagWord;
        CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
        EXPECT_EQ(Visible(&dialog, 'rtgp'), test.groupShown) << test.after << " " << test.flagWord;
        // In a hidden group the text and the arrows mean nothing, so they are checked only when it
        // shows.
        if (test.groupShown)
        {
            EXPECT_EQ(TextOf(&dialog, 'prat'), test.text);
            EXPECT_EQ(Visible(&dialog, 'ranl'), test.fell);
            EXPECT_EQ(Visible(&dialog, 'ranr'), test.rose);
        }
        mManager.CloseAllScreens();
    }
}

TEST_F(BattleEndScreensTest, RewardsFillFiftyWideCellsRowByRowWithALevelIncreaseLast)
{
    AddReward("REWARD OF GOLD", "150");
    AddReward("reward of wood", "");
    // An unknown kind still takes up a cell; otherwise the rewards after it would move forward.
    AddReward("a reward nobody knows", "3");
    // The first key names the territory, here number 2; the reward carries no amount.
    AddReward("Territory", "", 2);
    AddReward("reward of stone", "20");
    AddReward("Item", "", 7, 3); // an item the item tables do not hold
    AddReward("reward of stone", "20");
    AddReward("reward of stone", "20");
    // A level increase is not in the reward list. It adds a cell of its own behind the eight
    // rewards.
    gPlayerStats.mLevelUp[kOwn] = 1;
    CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
    WTable* table = dialog.GetRewardsTable();
    ASSERT_NE(table, nullptr);
    int columns = 0;
    int rows = 0;
    table->GetDimensions(&columns, &rows);
    // Cells 50 wide in a table 200 wide make four columns, and nine cells then need three rows.
    EXPECT_EQ(columns, 4) << "a 200-wide table";
    EXPECT_EQ(rows, 3);
    EXPECT_FLOAT_EQ(table->GetColumnWidth(3), 50.0f);
    EXPECT_FLOAT_EQ(table->GetRowHeight(2), 50.0f);
    EXPECT_FALSE(table->IsEnabled());

    struct Expected
    {
        int32_t cell;
        const char* help;
        const char* quantity;
    };
    // The cells are counted along the rows, so 4 is the first cell of the second row. A kind with
    // an amount reads "name: amount" in its help, one without just the name.
    const Expected expected[] = {
        {0, "Gold: 150", "150"},          // the kind's name in capitals
        {1, "Wood", ""},
        {2, "", ""},                      // no kind: an empty cell
        {4, "Stone: 20", "20"},
        {5, "", ""},
        {8, "Level increase", ""},        // the ninth cell
    };
    for (const Expected& test : expected)
    {
        auto* cell = dynamic_cast<WGraphicGroup*>(Cell(*table, test.cell, columns));
        ASSERT_NE(cell, nullptr) << test.cell;
        EXPECT_EQ(HelpOf(FindIn<WSprite>(cell, 'itmT')), test.help) << test.cell;
        EXPECT_EQ(TextOf(cell, 'qtyT'), test.quantity) << test.cell;
    }
    auto* territory = dynamic_cast<WGraphicGroup*>(Cell(*table, 3, columns));
    EXPECT_NE(HelpOf(FindIn<WSprite>(territory, 'itmT')), "") << "the territory's name";
    // Cell 9 would be the second of the last row. The row is not filled up with empty cells, so
    // nothing is there.
    EXPECT_EQ(Cell(*table, 9, columns), nullptr);
}

TEST_F(BattleEndScreensTest, TheRewardsSliderCountsRowsBeyondTheSixInView)
{
    struct Case
    {
        int32_t rewards;
        int32_t sliderMaximum;
        int32_t scrollTo, first;
    };
    // Four to a row: 24 rewards make 6 rows, 30 make 8.
    const Case cases[] = {{24, 0, 3, 0}, {30, 2, 5, 2}, {30, 2, -1, 0}};
    // The maximum is the number of rows less the six in view: 6 - 6 = 0 and 8 - 6 = 2.
    // ScrollRewards keeps its argument within 0 and that maximum, so 3 becomes 0, 5 becomes 2 and
    // -1 becomes 0.
    for (const Case& test : cases)
    {
        // The results outlive the dialog. Setting the count back makes AddReward start again from
        // the first entry, where the next case would otherwise add to the last one.
        gPlayerStats.mRewardCount[kOwn] = 0;
        for (int32_t i = 0; i < test.rewards; ++i)
            AddReward("reward of food", "1");
        CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
        ASSERT_NE(dialog.GetRewardsSlider(), nullptr);
        EXPECT_EQ(dialog.GetRewardsSlider()->GetMaximum(), test.sliderMaximum) << test.rewards;
        dialog.ScrollRewards(test.scrollTo);
        EXPECT_EQ(dialog.GetFirstShownRow(), test.first) << test.rewards << " to " << test.scrollTo;
        mManager.CloseAllScreens();
    }
}

TEST_F(BattleEndScreensTest, TheCombatDetailsOpenFromTheSummaryAndReturnToIt)
{
    AddUnits(3);
    CBattleScreens screens;
    std::vector<std::string> seen;
    // Notes which dialog is on top just before a click, so the list ends up as the path through
    // the screens.
    const auto note = [&] {
        WMenuScreen* current = mManager.GetCurrentScreen();
        seen.push_back(dynamic_cast<CEndBattleCombatDialog*>(current) != nullptr ? "details"
                       : dynamic_cast<CEndBattleGenDialog*>(current) != nullptr ? "summary"
                                                                                 : "other");
    };
    // A button is found when its click is scripted: each step scripts the next once its screen shows.
    const auto then = [&](int32_t button, std::function<void()> next) {
        // The step runs after this lambda has returned, so button and next are captured by value;
        // the test's own variables live until the script ends and can be taken by reference.
        mHarness.Do([&, button, next] {
            note();
            mHarness.ClickById(button);
            mHarness.Wait(2);
            if (next)
                mHarness.Do(next);
        });
    };
    mHarness.Wait(2);
    // Nested from the outside in: open the details, go back with 'ENDB', open them again and leave
    // with 'cdok'. The last step gets an empty function, which ends the chain.
    then('CDTL', [&] {
        then('ENDB', [&] {
            then('CDTL', [&] { then('cdok', {}); });
        });
    });
    // Returns only when the dialogs are over, so the whole script has to be set up before it and
    // is played inside this call.
    screens.RunEndDialogs();
    EXPECT_TRUE(mHarness.IsScriptDone());
    EXPECT_EQ(seen, (std::vector<std::string>{"summary", "details", "summary", "details"}));
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr) << "the details' OK ends the summary too";
    EXPECT_EQ(CEndBattleCombatDialog::GetEndCode(), 0);
}

TEST_F(BattleEndScreensTest, ACombatDetailsCodeMeaningNoScreenReturnsToTheSummary)
{
    struct Case
    {
        int32_t code;
        int32_t reported;   // what the details report: 0 nothing, else the result
    };
    // Known or not, a code is stored. 'ENDB' and a meaningless one are both reported to the super
    // commander; 'CDTL', which asks for the screen already open, is not.
    const Case cases[] = {{'ENDB', CEndBattleCombatDialog::kCmdCode},
                          {'XXXX', CEndBattleCombatDialog::kCmdCode},
                          {'CDTL', 0}};
    for (const Case& test : cases)
    {
        CEndBattleCombatDialog& details = Show(new CEndBattleCombatDialog, CEndBattleCombatDialog::kLayout);
        CommandRecorder super;
        // The recorder takes the manager's place, so the report can be read without the manager
        // acting on it.
        details.SetSuperCommander(&super);
        // The code travels as a pointer, so it needs a variable that lives through the call.
        int32_t code = test.code;
        details.HandleCommand(CEndBattleCombatDialog::kCmdCode, &code);
        EXPECT_EQ(CEndBattleCombatDialog::GetEndCode(), test.code);
        if (test.reported == 0)
            EXPECT_TRUE(super.mCommands.empty()) << "'CDTL' stays";
        else
            ASSERT_FALSE(super.mCommands.empty());
        // Put the manager back before closing: the recorder is gone at the end of this pass and
        // the dialog must not keep a pointer to it.
        details.SetSuperCommander(&mManager);
        mManager.CloseAllScreens();
    }
    // Without a parameter nothing is stored.
    CEndBattleCombatDialog::ResetEndCode();
    CEndBattleCombatDialog& details = Show(new CEndBattleCombatDialog, CEndBattleCombatDialog::kLayout);
    details.HandleCommand(CEndBattleCombatDialog::kCmdCode, nullptr);
    EXPECT_EQ(CEndBattleCombatDialog::GetEndCode(), 0);
}

TEST_F(BattleEndScreensTest, AnItemRewardShowsItsPicturesAndIsRedAboveThePlayersLevel)
{
    constexpr uint16_t kIron = 3;
    ItemListWriter items;
    ItemComponentEntry iron;
    iron.mId = kIron;
    iron.mLevel = 40; // an item of level 40 / 4 = 10
    iron.mName = "Iron";
    iron.mImage = "items/iron.spa";
    // The item under test has this material as its only component, and the material's id goes into
    // the reward's second key.
    ASSERT_TRUE(items.AddComponent(false, ItemListWriter::kMaterial, iron));
    items.AddEnchant(false, ItemEnchantEntry{0, "Plain", {}, 0, 0, {}});
    ASSERT_TRUE(items.Save("cards/item_list.slb"));
    std::filesystem::create_directories("items");
    ASSERT_TRUE(WriterSaveBytes("items/iron.spa", sampleparts::SolidImage(8, 8, {160, 160, 170, 255})));
    mValues.itemLevelDivisor = 1.0f;
    // The last case has a player of level 12, beyond the ten levels of the set-up.
    mValues.PlayerMaxLevel = 30;
    LoadValues();
    CItemManager manager;
    manager.Load(false, false);
    // Declared after the manager and so destroyed before it: gItemManager has its old value back
    // by the time the manager goes.
    ScopedGlobal<CItemManager*> installed{gItemManager};
    gItemManager = &manager;

    struct Case
    {
        uint32_t playerLevel;
        uint32_t tint;
    };
    // The item is level 10. A player of level 3 sees it tinted; reaching the level exactly is
    // enough for the plain white of the last two cases.
    const Case cases[] = {{3, 0x0000FFFF}, {10, 0xFFFFFFFF}, {12, 0xFFFFFFFF}};
    std::string plainHelp;
    for (const Case& test : cases)
    {
        gPlayerStats.mRewardCount[kOwn] = 0;
        // An item is known by its second key, not by its name, which is empty here: the keys 0 and
        // 3 give 0x00030000.
        AddReward("", "", 0, kIron);
        gPlayerStats.mLevel[kOwn] = test.playerLevel;
        CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
        auto* cell = dynamic_cast<WGraphicGroup*>(dialog.GetRewardsTable()->GetCellGraphic(0, 0));
        ASSERT_NE(cell, nullptr);
        auto* picture = FindIn<WSprite>(cell, 'itmT');
        ASSERT_NE(picture, nullptr);
        const std::string help = HelpOf(picture);
        EXPECT_NE(help.find("Level 10"), std::string::npos) << help;
        EXPECT_NE(picture->GetImage(), nullptr) << "the material's picture";
        // The three pictures lie on top of each other, so the tint has to be on all of them.
        for (const int32_t id : {'itmQ', 'itmT', 'itmS'})
        {
            uint32_t colour = 0;
            FindIn<WSprite>(cell, id)->GetColor(&colour);
            EXPECT_EQ(colour, test.tint) << test.playerLevel;
        }
        if (test.tint == 0xFFFFFFFF)
            plainHelp = help;
        else
            EXPECT_GT(help.size(), std::string("Level 10").size()) << "the level in the warning colour";
        EXPECT_EQ(TextOf(cell, 'qtyT'), "") << "an item shows no quantity";
        mManager.CloseAllScreens();
    }
    EXPECT_FALSE(plainHelp.empty());
}

TEST_F(BattleEndScreensTest, AnUnsatisfiedGodIsToldOnceOverTheSummary)
{
    struct Case
    {
        uint8_t godSatisfied;
        int boxes;
    };
    // 0 is the unsatisfied god and gives one box; 1 gives none.
    const Case cases[] = {{0, 1}, {1, 0}};
    for (const Case& test : cases)
    {
        gPlayerStats.mGodSatisfied = test.godSatisfied;
        int boxes = 0;
        std::string subject;
        Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
        // The box shows from the summary's next update; its OK goes back to the summary.
        mHarness.Wait(3);
        // When no box is up the step returns without a click, so one script serves both cases and
        // the counter tells them apart.
        mHarness.Do([&] {
            if (dynamic_cast<WMessageBoxScreen*>(mManager.GetCurrentScreen()) == nullptr)
                return;
            ++boxes;
            // Has to be read before the click, which closes the box and brings the summary back on
            // top.
            subject = CurrentText(kMessageSubjectId);
            mHarness.ClickById(kMessageButton0Id);
            mHarness.Wait(3);
        });
        ASSERT_TRUE(mHarness.RunScript());
        EXPECT_EQ(boxes, test.boxes) << int(test.godSatisfied);
        if (test.boxes > 0)
        {
            EXPECT_EQ(subject, "Your god is not satisfied");
        }
        EXPECT_NE(dynamic_cast<CEndBattleGenDialog*>(mManager.GetCurrentScreen()), nullptr);
        // More updates of the same summary: a box shown on each of them, instead of once, would be
        // on top at the end of this wait.
        mHarness.Wait(3);
        ASSERT_TRUE(mHarness.RunScript());
        EXPECT_NE(dynamic_cast<CEndBattleGenDialog*>(mManager.GetCurrentScreen()), nullptr) << "told once";
        mManager.CloseAllScreens();
    }
}

TEST_F(BattleEndScreensTest, TheRewardRowsScrollByTheArrowsAndTheWheelOverThemWithinTheirRange)
{
    for (int32_t i = 0; i < 30; ++i) // four to a row: eight rows, two beyond the six in view
        AddReward("reward of food", "1");
    CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
    WTable* const table = dialog.GetRewardsTable();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(dialog.GetRewardsSlider(), nullptr);
    const auto* scroller = FindIn<WScrollView>(&dialog, 'unsc');
    ASSERT_NE(scroller, nullptr);
    const float rowStep = table->GetRowHeight(0) + 1.0f;
    struct Step
    {
        int command;      // kInputWheel: the wheel by `value` clicks
        int32_t value;
        bool over;        // the wheel over the rewards
        int32_t first;    // the first row shown afterwards
    };
    // Thirty rewards leave rows 0 to 2 as the first one shown. Down goes 1, 2 and stays at 2, up
    // gives 1. The wheel does nothing away from the rewards; over them one click up gives 0, one
    // down 1, five down stop at 2 and nine up stop at 0.
    const Step steps[] = {
        {CEndBattleGenDialog::kCmdRowDown, 0, false, 1}, {CEndBattleGenDialog::kCmdRowDown, 0, false, 2},
        {CEndBattleGenDialog::kCmdRowDown, 0, false, 2}, {CEndBattleGenDialog::kCmdRowUp, 0, false, 1},
        {kInputWheel, 1, false, 1},                      {kInputWheel, 1, true, 0},
        {kInputWheel, -1, true, 1},                      {kInputWheel, -5, true, 2},
        {kInputWheel, 9, true, 0},                       {CEndBattleGenDialog::kCmdRowUp, 0, false, 0},
    };
    for (const Step& step : steps)
    {
        // The highlight is how the dialog knows that the mouse is over the rewards; setting it
        // spares the test from moving a mouse.
        table->SetHighlight(step.over);
        if (step.command == kInputWheel)
            TurnWheel(dialog, step.value);
        else
            dialog.HandleCommand(step.command, nullptr);
        EXPECT_EQ(dialog.GetFirstShownRow(), step.first) << step.command << " " << step.value;
        EXPECT_EQ(dialog.GetRewardsSlider()->GetValue(), step.first);
        // Checked along with the row number and the slider, because all three have to move
        // together.
        EXPECT_FLOAT_EQ(scroller->GetScrollOffsetY(), -rowStep * static_cast<float>(step.first));
    }
}

TEST_F(BattleEndScreensTest, ANewCardRewardNamesTheCardAndABuildingRewardItsBuilding)
{
    AddReward("new card", "", 7);
    // Only the low byte names the building type: 0x0203 gives 3, where the whole key would be type
    // 515.
    AddReward("Building Reward", "", 0x0203); // type 3; the high byte is not part of it
    CEndBattleGenDialog& dialog = Show(new CEndBattleGenDialog, CEndBattleGenDialog::kLayout);
    WTable* const table = dialog.GetRewardsTable();
    ASSERT_NE(table, nullptr);
    auto* const card = dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, 0));
    ASSERT_NE(card, nullptr);
    // The reward was added as "new card" and the help reads "New card", so the title comes from
    // the texts and not from the reward record.
    EXPECT_EQ(HelpOf(FindIn<WSprite>(card, 'itmT')), "New card") << "the kind's name in any case";
    EXPECT_EQ(TextOf(card, 'qtyT'), "") << "a card shows no amount";
    // Without building types the building's cell has no title, and nothing is read past them.
    auto* const building = dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(1, 0));
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(HelpOf(FindIn<WSprite>(building, 'itmT')), "");
}
