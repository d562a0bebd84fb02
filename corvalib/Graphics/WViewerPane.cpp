/*
 * Keeps one 3D object turning inside a 2D pane. SetSubject hangs the object in layer 0's tree,
 * Update spins it and advances the particles and the tree, and Draw paints the gradient and then
 * renders the layer inside a scissor box. ApplyProjection takes the view from the camera or,
 * without one, from mCameraDistance, which the fit in SetSubject also writes. A camera has one
 * owner, the pane or layer 0, and mPaneOwnsCamera decides who deletes it.
 */
#include "corvalib/Graphics/WViewerPane.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventParticles.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "platform/cg/CgRuntime.h"
#include "source/graphics/WModelEffect.h"

#include <GL/glew.h>

#include <cmath>
#include <numbers>

namespace
{
// A packed colour's red, green and blue (and alpha) as floats 0 .. 1.
void ColourToFloats(uint32_t colour, float* out)
{
    // Red sits in bits 8 to 15, green in 16 to 23, blue in 24 to 31 and alpha in the low byte:
    // 0x336699FF gives 0.6, 0.4, 0.2, 1.0. All four floats are written, so a caller that needs
    // three must still pass room for four.
    out[0] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
    out[3] = static_cast<float>(colour & 0xFF) / 255.0f;
}

float Distance(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
} // namespace

WGraphic2D* WViewerPane::CreatePane(PaneData* record, float*, WGraphicGroup* container, WCommander*, uint32_t,
                                    const char*)
{
    auto* pane = new WViewerPane(container);
    const uint32_t colours[4] = {record->mColour1, record->mColour2, record->mColour3, record->mColour4};
    // 0xFFFFFFFF means "keep the default", so a record cannot ask for that colour itself;
    // SetColours can.
    for (int i = 0; i < 4; ++i)
        if (colours[i] != kKeepColour)
            pane->mColours[i] = colours[i];
    return pane;
}

WViewerPane::WViewerPane(WGraphicGroup* owner) : WGraphic2D(owner)
{
    WEventParticles::AddSystem(Layer0().GetParticles());
}

WViewerPane::~WViewerPane()
{
    // The particle system is unregistered while layer 0 still holds it, and the subject leaves the
    // tree before ClearAll empties the scene.
    WEventParticles::RemoveSystem(Layer0().GetParticles());
    ReleaseSubject();
    if (mPaneOwnsCamera && mCamera)
    {
        // The layer lets go of the camera before the delete, so it does not keep a pointer to
        // freed memory. A camera the layer owns is merely forgotten here.
        Layer0().SetCamera(nullptr, false);
        delete mCamera;
    }
    mCamera = nullptr;
    mScene.ClearAll();
}

void WViewerPane::ReleaseSubject()
{
    if (!mSubject)
        return;
    // Out of the tree first: after the delete the root would otherwise still hold the object.
    GetRoot()->RemoveSubObjectDeep(mSubject);
    if (mSubjectOwned)
        delete mSubject;
    mSubject = nullptr;
    mSubjectOwned = false;
}

void WViewerPane::SetSubject(WGameObject* subject, bool owned, bool clearScene, bool fitDistance)
{
    if (mSubject)
    {
        ReleaseSubject();
        // The scene is cleared just when a subject is being replaced; for the first subject
        // clearScene has no effect.
        if (clearScene)
        {
            mScene.ClearAll();
            // Layer 0 deleted the camera it owned.
            if (!mPaneOwnsCamera)
                mCamera = nullptr;
        }
    }
    mSubjectOwned = owned;
    mSubject = subject;
    // A null subject is a valid way to empty the pane: Update and Draw then return early.
    if (!subject)
        return;
    AddSubject(subject);
    // A model of radius 20 sets the distance to 20 × 1.5 = 30. With a camera set, ApplyProjection
    // later overwrites this with the measured distance.
    WGraphic3D* model = subject->GetModel();
    WASSERT_TEXT(model != nullptr, "subject->GetGraphics() != NULL");
    // Without a model there is no radius to fit: the distance stays.
    if (model && fitDistance)
        mCameraDistance = model->GetRadius() * kFitPerRadius;
}

// The layer receives the opposite of paneOwns, so exactly one side owns the new camera. The old
// pointer and its ownership are saved first, because both are needed after the layer has switched
// over.
void WViewerPane::SetCamera(WCamera* camera, bool paneOwns)
{
    WCamera* previous = mCamera;
    const bool previousPaneOwned = mPaneOwnsCamera;
    // The layer deletes the previous camera only when it owned it and it is being replaced.
    Layer0().SetCamera(camera, !paneOwns);
    // The comparison with the new camera matters when the same one is set again to change its
    // owner: without it the camera in use would be deleted.
    if (previousPaneOwned && previous && previous != camera)
        delete previous;
    mCamera = camera;
    mPaneOwnsCamera = paneOwns;
}

void WViewerPane::SetColours(const uint32_t* first, const uint32_t* second, const uint32_t* third,
                             const uint32_t* fourth)
{
    const uint32_t* colours[4] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i)
        if (colours[i])
            mColours[i] = *colours[i];
}

