/*
 * Runs one exchange with the login server behind a modal dialog with a progress bar, and returns
 * how it ended. Update steps a state machine held in gConnectState: a waiting state leads to a
 * send state, which issues the request and moves to a checking state. The login client reports by
 * setting bytes in mFlags, which the screen lends it for its lifetime, and CheckResults turns
 * those bytes into a small result code. That code either ends the screen through End, keeps it
 * waiting or lets CheckRetry send again. The starting state has to be in gConnectState before the
 * dialog runs, since Run does not choose it.
 */
#include "source/frontend/CConnectingScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Process.h"
#include "source/frontend/CFrontEnd.h"
#include "source/game/CVeskApp.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

// Current step of the exchange. It is global and outlives the screens, so a value left by one
// screen is what the next one starts from unless it is set anew.
int32_t gConnectState = 0;
// Index into the nation table of the record to delete; -1 fails the range check in Send, so
// nothing is deleted by default.
int32_t gDeleteNationIndex = -1;
float CConnectingScreen::sSavedProgress = 0.0f;

namespace
{
// Each flag and the login client's result it is lent for.
constexpr std::array<LoginResult, CConnectingScreen::kFlagCount> kLentFor = {
    LoginResult::Done,            LoginResult::Failed,          LoginResult::CannotConnect,
    LoginResult::LoginComplete,   LoginResult::Quiz,            LoginResult::LoginFailed,
    LoginResult::LoginStopped,    LoginResult::InvalidAccountA, LoginResult::InvalidAccountB,
    LoginResult::BlockedA,        LoginResult::BlockedB,        LoginResult::BlockedC,
    LoginResult::AlreadyLoggedIn, LoginResult::NationCreated,   LoginResult::NationNameUsed,
    LoginResult::NationTooNew,    LoginResult::NoSuchNation,    LoginResult::VersionAccepted,
    LoginResult::UpdateNeeded,
};

constexpr int32_t kStageLogin = 0;
constexpr int32_t kStageRelogin = 1;
constexpr int32_t kStageQuiz = 2;
constexpr int32_t kStageFirstData = 4; // stages 4..10 are data requests
constexpr int32_t kStageCardList = 10;

// The send state of each stage (stage 3 has none).
int32_t SendStateOf(int32_t stage)
{
    // From stage 4 on, the send states lie three apart: stage 6 gives 16 + 2 * 3 = 22. The waiting
    // state is one lower, here 21. Both switches and the cases in Update must agree when a stage
    // is added.
    switch (stage)
    {
    case kStageLogin: return 5;
    case kStageRelogin: return 7;
    case kStageQuiz: return 10;
    case kStageFirstData: return 16;
    case 5: return 19;
    case 6: return 22;
    case 7: return 25;
    case 8: return 28;
    case 9: return 31;
    case kStageCardList: return 34;
    default: return -1;
    }
}

// The stage a waiting state chooses.
int32_t StageOfWaitState(int32_t state)
{
    // Must stay the counterpart of SendStateOf: state 21 gives stage 6, which sends in state 22.
    // Wait relies on this pair to go from waiting to sending.
    switch (state)
    {
    case 4: return kStageLogin;
    case 6: return kStageRelogin;
    case 9: return kStageQuiz;
    case 15: return kStageFirstData;
    case 18: return 5;
    case 21: return 6;
    case 24: return 7;
    case 27: return 8;
    case 30: return 9;
    case 33: return kStageCardList;
    default: return -1;
    }
}

const char* RequestFailText(int32_t stage)
{
    // Null means the stage is not a data request; CheckResults then clears the failure flag
    // instead of showing an error.
    switch (stage)
    {
    case kStageFirstData: return "$Error.Request Data Fail";
    case 5: return "$Error.Update Data fail";
    case 6: return "$Error.Request Nation Fail";
    case 7: return "$Error.New Nation Fail";
    case 8: return "$Error.Delete Nation Fail";
    case 9: return "$Error.Realm Server Fail";
    case kStageCardList: return "$Error.Card List Fail";
    default: return nullptr;
    }
}

// The front end's manager (a test may hand it its own), else the application's.
WScreenManager* AppScreenManager()
{
    if (gFrontEnd != nullptr && gFrontEnd->GetScreenManager() != nullptr)
        return gFrontEnd->GetScreenManager();
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    return app != nullptr ? app->GetScreenManager() : nullptr;
}

void TriggerErrorCue()
{
    WEventMap::TriggerEvent(CConnectingScreen::kErrorEvent, nullptr, nullptr, -1, -1);
}
} // namespace

