#pragma once
// The quest panels' text: the builders that turn each stored number or code into the text a
// designer reads, and the readers that turn what a designer typed back into stored values.
//
// Shown values go through the value-to-name tables of the definitions file (IniFile::
// GetKeyForValue), typed ones through the name-to-value tables (IniFile::GetValue); a name or value
// a table lacks passes through unchanged. Builders never change a record.
//
// Showing is not always reversible: "...." reads back as 0 where -1 was shown, an event type 11
// shown through its own table reads back through another, a region code read back as a decimal
// is 0. So a control that still holds the text its builder put there keeps the stored value when
// its record is stored; only what the designer typed is read.

#include "source/editor/ScenarioDataLists.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class IniFile;
class QuestTextControls;

// Display forms.
std::string QuestShowDecimal(uint32_t value);   // signed: 2147483648 shows negative
std::string QuestShowCode(uint32_t value);      // four characters; 0 and -1 show "...."
std::string QuestShowType(uint32_t value);      // decimal below 1048576, else code
// The region codes from slot 1 up to the first 0, joined by ", ".
std::string QuestShowRegions(const uint32_t (&regions)[kScenarioRegionSlots]);
// The text cut to the builders' 1024-byte line buffer (1023 bytes), never inside a UTF-8
// character.
std::string QuestCutLine(std::string_view text);

// Read rules. Numbers read in any process locale alike; digits past 32 bits wrap.
// Unsigned: leading blanks, a sign, digits; no digits give 0 and a minus wraps.
uint32_t QuestReadUnsigned(std::string_view text);
int32_t QuestReadSigned(std::string_view text);
// "code, empty gives -1".
uint32_t QuestReadCodeOrNone(std::string_view text);
// A type of exactly four characters is a code; any other text a signed number.
uint32_t QuestReadType(std::string_view text);

// How a region list is split.
enum class QuestRegionSplit
{
    kEvent,  // at commas, blanks dropped; all eight slots stored, the rest 0
    kAction, // at blanks and commas; slots from 1, a 0 after the last when fewer than eight
};
// Reads up to eight region codes into `regions`; `itemSection` (may be empty: none) names the
// name table each item passes through.
void QuestReadRegions(std::string_view text, QuestRegionSplit split, IniFile& defines, std::string_view itemSection,
                      uint32_t (&regions)[kScenarioRegionSlots]);

class QuestText
{
public:
    QuestText(IniFile& defines, QuestTextControls& controls);

    // Panel "qrqp": the faction button, the six costs, then the shown requirement (none shown
    // when the list is empty) and its excluded factions.
    void ShowRequirement(const ScenarioDataModel& scenario, const ScenarioDataLists& lists);
    // Panel "qepr".
    void ShowAiEvent(const ScenarioDataLists& lists);
    // Panel "Qapr".
    void ShowEndCondition(const ScenarioDataLists& lists);
    // Panel "qapr".
    void ShowAiAction(const ScenarioDataLists& lists);
    // Panel "qdpr": the header's fields, then the shown dependency.
    void ShowDependency(const ScenarioDataLists& lists);
    // Panel "ripp": opens the chest list, shows the rewards and the reward type (loading
    // gRewardTypeIndex from the quest), resets the chest pane and fills the chest table.
    void ShowRewards(const ScenarioDataModel& scenario, ScenarioDataLists& lists);
    // One row per working chest, its code; the scroll range follows; no chest is shown after.
    void FillChestTable(ScenarioDataLists& lists);
    // The chest fields of the reward panel: the loot table and rewards (with the loot presets),
    // then the chest's id in "riNE".
    void ShowChest(const ChestItem& chest);
    void ShowChestFields(const ChestItem& chest);
    void ShowChestId(const ChestItem& chest);
    // Panel "gsip": loads gTimeResponseIndex from the quest.
    void ShowGeneralSettings(const ScenarioDataModel& scenario);
    // "trto", "rito", "qrxc": the selectors' names.
    void ShowTimeResponse();
    void ShowRewardType();

    // Stores read the controls of the shown record back into it; nothing without one.
    void StoreRequirement(ScenarioDataLists& lists);
    void StoreCosts(ScenarioDataModel& scenario);
    void StoreAiEvent(ScenarioDataLists& lists);   // also clears bDone
    void StoreAiAction(ScenarioDataLists& lists);
    void StoreEndCondition(ScenarioDataLists& lists);
    // The header's shared fields, then the shown dependency.
    void StoreDependency(ScenarioDataLists& lists);
    // The chest's loot table and rewards, then (StoreChest) its id from "riNE".
    void StoreChestFields(ChestItem& chest);
    void StoreChest(ChestItem& chest);
    // The code typed into "riNE"; false while it holds the shown id.
    bool TypedChestId(uint32_t& outCode) const;
    // The six rewards and the reward type (gRewardTypeIndex).
    void StoreRewards(ScenarioDataModel& scenario);
    // CP range and time limit; the time response from gTimeResponseIndex.
    void StoreGeneralSettings(ScenarioDataModel& scenario);

private:
    // An edit: the text goes in and is remembered as the builder's.
    void ShowEdit(uint32_t id, std::string_view text);
    // A label: never read back.
    void ShowLabel(uint32_t id, std::string_view text);
    // The value shown through a value-to-name table (empty section: none).
    std::string Named(std::string_view section, const std::string& text);
    // The control's text when the designer changed it (false: it still holds the builder's).
    bool Typed(uint32_t id, std::string& outText) const;
    // The typed text through a name-to-value table (empty section: none); false when untyped.
    bool TypedValue(uint32_t id, std::string_view section, std::string& outValue);

    template <typename T, typename Read>
    void Read(uint32_t id, std::string_view section, T& field, Read read);
    void ShowActionFields(const ScenarioActionEntry& entry, bool endCondition);
    void StoreActionFields(ScenarioActionEntry& entry, bool endCondition);

    IniFile& mDefines;
    QuestTextControls& mControls;
    std::map<uint32_t, std::string> mShown; // edit id -> the text its builder put there
};
