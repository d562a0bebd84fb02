// The pack opener on its sample layout with a card table of its own: where the cards start, turn
// over and line up, the card pane's figures, rarity and faction pictures, and the no-more-packs
// button.
#include "source/gameiface/CPackOpenerDialog.h"

#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/gameiface/CCardSpriteButton.h"
#include "source/sharedNetwork/CCardList.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tools/sampledata/DomainCardLayouts.h"
#include "tools/sampledata/PackOpenerLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <string>
#include <vector>

using namespace domaindialogs;

// Each test gets a sample layout, card pictures and a four-card table written to disk, then calls
// Load to build one dialog over them. Tests drive the dialog through HandleCommand and read the
// result back from its sprites and child graphics. The base class supplies the harness, and
// mDialog is the one pointer that Load, Text and DeleteDialogs share.
class CPackOpenerDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function only, so it has
        // to be checked again here before anything is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::filesystem::create_directories("gui/general");
        for (const auto& [path, bytes] : PackOpenerFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        for (const auto& [path, bytes] : DomainCardImageFiles())
        {
            // The pictures' paths carry their own folders, so each parent folder is made before
            // its file is saved.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        }
        // Type, factions, flags, status, rarity, tier, resurrection, attack slots.
        WriteCardTable({{1, 0x7F, 0, 1, 3, 0, 0, 0, "Card 1"},
                        {2, 0x06, 0, 1, 5, 53, 0, 1, "Card 2"},
                        {3, 0x08, 0, 1, 7, 0, 0, 4, "Card 3"},
                        {4, 0x01, CARDFLG_SPELL, 1, 5, 0, 0, 2, "Card 4"}});
    }
    // Clearing the pointer makes a second call harmless, since deleting null does nothing.
    void DeleteDialogs() override
    {
        delete mDialog;
        mDialog = nullptr;
    }
    // Builds the dialog from card types in the given order; a repeated type gives a repeated
    // entry, and an empty list is allowed. It overwrites mDialog without deleting the old one, so
    // call it once per test or call DeleteDialogs in between.
    CPackOpenerDialog& Load(std::vector<int32_t> types, bool noMore = false)
    {
        std::vector<const CARDDEF*> cards;
        for (const int32_t type : types)
            cards.push_back(gCardList->GetCard(type));
        mDialog = new CPackOpenerDialog(nullptr, cards);
        // Set before the layout is loaded and not repeated afterwards, so the state of the open
        // button that tests read depends on this order.
        mDialog->SetNoMorePacks(noMore);
        WMenuScreen::LoadScreen(CPackOpenerDialog::kLayout, mHarness.GetRoot(), mDialog, false);
        return *mDialog;
    }
    // Returns an empty string when the id is missing or is no text box, so comparing with an empty
    // text does not prove that the box exists.
    std::string Text(int32_t id) const
    {
        auto* const box = dynamic_cast<WTextBox*>(mDialog->FindChildByID(id));
        char16_t buffer[256] = {};
        if (box != nullptr)
            box->GetTextW(buffer, 256);
        return Narrow(buffer);
    }

    CPackOpenerDialog* mDialog = nullptr;
};

