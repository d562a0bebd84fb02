#pragma once
// Once-a-frame work. Every live WCycleUpdater is in one registry, in the order of construction;
// RunCycleUpdaters (called by the application's Update) calls Update on each of them.
// Main thread only.
//
// A run works on a snapshot of the registry taken when it starts:
// - an updater constructed during a run is first called by the next run;
// - an updater destroyed during a run is not called after its destruction (by this run or by
//   any run it is nested in);
// - a run started from inside an Update (a nested frame: a modal dialog, a long load) is a
//   frame of its own and calls every updater of its snapshot once, the one whose Update is in
//   progress included (so a modal dialog opened while the network is serviced still gets its
//   replies); when it returns, the outer run stops: the updaters after the one that started it
//   had their frames in the nested runs. Each run calls each of its updaters at most once. An
//   Update that starts a nested run must not start one again when re-entered.

class WCycleUpdater
{
public:
    WCycleUpdater();
    WCycleUpdater(const WCycleUpdater&) = delete;
    WCycleUpdater& operator=(const WCycleUpdater&) = delete;
    virtual ~WCycleUpdater();

    // The per-frame work.
    virtual void Update() = 0;

    // Live updaters.
    static int GetUpdaterCount();
};

void RunCycleUpdaters();
