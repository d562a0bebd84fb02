// The model's group and material operations.

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WModelMaterialState.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;
} // namespace

const float* WMaglob::GetGroupCentre(int group) const
{
    // Static, so the pointer handed out for a bad group stays valid and always leads to three
    // readable floats.
    static const float kOrigin[3] = {};
    // The centres are computed once at load; neither SetGroupVertex nor RebuildGroup moves them.
    return CheckGroup(group) ? &mCentres[static_cast<size_t>(group) * 3] : kOrigin;
}

const WMaglob::Material* WMaglob::GetMaterial(int material) const
{
    // -1 gives null here, not the default material.
    return CheckMaterial(material) ? &mMaterials[static_cast<size_t>(material)] : nullptr;
}

const WMaglob::GroupExtra* WMaglob::GetGroupExtra(int group) const
{
    return CheckGroup(group) ? &mGroupExtra[static_cast<size_t>(group)] : nullptr;
}

uint16_t WMaglob::GetGroupFlagBits(int group) const
{
    return CheckGroup(group) ? mGroups[static_cast<size_t>(group)].record.flags : 0;
}

std::string WMaglob::GetGroupName(int group) const
{
    if (!CheckGroup(group))
        return {};
    const WGlbGroupRecord& record = mGroups[static_cast<size_t>(group)].record;
    return WGlbFile::FieldText(record.name, sizeof(record.name));
}

int WMaglob::GetGroupMaterialIndex(int group) const
{
    return CheckGroup(group) ? mGroups[static_cast<size_t>(group)].record.material : -1;
}

WMaterial* WMaglob::GetGroupWMaterial(int group, int)
{
    // There is always something to refer to: a bad group gets list entry 0.
    if (!CheckGroup(group))
        return &gMaterialList.At(0);
    return &gMaterialList.At(GroupMaterial(group).listIndex);
}

bool WMaglob::IsGroupVisible(int group) const
{
    // The range check must stay first, since it guards the index at the end. The model's own
    // visibility and the group's hidden mark both count.
    return CheckGroup(group) && IsVisible() && !mGroupExtra[static_cast<size_t>(group)].hidden;
}

int WMaglob::GetGroupVertexCount(int group) const
{
    return CheckGroup(group) ? static_cast<int>(mGroups[static_cast<size_t>(group)].vertices.size()) : 0;
}

void WMaglob::GetGroupVertex(int group, int index, float* outPoint) const
{
    // Cleared first, so a bad group or index yields (0, 0, 0) instead of leaving the caller's
    // values.
    std::memset(outPoint, 0, 3 * sizeof(float));
    if (CheckGroup(group) && index >= 0 && index < GetGroupVertexCount(group))
        std::memcpy(outPoint, mGroups[static_cast<size_t>(group)].vertices[static_cast<size_t>(index)].position,
                    3 * sizeof(float));
}

void WMaglob::SetGroupVertex(int group, int index, const float* point)
{
    // GetGroupVertex and FarthestVertex see the new position at once, while the group's centre and
    // the model's bounds keep their load-time values. A bad group or index changes nothing.
    if (CheckGroup(group) && index >= 0 && index < GetGroupVertexCount(group))
        std::memcpy(mGroups[static_cast<size_t>(group)].vertices[static_cast<size_t>(index)].position, point,
                    3 * sizeof(float));
}

void WMaglob::SetUpdateEnabled(bool enabled)
{
    mUpdateEnabled = enabled;
}

void WMaglob::SetListColour(int material, const WColorF& colour, bool emission)
{
    // Callers have already checked the index; any negative one lands on the default material.
    Material& record = material < 0 ? mDefaultMaterial : mMaterials[static_cast<size_t>(material)];
    // The tint goes to the list material only, so the model's copy of the file record keeps its
    // old colour bytes.
    ModelTintListMaterial(record.listIndex, colour, emission);
}

void WMaglob::SetMaterialDiffuse(int material, const WColorF& colour)
{
    // -1 is the default material of groups without one.
    if (material == -1 || CheckMaterial(material))
        SetListColour(material, colour, false);
}

void WMaglob::SetGroupDiffuse(const WColorF& colour, int group, int)
{
    // A group without a material passes -1 on, which tints the default material and with it every
    // other group that has none.
    if (CheckGroup(group))
        SetMaterialDiffuse(mGroups[static_cast<size_t>(group)].record.material, colour);
}

