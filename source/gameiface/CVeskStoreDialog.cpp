/*
 * Runs the store's three tabs: offers for credits, offers for tournament tokens, and the owned
 * packs, which are opened here. Choosing a tab or category clears the rows and asks the domain
 * server; the replies arrive in OnNetMessage and fill the categories, offers or packs from which
 * the rows are built. A picked row leads back to its data through mItemRows, mCategoryRows or
 * mPacks, so these must change together with their tables. Buying or opening a pack sets mAwaited
 * and a countdown, which hold back the store's own commands until the matching reply; if time runs
 * out, Update reports an error and cancels the dialog.
 */
#include "source/gameiface/CVeskStoreDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CVeskGame.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CPackOpenerDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr uint32_t kPriceTooHigh = ColourWord(224, 50, 50);
// The index is the tab's mode number, because SelectTab uses the mode to pick from mTabs.
constexpr int32_t kTabIds[3] = {'crdT', 'tokT', 'redT'};

std::u16string Resolve(const std::string& key)
{
    std::u16string text;
    gTextDatabase.Localize(key, text);
    return text;
}

// Copies character by character without decoding, which is enough for the digits and dollar sign
// passed to it here.
std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

void SetText(WGraphic* group, int32_t id, const std::u16string& text)
{
    if (auto* box = FindIn<WTextBox>(group, id))
        box->SetTextW(text.c_str());
}

// The old picture is dropped first and an empty name hides the sprite, so a row with one picture
// shows nothing in its other two places.
void ShowImage(WGraphic* group, int32_t id, const std::string& image)
{
    auto* sprite = FindIn<WSprite>(group, id);
    if (sprite == nullptr)
        return;
    sprite->ClearImage();
    sprite->SetVisible(!image.empty());
    if (!image.empty())
        sprite->LoadImage(image.c_str());
}
// The decimal numbers of an offer's reference, separated by blanks; none when any part is not a
// number of at most nine digits.
std::optional<std::vector<int32_t>> ReferenceNumbers(const std::string& reference)
{
    // An empty or blank reference gives an empty list, not nullopt, so callers check the size as
    // well.
    std::vector<int32_t> numbers;
    size_t at = 0;
    while (at < reference.size())
    {
        if (reference[at] == ' ')
        {
            ++at;
            continue;
        }
        // The last number has no blank after it: find() then returns npos and min() cuts that to
        // the end. In "12 7 305" the parts end at 2, 4 and 8.
        const size_t end = std::min(reference.find(' ', at), reference.size());
        const std::string_view digits(reference.data() + at, end - at);
        // Nine digits keep std::stoi within 32 bits, the largest value being 999999999. A minus
        // sign is not a digit, so the results are never negative.
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        numbers.push_back(std::stoi(std::string(digits)));
        at = end;
    }
    return numbers;
}

// The one decimal number of a reference; none for any other text.
std::optional<int32_t> ReferenceNumber(const std::string& reference)
{
    const std::optional<std::vector<int32_t>> numbers = ReferenceNumbers(reference);
    if (!numbers || numbers->size() != 1)
        return std::nullopt;
    return numbers->front();
}

// The card an offer's reference names in decimal; null for any other text or an unknown type.
const CARDDEF* StoreCard(const std::string& reference)
{
    // Only the upper bound needs a test, as ReferenceNumber gives no negative value.
    const std::optional<int32_t> type = ReferenceNumber(reference);
    if (gCardList == nullptr || !type || *type >= gCardList->GetNumCardsLoaded())
        return nullptr;
    return gCardList->GetCard(*type);
}

// The card's portrait in the troop graphics list; the list's first entry stands in for a card
// without one.
std::string CardPortrait(const CARDDEF& card)
{
    const TroopGfxInfo* info =
        gUnitDisplay != nullptr ? gUnitDisplay->FindGraphicsInfo(static_cast<uint32_t>(card.Type)) : nullptr;
    if (info == nullptr && !gTroopGraphicsList.GetRecords().empty())
        info = gTroopGraphicsList.GetRecords().front();
    const char* picture = info != nullptr ? info->picture.Get() : nullptr;
    return picture != nullptr ? picture : "";
}

// The localised name of the building type an offer's reference names; empty for none.
std::u16string BuildingName(const std::string& reference)
{
    const std::optional<int32_t> type = ReferenceNumber(reference);
    // The lookup takes a signed byte: 127 still fits, but 200 would turn into -56 and name another
    // type.
    const BuildingTypeInfo* info = gBuildingManager != nullptr && type && *type < 128
                                       ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(*type))
                                       : nullptr;
    return info != nullptr && info->name.Get() != nullptr ? Resolve(info->name.Get()) : u"";
}

// An item offer's row: the item's name, its level (red above the nation's), type and description
// (its lines joined by commas: a row reads on), and its three component pictures.
struct ItemOfferLook
{
    std::u16string mName;
    std::u16string mDescription;
    std::array<std::string, 3> mIcons;
};

