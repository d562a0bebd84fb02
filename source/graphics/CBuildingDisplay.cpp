/*
 * Creates, records and deletes the building objects, and each frame places the flags that stand
 * over them. CreateBuilding picks the model, bends it to the ground, attaches the gate animation
 * and appends a record that the other methods look up by the object's pointer. A flag or marker
 * joins that record through SetEntryFlag or SetEntryMarker; Update then moves the flags, and
 * RemoveBuilding deletes them with the building. Setup must run before gatehouses are created,
 * since their animations come from the lists it loads.
 */
#include "source/graphics/CBuildingDisplay.h"

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicLOD.h"
#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WQuat.h"
#include "source/game/CBuilding.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CTroopCountLabel.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Indexed by the lowest set bit of the faction mask, so the order must match the faction bits.
// Mask 4 gives index 2, the magic list; index 5 shares the light list, and 6 and 7 share the
// wooden one.
constexpr const char* kGateAnimLists[kGateAnimListCount] = {
    "animations/gates/light_gate_anims.slb",    "animations/gates/nature_gate_anims.slb",
    "animations/gates/magic_gate_anims.slb",    "animations/gates/war_gate_anims.slb",
    "animations/gates/machines_gate_anims.slb", "animations/gates/light_gate_anims.slb",
    "animations/gates/wooden_gate_anims.slb",   "animations/gates/wooden_gate_anims.slb",
};
constexpr const char* kWoodenGateSkeleton = "animations/gates/skeleton_gate_wood.whe";
constexpr uint32_t kWoodenGatehouseCode = 'GHs1';

bool ShadowsAbove(int level)
{
    return gGameSettings && gGameSettings->mShadowLevel > level;
}

// Bends the model's ground-following groups onto the map: each of their vertices moves up or down
// by the map's height under it less the building's height. Mesh models keep their shape.
void ConformToGround(WGraphic3D& model, const WGameObject& object)
{
    std::vector<WGraphic3D*> levels;
    if (auto* group = dynamic_cast<WGraphic3DGroup*>(&model))
        for (int i = 0; i < group->GetSubCount(); ++i)
            levels.push_back(group->GetSub(i));
    else
        levels.push_back(&model);
    const float* at = object.GetPosition();
    WQuat orientation;
    object.GetOrientation(orientation);
    float toWorld[16];
    WQuat::ToMatrix(orientation, toWorld);
    for (WGraphic3D* level : levels)
    {
        auto* glb = dynamic_cast<WMaglob*>(level);
        if (!glb)
            continue;
        for (int g = 0; g < glb->GetGroupCount(); ++g)
        {
            if (!(glb->GetGroupFlagBits(g) & kConformGroupFlag))
                continue;
            for (int v = 0; v < glb->GetGroupVertexCount(g); ++v)
            {
                float vertex[3];
                glb->GetGroupVertex(g, v, vertex);
                // The map is sampled at the vertex's world position: rotated first, then moved by
                // the building's position. The vertex itself stays in model space and only its z
                // changes, which fits because buildings are turned about the z axis alone. With
                // the building at height 100 and ground of 130 under the vertex, it rises by 30.
                float ground[3] = {vertex[0], vertex[1], vertex[2]};
                MatrixTransformPoint(toWorld, ground);
                ground[0] += at[0];
                ground[1] += at[1];
                vertex[2] += gMap->GetHeightAt(ground) - at[2];
                glb->SetGroupVertex(g, v, vertex);
            }
            glb->RebuildGroup(g);
        }
    }
}

void PlaceFlag(WGameObject& flag, const WQuat& orientation, float scale, float height)
{
    flag.SetOrientation(orientation);
    if (WGraphic3D* model = flag.GetModel())
        model->SetScale(scale);
    const float* at = flag.GetPosition();
    flag.SetPositionXYZ(at[0], at[1], height);
}
} // namespace

CBuildingDisplay::CBuildingDisplay() = default;

