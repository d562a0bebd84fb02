/*
 * Turns the cursor, mouse buttons, keyboard snapshot and device state into a short first-in,
 * first-out queue of input events. Poll samples the current state, UpdateStates compares it with
 * the previous sample to find new presses, and GenerateEvents posts moves, pad presses and repeats
 * from the result, so the three must run in that order. The Post methods add events from outside
 * to the same queue, and PopEvent takes them out. The player mask decides which devices produce
 * events, and the two blocking flags make the posting methods return early. The key table must be
 * filled before key codes mean anything.
 */
#include "corvalib/Io/WInput.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/dinput/DInput.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

WInput* gInputHandler = nullptr;
uint8_t gKeyCodeTable[256] = {};
uint8_t gKeyboardState[256] = {};
bool gKeyboardInputBlocked = false;
bool gMouseInputBlocked = false;
bool gMouseDoubleClicked[3] = {};

namespace
{
constexpr int kPlayerBits = 32;
constexpr int kLocalPlayers = 4;
constexpr int kMouseButtons = 3;
constexpr uint8_t kDirectionBits[] = {kPadUp, kPadDown, kPadLeft, kPadRight};

// These switches are file statics, so a change made through SetAxisOptions or SetDirectionRepeat
// outlives the handler that was in use at the time.
bool sHorizontalAxis = true;
bool sVerticalAxis = true;
bool sHorizontalRepeat = true;
bool sVerticalRepeat = true;
bool sSystemCursorHidden = true;

// Leaves the time and player inside mData alone; PostEvent copies them in when the event is
// queued.
WInputEvent MakeEvent(int type, int32_t code, int32_t position, int player)
{
    WInputEvent event;
    event.mTime = GetElapsedSeconds();
    event.mType = type;
    event.mData.mCode = code;
    event.mData.mPosition = position;
    event.mPlayer = player;
    return event;
}

// Mouse events: the button in the low half of the code word, x in the high half.
int32_t MouseCode(int button, int16_t x)
{
    // Going through uint16_t keeps the bit pattern of a negative x and avoids shifting a signed
    // value. Button 2 at x 300 (0x012C) gives 0x012C0002; at x -1 it gives 0xFFFF0002, which reads
    // as a negative code, so x must be taken back out as a signed 16-bit half.
    const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) |
                            (static_cast<uint32_t>(button) & 0xFFFF);
    return static_cast<int32_t>(packed);
}

void SetBit(uint8_t& bits, uint8_t bit, bool set)
{
    bits = static_cast<uint8_t>(set ? (bits | bit) : (bits & ~bit));
}
} // namespace

WInput::WInput() = default;

WInput::~WInput()
{
    if (mDirectInput)
        mDirectInput->Release();
}

void WInput::InitDirectInput()
{
    // A failure is reported but does not end the start-up: the key table, cursor and device below
    // do not depend on this object.
    if (dinput::DirectInput8Create(win32::GetModuleHandle(nullptr), dinput::DIRECTINPUT_VERSION, &mDirectInput) !=
        dinput::DI_OK)
    {
        win32::MessageBox(GetMainWindow(), "DirectInput8Create() failed!", "InitDirectInput()", win32::MB_OK);
        WASSERT_TEXT(false, "0");
    }
    InitKeyTable();
    // ReadCursor asks gRenderState for the logical size, so the render state must exist before the
    // handler is started.
    ReadCursor();
    ResetDevices();
}

void WInput::ResetDevices()
{
    mDeviceCount = 1;
    // Assigning a fresh device also clears its held and previous bits and sets the repeat timer
    // back to its default.
    mDevices[0] = WInputDevice{};
    mDevices[0].mPresent = 1;
    mDevices[0].mPlayer = 0;
    mDevices[0].mName = "keyboard/mouse";
}

void WInput::ShutdownDevices()
{
    mDeviceCount = 0;
    if (mDirectInput)
    {
        mDirectInput->Release();
        // The destructor releases any pointer that is still set, so clearing it here prevents a
        // second release.
        mDirectInput = nullptr;
    }
}

