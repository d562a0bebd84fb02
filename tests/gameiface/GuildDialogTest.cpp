/*
 * Feeds server answers to the guild dialog and checks what it shows, what it sends back and which
 * chat lines it writes. Helper functions build the answer bodies field by field. A typical test
 * opens the dialog, feeds it a body and issues command codes as its buttons would. Results are
 * read from text boxes and table rows, from the messages collected in mSent and from the chat
 * recorder mChat. Both recorders accumulate, so they are cleared before each case that counts
 * them. Steps that meet a modal screen are queued on mHarness, and their results can be checked
 * only after RunScript has returned.
 */
#include "source/gameiface/CGuildDialog.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "source/gameiface/CSendMailDialog.h"
#include "tests/gameiface/CommunityDialogTestSupport.h"
#include "tests/kit/NetBody.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using dialogtest::Narrow;
using dialogtest::Shown;
using dialogtest::TextOf;

// The part of a member record that tests vary; MembersAnswer fills in the remaining numbers
// itself.
struct Member
{
    uint32_t id;
    uint32_t gold;
    // Seconds since the member was last seen. Below 60 the dialog counts the member as online, so
    // 59 shows "Online" and 60 shows "a minute".
    uint32_t lastSeen;
    uint16_t faction;
    // 0 is a plain member, 1 an officer and 2 the guild master. The own member's rank decides
    // which toolbars appear.
    uint16_t rank;
    std::string name;
};

// Writes a fixed-width text: longer text is cut and shorter text is padded with zeros. Text that
// fills the field has no terminator, so 90 letters in an 80-byte field leave 80 letters and no
// zero, and a reader must stop at the width.
void Field(NetBody& body, const std::string& text, size_t size)
{
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    for (const char c : field)
        body.U8(static_cast<uint8_t>(c));
}

// The message id, the answer type, the own id and the count take four bytes each, which puts the
// count at offset 12. With the 128-byte guild name the header is 144 bytes, and each member adds
// 32 bytes of numbers and an 80-byte name. Two members therefore make 144 + 2 * 112 = 368 bytes.
std::vector<uint8_t> MembersAnswer(uint32_t own, const std::vector<Member>& members)
{
    NetBody body(kGuildAnswer);
    body.U32(kGuildMember).U32(own).U32(static_cast<uint32_t>(members.size()));
    Field(body, "Iron Pact", 128);
    for (const Member& m : members)
    {
        // The 2, 3 and 4 are the same for every member, so totals follow from the member count:
        // three members give 3 * 2 = 6 in 'bwod'.
        body.U32(m.id).U32(m.gold).U32(2).U32(3).U32(4).U32(m.lastSeen).U32(m.id % 100);
        body.U16(m.faction).U16(m.rank);
        Field(body, m.name, 80);
    }
    return body.Get();
}

// This header has no own id, so the count sits at offset 8 and the records start at 12. A record
// takes 4 + 2 + 2 + 77 + 127 = 212 bytes. The 7 comes back as the guild's level, and every
// invitation has the same inviter.
std::vector<uint8_t> InvitesAnswer(const std::vector<std::pair<uint32_t, std::string>>& guilds)
{
    NetBody body(kGuildAnswer);
    body.U32(kGuildInvited).U32(static_cast<uint32_t>(guilds.size()));
    for (const auto& [id, name] : guilds)
    {
        body.U32(id).U16(7).U16(4);
        Field(body, "Inviter", 77);
        Field(body, name, 127);
    }
    return body.Get();
}

