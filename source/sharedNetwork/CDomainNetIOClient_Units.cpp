// CDomainNetIOClient: units, card holdings, peasants, items, mail and the guild.
#include "source/sharedNetwork/CDomainNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "source/game/CNation.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/DomainClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetPacketReader.h"
#include "source/sharedNetwork/NetText.h"

#include <cstring>
#include <string>

namespace
{
// Passed to NetCopyWide as the limit for unit names, both for the local buffer in HandleCreateUnit
// and for the unit record in HandleUnit.
constexpr size_t kUnitNameChars = 63;
constexpr size_t kGuildNameChars = 31;
// One item entry is a 32-bit item id followed by four 16-bit ids: 4 + 4 * 2 = 12 bytes.
constexpr int32_t kItemEntrySize = 12;
constexpr uint32_t kGuildMember = 2;
// The one sub-code that HandleResizeUnit acts on; messages with another value are left alone
// there.
constexpr uint32_t kResizeSubCode = 2;
constexpr uint32_t kAlertFlag = 1;
// Enchantment bonuses in the item texts: bytes FF 3A 44 B9 in memory order.
constexpr uint32_t kEnchantColour = 0xB9443AFFu;


// Gives null both when there is no card list and when the list has no such card, so callers need a
// single test for an unknown card.
const CARDDEF* FindCard(int32_t cardType)
{
    return gCardList != nullptr ? gCardList->GetCard(cardType) : nullptr;
}

// Gives an empty string instead of null for a missing card or name, because the result goes
// straight into a %s of the log calls.
const char* CardName(const CARDDEF* card)
{
    return card != nullptr && card->name ? card->name.Get() : "";
}

std::string Narrow(const char16_t* text)
{
    return NetWideToUtf8(text);
}

// Every (card type, count) pair names a card the holdings keep.
bool CardsKnown(const uint8_t* pairs, uint32_t count)
{
    // The handlers run this over the whole message before they change a holding, so one unknown
    // card refuses the message instead of leaving it half applied. A count of 0 passes. Only the
    // card type, the first word of each 8-byte pair, is looked at.
    for (uint32_t i = 0; i < count; ++i)
        if (FindCard(static_cast<int32_t>(BytesReadU32(pairs + 8 * i))) == nullptr)
            return false;
    return true;
}

// Turns the four 16-bit parts of an equipment slot into the display text and the effect totals of
// the item in it.
void BuildItemText(const int16_t (&slot)[4], ItemText& outText, float (&outTotals)[NUM_ITEM_EFFECTS])
{
    // Both outputs are reset first, so without an item manager the caller gets a blank text and
    // zero totals, not those of the item held before.
    outText = ItemText{};
    std::fill(std::begin(outTotals), std::end(outTotals), 0.0f);
    if (gItemManager == nullptr)
        return;
    // The first three parts identify the item and the fourth is passed on separately. The casts
    // keep the bits, so a stored -1 becomes 65535.
    const Item item{static_cast<uint16_t>(slot[0]), static_cast<uint16_t>(slot[1]), static_cast<uint16_t>(slot[2])};
    gItemManager->GetItemText(item, static_cast<uint16_t>(slot[3]), outText, true, outTotals, u"\n");
}
} // namespace

