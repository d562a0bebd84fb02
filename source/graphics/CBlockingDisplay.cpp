/*
 * Keeps a fixed pool of move and fight flags that are placed and shown by index, so no marker is
 * created or deleted during a battle. Visibility has two levels: ShowFlag works on one flag and
 * its decal, SetVisible on the shared models and the whole decal set. A marker is seen only when
 * both levels allow it.
 */
#include "source/graphics/CBlockingDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "source/game/CVeskGame.h"
#include "source/graphics/CTerrainDisplay.h"

#include <cstring>

namespace
{
constexpr float kDecalLift = 3.5f;
constexpr float kDecalSize = 200.0f;
constexpr uint8_t kDecalColour[4] = {128, 196, 196, 196}; // alpha, red, green, blue
constexpr int kWrapClamp = 2;

WGraphic3D* LoadFlagModel(const char* fileName, const char* assertion)
{
    // A model that cannot be loaded is only logged; the null is kept, and later uses of the models
    // test for it.
    WGraphic3D* model = WGraphic3D::Create(fileName, 1.0f);
    if (!model)
        LogMessage("Assertion failed: %s\n", assertion);
    return model;
}
} // namespace

CBlockingDisplay::CBlockingDisplay()
{
    mMoveModel = LoadFlagModel("doodads/flag_move.glb", "mIconGfx_Green != NULL");
    mFightModel = LoadFlagModel("doodads/flag_fight.glb", "mIconGfx_Red != NULL");
    for (WGraphic3D* model : {mMoveModel, mFightModel})
        if (model)
            model->SetVisible(mShown != 0);
    // All flags of a kind point to the same model, which this class deletes itself in the
    // destructor. That is how SetVisible can switch 128 flags with one call.
    for (int kind = 0; kind < 2; ++kind)
    {
        auto& flags = kind == 0 ? mMoveFlags : mFightFlags;
        WGraphic3D* model = kind == 0 ? mMoveModel : mFightModel;
        for (WGameObject*& flag : flags)
        {
            flag = new WGameObject();
            flag->SetModel(model, false);
            flag->SetVisible(false);
            if (gWorld)
                gWorld->AddSubObject(flag);
        }
    }
    // Without a terrain display the list and all decal pointers stay null, so PlaceFlag, ShowFlag
    // and SetVisible test them and still work for the flags.
    if (!gTerrainDisplay)
    {
        LogMessage("Order markers: no terrain display\n");
        return;
    }
    mImage = WGraphicUtils::LoadImage("flags/direction.spa", kWrapClamp);
    mList = gTerrainDisplay->CreateLineSet(kDecalLift, mImage, 0);
    for (int n = 0; n < kFlagCount; ++n)
        for (OverlayEntry** decal : {&mMoveDecals[static_cast<size_t>(n)], &mFightDecals[static_cast<size_t>(n)]})
        {
            *decal = &mList->Add();
            (*decal)->mSize = kDecalSize;
            (*decal)->mOnWater = 1;
            std::memcpy((*decal)->mColour, kDecalColour, sizeof kDecalColour);
        }
}

CBlockingDisplay::~CBlockingDisplay()
{
    for (auto* flags : {&mMoveFlags, &mFightFlags})
        for (WGameObject* flag : *flags)
        {
            if (flag && flag->GetParent())
                flag->GetParent()->RemoveSubObject(flag);
            delete flag;
        }
    delete mMoveModel;
    delete mFightModel;
    if (mList)
    {
        // The set came from the terrain display and is not deleted here. It is emptied and its
        // texture pointer cleared before the image is released, so it cannot refer to a released
        // image.
        mList->Clear();
        mList->mTexture = nullptr;
    }
    WGraphicUtils::ReleaseImage(mImage);
}

bool CBlockingDisplay::CheckIndex(int index) const
{
    if (index >= 0 && index < kFlagCount)
        return true;
    LogMessage("Order marker %d refused\n", index);
    return false;
}

WGameObject* CBlockingDisplay::GetFlag(int index, bool move) const
{
    if (!CheckIndex(index))
        return nullptr;
    return (move ? mMoveFlags : mFightFlags)[static_cast<size_t>(index)];
}

OverlayEntry* CBlockingDisplay::GetDecal(int index, bool move) const
{
    if (!CheckIndex(index))
        return nullptr;
    return (move ? mMoveDecals : mFightDecals)[static_cast<size_t>(index)];
}

void CBlockingDisplay::PlaceFlag(const float* point, float, int index, bool move)
{
    WGameObject* flag = GetFlag(index, move);
    if (!flag || !point)
        return;
    flag->SetPosition(point);
    // GetFlag has already refused a bad index, so the array can be read directly.
    if (OverlayEntry* decal = (move ? mMoveDecals : mFightDecals)[static_cast<size_t>(index)])
    {
        decal->mX = point[0];
        decal->mY = point[1];
    }
}

void CBlockingDisplay::ShowFlag(int index, bool shown, bool move)
{
    WGameObject* flag = GetFlag(index, move);
    if (!flag)
        return;
    flag->SetVisible(shown);
    if (OverlayEntry* decal = (move ? mMoveDecals : mFightDecals)[static_cast<size_t>(index)])
        decal->mHidden = shown ? 0 : 1;
}

void CBlockingDisplay::SetVisible(bool shown)
{
    // The state is stored for IsVisible; the flags' own shown states are not touched and count
    // again once the models return.
    mShown = shown ? 1 : 0;
    for (WGraphic3D* model : {mMoveModel, mFightModel})
        if (model)
            model->SetVisible(shown);
    if (mList)
        mList->mHidden = shown ? 0 : 1;
}
