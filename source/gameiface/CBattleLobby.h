#pragma once
// The loading screen of a battle: a full-width loading picture chosen at random, a status line,
// a tip, the own loading bar and the bars of up to three other players. The battle mode shows it
// from its set-up until the battle begins; the mode and the battle client feed it (through the
// battle's screens link). A bar's fill 1 is its progress: the target is its value, the shown
// fill its base. Main thread only.
#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class WFillBar;
class WTextBox;

class CBattleLobby : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_battlelobby.slb";
    static constexpr const char* kPictureFormat = "gui/general/loading_art_%d.spa";
    static constexpr int32_t kOtherPlayers = 3;
    static constexpr float kOtherBarScale = 0.5f;

    CBattleLobby();

    void OnScreenLoaded(ScreenData* data) override;

    // A "$" key or a plain text on the status line.
    void SetStatusText(const char* text);
    void AddProgress(float amount);
    void SetProgress(float percent);
    float GetProgress() const;
    // Another player's progress (index 0..2 for players 2 to 4, name in UTF-8): the first call
    // only shows the player with an empty bar; later ones set the bar. Other indexes do nothing.
    void SetPlayerProgress(float percent, int32_t index, const char* name);

    WFillBar* GetProgressBar() const { return mProgressBar; }
    WFillBar* GetOtherBar(int32_t index) const;
    // The loading picture's number (1 and up), 0 before set-up.
    int32_t GetPictureNumber() const { return mPictureNumber; }

private:
    void ShowPicture();

    WFillBar* mProgressBar = nullptr;
    WTextBox* mOtherNames[kOtherPlayers] = {};
    WFillBar* mOtherBars[kOtherPlayers] = {};
    int32_t mPictureNumber = 0;
};