// Because of the shared codes, a later key overwrites an earlier one: with only right Shift held,
// VK_SHIFT sets code 178, then the released VK_LSHIFT clears it, and VK_RSHIFT sets 179. Virtual
// keys without a code all land in slot 0, so that slot does not stand for one key.
void WInput::Poll()
{
    // Several virtual keys share a code; the highest key wins.
    for (int key = 0; key < kKeyCount; ++key)
        mKeyDown[gKeyCodeTable[key]] = (gKeyboardState[key] & 0x80) != 0;

    // The old position must be saved before ReadCursor replaces it; GenerateEvents finds a move by
    // comparing the two.
    mPreviousMouseX = mMouseX;
    mPreviousMouseY = mMouseY;
    ReadCursor();

    // GetKeyState returns a signed short whose top bit means held, hence the test for a negative
    // value.
    mMouseDown[0] = win32::GetKeyState(win32::VK_LBUTTON) < 0;
    mMouseDown[1] = win32::GetKeyState(win32::VK_MBUTTON) < 0;
    mMouseDown[2] = win32::GetKeyState(win32::VK_RBUTTON) < 0;
    if (mConfineCursor && IsWindowActive())
        ConfineCursor();
    if (mDeviceCount > 0)
    {
        // ReadCursor has already scaled these values, so the device's pointer is in logical units
        // too.
        mDevices[0].mPointerX = mMouseX;
        mDevices[0].mPointerY = mMouseY;
        std::copy(std::begin(mMouseDown), std::end(mMouseDown), std::begin(mDevices[0].mMouseDown));
    }

    UpdateStates();
    GenerateEvents();
}

// Both pointers are written even when no drag runs, so neither may be null; the start then is that
// of the last drag.
bool WInput::GetDragStart(int16_t* outX, int16_t* outY) const
{
    *outX = mDragStartX;
    *outY = mDragStartY;
    return mDragging;
}

void WInput::ResetMouse()
{
    if (gMouseInputBlocked)
        return;
    mPreviousMouseX = -1000;
    mPreviousMouseY = -1000;
    ResetMousePosition();
    if (mCursorShown)
        PostEvent(MakeEvent(kInputMouseMove, MouseCode(0, mMouseX), mMouseY, 0));
}

void WInput::ClearEvents()
{
    // Pending window messages go first, as they could otherwise become new events after the queue
    // is emptied. Held and pressed states are not touched.
    FlushInputMessages();
    mEventCount = 0;
}

void WInput::SetOnlyPlayer(int player)
{
    // A player out of range gives an empty mask, which disables everyone. The range test also
    // keeps the shift below 32, where it would be undefined.
    mPlayerMask = (player >= 0 && player < kPlayerBits) ? (1u << player) : 0;
}

void WInput::EnablePlayer(int player)
{
    if (player >= 0 && player < kPlayerBits)
        mPlayerMask |= 1u << player;
}

void WInput::EnableAllPlayers()
{
    mPlayerMask = 0xFFFFFFFF;
}

bool WInput::IsPlayerEnabled(int player) const
{
    return player >= 0 && player < kPlayerBits && (mPlayerMask & (1u << player)) != 0;
}

// Counts enabled players in ascending order. With mask 0b1010, k 0 gives player 1, k 1 gives
// player 3 and k 2 gives -1; a negative k never matches and gives -1 as well.
int WInput::GetEnabledPlayer(int k) const
{
    int found = 0;
    for (int player = 0; player < kLocalPlayers; ++player)
    {
        if (!IsPlayerEnabled(player))
            continue;
        if (found == k)
            return player;
        ++found;
    }
    return -1;
}

int WInput::GetFirstEnabledPlayer() const
{
    return GetEnabledPlayer(0);
}

int WInput::CountEnabledPlayers() const
{
    int count = 0;
    for (int player = 0; player < kLocalPlayers; ++player)
        count += IsPlayerEnabled(player) ? 1 : 0;
    return count;
}

uint32_t WInput::GetPlayerMask() const
{
    return mPlayerMask;
}

void WInput::SetPlayerMask(uint32_t mask)
{
    mPlayerMask = mask;
}

