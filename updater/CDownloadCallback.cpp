/*
 * Turns a transfer's byte reports into a bar position and a speed sample, by way of gProgressBase
 * and gDlg. OnStartBinding has to run first, since the later calls reckon from the tick and base
 * it stores.
 */
#include "updater/CDownloadCallback.h"

#include "updater/CrelaydockDlg.h"
#include "updater/PatcherClock.h"
#include "updater/PatcherLog.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"

#include <algorithm>
#include <limits>

namespace
{
int32_t Kilobytes(uint64_t bytes)
{
    return static_cast<int32_t>(std::min<uint64_t>(bytes / 1024, std::numeric_limits<int32_t>::max()));
}
} // namespace

int32_t CDownloadCallback::OnStartBinding()
{
    mStartTick = PatcherTickCount();
    mProgressBase = gProgressBase.load();
    return 0;
}

int32_t CDownloadCallback::OnProgress(uint64_t progress, uint64_t progressMax)
{
    // Set from the stored base, not added up, because progress counts from the transfer's start:
    // base 1000 with reports of 300, then 700, gives 1300, then 1700.
    gProgressBase = mProgressBase + progress;
    mProgressMax = progressMax;
    if (gDlg != nullptr)
    {
        gDlg->ProgressSetPos(kIdProgress, Kilobytes(gProgressBase.load()));
    }
    if (progress != 0)
    {
        // A transfer may report within its first millisecond: count at least one.
        const uint32_t elapsedMs = std::max<uint32_t>(PatcherTickCount() - mStartTick, 1);
        const double seconds = elapsedMs / 1000.0;
        ShowSpeed(static_cast<float>(static_cast<double>(progress) / seconds / 1024.0));
        if (gSingleFileProgress.load() && gDlg != nullptr)
        {
            gDlg->ProgressSetRange(kIdProgress, 0, Kilobytes(progressMax));
        }
    }
    return 0;
}

int32_t CDownloadCallback::OnStopBinding(bool)
{
    gProgressBase = mProgressBase + mProgressMax;
    return 0;
}
