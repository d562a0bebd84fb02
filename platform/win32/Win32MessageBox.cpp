/*
 * Turns the type bits into a set of buttons, a default answer and an icon, then either lets SDL
 * show the box or logs it. The default answer is worked out before that choice because both the
 * SDL box and the logged path use it.
 */
#include "platform/win32/Win32MessageBox.h"

#include "corvalib/Debug/WLog.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"

#include <vector>

namespace win32
{
namespace
{
// The first mCount entries of mIds and mLabels belong together by index; the rest are filler.
struct ButtonSet
{
    int mCount;
    int mIds[3];
    const char* mLabels[3];
    int mCancelId;  // what Escape answers
};

ButtonSet ButtonsFor(UINT type)
{
    // The low four bits hold one number, not separate flags; values without a case get a single OK
    // button.
    switch (type & 0x0F)
    {
    case MB_OKCANCEL: return {2, {IDOK, IDCANCEL, 0}, {"OK", "Cancel", nullptr}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {3, {IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}, IDABORT};
    case MB_YESNOCANCEL: return {3, {IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}, IDCANCEL};
    case MB_YESNO: return {2, {IDYES, IDNO, 0}, {"Yes", "No", nullptr}, IDNO};
    case MB_RETRYCANCEL: return {2, {IDRETRY, IDCANCEL, 0}, {"Retry", "Cancel", nullptr}, IDCANCEL};
    default: return {1, {IDOK, 0, 0}, {"OK", nullptr, nullptr}, IDOK};
    }
}

int DefaultIndex(UINT type, int count)
{
    // MB_DEFBUTTON2 (0x0100) gives index 1. An index beyond the set, such as MB_DEFBUTTON3 with
    // two buttons, falls back to the first.
    const int index = static_cast<int>((type >> 8) & 0x0F);
    return index < count ? index : 0;
}

Uint32 SdlFlagsFor(UINT type)
{
    // Compared as a whole field, since MB_ICONWARNING (0x30) contains the bit of MB_ICONERROR
    // (0x10).
    switch (type & 0xF0)
    {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}
} // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    const char* shownText = text ? text : "";
    const char* shownCaption = caption ? caption : "Error";
    const ButtonSet buttons = ButtonsFor(type);
    const int defaultId = buttons.mIds[DefaultIndex(type, buttons.mCount)];

    if (!IsHeadless())
    {
        std::vector<SDL_MessageBoxButtonData> data;
        for (int i = 0; i < buttons.mCount; ++i)
        {
            SDL_MessageBoxButtonData button{};
            button.buttonid = buttons.mIds[i];
            button.text = buttons.mLabels[i];
            if (buttons.mIds[i] == defaultId)
                button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            // One button may carry both flags, as the lone OK does.
            if (buttons.mIds[i] == buttons.mCancelId)
                button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data.push_back(button);
        }
        SDL_MessageBoxData box{};
        box.flags = SdlFlagsFor(type);
        box.window = backend::GetSdlWindow(owner);
        box.title = shownCaption;
        box.message = shownText;
        box.numbuttons = static_cast<int>(data.size());
        // Taken once the vector is complete, because growing it could move the buttons.
        box.buttons = data.data();
        int chosen = 0;
        if (SDL_ShowMessageBox(&box, &chosen) == 0)
            return chosen > 0 ? chosen : buttons.mCancelId;
    }

    LogMessage("MessageBox \"%s\": %s\n", shownCaption, shownText);
    return defaultId;
}
} // namespace win32
