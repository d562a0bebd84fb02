#pragma once
// One collectible card as a button: a picture the player can drag about inside its pane, that
// turns over with a two-second flip (back to face and back) and can slide to a new place. The
// store's pack opener lays an opened pack's cards out with it. The selected state means face up.
// Main thread only.

#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Utils/WCycleUpdater.h"

class WImageSPA;
struct CARDDEF;

class CCardSpriteButton : public WSpriteButton
{
public:
    static constexpr float kSlideUnitsPerSecond = 500.0f;
    static constexpr float kFlipSeconds = 2.0f;
    static constexpr const char* kBackImage = "cards/images/common_back.spa";
    static constexpr const char* kNeutralImage = "cards/images/card_neutral.spa";

    // The card is not owned and must outlive the button; its art is acquired here (the neutral
    // card when it has none).
    CCardSpriteButton(WGraphicGroup* parent, const CARDDEF* card);
    ~CCardSpriteButton() override;

    // A press (even of a disabled card) starts a drag and brings the card to the front; a double
    // click flips it. During a slide only the ordinary press runs.
    bool OnMouseDown(int button, float x, float y) override;
    // False while a flip or a slide runs.
    bool StartFlip(bool click);
    // At 500 units a second from where the card is.
    void SlideTo(float x, float y);
    // Once a frame: the drag and the flip.
    void Update() override;

    bool IsDragging() const { return mDragging; }
    bool IsSliding() const { return GetAnimator() != nullptr; }
    float GetFlipTime() const { return mFlipTime; }
    const CARDDEF* GetCard() const { return mCard; }
    WImageSPA* GetCardImage() const { return mCardImage; }

    // Where a dragged card goes for a pointer at `local` (in the pane) held at `grab` inside the
    // card: kept wholly inside the pane, at 0 when the pane is smaller.
    static void DragPosition(const float* local, const float* grab, float paneWidth, float paneHeight, float width,
                             float height, float* outPosition);

private:
    class Updater final : public WCycleUpdater
    {
    public:
        explicit Updater(CCardSpriteButton& button) : mButton(button) {}
        void Update() override { mButton.Update(); }

    private:
        CCardSpriteButton& mButton;
    };

    void StepDrag();
    void StepFlip();

    const CARDDEF* mCard = nullptr;
    WImageSPA* mCardImage = nullptr;  // acquired; released with the button
    float mFlipTime = 0.0f;
    bool mFlipped = false;
    bool mClickOnFlip = false;
    bool mDragging = false;
    float mGrab[2] = {};
    Updater mUpdater{*this};
};
