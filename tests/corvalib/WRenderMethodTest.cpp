#include "corvalib/Graphics/WRenderMethod.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Graphics/WRenderMethod_AlphaSelfIllum.h"
#include "corvalib/Graphics/WRenderMethod_EnvMap2.h"
#include "corvalib/Graphics/WRenderMethod_EnvMap3.h"
#include "corvalib/Graphics/WRenderMethod_EnvMapFixed.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "platform/cg/CgRuntime.h"
#include "source/graphics/WModelEffect.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Every kind's method goes at the end of each test, as at program exit.
class WRenderMethodTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(gRenderMethodList.GetCount(), 0); }
    void TearDown() override { WRenderMethodManager::DeleteAll(); }
};

WRenderMethod* Listed(int index)
{
    WRenderMethod* method = nullptr;
    gRenderMethodList.GetAt(index, &method);
    return method;
}
} // namespace

TEST_F(WRenderMethodTest, PlainMaterialsShareTheStandardMethodListedOnce)
{
    WMeshMaterial plain;
    WRenderMethod* first = WRenderMethodManager::ChooseRenderMethod(plain);
    EXPECT_EQ(first, gStandardRenderMethod);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(gRenderMethodList.GetCount(), 1);
    WRenderMethod* second = WRenderMethodManager::ChooseRenderMethod(plain);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(gRenderMethodList.GetCount(), 1);

    // Choosing again with bytes that still choose it keeps the count (one more, one less).
    plain.renderMethod = first;
    WRenderMethodManager::AssignRenderMethod(plain);
    EXPECT_EQ(plain.renderMethod, first);
    EXPECT_EQ(first->GetRefCount(), 2);

    // A change of kind hands the reference over.
    plain.flags = WMeshMaterial::kAlphaSelfIllum;
    WRenderMethodManager::AssignRenderMethod(plain);
    EXPECT_EQ(plain.renderMethod, gAlphaSelfIllumRenderMethod);
    EXPECT_NE(dynamic_cast<WRenderMethod_AlphaSelfIllum*>(plain.renderMethod), nullptr);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(gRenderMethodList.GetCount(), 2);
}

TEST_F(WRenderMethodTest, LastReleaseRemovesTheMethodAndTheNextRequestMakesANewOne)
{
    WMeshMaterial glowing;
    glowing.flags = WMeshMaterial::kAlphaSelfIllum;
    WRenderMethod* standard = WRenderMethodManager::GetStandardRenderMethod();
    gRenderMethodList.Add(&standard);
    WRenderMethod* method = WRenderMethodManager::ChooseRenderMethod(glowing);
    ASSERT_EQ(gRenderMethodList.GetCount(), 2);
    method->Release();
    EXPECT_EQ(gAlphaSelfIllumRenderMethod, nullptr);
    ASSERT_EQ(gRenderMethodList.GetCount(), 1);
    EXPECT_EQ(Listed(0), standard);

    WRenderMethod* again = WRenderMethodManager::ChooseRenderMethod(glowing);
    EXPECT_EQ(again->GetRefCount(), 1);
    EXPECT_EQ(gRenderMethodList.GetCount(), 2);
    EXPECT_EQ(Listed(1), again);
    EXPECT_EQ(ReadLog().find("method->GetRefCount() == 0"), std::string::npos);

    // DeleteAll deletes whatever the counts and clears the pointers.
    WRenderMethodManager::DeleteAll();
    EXPECT_EQ(gRenderMethodList.GetCount(), 0);
    EXPECT_EQ(gStandardRenderMethod, nullptr);
    EXPECT_EQ(gAlphaSelfIllumRenderMethod, nullptr);
}