// Run this once per sample. A press is "down now, not down before", and the previous state is
// overwritten here, so a second call on the same sample would wipe every press found by the first.
void WInput::UpdateStates()
{
    for (int i = 0; i < mDeviceCount; ++i)
        UpdateDevice(i);
    for (int button = 0; button < kMouseButtons; ++button)
    {
        mMousePressed[button] = mMouseDown[button] && !mMousePrevious[button];
        mMousePrevious[button] = mMouseDown[button];
    }
    constexpr int kDragButton = 1;
    // The start is recorded only on the frame of the press, so it stays fixed while the cursor
    // moves with the button held.
    if (mMousePressed[kDragButton])
    {
        mDragStartX = mMouseX;
        mDragStartY = mMouseY;
    }
    mDragging = mMouseDown[kDragButton];
    for (int code = 0; code < kKeyCount; ++code)
    {
        mKeyPressed[code] = mKeyDown[code] && !mKeyPrevious[code];
        mKeyPrevious[code] = mKeyDown[code];
    }
}

void WInput::UpdateDevice(int index)
{
    if (index < 0 || index >= kMaxDevices)
        return;
    WInputDevice& device = mDevices[index];
    const float threshold = device.mAxisThreshold;
    if (sVerticalAxis)
    {
        // The comparison is strict: with a threshold of 0.7, a stick at exactly 0.7 is not yet a
        // direction.
        SetBit(device.mDirections, kPadDown, device.mLeftStickY > threshold);
        SetBit(device.mDirections, kPadUp, device.mLeftStickY < -threshold);
    }
    if (sHorizontalAxis)
    {
        SetBit(device.mDirections, kPadRight, device.mLeftStickX > threshold);
        SetBit(device.mDirections, kPadLeft, device.mLeftStickX < -threshold);
    }
    device.mNewDirections = static_cast<uint8_t>(device.mDirections & ~device.mPreviousDirections);
    device.mPreviousDirections = device.mDirections;
    // Stick directions use the same low four bits as the pad's direction buttons, so they can be
    // merged here. Their edges are tracked separately, because mButtonsPrevious holds real buttons
    // only.
    device.mButtonsPressed = (device.mButtonsHeld & ~device.mButtonsPrevious) | device.mNewDirections;
    device.mButtonsPrevious = device.mButtonsHeld;
}

void WInput::GenerateEvents()
{
    // Moves are not filtered by the player mask; only the device loops below are.
    if (!gMouseInputBlocked && (mMouseX != mPreviousMouseX || mMouseY != mPreviousMouseY))
    {
        ShowMouseCursor();
        PostEvent(MakeEvent(kInputMouseMove, MouseCode(0, mMouseX), mMouseY, 0));
    }
    for (int i = 0; i < mDeviceCount; ++i)
    {
        const WInputDevice& device = mDevices[i];
        if (!IsPlayerEnabled(device.mPlayer))
            continue;
        for (int bit = 0; bit < 32; ++bit)
        {
            // Each pressed bit becomes its own event, so the code word of a pad event holds
            // exactly one button.
            const uint32_t mask = 1u << bit;
            if (device.mButtonsPressed & mask)
                PostEvent(MakeEvent(kInputPadButton, static_cast<int32_t>(mask), 0, device.mPlayer));
        }
    }
    // A second loop, so that the new presses of all devices are queued ahead of any repeat.
    for (int i = 0; i < mDeviceCount; ++i)
    {
        if (IsPlayerEnabled(mDevices[i].mPlayer))
            GenerateRepeats(mDevices[i]);
    }
}

