/*
 * Carries out the battle simulation's display calls by passing each to the display that handles
 * it, after checking that this display and the needed pointers exist. Troop calls first look up
 * the troop's game object through the unit display, so an unknown troop and an absent unit display
 * end the same way. Buildings and chests are kept here in two maps keyed by the address of the
 * simulation's record; ShowBuilding and ShowChest fill them, and the later calls for the same
 * record find their object there. The mini-map is addressed by an object's position, so an icon
 * has to go while its object still exists.
 */
#include "source/graphics/CBattleWorldDisplay.h"

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WPointList.h"
#include "corvalib/Utils/WQuat.h"
#include "source/ai/BattleBuilding.h"
#include "source/game/CBuilding.h"
#include "source/game/CBuildingDisplayLink.h"
#include "source/game/CDoodadManager.h"
#include "source/game/CVeskGame.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CBuildingDisplay.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CProjectileDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/graphics/CTroopItemTarget.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CMap.h"

#include <bit>

namespace
{
constexpr uint32_t kChestDoodad = 'trc1';
constexpr int16_t kChestEvent = 8100;
constexpr uint32_t kChestIconColour = 0x00BFFFFF;
constexpr uint32_t kChestBlinkColour = 0x80FFFFFF;
constexpr float kChestBlinkSeconds = 9999999.0f;
// The building type whose seven faction variants are the ruins.
constexpr int8_t kRuinType = 34;
// The gate set that stands for the gatehouse type's own animations.
constexpr int32_t kGatehouseGateSet = 28;
// A siege blinks the building's icon towards the besieger for a minute.
constexpr float kSiegeBlinkSeconds = 60.0f;
constexpr float kSiegeBlinkDelay = 0.25f;
// Every point of the variant's point list.
constexpr int32_t kEveryPoint = -1;

// A first handle of 0 means the object has no particles, and nothing is stopped.
void KillEmitters(const WGameObject& object)
{
    if (const int32_t handle = object.GetFirstParticleHandle())
        WParticleSystem::KillEmittersEverywhere(handle);
}

// The model of a ruin: the first level of detail of the ruin type's variant.
WGraphic3D* LoadRuinModel(int32_t ruin)
{
    // Each link of the chain from type to variant, detail level and piece may be missing; any gap
    // gives null, and ShowBuildingRuin then leaves the building's present model in place. Only a
    // missing type or a number outside 0 to kNumBuildingVariants - 1 is logged.
    const BuildingTypeInfo* info = gBuildingManager ? gBuildingManager->GetTypeInfo(kRuinType) : nullptr;
    if (!info || ruin < 0 || ruin >= kNumBuildingVariants)
    {
        LogMessage("Battle display: no ruin model %d\n", ruin);
        return nullptr;
    }
    const BuildingVariant& variant = info->variants[ruin];
    // The level count is checked before the level array is touched, since a variant may have no
    // levels at all.
    const WPieceLevel* level = variant.numDetailLevels > 0 ? variant.detailLevels.Get() : nullptr;
    const WPieceDescription* piece = level ? level->pieces.Get() : nullptr;
    return piece ? WGraphicPiece::LoadModel(*piece, true) : nullptr;
}
} // namespace

// Both pointers are borrowed: the destructor does not delete them, and either may be null for as
// long as this object lives.
CBattleWorldDisplay::CBattleWorldDisplay(CUnitDisplay* units, CProjectileDisplay* projectiles)
    : mUnits(units), mProjectiles(projectiles)
{
}

CBattleWorldDisplay::~CBattleWorldDisplay()
{
    // The icon is removed before the game object is released, because RemoveIcon needs the
    // object's position to name the icon. Chests are only detached here; their objects are deleted
    // afterwards, when the map's unique_ptrs are destroyed.
    for (auto& [record, shown] : mBuildings)
    {
        RemoveIcon(shown);
        shown.mBuilding->ReleaseGameObject();
    }
    for (auto& [record, object] : mChests)
        DropChest(*object);
}

