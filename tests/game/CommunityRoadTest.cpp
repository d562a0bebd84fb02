// The chat pane and the community dialogs reached as a player reaches them, in the running program
// beside the whole test realm: by window clicks and typing only. The chat connects, typed lines
// reach the chat server and another player's line shows; the friends list holds the realm's
// sparring nation and takes a new friend; a mail with attachments is read and answered; the store
// sells an offer; help and guild open. Pictures of each go to the build's artefacts.
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "platform/win32/Win32Keys.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/CChatLine.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CGuildDialog.h"
#include "source/gameiface/CHelpMenu.h"
#include "source/gameiface/CReadMailDialog.h"
#include "source/gameiface/CSendMailDialog.h"
#include "source/gameiface/CSocialDialog.h"
#include "source/gameiface/CVeskStoreDialog.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/game/DemoNationRoad.h"
#include "tests/kit/TextFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Another player's chat client, run every frame beside the program's; its lines reach no box.
class OtherChatClient final : public WCycleUpdater
{
public:
    void Update() override
    {
        if (mClient == nullptr)
            return;
        IChatBox* const box = gChatBox;
        gChatBox = nullptr;
        mClient->Update(gFrameDeltaSeconds);
        gChatBox = box;
    }
    std::unique_ptr<CChatClient> mClient;
};

class CommunityRoadTest : public DemoNationRoadFixture
{
protected:
    void TearDown() override
    {
        mOther.mClient.reset();
        DemoNationRoadFixture::TearDown();
    }

    template <typename T>
    static T* OnTop()
    {
        return dynamic_cast<T*>(TopDialog());
    }
    static bool IsShown(int32_t id)
    {
        WGraphic* graphic = gRootGraphic != nullptr ? gRootGraphic->FindChildByID(id) : nullptr;
        return graphic != nullptr && graphic->IsShown();
    }
    static CChatBox* ChatBox() { return dynamic_cast<CChatBox*>(gChatBox); }
    // Lines of the first tab holding the text.
    static int CountLines(std::u16string_view text)
    {
        CChatBox* const box = ChatBox();
        if (box == nullptr)
            return 0;
        const ChatLineList& lines = box->GetTabLines(0);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const CChatLine* line) {
            return line->mText.find(text) != std::u16string::npos;
        }));
    }
    // A text box's or a field's text.
    static std::u16string TextOf(WGraphic* group, int32_t id)
    {
        WGraphic* const graphic = group != nullptr ? group->FindChildByID(id) : nullptr;
        auto* field = dynamic_cast<WEditText*>(graphic);
        WTextBox* box = field != nullptr ? &field->GetTextBox() : dynamic_cast<WTextBox*>(graphic);
        char16_t text[256] = {};
        if (box != nullptr)
            box->GetTextW(text, 256);
        return text;
    }
    // The row of the table whose text `id` reads `text`; -1 when none does.
    static int RowWith(WTable& table, int32_t id, std::u16string_view text)
    {
        int columns = 0;
        int rows = 0;
        table.GetDimensions(&columns, &rows);
        for (int row = 0; row < rows; ++row)
            if (TextOf(table.FindCellGraphic(0, row), id) == text)
                return row;
        return -1;
    }

    void ClickInTopDialog(int32_t id)
    {
        mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(TopDialog()); }, id);
    }
    // A click on the middle of a table's row, placed from the table's own rectangle.
    void ClickRow(WTable& table, int row)
    {
        float top = 0.0f;
        for (int above = 0; above < row; ++above)
            top += table.GetRowHeight(above);
        float rect[4] = {0.0f, top, table.GetWidthf(), table.GetRowHeight(row)};
        table.LocalToScreenRect(rect);
        mPlayer.AddClick(static_cast<int>(rect[0] + rect[2] / 2), static_cast<int>(rect[1] + rect[3] / 2));
        mPlayer.AddPause(2);
    }
    // Clicks twice (the first may only take the focus) and types.
    void TypeInto(std::function<WGraphic*()> scope, int32_t field, const std::u16string& text)
    {
        mPlayer.AddClickOnIn(scope, field);
        mPlayer.AddClickOnIn(scope, field);
        mPlayer.AddText(text);
        mPlayer.AddPause(1);
    }
    // A modal screen's control: the modal box runs frames of its own, so its steps are queued
    // before it opens.
    static WGraphic* ModalOf(int32_t id)
    {
        WGraphic* const control = gRootGraphic != nullptr ? gRootGraphic->FindChildByID(id) : nullptr;
        return control != nullptr ? dynamic_cast<WGraphic*>(control->GetOwner()) : nullptr;
    }
    void OpenFromTheHud(int32_t code)
    {
        mPlayer.AddClickOn(code);
        mPlayer.AddPause(2);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
    }
    size_t ChatReceived(uint32_t id) { return mRealm.GetChatServer().GetReceivedWithId(id).size(); }
    std::string LastChatBody(uint32_t id)
    {
        const auto got = mRealm.GetChatServer().GetReceivedWithId(id);
        if (got.empty())
            return {};
        const auto body = got.back().GetBody();
        return std::string(body.begin(), body.end());
    }

    OtherChatClient mOther;
};
} // namespace

