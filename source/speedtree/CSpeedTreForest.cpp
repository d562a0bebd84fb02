/*
 * Loads a set of tree types, places their instances, and draws the ones in view as branches,
 * leaves, fronds and billboards. Load reads the wind first, then the models, then the instances;
 * InitGraphics packs the geometry of all models into shared buffers and loads the textures and the
 * effect. Per frame, SetCamera culls and stores the view, AdvanceWind moves the wind using the
 * direction SetCamera stored, and Draw walks the cull engine's visible instances model by model.
 * The camera kept by CSpeedTreeRT and the ground object are shared by all live forests. Fog and
 * LOD limits should be set before Load, which bakes them in.
 */
#include "source/speedtree/CSpeedTreForest.h"

#include "corvalib/Debug/WLog.h"
#include "platform/cg/CgRuntime.h"
#include "source/graphics/CGround.h"
#include "source/graphics/IdvGLState.h"
#include "source/graphics/IdvReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{
// The largest finite float. Bounds start inverted, minimum at +kLargest and maximum at -kLargest,
// so the first point compared replaces both.
constexpr float kLargest = 3.4028235e38f;
constexpr float kTwoPi = 6.2831853f;
// Divides an angle in degrees to give radians: 90 / 57.29578 is about 1.5708.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr int kCullRows = 50;
constexpr int kCullColumns = 50;
constexpr int kBillboardAlpha = 84;
// Value text for the macros in LoadEffect that carry no number of their own.
constexpr const char* kAnyValue = "Doesn't matter";

// Counts constructed forests and decides the lifetime of gSharedGround. Both are plain globals
// without a lock, so forests must be created and destroyed on one thread.
int gLiveForests = 0;
CGround* gSharedGround = nullptr;

// Tests by opening the file, so a path that exists but cannot be read counts as missing. An empty
// path gives false without touching the disk.
bool FileReadable(const std::string& path)
{
    return !path.empty() && std::ifstream(path, std::ios::binary).good();
}
} // namespace

// Handles to the effect's parameters, filled by BindConstants once the effect has loaded. Defined
// here so that the header needs only a forward declaration; the destructor must therefore stay in
// this file, where the type is complete.
struct CSpeedTreForest::SConstants
{
    // In the two-element members both handles are looked up under the same parameter name. For the
    // leaf members index 0 is used for cards and 1 for meshes; for the billboard members the index
    // is the billboard pass.
    CIdvConstant mModelViewProj, mTreePos, mTreeRotationTrig, mTreeScale, mWindMatrices, mWindMatrixOffset;
    CIdvConstant mLightDir, mLightDiffuse[2], mMaterialAmbient, mMaterialDiffuse, mAmbientScale, mDiffuseScale;
    CIdvConstant mSelfShadowMap, mCompositeDiffuseLeafMap, mCompositeNormalLeafMap, mCameraAngles;
    CIdvConstant mCameraAzimuthTrig, mSelfShadowMotion, mFogColor, mFogParams, mBranchDiffuseMap;
    CIdvConstant mBranchNormalMap, mLeafAngles[2], mLeafAngleScalars[2], mLeafLightingAdjust, m360TexCoords;
    CIdvConstant mBillboardDiffuseMap, mBillboardLightAdjust, mSpecialAzimuth[2], mBBNormals[2], mBBBinormals[2];
    CIdvConstant mBBTangents[2], mOverlayColor;
};

int CSpeedTreForest::GetLiveCount()
{
    return gLiveForests;
}

// Null while no forest is alive. The pointer is not owned by the caller and dies with the last
// forest.
const CGround* CSpeedTreForest::GetSharedGround()
{
    return gSharedGround;
}

CSpeedTreForest::CSpeedTreForest()
    : mConstants(std::make_unique<SConstants>())
{
    for (int i = 0; i < 3; ++i)
    {
        mBounds[i] = kLargest;
        mBounds[3 + i] = -kLargest;
    }
    // The first live forest creates the ground and later ones share it. It has no vertices until a
    // forest reaches InitGraphics.
    if (gLiveForests++ == 0)
        gSharedGround = new CGround();
}

CSpeedTreForest::~CSpeedTreForest()
{
    // The pointer is cleared after the delete so that GetSharedGround returns null and a forest
    // made later starts with a new ground.
    if (--gLiveForests == 0)
    {
        delete gSharedGround;
        gSharedGround = nullptr;
    }
}

// Only forwards to the cull engine and does not call Cull. SetCamera renews the visible set, and
// with unchanged matrices it does so only when forced.
void CSpeedTreForest::SetProjection(float aspect, float fieldOfView, float nearDistance, float farDistance)
{
    mCullEngine.SetProjection(aspect, fieldOfView, nearDistance, farDistance);
}

// The distances and colour are sent to the effect at each Draw, but whether fog is compiled in at
// all is settled in LoadEffect: a start or end of -1 at that moment leaves USE_FOG out, and a
// later call cannot bring it back. The shared ground takes these values just once, at its Init.
void CSpeedTreForest::SetFog(float start, float end, const float* colour4)
{
    mFogStart = start;
    mFogEnd = end;
    std::copy(colour4, colour4 + 4, mFogColour);
}