// The item an offer's reference names as its quality, material and special ids and, when a fourth
// number follows, its enchantment; none when the reference or the catalogue does not give one.
std::optional<ItemOfferLook> LookOfItem(const std::string& reference)
{
    const std::optional<std::vector<int32_t>> ids = ReferenceNumbers(reference);
    // Ids above 65535 are refused because the casts below would wrap them: 65537 would become item
    // id 1.
    if (gItemManager == nullptr || !ids || ids->size() < 3 || ids->size() > 4 ||
        std::any_of(ids->begin(), ids->end(), [](int32_t id) { return id > 0xFFFF; }))
        return std::nullopt;
    const Item item{static_cast<uint16_t>((*ids)[0]), static_cast<uint16_t>((*ids)[1]), static_cast<uint16_t>((*ids)[2])};
    const auto enchant = static_cast<uint16_t>(ids->size() == 4 ? (*ids)[3] : 0);
    ItemText text;
    if (gItemManager->GetItemText(item, enchant, text, true, nullptr, u", ", &itemdisplay::kHighlight) == nullptr)
        return std::nullopt;
    // Has to follow GetItemText, which fills the text structure that the level, type and pictures
    // are taken from.
    const int level = CItemManager::ComputeComponentScore(text);
    std::u16string type;
    if (text.mMaterial != nullptr)
        CItemManager::GetItemTypeText(*text.mMaterial, type);
    ItemOfferLook look;
    look.mName = text.mName;
    look.mDescription =
        itemdisplay::LevelLine(level, itemdisplay::NationLevel() < level) + u", " + type + u", " + text.mText;
    // This order decides the row's pictures: quality goes to 'icon', material to 'icn2' and
    // special to 'icn3'. A component that is missing or has no image leaves its name empty, and
    // ShowImage hides that sprite.
    const ItemComponent* const components[] = {text.mQuality, text.mMaterial, text.mSpecial};
    for (size_t i = 0; i < look.mIcons.size(); ++i)
        if (components[i] != nullptr && components[i]->mImage.Get() != nullptr)
            look.mIcons[i] = components[i]->mImage.Get();
    return look;
}
} // namespace

CVeskStoreDialog::CVeskStoreDialog(WGraphicGroup* parent, int tab)
    : WMenuScreen(parent), mMode(tab), mOpeningTab(tab)
{
    // BuildPackList takes the name, description and icon of a pack from these records. A failed
    // load is only logged, and packs without a record get blank rows.
    if (!mBoosterTypes.Load())
        LogAssertFailure("WSlkLoad(\"general/boosters.slb\", (char **)&mBoosterTypes)", __FILE__, __LINE__);
}

void CVeskStoreDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mCountdown = 0.0f;
    mWaitingGroup = FindIn<WGraphic2D>(this, 'Wait');
    WASSERT_TEXT(mWaitingGroup != nullptr, "mWaitingGroup");
    mScrollView = FindIn<WScrollView>(this, 'Scro');
    WASSERT_TEXT(mScrollView != nullptr, "mScrollView");
    mTable = FindIn<WTable>(this, 'tabl');
    WASSERT_TEXT(mTable != nullptr, "mTable");
    mCategoryTable = FindIn<WTable>(this, 'catT');
    WASSERT_TEXT(mCategoryTable != nullptr, "mCategoryTable");
    mSliderContainer = FindIn<WGraphic2D>(this, 'Slid');
    WASSERT_TEXT(mSliderContainer != nullptr, "mSliderContainer");
    mSlider = BindScrollBar(*this, 0, 'Slid', "mSlider", kMsgScroll);
    if (mSlider != nullptr)
        mSlider->SetRange(0, 50);
    mTabContainer = FindIn<WGraphic2D>(this, 'Tabs');
    WASSERT_TEXT(mTabContainer != nullptr, "mTabContainer");
    mOkButton = FindIn<WGraphic2D>(this, 'okbt');
    WASSERT_TEXT(mOkButton != nullptr, "mOkButton");
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(false);
    // The three tabs are checked together, so one assertion covers them; a missing one stays null
    // and SelectTab skips it.
    bool tabsFound = true;
    for (size_t i = 0; i < mTabs.size(); ++i)
    {
        mTabs[i] = FindIn<WGraphic2D>(this, kTabIds[i]);
        tabsFound = tabsFound && mTabs[i] != nullptr;
    }
    WASSERT_TEXT(tabsFound, "mTabs");
    auto* viewer = FindIn<WGraphic2D>(this, 'uvid');
    WASSERT_TEXT(viewer != nullptr, "viewer");
    if (viewer != nullptr)
        mCardViewer.SetUp(viewer, 1.0f);
    // Forced, because the constructor has already set mMode to the opening tab. Without that
    // SelectTab would see no change and return before sending the first request.
    SelectTab(mOpeningTab, true);
}

// The currency follows the mode: tokens on the token tab, credits otherwise, and 0 without a
// nation, so that priced offers then count as too dear.
int32_t CVeskStoreDialog::Funds() const
{
    if (gpCurrNationRef == nullptr)
        return 0;
    return mMode == kModeTokens ? gpCurrNationRef->mTournamentTokens : gpCurrNationRef->mCredits;
}

