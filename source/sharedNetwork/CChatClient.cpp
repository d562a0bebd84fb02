/*
 * Turns chat actions into messages for the chat server and keeps the channel that typed lines go
 * to. Requests with text convert it to UTF-8, and most lay it out behind a numeric id in the
 * shared gPacketBuffer before passing it to Send; short fixed messages use a local array or
 * SendInt. Because the buffer is shared, each method clears, fills and sends it in one go. The
 * channel letter and name set by the channel methods decide how SendChatLine addresses a line. The
 * chat box supplies channel names and shows local messages, and its absence is tolerated
 * throughout.
 */
#include "source/sharedNetwork/CChatClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstring>
#include <utility>

CChatClient* gChatClient = nullptr;

namespace
{
constexpr size_t kLineClear = 393;
constexpr size_t kLineTextField = 1537;  // at most 1,536 bytes and the NUL
constexpr size_t kSocialNameField = 77;  // at most 76 bytes and the NUL
constexpr size_t kModeratorNameField = 77;

struct ChannelColour
{
    char16_t mLetter;
    uint32_t mColour;
};
constexpr ChannelColour kColours[] = {
    {u'1', ColourWord(255, 255, 255)}, {u'B', ColourWord(32, 128, 255)},  {u'C', ColourWord(255, 245, 200)},
    {u'F', ColourWord(16, 96, 255)},   {u'G', ColourWord(64, 239, 64)},   {u'H', ColourWord(0, 255, 255)},
    {u'M', ColourWord(0, 255, 255)},   {u'S', ColourWord(0, 255, 255)},   {u'I', ColourWord(255, 96, 225)},
    {u'W', ColourWord(255, 96, 225)},  {u'T', ColourWord(255, 174, 164)},
};

std::u16string Upper(std::u16string_view text)
{
    std::u16string upper(text);
    MakeUpperW(upper);
    return upper;
}

std::u16string Localized(std::string_view key)
{
    std::u16string out;
    gTextDatabase.Localize(key, out);
    return out;
}
} // namespace

CChatClient::CChatClient(std::string host) : CNetIOClient(NetClientKind::Chat, std::move(host))
{
    Connect();
    SetState(kNetStateIdle);
    SelectChannelById(u'1');
    mTrialMarker = Localized("$General.Chat.Trial");
}

CChatClient::~CChatClient() = default;

bool CChatClient::IsConnected() const
{
    return GetNode() != nullptr && GetNode()->GetConnectionCount() > 0;
}

// Letters are compared exactly, so a lower-case letter gets the white fallback.
uint32_t CChatClient::GetChannelColour(char16_t letter)
{
    for (const ChannelColour& entry : kColours)
        if (entry.mLetter == letter)
            return entry.mColour;
    return 0xFFFFFFFF;
}

void CChatClient::SetChannel(std::u16string_view name, char16_t letter)
{
    mChannelName.assign(name.substr(0, std::min(name.size(), kChannelNameMax)));
    SetChannelId(letter);
}

// Changes the letter and the entry colour but leaves mChannelName alone. SendChatLine uses that
// name for letter 'C', so a switch to another custom channel has to go through SetChannel.
void CChatClient::SetChannelId(char16_t letter)
{
    mChannelLetter = letter;
    if (gChatBox != nullptr)
        gChatBox->SetInputColour(GetChannelColour(letter));
}

void CChatClient::SelectChannelById(char16_t letter)
{
    const std::u16string name = gChatBox != nullptr ? gChatBox->GetChannelName(letter) : std::u16string();
    SetChannel(name, letter);
}

// One character is matched as a letter or digit: "2" gives 'T', "b" gives 'B', "x" gives 0.
// Anything else is compared, ignoring case, with the names the chat box gives its channels, and
// the first match in the listed order wins. Without a chat box no name can match, so a longer word
// gives 'C'.
char16_t CChatClient::SelectChannelByShortcut(std::u16string_view word) const
{
    if (word.size() == 1)
    {
        const char16_t letter = ToUpperW(word[0]);
        switch (letter)
        {
        case u'1': case u'B': case u'F': case u'G': case u'H': case u'M': case u'T': return letter;
        case u'2': return u'T';
        case u'3': return u'F';
        case u'4': return u'M';
        default: return 0;
        }
    }
    const std::u16string upper = Upper(word);
    for (const char16_t letter : {u'1', u'T', u'B', u'G', u'H', u'F', u'M'})
    {
        const std::u16string name = gChatBox != nullptr ? gChatBox->GetChannelName(letter) : std::u16string();
        // The empty test keeps an empty word from matching a channel that has no name.
        if (!name.empty() && Upper(name) == upper)
            return letter;
    }
    return u'C';
}

void CChatClient::RequestLogin()
{
    uint8_t body[kServiceLoginSize] = {};
    BuildServiceLoginFromUser(body);
    LogMessage("Request Login (Chat)\n");
    Send(body, sizeof(body));
    std::memset(body, 0, sizeof(body));
}

