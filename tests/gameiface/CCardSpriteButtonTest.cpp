// The card button in a pane of the dialog fixture's window: its art, the flip from back to face
// and back, the slide, what a press does during each, and where a dragged card may go.
#include "source/gameiface/CCardSpriteButton.h"

#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/sharedNetwork/CCardList.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/SpaWriter.h"

#include <cstring>
#include <memory>

// Needs no window or card, since DragPosition is static and works from numbers alone.
TEST(CardSpriteButtonDrag, ADraggedCardStaysInsideItsPane)
{
    // The position is the pointer minus the grab point, limited to 0 and to pane size minus card
    // size. For pointer (500, 100) and grab (10, 20), x is 490, cut to 400 - 50 = 350, and y is
    // 80.
    struct Case
    {
        float local[2];
        float grab[2];
        float expected[2];
    };
    // A 50 x 70 card in a 400 x 300 pane.
    const Case cases[] = {
        {{100, 100}, {10, 20}, {90, 80}},
        {{500, 100}, {10, 20}, {350, 80}},   // past the right edge: touching it
        {{100, 900}, {10, 20}, {90, 230}},   // past the bottom edge
        {{5, 5}, {10, 20}, {0, 0}},          // past the left and top edges
        {{-50, -50}, {0, 0}, {0, 0}},
        {{390, 290}, {0, 0}, {350, 230}},
    };
    for (const Case& c : cases)
    {
        float position[2] = {};
        CCardSpriteButton::DragPosition(c.local, c.grab, 400.0f, 300.0f, 50.0f, 70.0f, position);
        EXPECT_FLOAT_EQ(position[0], c.expected[0]) << c.local[0] << "," << c.local[1];
        EXPECT_FLOAT_EQ(position[1], c.expected[1]) << c.local[0] << "," << c.local[1];
    }
    // A pane smaller than the card keeps it at 0.
    float position[2] = {};
    // Here the upper limits are negative, 20 - 50 = -30 and 20 - 70 = -50, so this checks that the
    // lower limit of 0 wins.
    const float local[2] = {30, 30};
    const float grab[2] = {0, 0};
    CCardSpriteButton::DragPosition(local, grab, 20.0f, 20.0f, 50.0f, 70.0f, position);
    EXPECT_FLOAT_EQ(position[0], 0.0f);
    EXPECT_FLOAT_EQ(position[1], 0.0f);
}

// Fixture with two cards, of which only type 1 has art, and a pane of 400 x 300. Time passes only
// when a test sets gDeltaTime and updates the card or its animator, so each frame is exact.
class CCardSpriteButtonTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CardListWriter writer;
        for (const int32_t type : {1, 2})
        {
            CardWriterEntry card;
            card.mName = "$Cards.Card " + std::to_string(type);
            card.Values().Type = type;
            writer.AddCard(card);
        }
        ASSERT_TRUE(writer.Save("cards/card_list.slb"));
        ASSERT_TRUE(mCards.Load());
        std::filesystem::create_directories("cards/images");
        // Writes the art of card 1, the neutral picture and the common back. Leaving out art for
        // card 2 is what forces the neutral picture in the first test.
        for (const char* image : {"cards/images/cardart001.spa", "cards/images/card_neutral.spa",
                                  "cards/images/common_back.spa"})
        {
            SpaWriter spa(3);
            // One 50 x 70 picture at four bytes a pixel, the same size MakeCard gives the button.
            spa.AddSingleImageFrame(2, 50, 70, std::vector<uint8_t>(50 * 70 * 4, 200));
            ASSERT_TRUE(spa.Save(image));
        }
        mPane = new WGraphic2DGroup(mHarness.GetRoot());
        mPane->SetSize(400.0f, 300.0f);
    }
    void TearDown() override
    {
        // The pane goes before the base fixture is torn down, because its parent is the root of
        // that fixture's window. It is still null if SetUp stopped early, and deleting null does
        // nothing.
        delete mPane;
        mPane = nullptr;
        DialogTest::TearDown();
    }
    // The card becomes a child of mPane and the tests do not delete it. Command 1234 is just a
    // marker that Clicks looks for in the recorder.
    CCardSpriteButton* MakeCard(int32_t type)
    {
        auto* const card = new CCardSpriteButton(mPane, mCards.GetCard(type));
        card->SetSize(50.0f, 70.0f);
        card->SetCommand(1234);
        card->SetSuperCommander(&mRecorder);
        return card;
    }
    // Runs the card's frames of `seconds` each.
    static void Frames(CCardSpriteButton& card, int count, float seconds)
    {
        for (int i = 0; i < count; ++i)
        {
            gDeltaTime = seconds;
            card.Update();
        }
    }
    int Clicks() const { return static_cast<int>(std::count(mRecorder.mCommands.begin(), mRecorder.mCommands.end(), 1234)); }

    // The tests change both of these globals, so they are held here for the length of each test.
    ScopedGlobal<float> mDelta{gDeltaTime};
    ScopedGlobal<bool> mDoubleClick{gMouseDoubleClick};
    CCardList mCards;
    WGraphic2DGroup* mPane = nullptr;
    CommandRecorder mRecorder;
};

