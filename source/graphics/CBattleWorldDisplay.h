#pragma once
// The world display the battle simulation calls (IBattleDisplayLink): unit display calls go to
// the unit display, projectiles to the battle's projectile display, icons to the mini-map
// (gMiniMap), map events to the event map, floating texts and terrain texture layers to the game
// mode's. Battle buildings are shown as the domain shows its buildings (CBuilding through the
// building display, gBuildingDisplayLink), chests as models of doodad 'trc1'; both keep an icon on
// the mini-map. The battle mode owns one and hands it to its world; each display it names may be
// null (then those calls do nothing). Main thread only.

#include "source/ai/BattleLinks.h"

#include <cstdint>
#include <map>
#include <memory>

class CBuilding;
class CProjectileDisplay;
class CUnitDisplay;
class WGameObject;
class WGraphic3D;

class CBattleWorldDisplay final : public IBattleDisplayLink
{
public:
    explicit CBattleWorldDisplay(CUnitDisplay* units, CProjectileDisplay* projectiles = nullptr);
    // The buildings' and chests' objects and icons go; the world and the building display must
    // still exist.
    ~CBattleWorldDisplay() override;

    int32_t CreateUnit(const UnitDisplaySetup& setup) override;
    void PlaceTroop(int32_t id, int32_t troop, const float* position, float facingDegrees) override;
    int32_t SetTroopAnimation(int32_t id, int32_t troop, int32_t action) override;
    float UpdateBanner(int32_t id, const float* position, float lift, float green, float red, float middle,
                       float bottom) override;
    void SetFlagTint(int32_t id, float value) override;
    void KillUnit(int32_t id) override;
    void SetUnitVisible(int32_t id, bool visible) override;
    void SetTroopVisibility(int32_t id, int32_t troop, bool visible, bool barsVisible) override;
    void SetTroopShown(int32_t id, int32_t troop, bool notInvisible, bool shown) override;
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
    // The item catalogue dresses the troop's model (CItemManager::GetItemImage); the events carry
    // the unit's display id as their owner.
    void AttachTroopItem(int32_t id, int32_t troop, const Item& item, uint16_t param, bool weapon) override;

    void ShowBuilding(const BUILDING& building, int32_t faction, bool withUnitModel, uint32_t iconColour) override;
    void HideBuilding(const BUILDING& building) override;
    void StartBuildingEffect(const BUILDING& building, int32_t effect, int32_t pointIndex, int32_t intensity) override;
    void ShowBuildingRuin(const BUILDING& building, int32_t ruin) override;
    void PlayGateAnimation(const BUILDING& building, int32_t set, int32_t animation) override;
    void ShowSiege(const BUILDING& building, int32_t troops, int32_t troopOwner, uint32_t iconColour,
                   bool blink) override;
    void ShowChest(const ChestRecord& chest, const float* position) override;
    void RemoveChest(const ChestRecord& chest) override;

    // What shows a building record or a chest; null when nothing does.
    const CBuilding* GetShownBuilding(const BUILDING& building) const;
    const WGameObject* GetChestObject(const ChestRecord& chest) const;

private:
    struct ShownBuilding
    {
        std::unique_ptr<CBuilding> mBuilding;
        int32_t mArmy = 0;
        uint32_t mFactionFlags = 0;
        bool mIcon = false;
    };

    ShownBuilding* FindShown(const BUILDING& building);
    static void RemoveIcon(ShownBuilding& shown);
    static void DropChest(WGameObject& object);
    WGameObject* Troop(int32_t id, int32_t troop) const;
    WGraphic3D* TroopModel(int32_t id, int32_t troop) const;

    CUnitDisplay* mUnits;
    CProjectileDisplay* mProjectiles;
    std::map<const BUILDING*, ShownBuilding> mBuildings;
    std::map<const ChestRecord*, std::unique_ptr<WGameObject>> mChests;
};
