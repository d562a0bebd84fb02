#pragma once
// The input event record: queued by the input handler, handed by value up the chain of command.

#include <cstdint>

// What a commander receives. For mouse events the code word holds the button in its low 16 bits
// and the x position in its high 16 bits; the position word holds the y position (mouse) or the
// character (keys) in its low 16 bits.
struct WInputEventData
{
    int32_t mCode = 0;     // key code, character, button mask, wheel clicks or navigation command
    int32_t mPosition = 0; // y position or character
    double mTime = 0.0;    // copy of the event time, seconds (GetElapsedSeconds)
    int32_t mPlayer = 0;   // copy of the event's player
};

struct WInputEvent
{
    double mTime = 0.0;   // GetElapsedSeconds when posted
    int32_t mType = 0;    // one of the kInput... types
    WInputEventData mData;
    int32_t mPlayer = 0;  // player index, 0 unless set otherwise
};

// Event types.
enum : int32_t
{
    kInputNavigation = 1,       // code word = navigation command (1 accept .. 9 pad button)
    kInputPadButton = 3,        // code word = one pad button bit
    kInputKeyDown = 5,          // code word = engine key code
    kInputKeyUp = 6,
    kInputMouseMove = 8,
    kInputMouseDown = 9,        // button 0 left, 1 middle, 2 right
    kInputMouseUp = 10,
    kInputMouseDoubleClick = 11,
    kInputWheel = 12,           // code word = clicks
    kInputChar = 13,            // code word = character code
    kInputPaste = 14,
};

// Navigation commands carried by kInputNavigation events.
enum : int32_t
{
    kNavAccept = 1,
    kNavCancel = 2,
    kNavUp = 3,
    kNavDown = 4,
    kNavLeft = 5,
    kNavRight = 6,
    kNavPageUp = 7,
    kNavPageDown = 8,
    kNavPadButton = 9,
};
