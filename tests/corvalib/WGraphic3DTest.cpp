/*
 * Checks 3D graphics without drawing them: the choice of a level of detail, groups of subs,
 * creation by file extension, bounding spheres, attachment to a bone and the forwarding of packed
 * colours. Most tests use a box graphic with known bounds that counts its updates and deletions,
 * so that results can be followed by hand. Level groups and plain groups take over the subs they
 * accept. Failed checks are looked up in the log by their text.
 */
#include "corvalib/Graphics/WGraphic3D.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGraphic3DSprite.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WGraphicLOD.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A graphic with a box from -1 to 1 on each axis and a farthest vertex at (1, 1, 1).
class BoxGraphic : public WGraphic3D
{
public:
    explicit BoxGraphic(int* deletions = nullptr) : mDeletions(deletions) {}
    ~BoxGraphic() override
    {
        // The counter belongs to the test and must outlive the graphic; without one, nothing is
        // counted.
        if (mDeletions)
            ++*mDeletions;
    }
    void GetBounds(float* outMin, float* outMax) const override
    {
        for (int k = 0; k < 3; ++k)
        {
            // The shift moves the box along all three axes at once: a shift of 5 gives 4 to 6 with
            // its centre at (5, 5, 5). The farthest vertex moves with it, so the radius stays √3.
            outMin[k] = -1.0f + mShift;
            outMax[k] = 1.0f + mShift;
        }
    }
    void FarthestVertex(float* outPoint, const float*) const override
    {
        for (int k = 0; k < 3; ++k)
            outPoint[k] = 1.0f + mShift;
    }
    int GetTriangleCount() const override { return 12; }
    void Update() override
    {
        // Counts the call itself, even when the base class then does nothing because the graphic
        // is attached to another.
        ++mUpdates;
        WGraphic3D::Update();
    }

    float mShift = 0.0f;
    int mUpdates = 0;
    int* mDeletions = nullptr;
};

// Puts back the level-of-detail settings the game writes.
class WGraphicLODTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSavedAdjust = gLodAdjust;
        mSavedFactor = gLodFactor;
        // With adjustment on and a factor of 1, the distances given to AddLod apply unchanged.
        gLodAdjust = true;
        gLodFactor = 1.0f;
    }
    void TearDown() override
    {
        gLodAdjust = mSavedAdjust;
        gLodFactor = mSavedFactor;
    }

    bool mSavedAdjust = false;
    float mSavedFactor = 1.0f;
};
} // namespace

TEST_F(WGraphicLODTest, LevelByDistanceFromTheEye)
{
    WGraphicLOD lod;
    auto* near = new BoxGraphic();
    auto* far = new BoxGraphic();
    // Each level is added with the distance at which it ends, nearest first. The first one added
    // is active before any camera has been seen.
    ASSERT_TRUE(lod.AddLod(near, 100.0f));
    ASSERT_TRUE(lod.AddLod(far, 300.0f));
    EXPECT_EQ(lod.GetCurrentLod(), 0);
    EXPECT_TRUE(near->IsLevelActive());
    EXPECT_FALSE(far->IsLevelActive());

    struct Case
    {
        float distance;
        float factor;
        bool adjust;
        int level;
    };
    // The factor multiplies the distance: 100 x 1.5 = 150, so 149 still takes the first level and
    // 150 the second. The same object goes through all cases, so the level also has to switch back
    // from the second to the first.
    const Case cases[] = {
        {99, 1.0f, true, 0},   {100, 1.0f, true, 1},  // strictly nearer than the distance
        {299, 1.0f, true, 1},  {300, 1.0f, true, 1},  {5000, 1.0f, true, 1}, // past the last: the last
        {24, 0.1f, true, 0},   {25, 0.1f, true, 1},   // factor at least 0.25: 100 becomes 25
        {149, 1.5f, true, 0},  {150, 1.5f, true, 1},
        {5000, 1.0f, false, 0}, // without adjustment always the first
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " factor " << c.factor);
        gLodFactor = c.factor;
        gLodAdjust = c.adjust;
        WCamera camera;
        // The graphic is at the origin, so the eye's y is the distance itself.
        camera.SetEye(0.0f, c.distance, 0.0f);
        lod.UpdateLod(camera);
        EXPECT_EQ(lod.GetCurrentLod(), c.level);
        EXPECT_EQ(near->IsLevelActive(), c.level == 0);
        EXPECT_EQ(far->IsLevelActive(), c.level == 1);
    }
}

TEST_F(WGraphicLODTest, CentreOffsetTurnsWithTheGraphic)
{
    WGraphicLOD lod;
    lod.AddLod(new BoxGraphic(), 100.0f);
    lod.AddLod(new BoxGraphic(), 300.0f);
    const float position[3] = {10, 0, 0};
    lod.SetPosition(position);
    WQuat half;
    QuatFromAxisAngle(half, 0, 0, 1, 3.14159265f);
    lod.SetOrientation(half);
    const float offset[3] = {0, 50, 0};
    lod.SetLodCentreOffset(offset);
    float centre[3];
    lod.GetLodCentre(centre);
    // The half turn takes the offset (0, 50, 0) to (0, -50, 0), and adding the position gives (10,
    // -50, 0). The tolerance allows for the rounded value of pi.
    ExpectVecNear(centre, 10, -50, 0, 1e-3f);
    // The eye at the graphic's position is 50 from the centre: the first level.
    WCamera camera;
    camera.SetEye(position);
    lod.ChooseLod(camera);
    EXPECT_EQ(lod.GetCurrentLod(), 0);
}

