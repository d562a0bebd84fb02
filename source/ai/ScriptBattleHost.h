#pragma once
// The script host as the battle world reaches it (BattleLinks::mScripts): unit and building
// scripts ticked, asked at attacks and for hover lines. One per battle; it holds no state of its
// own (the scripts live with their units and building AIs). Main thread only.
#include "source/ai/BattleLinks.h"

class ScriptBattleHost final : public IBattleScriptLink
{
public:
    void TickBuildingScripts(CBuildingAI& building, float dt) override;
    bool BuildingDamage(CBuildingAI& building, float& damage, bool hit, CUnitAI& target) override;
    bool AddBuildingScript(CBuildingAI& building, const char* fileName) override;
    void TickUnitScripts(CUnitAI& unit, float dt) override;
    // Each script's GetHoverText of two or more characters, UTF-8 made UTF-16, one line each.
    void AppendUnitHoverText(CUnitAI& unit, std::u16string& text) override;
    bool SetupBuildingButton(CBuildingAI& building, WSpriteButton& button, int32_t slot) override;
};
