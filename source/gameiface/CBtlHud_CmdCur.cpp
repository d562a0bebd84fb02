/*
 * Draws a unit's health bar on top of the regular screen content. SetBarValues stores the three
 * figures, and Draw scales them to pixel widths through BarWidth, with the bar's size taken once
 * from a graphic of the layout.
 */
#include "source/gameiface/CBtlHud_CmdCur.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "source/gameiface/CBattleHud.h"

#include <algorithm>

CBtlHud_CmdCur::CBtlHud_CmdCur(WGraphicGroup* owner) : WMenuScreen(owner)
{
    SetScreenName("CBtlHud_CmdCur");
}

int CBtlHud_CmdCur::HandleInputEvent(int type, WInputEventData data)
{
    return WCommander::HandleInputEvent(type, data);
}

void CBtlHud_CmdCur::SetBarValues(float maximum, float first, float second)
{
    mBarMaximum = maximum;
    mBarFirst = first;
    mBarSecond = second;
}

int16_t CBtlHud_CmdCur::BarWidth(float fullWidth, float value, float maximum)
{
    // A zero maximum divides nothing: only the black bar shows.
    if (maximum <= 0.0f)
        return 0;
    return static_cast<int16_t>(std::clamp(fullWidth * value / maximum, 0.0f, fullWidth));
}

void CBtlHud_CmdCur::Draw()
{
    WMenuScreen::Draw();
    if (!mBarLaidOut)
    {
        // While 'hebr' is not found no bar is drawn, and the next frame looks again.
        auto* place = dynamic_cast<WGraphic2D*>(FindByID(static_cast<int>('hebr')));
        if (!place)
            return;
        mBarRect[0] = kBarX;
        mBarRect[1] = kBarY;
        mBarRect[2] = place->GetWidthf();
        mBarRect[3] = place->GetHeightf();
        mBarLaidOut = true;
    }
    WDrawDevice* device = gRenderer;
    if (!device)
        return;
    const float width = mBarRect[2];
    float rect[4] = {mBarRect[0], mBarRect[1], width, mBarRect[3]};
    device->FillRectSolid(rect, BattleHudColour(255, 0, 0, 0));
    // Red is painted last, over the green. At width 120 with maximum 200, first 150 and second
    // 100, green is 90 wide, red covers its left 60, and green shows from 60 to 90.
    rect[2] = BarWidth(width, mBarFirst, mBarMaximum);
    device->FillRectSolid(rect, BattleHudColour(255, 0, 255, 0));
    rect[2] = BarWidth(width, mBarSecond, mBarMaximum);
    device->FillRectSolid(rect, BattleHudColour(255, 255, 0, 0));
}
