/*
 * Turns screen codes into screen changes and manages how long the screens involved live. Start
 * loads the shared data and sends itself the first code; later codes arrive through HandleCommand,
 * and HandleShowScreen either replaces the current screen, pushes a new one over it, opens a modal
 * layout or follows a web link. Screens taken off the display collect in mRetiredScreens, because
 * their own code may still be on the call stack, and Update deletes them a frame later. Stop
 * closes the screens first and then frees what Start loaded.
 */
#include "source/frontend/CFrontEnd.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WMessageBox.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSound.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CAlertDownload.h"
#include "source/frontend/CCardManagement.h"
#include "source/frontend/CEndUserLAScreen.h"
#include "source/frontend/CFromGameScreen.h"
#include "source/frontend/CLegalScreen.h"
#include "source/frontend/CLoginScreen.h"
#include "source/frontend/COptionsScreen.h"
#include "source/frontend/CChangeCity.h"
#include "source/frontend/CChangeGod.h"
#include "source/frontend/CCustomizeFlag.h"
#include "source/frontend/CNationManagement.h"
#include "source/frontend/CNewNation.h"
#include "source/frontend/FrontEndGlobals.h"
#include "source/game/CGameMessageBox.h"
#include "source/game/CGameSettings.h"
#include "source/game/DamagedInstallation.h"
#include "source/game/CVeskApp.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CMapList.h"

#include <algorithm>
#include <cstring>
#include <string>

int32_t gFrontEndState = 1;
uint8_t gLegalShown = 0;
int32_t gFrontEndStarts = 0;

namespace
{
constexpr float kMusicFadeSeconds = 3.0f;

CVeskApp* GetVeskApp()
{
    return dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
}

// Screen tables name layouts with or without their ".slb".
bool IsLayoutPresent(const char* layout)
{
    std::string name = layout;
    if (name.find('.') == std::string::npos)
        name += ".slb";
    return IsInstalledFilePresent(name.c_str());
}
} // namespace

CFrontEnd::CFrontEnd(WScreenManager* screenManager, CGameMessageBox* messageBoxes)
    : mScreenManager(screenManager), mMessageBoxes(messageBoxes)
{
    gFrontEnd = this;
}

CFrontEnd::~CFrontEnd()
{
    // Screens kept below belong to this object, so they join the retired ones before the deletion.
    // gFrontEnd is cleared last, which lets screen destructors still reach it, and only if it
    // still points here.
    RetireScreensBelow();
    DeleteRetiredScreens();
    if (gFrontEnd == this)
        gFrontEnd = nullptr;
}

WScreenManager* CFrontEnd::GetScreenManager() const
{
    if (mScreenManager)
        return mScreenManager;
    const CVeskApp* app = GetVeskApp();
    return app ? app->GetScreenManager() : nullptr;
}

CGameMessageBox* CFrontEnd::GetMessageBoxManager() const
{
    if (mMessageBoxes)
        return mMessageBoxes;
    const CVeskApp* app = GetVeskApp();
    return app ? app->GetMessageBoxManager() : nullptr;
}

// The order matters: the archive and the screen table must be in place before the first screen is
// shown, since its layout is looked up through that table.
void CFrontEnd::Start()
{
    WScreenManager* screens = GetScreenManager();
    if (screens)
    {
        screens->SetSuperCommander(this);
        screens->CreateBaseGroup();
        screens->CloseAllScreens();
    }
    WEventMap::Clear(true);

    {
        WQuietMissingFiles quiet;
        // Refused, its screens would be empty for ever; missing, the loose folders may hold them.
        if (LoadBlockFile(kBlockFile) != 0 && IsInstalledFilePresent(kBlockFile))
            QuitForDamagedFile(kBlockFile);
    }
    if (screens)
    {
        screens->LoadScreenTable(kScreenList);
        // A table that cannot name the login layout is taken as refused. The presence test keeps a
        // merely missing file from ending the program.
        if (screens->GetScreenResourceName(kScreenLogin) == nullptr && IsInstalledFilePresent(kScreenList))
            QuitForDamagedFile(kScreenList);
    }

    int32_t code = kScreenLegal;
    if ((gGameSettings && gGameSettings->mSkipLegal) || gLegalShown)
    {
        code = kScreenLogin;
        gFrontEndState = 2;
    }
    else
        gFrontEndState = 1;
    // Overrides both choices above. On the first start the counter is 0 and the splash or login
    // screen stands; from the second on it is 1 and the return-from-game screen opens. That screen
    // does not set gFrontEndState itself, so the value chosen above stays in force.
    if (gFrontEndStarts == 1)
        code = kScreenFromGame;
    gFrontEndStarts = 1;
    HandleCommand(kCmdShowScreen, &code);

    if (!gMapList)
        gMapList = new CMapList;
    gMapList->Load();
    LoadGodList();
    LoadFlagList();

    WEventMap::LoadMapSet("gui/em_interface.slb", false);
    WEventMap::LoadMapSet("audio/effects/em_audio_common.slb", false);
}