// Copies the values, so the caller's arrays may go away. The next Draw picks them up; nothing
// needs to be reloaded.
void CSpeedTreForest::SetLighting(const float* direction3, const float* colour3, float lightScale)
{
    std::copy(direction3, direction3 + 3, mLightDirection);
    std::copy(colour3, colour3 + 3, mLightColour);
    mLightScale = lightScale;
}

// Load hands these limits to each model as it loads. A call after Load leaves the models already
// loaded unchanged.
void CSpeedTreForest::SetModelLodLimits(float nearDistance, float farDistance)
{
    mModelLodNear = nearDistance;
    mModelLodFar = farDistance;
}

// Returns false when no type is given or none loads. A failure to load the effect still returns
// true: mGraphicsReady stays false and Draw does nothing. Types that fail are skipped together
// with their instances, so the result does not tell whether everything loaded.
bool CSpeedTreForest::Load(const STreeTypeRecord* types, int typeCount, const STreeInstanceRecord* instances,
                           int instanceCount, const float* box6)
{
    if (!types || typeCount <= 0)
    {
        LogMessage("No SPT files loaded\n");
        return false;
    }
    // The folder of the first type serves the whole forest: the default wind file, the composite
    // textures and the shared ground are looked up there, even if other types lie elsewhere.
    const std::string folder = ExtractDirectory(types[0].mFileName);

    const std::string windPath = mWindFileName.empty() ? folder + "SpeedWind.ini" : mWindFileName;
    // The wind comes before the models because each model's Load needs the number of wind
    // matrices. A missing wind file only gives a warning, and the arrays below are sized from
    // whatever counts mWind then reports.
    if (mWind.Load(windPath.c_str()))
        LogMessage("[%s] speedwind file successfully loaded\n", windPath.c_str());
    else
        ReportWarning("Failed to load SpeedWind file: [%s]", windPath.c_str());
    mWindMatrices.assign(static_cast<size_t>(mWind.GetNumWindMatrices()), nullptr);
    mLeafAngles1.assign(static_cast<size_t>(mWind.GetNumLeafAngles()), 0.0f);
    mLeafAngles2.assign(static_cast<size_t>(mWind.GetNumLeafAngles()), 0.0f);
    // Four floats for each leaf angle, the layout UploadLeafAngles fills.
    mLeafAngleUpload.assign(static_cast<size_t>(mWind.GetNumLeafAngles()) * 4, 0.0f);
    mWind.SetQuantities(0.2f, 1.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < mWindMatrices.size(); ++i)
        mWindMatrices[i] = mWind.GetWindMatrix(static_cast<int>(i));

    // Instances follow their type: the model of each type, or -1 for a type that failed.
    std::vector<int> modelOfType(static_cast<size_t>(typeCount), -1);
    for (int t = 0; t < typeCount; ++t)
    {
        auto model = std::make_unique<CSpeedTreeWrapper>();
        std::string error;
        if (!model->Load(error, types[t].mFileName, mWind.GetNumWindMatrices(), types[t].mSeed, types[t].mSize,
                         types[t].mSizeVariance))
        {
            LogMessage("SPT load failure - %s\n", error.c_str());
            continue;
        }
        model->SetLodLimits(mModelLodNear, mModelLodFar);
        // The key is the model's index in mModels, read before the push. Failed types leave no
        // gap: if type 1 of three fails, types 0 and 2 get keys 0 and 1, and modelOfType holds 0,
        // -1, 1. The draw loops hand this key to the cull engine to ask for a model's instances.
        model->SetModelKey(static_cast<int>(mModels.size()));
        modelOfType[static_cast<size_t>(t)] = static_cast<int>(mModels.size());
        mModels.push_back(std::move(model));
    }
    if (mModels.empty())
    {
        LogMessage("No SPT files loaded\n");
        return false;
    }

    mInstances.clear();
    mInstances.reserve(static_cast<size_t>(std::max(0, instanceCount)));
    int dropped = 0;
    for (int n = 0; n < instanceCount && instances; ++n)
    {
        const STreeInstanceRecord& record = instances[n];
        // The type comes from the caller's data and is about to index modelOfType, so it is
        // range-checked first. A bad record is logged and skipped, and the rest still load.
        if (record.mType < 0 || record.mType >= typeCount)
        {
            LogMessage("Forest: tree instance %d names type %d of %d; refused\n", n, record.mType, typeCount);
            continue;
        }
        const int modelIndex = modelOfType[static_cast<size_t>(record.mType)];
        if (modelIndex < 0)
        {
            ++dropped;
            continue;
        }
        CSpeedTreeWrapper& model = *mModels[static_cast<size_t>(modelIndex)];
        float box[6];
        model.GetBoundingBox(box);
        SForestInstance& instance = mInstances.emplace_back();
        // A raw pointer, which stays valid as mModels grows because the vector holds unique_ptrs
        // and the models themselves do not move.
        instance.mModel = &model;
        instance.mScale = record.mScale;
        instance.mPosition[0] = record.mX;
        instance.mPosition[1] = record.mY;
        instance.mPosition[2] = record.mZ;
        // World height of the middle of the scaled tree. With the ground at 100, a box from 0 to
        // 20 and a scale of 1.5, this is 100 + 20 * 1.5 * 0.5 = 115.
        instance.mCentreHeight = record.mZ + (box[2] + box[5]) * record.mScale * 0.5f;
        instance.SetRotation(record.mRotation);
        // A whole number that shifts which wind matrices the tree uses, so that neighbours do not
        // sway in step. Adding 1.0 makes the divisor a double; adding an int 1 to RAND_MAX could
        // overflow. A draw of 0.37 gives 3.
        instance.mWindOffset = std::trunc(10.0f * static_cast<float>(std::rand() / (RAND_MAX + 1.0)));
        const float base[3] = {record.mX, record.mY, record.mZ};
        const float top[3] = {record.mX, record.mY, record.mZ + box[5]};
        for (const float* p : {base, top})
            for (int a = 0; a < 3; ++a)
            {
                mBounds[a] = std::min(mBounds[a], p[a]);
                mBounds[3 + a] = std::max(mBounds[3 + a], p[a]);
            }
    }
    if (dropped > 0)
        LogMessage("Forest: %d tree instances of types that did not load dropped\n", dropped);

    if (!InitGraphics(folder))
        return true;
    // Stands in when the caller passes no box: an inverted box, which contains no point.
    const float empty[6] = {kLargest, kLargest, kLargest, -kLargest, -kLargest, -kLargest};
    if (!mInstances.empty())
        mCullEngine.Init(mInstances.data(), static_cast<int>(mInstances.size()), static_cast<int>(mModels.size()),
                         kCullRows, kCullColumns, box6 ? box6 : empty);
    return true;
}

