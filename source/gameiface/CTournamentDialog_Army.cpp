// The tournament dialog's army page: the cards the server offers for the tournament, listed in a
// table per faction and one for cards of every faction, the detail pane of a card, and the
// faction the player submits.
#include "source/gameiface/CTournamentDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Utils/WBytes.h"
#include "source/frontend/FrontEndGlobals.h"
#include "source/game/GameLabels.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cstdio>
#include <string>

using namespace tournament;

namespace
{
// Position is the faction's bit number: SelectFaction takes it as its index, and the accept
// command sends 1 << index. The order must also match the first six entries of kCardTableIds,
// since the marker is placed at the table of the same index.
constexpr int32_t kFactionButtonIds[6] = {'libt', 'nabt', 'mgbt', 'wrbt', 'mhbt', 'unbt'};
// The nature table's id has three characters.
constexpr int32_t kCardTableIds[CTournamentDialog::kCategories] = {'litb', 'nab', 'mgtb', 'wrtb',
                                                                   'mhtb', 'untb', 'cmtb'};
constexpr int32_t kCardPaneId = 'Card';
constexpr float kRowHeight = 50.0f;
constexpr uint32_t kFadeFrom = 0xFFFFFF00; // white, transparent
constexpr uint32_t kFadeTo = 0xFFFFFFFF;

// The small variant of a card frame or faction image: "_sm" before the ".spa", if any.
std::string SmallImage(const char* name)
{
    // `name` must not be null, as std::string can't be built from it; both callers test first.
    // "a.spa" becomes "a_sm.spa", and a name without the extension gets "_sm" at its end.
    std::string small(name);
    const size_t dot = small.rfind(".spa");
    small.insert(dot == std::string::npos ? small.size() : dot, "_sm");
    return small;
}

// The old image is cleared even when `image` is null, so a card without a frame or background
// doesn't keep the one of the card shown before it.
void SetSpriteImage(WGraphicGroup* scope, int32_t id, const char* image)
{
    auto* const sprite = FindIn<WSprite>(scope, id);
    if (sprite == nullptr)
        return;
    sprite->ClearImage();
    if (image != nullptr)
        sprite->LoadImage(image);
}

void FadeIn(WSprite& picture, float delay)
{
    // The transparent colour is set at once, not by the animation, so the picture stays unseen
    // while its delay runs.
    picture.SetColor(kFadeFrom);
    auto* const animator = new WGraphicAnimator;
    picture.SetAnimator(animator);
    animator->SetGraphic(&picture);
    auto* const record = new WAnimationRecord{};
    record->mFlags = WAnimationRecord::kColour;
    record->mStartTime = delay;
    record->mDuration = CTournamentDialog::kFadeSeconds;
    record->mTargetColour = kFadeTo;
    record->mFirstPass = 1;
    record->mNumPasses = 1;
    animator->AddAnimation(record, true);
    // Nothing here keeps the animator for a later delete, so it has to delete itself when its
    // single pass ends.
    animator->SetDeleteWhenDone(true);
    animator->Start();
}
} // namespace

// Must run before the first rows are added: the heights read here are the space SizeArmyRows later
// divides among the rows. A table that isn't found stays null with height 0, and the other army
// methods skip it.
void CTournamentDialog::FindArmyWidgets()
{
    auto* const army = FindIn<WGraphicGroup>(this, 'army');
    for (int i = 0; i < 6; ++i)
        mFactionButtons[i] = FindAssertedIn<WGraphic>(army, kFactionButtonIds[i], "factionButton");
    for (int i = 0; i < kCategories; ++i)
    {
        mCardTables[i] = FindAssertedIn<WTable>(army, kCardTableIds[i], "cardTable");
        mCardTableHeights[i] = mCardTables[i] != nullptr ? mCardTables[i]->GetHeightf() : 0.0f;
    }
    mTroopPanel = Find('Tsci');
    mSpellPanel = Find('Ssci');
    if (auto* const pane = dynamic_cast<WGraphic2D*>(Find('uvid')))
        mViewer.SetUp(pane, 1.0f);
    mSelectedRow = Find('asrc', "mSelectedRow");
    if (mSelectedRow != nullptr)
        mSelectedRow->SetVisible(false);
}

void CTournamentDialog::ClearArmyTables()
{
    for (int i = 0; i < kCategories; ++i)
    {
        mCategoryCards[i].clear();
        if (mCardTables[i] != nullptr)
            mCardTables[i]->Clear();
    }
    // Restarts the fade's stagger, so the first row of a new list appears without delay. The
    // selected faction is left as it is.
    mRowsAdded = 0;
}

