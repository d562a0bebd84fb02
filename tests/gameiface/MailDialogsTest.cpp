/*
 * Drives the mailbox, the composer and the attachment picker through the HUD with the commands
 * their buttons send, then checks the widgets, the mail files and the packets sent. Mails are
 * written as files or fed as packets, and the mailbox lists them only once packet 4027 has
 * arrived. The picker works on its own two slots and writes them to the composer's block on
 * accept; the composer sends that block with the mail. The second fixture adds a card table, the
 * nation's cards and pictures whose widths tell the cards apart. Tests share the HUD, the nation
 * and the working folder, so several loops close the dialogs and call Update before the next
 * round.
 */
#include "source/gameiface/CMailAttachmentDialog.h"
#include "source/gameiface/CReadMailDialog.h"
#include "source/gameiface/CSendMailDialog.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/MailComposer.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/gameiface/CommunityDialogTestSupport.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/gameiface/MailTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using dialogtest::Enabled;
using dialogtest::Narrow;
using dialogtest::Shown;
using dialogtest::TextOf;

// Gives each test 1000 gold and 250 wood, a small set of English texts and no installed mails. The
// two amounts are the limits the picker tests run into: wood stops at 250, and a thousand gold is
// the whole stock.
class MailDialogTest : public CommunityDialogTest
{
protected:
    void SetUp() override
    {
        CommunityDialogTest::SetUp();
        // A skip in the base SetUp ends only that function, so this one has to return by itself
        // before it touches a nation and folders that may not have been prepared.
        if (IsSkipped())
            return;
        WriteTexts();
        mNation.mResources[kResGold] = 1000.0f;
        mNation.mResources[kResWood] = 250.0f;
        // Installed mails are listed beside cached ones, so files left here by an earlier test
        // would show up in the lists this test compares.
        std::filesystem::remove_all("saved");
    }

    static void WriteTexts()
    {
        LangFileWriter gui;
        gui.BeginNamespace("Common");
        // The text differs from the last part of its key, so a key that was expanded inside a
        // mail's subject would be visible in the delete prompt.
        gui.AddItem("OK", "Okay");
        gui.AddItem("Delete", "Delete");
        gui.AddItem("Yes", "Yes");
        gui.AddItem("No", "No");
        gui.EndNamespace();
        gui.BeginNamespace("Domain");
        gui.BeginNamespace("Pigeon Roost");
        // The mailbox puts the mail's own fields in place of the two marks; with mail 9 the box
        // must end in "from Sender9?".
        gui.AddItem("Delete prompt", "Delete #subject# from #sender#?");
        gui.AddItem("Invalid Recipient", "Who gets it?");
        gui.AddItem("Message Sent", "Sent.");
        gui.EndNamespace();
        gui.EndNamespace();
        LangFileWriter general;
        general.BeginNamespace("Mail");
        general.AddItem("RE", "RE: ");
        general.EndNamespace();
        general.BeginNamespace("Resources");
        general.AddItem("Gold", "Gold");
        general.EndNamespace();
        LoadEnglish(gui, general);
    }

    // Mails that arrive by packet are written here, one file for each id. The path is relative to
    // the working folder, like that of SavedFolder, whose files the mailbox lists together with
    // these.
    static std::filesystem::path CacheFolder() { return "user/demo/Sparta"; }
    static std::filesystem::path SavedFolder() { return "saved/demo/Sparta"; }
    // Writes one mail as "<id>.m". Sender and body are built from the id, so a text such as "Body
    // of 18" in the dialog tells which mail is selected. The high byte of the date is shown before
    // the slash and the low byte after it: 0x0306 appears as 3/06. A read value of 0 marks the
    // mail as unread, which moves it up in the list.
    static void WriteMail(const std::filesystem::path& folder, uint32_t id, uint32_t date, uint8_t read,
                          const std::string& subject, const MailAttachments& attachments = {})
    {
        std::filesystem::create_directories(folder);
        MailFileFields fields;
        fields.mDate = date;
        fields.mSender = "Sender" + std::to_string(id);
        fields.mSubject = subject;
        fields.mBody = "Body of " + std::to_string(id);
        fields.mRead = read;
        fields.mAttachments = attachments;
        // A failed assertion returns from this function only; the calling test goes on without the
        // file and then fails on its list.
        ASSERT_TRUE(WriteWholeFile(folder / (std::to_string(id) + ".m"), MailFileBuild(fields)));
    }

    // Opens the mailbox and feeds it the packet that ends the mails, which makes it build its
    // list. Files must be written before this call, or they are missing from the list. The result
    // is null when no dialog opened or when it is of another type, so callers assert on it first.
    CReadMailDialog* OpenMailbox()
    {
        auto* mailbox = dynamic_cast<CReadMailDialog*>(OpenByCode('RDML'));
        if (mailbox != nullptr)
            Feed(*mailbox, NetBody(4027).Get());
        return mailbox;
    }
    // Keeps the order of the list, so one comparison checks both which mails are there and how
    // they are sorted.
    static std::vector<uint32_t> Ids(const CReadMailDialog& mailbox)
    {
        std::vector<uint32_t> ids;
        for (const MailRecord& mail : mailbox.GetMails())
            ids.push_back(mail.mId);
        return ids;
    }
};
} // namespace

TEST_F(MailDialogTest, EveryLayoutHoldsTheWidgetsItsDialogFindsWithAnArea)
{
    struct Case
    {
        const char* layout;
        std::vector<const char*> ids;
    };
    const Case cases[] = {
        {CReadMailDialog::kLayout,
         {"taid", "maid", "scid", "sbid", "slid", "MaiS", "HisT", "Atta", "SldG", "sldr", "rebt", "debt", "nwbt", "lsup"}},
        {CReadMailDialog::kRowLayout, {"attI", "foid", "sjid", "paid"}},
        {CSendMailDialog::kLayout, {"neid", "peid", "boid", "MaiS", "SldG", "sldr", "read", "atta", "sdbt", "cnbt"}},
        {CMailAttachmentDialog::kLayout,
         {"tabl", "grdV", "slid", "i1++", "i2++", "i1--", "i2--", "itm1", "itm2", "gldB", "wodB", "stnB", "fodB",
          "gldR", "wodR", "stnR", "fodR", "name", "inbx", "okbt"}},
    };
    for (const Case& c : cases)
    {
        auto* screen = new WMenuScreen(nullptr);
        WMenuScreen::LoadScreen(c.layout, mHarness.GetRoot(), screen, false);
        ASSERT_NE(screen->GetScreenData(), nullptr) << c.layout;
        for (const char* id : c.ids)
        {
            // Packs the four characters with the first one highest: "taid" becomes 0x74616964.
            // This has to equal the value of the literal 'taid' used elsewhere, which the language
            // leaves to the compiler.
            const int32_t code = (id[0] << 24) | (id[1] << 16) | (id[2] << 8) | id[3];
            auto* graphic = dynamic_cast<WGraphic2D*>(screen->FindByID(code));
            ASSERT_NE(graphic, nullptr) << c.layout << " " << id;
            EXPECT_GT(graphic->GetWidthf(), 0.0f) << c.layout << " " << id;
            EXPECT_GT(graphic->GetHeightf(), 0.0f) << c.layout << " " << id;
        }
        // The layouts name their scroll bars differently, so an id that is absent, or is no group,
        // is passed over. Where a group is found it must hold the slider 'scon', the part through
        // which the dialogs read and set the scroll position.
        for (const int32_t bar : {'sbid', 'SldG', 'slid'})
            if (auto* group = dynamic_cast<WGraphicGroup*>(screen->FindByID(bar)))
            {
                EXPECT_NE(group->FindByID('scon'), nullptr) << c.layout;
            }
        // The screen is taken out of the root before it is deleted, so the root is not left with a
        // pointer to freed memory.
        mHarness.GetRoot()->RemoveChild(screen);
        delete screen;
    }
    // A dialog without its layout is not pushed: nothing empty covers the map.
    std::filesystem::remove(CSendMailDialog::kLayout);
    EXPECT_EQ(OpenByCode('SDML'), nullptr);
    EXPECT_EQ(mHud->DialogCount(), 0u);
}