// Each geometry kind goes through the same steps: every model appends to one shared buffer, then
// the buffer is finished once, and only if some model has that kind. The models' own copies are
// deleted along the way. The order matters, since the effect's macros depend on the billboard
// coordinates gathered here.
bool CSpeedTreForest::InitGraphics(const std::string& folder)
{
    bool any = false;
    for (auto& model : mModels)
    {
        model->SetupBranchGeometry(mBranchBuffer, mWind);
        model->DeleteBranchGeometry();
        // Asked after the geometry has been deleted, and again by DrawStrips on every frame, so
        // HasBranches must not depend on the deleted data. The same holds for the fronds and
        // leaves below.
        any = any || model->HasBranches();
    }
    if (any)
    {
        mBranchBuffer.FinishVertices();
        mBranchBuffer.FinishIndices(2);
    }
    any = false;
    for (auto& model : mModels)
    {
        model->SetupFrondGeometry(mFrondBuffer, mWind);
        model->DeleteFrondGeometry();
        any = any || model->HasFronds();
    }
    if (any)
    {
        mFrondBuffer.FinishVertices();
        mFrondBuffer.FinishIndices(2);
    }
    any = false;
    for (auto& model : mModels)
    {
        model->SetupLeafGeometry(mLeafCardBuffer, mWind);
        any = any || model->HasLeafCards();
    }
    if (any)
        mLeafCardBuffer.FinishVertices();
    any = false;
    for (auto& model : mModels)
    {
        model->SetupLeafMeshGeometry(mLeafMeshBuffer, mWind);
        // Leaf geometry is deleted only here, after the card loop and this model's mesh setup have
        // both had it.
        model->DeleteLeafGeometry();
        any = any || model->HasLeafMeshes();
    }
    if (any)
    {
        mLeafMeshBuffer.FinishVertices();
        mLeafMeshBuffer.FinishIndices(2);
    }
    int images = 0;
    for (auto& model : mModels)
    {
        // Each model receives the index of its first image in the combined list. Models with 1, 8
        // and 1 images get 0, 1 and 9. The loop that joins m360TexCoords must visit the models in
        // the same order, or the indices would point at another model's images.
        model->SetupBillboards(images);
        images += model->GetBillboardImageCount();
    }
    for (auto& model : mModels)
        model->DeleteTransientData();
    m360TexCoords.clear();
    for (auto& model : mModels)
        m360TexCoords.insert(m360TexCoords.end(), model->GetBillboardTexCoords().begin(),
                             model->GetBillboardTexCoords().end());

    LoadCompositeTextures(folder);
    // Only the first forest to get here initialises the shared ground. Later forests keep that
    // ground with its folder, shader and fog.
    if (gSharedGround && !gSharedGround->HasVertices())
        gSharedGround->Init(folder, mGroundShaderPath, mFogStart, mFogEnd, mFogColour);
    mGraphicsReady = LoadEffect();
    return mGraphicsReady;
}

