#pragma once
// The choice of an enchantment for one of the nation's weapons or armour pieces, opened by the
// item shop's enchant tab on the HUD's stack: a grid of the catalogue's enchantments of the
// item's kind (the first record is never offered), the highlighted one's name, effects and costs
// and the item's name as it would read with it. Enchanting asks first (800) or goes at once
// (900); the domain server does it, and the shop below gets the result. Until a cell is clicked
// neither command does anything. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/NationInfo.h"

#include <cstdint>
#include <string>

class WScrollView;
class WSpriteButton;
class WTable;
class WTextBox;
struct ItemEnchant;

class CEnchantSelectDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/hud/scr_enchant_select.slb";
    static constexpr float kCellSize = 50.0f;

    // The item is copied: the nation's lists may be replaced while the dialog is open.
    CEnchantSelectDialog(WGraphicGroup* parent, const NationItem& item);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;

    void ShowEnchant();

    bool IsArmour() const;
    // The enchantment of the sprite in the remembered cell; null before a click or for none.
    const ItemEnchant* PickedEnchant() const;
    WTable* GetTable() const { return mTable; }
    WSpriteButton* GetEnchantButton() const { return mEnchantButton; }

protected:
    // The prompt (localised texts): the command of the button pressed.
    virtual int32_t Ask(const std::u16string& subject, const std::u16string& body, const std::u16string& yes,
                        const std::u16string& no);

private:
    const ItemEnchant* EnchantOfCell(int column, int row) const;
    std::u16string EnchantName(const ItemEnchant& record) const;

    NationItem mItem;
    int mColumn = -1;   // the cell last clicked; -1 before the first click
    int mRow = -1;
    bool mSettingUp = false; // the grid is being built
    WScrollView* mScrollView = nullptr;
    WTable* mTable = nullptr;
    WSpriteButton* mEnchantButton = nullptr;
    WTextBox* mEnchantName = nullptr;
    WTextBox* mEnchantDesc = nullptr;
    WTextBox* mGoldCost = nullptr;
    WTextBox* mManaShardCost = nullptr;
    WTextBox* mItemName = nullptr;
    WTextBox* mItemDescription = nullptr;
};
