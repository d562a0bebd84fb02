/*
 * Routes chat between logged-in slots and residents, which have no connection of their own.
 * Joining and leaving edit a set of channel keys kept per slot, and Relay compares those keys to
 * choose who receives a line. A line that begins with "/w " leaves that path for Whisper, which
 * picks the name out of the text first. Friends and ignore lists are kept per nation id instead,
 * so they do not depend on the slot a nation logs in on.
 */
#include "tests/kit/FakeChatServer.h"

#include "source/sharedNetwork/CChatClient.h"
#include "tests/kit/NetBody.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace
{
std::string Upper(std::string text)
{
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The channel key a line goes to: the letter for public channels, else the letter and its name.
std::string ChannelKey(char letter, const std::string& name)
{
    // Joining, leaving and relaying must all build keys here, or the sets would not match: 'C'
    // with "Trade" gives "CTRADE", 'B' with "12" gives "B12".
    return std::string(1, letter) + Upper(name);
}
} // namespace

void FakeChatServer::OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": ";
    switch (id)
    {
    case 8: Log(from + "logout"); break;
    case kChatLine: Relay(slot, account, body); break;
    case kChatWho: Who(slot, body); break;
    case kChatSocial: Social(slot, account, body); break;
    case kChatFriendsList:
    case kChatIgnoreList: SendLists(slot, account, id); break;
    case kChatJoinChannel:
    case kChatCreateChannel:
        // Joining and creating are the same here: a channel exists as long as some slot holds its
        // key. A body without a readable name changes nothing.
        if (const auto name = ReadText(body, 4))
        {
            Log(from + "joins channel \"" + *name + "\"");
            mChannels[slot].insert(ChannelKey('C', *name));
        }
        break;
    case kChatLeaveChannel:
        if (const auto name = ReadText(body, 4))
        {
            mChannels[slot].erase(ChannelKey('C', *name));
            // Battle channels are keyed by number, so the erase above cannot find them by this
            // name; leaving "Battle" drops all the slot's 'B' keys.
            if (*name == "Battle")
                std::erase_if(mChannels[slot], [](const std::string& key) { return key[0] == 'B'; });
        }
        break;
    case kChatJoinBattle:
        Log(from + "joins battle chat " + std::to_string(ReadU32(body, 4)));
        mChannels[slot].insert(ChannelKey('B', std::to_string(ReadU32(body, 4))));
        break;
    default: Log(from + "request " + std::to_string(id) + " (" + std::to_string(body.size()) + " bytes): not answered"); break;
    }
}

void FakeChatServer::AddResident(const std::string& name, uint8_t faction)
{
    mResidents[name] = faction;
}

void FakeChatServer::AddFriend(uint32_t nationId, const std::string& name)
{
    const auto resident = FindResident(name);
    // The faction is looked up now and stored, so a resident has to be added before it is
    // befriended here to show as online.
    mLists[nationId].mFriends[name] = resident != mResidents.end() ? resident->second : 0;
}

void FakeChatServer::SayAs(const std::string& name, char letter, const std::string& text)
{
    for (const int32_t slot : GetLoggedInSlots())
        SendLine(slot, letter, name, text);
}

std::map<std::string, uint8_t>::const_iterator FakeChatServer::FindResident(const std::string& name) const
{
    // The map's own lookup is case-sensitive, so this compares the names one by one in upper case.
    return std::find_if(mResidents.begin(), mResidents.end(),
                        [&](const auto& resident) { return Upper(resident.first) == Upper(name); });
}

void FakeChatServer::SendLine(int32_t slot, char letter, const std::string& sender, const std::string& text)
{
    Send(slot, NetBody(kChatLine).U8(static_cast<uint8_t>(letter)).U8(0).U8(0).Text(sender).Text(text));
}

