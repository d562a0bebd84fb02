#pragma once
// The battle HUD's reserve panel: a plain screen beside the command panels.
#include "corvalib/Interface/WMenuScreen.h"

class CBtlHud_CmdRes : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_commands_reserve.slb";
    explicit CBtlHud_CmdRes(WGraphicGroup* owner);
};
