// CDomainNetIOClient: connection, poll, requests and the idle logout.
#include "source/sharedNetwork/CDomainNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskGame.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/DomainClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

// Neither the constructor nor the destructor below assigns this pointer, so the owner of the
// client has to keep it current. StoreRequest4074 sends through it.
CDomainNetIOClient* gCDomainNetIO = nullptr;

namespace
{
// The three sub codes share message kChangeUnit and sit at offset 4, where they tell an equip, a
// resize and a rename apart.
constexpr uint32_t kEquipSubCode = 4;
constexpr uint32_t kResizeSubCode = 2;
constexpr uint32_t kRenameSubCode = 3;
// Item id that means "remove"; only with it does RequestEquipItem fill in the slot word.
constexpr uint32_t kTakeOffItem = 0xFFFFFFFFu;
constexpr int32_t kStoreFlag = 2;

// Writes at most maxChars characters of the text as UTF-8 and its NUL, in at most roomBytes bytes
// (cut on a character boundary); the bytes before the NUL.
int32_t PutText(uint8_t* out, std::u16string_view text, size_t maxChars, size_t roomBytes)
{
    // The character limit is applied before the conversion and the byte limit during it, so
    // whichever is reached first cuts the text.
    return static_cast<int32_t>(NetWriteUtf8(out, roomBytes, text.substr(0, std::min(maxChars, text.size()))));
}

// The result is a temporary: its c_str() may be used within the same log call but not kept.
std::string Narrow(const char16_t* text)
{
    return NetWideToUtf8(text);
}

// Starts a request of `length` bytes in the shared buffer, all zero but its id.
uint8_t* StartBuffer(uint32_t id, int32_t length)
{
    // Bytes past `length` keep what an earlier request left there, so requests that append text
    // clear their own tail. The buffer is shared: finish and send one request before starting the
    // next.
    std::memset(gPacketBuffer, 0, static_cast<size_t>(length));
    BytesWriteU32(gPacketBuffer, id);
    return gPacketBuffer;
}

// Null when there is no application or it is of another type; callers have to test for it.
CVeskApp* App()
{
    return dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
}
} // namespace

std::string GetDomainServerHost()
{
    return gGameSettings != nullptr ? std::string(gGameSettings->mDomainServerIP) : std::string();
}

CDomainNetIOClient::CDomainNetIOClient(std::string host) : CNetIOClient(NetClientKind::Domain, std::move(host))
{
    // Runs before the mode pointers are set, so nothing that Connect does may rely on them.
    Connect();
    // After the connect: the client starts idle, not connecting.
    SetState(kNetStateIdle);
    gIdleTime = 0.0f;
    LoadDomainServerValues();
    mDomainMode = gVeskGame;
    // Stays null when there is no mode or it does not implement IDomainMode. gVeskGame must
    // therefore already point to the new mode when the client is made.
    mModeOps = dynamic_cast<IDomainMode*>(gVeskGame);
}

CDomainNetIOClient::~CDomainNetIOClient()
{
    // The node may be missing, and slot 0 may only be closed while a connection exists.
    if (WNetNode* const node = GetNode(); node != nullptr && node->GetConnectionCount() > 0)
        node->CloseConnection(0);
}

bool CDomainNetIOClient::Connect()
{
    LogMessage("Attempting to connect to Domain server...\n");
    return CNetIOClient::Connect();
}

bool CDomainNetIOClient::IsConnected() const
{
    return HasOneOpenPeer();
}

bool CDomainNetIOClient::HoldsMessages() const
{
    return IsLoading();
}

bool CDomainNetIOClient::ContinuePoll() const
{
    // A mode that is being left reads nothing more; a battle takes the player away too.
    if (gVeskGame == nullptr || gBattleNetIO != nullptr)
        return false;
    // Without a CVeskApp there is no pending switch to ask about, and polling goes on.
    const CVeskApp* const app = App();
    return app == nullptr || !app->IsModeSwitchPending();
}

