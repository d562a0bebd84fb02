// The battle set-up from the game info, the building information of an army and the other
// players' load progress.
#include "source/sharedNetwork/CBattleNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Utils/WBytes.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/FormationTable.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BattleGameInfo.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/DataPacker.h"
#include "source/sharedNetwork/NetText.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Counts the callback's calls since the last full loading frame; BattleLoadingProgress sets it
// back to 0.
int32_t gBattleLoadCallCount = 0;

namespace
{
// The lobby's bar moves by these while the battle loads: events, armies, terrain.
constexpr float kEventsProgressStart = 4.0f;
constexpr float kEventsProgress = 34.0f;
constexpr float kArmiesProgress = 9.0f;
constexpr float kTerrainProgress = 9.0f;
constexpr int32_t kCallsPerFrame = 768;
constexpr int32_t kDoodadsPerFrame = 16;
// Passed to BuildForest as the section when one map serves the whole battle.
constexpr int32_t kWholeMapForest = 255;
constexpr uint32_t kRaidScenario = 0x52414944; // 'RAID'

constexpr const char* kEventListFile = "general/em_file_list.slb";
// The position is the faction's bit number in the flags, so the order must not change: bit 2 loads
// from audio/effects/magic/.
constexpr const char* kFactionFolders[] = {"light", "nature", "magic", "war", "machines", "undead"};
constexpr const char* kFactionAudioSets[] = {
    "em_audio_attempted_attack.slb", "em_audio_verbal_responses.slb", "em_audio_spell_cast.slb",
    "em_audio_moving_sounds.slb",    "em_audio_special_ability.slb",  "em_audio_successful_attack.slb"};

// The event map file list: a count and that many names.
struct EventMapFileList
{
    // Laid directly over the loaded file, so neither field may be trusted until the image has
    // confirmed that the records lie inside it.
    int32_t mCount;
    RelPtr<RelPtr<const char>> mNames;
};

// What the loading-progress callback adds to the lobby's bar on each call.
float sLoadingStep = 0.0f;

// Uses the steady clock, so the logged durations do not jump when the system time is changed.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Looks at the low eight bits only: 0x05 gives 2. No bit set also gives 0, the same as bit 0
// alone.
int32_t HighestBit(int32_t flags)
{
    int32_t index = 0;
    for (int32_t bit = 0; bit < 8; ++bit)
        if (flags & (1 << bit))
            index = bit;
    return index;
}

// Collects the names, loads a map set for each and returns the total of the loads' results, which
// the caller uses to divide the progress bar. A missing or malformed list gives 0 and loading
// continues without it.
int32_t LoadEventList(std::vector<std::string>& names)
{
    WSlkImage image;
    if (!image.Load(kEventListFile, false))
    {
        LogMessage("No event map list %s\n", kEventListFile);
        return 0;
    }
    const auto* list = static_cast<const EventMapFileList*>(image.GetData());
    // The header is checked first because the second test reads the count and the pointer from it.
    if (!image.HoldsRecords(list, 1) || !image.HoldsRecords(list->mNames.Get(), list->mCount))
    {
        LogMessage("Refused the event map list %s: its names do not lie inside it\n", kEventListFile);
        return 0;
    }
    int32_t items = 0;
    for (int32_t i = 0; i < list->mCount; ++i)
    {
        const char* name = list->mNames.Get()[i].Get();
        // One bad name is skipped alone. Good names are copied into strings, as the image and its
        // text go away on return.
        if (name == nullptr || !image.HoldsText(name))
            continue;
        names.emplace_back(name);
    }
    for (const std::string& name : names)
        items += WEventMap::LoadMapSet(name.c_str(), true);
    return items;
}

// These battles load one map for everybody; in the others each army brings its own map section.
bool IsOneMapScenario(uint32_t scenario)
{
    return IsQuestScenarioId(scenario) || IsPScenarioId(scenario) || scenario == kRaidScenario;
}
} // namespace

// Called back from inside long loads, without any context, so it finds the mode through
// gBattleNetIO on each call. Most calls only add the current step and keep the audio going. When
// the counter reaches 768 it runs a whole frame, which is too costly to do each time.
void BattleLoadingProgress()
{
    ++gBattleLoadCallCount;
    IBattleModeLink* mode = gBattleNetIO != nullptr ? gBattleNetIO->GetModeLink() : nullptr;
    float progress = 0.0f;
    if (mode == nullptr || !mode->GetLobbyProgress(progress))
        return;
    mode->AddLobbyProgress(sLoadingStep);
    if (gBattleLoadCallCount == kCallsPerFrame)
    {
        gBattleLoadCallCount = 0;
        mode->RunLoadingFrame();
    }
    else
        mode->UpdateLoadingAudio();
}

