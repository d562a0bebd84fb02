#pragma once
// The base of everything drawn in the 3D world: models, meshes, camera-facing sprites, marker
// spheres, terrain display and 3D widgets. A 3D graphic adds to WGraphic a world position, an
// orientation and a scale, an optional animation mixer, attachment to a bone of another
// graphic, an optional bounding sphere that skips graphics outside the view, a shadow volume,
// and the material, group and bound operations that the model classes implement; here they
// answer neutral values. Main thread only; drawing needs the window's context current.
//
// Points are three floats in world units; angles in radians unless a name says degrees.
// Packed colours have alpha in bits 0-7, then red, green, blue. Material and group indices are
// the model's; -1 means every material where an operation says so; kInvalidMaterial (-2) is
// "not found".

#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WShadowVolume.h"
#include "corvalib/Utils/WQuat.h"

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

class WAnimSet;
class WCamera;
class WImageSPA;
class WMaterial;
class WPointList;
class WRenderAttributes;
struct WColorF;

class WGraphic3D : public WGraphic
{
public:
    static constexpr int kInvalidMaterial = -2;
    // Graphic flag: the graphic casts a shadow; its volume is rebuilt as it moves and turns.
    static constexpr uint32_t kFlagShadowCaster = 0x400;

    WGraphic3D() = default;
    // Deletes the render attributes and an owned source graphic, detaches every graphic
    // attached to this one and leaves its own target's list.
    ~WGraphic3D() override;

    // A graphic attached to a target runs only from its target's update. Then every graphic
    // attached to this one is updated, the last first.
    void Update() override;
    // When IsInView: ApplyTransform, the graphic's Render (draw and flash), RestoreTransform.
    void Render() override;
    void Draw() override;

    virtual int GetGroupPartCount(int group) const;
    // The program-wide list's default material.
    virtual WMaterial* GetGroupWMaterial(int group, int part);
    virtual bool IsGroupVisible(int group) const;
    virtual int GetGroupVertexCount(int group) const;
    virtual void GetGroupVertex(int group, int index, float* outPoint) const;
    virtual void SetGroupVertex(int group, int index, const float* point);
    virtual void SetPosition(const float* point);
    virtual void GetPosition(float* outPoint) const;
    virtual const float* GetPositionRef() const;
    virtual float* GetPositionRef();
    virtual void SetOrientation(const WQuat& orientation);
    virtual void GetOrientation(WQuat& outOrientation) const;
    // Euler angles in degrees (WQuat::FromEuler order).
    virtual void SetRotationDegrees(float x, float y, float z);
    // Turns by x, y and z turns a second times `rate`, for this frame's gFrameDeltaSeconds.
    virtual void Spin(float rate, float x, float y, float z);
    virtual void Rotate(float x, float y, float z);
    virtual void SetTransform(const float* point, const WQuat& orientation);
    virtual void SetScale(float x, float y, float z);
    virtual void SetScale(float scale);
    virtual float GetScaleX() const;
    virtual void SetScaleY(float y);
    virtual float GetScaleY() const;
    // Level-of-detail graphics choose their level; neutral here.
    virtual void UpdateLod(const WCamera& camera);
    virtual void SetUpdateEnabled(bool enabled);
    // With a render-attributes object: push every attribute group and let it apply its own.
    virtual void PushAttributes();
    virtual void PopAttributes();
    // True without sphere culling; otherwise whether the bounding sphere touches the view. A
    // graphic outside adds its triangles to the draw device's culled count.
    virtual bool IsInView();
    // Debug: the bounding sphere as a wire sphere, when culling is on and the graphic shown.
    virtual void DrawBounds();
    // Pushes the modelview matrix: position, orientation (also handed to the default model
    // effect while it has a pass running) and, when not (1, 1, 1), scale with normalising on.
    virtual void ApplyTransform();
    virtual void RestoreTransform();
    virtual void DrawGroupAt(int group, int part);
    virtual void DrawGroupByIndex(int group, int part);
    // SetTransform (null means the identity rotation), then Render.
    virtual void RenderAt(const float* point, const WQuat* orientation);

