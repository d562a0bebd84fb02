// The domain HUD's dialogs reached as a player reaches them, in the running program beside the
// whole test realm: by window clicks and typing only, from the HUD's buttons and its menu. The
// mail goes through the realm's domain server and comes back into the mailbox. Pictures of each
// dialog go to the build's artefacts.
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WBytes.h"
#include "source/frontend/CNationManagement.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/CBuildDialog.h"
#include "source/gameiface/CCardManagementDialog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CGraveyardDialog.h"
#include "source/gameiface/CReadMailDialog.h"
#include "source/gameiface/CSendMailDialog.h"
#include "source/gameiface/CSocialDialog.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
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
    // The demo nation as the realm's domain server keeps it.
    FakeDomainServer::Nation* RealmNation()
    {
        return gpCurrNationRef != nullptr
                   ? mRealm.GetDomainServer().FindNation(static_cast<uint32_t>(gpCurrNationRef->mUIDcode))
                   : nullptr;
    }
    size_t RealmReceived(uint32_t id) { return mRealm.GetDomainServer().GetReceivedWithId(id).size(); }

    // The first building type button the build panel enables; 0 when none.
    static int32_t FirstEnabledTypeButton(CBuildDialog& panel)
    {
        for (const uint32_t code : {'b006', 'b007', 'b008', 'b009', 'b010', 'b012', 'b015', 'b016', 'b017'})
        {
            WGraphic* const button = panel.FindChildByID(static_cast<int32_t>(code));
            if (button != nullptr && button->IsShown() && button->IsEnabled())
                return static_cast<int32_t>(code);
        }
        return 0;
    }

    // The dialog a control of the history belongs to, while the history is open.
    static WGraphic* History()
    {
        WGraphic* const text = gRootGraphic != nullptr ? gRootGraphic->FindChildByID('HisS') : nullptr;
        return text != nullptr && text->IsShown() ? dynamic_cast<WGraphic*>(text->GetOwner()) : nullptr;
    }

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
        ExpectNothingStillToCome(log);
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

    // The territories button opens their panel: each button named, the home one in the middle.
    mPlayer.AddClickOn('bnTR');
    PlaySteps();
    RunFrames(3);
    auto* const home = dynamic_cast<WTextButton*>(gRootGraphic->FindChildByID('ctbt'));
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->IsShown());
    char name[32] = {};
    home->GetTextBox().GetText(name, sizeof(name));
    EXPECT_STREQ(name, "Home");
    SaveShot("domain_territories.bmp");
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

    const int32_t chosen = FirstEnabledTypeButton(*panel);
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

// The HUD's resource texts are the realm's numbers, grouped in thousands, and the nation's flag
// is drawn over the HUD.
TEST_F(DomainDialogsRoadTest, TheHudShowsTheRealmsResourcesAndTheNationsFlag)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    RunFrames(15); // the resource texts are refreshed once a second
    const FakeDomainServer::Nation* const nation = RealmNation();
    ASSERT_NE(nation, nullptr);
    struct Case
    {
        int32_t mText;
        int mResource;
    };
    for (const Case c : {Case{'gldT', kResGold}, Case{'wodT', kResWood}, Case{'stnT', kResStone}, Case{'fodT', kResFood}})
    {
        SCOPED_TRACE(c.mText);
        auto* const box = dynamic_cast<WTextBox*>(gRootGraphic->FindChildByID(c.mText));
        ASSERT_NE(box, nullptr);
        char text[32] = {};
        box->GetText(text, sizeof(text));
        std::string expected;
        FormatGroupedNumber(static_cast<int32_t>(nation->mResources[static_cast<size_t>(c.mResource)]), expected);
        EXPECT_EQ(std::string(text), expected);
    }
    char gold[32] = {};
    dynamic_cast<WTextBox*>(gRootGraphic->FindChildByID('gldT'))->GetText(gold, sizeof(gold));
    EXPECT_EQ(std::string(gold), "1,000") << "the realm's demo nation starts with 1000 gold";

    // The flag's pixels, drawn and hidden.
    auto* const flag = dynamic_cast<WGraphic2D*>(gRootGraphic->FindChildByID('flag'));
    ASSERT_NE(flag, nullptr);
    ASSERT_TRUE(flag->IsShown());
    float rect[4] = {0.0f, 0.0f, flag->GetWidthf(), flag->GetHeightf()};
    flag->LocalToScreenRect(rect);
    const auto flagPixels = [&rect] {
        const Frame frame = ReadDrawnFrame();
        std::vector<uint32_t> pixels;
        for (int y = static_cast<int>(rect[1]) + 1; y < static_cast<int>(rect[1] + rect[3]) - 1; ++y)
            for (int x = static_cast<int>(rect[0]) + 1; x < static_cast<int>(rect[0] + rect[2]) - 1; ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
                    pixels.push_back(RgbAt(frame, x, y));
        return pixels;
    };
    const std::vector<uint32_t> shown = flagPixels();
    ASSERT_FALSE(shown.empty());
    flag->SetVisible(false);
    RunFrames(1);
    const std::vector<uint32_t> hidden = flagPixels();
    flag->SetVisible(true);
    EXPECT_NE(shown, hidden) << "the flag is drawn over what lies behind it";
    SaveShot("domain_hud_resources.bmp");
}

