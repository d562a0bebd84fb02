// The build panel on the nation fixture's building types with a domain mode whose messages go to
// a scripted connection: its grid and pages, the gift buttons, what makes a button usable, the
// chosen type's line, its commands, and the HUD's toggle and ending of the panel.
#include "source/gameiface/CBuildDialog.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "tests/gameiface/DomainDialogTestSupport.h"

#include <array>
#include <string>
#include <vector>

namespace
{
using namespace domaindialogs;

// The panel's own buttons: nine standard types, three rows of the four-column grid.
const std::vector<uint32_t> kPanelCodes = {CodeOf(6),  CodeOf(7),  CodeOf(8),  CodeOf(9), CodeOf(10),
                                           CodeOf(12), CodeOf(15), CodeOf(16), CodeOf(17)};

// A panel whose types cost what the test says.
class PricedBuildDialog final : public CBuildDialog
{
public:
    using CBuildDialog::CBuildDialog;
    // One price for all types, since CostsOf ignores its argument. Changing it does nothing to the
    // buttons until the panel's next RefreshList, so tests set it first and refresh afterwards.
    domain::Costs mCosts;

protected:
    domain::Costs CostsOf(int32_t) const override { return mCosts; }
};
} // namespace

class CBuildDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the rest would run on a fixture that was not fully built.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only texts whose wording a test compares, or that a refused placement may need, are
        // loaded. The #name# parts are placeholders that the panel fills in, such as "1 free" from
        // "#number# free".
        LoadTexts({{"General", "Common", "Build Something", "Build #structure#"},
                   {"General", "Common", "Num Free Remaining", "#number# free"},
                   {"General", "Common", "Limit Reached", "At limit"},
                   {"General", "Resources", "Gold", "gold"},
                   {"General", "Resources", "Wood", "wood"},
                   {"General", "Resources", "Stone", "stone"},
                   {"Gui", "Domain.Build Errors", "Out of Bounds", "Outside"},
                   {"Gui", "Domain.Build Errors", "Invalid Location", "Invalid"},
                   {"Gui", "Domain.Build Errors", "Location Occupied", "Occupied"}});
        // The layout has to be on disk before LoadPanel, which reads it by name. It holds just the
        // nine codes, so the expected rows and pages can be counted by hand.
        ASSERT_TRUE(WriterSaveBytes(CBuildDialog::kLayout, BuildBuildPanelLayout(kPanelCodes)));
    }
    void DeleteDialogs() override
    {
        delete mDialog;
        mDialog = nullptr;
    }

    // A panel loaded on the harness root, outside any HUD.
    PricedBuildDialog& LoadPanel(int32_t territory = 0)
    {
        // The territory is set before the panel is made, because the panel decides while loading
        // whether to add the extra keep buttons.
        mMode->GetNation()->SetCurrentTerritory(territory);
        mDialog = new PricedBuildDialog(nullptr);
        WMenuScreen::LoadScreen(CBuildDialog::kLayout, mHarness.GetRoot(), mDialog, false);
        return *mDialog;
    }
    // Buttons are found by the code of their type, so the result changes when a gift button is
    // given another type. It is null when no child has that code or the child is not a sprite
    // button.
    WSpriteButton* ButtonOf(int type) const
    {
        return dynamic_cast<WSpriteButton*>(mDialog->FindChildByID(static_cast<int>(CodeOf(type))));
    }
    // A missing button also gives an empty string, so an expected "" proves that no count is shown
    // but not that the button exists.
    std::string ButtonText(int type) const
    {
        char text[32] = {};
        if (WSpriteButton* const button = ButtonOf(type))
            button->GetText(text, sizeof(text));
        return text;
    }
    // False both for a hidden button and for one that was never made; tests that care about the
    // difference use ButtonOf.
    bool Shown(int type) const
    {
        const WSpriteButton* const button = ButtonOf(type);
        return button != nullptr && button->IsVisible();
    }
    std::string Tooltip(int type) const
    {
        return HelpTextOf(ButtonOf(type));
    }
    std::string ChosenText() const
    {
        auto* const box = dynamic_cast<WTextBox*>(mDialog->FindChildByID('bltx'));
        char16_t text[256] = {};
        if (box != nullptr)
            box->GetTextW(text, 256);
        return Narrow(text);
    }
    // Replaces the nation's whole gift list, numbering the records from 1. The panel does not
    // notice by itself: HearGifts has to follow before its buttons are compared.
    void SetGifts(const std::vector<int32_t>& types)
    {
        std::vector<GiftRecord> gifts;
        int32_t id = 1;
        for (const int32_t type : types)
            gifts.push_back(GiftRecord{id++, type, {}, 0.0f});
        mMode->GetNation()->SetGifts(gifts);
    }
    // The free-building list arrives from the server.
    void HearGifts()
    {
        // The packet goes straight to the panel's handler, past the connection. It carries no
        // gifts: the handler takes them from the nation, which is why SetGifts must come first.
        uint32_t packet[2] = {DomainMsg::kGifts, 0};
        mDialog->OnNetMessage(reinterpret_cast<const uint8_t*>(packet), sizeof(packet), kNetSourceDomain);
    }

    // Owned by the fixture. A test that deletes the panel itself must also clear this pointer, or
    // DeleteDialogs would delete it a second time.
    PricedBuildDialog* mDialog = nullptr;
};