void CTournamentDialog::OnArmyList(const uint8_t* packet, int32_t length)
{
    const int32_t cardCount = gCardList != nullptr ? gCardList->GetNumCardsLoaded() : 0;
    std::vector<ArmyPair> pairs;
    // The packet is read in full before anything changes, so a refused one leaves the current page
    // and its tables as they were.
    if (!ReadArmyList(packet, length, cardCount, pairs))
        return;
    ShowArmyPage();
    ClearArmyTables();
    for (const ArmyPair& pair : pairs)
    {
        const CARDDEF* const card = gCardList->GetCard(pair.mCardType);
        if (card == nullptr)
            continue;
        const int32_t category = CardCategory(card->factions);
        // Each copy gets its own row and its own entry in mCategoryCards: a pair with 3 copies
        // adds the card three times.
        for (int32_t copy = 0; copy < pair.mCopies; ++copy)
        {
            // A card of no faction is listed with the first without being counted there.
            if (category >= 0)
                mCategoryCards[category].push_back(card->Type);
            AddArmyRow(category >= 0 ? category : 0, *card);
        }
    }
    // Has to wait until all rows are in, because the row height depends on the final count of each
    // table.
    SizeArmyRows();
}

void CTournamentDialog::AddArmyRow(int32_t category, const CARDDEF& card)
{
    WTable* const table = mCardTables[category];
    if (table == nullptr)
        return;
    int32_t columns = 0;
    int32_t rows = 0;
    // Taken before AddRows, so `rows` is the index of the row about to be added: 0 for an empty
    // table, 4 when four rows are there.
    table->GetDimensions(&columns, &rows);
    if (columns == 0)
        table->AddColumns(1);
    table->AddRows(1);
    table->SetColumnWidth(0, table->GetWidthf());
    WGraphic2D* const row = AddTableCell(*table, kRowLayout, table, this, 0, rows);
    WASSERT_TEXT(row != nullptr, "rowData");
    if (row == nullptr)
        return;
    // The row carries its card type as its ID; the selection handler in HandleArmyCommand reads it
    // back to find the card.
    row->SetID(card.Type);
    auto* const cells = dynamic_cast<WGraphicGroup*>(row);
    if (auto* const picture = FindIn<WSprite>(cells, 'crdi'))
    {
        const char* const image = gUnitDisplay != nullptr ? gUnitDisplay->FindTroopPicture(card.Type) : nullptr;
        if (image != nullptr)
            picture->LoadImage(image);
        // The count runs over all tables, so pictures appear one after another in the order the
        // cards are listed. The fourth row, with mRowsAdded at 3, starts after 0.99 seconds and is
        // fully visible at 1.74.
        FadeIn(*picture, kFadeStagger * static_cast<float>(mRowsAdded));
    }
    std::u16string caption;
    gTextDatabase.Localize(card.name.Get(), caption);
    // Large enough for any 32-bit number: line break, up to 11 characters, " CP" and the
    // terminator make 16.
    char cp[24];
    std::snprintf(cp, sizeof(cp), "\n%d CP", RowCP(card.CPCost, IsSpellCard(card)));
    caption += NetUtf8ToWide(cp);
    if (auto* const text = FindIn<WTextBox>(cells, 'cdrq'))
        text->SetTextW(caption.c_str());
    ++mRowsAdded;
}

void CTournamentDialog::SizeArmyRows()
{
    for (int i = 0; i < kCategories; ++i)
    {
        WTable* const table = mCardTables[i];
        const int rows = table != nullptr ? TableRowCount(*table) : 0;
        // An empty table is skipped, which also keeps the division below from dividing by zero.
        if (rows == 0)
            continue;
        const float height = mCardTableHeights[i];
        // Rows are 50 high while they fit, otherwise they share the laid-out height, cut to a
        // whole number. With a height of 300, six rows get 50 each; with eight, 300 / 8 = 37.5
        // gives 37.
        const float each = height >= kRowHeight * static_cast<float>(rows)
                               ? kRowHeight
                               : static_cast<float>(static_cast<int32_t>(height / static_cast<float>(rows)));
        for (int row = 0; row + 1 < rows; ++row)
            table->SetRowHeight(row, each);
        // The last row has none after it and keeps the full height however tight the others are.
        table->SetRowHeight(rows - 1, kRowHeight);
    }
}

