/*
 * Holds the process's current application object in one pointer, set by the constructor and
 * cleared by the destructor, and drives its start and finish.
 */
#include "platform/mfc/CWinApp.h"

#include <cstdio>

namespace
{
CWinApp* gCurrentApp = nullptr;
}

CWinApp::CWinApp()
{
    gCurrentApp = this;
}

CWinApp::~CWinApp()
{
    if (gCurrentApp == this)
    {
        gCurrentApp = nullptr;
    }
}

CWinApp* CWinApp::Current()
{
    return gCurrentApp;
}

int CWinApp::RunCurrent()
{
    if (gCurrentApp == nullptr)
    {
        std::fprintf(stderr, "no application object\n");
        return 1;
    }
    gCurrentApp->InitInstance();
    return gCurrentApp->ExitInstance();
}

int CWinApp::ExitInstance()
{
    return 0;
}
