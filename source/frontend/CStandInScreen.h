#pragma once
// A plain screen for the front-end codes whose screens do not exist yet (the nation list and the
// nation screens, card management, options). It shows its layout and stays current: back (901)
// goes up to the front end rather than closing it, so the front end never runs out of screens.
// A modal stand-in (options) ends on back like any modal screen. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class CStandInScreen : public WMenuScreen
{
public:
    // Logs that the screen of this code is a stand-in.
    CStandInScreen(int32_t code, bool modal);
    ~CStandInScreen() override;

    // Keeps the back rule above whatever the layout asks.
    void OnScreenLoaded(ScreenData* data) override;

    int32_t GetCode() const { return mCode; }

private:
    int32_t mCode; // the screen code it stands in for
    bool mModal;
};
