#include "corvalib/Utils/WCycleUpdater.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WStdList.h"

#include <cstddef>
#include <vector>

namespace
{
// The registry exists while at least one updater does; it is built on first use so that
// updaters constructed before main (the delay manager) can register.
WStdList* cUpdateList = nullptr;
int cUserCount = 0;

// One record per run in progress, innermost first.
struct UpdaterRun
{
    std::vector<WCycleUpdater*> mSnapshot; // entries of destroyed updaters become null
    UpdaterRun* mOuter = nullptr;
    bool mTakenOver = false;               // a nested run started during this one
};
UpdaterRun* sInnermostRun = nullptr;
} // namespace

WCycleUpdater::WCycleUpdater()
{
    if (!cUpdateList)
        cUpdateList = new WStdList(sizeof(WCycleUpdater*));
    ++cUserCount;
    WCycleUpdater* self = this;
    cUpdateList->Add(&self);
}

WCycleUpdater::~WCycleUpdater()
{
    WCycleUpdater* self = this;
    if (cUpdateList)
        cUpdateList->Remove(&self);
    for (UpdaterRun* run = sInnermostRun; run; run = run->mOuter)
    {
        for (WCycleUpdater*& entry : run->mSnapshot)
        {
            if (entry == this)
                entry = nullptr;
        }
    }
    --cUserCount;
    if (cUserCount == 0)
    {
        delete cUpdateList;
        cUpdateList = nullptr;
    }
}

int WCycleUpdater::GetUpdaterCount()
{
    return cUserCount;
}

void RunCycleUpdaters()
{
    WASSERT_TEXT(cUpdateList != nullptr, "cUpdateList != NULL");
    if (!cUpdateList)
        return;
    const int runCount = cUpdateList->GetCount();
    WASSERT_TEXT(runCount == cUserCount, "cRunCount == cUserCount");

    UpdaterRun run;
    run.mSnapshot.resize(static_cast<std::size_t>(runCount));
    for (int i = 0; i < runCount; ++i)
        cUpdateList->GetAt(i, &run.mSnapshot[static_cast<std::size_t>(i)]);
    run.mOuter = sInnermostRun;
    if (run.mOuter)
        run.mOuter->mTakenOver = true;
    sInnermostRun = &run;

    // By index and re-read each time: a destroyed updater's entry turns null meanwhile. A
    // nested run (a modal loop inside an Update) has given every updater its frames, so the
    // rest of this run is dropped once it returns.
    for (std::size_t i = 0; i < run.mSnapshot.size() && !run.mTakenOver; ++i)
    {
        if (WCycleUpdater* const updater = run.mSnapshot[i])
            updater->Update();
    }

    sInnermostRun = run.mOuter;
}
