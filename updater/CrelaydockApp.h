#pragma once
// The updater's application object: runs the main dialog modally; the program ends with it.

#include "platform/mfc/CWinApp.h"

class CrelaydockApp : public CWinApp
{
public:
    // Seeds the run-time library's generator with the tick count (it picks the server).
    CrelaydockApp();

    bool InitInstance() override;
    // 0 when the patch succeeded (PatchSucceeded), else 1: a failed, refused or cancelled run
    // is never reported as success to whoever started the updater.
    int ExitInstance() override;
};
