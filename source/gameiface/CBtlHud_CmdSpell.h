#pragma once
// The battle HUD's spell panel: a press inside it also reaches the battle mode as a map click.
#include "corvalib/Interface/WMenuScreen.h"

class CBtlHud_CmdSpell : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_commands_current_spell.slb";
    static constexpr int kEventMouseDown = 9;

    explicit CBtlHud_CmdSpell(WGraphicGroup* owner);
    int HandleInputEvent(int type, WInputEventData data) override;
};
