/*
 * Places a graphic in 3D space by its own position, orientation and scale, or by a bone of another
 * graphic's animation. Updating a graphic also updates those attached to it, which first work out
 * their place from the bone matrices; rendering tests the bounding sphere, pushes the transform,
 * draws and pops it. An attachment is held at both ends, as a target pointer and as an entry in
 * the target's list, and the two must change together. Create picks the class to load from the
 * file name's extension.
 */
#include "corvalib/Graphics/WGraphic3D.h"

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic3DSprite.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WRenderAttributes.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/graphics/WModelEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;

float Distance(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
} // namespace

WGraphic3D::~WGraphic3D()
{
    if (mOwnsAnimation)
        delete mAnimation;
    delete mRenderAttributes;
    if (mOwnsSource)
        delete mSourceGraphic;
    // Attached graphics are not deleted; they lose their target and go back to being drawn at
    // their own position.
    for (WGraphic3D* attached : mAttached)
        attached->mAttachTarget = nullptr;
    mAttached.clear();
    // Otherwise the target's list would keep a pointer to this deleted graphic.
    LeaveTarget();
}

void WGraphic3D::LeaveTarget()
{
    if (!mAttachTarget)
        return;
    std::vector<WGraphic3D*>& list = mAttachTarget->mAttached;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    mAttachTarget = nullptr;
}

void WGraphic3D::Update()
{
    // An attached graphic ignores updates from elsewhere; its target sets mUpdating around the one
    // call that counts.
    if (mAttachTarget && !mUpdating)
        return;
    if (mAttachTarget)
        ComputeAttachedTransform();
    // Walk a copy: an update may attach or detach graphics.
    const std::vector<WGraphic3D*> attached = mAttached;
    for (auto it = attached.rbegin(); it != attached.rend(); ++it)
    {
        WGraphic3D* graphic = *it;
        graphic->mUpdating = true;
        graphic->Update();
        graphic->mUpdating = false;
    }
    // An animation that is not owned is left to its owner, or it would advance once for each
    // graphic that uses it.
    if (mAnimation && mOwnsAnimation)
        mAnimation->Update(gFrameDeltaSeconds);
}

void WGraphic3D::ComputeAttachedTransform()
{
    const WAnimSet* animation = mAttachTarget->mAnimation;
    if (!animation)
        return;
    // AttachToBone stores the bone index without a test, so it is checked here. On failure the
    // last transform is kept.
    if (mAttachBone < 0 || mAttachBone >= animation->GetMatCount() || !animation->GetMatrices())
    {
        LogAssertFailure("attachBone < maxBones", __FILE__, __LINE__);
        return;
    }
    const float* bone = animation->GetMatrices() + 16 * mAttachBone;
    WQuat fix;
    WQuat::FromEuler(-kPi / 2.0f, 0.0f, -kPi, fix);
    WQuat offset;
    QuatMultiply(mAttachOffsetRotation, fix, offset);
    WQuat boneRotation;
    WQuat::FromMatrix(bone, boneRotation);
    // For a unit quaternion a flipped w stands for the opposite rotation.
    boneRotation.w = -boneRotation.w;
    WQuat local;
    QuatMultiply(boneRotation, offset, local);
    QuatMultiply(mAttachTarget->mOrientation, local, mAttachedRotation);
    float orientation[16];
    WQuat::ToMatrix(mAttachTarget->mOrientation, orientation);
    // Takes the offset from bone space through the target's orientation. The target's position is
    // added afterwards, as this matrix does not contain it, and its scale plays no part.
    float toWorld[16];
    MatrixConcat(bone, orientation, toWorld);
    std::memcpy(mAttachedPosition, mAttachOffsetPosition, sizeof(mAttachedPosition));
    MatrixTransformPoint(toWorld, mAttachedPosition);
    for (int k = 0; k < 3; ++k)
        mAttachedPosition[k] += mAttachTarget->mPosition[k];
    mHasAttachedTransform = true;
}

void WGraphic3D::Render()
{
    if (!IsInView())
        return;
    ApplyTransform();
    WGraphic::Render();
    RestoreTransform();
}

void WGraphic3D::Draw()
{
}

bool WGraphic3D::IsInView()
{
    if (!mSphereCulling)
        return true;
    float centre[3];
    float radius = 0.0f;
    GetBoundingSphere(centre, &radius);
    // Only a sphere wholly outside is rejected; one cut by the frustum is drawn.
    if (gRenderState->TestSphere(centre, radius) != CFrustum::kOutside)
        return true;
    gRenderer->AddTrianglesCulled(GetTriangleCount());
    return false;
}

void WGraphic3D::DrawBounds()
{
    if (!mSphereCulling || !IsShown())
        return;
    gRenderState->SetColor(0x00FFFFFF);
    gRenderState->DisableTexturing();
    gRenderState->DisableLighting();
    // The sphere already includes position and orientation, so no transform is pushed.
    float centre[3];
    float radius = 0.0f;
    GetBoundingSphere(centre, &radius);
    gRenderer->Sphere(centre, radius, false);
}