// Message 8 is sent only while connection 0 is open; otherwise the call just logs.
void CChatClient::Logout()
{
    if (GetNode() == nullptr || GetNode()->GetOpenConnection(0) == nullptr)
    {
        LogMessage("Error logging out chat client, problem with client node. Please report to support immediatley! "
                   "THIS IS IMPORTANT!");
        return;
    }
    SendInt(8);
}

// Picks the letter first, then sends. In custom channel "Trade", "hello" goes out as "/Trade
// hello" under 'C'; "/s hello" goes out unchanged under 'S' from whichever channel is current.
// Other slash commands keep the current letter. The idle time is reset even when the line is empty
// and nothing is sent.
void CChatClient::SendChatLine(std::u16string_view line, bool help)
{
    gIdleTime = 0.0f;
    if (line.empty())
        return;
    char16_t letter = mChannelLetter;
    std::u16string text(line);
    if (line[0] == u'/')
    {
        const size_t blank = line.find(u' ');
        // Takes the word between the slash and the first blank: in "/s hi" the blank is at 2, so
        // one character is taken. Without a blank the rest of the line is the command.
        const std::u16string command = Upper(line.substr(1, blank == std::u16string_view::npos ? line.npos : blank - 1));
        if (command == u"S" || command == u"SYSTEM")
            letter = u'S';
    }
    else if (mChannelLetter == u'C')
        text = u"/" + mChannelName + u" " + text;
    // Tested last, so help wins over both the current channel and a typed "/s".
    if (help)
        letter = u'H';

    const std::string utf8 = NetWideToUtf8(text);
    // Covers every byte that is sent, so nothing of an earlier message goes out with this one. A
    // text of n bytes sends n + 9: 10 bytes clear the minimum of 393, 1,000 bytes clear 1,009.
    const size_t cleared = std::max(kLineClear, std::min(utf8.size(), kLineTextField - 1) + 9);
    std::memset(gPacketBuffer, 0, cleared);
    BytesWriteU32(gPacketBuffer, kChatLine);
    const char16_t letterText[2] = {letter, 0};
    // The letter and its NUL fill bytes 4 and 5, byte 6 stays zero, and the text starts at byte 7.
    NetWriteUtf8(gPacketBuffer + 4, 2, std::u16string_view(letterText, 1));
    const size_t written = NetWriteUtf8(gPacketBuffer + 7, kLineTextField, std::string_view(utf8));
    Send(gPacketBuffer, static_cast<int32_t>(written + 9));
}

void CChatClient::SendNamed(uint32_t id, std::u16string_view name)
{
    const std::string utf8 = NetWideToUtf8(name);
    // The shared buffer holds the longest name a wide text of the client can carry.
    const size_t size = std::min(utf8.size(), static_cast<size_t>(kPacketBufferSize) - 6);
    // Clears exactly the id, the name and its NUL. "Bob" makes 4 + 3 + 1 = 8 bytes, and the cap on
    // size keeps the longest name inside the buffer.
    std::memset(gPacketBuffer, 0, size + 5);
    BytesWriteU32(gPacketBuffer, id);
    const size_t written = NetWriteUtf8(gPacketBuffer + 4, size + 1, std::string_view(utf8));
    Send(gPacketBuffer, static_cast<int32_t>(written + 5));
}

void CChatClient::RequestWho(std::u16string_view name)
{
    SendNamed(kChatWho, name);
}

void CChatClient::ShowLine(std::u16string_view text) const
{
    if (gChatBox != nullptr)
        gChatBox->AddSystemLine(text);
}

// The limits are checked against the lists held here and only for additions, so an entry can still
// be removed when a list is full. Sending the request does not change either list.
void CChatClient::AddSocialEntry(const char16_t* name, uint32_t action)
{
    if (name == nullptr)
        return;
    const char* limitKey = nullptr;
    size_t size = 0;
    if (action == kAddFriend && mFriends.size() >= kSocialListLimit)
    {
        limitKey = "$General.Chat.Messages.Friend List Limit";
        size = mFriends.size();
    }
    else if (action == kAddIgnore && mIgnore.size() >= kSocialListLimit)
    {
        limitKey = "$General.Chat.Messages.Ignore List Limit";
        size = mIgnore.size();
    }
    if (limitKey != nullptr)
    {
        CTextParamList params;
        params.emplace_back("number", CParamValue::FromInt(static_cast<int32_t>(size)));
        std::u16string line;
        gTextDatabase.LocalizeWithParams(limitKey, line, params);
        ShowLine(line);
        return;
    }
    uint8_t name8[kSocialNameField] = {};
    const size_t written = NetWriteUtf8(name8, sizeof(name8), std::u16string_view(name));
    // Eight bytes of id and action, the name, its NUL and four zero bytes: a four-byte name gives
    // 17.
    const size_t length = written + 13;
    std::memset(gPacketBuffer, 0, length);
    BytesWriteU32(gPacketBuffer, kChatSocial);
    BytesWriteU32(gPacketBuffer + 4, action);
    std::memcpy(gPacketBuffer + 8, name8, written);
    Send(gPacketBuffer, static_cast<int32_t>(length));
}