// Applies a full unit record from the server. The whole message is read first, then the unit is
// found, moved or, with allowCreate, added, and finally its fields are overwritten the same way
// for old and new units.
void CDomainNetIOClient::HandleUnit(const uint8_t* body, int32_t length, bool allowCreate)
{
    const uint32_t id = BytesReadU32(body);
    // Reading starts after the 4-byte message id, and the order of the reads is the message
    // layout: unit id at byte 4, experience at 8, card type at 12, troops at 14, territory at 15,
    // two values from 16, weapon from 24, armour from 32 and the name from 40.
    NetPacketReader in(body, length, 4);
    const int32_t unitId = in.ReadS32();
    const uint32_t experience = in.ReadU32();
    const int16_t cardType = static_cast<int16_t>(in.ReadU16());
    const int8_t troops = static_cast<int8_t>(in.ReadU8());
    const uint8_t territory = in.ReadU8();
    uint32_t values[2];
    values[0] = in.ReadU32();
    values[1] = in.ReadU32();
    int16_t weapon[4];
    int16_t armour[4];
    for (int16_t& part : weapon)
        part = static_cast<int16_t>(in.ReadU16());
    for (int16_t& part : armour)
        part = static_cast<int16_t>(in.ReadU16());
    std::string name;
    in.ReadTerminated(name, static_cast<size_t>(length));
    LogMessage("Command - Update Unit: u=%d\n", unitId);
    // Checked before the value is used as an index into mTerritories below. It is unsigned, so the
    // upper bound is enough.
    if (territory >= kMaxTerritories)
    {
        Refuse(id, length, "territory outside 0..8");
        return;
    }
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    UnitInfo* unit = nation->FindUnit(unitId);
    if (unit != nullptr && unit->territoryIdx != territory)
    {
        // The unit stays in the list of the territory it stands in.
        nation->MoveUnit(unitId, territory);
        // Units are kept by value in one vector per territory, so a pointer taken before the move
        // can be stale and the unit has to be looked up again.
        unit = nation->FindUnit(unitId);
    }
    // A new unit gets only its id here; the assignments below fill in the rest. The pointer into
    // the vector stays good because nothing further down adds or removes units.
    if (unit == nullptr && allowCreate)
    {
        std::vector<UnitInfo>& units = nation->GetNation()->mTerritories[territory].units;
        units.emplace_back();
        unit = &units.back();
        unit->unitId = unitId;
    }
    if (unit == nullptr)
    {
        LogMessage("WARNING: Unit to update does not exist!\n");
        return;
    }
    unit->experience = experience;
    unit->cardType = cardType;
    unit->troopCount = troops;
    unit->territoryIdx = static_cast<int8_t>(territory);
    unit->values[0] = values[0];
    unit->values[1] = values[1];
    std::copy(std::begin(weapon), std::end(weapon), unit->weapon);
    std::copy(std::begin(armour), std::end(armour), unit->armour);
    // The level is not part of the message. It is worked out from the experience with the unit
    // table of the domain rule values, and is 0 while those are not loaded.
    unit->level = GetUnitLevelForXP(experience);
    NetCopyWide(unit->name, name, kUnitNameChars);
    // Must follow the two copies above, since the texts and totals are built from the slots now
    // stored in the unit.
    BuildItemText(unit->weapon, unit->weaponText, unit->weaponTotals);
    BuildItemText(unit->armour, unit->armourText, unit->armourTotals);
}

// Replaces one of the nation's card lists with the (card type, count) pairs of the message. The
// list number is at byte 4, the pair count at byte 8 and the pairs start at byte 12.
void CDomainNetIOClient::HandleArmyInfo(const uint8_t* body, int32_t length)
{
    NationInfo* const nation = NationRecord();
    if (nation == nullptr)
    {
        LogMessage("ERROR: Army info not received because nation is invalid.\n");
        return;
    }
    const uint32_t list = BytesReadU32(body + 4);
    const uint32_t count = BytesReadU32(body + 8);
    LogMessage("Received Army Info (%u)\n", list);
    if (list > 3)
    {
        LogMessage("ERROR: Invalid Army Type (%u)\n", list);
        return;
    }
    // Comes before ResetList, so a refused message leaves the old list as it was.
    if (!CardsKnown(body + 12, count))
    {
        Refuse(DomainMsg::kArmyInfo, length, "a card type the holdings do not keep");
        return;
    }
    const int army = static_cast<int>(list);
    nation->mCards.ResetList(army);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Each pair takes 8 bytes: pair 2 has its card type at byte 12 + 16 = 28 and its count at
        // byte 32.
        const uint8_t* const pair = body + 12 + 8 * i;
        nation->mCards.SetCount(army, static_cast<int32_t>(BytesReadU32(pair)), static_cast<int32_t>(BytesReadU32(pair + 4)));
    }
}

