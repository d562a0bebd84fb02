/*
 * Drives the social dialog as the HUD opens it, with a scripted connection in place of the chat
 * server. The fixture puts a real chat client and chat box behind the globals; what the client
 * sends lands in mChatSent, and Deliver hands an incoming list first to the client and then to the
 * dialog. The tests read the result from the table's cells, the sent requests or the chat box's
 * filters. Teardown has a fixed order: the HUD with its dialogs goes first, then the chat box,
 * which takes the client with it.
 */
#include "source/gameiface/CSocialDialog.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WSlider.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/CTextInputBox.h"
#include "source/sharedNetwork/CChatClient.h"
#include "tests/gameiface/CommunityDialogTestSupport.h"
#include "tests/kit/NetBody.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using dialogtest::Enabled;
using dialogtest::Shown;
using dialogtest::TextOf;

// mChatSent keeps growing through a test, so it has to be cleared wherever an earlier request
// could be mistaken for a new one.
class SocialDialogTest : public CommunityDialogTest
{
protected:
    void SetUp() override
    {
        CommunityDialogTest::SetUp();
        if (IsSkipped())
            return;
        // Two language files: the interface texts, nested as Domain.Social, and the general ones.
        // #number# is the placeholder for the tab's number, so the first four rows of the chat tab
        // read Tab 1 to Tab 4.
        LangFileWriter gui;
        gui.BeginNamespace("Domain");
        gui.BeginNamespace("Social");
        gui.AddItem("Chat Tab", "Tab #number#");
        gui.AddItem("Battle Chat", "Battle");
        gui.EndNamespace();
        gui.EndNamespace();
        LangFileWriter general;
        general.BeginNamespace("Common");
        general.AddItem("Level", "Lvl");
        general.AddItem("Magic", "Magic");
        general.EndNamespace();
        LoadEnglish(gui, general);

        // The chat box owns the chat client and deletes it with itself.
        auto* chat = new CChatClient("");
        // Attached before the client becomes the global one, so that nothing the dialog sends
        // through it goes unlogged.
        chat->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mChatSent));
        gChatClient = chat;
        mChatBox = std::make_unique<CChatBox>(nullptr);
        mChatBox->SetDefaultChatSettings();
        gChatBox = mChatBox.get();
    }
    void TearDown() override
    {
        // The HUD's dialogs go before the chat box and its client.
        delete mHud;
        // Nulled so that the base teardown below cannot delete the HUD a second time.
        mHud = nullptr;
        mChatBox.reset();
        EXPECT_EQ(gChatClient, nullptr);
        EXPECT_EQ(gChatBox, nullptr);
        CommunityDialogTest::TearDown();
    }

    // The chat server's list arrives: the client stores it, then the listeners hear of it.
    void Deliver(CSocialDialog& dialog, const std::vector<uint8_t>& body)
    {
        DeliverExact(*gChatClient, body);
        Feed(dialog, body, kNetSourceChat);
    }
    static std::vector<std::string> Names(CSocialDialog& dialog)
    {
        std::vector<std::string> names;
        auto* table = dynamic_cast<WTable*>(dialog.FindByID('ltbl'));
        int columns = 0;
        int rows = 0;
        table->GetDimensions(&columns, &rows);
        for (int row = 0; row < rows; ++row)
            names.push_back(TextOf(dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, row)), 'name'));
        return names;
    }
    static WGraphicGroup* Row(CSocialDialog& dialog, int row)
    {
        auto* table = dynamic_cast<WTable*>(dialog.FindByID('ltbl'));
        return dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, row));
    }
    // The last social request's action and name.
    std::pair<uint32_t, std::string> LastSocial() const
    {
        // Searched from the newest message back, so the first match is the latest request.
        for (auto it = mChatSent.rbegin(); it != mChatSent.rend(); ++it)
        {
            // A social request starts with its id, low byte first; the action is in bytes 4 to 7,
            // and the name, ended by a zero, starts at byte 8. Below 9 bytes there is no room for
            // even an empty name.
            if (it->mBody.size() < 9 || it->mBody[0] != (kChatSocial & 0xFF) || it->mBody[1] != (kChatSocial >> 8))
                continue;
            uint32_t action = 0;
            std::memcpy(&action, it->mBody.data() + 4, sizeof action);
            return {action, std::string(reinterpret_cast<const char*>(it->mBody.data() + 8))};
        }
        return {0, ""};
    }

    std::vector<ScriptedSent> mChatSent;
    std::unique_ptr<CChatBox> mChatBox;
};
} // namespace