// Gives the dialog its texts, makes nation 77 the player and records chat. Tests reach the
// dialog's controls by their four-letter ids.
class GuildDialogTest : public CommunityDialogTest
{
protected:
    void SetUp() override
    {
        CommunityDialogTest::SetUp();
        // A skip in the base set-up only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        // "Join Guild Failed" gets no text here, and a later test relies on that: it expects the
        // full key path in the chat line instead.
        LangFileWriter gui;
        gui.BeginNamespace("Guilds");
        gui.AddItem("Total Members", "#number# members");
        gui.AddItem("Invite Sent", "Sent");
        gui.AddItem("Invite Failed", "Invite failed");
        gui.AddItem("Create Guild Failed", "Not founded");
        gui.AddItem("Error: Guild Full", "full");
        gui.AddItem("Promote Guild Master", "Hand #player# the guild?");
        gui.AddItem("Remove Message", "Remove them?");
        gui.AddItem("Leave Guild Message", "Leave it?");
        gui.AddItem("Disband Guild Message", "Disband it?");
        gui.AddItem("Invalid Information", "Broken answer");
        gui.BeginNamespace("Status");
        gui.AddItem("Online", "Online");
        gui.AddItem("+90 Days Ago", "Long ago");
        gui.EndNamespace();
        gui.EndNamespace();
        gui.BeginNamespace("Error");
        gui.AddItem("Invalid Selection", "Pick another");
        gui.AddItem("No Nation Exists", "no such nation");
        gui.AddItem("Insufficient Funds", "too poor");
        gui.EndNamespace();
        LangFileWriter general;
        general.BeginNamespace("Common");
        general.AddItem("One Minute Ago", "a minute");
        general.AddItem("Num Minutes Ago", "#number# minutes");
        general.AddItem("One Hour Ago", "an hour");
        general.AddItem("Num Hours Ago", "#number# hours");
        general.AddItem("One Day Ago", "a day");
        general.AddItem("Num Days Ago", "#number# days");
        general.AddItem("Guild", "Guild");
        general.AddItem("Level", "Level");
        general.EndNamespace();
        general.BeginNamespace("Chat");
        general.BeginNamespace("Commands");
        // The word for the whisper command. It is why whispering to Master opens the chat input
        // with "/t Master ".
        general.AddItem("tell", "t");
        general.EndNamespace();
        general.EndNamespace();
        LoadEnglish(gui, general);
        // The own nation's id. Members with id 77 in the answers are the player, and commands on
        // that row are refused or ignored.
        mNation.mUIDcode = 77;
        RecordChatLines();
    }

    // Clearing first means that a count taken right after opening covers only what the opening
    // itself sent. The result is null when no guild dialog came up, so callers assert on it before
    // use.
    CGuildDialog* Open()
    {
        mSent.clear();
        return dynamic_cast<CGuildDialog*>(OpenByCode('GLDB'));
    }
    static void Code(CGuildDialog& dialog, int32_t code) { dialog.HandleCommand(CGuildDialog::kCmdCode, &code); }
    // Rows follow the order of the members in the answer, starting at 0. A selection of -1, -1
    // removes the pick.
    static void Pick(CGuildDialog& dialog, int row)
    {
        dynamic_cast<WTable*>(dialog.FindByID('tabl'))->SetSelection(0, row, nullptr);
    }
    // The u32 after the id of the last body sent with `id`; -1 when none was.
    int64_t LastWord(uint32_t id) const
    {
        // The wider signed result keeps -1 apart from every possible 32-bit word, 0xFFFFFFFF
        // included.
        const std::vector<uint32_t> words = SentWords(id);
        return words.empty() ? -1 : words[0];
    }
};

// The player is row 1 and an officer, with a master above and a plain member below. The master's 3
// * 86400 seconds read as "3 days", while 59 seconds still read as "Online". The gold adds up to
// 500 + 100 + 7 = 607.
const std::vector<Member> kGuild = {
    {10, 500, 3 * 86400, 1, 2, "Master"}, {77, 100, 0, 4, 1, "Sparta"}, {12, 7, 59, 8, 0, "Recruit"}};
} // namespace

