// CDomainNetIOClient: the nation, its territories, buildings, gifts, resources and upgrades.
#include "source/sharedNetwork/CDomainNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WPointList.h"
#include "corvalib/Utils/WQuat.h"
#include "source/game/CBuilding.h"
#include "source/game/CNation.h"
#include "source/game/LoadingDepth.h"
#include "source/game/WorldPositions.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/DomainClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetPacketReader.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Raised both for a refused build and for a failed clearing of buildings.
constexpr int16_t kBuildFailedEvent = 3040;
constexpr int16_t kPointEvent = 3004;
constexpr int16_t kHealEvent = 3000;
constexpr int32_t kHealEventValue = 163;
constexpr int16_t kRemovedEvent = 7000;
constexpr int16_t kBuiltEvent = 7001;
constexpr int16_t kGoldChangedEvent = 7016;
constexpr int16_t kUpgradeDoneEvent = 7023;
// In the type field of a build message this marks a failure, and the cellX field then holds the
// reason code.
constexpr uint16_t kBuildFailure = 0xFFFF;
constexpr int32_t kResourceBlockWords = 10;
// On the wire the flags are followed by three bytes that HandleNationInfo skips, making 60 in all;
// HandleUpgradeStates copies just the 57.
constexpr int32_t kUpgradeFlagBytes = 57;
// Bits 3 to 5 of a building's flags hold the faction index, so index 2 is stored as 0x10.
constexpr uint8_t kFactionBits = 0x38;

// Takes the 32 bits as a float's own representation; a plain cast would turn the bit pattern into
// a large number instead.
float ReadFloat(NetPacketReader& in)
{
    return std::bit_cast<float>(in.ReadU32());
}

// Reads ten 32-bit words, 40 bytes, in message order. Nation info and resource updates both begin
// with this block, so a change here moves what HandleNationInfo reads after it.
void ReadResourceBlock(NetPacketReader& in, NationInfo& nation)
{
    for (float& amount : nation.mResources)
        amount = ReadFloat(in);
    nation.mResourceSpare = in.ReadU32();
    nation.mCredits = in.ReadS32();
    nation.mTournamentTokens = in.ReadS32();
    // Ties the array to the message: with three single words after it, mResources must have seven
    // entries, and resizing it stops the build rather than shifting later reads.
    static_assert(sizeof(nation.mResources) / sizeof(float) + 3 == kResourceBlockWords);
}

// The upper bound of 127 keeps the narrowing to int8_t from changing the value: type 200 gives
// null instead of a lookup with -56. Callers have to expect null, also when there is no building
// manager.
const BuildingTypeInfo* TypeInfo(int32_t type)
{
    if (gBuildingManager == nullptr || type < 0 || type > 127)
        return nullptr;
    return gBuildingManager->GetTypeInfo(static_cast<int8_t>(type));
}

// Falls back to an empty string, so the result can go straight into a %s.
const char* TypeName(const BuildingTypeInfo* info)
{
    return info != nullptr && info->name ? info->name.Get() : "";
}

// The code comes from the cellX field of a failed build. Codes without a case, such as 3, get the
// general failure text.
const char* BuildFailureKey(uint16_t code)
{
    switch (code)
    {
    case 2: return "$Gui.Domain.Invalid Building";
    case 4: return "$Gui.Domain.Limit Reached";
    case 5: return "$Gui.Domain.Not Enough Resources";
    default: return "$Gui.Domain.Build Failed";
    }
}

// Where a building stands: its model's position, else the centre of its footprint.
void BuildingPosition(const CBuilding& building, float* out)
{
    // The model's own position is preferred; a building without a model still gets a place for its
    // events from its cell and footprint.
    if (const WGameObject* model = building.GetGameObject())
    {
        model->GetPosition(out);
        return;
    }
    const BuildingInfo& info = building.GetInfo();
    GetBuildingWorldPosition(info.cellX, info.cellY, GetBuildingFootprint(info.type), out);
}

} // namespace

