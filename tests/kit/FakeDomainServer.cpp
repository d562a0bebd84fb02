/*
 * Plays a realm in memory: every request is answered from a Nation record kept by nation id, which
 * NationOf sets up when it is first needed and later requests read and change. OnRequest answers
 * small requests itself and hands the larger ones to helpers such as Build, ChangeUnit, Guild and
 * StoreBuy. Builders such as NationInfo, CityInfo, UnitRecord and Items only turn the current
 * state into a message, so a handler must change the state before it calls them. PushUnit,
 * PushMail and the shop calls change a nation from outside a request and tell all its logged-in
 * slots; they look the nation up without creating it.
 */
#include "tests/kit/FakeDomainServer.h"

#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/BattleSamples.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// The city info carries hit points, the build reply a fraction of the full ones.
constexpr float kFinishedFraction = 1.0f;

// Stored buildings hold real hit points because CityInfo sends the stored number as it is. The
// build reply sends kFinishedFraction in its place.
float FinishedHitPoints(uint8_t type)
{
    return static_cast<float>(SampleBuildingFullHitPoints(type));
}
constexpr uint32_t kGuildMember = 2;
constexpr int32_t kLastBuildingType = 40;
constexpr uint32_t kCreateUnitFailed = 4015; // then a code: 1 refused, 2 the territory is full
constexpr uint32_t kManpower = 4057;
constexpr uint32_t kQuestProgress = DomainMsg::kQuests;

// A position past the end reads as 0, so a short body gives zero fields.
uint8_t ReadU8(std::span<const uint8_t> body, size_t at)
{
    return at < body.size() ? body[at] : 0;
}

// Writes 16 bytes: four single bytes, two floats and the id. Returns the same body so that calls
// can be chained.
NetBody& AddBuilding(NetBody& out, const FakeDomainServer::Building& building)
{
    return out.U8(building.mType).U8(building.mX).U8(building.mY).U8(building.mFlags).F32(building.mHitPoints)
        .F32(building.mDamage).U32(static_cast<uint32_t>(building.mId));
}

// Two squares overlap (footprint 1 each: the fake keeps no building types).
bool Taken(const std::vector<FakeDomainServer::Building>& buildings, uint8_t x, uint8_t y)
{
    return std::any_of(buildings.begin(), buildings.end(), [&](const auto& b) { return b.mX == x && b.mY == y; });
}
} // namespace

FakeDomainServer::Nation* FakeDomainServer::FindNation(uint32_t nationId)
{
    const auto found = mNations.find(nationId);
    return found == mNations.end() ? nullptr : &found->second;
}

// A nation may be logged in on several slots, and a push goes to each. With none the result is
// empty: the push methods then still change the nation but send nothing.
std::vector<int32_t> FakeDomainServer::SlotsOf(uint32_t nationId)
{
    std::vector<int32_t> slots;
    for (const int32_t slot : GetLoggedInSlots())
        if (const ServiceAccount* account = FindAccount(slot); account != nullptr && account->mNationId == nationId)
            slots.push_back(slot);
    return slots;
}

// The account's name, faction and level are copied only when the record is created; after that the
// stored nation is returned as earlier requests left it.
FakeDomainServer::Nation& FakeDomainServer::NationOf(const ServiceAccount& account)
{
    const auto found = mNations.find(account.mNationId);
    if (found != mNations.end())
        return found->second;
    Nation& nation = mNations[account.mNationId];
    nation.mName = account.mNationName;
    nation.mFaction = account.mFactionBit;
    nation.mLevel = account.mLevel;
    // The experience its level starts at, so that the level the client works out from it is the
    // one the nation list shows; none without the rule values.
    if (gDomainServerValues != nullptr && account.mLevel > 1)
        nation.mExperience = GetPlayerXPForLevel(account.mLevel - 1);
    // Every territory starts without a map, then territory 0 gets the account's city. The fill has
    // to come first, or it would wipe the city.
    nation.mMapIds.fill(kNoMap);
    nation.mMapIds[0] = account.mCity;
    // Every building finished: the stronghold (which holds the market, open only in a finished
    // one) and a tower.
    const auto finished = [this](uint8_t type, uint8_t x, uint8_t y, uint8_t flags) {
        // Each call takes the next building id. The braced lists below are evaluated left to
        // right, so the stronghold gets a lower id than the tower. Ids are shared by all nations
        // of this server.
        return Building{type, x, y, flags, FinishedHitPoints(type), 0.0f, mNextBuilding++};
    };
    nation.mBuildings[0] = {finished(kSampleStrongholdType, 20, 20, 0), finished(kSampleTowerType, 10, 12, 1)};
    if (mWarBuildings)
    {
        nation.mBuildings[0].push_back(finished(kBarracksType, 30, 10, 0));
        nation.mBuildings[0].push_back(finished(kQuestHallType, 8, 30, 0));
        nation.mMapIds[1] = kWildernessMap;
        nation.mBuildings[1] = {finished(kMineType, 10, 10, 0), finished(kMineType, 14, 10, 0)};
    }
    // The last two numbers are the carried items. They must match ids in the weapon and armour
    // lists below, because UnitRecord looks the item's components up there.
    nation.mUnits = {Unit{mNextUnit++, 120, 1, 2, 0, "Home Guard", 3001, 3002}};
    // The first word, 77, is the id by which Build removes the gift once it is used. The last is a
    // float kept as its bits, since Gifts sends the whole record as 32-bit words.
    nation.mGifts = {{77, 7, 0, 0, 0, 0, 0, 0, 0, std::bit_cast<uint32_t>(2.5f)}};
    // Card type to copies held: four of type 1, two of type 2, three of type 5. Creating a unit
    // uses one copy per troop.
    nation.mCards = {{1, 4}, {2, 2}, {5, 3}};
    nation.mDeadCards = {{1, 2}, {2, 1}};
    // The sample catalogue's iron sword (carried), a masterwork axe of speed (far above a new
    // nation's level), a war staff and a bow; a leather vest (carried) and plate mail.
    nation.mWeapons = {Item{3001, {1, 1, 0, 0}}, Item{3003, {2, 3, 1, 0}}, Item{3004, {0, 4, 0, 0}},
                       Item{3005, {0, 2, 0, 0}}};
    // A second component of 10000 or more marks armour. ChangeUnit and BuyShopItem use that test
    // to choose between weapon and armour, so new sample items have to follow it.
    nation.mArmour = {Item{3002, {1, 10001, 0, 0}}, Item{3006, {0, 10002, 0, 0}}};
    nation.mMails = {Mail{.mId = mNextMail++, .mSender = "Herald", .mSubject = "Welcome", .mBody = "Your domain awaits."}};
    if (mNationStart)
    {
        // Runs after the defaults are in place, so the callback can replace any of them. Mails it
        // leaves with id 0 are numbered afterwards; other ids are kept.
        mNationStart(account.mNationId, nation);
        for (Mail& mail : nation.mMails)
            if (mail.mId == 0)
                mail.mId = mNextMail++;
    }
    Log("nation " + std::to_string(account.mNationId) + " \"" + nation.mName + "\" enters the domain");
    return nation;
}