TEST(GuildAnswer, RecordsAreReadOnlyWithinTheMessageAndNamesWithinTheirFields)
{
    // Both first names are longer than their fields (90 letters for 80 bytes, 200 for 127), so a
    // reader that looks for a terminator would run on into the next record. The second records
    // show that reading resumes at the right place.
    const std::vector<uint8_t> members = MembersAnswer(77, {{10, 5, 0, 1, 2, std::string(90, 'x')}, {77, 6, 9, 2, 0, "B"}});
    const std::vector<uint8_t> invites = InvitesAnswer({{501, std::string(200, 'g')}, {502, "Wolves"}});
    const std::optional<GuildAnswer> guild = ReadGuildAnswer(members);
    ASSERT_TRUE(guild);
    ASSERT_EQ(guild->mMembers.size(), 2u);
    EXPECT_EQ(guild->mMembers[0].mName, std::u16string(80, u'x')) << "cut at the field's end";
    EXPECT_EQ(guild->mMembers[1].mNationId, 77u);
    EXPECT_EQ(guild->mMembers[1].mRank, 0u);
    const std::optional<GuildAnswer> invited = ReadGuildAnswer(invites);
    ASSERT_TRUE(invited);
    ASSERT_EQ(invited->mInvites.size(), 2u);
    EXPECT_EQ(invited->mInvites[0].mGuildName, std::u16string(127, u'g'));
    EXPECT_EQ(invited->mInvites[1].mGuildName, u"Wolves");
    EXPECT_EQ(invited->mInvites[1].mNationName, u"Inviter");
    EXPECT_EQ(invited->mInvites[1].mLevel, 7u);

    // Takes the body by value, so the good answers stay intact for the other cases. Only the count
    // changes and no record is added, which makes the count promise more than the body holds.
    auto raised = [](std::vector<uint8_t> body, size_t at, uint32_t count) {
        std::memcpy(body.data() + at, &count, sizeof count);
        return body;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
        bool read;
    };
    // A count of 3 needs 144 + 3 * 112 = 480 bytes where only 368 exist. The huge count guards the
    // size arithmetic: in 32 bits, 144 + 0xFFFFFFFF * 112 wraps round to 32 and would seem to fit.
    // "No type" ends two bytes into the type word. "No guild" is complete with the type alone,
    // whereas a member answer also needs its own id, count and name.
    const Case cases[] = {
        {"members one byte short", std::vector<uint8_t>(members.begin(), members.end() - 1), false},
        {"invitations one byte short", std::vector<uint8_t>(invites.begin(), invites.end() - 1), false},
        {"member count raised", raised(members, 12, 3), false},
        {"member count huge", raised(members, 12, 0xFFFFFFFFu), false},
        {"invitation count raised", raised(invites, 8, 3), false},
        {"invitation count huge", raised(invites, 8, 0xFFFFFFFFu), false},
        {"no type", NetBody(kGuildAnswer).U16(0).Get(), false},
        {"no guild", NetBody(kGuildAnswer).U32(kGuildNone).Get(), true},
        {"header only", NetBody(kGuildAnswer).U32(kGuildMember).Get(), false},
    };
    for (const Case& c : cases)
    {
        // An exact buffer, so the sanitizer sees a read past it.
        const auto exact = std::make_unique<uint8_t[]>(c.body.size());
        std::memcpy(exact.get(), c.body.data(), c.body.size());
        EXPECT_EQ(ReadGuildAnswer(std::span<const uint8_t>(exact.get(), c.body.size())).has_value(), c.read) << c.name;
    }
}

TEST_F(GuildDialogTest, LastSeenCountsWholeMinutesHoursAndDays)
{
    // The pairs sit on both sides of each change of unit. Units are rounded down: 3599 / 60 gives
    // 59 minutes and 86399 / 3600 gives 23 hours. Ninety full days end the counting, so one second
    // less is still "89 days", and the largest value must not be taken for a negative one.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "Online"},           {59, "Online"},          {60, "a minute"},       {119, "a minute"},
        {120, "2 minutes"},      {3599, "59 minutes"},    {3600, "an hour"},      {7200, "2 hours"},
        {86399, "23 hours"},     {86400, "a day"},        {172800, "2 days"},     {90 * 86400 - 1, "89 days"},
        {90 * 86400, "Long ago"}, {0xFFFFFFFFu, "Long ago"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Narrow(CGuildDialog::LastSeenText(seconds)), text) << seconds;
}

TEST_F(GuildDialogTest, TheGuildShowsItsMembersTotalsAndTheToolbarsOfTheOwnRank)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(CountSentIds(kGuildAnswer), 1) << "opening asks for the guild";
    // The toolbar stays hidden until an answer has shown that the player belongs to a guild.
    EXPECT_FALSE(Shown(dialog, 'btct'));

    Feed(*dialog, MembersAnswer(77, kGuild));
    // The index of the row whose id equals the answer's own id, here 77 in the second record.
    EXPECT_EQ(dialog->GetOwnIndex(), 1);
    auto* table = dynamic_cast<WTable*>(dialog->FindByID('tabl'));
    struct Row
    {
        const char* name;
        const char* gold;
        const char* last;
    };
    const Row rows[] = {{"Master", "500", "3 days"}, {"Sparta", "100", "Online"}, {"Recruit", "7", "Online"}};
    for (int i = 0; i < 3; ++i)
    {
        auto* row = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(TextOf(row, 'natn'), rows[i].name);
        EXPECT_EQ(TextOf(row, 'gold'), rows[i].gold);
        EXPECT_EQ(TextOf(row, 'last'), rows[i].last);
    }
    // Totals are summed over all member records: 500 + 100 + 7 for gold, and three times the fixed
    // 2 for 'bwod'.
    EXPECT_EQ(TextOf(dialog, 'bgld'), "607");
    EXPECT_EQ(TextOf(dialog, 'bwod'), "6");
    EXPECT_EQ(TextOf(dialog, 'totM'), "3 members");
    EXPECT_TRUE(Shown(dialog, 'btct'));
    EXPECT_TRUE(Shown(dialog, 'OffT')) << "an officer";
    EXPECT_FALSE(Shown(dialog, 'gmTb'));

    // An answer without the player's nation closes the dialog.
    Feed(*dialog, MembersAnswer(5, {{10, 1, 0, 1, 2, "Master"}}));
    // The own id of that answer is 5 and its only member is 10, so no row can be the player's. The
    // log line names the 5 from the answer, not the fixture's 77.
    EXPECT_EQ(mHud->DialogCount(), 0u);
    EXPECT_NE(dialogtest::ReadLog().find("ERROR: Player is not a member of this guild! 5"), std::string::npos);
}