// The pane connects once; "hello" typed and Enter go to the chat server as a line (3000) that
// comes back to the pane; another nation's line shows; "/2 " gives the input Trade's colour.
TEST_F(CommunityRoadTest, TheChatPaneSendsTypedLinesAndShowsAnotherPlayers)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    ASSERT_TRUE(RunUntil([] { return CountLines(u"Chat Connected") > 0; }, 300)) << "the chat connects";
    RunFrames(20);
    EXPECT_EQ(CountLines(u"Chat Connected"), 1);

    const size_t sentBefore = ChatReceived(kChatLine);
    const auto root = [] { return gRootGraphic; };
    TypeInto(root, 'chtI', u"hello");
    mPlayer.AddKey(win32::VK_RETURN);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([&] { return ChatReceived(kChatLine) > sentBefore; }, 100)) << "Enter sends the line";
    EXPECT_NE(LastChatBody(kChatLine).find("hello"), std::string::npos);
    ASSERT_TRUE(RunUntil([] { return CountLines(u"hello") == 1; }, 100)) << "the server's line shows";
    EXPECT_EQ(ChatBox()->GetInputText(false), u"");

    // The second nation's client logs in with the account's cookie and speaks on General.
    NationInfo other;
    other.ClearRecord();
    other.mUIDcode = mRealm.GetNations()[1].mUid;
    mOther.mClient = std::make_unique<CChatClient>(TestRealm::kRealmHost);
    ASSERT_TRUE(RunUntil([this] { return mOther.mClient->GetNode()->GetOpenConnection(0) != nullptr; }, 100));
    NationInfo* const own = gpCurrNationRef;
    gpCurrNationRef = &other;
    mOther.mClient->RequestLogin();
    gpCurrNationRef = own;
    ASSERT_TRUE(RunUntil([this] { return mOther.mClient->IsLoggedIn(); }, 100));
    mOther.mClient->SendChatLine(u"hi from Brightmoor", false);
    ASSERT_TRUE(RunUntil([] { return CountLines(u"hi from Brightmoor") == 1; }, 100)) << "another player's line";

    auto* input = dynamic_cast<WEditText*>(ChatBox()->GetGroup()->FindByID('chtI'));
    ASSERT_NE(input, nullptr);
    const auto colour = [input] {
        uint32_t value = 0;
        input->GetTextBox().GetColor(&value);
        return value;
    };
    const uint32_t general = colour();
    TypeInto(root, 'chtI', u"/2 ");
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    RunFrames(2);
    EXPECT_EQ(colour(), CChatBox::ChannelColour(u'T')) << "the input takes Trade's colour";
    EXPECT_NE(colour(), general);
    SaveShot("community_chat.bmp");
    ExpectNothingStillToCome(ReadLog());
}

