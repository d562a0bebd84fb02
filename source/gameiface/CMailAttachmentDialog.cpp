/*
 * Lets the player fill two mail slots with cards or resources taken from the current nation's
 * holdings. Picking a table cell, or sending a card type or resource code as a choice, stores a
 * pending mChoice; an add command then offers that choice to one slot through mSlots, and a remove
 * command takes from a slot without looking at the choice. After a change just the affected slot
 * is redrawn from mSlots. OnScreenLoaded has to run before the handlers are of use, since it finds
 * the table, view and slider and fills the grid.
 */
#include "source/gameiface/CMailAttachmentDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInput.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/NationInfo.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int kKeyLeftCtrl = 176;
constexpr int kKeyRightCtrl = 177;
constexpr int kKeyLeftShift = 178;
constexpr int kKeyRightShift = 179;
// Indexed by slot number, so the order must match the slot indices that the add and remove
// commands carry.
constexpr int32_t kSlotIconIds[MailAttachmentSlots::kSlots] = {'itm1', 'itm2'};
// Inside each slot icon.
constexpr int32_t kSlotPictureId = 'icon';
constexpr int32_t kSlotCountId = 'qty ';

// Ties a resource's slot kind to its highlight border, its slot picture and the text key used for
// both its name and its help text.
struct ResourceLook
{
    int32_t kind;
    int32_t border;
    const char* picture;
    const char* key;
};
constexpr ResourceLook kResources[] = {
    {kSlotGold, 'gldB', "gui/HUD/ResourceGold.spa", "$.General.Resources.Gold"},
    {kSlotWood, 'wodB', "gui/HUD/ResourceWood.spa", "$.General.Resources.Wood"},
    {kSlotStone, 'stnB', "gui/HUD/ResourceStone.spa", "$.General.Resources.Stone"},
    {kSlotFood, 'fodB', "gui/HUD/ResourceFood.spa", "$.General.Resources.Food"},
};

// Returns null for a kind that is not in the table; ChooseResource relies on that to reject
// unknown codes.
const ResourceLook* FindResource(int32_t kind)
{
    for (const ResourceLook& look : kResources)
        if (look.kind == kind)
            return &look;
    return nullptr;
}

// Card types come from slots, cell IDs and command parameters, so the range is checked here before
// the list is asked. Callers treat null as a card without a name.
const CARDDEF* CardOf(int32_t cardType)
{
    if (gCardList == nullptr || cardType < 0 || cardType >= gCardList->GetNumCardsLoaded())
        return nullptr;
    return gCardList->GetCard(cardType);
}

const char* TroopPicture(int32_t cardType)
{
    return gTroopPictures != nullptr ? gTroopPictures->FindTroopPicture(cardType) : nullptr;
}
} // namespace

int32_t NationAttachmentStock::GetNumCards() const
{
    return gCardList != nullptr ? gCardList->GetNumCardsLoaded() : 0;
}

// Without a card list GetNumCards gives 0, so the range test turns down every type and the result
// is 0.
int32_t NationAttachmentStock::GetUnassigned(int32_t cardType) const
{
    return gpCurrNationRef != nullptr && cardType >= 0 && cardType < GetNumCards()
               ? gpCurrNationRef->mCards.GetUnassigned(cardType)
               : 0;
}

int32_t NationAttachmentStock::GetAvailable(int32_t cardType) const
{
    return gpCurrNationRef != nullptr && cardType >= 0 && cardType < GetNumCards()
               ? gpCurrNationRef->mCards.GetAvailable(cardType)
               : 0;
}

// Translates slot kinds into the nation's resource indices. Cards, or an unknown kind, count as 0
// here.
float NationAttachmentStock::GetResource(int32_t kind) const
{
    if (gpCurrNationRef == nullptr)
        return 0.0f;
    switch (kind)
    {
    case kSlotGold: return gpCurrNationRef->mResources[kResGold];
    case kSlotWood: return gpCurrNationRef->mResources[kResWood];
    case kSlotStone: return gpCurrNationRef->mResources[kResStone];
    case kSlotFood: return gpCurrNationRef->mResources[kResFood];
    default: return 0.0f;
    }
}

// mSlots is built from mStock, which works because mStock is declared earlier in the class and so
// is constructed first. A null block gives default slots, and accepting then writes nothing.
CMailAttachmentDialog::CMailAttachmentDialog(WGraphicGroup* parent, MailAttachments* attachments)
    : WMenuScreen(parent), mAttachments(attachments),
      mSlots(attachments != nullptr ? MailAttachmentSlots(*attachments, mStock) : MailAttachmentSlots())
{
}

void CMailAttachmentDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mTable = FindIn<WTable>(this, 'tabl');
    WASSERT_TEXT(mTable != nullptr, "mTable");
    // The view is not looked up by ID: it is whatever owns the table, provided that owner really
    // is a scroll view. Without it BuildCardTable does nothing.
    mScrollView = mTable != nullptr ? dynamic_cast<WScrollView*>(mTable->GetOwner()) : nullptr;
    WASSERT_TEXT(mScrollView != nullptr, "mScrollView");
    mSliderContainer = FindIn<WGraphic2D>(this, 'slid');
    WASSERT_TEXT(mSliderContainer != nullptr, "mSliderContainer");
    const char* const texts[MailAttachmentSlots::kSlots][3] = {
        {"mAddButton[0]", "mRemoveButton[0]", "mAttachmentIcon[0]"},
        {"mAddButton[1]", "mRemoveButton[1]", "mAttachmentIcon[1]"}};
    const int32_t ids[MailAttachmentSlots::kSlots][3] = {{'i1++', 'i1--', 'itm1'}, {'i2++', 'i2--', 'itm2'}};
    for (int slot = 0; slot < MailAttachmentSlots::kSlots; ++slot)
        for (int part = 0; part < 3; ++part)
            WASSERT_TEXT(FindIn<WGraphic2D>(this, ids[slot][part]) != nullptr, texts[slot][part]);
    const char* const borderTexts[] = {"mResourceIconBorderGold", "mResourceIconBorderWood",
                                       "mResourceIconBorderStone", "mResourceIconBorderFood"};
    for (size_t i = 0; i < std::size(kResources); ++i)
        WASSERT_TEXT(FindIn<WGraphic2D>(this, kResources[i].border) != nullptr, borderTexts[i]);
    // Must come before BuildCardTable, which sets the range and value of mSlider.
    mSlider = BindScrollBar(*this, 0, 'slid', "mSlider", kMsgScroll);
    if (auto* inbox = FindIn<WGraphic2D>(this, 'inbx'))
        inbox->SetEnabled(false);
    ShowSlot(-1);
    BuildCardTable();
}

// Fills the grid left to right and top to bottom in the list's sorted order, leaving out cards
// that are not offered or of which the nation has none available.
void CMailAttachmentDialog::BuildCardTable()
{
    if (mTable == nullptr || mScrollView == nullptr)
        return;
    mTable->Clear();
    // Whole cells only: a view 220 wide gives 220 / 50 = 4.4, cut to 4 columns. A view narrower
    // than one cell gives 0 and ends the build.
    const int columns = static_cast<int>(mScrollView->GetWidthf() / kCellSize);
    WASSERT_TEXT(columns > 0, "numCols > 0");
    if (columns < 1)
        return;
    mTable->AddColumns(columns);
    int column = 0;
    int row = 0;
    int rows = 0;
    const int sorted = gCardList != nullptr ? gCardList->GetNumSortedCards() : 0;
    for (int position = 0; position < sorted; ++position)
    {
        const CARDDEF* card = gCardList->GetSortedCard(position);
        if (card == nullptr || card->status == kCardStatusNotOffered)
            continue;
        const int32_t available = mStock.GetAvailable(card->Type);
        if (available <= 0)
            continue;
        // Rows are added only when a card needs one. With 4 columns, the fourth card moves row to
        // 1 while rows is still 1, and the second row appears only if a fifth card follows, so no
        // empty row is left at the end.
        if (row >= rows)
        {
            mTable->AddRow();
            ++rows;
        }
        WGraphic2D* cell = AddTableCell(*mTable, kCellLayout, mScrollView, this, column, row);
        WASSERT_TEXT(cell != nullptr, "rowData");
        if (cell == nullptr)
            break;
        // The cell's ID carries the card type; HandleCommand reads it back when the cell is
        // picked.
        cell->SetID(card->Type);
        auto* icon = FindIn<WSprite>(cell, 'crdi');
        WASSERT_TEXT(icon != nullptr, "icon");
        if (icon != nullptr)
        {
            // Cleared first, so a card without a picture does not keep an image the cell already
            // had.
            icon->ClearImage();
            if (const char* picture = TroopPicture(card->Type))
                icon->LoadImage(picture);
        }
        auto* quantity = FindIn<WTextBox>(cell, 'cdrq');
        WASSERT_TEXT(quantity != nullptr, "qtyText");
        if (quantity != nullptr)
            quantity->SetTextA(std::to_string(available).c_str());
        if (++column >= columns)
        {
            column = 0;
            ++row;
        }
    }
    if (rows == 0)
    {
        if (mSliderContainer != nullptr)
            mSliderContainer->SetVisible(false);
        return;
    }
    const std::vector<float> widths(static_cast<size_t>(columns), kCellSize);
    const std::vector<float> heights(static_cast<size_t>(rows), kCellSize);
    mTable->SetSizes(columns, widths.data(), rows, heights.data());
    // The distance the content sticks out below the view: 7 rows make 350, and a view 220 high
    // leaves a range of 130. Content that fits would come out negative, so it is held at 0 and the
    // slider is hidden.
    const auto range = static_cast<int32_t>(std::max(0.0f, static_cast<float>(rows) * kCellSize - mScrollView->GetHeightf()));
    if (mSlider != nullptr)
    {
        mSlider->SetRange(0, range);
        mSlider->SetValue(0);
    }
    if (mSliderContainer != nullptr)
        mSliderContainer->SetVisible(range > 0);
    UpdateScroll();
}