// Empties the rows together with mItemRows, since a row number left over from the old list would
// name a wrong offer. The OK button and card pane go too, as they belong to the lost selection. A
// tab change clears the categories as well; a category change keeps them.
void CVeskStoreDialog::ResetList(bool categories)
{
    if (mTable != nullptr)
        mTable->Clear();
    mItemRows.clear();
    if (mSlider != nullptr)
        mSlider->SetValue(0);
    if (mSliderContainer != nullptr)
        mSliderContainer->SetVisible(false);
    if (mScrollView != nullptr)
        mScrollView->SetScrollOffset(0.0f, 0.0f);
    if (mOkButton != nullptr)
        mOkButton->SetVisible(false);
    if (auto* card = FindIn<WGraphic2D>(this, 'Card'))
        card->SetVisible(false);
    if (categories && mCategoryTable != nullptr)
    {
        mCategoryTable->Clear();
        mCategoryRows.clear();
    }
}

void CVeskStoreDialog::SelectTab(int tab, bool force)
{
    // Choosing the tab already shown does nothing unless forced, so a second click neither clears
    // the rows nor sends another request.
    if (tab < kModeCredits || tab > kModePacks || (tab == mMode && !force))
        return;
    for (WGraphic2D* button : mTabs)
        if (button != nullptr)
            button->SetSelected(false);
    if (mTabs[static_cast<size_t>(tab)] != nullptr)
        mTabs[static_cast<size_t>(tab)]->SetSelected(true);
    ResetList(true);
    // 'Coin' is the group around the funds display, hidden on the pack tab; 'coin' further down is
    // the sprite with the currency's picture. The ids differ only in case.
    if (auto* coins = FindIn<WGraphic2D>(this, 'Coin'))
        coins->SetVisible(tab != kModePacks);
    // Set before anything below runs, because Funds() and RefreshFunds() read the mode to choose
    // the currency.
    mMode = tab;
    // Packs have no categories and no price, so this tab needs only its own request; the rows are
    // built when the reply comes.
    if (tab == kModePacks)
    {
        if (gCDomainNetIO != nullptr)
            gCDomainNetIO->StoreRefresh();
        return;
    }
    // Both offer tabs start at category 1, the first index that BuildCategories lists.
    mCurrentCategory = 1;
    // The last argument is true here, where the category list was just cleared, and false in
    // SelectCategory, which keeps it.
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->StoreRequest4074(mCurrentCategory, tab == kModeTokens ? 1 : 0, true);
    const bool credits = tab == kModeCredits;
    if (auto* coin = FindIn<WSprite>(this, 'coin'))
    {
        coin->ClearImage();
        coin->LoadImage(credits ? "gui/general/resource_credit" : "gui/general/resource_tournament_token");
        coin->SetHelpTextByKey(credits ? "$.General.Resources.Vesk Credits" : "$.General.Resources.Tournament Tokens");
    }
    RefreshFunds();
    // One button serves both currencies. On the token tab it sends kCmdTab with 'TOUR', which is
    // no tab of the store, so HandleCommand passes it on to the base class.
    if (auto* button = FindIn<WTextButton>(this, 'cnbt'))
    {
        button->SetTextW(credits ? Resolve("$Gui.Market.Purchase Credits").c_str() : u"PLAY TO WIN TOKENS");
        button->SetCommand(credits ? 1056 : kCmdTab);
        button->SetCommandParam(credits ? 0 : static_cast<int32_t>('TOUR'));
    }
}

// The new category is stored before the request, because AddItem makes rows only for offers of the
// current category. With send false the rows are cleared but nothing is requested.
void CVeskStoreDialog::SelectCategory(int32_t category, bool send)
{
    mCurrentCategory = category;
    ResetList(false);
    if (send && gCDomainNetIO != nullptr)
        gCDomainNetIO->StoreRequest4074(category, mMode == kModeTokens ? 1 : 0, false);
}

// A non-zero mAwaited is what blocks the store's commands. OnNetMessage clears it when a packet
// with this id arrives; Update acts when the countdown ends first.
void CVeskStoreDialog::WaitForReply(int32_t id)
{
    mAwaited = id;
    mCountdown = kReplySeconds;
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(true);
}

void CVeskStoreDialog::RefreshFunds()
{
    // The pack tab shows no funds, so a refresh there means a new pack list. SelectTab returns
    // early for packs and doesn't call back into this method.
    if (mMode == kModePacks)
    {
        // Asks for the pack list once more.
        mMode = -1;
        SelectTab(kModePacks, true);
        return;
    }
    const int32_t funds = Funds();
    SetText(this, 'cqty', Widen(std::to_string(funds)));
    for (size_t row = 0; mTable != nullptr && row < mItemRows.size(); ++row)
    {
        auto* price = FindIn<WTextBox>(mTable->FindCellGraphic(0, static_cast<int>(row)), 'pric');
        const auto found = mItems.find(mItemRows[row]);
        // Only the colour of prices beyond the funds is touched, so a refresh needs no new rows
        // and keeps the selection and scroll position.
        if (price != nullptr && found != mItems.end() && !StoreCanAfford(1, found->second.mOffer.mPrice, funds))
            *price->GetColorPointer() = kPriceTooHigh;
    }
}

