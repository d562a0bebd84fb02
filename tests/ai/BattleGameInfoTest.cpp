// The game info: the message read whole or refused, and the battle built from it on the fixture's
// card table (armies, units, players, the lobby's bar and the loading checks).
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BattleGameInfo.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "source/ai/ScriptRecord.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/ai/ScriptTestSupport.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tests/kit/TestFiles.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/MapRecords.h"
#include "tools/writers/MapFileWriter.h"
#include "tools/writers/MapListWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each number in `troops` becomes one unit slot, in order, and a 0 is kept as a slot with no
// troops. The slot numbers in the message therefore match positions in the list, while the units
// built from them later may not.
BattleGameInfoArmy Army(const std::string& name, uint32_t team, int8_t faction, std::vector<uint8_t> troops)
{
    BattleGameInfoArmy army;
    army.mMapId = 7;
    army.mTeam = team;
    army.mFactionFlags = faction;
    army.mMapSection = 1;
    army.mLevel = 3;
    army.mName = name;
    army.mSpawnPoint[0] = 12000.0f;
    army.mSpawnPoint[1] = 34000.0f;
    army.mGodFavour = 250;
    // Team 2 gives flag byte 3, a value the read test and the nation flag check can tell apart
    // from the team number itself.
    army.mNationFlag[0] = static_cast<uint8_t>(team + 1);
    for (uint8_t count : troops)
    {
        BattleGameInfoUnit unit;
        unit.mCardId = kMeleeCard;
        unit.mTroops = count;
        unit.mLevel = 2;
        unit.mFlags = 0x80u;
        army.mUnits.push_back(unit);
    }
    return army;
}

// The common starting message: the own army at index 0 with three slots, the middle one without
// troops, and one opponent with a single slot. Tests change single fields of the result, so a new
// default here shifts many expected values. The scenario number is four ASCII characters with the
// first in the highest byte, which is how 'S' comes to be 0x53 at the front.
BattleGameInfo TwoArmies(uint32_t scenario = 0x534B524D /* 'SKRM' */)
{
    BattleGameInfo info;
    info.mCommandPointLimit = 40;
    info.mScenarioId = scenario;
    info.mBattleId = 77;
    info.mOwnArmy = 0;
    info.mPeasantsRemaining = 6;
    info.mArmies.push_back(Army("Own", 1, 1, {5, 0, 3}));
    info.mArmies.push_back(Army("Other", 2, 8, {4}));
    // There are more bytes than armies on purpose: index 2 lies one past the last army, and the
    // quest test expects 0x10 from there.
    info.mFactionBytes = {1, 8, 0x10, 0};
    return info;
}

// The changes go into the second army, so its fields only match if the reader has also stepped
// correctly over the first army and its three units.
TEST(BattleGameInfoReadTest, WhatIsWrittenReadsBackFieldForField)
{
    BattleGameInfo info = TwoArmies();
    // Weapon parts are set and armour is left at its default, so one unit covers both answers of
    // `IsPresent`.
    info.mArmies[1].mUnits[0].mWeapon.mParts = {1, 2, 3};
    info.mArmies[1].mUnits[0].mWeaponLevel = 4;
    info.mArmies[1].mUnits[0].mName = "Captain \xC3\xA9";
    const std::vector<uint8_t> body = WriteBattleGameInfo(info);
    BattleGameInfo read;
    std::string error;
    // An assertion rather than an expectation, since the lines below index into armies and units
    // that a failed read would not have filled.
    ASSERT_TRUE(ReadBattleGameInfo(body.data(), static_cast<int32_t>(body.size()), read, error)) << error;
    EXPECT_EQ(read.mCommandPointLimit, 40);
    EXPECT_EQ(read.mScenarioId, 0x534B524Du);
    EXPECT_EQ(read.mBattleId, 77u);
    EXPECT_EQ(read.mPeasantsRemaining, 6u);
    EXPECT_EQ(read.mFactionBytes[2], 0x10);
    ASSERT_EQ(read.mArmies.size(), 2u);
    const BattleGameInfoArmy& other = read.mArmies[1];
    EXPECT_EQ(other.mName, "Other");
    EXPECT_EQ(other.mTeam, 2u);
    EXPECT_EQ(other.mFactionFlags, 8);
    EXPECT_EQ(other.mMapSection, 1);
    EXPECT_EQ(other.mLevel, 3);
    EXPECT_EQ(other.mNationFlag[0], 3);
    EXPECT_FLOAT_EQ(other.mSpawnPoint[0], 12000.0f);
    EXPECT_FLOAT_EQ(other.mSpawnPoint[1], 34000.0f);
    EXPECT_EQ(other.mGodFavour, 250u);
    ASSERT_EQ(other.mUnits.size(), 1u);
    EXPECT_EQ(other.mUnits[0].mName, "Captain \xC3\xA9");
    EXPECT_TRUE(other.mUnits[0].mWeapon.IsPresent());
    EXPECT_FALSE(other.mUnits[0].mArmour.IsPresent());
    EXPECT_EQ(other.mUnits[0].mWeaponLevel, 4);
    EXPECT_EQ(read.mArmies[0].mUnits.size(), 3u);
}

