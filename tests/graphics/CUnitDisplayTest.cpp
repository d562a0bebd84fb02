// The unit display on small written tables: display ids, the fallback troop type, which
// animation an action plays, and troops returning to idle. The animation sets are stepped by
// hand beside the display's per-frame update (a test clock through gFrameDeltaSeconds).

#include "source/graphics/CUnitDisplay.h"

#include "source/graphics/CBattleWorldDisplay.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CProjectileDisplay.h"
#include "source/graphics/CTerrainDisplay.h"

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WFillBar3D.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CItemManager.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/WorldEffectRecorder.h"
#include "tools/writers/AnimListWriter.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/TroopGfxWriter.h"
#include "tools/writers/WamWriter.h"
#include "tools/writers/WheWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

namespace
{
constexpr const char* kKnightList = "animations/knight/knight_anims.slb";
constexpr const char* kSkeleton = "animations/humanoid/skeleton.whe";
// Named only by boss type 901, so finding this list loaded shows that Setup follows the boss table
// as well as the ordinary one.
constexpr const char* kBossList = "animations/boss/boss_anims.slb";

// Action, seconds long, looping.
struct TestAnim
{
    // The number under which the list holds the animation, also used in the name of its .wam file.
    int32_t mAction;
    float mLength;
    bool mLoop;
};
// Actions 7, 8, 50 and 77 are left out on purpose. The first three can then be played only through
// a remap or alias, and 77 has to fall back to idle, 31. The actions of 0.3 s let one run length
// serve every case of the return-to-idle test.
constexpr TestAnim kAnims[] = {
    {31, 2.0f, true}, {12, 0.5f, false}, {30, 0.3f, false}, {131, 0.3f, false},
    {5, 0.3f, false}, {40, 0.3f, true},
};

// Writes one .wam file for each entry of kAnims and a list that names them. The prefix keeps the
// files of the three lists apart: "animations/knight/k" and action 12 give
// animations/knight/k12.wam. The function has to return void, because ASSERT_TRUE leaves it with a
// plain return.
void WriteAnimList(const std::string& path, const std::string& prefix)
{
    AnimListWriter list;
    for (const TestAnim& anim : kAnims)
    {
        const std::string wam = prefix + std::to_string(anim.mAction) + ".wam";
        WamWriter writer(anim.mLength);
        WamWriter::Key first;
        WamWriter::Key last;
        // The second key sits at the animation's full length, so the channel has movement to play
        // from start to end. The channel's name has to match the one bone of the skeleton written
        // in SetUp.
        last.time = anim.mLength;
        last.value[2] = 10.0f;
        writer.AddChannel("root", 1, 0, {first, last});
        ASSERT_TRUE(writer.Save(wam));
        list.AddRecord(anim.mAction, wam, -1, 1.0f, anim.mLoop ? 1 : 0);
    }
    ASSERT_TRUE(list.Save(path));
}

// Builds a record with the parts that the test types have in common; the caller adds remaps or a
// picture where a type needs them.
TroopGfxWriterType Troop(uint32_t type, const std::string& animList)
{
    TroopGfxWriterType troop;
    troop.mTypeIndex = type;
    troop.mAnimList = animList;
    troop.mSkeleton = kSkeleton;
    // Every type shares these two files. A test that wants other models therefore has to overwrite
    // both of them before it creates its units.
    troop.mLodModels = {"characters/troop_0.glb", "characters/troop_1.glb"};
    return troop;
}

// A GL window, a world of its own and one search folder; leaves the unit display shut down.
class UnitDisplayFixture : public testing::Test
{
protected:
    // Answers false without a window and leaves the skipping to the caller, because GTEST_SKIP
    // returns only from the function it stands in. The search folders are cleared first, so files
    // are looked up through the given folder and not through one added by an earlier test.
    bool Prepare(const std::string& folder)
    {
        if (!mWindow.IsReady())
            return false;
        WFile::Init();
        WFile::ClearSearchDirs();
        WFile::AddSearchDir(folder.c_str(), false);
        // Owned by the fixture and deleted in TearDown. Units created with mAddToWorld hang their
        // graphics in it, so it has to exist before the first CreateUnit.
        gWorld = new WGameObjectGroup;
        return true;
    }
    void TearDown() override
    {
        // The display goes down before the world is deleted, because its units' graphics and
        // banner parts are children of gWorld.
        gUnitDisplay->Shutdown();
        delete gWorld;
        WFile::ClearSearchDirs();
    }

    // Declared first and in the base class, so the window is built before the other members and
    // destroyed after them, including those of the derived fixtures.
    GlTestWindow mWindow;
    // Members are built before SetUp runs, so these hold the globals as they were before Prepare
    // or a test replaces them.
    ScopedGlobal<WGameObjectGroup*> mWorld{gWorld};
    ScopedGlobal<CGameSettings*> mSettings{gGameSettings};
};

class CUnitDisplayTest : public UnitDisplayFixture
{
protected:
    // Writes every file the tables refer to and calls Setup last, since Setup reads the tables and
    // animation lists from disk.
    void SetUp() override
    {
        if (!Prepare(""))
            GTEST_SKIP() << "no OpenGL window";
        // The writers save into these folders, so they are created before the first Save.
        for (const char* folder : {"characters", "animations/humanoid", "animations/knight", "animations/boss"})
            std::filesystem::create_directories(folder);
        for (const char* model : {"characters/troop_0.glb", "characters/troop_1.glb"})
        {
            GlbWriter glb;
            glb.AddGroup(GlbWriter::Cube("body", 10.0f, -1));
            ASSERT_TRUE(glb.Save(model));
        }
        WheWriter skeleton;
        WheWriter::Bone root;
        // The bone name ties three things together: the animation channels, this skeleton and the
        // bone position asked for in the battle link test.
        root.name = "root";
        skeleton.AddBone(root);
        ASSERT_TRUE(skeleton.Save(kSkeleton));
        WriteAnimList(kHumanoidAnimList, "animations/humanoid/a");
        WriteAnimList(kKnightList, "animations/knight/k");
        WriteAnimList(kBossList, "animations/boss/b");

        TroopGfxWriter chars;
        // Type 45 has to be in the ordinary table, because a troop type without a record borrows
        // its graphics.
        chars.AddType(Troop(45, ""));
        TroopGfxWriterType knight = Troop(12, kKnightList);
        // The pairs form a chain on purpose: 7 gives 50, and 50 gives 5. A lookup that followed
        // pairs repeatedly would turn 7 into 5, while a single step stops at 50, which then plays
        // as 12.
        knight.mRemaps = {{7, 50}, {8, 40}, {50, 5}};
        knight.mPicture = "characters/icons/knight";
        chars.AddType(knight);
        ASSERT_TRUE(chars.Save("characters/chargraphics.slb"));
        TroopGfxWriter bosses;
        // These two types stand in the boss table alone, so a lookup that reads the wrong table
        // finds nothing.
        bosses.AddType(Troop(900, ""));
        bosses.AddType(Troop(901, kBossList));
        ASSERT_TRUE(bosses.Save("characters/bossgraphics.slb"));

        // The step of the test clock. It has to be above zero, because RunFor advances its loop by
        // this value and would not end otherwise.
        gFrameDeltaSeconds = 0.02f;
        ASSERT_TRUE(gUnitDisplay->Setup());
    }