// Null for an id outside the list, for instance when an offer arrives before the categories.
// Callers then treat the offer as being of no special kind.
const std::string* CVeskStoreDialog::CategoryName(int32_t category) const
{
    if (category < 0 || static_cast<size_t>(category) >= mCategories.size())
        return nullptr;
    return &mCategories[static_cast<size_t>(category)].mName;
}

void CVeskStoreDialog::BuildCategories()
{
    if (mCategoryTable == nullptr)
        return;
    mCategoryTable->Clear();
    mCategoryRows.clear();
    // Index 0 is left out.
    for (size_t i = 1; i < mCategories.size(); ++i)
    {
        const StoreCategory& category = mCategories[i];
        const int32_t count = mMode == kModeTokens ? category.mTokenOffers : category.mCreditOffers;
        // Categories without offers in this currency get no row, so row and index differ: with
        // offers in 1 and 3 but none in 2, row 1 stands for category 3. mCategoryRows holds that
        // mapping for HandleCommand.
        if (count < 1)
            continue;
        const std::u16string text = Resolve("$General.Store.Categories." + category.mName) + u" (" +
                                    Widen(std::to_string(count)) + u")";
        // The column is added with the first row, so a table without any category stays empty.
        if (mCategoryRows.empty())
            mCategoryTable->AddColumns(1);
        mCategoryTable->AddRow();
        mCategoryTable->SetCellText(0, static_cast<int>(mCategoryRows.size()), text.c_str(), true);
        mCategoryRows.push_back(static_cast<int32_t>(i));
    }
    if (!mCategoryRows.empty())
    {
        // The first row is marked with the table silenced, to keep this selection from coming back
        // as a pick by the player.
        mCategoryTable->SetSilent(true);
        mCategoryTable->SetSelection(0, 0, nullptr);
        mCategoryTable->SetSilent(false);
    }
}

// Works in two halves: each offer is first stored in mItems with its name, description and icons;
// a row follows only if the offer belongs to the category and kind of tab now shown.
void CVeskStoreDialog::AddItem(const StoreOffer& offer)
{
    Item& item = mItems[offer.mId];
    // An offer sent again under the same id replaces the stored one, texts and icons included.
    item = Item{offer, {}, {}, {}};
    // A leading slash marks a full path: "/gui/a" becomes "gui/a". Any other name is looked up
    // among the store icons: "a" becomes "gui/general/store_icons/a".
    if (!offer.mIcon.empty())
        item.mIcons[0] = offer.mIcon[0] == '/' ? offer.mIcon.substr(1) : "gui/general/store_icons/" + offer.mIcon;
    const std::string* category = CategoryName(offer.mCategory);
    // Without a category the view is empty, matches none of the kinds below, and the offer gets
    // its texts from its name key.
    const std::string_view kind = category != nullptr ? std::string_view(*category) : std::string_view();
    if (kind == "Cards" || kind == "Bound Cards" || kind == "Heroes")
    {
        // When the reference names no known card, the name stays empty for the fallback below and
        // the offer's own icon is kept.
        if (const CARDDEF* card = StoreCard(offer.mReference))
        {
            item.mName = Resolve(card->name.Get());
            item.mIcons[0] = CardPortrait(*card);
        }
    }
    else if (kind == "Buildings")
        item.mName = BuildingName(offer.mReference);
    else if (kind == "Items" || kind == "Weapons" || kind == "Armor")
    {
        if (std::optional<ItemOfferLook> look = LookOfItem(offer.mReference))
        {
            item.mName = std::move(look->mName);
            item.mDescription = std::move(look->mDescription);
            item.mIcons = std::move(look->mIcons);
        }
    }
    // Fallback for plain offers and for those whose reference could not be resolved.
    if (item.mName.empty())
        item.mName = Resolve("$General.Store.Names." + offer.mNameKey);
    // Built without the leading "$", because FindItem is given the bare key and Resolve the marked
    // one. The description is optional: without an entry it stays empty instead of being looked
    // up.
    const std::string descriptionKey = "General.Store.Descriptions." + offer.mNameKey;
    if (item.mDescription.empty() && gTextDatabase.FindItem(descriptionKey, false) != nullptr)
        item.mDescription = Resolve("$" + descriptionKey);

    // A reply that arrives after the player has moved to another category or to the packs is kept
    // in mItems but must not add a row to the list now shown.
    if (offer.mCategory != mCurrentCategory || mMode == kModePacks || mTable == nullptr || mScrollView == nullptr)
        return;
    const int row = static_cast<int>(mItemRows.size());
    if (row == 0)
        mTable->AddColumns(1);
    mTable->AddRow();
    WGraphic2D* cell = AddTableCell(*mTable, kRowLayout, mScrollView, this, 0, row);
    if (cell == nullptr)
        return;
    // The id is added only once the cell exists. The position in mItemRows is the row number by
    // which PickRow, Purchase and RefreshFunds find the offer.
    mItemRows.push_back(offer.mId);
    ShowImage(cell, 'icon', item.mIcons[0]);
    ShowImage(cell, 'icn2', item.mIcons[1]);
    ShowImage(cell, 'icn3', item.mIcons[2]);
    SetText(cell, 'name', item.mName);
    SetText(cell, 'desc', item.mDescription);
    // Offers of credits are themselves paid in money: they show the money price with a dollar sign
    // and no coin, and are not compared with the funds.
    const bool money = category != nullptr && *category == "Credits";
    if (auto* priceIcon = FindIn<WSprite>(cell, 'pico'))
    {
        priceIcon->SetVisible(!money);
        if (!money)
            priceIcon->LoadImage(mMode == kModeTokens ? "gui/general/resource_icon_tournament_token"
                                                      : "gui/general/resource_icon_credit");
    }
    if (auto* price = FindIn<WTextBox>(cell, 'pric'))
    {
        const std::string text = money ? "$" + std::to_string(offer.mMoneyPrice) : std::to_string(offer.mPrice);
        price->SetTextW(Widen(text).c_str());
        if (!money && !StoreCanAfford(1, offer.mPrice, Funds()))
            *price->GetColorPointer() = kPriceTooHigh;
    }
    // The count is for packs; BuildPackList writes it for them.
    if (auto* count = FindIn<WGraphic2D>(cell, 'qtyT'))
        count->SetVisible(false);
    // Offers come one per packet, so the scroll range is worked out again after each row.
    FitRows();
}

