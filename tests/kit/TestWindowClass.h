#pragma once
// A window class registered for one test, and the windows made of it. The class table is
// process-wide, so the destructor destroys the windows still alive (a test may have destroyed
// some itself) and unregisters the class: the next test can register the same name again.

#include "platform/win32/Win32Window.h"

#include <string>
#include <vector>

class TestWindowClass final
{
public:
    TestWindowClass(const char16_t* name, win32::WNDPROC procedure, win32::UINT style = 0);
    ~TestWindowClass();
    TestWindowClass(const TestWindowClass&) = delete;
    TestWindowClass& operator=(const TestWindowClass&) = delete;

    // False when the name was taken already.
    bool IsRegistered() const { return mRegistered; }
    // A hidden window of the class, or null.
    win32::HWND CreateWindow(const char16_t* title, int width, int height);

private:
    std::u16string mName;
    bool mRegistered = false;
    std::vector<win32::HWND> mWindows;
};
