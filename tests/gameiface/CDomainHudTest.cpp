/*
 * Tests CDomainHud without a domain mode: first the static helpers that turn happiness and
 * experience into display values, then a HUD loaded from a generated layout and driven through its
 * own calls and through HandleCommand. The fixture keeps one HUD under the harness root and lends
 * its deletion counter to the dialogs it makes, so a test can tell a closed dialog from a deleted
 * one. Closing takes a dialog off the stack at once, but it is deleted by the next Update or with
 * the HUD, so deletions are counted after one of those. Tests that load a second HUD save both
 * global HUD pointers first and put them back at the end.
 */
#include "source/gameiface/CDomainHud.h"

#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"
#include "source/game/CVeskDomain.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "source/frontend/COptionsScreen.h"
#include "source/gameiface/CHelpMenu.h"
#include "corvalib/Interface/WSpriteSet.h"
#include "tools/sampledata/CommunityLayouts.h"
#include "tools/sampledata/DomainCardLayouts.h"
#include "tools/sampledata/DomainHudLayouts.h"
#include "tools/sampledata/OptionsLayouts.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// The cases fix the lower bound of each face as inclusive: 100 and above gives frame 0, 80 gives
// 1, 70 gives 2, 60 gives 3 and anything less gives 4.
TEST(CDomainHudDisplays, HappinessFaceFrameByHappinessAndFrameCount)
{
    struct Case
    {
        float happiness;
        int frames;
        int expected;
    };
    // With fewer than five frames the result stops at the last one: 60 would be frame 3, but three
    // frames end at 2. One frame or none gives 0, so the result is never negative.
    const Case cases[] = {{100.0f, 5, 0}, {250.0f, 5, 0}, {99.9f, 5, 1}, {80.0f, 5, 1}, {79.9f, 5, 2},
                          {70.0f, 5, 2},  {60.0f, 5, 3},  {59.9f, 5, 4}, {-5.0f, 5, 4}, {60.0f, 3, 2},
                          {59.9f, 3, 2},  {100.0f, 3, 0}, {50.0f, 1, 0}, {50.0f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CDomainHud::HappinessFrame(c.happiness, c.frames), c.expected) << c.happiness << " " << c.frames;
}

// The table holds the experience at which each level starts. At level 2, 450 experience gives 450
// - 300 = 150 as the value and 600 - 300 = 300 as the maximum, while the text uses the totals, 450
// of 600.
TEST(CDomainHudDisplays, ExperienceBarSpansTheLevelAndIsFullAtTheTop)
{
    const std::vector<int32_t> table = {0, 100, 300, 600};
    struct Case
    {
        int32_t experience;
        int32_t level;
        int32_t value;
        int32_t maximum;
        int32_t shown;
        int32_t high;
    };
    // A level boundary belongs to the new level: 100 at level 1 starts the bar at 0 of 200.
    const Case cases[] = {
        {0, 0, 0, 100, 0, 100},    {50, 0, 50, 100, 50, 100}, {100, 1, 0, 200, 100, 300},
        {450, 2, 150, 300, 450, 600},
        // At or beyond the top level the bar is full, the text high / high.
        {600, 3, 1, 1, 600, 600}, {9000, 3, 1, 1, 600, 600}, {9000, 7, 1, 1, 600, 600},
    };
    for (const Case& c : cases)
    {
        const CDomainHud::ExperienceBar bar = CDomainHud::ExperienceBarFor(c.experience, table, c.level);
        EXPECT_EQ(bar.value, c.value) << c.experience;
        EXPECT_EQ(bar.maximum, c.maximum) << c.experience;
        EXPECT_EQ(bar.shown, c.shown) << c.experience;
        EXPECT_EQ(bar.high, c.high) << c.experience;
        // The maximum is a divisor for the filled share, so it has to stay above zero even at the
        // top level, where no next entry exists to subtract from.
        EXPECT_GT(bar.maximum, 0);
    }
    // An empty table has no entry for level 0, yet the maximum must still be positive.
    EXPECT_GT(CDomainHud::ExperienceBarFor(5, {}, 0).maximum, 0);
}

namespace
{
// A dialog that counts its deletions and, on 900, reports a value to the HUD and then reads its
// own members: the HUD must not have deleted it meanwhile.
class CountedDialog : public WMenuScreen
{
public:
    // The counter is borrowed and written by the destructor, so it must outlive the dialog. The
    // fixture's counter does, as TearDown deletes the HUD and its dialogs while the fixture still
    // exists.
    explicit CountedDialog(int* deleted) : WMenuScreen(nullptr), mDeleted(deleted) {}
    ~CountedDialog() override { ++*mDeleted; }
    int HandleCommand(int command, void* ioParam) override
    {
        if (command == kCmdAccept)
        {
            // The HUD gets the address of a local copy, so the reported value does not depend on
            // the dialog's own storage.
            int32_t value = mValue;
            // The HUD closes this dialog inside this call and then returns here, which is the
            // situation a real button press creates.
            GetSuperCommander()->HandleCommand(kCmdReport, &value);
            mAfterClose = mValue + 1; // touches this dialog after the HUD closed it
            return 1;
        }
        return WMenuScreen::HandleCommand(command, ioParam);
    }
    int* mDeleted;
    // 77 is what the HUD should keep as the result, and 78 in mAfterClose proves that the lines
    // after the report ran on a live object.
    int32_t mValue = 77;
    int32_t mAfterClose = 0;
};
} // namespace

// Every test starts with a freshly loaded HUD and an empty dialog stack. A test may delete the HUD
// itself as long as it sets mHud to null.
class CDomainHudTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A skip in the base set-up does not end this function by itself. Without the return, the
        // lines below would go on to use the harness.
        if (IsSkipped())
            return;
        std::filesystem::create_directories("gui/HUD");
        // The layout has to be on disk before LoadScreen reads it by its path.
        ASSERT_TRUE(WriterSaveBytes(CDomainHud::kLayout, BuildDomainHudLayout()));
        mHud = new CDomainHud(nullptr);
        WMenuScreen::LoadScreen(CDomainHud::kLayout, mHarness.GetRoot(), mHud, false);
    }
    void TearDown() override
    {
        // The HUD goes before the base fixture is torn down, since its widgets hang under the
        // harness root. Deleting null is harmless, which covers skipped tests and the one that
        // destroys the HUD itself.
        delete mHud;
        mHud = nullptr;
        // Both global pointers must be cleared by the HUD's destructor, or the next test would
        // start with dangling ones.
        EXPECT_EQ(gDomainHud, nullptr);
        EXPECT_EQ(gDomainHudTournament, nullptr);
        DialogTest::TearDown();
    }

    // The caller hands the dialog to the HUD, which deletes it; a test must not delete it as well.
    CountedDialog* NewDialog() { return new CountedDialog(&mDeleted); }
    // The array reference accepts only a literal of four characters and its terminator. A widget
    // that is not found counts as not shown, so a false result alone does not prove that the
    // widget exists.
    bool Shown(const char (&id)[5]) const
    {
        const WGraphic* const graphic = mHud->FindChildByID(WFourCC(id));
        return graphic != nullptr && graphic->IsVisible();
    }

    CDomainHud* mHud = nullptr;
    int mDeleted = 0;
};

