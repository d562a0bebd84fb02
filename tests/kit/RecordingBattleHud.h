/*
 * Stands in for the battle HUD by writing requests into public fields that a test reads
 * afterwards. Lists such as mPanels and mLoot append, so they keep order and repeats, while plain
 * fields and the maps by code hold only the latest value. Some questions from the battle mode are
 * answered from fields as well: IsHudShown gives back what ShowHud stored, but mOverMonitor,
 * mTakesTextEntry and mSurrenderTime are written by no method here, so a test sets them itself.
 */
#pragma once
// A battle HUD link that keeps what the battle mode asked of it: panels, widgets, marked units,
// texts, timers, loot, quest lines and the boxes beside the cursor. Main thread only.
#include "source/ai/BattleLinks.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class RecordingBattleHud final : public IBattleHudLink
{
public:
    void ShowHud(bool shown) override { mHudShown = shown; }
    bool IsHudShown() const override { return mHudShown; }
    void ShowPanels(bool shown) override { mPanelsShown = shown; }
    // A code that was never asked for has no entry, which differs from an entry holding false.
    void ShowWidget(uint32_t code, bool shown) override { mWidgets[code] = shown; }
    // Shares the widget map under the code 'vict', so a ShowWidget call with that code overwrites
    // the same entry.
    void ShowVictoryPanel(bool shown) override { mWidgets['vict'] = shown; }
    void SelectCommandPanel(int32_t panel) override { mPanels.push_back(panel); }
    void CloseMenu() override { ++mMenuClosed; }
    void RefreshUnitBar(bool reserve) override { mUnitBars.push_back(reserve); }
    // The set holds a unit once however often it is marked, and unmarking a unit that is not in it
    // changes nothing.
    void MarkUnit(CUnitAI* unit, bool marked) override
    {
        if (marked)
            mMarked.insert(unit);
        else
            mMarked.erase(unit);
    }
    void SetListTab(bool reserve) override { mListTabs.push_back(reserve); }
    void SetUnderText(const std::u16string& text) override { mUnderText = text; }
    // Narrows each UTF-16 unit to one char, which keeps digits and other ASCII intact but not
    // characters beyond that.
    void SetTimerText(const std::u16string& text) override { mTimerText = std::string(text.begin(), text.end()); }
    void SetCommandPointText(const std::string& text) override { mCommandPointText = text; }
    void ShowSurrenderTimer(float seconds) override { mSurrenderTimers.push_back(seconds); }
    // Independent of ShowSurrenderTimer, which only appends to mSurrenderTimers: showing a timer
    // does not change this answer.
    float GetSurrenderTime() const override { return mSurrenderTime; }
    void SetVictoryBar(float own, float other) override { mVictoryBar = {own, other}; }
    bool IsPointerOverMonitor() const override { return mOverMonitor; }
    void SetSlotStatistics(int32_t hitPoints, float morale, float maxMorale) override
    {
        mSlotHitPoints = hitPoints;
        mSlotMorale = {morale, maxMorale};
    }
    void SetSlotSpecial(bool ready, int32_t secondsLeft) override { mSlotSpecial = {ready, secondsLeft}; }
    void AddClientText(uint32_t code, float seconds, const std::u16string& text) override
    {
        mClientTexts[code] = text;
        mClientTextSeconds[code] = seconds;
    }
    // Leaves the recorded seconds alone, and creates a text entry if the code had none, so an
    // update without an add shows up as a text without a duration.
    void UpdateClientText(uint32_t code, const std::u16string& text) override { mClientTexts[code] = text; }
    // Only the text goes; mClientTextSeconds keeps the duration, so a test can still read it after
    // the removal.
    void RemoveClientText(uint32_t code) override { mClientTexts.erase(code); }
    // Keeps the address and no copy, so the building must still exist if a test looks into it.
    void OnBuildingLost(const BUILDING& building) override { mBuildingsLost.push_back(&building); }
    // Goes into the same list as ShowTeamTexts so that the order of the two can be checked:
    // clearing 2 and then showing leaves "clear 2", "show".
    void ClearTeamTexts(int32_t count) override { mTeamTextCalls.push_back("clear " + std::to_string(count)); }
    void ShowTeamTexts() override { mTeamTextCalls.push_back("show"); }
    bool TakesTextEntry() const override { return mTakesTextEntry; }
    // Flattens one reward into seven numbers: the resources at 0 to 3 and the item key at 4 to 6.
    void AddLootRewards(int32_t gold, int32_t wood, int32_t stone, int32_t food, const int16_t (&itemKey)[3]) override
    {
        mLoot.push_back({gold, wood, stone, food, itemKey[0], itemKey[1], itemKey[2]});
    }
    void AddAwardedCard(int32_t cardType) override { mAwardedCards.push_back(cardType); }
    void SetLootRollState(int32_t index, bool kept) override { mRollStates.emplace_back(index, kept); }
    // Entry 3 is the one loot item the recording knows.
    std::u16string GetLootItemName(int32_t index) const override { return index == 3 ? u"Axe" : u""; }
    void QueueAdvisorLine(int32_t advisor, const std::string& text) override { mAdvisorLines.emplace_back(advisor, text); }
    void SetQuestText(const std::string& text) override { mQuestTexts.push_back(text); }
    // The selection box and the hover boxes beside the cursor, as last asked for.
    void ShowSelectionBox(bool shown, int16_t x, int16_t y, int16_t width, int16_t height) override
    {
        mSelectionBox = {shown, x, y, width, height};
    }
    // Hiding drops the unit even if the caller passes one, but still records the position. The
    // call carries no size, so width and height stay 0.
    void ShowUnitHover(bool shown, int x, int y, CUnitAI* unit) override
    {
        mUnitHover = {shown, x, y, 0, 0};
        mHoveredUnit = shown ? unit : nullptr;
    }
    // When hidden, the percentage becomes -1 and the name "<hidden>", which keeps a hidden box
    // apart from one shown at 0 percent or with an empty name.
    void ShowBuildingHover(bool shown, int x, int y, int32_t percent, const std::string& name) override
    {
        mBuildingHover = {shown, x, y, 0, 0};
        mBuildingPercent = shown ? percent : -1;
        mBuildingName = shown ? name : std::string("<hidden>");
    }

    int32_t LastPanel() const { return mPanels.empty() ? -1 : mPanels.back(); }

    bool mHudShown = false;
    bool mPanelsShown = false;
    std::map<uint32_t, bool> mWidgets;
    std::vector<int32_t> mPanels;
    std::vector<const BUILDING*> mBuildingsLost;
    std::vector<std::string> mTeamTextCalls;
    bool mTakesTextEntry = false;
    int mMenuClosed = 0;
    std::vector<bool> mUnitBars;
    std::set<CUnitAI*> mMarked;
    std::vector<bool> mListTabs;
    std::u16string mUnderText;
    std::string mTimerText;
    std::string mCommandPointText;
    std::vector<float> mSurrenderTimers;
    float mSurrenderTime = 0.0f;
    // Stays at -1 for both sides until the first SetVictoryBar, so an untouched bar differs from
    // one set to 0.
    std::pair<float, float> mVictoryBar{-1.0f, -1.0f};
    bool mOverMonitor = false;
    int32_t mSlotHitPoints = -1;
    std::pair<float, float> mSlotMorale{-1.0f, -1.0f};
    std::pair<bool, int32_t> mSlotSpecial{false, -1};
    std::map<uint32_t, std::u16string> mClientTexts;
    std::map<uint32_t, float> mClientTextSeconds;
    std::vector<std::vector<int32_t>> mLoot; // gold, wood, stone, food, item key
    std::vector<int32_t> mAwardedCards;
    std::vector<std::pair<int32_t, bool>> mRollStates;
    std::vector<std::pair<int32_t, std::string>> mAdvisorLines;
    std::vector<std::string> mQuestTexts;
    // Uses int throughout, so the 16-bit selection box and the int hover positions fit one type
    // without loss.
    struct Box
    {
        bool mShown = false;
        int mX = 0;
        int mY = 0;
        int mWidth = 0;
        int mHeight = 0;
    };
    Box mSelectionBox;
    Box mUnitHover;
    CUnitAI* mHoveredUnit = nullptr;
    Box mBuildingHover;
    int32_t mBuildingPercent = -1;
    std::string mBuildingName;
};
