#pragma once
// Guards that put a global back as it was when the guard was made, so that tests sharing one
// process do not see what an earlier test left behind. A fixture holds one per global it (or the
// code it drives) changes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
