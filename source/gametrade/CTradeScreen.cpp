/*
 * Runs the market's browse page and the session behind it. The constructor provides gTradeClient
 * and gTradeData, which the pages opened from here share, and the destructor logs out and deletes
 * them. Update drives the client, logs in once a connection exists and starts the first search.
 * Search and GoToPage write flags and an index range into gTradeData, run the request and let
 * FillTable draw the answer. A page opened by OpenPage leaves its result with the hud, and
 * SetVisible acts on it when this screen returns. mBusy holds off input during requests.
 */
#include "source/gametrade/CTradeScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskGame.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gametrade/CTradeAddTrade.h"
#include "source/gametrade/CTradeAdvancedSearch.h"
#include "source/gametrade/CTradeBuy.h"
#include "source/gametrade/CTradeMakeOffer.h"
#include "source/gametrade/CTradeMyOffers.h"
#include "source/gametrade/CTradeMyTrades.h"
#include "source/gametrade/TradePageParts.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeSell.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/DomainClientSeams.h"
#include "source/sharedNetwork/Factions.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// Marks the client as belonging to this screen; the destructor tears the session down only while
// the mark is still there.
constexpr int32_t kMarketOwnerCode = 1;
constexpr int kCmdSelect = WTable::kCmdSelectionChanged;
constexpr int kCmdActivate = WTable::kCmdActivated;
constexpr int kKeyEnter = 3;

constexpr int32_t kTableId = 'trtb';
constexpr int32_t kScrollerId = 'scct';
constexpr int32_t kSearchId = 'srbt';
constexpr int32_t kBuyoutId = 'bobt';
constexpr int32_t kMakeOfferId = 'mobt';
constexpr int32_t kOfferedIds[2] = {'t1it', 't2it'};
constexpr int32_t kWantedIds[2] = {'r1it', 'r2it'};

// The search's bits of the filter buttons, in filter order (none for the unused filter).
constexpr uint32_t kFilterSearchBits[kTradeFilterCount] = {1, 2, 4, 16, 8, 32, 0, 0x200, 0x400, 0x100};
// Lies above the filter bits, the highest of which is 0x400, so both fit in one flag word.
constexpr uint32_t kSearchTextBit = 0x800;

// Looks up a child by id and type; a child of another type counts as not found. A null parent
// gives null, so lookups can be chained without a check between them. Passing a null name makes
// the child optional and its absence silent.
template <typename T>
T* Find(WGraphic* within, int32_t id, const char* name)
{
    T* found = within != nullptr ? dynamic_cast<T*>(within->FindChildByID(id)) : nullptr;
    if (found == nullptr && name != nullptr)
        WASSERT_TEXT(false, name);
    return found;
}

void Enable(WGraphic2D* control, bool enabled)
{
    if (control != nullptr)
        control->SetEnabled(enabled);
}

// The wide text of an edit field ("" when it has none).
std::u16string EditText(const WEditText* edit)
{
    if (edit == nullptr)
        return {};
    const void* buffer = edit->GetTextBuffer();
    if (buffer == nullptr)
        return {};
    std::u16string text;
    // The buffer holds wide or single-byte text depending on the text box. Reading bytes as
    // unsigned keeps those above 0x7F positive: 0xE9 becomes 0x00E9 and not 0xFFE9.
    if (edit->GetTextBox().IsUnicode())
        text = static_cast<const char16_t*>(buffer);
    else
        for (const auto* c = static_cast<const unsigned char*>(buffer); *c != 0; ++c)
            text += static_cast<char16_t>(*c);
    return text;
}
} // namespace

CTradeScreen::CTradeScreen(WGraphicGroup* superGroup) : CTradeBase(superGroup)
{
    // A client that already exists is reused without a new login. A fresh one is only created
    // here; the login waits for Update, because the connection has to come up first.
    if (gTradeClient != nullptr)
        mLoginPending = false;
    else
    {
        gTradeClient = new CTradeNetIOClient(gGameSettings != nullptr ? gGameSettings->mTradeServerIP : "");
        mLoginPending = true;
    }
    gTradeClient->SetOwnerCode(kMarketOwnerCode);
    if (gTradeData == nullptr)
        gTradeData = new CTradeData();
    gTradeData->mLoggedIn = 0;
    if (gCardList == nullptr || gCardList->GetNumCardsLoaded() == 0 || !gCardList->IsSetup())
        WASSERT_TEXT(false, "gCardList->GetNumCardsLoaded() && gCardList->IsSetup()");
    mBusy = false;
}

