/*
 * Turns quest records into text for the panels' controls and typed text back into record fields.
 * The Show methods write a control and remember the line in mShown; the Store methods later
 * compare the control with that line and change a field only when the two differ. The definitions
 * translate both ways, from value to name when showing and from name to value when storing. A
 * record must therefore be shown before it is stored, and stored before another record takes over
 * the same controls. The reward type, time response and faction labels follow global indexes
 * instead of edit fields.
 */
#include "source/editor/QuestText.h"

#include "corvalib/Utils/WStringUtils.h"
#include "source/editor/QuestTextControls.h"
#include "source/editor/ScenarioDataTables.h"
#include "source/game/IniFile.h"

#include <cstdio>

namespace
{
// Type values below this are shown as numbers, the others as four-character codes.
constexpr uint32_t kTypeCodeStart = 1048576;
constexpr size_t kLineBuffer = 1024;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Digits after optional blanks and a sign, wrapping past 32 bits.
uint32_t ReadDigits(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (IsBlank(text[at]) || text[at] == '\r' || text[at] == '\n'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    // Reading stops at the first other character: "12ab" gives 12 and text without digits gives 0.
    // Unsigned arithmetic makes the overflow well defined: "4294967297" gives 1.
    uint32_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10u + static_cast<uint32_t>(text[at] - '0');
    // "-1" gives 4294967295, which is -1 again once cast to a signed field.
    return negative ? 0u - value : value;
}

std::string Position(int index, size_t count)
{
    // Indexes start at 0 but are shown from 1: index 0 with three records reads "On 1 of 3".
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "On %d of %d", index + 1, static_cast<int>(count));
    return buffer;
}

// The end condition and AI action panels differ by the case of their ids' first letter and by
// their tables.
struct ActionPanel
{
    // Regions and text have no section below: the text is taken as it stands, and
    // StoreActionFields picks the section for regions itself.
    uint32_t mTier, mType, mAction, mCount, mRegions, mTarget, mText, mUnit, mTimer, mPosition;
    const char* mTierSection;
    const char* mTypeSection;
    const char* mActionSection;
    const char* mCountSection;
    const char* mTargetSection;
    const char* mUnitSection;
    const char* mTimerSection;
};
// The values follow the member order of ActionPanel, so a member added there needs its value at
// the same place in both tables.
constexpr ActionPanel kEndConditionPanel = {'Qaae', 'Qaue', 'Qate', 'Qace', 'Qaee', 'Qage', 'QaTe', 'Qare', 'Qawe', 'Qaox',
                                            "endCondition::Tier", "endCondition::type", "endCondition::action",
                                            "endCondition::count", "endCondition::targetID", "endCondition::unitID",
                                            "endCondition::timer"};
constexpr ActionPanel kAiActionPanel = {'qaae', 'qaue', 'qate', 'qace', 'qaee', 'qage', 'qaTe', 'qare', 'qawe', 'qaox',
                                        "ai_action::Tier", "ai_action::type", "ai_action::action", "ai_action::count",
                                        "ai_action::targetID", "ai_action::unitID", "ai_action::timer"};

// These two types take their names from a "type_BH" section instead of the usual type section.
bool IsBehaviourType(uint32_t type)
{
    return type == 11 || type == 12;
}

// The chest reward fields, in the order the panel fills them after the loot table.
struct ChestReward
{
    // The member pointer lets ShowChestFields and StoreChestFields walk one table, so a control
    // cannot be shown from one field and stored to another.
    uint32_t mId;
    const char* mSection;
    int32_t ChestItem::*mField;
};
constexpr ChestReward kChestRewards[] = {
    {'rcgi', "chestItems::ChestRewardGold", &ChestItem::mChestRewardGold},
    {'rcwi', "chestItems::ChestRewardWood", &ChestItem::mChestRewardWood},
    {'rcsi', "chestItems::ChestRewardStone", &ChestItem::mChestRewardStone},
    {'rcfi', "chestItems::ChestRewardFood", &ChestItem::mChestRewardFood},
    {'rchi', "chestItems::ChestRewardShard", &ChestItem::mChestRewardShard},
};
constexpr const char* kLootTableSection = "chestItems::chestLootTableID";

// Entry i of the ids and of the sections belongs to mReward[i], so the three orders must stay the
// same.
constexpr uint32_t kRewardIds[6] = {'rigi', 'riwi', 'risi', 'rifi', 'rfvi', 'rshi'};
constexpr const char* kRewardSections[6] = {"::rewardGold", "::rewardWood", "::rewardStone",
                                            "::rewardFood", "::rewardFavor", "::rewardShard"};
// Entry i belongs to mCost[i].
constexpr uint32_t kCostIds[6] = {'qrge', 'qrwe', 'qrse', 'qrfe', 'qrve', 'qrhe'};

// Excluded factions are listed in this order.
constexpr struct
{
    uint32_t mBit;
    const char* mName;
} kExcludedFactionRows[] = {{1, "Light"}, {16, "Machines"}, {4, "Magic"}, {2, "Nature"}, {8, "War"}};
} // namespace

