/*
 * Checks how CVeskApp turns command numbers into mode switches, quitting and web links, and that
 * its per-cycle work applies the detail settings. Factories make ProbeMode objects that write
 * their life cycle into gEvents, and CaptureLink collects addresses in gLinks, so a test clears
 * the list it needs, sends commands and compares. Code placed in gCycleAction runs inside the
 * mode's own Update, which is how a test asks for a switch while the mode is still in use. The
 * modes, settings, nation and opener are global, so scoped guards and clean-up code restore them.
 */
#include "source/game/CVeskApp.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/game/CGameMessageBox.h"
#include "source/game/CVeskGame.h"
#include "platform/win32/Win32Shell.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/ProgramListsGuard.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LangFileWriter.h"

#include "corvalib/Crypto/WMD5.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScopedTextDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> gEvents;   // what the probe modes saw, in order
std::vector<std::string> gLinks;    // the web addresses opened
// What the current probe mode does in its next cycle (then forgets), with the application.
std::function<void(CVeskApp&)> gCycleAction;
// A probe mode's command that runs one modal frame.
constexpr int kModalCommand = 5000;

class ProbeMode final : public CVeskGame
{
public:
    explicit ProbeMode(std::string name) : mName(std::move(name)) { gEvents.push_back("make " + mName); }
    ~ProbeMode() override { gEvents.push_back("delete " + mName); }
    void SetUp() override
    {
        // The suffix appears if SetUp runs before gVeskGame points at the new mode, and the exact
        // comparison of events then fails.
        gEvents.push_back("set up " + mName + (gVeskGame == this ? "" : " (not gVeskGame)"));
    }
    void TearDown() override { gEvents.push_back("tear down " + mName); }
    const std::string& GetName() const { return mName; }
    void Update() override
    {
        // The action is taken out before it runs because it may store a new one in gCycleAction,
        // as the modal case does; run in place, it would overwrite the function being executed. A
        // moved-from std::function has no specified content, hence the explicit null.
        auto action = std::move(gCycleAction);
        gCycleAction = nullptr;
        if (action)
            action(App());
    }
    int HandleCommand(int command, void* ioParam) override
    {
        if (command != kModalCommand)
            return CVeskGame::HandleCommand(command, ioParam);
        // Runs a whole frame from inside a command, which nests a second call into this mode
        // within the first.
        App().Update();
        // Still uses this object after the nested frame, which works only because a switch
        // requested in that frame has not deleted the mode yet.
        gEvents.push_back(std::string("modal run returns, ") + (gVeskGame == this ? "mode there" : "mode gone") +
                          (App().IsModeSwitchPending() ? ", switch pending" : ""));
        return 0;
    }
    // The cast holds for modes that the application made, since it is then their super commander.
    // A ProbeMode built on its own must not reach this, so its Update must not be given an action.
    CVeskApp& App() const { return *static_cast<CVeskApp*>(GetSuperCommander()); }

private:
    std::string mName;
};

// Returning true reports the address as opened, so no browser is started.
bool CaptureLink(const std::string& address)
{
    gLinks.push_back(address);
    return true;
}

class CVeskAppCommandTest : public testing::Test
{
protected:
    ScopedGlobal<bool> mAppDone{gAppDone}; // a command may quit
    ProgramListsGuard mLists;              // the front end makes the map list
    ScopedFrontEndState mFrontEndState;    // the front end is started and stopped
    ScopedLoadCallback mLoadCallback;     // mode switches set the audio's
    ScopedGlobal<NationInfo*> mNation{gpCurrNationRef}; // the editor plays the first nation
    void SetUp() override
    {
        // The factories are set on the class and outlive the fixture, which is why TearDown clears
        // them. A factory hands over a new object that the application deletes when the mode is
        // replaced or killed.
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kDomain, [] { return static_cast<CVeskGame*>(new ProbeMode("domain")); });
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle, [] { return static_cast<CVeskGame*>(new ProbeMode("battle")); });
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kEditor, [] { return static_cast<CVeskGame*>(new ProbeMode("editor")); });
        win32::SetLinkOpener(CaptureLink);
        gLinks.clear();
        // As the application's set-up leaves it: the working folder is searched.
        WFile::AddSearchDir("./", false);
        // The nation table's card holdings need the card table, which set-up makes.
        gCardList = new CCardList;
    }
    void TearDown() override
    {
        // The front end and the mode go first, while the card table and the factories still exist.
        mApp.KillFrontEnd(false);
        mApp.KillGameMode();
        delete gCardList;
        gCardList = nullptr;
        for (const auto kind : {CVeskApp::GameModeKind::kDomain, CVeskApp::GameModeKind::kBattle,
                                CVeskApp::GameModeKind::kEditor})
            CVeskApp::SetGameModeFactory(kind, nullptr);
        win32::SetLinkOpener(nullptr);
        // An action that never ran may refer to local variables of the test that has just ended.
        gCycleAction = nullptr;
    }

    // Both a missing mode and one that is not a probe give "none".
    std::string CurrentMode() const
    {
        const auto* probe = dynamic_cast<const ProbeMode*>(gVeskGame);
        return probe ? probe->GetName() : "none";
    }

    CVeskApp mApp;
};
} // namespace

