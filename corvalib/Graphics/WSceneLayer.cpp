/*
 * Draws one layer of the scene: Setup makes it current and applies its camera and lighting, then
 * objects, particles and deferred draws follow in that order. Setup also records the eye position,
 * from which QueueDeferred measures distances, so it must run before anything is queued. Camera
 * and environment may be owned or borrowed, as a flag beside each pointer tells. A background
 * layer is seen through a second camera derived from the main one.
 */
#include "corvalib/Graphics/WSceneLayer.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDeferredDraw.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WLightsFile.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WVectorMath.h"

WSceneLayer::WSceneLayer() : mRoot(std::make_unique<WGameObjectGroup>())
{
    mRoot->SetFrozen(true);
}

WSceneLayer::~WSceneLayer()
{
    Clear();
    // Clear doesn't touch the deferred list, so objects queued but never drawn are deleted here.
    DeleteDeferred();
    mRoot->DeleteSubObjects();
    mRoot.reset();
    // Without this, QueueDeferredDraw would append to a destroyed layer.
    if (WScene::cCurrentLayer == this)
        WScene::cCurrentLayer = nullptr;
}

WGameObjectGroup* WSceneLayer::GetRoot() const
{
    return mRoot.get();
}

WGfxEnvironment* WSceneLayer::GetEnvironment() const
{
    return mEnvironment;
}

// Replacing an owned camera deletes it. Passing the same pointer again deletes nothing and only
// updates the ownership flag.
void WSceneLayer::SetCamera(WCamera* camera, bool owns)
{
    if (mOwnsCamera && mCamera != camera)
        delete mCamera;
    mCamera = camera;
    mOwnsCamera = owns;
}

// The background camera exists only after the first Setup with the background flag on; until then
// the main camera is returned.
WCamera* WSceneLayer::GetCamera() const
{
    if (mBackground && mBackgroundCamera)
        return mBackgroundCamera.get();
    return mCamera;
}

void WSceneLayer::SetEnvironment(WGfxEnvironment* environment, bool owns)
{
    if (mOwnsEnvironment && mEnvironment != environment)
        delete mEnvironment;
    mEnvironment = environment;
    mOwnsEnvironment = owns;
}

void WSceneLayer::SetBackground(bool background)
{
    mBackground = background;
}