// The leaf, billboard and self-shadow maps are single textures for the whole forest. For each kind
// the first readable file named by a model wins; a later model naming a different file gets a
// warning and is drawn with the winner.
void CSpeedTreForest::LoadCompositeTextures(const std::string& folder)
{
    struct SFound
    {
        const char* what;
        std::string path;
        std::string owner;
    };
    SFound found[5] = {{"diffuse leaf", {}, {}},
                       {"normal leaf", {}, {}},
                       {"diffuse billboard", {}, {}},
                       {"normal-map billboard", {}, {}},
                       {"self-shadow", {}, {}}};
    for (const auto& model : mModels)
    {
        CSpeedTreeRT::SMapBank bank;
        model->GetMapBank(bank);
        // Must keep the same order as found, since one index runs through both.
        const std::string* names[5] = {&bank.mLeafDiffuse, &bank.mLeafNormal, &bank.mBillboardDiffuse,
                                       &bank.mBillboardNormal, &bank.mSelfShadow};
        for (int i = 0; i < 5; ++i)
        {
            // The directory stored in the model is dropped and the bare name is looked up in the
            // tree folder.
            const std::string stripped = StripDirectory(*names[i]);
            if (stripped.empty())
                continue;
            const std::string path = folder + stripped;
            if (!FileReadable(path))
                continue;
            if (found[i].path.empty())
            {
                found[i].path = path;
                found[i].owner = model->GetModelFileName();
            }
            else if (found[i].path != path)
            {
                ReportWarning("Conflicting %s map reported:\n\t[%s] by [%s]\n\t[%s] by [%s]\n", found[i].what,
                              path.c_str(), model->GetModelFileName().c_str(), found[i].path.c_str(),
                              found[i].owner.c_str());
            }
        }
    }
    if (!mLeafComposites[0].Load(found[0].path, 1, true))
        ReportWarning("Failed to load leaf & frond diffuse composite texture [%s]", found[0].path.c_str());
    // The normal leaf map found goes where the leaf passes read it.
    if (!found[1].path.empty())
        mLeafComposites[2].Load(found[1].path, 1, true);
    if (!mBillboardComposites[0].Load(found[2].path, 0, false))
        ReportWarning("Failed to load billboard diffuse composite texture [%s]", found[2].path.c_str());
    if (!mSelfShadowMap.Load(found[4].path, 1, true))
        ReportWarning("Failed to load self-shadow composite texture [%s]", found[4].path.c_str());
    mWhite.Load("white", 0xFFFFFFFFu);
    mNoDetail.Load("no_detail", static_cast<uint32_t>(-256));
    mFlatNormalMap.Load("flat_normal_map", 0x7F7FFFFFu);
}

// Compiles the tree shader with settings fixed as macros: fog, wind matrix count, leaf angle count
// and billboard image count. Needs the wind, the models and m360TexCoords to be complete, because
// a later change to any of them would not reach the compiled effect.
bool CSpeedTreForest::LoadEffect()
{
    // A flat list in which each macro name is followed by its value, so entries must be added in
    // pairs.
    mMacros = {"IDV_OPENGL", kAnyValue};
    if (mFogStart != -1.0f && mFogEnd != -1.0f)
        mMacros.insert(mMacros.end(), {"USE_FOG", kAnyValue});
    mMacros.insert(mMacros.end(), {"SELF_SHADOW_LAYER", kAnyValue});
    std::printf("Number of wind matrices: %d\n", mWind.GetNumWindMatrices());
    mMacros.insert(mMacros.end(), {"NUM_WIND_MATRICES", std::to_string(mWind.GetNumWindMatrices())});
    mMacros.insert(mMacros.end(), {"MAX_NUM_LEAF_ANGLES", std::to_string(mWind.GetNumLeafAngles())});
    // Each image has four floats of coordinates. The floor of 4 makes an empty list count as one
    // image, so the macro is at least 1.
    m360ImageCount = std::max<int>(4, static_cast<int>(m360TexCoords.size())) / 4;
    // True when the models average at least two images, by integer division: 24 images over 3
    // models give 8, while 5 over 3 give 1 and leave it off. Load has already returned if mModels
    // is empty, so the divisor is not zero. The flag also turns on the second billboard pass.
    m360Billboards = m360ImageCount / static_cast<int>(mModels.size()) > 1;
    std::printf("\n[%d] 360 billboards found\n", m360ImageCount);
    mMacros.insert(mMacros.end(), {"NUM_360_IMAGES", std::to_string(m360ImageCount)});
    if (m360Billboards)
        mMacros.insert(mMacros.end(), {"SUPPORT_360_BILLBOARDS", kAnyValue});

    const std::string error = mEffect.Load(mTreeShaderPath, mMacros);
    if (!error.empty())
    {
        ReportError("Failed to load FX file [%s]: %s\n", mTreeShaderPath.c_str(), error.c_str());
        return false;
    }
    BindConstants();
    return true;
}