TEST_F(MailDialogTest, TheHudOpensTheHelpMenuAndItsBackButtonClosesIt)
{
    auto* help = OpenByCode('HLPM');
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help->FindByID('EULA'), nullptr);
    help->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(mHud->DialogCount(), 0u);
}

TEST_F(MailDialogTest, TheHudsMailButtonsOpenTheMailbox)
{
    for (const int32_t id : {'mbid', 'RDML'})
    {
        auto* button = dynamic_cast<WControl*>(mHud->FindByID(id));
        ASSERT_NE(button, nullptr) << id;
        button->SendCommand();
        EXPECT_NE(dynamic_cast<CReadMailDialog*>(mHud->GetTopDialog()), nullptr) << id;
        EXPECT_EQ(mHud->DialogCount(), 1u);
        // Opening null closes the mailbox. The second button then starts from an empty HUD, and a
        // count of 1 proves that it opened a mailbox itself.
        mHud->OpenDialog(nullptr);
    }
    // One request for the mails from each of the two mailboxes opened above.
    EXPECT_EQ(CountSentIds(4024), 2);
}

TEST_F(MailDialogTest, TheMailboxAsksForTheMailsCachesThemAndListsTheFilesUnreadAndNewestFirst)
{
    MailAttachments gifts;
    gifts.mGold = 120;
    gifts.mFood = 7;
    WriteMail(CacheFolder(), 18, 0x0306, 0, "unread");
    WriteMail(CacheFolder(), 17, 0x0304, 1, "older", gifts);
    WriteMail(SavedFolder(), 5, 0x0101, 1, "installed");

    auto* mailbox = dynamic_cast<CReadMailDialog*>(OpenByCode('RDML'));
    ASSERT_NE(mailbox, nullptr);
    EXPECT_EQ(CountSentIds(4024), 1);
    EXPECT_TRUE(mailbox->GetMails().empty()) << "the list waits for the end of the mails";
    EXPECT_FALSE(Enabled(mailbox, 'rebt'));

    // A requested mail is cached as read; an alert is the domain client's to save; other
    // servers' packets and 4036 (the end of a trade) change nothing.
    Feed(*mailbox, MailMessage(30, 0x0306, 0, {}, "Ann", "newer read", "hi"));
    Feed(*mailbox, MailMessage(31, 0x0399, 1, {}, "Bob", "alert", "x"));
    Feed(*mailbox, MailMessage(32, 0x0399, 0, {}, "Eve", "chat", "x"), kNetSourceChat);
    Feed(*mailbox, NetBody(4036).Get());
    EXPECT_TRUE(std::filesystem::exists(CacheFolder() / "30.m"));
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() / "31.m"));
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() / "32.m"));
    // Still the single request sent on opening: none of the packets above makes the mailbox ask
    // again.
    EXPECT_EQ(CountSentIds(4024), 1);
    EXPECT_TRUE(mailbox->GetMails().empty());

    Feed(*mailbox, NetBody(4027).Get());
    // Mail 18 leads as the unread one, although 30 has the same date. The read mails 30, 17 and 5
    // follow by falling date, wherever they are stored: 30 was cached from its packet a moment ago
    // and 5 lies in the installed folder.
    EXPECT_EQ(Ids(*mailbox), (std::vector<uint32_t>{18, 30, 17, 5}));
    auto* table = dynamic_cast<WTable*>(mailbox->FindByID('taid'));
    ASSERT_NE(table, nullptr);
    struct Row
    {
        const char* sender;
        const char* subject;
        const char* date;
        bool attached;
    };
    // The first and third rows follow WriteMail's naming, while Ann's sender and subject come from
    // the packet. Mail 17 is the one with gold and food, so its row alone shows the attachment
    // icon.
    const Row rows[] = {{"Sender18", "unread", "3/06", false},
                        {"Ann", "newer read", "3/06", false},
                        {"Sender17", "older", "3/04", true},
                        {"Sender5", "installed", "1/01", false}};
    for (int i = 0; i < 4; ++i)
    {
        auto* row = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(TextOf(row, 'foid'), rows[i].sender) << i;
        EXPECT_EQ(TextOf(row, 'sjid'), rows[i].subject) << i;
        EXPECT_EQ(TextOf(row, 'paid'), rows[i].date) << i;
        EXPECT_EQ(Shown(row, 'attI'), rows[i].attached) << i;
    }
    // Building the list also selects its first mail, which fills the text pane and enables reply
    // and delete; both need a selected mail.
    EXPECT_EQ(mailbox->GetSelectedIndex(), 0);
    EXPECT_EQ(TextOf(mailbox, 'HisT'), "Body of 18");
    EXPECT_TRUE(Enabled(mailbox, 'rebt'));
    EXPECT_TRUE(Enabled(mailbox, 'debt'));

    // The mail with attachments shows each below its text, side by side.
    WTableSelection third;
    // Rows count from zero, so 2 is the third mail listed, number 17.
    third.mRow = 2;
    mailbox->HandleCommand(CReadMailDialog::kCmdSelect, &third);
    EXPECT_EQ(TextOf(mailbox, 'HisT'), "Body of 17\n\nAttachment:");
    auto* pane = dynamic_cast<WGraphicGroup*>(mailbox->FindByID('Atta'));
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetChildCount(), 2);
    std::vector<std::string> counts;
    std::vector<float> lefts;
    for (int i = 0; i < 2; ++i)
    {
        auto* row = dynamic_cast<WGraphic2DGroup*>(pane->GetChild(i));
        ASSERT_NE(row, nullptr);
        counts.push_back(TextOf(row, 'cdrq'));
        // Only the left edges are compared. Gold, the first child, has to start further left than
        // food, whatever the gap between them.
        float rect[4] = {};
        row->GetRect(rect);
        lefts.push_back(rect[0]);
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"120", "7"}));
    EXPECT_LT(lefts[0], lefts[1]);

    // Back to a mail without attachments: the pane empties.
    WTableSelection first;
    mailbox->HandleCommand(CReadMailDialog::kCmdSelect, &first);
    // This is the group found before the selection changed. The dialog replaces the children and
    // keeps the group itself, so the pointer still serves.
    EXPECT_EQ(pane->GetChildCount(), 0);
}

