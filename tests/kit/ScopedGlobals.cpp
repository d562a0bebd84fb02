/*
 * Guards that read process-wide state when made and write it back when destroyed; some also apply
 * a value of their own in between. Those that go through gRenderState need it to point at a live
 * render state at both ends. Guards over the same state must be destroyed in reverse order, as
 * nested scopes do, or an older value is overwritten by a newer one.
 */
#include "tests/kit/ScopedGlobals.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WStringList.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Keys.h"

#include <cstdlib>
#include <cstring>

// Copies the text, since the pointer from getenv may not survive a later change of the
// environment. mWasSet tells an empty variable from an unset one.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name) : mName(name)
{
    const char* value = std::getenv(name);
    mWasSet = value != nullptr;
    mSaved = mWasSet ? value : "";
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (mWasSet)
        setenv(mName.c_str(), mSaved.c_str(), 1);
    else
        unsetenv(mName.c_str());
}

ScopedEventVariables::ScopedEventVariables()
{
    WStringList names;
    gEventVariables.GetNames(names);
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        mSaved.emplace_back(names.Get(i), gEventVariables.GetValue(names.Get(i)));
}

ScopedEventVariables::~ScopedEventVariables()
{
    // Clearing first removes variables added during the guard's life, which writing back the saved
    // ones alone would leave.
    gEventVariables.Clear();
    for (const auto& [name, value] : mSaved)
        gEventVariables.SetValue(name.c_str(), value);
}

ScopedRenderStateScale::ScopedRenderStateScale()
    : mScaling(gRenderState->GetScaling()), mScaleFactor(gRenderState->GetScaleFactor()),
      mReferenceHeight(gRenderState->GetReferenceHeight())
{
}

ScopedRenderStateScale::~ScopedRenderStateScale()
{
    gRenderState->SetScaling(mScaling);
    gRenderState->SetScaleFactor(mScaleFactor);
    gRenderState->SetReferenceHeight(mReferenceHeight);
}

ScopedSoundGroupVolumes::ScopedSoundGroupVolumes()
{
    for (int group = 0; group < WAUDIO_MAX_VOLUME_GROUPS; ++group)
        mSaved.push_back(WAudio::GetGroupVolume(group));
}

ScopedSoundGroupVolumes::~ScopedSoundGroupVolumes()
{
    for (int group = 0; group < WAUDIO_MAX_VOLUME_GROUPS; ++group)
        WAudio::SetGroupVolume(group, mSaved[static_cast<size_t>(group)]);
}

// Has no destructor of its own: the members restore themselves, in reverse order of declaration.
// mTextureBias refers to a field inside the render state, so that object must outlive the guard.
ScopedAppliedSettings::ScopedAppliedSettings()
    : mLodAdjust(gLodAdjust), mLodFactor(gLodFactor), mDetail(gModelDetailLevel),
      mTextureBias(gRenderState->mTextureLodBias)
{
}

ScopedKeyboardState::ScopedKeyboardState()
{
    win32::GetKeyboardState(mSaved);
    std::memcpy(mSavedEngineCopy, gKeyboardState, sizeof(mSavedEngineCopy));
}

ScopedKeyboardState::~ScopedKeyboardState()
{
    uint8_t now[256] = {};
    win32::GetKeyboardState(now);
    for (int key = 1; key < 256; ++key)
    {
        // The generic Shift, Control and Alt follow their left and right keys.
        if (key == win32::VK_SHIFT || key == win32::VK_CONTROL || key == win32::VK_MENU)
            continue;
        // Compares only the high bit, which means held down. A key at 0x80 now and 0x00 before is
        // released, while a difference in the low toggle bit alone is ignored.
        if (((now[key] ^ mSaved[key]) & 0x80) != 0)
            win32::backend::ApplyKeyChange(static_cast<uint8_t>(key), (mSaved[key] & 0x80) != 0);
    }
    // Comes last, so it overwrites whatever the key changes above did to the engine's copy.
    std::memcpy(gKeyboardState, mSavedEngineCopy, sizeof(mSavedEngineCopy));
}

ScopedNextWindowSurface::ScopedNextWindowSurface()
    : mSaved(std::make_unique<win32::backend::SurfaceFormat>(win32::backend::GetNextWindowSurface()))
{
}

ScopedNextWindowSurface::~ScopedNextWindowSurface()
{
    win32::backend::SetNextWindowSurface(*mSaved);
}

ScopedPointerFollowsSystem::ScopedPointerFollowsSystem(bool follows) : mSaved(win32::GetPointerFollowsSystem())
{
    win32::SetPointerFollowsSystem(follows);
}

ScopedPointerFollowsSystem::~ScopedPointerFollowsSystem()
{
    win32::SetPointerFollowsSystem(mSaved);
}

ScopedLoadCallback::ScopedLoadCallback() : mSaved(WFile::GetLoadCallback()) {}

ScopedLoadCallback::~ScopedLoadCallback()
{
    WFile::SetLoadCallback(mSaved);
}

ScopedCursorDisplayCount::ScopedCursorDisplayCount(int count) : mSaved(Current())
{
    Set(count);
}

ScopedCursorDisplayCount::~ScopedCursorDisplayCount()
{
    Set(mSaved);
}

// From a count of 0, the first call gives 1, the second returns the counter to 0, and the answer
// is 1 - 1 = 0.
int ScopedCursorDisplayCount::Current()
{
    // The counter is read only through a change, so one step each way.
    const int shown = win32::ShowCursor(true);
    win32::ShowCursor(false);
    return shown - 1;
}

// ShowCursor moves the counter by one and returns the new count, so this steps until it matches:
// from 0 to -2 it hides twice, through -1.
void ScopedCursorDisplayCount::Set(int count)
{
    for (int now = Current(); now != count;)
        now = win32::ShowCursor(now < count);
}
