// VeskPatcher: the one application object and the program's entry. The command line is not read.

#include "updater/CrelaydockApp.h"

namespace
{
CrelaydockApp theApp;
}

int main()
{
    return CWinApp::RunCurrent();
}
