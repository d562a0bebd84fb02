/*
 * Tests WAnimSet, which mixes several animations, its sources, into named streams and, with a
 * skeleton, into bone matrices. A typical test adds sources, steps the set with Update and reads
 * the mixed x of a stream. Many ramps have equal ends, so the value read shows the weight
 * directly. Sources are mixed in index order, a later one over those before it, which is why the
 * tests check indices after a source is inserted or removed. The global gDeleted shows when the
 * set deletes an animation it owns.
 */
#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/WamWriter.h"
#include "tools/writers/WheWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace
{
const float kHalfSqrt2 = std::sqrt(0.5f);
int gDeleted = 0;

// Counts its deletions, so tests see the mixer delete what it owns exactly once.
class CountedAnim : public WAnimFromWAM
{
public:
    ~CountedAnim() override { ++gDeleted; }
};

class WAnimSetTest : public testing::Test
{
protected:
    // The count is global, and sets of an earlier test delete their animations as they go.
    void SetUp() override { gDeleted = 0; }

    // An animation over the writer's bytes, kept alive by the fixture.
    CountedAnim* Make(const WamWriter& writer)
    {
        // Adding to the end of a deque leaves its elements where they are, so the pointers given
        // to SetData for earlier animations stay valid.
        mImages.push_back(writer.Build());
        // The caller must pass the animation to a set that is to own it, or delete it.
        auto* anim = new CountedAnim();
        EXPECT_TRUE(anim->SetData(mImages.back().data(), static_cast<int32_t>(mImages.back().size())));
        return anim;
    }

    // One stream "p" whose position goes from `from` at 0 s to `to` at 1 s.
    CountedAnim* Ramp(float from, float to, float length = 1.0f)
    {
        WamWriter writer(length);
        // The second key lies at `length`. With equal ends and a length of 10 s, the value stays
        // constant and the source does not wrap within a test.
        writer.AddChannel("p", WANIM_TYPE_POSITION, 0, {{0.0f, {from, 0, 0}}, {length, {to, 0, 0}}});
        return Make(writer);
    }

    // Two bones: root at the origin and a child 10 along z.
    static WSkeleton* TwoBones()
    {
        WheWriter writer;
        WheWriter::Bone root;
        root.name = "root";
        writer.AddBone(root);
        WheWriter::Bone child;
        child.name = "child";
        child.parentNum = 0;
        child.bindOffset[2] = 10.0f;
        writer.AddBone(child);
        const std::vector<uint8_t> bytes = writer.Build();
        // The set does not delete its skeleton, so each test that uses this one deletes it.
        auto* skeleton = new WSkeleton();
        EXPECT_TRUE(skeleton->LoadFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), "two bones"));
        skeleton->ComputeInverseBind();
        return skeleton;
    }

    float StreamX(const WAnimSet& set, int stream = 0) const
    {
        float value[3];
        set.GetStreamVector(value, stream, 0);
        return value[0];
    }

    std::deque<std::vector<uint8_t>> mImages; // outlives every mixer of a test
};
} // namespace

// The first source has nothing below it to blend with, so it replaces at once; the same blend time
// makes the second one a blend.
TEST_F(WAnimSetTest, TheFirstSourceReplacesWhateverItsBlendTime)
{
    WAnimSet set;
    EXPECT_EQ(set.AddAnimation(Ramp(0, 10), 2.0f), 0);
    EXPECT_EQ(set.GetSourceMixType(0), MIX_REPLACE);
    EXPECT_EQ(set.AddAnimation(Ramp(20, 20), 2.0f), 1);
    EXPECT_EQ(set.GetSourceMixType(1), MIX_BLEND);
}

