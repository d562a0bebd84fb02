// The domain HUD's dialogs reached as a player reaches them, in the running program beside the
// whole test realm: by window clicks and typing only, from the HUD's buttons and its menu. The
// mail goes through the realm's domain server and comes back into the mailbox. Pictures of each
// dialog go to the build's artefacts.
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/CBuildDialog.h"
#include "source/gameiface/CCardManagementDialog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CGraveyardDialog.h"
#include "source/gameiface/CReadMailDialog.h"
#include "source/gameiface/CSendMailDialog.h"
#include "source/gameiface/CSocialDialog.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/game/DemoNationRoad.h"
#include "tools/sampledata/TroopSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace
{
constexpr int32_t kMenuButton = 'bnMU';
constexpr int32_t kMenu = 'mnuC';
constexpr int32_t kBuildButton = 'bnBD';
constexpr int32_t kNewMailButton = 'mbid';
constexpr int32_t kChatGroup = 'chat';

class DomainDialogsRoadTest : public DemoNationRoadFixture
{
protected:
    static CDomainHud* Hud() { return dynamic_cast<CDomainHud*>(gDomainHud); }
    static WMenuScreen* TopDialog() { return Hud() != nullptr ? Hud()->GetTopDialog() : nullptr; }
    static bool IsBuildPanelShown() { return Hud() != nullptr && Hud()->GetBuildDialog() != nullptr && Hud()->GetBuildDialog()->IsShown(); }
    template <typename T>
    static bool IsOnTop()
    {
        return dynamic_cast<T*>(TopDialog()) != nullptr;
    }
    static bool IsShown(int32_t id)
    {
        WGraphic* graphic = gRootGraphic != nullptr ? gRootGraphic->FindChildByID(id) : nullptr;
        return graphic != nullptr && graphic->IsShown();
    }

    // A click on a control of the dialog on top of the HUD's stack (the dialogs below hold the
    // same ids).
    // The top dialog's picture, once it has slid into its place.
    void SaveDialogShot(const char* name)
    {
        RunFrames(kSlideFrames);
        SaveShot(name);
    }
    static constexpr int kSlideFrames = 20;

    void ClickInTopDialog(int32_t id)
    {
        mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(TopDialog()); }, id);
    }
    // The menu's entry, the menu opened by its button first (it stays open after a choice).
    void ChooseFromTheMenu(int32_t entry)
    {
        if (!IsShown(kMenu))
            mPlayer.AddClickOn(kMenuButton);
        mPlayer.AddPause(2);
        mPlayer.AddClickOn(entry);
        mPlayer.AddPause(2);
    }
    // Answers the message box on show (modal, in frames of its own) with its first button.
    void AnswerTheMessageBox()
    {
        mPlayer.AddPause(3);
        mPlayer.AddClickOn(kMessageButton0Id);
        mPlayer.AddPause(2);
    }

    static void ExpectInsideTheWindow(WGraphic* graphic)
    {
        auto* shown = dynamic_cast<WGraphic2D*>(graphic);
        ASSERT_NE(shown, nullptr);
        float rect[4] = {0.0f, 0.0f, shown->GetWidthf(), shown->GetHeightf()};
        shown->LocalToScreenRect(rect);
        EXPECT_GE(rect[0], 0.0f);
        EXPECT_GE(rect[1], 0.0f);
        EXPECT_LE(rect[0] + rect[2], static_cast<float>(kWidth));
        EXPECT_LE(rect[1] + rect[3], static_cast<float>(kHeight));
    }

    // How many of the sample troop types show their picture in the window.
    static int TroopPicturesShown(const Frame& frame)
    {
        std::map<uint32_t, int> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ++pixels[RgbAt(frame, x, y)];
        int shown = 0;
        for (uint32_t type = 1; type <= 9; ++type)
            shown += pixels[TroopPictureGround(type)] >= 300 ? 1 : 0;
        return shown;
    }

    static std::u16string NationName() { return gpCurrNationRef != nullptr ? gpCurrNationRef->mName : u""; }

    // What every road here must leave out of the log: the HUD's layout holds each control the HUD
    // and the chat box bind, each opened dialog found its layout, none is still to come.
    static void ExpectACleanLog()
    {
        const std::string log = ReadLog();
        // The card dialogs find the unit display's troop pictures installed.
        const size_t failed = log.find("ASRT:");
        EXPECT_EQ(failed, std::string::npos) << log.substr(failed, log.find('\n', failed) - failed);
        EXPECT_EQ(log.find("Can't find file"), std::string::npos) << log;
        EXPECT_EQ(log.find("closed while loading"), std::string::npos) << log;
        ExpectOnlyTheWaterStillToCome(log);
    }
};
} // namespace