    // Creates a unit in gWorld and answers its display id. The boss flag chooses the table in
    // which the type is looked up.
    int32_t Create(int32_t type, int32_t count = 1, bool boss = false)
    {
        UnitDisplaySetup setup;
        setup.mTroopType = type;
        setup.mTroopCount = count;
        setup.mBoss = boss;
        setup.mAddToWorld = true;
        return gUnitDisplay->CreateUnit(setup);
    }
    // Answers null when the unit or troop does not exist. RunFor uses the result directly, so it
    // needs the id of an existing unit.
    static WAnimSet* AnimSet(int32_t id, int troop)
    {
        WGraphic3D* model = gUnitDisplay->GetTroopGraphic3D(id, troop);
        return model ? model->GetAnimation() : nullptr;
    }
    // Steps the animations and the display by the test clock.
    static void RunFor(int32_t id, float seconds)
    {
        // The animation moves before the display's update, so in each step the display judges the
        // animation's new time. Only troop 0 is stepped. At 0.02 s a step, 0.2 s takes about ten
        // rounds.
        for (float t = 0.0f; t < seconds; t += gFrameDeltaSeconds)
        {
            AnimSet(id, 0)->Update(gFrameDeltaSeconds);
            gUnitDisplay->Update();
        }
    }

    ScopedGlobal<float> mDelta{gFrameDeltaSeconds};
    ScopedGlobal<CVeskGame*> mGame{gVeskGame};
};
} // namespace

TEST_F(CUnitDisplayTest, IdsStartAt111AndAgainAfterShutdownAndSetup)
{
    EXPECT_EQ(Create(45), 111);
    EXPECT_EQ(Create(12, 3), 112);
    // FindUnit answers the unit's place in the list, not its id: 112 was created second, so it is
    // at 1. An unknown id gives -1.
    EXPECT_EQ(gUnitDisplay->FindUnit(112), 1);
    EXPECT_EQ(gUnitDisplay->FindUnit(-1), -1);
    EXPECT_EQ(gUnitDisplay->FindUnit(113), -1);
    // The unit has three troops, numbered 0 to 2, so 2 is the last valid index and 3 is the first
    // one past the end.
    EXPECT_NE(gUnitDisplay->GetTroopGraphic(112, 2), nullptr);
    EXPECT_EQ(gUnitDisplay->GetTroopGraphic(112, 3), nullptr);
    EXPECT_EQ(gUnitDisplay->SetTroopAnimation(113, 0, 5), -1);

    gUnitDisplay->Shutdown();
    EXPECT_FALSE(gUnitDisplay->GetUnitShownFlag(111));
    ASSERT_TRUE(gUnitDisplay->Setup());
    // The same id as the first unit of the test, so the numbering starts over with a new Setup and
    // does not run on from 112.
    EXPECT_EQ(Create(45), 111);
}

// The screens reach the troop pictures through the unit display only while it is set up; a
// type without a picture, a boss type and a type without a record have none.
TEST_F(CUnitDisplayTest, TheScreensFindTroopPicturesWhileItIsSetUp)
{
    ASSERT_EQ(gTroopPictures, gUnitDisplay);
    const struct
    {
        // Each null case has its own reason: 45 has a record without a picture, 900 is only in the
        // boss table, and 999 and -1 have no record at all.
        int32_t mType;
        const char* mPicture;
    } cases[] = {{12, "characters/icons/knight"}, {45, nullptr}, {900, nullptr}, {999, nullptr}, {-1, nullptr}};
    for (const auto& c : cases)
    {
        const char* picture = gTroopPictures->FindTroopPicture(c.mType);
        // EXPECT_STREQ takes null pointers: two nulls are equal, and a null differs from any
        // string, so one check serves both kinds of case.
        EXPECT_STREQ(picture, c.mPicture) << c.mType;
    }
    gUnitDisplay->Shutdown();
    EXPECT_EQ(gTroopPictures, nullptr);
}

TEST_F(CUnitDisplayTest, UnknownTypeUsesType45WithAWarning)
{
    const int32_t id = Create(999, 2);
    EXPECT_NE(ReadLog().find("WARNING:  No graphics info for troop type index 999\n"), std::string::npos);
    // The second troop has a model too, so the borrowed record serves the whole unit and not just
    // its first troop.
    ASSERT_NE(gUnitDisplay->GetTroopGraphic3D(id, 1), nullptr);
    // Boss types come from the boss table, not the ordinary one.
    Create(900, 1, true);
    // Still the one warning from type 999: creating boss 900 has added none, so its record was
    // found.
    EXPECT_EQ(CountOf(ReadLog(), "No graphics info"), 1u);
    // A plain lookup answers null without a warning; the count taken at the end of the test is
    // still one.
    EXPECT_EQ(gUnitDisplay->FindGraphicsInfo(900), nullptr);
    EXPECT_NE(gUnitDisplay->FindBossGraphicsInfo(900), nullptr);
    // A boss record's own list is loaded with the others: its troops animate.
    EXPECT_NE(gUnitDisplay->FindAnimList(kBossList), nullptr);
    const int32_t boss = Create(901, 1, true);
    // A result of 0 or more is the index of the animation source that was started; -1 means that
    // nothing was.
    EXPECT_GE(gUnitDisplay->SetTroopAnimation(boss, 0, 12), 0);
    EXPECT_EQ(CountOf(ReadLog(), "No graphics info"), 1u);
}

