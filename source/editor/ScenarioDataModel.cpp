/*
 * Turns a scenario file's image into a ScenarioDataModel that owns copies of the file's lists and
 * texts. Load brings the image into memory and hands it to Read, which checks the size, then takes
 * the lists one by one through the helpers. Pointers and counts come from the file, so each range
 * is checked against the image before it is read. The first failure logs a line and ends the read,
 * and the caller's model changes only after everything has passed.
 */
#include "source/editor/ScenarioDataModel.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WSlkImage.h"

#include <span>

namespace
{
// The records of a list, or nothing (with a log line) when they leave the file.
template <typename T>
bool ReadList(const WSlkImage& file, const ScenarioList<T>& list, const char* fileName, const char* listName,
              std::span<const T>& out)
{
    if (!file.HoldsRecords(list.mRecords.Get(), list.mCount))
    {
        LogMessage("Scenario file %s refused: its %s list (%u records) leaves the file.\n", fileName, listName,
                   list.mCount);
        return false;
    }
    // The span points into the image rather than copying it, so it must not outlive the file. An
    // empty list gives an empty span whatever its pointer holds.
    out = list.mCount ? std::span<const T>(list.mRecords.Get(), list.mCount) : std::span<const T>();
    return true;
}

// A text slot's text; false (with a log line) when the slot is set but leaves the file.
bool ReadText(const WSlkImage& file, const RelPtr<const char>& slot, const char* fileName, const char* listName,
              std::string& out)
{
    // An unset slot is valid and means an empty text; only a set slot that fails the check below
    // refuses the file.
    if (slot.IsNull())
    {
        out.clear();
        return true;
    }
    if (!file.HoldsText(slot.Get()))
    {
        LogMessage("Scenario file %s refused: a text of its %s list leaves the file.\n", fileName, listName);
        return false;
    }
    // The copy runs to the terminating zero, so it has to come after the HoldsText check.
    out = slot.Get();
    return true;
}

// Builds one entry per record, in file order. On failure the list may be left partly filled, which
// does no harm because Read then drops the whole model.
bool ReadActions(const WSlkImage& file, const ScenarioList<ScenarioAction>& list, const char* fileName,
                 const char* listName, bool textMayBeInvalid, std::vector<ScenarioActionEntry>& out)
{
    std::span<const ScenarioAction> records;
    if (!ReadList(file, list, fileName, listName, records))
        return false;
    out.clear();
    out.reserve(records.size());
    for (const ScenarioAction& record : records)
    {
        ScenarioActionEntry& entry = out.emplace_back();
        entry.mFields = record.mFields;
        // The entry is already in the list with its fields, so skipping the text keeps the record
        // and its position.
        if (textMayBeInvalid && !record.mText.IsNull() && !file.HoldsText(record.mText.Get()))
            continue; // not a reference: no text
        if (!ReadText(file, record.mText, fileName, listName, entry.mText))
            return false;
    }
    return true;
}

// For lists whose file record and model record are the same type: the records are copied whole,
// with no text to look up.
template <typename T>
bool CopyList(const WSlkImage& file, const ScenarioList<T>& list, const char* fileName, const char* listName,
              std::vector<T>& out)
{
    std::span<const T> records;
    if (!ReadList(file, list, fileName, listName, records))
        return false;
    out.assign(records.begin(), records.end());
    return true;
}
} // namespace

bool ScenarioDataModel::Read(const WSlkImage& file, const char* fileName, ScenarioDataModel& out)
{
    // Has to pass before the image is viewed as a ScenarioData below, since reading the root's
    // lists from a shorter file would run past its end.
    if (!file.IsLoaded() || file.GetLength() < static_cast<int32_t>(sizeof(ScenarioData)))
    {
        LogMessage("Scenario file %s refused: it is shorter than a scenario record.\n", fileName);
        return false;
    }
    const auto& root = *static_cast<const ScenarioData*>(file.GetData());
    ScenarioDataModel model;
    model.mValues = root.mValues;
    // The chain stops at the first list that fails, so a refused file logs one reason. Only the
    // victory conditions pass true: a bad text reference there gives an empty text, while the same
    // fault in an AI action or failure condition refuses the file.
    if (!CopyList(file, root.mRequirements, fileName, "requirement", model.mRequirements) ||
        !CopyList(file, root.mDependencies, fileName, "dependency", model.mDependencies) ||
        !ReadActions(file, root.mAiActions, fileName, "ai_action", false, model.mAiActions) ||
        !ReadActions(file, root.mVictoryConditions, fileName, "victoryCondition", true, model.mVictoryConditions) ||
        !ReadActions(file, root.mFailureConditions, fileName, "failureCondition", false, model.mFailureConditions) ||
        !CopyList(file, root.mChestItems, fileName, "chestItems", model.mChestItems))
        return false;

    std::span<const AiEvent> events;
    if (!ReadList(file, root.mAiEvents, fileName, "ai_event", events))
        return false;
    for (const AiEvent& record : events)
    {
        AiEventEntry& entry = model.mAiEvents.emplace_back();
        entry.mFields = record.mFields;
        // Any nonzero stored value counts as done, so 1 and 2 both read as true.
        entry.mDone = record.mDone != 0;
        if (!ReadText(file, record.mTriggerText, fileName, "ai_event", entry.mTriggerText))
            return false;
    }

    std::span<const LootTable> tables;
    if (!ReadList(file, root.mLootTables, fileName, "loot_table", tables))
        return false;
    for (const LootTable& table : tables)
    {
        // ReadList covered only the table records themselves. Each table has its own item pointer
        // and count, which need their own check before the items are copied.
        if (!file.HoldsRecords(table.mItems.Get(), table.mItemCount))
        {
            LogMessage("Scenario file %s refused: the items of loot table %u leave the file.\n", fileName,
                       table.mLootId);
            return false;
        }
        LootTableEntry& entry = model.mLootTables.emplace_back();
        entry.mLootId = table.mLootId;
        // A table without items still gets its entry, with an empty item list.
        if (table.mItemCount > 0)
            entry.mItems.assign(table.mItems.Get(), table.mItems.Get() + table.mItemCount);
    }
    // Reached only when nothing was refused; until here the caller's model still holds its earlier
    // contents.
    out = std::move(model);
    return true;
}

bool ScenarioDataModel::Load(const char* fileName, ScenarioDataModel& out)
{
    // The image lives only until this function returns, which is why Read copies records and texts
    // instead of keeping pointers into it.
    WSlkImage file;
    // The null test comes first so that a missing name never reaches the file's Load.
    if (!fileName || !file.Load(fileName, true))
    {
        LogMessage("Scenario file %s could not be loaded.\n", fileName ? fileName : "(none)");
        return false;
    }
    return Read(file, fileName, out);
}