std::string QuestShowDecimal(uint32_t value)
{
    // The signed cast shows 0xFFFFFFFF as "-1", which ReadDigits turns back into the same bits.
    return std::to_string(static_cast<int32_t>(value));
}

std::string QuestShowCode(uint32_t value)
{
    // Four characters and the terminator; the returned string is a copy, so the local buffer may
    // go.
    char buffer[5];
    return FourCCToString(value, buffer);
}

std::string QuestShowType(uint32_t value)
{
    // A type of 11 reads "11", while a code such as 'qaae' is far above the limit and reads as its
    // characters.
    return value < kTypeCodeStart ? QuestShowDecimal(value) : QuestShowCode(value);
}

std::string QuestShowRegions(const uint32_t (&regions)[kScenarioRegionSlots])
{
    std::string text;
    for (uint32_t region : regions)
    {
        // The first 0 ends the list, so slots behind it are not shown even when they hold
        // something.
        if (region == 0)
            break;
        if (!text.empty())
            text += ", ";
        text += QuestShowCode(region);
    }
    return text;
}

std::string QuestCutLine(std::string_view text)
{
    if (text.size() < kLineBuffer)
        return std::string(text);
    // text[length] is the first byte to be dropped. With a two-byte character at 1022 and 1023,
    // the loop steps from 1023 to 1022, finds the lead byte and stops, so 1022 bytes stay and the
    // whole character goes.
    size_t length = kLineBuffer - 1;
    // Back off continuation bytes so that no character is split.
    while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
        --length;
    return std::string(text.substr(0, length));
}

uint32_t QuestReadUnsigned(std::string_view text)
{
    return ReadDigits(text);
}

int32_t QuestReadSigned(std::string_view text)
{
    return static_cast<int32_t>(ReadDigits(text));
}

uint32_t QuestReadCodeOrNone(std::string_view text)
{
    // An emptied box means no quest, stored as all bits set and not as 0.
    return text.empty() ? 0xFFFFFFFFu : FourCCFromText(text);
}

uint32_t QuestReadType(std::string_view text)
{
    // Exactly four characters are read as a code, even when they are digits; any other length is
    // read as a number. So "11" gives the number 11.
    return text.size() == 4 ? FourCCFromText(text) : static_cast<uint32_t>(QuestReadSigned(text));
}

