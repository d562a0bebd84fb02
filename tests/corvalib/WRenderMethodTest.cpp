#include "corvalib/Graphics/WRenderMethod.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterial.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WPixmap.h"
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
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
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


namespace
{
// Colours as the window reads them back (red, green, blue; alpha 255).
struct Rgb
{
    int r;
    int g;
    int b;
};

constexpr Rgb kBase = {200, 40, 100};
constexpr Rgb kLeftSky = {20, 240, 160};  // the environment's left half
constexpr Rgb kRightSky = {240, 20, 60};  // its right half

// (share × a + (1 − share) × b) × light.
uint32_t Mix(const Rgb& a, const Rgb& b, float share, float light)
{
    const auto channel = [&](int x, int y) {
        const float mixed = share * static_cast<float>(x) + (1.0f - share) * static_cast<float>(y);
        return static_cast<int>(std::lround(light * mixed));
    };
    return PackColour(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255);
}

// An RGBA texture `size` pixels square of equal bands across u, left to right, as the image's
// one frame.
void MakeBands(WImageSPA& image, int size, std::initializer_list<Rgb> bands, uint8_t alpha = 255)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const Rgb& c = bands.begin()[x * static_cast<int>(bands.size()) / size];
            pixels.insert(pixels.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                         static_cast<uint8_t>(c.b), alpha});
        }
    }
    auto* pixmap = new WPixmap();
    pixmap->SetData(pixels.data(), pixels.size(), size, size, WPixmap::kPixelRGBA, false, 1);
    image.MakeFromPixmap(pixmap, 32);
}

// The three environment-map methods, made by the manager's choice.
struct EnvMapKind
{
    const char* name;
    bool multitexture;
    int units;
};
constexpr EnvMapKind kEnvMap3 = {"EnvMap3", true, 3};
constexpr EnvMapKind kEnvMap2 = {"EnvMap2", true, 2};
constexpr EnvMapKind kEnvMapFixed = {"EnvMapFixed", false, 1};
constexpr EnvMapKind kEnvMapKinds[] = {kEnvMap3, kEnvMap2, kEnvMapFixed};

std::unique_ptr<WRenderMethod_EnvMap3> MakeEnvMap(const EnvMapKind& kind)
{
    WRenderMethod* method = WRenderMethodManager::MakeEnvMapRenderMethod(kind.multitexture, kind.units);
    return std::unique_ptr<WRenderMethod_EnvMap3>(dynamic_cast<WRenderMethod_EnvMap3*>(method));
}

// The fixture's part made real: a 6 x 6 quad facing +z about the origin, seen from 10 units up
// the z axis under one white light shining along the view (no ambient light), in a frame after
// the interface's 2D pass. The material's first image is the base texture; gEnvMapTexture the
// environment, its halves apart so that sphere mapping shows: the quad's left reflects the left.
// gEnvMapTexture and the material list put back afterwards.
class WRenderMethodShadeTest : public WRenderMethodDrawTest
{
protected:
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kNone[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    void SetUp() override
    {
        WRenderMethodDrawTest::SetUp();
        ASSERT_TRUE(gRenderState->mMultitexture);
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &mUnits);
        ASSERT_GE(mUnits, 3);
        mSavedMaterials = gMaterialList.GetCount();
        MakeBands(mBase, 2, {kBase});
        MakeBands(mSky, 16, {kLeftSky, kRightSky});
        gEnvMapTexture = mSky.GetFramePixmap(0);
        mMaterial.flags = WMeshMaterial::kOwnTexture;
        mMaterial.images[0].image = &mBase;

        mPart.displayList = glGenLists(1);
        glNewList(mPart.displayList, GL_COMPILE);
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        const float corners[4][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
        for (const auto& corner : corners)
        {
            glTexCoord2f(corner[0] > 0 ? 1.0f : 0.0f, corner[1] > 0 ? 1.0f : 0.0f);
            glVertex3f(corner[0], corner[1], 0);
        }
        glEnd();
        glEndList();

        mCamera.SetEye(0, 0, 10);
        mCamera.SetTarget(0, 0, 0);
        mCamera.SetUp(0, 1, 0);
    }
    void TearDown() override
    {
        glDeleteLists(mPart.displayList, 1);
        gMaterialList.TruncateForTest(mSavedMaterials);
        WRenderMethodDrawTest::TearDown();
    }

    // Cleared to black; the interface's 2D pass, then the camera in 3D and light 0 at `level`
    // along the view; the current material white, as a white mesh's list material leaves it.
    void BeginFrame(float level)
    {
        mWindow.Begin2D(0x000000FF);
        gRenderState->Begin3D();
        mCamera.Apply();
        const float colour[4] = {level, level, level, 1.0f};
        const float towardsEye[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, towardsEye);
        glPopMatrix();
        glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
        glLightfv(GL_LIGHT0, GL_AMBIENT, kNone);
        glLightfv(GL_LIGHT0, GL_SPECULAR, kNone);
        glEnable(GL_LIGHT0);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kNone);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kWhite);
        glMaterialfv(GL_FRONT, GL_EMISSION, kNone);
        glMaterialfv(GL_FRONT, GL_SPECULAR, kNone);
    }

    // Window pixels left and right of the quad's middle, well inside it.
    uint32_t Left() const { return mWindow.ReadPixel(17, 32); }
    uint32_t Right() const { return mWindow.ReadPixel(47, 32); }

    static void ExpectColour(uint32_t actual, uint32_t expected, int tolerance, const char* where)
    {
        EXPECT_TRUE(ColoursNearRgb(actual, expected, tolerance))
            << where << ": " << DescribeColour(actual) << ", expected " << DescribeColour(expected);
    }

    GLint mUnits = 0;
    int mSavedMaterials = 0;
    WCamera mCamera;
    WImageSPA mBase;
    WImageSPA mSky;
    const ScopedGlobal<WPixmap*> mSavedEnvMap{gEnvMapTexture};
};
} // namespace