CBuildingDisplay::~CBuildingDisplay() = default;

void CBuildingDisplay::Setup()
{
    mBuildings.clear();
    for (int i = 0; i < kGateAnimListCount; ++i)
    {
        mGateAnims[static_cast<size_t>(i)] = std::make_unique<WAnimList>();
        if (!mGateAnims[static_cast<size_t>(i)]->Load(kGateAnimLists[i]))
            LogMessage("Building display: gate animations %s could not be loaded\n", kGateAnimLists[i]);
    }
}

void CBuildingDisplay::Shutdown()
{
    mBuildings.clear();
    for (auto& list : mGateAnims)
        list.reset();
}

const WAnimList* CBuildingDisplay::GetGateAnimList(int bitIndex) const
{
    if (bitIndex < 0 || bitIndex >= kGateAnimListCount)
        return nullptr;
    return mGateAnims[static_cast<size_t>(bitIndex)].get();
}

// Gives null when the type is unknown, has no variant for the faction or its variant lists no
// detail levels; CreateBuilding then goes on without a model. Only the low eight bits of the mask
// take part in the lookup.
WGraphic3D* CBuildingDisplay::BuildModel(const BuildingDisplaySetUp& setUp, const BuildingTypeInfo* info)
{
    const BuildingVariant* variant =
        info ? CBuildingManager::FindFactionVariant(info, static_cast<uint8_t>(setUp.variantMask)) : nullptr;
    if (!variant || variant->numDetailLevels < 1)
        return nullptr;
    return WGraphicPiece::Create(variant->numDetailLevels, variant->detailLevels.Get(), true, nullptr);
}

void CBuildingDisplay::AddGateAnimation(WGraphic3D& model, const BuildingTypeInfo& info, uint32_t factionBits)
{
    // An empty mask becomes -1, which GetGateAnimList refuses like any index above 7, so the shift
    // by bitIndex further down is only reached with 0 to 7. For mask 8 the index is 3 and the war
    // list is used.
    const int bitIndex = factionBits == 0 ? -1 : std::countr_zero(factionBits);
    const WAnimList* list = GetGateAnimList(bitIndex);
    WAnim* anim = list ? list->GetEntry(0, nullptr) : nullptr;
    WASSERT_TEXT(anim != nullptr, "anim != NULL");
    if (!anim)
        return;
    char skeleton[128];
    // The wooden gatehouse has one skeleton whatever its faction. Other gates rebuild a single
    // faction bit from the index, so a mask with several bits names the lowest one.
    if (info.typeId == kWoodenGatehouseCode)
        std::snprintf(skeleton, sizeof skeleton, "%s", kWoodenGateSkeleton);
    else
        std::snprintf(skeleton, sizeof skeleton, "animations/gates/skeleton_gate_%s.whe",
                      GetFactionName(1u << bitIndex));
    auto* animSet = new WAnimSet;
    if (!animSet->LoadSkeleton(skeleton))
        LogMessage("Building display: gate skeleton %s could not be loaded\n", skeleton);
    // Played once from its start; the set holds the last pose.
    animSet->AddSource(anim, MIX_REPLACE, 0.0f, false, false);
    model.SetAnimation(animSet, true);
}