TEST_F(GuildDialogTest, MemberCommandsActOnAnotherPickedNationOnly)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Feed(*dialog, MembersAnswer(77, kGuild));
    struct Case
    {
        int row;           // -1: none picked
        int32_t code;
        uint32_t sentId;   // 0: nothing sent
        int64_t sentWord;
        bool refused;
    };
    // A request carries the picked member's id, so row 0 sends 10 and row 2 sends 12. Promoting
    // row 2 goes out at once, without a question; only promoting an officer hands over the guild
    // and asks first. Each refused case must leave exactly one chat line.
    const Case cases[] = {
        {-1, 'demo', 0, -1, true},  {1, 'demo', 0, -1, true},    // one's own row
        {2, 'demo', 0, -1, true},                                // a member has no lower rank
        {0, 'demo', 4046, 10, false}, {2, 'prom', 4045, 12, false}, {1, 'prom', 0, -1, true},
        {-1, 'prom', 0, -1, true},
    };
    for (const Case& c : cases)
    {
        mSent.clear();
        mChat->mLines.clear();
        // Drops the pick of the previous case; without this a case with row -1 would act on the
        // row picked before it.
        dynamic_cast<WTable*>(dialog->FindByID('tabl'))->SetSelection(-1, -1, nullptr);
        if (c.row >= 0)
            Pick(*dialog, c.row);
        Code(*dialog, c.code);
        const int64_t word = c.sentId != 0 ? LastWord(c.sentId) : -1;
        EXPECT_EQ(word, c.sentWord) << c.row << " " << c.code;
        // Adding up both ids also catches a request that went out under the wrong one of the two.
        EXPECT_EQ(CountSentIds(4045) + CountSentIds(4046), c.sentId != 0 ? 1 : 0) << c.row << " " << c.code;
        EXPECT_EQ(mChat->mLines, c.refused ? std::vector<std::u16string>{u"Pick another"} : std::vector<std::u16string>{})
            << c.row << " " << c.code;
    }

    // Mail to a member or the whole guild: a composer that is no reply.
    Pick(*dialog, 2);
    Code(*dialog, 'mail');
    auto* composer = dynamic_cast<CSendMailDialog*>(mHud->GetTopDialog());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(TextOf(composer, 'neid'), "Recruit");
    EXPECT_FALSE(composer->IsReply());
    EXPECT_FALSE(dialogtest::Enabled(composer, 'read'));
    // The composer has to go before the next command, or the cast below could find this one again
    // instead of the new one.
    composer->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(mHud->GetTopDialog(), dialog) << "the guild is back on top";
    Code(*dialog, 'mAll');
    composer = dynamic_cast<CSendMailDialog*>(mHud->GetTopDialog());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(TextOf(composer, 'neid'), "Guild");
}