void QuestReadRegions(std::string_view text, QuestRegionSplit split, IniFile& defines, std::string_view itemSection,
                      uint32_t (&regions)[kScenarioRegionSlots])
{
    // Event lists split at commas only and drop blanks inside an item; action lists split at
    // blanks too. "ab 1,cd02" gives "ab1" and "cd02" for an event, but "ab", "1" and "cd02" for an
    // action.
    const bool event = split == QuestRegionSplit::kEvent;
    int count = 0;
    std::string item;
    const auto take = [&] {
        // Empty items are skipped, so the ", " that QuestShowRegions writes adds no region, and
        // items beyond the last slot are dropped.
        if (!item.empty() && count < kScenarioRegionSlots)
        {
            // A region name is replaced by its value from the section; an item the section does
            // not list is taken as the code itself.
            const std::string value = itemSection.empty() ? item : defines.GetValue(itemSection, item);
            regions[count++] = FourCCFromText(value.empty() ? item : value);
        }
        item.clear();
    };
    for (char c : text)
    {
        if (c == ',' || (!event && IsBlank(c)))
            take();
        else if (!(event && IsBlank(c)))
            item += c;
    }
    // The last item has no comma behind it, so it is taken here.
    take();
    if (event)
    {
        // An event gets every unused slot cleared. An action gets just one 0 as end mark, so slots
        // behind it keep their old contents, and a full list has no end mark at all.
        for (int i = count; i < kScenarioRegionSlots; ++i)
            regions[i] = 0;
    }
    else if (count < kScenarioRegionSlots)
    {
        regions[count] = 0;
    }
}

QuestText::QuestText(IniFile& defines, QuestTextControls& controls) : mDefines(defines), mControls(controls) {}

void QuestText::ShowEdit(uint32_t id, std::string_view text)
{
    // The cut line is what gets remembered. Remembering the full text would make a long line look
    // typed when nobody touched it.
    std::string line = QuestCutLine(text);
    mControls.SetText(id, line);
    mShown[id] = std::move(line);
}

void QuestText::ShowLabel(uint32_t id, std::string_view text)
{
    // Labels are not remembered in mShown, since they are not read back as input.
    mControls.SetText(id, QuestCutLine(text));
}

std::string QuestText::Named(std::string_view section, const std::string& text)
{
    // The reverse of the lookup in TypedValue; an empty section means the field has no names and
    // shows its plain value.
    return section.empty() ? text : mDefines.GetKeyForValue(section, text);
}

bool QuestText::Typed(uint32_t id, std::string& outText) const
{
    // outText is filled even when the result is false. A control that was not shown before counts
    // as typed.
    outText = mControls.GetText(id);
    const auto shown = mShown.find(id);
    return shown == mShown.end() || shown->second != outText;
}

bool QuestText::TypedValue(uint32_t id, std::string_view section, std::string& outValue)
{
    std::string text;
    if (!Typed(id, text))
        return false;
    // If a section lists a name with value 3, typing the name gives "3"; typing 7 with no such
    // name gives "7", because the text stands in for a missing value. An emptied box gives an
    // empty value and still returns true.
    outValue = section.empty() ? text : mDefines.GetValue(section, text);
    if (outValue.empty())
        outValue = text;
    return true;
}

template <typename T, typename ReadRule>
void QuestText::Read(uint32_t id, std::string_view section, T& field, ReadRule read)
{
    std::string value;
    // An untouched control leaves the field alone, so its value does not have to survive the way
    // through name and text. The rule `read` decides how typed text becomes a number or a code.
    if (TypedValue(id, section, value))
        field = static_cast<T>(read(value));
}

void QuestText::ShowRequirement(const ScenarioDataModel& scenario, const ScenarioDataLists& lists)
{
    // Cleared before the index check, so that the factions of an earlier requirement do not stay
    // listed when none is shown now.
    mControls.ClearList('qcxl');
    ShowLabel('qrxc', ScenarioTableName(kFactionNames, gFactionIndex));
    // The costs belong to the quest and not to one requirement, so they are shown even when the
    // requirement list is empty.
    for (int i = 0; i < 6; ++i)
        ShowEdit(kCostIds[i], QuestShowDecimal(scenario.mValues.mCost[i]));
    const int index = lists.mRequirementIndex;
    if (index < 0 || static_cast<size_t>(index) >= lists.mRequirements.size())
        return;
    const ScenarioRequirement& r = lists.mRequirements[static_cast<size_t>(index)];
    ShowEdit('qcpe', Named("requirement::playerCPReq", QuestShowDecimal(r.mPlayerCPReq)));
    ShowEdit('qcqe', Named("requirement::questID", QuestShowCode(static_cast<uint32_t>(r.mQuestID))));
    ShowEdit('qcte', Named("requirement::tier", QuestShowDecimal(static_cast<uint32_t>(r.mTier))));
    ShowEdit('qcfe', Named("requirement::reqFactionID", QuestShowDecimal(r.mReqFactionID)));
    ShowEdit('qc1e', Named("requirement::tier1", QuestShowDecimal(static_cast<uint32_t>(r.mReqTier1))));
    ShowEdit('qc2e', Named("requirement::tier2", QuestShowDecimal(static_cast<uint32_t>(r.mReqTier2))));
    ShowLabel('qrxy', Position(index, lists.mRequirements.size()));
    // The field is a bit mask: 17 is 1 + 16 and lists "Light" and "Machines".
    for (const auto& faction : kExcludedFactionRows)
        if (r.mExcFactionID & faction.mBit)
            mControls.AddListRow('qcxl', faction.mName);
}

