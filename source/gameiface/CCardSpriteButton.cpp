/*
 * Shows a card that can be dragged within its pane, slid to a place and flipped between back and
 * art. Update advances the drag and then the flip; a slide is left to an animator attached to the
 * button. A slide takes precedence: it ends a drag and keeps a new flip from starting. The
 * selected state records which side is up and changes at the middle of a flip.
 */
#include "source/gameiface/CCardSpriteButton.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The sprite's horizontal offset inside the button; its vertical place stays.
void SetSpriteOffset(WSprite& sprite, float x)
{
    float rect[4] = {};
    sprite.GetRect(rect);
    sprite.SetPosition(x, rect[1]);
}
} // namespace

CCardSpriteButton::CCardSpriteButton(WGraphicGroup* parent, const CARDDEF* card) : WSpriteButton(parent), mCard(card)
{
    WASSERT_TEXT(mCard != nullptr, "mCard");
    // Type 7 gives cards/images/cardart007.spa. A null card or art that can't be acquired falls
    // back to the neutral image.
    if (mCard != nullptr)
    {
        char name[64] = {};
        std::snprintf(name, sizeof(name), "cards/images/cardart%03d.spa", mCard->Type);
        mCardImage = WImageSPA::Acquire(name, false);
    }
    if (mCardImage == nullptr)
        mCardImage = WImageSPA::Acquire(kNeutralImage, true);
}

CCardSpriteButton::~CCardSpriteButton()
{
    // The sprite shows the art without owning it: it lets go first.
    if (GetSprite().GetImage() == mCardImage)
        GetSprite().ClearImage();
    if (mCardImage != nullptr)
        WImageSPA::Release(&mCardImage);
}

bool CCardSpriteButton::StartFlip(bool click)
{
    // mFlipTime is 0 when no flip runs, and StepFlip puts it back to exactly 0 at the end. The
    // start value of 0.0001 lies above this threshold, so a second call is refused even before the
    // first step.
    if (mFlipTime >= 1e-6f || IsSliding())
        return false;
    mFlipTime = 0.0001f;
    mClickOnFlip = click;
    return true;
}

void CCardSpriteButton::SlideTo(float x, float y)
{
    // The old animator is detached on both sides before it is deleted, so neither it nor the
    // button keeps a pointer to the other.
    if (WGraphicAnimator* const running = GetAnimator())
    {
        SetAnimator(nullptr);
        running->ForgetGraphic();
        delete running;
    }
    float rect[4] = {};
    GetRect(rect);
    auto* record = new WAnimationRecord{};
    record->mFlags = WAnimationRecord::kPosition | WAnimationRecord::kStartNow;
    // The duration follows from the distance, which keeps the speed constant: from (0, 0) to (30,
    // 40) is 50 units. The targets are rounded to 16-bit integers, so the coordinates must fit
    // that range.
    record->mDuration = std::hypot(x - rect[0], y - rect[1]) / kSlideUnitsPerSecond;
    record->mTargetX = static_cast<int16_t>(std::lround(x));
    record->mTargetY = static_cast<int16_t>(std::lround(y));
    record->mTargetWidth = static_cast<int16_t>(std::lround(rect[2]));
    record->mTargetHeight = static_cast<int16_t>(std::lround(rect[3]));
    record->mTargetScale = 1.0f;
    // One pass: a record of no passes never runs, leaving the graphic where the slide starts.
    record->mFirstPass = 1;
    record->mNumPasses = 1;
    auto* const animator = new WGraphicAnimator;
    SetAnimator(animator);
    animator->SetGraphic(this);
    animator->SetDeleteWhenDone(true);
    animator->AddAnimation(record, true);
    animator->Start();
}

