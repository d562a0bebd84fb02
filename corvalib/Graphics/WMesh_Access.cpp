// The mesh's group and material operations.

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WModelMaterialState.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;

// Colour words keep the file's order: blue in bits 0-7, green, red, alpha in 24-31.
uint32_t Bgra(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    // Each byte is widened before its shift, so alpha never lands in the sign bit of an int.
    // Bgra(0x11, 0x22, 0x33, 0x44) gives 0x44112233.
    return uint32_t{blue} | uint32_t{green} << 8 | uint32_t{red} << 16 | uint32_t{alpha} << 24;
}
} // namespace

// Asserts and also returns the result, so callers can leave early. An index of -1 fails here, so
// operations that take -1 as "all materials" must test for it themselves.
bool WMesh::CheckMaterial(int material) const
{
    const bool ok = material >= 0 && material < static_cast<int>(mMaterials.size());
    WASSERT_TEXT(ok, "materialIndex >=0 && materialIndex < mNumMaterials");
    return ok;
}

bool WMesh::CheckGroup(int group) const
{
    const bool ok = group >= 0 && group < static_cast<int>(mGroups.size());
    WASSERT_TEXT(ok, "groupIndex >= 0 && groupIndex < (int)mNumGroups");
    return ok;
}

// The pointer leads into mMaterials, so it must not be kept across anything that rebuilds that
// vector.
const WMeshMaterial* WMesh::GetMeshMaterial(int material) const
{
    return CheckMaterial(material) ? &mMaterials[static_cast<size_t>(material)] : nullptr;
}

int WMesh::GetGroupPartCount(int group) const
{
    return CheckGroup(group) ? mGroups[static_cast<size_t>(group)].partCount : 0;
}

WMaterial* WMesh::GetGroupWMaterial(int group, int part)
{
    // The group is checked first because the part test already indexes mGroups. A bad group or
    // part falls back to list entry 0, so the caller gets a material either way.
    if (!CheckGroup(group) || part < 0 || part >= mGroups[static_cast<size_t>(group)].partCount)
        return &gMaterialList.At(0);
    // Looked up afresh on each call: tinting can move a record to another list entry, which leaves
    // an earlier result pointing at the old one.
    return &gMaterialList.At(mMaterials[mGroups[static_cast<size_t>(group)].parts[part].materialIndex].listIndex);
}

void WMesh::SetMaterialDiffuse(int material, const WColorF& colour)
{
    // listIndex is passed by reference and may come back changed, when the tint gives this record
    // its own list entry. The record's diffuse word stays as it was, so GetMaterialColor does not
    // see the tint while GetMaterialDiffuse does.
    if (CheckMaterial(material))
        ModelTintListMaterial(mMaterials[static_cast<size_t>(material)].listIndex, colour, false);
}

void WMesh::SetMaterialEmission(int material, const WColorF& colour)
{
    if (CheckMaterial(material))
        ModelTintListMaterial(mMaterials[static_cast<size_t>(material)].listIndex, colour, true);
}

// The colour goes to the material of the group's first part. It therefore shows on parts of other
// groups that use the same material, and not on parts of this group that use a different one.
void WMesh::SetGroupDiffuse(const WColorF& colour, int group, int)
{
    // A bad group counts as 0 parts, so this one test guards both the group index and parts[0].
    if (GetGroupPartCount(group) > 0)
        SetMaterialDiffuse(mGroups[static_cast<size_t>(group)].parts[0].materialIndex, colour);
}

void WMesh::SetGroupEmission(const WColorF& colour, int group, int)
{
    if (GetGroupPartCount(group) > 0)
        SetMaterialEmission(mGroups[static_cast<size_t>(group)].parts[0].materialIndex, colour);
}

void WMesh::SetMaterialPulse(int material, uint32_t colourA, uint32_t colourB, float rate)
{
    // Only -1 skips the check; another index outside the range asserts and starts nothing.
    if (material != -1 && !CheckMaterial(material))
        return;
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
            ModelStartPulse(mMaterials[static_cast<size_t>(m)], colourA, colourB, rate);
}

// Does not check the index itself. The colour takes the same path as a tint, so the first pulse
// may give the record a private list entry and later ones rewrite that entry in place.
void WMesh::ApplyPulse(int material)
{
    const WMeshMaterial& record = mMaterials[static_cast<size_t>(material)];
    if (record.pulseOn)
        SetMaterialDiffuse(material, ModelPulseColour(record.pulsePhase, record.pulseA, record.pulseB));
}

bool WMesh::GetMaterialDiffuse(int material, WColorF& outColour) const
{
    if (!CheckMaterial(material))
        return false;
    // Read from the list material, where tints and pulses are written, not from the record's
    // diffuse word.
    outColour = ModelListDiffuse(mMaterials[static_cast<size_t>(material)].listIndex);
    return true;
}