// Runs the common poll, then advances the idle clock. Handlers called by the poll may delete this
// client, so nothing after it may touch a member before the token has been checked.
void CDomainNetIOClient::Update(float dt)
{
    // A copy of the shared pointer, so the flag can still be read after the client itself is gone.
    const std::shared_ptr<bool> alive = GetAliveToken();
    if (GetNode() == nullptr)
        return;
    CNetIOClient::Update(dt);
    // The order matters: ContinuePoll is a call on this object and is reached only when the token
    // says it still exists.
    if (!*alive || !ContinuePoll())
        return;
    // dt is in seconds and the limit is 900, so a quarter of an hour without a reset of gIdleTime
    // ends the session.
    gIdleTime += dt;
    if (gIdleTime >= kIdleLogoutSeconds)
        IdleLogout();
}

// Says goodbye to the server first, while the connection can still carry it, then leaves chat,
// closes the screens, puts up the notice and starts the front end last.
void CDomainNetIOClient::IdleLogout()
{
    Logout();
    if (gChatBox != nullptr && gChatClient != nullptr && gChatClient->IsConnected())
        gChatBox->Disconnect();
    CVeskApp* const app = App();
    // The screens go before the box is shown; closing them afterwards would take in whatever was
    // opened for the notice as well.
    if (app != nullptr && app->GetScreenManager() != nullptr)
        app->GetScreenManager()->CloseAllScreens();
    // Must stay paired with EndLoading: HoldsMessages answers from IsLoading, so a section left
    // open would keep holding messages back.
    BeginLoading();
    ShowBox("$Error.Disconnect", "$Error.Idle disconnect", "$Common.OK");
    EndLoading();
    // The front end replaces the mode, which deletes this client (at once when no call into the
    // mode runs): nothing of it is touched after this.
    if (app != nullptr)
        app->StartFrontEnd();
}

// A null logLine sends silently. The line is passed as an argument to %s, so a percent sign in it
// is printed rather than interpreted.
void CDomainNetIOClient::SendId(uint32_t id, const char* logLine)
{
    if (logLine != nullptr)
        LogMessage("%s", logLine);
    SendInt(id);
}

// Uses a buffer of its own on the stack and leaves gPacketBuffer alone. Negative values travel as
// their 32-bit pattern: -1 goes out as 0xFFFFFFFF.
void CDomainNetIOClient::SendIdValue(uint32_t id, int32_t value)
{
    uint8_t body[8];
    BytesWriteU32(body, id);
    BytesWriteU32(body + 4, static_cast<uint32_t>(value));
    Send(body, sizeof(body));
}

void CDomainNetIOClient::SendNamed(uint32_t id, std::u16string_view text)
{
    StartBuffer(id, 4);
    const int32_t bytes = PutText(gPacketBuffer + 4, text, kRequestTextChars, kPacketBufferSize - 4);
    // The 5 covers the four id bytes and the closing NUL: a text of 6 bytes makes a message of 11.
    Send(gPacketBuffer, bytes + 5);
}

void CDomainNetIOClient::RequestLogin()
{
    uint8_t body[kServiceLoginSize];
    LogMessage("Request: Login (Domain)\n");
    // All three conditions must hold for a login with the user's data. In every other case a
    // record of the same size built from zeros is sent, so the message length never varies.
    if (gUserInfo != nullptr && gpCurrNationRef != nullptr && gpCurrNationRef->mUIDcode != 0)
    {
        LogMessage("Nation UID = %i\n", gpCurrNationRef->mUIDcode);
        BuildServiceLoginFromUser(body);
    }
    else
    {
        const uint32_t none[4] = {};
        BuildServiceLoginRecord(body, none, 0);
    }
    Send(body, sizeof(body));
    std::memset(body, 0, sizeof(body));
}