// The slider's range is the height that doesn't fit: ten rows of 64 in a view of 500 give 640 -
// 500 = 140, so the bar runs from 0 to 140. When the rows fit, the bar is hidden and the view goes
// back to the top, as there would be no bar to return with.
void CVeskStoreDialog::FitRows()
{
    if (mTable == nullptr || mScrollView == nullptr)
        return;
    int columns = 0;
    int rows = 0;
    mTable->GetDimensions(&columns, &rows);
    float total = 0.0f;
    for (int row = 0; row < rows; ++row)
        total += mTable->GetRowHeight(row);
    const float overflow = total - mScrollView->GetHeightf();
    if (mSlider != nullptr)
        mSlider->SetRange(0, overflow > 0.0f ? static_cast<int32_t>(overflow) : 0);
    if (mSliderContainer != nullptr)
        mSliderContainer->SetVisible(overflow > 0.0f);
    if (overflow <= 0.0f)
        mScrollView->SetScrollOffset(0.0f, 0.0f);
}

void CVeskStoreDialog::BuildPackList(const std::vector<OwnedPack>& packs)
{
    // Stored before the table is checked, so the owned packs are known even without a list to show
    // them in.
    mPacks = packs;
    if (mTable == nullptr || mScrollView == nullptr)
        return;
    mTable->Clear();
    if (!mPacks.empty())
    {
        mTable->AddColumns(1);
        mTable->AddRows(static_cast<int>(mPacks.size()));
    }
    // Row i shows mPacks[i]; PickRow, OpenPack and SetVisible depend on this order.
    for (size_t i = 0; i < mPacks.size(); ++i)
    {
        WGraphic2D* cell = AddTableCell(*mTable, kRowLayout, mScrollView, this, 0, static_cast<int>(i));
        if (cell == nullptr)
            break;
        // A pack type without a record still gets its row, with blank texts and no icon, so the
        // rows after it keep their numbers.
        const BoosterTypeRecord* type = mBoosterTypes.Find(static_cast<uint32_t>(mPacks[i].mPackId));
        ShowImage(cell, 'icon', type != nullptr ? type->mIcon.Get() : "");
        ShowImage(cell, 'icn2', "");
        ShowImage(cell, 'icn3', "");
        SetText(cell, 'name', type != nullptr ? Resolve(type->mName.Get()) : u"");
        SetText(cell, 'desc', type != nullptr ? Resolve(type->mDescription.Get()) : u"");
        // A single pack shows no number; the count appears for any other amount.
        SetText(cell, 'qtyT', mPacks[i].mCount == 1 ? u"" : Widen(std::to_string(mPacks[i].mCount)));
        if (auto* priceIcon = FindIn<WGraphic2D>(cell, 'pico'))
            priceIcon->SetVisible(false);
        SetText(cell, 'pric', u"");
    }
    FitRows();
}

// Gives -1 without a table or a selection; both callers check for it before using the row as an
// index.
int32_t CVeskStoreDialog::SelectedRow() const
{
    int column = -1;
    int row = -1;
    if (mTable == nullptr || !mTable->GetSelection(&column, &row))
        return -1;
    return row;
}

