#include "corvalib/Graphics/WScene.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDeferredDraw.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicLOD.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace
{
// Records its draws into a shared journal and its deletion.
class JournalDraw : public WDeferredDraw
{
public:
    JournalDraw(std::string name, const float* position, std::vector<std::string>* journal)
        : mName(std::move(name)), mJournal(journal)
    {
        for (int k = 0; k < 3; ++k)
            mPosition[k] = position[k];
    }
    ~JournalDraw() override { mJournal->push_back("delete " + mName); }
    void GetPosition(float* outPoint) const override
    {
        for (int k = 0; k < 3; ++k)
            outPoint[k] = mPosition[k];
    }
    void Draw() override { mJournal->push_back("draw " + mName); }

private:
    std::string mName;
    float mPosition[3];
    std::vector<std::string>* mJournal;
};

// Counts its own deletion (owned cameras and environments).
class CountedCamera : public WCamera
{
public:
    explicit CountedCamera(int* deletions) : mDeletions(deletions) {}
    ~CountedCamera() override { ++*mDeletions; }

private:
    int* mDeletions;
};

class CountedEnvironment : public WGfxEnvironment
{
public:
    explicit CountedEnvironment(int* deletions) : mDeletions(deletions) {}
    ~CountedEnvironment() override { ++*mDeletions; }

private:
    int* mDeletions;
};

// A window for the layers' set-up; CAMERA put back afterwards.
class WSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        mSavedCamera = CAMERA;
        mCamera.SetEye(0, -100, 0);
        mCamera.SetTarget(0, 0, 0);
        mCamera.SetUp(0, 0, 1);
    }
    void TearDown() override { CAMERA = mSavedCamera; }

    GlTestWindow mWindow;
    WCamera mCamera;
    WCamera* mSavedCamera = nullptr;
    std::vector<std::string> mJournal;
};
} // namespace

TEST_F(WSceneTest, LayersWithoutCameraAreSkippedUntilTheyGetOne)
{
    auto scene = std::make_unique<WScene>();
    scene->Render();
    EXPECT_EQ(WScene::GetCurrentLayer(), nullptr);

    scene->GetLayer(2)->SetCamera(&mCamera, false);
    scene->Render();
    EXPECT_EQ(WScene::GetCurrentLayer(), scene->GetLayer(2));
    EXPECT_EQ(CAMERA, &mCamera); // set before the particles draw
    EXPECT_EQ(gRenderState->GetMode(), WRenderState::kMode3D);

    EXPECT_EQ(scene->GetLayer(4), nullptr);
    EXPECT_EQ(scene->GetLayer(-1), nullptr);
    EXPECT_NE(ReadLog().find("layerIndex >= 0 && layerIndex < WSCENE_MAX_LAYERS"), std::string::npos);

    // The current layer going away stops being current.
    scene.reset();
    EXPECT_EQ(WScene::GetCurrentLayer(), nullptr);
}

TEST_F(WSceneTest, DeferredDrawsRunAfterTheLayerInQueueOrderAndAreDeleted)
{
    const float near[3] = {0, -90, 0};
    const float far[3] = {0, 100, 0};
    // No layer drawn yet: not queued, deleted at once.
    WScene::QueueDeferredDraw(new JournalDraw("early", near, &mJournal));
    EXPECT_EQ(mJournal, std::vector<std::string>{"delete early"});
    mJournal.clear();

    auto scene = std::make_unique<WScene>();
    WSceneLayer* layer = scene->GetLayer(0);
    layer->SetCamera(&mCamera, false);
    layer->Setup();
    WScene::QueueDeferredDraw(new JournalDraw("far", far, &mJournal));
    WScene::QueueDeferredDraw(new JournalDraw("near", near, &mJournal));
    ASSERT_EQ(layer->GetDeferredCount(), 2);
    // Distances are recorded from the eye (0, -100, 0), squared; the order is not changed.
    EXPECT_FLOAT_EQ(layer->GetDeferredDistance(0), 200.0f * 200.0f);
    EXPECT_FLOAT_EQ(layer->GetDeferredDistance(1), 10.0f * 10.0f);
    layer->Draw();
    const std::vector<std::string> expected = {"draw far", "draw near", "delete far", "delete near"};
    EXPECT_EQ(mJournal, expected);
    EXPECT_EQ(layer->GetDeferredCount(), 0);

    // Objects still queued when the layer goes away are deleted with it.
    mJournal.clear();
    WScene::QueueDeferredDraw(new JournalDraw("left", near, &mJournal));
    scene.reset();
    EXPECT_EQ(mJournal, std::vector<std::string>{"delete left"});
}

TEST_F(WSceneTest, BackgroundCameraLooksFromAFixedDistanceAlongTheViewDirection)
{
    WScene scene;
    WSceneLayer* layer = scene.GetLayer(0);
    mCamera.SetFov(60.0f);
    layer->SetCamera(&mCamera, false);
    layer->SetBackground(true);
    EXPECT_EQ(layer->GetCamera(), &mCamera); // until the first set-up makes its own
    layer->Setup();
    WCamera* sky = layer->GetCamera();
    ASSERT_NE(sky, &mCamera);
    float eye[3];
    sky->GetEye(eye);
    ExpectVecNear(eye, 0, -100, 0, 1e-3f);
    EXPECT_FLOAT_EQ(sky->GetFov(), 60.0f);
    EXPECT_FLOAT_EQ(sky->GetNear(), 10.0f);
    EXPECT_FLOAT_EQ(sky->GetFar(), 2000.0f);
    ExpectVecNear(layer->GetEye(), 0, -100, 0, 1e-3f);

    // Moving the layer camera far away changes only the direction the sky is seen from.
    mCamera.SetEye(5000, 5000, 0);
    mCamera.SetTarget(4000, 5000, 0);
    layer->Setup();
    sky->GetEye(eye);
    ExpectVecNear(eye, 100, 0, 0, 1e-3f);
    float target[3];
    sky->GetTarget(target);
    ExpectVecNear(target, 0, 1, 0);
    layer->EndBackground();
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
}

