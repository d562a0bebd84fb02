/*
 * Gives tests a small nation world built from data files written at run time, with fakes in place
 * of the building display, doodad display and nation host. SetUp writes the building, card and
 * rule files, loads them back through the game's own loaders, then points the game's globals at
 * objects the fixture owns. The fakes record the calls they get so that a test can check them
 * afterwards. TearDown clears those globals, and also deletes the map, terrain and building
 * manager if they were handed over to a game mode.
 */
#include "tests/game/NationFixture.h"

#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/NetText.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/DomainValuesWriter.h"

using namespace NationTypes;

namespace
{
struct TypeSpec
{
    int mType;
    uint32_t mResource;
    uint8_t mFootprint;
    int16_t mHomeLimit;
    int16_t mOuterLimit;
};
// Only the types that differ from the default spec are listed. The mine alone takes footprint 2,
// and the tower has no resource but a home limit of 5.
constexpr TypeSpec kSpecial[] = {
    {kFarm, 'food', 1, 2, 3},  {kMine, 'gold', 2, 2, 3},  {kQuarry, 'ston', 1, 2, 3}, {kMill, 'wood', 1, 2, 3},
    {kShrine, 'favr', 1, 2, 3}, {kWell, 'mana', 1, 2, 3}, {kTower, 0, 1, 5, 3},
};
constexpr int kNumTypes = 40;

void WriteBuildingTypes()
{
    BuildingListWriter writer;
    for (int type = 0; type < kNumTypes; ++type)
    {
        // A type without a row in kSpecial keeps this spec: no resource, footprint 1, home limit
        // 2, outer limit 3.
        TypeSpec spec{type, 0, 1, 2, 3};
        for (const TypeSpec& special : kSpecial)
            if (special.mType == type)
                spec = special;
        // Packs four characters into one code, so type 7 becomes 'BT07' and type 23 'BT23'. Two
        // digits are enough while kNumTypes stays at or below 100. The type and its stats carry
        // the same code.
        const uint32_t code = 'B' << 24 | 'T' << 16 | ('0' + type / 10) << 8 | ('0' + type % 10);
        BuildingWriterType info;
        info.Values().typeId = code;
        writer.AddType(info);
        BuildingStats stats{};
        stats.id = code;
        stats.fullHitPoints = static_cast<int16_t>(kFullHitPoints);
        stats.footprint = spec.mFootprint;
        stats.resourceCode = spec.mResource;
        stats.homeLimit = spec.mHomeLimit;
        stats.outerLimit = spec.mOuterLimit;
        writer.AddStats(stats);
    }
    ASSERT_TRUE(writer.Save("buildings/building_list.slb"));
}

void WriteCards()
{
    CardListWriter writer;
    const struct
    {
        int16_t mType;
        int32_t mUpkeep;
        uint32_t mFlags;
        int32_t mResurrect;
    } cards[] = {{kPikeCard, 2, 0, 40}, {kFlatCard, 3, 1u << 27, 10}, {9, 1, 0, 0}};
    for (const auto& spec : cards)
    {
        CardWriterEntry card;
        card.mName = "Card";
        card.Values().Type = spec.mType;
        card.Values().CPCost = spec.mUpkeep;
        card.Values().flagsTroops = spec.mFlags;
        card.Values().resurrectCost = spec.mResurrect;
        writer.AddCard(card);
    }
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
}

void WriteRuleValues()
{
    DomainServerValues values{};
    values.PlayerMaxLevel = 10;
    values.UnitMaxLevel = 10;
    values.cpBase = 10;
    values.cpPerLevel = 5;
    values.cpMax = 30;
    values.unitCapacityBase = 20;
    values.unitCapacityPerLevel = 4;
    values.type32Limit = kType32Limit;
    ASSERT_TRUE(DomainValuesWriter(values).Save("general/domainServerValues.slb"));
}
} // namespace

FakeBuildingDisplay::~FakeBuildingDisplay() = default;

WGameObject* FakeBuildingDisplay::CreateBuilding(const BuildingDisplaySetUp& setUp, bool)
{
    // Recorded before the refusal check, so a refused attempt still shows up in mCreated.
    mCreated.push_back(setUp);
    if (mRefuse)
        return nullptr;
    auto object = std::make_unique<WGameObject>(false);
    // The raw pointer is taken before the move because it serves as the map key. The entry owns
    // the model, so the caller's pointer holds only until RemoveBuilding.
    WGameObject* model = object.get();
    mEntries[model].mModel = std::move(object);
    return model;
}

bool FakeBuildingDisplay::RemoveBuilding(WGameObject* model)
{
    // Counts calls, including those for a model that has no entry.
    ++mRemoved;
    const auto entry = mEntries.find(model);
    if (entry == mEntries.end())
        return false;
    // The entry holds only the keys of its flag and marker, while mFlags owns the objects, so both
    // go before the entry does. Erasing a key that is absent does nothing.
    mFlags.erase(entry->second.mFlag);
    mFlags.erase(entry->second.mMarker);
    mEntries.erase(entry);
    return true;
}

WGameObject* FakeBuildingDisplay::CreateFactionFlag(int32_t army, uint32_t)
{
    auto object = std::make_unique<WGameObject>(false);
    WGameObject* flag = object.get();
    // A new flag starts outside the world, with -1 as its marker count until MakeTroopMarker sets
    // one.
    mFlags[flag] = Flag{std::move(object), army, false, -1};
    return flag;
}