// The fields are read strictly in message order, so leaving out or moving one read shifts
// everything after it. Values go straight into the live record, and the loading step at the end
// runs once they are all in place.
void CDomainNetIOClient::HandleNationInfo(const uint8_t* body, int32_t length)
{
    NationInfo* const nation = NationRecord();
    if (nation == nullptr)
    {
        LogMessage("Nation info received without a nation, ignored\n");
        return;
    }
    LogMessage("Receiving Nation Info: Loading...\n");
    NetPacketReader in(body, length, 4);
    ReadResourceBlock(in, *nation);
    for (int32_t& jobs : nation->mPeasantJobs)
        jobs = in.ReadS32();
    // Entries 1 to 11 arrive here; entry 0 comes separately, after the job values.
    for (int i = 1; i < 12; ++i)
        nation->mBonus[i] = ReadFloat(in);
    std::memcpy(nation->mUpgradeFlags, in.ReadBytes(kUpgradeFlagBytes), kUpgradeFlagBytes);
    in.Skip(3);
    for (int32_t& value : nation->mJobValues)
        value = in.ReadS32();
    nation->mBonus[0] = ReadFloat(in);
    for (TerritoryInfo& territory : nation->mTerritories)
        territory.mapId = in.ReadU32();
    nation->mPeasantValue = in.ReadS32();
    nation->mLevel = in.ReadS32();
    nation->mExperience = in.ReadS32();
    nation->mDomainValue16 = in.ReadU16();
    in.Skip(2);
    nation->mClearCounter = in.ReadU16();
    const uint8_t faction = in.ReadU8();
    // Replaces the low byte and keeps the high one: 0x1203 with faction 5 becomes 0x1205.
    // RaiseAtVariantPoints later takes the low byte as the faction for its lookup.
    nation->mValue16 = static_cast<uint16_t>((nation->mValue16 & 0xFF00) | faction);
    nation->mTournament = in.ReadU8() != 0 ? 1 : 0;
    std::string name;
    std::string guild;
    // The two names vary in length, so they come after the fixed fields. The packet length is a
    // sufficient cap, since no name inside it can be longer.
    in.ReadTerminated(name, static_cast<size_t>(length));
    in.ReadTerminated(guild, static_cast<size_t>(length));
    NetCopyWide(nation->mName, name);
    NetCopyWide(nation->mGuildName, guild);

    BeginLoading();
    if (gDomainHud != nullptr)
        gDomainHud->AddProgress(2.0f);
    if (IDomainMode* const mode = Mode())
    {
        mode->DrawFrame();
        mode->LoadDomainEffects();
    }
    EndLoading();
    LogMessage("Received Nation Info: Success!\n");
}

// Works in two passes over the 16-byte records: the first checks every cell, the second adds the
// buildings. A message refused for one bad cell therefore leaves the territory as it was.
void CDomainNetIOClient::HandleCityInfo(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint16_t count = in.ReadU16();
    const uint8_t territoryIndex = in.ReadU8();
    const uint32_t mapId = in.ReadU32();
    WASSERT_TEXT(count < 32000, "numBuildings < 32000");
    if (territoryIndex >= kMaxTerritories)
    {
        Refuse(DomainMsg::kCityInfo, length, "territory outside 0..8");
        return;
    }
    CNation* const nation = Nation();
    if (nation == nullptr)
    {
        LogMessage("City info received without a nation, ignored\n");
        return;
    }
    // Without a map the limits are margin 0 and 256 by 256, which no one-byte cell can exceed.
    const int margin = gMap != nullptr ? gMap->GetMargin() : 0;
    const int sizeX = gMap != nullptr ? gMap->GetSizeX() : 256;
    const int sizeY = gMap != nullptr ? gMap->GetSizeY() : 256;
    const uint8_t* const records = in.GetCursor();
    for (uint16_t i = 0; i < count; ++i)
    {
        const uint8_t* const record = records + 16 * i;
        // Bytes 1 and 2 are the cell before the margin is added. With margin 8 and size 256, cell
        // 247 becomes 255 and passes, while 248 becomes 256 and is refused.
        if (record[1] + margin >= sizeX || record[2] + margin >= sizeY)
        {
            Refuse(DomainMsg::kCityInfo, length, "a building cell leaves the map");
            return;
        }
    }
    LogMessage("Receiving Territory");
    LogMessage("[%d] Info...", territoryIndex);
    TerritoryInfo& territory = nation->GetNation()->mTerritories[territoryIndex];
    // False only when the map id is the same, no buildings were held and none arrive. A building
    // on either side makes it true, even if the list is identical. It has to be worked out before
    // mapId is overwritten and buildings are added.
    const bool changed = !(mapId == territory.mapId && territory.buildings.empty() && count == 0);
    territory.mapId = mapId;
    const uint8_t faction = static_cast<uint8_t>(nation->GetFactionIndex() << 3);
    for (uint16_t i = 0; i < count; ++i)
    {
        // A new reader for each record keeps it to its own 16 bytes: four single bytes, two floats
        // and the id.
        NetPacketReader record(records + 16 * i, 16);
        BuildingInfo info{};
        info.type = record.ReadU8();
        info.cellX = static_cast<uint8_t>(record.ReadU8() + margin);
        info.cellY = static_cast<uint8_t>(record.ReadU8() + margin);
        // Bits 3 to 5 from the message are replaced by this nation's faction and the others are
        // kept: 0x3A with faction index 1 becomes 0x02 | 0x08, which is 0x0A.
        info.flags = static_cast<uint8_t>((record.ReadU8() & ~kFactionBits) | (faction & kFactionBits));
        info.hitPoints = ReadFloat(record);
        info.damage = ReadFloat(record);
        info.id = record.ReadS32();
        info.territoryIdx = territoryIndex;
        nation->AddBuilding(info, false);
    }
    LogMessage("...success!\n");
    BeginLoading();
    if (gDomainHud != nullptr)
        gDomainHud->AddProgress(4.0f);
    if (IDomainMode* const mode = Mode())
    {
        mode->DrawFrame();
        mode->OnTerritoryReceived(territoryIndex, changed);
    }
    EndLoading();
}

