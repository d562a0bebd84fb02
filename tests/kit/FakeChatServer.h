#pragma once
// A fake chat server: relays each line to the logged-in clients in the same channel (public
// letters reach everyone, a custom channel its members, a battle channel the battle's members),
// whispers "/w <nation> <text>" to that nation, keeps each nation's friends and ignore lists (a
// changed list is sent again after the answer) and
// answers "who" with the nations logged in. Resident nations are online without a client: who
// lists them, friends lists show them online, and each whispers back what it is whispered.
#include "tests/kit/FakeServiceServer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

class FakeChatServer final : public FakeServiceServer
{
public:
    // Login replies: 0 accepted, 1 refused.
    explicit FakeChatServer(uint16_t port = 0) : FakeServiceServer(port, "chat", 0, 1) {}

    void AddResident(const std::string& name, uint8_t faction);
    // Puts `name` in the nation's friends list.
    void AddFriend(uint32_t nationId, const std::string& name);
    // A line of a resident on a public channel (its letter), to every client logged in: another
    // player speaking.
    void SayAs(const std::string& name, char letter, const std::string& text);

protected:
    void OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body) override;

private:
    struct Lists
    {
        std::map<std::string, uint8_t> mFriends; // name -> faction number (0 offline)
        std::set<std::string> mIgnore;
    };

    void Relay(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    void Whisper(int32_t slot, const ServiceAccount& account, const std::string& text);
    void SendLine(int32_t slot, char letter, const std::string& sender, const std::string& text);
    void Social(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    void SendLists(int32_t slot, const ServiceAccount& account, uint32_t which);
    void Who(int32_t slot, std::span<const uint8_t> body);
    const ServiceAccount* FindByName(const std::string& name, int32_t* outSlot);
    // The resident of that name in any case; end() when none.
    std::map<std::string, uint8_t>::const_iterator FindResident(const std::string& name) const;

    std::map<int32_t, std::set<std::string>> mChannels; // by slot: custom and battle channels
    std::map<uint32_t, Lists> mLists;                   // by nation id
    std::map<std::string, uint8_t> mResidents;          // name -> faction number
};
