/*
 * Runs market pages whose rows come from the trade server, together with the scrolling row tables
 * they use. A countdown in Update releases the list request, and OnNetMessage passes the id of an
 * incoming packet to the derived page's OnListReply. A TradeRowList needs SetUp first; a rebuild
 * is then Reset with the row count, Put for the rows and Finish, which turns the recorded heights
 * into a slider range. The slider's value is the scroll position that wheel, selection and slider
 * messages work through. While mBusy is set, commands, input and messages stop here, so code that
 * leaves the page clears it first.
 */
#include "source/gametrade/TradeListPage.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/gametrade/TradePageParts.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"

#include <algorithm>
#include <cstring>
#include <numeric>

void TradeRowList::SetUp(WMenuScreen& page, int32_t tableId, const char* tableName, int32_t sliderPaneId,
                         const char* sliderName, int sliderMessage, int32_t scrollerId)
{
    mSliderMessage = sliderMessage;
    mTable = FindTradeWidget<WTable>(&page, tableId, tableName);
    mScroller = FindTradeWidget<WScrollView>(&page, scrollerId, "Scroller != NULL");
    mSlider = SetUpTradeSlider(page, sliderPaneId, sliderName, sliderMessage);
}

void TradeRowList::Reset(int32_t rows)
{
    // This size is the bound Put checks an index against. Rows not yet put count as height zero in
    // the sums, and a negative row count is treated as zero.
    mHeights.assign(static_cast<size_t>(std::max(rows, 0)), 0.0f);
    if (mTable == nullptr)
        return;
    mTable->Clear();
    mTable->AddColumns(1);
    if (rows > 0)
        mTable->AddRows(rows);
}

void TradeRowList::Put(int32_t index, WGraphic2D* row)
{
    if (mTable == nullptr || row == nullptr || index < 0 || static_cast<size_t>(index) >= mHeights.size())
        return;
    // One unit between rows.
    const float height = row->GetHeightf() + 1.0f;
    mTable->SetGraphicCell(0, index, row);
    mTable->SetRowHeight(index, height);
    // The stored height includes the gap, so sums of these values match the row heights given to
    // the table.
    mHeights[static_cast<size_t>(index)] = height;
}

void TradeRowList::Finish()
{
    const float total = std::accumulate(mHeights.begin(), mHeights.end(), 0.0f);
    const float visible = mScroller != nullptr ? mScroller->GetHeightf() : 0.0f;
    if (mTable != nullptr)
        mTable->LayoutCells();
    if (mSlider != nullptr)
    {
        // The range is the part of the content that does not fit. Ten rows of height 40 are stored
        // as 41 each, 410 in total, so a view 200 high gives a range of 0 to 210; content that
        // fits gives 0 to 0.
        mSlider->SetRange(0, std::max(0, static_cast<int32_t>(total - visible)));
        mSlider->SetValue(0);
    }
    ApplySlider();
}

void TradeRowList::ScrollBy(int32_t delta)
{
    if (mSlider == nullptr)
        return;
    // A positive delta moves towards the end of the list. Clamping to the slider's own range keeps
    // the view from running past either end.
    mSlider->SetValue(std::clamp(mSlider->GetValue() + delta, mSlider->GetMinimum(), mSlider->GetMaximum()));
    ApplySlider();
}

void TradeRowList::ApplySlider()
{
    if (mScroller != nullptr)
        mScroller->SetScrollOffset(0.0f, mSlider != nullptr ? -static_cast<float>(mSlider->GetValue()) : 0.0f);
}

float TradeRowList::RowTop(int32_t row) const
{
    // Clamping keeps the iterator inside the vector: a negative row gives 0, and a row past the
    // end gives the full height.
    const auto end = mHeights.begin() + std::clamp<ptrdiff_t>(row, 0, static_cast<ptrdiff_t>(mHeights.size()));
    return std::accumulate(mHeights.begin(), end, 0.0f);
}

