/*
 * Hands out a heap object that lives by its reference count, from 1 at creation to deletion at 0.
 */
#include "platform/dinput/DInput.h"

#include "platform/win32/Win32System.h"

namespace dinput
{
uint32_t IDirectInput8::AddRef()
{
    return ++mReferences;
}

uint32_t IDirectInput8::Release()
{
    // Kept in a local because the member is gone after the delete.
    const uint32_t left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DirectInput8Create(win32::HINSTANCE instance, uint32_t version, IDirectInput8** outObject)
{
    if (!outObject)
        return DIERR_INVALIDPARAM;
    *outObject = nullptr;
    if (!instance || instance != win32::GetModuleHandle(nullptr))
        return DIERR_INVALIDPARAM;
    // Only an exact match passes: 0x0700 is refused as old, 0x0900 as beta.
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    *outObject = new IDirectInput8;
    return DI_OK;
}
} // namespace dinput