// From here to StoreRefresh each request is the bare id, four bytes long. Those with a null log
// line leave no trace in the log.
void CDomainNetIOClient::Logout() { SendId(DomainMsg::kLogout, "Logging out... (Domain)\n"); }
void CDomainNetIOClient::ExitGame() { SendId(DomainMsg::kExitGame, "Exiting game... (Domain)\n"); }
void CDomainNetIOClient::RequestSetupInfo() { SendId(DomainMsg::kSetupInfo, "Requesting Setup Info.\n"); }
void CDomainNetIOClient::RequestNationInfo() { SendId(DomainMsg::kNationInfo, "Requesting Nation Info.\n"); }
void CDomainNetIOClient::RequestWalls() { SendId(DomainMsg::kWalls, "Requesting Walls.\n"); }
void CDomainNetIOClient::SendMessage4006() { SendId(DomainMsg::kResources, nullptr); }
void CDomainNetIOClient::RequestEmails() { SendId(DomainMsg::kEmails, "Request - Emails\n"); }
void CDomainNetIOClient::RequestQuests() { SendId(DomainMsg::kQuests, "Request - Quests.\n"); }
void CDomainNetIOClient::RequestWeaponList() { SendId(DomainMsg::kWeaponList, "Request - Weapon List.\n"); }
void CDomainNetIOClient::RequestArmorList() { SendId(DomainMsg::kArmorList, "Request - Armor List.\n"); }
void CDomainNetIOClient::RequestGuildInfo() { SendId(DomainMsg::kGuildInfo, "Request - Guild Info.\n"); }
void CDomainNetIOClient::SendGuildMessage4043() { SendId(DomainMsg::kGuildLeft, nullptr); }
void CDomainNetIOClient::SendMessage4057() { SendId(4057, nullptr); }
void CDomainNetIOClient::SendMessage4061() { SendId(DomainMsg::kUpgradeStates, nullptr); }
void CDomainNetIOClient::RequestClearBuildings() { SendId(DomainMsg::kClearBuildings, "Request - Clear Buildings\n"); }
void CDomainNetIOClient::SendMessage4072() { SendId(4072, nullptr); }
void CDomainNetIOClient::StoreRefresh() { SendId(DomainMsg::kStoreRefresh, nullptr); }

void CDomainNetIOClient::RequestCityInfo(int32_t territory)
{
    LogMessage("Requesting City Info.\n");
    SendIdValue(DomainMsg::kCityInfo, territory);
}

void CDomainNetIOClient::RequestGifts()
{
    LogMessage("Requesting Gifts. \n");
    // Without domain operations the request still goes out, with a count of 0. The clamp turns 12
    // into 8 and -1 into 0.
    const int32_t count = mModeOps != nullptr ? mModeOps->GetGiftCount() : 0;
    SendIdValue(DomainMsg::kGifts, std::clamp(count, int32_t{0}, int32_t{8}));
}

void CDomainNetIOClient::RequestBuildGift(int16_t type, int16_t cellX, int16_t cellY, uint8_t territory,
                                          uint8_t rotation, float value, int32_t giftId)
{
    // Layout: type at 4, cell at 6 and 8, territory at 10, rotation at 11, the float at 12 and the
    // gift id at 16.
    uint8_t* const out = StartBuffer(DomainMsg::kBuildGift, 20);
    BytesWriteU16(out + 4, static_cast<uint16_t>(type));
    BytesWriteU16(out + 6, static_cast<uint16_t>(cellX));
    BytesWriteU16(out + 8, static_cast<uint16_t>(cellY));
    out[10] = territory;
    out[11] = rotation;
    // Sends the float's bit pattern, not a rounded number: 1.0f goes out as 0x3F800000.
    BytesWriteU32(out + 12, std::bit_cast<uint32_t>(value));
    BytesWriteU32(out + 16, static_cast<uint32_t>(giftId));
    Send(out, 20);
}

void CDomainNetIOClient::RequestBuild(int16_t type, int16_t cellX, int16_t cellY, uint8_t territory, uint8_t rotation)
{
    // GetTypeInfo takes a signed byte, so the range is tested before the cast; a type of 200 would
    // otherwise be looked up as -56.
    const BuildingTypeInfo* const info =
        gBuildingManager != nullptr && type >= 0 && type <= 127 ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(type))
                                                                : nullptr;
    if (info == nullptr)
    {
        WASSERT_TEXT(false, "btInfo");
        LogMessage("Error: Build Request (%d)\n", type);
        return;
    }
    LogMessage("Requesting Build: b=%s t=%d (%d,%d:%d)\n", info->name ? info->name.Get() : "", territory, cellX, cellY,
               rotation);
    // Same layout as a gift build up to offset 11. Bytes 12 to 19 are still sent and stay zero
    // from StartBuffer.
    uint8_t* const out = StartBuffer(DomainMsg::kBuild, 20);
    BytesWriteU16(out + 4, static_cast<uint16_t>(type));
    BytesWriteU16(out + 6, static_cast<uint16_t>(cellX));
    BytesWriteU16(out + 8, static_cast<uint16_t>(cellY));
    out[10] = territory;
    out[11] = rotation;
    Send(out, 20);
}