TEST_F(MailDialogTest, DeleteKeysRemoveTheSelectedMailAtOnceAndTheNextTakesItsPlace)
{
    // Four unread mails with falling dates, so the list order is 4, 3, 2, 1. Number 2 lies in the
    // installed folder, so the run of deletions crosses both folders.
    WriteMail(CacheFolder(), 4, 0x0304, 0, "d");
    WriteMail(CacheFolder(), 3, 0x0303, 0, "c");
    WriteMail(SavedFolder(), 2, 0x0302, 0, "b");
    WriteMail(CacheFolder(), 1, 0x0301, 0, "a");
    CReadMailDialog* mailbox = OpenMailbox();
    ASSERT_NE(mailbox, nullptr);
    ASSERT_EQ(Ids(*mailbox), (std::vector<uint32_t>{4, 3, 2, 1}));
    WTableSelection second;
    second.mRow = 1;
    mailbox->HandleCommand(CReadMailDialog::kCmdSelect, &second);

    struct Step
    {
        int key;
        std::vector<uint32_t> left;
        const char* shown;
    };
    // Each step starts from the list the one before left. The selection stays on row 1 while that
    // row exists: deleting 3 brings 2 there, and deleting 2 brings 1. Deleting 1 leaves a single
    // row, so the selection falls back to row 0 and mail 4 is shown. Codes 127 and 8, delete and
    // backspace in ASCII, act alike.
    const Step steps[] = {
        {127, {4, 2, 1}, "Body of 2"}, // the installed copy goes too
        {8, {4, 1}, "Body of 1"},
        {127, {4}, "Body of 4"}, // the last one deleted: the one before it
        {8, {}, ""},
        {127, {}, ""}, // nothing left to delete
    };
    for (const Step& step : steps)
    {
        WInputEventData key;
        key.mCode = step.key;
        // The key returns 1 on an empty list as well, so a delete with nothing selected still
        // counts as taken.
        EXPECT_EQ(mailbox->HandleInputEvent(kInputKeyDown, key), 1);
        EXPECT_EQ(Ids(*mailbox), step.left);
        EXPECT_EQ(TextOf(mailbox, 'HisT'), step.shown);
    }
    EXPECT_FALSE(Enabled(mailbox, 'rebt'));
    EXPECT_FALSE(Enabled(mailbox, 'debt'));
    // The mail files are gone but their folders remain: is_empty would throw for a folder that
    // does not exist.
    EXPECT_TRUE(std::filesystem::is_empty(CacheFolder()));
    EXPECT_TRUE(std::filesystem::is_empty(SavedFolder()));
}

TEST_F(MailDialogTest, TheDeleteButtonAsksFirstNamingTheMailAsItCame)
{
    // The subject looks like both a text key and a printf format, so looking it up or formatting
    // with it would change what the box shows.
    WriteMail(CacheFolder(), 9, 0x0304, 0, "$Common.OK %s");
    CReadMailDialog* mailbox = OpenMailbox();
    ASSERT_NE(mailbox, nullptr);
    // 910 leaves the mail in place and 901 deletes it. The first answer here is the deleting one,
    // so the second round runs with the mail gone only if the box were still to open; both rounds
    // compare the prompt and the file.
    for (const int32_t answer : {901, 910})
    {
        const std::string body = AnswerBox([&] { mailbox->HandleCommand(CReadMailDialog::kCmdDelete, nullptr); }, answer);
        EXPECT_EQ(body, "Delete $Common.OK %s from Sender9?") << "a subject is never a key or a format";
        EXPECT_EQ(std::filesystem::exists(CacheFolder() / "9.m"), answer == 901) << answer;
    }
    EXPECT_TRUE(mailbox->GetMails().empty());
}

TEST_F(MailDialogTest, ReplyOpensTheComposerAddressedAndEndingItGoesBackToTheMailbox)
{
    WriteMail(CacheFolder(), 12, 0x0304, 1, "Walls");
    CReadMailDialog* mailbox = OpenMailbox();
    ASSERT_NE(mailbox, nullptr);
    // The command reads its code through a pointer, so the code needs a variable that outlives the
    // call.
    int32_t code = 'REMA';
    mailbox->HandleCommand(CReadMailDialog::kCmdCode, &code);
    auto* composer = dynamic_cast<CSendMailDialog*>(mHud->GetTopDialog());
    ASSERT_NE(composer, nullptr);
    // The composer takes the mailbox's place, so the count stays at 1. The attachment picker
    // differs: it is laid over its composer and makes the count 2.
    EXPECT_EQ(mHud->DialogCount(), 1u);
    EXPECT_EQ(TextOf(composer, 'neid'), "Sender12");
    EXPECT_EQ(TextOf(composer, 'peid'), "RE: Walls");
    EXPECT_TRUE(composer->IsReply());
    // From here on the pointer to the first mailbox must not be used, which is why the next one is
    // fetched from the HUD again.
    mHud->Update(); // the mailbox closed by its own button is deleted now

    composer->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_NE(dynamic_cast<CReadMailDialog*>(mHud->GetTopDialog()), nullptr) << "a cancelled reply goes back";

    // New mail from the mailbox: an empty composer that just closes.
    auto* again = dynamic_cast<CReadMailDialog*>(mHud->GetTopDialog());
    code = 'NEWM';
    again->HandleCommand(CReadMailDialog::kCmdCode, &code);
    composer = dynamic_cast<CSendMailDialog*>(mHud->GetTopDialog());
    ASSERT_NE(composer, nullptr);
    EXPECT_FALSE(composer->IsReply());
    EXPECT_EQ(TextOf(composer, 'neid'), "");
    composer->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(mHud->DialogCount(), 0u);
}

TEST_F(MailDialogTest, SendFillsEmptyFieldsAndAnEmptyRecipientKeepsTheComposerOpen)
{
    struct Case
    {
        std::u16string to, subject, body;
        bool sent;
        const char* box;
        const char* wantSubject;
        const char* wantBody;
    };
    // A refused mail leaves the fields exactly as typed. A sent one shows what really went out:
    // the empty subject has become "(No Subject)" and the empty body a single space.
    const Case cases[] = {
        {u"", u"Hello", u"typed text", false, "Who gets it?", "Hello", "typed text"},
        {u"Ann", u"", u"", true, "Sent.", "(No Subject)", " "},
        {u"Bob", u"Tribute", u"For the walls", true, "Sent.", "Tribute", "For the walls"},
    };
    for (const Case& c : cases)
    {
        auto* composer = dynamic_cast<CSendMailDialog*>(OpenByCode('SDML'));
        ASSERT_NE(composer, nullptr);
        // Sets the block directly, as an accepted picker would, so that 300 can be looked for in
        // the packet.
        composer->Attachments().mGold = 300;
        dynamic_cast<WEditText*>(composer->FindByID('neid'))->SetTextW(c.to.c_str());
        dynamic_cast<WEditText*>(composer->FindByID('peid'))->SetTextW(c.subject.c_str());
        dynamic_cast<WEditText*>(composer->FindByID('boid'))->SetTextW(c.body.c_str());
        // Drops whatever was sent up to now, so the count covers this accept alone and the last
        // packet is the mail.
        mSent.clear();
        const std::string box =
            AnswerBox([&] { composer->HandleCommand(WMenuScreen::kCmdAccept, nullptr); }, WMenuScreen::kCmdAccept);
        EXPECT_EQ(box, c.box);
        // After a successful send the composer has left the HUD, yet it is not deleted before the
        // next Update, so its fields can still be read here.
        EXPECT_EQ(TextOf(composer, 'peid'), c.wantSubject);
        EXPECT_EQ(TextOf(composer, 'boid'), c.wantBody);
        ASSERT_EQ(CountSentIds(kMailMessage), c.sent ? 1 : 0) << Narrow(c.to);
        EXPECT_EQ(mHud->DialogCount(), c.sent ? 0u : 1u) << "refused: still open with what was typed";
        if (c.sent)
        {
            const std::vector<uint8_t>& sent = mSent.back().mBody;
            // The first 16 bytes are the id and three words, the attachment block takes the next
            // 36, and the texts start at 52. Gold is the block's first word, hence the read at
            // offset 16.
            ASSERT_GE(sent.size(), 52u);
            int32_t gold = 0;
            std::memcpy(&gold, sent.data() + 16, sizeof gold);
            EXPECT_EQ(gold, 300);
            const std::string texts(sent.begin() + 52, sent.end());
            // Recipient, subject and body follow each other, each closed by a zero byte. The zero
            // is added as a character: the string literal "\0" would add nothing, because it ends
            // at once. Bytes after the third text are not compared.
            const std::string want = Narrow(c.to) + '\0' + c.wantSubject + '\0' + c.wantBody + '\0';
            EXPECT_EQ(texts.substr(0, want.size()), want);
        }
        // A refused composer is still open at this point. Closing it, and letting Update delete
        // it, gives the next case a composer with empty fields and an empty block.
        mHud->OpenDialog(nullptr);
        mHud->Update();
    }
}

