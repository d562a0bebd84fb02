// CVeskApp while the frame loop runs: drawing, the per-frame step, input, commands, music, web
// links and the switching between the front end, the model viewer and the game modes.

#include "source/game/CVeskApp.h"

#include "corvalib/Crypto/WMD5.h"
#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WScreenManager.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/CHelpMenu.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSound.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"
#include "platform/win32/Win32Text.h"
#include "source/frontend/CFrontEnd.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskDomain.h"
#include "source/game/CVeskGame.h"
#include "source/graphics/CMiniMap.h"
#include "platform/win32/Win32Shell.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <cstring>

namespace
{
// Carries the application through its frames: input, commands, per-frame step, drawing, music and
// the hand-over between front end, viewer and game mode. ProcessEvents, Update, Draw,
// HandleInputEvent and HandleCommand hold a ModeCallGuard, so mModeCallDepth stays above zero
// while code of the mode may be running. The functions that replace or end a mode ask DeferSwitch
// first and return when it has recorded the request. The guard that brings the depth back to zero
// calls RunPendingSwitch, which issues the request again, now free to act. Starting a mode clears
// away the front end and the old mode, makes the new one from its factory, sets it up and makes it
// the target.
constexpr int kMusicGroup = 1;
constexpr float kMusicFadeInSeconds = 1.0f;
constexpr float kMusicFadeOutSeconds = 3.0f;
// Narrow bytes of the account name and the password that go into their digests.
constexpr size_t kAccountNameBytes = 76;
constexpr size_t kPasswordBytes = 1020;

// Indexed by the value of GameModeKind, like kBuiltModes and the names in MakeGameMode, so a new
// kind needs an entry at the same place in all three. A null entry falls back to kBuiltModes.
CVeskApp::GameModeFactory sModeFactories[3] = {};
// The modes built so far; an installed factory comes first.
CVeskGame* MakeDomainMode()
{
    return new CVeskDomain;
}
constexpr CVeskApp::GameModeFactory kBuiltModes[3] = {MakeDomainMode, nullptr, nullptr};

// Keeps streamed sound going while files load.
void AudioLoadCallback()
{
    WAudio::Update();
}

// The digest of the upper-cased text's first `maxBytes` UTF-8 bytes, as 32 hexadecimal digits.
std::string UpperCaseDigest(const char16_t* text, size_t maxBytes)
{
    // The text must be a terminated string, not null. Upper-casing comes before the digest, so
    // letter case makes no difference to the result.
    std::u16string upper(text);
    MakeUpperW(upper);
    std::string narrow = win32::Utf16ToUtf8(upper);
    // The limit counts bytes after the conversion, not characters. With a limit of 76, 75 ASCII
    // letters and an É make 77 bytes, and the digest takes in just the first byte of the É.
    if (narrow.size() > maxBytes)
        narrow.resize(maxBytes);
    // 32 digits and the terminator.
    char digest[33] = {};
    MD5HexDigest(narrow.data(), static_cast<int64_t>(narrow.size()), digest);
    std::string result(digest);
    // The secret's narrow copy does not outlive the call.
    std::fill(narrow.begin(), narrow.end(), '\0');
    std::fill(upper.begin(), upper.end(), u'\0');
    return result;
}
} // namespace

CVeskApp::ModeCallGuard::ModeCallGuard(CVeskApp& app) : mApp(app)
{
    ++mApp.mModeCallDepth;
}

CVeskApp::ModeCallGuard::~ModeCallGuard()
{
    // The count drops before the switch runs, so DeferSwitch lets the repeated request through.
    // For example, command 1053 inside Update is at depth 2: StartBattleMode records itself, the
    // command's guard goes to 1 and does nothing, and Update's guard goes to 0 and starts the
    // battle.
    if (--mApp.mModeCallDepth == 0)
        mApp.RunPendingSwitch();
}

bool CVeskApp::DeferSwitch(PendingSwitch request)
{
    if (mModeCallDepth == 0)
        return false;
    // A recorded quit drops the new request. The result is still true, as the caller must not act
    // in either case.
    if (mPendingSwitch != PendingSwitch::kQuit)
        mPendingSwitch = request;
    return true;
}