// A unit list can end at an end mark or by reaching forty units. This covers the second way: a
// reader that kept looking for the mark would run on into the second army, whose single unit is
// checked for that reason.
TEST(BattleGameInfoReadTest, FortyUnitsWithoutAnEndMarkEndAfterTheFortieth)
{
    BattleGameInfo info = TwoArmies();
    info.mArmies[0].mUnits.assign(40, info.mArmies[0].mUnits[0]);
    const std::vector<uint8_t> body = WriteBattleGameInfo(info);
    BattleGameInfo read;
    std::string error;
    ASSERT_TRUE(ReadBattleGameInfo(body.data(), static_cast<int32_t>(body.size()), read, error)) << error;
    EXPECT_EQ(read.mArmies[0].mUnits.size(), 40u);
    EXPECT_EQ(read.mArmies[1].mUnits.size(), 1u) << "the next army's units are its own";
}

// The limit counts bytes, but a cut may not split a UTF-8 character. In the third case 252 letters
// plus a two-byte character make 254 bytes; stopping at 253 would leave half the character, so the
// whole of it goes and 252 remain.
TEST(BattleGameInfoReadTest, LongUnitNamesAreCutAt253BytesOnACharacterBoundary)
{
    struct Case
    {
        std::string name;
        size_t kept;
    } cases[] = {
        {std::string(252, 'a'), 252},
        {std::string(254, 'a'), 253},
        {std::string(252, 'a') + "\xC3\xA9", 252}, // the two-byte character would end at 254
    };
    for (const Case& c : cases)
    {
        BattleGameInfo info = TwoArmies();
        info.mArmies[0].mUnits[0].mName = c.name;
        const std::vector<uint8_t> body = WriteBattleGameInfo(info);
        BattleGameInfo read;
        std::string error;
        ASSERT_TRUE(ReadBattleGameInfo(body.data(), static_cast<int32_t>(body.size()), read, error)) << error;
        EXPECT_EQ(read.mArmies[0].mUnits[0].mName.size(), c.kept) << c.name.size();
    }
}

