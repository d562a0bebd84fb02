/*
 * Checks when a tutorial tip opens its screen, what is remembered in the tips file, and when
 * nothing happens at all. The fixture connects a CTutorialTips to a FakeTipHost, which logs the
 * calls it gets in order, so a test can compare both the result of ShowTip and the traffic behind
 * it. ShowTip hands back the fake's 900 when a screen ran and 0 when none did. SetUser has to come
 * before a tip can show, and it also decides which user and nation folder the file belongs to.
 */
#include "source/game/CTutorialTips.h"
#include "tests/game/PerUserFolderFixture.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what the tips ask of the application; answers every screen with 900.
class FakeTipHost final : public CTipScreenHost
{
public:
    explicit FakeTipHost(CTutorialTips& tips) : mTips(tips) {}

    int RunTipScreen(const std::string& layoutName) override
    {
        mCalls.push_back("run " + layoutName);
        // A tip asked for while one shows is dropped.
        mNestedResult = mTips.ShowTip("nested");
        // Read after the nested request, so it also shows that dropping that request did not clear
        // the state of the tip still on screen.
        mShowingDuringScreen = mTips.IsShowing();
        return 900;
    }
    void OnTipOpening() override { mCalls.push_back("open"); }
    void OnTipClosed() override { mCalls.push_back("close"); }

    CTutorialTips& mTips;
    std::vector<std::string> mCalls;
    // -1 is neither of the results ShowTip gives in these tests, so a value left at -1 means that
    // the screen never ran.
    int mNestedResult = -1;
    bool mShowingDuringScreen = false;
};

class CTutorialTipsTest : public PerUserFolderFixture
{
protected:
    void SetUp() override
    {
        PerUserFolderFixture::SetUp();
        mTips.SetScreenHost(&mHost);
    }

    std::filesystem::path TipsFile(const char* user, const char* nation) const
    {
        return mFolder / user / nation / "tips.ini";
    }

    // rfind with position 0 tests for a prefix, so only the screen runs count: "open", "run ..."
    // and "close" together give 1.
    int Shows() const
    {
        int runs = 0;
        for (const std::string& call : mHost.mCalls)
            runs += call.rfind("run ", 0) == 0 ? 1 : 0;
        return runs;
    }

    // Has to stay above mHost, whose initializer binds a reference to it.
    CTutorialTips mTips;
    FakeTipHost mHost{mTips};
};
} // namespace

TEST_F(CTutorialTipsTest, AShownTipIsStoredLowerCaseAndNotShownAgain)
{
    mTips.SetUser(u"anna", u"North");
    EXPECT_EQ(mTips.ShowTip("HOME"), 900);
    const std::vector<std::string> expected = {"open", "run gui/HUD/scr_tip_home.slb", "close"};
    // Three calls and no more: the nested request left no trace, and the opening and closing
    // notices enclose the run.
    EXPECT_EQ(mHost.mCalls, expected);
    EXPECT_EQ(mHost.mNestedResult, 0);
    EXPECT_TRUE(mHost.mShowingDuringScreen);
    EXPECT_FALSE(mTips.IsShowing());
    EXPECT_EQ(ReadWholeFile(TipsFile("anna", "North")), "home\r\n");
    EXPECT_NE(ReadLog().find("Opening tutorial popup: home\n"), std::string::npos);

    // Both spellings come down to the stored "home", so neither opens a screen again.
    EXPECT_EQ(mTips.ShowTip("home"), 0);
    EXPECT_EQ(mTips.ShowTip("Home"), 0);
    EXPECT_EQ(Shows(), 1);

    // Names are written in ascending order.
    mTips.ShowTip("build");
    EXPECT_EQ(ReadWholeFile(TipsFile("anna", "North")), "build\r\nhome\r\n");
}

TEST_F(CTutorialTipsTest, FollowUpTipsWaitForTheBattleTip)
{
    mTips.SetUser(u"anna", u"North");
    // A follow-up asked for too early is not remembered either. No file appears, and the same
    // names still show once "battle" has been shown.
    EXPECT_EQ(mTips.ShowTip("post_battle"), 0);
    EXPECT_EQ(mTips.ShowTip("battle2"), 0);
    EXPECT_EQ(Shows(), 0);
    EXPECT_FALSE(std::filesystem::exists(TipsFile("anna", "North")));

    EXPECT_EQ(mTips.ShowTip("battle"), 900);
    EXPECT_EQ(mTips.ShowTip("post_battle"), 900);
    EXPECT_EQ(mTips.ShowTip("battle2"), 900);
    EXPECT_EQ(Shows(), 3);
    EXPECT_EQ(ReadWholeFile(TipsFile("anna", "North")), "battle\r\nbattle2\r\npost_battle\r\n");
}