CTradeScreen::~CTradeScreen()
{
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->RequestExitTrade();
    // The order matters: log out, give up the mark, flush, delete. The pointers are then set to
    // null because the screens test them before use.
    if (gTradeClient != nullptr && gTradeClient->GetOwnerCode() == kMarketOwnerCode)
    {
        gTradeClient->LogOut();
        gTradeClient->SetOwnerCode(0);
        // What is still queued (the logout) goes out before the connection does.
        gTradeClient->Update(0.0f);
        delete gTradeClient;
        gTradeClient = nullptr;
        delete gTradeData;
        gTradeData = nullptr;
    }
    WEventMap::SetWorld(gWorld);
}

void CTradeScreen::OnScreenLoaded(ScreenData* data)
{
    m_TradeSelectTable = Find<WTable>(this, kTableId, "m_TradeSelectTable");
    auto* top = Find<WGraphic2DGroup>(this, 'slpn', "TopContainer");
    auto* container = Find<WGraphic2DGroup>(top, 'slic', "Container");
    m_TradeSelectSlider = Find<WSlider>(container, 'scon', "m_TradeSelectSlider");
    if (auto* fill = Find<WGraphic2D>(container, 'sfil', "SolidRect"))
        fill->SetVisible(false);
    if (m_TradeSelectSlider != nullptr)
    {
        // These labels are optional, so they are looked up without a name and a missing one is not
        // reported.
        for (const int32_t id : {'slab', 'slla', 'shla'})
            if (auto* label = Find<WTextBox>(container, id, nullptr))
                label->SetText("", false);
        m_TradeSelectSlider->BindBorder(container);
        m_TradeSelectSlider->SetSuperCommander(this);
        // The range stays 0 to 0 until FillTable knows how tall the rows are.
        m_TradeSelectSlider->SetRange(0, 0);
        m_TradeSelectSlider->SetValue(0);
        m_TradeSelectSlider->SetValueMessage(kSliderMessage);
        // Slider moves arrive in ListenToMessage and scroll the table from there.
        m_TradeSelectSlider->AddListener(this);
        AddInputMap(m_TradeSelectSlider);
    }

    m_TotalsTextBox = Find<WTextBox>(this, 'tolb', "m_TotalsTextBox");
    m_SearchEditText = Find<WEditText>(this, 'sret', "m_SearchEditText");
    if (m_SearchEditText != nullptr)
        m_SearchEditText->SetMaxLength(kMaxSearchChars + 1);
    m_SearchButton = Find<WGraphic2D>(this, kSearchId, "m_SearchButton");
    m_BuyoutButton = Find<WGraphic2D>(this, kBuyoutId, "m_BuyoutButton");
    m_MakeOfferButton = Find<WGraphic2D>(this, kMakeOfferId, "m_MakeOfferButton");
    // Both actions need a selected trade; SelectRow turns them on.
    Enable(m_BuyoutButton, false);
    Enable(m_MakeOfferButton, false);

    CTradeBase::OnScreenLoaded(data);
    mBusy = false;

    // With a login pending the first search is left to Update. Otherwise a table filled earlier is
    // redrawn from the data at hand, and an empty one is searched for.
    if (!mLoginPending)
    {
        if (mTableFilled)
            FillTable();
        else
            Search();
        mSearchingAfterLogin = false;
    }
    else if (mTableFilled)
        FillTable();
}

// The argument is ignored and the base gets false whatever the caller passes.
void CTradeScreen::SetFilterButtons(bool /*refresh*/)
{
    CTradeBase::SetFilterButtons(false);
}

// Feeds the client on each call and, while a login is pending and the timer has run out, tries to
// log in. The attempt needs a connected peer and a login result flag of 0; without a peer it is
// simply tried again on a later call.
void CTradeScreen::Update()
{
    if (gTradeClient == nullptr || gTradeData == nullptr)
    {
        LogMessage("gTradeClient or gTradeData is NULL in cycle update of Trade Screen.\n");
        return;
    }
    gTradeClient->Update(gFrameDeltaSeconds);
    mLoginTimer -= gFrameDeltaSeconds;
    if (mLoginTimer < 0.0f && mLoginPending)
    {
        mBusy = true;
        if (gTradeClient->GetPeerCount() > 0 && gTradeClient->GetLoginResultFlag() == 0)
        {
            const int32_t state = gTradeData->mRequestState;
            // A login is already under way in either of these states, so the timer is set back
            // instead of starting a second one.
            if (state == CTradeConnectingScreen::kStateLogin || state == CTradeConnectingScreen::kStateLogin + 1)
            {
                mLoginTimer = kLoginRetrySeconds;
                return;
            }
            gTradeData->mRequestState = CTradeConnectingScreen::kStateLogin;
            // Cleared before the request, so an Update reached while it runs does not start
            // another login.
            mLoginPending = false;
            LogMessage("Request log in to trade server (Trade screen).\n");
            if (RunTradeRequest("$Loading.Logging In", true) == kTradeRequestFailed)
            {
                FailConnection();
                return;
            }
            // While this is set, Search passes false as the second argument of RunTradeRequest and
            // OpenPage refuses to open pages.
            mSearchingAfterLogin = true;
            // Must be cleared before the click, since HandleCommand ignores the search button
            // while busy.
            mBusy = false;
            ClickSearch();
            mSearchingAfterLogin = false;
        }
        else if (gTradeClient->GetPeerCount() <= 0)
            LogMessage("Trade Connection not established yet.\n");
        mBusy = false;
    }
    WMenuScreen::Update();
    if (m_SearchEditText == nullptr)
        WASSERT_TEXT(false, "m_SearchEditText");
}