void CTournamentDialog::SelectFaction(int32_t index)
{
    // Indexes outside 0 to 5 and the faction already selected are ignored. The upper limit leaves
    // out the seventh table, which has no button.
    if (index < 0 || index > 5 || index == mSelectedFaction)
        return;
    // Needs the previous index, so mSelectedFaction is changed only at the end.
    if (mSelectedFaction >= 0 && mFactionButtons[mSelectedFaction] != nullptr)
        mFactionButtons[mSelectedFaction]->SetSelected(false);
    if (mFactionButtons[index] != nullptr)
        mFactionButtons[index]->SetSelected(true);
    auto* const marker = dynamic_cast<WGraphic2D*>(mSelectedRow);
    if (marker != nullptr && mCardTables[index] != nullptr)
    {
        float rect[4] = {};
        mCardTables[index]->GetRect(rect);
        marker->SetVisible(true);
        marker->SetPosition(rect[0], rect[1]);
    }
    mSelectedFaction = index;
}

void CTournamentDialog::ShowCardDetail(int32_t cardType)
{
    WGraphic* const container = Find(kCardPaneId);
    auto* const pane = dynamic_cast<WGraphicGroup*>(container);
    if (pane == nullptr)
        return;
    if (cardType == 0)
    {
        container->SetVisible(false);
        mViewer.Clear();
        return;
    }
    const CARDDEF* const card = gCardList != nullptr && cardType > 0 && cardType < gCardList->GetNumCardsLoaded()
                                    ? gCardList->GetCard(cardType)
                                    : nullptr;
    // An unknown card type leaves the pane as it was, shown or hidden; only 0 hides it.
    if (card == nullptr)
        return;
    container->SetVisible(true);
    mViewer.ShowUnit(card);
    const bool spell = IsSpellCard(*card);
    if (mSpellPanel != nullptr)
        mSpellPanel->SetVisible(spell);
    if (mTroopPanel != nullptr)
        mTroopPanel->SetVisible(!spell);
    std::u16string kind;
    // `kind` is built up in lines for the 'ucdp' text box: the CP cost first, then the spell
    // label, or the race and unit type.
    gTextDatabase.LocalizeWithValue("$General.Common.Num CP", CTextParam("number", CParamValue::FromInt(card->CPCost)),
                                    kind);
    kind += u'\n';
    if (spell)
    {
        auto* const stats = dynamic_cast<WGraphicGroup*>(mSpellPanel);
        SetTextboxInt(stats, 'swud', card->CoolUp);
        SetTextboxInt(stats, 'scdd', card->cooldown);
        SetTextboxInt(stats, 'sdud', card->Duration);
        SetTextboxInt(stats, 'saed', card->AreaEffect);
        SetTextboxText(stats, 'sdid', card->displayEffectText.Get());
        SetTextboxInt(stats, 'scpd', card->CPCost);
        SetTextboxInt(stats, 'sgfd', static_cast<int32_t>(card->gfCost));
        std::u16string label;
        gTextDatabase.Localize("$.General.Stats.Spell", label);
        kind += label;
    }
    else
    {
        auto* const stats = dynamic_cast<WGraphicGroup*>(mTroopPanel);
        // The tournament's units stand at the highest unit level.
        const int32_t levels = gDomainServerValues != nullptr ? gDomainServerValues->UnitMaxLevel : 1;
        // Each level above the first adds 5 percent. With a maximum of 11 the factor is 1.5, and a
        // value of 25 becomes 37.5, cut to 37. Without the server's constants the level is 1 and
        // values stay unchanged.
        const float factor = 1.0f + static_cast<float>(levels - 1) * 0.05f;
        const auto levelled = [factor](int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * factor); };
        SetTextboxInt(stats, 'atdp', levelled(card->AttackRating));
        SetTextboxInt(stats, 'dedp', levelled(card->DefenseRating));
        SetTextboxInt(stats, 'fatd', levelled(card->Fatigue));
        SetTextboxInt(stats, 'mord', levelled(card->Morale));
        SetTextboxInt(stats, 'hpdp', levelled(card->HitPoints));
        // From here on the card's own values are shown; range, speed, area, attack rate and damage
        // aren't scaled by level.
        SetTextboxInt(stats, 'rand', card->AttackRange);
        SetTextboxInt(stats, 'movd', card->MovementSpeed);
        SetTextboxInt(stats, 'ared', card->AreaEffect);
        SetTextboxFloat(stats, 'aprd', cardinfo::AttackRate(*card));
        char damage[48];
        std::snprintf(damage, sizeof(damage), "%.1f-%.1f", static_cast<double>(card->Damage[0]),
                      static_cast<double>(card->Damage[1]));
        SetTextboxText(stats, 'dmdp', damage);
        SetTextboxText(stats, 'spad', card->displayEffectText.Get());
        std::u16string race;
        std::u16string unitType;
        GetRaceLabel(*card, race);
        GetUnitTypeLabel(*card, unitType, u"\n");
        kind += race + u'\n' + unitType;
    }
    SetTextboxText(pane, 'ntmx', card->name.Get());
    if (auto* const text = FindIn<WTextBox>(pane, 'ucdp'))
        text->SetTextW(kind.c_str());
    const cardinfo::RarityLook rarity = cardinfo::RarityOf(card->rarity, card->tierCode);
    SetTextboxText(pane, 'rard', rarity.key);
    // The temporary string lives until the end of the full statement, so its c_str() is valid
    // throughout the call. Don't move it into a pointer variable first.
    SetSpriteImage(pane, 'cdbr', rarity.frame != nullptr ? SmallImage(rarity.frame).c_str() : nullptr);
    const char* const background = cardinfo::FactionBackground(card->factions);
    SetSpriteImage(pane, 'cbdg', background != nullptr ? SmallImage(background).c_str() : nullptr);
}