void WMesh::GetMaterialColor(int material, uint32_t* outColour) const
{
    *outColour = 0;
    // The output is already zero here, so a bad index yields 0 and not a stale value.
    if (!CheckMaterial(material))
        return;
    const uint32_t bgra = mMaterials[static_cast<size_t>(material)].diffuse;
    // The repacking reverses the four bytes: a stored 0x44112233 (alpha 0x44, red 0x11, green
    // 0x22, blue 0x33) comes out as 0x33221144.
    const uint32_t blue = bgra & 0xFF, green = (bgra >> 8) & 0xFF, red = (bgra >> 16) & 0xFF, alpha = bgra >> 24;
    *outColour = alpha | red << 8 | green << 16 | blue << 24;
}

void WMesh::SetMaterialTexture(int material, WImageSPA* image, int frame, bool owned)
{
    if (!CheckMaterial(material))
        return;
    // The list entry is changed in place, without the private copy that tinting makes, so other
    // records with the same listIndex show the new image too.
    WMaterial& target = gMaterialList.At(mMaterials[static_cast<size_t>(material)].listIndex);
    // Leaves exactly one layer: further layers are dropped, and a material without layers gains
    // one, which makes Layers()[0] valid below.
    target.Layers().resize(1);
    target.Layers()[0].SetImage(image, owned);
    target.Layers()[0].SetFrame(frame);
}

// Must follow a change of the record's render bytes, so that the render method is assigned from
// the new values.
void WMesh::ChooseAgain(int material)
{
    WRenderMethodManager::AssignRenderMethod(mMaterials[static_cast<size_t>(material)]);
}

void WMesh::SetMaterialFlag(int material, uint8_t flag)
{
    // An index that is neither -1 nor in range matches no record, so the call does nothing and
    // raises no assert. The other byte setters below work the same way.
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
        {
            mMaterials[static_cast<size_t>(m)].renderBytes[0] = flag;
            ChooseAgain(m);
        }
}

void WMesh::SetMaterialRenderByte2(int material, uint8_t value)
{
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
        {
            mMaterials[static_cast<size_t>(m)].renderBytes[1] = value;
            ChooseAgain(m);
        }
}

void WMesh::SetMaterialRenderBytes(int material, uint8_t third, uint8_t fourth)
{
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
        {
            // Both bytes are stored before the one call to ChooseAgain, so no method is assigned
            // from a half-changed pair.
            mMaterials[static_cast<size_t>(m)].renderBytes[2] = third;
            mMaterials[static_cast<size_t>(m)].renderBytes[3] = fourth;
            ChooseAgain(m);
        }
}

void WMesh::SetMaterialSpecularBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
        {
            mMaterials[static_cast<size_t>(m)].specular = Bgra(red, green, blue, alpha);
            // The specular word applies only with this flag, so a material loaded without it needs
            // the flag set along with the colour.
            mMaterials[static_cast<size_t>(m)].flags |= WMeshMaterial::kSpecular;
        }
}

// Writes the record's own word, the one GetMaterialColor returns. The list material that
// SetMaterialDiffuse tints is left alone.
void WMesh::SetMaterialColorBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
            mMaterials[static_cast<size_t>(m)].diffuse = Bgra(red, green, blue, alpha);
}

void WMesh::SetMaterialEmissionBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
        {
            mMaterials[static_cast<size_t>(m)].emission = Bgra(red, green, blue, alpha);
            // As with specular, the emission word has no effect until its flag is set.
            mMaterials[static_cast<size_t>(m)].flags |= WMeshMaterial::kEmission;
        }
}

int WMesh::GetMaterialCount() const
{
    return static_cast<int>(mMaterials.size());
}

int WMesh::FindMaterial(const char* name) const
{
    // A null name stops the loop before its first step. The first hit wins, and both names of one
    // material are tried before the next material, so an early texture name beats a later material
    // name.
    for (size_t m = 0; name && m < mMaterials.size(); ++m)
        if (ComparePaths(mMaterials[m].name, name) == 0 || ComparePaths(mMaterials[m].textureName, name) == 0)
            return static_cast<int>(m);
    return kInvalidMaterial;
}

int WMesh::FindGroupMaterial(const char* name) const
{
    const int group = FindGroup(name);
    // A group without parts has no parts[0] to read, so it is answered like a missing group.
    if (group < 0 || mGroups[static_cast<size_t>(group)].partCount == 0)
        return kInvalidMaterial;
    return mGroups[static_cast<size_t>(group)].parts[0].materialIndex;
}

// Tests the range without CheckMaterial, so a bad index gives null and no assert. The buffer is
// the record's own 64-byte array: text written to it must fit with its terminator, and
// FindMaterial then matches the new name.
char* WMesh::GetMaterialNameBuffer(int material)
{
    return material >= 0 && material < GetMaterialCount() ? mMaterials[static_cast<size_t>(material)].name : nullptr;
}

