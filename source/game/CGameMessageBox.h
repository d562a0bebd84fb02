#pragma once
// The program's message-box manager: the engine's message box with the game's one addition,
// that a game mode pauses (level 1) while a box that asks for it is shown. The application makes
// one at set-up on its screen manager with the layout "gui/general/scr_message" and returns it
// from CVeskApp::GetMessageBoxManager. Main thread only.

#include "corvalib/Interface/WMessageBox.h"

class CGameMessageBox : public WMessageBox
{
public:
    static constexpr const char* kLayout = "gui/general/scr_message";

    CGameMessageBox() = default;
    ~CGameMessageBox() override = default;

    // Entering: the current game mode, if any, goes to pause level 1; leaving: back to 0.
    void OnModal(bool modal) override;
};