// A row's own buttons whisper to and mail that row's member, whatever row the table has picked;
// one's own row does neither.
TEST_F(GuildDialogTest, ARowsButtonsWhisperToAndMailItsMember)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Feed(*dialog, MembersAnswer(77, kGuild));
    // Row 2 stays picked through all cases, so a button that used the table's pick would address
    // Recruit where Master is expected.
    Pick(*dialog, 2);
    auto* table = dynamic_cast<WTable*>(dialog->FindByID('tabl'));
    // Passes on the command and parameter stored in the button itself, which shows that each row's
    // buttons were set up for their own member. A failed assertion in here leaves only the lambda,
    // and the test goes on with the next case.
    const auto press = [&](int row, int32_t id) {
        auto* rowGroup = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, row));
        auto* button = rowGroup != nullptr ? dynamic_cast<WControl*>(rowGroup->FindByID(id)) : nullptr;
        ASSERT_NE(button, nullptr) << row << " " << id;
        int32_t param = button->GetCommandParam();
        dialog->HandleCommand(button->GetCommand(), &param);
    };
    struct Case
    {
        int row;
        int32_t button;
        const char16_t* opened;   // the chat line opened; null: none
        const char* addressedTo;  // the composer's recipient; null: no composer
    };
    const Case cases[] = {
        {0, 'whis', u"/t Master ", nullptr}, {2, 'whis', u"/t Recruit ", nullptr}, {1, 'whis', nullptr, nullptr},
        {0, 'mail', nullptr, "Master"},      {1, 'mail', nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        mChat->mOpenedInputs.clear();
        press(c.row, c.button);
        EXPECT_EQ(mChat->mOpenedInputs, c.opened != nullptr ? std::vector<std::u16string>{c.opened}
                                                            : std::vector<std::u16string>{})
            << c.row << " " << c.button;
        // The cast gives null when the guild dialog itself is still on top, which is the expected
        // outcome for whispers and for the own row.
        auto* composer = dynamic_cast<CSendMailDialog*>(mHud->GetTopDialog());
        EXPECT_EQ(composer != nullptr, c.addressedTo != nullptr) << c.row << " " << c.button;
        if (composer != nullptr && c.addressedTo != nullptr)
        {
            EXPECT_EQ(TextOf(composer, 'neid'), c.addressedTo);
            composer->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
        }
        EXPECT_EQ(mHud->GetTopDialog(), dialog);
    }
}

TEST_F(GuildDialogTest, AFullGuildInvitesNobodyAndServerAnswersBecomeChatLines)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Builds 25 members, which is a full guild. The first is nation 77 with rank 2, so the
    // master's toolbar is up and a lack of rank cannot be what stops the invitation.
    std::vector<Member> full;
    for (uint32_t i = 0; i < 25; ++i)
        full.push_back({i == 0 ? 77u : 1000 + i, 1, 0, 1, static_cast<uint16_t>(i == 0 ? 2 : 0), "N" + std::to_string(i)});
    Feed(*dialog, MembersAnswer(77, full));
    EXPECT_TRUE(Shown(dialog, 'gmTb'));
    mSent.clear();
    Code(*dialog, 'invi'); // no prompt comes up: nothing waits for an answer
    EXPECT_EQ(CountSentIds(4044), 0);

    // The word is a result code whose meaning depends on the message: 2 is "no such nation" for an
    // invitation but "full" for joining. A known code adds its reason after a colon. An unknown
    // one leaves the bare failure line for an invitation (9) and no line at all for founding (7).
    const std::pair<std::vector<uint8_t>, const char*> answers[] = {
        {NetBody(4044).U32(0).Get(), "Sent"},
        {NetBody(4044).U32(2).Get(), "Invite failed: no such nation"},
        {NetBody(4044).U32(9).Get(), "Invite failed"},
        {NetBody(4040).U32(3).Get(), "Not founded: too poor"},
        {NetBody(4041).U32(2).Get(), "Gui.Guilds.Join Guild Failed: full"},
        {NetBody(4040).U32(7).Get(), nullptr},
        {NetBody(4036).Get(), nullptr}, // the end of a trade, not a guild change
    };
    for (const auto& [body, line] : answers)
    {
        mChat->mLines.clear();
        mSent.clear();
        Feed(*dialog, body);
        if (line == nullptr)
            EXPECT_TRUE(mChat->mLines.empty());
        else
            EXPECT_EQ(mChat->mLines, std::vector<std::u16string>{std::u16string(line, line + std::strlen(line))});
        // None of these answers makes the dialog ask for the guild again.
        EXPECT_EQ(CountSentIds(kGuildAnswer), 0);
    }
    Feed(*dialog, NetBody(4043).Get());
    EXPECT_EQ(mHud->DialogCount(), 0u) << "leaving closes the guild";
}