void CTradeScreen::FailConnection()
{
    ShowMessage("$Error.Connection Error", "$Error.Cannot Connect");
    // HandleCommand ignores a cancel while busy, so the flag has to go first or the screen would
    // stay open.
    mBusy = false;
    HandleCommand(kCmdCancel, nullptr);
}

// Goes through the button, so a search started by code takes the same path as a click, busy test
// included.
void CTradeScreen::ClickSearch()
{
    if (auto* button = dynamic_cast<WButton*>(m_SearchButton))
        button->Click();
    else
        WASSERT_TEXT(false, "m_SearchButton");
}

// Builds the search from the filter buttons and the text field, starts again at page 0 and redraws
// the table. The selected filters are combined bit by bit: the first and the fourth give 1 | 16 =
// 0x11, and typed text makes that 0x811.
void CTradeScreen::Search()
{
    if (gTradeData == nullptr)
        return;
    uint32_t flags = 0;
    for (size_t i = 0; i < mFilterButtons.size(); ++i)
    {
        // An id of 0 marks the unused filter, which has no button.
        if (kFilterIds[i] == 0)
            continue;
        if (mFilterButtons[i] == nullptr)
            continue; // the base named it when it looked
        if (mFilterButtons[i]->IsSelected())
            flags |= kFilterSearchBits[i];
    }
    if (m_SearchEditText == nullptr)
        WASSERT_TEXT(false, "m_SearchEditText");
    const std::u16string text = EditText(m_SearchEditText);
    if (!text.empty())
        flags |= kSearchTextBit;
    gTradeData->mSearchFlags = flags;
    // The search travels as narrow text; characters outside one byte cannot match and are dropped.
    std::string narrow;
    for (const char16_t c : text)
        if (c < 0x100)
            narrow += static_cast<char>(c);
    gTradeData->SetSearchString(narrow.c_str());

    mCurrentPage = 0;
    gTradeData->mFirstIndex = 0;
    // The range includes its last index, hence the -1: with 20 trades a page, the first page is 0
    // to 19.
    gTradeData->mLastIndex = kTradesPerPage - 1;
    mBusy = true;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateBrowse;
    LogMessage("Requesting trade data from server [%d - %d] (Trade screen).\n", gTradeData->mFirstIndex,
               gTradeData->mLastIndex);
    // The card list is requested only when the browse request has not failed, and both must
    // succeed before the table is drawn. FailConnection below also clears mBusy.
    if (RunTradeRequest("$Market.Requesting Trade Info", !mSearchingAfterLogin) != kTradeRequestFailed &&
        RequestCardList(false))
    {
        FillTable();
        m_CardIndex = 0;
        UpdateCardDataPanel();
        mBusy = false;
        return;
    }
    FailConnection();
}

// Compares the time left with shares of the lifetime, smallest first, so the first match is the
// tightest. With 48 hours the limits are 2.4, 9.6 and 24: a trade posted 40 hours ago has 8 left
// and reads as short.
const char* CTradeScreen::TimeLeftKey(uint32_t postTime, uint32_t serverTime, float lifetimeHours)
{
    // Subtracting as doubles lets a post time later than the server time give a negative age,
    // which reads as very long, where unsigned values would wrap around.
    const double age = (static_cast<double>(serverTime) - static_cast<double>(postTime)) / 3600.0;
    const double left = lifetimeHours - age;
    if (left <= 0.0)
        return "$Market.Status.Expired";
    if (left <= 0.05 * lifetimeHours)
        return "$Market.Status.Very Short";
    if (left <= 0.2 * lifetimeHours)
        return "$Market.Status.Short";
    if (left <= 0.5 * lifetimeHours)
        return "$Market.Status.Long";
    return "$Market.Status.Very Long";
}