void WMaglob::SetMaterialEmission(int material, const WColorF& colour)
{
    if (material == -1 || CheckMaterial(material))
        SetListColour(material, colour, true);
}

void WMaglob::SetGroupEmission(const WColorF& colour, int group, int)
{
    if (CheckGroup(group))
        SetMaterialEmission(mGroups[static_cast<size_t>(group)].record.material, colour);
}

void WMaglob::SetMaterialPulse(int material, uint32_t colourA, uint32_t colourB, float rate)
{
    // One loop serves both forms: -1 matches every material of the file, though not the default
    // one, and any other value at most one.
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
    {
        if (material != -1 && m != material)
            continue;
        ModelStartPulse(mMaterials[static_cast<size_t>(m)], colourA, colourB, rate);
    }
    // An index out of range matched nothing above, so this call is only there to report it; -1 is
    // valid and must not be reported.
    if (material != -1)
        CheckMaterial(material);
}

bool WMaglob::GetMaterialDiffuse(int material, WColorF& outColour) const
{
    // Unlike the setter, this refuses -1, and outColour is left as it was.
    if (!CheckMaterial(material))
        return false;
    // Read from the list, so the result includes tints and the pulse colour last drawn.
    outColour = ModelListDiffuse(mMaterials[static_cast<size_t>(material)].listIndex);
    return true;
}

void WMaglob::GetMaterialColor(int material, uint32_t* outColour) const
{
    *outColour = 0;
    if (!CheckMaterial(material))
        return;
    // Alpha ends up in the lowest byte: red 1, green 0, blue 0 and alpha 0.5 give 0x0000FF7F.
    const float* diffuse = gMaterialList.At(mMaterials[static_cast<size_t>(material)].listIndex).GetDiffuse();
    // A tint may hold any float: each channel is kept to a byte before it is converted.
    const auto byte = [](float value) {
        // 0.5 gives 127.5 and is cut to 127, and 2.0 is held at 255. Negative values and NaN fail
        // the comparison and give 0; converting them directly would be undefined.
        const float scaled = value * 255.0f;
        return scaled >= 0.0f ? static_cast<uint32_t>(std::min(scaled, 255.0f)) : 0u;
    };
    *outColour = byte(diffuse[3]) | byte(diffuse[0]) << 8 | byte(diffuse[1]) << 16 | byte(diffuse[2]) << 24;
}

void WMaglob::SetMaterialTexture(int material, WImageSPA* image, int frame, bool owned)
{
    if (!CheckMaterial(material))
        return;
    // The list entry is changed in place, so any other user of the same entry shows the new
    // texture too.
    WMaterial& target = gMaterialList.At(mMaterials[static_cast<size_t>(material)].listIndex);
    // Exactly one layer remains: a missing one is created and further ones are dropped, which
    // makes index 0 valid below.
    target.Layers().resize(1);
    target.Layers()[0].SetImage(image, owned);
    target.Layers()[0].SetFrame(frame);
}

void WMaglob::SetMaterialFlag(int material, uint8_t flag)
{
    // -1 sets every material; an index out of range changes nothing and is not reported.
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
            mMaterials[static_cast<size_t>(m)].flagByte = flag;
}

int WMaglob::GetMaterialCount() const
{
    return static_cast<int>(mMaterials.size());
}

int WMaglob::FindMaterial(const char* name) const
{
    // The first match wins. The name compared is the one in the file's record, without the folder,
    // and SetMaterialTexture does not change it. A null name finds nothing.
    for (size_t m = 0; name && m < mMaterials.size(); ++m)
    {
        const WGlbMaterialRecord& record = mMaterials[m].record;
        if (ComparePaths(WGlbFile::FieldText(record.texture, sizeof(record.texture)), name) == 0)
            return static_cast<int>(m);
    }
    return kInvalidMaterial;
}

int WMaglob::FindGroupMaterial(const char* name) const
{
    // The name is the group's, but the result is that group's material, which is negative for a
    // group on the default material.
    for (const WGlbFile::Group& group : mGroups)
        if (name && ComparePaths(WGlbFile::FieldText(group.record.name, sizeof(group.record.name)), name) == 0)
            return group.record.material;
    return kInvalidMaterial;
}

int WMaglob::FindGroup(const char* name) const
{
    // With duplicate names the lowest index is returned; a null name skips the loop.
    for (size_t g = 0; name && g < mGroups.size(); ++g)
        if (WGlbFile::FieldText(mGroups[g].record.name, sizeof(mGroups[g].record.name)) == name)
            return static_cast<int>(g);
    return kInvalidMaterial;
}

