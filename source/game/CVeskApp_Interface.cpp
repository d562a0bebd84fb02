// CVeskApp's share of the interface toolkit: the message-box manager, the cursors and the
// tooltip, made at set-up and destroyed at shut-down.

#include "source/game/CVeskApp.h"
#include "source/game/CVeskGame.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Interface/WCursorManager.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32CursorShapes.h"
#include "source/game/CGameCamera.h"
#include "source/game/CGameMessageBox.h"

#include <array>

void CVeskApp::CreateMessageBoxManager()
{
    mMessageBoxManager = new CGameMessageBox;
    mMessageBoxManager->SetScreenManager(mScreenManager);
    mMessageBoxManager->SetLayoutName(CGameMessageBox::kLayout);
}

void CVeskApp::DestroyMessageBoxManager()
{
    delete mMessageBoxManager;
    mMessageBoxManager = nullptr;
}

void CVeskApp::CreateCursors()
{
    std::array<win32::HCURSOR, kCursorCount> cursors{};
    for (int number = 0; number < kCursorCount; ++number)
    {
        cursors[number] = win32::LoadCursor(gWindowInfo.mInstance, win32::MAKEINTRESOURCE(kCursorResources[number]));
        if (!cursors[number])
            LogMessage("Cursor %d (resource %d) could not be loaded\n", number, kCursorResources[number]);
    }
    mCursors = CreateCursorManager(cursors);
}

void CVeskApp::DestroyCursors()
{
    DestroyCursorManager();
    mCursors = nullptr;
}

int CVeskApp::ChooseCursor() const
{
    // The interface's pointer-shape requests first: 1 over a button, table or slider, 2 over a
    // text entry field; then the game camera's scrolling cursors (4 to 11); then the mode's own
    // (a fixed arrow here would overwrite both).
    if (gMouseOverControl == 1)
        return WCursorManager::kCursorControl;
    if (gMouseOverControl == 2)
        return WCursorManager::kCursorText;
    if (gGameCamera && gGameCamera->GetScrollCursor() != kScrollCursorNone)
        return gGameCamera->GetScrollCursor();
    return gVeskGame ? gVeskGame->GetRequestedCursor() : 0;
}

void CVeskApp::DrawCursor(int number)
{
    if (!mCursors)
        return;
    mCursors->SetCursor(number, 0);
    // The system draws the pointer; the manager's per-frame step is all that is left.
    mCursors->Tick();
}

void CVeskApp::CreateTooltip()
{
    WGraphic2D::CreateHelpPane("gui/front_end/scr_tooltip.slb");
}

void CVeskApp::DestroyTooltip()
{
    WGraphic2D::CreateHelpPane(nullptr);
}