void CSpeedTreForest::BindConstants()
{
    mBranchTechnique = mEffect.GetTechnique("Branches");
    mFrondTechnique = mEffect.GetTechnique("Fronds");
    mLeafCardTechnique = mEffect.GetTechnique("LeafCards");
    mLeafMeshTechnique = mEffect.GetTechnique("LeafMeshes");
    mBillboardTechniques[0] = mEffect.GetTechnique("Billboards1");
    mBillboardTechniques[1] = mEffect.GetTechnique("Billboards2");
    mOverlayTechnique = mEffect.GetTechnique("Overlay");
    SConstants& c = *mConstants;
    const auto get = [this](const char* name) { return mEffect.GetConstant(name); };
    c.mModelViewProj = get("g_mModelViewProj");
    c.mTreePos = get("g_vTreePos");
    c.mTreeRotationTrig = get("g_vTreeRotationTrig");
    c.mTreeScale = get("g_fTreeScale");
    c.mWindMatrices = get("g_amWindMatrices");
    c.mWindMatrixOffset = get("g_fWindMatrixOffset");
    c.mLightDir = get("g_vLightDir");
    c.mLightDiffuse[0] = get("g_vLightDiffuse");
    c.mLightDiffuse[1] = get("g_vLightDiffuse");
    c.mMaterialAmbient = get("g_vMaterialAmbient");
    c.mMaterialDiffuse = get("g_vMaterialDiffuse");
    c.mAmbientScale = get("g_fAmbientScale");
    c.mDiffuseScale = get("g_fDiffuseScale");
    c.mSelfShadowMap = get("samSelfShadowMap");
    c.mCompositeDiffuseLeafMap = get("samCompositeDiffuseLeafMap");
    c.mCompositeNormalLeafMap = get("samCompositeNormalLeafMap");
    c.mCameraAngles = get("g_vCameraAngles");
    c.mCameraAzimuthTrig = get("g_vCameraAzimuthTrig");
    c.mSelfShadowMotion = get("g_vSelfShadowMotion");
    c.mFogColor = get("g_vFogColor");
    c.mFogParams = get("g_vFogParams");
    c.mBranchDiffuseMap = get("samBranchDiffuseMap");
    c.mBranchNormalMap = get("samBranchNormalMap");
    c.mLeafLightingAdjust = get("g_fLeafLightingAdjust");
    c.m360TexCoords = get("g_v360TexCoords");
    c.mBillboardDiffuseMap = get("samBillboardDiffuseMap");
    c.mBillboardLightAdjust = get("g_fBillboardLightAdjust");
    c.mOverlayColor = get("g_vOverlayColor");
    for (int i = 0; i < 2; ++i)
    {
        c.mLeafAngles[i] = get("g_avLeafAngles");
        c.mLeafAngleScalars[i] = get("g_vLeafAngleScalars");
        c.mSpecialAzimuth[i] = get("g_fSpecialAzimuth");
        c.mBBNormals[i] = get("g_amBBNormals");
        c.mBBBinormals[i] = get("g_amBBBinormals");
        c.mBBTangents[i] = get("g_amBBTangents");
    }
}

// The matrices are stored for the effect on every call, but culling is skipped when both are
// bit-for-bit unchanged. A caller that changes anything else that affects visibility, such as the
// projection limits, must pass force.
void CSpeedTreForest::SetCamera(const float* position3, const float* modelview16, const float* projection16,
                                bool force)
{
    // Must run before the copies below, which would make the two sides equal.
    const bool changed = std::memcmp(modelview16, mModelview, sizeof mModelview) != 0 ||
                         std::memcmp(projection16, mProjection, sizeof mProjection) != 0;
    std::memcpy(mModelview, modelview16, sizeof mModelview);
    std::memcpy(mProjection, projection16, sizeof mProjection);
    CIdvEffect::StoreModelviewProjection(mProjection, mModelview);
    if (!changed && !force)
        return;
    mCullEngine.SetCamera(position3, mModelview, mProjection);
    mCullEngine.Cull();
    // The third row of a column-major modelview. In OpenGL's convention the eye looks along its
    // negative, so this points from the scene back towards the viewer.
    const float direction[3] = {mModelview[2], mModelview[6], mModelview[10]};
    CSpeedTreeRT::SetCamera(position3, direction);
}

// Takes absolute time, not a step; the step is worked out from mLastWindTime. Call it after
// SetCamera, since the camera direction is read back from CSpeedTreeRT.
void CSpeedTreForest::AdvanceWind(float time)
{
    float direction[3];
    CSpeedTreeRT::GetCamera(nullptr, direction);
    mWind.Advance(time, true, true, direction[0], direction[1], direction[2]);
    // The pointers are fetched again after each advance, so Draw uploads the matrices of the
    // current wind state.
    for (size_t i = 0; i < mWindMatrices.size(); ++i)
        mWindMatrices[i] = mWind.GetWindMatrix(static_cast<int>(i));
    if (!mLeafAngles1.empty())
        mWind.GetLeafAngles(mLeafAngles1.data(), mLeafAngles2.data());
    // The phase grows with wind strength, so shadows move faster in strong wind without jumping
    // when the strength changes. At strength 0.5 a step of 0.1 adds 0.5 * 40 * 0.1 = 2. The
    // cosines and sine keep both offsets within 0.0015 either way.
    mSelfShadowPhase += mWind.GetStrength() * 40.0f * (time - mLastWindTime);
    mLastWindTime = time;
    if (mGraphicsReady)
        mConstants->mSelfShadowMotion.Set2f(std::cos(0.05f * mSelfShadowPhase) * std::sin(0.075f * mSelfShadowPhase) * 0.0015f,
                                        std::cos(0.1f * mSelfShadowPhase) * 0.0015f);
}

