#pragma once
// The battle HUD's top strip: a layout only.
#include "corvalib/Interface/WMenuScreen.h"

class CHud_Top : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_top_screen_stuff.slb";
    explicit CHud_Top(WGraphicGroup* owner);
};
