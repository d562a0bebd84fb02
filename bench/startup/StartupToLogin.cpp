// The game's start-up as its own program, for the start-up benchmark: the program's entry steps,
// then frames until the login screen has been drawn once; then one byte on standard output and
// the program ends at once. The legal splash counts as already shown: its four seconds a frame
// are a display choice, not start-up work. Run in the sample data folder.

#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CLoginScreen.h"
#include "source/game/CVeskApp.h"

#include <unistd.h>

#include <cstdio>

namespace
{
// The one application, as the game's entry makes it.
CVeskApp sApplication;

constexpr int kMaxFrames = 600;

bool ShowsLoginScreen()
{
    const WScreenManager* screens = sApplication.GetScreenManager();
    return screens && dynamic_cast<const CLoginScreen*>(screens->GetCurrentScreen()) != nullptr;
}
} // namespace

int main()
{
    WFile::Init();
    gLegalShown = 1;
    sApplication.SetUp();
    for (int frame = 0; frame < kMaxFrames && !gAppDone; ++frame)
    {
        const bool shown = ShowsLoginScreen();
        RunFrame();
        // The screen was current through the whole frame: it has been drawn.
        if (shown)
        {
            const char done = 'L';
            if (write(STDOUT_FILENO, &done, 1) != 1)
                return 1;
            _exit(0);
        }
    }
    std::fprintf(stderr, "the login screen did not show in %d frames\n", kMaxFrames);
    return 1;
}
