/*
 * Lets the player buy dead troop cards back for gold, taking each copy out of the nation's own
 * data at once and keeping a count per card type until the counts are sent. FillTable rebuilds the
 * costs and rows from the nation's dead cards, and ShowSelectedCard fills the card pane and the
 * button from mSelection. Table row 0 is the all row and card rows follow it, so mSelection is the
 * table row less one. A resurrection changes gold, dead count and pending count together, then
 * calls FillTable before ShowSelectedCard, because the latter reads the new row types and total.
 * Hiding or deleting the dialog passes the pending counts to the domain mode.
 */
#include "source/gameiface/CGraveyardDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace
{
// Ids of the graphics the code looks up in the layout. The slider is searched for inside its
// group, not directly in the dialog.
constexpr int32_t kScrollViewId = 'TScr';
constexpr int32_t kTableId = 'tabl';
constexpr int32_t kSliderGroupId = 'Slid';
constexpr int32_t kSliderId = 'scon';
constexpr int32_t kViewerId = 'uvid';
constexpr int32_t kResurrectButtonId = 'rsbt';
constexpr int32_t kTroopPaneId = 'Tsci';

// Gives 0 without a card list, so the loops over card types simply do nothing.
int32_t CardCount()
{
    return gCardList != nullptr ? gCardList->GetNumCardsLoaded() : 0;
}

// Both a container that is not a group and a missing text box end in the assertion, and the text
// is then dropped.
void SetText(WGraphic* container, int32_t id, const std::u16string& text, const char* assertion)
{
    auto* const group = dynamic_cast<WGraphicGroup*>(container);
    auto* const box = group != nullptr ? dynamic_cast<WTextBox*>(group->FindByID(id)) : nullptr;
    WASSERT_TEXT(box != nullptr, assertion);
    if (box != nullptr)
        box->SetTextW(text.c_str());
}
} // namespace

CGraveyardDialog::CGraveyardDialog(WGraphicGroup* parent) : WMenuScreen(parent)
{
    // Sized once, by card type. FillTable and ResurrectAll index these vectors without a range
    // check, so the card list has to be loaded before the dialog is built and must not grow while
    // it lives.
    const auto slots = static_cast<size_t>(CardCount() + 1);
    mTypeCost.assign(slots, 0);
    mPending.assign(slots, 0);
    WASSERT_TEXT(gTroopPictures != nullptr, "gTroopGraphicsList");
}

CGraveyardDialog::~CGraveyardDialog()
{
    // After a hide the counts are already zero, so this sends only what was added since.
    SendResurrect();
}

// Returns a nation only when its data is there too, which is why callers use GetNation() on the
// result without testing it again.
CNation* CGraveyardDialog::Nation() const
{
    auto* const mode = CVeskDomain::Current();
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    return nation != nullptr && nation->GetNation() != nullptr ? nation : nullptr;
}

// Without a nation the gold counts as 0, so a card with a price above 0 is then out of reach.
float CGraveyardDialog::Gold() const
{
    const CNation* const nation = Nation();
    return nation != nullptr ? nation->GetNation()->mResources[kResGold] : 0.0f;
}

void CGraveyardDialog::SetGold(float gold)
{
    if (CNation* const nation = Nation())
        nation->GetNation()->mResources[kResGold] = gold;
}

int32_t CGraveyardDialog::ResurrectCost(const CARDDEF& card) const
{
    // Adding 0.5 before cutting off the fraction rounds a positive price half up: base 15 with
    // factor 0.5 gives 7.5, then 8.0, so 8. The rounding is done per copy and callers multiply
    // afterwards, so three such copies cost 24, not the 23 that rounding 22.5 would give.
    return static_cast<int32_t>(std::trunc(static_cast<float>(card.resurrectCost) * mResurrectFactor + 0.5f));
}

bool CGraveyardDialog::IsListed(const CARDDEF& card, const CardArmy& cards, uint32_t nationFactions)
{
    // The faction test is a bit overlap: one faction shared by card and nation is enough.
    return cards.GetDead(card.Type) > 0 && card.status != kCardStatusNotOffered &&
           (card.flagsTroops & CARDFLG_SPELL) == 0 && (card.factions & nationFactions) != 0;
}

// An unknown card type counts as nothing pending.
int32_t CGraveyardDialog::GetPending(int32_t cardType) const
{
    if (cardType < 0 || static_cast<size_t>(cardType) >= mPending.size())
        return 0;
    return mPending[static_cast<size_t>(cardType)];
}