// NationInfo begins with these same fields in the same order, so a change of layout here concerns
// that method too.
std::vector<uint8_t> FakeDomainServer::Resources(const Nation& nation) const
{
    NetBody out(DomainMsg::kResources);
    for (const float amount : nation.mResources)
        out.F32(amount);
    return out.U32(0).U32(static_cast<uint32_t>(nation.mCredits)).U32(static_cast<uint32_t>(nation.mTournamentTokens));
}

std::vector<uint8_t> FakeDomainServer::NationInfo(const Nation& nation) const
{
    NetBody out(DomainMsg::kNationInfo);
    for (const float amount : nation.mResources)
        out.F32(amount);
    out.U32(0).U32(static_cast<uint32_t>(nation.mCredits)).U32(static_cast<uint32_t>(nation.mTournamentTokens));
    for (const int32_t jobs : nation.mJobs)
        out.U32(static_cast<uint32_t>(jobs));
    // Eleven fixed values, for i from 1 to 11. The message is a plain run of fields, so one more
    // or less would shift everything after them.
    for (int i = 1; i < 12; ++i)
        out.F32(1.0f);
    for (const uint8_t flag : nation.mUpgrades)
        out.U8(flag);
    out.Zeros(3).Zeros(20).F32(1.0f);
    // One word per territory, with kNoMap where the nation has no land yet.
    for (const uint32_t mapId : nation.mMapIds)
        out.U32(mapId);
    out.U32(static_cast<uint32_t>(nation.mTax)).U32(static_cast<uint32_t>(nation.mLevel));
    out.U32(static_cast<uint32_t>(nation.mExperience)).U16(0).Zeros(2).U16(nation.mClearAllowance);
    out.U8(nation.mFaction).U8(0);
    return out.Text(nation.mName).Text(nation.mGuild);
}

// The territory indexes two arrays here, so callers must keep it below kTerritories: OnRequest
// tests it and SetUp loops within the limit. A territory without buildings gives a count of 0.
std::vector<uint8_t> FakeDomainServer::CityInfo(const Nation& nation, uint8_t territory) const
{
    const auto& buildings = nation.mBuildings[territory];
    NetBody out(DomainMsg::kCityInfo);
    out.U16(static_cast<uint16_t>(buildings.size())).U8(territory).U32(nation.mMapIds[territory]);
    for (const Building& building : buildings)
        AddBuilding(out, building);
    return out;
}

// Looks through weapons, then armour, and returns null when neither holds the id. The pointer
// leads into one of those vectors, so it must not be kept while items are added or erased.
const FakeDomainServer::Item* FakeDomainServer::FindItem(const Nation& nation, uint32_t itemId)
{
    for (const std::vector<Item>* list : {&nation.mWeapons, &nation.mArmour})
        for (const Item& item : *list)
            if (item.mId == itemId)
                return &item;
    return nullptr;
}

// The id chooses the message around one shared layout: kUnitInfo for a unit the client is to learn
// of, kUnitUpdate after a change.
std::vector<uint8_t> FakeDomainServer::UnitRecord(uint32_t id, const Unit& unit, const Nation& nation) const
{
    NetBody out(id);
    out.U32(unit.mId).U32(unit.mExperience).U16(unit.mCardType).U8(unit.mTroops).U8(unit.mTerritory);
    out.U32(unit.mWeaponItem).U32(unit.mArmourItem);
    for (const uint32_t itemId : {unit.mWeaponItem, unit.mArmourItem})
    {
        // Id 0 means nothing is carried. That case and an id found in neither list both send four
        // components of 0xFFFF, so the name always begins at the same offset.
        const Item* const item = itemId != 0 ? FindItem(nation, itemId) : nullptr;
        for (int i = 0; i < 4; ++i)
            out.U16(item != nullptr ? item->mIds[i] : 0xFFFF);
    }
    return out.Text(unit.mName);
}

// SetUp uses list 0 for the nation's cards and 3 for its dead ones. An entry whose count has
// dropped to 0 is still sent, since nothing is filtered out.
std::vector<uint8_t> FakeDomainServer::Cards(uint32_t list, const std::map<int32_t, int32_t>& cards) const
{
    NetBody out(DomainMsg::kArmyInfo);
    out.U32(list).U32(static_cast<uint32_t>(cards.size()));
    for (const auto& [type, count] : cards)
        out.U32(static_cast<uint32_t>(type)).U32(static_cast<uint32_t>(count));
    return out;
}

