/*
 * Holds what the market pages share: finding the layout's widgets, filtering the card table into a
 * list of types, describing the selected card and changing the amounts in a trade entry's slots.
 * OnScreenLoaded fills the widget pointers, and the later methods test them for null, so an
 * incomplete layout loses a display but not the page. A filter click flips a byte in gTradeFilters
 * and goes through SetFilterButtons to the page's FillTable, which can call BuildActiveCardList.
 * The card panel and the slot rules both work from m_CardIndex; the slots also use
 * mSelectedItemType and the amounts and steps in gTradeData. While mBusy is set, commands and
 * input events stop here.
 */
#include "source/gametrade/CTradeBase.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Io/WInput.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeEntry.h"
#include "source/game/GameLabels.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <string>

uint8_t gTradeFilters[kTradeFilterCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
bool gTradeCardsChanged = false;

void ResetTradeFilters()
{
    // This turns Resources on too, so the state after a reset differs from the initial values
    // above, where that filter is 0.
    std::fill(std::begin(gTradeFilters), std::end(gTradeFilters), uint8_t{1});
}

namespace
{
constexpr int kKeyLeftShift = 178;
constexpr int kKeyRightShift = 179;

// Texts for the assertion when a button is missing, in the order of the TradeFilter enum. The
// unused entry is never looked up, because its id in kFilterIds is 0.
constexpr const char* kFilterNames[kTradeFilterCount] = {
    "m_FilterLightCheckButton", "m_FilterNatureCheckButton", "m_FilterMagicCheckButton",
    "m_FilterMachinesCheckButton", "m_FilterWarCheckButton", "m_FilterUndeadCheckButton", "",
    "m_FilterTroopsCheckButton", "m_FilterSpellsCheckButton", "m_FilterResourcesCheckButton"};

// The ids, the names and the TroopText enum are parallel: position i of each describes
// mTroopTexts[i]. Inserting or moving an entry in one means doing the same in the other two, or a
// stat lands in the wrong text box.
constexpr int32_t kTroopIds[11] = {'atdp', 'dedp', 'rand', 'dmdp', 'movd', 'fatd', 'mord', 'ared', 'spad', 'hpdp', 'aprd'};
constexpr const char* kTroopNames[11] = {"m_TroopAttack", "m_TroopDefense", "m_TroopRange", "m_TroopDamage",
                                         "m_TroopMovement", "m_TroopFatigue", "m_TroopMorale", "m_TroopAreaEffect",
                                         "m_TroopSpecial", "m_TroopHitpoints", "m_TroopAttacksPerSec"};
enum TroopText { kAttack, kDefense, kRange, kDamage, kMovement, kFatigue, kMorale, kArea, kSpecial, kHitPoints, kRate };
constexpr int32_t kSpellIds[5] = {'swud', 'sdud', 'saed', 'sgfd', 'sdid'};
constexpr const char* kSpellNames[5] = {"m_SpellWarmUp", "m_SpellDuration", "m_SpellAreaEffect", "m_SpellCostToCast",
                                        "m_SpellDesciption"};
// Indexes mSpellTexts, so it must keep the order of kSpellIds and kSpellNames.
enum SpellText { kWarmUp, kDuration, kSpellArea, kCost, kDescription };

// The one faction bit a card of a single faction carries, mapped to its filter; -1 for cards of
// several or no factions.
int FilterOfFaction(uint32_t factions)
{
    // The whole value is compared, not single bits: 4 gives Magic, while 5 (bits 1 and 4) matches
    // no case and gives -1, which BuildActiveCardList takes as exempt from the faction filters.
    switch (factions)
    {
    case 1: return kTradeFilterLight;
    case 2: return kTradeFilterNature;
    case 4: return kTradeFilterMagic;
    // The faction bits and the filters are ordered differently here: bit 3 is War but filter 3 is
    // Machines. The filter index therefore can't be computed from the bit's position.
    case 8: return kTradeFilterWar;
    case 16: return kTradeFilterMachines;
    case 32: return kTradeFilterUndead;
    default: return -1;
    }
}

// Looks up a child by id and checks its type; a child of another class counts as missing. A null
// container is accepted and gives null, so a missing group leaves its children null as well. The
// failure is asserted under the given name and null is returned, which the callers have to handle.
template <typename T>
T* Find(WGraphic* within, int32_t id, const char* name)
{
    T* found = within != nullptr ? dynamic_cast<T*>(within->FindChildByID(id)) : nullptr;
    if (found == nullptr)
        WASSERT_TEXT(false, name);
    return found;
}

void SetNumber(WTextBox* text, int32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    if (text != nullptr)
        text->SetText(buffer, false);
}

void SetPicture(WSprite* sprite, const char* file)
{
    if (sprite == nullptr)
        return;
    // The panel is refreshed over the last card's pictures: a sprite loads only when empty.
    sprite->ClearImage();
    // With no file the sprite stays cleared, which is how a card without a rarity or faction
    // picture gets rid of the previous card's.
    if (file != nullptr)
        sprite->LoadImage(file);
}

// Without an input handler Shift counts as not held, so StepOf gives the plain step.
bool ShiftHeld()
{
    return gInputHandler != nullptr &&
           (gInputHandler->IsKeyDown(kKeyLeftShift) || gInputHandler->IsKeyDown(kKeyRightShift));
}

// A count lowered to the next lower multiple of the step (a whole step from a multiple).
uint32_t StepDown(uint32_t count, uint32_t step)
{
    // With a step of 100, 250 has a remainder of 50 and goes to 200; 200 has none and goes to 100.
    // The step must not be 0, which StepOf guarantees, and the count must not be 0, or the
    // unsigned subtraction would wrap; RemoveFromSlot calls this only above 1.
    const uint32_t remainder = count % step;
    return count - (remainder != 0 ? remainder : step);
}
} // namespace

CTradeBase::CTradeBase(WGraphicGroup* superGroup) : WMenuScreen(superGroup)
{
    gTradeCardsChanged = false;
}

// The pages above the browser close while the market goes on: the browser logs out as it goes.
CTradeBase::~CTradeBase() = default;

void CTradeBase::OnScreenLoaded(ScreenData* data)
{
    // The base class loads first, since the lookups below search this screen's children.
    WMenuScreen::OnScreenLoaded(data);
    m_CardNameLabelTextBox = Find<WTextBox>(this, 'nmtx', "m_CardNameLabelTextBox");
    m_CardCPTextBox = Find<WTextBox>(this, 'ucdp', "m_CardCPTextBox");
    m_CardRarityTextBox = Find<WTextBox>(this, 'rard', "m_CardRarityTextBox");
    m_ExitButton = Find<WGraphic2D>(this, 'exbt', "m_ExitButton");
    if (auto* viewer = Find<WGraphic2D>(this, 'uvid', "viewer"))
        mCardViewer.SetUp(viewer, 1.0f);

    m_ProgressGroup = Find<WGraphic2D>(this, 'pcon', "m_ProgressGroup");
    m_ProgressSprite = Find<WSprite>(this, 'pbid', "m_ProgressSprite");

    mCardDataGroup = Find<WGraphic2D>(this, 'cinf', "mCardDataGroup");
    // The group and both stat panes start hidden; UpdateCardDataPanel shows them once a card is
    // selected.
    if (mCardDataGroup != nullptr)
        mCardDataGroup->SetVisible(false);
    mRaritySprite = Find<WSprite>(mCardDataGroup, 'cdbr', "cdbr");
    mFactionSprite = Find<WSprite>(mCardDataGroup, 'cdbg', "cdbg");
    m_CardTroopPane = Find<WGraphic2D>(mCardDataGroup, 'Tsci', "m_CardTroopPane");
    // The stat texts are searched within their own pane, not the whole screen, so the panes have
    // to be found before them.
    for (size_t i = 0; i < mTroopTexts.size(); ++i)
        mTroopTexts[i] = Find<WTextBox>(m_CardTroopPane, kTroopIds[i], kTroopNames[i]);
    m_CardSpellPane = Find<WGraphic2D>(mCardDataGroup, 'Ssci', "m_CardSpellPane");
    for (size_t i = 0; i < mSpellTexts.size(); ++i)
        mSpellTexts[i] = Find<WTextBox>(m_CardSpellPane, kSpellIds[i], kSpellNames[i]);
    if (m_CardTroopPane != nullptr)
        m_CardTroopPane->SetVisible(false);
    if (m_CardSpellPane != nullptr)
        m_CardSpellPane->SetVisible(false);

    for (size_t i = 0; i < mFilterButtons.size(); ++i)
        if (kFilterIds[i] != 0)
            mFilterButtons[i] = Find<WGraphic2D>(this, kFilterIds[i], kFilterNames[i]);
    // Only the check marks are set at this point; passing true would also call the page's
    // FillTable while the screen is still loading.
    SetFilterButtons(false);
}

void CTradeBase::SetFilterButtons(bool refresh)
{
    for (size_t i = 0; i < mFilterButtons.size(); ++i)
        if (mFilterButtons[i] != nullptr)
            mFilterButtons[i]->SetSelected(gTradeFilters[i] != 0);
    if (refresh)
        FillTable();
}

int CTradeBase::HandleCommand(int command, void* ioParam)
{
    // Returning 1 without passing the command on swallows it, so neither leaving nor a filter
    // click gets through during a request.
    if (mBusy)
        return 1;
    if (command == kCmdLeave)
    {
        // The logout comes before the command is rewritten as a cancel. The base class below then
        // handles it like any other cancel.
        if (gTradeClient != nullptr)
            gTradeClient->LogOut();
        command = kCmdCancel;
    }
    else if (command == kCmdToggle)
    {
        if (ioParam == nullptr)
        {
            WASSERT_TEXT(false, "ioParam");
            return 1;
        }
        const int32_t id = *static_cast<const int32_t*>(ioParam);
        const auto found = std::find(kFilterIds.begin(), kFilterIds.end(), id);
        // The test for 0 matters because kFilterIds holds a 0 for the unused filter: an id of 0
        // would be found there and flip gTradeFilters[6].
        if (id != 0 && found != kFilterIds.end())
        {
            uint8_t& filter = gTradeFilters[found - kFilterIds.begin()];
            filter = filter != 0 ? 0 : 1;
        }
        // Runs for an unknown id too: the buttons are set back to the stored filters and the page
        // is refilled, so the display follows gTradeFilters and not the click.
        SetFilterButtons(true);
        return 1;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

void CTradeBase::SetVisible(bool visible)
{
    WMenuScreen::SetVisible(visible);
    if (visible)
        WCommander::SwitchTarget(this);
}

int CTradeBase::HandleInputEvent(int type, WInputEventData data)
{
    if (mBusy)
        return 1;
    // The wheel is taken only while the pointer is over the viewer; elsewhere it goes on to the
    // base class, for instance to scroll.
    if (type == kInputWheel && mCardViewer.IsPointerOver())
    {
        mCardViewer.Zoom(data.mCode);
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CTradeBase::ShowMessage(const char* subject, const char* body)
{
    mMsgDialog.Show(subject, body, "$Common.OK", 900);
}

void CTradeBase::ShowWideMessage(const std::u16string& subject, const std::u16string& body)
{
    // The other texts arrive already localized, so the button's text is resolved here to match,
    // where ShowMessage passes keys.
    std::u16string ok;
    gTextDatabase.Localize("$Gui.Common.OK", ok);
    mMsgDialog.ShowWide(subject.c_str(), body.c_str(), ok.c_str(), 900);
}

void CTradeBase::ShowProgress()
{
    if (m_ProgressGroup == nullptr)
        WASSERT_TEXT(false, "m_ProgressGroup");
    if (m_ProgressSprite == nullptr)
        WASSERT_TEXT(false, "m_ProgressSprite");
    if (m_ProgressSprite != nullptr)
        m_ProgressSprite->SetFrame(0);
    if (m_ProgressGroup != nullptr)
        m_ProgressGroup->SetVisible(true);
    // These flags are global and outlast the page: each ShowProgress needs a HideProgress on every
    // way out, or the keyboard and mouse stay blocked for the whole game.
    gKeyboardInputBlocked = true;
    gMouseInputBlocked = true;
}

void CTradeBase::HideProgress()
{
    if (m_ProgressGroup != nullptr)
        m_ProgressGroup->SetVisible(false);
    gKeyboardInputBlocked = false;
    if (gInputHandler != nullptr)
        gInputHandler->ShowMouseCursor();
    gMouseInputBlocked = false;
}

bool CTradeBase::RequestCardList(bool resetProgress)
{
    if (gTradeData == nullptr)
        return false;
    // RunTradeRequest gets only a text key and the reset flag, so the kind of request is put in
    // the shared market data before it is called.
    gTradeData->mRequestState = CTradeConnectingScreen::kStateCardList;
    LogMessage("Requesting card list from server.\n");
    return RunTradeRequest("$Loading.Requesting Resources", resetProgress) == kTradeRequestDone;
}

// Rebuilds the list from scratch by walking the sorted cards and dropping those that fail a test.
// With ownedOnly a card needs a free copy. With neither flag only rarity 3 is listed. Without
// allCards the free copies must outnumber the bound ones: 3 free and 3 bound is left out, 4 free
// and 3 bound is listed. The list stays empty when the market data or the card table is missing.
void CTradeBase::BuildActiveCardList(bool ownedOnly, bool allCards)
{
    mActiveCardTypes.clear();
    if (gTradeData == nullptr)
    {
        WASSERT_TEXT(false, "gTradeData");
        return;
    }
    if (gCardList == nullptr)
        return;
    const int32_t typeCount = gCardList->GetNumCardsLoaded();
    for (int32_t position = 0; position < gCardList->GetNumSortedCards(); ++position)
    {
        const CARDDEF* card = gCardList->GetSortedCard(position);
        if (card == nullptr)
            continue;
        const int32_t free = gTradeData->GetFreeCards(card->Type);
        if (ownedOnly && free <= 0)
            continue;
        // The type is later used as an index into the card table and stored in 16 bits, so a
        // negative one or one past the loaded cards is dropped here.
        if (card->status == kCardStatusNotOffered || card->Type < 0 || card->Type >= typeCount)
            continue;
        if (card->rarity != 3 && !ownedOnly && !allCards)
            continue;
        const bool spell = IsSpellCard(*card);
        if (gTradeFilters[spell ? kTradeFilterSpells : kTradeFilterTroops] == 0)
            continue;
        const int filter = FilterOfFaction(card->factions);
        // Cards of several factions or none have a filter of -1 and are listed whatever the
        // faction buttons say; the troop or spell filter above still applies to them.
        if (filter >= 0 && gTradeFilters[filter] == 0)
            continue;
        if (!allCards && free <= gTradeData->GetBoundCards(card->Type))
            continue;
        mActiveCardTypes.push_back(static_cast<uint16_t>(card->Type));
    }
}

void CTradeBase::UpdateCardDataPanel()
{
    // Both panes are hidden first because the Show functions at the end only turn their own on.
    // Without this, going from a troop to a spell would leave the two on top of each other.
    if (m_CardTroopPane != nullptr)
        m_CardTroopPane->SetVisible(false);
    if (m_CardSpellPane != nullptr)
        m_CardSpellPane->SetVisible(false);
    if (mCardDataGroup != nullptr)
        mCardDataGroup->SetVisible(m_CardIndex != 0);
    // Index 0 means no card is selected. That case and a type the card table doesn't know both
    // clear the viewer and the name below.
    const CARDDEF* card = m_CardIndex != 0 && gCardList != nullptr ? gCardList->GetCard(m_CardIndex) : nullptr;
    if (card == nullptr)
    {
        mCardViewer.Clear();
        if (m_CardNameLabelTextBox != nullptr)
            m_CardNameLabelTextBox->SetText("", false);
        return;
    }
    mCardViewer.ShowUnit(card);
    if (m_CardNameLabelTextBox != nullptr)
        m_CardNameLabelTextBox->SetTextByKey(card->name.Get());

    // Ultra-rare is either its own rarity, 6, or rarity 5 with tier code 53. It is tested before
    // plain rarity 5, which would otherwise claim the second kind.
    const bool ultraRare = card->rarity == 6 || (card->rarity == 5 && card->tierCode == 53);
    const char* rarityKey = "";
    if (ultraRare)
        rarityKey = "$.General.Items.Ultra-rare";
    else if (card->rarity == 3)
        rarityKey = "$.General.Items.Common";
    else if (card->rarity == 4)
        rarityKey = "$.General.Items.Uncommon";
    else if (card->rarity == 5)
        rarityKey = "$.General.Items.Rare";
    if (m_CardRarityTextBox != nullptr)
        m_CardRarityTextBox->SetTextByKey(rarityKey);
    SetPicture(mRaritySprite, ultraRare               ? "gui/general/card_ultra_rare_sm"
                              : card->rarity == 5     ? "gui/general/card_rare_sm"
                                                      : nullptr);

    // Ordered by faction bit, not by TradeFilter: War is at 3 and Machines at 4, as in
    // FilterOfFaction.
    static constexpr const char* kFactionPictures[6] = {
        "gui/general/card_light_sm.spa", "gui/general/card_nature_sm.spa", "gui/general/card_magic_sm.spa",
        "gui/general/card_war_sm.spa",   "gui/general/card_machines_sm.spa", "gui/general/card_undead_sm.spa"};
    const char* factionPicture = nullptr;
    // A card with all seven low bits set is neutral. Otherwise the lowest of the first six bits
    // decides: factions 0x0A has bits 1 and 3, and shows Nature. With none of the six set there is
    // no picture.
    if ((card->factions & 0x7F) == 0x7F)
        factionPicture = "gui/general/card_neutral_sm.spa";
    else
        for (int bit = 0; bit < 6 && factionPicture == nullptr; ++bit)
            if ((card->factions & (1u << bit)) != 0)
                factionPicture = kFactionPictures[bit];
    SetPicture(mFactionSprite, factionPicture);

    if (IsSpellCard(*card))
        ShowSpellStats(*card);
    else
        ShowTroopStats(*card);
}

void CTradeBase::ShowTroopStats(const CARDDEF& card)
{
    if (m_CardTroopPane != nullptr)
        m_CardTroopPane->SetVisible(true);
    SetNumber(mTroopTexts[kAttack], card.AttackRating);
    SetNumber(mTroopTexts[kDefense], card.DefenseRating);
    SetNumber(mTroopTexts[kRange], card.AttackRange);
    SetNumber(mTroopTexts[kMovement], card.MovementSpeed);
    SetNumber(mTroopTexts[kFatigue], card.Fatigue);
    SetNumber(mTroopTexts[kMorale], card.Morale);
    SetNumber(mTroopTexts[kArea], card.AreaEffect);
    SetNumber(mTroopTexts[kHitPoints], card.HitPoints);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d-%d", card.Damage[0], card.Damage[1]);
    if (mTroopTexts[kDamage] != nullptr)
        mTroopTexts[kDamage]->SetText(buffer, false);
    if (mTroopTexts[kSpecial] != nullptr)
        mTroopTexts[kSpecial]->SetTextByKey(card.displayEffectText.Get());
    int attacks = 0;
    // Counts the entries that aren't 0, whatever their value. Each is worth a quarter of an attack
    // per second, so three give 0.75.
    for (const int32_t attack : card.attacks)
        attacks += attack != 0 ? 1 : 0;
    std::snprintf(buffer, sizeof buffer, "%.2f", 0.25 * attacks);
    if (mTroopTexts[kRate] != nullptr)
        mTroopTexts[kRate]->SetText(buffer, false);

    std::u16string line;
    gTextDatabase.LocalizeWithValue("$General.Common.Num CP", CTextParam("number", CParamValue::FromInt(card.CPCost)),
                                    line);
    std::u16string label;
    line += u'\n';
    line += GetRaceLabel(card, label);
    line += u'\n';
    label.clear();
    line += GetUnitTypeLabel(card, label, u"\n");
    if (m_CardCPTextBox != nullptr)
        m_CardCPTextBox->SetText(line.c_str(), true);
}

// Fills the spell pane the way ShowTroopStats fills the other; the shared text box gets the CP
// cost and, below it, the word for a spell in place of race and unit type.
void CTradeBase::ShowSpellStats(const CARDDEF& card)
{
    if (m_CardSpellPane != nullptr)
        m_CardSpellPane->SetVisible(true);
    SetNumber(mSpellTexts[kWarmUp], card.CoolUp);
    // A repeating spell shows its total time: a duration of 10 repeated 3 times gives 30. A repeat
    // count below 1 leaves the single duration, where multiplying by 0 would show nothing.
    SetNumber(mSpellTexts[kDuration], card.repeatCount >= 1 ? card.Duration * card.repeatCount : card.Duration);
    SetNumber(mSpellTexts[kSpellArea], card.AreaEffect);
    SetNumber(mSpellTexts[kCost], static_cast<int32_t>(card.gfCost));
    if (mSpellTexts[kDescription] != nullptr)
        mSpellTexts[kDescription]->SetTextByKey(card.displayEffectText.Get());

    std::u16string line;
    gTextDatabase.LocalizeWithValue("$General.Common.Num CP", CTextParam("number", CParamValue::FromInt(card.CPCost)),
                                    line);
    std::u16string spell;
    gTextDatabase.Localize("$General.Stats.Spell", spell);
    line += u'\n';
    line += spell;
    if (m_CardCPTextBox != nullptr)
        m_CardCPTextBox->SetText(line.c_str(), true);
}

uint32_t CTradeBase::StepOf(uint32_t itemType, bool withModifier)
{
    const ResourcePriceList* prices = gTradeData != nullptr ? gTradeData->GetPriceList() : nullptr;
    uint32_t step = 1;
    if (itemType == kTradeItemCard)
        step = prices != nullptr ? prices->mCardStep : 1;
    else if (itemType != kTradeItemBoosterPack && itemType != kTradeItemEventTicket)
        step = prices != nullptr ? prices->mResourceStep : 1;
    // A missing list or a step of 0 would stall every count: one at a time instead.
    step = std::max<uint32_t>(step, 1);
    // The multiplication comes after the minimum of 1, so Shift still gives 10 when there is no
    // price list.
    return withModifier && ShiftHeld() ? step * 10 : step;
}

uint32_t CTradeBase::HeldAmount(uint32_t itemType, bool boundCardsCount) const
{
    return HeldOf(itemType, m_CardIndex, boundCardsCount);
}

uint32_t CTradeBase::HeldOf(uint32_t itemType, uint32_t cardType, bool boundCardsCount)
{
    if (gTradeData == nullptr)
        return 0;
    const CTradeData& data = *gTradeData;
    // Signed and wider than the result, so that more bound than free cards comes out negative and
    // is raised to 0 at the end: 2 free and 3 bound hold 0, not a huge unsigned count. Unknown
    // item types hold 0 as well.
    int64_t held = 0;
    switch (itemType)
    {
    case kTradeItemFood: held = data.mFood; break;
    case kTradeItemGold: held = data.mGold; break;
    case kTradeItemStone: held = data.mStone; break;
    case kTradeItemWood: held = data.mWood; break;
    case kTradeItemBoosterPack: held = data.mBoosterPacks; break;
    case kTradeItemEventTicket: held = data.mEventTickets; break;
    case kTradeItemCard:
        held = data.GetFreeCards(static_cast<int32_t>(cardType));
        if (!boundCardsCount)
            held -= data.GetBoundCards(static_cast<int32_t>(cardType));
        break;
    default: break;
    }
    return static_cast<uint32_t>(std::max<int64_t>(held, 0));
}

bool CTradeBase::CanFillSlot(const TradeItem& other)
{
    const auto selected = static_cast<uint32_t>(mSelectedItemType);
    if (selected == kTradeItemNone)
    {
        ShowMessage("$Market.No Item", "$Market.No Item Selected");
        return false;
    }
    // Two different card types may fill the two slots, since cards are compared by id too; any
    // other item may be in only one of them.
    if (other.mType == selected && (selected != kTradeItemCard || other.mId == m_CardIndex))
    {
        ShowMessage("$Market.Trade Error", "$Market.Already Added");
        return false;
    }
    return true;
}

// Plus on an offered slot. A filled slot grows by a step only if the player holds enough for the
// whole of it: with 250 held and a step of 100 it goes 100, 200 and then stays. An empty slot
// takes the selected item, with the step or what is held if that is less, so 30 held gives 30.
void CTradeBase::AddOfferedItem(CTradeEntry& entry, int32_t slot, bool boundCardsCount)
{
    if (slot != 0 && slot != 1)
        return;
    TradeRecord& record = entry.GetRecord();
    TradeItem& item = record.mOffered[slot];
    const TradeItem& other = record.mOffered[1 - slot];
    const uint32_t selected = static_cast<uint32_t>(mSelectedItemType);
    // What the other slot already holds of the same thing is not available again.
    const auto available = [&](uint32_t type, uint32_t cardType) {
        uint32_t held = HeldAmount(type, boundCardsCount);
        // The other slot's count is taken off only for the same item, and for cards only for the
        // same type. The comparison first keeps the unsigned result from wrapping below 0.
        if (other.mType == type && (type != kTradeItemCard || other.mId == cardType))
            held = held > other.mCount ? held - other.mCount : 0;
        return held;
    };
    if (item.mCount != 0)
    {
        const uint32_t step = StepOf(item.mType);
        if (available(item.mType, item.mId) >= item.mCount + step)
            item.mCount += step;
        item.mCount = std::min(item.mCount, selected == kTradeItemCard ? kMaxCardCount : kMaxOtherCount);
        return;
    }
    if (!CanFillSlot(other))
        return;
    const uint32_t id = selected == kTradeItemCard ? m_CardIndex : 0;
    // Relies on the item types from food to event ticket having consecutive values; a type outside
    // that range gets a count of 0.
    const bool known = selected >= kTradeItemFood && selected <= kTradeItemEventTicket;
    const uint32_t count = known ? std::min(StepOf(selected), available(selected, id)) : 0;
    entry.SetOfferedSlot(slot, selected, count, id);
    entry.UpdateIcons();
}

// Plus on a wanted slot. What the player holds doesn't matter here; the limits are the maximum
// counts and, for a filled card slot with checkGold, the nation's gold.
void CTradeBase::AddWantedItem(CTradeEntry& entry, int32_t slot, bool checkGold)
{
    if (slot != 0 && slot != 1)
        return;
    TradeRecord& record = entry.GetRecord();
    TradeItem& item = record.mWanted[slot];
    const TradeItem& other = record.mWanted[1 - slot];
    if (item.mCount != 0)
    {
        const bool card = item.mType == kTradeItemCard;
        if (card && checkGold)
        {
            const CARDDEF* def = gCardList != nullptr ? gCardList->GetCard(static_cast<int32_t>(item.mId)) : nullptr;
            // Widened to 64 bits before multiplying, so a large count times a high trade value
            // can't overflow. A card without a definition costs 0.
            const int64_t cost = static_cast<int64_t>(item.mCount + StepOf(kTradeItemCard, false)) *
                                 (def != nullptr ? def->tradeValue : 0);
            // The gold is stored as a fraction and cut to a whole amount; without a current nation
            // it is 0.
            const auto gold = static_cast<int64_t>(gpCurrNationRef != nullptr ? gpCurrNationRef->mResources[kResGold] : 0.0f);
            if (gold < cost)
                return;
        }
        item.mCount += StepOf(item.mType);
        const bool countedItem = card || item.mType == kTradeItemBoosterPack || item.mType == kTradeItemEventTicket;
        // Cards, packs and tickets share the lower limit: 3245 plus a step of 10 would be 3255 and
        // becomes 3250. Resources may go up to 50000.
        item.mCount = std::min(item.mCount, countedItem ? kMaxCardCount : kMaxOtherCount);
        return;
    }
    const uint32_t selected = static_cast<uint32_t>(mSelectedItemType);
    if (!CanFillSlot(other))
        return;
    entry.SetWantedSlot(slot, selected, StepOf(selected), selected == kTradeItemCard ? m_CardIndex : 0);
    entry.UpdateIcons();
}

void CTradeBase::RemoveOfferedItem(CTradeEntry& entry, int32_t slot)
{
    RemoveFromSlot(entry, slot, true);
}

void CTradeBase::RemoveWantedItem(CTradeEntry& entry, int32_t slot)
{
    RemoveFromSlot(entry, slot, false);
}

void CTradeBase::RemoveFromSlot(CTradeEntry& entry, int32_t slot, bool offered)
{
    if (slot != 0 && slot != 1)
        return;
    TradeItem& item = offered ? entry.GetRecord().mOffered[slot] : entry.GetRecord().mWanted[slot];
    if (item.mCount > 1)
    {
        // The step belongs to the item in the slot, not to the one selected on the page, so minus
        // works whatever is selected.
        item.mCount = StepDown(item.mCount, StepOf(item.mType));
        return;
    }
    if (item.mType == kTradeItemNone)
        return;
    if (offered)
        entry.SetOfferedSlot(slot, kTradeItemNone, 0, 0);
    else
        entry.SetWantedSlot(slot, kTradeItemNone, 0, 0);
    entry.UpdateIcons();
}