void CVeskApp::RunPendingSwitch()
{
    const PendingSwitch request = mPendingSwitch;
    // Cleared before acting, because the action may record a request of its own. Back with a
    // running mode does so: its HandleCommand records kFrontEnd, which that call's guard then
    // carries out. Clearing afterwards would lose such a request or repeat a finished one.
    mPendingSwitch = PendingSwitch::kNone;
    switch (request)
    {
    case PendingSwitch::kNone:
        return;
    case PendingSwitch::kQuit:
        HandleCommand(kCommandQuit, nullptr);
        return;
    case PendingSwitch::kBack:
        HandleCommand(kCommandBack, nullptr);
        return;
    case PendingSwitch::kFrontEnd:
        StartFrontEnd();
        return;
    case PendingSwitch::kKillGameMode:
        KillGameMode();
        return;
    case PendingSwitch::kDomain:
        StartDomainMode();
        return;
    case PendingSwitch::kBattle:
        StartBattleMode();
        return;
    case PendingSwitch::kEditor:
        StartEditorMode();
        return;
    }
}

bool CVeskApp::DomainModeGoesOn()
{
    if (CVeskDomain::Current() == nullptr)
        return false;
    const auto* const app = dynamic_cast<const CVeskApp*>(WApplication::cMasterApp);
    // If the master application is missing or of another class, no switch can be waiting, and the
    // running domain mode goes on.
    return app == nullptr || !app->IsModeSwitchPending();
}

void CVeskApp::ProcessEvents()
{
    ModeCallGuard guard(*this);
    WApplication::ProcessEvents();
}

void CVeskApp::Update()
{
    ModeCallGuard guard(*this);
    WApplication::Update();
}

void CVeskApp::PerCycle()
{
    SmoothFrameTime();
    if (gGameSettings && gGameSettings->mAdjustLOD)
    {
        // The bias is a percentage: 50 with a performance scale of 0.8 gives 0.4 for both factors.
        // While mAdjustLOD is off, nothing is written here and both keep their last values.
        const float factor = static_cast<float>(gGameSettings->mAdjustLODbias) * 0.01f * gPerformanceScale;
        gLodFactor = factor;
        gDetailScale = factor;
    }
}

void CVeskApp::DrawContent()
{
    if (gMiniMap)
        gMiniMap->UpdateViewOutline();
    if (gVeskGame)
        gVeskGame->Draw();
    if (gModelViewer)
        gModelViewer->Draw();
    // The world and the viewer are drawn before the change to 2D, the mini-map and the display
    // tree after it, with the tree last.
    gRenderState->Begin2D();
    if (gMiniMap)
        gMiniMap->Draw();
    WGraphic::RenderRoot();
}

void CVeskApp::Draw()
{
    // A switch requested while drawing waits until EndFrame has run, so the mode is not replaced
    // in the middle of a frame.
    ModeCallGuard guard(*this);
    gRenderer->BeginFrame();
    DrawContent();
    DrawCursor(ChooseCursor());
    WAudio::ClearLastCreatedSound();
    gRenderer->EndFrame();
}

void CVeskApp::OnFocusChange(bool active)
{
    if (active)
        ConfinePointerWhenAsked();
}

int CVeskApp::HandleInputEvent(int type, WInputEventData data)
{
    ModeCallGuard guard(*this);
    if (type == kInputNavigation && data.mCode == kNavCancel)
    {
        // The guard above is already counted, so this quit is recorded and runs when the outermost
        // guard closes. The result 1 reports the input as handled.
        HandleCommand(kCommandQuit, nullptr);
        return 1;
    }
    return WApplication::HandleInputEvent(type, data);
}

int CVeskApp::HandleCommand(int command, void* ioParam)
{
    // Quit and back run here only once no call into the mode is left (the guard's own handling
    // is outermost).
    if (command == kCommandQuit && DeferSwitch(PendingSwitch::kQuit))
        return 0;
    if (command == kCommandBack && DeferSwitch(PendingSwitch::kBack))
        return 0;
    // Taken after the two checks above. Were it taken before them, a quit would find its own guard
    // counted and record itself again each time it was carried out.
    ModeCallGuard guard(*this);
    switch (command)
    {
    case kCommandQuit:
        StopSoundtrack();
        if (mChatBox)
            mChatBox->Disconnect();
        QuitApplication();
        return 0;
    case kCommandBack:
        if (gVeskGame)
        {
            if (mChatBox)
                mChatBox->Disconnect();
            // This call's guard is counted, so the front end's start is recorded and the mode
            // lives until the outermost guard closes.
            StartFrontEnd();
            return 0;
        }
        KillFrontEnd(true);
        KillGameMode();
        KillModelViewer();
        // KillGameMode above has recorded a request, having found this call's guard counted. The
        // quit replaces it and runs at depth zero. No mode exists on this path, so the replaced
        // request had nothing to end.
        return HandleCommand(kCommandQuit, nullptr);
    case kCommandDomainMode:
        // Recorded by this call's own guard, as are the next two starts. If this is the outermost
        // call, the new mode is in place when HandleCommand returns; inside another call into the
        // mode it is not.
        StartDomainMode();
        return 0;
    case kCommandBattleMode:
        StartBattleMode();
        return 0;
    case kCommandEditorMode:
        StartEditorMode();
        return 0;
    case kCommandReportBug:
        OpenLocalizedLink("$General.Links.Report Bug", MakeAutoLoginParameters());
        return 0;
    case kCommandStore:
    case kCommandStoreToo:
        OpenLocalizedLink("$General.Links.Vesk Store", MakeAutoLoginParameters());
        return 0;
    case kCommandHelp:
        if (mScreenManager != nullptr)
            mScreenManager->ShowModal(CHelpMenu::kLayout, new CHelpMenu(nullptr), kNoScreenID);
        return 0;
    default:
        return WApplication::HandleCommand(command, ioParam);
    }
}

