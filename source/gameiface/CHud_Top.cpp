/*
 * Names the top strip's screen; the constructor does nothing else itself.
 */
#include "source/gameiface/CHud_Top.h"

CHud_Top::CHud_Top(WGraphicGroup* owner) : WMenuScreen(owner)
{
    SetScreenName("CHud_Top");
}