char* WMesh::GetMaterialTextureNameBuffer(int material)
{
    return material >= 0 && material < GetMaterialCount() ? mMaterials[static_cast<size_t>(material)].textureName
                                                          : nullptr;
}

int WMesh::FindGroup(const char* name) const
{
    for (size_t g = 0; name && g < mGroups.size(); ++g)
        if (ComparePaths(mGroups[g].name, name) == 0)
            return static_cast<int>(g);
    return kInvalidMaterial;
}

// The pivot is ignored. The axis must point to three floats and is copied without being
// normalised.
void WMesh::SetGroupSpin(int group, const float*, const float* axis, float degreesPerSecond)
{
    if (!CheckGroup(group))
        return;
    WMeshGroup& record = mGroups[static_cast<size_t>(group)];
    record.spinActive = true;
    const float identity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // The turn so far is dropped, so a new spin starts from the unturned pose.
    std::memcpy(record.spinRotation, identity, sizeof(identity));
    std::memcpy(record.spinAxis, axis, sizeof(record.spinAxis));
    // Stored in radians: 90 degrees a second becomes about 1.5708.
    record.spinSpeed = degreesPerSecond * kPi / 180.0f;
}

// Both outputs are written without a test, so each must have room for three floats.
void WMesh::GetBounds(float* outMin, float* outMax) const
{
    std::memcpy(outMin, mFile.mBounds.min, sizeof(mFile.mBounds.min));
    std::memcpy(outMax, mFile.mBounds.max, sizeof(mFile.mBounds.max));
}

void WMesh::GetCenter(float* outPoint) const
{
    // A null output is a caller's error here, while GetCenterAndRadius accepts null from callers
    // that want only the radius.
    WASSERT_TEXT(outPoint != nullptr, "center != NULL");
    if (outPoint)
        std::memcpy(outPoint, mFile.mBounds.centre, sizeof(mFile.mBounds.centre));
}

float WMesh::GetCenterAndRadius(float* outCentre) const
{
    if (outCentre)
        std::memcpy(outCentre, mFile.mBounds.centre, sizeof(mFile.mBounds.centre));
    return mFile.mBounds.radius;
}

int WMesh::GetTriangleCount() const
{
    int total = 0;
    // Counts what the file's parts declare, so triangles used by two parts count twice.
    for (const WMeshGroup& group : mGroups)
        for (int p = 0; p < group.partCount; ++p)
            total += group.parts[p].triangleCount;
    return total;
}

WImageSPA* WMesh::GetMaterialImage(int material) const
{
    // Comes from the record's first image slot, which SetMaterialTexture does not change.
    return CheckMaterial(material) ? mMaterials[static_cast<size_t>(material)].images[0].image : nullptr;
}

void WMesh::SetMaterialScroll(int material, float u, float v, bool flag)
{
    if (!CheckMaterial(material))
        return;
    WMeshMaterial& record = mMaterials[static_cast<size_t>(material)];
    // Speeds of 0 and 0 switch scrolling off; the offset reached so far is kept.
    ModelSetScroll(record.scrollSpeed, record.scrollOn, u, v);
    record.stored = flag ? 1 : 0;
}

void WMesh::SetMaterialScrollOffset(int material, float u, float v)
{
    if (!CheckMaterial(material))
        return;
    float whole = 0.0f;
    // The sign and the whole part are dropped: -2.25 is stored as 0.25, and 1.0 as 0.
    mMaterials[static_cast<size_t>(material)].scrollOffset[0] = std::modf(std::fabs(u), &whole);
    mMaterials[static_cast<size_t>(material)].scrollOffset[1] = std::modf(std::fabs(v), &whole);
}

void WMesh::GetMaterialScrollOffset(int material, float* outU, float* outV) const
{
    const bool valid = CheckMaterial(material);
    // The record is indexed only when the check passed; otherwise both outputs become 0. Neither
    // output may be null.
    ModelReadPair(valid ? mMaterials[static_cast<size_t>(material)].scrollOffset : nullptr, valid, outU, outV);
}

void WMesh::GetMaterialScrollSpeed(int material, float* outU, float* outV) const
{
    const bool valid = CheckMaterial(material);
    ModelReadPair(valid ? mMaterials[static_cast<size_t>(material)].scrollSpeed : nullptr, valid, outU, outV);
}

void WMesh::SetAllClamp(int material, int wrapMode)
{
    // The wrap mode is set on the image object itself, so it also affects other materials that
    // hold the same image. Records without an image are skipped.
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
            if (WImageSPA* image = mMaterials[static_cast<size_t>(m)].images[0].image)
                image->SetWrap(wrapMode);
}

int WMesh::GetGroupCount() const
{
    return static_cast<int>(mGroups.size());
}
