/*
 * Plays a whole realm for a client: a login server and five service servers, all polled from
 * Service. Login requests reach Answer, which picks a handler by packet id; the handlers read
 * fields at fixed offsets and reply with bodies built by FakeLoginServer. An accepted login issues
 * a cookie, and the service servers check it, with the nation id, through CheckServiceLogin. Both
 * sides work from mNations, so a nation created or deleted at login is at once known or unknown to
 * the services.
 */
#include "tests/kit/TestRealm.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

namespace
{
constexpr int32_t kMaxNationsPerAccount = 6;
// The longest nation name the login client sends (UTF-8 bytes).
constexpr size_t kMaxNationName = 76;
constexpr size_t kMaxCapturedMessages = 1000;

// Low byte first: 34 12 in hex reads as 0x1234. There is no bounds check, so the caller must know
// that the body reaches at + 2.
uint16_t ReadU16(std::span<const uint8_t> body, size_t at)
{
    return static_cast<uint16_t>(body[at] | (body[at + 1] << 8));
}

uint32_t ReadU32(std::span<const uint8_t> body, size_t at)
{
    // The upper half is widened before the shift; left as a 16-bit value it would be promoted to
    // int, and 0x8000 or more shifted by 16 would not fit.
    return static_cast<uint32_t>(ReadU16(body, at)) | (static_cast<uint32_t>(ReadU16(body, at + 2)) << 16);
}

// The reverse of ReadU32. It overwrites in place and does not grow the vector, which must already
// hold at + 4 bytes.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The 100-byte nation entry of the nation list.
std::vector<uint8_t> NationEntryBytes(const TestRealm::Nation& nation)
{
    // NationEntry lays down the uid and level. The rest is filled in here: city at 8, faction at
    // 12, the pattern indexes at 14 and 15, colours from 16 to 31. Bytes 32 to 95 stay as
    // NationEntry made them.
    std::vector<uint8_t> entry = FakeLoginServer::NationEntry(nation.mUid, nation.mLevel);
    PutU32(entry, 8, nation.mCity);
    entry[12] = static_cast<uint8_t>(nation.mFaction);
    entry[13] = static_cast<uint8_t>(nation.mFaction >> 8);
    entry[14] = nation.mFlagIndex;
    entry[15] = nation.mSymbolIndex;
    // Each colour leaves low byte first, so 0x20C020FF is sent as FF 20 C0 20.
    for (int i = 0; i < 4; ++i)
        PutU32(entry, 16 + 4 * static_cast<size_t>(i), nation.mColours[i]);
    PutU32(entry, 96, nation.mQuarterHours);
    return entry;
}

std::vector<uint8_t> TextField(const std::string& text)
{
    // The bytes alone, with no terminating zero.
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

// Only the login port is chosen here; the five services are given port 0, and GetPorts tells what
// each server reports.
TestRealm::TestRealm(uint16_t port, LogSink log) : TestRealm(TestRealmPorts{port, 0, 0, 0, 0, 0}, std::move(log))
{
}

TestRealm::TestRealm(const TestRealmPorts& ports, LogSink log)
    : mServer(ports.mLogin), mLog(std::move(log)), mFinder(ports.mFinder), mChat(ports.mChat), mTrade(ports.mTrade),
      mDomain(ports.mDomain), mBattle(ports.mBattle)
{
    Nation avalon{101, 3, "Avalon"};
    avalon.mFaction = 1;
    avalon.mCity = 1001;
    avalon.mFlagIndex = 1;
    avalon.mSymbolIndex = 0;
    avalon.mColours[0] = 0xFF2020FFu; // opacity, red, green, blue in byte order: a red-and-blue flag
    avalon.mColours[1] = 0xE02020FFu;
    avalon.mColours[2] = 0x40E0E0FFu;
    avalon.mColours[3] = 0x000000FFu;
    avalon.mQuarterHours = 8;
    Nation brightmoor{102, 7, "Brightmoor"};
    brightmoor.mFaction = 8;
    brightmoor.mCity = 1007;
    brightmoor.mFlagIndex = 2;
    brightmoor.mSymbolIndex = 1;
    brightmoor.mColours[0] = 0x20C020FFu;
    brightmoor.mColours[1] = 0xF0F0F0FFu;
    brightmoor.mColours[2] = 0x2020F0FFu;
    brightmoor.mColours[3] = 0x101010FFu;
    brightmoor.mQuarterHours = 4;
    brightmoor.mLastLogin = "2026-12-1 18:30:00";
    mNations = {avalon, brightmoor};
    // This and the callbacks below capture this, so the realm must stay at one address for as long
    // as its servers run.
    mServer.SetHandler([this](FakeServer&, const FakeServerMessage& message) { Answer(message); });
    for (FakeServiceServer* server : ServiceServers())
    {
        // One check serves all five servers. It looks at the cookie and nations as they are at the
        // time of the call, not as they were at construction.
        server->SetLoginCheck([this](const uint32_t (&cookie)[4], uint32_t nationId) {
            return CheckServiceLogin(cookie, nationId);
        });
        server->SetLog([this](const std::string& line) { Log(line); });
    }
    // The item shop's purchases and sales land in the nation's domain.
    FakeTradeServer::ItemBank bank;
    // The trade server keeps no goods of its own for this: the offer's ids are copied into a
    // domain item, and the domain server decides whether the purchase goes through. Shop and
    // domain therefore agree on what a nation owns.
    bank.mBuy = [this](uint32_t nationId, const FakeTradeServer::ShopOffer& offer) {
        FakeDomainServer::Item item;
        std::copy(std::begin(offer.mIds), std::end(offer.mIds), item.mIds);
        return mDomain.BuyShopItem(nationId, item, offer.mPrice);
    };
    bank.mSell = [this](uint32_t nationId, uint32_t itemId, uint32_t price) {
        return mDomain.SellShopItem(nationId, itemId, price);
    };
    mTrade.SetItemBank(std::move(bank));
    // Must come after mNations is filled, since it reads the first two entries.
    MeetTheNeighbours();
}

void TestRealm::MeetTheNeighbours()
{
    const std::string neighbour = FakeDomainServer::kRaidableNation;
    constexpr uint8_t kNeighbourFaction = 3;
    mChat.AddResident(neighbour, kNeighbourFaction);
    // Covers the nations present at construction; one created later starts without this friend.
    for (const Nation& nation : mNations)
        mChat.AddFriend(static_cast<uint32_t>(nation.mUid), neighbour);
    const auto first = static_cast<uint32_t>(mNations[0].mUid);
    const auto second = static_cast<uint32_t>(mNations[1].mUid);
    // The callback outlives this call, so it keeps copies of the two uids and the neighbour's
    // name. References into mNations would dangle once a nation is added or erased.
    mDomain.SetNationStart([=](uint32_t nationId, FakeDomainServer::Nation& nation) {
        using Domain = FakeDomainServer;
        if (nationId == first)
        {
            nation.mGuild = kGuildName;
            nation.mGuildMembers = {Domain::GuildMember{kNeighbourId, neighbour, 1, 4, 0},
                                    Domain::GuildMember{kNeighbourId + 1, "Old Guard", 0, 2, 2 * 86400}};
        }
        else if (nationId == second)
            nation.mGuildInvites = {Domain::GuildInvite{kNeighbourId, kGuildName, neighbour}};
        // Outside the branches above: each nation the callback runs for gets this mail, while the
        // guild is for the first nation and the invitation for the second.
        Domain::Mail spoils{.mSender = neighbour, .mSubject = "Spoils of the border",
                            .mBody = "Fifty gold and a card for your army."};
        spoils.mAttachments = {50, 0, 0, 0, 0, 1, 1, 0, 0};
        nation.mMails.push_back(spoils);
    });
}

TestRealmPorts TestRealm::GetPorts() const
{
    // The order must match the fields of TestRealmPorts: login, finder, chat, trade, domain,
    // battle.
    return {mServer.GetPort(), mFinder.GetPort(), mChat.GetPort(), mTrade.GetPort(), mDomain.GetPort(), mBattle.GetPort()};
}

// Does one round of work and returns, so the owner has to call it again and again for clients to
// get answers.
void TestRealm::Service()
{
    mServer.Service();
    TrackSlots();
    for (FakeServiceServer* server : ServiceServers())
    {
        server->Service();
        server->ForgetClosedSlots();
        // Tests read the messages captured lately; a realm that runs for days keeps no more.
        if (server->GetReceived().size() > kMaxCapturedMessages)
            server->ClearReceived();
    }
}

std::array<FakeServiceServer*, 5> TestRealm::ServiceServers()
{
    // The login server is left out because it has a handler of its own and its slots are followed
    // by TrackSlots.
    return {&mFinder, &mChat, &mTrade, &mDomain, &mBattle};
}

std::optional<ServiceAccount> TestRealm::CheckServiceLogin(const uint32_t (&cookie)[4], uint32_t nationId) const
{
    // Before the first accepted login nobody gets in, and each new login makes the cookie of the
    // one before it useless.
    if (!mCookieIssued || std::memcmp(cookie, mIssuedCookie, sizeof(mIssuedCookie)) != 0)
        return std::nullopt;
    // The fourth value falls between 1 and 6 and follows from the id: 101 % 6 is 5, giving 6, and
    // 102 % 6 is 0, giving 1. An id that is not in the list, such as a deleted nation's, is
    // refused even with the right cookie.
    for (const Nation& nation : mNations)
        if (static_cast<uint32_t>(nation.mUid) == nationId)
            return ServiceAccount{nationId, nation.mName, nation.mLevel, 1 + static_cast<int32_t>(nationId % 6),
                                  static_cast<uint8_t>(nation.mFaction), nation.mCity};
    return std::nullopt;
}

void TestRealm::TrackSlots()
{
    WNetNode& node = mServer.GetNode();
    const int32_t count = node.GetConnectionCount();
    // New slots start as not open, so the first pass that finds one open logs the connection.
    // Slots already known keep their state.
    mSlotOpen.resize(static_cast<size_t>(count), false);
    for (int32_t slot = 0; slot < count; ++slot)
    {
        const int32_t state = node.GetConnectionState(slot);
        const bool open = state == WNetNode::kSlotOpen;
        if (open && !mSlotOpen[static_cast<size_t>(slot)])
            Log("slot " + std::to_string(slot) + ": client connected");
        if (state == WNetNode::kSlotClosed)
        {
            Log("slot " + std::to_string(slot) + ": client left");
            // A closed slot is never reused by the node itself; a realm that runs for days frees it.
            node.DeleteConnection(slot);
        }
        // Remembering the state makes the connect line appear once per connection, not on each
        // pass. A client that comes and goes between two passes leaves only its "client left"
        // line.
        mSlotOpen[static_cast<size_t>(slot)] = open;
    }
}

void TestRealm::Log(const std::string& line) const
{
    if (mLog)
        mLog(line);
    else
        LogMessage("realm: %s\n", line.c_str());
}

void TestRealm::Send(int32_t slot, const std::vector<uint8_t>& body)
{
    // A failed send is logged and dropped; the reply is not kept for a later try.
    if (!mServer.SendBody(slot, body))
        Log("slot " + std::to_string(slot) + ": the client left before the answer");
}

void TestRealm::Answer(const FakeServerMessage& message)
{
    const int32_t slot = message.mSlot;
    const std::span<const uint8_t> body = message.GetBody();
    const int64_t id = message.GetId();
    const std::string from = "slot " + std::to_string(slot) + ": ";
    // Logout, exit and pong get no reply. An id without a case is logged with its size and left
    // unanswered, so a client waiting for it sees silence, not an error.
    switch (id)
    {
    case PACKET_ID_PING:
        // The reply is just the 32-bit id, low byte first, which works for an id below 256.
        Send(slot, {static_cast<uint8_t>(PACKET_ID_PONG), 0, 0, 0});
        break;
    case PACKET_ID_VERSION:
        AnswerVersion(slot, body);
        break;
    case PACKET_ID_LOGIN_INFO:
        AnswerLogin(slot, body);
        break;
    case PACKET_ID_UPDATE_ACCOUNT_INFO:
        AnswerAccountUpdate(slot, body);
        break;
    case PACKET_ID_REQUEST_NATION_LIST:
        AnswerNationList(slot);
        break;
    case PACKET_ID_REQUEST_ACCOUNT_INFO:
        AnswerAccountInfo(slot);
        break;
    case PACKET_ID_REQUEST_REALM_LIST:
        AnswerRealmList(slot);
        break;
    case PACKET_ID_REQUEST_CARD_LIST:
        // The log text states the number of pairs sent on the next line; change them together.
        Log(from + "card list: 3 card types");
        Send(slot, FakeLoginServer::CardList({{1, 4}, {2, 2}, {5, 3}}));
        break;
    case PACKET_ID_CREATE_NATION:
        AnswerCreateNation(slot, body);
        break;
    case PACKET_ID_DELETE_NATION_INFO:
        AnswerDeleteNation(slot, body);
        break;
    case PACKET_ID_LOGOUT_INFO:
        Log(from + "logout");
        break;
    case PACKET_ID_EXITGAME:
        Log(from + "exit game");
        break;
    case PACKET_ID_PONG:
        break;
    default:
        Log(from + "request " + std::to_string(id) + " (" + std::to_string(body.size()) + " bytes): not answered");
        break;
    }
}

void TestRealm::AnswerVersion(int32_t slot, std::span<const uint8_t> body)
{
    const uint16_t(&ours)[4] = CLoginNetIOClient::kVersion;
    // The client's four 16-bit version numbers lie at bytes 8 to 15. A shorter body makes this
    // false, which also keeps the loop from reading past its end.
    bool same = body.size() >= 16;
    for (size_t i = 0; same && i < 4; ++i)
        same = ReadU16(body, 8 + 2 * i) == ours[i];
    Log("slot " + std::to_string(slot) + ": version check: " + (same ? "accepted" : "update needed"));
    // Code 2 means the versions match and 1 that they do not; our own version goes along in both
    // cases.
    Send(slot, FakeLoginServer::VersionReply(same ? 2 : 1, ours));
}

void TestRealm::AnswerLogin(int32_t slot, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": login ";
    size_t passwordAt = 0;
    // The name starts at byte 7, and ReadText hands back through passwordAt where the password
    // begins, so the second read depends on the first having worked.
    const std::optional<std::string> name = ReadText(body, 7, &passwordAt);
    std::optional<std::string> password = name ? ReadText(body, passwordAt) : std::nullopt;
    if (!name || !password)
    {
        Log(from + "refused: malformed request of " + std::to_string(body.size()) + " bytes");
        Send(slot, FakeLoginServer::CodeReply(PACKET_ID_LOGIN_REQUEST, kLoginCodeBadPassword));
        return;
    }
    // The moved account has its own password and is sent to another realm before it is accepted.
    const bool moved = *name == kMovedAccount;
    const bool known = *name == kDemoAccount || moved;
    const bool passwordOk = known && *password == (moved ? kMovedPassword : kDemoPassword);
    // Overwritten as soon as it has been compared. Code below this line must use passwordOk, as
    // the text is gone.
    std::fill(password->begin(), password->end(), '\0');
    if (!known)
    {
        Log(from + "\"" + *name + "\": unknown account");
        Send(slot, FakeLoginServer::CodeReply(PACKET_ID_LOGIN_REQUEST, kLoginCodeUnknownAccount));
        return;
    }
    if (!passwordOk)
    {
        Log(from + "\"" + *name + "\": wrong password");
        Send(slot, FakeLoginServer::CodeReply(PACKET_ID_LOGIN_REQUEST, kLoginCodeBadPassword));
        return;
    }
    // Every realm of this realm is this server: the client cannot tell which one it reached, so
    // the moved account is sent on once and accepted when it comes back.
    if (moved && !mMovedSent)
    {
        // Kept for the realm as a whole, not per slot, because the client may come back on a new
        // connection.
        mMovedSent = true;
        Log(from + "\"" + *name + "\": sent to realm " + std::to_string(kMovedRealm));
        Send(slot, FakeLoginServer::CodeReply(PACKET_ID_REALM_REDIRECT, static_cast<uint32_t>(kMovedRealm)));
        return;
    }
    // Any accepted login clears this, so the moved account is redirected again at its next login.
    // A demo login between the redirect and the return has the same effect.
    mMovedSent = false;
    const int32_t realmId = moved ? kMovedRealm : kHomeRealm;
    Log(from + "\"" + *name + "\": accepted, realm " + std::to_string(realmId));
    // A fresh cookie for each login: the realm's other servers accept only the last one.
    std::random_device random;
    for (uint32_t& word : mIssuedCookie)
        word = random();
    // From here on CheckServiceLogin compares cookies instead of refusing outright.
    mCookieIssued = true;
    const uint32_t(&cookie)[4] = mIssuedCookie;
    const auto realm = FakeLoginServer::RealmRecordBytes(realmId, "Local " + std::to_string(realmId), kRealmHost);
    Send(slot, FakeLoginServer::LoginSuccess(cookie, 0, 0, FakeLoginServer::Blob({realm})));
}

void TestRealm::AnswerAccountUpdate(int32_t slot, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": account update ";
    // The size must match exactly, since the body is copied straight over the struct, id included.
    // A change to AccountUpdateRequest changes what is accepted here.
    if (body.size() != sizeof(AccountUpdateRequest))
    {
        Log(from + "refused: " + std::to_string(body.size()) + " bytes");
        Send(slot, FakeLoginServer::CodeReply(PACKET_ID_LOGIN_REQUEST, kLoginCodeRequestFailed));
        return;
    }
    AccountUpdateRequest update{};
    std::memcpy(&update, body.data(), sizeof(update));
    mAccountUpdates.push_back(update);
    Log(from + "stored");
    Send(slot, FakeLoginServer::CodeReply(PACKET_ID_LOGIN_REQUEST, kLoginCodeDone));
}

void TestRealm::AnswerNationList(int32_t slot)
{
    std::vector<std::vector<uint8_t>> fields;
    // Each nation gives four fields in fixed order: entry, name, guild, last login. An empty last
    // login still adds its field, so the order holds for the next nation.
    for (const Nation& nation : mNations)
    {
        fields.push_back(NationEntryBytes(nation));
        fields.push_back(TextField(nation.mName));
        fields.push_back({'\n'}); // no guild
        fields.push_back(TextField(nation.mLastLogin));
    }
    Log("slot " + std::to_string(slot) + ": nation list: " + std::to_string(mNations.size()) + " nations");
    // The count travels as a signed byte, so the list must stay at 127 nations or fewer.
    Send(slot, FakeLoginServer::NationList(0, static_cast<int8_t>(mNations.size()), FakeLoginServer::Blob(fields)));
}

void TestRealm::AnswerAccountInfo(int32_t slot)
{
    Log("slot " + std::to_string(slot) + ": account info");
    // The reply is only a "done" code under the login request id; no account data is sent.
    Send(slot, FakeLoginServer::CodeReply(PACKET_ID_LOGIN_REQUEST, kLoginCodeDone));
}

void TestRealm::AnswerRealmList(int32_t slot)
{
    Log("slot " + std::to_string(slot) + ": realm list: realms 0, 1 and 2");
    // The count must equal the number of records. All three name the same host, so whichever realm
    // the client picks leads back here.
    Send(slot, FakeLoginServer::RealmList(3, FakeLoginServer::Blob({
                                                 FakeLoginServer::RealmRecordBytes(0, "Local 0", kRealmHost),
                                                 FakeLoginServer::RealmRecordBytes(1, "Local 1", kRealmHost),
                                                 FakeLoginServer::RealmRecordBytes(2, "Local 2", kRealmHost),
                                             })));
}

void TestRealm::AnswerCreateNation(int32_t slot, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": create nation ";
    // The name follows 28 bytes of fixed fields, so a name that is not empty also shows that the
    // reads below stay inside the body.
    const std::optional<std::string> name = ReadText(body, 28);
    if (!name || name->empty() || name->size() > kMaxNationName)
    {
        // Any answer would create a nation on the client's side.
        Log(from + "refused: malformed request of " + std::to_string(body.size()) + " bytes");
        return;
    }
    const bool used = std::any_of(mNations.begin(), mNations.end(), [&](const Nation& n) { return n.mName == *name; });
    // A taken name and a full account get the same reply code; only the log tells them apart.
    // Names are compared byte for byte, so a different case makes a different name.
    if (used || GetNationCount() >= kMaxNationsPerAccount)
    {
        Log(from + "\"" + *name + "\": " + (used ? "name used" : "no room"));
        Send(slot, FakeLoginServer::CodeReply(PACKET_ID_TINY_MESSAGE, NETMESS_CREATE_NATION_NAMEUSED));
        return;
    }
    // The request carries the four colours, the city, the faction and the two pattern indexes.
    Nation created{mNextUid++, 1, *name};
    // The colours sit at bytes 4, 8, 12 and 16, right after the packet id.
    for (int i = 0; i < 4; ++i)
        created.mColours[i] = ReadU32(body, 4 + 4 * static_cast<size_t>(i));
    created.mCity = ReadU32(body, 20);
    created.mFaction = ReadU16(body, 24);
    created.mFlagIndex = body[26];
    created.mSymbolIndex = body[27];
    created.mQuarterHours = 16;
    mNations.push_back(created);
    Log(from + "\"" + *name + "\": created");
    // The reply carries the new uid, the id that CheckServiceLogin later looks for.
    Send(slot, FakeLoginServer::CodeReply(PACKET_ID_CREATE_NATION, static_cast<uint32_t>(mNations.back().mUid)));
}

void TestRealm::AnswerDeleteNation(int32_t slot, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": delete nation ";
    const std::optional<std::string> name = ReadText(body, 4);
    // A request without a readable name ends up at end() too and shares the refusal, code 3, with
    // an unknown nation.
    const auto found = name ? std::find_if(mNations.begin(), mNations.end(),
                                           [&](const Nation& n) { return n.mName == *name; })
                            : mNations.end();
    if (found == mNations.end())
    {
        Log(from + (name ? "\"" + *name + "\"" : std::string("(malformed)")) + ": no such nation");
        Send(slot, FakeLoginServer::CodeReply(PACKET_ID_DELETE_NATION_INFO, 3));
        return;
    }
    // The iterator is invalid after this; the log line below can still print the name because it
    // is the request's own copy.
    mNations.erase(found);
    Log(from + "\"" + *name + "\": deleted");
    Send(slot, FakeLoginServer::CodeReply(PACKET_ID_DELETE_NATION_INFO, 0));
}

// Gives the same level and hours as a nation created by a client, but checks neither the name nor
// the limit of six, so a test can set up a full account directly.
void TestRealm::AddNation(const std::string& name)
{
    Nation added{mNextUid++, 1, name};
    added.mQuarterHours = 16;
    mNations.push_back(added);
}