std::vector<uint8_t> FakeDomainServer::Gifts(const Nation& nation) const
{
    NetBody out(DomainMsg::kGifts);
    out.U32(static_cast<uint32_t>(nation.mGifts.size()));
    for (const auto& gift : nation.mGifts)
        for (const uint32_t value : gift)
            out.U32(value);
    return out;
}

std::vector<uint8_t> FakeDomainServer::Items(uint32_t id, const std::vector<Item>& items) const
{
    NetBody out(id);
    // One part: part 0 of 1.
    out.U8(0).U8(1).U16(static_cast<uint16_t>(items.size()));
    // Twelve bytes an item: the id in four, then four components of two bytes each.
    for (const Item& item : items)
        out.U32(item.mId).U16(item.mIds[0]).U16(item.mIds[1]).U16(item.mIds[2]).U16(item.mIds[3]);
    return out;
}

std::vector<uint8_t> FakeDomainServer::MailMessage(const Mail& mail) const
{
    NetBody out(DomainMsg::kEmail);
    out.U32(mail.mId).U32(mail.mDate).U32(mail.mFlags);
    for (const int32_t word : mail.mAttachments)
        out.U32(static_cast<uint32_t>(word));
    return out.Text(mail.mSender).Text(mail.mSubject).Text(mail.mBody);
}

// Sends the current amounts and changes nothing itself, so it is to be called after the amounts
// were altered. An unknown nation is ignored.
void FakeDomainServer::PushResources(uint32_t nationId)
{
    if (const Nation* nation = FindNation(nationId))
        for (const int32_t slot : SlotsOf(nationId))
            Send(slot, Resources(*nation));
}

// The unit's own id is overwritten with a new one, which is returned for later requests about this
// unit. 0 means the nation has no record yet, and then nothing is stored or sent.
uint32_t FakeDomainServer::PushUnit(uint32_t nationId, Unit unit)
{
    Nation* const nation = FindNation(nationId);
    if (nation == nullptr)
        return 0;
    unit.mId = mNextUnit++;
    nation->mUnits.push_back(unit);
    for (const int32_t slot : SlotsOf(nationId))
        Send(slot, UnitRecord(DomainMsg::kUnitInfo, unit, *nation));
    return unit.mId;
}

void FakeDomainServer::PushMail(uint32_t nationId, const Mail& mail)
{
    Nation* const nation = FindNation(nationId);
    if (nation == nullptr)
        return;
    // The copy gets a fresh id whatever the caller's mail had, so one Mail object can be pushed
    // several times.
    Mail stored = mail;
    stored.mId = mNextMail++;
    nation->mMails.push_back(stored);
    for (const int32_t slot : SlotsOf(nationId))
    {
        // With bit 0 of the flags set the whole mail goes out ahead of the notice. Without it the
        // client gets just the notice, and the text follows when it asks with kEmails.
        if ((stored.mFlags & 1) != 0)
            Send(slot, MailMessage(stored));
        Send(slot, NetBody(DomainMsg::kEmailUpdate));
    }
}

void FakeDomainServer::SetUp(int32_t slot, const Nation& nation)
{
    Send(slot, NationInfo(nation));
    // Territory 0 is sent even when it is empty; the loop below leaves out the other territories
    // that have no buildings.
    Send(slot, CityInfo(nation, 0));
    // The other territories' buildings count toward what the nation may do (raids).
    for (uint8_t territory = 1; territory < kTerritories; ++territory)
        if (!nation.mBuildings[territory].empty())
            Send(slot, CityInfo(nation, territory));
    Send(slot, NetBody(DomainMsg::kWalls));
    for (const Unit& unit : nation.mUnits)
        Send(slot, UnitRecord(DomainMsg::kUnitInfo, unit, nation));
    Send(slot, Cards(0, nation.mCards));
    Send(slot, Cards(3, nation.mDeadCards));
}

// Works in two halves: first every check, which only picks a refusal code, then the changes. A
// refused build therefore leaves buildings, gifts and gold as they were. A gift build costs no
// gold and uses up the gift instead.
void FakeDomainServer::Build(int32_t slot, Nation& nation, std::span<const uint8_t> body, bool gift)
{
    const uint16_t type = ReadU16(body, 4);
    const uint16_t mapX = ReadU16(body, 6);
    const uint16_t mapY = ReadU16(body, 8);
    const uint8_t territory = ReadU8(body, 10);
    const uint8_t rotation = ReadU8(body, 11);
    const uint32_t giftId = ReadU32(body, 16);
    // The client sends map cells, which count the margin around the territory; stored buildings
    // count from the territory's corner. With a margin of 10, map cell 30 would be stored as 20.
    const auto inside = [](uint16_t cell) { return cell >= kTerritoryMargin && cell < kTerritoryMargin + kTerritorySize; };
    // For a cell inside the margin this cast wraps, but the condition below tests both cells
    // before it hands x and y to Taken, and a refusal does not use them.
    const uint8_t x = static_cast<uint8_t>(mapX - kTerritoryMargin);
    const uint8_t y = static_cast<uint8_t>(mapY - kTerritoryMargin);
    uint16_t code = 0;
    // The order matters: the territory is tested before it indexes mBuildings, and the first
    // failure decides the code. A build on a taken cell by a nation without gold is refused with
    // 2, not 5.
    if (body.size() < 12 || type > kLastBuildingType || territory >= kTerritories || !inside(mapX) || !inside(mapY) ||
        Taken(nation.mBuildings[territory], x, y))
        code = 2;
    else if (std::count_if(nation.mBuildings[territory].begin(), nation.mBuildings[territory].end(),
                           [&](const Building& b) { return b.mType == type; }) >= kBuildLimit)
        code = 4;
    else if (!gift && nation.mResources[0] < kBuildCost)
        code = 5;
    if (code != 0)
    {
        Log("build of type " + std::to_string(type) + " refused, code " + std::to_string(code));
        // Has the same length as the success reply: 2 + 2 + 12 bytes here, against three 16-bit
        // values, two bytes, a float and an id there, 16 in both. 0xFFFF stands where the type
        // would be.
        Send(slot, NetBody(DomainMsg::kBuild).U16(0xFFFF).U16(code).Zeros(12));
        return;
    }
    // Only the low three bits of the rotation are kept as flags, so 9 is stored as 1.
    const Building building{static_cast<uint8_t>(type), x, y, static_cast<uint8_t>(rotation & 7),
                            FinishedHitPoints(static_cast<uint8_t>(type)), 0.0f, mNextBuilding++};
    nation.mBuildings[territory].push_back(building);
    Log("built type " + std::to_string(type) + " at (" + std::to_string(x) + "," + std::to_string(y) + "), id " +
        std::to_string(building.mId));
    // The reply repeats the map cells of the request, not the territory cells that were stored.
    Send(slot, NetBody(DomainMsg::kBuild).U16(type).U16(mapX).U16(mapY).U8(territory).U8(building.mFlags).F32(kFinishedFraction)
                   .U32(static_cast<uint32_t>(building.mId)));
    if (gift)
    {
        std::erase_if(nation.mGifts, [&](const auto& g) { return g[0] == giftId; });
        Send(slot, Gifts(nation));
        return;
    }
    // Resource 0 is the gold. The new amounts follow the build reply as a message of their own,
    // because that reply carries no resources.
    nation.mResources[0] -= kBuildCost;
    Send(slot, Resources(nation));
}