TEST_F(GuildDialogTest, DecliningEveryInvitationOffersToFoundAGuild)
{
    // Gives the nation a guild name beforehand, so that finding it empty at the end proves it was
    // cleared.
    std::copy_n(u"Old", 3, mNation.mGuildName);
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The invitations and then the name prompt run modally; each step answers the screen on top.
    auto top = [&] { return dynamic_cast<WMenuScreen*>(mManager.GetCurrentScreen()); };
    std::string firstName;
    std::string secondName;
    // The call does not return while the invitations are up, so the answers to them have to come
    // from later steps of the script.
    mHarness.Do([&] { Feed(*dialog, InvitesAnswer({{501, "Wolves"}, {502, "Bears"}})); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        // The name is read before each decline, because declining replaces the shown invitation
        // with the next one on the same screen. Declining the second leaves none, which ends that
        // screen and brings up the name prompt.
        firstName = CurrentText('name');
        top()->HandleCommand(CGuildInviteDialog::kCmdDecline, nullptr);
        secondName = CurrentText('name');
        top()->HandleCommand(CGuildInviteDialog::kCmdDecline, nullptr);
    });
    mHarness.Wait(2);
    mHarness.Do([&] {
        auto* field = dynamic_cast<WEditText*>(top()->FindByID('etex'));
        ASSERT_NE(field, nullptr) << "the name prompt is up";
        field->SetTextW(u"Iron Pact");
        top()->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    });
    // The steps above run in here. The strings they fill are captured by reference and hold
    // nothing before this point.
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(secondName, "Bears");
    EXPECT_EQ(firstName, "Wolves");
    EXPECT_EQ(CountSentIds(4042), 2);
    EXPECT_EQ(CountSentIds(4041), 0);
    EXPECT_EQ(mNation.mGuildName[0], u'\0') << "the old guild name is gone";
    ASSERT_EQ(CountSentIds(4040), 1);
    // The founding request is the last message sent. Its name starts after the four-byte id and is
    // read up to its terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mSent.back().mBody.data() + 4)), "Iron Pact");
}

// Handing over the guild, removing a member and leaving ask first; only the first button sends.
TEST_F(GuildDialogTest, ConfirmedRequestsGoOutOnlyOnTheFirstButton)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The player is the master this time. Deputy is already an officer, so promoting that row
    // means handing over the guild and brings up the question.
    const std::vector<Member> guild = {{77, 1, 0, 1, 2, "Sparta"}, {20, 1, 0, 2, 1, "Deputy"}, {12, 1, 0, 8, 0, "Recruit"}};
    Feed(*dialog, MembersAnswer(77, guild));
    struct Case
    {
        int row;       // -1: none picked
        int32_t code;
        int32_t answer;
        const char* body;
        uint32_t sentId;  // 0: nothing sent
        int64_t sentWord; // -1: a body without a word
    };
    const Case cases[] = {
        {1, 'prom', WMenuScreen::kCmdAccept, "Hand Deputy the guild?", 4045, 20},
        {1, 'prom', WMenuScreen::kCmdCancel, "Hand Deputy the guild?", 0, -1},
        {2, 'remo', WMenuScreen::kCmdAccept, "Remove them?", 4047, 12},
        {2, 'remo', WMenuScreen::kCmdCancel, "Remove them?", 0, -1},
        {-1, 'leav', WMenuScreen::kCmdAccept, "Disband it?", 4043, -1}, // the master disbands
        {-1, 'leav', WMenuScreen::kCmdCancel, "Disband it?", 0, -1},
    };
    // All four requests are counted in every case, so an answer that sends the wrong one fails as
    // well as one that sends nothing.
    const uint32_t ids[] = {4043, 4045, 4046, 4047};
    for (const Case& c : cases)
    {
        mSent.clear();
        dynamic_cast<WTable*>(dialog->FindByID('tabl'))->SetSelection(-1, -1, nullptr);
        if (c.row >= 0)
            Pick(*dialog, c.row);
        // Issues the command, answers the box that comes up and returns its text, so the wording
        // is checked even when the answer is to cancel.
        EXPECT_EQ(AnswerBox([&] { Code(*dialog, c.code); }, c.answer), c.body) << c.row << " " << c.code;
        int sent = 0;
        for (const uint32_t id : ids)
            sent += CountSentIds(id);
        EXPECT_EQ(sent, c.sentId != 0 ? 1 : 0) << c.row << " " << c.code << " " << c.answer;
        if (c.sentId != 0)
        {
            EXPECT_EQ(CountSentIds(c.sentId), 1);
        }
        // Leaving carries no word after its id, so there is nothing to compare for it.
        if (c.sentWord >= 0)
        {
            EXPECT_EQ(LastWord(c.sentId), c.sentWord);
        }
    }

    // An officer leaves rather than disbands.
    Feed(*dialog, MembersAnswer(77, {{10, 1, 0, 1, 2, "Master"}, {77, 1, 0, 1, 1, "Sparta"}}));
    mSent.clear();
    // The same command and the same message serve both ranks; only the question differs with the
    // own rank.
    EXPECT_EQ(AnswerBox([&] { Code(*dialog, 'leav'); }, WMenuScreen::kCmdAccept), "Leave it?");
    EXPECT_EQ(CountSentIds(4043), 1);
}