// Takes nothing from the body; the message only moves the loading progress on by 4 and draws a
// frame.
void CDomainNetIOClient::HandleWalls()
{
    LogMessage("Receiving Walls...");
    DrawLoadingFrame(4.0f);
    LogMessage("...success!\n");
}

// The records are copied as raw bytes, so GiftRecord must keep the exact size and field order of
// the message. A count of 0 still reaches SetGifts, with an empty list.
void CDomainNetIOClient::HandleGifts(const uint8_t* body, int32_t)
{
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    const uint32_t count = BytesReadU32(body + 4);
    std::vector<GiftRecord> gifts(count);
    // The size check let the records through: they lie inside the body.
    if (count > 0)
        std::memcpy(gifts.data(), body + 8, count * sizeof(GiftRecord));
    nation->SetGifts(gifts);
}

void CDomainNetIOClient::HandleResourceUpdate(const uint8_t* body, int32_t length)
{
    NationInfo* const nation = NationRecord();
    if (nation == nullptr)
        return;
    LogMessage("Received resource update.\n");
    // Saved first because ReadResourceBlock overwrites it. The event below is raised only when the
    // amount differs, and it carries no amount itself.
    const float gold = nation->mResources[kResGold];
    NetPacketReader in(body, length, 4);
    ReadResourceBlock(in, *nation);
    if (nation->mResources[kResGold] != gold)
        RaiseEvent(kGoldChangedEvent, nullptr, nullptr, -1);
}

// Raises one point event for each point of the building's faction variant, after turning the point
// from model space into world space. Does nothing without a model, so a removal has to call it
// while the building still exists.
void CDomainNetIOClient::RaiseAtVariantPoints(const CBuilding& building)
{
    const WGameObject* const model = building.GetGameObject();
    const CNation* const nation = Nation();
    if (model == nullptr || nation == nullptr || gBuildingManager == nullptr)
        return;
    const BuildingVariant* const variant = CBuildingManager::FindFactionVariant(
        TypeInfo(building.GetInfo().type), static_cast<uint8_t>(nation->GetNation()->mValue16));
    const WPointList* const points = variant != nullptr ? gBuildingManager->GetVariantPoints(variant) : nullptr;
    if (points == nullptr)
        return;
    for (int i = 0; i < points->GetNumPoints(); ++i)
    {
        float point[3];
        ModelPointToWorld(*model, points->GetPoint(i).position, point);
        RaiseEvent(kPointEvent, point, nullptr, -1);
    }
}