// Screens are closed and deleted before the archive and the god and flag lists go, so none
// outlives the data it was built from.
void CFrontEnd::Stop(bool fadeMusic)
{
    WEventMap::Clear(true);
    if (WScreenManager* screens = GetScreenManager())
        screens->Shutdown(true);
    // Every screen is closed now, so none of the replaced ones can still be running.
    RetireScreensBelow();
    DeleteRetiredScreens();
    // No alert download outlives the login screens.
    CAlertDownload::Join();
    if (fadeMusic)
        WAudio::StopMusic(kMusicFadeSeconds);
    UnloadBlockFile(kBlockFile);
    FreeGodList();
    FreeFlagList();
}

int CFrontEnd::HandleInputEvent(int type, WInputEventData data)
{
    return WCommander::HandleInputEvent(type, data);
}

int CFrontEnd::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdQuit:
    case kCmdBack:
        // Closing a pushed screen comes before the splash and quit handling, and only 901 does it;
        // 100 skips this step even with a pushed screen open.
        if (command == kCmdBack && PopPushedScreen())
            return 1;
        if (gFrontEndState == 1)
        {
            // The splash usually sends this from its own update: it is retired, not deleted
            // on the spot (ChangeScreen below), where a pop would delete it under its caller.
            int32_t code = kScreenLogin;
            return HandleCommand(kCmdShowScreen, &code);
        }
        return WCommander::HandleCommand(command, ioParam);
    case kCmdOpenCode:
        LogMessage("ASRT: '%s', %s line %d\n", "0", "CFrontEnd", __LINE__);
        return WCommander::HandleCommand(command, ioParam);
    case kCmdShowScreen:
        return HandleShowScreen(ioParam);
    default:
        return WCommander::HandleCommand(command, ioParam);
    }
}