// Each case damages one valid message in one place. A refusal has to return false, name its reason
// in the error text and leave no armies behind, so a caller never sees a half-read battle.
TEST(BattleGameInfoReadTest, LyingMessagesAreRefusedWhole)
{
    const std::vector<uint8_t> good = WriteBattleGameInfo(TwoArmies());
    struct Case
    {
        const char* what;
        std::vector<uint8_t> body;
        const char* reason;
    };
    // Works on a copy, so the damage of one case does not reach the next. The cases use it at
    // offset 4, the army count, which is read as signed: 0xFFFF comes back as -1.
    auto with16 = [&](size_t at, uint16_t value) {
        std::vector<uint8_t> body = good;
        BytesWriteU16(body.data() + at, value);
        return body;
    };
    auto with32 = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> body = good;
        BytesWriteU32(body.data() + at, value);
        return body;
    };
    // The count of 3 differs from 0 and 5: it is an acceptable number, so the refusal comes later,
    // when the texts for army index 2 are not found. Likewise own army 2 fails because two armies
    // allow just 0 and 1.
    const Case cases[] = {
        {"cut inside the fixed part", std::vector<uint8_t>(good.begin(), good.begin() + 3000), "fixed part"},
        {"no army", with16(4, 0), "army count 0"},
        {"five armies", with16(4, 5), "army count 5"},
        {"negative army count", with16(4, 0xFFFF), "army count -1"},
        {"own army past the armies", with32(16, 2), "own army 2"},
        {"blob claims fewer fields", with16(kGameInfoOffsetTexts + 2, 4), "missing"},
        {"blob cut", std::vector<uint8_t>(good.begin(), good.end() - 3), "missing"},
        {"a third army without texts", with16(4, 3), "army 2 are missing"},
    };
    for (const Case& c : cases)
    {
        BattleGameInfo read;
        std::string error;
        EXPECT_FALSE(ReadBattleGameInfo(c.body.data(), static_cast<int32_t>(c.body.size()), read, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(read.mArmies.empty()) << c.what;
    }
}

// Runs game info messages through a real client, with the fixture's mode and display links
// recording what loading does and a scripted connection collecting what the client sends.
class BattleGameInfoLoadTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        BattleWorldFixture::SetUp();
        // The client builds its own world; the fixture's would share the path finder with it.
        mArmies = {};
        mWorld.reset();
        ResetBattleClientGlobals();
        mClient = std::make_unique<CBattleNetIOClient>("");
        auto connection = std::make_unique<ScriptedNetCon>(mSent);
        mClient->GetNode()->AddConnection(std::move(connection));
        mClient->SetModeLink(&mMode);
        mClient->SetDisplayLink(&mDisplay);
        gBattleNetIO = mClient.get();
        // With no lobby the progress callback counts calls but runs no frames or audio steps, so
        // the loading tests need this on.
        mMode.mHasLobby = true;
    }
    // The global is cleared before the client it points to is destroyed, so nothing reached from
    // the destructor can find a half-destroyed client through it. The base fixture is taken down
    // last, after the client that uses its mode and display.
    void TearDown() override
    {
        gBattleNetIO = nullptr;
        mClient.reset();
        ResetBattleClientGlobals();
        ResetLoading();
        WNetShutDown();
        BattleWorldFixture::TearDown();
    }
    // Writes the message and hands it to the client's dispatcher, so reading, checking and
    // building all run as for a received packet. Loading happens inside the call: when it returns,
    // the battle is loaded, stopped or refused.
    void Deliver(const BattleGameInfo& info)
    {
        const std::vector<uint8_t> body = WriteBattleGameInfo(info);
        mClient->Dispatch(body.data(), static_cast<int32_t>(body.size()));
    }
    std::unique_ptr<CBattleNetIOClient> mClient;
    // Filled through the scripted connection, which the client's node owns. Members are destroyed
    // in reverse order, so this list would go before `mClient`; `TearDown` resets the client first
    // to keep the connection from outliving it.
    std::vector<ScriptedSent> mSent;
};

TEST_F(BattleGameInfoLoadTest, TheWorldGetsEveryArmyPlayerAndUnitWithTroops)
{
    Deliver(TwoArmies());
    CGameClientObject* world = mClient->GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_NE(world, mWorld.get()) << "without a world the game info makes its own";
    EXPECT_EQ(mClient->GetState(), kBattleStateLoaded);
    EXPECT_FALSE(mClient->IsLoadingBattle());
    EXPECT_FALSE(IsLoading());
    EXPECT_EQ(world->GetCommandPointLimit(), 40);
    EXPECT_EQ(world->GetPeasantsRemaining(), 6);
    EXPECT_EQ(world->GetPlayerCount(), 2u);
    ASSERT_EQ(world->GetArmyCount(), 2);
    ASSERT_EQ(world->GetPlayers().size(), 2u);
    EXPECT_EQ(world->GetPlayers()[1].mName, u"Other");
    EXPECT_EQ(world->GetPlayers()[1].mTeam, 2u);
    EXPECT_EQ(world->GetArmy(0)->GetUnitCount(), 2) << "the slot without troops makes no unit";
    EXPECT_EQ(world->GetArmy(1)->GetUnitCount(), 1);
    EXPECT_EQ(world->GetArmy(0)->GetTeam(), 1);
    EXPECT_FLOAT_EQ(world->GetArmy(1)->GetGodFavour(), 250.0f);
    EXPECT_EQ(world->GetArmy(0)->GetEnemies().size(), 1u);
    EXPECT_EQ(world->GetArmyBuildings().size(), 2u);
    // The order matters as well as the texts: events come first, then armies, then terrain.
    EXPECT_EQ(mMode.mLoadingStatuses,
              (std::vector<std::string>{"$Loading.Loading Events", "$Loading.Loading Armies", "$Loading.Loading Terrain"}));
    EXPECT_EQ(mMode.mNationFlags.size(), 4u);
    // Index 1 is the second army, and 3 is its team 2 plus one, as set in `Army`.
    EXPECT_EQ(mMode.mNationFlags[1], (std::pair<int32_t, uint8_t>(1, 3)));
    EXPECT_EQ(mMode.mSkyboxes, std::vector<int32_t>{-1});
    EXPECT_EQ(mMode.mViewSetUps, 1);
    EXPECT_EQ(mChat.mLines.size(), 0u);
    // The bar: 4 before the events, 34 for them, 9 for the terrain (no doodads without a map).
    EXPECT_FLOAT_EQ(mMode.mLobbyProgress, 47.0f);
    ASSERT_FALSE(mSent.empty());
    // The last message sent must carry the final state of the bar: the packet id at offset 0 and
    // the progress as a float at offset 8, equal to what the lobby shows.
    const std::vector<uint8_t>& last = mSent.back().mBody;
    ASSERT_EQ(last.size(), static_cast<size_t>(kLoadProgressSize));
    EXPECT_EQ(BytesReadU32(last.data()), PACKET_ID_PLAYERLOAD_UPDATE);
    EXPECT_FLOAT_EQ(BytesReadF32(last.data() + 8), 47.0f);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Handle Game Info...Loading...\n"), std::string::npos);
    EXPECT_NE(log.find("Loading took: "), std::string::npos);
}

