/*
 * Fills the widgets of four player slots on a battle HUD layout, plus one number box that belongs
 * to no slot. The setters keep no widget pointers: at each call they compute an id from the slot
 * index and a two-letter suffix and look the widget up. Command points and building tallies are
 * formatted into a local buffer and share one text setter, while names go in as wide text.
 */
#include "source/gameiface/CHud_Side.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/game/CVeskBattle.h"

#include <algorithm>
#include <cstdio>

CHud_Side::CHud_Side(WGraphicGroup* owner) : WMenuScreen(owner)
{
    SetScreenName("CHud_Side");
}

int32_t CHud_Side::SlotId(int index, const char (&suffix)[3])
{
    // Puts the first character in the highest byte: index 1 with "nm" gives 'p', '2', 'n', 'm', or
    // 0x70326E6D. The index is not checked here, so the setters test its range first.
    return static_cast<int32_t>('p') << 24 | static_cast<int32_t>('1' + index) << 16 |
           static_cast<int32_t>(static_cast<uint8_t>(suffix[0])) << 8 | static_cast<uint8_t>(suffix[1]);
}

void CHud_Side::SetSlotText(int index, const char (&suffix)[3], const char* text)
{
    if (index < 0 || index >= kSlots)
        return;
    auto* box = dynamic_cast<WTextBox*>(FindByID(SlotId(index, suffix)));
    WASSERT_TEXT(box != nullptr, "tb");
    if (box)
        box->SetTextA(text);
}

void CHud_Side::SetPlayerName(int index, const std::u16string& name)
{
    if (index < 0 || index >= kSlots)
        return;
    auto* box = dynamic_cast<WTextBox*>(FindByID(SlotId(index, "nm")));
    WASSERT_TEXT(box != nullptr, "tb");
    if (box)
        box->SetTextW(name.c_str());
}

void CHud_Side::SetPlayerFlag(int index)
{
    if (index < 0 || index >= kSlots)
    {
        WASSERT_TEXT(false, "0");
        return;
    }
    auto* flag = dynamic_cast<WSprite*>(FindByID(SlotId(index, "fi")));
    WASSERT_TEXT(flag != nullptr, "flagImage != NULL");
    if (!flag)
        return;
    flag->Reset();
    // With no battle running, or no flag for the nation, the sprite stays as Reset left it and is
    // still made visible.
    if (WImageSPA* image = gVeskBattle ? gVeskBattle->GetNationFlag(index, false) : nullptr)
    {
        flag->SetImage(image, false, false);
        flag->FitScaleToSize();
    }
    flag->SetVisible(true);
}

void CHud_Side::SetCommandPoints(int index, int32_t inUse, int32_t available, int32_t reserve)
{
    char text[48];
    // The reserve is the last bound applied: 3 in use, 12 available and a reserve of 10 read
    // "3/10/10", and an available count of -2 reads as 0.
    std::snprintf(text, sizeof(text), "%d/%d/%d", inUse, std::min(reserve, std::max(available, 0)), reserve);
    SetSlotText(index, "cd", text);
}

void CHud_Side::SetBuildingTally(int index, int32_t atStart, int32_t now)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d/%d", now, atStart);
    SetSlotText(index, "sd", text);
}

void CHud_Side::SetGodFavor(int32_t value)
{
    auto* box = dynamic_cast<WTextBox*>(FindByID(static_cast<int>('gfid')));
    WASSERT_TEXT(box != nullptr, "godFavorText");
    if (!box)
        return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    box->SetTextA(text);
}