// The test between loading steps. True also promises that mMode and mWorld are set, and
// HandleGameInfo uses both unchecked on the strength of it. False has already ended the loading
// and cleared mLoading, so the caller must only clean up its own things and return, without ending
// the loading again.
bool CBattleNetIOClient::LoadingGoesOn()
{
    if (mInterrupted)
    {
        LogMessage("WARNING: Battle was interrupted before loading was completed!");
        EndLoading();
        mLoading = false;
        return false;
    }
    if (mMode == nullptr || mWorld == nullptr || gBattleClientGone)
    {
        LogMessage("WARNING: Battle was lost before loading was completed!");
        EndLoading();
        mLoading = false;
        return false;
    }
    return true;
}

// A frame can change or end the client itself, so members must not be used afterwards until that
// has been checked.
void CBattleNetIOClient::LoadingFrame()
{
    if (mMode != nullptr)
        mMode->RunLoadingFrame();
}

// Moves the bar only while the lobby still has one to report.
void CBattleNetIOClient::AddProgress(float amount)
{
    float progress = 0.0f;
    if (mMode != nullptr && mMode->GetLobbyProgress(progress))
        mMode->AddLobbyProgress(amount);
}

void CBattleNetIOClient::CreateOwnWorld()
{
    // The battle map is the game mode's (gMap), which the terrain, the mini-map and the building
    // and doodad placement read; a client without a mode keeps one of its own.
    CMap* map = gMap;
    if (map == nullptr)
    {
        // The world is built on a reference to this map, so the map has to exist first and stay
        // alive as long as the world.
        mOwnMap = std::make_unique<CMap>();
        map = mOwnMap.get();
    }
    mOwnWorld = std::make_unique<CGameClientObject>(*map);
    mWorld = mOwnWorld.get();
    // The world gets plain pointers to this client and its parts, and mWorld itself only points at
    // what mOwnWorld owns.
    BattleLinks links;
    links.mClient = this;
    links.mDisplay = mDisplay;
    links.mMode = mMode;
    links.mScripts = &mScriptHost;
    mWorld->SetLinks(links);
}

// handled is carried from call to call, so doodads shown for an earlier army are not shown again.
// Returns the number of doodads on the map, or 0 when the mode or the client went away during the
// work.
int32_t CBattleNetIOClient::ShowDoodads(size_t& handled, int32_t factionFlags, float progressForAll,
                                        const std::shared_ptr<bool>& alive)
{
    const std::vector<MapDoodad>& doodads = mWorld->GetMap().GetDoodads();
    const size_t count = doodads.size();
    for (; handled < count; ++handled)
    {
        if (mMode == nullptr)
            return 0;
        mMode->ShowDoodad(static_cast<int32_t>(handled), factionFlags);
        // The share is divided by all doodads, not just the new ones: with 20 of 50 already
        // handled, this call adds 30/50 of the amount.
        AddProgress(progressForAll / static_cast<float>(count));
        if ((handled + 1) % kDoodadsPerFrame == 0)
        {
            LoadingFrame();
            // The token is a separate object that survives the client. It must be read before the
            // loop touches a member or the doodad list again.
            if (!*alive)
                return 0;
        }
    }
    return static_cast<int32_t>(count);
}

void CBattleNetIOClient::EquipUnits(CBattleArmy& army, const BattleGameInfoArmy& source)
{
    // Only slots with troops made units; spells carry no equipment.
    int32_t created = 0;
    for (const BattleGameInfoUnit& record : source.mUnits)
    {
        if (record.mTroops == 0)
            continue;
        CUnitAI* unit = created < army.GetUnitCount() ? army.GetUnits()[static_cast<size_t>(created)] : nullptr;
        // Counts each slot that has troops, spells included, before anything is skipped, so that
        // it stays in step with the army's units. Slots with 12, 0 and 8 troops belong to units 0,
        // none and 1.
        ++created;
        if (unit == nullptr || unit->IsSpell())
            continue;
        const auto item = [](const BattleItemParts& parts) { return Item{parts.mParts[0], parts.mParts[1], parts.mParts[2]}; };
        if (record.mWeapon.IsPresent())
            unit->EquipWeapon(item(record.mWeapon), record.mWeaponLevel);
        if (record.mArmour.IsPresent())
            unit->EquipArmor(item(record.mArmour), record.mArmourLevel);
    }
}