// The common lookup behind the troop calls. Null covers both a missing unit display and a troop
// without a graphic, so callers need just one test.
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
    // -1 stands for no unit, the same answer SetTroopAnimation gives without a unit display.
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
    // The result is a height even when nothing is drawn. Without a unit display it is the
    // position's z plus the lift: z 12 and lift 3 give 15. Without a position only the lift can be
    // returned.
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

void CBattleWorldDisplay::SetTroopShown(int32_t id, int32_t troop, bool notInvisible, bool shown)
{
    if (mUnits)
        mUnits->SetTroopShown(id, troop, notInvisible, shown);
}

bool CBattleWorldDisplay::TriggerTroopEvent(int32_t id, int32_t troop, int16_t event, int32_t first, int32_t second)
{
    // False means either that the troop has no graphic or that the object itself answered false;
    // the caller cannot tell the two apart.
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
    // Only the x scale is read, which is enough for models scaled through SetTroopScale, as that
    // sets one value for the whole model. 0 means there is no model, so a caller must not divide
    // by the result unchecked.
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
    // A negative index means the model has no bone of that name. The position is not asked for
    // then, and outPosition keeps what the caller had in it.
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
    // The icon is placed at the troop object's own position, and RemoveTroopIcon names it by the
    // same object's position. The icon must therefore be removed before the troop's graphic goes;
    // afterwards the lookup gives null and the call does nothing.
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
    // The blink addresses an icon by position, so AddPositionIcon should have been called for that
    // position first.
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
    // This goes to gTerrainDisplay, while the two weight calls above go to gTerrainDisp. They are
    // separate globals, and each is tested on its own.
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
    // The single colour is passed for both of the colour arguments the game mode takes.
    if (gVeskGame && text && position)
        gVeskGame->ShowFloatingText(text, style, position, colour, colour, scale);
}

void CBattleWorldDisplay::AttachTroopItem(int32_t id, int32_t troop, const Item& item, uint16_t param, bool weapon)
{
    WGameObject* object = Troop(id, troop);
    if (!object || !gItemManager)
        return;
    // GetItemText has to succeed first, because GetItemImage works from the text it filled. The
    // totals are there only because the call wants somewhere to put them; they are not read
    // afterwards.
    ItemText text;
    float totals[NUM_ITEM_EFFECTS] = {};
    if (!gItemManager->GetItemText(item, param, text, false, totals, u" "))
    {
        LogMessage("Battle display: item %u/%u/%u not shown on unit %d\n", item.mQuality, item.mMaterial, item.mSpecial,
                   id);
        return;
    }
    // The target wraps the troop's game object for the length of this call, so the item code works
    // on a target and needs no knowledge of troops.
    CTroopItemTarget model(*object);
    CItemManager::GetItemImage(item, text, model, static_cast<uint32_t>(id), weapon ? "weapon" : "armor");
}

CBattleWorldDisplay::ShownBuilding* CBattleWorldDisplay::FindShown(const BUILDING& building)
{
    // Records are matched by address, not by UID: a copy of a record is not found, and a record
    // must stay at its address for as long as it is shown.
    const auto found = mBuildings.find(&building);
    return found == mBuildings.end() ? nullptr : &found->second;
}

const CBuilding* CBattleWorldDisplay::GetShownBuilding(const BUILDING& building) const
{
    const auto found = mBuildings.find(&building);
    return found == mBuildings.end() ? nullptr : found->second.mBuilding.get();
}

void CBattleWorldDisplay::RemoveIcon(ShownBuilding& shown)
{
    // Needs the game object for its position, so it must run before the object is released or
    // moved. mIcon is cleared in every case, which makes a second call harmless and keeps
    // ShowSiege from looking for an icon that is gone.
    const WGameObject* object = shown.mBuilding->GetGameObject();
    if (shown.mIcon && gMiniMap && object)
        gMiniMap->RemoveIcon(object->GetPosition());
    shown.mIcon = false;
}