TEST_F(WRenderMethodTest, EnvironmentMethodKindFollowsMultitextureAndUnits)
{
    struct Case
    {
        bool multitexture;
        int units;
        const char* kind;
    };
    const Case cases[] = {
        {true, 2, "EnvMap2"}, {true, 3, "EnvMap3"}, {true, 4, "EnvMap3"},
        {false, 4, "EnvMapFixed"}, {false, 1, "EnvMapFixed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.multitexture << " " << c.units);
        WRenderMethod* method = WRenderMethodManager::MakeEnvMapRenderMethod(c.multitexture, c.units);
        const char* kind = dynamic_cast<WRenderMethod_EnvMapFixed*>(method) ? "EnvMapFixed"
                           : dynamic_cast<WRenderMethod_EnvMap2*>(method) ? "EnvMap2"
                           : dynamic_cast<WRenderMethod_EnvMap3*>(method) ? "EnvMap3"
                                                                          : "other";
        EXPECT_STREQ(kind, c.kind);
        delete method;
    }
}

namespace
{
// A vertex of the mesh's own data: position and colour (red, green, blue, alpha bytes).
struct MeshVertex
{
    float position[3];
    uint8_t colour[4];
};

// Notes what the GL state is when a part is drawn from its list.
class RecordingMethod : public WRenderMethod
{
public:
    void DrawDisplayList(const WMeshPart& part, WMeshData&) override
    {
        ++mDraws;
        mLastList = part.displayList;
        GLboolean depthWrites = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        mDepthWrites = depthWrites == GL_TRUE;
        glGetFloatv(GL_TEXTURE_MATRIX, mTextureMatrix);
    }

    int mDraws = 0;
    uint32_t mLastList = 0;
    bool mDepthWrites = true;
    float mTextureMatrix[16] = {};
};

// One group, one part of one triangle with one material, in a window; CAMERA and the model
// effect put back afterwards.
class WRenderMethodDrawTest : public WRenderMethodTest
{
protected:
    void SetUp() override
    {
        WRenderMethodTest::SetUp();
        ASSERT_TRUE(mWindow.IsReady());
        mSavedCamera = CAMERA;
        mMaterial.listIndex = 0;
        mMaterial.renderMethod = &mMethod;
        mPart.materialIndex = 0;
        mPart.triangleCount = 1;
        mPart.displayList = 77;
        mGroup.partCount = 1;
        mGroup.parts = &mPart;
        mGroup.boundsCentre[1] = 30.0f;
        mMesh.mMaterials = &mMaterial;
        mMesh.mNumMaterials = 1;
        mMesh.mGroups = &mGroup;
        mMesh.mNumGroups = 1;
    }
    void TearDown() override
    {
        CAMERA = mSavedCamera;
        if (gModelEffect.IsPassRunning())
            gModelEffect.EndPass();
        gModelEffect.Release();
        gModelEffect.SetEnabled(true);
        WRenderMethodTest::TearDown();
    }

    GlTestWindow mWindow;
    WCamera* mSavedCamera = nullptr;
    RecordingMethod mMethod;
    WMeshMaterial mMaterial;
    WMeshPart mPart{};
    WMeshGroup mGroup;
    WMeshData mMesh;
};
} // namespace

TEST_F(WRenderMethodDrawTest, AdditivePartIsDrawnAfterTheLayerWithoutDepthWrites)
{
    WCamera camera;
    camera.SetEye(0, 0, 0);
    camera.SetTarget(0, 1, 0);
    camera.SetUp(0, 0, 1);
    WScene scene;
    WSceneLayer* layer = scene.GetLayer(0);
    layer->SetCamera(&camera, false);
    layer->Setup();

    mMaterial.flags = WMeshMaterial::kAdditive;
    mMethod.DrawPart(mPart, mGroup, mMesh, true);
    EXPECT_EQ(mMethod.mDraws, 0);
    ASSERT_EQ(layer->GetDeferredCount(), 1);
    // Measured from the group's bounds centre (model space).
    EXPECT_FLOAT_EQ(layer->GetDeferredDistance(0), 900.0f);

    gRenderState->EnableBlend();
    layer->Draw();
    EXPECT_EQ(mMethod.mDraws, 1);
    EXPECT_EQ(mMethod.mLastList, 77u);
    EXPECT_FALSE(mMethod.mDepthWrites);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(layer->GetDeferredCount(), 0);
}

TEST_F(WRenderMethodDrawTest, ScrollingMaterialMovesTheTextureMatrixForItsPartOnly)
{
    mMaterial.scrollOn = true;
    mMaterial.scrollOffset[0] = 0.25f;
    mMaterial.scrollOffset[1] = 0.5f;
    mMethod.DrawPart(mPart, mGroup, mMesh, false);
    ASSERT_EQ(mMethod.mDraws, 1);
    EXPECT_FLOAT_EQ(mMethod.mTextureMatrix[12], 0.25f);
    EXPECT_FLOAT_EQ(mMethod.mTextureMatrix[13], 0.5f);
    float after[16];
    glGetFloatv(GL_TEXTURE_MATRIX, after);
    float identity[16];
    MatrixIdentity(identity);
    EXPECT_EQ(std::memcmp(after, identity, sizeof(after)), 0);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(WRenderMethodDrawTest, SkinnedPartTakesPositionsFromTheSkinnedCopyAndColoursFromTheMesh)
{
    // Clip space straight: the mesh's own triangle on the left, the skinned one on the right.
    const std::vector<MeshVertex> own = {
        {{-0.9f, -0.5f, 0}, {255, 0, 0, 255}}, {{-0.2f, -0.5f, 0}, {255, 0, 0, 255}}, {{-0.5f, 0.5f, 0}, {255, 0, 0, 255}}};
    std::vector<float> skinned = {0.2f, -0.5f, 0, 0.9f, -0.5f, 0, 0.5f, 0.5f, 0};
    const std::vector<uint16_t> indices = {0, 1, 2};
    mMesh.mVertexData = reinterpret_cast<const uint8_t*>(own.data());
    mMesh.mNumVerts = 3;
    mMesh.mVertDesc.mPositionOffset = 0;
    mMesh.mVertDesc.mColorOffset = 12;
    mMesh.mVertDesc.mVertexSize = sizeof(MeshVertex);
    mMesh.mSkinnedVerts = reinterpret_cast<uint8_t*>(skinned.data());
    mMesh.mSkinnedVertDesc.mPositionOffset = 0;
    mMesh.mSkinnedVertDesc.mVertexSize = 3 * sizeof(float);
    mMesh.mIndexData = indices.data();
    mMesh.mNumIndices = 3;
    mGroup.boneCount = 1;

    mWindow.Begin2D(0x000000FF);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gRenderState->DisableBlend();
    WRenderMethod plain;
    mMaterial.renderMethod = &plain;
    plain.DrawPart(mPart, mGroup, mMesh, false);
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(48, 32), 0x0000FFFF, 4)) << DescribeColour(mWindow.ReadPixel(48, 32));
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(16, 32), 0x000000FF, 4)) << DescribeColour(mWindow.ReadPixel(16, 32));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    // A part reaching past the index data is refused rather than read.
    mPart.triangleCount = 2;
    plain.DrawPart(mPart, mGroup, mMesh, false);
    EXPECT_NE(ReadLog().find("passes the mesh's 3 indices"), std::string::npos);
}

