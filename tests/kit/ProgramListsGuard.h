#pragma once

#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"

// Puts back the program-wide map and scenario lists as they were, deleting any made meanwhile
// (quest loading makes them).
class ProgramListsGuard
{
public:
    ProgramListsGuard() : mMaps(gMapList), mScenarios(gScenarioList) {}
    ~ProgramListsGuard()
    {
        if (gMapList != mMaps)
            delete gMapList;
        gMapList = mMaps;
        if (gScenarioList != mScenarios)
            delete gScenarioList;
        gScenarioList = mScenarios;
    }
    ProgramListsGuard(const ProgramListsGuard&) = delete;
    ProgramListsGuard& operator=(const ProgramListsGuard&) = delete;

private:
    CMapList* mMaps;
    CScenarioList* mScenarios;
};