void CTradeScreen::FillRow(int32_t index, const CTradeEntry& entry, WGraphic2D* row) const
{
    const TradeRecord& record = entry.GetRecord();
    ShowTradeTimeLeft(Find<WTextBox>(row, 'txtt', "tradeTimeTextBox"), record.mPostTime);
    if (auto* faction = Find<WSprite>(row, 'cfrt', "sprite"))
    {
        // Cleared first, so a faction value that equals none of the listed bits leaves the picture
        // and the tip empty.
        faction->ClearImage();
        faction->SetHelpText(u"", true);
        for (const FactionIcon& shown : kFactionIcons)
            if (shown.mBit == record.mFaction)
            {
                faction->LoadImage(shown.mImage);
                std::u16string name;
                // The faction's name is translated on its own first and then put into the
                // translated tip.
                gTextDatabase.Localize(shown.mNameKey, name);
                std::u16string tip;
                gTextDatabase.LocalizeWithValue("$Gui.Market.Tooltip: Faction",
                                                CTextParam("faction", CParamValue(std::u16string_view(name))), tip);
                faction->SetHelpText(tip.c_str(), true);
            }
    }
    if (auto* note = Find<WGraphic2D>(row, 'tbtn', "noteButton"))
    {
        note->SetVisible(!record.mNote.empty());
        // The player's own words: shown as they are, never looked up as a key.
        note->SetHelpText(record.mNote.c_str(), true);
    }
    // Ids hold rows 0..255 only: a later row's buttons would name another trade.
    const bool idsFit = index >= 0 && index <= 0xFF;
    if (!idsFit)
        LogMessage("Trade row %d gets no item buttons\n", index);
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        struct Side
        {
            int32_t paneId;
            uint32_t prefix;
            bool shown;
            const std::string& icon;
            uint32_t count;
        };
        const Side sides[2] = {
            {kOfferedIds[slot], kOfferedPrefix, slot < entry.CountOfferedItems(), entry.GetOfferedIcon(slot),
             record.mOffered[slot].mCount},
            {kWantedIds[slot], kWantedPrefix, slot < entry.CountWantedItems(), entry.GetWantedIcon(slot),
             record.mWanted[slot].mCount},
        };
        for (const Side& side : sides)
        {
            // The id packs prefix, row and slot: row 3, slot 1 gives 0x0301 in the low 16 bits.
            // ClickItemButton takes it apart in the same way.
            ShowTradeRowItem(Find<WSpriteButton>(row, side.paneId, "tradeItemButton"),
                             ItemButtonId(side.prefix, index, slot), side.shown && idsFit, side.icon, side.count, " %u");
        }
    }
}

// Rebuilds the table from mTradesAvailableList and sets slider, totals line and scroll position to
// match. Missing widgets are reported, but only gTradeData and the table itself are indispensable;
// the other parts are skipped when null.
void CTradeScreen::FillTable()
{
    LogMessage("Populate table was called\n");
    if (gTradeData == nullptr)
        WASSERT_TEXT(false, "gTradeData");
    if (m_TradeSelectTable == nullptr)
        WASSERT_TEXT(false, "m_TradeSelectTable");
    if (m_TradeSelectSlider == nullptr)
        WASSERT_TEXT(false, "m_TradeSelectSlider");
    if (m_TotalsTextBox == nullptr)
        WASSERT_TEXT(false, "m_TotalsTextBox");
    if (gTradeData == nullptr || m_TradeSelectTable == nullptr)
        return;

    m_TradeSelectTable->Clear();
    const int32_t count = static_cast<int32_t>(gTradeData->mTradesAvailableList.size());
    if (count > 0)
    {
        m_TradeSelectTable->AddColumns(1);
        m_TradeSelectTable->AddRows(count);
    }
    // The rebuild drops the selection, so the two buttons that depend on it go off.
    Enable(m_BuyoutButton, false);
    Enable(m_MakeOfferButton, false);
    mTotalRowHeight = 0.0f;

    // An empty result does not count as filled, so the next load of the screen searches again.
    if (count == 0)
        mTableFilled = false;
    else
    {
        ShowProgress();
        // RunFrame below lets other code run in the middle of the loop, so gTradeData is tested
        // again on each pass and once more after it.
        for (int32_t i = 0; i < count && gTradeData != nullptr; ++i)
        {
            const CTradeEntry entry = gTradeData->mTradesAvailableList[static_cast<size_t>(i)];
            WGraphic2DGroup* const row = WMenuScreen::LoadPanesFitted(kRowLayout, this);
            if (row == nullptr)
            {
                WASSERT_TEXT(false, "rowData");
                continue;
            }
            FillRow(i, entry, row);
            // The extra 4 units are a gap between rows, and they count towards the scroll range.
            const float height = row->GetHeightf() + 4.0f;
            m_TradeSelectTable->SetGraphicCell(0, i, row);
            m_TradeSelectTable->SetRowHeight(i, height);
            mTotalRowHeight += height;
            // A long page keeps the screen drawing while it is built.
            if (i % 5 == 0)
                RunFrame();
        }
        if (gTradeData == nullptr)
            return;
        auto* scroller = Find<WScrollView>(this, kScrollerId, "Scroller != NULL");
        const float visible = scroller != nullptr ? scroller->GetHeightf() : 0.0f;
        // The slider covers what does not fit in view: 1080 units of rows in a view of 400 give 0
        // to 680. Rows that all fit give 0 to 0.
        if (m_TradeSelectSlider != nullptr)
            m_TradeSelectSlider->SetRange(0, std::max(0, static_cast<int32_t>(mTotalRowHeight - visible)));
        m_TradeSelectTable->LayoutCells();
        m_TradeSelectTable->SetSelection(-1, -1, nullptr);
        mTableFilled = true;
        HideProgress();
    }

    char totals[64];
    // Indices start at 0 and are shown from 1: 0 and 19 with 45 trades in all print "1 - 20  of
    // 45".
    if (!gTradeData->mTradesAvailableList.empty())
        std::snprintf(totals, sizeof totals, "%d - %d  of %d", gTradeData->mFirstIndex + 1, gTradeData->mLastIndex + 1,
                      static_cast<int>(gTradeData->mTotalTrades));
    else
        std::snprintf(totals, sizeof totals, "%d - %d  of %d", 0, 0, 0);
    if (m_TotalsTextBox != nullptr)
        m_TotalsTextBox->SetText(totals, false);
    if (m_TradeSelectSlider != nullptr)
        m_TradeSelectSlider->SetValue(0);
    ScrollTableTo(0);
}