// The base call comes first because the children are looked up right after it. Table and scroll
// view are required, and without them the dialog reports cancel and sets up nothing else; a
// missing slider or viewer only costs that part.
void CGraveyardDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mScrollView = dynamic_cast<WScrollView*>(FindChildByID(kScrollViewId));
    mTable = dynamic_cast<WTable*>(FindChildByID(kTableId));
    WASSERT_TEXT(mTable != nullptr && mScrollView != nullptr, "mTable && mScrollView");
    if (mTable == nullptr || mScrollView == nullptr)
    {
        ReportToSuper(kCmdCancel);
        return;
    }
    auto* const sliderGroup = dynamic_cast<WGraphicGroup*>(FindChildByID(kSliderGroupId));
    WASSERT_TEXT(sliderGroup != nullptr, "sliderContainer");
    mSlider = sliderGroup != nullptr ? dynamic_cast<WSlider*>(sliderGroup->FindByID(kSliderId)) : nullptr;
    WASSERT_TEXT(mSlider != nullptr, "mSlider");
    if (mSlider != nullptr)
    {
        mSlider->SetSuperCommander(this);
        // A provisional range; FillTable below replaces it with the real overhang.
        mSlider->SetRange(0, 50);
        mSlider->SetValueMessage(kSliderMessage);
        mSlider->AddListener(this);
    }
    auto* const viewer = dynamic_cast<WGraphic2D*>(FindChildByID(kViewerId));
    WASSERT_TEXT(viewer != nullptr, "viewer != NULL");
    if (viewer != nullptr)
        mViewer.SetUp(viewer, kViewScale);
    // Has to precede the selection, as it creates the rows. mSelection is still kNoSelection here,
    // so FillTable leaves the selection alone and row 0, the all row, is picked afterwards.
    FillTable();
    int flags = 0;
    mTable->SetSelection(0, 0, &flags);
    mSelection = kAllRow;
    ShowSelectedCard();
}

