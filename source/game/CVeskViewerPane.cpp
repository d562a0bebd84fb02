/*
 * Stages one card's model in a dialog's pane. SetUp binds the pane and its lights; ShowUnit then
 * drops the old subject and takes the building or the troop path, and both make a new camera
 * before they hand a game object to the viewer. When the bound pane is not a 3D one, mViewer stays
 * null: camera, zoom and counters still work, but no model is kept. Advance re-enters ShowUnit for
 * spell cards, so each replay also resets the zoom and the camera.
 */
#include "source/game/CVeskViewerPane.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Graphics/WSceneLayer.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Graphics/WViewerPane.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameCamera.h"
#include "source/graphics/CGraphicItemTarget.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/graphics/TroopGfxInfo.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/ItemRecords.h"

#include <cmath>
#include <cstring>

namespace
{
void Assertion(const char* text)
{
    LogMessage("ASRT: '%s', CVeskViewerPane\n", text);
}

// The pane's own view: the camera's look, the projection centred on the pane.
class PaneCamera final : public WCamera
{
public:
    explicit PaneCamera(WViewerPane& pane) : mPane(pane) {}
    void Apply() override { mPane.ApplyProjection(); }

private:
    WViewerPane& mPane;
};

// Reads three bytes, so a light's spare fourth byte is left out.
uint32_t PackColour(const uint8_t* rgb)
{
    return ColourWord(rgb[0], rgb[1], rgb[2]);
}
} // namespace

CVeskViewerPane::CVeskViewerPane() = default;

CVeskViewerPane::~CVeskViewerPane()
{
    // The pane (and with it its camera) may already be gone: only the input layer is told.
    if (CAMERA == mCamera)
        CAMERA = gGameCamera;
    // With a 3D pane the camera belongs to the pane. Only the pointer's value is tested here, so a
    // pane that has already gone does no harm.
    if (!mViewer)
        delete mCamera;
}

void CVeskViewerPane::SetUp(WGraphic2D* pane, float scale)
{
    if (pane == nullptr)
    {
        Assertion("pane");
        return;
    }
    mPane = pane;
    mViewer = dynamic_cast<WViewerPane*>(pane);
    // Kept inverted because ShowTroop multiplies the viewing distance by it: scale 2 stores 0.5,
    // which halves the distance. Zero or less falls back to 1. ShowBuilding's fixed view ignores
    // it.
    mScale = scale > 0.0f ? 1.0f / scale : 1.0f;
    LoadLights();
}

void CVeskViewerPane::LoadLights()
{
    // Made before the file is read, so a missing or short file still leaves an environment to hand
    // to the layer.
    mLights = std::make_unique<WGfxEnvironment>();
    void* buffer = nullptr;
    int32_t length = 0;
    if (!WFile::FileExists(kViewerLightsFile) || WFile::LoadFileCopy(kViewerLightsFile, &buffer, &length) != 0 || !buffer)
        LogMessage("Viewer lights: %s missing; default light\n", kViewerLightsFile);
    else if (length < static_cast<int32_t>(sizeof(ViewerLightsFile)))
        LogMessage("Viewer lights: %s refused, %d bytes\n", kViewerLightsFile, length);
    else
    {
        ViewerLightsFile file;
        // Copied out, so the buffer's alignment does not matter; bytes past the struct in a longer
        // file are ignored.
        std::memcpy(&file, buffer, sizeof(file));
        mLights->SetAmbient(file.mAmbient[0], file.mAmbient[1], file.mAmbient[2]);
        for (const ViewerLight& light : file.mLights)
            mLights->AddPointLight(light.mPosition, PackColour(light.mColour));
    }
    WFile::FreeFile(buffer);
    if (mViewer)
        mViewer->GetScene()->GetLayer(0)->SetEnvironment(mLights.get(), false);
}