void WGraphic3D::ApplyTransform()
{
    // A graphic on a bone is drawn where the bone put it at its last update.
    const bool onBone = mAttachTarget && mHasAttachedTransform;
    const float* position = onBone ? mAttachedPosition : mPosition;
    gRenderState->PushModelview();
    // Issued as translation, rotation, scale, so a vertex is scaled first, then rotated, then
    // moved.
    gRenderState->Translate(position[0], position[1], position[2], false);
    float rotation[16];
    WQuat::ToMatrix(onBone ? mAttachedRotation : mOrientation, rotation);
    gRenderState->MultMatrix(rotation);
    if (gModelEffect.IsPassRunning())
        std::memcpy(gModelEffect.GetModelMatrix(), rotation, sizeof(rotation));
    // Scaling changes the length of normals, which lighting needs at 1, so normalizing goes on
    // with it.
    if (!HasUnitScale())
    {
        gRenderState->EnableNormalize();
        gRenderState->Scale(mScale[0], mScale[1], mScale[2], false);
    }
}

void WGraphic3D::RestoreTransform()
{
    // Tests the scale again, so it must not change between ApplyTransform and this call.
    if (!HasUnitScale())
        gRenderState->DisableNormalize();
    gRenderState->PopModelview();
}

void WGraphic3D::DrawGroupAt(int group, int part)
{
    ApplyTransform();
    DrawGroupByIndex(group, part);
    RestoreTransform();
}

void WGraphic3D::RenderAt(const float* point, const WQuat* orientation)
{
    // The transform stays set after the draw. A graphic already placed on a bone is still drawn
    // there.
    SetTransform(point, orientation ? *orientation : WQuat{});
    Render();
}

void WGraphic3D::PushAttributes()
{
    if (!mRenderAttributes)
        return;
    // PopAttributes decides by the same pointer, so the attributes must not be set or cleared in
    // between, or the stack loses its balance.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    mRenderAttributes->Apply();
}

void WGraphic3D::PopAttributes()
{
    if (mRenderAttributes)
        glPopAttrib();
}

void WGraphic3D::SetPosition(const float* point)
{
    std::memcpy(mPosition, point, sizeof(mPosition));
}

void WGraphic3D::GetPosition(float* outPoint) const
{
    std::memcpy(outPoint, mPosition, sizeof(mPosition));
}

const float* WGraphic3D::GetPositionRef() const
{
    return mPosition;
}

float* WGraphic3D::GetPositionRef()
{
    return mPosition;
}

void WGraphic3D::SetOrientation(const WQuat& orientation)
{
    mOrientation = orientation;
}

void WGraphic3D::GetOrientation(WQuat& outOrientation) const
{
    outOrientation = mOrientation;
}

void WGraphic3D::SetRotationDegrees(float x, float y, float z)
{
    constexpr float kToRadians = kPi / 180.0f;
    WQuat::FromEuler(x * kToRadians, y * kToRadians, z * kToRadians, mOrientation);
}

void WGraphic3D::Spin(float rate, float x, float y, float z)
{
    // The rate is in turns per second: 0.5 over a 0.02 s frame is 0.01 turn, or 3.6 degrees, times
    // each axis value.
    const float turn = 2.0f * kPi * rate * gFrameDeltaSeconds;
    WQuat step;
    WQuat::FromEuler(x * turn, y * turn, z * turn, step);
    QuatMultiply(mOrientation, step, mOrientation);
}

void WGraphic3D::Rotate(float x, float y, float z)
{
    WQuat step;
    // Angles are radians here, unlike SetRotationDegrees, and add to the present orientation
    // instead of replacing it.
    WQuat::FromEuler(x, y, z, step);
    QuatMultiply(mOrientation, step, mOrientation);
}

void WGraphic3D::SetTransform(const float* point, const WQuat& orientation)
{
    SetPosition(point);
    SetOrientation(orientation);
}

void WGraphic3D::SetScale(float x, float y, float z)
{
    mScale[0] = x;
    mScale[1] = y;
    mScale[2] = z;
}

void WGraphic3D::SetScale(float scale)
{
    SetScale(scale, scale, scale);
}

float WGraphic3D::GetScaleX() const
{
    return mScale[0];
}

void WGraphic3D::SetScaleY(float y)
{
    mScale[1] = y;
}

float WGraphic3D::GetScaleY() const
{
    return mScale[1];
}

void WGraphic3D::SetAnimation(WAnimSet* animation, bool owns)
{
    // The previous animation is not deleted here. Owning also makes Update advance the new one.
    mAnimation = animation;
    mOwnsAnimation = owns;
}

WAnimSet* WGraphic3D::GetAnimation() const
{
    return mAnimation;
}

void WGraphic3D::SetRenderAttributes(WRenderAttributes* attributes)
{
    // The destructor deletes these without an ownership flag, so the graphic must be their only
    // owner.
    mRenderAttributes = attributes;
}