TEST(CBuildDialogRules, StandardTypesErrorKeysAndGrid)
{
    // The range runs past both ends of the known types, so -1, 0 and the numbers above 32 are
    // checked to be non-standard too. Five of the standard types, 1, 2, 3, 28 and 32, are not
    // among the panel's nine codes.
    for (int32_t type = -1; type <= 40; ++type)
    {
        const bool standard = type == 1 || type == 2 || type == 3 || type == 6 || type == 7 || type == 8 ||
                              type == 9 || type == 10 || type == 12 || type == 15 || type == 16 || type == 17 ||
                              type == 28 || type == 32;
        EXPECT_EQ(CBuildDialog::IsStandardBuildType(type), standard) << type;
    }
    struct ErrorCase
    {
        int32_t error;
        int32_t sizeClass;
        const char* key;
    };
    // Error 7 is the one listed with two size classes, and its key changes with them: class 1 is
    // told about a large neighbour, class 2 that it may have no neighbours. Result 0 and numbers
    // outside 1 to 12 have no key.
    const ErrorCase errors[] = {
        {0, 1, nullptr},
        {1, 1, "$Gui.Domain.Build Errors.Invalid Location"},
        {2, 1, "$Gui.Domain.Build Errors.Location Occupied"},
        {3, 1, "$Gui.Domain.Build Errors.Steep Terrain"},
        {4, 1, "$Gui.Domain.Build Errors.Designated Location"},
        {5, 1, "$Gui.Domain.Build Errors.Location Reserved"},
        {6, 1, "$Gui.Domain.Build Errors.Only Adjacent To Wall"},
        {7, 1, "$Gui.Domain.Build Errors.Adjacent To Large"},
        {7, 2, "$Gui.Domain.Build Errors.No Adjacent Structures"},
        {8, 3, "$Gui.Domain.Build Errors.Close To Reserved Location"},
        {9, 1, "$Gui.Domain.Build Errors.Close To Wall"},
        {10, 1, "$Gui.Domain.Build Errors.Adjacent In a Row"},
        {11, 1, "$Gui.Domain.Build Errors.Obstructs"},
        {12, 1, "$Gui.Domain.Build Errors.Out of Bounds"},
        {13, 1, nullptr},
        {-1, 1, nullptr},
    };
    for (const ErrorCase& c : errors)
    {
        const char* const key = CBuildDialog::PlacementErrorKey(c.error, c.sizeClass);
        // EXPECT_STREQ takes null pointers: two nulls are equal, while null and an empty string
        // differ. The cases without a key therefore need no branch of their own.
        EXPECT_STREQ(key, c.key) << c.error << " " << c.sizeClass;
    }
    // Buttons are 48 wide and start 50 apart, so four columns need 3 × 50 + 48 = 198, which is why
    // 198 still gives four. Rows take the full 50, so a height of 149 falls one short of a third
    // row.
    struct GridCase
    {
        float width;
        float height;
        int32_t columns;
        int32_t rows;
    };
    // A container too small for one cell still has one column and one row.
    const GridCase grids[] = {{202, 150, 4, 3}, {198, 149, 4, 2}, {48, 50, 1, 1}, {47, 49, 1, 1}, {0, 0, 1, 1}};
    for (const GridCase& c : grids)
    {
        const auto [columns, rows] = CBuildDialog::GridOf(c.width, c.height);
        EXPECT_EQ(columns, c.columns) << c.width;
        EXPECT_EQ(rows, c.rows) << c.height;
    }
}

