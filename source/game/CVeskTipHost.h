#pragma once
// The application's side of the tutorial tips: a tip's layout runs modally through the
// application's screen manager, and the current game mode (when there is one) pauses at level 1
// around it. CVeskApp installs one on gTutorialTips once its screen manager exists and removes it
// before the manager goes. Main thread only.

#include "source/game/CTutorialTips.h"

class WScreenManager;

class CVeskTipHost final : public CTipScreenHost
{
public:
    // `manager` is not owned and must outlive the host's installation.
    explicit CVeskTipHost(WScreenManager* manager) : mManager(manager) {}

    int RunTipScreen(const std::string& layoutName) override;
    void OnTipOpening() override;
    void OnTipClosed() override;

private:
    WScreenManager* mManager;
};
