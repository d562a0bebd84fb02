/*
 * Edits a bit mask of item types and hands the result to whoever runs the dialog. Loading sets
 * each button from the mask, a toggle flips one bit of the working copy and redraws its button,
 * and the initial mask stays unchanged so that cancelling can report it.
 */
#include "source/gameiface/CItemFilterDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WTextButton.h"

CItemFilterDialog::CItemFilterDialog(WGraphicGroup* parent, int32_t initialMask)
    : WMenuScreen(parent), mInitialMask(initialMask), mWorkingMask(initialMask)
{
}

void CItemFilterDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mWorkingMask = mInitialMask;
    for (const uint32_t bit : kTypeBits)
        SetFilterButton(bit, (static_cast<uint32_t>(mWorkingMask) & bit) != 0);
}

void CItemFilterDialog::SetFilterButton(uint32_t bit, bool on)
{
    auto* const button = dynamic_cast<WTextButton*>(FindChildByID(static_cast<int>(bit)));
    WASSERT_TEXT(button != nullptr, "button != NULL");
    if (button == nullptr)
        return;
    button->SetSelected(!on);
    WTextBox& label = button->GetTextBox();
    uint32_t colour = 0;
    label.GetColor(&colour);
    // Keeps the three colour bytes and replaces the lowest one, the alpha: 0xFF8040FF becomes
    // 0xFF804040.
    label.SetHighlightColor((colour & 0xFFFFFF00u) | kLabelDimAlpha);
    label.SetUseHighlight(!on);
}

int CItemFilterDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdToggle:
    {
        if (ioParam == nullptr)
            return 1;
        const uint32_t bit = *static_cast<const uint32_t*>(ioParam);
        // Flipping twice restores the mask: 0x500 with bit 0x100 gives 0x400, then 0x500 again.
        mWorkingMask = static_cast<int32_t>(static_cast<uint32_t>(mWorkingMask) ^ bit);
        SetFilterButton(bit, (static_cast<uint32_t>(mWorkingMask) & bit) != 0);
        return 1;
    }
    case kCmdAccept:
        ReportToSuper(mWorkingMask);
        return 1;
    case kCmdCancel:
        ReportToSuper(mInitialMask);
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}
