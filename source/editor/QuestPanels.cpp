/*
 * Runs the quest panels: it opens them from HUD buttons, steps through their records and writes
 * the results to the scenario. Opening a list panel loads working records into mLists; its
 * controls store the typed fields there, change the list or index, and show the record again. Only
 * a panel's finishing control commits the list to the scenario, so storing must come before
 * committing. General settings, costs and some reward fields go to the scenario directly.
 * HandleCommand and ListenToMessage are the entry points, and a scenario must be set before the
 * panels react.
 */
#include "source/editor/QuestPanels.h"

#include "source/editor/QuestTextControls.h"
#include "source/editor/ScenarioDataTables.h"

#include <cstring>

namespace
{
constexpr uint32_t kChestTable = 'rict';
constexpr uint32_t kChestView = 'risv';
constexpr uint32_t kChestScroll = 'scon';

// Pairs each HUD button with the panel it toggles. Ids are four-character literals compared as
// numbers, so case matters: 'qapr' and 'Qapr' are two panels. A new pair also needs a case in
// OpenPanel to be filled.
constexpr struct
{
    uint32_t mButton;
    uint32_t mPanel;
} kPanels[] = {{'bgsi', 'gsip'}, {'bqri', 'qrqp'}, {'bqdi', 'qdpr'}, {'bgai', 'qapr'},
               {'bgei', 'qepr'}, {'bgci', 'Qapr'}, {'brwi', 'ripp'}};

// One step back or on through `count` records, wrapping at both ends.
int StepBack(int index, int count)
{
    return index - 1 < 0 ? count - 1 : index - 1;
}

// From -1 it gives 0, the first record. An empty list would also give 0, so callers test for that
// themselves.
int StepOn(int index, int count)
{
    return index + 1 >= count ? 0 : index + 1;
}

template <typename T>
bool Holds(const std::vector<T>& list, int index)
{
    // The sign is tested before the cast; -1 would otherwise turn into a huge index.
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

template <typename T>
int Count(const std::vector<T>& list)
{
    return static_cast<int>(list.size());
}

// The previous, next, new and delete controls of the requirement and AI event panels, which
// keep at least one record. The caller stores the shown record first (but for a delete).
struct KeepOneListIds
{
    uint32_t mPrevious, mNext, mNew, mDelete;

    // Lets a handler turn down foreign ids before it stores anything from the panel.
    constexpr bool Has(uint32_t id) const { return id == mPrevious || id == mNext || id == mNew || id == mDelete; }
};

// Moves, adds or deletes within a list that must not become empty. A new record goes to the end
// and becomes the shown one. Deleting the only record does nothing.
template <typename T>
void StepKeepOneList(uint32_t id, const KeepOneListIds& ids, std::vector<T>& list, int& index, const T& fresh)
{
    if (id == ids.mPrevious || id == ids.mNext)
    {
        if (!list.empty())
            index = id == ids.mPrevious ? StepBack(index, Count(list)) : StepOn(index, Count(list));
    }
    else if (id == ids.mNew)
    {
        list.push_back(fresh);
        index = Count(list) - 1;
    }
    else if (id == ids.mDelete && list.size() > 1 && Holds(list, index))
    {
        list.erase(list.begin() + index);
        // The following record slides into the deleted one's place and is shown. Behind the last
        // there is none, so with three records, deleting index 2 shows index 0.
        if (index == Count(list))
            index = 0;
    }
}
} // namespace

std::vector<uint32_t> QuestPanels::PanelIds()
{
    std::vector<uint32_t> ids;
    for (const auto& panel : kPanels)
        ids.push_back(panel.mPanel);
    return ids;
}

QuestPanels::QuestPanels(IniFile& defines, QuestTextControls& controls) : mControls(controls), mText(defines, controls)
{
}

// Starts over with empty working lists and hidden panels, so records and indices of the former
// scenario cannot reach the new one. Only the pointer is kept: the model must live for as long as
// it is set here.
void QuestPanels::SetScenario(ScenarioDataModel* scenario)
{
    mScenario = scenario;
    mLists = ScenarioDataLists{};
    for (const auto& panel : kPanels)
        mControls.SetVisible(panel.mPanel, false);
}

void QuestPanels::ShowQuestButtons(bool show)
{
    mControls.SetVisible('bsav', show);
    for (const auto& panel : kPanels)
        mControls.SetVisible(panel.mButton, show);
}

// Toggles the panel of a HUD button. Without a scenario the button is still recognised but opens
// nothing.
QuestCommandResult QuestPanels::HandleHudButton(uint32_t id)
{
    for (const auto& panel : kPanels)
    {
        if (panel.mButton != id)
            continue;
        if (!mScenario)
            return QuestCommandResult::kContinue;
        if (mControls.IsVisible(panel.mPanel))
        {
            mControls.SetVisible(panel.mPanel, false); // the working changes are dropped
            return QuestCommandResult::kContinue;
        }
        mControls.SetVisible(panel.mPanel, true);
        OpenPanel(id);
        // kEnd makes HandleCommand return at once. The other buttons go on to StepChestTable,
        // where the same command 1020 scrolls the chest table by a row.
        return id == 'brwi' ? QuestCommandResult::kEnd : QuestCommandResult::kContinue;
    }
    return QuestCommandResult::kNotQuest;
}

// Relies on mScenario being set, which HandleHudButton has checked. Each Open call comes before
// its Show call, since the panel displays what the working list holds.
void QuestPanels::OpenPanel(uint32_t button)
{
    switch (button)
    {
    case 'bgsi':
        mText.ShowGeneralSettings(*mScenario);
        break;
    case 'bqri':
        mLists.OpenRequirements(*mScenario);
        mText.ShowRequirement(*mScenario, mLists);
        break;
    case 'bqdi':
        mLists.OpenDependencies(*mScenario);
        mText.ShowDependency(mLists);
        break;
    case 'bgai':
        mLists.OpenAiActions(*mScenario);
        mText.ShowAiAction(mLists);
        break;
    case 'bgei':
        mLists.OpenAiEvents(*mScenario);
        mText.ShowAiEvent(mLists);
        break;
    case 'bgci':
        mLists.OpenEndConditions(*mScenario);
        mText.ShowEndCondition(mLists);
        break;
    case 'brwi':
        mText.ShowRewards(*mScenario, mLists);
        break;
    default:
        break;
    }
}

// Offers the id to each handler in turn until one takes it. The handlers use mScenario without
// testing it, so this check has to stay in front of them.
QuestCommandResult QuestPanels::HandleControl(uint32_t id)
{
    if (!mScenario)
        return QuestCommandResult::kNotQuest;
    for (auto handler : {&QuestPanels::HandleRequirementControl, &QuestPanels::HandleAiEventControl,
                         &QuestPanels::HandleAiActionControl, &QuestPanels::HandleEndConditionControl,
                         &QuestPanels::HandleDependencyControl, &QuestPanels::HandleSettingsControl,
                         &QuestPanels::HandleRewardControl})
    {
        const QuestCommandResult result = (this->*handler)(id);
        if (result != QuestCommandResult::kNotQuest)
            return result;
    }
    return QuestCommandResult::kNotQuest;
}

QuestCommandResult QuestPanels::HandleRequirementControl(uint32_t id)
{
    std::vector<ScenarioRequirement>& list = mLists.mRequirements;
    const int index = mLists.mRequirementIndex;
    switch (id)
    {
    case 'qrab':
        // The typed text has to reach the working list before the commit copies that list to the
        // scenario. The costs bypass the list and go straight to the scenario.
        mText.StoreRequirement(mLists);
        mText.StoreCosts(*mScenario);
        mLists.CommitRequirements(*mScenario);
        mControls.SetVisible('qrqp', false);
        break;
    // The faction controls act on what is stored: unstored typing is shown over.
    case 'qrxc':
        // Exclusive-or flips the faction's bit, so a second press brings the old state back. The
        // index is a shared global, hence the range test.
        if (Holds(list, index) && gFactionIndex >= 0 && gFactionIndex < static_cast<int>(kFactionBits.size()))
            list[static_cast<size_t>(index)].mExcFactionID ^= kFactionBits[static_cast<size_t>(gFactionIndex)];
        break;
    case 'qrxl':
    case 'qrxr':
        gFactionIndex = ScenarioStepSelector(gFactionIndex, static_cast<int>(kFactionNames.size()), id == 'qrxr');
        break;
    default:
    {
        constexpr KeepOneListIds kIds = {'qrcl', 'qrcr', 'qrnb', 'qrdb'};
        if (!kIds.Has(id))
            return QuestCommandResult::kNotQuest;
        // A record about to be deleted needs no storing. If it is the only one it stays, and the
        // panel shows its stored values again.
        if (id != kIds.mDelete)
            mText.StoreRequirement(mLists);
        StepKeepOneList(id, kIds, list, mLists.mRequirementIndex, ScenarioDataLists::NewRequirement());
        break;
    }
    }
    mText.ShowRequirement(*mScenario, mLists);
    return QuestCommandResult::kContinue;
}

QuestCommandResult QuestPanels::HandleAiEventControl(uint32_t id)
{
    // 'qeDB' finishes the panel, while the similar 'qeDC' below deletes the shown event.
    if (id == 'qeDB')
    {
        mText.StoreAiEvent(mLists);
        mLists.CommitAiEvents(*mScenario);
        mControls.SetVisible('qepr', false);
    }
    else
    {
        constexpr KeepOneListIds kIds = {'qeLA', 'qeRA', 'qeNB', 'qeDC'};
        if (!kIds.Has(id))
            return QuestCommandResult::kNotQuest;
        if (id != kIds.mDelete)
            mText.StoreAiEvent(mLists);
        StepKeepOneList(id, kIds, mLists.mAiEvents, mLists.mAiEventIndex, ScenarioDataLists::NewAiEvent());
    }
    mText.ShowAiEvent(mLists);
    return QuestCommandResult::kContinue;
}

// Unlike requirements and AI events, this list may become empty; the index is then -1.
QuestCommandResult QuestPanels::HandleAiActionControl(uint32_t id)
{
    std::vector<ScenarioActionEntry>& list = mLists.mAiActions;
    int& index = mLists.mAiActionIndex;
    switch (id)
    {
    case 'qalb':
        mText.StoreAiAction(mLists);
        index = StepBack(index, Count(list));
        break;
    case 'qarb':
        mText.StoreAiAction(mLists);
        // StepOn would give 0 for an empty list, so -1 is set here; StepBack already returns it.
        index = list.empty() ? -1 : StepOn(index, Count(list));
        break;
    case 'qanb':
        mText.StoreAiAction(mLists);
        list.push_back(ScenarioDataLists::NewAiAction());
        break;
    case 'qadc':
        if (Holds(list, index))
        {
            list.erase(list.begin() + index);
            // Deleting the last entry shows the one before it: of three, deleting index 2 leaves
            // index 1. Deleting the only entry gives -1.
            if (index >= Count(list))
                index = Count(list) - 1;
        }
        break;
    case 'qaab':
        mText.StoreAiAction(mLists);
        mLists.CommitAiActions(*mScenario);
        mControls.SetVisible('qapr', false);
        // Leaves without showing the record again, and lets HandleCommand report the command as
        // finished.
        return QuestCommandResult::kEnd;
    default:
        return QuestCommandResult::kNotQuest;
    }
    mText.ShowAiAction(mLists);
    return QuestCommandResult::kContinue;
}

QuestCommandResult QuestPanels::HandleEndConditionControl(uint32_t id)
{
    std::vector<WorkingEndCondition>& list = mLists.mEndConditions;
    int& index = mLists.mEndConditionIndex;
    switch (id)
    {
    case 'Qalb':
        mText.StoreEndCondition(mLists);
        index = StepBack(index, Count(list));
        break;
    case 'Qarb':
        mText.StoreEndCondition(mLists);
        index = list.empty() ? -1 : StepOn(index, Count(list));
        break;
    case 'Qanb':
        mText.StoreEndCondition(mLists);
        list.push_back(ScenarioDataLists::NewEndCondition());
        // The first condition added to an empty list becomes the shown one; otherwise the shown
        // index stays.
        if (index == -1)
            index = 0;
        break;
    case 'Qadc':
        if (Holds(list, index))
        {
            list.erase(list.begin() + index);
            // Shows the condition before the deleted one. Deleting the first keeps index 0 while
            // others remain, and leaves -1 when the list is empty.
            --index;
            if (index == -1 && !list.empty())
                index = 0;
        }
        break;
    case 'Qaab':
        mText.StoreEndCondition(mLists);
        mLists.CommitEndConditions(*mScenario);
        mControls.SetVisible('Qapr', false);
        break;
    // Flips the shown condition's kind as stored; unstored typing is shown over.
    case 'QCTL':
    case 'QCTR':
        if (Holds(list, index))
            list[static_cast<size_t>(index)].mIsFailure = !list[static_cast<size_t>(index)].mIsFailure;
        break;
    default:
        return QuestCommandResult::kNotQuest;
    }
    mText.ShowEndCondition(mLists);
    return QuestCommandResult::kContinue;
}

// Entry 0 of this list is a header, so the dependency with index i lies at i + 1 and a list of
// size n holds n - 1 dependencies. An index of -1 means that only the header is there.
QuestCommandResult QuestPanels::HandleDependencyControl(uint32_t id)
{
    std::vector<ScenarioDependency>& list = mLists.mDependencies;
    int& index = mLists.mDependencyIndex;
    // Runs before the id is looked at, because the arithmetic below counts on the header.
    if (list.empty())
        list.push_back(ScenarioDataLists::DependencyHeader());
    switch (id)
    {
    case 'qdpb':
        mText.StoreDependency(mLists);
        // With three dependencies the list has four entries, so going back from index 0 gives 4 -
        // 2 = 2. With the header alone it gives 1 - 2 = -1.
        index = index - 1 < 0 ? Count(list) - 2 : index - 1;
        break;
    case 'qdnb':
        mText.StoreDependency(mLists);
        ++index;
        // With three dependencies, stepping on from index 2 gives 3, whose entry would be 4 of 4,
        // so it wraps to 0.
        if (index + 1 >= Count(list))
            index = Count(list) > 1 ? 0 : -1;
        break;
    case 'qdcb':
        mText.StoreDependency(mLists);
        list.push_back(ScenarioDataLists::NewDependency());
        if (index == -1)
            index = 0;
        break;
    case 'qddb':
        // The last record takes the shown one's place.
        if (list.size() != 1 && Holds(list, index + 1))
        {
            // Overwriting and dropping the last entry does not keep the order: deleting A from A,
            // B, C leaves C, B.
            list[static_cast<size_t>(index) + 1].mQuestID_d = list.back().mQuestID_d;
            list[static_cast<size_t>(index) + 1].mTier = list.back().mTier;
            list.pop_back();
            // When the shown dependency was itself the last, the index moves to the new last one:
            // of three, deleting index 2 leaves three entries and index 1.
            if (index + 1 >= Count(list))
                index = Count(list) - 2;
            if (list.size() == 1)
                index = -1;
        }
        break;
    case 'qddt':
        mText.StoreDependency(mLists);
        mLists.CommitDependencies(*mScenario);
        mControls.SetVisible('qdpr', false);
        return QuestCommandResult::kEnd;
    default:
        return QuestCommandResult::kNotQuest;
    }
    mText.ShowDependency(mLists);
    return QuestCommandResult::kContinue;
}

QuestCommandResult QuestPanels::HandleSettingsControl(uint32_t id)
{
    const int count = static_cast<int>(kTimeResponseNames.size());
    switch (id)
    {
    case 'trlb':
    case 'trrb':
        gTimeResponseIndex = ScenarioStepSelector(gTimeResponseIndex, count, id == 'trrb');
        // Redraws only the time response, so text typed elsewhere in the panel stays.
        mText.ShowTimeResponse();
        return QuestCommandResult::kContinue;
    case 'trdb':
        // These settings have no working list; this call writes them to the scenario itself.
        mText.StoreGeneralSettings(*mScenario);
        mControls.SetVisible('gsip', false);
        return QuestCommandResult::kContinue;
    default:
        return QuestCommandResult::kNotQuest;
    }
}

QuestCommandResult QuestPanels::HandleRewardControl(uint32_t id)
{
    std::vector<ChestItem>& chests = mLists.mChestItems;
    // Points into the vector, so it must not be used after a push_back or erase, which can move
    // the items.
    ChestItem* shown = Holds(chests, mLists.mCurrentChestItem) ? &chests[static_cast<size_t>(mLists.mCurrentChestItem)]
                                                                : nullptr;
    switch (id)
    {
    case 'ritl':
    case 'ritr':
        gRewardTypeIndex = ScenarioStepSelector(gRewardTypeIndex, static_cast<int>(kRewardTypeNames.size()), id == 'ritr');
        mText.ShowRewardType();
        return QuestCommandResult::kContinue;
    case 'rica':
    case 'ricr':
    {
        // Has to come before the list changes, both because `shown` may dangle afterwards and so
        // that typed text is kept when the table is refilled.
        if (shown)
            mText.StoreChest(*shown);
        const int row = mControls.GetSelectedRow(kChestTable);
        if (id == 'rica')
            chests.push_back(ScenarioDataLists::NewChestItem());
        else if (Holds(chests, row))
            chests.erase(chests.begin() + row);
        mText.FillChestTable(mLists);
        return QuestCommandResult::kContinue;
    }
    case 'ridn':
        mText.StoreRewards(*mScenario);
        // The chest the panel shows; the selected row can name another after a rename.
        if (shown)
            mText.StoreChest(*shown);
        // Copies the working chests to the scenario, so it follows the storing of the shown chest.
        mLists.CommitChestItems(*mScenario);
        mControls.SetVisible('ripp', false);
        return QuestCommandResult::kContinue;
    default:
        return QuestCommandResult::kNotQuest;
    }
}

// Dispatches by command: 2000 carries a panel control's id, 1020 a HUD button's id, and 800 and
// 801 report a choice in the chest table. It returns true only for those last two and for handlers
// that answer kEnd; a control handled with kContinue still gives false.
bool QuestPanels::HandleCommand(int command, const void* param)
{
    uint32_t id = 0;
    // The parameter is untyped, so the id is copied out of it, and only for the two commands that
    // carry one.
    if ((command == 2000 || command == 1020) && param)
        std::memcpy(&id, param, sizeof(id));
    if (command == 2000 && param)
    {
        const QuestCommandResult result = HandleControl(id);
        if (result == QuestCommandResult::kEnd)
            return true;
        if (result == QuestCommandResult::kNotQuest)
            return false;
    }
    else if (command == 1020 && param)
    {
        if (HandleHudButton(id) == QuestCommandResult::kEnd)
            return true;
    }
    else if (command == 800 || command == 801)
    {
        const int row = mControls.GetSelectedRow(kChestTable);
        const bool selected = row >= 0 && row < Count(mLists.mChestItems);
        // The chest's id is passed as text, which PickChest turns back into a code to search by.
        PickChest(selected, selected ? QuestShowCode(mLists.mChestItems[static_cast<size_t>(row)].mChestID) : "");
        return true;
    }
    // Reached by unhandled commands and by HUD buttons that did not end the command; it acts on
    // 1020 and 1021 only.
    StepChestTable(command);
    return false;
}

// Message 2100 brings a scroll position. It counts as handled even when ScrollChestTable turns the
// position down.
bool QuestPanels::ListenToMessage(int message, const void* param)
{
    if (message != 2100 || !param)
        return false;
    int position = 0;
    std::memcpy(&position, param, sizeof(position));
    ScrollChestTable(position);
    return true;
}

// Switches the reward panel to another chest. An id that matches no chest changes nothing.
void QuestPanels::PickChest(bool hasSelection, std::string_view cellText)
{
    if (!mScenario || !hasSelection)
        return;
    std::vector<ChestItem>& chests = mLists.mChestItems;
    const uint32_t code = FourCCFromText(cellText);
    int picked = -1;
    // Stops at the first match, so of several chests with the same id the earliest is taken.
    for (size_t i = 0; i < chests.size() && picked < 0; ++i)
        if (chests[i].mChestID == code)
            picked = static_cast<int>(i);
    if (picked < 0)
        return;
    const int current = mLists.mCurrentChestItem;
    // The fields still hold the current chest's text here; showing the picked chest first would
    // overwrite it.
    if (Holds(chests, current))
        mText.StoreChestFields(chests[static_cast<size_t>(current)]);
    mText.ShowChestFields(chests[static_cast<size_t>(picked)]);
    uint32_t typedId = 0;
    if (Holds(chests, current) && mText.TypedChestId(typedId) && typedId != chests[static_cast<size_t>(current)].mChestID)
    {
        chests[static_cast<size_t>(current)].mChestID = typedId;
        // Read before the table is refilled, so that the same row can be selected again
        // afterwards.
        const int row = mControls.GetSelectedRow(kChestTable);
        mText.FillChestTable(mLists);
        mControls.SelectRow(kChestTable, row);
        return;
    }
    mText.ShowChestId(chests[static_cast<size_t>(picked)]);
    // Moved last, because the steps above need to know which chest the typed text belongs to.
    mLists.mCurrentChestItem = picked;
}

// Moves the table by one row, down for 1021 and up for 1020. The offset is 0 at the top and
// negative below it: with rows 20 high, 1021 takes it from 0 to -20 and 1020 brings it back.
void QuestPanels::StepChestTable(int command)
{
    if (mControls.GetRowCount(kChestTable) <= 0 || (command != 1020 && command != 1021))
        return;
    const int rowHeight = mControls.GetFirstRowHeight(kChestTable);
    // Negative when the table is shorter than its view; 1021 then leaves an offset of 0 alone.
    const int range = mControls.GetHeight(kChestTable) - mControls.GetHeight(kChestView);
    int offset = mControls.GetViewOffsetY(kChestView);
    if (command == 1021 && -offset <= range)
        offset -= rowHeight;
    else if (command == 1020 && offset < 0)
        offset += rowHeight;
    mControls.SetViewOffset(kChestView, 0, offset);
}

void QuestPanels::ScrollChestTable(int position)
{
    const int rows = mControls.GetRowCount(kChestTable);
    if (rows <= 0 || position < 0)
        return; // nothing to scroll, and no row count to divide by
    const int64_t range = mControls.GetHeight(kChestTable) - mControls.GetHeight(kChestView);
    // The position counts in rows and is scaled to the hidden height: with 10 rows and a range of
    // 200, position 4 gives -80. The product is taken in 64 bits so that a large position cannot
    // overflow it.
    const int64_t offset = -int64_t{position} * range / rows;
    // A position beyond the row count would pass the end of the table, so neither the view nor the
    // scroll bar moves.
    if (-offset > range)
        return;
    mControls.SetViewOffset(kChestView, 0, static_cast<int>(offset));
    mControls.SetScrollPosition(kChestScroll, position);
}