// Blocks in DoModal until the screen reports a result. kResultNoAccount is dealt with here and
// turned into kResultFailed, so callers do not receive it.
int32_t CConnectingScreen::Run(const char* titleKey, bool restartProgress)
{
    WScreenManager* const manager = AppScreenManager();
    if (manager == nullptr)
    {
        WASSERT_TEXT(false, "screenManager");
        return kResultFailed;
    }
    auto* screen = new CConnectingScreen(nullptr);
    screen->SetTitle(titleKey);
    // Without a restart the bar goes on from where the previous connecting screen left it, so a
    // chain of requests looks like one.
    if (restartProgress)
        sSavedProgress = 0.0f;
    manager->ShowDialog(kLayout, screen, kNoScreenID);
    const int32_t result = manager->DoModal();
    if (result != kResultNoAccount)
        return result;

    // The server no longer knows the account: back to a fresh login screen.
    DeleteUserInfo();
    DeleteLoginClient(PACKET_ID_LOGOUT_INFO);
    if (gFrontEnd != nullptr)
    {
        // The command takes the screen code by pointer, so the local has to live until the call
        // returns.
        int32_t code = kScreenMain;
        gFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    }
    return kResultFailed;
}

CConnectingScreen::CConnectingScreen(WGraphicGroup* superGroup) : WMenuScreen(superGroup)
{
    // Keeps the realm known at the start. CheckResults compares it with gUserInfo later, and a
    // difference means the client has written a new realm here. It is filled before lending, so
    // that the client's value is not overwritten.
    mRealmWord = gUserInfo != nullptr ? gUserInfo->mRealmId : 0;
    LendFlags(true);
}

CConnectingScreen::~CConnectingScreen()
{
    // The login client outlives the screen: no reply may write into a screen that is gone.
    LendFlags(false);
}

void CConnectingScreen::LendFlags(bool lend)
{
    // Only the screen that lent last takes back: a newer screen's flags stay lent.
    static const CConnectingScreen* sLender = nullptr;
    // If screen B is created while A still exists, B is the lender; A's destructor then returns
    // here and B goes on receiving its replies.
    if (!lend && sLender != this)
        return;
    sLender = lend ? this : nullptr;
    if (gCLoginNetIO == nullptr)
    {
        if (lend)
            WASSERT_TEXT(false, "gCLoginNetIO != NULL");
        return;
    }
    // Flag i is paired with entry i of kLentFor, so the table must keep the order of the flag
    // enum. A null pointer withdraws the byte again.
    for (int i = 0; i < kFlagCount; ++i)
        gCLoginNetIO->SetResultByte(kLentFor[static_cast<size_t>(i)], lend ? &mFlags[static_cast<size_t>(i)] : nullptr);
    gCLoginNetIO->SetRealmRedirect(lend ? &mRealmWord : nullptr);
}

void CConnectingScreen::SetTitle(const char* titleKey)
{
    if (titleKey == nullptr)
        titleKey = "";
    std::strncpy(mTitle, titleKey, kTitleSize - 1);
    // strncpy writes no terminator when the key fills the space, so the last byte is set by hand;
    // longer keys are cut.
    mTitle[kTitleSize - 1] = '\0';
}

void CConnectingScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    auto* title = dynamic_cast<WTextBox*>(FindChildByID(static_cast<int>(kTitleTextId)));
    WASSERT_TEXT(title != nullptr, "TitleText");
    if (title != nullptr)
        title->SetTextByKey(mTitle);
    mProgressBar = dynamic_cast<WFillBar*>(FindChildByID(static_cast<int>(kProgressBarId)));
    WASSERT_TEXT(mProgressBar != nullptr, "m_ProgressBar");
    mProgress = sSavedProgress;
    // Progress is a fraction and the bar counts in thousandths: 0.25 shows as 250 of 1000.
    if (mProgressBar != nullptr)
        mProgressBar->SetValues(1000, static_cast<int32_t>(mProgress * 1000.0f), false);
}

int CConnectingScreen::HandleCommand(int command, void* /*ioParam*/)
{
    // Only the report command goes on to the base class, as a cancel that carries kResultOk. Other
    // commands stop here with 0, so they cannot close the dialog halfway through a request.
    if (command == kCmdReport)
    {
        int32_t value = kResultOk;
        return WMenuScreen::HandleCommand(kCmdCancel, &value);
    }
    return 0;
}

// Stores the result before reporting it. A non-zero mResult keeps Update from stepping the state
// machine again.
void CConnectingScreen::End(int32_t result)
{
    mResult = result;
    ReportToSuper(result);
}

int32_t CConnectingScreen::ShowMessage(const char* subject, const char* body, const char* button1, int32_t command1,
                                       const char* button2, int32_t command2)
{
    return mMsgDialog.Show(subject, body, button1, command1, button2, command2);
}

// False makes CheckResults answer 3, so the screen ends as failed rather than as a request to
// quit.
bool CConnectingScreen::StartUpdater()
{
    // The updater lives in the installation folder, which is the working folder; started by its
    // path so neither PATH nor a shell picks another program.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    const std::string program = (folder / "VeskPatcher").string();
    const std::array<std::string, 2> args = {"arg1", "arg2"};
    if (!win32::StartProcessNoWait(program, args))
    {
        LogMessage("The updater %s could not be started\n", program.c_str());
        return false;
    }
    return true;
}

// Takes at most one state of the exchange per call. Once a result is stored, only the base class
// update still runs.
void CConnectingScreen::Update()
{
    if (mResult == 0)
    {
        // The bar creeps toward full while the screen waits; the next screen continues from here.
        mProgress += (1.0f - mProgress) * 0.25f * gDeltaTime;
        if (mProgressBar != nullptr)
            mProgressBar->SetValues(1000, static_cast<int32_t>(mProgress * 1000.0f), true);
        sSavedProgress = mProgress;

        switch (gConnectState)
        {
        case 0:
        case 1:
            break;
        case 2:
            End(kResultOk);
            break;
        case 3:
            End(kResultFailed);
            break;
        // The version check has its own states: 39 starts with fresh counters, 40 sends, also for
        // a repeat, and 41 waits for the answer.
        case 39:
            mRetryCount = 0;
            mRetryTimer = 0.0f;
            [[fallthrough]];
        case 40:
            mStage = kStageVersion;
            if (gCLoginNetIO != nullptr)
                gCLoginNetIO->RequestVersionCheck();
            gConnectState = 41;
            break;
        case 41:
            switch (CheckResults())
            {
            case 1: break;
            case 2: End(kResultOk); break;
            case 3: End(kResultFailed); break;
            case 4: End(kResultFailed); break;
            case 5: End(kResultRealmChanged); break;
            case 6: End(kResultQuit); break;
            default:
                mRetryTimer += gDeltaTime;
                if (mRetryTimer > kVersionRetrySeconds)
                {
                    // State 40 sends again on the next update. It is set before the count is
                    // tested, because ConnectionFailure must be able to replace it with the idle
                    // state.
                    gConnectState = 40;
                    mRetryTimer = 0.0f;
                    // The old count is compared, so kMaxSends is the total number of sends: with
                    // 3, the timeouts see 0, 1 and 2, and the third gives up.
                    if (mRetryCount++ >= kMaxSends - 1)
                        ConnectionFailure();
                }
                break;
            }
            break;
        case 4: case 6: case 9: case 15: case 18: case 21: case 24: case 27: case 30: case 33:
            Wait();
            break;
        case 5: case 7: case 10: case 16: case 19: case 22: case 25: case 28: case 31: case 34:
            Send();
            break;
        case 8:
            CheckState(false);
            break;
        case 11: case 17: case 20: case 23: case 32: case 35:
            CheckState(false);
            break;
        // State 26 follows a create request, the one case where a missing account sends the player
        // back to the login screen.
        case 26:
            CheckState(true);
            break;
        default:
            gConnectState = kStateIdle;
            ShowMessage("$Error.Error", "$Error.Unknown State", "$Common.OK", kResultOk);
            End(kResultFailed);
            break;
        }
    }
    WMenuScreen::Update();
}