TEST_F(MailDialogTest, ThePickerFillsTwoSlotsWithinTheHoldingsAndWritesTheBlockOnlyOnOk)
{
    auto* composer = dynamic_cast<CSendMailDialog*>(OpenByCode('SDML'));
    ASSERT_NE(composer, nullptr);
    // Opens the picker by the composer's own command. If none opens, the composer stays on top,
    // the cast fails and the result is null.
    auto openPicker = [&] {
        int32_t code = 'ATTA';
        composer->HandleCommand(CSendMailDialog::kCmdCode, &code);
        return dynamic_cast<CMailAttachmentDialog*>(mHud->GetTopDialog());
    };
    CMailAttachmentDialog* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(mHud->DialogCount(), 2u);
    EXPECT_FALSE(composer->IsVisible()) << "only the top dialog shows";
    EXPECT_FALSE(Enabled(picker, 'inbx'));
    EXPECT_FALSE(Shown(picker, 'slid')) << "no card to send: no grid to scroll";

    struct Step
    {
        int command;
        // A slot index for add and remove, a resource code for choose.
        int32_t param;
        int32_t slot0;     // counts after the step
        int32_t slot1;
        const char* gold;  // the highlight of gold shown
    };
    // One running sequence: each row starts from the counts the row before left. Without a key
    // held, a resource moves by 100 and is cut at the limits: 200 wood plus 100 stops at the 250
    // held, and 50 less 100 stops at 0. Slot 0 keeps its 200 gold throughout, which shows that
    // work on one slot leaves the other alone.
    const Step steps[] = {
        {CMailAttachmentDialog::kCmdAdd, 0, 0, 0, "no"},        // nothing chosen yet
        {CMailAttachmentDialog::kCmdChoose, 'GOLD', 0, 0, "yes"},
        {CMailAttachmentDialog::kCmdAdd, 0, 100, 0, "yes"},
        {CMailAttachmentDialog::kCmdAdd, 0, 200, 0, "yes"},
        {CMailAttachmentDialog::kCmdAdd, 1, 200, 0, "yes"},     // gold already in the other slot
        {CMailAttachmentDialog::kCmdChoose, 'WOOD', 200, 0, "no"},
        {CMailAttachmentDialog::kCmdAdd, 1, 200, 100, "no"},
        {CMailAttachmentDialog::kCmdAdd, 1, 200, 200, "no"},
        {CMailAttachmentDialog::kCmdAdd, 1, 200, 250, "no"},    // all the wood there is
        {CMailAttachmentDialog::kCmdRemove, 1, 200, 150, "no"},
        {CMailAttachmentDialog::kCmdRemove, 1, 200, 50, "no"},
        {CMailAttachmentDialog::kCmdRemove, 1, 200, 0, "no"},   // more than it holds: empty
        {CMailAttachmentDialog::kCmdChoose, 'ZZZZ', 200, 0, "no"},
        {CMailAttachmentDialog::kCmdAdd, 1, 200, 0, "no"},      // an unknown code chooses nothing
        {CMailAttachmentDialog::kCmdAdd, 7, 200, 0, "no"},      // no such slot
    };
    for (const Step& step : steps)
    {
        int32_t param = step.param;
        picker->HandleCommand(step.command, &param);
        EXPECT_EQ(picker->Slots().Get(0).mCount, step.slot0) << step.command << " " << step.param;
        EXPECT_EQ(picker->Slots().Get(1).mCount, step.slot1) << step.command << " " << step.param;
        EXPECT_EQ(Shown(picker, 'gldB') ? "yes" : "no", std::string(step.gold)) << step.param;
    }
    auto* slot0 = dynamic_cast<WGraphicGroup*>(picker->FindByID('itm1'));
    auto* slot1 = dynamic_cast<WGraphicGroup*>(picker->FindByID('itm2'));
    EXPECT_EQ(TextOf(slot0, 'qty '), "200");
    EXPECT_EQ(TextOf(slot1, 'qty '), "") << "an emptied slot shows nothing";
    EXPECT_EQ(TextOf(picker, 'name'), "") << "an unknown code names nothing";

    // Cancel leaves the block alone; OK writes it and the composer is on top again.
    EXPECT_EQ(composer->Attachments(), MailAttachments{});
    picker->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(mHud->GetTopDialog(), composer);
    EXPECT_EQ(composer->Attachments(), MailAttachments{});
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Slots().Get(0).mCount, 0) << "a new picker starts from the block";
    int32_t gold = 'GOLD';
    picker->HandleCommand(CMailAttachmentDialog::kCmdChoose, &gold);
    // Gold goes into the second slot here. The block stores an amount for each resource and not
    // which slot held it, so the reopened picker below shows the same gold in the first slot.
    int32_t slot = 1;
    picker->HandleCommand(CMailAttachmentDialog::kCmdAdd, &slot);
    picker->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(mHud->GetTopDialog(), composer);
    MailAttachments expected;
    expected.mGold = 100;
    EXPECT_EQ(composer->Attachments(), expected);

    // Reopened, the picker shows the block's gold in the first slot.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Slots().Get(0).mKind, kSlotGold);
    EXPECT_EQ(picker->Slots().Get(0).mCount, 100);
    EXPECT_EQ(TextOf(dynamic_cast<WGraphicGroup*>(picker->FindByID('itm1')), 'qty '), "100");
}