TEST_F(WSceneTest, ClearDeletesOnlyWhatTheLayerOwns)
{
    int deletions = 0;
    WScene scene;
    scene.GetLayer(0)->SetCamera(new CountedCamera(&deletions), true);
    scene.GetLayer(0)->SetEnvironment(new CountedEnvironment(&deletions), true);
    CountedCamera shared(&deletions);
    scene.GetLayer(1)->SetCamera(&shared, false);
    // Replacing an owned camera deletes it.
    scene.GetLayer(2)->SetCamera(new CountedCamera(&deletions), true);
    scene.GetLayer(2)->SetCamera(nullptr, false);
    EXPECT_EQ(deletions, 1);

    scene.ClearAll();
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(scene.GetLayer(0)->GetCamera(), nullptr);
    EXPECT_EQ(scene.GetLayer(0)->GetEnvironment(), nullptr);
    EXPECT_EQ(scene.GetLayer(1)->GetCamera(), &shared);
}

TEST_F(WSceneTest, EnvironmentLightsTheLayerAndItsAbsenceSwitchesLightingOff)
{
    WScene scene;
    WSceneLayer* layer = scene.GetLayer(0);
    layer->SetCamera(&mCamera, false);
    layer->Setup();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    WGfxEnvironment environment;
    environment.AddDirectionalLight(0, 0, 2, 255, 255, 255);
    layer->SetEnvironment(&environment, false);
    layer->Setup();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // The light's direction went through the camera's view: (0, 0, 1) up is the eye's +y.
    float position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_NEAR(position[1], 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(position[3], 0.0f);
}

namespace
{
// A one-part model that notes where it is drawn and when it is reset.
class JournalModel : public WGraphic3D
{
public:
    explicit JournalModel(std::vector<std::string>* journal) : mJournal(journal) {}
    void DrawGroupByIndex(int group, int part) override
    {
        float position[3];
        GetPosition(position);
        mJournal->push_back("group " + std::to_string(group) + " piece " + std::to_string(part) + " at x " +
                            std::to_string(static_cast<int>(position[0])));
    }
    void ResetState() override { mJournal->push_back("reset"); }
    // Drawn whole, as a level of a level-of-detail graphic is.
    void Draw() override { mJournal->push_back("whole " + std::to_string(mNumber)); }

    int mNumber = 0;

private:
    std::vector<std::string>* mJournal;
};
} // namespace

TEST_F(WSceneTest, TheLayerRootDrawsItsObjectsWhereTheyStand)
{
    WScene scene;
    WSceneLayer* layer = scene.GetLayer(1);
    ASSERT_NE(layer->GetRoot(), nullptr);
    EXPECT_TRUE(layer->GetRoot()->IsFrozen());
    const float at[3] = {7.0f, 0.0f, 0.0f};
    WGameObject* object = layer->AddModelObject(new JournalModel(&mJournal), at);
    EXPECT_EQ(object->GetParent(), layer->GetRoot());

    layer->SetCamera(&mCamera, false);
    scene.Render();
    object->SetPositionXYZ(9.0f, 0.0f, 0.0f);
    object->SetVisible(false);
    scene.Render();
    object->SetVisible(true);
    scene.Render();
    layer->ResetModels();
    EXPECT_EQ(mJournal, (std::vector<std::string>{"group 0 piece 0 at x 7", "group 0 piece 0 at x 9", "reset"}));

    EXPECT_EQ(layer->AddModelByName("models/nothing.xyz"), nullptr); // no graphic for that kind
    EXPECT_EQ(layer->GetRoot()->GetSubObjectCount(), 1);
}

// A level-of-detail graphic has no parts of its own: the root files it as one part and draws
// its current level whole, where the object stands, and nothing while the object is hidden.
TEST_F(WSceneTest, TheLayerRootDrawsALevelOfDetailGraphicsCurrentLevel)
{
    WScene scene;
    WSceneLayer* layer = scene.GetLayer(1);
    auto* near = new JournalModel(&mJournal);
    near->mNumber = 1;
    auto* far = new JournalModel(&mJournal);
    far->mNumber = 2;
    auto* lod = new WGraphicLOD;
    ASSERT_TRUE(lod->AddLod(near, 1000.0f));
    ASSERT_TRUE(lod->AddLod(far, 5000.0f));
    const float at[3] = {7.0f, 0.0f, 0.0f};
    WGameObject* object = layer->AddModelObject(lod, at);
    EXPECT_EQ(layer->GetRoot()->GetEntryCount(), 1);

    layer->SetCamera(&mCamera, false);
    scene.Render();
    object->SetVisible(false);
    scene.Render();
    EXPECT_EQ(mJournal, (std::vector<std::string>{"whole 1"}));
    EXPECT_EQ(layer->GetRoot()->GetPartsDrawn(), 0);
    object->SetVisible(true);
    scene.Render();
    EXPECT_EQ(layer->GetRoot()->GetPartsDrawn(), 1);
}