// Returns null for an unknown id. The pointer leads into mUnits and does not outlive adding or
// removing a unit.
FakeDomainServer::Unit* FakeDomainServer::FindUnit(Nation& nation, uint32_t id)
{
    for (Unit& unit : nation.mUnits)
        if (unit.mId == id)
            return &unit;
    return nullptr;
}

// The sub-code selects the change: 2 troops, 3 name, 4 a carried item. Sub-code 2 has a short
// answer of its own and returns; the others, an unknown one included, end with the full unit
// record. An unknown unit gets no answer.
void FakeDomainServer::ChangeUnit(int32_t slot, Nation& nation, std::span<const uint8_t> body)
{
    const uint32_t subCode = ReadU32(body, 4);
    Unit* const unit = FindUnit(nation, ReadU32(body, 8));
    if (unit == nullptr)
        return;
    if (subCode == 2)
    {
        unit->mTroops = static_cast<uint8_t>(ReadU32(body, 12));
        Send(slot, NetBody(DomainMsg::kChangeUnit).U32(2).U32(unit->mId).U32(unit->mTroops));
        return;
    }
    if (subCode == 3)
        if (const auto name = ReadText(body, 12))
            unit->mName = *name;
    if (subCode == 4 && body.size() >= 20)
    {
        const uint32_t itemId = ReadU32(body, 12);
        // 0xFFFFFFFF takes an item off, and the word at offset 16 tells which: 1 the weapon,
        // anything else the armour. To put one on, the item itself decides: a second component of
        // 10001 goes to armour, one of 3 to the weapon. An id the nation does not own changes
        // nothing.
        if (itemId == 0xFFFFFFFFu)
            (ReadU32(body, 16) == 1 ? unit->mWeaponItem : unit->mArmourItem) = 0;
        else if (const Item* const item = FindItem(nation, itemId))
            (item->mIds[1] >= 10000 ? unit->mArmourItem : unit->mWeaponItem) = itemId;
    }
    Send(slot, UnitRecord(DomainMsg::kUnitUpdate, *unit, nation));
}

void FakeDomainServer::EnchantItem(int32_t slot, Nation& nation, std::span<const uint8_t> body)
{
    if (body.size() < 12)
        return;
    // The enchantment is the fourth component, so a new one replaces the last. An unknown item id
    // changes nothing, but the resources and both lists are sent all the same.
    const uint32_t itemId = ReadU32(body, 4);
    for (std::vector<Item>* list : {&nation.mWeapons, &nation.mArmour})
        for (Item& item : *list)
            if (item.mId == itemId)
                item.mIds[3] = static_cast<uint16_t>(ReadU32(body, 8));
    Log("slot " + std::to_string(slot) + ": enchants item " + std::to_string(itemId) + " with " +
        std::to_string(ReadU32(body, 8)));
    Send(slot, Resources(nation));
    Send(slot, Items(DomainMsg::kWeaponList, nation.mWeapons));
    Send(slot, Items(DomainMsg::kArmorList, nation.mArmour));
}

// EnchantItem sends the same three messages to the asking slot alone; the shop calls know only the
// nation, so here each of its slots gets them.
void FakeDomainServer::PushItems(uint32_t nationId, const Nation& nation)
{
    for (const int32_t slot : SlotsOf(nationId))
    {
        Send(slot, Resources(nation));
        Send(slot, Items(DomainMsg::kWeaponList, nation.mWeapons));
        Send(slot, Items(DomainMsg::kArmorList, nation.mArmour));
    }
}

// Returns 0 when bought and 2 when refused. The funds are tested before anything changes, and a
// nation with exactly the price can buy.
uint32_t FakeDomainServer::BuyShopItem(uint32_t nationId, const Item& item, uint32_t price)
{
    Nation* const nation = FindNation(nationId);
    if (nation == nullptr || nation->mResources[0] < static_cast<float>(price))
        return 2;
    nation->mResources[0] -= static_cast<float>(price);
    // The copy gets an id of its own, so buying the same shop item twice gives two items that
    // units can carry separately.
    Item bought = item;
    bought.mId = mNextItem++;
    (item.mIds[1] >= 10000 ? nation->mArmour : nation->mWeapons).push_back(bought);
    PushItems(nationId, *nation);
    return 0;
}

