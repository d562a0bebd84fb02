/*
 * Registers a window class under a kept copy of its name and records each window created from it
 * for the destructor to destroy.
 */
#include "tests/kit/TestWindowClass.h"

TestWindowClass::TestWindowClass(const char16_t* name, win32::WNDPROC procedure, win32::UINT style) : mName(name)
{
    win32::WNDCLASSEX windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = mName.c_str();
    mRegistered = win32::RegisterClassEx(&windowClass) != 0;
}

TestWindowClass::~TestWindowClass()
{
    // Windows go first: a class that still has windows cannot be unregistered.
    for (const win32::HWND window : mWindows)
    {
        if (win32::IsWindow(window))
            win32::DestroyWindow(window);
    }
    // After a failed registration the name may be someone else's class, which must stay.
    if (mRegistered)
        win32::UnregisterClass(mName.c_str(), nullptr);
}

win32::HWND TestWindowClass::CreateWindow(const char16_t* title, int width, int height)
{
    const win32::HWND window =
        win32::CreateWindowEx(0, mName.c_str(), title, 0, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    if (window != nullptr)
        mWindows.push_back(window);
    return window;
}
