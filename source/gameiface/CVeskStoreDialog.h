#pragma once
// The domain map's store: goods for credits (tab 0), for tournament tokens (tab 1) and the
// player's unopened booster packs (tab 2). The catalogue comes from the domain server a category
// at a time (4074 asks, 4075 and 4076 answer); a purchase (4077) is confirmed in a prompt and
// weighed against the funds first; a pack opening is 4081; the pack list is 4080. Every exchange
// that waits for the server is bounded by 45 seconds. Widgets: 'Wait', 'Scro' (holding 'tabl'),
// 'catT', 'Slid' (bar 'scon'), 'okbt', 'Tabs' with 'crdT', 'tokT', 'redT', 'Coin' with 'coin',
// 'cqty', 'cnbt', the card pane 'Card' and its 3D view 'uvid'. Rows "gui/HUD/store_row.slb": 'icon', 'icn2', 'icn3', 'name',
// 'desc', 'pico', 'pric', 'qtyT'. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"
#include "source/gameiface/CBoosterTypes.h"
#include "source/gameiface/StoreReplies.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class WScrollView;
class WSlider;
class WTable;

class CVeskStoreDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/hud/scr_store.slb";
    static constexpr const char* kRowLayout = "gui/HUD/store_row.slb";
    static constexpr int kModeCredits = 0;
    static constexpr int kModeTokens = 1;
    static constexpr int kModePacks = 2;
    static constexpr float kReplySeconds = 45.0f;
    static constexpr int kCmdActivate = 800;
    static constexpr int kCmdPick = 801;
    static constexpr int kCmdRefresh = 910;
    static constexpr int kCmdTab = 1051;
    static constexpr int kCmdBuy = 910;
    static constexpr int kCmdDontBuy = 911;
    static constexpr int kMsgScroll = 2000;
    static constexpr int16_t kEventRefused = 3040;

    CVeskStoreDialog(WGraphicGroup* parent, int tab);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    // Shown again (a dialog above it closed): the funds are shown anew; after the pack opener's
    // 900 the next pack of the same type is opened instead.
    void SetVisible(bool visible) override;
    // Runs the reply countdown.
    void Update() override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    void SelectTab(int tab, bool force);
    int GetMode() const { return mMode; }
    int32_t GetAwaitedReply() const { return mAwaited; }
    float GetCountdown() const { return mCountdown; }
    const std::vector<OwnedPack>& GetPacks() const { return mPacks; }
    const CVeskViewerPane& GetCardViewer() const { return mCardViewer; }
    // The funds of the current tab: the nation's credits, or its tournament tokens.
    int32_t Funds() const;

private:
    struct Item
    {
        StoreOffer mOffer;
        std::u16string mName;
        std::u16string mDescription;
        std::array<std::string, 3> mIcons; // 'icon', 'icn2', 'icn3'
    };

    void ResetList(bool categories);
    void SelectCategory(int32_t category, bool send);
    void WaitForReply(int32_t id);
    void RefreshFunds();
    void BuildCategories();
    void AddItem(const StoreOffer& offer);
    void BuildPackList(const std::vector<OwnedPack>& packs);
    void OpenedPack(const OpenedPack& pack);
    // The opened pack's cards, rarest last, go to the pack opener; `lastOfType` when no pack of
    // that type is left.
    void ShowOpenedCards(std::vector<const CARDDEF*> cards, bool lastOfType);
    // Null hides the card pane.
    void ShowCardPane(const CARDDEF* card);
    void FitRows();
    void PickRow(int32_t row);
    void Purchase();
    void OpenPack();
    int32_t SelectedRow() const;
    const std::string* CategoryName(int32_t category) const;

    int32_t mAwaited = 0;
    float mCountdown = 5.0f;
    std::map<int32_t, Item> mItems;
    std::vector<StoreCategory> mCategories;
    std::vector<int32_t> mCategoryRows; // category id of each row of 'catT'
    std::vector<int32_t> mItemRows;     // item id of each row of 'tabl' (tabs 0 and 1)
    std::vector<OwnedPack> mPacks;
    int32_t mCurrentCategory = 1;
    int mMode = kModeCredits;
    int mOpeningTab = kModeCredits;
    CBoosterTypes mBoosterTypes;
    int32_t mLastOpenedPack = 0;
    CVeskViewerPane mCardViewer;
    WGraphic2D* mWaitingGroup = nullptr;
    WScrollView* mScrollView = nullptr;
    WTable* mTable = nullptr;
    WTable* mCategoryTable = nullptr;
    WGraphic2D* mSliderContainer = nullptr;
    WSlider* mSlider = nullptr;
    WGraphic2D* mOkButton = nullptr;
    WGraphic2D* mTabContainer = nullptr;
    std::array<WGraphic2D*, 3> mTabs{};
};