// One timer serves all four directions of a device. A new press restarts it with the delay, it
// runs down at a speed set by the stick, and when it expires every repeating direction is posted
// together.
void WInput::GenerateRepeats(WInputDevice& device)
{
    const float threshold = device.mAxisThreshold;
    uint32_t repeating = 0;
    float rate = -1.0f;  // none computed yet
    for (const uint8_t bit : kDirectionBits)
    {
        if (device.mButtonsPressed & bit)
            device.mRepeatTimer = device.mRepeatDelay;
        if (device.mButtonsHeld & bit)
        {
            // A held direction button repeats without consulting the repeat switches, and does not
            // affect the rate.
            repeating |= bit;
            continue;
        }
        const bool vertical = bit == kPadUp || bit == kPadDown;
        const bool repeatOn = vertical ? sVerticalRepeat : sHorizontalRepeat;
        if (repeatOn && (device.mDirections & bit))
        {
            repeating |= bit;
            const float axis = std::fabs(vertical ? device.mLeftStickY : device.mLeftStickX);
            // Maps the travel beyond the threshold to 0..1, so the threshold must stay below 1 to
            // avoid dividing by zero. With 0.7, an axis at 0.85 gives 0.5 and a rate of 0.9; full
            // travel gives 1.5, shortening the default 0.3 second delay to 0.2.
            const float travel = std::clamp((axis - threshold) / (1.0f - threshold), 0.0f, 1.0f);
            rate = std::max(rate, 1.2f * travel + 0.3f);
        }
    }
    if (repeating == 0)
        return;
    // Only buttons are repeating, so the timer runs in real time.
    if (rate < 0.0f)
        rate = 1.0f;
    device.mRepeatTimer -= gRealDeltaSeconds * rate;
    if (device.mRepeatTimer > 0.0f)
        return;
    // Adding the interval instead of assigning it carries the overshoot into the next repeat,
    // which keeps the average pace steady. At most one round is posted per call, however long the
    // frame was.
    device.mRepeatTimer += device.mRepeatInterval;
    for (const uint8_t bit : kDirectionBits)
    {
        if (repeating & bit)
            PostEvent(MakeEvent(kInputPadButton, bit, 0, device.mPlayer));
    }
}

void WInput::PostEvent(const WInputEvent& event)
{
    // When the queue is full the newest event is lost and the waiting ones are kept.
    if (mEventCount >= kQueueSize)
    {
        LogMessage("Event Queue full\n");
        return;
    }
    WInputEvent& queued = mQueue[mEventCount++];
    queued = event;
    queued.mData.mTime = event.mTime;
    queued.mData.mPlayer = event.mPlayer;
}

bool WInput::PopEvent(WInputEvent* outEvent)
{
    if (mEventCount == 0 || !outEvent)
        return false;
    *outEvent = mQueue[0];
    RemoveEventAt(0);
    // Read from the copy, since slot 0 already holds the next event. PeekEvent and RemoveEventAt
    // do not change this player.
    mLastEventPlayer = outEvent->mPlayer;
    return true;
}

bool WInput::PeekEvent(WInputEvent** outEvent)
{
    if (!outEvent)
        return false;
    *outEvent = mEventCount > 0 ? &mQueue[0] : nullptr;
    return mEventCount > 0;
}

void WInput::RemoveEventAt(int index)
{
    if (index < 0 || index >= mEventCount)
        return;
    // The ranges overlap, which std::copy allows here because the destination starts before the
    // source.
    std::copy(mQueue + index + 1, mQueue + mEventCount, mQueue + index);
    --mEventCount;
}

int WInput::GetEventPlayer() const
{
    return mLastEventPlayer;
}

void WInput::PostKeyEvent(int type, int virtualKey, const char* character)
{
    // A message can carry any wParam; only real virtual keys index the key table.
    if (gKeyboardInputBlocked || virtualKey < 0 || virtualKey >= kKeyCount)
        return;
    const int32_t code = gKeyCodeTable[virtualKey];
    // The byte is sign-extended, so a character of 0xE9 arrives as -23; readers that want 0..255
    // must mask it.
    const int32_t position = character ? static_cast<int32_t>(static_cast<int8_t>(*character)) : code;
    PostEvent(MakeEvent(type, code, position, 0));
}

void WInput::PostCharEvent(int32_t character)
{
    if (gKeyboardInputBlocked)
        return;
    PostEvent(MakeEvent(kInputChar, character, 0, 0));
}

