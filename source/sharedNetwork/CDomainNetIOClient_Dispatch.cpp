// CDomainNetIOClient: the dispatcher, the small handlers and what the handlers share.
#include "source/sharedNetwork/CDomainNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Utils/WBytes.h"
#include "source/game/CNation.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/DomainClientSeams.h"
#include "source/sharedNetwork/DomainPacketCheck.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetPacketReader.h"

namespace
{
// Both ends are inclusive: IsUnknownId lets 4001 and 4105 through to the table of gaps and turns
// away 4000 and 4106.
constexpr uint32_t kFirstDomainId = 4001;
constexpr uint32_t kLastDomainId = 4105;
// ShowBox passes this with every box; HandleUpgradeResult writes the same 900 out for its own box,
// so a change here does not reach that one.
constexpr uint32_t kOkCommand = 900;

// Ids inside the domain range that have no handler and are logged as unknown.
bool IsUnhandledDomainId(uint32_t id)
{
    struct Range
    {
        uint32_t mFirst;
        uint32_t mLast;
    };
    // Both ends of a range count as inside, and a lone id is written with equal ends. HandlePacket
    // consults this table only after its switch has found no case, so an entry here cannot hide a
    // handler there.
    constexpr Range kRanges[] = {
        {4009, 4009}, {4021, 4021}, {4024, 4025}, {4030, 4030}, {4033, 4034}, {4040, 4042},
        {4044, 4053}, {4059, 4059}, {4064, 4069}, {4071, 4074}, {4078, 4079}, {4083, 4083},
        {4085, 4098},
    };
    for (const Range& range : kRanges)
        if (id >= range.mFirst && id <= range.mLast)
            return true;
    return false;
}
} // namespace

// The three session ids are answered first, so the result for them does not depend on where their
// numbers lie. After that 4000 is unknown by range, 4009 is unknown by the table and 4010 counts
// as known.
bool CDomainNetIOClient::IsUnknownId(uint32_t id)
{
    if (id == PACKET_ID_PING || id == PACKET_ID_PONG || id == PACKET_ID_LOGIN_REQUEST)
        return false;
    if (id < kFirstDomainId || id > kLastDomainId)
        return true;
    return IsUnhandledDomainId(id);
}

// Only writes the log line. The caller still has to return by itself and leave its data untouched.
void CDomainNetIOClient::Refuse(uint32_t id, int32_t length, const char* why)
{
    LogMessage("Domain client refused packet %u (%d bytes): %s\n", id, length, why);
}

IDomainMode* CDomainNetIOClient::Mode() const
{
    return mModeOps;
}

// Gives a nation only when its record exists too, so callers may dereference GetNation() on the
// result without a second test. Null covers a missing mode, a missing nation and a missing record
// alike.
CNation* CDomainNetIOClient::Nation() const
{
    CNation* const nation = mModeOps != nullptr ? mModeOps->GetNation() : nullptr;
    return nation != nullptr && nation->GetNation() != nullptr ? nation : nullptr;
}

NationInfo* CDomainNetIOClient::NationRecord() const
{
    CNation* const nation = Nation();
    return nation != nullptr ? nation->GetNation() : nullptr;
}

// Position and orientation may be null for events that have no place in the world; handlers pass
// -1 as the value when they have none to give.
void CDomainNetIOClient::RaiseEvent(int16_t event, const float* position, const WQuat* orientation, int32_t value)
{
    WEventMap::TriggerEvent(event, position, orientation, value, -1);
}

void CDomainNetIOClient::ShowBox(const char* subject, const char* body, const char* button) const
{
    if (gNetMessageBox != nullptr)
        gNetMessageBox->Show(subject, body, CTextParamList{}, button, kOkCommand);
}

// No path returns between BeginLoading and EndLoading, so the pair stays balanced when the HUD or
// the mode is missing. HandleNationInfo and HandleCityInfo spell out the same sequence because
// they have more mode work to do before EndLoading.
void CDomainNetIOClient::DrawLoadingFrame(float progress)
{
    BeginLoading();
    if (gDomainHud != nullptr)
        gDomainHud->AddProgress(progress);
    if (mModeOps != nullptr)
        mModeOps->DrawFrame();
    EndLoading();
}

