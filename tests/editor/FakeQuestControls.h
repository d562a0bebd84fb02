/*
 * Setters store what the code under test writes and getters hand it back, so a test can fill the
 * maps, run that code and read the result without widgets. Lists and tables share one map, so a
 * row count covers both. An id that was never set reads as empty text, no rows, no selection and
 * hidden. The selector guard reads the globals when it is built and writes them back when it is
 * destroyed.
 */
#pragma once
// Quest panel controls held in maps, for tests of the text builders and the panels, and a
// fixture that puts the quest editor's selectors back.

#include "source/editor/QuestTextControls.h"
#include "source/editor/ScenarioDataTables.h"

#include <gtest/gtest.h>

#include <map>

class FakeQuestControls : public QuestTextControls
{
public:
    std::string GetText(uint32_t id) const override
    {
        const auto found = mTexts.find(id);
        return found == mTexts.end() ? std::string() : found->second;
    }
    void SetText(uint32_t id, std::string_view text) override { mTexts[id] = std::string(text); }
    void ClearList(uint32_t id) override { mLists[id].clear(); }
    void AddListRow(uint32_t id, std::string_view text) override { mLists[id].emplace_back(text); }
    void SetTableRows(uint32_t id, const std::vector<std::string>& rows) override
    {
        // New rows drop the old selection, so a row chosen in the previous table can't carry over.
        mLists[id] = rows;
        mSelected[id] = -1;
    }
    int GetSelectedRow(uint32_t id) const override
    {
        const auto found = mSelected.find(id);
        return found == mSelected.end() ? -1 : found->second;
    }
    // Stores any row unchecked, even one past the table, where the real widgets keep the old
    // selection.
    void SelectRow(uint32_t id, int row) override { mSelected[id] = row; }
    int GetRowCount(uint32_t id) const override
    {
        const auto found = mLists.find(id);
        return found == mLists.end() ? 0 : static_cast<int>(found->second.size());
    }
    int GetFirstRowHeight(uint32_t id) const override { return GetRowCount(id) > 0 ? mRowHeight : 0; }
    void SetScroll(uint32_t id, int position, int maximum) override { mScroll[id] = {position, maximum}; }
    // Keeps the stored maximum; an id without one gets 0.
    void SetScrollPosition(uint32_t id, int position) override { mScroll[id].first = position; }
    bool IsVisible(uint32_t id) const override { return mVisible.count(id) && mVisible.at(id); }
    void SetVisible(uint32_t id, bool visible) override { mVisible[id] = visible; }
    // The chest table grows by a row height per row.
    int GetHeight(uint32_t id) const override
    {
        // With the default row height, three rows in 'rict' give 60. Other ids read mHeights,
        // which no setter fills, so a test writes it directly.
        return id == 'rict' ? GetRowCount(id) * mRowHeight : (mHeights.count(id) ? mHeights.at(id) : 0);
    }
    int GetViewOffsetY(uint32_t id) const override { return mOffsets.count(id) ? mOffsets.at(id).second : 0; }
    void SetViewOffset(uint32_t id, int x, int y) override { mOffsets[id] = {x, y}; }

    std::map<uint32_t, std::string> mTexts;
    std::map<uint32_t, std::vector<std::string>> mLists;
    std::map<uint32_t, int> mSelected;
    std::map<uint32_t, std::pair<int, int>> mScroll;
    std::map<uint32_t, bool> mVisible;
    std::map<uint32_t, int> mHeights;
    std::map<uint32_t, std::pair<int, int>> mOffsets;
    int mRowHeight = 20;
};

// Puts the three program-wide selectors back as they were.
class ScopedQuestSelectors
{
public:
    ScopedQuestSelectors() = default;
    // A copy would write the selectors back a second time, at the end of its own life.
    ScopedQuestSelectors(const ScopedQuestSelectors&) = delete;
    ScopedQuestSelectors& operator=(const ScopedQuestSelectors&) = delete;
    ~ScopedQuestSelectors()
    {
        gTimeResponseIndex = mTimeResponse;
        gRewardTypeIndex = mRewardType;
        gFactionIndex = mFaction;
    }

private:
    int mTimeResponse = gTimeResponseIndex;
    int mRewardType = gRewardTypeIndex;
    int mFaction = gFactionIndex;
};

class QuestSelectorFixture : public testing::Test
{
private:
    // Built before SetUp and destroyed after TearDown, so changes made in either are undone too.
    ScopedQuestSelectors mSelectors;
};
