/*
 * Keeps the visible side of the battle's units: troop models with their animations and ground
 * blobs, and a banner of one flag and three bars for each unit. Setup loads the graphics tables
 * and then the animation lists they name, and must succeed before CreateUnit can build anything.
 * Callers then address a unit by its id and a troop by its index, and calls with an unknown id or
 * index do nothing or return a neutral value. Update turns the banners to the camera and returns
 * finished animations to idle. Troops point into the tables and lists, so units must be dropped
 * before those are freed.
 */
#include "source/graphics/CUnitDisplay.h"

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WFillBar3D.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WQuat.h"
#include "source/game/CGameCamera.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/game/LoadingDepth.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CCardList.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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
// New troops are parked here until PlaceTroop gives them a real position.
constexpr float kOffMap[3] = {1000000.0f, 1000000.0f, -1000000.0f};
constexpr const char* kBlobImage = "characters/blob.spa";
constexpr float kBlobLift = 3.0f;
constexpr uint8_t kBlobColour[4] = {180, 255, 255, 255}; // alpha, red, green, blue
constexpr uint32_t kCardOnWaterFlag = 1u << 20;
constexpr const char* kFactionFlags[] = {
    "flags/factions/light/lightflag.glb",       "flags/factions/nature/natureflag.glb",
    "flags/factions/magic/magicflag.glb",       "flags/factions/war/warflag.glb",
    "flags/factions/machines/machinesflag.glb", "flags/factions/undead/undeadflag.glb",
};
constexpr const char* kPlainFlag = "flags/flag.glb";
constexpr const char* kFlagSwapMaterial = "flag_swap";

bool FlagsHidden()
{
    return gGameSettings && gGameSettings->mHideFlags;
}

// The bar starts with every fill at 1. UpdateBanner later passes null for the colours, so the ones
// given here are the only ones the bar receives.
WGameObject* MakeBar(int fills, const uint32_t* colours)
{
    auto* bar = new WFillBar3D;
    bar->SetSize(90.0f, 12.0f);
    bar->SetDepth(-12.0f);
    bar->SetFillCount(fills);
    for (int i = 0; i < fills; ++i)
        bar->SetFill(i, 1.0f, &colours[i], false);
    auto* object = new WGameObject;
    object->SetModel(bar, true);
    if (gWorld)
        gWorld->AddSubObject(object);
    return object;
}

WFillBar3D* BarOf(WGameObject* object)
{
    return object ? dynamic_cast<WFillBar3D*>(object->GetModel()) : nullptr;
}

float ModelScale(const WGameObject* object)
{
    const WGraphic3D* model = object ? object->GetModel() : nullptr;
    return model ? model->GetScaleX() : 1.0f;
}

// The object's position is the key to its minimap icon. Hiding changes only the alpha, so the icon
// stays registered until KillUnit removes it.
void SetIconShown(const WGameObject* object, bool shown)
{
    if (MiniMapIcon* icon = gMiniMap && object ? gMiniMap->FindIcon(object->GetPosition()) : nullptr)
        icon->mColour.alpha = shown ? 255 : 0;
}

float RandomPhase()
{
    return static_cast<float>(RandomReal() * 9.999 + 0.001);
}

// Level 0 is used for quality 2 and above, or when there are no settings; quality 1 gives level 1
// and quality 0 gives level 2. CreateTroop then limits the result to the levels the record has.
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

// Starting from Shutdown makes a repeated call begin afresh. If either table fails to load, both
// are freed and mSetUp stays false, so CreateUnit refuses to work. Ids restart here but not in
// Reset, so an id from before a Reset never matches a later unit.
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
    // A boss record may name a list no ordinary record does; its troops would have none.
    for (const TroopGfxInfo* info : sBossGraphicsList.GetRecords())
        LoadAnimList(TroopGfxAnimListName(*info));
    mBlobImage = WGraphicUtils::LoadImage(kBlobImage, 2);
    // Published last, once the tables that FindTroopPicture reads are loaded.
    gTroopPictures = this;
    return true;
}