TEST_F(WRenderMethodShadeTest, EnvironmentMethodsGiveThreeTenthsSphereMappedSkyOverTheBase)
{
    struct Case
    {
        EnvMapKind kind;
        uint16_t flags;
        float light;
        float lit;  // how much of the light reaches the picture
    };
    constexpr uint16_t kOwn = WMeshMaterial::kOwnTexture;
    // The two-unit method has no unit left to light the picture. Without an own texture the
    // environment alone.
    const Case cases[] = {
        {kEnvMap3, kOwn, 1.0f, 1.0f}, {kEnvMap2, kOwn, 1.0f, 1.0f}, {kEnvMapFixed, kOwn, 1.0f, 1.0f},
        {kEnvMap3, kOwn, 0.5f, 0.5f}, {kEnvMap2, kOwn, 0.5f, 1.0f}, {kEnvMapFixed, kOwn, 0.5f, 0.5f},
        {kEnvMap3, 0, 1.0f, 1.0f},    {kEnvMap2, 0, 1.0f, 1.0f},    {kEnvMapFixed, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kind.name << " flags " << c.flags << " light " << c.light);
        mMaterial.flags = c.flags;
        BeginFrame(c.light);
        MakeEnvMap(c.kind)->DrawWithMaterial(mPart, mGroup, mMesh);
        const float skyShare = c.flags & kOwn ? 0.3f : 1.0f;
        ExpectColour(Left(), Mix(kLeftSky, kBase, skyShare, c.lit), 6, "left");
        ExpectColour(Right(), Mix(kRightSky, kBase, skyShare, c.lit), 6, "right");
    }
}

TEST_F(WRenderMethodShadeTest, MethodsLeaveTheStateTheNextDrawExpects)
{
    struct Case
    {
        const EnvMapKind* kind;  // null: the alpha self-illumination method
        uint16_t flags;
        bool image = true;       // the material's first image slot filled
    };
    constexpr uint16_t kOwn = WMeshMaterial::kOwnTexture;
    const Case cases[] = {
        {&kEnvMap3, kOwn}, {&kEnvMap3, 0}, {&kEnvMap3, kOwn, false},
        {&kEnvMap2, kOwn}, {&kEnvMap2, 0},
        {&kEnvMapFixed, kOwn}, {&kEnvMapFixed, 0}, {&kEnvMapFixed, kOwn, false},
        {nullptr, 0}, {nullptr, 0, false},
    };
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.kind ? c.kind->name : "AlphaSelfIllum") << " flags " << c.flags
                                        << (c.image ? "" : " without image"));
        // Each case from a clean start, so that a leak is charged to the method that made it.
        for (int unit = mUnits - 1; unit >= 0; --unit)
        {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
        }
        BeginFrame(1.0f);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        mMaterial.flags = c.flags;
        mMaterial.images[0].image = c.image ? &mBase : nullptr;
        if (c.kind)
            MakeEnvMap(*c.kind)->DrawWithMaterial(mPart, mGroup, mMesh);
        else
            WRenderMethod_AlphaSelfIllum().DrawWithMaterial(mPart, mGroup, mMesh);

        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        for (int unit = 0; unit < std::min(mUnits, 4); ++unit)
        {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            if (unit > 0)
            {
                EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
            }
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << "unit " << unit;
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T)) << "unit " << unit;
        }
        glActiveTexture(GL_TEXTURE0);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
        float after[4] = {};
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, after);
        EXPECT_EQ(std::memcmp(after, ambient, sizeof(after)), 0);
    }
}

