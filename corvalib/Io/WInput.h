#pragma once
// The input handler: turns window messages and polled device state into a queue of input
// events, which the input dispatch (DispatchInputEvents) empties once a frame. There is one
// handler, gInputHandler, created by the application's SetUp and destroyed by its ShutDown.
// The window procedure posts key, character, mouse-button, wheel and paste events; the handler
// itself adds mouse moves and pad buttons when it polls. Main thread only.

#include "corvalib/Io/WInputEvent.h"

#include <cstdint>

namespace dinput
{
class IDirectInput8;
}

// Pad button bits (also the navigation bits of the chain of command's pad table).
enum : uint32_t
{
    kPadUp = 0x1,
    kPadDown = 0x2,
    kPadLeft = 0x4,
    kPadRight = 0x8,
    kPadButton = 0x10,
    kPadAccept = 0x100,
    kPadCancel = 0x200,
    kPadPageUp = 0x1000,
    kPadPageDown = 0x4000,
};

// One pointing or pad device. Only the keyboard/mouse device exists in this system: its pad and
// pointer-active flags stay false and its stick, trigger and pad-button fields stay 0.
struct WInputDevice
{
    int32_t mPlayer = 0;             // whose events this device produces
    int32_t mPresent = 0;            // 1 for a device in use
    bool mIsPad = false;             // a game pad feeds the analogue fields below; test before reading them
    float mLeftStickX = 0.0f;        // -1 .. 1; the direction bits come from this stick
    float mLeftStickY = 0.0f;        // -1 .. 1, positive down
    uint8_t mDirections = 0;         // kPadUp/Down/Left/Right from the stick
    uint8_t mNewDirections = 0;      // set this frame
    uint8_t mPreviousDirections = 0;
    float mRightStickX = 0.0f;
    float mRightStickY = 0.0f;
    float mRepeatTimer = 0.3f;       // seconds until the next repeat
    float mRepeatDelay = 0.3f;       // seconds from a press to its first repeat
    float mRepeatInterval = 0.07f;   // seconds between repeats (divided by the rate)
    uint32_t mButtonsHeld = 0;       // pad button bits
    uint32_t mButtonsPressed = 0;    // pressed this frame, new directions included
    uint32_t mButtonsPrevious = 0;
    float mAxisThreshold = 0.7f;     // stick travel that counts as a direction
    float mLeftTrigger = 0.0f;       // 0 .. 1
    float mRightTrigger = 0.0f;
    int16_t mPointerX = 0;           // client pixels; the cursor for the keyboard/mouse device
    int16_t mPointerY = 0;
    bool mPointerActive = false;
    float mPointerDirectionX = 0.0f;
    float mPointerDirectionY = 0.0f;
    bool mMousePressed[3] = {};      // left, middle, right
    bool mMouseDown[3] = {};         // copied from the mouse by every Poll
    bool mMousePrevious[3] = {};
    const char* mName = nullptr;     // "keyboard/mouse" for the keyboard/mouse device
};

class WInput
{
public:
    static constexpr int kMaxDevices = 4;
    static constexpr int kQueueSize = 32;
    static constexpr int kKeyCount = 256;

    WInput();
    WInput(const WInput&) = delete;
    WInput& operator=(const WInput&) = delete;
    virtual ~WInput();

    // Creates the device-layer object (a failure shows a box and input goes on with keyboard and
    // mouse), fills gKeyCodeTable, reads the cursor, then ResetDevices.
    virtual void InitDirectInput();
    // One device: keyboard/mouse, present, player 0.
    virtual void ResetDevices();
    // Forgets every device and releases the device-layer object.
    virtual void ShutdownDevices();
    // Once a frame (from the dispatch): key and mouse-button states, the cursor, then
    // UpdateStates and GenerateEvents.
    virtual void Poll();
    // Unless mouse input is blocked: forgets the previous cursor position and the interface's
    // mouse position, and posts a move to the current position while the cursor is shown.
    virtual void ResetMouse();
    // Drops queued key and mouse messages of the window and every queued event.
    virtual void ClearEvents();

    // Players 0 to 31; events and devices of a player whose bit is clear are ignored.
    virtual void SetOnlyPlayer(int player);
    virtual void EnablePlayer(int player);
    virtual void EnableAllPlayers();
    virtual bool IsPlayerEnabled(int player) const;  // false outside 0..31
    // The k-th enabled player among 0 to 3, or -1.
    virtual int GetEnabledPlayer(int k) const;
    virtual int GetFirstEnabledPlayer() const;
    virtual int CountEnabledPlayers() const;  // among 0 to 3
    virtual uint32_t GetPlayerMask() const;
    virtual void SetPlayerMask(uint32_t mask);

    virtual void UpdateStates();
    virtual void GenerateEvents();
    // Direction bits of device `index` from its stick, then its pressed-this-frame buttons.
    virtual void UpdateDevice(int index);

