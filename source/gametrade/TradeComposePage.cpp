/*
 * Lets the player compose up to two items on one side of a trade and post the result.
 * HandleCommand offers a click to the page's own buttons, then the resources, then the slots;
 * choosing a cell or resource sets mSelectedItemType and m_CardIndex. Plus and minus change the
 * entry, redraw both slots and then click the changed slot, so the panel follows the edit.
 * EditsWanted decides which side of mTrade is meant. PostTrade passes the entry on through the
 * shared gTradeData, and while mBusy is set HandleCommand swallows commands.
 */
#include "source/gametrade/TradeComposePage.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "source/gametrade/CTradeAddNote.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <vector>

namespace
{
// One resource button with its highlight and item type. The position in kResources is also the
// index into mHighlights and into the amounts of ShowResourceCaptions, so a reordering has to
// change all of them together.
struct ResourceButton
{
    int32_t button;
    int32_t highlight;
    uint32_t type;
    // The name given to the highlight's lookup; the button itself is looked up under another one.
    const char* name;
};
// The first four are the ones a slot button's click hides.
constexpr ResourceButton kResources[6] = {
    {'fdbt', 'fobk', kTradeItemFood, "m_FoodBackground"},
    {'gdbt', 'gobk', kTradeItemGold, "m_GoldBackground"},
    {'stbt', 'stbk', kTradeItemStone, "m_StoneBackground"},
    {'wdbt', 'wobk', kTradeItemWood, "m_WoodBackground"},
    {'bobt', 'bobk', kTradeItemBoosterPack, "m_BoosterBackground"},
    {'etbt', 'etbk', kTradeItemEventTicket, "m_EventTicketBackground"},
};
} // namespace

const char* TradeItemNameKey(const TradeItem& item)
{
    switch (item.mType)
    {
    case kTradeItemFood: return "$General.Resources.Food";
    case kTradeItemGold: return "$General.Resources.Gold";
    case kTradeItemStone: return "$General.Resources.Stone";
    case kTradeItemWood: return "$General.Resources.Wood";
    case kTradeItemBoosterPack: return "$General.Resources.Booster Pack";
    case kTradeItemEventTicket: return "$General.Resources.Event Ticket";
    case kTradeItemCard:
    {
        // Without a card list there is no name, and the null goes on to SetTradeTextKey, just as
        // when RefreshItemSlots blanks a label.
        const CARDDEF* card = gCardList != nullptr ? gCardList->GetCard(static_cast<int32_t>(item.mId)) : nullptr;
        return card != nullptr ? card->name.Get() : nullptr;
    }
    default: return nullptr;
    }
}

// The ids are copied, so the caller's struct need not outlive the constructor.
CTradeComposePage::CTradeComposePage(WGraphicGroup* superGroup, const Ids& ids)
    : CTradeCardTablePage(superGroup), mIds(ids)
{
}

// Returns a reference into mTrade, so writing to it changes the trade. The side is asked for on
// each call, and the mask keeps the index in range: slot 2 would give slot 0.
TradeItem& CTradeComposePage::EditedItem(int32_t slot)
{
    TradeRecord& record = mTrade.GetRecord();
    return EditsWanted() ? record.mWanted[slot & 1] : record.mOffered[slot & 1];
}

void CTradeComposePage::SetUpComposing()
{
    mCardTable.SetUp(*this, 'cdtb', "mCardSelectTable", 'slpn', "mCardSelectSlider", 'scct');
    for (size_t i = 0; i < mHighlights.size(); ++i)
        mHighlights[i] = FindTradeWidget<WGraphic2D>(this, kResources[i].highlight, kResources[i].name);
    // Has to follow the lookups: ShowHighlight skips null entries, so an earlier call would hide
    // nothing.
    ShowHighlight(-1);
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        m_ItemNameLabel[slot] = FindTradeWidget<WTextBox>(this, mIds.nameLabels[slot], "m_ItemNameLabel[i]");
        m_ItemQtyLabel[slot] = FindTradeWidget<WTextBox>(this, mIds.qtyLabels[slot], "m_ItemQtyLabel[i]");
        mSlotButtons[slot] = FindTradeWidget<WSpriteButton>(this, mIds.slotButtons[slot], "m_ItemSpriteButton[i]");
    }
    mSendButton = FindTradeWidget<WGraphic2D>(this, mIds.send, "sendTradeBtn");
}