std::string CVeskApp::MakeAutoLoginParameters()
{
    if (!HoldsCredentials(gUserInfo))
        return {};
    CTextParamList params;
    // The parameter called "nation" carries the digest of the account name.
    params.emplace_back("nation", CParamValue(UpperCaseDigest(gUserInfo->mAccountName, kAccountNameBytes)));
    params.emplace_back("password", CParamValue(UpperCaseDigest(gUserInfo->mPassword, kPasswordBytes)));
    std::string text;
    gTextDatabase.LocalizeInto("$General.Links.Auto-Login", text, params);
    return text;
}

void CVeskApp::OpenLocalizedLink(std::string_view key, std::string_view parameters)
{
    std::string address;
    gTextDatabase.LocalizeInto(key, address, CTextParamList());
    // Appended as they are, so the parameters must bring their own separator.
    address += parameters;
    // The parameters carry the auto-login digests.
    win32::OpenWebLink(address, !parameters.empty());
}

void CVeskApp::PlaySoundtrack(int32_t playlistKind, int32_t musicKind, int32_t track)
{
    if (WAudio::GetMusicSound())
        WAudio::StopMusic(0.0f);

    const int entry = SoundtrackEntryIndex(playlistKind, musicKind);
    // The assertion does not stop the call: a negative entry still goes to GetNames, and the music
    // is chosen from whatever list that returns.
    if (entry < 0 && (playlistKind == static_cast<int32_t>(PlaylistKind::kDomain) ||
                      playlistKind == static_cast<int32_t>(PlaylistKind::kBattle)))
        WASSERT_TEXT(false, "0");
    const std::vector<const char*>& names = mSoundtrack.GetNames(entry);
    const int count = static_cast<int>(names.size());

    // Set even when the list turns out empty, and kept by StopSoundtrack: it tells the last
    // choice, not whether music is playing.
    mPlaylistKind = playlistKind;
    WAudio::SetMusicPlaylist(count > 0 ? names.data() : nullptr, count);
    // A kind with no music (such as 64) has an empty list: nothing to draw from, nothing plays.
    if (count == 0)
        return;
    // Needs the return above, since a remainder by zero is undefined. A random 17 with 5 tracks
    // gives track 2. A track other than -1 is passed on as given.
    if (track == -1)
        track = static_cast<int32_t>(RandomInt() % static_cast<uint32_t>(count));
    WAudio::SetMusicIndex(track);
    WAudio::PlayMusic(kMusicGroup);
    if (WSound* music = WAudio::GetMusicSound())
        music->FadeIn(kMusicFadeInSeconds);
}

void CVeskApp::StopSoundtrack()
{
    WAudio::StopMusic(0.0f);
    WAudio::SetMusicPlaylist(nullptr, 0);
}

void CVeskApp::FadeMusic(void (*loadCallback)())
{
    // The music fades over three seconds while the caller goes on to load files; the callback is
    // there to keep the sound serviced meanwhile.
    if (WAudio::GetMusicSound())
        WAudio::FadeOutMusic(kMusicFadeOutSeconds);
    WAudio::SetMusicPlaylist(nullptr, 0);
    WFile::SetLoadCallback(loadCallback);
}

void CVeskApp::StartFrontEnd()
{
    if (DeferSwitch(PendingSwitch::kFrontEnd))
        return;
    FadeMusic(AudioLoadCallback);
    KillGameMode();
    // Nothing here ends a running front end, so the caller must not have one.
    WASSERT_TEXT(gFrontEnd == nullptr, "gFrontEnd == NULL");
    // The constructor stores itself in gFrontEnd.
    auto* frontEnd = new CFrontEnd;
    frontEnd->SetSuperCommander(this);
    frontEnd->Start();
}

void CVeskApp::KillFrontEnd(bool stopMusic)
{
    if (!gFrontEnd)
        return;
    CFrontEnd* frontEnd = gFrontEnd;
    // This kill has no deferral of its own. Its callers here pass their DeferSwitch check first,
    // so no outer call into the mode is running by then.
    frontEnd->Stop(stopMusic);
    delete frontEnd;
    gFrontEnd = nullptr;
}