TEST(MailDialogTexts, EveryTextTheMailDialogsShowHasItsEnglishLine)
{
    const std::filesystem::path languages = SampleDataFolder() / "Language";
    ASSERT_TRUE(std::filesystem::is_directory(languages)) << languages;
    // The database takes its root below the working folder.
    std::filesystem::remove_all("Language");
    std::filesystem::copy(languages, "Language", std::filesystem::copy_options::recursive);
    ScopedTextDatabase texts;
    gTextDatabase.LoadLanguages("Language", "English");
    gTextDatabase.SetLanguage("English");
    const char* const keys[] = {
        "Gui.Domain.Pigeon Roost.Title",  "Gui.Domain.Pigeon Roost.New",      "Gui.Domain.Pigeon Roost.Reply",
        "Gui.Domain.Pigeon Roost.Compose", "Gui.Domain.Pigeon Roost.To",      "Gui.Domain.Pigeon Roost.Subject",
        "Gui.Domain.Pigeon Roost.Attach", "Gui.Domain.Pigeon Roost.Inbox",    "Gui.Domain.Pigeon Roost.Send",
        "Gui.Domain.Pigeon Roost.Attachments", "Gui.Domain.Pigeon Roost.Mail", "Gui.Domain.Pigeon Roost.Message Sent",
        "Gui.Domain.Pigeon Roost.Invalid Recipient", "Gui.Domain.Pigeon Roost.Delete prompt",
        "Gui.Error.Input Error",            "Gui.Common.OK",
        "Gui.Common.Cancel",              "Gui.Common.Back",                  "Gui.Common.Delete",
        "Gui.Common.Yes",                 "Gui.Common.No",                    "General.Mail.RE",
        "Gui.Domain Hud.Mailbox",
        "General.Resources.Gold",         "General.Resources.Wood",           "General.Resources.Stone",
        "General.Resources.Food"};
    // A missing line does not stop the loop, so one run names every key that has no text.
    for (const char* key : keys)
        EXPECT_NE(gTextDatabase.FindItem(key, false), nullptr) << key;
}

TEST_F(MailDialogTest, TheComposerKeepsTheFocusInItsFieldsAndItsBodyScrollsToTheLastLine)
{
    auto* composer = dynamic_cast<CSendMailDialog*>(OpenByCode('SDML'));
    ASSERT_NE(composer, nullptr);
    auto* to = dynamic_cast<WEditText*>(composer->FindByID('neid'));
    auto* subject = dynamic_cast<WEditText*>(composer->FindByID('peid'));
    auto* body = dynamic_cast<WEditText*>(composer->FindByID('boid'));
    EXPECT_EQ(to->GetMaxLength(), 21);
    EXPECT_EQ(subject->GetMaxLength(), 64);
    EXPECT_EQ(body->GetMaxLength(), 1013);

    // Tab walks recipient, subject, body and round again; a key with no field focused starts at
    // the recipient.
    WCommander::SwitchTarget(nullptr);
    WInputEventData key;
    key.mCode = 'a';
    composer->HandleInputEvent(kInputKeyDown, key);
    EXPECT_TRUE(to->IsTarget());
    // 9 is the tab character. The recipient has the focus now, so three tabs visit subject and
    // body and end where they began; each step depends on the focus left by the one before.
    key.mCode = 9;
    for (WEditText* next : {subject, body, to})
    {
        EXPECT_EQ(composer->HandleInputEvent(kInputKeyDown, key), 1);
        EXPECT_TRUE(next->IsTarget());
    }

    // A long body shows the bar, scrolled to its end; a short one hides it.
    std::u16string lines;
    for (int i = 0; i < 40; ++i)
        lines += u"line\n";
    auto* group = dynamic_cast<WGraphicGroup*>(composer->FindByID('sldr'));
    auto* slider = dynamic_cast<WSlider*>(group->FindByID('scon'));
    ASSERT_NE(slider, nullptr);
    body->SetTextW(lines.c_str());
    // The dialog adjusts its bar when it receives this message. The test passes the message on by
    // hand after setting the text, so the slider is up to date for the checks that follow.
    composer->ListenToMessage(CSendMailDialog::kMsgBodyChanged, nullptr);
    EXPECT_TRUE(Shown(composer, 'SldG'));
    EXPECT_GT(slider->GetMaximum(), 0);
    EXPECT_EQ(slider->GetValue(), slider->GetMaximum());
    // The wheel over the body scrolls it up, never past the top.
    body->SetHighlight(true);
    WInputEventData wheel;
    // Far more clicks than the forty lines need, so the value has to be stopped at 0 and does not
    // reach it by chance.
    wheel.mCode = 1000;
    EXPECT_EQ(composer->HandleInputEvent(kInputWheel, wheel), 1);
    EXPECT_EQ(slider->GetValue(), 0);
    body->SetTextW(u"short");
    composer->ListenToMessage(CSendMailDialog::kMsgBodyChanged, nullptr);
    EXPECT_FALSE(Shown(composer, 'SldG'));
}

namespace
{
// The picker beside a card table and the nation's cards. Each card type's troop picture is a
// strip as wide as 10 + its type, so a sprite's frame tells which card it shows.
class MailPickerCardsTest : public MailDialogTest
{
protected:
    static constexpr int32_t kPike = 1;
    static constexpr int32_t kKnight = 2;   // 5 unassigned, 3 of them free
    static constexpr int32_t kDruid = 3;    // none held
    static constexpr int32_t kRelic = 4;    // not a collection card
    static constexpr int32_t kBanner = 5;   // category 2: out of the faction lists only
    static constexpr int32_t kNoRecord = 7; // below the table's size, no record
    static constexpr int32_t kGolem = 9;    // every faction, no picture
    // The golem's 9 is the highest type in the table. With type 0 counted this makes ten, so 10 is
    // the first type past its end.
    static constexpr int32_t kCardTypes = 10;

    // Looks pictures up by card type and returns null for a type that has none, as for the golem.
    // The returned pointer leads into the string kept in the map, so it holds only while that
    // entry stays unchanged.
    class Pictures final : public ITroopPictures
    {
    public:
        const char* FindTroopPicture(int32_t cardType) const override
        {
            const auto found = mPaths.find(cardType);
            return found != mPaths.end() ? found->second.c_str() : nullptr;
        }
        std::map<int32_t, std::string> mPaths;
    };

    void SetUp() override
    {
        MailDialogTest::SetUp();
        // Neither a skip nor a failed assertion in the base stops this function, so both are
        // checked before the globals are pointed at this fixture's members.
        if (IsSkipped() || HasFatalFailure())
            return;
        gCardList = &mCards;
        gTroopPictures = &mPictures;
        // Type, factions, flags, status, rarity, tier, resurrection, attack slots, name, hit
        // points, category.
        domaindialogs::WriteCardTable({{kPike, 1, 0, 1, 3, 0, 0, 0, "Pikeman"},
                                       {kKnight, 1, 0, 1, 3, 0, 0, 0, "Knight"},
                                       {kDruid, 1, 0, 1, 3, 0, 0, 0, "Druid"},
                                       {kRelic, 1, 0, 0, 3, 0, 0, 0, "Relic"},
                                       {kBanner, 1, 0, 1, 3, 0, 0, 0, "Banner", 0, 2},
                                       {kGolem, 0x7F, 0, 1, 3, 0, 0, 0, "Golem"}});
        ASSERT_FALSE(HasFatalFailure());
        // Must stand between the table and the counts: the lists take their size from the loaded
        // table, and the reset sets them to zero, which would wipe counts entered earlier.
        ResetHoldings();
        CardArmy& cards = mNation.mCards;
        cards.SetCount(CardArmy::kUnassigned, kPike, 12);
        cards.SetCount(CardArmy::kUnassigned, kKnight, 5);
        cards.SetCount(CardArmy::kAssigned, kKnight, 1);
        cards.SetCount(CardArmy::kBound, kKnight, 3);
        cards.SetCount(CardArmy::kUnassigned, kRelic, 2);
        cards.SetCount(CardArmy::kUnassigned, kBanner, 4);
        cards.SetCount(CardArmy::kUnassigned, kGolem, 1);
        // The golem is left out, so its cell has to cope without a picture. Druid and relic have
        // one, though neither may appear in the grid.
        for (const int32_t type : {kPike, kKnight, kDruid, kRelic, kBanner})
            WritePicture(type);
    }