void WViewerPane::SetColour(const uint32_t* colour)
{
    SetColours(colour, colour, colour, colour);
}

void WViewerPane::SetRotation(float speed, const float* axis, bool flag)
{
    mRotationSpeed = speed;
    // The first non-zero component picks the axis, and its size and sign are dropped: (0.5, 1, 0)
    // turns about x and (0, -1, 0) about y. An all-zero axis gives z.
    mRotateAxis = axis[0] != 0.0f ? kXAxisRotate : (axis[1] != 0.0f ? kYAxisRotate : kZAxisRotate);
    mRotationFlag = flag;
}

void WViewerPane::ClearUnusedValue()
{
    mUnused = 0.0f;
}

// Objects added directly are not recorded in mSubject, so Update does not spin them and
// ReleaseSubject leaves them in the tree.
void WViewerPane::AddSubject(WGameObject* object)
{
    GetRoot()->AddSubObjectLast(object);
}

WGameObjectGroup* WViewerPane::GetRoot()
{
    return Layer0().GetRoot();
}

void WViewerPane::Update()
{
    // The axis indexes the table below, so a value outside 0 to 2, which SetRotateAxisForTest can
    // store, must stop the update before it gets there.
    const bool validAxis = mRotateAxis == kXAxisRotate || mRotateAxis == kYAxisRotate || mRotateAxis == kZAxisRotate;
    WASSERT_TEXT(validAxis, "mRotateAxis == kXAxisRotate || mRotateAxis == kYAxisRotate || mRotateAxis == kZAxisRotate");
    if (!IsVisible() || !mSubject || !validAxis)
        return;
    const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float* axis = axes[mRotateAxis];
    mSubject->Spin(mRotationSpeed, axis[0], axis[1], axis[2]);
    mScene.UpdateParticles();
    GetRoot()->Update();
}