// The client's world runs the units' scripts as the server's does: ticks and hover lines reach them.
TEST_F(BattleGameInfoLoadTest, TheOwnWorldRunsItsUnitsScripts)
{
    ScopedScriptLimits limits;
    Deliver(TwoArmies());
    CGameClientObject* world = mClient->GetWorld();
    ASSERT_NE(world, nullptr);
    CUnitAI* unit = world->GetArmy(0)->GetUnit(0);
    ASSERT_NE(unit, nullptr);
    unit->SetInReserve(false);
    WriteScript("counted.lua", "function GetName() return 'counted' end\n"
                               "function Register() return 0, 0, 0, 0, 1 end\n"
                               "ticks = 0\nfunction Tick() ticks = ticks + 1 end\n"
                               "function Ticks() return ticks end\n"
                               "function GetHoverText() return 'scripted' end\n");
    ASSERT_TRUE(unit->AddScript("counted.lua"));
    unit->TickScripts(0.1f);
    unit->TickScripts(0.1f);
    ASSERT_NE(unit->FindScript("counted"), nullptr);
    // The counter is a global inside the script, so reading 2 shows that both ticks and this query
    // ran in the same script state.
    EXPECT_EQ(ScriptNumberAnswer(unit->FindScript("counted")->state, "Ticks"), 2.0);
    std::u16string hover;
    unit->GetHoverText(hover);
    EXPECT_NE(hover.find(u"scripted"), std::u16string::npos);
}

// The message gives the second army faction 8 and the name "Other"; in a quest both are replaced.
// Its index is 1, so the byte after its own is `mFactionBytes[2]`, 0x10. The first army keeps its
// own faction 1.
TEST_F(BattleGameInfoLoadTest, AQuestsLastArmyIsTheComputersWithTheFactionByteAfterIt)
{
    Deliver(TwoArmies(0x51303031 /* 'Q001' */));
    CGameClientObject* world = mClient->GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->GetArmyCount(), 2);
    CBattleArmy* enemy = world->GetArmy(1);
    EXPECT_TRUE(enemy->IsComputerArmy());
    EXPECT_EQ(enemy->GetName(), u"ENEMY");
    EXPECT_EQ(enemy->GetFactionFlags(), 0x10) << "the byte at offset 42";
    EXPECT_FALSE(world->GetArmy(0)->IsComputerArmy());
    EXPECT_EQ(world->GetArmy(0)->GetFactionFlags(), 1);
    EXPECT_EQ(mMode.mForests, (std::vector<std::pair<int32_t, int32_t>>{{255, 0}})) << "one forest, whole map";
}