TEST_F(SocialDialogTest, TheHudOpensItOnTheTabItsCodeNamesAndItAsksForTheFriends)
{
    struct Case
    {
        uint32_t code;
        int tab;
        bool buttons;
    };
    // 'SOCI' and 'FRND' lead to the same first tab; only the chat tab hides the button group.
    for (const Case c : {Case{'SOCI', 0, true}, Case{'FRND', 0, true}, Case{'IGNR', 1, true}, Case{'CHAT', 2, false}})
    {
        // Cleared so that the count below is of this opening alone: one request for the friends,
        // whichever tab is opened.
        mChatSent.clear();
        auto* dialog = dynamic_cast<CSocialDialog*>(OpenByCode(c.code));
        ASSERT_NE(dialog, nullptr) << c.code;
        EXPECT_EQ(dialog->GetTab(), c.tab);
        EXPECT_EQ(dialogtest::CountSentIds(mChatSent, kChatFriendsList), 1);
        EXPECT_EQ(Shown(dialog, 'btct'), c.buttons);
        EXPECT_FALSE(Shown(dialog, 'pnav'));
        const int32_t tabs[] = {'buyT', 'selT', 'encT'};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog->FindByID(tabs[i])->IsSelected(), i == c.tab) << c.code;
        // The dialog of the case before has been closed, not stacked under this one.
        EXPECT_EQ(mHud->DialogCount(), 1u);
    }
}

TEST_F(SocialDialogTest, OnlyThePickedTabsHintOrColumnTitlesShow)
{
    auto* dialog = dynamic_cast<CSocialDialog*>(OpenByCode('SOCI'));
    ASSERT_NE(dialog, nullptr);
    const int32_t groups[] = {'buyC', 'selC', 'encC'};
    // Every tab, then back to the first: a tab left behind hides its group again.
    for (int32_t tab : {0, 1, 2, 1, 0})
    {
        EXPECT_EQ(dialog->HandleCommand(CSocialDialog::kCmdTab, &tab), 1);
        ASSERT_EQ(dialog->GetTab(), tab);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Shown(dialog, groups[i]), i == tab) << "tab " << tab << ", group " << i;
    }
}

TEST_F(SocialDialogTest, ListsFollowTheChatServerAndOfflineFriendsLoseTheirDetails)
{
    auto* dialog = dynamic_cast<CSocialDialog*>(OpenByCode('SOCI'));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Names(*dialog).empty());
    EXPECT_FALSE(Enabled(dialog, 'actb')) << "nothing to remove";

    // Faction 3 is Magic's bit 4; 0 is offline.
    Deliver(*dialog, NetBody(3003).U16(2).Text("Sparring Nation").U8(3).U8(12).Text("Alba").U8(0).U8(5).Get());
    // Alba stands first although the server sent it second, so Sparring Nation is row 1.
    EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"Alba", "Sparring Nation"}));
    EXPECT_TRUE(Shown(Row(*dialog, 1), 'onln'));
    EXPECT_EQ(TextOf(Row(*dialog, 1), 'fact'), "Magic");
    EXPECT_EQ(TextOf(Row(*dialog, 1), 'levl'), "Lvl 12");
    // Alba's level of 5 came with the packet but stays hidden, because its faction is 0.
    EXPECT_FALSE(Shown(Row(*dialog, 0), 'onln'));
    EXPECT_EQ(TextOf(Row(*dialog, 0), 'fact'), "");
    EXPECT_EQ(TextOf(Row(*dialog, 0), 'levl'), "");

    // A new list replaces the old one whole, so Alba disappears. The packet still says level 12,
    // which must not show once the faction is 0.
    Deliver(*dialog, NetBody(3003).U16(1).Text("Sparring Nation").U8(0).U8(12).Get());
    EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"Sparring Nation"}));
    EXPECT_FALSE(Shown(Row(*dialog, 0), 'onln'));
    EXPECT_EQ(TextOf(Row(*dialog, 0), 'levl'), "") << "gone offline: no level";

    // The ignore list arrives while the friends tab shows: the tab is rebuilt, still friends.
    Deliver(*dialog, NetBody(3004).U16(2).Text("Troll").Text("Zed").Get());
    EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"Sparring Nation"}));
    int32_t tab = CSocialDialog::kTabIgnore;
    dialog->HandleCommand(CSocialDialog::kCmdTab, &tab);
    // The ignored names show in capitals, while friends keep the spelling they were sent with.
    EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"TROLL", "ZED"}));
    EXPECT_FALSE(Shown(Row(*dialog, 0), 'onln'));

    // A list from another server is not the chat server's.
    dialog->OnNetMessage(NetBody(3003).U16(0).Get().data(), 6, kNetSourceDomain);
    // The 6 bytes above are 4 of id and 2 of count, an empty friends list. The two names still
    // here are those of the ignore tab.
    EXPECT_EQ(Names(*dialog).size(), 2u);
}

