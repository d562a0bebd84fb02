#pragma once
// A fake domain server: each nation that logs in (its account, faction and home city come from
// the realm's login check) gets a record, a home territory on its city's map with two buildings,
// a unit, a gift, unassigned and dead cards, weapons and armour pieces (one carried by the unit, one
// above the nation's level, one of a kind the unit's card cannot use), and a mailbox. It answers every
// request of the domain client:
//   setup info 4000 with nation info 4002, city info 4003 for territory 0 and walls 4004, then
//   the units (4007) and the card lists (4008); builds (4009, 4010) with a building (cells kept
//   without the map margin) or failure code 2 (unknown type or taken cell), 4 (the territory's
//   limit of kBuildLimit per type) or 5 (gold below kBuildCost); selling, healing, units, jobs,
//   tax, mail (the stored mails as 4026 each, then 4027), items (lists 4031 and 4032 in one part
//   each; equipping 4018 sub-code 4 answered with 4019; enchanting 4034 answered with 4006 and
//   both lists), trade and item shop (4037 accepted and followed by both lists), guild (4039 with
//   the nation's guild, led by it, and its other members; else its invitations; founding 4040,
//   accepting 4041 and declining 4042 an invitation, leaving 4043, inviting 4044 a nation the
//   server knows, promoting 4045, demoting 4046 and removing 4047 a member, each answered and the
//   guild sent again), upgrades, clearing, the store (categories 4075 and offers 4076 for a 4074:
//   two offers for credits, one for tournament tokens; a purchase 4077 paid in either and followed
//   by 4006, the packs 4080) and card packs.
// Resource and mail updates are pushed on demand. Texts travel as UTF-8. Main thread only.
#include "tests/kit/FakeServiceServer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class FakeDomainServer final : public FakeServiceServer
{
public:
    static constexpr int32_t kTerritories = 9;
    static constexpr int32_t kBuildLimit = 3;
    static constexpr float kBuildCost = 50.0f;
    static constexpr int32_t kTerritorySize = 40; // cells per side, without the margin
    // Cells round them. The nation's buildings are kept and sent (4003) inside the margin; a build
    // request and its answer (4010) name the map's own cells, counted from its edge.
    static constexpr int32_t kTerritoryMargin = 30;
    static constexpr uint32_t kNoMap = 0xFFFFFFFFu;

    struct Building
    {
        uint8_t mType = 0;
        uint8_t mX = 0;
        uint8_t mY = 0;
        uint8_t mFlags = 0;    // rotation in bits 0-2
        float mHitPoints = 0.0f;
        float mDamage = 0.0f;
        int32_t mId = 0;
    };
    struct Unit
    {
        uint32_t mId = 0;
        uint32_t mExperience = 0;
        uint16_t mCardType = 0;
        uint8_t mTroops = 0;
        uint8_t mTerritory = 0;
        std::string mName;
        uint32_t mWeaponItem = 0; // the item id in each slot; 0 none
        uint32_t mArmourItem = 0;
    };
    struct Item
    {
        uint32_t mId = 0;
        uint16_t mIds[4] = {}; // quality, material, special, enchantment
    };
    struct Mail
    {
        uint32_t mId = 0;
        uint32_t mFlags = 0;   // bit 0: an alert
        std::string mSender;
        std::string mSubject;
        std::string mBody;
        uint32_t mDate = 0;                  // byte 0 the day, byte 1 the month
        std::array<int32_t, 9> mAttachments{}; // gold, wood, stone, food, 0, card, count, card, count
    };
    struct GuildMember
    {
        uint32_t mNationId = 0;
        std::string mName;
        uint16_t mRank = 0;       // 0 member, 1 officer, 2 guild master
        uint16_t mFactionBit = 1;
        uint32_t mLastSeen = 0;   // seconds
    };
    struct GuildInvite
    {
        uint32_t mGuildId = 0;
        std::string mGuildName;
        std::string mFrom;        // the inviting nation
    };
    struct Nation
    {
        std::string mName;
        uint8_t mFaction = 1;
        int32_t mLevel = 1;
        int32_t mExperience = 0;
        int32_t mTax = 0;
        std::array<float, 7> mResources = {1000, 500, 400, 600, 20, 50, 10};
        int32_t mCredits = 500;
        std::array<int32_t, 6> mJobs = {4, 4, 4, 4, 2, 2};
        std::array<uint32_t, kTerritories> mMapIds{};
        std::array<std::vector<Building>, kTerritories> mBuildings;
        std::vector<Unit> mUnits;
        std::vector<std::array<uint32_t, 10>> mGifts; // gift id, building type, 7 values, a float
        std::map<int32_t, int32_t> mCards;            // unassigned, by card type
        std::map<int32_t, int32_t> mDeadCards;        // dead, by card type
        std::vector<Item> mWeapons;
        std::vector<Item> mArmour;
        std::vector<Mail> mMails;
        std::string mGuild;
        uint16_t mGuildRank = 2;                 // the nation's own rank in its guild
        std::vector<GuildMember> mGuildMembers; // the guild's other members
        std::vector<GuildInvite> mGuildInvites;
        int32_t mTournamentTokens = 30;
        std::vector<std::pair<uint32_t, uint32_t>> mPacks = {{1, 2}, {2, 1}}; // unopened: pack id, count
        std::array<uint8_t, 57> mUpgrades{};
        std::string mQuestProgress = "0120000000000000"; // one digit a campaign index
        uint16_t mClearAllowance = 2;
    };

    // Login replies: 0 accepted, 2 refused (the client's invalid-login result).
    explicit FakeDomainServer(uint16_t port = 0) : FakeServiceServer(port, "domain", 0, 2) {}

    // Called at each nation's first entry, after the defaults above: a realm gives it more.
    using NationStart = std::function<void(uint32_t nationId, Nation& nation)>;
    void SetNationStart(NationStart start) { mNationStart = std::move(start); }

    // The nation's state, made at its first login; null before.
    Nation* FindNation(uint32_t nationId);
    // Sends the nation's resources (4006) to each of its logged-in slots.
    void PushResources(uint32_t nationId);
    // The item shop's side (the trade server's purchases and sales): a bought item joins the
    // nation's weapon or armour list for `price` gold, a sold one leaves it for `price`; either way
    // the nation's slots get the resources (4006) and both lists. The purchase answers 0, or 2
    // when the gold is short (nothing changes then); a sale of an item the nation lacks or a unit
    // carries is refused (false).
    uint32_t BuyShopItem(uint32_t nationId, const Item& item, uint32_t price);
    bool SellShopItem(uint32_t nationId, uint32_t itemId, uint32_t price);

    // A unit joins the nation (the server gives it an id, returned) and its logged-in slots get
    // its record (4007), as when the realm hands out a unit on its own; 0 for an unknown nation.
    uint32_t PushUnit(uint32_t nationId, Unit unit);
    // Puts a mail in the nation's mailbox and tells its logged-in slots (4028; an alert also
    // goes out whole as 4026).
    void PushMail(uint32_t nationId, const Mail& mail);
    // Nations entering from now on also hold, at home, the barracks (type 5) and the quest hall
    // (type 14) that open the battle finder, and a wilderness territory (1) with two completed
    // mines (type 32) from which they may raid.
    void GiveWarBuildings(bool give) { mWarBuildings = give; }
    static constexpr uint8_t kBarracksType = 5;
    static constexpr uint8_t kQuestHallType = 14;
    static constexpr uint8_t kMineType = 32;
    static constexpr uint32_t kWildernessMap = 'W' << 24 | 'I' << 16 | 'L' << 8 | 'D';
    // The raid target the server knows (4056), with its raidable territories 1 and 3.
    static constexpr const char* kRaidableNation = "Sparring Nation";

protected:
    void OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body) override;