TEST_F(CDomainHudTest, EveryWidgetTheHudFindsIsInTheLayoutWithAnArea)
{
    const char* const ids[] = {"banH", "bnTR", "mpid", "bnBD", "bnMU", "mnuC", "DomG", "chat", "mbid", "nfoG",
                               "conT", "pbid", "ctbt", "t1bt", "t2bt", "t3bt", "t4bt", "t5bt", "t6bt", "t7bt",
                               "t8bt", "tipT", "flag", "nnme", "gnme", "touG", "touT", "pytr", "xpbr", "expT",
                               "lvlT", "stnT", "wodT", "fodT", "gldT", "popT", "mnsT", "creT", "hapT", "hapi"};
    for (const char* id : ids)
    {
        // Packs the characters with the first in the highest byte, so "banH" becomes 0x62616E48,
        // the form in which widget ids are looked up.
        const int32_t code = (id[0] << 24) | (id[1] << 16) | (id[2] << 8) | id[3];
        auto* const graphic = dynamic_cast<WGraphic2D*>(mHud->FindChildByID(code));
        ASSERT_NE(graphic, nullptr) << id;
        float rect[4] = {};
        // The rectangle is x, y, width and height, so entries 2 and 3 must be positive for the
        // widget to cover an area.
        graphic->GetScreenRect(rect);
        EXPECT_GT(rect[2], 0.0f) << id;
        EXPECT_GT(rect[3], 0.0f) << id;
    }
    EXPECT_EQ(gDomainHud, mHud);
    EXPECT_EQ(gDomainHudTournament, mHud);
    // Loading hides the info box and the mail button and shows the tournament button.
    EXPECT_FALSE(Shown("nfoG"));
    EXPECT_FALSE(Shown("mbid"));
    EXPECT_FALSE(Shown("touG"));
    EXPECT_TRUE(Shown("pytr"));
    EXPECT_FALSE(Shown("mpid"));
    EXPECT_FALSE(Shown("mnuC"));
}

