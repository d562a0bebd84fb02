#pragma once
// A mesh from one mesh file (.wme): a shared vertex array of any format, a shared 16-bit index
// array, groups made of parts, each part drawn from its display list by its material's render
// method. A group with bones is skinned: the mesh keeps a second copy of its vertices that Skin
// recomputes from the attached mixer's skinning matrices, blending up to four bone matrices per
// vertex. Main thread only; loading and drawing need the window's context current.
//
// The reader (WWmeFile) checks the whole file and keeps native copies, so display-list names and
// scaled positions live in the mesh, never in the loaded image: meshes of one archive entry are
// independent. A refused file leaves the mesh empty.

#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WWmeFile.h"

#include <cstdint>
#include <vector>

class WMesh : public WGraphic3D
{
public:
    WMesh() = default;
    // Deletes the display lists and releases the render methods; list materials stay.
    ~WMesh() override;

    // While visible: spins, scrolls and pulses; Skin when the mesh has bones and either has
    // never been skinned or is shown and in view; then the base update.
    void Update() override;
    // Pulses applied, then every part of every group by its material's render method.
    void Draw() override;

    int GetGroupPartCount(int group) const override;
    WMaterial* GetGroupWMaterial(int group, int part) override;
    void DrawGroupByIndex(int group, int part) override;
    void SetMaterialDiffuse(int material, const WColorF& colour) override;
    void SetGroupDiffuse(const WColorF& colour, int group, int argument) override;
    void SetMaterialEmission(int material, const WColorF& colour) override;
    void SetGroupEmission(const WColorF& colour, int group, int argument) override;
    // As for models: the list material's diffuse follows the pulse whenever the mesh draws.
    // Colours packed alpha first (bits 0-7), then red, green, blue; rate in cycles a second.
    void SetMaterialPulse(int material, uint32_t colourA, uint32_t colourB, float rate) override;
    // The record's diffuse bytes, packed alpha first (bits 0-7), then red, green, blue.
    void GetMaterialColor(int material, uint32_t* outColour) const override;
    bool GetMaterialDiffuse(int material, WColorF& outColour) const override;
    void SetMaterialTexture(int material, WImageSPA* image, int frame, bool owned) override;
    void SetMaterialFlag(int material, uint8_t flag) override;
    void SetMaterialRenderByte2(int material, uint8_t value) override;
    void SetMaterialRenderBytes(int material, uint8_t third, uint8_t fourth) override;
    void SetMaterialSpecularBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) override;
    int GetMaterialCount() const override;
    int FindMaterial(const char* name) const override;
    int FindGroupMaterial(const char* name) const override;
    char* GetMaterialNameBuffer(int material) override;
    char* GetMaterialTextureNameBuffer(int material) override;
    // Ignores case, '/' equal to '\\'.
    int FindGroup(const char* name) const override;
    void SetGroupSpin(int group, const float* pivot, const float* axis, float degreesPerSecond) override;
    // Every bone matrix back to the identity, then each bone found by name in the mixer's
    // skeleton points at its skinning matrix; the skinned copy is made again.
    void SetAnimation(WAnimSet* animation, bool owns) override;
    void GetBounds(float* outMin, float* outMax) const override;
    const float* GetBoundsMin() const override { return mFile.mBounds.min; }
    const float* GetBoundsMax() const override { return mFile.mBounds.max; }
    float GetRadius() const override { return mFile.mBounds.radius; }
    // The bounds chunk's centre, never scaled.
    void GetCenter(float* outPoint) const override;
    float GetCenterAndRadius(float* outCentre) const override;
    int GetTriangleCount() const override;
    // ".wme" appended to a name without any '.'; 0, or -1 when missing or refused.
    int LoadFromFile(const char* name, float scale) override;
    WImageSPA* GetMaterialImage(int material) const override;
    void SetMaterialScroll(int material, float u, float v, bool flag) override;
    // The fractional parts of |u| and |v|.
    void SetMaterialScrollOffset(int material, float u, float v) override;
    void GetMaterialScrollOffset(int material, float* outU, float* outV) const override;
    void GetMaterialScrollSpeed(int material, float* outU, float* outV) const override;
    void SetAllClamp(int material, int wrapMode) override;
    // Only with graphic flag 0x400: one caster for the whole mesh (the skinned copy when there is one).
    void BuildShadowCasters() override;
    int GetGroupCount() const override;

    // Reads the image (not kept); the name's folder is the texture folder. A second load is
    // refused. 0, or -1 for a refused file.
    virtual int LoadFromData(const void* data, int64_t size, const char* name, float scale);
    // Recomputes the skinned copy of every part of every group with bones.
    virtual void Skin();
    virtual void SetMaterialColorBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    virtual void SetMaterialEmissionBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    virtual WGraphic3D* GetSharedSource() const { return GetSourceGraphic(); }

    // The blended matrix of up to four bones (12 floats blended, the last row 0, 0, 0, 1):
    // w0 = 1 copies bone 0; else w0 + w1 = 1 blends two; else w3 = 0 blends three; else four.
    static void BlendBoneMatrices(const float* const* bones, const float* weights, float* outMatrix);

    // Skin's work on vertices first..last of a group: from `vertices` (declaration `desc`, with
    // weights and bone indices) into `skinned` (declaration `skinnedDesc`).
    static void SkinRange(const WMeshGroup& group, const WVertexDesc& desc, const uint8_t* vertices,
                          const WVertexDesc& skinnedDesc, uint8_t* skinned, int first, int last);

    const WMeshData& GetData() const { return mData; }
    bool HasBones() const { return mHasBones; }
    const WMeshMaterial* GetMeshMaterial(int material) const;

private:
    bool CheckMaterial(int material) const;
    bool CheckGroup(int group) const;
    void BuildMaterials();
    void BuildGroups();
    void BuildDisplayLists();
    void MakeSkinnedCopy();
    void ChooseAgain(int material);
    // A pulsing material's list diffuse set for the pulse's phase.
    void ApplyPulse(int material);

    bool mLoaded = false;
    bool mHasBones = false;
    bool mSkinnedOnce = false;
    WWmeFile mFile;                               // the checked file's copies
    WMeshData mData;                              // what render methods read; points into the rest
    std::vector<WMeshMaterial> mMaterials;
    std::vector<WMeshGroup> mGroups;
    std::vector<std::vector<const float*>> mBoneMatrices;  // per group, per bone
    std::vector<float> mSkinned;                  // the skinned copy, 4-byte aligned
};
