#pragma once
// The quest world map: the quests the nation may see stand as blips on their battle maps' grid
// cells, with an icon for their kind and progress, a tooltip of their titles and levels, and
// their prerequisite chains. Kind buttons and a level range filter them; the filter is kept per
// account and nation in "questfilter.ini". Accepting a startable quest the nation can pay for
// sends 4030 and ends the modal run with the scenario id written for the HUD. The progress comes
// with the domain server's 4029 reply, which the dialog asks for when it opens. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/QuestMapRules.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CMapList;
class CQuestNodeSprite;
class CScenarioList;
class WGraphic2DGroup;
class WScrollView;
class WSlider;
class WSprite;
class WTextBox;
class WControl;
struct ScenarioData;
struct ScenarioEntry;

class CQuestsDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_world_map.slb";
    static constexpr const char* kRowLayout = "gui/hud/multiquest_row";
    static constexpr const char* kTipLayout = "gui/HUD/scr_tip_quest.slb";
    static constexpr const char* kFilterFileName = "questfilter.ini";
    static constexpr uint32_t kProgressReply = 4029;
    static constexpr int32_t kCmdAccept = 900;
    static constexpr int32_t kCmdAcceptOption = 910;
    static constexpr int32_t kCmdPopup = 911;
    static constexpr int32_t kCmdLevelUp = 1020;
    static constexpr int32_t kCmdLevelDown = 1021;
    static constexpr int32_t kCmdHelp = 1051;
    static constexpr int32_t kCmdBlip = 1102;
    static constexpr int32_t kCmdRow = 1103;
    static constexpr int32_t kCmdTier = 2106;
    static constexpr float kRebuildDelay = 1.0f;
    static constexpr int kBlipSize = 32;
    // The filter buttons by kind (0 where a kind has none).
    static constexpr std::array<int32_t, questmap::kKindCount> kTierButtonIds = {
        'Btbt', 'Stbt', 'Gtbt', 0, 0, 0, 0, 0, 0, 0, 'Htbt', 0, 'Rtbt', 'STbt', 0, 'PTbt', 0};

    struct BlipQuestEntry
    {
        int scenarioIndex = 0;
        int kind = 0;
    };
    struct Blip
    {
        std::vector<BlipQuestEntry> quests;
        CQuestNodeSprite* sprite = nullptr;
        questmap::MapPoint point;
        bool chained = false;
        bool startable = true;
    };

    CQuestsDialog(WGraphicGroup* parent, int32_t* resultId, uint8_t* resultFlag);
    ~CQuestsDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;
    void Update() override;

    void BuildQuestMap();
    bool SetZoom(float zoom);
    void ClampScroll(float dx, float dy);
    // One frame's scrolling by the mouse at the window's edge and the arrow keys.
    void ScrollFrom(const questmap::ScrollInput& input);
    void CenterOn(float mapX, float mapY);

    float GetZoom() const { return mZoom; }
    float GetFitZoom() const { return mFitZoom; }
    const std::map<uint32_t, Blip>& GetBlips() const { return mBlips; }
    const questmap::LevelFilter& GetLevelFilter() const { return mLevels; }
    const questmap::TierStates& GetTierStates() const { return mTiers; }
    int GetKindCount(int kind) const { return mKindCounters[static_cast<size_t>(kind)]; }
    int GetSelectedScenario() const { return mSelectedScenario; }
    const Blip* GetSelectedBlip() const { return mSelectedBlip; }
    const WGraphic2D* GetHomeFlag() const { return mHomeFlag; }
    const WGraphic2D* GetHomePole() const { return mHomePole; }
    float GetRebuildTimer() const { return mRebuildTimer; }
    // Where the filter is kept; empty when the names cannot name a folder (kept in memory only).
    std::u16string FilterPath() const;

protected:
    // Whether the domain mode stays; once it is going the map ends its run with nothing chosen.
    virtual bool ModeGoesOn() const;

private:
    struct QuestFile;

    void FindWidgets();
    void SetUpZoomSlider();
    void LoadFilter();
    void SaveFilter();
    void ShowLevelRange();
    void HideQuestInfo();
    void ShowQuestInfo(int scenarioIndex, bool startable);
    void ShowMultiQuestPopup(Blip& blip);
    void PlacePopup(WGraphic2D* popup, const Blip& blip, float height);
    void ClickBlip(uint32_t key);
    void ClickRow(int row);
    void Accept(bool option);
    void ChangeLevel(int command, uint32_t button);
    void ToggleTier(int kind);
    void LinkQuests();
    void ClearBlips();
    void CreateHome(uint32_t faction);
    void PlaceBlips();
    void ZoomFromSlider();
    void ShowTierCounts();
    questmap::NationFacts Nation() const;
    questmap::QuestProgress Progress() const;
    bool StartableAt(int scenarioIndex) const;
    std::u16string QuestTitle(const ScenarioEntry& entry) const;
    const ScenarioEntry* ScenarioAt(int index) const;
    const QuestFile* FileOf(int scenarioIndex) const;

    int32_t* mResultId;
    uint8_t* mResultFlag;
    bool mOwnsScenarioList = false;
    float mFitZoom = 1.0f;
    float mZoom = 1.0f;
    std::map<uint32_t, Blip> mBlips;
    Blip* mSelectedBlip = nullptr;
    int mSelectedScenario = 0;
    WScrollView* mMapScrollView = nullptr;
    WSlider* mZoomSlider = nullptr;
    WGraphic2D* mMultiQuestContainer = nullptr;
    WGraphic2D* mQuestContainer = nullptr;
    WGraphic2DGroup* mBlipContainer = nullptr;
    WTextBox* mCoordsText = nullptr;
    WGraphic2D* mSelectedIcon = nullptr;
    WGraphic2D* mHomeFlag = nullptr;
    WGraphic2D* mHomePole = nullptr;
    questmap::MapPoint mHomePoint;
    questmap::LevelFilter mLevels;
    int mNationLevel = 0;
    float mRebuildTimer = -1.0f;
    float mSpin = 0.0f;
    std::array<WControl*, questmap::kKindCount> mTierButtons{};
    questmap::TierStates mTiers{};
    std::array<int, questmap::kKindCount> mKindCounters{};
    std::vector<QuestFile> mFiles;  // loaded scenario files, by scenario index
    std::string mMemoryFilter;      // the filter when it has no file
    bool mShift = false;
    bool mMovingSlider = false;
    bool mWheelArmed = true;
    questmap::MapPoint mWheelAnchor;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
    bool mLeftHeld = false;
    bool mBuilding = false;  // inside BuildQuestMap, whose frames may bring another reply
    bool mLeaving = false;   // the run was ended because the mode goes
};
