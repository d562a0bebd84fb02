#pragma once
// One forest: tree models loaded through the tree kit, many placed instances of them, wind, fog,
// one light, and distant trees as camera-facing billboards. The terrain display owns up to four
// and drives them: projection, fog and light, then Load with the tree types and instances of
// forest generation; every frame SetLighting, AdvanceWind, SetCamera and Draw. Main thread only;
// Load, Draw and the destructor need the context current.
//
// Progress lines ("Loading SPT file", wind matrices, 360 billboards) go to the standard output,
// warnings and errors through the report lines (IdvReport.h).

#include "platform/treekit/CSpeedWind.h"
#include "source/graphics/CIdvEffect.h"
#include "source/graphics/CIdvImmediateModeBuffer.h"
#include "source/graphics/CIdvTexture.h"
#include "source/speedtree/CSpeedTreeCullEngine.h"
#include "source/speedtree/CSpeedTreeWrapper.h"
#include "source/speedtree/SForestInstance.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGround;

// A tree model of a forest layer, as forest generation hands it over.
struct STreeTypeRecord
{
    std::string mFileName;
    uint32_t mSeed = 0;
    float mSize = 700.0f;
    float mSizeVariance = 0.0f;
};

// One placed tree, as forest generation hands it over.
struct STreeInstanceRecord
{
    int32_t mType = 0;     // index into the type array
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    float mScale = 1.0f;
    float mRotation = 0.0f; // radians
};
static_assert(sizeof(STreeInstanceRecord) == 24, "a tree instance is 24 bytes");

class CSpeedTreForest
{
public:
    enum DrawFlags : uint32_t
    {
        kDrawBranches = 1,
        kDrawLeaves = 2,
        kDrawFronds = 4,
        kDrawBillboards = 8,
    };

    struct SCounters
    {
        int mDrawCalls = 0;
        int mTriangles = 0;
        int mBranchDraws = 0;
        int mTechniqueBegins = 0;
        int mBillboards = 0; // in the first billboard pass
    };

    CSpeedTreForest();
    ~CSpeedTreForest();
    CSpeedTreForest(const CSpeedTreForest&) = delete;
    CSpeedTreForest& operator=(const CSpeedTreForest&) = delete;

    void SetWindFileName(const std::string& path) { mWindFileName = path; }
    void SetTreeShaderPath(const std::string& path) { mTreeShaderPath = path; }
    void SetGroundShaderPath(const std::string& path) { mGroundShaderPath = path; }
    // Field of view in degrees; passes to the cull engine.
    void SetProjection(float aspect, float fieldOfView, float nearDistance, float farDistance);
    // -1 for start or end: no fog. Colour 4 floats.
    void SetFog(float start, float end, const float* colour4);
    void SetLighting(const float* direction3, const float* colour3, float lightScale);
    // Given to every model after it loads.
    void SetModelLodLimits(float nearDistance, float farDistance);
    CSpeedTreeCullEngine& GetCullEngine() { return mCullEngine; }

    // Loads the models and instances and prepares drawing. `box6` null or empty: the cull
    // engine grows its box from the instances. False when no model loads (nothing is drawn).
    // Instances of a type that failed to load are dropped; a type index outside the types is
    // refused with a log line.
    bool Load(const STreeTypeRecord* types, int typeCount, const STreeInstanceRecord* instances, int instanceCount,
              const float* box6);

    void SetCamera(const float* position3, const float* modelview16, const float* projection16, bool force);
    void AdvanceWind(float time);
    void Draw(uint32_t flags);

    const std::vector<std::unique_ptr<CSpeedTreeWrapper>>& GetModels() const { return mModels; }
    const std::vector<SForestInstance>& GetInstances() const { return mInstances; }
    const float* GetForestBounds() const { return mBounds; }
    const SCounters& GetCounters() const { return mCounters; }
    const std::vector<std::string>& GetMacros() const { return mMacros; }
    bool Uses360Billboards() const { return m360Billboards; }
    int Get360ImageCount() const { return m360ImageCount; }
    const std::vector<float>& Get360TexCoords() const { return m360TexCoords; }
    const CSpeedWind& GetWind() const { return mWind; }
    const CIdvTexture& GetLeafComposite(int slot) const { return mLeafComposites[slot]; }
    const CIdvTexture& GetBillboardComposite(int slot) const { return mBillboardComposites[slot]; }
    const CIdvTexture& GetSelfShadowMap() const { return mSelfShadowMap; }
    bool IsGraphicsReady() const { return mGraphicsReady; }
    // Whether the self-shadow sampler holds the real map (false: "white").
    bool IsSelfShadowBound() const { return mSelfShadowBound; }
    // Live forests, and the shared ground (null without a forest).
    static int GetLiveCount();
    static const CGround* GetSharedGround();

private:
    struct SConstants;