// Sets the constants shared by all parts, then draws the parts chosen by flags in a fixed order.
// The visible instances are those from the last cull in SetCamera.
void CSpeedTreForest::Draw(uint32_t flags)
{
    // Reset before the early return, so a forest without graphics reports zeros rather than an
    // earlier frame's counts.
    mCounters = SCounters{};
    if (!mGraphicsReady)
        return;
    SConstants& c = *mConstants;
    EnableAlphaTest(mAlphaTest && !mWireframe);
    SetPolygonMode(mWireframe ? 1 : 0);
    for (CIdvConstant& diffuse : c.mLightDiffuse)
        diffuse.Set3fv(mLightColour);
    c.mLightDir.Set3fv(mLightDirection);
    c.mModelViewProj.SetModelviewMatrix();
    c.mFogColor.Set4fv(mFogColour);
    c.mFogParams.Set3f(mFogStart, mFogEnd, mFogEnd - mFogStart);
    for (size_t i = 0; i < mWindMatrices.size(); ++i)
    {
        if (!mWindMatrices[i])
        {
            ReportError("Attempting to pass NULL matrix into SetMatrixIndex()");
            continue;
        }
        c.mWindMatrices.SetMatrixIndex(mWindMatrices[i], static_cast<int>(i));
    }
    SetCullMode(2);
    if (flags & kDrawBranches)
    {
        SetSelfShadow(true);
        DrawStrips(false);
    }
    // Set outside the leaf block because DrawStrips sets no maps of its own for fronds.
    c.mCompositeDiffuseLeafMap.SetTexture(mLeafComposites[0]);
    c.mCompositeNormalLeafMap.SetTexture(mNormalMapping ? mLeafComposites[2] : mFlatNormalMap);
    SetCullMode(0);
    if (flags & kDrawLeaves)
    {
        DrawLeaves(false);
        DrawLeaves(true);
    }
    if (flags & kDrawFronds)
    {
        SetSelfShadow(true);
        DrawStrips(true);
    }
    DisableTextureUnit(1);
    if (flags & kDrawBillboards)
        DrawBillboardPasses();
    // Techniques end without resetting their pass: what draws next draws without the programs.
    cg::cgGLDisablePrograms();
}

void CSpeedTreForest::DrawBillboardPasses()
{
    SConstants& c = *mConstants;
    c.mBillboardDiffuseMap.SetTexture(mBillboardComposites[0]);
    float camera[3];
    CSpeedTreeRT::GetCamera(nullptr, camera);
    float view[2] = {camera[0], camera[1]};
    float light[2] = {mLightDirection[0], mLightDirection[1]};
    for (float* v : {view, light})
    {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        if (length > 0.0f)
        {
            v[0] /= length;
            v[1] /= length;
        }
    }
    const float d = view[0] * light[0] + view[1] * light[1];
    // Turns the angle between horizontal view and light directions into a factor from 0 to 1: the
    // same direction (d = 1) gives 0, a right angle 0.5, opposite directions 1. A vertical view or
    // light has no horizontal length, stays at zero and gives 0.5.
    c.mBillboardLightAdjust.Set1f(1.0f - (d + 1.0f) * 0.5f);
    if (!m360TexCoords.empty())
        c.m360TexCoords.Set4fvArray(m360TexCoords.data(), static_cast<int>(m360TexCoords.size() / 4), 0);
    DrawBillboards(0);
    if (m360Billboards)
        DrawBillboards(1);
}

// Records which map is bound so that DrawStrips can skip needless switches. With real false the
// white texture takes the shadow map's place.
void CSpeedTreForest::SetSelfShadow(bool real)
{
    mConstants->mSelfShadowMap.SetTexture(real ? mSelfShadowMap : mWhite);
    mSelfShadowBound = real;
}

// Begins the technique and binds the shared buffer for a run of draws; EndPass unbinds in the
// reverse order. Both must be given the same indexed value.
bool CSpeedTreForest::BeginPass(CIdvTechnique& technique, CIdvGeometryBuffer& buffer, bool indexed)
{
    ++mCounters.mTechniqueBegins;
    technique.Begin(0);
    if (!buffer.BindVertexBuffer(true))
        return false;
    if (indexed)
        buffer.BindIndexBuffer();
    return true;
}

void CSpeedTreForest::EndPass(CIdvTechnique& technique, CIdvGeometryBuffer& buffer, bool indexed)
{
    if (indexed)
        buffer.UnbindIndexBuffer();
    buffer.UnbindVertexBuffer(true);
    technique.End();
    ++mCounters.mTechniqueBegins;
}

