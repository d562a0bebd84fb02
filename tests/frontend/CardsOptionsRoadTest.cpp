// The card and options screens on the player's road, from a fresh start beside the local test
// realm: the options dialog opened with the login screen's button and accepted by clicks writes
// "usersettings.ini"; after the demo login the card screen loads behind its loading screen, shows
// the account's cards and shows a card clicked in its grid.
#include "source/frontend/CCardManagement.h"
#include "source/frontend/COptionsScreen.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WEditText.h"
#include "source/frontend/CLoginScreen.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/Factions.h"
#include "tests/frontend/FrontEndRoadFixture.h"
#include "tests/frontend/OptionsTestSupport.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/OptionsLayouts.h"
#include "tools/writers/CardListWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Sets up the front end on files it writes itself, then drives it through queued script steps and
// clicks. SetUp saves the global card list and counts, writes layouts, a screen table and three
// cards, and stops on the login screen, where each test begins. TearDown puts the globals back
// after the base fixture has shut down.
class CardsOptionsRoadTest : public FrontEndRoadFixture
{
protected:
    void SetUp() override
    {
        FrontEndRoadFixture::SetUp();
        // A skip or fatal assertion in the base SetUp returns only from that function, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Saved before the card list is loaded and replaced below, so TearDown can restore the
        // values from before this fixture.
        std::memcpy(mSavedCounts, gCardCounts, sizeof mSavedCounts);
        mSavedCardList = gCardList;
        mPerUserFolder = std::make_unique<ScopedPerUserFolder>();
        ASSERT_TRUE(mPerUserFolder->IsReady());
        mSettings.SetDefaults();
        mSettings.mLanguage = "English";

        // A failed write returns from SetUp at once, before the front end is started.
        for (const auto& [path, bytes] : OptionsLayoutFiles())
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        for (const auto& [path, bytes] : CardLayoutFiles())
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        ScreenTableWriter screens;
        screens.AddScreen(kScreenLogin, kLoginLayoutPath);
        screens.AddScreen(kScreenMain, kLoginLayoutPath);
        screens.AddScreen(kScreenNationManagement, "gui/front_end/scr_connecting.slb");
        screens.AddScreen(kScreenCardManagement, kCardLayoutPath);
        ASSERT_TRUE(WriteWholeFile("gui/front_end/screen_list.slb", screens.Build()));

        // The realm's demo account owns types 1, 2 and 5.
        CardListWriter cards;
        // The second value is a bit mask: type 2 carries both the Light and the Nature bit.
        const std::pair<int32_t, uint32_t> types[] = {
            {1, kFactionLight}, {2, kFactionLight | kFactionNature}, {5, kFactionUndead}};
        for (const auto& [type, factions] : types)
        {
            CardWriterEntry card;
            card.mName = "$Cards.Card" + std::to_string(type);
            card.Values().Type = type;
            card.Values().status = kCardStatusOffered;
            card.Values().factions = factions;
            cards.AddCard(card);
        }
        ASSERT_TRUE(cards.Save("cards/card_list.slb"));
        ASSERT_TRUE(mCards.Load());
        // The global now points at a member of this fixture, so it must be put back before the
        // fixture is destroyed.
        gCardList = &mCards;
        StartFrontEnd();
        ShowScreen(kScreenLogin);
        mHarness.RunFrames(2);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        // The base goes first, while gCardList still points at a live list and the per-user folder
        // still exists.
        FrontEndRoadFixture::TearDown();
        gCardList = mSavedCardList;
        std::memcpy(gCardCounts, mSavedCounts, sizeof mSavedCounts);
        mPerUserFolder.reset();
    }

    WMenuScreen* Current() const { return mManager->GetCurrentScreen(); }

    ScopedRenderStateScale mScale;
    ScopedAppliedSettings mApplied;
    // Held by pointer so that it starts after the base SetUp and ends after the base TearDown.
    std::unique_ptr<ScopedPerUserFolder> mPerUserFolder;
    CCardList mCards;
    CCardList* mSavedCardList = nullptr;
    // Its size sets the length of both copies, so its dimensions must match those of gCardCounts.
    uint16_t mSavedCounts[2][kCardCountTypes] = {};
};

