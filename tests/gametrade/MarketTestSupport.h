#pragma once
// What the market pages' tests share: putting back the program-wide state a market test set.
#include "corvalib/Io/WInput.h"
#include "source/game/CGameSettings.h"
#include "source/gametrade/CTradeBase.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The login, the nation, the settings and card table pointers, and the market's shared state
// (filters as `savedFilters` holds them unless it is empty, flags, progress, input blocks).
inline void PutBackMarketGlobals(const std::vector<uint8_t>& savedFilters)
{
    delete gUserInfo;
    gUserInfo = nullptr;
    gpCurrNationRef = nullptr;
    gGameSettings = nullptr;
    gCardList = nullptr;
    if (!savedFilters.empty())
        std::copy(savedFilters.begin(), savedFilters.end(), gTradeFilters);
    gTradeCardsChanged = false;
    gTradeProgress = 0.0f;
    gKeyboardInputBlocked = false;
    gMouseInputBlocked = false;
}