void WMaglob::SetGroupSpin(int group, const float* pivot, const float* axis, float degreesPerSecond)
{
    if (!CheckGroup(group))
        return;
    GroupExtra& extra = mGroupExtra[static_cast<size_t>(group)];
    extra.spinActive = true;
    // The turn starts afresh, so a new spin on a group already turning drops the angle reached so
    // far.
    extra.spinRotation = WQuat();
    std::memcpy(extra.spinPivot, pivot, sizeof(extra.spinPivot));
    std::memcpy(extra.spinAxis, axis, sizeof(extra.spinAxis));
    // 90 degrees a second is stored as about 1.5708. Any speed other than 0 also takes the group
    // out of the shadow casters.
    extra.spinSpeed = degreesPerSecond * kPi / 180.0f;
}

void WMaglob::GetGroupOrigin(int group, float* outPoint, WQuat* outRotation) const
{
    // The base class fills the outputs first, and for a bad group its answer stands.
    WGraphic3D::GetGroupOrigin(group, outPoint, outRotation);
    if (!CheckGroup(group))
        return;
    const WGlbGroupRecord& record = mGroups[static_cast<size_t>(group)].record;
    // The values are the file's own; the current spin and bone are not included. outPoint must not
    // be null.
    std::memcpy(outPoint, record.origin, sizeof(record.origin));
    // Copied as raw memory, so the record's rotation must keep the size and component order of
    // WQuat.
    if (outRotation)
        std::memcpy(outRotation, record.rotation, sizeof(record.rotation));
}

void WMaglob::SetGroupSorted(int group, uint8_t sorted)
{
    // Nonzero forces the group into the sorted pass even without its translucent flag; 0 leaves
    // the choice to the flags again.
    if (CheckGroup(group))
        mGroupExtra[static_cast<size_t>(group)].sorted = sorted != 0;
}

void WMaglob::SetGroupFlags(int group, uint32_t bits)
{
    // The flags hold 16 bits and higher ones are cut off: 0x10002 sets just 0x0002.
    for (int g = 0; g < static_cast<int>(mGroups.size()); ++g)
        if (group == -1 || g == group)
            mGroups[static_cast<size_t>(g)].record.flags |= static_cast<uint16_t>(bits);
}

void WMaglob::ClearGroupFlags(int group, uint32_t bits)
{
    // Clearing 0x0002 keeps the bits of 0xFFFD. Translucency follows at the next Draw, but
    // kGroupNoShadow counts only when BuildShadowCasters runs again.
    for (int g = 0; g < static_cast<int>(mGroups.size()); ++g)
        if (group == -1 || g == group)
            mGroups[static_cast<size_t>(g)].record.flags &= static_cast<uint16_t>(~bits);
}

void WMaglob::GetBounds(float* outMin, float* outMax) const
{
    std::memcpy(outMin, mBoundsMin, sizeof(mBoundsMin));
    std::memcpy(outMax, mBoundsMax, sizeof(mBoundsMax));
}

void WMaglob::FarthestVertex(float* outPoint, const float* origin) const
{
    static const float kOrigin[3] = {};
    const float* from = origin ? origin : kOrigin;
    std::memset(outPoint, 0, 3 * sizeof(float));
    // Below any squared distance, so the first vertex is taken even when it lies on the origin
    // itself. Without vertices outPoint stays zero.
    float best = -1.0f;
    for (const WGlbFile::Group& group : mGroups)
        for (const WGlbVertex& vertex : group.vertices)
        {
            const float d[3] = {vertex.position[0] - from[0], vertex.position[1] - from[1], vertex.position[2] - from[2]};
            // Squares are enough for comparing: from (0, 0, 0), (3, 4, 0) gives 25 and beats (0,
            // 0, 4) with 16. On a tie the earlier vertex stays.
            const float distance = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (distance > best)
            {
                best = distance;
                std::memcpy(outPoint, vertex.position, 3 * sizeof(float));
            }
        }
}

int WMaglob::GetTriangleCount() const
{
    int total = 0;
    // Taken from the file's records, hidden groups included.
    for (const WGlbFile::Group& group : mGroups)
        total += group.record.triangleCount;
    return total;
}

