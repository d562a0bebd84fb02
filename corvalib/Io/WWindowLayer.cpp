/*
 * Owns a single window and its OpenGL context as file-level state, and turns window messages into
 * input events and frames into calls on the application. SetupWindow goes through CreateGLWindow,
 * which registers the class, switches the display mode if asked, then makes window, device
 * context, pixel format and GL context in that order, since each needs the one before;
 * KillGLWindow undoes them. RunFrame draws first and then empties the message queue, so WndProc
 * runs inside DispatchMessage and posts to gInputHandler before the application processes its
 * events. A multisample format can only be looked up with a context already current, so wanting
 * one means building the window twice.
 */
#include "corvalib/Io/WWindowLayer.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Utils/WStringUtils.h"
#include "platform/wgl/WglContext.h"
#include "platform/wgl/WglExtensions.h"
#include "platform/wgl/WglPixelFormat.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32CursorShapes.h"
#include "platform/win32/Win32Display.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

using namespace win32;

// CreateGLWindow stores the module handle here and GetAdapterMonitorRect stores the description.
// KillGLWindow needs the handle to unregister the class, and clears it only afterwards.
WWindowInfo gWindowInfo;
WApplication* gWindowApp = nullptr;
bool gAppDone = false;

namespace
{
constexpr const char16_t* kClassName = u"OpenGL";
constexpr uint16_t kIconResource = 145;
constexpr uint16_t kCursorResource = 131;
#ifndef GL_MULTISAMPLE
// Windows GL headers that stop at OpenGL 1.1 lack this token, so it is defined here when the
// header has not done so.
constexpr GLenum GL_MULTISAMPLE = 0x809D;
#endif

// The window, device context and render context handles are null while their objects do not exist.
// KillGLWindow tests and clears each one, so it can be called from a creation that stopped
// halfway.
HWND sWindow = nullptr;
HDC sDeviceContext = nullptr;
wgl::HGLRC sRenderContext = nullptr;
bool sFullscreen = false;        // the display mode switch succeeded
bool sClassRegistered = false;
bool sMultisample = false;       // kept across window re-creation, like the format
int sMultisampleFormat = 0;
bool sForeground = false;        // the window was active at the last frame
// The request handed to ChoosePixelFormat, kept between windows. Only its colour depth is set anew
// for each window.
wgl::PIXELFORMATDESCRIPTOR sPixelFormat;
bool sPixelFormatFilled = false;
// Control presses counted by WM_KEYDOWN and by WM_SYSKEYDOWN; each picks the keyboard's player.
int sKeyDownControlCount = 0;
int sSysKeyDownControlCount = 0;

// Needs a current context. glGetString gives null without one, and the empty string returned then
// lets callers compare or print the result without a test.
const char* GlText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

void ErrorBox(const char* text)
{
    MessageBox(nullptr, text, "ERROR", MB_OK | MB_ICONWARNING);
}

void ShutdownErrorBox(const char* text)
{
    MessageBox(nullptr, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
}

// The window system's extension string for the current device context, when there is one.
const char* WindowSystemExtensions()
{
    // wglGetProcAddress finds extension functions only while a context is current. Without one, or
    // when the driver lacks the function, the result is null and callers must test for it.
    const auto getString =
        reinterpret_cast<wgl::PFNWGLGETEXTENSIONSSTRINGARBPROC>(wgl::wglGetProcAddress("wglGetExtensionsStringARB"));
    return getString ? getString(wgl::wglGetCurrentDC()) : nullptr;
}

// Carries the wanted device name and the four output pointers through the single LPARAM of a
// monitor enumeration. It owns nothing: name and outputs must outlive the EnumDisplayMonitors
// call.
struct MonitorMatch
{
    const char16_t* mDeviceName;
    int* mTop;
    int* mLeft;
    int* mWidth;
    int* mHeight;
};

// Called once for each monitor. A match writes its rectangle and returns false, which ends the
// enumeration, so a later monitor cannot overwrite it; every other monitor writes zeros, so a
// search without a match ends with an empty rectangle.
bool MatchMonitorProc(HMONITOR monitor, HDC, RECT*, LPARAM data)
{
    const auto* match = reinterpret_cast<const MonitorMatch*>(data);
    MONITORINFOEX info;
    // Both names are compared by content as string views. The right edge minus the left gives the
    // width even on a monitor left of the primary one: from -1920 to 0 is 1920.
    if (GetMonitorInfo(monitor, &info) && std::u16string_view(info.szDevice) == match->mDeviceName)
    {
        *match->mTop = info.rcMonitor.top;
        *match->mLeft = info.rcMonitor.left;
        *match->mWidth = info.rcMonitor.right - info.rcMonitor.left;
        *match->mHeight = info.rcMonitor.bottom - info.rcMonitor.top;
        return false;
    }
    *match->mTop = 0;
    *match->mLeft = 0;
    *match->mWidth = 0;
    *match->mHeight = 0;
    return true;
}

// Adapter `index`, or adapter 0 when it does not exist or is not on the desktop.
DISPLAY_DEVICE FindAdapter(int& inOutIndex)
{
    DISPLAY_DEVICE device;
    // The tests run left to right, so a negative index is refused before the cast to DWORD could
    // make it huge, and the state flags are read only after the device has been filled.
    if (inOutIndex < 0 || !EnumDisplayDevices(nullptr, static_cast<DWORD>(inOutIndex), &device, 0) ||
        !(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
    {
        // The caller's index is corrected too, so it names the adapter actually returned. The
        // device is reset first, so nothing from the refused adapter remains.
        inOutIndex = 0;
        device = DISPLAY_DEVICE{};
        EnumDisplayDevices(nullptr, 0, &device, 0);
    }
    return device;
}

// Shared by WM_KEYDOWN and WM_SYSKEYDOWN, each passing its own counter. The player is set again on
// every key press, not just on Control, so the kind of the latest message decides which counter
// applies.
void OnKeyDown(WPARAM virtualKey, int& controlCount)
{
    if (!gInputHandler)
        return;
    // The key state is refreshed before the event is posted, so gKeyboardState already matches
    // this press when the event is handled.
    GetKeyboardState(gKeyboardState);
    gInputHandler->PostKeyEvent(kInputKeyDown, static_cast<int>(virtualKey), nullptr);
    if (virtualKey == VK_CONTROL)
        ++controlCount;
    // The count runs 0, 1, 2, 3 and then back to 0: with 3 stored, one more Control press makes 4,
    // which is reset before the player is set.
    if (controlCount > 3)
        controlCount = 0;
    gInputHandler->SetKeyboardPlayer(controlCount);
}

// Tries three routes in turn: a character found in gKeyCodeTable is posted with its virtual key,
// code 22 becomes a paste, and the rest goes out as a bare character event.
void OnCharacter(WPARAM code)
{
    if (!gInputHandler)
        return;
    // Goes from the lowest virtual key up and stops at the first match, so when two keys carry the
    // same code the lower one is reported. Index 0 is left out.
    for (int virtualKey = 1; virtualKey < 256; ++virtualKey)
    {
        if (gKeyCodeTable[virtualKey] == code)
        {
            const char character = static_cast<char>(code);
            gInputHandler->PostKeyEvent(kInputChar, virtualKey, &character);
            return;
        }
    }
    if (code == 22)
    {
        gInputHandler->PostKeyEvent(kInputPaste, 0, nullptr);
        return;
    }
    // The log line does not stop the event: codes outside 32 to 169 are still posted below.
    if (code < 32 || code > 169)
        LogMessage("*ERROR >WWindowLayer::WndProc->VKey value Not Found in WM_CHAR.\n");
    gInputHandler->PostCharEvent(static_cast<int32_t>(code));
}

void OnMouseButton(int type, int button)
{
    if (gInputHandler)
        gInputHandler->PostMouseButtonEvent(type, button, 0);
}

void FillPixelFormat()
{
    // The fixed fields are filled once. CreateGLWindow writes cColorBits after this call, so the
    // value from the device is not cleared by the reset below.
    if (sPixelFormatFilled)
        return;
    sPixelFormat = wgl::PIXELFORMATDESCRIPTOR{};
    sPixelFormat.nSize = sizeof(wgl::PIXELFORMATDESCRIPTOR);
    sPixelFormat.nVersion = 1;
    sPixelFormat.dwFlags = wgl::PFD_DRAW_TO_WINDOW | wgl::PFD_SUPPORT_OPENGL | wgl::PFD_DOUBLEBUFFER;
    sPixelFormat.iPixelType = wgl::PFD_TYPE_RGBA;
    sPixelFormat.cDepthBits = 24;
    sPixelFormat.cStencilBits = 1;
    sPixelFormat.iLayerType = wgl::PFD_MAIN_PLANE;
    sPixelFormatFilled = true;
}
} // namespace

void SetupWindow(int width, int height, int refreshRate, WApplication* app, const char16_t* title, bool fullScreen,
                 int samples, int adapterIndex)
{
    gWindowApp = app;
    // A live window still holds the registered class and perhaps a full-screen mode, so it is
    // taken down before a new one is made.
    if (sWindow)
        KillGLWindow();

    if (!CreateGLWindow(title, width, height, 32, refreshRate, fullScreen, samples, adapterIndex))
    {
        MessageBox(nullptr,
                   "Error initializing OpenGL Window.\n\nPlease check the minimum system requirements for this game.",
                   "SETUP ERROR", MB_OK | MB_ICONWARNING);
        std::exit(-9);
    }

    // The renderer name can be read only now, with the new context current. GlText never gives
    // null, so the comparison holds even when the driver returns no name.
    if (strcasecmp(GlText(GL_RENDERER), "GDI Generic") == 0)
    {
        char adapter[512];
        // The description was stored by GetAdapterMonitorRect during window creation. If the
        // conversion fails, the message shows an empty card name instead of an unfilled buffer.
        if (WideToUtf8(adapter, sizeof(adapter), gWindowInfo.mAdapterDescription, -1) < 0)
            adapter[0] = '\0';
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "Your OpenGL video drivers need to be updated to play Vesk.\n\nPlease visit your video card "
                      "manufacturer's website to update your drivers.\n\nYour video card:  %s",
                      adapter);
        MessageBox(nullptr, text, "Out of Date OpenGL Drivers", MB_OK | MB_ICONWARNING | MB_TASKMODAL);
        KillGLWindow();
        std::exit(-11);
    }

    if (!WGraphicUtils::CheckOpenGLVersion())
    {
        KillGLWindow();
        std::exit(-10);
    }

    if (gLogLevel > 0)
        LogMessage("Setup done\n");
}

bool CreateGLWindow(const char16_t* title, int width, int height, int colourBits, int refreshRate, bool fullScreen,
                    int samples, int adapterIndex)
{
    if (gLogLevel > 0)
        LogMessage("CreateGLWindow\n");
    // This is the wanted client area. AdjustWindowRectEx grows it by the frame, so the drawable
    // part keeps the requested size in windowed mode.
    RECT rect{0, 0, width, height};

    const HINSTANCE instance = GetModuleHandle(nullptr);
    gWindowInfo.mInstance = instance;
    WNDCLASSEX windowClass;
    // CS_DBLCLKS is what makes Windows send the double-click messages handled in WndProc. CS_OWNDC
    // gives the window a device context of its own, which is held from creation until
    // KillGLWindow.
    windowClass.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, MAKEINTRESOURCE(kIconResource));
    windowClass.hCursor = LoadCursor(instance, MAKEINTRESOURCE(kCursorResource));
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassEx(&windowClass))
    {
        ErrorBox("Failed To Register The Window Class.");
        return false;
    }
    sClassRegistered = true;

