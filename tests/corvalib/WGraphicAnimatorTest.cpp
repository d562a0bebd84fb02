/*
 * Drives a WGraphicAnimator through colour, text, scale, position and rotation records with fixed
 * time steps and reads the results back from the graphic. A test gives the animator its graphic,
 * adds records and calls Start; each Update then advances the clock by gDeltaTime and applies the
 * records that are due. State bits are written into the caller's own record, which is how the
 * tests see it start and finish. The second argument of AddAnimation hands the record over to the
 * animator, and the delete flags can end the animator or its graphic inside Update.
 */
#include "corvalib/Graphics/WGraphicAnimator.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A record that runs in pass 1, starting at 0.
WAnimationRecord Record(uint32_t flags, float duration)
{
    // Zeroed first, so targets, repeats, id and notification that a test does not set are 0: no
    // repeat and no message to the owner.
    WAnimationRecord record{};
    record.mFlags = flags;
    record.mStartTime = 0.0f;
    record.mDuration = duration;
    record.mFirstPass = 1;
    // The number of passes counts the first one, so 1 means pass 1 alone, and 2 means passes 1 and
    // 2.
    record.mNumPasses = 1;
    return record;
}

void Step(WGraphicAnimator& animator, float seconds)
{
    const ScopedGlobal<float> delta(gDeltaTime);
    gDeltaTime = seconds;
    // The animator may delete itself in this call, so nothing after it may use the reference. The
    // saved delta is put back when the function returns.
    animator.Update();
}

std::vector<float> Rect(const WGraphic2D& graphic)
{
    float rect[4];
    graphic.GetRect(rect);
    return {rect[0], rect[1], rect[2], rect[3]};
}

// Records the calls in the order they arrive, so a test can check both what was sent and when.
class Owner : public WGraphicAnimator::Owner
{
public:
    void OnAnimationNotify(int32_t notification) override { mNotes.push_back(notification); }
    void OnCinematicReset(int32_t id) override { mCinematics.push_back(id); }
    std::vector<int32_t> mNotes;
    std::vector<int32_t> mCinematics;
};

// Counts destructor calls in a counter kept by the test, which can still be read once the object
// is gone.
class CountedGraphic : public WGraphic2D
{
public:
    explicit CountedGraphic(int* deaths) : mDeaths(deaths) {}
    ~CountedGraphic() override { ++*mDeaths; }
    int* mDeaths;
};

class CountedAnimator : public WGraphicAnimator
{
public:
    explicit CountedAnimator(int* deaths) : mDeaths(deaths) {}
    ~CountedAnimator() override { ++*mDeaths; }
    int* mDeaths;
};
} // namespace

TEST(WGraphicAnimator, ColourRunsByteByByteAndFinishesAtItsTarget)
{
    WSprite sprite;
    sprite.SetColor(0x000000FF);
    WGraphicAnimator animator;
    animator.SetGraphic(&sprite);
    WAnimationRecord record = Record(WAnimationRecord::kColour, 1.0f);
    record.mTargetColour = 0xFF0000FF;
    animator.AddAnimation(&record, false);
    animator.Start();

    // Half way, the top byte is 127.5, truncated to 0x7F. The alpha byte is 0xFF at both ends and
    // must not change on the way.
    Step(animator, 0.5f);
    uint32_t colour = 0;
    sprite.GetColor(&colour);
    EXPECT_EQ(colour, 0x7F0000FFu);  // 255 x 0.5 truncated
    EXPECT_FALSE(record.mFlags & WAnimationRecord::kFinished);

    Step(animator, 0.5f);
    sprite.GetColor(&colour);
    EXPECT_EQ(colour, 0xFF0000FFu);
    EXPECT_TRUE(record.mFlags & WAnimationRecord::kFinished);
}

TEST(WGraphicAnimator, TextIsRevealedOneCharacterPerQuarterOfItsLength)
{
    WTextBox box;
    WGraphicAnimator animator;
    animator.SetGraphic(&box);
    WAnimationRecord record = Record(WAnimationRecord::kText, 2.0f);
    record.mText = "abc";
    animator.AddAnimation(&record, false);
    // The length is divided by one more than the number of characters: 2 s / (3 + 1) = 0.5 s. The
    // text is thus complete at 1.5 s and stands for one more interval before the record finishes.
    EXPECT_FLOAT_EQ(record.mSecondsPerChar, 0.5f);
    animator.Start();

    const struct
    {
        float clock;
        const char* shown;
    } cases[] = {{0.25f, ""}, {0.5f, "a"}, {0.75f, "a"}, {1.0f, "ab"}, {1.5f, "abc"}, {2.0f, "abc"}};
    for (const auto& c : cases)
    {
        // The table gives times on the clock, so each step is the difference from where the
        // animator stands. At 0.75 s one interval of 0.5 s is complete, so one character shows.
        Step(animator, c.clock - animator.GetClock());
        char text[16] = {};
        box.GetText(text, sizeof(text));
        EXPECT_STREQ(text, c.shown) << "at " << c.clock << " s";
    }
    EXPECT_TRUE(record.mFlags & WAnimationRecord::kFinished);
}