void QuestText::ShowAiEvent(const ScenarioDataLists& lists)
{
    const int index = lists.mAiEventIndex;
    if (index < 0 || static_cast<size_t>(index) >= lists.mAiEvents.size())
    {
        // Only the label changes; the edit fields keep their text, and StoreAiEvent ignores them
        // while there is no event.
        ShowLabel('qeXY', "No Events!");
        return;
    }
    const AiEventEntry& event = lists.mAiEvents[static_cast<size_t>(index)];
    const AiEventFields& f = event.mFields;
    ShowLabel('qeXY', Position(index, lists.mAiEvents.size()));
    ShowEdit('qeae', Named("ai_event::eventAction", QuestShowDecimal(f.mEventAction)));
    ShowEdit('QEee', Named("ai_event::eventID", QuestShowDecimal(f.mEventID)));
    ShowEdit('qere', Named("ai_event::eventRegionId", QuestShowCode(f.mEventRegionID)));
    ShowEdit('qeee', Named("ai_event::eventTier", QuestShowDecimal(f.mEventTier)));
    ShowEdit('qece', Named("ai_event::eventUnitID", QuestShowCode(f.mEventUnitID)));
    ShowEdit('QeCe', Named("ai_event::triggerCount", QuestShowDecimal(f.mCount)));
    ShowEdit('Qete', Named("ai_event::triggerTarget_ID", QuestShowCode(f.mTargetID)));
    ShowEdit('qETE', Named("ai_event::triggerText", event.mTriggerText));
    ShowEdit('QETE', Named("ai_event::triggerTier", QuestShowDecimal(f.mTier)));
    ShowEdit('QetE', Named("ai_event::triggerTimer", QuestShowDecimal(f.mTimer)));
    // The section depends on the type the event has now; StoreAiEvent chooses by the same test, so
    // a shown name is looked up where it came from.
    ShowEdit('QeTe', Named(IsBehaviourType(f.mType) ? "ai_event::type_BH" : "ai_event::type", QuestShowCode(f.mType)));
    ShowEdit('Qeue', Named("ai_event::triggerUnit_ID", QuestShowCode(f.mUnitID)));
    ShowEdit('Qere', QuestShowRegions(f.mRegion));
}

void QuestText::ShowActionFields(const ScenarioActionEntry& entry, bool endCondition)
{
    // One routine serves both panels; the flag picks the ids and sections, and StoreActionFields
    // must be called with the same flag.
    const ActionPanel& p = endCondition ? kEndConditionPanel : kAiActionPanel;
    const ScenarioActionFields& f = entry.mFields;
    ShowEdit(p.mTier, Named(p.mTierSection, QuestShowDecimal(f.mTier)));
    ShowEdit(p.mType, Named(p.mTypeSection, QuestShowType(f.mType)));
    ShowEdit(p.mAction, Named(p.mActionSection, QuestShowDecimal(f.mAction)));
    ShowEdit(p.mCount, Named(p.mCountSection, QuestShowDecimal(f.mCount)));
    ShowEdit(p.mRegions, QuestShowRegions(f.mRegion));
    ShowEdit(p.mTarget, Named(p.mTargetSection, QuestShowCode(f.mTargetID)));
    ShowEdit(p.mText, entry.mText);
    ShowEdit(p.mUnit, Named(p.mUnitSection, QuestShowCode(f.mUnitID)));
    ShowEdit(p.mTimer, Named(p.mTimerSection, QuestShowDecimal(f.mTimer)));
}