void WInput::SetKeyboardPlayer(int player)
{
    if (gKeyboardInputBlocked)
        return;
    for (int i = 0; i < mEventCount; ++i)
    {
        if (mQueue[i].mType != kInputKeyDown)
            continue;
        if (IsPlayerEnabled(player))
            mQueue[i].mPlayer = player;
        else
            RemoveEventAt(i);
        // Only the oldest key-down is handled. Returning at once also means the loop never
        // continues over indexes shifted by RemoveEventAt.
        return;
    }
}

void WInput::PostMouseButtonEvent(int type, int button, int player)
{
    if (gMouseInputBlocked)
        return;
    // The position is the one from the last cursor read, not one carried by the message.
    PostEvent(MakeEvent(type, MouseCode(button, mMouseX), mMouseY, player));
    ShowMouseCursor();
}

void WInput::PostWheelEvent(int clicks)
{
    if (gMouseInputBlocked)
        return;
    PostEvent(MakeEvent(kInputWheel, clicks, 0, 0));
}

void WInput::HideMouseCursor()
{
    if (sSystemCursorHidden)
        return;
    sSystemCursorHidden = true;
    mCursorShown = false;
    if (win32::ShowCursor(false) != 0)
        win32::ShowCursor(true);
}

void WInput::ShowMouseCursor()
{
    // ShowCursor changes a counter, not a state, so this flag keeps repeated calls from counting
    // again.
    if (!sSystemCursorHidden)
        return;
    sSystemCursorHidden = false;
    mCursorShown = true;
    if (win32::ShowCursor(true) == 1)
        win32::ShowCursor(false);
}

WInputDevice* WInput::GetDevice(int index)
{
    return index >= 0 && index < kMaxDevices ? &mDevices[index] : nullptr;
}

bool WInput::IsKeyDown(int keyCode) const
{
    return keyCode >= 0 && keyCode < kKeyCount && mKeyDown[keyCode];
}

bool WInput::WasKeyPressed(int keyCode) const
{
    return keyCode >= 0 && keyCode < kKeyCount && mKeyPressed[keyCode];
}

bool WInput::IsMouseButtonDown(int button) const
{
    return button >= 0 && button < kMouseButtons && mMouseDown[button];
}

bool WInput::WasMouseButtonPressed(int button) const
{
    return button >= 0 && button < kMouseButtons && mMousePressed[button];
}

void WInput::SetDirectionRepeat(bool horizontal, bool vertical)
{
    sHorizontalRepeat = horizontal;
    sVerticalRepeat = vertical;
}

void WInput::SetAxisOptions(bool horizontal, bool vertical)
{
    sHorizontalAxis = horizontal;
    sVerticalAxis = vertical;
}

void WInput::InitKeyTable()
{
    using namespace win32;
    // Keys not filled in below keep code 0.
    std::memset(gKeyCodeTable, 0, sizeof(gKeyCodeTable));
    struct Pair
    {
        uint8_t mKey;
        uint8_t mCode;
    };
    static constexpr Pair kPairs[] = {
        {VK_BACK, 8},         {VK_TAB, 9},          {VK_CLEAR, 27},      {VK_RETURN, 13},
        {VK_SHIFT, 178},      {VK_ESCAPE, 27},      {VK_SPACE, 32},      {VK_PRIOR, 11},
        {VK_NEXT, 12},        {VK_END, 4},          {VK_HOME, 1},        {VK_LEFT, 28},
        {VK_UP, 30},          {VK_RIGHT, 29},       {VK_DOWN, 31},       {VK_DELETE, 127},
        {VK_MULTIPLY, 158},   {VK_ADD, 154},        {VK_SUBTRACT, 155},  {VK_DECIMAL, 156},
        {VK_DIVIDE, 159},     {VK_LSHIFT, 178},     {VK_RSHIFT, 179},    {VK_LCONTROL, 176},
        {VK_RCONTROL, 177},   {VK_OEM_1, 59},       {VK_OEM_PLUS, 61},   {VK_OEM_COMMA, 44},
        {VK_OEM_MINUS, 45},   {VK_OEM_PERIOD, 46},  {VK_OEM_2, 47},      {VK_OEM_3, 96},
        {VK_OEM_4, 91},       {VK_OEM_5, 92},       {VK_OEM_6, 93},      {VK_OEM_7, 39},
    };
    for (const Pair& pair : kPairs)
        gKeyCodeTable[pair.mKey] = pair.mCode;
    // The virtual keys of digits and letters equal their ASCII codes. Letters map to lower case,
    // so 'C' becomes 99 whether or not Shift is held.
    for (int i = 0; i < 10; ++i)
    {
        gKeyCodeTable['0' + i] = static_cast<uint8_t>(48 + i);
        gKeyCodeTable[VK_NUMPAD0 + i] = static_cast<uint8_t>(144 + i);
    }
    for (int i = 0; i < 26; ++i)
        gKeyCodeTable['A' + i] = static_cast<uint8_t>(97 + i);
    // F1 to F15 take 129 to 143 and the numeric pad starts at 144, so one more function key here
    // would collide with numeric pad 0.
    for (int i = 0; i < 15; ++i)
        gKeyCodeTable[VK_F1 + i] = static_cast<uint8_t>(129 + i);
}

