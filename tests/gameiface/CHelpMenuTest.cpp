/*
 * Drives the help menu and the help pages through real modal runs and checks what comes out of
 * them: the addresses opened, the global tips switch, the scroll position and the log. The fixture
 * writes the layouts and a small language file into the working directory and swaps the link
 * opener for a recorder. Run queues the modal call and the test's steps on the harness and then
 * plays the script, so the steps act while the screen is up and have to close it themselves. What
 * a test needs afterwards is copied out of the steps into locals.
 */
#include "source/gameiface/CHelpMenu.h"
#include "source/gameiface/CHelpScreen.h"

#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "platform/win32/Win32Shell.h"
#include "source/game/CTutorialTips.h"
#include "source/gameiface/HelpScreenSeam.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/CommunityLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <string>
#include <vector>

namespace
{
// Global because the opener is a plain function and cannot reach the fixture; SetUp empties it so
// that no test sees another's addresses.
std::vector<std::string> gOpened;

bool RecordLink(const std::string& address)
{
    gOpened.push_back(address);
    return true;
}

class HelpTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (IsSkipped())
            return;
        gOpened.clear();
        win32::SetLinkOpener(&RecordLink);
        // The tips switch is global and outlives a test, so its state is kept here for TearDown to
        // put back.
        mTipsWereOn = gTutorialTips.IsEnabled();
        std::filesystem::create_directories("gui/hud");
        ASSERT_TRUE(WriterSaveBytes(CHelpMenu::kLayout, BuildHelpMenuLayout()));
        std::filesystem::create_directories("Language/English");
        LangFileWriter gui;
        gui.BeginNamespace("Common");
        gui.BeginNamespace("Help");
        // Each value ends in its own key, so a recorded address tells which key was looked up.
        for (const char* key : {"EULA Link", "FAQ Link", "Forum Link", "TOS Link"})
            gui.AddItem(key, std::string("https://help.test/") + key);
        gui.EndNamespace();
        gui.EndNamespace();
        ASSERT_TRUE(gui.Save("Language/English/Gui.lang"));
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
    }
    void TearDown() override
    {
        win32::SetLinkOpener(nullptr);
        gTutorialTips.SetEnabled(mTipsWereOn);
        DialogTest::TearDown();
    }
    // Runs `layout` as `screen` modally and plays `steps` once it is up; the run's result.
    int32_t Run(const char* layout, WMenuScreen* screen, const std::function<void()>& steps)
    {
        // Stays -1 unless the modal call returns, so a run that never ended cannot pass for a real
        // result.
        int32_t result = -1;
        // ShowModal returns once the screen has ended; the steps queued below run while this call
        // is still inside it.
        mHarness.Do([&] { result = mManager.ShowModal(layout, screen, kNoScreenID); });
        mHarness.Wait(2);
        mHarness.Do(steps);
        EXPECT_TRUE(mHarness.RunScript());
        return result;
    }

    bool mTipsWereOn = true;
};
} // namespace

TEST_F(HelpTest, LinkAndChapterButtonsOpenWhatTheirCodesName)
{
    std::filesystem::create_directories("manual");
    // Of the two chapters clicked below, BATL finds its file here and BGNR has none.
    ASSERT_TRUE(WriteWholeFile("manual/3 - battle.pdf", std::string("%PDF")));
    Run(CHelpMenu::kLayout, new CHelpMenu(nullptr), [&] {
        // Codes of four characters; the shorter names are padded with a space, as in 'FAQ ' and
        // 'TOS '.
        for (const int32_t id : {'FAQ ', 'TOS ', 'EULA', 'FRUM', 'BATL', 'BGNR'})
            mHarness.ClickById(id);
        mHarness.ClickById('bbtn');
    });
    const std::string battle = "file://" + (std::filesystem::current_path() / "manual" / "3 - battle.pdf").string();
    // In the order of the clicks: six codes leave five addresses.
    const std::vector<std::string> expected = {"https://help.test/FAQ Link", "https://help.test/TOS Link",
                                               "https://help.test/EULA Link", "https://help.test/Forum Link", battle};
    EXPECT_EQ(gOpened, expected) << "the beginners' chapter is missing: nothing opens for it";
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);

    // Codes without their trailing space, and codes of the other kind, do nothing.
    CHelpMenu menu(nullptr);
    // Drops the five addresses of the run above, so that anything found below comes from the
    // direct commands.
    gOpened.clear();
    for (const auto& [command, code] : std::vector<std::pair<int, int32_t>>{
             {CHelpMenu::kCommandLink, 'FAQ\0'}, {CHelpMenu::kCommandLink, 'BATL'}, {CHelpMenu::kCommandChapter, 'EULA'}})
    {
        // The command takes its code by pointer, hence a local copy that can be written to.
        int32_t value = code;
        menu.HandleCommand(command, &value);
    }
    EXPECT_TRUE(gOpened.empty());
    EXPECT_EQ(CHelpMenu::LinkKey('TOS '), std::string("$Gui.Common.Help.TOS Link"));
    // An unknown code yields a null pointer, not an empty key.
    EXPECT_EQ(CHelpMenu::LinkKey('TOS\0'), nullptr);
}