TEST_F(CDomainHudTest, StackShowsOnlyTheTopAndClosingShowsTheOneBelow)
{
    CountedDialog* first = NewDialog();
    CountedDialog* second = NewDialog();
    // OpenDialog returns whether a dialog was open before the call, while ShowDialog returns the
    // dialog that the new one covers.
    EXPECT_FALSE(mHud->OpenDialog(first));
    EXPECT_FALSE(Shown("banH"));
    EXPECT_EQ(mHud->ShowDialog(second, false), first);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());
    EXPECT_EQ(mHud->GetTopDialog(), second);

    // Hiding the HUD hides the top dialog too, and showing it again brings that dialog back
    // without changing the stack.
    mHud->SetVisible(false);
    EXPECT_FALSE(second->IsVisible());
    mHud->SetVisible(true);
    EXPECT_TRUE(second->IsVisible());

    // CloseTopDialog returns the dialog that is now on top, or null once the stack is empty.
    EXPECT_EQ(mHud->CloseTopDialog(), first);
    EXPECT_EQ(mDeleted, 0); // deleted on the next frame
    mHud->Update();
    EXPECT_EQ(mDeleted, 1);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(mHud->CloseTopDialog(), nullptr);
    mHud->Update();
    EXPECT_EQ(mDeleted, 2);
    EXPECT_TRUE(Shown("banH"));
    // Closing with nothing open is allowed and returns null; the deletion count stays at 2.
    EXPECT_EQ(mHud->CloseTopDialog(), nullptr);

    // Opening over an open dialog replaces it.
    EXPECT_FALSE(mHud->OpenDialog(NewDialog()));
    // The replaced dialog is the third deletion, and the stack still holds one entry because
    // OpenDialog does not pile up.
    EXPECT_TRUE(mHud->OpenDialog(NewDialog()));
    EXPECT_EQ(mHud->DialogCount(), 1u);
    mHud->Update();
    EXPECT_EQ(mDeleted, 3);
    // Opening null just closes what is open. The return value still tells that something was.
    EXPECT_TRUE(mHud->OpenDialog(nullptr));
    EXPECT_EQ(mHud->DialogCount(), 0u);
    mHud->Update();
    EXPECT_EQ(mDeleted, 4);
    EXPECT_EQ(mHud->ShowDialog(nullptr, true), nullptr);
}

