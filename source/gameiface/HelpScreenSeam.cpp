#include "source/gameiface/HelpScreenSeam.h"

#include "corvalib/Debug/WLog.h"

void PushHelpScreen(const char* layoutName)
{
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    LogMessage("Help screen not built yet: \"%s\" is not shown\n", layoutName ? layoutName : "");
}
