#pragma once
// A static model from one model file (.glb): groups of triangles, each with one material, drawn
// from one display list per group. Groups can be hidden, spun about a pivot, sent to the sorted
// (translucent) pass and bound to a bone of the attached mixer; materials can be tinted
// (copy-on-write in gMaterialList), scrolled, pulsed and given another texture. Main thread
// only; loading and drawing need the window's context current.
//
// The file is read and checked whole (WGlbFile); the model keeps native copies of the group
// records, vertices and indices, so neither an archive entry nor a loaded image is ever
// written. A file that fails the checks is refused with a log line and the model stays empty.
// Colour bytes become floats times 1/256, so byte 255 gives 0.99609375.

#include "corvalib/Graphics/WGlbFile.h"
#include "corvalib/Graphics/WGraphic3D.h"

#include <cstdint>
#include <string>
#include <vector>

class WMaglob : public WGraphic3D
{
public:
    // Graphic flag bits the model reads.
    static constexpr uint32_t kFlagVertexColours = 0x10;
    static constexpr uint32_t kFlagBumpMapped = 0x20;
    static constexpr uint32_t kFlagTranslucentWithOpaque = 0x200;
    static constexpr uint32_t kFlagShadowAfterSpin = 0x400;
    // Group flag bits.
    static constexpr uint16_t kGroupTranslucent = 0x0002;
    static constexpr uint16_t kGroupNoShadow = 0x0040;

    // The model's own state of one file material.
    struct Material
    {
        WGlbMaterialRecord record{};      // the file's record, flag 0x01 set for an emission
        bool scrollOn = false;
        float scrollSpeed[2] = {};        // u, v a second
        float scrollOffset[2] = {};       // within about (-1, 1]
        uint8_t scrollByte = 0;           // stored, read by nothing
        uint8_t flagByte = 0;             // stored, read by nothing
        bool pulseOn = false;
        float pulseRate = 0.0f;           // cycles a second
        float pulsePhase = 0.0f;          // 0..1
        uint32_t pulseA = 0;              // packed: alpha bits 0-7, red, green, blue
        uint32_t pulseB = 0;
        int32_t listIndex = 0;            // in gMaterialList
    };

    // Per group: spin, passes, bone.
    struct GroupExtra
    {
        bool spinActive = false;
        WQuat spinRotation;
        float spinPivot[3] = {};
        float spinAxis[3] = {};
        float spinSpeed = 0.0f;           // radians a second
        bool sorted = false;              // forced into the translucent pass
        bool hidden = false;
        int32_t bone = 0;                 // the attached mixer's bone the group follows
    };

    WMaglob() = default;
    // Deletes the display lists; the model's materials stay in gMaterialList.
    ~WMaglob() override;

    // Spins, scrolls and pulses advance by gFrameDeltaSeconds, unless updates are off.
    void Update() override;
    // Opaque groups at once; the first translucent group queues one deferred entry on the
    // current scene layer, which draws every translucent group after the layer's objects.
    void Draw() override;