TEST_F(CDomainHudTest, ClosingResultsAreKeptAndADialogClosedByItsOwnButtonLivesUntilItReturns)
{
    struct Case
    {
        int command;
        bool withValue;
        int32_t value;
        int32_t expected;
    };
    // A bare 901 counts as 901; a bare 902 as 0.
    const Case cases[] = {{902, true, 42, 42}, {901, false, 0, 901}, {902, false, 0, 0}, {901, true, 5, 5}};
    for (const Case& c : cases)
    {
        // No case expects -1, so a result left over from the case before cannot pass for a new
        // one.
        mHud->mLastDialogResult = -1;
        mHud->OpenDialog(NewDialog());
        int32_t value = c.value;
        mHud->HandleCommand(c.command, c.withValue ? &value : nullptr);
        EXPECT_EQ(mHud->mLastDialogResult, c.expected) << c.command;
        EXPECT_EQ(mHud->DialogCount(), 0u);
    }
    // The four closed dialogs were all waiting, and a single Update deletes them together.
    mHud->Update();
    EXPECT_EQ(mDeleted, 4);

    CountedDialog* dialog = NewDialog();
    mHud->OpenDialog(dialog);
    // The call runs from the dialog to the HUD and back into the dialog. Immediate deletion in the
    // HUD would make the write to mAfterClose a use after free.
    dialog->HandleCommand(WMenuScreen::kCmdAccept, nullptr); // ASan: no use after free
    EXPECT_EQ(mHud->mLastDialogResult, 77);
    EXPECT_EQ(mHud->DialogCount(), 0u);
    // Reading the dialog here is valid only because Update has not run since it was closed.
    EXPECT_EQ(dialog->mAfterClose, 78);
    mHud->Update();
    EXPECT_EQ(mDeleted, 5);
}

TEST_F(CDomainHudTest, PanelsAndDialogsCloseEachOther)
{
    // ShowTerritoryPanel and ShowMainMenu return whether the panel was shown before the call, not
    // the new state.
    EXPECT_FALSE(mHud->ShowTerritoryPanel(true));
    EXPECT_TRUE(Shown("mpid"));
    mHud->OpenDialog(NewDialog());
    EXPECT_FALSE(Shown("mpid"));

    // Opening the menu closes the dialog, just as opening the dialog closed the territory panel
    // above.
    EXPECT_FALSE(mHud->ShowMainMenu(true));
    EXPECT_EQ(mHud->DialogCount(), 0u);
    EXPECT_TRUE(mHud->ShowMainMenu(false));
    EXPECT_FALSE(mHud->ShowMainMenu(false));

    // 'mpid' through 1102 flips the territory panel.
    int32_t code = WFourCC("mpid");
    // The panel is hidden at this point because the dialog closed it, so the first flip shows it
    // and the second hides it.
    mHud->HandleCommand(CDomainHud::kCmdPanelCode, &code);
    EXPECT_TRUE(Shown("mpid"));
    mHud->HandleCommand(CDomainHud::kCmdPanelCode, &code);
    EXPECT_FALSE(Shown("mpid"));

    // The build button's state stands alone.
    EXPECT_TRUE(mHud->FlipPanel(WFourCC("bnBD"), 0));
    // FlipPanel returns the new state, unlike the Show calls: true on the first flip, when the
    // button becomes selected, and false on the second.
    EXPECT_TRUE(mHud->FindChildByID(WFourCC("bnBD"))->IsSelected());
    EXPECT_FALSE(mHud->FlipPanel(WFourCC("bnBD"), 0));
}

TEST_F(CDomainHudTest, TerritoryButtonsShowForPlacedTerritoriesAndTheCurrentOneIsDisabled)
{
    // A code of 0 hides the button. Any other code shows it, including -1 for a territory without
    // a place yet.
    const int32_t codes[CDomainHud::kTerritoryCount] = {'TCAP', 0, -1, 'W001', 'T002', 0, 0, 0, 0};
    struct Case
    {
        int32_t current;
        int enabledMask; // bit i: button i enabled (visible ones only)
    };
    // Buttons 0, 2, 3 and 4 are visible, which is mask 0b11101, and the current one loses its bit:
    // territory 3 leaves 0b10101. A current of -4 acts like 0, while 40 disables none of the
    // visible buttons.
    const Case cases[] = {{0, 0b11100}, {3, 0b10101}, {-4, 0b11100}, {40, 0b11101}};
    for (const Case& c : cases)
    {
        mHud->RefreshTerritoryButtons(codes, c.current);
        for (int i = 0; i < CDomainHud::kTerritoryCount; ++i)
        {
            const WGraphic* const button = mHud->FindChildByID(static_cast<int>(CDomainHud::kTerritoryButtonIds[i]));
            EXPECT_EQ(button->IsVisible(), codes[i] != 0) << i;
            if (codes[i] != 0)
            {
                // The enabled state is checked for visible buttons only; the masks say nothing
                // about hidden ones.
                EXPECT_EQ(button->IsEnabled(), ((c.enabledMask >> i) & 1) != 0) << c.current << " " << i;
            }
        }
    }
}

