/*
 * Drives a chat client over a scripted connection, with no real network. Requests are checked by
 * comparing the last packet sent, byte for byte, with one built by NetBody; replies are handed in
 * as raw packet bodies, and their effect is read from the client's getters, the recording chat box
 * or the log. The client works through the globals for user, nation and chat client, so the
 * fixture sets these before each test and clears them afterwards. Within a test, steps share one
 * client, so channel, level and lists carry over from step to step.
 */
#include "source/sharedNetwork/CChatClient.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tests/kit/TestFiles.h"
#include "tests/sharedNetwork/RecordingSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Half a second has an exact binary value, so 60 steps add up to 30 s with no rounding; the
// keep-alive test depends on that to land exactly on its limits.
constexpr float kFrame = 0.5f;

// The connection is owned by the client's node but records into mSent, which is declared after
// mClient and would be destroyed first. TearDown therefore resets the client itself instead of
// leaving it to the members' destruction.
class ChatFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        // Four different words, so a login that sends them shifted or swapped shows up. The third
        // is long enough to be searched for in the log as decimal digits, where 1, 2 or 4 would
        // match unrelated text.
        const uint32_t cookie[4] = {1, 2, 2718281828u, 4};
        std::memcpy(mUser.mCookie, cookie, sizeof(cookie));
        gUserInfo = &mUser;
        mNation.ClearRecord();
        mNation.mUIDcode = 4321;
        // 50 is the lowest level tested at which muting and warning go out; MuteAndLevels drops it
        // to 49 to see both stop.
        mNation.mLevel = 50;
        gpCurrNationRef = &mNation;
        mBox = std::make_unique<RecordingChatBox>();
        mClient = std::make_unique<CChatClient>("");
        auto connection = std::make_unique<ScriptedNetCon>(mSent);
        mCon = connection.get();
        mClient->GetNode()->AddConnection(std::move(connection));
        gChatClient = mClient.get();
    }
    void TearDown() override
    {
        // The global goes first, so it never points at a freed client.
        gChatClient = nullptr;
        mClient.reset();
        mBox.reset();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        WNetShutDown();
    }
    void Deliver(const std::vector<uint8_t>& body) { DeliverExact(*mClient, body); }
    // Gives an empty body when nothing was sent, so a comparison fails cleanly instead of calling
    // back() on an empty vector. Code that reads at an offset into the result needs a packet to
    // have been sent.
    std::vector<uint8_t> LastSent() const { return mSent.empty() ? std::vector<uint8_t>{} : mSent.back().mBody; }
    // A chat line 3000 as the server relays it.
    static std::vector<uint8_t> Line(char letter, const std::string& sender, const std::string& text)
    {
        // A relayed line carries the sender before the text, while an outgoing one has the text
        // and then a zero byte. Text() ends each string with a zero.
        return NetBody(3000).U8(static_cast<uint8_t>(letter)).U8(0).U8(0).Text(sender).Text(text);
    }

    UserInfo mUser;
    NationInfo mNation;
    std::unique_ptr<RecordingChatBox> mBox;
    std::unique_ptr<CChatClient> mClient;
    std::vector<ScriptedSent> mSent;
    ScriptedNetCon* mCon = nullptr;
};
} // namespace

