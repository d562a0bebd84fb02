#pragma once
// What the domain mode asks of its HUD: the loading line and progress bar, the panels, menus and
// dialogs it opens and closes, the building options, the territory buttons, the resource bar and
// the HUD's command handler. The domain HUD implements it; while there is none the mode skips
// every HUD call. Main thread only.

#include <cstdint>
#include <string>

struct BuildingInfo;

class IDomainModeHud
{
public:
    virtual ~IDomainModeHud() = default;

    // The pointer is over a HUD control.
    virtual bool ClaimsPointer() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // Command 1051 with a four-character code (a dialog or panel to open).
    virtual void HandleHudCommand(uint32_t code) = 0;
    virtual void CloseWithResult(int32_t result) = 0;

    virtual void SetInfoText(const std::u16string& text) = 0;  // empty: cleared
    virtual void SetProgress(float value) = 0;
    virtual void AddProgress(float value) = 0;

    virtual void ShowBuildPanel(bool on) = 0;
    // Each answers whether it was open.
    virtual bool ShowMainMenu(bool on) = 0;
    virtual bool ShowTerritoryPanel(bool on) = 0;
    virtual bool EndBuildPlacement() = 0;
    virtual bool HideBuildingOptions() = 0;
    virtual bool CloseDialogs() = 0;
    virtual void ShowBuildingOptions(const BuildingInfo& building) = 0;
    virtual void RefreshTerritoryButtons(int32_t territory) = 0;
    virtual void UpdateResourceBar() = 0;
    virtual void OpenTournamentDialog() = 0;
};
