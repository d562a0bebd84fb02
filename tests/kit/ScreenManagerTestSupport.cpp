/*
 * Supports screen tests with a clock that moves whenever it is read and a lookup of displayed
 * text.
 */
#include "tests/kit/ScreenManagerTestSupport.h"

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenManager.h"

int64_t ModalFrameClock()
{
    // Never reset between tests, so only differences between readings count.
    static int64_t milliseconds = 0;
    milliseconds += 17;
    return milliseconds;
}

std::string CurrentScreenText(const WScreenManager& manager, int32_t id)
{
    WMenuScreen* const screen = manager.GetCurrentScreen();
    auto* const box = screen != nullptr ? dynamic_cast<WTextBox*>(screen->FindChildByID(id)) : nullptr;
    char text[512] = {};
    if (box != nullptr)
        box->GetText(text, sizeof(text));
    return text;
}
