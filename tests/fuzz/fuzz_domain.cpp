// Every message the domain client handles, on arbitrary bodies, with a domain mode, its nation,
// building types, cards, the rule values and a map with a margin to change: a message may be
// refused but never crash or read outside its body.
#include "corvalib/Io/WFile.h"
#include "corvalib/Net/WNetNode.h"
#include "source/game/CNation.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/DomainClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/fuzz/FuzzPacket.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/DomainValuesWriter.h"

#include <array>
#include <memory>

namespace
{
// The message ids FuzzPacketBody is given to build a body from. The array size is written out, so
// it must change with the list: too few entries would be filled with id 0 without an error.
constexpr std::array<uint32_t, 48> kIds = {
    5,    6,    7,    4002, 4003, 4004, 4005, 4006, 4007, 4008, 4010, 4011, 4012, 4014, 4016, 4017,
    4018, 4019, 4020, 4022, 4023, 4026, 4028, 4031, 4032, 4035, 4036, 4037, 4038, 4039, 4043, 4060,
    4061, 4062, 4063, 4070, 4081, 4099, 4100, 4101, 4102, 4103, 4104, 4105, 4009, 4050, 4001, 9999};

// A domain mode that does nothing but hold the nation.
class FuzzDomainMode final : public CVeskGame, public IDomainMode
{
public:
    // Hands out the mode's own nation, the one the fuzz entry empties and refills before each
    // message.
    CNation* GetNation() override { return &mNation; }
    void LoadDomainEffects() override {}
    void OnTerritoryReceived(int32_t, bool) override {}
    void ShowNationInfoFailed() override {}
    void ReplaceBuildingType(int32_t, int32_t) override {}
    // Always reports a gift being placed, with index 0 and count 0 from the two methods below.
    bool IsPlacingGift() const override { return true; }
    int32_t GetGiftIndex() const override { return 0; }
    int32_t GetGiftCount() const override { return 0; }
    void SelectBuildType(int32_t, bool, int32_t) override {}
    CBuilding* GetSelectedBuilding() const override { return mSelected; }
    void SelectBuilding(CBuilding* building) override { mSelected = building; }
    void ShowDamage(CBuilding&) override {}
    void RedrawBuilding(CBuilding&) override {}
    void AddAlertMail(const DomainMail&) override {}
    void RefreshAfterClear() override {}
    void DrawFrame() override {}

    CNation mNation;
    // A plain pointer that owns nothing. The fuzz entry clears it before releasing the nation, so
    // it cannot keep pointing at a building from an earlier input.
    CBuilding* mSelected = nullptr;
};

// Writes the building, card and rule value files that the Harness constructor then loads, so it
// must run after the file system is set up and before any load.
void WriteTables()
{
    BuildingListWriter buildings;
    for (int type = 0; type < 40; ++type)
    {
        BuildingWriterType info;
        // Packs four characters into the code, highest byte first: type 7 becomes "BT07", or
        // 0x42543037, and type 39 becomes "BT39". Two digits keep all 40 codes distinct.
        info.Values().typeId = 'B' << 24 | 'T' << 16 | ('0' + type / 10) << 8 | ('0' + type % 10);
        // Gives each variant a faction bit of its own: 1, 2, 4 and so on.
        for (int v = 0; v < kNumBuildingVariants; ++v)
            info.Values().variants[v].faction = 1 << v;
        buildings.AddType(info);
        BuildingStats stats{};
        // Stats are matched to a type by this id, so it has to equal the type's code.
        stats.id = info.Values().typeId;
        stats.fullHitPoints = 100;
        // Cycles the footprint through 1, 2 and 3; type 5 gets 3.
        stats.footprint = static_cast<uint8_t>(1 + type % 3);
        buildings.AddStats(stats);
    }
    buildings.Save("buildings/building_list.slb");
    CardListWriter cards;
    // Types 3 and 4 are left out, so card numbers inside the range can also miss.
    for (const int16_t type : {1, 2, 5})
    {
        CardWriterEntry card;
        card.mName = "Card";
        card.Values().Type = type;
        card.Values().CPCost = 1;
        cards.AddCard(card);
    }
    cards.Save("cards/card_list.slb");
    DomainServerValues values{};
    values.PlayerMaxLevel = 10;
    values.UnitMaxLevel = 10;
    DomainValuesWriter(values).Save("general/domainServerValues.slb");
}

struct Harness
{
    // The order matters: search directory, tables, loads, then the network start-up before the
    // client is made. The globals point at this object's members, so the harness must stay alive
    // as long as messages are handled.
    Harness()
    {
        WFile::Init();
        WFile::AddSearchDir("", false);
        WriteTables();
        buildingManager.Load();
        gBuildingManager = &buildingManager;
        cardList.Load();
        gCardList = &cardList;
        LoadDomainServerValues();
        map.Reset(40, 40, 30);
        gMap = &map;
        gpCurrNationRef = &nation;
        nation.mValue16 = 8;
        mode = std::make_unique<FuzzDomainMode>();
        WNetStartUp();
        client = std::make_unique<CDomainNetIOClient>(""); // no server: sends are dropped
        gCDomainNetIO = client.get();
        const int32_t jobs[6] = {1, 2, 3, 4, 5, 6};
        client->RequestPeasantJobs(jobs);
    }
    CBuildingManager buildingManager;
    CCardList cardList;
    CMap map;
    NationInfo nation;
    std::unique_ptr<FuzzDomainMode> mode;
    // Declared last and so destroyed first, while the mode, nation and map are still there.
    std::unique_ptr<CDomainNetIOClient> client;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the run, which is why the state below has to be reset
    // by hand.
    static Harness harness;
    if (size == 0 || size > 40000)
        return 0;
    // Each input starts from an empty nation, so the lists do not grow over the run.
    harness.mode->mSelected = nullptr;
    harness.mode->mNation.ReleaseAll(true);
    // Only the unit lists are emptied here; the other fields of the nation are not reset.
    for (TerritoryInfo& territory : harness.nation.mTerritories)
        territory.units.clear();
    // One building and one unit (id 1 each) for the messages that look them up.
    BuildingInfo building{};
    // Type 3 is among the 40 types WriteTables adds, and the 100 hit points equal that type's full
    // value.
    building.type = 3;
    building.cellX = 35;
    building.cellY = 36;
    building.hitPoints = 100.0f;
    building.id = 1;
    harness.mode->mNation.AddBuilding(building, false);
    UnitInfo unit;
    // Card type 1 is one of the three cards written.
    unit.cardType = 1;
    unit.unitId = 1;
    // Follows the clearing loop, so territory 0 starts each message with exactly this one unit.
    harness.nation.mTerritories[0].units.push_back(unit);
    const std::vector<uint8_t> body = FuzzPacketBody(data, size, kIds);
    harness.client->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
    return 0;
}
