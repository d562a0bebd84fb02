#pragma once
// The upgrade list ("general/upgrades.slb"). Made where it is used (the nation's upgrade
// effects, the upgrades dialog), loaded, read and unloaded again. Main thread only.

#include "source/sharedNetwork/UpgradeEntry.h"

#include "corvalib/Io/WSlkImage.h"

#include <cstdint>

class CUpgradeList
{
public:
    CUpgradeList() = default;
    CUpgradeList(const CUpgradeList&) = delete;
    CUpgradeList& operator=(const CUpgradeList&) = delete;
    virtual ~CUpgradeList() = default;

    // Loads the file, replacing what was loaded. Logs "mList" when it cannot be loaded; a file
    // too short for its root, with a negative count, or with records or texts past its end is
    // refused the same way (logged), so the list stays empty.
    bool Load();
    void Unload();

    // The number of upgrades; 0, after logging "mList", when nothing is loaded.
    int32_t GetNumUpgrades() const;
    // Upgrade n (record n - 1) for n from 1 to the count; null otherwise (logs "mList" when
    // nothing is loaded).
    const UpgradeEntry* GetEntry(int32_t n) const;

private:
    WSlkImage mFile;                        // the loaded upgrade file
    const UpgradeListRoot* mList = nullptr; // its root; null when not loaded
};