TEST_F(SocialDialogTest, RemoveNeedsAPickedRowAndAddSendsTheTypedName)
{
    auto* dialog = dynamic_cast<CSocialDialog*>(OpenByCode('SOCI'));
    ASSERT_NE(dialog, nullptr);
    Deliver(*dialog, NetBody(3003).U16(2).Text("Alba").U8(1).U8(2).Text("Brun").U8(1).U8(3).Get());

    // Enter before any pick: nothing goes out.
    dialog->HandleCommand(CSocialDialog::kCmdRemove, nullptr);
    EXPECT_EQ(LastSocial().first, 0u);

    auto* table = dynamic_cast<WTable*>(dialog->FindByID('ltbl'));
    // Column 0, row 1: Brun. The pick is made on the table, so the table's own notice has to reach
    // the dialog.
    table->SetSelection(0, 1, nullptr);
    EXPECT_TRUE(Enabled(dialog, 'actb')) << "the table's pick enables remove";
    dialog->HandleCommand(CSocialDialog::kCmdRemove, nullptr);
    EXPECT_EQ(LastSocial(), (std::pair<uint32_t, std::string>{CChatClient::kRemoveFriend, "Brun"}));

    int32_t tab = CSocialDialog::kTabIgnore;
    dialog->HandleCommand(CSocialDialog::kCmdTab, &tab);
    EXPECT_FALSE(Enabled(dialog, 'actb')) << "a new tab starts without a pick";

    struct Case
    {
        int tab;
        std::u16string typed;
        uint32_t action; // 0: nothing sent
    };
    const Case cases[] = {{CSocialDialog::kTabFriends, u"Cora", CChatClient::kAddFriend},
                          {CSocialDialog::kTabIgnore, u"Troll", CChatClient::kAddIgnore},
                          {CSocialDialog::kTabIgnore, u"", 0}};
    for (const Case& c : cases)
    {
        int32_t chosen = c.tab;
        dialog->HandleCommand(CSocialDialog::kCmdTab, &chosen);
        // LastSocial would otherwise find the request of an earlier case, which matters for the
        // empty name, where none may be sent.
        mChatSent.clear();
        // The steps are queued here and run in order by RunScript: give the command, type into the
        // box, press its button, with a wait after each of the first two. They capture the case by
        // reference, so RunScript has to run before the loop moves on.
        mHarness.Do([&] { dialog->HandleCommand(CSocialDialog::kCmdAdd, nullptr); });
        mHarness.Wait(2);
        mHarness.Do([&] {
            if (!c.typed.empty())
                mHarness.TypeText(c.typed);
        });
        mHarness.Wait(2);
        mHarness.Do([&] { mHarness.ClickById(c.typed.empty() ? 'cnbt' : 'okbt'); });
        ASSERT_TRUE(mHarness.RunScript());
        const auto [action, name] = LastSocial();
        EXPECT_EQ(action, c.action) << dialogtest::Narrow(c.typed);
        if (c.action != 0)
        {
            EXPECT_EQ(name, dialogtest::Narrow(c.typed));
        }
    }
}