void TradeRowList::KeepRowVisible(int32_t row)
{
    if (mSlider == nullptr || row < 0 || static_cast<size_t>(row) >= mHeights.size())
        return;
    const float top = RowTop(row);
    const float bottom = top + mHeights[static_cast<size_t>(row)];
    const float visible = mScroller != nullptr ? mScroller->GetHeightf() : 0.0f;
    float value = static_cast<float>(mSlider->GetValue());
    // With rows of 41, a view of 200 and the slider at 0, row 5 spans 205 to 246, so the value
    // becomes 246 - 200 = 46. A row already fully in view leaves the value as it was.
    if (top < value)
        value = top;
    else if (bottom > value + visible)
        value = bottom - visible;
    mSlider->SetValue(std::clamp(static_cast<int32_t>(value), mSlider->GetMinimum(), mSlider->GetMaximum()));
    ApplySlider();
}

void TradeRowList::Select(int32_t row)
{
    if (mTable == nullptr)
        return;
    int flags = 0;
    mTable->SetSelection(0, row, &flags);
    KeepRowVisible(row);
}

CTradeListPage::CTradeListPage(WGraphicGroup* superGroup, int32_t listState)
    : CTradeBase(superGroup), mListState(listState)
{
}

void CTradeListPage::OnScreenLoaded(ScreenData* data)
{
    // Only the flag is set here. The countdown keeps its initial value, so the first request waits
    // until Update has run that down.
    mListRequestPending = true;
    CTradeBase::OnScreenLoaded(data);
}

void CTradeListPage::AddRowList(TradeRowList& list)
{
    // Only the address is stored, so the list must live as long as the page uses it.
    mRowLists.push_back(&list);
}

void CTradeListPage::RequestListAgain(float seconds)
{
    mListRequestPending = true;
    mRequestCountdown = seconds;
}

uint32_t CTradeListPage::RowButtonId(uint32_t kind, int32_t row, int32_t slot)
{
    // A row has eight bits in the id; row 256 would spill into the kind. Kind 3, row 2, slot 1
    // gives 196608 + 512 + 1 = 197121. ShowTradeRowButton hides a button that is given the 0
    // returned here.
    if (row < 0 || row > static_cast<int32_t>(kMaxRowWithButtons))
    {
        LogMessage("List row %d gets no buttons\n", row);
        return 0;
    }
    return (kind << 16) | (static_cast<uint32_t>(row) << 8) | static_cast<uint32_t>(slot & 0xFF);
}

CTradeListPage::RowButton CTradeListPage::DecodeRowButton(uint32_t id)
{
    return {id >> 16, static_cast<int32_t>((id >> 8) & 0xFF), static_cast<int32_t>(id & 1)};
}

bool CTradeListPage::IsRowButton(int32_t id)
{
    const uint32_t kind = DecodeRowButton(static_cast<uint32_t>(id)).kind;
    return kind == CTradeScreen::kOfferedPrefix || kind == CTradeScreen::kWantedPrefix ||
           kind == CTradeScreen::kOfferPrefix || kind == CTradeScreen::kCancelPrefix || kind == CTradeScreen::kNotePrefix;
}

void CTradeListPage::OnNetMessage(const uint8_t* packet, int32_t length, int32_t /*source*/)
{
    if (IsCleared() || packet == nullptr || length < 4 || gTradeData == nullptr)
        return;
    // The message id is the first four bytes of the packet, in the machine's byte order. Copying
    // them avoids reading through a pointer that may not be aligned.
    uint32_t id = 0;
    std::memcpy(&id, packet, 4);
    OnListReply(id);
}

void CTradeListPage::ShowItemCard(const TradeItem& item)
{
    // An id names a card only when the item's type is card, so other types store 0 instead of
    // their own id.
    m_CardIndex = static_cast<uint16_t>(item.mType == kTradeItemCard ? item.mId : 0);
    UpdateCardDataPanel();
}

int32_t CTradeListPage::Ask(const char* subject, const char* body)
{
    return mMsgDialog.Show(subject, body, "$Common.No", kCmdCancel, "$Common.Yes", 910);
}

void CTradeListPage::LeaveMarket()
{
    // HandleCommand gets the address of this local, which is valid only during the call. The
    // command is dropped while mBusy is set, so callers clear that first.
    int32_t id = 'exbt';
    HandleCommand(kCmdLeave, &id);
}

