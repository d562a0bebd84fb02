/*
 * Fails a test that leaves global state changed, so that the blame falls on it and not on a later
 * test. OnTestStart records the state as labelled texts, and OnTestEnd records it again and
 * compares the two entry by entry. GoogleTest destroys the fixture before OnTestEnd, so whatever
 * TearDown or the fixture's destructor restores counts as restored.
 */
#include "tests/kit/LeftBehindCheck.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/wgl/WglContext.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Messages.h"

#include <cstdlib>
#include <sstream>

namespace
{
// Values of different types become text, so one snapshot can hold them all and the failure message
// can print them directly.
template <typename T>
std::string Text(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Only the address is recorded; the object behind it is not looked at.
std::string Pointer(const void* pointer)
{
    return pointer ? Text(pointer) : "null";
}

// A quit message still waiting ends the next test's first frame.
bool IsQuitWaiting()
{
    // PM_NOREMOVE leaves the message in the queue, so taking a snapshot does not itself change
    // what is being checked.
    win32::MSG message{};
    return win32::PeekMessage(&message, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_NOREMOVE);
}

// The keys a later test would find held down.
std::string HeldKeys()
{
    std::string held;
    for (int key = 0; key < 256; ++key)
        if (gKeyboardState[key] != 0)
            held += Text(key) + " ";
    // Keys are listed by number: with 17 and 65 down the text is "17 65 ".
    return held.empty() ? "none" : held;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    // The quotes keep a variable set to an empty text apart from one that is not set.
    return value ? std::string("\"") + value + "\"" : "unset";
}
} // namespace

// Entries are matched by position, so each call must list the same ones in the same order.
// gRenderState is read here, so it must exist before the first test starts and after each one
// ends.
LeftBehindCheck::Snapshot LeftBehindCheck::Take()
{
    return {
        {"gAppDone", Text(gAppDone)},
        {"a quit message waiting", Text(IsQuitWaiting())},
        {"gWindowApp", Pointer(gWindowApp)},
        {"the main window", Pointer(GetMainWindow())},
        {"the current GL context", Pointer(wgl::wglGetCurrentContext())},
        {"gRootGraphic", Pointer(gRootGraphic)},
        {"gTargetCommander", Pointer(gTargetCommander)},
        {"the event camera", Pointer(WEventMap::GetEventCamera())},
        {"the event world", Pointer(WEventMap::GetWorld())},
        {"the keys held (gKeyboardState)", HeldKeys()},
        {"the input blocks (keyboard, mouse)", Text(gKeyboardInputBlocked) + " " + Text(gMouseInputBlocked)},
        {"the pointer following the system's", Text(win32::GetPointerFollowsSystem())},
        {"HOME", Environment("HOME")},
        {"XDG_DATA_HOME", Environment("XDG_DATA_HOME")},
        {"the registered block archives", Text(GetBlockFileCount())},
        // Off, a missing file is no longer reported, and a test that reads the report fails.
        {"the missing-file report (gAutoAssert)", Text(gAutoAssert)},
        {"the file load callback", Pointer(reinterpret_cast<const void*>(WFile::GetLoadCallback()))},
        // Every relative name is looked up below it.
        {"the file sub-path", "\"" + WFile::GetCurrentPath() + "\""},
        // A window made later keeps the 2D scaling it finds.
        {"the 2D scaling", Text(gRenderState->GetScaling()) + " " + Text(gRenderState->GetScaleFactor()) + " " +
                               Text(gRenderState->GetReferenceHeight())},
        {"the detail settings", Text(gLodAdjust) + " " + Text(gLodFactor) + " " + Text(gModelDetailLevel) + " " +
                                    Text(gRenderState->mTextureLodBias) + " " + Text(gDetailScale)},
        {"the sound group volumes", Text(WAudio::GetGroupVolume(0)) + " " + Text(WAudio::GetGroupVolume(1)) + " " +
                                        Text(WAudio::GetGroupVolume(2))},
    };
}

void LeftBehindCheck::OnTestStart(const testing::TestInfo&)
{
    // A fresh snapshot for each test means that a change left by one is not reported again for the
    // next. Suite-wide set-up runs before the first test's snapshot and so is not counted against
    // that test.
    mAtStart = Take();
}

void LeftBehindCheck::OnTestEnd(const testing::TestInfo& info)
{
    // A skipped test may have stopped half way; what it left is reported by its own set-up.
    if (info.result()->Skipped())
        return;
    const Snapshot atEnd = Take();
    for (size_t i = 0; i < atEnd.size() && i < mAtStart.size(); ++i)
    {
        // ADD_FAILURE does not stop the loop, so every changed entry is reported, each with both
        // values.
        if (atEnd[i].second != mAtStart[i].second)
            ADD_FAILURE() << "the test left " << atEnd[i].first << " changed: " << mAtStart[i].second << " before, "
                          << atEnd[i].second << " after";
    }
}