// The friends list holds the sparring nation, online; a friend added by name goes to the chat
// server (3002) and joins the list. The mail with attachments is read and answered.
TEST_F(CommunityRoadTest, FriendsAreListedAndAddedAndAMailIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    ASSERT_TRUE(RunUntil([] { return gChatClient != nullptr && gChatClient->IsLoggedIn(); }, 300));
    if (!IsShown('mnuC'))
        mPlayer.AddClickOn('bnMU');
    mPlayer.AddPause(2);
    mPlayer.AddClickOn('SOCI');
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return OnTop<CSocialDialog>() != nullptr; }, 50)) << "the menu opens the friends";
    auto* friends = dynamic_cast<WTable*>(TopDialog()->FindChildByID('ltbl'));
    ASSERT_NE(friends, nullptr);
    ASSERT_TRUE(RunUntil([&] { return RowWith(*friends, 'name', u"Sparring Nation") >= 0; }, 100))
        << "the realm's friend is listed";
    RunFrames(20);
    SaveShot("community_friends.bmp");

    const size_t socialBefore = ChatReceived(kChatSocial);
    ClickInTopDialog('adbt');
    mPlayer.AddPause(3);
    TypeInto([] { return ModalOf('etex'); }, 'etex', u"Brightmoor");
    mPlayer.AddClickOnIn([] { return ModalOf('etex'); }, 'okbt');
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([&] { return ChatReceived(kChatSocial) > socialBefore; }, 100)) << "the name goes to the server";
    EXPECT_NE(LastChatBody(kChatSocial).find("Brightmoor"), std::string::npos);
    ASSERT_TRUE(RunUntil([&] { return RowWith(*friends, 'name', u"Brightmoor") >= 0; }, 100)) << "the new friend is listed";
    SaveShot("community_friend_added.bmp");
    ClickInTopDialog('clbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 50));

    // The mailbox: the sparring nation's mail is read, its attachments shown, and answered.
    if (!IsShown('mnuC'))
        mPlayer.AddClickOn('bnMU');
    mPlayer.AddPause(2);
    mPlayer.AddClickOn('RDML');
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return OnTop<CReadMailDialog>() != nullptr; }, 50));
    const auto spoils = [] {
        const std::vector<MailRecord>& mails = OnTop<CReadMailDialog>()->GetMails();
        return std::find_if(mails.begin(), mails.end(),
                            [](const MailRecord& mail) { return mail.mSubject == u"Spoils of the border"; }) -
               mails.begin();
    };
    ASSERT_TRUE(RunUntil([&] { return spoils() < static_cast<ptrdiff_t>(OnTop<CReadMailDialog>()->GetMails().size()); }, 200))
        << "the realm's mail arrives";
    RunFrames(20);
    auto* list = dynamic_cast<WTable*>(TopDialog()->FindChildByID('taid'));
    ASSERT_NE(list, nullptr);
    ClickRow(*list, static_cast<int>(spoils()));
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    RunFrames(5);
    EXPECT_NE(TextOf(TopDialog(), 'HisT').find(u"Fifty gold"), std::u16string::npos) << "the mail is shown";
    EXPECT_TRUE(TopDialog()->FindChildByID('Atta')->IsShown()) << "with its attachments";
    SaveShot("community_mail_read.bmp");

    const size_t mailsBefore = mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kEmail).size();
    ClickInTopDialog('rebt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return OnTop<CSendMailDialog>() != nullptr; }, 50)) << "reply opens the composer";
    EXPECT_EQ(TextOf(TopDialog(), 'neid'), u"Sparring Nation");
    TypeInto([] { return static_cast<WGraphic*>(TopDialog()); }, 'boid', u"Thank you, neighbour.");
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ClickInTopDialog('sdbt');
    mPlayer.AddPause(3);
    mPlayer.AddClickOn(kMessageButton0Id);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([&] { return mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kEmail).size() > mailsBefore; },
                         100))
        << "the answer goes to the domain server";
    const std::vector<FakeServerMessage> mails = mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kEmail);
    const auto sent = mails.back().GetBody();
    const std::string body(sent.begin(), sent.end());
    EXPECT_NE(body.find("Sparring Nation"), std::string::npos);
    EXPECT_NE(body.find("Thank you, neighbour."), std::string::npos);
    ExpectNothingStillToCome(ReadLog());
}