    virtual void SetMaterialDiffuse(int material, const WColorF& colour);
    virtual void SetGroupDiffuse(uint32_t colour, int group, int argument);
    virtual void SetAllMaterialsDiffuse(uint32_t colour);
    virtual void SetGroupDiffuse(const WColorF& colour, int group, int argument);
    virtual void SetAllMaterialsDiffuse(const WColorF& colour);
    virtual void SetMaterialEmission(int material, const WColorF& colour);
    virtual void SetGroupEmission(uint32_t colour, int group, int argument);
    virtual void SetAllMaterialsEmission(uint32_t colour);
    virtual void SetGroupEmission(const WColorF& colour, int group, int argument);
    virtual void SetAllMaterialsEmission(const WColorF& colour);
    virtual void SetMaterialPulse(int material, uint32_t colourA, uint32_t colourB, float rate);
    virtual void GetFirstMaterialColor(uint32_t* outColour) const;
    virtual void GetMaterialColor(int material, uint32_t* outColour) const;
    // The material's diffuse colour as it is drawn now, tints included, unrounded; false (the
    // colour left as it was) for a material the model does not have.
    virtual bool GetMaterialDiffuse(int material, WColorF& outColour) const;
    virtual void SetMaterialTexture(int material, WImageSPA* image, int frame, bool owned);
    virtual void ForEachMaterialFrame(int material, int argument);
    virtual void SetMaterialFlag(int material, uint8_t flag);
    virtual void SetMaterialRenderByte2(int material, uint8_t value);
    virtual void SetMaterialRenderBytes(int material, uint8_t third, uint8_t fourth);
    virtual void SetMaterialSpecular(int material, uint32_t colour);
    virtual void SetAllMaterialsSpecular(uint32_t colour);
    virtual void SetAllMaterialsSpecularBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    virtual void SetMaterialSpecularBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    virtual int GetMaterialCount() const;
    virtual int FindMaterial(const char* name) const;
    virtual int FindGroupMaterial(const char* name) const;
    virtual char* GetMaterialNameBuffer(int material);
    virtual char* GetMaterialTextureNameBuffer(int material);
    virtual int FindGroup(const char* name) const;
    virtual void SetGroupSpin(int group, const float* pivot, const float* axis, float degreesPerSecond);
    // (0, 0, 0) and the identity here.
    virtual void GetGroupOrigin(int group, float* outPoint, WQuat* outRotation) const;
    virtual void SetGroupSorted(int group, uint8_t sorted);
    virtual void ApplyPixmapMode(int filterMode);
    virtual void SetUserFlag(uint8_t flag);
    // The old animation is not deleted. An owned one is advanced by gFrameDeltaSeconds at the end
    // of each Update and deleted with the graphic.
    virtual void SetAnimation(WAnimSet* animation, bool owns);
    virtual WAnimSet* GetAnimation() const;
    // The graphic owns the object from now on.
    virtual void SetRenderAttributes(WRenderAttributes* attributes);
    virtual WRenderAttributes* GetRenderAttributes() const;
    virtual void AddFlags(uint32_t bits);
    virtual void ClearFlags(uint32_t bits);
    virtual uint32_t GetFlags() const;
    virtual void SetGroupFlags(int group, uint32_t bits);
    virtual void ClearGroupFlags(int group, uint32_t bits);
    // Turning it on first takes the bounding sphere from GetCenterAndRadius.
    virtual void SetSphereCulling(bool on);
    virtual bool GetSphereCulling() const;
    // World centre (the bounding centre turned and moved) and radius times the largest scale.
    virtual void GetBoundingSphere(float* outCentre, float* outRadius) const;
    virtual void GetBounds(float* outMin, float* outMax) const;
    virtual const float* GetBoundsMin() const;
    virtual const float* GetBoundsMax() const;
    virtual void FarthestVertex(float* outPoint, const float* origin) const;
    // Length of the FarthestVertex answer from the origin.
    virtual float GetRadius() const;
    // The midpoint of GetBounds.
    virtual void GetCenter(float* outPoint) const;
    // Centre from GetBounds; the distance from it to the farthest vertex.
    virtual float GetCenterAndRadius(float* outCentre) const;
    virtual int GetTriangleCount() const;
    // Collision marks: a point list of the occupied cells of a grid over the graphic, stored
    // through outList (group -1: every group).
    virtual void BuildMarks(std::unique_ptr<WPointList>* outList, float resolution, int group);
    virtual void BindGroupsToAnimation();
    // 0 on success.
    virtual int LoadFromFile(const char* name, float scale);
    virtual int GetFirstGroupMaterial() const;
    virtual WImageSPA* GetMaterialImage(int material) const;
    virtual void SetMaterialScroll(int material, float u, float v, bool flag);
    virtual void SetMaterialScrollOffset(int material, float u, float v);
    virtual void GetMaterialScrollOffset(int material, float* outU, float* outV) const;
    virtual void GetMaterialScrollSpeed(int material, float* outU, float* outV) const;
    virtual void SetAllClamp(int material, int wrapMode);
    virtual void BuildShadowCasters();
    // Marks the graphic (and its subs) a shadow caster and builds its shadow volume.
    void PrepareShadowCaster();
    virtual void DrawShadowVolume();
    virtual void FreeShadowVolume();
    virtual bool IsShadowVolumeEmpty() const;
    virtual WShadowVolume& GetShadowVolume();
    // The graphic whose data this one draws; an owned one is deleted with this graphic.
    virtual void SetSourceGraphic(WGraphic3D* source, bool owns);
    virtual WGraphic3D* GetSourceGraphic() const;
    // Follows the target's bone; the offsets default to the current position and orientation.
    // A null target detaches.
    virtual void AttachToBone(WGraphic3D* target, int bone, const float* offsetPosition, const WQuat* offsetRotation);
    virtual void Detach();
    virtual void SetGroupVisible(int group, bool visible);
    virtual int GetGroupCount() const;
    // The group's name ("" for a graphic without named groups).
    virtual std::string GetGroupName(int group) const;
    virtual void SetLevelActive(bool active);
    // A value handed down by the game object that holds the graphic; neutral here.
    virtual void Notify(int value);
    // Back to the state after loading, as the holder asks; neutral here.
    virtual void ResetState();
    virtual bool IsLevelActive() const;