void CTradeComposePage::FillComposingTable(bool ownedOnly, bool allCards, TradeCardTable::CellCount count,
                                           bool pictureFallback, bool captions)
{
    BuildActiveCardList(ownedOnly, allCards);
    mSelectedCell = 0;
    // With nothing to list, the card index is reset as well, so that the panel does not go on
    // showing a card of the previous list.
    if (GetActiveCardTypes().empty())
    {
        mCardTable.Empty();
        m_CardIndex = 0;
        UpdateCardDataPanel();
        return;
    }
    mCardTable.Fill(*this, GetActiveCardTypes(), count, pictureFallback);
    if (captions)
        ShowResourceCaptions();
}

void CTradeComposePage::ShowResourceCaptions()
{
    // Before the market data exists, the captions show 0.
    const CTradeData* data = gTradeData;
    const int64_t amounts[6] = {data != nullptr ? data->mFood : 0,         data != nullptr ? data->mGold : 0,
                                data != nullptr ? data->mStone : 0,        data != nullptr ? data->mWood : 0,
                                data != nullptr ? data->mBoosterPacks : 0, data != nullptr ? data->mEventTickets : 0};
    for (size_t i = 0; i < 6; ++i)
        if (auto* button = FindTradeWidget<WTextButton>(this, kResources[i].button, "resButton"))
            SetTradeNumber(&button->GetTextBox(), amounts[i]);
}

// Only the entry equal to `index` becomes visible: 2 shows stone and hides the other five. Neither
// negative value equals an entry; -2 also skips entries 4 and 5, whose highlights stay as they
// are.
void CTradeComposePage::ShowHighlight(int index)
{
    for (int i = 0; i < 6; ++i)
    {
        if (mHighlights[static_cast<size_t>(i)] == nullptr || (index == -2 && i >= 4))
            continue;
        mHighlights[static_cast<size_t>(i)]->SetVisible(i == index);
    }
}

void CTradeComposePage::ShowItemCard(const TradeItem& item)
{
    // Only a card's mId is a card type; for other items the index becomes 0, which leaves the
    // panel without a card.
    m_CardIndex = static_cast<uint16_t>(item.mType == kTradeItemCard ? item.mId : 0);
    UpdateCardDataPanel();
}

void CTradeComposePage::SelectSlotItem(const TradeItem& item)
{
    mSelectedItemType = 0;
    mCardTable.ShowSelection(false);
    ShowHighlight(-2);
    ShowItemCard(item);
}

// Goes through HandleCommand like a real click, so the page's OnButton sees the id first and the
// click is dropped while the page is busy.
void CTradeComposePage::ClickSlotButton(int32_t slot)
{
    int32_t id = mIds.slotButtons[slot & 1];
    HandleCommand(kCmdAccept, &id);
}

void CTradeComposePage::EnableSend(bool enabled)
{
    if (mSendButton != nullptr)
        mSendButton->SetEnabled(enabled);
}

void CTradeComposePage::SelectCell(int32_t column, int32_t row)
{
    mCardTable.ShowSelection(true);
    ShowHighlight(-1);
    const std::vector<uint16_t>& types = GetActiveCardTypes();
    // The cell index is used directly as an index into the active card types, so the table must
    // have been filled from that same list.
    const int32_t index = mCardTable.CellIndex(column, row);
    if (index < 0 || index >= static_cast<int32_t>(types.size()))
    {
        // An empty cell: the selection goes back to the last card, which stays chosen.
        mCardTable.Select(static_cast<int32_t>(types.size()) - 1);
        return;
    }
    mSelectedCell = index;
    m_CardIndex = types[static_cast<size_t>(index)];
    // The assertion only reports a card type beyond the loaded list; the selection is still made.
    if (gCardList == nullptr || m_CardIndex >= gCardList->GetNumCardsLoaded())
        WASSERT_TEXT(false, "(int)m_CardIndex < gCardList->GetNumCardsLoaded()");
    mSelectedItemType = static_cast<int32_t>(kTradeItemCard);
    mCardTable.KeepInView(row);
    UpdateCardDataPanel();
}