// The HUD on the 640 x 480 screen: its buttons lie whole inside the window, and the chat box is
// bound to the chat group's controls.
TEST_F(DomainDialogsRoadTest, TheHudsButtonsAndChatGroupLieInsideTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    RunFrames(5);
    for (const int32_t id : {kMenuButton, kBuildButton, static_cast<int32_t>('bnTR')})
    {
        SCOPED_TRACE(id);
        WGraphic* button = gRootGraphic->FindChildByID(id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsShown());
        ExpectInsideTheWindow(button);
    }
    WGraphic* chat = gRootGraphic->FindChildByID(kChatGroup);
    ASSERT_NE(chat, nullptr);
    for (const int32_t id : {'chtK', 'cht1', 'chtI', 'hlpT', 'tab1', 'chtV'})
        EXPECT_NE(chat->FindChildByID(id), nullptr) << id;
    SaveShot("domain_hud.bmp");
    ExpectACleanLog();
}

// A mail written in the composer to the demo nation itself goes through the realm's domain
// server, which tells of new mail: the HUD's mail button shows and opens the mailbox, where the
// mail is listed with its sender and subject.
TEST_F(DomainDialogsRoadTest, AMailToTheDemoNationArrivesInTheMailbox)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    const std::u16string nation = NationName();
    ASSERT_FALSE(nation.empty());
    EXPECT_FALSE(IsShown(kNewMailButton)) << "no new mail yet";

    ChooseFromTheMenu('RDML');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil(IsOnTop<CReadMailDialog>, 50)) << "the menu's mailbox entry opens the mailbox";
    const size_t mailsBefore = dynamic_cast<CReadMailDialog*>(TopDialog())->GetMails().size();
    SaveDialogShot("domain_mailbox.bmp");

    ClickInTopDialog('nwbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil(IsOnTop<CSendMailDialog>, 50)) << "the mailbox's new-mail button opens the composer";
    // The first click on a field may only take the focus.
    for (const auto& [field, text] : {std::pair{'neid', nation}, std::pair{'peid', std::u16string(u"Road supplies")},
                                      std::pair{'boid', std::u16string(u"Two carts of stone.")}})
    {
        ClickInTopDialog(field);
        ClickInTopDialog(field);
        mPlayer.AddText(text);
    }
    mPlayer.AddPause(1);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    SaveDialogShot("domain_mail_composer.bmp");
    ExpectInsideTheWindow(TopDialog());
    ClickInTopDialog('sdbt');
    AnswerTheMessageBox();
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return !IsOnTop<CSendMailDialog>(); }, 50)) << "the sent mail's composer closes";

    ASSERT_TRUE(RunUntil([] { return IsShown(kNewMailButton); }, 200)) << "the server's word of new mail";
    if (TopDialog() != nullptr)
    {
        ClickInTopDialog('clbt');
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        ASSERT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 50));
    }
    mPlayer.AddClickOn(kNewMailButton);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil(IsOnTop<CReadMailDialog>, 50)) << "the mail button opens the mailbox";
    EXPECT_FALSE(IsShown(kNewMailButton));
    ASSERT_TRUE(RunUntil(
        [mailsBefore] {
            auto* mailbox = dynamic_cast<CReadMailDialog*>(TopDialog());
            return mailbox != nullptr && mailbox->GetMails().size() > mailsBefore;
        },
        200))
        << "the mails come from the server";
    const std::vector<MailRecord>& mails = dynamic_cast<CReadMailDialog*>(TopDialog())->GetMails();
    const auto sent = std::find_if(mails.begin(), mails.end(),
                                   [](const MailRecord& mail) { return mail.mSubject == u"Road supplies"; });
    ASSERT_NE(sent, mails.end());
    EXPECT_EQ(sent->mSender, nation);
    SaveDialogShot("domain_mailbox_arrived.bmp");
    ExpectInsideTheWindow(TopDialog());

    ClickInTopDialog('clbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 50)) << "the mailbox closes";
    ExpectACleanLog();
}