void CDomainNetIOClient::RequestSellBuilding(uint32_t buildingId)
{
    LogMessage("Request Sell Building: b=%u\n", buildingId);
    // The cast only fits the parameter type; SendIdValue writes the same 32 bits back out as
    // unsigned.
    SendIdValue(DomainMsg::kSellBuilding, static_cast<int32_t>(buildingId));
}

void CDomainNetIOClient::RequestHealStructure(int32_t buildingId)
{
    LogMessage("Request - Heal Structure: %d\n", buildingId);
    SendIdValue(DomainMsg::kHealStructure, buildingId);
}

void CDomainNetIOClient::SendMessage4013(int32_t territory, int32_t choice)
{
    uint8_t body[12];
    BytesWriteU32(body, DomainMsg::kTerritoryLocation);
    BytesWriteU32(body + 4, static_cast<uint32_t>(territory));
    BytesWriteU32(body + 8, static_cast<uint32_t>(choice));
    Send(body, sizeof(body));
}

// Checks the card before it touches the shared buffer. The message holds the card type at 8, the
// troop count at 10, the territory at 11 and the name from 12; bytes 4 to 7 stay zero.
void CDomainNetIOClient::RequestCreateUnit(int16_t cardType, uint8_t troopCount, uint8_t territory,
                                           std::u16string_view name)
{
    const CARDDEF* const card = gCardList != nullptr ? gCardList->GetCard(cardType) : nullptr;
    if (card == nullptr)
    {
        WASSERT_TEXT(false, "card != NULL");
        LogMessage("Error: Request - Create Unit: (%d)\n", cardType);
        return;
    }
    // Name at 12, then its NUL and 4 reserved bytes: the name may fill the buffer up to them.
    uint8_t* const out = StartBuffer(DomainMsg::kCreateUnit, 12);
    BytesWriteU16(out + 8, static_cast<uint16_t>(cardType));
    out[10] = troopCount;
    out[11] = territory;
    // The room leaves out the 12 bytes in front and the 4 reserved ones behind; the NUL is counted
    // inside it.
    const int32_t bytes = PutText(out + 12, name, kRequestTextChars, kPacketBufferSize - 12 - 4);
    // StartBuffer cleared just the first 12 bytes, so the NUL and the reserved bytes are zeroed
    // here; otherwise remains of an earlier request would be sent.
    std::memset(out + 12 + bytes, 0, 5);
    // Reads the name back from the buffer, so it must follow PutText; the log then shows the name
    // as sent, after any cut.
    LogMessage("Request - Create Unit: %s (%d)...", reinterpret_cast<const char*>(out + 12), cardType);
    // 17 is 12 bytes in front, the NUL and 4 reserved bytes: a name of 5 bytes gives a message of
    // 22.
    Send(out, bytes + 17);
    LogMessage("Sent!\n");
}

void CDomainNetIOClient::RequestDisbandUnit(const UnitInfo& unit)
{
    LogMessage("Request - Disband Unit: %s (%d)\n", Narrow(unit.name).c_str(), unit.cardType);
    SendIdValue(DomainMsg::kDisbandUnit, unit.unitId);
}

// Twelve bytes: id, unit id and the target territory. The territory is not checked here.
void CDomainNetIOClient::RequestTransferUnit(const UnitInfo& unit, int32_t territory)
{
    LogMessage("Request - Transfer Unit: %s (%d) t=%u\n", Narrow(unit.name).c_str(), unit.cardType,
               static_cast<uint32_t>(territory));
    uint8_t body[12];
    BytesWriteU32(body, DomainMsg::kTransferUnit);
    BytesWriteU32(body + 4, static_cast<uint32_t>(unit.unitId));
    BytesWriteU32(body + 8, static_cast<uint32_t>(territory));
    Send(body, sizeof(body));
}

