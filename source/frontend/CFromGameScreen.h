#pragma once
// The return-from-game screen ('FGWT'), the first screen of every front end after a game mode:
// it ignores the player, and a quarter of a second after it is shown logs the account in again
// with the name and password kept in gUserInfo, fetches the nation and card lists through the
// connecting screen and opens the nation list ('NMGT'). When a step fails, or no account was
// logged in before the game, it drops the login client and opens a fresh login screen ('MAIN').
// Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class CFromGameScreen : public WMenuScreen
{
public:
    static constexpr float kStartDelaySeconds = 0.25f;
    static constexpr int kCmdShowScreen = 1051;

    // Asserts "gUserInfo != NULL"; marks the login as not started by the login screen and
    // resets gConnectState.
    explicit CFromGameScreen(WGraphicGroup* superGroup);
    ~CFromGameScreen() override;

    // Every event is ignored: the reconnect cannot be interrupted here.
    int HandleInputEvent(int type, WInputEventData data) override;
    // Without a kept name and password, at once a fresh login screen. Otherwise makes the login
    // client when there is none; after the delay, once, the reconnect.
    void Update() override;

    bool IsPending() const { return mPending != 0; }

protected:
    // One connecting-screen run with gConnectState set first (a seam for tests).
    virtual int32_t RunConnecting(int32_t state, const char* titleKey, bool restartProgress);

private:
    // The four steps; true when all count as done.
    bool Reconnect();
    // Drops the login client and asks the front end for 'MAIN'.
    void ShowFreshLoginScreen();

    float mDelay = kStartDelaySeconds; // seconds until the reconnect
    uint8_t mPending = 1;              // cleared when the reconnect starts
};
