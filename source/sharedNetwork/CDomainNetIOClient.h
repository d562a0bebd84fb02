#pragma once
// The domain server's client: the server that owns a nation's territories, buildings, peasants,
// units, cards, items, mail, quests, guild, upgrades and store. The domain mode creates it (it
// connects at once), polls it once a frame and deletes it; the domain screens send their requests
// through gCDomainNetIO and see every reply after it as listeners with source 1. Main thread only.
//
// Its handlers change the nation through the domain mode's CNation and gMap, and reach the mode,
// its HUD, the chat box and the mail cache through their seams (DomainClientSeams.h,
// ClientSeams.h). Every message is checked against its body first: one shorter than its fixed
// part, whose counts run past it, or whose territory, card type or cell lies outside what the
// client holds is refused whole with a log line and changes nothing. Texts are read within the
// body and cut to their fields on a character boundary.
//
// A handler may end the domain mode (the deferred switch keeps the mode alive until its cycle
// returns): the poll stops once there is no mode, a switch is pending or a battle client exists,
// and touches the client no more in that frame.
#include "source/sharedNetwork/CNetIOClient.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

class CBuilding;
class CNation;
class CVeskGame;
class IDomainMode;
struct WQuat;
struct NationInfo;
struct UnitInfo;

// Message ids of the domain protocol.
namespace DomainMsg
{
constexpr uint32_t kLogout = 8;
constexpr uint32_t kExitGame = 9;
constexpr uint32_t kSetupInfo = 4000;
constexpr uint32_t kNationInfo = 4002;
constexpr uint32_t kCityInfo = 4003;
constexpr uint32_t kWalls = 4004;
constexpr uint32_t kGifts = 4005;
constexpr uint32_t kResources = 4006;
constexpr uint32_t kUnitInfo = 4007;
constexpr uint32_t kArmyInfo = 4008;
constexpr uint32_t kBuildGift = 4009;
constexpr uint32_t kBuild = 4010;
constexpr uint32_t kSellBuilding = 4011;
constexpr uint32_t kHealStructure = 4012;
constexpr uint32_t kTerritoryLocation = 4013;
constexpr uint32_t kCreateUnit = 4014;
constexpr uint32_t kDisbandUnit = 4016;
constexpr uint32_t kTransferUnit = 4017;
constexpr uint32_t kChangeUnit = 4018;
constexpr uint32_t kUnitUpdate = 4019;
constexpr uint32_t kResurrect = 4020;
constexpr uint32_t kResurrectRequest = 4021;
constexpr uint32_t kTaxRate = 4022;
constexpr uint32_t kPeasantJobs = 4023;
constexpr uint32_t kEmails = 4024;
constexpr uint32_t kEmail = 4026;
constexpr uint32_t kEmailsEnd = 4027;
constexpr uint32_t kEmailUpdate = 4028;
constexpr uint32_t kQuests = 4029;
constexpr uint32_t kStartQuest = 4030;
constexpr uint32_t kWeaponList = 4031;
constexpr uint32_t kArmorList = 4032;
constexpr uint32_t kEnchantItem = 4034;
constexpr uint32_t kEnterTrade = 4035;
constexpr uint32_t kExitTrade = 4036;
constexpr uint32_t kEnterItemShop = 4037;
constexpr uint32_t kExitItemShop = 4038;
constexpr uint32_t kGuildInfo = 4039;
constexpr uint32_t kCreateGuild = 4040;
constexpr uint32_t kGuildLeft = 4043;
constexpr uint32_t kGuildInvite = 4044;
constexpr uint32_t kRaidTarget = 4056;
constexpr uint32_t kUpgradeResult = 4060;
constexpr uint32_t kUpgradeStates = 4061;
constexpr uint32_t kUpgradeBuilding = 4062;
constexpr uint32_t kUpgradeBuildingToo = 4063;
constexpr uint32_t kClearBuildings = 4070;
constexpr uint32_t kRotateBuilding = 4071;
constexpr uint32_t kMoveToSafeLands = 4073;
constexpr uint32_t kStoreRequest = 4074;
constexpr uint32_t kStoreBuy = 4077;
constexpr uint32_t kStoreRefresh = 4080;
constexpr uint32_t kPackOpened = 4081;
constexpr uint32_t kExperience = 4099;
constexpr uint32_t kGold = 4100;
constexpr uint32_t kFood = 4101;
constexpr uint32_t kWood = 4102;
constexpr uint32_t kStone = 4103;
constexpr uint32_t kVillagers = 4104;
constexpr uint32_t kLevel = 4105;
} // namespace DomainMsg

// The settings' DomainServerIP, empty without settings.
std::string GetDomainServerHost();