void CVeskViewerPane::MakeCamera(const float* eye, const float* target)
{
    // PaneCamera draws its projection from the pane, so it needs a viewer. The plain camera stands
    // in otherwise and keeps Zoom working.
    WCamera* camera = mViewer ? new PaneCamera(*mViewer) : new WCamera();
    const float up[3] = {0.0f, 0.0f, 1.0f};
    // Placed at once: no glide from the origin.
    camera->SetEye(eye[0], eye[1], eye[2]);
    camera->SetTarget(target[0], target[1], target[2]);
    camera->SetUp(up);
    camera->SetEyeGoal(eye);
    camera->SetTargetGoal(target);
    camera->SetUpGoal(up);
    // CAMERA changes hands only if it is null or still the previous camera; one set by other code
    // stays current.
    WCamera* previous = mCamera;
    mCamera = camera;
    // The input layer lets go of the old camera before anything deletes it.
    if (CAMERA == previous || CAMERA == nullptr)
        CAMERA = camera;
    if (mViewer)
        mViewer->SetCamera(camera, true); // the pane deletes the camera it replaces
    else
        delete previous;
}

void CVeskViewerPane::ShowUnit(const CARDDEF* card, const Item* weapon, const Item* armor, uint16_t weaponParam,
                               uint16_t armorParam)
{
    mCard = card;
    mZoomDistance = 0.0f;
    mHasModel = false;
    mAttachedItems = 0;
    ++mShowCount;
    mRefreshTimer = kRefreshSeconds;
    // Released before the new model is built, so a failure further on leaves the pane empty
    // instead of showing the last card.
    if (mViewer)
        mViewer->ReleaseSubject();
    // A null card has still been counted as a show, and the last camera stays in place.
    if (!card)
        return;
    // Cards with the spell flag show the building stand-in.
    if (IsSpellCard(*card))
        ShowBuilding();
    else
        ShowTroop(weapon, armor, weaponParam, armorParam);
}

void CVeskViewerPane::ShowBuilding()
{
    const float eye[3] = {0.0f, -2000.0f, 700.0f};
    const float target[3] = {0.0f, 0.0f, 250.0f};
    MakeCamera(eye, target);
    if (!mViewer)
        return;
    WGraphic3D* model = WGraphic3D::Create(kBuildingModel, 1.0f);
    if (!model)
    {
        Assertion("graphic3D");
        return;
    }
    // The model's draw flag, as a model added by name gets it.
    model->AddFlags(0x1);
    auto* object = new WGameObject();
    object->SetModel(model, true);
    // A new game object stands at the engine's unset position, far off the camera's view.
    object->SetPositionXYZ(0.0f, 0.0f, 0.0f);
    mViewer->SetSubject(object, true, false, false);
    mHasModel = true;
}

void CVeskViewerPane::ShowTroop(const Item* weapon, const Item* armor, uint16_t weaponParam, uint16_t armorParam)
{
    // Also null without a unit display, so the one test below covers both cases.
    const TroopGfxInfo* info = gUnitDisplay ? gUnitDisplay->FindGraphicsInfo(static_cast<uint32_t>(mCard->Type)) : nullptr;
    if (!gUnitDisplay)
        Assertion("gUnitDisplay");
    // A missing record, level of detail or piece leaves the pane empty.
    if (!info)
        return;
    if (info->lodCount <= 0 || !info->lods)
    {
        Assertion("troopGfxInfo->lodCount>0");
        return;
    }
    const WPieceLevel& level = info->lods.Get()[0];
    if (!level.pieces)
    {
        Assertion("troopGfxInfo->lods[0].pieceCount>0");
        return;
    }
    // Loaded even when there is no 3D pane, because the camera's place comes from the model's
    // bounds.
    WGraphic3D* model = WGraphicPiece::LoadModel(*level.pieces, false);
    if (!model)
    {
        Assertion("graphic3D");
        return;
    }
    float low[3] = {};
    float high[3] = {};
    model->GetBounds(low, high);
    // Model height times the inverted scale. A model 200 high at scale 2 gives h = 100: eye at (0,
    // -180, 50), target at (0, 0, -10).
    const float h = (high[2] - low[2]) * mScale;
    const float eye[3] = {0.0f, -1.8f * h, 0.5f * h};
    const float target[3] = {0.0f, 0.0f, -0.1f * h};
    MakeCamera(eye, target);
    if (!mViewer)
    {
        // The model served only for its bounds and no object has taken it, so it is freed here.
        delete model;
        return;
    }
    auto* object = new WGameObject();
    object->SetModel(model, true);
    // Brings the model's top to height 0 and its largest y to 300, so the target at -0.1 h lies
    // just below the top. Bounds ending at y 40 and z 180 give (0, 260, -180).
    object->SetPositionXYZ(0.0f, 300.0f - high[1], -high[2]);
    mViewer->SetSubject(object, true, false, false);
    mHasModel = true;
    // The shown card's type stands for the unit record's second word.
    const uint32_t ownerId = static_cast<uint32_t>(mCard->Type);
    // Dressing works through the pointer already given to the object, so it relies on the object
    // showing this same model.
    if (weapon && AttachWeapon(*model, *weapon, weaponParam, ownerId))
        ++mAttachedItems;
    if (armor && AttachArmor(*model, *armor, armorParam, ownerId))
        ++mAttachedItems;
}

