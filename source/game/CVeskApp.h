#pragma once
// The game's one application object (cMasterApp): its set-up and shut-down around the frame
// loop, its per-frame drawing and update, the application commands that reach the top of the
// chain of command, the background music, and the switching between the front end, the model
// viewer and exactly one game mode (gVeskGame). Main thread only.
//
// Commands handled here: 100 quit; 901 back (from a game mode to the front end, else quit);
// 1052, 1053, 1054 start the domain, battle and editor modes; 1055 opens the bug-report link,
// 1056 and 1057 the store link (with the auto-login parameters of a logged-in user); 1059 the
// help menu. Every other command goes to the default handling (the result is 0).
//
// A mode is made through its factory. The battle and editor modes live in libraries above this
// one, so the program installs theirs (SetGameModeFactory); a mode without a factory is left
// out, with a log line saying so.
//
// Ending or replacing a mode (quit, back, the mode commands, StartFrontEnd, KillGameMode) while
// a call into it runs (frame cycle, input, command, draw, and modal runs inside them) is only
// recorded, and done once the outermost call returns: the mode must not be deleted under its
// own feet. A later request replaces a recorded one, except that a recorded quit stays.

#include "corvalib/Debug/WModelViewer.h"
#include "corvalib/Structure/WApplication.h"
#include "source/game/CSoundtrack.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CChatBox;
class CMailCache;
class CFrontEnd;
class CGameMessageBox;
class CMsgDialogNetBox;
class CVeskGame;
class CVeskTipHost;
class WCursorManager;
class WScreenManager;

class CVeskApp : public WApplication
{
public:
    // Application commands (see above).
    static constexpr int kCommandQuit = 100;
    static constexpr int kCommandBack = 901;
    static constexpr int kCommandDomainMode = 1052;
    static constexpr int kCommandBattleMode = 1053;
    static constexpr int kCommandEditorMode = 1054;
    static constexpr int kCommandReportBug = 1055;
    static constexpr int kCommandStore = 1056;
    static constexpr int kCommandStoreToo = 1057;
    static constexpr int kCommandHelp = 1059;
    // The cursors, by number: 0 the arrow, 4 to 11 the camera's scrolling, 13 and 14 the
    // interface's pointer shapes 2 and 1.
    static constexpr int kCursorCount = 15;
    static constexpr uint16_t kCursorResources[kCursorCount] = {131, 143, 138, 130, 136, 137, 139, 132,
                                                                140, 141, 133, 134, 135, 152, 153};

    enum class GameModeKind
    {
        kDomain,
        kBattle,
        kEditor,
    };
    // Makes a new mode object (which becomes gVeskGame), or null when it cannot.
    using GameModeFactory = CVeskGame* (*)();

    // No soundtrack, playlist kind -1.
    CVeskApp();
    ~CVeskApp() override;

    // The start-up sequence. Every fatal failure ends the process: exit code 1 when the languages
    // cannot be loaded (after the "Error Loading Language" box), the window set-up's own codes.
    void SetUp() override;
    // The shut-down sequence; after the frame loop, once.
    void ShutDown() override;
    // One drawn frame: the mode's world, the 2D display tree, the cursor.
    void Draw() override;
    // The frame's content under the cursor: the mode's world, the model viewer, the mini-map and
    // the 2D display tree, between the draw device's begin and end.
    static void DrawContent();
    // When the window became active in full screen with RestrictMouseToScreen, keeps the
    // pointer on the screen again.
    void OnFocusChange(bool active) override;
    // Frame-time smoothing, then (with AdjustLOD) both level-of-detail factors.
    void PerCycle() override;
    // An unhandled cancel quits; everything else takes the default route.
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    // Input dispatch and the frame cycle, each one call into the current mode.
    void ProcessEvents() override;
    void Update() override;

    // Switching. Each start kills what cannot run beside it first; "== NULL" checks only log.
    virtual void StartFrontEnd();
    // With `stopMusic` the front end fades its music out.
    virtual void KillFrontEnd(bool stopMusic);
    virtual void StartDomainMode();
    virtual void StartBattleMode();
    virtual void StartEditorMode();
    virtual void KillGameMode();
    // The viewer (gModelViewer) under this application, set up from "viewer.ini", as the target.
    virtual void StartModelViewer(const WViewerSettings& settings);
    virtual void KillModelViewer();
    // A switch waits for the running call into the mode to return; after a modal run, the mode
    // is still "there" only when this is false.
    bool IsModeSwitchPending() const { return mPendingSwitch != PendingSwitch::kNone; }
    // Whether the running domain mode stays: false without one and once a switch waits, when a
    // modal run inside it should end.
    static bool DomainModeGoesOn();

