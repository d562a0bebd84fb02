#pragma once
// The cards of a booster pack the store has just opened: they fly in face down to random places
// of the view, turn face up on request (910, 1), line up in a grid (910, 2), show their details
// in the card pane when clicked, and 900 asks the store for the next pack of the same type. The
// cards already belong to the nation: the dialog only displays. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"

#include <cstdint>
#include <vector>

class CCardSpriteButton;
class WScrollView;
struct CARDDEF;

class CPackOpenerDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_pack_opener";
    static constexpr int kCmdAction = 910;
    static constexpr int32_t kTurnFaceUp = 1;
    static constexpr int32_t kArrange = 2;
    static constexpr int kCmdCard = 1102;
    static constexpr float kCardWidth = 116.0f;
    static constexpr float kCardHeight = 188.0f;

    // One entry per copy, in the store's order; the cards belong to gCardList.
    CPackOpenerDialog(WGraphicGroup* parent, std::vector<const CARDDEF*> cards);

    // Set by the store before the layout is loaded when no pack of the type is left.
    void SetNoMorePacks(bool none) { mNoMorePacks = none; }

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    // Null hides the pane.
    void ShowCardDetails(const CARDDEF* card);
    // The card pane 'Card' (statistics, rarity, faction, name) and its 3D view as this dialog
    // fills them; the store shows its cards the same way. Null hides the pane and clears the view.
    static void FillCardPane(WGraphic* pane, CVeskViewerPane& viewer, const CARDDEF* card);

    void TurnAllFaceUp();
    void Arrange();

    size_t GetCardCount() const { return mEntries.size(); }
    CCardSpriteButton* GetSprite(size_t index) const { return mEntries[index].sprite; }
    const CVeskViewerPane& GetViewer() const { return mViewer; }

    // Where arranging puts card `index` in a view of that size; the origin when a card does not fit.
    static void GridPosition(size_t index, float viewWidth, float viewHeight, float cardWidth, float cardHeight,
                             float* outX, float* outY);
    // The small form of a card picture: "x.spa" becomes "x_sm.spa", "x" becomes "x_sm".
    static std::string SmallPicture(const char* picture);

private:
    struct Entry
    {
        const CARDDEF* card = nullptr;
        CCardSpriteButton* sprite = nullptr; // a child of the scroll view
    };

    std::vector<Entry> mEntries;
    CVeskViewerPane mViewer;
    WScrollView* mScrollView = nullptr;
    bool mNoMorePacks = false;
};