TEST(CBuildDialogRules, GiftsAreCountedByTypeInOrderOfFirstAppearance)
{
    WStdList gifts(sizeof(GiftRecord));
    // The types are interleaved so that counting neighbours alone would fail: 20 appears at
    // positions 0, 2 and 3 and must come out as one entry of 3, ahead of 7 because it was seen
    // first.
    for (const int32_t type : {20, 7, 20, 20, 33, 7})
    {
        const GiftRecord gift{1, type, {}, 0.0f};
        gifts.Add(&gift);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{20, 3}, {7, 2}, {33, 1}};
    EXPECT_EQ(CBuildDialog::CountGiftsByType(gifts), expected);
    EXPECT_TRUE(CBuildDialog::CountGiftsByType(WStdList(sizeof(GiftRecord))).empty());
}

TEST_F(CBuildDialogTest, LayoutButtonsBecomeTypeButtonsAndOuterTerritoriesAddTheKeeps)
{
    CBuildDialog& panel = LoadPanel(0);
    EXPECT_EQ(panel.GetColumns(), 4);
    EXPECT_EQ(panel.GetRowsPerPage(), 3);
    for (const int type : {6, 7, 8, 9, 10, 12, 15, 16, 17})
    {
        WSpriteButton* const button = ButtonOf(type);
        ASSERT_NE(button, nullptr) << type;
        // The three values together make a click work: the button sends the select command, with
        // its type as parameter, to the panel as its super commander.
        EXPECT_EQ(button->GetCommand(), CBuildDialog::kCmdSelectType);
        EXPECT_EQ(button->GetCommandParam(), type);
        EXPECT_EQ(button->GetSuperCommander(), &panel);
    }
    EXPECT_EQ(ButtonOf(32), nullptr) << "territory 0 gets no extra keep buttons";
    // The pointer is cleared before the panel goes, and the panel goes before the next LoadPanel,
    // which would otherwise overwrite the only pointer to it.
    delete std::exchange(mDialog, nullptr);

    LoadPanel(1);
    ASSERT_NE(ButtonOf(32), nullptr);
    float rect[4] = {};
    ButtonOf(32)->GetRect(rect);
    // The tenth button: row 2, column 1.
    EXPECT_FLOAT_EQ(rect[0], 50.0f);
    // With nine layout buttons the new one has index 9, and 9 / 4 = 2 with remainder 1. At 50 per
    // step that puts it at 1 × 50 across and 2 × 50 down.
    EXPECT_FLOAT_EQ(rect[1], 100.0f);
    EXPECT_FLOAT_EQ(rect[2], 48.0f);
}