// One layout serves success and failure, so all fields are read before the type is examined. On
// success the new building is added, its footprint stamped and its events raised, in that order.
void CDomainNetIOClient::HandleBuildCommand(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint16_t type = in.ReadU16();
    const uint16_t cellX = in.ReadU16();
    const uint16_t cellY = in.ReadU16();
    const uint8_t territory = in.ReadU8();
    const uint8_t rotation = in.ReadU8();
    const float fraction = ReadFloat(in);
    const int32_t id = in.ReadS32();
    if (type == kBuildFailure)
    {
        if (gChatBox != nullptr)
        {
            std::u16string line;
            gTextDatabase.Localize(BuildFailureKey(cellX), line);
            gChatBox->AddSystemLine(line);
        }
        RaiseEvent(kBuildFailedEvent, nullptr, nullptr, -1);
        return;
    }
    // Besides finding the type, this limits it to 127, so the later narrowing to one byte loses
    // nothing.
    const BuildingTypeInfo* const info = TypeInfo(type);
    if (info == nullptr)
    {
        WASSERT_TEXT(false, "btInfo");
        LogMessage("Error: Build Command (%d)\n", type);
        return;
    }
    if (territory >= kMaxTerritories)
    {
        Refuse(DomainMsg::kBuild, length, "territory outside 0..8");
        return;
    }
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    LogMessage("Build Command: b=%s t=%d (%d,%d:%d)...", TypeName(info), territory, cellX, cellY, rotation);
    BuildingInfo building{};
    building.type = static_cast<uint8_t>(type);
    building.cellX = static_cast<uint8_t>(cellX);
    building.cellY = static_cast<uint8_t>(cellY);
    // Multiplying by 8 puts the faction index in the same bits as the shift in HandleCityInfo:
    // index 2 with rotation 1 gives 17.
    building.flags = static_cast<uint8_t>(nation->GetFactionIndex() * 8 | rotation);
    // The message carries a share of the full hit points: a type with 400 at a fraction of 0.25
    // starts with 100. Zero or a negative fraction gives 0.
    building.hitPoints = fraction > 0.0f ? GetBuildingFullHitPoints(type) * fraction : 0.0f;
    building.id = id;
    building.territoryIdx = territory;
    if (CBuilding* const added = nation->AddBuilding(building, true))
    {
        LogMessage("success!\n");
        nation->StampFootprint(*added);
        RaiseAtVariantPoints(*added);
        float position[3];
        BuildingPosition(*added, position);
        RaiseEvent(kBuiltEvent, position, nullptr, -1);
    }
    else
        LogMessage("failed!\n");
    // Runs whether or not the building was added: while a gift is being placed, the type is
    // selected again with the current gift index.
    if (IDomainMode* const mode = Mode(); mode != nullptr && mode->IsPlacingGift())
        mode->SelectBuildType(type, true, mode->GetGiftIndex());
}

// Takes a sold building away. Removal comes last because the selection test, the point events and
// the position all still need the building.
void CDomainNetIOClient::HandleBuildingPoints(const uint8_t* body, int32_t)
{
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    CBuilding* const building = nation->FindBuilding(static_cast<int32_t>(BytesReadU32(body + 4)));
    if (building == nullptr)
        return;
    IDomainMode* const mode = Mode();
    // Only a selection of this very building is dropped; another selected building stays selected.
    if (mode != nullptr && mode->GetSelectedBuilding() == building)
        mode->SelectBuilding(nullptr);
    RaiseAtVariantPoints(*building);
    float position[3];
    BuildingPosition(*building, position);
    RaiseEvent(kRemovedEvent, position, nullptr, -1);
    nation->RemoveBuilding(building->GetInfo().territoryIdx, *building);
}

// Clears the damage even when the building has no model; only the heal event, which needs the
// model's position and orientation, is left out then.
void CDomainNetIOClient::HandleHealStructure(const uint8_t* body, int32_t)
{
    const int32_t id = static_cast<int32_t>(BytesReadU32(body + 4));
    LogMessage("Command - Heal Structure: %d\n", id);
    CNation* const nation = Nation();
    CBuilding* const building = nation != nullptr ? nation->FindBuilding(id) : nullptr;
    if (building == nullptr)
    {
        LogMessage("WARNING: Structure to heal not found!\n");
        return;
    }
    building->GetInfo().damage = 0.0f;
    if (const WGameObject* const model = building->GetGameObject())
    {
        WQuat orientation;
        model->GetOrientation(orientation);
        float position[3];
        model->GetPosition(position);
        RaiseEvent(kHealEvent, position, &orientation, kHealEventValue);
    }
    if (IDomainMode* const mode = Mode())
    {
        // The selection is dropped while the damage display and the building are redrawn, then set
        // to the healed building, whichever one was selected before.
        mode->SelectBuilding(nullptr);
        mode->ShowDamage(*building);
        mode->RedrawBuilding(*building);
        mode->SelectBuilding(building);
    }
}