void QuestText::ShowEndCondition(const ScenarioDataLists& lists)
{
    const int index = lists.mEndConditionIndex;
    if (index < 0 || static_cast<size_t>(index) >= lists.mEndConditions.size())
    {
        // ShowEdit also remembers the empty text, so these boxes do not count as typed afterwards.
        for (uint32_t id : {'Qaae', 'Qate', 'Qace', 'Qaee', 'Qage', 'QaTe', 'Qare', 'Qawe', 'Qaue'})
            ShowEdit(id, "");
        ShowLabel('Qaox', "No end conditions!");
        // With no condition the kind label reads the same as for a failure condition.
        ShowLabel('QCTT', kEndConditionKindNames[1]);
        return;
    }
    const WorkingEndCondition& condition = lists.mEndConditions[static_cast<size_t>(index)];
    ShowActionFields(condition.mCondition, true);
    ShowLabel('Qaox', Position(index, lists.mEndConditions.size()));
    ShowLabel('QCTT', kEndConditionKindNames[condition.mIsFailure ? 1 : 0]);
}

void QuestText::ShowAiAction(const ScenarioDataLists& lists)
{
    const int index = lists.mAiActionIndex;
    if (index < 0 || static_cast<size_t>(index) >= lists.mAiActions.size())
    {
        // The type box keeps its text.
        for (uint32_t id : {'qaae', 'qate', 'qace', 'qaee', 'qage', 'qaTe', 'qare', 'qawe'})
            ShowEdit(id, "");
        ShowLabel('qaox', "No end conditions!");
        return;
    }
    ShowActionFields(lists.mAiActions[static_cast<size_t>(index)], false);
    ShowLabel('qaox', Position(index, lists.mAiActions.size()));
}

void QuestText::ShowDependency(const ScenarioDataLists& lists)
{
    if (lists.mDependencies.empty())
        return;
    // Entry 0 is a header with the requirements common to the list; the real dependencies start at
    // entry 1.
    const ScenarioDependency& header = lists.mDependencies[0];
    ShowEdit('qdce', Named("dependency::playerCPReq", QuestShowDecimal(header.mPlayerCPReq)));
    ShowEdit('qdoe', Named("dependency::ReqTier#", QuestShowDecimal(static_cast<uint32_t>(header.mReqTier1))));
    ShowEdit('qdwe', Named("dependency::ReqTier#", QuestShowDecimal(static_cast<uint32_t>(header.mReqTier2))));
    const int index = lists.mDependencyIndex;
    // Dependency i sits at entry i + 1. With three entries there are two dependencies: index 1
    // shows entry 2 as "On 2 of 2", and index 2 is out of range.
    if (index < 0 || static_cast<size_t>(index) + 1 >= lists.mDependencies.size())
    {
        ShowEdit('qdqe', "");
        ShowEdit('qdte', "");
        ShowLabel('qdxt', "No Dependencies");
        return;
    }
    const ScenarioDependency& d = lists.mDependencies[static_cast<size_t>(index) + 1];
    ShowEdit('qdqe', Named("dependency::questID_d", QuestShowCode(static_cast<uint32_t>(d.mQuestID_d))));
    ShowEdit('qdte', Named("dependency::tier", QuestShowDecimal(static_cast<uint32_t>(d.mTier))));
    ShowLabel('qdxt', Position(index, lists.mDependencies.size() - 1));
}

