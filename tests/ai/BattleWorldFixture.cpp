/*
 * Builds a small two-army battle world for tests. Card and building tables are written to disk and
 * read back through the game's own loaders, then installed in the global pointers the game code
 * uses. On top of them comes a map copied from a text picture, with a world and two opposing
 * armies, into which tests add units. Set-up saves the globals it replaces and tear-down puts them
 * back, so tests do not affect one another. The remaining helpers read fields out of the last
 * message recorded by the client double.
 */
#include "tests/ai/BattleWorldFixture.h"

#include "source/ai/CBattleArmy.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardRecordList.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CNetIOClient.h"
#include "tests/ai/GridMapPicture.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/WpoWriter.h"
#include "tools/writers/CardListWriter.h"

#include "corvalib/Crypto/WRandom.h"
#include "tests/kit/TestFiles.h"

#include <cstring>

namespace
{
// Every card starts from the same modest values, and the switch changes only what makes a type
// special. ASSERT_TRUE returns from the enclosing function, so it needs a void one like this.
void WriteCards()
{
    CardListWriter writer;
    for (int32_t type = 0; type < kFixtureCardCount; ++type)
    {
        CardWriterEntry card;
        card.mName = "Card " + std::to_string(type);
        CARDDEF& values = card.Values();
        values.Type = type;
        values.CPCost = 1;
        values.HitPoints = 10;
        values.MovementSpeed = 10;
        values.Morale = 10;
        values.flagsTroops = CARDFLG_INFANTRY;
        switch (type)
        {
        case kRangedCard:
            // Assignment replaces the infantry flag set above, so this card is ranged only; the
            // healer case has to name infantry again to keep it.
            values.flagsTroops = CARDFLG_RANGED;
            values.AttackRange = 20;
            break;
        case kFlyerCard:
            values.flagsTroops = CARDFLG_FLYING;
            break;
        case kSpellCard:
            values.flagsTroops = CARDFLG_SPELL;
            // Far beyond the 100 godFavour each army gets in BuildWorld. The half is exact in a
            // float, so it survives the file round trip unrounded.
            values.gfCost = 1000.5f;
            break;
        case kLargeCard:
        case kLargeCheapCard:
        case kLargeFlyerCard:
            values.unitSize = 4.0f;
            // The three large cards share a size and differ in cost: 12 for the cheap one, 13 for
            // the other two.
            values.CPCost = type == kLargeCheapCard ? 12 : 13;
            if (type == kLargeFlyerCard)
                values.flagsTroops = CARDFLG_FLYING;
            break;
        case kHeavyCard:
            values.CPCost = 30;
            break;
        case kSpecialRangeCard:
            values.specialRange = 10;
            break;
        case kHealerCard:
            values.flagsTroops = CARDFLG_INFANTRY | CARDFLG_SPECIAL;
            values.AreaEffect = 10;
            values.cooldown = 9;
            values.Duration = 4;
            values.targetFlags = 0x1;
            values.reserved176[5] = 3;   // morale change
            card.mDisplayEffectText = "Heals the troops around it.";
            values.reserved176[6] = 2;   // hit points per troop
            card.mBattleEffectText = "$Spells.Heal";
            break;
        case kArmedCard:
            values.flagsTroops = CARDFLG_RANGED;
            values.AttackRating = 40;
            values.DefenseRating = 20;
            values.Fatigue = 50;
            values.AttackRange = 30;
            values.Damage[0] = 4;
            values.Damage[1] = 8;
            break;
        default:
            break;
        }
        writer.AddCard(card);
    }
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
}

void WriteBuildingTypes()
{
    BuildingListWriter writer;
    for (int32_t type = 0; type < kFixtureBuildingTypes; ++type)
    {
        BuildingWriterType info;
        // The braces zero every field, so whatever a case leaves out, such as attackTimes[1] of
        // the archer tower, is written as 0.
        BuildingStats stats{};
        stats.fullHitPoints = 100;
        stats.footprint = 1;
        stats.launchHeight = 2;
        switch (type)
        {
        case kTowerType:
            stats.id = 'towr';
            stats.footprint = 2;
            stats.launchHeight = 8;
            break;
        case kHutType:
            stats.id = 'hutt';
            break;
        case kArcherTowerType:
            stats.id = 'atwr';
            stats.footprint = 2;
            stats.launchHeight = 21;
            stats.attackRating = 30;
            stats.defenseRating = 4;
            stats.attackRange = 20;
            stats.minDamage = 5;
            stats.maxDamage = 9;
            stats.attackTimes[0] = 10;
            stats.attackTimes[2] = 30;
            stats.buildingPoints = 3;
            info.Values().variants[0].faction = 1;
            // Must stay the same path as the one WpoWriter saves to below.
            info.mPointFiles[0] = "buildings/atwr.wpo";
            break;
        case kLowHallType:
            stats.id = 'hall';
            stats.launchHeight = 20;
            stats.buildingPoints = 2;
            info.Values().variants[0].faction = 1;
            break;
        case kWallType:
            stats.id = 'wall';
            stats.launchHeight = 5;
            break;
        default:
            // With the usual packing of four-character constants the last character is the low
            // byte, so type 5 becomes 'f005'. Each remaining type thus gets its own id.
            stats.id = 'f000' + static_cast<uint32_t>(type);
            break;
        }
        // Type and stats carry the same id, which is what ties the two entries together; it is
        // copied after the switch because the cases choose it.
        info.Values().typeId = stats.id;
        writer.AddType(info);
        writer.AddStats(stats);
    }
    ASSERT_TRUE(writer.Save("buildings/building_list.slb"));
    WpoWriter points;
    // Three points at x = 0, 100 and 200, matching the archer tower's buildingPoints of 3.
    for (int i = 0; i < 3; ++i)
    {
        const float position[3] = {100.0f * static_cast<float>(i), 0.0f, 0.0f};
        const float angles[3] = {};
        points.AddPoint("smoke", position, angles);
    }
    ASSERT_TRUE(points.Save("buildings/atwr.wpo"));
}

} // namespace