void CSpeedTreForest::SetInstanceConstants(const SForestInstance& instance)
{
    SConstants& c = *mConstants;
    c.mTreePos.Set3fv(instance.mPosition);
    c.mTreeRotationTrig.Set4fv(instance.mRotationTerms);
    c.mTreeScale.Set1f(instance.mScale);
    c.mWindMatrixOffset.Set1f(instance.mWindOffset);
}

void CSpeedTreForest::SetPartMaterial(const CSpeedTreeWrapper::SMaterial& material, float partScalar,
                                      const CSpeedTreeWrapper& model)
{
    SConstants& c = *mConstants;
    c.mMaterialAmbient.Set3fv(material.mAmbient);
    c.mMaterialDiffuse.Set3fv(material.mDiffuse);
    c.mDiffuseScale.Set1f(partScalar * model.GetLightScalarData()[0] * mLightScale);
}

// Branches and fronds share this loop: for each model with visible instances it sets textures and
// material once, then draws each instance as a range of the shared buffer. The pass is opened at
// the first visible model, so a view without any costs no technique or buffer change.
void CSpeedTreForest::DrawStrips(bool fronds)
{
    CIdvTechnique& technique = fronds ? mFrondTechnique : mBranchTechnique;
    CIdvImmediateModeBuffer& buffer = fronds ? mFrondBuffer : mBranchBuffer;
    bool begun = false;
    for (auto& model : mModels)
    {
        if (!(fronds ? model->HasFronds() : model->HasBranches()))
            continue;
        // NextVisibleInstance takes no key, so the cull engine holds the place in the walk.
        // Starting another walk inside the instance loop would lose it.
        SForestInstance* instance = mCullEngine.FirstVisibleInstance(model->GetModelKey());
        if (!instance)
            continue;
        if (!begun)
        {
            if (!BeginPass(technique, buffer, true))
                return;
            begun = true;
        }
        if (!fronds)
        {
            SConstants& c = *mConstants;
            c.mBranchDiffuseMap.SetTexture(model->GetBranchTexture(0));
            c.mBranchNormalMap.SetTexture(mNormalMapping ? model->GetBranchTexture(2) : mFlatNormalMap);
            // The technique is begun again after its textures change, here and after the
            // self-shadow switch. The constants set per instance below are changed without a new
            // begin.
            technique.Begin(0);
        }
        SetPartMaterial(fronds ? model->GetFrondMaterialData() : model->GetBranchMaterialData(),
                        model->GetLightScalarData()[fronds ? 2 : 1], *model);
        const bool selfShadow = fronds ? model->HasFrondSelfShadow() : model->HasBranchSelfShadow();
        if (selfShadow != mSelfShadowBound)
        {
            SetSelfShadow(selfShadow);
            technique.Begin(0);
        }
        const auto& levels = fronds ? model->GetFrondLevels() : model->GetBranchLevels();
        for (; instance; instance = mCullEngine.NextVisibleInstance())
        {
            const uint8_t level = fronds ? instance->mFrondLevel : instance->mBranchLevel;
            // An instance whose level is outside the model's list is not drawn in this part.
            if (level >= levels.size())
                continue;
            const CSpeedTreeWrapper::SLevelRange& range = levels[level];
            SetInstanceConstants(*instance);
            SetAlphaTest(1, static_cast<int>(fronds ? instance->mFrondAlpha : instance->mBranchAlpha));
            buffer.DrawIndexed(4, range.mStart, range.mCount);
            ++mCounters.mDrawCalls;
            // A strip of n indices makes n - 2 triangles: 10 give 8. The max keeps an empty range
            // from subtracting from the count.
            mCounters.mTriangles += std::max(0, range.mCount - 2);
            if (!fronds)
                ++mCounters.mBranchDraws;
        }
    }
    if (begun)
        EndPass(technique, buffer, true);
}

// Packs one four-float vector for each leaf angle, the two angles in radians followed by two
// zeros, and sends them as one array. With no leaf angles nothing is sent, since the array would
// be empty.
void CSpeedTreForest::UploadLeafAngles(int copy)
{
    for (size_t k = 0; k < mLeafAngles1.size(); ++k)
    {
        mLeafAngleUpload[k * 4 + 0] = mLeafAngles1[k] / kDegreesPerRadian;
        mLeafAngleUpload[k * 4 + 1] = mLeafAngles2[k] / kDegreesPerRadian;
        mLeafAngleUpload[k * 4 + 2] = 0.0f;
        mLeafAngleUpload[k * 4 + 3] = 0.0f;
    }
    if (!mLeafAngles1.empty())
        mConstants->mLeafAngles[copy].Set4fvArray(mLeafAngleUpload.data(), static_cast<int>(mLeafAngles1.size()), 0);
}

