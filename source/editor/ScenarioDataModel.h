#pragma once
// The loaded quest scenario as the editor keeps it: the record's values, its lists as vectors and
// its texts as owned strings. A scenario data file is read into one whole (ScenarioDataModel
// Load), the quest panels edit it through the working lists (ScenarioDataLists.h) and the
// export writes it (ScenarioExport.h). Nothing points back into the file image, which is freed
// once read.

#include "source/sharedNetwork/ScenarioData.h"

class WSlkImage;

#include <cstdint>
#include <string>
#include <vector>

// An AI action or an end condition with its text (empty: none).
struct ScenarioActionEntry
{
    ScenarioActionFields mFields{};
    std::string mText;
};

struct AiEventEntry
{
    AiEventFields mFields{};
    std::string mTriggerText;  // empty: none
    bool mDone = false;
};

struct LootTableEntry
{
    uint32_t mLootId = 0;
    std::vector<LootItem> mItems;
};

struct ScenarioDataModel
{
    ScenarioDataValues mValues;
    std::vector<ScenarioRequirement> mRequirements;
    std::vector<ScenarioDependency> mDependencies;
    std::vector<ScenarioActionEntry> mAiActions;
    std::vector<AiEventEntry> mAiEvents;
    std::vector<ScenarioActionEntry> mVictoryConditions;
    std::vector<ScenarioActionEntry> mFailureConditions;
    std::vector<ChestItem> mChestItems;
    std::vector<LootTableEntry> mLootTables;  // exported, never edited

    // Reads a loaded and patched scenario data file. Refuses (false, a log line
    // naming the file and the list, `out` untouched) a file shorter than the record, a list whose
    // records do not lie wholly inside the file, and a text that does not start and end inside
    // it. A victory condition's text slot need not be a reference: one that does not designate
    // a text of the file reads as no text.
    static bool Read(const WSlkImage& file, const char* fileName, ScenarioDataModel& out);
    // Loads the relocatable data file `fileName` (searched as every data file) and reads it; the
    // file image is freed either way. False with a log line when it is missing or refused.
    static bool Load(const char* fileName, ScenarioDataModel& out);
};