TEST_F(CDomainHudTest, StatusDisplaysFollowTheirCalls)
{
    mHud->SetInfoText(u"Logging in");
    EXPECT_TRUE(Shown("nfoG"));
    // An empty text hides the whole box, not just the line in it.
    mHud->SetInfoText(u"");
    EXPECT_FALSE(Shown("nfoG"));

    mHud->SetProgress(10.0f);
    EXPECT_FLOAT_EQ(mHud->GetProgress(), 10.0f);
    mHud->AddProgress(30.0f);
    const WFillBar::Fill* fill = dynamic_cast<WFillBar*>(mHud->FindChildByID(WFourCC("pbid")))->GetFill(1);
    // The sum is read from the target of the bar's fill 1: 10 set plus 30 added makes 40.
    EXPECT_FLOAT_EQ(fill->mTarget, 40.0f);

    mHud->ShowNewMailButton(true);
    EXPECT_TRUE(Shown("mbid"));
    // Reading the mail goes through the general code command, which also takes the new mail button
    // away.
    uint32_t read = 'RDML';
    mHud->HandleCommand(CDomainHud::kCmdCode, &read);
    EXPECT_FALSE(Shown("mbid"));

    // The countdown text and the tournament button take turns: a text shows the one and hides the
    // other, and a null text swaps them back.
    mHud->SetTournamentText("12:00", true);
    EXPECT_TRUE(Shown("touG"));
    EXPECT_FALSE(Shown("pytr"));
    mHud->SetTournamentText(nullptr, 0);
    EXPECT_FALSE(Shown("touG"));
    EXPECT_TRUE(Shown("pytr"));

    // The guild name comes again from the nation being played.
    auto nation = std::make_unique<NationInfo>();
    // Nine characters are the name without its terminator, so the rest of mGuildName must already
    // be zero.
    std::copy_n(u"Iron Pact", 9, nation->mGuildName);
    // The global points at the local nation only for the refresh and is restored at once, so it
    // never outlives the object.
    NationInfo* const saved = std::exchange(gpCurrNationRef, nation.get());
    mHud->RefreshGuildName();
    gpCurrNationRef = saved;
    char guild[32] = {};
    dynamic_cast<WTextBox*>(mHud->FindChildByID(WFourCC("gnme")))->GetText(guild, sizeof guild);
    EXPECT_STREQ(guild, "Iron Pact");

    mHud->SetResourceText(WFourCC("gldT"), 1234567);
    char text[32] = {};
    dynamic_cast<WTextBox*>(mHud->FindChildByID(WFourCC("gldT")))->GetText(text, sizeof text);
    EXPECT_STREQ(text, "1,234,567");
}

// No Update runs before the delete, so the closed dialog is still waiting while two others are on
// the stack. The destructor has to clear both groups to reach 3.
TEST_F(CDomainHudTest, DestroyingTheHudDeletesItsOpenAndClosedDialogs)
{
    mHud->OpenDialog(NewDialog());
    mHud->ShowDialog(NewDialog(), false);
    mHud->ShowDialog(NewDialog(), false);
    mHud->CloseTopDialog();
    delete mHud;
    // Without this, TearDown would delete the HUD a second time.
    mHud = nullptr;
    EXPECT_EQ(mDeleted, 3);
}