TEST_F(WAnimSetTest, ABlendGrowsItsWeightOverItsBlendTime)
{
    struct Case
    {
        const char* name;
        float timeScale;
        float step;
        int steps;
        float weight;
    };
    // The weight is the scaled time divided by the blend time, at most 1: 0.5 / 2 = 0.25, and six
    // steps make 3 s but stay at 1. At half time scale, two steps of 0.5 s count as 0.5 s and
    // again give 0.25.
    const Case cases[] = {
        {"0.5 s of 2.0", 1.0f, 0.5f, 1, 0.25f},
        {"2.0 s of 2.0", 1.0f, 0.5f, 4, 1.0f},
        {"past the blend", 1.0f, 0.5f, 6, 1.0f},
        {"half time scale", 0.5f, 0.5f, 2, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WAnimSet set;
        set.SetTimeScale(c.timeScale);
        set.AddAnimation(Ramp(0, 0, 10.0f), 0.0f);
        set.AddAnimation(Ramp(8, 8, 10.0f), 2.0f);
        for (int i = 0; i < c.steps; ++i)
            set.Update(c.step);
        ASSERT_EQ(set.GetSourceCount(), 2);
        EXPECT_FLOAT_EQ(set.GetSource(1)->weight, c.weight);
        // The base is 0 and the blend 8, so the mixed value is 8 times the weight, for example 2
        // at 0.25.
        EXPECT_FLOAT_EQ(StreamX(set), 8.0f * c.weight);
        // The source's own time is not limited by the blend time and runs on to 3 s in the third
        // case.
        EXPECT_FLOAT_EQ(set.GetSourceTime(1, false), c.step * c.steps * c.timeScale);
    }
}

TEST_F(WAnimSetTest, LoopingWrapsOnceAndNonLoopingHoldsItsLastKeys)
{
    WAnimSet looping;
    looping.AddAnimation(Ramp(0, 10), 0.0f);
    // 0.9 + 0.3 = 1.2 s wraps to 0.2 s in an animation of 1 s, where the ramp from 0 to 10 stands
    // at 2.
    looping.SetSourceTime(0, 0.9f);
    looping.Update(0.3f);
    EXPECT_NEAR(looping.GetSourceTime(0, false), 0.2f, 1e-6f);
    EXPECT_NEAR(StreamX(looping), 2.0f, 1e-5f);

    WAnimSet once;
    once.AddAnimation(Ramp(0, 0), 0.0f); // makes the streams
    once.RemoveSource(0);
    // The last two arguments are ownership and looping: the set owns this source, which plays
    // once.
    once.AddSource(Ramp(0, 10), MIX_REPLACE, 0.0f, true, false);
    once.SetSourceTime(0, 0.9f);
    once.Update(0.3f);
    // Without looping the time is not held at the end: it reads 1.2 s with -0.2 s left, while the
    // value stays at the last key.
    EXPECT_NEAR(once.GetSourceTime(0, false), 1.2f, 1e-6f);
    EXPECT_NEAR(once.GetSourceTimeLeft(0, false), -0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(StreamX(once), 10.0f);
}

TEST_F(WAnimSetTest, AReplacementTakesOverOnceBlendedIn)
{
    WAnimSet set;
    WAnim* old = Ramp(0, 0);
    set.AddAnimation(old, 0.0f);
    WAnim* replacement = Ramp(4, 4);
    // The replacement is put in after the source it replaces and fades in over it for 1 s, so both
    // exist for a while.
    EXPECT_EQ(set.ReplaceSource(replacement, 0, 1.0f, true, true), 1);
    EXPECT_TRUE(set.GetSource(1)->takesOver);
    set.Update(0.6f);
    EXPECT_FLOAT_EQ(set.GetSourceTime(0, true), 0.6f); // follows the replacement
    set.Update(0.4f); // exactly 1.0 s: not past it yet
    ASSERT_EQ(set.GetSourceCount(), 2);
    EXPECT_EQ(gDeleted, 0);

    // At 1.1 s the blend time is passed: the old animation is deleted, and the replacement moves
    // to index 0 as a plain replacing source with full weight.
    set.Update(0.1f);
    ASSERT_EQ(set.GetSourceCount(), 1);
    EXPECT_EQ(set.GetSourceAnim(0), replacement);
    EXPECT_EQ(set.GetSourceMixType(0), MIX_REPLACE);
    EXPECT_FLOAT_EQ(set.GetSource(0)->weight, 1.0f);
    EXPECT_EQ(gDeleted, 1);
    EXPECT_FLOAT_EQ(StreamX(set), 4.0f);
}

TEST_F(WAnimSetTest, AFadeOutEndsAtItsTimeAndTheSourceBehindStillAdvances)
{
    WAnimSet set;
    set.AddAnimation(Ramp(0, 0, 10.0f), 0.0f);
    WAnim* fading = Ramp(6, 6, 10.0f);
    set.AddAnimation(fading, 0.5f);
    set.AddAnimation(Ramp(0, 0, 10.0f), 0.0f); // a replace after the blend
    // Long enough for the blend of 0.5 s to reach full weight, so the fade-out starts from 1.
    set.Update(1.0f);
    set.FadeOutSource(fading, 0.5f);
    EXPECT_EQ(set.GetSourceMixType(1), MIX_FADE_OUT);
    set.Update(0.25f);
    EXPECT_FLOAT_EQ(set.GetSource(1)->weight, 0.5f);
    // The fade has now lasted exactly 0.5 s and ends here, whereas a replacement has to go past
    // its blend time.
    set.Update(0.25f);
    ASSERT_EQ(set.GetSourceCount(), 2);
    EXPECT_EQ(gDeleted, 1);
    // 1.0 + 0.25 + 0.25 = 1.5 s. Had the update skipped the source that moved from index 2 to 1,
    // its time would be 1.25 s.
    EXPECT_FLOAT_EQ(set.GetSourceTime(1, false), 1.5f); // moved into the hole, still advanced

    set.FadeOutSource(fading, 0.5f); // no longer a source: nothing happens
    EXPECT_EQ(set.GetSourceCount(), 2);
}

TEST_F(WAnimSetTest, LimitsRefuseRatherThanOverrun)
{
    WAnimSet set;
    // Filled with 9 so that the zeros checked below prove that a failed read clears the output.
    float value[4] = {9, 9, 9, 9};
    EXPECT_EQ(set.GetStreamQuat(value, 0, 0), -1);
    ExpectQuatNear(WQuat{value[0], value[1], value[2], value[3]}, WQuat{0, 0, 0, 0});

    for (int i = 0; i < ANIMSET_MAX_SOURCES; ++i)
        ASSERT_EQ(set.AddAnimation(Ramp(0, 1), 0.0f), i);
    CountedAnim* extra = Ramp(0, 1);
    EXPECT_EQ(set.AddAnimation(extra, 0.0f), -1);
    EXPECT_EQ(set.ReplaceSource(extra, 0, 1.0f, true, true), -1);
    // A refused animation stays with the caller, even if it was offered as owned.
    delete extra;

    WAnimSet skinned;
    EXPECT_TRUE(skinned.SetSkeleton(TwoBones()));
    WSkeleton* second = TwoBones();
    // A set accepts one skeleton. The second is refused and, like a refused animation, is left to
    // the caller.
    EXPECT_FALSE(skinned.SetSkeleton(second));
    delete second;
    delete skinned.GetSkeleton();
}

TEST_F(WAnimSetTest, StreamsComeFromTheFirstAnimationsChannelNames)
{
    WamWriter writer(1.0f);
    writer.AddChannel("camera1", WANIM_TYPE_VECTOR, 0, {{0.0f, {1, 2, 3}}});
    writer.AddChannel("camera1_view", WANIM_TYPE_VECTOR, 0, {{0.0f, {4, 5, 6}}});
    for (int i = 0; i < 5; ++i) // the fifth on one name gets no slot
        writer.AddChannel("many", WANIM_TYPE_VECTOR, 0, {{0.0f, {10.0f + i, 0, 0}}});
    WAnimSet set;
    set.AddAnimation(Make(writer), 0.0f);
    // The seven channels carry three different names, and each name makes one stream.
    ASSERT_EQ(set.GetStreamCount(), 3);
    const int view = set.FindStream("camera1_view");
    ASSERT_EQ(view, 1);
    // Names are compared with regard to case and in full: "camera1" and "camera1_view" are
    // separate streams.
    EXPECT_EQ(set.FindStream("Camera1"), -1);
    float value[3];
    EXPECT_EQ(set.GetStreamVector(value, view, 0), WANIM_TYPE_VECTOR);
    ExpectVecNear(value, 4, 5, 6);
    // Each "many" channel takes the first slot of its type: all but the first share it.
    EXPECT_EQ(set.GetStreamVector(value, 2, 3), WANIM_TYPE_VECTOR);
    // A stream has four slots, 0 to 3, so the fifth channel named "many" has none.
    EXPECT_EQ(set.GetStreamVector(value, 2, 4), -1);

    // An animation whose names match no stream feeds stream i from channel i.
    WamWriter other(1.0f);
    other.AddChannel("x", WANIM_TYPE_VECTOR, 0, {{0.0f, {7, 7, 7}}});
    other.AddChannel("y", WANIM_TYPE_VECTOR, 0, {{0.0f, {8, 8, 8}}});
    set.AddAnimation(Make(other), 0.0f);
    // A step of zero mixes the streams again without moving the time on.
    set.Update(0.0f);
    set.GetStreamVector(value, 1, 0);
    ExpectVecNear(value, 8, 8, 8);
}

TEST_F(WAnimSetTest, BonesGetWorldAndSkinningMatricesWithWNegated)
{
    WamWriter writer(1.0f);
    writer.AddChannel("root", WANIM_TYPE_POSITION, 0, {{0.0f, {1, 2, 3}}});
    writer.AddChannel("root", WANIM_TYPE_ROTATION, 0, {{0.0f, {1, 0, 0, 0}}});
    writer.AddChannel("child", WANIM_TYPE_POSITION, 1, {{0.0f, {0, 0, 10}}});
    writer.AddChannel("child", WANIM_TYPE_ROTATION, 1, {{0.0f, {kHalfSqrt2, 0, 0, kHalfSqrt2}}});
    // The skeleton has bones 0 and 1, so a channel for bone 7 must be ignored and not reach the
    // matrices.
    writer.AddChannel("bad bone", WANIM_TYPE_POSITION, 7, {{0.0f, {5, 5, 5}}}); // no destination

    struct Case
    {
        const char* name;
        float scale;
        float root[3];  // the origin under bone 0
        float point[3]; // (1, 0, 0) under bone 1's skinning matrix
    };
    // The quarter turn, read with w negated, takes (1, 0, 0) to (0, -1, 0). Adding the child's (0,
    // 0, 10) and the root's (1, 2, 3) gives (1, 1, 13); a scale of 2 doubles it all to (2, 2, 26).
    const Case cases[] = {
        {"unscaled", 1.0f, {1, 2, 3}, {1, 1, 13}},
        {"root scaled by 2", 2.0f, {2, 4, 6}, {2, 2, 26}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WAnimSet set;
        ASSERT_TRUE(set.SetSkeleton(TwoBones()));
        set.SetSkinning(true);
        set.SetScale(c.scale);
        // No Update follows: once the animation is added, the streams and matrices can be read.
        // Skinning and scale are therefore set before it.
        set.AddAnimation(Make(writer), 0.0f);
        ASSERT_EQ(set.GetMatCount(), 2);
        float q[4];
        EXPECT_EQ(set.GetStreamQuat(q, 1, 1), WANIM_TYPE_ROTATION);
        ExpectQuatNear(WQuat{q[0], q[1], q[2], q[3]}, WQuat{-kHalfSqrt2, 0, 0, kHalfSqrt2});

        float origin[3] = {0, 0, 0};
        MatrixTransformPoint(set.GetMatrices(), origin);
        ExpectVecNear(origin, c.root[0], c.root[1], c.root[2]);
        float point[3] = {1, 0, 0};
        // A matrix has 16 floats, so this is the matrix of bone 1.
        MatrixTransformPoint(set.GetSkinMatrices() + 16, point);
        ExpectVecNear(point, c.point[0], c.point[1], c.point[2], 1e-4f);
        delete set.GetSkeleton();
    }
}

TEST_F(WAnimSetTest, AReplacementGoesRightAfterWhatItReplacesAndLayersAboveStayOnTop)
{
    // Streams "p" and "q" from the base; the layer blends "q" only, the replacement "p" only.
    WamWriter baseWriter(10.0f);
    baseWriter.AddChannel("p", WANIM_TYPE_POSITION, 0, {{0.0f, {0, 0, 0}}});
    baseWriter.AddChannel("q", WANIM_TYPE_POSITION, 0, {{0.0f, {0, 0, 0}}});
    WamWriter layerWriter(10.0f);
    layerWriter.AddChannel("q", WANIM_TYPE_POSITION, 0, {{0.0f, {8, 0, 0}}});
    WAnimSet set;
    CountedAnim* base = Make(baseWriter);
    CountedAnim* layer = Make(layerWriter);
    ASSERT_EQ(set.AddAnimation(base, 0.0f), 0);
    ASSERT_EQ(set.AddSource(layer, MIX_BLEND, 0.5f, true, true), 1);
    // Past the layer's blend time of 0.5 s, so "q" has its full value of 8.
    set.Update(1.0f);
    EXPECT_FLOAT_EQ(StreamX(set, 1), 8.0f);

    CountedAnim* replacement = Ramp(4, 4, 10.0f);
    // The replacement takes index 1 and pushes the layer to 2. Appended at the end, it would have
    // lain above the layer.
    ASSERT_EQ(set.ReplaceSource(replacement, 0, 1.0f, true, true), 1);
    ASSERT_EQ(set.GetSourceCount(), 3);
    EXPECT_EQ(set.GetSourceAnim(1), replacement);
    EXPECT_EQ(set.GetSourceAnim(2), layer);
    EXPECT_FALSE(set.GetSource(2)->takesOver);
    set.Update(0.5f);
    EXPECT_FLOAT_EQ(StreamX(set, 0), 2.0f); // half blended over the base
    EXPECT_FLOAT_EQ(StreamX(set, 1), 8.0f);
    // With true, the time is that of the replacement taking over; with false, the source's own,
    // 1.0 + 0.5 s.
    EXPECT_FLOAT_EQ(set.GetSourceTime(0, true), 0.5f);
    EXPECT_FLOAT_EQ(set.GetSourceTime(0, false), 1.5f);

    // Now 1.1 s into a blend of 1 s: the base goes, and the layer moves down with its mix type
    // unchanged.
    set.Update(0.6f);
    ASSERT_EQ(set.GetSourceCount(), 2);
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(set.GetSourceAnim(0), replacement);
    EXPECT_EQ(set.GetSourceMixType(0), MIX_REPLACE);
    EXPECT_EQ(set.GetSourceAnim(1), layer);
    EXPECT_EQ(set.GetSourceMixType(1), MIX_BLEND);
    EXPECT_FLOAT_EQ(StreamX(set, 0), 4.0f);
    EXPECT_FLOAT_EQ(StreamX(set, 1), 8.0f);
}

TEST_F(WAnimSetTest, ReplacingAgainDropsTheReplacementInProgressAndPastTheEndAppends)
{
    WAnimSet set;
    set.AddAnimation(Ramp(0, 0), 0.0f);
    ASSERT_EQ(set.ReplaceSource(Ramp(2, 2), 0, 1.0f, true, true), 1);
    set.Update(0.5f);
    CountedAnim* second = Ramp(6, 6);
    // The unfinished replacement at index 1 is deleted and the new one takes its place, so the
    // sources do not pile up.
    ASSERT_EQ(set.ReplaceSource(second, 0, 1.0f, true, false), 1);
    EXPECT_EQ(gDeleted, 1);
    ASSERT_EQ(set.GetSourceCount(), 2);
    EXPECT_EQ(set.GetSourceAnim(1), second);
    EXPECT_FALSE(set.IsSourceLooping(1));
    EXPECT_FLOAT_EQ(set.GetSourceTime(1, false), 0.0f); // starts from its beginning
    set.Update(1.1f);
    ASSERT_EQ(set.GetSourceCount(), 1);
    EXPECT_FLOAT_EQ(StreamX(set), 6.0f);

    // An index at or past the count adds a plain replacing source.
    CountedAnim* appended = Ramp(9, 9);
    // One source is left, so index 3 names nothing to replace. The blend time is ignored and the
    // weight is 1 at once.
    ASSERT_EQ(set.ReplaceSource(appended, 3, 1.0f, true, true), 1);
    EXPECT_EQ(set.GetSourceMixType(1), MIX_REPLACE);
    EXPECT_FLOAT_EQ(set.GetSource(1)->weight, 1.0f);
    EXPECT_TRUE(set.IsSourceLooping(1));
    set.Update(0.1f);
    EXPECT_FLOAT_EQ(StreamX(set), 9.0f);
}

TEST_F(WAnimSetTest, OneAnimationInTwoSourcesIsFoundLastAndRemovedFirst)
{
    WAnimSet set;
    CountedAnim* shared = Ramp(0, 10);
    // The set owns this one but neither use of the shared animation, which would otherwise be
    // deleted twice.
    set.AddSource(Ramp(5, 5), MIX_REPLACE, 0.0f, true, true);
    set.AddSource(shared, MIX_REPLACE, 0.0f, false, true);
    set.AddSource(shared, MIX_REPLACE, 0.0f, false, true);
    // Both sources hold the same pointer, so the tags are what tells them apart.
    set.SetSourceTag(1, 11);
    set.SetSourceTag(2, 22);
    EXPECT_EQ(set.FindSource(shared), 2);
    EXPECT_EQ(set.FindSource(nullptr), -1);

    // FindSource returns the last match, but removal takes the first, and just one of the two: the
    // source tagged 22 moves down to index 1.
    set.RemoveAnimation(shared);
    ASSERT_EQ(set.GetSourceCount(), 2);
    EXPECT_EQ(set.GetSourceTag(1), 22);
    EXPECT_EQ(gDeleted, 0); // not owned
    // Clearing deletes the one owned animation; the shared one is left for the test to delete.
    set.Clear();
    EXPECT_EQ(set.GetSourceCount(), 0);
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(set.FindSource(shared), -1);
    delete shared;
}