// The result is the index into the outcome table, and numbers past its end are ignored. It serves
// both the plain result message and the end of HandleUpgradeStarted.
void CDomainNetIOClient::HandleUpgradeResult(uint32_t result)
{
    struct Outcome
    {
        const char* mLog;
        const char* mSubject;
        const char* mBody;
    };
    // Row order is the result number. Rows 0 and 4 have no box texts because both are dealt with
    // before the final ShowBox; a new row without texts needs its own branch too.
    constexpr Outcome kOutcomes[] = {
        {"Command - Upgrade Success\n", nullptr, nullptr},
        {"Error: Upgrade Failed!\n", "$Error.Error", "$Error.Cannot Connect"},
        {"Error: Upgrade Failed - Not enough resources.\n", "$Domain.Not Enough", "$Domain.Upgrade Cost Fail"},
        {"Error: Upgrade Failed - Prerequisites not met.\n", "$Error.Prereq Not Met", "$Domain.Upgrade Req Fail"},
        {"Error: Upgrade Failed - Prerequisites not met.\n", nullptr, nullptr},
        {"Error: Upgrade Failed - Upgrade not ready.\n", "$Domain.Not Ready", "$Domain.Upgrade Not ready"},
    };
    if (result >= std::size(kOutcomes))
        return;
    LogMessage("%s", kOutcomes[result].mLog);
    if (result == 0)
    {
        RaiseEvent(kUpgradeDoneEvent, nullptr, nullptr, -1);
        return;
    }
    if (result == 4)
    {
        // The message carries no level: the text gets the boolean true, which is all it has.
        if (gNetMessageBox != nullptr)
        {
            CParamValue number;
            number.SetBool(true);
            CTextParamList params{CTextParam("number", number)};
            gNetMessageBox->Show("$Gui.Error.Prereq Not Met", "$Gui.Domain.Upgrade Level Required", params,
                                 "$Gui.Common.OK", 900);
            // The parameters are released by hand, and only after Show has returned, since the
            // call is given the list.
            DestroyTextParams(params);
        }
        return;
    }
    ShowBox(kOutcomes[result].mSubject, kOutcomes[result].mBody, "$Common.OK");
}

// The flags are replaced as a block, and ApplyUpgrades runs afterwards so that it works from the
// new ones.
void CDomainNetIOClient::HandleUpgradeStates(const uint8_t* body, int32_t)
{
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    std::memcpy(nation->GetNation()->mUpgradeFlags, body + 4, kUpgradeFlagBytes);
    nation->ApplyUpgrades();
}

void CDomainNetIOClient::HandleUpgradeStarted(uint32_t, const uint8_t* body, int32_t)
{
    const int32_t buildingId = static_cast<int32_t>(BytesReadU32(body + 4));
    const int16_t result = static_cast<int16_t>(BytesReadU16(body + 8));
    const uint8_t type = body[10];
    // The building changes its type before the result is reported, so the upgrade-done event finds
    // the new type already requested from the mode.
    if (result == 0)
        if (IDomainMode* const mode = Mode())
            mode->ReplaceBuildingType(buildingId, type);
    // Widening through int32_t keeps the sign: -1 becomes 4294967295, which lies past the outcome
    // table and is ignored, rather than 65535.
    HandleUpgradeResult(static_cast<uint32_t>(static_cast<int32_t>(result)));
}

void CDomainNetIOClient::HandleClearBuildings(const uint8_t* body, int32_t)
{
    LogMessage("Command - Clear Buildings\n");
    const uint32_t result = BytesReadU32(body + 4);
    // Success is 1 here, unlike the upgrade and trade results, where it is 0.
    if (result != 1)
    {
        LogMessage("ERROR: Failed to clear buildings! (%u)", result);
        RaiseEvent(kBuildFailedEvent, nullptr, nullptr, -1);
        return;
    }
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    nation->GetNation()->mClearCounter -= 1;
    nation->ReleaseAll(true);
    // Comes after ReleaseAll so that the mode refreshes once the buildings have been released.
    if (IDomainMode* const mode = Mode())
        mode->RefreshAfterClear();
}