// Values are cut towards zero, not rounded: 79.9 shows 79, 0.5 shows 0 and -1500.7 shows -1,500.
TEST_F(CDomainHudTest, ResourceTextsAreGroupedTruncatedIntegersAndTheInfoBoxFollowsLoading)
{
    auto nation = std::make_unique<NationInfo>();
    nation->mResources[kResStone] = 1234.9f;
    nation->mResources[kResWood] = 999.0f;
    nation->mResources[kResFood] = -1500.7f;
    nation->mResources[kResGold] = 1000000.0f;
    nation->mResources[kResPopulation] = 0.5f;
    nation->mResources[kResMana] = 12.0f;
    nation->mResources[kResHappiness] = 79.9f;
    // Credits are a field of their own outside mResources, yet end up in the same kind of text.
    nation->mCredits = 25000;
    mHud->ShowResources(*nation);
    const std::pair<const char*, const char*> expected[] = {{"stnT", "1,234"}, {"wodT", "999"},   {"fodT", "-1,500"},
                                                            {"gldT", "1,000,000"}, {"popT", "0"}, {"mnsT", "12"},
                                                            {"creT", "25,000"}, {"hapT", "79"}};
    for (const auto& [id, text] : expected)
    {
        const int32_t code = (id[0] << 24) | (id[1] << 16) | (id[2] << 8) | id[3];
        char shown[32] = {};
        dynamic_cast<WTextBox*>(mHud->FindChildByID(code))->GetText(shown, sizeof shown);
        EXPECT_STREQ(shown, text) << id;
    }

    struct Case
    {
        int32_t state;
        bool infoShown;
    };
    // The rows run on one HUD in order. Running hides the box before the failed login, so that row
    // proves the box is shown again and not merely left over.
    const Case cases[] = {{CVeskDomain::kConnecting, true}, {CVeskDomain::kLoading, true},
                          {CVeskDomain::kRunning, false},   {CVeskDomain::kLoginFailed, true},
                          {CVeskDomain::kRunning, false}};
    for (const Case& c : cases)
    {
        mHud->ShowLoadingState(c.state);
        EXPECT_EQ(Shown("nfoG"), c.infoShown) << c.state;
    }
}

TEST_F(CDomainHudTest, PanelCodesActAndOpenersOfMissingDialogsOnlySaySo)
{
    // Counts occurrences of a text, moving on by one character after each find so that overlapping
    // ones count too.
    auto count = [](const std::string& text, const std::string& what) {
        size_t found = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++found;
        return found;
    };
    struct Case
    {
        const char* code;
        bool menuBefore;
        bool menuAfter;
        bool saysNotBuilt;
    };
    // DMNU flips the menu from either state, while the other codes leave it as it was and put no
    // dialog on the stack here.
    const Case cases[] = {
        {"DMNU", false, true, false}, {"DMNU", true, false, false}, {"UUPG", true, true, false},
        {"RESO", false, false, false}, {"MANP", false, false, false}, {"BLDS", false, false, false},
        {"zzzz", true, true, false},
    };
    for (const Case& c : cases)
    {
        mHud->ShowMainMenu(c.menuBefore);
        // The log keeps growing over the cases, so only the difference between the counts before
        // and after the command belongs to this code.
        const std::string before = dialogtest::ReadLog();
        const std::string line = std::string("Domain dialog '") + c.code + "' not built yet";
        uint32_t code = static_cast<uint32_t>((c.code[0] << 24) | (c.code[1] << 16) | (c.code[2] << 8) | c.code[3]);
        mHud->HandleCommand(CDomainHud::kCmdCode, &code);
        EXPECT_EQ(Shown("mnuC"), c.menuAfter) << c.code;
        EXPECT_EQ(count(dialogtest::ReadLog(), line) - count(before, line), c.saysNotBuilt ? 1u : 0u) << c.code;
        EXPECT_EQ(mHud->DialogCount(), 0u);
    }
    // A 1051 without its code is refused.
    mHud->HandleCommand(CDomainHud::kCmdCode, nullptr);
}