TEST(WGraphicAnimator, CentreScaleGrowsAboutTheCentreAlsoAfterAReset)
{
    WGraphic2D graphic;
    graphic.SetRect(10, 10, 100, 50);
    WGraphicAnimator animator;
    animator.SetGraphic(&graphic);
    WAnimationRecord record = Record(WAnimationRecord::kCentreScale, 1.0f);
    record.mTargetScale = 2.0f;
    animator.AddAnimation(&record, false);
    animator.Start();
    // The centre (60, 35) stays in place. At scale 1.5 the size is 150 x 75, so x is 60 - 75 = -15
    // and y is 35 - 37.5 = -2.5. At scale 2, x is 60 - 100 = -40 and y is 35 - 50 = -15.
    Step(animator, 0.5f);
    EXPECT_EQ(Rect(graphic), (std::vector<float>{-15, -2.5f, 150, 75}));
    Step(animator, 0.5f);
    EXPECT_EQ(Rect(graphic), (std::vector<float>{-40, -15, 200, 100}));

    // Used to lose the centre flag with the state bits, so the rewound record did nothing.
    animator.Reset();
    EXPECT_TRUE(record.mFlags & WAnimationRecord::kCentreScale);
    EXPECT_FALSE(graphic.IsVisible());
    EXPECT_EQ(Rect(graphic), (std::vector<float>{10, 10, 100, 50}));
    animator.Start();
    Step(animator, 1.0f);
    EXPECT_TRUE(graphic.IsVisible());
    EXPECT_EQ(Rect(graphic), (std::vector<float>{-40, -15, 200, 100}));
}

TEST(WGraphicAnimator, RepeatsGoBackAndForthOrRestart)
{
    struct Case
    {
        const char* name;
        uint32_t extraFlags;
        int8_t repeats;
        std::vector<float> xAfterEachSecond;
        int finishedAfter;  // seconds; 0 never (within the steps)
    };
    // Two repeats make three cycles. Back and forth, they end at 100, 0 and 100, and the graphic
    // stays there. With a restart, the end of a cycle already shows the next one's starting value,
    // so x reads 0 until the last cycle ends at 100. A count of -1 never finishes.
    const Case cases[] = {
        {"back and forth, three cycles", 0, 2, {100, 0, 100, 100}, 3},
        {"restart from the start values", WAnimationRecord::kRepeatRestart, 2, {0, 0, 100, 100}, 3},
        {"for ever", 0, -1, {100, 0, 100, 0, 100, 0}, 0},
    };
    for (const Case& c : cases)
    {
        WGraphic2D graphic;
        graphic.SetRect(0, 0, 10, 10);
        WGraphicAnimator animator;
        animator.SetGraphic(&graphic);
        WAnimationRecord record = Record(WAnimationRecord::kPosition | c.extraFlags, 1.0f);
        record.mTargetX = 100;
        record.mRepeats = c.repeats;
        animator.AddAnimation(&record, false);
        animator.Start();
        for (size_t second = 0; second < c.xAfterEachSecond.size(); ++second)
        {
            Step(animator, 1.0f);
            EXPECT_EQ(graphic.GetXf(), c.xAfterEachSecond[second]) << c.name << " at " << second + 1 << " s";
            const bool finished = (record.mFlags & WAnimationRecord::kFinished) != 0;
            // Once set, the finished state has to stay set in the later steps too.
            EXPECT_EQ(finished, c.finishedAfter != 0 && static_cast<int>(second) + 1 >= c.finishedAfter)
                << c.name << " at " << second + 1 << " s";
        }
    }
}

TEST(WGraphicAnimator, BackAndForthScaleKeepsTheGraphicsSize)
{
    // The way back used to take the record's unset target size and collapse the graphic.
    WGraphic2D graphic;
    graphic.SetRect(0, 0, 100, 50);
    WGraphicAnimator animator;
    animator.SetGraphic(&graphic);
    WAnimationRecord record = Record(WAnimationRecord::kScale, 1.0f);
    record.mTargetScale = 2.0f;
    // One repeat makes two cycles, out and back. Half way back the scale is 1.5, which gives 150 x
    // 75, and at the end the graphic has its first size again. Plain scaling keeps the top left
    // corner at 0, 0.
    record.mRepeats = 1;
    animator.AddAnimation(&record, false);
    animator.Start();
    Step(animator, 1.0f);
    EXPECT_EQ(Rect(graphic), (std::vector<float>{0, 0, 200, 100}));
    Step(animator, 0.5f);
    EXPECT_EQ(Rect(graphic), (std::vector<float>{0, 0, 150, 75}));
    Step(animator, 0.5f);
    EXPECT_EQ(Rect(graphic), (std::vector<float>{0, 0, 100, 50}));
    EXPECT_TRUE(record.mFlags & WAnimationRecord::kFinished);
}