void CBattleWorldDisplay::ShowBuilding(const BUILDING& building, int32_t faction, bool withUnitModel,
                                       uint32_t iconColour)
{
    // The subscript creates an empty entry for a record seen for the first time. A record shown
    // again keeps its CBuilding but gives up its icon and its old game object, so repeated calls
    // do not pile up either of them.
    ShownBuilding& shown = mBuildings[&building];
    if (shown.mBuilding)
    {
        RemoveIcon(shown);
        shown.mBuilding->ReleaseGameObject();
    }
    else
        shown.mBuilding = std::make_unique<CBuilding>();
    shown.mArmy = static_cast<int32_t>(building.PLAYERIDX);
    shown.mFactionFlags = static_cast<uint32_t>(faction);
    BuildingInfo info{};
    info.type = static_cast<uint8_t>(building.TYPE);
    info.cellX = static_cast<uint8_t>(building.POSX);
    info.cellY = static_cast<uint8_t>(building.POSY);
    // Only the low three bits of the placement are passed on as flags: 13 (binary 1101) becomes 5
    // (binary 101).
    info.flags = static_cast<uint8_t>(building.mPlacement & 7u);
    info.hitPoints = static_cast<float>(building.HITPOINTS);
    info.damage = static_cast<float>(building.DAMAGE);
    info.id = static_cast<int32_t>(building.UID);
    CBuilding& shownBuilding = *shown.mBuilding;
    shownBuilding.SetInfo(info);
    // On failure the entry stays in the map without an icon. GetShownBuilding still returns its
    // CBuilding, which is why the other building calls test GetGameObject() as well as the entry.
    if (!shownBuilding.CreateGameObject(shown.mFactionFlags, false, true))
        return;
    if (withUnitModel)
        shownBuilding.UpdateUnitModel(shown.mArmy, true, shown.mFactionFlags);
    const int footprint = GetBuildingFootprint(info.type);
    if (gMiniMap && shownBuilding.GetGameObject())
    {
        // The footprint of the building type serves as the icon's layer mask. mIcon is set only
        // here, so it is true exactly when this call added an icon that RemoveIcon has not yet
        // cleared.
        gMiniMap->AddIcon(footprint, shownBuilding.GetGameObject()->GetPosition(), MiniMapColour::FromRgbaWord(iconColour));
        shown.mIcon = true;
    }
}

void CBattleWorldDisplay::HideBuilding(const BUILDING& building)
{
    ShownBuilding* shown = FindShown(building);
    if (!shown)
        return;
    // The icon goes first, while the object still has the position the icon was added with. The
    // building is then put at cell 1000, 1000, which no shown building can occupy because
    // ShowBuilding narrows cells to 8 bits (at most 255). The entry stays in the map, so a later
    // ShowBuilding for the record reuses it.
    RemoveIcon(*shown);
    shown->mBuilding->SetCell(1000, 1000);
    shown->mBuilding->UpdateUnitModel(shown->mArmy, false, shown->mFactionFlags);
}

void CBattleWorldDisplay::StartBuildingEffect(const BUILDING& building, int32_t effect, int32_t pointIndex,
                                              int32_t intensity)
{
    // Starts the effect at one point of the building's variant, or at all of its points when
    // pointIndex is -1. The variant is picked by the faction flags stored by ShowBuilding, so the
    // points match the model that was built for that faction.
    ShownBuilding* shown = FindShown(building);
    WGameObject* object = shown ? shown->mBuilding->GetGameObject() : nullptr;
    if (!object || !gBuildingManager)
        return;
    const BuildingTypeInfo* info = gBuildingManager->GetTypeInfo(static_cast<int8_t>(building.TYPE & 0xFF));
    const BuildingVariant* variant =
        info ? CBuildingManager::FindFactionVariant(info, static_cast<uint8_t>(shown->mFactionFlags)) : nullptr;
    const WPointList* points = variant ? gBuildingManager->GetVariantPoints(variant) : nullptr;
    const int count = points ? points->GetNumPoints() : 0;
    // With four points, 0 to 3 are accepted, 4 and -2 are logged and refused, and -1 passes as
    // every point. A variant without points refuses every single index, but still accepts -1: the
    // old emitters are stopped and the loop from 0 to -1 does not run.
    if (pointIndex != kEveryPoint && (pointIndex < 0 || pointIndex >= count))
    {
        LogMessage("Battle display: building %u has no effect point %d\n", building.UID, pointIndex);
        return;
    }
    // The destruction's effects replace whatever burned before.
    if (pointIndex == kEveryPoint)
        KillEmitters(*object);
    // The building's orientation is read once and shared by all the events, so the effects turn
    // with the building.
    WQuat orientation;
    object->GetOrientation(orientation);
    const int first = pointIndex == kEveryPoint ? 0 : pointIndex;
    const int last = pointIndex == kEveryPoint ? count - 1 : pointIndex;
    for (int n = first; n <= last; ++n)
    {
        float at[3];
        // The list holds points relative to the model, while the event wants a world position, so
        // each one is converted with the building's object.
        ModelPointToWorld(*object, points->GetPoint(n).position, at);
        object->TriggerEvent2(static_cast<int16_t>(effect), at, &orientation, intensity, -1);
    }
}

