#pragma once
// Links for the battle world that record what the simulation asks of the battle client, the world
// display and the battle mode, for tests and the simulation harness. Nothing is drawn or sent:
// each call is kept in order with its arguments. Main thread only.
#include "source/ai/BattleBuilding.h"
#include "source/ai/BattleLinks.h"
#include "source/sharedNetwork/ItemRecords.h"

#include <algorithm>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The battle client: every sent message, every locally applied command.
class RecordingClientLink final : public IBattleClientLink
{
public:
    // Record fills this by brace initialisation in field order, so a reordered or inserted field
    // has to be matched there.
    struct LocalCommand
    {
        std::string mEntry;                 // the handler's name, "HandleCommand2058Family", ...
        std::vector<uint8_t> mMessage;      // as handed over (id already rewritten)
        bool mLocal = false;
    };

    void Send(const uint8_t* body, int32_t length) override;
    void HandleCommand2058Family(const uint8_t* message, int32_t length) override;
    void Handle_CMD_UnitAttack(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_BuildingAttack(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_ChestPickup(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_Formation(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_Stance(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_Halt(const uint8_t* message, int32_t length, bool local) override;
    // The link doesn't advance the age itself; it reports whatever its owner last wrote to
    // mPositionsAge.
    float GetPositionsAge() const override { return mPositionsAge; }

    std::vector<std::vector<uint8_t>> mSent;
    std::vector<LocalCommand> mLocalCommands;
    // The age starts at 0 and stays there until the owner changes it.
    float mPositionsAge = 0.0f;
    // Called after a local command is recorded (the harness applies it to the unit).
    std::function<void(const LocalCommand&)> mOnLocalCommand;

private:
    void Record(const char* entry, const uint8_t* message, int32_t length, bool local);
};

// The world display: unit display calls are counted, events, icons and floating texts kept.
class RecordingDisplayLink final : public IBattleDisplayLink
{
public:
    // mFirst is the first of the two numbers passed with the event; the second number and the
    // orientation are not kept. mHasPosition tells an event at the origin from one without a
    // position, since both leave zeros in mPosition.
    struct Event
    {
        int16_t mId = 0;
        bool mHasPosition = false;
        float mPosition[3] = {};
        int32_t mFirst = 0;
    };
    // Shared by troop icons, position icons and blinks, all brace-initialised in this field order.
    // A troop icon has a null position, while the other two have -1 for display id and troop.
    struct Icon
    {
        // This is the caller's pointer, not a copy: reading through it later gives the values the
        // array holds then, and needs the array to be still alive.
        const float* mPosition = nullptr;   // position icons; null for troop icons
        int32_t mDisplayId = -1;            // troop icons
        int32_t mTroop = -1;
        int32_t mLayerMask = 0;
        uint32_t mColour = 0;
    };
    // The text and position are copied, so a record outlives the call's arguments. A null text is
    // stored as an empty string, and a null position leaves zeros with no flag to tell it from the
    // origin.
    struct FloatingText
    {
        std::string mText;
        uint32_t mStyle = 0;
        float mPosition[3] = {};
        uint32_t mColour = 0;
    };

    int32_t CreateUnit(const UnitDisplaySetup& setup) override;
    void PlaceTroop(int32_t, int32_t, const float*, float) override { ++mPlaceTroopCalls; }
    // Every request gets the same answer, -1, and leaves no record.
    int32_t SetTroopAnimation(int32_t, int32_t, int32_t) override { return -1; }
    float UpdateBanner(int32_t, const float* position, float lift, float, float, float, float) override
    {
        // The banner height is the third coordinate plus the lift: a height of 10 with a lift of
        // 2.5 gives 12.5. Without a position, the lift alone is returned.
        return position ? position[2] + lift : lift;
    }
    void SetFlagTint(int32_t, float) override {}
    void KillUnit(int32_t id) override { mKilledUnits.push_back(id); }
    void SetUnitVisible(int32_t, bool) override {}
    void SetTroopVisibility(int32_t, int32_t, bool, bool) override {}
    bool TriggerTroopEvent(int32_t, int32_t, int16_t, int32_t, int32_t) override { return true; }
    // The tally counts hide calls, not hidden troops: hiding one troop twice adds 2, and showing
    // it again takes nothing off. SetTroopShown adds to the same tally.
    void SetTroopGraphicVisible(int32_t, int32_t, bool visible) override { mTroopsHidden += visible ? 0 : 1; }
    void SetTroopShown(int32_t, int32_t, bool notInvisible, bool shown) override
    {
        mTroopsHidden += shown ? 0 : 1;
        // Only a troop that is shown while invisible counts as translucent. A troop that isn't
        // shown counts as hidden alone, whatever its invisibility, so one call never raises both
        // tallies.
        mTroopsTranslucent += shown && !notInvisible ? 1 : 0;
    }
    float GetTroopScale(int32_t, int32_t) const override { return 1.0f; }
    void SetTroopScale(int32_t, int32_t, float) override {}
    // The false result tells the caller that no bone position was found; the output array is left
    // untouched.
    bool GetTroopBonePosition(int32_t, int32_t, const char*, float*) const override { return false; }
    void LaunchProjectile(const float* from, const float* to, int32_t kind, float speed, float, float arc,
                          const BUILDING*, int32_t effectValue) override
    {
        // Raised together with the push below, so this count matches the size of mLaunches as long
        // as nobody changes either from outside.
        ++mProjectiles;
        Launch launch;
        // Three floats are copied from each end, so both pointers must be valid. The copies let a
        // test check the path after the caller's arrays are gone.
        std::copy(from, from + 3, launch.mFrom);
        std::copy(to, to + 3, launch.mTo);
        launch.mKind = kind;
        launch.mSpeed = speed;
        launch.mArc = arc;
        launch.mEffectValue = effectValue;
        mLaunches.push_back(launch);
    }
    // The counter is raised before it is returned, so the first effect id is 1 and mLastEffectId
    // always holds the id handed out last.
    int32_t NewEffectId() override { return ++mLastEffectId; }
    void ShowBuilding(const BUILDING& building, int32_t faction, bool, uint32_t) override
    {
        // The building is kept by address. That is enough to compare identity, but its fields can
        // be read through the pointer only while the building exists, and they show its present
        // state, not the one at the call.
        mShownBuildings.emplace_back(&building, faction);
    }
    void HideBuilding(const BUILDING& building) override { mHiddenBuildings.push_back(&building); }
    void StartBuildingEffect(const BUILDING&, int32_t effect, int32_t point, int32_t intensity) override
    {
        mBuildingEffects.push_back({effect, point, intensity});
    }
    void ShowBuildingRuin(const BUILDING&, int32_t ruin) override { mRuins.push_back(ruin); }
    void PlayGateAnimation(const BUILDING&, int32_t set, int32_t animation) override
    {
        mGateAnimations.emplace_back(set, animation);
    }
    void AttachTroopItem(int32_t id, int32_t troop, const Item& item, uint16_t param, bool weapon) override
    {
        // Only the material number is taken from the item, so the record doesn't depend on the
        // item's lifetime.
        mAttachedItems.push_back({id, troop, item.mMaterial, param, weapon});
    }
    // Chests are recorded by id, not by address, so the entry stays valid after the chest record
    // is gone.
    void ShowChest(const ChestRecord& chest, const float*) override { mChestsShown.push_back(chest.mId); }
    void ShowSiege(const BUILDING&, int32_t troops, int32_t owner, uint32_t colour, bool blink) override
    {
        mSieges.push_back({troops, owner, colour, blink});
    }
    // It may stand below its first use because bodies written inside a class are compiled as if
    // the whole class were already known.
    struct Siege
    {
        int32_t mTroops;
        int32_t mOwner;
        uint32_t mColour;
        bool mBlink;
    };
    std::vector<Siege> mSieges;
    void RemoveChest(const ChestRecord& chest) override { mChestsRemoved.push_back(chest.mId); }
    void AddTroopIcon(int32_t id, int32_t troop, int32_t layerMask, uint32_t colour) override;
    void RemoveTroopIcon(int32_t, int32_t) override { ++mIconsRemoved; }
    void AddPositionIcon(const float* position, int32_t layerMask, uint32_t colour) override;
    void BlinkPositionIcon(const float* position, uint32_t colour, float seconds) override;
    void FillTextureLayer(int32_t layer, float weight) override { mFilledLayers.emplace_back(layer, weight); }
    void SetTextureWeight(int32_t, int32_t, int32_t, uint8_t) override { ++mTextureWeights; }
    // A set, so repeated requests for one layer leave a single entry and the order of requests is
    // lost.
    void LoadTerrainTexture(int32_t layer) override { mLoadedTextures.insert(layer); }
    void TriggerEvent(int16_t event, const float* position, const WQuat* orientation, int32_t first,
                      int32_t second) override;
    void ShowFloatingText(const char* text, uint32_t style, const float* position, uint32_t colour,
                          float scale) override;

    // The ids of the events triggered so far, in order.
    std::vector<int16_t> EventIds() const;

    struct Launch
    {
        float mFrom[3] = {};
        float mTo[3] = {};
        int32_t mKind = 0;
        float mSpeed = 0.0f;
        float mArc = 0.0f;
        int32_t mEffectValue = 0;
    };
    struct BuildingEffect
    {
        int32_t mEffect = 0;
        int32_t mPoint = 0;
        int32_t mIntensity = 0;
    };
    struct AttachedItem
    {
        int32_t mDisplayId = -1;
        int32_t mTroop = -1;
        uint16_t mMaterial = 0;
        uint16_t mParam = 0;
        bool mWeapon = false;
    };
    std::vector<Launch> mLaunches;
    std::vector<AttachedItem> mAttachedItems;
    // Raised by both SetTroopGraphicVisible and SetTroopShown.
    int32_t mTroopsHidden = 0;               // graphics hidden
    int32_t mTroopsTranslucent = 0;          // graphics made translucent
    int32_t mIconsRemoved = 0;               // troop icons removed
    int32_t mLastEffectId = 0;
    std::vector<std::pair<const BUILDING*, int32_t>> mShownBuildings; // with the faction flags used
    std::vector<const BUILDING*> mHiddenBuildings;
    std::vector<BuildingEffect> mBuildingEffects;
    std::vector<int32_t> mRuins;
    std::vector<std::pair<int32_t, int32_t>> mGateAnimations;          // set, animation
    std::vector<int32_t> mChestsShown;
    std::vector<int32_t> mChestsRemoved;
    // The id for the next created unit, raised after use: the first unit gets 111, the second 112.
    // The matching entry in mCreatedUnits is therefore at id minus 111, provided neither field is
    // changed from outside.
    int32_t mNextDisplayId = 111;
    std::vector<UnitDisplaySetup> mCreatedUnits;
    int32_t mPlaceTroopCalls = 0;
    int32_t mProjectiles = 0;
    // Display ids as given to KillUnit; they aren't checked against the units created here.
    std::vector<int32_t> mKilledUnits;
    std::vector<Icon> mIcons;
    std::vector<Icon> mBlinks;
    std::vector<Event> mEvents;
    std::vector<FloatingText> mFloatingTexts;
    std::vector<std::pair<int32_t, float>> mFilledLayers;
    int32_t mTextureWeights = 0;             // cell weights handed over
    std::set<int32_t> mLoadedTextures;       // layers whose texture was asked for
};

// The battle mode and its HUD.
class RecordingModeLink final : public IBattleModeLink
{
public:
    void SetPlayerProgress(int32_t player, float progress, const std::string& name) override
    {
        // Each update is appended, so a player's latest progress is the last entry with that
        // player's number.
        mPlayerProgress.push_back({player, progress, name});
    }
    // Answers from mBattleStarted alone. StartBattle and EndBattle only count their calls and
    // don't touch that flag, so a test that needs a battle not yet started must clear it itself.
    bool HasBattleStarted() const override { return mBattleStarted; }
    void DropUnit(CUnitAI* unit) override { mDroppedUnits.push_back(unit); }
    void ShowVictoryPanel(int32_t flag) override { mVictoryPanels.push_back(flag); }
    void ShowSurrenderTimer(float seconds) override { mSurrenderTimers.push_back(seconds); }
    void ShowLoot(int32_t gold, int32_t wood, int32_t stone, int32_t food, int32_t shards,
                  const int16_t (&itemKey)[3]) override
    {
        // Flattened into eight values: gold is at index 0, shards at 4, and the three parts of the
        // item key at 5 to 7.
        mLoot.push_back({gold, wood, stone, food, shards, itemKey[0], itemKey[1], itemKey[2]});
    }
    void AddAwardedCard(int32_t cardType) override { mAwardedCards.push_back(cardType); }
    void SetLootItemWon(int32_t item, bool own) override { mItemsWon.emplace_back(item, own); }
    std::u16string GetLootItemName(int32_t item) const override
    {
        // Only the last decimal digit goes into the name: item 7 gives "Item 7" and item 12 gives
        // "Item 2". Item 0 gives an empty name.
        return item != 0 ? u"Item " + std::u16string(1, static_cast<char16_t>(u'0' + item % 10)) : u"";
    }
    void AddActiveUnit(CUnitAI* unit) override { mActiveUnits.push_back(unit); }
    void DropBuilding(const BUILDING* building) override { mDroppedBuildings.push_back(building); }
    // Battle loading: a lobby when mHasLobby; every status, frame and terrain call kept.
    bool GetLobbyProgress(float& progress) const override
    {
        // The progress is written even when there is no lobby, so the return value decides whether
        // it means anything.
        progress = mLobbyProgress;
        return mHasLobby;
    }
    void SetLoadingStatus(const char* key) override { mLoadingStatuses.emplace_back(key); }
    // Adds to the same value that SetLobbyProgress overwrites and GetLobbyProgress reports, with
    // no clamping: 0.75 plus 0.5 leaves 1.25.
    void AddLobbyProgress(float amount) override { mLobbyProgress += amount; }
    void SetLobbyProgress(float value) override { mLobbyProgress = value; }
    void RunLoadingFrame() override
    {
        // Counted before the hook runs, so the hook sees the number of its own frame, starting at
        // 1. The hook is optional, and calling an empty std::function would throw.
        ++mLoadingFrames;
        if (mOnLoadingFrame)
            mOnLoadingFrame();
    }
    void UpdateLoadingAudio() override { ++mAudioSteps; }
    void KeepTextNamespace(const std::string& textNamespace) override { mTextNamespace = textNamespace; }
    // Reads the first byte straight away, so the record must not be null; the rest of it isn't
    // kept.
    void SetNationFlag(int32_t slot, const uint8_t* record) override { mNationFlags.emplace_back(slot, record[0]); }
    void BuildForest(const char* /*mapFileName*/, int32_t section, int32_t factionIndex) override
    {
        mForests.emplace_back(section, factionIndex);
    }
    void ShowDoodad(int32_t index, int32_t factionFlags) override { mDoodads.emplace_back(index, factionFlags); }
    void SetSkybox(int32_t factionIndex) override { mSkyboxes.push_back(factionIndex); }
    void SetUpBattleView() override { ++mViewSetUps; }
    // The server's directions.
    void EndBattle() override { ++mBattlesEnded; }
    void StartBattle() override { ++mBattlesStarted; }
    void SetVictoryBar(float own, float other) override { mVictoryBars.emplace_back(own, other); }
    void SetTimerText(const std::string& text) override { mTimerTexts.push_back(text); }
    void ShowObjectiveText(const std::string& text) override { mObjectiveTexts.push_back(text); }
    void PlayObjectiveVoice(const std::string& fileName) override { mObjectiveVoices.push_back(fileName); }
    void QueueAdvisorLine(int32_t advisor, const std::string& text) override { mAdvisorLines.emplace_back(advisor, text); }
    void PlaceFightFlag(int32_t number, float x, float y) override { mFightFlags.push_back({number, x, y}); }
    void UnitDeployed(CUnitAI* unit) override { mDeployed.push_back(unit); }
    // The name is copied into a string, so it must not be null but need not outlive the call.
    void ShowTip(const char* name) override { mTips.emplace_back(name); }
    void BuildingChangedHands(const BUILDING* building, bool toldHud) override
    {
        mBuildingsChanged.emplace_back(building, toldHud);
    }
    // The panel, HUD and camera directions, each kept as one line of mDirections.
    void ShowSurrenderCountdown(bool show) override
    {
        mDirections.push_back(show ? "surrender countdown on" : "surrender countdown off");
    }
    void PingMiniMap(int32_t cellX, int32_t cellY, int32_t layerMask, int32_t seconds) override
    {
        mDirections.push_back("mini-map ping " + std::to_string(cellX) + " " + std::to_string(cellY) + " " +
                              std::to_string(layerMask) + " " + std::to_string(seconds));
    }
    void ClientText(uint32_t code, int32_t kind, float seconds, const std::u16string& text) override
    {
        // Each UTF-16 unit is narrowed to one char, so only plain ASCII text is sure to read back
        // unchanged. Code 5, kind 1, 2.5 seconds and the text "Hi" give "client text 5 kind 1 2.5
        // Hi".
        mDirections.push_back("client text " + std::to_string(code) + " kind " + std::to_string(kind) + " " +
                              Number(seconds) + " " + std::string(text.begin(), text.end()));
    }
    void SetShowVictoryCounter(bool shown) override
    {
        mDirections.push_back(shown ? "victory counter on" : "victory counter off");
    }
    void LockCamera(bool locked) override { mDirections.push_back(locked ? "camera locked" : "camera free"); }
    // "follow <army>/<unit> <value>", or "follow none <value>".
    void FollowUnit(CUnitAI* unit, float value) override;
    void SetCameraDistance(float distance) override { mDirections.push_back("camera distance " + Number(distance)); }
    void MoveCamera(float x, float y) override { mDirections.push_back("move camera " + Number(x) + " " + Number(y)); }
    void RefreshCommandPoints() override { mDirections.push_back("refresh command points"); }

    bool mHasLobby = false;
    float mLobbyProgress = 0.0f;
    std::vector<std::string> mLoadingStatuses;
    int32_t mLoadingFrames = 0;
    int32_t mAudioSteps = 0;
    std::function<void()> mOnLoadingFrame;
    // The starting text lets a test tell a namespace that was never set from one set to an empty
    // string.
    std::string mTextNamespace = "(not set)";
    std::vector<std::pair<int32_t, uint8_t>> mNationFlags;   // slot, first byte of the record
    std::vector<std::pair<int32_t, int32_t>> mForests;       // section, faction index
    std::vector<std::pair<int32_t, int32_t>> mDoodads;       // index, faction flags
    std::vector<int32_t> mSkyboxes;
    int32_t mViewSetUps = 0;
    int32_t mBattlesEnded = 0;
    int32_t mBattlesStarted = 0;
    std::vector<std::pair<float, float>> mVictoryBars;   // own, other
    std::vector<std::string> mTimerTexts;
    std::vector<std::string> mObjectiveTexts;
    std::vector<std::string> mObjectiveVoices;
    std::vector<std::pair<int32_t, std::string>> mAdvisorLines;
    struct FightFlag
    {
        int32_t mNumber;
        float mX;
        float mY;
    };
    std::vector<FightFlag> mFightFlags;
    std::vector<CUnitAI*> mDeployed;
    std::vector<std::string> mTips;
    std::vector<std::pair<const BUILDING*, bool>> mBuildingsChanged;

    // True from the start, so a world using this link sees a running battle unless the test says
    // otherwise.
    bool mBattleStarted = true;
    std::vector<std::vector<int32_t>> mLoot;            // gold, wood, stone, food, shards, item key
    std::vector<int32_t> mAwardedCards;
    std::vector<std::pair<int32_t, bool>> mItemsWon;
    // Unit pointers are kept without ownership, here and in mDeployed and mDroppedUnits, so use
    // them only while the units live.
    std::vector<CUnitAI*> mActiveUnits;
    std::vector<const BUILDING*> mDroppedBuildings;
    struct PlayerProgress
    {
        int32_t mPlayer;
        float mProgress;
        std::string mName;
    };
    std::vector<PlayerProgress> mPlayerProgress;
    std::vector<CUnitAI*> mDroppedUnits;
    std::vector<int32_t> mVictoryPanels;
    std::vector<float> mSurrenderTimers;
    // One list for the panel, HUD and camera calls, which keeps their order relative to each
    // other. Tests that compare whole lines depend on the exact wording and on how Number prints.
    std::vector<std::string> mDirections;

private:
    static std::string Number(float value); // as %g
};
