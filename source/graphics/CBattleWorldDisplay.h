#pragma once
// The world display the battle simulation calls (IBattleDisplayLink): unit display calls go to
// the unit display, projectiles to the battle's projectile display, icons to the mini-map
// (gMiniMap), map events to the event map, floating texts and terrain texture layers to the game
// mode's. Battle building models and chests are not shown yet. The battle mode owns one and hands it to its
// world; each display it names may be null (then those calls do nothing). Main thread only.

#include "source/ai/BattleLinks.h"

class CProjectileDisplay;
class CUnitDisplay;
class WGameObject;
class WGraphic3D;

class CBattleWorldDisplay final : public IBattleDisplayLink
{
public:
    explicit CBattleWorldDisplay(CUnitDisplay* units, CProjectileDisplay* projectiles = nullptr);

    int32_t CreateUnit(const UnitDisplaySetup& setup) override;
    void PlaceTroop(int32_t id, int32_t troop, const float* position, float facingDegrees) override;
    int32_t SetTroopAnimation(int32_t id, int32_t troop, int32_t action) override;
    float UpdateBanner(int32_t id, const float* position, float lift, float green, float red, float middle,
                       float bottom) override;
    void SetFlagTint(int32_t id, float value) override;
    void KillUnit(int32_t id) override;
    void SetUnitVisible(int32_t id, bool visible) override;
    void SetTroopVisibility(int32_t id, int32_t troop, bool visible, bool barsVisible) override;
    bool TriggerTroopEvent(int32_t id, int32_t troop, int16_t event, int32_t first, int32_t second) override;
    void SetTroopGraphicVisible(int32_t id, int32_t troop, bool visible) override;
    float GetTroopScale(int32_t id, int32_t troop) const override;
    void SetTroopScale(int32_t id, int32_t troop, float scale) override;
    bool GetTroopBonePosition(int32_t id, int32_t troop, const char* bone, float* outPosition) const override;
    void LaunchProjectile(const float* from, const float* to, int32_t projectileType, float speed, float delay,
                          float curvature, const BUILDING* targetBuilding, int32_t effectValue) override;

    void AddTroopIcon(int32_t id, int32_t troop, int32_t layerMask, uint32_t colour) override;
    void RemoveTroopIcon(int32_t id, int32_t troop) override;
    void AddPositionIcon(const float* position, int32_t layerMask, uint32_t colour) override;
    void BlinkPositionIcon(const float* position, uint32_t colour, float seconds) override;

    void FillTextureLayer(int32_t layer, float weight) override;
    void SetTextureWeight(int32_t x, int32_t y, int32_t layer, uint8_t weight) override;
    void LoadTerrainTexture(int32_t layer) override;

    void TriggerEvent(int16_t event, const float* position, const WQuat* orientation, int32_t first,
                      int32_t second) override;
    void ShowFloatingText(const char* text, uint32_t style, const float* position, uint32_t colour,
                          float scale) override;

private:
    WGameObject* Troop(int32_t id, int32_t troop) const;
    WGraphic3D* TroopModel(int32_t id, int32_t troop) const;

    CUnitDisplay* mUnits;
    CProjectileDisplay* mProjectiles;
};