TEST_F(CBuildDialogTest, GiftButtonsComeAndGoWithTheFreeBuildingList)
{
    LoadPanel(0);
    SetGifts({20, 20, 7});
    HearGifts();
    EXPECT_TRUE(Shown(20)) << "a gift of a non-standard type gets a button";
    EXPECT_EQ(ButtonText(20), "2");
    // Type 7 has its own button from the layout, so its gift adds a count to that button and no
    // second one. Type 8 has no gift and stays without text.
    EXPECT_EQ(ButtonText(7), "1");
    EXPECT_EQ(ButtonText(8), "");

    SetGifts({7});
    HearGifts();
    EXPECT_FALSE(Shown(20)) << "hidden again once the list lacks it";
    EXPECT_EQ(ButtonText(7), "1");

    // A hidden button is reused for the next gift type rather than a new one made.
    const WSpriteButton* const reused = ButtonOf(20);
    // The pointer was taken while the button still answered to type 20. After the next list it
    // carries the code of type 21, so it could no longer be found under the old one.
    SetGifts({21});
    HearGifts();
    EXPECT_EQ(ButtonOf(21), reused);
    EXPECT_EQ(ButtonText(21), "1");
}

TEST_F(CBuildDialogTest, PagesFollowTheRowsOfVisibleButtons)
{
    CBuildDialog& panel = LoadPanel(0);
    const WGraphic* const page = panel.FindChildByID('Page');
    ASSERT_NE(page, nullptr);
    auto* const grid = dynamic_cast<WScrollView*>(panel.FindChildByID('btct'));
    ASSERT_NE(grid, nullptr);
    // Three rows fill one page exactly.
    EXPECT_EQ(panel.GetLastPage(), 0);
    EXPECT_FALSE(page->IsVisible());

    // Three more buttons still fit the third row; a fourth opens a fourth row.
    SetGifts({20, 21, 22});
    // Nine layout buttons and three gifts make 12, exactly 4 × 3. The thirteenth below needs row
    // 3, which is the first row of page 1.
    HearGifts();
    EXPECT_EQ(panel.GetLastPage(), 0);
    SetGifts({20, 21, 22, 23});
    HearGifts();
    EXPECT_EQ(panel.GetLastPage(), 1);
    EXPECT_TRUE(page->IsVisible());
    auto* const pageText = dynamic_cast<WTextBox*>(panel.FindChildByID('ptxt'));
    ASSERT_NE(pageText, nullptr);
    char text[16] = {};
    pageText->GetText(text, sizeof(text));
    // Pages count from 0 in the code and from 1 in the text, so page 0 of last page 1 reads "1/2".
    EXPECT_STREQ(text, "1/2");
    EXPECT_FALSE(panel.FindChildByID('pglf')->IsEnabled());
    EXPECT_TRUE(panel.FindChildByID('pgri')->IsEnabled());

    panel.HandleCommand(CBuildDialog::kCmdNextPage, nullptr);
    EXPECT_EQ(panel.GetCurrentPage(), 1);
    // One page is three rows of 50, so page 1 moves the content up by 150. The offset is negative
    // because the content moves, not the view.
    EXPECT_FLOAT_EQ(grid->GetScrollOffsetY(), -150.0f);
    pageText->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "2/2");
    EXPECT_TRUE(panel.FindChildByID('pglf')->IsEnabled());
    EXPECT_FALSE(panel.FindChildByID('pgri')->IsEnabled());
    panel.HandleCommand(CBuildDialog::kCmdNextPage, nullptr);
    EXPECT_EQ(panel.GetCurrentPage(), 1) << "clamped to the last page";

    // The second press on page 0 must leave it there, the lower counterpart of the clamp above.
    panel.HandleCommand(CBuildDialog::kCmdPreviousPage, nullptr);
    panel.HandleCommand(CBuildDialog::kCmdPreviousPage, nullptr);
    EXPECT_EQ(panel.GetCurrentPage(), 0);
    EXPECT_FLOAT_EQ(grid->GetScrollOffsetY(), 0.0f);

    // The gifts gone, the pages go and the grid returns to its top.
    panel.HandleCommand(CBuildDialog::kCmdNextPage, nullptr);
    // The gifts are removed while page 1 is showing, so the panel has to pull the current page
    // back to 0 itself; staying would show an empty grid.
    SetGifts({});
    HearGifts();
    EXPECT_EQ(panel.GetLastPage(), 0);
    EXPECT_EQ(panel.GetCurrentPage(), 0);
    EXPECT_FLOAT_EQ(grid->GetScrollOffsetY(), 0.0f);
    EXPECT_FALSE(page->IsVisible());
}