void CDomainNetIOClient::RequestResizeUnit(const UnitInfo& unit, uint32_t troopCount)
{
    LogMessage("Request - Resize Unit: %s (%d)\n", Narrow(unit.name).c_str(), static_cast<int32_t>(troopCount));
    // Fixed 20-byte form of kChangeUnit, shared with RequestEquipItem: sub code at 4, unit at 8,
    // value at 12. The last word is unused here and stays zero.
    uint8_t* const out = StartBuffer(DomainMsg::kChangeUnit, 20);
    BytesWriteU32(out + 4, kResizeSubCode);
    BytesWriteU32(out + 8, static_cast<uint32_t>(unit.unitId));
    BytesWriteU32(out + 12, troopCount);
    Send(out, 20);
}

void CDomainNetIOClient::RequestRenameUnit(const UnitInfo& unit, std::u16string_view name)
{
    // The rename form of kChangeUnit varies in length: the name starts at 12 and ends with a NUL
    // and 4 zero bytes, as in RequestCreateUnit, which also explains the 17 added below.
    uint8_t* const out = StartBuffer(DomainMsg::kChangeUnit, 12);
    BytesWriteU32(out + 4, kRenameSubCode);
    BytesWriteU32(out + 8, static_cast<uint32_t>(unit.unitId));
    const int32_t bytes = PutText(out + 12, name, kRequestTextChars, kPacketBufferSize - 12 - 4);
    std::memset(out + 12 + bytes, 0, 5);
    LogMessage("Request - Change Unit Name: %s to %s\n", Narrow(unit.name).c_str(),
               reinterpret_cast<const char*>(out + 12));
    Send(out, bytes + 17);
}

void CDomainNetIOClient::RequestEquipItem(const UnitInfo& unit, uint32_t itemId, bool weapon)
{
    LogMessage("Request - Equip %s u=%u, i=%u.\n", weapon ? "Weapon" : "Armor", static_cast<uint32_t>(unit.unitId),
               itemId);
    // StartBuffer has zeroed the slot word at 16, so a request that puts an item on carries 0
    // there for weapons and armour alike.
    uint8_t* const out = StartBuffer(DomainMsg::kChangeUnit, 20);
    BytesWriteU32(out + 4, kEquipSubCode);
    BytesWriteU32(out + 8, static_cast<uint32_t>(unit.unitId));
    BytesWriteU32(out + 12, itemId);
    // The slot matters only when an item comes off; otherwise the item says which.
    if (itemId == kTakeOffItem)
        BytesWriteU32(out + 16, weapon ? 1 : 0);
    Send(out, 20);
}

void CDomainNetIOClient::RequestResurrect(std::span<const std::pair<int32_t, int32_t>> cards)
{
    // The count of values is 16 bits and the pairs fill the shared buffer at most.
    constexpr size_t kMaxPairs = (kPacketBufferSize - 6) / 8;
    // Pairs beyond what the buffer holds are dropped from the end, and the log line gives the
    // number really sent.
    const size_t pairs = std::min(cards.size(), kMaxPairs);
    // Counts values, not pairs. Three pairs give n = 6 and a length of 6 * 4 + 6 = 30 bytes, with
    // the pairs at offsets 6, 14 and 22.
    const uint16_t n = static_cast<uint16_t>(pairs * 2);
    LogMessage("Request - Resurrect %d Card Types\n", static_cast<int32_t>(pairs));
    const int32_t length = static_cast<int32_t>(n) * 4 + 6;
    uint8_t* const out = StartBuffer(DomainMsg::kResurrectRequest, length);
    BytesWriteU16(out + 4, n);
    for (size_t i = 0; i < pairs; ++i)
    {
        BytesWriteU32(out + 6 + 8 * i, static_cast<uint32_t>(cards[i].first));
        BytesWriteU32(out + 10 + 8 * i, static_cast<uint32_t>(cards[i].second));
    }
    Send(out, length);
}