TEST_F(WGraphicLODTest, QueriesAnswerForTheCurrentLevelAndAnEmptyOneIsReported)
{
    WGraphicLOD lod;
    EXPECT_EQ(lod.GetTriangleCount(), 0);
    // The log holds the failed condition as text, so renaming one of these members means changing
    // this string as well.
    EXPECT_NE(ReadLog().find("mCurLod >= 0 && mCurLod < mSubCount"), std::string::npos);
    auto* level = new BoxGraphic();
    level->mShift = 5.0f;
    lod.AddLod(level, 100.0f);
    float centre[3];
    // The box runs from 4 to 6, so the radius is the distance from its centre (5, 5, 5) to the
    // corner (6, 6, 6), √3.
    EXPECT_NEAR(lod.GetCenterAndRadius(centre), 1.7320508f, 1e-5f);
    ExpectVecNear(centre, 5, 5, 5);
    EXPECT_EQ(lod.GetTriangleCount(), 12);
}

TEST(WGraphic3DGroup, NinthSubIsRefusedAndLeftToTheCaller)
{
    int deletions = 0;
    {
        WGraphic3DGroup group;
        for (int i = 0; i < W_MAX_3DSUBS; ++i)
            ASSERT_TRUE(group.AddSub(new BoxGraphic(&deletions), static_cast<float>(i)));
        // On the stack on purpose: a group that kept the refused sub would delete it a second
        // time. It also ends before the group does, being declared later.
        BoxGraphic ninth(&deletions);
        EXPECT_FALSE(group.AddSub(&ninth, 8.0f));
        EXPECT_EQ(group.GetSubCount(), W_MAX_3DSUBS);
        EXPECT_EQ(group.GetSub(W_MAX_3DSUBS), nullptr);
        EXPECT_NE(ReadLog().find("mSubCount < W_MAX_3DSUBS"), std::string::npos);
        // Eight subs of 12 triangles make 96; the refused one adds none.
        EXPECT_EQ(group.GetTriangleCount(), 8 * 12);
    }
    // The eight owned subs and the refused one, which the caller kept.
    EXPECT_EQ(deletions, W_MAX_3DSUBS + 1);
}

TEST(WGraphic3DGroup, PlacementAndFlagsReachEverySubBoundsAreTheirUnion)
{
    WGraphic3DGroup group;
    auto* a = new BoxGraphic();
    auto* b = new BoxGraphic();
    b->mShift = 10.0f;
    group.AddSub(a, 0.0f);
    group.AddSub(b, 0.0f);
    const float position[3] = {1, 2, 3};
    group.SetPosition(position);
    group.AddFlags(0x400);
    // Visibility is kept apart from these flags: they still read exactly 0x400 after the group has
    // been hidden.
    group.SetVisible(false);
    for (const WGraphic3D* sub : {static_cast<WGraphic3D*>(a), static_cast<WGraphic3D*>(b)})
    {
        ExpectVecNear(sub->GetPositionRef(), 1, 2, 3);
        EXPECT_EQ(sub->GetFlags(), 0x400u);
        EXPECT_FALSE(sub->IsVisible());
    }
    EXPECT_EQ(group.GetFlags(), 0x400u);
    float low[3];
    float high[3];
    // One box spans -1 to 1 and the shifted one 9 to 11, so together they span -1 to 11. The
    // group's position (1, 2, 3) does not enter, because the bounds are in local coordinates.
    group.GetBounds(low, high);
    ExpectVecNear(low, -1, -1, -1);
    ExpectVecNear(high, 11, 11, 11);
    const float origin[3] = {0, 0, 0};
    float farthest[3];
    // Measured from the origin, the shifted box's corner (11, 11, 11) beats the other's (1, 1, 1).
    group.FarthestVertex(farthest, origin);
    ExpectVecNear(farthest, 11, 11, 11);
}

