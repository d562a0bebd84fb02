#pragma once
// A battle screens link that keeps what the battle mode asked of it: the lobby's opening, texts,
// bars and closing, and the end-of-battle dialogs. Main thread only.
#include "source/ai/BattleLinks.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RecordingBattleScreens final : public IBattleScreensLink
{
public:
    void OpenLobby() override { ++mLobbyOpened; }
    void SetLobbyText(const char* key) override { mLobbyTexts.emplace_back(key); }
    void SetLobbyProgress(float percent) override { mLobbyProgress = percent; }
    void SetPlayerProgress(int32_t index, float percent, const std::string& name) override
    {
        mPlayers[index] = {percent, name};
    }
    void CloseLobby() override { ++mLobbyClosed; }
    void RunEndDialogs() override
    {
        ++mEndDialogs;
        if (mDuringEndDialogs)
            mDuringEndDialogs();
    }

    int mLobbyOpened = 0;
    std::vector<std::string> mLobbyTexts;
    float mLobbyProgress = 0.0f;
    std::map<int32_t, std::pair<float, std::string>> mPlayers;
    int mLobbyClosed = 0;
    int mEndDialogs = 0;
    std::function<void()> mDuringEndDialogs;
};