    // A failed mode switch is no error: sFullscreen stays false and the window is made with a
    // caption and frame instead.
    sFullscreen = fullScreen && ChangeDisplayMode(width, height, colourBits, refreshRate, adapterIndex);
    DWORD exStyle = WS_EX_APPWINDOW;
    DWORD style = WS_POPUP;
    if (!sFullscreen)
    {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    }
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&rect, style, false, exStyle);

    int top = 0;
    int left = 0;
    int monitorWidth = 0;
    int monitorHeight = 0;
    // Read after the mode switch, so the position is that of the monitor in its new mode. It also
    // stores the adapter description that SetupWindow may show.
    GetAdapterMonitorRect(adapterIndex, &top, &left, &monitorWidth, &monitorHeight);
    // The adjusted rectangle can start at negative coordinates, so the size is taken as a
    // difference: edges of -3 and 803 give 806, not 803.
    sWindow = CreateWindowEx(exStyle, kClassName, title, style, left, top, rect.right - rect.left,
                             rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (!sWindow)
    {
        // Tearing down before the box restores the desktop mode first, so the message is not shown
        // in the full-screen mode. The later failure steps use the same order.
        KillGLWindow();
        ErrorBox("Window Creation Error.");
        return false;
    }

    sDeviceContext = GetDC(sWindow);
    if (!sDeviceContext)
    {
        KillGLWindow();
        ErrorBox("Error creating a device context.");
        return false;
    }
    FillPixelFormat();
    sPixelFormat.cColorBits = static_cast<uint8_t>(GetDeviceCaps(sDeviceContext, BITSPIXEL));

    // A remembered multisample format replaces the normal choice. ChoosePixelFormat returns 0 when
    // it finds nothing suitable.
    const int format = sMultisample ? sMultisampleFormat : wgl::ChoosePixelFormat(sDeviceContext, &sPixelFormat);
    if (format == 0)
    {
        ReleaseDC(sWindow, sDeviceContext);
        sDeviceContext = nullptr;
        DestroyWindow(sWindow);
        sWindow = nullptr;
        return false;
    }
    if (!wgl::SetPixelFormat(sDeviceContext, format, &sPixelFormat))
    {
        KillGLWindow();
        ErrorBox("Error setting pixel format.");
        return false;
    }

    sRenderContext = wgl::wglCreateContext(sDeviceContext);
    if (!sRenderContext)
    {
        KillGLWindow();
        ErrorBox("Error creating a GL rendering context.");
        return false;
    }
    if (!wgl::wglMakeCurrent(sDeviceContext, sRenderContext))
    {
        KillGLWindow();
        ErrorBox("Error activating the GL rendering context.");
        return false;
    }

    LogGLInfo();

    if (!sMultisample && samples != 0)
    {
        LogMessage("multisample desired\n");
        // Windows lets a window's pixel format be set only once, so using the format just found
        // takes a new window. The second pass finds sMultisample true and skips this block, so the
        // recursion goes one level deep. When no format is found, the present window is kept
        // without multisampling.
        if (ChooseMultisampleFormat(samples))
        {
            KillGLWindow();
            if (gLogLevel > 0)
                LogMessage("After KillGLWindow\n");
            return CreateGLWindow(title, width, height, colourBits, refreshRate, fullScreen, samples, adapterIndex);
        }
    }

    ShowWindow(sWindow, SW_SHOW);
    SetForegroundWindow(sWindow);
    SetFocus(sWindow);
    if (gLogLevel > 0)
        LogMessage("CreateGLWindow before ReSizeGLScene\n");
    // Comes after the context is made, because ReSizeGLScene does nothing while either the device
    // or the render context is null.
    ReSizeGLScene(width, height);
    if (gLogLevel > 0)
        LogMessage("CreateGLWindow after ReSizeGLScene\n");
    InitGLState();

    if (sMultisample)
    {
        LogMessage("glEnable(GL_MULTISAMPLE_ARB);\n");
        glEnable(GL_MULTISAMPLE);
    }
    if (gLogLevel > 0)
        LogMessage("CreateGLWindow done\n");
    return true;
}