TEST(WGraphicAnimator, RecordsWaitForTheirPassTimeOrId)
{
    WGraphic2D graphic;
    WGraphicAnimator animator;
    animator.SetGraphic(&graphic);
    WAnimationRecord laterPass = Record(WAnimationRecord::kPosition, 0.0f);
    laterPass.mFirstPass = 2;
    laterPass.mTargetX = 5;
    WAnimationRecord byId = Record(WAnimationRecord::kPosition, 0.0f);
    // A start time of -1 keeps the record waiting for StartByID, even in a pass it belongs to.
    byId.mStartTime = -1.0f;
    byId.mID = 7;
    byId.mNumPasses = 2;  // passes 1 and 2
    byId.mTargetX = 5;    // a position record sets both coordinates
    byId.mTargetY = 9;
    animator.AddAnimation(&laterPass, false);
    animator.AddAnimation(&byId, false);
    animator.Start();

    // Nothing may move yet: one record waits for pass 2 and the other for its id.
    Step(animator, 1.0f);
    EXPECT_EQ(graphic.GetX(), 0);
    EXPECT_EQ(graphic.GetY(), 0);
    EXPECT_FALSE(laterPass.mFlags & WAnimationRecord::kStarted);

    // A duration of 0.001 s or less jumps to the target in the frame the record starts.
    animator.SetPass(2);
    ASSERT_TRUE(animator.StartByID(7));
    Step(animator, 0.01f);
    EXPECT_EQ(graphic.GetX(), 5);
    // Both records write in this frame, and laterPass has a target y of 0. The 9 stands because
    // byId, added after it, is applied last.
    EXPECT_EQ(graphic.GetY(), 9);
    EXPECT_TRUE(laterPass.mFlags & WAnimationRecord::kFinished);
    EXPECT_TRUE(byId.mFlags & WAnimationRecord::kFinished);

    // Reset sends the record with an id back to waiting for its id.
    animator.Reset();
    animator.Start();
    // Without a new StartByID call the record must stay idle, however far the clock runs.
    Step(animator, 1.0f);
    EXPECT_EQ(byId.mStartTime, -1.0f);
    EXPECT_FALSE(byId.mFlags & WAnimationRecord::kStarted);
}

TEST(WGraphicAnimator, FinishedRecordsNotifyTheOwner)
{
    WGraphic2D graphic;
    Owner owner;
    WGraphicAnimator animator;
    animator.SetGraphic(&graphic);
    animator.SetOwner(&owner);
    WAnimationRecord first = Record(WAnimationRecord::kPosition, 1.0f);
    first.mNotification = 11;
    WAnimationRecord second = Record(WAnimationRecord::kPosition, 2.0f);
    second.mNotification = 22;
    second.mCinematicID = 5;
    // Has no notification number, so it finishes within the first step without telling the owner.
    WAnimationRecord silent = Record(WAnimationRecord::kPosition, 0.5f);
    animator.AddAnimation(&first, false);
    animator.AddAnimation(&second, false);
    animator.AddAnimation(&silent, false);
    animator.Start();
    // Ends first exactly and second half way, so only 11 may arrive. The next step brings 22 and
    // the cinematic id with it.
    Step(animator, 1.0f);
    EXPECT_EQ(owner.mNotes, (std::vector<int32_t>{11}));
    Step(animator, 1.0f);
    EXPECT_EQ(owner.mNotes, (std::vector<int32_t>{11, 22}));
    EXPECT_EQ(owner.mCinematics, (std::vector<int32_t>{5}));

    // FinishAll sends nothing.
    WAnimationRecord late = Record(WAnimationRecord::kPosition, 5.0f);
    late.mNotification = 33;
    late.mTargetX = 40;
    animator.AddAnimation(&late, false);
    // Takes the five-second record straight to its target x of 40. The owner's list stays at two
    // entries although this record carries a notification.
    animator.FinishAll();
    EXPECT_EQ(graphic.GetX(), 40);
    EXPECT_EQ(owner.mNotes.size(), 2u);
}

