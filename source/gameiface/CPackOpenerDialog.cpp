/*
 * Presents a set of cards as face-down buttons scattered over a scroll view, where they can be
 * turned, lined up in a grid and inspected in a detail pane with a 3D view. The constructor stores
 * the cards without buttons; loading the screen creates one button per entry and gives it the
 * entry's index as its command parameter. A click comes back with that index, which leads to the
 * card and then to the pane. Until the buttons exist, turning and arranging do nothing, so the
 * entry list must keep its order and size once they do.
 */
#include "source/gameiface/CPackOpenerDialog.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/game/GameLabels.h"
#include "source/gameiface/CCardSpriteButton.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cstdio>
#include <string>
#include <utility>

CPackOpenerDialog::CPackOpenerDialog(WGraphicGroup* parent, std::vector<const CARDDEF*> cards) : WMenuScreen(parent)
{
    // The button stays null until OnScreenLoaded, since its parent, the scroll view, is looked up
    // only then.
    for (const CARDDEF* const card : cards)
        mEntries.push_back({card, nullptr});
}

// Puts "_sm" before a ".spa" ending, so "frame.spa" becomes "frame_sm.spa". A name without that
// exact lowercase ending gets the suffix at its end, and null gives just "_sm".
std::string CPackOpenerDialog::SmallPicture(const char* picture)
{
    std::string name = picture != nullptr ? picture : "";
    const size_t extension = name.size() >= 4 && name.compare(name.size() - 4, 4, ".spa") == 0 ? name.size() - 4 : name.size();
    name.insert(extension, "_sm");
    return name;
}

// Lets the base class handle the loaded data first, then looks up the controls and creates the
// buttons.
void CPackOpenerDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    auto* const viewer = dynamic_cast<WGraphic2D*>(FindChildByID('uvid'));
    WASSERT_TEXT(viewer != nullptr, "viewer");
    if (viewer != nullptr)
        mViewer.SetUp(viewer, 1.0f);
    mScrollView = dynamic_cast<WScrollView*>(FindChildByID('Scro'));
    WASSERT_TEXT(mScrollView != nullptr, "mScrollView");
    // Without a scroll view the loop does not run and the entries keep null buttons, which is why
    // the other methods test for them.
    for (size_t i = 0; mScrollView != nullptr && i < mEntries.size(); ++i)
    {
        Entry& entry = mEntries[i];
        auto* const sprite = new CCardSpriteButton(mScrollView, entry.card);
        sprite->SetImage(CCardSpriteButton::kBackImage);
        sprite->SetSize(kCardWidth, kCardHeight);
        sprite->SetPressOffset(false);
        sprite->SetCommand(kCmdCard);
        // The index travels with the command, and HandleCommand uses it to find the card again.
        // Reordering mEntries later would make clicks show the wrong card.
        sprite->SetCommandParam(static_cast<int32_t>(i));
        // Sends the click to this dialog, although the button's parent is the scroll view.
        sprite->SetSuperCommander(this);
        sprite->SetActive(false);
        // Face down it ignores the mouse, which would show its details; its flip enables it.
        sprite->SetEnabled(false);
        sprite->SetAltDisabled(true);
        const float step = static_cast<float>(i + 1);
        // Starts the cards left of the view, each one card further out and lower than the last:
        // the first at (-1, 1) card sizes, the second at (-2, 2). SlideTo then brings them in from
        // there.
        sprite->SetPosition(step * -kCardWidth, step * kCardHeight);
        // A view not larger than a card leaves no room for random spots: the card lands at 0.
        const auto room = [](float view, float card) { return static_cast<int64_t>(view - card); };
        // The room is the view less one card, so a card placed within it does not stick out. A
        // view 400 wide and a card 100 wide leave 300, and the remainder gives positions from 0 to
        // 299.
        const int64_t roomY = room(mScrollView->GetHeightf(), kCardHeight);
        const int64_t roomX = room(mScrollView->GetWidthf(), kCardWidth);
        const uint32_t first = RandomInt();
        const uint32_t second = RandomInt();
        const float y = roomY > 0 ? static_cast<float>(first % static_cast<uint32_t>(roomY)) : 0.0f;
        const float x = roomX > 0 ? static_cast<float>(second % static_cast<uint32_t>(roomX)) : 0.0f;
        sprite->SlideTo(x, y);
        mViewer.ShowUnit(entry.card);
        entry.sprite = sprite;
    }
    if (mNoMorePacks)
    {
        WGraphic* const open = FindChildByID('open');
        WASSERT_TEXT(open != nullptr, "graphic");
        if (open != nullptr)
            open->SetActive(false);
    }
}