BattleWorldFixture::BattleWorldFixture() = default;
// Defined here, where the types owned by the fixture's smart pointers are complete, as their
// destruction requires.
BattleWorldFixture::~BattleWorldFixture() = default;

// All globals are saved before anything that can fail: googletest still runs TearDown after a
// fatal failure here, and it restores from these copies.
void BattleWorldFixture::SetUp()
{
    mSavedRandomState.assign(gRandomState, gRandomState + kRandomStateWords);
    mSavedRandomIndex = gRandomIndex;
    // A fixed seed makes each test draw the same random sequence, whichever tests ran before it.
    RandomSeed(1);
    mSavedCardList = gCardList;
    mSavedBuildingManager = gBuildingManager;
    mSavedChatBox = gChatBox;
    SearchWorkingFolderOnly();
    WriteCards();
    WriteBuildingTypes();
    mCards = std::make_unique<CCardList>();
    ASSERT_TRUE(mCards->Load());
    gCardList = mCards.get();
    // Drops records made from an earlier card table, which would otherwise outlive the switch to
    // this one.
    GetCardRecordList().Clear();
    mBuildings = std::make_unique<CBuildingManager>();
    mBuildings->Load();
    gBuildingManager = mBuildings.get();
    gChatBox = &mChat;
    mPicture.assign(kMapSide, std::string(kMapSide, '.'));
    BuildWorld();
}

// The world goes before the map it was constructed on, and while the globals still point at this
// fixture's tables. The tables themselves live until the fixture is destroyed, by which time no
// global refers to them.
void BattleWorldFixture::TearDown()
{
    mArmies = {};
    mWorld.reset();
    mMap.reset();
    gChatBox = mSavedChatBox;
    gBuildingManager = mSavedBuildingManager;
    gCardList = mSavedCardList;
    // The working copies were made from this fixture's table; the next table makes its own.
    GetCardRecordList().Clear();
    std::copy(mSavedRandomState.begin(), mSavedRandomState.end(), gRandomState);
    gRandomIndex = mSavedRandomIndex;
}

// Copies the rows, so the caller's text need not outlive the call. The old world and map are
// destroyed, so add units after this call and do not keep earlier unit or cell pointers.
void BattleWorldFixture::UseMap(const std::vector<std::string_view>& rows)
{
    mPicture.assign(rows.begin(), rows.end());
    BuildWorld();
}

