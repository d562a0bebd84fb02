#pragma once
// The battle HUD's side panel: one slot per player (name, nation flag, command points, building
// tally) and the own god favour. Slot indexes 0 to 3; any other index does nothing.
#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>
#include <string>

class CHud_Side : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_right_side.slb";
    static constexpr int kSlots = 4;

    explicit CHud_Side(WGraphicGroup* owner);

    void SetPlayerName(int index, const std::u16string& name);
    // The battle mode's flag image of nation `index`, fitted to the slot's sprite.
    void SetPlayerFlag(int index);
    // "in use/still available/reserve", the available points kept within 0 .. reserve.
    void SetCommandPoints(int index, int32_t inUse, int32_t available, int32_t reserve);
    // "now/at start".
    void SetBuildingTally(int index, int32_t atStart, int32_t now);
    void SetGodFavor(int32_t value);

    // The slot's widget id: 'p<index+1>' followed by the two-letter suffix ("nm", "fi", ...).
    static int32_t SlotId(int index, const char (&suffix)[3]);

private:
    void SetSlotText(int index, const char (&suffix)[3], const char* text);
};