WRenderAttributes* WGraphic3D::GetRenderAttributes() const
{
    return mRenderAttributes;
}

void WGraphic3D::SetUserFlag(uint8_t flag)
{
    mUserFlag = flag != 0;
}

void WGraphic3D::AddFlags(uint32_t bits)
{
    mFlags |= bits;
}

void WGraphic3D::ClearFlags(uint32_t bits)
{
    mFlags &= ~bits;
}

uint32_t WGraphic3D::GetFlags() const
{
    return mFlags;
}

void WGraphic3D::SetSphereCulling(bool on)
{
    // Measured once, when culling is switched on; if the geometry changes, switch it on again to
    // measure anew.
    if (on)
        mBoundRadius = GetCenterAndRadius(mBoundCentre);
    mSphereCulling = on;
}

bool WGraphic3D::GetSphereCulling() const
{
    return mSphereCulling;
}

void WGraphic3D::GetBoundingSphere(float* outCentre, float* outRadius) const
{
    // The radius grows by the largest axis scale to cover the longest stretch: radius 2 with scale
    // (1, 3, 2) gives 6.
    std::memcpy(outCentre, mBoundCentre, sizeof(mBoundCentre));
    QuatRotateVector(outCentre, mOrientation);
    for (int i = 0; i < 3; ++i)
        outCentre[i] += mPosition[i];
    *outRadius = mBoundRadius * std::max({mScale[0], mScale[1], mScale[2]});
}

float WGraphic3D::GetRadius() const
{
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float farthest[3] = {0.0f, 0.0f, 0.0f};
    FarthestVertex(farthest, origin);
    return Distance(farthest, origin);
}

void WGraphic3D::GetCenter(float* outPoint) const
{
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
    GetBounds(low, high);
    for (int i = 0; i < 3; ++i)
        outPoint[i] = (low[i] + high[i]) * 0.5f;
}

float WGraphic3D::GetCenterAndRadius(float* outCentre) const
{
    GetCenter(outCentre);
    // Starts at the centre, so the radius is 0 if FarthestVertex leaves the point as it is.
    float farthest[3] = {outCentre[0], outCentre[1], outCentre[2]};
    FarthestVertex(farthest, outCentre);
    return Distance(farthest, outCentre);
}

void WGraphic3D::DrawShadowVolume()
{
    mShadowVolume.Draw();
}

void WGraphic3D::FreeShadowVolume()
{
    mShadowVolume.Free();
}

bool WGraphic3D::IsShadowVolumeEmpty() const
{
    return mShadowVolume.IsEmpty();
}

WShadowVolume& WGraphic3D::GetShadowVolume()
{
    return mShadowVolume;
}

void WGraphic3D::SetSourceGraphic(WGraphic3D* source, bool owns)
{
    mSourceGraphic = source;
    mOwnsSource = owns;
}

WGraphic3D* WGraphic3D::GetSourceGraphic() const
{
    return mSourceGraphic;
}

void WGraphic3D::AttachToBone(WGraphic3D* target, int bone, const float* offsetPosition,
                              const WQuat* offsetRotation)
{
    // Leaves the old target first, so the graphic is in one list at most. A null target just
    // detaches.
    LeaveTarget();
    mAttachTarget = target;
    mAttachBone = bone;
    // Until the next update there is no bone position, and ApplyTransform uses the graphic's own.
    mHasAttachedTransform = false;
    // A null offset takes the current position, and the rotation likewise, so these become
    // relative to the bone.
    std::memcpy(mAttachOffsetPosition, offsetPosition ? offsetPosition : mPosition, sizeof(mAttachOffsetPosition));
    mAttachOffsetRotation = offsetRotation ? *offsetRotation : mOrientation;
    if (target && std::find(target->mAttached.begin(), target->mAttached.end(), this) == target->mAttached.end())
        target->mAttached.push_back(this);
}

void WGraphic3D::Detach()
{
    AttachToBone(nullptr, 0, nullptr, nullptr);
}

void WGraphic3D::SetLevelActive(bool active)
{
    mLevelActive = active;
}

bool WGraphic3D::IsLevelActive() const
{
    return mLevelActive;
}

WGraphic3D* WGraphic3D::Create(const char* fileName, float scale)
{
    const char* extension = fileName ? FindExtension(fileName) : nullptr;
    WGraphic3D* graphic = nullptr;
    // A name without an extension counts as .glb; a null name matches no branch and ends in the
    // failure below.
    if (extension && ComparePaths(extension, ".spa") == 0)
        graphic = new WGraphic3DSprite();
    else if (fileName && (!extension || ComparePaths(extension, ".glb") == 0))
        graphic = new WMaglob();
    else if (extension && ComparePaths(extension, ".wme") == 0)
        graphic = new WMesh();
    if (!graphic)
    {
        LogAssertFailure("0 && \"Unknown Graphic Type\"", __FILE__, __LINE__);
        return nullptr;
    }
    graphic->LoadFromFile(fileName, scale);
    return graphic;
}