TEST_F(CCardSpriteButtonTest, ACardWithoutArtShowsTheNeutralCard)
{
    CCardSpriteButton* const drawn = MakeCard(1);
    CCardSpriteButton* const plain = MakeCard(2);
    ASSERT_NE(drawn->GetCardImage(), nullptr);
    ASSERT_NE(plain->GetCardImage(), nullptr);
    EXPECT_NE(drawn->GetCardImage(), plain->GetCardImage());
    // Acquiring the same path again must return the very pointer the card uses. That call takes a
    // reference of its own, which the Release below gives back.
    EXPECT_EQ(plain->GetCardImage(), WImageSPA::Acquire(CCardSpriteButton::kNeutralImage, true));
    WImageSPA* neutral = plain->GetCardImage();
    WImageSPA::Release(&neutral);
}

TEST_F(CCardSpriteButtonTest, AFlipTurnsTheCardOverAtItsMiddleAndRestsAfterTwoSeconds)
{
    CCardSpriteButton& card = *MakeCard(1);
    EXPECT_FALSE(card.IsSelected()) << "face down to start";
    ASSERT_TRUE(card.StartFlip(true));
    EXPECT_FALSE(card.StartFlip(false)) << "one flip at a time";

    struct Step
    {
        float scale;
        bool faceUp;
    };
    // Quarter-second frames: narrowing to the middle, the face shown there, widening again.
    const Step steps[] = {{0.75f, false}, {0.5f, false}, {0.25f, false}, {0.0f, true},
                          {0.25f, true},  {0.5f, true},  {0.75f, true},  {1.0f, true}};
    // The scale follows |1 - t| for t seconds since the start: 0.75 after one frame, 0 after four,
    // 1 after eight. The face already counts as up at t = 1, when the card has no width.
    for (const Step& step : steps)
    {
        Frames(card, 1, 0.25f);
        EXPECT_NEAR(card.GetSprite().GetScaleX(), step.scale, 0.001f) << card.GetFlipTime();
        EXPECT_EQ(card.IsSelected(), step.faceUp) << card.GetFlipTime();
    }
    EXPECT_EQ(card.GetSprite().GetImage(), card.GetCardImage());
    EXPECT_EQ(Clicks(), 1) << "the click action runs as the face turns up";
    ASSERT_TRUE(card.HasHelpText());
    // After eight frames the card is at full width, and the ninth carries the flip past two
    // seconds, where its time returns to 0 and a new flip can start.
    Frames(card, 1, 0.25f);
    EXPECT_FLOAT_EQ(card.GetFlipTime(), 0.0f) << "at rest";
    EXPECT_FLOAT_EQ(card.GetSprite().GetScaleX(), 1.0f);

    // The next flip shows the back, without a click.
    ASSERT_TRUE(card.StartFlip(false));
    // Four quarter-second frames reach the middle, where the image changes to the back. The five
    // after that finish the flip, and the click count must still be 1.
    Frames(card, 4, 0.25f);
    EXPECT_FALSE(card.IsSelected());
    EXPECT_NE(card.GetSprite().GetImage(), nullptr);
    EXPECT_NE(card.GetSprite().GetImage(), card.GetCardImage());
    Frames(card, 5, 0.25f);
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(CCardSpriteButtonTest, ASlideTakesItsDistanceAtFiveHundredUnitsASecondAndBlocksFlipAndDrag)
{
    CCardSpriteButton& card = *MakeCard(1);
    card.SetPosition(10.0f, 20.0f);
    // The offsets are 150 and 200, so the distance is 250, and 250 / 500 gives the duration of 0.5
    // seconds checked below.
    card.SlideTo(160.0f, 220.0f); // 250 units away
    ASSERT_TRUE(card.IsSliding());
    ASSERT_EQ(card.GetAnimator()->GetRecordCount(), 1);
    EXPECT_FLOAT_EQ(card.GetAnimator()->GetRecord(0)->mDuration, 0.5f);
    EXPECT_EQ(card.GetAnimator()->GetRecord(0)->mTargetX, 160);
    EXPECT_EQ(card.GetAnimator()->GetRecord(0)->mTargetY, 220);

    EXPECT_FALSE(card.StartFlip(true));
    // A press or a double click during the slide is only the ordinary press.
    for (const bool doubleClick : {false, true})
    {
        gMouseDoubleClick = doubleClick;
        // The press is still reported as handled, but it starts neither a drag nor a flip and
        // sends no click.
        EXPECT_TRUE(card.OnMouseDown(0, 5.0f, 5.0f));
        EXPECT_FALSE(card.IsDragging());
        EXPECT_FLOAT_EQ(card.GetFlipTime(), 0.0f);
    }
    EXPECT_EQ(Clicks(), 0);

    // Another slide replaces the first.
    card.SlideTo(10.0f, 20.0f);
    EXPECT_EQ(card.GetAnimator()->GetRecordCount(), 1);

    // A slide runs its time into its place, then ends.
    card.SlideTo(160.0f, 220.0f);
    // Two quarter-second frames cover the half second; four is a cap so a slide that never ends
    // cannot hang the test. The animator is fetched anew each time because it may be gone once the
    // slide is over.
    for (int i = 0; i < 4 && card.GetAnimator() != nullptr; ++i)
    {
        gDeltaTime = 0.25f;
        card.GetAnimator()->Update();
    }
    EXPECT_FLOAT_EQ(card.GetXf(), 160.0f);
    EXPECT_FLOAT_EQ(card.GetYf(), 220.0f);
    EXPECT_FALSE(card.IsSliding());
}

TEST_F(CCardSpriteButtonTest, APressDragsAndBringsTheCardForwardAndClicksOnlyAnEnabledCard)
{
    CCardSpriteButton& first = *MakeCard(1);
    CCardSpriteButton& second = *MakeCard(2);
    // New cards are added at the end of the pane's children, so the second one starts on top and
    // the press on the first has something to change.
    ASSERT_EQ(mPane->GetChild(mPane->GetChildCount() - 1), &second);
    gMouseDoubleClick = false;
    EXPECT_TRUE(first.OnMouseDown(0, 12.0f, 8.0f));
    EXPECT_TRUE(first.IsDragging());
    EXPECT_EQ(mPane->GetChild(mPane->GetChildCount() - 1), &first) << "drawn above its siblings";
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FALSE(first.OnMouseDown(1, 12.0f, 8.0f)) << "the right button is not taken";

    second.SetEnabled(false);
    EXPECT_TRUE(second.OnMouseDown(0, 3.0f, 3.0f));
    EXPECT_TRUE(second.IsDragging()) << "a disabled card can still be dragged";
    EXPECT_FALSE(second.IsEnabled());
    EXPECT_EQ(Clicks(), 1) << "but its click action does not run";

    // A double click flips instead; a second one during the flip only presses.
    gMouseDoubleClick = true;
    EXPECT_TRUE(second.OnMouseDown(0, 3.0f, 3.0f));
    EXPECT_GT(second.GetFlipTime(), 0.0f);
    // Four frames bring the flip to its middle, where the card turns face up. That one moment
    // enables it and sends the click, taking the count from 1 to 2.
    Frames(second, 4, 0.25f);
    EXPECT_TRUE(second.IsEnabled()) << "turning face up enables it";
    EXPECT_EQ(Clicks(), 2) << "a flip from a double click clicks as it turns";
}