void CTradeScreen::ScrollTableTo(int32_t value)
{
    // The offset is negative because the content moves up as the slider value grows: 120 becomes
    // -120.
    if (auto* scroller = Find<WScrollView>(this, kScrollerId, nullptr))
        scroller->SetScrollOffset(0.0f, -static_cast<float>(value));
}

void CTradeScreen::ScrollBy(int32_t amount)
{
    if (m_TradeSelectSlider == nullptr)
        return;
    // Clamped to the slider's range, so with a minimum of 0 a step of -50 from 30 stops at 0.
    // Slider and table are then set to the same value.
    const int32_t value = std::clamp(m_TradeSelectSlider->GetValue() + amount, m_TradeSelectSlider->GetMinimum(),
                                     m_TradeSelectSlider->GetMaximum());
    m_TradeSelectSlider->SetValue(value);
    ScrollTableTo(value);
}

// The pointer leads into the browse list and is good only until that list changes, so callers that
// need the trade later copy it. A row outside the list gives null.
const CTradeEntry* CTradeScreen::EntryAt(int32_t row) const
{
    if (gTradeData == nullptr || row < 0 || row >= static_cast<int32_t>(gTradeData->mTradesAvailableList.size()))
        return nullptr;
    return &gTradeData->mTradesAvailableList[static_cast<size_t>(row)];
}

bool CTradeScreen::HoldsItem(const TradeItem& item)
{
    // An empty slot counts as held, so a trade that wants one item is not blocked by its blank
    // second slot.
    if (item.mCount == 0)
        return true;
    if (item.mType < kTradeItemFood || item.mType > kTradeItemEventTicket)
    {
        WASSERT_TEXT(false, "0");
        return false;
    }
    return HeldOf(item.mType, item.mId, false) >= item.mCount;
}

// A single selection stores the trade and sets the two action buttons. A double click presses one
// of them instead, the offer button if the trade takes offers and the buyout button otherwise.
void CTradeScreen::SelectRow(int32_t row, int32_t value, bool doubleClick)
{
    const CTradeEntry* entry = EntryAt(row);
    if (entry == nullptr)
        return;
    mSelectedRow = row;
    // A copy, so Buyout still has its trade after the browse list has been replaced.
    mSelectedTrade = *entry;
    const TradeRecord& record = mSelectedTrade.GetRecord();
    if (!doubleClick)
    {
        // HasWantedItems is needed as well, because two empty slots would both pass HoldsItem.
        const bool holdsAll = mSelectedTrade.HasWantedItems() && HoldsItem(record.mWanted[0]) && HoldsItem(record.mWanted[1]);
        Enable(m_BuyoutButton, holdsAll);
        Enable(m_MakeOfferButton, record.mAcceptOffers);
        return;
    }
    // HandleCommand passes the cell's column here, and a negative one means no cell was hit.
    if (value < 0)
        return;
    if (record.mAcceptOffers)
    {
        if (auto* button = dynamic_cast<WButton*>(m_MakeOfferButton))
            button->Click();
    }
    else if (mSelectedTrade.HasWantedItems())
    {
        if (auto* button = dynamic_cast<WButton*>(m_BuyoutButton))
            button->Click();
    }
}