void WSceneLayer::Setup()
{
    if (!mCamera)
        return;
    WScene::cCurrentLayer = this;
    if (gLogLevel > 1)
        LogMessage("SL Setup\n");
    gRenderState->Begin3D();
    if (mBackground)
    {
        if (!mBackgroundCamera)
            mBackgroundCamera = std::make_unique<WCamera>();
        float eye[3];
        float target[3];
        float up[3];
        mCamera->GetEye(eye);
        mCamera->GetTarget(target);
        mCamera->GetUp(up);
        // Only the direction from target to eye is kept. With the eye at (0, 0, 10) and the target
        // at the origin it is (0, 0, 1), so the background eye sits at kBackgroundDistance along
        // z. Moving eye and target together therefore leaves the background still, while turning
        // the camera turns it.
        float away[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
        Vec3Normalize(away);
        mBackgroundCamera->SetEye(away[0] * kBackgroundDistance, away[1] * kBackgroundDistance,
                                  away[2] * kBackgroundDistance);
        mBackgroundCamera->SetTarget(0.0f, 1.0f, 0.0f);
        mBackgroundCamera->SetUp(up);
        mBackgroundCamera->SetFov(mCamera->GetFov());
        mBackgroundCamera->SetNearFar(kBackgroundNear, kBackgroundFar);
        mBackgroundCamera->Apply();
    }
    else
    {
        mCamera->Apply();
    }
    // Taken from the camera just applied, so deferred distances on a background layer are measured
    // from the background eye.
    GetCamera()->GetEye(mEye);
    if (gLogLevel > 1)
        LogMessage("SL Setup 2\n");
    if (mEnvironment)
    {
        // Lighting and the background mode are not meant to be combined on one layer.
        WASSERT_TEXT(!mBackground, "!mBackground");
        mEnvironment->Apply();
        gRenderState->EnableLighting();
        gRenderState->SetSmoothShading();
    }
    else
    {
        gRenderState->DisableLighting();
    }
    if (gLogLevel > 1)
        LogMessage("SL Setup done\n");
}

void WSceneLayer::DrawObjects()
{
    mRoot->Draw();
}

void WSceneLayer::ResetModels()
{
    mRoot->ResetModel(true);
}

// A null position places the object at the origin. The object joins the root group, whose
// sub-objects the destructor deletes, so the returned pointer must not outlive the layer.
WGameObject* WSceneLayer::AddModelObject(WGraphic3D* graphic, const float* position)
{
    auto* object = new WGameObject();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    object->SetPosition(position ? position : origin);
    object->SetModel(graphic, true);
    mRoot->AddSubObjectLast(object);
    return object;
}

WGameObject* WSceneLayer::AddModelByName(const char* fileName)
{
    WGraphic3D* graphic = WGraphic3D::Create(fileName, 1.0f);
    if (!graphic)
        return nullptr;
    graphic->AddFlags(0x1);
    graphic->SetSphereCulling(true);
    return AddModelObject(graphic, nullptr);
}

void WSceneLayer::DrawParticles()
{
    if (gLogLevel > 1)
        LogMessage("Draw Particles\n");
    // The global is set before the particles draw, so that it names this layer's camera, or its
    // background camera, and not that of the layer drawn before.
    CAMERA = GetCamera();
    mParticles.Draw();
}

// Draws in the order of queuing; the stored distances are not used for sorting here. Objects are
// deleted only after the whole list has been drawn, so each is drawn once.
void WSceneLayer::DrawDeferred()
{
    // By index: a deferred draw may queue more, which grows the list.
    for (size_t i = 0; i < mDeferred.size(); ++i)
        mDeferred[i].object->Draw();
    DeleteDeferred();
}

void WSceneLayer::DeleteDeferred()
{
    for (Deferred& entry : mDeferred)
        delete entry.object;
    mDeferred.clear();
}

// Deferred draws come last, so whatever the objects and particles queue while drawing is still
// shown in the same frame.
void WSceneLayer::Draw()
{
    DrawObjects();
    DrawParticles();
    DrawDeferred();
}

// Turns depth writing back on after a background layer, so that the layers drawn next can fill the
// depth buffer.
void WSceneLayer::EndBackground()
{
    if (mBackground)
        gRenderState->EnableDepthWrite();
}

void WSceneLayer::Render()
{
    if (!mCamera)
        return;
    Setup();
    Draw();
    EndBackground();
}

// Adds the file's lights to the present environment, or to a new owned one if there is none. A
// file without records succeeds and creates no environment, so such a layer stays unlit. Records
// of unknown type are skipped.
bool WSceneLayer::LoadLights(const char* fileName)
{
    const void* buffer = nullptr;
    int32_t length = 0;
    if (WFile::LoadFile(fileName, &buffer, &length) != 0 || !buffer)
        return false;
    std::vector<WLightsFileRecord> records;
    const bool read = ReadLightsFile(static_cast<const uint8_t*>(buffer), static_cast<size_t>(length), fileName, records);
    // Freed before the result is checked, so that a failed read doesn't leak the buffer. The
    // records are used after this and must not point into it.
    WFile::FreeFile(buffer);
    if (!read)
        return false;
    if (records.empty())
        return true;
    if (!mEnvironment)
        SetEnvironment(new WGfxEnvironment(), true);
    for (const WLightsFileRecord& record : records)
    {
        switch (static_cast<WLightsRecordType>(record.type))
        {
        case WLightsRecordType::kAmbient: mEnvironment->SetAmbient(record.colour); break;
        case WLightsRecordType::kDirectional: mEnvironment->AddDirectionalLight(record.direction, record.colour); break;
        case WLightsRecordType::kPoint: mEnvironment->AddPointLight(record.position, record.colour); break;
        default: break;
        }
    }
    return true;
}

// A borrowed camera or environment stays set; only owned ones are deleted and nulled. The objects
// under the root and the deferred list are kept.
void WSceneLayer::Clear()
{
    if (mOwnsCamera)
    {
        delete mCamera;
        mCamera = nullptr;
        mOwnsCamera = false;
    }
    if (mOwnsEnvironment)
    {
        delete mEnvironment;
        mEnvironment = nullptr;
        mOwnsEnvironment = false;
    }
    mBackgroundCamera.reset();
    mParticles.DeleteAllEmitters();
}

void WSceneLayer::ClearParticles()
{
    mParticles.DeleteAllEmitters();
}

// An index out of range gives 0, the same as an object exactly at the eye.
float WSceneLayer::GetDeferredDistance(int index) const
{
    if (index < 0 || index >= static_cast<int>(mDeferred.size()))
        return 0.0f;
    return mDeferred[static_cast<size_t>(index)].distanceSquared;
}

// The list owns the object from here on, and it must not be null. The distance is stored squared,
// which saves a root: an eye at the origin and an object at (3, 4, 0) give 25.
void WSceneLayer::QueueDeferred(WDeferredDraw* object)
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    object->GetPosition(position);
    const float d[3] = {position[0] - mEye[0], position[1] - mEye[1], position[2] - mEye[2]};
    mDeferred.push_back({object, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]});
}