// False means that the id is no resource button, and HandleCommand then tries the slot buttons. On
// a match the loop index serves as the highlight index too.
bool CTradeComposePage::SelectResource(int32_t id)
{
    for (int i = 0; i < 6; ++i)
    {
        if (kResources[i].button != id)
            continue;
        mCardTable.ShowSelection(false);
        ShowHighlight(i);
        mSelectedItemType = static_cast<int32_t>(kResources[i].type);
        m_CardIndex = 0;
        UpdateCardDataPanel();
        return true;
    }
    return false;
}

// The send button depends on the offered side alone, so adding a wanted item leaves it as it was.
// The texts are redrawn before the click, which only selects the slot and does not redraw it.
void CTradeComposePage::AddToSlot(int32_t slot)
{
    if (EditsWanted())
        AddWantedItem(mTrade, slot, false);
    else
    {
        AddOfferedItem(mTrade, slot, false);
        EnableSend(true);
    }
    RefreshItemSlots();
    ClickSlotButton(slot);
}

void CTradeComposePage::RemoveFromSlot(int32_t slot)
{
    if (EditsWanted())
        RemoveWantedItem(mTrade, slot);
    else
    {
        RemoveOfferedItem(mTrade, slot);
        // Both slots count: emptying slot 0 while slot 1 still holds an item keeps the send button
        // enabled.
        if (mTrade.CountOfferedItems() == 0)
            EnableSend(false);
    }
    RefreshItemSlots();
    ClickSlotButton(slot);
}

// Each slot is blanked before it is filled, so one that has just been emptied keeps no old text or
// icon. A count of 0 marks an empty slot, whatever type the item still carries.
void CTradeComposePage::RefreshItemSlots()
{
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        SetTradeTextKey(m_ItemNameLabel[slot], nullptr);
        SetTradeTextKey(m_ItemQtyLabel[slot], nullptr);
        ShowTradeItemButton(mSlotButtons[slot], "");
        const TradeItem& item = EditedItem(slot);
        if (item.mCount == 0)
            continue;
        ShowTradeItemButton(mSlotButtons[slot], EditsWanted() ? mTrade.GetWantedIcon(slot) : mTrade.GetOfferedIcon(slot));
        SetTradeTextKey(m_ItemNameLabel[slot], TradeItemNameKey(item));
        SetTradeNumber(m_ItemQtyLabel[slot], item.mCount);
    }
}

int CTradeComposePage::HandleCommand(int command, void* ioParam)
{
    // A command swallowed here is reported as handled and does not reach the base class.
    if (mBusy)
        return 1;
    // This is read for every command, so a non-null ioParam must point to at least a 32-bit
    // integer, even for commands that ignore it.
    const int32_t id = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdAccept:
        // The order matters: an id that OnButton claims never reaches the resource or slot
        // buttons.
        if (OnButton(id) || SelectResource(id))
            return 1;
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            if (id == mIds.slotButtons[slot])
            {
                SelectSlotItem(EditedItem(slot));
                return 1;
            }
        }
        WASSERT_TEXT(false, "0");
        return 1;
    case kCmdPlus:
    case kCmdMinus:
    {
        // The arrow's id gives the direction, not the command: 'upar' scrolls one row up whether
        // it comes with plus or minus.
        if (id == 'upar' || id == 'dnar')
        {
            mCardTable.ScrollRows(id == 'upar' ? -1 : 1);
            return 1;
        }
        const int32_t(&ids)[2] = command == kCmdPlus ? mIds.plus : mIds.minus;
        const int32_t slot = id == ids[0] ? 0 : id == ids[1] ? 1 : -1;
        if (slot < 0)
            WASSERT_TEXT(false, "0");
        else if (command == kCmdPlus)
            AddToSlot(slot);
        else
            RemoveFromSlot(slot);
        // Unlike the arrows, a slot's plus or minus is also passed on to the base class.
        break;
    }
    default: break;
    }
    return CTradeCardTablePage::HandleCommand(command, ioParam);
}