TEST(WGraphic3D, CreateChoosesTheGraphicByExtension)
{
    enum class Kind { Sprite, Model, None };
    struct Case
    {
        const char* name;
        Kind kind;
    };
    // Upper and lower case count alike. A dot in a directory name starts no extension, so
    // "maps.v2/x" is a model, while an extension that is present but unknown gives null.
    const Case cases[] = {
        {"effects/X.SPA", Kind::Sprite},
        {"effects/x.Spa", Kind::Sprite},
        {"effects/x.txt", Kind::None},
        {"units/x.GLB", Kind::Model},
        {"maps.v2/x", Kind::Model},  // no extension: a model
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The caller owns what Create returns. For a null result both casts below give null, which
        // is what Kind::None expects of them.
        std::unique_ptr<WGraphic3D> graphic(WGraphic3D::Create(c.name, 1.0f));
        EXPECT_EQ(dynamic_cast<WGraphic3DSprite*>(graphic.get()) != nullptr, c.kind == Kind::Sprite);
        EXPECT_EQ(dynamic_cast<WMaglob*>(graphic.get()) != nullptr, c.kind == Kind::Model);
        if (c.kind == Kind::None)
        {
            EXPECT_EQ(graphic, nullptr);
        }
    }
    // Exactly one report, from the .txt name; the name without an extension must not add another.
    EXPECT_EQ(CountOf(ReadLog(), "Unknown Graphic Type"), 1u);
}

TEST(WGraphic3D, SphereCullingTakesTheBoundsAndTheLargestScale)
{
    BoxGraphic graphic;
    graphic.mShift = 1.0f; // box 0..2, centre (1, 1, 1), radius √3
    graphic.SetSphereCulling(true);
    const float position[3] = {100, 0, 0};
    graphic.SetPosition(position);
    WQuat quarter;
    QuatFromAxisAngle(quarter, 0, 0, 1, 1.5707964f);
    graphic.SetOrientation(quarter);
    graphic.SetScale(1.0f, 3.0f, 2.0f);
    float centre[3];
    float radius = 0.0f;
    // The quarter turn takes the centre (1, 1, 1) to (-1, 1, 1), and the position moves it to (99,
    // 1, 1). The radius √3 grows by the largest of the three scales, 3, to about 5.2, so the
    // sphere holds the box on each axis.
    graphic.GetBoundingSphere(centre, &radius);
    float turned[3] = {1, 1, 1};
    QuatRotateVector(turned, quarter);
    ExpectVecNear(centre, 100 + turned[0], turned[1], turned[2]);
    EXPECT_NEAR(radius, 1.7320508f * 3.0f, 1e-5f);
}

TEST(WGraphic3D, AttachedGraphicIsUpdatedOnlyByItsTarget)
{
    // target <- rider <- passenger: the passenger counts the rider's real updates.
    auto target = std::make_unique<BoxGraphic>();
    BoxGraphic rider;
    BoxGraphic passenger;
    rider.AttachToBone(target.get(), 2, nullptr, nullptr);
    passenger.AttachToBone(&rider, 0, nullptr, nullptr);
    EXPECT_EQ(target->GetAttachedCount(), 1);
    // An attached graphic ignores its own Update, so nothing reaches the passenger until the
    // target is updated and passes the call down the chain.
    rider.Update();
    EXPECT_EQ(passenger.mUpdates, 0);
    target->Update();
    EXPECT_EQ(passenger.mUpdates, 1);
    // Attaching again to the same target does not list it twice.
    rider.AttachToBone(target.get(), 3, nullptr, nullptr);
    EXPECT_EQ(target->GetAttachedCount(), 1);
    // A target that goes away leaves its riders unattached; detached, the rider updates itself.
    target.reset();
    EXPECT_EQ(rider.GetAttachTarget(), nullptr);
    rider.Update();
    EXPECT_EQ(passenger.mUpdates, 2);
    passenger.Detach();
    EXPECT_EQ(rider.GetAttachedCount(), 0);
}

TEST(WGraphic3D, PackedColourFormsPassFloatsAndSpecularBytesOn)
{
    // The override would hide the packed-colour overload of the same name; the using declaration
    // keeps it callable on this type.
    struct Recorder : WGraphic3D
    {
        using WGraphic3D::SetGroupDiffuse;
        void SetGroupDiffuse(const WColorF& colour, int group, int) override
        {
            mColour = colour;
            mGroup = group;
        }
        void SetMaterialSpecularBytes(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) override
        {
            mMaterial = material;
            mBytes[0] = red;
            mBytes[1] = green;
            mBytes[2] = blue;
            mBytes[3] = alpha;
        }
        WColorF mColour;
        int mGroup = 0;
        int mMaterial = 0;
        uint8_t mBytes[4] = {};
    } graphic;
    // Alpha 0x80, red 0xFF, green 0x00, blue 0x33.
    graphic.SetGroupDiffuse(0x3300FF80u, 4, 0);
    EXPECT_EQ(graphic.mGroup, 4);
    EXPECT_FLOAT_EQ(graphic.mColour.r, 1.0f);
    EXPECT_FLOAT_EQ(graphic.mColour.g, 0.0f);
    EXPECT_FLOAT_EQ(graphic.mColour.b, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(graphic.mColour.a, 0x80 / 255.0f);
    graphic.SetAllMaterialsSpecular(0x3300FF80u);
    // Material -1 stands for all materials. The recorder starts at 0, so this also shows that the
    // call arrived.
    EXPECT_EQ(graphic.mMaterial, -1);
    EXPECT_EQ(graphic.mBytes[0], 0xFF);
    EXPECT_EQ(graphic.mBytes[2], 0x33);
    EXPECT_EQ(graphic.mBytes[3], 0x80);
}