    bool InitGraphics(const std::string& folder);
    void LoadCompositeTextures(const std::string& folder);
    bool LoadEffect();
    void BindConstants();
    // Branches, or fronds.
    void DrawStrips(bool fronds);
    // Leaf cards, or leaf meshes.
    void DrawLeaves(bool meshes);
    // The billboard composite, light adjustment and 360 coordinates, then the passes.
    void DrawBillboardPasses();
    void DrawBillboards(int pass);
    void SetCameraAngles(bool billboardPass, int pass);
    void UploadLeafAngles(int copy);
    // Begins the part's technique at the first drawn model.
    bool BeginPass(CIdvTechnique& technique, CIdvGeometryBuffer& buffer, bool indexed);
    void EndPass(CIdvTechnique& technique, CIdvGeometryBuffer& buffer, bool indexed);
    void SetInstanceConstants(const SForestInstance& instance);
    void SetPartMaterial(const CSpeedTreeWrapper::SMaterial& material, float partScalar, const CSpeedTreeWrapper& model);
    void SetSelfShadow(bool real);

    std::vector<std::unique_ptr<CSpeedTreeWrapper>> mModels;
    std::vector<SForestInstance> mInstances;
    float mBounds[6];
    float mModelview[16] = {};
    float mProjection[16] = {};
    float mLightDirection[3] = {-0.707f, 0.0f, 0.707f};
    float mLightColour[3] = {1.0f, 1.0f, 1.0f};
    float mLightScale = 1.0f;
    CIdvImmediateModeBuffer mBranchBuffer{200};
    CIdvImmediateModeBuffer mFrondBuffer{200};
    CIdvImmediateModeBuffer mLeafCardBuffer{200};
    CIdvImmediateModeBuffer mLeafMeshBuffer{200};
    CIdvTexture mLeafComposites[8];
    CIdvTexture mBillboardComposites[8];
    CIdvTexture mSelfShadowMap;
    CIdvTexture mWhite;
    CIdvTexture mNoDetail;
    CIdvTexture mFlatNormalMap;
    float mFogStart = 300.0f;
    float mFogEnd = 2000.0f;
    float mFogColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<float> m360TexCoords;
    int m360ImageCount = 1;
    float mModelLodNear = 300.0f;
    float mModelLodFar = 600.0f;
    bool m360Billboards = false;
    bool mAlphaTest = true;
    bool mWireframe = false;
    bool mNormalMapping = true;
    bool mGraphicsReady = false;
    CSpeedTreeCullEngine mCullEngine;
    SCounters mCounters;
    std::string mWindFileName;
    CSpeedWind mWind;
    std::vector<const float*> mWindMatrices;
    std::vector<float> mLeafAngles1; // degrees
    std::vector<float> mLeafAngles2;
    std::vector<float> mLeafAngleUpload; // 4 per angle
    float mSelfShadowPhase = 0.0f;
    float mLastWindTime = 0.0f;
    std::string mTreeShaderPath = "../../Data/Shaders/SpeedTree.fx";
    std::string mGroundShaderPath = "../../Data/Shaders/Ground.fx";
    std::vector<std::string> mMacros;
    CIdvEffect mEffect;
    CIdvTechnique mBranchTechnique;
    CIdvTechnique mFrondTechnique;
    CIdvTechnique mLeafCardTechnique;
    CIdvTechnique mLeafMeshTechnique;
    CIdvTechnique mBillboardTechniques[2];
    CIdvTechnique mOverlayTechnique;
    std::unique_ptr<SConstants> mConstants;
    bool mSelfShadowBound = false;
};