    WMaterial* GetGroupWMaterial(int group, int part) override;
    bool IsGroupVisible(int group) const override;
    int GetGroupVertexCount(int group) const override;
    void GetGroupVertex(int group, int index, float* outPoint) const override;
    // The display lists are not rebuilt (RebuildGroup does).
    void SetGroupVertex(int group, int index, const float* point) override;
    // The group's display list again from its vertices as they are now.
    void RebuildGroup(int group);
    void SetUpdateEnabled(bool enabled) override;
    // The group without applying its material.
    void DrawGroupByIndex(int group, int part) override;
    void SetMaterialDiffuse(int material, const WColorF& colour) override;
    void SetGroupDiffuse(const WColorF& colour, int group, int argument) override;
    void SetMaterialEmission(int material, const WColorF& colour) override;
    void SetGroupEmission(const WColorF& colour, int group, int argument) override;
    // Colours packed alpha first (bits 0-7), then red, green, blue; rate in cycles a second.
    void SetMaterialPulse(int material, uint32_t colourA, uint32_t colourB, float rate) override;
    // The list material's diffuse times 255, packed alpha first.
    void GetMaterialColor(int material, uint32_t* outColour) const override;
    bool GetMaterialDiffuse(int material, WColorF& outColour) const override;
    void SetMaterialTexture(int material, WImageSPA* image, int frame, bool owned) override;
    void SetMaterialFlag(int material, uint8_t flag) override;
    int GetMaterialCount() const override;
    // Texture name, ignoring case, '/' equal to '\\'.
    int FindMaterial(const char* name) const override;
    int FindGroupMaterial(const char* name) const override;
    // Exact, case-sensitive: unlike the other look-ups.
    int FindGroup(const char* name) const override;
    void SetGroupSpin(int group, const float* pivot, const float* axis, float degreesPerSecond) override;
    void GetGroupOrigin(int group, float* outPoint, WQuat* outRotation) const override;
    void SetGroupSorted(int group, uint8_t sorted) override;
    void SetGroupFlags(int group, uint32_t bits) override;
    void ClearGroupFlags(int group, uint32_t bits) override;
    void GetBounds(float* outMin, float* outMax) const override;
    const float* GetBoundsMin() const override { return mBoundsMin; }
    const float* GetBoundsMax() const override { return mBoundsMax; }
    void FarthestVertex(float* outPoint, const float* origin) const override;
    int GetTriangleCount() const override;
    // A mark per occupied cell of a grid of `resolution` (at most 40) cells a side over the
    // cube of the bounding radius about the origin, x slowest, z fastest; each mark at its
    // cell's centre, 7/6 of a cell in size. Below resolution 1, at radius 0 or for a group
    // out of range, an empty list.
    void BuildMarks(std::unique_ptr<WPointList>* outList, float resolution, int group) override;
    void BindGroupsToAnimation() override;
    // ".glb" appended to a name without any '.'; 0, or -1 when the file is missing or refused.
    int LoadFromFile(const char* name, float scale) override;
    int GetFirstGroupMaterial() const override;
    WImageSPA* GetMaterialImage(int material) const override;
    void SetMaterialScroll(int material, float u, float v, bool flag) override;
    void SetMaterialScrollOffset(int material, float u, float v) override;
    void GetMaterialScrollOffset(int material, float* outU, float* outV) const override;
    void GetMaterialScrollSpeed(int material, float* outU, float* outV) const override;
    void SetAllClamp(int material, int wrapMode) override;
    void BuildShadowCasters() override;
    void SetGroupVisible(int group, bool visible) override;
    int GetGroupCount() const override;
    std::string GetGroupName(int group) const override;

    // Reads the image (not kept) at the scale; textures are found in `folder`. A second load is
    // refused. 0, or -1 for a refused file.
    virtual int LoadFromData(const void* data, int64_t size, float scale, const char* folder);
    // Draws one group: spin, bone, pulse, material (unless withoutMaterial), scroll, list.
    virtual void DrawGroup(int group, bool withoutMaterial);
    // The model's copy of the record only (the list material is not changed).
    virtual void SetMaterialColorBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    virtual void SetMaterialEmissionBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

    // Called by the deferred entry: draws the translucent groups.
    void DrawSortedPass();
    bool IsGroupTranslucent(int group) const;
    const float* GetGroupCentre(int group) const;
    const Material* GetMaterial(int material) const;
    const GroupExtra* GetGroupExtra(int group) const;
    uint16_t GetGroupFlagBits(int group) const;
    // The group's material index; -1 for the default material or a group out of range.
    int GetGroupMaterialIndex(int group) const;
    bool IsLoaded() const { return mLoaded; }

private:
    bool CheckMaterial(int material) const;
    bool CheckGroup(int group) const;
    void BuildMaterials(const char* folder);
    void BuildDisplayLists();
    void CompileGroupList(int group);
    void ComputeBounds();
    void SetListColour(int material, const WColorF& colour, bool emission);
    void AdvancePulseAndScroll(float dt);
    const Material& GroupMaterial(int group) const;

    bool mLoaded = false;
    bool mUpdateEnabled = true;
    bool mInSortedPass = false;
    std::vector<WGlbFile::Group> mGroups;   // records, vertices and indices
    std::vector<float> mCentres;            // three per group
    std::vector<GroupExtra> mGroupExtra;
    std::vector<Material> mMaterials;
    Material mDefaultMaterial;              // for groups of material -1
    uint32_t mListBase = 0;                 // numGroups display lists
    float mBoundsMin[3] = {};
    float mBoundsMax[3] = {};
};
