/*
 * Gives clipboard text Win32's open, use, close order over one of two stores: SDL's clipboard or a
 * string of this process. UsesSystem picks the store anew on each access, and sOpen guards both
 * reading and writing. GetClipboardData copies the text into sHandedOut, whose buffer the caller
 * reads until CloseClipboard clears it.
 */
#include "platform/win32/Win32Clipboard.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Text.h"

#include <string>

namespace win32
{
namespace
{
bool sOpen = false;
std::u16string sLocalText;    // the clipboard of this process (headless, or before video)
bool sLocalHasText = false;
std::u16string sHandedOut;    // what GetClipboardData answered, kept until CloseClipboard

bool UsesSystem()
{
    return backend::IsVideoStarted() && !IsHeadless();
}
} // namespace

bool OpenClipboard(HWND /*owner*/)
{
    if (sOpen)
        return false;
    sOpen = true;
    return true;
}

bool CloseClipboard()
{
    if (!sOpen)
        return false;
    sOpen = false;
    sHandedOut.clear();
    return true;
}

bool EmptyClipboard()
{
    if (!sOpen)
        return false;
    if (UsesSystem())
        return SDL_SetClipboardText("") == 0;
    sLocalText.clear();
    sLocalHasText = false;
    return true;
}

const char16_t* GetClipboardData(UINT format)
{
    if (!sOpen || format != CF_UNICODETEXT)
        return nullptr;
    if (UsesSystem())
    {
        if (SDL_HasClipboardText() != SDL_TRUE)
            return nullptr;
        char* text = SDL_GetClipboardText();
        if (text == nullptr)
            return nullptr;
        // The converted copy stays in sHandedOut because SDL's own buffer is the caller's to free,
        // which happens right after.
        sHandedOut = Utf8ToUtf16(text);
        SDL_free(text);
        return sHandedOut.c_str();
    }
    if (!sLocalHasText)
        return nullptr;
    sHandedOut = sLocalText;
    return sHandedOut.c_str();
}

bool SetClipboardData(UINT format, const char16_t* text)
{
    if (!sOpen || format != CF_UNICODETEXT)
        return false;
    const std::u16string copy = text != nullptr ? std::u16string(text) : std::u16string();
    if (UsesSystem())
        return SDL_SetClipboardText(Utf16ToUtf8(copy).c_str()) == 0;
    sLocalText = copy;
    // Empty text counts as no text, so setting null or an empty string makes a later
    // GetClipboardData answer null.
    sLocalHasText = !copy.empty();
    return true;
}
} // namespace win32