void WViewerPane::ApplyProjection()
{
    if (mCamera)
    {
        mCamera->ApplyView();
        float eye[3];
        float target[3];
        mCamera->GetEye(eye);
        mCamera->GetTarget(target);
        // The measured distance is stored, so it remains in force if the camera is later removed.
        mCameraDistance = Distance(target, eye);
    }
    else
    {
        gRenderState->LookAt(mCameraDistance, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    ApplyProjectionAt(mCameraDistance);
}

void WViewerPane::ApplyProjectionAt(float distance)
{
    int screenWidth = 0;
    int screenHeight = 0;
    gRenderState->GetSize(&screenWidth, &screenHeight);
    // A window without area would cause a division by zero below; the projection is left as it
    // was.
    if (screenWidth <= 0 || screenHeight <= 0)
        return;
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    const float t = std::tan(std::numbers::pi_v<float> / 4.0f);
    const float aspect = w / h;
    // The whole window is 2 units high on the near plane, so this is the pane's own height there.
    // The pane therefore shows a height equal to the depth, whatever its size: 150 of 600 pixels
    // gives 0.5.
    const float nearZ = 2.0f * GetHeightf() / h;
    const float farZ = distance * kFarPerDistance;
    float centre[2] = {GetWidthf() * 0.5f, GetHeightf() * 0.5f};
    LocalToScreen(centre);
    // The frustum covers the whole window and is shifted so that the view axis meets the pane's
    // centre. In an 800 × 600 window with the centre at (200, 150), ox is 0.667 and oy is -0.5;
    // left and right become -0.667 and 2.0, which puts x = 0 a quarter of the way across, at pixel
    // 200.
    const float ox = (static_cast<float>(screenWidth / 2) - centre[0]) / (w * 0.5f) * aspect * t;
    const float oy = -t * (static_cast<float>(screenHeight / 2) - centre[1]) / (h * 0.5f);
    gRenderState->SetFrustum(ox - aspect * t, ox + aspect * t, t + oy, oy - t, nearZ, farZ);
    // SetFrustum leaves the projection matrix current; the models draw on the modelview.
    glMatrixMode(GL_MODELVIEW);
}

// On false the programs are not left enabled by this method, and Draw renders the objects without
// the pass and skips EndShaderPass.
bool WViewerPane::BeginShaderPass()
{
    WGfxEnvironment* environment = Layer0().GetEnvironment();
    if (!mLightingTechnique || !environment || !mCamera || !gModelEffect.IsLoaded() || !gModelEffect.IsEnabled() ||
        !gModelEffect.GetLoadError().empty())
        return false;
    float values[4];
    // Without a light 0 the two light constants keep the values they had.
    if (const WLight* light = environment->GetLight(0))
    {
        ColourToFloats(light->colour, values);
        gModelEffect.GetConstant(WModelEffect::Constant::LightColor).Set4fv(values);
        gModelEffect.GetConstant(WModelEffect::Constant::LightDir).Set3fv(light->position);
    }
    ColourToFloats(*environment->GetAmbient(), values);
    gModelEffect.GetConstant(WModelEffect::Constant::AmbientLight).Set3fv(values);
    float forward[3];
    mCamera->GetForward(forward);
    // The constant takes the reversed view direction, pointing from the scene back to the camera.
    gModelEffect.GetConstant(WModelEffect::Constant::CameraDirection).Set3f(-forward[0], -forward[1], -forward[2]);
    gModelEffect.GetConstant(WModelEffect::Constant::FogParams).Set3f(10000.0f, 20000.0f, 10000.0f);
    gModelEffect.GetConstant(WModelEffect::Constant::FogColor).Set4f(0.0f, 0.0f, 0.0f, 1.0f);
    // The effect stand-in's program switch stands for the two ARB program enables.
    cg::cgGLEnablePrograms();
    // A technique that is already current is kept; Lit is just the fallback.
    if (!gModelEffect.GetCurrentTechnique())
        gModelEffect.SetTechnique(WModelEffect::Technique::Lit);
    if (gModelEffect.BeginPass(0))
        return true;
    cg::cgGLDisablePrograms();
    return false;
}

// Undoes a successful BeginShaderPass in reverse order: the pass ends before the programs are
// switched off.
void WViewerPane::EndShaderPass()
{
    gModelEffect.EndPass();
    cg::cgGLDisablePrograms();
}

void WViewerPane::Draw()
{
    if (!mSubject || !gRenderState)
        return;
    gRenderState->PushMatrices();
    float local[4];
    GetLocalRect(local);
    gRenderer->GradientRectOverlay(local, mColours[0], mColours[1], mColours[2], mColours[3], 1.0f);

    // The gradient takes the local rectangle, but the scissor box works in screen coordinates, so
    // the pane's origin is converted first.
    float origin[2] = {0.0f, 0.0f};
    LocalToScreen(origin);
    gRenderState->EnableScissor();
    gRenderState->SetScissor(origin[0], origin[1], GetWidthf(), GetHeightf());

    WSceneLayer& layer = Layer0();
    layer.Setup();
    const bool pass = BeginShaderPass();
    layer.DrawObjects();
    layer.DrawObjects();
    layer.DrawDeferred();
    if (pass)
        EndShaderPass();
    // Particles come after EndShaderPass, so they are drawn outside the effect's pass.
    layer.DrawParticles();
    layer.EndBackground();

    // Blending, scissor and matrices go back to the 2D state before the base class draws, so its
    // drawing is neither clipped by the box nor projected by the scene, and lies on top.
    gRenderState->DisableBlend();
    gRenderState->DisableScissor();
    gRenderState->Begin2D();
    gRenderState->PopMatrices();
    WGraphic2D::Draw();
}