// Expects ioParam to point at an int32_t code and returns 0 for null. Codes handled here still
// climb on as 1051 after the switch, with ioParam unchanged: 'MAIN' goes up as 'MAIN' although the
// screen was shown under 'LGIN'.
int CFrontEnd::HandleShowScreen(void* ioParam)
{
    WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
    if (ioParam == nullptr)
        return 0;
    const int32_t code = *static_cast<const int32_t*>(ioParam);
    WScreenManager* screens = GetScreenManager();
    switch (code)
    {
    case kScreenLegal:
        ChangeScreen(kScreenLegal, new CLegalScreen(nullptr));
        gFrontEndState = 1;
        gLegalShown = 1;
        break;
    case kScreenLogin:
    case kScreenMain:
    {
        WMenuScreen* const login = ChangeScreen(kScreenLogin, new CLoginScreen(nullptr));
        // A refused login layout leaves an empty screen the player cannot leave.
        const char* const layout = screens != nullptr ? screens->GetScreenResourceName(kScreenLogin) : nullptr;
        // Quits only when a screen was shown without layout data although the table names a layout
        // and its file is present.
        if (login != nullptr && login->GetScreenData() == nullptr && layout != nullptr && IsLayoutPresent(layout))
            QuitForDamagedFile(layout);
        gFrontEndState = 2;
        break;
    }
    case kScreenEula:
        ChangeScreen(kScreenEula, new CEndUserLAScreen(nullptr));
        break;
    case kScreenFromGame:
        ChangeScreen(kScreenFromGame, new CFromGameScreen(nullptr));
        break;
    case kScreenNationManagement:
        ChangeScreen(code, new CNationManagement(nullptr));
        break;
    case kScreenNewNation:
        PushScreen(code, new CNewNation(nullptr));
        break;
    case kScreenChangeCity:
        PushScreen(code, new CChangeCity(nullptr));
        break;
    case kScreenChangeGod:
        PushScreen(code, new CChangeGod(nullptr));
        break;
    case kScreenCustomizeFlag:
        PushScreen(code, new CCustomizeFlag(nullptr));
        break;
    case kScreenCardManagement:
        PushScreen(code, new CCardManagement(nullptr));
        break;
    case kScreenOptions:
        // Modal layouts go straight to the manager and enter none of the lists of pushed, kept or
        // retired screens.
        if (screens)
            screens->ShowModal(kOptionsLayout, new COptionsScreen(nullptr), kNoScreenID);
        break;
    case kScreenCredits:
        if (screens)
            screens->ShowModal(kCreditsLayout, nullptr, kNoScreenID);
        break;
    case kScreenCreateAccount:
    case kScreenEditAccount:
    case kScreenWebsite:
        if (CVeskApp* app = GetVeskApp())
        {
            const char* key = code == kScreenCreateAccount ? "$General.Links.Create Account"
                              : code == kScreenEditAccount ? "$General.Links.My Nation"
                                                           : "$General.Links.Homepage";
            app->OpenLocalizedLink(key, "");
        }
        break;
    default:
        // The screen manager opens the code's layout as a plain screen.
        return gTargetCommander ? gTargetCommander->HandleCommand(kCmdOpenCode, ioParam) : 0;
    }
    return WCommander::HandleCommand(kCmdShowScreen, ioParam);
}

// Takes ownership even on failure: without a screen manager the new screen is deleted here.
WMenuScreen* CFrontEnd::ChangeScreen(int32_t code, WMenuScreen* screen)
{
    WScreenManager* screens = GetScreenManager();
    if (!screens)
    {
        delete screen;
        return nullptr;
    }
    WMenuScreen* const old = screens->GetCurrentScreen();
    // Not pushed: the old screen leaves the stack here and is retired below.
    WMenuScreen* const shown = screens->ShowScreenByCode(code, WScreenManager::kModeReplace, nullptr, screen, false,
                                                         kNoScreenID);
    // The manager may hand back the screen that was already current, which must then not be
    // retired. The search below keeps a screen from being listed, and so deleted, twice.
    if (old && old != shown)
    {
        old->OnBeforeDelete();
        Detach(old);
        if (std::find(mRetiredScreens.begin(), mRetiredScreens.end(), old) == mRetiredScreens.end())
            mRetiredScreens.push_back(old);
    }
    RetireScreensBelow();
    return shown;
}

void CFrontEnd::Detach(WMenuScreen* screen)
{
    if (WScreenManager* screens = GetScreenManager())
        screens->RemoveFromBase(screen);
    screen->SetSuperCommander(nullptr);
}

// No Detach is needed here, as PushScreen already detached these screens. With 'NNAT' and 'CHCI'
// pushed over 'NMGT', the kept list holds 'NMGT' and 'NNAT'; 'CHCI' is the current screen, which
// ChangeScreen retires itself, so each is retired once.
void CFrontEnd::RetireScreensBelow()
{
    for (WMenuScreen* below : mScreensBelow)
    {
        below->OnBeforeDelete();
        mRetiredScreens.push_back(below);
    }
    mScreensBelow.clear();
    mPushedScreens.clear();
    mScreensToClear.clear();
}

WMenuScreen* CFrontEnd::PushScreen(int32_t code, WMenuScreen* screen)
{
    WScreenManager* screens = GetScreenManager();
    if (!screens)
    {
        delete screen;
        return nullptr;
    }
    WMenuScreen* const below = screens->GetCurrentScreen();
    if (below)
    {
        // Its handler may be the one running: its widgets go at the next Update, not here.
        below->RememberTarget();
        Detach(below);
    }
    WMenuScreen* const shown = screens->ShowScreenByCode(code, WScreenManager::kModeReplace, nullptr, screen, false,
                                                         kNoScreenID);
    // The kept and pushed lists grow and shrink together, so entry i of mPushedScreens lies over
    // entry i of mScreensBelow. With no screen below nothing is recorded, and 901 will not pop the
    // new one.
    if (below && below != shown)
    {
        mScreensBelow.push_back(below);
        mPushedScreens.push_back(shown);
        mScreensToClear.push_back(below);
    }
    return shown;
}