TEST_F(HelpTest, PagesScrollOnlyWhenTallerThanTheirViewAndOkEndsWithCancel)
{
    struct Case
    {
        int16_t contentHeight;
        bool slider;
        int32_t maximum;
    };
    // The view is 200 high: content of 200 just fits and needs no bar, while 520 leaves 520 - 200
    // = 320 to scroll.
    for (const Case c : {Case{150, false, 0}, Case{200, false, 0}, Case{520, true, 320}})
    {
        ASSERT_TRUE(WriterSaveBytes("gui/hud/page.slb", BuildHelpPageLayout(c.contentHeight)));
        // The page is used inside the steps alone; the checks after Run read the copies taken
        // there.
        auto* page = new CHelpScreen(nullptr);
        bool sliderShown = false;
        int32_t maximum = -1;
        const int32_t result = Run("gui/hud/page.slb", page, [&] {
            sliderShown = page->GetSlider() != nullptr;
            maximum = page->GetSlider() ? page->GetSlider()->GetMaximum() : 0;
            const auto* area = dynamic_cast<WGraphic2D*>(page->FindChildByID('said'));
            EXPECT_EQ(area != nullptr && area->IsVisible(), c.slider) << c.contentHeight;
            mHarness.ClickById('okbt');
        });
        EXPECT_EQ(sliderShown, c.slider) << c.contentHeight;
        EXPECT_EQ(maximum, c.maximum) << c.contentHeight;
        EXPECT_EQ(result, WMenuScreen::kCmdCancel) << c.contentHeight;
    }
}

TEST_F(HelpTest, TheCheckBoxSwitchesTheTipsAtOnce)
{
    ASSERT_TRUE(WriterSaveBytes("gui/hud/page.slb", BuildHelpPageLayout(100)));
    // Set before the page is created, since the box has to show the state it finds.
    gTutorialTips.SetEnabled(false);
    auto* page = new CHelpScreen(nullptr);
    int32_t shownChecked = -1;
    std::vector<bool> states;
    Run("gui/hud/page.slb", page, [&] {
        shownChecked = dynamic_cast<WControl*>(page->FindChildByID('dont'))->GetValue();
        // Sent straight to the page with no OK in between: the switch must change with the command
        // itself, first on, then off.
        page->HandleCommand(CHelpScreen::kCommandToggle, nullptr);
        states.push_back(gTutorialTips.IsEnabled());
        page->HandleCommand(CHelpScreen::kCommandToggle, nullptr);
        states.push_back(gTutorialTips.IsEnabled());
        mHarness.ClickById('okbt');
    });
    EXPECT_EQ(shownChecked, 1) << "tips off show the box checked";
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(HelpTest, APageWithoutItsLayoutIsNotPushed)
{
    PushHelpScreen("gui/hud/no_such_tip.slb");
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);
    EXPECT_NE(dialogtest::ReadLog().find("its layout is missing"), std::string::npos);
}

// A tall page follows its scroll bar wherever the bar is set, its ends included.
TEST_F(HelpTest, ATallPageFollowsItsScrollBar)
{
    ASSERT_TRUE(WriterSaveBytes("gui/hud/page.slb", BuildHelpPageLayout(520)));
    auto* page = new CHelpScreen(nullptr);
    Run("gui/hud/page.slb", page, [&] {
        WControl* bar = page->GetSlider();
        auto* view = dynamic_cast<WScrollView*>(page->FindChildByID('svid'));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(view, nullptr);
        // Measured instead of taken as 0; the offset falls from here by the bar's value.
        const float top = view->GetScrollOffsetY();
        struct Case
        {
            int32_t set;
            int32_t value;
        };
        // The range for this page is 0 to 320, so 1000 ends at 320 and -50 at 0, and the view must
        // follow the limited value, not the one asked for.
        for (const Case c : {Case{100, 100}, Case{1000, 320}, Case{-50, 0}, Case{320, 320}})
        {
            bar->SetValue(c.set);
            EXPECT_EQ(bar->GetValue(), c.value) << c.set;
            EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), top - static_cast<float>(c.value)) << c.set;
        }
        mHarness.ClickById('okbt');
    });
}
