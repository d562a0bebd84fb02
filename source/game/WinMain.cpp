// Program entry of the game: the crash filter, the file system, then the one application's
// set-up, the frame loop and its shut-down. The command line is not read.

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/crashdump/CrashDump.h"
#include "source/editor/CVeskEditor.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskBattle.h"
#include "source/gameiface/CBattleHud.h"
#include "source/gameiface/CBattleScreens.h"

#include <unistd.h>

#include <climits>

namespace
{
// The one application; constructing it makes it cMasterApp before main runs.
CVeskApp sApplication;

void StartFileSystem()
{
    LogMessage("INIT FS\n");
    char folder[256];
    if (getcwd(folder, sizeof(folder)))
    {
        folder[sizeof(folder) - 1] = '\0';
        LogMessage("Current Directory is %s\n", folder);
    }
    WFile::Init();
    LogMessage("POST INIT FS\n");
}
} // namespace

int main()
{
    crashdump::InstallCrashFilter();
    // The C library's allocator needs no switch to a low-fragmentation mode here.
    StartFileSystem();
    CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kEditor,
                                 [] { return static_cast<CVeskGame*>(new CVeskEditor); });
    CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle,
                                 [] { return static_cast<CVeskGame*>(new CVeskBattle); });
    CVeskBattle::SetHudFactory([](CVeskBattle& mode, WScreenManager& manager) -> IBattleHudLink* {
        return CBattleHud::CreateForBattle(mode, manager);
    });
    CVeskBattle::SetScreensFactory(&CBattleScreens::Make);

    WASSERT_TEXT(WApplication::cMasterApp != nullptr, "cMasterApp != NULL");
    WApplication::cMasterApp->SetUp();
    RunMainLoop();
    WASSERT_TEXT(WApplication::cMasterApp != nullptr, "cMasterApp != NULL");
    WApplication::cMasterApp->ShutDown();
    CloseLog();
    return 0;
}