void KillGLWindow()
{
    // The next window starts without the focus; its first frame reports the gain.
    sForeground = false;
    if (sFullscreen)
    {
        ChangeDisplaySettings(nullptr, 0);
        ShowCursor(true);
    }
    // The context is made non-current before it is deleted, and the device context is released
    // while its window still exists.
    if (sRenderContext)
    {
        if (!wgl::wglMakeCurrent(nullptr, nullptr))
            ShutdownErrorBox("Release Of DC And RC Failed.");
        if (!wgl::wglDeleteContext(sRenderContext))
            ShutdownErrorBox("Release Rendering Context Failed.");
        sRenderContext = nullptr;
    }
    if (sDeviceContext)
    {
        if (!ReleaseDC(sWindow, sDeviceContext))
            ShutdownErrorBox("Release Device Context Failed.");
        sDeviceContext = nullptr;
    }
    if (sWindow)
    {
        if (!DestroyWindow(sWindow))
            ShutdownErrorBox("Could Not Release hWnd.");
        sWindow = nullptr;
    }
    // The class goes last, since Windows refuses to unregister it while a window of that class
    // exists.
    if (sClassRegistered)
    {
        if (!UnregisterClass(kClassName, gWindowInfo.mInstance))
            LogMessage("Error:  Couldn't unregister window class.  Error %d\n", static_cast<int>(GetLastError()));
    }
    else
    {
        LogMessage("WARNING: Window class already unregistered.\n");
    }
    sClassRegistered = false;
    gWindowInfo.mInstance = nullptr;
}