void CTradeComposePage::SetUpNote()
{
    m_NoteSprite = FindTradeWidget<WGraphic2D>(this, 'nicn', "m_NoteSprite");
    m_AddNoteButton = FindTradeWidget<WTextButton>(this, 'anbi', "m_AddNoteButton");
    ShowNote();
}

void CTradeComposePage::ShowNote()
{
    const bool hasNote = !mTrade.GetNote().empty();
    if (m_NoteSprite != nullptr)
        m_NoteSprite->SetVisible(hasNote);
    if (m_AddNoteButton != nullptr)
        m_AddNoteButton->GetTextBox().SetTextByKey(hasNote ? "$Market.Edit Note" : "$Market.Add Note");
}

void CTradeComposePage::EditNote()
{
    char16_t buffer[kTradeNoteBufferChars] = {};
    const std::u16string& note = mTrade.GetNote();
    // At most one character less than the buffer holds is copied, so the zeros from its
    // initialization always terminate the text, even when the note is too long and gets cut.
    std::copy_n(note.begin(), std::min(note.size(), kTradeNoteBufferChars - 1), buffer);
    // On any other answer the edited buffer is dropped and the trade keeps its old note.
    if (ShowTradeNoteDialog(buffer, true) != kCmdAccept)
        return;
    mTrade.GetRecord().mNote = buffer;
    ShowNote();
}

void CTradeComposePage::ShowConnectionError()
{
    ShowMessage("$Error.Connection Error", "$Error.Cannot Connect");
}

// Each step depends on the one before: the entry is checked, stored as the current trade, marked
// for submission, and only then is the request run. The trade is emptied on success alone, so
// after a failure its items are still there.
CTradeComposePage::PostOutcome CTradeComposePage::PostTrade(const char* logLine)
{
    // Loaded ahead of the request because the success text reads the trade lifetime from these
    // values.
    LoadDomainServerValues();
    if (mTrade.CountOfferedItems() == 0 || gTradeData == nullptr)
    {
        ShowMessage("$Market.Trade Fail", "$Market.Empty Trade Fail");
        return PostOutcome::Refused;
    }
    mTrade.StoreAsCurrentTrade(false);
    gTradeData->mRequestType = 0;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateSubmit;
    LogMessage("%s", logLine);
    // Commands arriving while the request runs are ignored from here on. This function does not
    // clear the flag on any of its returns, so a page that stays open takes commands again only
    // once it is cleared elsewhere.
    mBusy = true;
    const int32_t result = RunTradeRequest("$Market.Submitting Trade", true);
    if (result == kTradeRequestFailed)
    {
        ShowConnectionError();
        return PostOutcome::Failed;
    }
    if (result != kTradeRequestDone)
        return PostOutcome::Other;
    // Without the server's values the text names 0 hours.
    const uint32_t hours =
        gDomainServerValues != nullptr ? static_cast<uint32_t>(gDomainServerValues->tradeLifetimeHours) : 0;
    std::u16string subject;
    std::u16string body;
    gTextDatabase.Localize("$Gui.Market.Success", subject);
    gTextDatabase.LocalizeWithValue("$Gui.Market.Trade Posted", CTextParam("hours", CParamValue::FromUnsigned(hours)),
                                    body);
    ShowWideMessage(subject, body);
    mTrade.Clear();
    return PostOutcome::Posted;
}
