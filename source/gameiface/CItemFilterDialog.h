#pragma once
// The item shop's type filter: one toggle button per item type, each button's id being the type's
// bit. The shop runs it modally with its mask; accepting reports the edited mask, cancelling the
// one it was opened with. An excluded type shows selected with a dimmed label. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <array>
#include <cstdint>

class CItemFilterDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_item_filter.slb";
    static constexpr int kCmdToggle = 1102; // parameter: points to the type's bit (uint32_t)
    static constexpr uint32_t kLabelDimAlpha = 64;
    // The type bits in the order the buttons are set up: weapons, then armour.
    static constexpr std::array<uint32_t, 18> kTypeBits = {
        0x100,  0x400,   0x1000,  0x200, 0x8000, 0x10000, 0x20000, 0x800,  0x1000000,
        0x2000, 0x4000000, 0x20000000, 0x80, 0x40, 0x20, 0x10, 0x4000, 0x10000000};

    CItemFilterDialog(WGraphicGroup* parent, int32_t initialMask);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;

    // The type's button shows `on` (included) as unselected with its normal label.
    void SetFilterButton(uint32_t bit, bool on);

    int32_t GetInitialMask() const { return mInitialMask; }
    int32_t GetWorkingMask() const { return mWorkingMask; }

private:
    int32_t mInitialMask = -1;
    int32_t mWorkingMask = -1;
};
