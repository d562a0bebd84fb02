/*
 * Stands in for the domain HUD: part of the requests become text lines in mCalls, in call order,
 * while info text and progress only update their fields. Menus, options and dialogs are open flags
 * that the closing calls answer from, and a test may set those flags directly to pretend something
 * is open.
 */
#pragma once
// A domain HUD that records what the domain mode asks of it, one text line per call, and answers
// with the panels and menus the test opened.
#include "source/game/DomainModeHud.h"
#include "source/sharedNetwork/BuildingInfo.h"

#include <string>
#include <utility>
#include <vector>

class RecordingDomainModeHud final : public IDomainModeHud
{
public:
    bool ClaimsPointer() const override { return mClaimsPointer; }
    bool IsVisible() const override { return mVisible; }
    void SetVisible(bool visible) override { mVisible = visible; Note(visible ? "shown" : "hidden"); }
    void HandleHudCommand(uint32_t code) override
    {
        // Unpacks the code from its highest byte down, so 0x61626364 is noted as "command abcd".
        Note("command " + std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)});
    }
    void CloseWithResult(int32_t result) override { Note("close " + std::to_string(result)); }
    void SetInfoText(const std::u16string& text) override { mInfoText = text; }
    void SetProgress(float value) override { mProgress = value; }
    void AddProgress(float value) override { mProgress += value; }
    void ShowBuildPanel(bool on) override { Note(on ? "build panel" : "no build panel"); }
    bool ShowMainMenu(bool on) override { return Toggle(mMainMenu, on, "main menu"); }
    bool ShowTerritoryPanel(bool on) override { return Toggle(mTerritoryPanel, on, "territory panel"); }
    bool EndBuildPlacement() override { return false; }
    // Answers whether the options were open and closes them in one step, so a second call in a row
    // gives false. No line is noted, and CloseDialogs works alike.
    bool HideBuildingOptions() override { return std::exchange(mOptions, false); }
    bool CloseDialogs() override { return std::exchange(mDialog, false); }
    void ShowBuildingOptions(const BuildingInfo& building) override
    {
        mOptions = true;
        Note("options " + std::to_string(building.id));
    }
    void RefreshTerritoryButtons(int32_t territory) override { Note("territory " + std::to_string(territory)); }
    void UpdateResourceBar() override {}
    void OpenTournamentDialog() override { Note("tournament"); }

    std::vector<std::string> mCalls;
    std::u16string mInfoText;
    float mProgress = 0.0f;
    bool mClaimsPointer = false;
    bool mVisible = true;
    bool mMainMenu = false;
    bool mTerritoryPanel = false;
    bool mOptions = false;
    bool mDialog = false;

private:
    void Note(std::string line) { mCalls.push_back(std::move(line)); }
    // Returns the state before the call, not the new one. Only opening is noted, even when already
    // open; closing leaves no line.
    bool Toggle(bool& open, bool on, const char* what)
    {
        const bool was = open;
        open = on;
        if (on)
            Note(what);
        return was;
    }
};