void CUnitDisplay::Shutdown()
{
    if (gTroopPictures == this)
        gTroopPictures = nullptr;
    // Troops hold plain pointers to their animation list and graphics record, so the units go
    // before either is freed.
    Reset();
    FreeAnimLists();
    gTroopGraphicsList.Free();
    sBossGraphicsList.Free();
    WGraphicUtils::ReleaseImage(mBlobImage);
    mSetUp = false;
}

// Tables, animation lists and the id counter survive, so new units can be created afterwards
// without another Setup.
void CUnitDisplay::Reset()
{
    mUnits.clear();
    // The terrain display owns the list and goes with the mode.
    mBlobList = nullptr;
}

// Made on first need. Without a terrain display this returns null and the next call tries again;
// CreateTroop then builds the troop without a blob.
OverlayList* CUnitDisplay::BlobList()
{
    if (!mBlobList && gTerrainDisplay)
        mBlobList = gTerrainDisplay->CreateLineSet(kBlobLift, mBlobImage, 0);
    return mBlobList;
}

// The flag and the three bars are made together or not at all. Update and UpdateBanner test only
// mFlag before they use all four, so a change that makes some of them alone would break both.
void CUnitDisplay::CreateBanner(UnitDisplayInfo& unit, const UnitDisplaySetup& setup)
{
    if (FlagsHidden())
        return;
    unit.mFlag = CreateFactionFlag(setup.mNationIndex, setup.mFactionBits);
    const uint32_t top[3] = {ColourWord(0, 0, 0), ColourWord(224, 50, 50), ColourWord(50, 160, 50)};
    const uint32_t middle[2] = {ColourWord(0, 0, 0), ColourWord(255, 196, 0)};
    const uint32_t bottom[2] = {ColourWord(0, 0, 0), ColourWord(224, 50, 224)};
    unit.mTopBar = MakeBar(3, top);
    unit.mMiddleBar = MakeBar(2, middle);
    unit.mBottomBar = MakeBar(2, bottom);
}

WGameObject* CUnitDisplay::CreateFactionFlag(int32_t nation, int32_t factionBits)
{
    const char* file = kPlainFlag;
    // The lowest set bit wins: 6 has bits 1 and 2 set and picks the nature flag. With none of the
    // six bits set the plain flag stays.
    for (size_t bit = 0; bit < std::size(kFactionFlags); ++bit)
        if (static_cast<uint32_t>(factionBits) & (1u << bit))
        {
            file = kFactionFlags[bit];
            break;
        }
    // The object is made even when the model cannot be created, so the unit still counts as having
    // a banner and its bars keep working.
    auto* object = new WGameObject;
    if (WGraphic3D* model = WGraphic3D::Create(file, 1.0f))
    {
        WColorF white;
        white.r = white.g = white.b = white.a = 1.0f;
        model->SetAllMaterialsDiffuse(white);
        const int material = model->FindMaterial(kFlagSwapMaterial);
        WASSERT_TEXT(material != WGraphic3D::kInvalidMaterial, "flagMatIndex != WGraphic3D::kInvalidMaterial");
        WImageSPA* image = gVeskGame ? gVeskGame->GetNationFlag(nation, true) : nullptr;
        if (material != WGraphic3D::kInvalidMaterial && image)
            model->SetMaterialTexture(material, image, 0, false);
        object->SetModel(model, true);
    }
    if (gWorld)
        gWorld->AddSubObject(object);
    return object;
}

const UnitDisplayInfo* CUnitDisplay::GetUnit(int32_t id) const
{
    const int index = FindUnit(id);
    return index < 0 ? nullptr : mUnits[static_cast<size_t>(index)].get();
}

// A list that fails to load is logged but still kept under its name. The load is therefore not
// tried again for the next record naming it, and FindAnimList returns the list all the same.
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

