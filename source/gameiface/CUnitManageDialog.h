#pragma once
// The army of the current territory: one row per unit (filtered and sorted), the command points
// they use, and the create, modify, disband and transfer actions. Creating and modifying open
// their popups on the HUD's dialog stack above this dialog; disbanding (4016) and transferring
// (4017) go through the domain mode. A just-built unit's sheet opens at once; backing out of it
// disbands that unit and reopens the create popup. The HUD opens it for 'untS'. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <string>
#include <vector>

class CNation;
class WSlider;
class WTable;
struct CARDDEF;
struct UnitInfo;

using UnitCompare = bool (*)(const UnitInfo&, const UnitInfo&);
// The list's order, kept for the whole run (not per dialog).
extern UnitCompare gUnitSortOrder;
bool CompareUnitsByName(const UnitInfo& a, const UnitInfo& b);
bool CompareUnitsByLevel(const UnitInfo& a, const UnitInfo& b);
bool CompareUnitsByCardType(const UnitInfo& a, const UnitInfo& b);
bool CompareUnitsById(const UnitInfo& a, const UnitInfo& b);

class CUnitManageDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_unitmanagement.slb";
    static constexpr const char* kRowLayout = "gui/hud/unitmanagement_row.slb";
    // The create popup's layout is the create-unit dialog's own.
    static constexpr const char* kTerritoryLayout = "gui/hud/popup_territory.slb";
    static constexpr uint32_t kFilterFull = 1;
    static constexpr uint32_t kFilterTroops = 2;
    static constexpr uint32_t kFilterSpells = 4;
    static constexpr int32_t kMaxUnits = 40;
    static constexpr int32_t kUnitBaseCP = 5;
    static constexpr int16_t kEventDisbanded = 7022;
    static constexpr int32_t kSliderMessage = 2000;

    explicit CUnitManageDialog(WGraphicGroup* parent);
    ~CUnitManageDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    void SetVisible(bool visible) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    void SetFilterFlags(uint32_t flags);
    void RefreshUnitList();
    void SelectRow(int32_t row);
    void RefreshButtons();
    void RefreshCPText();
    // The selected unit's card in the 3D view (the unit sheet's figures are the sheet's own).
    void RefreshInfoPane();
    void TransferSelectedUnit();
    void UpdateScroll();

    // A spell unit's highest rank, or the troops a unit may hold: min(25 / CPCost, free copies +
    // its troops), 0 when that is below 1.
    static int32_t MaxTroops(const UnitInfo& unit, const CARDDEF& card, int32_t freeCopies);
    // 5 + rank + CPCost - 1 for a spell unit, 5 + troops x CPCost for a troop unit.
    static int32_t UnitCP(const UnitInfo& unit, const CARDDEF& card);

    const std::vector<int32_t>& GetListedUnits() const { return mListedUnits; }
    int32_t GetSelectedRow() const { return mSelectedRow; }
    uint32_t GetFilterFlags() const { return mFilterFlags; }
    int32_t GetCPRemaining() const { return mCPRemaining; }

protected:
    // The modal steps, seams for tests. The disband question's pressed button (900 or 901).
    virtual int32_t ConfirmDisband(const UnitInfo& unit);
    // The territory chosen from the offered ones (flags by territory); negative: cancelled.
    virtual int32_t ChooseTerritory(const bool (&offered)[9]);
    virtual void ShowCreationError(const char* body);

private:
    static void SetPaneText(WGraphicGroup* where, int32_t id, const std::u16string& text);
    // 'nmtx', the commonality text 'rard' with its badge 'rbdc' and the faction badge 'gbdc'.
    void ShowCardBadges(const CARDDEF& card);
    UnitInfo* UnitAt(int32_t listed);
    std::vector<UnitInfo>* Units();
    void BuildUnitList();
    // The list, the rows and the scroll range anew; the selection is left to the caller.
    void RebuildRows();
    float BuildUnitRow(const UnitInfo& unit, int row);
    void UpdateRowMetrics();
    void ReselectAfterReply(int32_t rememberedId, int32_t rememberedRow);
    void OpenCreatePopup();
    void OpenModifyPopup();
    void Disband();
    int32_t RowOfUnitId(int32_t unitId) const;

    CVeskViewerPane mViewer;
    WSlider* mUnitSlider = nullptr;
    WTable* mTable = nullptr;
    CNation* mNation = nullptr;
    int32_t mSelectedRow = -1;
    int32_t mSelectedUnitId = 0;  // of the selected row's unit, kept across replies
    int32_t mAverageRowHeight = 0;
    std::vector<int32_t> mListedUnits;
    int32_t mCPCapacity = 0;
    int32_t mCPFieldable = 0;
    int32_t mCPUsed = 0;
    int32_t mCPRemaining = 0;
    int32_t mSliderPosition = 0;
    bool mNewUnitPending = false;
    bool mNewUnit = false;
    int32_t mNewUnitId = 0;   // of the unit whose sheet is open
    uint32_t mFilterFlags = 0;
    bool mQuietTable = false;  // the table's own selection commands are not the player's
};