// Adds a unit through CNation::AddUnit, from a shorter message than the one HandleUnit reads: it
// carries no experience or equipment.
void CDomainNetIOClient::HandleCreateUnit(const uint8_t* body, int32_t length)
{
    const int32_t unitId = static_cast<int32_t>(BytesReadU32(body + 4));
    const int16_t cardType = static_cast<int16_t>(BytesReadU16(body + 8));
    const uint8_t troops = body[10];
    const uint8_t territory = body[11];
    NetPacketReader in(body, length, 12);
    std::string name;
    in.ReadTerminated(name, static_cast<size_t>(length));
    // The card must be known before a unit of it is added. Otherwise the name and card type are
    // logged and the message is dropped.
    const CARDDEF* const card = FindCard(cardType);
    if (card == nullptr)
    {
        WASSERT_TEXT(false, "card != NULL");
        LogMessage("ERROR! %s (%d)\n", name.c_str(), cardType);
        return;
    }
    if (territory >= kMaxTerritories)
    {
        Refuse(DomainMsg::kCreateUnit, length, "territory outside 0..8");
        return;
    }
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    LogMessage("Command - Create Unit: ");
    LogMessage("%s (%d)\n", CardName(card), troops);
    char16_t wide[kUnitNameLength];
    NetCopyWide(wide, name, kUnitNameChars);
    nation->AddUnit(unitId, cardType, troops, territory, wide);
}

void CDomainNetIOClient::HandleDisbandUnit(const uint8_t* body, int32_t)
{
    const uint32_t unitId = BytesReadU32(body + 4);
    LogMessage("Command - Disband Unit (%u)\n", unitId);
    CNation* const nation = Nation();
    // A missing nation and an unknown unit both end as null here and share the warning below.
    const UnitInfo* const unit = nation != nullptr ? nation->FindUnit(static_cast<int32_t>(unitId)) : nullptr;
    if (unit == nullptr)
    {
        LogMessage("WARNING: Unit to disband does not exist!\n");
        return;
    }
    // The name and card type are logged before the removal, because the unit belongs to the
    // nation's lists and must not be read afterwards.
    LogMessage("- %s (%d)\n", Narrow(unit->name).c_str(), unit->cardType);
    nation->RemoveUnit(*unit);
}

void CDomainNetIOClient::HandleTransferUnit(const uint8_t* body, int32_t length)
{
    const int32_t territory = static_cast<int32_t>(BytesReadU32(body + 8));
    // The territory arrives as a full 32-bit value and is read as signed, so negative values have
    // to be turned away as well.
    if (territory < 0 || territory >= kMaxTerritories)
    {
        Refuse(DomainMsg::kTransferUnit, length, "territory outside 0..8");
        return;
    }
    if (CNation* const nation = Nation())
        nation->MoveUnit(static_cast<int32_t>(BytesReadU32(body + 4)), territory);
}

void CDomainNetIOClient::HandleResizeUnit(const uint8_t* body, int32_t length)
{
    // Renames and equipment changes are the dialogs' business.
    if (BytesReadU32(body + 4) != kResizeSubCode)
        return;
    // A resize reads the word at bytes 12 to 15, so it needs at least 16 bytes. The test comes
    // after the sub-code so that other, shorter changes are not refused.
    if (length < 16)
    {
        Refuse(DomainMsg::kChangeUnit, length, "shorter than a resize");
        return;
    }
    const int32_t unitId = static_cast<int32_t>(BytesReadU32(body + 8));
    const int32_t troops = static_cast<int32_t>(BytesReadU32(body + 12));
    LogMessage("Command - Resize Unit: ");
    CNation* const nation = Nation();
    UnitInfo* const unit = nation != nullptr ? nation->FindUnit(unitId) : nullptr;
    if (unit == nullptr)
    {
        LogMessage("WARNING: Unit to resize does not exist!\n");
        return;
    }
    LogMessage(" %s (%d)\n", Narrow(unit->name).c_str(), troops);
    // The server sends the new total while AddTroops takes the change: 12 sent for a unit of 8
    // adds 4, and 5 sent for the same unit adds -3.
    nation->AddTroops(*unit, troops - unit->troopCount);
}