TEST_F(ChatFixture, RequestBytes)
{
    mClient->RequestLogin();
    const std::vector<uint8_t> login = LastSent();
    // The size is asserted before the reads below, which would otherwise run past a short body.
    ASSERT_EQ(login.size(), 32u);
    // The body opens with its four-byte id and the cookie follows, so cookie word 2 sits at 4 + 2
    // * 4 = 12.
    EXPECT_EQ(BytesReadU32(login.data() + 12), 2718281828u);
    EXPECT_EQ(BytesReadU32(login.data() + 28), 4321u);

    // The accented letter is one UTF-16 unit and goes out as the two UTF-8 bytes C3 A9.
    mClient->SendChatLine(u"hi \u00E9", false); // channel '1'
    EXPECT_EQ(LastSent(), NetBody(3000).U8('1').U8(0).U8(0).Text("hi \xC3\xA9").U8(0).Get());

    mClient->AddSocialEntry(u"Bob", CChatClient::kAddIgnore);
    EXPECT_EQ(LastSent(), NetBody(3002).U32(4).Text("Bob").Zeros(4).Get());
    mClient->RequestWho(u"Al");
    EXPECT_EQ(LastSent(), NetBody(3001).Text("Al").Get());
    // The guild word is matched in any letter case and gets a message of its own without a name.
    // It has to match as a whole: "guilds" below is an ordinary channel, sent by name.
    mClient->JoinChannel(u"gUiLd");
    EXPECT_EQ(LastSent(), NetBody(3009).Get());
    mClient->JoinChannel(u"guilds");
    EXPECT_EQ(LastSent(), NetBody(3005).Text("guilds").Get());
    mClient->LeaveBattleChat();
    EXPECT_EQ(LastSent(), NetBody(3006).Text("Battle").Get());
    EXPECT_EQ(mBox->mClosedTabs, std::vector<int32_t>{0});
    // Letter and colour change with the request itself; no reply is delivered before they are
    // checked.
    mClient->JoinBattleChat(77);
    EXPECT_EQ(LastSent(), NetBody(3008).U32(77).Get());
    EXPECT_EQ(mClient->GetChannelLetter(), u'B');
    EXPECT_EQ(mBox->mColour, ColourWord(32, 128, 255)) << "the battle channel's blue";
    mClient->Warn(u"stop");
    EXPECT_EQ(LastSent(), NetBody(3011).Zeros(8).Text("stop").Zeros(4).Get());
    EXPECT_EQ(ReadLog().find("2718281828"), std::string::npos) << "cookie logged";
}

