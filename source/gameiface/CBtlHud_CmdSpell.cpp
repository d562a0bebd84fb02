/*
 * Passes a mouse press to the running battle first; the normal screen handling then gets the event
 * as well.
 */
#include "source/gameiface/CBtlHud_CmdSpell.h"

#include "source/game/CVeskBattle.h"

CBtlHud_CmdSpell::CBtlHud_CmdSpell(WGraphicGroup* owner) : WMenuScreen(owner)
{
    SetScreenName("CBtlHud_CmdSpell");
}

int CBtlHud_CmdSpell::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kEventMouseDown && gVeskBattle)
    {
        const int button = data.mCode & 0xFFFF;
        // The int16_t cast keeps the sign: a code of 0xFFFF0001 is button 1 at x -1.
        const auto x = static_cast<int16_t>(static_cast<uint32_t>(data.mCode) >> 16);
        const auto y = static_cast<int16_t>(data.mPosition & 0xFFFF);
        gVeskBattle->HandleMouseClick(button, x, y);
    }
    return WMenuScreen::HandleInputEvent(type, data);
}
