// Program entry of the game. Until the game's own application exists it runs the engine's empty
// frame loop in a window until the window is closed.

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Structure/WApplication.h"

namespace
{
class CEmptyApp final : public WApplication
{
public:
    void SetUp() override
    {
        SetupWindow(640, 480, 0, this, u"VESK", false, 0, 0);
        WApplication::SetUp();
    }
};
} // namespace

int main()
{
    CEmptyApp app;
    WApplication::cMasterApp->SetUp();
    RunMainLoop();
    WApplication::cMasterApp->ShutDown();
    CloseLog();
    return 0;
}