WGameObject* CBuildingDisplay::CreateBuilding(const BuildingDisplaySetUp& setUp, bool placed)
{
    const BuildingTypeInfo* info =
        gBuildingManager ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(setUp.type)) : nullptr;
    WGraphic3D* model = BuildModel(setUp, info);
    if (!model && !mNoModelLogged)
    {
        LogMessage("Building display: type %d has no model for faction bits %u; it stands without one\n", setUp.type,
                   setUp.variantMask);
        mNoModelLogged = true;
    }

    float position[3] = {};
    GetBuildingWorldPosition(setUp.cellX, setUp.cellY, GetBuildingFootprint(setUp.footprintType), position);
    auto* object = new WGameObject();
    // Position and orientation must be set before the model is bent, because ConformToGround reads
    // both from the object. Rotation counts quarter turns: 3 gives 270 degrees.
    object->SetPosition(position);
    object->SetOrientationEuler(0.0f, 0.0f, static_cast<float>(setUp.rotation) * 90.0f);
    if (model)
    {
        // The placing ghost moves with the pointer and keeps its shape.
        if (placed && gMap)
            ConformToGround(*model, *object);
        object->SetModel(model, true);
        object->PlaceModel();
        if (ShadowsAbove(0))
            model->PrepareShadowCaster();
        if (info && CBuildingManager::IsType28To31(setUp.type))
            AddGateAnimation(*model, *info, setUp.variantMask);
    }
    if (placed)
        SetInWorld(object, true);

    WQuat orientation;
    object->GetOrientation(orientation);
    object->TriggerEvent2(kBuildingCreatedEvent, position, &orientation, setUp.type,
                          static_cast<int32_t>(setUp.variantMask));
    if (gGameSettings && gGameSettings->mShowBuildingParticles)
        object->TriggerEventHere2(kBuildingParticlesEvent, setUp.type, static_cast<int32_t>(setUp.variantMask));

    // The new record may move the vector's storage, so pointers from FindBuilding must not be kept
    // across a call to this method.
    BuildingDisplayInfo& record = mBuildings.emplace_back();
    record.mGraphic = object;
    record.mType = static_cast<uint8_t>(setUp.type);
    return object;
}

bool CBuildingDisplay::RemoveBuilding(WGameObject* model)
{
    const auto found = std::find_if(mBuildings.rbegin(), mBuildings.rend(),
                                    [model](const BuildingDisplayInfo& record) { return record.mGraphic == model; });
    if (!model || found == mBuildings.rend())
        return false;
    // The building forgets its flags and marker with its model: they go with the entry, also
    // while they are out of the world.
    const WGameObject* deleted[3] = {};
    // The three slots may name the same object, or the building itself, so each pointer is checked
    // against those already deleted. With flag A, second flag A and marker B, A and B are each
    // deleted once.
    int count = 0;
    for (WGameObject* object : {found->mFlag, found->mSecondFlag, found->mMarker})
        if (object && object != model && std::find(deleted, deleted + count, object) == deleted + count)
        {
            deleted[count++] = object;
            DeleteObject(object);
        }
    // next(found).base() is the forward iterator to the very record found. The erase ends the use
    // of found, which is why the flags and marker were taken from it beforehand.
    mBuildings.erase(std::next(found).base());
    if (const int32_t handle = model->GetFirstParticleHandle())
        WParticleSystem::KillEmittersEverywhere(handle);
    DeleteObject(model);
    return true;
}

WGameObject* CBuildingDisplay::CreateFactionFlag(int32_t army, uint32_t factionFlags)
{
    if (!gUnitDisplay)
        return nullptr;
    WGameObject* flag = gUnitDisplay->CreateFactionFlag(army, static_cast<int32_t>(factionFlags));
    // The building puts it into the world once it has placed it.
    if (WGameObject* parent = flag ? flag->GetParent() : nullptr)
        parent->RemoveSubObject(flag);
    return flag;
}

void CBuildingDisplay::MakeTroopMarker(WGameObject* flag, int32_t count)
{
    if (!flag)
        return;
    if (auto* label = dynamic_cast<CTroopCountLabel*>(flag->GetModel()))
    {
        label->SetCount(count);
        return;
    }
    // None of the flag's cloth shows: the marker is its count, drawn over the scene.
    auto* label = new CTroopCountLabel(count);
    label->AddFlags(CTroopCountLabel::kFlagNoDepthWrite);
    flag->SetModel(label, true);
}

bool CBuildingDisplay::IsInWorld(const WGameObject* object) const
{
    return mInWorld.contains(object);
}

