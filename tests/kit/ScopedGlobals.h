#pragma once
// Guards that put a global back as it was when the guard was made, so that tests sharing one
// process do not see what an earlier test left behind. A fixture holds one per global it (or the
// code it drives) changes.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace win32::backend
{
struct SurfaceFormat;
}

// A plain global of a copyable type (gAppDone, a pointer to the current mode, a port).
template <typename T>
class ScopedGlobal final
{
public:
    explicit ScopedGlobal(T& global) : mGlobal(global), mSaved(global) {}
    ~ScopedGlobal() { mGlobal = std::move(mSaved); }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
    T& mGlobal;
    T mSaved;
};

// A setting changed through a setter that answers the value it replaces (the decoders' widths,
// WSlkSetPatchWidth and WRleSetCopyWidth): the given value while the guard lives, then the old one.
template <int (*Set)(int)>
class ScopedIntSetting final
{
public:
    explicit ScopedIntSetting(int value) : mBefore(Set(value)) {}
    ~ScopedIntSetting() { Set(mBefore); }
    ScopedIntSetting(const ScopedIntSetting&) = delete;
    ScopedIntSetting& operator=(const ScopedIntSetting&) = delete;

private:
    int mBefore;
};

// An environment variable (XDG_DATA_HOME, ...): put back, or unset again, when the guard goes.
class ScopedEnvironmentVariable final
{
public:
    explicit ScopedEnvironmentVariable(const char* name);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string mName;
    bool mWasSet;
    std::string mSaved;
};

// The event map's variables (gEventVariables): names and values.
class ScopedEventVariables final
{
public:
    ScopedEventVariables();
    ~ScopedEventVariables();
    ScopedEventVariables(const ScopedEventVariables&) = delete;
    ScopedEventVariables& operator=(const ScopedEventVariables&) = delete;

private:
    std::vector<std::pair<std::string, int32_t>> mSaved;
};

// The render state's interface scaling: on or off, factor and reference height. The logical size
// follows at the next SetScreenSize, which every new window calls.
class ScopedRenderStateScale final
{
public:
    ScopedRenderStateScale();
    ~ScopedRenderStateScale();
    ScopedRenderStateScale(const ScopedRenderStateScale&) = delete;
    ScopedRenderStateScale& operator=(const ScopedRenderStateScale&) = delete;

private:
    bool mScaling;
    float mScaleFactor;
    int mReferenceHeight;
};

// The volumes of every sound group (WAudio::SetGroupVolume), put back as they were.
class ScopedSoundGroupVolumes final
{
public:
    ScopedSoundGroupVolumes();
    ~ScopedSoundGroupVolumes();
    ScopedSoundGroupVolumes(const ScopedSoundGroupVolumes&) = delete;
    ScopedSoundGroupVolumes& operator=(const ScopedSoundGroupVolumes&) = delete;

private:
    std::vector<uint16_t> mSaved;
};

// What applying the game's settings (CGameSettings::Apply, which Load calls, and the options
// dialog's accept and cancel) changes in the engine: the level-of-detail globals, the render
// state's texture bias and interface scaling, the sound group volumes.
class ScopedAppliedSettings final
{
public:
    ScopedAppliedSettings();
    ScopedAppliedSettings(const ScopedAppliedSettings&) = delete;
    ScopedAppliedSettings& operator=(const ScopedAppliedSettings&) = delete;

private:
    ScopedRenderStateScale mScale;
    ScopedGlobal<bool> mLodAdjust;
    ScopedGlobal<float> mLodFactor;
    ScopedGlobal<int> mDetail;
    ScopedGlobal<float> mTextureBias;
    ScopedSoundGroupVolumes mVolumes;
};

// Whether the reported pointer follows the system pointer, set to `follows` for the guard's life.
class ScopedPointerFollowsSystem final
{
public:
    explicit ScopedPointerFollowsSystem(bool follows);
    ~ScopedPointerFollowsSystem();
    ScopedPointerFollowsSystem(const ScopedPointerFollowsSystem&) = delete;
    ScopedPointerFollowsSystem& operator=(const ScopedPointerFollowsSystem&) = delete;

private:
    bool mSaved;
};

// The file layer's load callback (WFile::SetLoadCallback), which every mode switch and front-end
// start sets to the audio's and nothing takes away.
class ScopedLoadCallback final
{
public:
    ScopedLoadCallback();
    ~ScopedLoadCallback();
    ScopedLoadCallback(const ScopedLoadCallback&) = delete;
    ScopedLoadCallback& operator=(const ScopedLoadCallback&) = delete;

private:
    void (*mSaved)();
};

// The system cursor's display counter (win32::ShowCursor), set to `count` for the guard's life.
class ScopedCursorDisplayCount final
{
public:
    explicit ScopedCursorDisplayCount(int count);
    ~ScopedCursorDisplayCount();
    ScopedCursorDisplayCount(const ScopedCursorDisplayCount&) = delete;
    ScopedCursorDisplayCount& operator=(const ScopedCursorDisplayCount&) = delete;

private:
    static int Current();
    static void Set(int count);
    int mSaved;
};

// The keys and mouse buttons the message queue holds down (GetKeyboardState) and the engine's
// copy of them (gKeyboardState): a test that ends with one held would change the messages of the
// next and what it reads of them.
class ScopedKeyboardState final
{
public:
    ScopedKeyboardState();
    ~ScopedKeyboardState();
    ScopedKeyboardState(const ScopedKeyboardState&) = delete;
    ScopedKeyboardState& operator=(const ScopedKeyboardState&) = delete;

private:
    uint8_t mSaved[256] = {};
    uint8_t mSavedEngineCopy[256] = {};
};

// The framebuffer the next window is made with, which a multisample format choice changes.
class ScopedNextWindowSurface final
{
public:
    ScopedNextWindowSurface();
    ~ScopedNextWindowSurface();
    ScopedNextWindowSurface(const ScopedNextWindowSurface&) = delete;
    ScopedNextWindowSurface& operator=(const ScopedNextWindowSurface&) = delete;

private:
    std::unique_ptr<win32::backend::SurfaceFormat> mSaved;
};