// Passes the card type to the nation once the card is known; an unknown card is asserted, logged
// and dropped.
void CDomainNetIOClient::HandleResurrectTroop(const uint8_t* body, int32_t)
{
    const int32_t cardType = static_cast<int32_t>(BytesReadU32(body + 4));
    const CARDDEF* const card = FindCard(cardType);
    if (card == nullptr)
    {
        WASSERT_TEXT(false, "card != NULL");
        LogMessage("Error: Command - Resurrect Troop: (%d)\n", cardType);
        return;
    }
    LogMessage("Command - Resurrect Troop: %s\n", CardName(card));
    if (CNation* const nation = Nation())
        nation->ResurrectTroop(cardType);
}

// Uses no data from the reply itself: the jobs come from mLastJobs, and mJobsRequested tells
// whether a request is open. A reply without one is ignored, so stale jobs cannot be written to
// the nation.
void CDomainNetIOClient::HandlePeasantJobs()
{
    if (!mJobsRequested)
    {
        LogMessage("Peasant job reply without a request, ignored\n");
        return;
    }
    NationInfo* const nation = NationRecord();
    if (nation == nullptr)
        return;
    // Closes the request before the outcome is decided, so a second reply to it is ignored.
    // Without a nation the return above leaves the request open.
    mJobsRequested = false;
    if (std::equal(std::begin(mLastJobs), std::end(mLastJobs), std::begin(nation->mPeasantJobs)))
    {
        LogMessage("ERROR: Peasant Job Change failed.");
        ShowBox("$Error.Error", "$Domain.Peasant Change Fail", "$Common.OK");
        return;
    }
    std::copy(std::begin(mLastJobs), std::end(mLastJobs), std::begin(nation->mPeasantJobs));
}

void CDomainNetIOClient::HandleEmailMessage(const uint8_t* body, int32_t length)
{
    LogMessage("Entering CDomainNetIOClient::HandleEmailMessage\n");
    const uint32_t flags = BytesReadU32(body + 12);
    // Only mail with the alert bit is handled; for other mail the method just writes its entry and
    // exit log lines.
    if ((flags & kAlertFlag) != 0)
    {
        LogMessage("Alert Received");
        // The sender, subject and text follow one another from byte 52, each ended by a
        // terminator, so they must be read in this order.
        NetPacketReader in(body, length, 52);
        std::string sender;
        std::string subject;
        std::string text;
        in.ReadTerminated(sender, static_cast<size_t>(length));
        in.ReadTerminated(subject, static_cast<size_t>(length));
        in.ReadTerminated(text, static_cast<size_t>(length));
        DomainMail mail;
        mail.mMailId = BytesReadU32(body + 4);
        mail.mValue = BytesReadU32(body + 8);
        mail.mFlags = flags;
        // The three texts are cut to the limits of DomainMail for display only.
        mail.mSender = NetUtf8ToWideCut(sender, DomainMail::kSenderChars);
        mail.mSubject = NetUtf8ToWideCut(subject, DomainMail::kSubjectChars);
        mail.mBody = NetUtf8ToWideCut(text, DomainMail::kBodyChars);
        if (IDomainMode* const mode = Mode())
            mode->AddAlertMail(mail);
        // The cache gets the message bytes as received, not the cut texts, and it gets them even
        // when no mode is there to show the alert.
        if (gMailCache != nullptr)
            gMailCache->SaveMailFile(body, length);
        LogMessage("...Done.\n");
    }
    LogMessage("Leaving CDomainNetIOClient::HandleEmailMessage\n");
}

