/*
 * Turns one chat server message body into chat box lines, login state or the client's friend and
 * ignore lists. HandlePacket reads the id from the first four bytes and picks a handler, which
 * reads the rest from offset 4. A handler checks the parts it needs before it changes anything, so
 * a body that ends too early is logged and leaves the old state standing. The ignore list stored
 * by one message decides in IsIgnored which later chat lines are dropped, and a shown line may set
 * the name that a reply goes to.
 */
#include "source/sharedNetwork/CChatClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/NetPacketReader.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <memory>
#include <vector>

namespace
{
constexpr size_t kSocialNameChars = 20;

// Only logs: the caller must still return, or skip its work, before it changes any state.
void Refuse(uint32_t id, int32_t length, const char* why)
{
    LogMessage("Chat client refused packet %u (%d bytes): %s\n", id, length, why);
}

// Works on its own copy. Names pass through here both when the ignore list is stored and when a
// sender is looked up, which makes the match independent of case.
std::u16string Upper(std::u16string text)
{
    MakeUpperW(text);
    return text;
}

// The faction names of the who lines, by faction number.
const char* FactionKey(int32_t faction)
{
    // The numbers are single bits, not positions, so 3 or 0 has no name; the null result tells
    // HandleWho to leave the faction out.
    switch (faction)
    {
    case 1: return "$General.Common.Light";
    case 2: return "$General.Common.Nature";
    case 4: return "$General.Common.Magic";
    case 8: return "$General.Common.War";
    case 16: return "$General.Common.Machines";
    case 32: return "$General.Common.Undead";
    default: return nullptr;
    }
}

// The parts are views into the given text, which must outlive them. Empty parts are kept and there
// is at least one part even for an empty text, so callers may read element 0 unchecked. "a##b"
// split at # gives "a", "" and "b".
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    while (start <= text.size())
    {
        // With no separator left, find returns npos and the minimum turns it into the text's end;
        // start then becomes size + 1, which ends the loop.
        const size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
} // namespace

void CChatClient::HandlePacket(const uint8_t* body, int32_t length)
{
    // The id takes four bytes, so anything shorter cannot even be dispatched.
    if (body == nullptr || length < 4)
    {
        LogMessage("Chat client refused a packet of %d bytes\n", length);
        return;
    }
    const uint32_t id = BytesReadU32(body);
    // The poll has reset gIdleTime already.
    if (id != PACKET_ID_PING && id != PACKET_ID_PONG)
        LogMessage("Incoming: %u\n", id);
    switch (id)
    {
    case 0:
        LogMessage("Login Accepted (Chat)\n");
        SetState(kNetStateLoggedIn);
        break;
    case 1:
    case 2:
        LogMessage("Error: Login Rejected (Chat)\n");
        break;
    case PACKET_ID_PING: AnswerPing(); break;
    case PACKET_ID_PONG: break;
    case PACKET_ID_LOGIN_REQUEST:
    {
        // This form of the login answer carries its result behind the id: 0 accepts, 1 and 2
        // reject, and other codes change nothing.
        NetPacketReader in(body, length, 4);
        const uint32_t code = in.ReadU32();
        if (!in.IsOk())
            Refuse(id, length, "too short");
        else if (code == 0)
        {
            LogMessage("Login Accepted (Chat)\n");
            SetState(kNetStateLoggedIn);
        }
        else if (code == 1 || code == 2)
            LogMessage("Error: Login Rejected (Chat)\n");
        break;
    }
    case kChatLine: HandleLine(body, length); break;
    case kChatWho: HandleWho(body, length); break;
    case kChatSocial: HandleSocialResult(body, length); break;
    case kChatFriendsList: HandleFriends(body, length); break;
    case kChatIgnoreList: HandleIgnoreList(body, length); break;
    default: LogUnknownPacket(id); break;
    }
}

bool CChatClient::IsIgnored(const std::u16string& sender) const
{
    // mIgnore holds upper-case names, so the sender must be raised the same way before the lookup.
    if (mIgnore.count(Upper(sender)) != 0)
        return true;
    // A marker that resolved to nothing would be found in every name.
    const size_t marker = mTrialMarker.empty() ? std::u16string::npos : sender.find(mTrialMarker);
    if (marker == std::u16string::npos)
        return false;
    if (mIgnoreTrial != nullptr && *mIgnoreTrial)
        return true;
    // Looks up the part in front of the marker: if the marker starts at index 5, the first five
    // characters are compared, so ignoring the plain name also covers its marked form.
    return mIgnore.count(Upper(sender.substr(0, marker))) != 0;
}

void CChatClient::HandleLine(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint8_t letter = in.ReadU8();
    in.Skip(2);
    std::string sender;
    std::string text;
    // The whole body length is given as the limit for each text, so the end of the body is what
    // stops an unterminated one.
    if (!in.ReadTerminated(sender, static_cast<size_t>(length)) || !in.ReadTerminated(text, static_cast<size_t>(length)))
    {
        Refuse(kChatLine, length, "sender or text past the body");
        return;
    }
    if (gChatBox == nullptr)
        return;
    auto message = std::make_unique<ChatMessage>();
    message->mChannel = letter;
    message->mSender = NetUtf8ToWide(sender);
    // On channel E a text that starts with $ is a key into the text database; on other channels it
    // is shown as it came.
    if (letter == 'E' && !text.empty() && text[0] == '$')
        gTextDatabase.Localize(text, message->mText);
    else
        message->mText = NetUtf8ToWide(text);
    if (IsIgnored(message->mSender))
        return;
    // Copied first because the message is moved into the chat box on the next line.
    const std::u16string senderName = message->mSender;
    gChatBox->AddChatMessage(std::move(message));
    // Reached only by senders who passed IsIgnored, so an ignored one cannot become the reply
    // target.
    if (letter == 'W' || letter == 'I')
        mReplyName = senderName;
}

void CChatClient::HandleWho(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint16_t count = in.ReadU16();
    if (!in.IsOk())
    {
        Refuse(kChatWho, length, "too short");
        return;
    }
    if (gChatBox == nullptr)
        return;
    // The entries and fields below are views into this string, so it has to stay alive and
    // unchanged through the loop.
    const std::u16string text = NetUtf8ToWide(in.PeekTextToEnd());
    std::u16string levelWord;
    gTextDatabase.Localize("$General.Common.Level", levelWord);
    for (const std::u16string_view entry : Split(text, u'+'))
    {
        if (entry.empty())
            continue;
        // Fields are name, level and faction number, and missing ones count as empty. "Ann#12#8"
        // becomes "Ann - ", the level word, "12" and the text for faction 8.
        const std::vector<std::u16string_view> fields = Split(entry, u'#');
        const std::u16string level = fields.size() > 1 ? std::u16string(fields[1]) : std::u16string();
        std::u16string line = std::u16string(fields[0]) + u" - " + levelWord + u" " + level + u" ";
        const std::u16string factionNumber = fields.size() > 2 ? std::u16string(fields[2]) : std::u16string();
        if (const char* key = FactionKey(factionNumber.empty() ? 0 : StrToIntW(factionNumber.c_str())))
        {
            std::u16string faction;
            gTextDatabase.Localize(key, faction);
            line += faction;
        }
        gChatBox->AddSystemLine(line);
        // Adding a line can end with the chat box gone, so the global is tested again before each
        // further use.
        if (gChatBox == nullptr)
            return;
    }
    CTextParamList params;
    // This is the count sent by the server, not the number of entries listed above.
    params.emplace_back("number", CParamValue::FromInt(count));
    params.emplace_back("limit", CParamValue::FromInt(kWhoLimit));
    std::u16string results;
    gTextDatabase.LocalizeWithParams("$General.Chat.Who Results", results, params);
    gChatBox->AddSystemLine(results);
}

void CChatClient::HandleSocialResult(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint32_t code = in.ReadU32();
    if (!in.IsOk())
    {
        Refuse(kChatSocial, length, "too short");
        return;
    }
    std::u16string name = NetUtf8ToWide(in.PeekTextToEnd());
    if (name.size() > kSocialNameChars)
        name.resize(kSocialNameChars);
    const char16_t* format = nullptr;
    switch (code)
    {
    case 2: format = u"%s added to friends list."; break;
    case 3: format = u"%s removed from friends list."; break;
    case 4: format = u"%s added to ignore list."; break;
    case 5: format = u"%s removed from ignore list."; break;
    case 6:
    // Codes 6 and 9 share one text; a code outside 2 to 9 shows nothing.
    case 9: format = u"Error: User %s does not exist or is not found."; break;
    case 7: format = u"%s is already on your friends list."; break;
    case 8: format = u"%s is already on your ignore list"; break;
    default: return;
    }
    ShowLine(FormatWideText(format, name.c_str()));
}

void CChatClient::HandleFriends(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint16_t count = in.ReadU16();
    // Filled aside and moved in at the end, so a list cut short keeps the previous friends. A
    // count of 0 empties the list, and a repeated name keeps its last entry.
    std::map<std::u16string, ChatFriend> friends;
    // The reader's state is part of the condition, so a large count on a short body stops at the
    // first failed read.
    for (uint32_t i = 0; i < count && in.IsOk(); ++i)
    {
        std::string name;
        in.ReadTerminated(name, static_cast<size_t>(length));
        const uint8_t faction = in.ReadU8();
        const uint8_t value = in.ReadU8();
        ChatFriend entry;
        // Faction number 0 stands for a friend who is offline. Here the number is a position: 3
        // becomes bit value 4, and 8 becomes 128.
        entry.mOnline = faction != 0 ? 1 : 0;
        // The faction bit is one byte wide: numbers past 8 have no bit in it.
        entry.mFactionBit = faction >= 1 && faction <= 8 ? static_cast<uint8_t>(1u << (faction - 1)) : 0;
        entry.mValue = value;
        friends[NetUtf8ToWide(name)] = entry;
    }
    if (!in.IsOk())
    {
        Refuse(kChatFriendsList, length, "friends past the body");
        return;
    }
    mFriends = std::move(friends);
}

void CChatClient::HandleIgnoreList(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint16_t count = in.ReadU16();
    // Replaces the whole set only after every name has been read; names that differ just in case
    // collapse into one.
    std::set<std::u16string> ignore;
    for (uint32_t i = 0; i < count && in.IsOk(); ++i)
    {
        std::string name;
        if (in.ReadTerminated(name, static_cast<size_t>(length)))
            ignore.insert(Upper(NetUtf8ToWide(name)));
    }
    if (!in.IsOk())
    {
        Refuse(kChatIgnoreList, length, "names past the body");
        return;
    }
    mIgnore = std::move(ignore);
}
