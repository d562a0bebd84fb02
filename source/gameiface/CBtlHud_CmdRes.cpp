/*
 * Sets the screen name only; everything else is plain WMenuScreen behaviour.
 */
#include "source/gameiface/CBtlHud_CmdRes.h"

CBtlHud_CmdRes::CBtlHud_CmdRes(WGraphicGroup* owner) : WMenuScreen(owner)
{
    SetScreenName("CBtlHud_CmdRes");
}