void CTradeScreen::ClickItemButton(uint32_t id)
{
    const int32_t row = static_cast<int32_t>((id >> 8) & 0xFF);
    const CTradeEntry* entry = EntryAt(row);
    if (entry == nullptr)
        return;
    // Remembered for every row button; the prefix test below lets only item buttons go on to the
    // card panel.
    mClickedTrade = *entry;
    const uint32_t prefix = id >> 16;
    if (prefix != kOfferedPrefix && prefix != kWantedPrefix)
        return;
    const int32_t slot = static_cast<int32_t>(id & 1);
    const TradeItem& item =
        prefix == kOfferedPrefix ? entry->GetRecord().mOffered[slot] : entry->GetRecord().mWanted[slot];
    // Only a card that is really present sets the index; other items and empty slots set it to 0.
    m_CardIndex = item.mType == kTradeItemCard && item.mCount != 0 ? static_cast<uint16_t>(item.mId) : 0;
    int selectedColumn = -1;
    int selectedRow = -1;
    // A double click on an item opens the trade only if its row was already selected; otherwise
    // the click selects the row.
    const bool selected = m_TradeSelectTable != nullptr &&
                          m_TradeSelectTable->GetSelection(&selectedColumn, &selectedRow) && selectedRow == row;
    if (selected && gMouseDoubleClick)
        SelectRow(row, 0, true);
    else if (m_TradeSelectTable != nullptr)
        m_TradeSelectTable->SetSelection(0, row, nullptr);
    UpdateCardDataPanel();
}

int32_t CTradeScreen::AskBuyout()
{
    return mMsgDialog.Show("$Market.Buyout Trade", "$Market.Buyout Prompt", "$Common.No", kCmdCancel, "$Common.Yes",
                           kBuyoutYes);
}

void CTradeScreen::Buyout()
{
    if (gTradeData == nullptr)
        return;
    const TradeRecord& record = mSelectedTrade.GetRecord();
    bool holdsOne = false;
    // One wanted item in hand is enough to pass here; SelectRow asks for all of them before it
    // enables the button.
    for (const TradeItem& item : record.mWanted)
        if (item.mCount != 0 && HoldsItem(item))
            holdsOne = true;
    if (!mSelectedTrade.HasWantedItems() || !holdsOne)
    {
        ShowMessage("$Market.Not Enough", "$Market.Buyout Resource Fail");
        return;
    }
    if (AskBuyout() == kCmdCancel)
        return;
    // Here mActionId holds the trade's own id, unlike in OpenPage, where it holds a row number.
    gTradeData->mActionId = record.mId;
    mBusy = true;
    gTradeData->mRequestType = 4;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateAction;
    LogMessage("Requesting trade buyout to server (Trade screen).\n");
    const int32_t result = RunTradeRequest("$Market.Submitting Buyout", true);
    if (result == kTradeRequestFailed)
    {
        FailConnection();
        return;
    }
    if (result == kTradeRequestDone)
        ShowMessage("$Market.Success", "$Market.Transaction Complete");
    // Cleared before the click, as the search button is ignored while busy. The new search shows
    // the list as it stands after the buyout.
    mBusy = false;
    ClickSearch();
}

void CTradeScreen::GoToPage(int32_t page)
{
    // A page must start before the end of the list: with 45 trades and 20 a page, page 2 starts at
    // 40 and is accepted, page 3 at 60 is not. The product is formed in 64 bits so it cannot
    // overflow.
    if (gTradeData == nullptr || page == mCurrentPage || page < 0 ||
        static_cast<int64_t>(page) * kTradesPerPage >= static_cast<int64_t>(gTradeData->mTotalTrades))
        return;
    gTradeData->mFirstIndex = static_cast<uint16_t>(page * kTradesPerPage);
    gTradeData->mLastIndex = static_cast<uint16_t>(gTradeData->mFirstIndex + kTradesPerPage - 1);
    mBusy = true;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateBrowse;
    LogMessage("Requesting trade data from server [%d - %d] (Trade screen).\n", gTradeData->mFirstIndex,
               gTradeData->mLastIndex);
    if (RunTradeRequest("$Market.Requesting Trade Info", true) == kTradeRequestFailed)
    {
        FailConnection();
        return;
    }
    // Set only after the request went through, so a failed one leaves the page number unchanged.
    mCurrentPage = page;
    FillTable();
    mBusy = false;
}