TEST_F(CUnitDisplayTest, ActionsPlayTheirRemappedAnimation)
{
    // The stored action and the animation played are checked apart because they can differ.
    // Request 7 becomes 50 by its pair and then 12 by the alias, and 12 is stored and played.
    // Request 77 has neither pair nor animation: 77 is stored while 31 plays.
    struct Case
    {
        const char* mName;
        int mRequested;
        int16_t mAction;     // stored as current
        int32_t mPlayed;     // the list entry whose animation plays
    };
    // Knight pairs: 7 -> 50, 8 -> 40, 50 -> 5.
    const Case cases[] = {
        {"50 after remapping plays 12", 7, 12, 12},
        {"a pair takes 50 before the alias", 50, 5, 5},
        {"plain remap", 8, 40, 40},
        {"no pair", 30, 30, 30},
        {"missing plays idle", 77, 77, 31},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // A new unit for each case starts from idle, so the action of the case before cannot make
        // the request count as already playing.
        const int32_t id = Create(12);
        const int source = gUnitDisplay->SetTroopAnimation(id, 0, c.mRequested);
        ASSERT_GE(source, 0);
        EXPECT_EQ(gUnitDisplay->GetTroopAction(id, 0), c.mAction);
        // Spelled in other letter case than kKnightList, so the lookup has to ignore case to find
        // the list.
        WAnimList* list = gUnitDisplay->FindAnimList("ANIMATIONS/Knight/knight_anims.slb");
        ASSERT_NE(list, nullptr);
        // Compares the animation objects themselves. The knight and humanoid lists hold the same
        // action numbers, so a number alone would not show that the right list was used.
        EXPECT_EQ(AnimSet(id, 0)->GetSourceAnim(source), list->FindEntry(c.mPlayed, nullptr));
    }
    const TroopGfxInfo* knight = gUnitDisplay->FindGraphicsInfo(12);
    ASSERT_NE(knight, nullptr);
    // GetTroopAnimation takes the same steps, 7 to 50 to 12, but only looks the animation up and
    // needs no unit.
    EXPECT_EQ(gUnitDisplay->GetTroopAnimation(*knight, 7), gUnitDisplay->FindAnimList(kKnightList)->FindEntry(12, nullptr));
}

TEST_F(CUnitDisplayTest, TheCurrentActionDoesNotRestart)
{
    const int32_t id = Create(45);
    ASSERT_GE(gUnitDisplay->SetTroopAnimation(id, 0, 12), 0);
    // 0.2 s into an animation of 0.5 s that does not loop, so action 12 is still current when it
    // is asked for again.
    RunFor(id, 0.2f);
    WAnimSet* set = AnimSet(id, 0);
    const int sources = set->GetSourceCount();
    const float time = set->GetSourceTime(0, true);
    EXPECT_EQ(gUnitDisplay->SetTroopAnimation(id, 0, 12), -1);
    // Neither a new source nor a changed time: the refused request has left the running animation
    // as it was.
    EXPECT_EQ(set->GetSourceCount(), sources);
    EXPECT_FLOAT_EQ(set->GetSourceTime(0, true), time);
    // Idle is the action at creation.
    EXPECT_EQ(gUnitDisplay->SetTroopAnimation(Create(45), 0, 31), -1);
}

TEST_F(CUnitDisplayTest, FinishedActionsReturnToIdleUnlessHeldOrLooping)
{
    struct Case
    {
        int mAction;
        bool mBackToIdle;
    };
    // Each animation is 0.3 s long.
    const Case cases[] = {{5, true}, {30, false}, {131, false}, {40, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAction);
        const int32_t id = Create(45);
        ASSERT_GE(gUnitDisplay->SetTroopAnimation(id, 0, c.mAction), 0);
        // Stops 0.05 s before the end of the animation, so a return to idle that comes too early
        // is caught.
        RunFor(id, 0.25f);
        EXPECT_EQ(gUnitDisplay->GetTroopAction(id, 0), c.mAction);
        // With the 0.25 s above this makes 0.44 s, which is 0.14 s past the end of the animation
        // and leaves the display a few updates in which to react.
        RunFor(id, 0.05f + 0.1f + 2 * gFrameDeltaSeconds);
        EXPECT_EQ(gUnitDisplay->GetTroopAction(id, 0), c.mBackToIdle ? 31 : c.mAction);
        // Drops the unit of this case, so the next one runs with a single unit in the display.
        gUnitDisplay->Reset();
    }
}

TEST_F(CUnitDisplayTest, KillUnitHidesItsTroopsAndStopsPlacingThem)
{
    // Troop 1 is used so that the kill is seen to reach troops beyond the first.
    const int32_t id = Create(45, 2);
    const float at[3] = {300.0f, 400.0f, 20.0f};
    gUnitDisplay->PlaceTroop(id, 1, at, 90.0f);
    EXPECT_FLOAT_EQ(gUnitDisplay->GetTroopGraphic(id, 1)->GetPosition()[0], 300.0f);
    gUnitDisplay->KillUnit(id);
    EXPECT_FALSE(gUnitDisplay->IsTroopShown(id, 1));
    EXPECT_FALSE(gUnitDisplay->GetTroopGraphic(id, 1)->IsVisible());
    const float later[3] = {0.0f, 0.0f, 0.0f};
    gUnitDisplay->PlaceTroop(id, 1, later, 0.0f);
    // The graphic can still be reached by the dead unit's id, but the later position was ignored:
    // x is 300 and not 0.
    EXPECT_FLOAT_EQ(gUnitDisplay->GetTroopGraphic(id, 1)->GetPosition()[0], 300.0f);
}

