#include "source/graphics/CBattleWorldDisplay.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/game/CVeskGame.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CProjectileDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/graphics/CUnitDisplay.h"

CBattleWorldDisplay::CBattleWorldDisplay(CUnitDisplay* units, CProjectileDisplay* projectiles)
    : mUnits(units), mProjectiles(projectiles)
{
}

WGameObject* CBattleWorldDisplay::Troop(int32_t id, int32_t troop) const
{
    return mUnits ? mUnits->GetTroopGraphic(id, troop) : nullptr;
}

WGraphic3D* CBattleWorldDisplay::TroopModel(int32_t id, int32_t troop) const
{
    WGameObject* object = Troop(id, troop);
    return object ? object->GetModel() : nullptr;
}

int32_t CBattleWorldDisplay::CreateUnit(const UnitDisplaySetup& setup)
{
    if (!mUnits)
        return -1;
    // The troops are drawn with the world, which deletes them when the mode goes.
    UnitDisplaySetup shown = setup;
    shown.mAddToWorld = true;
    return mUnits->CreateUnit(shown);
}

void CBattleWorldDisplay::PlaceTroop(int32_t id, int32_t troop, const float* position, float facingDegrees)
{
    if (mUnits && position)
        mUnits->PlaceTroop(id, troop, position, facingDegrees);
}

int32_t CBattleWorldDisplay::SetTroopAnimation(int32_t id, int32_t troop, int32_t action)
{
    return mUnits ? mUnits->SetTroopAnimation(id, troop, action) : -1;
}

float CBattleWorldDisplay::UpdateBanner(int32_t id, const float* position, float lift, float green, float red,
                                        float middle, float bottom)
{
    if (!position)
        return lift;
    return mUnits ? mUnits->UpdateBanner(id, position, lift, green, red, middle, bottom) : position[2] + lift;
}

void CBattleWorldDisplay::SetFlagTint(int32_t id, float value)
{
    if (mUnits)
        mUnits->SetFlagTint(id, value);
}

void CBattleWorldDisplay::KillUnit(int32_t id)
{
    if (mUnits)
        mUnits->KillUnit(id);
}

void CBattleWorldDisplay::SetUnitVisible(int32_t id, bool visible)
{
    if (mUnits)
        mUnits->SetUnitVisible(id, visible);
}

void CBattleWorldDisplay::SetTroopVisibility(int32_t id, int32_t troop, bool visible, bool barsVisible)
{
    if (mUnits)
        mUnits->SetTroopVisibility(id, troop, visible, barsVisible);
}

bool CBattleWorldDisplay::TriggerTroopEvent(int32_t id, int32_t troop, int16_t event, int32_t first, int32_t second)
{
    WGameObject* object = Troop(id, troop);
    return object && object->TriggerEventHere2(event, first, second);
}

void CBattleWorldDisplay::SetTroopGraphicVisible(int32_t id, int32_t troop, bool visible)
{
    if (WGameObject* object = Troop(id, troop))
        object->SetVisible(visible);
}

float CBattleWorldDisplay::GetTroopScale(int32_t id, int32_t troop) const
{
    const WGraphic3D* model = TroopModel(id, troop);
    return model ? model->GetScaleX() : 0.0f;
}

void CBattleWorldDisplay::SetTroopScale(int32_t id, int32_t troop, float scale)
{
    if (WGraphic3D* model = TroopModel(id, troop))
        model->SetScale(scale);
}

bool CBattleWorldDisplay::GetTroopBonePosition(int32_t id, int32_t troop, const char* bone, float* outPosition) const
{
    const WGameObject* object = Troop(id, troop);
    if (!object || !bone || !outPosition)
        return false;
    const int index = object->GetBoneIndex(bone);
    return index >= 0 && object->GetBonePositionOnly(index, outPosition);
}

void CBattleWorldDisplay::LaunchProjectile(const float* from, const float* to, int32_t projectileType, float speed,
                                           float delay, float curvature, const BUILDING* targetBuilding,
                                           int32_t effectValue)
{
    if (mProjectiles && from && to)
        mProjectiles->LaunchProjectile(from, to, projectileType, speed, delay, curvature, targetBuilding, effectValue);
}

namespace
{
// A chest's or portal's icon starts blinking a second after it appears.
constexpr float kPositionBlinkDelay = 1.0f;
} // namespace

void CBattleWorldDisplay::AddTroopIcon(int32_t id, int32_t troop, int32_t layerMask, uint32_t colour)
{
    const WGameObject* object = Troop(id, troop);
    if (gMiniMap && object)
        gMiniMap->AddIcon(layerMask, object->GetPosition(), MiniMapColour::FromRgbaWord(colour));
}

void CBattleWorldDisplay::RemoveTroopIcon(int32_t id, int32_t troop)
{
    const WGameObject* object = Troop(id, troop);
    if (gMiniMap && object)
        gMiniMap->RemoveIcon(object->GetPosition());
}

void CBattleWorldDisplay::AddPositionIcon(const float* position, int32_t layerMask, uint32_t colour)
{
    if (gMiniMap && position)
        gMiniMap->AddIcon(layerMask, position, MiniMapColour::FromRgbaWord(colour));
}

void CBattleWorldDisplay::BlinkPositionIcon(const float* position, uint32_t colour, float seconds)
{
    if (gMiniMap && position)
        gMiniMap->BlinkIcon(position, MiniMapColour::FromRgbaWord(colour), seconds, kPositionBlinkDelay);
}

void CBattleWorldDisplay::FillTextureLayer(int32_t layer, float weight)
{
    if (gTerrainDisp)
        gTerrainDisp->FillTextureLayer(layer, weight);
}

void CBattleWorldDisplay::SetTextureWeight(int32_t x, int32_t y, int32_t layer, uint8_t weight)
{
    if (gTerrainDisp)
        gTerrainDisp->SetTextureWeightByte(x, y, layer, weight);
}

void CBattleWorldDisplay::LoadTerrainTexture(int32_t layer)
{
    if (gTerrainDisplay)
        gTerrainDisplay->LoadTerrainTexture(layer);
}

void CBattleWorldDisplay::TriggerEvent(int16_t event, const float* position, const WQuat* orientation, int32_t first,
                                       int32_t second)
{
    WEventMap::TriggerEvent(event, position, orientation, first, second);
}

void CBattleWorldDisplay::ShowFloatingText(const char* text, uint32_t style, const float* position, uint32_t colour,
                                           float scale)
{
    if (gVeskGame && text && position)
        gVeskGame->ShowFloatingText(text, style, position, colour, colour, scale);
}