void CDomainNetIOClient::RequestTaxRate(int32_t level)
{
    SendIdValue(DomainMsg::kTaxRate, level);
}

void CDomainNetIOClient::RequestPeasantJobs(const int32_t (&counts)[kPeasantJobCount])
{
    // 28 bytes are the id and six 32-bit counts; a change of kPeasantJobCount has to change this
    // length too.
    uint8_t* const out = StartBuffer(DomainMsg::kPeasantJobs, 28);
    for (int i = 0; i < kPeasantJobCount; ++i)
    {
        BytesWriteU32(out + 4 + 4 * i, static_cast<uint32_t>(counts[i]));
        // Remembered before the send, and a second request overwrites the counts of the first.
        mLastJobs[i] = counts[i];
    }
    mJobsRequested = true;
    Send(out, 28);
}

// Builds id, nine attachment values and three NUL-terminated texts in the shared buffer. The texts
// have no length fields, so their order and their NULs are all that separates them.
void CDomainNetIOClient::SendEmail(std::u16string_view recipient, std::u16string_view subject,
                                   std::u16string_view body, const int32_t (&attachments)[9])
{
    constexpr int32_t kTextsAt = 52;
    // Bytes 4 to 15 stay zero. The attachments fill 16 to 51, nine times four bytes, which is why
    // the texts start at 52.
    uint8_t* const out = StartBuffer(DomainMsg::kEmail, kTextsAt);
    for (int i = 0; i < 9; ++i)
        BytesWriteU32(out + 16 + 4 * i, static_cast<uint32_t>(attachments[i]));
    // Even at their limits the three texts fit the buffer: 4428 characters, 3 bytes each at most.
    int32_t at = kTextsAt;
    // PutText does not count the NUL, so 1 is added to step over it: recipient "Ann" takes 52 to
    // 55 and the subject starts at 56.
    at += PutText(out + at, recipient, kMailRecipientChars, kPacketBufferSize - at) + 1;
    at += PutText(out + at, subject, kMailSubjectChars, kPacketBufferSize - at) + 1;
    at += PutText(out + at, body, kMailBodyChars, kPacketBufferSize - at) + 1;
    // The area behind the texts was never cleared by StartBuffer, so the five closing bytes are
    // zeroed before they are sent.
    std::memset(out + at, 0, 5);
    Send(out, at + 5);
}

void CDomainNetIOClient::RequestStartQuest(int32_t quest)
{
    LogMessage("Request - Start Quest. (%d)\n", quest);
    SendIdValue(DomainMsg::kStartQuest, quest);
}

void CDomainNetIOClient::RequestEnchantItem(uint32_t itemId, uint32_t enchantment)
{
    LogMessage("Request - Enchant Item: %u e=%u", itemId, enchantment);
    uint8_t body[12];
    BytesWriteU32(body, DomainMsg::kEnchantItem);
    BytesWriteU32(body + 4, itemId);
    BytesWriteU32(body + 8, enchantment);
    Send(body, sizeof(body));
}

void CDomainNetIOClient::RequestEnterTrade()
{
    // When already inside, the exit goes out before the new enter, so the server sees the two in
    // that order.
    if (mTradeFlag != 0)
        RequestExitTrade();
    LogMessage("Request - Enter Trade.\n");
    SendInt(DomainMsg::kEnterTrade);
    // Set as soon as the request is sent, without waiting for an answer.
    mTradeFlag = 1;
}

// Does not clear mTradeFlag, so IsInTrade still answers true right after this call.
void CDomainNetIOClient::RequestExitTrade()
{
    SendId(DomainMsg::kExitTrade, "Request - Exit Trade.\n");
}

void CDomainNetIOClient::RequestEnterItemShop()
{
    // Tests the trade flag, not the shop flag: the market is left before the shop is entered.
    if (mTradeFlag != 0)
        RequestExitTrade();
    SendInt(DomainMsg::kEnterItemShop);
    mItemShopFlag = 1;
}

// Only sends the id; mItemShopFlag keeps its value.
void CDomainNetIOClient::RequestExitItemShop()
{
    SendInt(DomainMsg::kExitItemShop);
}

