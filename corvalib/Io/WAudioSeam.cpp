#include "corvalib/Io/WAudioSeam.h"

// No audio system is built yet: audio is off, as after a failed start, and every call does
// nothing.

void StartAudioSystem()
{
}

void UpdateAudioSystem()
{
}

void ShutDownAudioSystem()
{
}
