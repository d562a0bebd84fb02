#pragma once
// Writes the scenario list "battle/scenario_list.slb" (ScenarioRecords.h): a count and a
// pointer to that many 32-byte scenario entries with their texts.

#include <cstdint>
#include <string>
#include <vector>

struct ScenarioListWriterEntry
{
    uint32_t mId = 0;            // four-character code
    std::string mDataFile;       // empty: null
    std::string mTextNamespace;  // empty: null
    std::string mTitle;          // empty: null
    uint32_t mReserved16 = 0;
    uint32_t mFlags = 0;
    uint32_t mReserved24 = 0;
    int32_t mKind = 0;
};

class ScenarioListWriter
{
public:
    void AddScenario(const ScenarioListWriterEntry& entry);

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    std::vector<ScenarioListWriterEntry> mEntries;
};