TEST_F(CDomainHudTest, PointerTestCountsOnlyShownInteractiveParts)
{
    struct Case
    {
        float x;
        float y;
        bool territoryPanel;
        bool over;
    };
    // The last two rows use the same point: it counts only while the territory panel is shown, so
    // a hidden widget must not catch the pointer.
    const Case cases[] = {
        {100, 10, false, true},  // the top bar
        {400, 300, false, false}, // the open map
        {600, 100, false, false}, // where the hidden territory panel would be
        {600, 100, true, true},
    };
    for (const Case& c : cases)
    {
        mHud->ShowTerritoryPanel(c.territoryPanel);
        EXPECT_EQ(mHud->TestPointer(c.x, c.y), c.over) << c.x << "," << c.y;
    }
}

TEST_F(CDomainHudTest, OnlyADialogOpenedOverNoneSlidesDownFromOneFirstPaneHigher)
{
    // Builds a dialog laid out at y 120 whose first child is 50 high, the two numbers that the
    // start of the slide comes from.
    auto laidOut = [this] {
        CountedDialog* dialog = NewDialog();
        dialog->SetRect(100.0f, 120.0f, 200.0f, 150.0f);
        auto* const first = new WGraphic2D(dialog);
        first->SetRect(0.0f, 0.0f, 200.0f, 50.0f);
        return dialog;
    };
    CountedDialog* first = laidOut();
    mHud->OpenDialog(first);
    ASSERT_NE(first->GetAnimator(), nullptr);
    // The slide starts one pane height above the laid-out place: 120 - 50 = 70.
    EXPECT_FLOAT_EQ(first->GetYf(), 70.0f);
    {
        // The slide takes its time down into the laid-out place.
        ScopedGlobal<float> delta{gDeltaTime};
        // Five steps of 0.1 make half a second, enough to finish the slide. The guard restores the
        // frame time when the block ends.
        gDeltaTime = 0.1f;
        for (int i = 0; i < 5; ++i)
            first->GetAnimator()->Update();
    }
    EXPECT_FLOAT_EQ(first->GetYf(), 120.0f);

    CountedDialog* pushed = laidOut();
    mHud->ShowDialog(pushed, false);
    // A dialog pushed over another gets no animator and stands at its place at once.
    EXPECT_EQ(pushed->GetAnimator(), nullptr);
    EXPECT_FLOAT_EQ(pushed->GetYf(), 120.0f);

    CountedDialog* replacing = laidOut();
    // Replacing counts as opening over something, even though the earlier dialogs are closed by
    // this same call.
    mHud->OpenDialog(replacing);
    EXPECT_EQ(replacing->GetAnimator(), nullptr);
    EXPECT_FLOAT_EQ(replacing->GetYf(), 120.0f);
}

TEST_F(CDomainHudTest, TheNationsNameAndFlagShowOnTheHud)
{
    // The flag cloth: 64 x 128, white.
    SpaWriter cloth(3);
    // Four bytes of 255 per pixel, 64 * 128 * 4 = 32768 in all, give opaque white.
    cloth.AddSingleImageFrame(2, 64, 128, std::vector<uint8_t>(64 * 128 * 4, 255));
    std::filesystem::create_directories("flags");
    ASSERT_TRUE(cloth.Save("flags/flag_swap_2.spa"));
    auto nation = std::make_unique<NationInfo>();
    // Seven characters are the six letters and the terminator.
    std::copy_n(u"Avalon", 7, nation->mName);
    // The nation has to be in place before the second HUD is made and loaded, since the name and
    // flag are taken over during that. It is put back right after the load.
    NationInfo* const saved = std::exchange(gpCurrNationRef, nation.get());
    // A second HUD takes over the HUD pointers; the test's own is the HUD again for the fixture's
    // tear-down, also when an assertion ends the test early.
    const ScopedGlobal<IDomainHud*> ownHud{gDomainHud};
    const ScopedGlobal<IDomainHudTournament*> ownTournamentHud{gDomainHudTournament};
    // Declared after the two guards and therefore destroyed before them: the HUD's destructor runs
    // first, and then the guards restore the pointers to the fixture's HUD.
    const auto hud = std::make_unique<CDomainHud>(nullptr);
    WMenuScreen::LoadScreen(CDomainHud::kLayout, mHarness.GetRoot(), hud.get(), false);
    gpCurrNationRef = saved;
    char name[32] = {};
    dynamic_cast<WTextBox*>(hud->FindChildByID(WFourCC("nnme")))->GetText(name, sizeof name);
    EXPECT_STREQ(name, "Avalon");
    auto* const flag = dynamic_cast<WSprite*>(hud->FindChildByID(WFourCC("flag")));
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(flag->GetImage(), nullptr) << "the sprite owns the composed flag";
    ASSERT_GE(flag->GetImage()->GetFrameCount(), 1);
    const WPixmap* const picture = flag->GetImage()->GetFramePixmap(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 64);
    EXPECT_EQ(picture->GetHeight(), 128);
}