// A type chosen on the build panel and a free cell clicked: the realm builds it there, and the
// nation's buildings count one more of that type.
TEST_F(DomainDialogsRoadTest, ABuildingPlacedOnAFreeCellIsBuiltByTheRealm)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    mPlayer.AddClickOn(kBuildButton);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil(IsBuildPanelShown, 50));
    CBuildDialog* const panel = Hud()->GetBuildDialog();
    RunFrames(3);
    const int32_t chosen = FirstEnabledTypeButton(*panel);
    ASSERT_NE(chosen, 0);
    mPlayer.AddClickOnIn([panel] { return static_cast<WGraphic*>(panel); }, chosen);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    const int32_t type = domain->GetBuildType();
    ASSERT_GE(type, 0);
    const int32_t builtBefore = domain->GetNation()->CountBuildings(type);
    const size_t requestsBefore =
        RealmReceived(DomainMsg::kBuild) + RealmReceived(DomainMsg::kBuildGift);

    // A point of the map, out from the centre, where the placing building may stand.
    int freeX = -1;
    int freeY = -1;
    for (int ring = 1; ring <= 10 && freeX < 0; ++ring)
        for (const auto& [dx, dy] : {std::pair{ring, 0}, std::pair{-ring, 0}, std::pair{0, ring}, std::pair{0, -ring},
                                     std::pair{ring, ring}, std::pair{-ring, -ring}})
        {
            const int x = kWidth / 2 + 24 * dx;
            const int y = kHeight / 2 + 24 * dy;
            PlacePointer(x, y);
            RunFrames(2);
            const CBuilding* const placing = domain->GetPlacementBuilding();
            if (placing != nullptr && domain->CanPlace(type, placing->GetInfo().cellX, placing->GetInfo().cellY,
                                                       placing->GetInfo().Rotation()))
            {
                freeX = x;
                freeY = y;
                break;
            }
        }
    ASSERT_GE(freeX, 0) << "a free cell near the centre of the home map";
    mPlayer.AddClick(freeX, freeY);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([&] { return domain->GetNation()->CountBuildings(type) > builtBefore; }, 100))
        << "the realm's answer adds the building";
    EXPECT_EQ(RealmReceived(DomainMsg::kBuild) + RealmReceived(DomainMsg::kBuildGift), requestsBefore + 1)
        << "one build request";
    SaveShot("domain_built.bmp");
    ExpectACleanLog();
}

// One dead card resurrected in the graveyard: nothing goes to the realm until the graveyard
// closes, then one request carries it.
TEST_F(DomainDialogsRoadTest, TheGraveyardResurrectsACardInOneRequestOnClosing)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    ChooseFromTheMenu('grvS');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil(IsOnTop<CGraveyardDialog>, 50));
    RunFrames(kSlideFrames);
    auto* const graveyard = dynamic_cast<CGraveyardDialog*>(TopDialog());
    auto* const table = dynamic_cast<WTable*>(graveyard->FindChildByID('tabl'));
    ASSERT_NE(table, nullptr);
    // The first card's row lies under the all-cards row.
    int columns = 0;
    int rows = 0;
    table->GetDimensions(&columns, &rows);
    ASSERT_GE(rows, 2) << "the demo nation has dead cards";
    float rect[4] = {0.0f, 0.0f, table->GetWidthf(), table->GetHeightf()};
    table->LocalToScreenRect(rect);
    mPlayer.AddClick(static_cast<int>(rect[0] + rect[2] / 2),
                     static_cast<int>(rect[1] + table->GetRowHeight(0) + table->GetRowHeight(1) / 2));
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    const CARDDEF* const card = graveyard->GetSelectedCard();
    ASSERT_NE(card, nullptr) << "a click on a row selects its card";
    const int32_t type = card->Type;
    const size_t requestsBefore = RealmReceived(DomainMsg::kResurrectRequest);

    ClickInTopDialog('rsbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([&] { return graveyard->GetPending(type) == 1; }, 20)) << "the button resurrects the card";
    SaveShot("domain_graveyard_resurrected.bmp");
    RunFrames(5);
    EXPECT_EQ(RealmReceived(DomainMsg::kResurrectRequest), requestsBefore) << "nothing sent while open";

    ClickInTopDialog('clos');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 50));
    ASSERT_TRUE(RunUntil([&] { return RealmReceived(DomainMsg::kResurrectRequest) > requestsBefore; }, 50));
    RunFrames(5);
    const std::vector<FakeServerMessage> sent = mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kResurrectRequest);
    ASSERT_EQ(sent.size(), requestsBefore + 1) << "one request";
    // After the kind byte: the id, two values, the card type and its count.
    const std::vector<uint8_t>& data = sent.back().mData;
    ASSERT_EQ(data.size(), 1u + 4 + 2 + 8);
    EXPECT_EQ(BytesReadU16(data.data() + 1 + 4), 2);
    EXPECT_EQ(BytesReadU32(data.data() + 1 + 6), static_cast<uint32_t>(type));
    EXPECT_EQ(BytesReadU32(data.data() + 1 + 10), 1u);
    ExpectACleanLog();
}

// The history runs over the map until its close button; leaving the domain asks first, and Yes
// goes back to the nation list.
TEST_F(DomainDialogsRoadTest, TheHistoryClosesAndLeavingGoesBackToTheNationList)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    // The history runs in frames of its own: what is done inside it is queued before.
    bool opened = false;
    ChooseFromTheMenu('hstS');
    mPlayer.AddPause(3);
    mPlayer.Add([&opened, this] {
        opened = History() != nullptr;
        if (opened)
        {
            SaveShot("domain_history.bmp");
            ExpectInsideTheWindow(History());
        }
    });
    mPlayer.AddClickOnIn(History, 'clos');
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(opened) << "the menu's entry opens the history";
    EXPECT_EQ(History(), nullptr) << "its close button closes it";

    ChooseFromTheMenu('NMGT');
    AnswerTheMessageBox();
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([this] { return dynamic_cast<CNationManagement*>(CurrentScreen()) != nullptr; }, 600))
        << "Yes leaves the domain for the nation list";
    EXPECT_EQ(Domain(), nullptr);
    ExpectACleanLog();
}