void QuestText::ShowRewards(const ScenarioDataModel& scenario, ScenarioDataLists& lists)
{
    // The working chest list must be opened first, because FillChestTable below builds its rows
    // from it.
    lists.OpenChestItems(scenario);
    for (int i = 0; i < 6; ++i)
        ShowEdit(kRewardIds[i], Named(kRewardSections[i], QuestShowDecimal(static_cast<uint32_t>(scenario.mValues.mReward[i]))));
    // The global index carries the choice while the panel is open; StoreRewards writes it back, so
    // it must be set here from the quest.
    gRewardTypeIndex = scenario.mValues.mRewardType;
    ShowRewardType();
    ShowLabel('alls', "");
    ShowLabel('alhs', "");
    mControls.SetScroll('scon', 0, 0);
    FillChestTable(lists);
}

void QuestText::FillChestTable(ScenarioDataLists& lists)
{
    // Rows are added in list order, so a table row number is also an index into mChestItems.
    std::vector<std::string> rows;
    rows.reserve(lists.mChestItems.size());
    for (const ChestItem& chest : lists.mChestItems)
        rows.push_back(QuestShowCode(chest.mChestID));
    mControls.SetTableRows('rict', rows);
    mControls.SetScroll('scon', 0, static_cast<int>(rows.size()));
    // The refilled table has no row picked, so the current chest is reset with it and no old index
    // outlives the list it pointed into.
    lists.mCurrentChestItem = -1;
}

void QuestText::ShowChest(const ChestItem& chest)
{
    ShowChestFields(chest);
    ShowChestId(chest);
}

void QuestText::ShowChestId(const ChestItem& chest)
{
    ShowEdit('riNE', QuestShowCode(chest.mChestID));
}

void QuestText::ShowChestFields(const ChestItem& chest)
{
    ShowEdit('rcvi', Named(kLootTableSection, QuestShowCode(chest.mChestLootTableID)));
    // Read back from the control to get the loot table's name as it is shown, which the preset
    // names below are built from.
    const std::string lootText = mControls.GetText('rcvi');
    for (const ChestReward& reward : kChestRewards)
    {
        const int32_t value = chest.*reward.mField;
        ShowEdit(reward.mId, Named(reward.mSection, QuestShowDecimal(static_cast<uint32_t>(value))));
        // A 0 is skipped because a preset that is not listed also reads as 0 and would seem to
        // match. A name of four characters or fewer leaves nothing to put behind "LOOT".
        if (value == 0 || lootText.size() <= 4)
            continue;
        // A loot preset: "LOOT" in place of the loot table name's first four characters, when
        // the preset's value is exactly this one.
        const std::string preset = "LOOT" + lootText.substr(4);
        // For a loot table shown as "ABCDx" the preset is "LOOTx"; if its value is 50 and the
        // field holds 50, the box shows "LOOTx". The second ShowEdit also replaces the remembered
        // text, so the preset name does not count as typed.
        if (QuestReadSigned(mDefines.GetValue(reward.mSection, preset)) == value)
            ShowEdit(reward.mId, preset);
    }
}

void QuestText::ShowGeneralSettings(const ScenarioDataModel& scenario)
{
    ShowEdit('mcpi', QuestShowDecimal(scenario.mValues.mPlayerCPmin));
    ShowEdit('xcpi', QuestShowDecimal(scenario.mValues.mPlayerCPmax));
    ShowEdit('tlip', QuestShowDecimal(static_cast<uint32_t>(scenario.mValues.mTimeLimit)));
    // As with the reward type, the global index holds the choice until StoreGeneralSettings writes
    // it back.
    gTimeResponseIndex = scenario.mValues.mTimeResponse;
    ShowTimeResponse();
}

void QuestText::ShowTimeResponse()
{
    ShowLabel('trto', ScenarioTableName(kTimeResponseNames, gTimeResponseIndex));
}

void QuestText::ShowRewardType()
{
    ShowLabel('rito', ScenarioTableName(kRewardTypeNames, gRewardTypeIndex));
}