TEST_F(CVeskAppCommandTest, ModeCommandsSwitchModesTearingTheOldOneDownFirst)
{
    struct Step
    {
        int mCommand;
        const char* mMode;                   // current mode afterwards
        std::vector<std::string> mEvents;    // what the modes saw
    };
    // The steps share one application, so each starts from the mode the step before left. That is
    // why the second 1052 first tears down the battle mode.
    const Step steps[] = {
        {1052, "domain", {"make domain", "set up domain"}},
        {1053, "battle", {"tear down domain", "delete domain", "make battle", "set up battle"}},
        {1052, "domain", {"tear down battle", "delete battle", "make domain", "set up domain"}},
        {1054, "editor", {"tear down domain", "delete domain", "make editor", "set up editor"}},
        {901, "none", {"tear down editor", "delete editor"}},
    };
    for (const Step& step : steps)
    {
        gEvents.clear();
        EXPECT_EQ(mApp.HandleCommand(step.mCommand, nullptr), 0);
        EXPECT_EQ(CurrentMode(), step.mMode) << "after " << step.mCommand;
        EXPECT_EQ(gEvents, step.mEvents) << "after " << step.mCommand;
        // After 901 there is no mode to check, so the input target and super commander are
        // compared only for the other steps.
        if (gVeskGame)
        {
            EXPECT_EQ(gTargetCommander, gVeskGame) << "the new mode takes the input";
            EXPECT_EQ(gVeskGame->GetSuperCommander(), &mApp);
        }
    }
    EXPECT_FALSE(gAppDone) << "901 in a mode goes back to the front end, it does not quit";
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Killing front end if necessary.\nKilling old game mode.\nCreating domain mode.\n"
                       "Setting up domain mode.\nDone setting up domain mode!\n"),
              std::string::npos);
    EXPECT_NE(gFrontEnd, nullptr) << "901 in a mode starts the front end";
    // The front end's own files are not laid out here: only the switching must not assert.
    EXPECT_EQ(log.find("== NULL"), std::string::npos) << log;
    // This is read after the editor has been left through 901, so the nation chosen for it stays
    // chosen.
    EXPECT_EQ(gpCurrNationRef, &GetNationTable().mNations[0]) << "the editor plays the first nation";
}

