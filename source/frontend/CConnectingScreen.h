#pragma once
// The modal progress screen through which the front end talks to the login server. A caller sets
// gConnectState to a start state and calls Run with a title key; the screen sends the state's
// request through gCLoginNetIO, watches the result flags it lends to the login client once a
// frame, re-sends on silence, shows every error itself and ends with one result:
//   900 success, 901 failure or cancel, 911 the server named another realm (already stored in
//   gUserInfo), 100 the updater was started and the program must quit.
// Main thread only: the login client sets the flags from its per-frame update.
//
// Schedule (frame time gDeltaTime): the version check is re-sent whenever more than 1.0 s passed
// without an answer, five sends in all, then "Cannot Connect"; every other request is re-sent
// after more than 20 s of silence, five sends in all, then "Retry Exceeded".
//
// Beyond the bare request machine: the stage is defined (kStageVersion) while the version is
// checked; an ok flag that arrives while no data request is in progress is cleared so it never
// hides a later answer; "nation does not exist" outside nation creation ends with 901 and a realm
// change outside the login check ends with 911 (neither leaves the screen idling); the lent flags
// and realm word are taken back from the login client when the screen goes.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/frontend/CMsgDialog.h"

#include <array>
#include <cstdint>

class WFillBar;

// The request machine's state; callers set it before CConnectingScreen::Run.
extern int32_t gConnectState;
// The nation table's record that the delete request (state 27) names; -1 while none is chosen.
// A delete with an index outside the table's records fails with "$Error.Delete Nation Fail".
extern int32_t gDeleteNationIndex;

class CConnectingScreen : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/front_end/scr_connecting";
    static constexpr uint32_t kTitleTextId = 'titl';
    static constexpr uint32_t kProgressBarId = 'pbid';
    static constexpr int kTitleSize = 128;
    static constexpr int16_t kErrorEvent = 3040;

    // Results of Run.
    static constexpr int32_t kResultOk = 900;
    static constexpr int32_t kResultFailed = 901;
    static constexpr int32_t kResultRealmChanged = 911;
    static constexpr int32_t kResultQuit = 100;
    static constexpr int32_t kResultNoAccount = 2100; // handled inside Run, never returned

    // Start states the callers use.
    static constexpr int32_t kStateIdle = 0;
    static constexpr int32_t kStateHalted = 1;
    static constexpr int32_t kStateLogin = 4;
    static constexpr int32_t kStateRelogin = 6;
    static constexpr int32_t kStateQuizAnswer = 9;
    static constexpr int32_t kStateAccountInfo = 15;
    static constexpr int32_t kStateUpdateAccount = 18;
    static constexpr int32_t kStateNationList = 21;
    static constexpr int32_t kStateCreateNation = 24;
    static constexpr int32_t kStateDeleteNation = 27;
    static constexpr int32_t kStateRealmList = 30;
    static constexpr int32_t kStateCardList = 33;
    static constexpr int32_t kStateVersionCheck = 39;

    // The request in progress. kStageVersion marks the version check (no stage of its own).
    static constexpr int32_t kStageVersion = -1;

    static constexpr float kVersionRetrySeconds = 1.0f;
    static constexpr float kRequestRetrySeconds = 20.0f;
    static constexpr float kFirstWaitSeconds = 1.0f;
    static constexpr int32_t kMaxSends = 5;

    // The result flags, in the order CheckResults tests them.
    enum Flag : int
    {
        kFlagOk,
        kFlagRequestFailed,
        kFlagCannotConnect,
        kFlagLoginAccepted,
        kFlagFollowUp,
        kFlagLoginFailed,
        kFlagLoginStopped,
        kFlagInvalidAccountA,
        kFlagInvalidAccountB,
        kFlagBlockedA,
        kFlagBlockedB,
        kFlagBlockedC,
        kFlagAlreadyLoggedIn,
        kFlagNationCreated,
        kFlagNationNameExists,
        kFlagNationTooNew,
        kFlagNoSuchNation,
        kFlagVersionAccepted,
        kFlagVersionMismatch,
        kFlagCount
    };

    // Runs a new screen modally on the application's screen manager with the title key (cut to
    // 127 characters); `restartProgress` starts the bar from 0, else it continues from the last
    // screen's value. Result as above; 2100 becomes 901 after a fresh login screen was asked for.
    static int32_t Run(const char* titleKey, bool restartProgress);

    explicit CConnectingScreen(WGraphicGroup* superGroup);
    // Takes the lent flags and realm word back from the login client.
    ~CConnectingScreen() override;

    void OnScreenLoaded(ScreenData* data) override;
    // 902 from a child ends the screen with 901; every other command is ignored.
    int HandleCommand(int command, void* ioParam) override;
    // One step of the request machine, then the screen's own update.
    void Update() override;

    // 0 nothing decided; 1 go on waiting; 2 success; 3 failure (shown); 4 no such nation;
    // 5 realm change; 6 the updater runs.
    int CheckResults();
    // 0 keep waiting (or re-send); 3 gave up (shown).
    int CheckRetry();

    void SetTitle(const char* titleKey);
    int32_t GetStage() const { return mStage; }
    int32_t GetRetryCount() const { return mRetryCount; }
    int32_t GetRealmWord() const { return mRealmWord; }
    // The result the screen reported, 0 while none.
    int32_t GetResult() const { return mResult; }
    uint8_t* GetFlag(Flag flag) { return &mFlags[flag]; }

    // The progress (0..1) the next screen starts from when it does not restart.
    static float sSavedProgress;

protected:
    // Seams for the tests: the message dialog, the updater start and the end of the screen.
    virtual int32_t ShowMessage(const char* subject, const char* body, const char* button1, int32_t command1,
                                const char* button2 = "", int32_t command2 = 0);
    // Starts "VeskPatcher" of the installation folder with "arg1" and "arg2"; false when it fails.
    virtual bool StartUpdater();
    // Reports the result to the super commander (ends the modal run).
    virtual void End(int32_t result);

private:
    // Waiting states: after the first second, choose the stage and send in the same frame.
    void Wait();
    void Send();
    void CheckState(bool isCreateCheck);
    // "Cannot Connect" after a lost connection or too many version checks; ends with 901.
    void ConnectionFailure();
    // state 1, the error cue, the message; 3.
    int ShowError(const char* body, const char* button = "$Common.OK");
    void LendFlags(bool lend);

    char mTitle[kTitleSize] = {};
    std::array<uint8_t, kFlagCount> mFlags = {};
    int32_t mRealmWord = 0;
    int32_t mStage = kStageVersion;
    float mWaitTimer = 0.0f;
    int32_t mRetryCount = 0;
    float mRetryTimer = 0.0f;
    int32_t mAnswer = 0; // the quiz answer sent with 5007
    int32_t mResult = 0;
    WFillBar* mProgressBar = nullptr; // 'pbid', owned by the screen's group
    float mProgress = 0.0f;           // 0..1, creeps toward 1 while the screen waits
    CMsgDialog mMsgDialog;
};
