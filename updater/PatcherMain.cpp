// VeskPatcher: the one application object and the program's entry. The command line is not read.

#include "platform/swapdock/SwapdockHandover.h"
#include "platform/win32/Win32Process.h"
#include "updater/CrelaydockApp.h"

#include <cstdlib>

namespace
{
CrelaydockApp theApp;
}

int main()
{
    // The swapdock helper puts a new copy back under this program's own name. Set before any
    // thread starts, so the helper, started later, inherits it.
    setenv(kSwapdockUpdaterNameVariable, win32::ModuleName().c_str(), 1);
    return CWinApp::RunCurrent();
}
