/*
 * Drains the input queue in one call: the handler polls its devices, then each popped record is
 * unpacked into a button and a signed position and routed by its type. Button events reach the
 * target commander only when the display tree's dispatch returns false. The double-click flags
 * change around those dispatches, so the order within each case matters.
 */
#include "corvalib/Io/WEvents.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"

namespace
{
constexpr int kMouseButtons = 3;

// Events are posted by our own handler, but a posted record can hold any button word; only the
// three mouse buttons have a double-click flag.
bool IsMouseButton(int button)
{
    return button >= 0 && button < kMouseButtons;
}
} // namespace

void DispatchInputEvents()
{
    WASSERT_TEXT(gInputHandler != nullptr, "gInputHandler != NULL");
    if (!gInputHandler)
        return;
    gInputHandler->Poll();

    WInputEvent event;
    while (gInputHandler && !gAppDone && gInputHandler->PopEvent(&event))
    {
        const int button = event.mData.mCode & 0xFFFF;
        // The high 16 bits hold x as a signed value: the unsigned cast keeps the shift logical and
        // int16_t restores the sign, so a high word of 0xFFFE gives -2.
        const float x = static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(event.mData.mCode) >> 16));
        const float y = static_cast<float>(static_cast<int16_t>(event.mData.mPosition & 0xFFFF));
        switch (event.mType)
        {
        case kInputMouseDown:
            if (IsMouseButton(button))
                gMouseDoubleClicked[button] = false;
            if (!DispatchMouseDown(button, x, y))
                WCommander::SendToTarget(event.mType, event.mData);
            break;
        case kInputMouseUp:
            if (!DispatchMouseUp(button, x, y))
                WCommander::SendToTarget(event.mType, event.mData);
            // Cleared only after the release was dispatched, so its handlers can still see that it
            // ends a double click.
            if (IsMouseButton(button))
                gMouseDoubleClicked[button] = false;
            break;
        case kInputMouseDoubleClick:
            if (IsMouseButton(button))
                gMouseDoubleClicked[button] = true;
            if (!DispatchMouseDoubleClick(button, x, y))
                WCommander::SendToTarget(event.mType, event.mData);
            break;
        case kInputMouseMove:
            TrackRootMouse(x, y);
            WCommander::SendToTarget(event.mType, event.mData);
            break;
        default:
            WCommander::SendToTarget(event.mType, event.mData);
            break;
        }
    }
}