// An invisible unit stays drawn for its own player, translucent: its troop's pixels lie halfway
// between its colour and the ground behind it, while the other troop and its materials stay
// whole. Seen again, each material has its own alpha back (a pane of glass stays glass) and the
// troop draws whole. An invisible enemy's troop is hidden, and a killed troop stays down.
TEST_F(CUnitDisplayTest, AnInvisibleTroopIsDrawnTranslucentForItsPlayerAndWholeOnceSeenAgain)
{
    // Replaces the plain cubes written in SetUp. This works after Setup because the units created
    // below take their models from the new files.
    GlbWriter glb;
    GlbWriter::Material cloth;
    cloth.diffuse[1] = 0;
    cloth.diffuse[2] = 0;
    std::fill(std::begin(cloth.emission), std::end(cloth.emission), 255); // prelit: drawn in its own colour
    GlbWriter::Material glass = cloth;
    // Glass starts with an alpha of its own, 128 of 255, so the test can tell an alpha that is
    // multiplied and restored from one that is simply set to a fixed value and back to 1.
    glass.diffuse[3] = 128;
    const auto body = static_cast<int16_t>(glb.AddMaterial(cloth));
    const auto pane = static_cast<int16_t>(glb.AddMaterial(glass));
    glb.AddGroup(GlbWriter::Cube("body", 10.0f, body));
    GlbWriter::Group window = GlbWriter::Cube("pane", 2.0f, pane);
    // Moved aside, so the pixel read at the centre shows the cloth cube alone.
    window.origin[0] = 40.0f;
    glb.AddGroup(window);
    for (const char* model : {"characters/troop_0.glb", "characters/troop_1.glb"})
        ASSERT_TRUE(glb.Save(model));
    const int32_t id = Create(12, 2);
    WGraphic3D* model = gUnitDisplay->GetTroopGraphic3D(id, 0);
    WGraphic3D* other = gUnitDisplay->GetTroopGraphic3D(id, 1);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(other, nullptr);
    // Uses EXPECT rather than ASSERT, because the lambda returns a colour and ASSERT needs a
    // function that returns void.
    const auto diffuseOf = [](WGraphic3D* graphic, int material) {
        WColorF colour;
        EXPECT_TRUE(graphic->GetMaterialDiffuse(material, colour));
        return colour;
    };
    // Read before the first change of visibility; these are the values the materials must come
    // back to.
    const WColorF clothColour = diffuseOf(model, body);
    const WColorF glassColour = diffuseOf(model, pane);

    const uint32_t ground = PackColour(0, 0, 255, 255);
    ScopedGlobal<WCamera*> savedCamera(CAMERA);
    WCamera camera;
    camera.SetEye(0.0f, 0.0f, 100.0f);
    camera.SetTarget(0.0f, 0.0f, 0.0f);
    // The camera looks straight down the z axis, so its up vector has to lie across that axis; y
    // does.
    camera.SetUp(0.0f, 1.0f, 0.0f);
    WScene scene;
    WSceneLayer* layer = scene.GetLayer(0);
    layer->SetCamera(&camera, false);
    // Draws the first troop's model over a freshly cleared ground and reads the pixel at its
    // middle. The layer's Setup has to come first, since both the drawing and the projection use
    // its camera.
    const auto drawnCentre = [&] {
        mWindow.Clear(ground);
        layer->Setup();
        const float origin[3] = {};
        model->RenderAt(origin, nullptr);
        float x = 0.0f;
        float y = 0.0f;
        gRenderState->Project(0.0f, 0.0f, 10.0f, &x, &y);
        return mWindow.ReadPixel(static_cast<int>(x), static_cast<int>(y));
    };
    const uint32_t red = PackColour(255, 0, 0, 255);
    EXPECT_TRUE(ColoursNearRgb(drawnCentre(), red, 8)) << DescribeColour(drawnCentre());

    // The third argument says whether the unit is seen, the fourth whether it belongs to the
    // player. Not seen but his own gives the translucent troop; not seen and not his own hides it.
    gUnitDisplay->SetTroopShown(id, 0, false, true);
    EXPECT_TRUE(gUnitDisplay->IsTroopTranslucent(id, 0));
    EXPECT_TRUE(gUnitDisplay->GetTroopGraphic(id, 0)->IsVisible());
    // Half of red (255, 0, 0) over blue (0, 0, 255) is about (128, 0, 128); the tolerance of 12
    // leaves room for rounding and for a slightly different blend.
    EXPECT_TRUE(ColoursNearRgb(drawnCentre(), PackColour(128, 0, 128, 255), 12)) << DescribeColour(drawnCentre());
    // The translucency multiplies the glass's own alpha and does not replace it, so the pane stays
    // thinner than the cloth.
    EXPECT_FLOAT_EQ(diffuseOf(model, pane).a, glassColour.a * kTranslucentTroopAlpha);
    EXPECT_EQ(diffuseOf(other, body).a, clothColour.a) << "the other troop's materials are its own";
    EXPECT_FALSE(gUnitDisplay->IsTroopTranslucent(id, 1));

    gUnitDisplay->SetTroopShown(id, 0, true, true);
    EXPECT_FALSE(gUnitDisplay->IsTroopTranslucent(id, 0));
    EXPECT_TRUE(ColoursNearRgb(drawnCentre(), red, 8)) << DescribeColour(drawnCentre());
    // Exactly as before, so that turning invisible again and again lets nothing drift.
    for (const auto& [material, before] : {std::pair{body, clothColour}, std::pair{pane, glassColour}})
    {
        const WColorF after = diffuseOf(model, material);
        EXPECT_TRUE(after.r == before.r && after.g == before.g && after.b == before.b && after.a == before.a)
            << material;
    }

    gUnitDisplay->SetTroopShown(id, 1, false, false);
    EXPECT_FALSE(gUnitDisplay->GetTroopGraphic(id, 1)->IsVisible());
    EXPECT_FALSE(gUnitDisplay->IsTroopTranslucent(id, 1));
    gUnitDisplay->KillUnit(id);
    // The same request that drew the troop translucent before the kill must not bring it back now.
    gUnitDisplay->SetTroopShown(id, 0, false, true);
    EXPECT_FALSE(gUnitDisplay->GetTroopGraphic(id, 0)->IsVisible());
    gUnitDisplay->SetTroopShown(id + 1, 0, false, true); // no such unit: nothing
}