void CTradeScreen::OpenPage(uint32_t code)
{
    if (mLoginPending || mSearchingAfterLogin || mBusy)
        return;
    m_CardIndex = 0;
    UpdateCardDataPanel();
    // This code names the browse page itself, so nothing is opened; it searches again only if the
    // player's cards have changed.
    if (code == 'TRAD')
    {
        if (gTradeCardsChanged)
            ClickSearch();
        return;
    }
    // Ties a page code to its layout and a function that creates the page. A new page needs one
    // more entry in the table below.
    struct Page
    {
        uint32_t code;
        const char* layout;
        WMenuScreen* (*create)();
    };
    static constexpr Page kPages[] = {
        {'BUYS', CTradeBuy::kLayout, [] { return static_cast<WMenuScreen*>(new CTradeBuy(nullptr)); }},
        {'SELL', CTradeSell::kLayout, [] { return static_cast<WMenuScreen*>(new CTradeSell(nullptr)); }},
        {'ADTR', CTradeAddTrade::kLayout, [] { return static_cast<WMenuScreen*>(new CTradeAddTrade(nullptr)); }},
        {'MOFF', CTradeMakeOffer::kLayout, [] { return static_cast<WMenuScreen*>(new CTradeMakeOffer(nullptr)); }},
        {'MYTR', CTradeMyTrades::kLayout, [] { return static_cast<WMenuScreen*>(new CTradeMyTrades(nullptr)); }},
        {'MYOF', CTradeMyOffers::kLayout, [] { return static_cast<WMenuScreen*>(new CTradeMyOffers(nullptr)); }},
        {'SRCH', CTradeAdvancedSearch::kLayout,
         [] { return static_cast<WMenuScreen*>(new CTradeAdvancedSearch(nullptr)); }},
    };
    const auto* page = std::find_if(std::begin(kPages), std::end(kPages), [code](const Page& p) { return p.code == code; });
    if (page == std::end(kPages))
    {
        WASSERT_TEXT(false, "0");
        return;
    }
    // The offer page takes its trade from the selected row, so it is not opened unless that row is
    // in the list.
    if (code == 'MOFF' && gTradeData != nullptr)
    {
        if (mSelectedRow < 0 || static_cast<size_t>(mSelectedRow) >= gTradeData->mTradesAvailableList.size())
        {
            LogMessage("No trade chosen to make an offer on.\n");
            return;
        }
        // A row number, not a trade id; CTradeMakeOffer uses it as an index when it loads, so it
        // has to be set before the page is created.
        gTradeData->mActionId = static_cast<uint32_t>(mSelectedRow);
    }
    // Checked before the page is created, so nothing is allocated when there is no hud to show it.
    auto* hud = dynamic_cast<CDomainHud*>(gDomainHud);
    if (hud == nullptr)
    {
        WASSERT_TEXT(false, "tradeScreen");
        return;
    }
    WMenuScreen* screen = page->create();
    ShowProgress();
    WMenuScreen::LoadScreen(page->layout, nullptr, screen, false);
    HideProgress();
    hud->ShowDialog(screen, false);
}

void CTradeScreen::End(int32_t result)
{
    ReportToSuper(result);
}