bool CCardSpriteButton::OnMouseDown(int button, float x, float y)
{
    const bool wasEnabled = IsEnabled();
    const bool wasActive = IsActive();
    // The base class handles the press with the button enabled and active, whatever its real
    // state, so a disabled card can still be dragged or flipped. Every return path has to call
    // restore.
    SetEnabled(true);
    SetActive(true);
    const auto restore = [&] {
        SetEnabled(wasEnabled);
        SetActive(wasActive);
    };
    if (!WSpriteButton::OnMouseDown(button, x, y))
    {
        restore();
        return false;
    }
    if (!IsSliding())
    {
        // A double click whose flip is refused is consumed without starting a drag. When the flip
        // starts, the drag and the click below still follow.
        if (gMouseDoubleClick && !StartFlip(true))
        {
            restore();
            return true;
        }
        mGrab[0] = x;
        mGrab[1] = y;
        mDragging = true;
        // Drawn above its siblings.
        if (WGraphicGroup* const owner = GetOwner())
            owner->MoveChild(this, true);
        if (wasEnabled)
            Click();
    }
    restore();
    return true;
}

void CCardSpriteButton::DragPosition(const float* local, const float* grab, float paneWidth, float paneHeight,
                                     float width, float height, float* outPosition)
{
    // With a pane 400 wide and a card 100 wide, a pointer at 390 that grabbed at 20 gives 370,
    // held to 300. A card larger than the pane stays at 0, because the lower bound is applied
    // last.
    outPosition[0] = std::max(0.0f, std::min(local[0] - grab[0], paneWidth - width));
    outPosition[1] = std::max(0.0f, std::min(local[1] - grab[1], paneHeight - height));
}

void CCardSpriteButton::StepDrag()
{
    // The button state is polled on each update, so the drag ends even if the release happens
    // outside the card.
    if (gInputHandler == nullptr || !gInputHandler->IsMouseButtonDown(0) || IsSliding())
        mDragging = false;
    if (!mDragging)
        return;
    const auto* const pane = GetOwner() != nullptr ? dynamic_cast<const WGraphic2D*>(GetOwner()->GetGroupGraphic()) : nullptr;
    if (pane == nullptr)
        return;
    float local[2] = {static_cast<float>(gInputHandler->GetMouseX()), static_cast<float>(gInputHandler->GetMouseY())};
    pane->ScreenToLocal(local);
    float position[2] = {};
    DragPosition(local, mGrab, pane->GetWidthf(), pane->GetHeightf(), GetWidthf(), GetHeightf(), position);
    SetPosition(position[0], position[1]);
}

void CCardSpriteButton::StepFlip()
{
    WSprite& sprite = GetSprite();
    // Also the resting state: each update without a flip restores full scale and zero offset,
    // overwriting any set from elsewhere.
    if (!(mFlipTime > 0.0f && mFlipTime < kFlipSeconds))
    {
        sprite.SetScale(1.0f, 1.0f);
        SetSpriteOffset(sprite, 0.0f);
        mFlipped = false;
        mFlipTime = 0.0f;
        return;
    }
    mFlipTime += gDeltaTime;
    const float half = GetWidthf() * 0.5f;
    float scale = 1.0f;
    // The scale falls from 1 to 0 during the first second and grows again from there: 0.25 gives
    // 0.75, and 1.25 gives 0.25. The sides change at the first step past the middle, when the card
    // is narrowest.
    if (mFlipTime >= 1.0f)
    {
        // mFlipped limits the change of sides to once per flip, since this branch runs on every
        // step of the second half. The card stays enabled afterwards, even if it was disabled
        // before.
        if (!mFlipped)
        {
            SetEnabled(true);
            sprite.Reset();
            mFlipped = true;
            if (!IsSelected())
            {
                sprite.SetImage(mCardImage, false, false);
                if (mClickOnFlip)
                    Click();
                if (mCard != nullptr && mCard->name.Get() != nullptr)
                    SetHelpTextByKey(mCard->name.Get());
            }
            else
            {
                sprite.LoadImage(kBackImage);
            }
            // Switched after the image is chosen, because the test above needs the old side; Click
            // is therefore also called before the selection changes.
            SetSelected(!IsSelected());
        }
        scale = std::min(mFlipTime - 1.0f, 1.0f);
    }
    else
    {
        scale = std::min(1.0f - mFlipTime, 1.0f);
    }
    // At width 100 and scale 0.5 the offset is 50 * 0.5 + 1 = 26.
    sprite.SetScale(scale, 1.0f);
    // Narrows and widens about the card's centre.
    SetSpriteOffset(sprite, half * (1.0f - sprite.GetScaleX()) + 1.0f);
}

void CCardSpriteButton::Update()
{
    StepDrag();
    StepFlip();
}
