#include "source/frontend/CFromGameScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CFrontEnd.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"

namespace
{
struct ReconnectStep
{
    int32_t mState;
    const char* mTitleKey;
    bool mRestartProgress;
};

constexpr ReconnectStep kSteps[] = {
    {CConnectingScreen::kStateVersionCheck, "$Loading.Reconnecting", true},
    {CConnectingScreen::kStateRelogin, "$Loading.Reconnecting", false},
    {CConnectingScreen::kStateNationList, "$Loading.Requesting Nation Info", false},
    {CConnectingScreen::kStateCardList, "$Loading.Requesting Card Info", false},
};
} // namespace

CFromGameScreen::CFromGameScreen(WGraphicGroup* superGroup) : WMenuScreen(superGroup)
{
    WASSERT_TEXT(gUserInfo != nullptr, "gUserInfo != NULL");
    if (gUserInfo)
        gUserInfo->mLoginOrigin = 0;
    gConnectState = 0;
}

CFromGameScreen::~CFromGameScreen() = default;

int CFromGameScreen::HandleInputEvent(int, WInputEventData)
{
    return 1;
}

int32_t CFromGameScreen::RunConnecting(int32_t state, const char* titleKey, bool restartProgress)
{
    gConnectState = state;
    return CConnectingScreen::Run(titleKey, restartProgress);
}

bool CFromGameScreen::Reconnect()
{
    for (const ReconnectStep& step : kSteps)
        if (RunConnecting(step.mState, step.mTitleKey, step.mRestartProgress) == CConnectingScreen::kResultFailed)
            return false;
    return true;
}

void CFromGameScreen::ShowFreshLoginScreen()
{
    DeleteLoginClient();
    int32_t code = kScreenMain;
    // Up the chain to the front end, which replaces this screen once this update returns.
    HandleCommand(kCmdShowScreen, &code);
}

void CFromGameScreen::Update()
{
    // A game entered without a login (the editor from the login screen) has no account to log
    // in again: a login with empty fields would only be refused by the server.
    if (mPending != 0 && !HoldsCredentials(gUserInfo))
    {
        mPending = 0;
        LogMessage("Return from game: no account kept, back to the login screen\n");
        ShowFreshLoginScreen();
        return;
    }
    if (!gCLoginNetIO)
        gCLoginNetIO = new CLoginNetIOClient(gGameSettings ? gGameSettings->mLoginServerIP : "",
                                             gGameSettings ? gGameSettings->mLanguage : "");
    mDelay -= gDeltaTime;
    if (mDelay > 0.0f || mPending == 0)
    {
        WMenuScreen::Update();
        return;
    }
    mPending = 0;
    int32_t code = kScreenNationManagement;
    const bool connected = Reconnect();
    // The connecting runs are modal: the front end may have been asked to go meanwhile, and then
    // shows nothing more.
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    if (app != nullptr && app->IsModeSwitchPending())
        return;
    if (!connected)
    {
        ShowFreshLoginScreen();
        return;
    }
    if (gFrontEnd)
        gFrontEnd->HandleCommand(kCmdShowScreen, &code);
}
