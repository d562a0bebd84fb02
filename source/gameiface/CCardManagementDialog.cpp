/*
 * Fills a table with one cell per listed card and keeps the information pane in step with the
 * selected cell. OnScreenLoaded finds the nation and the child graphics before FillTable runs;
 * FillTable gives each cell its card type as id, and HandleCommand reads that id back for
 * ShowCard. Scrolling goes through the slider: the wheel changes its value, and its message moves
 * the view. The virtual hooks let a derived dialog change the choice of cards, the counts and the
 * holdings while the fill loop stays the same.
 */
#include "source/gameiface/CCardManagementDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"

#include <algorithm>
#include <string>

namespace
{
// The slider's id is searched inside the slider group, and the picture and count ids inside each
// cell, so these two may repeat from cell to cell. The others are looked up from the screen
// itself.
constexpr int32_t kScrollViewId = 'tscr';
constexpr int32_t kTableId = 'tabl';
constexpr int32_t kSliderGroupId = 'slid';
constexpr int32_t kSliderId = 'scon';
constexpr int32_t kViewerId = 'uvid';
constexpr int32_t kTroopPaneId = 'Tsci';
constexpr int32_t kSpellPaneId = 'Ssci';
constexpr int32_t kPictureId = 'crdi';
constexpr int32_t kCountId = 'cdrq';
} // namespace

CCardManagementDialog::CCardManagementDialog(WGraphicGroup* parent) : WMenuScreen(parent)
{
    WASSERT_TEXT(gTroopPictures != nullptr, "gTroopGraphicsList");
}

CCardManagementDialog::~CCardManagementDialog() = default;

bool CCardManagementDialog::Lists(const CARDDEF&, const CardArmy&) const
{
    return true;
}

int32_t CCardManagementDialog::CellCount(const CARDDEF& card, const CardArmy& cards) const
{
    return cards.GetTotal(card.Type);
}

// Testing mNation alone is enough, because OnScreenLoaded drops it when its GetNation() gives
// null.
const CardArmy* CCardManagementDialog::PaneHoldings() const
{
    return mNation != nullptr ? &mNation->GetNation()->mCards : nullptr;
}

void CCardManagementDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    auto* const mode = CVeskDomain::Current();
    mNation = mode != nullptr ? mode->GetNation() : nullptr;
    // A nation without data is reset to null, so the other methods need one test before they
    // dereference GetNation(). The return comes before any child is looked up, which leaves the
    // table, slider and panes null.
    if (mNation == nullptr || mNation->GetNation() == nullptr)
    {
        mNation = nullptr;
        ReportToSuper(0);
        return;
    }
    mScrollView = dynamic_cast<WScrollView*>(FindChildByID(kScrollViewId));
    WASSERT_TEXT(mScrollView != nullptr, "mScrollView");
    mTable = dynamic_cast<WTable*>(FindChildByID(kTableId));
    WASSERT_TEXT(mTable != nullptr, "mTable");
    if (auto* const sliderGroup = dynamic_cast<WGraphicGroup*>(FindChildByID(kSliderGroupId)))
        mSlider = dynamic_cast<WSlider*>(sliderGroup->FindByID(kSliderId));
    // The slider is optional, unlike the asserted children, so each later use tests it. The range
    // set here is provisional: FillTable replaces it once the height of the content is known.
    if (mSlider != nullptr)
    {
        mSlider->SetSuperCommander(this);
        mSlider->SetRange(0, 50);
        mSlider->SetValueMessage(kSliderMessage);
        mSlider->AddListener(this);
    }
    mTroopInfoPane = FindChildByID(kTroopPaneId);
    WASSERT_TEXT(mTroopInfoPane != nullptr, "mTroopInfoPane");
    mSpellInfoPane = FindChildByID(kSpellPaneId);
    WASSERT_TEXT(mSpellInfoPane != nullptr, "mSpellInfoPane");
    auto* const viewer = dynamic_cast<WGraphic2D*>(FindChildByID(kViewerId));
    WASSERT_TEXT(viewer != nullptr, "viewer != NULL");
    if (viewer != nullptr)
    {
        viewer->SetVisible(true);
        mViewer.SetUp(viewer, 1.0f);
    }
    // Runs ahead of the grid so that a derived dialog can prepare what its Lists and CellCount
    // read.
    BeforeFill();
    FillTable();
    // The first card is shown explicitly, whether or not SetSelection sends the selection command.
    // If it does, the second ShowCard returns at once because the card is already shown.
    if (mTable != nullptr && mCellCount > 0)
    {
        int flags = 0;
        mTable->SetSelection(0, 0, &flags);
        if (const WGraphic2D* const first = mTable->GetCellGraphic(0, 0))
            ShowCard(first->GetID());
    }
}