namespace
{
// The built sample data set, found as the program finds it.
class CUnitDisplaySampleTest : public UnitDisplayFixture
{
protected:
    void SetUp() override
    {
        // The folder comes from the build as a macro. Setup is left to the test, so a failure
        // there shows as a failure and not as a skipped test.
        if (!Prepare(std::string(VESK_SAMPLEDATA_DIR) + "/"))
            GTEST_SKIP() << "no OpenGL window";
    }
};
} // namespace

TEST_F(CUnitDisplaySampleTest, SampleTroopsLoadWithTheirHumanoidAnimations)
{
    ASSERT_TRUE(gUnitDisplay->Setup());
    for (uint32_t type : {1u, 9u, 45u})
        EXPECT_NE(gUnitDisplay->FindGraphicsInfo(type), nullptr) << type;
    EXPECT_NE(gUnitDisplay->FindBossGraphicsInfo(100), nullptr);
    EXPECT_NE(gUnitDisplay->FindAnimList(kHumanoidAnimList), nullptr);

    UnitDisplaySetup setup;
    setup.mTroopType = 3;
    setup.mTroopCount = 4;
    setup.mAddToWorld = true;
    const int32_t id = gUnitDisplay->CreateUnit(setup);
    EXPECT_EQ(id, kFirstUnitDisplayId);
    ASSERT_NE(gUnitDisplay->GetTroopGraphic3D(id, 3), nullptr);
    // The troop starts idle and each request differs from the action before it, so both have to
    // start an animation.
    EXPECT_GE(gUnitDisplay->SetTroopAnimation(id, 3, 12), 0);
    EXPECT_GE(gUnitDisplay->SetTroopAnimation(id, 3, 5), 0);
    // Looked for at the end, so the check covers the files opened while creating the unit and
    // animating it as well as those of Setup.
    EXPECT_EQ(ReadLog().find("Can't find file"), std::string::npos);
}

// The battle world's display link over the unit and projectile displays.
TEST_F(CUnitDisplayTest, TheBattleLinkReachesTheTroopsOfItsUnitsAndNothingElse)
{
    CProjectileDisplay projectiles;
    CBattleWorldDisplay link(gUnitDisplay, &projectiles);
    UnitDisplaySetup setup;
    setup.mTroopType = 12;
    setup.mTroopCount = 2;
    setup.mAddToWorld = true;
    const int32_t id = link.CreateUnit(setup);
    ASSERT_EQ(id, 111);

    const float at[3] = {300.0f, 400.0f, 50.0f};
    link.PlaceTroop(id, 1, at, 90.0f);
    EXPECT_FLOAT_EQ(gUnitDisplay->GetTroopGraphic(id, 1)->GetPosition()[0], 300.0f);
    EXPECT_GE(link.SetTroopAnimation(id, 0, 12), 0);
    EXPECT_EQ(gUnitDisplay->GetTroopAction(id, 0), 12);

    link.SetTroopScale(id, 1, 2.5f);
    EXPECT_FLOAT_EQ(link.GetTroopScale(id, 1), 2.5f);
    // Troop 0 keeps 1.0, so the scale belongs to the single troop and not to its unit.
    EXPECT_FLOAT_EQ(link.GetTroopScale(id, 0), 1.0f);
    float bone[3];
    EXPECT_TRUE(link.GetTroopBonePosition(id, 0, "root", bone));
    EXPECT_FALSE(link.GetTroopBonePosition(id, 0, "no such bone", bone));

    // Troop icons follow the troop's graphic, hide with it and go when the unit dies.
    CMiniMap miniMap;
    // Declared after miniMap and so destroyed before it: the global is put back while the map
    // still exists.
    ScopedGlobal<CMiniMap*> savedMiniMap(gMiniMap);
    gMiniMap = &miniMap;
    // The mini map finds an icon by the address of a position, not by its values. The graphic's
    // own position serves as the key, which is how the icon can follow the troop.
    const float* troopKey = gUnitDisplay->GetTroopGraphic(id, 0)->GetPosition();
    link.AddTroopIcon(id, 0, 1, 0xFF8000FFu);
    link.AddTroopIcon(id, 1, 1, 0x0000FFFFu);
    link.AddTroopIcon(id + 1, 0, 1, 0xFFFFFFFFu); // no such unit: no icon
    ASSERT_NE(miniMap.FindIcon(troopKey), nullptr);
    // The link takes colours as red, green, blue, alpha, and the map stores alpha first:
    // 0xFF8000FF becomes 255, 255, 128, 0.
    EXPECT_EQ(miniMap.FindIcon(troopKey)->mColour, (MiniMapColour{255, 255, 128, 0}));
    EXPECT_EQ(miniMap.GetLayer(0).size(), 2u);

    link.SetTroopVisibility(id, 0, false, false);
    EXPECT_FALSE(gUnitDisplay->GetTroopGraphic(id, 0)->IsVisible());
    // The icon of a hidden troop stays in its layer with alpha 0, so showing the troop again has
    // only to restore the alpha. Only the unit's death removes it.
    EXPECT_EQ(miniMap.FindIcon(troopKey)->mColour.alpha, 0);
    link.SetTroopVisibility(id, 0, true, true);
    EXPECT_TRUE(gUnitDisplay->GetTroopGraphic(id, 0)->IsVisible());
    EXPECT_EQ(miniMap.FindIcon(troopKey)->mColour.alpha, 255);
    // A killed unit's troops stay down whatever the simulation asks, and their icons are gone.
    link.KillUnit(id);
    link.SetTroopVisibility(id, 0, true, true);
    EXPECT_FALSE(gUnitDisplay->GetTroopGraphic(id, 0)->IsVisible());
    EXPECT_TRUE(miniMap.GetLayer(0).empty());

    // A position icon blinks after a second.
    const float chest[2] = {5000.0f, 6000.0f};
    link.AddPositionIcon(chest, 2, 0xFFBF00FFu);
    link.BlinkPositionIcon(chest, 0xFFFF80FFu, 9999999.0f);
    ASSERT_NE(miniMap.FindIcon(chest), nullptr);
    EXPECT_EQ(miniMap.FindIcon(chest)->mBlinking, 1);
    EXPECT_FLOAT_EQ(miniMap.FindIcon(chest)->mTimer, 1.0f);
    EXPECT_EQ(miniMap.FindIcon(chest)->mColourB, (MiniMapColour{255, 255, 255, 128}));

    // Unknown ids and troops answer as nothing.
    for (const auto& [unit, troop] : {std::pair{-1, 0}, std::pair{id + 1, 0}, std::pair{id, 2}})
    {
        EXPECT_FLOAT_EQ(link.GetTroopScale(unit, troop), 0.0f) << unit << "/" << troop;
        EXPECT_FALSE(link.TriggerTroopEvent(unit, troop, 3070, 1, 0)) << unit << "/" << troop;
        EXPECT_FALSE(link.GetTroopBonePosition(unit, troop, "root", bone)) << unit << "/" << troop;
        // The setters answer nothing, so here it is enough that they return.
        link.SetTroopScale(unit, troop, 3.0f);
        link.SetTroopGraphicVisible(unit, troop, false);
    }

    const float from[3] = {0.0f, 0.0f, 0.0f};
    const float to[3] = {3000.0f, 0.0f, 0.0f};
    link.LaunchProjectile(from, to, 3052, 10.0f, 0.0f, 0.0f, nullptr, 12);
    EXPECT_EQ(projectiles.GetActiveCount(CProjectileDisplay::FindPool(3052)), 1);

    // Without displays every call is harmless; a banner stands at the lift above the point.
    CBattleWorldDisplay bare(nullptr);
    EXPECT_EQ(bare.CreateUnit(setup), -1);
    // The height is worked out even without a display: 50 for the point plus a lift of 20 gives
    // 70.
    EXPECT_FLOAT_EQ(bare.UpdateBanner(id, at, 20.0f, 1, 1, 100, 100), 70.0f);
    bare.LaunchProjectile(from, to, 3052, 10.0f, 0.0f, 0.0f, nullptr, -1);
    bare.PlaceTroop(id, 0, at, 0.0f);
    // The bare link has created nothing, and the killed unit still counts: KillUnit takes its
    // troops down but keeps its entry until Reset or Shutdown.
    EXPECT_EQ(gUnitDisplay->GetUnitCount(), 1);
}