// Loads the battle in numbered steps on the calling thread. Frames run in between to keep the
// screen alive, and they may interrupt the battle or remove the client, hence the repeated goesOn
// tests. The message is parsed completely first, so a refused one changes nothing.
void CBattleNetIOClient::HandleGameInfo(const uint8_t* body, int32_t length)
{
    BattleGameInfo info;
    std::string error;
    if (!ReadBattleGameInfo(body, length, info, error))
    {
        LogMessage("Refused the game info of %d bytes: %s\n", length, error.c_str());
        return;
    }
    LogMessage("\n-----------------------------\n");
    LogMessage("Handle Game Info...Loading...\n");
    LogMessage("-----------------------------\n\n");
    const int64_t start = NowMs();
    // Loading frames may end the client itself: nothing of it is touched once it is gone.
    const std::shared_ptr<bool> alive = GetAliveToken();
    // The token is tested first, since LoadingGoesOn is a member and must not run on a client that
    // is gone. In both cases a false result has already called EndLoading.
    auto goesOn = [&]() {
        if (!*alive)
        {
            LogMessage("WARNING: Battle was lost before loading was completed!");
            EndLoading();
            return false;
        }
        return LoadingGoesOn();
    };
    if (mMode != nullptr)
        mMode->ReleaseTerrainGraphics();
    // Each way out after this point ends the loading exactly once: through a failed goesOn, or in
    // the last step.
    BeginLoading();

    // 2-3: the world and the battle's values.
    if (mWorld == nullptr)
        CreateOwnWorld();
    if (!goesOn())
        return;
    const int32_t armyCount = static_cast<int32_t>(info.mArmies.size());
    mWorld->SetCommandPointLimit(info.mCommandPointLimit);
    mWorld->SetBattleType(info.mScenarioId);
    mWorld->SetPlayerCount(static_cast<uint32_t>(armyCount));
    mWorld->SetPeasantsRemaining(static_cast<int32_t>(info.mPeasantsRemaining));
    mWorld->SetOwnPlayerIndex(static_cast<int32_t>(info.mOwnArmy));
    mLoading = true;
    if (gChatBox != nullptr)
        gChatBox->SetBattleChannel(static_cast<int32_t>(info.mBattleId));

    // 4: the scenario and its text namespace.
    auto scenarios = std::make_unique<CScenarioList>();
    scenarios->Load();
    // The global points at an object owned by this call, so from here on each return has to go
    // through finishScenarios, or the pointer would be left dangling.
    gScenarioList = scenarios.get();
    const ScenarioEntry* scenario = scenarios->GetScenario(info.mScenarioId);
    std::string textNamespace;
    if (scenario == nullptr)
        LogMessage("No scenario %08X in the scenario list\n", info.mScenarioId);
    else if (scenario->mTextNamespace.Get() != nullptr)
        textNamespace = scenario->mTextNamespace.Get();
    mTextNamespace = textNamespace;
    gBattleTextNamespace = textNamespace.empty() ? nullptr : gTextDatabase.FindNamespace(textNamespace);
    if (mMode != nullptr)
        mMode->KeepTextNamespace(textNamespace);
    // Uses only a local and a global, never the client, so it may run even after the client is
    // gone.
    auto finishScenarios = [&]() {
        gScenarioList = nullptr;
        scenarios->Unload();
    };
    if (!goesOn())
        return finishScenarios();

    // 5-7: event map sets and the factions' sounds.
    mMode->SetLoadingStatus("$Loading.Loading Events");
    if (!goesOn())
        return finishScenarios();
    LogMessage("Loading Events...\n");
    const int64_t eventsStart = NowMs();
    std::vector<std::string> eventSets;
    int32_t items = LoadEventList(eventSets);
    if (!goesOn())
        return finishScenarios();
    int32_t factions = 0;
    // Joins the flags of all armies, so a faction that several of them share has its sounds loaded
    // once.
    for (const BattleGameInfoArmy& army : info.mArmies)
        factions |= static_cast<uint8_t>(army.mFactionFlags);
    // Bits 6 and 7 name no faction: no sounds for them.
    for (int32_t bit = 0; bit < 6; ++bit)
    {
        if (!(factions & (1 << bit)))
            continue;
        for (const char* set : kFactionAudioSets)
        {
            const std::string name = std::string("audio/effects/") + kFactionFolders[bit] + "/" + set;
            items += WEventMap::LoadMapSet(name.c_str(), true);
        }
    }
    if (!goesOn())
        return finishScenarios();
    AddProgress(kEventsProgressStart);
    LoadingFrame();
    if (!goesOn())
        return finishScenarios();
    float base = 0.0f;
    if (mMode != nullptr)
        mMode->GetLobbyProgress(base);
    // Spreads the events' share of the bar over the items: 170 of them move it by 0.2 each. With
    // no items the step is 0, which avoids dividing by zero.
    sLoadingStep = items > 0 ? kEventsProgress / static_cast<float>(items) : 0.0f;
    WEventMap::ProcessPendingPreloads(&BattleLoadingProgress);
    // Must go back to 0, because the same callback serves the model loads later and would
    // otherwise keep pushing the bar.
    sLoadingStep = 0.0f;
    if (!goesOn())
        return finishScenarios();
    float progress = 0.0f;
    // Puts the bar exactly at the end of its share, whatever the number of callbacks or the
    // rounding added up to.
    if (mMode != nullptr && mMode->GetLobbyProgress(progress))
        mMode->SetLobbyProgress(base + kEventsProgress);
    LogMessage("Loading events took %d ms\n", static_cast<int>(NowMs() - eventsStart));
    if (!goesOn())
        return finishScenarios();

    // 8-10: the armies.
    mMode->SetLoadingStatus("$Loading.Loading Armies");
    LoadingFrame();
    LogMessage("Loading Armies...\n");
    const int64_t armiesStart = NowMs();
    if (!goesOn())
        return finishScenarios();
    const float armyStep = kArmiesProgress / static_cast<float>(armyCount);
    // Covers the unused slots too, with a flag of zeros, so none keeps an old one.
    for (int32_t slot = 0; slot < kGameInfoArmySlots; ++slot)
    {
        static const std::array<uint8_t, kGameInfoFlagRecordSize> kNoFlag = {};
        const auto& flag = slot < armyCount ? info.mArmies[static_cast<size_t>(slot)].mNationFlag : kNoFlag;
        mMode->SetNationFlag(slot, flag.data());
    }
    InitFormationTables();
    const bool oneMap = IsOneMapScenario(info.mScenarioId);
    size_t doodadsHandled = 0;
    for (int32_t k = 0; k < armyCount; ++k)
    {
        const BattleGameInfoArmy& source = info.mArmies[static_cast<size_t>(k)];
        mWorld->GetArmyBuildingList(k);
        BattlePlayerRecord player;
        player.mMapId = source.mMapId;
        player.mMapSection = source.mMapSection;
        player.mTeam = source.mTeam;
        player.mFactionFlags = source.mFactionFlags;
        player.mNationFlag = source.mNationFlag;
        player.mName = NetUtf8ToWide(source.mName);
        // Added in army order; the one-map step later finds the last army's entry by its position.
        mWorld->GetPlayers().push_back(player);

        BattleArmyRecord record;
        record.armyIndex = k;
        record.team = static_cast<int32_t>(source.mTeam);
        record.slotIndex = k;
        record.armyLevel = source.mLevel;
        record.factionFlags = source.mFactionFlags;
        record.godFavour = source.mGodFavour;
        record.spawnPoint[0] = source.mSpawnPoint[0];
        record.spawnPoint[1] = source.mSpawnPoint[1];
        record.name = player.mName;
        for (const BattleGameInfoUnit& unit : source.mUnits)
        {
            BattleUnitRecord unitRecord;
            unitRecord.cardId = unit.mCardId;
            unitRecord.troopCount = unit.mTroops;
            unitRecord.level = unit.mLevel;
            unitRecord.flags = unit.mFlags;
            // Each unit starts the battle in reserve.
            unitRecord.inReserve = 1;
            unitRecord.name = unit.mName;
            record.units.push_back(std::move(unitRecord));
        }
        // Model loads run frames meanwhile; the bar stays where it is.
        WFile::SetLoadCallback(&BattleLoadingProgress);
        CBattleArmy* army = mWorld->CreateArmy(record);
        // Taken away directly after the models are loaded, before any return, so that other file
        // loads do not run the callback.
        WFile::SetLoadCallback(nullptr);
        if (!goesOn())
            return finishScenarios();
        EquipUnits(*army, source);
        // The section has to be loaded before ShowDoodads, which then finds this army's doodads at
        // the end of the map's list.
        if (!oneMap)
        {
            const MapListEntry* map = gMapList != nullptr ? gMapList->FindMap(source.mMapId) : nullptr;
            if (map == nullptr)
                LogMessage("No map %u in the map list for army %d\n", source.mMapId, k);
            else
            {
                // The name is a fixed-size field that may be filled to its end, so its length is
                // limited instead of relying on a terminator.
                const std::string mapName(map->mFileName, strnlen(map->mFileName, sizeof(map->mFileName)));
                mWorld->LoadMapSection(mapName.c_str(), source.mMapSection, source.mFactionFlags);
                mMode->BuildForest(mapName.c_str(), source.mMapSection, HighestBit(source.mFactionFlags));
            }
        }
        if (!goesOn())
            return finishScenarios();
        ShowDoodads(doodadsHandled, source.mFactionFlags, armyStep, alive);
    }

    // 11: only the own army's units show until the battle starts.
    for (int32_t k = 0; k < mWorld->GetArmyCount(); ++k)
        mWorld->GetArmy(k)->SetUnitsVisible(false);
    if (CBattleArmy* own = mWorld->GetArmy(static_cast<int32_t>(info.mOwnArmy)))
        own->SetUnitsVisible(true);
    LogMessage("Loading Armies took %d ms\n", static_cast<int>(NowMs() - armiesStart));
    if (!goesOn())
        return finishScenarios();

    // 12-13: terrain, the one map of a scripted battle, forest and sky.
    mMode->SetLoadingStatus("$Loading.Loading Terrain");
    LoadingFrame();
    if (!goesOn())
        return finishScenarios();
    LogMessage("Loading Forest...\n");
    const int64_t forestStart = NowMs();
    if (oneMap)
    {
        // In a one-map battle the last army is the computer's; it gets its name and role here.
        CBattleArmy* last = mWorld->GetArmy(armyCount - 1);
        // With four armies no byte follows the last slot: its own flags stay.
        if (info.mScenarioId != kRaidScenario && armyCount < kGameInfoArmySlots)
        {
            // The enemy's faction is in the byte after those of the armies, at index 2 for two
            // armies. The army and its player record both take it, so the two agree.
            const int32_t enemyFlags = info.mFactionBytes[static_cast<size_t>(armyCount)];
            last->SetFactionFlags(enemyFlags);
            mWorld->GetPlayers()[static_cast<size_t>(armyCount - 1)].mFactionFlags = enemyFlags;
        }
        const MapListEntry* map = gMapList != nullptr ? gMapList->FindMap(info.mArmies[0].mMapId) : nullptr;
        const int32_t mapFaction = map != nullptr ? map->mTextureSetBit : 0;
        const std::string mapName = map != nullptr ? std::string(map->mFileName, strnlen(map->mFileName, sizeof(map->mFileName)))
                                                   : std::string();
        if (map == nullptr)
            LogMessage("No map %u in the map list for the battle\n", info.mArmies[0].mMapId);
        else
            mWorld->LoadMapSection(mapName.c_str(), -1, mapFaction);
        last->SetComputerArmy(true);
        last->SetName(u"ENEMY");
        // Starts again from 0, since in this kind of battle the army loop loaded no map sections.
        size_t fromFirst = 0;
        ShowDoodads(fromFirst, mapFaction, kArmiesProgress, alive);
        if (!goesOn())
            return finishScenarios();
        mMode->SetSkybox(HighestBit(mapFaction));
        mMode->BuildForest(mapName.c_str(), kWholeMapForest, HighestBit(mapFaction));
    }
    else
        mMode->SetSkybox(-1);

    // 14: armies, map and terrain tied together.
    LogMessage("Loading Forest took %d ms\n", static_cast<int>(NowMs() - forestStart));
    LogMessage("Setting up terrain...\n");
    if (!goesOn())
        return finishScenarios();
    const int64_t terrainStart = NowMs();
    // These steps wait until the armies, their flags and the map are final, because they tie all
    // of them together.
    mWorld->LinkEnemyArmies();
    mWorld->SetMapOnArmies();
    mWorld->BuildBlockingMap();
    mMode->SetUpBattleView();
    LogMessage("Setting up terrain took %d ms\n", static_cast<int>(NowMs() - terrainStart));
    AddProgress(kTerrainProgress);
    LoadingFrame();
    if (!goesOn())
        return finishScenarios();

    // 15: loaded.
    finishScenarios();
    SetState(kBattleStateLoaded);
    EndLoading();
    SendLoadProgress();
    mLoading = false;
    LogMessage("\n------------------------\n");
    LogMessage("Loading took: %d ms\n", static_cast<int>(NowMs() - start));
    LogMessage("------------------------\n\n");
}
