#pragma once
// What the options dialog's tests share, header only: the per-user folder in the test's working
// folder, and (through the kit) putting back what applying the settings changes in the engine.

#include "source/game/PerUserFolder.h"
#include "tests/kit/ScopedGlobals.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The per-user folder (and XDG_DATA_HOME) in the working folder while it lives; both put back.
class ScopedPerUserFolder final
{
public:
    ScopedPerUserFolder() : mSavedFolder(gPerUserFolder)
    {
        const char* home = std::getenv("XDG_DATA_HOME");
        mHadDataHome = home != nullptr;
        mSavedDataHome = home ? home : "";
        setenv("XDG_DATA_HOME", std::filesystem::current_path().c_str(), 1);
        mReady = SetUpPerUserFolder();
    }
    ~ScopedPerUserFolder()
    {
        gPerUserFolder = mSavedFolder;
        if (mHadDataHome)
            setenv("XDG_DATA_HOME", mSavedDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    ScopedPerUserFolder(const ScopedPerUserFolder&) = delete;
    ScopedPerUserFolder& operator=(const ScopedPerUserFolder&) = delete;

    bool IsReady() const { return mReady; }

private:
    std::u16string mSavedFolder;
    std::string mSavedDataHome;
    bool mHadDataHome = false;
    bool mReady = false;
};