// The banner: the flag at the lift above the unit, the middle bar 453.5 above it by the bars'
// scale and the top and bottom bars 19 above and below; the scale comes from the camera's
// distance (at least 0.2) on the next update.
TEST_F(CUnitDisplayTest, TheBannerStandsAboveTheUnitByItsScaleAndIsLeftOutWithHiddenFlags)
{
    const int32_t id = Create(12, 2);
    const UnitDisplayInfo* unit = gUnitDisplay->GetUnit(id);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->mFlag, nullptr);
    ASSERT_NE(unit->mTopBar, nullptr);
    EXPECT_EQ(unit->mFlag->GetParent(), gWorld);
    const float at[3] = {100.0f, 200.0f, 50.0f};
    // Without a camera the distance is 0: (0 - 4000) / 5500 + 1.
    for (const float scale : {1.0f, 1.0f - 4000.0f / 5500.0f})
    {
        if (scale != 1.0f)
            gUnitDisplay->Update();
        const float z0 = 70.0f;
        // At scale 1 the middle bar stands at 70 + 453.5 = 523.5, with the top bar at 542.5 and
        // the bottom one at 504.5. At 0.273 they stand at about 193.7, 198.9 and 188.5.
        const float middle = z0 + scale * kBannerMiddleLift;
        // UpdateBanner answers the height of the bottom bar, the lowest of the three.
        EXPECT_NEAR(gUnitDisplay->UpdateBanner(id, at, 20.0f, 0.75f, 0.25f, 40.0f, 60.0f), middle - scale * 19.0f,
                    1e-3f)
            << scale;
        EXPECT_FLOAT_EQ(unit->mFlag->GetPosition()[2], z0);
        EXPECT_FLOAT_EQ(unit->mFlag->GetPosition()[0], 100.0f);
        EXPECT_NEAR(unit->mMiddleBar->GetPosition()[2], middle, 1e-3f) << scale;
        EXPECT_NEAR(unit->mTopBar->GetPosition()[2], middle + scale * 19.0f, 1e-3f) << scale;
        EXPECT_NEAR(unit->mBottomBar->GetPosition()[2], middle - scale * 19.0f, 1e-3f) << scale;
    }
    const auto* top = dynamic_cast<const WFillBar3D*>(unit->mTopBar->GetModel());
    ASSERT_NE(top, nullptr);
    // The two fractions passed to UpdateBanner arrive crosswise: the first, 0.75, goes to fill 2
    // and the second, 0.25, to fill 1.
    EXPECT_FLOAT_EQ(top->GetFill(1)->mTarget, 0.25f) << "red";
    EXPECT_FLOAT_EQ(top->GetFill(2)->mTarget, 0.75f) << "green";

    gUnitDisplay->KillUnit(id);
    for (const WGameObject* part : {unit->mFlag, unit->mTopBar, unit->mMiddleBar, unit->mBottomBar})
        EXPECT_FALSE(part->IsVisible());

    CGameSettings settings;
    // Read when a unit is created, so the unit made next has neither flag nor bars, while the one
    // above was built with them.
    settings.mHideFlags = true;
    gGameSettings = &settings;
    const int32_t plain = Create(12, 1);
    EXPECT_EQ(gUnitDisplay->GetUnit(plain)->mFlag, nullptr);
    EXPECT_EQ(gUnitDisplay->GetUnit(plain)->mTopBar, nullptr);
    // Without bars the answer is the flag's height, 50 + 20. The flag calls below have to accept a
    // unit that has no flag.
    EXPECT_FLOAT_EQ(gUnitDisplay->UpdateBanner(plain, at, 20.0f, 1, 1, 100, 100), 70.0f);
    gUnitDisplay->SetFlagTint(plain, 0.5f);
    gUnitDisplay->SetFlagVisible(plain, false);
    // The settings are local to this test, and TearDown still shuts the display down after they
    // are gone.
    gGameSettings = nullptr;
}