void CCardManagementDialog::FillTable()
{
    if (mTable == nullptr || mScrollView == nullptr || mNation == nullptr || gCardList == nullptr)
        return;
    mTable->Clear();
    mCellCount = 0;
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    float contentHeight = 0.0f;
    const CardArmy& cards = mNation->GetNation()->mCards;
    for (int32_t position = 0; position < gCardList->GetNumSortedCards(); ++position)
    {
        const CARDDEF* const card = gCardList->GetSortedCard(position);
        if (card == nullptr || card->status == kCardStatusNotOffered || !Lists(*card, cards))
            continue;
        // column and row are the place of the next cell, while columns and rows count what the
        // table already has, so a column is added only while the first row grows. A cell that
        // fails to load leaves the place unchanged and the next card takes it.
        if (column >= columns)
        {
            mTable->AddColumn();
            mTable->SetColumnWidth(columns++, kCellSize);
        }
        if (row >= rows)
        {
            mTable->AddRow();
            mTable->SetRowHeight(rows++, kCellSize);
            contentHeight += kCellSize;
        }
        WGraphic2D* const cell = WMenuScreen::LoadPanes(kCellLayout, mScrollView, this);
        if (cell == nullptr)
            continue;
        // The table owns and draws its cells.
        mScrollView->RemoveChild(cell);
        // The id is the only link from a cell back to its card.
        cell->SetID(card->Type);
        if (auto* const group = dynamic_cast<WGraphicGroup*>(cell))
        {
            if (auto* const picture = dynamic_cast<WSprite*>(group->FindByID(kPictureId));
                picture != nullptr && gTroopPictures != nullptr)
                if (const char* const name = gTroopPictures->FindTroopPicture(card->Type))
                    picture->LoadImage(name);
            if (auto* const count = dynamic_cast<WTextBox*>(group->FindByID(kCountId)))
                count->SetTextA(std::to_string(CellCount(*card, cards)).c_str());
        }
        mTable->SetGraphicCell(column, row, cell);
        ++mCellCount;
        // The cell just placed ends at column * 50 + 50, so the test asks whether one more would
        // fit. With a view 220 wide, column 2 gives 200 and the row goes on; column 3 gives 250
        // and the row wraps after four cells. Even a very narrow view gets one column.
        if (mScrollView->GetWidthf() < static_cast<float>(column * kCellSize + 100))
        {
            column = 0;
            ++row;
        }
        else
        {
            ++column;
        }
    }
    mTable->LayoutCells();
    // The slider's range is the part of the content that the view can't show: seven rows make 350,
    // and a view 200 high leaves 0 to 150. Content that fits gives 0, and the slider group is
    // hidden.
    const float overhang = std::max(0.0f, contentHeight - mScrollView->GetHeightf());
    if (mSlider != nullptr)
    {
        mSlider->SetRange(0, static_cast<int32_t>(overhang));
        mSlider->SetValue(0);
    }
    if (WGraphic* const sliderGroup = FindChildByID(kSliderGroupId))
        sliderGroup->SetVisible(contentHeight > mScrollView->GetHeightf());
    // Set directly because ScrollContent keeps the horizontal offset, and a refill has to start
    // from the top left corner.
    mScrollView->SetScrollOffset(0.0f, 0.0f);
}

void CCardManagementDialog::ShowCard(int32_t cardType)
{
    if (cardType == mShownCard || gCardList == nullptr)
        return;
    // The type is checked against the loaded cards before it is used for the lookup; -1, the value
    // for no card, fails here.
    const CARDDEF* const card = cardType >= 0 && cardType < gCardList->GetNumCardsLoaded() ? gCardList->GetCard(cardType)
                                                                                            : nullptr;
    if (card == nullptr)
        return;
    mShownCard = cardType;
    // The pane receives the factions of the card shown before, so mShownFactions may only be
    // updated after this call.
    cardinfo::ShowCard({this, mTroopInfoPane, mSpellInfoPane, &mViewer}, *card, mShownFactions, PaneHoldings());
    mShownFactions = card->factions;
}

void CCardManagementDialog::ScrollContent(float y)
{
    if (mScrollView != nullptr)
        mScrollView->SetScrollOffset(mScrollView->GetScrollOffsetX(), y);
}

int CCardManagementDialog::HandleCommand(int command, void* ioParam)
{
    if (IsCleared())
        return 0;
    if (command == WTable::kCmdSelectionChanged)
    {
        const auto* const selection = static_cast<const WTableSelection*>(ioParam);
        // A selection of -1 means that nothing is selected. The command still counts as handled,
        // and the pane keeps its last card.
        if (selection == nullptr || selection->mColumn == -1 || selection->mRow == -1 || mTable == nullptr)
            return 1;
        if (const WGraphic2D* const cell = mTable->GetCellGraphic(selection->mColumn, selection->mRow))
        {
            ShowCard(cell->GetID());
            mTable->ScrollToSelection(mScrollView);
        }
        return 1;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

// The wheel zooms the model while the pointer is over the viewer. Elsewhere it moves the slider,
// provided the table is selected; otherwise the base class gets the event.
int CCardManagementDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel)
    {
        const WGraphic2D* const viewer = mViewer.GetPane();
        float rect[4] = {};
        if (viewer != nullptr && gInputHandler != nullptr)
        {
            viewer->GetScreenRect(rect);
            if (PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0)
            {
                mViewer.Zoom(data.mCode);
                return 1;
            }
        }
        if (mTable != nullptr && mTable->IsSelected() && mSlider != nullptr)
        {
            // One wheel event moves the grid by 50, the height of one row: from 100, a positive
            // code gives 50, nearer the top, and any other code gives 150.
            mSlider->SetValue(mSlider->GetValue() + (data.mCode > 0 ? -kWheelStep : kWheelStep));
            return 1;
        }
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CCardManagementDialog::ListenToMessage(int message, void* ioParam)
{
    // The offset is the negated slider value, so a value of 120 lifts the content by 120. The
    // value is read from the slider, not from the message's parameter.
    if (message == kSliderMessage && mSlider != nullptr)
        ScrollContent(-static_cast<float>(mSlider->GetValue()));
    (void)ioParam;
}