void CBattleWorldDisplay::ShowBuildingRuin(const BUILDING& building, int32_t ruin)
{
    ShownBuilding* shown = FindShown(building);
    WGameObject* object = shown ? shown->mBuilding->GetGameObject() : nullptr;
    if (!object)
        return;
    // The icon and, below, the unit model are taken away even when the ruin's model cannot be
    // loaded: the building counts as destroyed either way and only its look falls back to the old
    // model.
    RemoveIcon(*shown);
    if (WGraphic3D* model = LoadRuinModel(ruin))
    {
        object->SetModel(model, true);
        object->PlaceModel();
    }
    shown->mBuilding->UpdateUnitModel(shown->mArmy, false, shown->mFactionFlags);
}

// Swaps the running animation of a building's model for one from a gate list. Set 28 is replaced
// by the number of the lowest set faction bit: flags 4 give list 2, and flags 0 are given list 0
// directly because countr_zero would answer 32. Any other set is used as the list number itself.
void CBattleWorldDisplay::PlayGateAnimation(const BUILDING& building, int32_t set, int32_t animation)
{
    ShownBuilding* shown = FindShown(building);
    WGameObject* object = shown ? shown->mBuilding->GetGameObject() : nullptr;
    WGraphic3D* model = object ? object->GetModel() : nullptr;
    WAnimSet* player = model ? model->GetAnimation() : nullptr;
    // The link is only known by its interface, and the gate lists belong to CBuildingDisplay. The
    // cast gives null both for no link and for a link of another class, and either one ends the
    // call.
    const auto* buildings = dynamic_cast<const CBuildingDisplay*>(gBuildingDisplayLink);
    if (!player || !buildings)
        return;
    // The gatehouse type plays the gates of its own faction, as it was built with.
    const int list = set == kGatehouseGateSet
                         ? (shown->mFactionFlags == 0 ? 0 : std::countr_zero(shown->mFactionFlags & 0xFFu))
                         : set;
    const WAnimList* gates = buildings->GetGateAnimList(list);
    WAnim* anim = gates ? gates->GetEntry(animation, nullptr) : nullptr;
    WASSERT_TEXT(anim != nullptr, "anim != NULL");
    if (!anim)
        return;
    // The old sources are dropped only once the new animation is known to exist, so a missing one
    // leaves the model playing what it played before.
    player->RemoveAllSources();
    player->AddSource(anim, MIX_REPLACE, 0.0f, false, false);
}