    // Appends a copy (time and player copied into the event data); when 32 events wait, logs
    // "Event Queue full\n" and drops it.
    virtual void PostEvent(const WInputEvent& event);
    // The oldest event, removed; false when the queue is empty.
    virtual bool PopEvent(WInputEvent* outEvent);
    // The oldest event in place (valid until the queue changes); false and null when empty.
    virtual bool PeekEvent(WInputEvent** outEvent);
    // Removes one event keeping the order; nothing for an index out of range.
    virtual void RemoveEventAt(int index);
    // The player of the last event taken from the queue.
    virtual int GetEventPlayer() const;

    // Unless keyboard input is blocked: a key event of `type` (key down, key up, character or
    // paste) for a virtual key 0..255 (others are ignored). Code word: gKeyCodeTable[key];
    // position word: the character (sign-extended byte) when one is given, else the code.
    virtual void PostKeyEvent(int type, int virtualKey, const char* character);
    // Unless keyboard input is blocked: a character event with the code.
    virtual void PostCharEvent(int32_t character);
    // Unless keyboard input is blocked: the oldest queued key-down becomes `player`'s, or is
    // removed when that player is not enabled.
    virtual void SetKeyboardPlayer(int player);
    // Unless mouse input is blocked: button (0 left, 1 middle, 2 right) and the cursor position,
    // then the cursor is shown.
    virtual void PostMouseButtonEvent(int type, int button, int player);
    // Unless mouse input is blocked: a wheel event of `clicks` (positive away from the user).
    virtual void PostWheelEvent(int clicks);
    virtual void HideMouseCursor();
    virtual void ShowMouseCursor();

    // Readers of the handler's state.
    int GetEventCount() const { return mEventCount; }
    int GetDeviceCount() const { return mDeviceCount; }
    // Null outside 0 .. kMaxDevices - 1.
    WInputDevice* GetDevice(int index);
    // Engine key codes 0..255 (gKeyCodeTable); false outside.
    bool IsKeyDown(int keyCode) const;
    bool WasKeyPressed(int keyCode) const;
    // Mouse buttons 0 left, 1 middle, 2 right; pointing device 3 has none and counts as not held.
    bool IsMouseButtonDown(int button) const;
    bool WasMouseButtonPressed(int button) const;
    // The cursor in client pixels.
    int16_t GetMouseX() const { return mMouseX; }
    int16_t GetMouseY() const { return mMouseY; }
    // The pointer drag: one runs while the middle button is held (Poll starts it where the
    // button went down). True while it runs, with where it started.
    bool GetDragStart(int16_t* outX, int16_t* outY) const;
    bool IsCursorShown() const { return mCursorShown; }
    // While set and the window is active, every Poll keeps the system pointer on adapter 0's
    // monitor. Off at creation; nothing in the program sets it.
    void SetConfineCursor(bool confine) { mConfineCursor = confine; }
    bool GetConfineCursor() const { return mConfineCursor; }

    // The axis and repeat switches shared by every handler (all on at start).
    static void SetDirectionRepeat(bool horizontal, bool vertical);
    static void SetAxisOptions(bool horizontal, bool vertical);
    // Fills gKeyCodeTable: virtual key to engine key code, 0 for keys without one.
    static void InitKeyTable();

private:
    void ReadCursor();
    // Clamps the pointer's client position into the monitor rectangle and moves the system
    // pointer there; then reads it again.
    void ConfineCursor();
    void GenerateRepeats(WInputDevice& device);

    int mDeviceCount = 0;
    WInputDevice mDevices[kMaxDevices];
    WInputEvent mQueue[kQueueSize];
    int mEventCount = 0;
    int mLastEventPlayer = 0;
    uint32_t mPlayerMask = 0xFFFFFFFF;
    int16_t mMouseX = 0;                    // logical units (client pixels scaled)
    int16_t mMouseY = 0;
    int16_t mPreviousMouseX = 0;
    int16_t mPreviousMouseY = 0;
    bool mMousePressed[3] = {};             // left, middle, right
    bool mMouseDown[3] = {};
    bool mMousePrevious[3] = {};
    bool mDragging = false;
    int16_t mDragStartX = 0;
    int16_t mDragStartY = 0;
    bool mCursorShown = true;
    bool mConfineCursor = false;
    bool mKeyDown[kKeyCount] = {};          // by engine key code
    bool mKeyPressed[kKeyCount] = {};
    bool mKeyPrevious[kKeyCount] = {};
    dinput::IDirectInput8* mDirectInput = nullptr;
};

// The handler; null before the application's SetUp and after its ShutDown.
extern WInput* gInputHandler;
// Virtual key to engine key code.
extern uint8_t gKeyCodeTable[256];
// The system keyboard state, read by the window procedure on every key message.
extern uint8_t gKeyboardState[256];
// Set by the game modes while they load: key, character, paste and player-tagging requests
// (keyboard) or button, wheel and move events (mouse) are dropped.
extern bool gKeyboardInputBlocked;
extern bool gMouseInputBlocked;
// Per mouse button: true while its current click is a double click.
extern bool gMouseDoubleClicked[3];

// Nothing when the handler exists; else creates it and starts it (InitDirectInput).
void CreateInputHandler();
// Asserts "gInputHandler != NULL"; shuts the devices down and deletes the handler.
void DestroyInputHandler();