// Passes over buttons that are already selected, so repeating the command does not start another
// flip on them.
void CPackOpenerDialog::TurnAllFaceUp()
{
    for (const Entry& entry : mEntries)
        if (entry.sprite != nullptr && !entry.sprite->IsSelected())
            entry.sprite->StartFlip(false);
}

// Works out how many whole cards fit, then spreads the columns and rows over the full view. A 500
// by 300 view with 120 by 140 cards has 4 columns and 2 rows, with steps of 125 and 150, so index
// 5 lands at (125, 150). Indexes beyond the last row continue below the view: index 8 gets y =
// 300.
void CPackOpenerDialog::GridPosition(size_t index, float viewWidth, float viewHeight, float cardWidth, float cardHeight,
                                     float* outX, float* outY)
{
    const int32_t columns = cardWidth > 0.0f ? static_cast<int32_t>(viewWidth / cardWidth) : 0;
    const int32_t rows = cardHeight > 0.0f ? static_cast<int32_t>(viewHeight / cardHeight) : 0;
    // A card larger than the view would give 0 columns or rows and a division by zero below, so
    // such cards go to the origin.
    if (columns <= 0 || rows <= 0)
    {
        *outX = 0.0f;
        *outY = 0.0f;
        return;
    }
    const int32_t stepX = static_cast<int32_t>(viewWidth / static_cast<float>(columns));
    const int32_t stepY = static_cast<int32_t>(viewHeight / static_cast<float>(rows));
    *outX = static_cast<float>(static_cast<int32_t>(index % static_cast<size_t>(columns)) * stepX);
    *outY = static_cast<float>(static_cast<int32_t>(index / static_cast<size_t>(columns)) * stepY);
}

// Takes the size of the first button for the whole grid, which holds because the buttons are
// created with one size.
void CPackOpenerDialog::Arrange()
{
    if (mEntries.empty() || mScrollView == nullptr || mEntries.front().sprite == nullptr)
        return;
    const float width = mEntries.front().sprite->GetWidthf();
    const float height = mEntries.front().sprite->GetHeightf();
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        float x = 0.0f;
        float y = 0.0f;
        GridPosition(i, mScrollView->GetWidthf(), mScrollView->GetHeightf(), width, height, &x, &y);
        if (mEntries[i].sprite != nullptr)
            mEntries[i].sprite->SlideTo(x, y);
    }
}

void CPackOpenerDialog::ShowCardDetails(const CARDDEF* card)
{
    FillCardPane(FindChildByID('Card'), mViewer, card);
}