// Blobs lie under their troops, hidden until the unit is shown, and go down with them; the
// unit's bars and blobs follow the troop's invisibility.
TEST_F(CUnitDisplayTest, BlobsFollowTheirTroopsAndHideWithThem)
{
    // These three are declared before the terrain display, so the globals are put back after it
    // has been destroyed.
    ScopedGlobal<WTerrain*> savedTerrain(gTerrain);
    ScopedGlobal<WTerrainDisplay*> savedTerrainDisp(gTerrainDisp);
    ScopedGlobal<CTerrainDisplay*> savedDisplay(gTerrainDisplay);
    CTerrainDisplay terrain;
    // Set before the unit is created, because the blobs are entries in this display's overlay
    // lists.
    gTerrainDisplay = &terrain;
    const int32_t id = Create(12, 2);
    const UnitDisplayInfo* unit = gUnitDisplay->GetUnit(id);
    const OverlayEntry* blob = unit->mTroops[1].mBlob;
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->mHidden, 1);
    EXPECT_EQ(blob->mColour[0], 180);
    // Both troops share the one blob set.
    EXPECT_EQ(terrain.GetOverlayLists().size(), 1u);
    EXPECT_EQ(terrain.GetOverlayLists().front().mEntries.size(), 2u);

    const float at[3] = {3000.0f, 4000.0f, 10.0f};
    gUnitDisplay->PlaceTroop(id, 1, at, 0.0f);
    EXPECT_FLOAT_EQ(blob->mX, 3000.0f);
    EXPECT_FLOAT_EQ(blob->mY, 4000.0f);
    gUnitDisplay->SetUnitVisible(id, true);
    EXPECT_EQ(blob->mHidden, 0);

    // The blob follows the fourth argument, like the bars, and not the troop's graphic: a troop
    // hidden with its bars kept still has its blob. The last case shows everything again, which is
    // the state the steps below start from.
    const struct
    {
        bool mVisible, mBars;
        uint8_t mBlobHidden;
    } cases[] = {{false, true, 0}, {true, false, 1}, {false, false, 1}, {true, true, 0}};
    for (const auto& c : cases)
    {
        gUnitDisplay->SetTroopVisibility(id, 1, c.mVisible, c.mBars);
        EXPECT_EQ(gUnitDisplay->GetTroopGraphic(id, 1)->IsVisible(), c.mVisible);
        EXPECT_EQ(blob->mHidden, c.mBlobHidden) << c.mVisible << c.mBars;
        EXPECT_EQ(unit->mTopBar->IsVisible(), c.mBars);
    }
    // An invisible enemy leaves no blob behind; an invisible own troop keeps its blob.
    gUnitDisplay->SetTroopShown(id, 1, false, false);
    EXPECT_EQ(blob->mHidden, 1);
    gUnitDisplay->SetTroopShown(id, 1, false, true);
    EXPECT_EQ(blob->mHidden, 0);
    gUnitDisplay->KillUnit(id);
    EXPECT_EQ(blob->mHidden, 1);
    gUnitDisplay->SetTroopVisibility(id, 1, true, true);
    EXPECT_EQ(blob->mHidden, 1) << "a dead troop stays down";
    // The units point at entries owned by the terrain display, so they are dropped before the
    // global is cleared and the display is destroyed.
    gUnitDisplay->Reset();
    gTerrainDisplay = nullptr;
}

