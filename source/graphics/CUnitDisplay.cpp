#include "source/graphics/CUnitDisplay.h"

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WQuat.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/game/LoadingDepth.h"

#include <algorithm>
#include <numbers>
#include <strings.h>

TroopGfxTable gTroopGraphicsList;

namespace
{
// The boss table lives only beside the ordinary one.
TroopGfxTable sBossGraphicsList;
// The static display: the updater registry is made on first use, so it may register before main.
CUnitDisplay sUnitDisplay;

constexpr const char* kCharGraphicsFile = "characters/chargraphics.slb";
constexpr const char* kBossGraphicsFile = "characters/bossgraphics.slb";
constexpr int16_t kActionAlias = 50;       // plays as kActionAliasTarget
constexpr int16_t kActionAliasTarget = 12;
constexpr float kOffMap[3] = {1000000.0f, 1000000.0f, -1000000.0f};

float RandomPhase()
{
    return static_cast<float>(RandomReal() * 9.999 + 0.001);
}

int ModelLodLevel()
{
    const int quality = gGameSettings ? gGameSettings->mModelQuality : 2;
    return std::max(0, 2 - quality);
}
} // namespace

CUnitDisplay* gUnitDisplay = &sUnitDisplay;

CUnitDisplay::~CUnitDisplay()
{
    Shutdown();
}

bool CUnitDisplay::Setup()
{
    Shutdown();
    if (!gTroopGraphicsList.Load(kCharGraphicsFile) || !sBossGraphicsList.Load(kBossGraphicsFile))
    {
        gTroopGraphicsList.Free();
        sBossGraphicsList.Free();
        return false;
    }
    mSetUp = true;
    mNextId = kFirstUnitDisplayId;
    mIdleTimer = 0.0f;
    LoadAnimList(kHumanoidAnimList);
    for (const TroopGfxInfo* info : gTroopGraphicsList.GetRecords())
        LoadAnimList(TroopGfxAnimListName(*info));
    return true;
}

void CUnitDisplay::Shutdown()
{
    Reset();
    FreeAnimLists();
    gTroopGraphicsList.Free();
    sBossGraphicsList.Free();
    mSetUp = false;
}

void CUnitDisplay::Reset()
{
    mUnits.clear();
}

void CUnitDisplay::LoadAnimList(const char* name)
{
    if (FindAnimList(name))
        return;
    auto list = std::make_unique<WAnimList>();
    if (!list->Load(name))
        LogMessage("Unit display: animation list %s could not be loaded\n", name);
    mAnimLists.push_back({std::move(list), name});
}

WAnimList* CUnitDisplay::FindAnimList(const char* name) const
{
    for (auto entry = mAnimLists.rbegin(); entry != mAnimLists.rend(); ++entry)
        if (strcasecmp(entry->mName.c_str(), name) == 0)
            return entry->mList.get();
    return nullptr;
}

void CUnitDisplay::FreeAnimLists()
{
    mAnimLists.clear();
}

const TroopGfxInfo* CUnitDisplay::FindGraphicsInfo(uint32_t type) const
{
    return gTroopGraphicsList.Find(type);
}

const TroopGfxInfo* CUnitDisplay::FindBossGraphicsInfo(uint32_t type) const
{
    return sBossGraphicsList.Find(type);
}

int CUnitDisplay::FindUnit(int32_t id) const
{
    if (id == -1)
        return -1;
    for (int i = static_cast<int>(mUnits.size()) - 1; i >= 0; --i)
        if (mUnits[static_cast<size_t>(i)]->mId == id)
            return i;
    return -1;
}

TroopDisplayInfo* CUnitDisplay::FindTroop(int32_t id, int troop)
{
    const int index = FindUnit(id);
    if (index < 0)
        return nullptr;
    std::vector<TroopDisplayInfo>& troops = mUnits[static_cast<size_t>(index)]->mTroops;
    if (troop < 0 || troop >= static_cast<int>(troops.size()))
        return nullptr;
    return &troops[static_cast<size_t>(troop)];
}

const TroopDisplayInfo* CUnitDisplay::FindTroop(int32_t id, int troop) const
{
    return const_cast<CUnitDisplay*>(this)->FindTroop(id, troop);
}

