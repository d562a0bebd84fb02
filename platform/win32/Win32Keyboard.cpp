/*
 * Keeps one table of key states, which the backend functions change and the query functions read.
 * The table is plain shared state without a lock.
 */
#include "platform/win32/Win32Keyboard.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Keys.h"

#include <cstring>

namespace win32
{
namespace
{
constexpr uint8_t kDownBit = 0x80;
constexpr uint8_t kToggleBit = 0x01;

uint8_t sState[256] = {};

void SetDown(uint8_t key, bool down)
{
    // Touches the down bit alone, so a lock key keeps its toggle.
    sState[key] = static_cast<uint8_t>(down ? (sState[key] | kDownBit) : (sState[key] & ~kDownBit));
}

bool IsDown(uint8_t key)
{
    return (sState[key] & kDownBit) != 0;
}
} // namespace

bool GetKeyboardState(uint8_t* outState)
{
    if (!outState)
        return false;
    std::memcpy(outState, sState, sizeof(sState));
    return true;
}

int16_t GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    const uint8_t value = sState[virtualKey];
    // 0xFF80 sets the sign bit of the 16-bit result: a held key reads -128, or -127 with its
    // toggle on.
    return static_cast<int16_t>(((value & kDownBit) ? 0xFF80 : 0) | (value & kToggleBit));
}

namespace backend
{
void ApplyKeyChange(uint8_t specificKey, bool down)
{
    // The specific key must be stored first because the generic ones are derived from it.
    // Releasing left Shift while right Shift is held thus leaves VK_SHIFT down.
    SetDown(specificKey, down);
    SetDown(VK_SHIFT, IsDown(VK_LSHIFT) || IsDown(VK_RSHIFT));
    SetDown(VK_CONTROL, IsDown(VK_LCONTROL) || IsDown(VK_RCONTROL));
    SetDown(VK_MENU, IsDown(VK_LMENU) || IsDown(VK_RMENU));
}

void SetLockToggles(bool numLock, bool capsLock)
{
    sState[VK_NUMLOCK] = static_cast<uint8_t>((sState[VK_NUMLOCK] & ~kToggleBit) | (numLock ? kToggleBit : 0));
    sState[VK_CAPITAL] = static_cast<uint8_t>((sState[VK_CAPITAL] & ~kToggleBit) | (capsLock ? kToggleBit : 0));
}
} // namespace backend
} // namespace win32
