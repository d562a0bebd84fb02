/*
 * Turns a .glb image into a drawable model and keeps it moving from frame to frame. Loading takes
 * the groups, adds their materials to gMaterialList and then compiles one display list per group.
 * Update advances spins, scrolls and pulses, and DrawGroup turns that state into matrices and
 * material settings around the group's list. Draw paints opaque groups directly and queues one
 * deferred entry, which returns through DrawSortedPass with mInSortedPass set, so that the
 * translucent groups follow. The modelview and the effect's model matrix are shared with other
 * drawing, so DrawGroup undoes its changes to them.
 */
#include "corvalib/Graphics/WMaglob.h"

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WDeferredDraw.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WModelMaterialState.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/graphics/WModelEffect.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

namespace
{
// Dividing by 256 keeps 128 at exactly 0.5 but does not mirror GetMaterialColor, which multiplies
// by 255: byte 255 comes back from there as 254 (0.99609375 * 255 = 254.004, cut to an integer).
constexpr float kByteScale = 1.0f / 256.0f;

// Draws a model's translucent groups after the layer's objects.
class GlbDeferredGroups : public WDeferredDraw
{
public:
    // Holds a plain pointer, so the model must outlive the queued entry.
    GlbDeferredGroups(WMaglob* model, int group) : mModel(model), mGroup(group) {}
    void GetPosition(float* outPoint) const override
    {
        // One group's centre stands for all the model's translucent groups, since a single entry
        // draws them all.
        std::memcpy(outPoint, mModel->GetGroupCentre(mGroup), 3 * sizeof(float));
    }
    void Draw() override { mModel->DrawSortedPass(); }

private:
    WMaglob* mModel;
    int mGroup;
};

// Rows of four, translation in elements 3, 7 and 11 (WQuat::ToMatrix's layout).
void Multiply4(const float* a, const float* b, float* out)
{
    // out must be neither a nor b: it is written while both are still being read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
}

// model = model · translate(pivot) · rotation · translate(-pivot), as the modelview gets it.
void SpinModelMatrix(float* model, const float* pivot, const float* rotation)
{
    // Read from right to left for a point: pivot to the origin, turn, pivot back. With pivot (2,
    // 0, 0) and half a turn about z, (3, 0, 0) becomes (1, 0, 0), then (-1, 0, 0), then (1, 0, 0).
    float step[16] = {1, 0, 0, pivot[0], 0, 1, 0, pivot[1], 0, 0, 1, pivot[2], 0, 0, 0, 1};
    float product[16];
    Multiply4(model, step, product);
    float turned[16];
    Multiply4(product, rotation, turned);
    step[3] = -pivot[0];
    step[7] = -pivot[1];
    step[11] = -pivot[2];
    // model was read only by the first product, so it can be overwritten now.
    Multiply4(turned, step, model);
}
} // namespace

WMaglob::~WMaglob()
{
    // A zero base means no lists were made. The count must match what BuildDisplayLists reserved,
    // which holds because mGroups keeps its size after loading.
    if (mListBase != 0)
        glDeleteLists(mListBase, static_cast<GLsizei>(mGroups.size()));
}

bool WMaglob::CheckMaterial(int material) const
{
    // -1, the mark of the default material, fails here, so callers that accept it must test for it
    // first.
    const bool ok = material >= 0 && material < static_cast<int>(mMaterials.size());
    WASSERT_TEXT(ok, "materialIndex < mData->numMaterials");
    return ok;
}

bool WMaglob::CheckGroup(int group) const
{
    const bool ok = group >= 0 && group < static_cast<int>(mGroups.size());
    WASSERT_TEXT(ok, "groupIndex >= 0 && groupIndex < mData->numGroups");
    return ok;
}

int WMaglob::LoadFromFile(const char* name, float scale)
{
    return ModelLoadFile(name, ".glb", scale, [this, scale](const void* data, int64_t size, const std::string& fileName) {
        // Textures are looked up beside the model, and the folder keeps its separator: "a/b.glb"
        // gives "a/", "b.glb" gives an empty folder. A backslash counts only in a name without any
        // '/'.
        size_t slash = fileName.find_last_of('/');
        if (slash == std::string::npos)
            slash = fileName.find_last_of('\\');
        const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
        return LoadFromData(data, size, scale, folder.c_str());
    });
}