int32_t CUnitDisplay::CreateUnit(const UnitDisplaySetup& setup)
{
    if (!mSetUp)
    {
        LogMessage("Unit display: a unit was created before set-up\n");
        return -1;
    }
    auto unit = std::make_unique<UnitDisplayInfo>();
    unit->mId = mNextId++;
    unit->mOwner = setup.mOwner;
    const auto type = static_cast<uint32_t>(setup.mTroopType);
    const TroopGfxInfo* gfxInfo = setup.mBoss ? FindBossGraphicsInfo(type) : FindGraphicsInfo(type);
    if (!gfxInfo)
    {
        LogMessage("WARNING:  No graphics info for troop type index %d\n", setup.mTroopType);
        gfxInfo = FindGraphicsInfo(kFallbackTroopType);
        WASSERT_TEXT(gfxInfo != nullptr, "gfxInfo != NULL");
    }
    if (gfxInfo)
        for (int n = 0; n < setup.mTroopCount; ++n)
        {
            TroopDisplayInfo troop;
            if (CreateTroop(setup, *gfxInfo, n, troop))
                unit->mTroops.push_back(troop);
        }
    const int32_t id = unit->mId;
    mUnits.push_back(std::move(unit));
    return id;
}

bool CUnitDisplay::CreateTroop(const UnitDisplaySetup& setup, const TroopGfxInfo& gfxInfo, int index,
                               TroopDisplayInfo& out)
{
    const int level = std::min(ModelLodLevel(), gfxInfo.lodCount - 1);
    WGraphic3D* model = WGraphicPiece::LoadModel(*gfxInfo.lods[static_cast<size_t>(level)].pieces, false);
    WASSERT_TEXT(model != nullptr, "graphic3D != NULL");
    out.mAnimList = FindAnimList(TroopGfxAnimListName(gfxInfo));
    WASSERT_TEXT(out.mAnimList != nullptr, "troopInfo.animList != NULL");
    if (!model || !out.mAnimList)
    {
        delete model;
        return false;
    }
    auto* object = new WGameObject;
    object->SetPosition(kOffMap);
    object->SetModel(model, true);
    if (setup.mAddToWorld && gWorld)
        gWorld->AddSubObject(object);
    object->SetAnimChannel(setup.mArmyIndex);
    object->SetID(index);
    out.mObject = object;
    out.mGfxInfo = &gfxInfo;

    auto* animSet = new WAnimSet;
    const char* skeleton = gfxInfo.skeleton.Get();
    if (skeleton && skeleton[0] && !animSet->LoadSkeleton(skeleton))
        LogMessage("Unit display: skeleton %s could not be loaded\n", skeleton);
    model->SetAnimation(animSet, true);

    WAnimListEntry entry;
    WAnim* idle = out.mAnimList->FindEntry(kUnitActionIdle, &entry);
    WASSERT_TEXT(idle != nullptr, "anim != NULL");
    if (idle)
    {
        const int source = animSet->AddSource(idle, MIX_REPLACE, 0.0f, false, true);
        if (source >= 0)
            animSet->SetSourceTime(source, RandomPhase());
    }
    return true;
}

int16_t CUnitDisplay::RemapAction(const TroopGfxInfo& gfxInfo, int action)
{
    int result = action;
    for (int32_t i = 0; i < gfxInfo.remapCount; ++i)
        if (gfxInfo.remaps[static_cast<size_t>(i)].from == action)
        {
            result = gfxInfo.remaps[static_cast<size_t>(i)].to;
            break;
        }
    if (result == kActionAlias)
        result = kActionAliasTarget;
    return static_cast<int16_t>(result);
}

WAnim* CUnitDisplay::GetTroopAnimation(const TroopGfxInfo& gfxInfo, int action) const
{
    WAnimList* list = FindAnimList(TroopGfxAnimListName(gfxInfo));
    if (!list)
        return nullptr;
    WAnim* anim = list->FindEntry(RemapAction(gfxInfo, action), nullptr);
    return anim ? anim : list->FindEntry(kUnitActionIdle, nullptr);
}

int CUnitDisplay::SetTroopAnimation(int32_t id, int troop, int action)
{
    TroopDisplayInfo* info = FindTroop(id, troop);
    return info ? PlayAction(*info, action) : -1;
}

