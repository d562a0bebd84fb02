#pragma once
// The input-device object of the device layer. This system opens no device through it (keyboard
// and mouse come as window messages), so the object offers only its reference count.

#include "platform/win32/Win32Types.h"

namespace dinput
{
using HRESULT = int32_t;

enum : HRESULT
{
    DI_OK = 0,
    DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047E),
    DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481),
    DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057),
};

constexpr uint32_t DIRECTINPUT_VERSION = 0x0800;

class IDirectInput8
{
public:
    IDirectInput8() = default;
    IDirectInput8(const IDirectInput8&) = delete;
    IDirectInput8& operator=(const IDirectInput8&) = delete;

    uint32_t AddRef();
    // Deletes the object when the count reaches 0; answers the count left.
    uint32_t Release();

private:
    ~IDirectInput8() = default;

    uint32_t mReferences = 1;
};

// Makes the object for version 0x0800 (the only version this layer speaks); `instance` must be
// the program's module handle. The caller owns one reference.
HRESULT DirectInput8Create(win32::HINSTANCE instance, uint32_t version, IDirectInput8** outObject);
} // namespace dinput