// Serves both the weapon and the armour list; the message id picks the vector to fill. A long list
// can arrive in several parts, each handled by its own call.
void CDomainNetIOClient::HandleItemList(uint32_t id, const uint8_t* body, int32_t)
{
    if (id != DomainMsg::kWeaponList && id != DomainMsg::kArmorList)
    {
        WASSERT_TEXT(false, "0");
        return;
    }
    LogMessage(id == DomainMsg::kWeaponList ? "Received Weapon List" : "Received Armor List");
    NationInfo* const nation = NationRecord();
    if (nation == nullptr)
        return;
    std::vector<NationItem>& list = id == DomainMsg::kWeaponList ? nation->mWeapons : nation->mArmour;
    // Byte 4 is the part (0 replaces the list, later parts append), byte 5 the part count.
    const uint8_t part = body[4];
    // Counts the entries in this part alone. Part 0 with a count of 0 therefore empties the list.
    const uint16_t count = BytesReadU16(body + 6);
    if (part == 0)
        list.clear();
    list.reserve(list.size() + count);
    for (uint16_t i = 0; i < count; ++i)
    {
        // Entry 2 starts at byte 8 + 24 = 32, with its item id there and its four 16-bit ids at
        // 36, 38, 40 and 42.
        const uint8_t* const entry = body + 8 + kItemEntrySize * i;
        NationItem& item = list.emplace_back();
        item.itemId = BytesReadU32(entry);
        for (int part = 0; part < 4; ++part)
            item.ids[part] = BytesReadU16(entry + 4 + 2 * part);
        // Splits the ids as BuildItemText does, three for the item and the fourth on its own, but
        // also passes the colour for enchantment bonuses.
        if (gItemManager != nullptr)
            gItemManager->GetItemText(Item{item.ids[0], item.ids[1], item.ids[2]}, item.ids[3], item.text, true,
                                      item.totals, u"\n", &kEnchantColour);
    }
}

void CDomainNetIOClient::HandleGuildInfo(const uint8_t* body, int32_t length)
{
    LogMessage("Received - Guild Info.\n");
    if (gpCurrNationRef == nullptr || BytesReadU32(body + 4) != kGuildMember)
        return;
    NetPacketReader in(body, length, 16);
    std::string name;
    in.ReadTerminated(name, static_cast<size_t>(length));
    // Must be tested before the name is overwritten: an empty stored name means the guild is new
    // to this client. Later guild messages update the name without joining the chat again.
    if (gpCurrNationRef->mGuildName[0] == 0 && gChatClient != nullptr)
        gChatClient->JoinGuildChat();
    NetCopyWide(gpCurrNationRef->mGuildName, name, kGuildNameChars);
    if (gDomainHud != nullptr)
        gDomainHud->RefreshGuildName();
}

// Undoes HandleGuildInfo. Emptying the stored name is also what lets the next guild message join
// the guild chat again.
void CDomainNetIOClient::HandleGuildLeft()
{
    if (gChatClient != nullptr)
        gChatClient->LeaveChannel(u"Guild");
    if (gpCurrNationRef != nullptr)
        std::fill(std::begin(gpCurrNationRef->mGuildName), std::end(gpCurrNationRef->mGuildName), u'\0');
    if (gDomainHud != nullptr)
        gDomainHud->RefreshGuildName();
}

void CDomainNetIOClient::HandlePackOpened(const uint8_t* body, int32_t length)
{
    const uint32_t result = BytesReadU32(body + 4);
    const uint32_t pack = BytesReadU32(body + 8);
    const uint32_t count = BytesReadU32(body + 12);
    // A non-zero result or an empty pack ends here without a log line or a change.
    if (result != 0 || count == 0 || gpCurrNationRef == nullptr)
        return;
    // All the cards are checked before the first is added, so the holdings never receive part of a
    // refused pack.
    if (!CardsKnown(body + 16, count))
    {
        Refuse(DomainMsg::kPackOpened, length, "a card type the holdings do not keep");
        return;
    }
    LogMessage("Pack Opened (%d). Adding cards to army.\n", static_cast<int32_t>(pack));
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* const pair = body + 16 + 8 * i;
        // Adds to the unassigned cards, unlike HandleArmyInfo, which resets a list and sets its
        // counts: 2 more of a card held 3 times should make 5.
        gpCurrNationRef->mCards.AddCount(CardArmy::kUnassigned, static_cast<int32_t>(BytesReadU32(pair)),
                                         static_cast<int32_t>(BytesReadU32(pair + 4)));
    }
}