// A negative card type, a missing record and an empty name all come back as null, so callers need
// a single test.
const char* CUnitDisplay::FindTroopPicture(int32_t cardType) const
{
    const TroopGfxInfo* info = cardType < 0 ? nullptr : FindGraphicsInfo(static_cast<uint32_t>(cardType));
    const char* picture = info ? info->picture.Get() : nullptr;
    return picture && picture[0] ? picture : nullptr;
}

const TroopGfxInfo* CUnitDisplay::FindBossGraphicsInfo(uint32_t type) const
{
    return sBossGraphicsList.Find(type);
}

int CUnitDisplay::FindUnit(int32_t id) const
{
    if (id == -1 || mUnits.empty())
        return -1;
    // Ids are handed out in list order and never reused, so the list is in id order without
    // gaps: the battle's per-troop calls find their unit at once.
    const int64_t guess = static_cast<int64_t>(id) - mUnits.front()->mId;
    // With 7 as the first id, id 9 guesses index 2. The id stored there is compared before the
    // guess is trusted, and the scan below covers a list that has gaps after all. The 64-bit
    // difference cannot overflow.
    if (guess >= 0 && guess < static_cast<int64_t>(mUnits.size()) && mUnits[static_cast<size_t>(guess)]->mId == id)
        return static_cast<int>(guess);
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

// A unit is added to the list even if none of its troops could be built, so each id handed out has
// its entry and the list stays without gaps.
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
    CreateBanner(*unit, setup);
    const auto type = static_cast<uint32_t>(setup.mTroopType);
    const TroopGfxInfo* gfxInfo = setup.mBoss ? FindBossGraphicsInfo(type) : FindGraphicsInfo(type);
    if (!gfxInfo)
    {
        LogMessage("WARNING:  No graphics info for troop type index %d\n", setup.mTroopType);
        // The fallback comes from the ordinary table, for bosses too.
        gfxInfo = FindGraphicsInfo(kFallbackTroopType);
        WASSERT_TEXT(gfxInfo != nullptr, "gfxInfo != NULL");
    }
    if (gfxInfo)
        for (int n = 0; n < setup.mTroopCount; ++n)
        {
            TroopDisplayInfo troop;
            // A troop that cannot be built is skipped, so later ones move down: if the second of
            // three fails, the third is found at index 1 although its object was given the ID 2.
            if (CreateTroop(setup, *gfxInfo, n, troop))
                unit->mTroops.push_back(troop);
        }
    // Copied before the move, which leaves the pointer null.
    const int32_t id = unit->mId;
    mUnits.push_back(std::move(unit));
    return id;
}

