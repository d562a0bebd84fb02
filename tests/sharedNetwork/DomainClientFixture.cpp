/*
 * Sets up a domain client whose surroundings record what it does, for the tests derived from this
 * fixture. SetUp writes building data, loads it, prepares the map and nation, then creates the
 * mode and the client with a scripted connection. Tests hand a body straight to the dispatcher
 * with Deliver or queue it with Feed, and then read the mode's text lines, the client's events and
 * the sent bodies. TearDown undoes the steps in roughly the opposite order, as the client must be
 * gone before the network is shut down.
 */
#include "tests/sharedNetwork/DomainClientFixture.h"

#include "corvalib/Net/WNetNode.h"
#include "source/game/CBuilding.h"
#include "source/game/LoadingDepth.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/WpoWriter.h"

#include <cstring>

using namespace DomainFixtureTypes;

namespace
{
constexpr int kNumTypes = 40;

std::string Id(const CBuilding& building)
{
    return std::to_string(building.GetInfo().id);
}

// Forty types with a variant per faction; type 2 covers 2 × 2 cells; type 9's Light variant
// carries two points.
void WriteTypesWithVariants()
{
    WpoWriter points;
    const float angles[3] = {};
    points.AddPoint("a", kPointA, angles);
    points.AddPoint("b", kPointB, angles);
    ASSERT_TRUE(WriteWholeFile("fx/tower.wpo", points.Build()));

    BuildingListWriter writer;
    for (int type = 0; type < kNumTypes; ++type)
    {
        // Packs "BT" and two decimal digits into one number, 'B' in the top byte: type 7 becomes
        // "BT07", type 12 "BT12". The type and its stats get the same code, and two digits keep it
        // unique up to type 99.
        const uint32_t code = 'B' << 24 | 'T' << 16 | ('0' + type / 10) << 8 | ('0' + type % 10);
        BuildingWriterType info;
        info.mName = "Type" + std::to_string(type);
        info.Values().typeId = code;
        // One faction bit per variant: variant 0 gets 1, variant 1 gets 2, variant 2 would get 4.
        for (int v = 0; v < kNumBuildingVariants; ++v)
            info.Values().variants[v].faction = 1 << v;
        // Point files go by variant too. Index 0 is the variant with faction bit 1, which is the
        // value SetUp gives the nation.
        if (type == kPointsType)
            info.mPointFiles[0] = "fx/tower.wpo";
        writer.AddType(info);
        BuildingStats stats{};
        stats.id = code;
        stats.fullHitPoints = static_cast<int16_t>(NationTypes::kFullHitPoints);
        stats.footprint = type == NationTypes::kMine ? 2 : 1;
        stats.homeLimit = 3;
        stats.outerLimit = 3;
        writer.AddStats(stats);
    }
    ASSERT_TRUE(writer.Save("buildings/building_list.slb"));
}
} // namespace

void RecordingDomainMode::OnTerritoryReceived(int32_t territory, bool changed)
{
    // The suffix records whether loading was in progress at the moment of the call, so a test can
    // check the order of the two.
    Note("territory " + std::to_string(territory) + (changed ? " changed" : " unchanged") +
         (IsLoading() ? " (loading)" : ""));
}

void RecordingDomainMode::ShowNationInfoFailed()
{
    Note("nation info failed");
    // Runs within the client's call, so a test can change state while the client is still handling
    // the failure.
    if (mOnNationInfoFailed)
        mOnNationInfoFailed();
}

void RecordingDomainMode::ReplaceBuildingType(int32_t buildingId, int32_t type)
{
    Note("replace " + std::to_string(buildingId) + " by " + std::to_string(type));
}

void RecordingDomainMode::SelectBuildType(int32_t type, bool fromGift, int32_t giftIndex)
{
    // Gives "build type 5 gift 2" for a gift and "build type 5 0" otherwise; the index is written
    // in both cases.
    Note("build type " + std::to_string(type) + (fromGift ? " gift " : " ") + std::to_string(giftIndex));
}