void WMaglob::BindGroupsToAnimation()
{
    const WAnimSet* animation = GetAnimation();
    const WSkeleton* skeleton = animation ? animation->GetSkeleton() : nullptr;
    // The animation must be attached before this call; without a skeleton, earlier bindings stay
    // as they are.
    if (!skeleton)
        return;
    for (size_t g = 0; g < mGroups.size(); ++g)
    {
        const std::string name = WGlbFile::FieldText(mGroups[g].record.name, sizeof(mGroups[g].record.name));
        // Reset first, so a group whose name matches no bone follows bone 0 and not its earlier
        // one.
        mGroupExtra[g].bone = 0;
        for (int b = 0; b < skeleton->GetBoneCount(); ++b)
            if (ComparePaths(skeleton->GetBone(b).name, name) == 0)
            {
                // Stopping here lets the lowest bone index win when names repeat.
                mGroupExtra[g].bone = b;
                break;
            }
    }
}

int WMaglob::GetFirstGroupMaterial() const
{
    return CheckGroup(0) ? mGroups[0].record.material : kInvalidMaterial;
}

WImageSPA* WMaglob::GetMaterialImage(int material) const
{
    if (!CheckMaterial(material))
        return nullptr;
    const WMaterial& list = gMaterialList.At(mMaterials[static_cast<size_t>(material)].listIndex);
    // Null has two sources: no layer at all, or a first layer without an image.
    return list.Layers().empty() ? nullptr : list.Layers()[0].GetImage();
}

void WMaglob::SetMaterialScroll(int material, float u, float v, bool flag)
{
    if (!CheckMaterial(material))
        return;
    Material& record = mMaterials[static_cast<size_t>(material)];
    // The offset is not passed, so a new speed carries on from the present position.
    ModelSetScroll(record.scrollSpeed, record.scrollOn, u, v);
    record.scrollByte = flag ? 1 : 0;
}

void WMaglob::SetMaterialScrollOffset(int material, float u, float v)
{
    if (!CheckMaterial(material))
        return;
    // DrawGroup applies the offset only while scrollOn is set, so on a material that does not
    // scroll it is stored without showing.
    mMaterials[static_cast<size_t>(material)].scrollOffset[0] = u;
    mMaterials[static_cast<size_t>(material)].scrollOffset[1] = v;
}

void WMaglob::GetMaterialScrollOffset(int material, float* outU, float* outV) const
{
    const bool valid = CheckMaterial(material);
    // The element is picked only after the check, because indexing mMaterials out of range would
    // already be undefined.
    ModelReadPair(valid ? mMaterials[static_cast<size_t>(material)].scrollOffset : nullptr, valid, outU, outV);
}

void WMaglob::GetMaterialScrollSpeed(int material, float* outU, float* outV) const
{
    const bool valid = CheckMaterial(material);
    ModelReadPair(valid ? mMaterials[static_cast<size_t>(material)].scrollSpeed : nullptr, valid, outU, outV);
}

void WMaglob::SetAllClamp(int material, int wrapMode)
{
    // The wrap mode belongs to the image, so other materials using the same image change too.
    // Materials without one are passed over.
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
            if (WImageSPA* image = GetMaterialImage(m))
                image->SetWrap(wrapMode);
}

void WMaglob::SetGroupVisible(int group, bool visible)
{
    // DrawGroup tests this on each call, so no list is rebuilt. A shadow volume already built
    // keeps the group until BuildShadowCasters runs again.
    if (CheckGroup(group))
        mGroupExtra[static_cast<size_t>(group)].hidden = !visible;
}

int WMaglob::GetGroupCount() const
{
    return static_cast<int>(mGroups.size());
}

void WMaglob::SetMaterialColorBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
        {
            // Drawing uses the list material, so these bytes do not alter what is seen;
            // SetMaterialDiffuse does that.
            uint8_t* diffuse = mMaterials[static_cast<size_t>(m)].record.diffuse;
            diffuse[0] = red;
            diffuse[1] = green;
            diffuse[2] = blue;
            diffuse[3] = alpha;
        }
}

void WMaglob::SetMaterialEmissionBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if (material == -1 || m == material)
        {
            WGlbMaterialRecord& record = mMaterials[static_cast<size_t>(m)].record;
            record.emission[0] = red;
            record.emission[1] = green;
            record.emission[2] = blue;
            record.emission[3] = alpha;
            // Set even when all the bytes are 0, whereas loading sets it only for a red, green or
            // blue above 0.
            record.flags |= 0x0001;
        }
}