int32_t CTradeListPage::RunRowAction(int32_t requestType, const char* logLine, const char* progressKey,
                                     bool logOutOnFailure)
{
    // The type and state must be in the shared trade data before the runner starts. gTradeData is
    // used without a check, so it has to exist when a row action is run.
    gTradeData->mRequestType = requestType;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateAction;
    LogMessage("%s", logLine);
    const int32_t result = RunTradeRequest(progressKey, false);
    if (result != kTradeRequestFailed)
        return result;
    ShowMessage("$Error.Connection Error", "$Error.Cannot Connect");
    // HandleCommand ignores commands while the page is busy, so neither way of closing below would
    // work without this. The caller still gets the failed result after the page has been told to
    // close.
    mBusy = false;
    if (logOutOnFailure)
        LeaveMarket();
    else
        HandleCommand(kCmdCancel, nullptr);
    return result;
}

void CTradeListPage::Update()
{
    if (gTradeClient == nullptr)
        WASSERT_TEXT(false, "gTradeClient");
    if (gTradeData == nullptr)
        WASSERT_TEXT(false, "gTradeData");
    if (gTradeClient != nullptr)
        gTradeClient->Update(gFrameDeltaSeconds);
    mRequestCountdown -= gFrameDeltaSeconds;
    // The countdown goes on falling below zero, so a pending request that could not be handled
    // this frame is tried again on the next one.
    if (mRequestCountdown < 0.0f && mListRequestPending && gTradeData != nullptr)
    {
        mBusy = true;
        if (gTradeClient != nullptr && gTradeClient->GetPeerCount() != 0)
        {
            const int32_t state = gTradeData->mRequestState;
            // Another request in this state range is still running. The list request stays pending
            // and is tried again after the gap; for a list state of 10, states 10 to 13 hold it
            // back.
            if (state >= mListState && state <= mListState + 3)
                mRequestCountdown = kRequestGapSeconds;
            else
            {
                // The state is set before sending, so the request goes out under this page's own
                // state, and it returns to idle straight afterwards without waiting for the reply.
                gTradeData->mRequestState = mListState;
                mListRequestPending = false;
                ShowProgress();
                SendListRequest();
                gTradeData->mRequestState = CTradeConnectingScreen::kStateIdle;
                mRequestCountdown = kRequestGapSeconds;
            }
            mBusy = false;
        }
        else if (!mMsgDialog.IsBusy())
        {
            // Cleared before LeaveMarket, whose command would otherwise be swallowed. The return
            // skips the base update for a page that is being left.
            mBusy = false;
            ShowMessage("$Error.Connection Error", "$Error.Cannot Connect");
            LeaveMarket();
            return;
        }
        else
            mBusy = false;
    }
    WMenuScreen::Update();
}

int CTradeListPage::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    if (command == kCmdPageCode)
    {
        if (!mListRequestPending)
            LeaveForTradePage(*this, ioParam);
        return 1;
    }
    return CTradeBase::HandleCommand(command, ioParam);
}

int CTradeListPage::HandleInputEvent(int type, WInputEventData data)
{
    if (mBusy)
        return 1;
    if (type == kInputWheel && WTable::cActiveTable != nullptr)
    {
        for (TradeRowList* list : mRowLists)
        {
            if (WTable::cActiveTable != list->GetTable())
                continue;
            // The sign is turned because a positive wheel code means up, towards smaller offsets.
            // Code 1 with a step of 40 scrolls by -40.
            list->ScrollBy(-static_cast<int32_t>(data.mCode) * RowScrollStep());
            return 1;
        }
    }
    return CTradeBase::HandleInputEvent(type, data);
}

void CTradeListPage::ListenToMessage(int message, void* ioParam)
{
    if (mBusy)
        return;
    // Lists are told apart by slider message alone, so two lists on one page need different
    // messages; the first match takes it.
    for (TradeRowList* list : mRowLists)
    {
        if (message == list->GetSliderMessage())
        {
            list->ApplySlider();
            return;
        }
    }
    CTradeBase::ListenToMessage(message, ioParam);
}