TEST_F(WRenderMethodShadeTest, TexturedPartAfterTheEnvironmentKeepsItsOwnCoordinates)
{
    // Bands across u: the outer quarters one colour, the middle half another. By its own
    // coordinates the quad's left and right show the outer colour; by sphere mapping, whose s
    // stays near 0.5 over a quad facing the eye, they would show the middle one.
    constexpr Rgb kOuter = {250, 200, 40};
    constexpr Rgb kMiddle = {30, 60, 220};
    WImageSPA bands;
    MakeBands(bands, 16, {kOuter, kMiddle, kMiddle, kOuter});
    WMaterial textured;
    textured.SetDiffuse(1, 1, 1, 1);
    textured.SetEmission(1, 1, 1, 1);  // self-lit: the texture as it is
    textured.Layers().emplace_back();
    textured.Layers().back().SetImage(&bands, false);
    WMeshMaterial plainMaterial;
    plainMaterial.listIndex = gMaterialList.Add(textured);
    WMeshData plainMesh = mMesh;
    plainMesh.mMaterials = &plainMaterial;
    WRenderMethod standard;
    const uint32_t outer = PackColour(kOuter.r, kOuter.g, kOuter.b, 255);

    BeginFrame(1.0f);
    standard.DrawPart(mPart, mGroup, plainMesh, true);
    ExpectColour(Left(), outer, 4, "left, alone");
    ExpectColour(Right(), outer, 4, "right, alone");

    // The environment on unit 0 itself.
    mMaterial.flags = 0;
    for (const EnvMapKind& kind : kEnvMapKinds)
    {
        SCOPED_TRACE(kind.name);
        BeginFrame(1.0f);
        MakeEnvMap(kind)->DrawWithMaterial(mPart, mGroup, mMesh);
        mWindow.Clear(0x000000FF);
        standard.DrawPart(mPart, mGroup, plainMesh, true);
        ExpectColour(Left(), outer, 4, "left");
        ExpectColour(Right(), outer, 4, "right");
    }
}

TEST_F(WRenderMethodShadeTest, AlphaSelfIllumLightsByOneMinusAlphaAndGlowsByAlpha)
{
    constexpr Rgb kTexture = {240, 120, 200};
    constexpr uint32_t kGrey = 0x808080FF;
    struct Case
    {
        float light;
        int alpha;
    };
    const Case cases[] = {{1.0f, 0}, {0.25f, 0}, {0.25f, 255}, {0.25f, 128}, {0.0f, 128}};
    WRenderMethod_AlphaSelfIllum method;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "light " << c.light << " alpha " << c.alpha);
        WImageSPA texture;
        MakeBands(texture, 2, {kTexture}, static_cast<uint8_t>(c.alpha));
        mMaterial.images[0].image = &texture;
        BeginFrame(c.light);
        mWindow.Clear(kGrey);
        method.DrawWithMaterial(mPart, mGroup, mMesh);
        // Lit by one minus alpha, self-lit by alpha; what was behind is replaced, not blended.
        const float alpha = static_cast<float>(c.alpha) / 255.0f;
        ExpectColour(Left(), Mix(kTexture, kTexture, 1.0f, c.light * (1.0f - alpha) + alpha), 4, "middle");
    }

    // Without its texture the part is left out rather than drawn with whatever is bound.
    mMaterial.images[0].image = nullptr;
    BeginFrame(1.0f);
    mWindow.Clear(kGrey);
    mBase.GetFramePixmap(0)->Bind();
    method.DrawWithMaterial(mPart, mGroup, mMesh);
    ExpectColour(Left(), kGrey, 0, "without texture");
    EXPECT_NE(ReadLog().find("texture != nullptr"), std::string::npos);
}