TEST(WGraphicAnimator, DeleteFlagsEndTheAnimatorOrTheGraphicWhenAllRecordsFinish)
{
    int graphicDeaths = 0;
    int animatorDeaths = 0;
    {
        // Delete when done: the animator goes, the graphic stays and forgets it.
        CountedGraphic graphic(&graphicDeaths);
        auto* animator = new CountedAnimator(&animatorDeaths);
        animator->SetGraphic(&graphic);
        graphic.SetAnimator(animator);
        // Allocated with new and handed over, so that the record lives as long as the animator
        // that deletes itself.
        animator->AddAnimation(new WAnimationRecord(Record(WAnimationRecord::kPosition, 1.0f)), true);
        animator->SetDeleteWhenDone(true);
        animator->Start();
        Step(*animator, 0.5f);
        EXPECT_EQ(animatorDeaths, 0);
        // The animator deletes itself in this step, so the pointer must not be used from here on.
        // The graphic has to drop its own pointer too, or its destructor would delete the animator
        // again.
        Step(*animator, 0.5f);
        EXPECT_EQ(animatorDeaths, 1);
        EXPECT_EQ(graphic.GetAnimator(), nullptr);
    }
    // One death, from the end of the scope: the animator did not take the graphic with it.
    EXPECT_EQ(graphicDeaths, 1);

    // Delete the graphic when done: the graphic goes, and the animator with it, whether the
    // graphic owns it (and deletes it) or not (the animator goes after the graphic).
    for (const bool ownedByGraphic : {true, false})
    {
        SCOPED_TRACE(ownedByGraphic);
        auto* graphic = new CountedGraphic(&graphicDeaths);
        auto* animator = new CountedAnimator(&animatorDeaths);
        animator->SetGraphic(graphic);
        if (ownedByGraphic)
            graphic->SetAnimator(animator);
        // A duration of 0 finishes the record in its first step, so that single step runs the
        // whole deletion.
        animator->AddAnimation(new WAnimationRecord(Record(WAnimationRecord::kColour, 0.0f)), true);
        animator->SetDeleteGraphicWhenDone(true);
        animator->Start();
        // The counters go on from the earlier cases. Comparing with the values before the step
        // shows that each object dies exactly once, whichever of the two deletes the other.
        const int graphicsBefore = graphicDeaths;
        const int animatorsBefore = animatorDeaths;
        Step(*animator, 0.1f);
        EXPECT_EQ(graphicDeaths, graphicsBefore + 1);
        EXPECT_EQ(animatorDeaths, animatorsBefore + 1);
    }
}

TEST(WGraphicAnimator, AGraphicDeletesTheAnimatorItOwns)
{
    int animatorDeaths = 0;
    auto* group = new WGraphic2DGroup();
    auto* child = new WGraphic2D(group);
    auto* animator = new CountedAnimator(&animatorDeaths);
    animator->SetGraphic(child);
    child->SetAnimator(animator);
    EXPECT_EQ(child->GetAnimator(), animator);
    // Deleting the group deletes its child, and the child deletes the animator set on it. Nothing
    // has been started, so this does not depend on records finishing.
    delete group;
    EXPECT_EQ(animatorDeaths, 1);
}

TEST(WGraphicAnimator, IgnoresANullRecord)
{
    WGraphic2D graphic;
    WGraphicAnimator animator;
    animator.SetGraphic(&graphic);
    // A null record is dropped without being counted, so later updates do not meet it in the list.
    animator.AddAnimation(nullptr, false);
    EXPECT_EQ(animator.GetRecordCount(), 0);
}

TEST(WGraphicAnimator, RotationTurnsToTheSameAngleAfterAReset)
{
    // The angle used to be turned into radians at every start, so a rewound record barely turned.
    WSprite sprite;
    WGraphicAnimator animator;
    animator.SetGraphic(&sprite);
    WAnimationRecord record = Record(WAnimationRecord::kRotation, 1.0f);
    // Given in degrees, while the sprite's rotation is read in radians: 90 becomes about 1.5708.
    // The record has to keep its degrees through Start and Reset for the second run to reach the
    // same angle.
    record.mTargetRotation = 90.0f;
    animator.AddAnimation(&record, false);
    for (int run = 0; run < 2; ++run)
    {
        animator.Start();
        Step(animator, 1.0f);
        EXPECT_NEAR(sprite.GetRotation(), 3.1415927f / 2.0f, 1e-5f) << "run " << run;
        animator.Reset();
    }

    // A graphic that cannot rotate drops the flag.
    WAnimationRecord still = Record(WAnimationRecord::kRotation | WAnimationRecord::kNoRotation, 1.0f);
    // The flag is cleared in the caller's record as it is added, before any Start.
    animator.AddAnimation(&still, false);
    EXPECT_FALSE(still.mFlags & WAnimationRecord::kRotation);
}