// The store sells an offer for credits (the prompt answered Buy): the credits text shows the
// realm's new amount. Help and guild open from the HUD's buttons; the guild lists its members.
TEST_F(CommunityRoadTest, TheStoreSellsAnOfferAndHelpAndGuildOpen)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud('STOR'));
    ASSERT_TRUE(RunUntil([] { return OnTop<CVeskStoreDialog>() != nullptr; }, 50)) << "the store button opens it";
    auto* offers = dynamic_cast<WTable*>(TopDialog()->FindChildByID('tabl'));
    ASSERT_NE(offers, nullptr);
    ASSERT_TRUE(RunUntil([&] { return RowWith(*offers, 'name', u"A chest of gold") >= 0; }, 100)) << "offers listed";
    RunFrames(20);
    const std::u16string creditsBefore = TextOf(TopDialog(), 'cqty');
    EXPECT_EQ(creditsBefore, u"500");
    ClickRow(*offers, RowWith(*offers, 'name', u"A chest of gold"));
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    WGraphic* const buy = TopDialog()->FindChildByID('okbt');
    ASSERT_TRUE(buy != nullptr && buy->IsShown() && buy->IsEnabled()) << "the picked offer can be bought";
    ClickInTopDialog('okbt');
    mPlayer.AddPause(3);
    mPlayer.AddClickOn(kMessageButton0Id);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return TextOf(TopDialog(), 'cqty') == u"400"; }, 100)) << "the credits text changes";
    EXPECT_EQ(mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kStoreBuy).size(), 1u);
    SaveShot("community_store.bmp");

    // The weapons category lists the realm's sword and axe by their items: each described by its
    // level, type and text, with its component pictures; the axe lies above the demo nation's
    // level, so its level line is red.
    auto* categories = dynamic_cast<WTable*>(TopDialog()->FindChildByID('catT'));
    ASSERT_NE(categories, nullptr);
    ClickRow(*categories, 2); // Resources, Cards, Weapons
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    const auto listedRows = [&] {
        int columns = 0;
        int rows = 0;
        offers->GetDimensions(&columns, &rows);
        return rows;
    };
    ASSERT_TRUE(RunUntil([&] { return listedRows() == 2; }, 100)) << "the two weapons are listed";
    const uint32_t tooHigh = ColourWord(255, 52, 42);
    const std::u16string red = WFont2d::ColorCodeW(&tooHigh);
    std::vector<bool> redLevels;
    for (int row = 0; row < 2; ++row)
    {
        WGraphic* const cell = offers->FindCellGraphic(0, row);
        const std::u16string description = TextOf(cell, 'desc');
        EXPECT_NE(description.find(u"Level "), std::u16string::npos) << "row " << row;
        redLevels.push_back(description.rfind(red, 0) == 0);
        auto* const material = cell != nullptr ? dynamic_cast<WSprite*>(cell->FindChildByID('icn2')) : nullptr;
        EXPECT_TRUE(material != nullptr && material->IsVisible() && material->GetImage() != nullptr)
            << "row " << row << " shows its material's picture";
    }
    EXPECT_EQ(redLevels, (std::vector<bool>{false, true}));
    SaveShot("community_store_weapons.bmp");
    EXPECT_EQ(textfit::OverflowingTexts(TopDialog()), std::vector<std::string>{});

    // The card category's offer, picked: the card pane shows the card, every text in its place.
    ClickRow(*categories, 1);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([&] { return listedRows() == 1; }, 100)) << "the card offer is listed";
    ClickRow(*offers, 0);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(IsShown('Card')) << "the picked card shows in the card pane";
    EXPECT_EQ(textfit::OverflowingTexts(TopDialog()), std::vector<std::string>{});
    SaveShot("community_store_card.bmp");
    ClickInTopDialog('clbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 50));

    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud('HLPM'));
    ASSERT_TRUE(RunUntil([] { return OnTop<CHelpMenu>() != nullptr; }, 50)) << "the help button opens the help menu";
    RunFrames(20);
    SaveShot("community_help.bmp");
    ClickInTopDialog('bbtn'); // 'back' is hidden in a game mode
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 50));

    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud('GLDB'));
    ASSERT_TRUE(RunUntil([] { return OnTop<CGuildDialog>() != nullptr; }, 50)) << "the guild button opens the guild";
    ASSERT_TRUE(RunUntil([] { return OnTop<CGuildDialog>()->GetMembers().size() == 3; }, 100)) << "its members";
    RunFrames(20);
    SaveShot("community_guild.bmp");
    ExpectNothingStillToCome(ReadLog());
}