class CDomainNetIOClient : public CNetIOClient
{
public:
    static constexpr float kIdleLogoutSeconds = 900.0f;
    static constexpr int32_t kPeasantJobCount = 6;
    // Mail text limits, in characters.
    static constexpr size_t kMailRecipientChars = 80;
    static constexpr size_t kMailSubjectChars = 252;
    static constexpr size_t kMailBodyChars = 4096;
    // Other request texts, in characters (and never more bytes than the shared buffer holds).
    static constexpr size_t kRequestTextChars = 32767;

    // Connects at once; state 0 afterwards, gIdleTime 0; loads the domain rule values; the current
    // game mode (gVeskGame) becomes the mode the handlers update.
    explicit CDomainNetIOClient(std::string host = GetDomainServerHost());
    // Closes the connection to the server.
    ~CDomainNetIOClient() override;

    // Logs "Attempting to connect to Domain server...\n" and connects (state 2).
    bool Connect();
    // The node has exactly one connection and slot 0 yields it ("count < 2" logged for more).
    bool IsConnected() const;

    // The per-frame poll: the common poll, held back to pings while a loading section is open,
    // then the idle clock and, at kIdleLogoutSeconds, the idle logout.
    void Update(float dt);

    // Message 7: the login cookie of gUserInfo and the nation id of gpCurrNationRef's UIDcode
    // when both exist and the UIDcode is not 0, zeros otherwise.
    void RequestLogin();
    void Logout();
    void ExitGame();
    void RequestSetupInfo();
    void RequestNationInfo();
    void RequestCityInfo(int32_t territory);
    void RequestWalls();
    // The mode's gift count, 8 above 7, 0 at or below 0.
    void RequestGifts();
    void SendMessage4006();
    void RequestBuildGift(int16_t type, int16_t cellX, int16_t cellY, uint8_t territory, uint8_t rotation, float value,
                          int32_t giftId);
    // Nothing is sent for a type without type info (logged).
    void RequestBuild(int16_t type, int16_t cellX, int16_t cellY, uint8_t territory, uint8_t rotation);
    void RequestSellBuilding(uint32_t buildingId);
    void RequestHealStructure(int32_t buildingId);
    // choice: 0 safe lands, 1 wilderness.
    void SendMessage4013(int32_t territory, int32_t choice);
    // Nothing is sent for a card type without a card record (logged).
    void RequestCreateUnit(int16_t cardType, uint8_t troopCount, uint8_t territory, std::u16string_view name);
    void RequestDisbandUnit(const UnitInfo& unit);
    void RequestTransferUnit(const UnitInfo& unit, int32_t territory);
    void RequestResizeUnit(const UnitInfo& unit, uint32_t troopCount);
    void RequestRenameUnit(const UnitInfo& unit, std::u16string_view name);
    // itemId 0xFFFFFFFF takes the slot's item off (weapon: the weapon slot, else armour).
    void RequestEquipItem(const UnitInfo& unit, uint32_t itemId, bool weapon);
    // Pairs of (card type, count).
    void RequestResurrect(std::span<const std::pair<int32_t, int32_t>> cards);
    void RequestTaxRate(int32_t level);
    // Remembered: the reply (4023) is judged against these counts.
    void RequestPeasantJobs(const int32_t (&counts)[kPeasantJobCount]);
    void RequestEmails();
    // attachments: nine values (zero when none).
    void SendEmail(std::u16string_view recipient, std::u16string_view subject, std::u16string_view body,
                   const int32_t (&attachments)[9]);
    void RequestQuests();
    void RequestStartQuest(int32_t quest);
    void RequestWeaponList();
    void RequestArmorList();
    void RequestEnchantItem(uint32_t itemId, uint32_t enchantment);
    // Leaves the trade market first when inside it; sets the trade flag.
    void RequestEnterTrade();
    void RequestExitTrade();
    // Leaves the trade market first when inside it; sets the item shop flag.
    void RequestEnterItemShop();
    void RequestExitItemShop();
    void RequestGuildInfo();
    void RequestCreateGuild(std::u16string_view name);
    void SendGuildMessage4041(int32_t invitation);
    void SendGuildMessage4042(int32_t invitation);
    void SendGuildMessage4043();
    void SendGuildText4044(std::u16string_view nation);
    void SendGuildMessage4045(int32_t member);
    void SendGuildMessage4046(int32_t member);
    void SendGuildMessage4047(int32_t member);
    void SendText4056(std::u16string_view nation);
    void SendMessage4057();
    void SendMessage4059(int32_t upgrade);
    void SendMessage4061();
    void RequestUpgradeBuilding(int32_t building, int32_t value);
    void RequestClearBuildings();
    void RequestRotateBuilding(uint32_t buildingId, uint16_t rotation, uint16_t type);
    void SendMessage4072();
    void RequestMoveTerritoryToSafeLands(int32_t territory);
    // Goes out through gCDomainNetIO (nothing when there is none); withStoreFlag adds 2 to the
    // selector.
    void StoreRequest4074(int32_t list, int32_t selector, bool withStoreFlag);
    // paidInTokens: the store's second currency.
    void StoreBuy(int32_t offer, bool paidInTokens, int32_t value);
    void StoreRefresh();
    void StoreOpenPack(int32_t pack);