// Most branches test mBusy and answer 1 to swallow the command. The page code branch leaves that
// test to OpenPage. Cases that break out of the switch also reach the base.
int CTradeScreen::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdPageCode:
        if (ioParam == nullptr)
            WASSERT_TEXT(false, "ioParam");
        else
            OpenPage(*static_cast<const uint32_t*>(ioParam));
        return 1;
    case kCmdSelect:
    case kCmdActivate:
    {
        if (mBusy)
            return 1;
        if (ioParam == nullptr)
        {
            WASSERT_TEXT(false, "ioParam");
            return 1;
        }
        const auto* cell = static_cast<const WTableSelection*>(ioParam);
        SelectRow(cell->mRow, cell->mColumn, command == kCmdActivate);
        if (command == kCmdActivate)
            return 1;
        // Selecting a row may have scrolled the table, so the slider is brought back in line.
        // Scroll offsets are negative, hence the sign change.
        if (m_TradeSelectSlider != nullptr)
        {
            if (auto* scroller = Find<WScrollView>(this, kScrollerId, nullptr))
                m_TradeSelectSlider->SetValue(static_cast<int32_t>(-scroller->GetScrollOffsetY()));
        }
        return CTradeBase::HandleCommand(command, ioParam);
    }
    case kCmdAccept:
    {
        const int32_t id = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
        const uint32_t prefix = static_cast<uint32_t>(id) >> 16;
        if (prefix == kOfferedPrefix || prefix == kWantedPrefix || prefix == kOfferPrefix ||
            prefix == kCancelPrefix || prefix == kNotePrefix)
        {
            if (!mBusy)
                ClickItemButton(static_cast<uint32_t>(id));
            return 1;
        }
        if (id == kSearchId)
        {
            if (!mBusy)
                Search();
            return 1;
        }
        if (id == kBuyoutId)
        {
            if (!mBusy)
                Buyout();
            return 1;
        }
        if (id == kMakeOfferId)
        {
            // Static, so the address passed as the parameter stays valid for the whole call.
            static constexpr uint32_t kMakeOffer = 'MOFF';
            HandleCommand(kCmdPageCode, const_cast<uint32_t*>(&kMakeOffer));
            return 1;
        }
        break;
    }
    case kCmdPageBack:
    case kCmdPageForward:
        if (ioParam == nullptr)
            break;
        if (mBusy)
            return 1;
        {
            // A parameter of 2 asks for the first or last page, any other value for a neighbouring
            // one.
            const bool far = *static_cast<const int32_t*>(ioParam) == 2;
            int32_t page = 0;
            // The last page is the total divided by 20, rounded up, less 1: 45 trades give 64 / 20
            // - 1 = 2. With no trades the result is -1, which GoToPage rejects, as it does a step
            // before the first page or past the last.
            if (command == kCmdPageBack)
                page = far ? 0 : mCurrentPage - 1;
            else
                page = far ? (static_cast<int32_t>(gTradeData != nullptr ? gTradeData->mTotalTrades : 0) + 19) / 20 - 1
                           : mCurrentPage + 1;
            GoToPage(page);
        }
        break;
    case kCmdScrollUp:
    case kCmdScrollDown:
        if (mBusy)
            return 1;
        ScrollBy(command == kCmdScrollUp ? -kScrollStep : kScrollStep);
        break;
    case kCmdCancel:
        if (mBusy)
            return 1;
        if (gTradeClient != nullptr)
            gTradeClient->LogOut();
        if (dynamic_cast<CVeskApp*>(WApplication::cMasterApp) == nullptr ||
            static_cast<CVeskApp*>(WApplication::cMasterApp)->GetScreenManager() == nullptr)
            WASSERT_TEXT(false, "screenManager");
        End(kCmdCancel);
        return 1;
    default: break;
    }
    return CTradeBase::HandleCommand(command, ioParam);
}

void CTradeScreen::ListenToMessage(int message, void* /*ioParam*/)
{
    if (mBusy || message != kSliderMessage || m_TradeSelectSlider == nullptr)
        return;
    ScrollTableTo(m_TradeSelectSlider->GetValue());
}

int CTradeScreen::HandleInputEvent(int type, WInputEventData data)
{
    if (mBusy)
        return 1;
    if (type == kInputWheel && m_TradeSelectTable != nullptr && m_TradeSelectTable->GetHighlight())
    {
        // A positive wheel value gives a negative amount and so moves towards the top.
        ScrollBy(-kScrollStep * static_cast<int32_t>(data.mCode));
        return 1;
    }
    // Enter starts a search only while the search field has the focus.
    if (type == kInputKeyDown && data.mCode == kKeyEnter && m_SearchEditText != nullptr && m_SearchEditText->IsTarget())
    {
        ClickSearch();
        return 1;
    }
    return CTradeBase::HandleInputEvent(type, data);
}

// Shows or hides the screen and, when it becomes visible again, handles what the closed page left
// behind: a cancel or leave ends the market, a page code opens the next page, and changed cards or
// an accept lead to a new search.
void CTradeScreen::SetVisible(bool visible)
{
    // Read before the base call, which changes the visibility it tests.
    const bool cameBack = visible && !IsVisible();
    CTradeBase::SetVisible(visible);
    if (!cameBack)
        return;
    CTradeBase::SetFilterButtons(false);
    auto* hud = dynamic_cast<CDomainHud*>(gDomainHud);
    const int32_t result = hud != nullptr ? hud->mLastDialogResult : 0;
    if (result == kCmdCancel || result == kCmdLeave)
    {
        End(result);
        return;
    }
    if (result == kCmdPageCode && gTradeData != nullptr)
    {
        // Copied to a local because the command takes its code through a pointer.
        uint32_t code = gTradeData->mNextPageCode;
        HandleCommand(kCmdPageCode, &code);
        return;
    }
    if (gTradeCardsChanged)
    {
        // The flag is used up here, so the cards are fetched once per change. They are requested
        // before the search because the buyout test compares against what the player holds.
        gTradeCardsChanged = false;
        mBusy = true;
        RequestCardList(true);
        mBusy = false;
        Search();
    }
    else if (result == kCmdAccept)
        Search();
}
