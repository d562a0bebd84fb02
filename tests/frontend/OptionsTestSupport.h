#pragma once
// What the options dialog's tests share, header only: the per-user folder in the test's working
// folder, and putting back what applying the settings (CGameSettings::Apply, the dialog's accept
// and cancel) changes in the engine: the level-of-detail globals, the render state's texture bias
// and the volumes of groups 0 to 2.

#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WAudio.h"
#include "source/game/PerUserFolder.h"

#include <cstdint>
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

class ScopedAppliedSettings final
{
public:
    ScopedAppliedSettings()
        : mLodAdjust(gLodAdjust), mLodFactor(gLodFactor), mDetail(gModelDetailLevel),
          mTextureBias(gRenderState ? gRenderState->mTextureLodBias : 0.0f)
    {
        for (int group = 0; group < 3; ++group)
            mVolumes[group] = WAudio::GetGroupVolume(group);
    }
    ~ScopedAppliedSettings()
    {
        gLodAdjust = mLodAdjust;
        gLodFactor = mLodFactor;
        gModelDetailLevel = mDetail;
        if (gRenderState)
            gRenderState->mTextureLodBias = mTextureBias;
        for (int group = 0; group < 3; ++group)
            WAudio::SetGroupVolume(group, mVolumes[group]);
    }
    ScopedAppliedSettings(const ScopedAppliedSettings&) = delete;
    ScopedAppliedSettings& operator=(const ScopedAppliedSettings&) = delete;

private:
    bool mLodAdjust;
    float mLodFactor;
    int mDetail;
    float mTextureBias;
    uint16_t mVolumes[3] = {};
};