void QuestText::StoreRequirement(ScenarioDataLists& lists)
{
    const int index = lists.mRequirementIndex;
    if (index < 0 || static_cast<size_t>(index) >= lists.mRequirements.size())
        return;
    ScenarioRequirement& r = lists.mRequirements[static_cast<size_t>(index)];
    // The excluded factions are not stored here, since they are shown as a list and have no edit
    // field.
    Read('qcpe', "requirement::playerCPReq", r.mPlayerCPReq, QuestReadUnsigned);
    Read('qcqe', "requirement::questID", r.mQuestID, QuestReadCodeOrNone);
    Read('qcte', "requirement::tier", r.mTier, QuestReadUnsigned);
    Read('qcfe', "requirement::reqFactionID", r.mReqFactionID, QuestReadUnsigned);
    Read('qc1e', "requirement::tier1", r.mReqTier1, QuestReadUnsigned);
    Read('qc2e', "requirement::tier2", r.mReqTier2, QuestReadUnsigned);
}

void QuestText::StoreCosts(ScenarioDataModel& scenario)
{
    // Costs go straight into the quest's values and not into a working list.
    for (int i = 0; i < 6; ++i)
        Read(kCostIds[i], "", scenario.mValues.mCost[i], QuestReadUnsigned);
}

void QuestText::StoreAiEvent(ScenarioDataLists& lists)
{
    const int index = lists.mAiEventIndex;
    if (index < 0 || static_cast<size_t>(index) >= lists.mAiEvents.size())
        return;
    AiEventEntry& event = lists.mAiEvents[static_cast<size_t>(index)];
    AiEventFields& f = event.mFields;
    Read('QEee', "ai_event::eventID", f.mEventID, QuestReadUnsigned);
    Read('qece', "ai_event::eventUnitID", f.mEventUnitID, FourCCFromText);
    Read('qere', "ai_event::eventRegionID", f.mEventRegionID, QuestReadUnsigned);
    Read('qeae', "ai_event::eventAction", f.mEventAction, QuestReadUnsigned);
    Read('qeee', "ai_event::eventTier", f.mEventTier, QuestReadUnsigned);
    Read('Qeue', "ai_event::triggerUnit_ID", f.mUnitID, FourCCFromText);
    Read('Qete', "ai_event::triggerTarget_ID", f.mTargetID, FourCCFromText);
    std::string regions;
    // Regions fill an array, so they skip Read; an untouched box keeps the slots as they are.
    if (Typed('Qere', regions))
        QuestReadRegions(regions, QuestRegionSplit::kEvent, mDefines, "", f.mRegion);
    // The section is chosen by the old type, before the typed one replaces it, because the text in
    // the box was shown under the old type.
    Read('QeTe', IsBehaviourType(f.mType) ? "ai_event::type_BH" : "ai_event::type", f.mType, FourCCFromText);
    Read('QetE', "ai_event::triggerTimer", f.mTimer, QuestReadUnsigned);
    Read('QeCe', "ai_event::triggerCount", f.mCount, QuestReadUnsigned);
    Read('QETE', "ai_event::triggerTier", f.mTier, QuestReadUnsigned);
    std::string text;
    if (TypedValue('qETE', "ai_event::triggerText", text))
        event.mTriggerText = text;
    // Set on each store, even when nothing was typed.
    event.mDone = false;
}

void QuestText::StoreActionFields(ScenarioActionEntry& entry, bool endCondition)
{
    const ActionPanel& p = endCondition ? kEndConditionPanel : kAiActionPanel;
    ScenarioActionFields& f = entry.mFields;
    Read(p.mAction, p.mActionSection, f.mAction, QuestReadSigned);
    Read(p.mUnit, p.mUnitSection, f.mUnitID, FourCCFromText);
    Read(p.mTarget, p.mTargetSection, f.mTargetID, FourCCFromText);
    std::string regions;
    // Only the AI action panel accepts region names here; an end condition's items are taken as
    // plain codes.
    if (Typed(p.mRegions, regions))
        QuestReadRegions(regions, QuestRegionSplit::kAction, mDefines, endCondition ? "" : "ai_action::region#",
                         f.mRegion);
    // Chosen before the next line changes the type. End conditions keep their one type section
    // whatever the type is.
    const char* typeSection = !endCondition && IsBehaviourType(f.mType) ? "ai_action::type_BH" : p.mTypeSection;
    Read(p.mType, typeSection, f.mType, QuestReadType);
    Read(p.mTimer, p.mTimerSection, f.mTimer, QuestReadSigned);
    Read(p.mCount, p.mCountSection, f.mCount, QuestReadSigned);
    Read(p.mTier, p.mTierSection, f.mTier, QuestReadSigned);
    std::string text;
    // Stored word for word, without a lookup, just as ShowActionFields shows it.
    if (Typed(p.mText, text))
        entry.mText = text;
}