    // The nation's lists sized to the table just loaded, all zero.
    void ResetHoldings()
    {
        for (int list = 0; list < CardArmy::NUM_CARDARMY_TYPES; ++list)
            mNation.mCards.ResetList(list);
    }
    void WritePicture(int32_t type)
    {
        const std::string path = "troops/pic" + std::to_string(type) + ".spa";
        const auto width = static_cast<int16_t>(10 + type);
        SpaWriter spa(3);
        // Four bytes for each pixel of a strip four pixels high: the pike's, 11 wide, takes 11 * 4
        // * 4 = 176 bytes.
        spa.AddSingleImageFrame(2, width, 4, std::vector<uint8_t>(static_cast<size_t>(width) * 4 * 4, 255));
        std::filesystem::create_directories("troops");
        ASSERT_TRUE(spa.Save(path.c_str()));
        // Recorded after the save, since the assertion above returns early when it fails; the map
        // then never names a file that was not written.
        mPictures.mPaths[type] = path;
    }

    CSendMailDialog* OpenComposer() { return dynamic_cast<CSendMailDialog*>(OpenByCode('SDML')); }
    // Works on the composer given, so a test can fill its block beforehand and look at it again
    // after the picker closes. Null when the top dialog is not a picker.
    CMailAttachmentDialog* OpenPicker(CSendMailDialog& composer)
    {
        int32_t code = 'ATTA';
        composer.HandleCommand(CSendMailDialog::kCmdCode, &code);
        return dynamic_cast<CMailAttachmentDialog*>(mHud->GetTopDialog());
    }
    // The picker over a fresh composer; null, a failure recorded, when either does not open.
    CMailAttachmentDialog* OpenPickerOverNewComposer()
    {
        CSendMailDialog* composer = OpenComposer();
        EXPECT_NE(composer, nullptr);
        return composer != nullptr ? OpenPicker(*composer) : nullptr;
    }
    // The commands read their parameter through a pointer. The copy made here gives even a literal
    // an address that lasts for the call.
    static void Command(CMailAttachmentDialog& picker, int command, int32_t param)
    {
        picker.HandleCommand(command, &param);
    }
    // Expects a picker that opened and has its table, so tests assert on the picker before they
    // call this.
    static WTable& Grid(CMailAttachmentDialog& picker) { return *dynamic_cast<WTable*>(picker.FindByID('tabl')); }
    struct GridSize
    {
        int columns = 0;
        int rows = 0;
    };
    static GridSize SizeOf(WTable& grid)
    {
        GridSize size;
        grid.GetDimensions(&size.columns, &size.rows);
        return size;
    }
    static WGraphicGroup* Group(WGraphic* graphic) { return dynamic_cast<WGraphicGroup*>(graphic); }
    // The width of the picture a sprite shows; 0 without one.
    static int PictureWidth(WGraphicGroup* group, int32_t id)
    {
        // A missing group, widget or image all end in 0, the width expected for an empty slot.
        auto* const sprite = group != nullptr ? dynamic_cast<WSprite*>(group->FindByID(id)) : nullptr;
        if (sprite == nullptr || sprite->GetImage() == nullptr)
            return 0;
        int width = 0;
        int height = 0;
        sprite->GetImage()->GetFrameSize(0, &width, &height);
        return width;
    }
    // What slot `index` shows: its count text, picture width and help text.
    struct SlotView
    {
        std::string count;
        int picture = 0;
        std::string help;
        // Compares count, picture and help text together, so a slot that was only partly updated
        // or partly cleared does not pass.
        bool operator==(const SlotView&) const = default;
    };
    static SlotView ShownSlot(CMailAttachmentDialog& picker, int index)
    {
        auto* const icon = Group(picker.FindByID(index == 0 ? 'itm1' : 'itm2'));
        return {TextOf(icon, 'qty '), PictureWidth(icon, 'icon'),
                domaindialogs::HelpTextOf(dynamic_cast<WGraphic2D*>(icon))};
    }
    // The four borders mark the chosen resource. After a card or an unknown code is chosen, none
    // of them may remain.
    static bool AnyBorderShown(CMailAttachmentDialog& picker)
    {
        for (const int32_t id : {'gldB', 'wodB', 'stnB', 'fodB'})
            if (Shown(&picker, id))
                return true;
        return false;
    }

    CCardList mCards;
    Pictures mPictures;
    // Takes the old pointer while the fixture is constructed, before SetUp replaces it. As the
    // last member it is destroyed first, so the global is put back while mPictures still exists.
    ScopedGlobal<ITroopPictures*> mSavedPictures{gTroopPictures};
};

} // namespace

TEST_F(MailPickerCardsTest, TheGridHoldsEachCardTheNationCanSendWithItsFreeCount)
{
    CMailAttachmentDialog* picker = OpenPickerOverNewComposer();
    ASSERT_NE(picker, nullptr);
    WTable& grid = Grid(*picker);
    const GridSize size = SizeOf(grid);
    EXPECT_EQ(size.columns, 6) << "300 wide in cells of 50";
    EXPECT_EQ(size.rows, 1);
    // In display order: troops of every faction first. Free knights: 5 unassigned less the 2
    // bound beyond the assigned one. No druid (none held), no relic (not a collection card).
    // The grid once listed the relic and left out the banner, judging by the category.
    const struct
    {
        int32_t type;
        const char* count;
        int picture;
    } cells[] = {{kGolem, "1", 0}, {kPike, "12", 11}, {kKnight, "3", 12}, {kBanner, "4", 15}};
    for (size_t column = 0; column < std::size(cells); ++column)
    {
        WGraphic2D* const cell = grid.FindCellGraphic(static_cast<int>(column), 0);
        ASSERT_NE(cell, nullptr) << column;
        // A cell's id is the type of its card, which is how a selected cell leads to the card it
        // stands for.
        EXPECT_EQ(cell->GetID(), cells[column].type) << column;
        EXPECT_EQ(TextOf(Group(cell), 'cdrq'), cells[column].count) << column;
        EXPECT_EQ(PictureWidth(Group(cell), 'crdi'), cells[column].picture) << column;
    }
    // The first column after the expected cards is blank, so neither the druid nor the relic has
    // slipped in at the end.
    EXPECT_EQ(grid.FindCellGraphic(static_cast<int>(std::size(cells)), 0), nullptr);
    EXPECT_FALSE(Shown(picker, 'slid')) << "one row fits the view";

    // A press on the blank after the last card keeps the card chosen before.
    grid.SetSelection(2, 0, nullptr);
    WTableSelection blank;
    // Four cards fill columns 0 to 3, so column 5 is inside the six columns of the grid but holds
    // no card.
    blank.mColumn = 5;
    picker->HandleCommand(CMailAttachmentDialog::kCmdCell, &blank);
    EXPECT_EQ(TextOf(picker, 'name'), "Knight");
    int column = -1;
    int row = -1;
    // The grid's own selection is read as well as the name, because a highlight on the blank cell
    // would disagree with the card still chosen.
    grid.GetSelection(&column, &row);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 0);
}

