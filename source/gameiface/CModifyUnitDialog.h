#pragma once
// The unit sheet: one unit of the nation with its card, stats, weapon, armour and 3D view, where
// the player resizes it (troops, or a spell's rank), renames it and opens the weapon or armour
// choice. The unit management dialog opens it on the HUD's stack with "gui/HUD/scr_modify_unit.slb"
// (troops) or "gui/HUD/scr_modify_spell.slb" (spells). The sheet keeps the unit's id and finds the
// record at each use; a unit that goes (4016, or moved away by 4007 / 4019) closes the sheet.
// Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>

class CNation;
class WSprite;
struct CARDDEF;
struct UnitInfo;

class CModifyUnitDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kUnitLayout = "gui/HUD/scr_modify_unit.slb";
    static constexpr const char* kSpellLayout = "gui/HUD/scr_modify_spell.slb";
    static constexpr int kCmdCode = 1051;
    static constexpr int kCmdDecrease = 1022;
    static constexpr int kCmdIncrease = 1023;
    static constexpr uint32_t kCodeWeapon = 'ASAR';
    static constexpr uint32_t kCodeArmour = 'ASWP';
    static constexpr uint32_t kCodeBack = 'CUPU';
    static constexpr int16_t kEventNewUnit = 7021;
    static constexpr int32_t kMaxTroops = 25;
    static constexpr int kNameChars = 63;
    enum ItemSlot : int
    {
        kItemQuality = 0,
        kItemMaterial = 1,
        kItemSpecial = 2,
    };

    CModifyUnitDialog(WGraphicGroup* parent, const UnitInfo& unit, bool newUnit);

    // The layout for the unit's card.
    static const char* LayoutFor(const CARDDEF& card);

    void OnScreenLoaded(ScreenData* data) override;
    // Shown again (the equip choice above closed): refreshed.
    void SetVisible(bool visible) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    void ChangeUnitSize(int32_t delta);
    // Every text and icon of the sheet (CModifyUnitDialog_Stats.cpp).
    void RefreshStats();
    void UpdateViewer();

    int32_t GetUnitSize() const { return mUnitSize; }
    int32_t GetMaxUnitSize() const { return mMaxUnitSize; }
    int32_t GetCommandPoints() const { return mCommandPoints; }
    int32_t GetOtherUnitsCP() const { return mOtherUnitsCP; }
    bool IsSpell() const;
    int32_t MinimumSize() const { return IsSpell() ? 1 : 0; }
    // The unit's record, or null when it is gone.
    UnitInfo* Unit() const;

protected:
    // The rejected-name message.
    virtual void ShowInvalidName();

private:
    void Accept();
    void OpenItemChoice(int32_t itemType);
    void CloseForLostUnit();
    // The spell and troop parts of RefreshStats.
    void FillSpell(int32_t& unitCP);
    void FillTroop(int32_t& unitCP);
    void FillSlot(bool weapon, float (&effects)[10]);
    void FillStatRows(const UnitInfo& unit, const float (&effects)[10]);
    void FillCommon(int32_t unitCP, int32_t remaining);

    int32_t mUnitId = 0;
    bool mNewUnit = false;
    bool mClosing = false;
    CNation* mNation = nullptr;
    const CARDDEF* mCard = nullptr;
    WSprite* mWeaponIcon[3] = {};
    WSprite* mArmorIcon[3] = {};
    CVeskViewerPane mViewer;
    int32_t mUnitSize = 0;
    int32_t mMaxUnitSize = 0;
    int32_t mCommandPoints = 0;
    int32_t mOtherUnitsCP = 0;
};