void CBattleWorldDisplay::ShowSiege(const BUILDING& building, int32_t troops, int32_t troopOwner, uint32_t iconColour,
                                    bool blink)
{
    ShownBuilding* shown = FindShown(building);
    if (!shown)
        return;
    // The troops around the building are updated before the icon is looked at, so they change even
    // when there is no mini-map or the building has no icon.
    shown->mBuilding->UpdateTroopDisplay(troops, troopOwner, shown->mFactionFlags);
    const WGameObject* object = shown->mBuilding->GetGameObject();
    MiniMapIcon* icon = shown->mIcon && gMiniMap && object ? gMiniMap->FindIcon(object->GetPosition()) : nullptr;
    if (!icon)
        return;
    const MiniMapColour colour = MiniMapColour::FromRgbaWord(iconColour);
    if (blink)
        gMiniMap->BlinkIcon(object->GetPosition(), colour, kSiegeBlinkSeconds, kSiegeBlinkDelay);
    else
    {
        // The steady case writes to the icon directly: it sets the colour and also ends a blink
        // that an earlier call may have started.
        icon->mColour = colour;
        icon->mBlinking = 0;
    }
}

void CBattleWorldDisplay::ShowChest(const ChestRecord& chest, const float* position)
{
    if (!position)
        return;
    // Showing a chest again replaces the old one. DropChest must come before erase, because erase
    // deletes the object while the world and the mini-map would still refer to it.
    if (const auto old = mChests.find(&chest); old != mChests.end())
    {
        DropChest(*old->second);
        mChests.erase(old);
    }
    auto object = std::make_unique<WGameObject>();
    // Only x and y come from the caller. The height starts at 0 and is left to the map, so without
    // a map the chest stands at 0.
    float at[3] = {position[0], position[1], 0.0f};
    if (gMap)
        gMap->GetHeightAt(at);
    object->SetPosition(at);
    object->SetOrientationEuler(0.0f, 0.0f, 180.0f);
    // A missing doodad manager, doodad type or file name, or a failed load, all end in a null
    // model. The chest is still registered then, with its event and icon, so RemoveChest works the
    // same for it.
    const DoodadType* type = gDoodadManager ? gDoodadManager->FindDoodad(kChestDoodad) : nullptr;
    const char* modelFile = type ? type->variants[0].modelFile.Get() : nullptr;
    WGraphic3D* model = modelFile && modelFile[0] ? WGraphic3D::Create(modelFile, 1.0f) : nullptr;
    if (model)
    {
        object->SetModel(model, true);
        object->PlaceModel();
    }
    else
        LogMessage("Battle display: the chest doodad has no model; chest %d stands without one\n", chest.mId);
    // The world gets a plain pointer while the unique_ptr keeps ownership. That is why DropChest
    // has to take the object out of its parent before it is deleted.
    if (gWorld)
        gWorld->AddSubObject(object.get());
    WQuat orientation;
    object->GetOrientation(orientation);
    object->TriggerEvent2(kChestEvent, at, &orientation, -1, -1);
    if (gMiniMap)
    {
        gMiniMap->AddIcon(1, object->GetPosition(), MiniMapColour::FromRgbaWord(kChestIconColour));
        // The blink time of 9999999 seconds is about 115 days, so in practice the icon blinks
        // until DropChest removes it.
        gMiniMap->BlinkIcon(object->GetPosition(), MiniMapColour::FromRgbaWord(kChestBlinkColour), kChestBlinkSeconds,
                            kPositionBlinkDelay);
    }
    // Moving the unique_ptr hands over ownership without moving the object, so the pointer given
    // to the world above stays valid.
    mChests[&chest] = std::move(object);
}

void CBattleWorldDisplay::RemoveChest(const ChestRecord& chest)
{
    const auto found = mChests.find(&chest);
    if (found == mChests.end())
        return;
    DropChest(*found->second);
    mChests.erase(found);
}

// Undoes what ShowChest set up outside the map, but does not delete the object; the caller does
// that by erasing the entry, or the destructor by letting the map go. The icon goes while the
// object can still give its position.
void CBattleWorldDisplay::DropChest(WGameObject& object)
{
    if (gMiniMap)
        gMiniMap->RemoveIcon(object.GetPosition());
    KillEmitters(object);
    if (WGameObject* parent = object.GetParent())
        parent->RemoveSubObject(&object);
}

const WGameObject* CBattleWorldDisplay::GetChestObject(const ChestRecord& chest) const
{
    const auto found = mChests.find(&chest);
    return found == mChests.end() ? nullptr : found->second.get();
}