// A switch asked for inside a call into the mode waits for the outermost call to return.
TEST_F(CVeskAppCommandTest, SwitchesInsideACallIntoTheModeWaitForItsEnd)
{
    // Called right after the request, while the cycle is still running, so it records the state
    // before the switch is carried out.
    const auto stillThere = [](CVeskApp& app, const char* what) {
        gEvents.push_back(std::string(what) + (gVeskGame ? ", mode there" : ", mode gone") +
                          (app.IsModeSwitchPending() ? ", switch pending" : ""));
    };
    struct Case
    {
        const char* mName;
        std::function<void(CVeskApp&)> mCycle;
        const char* mMode;                // current mode afterwards
        bool mFrontEnd;                   // the front end runs afterwards
        bool mQuit;
        std::vector<std::string> mEvents;
    };
    const Case cases[] = {
        {"901 from the cycle",
         [&](CVeskApp& app) {
             app.HandleCommand(CVeskApp::kCommandBack, nullptr);
             stillThere(app, "901");
         },
         "none", true, false, {"901, mode there, switch pending", "tear down domain", "delete domain"}},
        {"901 from a modal run inside a command",
         [&](CVeskApp&) {
             // The request comes from deep inside: the application's Update calls the mode, whose
             // action sends kModalCommand, whose frame calls the mode's Update again, and only
             // there is 901 sent. The modal run must return with the mode alive before anything is
             // torn down.
             gCycleAction = [&](CVeskApp& app) { app.HandleCommand(CVeskApp::kCommandBack, nullptr); };
             gVeskGame->HandleCommand(kModalCommand, nullptr);
         },
         "none", true, false,
         {"modal run returns, mode there, switch pending", "tear down domain", "delete domain"}},
        {"the front end from a client poll",
         [&](CVeskApp& app) {
             // Goes around the command handler to show that StartFrontEnd itself puts off the
             // removal of a running mode.
             app.StartFrontEnd();
             stillThere(app, "poll");
         },
         "none", true, false, {"poll, mode there, switch pending", "tear down domain", "delete domain"}},
        {"a later mode replaces an earlier one",
         [&](CVeskApp& app) {
             // Only the last request is carried out: no "make editor" appears between the removal
             // of the domain mode and the making of the battle mode.
             app.HandleCommand(CVeskApp::kCommandEditorMode, nullptr);
             app.HandleCommand(CVeskApp::kCommandBattleMode, nullptr);
             stillThere(app, "1054 1053");
         },
         "battle", false, false,
         {"1054 1053, mode there, switch pending", "tear down domain", "delete domain", "make battle",
          "set up battle"}},
        {"quit then 1052",
         [&](CVeskApp& app) {
             // Once quitting has been asked for, the pending switch is dropped and not carried
             // out. The domain mode is neither torn down nor made again, although the switch
             // counts as pending during the cycle.
             app.HandleCommand(CVeskApp::kCommandQuit, nullptr);
             app.HandleCommand(CVeskApp::kCommandDomainMode, nullptr);
             stillThere(app, "100 1052");
         },
         "domain", false, true, {"100 1052, mode there, switch pending"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Undoes what the case before left behind. A quit flag or front end still present would
        // otherwise be taken for a result of this case.
        gAppDone = false;
        mApp.KillFrontEnd(false);
        mApp.HandleCommand(CVeskApp::kCommandDomainMode, nullptr);
        ASSERT_EQ(CurrentMode(), "domain");
        // Cleared after the domain mode is made, so that the events start with the cycle itself.
        gEvents.clear();
        gCycleAction = c.mCycle;
        // One cycle runs the action and, once the call into the mode has returned, the switch it
        // asked for.
        mApp.Update();
        EXPECT_EQ(gEvents, c.mEvents);
        EXPECT_EQ(CurrentMode(), c.mMode);
        EXPECT_EQ(gFrontEnd != nullptr, c.mFrontEnd);
        EXPECT_EQ(gAppDone, c.mQuit);
        EXPECT_FALSE(mApp.IsModeSwitchPending());
        // The mode left standing goes once, and only once.
        gEvents.clear();
        const std::string mode = CurrentMode();
        // The second call must find nothing left: a mode deleted twice would add its events twice,
        // and cases that end without a mode expect none at all.
        mApp.KillGameMode();
        mApp.KillGameMode();
        const std::vector<std::string> once =
            mode == "none" ? std::vector<std::string>{}
                           : std::vector<std::string>{"tear down " + mode, "delete " + mode};
        EXPECT_EQ(gEvents, once);
    }
}

// The same 901 that returns from a mode to the front end ends the application when no mode is
// running.
TEST_F(CVeskAppCommandTest, BackWithoutAModeQuits)
{
    EXPECT_EQ(mApp.HandleCommand(901, nullptr), 0);
    EXPECT_TRUE(gAppDone);
}

TEST_F(CVeskAppCommandTest, QuitEndsTheApplication)
{
    EXPECT_EQ(mApp.HandleCommand(100, nullptr), 0);
    EXPECT_TRUE(gAppDone);
}

TEST_F(CVeskAppCommandTest, AnUnhandledCancelQuits)
{
    WInputEventData cancel;
    cancel.mCode = kNavCancel;
    // Neither a mode nor the front end has been started here, so the cancel reaches the
    // application itself, which quits and answers 1.
    EXPECT_EQ(mApp.HandleInputEvent(kInputNavigation, cancel), 1);
    EXPECT_TRUE(gAppDone);
}

TEST_F(CVeskAppCommandTest, SeamsLogWhatIsNotBuiltAndChangeNothing)
{
    // Without its factory a battle mode cannot be made: the command still returns 0 and logs the
    // reason, and gVeskGame stays null.
    CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle, nullptr);
    EXPECT_EQ(mApp.HandleCommand(1053, nullptr), 0);
    EXPECT_EQ(gVeskGame, nullptr);
    EXPECT_EQ(mApp.HandleCommand(1059, nullptr), 0);
    EXPECT_EQ(mApp.HandleCommand(4242, nullptr), 0) << "other commands find no super commander";
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Battle mode not built yet\n"), std::string::npos);
    EXPECT_FALSE(gAppDone);
}

TEST(CVeskGame, PauseLevelOwnershipAndTheMessageBoxPause)
{
    {
        // The mode registers itself in gVeskGame when it is built and takes itself out when the
        // block ends, without an application being involved.
        ProbeMode mode("probe");
        EXPECT_EQ(gVeskGame, &mode);
        EXPECT_FALSE(mode.IsPaused());
        mode.SetPauseLevel(2);
        EXPECT_EQ(mode.GetPauseLevel(), 2);
        EXPECT_TRUE(mode.IsPaused());
        mode.ClearPauseLevel();
        EXPECT_FALSE(mode.IsPaused());
        CVeskGame::FlashWindow(); // no window: nothing to flash, nothing breaks

        CGameMessageBox messageBox;
        // Opening the box raises the level from 0 to 1, and closing it brings the level back to 0.
        messageBox.OnModal(true);
        EXPECT_EQ(mode.GetPauseLevel(), 1) << "a box that pauses holds the mode at level 1";
        messageBox.OnModal(false);
        EXPECT_EQ(mode.GetPauseLevel(), 0);
    }
    EXPECT_EQ(gVeskGame, nullptr);
    CGameMessageBox messageBox;
    messageBox.OnModal(true); // no mode: nothing to pause
}

namespace
{
class CVeskAppLinkTest : public CVeskAppCommandTest
{
protected:
    ScopedTextDatabase mTexts;
    void SetUp() override
    {
        CVeskAppCommandTest::SetUp();
        gLinks.clear();
        LangFileWriter general;
        general.BeginNamespace("Links");
        general.AddItem("Report Bug", "https://example.test/bugs");
        general.AddItem("Vesk Store", "https://example.test/store");
        // The part between # signs is a placeholder that the digest replaces; the whole text is
        // appended to the store address.
        general.AddItem("Auto-Login", "?n=#nation#&p=#password#");
        general.EndNamespace();
        std::filesystem::create_directories("Language/English");
        ASSERT_TRUE(general.Save("Language/English/General.lang"));
        // The database outlives a test: the texts above are loaded by the first test that needs them.
        if (gTextDatabase.FindLanguage("English") == nullptr)
            gTextDatabase.LoadLanguages("Language", "*");
        ASSERT_NE(gTextDatabase.SetLanguage("English"), nullptr);
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so a test that never made a user needs no special
        // care.
        delete gUserInfo;
        gUserInfo = nullptr;
        CVeskAppCommandTest::TearDown();
    }

    static std::string Digest(const std::string& text)
    {
        // An MD5 digest is 16 bytes, so its hex form takes 32 characters and the terminator makes
        // 33.
        char digest[33];
        return MD5HexDigest(text.data(), static_cast<int64_t>(text.size()), digest);
    }
};
} // namespace

TEST_F(CVeskAppLinkTest, LinksCarryTheUpperCasedDigestsOnlyForALoggedInUser)
{
    mApp.HandleCommand(1055, nullptr);
    gUserInfo = new UserInfo;
    std::u16string name = u"Ann";
    // Copies the three letters without a terminator, so the digest of "ANN" comes out only if the
    // rest of the field is already zero.
    std::copy(name.begin(), name.end(), gUserInfo->mAccountName);
    mApp.HandleCommand(1056, nullptr); // no password yet
    std::u16string password = u"s3cret";
    std::copy(password.begin(), password.end(), gUserInfo->mPassword);
    mApp.HandleCommand(1056, nullptr);
    mApp.HandleCommand(1057, nullptr);

    // The digests are of the upper-cased texts: "Ann" counts as "ANN" and "s3cret" as "S3CRET".
    const std::string parameters = "?n=" + Digest("ANN") + "&p=" + Digest("S3CRET");
    // In order: the bug page before anyone is logged in, the plain store while the password is
    // missing, then the store with both digests from 1056 and from 1057.
    const std::vector<std::string> expected = {
        "https://example.test/bugs",
        "https://example.test/store",
        "https://example.test/store" + parameters,
        "https://example.test/store" + parameters,
    };
    EXPECT_EQ(gLinks, expected);

    const std::string log = ReadLog();
    EXPECT_EQ(log.find("example.test"), std::string::npos) << "no link is logged";
    EXPECT_EQ(log.find(Digest("S3CRET")), std::string::npos);
}

// The auto-login digest never becomes a process argument, which every local user can read in
// the process list: the opener gets a page only the player can read that forwards to the link.
TEST_F(CVeskAppLinkTest, AutoLoginLinkReachesTheOpenerThroughAPrivatePage)
{
    // A stand-in opener first on PATH records its arguments and the page it was given.
    const std::filesystem::path folder = std::filesystem::current_path();
    ASSERT_TRUE(WriteWholeFile("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > opener_args.txt\n"
                                           "page=\"${1#file://}\"\nstat -c %a \"$page\" > page_mode.txt\n"
                                           "cat \"$page\" > page.txt\n"));
    std::filesystem::permissions("xdg-open", std::filesystem::perms::owner_all);
    const char* const oldPath = std::getenv("PATH");
    // Copied into strings before setenv, which may invalidate the pointer that getenv returned.
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    const char* const oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = oldRuntime != nullptr ? oldRuntime : "";
    // Coming first, the test's folder wins over an installed opener; the old path stays behind it
    // because the script itself needs stat and cat.
    setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
    std::filesystem::create_directory("runtime");
    std::filesystem::permissions("runtime", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    // Takes CaptureLink out, so that the link travels the platform's own way to the program on
    // PATH.
    win32::SetLinkOpener(nullptr);

    gUserInfo = new UserInfo;
    // The lengths include the terminator: three letters and a zero make 4, six characters and a
    // zero make 7.
    std::copy_n(u"Ann", 4, gUserInfo->mAccountName);
    std::copy_n(u"s3cret", 7, gUserInfo->mPassword);
    mApp.HandleCommand(1056, nullptr);
    std::string page;
    // The opener runs as a process of its own, so the test polls for the end of the page, at most
    // 500 times 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && (page.find("</html>") == std::string::npos); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        page = ReadWholeFile("page.txt");
    }
    const std::string args = ReadWholeFile("opener_args.txt");
    const std::string mode = ReadWholeFile("page_mode.txt");

    // The environment is restored before the checks, and an XDG_RUNTIME_DIR that was not set is
    // removed again, since an empty value is not the same as none.
    win32::SetLinkOpener(CaptureLink);
    setenv("PATH", savedPath.c_str(), 1);
    if (oldRuntime != nullptr)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");

    const std::string digest = Digest("S3CRET");
    EXPECT_EQ(args.rfind("file://" + (folder / "runtime").string() + "/", 0), 0U) << args;
    EXPECT_EQ(args.find(digest), std::string::npos) << "no argument holds the digest";
    EXPECT_EQ(args.find("example.test"), std::string::npos);
    // Inside the page the & between the parameters has to be written as &amp;, so the text
    // searched for differs from the bare address.
    EXPECT_NE(page.find("https://example.test/store?n=" + Digest("ANN") + "&amp;p=" + digest), std::string::npos)
        << page;
    // 600 lets only the owner read and write the page; the line break comes from stat.
    EXPECT_EQ(mode, "600\n");
}

TEST(CVeskAppPerCycle, AdjustLODSetsBothDetailFactorsOnlyWhenOn)
{
    ScopedGlobal<float> lodFactor(gLodFactor);
    ScopedGlobal<float> detailScale(gDetailScale);
    CVeskApp app;
    gGameSettings = new CGameSettings;
    gGameSettings->SetDefaults();
    // The bias is a percentage: 150 gives a factor of 1.5, which is then multiplied by
    // gPerformanceScale.
    gGameSettings->mAdjustLODbias = 150;

    gGameSettings->mAdjustLOD = false;
    // Both factors start from a marker value, so finding 7 again after PerCycle shows that nothing
    // was written while the setting is off.
    gLodFactor = 7.0f;
    gDetailScale = 7.0f;
    app.PerCycle();
    EXPECT_EQ(gLodFactor, 7.0f);
    EXPECT_EQ(gDetailScale, 7.0f);

    gGameSettings->mAdjustLOD = true;
    app.PerCycle();
    // The first factor is the result of a multiplication and is compared with tolerance; the
    // second must be exactly the same value as the first.
    EXPECT_FLOAT_EQ(gLodFactor, 1.5f * gPerformanceScale);
    EXPECT_EQ(gDetailScale, gLodFactor);

    delete gGameSettings;
    gGameSettings = nullptr;
}
