/*
 * Compares the different ways of asking about the display with one another: adapter enumeration,
 * monitor enumeration, current settings and device capabilities must agree on name, size and
 * colour depth. A second test then changes modes, starting from the settings just read, so it does
 * not depend on the size of the display it runs on.
 */
#include "platform/win32/Win32Display.h"
#include "platform/win32/Win32Window.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

namespace
{
// Carried through the LPARAM of EnumDisplayMonitors, so the callback needs no global state.
struct MonitorSearch
{
    std::u16string mWanted;
    int mMatches = 0;
    RECT mRect;
};

bool CountMatches(HMONITOR monitor, HDC, RECT*, LPARAM data)
{
    auto* search = reinterpret_cast<MonitorSearch*>(data);
    MONITORINFOEX info;
    if (GetMonitorInfo(monitor, &info) && search->mWanted == info.szDevice)
    {
        ++search->mMatches;
        search->mRect = info.rcMonitor;
    }
    // Returning true keeps the enumeration going after a match, so a second monitor with the same
    // name would raise the count to 2 and fail the test.
    return true;
}
} // namespace

TEST(Win32Display, FirstAdapterIsAttachedAndItsMonitorCarriesItsName)
{
    DISPLAY_DEVICE adapter;
    ASSERT_TRUE(EnumDisplayDevices(nullptr, 0, &adapter, 0));
    EXPECT_EQ(std::u16string(adapter.DeviceName), u"\\\\.\\DISPLAY1");
    EXPECT_NE(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, 0u);
    EXPECT_NE(adapter.DeviceString[0], u'\0');
    EXPECT_FALSE(EnumDisplayDevices(nullptr, 64, &adapter, 0));

    MonitorSearch search;
    search.mWanted = u"\\\\.\\DISPLAY1";
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, CountMatches, reinterpret_cast<LPARAM>(&search)));
    EXPECT_EQ(search.mMatches, 1);

    DEVMODE current;
    ASSERT_TRUE(EnumDisplaySettings(adapter.DeviceName, ENUM_CURRENT_SETTINGS, &current));
    // The size is taken from the difference of the edges, so the monitor need not start at 0, 0.
    EXPECT_EQ(static_cast<int>(current.dmPelsWidth), search.mRect.right - search.mRect.left);
    EXPECT_EQ(static_cast<int>(current.dmPelsHeight), search.mRect.bottom - search.mRect.top);
    EXPECT_EQ(static_cast<int>(current.dmBitsPerPel), GetDeviceCaps(nullptr, BITSPIXEL));
    EXPECT_FALSE(EnumDisplaySettings(u"\\\\.\\DISPLAY99", 0, &current));
}

TEST(Win32Display, ModeChangeAcceptsOnlyModesTheAdapterHas)
{
    DEVMODE current;
    ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &current));
    DEVMODE wanted;
    wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    wanted.dmPelsWidth = current.dmPelsWidth;
    wanted.dmPelsHeight = current.dmPelsHeight;
    wanted.dmBitsPerPel = current.dmBitsPerPel;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &wanted, nullptr, CDS_FULLSCREEN, nullptr), DISP_CHANGE_SUCCESSFUL);

    wanted.dmPelsWidth = 12345;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &wanted, nullptr, CDS_FULLSCREEN, nullptr), DISP_CHANGE_BADMODE);
    // The mode itself is valid here; the unknown device name alone causes the different result.
    EXPECT_EQ(ChangeDisplaySettingsEx(u"\\\\.\\DISPLAY99", &current, nullptr, CDS_FULLSCREEN, nullptr),
              DISP_CHANGE_BADPARAM);
    // A null mode with no flags returns the display to its default settings.
    EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}
