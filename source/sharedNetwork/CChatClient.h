#pragma once
// The chat server's client: public, custom, battle and guild channels, the "who" lookup, friends
// and ignore lists and two moderator commands. Incoming lines go to the chat box (gChatBox,
// ClientSeams.h); without one they are dropped. The chat box creates, polls and deletes the client.
// Main thread only.
//
// Names are stored and compared upper-cased by one locale-independent rule (MakeUpperW). Every
// reply is checked against its body first: a short one, or one whose counts or texts run past it,
// is refused whole with a log line.
#include "source/sharedNetwork/CNetIOClient.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

constexpr uint32_t kChatLine = 3000;
constexpr uint32_t kChatWho = 3001;
constexpr uint32_t kChatSocial = 3002;
constexpr uint32_t kChatFriendsList = 3003;
constexpr uint32_t kChatIgnoreList = 3004;
constexpr uint32_t kChatJoinChannel = 3005;
constexpr uint32_t kChatLeaveChannel = 3006;
constexpr uint32_t kChatCreateChannel = 3007;
constexpr uint32_t kChatJoinBattle = 3008;
constexpr uint32_t kChatJoinGuild = 3009;
constexpr uint32_t kChatMute = 3010;
constexpr uint32_t kChatWarn = 3011;

struct ChatFriend
{
    uint8_t mOnline = 0;
    uint8_t mFactionBit = 0; // 1 << (faction number - 1); 0 offline or beyond the field
    uint8_t mValue = 0;
};

class CChatClient final : public CNetIOClient
{
public:
    static constexpr size_t kChannelNameMax = 128;   // wide characters
    static constexpr size_t kSocialListLimit = 50;
    static constexpr int32_t kModeratorLevel = 50;
    static constexpr int32_t kWhoLimit = 25;

    // The social actions of AddSocialEntry.
    static constexpr uint32_t kAddFriend = 2;
    static constexpr uint32_t kRemoveFriend = 3;
    static constexpr uint32_t kAddIgnore = 4;
    static constexpr uint32_t kRemoveIgnore = 5;

    // Connects at once to host (the settings' chat server); state 0 after; channel '1'.
    explicit CChatClient(std::string host);
    ~CChatClient() override;

    // The node has at least one connection.
    bool IsConnected() const;

    // The entry line's colour of a channel letter: white outside the table.
    static uint32_t GetChannelColour(char16_t letter);

    void SetChannel(std::u16string_view name, char16_t letter);
    void SetChannelId(char16_t letter);
    void SelectChannelById(char16_t letter);
    // The letter a typed word stands for (0 for an unknown single character, 'C' for an unknown
    // name); changes nothing.
    char16_t SelectChannelByShortcut(std::u16string_view word) const;

    void RequestLogin();
    void Logout();
    void SendChatLine(std::u16string_view line, bool help);
    void RequestWho(std::u16string_view name);
    // Nothing for a null name; an addition to a full list is refused with a chat box line.
    void AddSocialEntry(const char16_t* name, uint32_t action);
    // 1 friends, 2 ignore list; other kinds send nothing.
    void RequestSocialList(int32_t kind);
    void JoinChannel(const char16_t* name);
    void LeaveChannel(const char16_t* name);
    void CreateChannel(const char16_t* name);
    void JoinBattleChat(int32_t battleId);
    void JoinGuildChat();
    void LeaveBattleChat();
    // "<nation>-<time>", time 24 (hours) or 30 (minutes); level 50 and above only.
    void Mute(std::u16string_view text);
    void Warn(std::u16string_view text);
    void SendIdPair(uint32_t id, uint32_t value);

    // The IgnoreTrialAccounts setting, read at each line (null: off).
    void SetIgnoreTrialSetting(const bool* setting) { mIgnoreTrial = setting; }
    void SetOwnNationName(const char16_t* name) { mOwnName = name; }

    const std::u16string& GetChannelName() const { return mChannelName; }
    char16_t GetChannelLetter() const { return mChannelLetter; }
    const std::u16string& GetReplyName() const { return mReplyName; }
    const std::set<std::u16string>& GetIgnoreList() const { return mIgnore; }
    const std::map<std::u16string, ChatFriend>& GetFriends() const { return mFriends; }
    const std::u16string& GetTrialMarker() const { return mTrialMarker; }

    // Public so that tests and fuzzers reach the dispatcher without a connection.
    void HandlePacket(const uint8_t* body, int32_t length) override;

private:
    // id, the name as UTF-8 and its NUL: name bytes + 5.
    void SendNamed(uint32_t id, std::u16string_view name);
    void ShowLine(std::u16string_view text) const;
    bool HasModeratorLevel() const;
    void HandleLine(const uint8_t* body, int32_t length);
    void HandleWho(const uint8_t* body, int32_t length);
    void HandleSocialResult(const uint8_t* body, int32_t length);
    void HandleFriends(const uint8_t* body, int32_t length);
    void HandleIgnoreList(const uint8_t* body, int32_t length);
    bool IsIgnored(const std::u16string& sender) const;

    std::u16string mChannelName;       // at most kChannelNameMax characters
    char16_t mChannelLetter = u'1';
    int32_t mValue = 0;
    std::u16string mReplyName;         // sender of the last whisper
    const char16_t* mOwnName = nullptr; // the chat box's; not owned
    const bool* mIgnoreTrial = nullptr; // the settings'; not owned
    std::set<std::u16string> mIgnore;  // upper-case
    std::map<std::u16string, ChatFriend> mFriends;
    std::u16string mTrialMarker;
};

extern CChatClient* gChatClient;