TEST_F(CBuildDialogTest, ButtonsAreUsableByLimitFreeBuildingsAndCosts)
{
    PricedBuildDialog& panel = LoadPanel(0);
    // Home limit 2 for type 7; type 8 and 9 untouched.
    AddBuilding(7, 2, 101);
    // The second building of type 7 reaches the limit of 2 exactly, so the limit counts as reached
    // at equality and not first when it is passed.
    AddBuilding(7, 4, 102);
    SetGifts({20});
    HearGifts();
    // In gold, wood, stone order. Only the wood is beyond what the nation holds, so a single cost
    // line may turn red.
    panel.mCosts = {100.0f, 2000.0f, 50.0f};
    panel.RefreshList();

    const std::string red = Colour(ColourWord(255, 52, 42));
    const std::string reset = ColourReset();
    // At its limit without a gift: disabled, saying so.
    EXPECT_FALSE(ButtonOf(7)->IsEnabled());
    // Colours are markup inside the text, so searching for the colour word, the phrase and the
    // reset together proves that the phrase alone is coloured.
    EXPECT_NE(Tooltip(7).find(red + "At limit" + reset), std::string::npos) << Tooltip(7);
    // Short of wood: disabled, the wood line in red, the others plain, in gold, wood, stone order.
    EXPECT_FALSE(ButtonOf(8)->IsEnabled());
    EXPECT_NE(Tooltip(8).find("\n\n100 gold\n" + red + "2000 wood" + reset + "\n50 stone"), std::string::npos)
        << Tooltip(8);
    // A free building stays usable at any price, with its free line in green and no cost lines.
    EXPECT_TRUE(ButtonOf(20)->IsEnabled());
    EXPECT_NE(Tooltip(20).find(Colour(ColourWord(128, 255, 128)) + "1 free" + reset), std::string::npos) << Tooltip(20);
    EXPECT_EQ(Tooltip(20).find("gold"), std::string::npos);
    // Type 20 is enough for this: the standard types share the price in wood that the nation
    // cannot pay.
    EXPECT_TRUE(panel.AnyEnabled());

    // Affordable and below the limit: usable.
    panel.mCosts = {100.0f, 200.0f, 50.0f};
    panel.RefreshList();
    EXPECT_TRUE(ButtonOf(8)->IsEnabled());
    EXPECT_EQ(Tooltip(8).find(red), std::string::npos);

    // A type at its limit with a gift remaining stays usable and shows both lines.
    SetGifts({7});
    HearGifts();
    panel.RefreshList();
    EXPECT_TRUE(ButtonOf(7)->IsEnabled());
    EXPECT_NE(Tooltip(7).find("1 free"), std::string::npos);
    EXPECT_NE(Tooltip(7).find("At limit"), std::string::npos);

    // Nothing affordable: no button usable.
    SetGifts({});
    HearGifts();
    // With no gifts left and gold out of reach for all types alike, neither way of being usable
    // remains.
    panel.mCosts = {5000.0f, 0.0f, 0.0f};
    panel.RefreshList();
    EXPECT_FALSE(panel.AnyEnabled());
}