void CDomainNetIOClient::RequestCreateGuild(std::u16string_view name)
{
    LogMessage("Request - Create Guild.\n");
    SendNamed(DomainMsg::kCreateGuild, name);
}

// From here to StoreOpenPack each request has one argument. Numbers go out as eight bytes, nation
// names as text through SendNamed, and none is checked or logged here.
void CDomainNetIOClient::SendGuildMessage4041(int32_t invitation) { SendIdValue(4041, invitation); }
void CDomainNetIOClient::SendGuildMessage4042(int32_t invitation) { SendIdValue(4042, invitation); }
void CDomainNetIOClient::SendGuildText4044(std::u16string_view nation) { SendNamed(DomainMsg::kGuildInvite, nation); }
void CDomainNetIOClient::SendGuildMessage4045(int32_t member) { SendIdValue(4045, member); }
void CDomainNetIOClient::SendGuildMessage4046(int32_t member) { SendIdValue(4046, member); }
void CDomainNetIOClient::SendGuildMessage4047(int32_t member) { SendIdValue(4047, member); }
void CDomainNetIOClient::SendText4056(std::u16string_view nation) { SendNamed(DomainMsg::kRaidTarget, nation); }
void CDomainNetIOClient::SendMessage4059(int32_t upgrade) { SendIdValue(4059, upgrade); }
void CDomainNetIOClient::StoreOpenPack(int32_t pack) { SendIdValue(DomainMsg::kPackOpened, pack); }

void CDomainNetIOClient::RequestUpgradeBuilding(int32_t building, int32_t value)
{
    LogMessage("Request - Upgrade Building.\n");
    // Twelve bytes: id, building and value, each 32 bits wide.
    uint8_t body[12];
    BytesWriteU32(body, DomainMsg::kUpgradeBuilding);
    BytesWriteU32(body + 4, static_cast<uint32_t>(building));
    BytesWriteU32(body + 8, static_cast<uint32_t>(value));
    Send(body, sizeof(body));
}

void CDomainNetIOClient::RequestRotateBuilding(uint32_t buildingId, uint16_t rotation, uint16_t type)
{
    LogMessage("Request - Rotate Building: uid=%d type=%d\n", static_cast<int32_t>(buildingId), type);
    uint8_t* const out = StartBuffer(DomainMsg::kRotateBuilding, 12);
    BytesWriteU32(out + 4, buildingId);
    // Rotation and type are 16 bits each and share the last word, at 8 and 10.
    BytesWriteU16(out + 8, rotation);
    BytesWriteU16(out + 10, type);
    Send(out, 12);
}

void CDomainNetIOClient::RequestMoveTerritoryToSafeLands(int32_t territory)
{
    LogMessage("Request to move territory %d to safe lands", territory);
    SendIdValue(DomainMsg::kMoveToSafeLands, territory);
}

// Uses no member of the object it is called on; the message leaves through the global client.
void CDomainNetIOClient::StoreRequest4074(int32_t list, int32_t selector, bool withStoreFlag)
{
    CDomainNetIOClient* const client = gCDomainNetIO;
    if (client == nullptr)
        return;
    uint8_t* const out = StartBuffer(DomainMsg::kStoreRequest, 12);
    BytesWriteU32(out + 4, static_cast<uint32_t>(list));
    // The flag is added to the selector, so selector 1 goes out as 3 with the flag and as 1
    // without it.
    BytesWriteU32(out + 8, static_cast<uint32_t>(selector + (withStoreFlag ? kStoreFlag : 0)));
    client->Send(out, 12);
}

void CDomainNetIOClient::StoreBuy(int32_t offer, bool paidInTokens, int32_t value)
{
    uint8_t* const out = StartBuffer(DomainMsg::kStoreBuy, 16);
    BytesWriteU32(out + 4, static_cast<uint32_t>(offer));
    // The currency choice takes a full 32-bit word, 1 for tokens and 0 otherwise, between the
    // offer at 4 and the value at 12.
    BytesWriteU32(out + 8, paidInTokens ? 1 : 0);
    BytesWriteU32(out + 12, static_cast<uint32_t>(value));
    Send(out, 16);
}