void BattleWorldFixture::BuildWorld()
{
    mArmies = {};
    mWorld.reset();
    mMap = std::make_unique<CMap>();
    mWorld = std::make_unique<CGameClientObject>(*mMap);
    // The world clears its map when it is made: the picture goes on afterwards, as a battle's
    // map is loaded after its world exists.
    const std::unique_ptr<CMap> pictured = MakeGridMap(std::vector<std::string_view>(mPicture.begin(), mPicture.end()));
    // The size must be set before the copy so that each x, y has a cell to receive it. Cells are
    // copied by value because the pictured map dies at the end of this function.
    ASSERT_TRUE(mMap->SetSize(pictured->GetSizeX(), pictured->GetSizeY(), 0));
    for (int x = 0; x < pictured->GetSizeX(); ++x)
        for (int y = 0; y < pictured->GetSizeY(); ++y)
            *mMap->GetCell(x, y) = *pictured->GetCell(x, y);

    mWorld->SetLinks({&mClient, &mDisplay, &mMode});
    mWorld->SetOwnPlayerIndex(0);
    mWorld->SetPlayerCount(2);
    mWorld->SetCommandPointLimit(100);
    for (int32_t army = 0; army < 2; ++army)
    {
        BattlePlayerRecord player;
        // Index, team and slot are all the same number, so army 0 belongs to the own player and
        // army 1 is on the other team.
        player.mTeam = static_cast<uint32_t>(army);
        player.mFactionFlags = army == 0 ? 1 : 8;
        player.mName = army == 0 ? u"Own" : u"Other";
        mWorld->GetPlayers().push_back(player);
        BattleArmyRecord record;
        record.armyIndex = army;
        record.team = army;
        record.slotIndex = army;
        record.factionFlags = player.mFactionFlags;
        record.godFavour = 100;
        record.name = player.mName;
        mArmies[static_cast<size_t>(army)] = mWorld->CreateArmy(record);
    }
    // These steps come after the loop, once both armies exist and the map has its cells.
    mWorld->InitArmyTallies();
    mWorld->LinkEnemyArmies();
    mWorld->SetMapOnArmies();
}

// Creates the unit off the field, in reserve. EXPECT_NE is used because a function that returns a
// value cannot use ASSERT; on failure the caller gets null.
CUnitAI* BattleWorldFixture::AddUnit(int32_t army, int32_t card, int32_t troops)
{
    const float reserve[2] = {CBattleArmy::kOffFieldPosition, CBattleArmy::kOffFieldPosition};
    CBattleArmy* owner = mArmies[static_cast<size_t>(army)];
    CUnitAI* unit = owner->CreateUnit("", 0, card, troops, reserve, 0, army, 1, 0);
    EXPECT_NE(unit, nullptr);
    if (unit)
        unit->SetMap(mMap.get());
    return unit;
}

// Moves a unit from reserve onto the field and returns it for chaining. The unit must not be null,
// and its army index must be 0 or 1. Local and server positions are set alike, so the unit starts
// with no gap between them.
CUnitAI* BattleWorldFixture::Field(CUnitAI* unit, float x, float y)
{
    const float point[2] = {x, y};
    mArmies[static_cast<size_t>(unit->GetArmyIndex())]->PlaceUnit(*unit, point);
    unit->SetInReserve(false);
    unit->SetPosition(x, y);
    unit->SetServerPos(x, y);
    unit->SetCommandable(true);
    unit->SetPlayerControlled(true);
    return unit;
}

CUnitAI* BattleWorldFixture::AddFieldedUnit(int32_t army, int32_t card, float x, float y, int32_t troops)
{
    CUnitAI* unit = AddUnit(army, card, troops);
    return unit ? Field(unit, x, y) : nullptr;
}

// Gives an empty message when nothing was sent, from which the readers below return 0. The
// reference points into mSent, so use it before more is sent.
const std::vector<uint8_t>& BattleWorldFixture::LastSent() const
{
    static const std::vector<uint8_t> kNothing;
    return mClient.mSent.empty() ? kNothing : mClient.mSent.back();
}

// Reads four bytes in the machine's own byte order; memcpy allows any alignment. A field that does
// not fit gives 0: in a 6-byte message offset 2 is read (2 + 4 = 6), offset 3 is not. Check the
// size where 0 is a meaningful value.
uint32_t BattleWorldFixture::U32At(const std::vector<uint8_t>& message, size_t offset) const
{
    uint32_t value = 0;
    if (offset + sizeof value <= message.size())
        std::memcpy(&value, message.data() + offset, sizeof value);
    return value;
}

int32_t BattleWorldFixture::S32At(const std::vector<uint8_t>& message, size_t offset) const
{
    // Same four bytes seen as signed: 0xFFFFFFFF gives -1.
    return static_cast<int32_t>(U32At(message, offset));
}

int16_t BattleWorldFixture::S16At(const std::vector<uint8_t>& message, size_t offset) const
{
    int16_t value = 0;
    if (offset + sizeof value <= message.size())
        std::memcpy(&value, message.data() + offset, sizeof value);
    return value;
}

// Copies the bit pattern instead of converting a number: the bits 0x3F800000 give 1.0f.
float BattleWorldFixture::F32At(const std::vector<uint8_t>& message, size_t offset) const
{
    float value = 0.0f;
    if (offset + sizeof value <= message.size())
        std::memcpy(&value, message.data() + offset, sizeof value);
    return value;
}

// Fills the whole shared buffer, so bytes a message builder never writes show up as the marker:
// with 0xCD, an unwritten 32-bit field reads 0xCDCDCDCD. Call it before the message is built.
void BattleWorldFixture::SoilPacketBuffer(uint8_t marker)
{
    std::memset(gPacketBuffer, marker, kPacketBufferSize);
}