// Works only on the pane, viewer and card it is given. A null card hides the pane and empties the
// viewer; otherwise the spell flag picks which half is visible and which set of values is written.
void CPackOpenerDialog::FillCardPane(WGraphic* cardPane, CVeskViewerPane& viewer, const CARDDEF* card)
{
    auto* const pane = dynamic_cast<WGraphic2DGroup*>(cardPane);
    if (pane == nullptr)
        return;
    if (card == nullptr)
    {
        pane->SetVisible(false);
        viewer.Clear();
        return;
    }
    WGraphic* const troop = pane->FindByID('Tsci');
    WGraphic* const spellPane = pane->FindByID('Ssci');
    pane->SetVisible(true);
    viewer.ShowUnit(card);
    const auto number = [pane](uint32_t id, int32_t value) { SetTextboxInt(pane, id, value); };
    const bool spell = (card->flagsTroops & CARDFLG_SPELL) != 0;
    if (spellPane != nullptr)
        spellPane->SetVisible(spell);
    if (troop != nullptr)
        troop->SetVisible(!spell);
    if (spell)
    {
        number('swud', card->CoolUp);
        number('scdd', card->cooldown);
        number('sdud', card->Duration);
        number('saed', card->AreaEffect);
        SetTextboxText(pane, 'sdid', card->displayEffectText.Get());
        number('scpd', card->CPCost);
        number('sgfd', static_cast<int32_t>(card->gfCost));
    }
    else
    {
        number('atdp', card->AttackRating);
        number('dedp', card->DefenseRating);
        number('rand', card->AttackRange);
        number('movd', card->MovementSpeed);
        number('fatd', card->Fatigue);
        number('mord', card->Morale);
        number('ared', card->AreaEffect); // as the card dialogs' pane shows it
        number('hpdp', card->HitPoints);
        SetTextboxFloat(pane, 'aprd', cardinfo::AttackRate(*card));
        char damage[64] = {};
        std::snprintf(damage, sizeof(damage), "%.1f-%.1f", static_cast<double>(card->Damage[0]),
                      static_cast<double>(card->Damage[1]));
        SetTextboxText(pane, 'dmdp', damage);
        SetTextboxText(pane, 'spad', card->displayEffectText.Get());
    }
    if (auto* const name = dynamic_cast<WTextBox*>(pane->FindByID('nmtx')))
    {
        std::u16string text;
        gTextDatabase.Localize(card->name.IsNull() ? "" : card->name.Get(), text);
        name->SetTextW(text.c_str());
    }
    if (auto* const points = dynamic_cast<WTextBox*>(pane->FindByID('ucdp')))
    {
        std::u16string line;
        gTextDatabase.LocalizeWithValue("$General.Common.Num CP", CTextParam("number", CParamValue::FromInt(card->CPCost)), line);
        line += u"\n";
        if (spell)
        {
            std::u16string kind;
            gTextDatabase.Localize("$.General.Stats.Spell", kind);
            line += kind;
        }
        else
        {
            std::u16string race;
            std::u16string unitType;
            // Both label helpers fill the string passed in and also return the text, so they can
            // be joined in one expression.
            line += GetRaceLabel(*card, race) + u"\n" + GetUnitTypeLabel(*card, unitType, u"\n");
        }
        points->SetTextW(line.c_str());
    }
    const cardinfo::RarityLook rarity = cardinfo::RarityOf(card->rarity, card->tierCode);
    if (auto* const text = dynamic_cast<WTextBox*>(pane->FindByID('rard')))
        text->SetTextByKey(rarity.key);
    if (auto* const badge = dynamic_cast<WSprite*>(pane->FindByID('cdbr')))
    {
        // Releases the previous picture first, because a card without a rarity frame loads nothing
        // and would otherwise keep the last card's badge. The background below follows the same
        // order.
        badge->ReleaseImage();
        if (rarity.frame != nullptr)
            badge->LoadImage(SmallPicture(rarity.frame).c_str());
    }
    if (auto* const background = dynamic_cast<WSprite*>(pane->FindByID('cdbg')))
    {
        background->ReleaseImage();
        if (const char* const picture = cardinfo::FactionBackground(card->factions))
            background->LoadImage(SmallPicture(picture).c_str());
    }
}

// Accept is passed to the super commander and ends here, while the other commands also go on to
// the base class after their own work.
int CPackOpenerDialog::HandleCommand(int command, void* ioParam)
{
    // The parameter is read as a pointer to a 32-bit integer, and null counts as 0. A card command
    // without a parameter therefore shows the first card.
    const int32_t value = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdAccept:
        ReportToSuper(kCmdAccept);
        return 1;
    case kCmdAction:
        if (value == kTurnFaceUp)
            TurnAllFaceUp();
        else if (value == kArrange)
            Arrange();
        break;
    case kCmdCard:
        // The sign is tested before the cast, since a negative value would turn into a huge
        // unsigned index.
        if (value >= 0 && static_cast<size_t>(value) < mEntries.size())
            ShowCardDetails(mEntries[static_cast<size_t>(value)].card);
        break;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

// Over the 3D view the wheel zooms the model and the event ends here. Elsewhere, or without a
// viewer pane, it goes on to the base class.
int CPackOpenerDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel && gInputHandler != nullptr)
        if (const WGraphic2D* const viewer = mViewer.GetPane())
        {
            float rect[4] = {};
            viewer->GetScreenRect(rect);
            // The mouse position is compared with the pane's screen rectangle, not with its
            // position inside the parent.
            if (PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0)
            {
                mViewer.Zoom(data.mCode);
                return 1;
            }
        }
    return WMenuScreen::HandleInputEvent(type, data);
}