bool FakeDomainServer::SellShopItem(uint32_t nationId, uint32_t itemId, uint32_t price)
{
    Nation* const nation = FindNation(nationId);
    if (nation == nullptr || FindItem(*nation, itemId) == nullptr)
        return false;
    // A carried item is not sold: the unit would keep an id that FindItem no longer finds, and its
    // record would show empty components.
    for (const Unit& unit : nation->mUnits)
        if (unit.mWeaponItem == itemId || unit.mArmourItem == itemId)
            return false;
    for (std::vector<Item>* list : {&nation->mWeapons, &nation->mArmour})
        std::erase_if(*list, [&](const Item& item) { return item.mId == itemId; });
    nation->mResources[0] += static_cast<float>(price);
    PushItems(nationId, *nation);
    return true;
}

void FakeDomainServer::SendMail(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    // Each read moves next to the start of the following text, so the three must be read in this
    // order. A failed read skips the later ones, which is why testing the last text covers all
    // three.
    size_t next = 0;
    const auto recipient = ReadText(body, 52, &next);
    const auto subject = recipient ? ReadText(body, next, &next) : std::nullopt;
    const auto text = subject ? ReadText(body, next, &next) : std::nullopt;
    if (!text)
    {
        Log("slot " + std::to_string(slot) + ": a malformed mail, not delivered");
        return;
    }
    // Only nations with a record can receive mail, and the name must match exactly, case included.
    // The first match gets it and ends the search.
    for (auto& [id, nation] : mNations)
        if (nation.mName == *recipient)
        {
            // The sender's name comes from the logged-in account, not from the message. The id is
            // left unset because PushMail assigns it.
            Mail mail{.mSender = account.mNationName, .mSubject = *subject, .mBody = *text};
            for (size_t i = 0; i < mail.mAttachments.size(); ++i)
                mail.mAttachments[i] = static_cast<int32_t>(ReadU32(body, 16 + 4 * i));
            PushMail(id, mail);
            return;
        }
    Log("mail to unknown nation \"" + *recipient + "\" dropped");
}

// The first word tells three layouts apart: 0 no guild, 1 invitations, 2 the full member list.
// Being in a guild comes first, so invitations are listed only while the guild name is empty.
std::vector<uint8_t> FakeDomainServer::GuildAnswer(const ServiceAccount& account, const Nation& nation) const
{
    constexpr uint32_t kNoGuild = 0;
    constexpr uint32_t kInvited = 1;
    if (nation.mGuild.empty())
    {
        if (nation.mGuildInvites.empty())
            return NetBody(DomainMsg::kGuildInfo).U32(kNoGuild).Get();
        NetBody answer(DomainMsg::kGuildInfo);
        answer.U32(kInvited).U32(static_cast<uint32_t>(nation.mGuildInvites.size()));
        for (const GuildInvite& invite : nation.mGuildInvites)
            answer.U32(invite.mGuildId).U16(5).U16(8).Field(invite.mFrom, 77).Field(invite.mGuildName, 127);
        return answer.Get();
    }
    NetBody answer(DomainMsg::kGuildInfo);
    // The nation is not in its own mGuildMembers, so the count adds one for it: two other members
    // give 3. Its record is written first, then theirs.
    answer.U32(kGuildMember).U32(account.mNationId).U32(static_cast<uint32_t>(1 + nation.mGuildMembers.size()));
    answer.Field(nation.mGuild, 128);
    answer.U32(account.mNationId);
    // The amounts lose their fraction here: 99.9 is sent as 99.
    for (int i = 0; i < 4; ++i)
        answer.U32(static_cast<uint32_t>(nation.mResources[static_cast<size_t>(i)]));
    answer.U32(0).U32(1).U16(account.mFactionBit).U16(nation.mGuildRank).Field(nation.mName, 80);
    // The same record as the nation's own above: four fixed numbers take the place of the four
    // resource amounts, and mLastSeen the place of the 0.
    for (const GuildMember& member : nation.mGuildMembers)
        answer.U32(member.mNationId).U32(120).U32(80).U32(60).U32(40).U32(member.mLastSeen).U32(1)
            .U16(member.mFactionBit).U16(member.mRank).Field(member.mName, 80);
    return answer.Get();
}