bool CUnitDisplay::CreateTroop(const UnitDisplaySetup& setup, const TroopGfxInfo& gfxInfo, int index,
                               TroopDisplayInfo& out)
{
    // Low quality may ask for a level the record lacks: level 2 from a record with two levels
    // becomes level 1.
    const int level = std::min(ModelLodLevel(), gfxInfo.lodCount - 1);
    WGraphic3D* model = WGraphicPiece::LoadModel(*gfxInfo.lods[static_cast<size_t>(level)].pieces, false);
    WASSERT_TEXT(model != nullptr, "graphic3D != NULL");
    out.mAnimList = FindAnimList(TroopGfxAnimListName(gfxInfo));
    WASSERT_TEXT(out.mAnimList != nullptr, "troopInfo.animList != NULL");
    if (!model || !out.mAnimList)
    {
        // Nothing but the model exists yet, so deleting it is all the clean-up a failed troop
        // needs.
        delete model;
        return false;
    }
    auto* object = new WGameObject;
    object->SetPosition(kOffMap);
    object->SetModel(model, true);
    if (gGameSettings && gGameSettings->mShadowLevel >= 3)
        model->PrepareShadowCaster();
    if (setup.mAddToWorld && gWorld)
        gWorld->AddSubObject(object);
    object->SetAnimChannel(setup.mArmyIndex);
    object->SetID(index);
    out.mObject = object;
    out.mGfxInfo = &gfxInfo;

    const CARDDEF* card = !gCardList ? nullptr
                          : setup.mBoss ? gCardList->GetBossCard(static_cast<uint32_t>(setup.mTroopType))
                                        : gCardList->GetCard(setup.mTroopType);
    if (OverlayList* blobs = BlobList())
    {
        OverlayEntry& blob = blobs->Add();
        blob.mHidden = 1;
        std::copy(std::begin(kBlobColour), std::end(kBlobColour), blob.mColour);
        // Half of the scaled unit size times 100: a model scale of 1.2 and a unit size of 2 give
        // 120. Without a card the size is 0.
        blob.mSize = card ? card->modelScale * card->unitSize * 100.0f * 0.5f : 0.0f;
        blob.mOnWater = card && (card->flagsTroops & kCardOnWaterFlag) ? 1 : 0;
        // The troop keeps the entry's address, so the overlay list must not move its entries while
        // the troop is in use.
        out.mBlob = &blob;
    }

    auto* animSet = new WAnimSet;
    const char* skeleton = gfxInfo.skeleton.Get();
    if (skeleton && skeleton[0] && !animSet->LoadSkeleton(skeleton))
        LogMessage("Unit display: skeleton %s could not be loaded\n", skeleton);
    model->SetAnimation(animSet, true);
    // The card sizes its troops; the battle's resizing starts from this scale.
    if (card && card->modelScale != 1.0f)
    {
        model->SetScale(model->GetScaleX() * card->modelScale);
        // The animation set gets the finished product, not the card's factor alone: a model loaded
        // at scale 2 with a card scale of 1.5 gives 3 to both.
        animSet->SetScale(model->GetScaleX());
    }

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

// The first matching remap applies, and only once. The alias is checked afterwards, so it also
// catches a remap's result: 7 remapped to 50 returns 12, and no remap of 12 is then looked up.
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

// Falls back to idle when the list lacks the action; null means there is no list, or no idle entry
// either.
WAnim* CUnitDisplay::GetTroopAnimation(const TroopGfxInfo& gfxInfo, int action) const
{
    WAnimList* list = FindAnimList(TroopGfxAnimListName(gfxInfo));
    if (!list)
        return nullptr;
    WAnim* anim = list->FindEntry(RemapAction(gfxInfo, action), nullptr);
    return anim ? anim : list->FindEntry(kUnitActionIdle, nullptr);
}

// The result is -1 for an unknown troop, but also when the action is already the current one.
int CUnitDisplay::SetTroopAnimation(int32_t id, int troop, int action)
{
    TroopDisplayInfo* info = FindTroop(id, troop);
    return info ? PlayAction(*info, action) : -1;
}

int CUnitDisplay::PlayAction(TroopDisplayInfo& troop, int requested)
{
    const int16_t action = RemapAction(*troop.mGfxInfo, requested);
    // Compared after remapping, so two requests that map to the same action do not restart the
    // animation.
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
    // Read from the entry actually found, so when idle stands in for a missing action its own loop
    // flag counts.
    const bool loop = (entry.flags & 1u) != 0;
    // An empty set has nothing to blend from, so the first animation is added; later ones are
    // blended in over source 0. A troop thus keeps a single source, the one Update checks for
    // remaining time.
    const int source = animSet->GetSourceCount() == 0
                           ? animSet->AddSource(anim, MIX_REPLACE, 0.0f, false, loop)
                           : animSet->ReplaceSource(anim, 0, kUnitAnimBlendSeconds, false, loop);
    if (action == kUnitActionIdle && source >= 0)
        animSet->SetSourceTime(source, RandomPhase());
    // The fallback counts as the action asked for, so it is not started again next tick.
    troop.mAction = action;
    troop.mLoop = loop ? 1 : 0;
    // Judged by the action requested, not the remapped one, so a hold survives being remapped to
    // another animation.
    troop.mHold = (requested == kUnitActionHoldA || requested == kUnitActionHoldB) ? 1 : 0;
    return source;
}

void CUnitDisplay::Update()
{
    if (!mSetUp || IsLoading())
        return;
    // Every banner faces the camera the same way.
    WQuat facing;
    float scale = 1.0f;
    BannerFacing(facing, scale);
    for (int u = static_cast<int>(mUnits.size()) - 1; u >= 0; --u)
    {
        UnitDisplayInfo& unit = *mUnits[static_cast<size_t>(u)];
        if (unit.mFlag)
            TurnBanner(unit, facing, scale);
        mIdleTimer -= gFrameDeltaSeconds;
        if (mIdleTimer >= 0.0f || (gVeskGame && gVeskGame->IsPaused()))
            continue;
        mIdleTimer += kUnitIdleCheckSeconds;
        for (int n = static_cast<int>(unit.mTroops.size()) - 1; n >= 0; --n)
        {
            TroopDisplayInfo& troop = unit.mTroops[static_cast<size_t>(n)];
            // Looping and held animations are left alone; any other goes back to idle once source
            // 0 has no time left.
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

// This is the action after remapping, so it can differ from the request: with no remap of its own,
// 50 reads back as 12.
int16_t CUnitDisplay::GetTroopAction(int32_t id, int troop) const
{
    const TroopDisplayInfo* info = FindTroop(id, troop);
    return info ? info->mAction : -1;
}

// Troops whose mShown is clear are ignored, so those of a killed unit stay where they were. The
// blob takes only x and y.
void CUnitDisplay::PlaceTroop(int32_t id, int troop, const float* position, float facingDegrees)
{
    TroopDisplayInfo* info = FindTroop(id, troop);
    if (!info || !info->mShown)
        return;
    if (info->mBlob)
    {
        info->mBlob->mX = position[0];
        info->mBlob->mY = position[1];
    }
    info->mObject->SetPosition(position);
    WQuat orientation;
    // Facing 0 is a quarter turn about z, and facing 90 becomes half a turn: the degrees are
    // converted to radians and a quarter turn is added.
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

// Model, blob and minimap icon change together. mShown is left alone, so a troop hidden here can
// still be placed and shown again.
void CUnitDisplay::SetTroopVisible(TroopDisplayInfo& troop, bool visible)
{
    troop.mObject->SetVisible(visible);
    if (troop.mBlob)
        troop.mBlob->mHidden = visible ? 0 : 1;
    SetIconShown(troop.mObject, visible);
}

namespace
{
// A flag left out becomes a null entry and is skipped, as are the parts of a unit without a
// banner.
void SetBannerVisible(const UnitDisplayInfo& unit, bool visible, bool withFlag)
{
    for (WGameObject* part : {withFlag ? unit.mFlag : nullptr, unit.mTopBar, unit.mMiddleBar, unit.mBottomBar})
        if (part)
            part->SetVisible(visible);
}
} // namespace

void CUnitDisplay::SetUnitVisible(int32_t id, bool visible)
{
    const int index = FindUnit(id);
    if (index < 0)
        return;
    UnitDisplayInfo& unit = *mUnits[static_cast<size_t>(index)];
    if (unit.mFlag)
        SetBannerVisible(unit, visible, true);
    for (TroopDisplayInfo& troop : unit.mTroops)
        SetTroopVisible(troop, visible);
}

void CUnitDisplay::SetTroopVisibility(int32_t id, int troop, bool visible, bool barsVisible)
{
    TroopDisplayInfo* info = FindTroop(id, troop);
    if (!info || !info->mShown)
        return;
    SetTroopVisible(*info, visible);
    // This must follow SetTroopVisible, which has just set the blob to match the model. With
    // visible false and barsVisible true, the model and icon disappear while the blob and bars
    // remain.
    if (info->mBlob)
        info->mBlob->mHidden = barsVisible ? 0 : 1;
    // FindTroop succeeded, so the index cannot be -1. The bars belong to the whole unit, so the
    // latest call for any of its troops decides whether they show.
    SetBannerVisible(*mUnits[static_cast<size_t>(FindUnit(id))], barsVisible, false);
}

void CUnitDisplay::SetTroopShown(int32_t id, int troop, bool notInvisible, bool shown)
{
    TroopDisplayInfo* info = FindTroop(id, troop);
    if (!info || !info->mShown)
        return;
    SetTroopVisible(*info, shown);
    // Only a troop that is shown and not notInvisible becomes translucent; hiding a troop also
    // gives it back its own alphas.
    SetTroopTranslucent(*info, shown && !notInvisible);
}

bool CUnitDisplay::IsTroopTranslucent(int32_t id, int troop) const
{
    const TroopDisplayInfo* info = FindTroop(id, troop);
    return info && info->mTranslucent;
}

void CUnitDisplay::SetTroopTranslucent(TroopDisplayInfo& troop, bool translucent)
{
    WGraphic3D* model = troop.mObject->GetModel();
    // Skipping repeats matters: a second translucent pass would save the already reduced alphas as
    // the troop's own and reduce them again.
    if (troop.mTranslucent == static_cast<uint8_t>(translucent) || !model)
        return;
    troop.mTranslucent = translucent ? 1 : 0;
    // Only the alphas change: a tint or an item's colour given meanwhile stays.
    if (translucent)
        troop.mOwnAlphas.assign(static_cast<size_t>(model->GetMaterialCount()), 1.0f);
    for (int m = 0; m < static_cast<int>(troop.mOwnAlphas.size()); ++m)
    {
        WColorF colour;
        if (!model->GetMaterialDiffuse(m, colour))
            continue;
        float& own = troop.mOwnAlphas[static_cast<size_t>(m)];
        if (translucent)
        {
            own = colour.a;
            colour.a *= kTranslucentTroopAlpha;
        }
        else
            colour.a = own;
        model->SetMaterialDiffuse(m, colour);
    }
    if (!translucent)
        troop.mOwnAlphas.clear();
}

// The unit stays in the list, hidden and with its troops' mShown cleared, so the ids remain
// without gaps. A second call skips those troops and does not ask for their icons to be removed
// again.
void CUnitDisplay::KillUnit(int32_t id)
{
    const int index = FindUnit(id);
    if (index < 0)
        return;
    UnitDisplayInfo& unit = *mUnits[static_cast<size_t>(index)];
    for (TroopDisplayInfo& troop : unit.mTroops)
    {
        if (!troop.mShown)
            continue;
        if (gMiniMap)
            gMiniMap->RemoveIcon(troop.mObject->GetPosition());
        troop.mObject->StopAllParticleSystems();
        troop.mObject->SetVisible(false);
        if (troop.mBlob)
            troop.mBlob->mHidden = 1;
        troop.mShown = 0;
    }
    if (unit.mFlag)
        SetBannerVisible(unit, false, true);
}

// Acts on the flag alone, not the bars, and does nothing while the settings hide flags, even for a
// unit that has one.
void CUnitDisplay::SetFlagVisible(int32_t id, bool visible)
{
    const int index = FindUnit(id);
    if (index < 0 || FlagsHidden() || !mUnits[static_cast<size_t>(index)]->mFlag)
        return;
    mUnits[static_cast<size_t>(index)]->mFlag->SetVisible(visible);
}

// Fades the whole flag from white at 1 to pure red at 0; a value of 0.5 gives red 1 with green and
// blue 0.5.
void CUnitDisplay::SetFlagTint(int32_t id, float value)
{
    const int index = FindUnit(id);
    WGameObject* flag = index < 0 || FlagsHidden() ? nullptr : mUnits[static_cast<size_t>(index)]->mFlag;
    WGraphic3D* model = flag ? flag->GetModel() : nullptr;
    if (!model)
        return;
    WColorF tint;
    tint.r = 1.0f;
    tint.g = value;
    tint.b = value;
    tint.a = 1.0f;
    model->SetAllMaterialsDiffuse(tint);
}

// Returns the height of the bottom bar, or the lifted position when the unit or its banner does
// not exist, so the caller has a usable height either way.
float CUnitDisplay::UpdateBanner(int32_t id, const float* position, float lift, float green, float red, float middle,
                                 float bottom)
{
    const float z0 = position[2] + lift;
    const int index = FindUnit(id);
    if (index < 0)
        return z0;
    UnitDisplayInfo& unit = *mUnits[static_cast<size_t>(index)];
    if (!unit.mFlag)
        return z0;
    unit.mFlag->SetPositionXYZ(position[0], position[1], z0);
    // The offsets are multiplied by each bar's current scale, which TurnBanner sets from the
    // camera distance, so the gaps grow with the bars and they do not run into each other. At
    // scale 2 the bars stand two steps apart.
    const float zm = z0 + ModelScale(unit.mMiddleBar) * kBannerMiddleLift;
    const float zb = zm - ModelScale(unit.mBottomBar) * kBannerBarStep;
    unit.mMiddleBar->SetPositionXYZ(position[0], position[1], zm);
    unit.mTopBar->SetPositionXYZ(position[0], position[1], zm + ModelScale(unit.mTopBar) * kBannerBarStep);
    unit.mBottomBar->SetPositionXYZ(position[0], position[1], zb);
    if (WFillBar3D* top = BarOf(unit.mTopBar))
    {
        top->SetFill(0, 1.0f, nullptr, true);
        top->SetFill(1, red, nullptr, true);
        top->SetFill(2, green, nullptr, true);
    }
    if (WFillBar3D* bar = BarOf(unit.mMiddleBar))
        bar->SetFillFraction(100.0f, middle, true);
    if (WFillBar3D* bar = BarOf(unit.mBottomBar))
        bar->SetFillFraction(100.0f, bottom, true);
    return zb;
}

void CUnitDisplay::BannerFacing(WQuat& outOrientation, float& outScale)
{
    // Kept when there is no camera, or when the eye is straight above its target and the
    // horizontal direction has no length to divide by.
    float direction[3] = {0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    if (gGameCamera)
    {
        float eye[3];
        float target[3];
        gGameCamera->GetEye(eye);
        gGameCamera->GetTarget(target);
        // Height is left out, so banners turn with the camera but do not tilt with it.
        const float length = std::hypot(target[0] - eye[0], target[1] - eye[1]);
        if (length > 0.0f)
        {
            direction[0] = (target[0] - eye[0]) / length;
            direction[1] = (target[1] - eye[1]) / length;
        }
        distance = gGameCamera->GetDistance();
    }
    const float up[3] = {0.0f, 1.0f, 0.0f};
    QuatRotationBetween(outOrientation, up, direction);
    // Grows with distance to offset perspective: 4000 gives 1 and 9500 gives 2. Distance 0, also
    // used without a camera, gives about 0.27, still above the floor of 0.2.
    outScale = std::max(0.2f, (distance - 4000.0f) / 5500.0f + 1.0f);
}

// All four parts must exist. Update calls this only for a unit with a flag, which CreateBanner
// makes together with the bars.
void CUnitDisplay::TurnBanner(UnitDisplayInfo& unit, const WQuat& orientation, float scale)
{
    for (WGameObject* part : {unit.mFlag, unit.mTopBar, unit.mMiddleBar, unit.mBottomBar})
    {
        part->SetOrientation(orientation);
        if (WGraphic3D* model = part->GetModel())
            model->SetScale(scale);
    }
}