// Holds a request back for a moment after the screen opens, then checks the connection, picks the
// stage and sends within the same update.
void CConnectingScreen::Wait()
{
    // Nation list: nothing is asked while the account waits in the login queue.
    if (gConnectState == kStateNationList && gLoginQueued != 0)
        return;
    // Only the first wait of a screen lasts: the timer is never cleared.
    mWaitTimer += gDeltaTime;
    if (mWaitTimer <= kFirstWaitSeconds)
        return;
    // A client without a peer has nobody to ask, so this fails at once instead of going through
    // the retries.
    if (gCLoginNetIO == nullptr || gCLoginNetIO->GetPeerCount() <= 0)
    {
        ConnectionFailure();
        return;
    }
    // The stage has to be set before sending: CheckResults uses it to accept an ok and pick the
    // error text, and CheckRetry uses it to find the state to send from again.
    mStage = StageOfWaitState(gConnectState);
    mRetryCount = 0;
    mRetryTimer = 0.0f;
    gConnectState = SendStateOf(mStage);
    Send();
}

// Issues the request of the current send state and moves on to the state that checks its answer.
// Retries come through here too, so the retry counters are left alone.
void CConnectingScreen::Send()
{
    CLoginNetIOClient* const client = gCLoginNetIO;
    const int32_t state = gConnectState;
    if (client == nullptr)
    {
        WASSERT_TEXT(false, "gCLoginNetIO != NULL");
        ConnectionFailure();
        return;
    }
    switch (state)
    {
    case 5: client->RequestLogin(); gConnectState = 8; break;
    case 7:
        // Again after a game: the login-mode byte goes out as 0 with the re-login flag.
        client->RequestLogin();
        gConnectState = 8;
        break;
    case 10: client->SendQuizAnswer(mAnswer); gConnectState = 11; break;
    case 16: client->RequestAccountInfo(); gConnectState = 17; break;
    case 19: client->UpdateAccountInfo(); gConnectState = 20; break;
    case 22: client->RequestNationList(); gConnectState = 23; break;
    case 25: client->RequestCreateNation(); gConnectState = 26; break;
    case 28:
    {
        const NationTable& table = GetNationTable();
        // The index is global and the table may hold fewer records by now, so it is checked right
        // before use; with 3 records, 0 to 2 pass.
        if (gDeleteNationIndex < 0 || gDeleteNationIndex >= table.mCount)
        {
            LogMessage("Delete nation refused: record %d of %d\n", gDeleteNationIndex, table.mCount);
            ShowError("$Error.Delete Nation Fail");
            End(kResultFailed);
            break;
        }
        client->RequestDeleteNation(table.mNations[gDeleteNationIndex]);
        // Shares the checking state of the nation list. The stage stays 8, so a failure still
        // shows the delete text and a retry returns to state 28, not 22.
        gConnectState = 23;
        break;
    }
    case 31: client->RequestRealmList(); gConnectState = 32; break;
    case 34: client->RequestCardList(); gConnectState = 35; break;
    default: break;
    }
}