bool CFrontEnd::PopPushedScreen()
{
    WScreenManager* screens = GetScreenManager();
    // Any other current screen, such as one shown by a replace, leaves the lists alone and lets
    // 901 take its usual road.
    if (!screens || mPushedScreens.empty() || screens->GetCurrentScreen() != mPushedScreens.back())
        return false;
    WMenuScreen* const closing = mPushedScreens.back();
    WMenuScreen* const below = mScreensBelow.back();
    mPushedScreens.pop_back();
    mScreensBelow.pop_back();
    // A push and its pop can fall within one frame. The screen must then leave this list, or the
    // next Update would clear the widgets that Reload is about to build.
    mScreensToClear.erase(std::remove(mScreensToClear.begin(), mScreensToClear.end(), below), mScreensToClear.end());
    screens->ShowScreen(nullptr, WScreenManager::kModeReplace, nullptr, below, false, kNoScreenID);
    // Rebuilt whether or not it gave its widgets up yet: it shows what the closing screen chose.
    if (!below->IsCleared())
        below->ClearScreen();
    below->Reload();
    // Gives back the target noted by RememberTarget at the push; if that fails, the screen itself
    // becomes the target.
    if (!below->RestoreTarget())
        SwitchTarget(below);
    // Retired rather than deleted, since the 901 being handled may come from this screen's own
    // handler.
    closing->OnBeforeDelete();
    Detach(closing);
    mRetiredScreens.push_back(closing);
    return true;
}

void CFrontEnd::DeleteRetiredScreens()
{
    // A screen's destructor may retire another: take the list first.
    while (!mRetiredScreens.empty())
    {
        // Swapping leaves the member list free to grow during the deletions without upsetting the
        // loop over the local one; the outer loop then picks up late arrivals.
        std::vector<WMenuScreen*> screens;
        screens.swap(mRetiredScreens);
        for (WMenuScreen* screen : screens)
            delete screen;
    }
}

void CFrontEnd::ShowMessage(const char* subject, const char* body)
{
    CGameMessageBox* boxes = GetMessageBoxManager();
    if (!boxes || !subject || !body)
        return;
    MessageInfo info;
    WMessageBox::InitMessageInfo(&info);
    std::strncpy(info.mSubject, subject, MESSAGE_BOX_MAX_SUBJECT - 1);
    // strncpy writes no terminator when it cuts a long subject, so the last byte is set by hand.
    info.mSubject[MESSAGE_BOX_MAX_SUBJECT - 1] = 0;
    WMessageBox::SetMessageText(&info, body);
    info.mCountdown = -1.0f;
    info.mTextSize = 0; // the small body font
    info.mPause = 0;
    info.mIcon = "";
    info.mButtonCount = 0;
    boxes->Enqueue(&info);
}

// The deferred work runs first, so a screen retired later in this same call waits for the next
// frame.
void CFrontEnd::Update()
{
    // Replaced screens are no longer running by the next frame, nor are the ones pushed under.
    DeleteRetiredScreens();
    for (WMenuScreen* below : mScreensToClear)
        below->ClearScreen();
    mScreensToClear.clear();
    if (gCLoginNetIO)
        gCLoginNetIO->Update(gDeltaTime);
    const WScreenManager* screens = GetScreenManager();
    // On the legal splash state this 100 opens the login screen; otherwise it climbs to the
    // application.
    if (screens && screens->GetCurrentScreen() == nullptr)
        HandleCommand(kCmdQuit, nullptr);
    const WSound* music = WAudio::GetMusicSound();
    if (!music || !music->IsPlaying())
        if (CVeskApp* app = GetVeskApp())
            app->PlaySoundtrack(static_cast<int32_t>(PlaylistKind::kFrontEnd), 0, 0);
}
