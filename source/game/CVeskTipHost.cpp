#include "source/game/CVeskTipHost.h"

#include "corvalib/Interface/WScreenManager.h"
#include "source/game/CVeskGame.h"

int CVeskTipHost::RunTipScreen(const std::string& layoutName)
{
    // The help screen that gives a tip its scroll bar and its "don't show" box comes with the
    // help menu; until then the tip's layout runs as a plain screen.
    return mManager->ShowModal(layoutName.c_str(), nullptr, kNoScreenID);
}

void CVeskTipHost::OnTipOpening()
{
    // The world's visibility switch comes with the modes' worlds.
    if (gVeskGame)
        gVeskGame->SetPauseLevel(1);
}

void CVeskTipHost::OnTipClosed()
{
    if (gVeskGame)
        gVeskGame->ClearPauseLevel();
}
