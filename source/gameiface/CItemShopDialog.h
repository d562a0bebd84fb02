#pragma once
// The nation's item shop, opened from the domain HUD on the sell tab. Three tabs: buy (the shop's
// offers, paged by the trade server), sell (the nation's own weapons and armour with their price)
// and enchant (the same items, one picked for CEnchantSelectDialog). Buying and selling go
// through the trade client, which the shop creates, logs in and services when none exists (owner
// code 2); the own lists come from the domain server. While a particular reply is awaited a
// waiting group shows, commands are not handled, and after kWaitSeconds the shop gives up and
// closes. Main thread only.
//
// The own items are kept as positions in the nation's lists and looked up at each use, so a list
// the domain client replaces part by part never leaves the shop holding a stale entry.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <string>
#include <vector>

class CNation;
class WScrollView;
class WSlider;
class WSpriteButton;
class WTable;
class WTextBox;
struct NationItem;

class CItemShopDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_item_shop.slb";
    static constexpr const char* kRowLayout = "gui/hud/item_row.slb";
    static constexpr int32_t kOwnerCode = 2;
    static constexpr int32_t kPageSize = 20;
    static constexpr float kWaitSeconds = 45.0f;
    static constexpr float kFirstLoginSeconds = 0.5f;
    static constexpr float kLoginRetrySeconds = 6.0f;
    static constexpr int kCmdCode = 1051;      // parameter: a tab (0..2) or a code
    static constexpr int kCmdPageBack = 2100;  // parameter 1: the first page
    static constexpr int kCmdPageOn = 2101;    // parameter 1: the last page
    static constexpr int kCmdScrollUp = 2102;
    static constexpr int kCmdScrollDown = 2103;
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr uint32_t kCodeEnchant = 'ENSL';
    static constexpr uint32_t kCodeFilter = 'FLTR';
    // A browse reply's entry: id, price, quality, material, special, enchantment.
    static constexpr int32_t kOfferEntrySize = 16;
    static constexpr int32_t kOfferHeaderSize = 12;

    enum Mode : int32_t
    {
        kModeNone = -1,
        kModeBuy = 0,
        kModeSell = 1,
        kModeEnchant = 2,
    };

    // One offer of the last browse reply.
    struct Offer
    {
        uint32_t mId = 0;
        uint32_t mPrice = 0;
        Item mItem;
        uint16_t mEnchant = 0;
        ItemText mText;
        float mEffects[NUM_ITEM_EFFECTS] = {};
    };
    // An own item: its list and position there.
    struct OwnItem
    {
        bool mArmour = false;
        size_t mIndex = 0;
    };

    CItemShopDialog(CNation* nation, WGraphicGroup* hud);
    // Tells the domain server the player left; discards the trade client and data it owns.
    ~CItemShopDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    // Only keeps the flag (the shop keeps its state while a dialog lies above it).
    void SetVisible(bool visible) override;
    void Update() override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    void SwitchMode(int32_t mode);
    void StartWaiting(uint32_t messageId);
    void BrowseFirstPage();
    void ShowMoney();

    // The lists (CItemShopDialog_Lists.cpp).
    void BuildOwnItems();
    // From a browse reply's entries (kOfferEntrySize bytes each, within `entries`).
    void ReceiveOffers(uint32_t count, const uint8_t* entries);
    void FillOfferList();
    void FillOwnList(bool showPrices);
    void UpdatePageNav();
    void ShowDetails(const ItemText* text);
    void SelectBuyRow(int32_t row);
    void SelectSellRow(int32_t row);
    void EnableAction();
    // The own item at that list position; null past the end or for an entry gone from the nation.
    const NationItem* OwnItemAt(int32_t index) const;
    // The gold an own item sells for.
    static int32_t SellPrice(const NationItem& item);

    int32_t GetMode() const { return mMode; }
    int32_t GetFirstIndex() const { return mFirstIndex; }
    int32_t GetTotalCount() const { return mTotalCount; }
    int32_t GetFilter() const { return mFilter; }
    uint32_t GetAwaitedMessage() const { return mAwaitedMessage; }
    float GetWaitTime() const { return mWaitTime; }
    bool IsLoginPending() const { return mLoginPending; }
    const std::vector<Offer>& GetOffers() const { return mOffers; }
    const std::vector<OwnItem>& GetOwnItems() const { return mOwnItems; }
    WTable* GetTable() const { return mLeftTable; }
    WSpriteButton* GetActionButton() const { return mActionButton; }

protected:
    // A yes/no prompt (localised texts): the command of the button pressed.
    virtual int32_t Ask(const std::u16string& subject, const std::u16string& body, const std::u16string& yes,
                        const std::u16string& no);
    // A one-button message; `lookUp` false shows the texts as they stand.
    virtual void Tell(const char* subject, const char* body, const char* button, bool lookUp = true);
    // The filter dialog, run modally; the mask it reports (the given one when it cannot run).
    virtual int32_t RunFilter(int32_t mask);
    // Whether the domain mode exists with no mode switch pending.
    virtual bool ModeGoesOn() const;

private:
    void DoAction(bool askFirst);
    void TurnPage(int command, int32_t parameter);
    void OpenEnchantSelect();
    void ChangeFilter();
    void ScrollBy(int32_t delta);
    void SyncScroll();
    void ResetScrolling(float listHeight);
    int32_t SelectedRow() const;
    bool IsLastPart(const uint8_t* packet, int32_t length) const;
    void HandleBrowseReply(const uint8_t* packet, int32_t length);
    void HandlePurchaseResult(const uint8_t* packet, int32_t length);
    void RefillOwnAfterLists();
    // A row of either list filled from the item text; the row's height.
    WGraphic2D* AddRow(int32_t row, const Item& item, uint16_t enchant, const ItemText& text, uint32_t itemId);
    float Gold() const;
    int32_t NationLevel() const;
    void ClearTable();

    CNation* mNation = nullptr;
    int32_t mMode = kModeNone;
    uint32_t mAwaitedMessage = 0;
    float mWaitTime = 0.0f;        // seconds; 0 when not waiting
    bool mLoginPending = false;
    float mLoginTimer = kFirstLoginSeconds;
    std::u16string mLevelLabel;
    int16_t mRowHeight = 0;        // the scroll step
    int32_t mFirstIndex = 0;
    int32_t mPageSize = kPageSize;
    int32_t mTotalCount = 0;
    int32_t mFilter = -1;
    std::vector<OwnItem> mOwnItems;
    std::vector<Offer> mOffers;

    WSlider* mLeftSlider = nullptr;
    WGraphic2D* mLeftSliderGroup = nullptr;
    WScrollView* mLeftScrollView = nullptr;
    WTable* mLeftTable = nullptr;
    WGraphic2D* mPageNavGroup = nullptr;
    WGraphic2D* mWaitingGroup = nullptr;
    WTextBox* mButtonMessage = nullptr;
    WGraphic2D* mTabs[3] = {};
    WGraphic2D* mTabGroups[3] = {};
    WSpriteButton* mActionButton = nullptr;
    WTextBox* mItemName = nullptr;
    WTextBox* mItemDescription = nullptr;
    WTextBox* mItemMaterial = nullptr;
    WGraphic2D* mEnchantIcon = nullptr;
};