// Shows and labels the OK button for the picked row. An index outside the list leaves the button
// as it is.
void CVeskStoreDialog::PickRow(int32_t row)
{
    if (mOkButton == nullptr)
        return;
    if (mMode == kModePacks)
    {
        if (row < 0 || static_cast<size_t>(row) >= mPacks.size())
            return;
        mOkButton->SetVisible(true);
        mOkButton->SetEnabled(mPacks[static_cast<size_t>(row)].mCount > 0);
        if (auto* label = dynamic_cast<WTextButton*>(mOkButton))
            label->SetTextW(Resolve("$Gui.Store.Open Pack").c_str());
        return;
    }
    if (row < 0 || static_cast<size_t>(row) >= mItemRows.size())
        return;
    const auto found = mItems.find(mItemRows[static_cast<size_t>(row)]);
    if (found == mItems.end())
        return;
    const StoreOffer& offer = found->second.mOffer;
    mOkButton->SetVisible(true);
    // Enabled on the price of one; Purchase tests the whole quantity.
    mOkButton->SetEnabled(StoreCanAfford(1, offer.mPrice, Funds()));
    if (auto* label = dynamic_cast<WTextButton*>(mOkButton))
        label->SetTextW(Resolve(offer.mMoneyPrice > 1 ? "$Gui.Common.Continue" : "$Gui.Market.Buy").c_str());
    const std::string* category = CategoryName(offer.mCategory);
    const bool cardOffer = category != nullptr && (*category == "Cards" || *category == "Heroes");
    // Offers other than cards and heroes pass null, so the pane doesn't keep the card picked
    // before.
    ShowCardPane(cardOffer ? StoreCard(offer.mReference) : nullptr);
}

// Uses the pack opener's own filling code, so a card is presented alike in both dialogs.
void CVeskStoreDialog::ShowCardPane(const CARDDEF* card)
{
    CPackOpenerDialog::FillCardPane(FindChildByID('Card'), mCardViewer, card);
}

void CVeskStoreDialog::Purchase()
{
    const int32_t row = SelectedRow();
    if (row < 0 || static_cast<size_t>(row) >= mItemRows.size())
        return;
    const auto found = mItems.find(mItemRows[static_cast<size_t>(row)]);
    if (found == mItems.end())
        return;
    // A copy, so that the id, price and quantity named in the prompt are the ones sent, whatever
    // happens to mItems while the prompt is open.
    const StoreOffer offer = found->second.mOffer;
    // Covers the whole quantity: with funds of 100, a price of 60 and a quantity of 2 the button
    // is enabled, but the 120 needed is refused here with an event and a chat line.
    if (!StoreCanAfford(offer.mQuantity, offer.mPrice, Funds()))
    {
        WEventMap::TriggerEvent(kEventRefused, nullptr, nullptr, -1, -1);
        if (gChatBox != nullptr)
            gChatBox->AddSystemLine(Resolve("$Gui.Error.Insufficient Funds"));
        return;
    }
    // Affordable, so the total lies within the funds.
    const auto total = static_cast<int32_t>(static_cast<int64_t>(offer.mQuantity) * offer.mPrice);
    CTextParamList params;
    params.emplace_back("number", CParamValue::FromInt(total));
    params.emplace_back("resources", CParamValue(std::u16string_view(Resolve(
                                         mMode == kModeTokens ? "$General.Resources.Tournament Tokens"
                                                              : "$General.Resources.Vesk Credits"))));
    std::u16string body;
    gTextDatabase.LocalizeWithParams("$Gui.Store.Purchase Prompt", body, params);
    const std::u16string title = Resolve("$Gui.Market.Buy");
    const std::u16string cancel = Resolve("$Gui.Common.Cancel");
    CMsgDialog prompt;
    // Any result other than kCmdBuy ends the purchase with nothing sent and no wait begun.
    if (prompt.ShowWide(title.c_str(), body.c_str(), title.c_str(), kCmdBuy, cancel.c_str(), kCmdDontBuy) != kCmdBuy)
        return;
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->StoreBuy(offer.mId, mMode == kModeTokens, offer.mQuantity);
    // The wait starts even when there is no network object to send with; the countdown then leads
    // to the connection error.
    WaitForReply(static_cast<int32_t>(kStoreBuyReply));
}

void CVeskStoreDialog::OpenPack()
{
    const int32_t row = SelectedRow();
    // The count is tested again, because kCmdActivate and SetVisible also lead here without
    // passing the OK button that PickRow may have disabled.
    if (row < 0 || static_cast<size_t>(row) >= mPacks.size() || mPacks[static_cast<size_t>(row)].mCount <= 0)
        return;
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->StoreOpenPack(mPacks[static_cast<size_t>(row)].mPackId);
    WaitForReply(static_cast<int32_t>(kStorePackOpenedReply));
}

namespace
{
// A pack holds a handful of cards; a reply claiming more is cut here rather than trusted.
constexpr size_t kMostCardsShown = 200;
} // namespace