// Acts on the code from CheckResults: 1 keeps the screen open, 2 to 6 end it, and 0 means no
// answer yet, which is when the retry timer runs.
void CConnectingScreen::CheckState(bool isCreateCheck)
{
    switch (CheckResults())
    {
    case 1: break;
    case 2: End(kResultOk); break;
    case 3: End(kResultFailed); break;
    case 4:
        // A create answered "no such account" goes back to the login screen; elsewhere (a
        // delete of a nation that is gone) the request failed.
        End(isCreateCheck ? kResultNoAccount : kResultFailed);
        break;
    case 5:
        // A realm change ends the request wherever it arrives, so the caller reconnects.
        End(kResultRealmChanged);
        break;
    case 6: End(kResultQuit); break;
    default:
        if (CheckRetry() != 0)
            End(kResultFailed);
        break;
    }
}

// Shows the error, asks an existing client to connect again and ends the screen as failed. The
// client may be null here, as Send also comes this way without one.
void CConnectingScreen::ConnectionFailure()
{
    gConnectState = kStateIdle;
    TriggerErrorCue();
    ShowMessage("$Error.Error", "$Error.Cannot Connect", "$Common.OK", kResultOk);
    if (gCLoginNetIO != nullptr)
        gCLoginNetIO->Connect();
    End(kResultFailed);
}

// Returns 3, the failed code of CheckResults, so that a check can show its error and return in one
// line. It does not end the screen itself; the caller does.
int CConnectingScreen::ShowError(const char* body, const char* button)
{
    gConnectState = kStateHalted;
    TriggerErrorCue();
    ShowMessage("$Error.Error", body, button, kResultOk);
    return 3;
}

// Returns 0 while the request may still be answered or sent again, and 3 once the sends are used
// up and the player has been told.
int CConnectingScreen::CheckRetry()
{
    mRetryTimer += gDeltaTime;
    if (mRetryTimer <= kRequestRetrySeconds)
        return 0;
    // Going back to the send state makes the next update repeat the request of this stage.
    const int32_t sendState = SendStateOf(mStage);
    if (sendState < 0)
        WASSERT_TEXT(false, "0");
    else
        gConnectState = sendState;
    mRetryTimer = 0.0f;
    // Gives up at the same count as the version check: with kMaxSends at 3, two timeouts send
    // again and the third falls through, where idle replaces the send state just set.
    if (mRetryCount++ <= kMaxSends - 2)
        return 0;
    gConnectState = kStateIdle;
    TriggerErrorCue();
    ShowMessage("$Error.Error", "$Error.Retry Exceeded", "$Common.OK", kResultOk);
    mRetryCount = 0;
    return 3;
}