int WMaglob::LoadFromData(const void* data, int64_t size, float scale, const char* folder)
{
    // Loading again would replace the groups and lose the base of the display lists already made,
    // so it is refused before anything changes.
    if (mLoaded)
    {
        LogAssertFailure("mData == NULL", __FILE__, __LINE__);
        return -1;
    }
    WGlbFile file;
    // No member has been touched yet, so another load may be tried after a refusal.
    if (!file.Read(data, size, folder))
        return -1;
    mGroups = std::move(file.Groups());
    mMaterials.resize(file.Materials().size());
    for (size_t m = 0; m < mMaterials.size(); ++m)
    {
        Material& material = mMaterials[m];
        material.record = file.Materials()[m];
        // Alpha does not count: emission bytes 0, 0, 0, 255 leave the flag as the file had it.
        if (material.record.emission[0] || material.record.emission[1] || material.record.emission[2])
            material.record.flags |= 0x0001;
    }
    // Only the record is filled. The default material is not added to gMaterialList and starts
    // with listIndex 0, so groups without a material begin by drawing with list entry 0.
    mDefaultMaterial.record.textureKind = 1;
    std::memset(mDefaultMaterial.record.diffuse, 255, 4);
    BuildMaterials(folder);

    mGroupExtra.assign(mGroups.size(), GroupExtra());
    mCentres.assign(mGroups.size() * 3, 0.0f);
    for (size_t g = 0; g < mGroups.size(); ++g)
    {
        // The first ordinary vertex replaces both limits. A group without vertices keeps them, and
        // its centre comes out as 0.
        float low[3] = {1000000.0f, 1000000.0f, 1000000.0f};
        float high[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
        for (WGlbVertex& vertex : mGroups[g].vertices)
        {
            for (int k = 0; k < 3; ++k)
            {
                // Scaling must come before the limits are taken and the lists compiled, so that
                // centres, bounds and drawn geometry share the same units.
                if (scale != 1.0f)
                    vertex.position[k] *= scale;
                low[k] = std::min(low[k], vertex.position[k]);
                high[k] = std::max(high[k], vertex.position[k]);
            }
            // A single vertex that is not pure white switches the whole model to vertex colours.
            // The flag has to be set before BuildDisplayLists, because CompileGroupList reads it.
            if (vertex.colour[0] != 255 || vertex.colour[1] != 255 || vertex.colour[2] != 255)
                AddFlags(kFlagVertexColours);
        }
        for (int k = 0; k < 3; ++k)
            mCentres[g * 3 + k] = (low[k] + high[k]) * 0.5f;
    }
    mLoaded = true;
    // A failure to get display lists does not fail the load: the result is still 0, and DrawGroup
    // skips the list call while the base is zero.
    BuildDisplayLists();
    ComputeBounds();
    return 0;
}

void WMaglob::BuildMaterials(const char* folder)
{
    for (Material& material : mMaterials)
    {
        const WGlbMaterialRecord& record = material.record;
        WMaterial built;
        built.SetIndex(-1);
        built.SetFlags(0);
        built.SetDiffuse(record.diffuse[0] * kByteScale, record.diffuse[1] * kByteScale,
                         record.diffuse[2] * kByteScale, record.diffuse[3] * kByteScale);
        built.SetAmbient(1.0f, 1.0f, 1.0f, 1.0f);
        built.SetEmission(record.emission[0] * kByteScale, record.emission[1] * kByteScale,
                          record.emission[2] * kByteScale, record.emission[3] * kByteScale);
        built.SetSpecular(record.specular[0] * kByteScale, record.specular[1] * kByteScale,
                          record.specular[2] * kByteScale, record.specular[3] * kByteScale);
        // OpenGL accepts 0 to 128 here; a stored 0.5 becomes 63.5 and a stored 1.0 becomes 127.
        built.SetShininess(record.shininess * 127.0f);
        built.SetBlend(6, (record.flags & 0x0040) ? 1 : 7);
        if (record.textureKind == 2)
        {
            const std::string name = std::string(folder) + WGlbFile::FieldText(record.texture, sizeof(record.texture));
            built.Layers().emplace_back();
            built.Layers().back().SetTexture(name.c_str(), (record.flags & 0x0006) ? 1 : 2);
            // A layer without an image is dropped again, so the material counts as untextured and
            // GetMaterialImage returns null for it.
            if (!built.Layers().back().GetImage())
                built.Layers().pop_back();
        }
        // This index is the model's only link to its list material; drawing and tinting both go
        // through it.
        material.listIndex = gMaterialList.Add(built);
    }
}

void WMaglob::BuildDisplayLists()
{
    if (mGroups.empty())
        return;
    // The names form one unbroken range, so group g owns list mListBase + g. glGenLists returns 0
    // when it cannot supply the range.
    mListBase = glGenLists(static_cast<GLsizei>(mGroups.size()));
    if (mListBase == 0)
        return;
    for (size_t g = 0; g < mGroups.size(); ++g)
        CompileGroupList(static_cast<int>(g));
}

void WMaglob::CompileGroupList(int g)
{
    // The pointers below are client memory. With a buffer still bound, OpenGL would take them as
    // offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The flag belongs to the model, so a white group is compiled with colours too once another
    // group needs them.
    const bool colours = (GetFlags() & kFlagVertexColours) != 0;
    const WGlbFile::Group& group = mGroups[static_cast<size_t>(g)];
    const auto* base = reinterpret_cast<const uint8_t*>(group.vertices.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(WGlbVertex), base + offsetof(WGlbVertex, uv));
    if (colours)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        // With three components OpenGL takes alpha as 1, so vertex colours carry no transparency.
        glColorPointer(3, GL_UNSIGNED_BYTE, sizeof(WGlbVertex), base + offsetof(WGlbVertex, colour));
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(WGlbVertex), base + offsetof(WGlbVertex, position));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(WGlbVertex), base + offsetof(WGlbVertex, normal));
    // Compiling reads the arrays at once and stores the values, so the list does not depend on the
    // vertex memory afterwards, and later vertex edits show only after RebuildGroup.
    glNewList(mListBase + static_cast<GLuint>(g), GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (uint16_t index : group.indices)
        glArrayElement(index);
    glEnd();
    glEndList();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void WMaglob::RebuildGroup(int group)
{
    // glNewList replaces the contents under the same name, so no new list is needed. The group's
    // centre and the model's bounds stay as they were at load.
    if (CheckGroup(group) && mListBase != 0)
        CompileGroupList(group);
}

void WMaglob::ComputeBounds()
{
    // The limits start inverted, and a model without vertices keeps them that way: minimum 999999,
    // maximum -999999.
    for (int k = 0; k < 3; ++k)
    {
        mBoundsMin[k] = 999999.0f;
        mBoundsMax[k] = -999999.0f;
    }
    for (const WGlbFile::Group& group : mGroups)
        for (const WGlbVertex& vertex : group.vertices)
            for (int k = 0; k < 3; ++k)
            {
                mBoundsMin[k] = std::min(mBoundsMin[k], vertex.position[k]);
                mBoundsMax[k] = std::max(mBoundsMax[k], vertex.position[k]);
            }
}

void WMaglob::Update()
{
    // Switching updates off also stops the base class's Update, not just spins, scrolls and
    // pulses.
    if (!mUpdateEnabled)
        return;
    const float dt = gFrameDeltaSeconds;
    for (GroupExtra& extra : mGroupExtra)
    {
        // A group given speed 0 is not stepped, but spinActive stays set and DrawGroup still
        // applies its rotation.
        if (extra.spinSpeed == 0.0f)
            continue;
        ModelSpinStep(extra.spinRotation, extra.spinAxis, extra.spinSpeed, dt);
        if (GetFlags() & kFlagShadowAfterSpin)
            BuildShadowCasters();
    }
    AdvancePulseAndScroll(dt);
    WGraphic3D::Update();
}

void WMaglob::AdvancePulseAndScroll(float dt)
{
    // The default material lies outside mMaterials, so it neither scrolls nor pulses.
    for (Material& material : mMaterials)
    {
        if (material.scrollOn)
            ModelAdvanceScroll(material.scrollSpeed, material.scrollOffset, dt);
        if (material.pulseOn)
            ModelAdvancePulse(material.pulseRate, material.pulsePhase, dt);
    }
}

bool WMaglob::IsGroupTranslucent(int group) const
{
    // No assertion here: an index out of range simply counts as not translucent.
    if (group < 0 || group >= static_cast<int>(mGroups.size()))
        return false;
    const bool flagged = (mGroups[static_cast<size_t>(group)].record.flags & kGroupTranslucent) != 0;
    // The model flag cancels only the group's own translucent flag. A group with sorted set still
    // goes to the later pass.
    return (flagged && !(GetFlags() & kFlagTranslucentWithOpaque)) || mGroupExtra[static_cast<size_t>(group)].sorted;
}

void WMaglob::Draw()
{
    if (!mLoaded)
    {
        LogAssertFailure("mData != NULL", __FILE__, __LINE__);
        return;
    }
    bool queued = false;
    for (int g = 0; g < static_cast<int>(mGroups.size()); ++g)
    {
        const bool translucent = IsGroupTranslucent(g);
        // The sorted pass must not queue anything, or the entry would keep queueing itself. With
        // group 0 opaque and groups 1 and 2 translucent, the first pass draws 0 and queues one
        // entry at group 1's centre; the sorted pass draws 1 and 2.
        if (mInSortedPass)
        {
            if (translucent)
                DrawGroup(g, false);
        }
        else if (!translucent)
            DrawGroup(g, false);
        else if (!queued)
        {
            WScene::QueueDeferredDraw(new GlbDeferredGroups(this, g));
            queued = true;
        }
    }
}

void WMaglob::DrawSortedPass()
{
    // The flag must be cleared again afterwards, or the next ordinary Draw would leave out the
    // opaque groups.
    mInSortedPass = true;
    Render();
    mInSortedPass = false;
}

const WMaglob::Material& WMaglob::GroupMaterial(int group) const
{
    // The group must be in range, and its material either negative or a valid index into
    // mMaterials; neither is tested here.
    const int material = mGroups[static_cast<size_t>(group)].record.material;
    return material < 0 ? mDefaultMaterial : mMaterials[static_cast<size_t>(material)];
}

void WMaglob::DrawGroup(int group, bool withoutMaterial)
{
    if (!CheckGroup(group))
        return;
    const GroupExtra& extra = mGroupExtra[static_cast<size_t>(group)];
    if (extra.hidden)
        return;
    // The effect's model matrix gets the spin and the bone as the modelview does, and is put
    // back with it: the next group must not be lit as if it turned too.
    const WAnimSet* animation = GetAnimation();
    // While the mixer has no matrices, the group draws as if none were attached.
    const bool onBone = animation && animation->GetSkinMatrices() && animation->GetMatCount() > 0;
    float effectModel[16];
    const bool turnsInEffect = (extra.spinActive || onBone) && gModelEffect.IsPassRunning();
    if (turnsInEffect)
        std::memcpy(effectModel, gModelEffect.GetModelMatrix(), sizeof(effectModel));
    if (extra.spinActive)
    {
        gRenderState->PushModelview();
        // The call made last acts on the vertices first: the pivot goes to the origin, the group
        // turns, and the pivot goes back.
        gRenderState->Translate(extra.spinPivot[0], extra.spinPivot[1], extra.spinPivot[2], false);
        float rotation[16];
        WQuat::ToMatrix(extra.spinRotation, rotation);
        gRenderState->MultMatrix(rotation);
        gRenderState->Translate(-extra.spinPivot[0], -extra.spinPivot[1], -extra.spinPivot[2], false);
        if (turnsInEffect)
            SpinModelMatrix(gModelEffect.GetModelMatrix(), extra.spinPivot, rotation);
    }
    // A group follows its bone's skinning matrix (bone 0 for a bone past the mixer's).
    if (onBone)
    {
        const int bone = extra.bone < animation->GetMatCount() && extra.bone >= 0 ? extra.bone : 0;
        // Each matrix is 16 floats, so bone 3 starts at float 48. With 20 matrices, bones 20 and
        // -1 both read matrix 0.
        const float* skin = animation->GetSkinMatrices() + 16 * bone;
        gRenderState->PushModelview();
        // Multiplied after the spin, so a vertex is moved by its bone first and spun second.
        gRenderState->MultMatrix(skin);
        if (turnsInEffect)
        {
            float model[16];
            std::memcpy(model, gModelEffect.GetModelMatrix(), sizeof(model));
            Multiply4(model, skin, gModelEffect.GetModelMatrix());
        }
    }
    const Material& material = GroupMaterial(group);
    // The tint must reach the list before Apply below. Tinting can give the material a new
    // listIndex, and since material is a reference, Apply uses the new one.
    if (material.pulseOn)
        SetMaterialDiffuse(mGroups[static_cast<size_t>(group)].record.material,
                           ModelPulseColour(material.pulsePhase, material.pulseA, material.pulseB));
    if (!withoutMaterial)
    {
        // While this is on, the current colour, including vertex colours stored in the list, feeds
        // the lit material.
        glEnable(GL_COLOR_MATERIAL);
        gMaterialList.At(material.listIndex).Apply();
    }
    if (material.scrollOn)
    {
        // The offset goes into the texture matrix, so scrolling never needs the display list
        // compiled again.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslatef(material.scrollOffset[0], material.scrollOffset[1], 0.0f);
        glMatrixMode(GL_MODELVIEW);
    }
    // Bump mapping needs tangent data no loader builds: bump-mapped models draw unbumped.
    if (gModelEffect.IsPassRunning())
        gModelEffect.SetDrawMatrices();
    if (mListBase != 0)
        glCallList(mListBase + static_cast<GLuint>(group));
    gRenderer->AddTrianglesDrawn(mGroups[static_cast<size_t>(group)].record.triangleCount);
    if (!withoutMaterial)
        glDisable(GL_COLOR_MATERIAL);
    // Back to identity, or the next group drawn would be shifted as well.
    if (material.scrollOn)
    {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    // Popped in the reverse order of the pushes and under the same conditions, which keeps the
    // matrix stack balanced.
    if (onBone)
        gRenderState->PopModelview();
    if (extra.spinActive)
        gRenderState->PopModelview();
    if (turnsInEffect && gModelEffect.IsPassRunning())
        std::memcpy(gModelEffect.GetModelMatrix(), effectModel, sizeof(effectModel));
}

void WMaglob::DrawGroupByIndex(int group, int)
{
    // Hidden groups stay undrawn here too, and spin, bone and scroll still apply.
    DrawGroup(group, true);
}

void WMaglob::BuildShadowCasters()
{
    WShadowVolume& volume = GetShadowVolume();
    volume.Empty();
    WGraphic3D* source = GetSourceGraphic();
    // With a source graphic, geometry comes from the source but position and orientation from this
    // model. A source of another class gives null, and the volume stays empty.
    auto* data = source ? dynamic_cast<WMaglob*>(source) : this;
    if (!data)
        return;
    for (size_t g = 0; g < data->mGroups.size(); ++g)
    {
        const WGlbFile::Group& group = data->mGroups[g];
        // Spin is this model's own state, while hidden is read from the source. This model may
        // hold fewer groups than the source, hence the size test.
        const float spin = g < mGroupExtra.size() ? mGroupExtra[g].spinSpeed : 0.0f;
        if (spin != 0.0f || data->mGroupExtra[g].hidden || (group.record.flags & kGroupNoShadow))
            continue;
        WShadowCaster caster;
        caster.position = GetPositionRef();
        caster.rotation = &GetOrientationRef();
        // The caster points into the group's own arrays instead of copying them; vertexSize is the
        // step from one vertex to the next.
        caster.indices = group.indices.data();
        caster.indexCount = static_cast<int>(group.indices.size());
        caster.vertices = group.vertices.data();
        caster.vertexCount = static_cast<int>(group.vertices.size());
        caster.vertexSize = sizeof(WGlbVertex);
        volume.BuildVolume(caster);
    }
}