TEST_F(CTutorialTipsTest, DisabledInAnyCaseSwitchesTipsOff)
{
    for (const char* word : {"Disabled", "DISABLE", "disabled"})
    {
        // The file is in place before SetUser names its folder, with the flag on the first line,
        // then a blank line and the names.
        ASSERT_TRUE(WriteWholeFile(TipsFile("anna", "North"), std::string(word) + "\r\n\r\nhome\r\n"));
        mTips.SetUser(u"anna", u"North");
        EXPECT_FALSE(mTips.IsEnabled()) << word;
        // "quest" is not among the stored names, so the 0 can come only from the flag.
        EXPECT_EQ(mTips.ShowTip("quest"), 0) << word;
    }
    EXPECT_EQ(Shows(), 0);
}

TEST_F(CTutorialTipsTest, SwitchingNeedsAFileAndWritesTheFlagFirst)
{
    mTips.SetUser(u"anna", u"North");
    // Without a file nothing changes.
    mTips.SetEnabled(false);
    EXPECT_TRUE(mTips.IsEnabled());
    EXPECT_FALSE(std::filesystem::exists(TipsFile("anna", "North")));

    // Showing a tip creates the file, which gives the next SetEnabled something to change.
    mTips.ShowTip("home");
    mTips.SetEnabled(false);
    EXPECT_FALSE(mTips.IsEnabled());
    EXPECT_EQ(ReadWholeFile(TipsFile("anna", "North")), "disabled\r\n\r\nhome\r\n");
    // Refused while tips are off and not stored: the file written after switching on again holds
    // "home" alone.
    EXPECT_EQ(mTips.ShowTip("build"), 0);

    mTips.SetEnabled(true);
    EXPECT_EQ(ReadWholeFile(TipsFile("anna", "North")), "home\r\n");
}

TEST_F(CTutorialTipsTest, TwoNationsOfOneUserKeepSeparateFiles)
{
    mTips.SetUser(u"anna", u"North");
    mTips.ShowTip("home");
    mTips.SetUser(u"anna", u"South");
    // What North has seen does not count for South, and the later "quest" reaches only South's
    // file.
    EXPECT_EQ(mTips.ShowTip("home"), 900);
    mTips.ShowTip("quest");
    EXPECT_EQ(ReadWholeFile(TipsFile("anna", "North")), "home\r\n");
    EXPECT_EQ(ReadWholeFile(TipsFile("anna", "South")), "home\r\nquest\r\n");
}

TEST_F(CTutorialTipsTest, WithoutNamesOrScreenNothingShows)
{
    // Each step supplies what the one before lacked: first no names at all, then a user without a
    // nation, then both names but no screen host.
    EXPECT_EQ(mTips.ShowTip("home"), 0);
    mTips.SetUser(u"anna", u"");
    EXPECT_EQ(mTips.ShowTip("home"), 0);
    mTips.SetUser(u"anna", u"North");
    mTips.SetScreenHost(nullptr);
    EXPECT_EQ(mTips.ShowTip("home"), 0);
    EXPECT_EQ(Shows(), 0);
    // A tip that could not be shown for want of a host is not marked as seen.
    EXPECT_FALSE(std::filesystem::exists(TipsFile("anna", "North")));
}

TEST_F(CTutorialTipsTest, AnUnsafeNameWritesNothing)
{
    // The last name needs its length given, because the literal alone would end at the embedded
    // zero and become a plain "x".
    const std::u16string unsafe[] = {u"../../evil", u"a/b", u"a\\b", u".hidden", u"..", std::u16string(u"x\0y", 3)};
    for (const std::u16string& name : unsafe)
    {
        for (const bool asNation : {true, false})
        {
            // Each name is tried once as the nation and once as the user, with a valid partner, so
            // both parts of the path are tested.
            asNation ? mTips.SetUser(u"anna", name) : mTips.SetUser(name, u"North");
            // The tip shows, but is not remembered: it shows again.
            EXPECT_EQ(mTips.ShowTip("home"), 900);
            EXPECT_EQ(mTips.ShowTip("home"), 900);
        }
    }
    // "../../evil" below the per-user folder would still land inside the test's folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::current_path()))
    {
        if (entry.path().filename() == "tips.ini")
            ADD_FAILURE() << "written: " << entry.path();
    }
    // The valid user's folder is not created either when only the nation is refused.
    EXPECT_FALSE(std::filesystem::exists(mFolder / "anna"));
    // Six names in two places give 12 messages. ShowTip runs twice per round, so a message per tip
    // would give 24; the refusal is logged once for each SetUser.
    EXPECT_EQ(CountOf(ReadLog(), "cannot name a folder"), std::size(unsafe) * 2);
}