TEST_F(MailPickerCardsTest, ChosenCardsFillTheSlotsUpToTheFreeCardsAndTheMailCarriesThem)
{
    CSendMailDialog* composer = OpenComposer();
    ASSERT_NE(composer, nullptr);
    CMailAttachmentDialog* picker = OpenPicker(*composer);
    ASSERT_NE(picker, nullptr);
    Command(*picker, CMailAttachmentDialog::kCmdChoose, 'GOLD');
    ASSERT_TRUE(Shown(picker, 'gldB'));
    EXPECT_EQ(TextOf(picker, 'name'), "Gold");
    Grid(*picker).SetSelection(2, 0, nullptr); // the knight's cell
    EXPECT_EQ(TextOf(picker, 'name'), "Knight");
    EXPECT_FALSE(AnyBorderShown(*picker)) << "a card replaces the resource chosen";

    const SlotView empty{"", 0, ""};
    struct Step
    {
        int command;
        int32_t param;
        bool shift;
        SlotView slot0;
        SlotView slot1;
    };
    // One running sequence. A card moves by one, or by ten with shift, cut to what is left: 1
    // knight plus 10 stops at the 3 free, and 10 pikes plus 10 stop at 12. Taking one knight back
    // leaves 2 knights and 12 pikes for the block.
    const Step steps[] = {
        {CMailAttachmentDialog::kCmdAdd, 0, false, {"1", 12, "Knight"}, empty},
        {CMailAttachmentDialog::kCmdAdd, 0, true, {"3", 12, "Knight"}, empty}, // only 3 are free
        {CMailAttachmentDialog::kCmdAdd, 0, false, {"3", 12, "Knight"}, empty},
        {CMailAttachmentDialog::kCmdAdd, 1, false, {"3", 12, "Knight"}, empty}, // knights are in slot 0
        {CMailAttachmentDialog::kCmdChoose, kPike, false, {"3", 12, "Knight"}, empty},
        {CMailAttachmentDialog::kCmdAdd, 1, true, {"3", 12, "Knight"}, {"10", 11, "Pikeman"}},
        {CMailAttachmentDialog::kCmdAdd, 1, true, {"3", 12, "Knight"}, {"12", 11, "Pikeman"}},
        {CMailAttachmentDialog::kCmdRemove, 0, false, {"2", 12, "Knight"}, {"12", 11, "Pikeman"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.command) + " " + std::to_string(step.param));
        {
            // Holds the key down for the steps that ask for it, and the inner block releases it
            // before the slots are read and the next step runs.
            std::optional<dialogtest::HeldKey> shift;
            if (step.shift)
                shift.emplace();
            Command(*picker, step.command, step.param);
        }
        EXPECT_EQ(ShownSlot(*picker, 0), step.slot0);
        EXPECT_EQ(ShownSlot(*picker, 1), step.slot1);
    }
    EXPECT_EQ(TextOf(picker, 'name'), "Pikeman");

    picker->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    ASSERT_EQ(mHud->GetTopDialog(), composer);
    // The first slot fills the first card pair of the block and the second slot the second pair;
    // the resources stay at zero.
    MailAttachments want;
    want.mCardType1 = kKnight;
    want.mCardCount1 = 2;
    want.mCardType2 = kPike;
    want.mCardCount2 = 12;
    EXPECT_EQ(composer->Attachments(), want);

    // The mail carries both cards: the block follows the id and the three words before it.
    dynamic_cast<WEditText*>(composer->FindByID('neid'))->SetTextW(u"Ann");
    mSent.clear();
    AnswerBox([&] { composer->HandleCommand(WMenuScreen::kCmdAccept, nullptr); }, WMenuScreen::kCmdAccept);
    ASSERT_EQ(CountSentIds(kMailMessage), 1);
    const std::vector<uint8_t>& sent = mSent.back().mBody;
    // The block starts at 16 and is 36 bytes long, so the packet needs at least 52 before the copy
    // below may read from it.
    ASSERT_GE(sent.size(), 52u);
    MailAttachments carried;
    std::memcpy(&carried, sent.data() + 16, sizeof carried);
    EXPECT_EQ(carried, want);
}

TEST_F(MailPickerCardsTest, EachShiftAndControlKeyAddsAndRemovesTenCardsOrAThousandGold)
{
    for (const uint8_t key : {win32::VK_LSHIFT, win32::VK_RSHIFT, win32::VK_LCONTROL, win32::VK_RCONTROL})
    {
        SCOPED_TRACE(static_cast<int>(key));
        CMailAttachmentDialog* picker = OpenPickerOverNewComposer();
        ASSERT_NE(picker, nullptr);
        // Column 1, because the golem comes before the pike in display order.
        Grid(*picker).SetSelection(1, 0, nullptr); // the pikes
        {
            // The key stays down while the choice changes from pikes to gold, so the size of the
            // step must follow the kind: ten for cards and a thousand for gold. The nation has 12
            // pikes and 1000 gold, so neither amount is cut.
            const dialogtest::HeldKey held(key);
            Command(*picker, CMailAttachmentDialog::kCmdAdd, 0);
            Command(*picker, CMailAttachmentDialog::kCmdChoose, 'GOLD');
            Command(*picker, CMailAttachmentDialog::kCmdAdd, 1);
        }
        EXPECT_EQ(ShownSlot(*picker, 0).count, "10");
        EXPECT_EQ(ShownSlot(*picker, 1).count, "1000");
        {
            const dialogtest::HeldKey held(key);
            Command(*picker, CMailAttachmentDialog::kCmdRemove, 0);
        }
        EXPECT_EQ(ShownSlot(*picker, 0), (SlotView{"", 0, ""})) << "ten taken from ten";
        Command(*picker, CMailAttachmentDialog::kCmdRemove, 1);
        EXPECT_EQ(ShownSlot(*picker, 1).count, "900") << "no key: a hundred";
        // Ends the picker and its composer, so the next key starts with a new composer and an
        // empty block.
        mHud->OpenDialog(nullptr);
        mHud->Update();
    }
}

