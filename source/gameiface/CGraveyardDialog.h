#pragma once
// The graveyard: the nation's troop cards that died in battle, one row per card type with the
// dead copies and what bringing them back costs, under an "all" row with the total. A copy comes
// back at once on the client (the card leaves the dead, the gold goes down); the resurrections go
// to the server in one batch when the dialog is hidden or deleted. The HUD opens it for 'grvS'.
// Main thread only.

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <vector>

class CNation;
class CardArmy;
class WScrollView;
class WSlider;
class WTable;
struct CARDDEF;

class CGraveyardDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_graveyard.slb";
    static constexpr const char* kAllRowLayout = "gui/HUD/graveyard_all_row";
    static constexpr const char* kRowLayout = "gui/HUD/graveyard_row";
    static constexpr int kCmdResurrectAll = 910;
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr int16_t kEventResurrect = 7017;
    static constexpr int32_t kNoSelection = -2;
    static constexpr int32_t kAllRow = -1;
    static constexpr uint32_t kShortColour = ColourWord(224, 50, 50);
    static constexpr float kViewScale = 1.5f;

    explicit CGraveyardDialog(WGraphicGroup* parent);
    // Sends what is still pending.
    ~CGraveyardDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    // Hiding sends the pending resurrections.
    void SetVisible(bool visible) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    void FillTable();
    void ShowSelectedCard();
    // The card of the selected row; null on the all row, without a selection or for an empty cell.
    const CARDDEF* GetSelectedCard() const;
    // Pending copies go to the server as (card type, count) pairs, in card-type order.
    void SendResurrect();

    // Gold for one copy: the card's resurrection base × the rules' factor, rounded half up.
    int32_t ResurrectCost(const CARDDEF& card) const;
    // The rules' resurrection factor (1 until the HUD hands one over).
    void SetResurrectFactor(float factor) { mResurrectFactor = factor; }
    // Whether the graveyard lists the card: dead copies held, a collection card, a troop, of one
    // of the nation's factions.
    static bool IsListed(const CARDDEF& card, const CardArmy& cards, uint32_t nationFactions);

    int32_t GetSelection() const { return mSelection; }
    int32_t GetTotalCost() const { return mTotalCost; }
    int32_t GetListedTypes() const { return mListedTypes; }
    int32_t GetPending(int32_t cardType) const;
    const CVeskViewerPane& GetViewer() const { return mViewer; }

protected:
    // The one-button message of a shortfall (its text key, the gold missing).
    virtual void ShowShortfall(const char* bodyKey, int32_t gold);

private:
    CNation* Nation() const;
    float Gold() const;
    void SetGold(float gold);
    void ResurrectSelected();
    void ResurrectAll();
    void ScrollContent(float y);

    int32_t mSelection = kNoSelection;
    std::vector<int32_t> mTypeCost;  // by card type
    std::vector<int32_t> mPending;   // by card type
    std::vector<int32_t> mRowTypes;  // card type of each card row
    int32_t mTotalCost = 0;
    int32_t mListedTypes = 0;
    float mRowStep = 0.0f;
    float mResurrectFactor = 1.0f;
    int64_t mShownFactions = -1;     // of the card in the pane; -1: the background is reloaded
    WTable* mTable = nullptr;
    WScrollView* mScrollView = nullptr;
    WSlider* mSlider = nullptr;
    CVeskViewerPane mViewer;
};