void RecordingDomainMode::SelectBuilding(CBuilding* building)
{
    Note(building != nullptr ? "select " + Id(*building) : "select none");
    // Kept so that GetSelectedBuilding answers with the last selection; null clears it.
    mSelected = building;
}

void RecordingDomainMode::ShowDamage(CBuilding& building)
{
    Note("damage " + Id(building) + " " + std::to_string(static_cast<int>(building.GetInfo().damage)));
}

void RecordingDomainMode::RedrawBuilding(CBuilding& building)
{
    Note("redraw " + Id(building));
}

void RecordingDomainMode::DrawFrame()
{
    Note(IsLoading() ? "frame (loading)" : "frame");
}

void RecordingDomainClient::RaiseEvent(int16_t event, const float* position, const WQuat*, int32_t value)
{
    // An event without a position is recorded at 0, 0, 0. The orientation is not recorded.
    Event recorded{event, {}, value};
    if (position != nullptr)
        std::memcpy(recorded.mPosition, position, sizeof(recorded.mPosition));
    mEvents.push_back(recorded);
}

std::vector<int16_t> RecordingDomainClient::EventIds() const
{
    std::vector<int16_t> ids;
    for (const Event& event : mEvents)
        ids.push_back(event.mEvent);
    return ids;
}

void DomainClientFixture::SetUp()
{
    // The base fixture comes first, since the steps below use its map and nation; TearDown runs
    // the base part last for the same reason.
    NationFixture::SetUp();
    WriteTypesWithVariants();
    mBuildings = std::make_unique<CBuildingManager>();
    mBuildings->Load();
    gBuildingManager = mBuildings.get();
    ASSERT_TRUE(mMap->Reset(40, 40, kMargin));
    mMap->ClearCells();
    mNation->mValue16 = 1; // Light
    WNetStartUp();
    mMode = std::make_unique<RecordingDomainMode>(&mHost);
    mClient = std::make_unique<RecordingDomainClient>("");
    auto connection = std::make_unique<ScriptedNetCon>(mSent);
    // The raw pointer is taken before the move hands over ownership. It is for Feed and
    // QueuedCount and must not be used once the client is destroyed.
    mConnection = connection.get();
    mClient->GetNode()->AddConnection(std::move(connection));
    gCDomainNetIO = mClient.get();
}

void DomainClientFixture::TearDown()
{
    // Must come before the reset, while the address can still be compared. A different client left
    // in the global by a test is not touched, and the check at the end reports it.
    if (gCDomainNetIO == mClient.get())
        gCDomainNetIO = nullptr;
    mClient.reset();
    mMode.reset();
    ResetLoading();
    WNetShutDown();
    NationFixture::TearDown();
    EXPECT_EQ(gCDomainNetIO, nullptr);
}

void DomainClientFixture::Deliver(const std::vector<uint8_t>& body)
{
    DeliverExact(*mClient, body);
}

void DomainClientFixture::Feed(const std::vector<uint8_t>& body)
{
    mConnection->Feed(body);
}

std::vector<uint8_t> DomainClientFixture::LastSent() const
{
    // An empty result can mean that nothing was sent or that the last body was empty.
    return mSent.empty() ? std::vector<uint8_t>{} : mSent.back().mBody;
}

std::vector<uint32_t> DomainClientFixture::SentIds(size_t from) const
{
    std::vector<uint32_t> ids;
    for (size_t i = from; i < mSent.size(); ++i)
    {
        uint32_t id = 0;
        // The id is the first four bytes of a body; a shorter body is listed as 0, so positions
        // still match mSent.
        if (mSent[i].mBody.size() >= 4)
            std::memcpy(&id, mSent[i].mBody.data(), 4);
        ids.push_back(id);
    }
    return ids;
}

int32_t DomainClientFixture::QueuedCount() const
{
    return mConnection->GetMessageCount();
}