// A case that breaks goes on to send the full guild answer; one that returns has already sent what
// it needs, or nothing, as when an invitation is declined.
void FakeDomainServer::Guild(int32_t slot, const ServiceAccount& account, Nation& nation, uint32_t id,
                             std::span<const uint8_t> body)
{
    using namespace DomainMsg;
    const uint32_t value = ReadU32(body, 4);
    // Looked up once for promote, demote and remove. For the other requests the word at offset 4
    // is a guild id or the start of a text, and the result is not used.
    const auto member = std::find_if(nation.mGuildMembers.begin(), nation.mGuildMembers.end(),
                                     [&](const GuildMember& m) { return m.mNationId == value; });
    switch (id)
    {
    case kCreateGuild:
        if (const auto name = ReadText(body, 4))
            nation.mGuild = *name;
        break;
    case 4041: // accept an invitation: its guild, led by the inviting nation
    {
        const auto invite = std::find_if(nation.mGuildInvites.begin(), nation.mGuildInvites.end(),
                                         [&](const GuildInvite& i) { return i.mGuildId == value; });
        if (invite == nation.mGuildInvites.end())
        {
            Send(slot, NetBody(id).U32(4)); // not invited
            return;
        }
        nation.mGuild = invite->mGuildName;
        nation.mGuildRank = 0;
        nation.mGuildMembers = {GuildMember{invite->mGuildId, invite->mFrom, 2, 8, 0}};
        // Comes last because invite points into this list; its name and id must be copied before
        // the list is cleared.
        nation.mGuildInvites.clear();
        // The result goes out first, then the break leads to the guild answer, which now describes
        // the new guild.
        Send(slot, NetBody(id).U32(0));
        break;
    }
    case 4042: // decline
        std::erase_if(nation.mGuildInvites, [&](const GuildInvite& i) { return i.mGuildId == value; });
        return;
    case kGuildLeft:
        nation.mGuild.clear();
        nation.mGuildMembers.clear();
        Send(slot, NetBody(kGuildLeft));
        return;
    case kGuildInvite:
    {
        // 0 sent; 2 no such nation.
        const std::string name = ReadText(body, 4).value_or("");
        // The raidable nation counts as known without having a record, so it can be invited before
        // it ever logs in.
        const bool known = name == kRaidableNation ||
                           std::any_of(mNations.begin(), mNations.end(), [&](const auto& n) { return n.second.mName == name; });
        Send(slot, NetBody(id).U32(known ? 0 : 2));
        return;
    }
    case 4045: // promote
    case 4046: // demote
        // The rank moves between 0 and 1: promoting from 0 gives 1, promoting again leaves it
        // there, and demoting stops at 0. For an unknown member the list stays as it is and is
        // still sent.
        if (member != nation.mGuildMembers.end())
            member->mRank = static_cast<uint16_t>(id == 4045 ? std::min(member->mRank + 1, 1) : std::max(member->mRank - 1, 0));
        break;
    case 4047: // remove
        if (member != nation.mGuildMembers.end())
            nation.mGuildMembers.erase(member);
        break;
    default: break;
    }
    Send(slot, GuildAnswer(account, nation));
}

namespace
{
// The category is an index into kStoreCategories. The currency is part of what identifies an
// offer: listing and buying both compare it.
struct StoreOffer
{
    uint32_t id, quantity, price;
    bool tokens; // paid in tournament tokens, else credits
    uint32_t category;
    const char* key;
    const char* reference; // what the category's offers name: a card type, an item's component ids
};
// The categories after the unused category 0, by index.
constexpr const char* kStoreCategories[] = {"", "Resources", "Cards", "Weapons"};
// Resources: two offers for credits and one for tournament tokens; a card; a plain sword and an
// axe above the demo nation's level.
constexpr StoreOffer kStoreOffers[] = {
    {301, 1, 100, false, 1, "Gold Chest", ""},        {302, 5, 40, false, 1, "Wood Crate", ""},
    {303, 1, 10, true, 1, "Tournament Banner", ""},   {304, 1, 150, false, 2, "Longbowman", "2"},
    {305, 1, 60, false, 3, "Iron Sword", "1 1 0"},   {306, 1, 300, false, 3, "Steel Axe", "2 3 1"}};
} // namespace

// Sends the category list first, then one message for each offer of the asked category in the
// asked currency. Category 0 has no offers, so asking for it gives the category list alone.
void FakeDomainServer::StoreCatalogue(int32_t slot, uint32_t category, uint32_t flags)
{
    NetBody categories(4075);
    categories.U32(static_cast<uint32_t>(std::size(kStoreCategories)));
    for (uint32_t index = 0; index < std::size(kStoreCategories); ++index)
    {
        // Counts one currency at a time, credits first in the message: Resources gives 2 and 1,
        // Cards 1 and 0, Weapons 2 and 0.
        const auto count = [index](bool tokens) {
            return static_cast<uint32_t>(std::count_if(std::begin(kStoreOffers), std::end(kStoreOffers), [&](const StoreOffer& o) {
                return o.category == index && o.tokens == tokens;
            }));
        };
        categories.Field(kStoreCategories[index], 36).U32(count(false)).U32(count(true));
    }
    Send(slot, categories);
    // Bit 0 of the flags asks for the offers in tournament tokens; without it the offers in
    // credits are sent.
    const bool tokens = (flags & 1) != 0;
    for (const StoreOffer& offer : kStoreOffers)
        if (offer.category == category && offer.tokens == tokens)
            Send(slot, NetBody(4076).U32(offer.id).U32(0).U32(0).U32(offer.quantity).U32(offer.price).U32(offer.category)
                           .Text(offer.key).Text("").Text(offer.reference));
}

void FakeDomainServer::StoreBuy(int32_t slot, Nation& nation, std::span<const uint8_t> body)
{
    const uint32_t id = ReadU32(body, 4);
    const bool tokens = ReadU32(body, 8) == 1;
    const uint32_t quantity = ReadU32(body, 12);
    // The currency must match as well as the id: offer 303 asked for with credits is not found and
    // is refused.
    const auto offer = std::find_if(std::begin(kStoreOffers), std::end(kStoreOffers),
                                    [&](const StoreOffer& o) { return o.id == id && o.tokens == tokens; });
    int32_t& funds = tokens ? nation.mTournamentTokens : nation.mCredits;
    // Multiplied in 64 bits so that a large quantity cannot wrap to a small price: 300 x
    // 20,000,000 is 6,000,000,000, more than 32 bits hold, and is refused as above the funds. -1
    // marks an offer that was not found.
    const int64_t total = offer != std::end(kStoreOffers) ? static_cast<int64_t>(offer->price) * quantity : -1;
    const bool paid = total >= 0 && total <= funds;
    // The total is no larger than funds at this point, so the cast back to 32 bits keeps its
    // value. funds is a reference, so the nation itself is charged.
    if (paid)
        funds -= static_cast<int32_t>(total);
    Log("store purchase of offer " + std::to_string(id) + (paid ? " paid" : " refused"));
    Send(slot, NetBody(DomainMsg::kStoreBuy).U32(paid ? 0 : 1));
    Send(slot, Resources(nation));
}

