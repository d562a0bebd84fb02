#pragma once
// The nation's card collection inside the domain: a scrolling grid of card pictures with the
// copies held, and the information pane of the chosen card with the copies in each holding
// state and its model in 3D. The HUD opens it for 'CARD'. The create-unit dialog is the same grid
// over another choice of cards. Nothing is sent to the server. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"

#include <cstdint>

class CNation;
class CardArmy;
class WScrollView;
class WSlider;
class WTable;
struct CARDDEF;

class CCardManagementDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_card_management.slb";
    static constexpr const char* kCellLayout = "gui/front_end/row_carditem";
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr int kCellSize = 50;
    static constexpr int32_t kWheelStep = 50;

    explicit CCardManagementDialog(WGraphicGroup* parent);
    ~CCardManagementDialog() override;

    // Closes at once (reporting 0) outside the domain mode.
    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;

    void FillTable();
    // Nothing for the card already shown or a type without a card.
    void ShowCard(int32_t cardType);

    int32_t GetShownCard() const { return mShownCard; }
    int32_t GetCellCount() const { return mCellCount; }
    WTable* GetTable() const { return mTable; }
    const CVeskViewerPane& GetViewer() const { return mViewer; }

protected:
    // Whether a collection card gets a cell, and the count its cell shows.
    virtual bool Lists(const CARDDEF& card, const CardArmy& cards) const;
    virtual int32_t CellCount(const CARDDEF& card, const CardArmy& cards) const;
    // The holdings the pane writes; null: none.
    virtual const CardArmy* PaneHoldings() const;
    // Before the grid is filled.
    virtual void BeforeFill() {}
    CNation* Nation() const { return mNation; }

private:
    void ScrollContent(float y);

    CNation* mNation = nullptr;
    int32_t mShownCard = -1;
    int64_t mShownFactions = -1;
    int32_t mCellCount = 0;
    WGraphic* mTroopInfoPane = nullptr;
    WGraphic* mSpellInfoPane = nullptr;
    WTable* mTable = nullptr;
    WScrollView* mScrollView = nullptr;
    WSlider* mSlider = nullptr;
    CVeskViewerPane mViewer;
};