    virtual CGameMessageBox* GetMessageBoxManager() const { return mMessageBoxManager; }
    virtual WScreenManager* GetScreenManager() const { return mScreenManager; }

    // Chooses and starts the music: playlist kind 0 front end (music kind ignored), 1 domain,
    // 2 battle; the music kind is a faction bit (1, 2, 4, 8, 16 or 32). Track -1 draws one at
    // random. A list that is empty or unknown for the request plays nothing.
    void PlaySoundtrack(int32_t playlistKind, int32_t musicKind, int32_t track);
    // Stops the music at once and clears the playlist.
    void StopSoundtrack();
    int32_t GetPlaylistKind() const { return mPlaylistKind; }
    // The soundtrack list that set-up loads.
    CSoundtrack& GetSoundtrack() { return mSoundtrack; }

    // Resolves the text key to a web address, appends `parameters` and opens it in the browser.
    // Failures are not reported; the address is never logged.
    void OpenLocalizedLink(std::string_view key, std::string_view parameters);
    // The auto-login parameters of the store and bug-report links: empty without a logged-in
    // user with both an account name and a password.
    static std::string MakeAutoLoginParameters();

    static void SetGameModeFactory(GameModeKind kind, GameModeFactory factory);

private:
    enum class PendingSwitch
    {
        kNone,
        kQuit,
        kBack,
        kFrontEnd,
        kKillGameMode,
        kDomain,
        kBattle,
        kEditor,
    };
    // Marks one call into the current mode; the outermost one, returning, carries out the
    // recorded switch.
    class ModeCallGuard
    {
    public:
        explicit ModeCallGuard(CVeskApp& app);
        ~ModeCallGuard();
        ModeCallGuard(const ModeCallGuard&) = delete;
        ModeCallGuard& operator=(const ModeCallGuard&) = delete;

    private:
        CVeskApp& mApp;
    };
    // True (and the request recorded) when a call into the mode runs.
    bool DeferSwitch(PendingSwitch request);
    void RunPendingSwitch();

    // The mode from its factory, made gVeskGame with this application as super commander; null
    // (logged) when its factory is missing or fails.
    CVeskGame* MakeGameMode(GameModeKind kind);
    // The mode's SetUp, then it becomes the target commander.
    void SetUpGameMode(CVeskGame* mode);
    // Fades the music out and names the function called at the start of every file load.
    void FadeMusic(void (*loadCallback)());
    // Set-up and shut-down steps.
    void LoadLanguages();
    void SetUpWindow();
    void CreateMessageBoxManager();
    void DestroyMessageBoxManager();
    void CreateCursors();
    void DestroyCursors();
    void CreateTooltip();
    void DestroyTooltip();
    void ConfinePointerWhenAsked() const;
    // Draw's cursor number (see kCursorResources).
    int ChooseCursor() const;
    // Sets and draws the cursor of that number.
    void DrawCursor(int number);

    CSoundtrack mSoundtrack;                          // "audio/soundtrack.slb"
    int32_t mPlaylistKind = -1;                       // -1 until a playlist was chosen
    WScreenManager* mScreenManager = nullptr;         // owned; front end and program-wide dialogs
    CGameMessageBox* mMessageBoxManager = nullptr;    // owned
    WCursorManager* mCursors = nullptr;               // owned
    std::unique_ptr<CVeskTipHost> mTipHost;           // gTutorialTips' screens, while set up
    std::unique_ptr<CMsgDialogNetBox> mNetMessageBox; // gNetMessageBox, while set up
    std::unique_ptr<CChatBox> mChatBox;               // gChatBox, while set up
    std::unique_ptr<CMailCache> mMailCache;           // gMailCache, while set up
    int mModeCallDepth = 0;                           // calls into the mode now running
    PendingSwitch mPendingSwitch = PendingSwitch::kNone;
};

// The front end: null while it does not run (the model viewer's gModelViewer likewise).
extern CFrontEnd* gFrontEnd;
// The polygon-count collector, made with the application and dumped at its shut-down.
class WPolyDumper;
extern WPolyDumper* gPolyDumper;

// Reads "viewer.ini" (WModelViewer::ReadSettings); a missing file or key leaves the settings at 0.
WViewerSettings ReadViewerSettings();
