/*
 * Keeps the loopback choice as one number in the shared audio state, where a frequency above 0
 * means on, and draws mixed samples from the open loopback device through the extension's render
 * function.
 */
#include "corvalib/Io/WAudioLoopback.h"

#include "corvalib/Io/WAudioLocal.h"

#include <AL/alext.h>

using waudio_local::GetState;

bool WAudioLoopback::Enable(int32_t frequency)
{
    if (frequency <= 0 || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    GetState().mLoopbackFrequency = frequency;
    return true;
}

void WAudioLoopback::Disable()
{
    GetState().mLoopbackFrequency = 0;
}

bool WAudioLoopback::IsEnabled()
{
    return GetState().mLoopbackFrequency > 0;
}

int32_t WAudioLoopback::GetFrequency()
{
    return GetState().mLoopbackFrequency;
}

bool WAudioLoopback::Render(float* out, int32_t frames)
{
    const waudio_local::State& state = GetState();
    if (!out || frames <= 0 || state.mDisabled || !state.mLoopbackOpen || !state.mDevice)
        return false;
    // Looked up once, by the first call that passes the checks above, then kept for later calls.
    static const auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!render)
        return false;
    render(state.mDevice, out, frames);
    return true;
}