bool CVeskViewerPane::AttachWeapon(WGraphic3D& model, const Item& item, uint16_t param, uint32_t ownerId)
{
    return Attach(model, item, param, ownerId, "weapon");
}

bool CVeskViewerPane::AttachArmor(WGraphic3D& model, const Item& item, uint16_t param, uint32_t ownerId)
{
    return Attach(model, item, param, ownerId, "armor");
}

bool CVeskViewerPane::Attach(WGraphic3D& model, const Item& item, uint16_t param, uint32_t ownerId, const char* part)
{
    // Also turns away a null gItemManager, so this test must stay ahead of the call below.
    if (!IsItemUsable(item))
        return false;
    ItemText text;
    if (!gItemManager->GetItemText(item, param, text, false, nullptr, u""))
        return false;
    CGraphicItemTarget target(model);
    CItemManager::GetItemImage(item, text, target, ownerId, part);
    return true;
}

void CVeskViewerPane::Zoom(int32_t steps)
{
    const float distance = static_cast<float>(steps) * kZoomUnitsPerStep;
    // Added before the camera test, so steps taken without a camera count too.
    mZoomDistance += distance;
    if (!mCamera)
        return;
    float eye[3];
    float target[3];
    // Works from the goals, not the current eye, so quick clicks add up while the camera is still
    // moving.
    mCamera->GetEyeGoal(eye);
    mCamera->GetTargetGoal(target);
    const float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length <= 0.0f)
        return;
    // Two steps are 50 units: from (0, -180, 50) towards (0, 0, -10) the eye goal moves about 47.4
    // in y and -15.8 in z.
    for (int i = 0; i < 3; ++i)
        eye[i] += d[i] / length * distance;
    mCamera->SetEyeGoal(eye);
}

void CVeskViewerPane::Update()
{
    Advance(gFrameDeltaSeconds);
}

void CVeskViewerPane::Advance(float seconds)
{
    if (!mCard || !IsSpellCard(*mCard))
        return;
    mRefreshTimer -= seconds;
    if (mRefreshTimer < 0.0f)
    {
        // Shown again: the building's show effect replays.
        const float left = mRefreshTimer + kRefreshSeconds;
        // ShowUnit sets the timer back to 5, so the overshoot is saved before and written after: a
        // timer at -0.03 goes on from 4.97 and the replays do not drift.
        ShowUnit(mCard);
        mRefreshTimer = left;
    }
}

bool CVeskViewerPane::IsItemUsable(const Item& item)
{
    return gItemManager != nullptr && gItemManager->IsValidItem(item);
}

bool CVeskViewerPane::IsPointerOver() const
{
    if (mPane == nullptr || gInputHandler == nullptr)
        return false;
    float rect[4];
    mPane->GetScreenRect(rect);
    const float x = gInputHandler->GetMouseX();
    const float y = gInputHandler->GetMouseY();
    // The rectangle is x, y, width, height. Right and bottom edges are outside, so panes side by
    // side never both claim the pointer: x 100 with width 200 takes 299 but not 300.
    return x >= rect[0] && y >= rect[1] && x < rect[0] + rect[2] && y < rect[1] + rect[3];
}