// Loading runs frames while it works, and a frame can change the client underneath it. Both cases
// do so during a frame before any army exists, and loading must notice afterwards, log the
// matching warning and leave the loading state.
TEST_F(BattleGameInfoLoadTest, InterruptionAndLossStopLoadingWithTheirWarnings)
{
    struct Case
    {
        const char* what;
        std::function<void(CBattleNetIOClient&)> duringFirstFrame;
        const char* warning;
    } cases[] = {
        {"interrupted", [](CBattleNetIOClient& client) { client.SetInterrupted(true); },
         "WARNING: Battle was interrupted before loading was completed!"},
        {"mode gone", [](CBattleNetIOClient& client) { client.SetModeLink(nullptr); },
         "WARNING: Battle was lost before loading was completed!"},
    };
    // Every case gets a new client, because the interrupted flag or the removed mode link of the
    // previous one would otherwise carry over.
    for (const Case& c : cases)
    {
        mClient.reset();
        mClient = std::make_unique<CBattleNetIOClient>("");
        gBattleNetIO = mClient.get();
        mClient->SetModeLink(&mMode);
        CBattleNetIOClient& client = *mClient;
        // The callback holds references to `c` and `client`, which end with this pass of the loop.
        // It is therefore cleared right after the delivery.
        mMode.mOnLoadingFrame = [&]() { c.duringFirstFrame(client); };
        Deliver(TwoArmies());
        mMode.mOnLoadingFrame = nullptr;
        EXPECT_NE(mClient->GetState(), kBattleStateLoaded) << c.what;
        EXPECT_FALSE(IsLoading()) << c.what;
        EXPECT_FALSE(mClient->IsLoadingBattle()) << c.what << ": no more progress reports";
        // The world already exists at this point, but it is empty: loading ended before the army
        // step.
        EXPECT_EQ(mClient->GetWorld()->GetArmyCount(), 0) << c.what << ": stopped before the armies";
        EXPECT_NE(ReadLog().find(c.warning), std::string::npos) << c.what;
    }
}

// Calls 1 to 767 each take an audio step. Call 768 runs a loading frame instead and sets the count
// back to 0, which is why the audio steps still stand at 767 at the end.
TEST_F(BattleGameInfoLoadTest, TheProgressCallbackRunsAFrameOnEvery768thCallAndAudioOtherwise)
{
    for (int i = 0; i < 767; ++i)
        BattleLoadingProgress();
    EXPECT_EQ(mMode.mLoadingFrames, 0);
    EXPECT_EQ(mMode.mAudioSteps, 767);
    BattleLoadingProgress();
    EXPECT_EQ(mMode.mLoadingFrames, 1);
    EXPECT_EQ(gBattleLoadCallCount, 0);
    // Without a lobby it only counts.
    mMode.mHasLobby = false;
    BattleLoadingProgress();
    EXPECT_EQ(gBattleLoadCallCount, 1);
    EXPECT_EQ(mMode.mAudioSteps, 767);
}