// Writes outSlot only on a match; when the result is null it keeps the caller's value.
const ServiceAccount* FakeChatServer::FindByName(const std::string& name, int32_t* outSlot)
{
    for (const int32_t slot : GetLoggedInSlots())
    {
        const ServiceAccount* const account = FindAccount(slot);
        if (account != nullptr && Upper(account->mNationName) == Upper(name))
        {
            *outSlot = slot;
            return account;
        }
    }
    return nullptr;
}

void FakeChatServer::Relay(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    const std::optional<std::string> text = ReadText(body, 7);
    // The letter is at offset 4 and the text at 7. The size is tested before body[4] is read
    // below.
    if (body.size() < 7 || !text)
    {
        Log("slot " + std::to_string(slot) + ": malformed line of " + std::to_string(body.size()) + " bytes");
        return;
    }
    const char letter = static_cast<char>(body[4]);
    if (text->rfind("/w ", 0) == 0)
    {
        Whisper(slot, account, text->substr(3));
        return;
    }
    std::string key(1, letter);
    std::string relayed = *text;
    if (letter == 'C')
    {
        // "/<channel> <text>": the channel's members get the text.
        const size_t blank = text->find(' ');
        // "/Trade hello" gives the key "CTRADE" and relays "hello"; "/Trade" alone relays an empty
        // text.
        key = ChannelKey('C', text->substr(1, blank == std::string::npos ? std::string::npos : blank - 1));
        relayed = blank == std::string::npos ? std::string() : text->substr(blank + 1);
    }
    const bool everyone = letter != 'C' && letter != 'B' && letter != 'G';
    // The sender's slot is in this loop too, so it gets its own line back under the same test as
    // the others.
    for (const int32_t other : GetLoggedInSlots())
    {
        // A battle line does not name its battle, so the receiver must share a 'B' key with the
        // sender: from a slot in battle 12 it reaches those holding "B12", not those with only
        // "B13".
        const bool member = letter == 'B' ? std::any_of(mChannels[other].begin(), mChannels[other].end(),
                                                         [&](const std::string& k) {
                                                             return k[0] == 'B' && mChannels[slot].count(k) != 0;
                                                         })
                                          : mChannels[other].count(key) != 0;
        if (everyone || member)
            SendLine(other, letter, account.mNationName, relayed);
    }
}

void FakeChatServer::Whisper(int32_t slot, const ServiceAccount& account, const std::string& text)
{
    // Names may hold blanks: the longest known name the text begins with, else its first word.
    const std::string upper = Upper(text);
    // Residents and logged-in nations go into one list, so that the longest match is found across
    // both.
    std::vector<std::string> known;
    for (const auto& [name, faction] : mResidents)
        known.push_back(name);
    for (const int32_t other : GetLoggedInSlots())
        if (const ServiceAccount* nation = FindAccount(other))
            known.push_back(nation->mNationName);
    std::string name = text.substr(0, text.find(' '));
    for (const std::string& candidate : known)
    {
        // With "Red Fox" known, "Red Fox hello" first gives the name "Red"; the candidate is
        // longer, the text begins with it and a blank follows, so the name becomes "Red Fox". The
        // blank test keeps "Red Foxes" from matching.
        const std::string wanted = Upper(candidate);
        if (candidate.size() > name.size() && upper.rfind(wanted, 0) == 0 &&
            (upper.size() == wanted.size() || upper[wanted.size()] == ' '))
            name = text.substr(0, candidate.size());
    }
    const std::string said = name.size() < text.size() ? text.substr(name.size() + 1) : std::string();
    const auto found = FindResident(name);
    const std::string resident = found != mResidents.end() ? found->first : std::string();
    // Residents are tried before logged-in nations, so a resident wins when both have the name.
    // The whispered text goes back to the sender's slot as the resident's own line.
    if (!resident.empty())
    {
        Log("slot " + std::to_string(slot) + ": whispers to " + resident);
        SendLine(slot, 'W', resident, said);
        return;
    }
    int32_t target = -1;
    if (FindByName(name, &target) == nullptr)
    {
        SendLine(slot, 'E', "", "No nation " + name + " is logged in.");
        return;
    }
    SendLine(target, 'W', account.mNationName, said);
}

