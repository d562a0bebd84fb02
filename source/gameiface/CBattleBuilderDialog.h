#pragma once
// The custom battle form the battle finder pushes on the domain HUD for its Create command: mode
// (normal, scrimmage, hardcore), free-for-all or teams, two or four players, the CP each side
// fields, the territory fought from and an optional password. It registers the battle itself;
// the server's answer reaches it (OnCreateResult) and the finder, which then shows the new
// battle's lobby. Registered in gBattleBuilderDialog while it exists. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/ClientSeams.h"

#include <cstdint>
#include <string>

class CBattleBuilderDialog : public WMenuScreen, public IBattleBuilderDialog
{
public:
    static constexpr const char* kLayout = "gui/hud/scr_battlebuild.slb";
    static constexpr int kCmdChoice = 2106; // parameter: the check box's id
    static constexpr int kCmdTerritory = 1051; // parameter: the territory button's id
    static constexpr int kCmdQuit = 100;
    static constexpr int32_t kPasswordChars = 255;

    explicit CBattleBuilderDialog(WGraphicGroup* parent);
    // Forgets itself in gBattleBuilderDialog, so a late registration answer finds no builder.
    ~CBattleBuilderDialog() override;

    void SetTerritoryCodes(const int32_t (&codes)[9]);
    void ResetResult();

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    void OnCreateResult(int32_t battleId, bool success, int32_t reason) override;

    bool IsScrimmage() const { return mScrimmage != 0; }
    bool IsHardcore() const { return mHardcore != 0; }
    bool IsNormal() const { return mNormal != 0; }
    int32_t GetPlayers() const { return mPlayers; }
    int32_t GetBattleType() const { return mBattleType; }
    int32_t GetCP() const { return mCP; }
    int32_t GetTerritoryIndex() const { return mTerritoryIndex; }
    bool IsCreated() const { return mCreated != 0; }
    int32_t GetCreatedBattleId() const { return mCreatedBattleId; }

protected:
    // The refusal box; its pressed command.
    virtual int32_t ShowRefusal();

private:
    void ShowChoices();
    void Choose(uint32_t id);
    void ChooseTerritory(uint32_t id);
    void Create();
    std::u16string Password() const;

    uint8_t mScrimmage = 0;
    uint8_t mHardcore = 0;
    uint8_t mNormal = 0;
    int32_t mPlayers = 2;
    int32_t mBattleType = 0;
    int32_t mCP = 50;
    uint8_t mCreated = 0;
    int32_t mCreatedBattleId = -1;
    int32_t mTerritoryIndex = 0;
    int32_t mTerritoryCodes[9] = {};
};