// Works in two passes: the first prices every card type, since the all row at the top needs the
// total, and the second loads the panes. The scroll position goes back to the top, while a
// selection is kept by row number.
void CGraveyardDialog::FillTable()
{
    if (mTable == nullptr || mScrollView == nullptr)
        return;
    mTable->Clear();
    mTable->AddColumns(1);
    mListedTypes = 0;
    mTotalCost = 0;
    mRowTypes.clear();
    const CNation* const nation = Nation();
    // Only the low byte takes part in the faction test; without a nation the mask is 0 and nothing
    // is listed.
    const uint32_t factions = nation != nullptr ? nation->GetNation()->mValue16 & 0xFFu : 0u;
    const float gold = Gold();
    for (int32_t type = 0; type < CardCount(); ++type)
    {
        const CARDDEF* const card = gCardList->GetCard(type);
        int32_t& cost = mTypeCost[static_cast<size_t>(type)];
        // Cleared before the test, so a type that has dropped out of the list does not keep its
        // former cost.
        cost = 0;
        if (card == nullptr || nation == nullptr || !IsListed(*card, nation->GetNation()->mCards, factions))
            continue;
        // The price of one copy times the dead copies: 8 gold and 3 copies make 24, which also
        // goes into the total for the all row.
        cost = ResurrectCost(*card) * nation->GetNation()->mCards.GetDead(type);
        mTotalCost += cost;
        mRowTypes.push_back(type);
        ++mListedTypes;
    }

    std::vector<WGraphic2D*> rows;
    if (WGraphic2D* const all = WMenuScreen::LoadPanes(kAllRowLayout, mScrollView, this))
    {
        // The pane was loaded with the scroll view as its parent and is taken out again, because
        // the table gets it as a cell below.
        mScrollView->RemoveChild(all);
        SetText(all, 'cost',
                ColouredText(NetUtf8ToWide(std::to_string(mTotalCost)), kShortColour,
                             static_cast<float>(mTotalCost) > gold),
                "textBox");
        // The all row goes in first, which is what puts the card rows at 1 and up and makes -1 the
        // mSelection of the all row.
        rows.push_back(all);
    }
    for (const int32_t type : mRowTypes)
    {
        WGraphic2D* const row = WMenuScreen::LoadPanes(kRowLayout, mScrollView, this);
        if (row == nullptr)
            continue;
        mScrollView->RemoveChild(row);
        // The row's id is its card type, not its position in the table.
        row->SetID(type);
        const CARDDEF& card = *gCardList->GetCard(type);
        auto* const group = dynamic_cast<WGraphicGroup*>(row);
        auto* const icon = group != nullptr ? dynamic_cast<WSprite*>(group->FindByID('cico')) : nullptr;
        WASSERT_TEXT(icon != nullptr, "sprite");
        if (icon != nullptr && gTroopPictures != nullptr)
            if (const char* const picture = gTroopPictures->FindTroopPicture(type))
                icon->LoadImage(picture);
        SetText(row, 'quan', NetUtf8ToWide(std::to_string(nation->GetNation()->mCards.GetDead(type))), "textBox");
        const int32_t one = ResurrectCost(card);
        // Shows one copy and all copies, such as 8/24. The colour depends on the price of one copy
        // alone, because that is what a card row buys.
        SetText(row, 'cost',
                ColouredText(NetUtf8ToWide(std::to_string(one) + "/" + std::to_string(mTypeCost[static_cast<size_t>(type)])),
                             kShortColour, static_cast<float>(one) > gold),
                "textBox");
        rows.push_back(row);
        // Ends up as the height of the last card row, which is the distance one wheel event
        // scrolls.
        mRowStep = row->GetHeightf();
    }

    mTable->AddRows(static_cast<int>(rows.size()));
    mTable->SetColumnWidth(0, mScrollView->GetWidthf());
    float height = 0.0f;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        mTable->SetRowHeight(static_cast<int>(i), rows[i]->GetHeightf());
        mTable->SetGraphicCell(0, static_cast<int>(i), rows[i]);
        height += rows[i]->GetHeightf();
    }
    mTable->LayoutCells();
    // The part of the rows that does not fit: rows of 400 in a view of 300 give a slider range of
    // 0 to 100. When everything fits it is 0 and the slider group is hidden.
    const float overhang = std::max(0.0f, height - mScrollView->GetHeightf());
    if (mSlider != nullptr)
    {
        mSlider->SetRange(0, static_cast<int32_t>(overhang));
        mSlider->SetValue(0);
    }
    if (WGraphic* const sliderGroup = FindChildByID(kSliderGroupId))
        sliderGroup->SetVisible(overhang > 0.0f);
    // The slider was just put at 0, so the content is moved to the top to agree with it.
    ScrollContent(0.0f);
    if (mSelection == kNoSelection || rows.empty())
        return;
    // The same row number stays selected, at most the last row.
    const int row = std::clamp(mSelection + 1, 0, static_cast<int>(rows.size()) - 1);
    int flags = 0;
    mTable->SetSelection(0, row, &flags);
    // Back from table row to mSelection. With mSelection 2 the row was 3; if only rows 0 to 2
    // remain after the last copy of a type is gone, the row becomes 2 and mSelection 1.
    mSelection = row - 1;
}

// The offset is 0 or negative, the slider value with its sign turned; the horizontal offset is
// kept.
void CGraveyardDialog::ScrollContent(float y)
{
    if (mScrollView != nullptr)
        mScrollView->SetScrollOffset(mScrollView->GetScrollOffsetX(), y);
}

const CARDDEF* CGraveyardDialog::GetSelectedCard() const
{
    // The first test turns away both kAllRow (-1) and kNoSelection (-2) before the value is cast
    // to an unsigned index.
    if (mSelection < 0 || static_cast<size_t>(mSelection) >= mRowTypes.size() || gCardList == nullptr)
        return nullptr;
    return gCardList->GetCard(mRowTypes[static_cast<size_t>(mSelection)]);
}