// The chat command whispers to another picked member; inviting asks for a nation's name.
TEST_F(GuildDialogTest, ChatAndInviteUseThePickedMemberAndTheTypedName)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Feed(*dialog, MembersAnswer(77, kGuild));
    // Only another member can be whispered to: row 1 is the player and -1 leaves nothing picked,
    // so neither opens a chat input.
    const std::pair<int, const char16_t*> chats[] = {{2, u"/t Recruit "}, {1, nullptr}, {-1, nullptr}};
    for (const auto& [row, opened] : chats)
    {
        mChat->mOpenedInputs.clear();
        dynamic_cast<WTable*>(dialog->FindByID('tabl'))->SetSelection(-1, -1, nullptr);
        if (row >= 0)
            Pick(*dialog, row);
        Code(*dialog, 'chat');
        EXPECT_EQ(mChat->mOpenedInputs, opened != nullptr ? std::vector<std::u16string>{opened} : std::vector<std::u16string>{})
            << row;
    }

    auto top = [&] { return dynamic_cast<WMenuScreen*>(mManager.GetCurrentScreen()); };
    // The second round accepts the prompt with an empty name, which must send nothing. It also
    // shows that the prompt can be opened again after it was used.
    for (const bool typed : {true, false})
    {
        mSent.clear();
        mHarness.Do([&] { Code(*dialog, 'invi'); });
        mHarness.Wait(2);
        mHarness.Do([&] {
            auto* field = dynamic_cast<WEditText*>(top()->FindByID('etex'));
            ASSERT_NE(field, nullptr) << "the name prompt is up";
            field->SetTextW(typed ? u"Athens" : u"");
            top()->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
        });
        ASSERT_TRUE(mHarness.RunScript());
        ASSERT_EQ(CountSentIds(4044), typed ? 1 : 0) << typed;
        if (typed)
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(mSent.back().mBody.data() + 4)), "Athens");
        }
    }
}

TEST_F(GuildDialogTest, AnInvalidAnswerClosesTheGuildAfterItsMessage)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The box comes up while the answer is being handled, so feeding the body is itself the action
    // that AnswerBox runs.
    EXPECT_EQ(AnswerBox([&] { Feed(*dialog, NetBody(kGuildAnswer).U32(kGuildInvalid).Get()); }, WMenuScreen::kCmdAccept),
              "Broken answer");
    EXPECT_EQ(mHud->DialogCount(), 0u);
}