void FakeChatServer::Social(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    const uint32_t action = ReadU32(body, 4);
    const std::optional<std::string> name = ReadText(body, 8);
    if (!name)
        return;
    Lists& lists = mLists[account.mNationId];
    // Stays equal to the action on success; a failure replaces it: 6 not in the list, 7 already a
    // friend, 8 already ignored. The test after the answer uses this to tell whether the list
    // changed.
    uint32_t code = action;
    switch (action)
    {
    case CChatClient::kAddFriend:
        if (lists.mFriends.count(*name) != 0)
            code = 7;
        else
        {
            // A logged-in nation's faction comes first, then a resident's, else 0 for offline. The
            // friend is added in all three cases.
            int32_t other = -1;
            const ServiceAccount* const friendAccount = FindByName(*name, &other);
            const auto resident = FindResident(*name);
            lists.mFriends[*name] = friendAccount != nullptr ? static_cast<uint8_t>(friendAccount->mFaction)
                                    : resident != mResidents.end() ? resident->second
                                                                   : 0;
        }
        break;
    case CChatClient::kRemoveFriend: code = lists.mFriends.erase(*name) != 0 ? action : 6; break;
    case CChatClient::kAddIgnore: code = lists.mIgnore.insert(*name).second ? action : 8; break;
    case CChatClient::kRemoveIgnore: code = lists.mIgnore.erase(*name) != 0 ? action : 6; break;
    default: return;
    }
    Send(slot, NetBody(kChatSocial).U32(code).Text(*name));
    // A changed list goes out whole.
    if (code == action)
        SendLists(slot, account, action <= CChatClient::kRemoveFriend ? kChatFriendsList : kChatIgnoreList);
}

void FakeChatServer::SendLists(int32_t slot, const ServiceAccount& account, uint32_t which)
{
    // A nation without lists gets empty ones here, so the reply is then a count of 0.
    const Lists& lists = mLists[account.mNationId];
    NetBody reply(which);
    if (which == kChatFriendsList)
    {
        reply.U16(static_cast<uint16_t>(lists.mFriends.size()));
        for (const auto& [name, faction] : lists.mFriends)
            reply.Text(name).U8(faction).U8(0);
    }
    else
    {
        reply.U16(static_cast<uint16_t>(lists.mIgnore.size()));
        for (const std::string& name : lists.mIgnore)
            reply.Text(name);
    }
    Send(slot, reply);
}

void FakeChatServer::Who(int32_t slot, std::span<const uint8_t> body)
{
    // A request without a readable name leaves the filter empty, which matches every nation.
    const std::string wanted = Upper(ReadText(body, 4).value_or(""));
    std::string text;
    uint16_t count = 0;
    for (const int32_t other : GetLoggedInSlots())
    {
        const ServiceAccount* const account = FindAccount(other);
        if (account == nullptr || (!wanted.empty() && Upper(account->mNationName).find(wanted) == std::string::npos))
            continue;
        if (count++ != 0)
            text += '+';
        // Each entry is name#level#faction, the faction number turned into a bit: 3 becomes 1 << 2
        // = 4. The clamp keeps the shift between 0 and 5, so 0 is sent as 1.
        text += account->mNationName + "#" + std::to_string(account->mLevel) + "#" +
                std::to_string(1 << (std::clamp(account->mFaction, 1, 6) - 1));
        if (count == CChatClient::kWhoLimit)
            break;
    }
    for (const auto& [name, faction] : mResidents)
    {
        // The count runs on from the loop above, so residents fill only the places that logged-in
        // nations left under the limit.
        if (count == CChatClient::kWhoLimit || (!wanted.empty() && Upper(name).find(wanted) == std::string::npos))
            continue;
        if (count++ != 0)
            text += '+';
        text += name + "#10#" + std::to_string(1 << (std::clamp<int>(faction, 1, 6) - 1));
    }
    Send(slot, NetBody(kChatWho).U16(count).Text(text));
}