void CVeskApp::StartDomainMode()
{
    if (DeferSwitch(PendingSwitch::kDomain))
        return;
    // The domain load callback (servicing the domain and login clients) comes with the domain
    // client; until then streamed sound is kept going.
    FadeMusic(AudioLoadCallback);
    LogMessage("Killing front end if necessary.\n");
    KillFrontEnd(false);
    LogMessage("Killing old game mode.\n");
    KillGameMode();
    LogMessage("Creating domain mode.\n");
    WASSERT_TEXT(gVeskGame == nullptr, "gVeskGame == NULL");
    CVeskGame* mode = MakeGameMode(GameModeKind::kDomain);
    // By now the front end and the old mode are gone, so a failed factory leaves neither running.
    if (!mode)
        return;
    LogMessage("Setting up domain mode.\n");
    SetUpGameMode(mode);
    LogMessage("Done setting up domain mode!\n");
}

void CVeskApp::StartBattleMode()
{
    if (DeferSwitch(PendingSwitch::kBattle))
        return;
    // The program-wide screens close before the front end and the old mode are destroyed.
    if (mScreenManager)
        mScreenManager->CloseAllScreens();
    FadeMusic(AudioLoadCallback);
    LogMessage("Killing front end if necessary.\n");
    KillFrontEnd(true);
    LogMessage("Killing old game mode.\n");
    KillGameMode();
    LogMessage("Creating battle mode.\n");
    WASSERT_TEXT(gVeskGame == nullptr, "gVeskGame == NULL");
    CVeskGame* mode = MakeGameMode(GameModeKind::kBattle);
    if (!mode)
        return;
    LogMessage("Setting up battle mode.\n");
    SetUpGameMode(mode);
}

void CVeskApp::StartEditorMode()
{
    if (DeferSwitch(PendingSwitch::kEditor))
        return;
    KillFrontEnd(true);
    FadeMusic(AudioLoadCallback);
    // Points at the first nation before the editor mode is made, so its construction and set-up
    // find it in place.
    gpCurrNationRef = &GetNationTable().mNations[0];
    KillGameMode();
    WASSERT_TEXT(gVeskGame == nullptr, "gVeskGame == NULL");
    if (CVeskGame* mode = MakeGameMode(GameModeKind::kEditor))
        SetUpGameMode(mode);
}

CVeskGame* CVeskApp::MakeGameMode(GameModeKind kind)
{
    static constexpr const char* kNames[] = {"Domain", "Battle", "Editor"};
    const int index = static_cast<int>(kind);
    const GameModeFactory factory = sModeFactories[index] ? sModeFactories[index] : kBuiltModes[index];
    CVeskGame* mode = factory ? factory() : nullptr;
    if (!mode)
    {
        LogMessage("%s mode not built yet\n", kNames[index]);
        return nullptr;
    }
    // Both the global and the link to this application are in place before SetUp runs, so the
    // set-up can reach the mode and send commands upwards.
    gVeskGame = mode;
    mode->SetSuperCommander(this);
    return mode;
}

void CVeskApp::SetUpGameMode(CVeskGame* mode)
{
    mode->SetUp();
    // The mode becomes the target after its set-up, so it is not the target while half built.
    WCommander::SwitchTarget(mode);
}

void CVeskApp::KillGameMode()
{
    if (DeferSwitch(PendingSwitch::kKillGameMode))
        return;
    if (!gVeskGame)
        return;
    CVeskGame* mode = gVeskGame;
    // TearDown runs on the complete object, and gVeskGame stays set until the destructor has
    // finished, so code called from either can still reach the mode.
    mode->TearDown();
    delete mode;
    gVeskGame = nullptr;
}

void CVeskApp::StartModelViewer(const WViewerSettings&)
{
    WASSERT_TEXT(gModelViewer == nullptr, "gModelViewer == NULL");
    // A second start keeps the running viewer and leaves the target as it is.
    if (gModelViewer)
        return;
    // The constructor stores itself in gModelViewer; its set-up reads viewer.ini again, whole.
    auto* viewer = new WModelViewer;
    viewer->SetSuperCommander(this);
    viewer->SetUp();
    WCommander::SwitchTarget(viewer);
}

void CVeskApp::KillModelViewer()
{
    if (!gModelViewer)
        return;
    delete gModelViewer; // its destructor stops it and clears gModelViewer
}

void CVeskApp::SetGameModeFactory(GameModeKind kind, GameModeFactory factory)
{
    // Takes effect at the next start of that mode. Passing null brings the built-in factory back.
    sModeFactories[static_cast<int>(kind)] = factory;
}