    bool IsInTrade() const { return mTradeFlag != 0; }
    bool IsInItemShop() const { return mItemShopFlag != 0; }

    // Public so that tests and fuzzers reach the dispatcher without a connection.
    void HandlePacket(const uint8_t* body, int32_t length) override;

protected:
    bool ContinuePoll() const override;
    bool HoldsMessages() const override;
    // Raises an event at a point (null: the origin) through the event map; tests record them.
    virtual void RaiseEvent(int16_t event, const float* position, const WQuat* orientation, int32_t value);

private:
    // Connection, requests (CDomainNetIOClient.cpp).
    void SendId(uint32_t id, const char* logLine);
    void SendIdValue(uint32_t id, int32_t value);
    // id, the text as UTF-8 (at most kRequestTextChars characters) and its NUL.
    void SendNamed(uint32_t id, std::u16string_view text);
    void IdleLogout();

    // Dispatch (CDomainNetIOClient_Dispatch.cpp).
    static bool IsUnknownId(uint32_t id);
    // The log line of a refused message.
    static void Refuse(uint32_t id, int32_t length, const char* why);
    void HandleLoginResult(const uint8_t* body, int32_t length);
    void HandleDirectValue(uint32_t id, const uint8_t* body, int32_t length);
    void HandleTradeResult(uint32_t id, const uint8_t* body, int32_t length);
    void ShowBox(const char* subject, const char* body, const char* button) const;
    // Runs one frame inside a loading section of its own, with progress added first.
    void DrawLoadingFrame(float progress);
    IDomainMode* Mode() const;
    // The mode's nation and its record; null when either is missing.
    CNation* Nation() const;
    NationInfo* NationRecord() const;

    // Nation, territories and buildings (CDomainNetIOClient_Nation.cpp).
    void HandleNationInfo(const uint8_t* body, int32_t length);
    void HandleCityInfo(const uint8_t* body, int32_t length);
    void HandleWalls();
    void HandleGifts(const uint8_t* body, int32_t length);
    void HandleResourceUpdate(const uint8_t* body, int32_t length);
    void HandleBuildCommand(const uint8_t* body, int32_t length);
    void HandleBuildingPoints(const uint8_t* body, int32_t length);
    void HandleHealStructure(const uint8_t* body, int32_t length);
    void HandleUpgradeResult(uint32_t result);
    void HandleUpgradeStates(const uint8_t* body, int32_t length);
    void HandleUpgradeStarted(uint32_t id, const uint8_t* body, int32_t length);
    void HandleClearBuildings(const uint8_t* body, int32_t length);
    // Event 3004 at every point of the type's faction variant, relative to the building's model.
    void RaiseAtVariantPoints(const CBuilding& building);

    // Units, cards, items, mail and guild (CDomainNetIOClient_Units.cpp).
    void HandleUnit(const uint8_t* body, int32_t length, bool allowCreate);
    void HandleArmyInfo(const uint8_t* body, int32_t length);
    void HandleCreateUnit(const uint8_t* body, int32_t length);
    void HandleDisbandUnit(const uint8_t* body, int32_t length);
    void HandleTransferUnit(const uint8_t* body, int32_t length);
    void HandleResizeUnit(const uint8_t* body, int32_t length);
    void HandleResurrectTroop(const uint8_t* body, int32_t length);
    void HandlePeasantJobs();
    void HandleEmailMessage(const uint8_t* body, int32_t length);
    void HandleItemList(uint32_t id, const uint8_t* body, int32_t length);
    void HandleGuildInfo(const uint8_t* body, int32_t length);
    void HandleGuildLeft();
    void HandlePackOpened(const uint8_t* body, int32_t length);

    uint8_t mTradeFlag = 0;            // 1 inside the trade market
    uint8_t mItemShopFlag = 0;         // 1 inside the item shop
    CVeskGame* mDomainMode = nullptr;  // gVeskGame when made; not owned
    IDomainMode* mModeOps = nullptr;   // the same mode's domain operations, or null
    int32_t mLastJobs[kPeasantJobCount] = {};
    bool mJobsRequested = false;       // a 4023 request went out
};

// The one domain client while the domain mode exists; null otherwise.
extern CDomainNetIOClient* gCDomainNetIO;