void CVeskStoreDialog::OpenedPack(const ::OpenedPack& pack)
{
    // A non-zero result or an empty card list is a failure; the pack counts stay as they are.
    if (pack.mResult != 0 || pack.mCards.empty())
    {
        CMsgDialog box;
        box.Show("", "$Store.Failed To Open Pack", "$Common.OK", kCmdBuy);
        return;
    }
    mLastOpenedPack = pack.mPackId;
    // Stays true when the pack is missing from the list, so the opener then offers no further one.
    bool lastOfType = true;
    const auto entry = std::find_if(mPacks.begin(), mPacks.end(),
                                    [&](const OwnedPack& owned) { return owned.mPackId == pack.mPackId; });
    if (entry != mPacks.end())
    {
        // The count is lowered here without waiting for a new list: 3 becomes 2 and more remain,
        // while 1 becomes 0 and the entry is removed.
        --entry->mCount;
        if (entry->mCount <= 0)
            mPacks.erase(entry);
        else
            lastOfType = false;
        // Handed over as a separate vector, because BuildPackList assigns its argument to mPacks.
        // This also ends the use of entry, whose iterator may no longer be valid.
        BuildPackList(std::vector<OwnedPack>(mPacks));
    }
    LogMessage("Pack Opened!\n");
    std::vector<const CARDDEF*> cards;
    for (const auto& [type, count] : pack.mCards)
    {
        const CARDDEF* card = gCardList != nullptr ? gCardList->GetCard(type) : nullptr;
        std::string name;
        // An unknown card type is left out of the display but still logged, with an empty name.
        if (card != nullptr)
        {
            const std::u16string wide = Resolve(card->name.Get());
            // Narrowed character by character, for the log line only.
            name.assign(wide.begin(), wide.end());
            // The limit counts the cards of the whole pack, not those of one type.
            for (int32_t n = 0; n < count && cards.size() < kMostCardsShown; ++n)
                cards.push_back(card);
        }
        LogMessage("+ %d %s\n", count, name.c_str());
    }
    // Lower rarity values come first; the stable sort keeps cards of equal rarity in the order the
    // pack listed them.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const CARDDEF* a, const CARDDEF* b) { return a->rarity < b->rarity; });
    ShowOpenedCards(std::move(cards), lastOfType);
}

void CVeskStoreDialog::ShowOpenedCards(std::vector<const CARDDEF*> cards, bool lastOfType)
{
    // The domain client has already added the cards to the nation's holdings. The HUD whose stack
    // holds the store takes the opener above it.
    auto* const opener = new CPackOpenerDialog(nullptr, std::move(cards));
    // Set before the layout is loaded, so the opener already knows it while its screen is being
    // set up.
    opener->SetNoMorePacks(lastOfType);
    WMenuScreen::LoadScreen(CPackOpenerDialog::kLayout, nullptr, opener, false);
    // The dialog's own commander is tried first, then the game's current HUD. If neither is a
    // domain HUD, nobody takes the opener and it is deleted below.
    CDomainHud* hud = dynamic_cast<CDomainHud*>(GetSuperCommander());
    if (hud == nullptr && gVeskGame != nullptr)
        hud = dynamic_cast<CDomainHud*>(gVeskGame->GetHud());
    if (hud != nullptr)
        hud->ShowDialog(opener, true);
    else
        delete opener;
}

