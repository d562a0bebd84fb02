#pragma once
// The modal picker of one of a nation's nine territories (0 home, 1 to 8 the outer ones). The
// caller creates it, marks the territories it offers, and runs it modally with the layout
// "gui/hud/popup_territory.slb" (buttons 'ctbt', 't1bt'..'t8bt' and 'okbt'); the run returns the
// chosen index, or -1 when nothing was chosen (Escape, cancel, an unknown button). Only offered
// territories show; the OK button never does. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class CTerritoryPopup : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/hud/popup_territory.slb";
    static constexpr int kTerritoryCount = 9;
    static constexpr int32_t kNoTerritory = -1;
    static constexpr int32_t kCmdButton = 1051; // a button was pressed; parameter: its id
    static constexpr uint32_t kButtonIds[kTerritoryCount] = {'ctbt', 't1bt', 't2bt', 't3bt', 't4bt',
                                                             't5bt', 't6bt', 't7bt', 't8bt'};
    static constexpr uint32_t kOkButtonId = 'okbt';

    explicit CTerritoryPopup(WGraphicGroup* parent);
    ~CTerritoryPopup() override = default;

    // Stores the flag when index is 0 to 8 (anything else is ignored); returns index. Call
    // before the popup is loaded.
    int32_t SetOffered(int32_t index, int32_t value);
    int32_t IsOffered(int32_t index) const;

    // Shows the offered buttons, hides the others and OK. A missing button is logged.
    void OnScreenLoaded(ScreenData* data) override;
    // Escape reports -1; everything else goes to the super commander unchanged.
    int HandleInputEvent(int type, WInputEventData data) override;
    // 1051 reports the pressed button's territory (or -1); 901 reports -1.
    int HandleCommand(int command, void* ioParam) override;

    // The territory of a button id; -1 for any other id.
    static int32_t TerritoryOfButton(uint32_t id);

private:
    int32_t mOffered[kTerritoryCount] = {};
};