void FakeBuildingDisplay::MakeTroopMarker(WGameObject* flag, int32_t count)
{
    // at() throws for an object that CreateFactionFlag did not make or that is already deleted, so
    // a wrong call fails the test.
    mFlags.at(flag).mMarkerCount = count;
}

bool FakeBuildingDisplay::IsInWorld(const WGameObject* object) const
{
    const auto flag = mFlags.find(const_cast<WGameObject*>(object));
    return flag != mFlags.end() && flag->second.mInWorld;
}

void FakeBuildingDisplay::SetInWorld(WGameObject* object, bool inWorld)
{
    mFlags.at(object).mInWorld = inWorld;
}

void FakeBuildingDisplay::DeleteObject(WGameObject* object)
{
    mFlags.erase(object);
}

void FakeBuildingDisplay::SetEntryFlag(WGameObject* model, WGameObject* flag)
{
    mEntries.at(model).mFlag = flag;
}

void FakeBuildingDisplay::SetEntryMarker(WGameObject* model, WGameObject* marker, int32_t count)
{
    mEntries.at(model).mMarker = marker;
    mEntries.at(model).mCount = count;
}

WGameObject* FakeDoodadDisplay::CreateDoodad(const MapDoodad&, uint32_t factionMask)
{
    mMasks.push_back(factionMask);
    ++mLive;
    // The caller holds this object until it passes it to ReleaseDoodad; mLive is the number still
    // out.
    return new WGameObject(false);
}

void FakeDoodadDisplay::ReleaseDoodad(WGameObject* object)
{
    --mLive;
    delete object;
}

void FakeNationHost::ShowDamage(CBuilding& building)
{
    mDamaged.push_back(building.GetInfo().id);
}

void FakeNationHost::PlayBuiltAnimation(CBuilding&, int32_t animIndex)
{
    mAnimations.push_back(animIndex);
}

void FakeNationHost::TriggerEventAt(int16_t event, const float*)
{
    mEvents.push_back(event);
}

std::u16string FakeNationHost::SetInfoText(const char* key)
{
    // A null key is logged as an empty string, since a std::string cannot be built from null.
    mInfoTexts.push_back(key ? key : "");
    return u"Placing buildings";
}

void NationFixture::SetUp()
{
    // Comes before the writers and loaders, so that the files just written are the ones found.
    SearchWorkingFolderOnly();
    WriteBuildingTypes();
    WriteCards();
    WriteRuleValues();
    mBuildings = std::make_unique<CBuildingManager>();
    mBuildings->Load();
    gBuildingManager = mBuildings.get();
    mCards = std::make_unique<CCardList>();
    ASSERT_TRUE(mCards->Load());
    gCardList = mCards.get();
    ASSERT_TRUE(LoadDomainServerValues());
    mTerrain = std::make_unique<WTerrain>();
    mTerrain->SetHeightScale(75.0f);
    mTerrain->SetGridSpacing(1000.0f);
    mTerrain->Flatten(kTerrainZeroHeight);
    gTerrain = mTerrain.get();
    mMap = std::make_unique<CMap>();
    ASSERT_TRUE(mMap->Reset(40, 40, 0));
    mMap->ClearCells();
    gMap = mMap.get();
    mNation = std::make_unique<NationInfo>();
    gpCurrNationRef = mNation.get();
    gBuildingDisplayLink = &mDisplay;
    gDoodadDisplayLink = &mDoodadDisplay;
}

// Gives up ownership without deleting: the globals still point at the three objects, and a game
// mode may now delete them. Cards and nation stay with the fixture.
void NationFixture::HandWorldToGameMode()
{
    (void)mMap.release();
    (void)mTerrain.release();
    (void)mBuildings.release();
    mWorldHandedOver = true;
}

void NationFixture::TearDown()
{
    if (mWorldHandedOver)
    {
        // Still the fixture's when no mode ran; null after a mode's tear-down.
        delete gMap;
        delete gTerrain;
        delete gBuildingManager;
    }
    // The display links are cleared before the nation is destroyed, so its clean-up can't reach
    // the fakes through them.
    gBuildingDisplayLink = nullptr;
    gDoodadDisplayLink = nullptr;
    gpCurrNationRef = nullptr;
    mNation.reset();
    gMap = nullptr;
    gTerrain = nullptr;
    UnloadDomainServerValues();
    gCardList = nullptr;
    gBuildingManager = nullptr;
}

BuildingInfo NationFixture::Building(int type, int x, int y, int32_t id, int32_t territory)
{
    BuildingInfo info{};
    // Type and cell are stored in 8 bits, so an x of 260 would become 4; cells on the 40 by 40 map
    // fit.
    info.type = static_cast<uint8_t>(type);
    info.cellX = static_cast<uint8_t>(x);
    info.cellY = static_cast<uint8_t>(y);
    info.hitPoints = kFullHitPoints;
    info.id = id;
    info.territoryIdx = territory;
    return info;
}

void NationFixture::GiveCards(int16_t cardType, int32_t count)
{
    mNation->mCards.SetCount(CardArmy::kUnassigned, cardType, count);
}

size_t NationFixture::LogMark() const
{
    // The mark is the log's present length, to be passed to LogSince later.
    return ReadLog().size();
}

std::string NationFixture::LogSince(size_t mark) const
{
    const std::string log = ReadLog();
    // With a mark of 120 and a log of 150 characters, the last 30 come back. The check also covers
    // a log now shorter than the mark, where substr would throw.
    return mark < log.size() ? log.substr(mark) : std::string();
}
