#pragma once
// The progress sink of a transfer large enough to move the progress bar while it runs.
// Runs on the worker's thread inside the download.

#include "platform/urlmon/IBindStatusCallback.h"

#include <cstdint>

class CDownloadCallback final : public IBindStatusCallback
{
public:
    // Notes the start tick and the progress base (gProgressBase) of this transfer.
    int32_t OnStartBinding() override;
    // gProgressBase = base + progress; the bar's position follows in KB; the speed is shown;
    // with gSingleFileProgress the bar's range becomes the transfer's size in KB.
    int32_t OnProgress(uint64_t progress, uint64_t progressMax) override;
    // gProgressBase = base + the last maximum.
    int32_t OnStopBinding(bool succeeded) override;

private:
    uint64_t mProgressBase = 0;
    uint64_t mProgressMax = 0;
    uint32_t mStartTick = 0;
};