TEST_F(GuildDialogTest, InvitationsPageAndAcceptingJoinsTheShownGuild)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto top = [&] { return dynamic_cast<WMenuScreen*>(mManager.GetCurrentScreen()); };
    // One look at the invitation screen: the guild shown and whether the two paging buttons are
    // visible.
    struct Seen
    {
        std::string name;
        bool left;
        bool right;
    };
    std::vector<Seen> seen;
    std::string level;
    std::string inviter;
    bool prompted = false;
    // Looks up the screen on top at each call, so it must run only while the invitations are up.
    const auto look = [&] { seen.push_back({CurrentText('name'), Shown(top(), 'left'), Shown(top(), 'righ')}); };
    mHarness.Do([&] { Feed(*dialog, InvitesAnswer({{501, "Wolves"}, {502, "Bears"}, {503, "Owls"}})); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        look();
        level = CurrentText('mlev');
        inviter = CurrentText('mnam');
        // Three steps forward over three guilds try to go past the end, and one step back follows.
        // Accepting then happens on Bears, neither the first guild nor the last, so a join that
        // ignored the paging would send the wrong id.
        for (const int command : {CGuildInviteDialog::kCmdNext, CGuildInviteDialog::kCmdNext, CGuildInviteDialog::kCmdNext,
                                  CGuildInviteDialog::kCmdPrevious})
        {
            top()->HandleCommand(command, nullptr);
            look();
        }
        top()->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    });
    mHarness.Wait(2);
    mHarness.Do([&] {
        // Joining offers no guild founding; a prompt that came up anyway is closed here.
        WMenuScreen* screen = top();
        // The name prompt is recognised by its edit field. Closing it here keeps an unexpected
        // prompt from holding up the script, and the flag still makes the test fail.
        prompted = screen != nullptr && screen->FindByID('etex') != nullptr;
        if (prompted)
            screen->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    });
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    // One look before paging and one after each of the four commands. The size is asserted because
    // the loop below indexes the five expected entries by it.
    ASSERT_EQ(seen.size(), 5u);
    // The left button is hidden on the first guild and the right one on the last. The third step
    // forward stays on Owls, so the pages do not wrap round.
    const Seen expected[] = {{"Wolves", false, true}, {"Bears", true, true}, {"Owls", true, false}, {"Owls", true, false},
                             {"Bears", true, true}};
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].name, expected[i].name) << i;
        EXPECT_EQ(seen[i].left, expected[i].left) << i;
        EXPECT_EQ(seen[i].right, expected[i].right) << i;
    }
    EXPECT_EQ(level, "Level 7");
    EXPECT_EQ(inviter, "Inviter");
    EXPECT_EQ(CountSentIds(4041), 1);
    // 502 is the id of Bears, the guild shown when the invitation was accepted.
    EXPECT_EQ(LastWord(4041), 502);
    EXPECT_EQ(CountSentIds(4042), 0);
    EXPECT_EQ(CountSentIds(4040), 0);
    EXPECT_FALSE(prompted);
    EXPECT_EQ(mHud->GetTopDialog(), dialog);
}

// Offline members' texts are drawn at half their alpha; the slider scrolls a long guild.
TEST_F(GuildDialogTest, OfflineRowsFadeAndTheSliderScrollsALongGuild)
{
    CGuildDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Twenty more members make 23 rows, and each new one was last seen 60 seconds ago. Row 3 is
    // therefore the first that has only just become offline.
    std::vector<Member> members = kGuild;
    for (uint32_t i = 0; i < 20; ++i)
        members.push_back({100 + i, 1, 60, 1, 0, "M" + std::to_string(i)});
    Feed(*dialog, MembersAnswer(77, members));
    auto* table = dynamic_cast<WTable*>(dialog->FindByID('tabl'));
    // A missing box gives 0, which the alpha check below rejects, so a wrong id cannot pass as two
    // equal colours.
    const auto colour = [&](int row, int32_t id) {
        auto* group = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, row));
        auto* box = group != nullptr ? dynamic_cast<WTextBox*>(group->FindByID(id)) : nullptr;
        return box != nullptr ? *box->GetColorPointer() : 0u;
    };
    for (const int32_t id : {'natn', 'gold', 'last'})
    {
        const uint32_t online = colour(1, id);
        ASSERT_NE(online & 0xFFu, 0u) << id;
        EXPECT_EQ(colour(2, id), online) << "59 seconds is online";
        // The alpha is the lowest byte and only that is halved, rounding down: 0xFF becomes 0x7F
        // while the upper three bytes stay as they are.
        EXPECT_EQ(colour(0, id), (online & 0xFFFFFF00u) | ((online & 0xFFu) / 2)) << id;
        EXPECT_EQ(colour(3, id), colour(0, id)) << "60 seconds is offline";
    }

    EXPECT_TRUE(Shown(dialog, 'sldr'));
    auto* group = dynamic_cast<WGraphicGroup*>(dialog->FindByID('sldr'));
    auto* slider = group != nullptr ? dynamic_cast<WSlider*>(group->FindByID('scon')) : nullptr;
    auto* view = dynamic_cast<WScrollView*>(dialog->FindByID('scrv'));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(view, nullptr);
    // A maximum above zero means that the rows do not fit the view; with zero the scroll check
    // below would prove nothing.
    EXPECT_GT(slider->GetMaximum(), 0);
    slider->SetValue(slider->GetMaximum());
    // Sends the scroll message by hand after the value is set. The view then moves its content up,
    // so the offset is the slider's value with a minus sign.
    dialog->ListenToMessage(CGuildDialog::kMsgScroll, nullptr);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(slider->GetMaximum()));
}