// Returns 1 when the command was dealt with, also when there was nothing to do, and 0 when it was
// not.
int CTournamentDialog::HandleArmyCommand(int command, void* ioParam)
{
    switch (command)
    {
    case WTable::kCmdActivated:
        // A card of every faction doesn't settle on one, so activating it submits nothing. In the
        // other tables activation counts as accept, which sends mSelectedFaction and not the
        // activated row.
        if (WTable::cLastSender == mCardTables[kEveryFactionCategory])
            return 1;
        return HandleArmyCommand(kCmdAccept, nullptr);
    case WTable::kCmdSelectionChanged:
    {
        const auto* const selection = static_cast<const WTableSelection*>(ioParam);
        WTable* const sender = WTable::cLastSender;
        // The sender is a static shared by all tables, so it must be matched against this page's
        // own before it is used. Null entries don't count, so a null sender can't match and be
        // dereferenced below.
        bool ours = false;
        for (WTable* const table : mCardTables)
            ours = ours || (table != nullptr && table == sender);
        // A negative row means no selection. Should clearing the other tables below report back
        // here, it ends at this test and the detail pane stays.
        if (!ours || selection == nullptr || selection->mRow < 0)
            return 1;
        // Keeps a single row selected across all seven tables.
        for (WTable* const table : mCardTables)
            if (table != nullptr && table != sender)
                table->SetSelection(-1, -1, nullptr);
        const WGraphic2D* const row = sender->GetCellGraphic(0, selection->mRow);
        const CARDDEF* const card = row != nullptr && gCardList != nullptr && row->GetID() > 0 &&
                                            row->GetID() < gCardList->GetNumCardsLoaded()
                                        ? gCardList->GetCard(row->GetID())
                                        : nullptr;
        if (card == nullptr)
            return 1;
        // A card of every faction shows its details but leaves the chosen faction alone. Otherwise
        // the card's bit gives the index: factions 4 gives 2, the 'mgbt' button.
        if ((card->factions & kAllFactions) != kAllFactions)
            SelectFaction(BitIndex(static_cast<uint8_t>(card->factions)));
        ShowCardDetail(card->Type);
        return 1;
    }
    case kCmdAccept:
        if (mSelectedFaction < 0)
        {
            ShowBox("$BattleFinder.Tournaments.Select Faction", "$BattleFinder.Tournaments.Select Faction Prompt", {},
                    "$Common.OK", kCmdAccept);
            return 1;
        }
        // The faction goes out as a bit mask, so index 2 is sent as 4, together with the 32-bit
        // value at byte 12 of the last status kept.
        if (gBattleFinderClient != nullptr)
            gBattleFinderClient->SelectTournamentFaction(1 << mSelectedFaction,
                                                         static_cast<int32_t>(BytesReadU32(GetLastInfo() + 12)));
        StartWaiting(1024);
        return 1;
    case kCmdChoice:
        // A missing or out-of-range index falls through to 0, leaving the command unhandled.
        if (ioParam != nullptr)
        {
            const int32_t index = *static_cast<const int32_t*>(ioParam);
            if (index >= 0 && index <= 5)
            {
                SelectFaction(index);
                return 1;
            }
        }
        return 0;
    default:
        return 0;
    }
}