// The dialogs of the HUD's menu, each opened by its entry and closed by its own close button.
TEST_F(DomainDialogsRoadTest, TheMenusDialogsOpenAndClose)
{
    struct Case
    {
        int32_t mEntry;
        std::function<bool()> mOnTop;
        int32_t mClose;
        const char* mShot;
        int mPictures;
    };
    // The card dialogs show the demo nation's troops by their pictures: the number of troop
    // types whose picture ground fills at least a few hundred pixels.
    const Case cases[] = {{'SOCI', IsOnTop<CSocialDialog>, 'clbt', "domain_social.bmp", 0},
                          {'grvS', IsOnTop<CGraveyardDialog>, 'clos', "domain_graveyard.bmp", 2},
                          {'CARD', IsOnTop<CCardManagementDialog>, 'clos', "domain_cards.bmp", 9}};
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mShot);
        ChooseFromTheMenu(c.mEntry);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        ASSERT_TRUE(RunUntil(c.mOnTop, 50)) << "the entry opens its dialog";
        EXPECT_EQ(Hud()->DialogCount(), 1u);
        SaveDialogShot(c.mShot);
        EXPECT_EQ(TroopPicturesShown(ReadDrawnFrame()), c.mPictures);
        ExpectInsideTheWindow(TopDialog());
        ClickInTopDialog(c.mClose);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        EXPECT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 50)) << "its close button closes it";
    }
    ExpectACleanLog();
}

// The build panel: its button opens it, a building type's button chooses that type to place,
// the panel's close button ends the placing and hides it.
TEST_F(DomainDialogsRoadTest, TheBuildPanelChoosesATypeAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    mPlayer.AddClickOn(kBuildButton);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil(IsBuildPanelShown, 50)) << "the build button opens the panel";
    CBuildDialog* const panel = Hud()->GetBuildDialog();
    ASSERT_NE(panel, nullptr);
    RunFrames(3);

    // The first type button the panel enables.
    int32_t chosen = 0;
    for (const uint32_t code : {'b006', 'b007', 'b008', 'b009', 'b010', 'b012', 'b015', 'b016', 'b017'})
    {
        WGraphic* button = panel->FindChildByID(static_cast<int32_t>(code));
        if (button != nullptr && button->IsShown() && button->IsEnabled())
        {
            chosen = static_cast<int32_t>(code);
            break;
        }
    }
    ASSERT_NE(chosen, 0) << "the demo nation can build something";
    const int32_t typeBefore = domain->GetBuildType();
    mPlayer.AddClickOnIn([panel] { return static_cast<WGraphic*>(panel); }, chosen);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_GE(domain->GetBuildType(), 0) << "a type to place";
    EXPECT_NE(domain->GetBuildType(), typeBefore);
    SaveShot("domain_build_panel.bmp");
    ExpectInsideTheWindow(panel);

    mPlayer.AddClickOnIn([panel] { return static_cast<WGraphic*>(panel); }, 'clos');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return !IsBuildPanelShown(); }, 50)) << "the close button hides the panel";
    EXPECT_LT(domain->GetBuildType(), 0) << "nothing left to place";
    ExpectACleanLog();
}