TEST_F(MailPickerCardsTest, ACardTypeOutOfRangeOrNotHeldFillsNoSlot)
{
    CSendMailDialog* composer = OpenComposer();
    ASSERT_NE(composer, nullptr);
    CMailAttachmentDialog* picker = OpenPicker(*composer);
    ASSERT_NE(picker, nullptr);
    // The druid is a known card, so its name is shown although none can be added. The other values
    // have no card and show no name; the negative ones must be turned away before they could serve
    // as an index.
    const struct
    {
        const char* name;
        int32_t type;
        const char* shownName;
    } cases[] = {
        {"none held", kDruid, "Druid"},
        {"a type without a card", kNoRecord, ""},
        {"past the table: a code of no resource", kCardTypes, ""},
        {"negative", -1, ""},
        {"the lowest", INT32_MIN, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Wood is chosen first so that there is something to clear. If a bad choice left it in
        // force, the adds below would put wood into the slots.
        Command(*picker, CMailAttachmentDialog::kCmdChoose, 'WOOD');
        Command(*picker, CMailAttachmentDialog::kCmdChoose, c.type);
        EXPECT_EQ(TextOf(picker, 'name'), c.shownName);
        EXPECT_FALSE(AnyBorderShown(*picker));
        for (const int32_t slot : {0, 1})
        {
            // Made without an argument, as for the shift steps above, so even the larger step has
            // to add nothing.
            const dialogtest::HeldKey held;
            Command(*picker, CMailAttachmentDialog::kCmdAdd, slot);
            EXPECT_TRUE(picker->Slots().Get(slot).IsEmpty()) << slot;
            EXPECT_EQ(ShownSlot(*picker, slot), (SlotView{"", 0, ""})) << slot;
        }
    }
    picker->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(composer->Attachments(), MailAttachments{});

    // Cards of the block past the table, or of a negative type, are dropped; the gold stays.
    MailAttachments block;
    block.mCardType1 = kCardTypes;
    block.mCardCount1 = 3;
    block.mCardType2 = -5;
    block.mCardCount2 = 2;
    block.mGold = 50;
    composer->Attachments() = block;
    picker = OpenPicker(*composer);
    ASSERT_NE(picker, nullptr);
    // The dropped cards take up no slot, so the gold moves into the first one although the block
    // names two cards.
    EXPECT_EQ(ShownSlot(*picker, 0).count, "50");
    EXPECT_EQ(ShownSlot(*picker, 0).help, "Gold");
    EXPECT_EQ(ShownSlot(*picker, 1).count, "");
    // Accept writes the slots over the whole block, so the cards that were dropped on opening
    // disappear from the composer's block too.
    picker->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    MailAttachments gold;
    gold.mGold = 50;
    EXPECT_EQ(composer->Attachments(), gold);
}

TEST_F(MailPickerCardsTest, APickerOpenedOnABlockShowsItsCardsAndGrowsThemToTheUnassigned)
{
    CSendMailDialog* composer = OpenComposer();
    ASSERT_NE(composer, nullptr);
    MailAttachments block;
    block.mCardType1 = kPike;
    block.mCardCount1 = 4;
    block.mCardType2 = kKnight;
    block.mCardCount2 = 4; // more than are free now, not more than are unassigned
    block.mWood = 70;      // no slot left for it
    composer->Attachments() = block;
    CMailAttachmentDialog* picker = OpenPicker(*composer);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(ShownSlot(*picker, 0), (SlotView{"4", 11, "Pikeman"}));
    EXPECT_EQ(ShownSlot(*picker, 1), (SlotView{"4", 12, "Knight"}));
    {
        // Nothing has been chosen in this picker: add enlarges the card a slot already holds.
        // Pikes go from 4 by ten and stop at 12. Knights go from 4 to 5, and the second add
        // changes nothing. Their limit is the 5 unassigned, while a knight chosen over an empty
        // block stops at the 3 free.
        const dialogtest::HeldKey held;
        Command(*picker, CMailAttachmentDialog::kCmdAdd, 0);
    }
    Command(*picker, CMailAttachmentDialog::kCmdAdd, 1);
    Command(*picker, CMailAttachmentDialog::kCmdAdd, 1);
    EXPECT_EQ(ShownSlot(*picker, 0).count, "12") << "all the unassigned pikes";
    EXPECT_EQ(ShownSlot(*picker, 1).count, "5") << "all the unassigned knights";
    picker->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    // The 70 wood found no slot when the picker opened, so accepting removes it from the block.
    MailAttachments want;
    want.mCardType1 = kPike;
    want.mCardCount1 = 12;
    want.mCardType2 = kKnight;
    want.mCardCount2 = 5;
    EXPECT_EQ(composer->Attachments(), want);
}

TEST_F(MailPickerCardsTest, TheBarAppearsWhenTheRowsOutgrowTheViewAndTheGridScrollsWithinIt)
{
    // The view is 250 high: five rows of six cells fit.
    const struct
    {
        int32_t cards;
        int rows;
        // Fifty for each row beyond the five that fit: 31 cards need six rows, 300 high in a view
        // of 250, which leaves 50 to scroll. 30 cards fill the view exactly and need no bar.
        int32_t range;
    } cases[] = {{1, 1, 0}, {30, 5, 0}, {31, 6, 50}, {40, 7, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cards);
        std::vector<domaindialogs::TestCard> cards;
        for (int32_t type = 1; type <= c.cards; ++type)
            cards.push_back({type, 1});
        domaindialogs::WriteCardTable(cards);
        ASSERT_FALSE(HasFatalFailure());
        // The lists still have the size of the ten-type table from SetUp; they must grow before
        // counts are set for types up to 40.
        ResetHoldings();
        for (int32_t type = 1; type <= c.cards; ++type)
            mNation.mCards.SetCount(CardArmy::kUnassigned, type, 1);
        CMailAttachmentDialog* picker = OpenPickerOverNewComposer();
        ASSERT_NE(picker, nullptr);
        WTable& grid = Grid(*picker);
        EXPECT_EQ(SizeOf(grid).rows, c.rows);
        // Cells fill row by row, six to a row. With 31 cards the last index is 30, so card 31 sits
        // in column 0 of row 5.
        const int last = c.cards - 1;
        ASSERT_NE(grid.FindCellGraphic(last % 6, last / 6), nullptr);
        EXPECT_EQ(grid.FindCellGraphic(last % 6, last / 6)->GetID(), c.cards);
        auto* const bar = dynamic_cast<WSlider*>(Group(picker->FindByID('slid'))->FindByID('scon'));
        ASSERT_NE(bar, nullptr);
        auto* const view = dynamic_cast<WScrollView*>(picker->FindByID('grdV'));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Shown(picker, 'slid'), c.range > 0);
        EXPECT_EQ(bar->GetMaximum(), c.range);
        EXPECT_EQ(bar->GetValue(), 0);
        if (c.range > 0)
        {
            // Choosing a cell of the last row brings it into view and the bar along.
            grid.SetSelection(last % 6, last / 6, nullptr);
            EXPECT_EQ(TextOf(picker, 'name'), "Card");
            EXPECT_EQ(bar->GetValue(), c.range);
            // The view's offset is the bar's value negated: 50 on the bar is an offset of -50.
            EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(c.range));
            // The wheel over the grid moves a row at a time, never past either end.
            grid.SetHighlight(true);
            WInputEventData wheel;
            std::vector<int32_t> values;
            // Positive clicks go up, starting from the bottom. A range of 50 gives 0, 0, 0 and
            // then 50; a range of 100 gives 50, 0, 0 and then 50. The third click up finds the
            // grid at the top in both cases.
            for (const int32_t clicks : {1, 1, 1, -1})
            {
                wheel.mCode = clicks;
                EXPECT_EQ(picker->HandleInputEvent(kInputWheel, wheel), 1);
                values.push_back(bar->GetValue());
                EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(bar->GetValue()));
            }
            const std::vector<int32_t> want =
                c.range == 50 ? std::vector<int32_t>{0, 0, 0, 50} : std::vector<int32_t>{50, 0, 0, 50};
            EXPECT_EQ(values, want);
            // The bar moved by its own arrows or thumb scrolls the grid with it.
            bar->SetValue(0);
            picker->ListenToMessage(CMailAttachmentDialog::kMsgScroll, nullptr);
            EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), 0.0f);
        }
        // The next case replaces the card table and the holdings, so the picker built on the
        // present ones is closed and deleted first.
        mHud->OpenDialog(nullptr);
        mHud->Update();
    }
}
