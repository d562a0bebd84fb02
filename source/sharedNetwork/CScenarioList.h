#pragma once
// The scenarios (battle kinds, quests, campaigns): "battle/scenario_list.slb" with each
// scenario's data file, text namespace and kind, the campaign table "battle/campaign.slb", and a
// progress string of one digit per scenario. Lists are made where they are needed and deleted
// after use; gScenarioList holds the one the battle set-up uses while a battle loads.
// Main thread only.
//
// A file whose entries or texts do not lie inside it is refused (logged) like a missing one: the
// list then answers empty.

#include "corvalib/Io/WSlkImage.h"
#include "source/sharedNetwork/ScenarioRecords.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class CScenarioList
{
public:
    CScenarioList() = default;
    CScenarioList(const CScenarioList&) = delete;
    CScenarioList& operator=(const CScenarioList&) = delete;
    virtual ~CScenarioList();

    // Loads both files (asserting "mList" and "mCampaigns" when one fails; a list loaded before
    // is unloaded first), makes the progress string of scenario-count '0' digits and enters every
    // scenario under its identifier (a later entry replaces an earlier one with the same id).
    void Load();
    // Frees both files and the progress string and empties the map.
    void Unload();

    // The entry, or null for an identifier not in the list; asserts "mList" when not loaded.
    const ScenarioEntry* GetScenario(uint32_t id) const;
    // The scenario's data file as a relocatable data file; empty (asserting "gameInfo") for a
    // null entry, and empty when the file cannot be loaded.
    WSlkImage LoadScenarioFile(const ScenarioEntry* entry) const;
    WSlkImage LoadScenarioFile(uint32_t id) const;
    static void FreeScenarioFile(WSlkImage& file);

    // The index of the first campaign with that identifier; the campaign count when none
    // matches (0 without campaigns).
    int FindCampaignIndex(uint32_t id) const;

    // Copies at most scenario-count bytes into the progress string (nothing before Load).
    void SetProgress(const char* bytes, int length);
    // The digit at the position minus '0'; −1 without a progress string or outside
    // 0 .. scenario count − 1.
    int GetProgressDigit(int position) const;
    const std::string& GetProgress() const { return mProgress; }

    int GetScenarioCount() const;
    int GetCampaignCount() const;
    const ScenarioListFile* GetList() const { return mList; }
    const CampaignFile* GetCampaigns() const { return mCampaigns; }

private:
    ScenarioListFile* mList = nullptr;   // in mListImage; null when not loaded
    CampaignFile* mCampaigns = nullptr;  // in mCampaignImage
    std::unordered_map<uint32_t, const ScenarioEntry*> mById;
    std::string mProgress;               // '0'-'9' per scenario; empty before Load
    bool mHasProgress = false;
    WSlkImage mListImage;
    WSlkImage mCampaignImage;
};

// True when the identifier's high byte, upper-cased, is 'Q'.
bool IsQuestScenarioId(uint32_t id);
// True when the identifier's high byte is exactly 'P'.
bool IsPScenarioId(uint32_t id);

// The scenario list of the battle being set up; null otherwise.
extern CScenarioList* gScenarioList;