// Which letter a typed line goes out with, and how its text is sent.
TEST_F(ChatFixture, LineLettersAndTexts)
{
    struct Case
    {
        const char* name;
        char16_t channel;
        std::u16string channelName;
        std::u16string line;
        bool help;
        char letter;
        std::string sent;
    };
    // "/s" and "/system", in any letter case, force 'S' on whatever channel is current, and the
    // command word stays in the text. Other commands keep the channel's letter. On a custom
    // channel plain text gains the channel name as a command, so "buy wood" on "trade" leaves as
    // "/trade buy wood", but "/s x" is left as typed. The help flag replaces the channel's letter
    // with 'H'.
    const Case cases[] = {
        {"plain", u'T', u"Trade", u"hello", false, 'T', "hello"},
        {"slash s on trade", u'T', u"Trade", u"/s word", false, 'S', "/s word"},
        {"slash SYSTEM", u'1', u"General", u"/SyStEm x", false, 'S', "/SyStEm x"},
        {"other command", u'1', u"General", u"/who x", false, '1', "/who x"},
        {"custom channel", u'C', u"trade", u"buy wood", false, 'C', "/trade buy wood"},
        {"custom channel command", u'C', u"trade", u"/s x", false, 'S', "/s x"},
        {"help flag", u'T', u"Trade", u"how?", true, 'H', "how?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mClient->SetChannel(c.channelName, c.channel);
        mClient->SendChatLine(c.line, c.help);
        EXPECT_EQ(LastSent(), NetBody(3000).U8(static_cast<uint8_t>(c.letter)).U8(0).U8(0).Text(c.sent).U8(0).Get());
    }
    // An empty line sends nothing at all, so the packet count must stand still.
    const size_t before = mSent.size();
    mClient->SendChatLine(u"", false);
    EXPECT_EQ(mSent.size(), before);
}

TEST_F(ChatFixture, MuteAndLevels)
{
    const std::u16string usage = u"mute usage: \"/mute <nation>-<time>\" where time can be 24 or 30. 24 will mute for 24 "
                                 u"hours. 30 will mute for 30 minutes.";
    // The number after the dash picks the duration, sent in seconds: 24 means hours, 24 * 3600 =
    // 86400, and 30 means minutes, 30 * 60 = 1800.
    mClient->Mute(u"Foo-24");
    EXPECT_EQ(LastSent(), NetBody(3010).U32(0).U32(86400).Text("Foo").Zeros(4).Get());
    ASSERT_EQ(mBox->mLines.size(), 1u);
    EXPECT_EQ(mBox->mLines[0], usage);
    mClient->Mute(u"Foo-30");
    EXPECT_EQ(BytesReadU32(LastSent().data() + 8), 1800u);
    const size_t sent = mSent.size();
    // A time other than 24 or 30, or none, sends nothing but still adds a line to the box, which
    // brings the four calls so far to four lines.
    mClient->Mute(u"Foo-12");
    mClient->Mute(u"Foo");
    EXPECT_EQ(mSent.size(), sent);
    EXPECT_EQ(mBox->mLines.size(), 4u);
    // Below level 50 both commands are silent: no packet and no line either.
    mNation.mLevel = 49;
    mClient->Mute(u"Foo-24");
    mClient->Warn(u"x");
    EXPECT_EQ(mSent.size(), sent);
    EXPECT_EQ(mBox->mLines.size(), 4u);
}

TEST_F(ChatFixture, SocialListsAndTheirLimits)
{
    NetBody friends(3003);
    // The count has to match the entries that follow: 50 from the loop and the two named ones.
    // Each entry is a name and two bytes.
    friends.U16(52);
    for (int i = 0; i < 50; ++i)
        friends.Text("f" + std::to_string(i)).U8(0).U8(0);
    // The first byte gives both the online flag and the faction bit: 3 becomes online 1 and bit 1
    // << (3 - 1) = 4. The second byte is kept as it is.
    friends.Text("Three").U8(3).U8(7).Text("Nine").U8(9).U8(0);
    Deliver(friends);
    ASSERT_EQ(mClient->GetFriends().size(), 52u);
    const ChatFriend& three = mClient->GetFriends().at(u"Three");
    EXPECT_EQ(three.mOnline, 1);
    EXPECT_EQ(three.mFactionBit, 4);
    EXPECT_EQ(three.mValue, 7);
    // Past the byte's eight bits there is no faction bit to set.
    EXPECT_EQ(mClient->GetFriends().at(u"Nine").mFactionBit, 0);

    const size_t before = mSent.size();
    // With 52 friends held, an add is stopped in the client with a message. The limit does not
    // apply to removal, which is still sent.
    mClient->AddSocialEntry(u"Another", CChatClient::kAddFriend);
    EXPECT_EQ(mSent.size(), before);
    ASSERT_EQ(mBox->mLines.size(), 1u);
    EXPECT_NE(mBox->mLines[0].find(u"Friend List Limit"), std::u16string::npos);
    mClient->AddSocialEntry(u"Another", CChatClient::kRemoveFriend);
    EXPECT_EQ(mSent.size(), before + 1);

    // Ignored names are stored in upper case, letters outside ASCII included, so that later
    // lookups need not care how a sender spells the name.
    Deliver(NetBody(3004).U16(2).Text("sp\u00e4mmer").Text("Troll"));
    EXPECT_EQ(mClient->GetIgnoreList(), (std::set<std::u16string>{u"SP\u00C4MMER", u"TROLL"}));
    Deliver(NetBody(3002).U32(2).Text("Bob"));
    Deliver(NetBody(3002).U32(9).Text("Bob"));
    Deliver(NetBody(3002).U32(10).Text("Bob"));
    // Checked from the end, because the friend limit message is already in the box.
    EXPECT_EQ(mBox->mLines.back(), u"Error: User Bob does not exist or is not found.");
    EXPECT_EQ(mBox->mLines[mBox->mLines.size() - 2], u"Bob added to friends list.");
}

TEST_F(ChatFixture, IncomingLinesFollowTheIgnoreAndTrialRules)
{
    Deliver(NetBody(3004).U16(1).Text("Troll"));
    // The ignore list holds "TROLL", so the sender is matched whatever the case, and the line
    // never reaches the box.
    Deliver(Line('T', "tRoLl", "spam"));
    EXPECT_TRUE(mBox->mMessages.empty());
    Deliver(Line('W', "Ann", "psst"));
    ASSERT_EQ(mBox->mMessages.size(), 1u);
    EXPECT_EQ(mBox->mMessages[0].mChannel, u'W');
    EXPECT_EQ(mBox->mMessages[0].mText, u"psst");
    // A 'W' line sets the name to reply to; the 'T' line from another sender further down must
    // leave it alone.
    EXPECT_EQ(mClient->GetReplyName(), u"Ann");
    Deliver(Line('T', "Cid", "hi"));
    EXPECT_EQ(mClient->GetReplyName(), u"Ann");
    // The sample texts have no trial marker: it resolves to its own path, found in no name.
    Deliver(Line('1', "General.Chat.Trial", "x"));
    EXPECT_EQ(mBox->mMessages.size(), 3u);
}

TEST_F(ChatFixture, WhoResultsAndLogin)
{
    // All results come in one string: '+' parts the entries and '#' the fields within one.
    // "Ann#12#4" gives name Ann, number 12 and faction bit 4, shown as Magic. Two entries make
    // three lines, the heading coming last.
    Deliver(NetBody(3001).U16(2).Text("Ann#12#4+Bo#3#64"));
    ASSERT_EQ(mBox->mLines.size(), 3u);
    EXPECT_EQ(mBox->mLines[0].substr(0, 6), u"Ann - ");
    EXPECT_NE(mBox->mLines[0].find(u" 12 "), std::u16string::npos);
    EXPECT_NE(mBox->mLines[0].find(u"Magic"), std::u16string::npos);
    EXPECT_NE(mBox->mLines[1].find(u" 3 "), std::u16string::npos);
    EXPECT_NE(mBox->mLines[2].find(u"Who Results"), std::u16string::npos);

    // Any login result but the zero below is tested here with 1: it is logged and leaves the
    // client logged out, yet does not stop a later 0 from logging it in.
    Deliver(NetBody(7).U32(1));
    EXPECT_FALSE(mClient->IsLoggedIn());
    EXPECT_NE(ReadLog().find("Error: Login Rejected (Chat)"), std::string::npos);
    Deliver(NetBody(7).U32(0));
    EXPECT_TRUE(mClient->IsLoggedIn());
}

TEST_F(ChatFixture, ChannelShortcutsAndColours)
{
    struct Case
    {
        std::u16string word;
        char16_t letter;
    };
    // Digits, single letters and full names in any case all select. An unknown single letter gives
    // 0, while an unknown longer word is taken as a custom channel, 'C'.
    const Case cases[] = {{u"3", u'F'}, {u"2", u'T'}, {u"4", u'M'}, {u"b", u'B'}, {u"x", 0},
                          {u"tRADE", u'T'}, {u"general", u'1'}, {u"nowhere", u'C'}};
    for (const Case& c : cases)
        EXPECT_EQ(mClient->SelectChannelByShortcut(c.word), c.letter) << std::string(c.word.begin(), c.word.end());
    mClient->SelectChannelById(u'T');
    EXPECT_EQ(mClient->GetChannelName(), u"Trade");

    // The entry line takes the channel's red, green and blue; a letter outside the table, white.
    const struct
    {
        char16_t letter;
        uint32_t colour;
    } colours[] = {{u'1', ColourWord(255, 255, 255)}, {u'B', ColourWord(32, 128, 255)}, {u'C', ColourWord(255, 245, 200)},
                   {u'F', ColourWord(16, 96, 255)},   {u'G', ColourWord(64, 239, 64)},  {u'H', ColourWord(0, 255, 255)},
                   {u'M', ColourWord(0, 255, 255)},   {u'S', ColourWord(0, 255, 255)},  {u'I', ColourWord(255, 96, 225)},
                   {u'W', ColourWord(255, 96, 225)},  {u'T', ColourWord(255, 174, 164)}, {u'Q', ColourWord(255, 255, 255)}};
    // The unknown letter comes last, after the trade colour, so white there shows that the colour
    // was really set and not left over.
    for (const auto& c : colours)
    {
        mClient->SetChannelId(c.letter);
        EXPECT_EQ(mBox->mColour, c.colour) << static_cast<char>(c.letter);
    }
}

// The chat client pings every 20 s whatever the traffic, and after 10 s of silence every 2 s; past
// 30 s of silence it reports the connection lost.
TEST_F(ChatFixture, KeepAlive)
{
    uint8_t lost = 0;
    mClient->SetLostFlag(&lost);
    for (int i = 0; i < 60; ++i)
        mClient->Update(kFrame);
    // Steps of 0.5 s pass the 2 s gap only at 2.5 s, so idle pings fall at 12.5, 15, 17.5 and so
    // on to 30, eight in all; the timed one makes nine.
    EXPECT_EQ(CountSent(mSent, {5, 0, 0, 0}), 9); // idle pings from 12.5 s to 30 s, and the timed one at 20 s
    EXPECT_EQ(lost, 0);
    // The limit is strict: at exactly 30 s the connection still counts as alive, and this step to
    // 30.5 s loses it.
    mClient->Update(kFrame);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(mClient->GetState(), kNetStateLost);
}

TEST_F(ChatFixture, EveryReplyIsReadWithinItsBody)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
        bool refused;
    };
    // Each message is given once in its smallest complete form and then cut short, for instance
    // three bytes where login needs four, or a count larger than the entries present.
    const Case cases[] = {
        {"login", NetBody(7).U32(0), false},
        {"login short", NetBody(7).U16(0).U8(0), true},
        {"line", Line('1', "", ""), false},
        {"line short", NetBody(3000).U8('1').U8(0).U8(0).U8(0), true},
        {"line sender unterminated", NetBody(3000).U8('1').U8(0).U8(0).U8('a'), true},
        {"line header short", NetBody(3000).U8('1').U8(0), true},
        {"who", NetBody(3001).U16(0), false},
        {"who short", NetBody(3001).U8(0), true},
        {"social", NetBody(3002).U32(2), false},
        {"social short", NetBody(3002).U16(2).U8(0), true},
        {"friends", NetBody(3003).U16(0), false},
        {"friends short", NetBody(3003).U8(0), true},
        {"friends count raised", NetBody(3003).U16(1), true},
        {"friend without bytes", NetBody(3003).U16(1).Text("a").U8(1), true},
        {"ignore", NetBody(3004).U16(0), false},
        {"ignore short", NetBody(3004).U8(0), true},
        {"ignore count raised", NetBody(3004).U16(2).Text("a"), true},
    };
    // A friend held beforehand shows whether a refused list disturbs the old one. The accepted
    // empty list removes it, so the loop delivers it again after that case.
    Deliver(NetBody(3003).U16(1).Text("Keep").U8(1).U8(0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log keeps growing over the cases, so a refusal is seen as a rise in the count.
        const size_t before = CountOf(ReadLog(), "Chat client refused packet");
        const size_t messages = mBox->mMessages.size();
        Deliver(c.body);
        EXPECT_EQ(CountOf(ReadLog(), "Chat client refused packet") > before, c.refused);
        // A refused packet must change nothing: no chat message appears, and the friend list is
        // not emptied before the new one has been read in full.
        if (c.refused)
        {
            EXPECT_EQ(mBox->mMessages.size(), messages);
            EXPECT_EQ(mClient->GetFriends().count(u"Keep"), 1u);
        }
        else if (std::string(c.name) == "friends")
            Deliver(NetBody(3003).U16(1).Text("Keep").U8(1).U8(0));
    }
}