TEST_F(SocialDialogTest, OptionBoxesShowAndChangeOnlyTheirOwnTabsFilter)
{
    auto* dialog = dynamic_cast<CSocialDialog*>(OpenByCode('CHAT'));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"Tab 1", "Tab 2", "Tab 3", "Tab 4", "Battle"}));
    EXPECT_FALSE(Shown(dialog, 'lsct'));
    // Each box carries its row and column and shows the filter.
    for (int row = 0; row < CSocialDialog::kOptionRows; ++row)
    {
        for (int column = 1; column <= 6; ++column)
        {
            const int32_t id = ('c' << 24) | ('h' << 16) | ('n' << 8) | ('0' + column);
            auto* box = dynamic_cast<WControl*>(Row(*dialog, row)->FindByID(id));
            ASSERT_NE(box, nullptr);
            // The tens are the row and the units the column counted from 1: the first box of the
            // second row carries 11. The chat box counts channels from 0, hence column - 1.
            EXPECT_EQ(box->GetCommandParam(), column + 10 * row);
            EXPECT_EQ(box->IsSelected(), mChatBox->TabHasChannel(row, column - 1)) << row << " " << column;
        }
    }

    const ChatFilters before = mChatBox->GetFilters();
    const bool wasOn = mChatBox->TabHasChannel(1, 0);
    int32_t value = 11; // tab 2, General
    dialog->HandleCommand(CSocialDialog::kCmdToggle, &value);
    EXPECT_NE(mChatBox->TabHasChannel(1, 0), wasOn);
    const ChatFilters after = mChatBox->GetFilters();
    // The filters lie in one array, tab after tab, so the index divided by the entries per tab is
    // the tab; tab 1 alone may differ.
    for (size_t i = 0; i < before.size(); ++i)
        if (i / kChatFiltersPerTab != 1)
        {
            EXPECT_EQ(after[i], before[i]) << "entry " << i << " is another tab's";
        }
    EXPECT_TRUE(std::filesystem::exists("user/demo/Sparta/chatsettings.dat")) << "written at once";

    // Values outside the rows and columns change nothing.
    for (int32_t bad : {0, 7, 57, -1})
    {
        // 0 has column 0, 7 is one past the six columns of the first row, 57 names a row 5 below
        // the last row 4, and -1 is negative.
        dialog->HandleCommand(CSocialDialog::kCmdToggle, &bad);
        EXPECT_EQ(mChatBox->GetFilters(), after) << bad;
    }
}

TEST_F(SocialDialogTest, TheWheelScrollsByWholeRowsOnlyWhenTheRowsDoNotFit)
{
    auto* dialog = dynamic_cast<CSocialDialog*>(OpenByCode('SOCI'));
    ASSERT_NE(dialog, nullptr);
    auto* group = dynamic_cast<WGraphicGroup*>(dialog->FindByID('lsld'));
    auto* slider = dynamic_cast<WSlider*>(group->FindByID('scon'));
    ASSERT_NE(slider, nullptr);
    struct Case
    {
        int friends;
        bool bar;
    };
    // Three rows fit into the list without a bar, thirty do not.
    for (const Case c : {Case{3, false}, Case{30, true}})
    {
        NetBody list(3003);
        list.U16(static_cast<uint16_t>(c.friends));
        for (int i = 0; i < c.friends; ++i)
            list.Text("F" + std::to_string(100 + i)).U8(1).U8(1);
        Deliver(*dialog, list.Get());
        EXPECT_EQ(Shown(dialog, 'lsct'), c.bar) << c.friends;
        WInputEventData wheel;
        wheel.mCode = -2;
        dialog->HandleInputEvent(kInputWheel, wheel);
        EXPECT_EQ(slider->GetValue(), c.bar ? 44 : 0) << "two rows of 22";
        // Five rows up from 44 would be 44 - 110 = -66, so the slider stops at 0.
        wheel.mCode = 5;
        dialog->HandleInputEvent(kInputWheel, wheel);
        EXPECT_EQ(slider->GetValue(), 0) << "clamped at the top";
    }
}