TEST_F(BattleGameInfoLoadTest, ARefusedGameInfoChangesNothing)
{
    std::vector<uint8_t> body = WriteBattleGameInfo(TwoArmies());
    // Offset 16 holds the own army's index; 9 is out of range for two armies, so the reader
    // refuses the message before a world is made.
    BytesWriteU32(body.data() + 16, 9);
    mClient->Dispatch(body.data(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(mClient->GetWorld(), nullptr);
    EXPECT_FALSE(IsLoading());
    EXPECT_NE(ReadLog().find("Refused the game info"), std::string::npos);
}

TEST_F(BattleGameInfoLoadTest, UnitsGetTheirItemsAndSpellsStayUnequipped)
{
    BattleGameInfo info = TwoArmies();
    std::vector<BattleGameInfoUnit>& units = info.mArmies[0].mUnits;
    // The three parts arrive in the order quality, material, special, and distinct numbers expose
    // a swap.
    units[0].mWeapon.mParts = {11, 12, 13};
    units[0].mWeaponLevel = 3;
    units[0].mArmour.mParts = {21, 0xFFFF, 23};      // a part 0xFFFF: no armour
    units[1].mWeapon.mParts = {31, 32, 33};          // the slot without troops makes no unit
    units[2].mCardId = kSpellCard;
    // The parts are valid, so a spell left without a weapon is due to its card and not to a
    // missing item.
    units[2].mWeapon.mParts = {41, 42, 43};
    Deliver(info);
    CGameClientObject* world = mClient->GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->GetArmy(0)->GetUnitCount(), 2);
    CUnitAI* soldier = world->GetArmy(0)->GetUnit(0);
    // Unit 1 comes from slot 2, since the empty slot between them made no unit.
    CUnitAI* spell = world->GetArmy(0)->GetUnit(1);
    EXPECT_EQ(soldier->GetWeapon().item.mQuality, 11);
    EXPECT_EQ(soldier->GetWeapon().item.mMaterial, 12);
    EXPECT_EQ(soldier->GetWeapon().item.mSpecial, 13);
    EXPECT_EQ(soldier->GetWeapon().param, units[0].mWeaponLevel) << "equipped with the weapon's level";
    EXPECT_EQ(soldier->GetArmor().item.mMaterial, kItemNoId) << "no armour";
    EXPECT_TRUE(spell->IsSpell());
    EXPECT_EQ(spell->GetWeapon().item.mMaterial, kItemNoId);
}

// Needs a real map file and a map list entry that leads to it, unlike the other loading tests,
// which run without a map. Both are written to the test's files first, then loaded through the
// global map list.
TEST_F(BattleGameInfoLoadTest, AQuestMapWithDoodadsMovesTheBarBy56AndShowsEachDoodadOnce)
{
    constexpr uint32_t kQuestMap = 0x51554D31;
    // A playable area of 10 by 10 with the margin added on both sides; the doodads are placed from
    // the margin inwards.
    MapFileWriter file(10 + 2 * MapFileWriter::kM2bMargin, 10 + 2 * MapFileWriter::kM2bMargin);
    constexpr int kDoodads = 20;
    // Twenty doodads fill two rows of ten. For i = 13 the column is 3 and the row 1, giving the
    // coordinates 2 * (margin + 3) and 2 * (margin + 1).
    for (int i = 0; i < kDoodads; ++i)
        file.AddDoodad(MapDoodad{static_cast<int16_t>(2 * (MapFileWriter::kM2bMargin + i % 10)),
                                 static_cast<int16_t>(2 * (MapFileWriter::kM2bMargin + i / 10)), 0, 1, {0, 0}});
    ASSERT_TRUE(file.SaveM2b("maps/quest.m2b"));
    MapListWriter list;
    MapListWriterEntry entry;
    // Without the extension, unlike the path the file was saved under.
    entry.mFileName = "maps/quest";
    entry.mId = kQuestMap;
    // 4 is 1 << 2, and the skybox and forest checks below expect 2, the position of that bit.
    entry.mTextureSetBit = 4;
    list.AddMap(entry);
    ASSERT_TRUE(list.Save("maps/map_file_list.slb"));
    CMapList maps;
    maps.Load();
    // Puts the previous map list back even when an assertion leaves the test early. It is declared
    // after `maps`, so it is destroyed first and the global never points to a destroyed list.
    struct RestoreMapList
    {
        CMapList* saved = gMapList;
        ~RestoreMapList() { gMapList = saved; }
    } restore;
    gMapList = &maps;

    BattleGameInfo info = TwoArmies(0x51303031 /* 'Q001' */);
    for (BattleGameInfoArmy& army : info.mArmies)
        army.mMapId = kQuestMap;
    Deliver(info);
    ASSERT_EQ(mClient->GetState(), kBattleStateLoaded);
    // The 47 reached without a map plus 9 for the doodads.
    EXPECT_FLOAT_EQ(mMode.mLobbyProgress, 56.0f);
    ASSERT_EQ(mMode.mDoodads.size(), static_cast<size_t>(kDoodads)) << "the whole map's doodads, once";
    EXPECT_EQ(mMode.mDoodads.front(), (std::pair<int32_t, int32_t>(0, 4))) << "with the map's own faction byte";
    EXPECT_EQ(mMode.mSkyboxes, std::vector<int32_t>{2});
    EXPECT_EQ(mMode.mForests, (std::vector<std::pair<int32_t, int32_t>>{{255, 2}}));
}

// The harshest way to lose a battle: the client is destroyed while its own `Dispatch` is still
// running. Loading has to find that out without using any member of the client, then unwind and
// log the same warning as for a lost mode.
TEST_F(BattleGameInfoLoadTest, AClientEndedByALoadingFrameIsNotTouchedAgain)
{
    mMode.mOnLoadingFrame = [this] {
        gBattleNetIO = nullptr;
        mClient.reset();
    };
    const std::vector<uint8_t> body = WriteBattleGameInfo(TwoArmies());
    // The raw pointer serves for the call alone, because `mClient` is emptied during it and the
    // pointer is dangling once `Dispatch` returns. The message body is a local of the test and so
    // outlives the client.
    CBattleNetIOClient* client = mClient.get();
    client->Dispatch(body.data(), static_cast<int32_t>(body.size()));
    mMode.mOnLoadingFrame = nullptr;
    EXPECT_EQ(mClient, nullptr);
    EXPECT_FALSE(IsLoading());
    EXPECT_NE(ReadLog().find("WARNING: Battle was lost before loading was completed!"), std::string::npos);
}
} // namespace