private:
    Nation& NationOf(const ServiceAccount& account);
    std::vector<uint8_t> NationInfo(const Nation& nation) const;
    std::vector<uint8_t> CityInfo(const Nation& nation, uint8_t territory) const;
    std::vector<uint8_t> UnitRecord(uint32_t id, const Unit& unit, const Nation& nation) const;
    std::vector<uint8_t> Resources(const Nation& nation) const;
    // A card list (4008): `list` 0 the unassigned cards, 3 the dead.
    std::vector<uint8_t> Cards(uint32_t list, const std::map<int32_t, int32_t>& cards) const;
    std::vector<uint8_t> Gifts(const Nation& nation) const;
    std::vector<uint8_t> Items(uint32_t id, const std::vector<Item>& items) const;
    // Resources (4006), the weapon list and the armour list to each of the nation's slots.
    void PushItems(uint32_t nationId, const Nation& nation);
    void EnchantItem(int32_t slot, Nation& nation, std::span<const uint8_t> body);
    static const Item* FindItem(const Nation& nation, uint32_t itemId);
    uint32_t mNextItem = 3101;
    std::vector<uint8_t> MailMessage(const Mail& mail) const;
    std::vector<uint8_t> GuildAnswer(const ServiceAccount& account, const Nation& nation) const;
    void StoreCatalogue(int32_t slot, uint32_t category, uint32_t flags);
    void Guild(int32_t slot, const ServiceAccount& account, Nation& nation, uint32_t id, std::span<const uint8_t> body);
    void StoreBuy(int32_t slot, Nation& nation, std::span<const uint8_t> body);
    std::vector<uint8_t> Packs(const Nation& nation) const;
    void SetUp(int32_t slot, const Nation& nation);
    // Answers a build (or a gift's) with the building or a failure code.
    void Build(int32_t slot, Nation& nation, std::span<const uint8_t> body, bool gift);
    void ChangeUnit(int32_t slot, Nation& nation, std::span<const uint8_t> body);
    void SendMail(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    Unit* FindUnit(Nation& nation, uint32_t id);
    std::vector<int32_t> SlotsOf(uint32_t nationId);

    std::map<uint32_t, Nation> mNations;
    int32_t mNextBuilding = 1001;
    bool mWarBuildings = false;
    uint32_t mNextUnit = 501;
    uint32_t mNextMail = 9001;
    NationStart mNationStart;
};