void RunMainLoop()
{
    while (!gAppDone)
        RunFrame();
}

void RunFrame()
{
    // A null foreground window (focus in transition, or no window of ours) is no match, even
    // for a window without a parent.
    const HWND foreground = GetForegroundWindow();
    const HWND parent = sWindow ? GetParent(sWindow) : nullptr;
    const bool active = foreground && (foreground == sWindow || foreground == parent);
    if (active != sForeground)
    {
        sForeground = active;
        if (gWindowApp)
            gWindowApp->OnFocusChange(active);
    }

    // Tested again because the focus callback above may already have ended the application.
    if (!gAppDone)
    {
        // Elements 2 and 3 are the viewport's width and height. With either at 0 drawing is
        // skipped, but messages and updates still go on.
        const int* viewport = gRenderState->GetViewport();
        if (viewport[2] != 0 && viewport[3] != 0 && gWindowApp)
            gWindowApp->Draw();

        // The condition is checked after each message, because dispatching WM_CLOSE sets gAppDone
        // and destroys the window. The loop then ends without reaching Update.
        while (!gAppDone)
        {
            MSG message;
            if (!PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            {
                if (gWindowApp)
                {
                    gWindowApp->ProcessEvents();
                    gWindowApp->Update();
                }
                // Leaves the loop after one update, so ProcessEvents and Update run at most once a
                // frame, however many messages came before.
                break;
            }
            if (message.message == WM_QUIT)
            {
                WASSERT_TEXT(gAppDone == false, "gAppDone == false");
                gAppDone = true;
                KillGLWindow();
            }
            else
            {
                // Turns key messages into the WM_CHAR messages that OnCharacter handles. They are
                // queued, so they arrive in a later turn of this loop.
                TranslateMessage(&message);
                DispatchMessage(&message);
            }
        }
    }
    Sleep(1);
}

void QuitApplication()
{
    WASSERT_TEXT(gAppDone == false, "gAppDone == false");
    // Set before the window is destroyed, so code that runs during the teardown already sees the
    // application as ended.
    gAppDone = true;
    KillGLWindow();
}

void ResetKeyboardPlayerCounts()
{
    sKeyDownControlCount = 0;
    sSysKeyDownControlCount = 0;
}

// Returning 0 marks a message as handled; those that break out of the switch get the default
// Windows treatment.
LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    case WM_ACTIVATE:
        return 0;
    case WM_CLOSE:
        QuitApplication();
        // gAppDone is already true here, so RunFrame takes no more messages and does not reach its
        // own WM_QUIT branch for this close.
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam, sKeyDownControlCount);
        return 0;
    case WM_SYSKEYDOWN:
        // Not passed to DefWindowProc, so the default handling of Alt combinations, such as Alt+F4
        // closing the window, does not take place.
        OnKeyDown(wParam, sSysKeyDownControlCount);
        return 0;
    case WM_KEYUP:
        if (gInputHandler)
        {
            GetKeyboardState(gKeyboardState);
            gInputHandler->PostKeyEvent(kInputKeyUp, static_cast<int>(wParam), nullptr);
        }
        return 0;
    case WM_SYSKEYUP:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        break;
    case WM_CHAR:
    case WM_UNICHAR:
        OnCharacter(wParam);
        return 0;
    case WM_SYSCHAR:
        LogMessage("Recieved WM_SYSCHAR\n");
        return 0;
    case WM_SYSCOMMAND:
    {
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing: 0xF142 becomes 0xF140, which is SC_SCREENSAVE. Returning 0 keeps the screen
        // saver and monitor power-down from starting.
        const UINT command = static_cast<UINT>(wParam & 0xFFF0);
        if (command == SC_SCREENSAVE || command == SC_MONITORPOWER)
            return 0;
        break;
    }
    case WM_LBUTTONDOWN: OnMouseButton(kInputMouseDown, 0); return 0;
    case WM_LBUTTONUP: OnMouseButton(kInputMouseUp, 0); return 0;
    case WM_LBUTTONDBLCLK: OnMouseButton(kInputMouseDoubleClick, 0); return 0;
    case WM_MBUTTONDOWN: OnMouseButton(kInputMouseDown, 1); return 0;
    case WM_MBUTTONUP: OnMouseButton(kInputMouseUp, 1); return 0;
    case WM_MBUTTONDBLCLK: OnMouseButton(kInputMouseDoubleClick, 1); return 0;
    case WM_RBUTTONDOWN: OnMouseButton(kInputMouseDown, 2); return 0;
    case WM_RBUTTONUP: OnMouseButton(kInputMouseUp, 2); return 0;
    case WM_RBUTTONDBLCLK: OnMouseButton(kInputMouseDoubleClick, 2); return 0;
    case WM_MOUSEWHEEL:
    {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        // Movements of 60 or less either way are dropped. The rest is sent in whole notches of
        // 120: a delta of 240 gives 2 and -120 gives -1.
        if (gInputHandler && (delta > 60 || delta < -60))
            gInputHandler->PostWheelEvent(delta / WHEEL_DELTA);
        return 0;
    }
    case WM_PASTE:
        if (gInputHandler)
            gInputHandler->PostKeyEvent(kInputPaste, 0, nullptr);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void FlushInputMessages()
{
    MSG message;
    while (PeekMessage(&message, nullptr, WM_KEYFIRST, 0x108, PM_REMOVE))
    {
    }
    while (PeekMessage(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
    {
    }
}

void SwapGLBuffers()
{
    wgl::SwapBuffers(sDeviceContext);
}

HWND GetMainWindow()
{
    return sWindow;
}

bool IsFullscreen()
{
    return sFullscreen;
}

bool IsWindowActive()
{
    return sForeground;
}

bool IsPointInWindow(int x, int y)
{
    RECT client;
    if (!GetClientRect(sWindow, &client))
        return false;
    return x >= 0 && x < client.right - client.left && y >= 0 && y < client.bottom - client.top;
}

bool IsWGLExtensionSupported(const char* name)
{
    const char* list = WindowSystemExtensions();
    // The OpenGL list is only a fallback, and is asked for only when a context is current, as
    // glGetString needs one.
    if (!list && wgl::wglGetCurrentContext())
        list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list)
    {
        LogMessage("both extension strings were null!\n");
        return false;
    }
    return ExtensionListHasName(list, name);
}

bool ExtensionListHasName(const char* list, const char* name)
{
    if (!list || !name || !*name)
        return false;
    const size_t length = std::strlen(name);
    // The search resumes one character after a rejected hit, so a longer name does not hide the
    // right one. Looking for "GL_abc" in "GL_abc2 GL_abc", the hit at 0 is followed by '2' and
    // fails, while the one at 8 follows a blank and ends the list, so it counts.
    for (const char* hit = std::strstr(list, name); hit; hit = std::strstr(hit + 1, name))
    {
        // The test for the start of the list comes first, so hit[-1] is never read before the
        // string.
        const bool startsWord = hit == list || hit[-1] == ' ';
        const char after = hit[length];
        if (startsWord && (after == ' ' || after == '\0'))
            return true;
    }
    return false;
}

void GetAdapterMonitorRect(int adapterIndex, int* outTop, int* outLeft, int* outWidth, int* outHeight)
{
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    // Corrects the local copy of the index only; the caller's value is unchanged.
    const DISPLAY_DEVICE adapter = FindAdapter(adapterIndex);
    const std::u16string_view description(adapter.DeviceString);
    // Leaves room for the terminator: the array holds 128 characters, so at most 127 are copied.
    // The view's copy adds no terminator, so it is written separately.
    const size_t length = std::min(description.size(), std::size(gWindowInfo.mAdapterDescription) - 1);
    description.copy(gWindowInfo.mAdapterDescription, length);
    gWindowInfo.mAdapterDescription[length] = u'\0';

    MonitorMatch match{adapter.DeviceName, &top, &left, &width, &height};
    EnumDisplayMonitors(nullptr, nullptr, MatchMonitorProc, reinterpret_cast<LPARAM>(&match));
    // Each output pointer may be null when the caller does not want that value.
    if (outTop)
        *outTop = top;
    if (outLeft)
        *outLeft = left;
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = height;
}

void LogGLInfo()
{
    LogMessage("GL Vendor: %s\n", GlText(GL_VENDOR));
    LogMessage("GL Renderer: %s\n", GlText(GL_RENDERER));
    LogMessage("GL Version: %s\n", GlText(GL_VERSION));
    if (const char* windowSystem = WindowSystemExtensions())
    {
        LogMessage("WGL EXTENSIONS:\n");
        LogExtensionList(windowSystem);
    }
    LogMessage("GL EXTENSIONS:\n");
    LogExtensionList(GlText(GL_EXTENSIONS));
}

void LogExtensionList(const char* list)
{
    if (!list)
        return;
    constexpr size_t kMaxName = 255;
    const char* at = list;
    while (*at)
    {
        while (*at == ' ')
            ++at;
        const char* end = at;
        while (*end && *end != ' ')
            ++end;
        // Reached with an empty name only when blanks end the list, so trailing blanks log
        // nothing.
        if (end == at)
            break;
        char name[kMaxName + 1];
        // Only the logged copy is cut. The scan goes on from the real end, so the rest of a
        // 300-character name is not logged as a second one.
        const size_t length = std::min(static_cast<size_t>(end - at), kMaxName);
        std::memcpy(name, at, length);
        name[length] = '\0';
        LogMessage("  %s\n", name);
        at = end;
    }
}

void ReSizeGLScene(int width, int height)
{
    if (!sDeviceContext || !sRenderContext)
        return;
    if (height == 0)
        height = 1;
    gRenderState->SetScreenSize(width, height);
}

void InitGLState()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    // Lets a fragment at the same depth as the stored one pass, so a surface drawn again at equal
    // depth shows. The clear depth of 1.0 is the farthest value.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void ForgetMultisampleFormat()
{
    sMultisample = false;
    sMultisampleFormat = 0;
}

// Works on the device context of the current window, so it must run while that window's context is
// current. It only records the format; CreateGLWindow applies it to the next window.
bool ChooseMultisampleFormat(int samples)
{
    if (!IsWGLExtensionSupported("WGL_ARB_multisample"))
    {
        sMultisample = false;
        LogMessage("multisample extension not supported\n");
        return false;
    }
    const auto choose =
        reinterpret_cast<wgl::PFNWGLCHOOSEPIXELFORMATARBPROC>(wgl::wglGetProcAddress("wglChoosePixelFormatARB"));
    if (!choose)
    {
        LogMessage("multisample pixelformat not OK\n");
        sMultisample = false;
        return false;
    }
    // Pairs of attribute and value, ended by a zero pair. The sample count is the only entry that
    // depends on the caller.
    const int attributes[] = {
        wgl::WGL_DRAW_TO_WINDOW_ARB, 1,
        wgl::WGL_SUPPORT_OPENGL_ARB, 1,
        wgl::WGL_ACCELERATION_ARB, wgl::WGL_FULL_ACCELERATION_ARB,
        wgl::WGL_COLOR_BITS_ARB, 24,
        wgl::WGL_ALPHA_BITS_ARB, 8,
        wgl::WGL_DEPTH_BITS_ARB, 24,
        wgl::WGL_STENCIL_BITS_ARB, 8,
        wgl::WGL_DOUBLE_BUFFER_ARB, 1,
        wgl::WGL_SAMPLE_BUFFERS_ARB, 1,
        wgl::WGL_SAMPLES_ARB, samples,
        0, 0,
    };
    const float noFloatAttributes[] = {0.0f, 0.0f};
    int format = 0;
    UINT count = 0;
    // The call can succeed and still find no format, so the count is tested as well.
    if (choose(sDeviceContext, attributes, noFloatAttributes, 1, &format, &count) && count >= 1)
    {
        sMultisample = true;
        sMultisampleFormat = format;
    }
    return sMultisample;
}

bool ChangeDisplayMode(int width, int height, int bits, int refreshRate, int adapterIndex)
{
    const DISPLAY_DEVICE adapter = FindAdapter(adapterIndex);
    int top = 0;
    int left = 0;
    int monitorWidth = 0;
    int monitorHeight = 0;
    GetAdapterMonitorRect(adapterIndex, &top, &left, &monitorWidth, &monitorHeight);

    DEVMODE mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);

    DWORD frequency = 0;
    bool frequencySet = false;
    DEVMODE candidate;
    // Finds the highest refresh rate among the modes of the wanted size; colour depth is not
    // compared.
    for (DWORD i = 0; EnumDisplaySettings(adapter.DeviceName, i, &candidate); ++i)
    {
        if (candidate.dmPelsWidth == mode.dmPelsWidth && candidate.dmPelsHeight == mode.dmPelsHeight &&
            candidate.dmDisplayFrequency > frequency)
        {
            frequency = candidate.dmDisplayFrequency;
            frequencySet = true;
        }
    }
    // Modes at 60, 75 and 144 Hz give 144, cut to 60, while a best of 50 stays 50. A refreshRate
    // of 75 then replaces either, without being checked against the list.
    if (frequency > 60)
        frequency = 60;
    if (refreshRate > 0)
        frequency = static_cast<DWORD>(refreshRate);
    // Without a listed mode of this size no frequency is requested, not even the caller's.
    if (frequencySet)
    {
        mode.dmDisplayFrequency = frequency;
        mode.dmFields |= DM_DISPLAYFREQUENCY;
    }

    if (ChangeDisplaySettingsEx(adapter.DeviceName, &mode, nullptr, CDS_FULLSCREEN, nullptr) == DISP_CHANGE_SUCCESSFUL)
        return true;
    // The second try drops the frequency, so a refused refresh rate alone does not prevent full
    // screen.
    mode.dmFields &= ~DM_DISPLAYFREQUENCY;
    return ChangeDisplaySettingsEx(adapter.DeviceName, &mode, nullptr, CDS_FULLSCREEN, nullptr) ==
           DISP_CHANGE_SUCCESSFUL;
}