// The slider counts downwards from 0 while the view's offset goes negative, so a value of 130
// becomes an offset of -130. Call it after any change to the slider's value made in code.
void CMailAttachmentDialog::UpdateScroll()
{
    if (mScrollView != nullptr && mSlider != nullptr)
        mScrollView->SetScrollOffset(0.0f, -static_cast<float>(mSlider->GetValue()));
}

void CMailAttachmentDialog::ListenToMessage(int message, void* ioParam)
{
    if (message == kMsgScroll)
    {
        UpdateScroll();
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

int CMailAttachmentDialog::HandleInputEvent(int type, WInputEventData data)
{
    // The wheel scrolls the grid only while the table has a highlight; otherwise the base class
    // gets the event. One step is one row, and a positive code moves up, towards 0.
    if (type == kInputWheel && mTable != nullptr && mTable->GetHighlight())
    {
        if (mSlider != nullptr)
            NudgeScrollBar(*mSlider, data.mCode > 0 ? -static_cast<int32_t>(kCellSize) : static_cast<int32_t>(kCellSize));
        UpdateScroll();
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

// Redraws picture, help text and count of one slot from mSlots. A negative index redraws both
// slots, and one past the end is ignored.
void CMailAttachmentDialog::ShowSlot(int index)
{
    if (index < 0)
    {
        ShowSlot(0);
        ShowSlot(1);
        return;
    }
    if (index >= MailAttachmentSlots::kSlots)
        return;
    const AttachmentSlot& slot = mSlots.Get(index);
    const char* picture = nullptr;
    const char* key = nullptr;
    if (!slot.IsEmpty())
    {
        if (slot.mKind == kSlotCards)
        {
            picture = TroopPicture(slot.mCardType);
            const CARDDEF* card = CardOf(slot.mCardType);
            key = card != nullptr ? card->name.Get() : nullptr;
        }
        else if (const ResourceLook* look = FindResource(slot.mKind))
        {
            picture = look->picture;
            key = look->key;
        }
    }
    auto* icon = FindIn<WGraphic2D>(this, kSlotIconIds[index]);
    if (icon == nullptr)
        return;
    auto* sprite = FindIn<WSprite>(icon, kSlotPictureId);
    if (sprite != nullptr)
        sprite->ClearImage();
    // Dropped before a new key is set, so a slot that has just been emptied does not keep the help
    // text of its former content.
    icon->SetHelpText(static_cast<const char*>(nullptr), false);
    if (key != nullptr)
        icon->SetHelpTextByKey(key);
    if (picture != nullptr && sprite != nullptr)
        sprite->LoadImage(picture);
    auto* count = FindIn<WTextBox>(icon, kSlotCountId);
    // An empty slot has no picture, so its number is blanked instead of showing 0.
    if (count != nullptr)
        count->SetTextA(picture != nullptr ? std::to_string(slot.mCount).c_str() : "");
}

// Rewrites the number alone, for a slot that was filled before the change and still is. The index
// goes straight into kSlotIconIds, so the caller must have checked its range, as HandleCommand
// does.
void CMailAttachmentDialog::ShowSlotCount(int index)
{
    auto* icon = FindIn<WGraphic2D>(this, kSlotIconIds[index]);
    if (auto* count = FindIn<WTextBox>(icon, kSlotCountId))
        count->SetTextA(std::to_string(mSlots.Get(index).mCount).c_str());
}

void CMailAttachmentDialog::ShowChoiceName(const char* key)
{
    if (auto* name = FindIn<WTextBox>(this, 'name'))
    {
        if (key != nullptr)
            name->SetTextByKey(key);
        else
            name->SetTextW(u"");
    }
}

// One pass shows the matching border and hides the others, so at most one resource is highlighted;
// an unknown code hides them all.
void CMailAttachmentDialog::ChooseResource(int32_t kind)
{
    for (const ResourceLook& look : kResources)
        if (auto* border = FindIn<WGraphic2D>(this, look.border))
            border->SetVisible(look.kind == kind);
    // An unknown code chooses nothing, so no slot can take it.
    mChoice = {FindResource(kind) != nullptr, kind, 0};
    // Drops the table's selection, so a card and a resource are not marked as chosen at the same
    // time.
    if (mTable != nullptr)
        mTable->SetSelection(-1, -1, nullptr);
    const ResourceLook* look = FindResource(kind);
    ShowChoiceName(look != nullptr ? look->key : nullptr);
}

// Shift and Ctrl on either side count alike. The answer is read when a slot command arrives and
// passed on to mSlots.
bool CMailAttachmentDialog::ModifierHeld()
{
    return gInputHandler != nullptr &&
           (gInputHandler->IsKeyDown(kKeyLeftShift) || gInputHandler->IsKeyDown(kKeyRightShift) ||
            gInputHandler->IsKeyDown(kKeyLeftCtrl) || gInputHandler->IsKeyDown(kKeyRightCtrl));
}

int CMailAttachmentDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdCell:
    {
        if (ioParam == nullptr)
            break;
        const auto* selection = static_cast<const WTableSelection*>(ioParam);
        // A column or row of -1 stands for no cell, the same values ChooseResource uses to clear
        // the selection.
        if (selection->mColumn == -1 || selection->mRow == -1 || mTable == nullptr)
            break;
        WGraphic2D* cell = mTable->FindCellGraphic(selection->mColumn, selection->mRow);
        if (cell == nullptr)
        {
            // The last row may have places without a card. Picking one puts the selection back on
            // the last good cell, or on none if there has been no pick yet, and mChoice stays as
            // it was.
            mTable->SetSelection(mLastCell[0], mLastCell[1], nullptr);
            break;
        }
        if (mScrollView != nullptr)
        {
            float rect[4] = {};
            cell->GetRect(rect);
            mScrollView->ScrollRectIntoView(rect);
            // The view has moved by itself here, so the slider is brought into line with it, using
            // the reverse of the sign change in UpdateScroll: an offset of -100 gives a value of
            // 100.
            if (mSlider != nullptr)
                mSlider->SetValue(static_cast<int32_t>(-mScrollView->GetScrollOffsetY()));
        }
        mLastCell[0] = selection->mColumn;
        mLastCell[1] = selection->mRow;
        const int32_t type = cell->GetID();
        const CARDDEF* card = CardOf(type);
        ShowChoiceName(card != nullptr ? card->name.Get() : nullptr);
        for (const ResourceLook& look : kResources)
            if (auto* border = FindIn<WGraphic2D>(this, look.border))
                border->SetVisible(false);
        mChoice = {true, kSlotCards, type};
        return 1;
    }
    case kCmdAccept:
        if (mAttachments != nullptr)
            *mAttachments = mSlots.ToBlock();
        ReportToSuper(kCmdAccept);
        return 1;
    case kCmdChoose:
    {
        if (ioParam == nullptr)
            break;
        const int32_t value = *static_cast<const int32_t*>(ioParam);
        // One parameter serves two meanings, told apart by range. With 300 cards loaded, 0 to 299
        // choose a card, while 300 or a negative value goes to ChooseResource. Resource codes
        // therefore have to lie outside the range of card types.
        if (value >= 0 && value < mStock.GetNumCards())
        {
            for (const ResourceLook& look : kResources)
                if (auto* border = FindIn<WGraphic2D>(this, look.border))
                    border->SetVisible(false);
            mChoice = {true, kSlotCards, value};
            const CARDDEF* card = CardOf(value);
            ShowChoiceName(card != nullptr ? card->name.Get() : nullptr);
        }
        else
        {
            ChooseResource(value);
        }
        return 1;
    }
    case kCmdRemove:
    case kCmdAdd:
    {
        if (ioParam == nullptr)
            break;
        const int32_t index = *static_cast<const int32_t*>(ioParam);
        if (index < 0 || index >= MailAttachmentSlots::kSlots)
            break;
        // Read before the change, because going from empty to filled or back needs the full
        // redraw, while a filled slot that stays filled needs just its number.
        const bool wasEmpty = mSlots.Get(index).IsEmpty();
        const bool changed = command == kCmdAdd ? mSlots.Add(index, mChoice, ModifierHeld(), mStock)
                                                : mSlots.Remove(index, ModifierHeld());
        // A refused change still counts as handled; there is nothing to redraw.
        if (!changed)
            return 1;
        if (!wasEmpty && !mSlots.Get(index).IsEmpty())
            ShowSlotCount(index);
        else
            ShowSlot(index);
        return 1;
    }
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
