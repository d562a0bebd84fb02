/*
 * Opens a help page through the application's screen manager, after making sure that both the
 * manager and the layout file exist.
 */
#include "source/gameiface/HelpScreenSeam.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Structure/WApplication.h"
#include "source/game/CVeskApp.h"
#include "source/gameiface/CHelpScreen.h"

void PushHelpScreen(const char* layoutName)
{
    // The cast gives null when there is no application object or it is of another class; that case
    // is then reported as a missing screen manager.
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    WScreenManager* const manager = app != nullptr ? app->GetScreenManager() : nullptr;
    // A page without its layout would cover the screen below with nothing: leave it out.
    if (manager == nullptr || layoutName == nullptr || !WFile::FileExists(layoutName))
    {
        LogMessage("Help page \"%s\" is not shown: %s\n", layoutName ? layoutName : "",
                   manager == nullptr ? "no screen manager" : "its layout is missing");
        return;
    }
    manager->ShowDialog(layoutName, new CHelpScreen(nullptr), kNoScreenID);
}