TEST_F(CPackOpenerDialogTest, CardsStartFaceDownOutsideTheViewOneCopyASprite)
{
    CPackOpenerDialog& dialog = Load({1, 2, 2});
    ASSERT_EQ(dialog.GetCardCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        CCardSpriteButton* const sprite = dialog.GetSprite(i);
        ASSERT_NE(sprite, nullptr);
        // Each card starts one card width further left and one card height further down than the
        // one before: the third stands at (-348, 564).
        EXPECT_FLOAT_EQ(sprite->GetXf(), -116.0f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(sprite->GetYf(), 188.0f * static_cast<float>(i + 1));
        EXPECT_FALSE(sprite->IsActive());
        EXPECT_FALSE(sprite->IsSelected());
        EXPECT_TRUE(sprite->IsSliding());
    }
    // Cards 1 and 2 of the list are the same type; each copy still needs a sprite of its own.
    EXPECT_NE(dialog.GetSprite(1), dialog.GetSprite(2));
    EXPECT_TRUE(dialog.FindChildByID('open')->IsActive());
}

TEST_F(CPackOpenerDialogTest, TheGridFillsTheViewInRowsAndSmallViewsUseTheOrigin)
{
    // Five cards 116 wide fit in 600, and 600 / 5 is the expected step of 120; two cards 188 high
    // fit in 400, a step of 200. So index 4 ends the first row at 480, index 5 starts the next at
    // (0, 200), and index 10 goes on below the view at y 400. A view narrower or lower than one
    // card gives the origin.
    const struct
    {
        size_t index;
        float width, height;
        float x, y;
    } cases[] = {{0, 600, 400, 0, 0},     {4, 600, 400, 480, 0},   {5, 600, 400, 0, 200},  {9, 600, 400, 480, 200},
                 {10, 600, 400, 0, 400},  {11, 600, 400, 120, 400}, {3, 100, 400, 0, 0},   {3, 600, 150, 0, 0}};
    for (const auto& c : cases)
    {
        // No case expects -1, so a position that was left unwritten fails the comparison.
        float x = -1.0f;
        float y = -1.0f;
        CPackOpenerDialog::GridPosition(c.index, c.width, c.height, 116.0f, 188.0f, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x) << c.index << " in " << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(y, c.y) << c.index << " in " << c.width << "x" << c.height;
    }
    // With no cards there is nothing to compare: this part passes when both orders return without
    // crashing.
    Load({});
    mDialog->Arrange(); // nothing to arrange
    int32_t turn = CPackOpenerDialog::kTurnFaceUp;
    mDialog->HandleCommand(CPackOpenerDialog::kCmdAction, &turn);
}

TEST_F(CPackOpenerDialogTest, TheCardPaneShowsFiguresRarityAndFaction)
{
    Load({1, 2, 3, 4});
    const struct
    {
        int32_t type;
        const char* rate;
        const char* rarity;
        bool troop;
    } cases[] = {{1, "0", "$.General.Items.Common", true},
                 {2, "0.2", "$.General.Items.Ultra-rare", true},
                 {3, "1", "", true},
                 {4, "", "$.General.Items.Rare", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The command takes the card's place in the loaded list, counted from 0, so type 4 is
        // index 3.
        int32_t index = c.type - 1;
        mDialog->HandleCommand(CPackOpenerDialog::kCmdCard, &index);
        EXPECT_TRUE(mDialog->FindChildByID('Card')->IsVisible());
        // The troop and spell parts of the pane exclude each other; card 4, which has the spell
        // flag, is the one that swaps them.
        EXPECT_EQ(mDialog->FindChildByID('Tsci')->IsVisible(), c.troop);
        EXPECT_EQ(mDialog->FindChildByID('Ssci')->IsVisible(), !c.troop);
        if (c.troop)
        {
            EXPECT_EQ(Text('aprd'), c.rate);
            EXPECT_EQ(Text('dmdp'), "3.0-7.0");
            // The expected attack follows the type: 11, 12 and 13 for the three troops.
            EXPECT_EQ(Text('atdp'), std::to_string(10 + c.type));
        }
        else
            EXPECT_EQ(Text('sgfd'), "2");
    }
    // A null card is the way to hide the pane, and a later test relies on it.
    mDialog->ShowCardDetails(nullptr);
    EXPECT_FALSE(mDialog->FindChildByID('Card')->IsVisible());

    // The suffix goes in front of the extension when there is one and at the end otherwise, so an
    // empty name becomes the bare suffix.
    const struct
    {
        const char* picture;
        const char* small;
    } names[] = {{"gui/general/card_rare", "gui/general/card_rare_sm"},
                 {"gui/general/card_nature.spa", "gui/general/card_nature_sm.spa"},
                 {"", "_sm"}};
    for (const auto& n : names)
        EXPECT_EQ(CPackOpenerDialog::SmallPicture(n.picture), n.small);
}

TEST_F(CPackOpenerDialogTest, WithoutMorePacksTheOpenButtonIgnoresTheMouse)
{
    Load({1}, true);
    // The first test expects the same button to be active when the flag is left false.
    EXPECT_FALSE(mDialog->FindChildByID('open')->IsActive());
}

// Turning the cards over waits for each to land, and lining them up sends each to its place in
// the grid of the view, where it rests; a card face up already is left alone.
TEST_F(CPackOpenerDialogTest, TurningWaitsForCardsToLandAndTheGridPlacesEachCard)
{
    // The frame helper below overwrites this global, so its value is held for the length of the
    // test.
    ScopedGlobal<float> delta{gDeltaTime};
    const std::vector<int32_t> types = {1, 2, 3, 4, 1, 2, 3};
    CPackOpenerDialog& dialog = Load(types);
    auto* const view = dynamic_cast<WScrollView*>(mDialog->FindChildByID('Scro'));
    ASSERT_NE(view, nullptr);
    // Steps the sprites and their animators by hand, a quarter of a second a frame, without
    // updating the dialog itself: 12 frames are 3 seconds, 40 are 10. A sprite may have no
    // animator, hence the null check.
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            for (size_t card = 0; card < dialog.GetCardCount(); ++card)
            {
                CCardSpriteButton* const sprite = dialog.GetSprite(card);
                gDeltaTime = 0.25f;
                sprite->Update();
                if (sprite->GetAnimator() != nullptr)
                    sprite->GetAnimator()->Update();
            }
    };
    // A selected sprite is one lying face up.
    const auto faceUp = [&] {
        size_t count = 0;
        for (size_t card = 0; card < dialog.GetCardCount(); ++card)
            count += dialog.GetSprite(card)->IsSelected() ? 1 : 0;
        return count;
    };
    int32_t turn = CPackOpenerDialog::kTurnFaceUp;
    int32_t arrange = CPackOpenerDialog::kArrange;

    // Still flying in: the order is lost.
    dialog.HandleCommand(CPackOpenerDialog::kCmdAction, &turn);
    frames(12);
    // Three seconds on, no card has turned, so the order given in flight was dropped and not kept
    // for the landing.
    EXPECT_EQ(faceUp(), 0u);
    frames(40); // every card has landed
    // Fatal on purpose: a card still sliding would ignore the next order and make the checks after
    // it meaningless.
    for (size_t card = 0; card < dialog.GetCardCount(); ++card)
        ASSERT_FALSE(dialog.GetSprite(card)->IsSliding()) << card;

    dialog.HandleCommand(CPackOpenerDialog::kCmdAction, &turn);
    frames(9);
    EXPECT_EQ(faceUp(), types.size());
    for (size_t card = 0; card < dialog.GetCardCount(); ++card)
    {
        // Being selected is not enough; the sprite must also have changed its picture to the
        // card's face.
        EXPECT_EQ(dialog.GetSprite(card)->GetSprite().GetImage(), dialog.GetSprite(card)->GetCardImage()) << card;
        EXPECT_TRUE(dialog.GetSprite(card)->IsEnabled()) << card;
    }

    dialog.HandleCommand(CPackOpenerDialog::kCmdAction, &arrange);
    frames(40);
    for (size_t card = 0; card < dialog.GetCardCount(); ++card)
    {
        float x = -1.0f;
        float y = -1.0f;
        // The expected place comes from the same function the dialog offers, so this checks where
        // the cards come to rest and not the formula. In a view too small for a card all places
        // would be the origin, which the comparison after the loop rules out.
        CPackOpenerDialog::GridPosition(card, view->GetWidthf(), view->GetHeightf(), CPackOpenerDialog::kCardWidth,
                                        CPackOpenerDialog::kCardHeight, &x, &y);
        EXPECT_FLOAT_EQ(dialog.GetSprite(card)->GetXf(), x) << card;
        EXPECT_FLOAT_EQ(dialog.GetSprite(card)->GetYf(), y) << card;
    }
    // Placed in reading order: the second card to the right of the first.
    EXPECT_GT(dialog.GetSprite(1)->GetXf(), dialog.GetSprite(0)->GetXf());

    // Face up already: another order turns none of them back.
    dialog.HandleCommand(CPackOpenerDialog::kCmdAction, &turn);
    // Read straight after the order, before a frame runs, to show that no flip was begun.
    for (size_t card = 0; card < dialog.GetCardCount(); ++card)
        EXPECT_FLOAT_EQ(dialog.GetSprite(card)->GetFlipTime(), 0.0f) << card;
    frames(9);
    EXPECT_EQ(faceUp(), types.size());
}

// A card lying face down ignores the mouse: a press neither shows its details nor picks it up;
// once turned over it answers a press with its details.
TEST_F(CPackOpenerDialogTest, AFaceDownCardIgnoresThePressUntilItIsTurnedOver)
{
    ScopedGlobal<float> delta{gDeltaTime};
    // The double-click state is a global as well, and the presses below change it.
    ScopedGlobal<bool> doubleClick{gMouseDoubleClick};
    CPackOpenerDialog& dialog = Load({2});
    CCardSpriteButton& card = *dialog.GetSprite(0);
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            gDeltaTime = 0.25f;
            card.Update();
            if (card.GetAnimator() != nullptr)
                card.GetAnimator()->Update();
        }
    };
    frames(40); // landed
    ASSERT_FALSE(card.IsSliding());
    // Hides the pane first, so that a visible pane later can only come from a press.
    dialog.ShowCardDetails(nullptr);
    // A press inside the card, in its owner's coordinates, then a double click.
    const float x = card.GetXf() + 10.0f;
    // Taken after the landing, because the position changes while the card slides. Turning over
    // leaves the card in place, so the same point serves for the last press.
    const float y = card.GetYf() + 10.0f;
    for (const bool twice : {false, true})
    {
        SCOPED_TRACE(twice);
        // Set before the press, so that the handler finds the right click state when it runs.
        gMouseDoubleClick = twice;
        card.HandleMouseDown(0, x, y);
        card.HandleMouseUp(0, x, y);
        EXPECT_FALSE(dialog.FindChildByID('Card')->IsVisible()) << "the face-down card's details";
        EXPECT_FALSE(card.IsDragging());
        // Neither kind of press may turn the card over either; that is left to the turn order.
        EXPECT_FLOAT_EQ(card.GetFlipTime(), 0.0f);
    }
    // The last press has to be a plain one, not the second half of a double click.
    gMouseDoubleClick = false;

    int32_t turn = CPackOpenerDialog::kTurnFaceUp;
    dialog.HandleCommand(CPackOpenerDialog::kCmdAction, &turn);
    frames(9);
    ASSERT_TRUE(card.IsSelected());
    // The press now reports that it was taken, and the name shown comes from the card table
    // written in SetUp.
    EXPECT_TRUE(card.HandleMouseDown(0, x, y));
    card.HandleMouseUp(0, x, y);
    EXPECT_TRUE(dialog.FindChildByID('Card')->IsVisible());
    EXPECT_EQ(Text('nmtx'), "Card 2");
}