int CVeskStoreDialog::HandleCommand(int command, void* ioParam)
{
    // While a reply is awaited only the base class sees commands, so no second purchase, pack
    // opening or change of tab can start.
    if (mAwaited != 0)
        return WMenuScreen::HandleCommand(command, ioParam);
    const int32_t value = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdPick:
    {
        if (ioParam == nullptr)
            return 1;
        const auto* selection = static_cast<const WTableSelection*>(ioParam);
        // Both tables send the same command, and only the last sender tells them apart; the
        // category table is handled first and returns.
        if (WTable::cLastSender == mCategoryTable && mCategoryTable != nullptr)
        {
            // Picking the category already shown must not clear and request it again.
            if (selection->mRow >= 0 && static_cast<size_t>(selection->mRow) < mCategoryRows.size() &&
                mCategoryRows[static_cast<size_t>(selection->mRow)] != mCurrentCategory)
                SelectCategory(mCategoryRows[static_cast<size_t>(selection->mRow)], true);
            return 1;
        }
        if (WGraphic2D* cell = mTable != nullptr ? mTable->FindCellGraphic(0, selection->mRow) : nullptr;
            cell != nullptr && mScrollView != nullptr)
        {
            float rect[4] = {};
            cell->GetRect(rect);
            mScrollView->ScrollRectIntoView(rect);
            // The bar keeps in step, so the next wheel turn starts from the row shown.
            if (mSlider != nullptr)
                mSlider->SetValue(static_cast<int32_t>(-mScrollView->GetScrollOffsetY()));
        }
        PickRow(selection->mRow);
        return 1;
    }
    // Both commands act on the selected row; the tab decides whether that opens a pack or buys an
    // offer.
    case kCmdActivate:
    case kCmdAccept:
        if (mMode == kModePacks)
            OpenPack();
        else
            Purchase();
        return 1;
    // A value of 1 asks the server with 4006; its answer, handled in OnNetMessage, refreshes the
    // funds.
    case kCmdRefresh:
        if (ioParam != nullptr && value == 1)
        {
            if (gCDomainNetIO != nullptr)
                gCDomainNetIO->SendMessage4006();
            return 1;
        }
        break;
    case kCmdTab:
        // Values outside the three tabs, such as the 'TOUR' of the token button, fall through to
        // the base class.
        if (ioParam != nullptr && value >= kModeCredits && value <= kModePacks)
        {
            SelectTab(value, false);
            return 1;
        }
        break;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

int CVeskStoreDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (mAwaited == 0 && type == kInputWheel && mTable != nullptr && mTable->GetHighlight() && mSlider != nullptr)
    {
        const float rowHeight = mTable->GetRowHeight(0);
        // One wheel step moves by the height of the first row, and a positive code moves up: from
        // 128 with rows of 64 the bar goes to 64. The view's offset is the bar's value negated,
        // here -64.
        const int32_t value = NudgeScrollBar(*mSlider, static_cast<int32_t>(data.mCode <= 0 ? rowHeight : -rowHeight));
        if (mScrollView != nullptr)
            mScrollView->SetScrollOffset(0.0f, -static_cast<float>(value));
        return 1;
    }
    // Reached only if the list did not take the wheel; the code then zooms the card under the
    // pointer.
    if (mAwaited == 0 && type == kInputWheel && mCardViewer.IsPointerOver())
    {
        mCardViewer.Zoom(data.mCode);
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CVeskStoreDialog::ListenToMessage(int message, void* ioParam)
{
    if (message == kMsgScroll)
    {
        // While a reply is awaited the message is still used up, but the list doesn't move.
        if (mAwaited == 0 && mScrollView != nullptr && mSlider != nullptr)
            mScrollView->SetScrollOffset(0.0f, -static_cast<float>(mSlider->GetValue()));
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

void CVeskStoreDialog::SetVisible(bool visible)
{
    // Read before the base class changes it, because only the step from hidden to shown counts
    // below.
    const bool wasVisible = IsVisible();
    WMenuScreen::SetVisible(visible);
    // Showing a dialog whose screen isn't loaded yet, or one that still awaits a reply, starts
    // nothing.
    if (!visible || wasVisible || GetScreenData() == nullptr || mAwaited != 0)
        return;
    // The pack opener closed with 900, its "open another": the next pack of the same type opens
    // as if OK were pressed on its row.
    const auto* const hud = dynamic_cast<const CDomainHud*>(GetSuperCommander());
    if (mMode == kModePacks && hud != nullptr && hud->mLastDialogResult == kCmdAccept)
    {
        const auto entry = std::find_if(mPacks.begin(), mPacks.end(),
                                        [&](const OwnedPack& owned) { return owned.mPackId == mLastOpenedPack; });
        if (entry != mPacks.end() && mTable != nullptr)
        {
            // OpenPack takes its pack from the table's selection, so the row must be selected
            // first. If no pack of that type is left, nothing opens.
            mTable->SetSelection(0, static_cast<int>(entry - mPacks.begin()), nullptr);
            OpenPack();
        }
        return;
    }
    // Funds or packs may have changed while another dialog covered the store.
    RefreshFunds();
}

void CVeskStoreDialog::Update()
{
    WMenuScreen::Update();
    // Zero means that no reply is awaited; OnNetMessage sets it as soon as the reply comes.
    if (mCountdown <= 0.0f)
        return;
    mCountdown -= gFrameDeltaSeconds;
    if (mCountdown > 0.0f)
        return;
    // Cleared before the message box opens, so that an update running meanwhile cannot report the
    // same timeout twice.
    mCountdown = 0.0f;
    CMsgDialog box;
    box.Show("$Error.Connection Error", "$Error.Cannot Connect", "$Common.OK", kCmdAccept);
    // The base class handles the cancel. mAwaited is still set, so the store's own commands stay
    // blocked.
    WMenuScreen::HandleCommand(kCmdCancel, nullptr);
}

void CVeskStoreDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    if (IsCleared() || source != kNetSourceDomain || packet == nullptr || length < 4)
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof id);
    // The wait ends before the packet is handled, because handling it can open the pack opener,
    // and SetVisible does nothing while a reply is awaited. Packets with other ids leave the wait
    // running.
    if (mAwaited != 0 && id == static_cast<uint32_t>(mAwaited))
    {
        if (mWaitingGroup != nullptr)
            mWaitingGroup->SetVisible(false);
        mCountdown = 0.0f;
        mAwaited = 0;
    }
    const std::span<const uint8_t> message(packet, static_cast<size_t>(length));
    switch (id)
    {
    case kStoreCategoriesReply:
        // The readers return nothing for a message they cannot read; the present list then stays
        // as it is.
        if (auto categories = ReadStoreCategories(message))
        {
            mCategories = std::move(*categories);
            BuildCategories();
        }
        break;
    case kStoreOfferReply:
        if (const auto offer = ReadStoreOffer(message))
            AddItem(*offer);
        break;
    case kStorePacksReply:
        // A pack list that arrives after the player has left the tab would replace the offer rows,
        // so it is dropped.
        if (mMode == kModePacks)
            if (const auto packs = ReadOwnedPacks(message))
                BuildPackList(*packs);
        break;
    case kStorePackOpenedReply:
        // Checked as well because the result lowers a count and rebuilds the pack rows, which
        // belong to this tab alone.
        if (mMode == kModePacks)
            if (const auto pack = ReadOpenedPack(message, gCardList != nullptr ? gCardList->GetNumCardsLoaded() : 0))
                OpenedPack(*pack);
        break;
    case 4006:
        RefreshFunds();
        break;
    // The reply to a purchase has no case of its own: ending the wait above is all it does here.
    default:
        break;
    }
}
