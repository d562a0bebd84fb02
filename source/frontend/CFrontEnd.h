#pragma once
// The front end's controller (gFrontEnd): runs between start-up and a game mode and again after
// one. It sits in the chain of command between the application (its super commander) and the
// application's screen manager (its sub-commander): every command a front-end screen does not
// consume climbs to it, and 1051 with a four-character screen code becomes a screen change. Once
// a frame it services the login client, keeps the front-end music playing and quits when no
// screen is left. It owns the front end's block archive, the screen list, the event mapsets and
// the god and flag lists while it runs. Main thread only.
//
// Made by CVeskApp::StartFrontEnd (which calls Start right after making the application its super
// commander) and deleted by CVeskApp::KillFrontEnd (after Stop).
//
// A screen replaced through 1051 is taken off the display at once but deleted only at the
// controller's next Update, Stop or destruction: a screen may send 1051 from inside its own
// handler (or update) and go on running until that returns. The nation creation screens and the
// card screen ('NNAT', 'CHCI', 'CHGD', 'CUFG', 'CMGT') open over the screen below instead: it
// leaves the display at once and gives up its widgets at the next Update; their 901 closes them
// (retired as above) and brings it back, rebuilt.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>
#include <vector>

class CGameMessageBox;
class WMenuScreen;
class WScreenManager;

// Screen codes: first character in the high byte.
constexpr int32_t kScreenLegal = 'LEGL';
constexpr int32_t kScreenLogin = 'LGIN';
constexpr int32_t kScreenMain = 'MAIN'; // the login screen again (same layout as 'LGIN')
constexpr int32_t kScreenEula = 'EULA';
constexpr int32_t kScreenFromGame = 'FGWT';
constexpr int32_t kScreenNationManagement = 'NMGT';
constexpr int32_t kScreenNewNation = 'NNAT';
constexpr int32_t kScreenChangeCity = 'CHCI';
constexpr int32_t kScreenChangeGod = 'CHGD';
constexpr int32_t kScreenCustomizeFlag = 'CUFG';
constexpr int32_t kScreenCardManagement = 'CMGT';
constexpr int32_t kScreenOptions = 'OPTN';
constexpr int32_t kScreenCredits = 'CRED';
constexpr int32_t kScreenCreateAccount = 'CTAC'; // web links, no screen
constexpr int32_t kScreenEditAccount = 'EDAC';
constexpr int32_t kScreenWebsite = 'WEBS';

class CFrontEnd : public WCommander, public WCycleUpdater
{
public:
    static constexpr int kCmdQuit = 100;
    static constexpr int kCmdBack = 901;
    static constexpr int kCmdOpenCode = 905;   // the screen manager opens a code's layout
    static constexpr int kCmdShowScreen = 1051; // ioParam: const int32_t* screen code

    static constexpr const char* kBlockFile = "blockfiles/frontend.blk";
    static constexpr const char* kScreenList = "gui/front_end/screen_list.slb";
    static constexpr const char* kOptionsLayout = "gui/front_end/scr_options.slb";
    static constexpr const char* kCreditsLayout = "gui/front_end/scr_credits.slb";

    // Stores itself in gFrontEnd. Without arguments it works with the application's screen
    // manager and message-box manager; tests may hand in their own (not owned).
    explicit CFrontEnd(WScreenManager* screenManager = nullptr, CGameMessageBox* messageBoxes = nullptr);
    // Clears gFrontEnd; deletes screens still waiting for deletion.
    ~CFrontEnd() override;

    // Once, right after construction and after the application became the super commander:
    // takes over the screen manager, loads the archive, the screen list and the lists, and shows
    // the first screen ('LEGL', 'LGIN' or, on every later start of the run, 'FGWT'). An archive,
    // screen list or login layout that is present but refused ends the program after naming it
    // (QuitForDamagedFile); missing ones change nothing.
    void Start();
    // Just before deletion: closes every screen, frees what Start loaded and waits for the alert
    // download (CAlertDownload::Join); `fadeMusic` fades the music out over 3 seconds.
    void Stop(bool fadeMusic);

    // Passes every event to the commander base unchanged.
    int HandleInputEvent(int type, WInputEventData data) override;
    // 100 and 901 on the legal splash open the login screen; 1051 changes the screen; the rest
    // goes up to the application.
    int HandleCommand(int command, void* ioParam) override;

    // A message box with a subject (at most 255 bytes kept) and a body, without buttons.
    virtual void ShowMessage(const char* subject, const char* body);
    // The managers given at construction, else the application's (null without one).
    virtual CGameMessageBox* GetMessageBoxManager() const;
    virtual WScreenManager* GetScreenManager() const;

    // Once a frame: deletes replaced screens, services the login client, quits (100) when no
    // screen is current, restarts the front-end music when none plays.
    void Update() override;

    // Makes `screen` (owned from here; null for a plain screen) the current screen for `code`,
    // replacing the current one, whose deletion is deferred (see above). The screen shown, null
    // without a screen manager.
    WMenuScreen* ChangeScreen(int32_t code, WMenuScreen* screen);
    // Deletes the replaced screens now. Only where none of them can be running.
    void DeleteRetiredScreens();
    // Opens `screen` (owned from here) for `code` over the current screen, which is kept below.
    WMenuScreen* PushScreen(int32_t code, WMenuScreen* screen);
    // Closes the screen PushScreen opened last and brings back the one below, rebuilt. False
    // when the current screen was not opened by PushScreen.
    bool PopPushedScreen();
    int GetScreensBelowCount() const { return static_cast<int>(mScreensBelow.size()); }
    int GetRetiredScreenCount() const { return static_cast<int>(mRetiredScreens.size()); }

private:
    int HandleShowScreen(void* ioParam);
    // Takes a screen off the display and out of the chain of command.
    void Detach(WMenuScreen* screen);
    // Retires every screen kept below (a replace ends the pushed screens' road).
    void RetireScreensBelow();

    WScreenManager* mScreenManager = nullptr;     // not owned; null: the application's
    CGameMessageBox* mMessageBoxes = nullptr;     // not owned; null: the application's
    std::vector<WMenuScreen*> mRetiredScreens;    // replaced, off the display, not yet deleted
    std::vector<WMenuScreen*> mScreensBelow;      // owned; under the pushed screens, bottom first
    std::vector<WMenuScreen*> mPushedScreens;     // the screen shown over each of mScreensBelow
    std::vector<WMenuScreen*> mScreensToClear;    // below, still holding their widgets
};

// The front end, null while it does not run (defined with the application).
extern CFrontEnd* gFrontEnd;

// Program-wide front-end state; outlives each CFrontEnd.
extern int32_t gFrontEndState;  // 1 while the legal splash is the front end's screen, else 2
extern uint8_t gLegalShown;     // 1 once the legal splash was opened
extern int32_t gFrontEndStarts; // 0 before the first Start, then 1