int CUnitDisplay::PlayAction(TroopDisplayInfo& troop, int requested)
{
    const int16_t action = RemapAction(*troop.mGfxInfo, requested);
    if (action == troop.mAction)
        return -1;
    WAnimListEntry entry;
    WAnim* anim = troop.mAnimList->FindEntry(action, &entry);
    if (!anim)
        anim = troop.mAnimList->FindEntry(kUnitActionIdle, &entry);
    WASSERT_TEXT(anim != nullptr, "anim != NULL");
    WGraphic3D* model = troop.mObject->GetModel();
    WAnimSet* animSet = model ? model->GetAnimation() : nullptr;
    WASSERT_TEXT(animSet != nullptr, "animSet != NULL");
    if (!anim || !animSet)
        return -1;
    const bool loop = (entry.flags & 1u) != 0;
    const int source = animSet->GetSourceCount() == 0
                           ? animSet->AddSource(anim, MIX_REPLACE, 0.0f, false, loop)
                           : animSet->ReplaceSource(anim, 0, kUnitAnimBlendSeconds, false, loop);
    if (action == kUnitActionIdle && source >= 0)
        animSet->SetSourceTime(source, RandomPhase());
    // The fallback counts as the action asked for, so it is not started again next tick.
    troop.mAction = action;
    troop.mLoop = loop ? 1 : 0;
    troop.mHold = (requested == kUnitActionHoldA || requested == kUnitActionHoldB) ? 1 : 0;
    return source;
}

void CUnitDisplay::Update()
{
    if (!mSetUp || IsLoading())
        return;
    for (int u = static_cast<int>(mUnits.size()) - 1; u >= 0; --u)
    {
        UnitDisplayInfo& unit = *mUnits[static_cast<size_t>(u)];
        mIdleTimer -= gFrameDeltaSeconds;
        if (mIdleTimer >= 0.0f || (gVeskGame && gVeskGame->IsPaused()))
            continue;
        mIdleTimer += kUnitIdleCheckSeconds;
        for (int n = static_cast<int>(unit.mTroops.size()) - 1; n >= 0; --n)
        {
            TroopDisplayInfo& troop = unit.mTroops[static_cast<size_t>(n)];
            if (troop.mLoop || troop.mHold)
                continue;
            WGraphic3D* model = troop.mObject->GetModel();
            WAnimSet* animSet = model ? model->GetAnimation() : nullptr;
            if (animSet && animSet->GetSourceTimeLeft(0, true) <= 0.0f)
                PlayAction(troop, kUnitActionIdle);
        }
    }
}

WGameObject* CUnitDisplay::GetTroopGraphic(int32_t id, int troop) const
{
    const TroopDisplayInfo* info = FindTroop(id, troop);
    return info ? info->mObject : nullptr;
}

WGraphic3D* CUnitDisplay::GetTroopGraphic3D(int32_t id, int troop) const
{
    const TroopDisplayInfo* info = FindTroop(id, troop);
    return info ? info->mObject->GetModel() : nullptr;
}

int16_t CUnitDisplay::GetTroopAction(int32_t id, int troop) const
{
    const TroopDisplayInfo* info = FindTroop(id, troop);
    return info ? info->mAction : -1;
}

void CUnitDisplay::PlaceTroop(int32_t id, int troop, const float* position, float facingDegrees)
{
    TroopDisplayInfo* info = FindTroop(id, troop);
    if (!info || !info->mShown)
        return;
    info->mObject->SetPosition(position);
    WQuat orientation;
    QuatFromAxisAngle(orientation, 0.0f, 0.0f, 1.0f,
                      facingDegrees * std::numbers::pi_v<float> / 180.0f + std::numbers::pi_v<float> / 2.0f);
    info->mObject->SetOrientation(orientation);
}

bool CUnitDisplay::GetUnitShownFlag(int32_t id) const
{
    const int index = FindUnit(id);
    return index >= 0 && mUnits[static_cast<size_t>(index)]->mShown != 0;
}

bool CUnitDisplay::IsTroopShown(int32_t id, int troop) const
{
    const TroopDisplayInfo* info = FindTroop(id, troop);
    return info && info->mShown;
}

void CUnitDisplay::SetTroopVisible(TroopDisplayInfo& troop, bool visible)
{
    troop.mObject->SetVisible(visible);
}

void CUnitDisplay::SetUnitVisible(int32_t id, bool visible)
{
    const int index = FindUnit(id);
    if (index < 0)
        return;
    for (TroopDisplayInfo& troop : mUnits[static_cast<size_t>(index)]->mTroops)
        SetTroopVisible(troop, visible);
}

void CUnitDisplay::KillUnit(int32_t id)
{
    const int index = FindUnit(id);
    if (index < 0)
        return;
    for (TroopDisplayInfo& troop : mUnits[static_cast<size_t>(index)]->mTroops)
    {
        if (!troop.mShown)
            continue;
        troop.mObject->StopAllParticleSystems();
        troop.mObject->SetVisible(false);
        troop.mShown = 0;
    }
}

float CUnitDisplay::UpdateBanner(int32_t id, const float* position, float lift, float, float, float, float)
{
    (void)id;
    return position[2] + lift;
}