// Besides the card pane this sets the resurrect button from the current gold, so it has to run
// after each change of gold, costs or selection. ResurrectSelected relies on the button state left
// here.
void CGraveyardDialog::ShowSelectedCard()
{
    const CARDDEF* const card = GetSelectedCard();
    WGraphic* const troopPane = FindChildByID(kTroopPaneId);
    if (card != nullptr)
    {
        // The factions of the card shown before go in together with the new card and are replaced
        // only after the call.
        cardinfo::ShowCard({this, troopPane, nullptr, &mViewer}, *card, mShownFactions, nullptr);
        mShownFactions = card->factions;
    }
    else
    {
        mViewer.Clear();
        if (auto* const name = dynamic_cast<WTextBox*>(FindChildByID('nmtx')))
            name->SetTextA("");
        if (auto* const points = dynamic_cast<WTextBox*>(FindChildByID('ucdp')))
            points->SetTextA("");
        if (auto* const frame = dynamic_cast<WSprite*>(FindChildByID('cdbr')))
            frame->Reset();
        if (troopPane != nullptr)
            troopPane->SetVisible(false);
        if (auto* const background = dynamic_cast<WSprite*>(FindChildByID('cdbg')))
        {
            background->Reset();
            background->LoadImage("gui/general/card_neutral.spa");
        }
        // The neutral background is up now, so the next card has to load its own; -1 brings that
        // about.
        mShownFactions = -1;
    }
    auto* const button = dynamic_cast<WSpriteButton*>(FindChildByID(kResurrectButtonId));
    WASSERT_TEXT(button != nullptr, "spriteButton");
    if (button == nullptr)
        return;
    const float gold = Gold();
    if (mSelection == kAllRow)
    {
        // The all row needs gold for the whole total, a card row below only for a single copy.
        button->SetEnabled(gold >= static_cast<float>(mTotalCost));
        button->SetTextByKey("$Domain.Graveyard.RESURRECT ALL");
        return;
    }
    button->SetEnabled(card != nullptr && gold >= static_cast<float>(ResurrectCost(*card)));
    button->SetTextByKey("$Domain.Graveyard.Resurrect");
}

// The missing gold goes into the body text as its "gold" parameter.
void CGraveyardDialog::ShowShortfall(const char* bodyKey, int32_t gold)
{
    std::u16string subject;
    std::u16string body;
    std::u16string ok;
    gTextDatabase.Localize("$Gui.Domain.Resurrect", subject);
    gTextDatabase.LocalizeWithParams(bodyKey, body, {CTextParam("gold", CParamValue::FromInt(gold))});
    gTextDatabase.Localize("$Gui.Common.OK", ok);
    CMsgDialog message;
    message.ShowWide(subject.c_str(), body.c_str(), ok.c_str(), kCmdAccept);
}

// Revives one copy of the selected card. The button's enabled state decides whether the player
// gets the shortfall message or the purchase.
void CGraveyardDialog::ResurrectSelected()
{
    const CARDDEF* const card = GetSelectedCard();
    CNation* const nation = Nation();
    if (card == nullptr || nation == nullptr)
        return;
    const int32_t cost = ResurrectCost(*card);
    const auto* const button = dynamic_cast<const WSpriteButton*>(FindChildByID(kResurrectButtonId));
    if (button == nullptr || !button->IsEnabled())
    {
        // Reached although the button is disabled, because activating a table row leads here as
        // well. The fraction is cut off: a cost of 50 against 30.5 gold reports 19.
        ShowShortfall("$Gui.Domain.Resurrect Cost Fail 2", static_cast<int32_t>(static_cast<float>(cost) - Gold()));
        return;
    }
    // The button shows the state of the last ShowSelectedCard, so the gold is compared once more
    // before it is spent.
    if (static_cast<float>(cost) > Gold())
        return;
    WEventMap::TriggerEvent(kEventResurrect, nullptr, nullptr, -1, -1);
    const int32_t type = card->Type;
    nation->GetNation()->mCards.AddCount(CardArmy::kDead, type, -1);
    SetGold(Gold() - static_cast<float>(cost));
    ++mPending[static_cast<size_t>(type)];
    mTotalCost -= cost;
    mTypeCost[static_cast<size_t>(type)] -= cost;
    // Recomputes the costs and rows from the lowered dead count; a type whose last copy was
    // revived loses its row.
    FillTable();
    ShowSelectedCard();
}

// Goes through the card types in order and pays for all dead copies of a type or for none of them.
// With 100 gold and types costing 60 and 50, the first is revived and the second stops the run
// with 40 left.
void CGraveyardDialog::ResurrectAll()
{
    CNation* const nation = Nation();
    if (nation == nullptr)
        return;
    WEventMap::TriggerEvent(kEventResurrect, nullptr, nullptr, -1, -1);
    CardArmy& cards = nation->GetNation()->mCards;
    // Each type is charged against what is left, and what was charged is kept even when a later
    // type cannot be paid.
    float balance = Gold();
    for (int32_t type = 0; type < CardCount(); ++type)
    {
        const int32_t dead = cards.GetDead(type);
        const CARDDEF* const card = gCardList->GetCard(type);
        if (dead <= 0 || card == nullptr)
            continue;
        const int32_t cost = ResurrectCost(*card) * dead;
        if (static_cast<float>(cost) > balance)
        {
            // The balance is stored before FillTable and ShowSelectedCard run, as both read the
            // nation's gold for their colours and the button.
            SetGold(balance);
            ShowShortfall("$Gui.Domain.Resurrect Cost Fail", static_cast<int32_t>(static_cast<float>(mTotalCost) - balance));
            FillTable();
            ShowSelectedCard();
            return;
        }
        balance -= static_cast<float>(cost);
        mPending[static_cast<size_t>(type)] += dead;
        cards.ReviveCards(type, dead);
    }
    SetGold(balance);
    FillTable();
    ShowSelectedCard();
}