void CChatClient::RequestSocialList(int32_t kind)
{
    if (kind == 1)
        SendInt(kChatFriendsList);
    else if (kind == 2)
        SendInt(kChatIgnoreList);
}

void CChatClient::JoinChannel(const char16_t* name)
{
    if (name == nullptr)
        return;
    // Any spelling of "guild" by case goes to the guild request, which carries no name.
    if (Upper(name) == u"GUILD")
        JoinGuildChat();
    else
        SendNamed(kChatJoinChannel, name);
}

void CChatClient::LeaveChannel(const char16_t* name)
{
    if (name != nullptr)
        SendNamed(kChatLeaveChannel, name);
}

void CChatClient::CreateChannel(const char16_t* name)
{
    if (name != nullptr)
        SendNamed(kChatCreateChannel, name);
}

// Switches the entry line to the battle channel at once, without waiting for an answer;
// JoinGuildChat only sends its request.
void CChatClient::JoinBattleChat(int32_t battleId)
{
    LogMessage("Request - Join Battle Chat\n");
    SendIdPair(kChatJoinBattle, static_cast<uint32_t>(battleId));
    SetChannel(u"Battle", u'B');
}

void CChatClient::JoinGuildChat()
{
    LogMessage("Request - Join Guild Chat");
    SendInt(kChatJoinGuild);
}

void CChatClient::LeaveBattleChat()
{
    // Same layout as SendNamed: four bytes of id, six of name, and a last byte left zero as the
    // NUL.
    uint8_t body[11] = {};
    BytesWriteU32(body, kChatLeaveChannel);
    std::memcpy(body + 4, "Battle", 6);
    LogMessage("Request - Leave Battle Chat\n");
    Send(body, sizeof(body));
    if (gChatBox != nullptr)
        gChatBox->CloseBattleTab(0);
}

// False while no current nation is set, in which case Mute and Warn return without sending or
// showing anything.
bool CChatClient::HasModeratorLevel() const
{
    return gpCurrNationRef != nullptr && gpCurrNationRef->mLevel >= kModeratorLevel;
}

void CChatClient::Mute(std::u16string_view text)
{
    if (!HasModeratorLevel())
        return;
    const size_t dash = text.find(u'-');
    if (dash != std::u16string_view::npos)
    {
        const std::u16string number(text.substr(dash + 1));
        const int32_t time = StrToIntW(number.c_str());
        // "Bob-24" gives 86400 seconds and "Bob-30" gives 1800; another number gives 0, and no
        // mute is sent.
        const uint32_t seconds = time == 24 ? 86400 : time == 30 ? 1800 : 0;
        if (seconds != 0)
        {
            uint8_t name8[kModeratorNameField] = {};
            const size_t written = NetWriteUtf8(name8, sizeof(name8), text.substr(0, dash));
            // Twelve bytes precede the name and five zero bytes follow, its NUL among them, so
            // "Bob" makes 20. Bytes 4 to 7 stay zero.
            const size_t length = written + 17;
            std::memset(gPacketBuffer, 0, length);
            BytesWriteU32(gPacketBuffer, kChatMute);
            BytesWriteU32(gPacketBuffer + 8, seconds);
            std::memcpy(gPacketBuffer + 12, name8, written);
            Send(gPacketBuffer, static_cast<int32_t>(length));
        }
    }
    ShowLine(u"mute usage: \"/mute <nation>-<time>\" where time can be 24 or 30. 24 will mute for 24 hours. 30 "
             u"will mute for 30 minutes.");
}

// Uses the layout of Mute, with the whole text in the name's place at byte 12 and zero where Mute
// puts the seconds.
void CChatClient::Warn(std::u16string_view text)
{
    if (!HasModeratorLevel())
        return;
    uint8_t text8[kModeratorNameField] = {};
    const size_t written = NetWriteUtf8(text8, sizeof(text8), text);
    const size_t length = written + 17;
    std::memset(gPacketBuffer, 0, length);
    BytesWriteU32(gPacketBuffer, kChatWarn);
    std::memcpy(gPacketBuffer + 12, text8, written);
    Send(gPacketBuffer, static_cast<int32_t>(length));
}

void CChatClient::SendIdPair(uint32_t id, uint32_t value)
{
    // Needs no clearing, since the two writes fill all eight bytes.
    uint8_t body[8];
    BytesWriteU32(body, id);
    BytesWriteU32(body + 4, value);
    Send(body, sizeof(body));
}