// An equipped weapon dresses the troop's model: the first part named like
// "weapon" takes the material's texture (tinted for a metal) and the troop raises the weapon
// event with the special, the unit's display id and the material; other troops and parts keep
// their looks.
TEST_F(CUnitDisplayTest, AnEquippedItemDressesTheTroopsWeaponPart)
{
    GlbWriter glb;
    // Two separate materials, although both are plain, so that a texture given to the blade does
    // not show on the body as well.
    const auto cloth = static_cast<int16_t>(glb.AddMaterial({}));
    const auto blade = static_cast<int16_t>(glb.AddMaterial({}));
    glb.AddGroup(GlbWriter::Cube("body", 10.0f, cloth));
    glb.AddGroup(GlbWriter::Cube("weapon_r", 2.0f, blade));
    for (const char* model : {"characters/troop_0.glb", "characters/troop_1.glb"})
        ASSERT_TRUE(glb.Save(model));
    std::filesystem::create_directories("models");
    SpaWriter spa;
    spa.AddSingleImageFrame(2, 4, 4, std::vector<uint8_t>(4 * 4 * 4, 0xFF));
    // Saved as .spa although the item names a .tga: the texture lookup has to find the file under
    // the other ending.
    ASSERT_TRUE(WriteWholeFile("models/iron.spa", spa.Build()));
    ItemListWriter items;
    ItemComponentEntry none;
    ItemComponentEntry iron;
    iron.mId = 1;
    iron.mLevel = 1;
    iron.mName = "Iron";
    iron.mModelTexture = "models/iron.tga";
    iron.mItemFlags = 0x80;
    ItemComponentEntry flame;
    flame.mId = 7;
    items.AddComponent(false, ItemListWriter::kQuality, none);
    items.AddComponent(false, ItemListWriter::kMaterial, iron);
    items.AddComponent(false, ItemListWriter::kSpecial, flame);
    items.AddComponent(true, ItemListWriter::kQuality, none);
    items.AddComponent(true, ItemListWriter::kMaterial, iron);
    items.AddComponent(true, ItemListWriter::kSpecial, none);
    ASSERT_TRUE(items.Save("cards/item_list.slb"));
    CItemManager catalogue;
    catalogue.Load(false, false);
    ScopedGlobal<CItemManager*> savedCatalogue(gItemManager);
    gItemManager = &catalogue;

    WorldEffectRecorder events({CItemManager::kWeaponAttachedEvent});
    CBattleWorldDisplay link(gUnitDisplay);
    const int32_t id = Create(12, 2);
    // The three numbers are the quality, material and special ids, here 0, 1 (iron) and 7 (flame).
    link.AttachTroopItem(id, 0, {0, 1, 7}, 0, true);
    link.AttachTroopItem(id + 1, 0, {0, 1, 7}, 0, true); // no such unit: nothing

    // A troop's model is the model file of its level of detail.
    auto* dressed = dynamic_cast<WMaglob*>(gUnitDisplay->GetTroopGraphic3D(id, 0));
    auto* plain = dynamic_cast<WMaglob*>(gUnitDisplay->GetTroopGraphic3D(id, 1));
    ASSERT_NE(dressed, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(dressed->GetGroupName(1), "weapon_r");
    EXPECT_NE(dressed->GetMaterialImage(dressed->GetGroupMaterialIndex(1)), nullptr);
    EXPECT_EQ(dressed->GetMaterialImage(dressed->GetGroupMaterialIndex(0)), nullptr);
    uint32_t colour = 0;
    dressed->GetMaterialColor(dressed->GetGroupMaterialIndex(1), &colour);
    // Takes one channel of the packed colour. 204 is four fifths of 255, so the tint darkens the
    // material; 1 is allowed for rounding.
    EXPECT_NEAR(static_cast<int>((colour >> 8) & 0xFF), 204, 1) << "the metal's grey";
    EXPECT_EQ(plain->GetMaterialImage(plain->GetGroupMaterialIndex(1)), nullptr);
    // One firing for two calls: the attempt on the unknown unit has raised no event.
    ASSERT_EQ(events.GetFirings().size(), 1u);
    EXPECT_EQ(events.GetFirings()[0].mFirst, 7);
    EXPECT_EQ(events.GetFirings()[0].mSecond, id);
}

// A card's model scale sizes its troops (and their blobs) from their creation: the battle's
// resizing reads the troop's scale back as where it starts. A type without a card keeps its
// model's size.
TEST_F(CUnitDisplayTest, ACardsModelScaleSizesItsTroopsFromTheStart)
{
    // Cards are written for types 12 and 45 only. Type 77, used below, has neither a card nor a
    // graphics record.
    CardListWriter writer;
    for (const auto& [type, scale] : {std::pair{12, 2.0f}, std::pair{45, 0.5f}})
    {
        CardWriterEntry card;
        card.mName = "card " + std::to_string(type);
        card.Values().Type = type;
        card.Values().status = kCardStatusOffered;
        card.Values().modelScale = scale;
        card.Values().unitSize = 1.5f;
        writer.AddCard(card);
    }
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    CCardList cards;
    ASSERT_TRUE(cards.Load());
    ScopedGlobal<CCardList*> savedCards(gCardList);
    gCardList = &cards;
    ScopedGlobal<WTerrain*> savedTerrain(gTerrain);
    ScopedGlobal<WTerrainDisplay*> savedTerrainDisp(gTerrainDisp);
    ScopedGlobal<CTerrainDisplay*> savedDisplay(gTerrainDisplay);
    CTerrainDisplay terrain;
    gTerrainDisplay = &terrain;
    CBattleWorldDisplay link(gUnitDisplay);

    // Type 77 borrows the graphics of 45 but keeps scale 1 and not 0.5, so the card is looked up
    // by the type asked for and not by the one borrowed.
    const struct
    {
        int32_t mType;
        float mScale;
    } cases[] = {{12, 2.0f}, {45, 0.5f}, {77, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mType);
        const int32_t id = Create(c.mType, 2);
        for (int troop = 0; troop < 2; ++troop)
        {
            EXPECT_FLOAT_EQ(link.GetTroopScale(id, troop), c.mScale) << troop;
            EXPECT_FLOAT_EQ(gUnitDisplay->GetTroopGraphic3D(id, troop)->GetScaleY(), c.mScale) << "every way";
        }
        const OverlayEntry* blob = gUnitDisplay->GetUnit(id)->mTroops[0].mBlob;
        ASSERT_NE(blob, nullptr);
        // The size is model scale times unit size times 50: 2 * 1.5 * 50 = 150 for type 12 and 0.5
        // * 1.5 * 50 = 37.5 for type 45. Without a card there is no unit size, and the blob's size
        // stays 0.
        EXPECT_FLOAT_EQ(blob->mSize, c.mType == 77 ? 0.0f : c.mScale * 1.5f * 50.0f);
    }
    gUnitDisplay->Reset();
    gTerrainDisplay = nullptr;
}

// Troops cast shadows only from shadow level 3: their models are marked as casters, whose
// volumes follow them as they move.
TEST_F(CUnitDisplayTest, TroopsCastShadowsFromShadowLevelThree)
{
    CGameSettings settings;
    const ScopedGlobal<CGameSettings*> savedSettings(gGameSettings); // gone before `settings`
    gGameSettings = &settings;
    // 2 and 3 lie on either side of the limit; 0 and 4 show that the rule holds further away from
    // it.
    for (const int level : {0, 2, 3, 4})
    {
        SCOPED_TRACE(level);
        // The level counts when the models are made, so it is set before each Create. Units from
        // earlier rounds stay until the Reset at the end.
        settings.mShadowLevel = level;
        const int32_t id = Create(12, 2);
        for (int troop = 0; troop < 2; ++troop)
        {
            WGraphic3D* model = gUnitDisplay->GetTroopGraphic3D(id, troop);
            ASSERT_NE(model, nullptr);
            EXPECT_EQ((model->GetFlags() & WGraphic3D::kFlagShadowCaster) != 0, level >= 3) << troop;
        }
    }
    gUnitDisplay->Reset();
}