    bool GetUserFlag() const { return mUserFlag; }
    WGraphic3D* GetAttachTarget() const { return mAttachTarget; }
    // The world transform the target's bone gave at the last update.
    const float* GetAttachedPosition() const { return mAttachedPosition; }
    const WQuat& GetAttachedRotation() const { return mAttachedRotation; }
    int GetAttachedCount() const { return static_cast<int>(mAttached.size()); }

    // A graphic for the file by its extension, loaded at the scale: ".spa" a camera-facing
    // sprite, ".glb" or no extension a model, ".wme" a mesh. Null (reported "Unknown Graphic Type") for any other extension; a file that fails
    // to load still gives its (empty) graphic.
    static WGraphic3D* Create(const char* fileName, float scale);

protected:
    const float* GetScale() const { return mScale; }
    const WQuat& GetOrientationRef() const { return mOrientation; }

private:
    bool HasUnitScale() const { return mScale[0] == 1.0f && mScale[1] == 1.0f && mScale[2] == 1.0f; }
    void LeaveTarget();
    // From the target's bone matrix and the offsets; nothing while the target has no animation.
    void ComputeAttachedTransform();

    uint32_t mFlags = 0;                 // read by the model classes
    float mPosition[3] = {};
    WQuat mOrientation;
    float mScale[3] = {1.0f, 1.0f, 1.0f};
    WAnimSet* mAnimation = nullptr;
    bool mOwnsAnimation = false;         // advanced and deleted with the graphic
    WGraphic3D* mAttachTarget = nullptr; // the graphic whose bone this one follows
    int mAttachBone = 0;
    float mAttachOffsetPosition[3] = {};
    WQuat mAttachOffsetRotation;
    float mAttachedPosition[3] = {};     // world transform from the bone
    WQuat mAttachedRotation;
    bool mHasAttachedTransform = false;  // computed since the last AttachToBone
    std::vector<WGraphic3D*> mAttached;  // graphics attached to this one's bones
    bool mUpdating = false;              // set while the target updates this graphic
    WRenderAttributes* mRenderAttributes = nullptr; // owned
    bool mUserFlag = false;
    bool mSphereCulling = false;
    float mBoundCentre[3] = {};          // local
    float mBoundRadius = 0.0f;           // unscaled
    bool mLevelActive = true;
    WShadowVolume mShadowVolume;
    WGraphic3D* mSourceGraphic = nullptr;
    bool mOwnsSource = false;
};
