/*
 * Holds one sky at a time: the model goes to a game object, while lights, fog and colours go to
 * the scene layer, the terrain display and the render state. LoadData must come first, because
 * SetSkybox reads its entry from the table and ApplyEntry hangs the model on the object made
 * there. SetSkybox settles which entry is current, ApplyEntry spreads its values, and Draw renders
 * the model alone.
 */
#include "source/graphics/CSkyboxDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSceneLayer.h"
#include "corvalib/Structure/WGameObject.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/graphics/TerrainTable.h"

#include <GL/glew.h>

CSkyboxDisplay* gSkyboxDisplay = nullptr;

namespace
{
// Sky models carry these graphic flags.
constexpr uint32_t kSkyFlags = 0x10 | 0x100;
constexpr float kFogDensity = 0.00065f;
constexpr int kLinearFog = 1;
// The far distance while the sky draws: past the model's radius squared.
constexpr float kFarMargin = 100.0f;
constexpr int kLastTerrainSlot = TerrainTable::kFirstSpecial;
} // namespace

CSkyboxDisplay::CSkyboxDisplay(WSceneLayer* layer)
    : mLayer(layer)
{
}

CSkyboxDisplay::~CSkyboxDisplay()
{
    // Takes the model off the sky object, so it must run before the object is deleted.
    Unload();
    delete mSkyObject;
}

uint32_t CSkyboxDisplay::PackColour(const uint8_t (&argb)[4])
{
    // Bytes {255, 16, 32, 48} give 0x302010FF.
    return static_cast<uint32_t>(argb[0]) | static_cast<uint32_t>(argb[1]) << 8 |
           static_cast<uint32_t>(argb[2]) << 16 | static_cast<uint32_t>(argb[3]) << 24;
}

void CSkyboxDisplay::LoadData()
{
    if (mTable.IsLoaded())
        return;
    mTable.Load("general/skybox.slb");
    if (!mSkyObject)
        mSkyObject = new WGameObject();
}

void CSkyboxDisplay::SetSkybox(int entry, bool force)
{
    if (mSkyObject && mSkyObject->GetModel())
        mSkyObject->SetModel(nullptr, true);
    // Stays -1 for a refused entry, while the fog, lights and clear colour set before remain in
    // force. `force` only decides whether the refusal is logged.
    mCurrentEntry = -1;
    const SkyboxEntry* record = mTable.GetEntry(entry);
    if (!record)
    {
        if (force)
            LogMessage("Sky entry %d is outside the table\n", entry);
        return;
    }
    mCurrentEntry = entry;
    ApplyEntry(*record);
}

void CSkyboxDisplay::ApplyEntry(const SkyboxEntry& entry)
{
    WGraphic3D* model = WGraphicPiece::LoadModel(entry.mModel, false);
    if (!model)
        LogMessage("Assertion failed: graphic\n");
    else if (mSkyObject)
    {
        model->AddFlags(kSkyFlags);
        mSkyObject->SetModel(model, true);
    }
    else
        delete model;

    const uint32_t fogColour = PackColour(entry.mFogColour);
    // Fog distances are fixed from the far distance at this moment: far 50000 and a start factor
    // of 0.5 give 25000. They do not follow a later change of the camera's range until SetSkybox
    // runs again.
    const float farDistance = CAMERA ? CAMERA->GetFar() : 0.0f;
    auto* environment = new WGfxEnvironment();
    environment->SetAmbient(PackColour(entry.mAmbient));
    for (int i = 0; i < entry.mLightCount; ++i)
    {
        const SkyboxLight& light = entry.mLights.Get()[i];
        environment->AddDirectionalLight(light.mDirection, PackColour(light.mColour));
    }
    environment->SetFog(fogColour, farDistance * entry.mFogStartFactor, farDistance * entry.mFogEndFactor, kFogDensity,
                        kLinearFog);
    if (mLayer)
        mLayer->SetEnvironment(environment, true);
    else
        delete environment;

    if (gTerrainDisplay)
        gTerrainDisplay->SetTerrainColour(kLastTerrainSlot, fogColour);
    gRenderState->SetClearColor(fogColour);
}

void CSkyboxDisplay::Draw()
{
    if (!mSkyObject || !mSkyObject->GetModel() || !gTerrainDisplay || !gTerrainDisplay->IsMapShown() || !CAMERA)
        return;
    WGraphic3D* model = mSkyObject->GetModel();
    const float nearDistance = CAMERA->GetNear();
    const float farDistance = CAMERA->GetFar();
    const float radius = model->GetRadius();
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DITHER);
    glDisable(GL_FOG);
    // A radius of 300 gives a far distance of 90100. The saved range goes back after the draw, or
    // whatever is drawn next would use the sky's.
    CAMERA->SetNearFar(nearDistance, radius * radius + kFarMargin);
    WQuat orientation;
    mSkyObject->GetOrientation(orientation);
    model->RenderAt(mSkyObject->GetPosition(), &orientation);
    glEnable(GL_FOG);
    CAMERA->SetNearFar(nearDistance, farDistance);
}

void CSkyboxDisplay::Unload()
{
    SetSkybox(-1, false);
    mTable.Free();
}