TEST_F(CBuildDialogTest, ChosenTypeLineCountsAgainstTheLimitAndShowsThePlacementError)
{
    PricedBuildDialog& panel = LoadPanel(0);
    panel.RefreshList();
    EXPECT_EQ(ChosenText(), "") << "nothing chosen";

    AddBuilding(8, 2, 101);
    // The command's parameter is a pointer to the type. The temporary array lives until the end of
    // this statement, so the panel has to read the value during the call and must not keep the
    // pointer.
    panel.HandleCommand(CBuildDialog::kCmdSelectType, std::array<int32_t, 1>{8}.data());
    EXPECT_EQ(mMode->GetBuildType(), 8);
    panel.RefreshList();
    EXPECT_EQ(ChosenText(), " (1/2)");

    // A refused cell: the error's text in red on a second line.
    EXPECT_FALSE(mMode->CanPlace(8, -5, -5, 0));
    const char* const key = CBuildDialog::PlacementErrorKey(mMode->GetLastPlacementResult(), 1);
    ASSERT_NE(key, nullptr) << mMode->GetLastPlacementResult();
    std::u16string error;
    // The expected text is looked up from the result actually stored, so the test does not fix
    // which of the placement errors a cell at -5, -5 gives.
    gTextDatabase.Localize(key, error);
    panel.RefreshList();
    EXPECT_EQ(ChosenText(), " (1/2)\n" + Colour(ColourWord(255, 0, 0)) + Narrow(error) + ColourReset());

    // Once the chosen type becomes unusable it is deselected.
    panel.mCosts = {5000.0f, 0.0f, 0.0f};
    // The refresh itself drops the choice: the type returns to -1 and the whole line goes,
    // including the placement error that is still stored in the mode.
    panel.RefreshList();
    EXPECT_EQ(mMode->GetBuildType(), -1);
    EXPECT_EQ(ChosenText(), "");
}

TEST_F(CBuildDialogTest, CommandsUndoClearAndClose)
{
    CBuildDialog& panel = LoadPanel(0);
    WGraphic* const clear = panel.FindChildByID('Rest');
    ASSERT_NE(clear, nullptr);
    // The clear button follows this counter: hidden at 0, shown at 1. It is looked at again on
    // each refresh, not just on loading.
    mNationData.Record().mClearCounter = 0;
    panel.RefreshList();
    EXPECT_FALSE(clear->IsVisible());
    mNationData.Record().mClearCounter = 1;
    panel.RefreshList();
    EXPECT_TRUE(clear->IsVisible());

    mSent.clear();
    int32_t undo = 'undo';
    panel.HandleCommand(CBuildDialog::kCmdPanelCode, &undo);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{4072u});

    int32_t rest = 'Rest';
    panel.HandleCommand(CBuildDialog::kCmdPanelCode, &rest);
    // Clearing the nation puts up a question first, where undo above sends its message at once.
    EXPECT_EQ(mMode->mBoxes, std::vector<std::string>{"$Domain.Clear Nation"});

    mMode->SetBuildMode(true);
    // Outside a HUD, cancelling ends build mode but leaves the panel object to the fixture, which
    // still holds the pointer.
    panel.HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_FALSE(mMode->IsBuildMode());
}