// Collects the counts that are not zero: pending counts 0, 2, 0, 1 become the pairs (1, 2) and (3,
// 1). Without a domain mode or connection it returns before touching them, so they stay pending
// for the next call.
void CGraveyardDialog::SendResurrect()
{
    auto* const mode = CVeskDomain::Current();
    if (mode == nullptr || gCDomainNetIO == nullptr)
        return;
    std::vector<std::pair<int32_t, int32_t>> cards;
    for (size_t type = 0; type < mPending.size(); ++type)
        if (mPending[type] != 0)
        {
            cards.emplace_back(static_cast<int32_t>(type), mPending[type]);
            // Zeroed as it is collected, so hiding the dialog and then deleting it does not send
            // the same copies twice.
            mPending[type] = 0;
        }
    if (!cards.empty())
        mode->ResurrectCards(cards);
}

void CGraveyardDialog::SetVisible(bool visible)
{
    if (!visible)
        SendResurrect();
    WMenuScreen::SetVisible(visible);
}

// Selection changes, the resurrect commands and row activation end here; the rest goes to the base
// class.
int CGraveyardDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
    {
        // Stays at no selection unless the event names a cell that holds a graphic; in that case
        // the pane and the button are not refreshed.
        mSelection = kNoSelection;
        const auto* const selection = static_cast<const WTableSelection*>(ioParam);
        WTableCell cell;
        if (selection != nullptr && selection->mColumn != -1 && selection->mRow != -1 && mTable != nullptr &&
            mTable->GetCell(selection->mColumn, selection->mRow, &cell) && cell.graphic != nullptr)
        {
            mSelection = selection->mRow - 1;
            ShowSelectedCard();
            mTable->ScrollToSelection(mScrollView);
            // The table may have scrolled to show the row, so the slider is brought into line: an
            // offset of -120 gives the value 120.
            if (mSlider != nullptr && mScrollView != nullptr)
                mSlider->SetValue(static_cast<int32_t>(-mScrollView->GetScrollOffsetY()));
        }
        return 1;
    }
    case WTable::kCmdActivated:
    case kCmdAccept:
        // Activating a row and pressing the button do the same thing. The all row has no card, so
        // it takes the second branch.
        if (GetSelectedCard() != nullptr)
            ResurrectSelected();
        else if (mSelection == kAllRow)
            HandleCommand(kCmdResurrectAll, nullptr);
        return 1;
    case kCmdResurrectAll:
        ResurrectAll();
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}

// The wheel zooms the card viewer while the mouse is over it, and otherwise scrolls the list by
// one row height if the table is selected. A positive code lowers the slider value, towards the
// top.
int CGraveyardDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel)
    {
        const WGraphic2D* const viewer = mViewer.GetPane();
        float rect[4] = {};
        if (viewer != nullptr && gInputHandler != nullptr)
            viewer->GetScreenRect(rect);
        if (viewer != nullptr && gInputHandler != nullptr &&
            PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0)
        {
            mViewer.Zoom(data.mCode);
            return 1;
        }
        if (mTable != nullptr && mTable->IsSelected() && mSlider != nullptr)
        {
            mSlider->SetValue(mSlider->GetValue() + static_cast<int32_t>(data.mCode > 0 ? -mRowStep : mRowStep));
            return 1;
        }
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CGraveyardDialog::ListenToMessage(int message, void* ioParam)
{
    // The slider counts down from the top while the scroll offset runs negative, hence the sign.
    if (message == kSliderMessage && mSlider != nullptr)
        ScrollContent(-static_cast<float>(mSlider->GetValue()));
    (void)ioParam;
}

void CGraveyardDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    // The length test guarantees the four id bytes that are copied below.
    if (source != kNetSourceDomain || length < 4 || IsCleared())
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof(id));
    // These messages can change the gold or the cards, so the card pane and the button are brought
    // up to date.
    if (id == DomainMsg::kResources || id == DomainMsg::kArmyInfo || id == DomainMsg::kResurrect)
        ShowSelectedCard();
}