TEST_F(CDomainHudTest, OptionsAndHelpOpenOnTheStack)
{
    // The options and help screens load their layouts when opened, so the files and their folders
    // must exist before the commands are sent.
    for (const auto& [path, bytes] : OptionsLayoutFiles())
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
    }
    for (const auto& [path, bytes] : CommunityLayoutFiles())
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
    }
    mHud->ShowMainMenu(true);
    uint32_t code = WFourCC("optS");
    mHud->HandleCommand(CDomainHud::kCmdCode, &code);
    EXPECT_FALSE(Shown("mnuC")) << "the menu closes first";
    ASSERT_EQ(mHud->DialogCount(), 1u);
    EXPECT_NE(dynamic_cast<COptionsScreen*>(mHud->GetTopDialog()), nullptr);
    // Cancel closes it through the stack.
    mHud->GetTopDialog()->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(mHud->DialogCount(), 0u);

    code = WFourCC("HLPM");
    // The closed options screen has not been deleted yet, as no Update has run, but it no longer
    // counts as open and does not get in the way of the help menu.
    mHud->HandleCommand(CDomainHud::kCmdCode, &code);
    ASSERT_EQ(mHud->DialogCount(), 1u);
    EXPECT_NE(dynamic_cast<CHelpMenu*>(mHud->GetTopDialog()), nullptr);
    mHud->CloseDialogs();
    // Deletes both closed screens within the test.
    mHud->Update();
}

TEST_F(CDomainHudTest, TheHappinessFaceShowsTheFrameOfTheHappiness)
{
    // The fixture's HUD was loaded before this picture existed, so a second HUD is loaded once the
    // file is on disk.
    ASSERT_TRUE(WriterSaveBytes("gui/HUD/happiness.spa", BuildHappinessFaces()));
    const ScopedGlobal<IDomainHud*> ownHud{gDomainHud};
    const ScopedGlobal<IDomainHudTournament*> ownTournamentHud{gDomainHudTournament};
    const auto hud = std::make_unique<CDomainHud>(nullptr);
    WMenuScreen::LoadScreen(CDomainHud::kLayout, mHarness.GetRoot(), hud.get(), false);
    auto* const face = dynamic_cast<WSpriteSet*>(hud->FindChildByID(WFourCC("hapi")));
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->GetImage(), nullptr);
    ASSERT_EQ(face->GetImage()->GetFrameCount(), 5);
    for (const auto& [happiness, frame] : {std::pair{100.0f, 0}, {85.0f, 1}, {75.0f, 2}, {65.0f, 3}, {10.0f, 4}})
    {
        hud->SetHappiness(happiness);
        // Each change must leave exactly one sprite in the set; a face added on top of the old one
        // would make the count grow.
        ASSERT_EQ(face->GetCount(), 1);
        EXPECT_EQ(face->GetSprite(0)->GetFrame(), frame) << happiness;
    }
}