// The same scheme as DrawStrips, for cards (not indexed) or meshes (indexed). An instance can have
// two leaf levels at once, each with its own alpha reference, so it may take two draws while it
// changes from one level to the other.
void CSpeedTreForest::DrawLeaves(bool meshes)
{
    CIdvTechnique& technique = meshes ? mLeafMeshTechnique : mLeafCardTechnique;
    CIdvImmediateModeBuffer& buffer = meshes ? mLeafMeshBuffer : mLeafCardBuffer;
    const int copy = meshes ? 1 : 0;
    bool begun = false;
    for (auto& model : mModels)
    {
        if (!(meshes ? model->HasLeafMeshes() : model->HasLeafCards()))
            continue;
        SForestInstance* instance = mCullEngine.FirstVisibleInstance(model->GetModelKey());
        if (!instance)
            continue;
        if (!begun)
        {
            if (!meshes)
                SetCameraAngles(false, 0);
            UploadLeafAngles(copy);
            mConstants->mLeafLightingAdjust.Set1f(model->GetLightScalarData()[3]);
            if (!BeginPass(technique, buffer, meshes))
                return;
            begun = true;
        }
        SetPartMaterial(model->GetLeafMaterialData(), model->GetLightScalarData()[3], *model);
        mConstants->mLeafAngleScalars[copy].Set2f(model->GetLeafAngleScalars()[0], model->GetLeafAngleScalars()[1]);
        const auto& levels = meshes ? model->GetLeafMeshLevels() : model->GetLeafCardLevels();
        for (; instance; instance = mCullEngine.NextVisibleInstance())
        {
            SetInstanceConstants(*instance);
            for (int i = 0; i < 2; ++i)
            {
                const uint8_t level = instance->mLeafLevels[i];
                if (level == SForestInstance::kNoLevel || level >= levels.size())
                    continue;
                SetAlphaTest(1, static_cast<int>(instance->mLeafAlphas[i]));
                const CSpeedTreeWrapper::SLevelRange& range = levels[level];
                if (meshes)
                    buffer.DrawIndexed(6, range.mStart, range.mCount);
                else
                    buffer.DrawArrays(8, range.mStart, range.mCount);
                ++mCounters.mDrawCalls;
                // Mesh indices form separate triangles, so 300 give 100. Cards are quads of four
                // vertices and two triangles, so 400 vertices give 200.
                mCounters.mTriangles += meshes ? range.mCount / 3 : range.mCount / 2;
            }
        }
    }
    if (begun)
        EndPass(technique, buffer, meshes);
}

// Sends the camera angles in radians with the azimuth moved out of the negative range: -90 degrees
// becomes -1.5708 and then about 4.712. Leaf cards need only this; a billboard pass also gets the
// trigonometry, the reverse heading and the three orientation tables.
void CSpeedTreForest::SetCameraAngles(bool billboardPass, int pass)
{
    float azimuth = 0.0f;
    float pitch = 0.0f;
    CSpeedTreeRT::GetCameraAngles(azimuth, pitch);
    azimuth /= kDegreesPerRadian;
    pitch /= kDegreesPerRadian;
    if (azimuth < 0.0f)
        azimuth += kTwoPi;
    SConstants& c = *mConstants;
    c.mCameraAngles.Set2f(azimuth, pitch);
    if (!billboardPass)
        return;
    c.mCameraAzimuthTrig.Set4f(std::sin(-azimuth), std::cos(-azimuth), -std::sin(-azimuth), 0.0f);
    float direction[3];
    CSpeedTreeRT::GetCamera(nullptr, direction);
    // The heading opposite to the stored direction, again made non-negative. A direction of (0, 1)
    // gives atan2(-1, 0), about -1.571, which becomes 4.712.
    float special = std::atan2(-direction[1], -direction[0]);
    if (special < 0.0f)
        special += kTwoPi;
    c.mSpecialAzimuth[pass].Set1f(special);
    float tables[3][12];
    CSpeedTreeRT::GetBillboardTables(tables[0], tables[1], tables[2]);
    CIdvConstant* targets[3] = {&c.mBBNormals[pass], &c.mBBBinormals[pass], &c.mBBTangents[pass]};
    for (int t = 0; t < 3; ++t)
    {
        float matrix[16] = {};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col)
                matrix[row * 4 + col] = tables[t][row * 3 + col];
        targets[t]->SetMatrix(matrix);
    }
}

// Draws the buffers the cull engine offers, one call each. The pass index picks both the technique
// and the set of handles that SetCameraAngles fills.
void CSpeedTreForest::DrawBillboards(int pass)
{
    SetCameraAngles(true, pass);
    CIdvTechnique& technique = mBillboardTechniques[pass];
    technique.Begin(0);
    SetAlphaTest(1, kBillboardAlpha);
    int count = 0;
    // Both calls write the number of billboards in the returned buffer to count, and a null buffer
    // ends the walk. Each billboard is four vertices, so 25 draw 100.
    for (CIdvGeometryBuffer* buffer = mCullEngine.FirstBillboardBuffer(count); buffer;
         buffer = mCullEngine.NextBillboardBuffer(count))
    {
        if (count <= 0)
            continue;
        if (!buffer->BindVertexBuffer(true))
            continue;
        buffer->DrawArrays(8, 0, count * 4);
        buffer->UnbindVertexBuffer(true);
        ++mCounters.mDrawCalls;
        // The second pass goes through the buffers again, so counting only in the first keeps each
        // billboard from being counted twice.
        if (pass == 0)
            mCounters.mBillboards += count;
    }
    technique.End();
}
