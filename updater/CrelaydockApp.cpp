/*
 * Runs the whole program inside InitInstance: the modal dialog does the work, and returning false
 * then ends the application without a message loop.
 */
#include "updater/CrelaydockApp.h"

#include "updater/CrelaydockDlg.h"
#include "updater/PatcherClock.h"
#include "updater/PatcherState.h"

#include <cstdlib>

CrelaydockApp::CrelaydockApp()
{
    std::srand(PatcherTickCount());
}

bool CrelaydockApp::InitInstance()
{
    CrelaydockDlg dialog;
    mMainWnd = &dialog;
    dialog.DoModal();
    mMainWnd = nullptr;
    return false;
}

int CrelaydockApp::ExitInstance()
{
    return PatchSucceeded() ? 0 : 1;
}
