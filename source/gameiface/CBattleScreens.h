#pragma once
// The battle mode's screens link: the loading lobby on the application's screen manager (found
// again by its screen id on every call, so a lobby the manager already closed is never touched)
// and the end-of-battle summary run modally on the same manager. Main thread only.
#include "source/ai/BattleLinks.h"

#include <cstdint>
#include <memory>

class CBattleLobby;

class CBattleScreens final : public IBattleScreensLink
{
public:
    static constexpr int32_t kLobbyScreenId = 'BLBY';

    void OpenLobby() override;
    void SetLobbyText(const char* key) override;
    void SetLobbyProgress(float percent) override;
    void SetPlayerProgress(int32_t index, float percent, const std::string& name) override;
    void CloseLobby() override;
    void RunEndDialogs() override;

    // The lobby while the application's screen manager shows it; null otherwise.
    static CBattleLobby* FindLobby();
    // The program's factory for the battle mode.
    static std::unique_ptr<IBattleScreensLink> Make() { return std::make_unique<CBattleScreens>(); }
};
