/*
 * Turns the message box's modal changes into pause calls on gVeskGame, when one exists.
 */
#include "source/game/CGameMessageBox.h"

#include "source/game/CVeskGame.h"

void CGameMessageBox::OnModal(bool modal)
{
    if (!gVeskGame)
        return;
    if (modal)
        gVeskGame->SetPauseLevel(1);
    else
        gVeskGame->ClearPauseLevel();
}