TEST_F(WRenderMethodDrawTest, TwoHandOversGiveTheSameModelMatrix)
{
    // The default model effect with fixed-function passes, a pass running, a graphic's turn.
    std::string text;
    for (const char* name : WModelEffect::kConstantNames)
        text += std::string("parameter ") + (std::strcmp(name, "gTexture") == 0 ? "sampler2D " : "mat4 ") + name + ";\n";
    for (const char* name : WModelEffect::kTechniqueNames)
        text += std::string("technique ") + name + " { pass { } }\n";
    ASSERT_TRUE(WriteWholeFile("model.fx", text));
    ASSERT_TRUE(gModelEffect.Load("./model.fx", {}));
    ASSERT_TRUE(gModelEffect.BeginPass(0));
    WGraphic3D graphic;
    WQuat turn;
    QuatFromAxisAngle(turn, 0.3f, 1.0f, 0.2f, 0.8f);
    graphic.SetOrientation(turn);
    graphic.ApplyTransform();
    float rotation[16];
    WQuat::ToMatrix(turn, rotation);
    ASSERT_EQ(std::memcmp(gModelEffect.GetModelMatrix(), rotation, sizeof(rotation)), 0);

    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<uint16_t> indices = {0, 1, 2};
    mMesh.mVertexData = reinterpret_cast<const uint8_t*>(positions.data());
    mMesh.mVertDesc.mPositionOffset = 0;
    mMesh.mVertDesc.mVertexSize = 12;
    mMesh.mSkinnedVerts = const_cast<uint8_t*>(mMesh.mVertexData);
    mMesh.mSkinnedVertDesc = mMesh.mVertDesc;
    mMesh.mIndexData = indices.data();
    mMesh.mNumIndices = 3;
    mGroup.boneCount = 2;
    cg::CGparameter modelMatrix = gModelEffect.GetConstant(WModelEffect::Constant::ModelMatrix).GetHandle();
    ASSERT_NE(modelMatrix, nullptr);

    // Used to be transposed in place at every hand-over, so every second part got the inverse.
    WRenderMethod plain;
    float handed[2][16];
    for (float* out : handed)
    {
        plain.DrawSkinned(mPart, mMesh);
        ASSERT_EQ(cg::cgGetParameterValuefc(modelMatrix, 16, out), 16);
    }
    EXPECT_EQ(std::memcmp(handed[0], handed[1], sizeof(handed[0])), 0);
    float columns[16];
    MatrixTranspose(rotation, columns);
    EXPECT_EQ(std::memcmp(handed[0], columns, sizeof(columns)), 0);
    EXPECT_EQ(std::memcmp(gModelEffect.GetModelMatrix(), rotation, sizeof(rotation)), 0);
    graphic.RestoreTransform();

    // Drawn from a display list, the effect's constants are left alone.
    const float marker[16] = {5};
    cg::cgGLSetMatrixParameterfc(modelMatrix, marker);
    mGroup.boneCount = 0;
    mMaterial.renderMethod = &mMethod;
    mMethod.DrawPart(mPart, mGroup, mMesh, false);
    float after[16];
    cg::cgGetParameterValuefc(modelMatrix, 16, after);
    EXPECT_EQ(std::memcmp(after, marker, sizeof(marker)), 0);
}