TEST_F(CardsOptionsRoadTest, OptionsOpenedFromTheLoginScreenAndAcceptedWriteTheUserSettings)
{
    ASSERT_NE(dynamic_cast<CLoginScreen*>(Current()), nullptr);
    // Kept so the checks test for a flip and not for a fixed value.
    const bool invertBefore = mSettings.mInvertCameraX;
    bool optionsShown = false;
    ASSERT_TRUE(mHarness.ClickById('optb'));
    // Played in the dialog's own frames: its widgets exist only once it runs.
    mHarness.Do([this, &optionsShown] {
        optionsShown = dynamic_cast<COptionsScreen*>(Current()) != nullptr;
        ASSERT_TRUE(optionsShown);
        mHarness.ClickById('ctrT'); // the controls tab
    });
    mHarness.Do([this] {
        mHarness.ClickById('invX');
        mHarness.ClickById('opok');
    });
    ASSERT_TRUE(mHarness.RunScript(600));
    // The assertion inside the step leaves only the lambda; this one also catches a step that
    // never ran.
    EXPECT_TRUE(optionsShown);
    EXPECT_NE(dynamic_cast<CLoginScreen*>(Current()), nullptr) << "back on the login screen";

    EXPECT_NE(mSettings.mInvertCameraX, invertBefore);
    // A separate object, so the values compared below come from the file and not from the running
    // settings.
    CGameSettings saved;
    saved.SetDefaults();
    ASSERT_TRUE(saved.Read(u"usersettings.ini"));
    EXPECT_NE(saved.mInvertCameraX, invertBefore) << "the clicked box, saved";
    EXPECT_EQ(saved.mMasterVolume, mSettings.mMasterVolume);
}

TEST_F(CardsOptionsRoadTest, CardScreenAfterTheDemoLoginShowsTheAccountsCards)
{
    mHarness.Do([this] {
        auto* name = dynamic_cast<WEditText*>(Current()->FindChildByID(static_cast<int>(CLoginScreen::kNameTextId)));
        auto* password =
            dynamic_cast<WEditText*>(Current()->FindChildByID(static_cast<int>(CLoginScreen::kPasswordTextId)));
        // On null this leaves the lambda before the pointers are used, but the test function
        // itself carries on.
        ASSERT_NE(name, nullptr);
        ASSERT_NE(password, nullptr);
        name->SetTextW(u"demo");
        password->SetTextW(u"demo");
    });
    // Plays the step that fills both fields before the OK click is queued.
    mHarness.RunScript(10);
    mHarness.ClickById(static_cast<int32_t>(CLoginScreen::kOkButtonId));
    mHarness.RunScript(600);
    ASSERT_TRUE(RunUntilScreen(kScreenNationManagement, 1200));

    // The nation list has no way there yet: the front end is asked as the list will ask it.
    ShowScreen(kScreenCardManagement);
    auto* screen = dynamic_cast<CCardManagement*>(Current());
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60 && Current() != screen; ++i)
        mHarness.RunFrames(1);
    mHarness.RunFrames(3);
    ASSERT_EQ(Current(), screen) << "the loading screen ended";
    // The three types written to the card list in SetUp, in ascending order.
    EXPECT_EQ(screen->GetDisplayList(), (std::vector<int32_t>{1, 2, 5}));
    EXPECT_EQ(screen->GetTotal(CCardManagement::kTotalAll), 9);
    EXPECT_EQ(screen->GetTotal(CCardManagement::kTotalWar), 3);

    float cell[4];
    screen->GetTable()->GetCellRect(2, 0, cell);
    // Converted in place from the table's coordinates, because the click is given in screen
    // coordinates.
    screen->GetTable()->LocalToScreenRect(cell);
    // The rectangle is left, top, width, height: one of 100, 40, 60, 80 is clicked at its centre,
    // 130, 80.
    mHarness.ClickAt(cell[0] + cell[2] / 2.0f, cell[1] + cell[3] / 2.0f);
    ASSERT_TRUE(mHarness.RunScript(60));
    // Index 2 of the list 1, 2, 5 is type 5, so mixing up type and index would fail here.
    EXPECT_EQ(screen->GetShownCardType(), 5);
    EXPECT_EQ(screen->GetSelectedIndex(), 2);
}
} // namespace