void CBuildingDisplay::SetInWorld(WGameObject* object, bool inWorld)
{
    if (!object)
        return;
    // The parent checks make repeated calls harmless: an object already under gWorld is not added
    // twice, and one under another parent is not removed from it.
    if (inWorld)
    {
        mInWorld.insert(object);
        if (gWorld && object->GetParent() != gWorld)
            gWorld->AddSubObject(object);
    }
    else
    {
        mInWorld.erase(object);
        if (gWorld && object->GetParent() == gWorld)
            gWorld->RemoveSubObject(object);
    }
}

void CBuildingDisplay::DeleteObject(WGameObject* object)
{
    // The address is dropped from the set first; otherwise a later object allocated at the same
    // address would count as being in the world.
    mInWorld.erase(object);
    delete object; // leaves its parent on the way
}

void CBuildingDisplay::SetEntryFlag(WGameObject* model, WGameObject* flag)
{
    if (BuildingDisplayInfo* record = FindBuilding(model))
        record->mFlag = flag;
}

void CBuildingDisplay::SetEntryMarker(WGameObject* model, WGameObject* marker, int32_t count)
{
    if (BuildingDisplayInfo* record = FindBuilding(model))
    {
        record->mMarker = marker;
        record->mMarkerCount = count;
    }
}

BuildingDisplayInfo* CBuildingDisplay::FindBuilding(const WGameObject* graphic)
{
    const auto found = std::find_if(mBuildings.begin(), mBuildings.end(),
                                    [graphic](const BuildingDisplayInfo& record) { return record.mGraphic == graphic; });
    return found == mBuildings.end() ? nullptr : &*found;
}

void CBuildingDisplay::Update()
{
    // While flags are hidden the clock and the swaps stand still too, and go on later from where
    // they were.
    if (gGameSettings && gGameSettings->mHideFlags)
        return;
    WQuat orientation;
    float scale = 1.0f;
    CUnitDisplay::BannerFacing(orientation, scale);

    // The first call only starts the clock, so time before it is not counted. Fractions of a
    // millisecond are cut off each frame: 0.0167 seconds adds 16. A value of 1016 wraps to 16,
    // while exactly 1000 stays.
    if (mClockStarted)
        mClock += static_cast<uint32_t>(gRealDeltaSeconds * 1000.0f);
    mClockStarted = true;
    if (mClock > 1000)
        mClock %= 1000;

    for (BuildingDisplayInfo& record : mBuildings)
    {
        const BuildingStats* stats = GetBuildingTypeStats(record.mType);
        if (!stats || !record.mGraphic)
            continue;
        const float top = record.mGraphic->GetPosition()[2] + static_cast<float>(stats->launchHeight) * 100.0f;
        const float progress = record.mSwapProgress;
        // Idle progress 0 passes this test as well, which keeps a visible second flag 500 below
        // the top until the swap starts.
        const bool swapping = progress >= 0.0f && progress <= 100.0f;
        if (record.mFlag)
        {
            // During a swap the first flag sinks as the second rises. At progress 40 the first is
            // 200 below the top and the second 300 below it; at 100 the first is 500 down and the
            // second at the top.
            const float sink = record.mSecondFlag && swapping ? progress / 100.0f * kFlagSwapDrop : 0.0f;
            PlaceFlag(*record.mFlag, orientation, scale, top - sink);
        }
        if (record.mSecondFlag && record.mSecondFlag->IsVisible())
        {
            const float* at = record.mSecondFlag->GetPosition();
            const float height = swapping ? top - (100.0f - progress) / 100.0f * kFlagSwapDrop : at[2];
            PlaceFlag(*record.mSecondFlag, orientation, scale + 0.2f, height);
        }
        // Progress only grows here once something else has set it above 0, and it stays at 100
        // when the swap is done. The heights above use the value from before this step.
        if (progress > 0.0f)
            record.mSwapProgress = std::min(100.0f, progress + gFrameDeltaSeconds * kFlagSwapRate);
    }
}