// Returns 0 for no answer, 1 to go on, 2 for success, 3 for a failure already shown, 4 for a
// nation that does not exist, 5 for a new realm and 6 when the updater was started. The first
// matching flag wins, so the order of the tests is the priority. Flags that end the screen can
// stay set, since the next screen lends its own.
int CConnectingScreen::CheckResults()
{
    auto isSet = [this](Flag flag) { return mFlags[flag] != 0; };

    if (isSet(kFlagOk))
    {
        // An ok counts just for stages 4 to 10: at stage 6 it ends the request, at stage 0 it is
        // cleared and the other flags are looked at.
        if (mStage >= kStageFirstData && mStage <= kStageCardList)
        {
            gConnectState = kStateIdle;
            return 2;
        }
        // An ok that no data request waits for would otherwise hide every later answer.
        mFlags[kFlagOk] = 0;
    }
    if (isSet(kFlagRequestFailed))
    {
        if (const char* text = RequestFailText(mStage))
            return ShowError(text);
        // No data request is running, so the flag is dropped; left set, it would be tested again
        // on every check.
        mFlags[kFlagRequestFailed] = 0;
    }
    if (isSet(kFlagCannotConnect))
        return ShowError("$Error.Cannot Connect");
    if (isSet(kFlagLoginAccepted))
    {
        mFlags[kFlagLoginAccepted] = 0;
        return 2;
    }
    if (isSet(kFlagFollowUp))
    {
        mFlags[kFlagFollowUp] = 0;
        // The login needs a further answer, so the state moves on and 1 keeps the screen open for
        // it.
        gConnectState = kStateQuizAnswer;
        return 1;
    }
    if (isSet(kFlagLoginFailed))
        return ShowError("$Error.Login Failed");
    if (isSet(kFlagLoginStopped))
        return ShowError("$Error.Login Stopped");
    if (isSet(kFlagInvalidAccountA) || isSet(kFlagInvalidAccountB))
    {
        gConnectState = kStateHalted;
        TriggerErrorCue();
        const int32_t answer = ShowMessage("$Error.Error", "$Error.Invalid Account", "$Front End.Login.Create Account",
                                           kResultOk, "$Common.Cancel", kResultFailed);
        // Either button ends this request as failed; the first one also opens the account creation
        // screen.
        if (answer == kResultOk && gFrontEnd != nullptr)
        {
            int32_t code = kScreenCreateAccount;
            gFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
        }
        return 3;
    }
    if (isSet(kFlagBlockedA) || isSet(kFlagBlockedB) || isSet(kFlagBlockedC))
        return ShowError("$Error.Account Blocked", "OK");
    if (isSet(kFlagAlreadyLoggedIn))
        return ShowError("$Error.Already Logged In");
    if (isSet(kFlagNationCreated))
    {
        gConnectState = kStateIdle;
        return 2;
    }
    if (isSet(kFlagNationNameExists))
        return ShowError("$Error.Nation Name Exists");
    if (isSet(kFlagNationTooNew))
    {
        WASSERT_TEXT(gNationTooNew != nullptr, "gNationTooNew");
        const int result = ShowError("$Error.Nation Too New");
        // The record is released here after the message, and the pointer is cleared so that it
        // cannot be deleted twice.
        delete gNationTooNew;
        gNationTooNew = nullptr;
        return result;
    }
    if (isSet(kFlagNoSuchNation))
    {
        gConnectState = kStateHalted;
        TriggerErrorCue();
        LogMessage("ERROR - Delete Nation: Nation does not exist.\n");
        // No message is shown here: the meaning depends on the request, so CheckState decides
        // between a missing account and a plain failure.
        return 4;
    }
    if (isSet(kFlagVersionAccepted))
    {
        mFlags[kFlagVersionAccepted] = 0;
        gConnectState = kStateIdle;
        return 2;
    }
    if (!isSet(kFlagVersionMismatch))
    {
        // Reached when no flag above has returned and there is no version mismatch. An unchanged
        // realm, or no user info to compare with, means there is still no answer.
        if (gUserInfo == nullptr || mRealmWord == gUserInfo->mRealmId)
            return 0;
        gConnectState = kStateHalted;
        // The new realm is stored before the screen ends, so the caller can reconnect with it:
        // opened with realm 2 and redirected to 5, gUserInfo now holds 5.
        gUserInfo->mRealmId = mRealmWord;
        return 5;
    }
    gConnectState = kStateHalted;
    TriggerErrorCue();
    const int32_t answer = ShowMessage("$Front End.Login.Update Needed", "$Front End.Login.Update Needed Message",
                                       "$Front End.Login.Run Patcher", kResultOk, "$Common.Cancel", kResultFailed);
    // Only an updater that really started asks the caller to quit; cancel or a failed start counts
    // as a failed connection.
    if (answer == kResultOk && StartUpdater())
        return 6;
    return 3;
}