std::vector<uint8_t> FakeDomainServer::Packs(const Nation& nation) const
{
    NetBody packs(DomainMsg::kStoreRefresh);
    packs.U32(0).U32(static_cast<uint32_t>(nation.mPacks.size()));
    // A pack whose count has fallen to 0 stays in the list and is sent with that count.
    for (const auto& [pack, count] : nation.mPacks)
        packs.U32(pack).U32(count);
    return packs.Get();
}

void FakeDomainServer::OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body)
{
    using namespace DomainMsg;
    // Runs before the switch, so whichever request comes first sets the nation up, even a logout.
    Nation& nation = NationOf(account);
    const std::string from = "slot " + std::to_string(slot) + ": ";
    // The word after the message id: a building, unit or territory number in many requests. Those
    // that carry a text or smaller fields there read the body again themselves.
    const uint32_t value = ReadU32(body, 4);
    switch (id)
    {
    case kLogout: Log(from + "logout"); break;
    case kExitGame: Log(from + "exit"); break;
    case kSetupInfo: SetUp(slot, nation); break;
    case kNationInfo:
    case kTerritoryLocation:
    case kMoveToSafeLands:
        // A territory gets its map once; asking again for one that has a map leaves it in place.
        // Territory 0, the city, is excluded. The map is W001 only when kTerritoryLocation carries
        // 1 at offset 8, else S001. kNationInfo shares this case just for the answer.
        if (id != kNationInfo && value > 0 && value < kTerritories && nation.mMapIds[value] == kNoMap)
            nation.mMapIds[value] = id == kTerritoryLocation && ReadU32(body, 8) == 1 ? 'W001' : 'S001';
        Send(slot, NationInfo(nation));
        break;
    case kCityInfo:
        // Tested before the cast to 8 bits, so that 256 is not taken for territory 0. A number out
        // of range gets no answer.
        if (value < kTerritories)
            Send(slot, CityInfo(nation, static_cast<uint8_t>(value)));
        break;
    case kWalls: Send(slot, NetBody(kWalls)); break;
    case kGifts: Send(slot, Gifts(nation)); break;
    case kResources: Send(slot, Resources(nation)); break;
    case kBuildGift:
    case kBuild: Build(slot, nation, body, id == kBuildGift); break;
    case kSellBuilding:
    case kHealStructure:
        for (auto& buildings : nation.mBuildings)
            for (auto building = buildings.begin(); building != buildings.end(); ++building)
                if (building->mId == static_cast<int32_t>(value))
                {
                    // Erasing makes the iterator invalid, which is why the method returns after
                    // the answer instead of going on with the loops. Ids are unique across
                    // territories, so one match is enough. An id found nowhere gets no answer.
                    if (id == kSellBuilding)
                        buildings.erase(building);
                    else
                        building->mDamage = 0.0f;
                    Send(slot, NetBody(id).U32(value));
                    return;
                }
        break;
    case kCreateUnit:
    {
        const uint16_t card = ReadU16(body, 8);
        const uint8_t troops = ReadU8(body, 10);
        const auto name = ReadText(body, 12);
        // Looking up a card type the nation lacks adds it with a count of 0, so a request for
        // troops of it is refused like one for too many.
        if (!name || nation.mCards[card] < troops)
        {
            Log(from + "unit of card " + std::to_string(card) + " refused");
            Send(slot, NetBody(kCreateUnitFailed).U32(1));
            break;
        }
        // One copy is used for each troop: with four copies, a unit of three leaves one.
        nation.mCards[card] -= troops;
        const Unit unit{mNextUnit++, 0, card, troops, ReadU8(body, 11), *name};
        nation.mUnits.push_back(unit);
        Send(slot, NetBody(kCreateUnit).U32(unit.mId).U16(card).U8(troops).U8(unit.mTerritory).Text(unit.mName));
        break;
    }
    case kDisbandUnit:
        // The unit's cards do not return to the nation. Items it carried stay in the lists and can
        // be sold once no other unit holds them. The answer is sent for an unknown id too.
        std::erase_if(nation.mUnits, [&](const Unit& unit) { return unit.mId == value; });
        Send(slot, NetBody(kDisbandUnit).U32(value));
        break;
    case kTransferUnit:
        // The territory is tested at full width before it is stored as a byte. An unknown unit or
        // territory gets no answer.
        if (Unit* unit = FindUnit(nation, value); unit != nullptr && ReadU32(body, 8) < kTerritories)
        {
            unit->mTerritory = static_cast<uint8_t>(ReadU32(body, 8));
            Send(slot, NetBody(kTransferUnit).U32(value).U32(unit->mTerritory));
        }
        break;
    case kChangeUnit: ChangeUnit(slot, nation, body); break;
    case kResurrectRequest:
        // Each copy that was dead comes back, one answer a copy.
        for (uint16_t i = 0; i + 1 < ReadU16(body, 4); i += 2)
        {
            // The count at offset 4 is in words, two to a card. A count of 4 gives i = 0 and 2:
            // type and copies at offsets 6 and 10, then at 14 and 18.
            const auto type = static_cast<int32_t>(ReadU32(body, 6 + 4u * i));
            const auto dead = nation.mDeadCards.find(type);
            if (dead == nation.mDeadCards.end())
                continue;
            // Limited by the dead copies there are and by 100 an entry: with 2 dead, asking for 5
            // revives 2. The limit of 100 is applied while the number is unsigned, so a huge one
            // cannot turn negative in the cast.
            const int32_t revived = std::min(dead->second, static_cast<int32_t>(std::min(ReadU32(body, 10 + 4u * i), 100u)));
            dead->second -= revived;
            nation.mCards[type] += revived;
            for (int32_t n = 0; n < revived; ++n)
                Send(slot, NetBody(kResurrect).U32(static_cast<uint32_t>(type)));
        }
        break;
    case kTaxRate:
        nation.mTax = static_cast<int32_t>(value);
        Send(slot, NetBody(kTaxRate).U32(value));
        break;
    case kPeasantJobs:
        // Replaces the whole set, one word per job from offset 4. The answer carries no values;
        // NationInfo shows them.
        for (size_t i = 0; i < nation.mJobs.size(); ++i)
            nation.mJobs[i] = static_cast<int32_t>(ReadU32(body, 4 + 4 * i));
        Send(slot, NetBody(kPeasantJobs));
        break;
    case kEmails:
        for (const Mail& mail : nation.mMails)
            Send(slot, MailMessage(mail));
        // Sent after the last mail and also when there is none, so an empty mailbox still gets an
        // answer.
        Send(slot, NetBody(kEmailsEnd));
        break;
    // The same id has two meanings: from the client it is a mail to deliver, from this server a
    // stored mail being shown.
    case kEmail: SendMail(slot, account, body); break;
    case kWeaponList: Send(slot, Items(kWeaponList, nation.mWeapons)); break;
    case kArmorList: Send(slot, Items(kArmorList, nation.mArmour)); break;
    case kEnterTrade: Send(slot, NetBody(id).U32(0)); break;
    case kEnterItemShop:
        // The acceptance goes first, then both item lists, so the shop has the nation's current
        // items without asking for them.
        Send(slot, NetBody(id).U32(0));
        Send(slot, Items(kWeaponList, nation.mWeapons));
        Send(slot, Items(kArmorList, nation.mArmour));
        break;
    case kEnchantItem: EnchantItem(slot, nation, body); break;
    case kExitTrade:
    case kExitItemShop: Send(slot, NetBody(id)); break;
    case kGuildInfo:
    case kCreateGuild:
    case 4041:
    case 4042:
    case kGuildLeft:
    case kGuildInvite:
    case 4045:
    case 4046:
    case 4047: Guild(slot, account, nation, id, body); break;
    case 4059:
        // Upgrade n costs 100 x n gold here, as in the sample upgrade table.
        if (value >= 1 && value <= nation.mUpgrades.size() && nation.mUpgrades[value - 1] == 0 &&
            nation.mResources[0] >= 100.0f * static_cast<float>(value))
        {
            // The number was found in range, not yet owned and affordable. Upgrade 3 sets index 2
            // and takes 300 gold. The range is tested first because value - 1 is used as an index.
            nation.mUpgrades[value - 1] = 1;
            nation.mResources[0] -= 100.0f * static_cast<float>(value);
            Send(slot, Resources(nation));
        }
        // The result is 0 whether or not the upgrade was bought; the states sent next, by falling
        // through, show which ones the nation owns.
        Send(slot, NetBody(kUpgradeResult).U32(0));
        [[fallthrough]];
    case kUpgradeStates:
    {
        NetBody states(kUpgradeStates);
        for (const uint8_t flag : nation.mUpgrades)
            states.U8(flag);
        Send(slot, states);
        break;
    }
    case kManpower:
    {
        // Content, no famine, growth 3 a period, houses for 100.
        NetBody manpower(kManpower);
        manpower.U32(70).U32(0).U32(0).U32(2).U32(3).U32(100);
        Send(slot, manpower);
        break;
    }
    case kQuestProgress:
    {
        // Every quest of the sample maps once completed but the first.
        const std::string progress = nation.mQuestProgress;
        // Each digit goes out as its character code, so '1' is sent as 49. The 0 at the end is not
        // counted in the length.
        NetBody quests(kQuestProgress);
        quests.U16(static_cast<uint16_t>(progress.size()));
        for (const char digit : progress)
            quests.U8(static_cast<uint8_t>(digit));
        quests.U8(0);
        Send(slot, quests);
        break;
    }
    case kStartQuest:
        Log(from + "quest " + std::to_string(value) + " started");
        break;
    case kUpgradeBuilding:
        Send(slot, NetBody(kUpgradeBuilding).U32(value).U16(0).U8(static_cast<uint8_t>(ReadU32(body, 8))));
        break;
    case kClearBuildings:
        // The allowance counts the clearings left. With 1 left, the first request empties every
        // territory and is answered with 1; the next changes nothing and is answered with 0.
        if (nation.mClearAllowance == 0)
        {
            Send(slot, NetBody(kClearBuildings).U32(0));
            break;
        }
        --nation.mClearAllowance;
        for (auto& buildings : nation.mBuildings)
            buildings.clear();
        Send(slot, NetBody(kClearBuildings).U32(1));
        break;
    case kStoreRequest: StoreCatalogue(slot, value, ReadU32(body, 8)); break;
    case kStoreBuy: StoreBuy(slot, nation, body); break;
    case kStoreRefresh: Send(slot, Packs(nation)); break;
    case kPackOpened:
        for (auto& [pack, count] : nation.mPacks)
            if (pack == value && count > 0)
                --count;
        nation.mCards[1] += 2;
        Send(slot, NetBody(kPackOpened).U32(0).U32(value).U32(1).U32(1).U32(2));
        break;
    case DomainMsg::kRaidTarget:
    {
        // Found flag, then territories 1 to 8 raidable.
        const auto target = ReadText(body, 4);
        const bool found = target && *target == kRaidableNation;
        Log(from + "raid target " + (found ? "found" : "unknown"));
        Send(slot, NetBody(DomainMsg::kRaidTarget).U8(found ? 1 : 0).U8(found).U8(0).U8(found).Zeros(5));
        break;
    }
    default:
        Log(from + "request " + std::to_string(id) + " (" + std::to_string(body.size()) + " bytes): not answered");
        break;
    }
}