void QuestText::StoreAiAction(ScenarioDataLists& lists)
{
    const int index = lists.mAiActionIndex;
    if (index >= 0 && static_cast<size_t>(index) < lists.mAiActions.size())
        StoreActionFields(lists.mAiActions[static_cast<size_t>(index)], false);
}

void QuestText::StoreEndCondition(ScenarioDataLists& lists)
{
    // With no current condition there is no record to write to, so the boxes are ignored.
    const int index = lists.mEndConditionIndex;
    if (index >= 0 && static_cast<size_t>(index) < lists.mEndConditions.size())
        StoreActionFields(lists.mEndConditions[static_cast<size_t>(index)].mCondition, true);
}

void QuestText::StoreDependency(ScenarioDataLists& lists)
{
    if (lists.mDependencies.empty())
        return;
    // The header is stored even when no dependency follows it, since its three boxes are shown
    // then too.
    ScenarioDependency& header = lists.mDependencies[0];
    Read('qdce', "dependency::playerCPReq", header.mPlayerCPReq, QuestReadSigned);
    Read('qdoe', "dependency::ReqTier#", header.mReqTier1, QuestReadSigned);
    Read('qdwe', "dependency::ReqTier#", header.mReqTier2, QuestReadSigned);
    const int index = lists.mDependencyIndex;
    if (index < 0 || static_cast<size_t>(index) + 1 >= lists.mDependencies.size())
        return;
    ScenarioDependency& d = lists.mDependencies[static_cast<size_t>(index) + 1];
    Read('qdqe', "dependency::questID_d", d.mQuestID_d, FourCCFromText);
    Read('qdte', "dependency::tier", d.mTier, QuestReadSigned);
}

void QuestText::StoreChestFields(ChestItem& chest)
{
    // Presets need no special case below: a typed "LOOT" name is looked up in the reward's own
    // section like any other name.
    Read('rcvi', kLootTableSection, chest.mChestLootTableID, FourCCFromText);
    for (const ChestReward& reward : kChestRewards)
        Read(reward.mId, reward.mSection, chest.*reward.mField, QuestReadSigned);
}

void QuestText::StoreChest(ChestItem& chest)
{
    StoreChestFields(chest);
    // An untouched id box leaves mChestID as it is.
    TypedChestId(chest.mChestID);
}

bool QuestText::TypedChestId(uint32_t& outCode) const
{
    std::string text;
    // outCode is written only when the result is true, so the caller can pass a field that already
    // holds a value.
    if (!Typed('riNE', text))
        return false;
    outCode = FourCCFromText(text);
    return true;
}

void QuestText::StoreRewards(ScenarioDataModel& scenario)
{
    for (int i = 0; i < 6; ++i)
        Read(kRewardIds[i], kRewardSections[i], scenario.mValues.mReward[i], QuestReadSigned);
    // Written without a check for typing, so ShowRewards must have set the index for this quest
    // first. The field holds 16 bits.
    scenario.mValues.mRewardType = static_cast<uint16_t>(gRewardTypeIndex);
}

void QuestText::StoreGeneralSettings(ScenarioDataModel& scenario)
{
    Read('mcpi', "", scenario.mValues.mPlayerCPmin, QuestReadUnsigned);
    Read('xcpi', "", scenario.mValues.mPlayerCPmax, QuestReadUnsigned);
    Read('tlip', "", scenario.mValues.mTimeLimit, QuestReadSigned);
    // Likewise taken from the global index each time, which ShowGeneralSettings sets from the
    // quest.
    scenario.mValues.mTimeResponse = static_cast<int16_t>(gTimeResponseIndex);
}
