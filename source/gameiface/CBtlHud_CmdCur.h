#pragma once
// The battle HUD's current-unit panel: the special button and bar, and the first selected unit's
// health bar, three filled rectangles at a fixed screen point: black over the full width, green
// for the living troops' share and red for the current hit points' share of the maximum. Input
// goes straight up the commander chain.
#include "corvalib/Interface/WMenuScreen.h"

class CBtlHud_CmdCur : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_commands_current.slb";
    static constexpr float kBarX = 650.0f;   // screen pixels
    static constexpr float kBarY = 24.0f;

    explicit CBtlHud_CmdCur(WGraphicGroup* owner);
    int HandleInputEvent(int type, WInputEventData data) override;
    void Draw() override;

    // Written by the battle mode every frame (hit points).
    void SetBarValues(float maximum, float first, float second);

    // A bar piece's width: full width x value / maximum within 0 .. full width, truncated to 16
    // bits; 0 for a maximum of 0 or less.
    static int16_t BarWidth(float fullWidth, float value, float maximum);

private:
    float mBarMaximum = 0.0f;
    float mBarFirst = 0.0f;
    float mBarSecond = 0.0f;
    bool mBarLaidOut = false;
    float mBarRect[4] = {};
};