// A body passes two gates, the four bytes of its id and then the size check for that id, before
// the switch hands it to one handler.
void CDomainNetIOClient::HandlePacket(const uint8_t* body, int32_t length)
{
    if (body == nullptr || length < 4)
    {
        LogMessage("Domain client refused a packet of %d bytes\n", length < 0 ? 0 : length);
        return;
    }
    const uint32_t id = BytesReadU32(body);
    // Pings and pongs leave gIdleTime alone, so keep-alive traffic does not count as activity. The
    // reset comes before the size check, so a packet refused there still counts.
    if (id != PACKET_ID_PING && id != PACKET_ID_PONG)
    {
        LogMessage("Incoming: %u\n", id);
        gIdleTime = 0.0f;
    }
    // Must stay ahead of the switch: handlers read fixed offsets such as body + 4 without testing
    // the length themselves.
    if (!DomainPacketFits(id, body, length))
    {
        Refuse(id, length, "shorter than its fields");
        return;
    }
    using namespace DomainMsg;
    switch (id)
    {
    case PACKET_ID_PING: AnswerPing(); return;
    case PACKET_ID_PONG: return;
    case PACKET_ID_LOGIN_REQUEST: HandleLoginResult(body, length); return;
    case kNationInfo: HandleNationInfo(body, length); return;
    case kCityInfo: HandleCityInfo(body, length); return;
    case kWalls: HandleWalls(); return;
    case kGifts: HandleGifts(body, length); return;
    case kResources: HandleResourceUpdate(body, length); return;
    // Shares HandleUnit with kUnitUpdate below; the last argument, true here and false there, is
    // what tells the two apart.
    case kUnitInfo:
        LogMessage("Received Unit Info, creating and updating...\n");
        HandleUnit(body, length, true);
        return;
    case kArmyInfo: HandleArmyInfo(body, length); return;
    case kBuild: HandleBuildCommand(body, length); return;
    case kSellBuilding: HandleBuildingPoints(body, length); return;
    case kHealStructure: HandleHealStructure(body, length); return;
    case kCreateUnit: HandleCreateUnit(body, length); return;
    case kDisbandUnit: HandleDisbandUnit(body, length); return;
    case kTransferUnit: HandleTransferUnit(body, length); return;
    case kChangeUnit: HandleResizeUnit(body, length); return;
    case kUnitUpdate: HandleUnit(body, length, false); return;
    case kResurrect: HandleResurrectTroop(body, length); return;
    case kPeasantJobs: HandlePeasantJobs(); return;
    case kEmail: HandleEmailMessage(body, length); return;
    case kEmailUpdate:
        if (gDomainHud != nullptr)
        {
            LogMessage("Email Update.\n");
            gDomainHud->ShowNewMailButton(true);
        }
        return;
    case kWeaponList:
    case kArmorList: HandleItemList(id, body, length); return;
    case kEnterTrade:
    case kEnterItemShop: HandleTradeResult(id, body, length); return;
    case kExitTrade:
        LogMessage("Command - Exit Trade.\n");
        mTradeFlag = 0;
        return;
    case kExitItemShop:
        LogMessage("Command - Exit Item Shop.\n");
        mItemShopFlag = 0;
        return;
    case kGuildInfo: HandleGuildInfo(body, length); return;
    case kGuildLeft: HandleGuildLeft(); return;
    // Only the result word is passed, because HandleUpgradeStarted ends in the same function with
    // a result taken from a different field.
    case kUpgradeResult: HandleUpgradeResult(BytesReadU32(body + 4)); return;
    case kUpgradeStates: HandleUpgradeStates(body, length); return;
    case kUpgradeBuilding:
    case kUpgradeBuildingToo: HandleUpgradeStarted(id, body, length); return;
    case kClearBuildings: HandleClearBuildings(body, length); return;
    case kPackOpened: HandlePackOpened(body, length); return;
    case kTaxRate:
    case kExperience:
    case kGold:
    case kFood:
    case kWood:
    case kStone:
    case kVillagers:
    case kLevel: HandleDirectValue(id, body, length); return;
    // An id inside the domain range that has neither a case above nor an entry in the gap table is
    // dropped here without a log line.
    default:
        if (IsUnknownId(id))
            LogUnknownPacket(id);
        return;
    }
}

// The result word at offset 4 drives the connection state. Code 5 reports the failed nation
// through the mode and leaves the state as it was, as do codes not listed.
void CDomainNetIOClient::HandleLoginResult(const uint8_t* body, int32_t)
{
    switch (BytesReadU32(body + 4))
    {
    case 0:
        LogMessage("Login Accepted (Domain)!\n");
        SetState(kNetStateLoggedIn);
        break;
    case 1: SetState(kNetStateRefused2); break;
    case 2: SetState(kNetStateRefused1); break;
    case 5:
        LogMessage("Error: Inavlid nation - Login Rejected (Domain)!\n");
        if (IDomainMode* const mode = Mode())
        {
            mode->ShowNationInfoFailed();
            mode->LoadDomainEffects();
        }
        break;
    default: break;
    }
}

// Each of these messages carries one signed 32-bit value at offset 4, and the id picks its target.
// Resources are whole numbers here and become floats on storing, while HandleResourceUpdate reads
// them as floats. Gold set this way raises no gold-changed event.
void CDomainNetIOClient::HandleDirectValue(uint32_t id, const uint8_t* body, int32_t)
{
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    NationInfo& record = *nation->GetNation();
    const int32_t value = static_cast<int32_t>(BytesReadU32(body + 4));
    using namespace DomainMsg;
    switch (id)
    {
    case kTaxRate: record.mPeasantValue = value; break;
    case kExperience: nation->SetExperience(value); break;
    case kGold: record.mResources[kResGold] = static_cast<float>(value); break;
    case kFood: record.mResources[kResFood] = static_cast<float>(value); break;
    case kWood: record.mResources[kResWood] = static_cast<float>(value); break;
    case kStone: record.mResources[kResStone] = static_cast<float>(value); break;
    case kVillagers: nation->SetVillagers(value); break;
    case kLevel: nation->SetLevel(value); break;
    default: break;
    }
}

// Serves both shops, with the id choosing the flag, the log text and the window. Result 0 sets the
// flag, 1 clears it and shows the login error box, and other results leave it unchanged. The exit
// messages in HandlePacket clear the same flags.
void CDomainNetIOClient::HandleTradeResult(uint32_t id, const uint8_t* body, int32_t)
{
    const bool trade = id == DomainMsg::kEnterTrade;
    uint8_t& flag = trade ? mTradeFlag : mItemShopFlag;
    switch (BytesReadU32(body + 4))
    {
    case 0:
        LogMessage(trade ? "Command - Enter Trade.\n" : "Command - Enter Item Shop.\n");
        flag = 1;
        if (gDomainHud != nullptr)
        {
            if (trade)
                gDomainHud->OpenTradeMarket();
            else
                gDomainHud->OpenItemShop();
        }
        break;
    case 1:
        LogMessage(trade ? "Error: Enter Trade failed!\n" : "Error: Enter Item Shop failed!\n");
        flag = 0;
        ShowBox("$Error.Login Error", "$Error.Login Failed", "$Common.OK");
        break;
    default: break;
    }
}