void WInput::ConfineCursor()
{
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    GetAdapterMonitorRect(0, &top, &left, &width, &height);
    // Also guarantees that the lower bound of each clamp below does not exceed its upper bound,
    // which std::clamp requires.
    if (width <= left || height <= top)
        return; // no monitor answered
    win32::POINT point;
    win32::GetCursorPos(&point);
    win32::ScreenToClient(GetMainWindow(), &point);
    win32::POINT clamped = point;
    clamped.x = std::clamp<int32_t>(point.x, left, width - 1);
    clamped.y = std::clamp<int32_t>(point.y, top, height - 1);
    if (clamped.x == point.x && clamped.y == point.y)
        return;
    // The rectangle is compared with the client position (the same as the screen position in
    // full screen); the pointer is moved in screen coordinates.
    win32::ClientToScreen(GetMainWindow(), &clamped);
    win32::SetCursorPos(clamped.x, clamped.y);
    // The position read earlier in Poll is out of date once the pointer has been moved.
    ReadCursor();
}

void WInput::ReadCursor()
{
    win32::POINT point;
    win32::GetCursorPos(&point);
    win32::ScreenToClient(GetMainWindow(), &point);
    // The interface works in logical units; with scaling on they differ from window pixels, and
    // this is the one place where pixels become logical units.
    win32::RECT client;
    int logicalWidth = 0;
    int logicalHeight = 0;
    gRenderState->GetSize(&logicalWidth, &logicalHeight);
    if (win32::GetClientRect(GetMainWindow(), &client))
    {
        // 64-bit values keep the product from overflowing. In a client area 1920 wide with a
        // logical width of 960, pixel 500 becomes 250. An empty client area skips the scaling,
        // which would divide by zero.
        const int64_t windowWidth = client.right - client.left;
        const int64_t windowHeight = client.bottom - client.top;
        if (windowWidth > 0 && logicalWidth > 0)
            point.x = static_cast<int32_t>(static_cast<int64_t>(point.x) * logicalWidth / windowWidth);
        if (windowHeight > 0 && logicalHeight > 0)
            point.y = static_cast<int32_t>(static_cast<int64_t>(point.y) * logicalHeight / windowHeight);
    }
    // Clamped before narrowing, so a far-off position sticks at the limit instead of wrapping to
    // the other side.
    mMouseX = static_cast<int16_t>(std::clamp<int32_t>(point.x, INT16_MIN, INT16_MAX));
    mMouseY = static_cast<int16_t>(std::clamp<int32_t>(point.y, INT16_MIN, INT16_MAX));
}

void CreateInputHandler()
{
    if (gInputHandler)
        return;
    // The global is set before InitDirectInput runs, so code reached during start-up can already
    // find the handler.
    gInputHandler = new WInput;
    gInputHandler->InitDirectInput();
}

void DestroyInputHandler()
{
    WASSERT_TEXT(gInputHandler != nullptr, "gInputHandler != NULL");
    if (!gInputHandler)
        return;
    // Must come before the delete, which leaves the destructor nothing to release.
    gInputHandler->ShutdownDevices();
    delete gInputHandler;
    gInputHandler = nullptr;
}