TEST_F(CBuildDialogTest, TheHudTogglesThePanelAndEndsItAfterItsOwnCloseReturns)
{
    CDomainHud& hud = MakeHud();
    const WGraphic* const buildButton = hud.FindChildByID('bnBD');
    ASSERT_NE(buildButton, nullptr);
    mSent.clear();
    Code('bldS');
    CBuildDialog* const panel = hud.GetBuildDialog();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(mMode->IsBuildMode());
    EXPECT_TRUE(buildButton->IsSelected());
    // The whole list is compared, so opening the panel must send exactly this one message.
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{4005u});

    Code('bldS');
    // The HUD keeps a toggled-off panel for reuse, so the same pointer has to come back on the
    // third toggle. Only closing or cancelling ends the panel for good.
    EXPECT_EQ(hud.GetBuildDialog(), panel) << "hidden, not deleted";
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(mMode->IsBuildMode());
    EXPECT_FALSE(buildButton->IsSelected());
    Code('bldS');
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(mMode->IsBuildMode());

    // Another code closes the shown panel first.
    Code('DMNU');
    EXPECT_FALSE(panel->IsVisible());
    Code('DMNU');
    Code('bldS');
    EXPECT_TRUE(panel->IsVisible());

    // The panel's own close: it ends build placement and lives until its handler returned.
    EXPECT_EQ(panel->HandleCommand(WMenuScreen::kCmdCancel, nullptr), 1);
    // The HUD has already let go of the panel here, so the local pointer is not used any more; the
    // update below runs with the panel ended.
    EXPECT_EQ(hud.GetBuildDialog(), nullptr);
    EXPECT_FALSE(mMode->IsBuildMode());
    EXPECT_FALSE(buildButton->IsSelected());
    hud.Update();

    // A new one on the next toggle; 901 at the HUD with no dialog open ends it too.
    Code('bldS');
    ASSERT_NE(hud.GetBuildDialog(), nullptr);
    hud.HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(hud.GetBuildDialog(), nullptr);
    EXPECT_FALSE(hud.EndBuildPlacement()) << "nothing left to end";

    // The HUD goes with a panel open: the panel goes with it.
    Code('bldS');
    ASSERT_NE(hud.GetBuildDialog(), nullptr);
}

TEST_F(CBuildDialogTest, EveryWidgetThePanelFindsIsInTheSampleLayoutWithAnArea)
{
    // Replaces the nine-button layout from SetUp with the sample one, so this checks the widgets
    // of the sample itself.
    ASSERT_TRUE(WriterSaveBytes(CBuildDialog::kLayout, BuildBuildPanelLayout()));
    // This is the plain panel, not the priced one, so mDialog cannot hold it and the test deletes
    // it itself at the end.
    auto* const panel = new CBuildDialog(nullptr);
    mDialog = nullptr;
    WMenuScreen::LoadScreen(CBuildDialog::kLayout, mHarness.GetRoot(), panel, false);
    for (const int32_t id : {'coct', 'btct', 'bltx', 'Page', 'pglf', 'pgri', 'ptxt', 'undo', 'Rest', 'clos'})
    {
        // The cast is needed because width and height belong to the two-dimensional graphic. A
        // widget without an area could be found by its id and still be impossible to see or click.
        const auto* const graphic = dynamic_cast<const WGraphic2D*>(panel->FindChildByID(id));
        ASSERT_NE(graphic, nullptr) << id;
        EXPECT_GT(graphic->GetWidth(), 0) << id;
        EXPECT_GT(graphic->GetHeight(), 0) << id;
    }
    for (const uint32_t code : kBuildButtonCodes)
        EXPECT_NE(panel->FindChildByID(static_cast<int>(code)), nullptr);
    delete panel;
}

TEST_F(CBuildDialogTest, ByClicksTheBuildButtonOpensThePanelATypeIsChosenAndCloseEndsIt)
{
    CDomainHud& hud = MakeHud(true);
    mHarness.Wait(2);
    mHarness.ClickById('bnBD');
    mHarness.Wait(2);
    // The state is read only after the script has played the waits and the click, so the checks
    // see what a player's click leads to.
    ASSERT_TRUE(mHarness.RunScript());
    ASSERT_NE(hud.GetBuildDialog(), nullptr) << "the build button opened the panel";
    EXPECT_TRUE(mMode->IsBuildMode());

    mHarness.ClickById(static_cast<int32_t>(CodeOf(9)));
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(mMode->GetBuildType(), 9) << "the clicked type is chosen";

    mHarness.ClickById('clos');
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(hud.GetBuildDialog(), nullptr);
    EXPECT_FALSE(mMode->IsBuildMode());
}
