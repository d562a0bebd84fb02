#pragma once
// The choice of one unit's weapon or armour among the nation's items: the unit's card and 3D
// view, the item the slot holds, and a grid of loot cells, the first emptying the slot, then one
// per item of the kind the card can use (best quality first). Items another unit carries, or this
// one, are shown but cannot be picked; items above the nation's level are red but can. Accepting
// sends the equip request; accepting before a pick sends nothing. The unit sheet opens it on the
// HUD's stack and refreshes when it closes.
//
// The dialog keeps the unit's id and finds its record at each use (unit messages may move or
// remove it); a unit that is gone closes the dialog. Main thread only.

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <string>
#include <vector>

class WScrollView;
class WSlider;
class WTable;
struct CARDDEF;
struct UnitInfo;

class CItemEquipDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_item_equip.slb";
    static constexpr const char* kCellLayout = "gui/hud/loot_cell.slb";
    static constexpr int32_t kItemTypeInvalid = -1;
    static constexpr int32_t kItemTypeWeapon = 0;
    static constexpr int32_t kItemTypeArmour = 1;
    static constexpr float kCellSize = 50.0f;
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr int kCmdScrollUp = 1020;
    static constexpr int kCmdScrollDown = 1021;
    static constexpr int32_t kEmptySlot = -1; // the id of the first cell
    static constexpr uint32_t kHolderTint = ColourWord(255, 255, 0); // yellow: this unit carries it

    CItemEquipDialog(WGraphicGroup* parent, int32_t unitId, int32_t itemType);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    void ShowUnitInfo();
    void BuildItemTable();
    void UpdateSelection();

    bool IsWeapon() const { return mItemType == kItemTypeWeapon; }
    bool IsGridBuilt() const { return mGridBuilt; }
    // The ids of the grid's cells by cell index (0: the empty slot).
    const std::vector<int64_t>& GetItemIds() const { return mItemIds; }
    int32_t GetSelectedIndex() const { return mSelectedIndex; }
    bool IsUsable() const { return mUsable; }
    WTable* GetTable() const { return mItemTable; }
    const CVeskViewerPane& GetViewer() const { return mViewer; }

private:
    struct Entry
    {
        uint32_t mId;
        Item mItem;
        uint16_t mEnchant;
        ItemText mText;
        bool mUsable;
    };
    // The unit's record, or null when it is gone.
    UnitInfo* Unit() const;
    const CARDDEF* Card() const;
    void AddItemCell(int row, int column, int index, const Entry* entry);
    void ScrollRows(int direction);
    void CloseForLostUnit();

    int32_t mUnitId = 0;
    int32_t mItemType = kItemTypeInvalid;
    bool mGridBuilt = false;
    bool mClosing = false;
    std::vector<ItemText> mItemTexts;   // one per listed item, in cell order
    std::vector<int64_t> mItemIds;      // count + 1; entry 0 is kEmptySlot
    int32_t mSelectedIndex = -1;        // the id last picked; -1 none
    bool mUsable = true;
    int16_t mLastColumn = 0;
    int16_t mLastRow = 0;
    std::u16string mLevelLabel;
    WTable* mItemTable = nullptr;
    WScrollView* mScrollView = nullptr;
    WSlider* mSlider = nullptr;
    WGraphic2D* mSliderGroup = nullptr;
    CVeskViewerPane mViewer;
};
