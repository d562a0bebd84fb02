#pragma once
// The mail attachment picker, above the composer on the domain HUD's stack: a grid 'tabl' of the
// cards the nation can send (in the view that holds it, bar 'scon' in 'slid'), the four resource
// buttons (1102 with their code; highlight 'gldB', 'wodB', 'stnB', 'fodB'), 'name' for what is
// chosen, and two slots with add 'i1++', 'i2++' (2101), remove 'i1--', 'i2--' (2100) and icons
// 'itm1', 'itm2'. The composer's block is written only on OK (900). Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/MailAttachmentSlots.h"

#include <array>
#include <cstdint>
#include <memory>

class WSlider;
class WTable;
class WScrollView;

// The holdings of the current nation (gpCurrNationRef) and the card table (gCardList); nothing
// without them.
class NationAttachmentStock final : public IMailAttachmentStock
{
public:
    int32_t GetNumCards() const override;
    int32_t GetUnassigned(int32_t cardType) const override;
    int32_t GetAvailable(int32_t cardType) const override;
    float GetResource(int32_t kind) const override;
};

class CMailAttachmentDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_mail_attachment.slb";
    static constexpr const char* kCellLayout = "gui/front_end/row_carditem";
    static constexpr int kCmdCell = 801;
    static constexpr int kCmdChoose = 1102;   // parameter: a card type or a resource code
    static constexpr int kCmdRemove = 2100;   // parameter: slot 0 or 1
    static constexpr int kCmdAdd = 2101;
    static constexpr int kMsgScroll = 2000;
    static constexpr float kCellSize = 50.0f;

    // `attachments` is the composer's block; it must outlive the picker (the composer lies below
    // it on the stack).
    CMailAttachmentDialog(WGraphicGroup* parent, MailAttachments* attachments);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;

    const MailAttachmentSlots& Slots() const { return mSlots; }
    const AttachmentChoice& Choice() const { return mChoice; }

private:
    void ShowSlot(int index);
    void ShowSlotCount(int index);
    void BuildCardTable();
    void UpdateScroll();
    void ChooseResource(int32_t kind);
    void ShowChoiceName(const char* key);
    static bool ModifierHeld();

    NationAttachmentStock mStock;
    WTable* mTable = nullptr;
    WScrollView* mScrollView = nullptr;
    WSlider* mSlider = nullptr;
    WGraphic2D* mSliderContainer = nullptr;
    MailAttachments* mAttachments = nullptr;
    int16_t mLastCell[2] = {-1, -1};
    AttachmentChoice mChoice;
    MailAttachmentSlots mSlots;
};
